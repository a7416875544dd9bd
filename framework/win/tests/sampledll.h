// The sample dialog DLL of the framework's tests: a regular DLL with its own resources and
// application object.
#pragma once

#ifdef SAMPLEDLG_BUILD
#define SAMPLEDLG_API extern "C" __declspec(dllexport)
#else
#define SAMPLEDLG_API extern "C" __declspec(dllimport)
#endif

// Runs the DLL's modal dialog; copies "<caption>|<text of the static>|<application title>"
// into out and answers DoModal's result.
SAMPLEDLG_API int SampleRunDialog(char* out, int cbOut);
// The DLL's string resource 1000 (found through the DLL's own module state).
SAMPLEDLG_API int SampleLoadString(char* out, int cbOut);
// Nonzero once the DLL's application object ran its InitInstance.
SAMPLEDLG_API int SampleAppInitialized();
