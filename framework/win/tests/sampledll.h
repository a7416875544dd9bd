// The sample dialog DLL of the framework's tests: a regular DLL with its own resources and
// application object.
#pragma once

#include <windows.h>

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

// What the DLL's property sheet ended with.
struct SampleSheetResult {
  int nResult;             // DoModal's answer
  char szName[64];         // the first page's members after the run
  int nCount;
  int nFlag;               // the second page's member
  int nApplied;            // pages whose OnApply ran
  unsigned nHelpContext;   // the last help context the DLL's application was asked for
};
// Runs the DLL's modal property sheet (caption string IDS_SAMPLE_SHEET, pages
// IDD_SAMPLE_PAGE1 and IDD_SAMPLE_PAGE2 of the DLL, with a Help button) owned by hWndOwner.
SAMPLEDLG_API int SampleRunSheet(HWND hWndOwner, SampleSheetResult* pResult);
