// Views: a child window of a frame showing its document, drawn through OnDraw for the screen
// and the printer, with the print loop of the standard Print command.
#include "afximpl.h"
#include "afxdlgs.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_MOUSEACTIVATE()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(NULL) {}

CView::~CView() {
  if (m_pDocument != NULL) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
  if (m_hWnd == NULL) return NULL;
  for (HWND h = ::GetParent(m_hWnd); h != NULL; h = ::GetParent(h)) {
    // Only windows with a permanent wrapper can match. Others on the way up are passed over
    // without creating temporary wrappers, and the nearest frame wins.
    CWnd* pWnd = CWnd::FromHandlePermanent(h);
    if (pWnd != NULL && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return (CFrameWnd*)pWnd;
  }
  return NULL;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // A class chosen by a derived view is kept. COLOR_WINDOW + 1 is the form in which a window class
  // names a system colour, so there is no brush to free.
  if (cs.lpszClass == NULL)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  cs.style |= WS_CLIPSIBLINGS;
  return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // The creation parameter is cast unchecked, so whoever creates a view must pass a CCreateContext
  // or NULL. A view created without a document simply stays unattached.
  CCreateContext* pContext = (CCreateContext*)lpcs->lpCreateParams;
  if (pContext != NULL && pContext->m_pCurrentDoc != NULL) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // This must come before the base handler, while the window still has its parents. Otherwise the
  // frame would keep a pointer to a view that PostNcDestroy is about to delete.
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame != NULL && pFrame->GetActiveView() == this) pFrame->SetActiveView(NULL, FALSE);
  CWnd::OnDestroy();
}

// Views must be allocated with new, and nothing may use the object once this has run.
void CView::PostNcDestroy() {
  // The view object goes with its window; leaving the document may close the document.
  delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view's own handlers come first; the document is asked only about commands the view did not
  // take.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument != NULL && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // Comes before OnDraw so that a derived view can set the mapping mode and origin that its
  // drawing relies on.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnInitialUpdate() { OnUpdate(NULL, 0, NULL); }

void CView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  (void)pSender;
  (void)lHint;
  (void)pHint;
  // The base view ignores the hint and repaints everything; an override can use it to invalidate
  // less.
  Invalidate(TRUE);
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  (void)pDC;
  // 0xFFFF is the maximum that CPrintInfo starts with. If it is unchanged, page 1 sets the flag to
  // TRUE and page 2 to FALSE, which ends the loop in OnFilePrint. An override that finds the end
  // while printing must set the flag after calling this.
  if (pInfo != NULL) {
    // With no known last page, one page is printed.
    if (pInfo->GetMaxPage() == 0xFFFF) pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
  }
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  // Deactivation and the activation of another view need nothing here. Focus already inside the
  // view, such as in a child control, is left where it is.
  if (bActivate && pActivateView == this) {
    CFrameWnd* pFrame = GetParentFrame();
    // The view takes the focus when its frame is the active window.
    if (pFrame != NULL && (::GetActiveWindow() == pFrame->m_hWnd || ::IsChild(pFrame->m_hWnd, ::GetActiveWindow())) &&
        ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus()))
      SetFocus();
  }
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // When the click is not to activate the window, the frame's active view must not change either.
  if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT) return nResult;
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame != NULL && pFrame->GetActiveView() != this) pFrame->SetActiveView(this);
  return nResult;
}

void CView::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  CFrameWnd* pFrame = GetParentFrame();
  // Focus can also arrive without a click, so the frame is told here as well, unless it already
  // has this view.
  if (pFrame != NULL && pFrame->GetActiveView() != this) pFrame->SetActiveView(this, FALSE);
}

BOOL CView::OnScroll(UINT, UINT, BOOL) { return FALSE; }
BOOL CView::OnScrollBy(CSize, BOOL) { return FALSE; }

/////////////////////////////////////////////////////////////////////////////
// Printing

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION | PD_HIDEPRINTTOFILE)),
      m_bDirect(FALSE), m_bPreview(FALSE), m_bContinuePrinting(TRUE), m_nCurPage(1), m_nNumPreviewPages(0),
      m_lpUserData(NULL), m_rectDraw(0, 0, 0, 0) {
  SetMinPage(1);
  SetMaxPage(0xFFFF);
  m_pPD->m_pd.nFromPage = 1;
  m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() {
  // A DC is still here only if nobody took it over. OnFilePrint clears the field once its CDC owns
  // the handle, which prevents a second delete.
  if (m_pPD != NULL && m_pPD->m_pd.hDC != NULL) {
    ::DeleteDC(m_pPD->m_pd.hDC);
    m_pPD->m_pd.hDC = NULL;
  }
  delete m_pPD;
}

// The page numbers are stored as WORDs, so 65535 is the upper end, and as a maximum it means that
// the last page is unknown.
void CPrintInfo::SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
void CPrintInfo::SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }
UINT CPrintInfo::GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
// The dialog's page numbers count only if the user chose a range; otherwise the whole document is
// meant.
UINT CPrintInfo::GetFromPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nFromPage : GetMinPage(); }
UINT CPrintInfo::GetToPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : GetMaxPage(); }

// Takes ownership of pPD, which must come from new, and deletes the old dialog. Call it before
// DoPreparePrinting, which keeps its own pointer to the dialog and obtains the DC.
void CPrintInfo::ReplacePrintDialog(CPrintDialog* pPD) {
  pPD->m_pd.nMinPage = m_pPD->m_pd.nMinPage;
  pPD->m_pd.nMaxPage = m_pPD->m_pd.nMaxPage;
  pPD->m_pd.nFromPage = m_pPD->m_pd.nFromPage;
  pPD->m_pd.nToPage = m_pPD->m_pd.nToPage;
  delete m_pPD;
  m_pPD = pPD;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  CWinApp* pApp = AfxGetApp();
  CPrintDialog* pPD = pInfo->m_pPD;
  // The range starts as the whole document, so an override has to set its page limits before this
  // call.
  pPD->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
  pPD->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
  if (pInfo->m_bDirect) {
    // The application's printer, no dialog.
    if (pApp == NULL || !pApp->GetPrinterDeviceDefaults(&pPD->m_pd)) return FALSE;
    if (pPD->CreatePrinterDC() == NULL) return FALSE;
  } else {
    pPD->m_pd.Flags |= PD_RETURNDC;
    if (pApp == NULL || pApp->DoPrintDialog(pPD) != IDOK) return FALSE;
    // The dialog was asked for a DC through PD_RETURNDC; if it returned none, one is created from
    // the chosen printer.
    if (pPD->m_pd.hDC == NULL && pPD->CreatePrinterDC() == NULL) return FALSE;
  }
  pInfo->SetMinPage(pInfo->GetMinPage());
  return pPD->m_pd.hDC != NULL;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

namespace {

// The dialog shown while a job prints; its Cancel ends the job at the next page or band.
class CPrintingDialog : public CDialog {
 public:
  // If creation fails the object exists with a NULL m_hWnd, so OnFilePrint checks the handle and
  // prints without the dialog's texts.
  explicit CPrintingDialog(CWnd* pParent) { Create(AFX_IDD_PRINTDLG, pParent); }
  virtual void OnCancel() override;
  virtual void PostNcDestroy() override {}
};

// Shared by the dialog and the abort procedure, which receives nothing but a DC, and reset at the
// start of each job.
BOOL g_bUserAbort = FALSE;
CPrintingDialog* g_pPrintingDlg = NULL;

void CPrintingDialog::OnCancel() {
  // The window is only disabled here; OnFilePrint still uses the dialog and destroys it when the
  // job has ended.
  g_bUserAbort = TRUE;
  EnableWindow(FALSE);
}

}  // namespace

// Keeps messages flowing during the job so that the Cancel button works. GDI calls it while
// printing and OnFilePrint after each page; FALSE ends the job.
BOOL CALLBACK AfxAbortProc(HDC, int) {
  MSG msg;
  while (!g_bUserAbort && ::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE)) {
    if (!AfxGetThread()->PumpMessage()) return FALSE;
  }
  return !g_bUserAbort;
}

void CView::OnFilePrint() {
  CPrintInfo printInfo;
  const MSG* pMsg = GetCurrentMessage();
  // Both print commands share this handler, so the message being handled tells whether to skip the
  // dialog.
  if (pMsg != NULL && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT) printInfo.m_bDirect = TRUE;
  if (!OnPreparePrinting(&printInfo)) return;

  CString strTitle;
  if (m_pDocument != NULL) strTitle = m_pDocument->GetTitle();
  if (strTitle.GetLength() > 31) strTitle = strTitle.Left(31);
  DOCINFO docInfo = {};
  docInfo.cbSize = sizeof(DOCINFO);
  // This points into the buffer of strTitle, which must stay unchanged until StartDoc has been
  // called.
  docInfo.lpszDocName = strTitle;

  CDC dcPrint;
  dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);
  printInfo.m_pPD->m_pd.hDC = NULL;  // the CDC owns it now
  dcPrint.m_bPrinting = TRUE;

  // The page range is read further down, so an override may still set it here. OnEndPrinting
  // follows even if StartDoc fails, so resources made here can be freed there.
  OnBeginPrinting(&dcPrint, &printInfo);
  dcPrint.SetAbortProc(AfxAbortProc);

  // The main window stays disabled while the job runs; the printing dialog has Cancel.
  CWnd* pMainWnd = AfxGetMainWnd();
  // Remembered so that a main window that was already disabled is not enabled at the end.
  BOOL bMainEnabled = pMainWnd != NULL && pMainWnd->IsWindowEnabled();
  g_bUserAbort = FALSE;
  CPrintingDialog* pDlg = new CPrintingDialog(this);
  g_pPrintingDlg = pDlg;
  if (pDlg->m_hWnd != NULL) {
    pDlg->SetDlgItemText(AFX_IDC_PRINT_DOCNAME, strTitle);
    pDlg->SetDlgItemText(AFX_IDC_PRINT_PRINTERNAME, printInfo.m_pPD->GetDeviceName());
    pDlg->SetDlgItemText(AFX_IDC_PRINT_PORTNAME, printInfo.m_pPD->GetPortName());
    pDlg->ShowWindow(SW_SHOW);
    pDlg->UpdateWindow();
  }
  if (bMainEnabled) pMainWnd->EnableWindow(FALSE);

  BOOL bError = FALSE;
  if (dcPrint.StartDoc(&docInfo) <= 0) {
    bError = TRUE;
    // A cancel during the start is the user's own doing and needs no message.
    if (!g_bUserAbort) AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
  } else {
    UINT nEndPage = printInfo.GetToPage();
    UINT nStartPage = printInfo.GetFromPage();
    // Both ends are brought into the document's limits. With pages 1 to 3, a range of 2 to 9
    // prints 2 and 3, and one of 5 to 9 prints only page 3.
    if (nEndPage < printInfo.GetMinPage()) nEndPage = printInfo.GetMinPage();
    if (nEndPage > printInfo.GetMaxPage()) nEndPage = printInfo.GetMaxPage();
    if (nStartPage < printInfo.GetMinPage()) nStartPage = printInfo.GetMinPage();
    if (nStartPage > printInfo.GetMaxPage()) nStartPage = printInfo.GetMaxPage();
    for (printInfo.m_nCurPage = nStartPage; printInfo.m_nCurPage <= nEndPage; printInfo.m_nCurPage++) {
      // Asked before StartPage, so stopping here leaves no blank page, and the job still ends
      // normally with EndDoc.
      OnPrepareDC(&dcPrint, &printInfo);
      if (!printInfo.m_bContinuePrinting) break;
      if (pDlg->m_hWnd != NULL) {
        CString strPage;
        strPage.Format("%u", printInfo.m_nCurPage);
        pDlg->SetDlgItemText(AFX_IDC_PRINT_PAGENUM, strPage);
      }
      // Set anew for each page, as an override may have changed it, and converted with the mapping
      // that OnPrepareDC has just chosen.
      printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
      dcPrint.DPtoLP(&printInfo.m_rectDraw);
      if (dcPrint.StartPage() <= 0) {
        bError = TRUE;
        break;
      }
      BOOL bPageFailed = FALSE;
      // Exceptions stop here so that the job is aborted, the main window enabled and the dialog
      // deleted below. A user exception has been reported already and stays silent.
      try {
        OnPrint(&dcPrint, &printInfo);
      } catch (CException* e) {
        if (!e->IsKindOf(RUNTIME_CLASS(CUserException))) e->ReportError(MB_ICONEXCLAMATION, AFX_IDP_COMMAND_FAILURE);
        e->Delete();
        bPageFailed = TRUE;
      }
      // EndPage is called first so that a started page is closed even when drawing failed. The
      // abort procedure then handles waiting messages, which lets a Cancel take effect between
      // pages.
      if (dcPrint.EndPage() <= 0 || bPageFailed || !AfxAbortProc(dcPrint.m_hDC, 0)) {
        bError = TRUE;
        break;
      }
    }
    if (!bError) dcPrint.EndDoc();
    else dcPrint.AbortDoc();
  }

  // Enabled before the dialog goes; otherwise Windows might activate another program's window when
  // the dialog is destroyed.
  if (bMainEnabled) pMainWnd->EnableWindow(TRUE);
  OnEndPrinting(&dcPrint, &printInfo);
  g_pPrintingDlg = NULL;
  pDlg->DestroyWindow();
  delete pDlg;
  dcPrint.DeleteDC();
}
