// The OCR engine LIMNGR32: its entry points as the viewer binds them at run time. Every entry
// point is a standard-call function of one argument, the address of a zero-filled parameter
// block, exported under its decorated name ("_LiInitLib@4", ...), and returns non-zero on
// success. A failed call leaves the engine's error code in the block's Error field.
#pragma once

#include "engdefs.h"

#if defined(_WIN32)
#define LIAPI __stdcall
#else
#define LIAPI
#endif

#pragma pack(push, 1)

// The parameter block. Only the engine knows what its constant fields mean; callers pass the
// values they are given. Addresses are 32-bit fields: a 64-bit caller also fills the
// block's wide extension (LI_CALL_BLOCK below), which the engine reads instead.
struct LI_PARAMS {
    uint16_t Function;        // 0: 5 to initialise, 1 to close
    uint32_t Window;          // 2: the caller's main window (0: none)
    uint32_t Progress;        // 6: address of the progress callback (LI_PROGRESS_PROC); 0 in the final text call
    uint8_t Reserved10[16];
    uint16_t Value26;         // 26: 2 for a recognition
    uint32_t Bits;            // 28: the page bits: 1 bit per pixel, 1 = black, top row first, rows padded to 32 bits
    uint16_t Height;          // 32: lines of the page
    uint16_t BytesPerLine;    // 34: (width + 7) / 8
    uint16_t Reserved36;
    uint16_t Value38;         // 38: 1 for a recognition
    uint16_t Reserved40;
    uint16_t Value42;         // 42: 4 for a recognition
    uint8_t Reserved44[24];
    uint32_t Value68;         // 68: 2 for a recognition
    uint16_t State;           // 72: text calls: 1 or 2 between pages; final: 3 after text was collected, else 0
    uint16_t Option;          // 74: the engine option (2001)
    uint16_t Reserved76;
    uint16_t Value78;         // 78: 3 in the final text call
    uint32_t Address;         // 80: final text call: the output path; error call: a 340-byte buffer
    uint8_t Reserved84[4];
    uint16_t Error;           // 88: the engine's error code after a failed call
};
ENG_CHECK_SIZE(LI_PARAMS, 90);
ENG_CHECK_OFFSET(LI_PARAMS, Window, 2);
ENG_CHECK_OFFSET(LI_PARAMS, Progress, 6);
ENG_CHECK_OFFSET(LI_PARAMS, Value26, 26);
ENG_CHECK_OFFSET(LI_PARAMS, Bits, 28);
ENG_CHECK_OFFSET(LI_PARAMS, Height, 32);
ENG_CHECK_OFFSET(LI_PARAMS, BytesPerLine, 34);
ENG_CHECK_OFFSET(LI_PARAMS, Value38, 38);
ENG_CHECK_OFFSET(LI_PARAMS, Value42, 42);
ENG_CHECK_OFFSET(LI_PARAMS, Value68, 68);
ENG_CHECK_OFFSET(LI_PARAMS, State, 72);
ENG_CHECK_OFFSET(LI_PARAMS, Option, 74);
ENG_CHECK_OFFSET(LI_PARAMS, Value78, 78);
ENG_CHECK_OFFSET(LI_PARAMS, Address, 80);
ENG_CHECK_OFFSET(LI_PARAMS, Error, 88);

#pragma pack(pop)

// What a caller hands the engine: the 90-byte block, and on 64-bit targets, where a 32-bit
// field cannot hold an address, the same addresses at full width behind it.
struct LI_CALL_BLOCK {
    LI_PARAMS p;
#if defined(_WIN64)
    void* WideWindow;
    void* WideProgress;
    void* WideBits;
    void* WideAddress;
#endif
};

#define LI_ERROR_TEXT_SIZE 340

// The progress callback: a percentage; non-zero asks the engine to stop.
typedef int32_t(LIAPI* LI_PROGRESS_PROC)(int32_t percent);
typedef int32_t(LIAPI* LI_ENTRY_PROC)(LI_PARAMS* block);

#define LI_ENTRY_INIT "_LiInitLib@4"
#define LI_ENTRY_CLOSE "_LiCloseLib@4"
#define LI_ENTRY_OCR "_LiOCR@4"
#define LI_ENTRY_GETTEXT "_LiGetText@4"
#define LI_ENTRY_GETERROR "_LiGetError@4"
#define LI_LIBRARY_NAME "LIMNGR32.DLL"

// The addresses of a block, read at the width the target has.
inline void* LiWindowOf(const LI_CALL_BLOCK* b)
{
#if defined(_WIN64)
    return b->WideWindow;
#else
    return (void*)(uintptr_t)b->p.Window;
#endif
}
inline void* LiProgressOf(const LI_CALL_BLOCK* b)
{
#if defined(_WIN64)
    return b->WideProgress;
#else
    return (void*)(uintptr_t)b->p.Progress;
#endif
}
inline void* LiBitsOf(const LI_CALL_BLOCK* b)
{
#if defined(_WIN64)
    return b->WideBits;
#else
    return (void*)(uintptr_t)b->p.Bits;
#endif
}
inline void* LiAddressOf(const LI_CALL_BLOCK* b)
{
#if defined(_WIN64)
    return b->WideAddress;
#else
    return (void*)(uintptr_t)b->p.Address;
#endif
}

// Fills both widths of the addresses.
inline void LiSetWindow(LI_CALL_BLOCK* b, void* v)
{
    b->p.Window = (uint32_t)(uintptr_t)v;
#if defined(_WIN64)
    b->WideWindow = v;
#endif
}
inline void LiSetProgress(LI_CALL_BLOCK* b, void* v)
{
    b->p.Progress = (uint32_t)(uintptr_t)v;
#if defined(_WIN64)
    b->WideProgress = v;
#endif
}
inline void LiSetBits(LI_CALL_BLOCK* b, void* v)
{
    b->p.Bits = (uint32_t)(uintptr_t)v;
#if defined(_WIN64)
    b->WideBits = v;
#endif
}
inline void LiSetAddress(LI_CALL_BLOCK* b, void* v)
{
    b->p.Address = (uint32_t)(uintptr_t)v;
#if defined(_WIN64)
    b->WideAddress = v;
#endif
}
