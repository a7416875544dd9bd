// Common definitions of the engine interfaces: calling convention, import/export decoration
// and the helpers that keep the binary records packed and checked.
//
// Every engine operation takes its arguments in the caller-cleans convention (__cdecl) on
// every target. The records exchanged with the engines are byte-packed, little-endian and
// built from fixed-width integers only, so that the same bytes are read by every program on
// every target (and by the native test build).
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define ENGAPI __cdecl
#else
#define ENGAPI
#endif

#if defined(_WIN32)
#include <windows.h>
typedef HWND ENG_HWND;
#else
typedef void* ENG_HWND;
#endif

// Import decoration of the two engine DLLs. The DLLs themselves define VLFAPI32_BUILD or
// VLVOX32_BUILD and export through their .def files (ordinals).
#if defined(_WIN32) && !defined(VLFAPI32_BUILD)
#define VLFAPI_DECL __declspec(dllimport)
#else
#define VLFAPI_DECL
#endif

#if defined(_WIN32) && !defined(VLVOX32_BUILD)
#define VLVOX_DECL __declspec(dllimport)
#else
#define VLVOX_DECL
#endif

#define ENG_CHECK_SIZE(type, size) static_assert(sizeof(type) == (size), #type " must be " #size " bytes")
#define ENG_CHECK_OFFSET(type, field, off) \
    static_assert(offsetof(type, field) == (off), #type "." #field " must be at offset " #off)

// Voice device numbers (bits of RecordDevices/PlayDevices, codes of the voice engine).
enum : uint32_t {
    VOICE_DEV_HANDSET = 2,
    VOICE_DEV_LINE = 3,
    VOICE_DEV_LINE_SPEAKER = 5,
    VOICE_DEV_MODEM_SPEAKER = 8,
    VOICE_DEV_MODEM_MIC = 11,
    VOICE_DEV_HEADSET = 14,
};
