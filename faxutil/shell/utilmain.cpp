// Entry point of VLUTIL32, a regular library of the framework with its own application object
// and module state.
#include "shellstate.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return AfxDllProcessAttach(instance);
  if (reason == DLL_PROCESS_DETACH) AfxDllProcessDetach(instance);
  return TRUE;
}
