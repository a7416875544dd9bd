// Common dialogs: each runs the system's dialog with a hook procedure that attaches the
// framework object at WM_INITDIALOG and passes the dialog's notifications to the object.
#include "afxdlgs.h"
#include "afximpl.h"

#include <dlgs.h>
#include <string.h>

// Wraps the system's file, print, font and colour dialogs in framework objects. Each constructor
// fills the system's structure with flags, a hook procedure and the object's own address; DoModal
// then runs the dialog between PreModal and PostModal. At WM_INITDIALOG the hook gets the object
// back from lCustData and AttachAndInit subclasses the window, after which messages reach the
// object's message map. Results stay in the structure, so the getters work after the dialog has
// closed, and some ask the live window while it is open.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

namespace {
// These messages have no fixed numbers: the system and the program register the same string and
// get the same value for the session. Only the old-style file dialog's hook compares against them;
// Explorer-style dialogs report through OnNotify.
const UINT g_msgFileOK = ::RegisterWindowMessageA(FILEOKSTRINGA);
const UINT g_msgLBSelChange = ::RegisterWindowMessageA(LBSELCHSTRINGA);
const UINT g_msgShareViolation = ::RegisterWindowMessageA(SHAREVISTRINGA);
}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CCommonDialog

BEGIN_MESSAGE_MAP(CCommonDialog, CDialog)
END_MESSAGE_MAP()

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog() { m_pParentWnd = pParentWnd; }
CCommonDialog::~CCommonDialog() {
  // The system destroys its dialog; never destroy it from here.
  if (m_hWnd != NULL) UnsubclassWindow();
}

// The system's dialog handles OK and Cancel itself.
void CCommonDialog::OnOK() { Default(); }
// Default passes the message on to the system's own dialog procedure. Ending the dialog here would
// bypass the validation and the filling of the result structure.
void CCommonDialog::OnCancel() { Default(); }

BOOL CCommonDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// Gives the result of OnInitDialog back to the system, where nonzero lets it set the default
// focus. Exceptions are caught because they must not unwind through the system's dialog code;
// after reporting one, the dialog carries on as if initialised.
UINT_PTR PASCAL CCommonDialog::AttachAndInit(CCommonDialog* pDlg, HWND hWnd) {
  if (pDlg == NULL) return FALSE;
  // An object that already has a window keeps it, so a second call does not subclass again.
  if (pDlg->m_hWnd == NULL) pDlg->SubclassWindow(hWnd);
  try {
    return (UINT_PTR)pDlg->OnInitDialog();
  } catch (CException* e) {
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
  } catch (...) {
    AfxMessageBox(AFX_IDP_INTERNAL_FAILURE, MB_ICONSTOP);
  }
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CFileDialog

UINT_PTR CALLBACK AfxFileDialogHookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OPENFILENAME* pofn = (OPENFILENAME*)lParam;
    CFileDialog* pDlg = (CFileDialog*)pofn->lCustData;
    pDlg->m_pofnTemp = pofn;
    return CCommonDialog::AttachAndInit(pDlg, hWnd);
  }
  // The old-style dialog calls its hook with these registered messages.
  CFileDialog* pDlg = DYNAMIC_DOWNCAST(CFileDialog, CWnd::FromHandlePermanent(hWnd));
  // The object is in the permanent map only once WM_INITDIALOG has attached it, so earlier
  // messages get 0, which leaves them to the system.
  if (pDlg == NULL || (pDlg->m_ofn.Flags & OFN_EXPLORER)) return 0;
  try {
    if (message == g_msgFileOK) {
      pDlg->m_pofnTemp = (OPENFILENAME*)lParam;
      // A nonzero answer refuses the name and keeps the dialog open.
      return pDlg->OnFileNameOK();
    }
    if (message == g_msgShareViolation) return pDlg->OnShareViolation((LPCTSTR)lParam);
    if (message == g_msgLBSelChange) {
      pDlg->OnLBSelChangedNotify((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      return 0;
    }
  } catch (CException* e) {
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
  }
  return 0;
}

// m_ofn points into this object's own buffers and strings and carries its address in lCustData, so
// the object must stay in place while the structure is in use. OFN_EXPLORER is added whatever
// dwFlags says; a caller who wants the old style has to clear it in m_ofn afterwards.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_pofnTemp(NULL) {
  memset(&m_ofn, 0, sizeof(m_ofn));
  m_szFileName[0] = '\0';
  m_szFileTitle[0] = '\0';
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = _MAX_PATH;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
  m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
  m_ofn.lpfnHook = AfxFileDialogHookProc;
  m_ofn.lCustData = (LPARAM)this;
  if (lpszDefExt != NULL) {
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  // lstrcpyn cuts a longer name to _MAX_PATH - 1 characters and still terminates it.
  if (lpszFileName != NULL) lstrcpyn(m_szFileName, lpszFileName, _MAX_PATH);
  if (lpszFilter != NULL) {
    // "a|b|c|d||" to the system's zero-separated list.
    m_strFilter = lpszFilter;
    int n = m_strFilter.GetLength();
    LPTSTR pch = m_strFilter.GetBuffer(n + 1);
    for (int i = 0; i < n; i++)
      if (pch[i] == '|') pch[i] = '\0';
    pch[n] = '\0';
    // The length is given explicitly because the text now holds embedded zeros: without it the
    // string would end at the first one. "Text|*.txt||" becomes "Text", zero, "*.txt", zero, zero.
    // m_ofn.lpstrFilter points into m_strFilter, which therefore must not change later.
    m_strFilter.ReleaseBuffer(n);
    m_ofn.lpstrFilter = m_strFilter;
  }
}

CFileDialog::~CFileDialog() {}

void CFileDialog::SetTemplate(LPCTSTR lpWin3ID, LPCTSTR lpWin4ID) {
  // The choice is made from the style in force now, so OFN_EXPLORER has to be settled before this
  // call. DoModal looks up the module holding the template if hInstance is still NULL.
  m_ofn.lpTemplateName = (m_ofn.Flags & OFN_EXPLORER) ? lpWin4ID : lpWin3ID;
  m_ofn.Flags |= OFN_ENABLETEMPLATE;
}
void CFileDialog::SetTemplate(UINT nWin3ID, UINT nWin4ID) { SetTemplate(MAKEINTRESOURCE(nWin3ID), MAKEINTRESOURCE(nWin4ID)); }

INT_PTR CFileDialog::DoModal() {
  // The filter list's end must be double zero even when the caller changed it.
  if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.hInstance == NULL)
    m_ofn.hInstance = AfxFindResourceHandle(m_ofn.lpTemplateName, RT_DIALOG);
  // Zeroes the file name buffer behind its first string. With "a.txt" the clearing starts at index
  // 6, so names left from an earlier multiple selection cannot follow the new text.
  DWORD nOffset = lstrlen(m_ofn.lpstrFile) + 1;
  if (nOffset < m_ofn.nMaxFile) memset(m_ofn.lpstrFile + nOffset, 0, (m_ofn.nMaxFile - nOffset) * sizeof(TCHAR));

  HWND hWndFocus = ::GetFocus();
  BOOL bEnableParent = FALSE;
  m_ofn.hwndOwner = PreModal();
  // Only an owner that was enabled is disabled here and enabled again later; one the caller had
  // already disabled stays so.
  if (m_ofn.hwndOwner != NULL && ::IsWindowEnabled(m_ofn.hwndOwner)) {
    bEnableParent = TRUE;
    ::EnableWindow(m_ofn.hwndOwner, FALSE);
  }
  int nResult = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  // The owner is enabled before the focus goes back, since a disabled window cannot take it.
  if (bEnableParent) ::EnableWindow(m_ofn.hwndOwner, TRUE);
  if (::IsWindow(hWndFocus)) ::SetFocus(hWndFocus);
  PostModal();
  m_pofnTemp = NULL;
  // Success gives TRUE, which equals IDOK (1). Cancelling and a failure of the dialog both come
  // back as IDCANCEL.
  return nResult ? nResult : IDCANCEL;
}

// Turns the Explorer-style dialog's notifications into virtual calls. Only the common header is
// read before the code is recognised, so notifications from other controls can go on to the base
// class.
BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  OFNOTIFY* pNotify = (OFNOTIFY*)lParam;
  switch (pNotify->hdr.code) {
    case CDN_INITDONE:
      OnInitDone();
      return TRUE;
    case CDN_SELCHANGE:
      OnFileNameChange();
      return TRUE;
    case CDN_FOLDERCHANGE:
      OnFolderChange();
      return TRUE;
    // A dialog procedure's return value only says whether the message was handled, so the real
    // answer has to be stored in DWLP_MSGRESULT for the system to see it. CDN_FILEOK needs the
    // same.
    case CDN_SHAREVIOLATION:
      *pResult = OnShareViolation(pNotify->pszFile);
      ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, *pResult);
      return TRUE;
    case CDN_HELP:
      // A handler for ID_HELP comes first; WM_COMMANDHELP is sent only if that command returns 0.
      if (!SendMessage(WM_COMMAND, ID_HELP)) SendMessage(WM_COMMANDHELP, 0, 0);
      return TRUE;
    case CDN_FILEOK:
      m_pofnTemp = pNotify->lpOFN;
      *pResult = OnFileNameOK();
      ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, *pResult);
      return TRUE;
    case CDN_TYPECHANGE:
      OnTypeChange();
      return TRUE;
  }
  return CCommonDialog::OnNotify(wParam, lParam, pResult);
}

// FALSE accepts the name and lets the dialog close; an override returns nonzero to keep it open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnLBSelChangedNotify(UINT, UINT, UINT) {}
void CFileDialog::OnInitDone() {
  // Explorer-style dialogs are centred on their owner.
  if (CWnd* pFrame = GetParent()) pFrame->CenterWindow();
}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
// OFN_SHAREWARN asks the system to show its standard sharing warning.
UINT CFileDialog::OnShareViolation(LPCTSTR) { return OFN_SHAREWARN; }

CString CFileDialog::GetPathName() const {
  if ((m_ofn.Flags & OFN_EXPLORER) && m_hWnd != NULL) {
    // While running: what the dialog holds now.
    CString strResult;
    // In the Explorer style m_hWnd is a child of the real dialog, so the CDM_ messages go to its
    // parent.
    HWND hFrame = ::GetParent(m_hWnd);
    // The call with no buffer returns the size needed. If it is not positive, the path in m_ofn is
    // used instead.
    int n = (int)::SendMessage(hFrame, CDM_GETFILEPATH, 0, 0);
    if (n > 0) {
      ::SendMessage(hFrame, CDM_GETFILEPATH, (WPARAM)n + 1, (LPARAM)strResult.GetBuffer(n + 1));
      strResult.ReleaseBuffer();
      return strResult;
    }
  }
  return m_ofn.lpstrFile;
}

CString CFileDialog::GetFileName() const {
  CString path = GetPathName();
  int n = path.ReverseFind('\\');
  return n < 0 ? path : path.Mid(n + 1);
}

// Splits at the last dot: for "C:\docs\a.tar.gz" the name is "a.tar.gz", the extension "gz" and
// the title "a.tar". Without a dot the extension is empty and the title is the whole name.
CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int n = name.ReverseFind('.');
  return n < 0 ? CString() : name.Mid(n + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int n = name.ReverseFind('.');
  return n < 0 ? name : name.Left(n);
}

// pos is really a pointer into lpstrFile, so the buffer must not change during the walk. With
// "C:\docs", "a.txt" and "b.txt" separated by zeros, the first call skips the folder, returns
// "C:\docs\a.txt" and leaves pos at "b.txt"; the second returns "C:\docs\b.txt" and sets pos to
// NULL.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
  BOOL bExplorer = (m_ofn.Flags & OFN_EXPLORER) != 0;
  TCHAR chDelimiter = bExplorer ? '\0' : ' ';
  LPTSTR lpsz = (LPTSTR)pos;
  if (lpsz == NULL) return CString();
  if (lpsz == m_ofn.lpstrFile) {
    // The first call: a single name is the whole path.
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
      pos = NULL;
      return m_ofn.lpstrFile;
    }
    // Skip the folder; with one name only, the folder is the whole path.
    while (*lpsz != chDelimiter && *lpsz != '\0') lpsz++;
    // Two zeros in a row mean that no name follows the first string. In the old style one zero is
    // enough, because there the names are separated by spaces.
    if (*lpsz == '\0' && (!bExplorer || lpsz[1] == '\0')) {
      pos = NULL;
      return m_ofn.lpstrFile;
    }
    lpsz++;
    if (!bExplorer)
      while (*lpsz == ' ') lpsz++;
  }
  // In the Explorer style the copy stops at the first zero and so is just the folder; the old
  // style has to be cut at its first space.
  CString strPath = m_ofn.lpstrFile;
  if (!bExplorer) {
    int n = strPath.Find(' ');
    if (n >= 0) strPath = strPath.Left(n);
  }
  LPTSTR lpszName = lpsz;
  while (*lpsz != chDelimiter && *lpsz != '\0') lpsz++;
  CString strFileName(lpszName, (int)(lpsz - lpszName));
  // The next name, or the end.
  if (bExplorer) {
    // Steps over the zero that ends this name; a second zero there marks the end of the list.
    lpsz++;
    pos = *lpsz == '\0' ? NULL : (POSITION)lpsz;
  } else {
    while (*lpsz == ' ') lpsz++;
    pos = *lpsz == '\0' ? NULL : (POSITION)lpsz;
  }
  // A root folder such as "C:\" already ends in a backslash and gets no second one.
  if (strPath.IsEmpty() || strPath[strPath.GetLength() - 1] != '\\') strPath += '\\';
  return strPath + strFileName;
}

// Answers only while the dialog is open; otherwise the result is empty.
CString CFileDialog::GetFolderPath() const {
  CString strResult;
  if (m_hWnd == NULL) return strResult;
  HWND hFrame = ::GetParent(m_hWnd);
  int n = (int)::SendMessage(hFrame, CDM_GETFOLDERPATH, 0, 0);
  if (n > 0) {
    ::SendMessage(hFrame, CDM_GETFOLDERPATH, (WPARAM)n + 1, (LPARAM)strResult.GetBuffer(n + 1));
    strResult.ReleaseBuffer();
  }
  return strResult;
}

void CFileDialog::SetControlText(int nID, LPCSTR lpsz) {
  ::SendMessage(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, (WPARAM)nID, (LPARAM)lpsz);
}
void CFileDialog::HideControl(int nID) { ::SendMessage(::GetParent(m_hWnd), CDM_HIDECONTROL, (WPARAM)nID, 0); }
// Reaches the running dialog only; m_strDefExt and m_ofn keep the extension given to the
// constructor.
void CFileDialog::SetDefExt(LPCSTR lpsz) { ::SendMessage(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, (LPARAM)lpsz); }

/////////////////////////////////////////////////////////////////////////////
// CPrintDialog

UINT_PTR CALLBACK AfxPrintDialogHookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  PRINTDLG* ppd = (PRINTDLG*)lParam;
  // Print and setup dialogs share this hook, as both pass the PRINTDLG at WM_INITDIALOG.
  return CCommonDialog::AttachAndInit((CPrintDialog*)ppd->lCustData, hWnd);
}

// m_pd is bound to m_pdActual, so the memset clears the very structure that the lines after it
// fill. PD_RETURNDC is asked for only when the dialog is for printing, not for setup alone.
CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_pd(m_pdActual) {
  memset(&m_pdActual, 0, sizeof(m_pdActual));
  m_pd.lStructSize = sizeof(m_pdActual);
  m_pd.Flags = dwFlags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
  if (bPrintSetupOnly) m_pd.Flags |= PD_PRINTSETUP;
  else m_pd.Flags |= PD_RETURNDC;
  m_pd.lpfnPrintHook = AfxPrintDialogHookProc;
  m_pd.lpfnSetupHook = AfxPrintDialogHookProc;
  m_pd.lCustData = (LPARAM)this;
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
  // The DC was handed to the caller; hDevMode and hDevNames are the caller's choice too.
}

INT_PTR CPrintDialog::DoModal() {
  m_pd.hwndOwner = PreModal();
  // A program that only prints keeps its windows hidden: owned by one of them, the dialog
  // would have no button on the taskbar, and once covered nothing but Alt+Tab would bring it
  // back. It is a window of its own then.
  if (m_pd.hwndOwner != NULL && !::IsWindowVisible(m_pd.hwndOwner)) m_pd.hwndOwner = NULL;
  BOOL bEnableParent = FALSE;
  if (m_pd.hwndOwner != NULL && ::IsWindowEnabled(m_pd.hwndOwner)) {
    bEnableParent = TRUE;
    ::EnableWindow(m_pd.hwndOwner, FALSE);
  }
  // On success the system leaves its choices in m_pd, including hDevMode, hDevNames and, with
  // PD_RETURNDC, the printer's DC.
  BOOL bResult = ::PrintDlg(&m_pd);
  if (bEnableParent) ::EnableWindow(m_pd.hwndOwner, TRUE);
  PostModal();
  return bResult ? IDOK : IDCANCEL;
}

// Fetches the default printer without showing a dialog, so the hooks are switched off for the
// call. The old flags come back at the end, or a later DoModal would show nothing either.
BOOL CPrintDialog::GetDefaults() {
  DWORD dwOld = m_pd.Flags;
  m_pd.Flags |= PD_RETURNDEFAULT;
  m_pd.Flags &= ~(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK);
  // With PD_RETURNDEFAULT the system wants no blocks of its own.
  HGLOBAL hOldMode = m_pd.hDevMode, hOldNames = m_pd.hDevNames;
  m_pd.hDevMode = NULL;
  m_pd.hDevNames = NULL;
  BOOL bResult = ::PrintDlg(&m_pd);
  // On failure the old blocks are put back, so the object is as it was. On success they are freed,
  // and handles to them kept elsewhere are no longer valid.
  if (!bResult) {
    m_pd.hDevMode = hOldMode;
    m_pd.hDevNames = hOldNames;
  } else {
    if (hOldMode != NULL) ::GlobalFree(hOldMode);
    if (hOldNames != NULL) ::GlobalFree(hOldNames);
  }
  m_pd.Flags = dwOld;
  return bResult;
}

// Creates a DC from the printer names and settings held in m_pd and stores it there too. The
// result is NULL without names, when they cannot be locked or when CreateDC fails; without a
// DEVMODE the driver uses its defaults.
HDC CPrintDialog::CreatePrinterDC() {
  if (m_pd.hDevNames == NULL) return NULL;
  const DEVNAMES* pDevNames = (const DEVNAMES*)::GlobalLock(m_pd.hDevNames);
  if (pDevNames == NULL) return NULL;
  const DEVMODE* pDevMode = m_pd.hDevMode ? (const DEVMODE*)::GlobalLock(m_pd.hDevMode) : NULL;
  const char* base = (const char*)pDevNames;
  m_pd.hDC = ::CreateDC(base + pDevNames->wDriverOffset, base + pDevNames->wDeviceOffset,
                        base + pDevNames->wOutputOffset, pDevMode);
  ::GlobalUnlock(m_pd.hDevNames);
  if (m_pd.hDevMode != NULL) ::GlobalUnlock(m_pd.hDevMode);
  return m_pd.hDC;
}

// PD_USEDEVMODECOPIES moves the copy count from nCopies to the DEVMODE. GetDevMode locks that
// block, so the count is read first and the lock released here; with no DEVMODE the answer is 1.
int CPrintDialog::GetCopies() const {
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    LPDEVMODE pDevMode = GetDevMode();
    int n = pDevMode != NULL ? pDevMode->dmCopies : 1;
    if (m_pd.hDevMode != NULL) ::GlobalUnlock(m_pd.hDevMode);
    return n;
  }
  return m_pd.nCopies;
}

// The block stays locked on return, so the caller owes a GlobalUnlock on hDevMode.
LPDEVMODE CPrintDialog::GetDevMode() const {
  return m_pd.hDevMode != NULL ? (LPDEVMODE)::GlobalLock(m_pd.hDevMode) : NULL;
}

namespace {
// nPart is 0 for the driver, 1 for the device and any other value for the port. The text is copied
// before the unlock, because the pointer is good only while the block is locked.
CString DevNamesPart(HGLOBAL hDevNames, int nPart) {
  if (hDevNames == NULL) return CString();
  const DEVNAMES* p = (const DEVNAMES*)::GlobalLock(hDevNames);
  if (p == NULL) return CString();
  WORD wOffset = nPart == 0 ? p->wDriverOffset : nPart == 1 ? p->wDeviceOffset : p->wOutputOffset;
  CString s((const char*)p + wOffset);
  ::GlobalUnlock(hDevNames);
  return s;
}
}  // namespace

CString CPrintDialog::GetDriverName() const { return DevNamesPart(m_pd.hDevNames, 0); }
CString CPrintDialog::GetDeviceName() const { return DevNamesPart(m_pd.hDevNames, 1); }
CString CPrintDialog::GetPortName() const { return DevNamesPart(m_pd.hDevNames, 2); }

/////////////////////////////////////////////////////////////////////////////
// CFontDialog

UINT_PTR CALLBACK AfxFontDialogHookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  CHOOSEFONT* pcf = (CHOOSEFONT*)lParam;
  return CCommonDialog::AttachAndInit((CFontDialog*)pcf->lCustData, hWnd);
}

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
  memset(&m_cf, 0, sizeof(m_cf));
  memset(&m_lf, 0, sizeof(m_lf));
  m_szStyleName[0] = '\0';
  m_cf.lStructSize = sizeof(m_cf);
  m_cf.lpszStyle = m_szStyleName;
  m_cf.Flags = dwFlags | CF_ENABLEHOOK;
  m_cf.lpfnHook = AfxFontDialogHookProc;
  m_cf.lCustData = (LPARAM)this;
  if (lplfInitial != NULL) {
    // Copied, so the caller's LOGFONT need not outlive the constructor. The flag makes the dialog
    // start from this font.
    m_lf = *lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
  // Set even without an initial font, since the dialog writes the user's choice here.
  m_cf.lpLogFont = &m_lf;
  if (pdcPrinter != NULL) {
    // Only the handle is kept, so the printer's DC must still exist when DoModal runs.
    m_cf.hDC = pdcPrinter->m_hAttribDC;
    m_cf.Flags |= CF_PRINTERFONTS;
  }
}

CFontDialog::~CFontDialog() {}

INT_PTR CFontDialog::DoModal() {
  m_cf.hwndOwner = PreModal();
  BOOL bResult = ::ChooseFont(&m_cf);
  PostModal();
  return bResult ? IDOK : IDCANCEL;
}

// An open dialog is asked for its present selection; otherwise m_lf holds the initial or the
// chosen font.
void CFontDialog::GetCurrentFont(LPLOGFONT lplf) {
  if (m_hWnd != NULL) ::SendMessage(m_hWnd, WM_CHOOSEFONT_GETLOGFONT, 0, (LPARAM)lplf);
  else *lplf = m_lf;
}

/////////////////////////////////////////////////////////////////////////////
// CColorDialog

UINT_PTR CALLBACK AfxColorDialogHookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  CHOOSECOLOR* pcc = (CHOOSECOLOR*)lParam;
  return CCommonDialog::AttachAndInit((CColorDialog*)pcc->lCustData, hWnd);
}

// One array serves every CColorDialog, and the system writes the user's custom colours back into
// it, so they last until the program ends. CHOOSECOLOR requires room for 16.
COLORREF* PASCAL CColorDialog::GetSavedCustomColors() {
  static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  memset(&m_cc, 0, sizeof(m_cc));
  m_cc.lStructSize = sizeof(m_cc);
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags | CC_ENABLEHOOK;
  m_cc.lpfnHook = AfxColorDialogHookProc;
  m_cc.lCustData = (LPARAM)this;
  // Black is 0 and leaves CC_RGBINIT off, which does no harm because the dialog starts at black
  // without that flag.
  if ((m_cc.rgbResult = clrInit) != 0) m_cc.Flags |= CC_RGBINIT;
}

CColorDialog::~CColorDialog() {}

INT_PTR CColorDialog::DoModal() {
  m_cc.hwndOwner = PreModal();
  BOOL bResult = ::ChooseColor(&m_cc);
  PostModal();
  return bResult ? IDOK : IDCANCEL;
}

// In an open dialog the colour goes into the edit boxes: RGB(10, 20, 30) puts 10, 20 and 30 into
// red, green and blue. Before DoModal it becomes the starting colour instead.
void CColorDialog::SetCurrentColor(COLORREF clr) {
  if (m_hWnd != NULL) {
    // The colour's red, green and blue edit boxes.
    const int kRedEdit = 706, kGreenEdit = 707, kBlueEdit = 708;
    SetDlgItemInt(kRedEdit, GetRValue(clr));
    SetDlgItemInt(kGreenEdit, GetGValue(clr));
    SetDlgItemInt(kBlueEdit, GetBValue(clr));
  } else {
    m_cc.rgbResult = clr;
    m_cc.Flags |= CC_RGBINIT;
  }
}
