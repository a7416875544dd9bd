// Entry point of VLCEXT32, an extension library of the framework: its classes and resources
// join the framework state of the program that loads it.
#include <afxwin.h>

static AFX_EXTENSION_MODULE s_cextModule = {};

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (AfxInitExtensionModule(s_cextModule, instance)) new CDynLinkLibrary(s_cextModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(s_cextModule);
  }
  return TRUE;
}
