// Framework version and build switches: the export macro of VLFRAME.dll and the calling
// conventions used by the framework's global functions.
#pragma once

#define _MFC_VER 0x0420

#if defined(_WIN32)
#  define AFX_WINDOWS_TREE 1
#  if defined(_AFX_BUILD_DLL)
#    define AFX_API __declspec(dllexport)
#  else
#    define AFX_API __declspec(dllimport)
#  endif
#  define AFXAPI __stdcall
#  define AFX_CDECL __cdecl
#else
#  define AFX_WINDOWS_TREE 0
#  define AFX_API
#  define AFXAPI
#  define AFX_CDECL
#endif

// Data exported with a class; kept for callers written against the original names.
#define AFX_DATA AFX_API
#define AFX_DATADEF
#define AFX_INLINE inline
#define AFX_NOVTABLE

#ifndef ASSERT
#  include <assert.h>
#  ifdef NDEBUG
#    define ASSERT(f) ((void)0)
#  else
#    define ASSERT(f) assert(f)
#  endif
#endif
#ifndef VERIFY
#  ifdef NDEBUG
#    define VERIFY(f) ((void)(f))
#  else
#    define VERIFY(f) ASSERT(f)
#  endif
#endif
#define ASSERT_VALID(p) ((void)0)
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#ifndef TRACE
#  define TRACE(...) ((void)0)
#  define TRACE0(s) ((void)0)
#  define TRACE1(s, a) ((void)0)
#  define TRACE2(s, a, b) ((void)0)
#  define TRACE3(s, a, b, c) ((void)0)
#endif
#ifndef UNUSED
#  define UNUSED(x)
#endif
#define UNUSED_ALWAYS(x) ((void)(x))
