// The Windows base types the framework's public headers use. In the Windows trees they come
// from <windows.h>; natively this header defines the same names with the same widths, so the
// portable code and its records look alike on every tree.
#pragma once

#include "afxver.h"
#include <stddef.h>
#include <stdint.h>

#if AFX_WINDOWS_TREE

#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <tchar.h>
// Win16 names that would hide the framework's members.
#  ifdef GetCurrentTime
#    undef GetCurrentTime
#  endif

#else  // native

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef uint16_t WCHAR;
typedef char TCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef UINT* PUINT;
typedef void* HANDLE;
typedef void* HINSTANCE;
typedef void* HMODULE;
typedef void* HGLOBAL;
typedef DWORD COLORREF;
#  define PASCAL
#  define CALLBACK
#  define WINAPI

#  define TRUE 1
#  define FALSE 0
#  ifndef _T
#    define _T(x) x
#    define _TEXT(x) x
#    define TEXT(x) x
#  endif
#  define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#  define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
#  define LOWORD(l) ((WORD)((DWORD)(l) & 0xffff))
#  define HIWORD(l) ((WORD)((DWORD)(l) >> 16))
#  define LOBYTE(w) ((BYTE)((w) & 0xff))
#  define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xff))
#  define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#  define GetRValue(rgb) ((BYTE)(rgb))
#  define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#  define GetBValue(rgb) ((BYTE)((rgb) >> 16))
#  define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#  ifndef _MAX_PATH
#    define _MAX_PATH 260
#  endif
#  ifndef MAX_PATH
#    define MAX_PATH 260
#  endif

typedef struct tagPOINT { LONG x; LONG y; } POINT, *LPPOINT;
typedef const POINT* LPCPOINT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *LPSIZE;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagPOINTS { SHORT x; SHORT y; } POINTS;

typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *LPFILETIME;
typedef struct _SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

// Message-box styles, so that ReportError can be called the same way everywhere.
#  define MB_OK 0x00000000u
#  define MB_OKCANCEL 0x00000001u
#  define MB_YESNO 0x00000004u
#  define MB_ICONHAND 0x00000010u
#  define MB_ICONQUESTION 0x00000020u
#  define MB_ICONEXCLAMATION 0x00000030u
#  define MB_ICONASTERISK 0x00000040u
#  define MB_ICONERROR MB_ICONHAND
#  define MB_ICONSTOP MB_ICONHAND
#  define MB_ICONWARNING MB_ICONEXCLAMATION
#  define MB_ICONINFORMATION MB_ICONASTERISK

#endif  // native

// A position in a list or map: opaque to the caller.
struct __POSITION {};
typedef __POSITION* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)

static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(LONG) == 4,
              "fixed-width base types");
static_assert(sizeof(BOOL) == 4 && sizeof(UINT) == 4, "32-bit BOOL and UINT");
