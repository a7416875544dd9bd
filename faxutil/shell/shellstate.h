// Private helpers of the library shell: the switch to the library's module state that every
// export makes first, and the library's own module handle.
#pragma once

#include <afx.h>

#if VLUTIL_HAVE_FRAMEWORK_WIN
#  include <afxwin.h>
// The library's resources and application object are used inside the export.
#  define UTIL_MANAGE_STATE() AFX_MANAGE_STATE(AfxGetStaticModuleState())
#else
#  define UTIL_MANAGE_STATE() ((void)0)
#endif

// This library's module handle.
HINSTANCE UtilInstance();
// A string resource of this library (empty when missing).
CString UtilLoadString(UINT id);
