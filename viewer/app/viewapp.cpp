/*
 * Runs the viewer from start to exit: it turns the command line into modes, opens, prints or scans
 * a document, and keeps settings between runs. InitInstance fills m_options first, then hands
 * callbacks and flags to the document, view and render thread, loads the settings and registers
 * the document template before a document is opened. Print and scan-and-exit runs finish inside
 * InitInstance, which then returns FALSE; a normal run starts the render thread and enters the
 * message loop. The modes in m_options later decide how message boxes are answered and whether
 * settings and recent files are stored.
 */
#include "viewapp.h"

#include <afxdlgs.h>
#include <direct.h>
#include <mbstring.h>
#include <ole2.h>

#include "faxdoc.h"
#include "faxview.h"
#include "dispfilter.h"
#include "mainfrm.h"
#include "pageview.h"
#include "progress.h"
#include "resource.h"
#include "scancmd.h"
#include "vlpcfg.h"

IMPLEMENT_DYNAMIC(CViewerApp, CStdWinApp)

BEGIN_MESSAGE_MAP(CViewerApp, CStdWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
  ON_COMMAND(ID_FILE_SCAN, OnFileScan)
  ON_UPDATE_COMMAND_UI(ID_FILE_SCAN, OnUpdateFileScan)
  ON_COMMAND(ID_FILE_SELECT_SCANNER, OnFileSelectScanner)
  ON_UPDATE_COMMAND_UI(ID_FILE_SELECT_SCANNER, OnUpdateFileSelectScanner)
END_MESSAGE_MAP()

int CViewerApp::s_nUiLanguage = 1;

namespace {

// LoadSettings and SaveSettings share these section names. Changing one makes values stored
// earlier unreachable, and the defaults apply again.
const char kSettings[] = "Settings";
const char kScanner[] = "Scanner";
const char kWindow[] = "Window";

// A text value of an open registry key; empty when it is missing.
CString RegistryText(HKEY key, const char* name) {
  // The first query passes no buffer and only learns the type and size. A value of another type,
  // REG_EXPAND_SZ included, counts as missing.
  DWORD type = 0, size = 0;
  if (::RegQueryValueExA(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
    return CString();
  CString text;
  char* p = text.GetBuffer(int(size));
  DWORD got = size;
  const LONG rc = ::RegQueryValueExA(key, name, NULL, &type, reinterpret_cast<BYTE*>(p), &got);
  // The size counts the terminator: "Ann" arrives as 4 bytes, so p[3] is set to zero. A failed
  // read sets p[0] instead and yields an empty text. This must precede ReleaseBuffer, which looks
  // for the terminator to find the length.
  p[rc == ERROR_SUCCESS && got <= size ? (got ? got - 1 : 0) : 0] = '\0';
  text.ReleaseBuffer();
  return text;
}

// The About box: the product's texts (name, marked name, version, release date, release
// label, identity code, read in that order), the viewer's name and the registered owner.
class CAboutDialog : public CDialog {
 public:
  CAboutDialog() : CDialog(IDD_ABOUTBOX) {
    static const int kIds[] = {1, 7, 2, 3, 4, 5};
    for (int i = 0; i < 6; i++) m_text[i] = GetProductString(kIds[i]);
    // The high bit of GetVersion is set on the Windows 95 family, which keeps the registered owner
    // under a different key from Windows NT. If the key cannot be opened, both owner texts stay
    // empty.
    const char* path = (::GetVersion() & 0x80000000u) ? "Software\\Microsoft\\Windows\\CurrentVersion"
                                                       : "Software\\Microsoft\\Windows NT\\CurrentVersion";
    HKEY key = NULL;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      m_text[6] = RegistryText(key, "RegisteredOwner");
      m_text[7] = RegistryText(key, "RegisteredOrganization");
      ::RegCloseKey(key);
    }
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CString strApp;
    strApp.LoadString(AFX_IDS_APP_TITLE);
    CString strFormat, s;
    strFormat.LoadString(IDS_APP_VERSION_CAPTION);
    s.Format(strFormat, (LPCTSTR)m_text[0], (LPCTSTR)strApp);
    SetWindowText(s);
    strFormat.LoadString(IDS_APP_VERSION_TITLE);
    s.Format(strFormat, (LPCTSTR)m_text[1], (LPCTSTR)strApp);
    SetDlgItemText(IDC_ABOUT_TITLE, s);
    static const int kControls[] = {IDC_ABOUT_VERSION, IDC_ABOUT_DATE,  IDC_ABOUT_LABEL,
                                    IDC_ABOUT_IDENTITY, IDC_ABOUT_OWNER, IDC_ABOUT_ORGANIZATION};
    // Slots 0 and 1 went into the caption and title, so control i shows slot i + 2: the version
    // takes slot 2 and the organization slot 7. Reordering kIds or kControls alone would mix up
    // the texts.
    for (int i = 0; i < 6; i++) SetDlgItemText(kControls[i], m_text[i + 2]);
    return TRUE;
  }
  void PostNcDestroy() override {
    // A help window opened from the box closes with it.
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->m_pszHelpFilePath != NULL) ::WinHelp(NULL, pApp->m_pszHelpFilePath, HELP_QUIT, 0);
    CDialog::PostNcDestroy();
  }

 private:
  // Slots 0 to 5 hold the product texts in the order of kIds, 6 the owner and 7 the organization.
  CString m_text[8];
};

// The document's progress display: the viewer's modeless progress dialog.
class CDocProgressDialog : public CDocProgress {
 public:
  explicit CDocProgressDialog(UINT nIDTemplate) : m_dlg(nIDTemplate) { m_dlg.Create(); }
  void SetText(LPCTSTR lpszText) override { m_dlg.SetText(lpszText); }
  void SetRange(int n) override { m_dlg.SetRange(n); }
  void NextStep(int n) override { m_dlg.NextStep(n); }
  BOOL IsCancelled() override { return m_dlg.CheckCancel(TRUE); }
  int GetStepRange() override { return m_dlg.GetStepRange(); }
  void SetStepPos(int pos) override { m_dlg.SetStepPos(pos); }
  // The object frees itself, so it must come from new, as in NewDocProgress, and must not be used
  // after Close.
  void Close() override { delete this; }

 private:
  CProgressDialog m_dlg;
};

CDocProgress* NewDocProgress(UINT nIDTemplate) { return new CDocProgressDialog(nIDTemplate); }

// The merge's progress as the page view reads it.
class CRenderProgressOf : public CRenderProgress {
 public:
  // The pointer is borrowed and may be NULL; the page then renders with no cancelling and a step
  // range of 0.
  explicit CRenderProgressOf(CTransferProgress* p) : m_p(p) {}
  BOOL CheckCancel() override { return m_p != NULL && m_p->IsCancelled(); }
  void SetStepPos(int pos) override {
    if (m_p != NULL) m_p->SetStepPos(pos);
  }
  int GetStepRange() override { return m_p != NULL ? m_p->GetStepRange() : 0; }

 private:
  CTransferProgress* m_p;
};

// Draws a page unrotated with its markup into the merge's bitmap.
BOOL RenderPageForMerge(CFaxPage* pPage, HDC hdc, int width, int height, CTransferProgress* pProgress) {
  CPageView view(pPage, NULL);
  view.SetMarkupShown(1);
  view.SetRotation(0);
  CRenderProgressOf progress(pProgress);
  CDC* dc = CDC::FromHandle(hdc);
  // A CUserException ends here and becomes FALSE, so the merge sees an ordinary failure.
  // Exceptions of other types pass through to the caller.
  try {
    return view.RenderInto(CRect(0, 0, width, height), dc, &progress);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL ChangeDirectoryOf(LPCTSTR lpszPath) { return CViewerApp::ChangeToPathDirectory(lpszPath); }
void SetBusyOfApp(BOOL busy) {
  if (CViewerApp* app = GetViewerApp()) app->SetBusyCursor(busy);
}

// The old text is freed before the new one is copied, so lpszNew must not point into it. Both
// sides use the C heap, because the framework frees its own application strings with free.
void ReplaceString(LPCTSTR& rpsz, LPCTSTR lpszNew) {
  free((void*)rpsz);
  rpsz = _strdup(lpszNew);
}

}  // namespace

CViewerApp::CViewerApp()
    : CStdWinApp(NULL), m_atomDdeName(0), m_bLargeButtons(0), m_bReverseVideo(0), m_bAntiAliasing(0),
      m_bAnnotation(0), m_bStatusBar(1), m_bToolBars(1), m_bToolTips(1), m_bEnable3D(1), m_bFastDraw(1),
      m_nScanXRes(200), m_nScanYRes(200), m_pPreviewFrame(NULL), m_bBusy(FALSE), m_bScanAndExitSaving(FALSE) {
  // A showCmd of 0 means that no window position is known, and SaveSettings then writes none.
  // Windows requires length to be set before the structure is used with its placement calls.
  memset(&m_placement, 0, sizeof(m_placement));
  m_placement.length = sizeof(WINDOWPLACEMENT);
}

CViewerApp::~CViewerApp() {
  // A global atom outlives the process that added it, so it has to be deleted here. Zero means
  // that the command line gave no name.
  if (m_atomDdeName != 0) ::GlobalDeleteAtom(m_atomDdeName);
}

void CViewerApp::ChooseUiLanguage() {
  // The name starts out empty, and an empty or unknown abbreviation selects language code 1.
  char szName[17] = "";
  ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, szName, sizeof(szName));
  s_nUiLanguage = LanguageCodeFromAbbreviation(szName);
}

void CViewerApp::LoadSettings() {
  m_bLargeButtons = (int)GetProfileInt(kSettings, "LargeButtons", 0);
  m_bReverseVideo = (int)GetProfileInt(kSettings, "ReverseVideo", 0);
  m_bAntiAliasing = (int)GetProfileInt(kSettings, "AntiAliasing", 0);
  m_bAnnotation = (int)GetProfileInt(kSettings, "Annotation", 0);
  m_bStatusBar = (int)GetProfileInt(kSettings, "StatusBar", 1);
  m_bToolBars = (int)GetProfileInt(kSettings, "ToolBars", 1);
  // ToolTips, Enable3D and FastDraw are read here but not written back by SaveSettings.
  m_bToolTips = (int)GetProfileInt(kSettings, "ToolTips", 1);
  m_bEnable3D = (int)GetProfileInt(kSettings, "Enable3D", 1);
  m_bFastDraw = (int)GetProfileInt(kSettings, "FastDraw", 1);
  m_strScannerName = GetProfileString(kScanner, "Name", "");
  m_nScanXRes = (int)GetProfileInt(kScanner, "XResolution", 200);
  m_nScanYRes = (int)GetProfileInt(kScanner, "YResolution", 200);
  CString strPos = GetProfileString(kWindow, "Position", "");
  RECT rc;
  int nShow = 0;
  // The placement changes only if the whole text is valid. "10 20 500 400 2" gives a rectangle
  // from 10,20 to 500,400, shown maximized; with a bad text showCmd stays 0.
  if (ParseWindowPosition(strPos, rc, nShow)) {
    m_placement.rcNormalPosition = rc;
    m_placement.showCmd = (UINT)nShow;
  }
  LoadStdProfileSettings(4);
}

void CViewerApp::SaveSettings() {
  // Frameless and print runs leave the stored settings as they were, including the scanner and the
  // recent files.
  if (m_options.bFrameless || m_options.bPrint) return;
  WriteProfileInt(kSettings, "LargeButtons", m_bLargeButtons);
  WriteProfileInt(kSettings, "ReverseVideo", m_bReverseVideo);
  WriteProfileInt(kSettings, "AntiAliasing", m_bAntiAliasing);
  WriteProfileInt(kSettings, "Annotation", m_bAnnotation);
  WriteProfileInt(kSettings, "StatusBar", m_bStatusBar);
  WriteProfileInt(kSettings, "ToolBars", m_bToolBars);
  WriteProfileString(kScanner, "Name", m_strScannerName);
  WriteProfileInt(kScanner, "XResolution", m_nScanXRes);
  WriteProfileInt(kScanner, "YResolution", m_nScanYRes);
  // The position is stored only for a preview run or one with a DDE name, and only once showCmd
  // holds a real value.
  if ((m_options.bPreview || m_atomDdeName != 0) && m_placement.showCmd != 0)
    WriteProfileString(kWindow, "Position", FormatWindowPosition(m_placement.rcNormalPosition, (int)m_placement.showCmd));
  SaveStdProfileSettings();
}

BOOL CViewerApp::InitInstance() {
  if (FAILED(::OleInitialize(NULL))) {
    AfxMessageBox(IDS_OLE_INIT_FAILED);
    return FALSE;
  }
  ChooseUiLanguage();
  // strHelp is a separate copy, which lets ReplaceString free the old path safely before
  // duplicating the new one.
  CString strHelp = GetPrivateConfigString(HKEY_LOCAL_MACHINE, m_pszAppName, "HelpPath", m_pszHelpFilePath);
  ReplaceString(m_pszHelpFilePath, strHelp);
  // This must come before LoadSettings: it directs the profile functions to the registry instead
  // of an INI file.
  SetRegistryKey(GetMFCRegistryKey());
  SetHelpBaseID(0x700000);

  // The modes come first: they decide what the settings and the frame do.
  m_options = ParseViewerCommandLine(m_lpCmdLine);
  // These are static because the framework creates documents and views from their runtime classes,
  // with no arguments. They must be set before the first document opens.
  CFaxDoc::s_bFirstPageOnly = m_options.bFirstPage;
  CFaxDoc::s_services.pfnChangeToPathDirectory = ChangeDirectoryOf;
  CFaxDoc::s_services.pfnRenderPage = RenderPageForMerge;
  CFaxDoc::s_services.pfnNewProgress = NewDocProgress;
  CFaxView::s_options.bNoFrame = m_options.bFrameless;
  CFaxView::s_options.bNoScroll = m_options.bNoScroll;
  CFaxView::s_options.bFirstPage = m_options.bFirstPage;
  CRenderThread::s_pfnSetBusyCursor = SetBusyOfApp;
  if (!m_options.strDdeName.IsEmpty()) m_atomDdeName = ::GlobalAddAtomA(m_options.strDdeName);
  LoadSettings();
  // The page bitmaps reach the screen in one call, or band by band with "FastDraw" off.
  CDisplayFilter::s_bFastDraw = m_bFastDraw ? TRUE : FALSE;
  SetDialogColors();

  // The template must be registered before OnFileNew or OpenDocumentFile, which both look for it.
  // The application owns it and deletes it at the end.
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CFaxDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CFaxView)));
  EnableShellOpen();

  if (m_options.bScanAndExit) {
    ScanAndExit();
    // FALSE skips the message loop, but the framework still calls ExitInstance, so scanner
    // settings changed by the scan are saved.
    return FALSE;
  }
  // This has to be set before a document opens, because the framework shows the new main frame
  // with this value.
  if (m_options.bPrint) m_nCmdShow = SW_HIDE;

  const CString& strDoc = m_options.strDocument;
  // A trailing slash marks a folder: "C:\Faxes\" becomes the current directory and an empty
  // document opens, while "C:\Faxes\a.fax" is opened as a file.
  char chLast = strDoc.IsEmpty() ? '\0' : strDoc[strDoc.GetLength() - 1];
  if (chLast == '/' || chLast == '\\') {
    ChangeToPathDirectory(strDoc);
    OnFileNew();
  } else if (!strDoc.IsEmpty()) {
    OpenDocumentFile(strDoc);
  } else {
    OnFileNew();
  }
  // Without a main window no document could be opened or created, so the program ends.
  if (m_pMainWnd == NULL) return FALSE;

  if (m_options.bPrint) {
    CFrameWnd* pFrame = (CFrameWnd*)m_pMainWnd;
    // The view's own Print: the print dialog, then every page of the range with its markup.
    if (CView* pView = pFrame->GetActiveView()) pView->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    // SendMessage returns only after the print command has been handled. The window is checked
    // again because it may have closed meanwhile.
    if (m_pMainWnd != NULL) m_pMainWnd->DestroyWindow();
    return FALSE;
  }
  // Pages render in the background from here on.
  if (!m_renderThread.Create()) return FALSE;
  m_pMainWnd->DragAcceptFiles();
  return TRUE;
}

void CViewerApp::ScanAndExit() {
  // The scanner adapter joins the document's Scan command; without it a scan brings no page,
  // so nothing is saved and the program ends.
  m_nCmdShow = SW_HIDE;
  // The scan needs a document to put its pages into, so an empty one is created with its frame
  // hidden.
  OnFileNew();
  CFrameWnd* pFrame = (CFrameWnd*)m_pMainWnd;
  CDocument* pDoc = pFrame != NULL ? pFrame->GetActiveDocument() : NULL;
  CFaxDoc* pFaxDoc = DYNAMIC_DOWNCAST(CFaxDoc, pDoc);
  if (pFaxDoc != NULL) {
    // A failed scan is not reported. The page count below decides what happens, so pages that
    // arrived before the failure are still saved.
    try {
      ScanInto(pFaxDoc);
    } catch (CException* e) {
      e->Delete();
    }
    // With no page or no target there is nothing to write, and clearing the flag leaves no change
    // waiting to be saved.
    if (pFaxDoc->GetPageCount() == 0 || m_options.strScanTarget.IsEmpty()) {
      pFaxDoc->SetModifiedFlag(FALSE);
    } else {
      // The target is written as a fax document, without asking; what was there before is
      // replaced only once the new document is whole.
      m_bScanAndExitSaving = TRUE;
      CFaxDoc::s_bScanAndExitSaving = TRUE;
      if (!pFaxDoc->DoSave(m_options.strScanTarget, TRUE)) pFaxDoc->SetModifiedFlag(FALSE);
    }
  }
  if (m_pMainWnd != NULL) m_pMainWnd->DestroyWindow();
}

int CViewerApp::ExitInstance() {
  // The thread is stopped first, so no page is being rendered while OLE and the application are
  // taken down. This also runs after the early exits from InitInstance, where the thread was not
  // created.
  m_renderThread.Destroy();
  SaveSettings();
  ::OleUninitialize();
  return CStdWinApp::ExitInstance();
}

BOOL CViewerApp::OnIdle(LONG lCount) {
  CStdWinApp::OnIdle(lCount);
  // The base result is dropped: FALSE ends idle work until another message arrives.
  return FALSE;
}

CDocument* CViewerApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  CString strPath(lpszFileName);
  // A quoted path (as the suite's programs pass it) is the path within the quotes.
  if (strPath.GetLength() >= 2 && strPath[0] == '"' && strPath[strPath.GetLength() - 1] == '"')
    strPath = strPath.Mid(1, strPath.GetLength() - 2);
  CFrameWnd* pMain = (CFrameWnd*)m_pMainWnd;
  CDocument* pActive = pMain != NULL ? pMain->GetActiveDocument() : NULL;
  // The document already open and changed: read it again only when the user agrees.
  if (pActive != NULL && pActive->GetPathName() == strPath && pActive->IsModified()) {
    CString strPrompt;
    strPrompt.LoadString(IDS_DISCARD_CHANGES);
    if (AfxMessageBox(strPrompt, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // The order matters. Clearing the flag avoids a second question about saving, OnNewDocument
      // empties the document, and the blank path keeps the framework from finding the file already
      // open and merely activating it. After a No, the call at the end does find it open and the
      // changes stay.
      pActive->SetModifiedFlag(FALSE);
      pActive->OnNewDocument();
      pActive->SetPathName("", FALSE);
      return CStdWinApp::OpenDocumentFile(strPath);
    }
  }
  char chLast = strPath.IsEmpty() ? '\0' : strPath[strPath.GetLength() - 1];
  if (chLast == '/' || chLast == '\\') {
    // A folder only changes the current directory, and only while no open document has a path.
    // NULL is returned either way, as no document was opened.
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL) {
      CDocTemplate* pTemplate = GetNextDocTemplate(pos);
      POSITION posDoc = pTemplate->GetFirstDocPosition();
      while (posDoc != NULL) {
        if (!pTemplate->GetNextDoc(posDoc)->GetPathName().IsEmpty()) return NULL;
      }
    }
    ChangeToPathDirectory(strPath);
    return NULL;
  }
  return CStdWinApp::OpenDocumentFile(strPath);
}

int CViewerApp::QuietAnswer(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  const int answer = QuietMessageBoxAnswer(nType, nIDPrompt);
  // Answers that turn something down are noted in the debugger output, since the user saw no box.
  // The mask keeps the button bits: MB_YESNOCANCEL with a question icon is 0x23, and 0x23 & 15 is
  // 3. A Cancel to Retry/Cancel is not noted.
  if (answer == IDNO || ((nType & 15) == MB_YESNOCANCEL && answer == IDCANCEL)) {
    CString note;
    note.Format("Fax Viewer (quiet): answered %s to: %s\n", answer == IDNO ? "No" : "Cancel", lpszPrompt);
    ::OutputDebugStringA(note);
  }
  return answer;
}

void CViewerApp::AddToRecentFileList(LPCTSTR lpszPathName) {
  // Frameless, print and preview runs leave no trace in the recent files.
  if (m_options.bFrameless || m_options.bPrint || m_options.bPreview) return;
  CStdWinApp::AddToRecentFileList(lpszPathName);
}

int CViewerApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  // Quiet mode comes before the other cases, so no window is shown or disabled.
  if (m_options.bQuiet) return QuietAnswer(lpszPrompt, nType, nIDPrompt);
  CFrameWnd* pMainFrame = DYNAMIC_DOWNCAST(CFrameWnd, m_pMainWnd);
  if (m_options.bPreview && pMainFrame != NULL && pMainFrame->GetSafeHwnd() != NULL) {
    // The preview's other windows (a progress display, say) wait for the answer too.
    pMainFrame->BeginModalState();
    int nResult = CStdWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    pMainFrame->EndModalState();
    return nResult;
  }
  if (m_options.bPreview && m_pMainWnd == NULL && m_pPreviewFrame != NULL) {
    // The box needs an owner while the frame is not yet the main window.
    m_pMainWnd = (CWnd*)m_pPreviewFrame;
    int nResult = CStdWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    // The borrowed frame is taken out again, so tests for a missing main window keep working.
    m_pMainWnd = NULL;
    return nResult;
  }
  return CStdWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
}

BOOL CViewerApp::OnDDECommand(LPTSTR lpszCommand) {
  // A disabled main window usually means that a modal dialog is open; the command is then refused
  // rather than run beneath it.
  if (m_pMainWnd == NULL || !m_pMainWnd->IsWindowEnabled()) return FALSE;
  CString strCommand(lpszCommand);
  // [print("...")] prints fax documents only.
  if (strCommand.GetLength() > 7 && strCommand.Left(7).CompareNoCase("[print(") == 0) {
    // "[print(" has 7 characters, so [print("C:\a.fax")] leaves "C:\a.fax")] and the text between
    // the quotes is taken. An unclosed quote or bracket gives an empty name, which is refused
    // below.
    CString strFile = strCommand.Mid(7);
    if (!strFile.IsEmpty() && strFile[0] == '"') {
      int n = strFile.Find('"', 1);
      strFile = n > 0 ? strFile.Mid(1, n - 1) : CString();
    } else {
      int n = strFile.Find(')');
      strFile = n >= 0 ? strFile.Left(n) : CString();
    }
    if (strFile.IsEmpty() || !CFaxDoc::IsFaxDocument(strFile)) return FALSE;
  }
  // strCommand was only a copy for the check; the base class parses the full original command.
  return CStdWinApp::OnDDECommand(lpszCommand);
}

void CViewerApp::SetDialogColors() {
  // The system's dialog face where the system has one, else the window colour.
  SetDialogBkColor(::GetSysColor(GetWinVersion() >= 0x350 ? COLOR_BTNFACE : COLOR_WINDOW),
                   ::GetSysColor(COLOR_WINDOWTEXT));
}

void CViewerApp::SetBusyCursor(BOOL bBusy) {
  // Reduced to TRUE or FALSE so that, say, 2 and 1 count as the same state in the comparison.
  bBusy = bBusy ? TRUE : FALSE;
  if (m_bBusy == bBusy) return;
  m_bBusy = bBusy;
  POINT pt;
  ::GetCursorPos(&pt);
  HWND hWnd = ::WindowFromPoint(pt);
  if (hWnd != NULL && m_pMainWnd != NULL && ::GetAncestor(hWnd, GA_ROOT) == m_pMainWnd->m_hWnd) {
    // Windows asks for a cursor only when the mouse moves. Sending the hit test and WM_SETCURSOR
    // by hand updates a resting pointer at once, but only over this viewer's own top-level window.
    LRESULT nHit = ::SendMessage(hWnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    ::SendMessage(hWnd, WM_SETCURSOR, (WPARAM)hWnd, MAKELPARAM(nHit, WM_MOUSEMOVE));
  }
}

void CViewerApp::ShowBusyCursor() {
  // A frameless viewer leaves the cursor alone. Otherwise the arrow appears when idle or when the
  // busy cursor cannot be loaded.
  if (m_options.bFrameless) return;
  HCURSOR hCursor = m_bBusy ? LoadCursor(IDC_BUSY) : NULL;
  ::SetCursor(hCursor != NULL ? hCursor : ::LoadCursor(NULL, IDC_ARROW));
}

BOOL CViewerApp::ChangeToPathDirectory(LPCTSTR lpszPath) {
  // Cut after the last "\", "/" or ":" (multi-byte aware).
  CString strDir(lpszPath);
  const unsigned char* p = (const unsigned char*)(LPCTSTR)strDir;
  const unsigned char* pCut = NULL;
  // Stepping by whole characters matters because the second byte of a double-byte character can
  // equal a backslash.
  for (const unsigned char* q = p; *q != '\0'; q = _mbsinc(q)) {
    if (*q == '\\' || *q == '/' || *q == ':') pCut = q;
  }
  strDir = pCut != NULL ? strDir.Left((int)(pCut - p) + 1) : CString();
  strDir.MakeUpper();
  char szOem[MAX_PATH];
  lstrcpynA(szOem, strDir, MAX_PATH);
  ::CharToOemA(szOem, szOem);
  CString strRest(szOem);
  int nColon = strRest.Find(':');
  if (nColon > 0) {
    // The earlier MakeUpper makes this work for "c:" too: 'C' - 'A' + 1 is 3, the number _chdrive
    // expects. "C:\FAXES\" then continues as "\FAXES\".
    int nDrive = strRest[0] - 'A' + 1;
    if (_chdrive(nDrive) != 0) return FALSE;
    strRest = strRest.Mid(nColon + 1);
  }
  // The closing slash is dropped, but a lone "\" is kept; stripped to nothing, it would leave the
  // directory unchanged instead of going to the root.
  if (strRest.GetLength() > 1 && (strRest[strRest.GetLength() - 1] == '\\' || strRest[strRest.GetLength() - 1] == '/'))
    strRest = strRest.Left(strRest.GetLength() - 1);
  // Nothing is left for a bare file name or for "C:a.fax", where changing the drive was enough.
  // Both count as success.
  if (strRest.IsEmpty()) return TRUE;
  return ::SetCurrentDirectoryA(strRest);
}

void CViewerApp::OnAppAbout() {
  CAboutDialog dlg;
  dlg.DoModal();
}

void CViewerApp::OnFilePrintSetup() {
  CPrintDialog pd(TRUE, PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES);
  // Printer set-up only, without the framework's hook.
  pd.m_pd.Flags &= ~(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK);
  // Going through the application's DoPrintDialog keeps the chosen printer for later printing.
  DoPrintDialog(&pd);
}

CScanSettings CViewerApp::ScanSettings() const {
  CScanSettings settings;
  settings.strName = m_strScannerName;
  settings.nXResolution = m_nScanXRes;
  settings.nYResolution = m_nScanYRes;
  return settings;
}

void CViewerApp::TakeScanSettings(const CScanSettings& settings) {
  m_strScannerName = settings.strName;
  m_nScanXRes = settings.nXResolution;
  m_nScanYRes = settings.nYResolution;
}

void CViewerApp::ScanInto(CFaxDoc* pDoc) {
  CScanSettings settings = ScanSettings();
  try {
    // Scan works on a local copy of the settings. It is taken back even when Scan throws, so
    // changes made before the failure are kept. The exception goes on to the caller: ScanAndExit
    // discards it and OnFileScan reports it.
    CScanCommand::Scan(pDoc, settings);
  } catch (CException*) {
    TakeScanSettings(settings);
    throw;
  }
  TakeScanSettings(settings);
}

CFaxDoc* CViewerApp::ActiveFaxDoc() const {
  // Both casts give NULL for a missing object or one of another class, so callers need to test
  // only the result.
  CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, m_pMainWnd);
  return pFrame != NULL ? DYNAMIC_DOWNCAST(CFaxDoc, pFrame->GetActiveDocument()) : NULL;
}

void CViewerApp::OnFileScan() {
  CFaxDoc* pDoc = ActiveFaxDoc();
  if (pDoc == NULL) return;
  // An open in-place edit is ended first, so that none is active while the scan changes the
  // document.
  pDoc->EndInPlaceEdit();
  try {
    ScanInto(pDoc);
  } catch (CException* e) {
    pDoc->ReportSaveLoadException(NULL, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
  }
}

void CViewerApp::OnUpdateFileScan(CCmdUI* pCmdUI) {
  CFaxDoc* pDoc = ActiveFaxDoc();
  CFileFilter* pFilter = pDoc != NULL ? pDoc->GetFileFilter() : NULL;
  // A document with no file filter may take a scan; one with a filter needs a format that holds
  // several pages.
  pCmdUI->Enable(pDoc != NULL && (pFilter == NULL || pFilter->HasCapability(FILTER_MULTI_PAGE)) &&
                 CScanCommand::IsAvailable());
}

void CViewerApp::OnFileSelectScanner() {
  if (CFaxDoc* pDoc = ActiveFaxDoc()) pDoc->EndInPlaceEdit();
  CScanSettings settings = ScanSettings();
  // The members change only if SelectScanner returns true; otherwise the edited copy is dropped.
  if (CScanCommand::SelectScanner(settings)) TakeScanSettings(settings);
}

void CViewerApp::OnUpdateFileSelectScanner(CCmdUI* pCmdUI) { pCmdUI->Enable(CScanCommand::IsAvailable()); }
