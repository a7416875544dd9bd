// Records exchanged with the fax/telephony engine vlfapi32.
//
// All records are byte-packed (no alignment padding), integers little-endian, texts ANSI and
// NUL-padded inside their fields. Callers zero-fill a block before the engine fills it. Bytes
// named Reserved... belong to the engine: whoever reads a record, changes it and writes it
// back keeps them as read.
#pragma once

#include "engdefs.h"

// ---------------------------------------------------------------------------------------------
// Dates and times inside task records.

// FAPI_TIME: hour in the high byte, minute in the low byte.
typedef uint16_t FAPI_TIME;
// FAPI_DATE: bits 9-15 year - 1980, bits 5-8 month, bits 0-4 day.
typedef uint16_t FAPI_DATE;

inline FAPI_TIME FapiMakeTime(unsigned hour, unsigned minute)
{
    return static_cast<FAPI_TIME>(((hour & 0xFF) << 8) | (minute & 0xFF));
}
inline unsigned FapiTimeHour(FAPI_TIME t) { return t >> 8; }
inline unsigned FapiTimeMinute(FAPI_TIME t) { return t & 0xFF; }

inline FAPI_DATE FapiMakeDate(unsigned year, unsigned month, unsigned day)
{
    return static_cast<FAPI_DATE>((((year - 1980) & 0x7F) << 9) | ((month & 0x0F) << 5) | (day & 0x1F));
}
inline unsigned FapiDateYear(FAPI_DATE d) { return (d >> 9) + 1980; }
inline unsigned FapiDateMonth(FAPI_DATE d) { return (d >> 5) & 0x0F; }
inline unsigned FapiDateDay(FAPI_DATE d) { return d & 0x1F; }

// ---------------------------------------------------------------------------------------------
// Queues, counters, states and codes.

enum FAPI_QUEUE : int32_t {
    FAPI_QUEUE_LOG = 0,        // finished transactions
    FAPI_QUEUE_RECEIVED = 1,   // received items (FAPI_MESSAGE_ENTRY)
    FAPI_QUEUE_SCHEDULED = 2,  // scheduled tasks (FAPI_TASK records)
};

enum FAPI_COUNTER : int32_t {
    FAPI_COUNTER_RECEIVED = 1,
    FAPI_COUNTER_SCHEDULED = 2,
    FAPI_COUNTER_STATUS = 3,
    FAPI_COUNTER_PROGRAM = 4,
};

// FapiGetState results.
enum : int32_t {
    FAPI_STATE_READY = 0,
    FAPI_STATE_PENDING = 1,
    FAPI_STATE_INITIALIZING = 2,
};

// Third argument of FapiQueueRead/FapiQueueWrite/FapiQueueDelete.
enum : int32_t {
    FAPI_BY_INDEX = 0,
    FAPI_BY_HANDLE = 1,
};

// FAPI_TASK.EventType
enum : uint8_t {
    FAPI_EVENT_SEND = 0,
    FAPI_EVENT_SEND_MANUAL_DIAL = 1,
    FAPI_EVENT_RECEIVE_NOW = 2,
    FAPI_EVENT_POLLING = 3,
    FAPI_EVENT_POLL_ONLY = 4,
    FAPI_EVENT_TAKE_OVER_CALL = 5,
};

// FAPI_TASK.Status
enum : uint8_t {
    FAPI_TASK_READY = 0,
    FAPI_TASK_SENDING = 1,
    FAPI_TASK_PROCESSING = 2,
    FAPI_TASK_ON_HOLD = 3,
    FAPI_TASK_FAILED = 4,
    FAPI_TASK_READY_ALT = 5,  // treated as ready
    FAPI_TASK_SENT = 6,
    FAPI_TASK_RETRY_LIMIT = 7,
};

// FAPI_TASK.ResultCode
enum : uint8_t {
    FAPI_RESULT_SENT = 0,
    FAPI_RESULT_RECEIVED = 1,
    FAPI_RESULT_NO_LINE = 6,
    FAPI_RESULT_BUSY = 7,
    FAPI_RESULT_NO_ANSWER = 8,
    FAPI_RESULT_COMM_ERROR = 10,
    FAPI_RESULT_ABORTED = 11,
    FAPI_RESULT_NO_FILE = 12,
    FAPI_RESULT_NO_BFT = 13,
    FAPI_RESULT_ERROR1 = 14,
    FAPI_RESULT_ERROR2 = 15,
    FAPI_RESULT_NO_2D = 16,
    FAPI_RESULT_QUALITY = 20,
    FAPI_RESULT_NOTHING_TO_POLL = 27,
    FAPI_RESULT_NOT_TRIED = 255,
};

// FAPI_STATUS.LineState
enum : uint8_t {
    FAPI_LINE_IDLE = 0,
    FAPI_LINE_SENDING = 1,
    FAPI_LINE_RECEIVING = 2,
    FAPI_LINE_VOICE = 9,
};

// FAPI_STATUS.Activity
enum : uint8_t {
    FAPI_ACT_IDLE = 0,
    FAPI_ACT_CONNECTED = 2,
    FAPI_ACT_PAGE = 3,
    FAPI_ACT_END_OF_PAGE = 4,
    FAPI_ACT_DIALING = 10,
    FAPI_ACT_DIALING2 = 11,
    FAPI_ACT_CONNECTING = 12,
    FAPI_ACT_CANCELLING = 14,
    FAPI_ACT_VOICE1 = 17,
    FAPI_ACT_VOICE2 = 18,
    FAPI_ACT_VOICE3 = 19,
    FAPI_ACT_RINGING = 20,
    FAPI_ACT_ONLINE = 22,
};

// FAPI_MESSAGE_ENTRY.Kind
enum : uint8_t {
    FAPI_KIND_FAX = 0,        // 0 to 6 are faxes
    FAPI_KIND_DATA = 7,       // BFT package
    FAPI_KIND_VOICE = 8,
    FAPI_KIND_CALL = 9,
};

// FAPI_MESSAGE_ENTRY.Flags
enum : uint8_t {
    FAPI_MSG_SEEN = 0x01,
    FAPI_MSG_PRINTED = 0x02,
    FAPI_MSG_COPY = 0x04,
};

// Engine error results (negative values of the operations that answer >= 0 on success).
enum : int32_t {
    FAPI_ERR_GENERAL = -1,
    FAPI_ERR_NOT_OPEN = -2,
    FAPI_ERR_BAD_ARGUMENT = -3,
    FAPI_ERR_BAD_RECORD = -4,
    FAPI_ERR_NOT_FOUND = -5,
    FAPI_ERR_LOCKED = -6,
    FAPI_ERR_STORE = -7,      // a queue file is unreadable (corrupt or truncated)
    FAPI_ERR_FULL = -8,
    FAPI_ERR_BUSY = -9,
};

// FapiProbeModem result when the callback asked to stop.
#define FAPI_PROBE_CANCELLED ((int32_t)0x8000000F)

// Largest task record the engine takes.
#define FAPI_MAX_TASK_SIZE 65535u

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------------
// FAPI_TASK: the 54-byte header of a scheduled task; PhoneNumbersCount PHONEENTRY records of
// PhoneEntrySize bytes follow, then FilesCount FILEENTRY records of FileEntrySize bytes.
struct FAPI_TASK {
    uint32_t TotalSize;            // header plus all entries
    uint32_t HeaderSize;           // 54
    uint8_t EventType;
    FAPI_TIME SendTime;
    FAPI_DATE SendDate;            // a held task carries the year + 1
    uint16_t PhoneNumbersCount;
    uint16_t FilesCount;
    uint8_t Status;
    uint8_t ResultCode;
    uint8_t AttemptsCount;
    char UserFile[12];             // job file name, not terminated when 12 characters long
    uint16_t PageTotalAndLock;     // bits 0-14 pages to send (cover included), bit 15 held
    // The engine's own: when a busy or unanswered call is tried again (seconds since
    // 1970, UTC; 0 at once). Kept with the task so that a restarted engine keeps the delay.
    uint32_t NextTry;
    uint8_t Reserved38[2];
    int16_t UserID;                // 1: made by this suite
    uint16_t PhoneEntrySize;       // 151
    uint16_t FileEntrySize;        // 296
    uint16_t TransactionType;
    int16_t SecondaryResultCode;
    int16_t TaskHandle;
    uint16_t PageCount;
};
ENG_CHECK_SIZE(FAPI_TASK, 54);
ENG_CHECK_OFFSET(FAPI_TASK, TotalSize, 0);
ENG_CHECK_OFFSET(FAPI_TASK, HeaderSize, 4);
ENG_CHECK_OFFSET(FAPI_TASK, EventType, 8);
ENG_CHECK_OFFSET(FAPI_TASK, SendTime, 9);
ENG_CHECK_OFFSET(FAPI_TASK, SendDate, 11);
ENG_CHECK_OFFSET(FAPI_TASK, PhoneNumbersCount, 13);
ENG_CHECK_OFFSET(FAPI_TASK, FilesCount, 15);
ENG_CHECK_OFFSET(FAPI_TASK, Status, 17);
ENG_CHECK_OFFSET(FAPI_TASK, ResultCode, 18);
ENG_CHECK_OFFSET(FAPI_TASK, AttemptsCount, 19);
ENG_CHECK_OFFSET(FAPI_TASK, UserFile, 20);
ENG_CHECK_OFFSET(FAPI_TASK, PageTotalAndLock, 32);
ENG_CHECK_OFFSET(FAPI_TASK, NextTry, 34);
ENG_CHECK_OFFSET(FAPI_TASK, Reserved38, 38);
ENG_CHECK_OFFSET(FAPI_TASK, UserID, 40);
ENG_CHECK_OFFSET(FAPI_TASK, PhoneEntrySize, 42);
ENG_CHECK_OFFSET(FAPI_TASK, FileEntrySize, 44);
ENG_CHECK_OFFSET(FAPI_TASK, TransactionType, 46);
ENG_CHECK_OFFSET(FAPI_TASK, SecondaryResultCode, 48);
ENG_CHECK_OFFSET(FAPI_TASK, TaskHandle, 50);
ENG_CHECK_OFFSET(FAPI_TASK, PageCount, 52);

#define FAPI_TASK_HEADER_SIZE 54u
#define FAPI_TASK_LOCK_BIT 0x8000u
#define FAPI_TASK_PAGE_MASK 0x7FFFu

// PHONEENTRY: one recipient of a task (151 bytes).
// Names without a folder in a task record (CoverFile, HeaderFile, a FILEENTRY path) are files
// of the suite's work folder, configuration string CFGSTR_WORK_DIR. A cover file names the
// page file of the recipient's cover page (the cover document's name with the page number as
// extension): the engine sends that page first, then the task's documents.
struct PHONEENTRY {
    char FaxNumber[30];
    char FirstName[25];
    char LastName[30];
    uint16_t Flags;                // bit 0 polling password, bit 1 long distance, bit 2 dial as typed
    uint8_t Poll;                  // 1: poll this recipient
    char CoverFile[12];
    char PollPassword[20];         // present when PhoneEntrySize exceeds 119
    uint8_t Reserved120[4];
    uint16_t ConnectTime;          // seconds, last attempt
    uint16_t Speed;                // last attempt
    uint8_t Reserved128[20];
    uint8_t Ecm;                   // 1: error correction mode used
    uint8_t Reserved149;
    uint8_t Coding;                // bit 1: two-dimensional coding used
};
ENG_CHECK_SIZE(PHONEENTRY, 151);
ENG_CHECK_OFFSET(PHONEENTRY, FaxNumber, 0);
ENG_CHECK_OFFSET(PHONEENTRY, FirstName, 30);
ENG_CHECK_OFFSET(PHONEENTRY, LastName, 55);
ENG_CHECK_OFFSET(PHONEENTRY, Flags, 85);
ENG_CHECK_OFFSET(PHONEENTRY, Poll, 87);
ENG_CHECK_OFFSET(PHONEENTRY, CoverFile, 88);
ENG_CHECK_OFFSET(PHONEENTRY, PollPassword, 100);
ENG_CHECK_OFFSET(PHONEENTRY, ConnectTime, 124);
ENG_CHECK_OFFSET(PHONEENTRY, Speed, 126);
ENG_CHECK_OFFSET(PHONEENTRY, Ecm, 148);
ENG_CHECK_OFFSET(PHONEENTRY, Coding, 150);

// FILEENTRY: one document of a task (296 bytes).
struct FILEENTRY {
    char Path[260];                // fax document to send
    char HeaderFile[12];           // header-line document, empty when none
    char PollPassword[20];         // polling tasks: the document's password
    uint8_t PollByte;
    uint16_t PollOptions;          // bit 1 password protects, bit 2 kept and shown
    uint8_t Reserved295;
};
ENG_CHECK_SIZE(FILEENTRY, 296);
ENG_CHECK_OFFSET(FILEENTRY, Path, 0);
ENG_CHECK_OFFSET(FILEENTRY, HeaderFile, 260);
ENG_CHECK_OFFSET(FILEENTRY, PollPassword, 272);
ENG_CHECK_OFFSET(FILEENTRY, PollByte, 292);
ENG_CHECK_OFFSET(FILEENTRY, PollOptions, 293);

// ---------------------------------------------------------------------------------------------
// FAPI_STATUS: the engine's status block (709 bytes).
struct FAPI_STATUS {
    uint8_t Reserved0[4];
    uint8_t SubState;              // activity 4: 0 page terminated; activities 10/11: 2 dialling
    uint8_t LineState;             // 0 idle, 1 sending, 2 receiving, 9 voice
    int16_t TaskHandle;            // task in progress
    uint8_t Reserved8;
    uint8_t Activity;
    uint8_t Reserved10[260];
    char CurrentFile[260];         // numeric extension = page number
    uint8_t CoverPage;             // nonzero: the current file is the cover page
    char RemoteId[20];             // reversed character order
    int8_t SpeedCode;              // bps = code * 2400 + 2400
    uint8_t Ecm;
    uint8_t DataTransfer;          // 1: BFT transfer
    uint32_t RingLine;             // 1-4
    uint8_t Reserved558;
    char CallerNumber[20];
    char CallerName[40];
    char DialedNumber[30];
    uint8_t Reserved649[2];
    int8_t PageProgress;           // percent of the current page
    uint16_t CurrentPage;
    uint16_t TotalPages;
    uint8_t Coding;                // bit 1: two-dimensional coding
    char FirstName[20];
    char LastName[30];
    uint16_t ConnectTime;          // seconds
};
ENG_CHECK_SIZE(FAPI_STATUS, 709);
ENG_CHECK_OFFSET(FAPI_STATUS, SubState, 4);
ENG_CHECK_OFFSET(FAPI_STATUS, LineState, 5);
ENG_CHECK_OFFSET(FAPI_STATUS, TaskHandle, 6);
ENG_CHECK_OFFSET(FAPI_STATUS, Activity, 9);
ENG_CHECK_OFFSET(FAPI_STATUS, CurrentFile, 270);
ENG_CHECK_OFFSET(FAPI_STATUS, CoverPage, 530);
ENG_CHECK_OFFSET(FAPI_STATUS, RemoteId, 531);
ENG_CHECK_OFFSET(FAPI_STATUS, SpeedCode, 551);
ENG_CHECK_OFFSET(FAPI_STATUS, Ecm, 552);
ENG_CHECK_OFFSET(FAPI_STATUS, DataTransfer, 553);
ENG_CHECK_OFFSET(FAPI_STATUS, RingLine, 554);
ENG_CHECK_OFFSET(FAPI_STATUS, CallerNumber, 559);
ENG_CHECK_OFFSET(FAPI_STATUS, CallerName, 579);
ENG_CHECK_OFFSET(FAPI_STATUS, DialedNumber, 619);
ENG_CHECK_OFFSET(FAPI_STATUS, PageProgress, 651);
ENG_CHECK_OFFSET(FAPI_STATUS, CurrentPage, 652);
ENG_CHECK_OFFSET(FAPI_STATUS, TotalPages, 654);
ENG_CHECK_OFFSET(FAPI_STATUS, Coding, 656);
ENG_CHECK_OFFSET(FAPI_STATUS, FirstName, 657);
ENG_CHECK_OFFSET(FAPI_STATUS, LastName, 677);
ENG_CHECK_OFFSET(FAPI_STATUS, ConnectTime, 707);

// ---------------------------------------------------------------------------------------------
// FAPI_VOICE_CAPS: voice capabilities of the modem (22 bytes).
struct FAPI_VOICE_CAPS {
    uint32_t Reserved0;
    uint32_t CapabilityBits;       // bit 15 speakerphone
    uint32_t RecordDevices;        // bit n: device n can record
    uint32_t PlayDevices;          // bit n: device n can play
    uint32_t Extra;
    uint16_t FeatureBits;          // bit 0 mute, 1 flash, 2 hold, 3 music on hold
};
ENG_CHECK_SIZE(FAPI_VOICE_CAPS, 22);
ENG_CHECK_OFFSET(FAPI_VOICE_CAPS, CapabilityBits, 4);
ENG_CHECK_OFFSET(FAPI_VOICE_CAPS, RecordDevices, 8);
ENG_CHECK_OFFSET(FAPI_VOICE_CAPS, PlayDevices, 12);
ENG_CHECK_OFFSET(FAPI_VOICE_CAPS, Extra, 16);
ENG_CHECK_OFFSET(FAPI_VOICE_CAPS, FeatureBits, 20);

#define FAPI_VOICE_CAP_SPEAKERPHONE (1u << 15)

// ---------------------------------------------------------------------------------------------
// CDREx: distinctive ring and caller ID record of a configuration slot (340 bytes).
struct CDREx {
    uint8_t Reserved0[139];
    uint8_t AnswerFlags[3];        // ring patterns 1-3: 1 answer
    uint8_t Reserved142;
    uint8_t FaxFlags[3];           // ring patterns 1-3: 1 fax, 0 voice
    uint8_t Reserved146[9];
    uint32_t DistinctiveRingOn;
    uint32_t CheckWord159;         // cleared while a new modem is checked
    uint32_t CheckWord163;         // cleared by the modem page's scratch copy
    uint32_t CheckWord167;         // cleared while a new modem is checked
    uint8_t RingServicesOn;
    uint32_t CallerIdOn;
    char RingResponse[3][41];      // responses marking ring patterns 1-3
    uint8_t Reserved299[41];
};
ENG_CHECK_SIZE(CDREx, 340);
ENG_CHECK_OFFSET(CDREx, AnswerFlags, 139);
ENG_CHECK_OFFSET(CDREx, FaxFlags, 143);
ENG_CHECK_OFFSET(CDREx, DistinctiveRingOn, 155);
ENG_CHECK_OFFSET(CDREx, CheckWord159, 159);
ENG_CHECK_OFFSET(CDREx, CheckWord163, 163);
ENG_CHECK_OFFSET(CDREx, CheckWord167, 167);
ENG_CHECK_OFFSET(CDREx, RingServicesOn, 171);
ENG_CHECK_OFFSET(CDREx, CallerIdOn, 172);
ENG_CHECK_OFFSET(CDREx, RingResponse, 176);
static_assert(offsetof(CDREx, RingResponse) + 41 == 217, "CDREx ring response 2 at 217");
static_assert(offsetof(CDREx, RingResponse) + 82 == 258, "CDREx ring response 3 at 258");

// ---------------------------------------------------------------------------------------------
// FAPI_CONFIG: the engine configuration block (1061 bytes). The first 83 bytes and the bytes
// between 886 and 1056 are the engine's own settings.
struct FAPI_CONFIG {
    uint32_t Size;                 // 1061
    uint16_t MaxRetries;           // further attempts after a busy or unanswered call
    uint16_t RetryDelaySeconds;    // wait before a further attempt
    uint16_t PageTimeMs;           // simulated line: time to transfer one page
    uint8_t Reserved10[73];
    char SpoolFolder[283];         // used when a queue's own folder is empty
    char LogFolder[260];           // TRANS.LOG and SCHD.LOG
    char ReceiveFolder[260];       // RECV.LOG
    uint8_t Reserved886[171];
    uint16_t DialAsTyped;          // option 411
    uint8_t Reserved1059[2];
};
ENG_CHECK_SIZE(FAPI_CONFIG, 1061);
ENG_CHECK_OFFSET(FAPI_CONFIG, SpoolFolder, 83);
ENG_CHECK_OFFSET(FAPI_CONFIG, LogFolder, 366);
ENG_CHECK_OFFSET(FAPI_CONFIG, ReceiveFolder, 626);
ENG_CHECK_OFFSET(FAPI_CONFIG, DialAsTyped, 1057);

// FAPI_MODEM_CAPS: modem capabilities (6 bytes).
struct FAPI_MODEM_CAPS {
    uint8_t Reserved0[4];
    int16_t CapabilityBits;
};
ENG_CHECK_SIZE(FAPI_MODEM_CAPS, 6);
ENG_CHECK_OFFSET(FAPI_MODEM_CAPS, CapabilityBits, 4);

// ---------------------------------------------------------------------------------------------
// FAPI_MODEM_PROFILE: modem profile of a configuration slot (1461 bytes; the older form is the
// first 1381 bytes).
struct FAPI_MODEM_PROFILE {
    uint32_t Size;
    uint8_t Reserved4[92];
    char Init1[40];
    uint8_t Reserved136[40];
    char Init2[40];
    uint8_t Reserved216[40];
    char Init3[40];
    uint8_t Reserved296[40];
    char Init4[40];
    uint8_t Reserved376[152];
    char FaxDriver[31];            // [1] fax class code, [2] flow control code
    char VoiceDriver[31];          // first two characters: voice driver code
    uint8_t Reserved590[174];
    uint32_t Word764;              // 0 in the scratch copy
    uint8_t Reserved768[40];
    uint8_t Byte808;               // 1 in the scratch copy
    uint8_t Reserved809[4];
    uint32_t ProbeMode;            // 2 before a probe
    char ModemName[128];
    uint8_t Reserved945[136];
    uint32_t Capability1;          // with Capability2 nonzero: capabilities known
    uint32_t Capability2;
    uint32_t FaxClasses;           // fax classes and voice types
    uint32_t Word1093;
    uint32_t SendSpeeds;
    uint32_t ReceiveSpeeds;
    uint32_t StatusIcon;           // nonzero: the modem page shows its status icon
    uint8_t CapabilityReserved[12];
    uint8_t Reserved1121[4];
    char DatabaseModel[128];
    uint8_t Reserved1253[128];
    char DistinctiveRingInit[40];  // string 11205
    char CallerIdInit[40];         // string 11206
};
ENG_CHECK_SIZE(FAPI_MODEM_PROFILE, 1461);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Init1, 96);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Init2, 176);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Init3, 256);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Init4, 336);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, FaxDriver, 528);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, VoiceDriver, 559);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Word764, 764);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Byte808, 808);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, ProbeMode, 813);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, ModemName, 817);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Capability1, 1081);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Capability2, 1085);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, FaxClasses, 1089);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, Word1093, 1093);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, SendSpeeds, 1097);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, ReceiveSpeeds, 1101);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, StatusIcon, 1105);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, DatabaseModel, 1125);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, DistinctiveRingInit, 1381);
ENG_CHECK_OFFSET(FAPI_MODEM_PROFILE, CallerIdInit, 1421);

#define FAPI_MODEM_PROFILE_OLD_SIZE 1381u
#define FAPI_MODEM_CAPS_BLOCK 1081u    // 40 bytes from here: the capability block
#define FAPI_MODEM_DB_BUFFER 4096u     // buffer size of FapiQueryModemDatabase lists

// Telephony line device (variable size; the fixed part is 28 bytes).
struct FAPI_LINE_DEVICE {
    uint32_t NeededSize;
    uint32_t Reserved4;
    uint32_t NameOffset;           // from the record start
    uint8_t Reserved12[12];
    uint32_t Icon;                 // icon handle
};
ENG_CHECK_SIZE(FAPI_LINE_DEVICE, 28);
ENG_CHECK_OFFSET(FAPI_LINE_DEVICE, NameOffset, 8);
ENG_CHECK_OFFSET(FAPI_LINE_DEVICE, Icon, 24);

// Dialling location list (variable size; the fixed part is 20 bytes).
struct FAPI_LOCATION_LIST {
    uint32_t NeededSize;
    uint32_t Count;
    uint32_t Reserved8;
    uint32_t FirstEntryOffset;     // from the list start
    uint32_t CurrentLocation;
};
ENG_CHECK_SIZE(FAPI_LOCATION_LIST, 20);
ENG_CHECK_OFFSET(FAPI_LOCATION_LIST, Count, 4);
ENG_CHECK_OFFSET(FAPI_LOCATION_LIST, FirstEntryOffset, 12);
ENG_CHECK_OFFSET(FAPI_LOCATION_LIST, CurrentLocation, 16);

struct FAPI_LOCATION_ENTRY {
    uint32_t Id;
    uint32_t Reserved4;
    uint32_t NameOffset;           // from the list start
    uint8_t Reserved12[8];
};
ENG_CHECK_SIZE(FAPI_LOCATION_ENTRY, 20);
ENG_CHECK_OFFSET(FAPI_LOCATION_ENTRY, NameOffset, 8);

// Blocks handed to the engine before it is opened.
struct FAPI_OPTION_BLOCK {
    uint32_t Size;                 // 20
    uint32_t Option[4];            // all bits set
};
ENG_CHECK_SIZE(FAPI_OPTION_BLOCK, 20);

struct FAPI_INIT_BLOCK {
    uint32_t Size;                 // 16
    uint32_t Init[3];              // 0, 0, 7
};
ENG_CHECK_SIZE(FAPI_INIT_BLOCK, 16);

// ---------------------------------------------------------------------------------------------
// FAPI_MESSAGE_ENTRY: one received item of queue 1 (136 bytes).
struct FAPI_MESSAGE_ENTRY {
    uint8_t Reserved0[4];
    uint16_t EntryId;              // with Kind: the key of the entry
    char BaseName[8];              // blank- or NUL-padded
    uint8_t Kind;                  // 0-6 fax, 7 data, 8 voice, 9 call
    uint8_t Reserved15[20];
    uint32_t Mailbox;              // owner; 0 none
    uint8_t Reserved39;
    char Name[30];                 // blank-padded
    char Number[30];
    char UserId[20];
    uint8_t Year;                  // year - 1980
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Second;
    uint8_t Result;                // 2 or more: reception failed
    uint16_t VoiceLength;          // seconds
    uint16_t PageCount;
    uint8_t Reserved131[2];
    uint8_t Flags;                 // FAPI_MSG_...
    uint8_t Reserved134[2];
};
ENG_CHECK_SIZE(FAPI_MESSAGE_ENTRY, 136);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, EntryId, 4);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, BaseName, 6);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Kind, 14);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Mailbox, 35);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Name, 40);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Number, 70);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, UserId, 100);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Year, 120);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Second, 125);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Result, 126);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, VoiceLength, 127);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, PageCount, 129);
ENG_CHECK_OFFSET(FAPI_MESSAGE_ENTRY, Flags, 133);

// ---------------------------------------------------------------------------------------------
// FAPI_MONITOR_NOTICE: a traffic notice posted as WM_USER+1 (lParam = its address) to the
// window given to FapiStartMonitor. The traffic bytes follow the notice in the same block and
// stay valid until the window has handled the message.
struct FAPI_MONITOR_NOTICE {
    uint32_t Kind;                 // 2048 modem traffic
    uint32_t Reserved4;
    uint8_t Source;                // 0-3
    uint8_t Reserved9[3];
    uint32_t DataAddress;          // address of the traffic bytes (32-bit targets)
    uint32_t DataLength;
};
ENG_CHECK_SIZE(FAPI_MONITOR_NOTICE, 20);
ENG_CHECK_OFFSET(FAPI_MONITOR_NOTICE, Source, 8);
ENG_CHECK_OFFSET(FAPI_MONITOR_NOTICE, DataAddress, 12);
ENG_CHECK_OFFSET(FAPI_MONITOR_NOTICE, DataLength, 16);

#define FAPI_NOTICE_TRAFFIC 2048u
#define FAPI_NOTICE_MESSAGE 1025u      // WM_USER + 1

// The traffic bytes of a notice. A 32-bit address cannot hold a pointer on 64-bit targets, so
// readers take the bytes from behind the notice, where the engine always puts them.
inline const unsigned char* FapiNoticeData(const FAPI_MONITOR_NOTICE* n)
{
    return reinterpret_cast<const unsigned char*>(n) + sizeof(FAPI_MONITOR_NOTICE);
}

// Header of a queue log file (TRANS.LOG, RECV.LOG, SCHD.LOG); record i starts at byte
// 4 + i * record size.
struct FAPI_QUEUE_FILE_HEADER {
    uint16_t LastIndex;            // number of records - 1
    uint16_t RecordSizeLess2;      // record size - 2
};
ENG_CHECK_SIZE(FAPI_QUEUE_FILE_HEADER, 4);

#pragma pack(pop)
