// The records, codes and entry points of the TWAIN image acquisition interface (version 1.x)
// as the scanner adapter and the stand-in data source use them. The records are packed on
// two-byte boundaries, as the source managers of Windows expect.
#pragma once

#include <stdint.h>

#include <windows.h>

#pragma pack(push, 2)

// Defines the data exchanged with a TWAIN source manager or data source. A call names its
// operation by data group, data type and message, and the data type decides which record pData
// points to. The return code gives the outcome, and after a failure the condition code is fetched
// in a TW_STATUS. A session opens the manager, then a source, enables it, transfers images when
// told they are ready, and unwinds in reverse order.
typedef char TW_STR32[34];
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
// Two bytes wide, unlike the four-byte Windows BOOL; exchanging them would move every member that
// follows.
typedef uint16_t TW_BOOL;
typedef void* TW_MEMREF;
// Pointer-sized, so records holding it differ by platform: TW_CAPABILITY takes 8 bytes in a 32-bit
// build and 12 in a 64-bit one.
typedef HANDLE TW_HANDLE;

// The value is Whole + Frac / 65536, so 204.5 is 204 and 32768. Frac always adds: -0.5 is -1 and
// 32768.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

// Two-byte packing puts Item at offset 2 and makes the size 6; default alignment would give 8.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    // A handle to global memory, not a pointer: it must be locked before the container is read.
    TW_HANDLE hContainer;
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 Reserved;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};

#pragma pack(pop)

// 4 + 42 for the version + 2 + 2 + 4 + three strings of 34 make 156.
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY layout");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE layout");
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO layout");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS layout");

// Data groups.
enum : TW_UINT32 { DG_CONTROL = 1, DG_IMAGE = 2 };

// Data argument types.
enum : TW_UINT16 {
    DAT_NULL = 0,
    DAT_CAPABILITY = 1,
    DAT_EVENT = 2,
    DAT_IDENTITY = 3,
    DAT_PARENT = 4,
    DAT_PENDINGXFERS = 5,
    DAT_STATUS = 8,
    DAT_USERINTERFACE = 9,
    DAT_IMAGEINFO = 0x0101,
    DAT_IMAGENATIVEXFER = 0x0104,
};

// Messages.
enum : TW_UINT16 {
    MSG_NULL = 0,
    MSG_GET = 1,
    MSG_GETCURRENT = 2,
    MSG_GETDEFAULT = 3,
    MSG_GETFIRST = 4,
    MSG_GETNEXT = 5,
    MSG_SET = 6,
    MSG_RESET = 7,
    // This and the next message travel from the source to the application, the reverse of the
    // requests below.
    MSG_XFERREADY = 0x0101,
    MSG_CLOSEDSREQ = 0x0102,
    MSG_OPENDSM = 0x0301,
    MSG_CLOSEDSM = 0x0302,
    MSG_OPENDS = 0x0401,
    MSG_CLOSEDS = 0x0402,
    MSG_USERSELECT = 0x0403,
    MSG_DISABLEDS = 0x0501,
    MSG_ENABLEDS = 0x0502,
    MSG_PROCESSEVENT = 0x0601,
    MSG_ENDXFER = 0x0701,
};

// Return codes.
enum : TW_UINT16 {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE = 1,
    TWRC_CHECKSTATUS = 2,
    TWRC_CANCEL = 3,
    // Tells the message loop that the source consumed the event, so it must not be dispatched
    // again.
    TWRC_DSEVENT = 4,
    TWRC_NOTDSEVENT = 5,
    // A completed image transfer returns this rather than TWRC_SUCCESS, so testing for zero alone
    // would take it for a failure.
    TWRC_XFERDONE = 6,
    TWRC_ENDOFLIST = 7,
};

// Condition codes.
enum : TW_UINT16 {
    TWCC_SUCCESS = 0,
    TWCC_BUMMER = 1,
    TWCC_LOWMEMORY = 2,
    TWCC_NODS = 3,
    TWCC_OPERATIONERROR = 5,
    TWCC_BADCAP = 6,
    TWCC_BADPROTOCOL = 9,
    TWCC_BADVALUE = 10,
    TWCC_SEQERROR = 11,
};

// Containers and item types.
enum : TW_UINT16 { TWON_ONEVALUE = 5, TWON_DONTCARE16 = 0xFFFF };
enum : TW_UINT16 { TWTY_INT16 = 1, TWTY_UINT16 = 4, TWTY_BOOL = 6, TWTY_FIX32 = 7 };

// Capabilities.
enum : TW_UINT16 {
    CAP_XFERCOUNT = 0x0001,
    ICAP_PIXELTYPE = 0x0101,
    CAP_FEEDERENABLED = 0x1002,
    CAP_FEEDERLOADED = 0x1003,
    CAP_AUTOFEED = 0x1007,
    ICAP_XRESOLUTION = 0x1118,
    ICAP_YRESOLUTION = 0x1119,
};

// Pixel types.
enum : TW_UINT16 { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };

enum : TW_UINT16 { TWLG_USA = 13, TWCY_USA = 1 };

// The source manager's entry point, and a data source's.
typedef TW_UINT16(WINAPI* DSMENTRYPROC)(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                         TW_UINT16 MSG, TW_MEMREF pData);
// Has no destination parameter, unlike the manager's entry point, because the call has already
// reached its source.
typedef TW_UINT16(WINAPI* DSENTRYPROC)(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                        TW_MEMREF pData);
