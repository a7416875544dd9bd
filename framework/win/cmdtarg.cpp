// Command targets: message-map search, command dispatch and command-UI updates.
#include "afximpl.h"

// Finds the handler for a command in a class's message maps, calls it, and lets handlers set the
// look of menu items and controls. OnCmdMsg works out the message and notification code,
// FindCommandEntry walks the maps from the most derived class towards the base, and DispatchCmdMsg
// casts the handler to the signature named in its entry. CCmdUI::DoUpdate sends an update down the
// same path with itself as the extra data, then greys an item whose command nobody handles.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() {}
CCmdTarget::~CCmdTarget() {}

// Root of the map chain: it has no base getter and its one entry is the terminator, so a search
// that gets this far finds nothing and ends.
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY _messageEntries[] = {{0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0}};
  static const AFX_MSGMAP messageMap = {NULL, &_messageEntries[0]};
  return &messageMap;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The first match wins, so a derived class's entry hides its base's entry for the same command.
// The ID span is inclusive: with nID 100 and nLastID 110, both 100 and 110 match and 111 does not.
// Each entry array must end with AfxSig_end, because the inner loop has no other bound.
const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindCommandEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID) {
  for (; pMap != NULL; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : NULL) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    }
  }
  return NULL;
}

// nSig must describe the handler's real type, since pfn is cast on its word alone. The result
// tells the router whether the command is done: void handlers count as handled, BOOL handlers
// decide for themselves, and an unknown signature gives FALSE.
BOOL PASCAL CCmdTarget::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                       UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (pHandlerInfo != NULL) {
    // Only asked whether a handler exists.
    pHandlerInfo->pTarget = pTarget;
    pHandlerInfo->pmf = pfn;
    return TRUE;
  }
  typedef CCmdTarget T;
  // Meaningful only for the notify signatures; an update passes a CCmdUI in pExtra instead, so
  // pNotify is read in those cases alone.
  AFX_NOTIFY* pNotify = (AFX_NOTIFY*)pExtra;
  switch (nSig) {
    case AfxSig_vv:
      (pTarget->*pfn)();
      return TRUE;
    case AfxSig_bv:
      return (pTarget->*reinterpret_cast<BOOL (T::*)()>(pfn))();
    case AfxSig_vw:
      (pTarget->*reinterpret_cast<void (T::*)(UINT)>(pfn))(nID);
      return TRUE;
    case AfxSig_bw:
      return (pTarget->*reinterpret_cast<BOOL (T::*)(UINT)>(pfn))(nID);
    case AfxSig_cmdui: {
      CCmdUI* pCmdUI = (CCmdUI*)pExtra;
      // Cleared before the call, so routing stops here unless the handler sets it again.
      pCmdUI->m_bContinueRouting = FALSE;
      (pTarget->*reinterpret_cast<void (T::*)(CCmdUI*)>(pfn))(pCmdUI);
      return !pCmdUI->m_bContinueRouting;
    }
    case AfxSig_notify:
      (pTarget->*reinterpret_cast<void (T::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pNotify->pResult);
      return TRUE;
    case AfxSig_bnotify:
      return (pTarget->*reinterpret_cast<BOOL (T::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pNotify->pResult);
    case AfxSig_notifyw:
      (pTarget->*reinterpret_cast<void (T::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR, pNotify->pResult);
      return TRUE;
    case AfxSig_bnotifyw:
      return (pTarget->*reinterpret_cast<BOOL (T::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR,
                                                                                   pNotify->pResult);
    default:
      (void)nCode;
      return FALSE;
  }
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The message of the entry: WM_COMMAND, or the one packed in the high word (WM_NOTIFY and
  // the reflected messages).
  UINT nMsg = 0;
  // CN_UPDATE_COMMAND_UI has all bits set and must stay whole, or its high word would be taken for
  // a message. A plain code such as BN_CLICKED (0) has a zero high word and falls back to
  // WM_COMMAND.
  if ((UINT)nCode != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(nCode);
    nCode = LOWORD(nCode);
  }
  if (nMsg == 0) nMsg = WM_COMMAND;
  const AFX_MSGMAP_ENTRY* e = FindCommandEntry(GetMessageMap(), nMsg, (UINT)nCode, nID);
  if (e == NULL) return FALSE;
  return DispatchCmdMsg(this, nID, nCode, e->pfn, pExtra, e->nSig, pHandlerInfo);
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
  if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(0);
}

/////////////////////////////////////////////////////////////////////////////
// CCmdUI

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(NULL), m_pSubMenu(NULL), m_pOther(NULL), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE), m_nIndexMax(0), m_pParentMenu(NULL) {}

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu != NULL) {
    if (m_pSubMenu != NULL) return;  // popups are not enabled by command
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther != NULL && m_pOther->m_hWnd != NULL) {
    // (A control losing the enabled state hands the focus on: CWnd::EnableWindow.)
    m_pOther->EnableWindow(bOn);
  }
  // Tells DoUpdate that a handler has already decided the state. The early return for popups
  // leaves it unset.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu != NULL) {
    if (m_pSubMenu != NULL) return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther != NULL && m_pOther->m_hWnd != NULL) {
    // BM_SETCHECK is meant for buttons, so the control is first asked whether it is one.
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, nCheck);
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  if (m_pMenu != NULL) {
    if (m_pSubMenu != NULL) return;
    if (bOn) {
      // A radio bullet in place of the check mark.
      ::CheckMenuRadioItem(m_pMenu->m_hMenu, m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
    } else {
      m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
    }
  } else {
    SetCheck(bOn ? 1 : 0);
  }
}

void CCmdUI::SetText(LPCTSTR lpszText) {
  if (m_pMenu != NULL) {
    if (m_pSubMenu != NULL) return;
    // ModifyMenu replaces the item's flags as a whole, so the checked and greyed bits are read
    // first and carried over. The type bits are masked out because the item becomes a string.
    UINT nState = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | nState, m_nID, lpszText);
  } else if (m_pOther != NULL && m_pOther->m_hWnd != NULL) {
    CString strOld;
    m_pOther->GetWindowText(strOld);
    // Rewriting the same text on each update would repaint the control and make it flicker.
    if (strOld != lpszText) m_pOther->SetWindowText(lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and unnamed controls
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, NULL);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {NULL, NULL};
    // The non-NULL info makes DispatchCmdMsg report the handler rather than run the command.
    BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(bHandler);
  }
  return bResult;
}
