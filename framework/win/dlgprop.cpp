// Property sheets and wizards over the system's property sheet control. The sheet is always
// created modeless, so that a modal sheet runs in the framework's own modal loop (idle
// processing, PreTranslateMessage, message filters) like any dialog. Sheet and pages attach
// to their windows through the creation hook (pages at the latest at WM_INITDIALOG) and turn
// the sheet's notifications into the overridables.
#include "afxdlgs.h"
#include "afximpl.h"

#include <new>
#include <vector>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet whose window this thread is creating (for the sheet callback, which carries no
// pointer of its own).
thread_local CPropertySheet* t_pSheetInit = NULL;

// Reports an exception caught at one of the framework's boundaries of a sheet or page.
void ReportCaught(CException* e, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg = {hWnd, message, wParam, lParam, 0, {0, 0}};
  AfxProcessWndProcException(e, &msg);
  e->Delete();
}

void ReportForeign() {
  CString strMessage;
  if (!strMessage.LoadString(AFX_IDP_INTERNAL_FAILURE)) strMessage = "Internal application error.";
  AfxMessageBox(strMessage, MB_ICONSTOP);
}

// The answer that keeps things as they are, for a notification whose handler failed.
LRESULT RefusalOf(UINT code) {
  switch (code) {
    case PSN_KILLACTIVE: return TRUE;
    case PSN_APPLY: return PSNRET_INVALID_NOCHANGEPAGE;
    case PSN_WIZBACK:
    case PSN_WIZNEXT: return -1;
    case PSN_WIZFINISH: return TRUE;
    default: return 0;  // a page that failed to prepare is still shown; Cancel still cancels
  }
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CPropertyPage

// The system is about to create a page's window: the creation hook attaches it to the page,
// so that the page's message map sees the window's first messages.
static UINT CALLBACK AfxPropPageCallback(HWND, UINT message, LPPROPSHEETPAGE ppsp) {
  if (message == PSPCB_CREATE && ppsp != NULL && ppsp->lParam != 0) {
    try {
      AfxHookWindowCreate((CPropertyPage*)ppsp->lParam);
    } catch (CException* e) {
      e->Delete();  // attached at WM_INITDIALOG instead
    }
  }
  return TRUE;
}

namespace {
// A page whose creation the hook waited for in vain must not take the next window.
void ForgetPageHook() {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  if (pState->m_pWndInit != NULL && pState->m_pWndInit->IsKindOf(RUNTIME_CLASS(CPropertyPage))) AfxUnhookWindowCreate();
}
}  // namespace

INT_PTR CALLBACK AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  // The system hands over its copy of the page's description, which carries the page.
  const PROPSHEETPAGE* ppsp = (const PROPSHEETPAGE*)lParam;
  CPropertyPage* pPage = ppsp != NULL ? (CPropertyPage*)ppsp->lParam : NULL;
  if (pPage == NULL) return TRUE;
  AFX_MANAGE_STATE(pPage->m_pModuleState != NULL ? pPage->m_pModuleState : AfxGetModuleState());
  if (CWnd::FromHandlePermanent(hWnd) != pPage) {
    ForgetPageHook();
    if (!pPage->SubclassWindow(hWnd)) return TRUE;
  }
  try {
    return pPage->OnInitDialog();
  } catch (CException* e) {
    ReportCaught(e, hWnd, message, wParam, lParam);
  } catch (...) {
    ReportForeign();
  }
  return TRUE;
}

CPropertyPage::CPropertyPage() : m_bFirstSetActive(TRUE), m_bModified(FALSE) {
  memset(&m_psp, 0, sizeof(m_psp));
  m_psp.dwSize = sizeof(m_psp);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() {
  Construct(nIDTemplate, nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CPropertyPage() {
  Construct(lpszTemplateName, nIDCaption);
}

CPropertyPage::~CPropertyPage() {}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  Construct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
  m_lpszTemplateName = lpszTemplateName;
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = LOWORD((UINT_PTR)lpszTemplateName);
  // The template and the caption belong to the module that builds the page.
  m_pModuleState = AfxGetModuleState();
  HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
  m_psp.hInstance = hInst != NULL ? hInst : AfxGetResourceHandle();
  m_psp.pszTemplate = lpszTemplateName;
  if (nIDCaption != 0) m_strCaption.LoadString(nIDCaption);
}

void CPropertyPage::PreparePage(DWORD dwSheetFlags) {
  m_psp.dwSize = sizeof(m_psp);
  m_psp.dwFlags &= ~(PSP_DLGINDIRECT | PSP_USETITLE);
  if (!m_strCaption.IsEmpty()) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
  }
  if (dwSheetFlags & PSH_HASHELP) m_psp.dwFlags |= PSP_HASHELP;
  m_psp.dwFlags |= PSP_USECALLBACK;
  m_psp.pfnCallback = AfxPropPageCallback;
  m_psp.pfnDlgProc = AfxPropPageDlgProc;
  m_psp.lParam = (LPARAM)this;
  m_bFirstSetActive = TRUE;
}

void CPropertyPage::CancelToClose() {
  if (m_hWnd != NULL) ::SendMessage(::GetParent(m_hWnd), PSM_CANCELTOCLOSE, 0, 0);
}

void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  if (m_hWnd != NULL) ::SendMessage(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == NULL) return 0;
  return ::SendMessage(::GetParent(m_hWnd), PSM_QUERYSIBLINGS, wParam, lParam);
}

BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

void CPropertyPage::OnOK() { m_bModified = FALSE; }

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

LRESULT CPropertyPage::OnWizardBack() { return 0; }

LRESULT CPropertyPage::OnWizardNext() { return 0; }

BOOL CPropertyPage::OnWizardFinish() { return UpdateData(TRUE); }

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
  // The keyboard interface (tabs, Ctrl+Tab, Enter, Esc) is the sheet's, not the page's.
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = (NMHDR*)lParam;
  UINT code = pNMHDR->code;
  BOOL bSheet = pNMHDR->hwndFrom == ::GetParent(m_hWnd) && code <= PSN_FIRST && code >= PSN_LAST;
  if (!bSheet) return CDialog::OnNotify(wParam, lParam, pResult);

  LRESULT lResult = 0;
  try {
    switch (code) {
      case PSN_SETACTIVE:
        lResult = OnSetActive() ? 0 : -1;
        break;
      case PSN_KILLACTIVE:
        lResult = OnKillActive() ? FALSE : TRUE;
        break;
      case PSN_APPLY:
        lResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        break;
      case PSN_RESET:
        OnReset();
        break;
      case PSN_QUERYCANCEL:
        lResult = OnQueryCancel() ? FALSE : TRUE;
        break;
      case PSN_WIZBACK:
        lResult = OnWizardBack();
        break;
      case PSN_WIZNEXT:
        lResult = OnWizardNext();
        break;
      case PSN_WIZFINISH:
        lResult = OnWizardFinish() ? FALSE : TRUE;
        break;
      case PSN_HELP:
        SendMessage(WM_COMMANDHELP);
        break;
      default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
  } catch (CException* e) {
    ReportCaught(e, m_hWnd, WM_NOTIFY, wParam, lParam);
    lResult = RefusalOf(code);
  } catch (const std::bad_alloc&) {
    AfxMessageBox(AFX_IDP_FAILED_MEMORY_ALLOC, MB_ICONEXCLAMATION);
    lResult = RefusalOf(code);
  } catch (...) {
    ReportForeign();
    lResult = RefusalOf(code);
  }
  // A dialog answers a notification through its message result as well.
  if (m_hWnd != NULL) ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, lResult);
  *pResult = lResult;
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CPropertySheet

int CALLBACK AfxPropSheetCallback(HWND hWnd, UINT message, LPARAM lParam) {
  CPropertySheet* pSheet = t_pSheetInit;
  if (pSheet == NULL) return 0;
  if (message == PSCB_PRECREATE && pSheet->m_dwCreateStyle != (DWORD)-1) {
    // Create's style goes into the sheet's template (plain or extended).
    DLGTEMPLATE* pTemplate = (DLGTEMPLATE*)lParam;
    DWORD dwStyle = pSheet->m_dwCreateStyle | WS_POPUP;
    if (((WORD*)pTemplate)[1] == 0xFFFF) {
      ((DWORD*)pTemplate)[2] = pSheet->m_dwCreateExStyle;
      ((DWORD*)pTemplate)[3] = dwStyle;
    } else {
      pTemplate->style = dwStyle;
      pTemplate->dwExtendedStyle = pSheet->m_dwCreateExStyle;
    }
  } else if (message == PSCB_INITIALIZED && hWnd != NULL && pSheet->m_hWnd == NULL) {
    // The creation hook did not see the sheet's window: attach it now. Its initialisation
    // is over, so it opens centred.
    AfxUnhookWindowCreate();
    if (pSheet->SubclassWindow(hWnd) && !(pSheet->GetStyle() & WS_CHILD)) pSheet->CenterWindow();
  }
  return 0;
}

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() { CommonConstruct(NULL, 0); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd != NULL) DestroyWindow();
}

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
  memset(&m_psh, 0, sizeof(m_psh));
  m_psh.dwSize = sizeof(m_psh);
  m_psh.nStartPage = iSelectPage;
  m_pParentWnd = pParentWnd;
  m_bModeless = FALSE;
  m_dwCreateStyle = (DWORD)-1;
  m_dwCreateExStyle = 0;
  // The sheet's strings and the pages' templates come from the module that builds it.
  m_pModuleState = AfxGetModuleState();
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CommonConstruct(pParentWnd, iSelectPage);
  m_strCaption.LoadString(nIDCaption);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CommonConstruct(pParentWnd, iSelectPage);
  m_strCaption = pszCaption;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  m_pages.Add(pPage);
  if (m_hWnd == NULL) return;
  pPage->PreparePage(m_psh.dwFlags);
  HPROPSHEETPAGE hPage = ::CreatePropertySheetPage(&pPage->m_psp);
  if (hPage == NULL || !SendMessage(PSM_ADDPAGE, 0, (LPARAM)hPage)) {
    if (hPage != NULL) ::DestroyPropertySheetPage(hPage);
    m_pages.RemoveAt(m_pages.GetSize() - 1);
    AfxThrowMemoryException();
  }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
  int nPage = GetPageIndex(pPage);
  if (nPage >= 0) RemovePage(nPage);
}

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  if (m_hWnd != NULL) SendMessage(PSM_REMOVEPAGE, (WPARAM)nPage, 0);
  m_pages.RemoveAt(nPage);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  for (int i = 0; i < GetPageCount(); i++) {
    if (GetPage(i) == pPage) return i;
  }
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  if (m_hWnd != NULL) {
    HWND hWndPage = (HWND)::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
    for (int i = 0; hWndPage != NULL && i < GetPageCount(); i++) {
      if (GetPage(i)->m_hWnd == hWndPage) return GetPage(i);
    }
  }
  int nPage = GetActiveIndex();
  return nPage >= 0 && nPage < GetPageCount() ? GetPage(nPage) : NULL;
}

int CPropertySheet::GetActiveIndex() const {
  if (m_hWnd == NULL) return (int)m_psh.nStartPage;
  HWND hWndTab = (HWND)::SendMessage(m_hWnd, PSM_GETTABCONTROL, 0, 0);
  return hWndTab != NULL ? TabCtrl_GetCurSel(hWndTab) : (int)m_psh.nStartPage;
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  if (m_hWnd == NULL) {
    m_psh.nStartPage = nPage;
    return TRUE;
  }
  return (BOOL)SendMessage(PSM_SETCURSEL, (WPARAM)nPage, 0);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
  m_strCaption = lpszText;
  m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
  if (m_hWnd != NULL) SendMessage(PSM_SETTITLE, nStyle, (LPARAM)(LPCTSTR)m_strCaption);
}

void CPropertySheet::SetTitle(UINT nIDText, UINT nStyle) {
  CString strText;
  strText.LoadString(nIDText);
  SetTitle(strText, nStyle);
}

CTabCtrl* CPropertySheet::GetTabControl() const {
  if (m_hWnd == NULL) return NULL;
  return (CTabCtrl*)CWnd::FromHandle((HWND)::SendMessage(m_hWnd, PSM_GETTABCONTROL, 0, 0));
}

void CPropertySheet::PressButton(int nButton) {
  if (m_hWnd != NULL) SendMessage(PSM_PRESSBUTTON, (WPARAM)nButton, 0);
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
  if (m_hWnd != NULL) SendMessage(PSM_SETWIZBUTTONS, 0, (LPARAM)dwFlags);
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText) {
  if (m_hWnd != NULL) SendMessage(PSM_SETFINISHTEXT, 0, (LPARAM)lpszText);
}

void CPropertySheet::EndDialog(int nEndID) {
  m_nModalResult = nEndID;
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nEndID);
  else if (m_bModeless && m_hWnd != NULL) DestroyWindow();
}

BOOL CPropertySheet::CreateSheet(HWND hWndParent) {
  AFX_MANAGE_STATE(m_pModuleState != NULL ? m_pModuleState : AfxGetModuleState());
  std::vector<HPROPSHEETPAGE> pages;
  for (int i = 0; i < GetPageCount(); i++) {
    CPropertyPage* pPage = GetPage(i);
    pPage->PreparePage(m_psh.dwFlags);
    HPROPSHEETPAGE hPage = ::CreatePropertySheetPage(&pPage->m_psp);
    if (hPage == NULL) {
      for (HPROPSHEETPAGE h : pages) ::DestroyPropertySheetPage(h);
      return FALSE;
    }
    pages.push_back(hPage);
  }
  PROPSHEETHEADER psh = m_psh;
  psh.dwSize = sizeof(psh);
  psh.dwFlags = (psh.dwFlags & ~(PSH_PROPSHEETPAGE | PSH_USEPSTARTPAGE)) | PSH_MODELESS | PSH_USECALLBACK;
  psh.hwndParent = hWndParent;
  psh.hInstance = AfxGetResourceHandle();
  psh.pszCaption = m_strCaption;
  psh.nPages = (UINT)pages.size();
  psh.phpage = pages.empty() ? NULL : pages.data();
  if (psh.nStartPage >= psh.nPages) psh.nStartPage = 0;
  psh.pfnCallback = AfxPropSheetCallback;

  CPropertySheet* pOldInit = t_pSheetInit;
  t_pSheetInit = this;
  m_pModuleState = AfxGetModuleState();
  AfxHookWindowCreate(this);
  HWND hWnd = (HWND)::PropertySheet(&psh);
  AfxUnhookWindowCreate();
  ForgetPageHook();
  t_pSheetInit = pOldInit;
  if (hWnd == NULL || hWnd == (HWND)(INT_PTR)-1) {
    // The system destroys the pages it was given, whether or not the sheet came up.
    if (m_hWnd != NULL && !::IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  if (m_hWnd == NULL) SubclassWindow(hWnd);
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  HWND hWndTop = NULL;
  HWND hWndParent = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop)->GetSafeHwnd();
  BOOL bEnableParent = FALSE;
  if (hWndParent != NULL && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }
  m_bModeless = FALSE;
  m_nModalResult = -1;
  m_dwCreateStyle = (DWORD)-1;
  m_nFlags |= WF_CONTINUEMODAL;
  INT_PTR nResult = -1;
  try {
    if (CreateSheet(hWndParent)) {
      // A page or OnInitDialog may have ended the sheet already.
      if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE);
      nResult = m_nModalResult;
    }
  } catch (CException* e) {
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
    nResult = -1;
  }
  m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent != NULL && m_hWnd != NULL && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  if (m_hWnd != NULL) DestroyWindow();
  if (::IsWindow(hWndTop)) ::EnableWindow(hWndTop, TRUE);
  return nResult;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (pParentWnd == NULL) pParentWnd = m_pParentWnd;
  m_bModeless = TRUE;
  m_dwCreateStyle = dwStyle;
  m_dwCreateExStyle = dwExStyle;
  BOOL bOK = CreateSheet(pParentWnd->GetSafeHwnd());
  m_dwCreateStyle = (DWORD)-1;
  if (bOK && (dwStyle == (DWORD)-1 || (dwStyle & WS_VISIBLE)) && !IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
  return bOK;
}

BOOL CPropertySheet::ContinueModal() {
  if (!CWnd::ContinueModal()) return FALSE;
  // The system closed the pages without a command the sheet saw (Esc, a pressed button).
  if (m_hWnd != NULL && ::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) == 0) {
    if (m_nModalResult == -1) m_nModalResult = IDCANCEL;
    m_nFlags &= ~WF_CONTINUEMODAL;
    return FALSE;
  }
  return TRUE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A derived sheet's own handlers first.
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  UINT nID = LOWORD(wParam);
  if (nID != IDOK && nID != IDCANCEL && nID != ID_WIZFINISH) return FALSE;
  // The system asks and tells the pages; once no page is current the sheet is done.
  HWND hWnd = m_hWnd;
  DefWindowProc(WM_COMMAND, wParam, lParam);
  if (::IsWindow(hWnd) && m_hWnd == hWnd && ::SendMessage(hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) == 0) {
    EndDialog(nID == IDCANCEL ? IDCANCEL : (int)nID);
  }
  return TRUE;
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A button pressed by message ends the sheet the way a click does: through the command,
  // so the sheet learns the result (the system would end it without telling).
  if (message == PSM_PRESSBUTTON) {
    UINT nID = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL : wParam == PSBTN_FINISH ? ID_WIZFINISH : 0;
    HWND hButton = nID != 0 ? ::GetDlgItem(m_hWnd, nID) : NULL;
    if (hButton != NULL && ::IsWindowEnabled(hButton)) {
      OnCommand(MAKEWPARAM(nID, BN_CLICKED), (LPARAM)hButton);
      ForgetPageHook();
      return 0;
    }
  }
  // The messages through which the current page changes: the keyboard (Ctrl+Tab and the
  // rest of the sheet's keys), a program, a click on the tabs, the wizard's buttons.
  BOOL bFromButton = message == WM_COMMAND || message == PSM_PRESSBUTTON;
  BOOL bPageChange = bFromButton || message == PSM_ISDIALOGMESSAGE || message == PSM_SETCURSEL ||
                     message == PSM_SETCURSELID || (message == WM_NOTIFY && ((NMHDR*)lParam)->code == TCN_SELCHANGE);
  HWND hWnd = m_hWnd, hWndPageBefore = NULL, hWndFocusBefore = NULL;
  if (bPageChange && hWnd != NULL) {
    hWndPageBefore = (HWND)::SendMessage(hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
    hWndFocusBefore = ::GetFocus();
  }
  LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
  // Pages are created inside the sheet's messages; one that failed leaves no hook behind.
  ForgetPageHook();
  if (bPageChange && hWnd != NULL && m_hWnd == hWnd && ::IsWindow(hWnd)) FollowPageChange(hWndPageBefore, hWndFocusBefore, bFromButton);
  return lResult;
}

void CPropertySheet::FollowPageChange(HWND hWndPageBefore, HWND hWndFocusBefore, BOOL bFromButton) {
  HWND hWndPage = (HWND)::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
  if (hWndPage == NULL || hWndPage == hWndPageBefore) return;
  // Only a focus this sheet had moves; a sheet in the background keeps its hands off.
  if (hWndFocusBefore == NULL || (hWndFocusBefore != m_hWnd && !::IsChild(m_hWnd, hWndFocusBefore))) return;
  HWND hWndTabs = (HWND)::SendMessage(m_hWnd, PSM_GETTABCONTROL, 0, 0);
  HWND hWndFocus = ::GetFocus();
  BOOL bUsable = hWndFocus != NULL && ::IsWindowVisible(hWndFocus) && ::IsWindowEnabled(hWndFocus) &&
                 (hWndFocus == m_hWnd || ::IsChild(m_hWnd, hWndFocus)) && hWndFocus != m_hWnd;
  HWND hWndTarget = NULL;
  if (hWndFocusBefore == hWndTabs && hWndTabs != NULL && ::IsWindowVisible(hWndTabs)) {
    // Keys on the tabs, or a click on them, leave the focus there.
    hWndTarget = hWndTabs;
  } else if (bFromButton && bUsable && ::GetParent(hWndFocus) == m_hWnd && hWndFocus == hWndFocusBefore) {
    return;  // a wizard's Back or Next that is still there keeps it
  } else {
    // The first tab stop of the new page; the tabs for a page without one.
    hWndTarget = ::GetNextDlgTabItem(hWndPage, NULL, FALSE);
    if (hWndTarget == NULL || !::IsChild(hWndPage, hWndTarget) || !::IsWindowVisible(hWndTarget) || !::IsWindowEnabled(hWndTarget))
      hWndTarget = hWndTabs;
  }
  if (hWndTarget != NULL && hWndTarget != hWndFocus) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, (WPARAM)hWndTarget, TRUE);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) {
  // The sheet opens centred once it has initialised, unless it placed itself meanwhile.
  HWND hWnd = m_hWnd;
  CInitPlacement placement(hWnd);
  BOOL bResult = OnInitDialog();
  if (m_hWnd == hWnd) placement.End(this, TRUE);
  return bResult;
}

BOOL CPropertySheet::OnInitDialog() {
  // The system lays the sheet out around its pages: that is not a place the sheet chose.
  CInitPlacement::Suspend(m_hWnd, TRUE);
  BOOL bResult = (BOOL)Default();
  CInitPlacement::Suspend(m_hWnd, FALSE);
  return bResult;
}

LRESULT CPropertySheet::OnCommandHelp(WPARAM wParam, LPARAM lParam) {
  CPropertyPage* pPage = GetActivePage();
  if (pPage != NULL && pPage->m_hWnd != NULL) return pPage->SendMessage(WM_COMMANDHELP, wParam, lParam);
  return FALSE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (m_hWnd == NULL || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  if (!AfxIsDialogReachable(m_hWnd, pMsg->hwnd)) {
    // A key for a control of a hidden page (a program put the focus there): the user cannot
    // see what it would change, and the dialog manager's search for its mnemonic would never
    // come back. The key is dropped and the focus comes to the page on show.
    if (::GetFocus() == pMsg->hwnd) FollowPageChange(NULL, pMsg->hwnd, FALSE);
    return TRUE;
  }
  return (BOOL)SendMessage(PSM_ISDIALOGMESSAGE, 0, (LPARAM)pMsg);
}
