// Loaded and unloaded by the tests: its class is known by name only while it is loaded.
#include <afx.h>

class CDynLoadedObject : public CObject {
  DECLARE_SERIAL(CDynLoadedObject)
};
IMPLEMENT_SERIAL(CDynLoadedObject, CObject, 1)

extern "C" __declspec(dllexport) CRuntimeClass* DynDllClass() { return RUNTIME_CLASS(CDynLoadedObject); }
