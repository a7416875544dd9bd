// A small module of its own: strings cross its boundary by value in both directions.
#pragma once

#include <afx.h>

#if AFX_WINDOWS_TREE
#  ifdef VLFRAME_TESTDLL_BUILD
#    define TESTDLL_API __declspec(dllexport)
#  else
#    define TESTDLL_API __declspec(dllimport)
#  endif
#else
#  define TESTDLL_API
#endif

// Takes the string by value, changes its copy and returns a new string made in the module.
TESTDLL_API CString TestDllDecorate(CString s);
// Keeps a copy until TestDllDrop, which frees it inside the module.
TESTDLL_API void TestDllKeep(CString s);
TESTDLL_API CString TestDllKept();
TESTDLL_API void TestDllDrop();
// A class of the module registered for creation by name.
TESTDLL_API CRuntimeClass* TestDllClass();
