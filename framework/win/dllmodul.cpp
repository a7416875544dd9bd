// The entry point of a regular DLL with its own application object: linked into each such
// DLL. The application's InitInstance runs at load with the DLL's module state current, and
// ExitInstance at unload.
#include "afxwin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) return AfxDllProcessAttach(hInstance);
  if (dwReason == DLL_PROCESS_DETACH) AfxDllProcessDetach(hInstance);
  return TRUE;
}
