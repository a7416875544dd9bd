// Internal state of the window half of the framework: the per-thread state and the handle
// maps. Not for callers.
#pragma once

#include "afxwin.h"
#include "afxext.h"

#include <mutex>
#include <unordered_map>

// A map from a system handle to its wrapper object: permanent entries belong to their owner,
// temporary ones are created on demand and deleted at idle time.
template <class TObject, class THandle>
class CHandleMap {
 public:
  TObject* LookupPermanent(THandle h) const {
    auto it = m_permanent.find(h);
    return it == m_permanent.end() ? NULL : it->second;
  }
  TObject* LookupTemporary(THandle h) const {
    auto it = m_temporary.find(h);
    return it == m_temporary.end() ? NULL : it->second;
  }
  void SetPermanent(THandle h, TObject* p) { m_permanent[h] = p; }
  void RemoveHandle(THandle h) {
    m_permanent.erase(h);
    m_temporary.erase(h);
  }
  // The permanent object, else a temporary one made by pfnMake.
  template <class F>
  TObject* FromHandle(THandle h, F pfnMake) {
    if (h == NULL) return NULL;
    if (TObject* p = LookupPermanent(h)) return p;
    if (TObject* p = LookupTemporary(h)) return p;
    TObject* p = pfnMake();
    m_temporary[h] = p;
    return p;
  }
  // Deletes the temporary objects after detaching their handles (fnDetach clears a handle).
  template <class F>
  void DeleteTemp(F fnDetach) {
    auto temp = std::move(m_temporary);
    m_temporary.clear();
    for (auto& kv : temp) {
      fnDetach(kv.second);
      delete kv.second;
    }
  }

 private:
  std::unordered_map<THandle, TObject*> m_permanent;
  std::unordered_map<THandle, TObject*> m_temporary;
};

class CInitPlacement;

struct _AFX_THREAD_STATE {
  AFX_MODULE_STATE* m_pModuleState = NULL;  // current module state of this thread (NULL: the program's)
  CWinThread* m_pCurrentWinThread = NULL;
  CWnd* m_pWndInit = NULL;                  // the window being created
  HHOOK m_hHookOldCbtFilter = NULL;
  HHOOK m_hHookOldMsgFilter = NULL;
  MSG m_lastSentMsg = {};                   // the message AfxCallWndProc is dispatching
  int m_nTempMapLock = 0;                   // temporary objects are not deleted while > 0
  HWND m_hLockoutNotifyWindow = NULL;
  CHandleMap<CWnd, HWND> m_mapHWND;         // temporary windows (permanent ones are process-wide)
  CHandleMap<CMenu, HMENU> m_mapHMENU;
  CHandleMap<CDC, HDC> m_mapHDC;
  CHandleMap<CGdiObject, HGDIOBJ> m_mapHGDIOBJ;
  CInitPlacement* m_pInitPlacement = NULL;  // the innermost window initialising
};

_AFX_THREAD_STATE* AfxGetThreadState();
// Releases this thread's state (temporary objects, hooks) at the end of a framework thread.
void AfxTermThreadState();
// The permanent CWnd map, shared by every thread of the process.
CWnd* AfxLookupPermanentWnd(HWND hWnd);
void AfxSetPermanentWnd(HWND hWnd, CWnd* pWnd);
void AfxRemovePermanentWnd(HWND hWnd);
void AfxLockTempMaps();
BOOL AfxUnlockTempMaps(BOOL bDeleteTemps = TRUE);

// Messages that are not counted as activity for the idle loop.
BOOL AfxIsIdleMessage(MSG* pMsg, POINT& ptLast, UINT& nMsgLast);
// One message through the message filter hooks, PreTranslateMessage and dispatch; FALSE at WM_QUIT.
BOOL AfxPumpOneMessage(CWinThread* pThread, MSG* pMsg, int nFilterCode);

// TRUE when the dialog manager's walk over hWndDlg's controls reaches hWnd: no window between
// them is hidden or disabled.
BOOL AFXAPI AfxIsDialogReachable(HWND hWndDlg, HWND hWnd);

// Where a dialog or sheet opens: one without a place of its own is centred on its owner (on
// the work area without one) once it has initialised. A window that moves itself while it
// initialises (a saved place restored) keeps that place. A watcher lives on the stack of the
// initialisation it watches; the window procedure reports every move to the watchers.
class CInitPlacement {
 public:
  explicit CInitPlacement(HWND hWnd);
  ~CInitPlacement();
  CInitPlacement(const CInitPlacement&) = delete;
  CInitPlacement& operator=(const CInitPlacement&) = delete;
  // Ends the watch: centres pWnd unless it placed itself, is a child window or bAutoCenter
  // is FALSE (its template places it).
  void End(CWnd* pWnd, BOOL bAutoCenter);
  // Moves of hWnd while this is TRUE are not the window's own choice (the system lays it out).
  static void Suspend(HWND hWnd, BOOL bSuspend);
  static void NoteMove(HWND hWnd, const WINDOWPOS* pPos);

 private:
  static CInitPlacement* Find(HWND hWnd);
  enum { watching, suspended, placed, ended };
  HWND m_hWnd;
  int m_nState = watching;
  CInitPlacement* m_pPrevious;
};
