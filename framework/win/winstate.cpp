// Module states, thread states, the resource chain and the hooks the window half installs
// into the portable core (string resources and error reports).
#include "afximpl.h"

#include <map>
#include <vector>
#include <string.h>

namespace {

// Created on first use by AfxGetThreadState and freed by AfxTermThreadState, not automatically
// when the thread ends.
thread_local _AFX_THREAD_STATE* t_pThreadState = NULL;

// Guards the module state map and the library chains of all states. It is not recursive, so code
// holding it must not call AfxGetModuleStateOf. As a function-local static it is ready even for
// static constructors that run early.
std::mutex& ModuleMutex() {
  static std::mutex m;
  return m;
}
std::map<HINSTANCE, AFX_MODULE_STATE*>& ModuleStates() {
  static std::map<HINSTANCE, AFX_MODULE_STATE*> map;
  return map;
}
AFX_MODULE_STATE* g_pAppModuleState = NULL;

std::mutex& WndMapMutex() {
  static std::mutex m;
  return m;
}
// Shared by all threads, unlike the GDI and menu maps in the thread state; access it only under
// WndMapMutex.
std::unordered_map<HWND, CWnd*>& PermanentWnds() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// A string resource exists in a module when LoadString finds characters there.
BOOL ModuleHasString(HINSTANCE hInst, UINT nID) {
  // LoadString would take NULL to mean the program's own module and could report a false match.
  if (hInst == NULL) return FALSE;
  // Only whether anything was copied matters, so a truncated string is enough.
  char buf[4];
  return ::LoadStringA(hInst, nID, buf, sizeof(buf)) > 0;
}

// Searches the current resource module, then the extension libraries, newest first, then the
// framework, so a program can override framework strings. If none has the string, it returns the
// current handle, where the caller's own load then finds nothing.
HINSTANCE AFXAPI FindStringModule(UINT nID) {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  if (ModuleHasString(pState->m_hCurrentResourceHandle, nID)) return pState->m_hCurrentResourceHandle;
  {
    std::lock_guard<std::mutex> lock(ModuleMutex());
    for (CDynLinkLibrary* p = pState->m_pLibraryList; p != NULL; p = p->m_pNextDLL)
      if (ModuleHasString(p->m_hResource, nID)) return p->m_hResource;
  }
  if (ModuleHasString(AfxGetFrameworkHandle(), nID)) return AfxGetFrameworkHandle();
  return pState->m_hCurrentResourceHandle;
}

int AFXAPI ReportErrorBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  return AfxMessageBox(lpszText, nType, nIDHelp);
}

// Installs the hooks when VLFRAME loads.
struct FrameworkInit {
  // Runs as a static constructor, so the hooks and the common control classes are in place before
  // the entry point of a program linked to the module.
  FrameworkInit() {
    AfxSetStringResourceFinder(&FindStringModule);
    AfxSetReportErrorHook(&ReportErrorBox);
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                 ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES |
                                                 ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&icc);
  }
} g_frameworkInit;

}  // namespace

_AFX_THREAD_STATE* AfxGetThreadState() {
  if (t_pThreadState == NULL) t_pThreadState = new _AFX_THREAD_STATE;
  return t_pThreadState;
}

void AfxTermThreadState() {
  // Reads the pointer directly, because AfxGetThreadState would create a state just to delete it.
  _AFX_THREAD_STATE* pState = t_pThreadState;
  if (pState == NULL) return;
  // Drops any nested locks so that the next call really empties the maps. That call fetches the
  // thread state again, so the pointer may be cleared only after it.
  pState->m_nTempMapLock = 0;
  AfxUnlockTempMaps(TRUE);
  if (pState->m_hHookOldCbtFilter != NULL) ::UnhookWindowsHookEx(pState->m_hHookOldCbtFilter);
  if (pState->m_hHookOldMsgFilter != NULL) ::UnhookWindowsHookEx(pState->m_hHookOldMsgFilter);
  t_pThreadState = NULL;
  delete pState;
}

CWnd* AfxLookupPermanentWnd(HWND hWnd) {
  // The lock covers the lookup only; it does not keep the returned window alive.
  std::lock_guard<std::mutex> lock(WndMapMutex());
  auto it = PermanentWnds().find(hWnd);
  return it == PermanentWnds().end() ? NULL : it->second;
}
void AfxSetPermanentWnd(HWND hWnd, CWnd* pWnd) {
  std::lock_guard<std::mutex> lock(WndMapMutex());
  PermanentWnds()[hWnd] = pWnd;
}
void AfxRemovePermanentWnd(HWND hWnd) {
  std::lock_guard<std::mutex> lock(WndMapMutex());
  PermanentWnds().erase(hWnd);
}

void AfxLockTempMaps() { ++AfxGetThreadState()->m_nTempMapLock; }

BOOL AfxUnlockTempMaps(BOOL bDeleteTemps) {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  // Locks nest: from 2 the count drops to 1 and nothing is deleted, from 1 it reaches 0 and the
  // temporaries go if bDeleteTemps is set. A count already at 0 stays there and still allows
  // deletion.
  if (pState->m_nTempMapLock > 0) --pState->m_nTempMapLock;
  if (pState->m_nTempMapLock != 0 || !bDeleteTemps) return FALSE;
  // Each callback clears the borrowed handles so that the wrappers' destructors do not destroy
  // them.
  pState->m_mapHWND.DeleteTemp([](CWnd* p) { p->m_hWnd = NULL; });
  pState->m_mapHMENU.DeleteTemp([](CMenu* p) { p->m_hMenu = NULL; });
  pState->m_mapHDC.DeleteTemp([](CDC* p) { p->m_hDC = p->m_hAttribDC = NULL; });
  pState->m_mapHGDIOBJ.DeleteTemp([](CGdiObject* p) { p->m_hObject = NULL; });
  return TRUE;
}

// The linker places __ImageBase at the load address of the module holding this code, which is the
// value of its HINSTANCE.
HINSTANCE AFXAPI AfxGetFrameworkHandle() { return (HINSTANCE)&__ImageBase; }

AFX_MODULE_STATE* AFXAPI AfxGetModuleStateOf(HINSTANCE hModule) {
  std::lock_guard<std::mutex> lock(ModuleMutex());
  // A reference to the map slot: a new key starts as NULL, and the assignment below fills the
  // entry in place.
  AFX_MODULE_STATE*& p = ModuleStates()[hModule];
  if (p == NULL) {
    p = new AFX_MODULE_STATE();
    p->m_hCurrentInstanceHandle = hModule;
    p->m_hCurrentResourceHandle = hModule;
    // A module is a DLL when its handle differs from that of the process's executable.
    p->m_bDLL = hModule != ::GetModuleHandle(NULL);
  }
  return p;
}

AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState() {
  if (g_pAppModuleState == NULL) g_pAppModuleState = AfxGetModuleStateOf(::GetModuleHandle(NULL));
  return g_pAppModuleState;
}

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  // A thread that has set no state of its own works with the program's.
  return pState->m_pModuleState != NULL ? pState->m_pModuleState : AfxGetAppModuleState();
}

AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState) {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  // Returns the state that was in effect, not the raw pointer, so the caller never gets NULL and
  // can pass the result back to restore it.
  AFX_MODULE_STATE* pPrev = pState->m_pModuleState != NULL ? pState->m_pModuleState : AfxGetAppModuleState();
  pState->m_pModuleState = pNewState;
  return pPrev;
}

HINSTANCE AFXAPI AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AFXAPI AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
// Changes the shared module state, so it affects every thread working with that module.
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource; }
LPCTSTR AFXAPI AfxGetAppName() { return AfxGetModuleState()->m_lpszCurrentAppName; }

// Same search order as FindStringModule, but the result is NULL when no module has the resource.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType) {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  if (pState->m_hCurrentResourceHandle != NULL && ::FindResource(pState->m_hCurrentResourceHandle, lpszName, lpszType) != NULL)
    return pState->m_hCurrentResourceHandle;
  {
    std::lock_guard<std::mutex> lock(ModuleMutex());
    for (CDynLinkLibrary* p = pState->m_pLibraryList; p != NULL; p = p->m_pNextDLL)
      if (p->m_hResource != NULL && ::FindResource(p->m_hResource, lpszName, lpszType) != NULL) return p->m_hResource;
  }
  if (::FindResource(AfxGetFrameworkHandle(), lpszName, lpszType) != NULL) return AfxGetFrameworkHandle();
  return NULL;
}

/////////////////////////////////////////////////////////////////////////////
// Extension modules

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
  // Repeated calls change nothing until AfxTermExtensionModule clears the flag.
  if (state.bInitialized) return TRUE;
  state.hModule = hModule;
  state.hResource = hModule;
  state.bInitialized = TRUE;
  return TRUE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem), m_pNextDLL(NULL) {
  // Fetched before locking, since it may itself take ModuleMutex. The state is remembered so that
  // the destructor unlinks from this chain even if another state is current by then.
  m_pModuleState = AfxGetModuleState();
  std::lock_guard<std::mutex> lock(ModuleMutex());
  // Inserted at the head, so the library added last is searched first.
  m_pNextDLL = m_pModuleState->m_pLibraryList;
  m_pModuleState->m_pLibraryList = this;
}

CDynLinkLibrary::~CDynLinkLibrary() {
  std::lock_guard<std::mutex> lock(ModuleMutex());
  // pp points at the link rather than the node, so removing the head needs no special case. If the
  // library is not in the chain, nothing changes.
  for (CDynLinkLibrary** pp = &m_pModuleState->m_pLibraryList; *pp != NULL; pp = &(*pp)->m_pNextDLL) {
    if (*pp == this) {
      *pp = m_pNextDLL;
      break;
    }
  }
}

void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll) {
  (void)bAll;
  if (!state.bInitialized) return;
  // Every chain of every module state may hold this module's libraries.
  std::vector<CDynLinkLibrary*> doomed;
  {
    // Only collects under the lock. ~CDynLinkLibrary takes the same mutex and alters the chain
    // being walked, so deletion waits until the lock is released.
    std::lock_guard<std::mutex> lock(ModuleMutex());
    for (auto& kv : ModuleStates())
      for (CDynLinkLibrary* p = kv.second->m_pLibraryList; p != NULL; p = p->m_pNextDLL)
        if (p->m_hModule == state.hModule) doomed.push_back(p);
  }
  // The libraries must therefore have been created with new, and pointers to them are invalid from
  // here on.
  for (CDynLinkLibrary* p : doomed) delete p;
  state.bInitialized = FALSE;
}
