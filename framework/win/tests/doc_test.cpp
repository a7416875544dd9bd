// Documents, views and frames: a memo document opened and saved through its template, the
// save prompts, a save that fails midway, scrolling beyond the 16-bit range, the toolbar's
// commands and states, the status bar's prompts and panes, and a print job on the tests'
// printer.
#include "afxwin.h"
#include "afxext.h"
#include "guitest.h"
#include "scratchdir.h"
#include "smallvolume.h"
#include "test_resource.h"
#include "testprinter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// The window a destroyed main frame leaves behind is a quit message for the thread.
void DropQuitMessage() {
  MSG msg;
  while (::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// A memo: a line of text and a mark count. Storing text "fail" throws after some bytes
// were written, as a full disk would.
class CMemoDoc : public CDocument {
  DECLARE_DYNCREATE(CMemoDoc)
 public:
  CString m_strText;
  int m_nMarks = 0;
  int m_nDeleted = 0;
  static int s_nAlive;
  CMemoDoc() { s_nAlive++; }
  ~CMemoDoc() override { s_nAlive--; }
  void DeleteContents() override {
    m_strText.Empty();
    m_nMarks = 0;
    m_nDeleted++;
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_strText << (LONG)m_nMarks;
      if (m_strText == "fail") {
        ar.Flush();
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL);
      }
    } else {
      LONG n = 0;
      ar >> m_strText >> n;
      m_nMarks = (int)n;
    }
  }
  afx_msg void OnMark() {
    m_nMarks++;
    SetModifiedFlag();
    UpdateAllViews(NULL, 7, NULL);
  }
  afx_msg void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModified()); }
  DECLARE_MESSAGE_MAP()
};
int CMemoDoc::s_nAlive = 0;
IMPLEMENT_DYNCREATE(CMemoDoc, CDocument)
BEGIN_MESSAGE_MAP(CMemoDoc, CDocument)
  ON_COMMAND(ID_MEMO_MARK, OnMark)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateSave)
END_MESSAGE_MAP()

// A tall scrolling view that records its updates and prints two pages.
class CMemoView : public CScrollView {
  DECLARE_DYNCREATE(CMemoView)
 public:
  std::vector<LPARAM> m_hints;
  int m_nInitial = 0;
  int m_nPrinted = 0;
  int m_nEndPrinting = 0;
  BOOL m_bCancelOnFirstPage = FALSE;
  CPoint m_ptDrawOrigin;
  BOOL m_bCountEnabled = FALSE;

  CMemoDoc* GetDoc() const { return (CMemoDoc*)GetDocument(); }
  void OnInitialUpdate() override {
    m_nInitial++;
    SetScrollSizes(MM_TEXT, CSize(400, 300));
    CScrollView::OnInitialUpdate();
  }
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
    m_hints.push_back(lHint);
    CScrollView::OnUpdate(pSender, lHint, pHint);
  }
  void OnDraw(CDC* pDC) override {
    m_ptDrawOrigin = pDC->GetViewportOrg();
    CString s;
    s.Format("%s (%d)", (LPCTSTR)GetDoc()->m_strText, GetDoc()->m_nMarks);
    pDC->TextOut(10, 10, s);
  }
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    pInfo->SetMaxPage(2);
    return DoPreparePrinting(pInfo);
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    m_nPrinted++;
    CString s;
    s.Format("Memo page %u", pInfo->m_nCurPage);
    pDC->TextOut(100, 100, s);
    if (m_bCancelOnFirstPage) {
      HWND hDlg = vltest::FindTopWindow("Printing");
      if (hDlg != NULL) ::SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { m_nEndPrinting++; }
  afx_msg void OnCount() {}
  afx_msg void OnUpdateCount(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bCountEnabled); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMemoView, CScrollView)
BEGIN_MESSAGE_MAP(CMemoView, CScrollView)
  ON_COMMAND(ID_MEMO_COUNT, OnCount)
  ON_UPDATE_COMMAND_UI(ID_MEMO_COUNT, OnUpdateCount)
END_MESSAGE_MAP()

// The frame with a toolbar and a status bar with a page pane.
class CMemoFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMemoFrame)
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) || !m_wndToolBar.LoadToolBar(IDR_MEMO))
      return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, IDS_MEMO_PAGE};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 3)) return -1;
    MoveWindow(40, 40, 520, 400);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMemoFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CMemoFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

class DocViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.reset(new vltest::ScratchDir("docview"));
    dir_ = scratch_->Path().string();
    pTemplate_ = new CSingleDocTemplate(IDR_MEMO, RUNTIME_CLASS(CMemoDoc), RUNTIME_CLASS(CMemoFrame),
                                        RUNTIME_CLASS(CMemoView));
  }
  void TearDown() override {
    if (CMemoDoc* pDoc = Doc()) pDoc->OnCloseDocument();
    DropQuitMessage();
    delete pTemplate_;
    EXPECT_EQ(0, CMemoDoc::s_nAlive);
  }
  CMemoDoc* Doc() const {
    POSITION pos = pTemplate_->GetFirstDocPosition();
    return pos != NULL ? (CMemoDoc*)pTemplate_->GetNextDoc(pos) : NULL;
  }
  CMemoView* View() const {
    POSITION pos = Doc()->GetFirstViewPosition();
    return (CMemoView*)Doc()->GetNextView(pos);
  }
  CMemoFrame* Frame() const { return (CMemoFrame*)View()->GetParentFrame(); }
  std::string Path(const char* name) const { return dir_ + "\\" + name; }
  CMemoDoc* NewDoc() {
    CMemoDoc* pDoc = (CMemoDoc*)pTemplate_->OpenDocumentFile(NULL);
    vltest::Pump();
    return pDoc;
  }

  std::unique_ptr<vltest::ScratchDir> scratch_;
  std::string dir_;
  CSingleDocTemplate* pTemplate_ = nullptr;
};

TEST_F(DocViewTest, OpensAndSavesThroughTheTemplate) {
  CMemoDoc* pDoc = NewDoc();
  ASSERT_NE(nullptr, pDoc);
  CMemoFrame* pFrame = Frame();
  EXPECT_EQ(View(), pFrame->GetActiveView());
  EXPECT_EQ(pDoc, pFrame->GetActiveDocument());
  EXPECT_EQ(1, View()->m_nInitial);
  EXPECT_STREQ("Memo", pDoc->GetTitle());
  EXPECT_EQ("Memo - Memo Test", vltest::GetText(pFrame->m_hWnd));

  // A command routed through the frame reaches the document; the views hear of the change.
  View()->m_hints.clear();
  pFrame->SendMessage(WM_COMMAND, ID_MEMO_MARK);
  EXPECT_TRUE(pDoc->IsModified());
  EXPECT_EQ(std::vector<LPARAM>{7}, View()->m_hints);
  pDoc->m_strText = "first memo";
  std::string path = Path("a.memo");
  ASSERT_TRUE(pDoc->DoSave(path.c_str()));
  EXPECT_FALSE(pDoc->IsModified());
  EXPECT_STREQ("a.memo", pDoc->GetTitle());
  EXPECT_EQ("a.memo - Memo Test", vltest::GetText(pFrame->m_hWnd));
  std::string bytes = ReadFile(path);
  EXPECT_NE(std::string::npos, bytes.find("first memo"));

  // Opening again reuses the one document and frame; the views start over.
  ASSERT_EQ(pDoc, NewDoc());
  EXPECT_TRUE(pDoc->m_strText.IsEmpty());
  EXPECT_EQ(pDoc, pTemplate_->OpenDocumentFile(path.c_str()));
  EXPECT_STREQ("first memo", pDoc->m_strText);
  EXPECT_EQ(1, pDoc->m_nMarks);
  EXPECT_EQ(pFrame, Frame());
  EXPECT_EQ(3, View()->m_nInitial);
  EXPECT_STREQ("a.memo", pDoc->GetTitle());
}

TEST_F(DocViewTest, SaveModifiedAsksAndFollowsTheAnswer) {
  CMemoDoc* pDoc = NewDoc();
  ASSERT_NE(nullptr, pDoc);
  std::string path = Path("b.memo");
  pDoc->m_strText = "kept";
  ASSERT_TRUE(pDoc->DoSave(path.c_str()));
  EXPECT_TRUE(pDoc->SaveModified());  // unmodified: no question

  pDoc->m_strText = "changed";
  pDoc->SetModifiedFlag();
  vltest::MessageBoxRecorder boxes;
  boxes.Answer(IDCANCEL);
  boxes.Answer(IDNO);
  boxes.Answer(IDYES);
  EXPECT_FALSE(pDoc->SaveModified());
  EXPECT_TRUE(pDoc->SaveModified());
  EXPECT_EQ(std::string::npos, ReadFile(path).find("changed"));
  EXPECT_TRUE(pDoc->SaveModified());
  EXPECT_NE(std::string::npos, ReadFile(path).find("changed"));
  ASSERT_EQ(3u, boxes.Boxes().size());
  EXPECT_EQ("Save changes to b.memo?", boxes.Boxes()[0].text);

  // Closing the frame of a modified document asks too; Cancel keeps it open.
  pDoc->SetModifiedFlag();
  boxes.Answer(IDCANCEL);
  Frame()->SendMessage(WM_CLOSE);
  EXPECT_EQ(pDoc, Doc());
  EXPECT_EQ(4u, boxes.Boxes().size());
  pDoc->SetModifiedFlag(FALSE);
}

TEST_F(DocViewTest, FailedSaveLeavesTheOldFileAndNoLitter) {
  CMemoDoc* pDoc = NewDoc();
  ASSERT_NE(nullptr, pDoc);
  std::string path = Path("c.memo");
  WriteFile(path, "the old memo");
  pDoc->m_strText = "fail";
  pDoc->SetModifiedFlag();
  vltest::MessageBoxRecorder boxes;
  EXPECT_FALSE(pDoc->DoSave(path.c_str()));
  EXPECT_EQ("the old memo", ReadFile(path));
  EXPECT_TRUE(pDoc->IsModified());
  EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("disk")) << boxes.Boxes()[0].text;
  // Nothing else was left in the folder.
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((dir_ + "\\*").c_str(), &fd);
  int nFiles = 0;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) nFiles++;
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  EXPECT_EQ(1, nFiles);
  pDoc->SetModifiedFlag(FALSE);
}

// A volume that takes the bytes into the system's cache and finds no room only when it
// writes them back: the save asks for them on the device before the new file replaces the
// old one, and says the disk is full.
TEST_F(DocViewTest, SaveTheDeviceCannotTakeBackLeavesTheOldFile) {
  vltest::OvercommittedVolume volume(dir_);
  VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
  CMemoDoc* pDoc = NewDoc();
  ASSERT_NE(nullptr, pDoc);
  const std::string path = volume.File("d.memo");
  WriteFile(path, "the old memo");
  ASSERT_TRUE(volume.Exhaust());
  pDoc->m_strText = "a new memo";
  pDoc->SetModifiedFlag();
  vltest::MessageBoxRecorder boxes;
  EXPECT_FALSE(pDoc->DoSave(path.c_str()));
  EXPECT_EQ("the old memo", ReadFile(path));
  EXPECT_TRUE(pDoc->IsModified());
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("disk")) << boxes.Boxes()[0].text;
  pDoc->SetModifiedFlag(FALSE);
}

TEST_F(DocViewTest, OpenFailureKeepsTheDocument) {
  CMemoDoc* pDoc = NewDoc();
  ASSERT_NE(nullptr, pDoc);
  pDoc->m_strText = "unsaved";
  vltest::MessageBoxRecorder boxes;
  EXPECT_EQ(nullptr, pTemplate_->OpenDocumentFile(Path("missing.memo").c_str()));
  EXPECT_STREQ("unsaved", pDoc->m_strText);
  EXPECT_EQ(pDoc, Doc());
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("missing.memo")) << boxes.Boxes()[0].text;

  // A file cut short is read in part: the document becomes a new, untitled one.
  std::string path = Path("short.memo");
  WriteFile(path, std::string("\x20", 1));
  EXPECT_EQ(nullptr, pTemplate_->OpenDocumentFile(path.c_str()));
  EXPECT_EQ(pDoc, Doc());
  EXPECT_STREQ("Memo", pDoc->GetTitle());
  EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
  EXPECT_EQ(2u, boxes.Boxes().size());
}

TEST_F(DocViewTest, ScrollBarsOnlyWhereNeeded) {
  ASSERT_NE(nullptr, NewDoc());
  CMemoView* pView = View();
  CRect rc;
  pView->GetClientRect(&rc);
  int cxBar = ::GetSystemMetrics(SM_CXVSCROLL), cyBar = ::GetSystemMetrics(SM_CYHSCROLL);
  int cx = rc.Width(), cy = rc.Height();
  struct Case {
    int cx, cy;
    bool h, v;
  } cases[] = {
      {cx, cy, false, false},
      {cx + 1, cy / 2, true, false},
      {cx / 2, cy + 1, false, true},
      // One bar takes room that the other direction then lacks.
      {cx - cxBar / 2, cy + 1, true, true},
      {cx + 1, cy - cyBar / 2, true, true},
      {cx / 2, cy / 2, false, false},
  };
  for (const Case& c : cases) {
    pView->SetScrollSizes(MM_TEXT, CSize(c.cx, c.cy));
    DWORD style = pView->GetStyle();
    EXPECT_EQ(c.h, (style & WS_HSCROLL) != 0) << c.cx << "x" << c.cy;
    EXPECT_EQ(c.v, (style & WS_VSCROLL) != 0) << c.cx << "x" << c.cy;
  }
}

TEST_F(DocViewTest, ScrollsBeyondSixteenBits) {
  ASSERT_NE(nullptr, NewDoc());
  CMemoView* pView = View();
  CMemoFrame* pFrame = Frame();
  pFrame->ShowWindow(SW_SHOW);
  pFrame->SetForegroundWindow();
  vltest::Pump();
  pView->SetScrollSizes(MM_TEXT, CSize(90000, 200000), CSize(1000, 2000), CSize(10, 20));
  int yLimit = pView->GetScrollLimit(SB_VERT);
  ASSERT_GT(yLimit, 0x10000);

  pView->ScrollToPosition(CPoint(70000, 150000));
  EXPECT_EQ(CPoint(70000, 150000), pView->GetScrollPosition());
  pView->ScrollToPosition(CPoint(-5, 900000));
  EXPECT_EQ(CPoint(0, yLimit), pView->GetScrollPosition());

  // Line, page and end commands from the scroll bars.
  pView->ScrollToPosition(CPoint(0, 100000));
  pView->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(100020, pView->GetScrollPosition().y);
  pView->SendMessage(WM_VSCROLL, SB_PAGEUP);
  EXPECT_EQ(98020, pView->GetScrollPosition().y);
  pView->SendMessage(WM_HSCROLL, SB_BOTTOM);
  EXPECT_EQ(pView->GetScrollLimit(SB_HORZ), pView->GetScrollPosition().x);
  pView->SendMessage(WM_HSCROLL, SB_TOP);
  EXPECT_EQ(0, pView->GetScrollPosition().x);

  // A real drag of the thumb to the end of the bar: the position comes from the 32-bit
  // tracking position, not from the message's 16 bits.
  pView->ScrollToPosition(CPoint(0, 0));
  pView->UpdateWindow();
  SCROLLBARINFO sbi = {sizeof(sbi)};
  ASSERT_TRUE(::GetScrollBarInfo(pView->m_hWnd, OBJID_VSCROLL, &sbi));
  CRect rcBar(sbi.rcScrollBar);
  int x = rcBar.left + rcBar.Width() / 2;
  int yThumb = rcBar.top + sbi.xyThumbTop + (sbi.xyThumbBottom - sbi.xyThumbTop) / 2;
  ::SetCursorPos(x, yThumb);
  vltest::Pump();
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_MOUSE;
  int sx = ::GetSystemMetrics(SM_CXSCREEN), sy = ::GetSystemMetrics(SM_CYSCREEN);
  auto abs = [&](INPUT& i, int px, int py) {
    i.mi.dx = (px * 65535) / (sx - 1);
    i.mi.dy = (py * 65535) / (sy - 1);
    i.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  };
  abs(in[0], x, yThumb);
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  abs(in[1], x, yThumb);
  abs(in[2], x, rcBar.bottom - 2);
  in[3].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  abs(in[3], x, rcBar.bottom - 2);
  ASSERT_EQ(4u, ::SendInput(4, in, sizeof(INPUT)));
  EXPECT_TRUE(vltest::PumpUntil([&] { return pView->GetScrollPosition().y == yLimit; }, 5000))
      << pView->GetScrollPosition().y << " of " << yLimit;
  pView->Invalidate();
  pView->UpdateWindow();
  EXPECT_EQ(CPoint(0, -yLimit), pView->m_ptDrawOrigin);
}

TEST_F(DocViewTest, ToolbarButtonsFollowTheirCommands) {
  CMemoDoc* pDoc = NewDoc();
  ASSERT_NE(nullptr, pDoc);
  CMemoFrame* pFrame = Frame();
  CToolBar& bar = pFrame->m_wndToolBar;
  ASSERT_EQ(6, bar.GetCount());
  EXPECT_EQ(3, bar.CommandToIndex(ID_MEMO_MARK));
  EXPECT_EQ((UINT)ID_SEPARATOR, bar.GetItemID(2));
  auto enabled = [&](UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0; };
  auto idle = [&] { bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE); };

  // Save follows the document's flag, Count the view's handler, New has no handler here.
  idle();
  EXPECT_FALSE(enabled(ID_FILE_SAVE));
  EXPECT_FALSE(enabled(ID_MEMO_COUNT));
  EXPECT_TRUE(enabled(ID_MEMO_MARK));
  EXPECT_FALSE(enabled(ID_FILE_NEW));
  View()->m_bCountEnabled = TRUE;

  // A click on Mark: the button's command reaches the document.
  CRect rc;
  bar.GetItemRect(bar.CommandToIndex(ID_MEMO_MARK), &rc);
  LPARAM at = MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  bar.SendMessage(WM_LBUTTONUP, 0, at);
  vltest::Pump();
  EXPECT_EQ(1, pDoc->m_nMarks);
  idle();
  EXPECT_TRUE(enabled(ID_FILE_SAVE));
  EXPECT_TRUE(enabled(ID_MEMO_COUNT));

  // A separator can become a wide slot that carries an id (a control's place).
  bar.SetButtonInfo(2, 104, TBBS_SEPARATOR, 66);
  CRect rcSlot;
  bar.GetItemRect(2, &rcSlot);
  EXPECT_EQ(66, rcSlot.Width());
  EXPECT_EQ(2, bar.CommandToIndex(104));

  // Tool tips: the text after the prompt; none once they are switched off.
  HWND hTip = (HWND)bar.SendMessage(TB_GETTOOLTIPS);
  ASSERT_NE((HWND)NULL, hTip);
  auto tip = [&](UINT id) {
    TOOLTIPTEXTA ttt = {};
    ttt.hdr.hwndFrom = hTip;
    ttt.hdr.idFrom = id;
    ttt.hdr.code = TTN_NEEDTEXTA;
    pFrame->SendMessage(WM_NOTIFY, id, (LPARAM)&ttt);
    return std::string(ttt.lpszText != NULL ? ttt.lpszText : "");
  };
  EXPECT_EQ("Save", tip(ID_FILE_SAVE));
  bar.EnableToolTips(FALSE);
  EXPECT_EQ("", tip(ID_FILE_SAVE));
  pDoc->SetModifiedFlag(FALSE);
}

TEST_F(DocViewTest, StatusBarPanesPromptsAndLayout) {
  ASSERT_NE(nullptr, NewDoc());
  CMemoFrame* pFrame = Frame();
  CStatusBar& status = pFrame->m_wndStatusBar;
  ASSERT_EQ(3, status.GetCount());
  EXPECT_EQ(2, status.CommandToIndex(IDS_MEMO_PAGE));

  // The page pane is wide enough for the text it was sized for.
  CClientDC dc(&status);
  CFont* pOld = dc.SelectObject(CFont::FromHandle((HFONT)status.SendMessage(WM_GETFONT)));
  int cxText = dc.GetTextExtent("Page 999 of 999").cx;
  dc.SelectObject(pOld);
  CRect rcPane;
  status.GetItemRect(2, &rcPane);
  EXPECT_GE(rcPane.Width(), cxText);
  EXPECT_TRUE(status.SetPaneText(2, "Page 1 of 3"));
  char sz[64] = "";
  status.SendMessage(SB_GETTEXTA, 2, (LPARAM)sz);
  EXPECT_STREQ("Page 1 of 3", sz);

  // Menu prompts go to the message pane, "Ready" when the menu closes.
  pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_SAVE, MF_STRING), (LPARAM)::GetMenu(pFrame->m_hWnd));
  EXPECT_EQ("Save the memo", vltest::GetText(status.m_hWnd));
  pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ("Ready", vltest::GetText(status.m_hWnd));

  // The bars take their strips; the view gets the rest, also when a bar is hidden.
  pFrame->RecalcLayout();
  auto rectIn = [&](CWnd* pWnd) {
    CRect r;
    pWnd->GetWindowRect(&r);
    pFrame->ScreenToClient(&r);
    return r;
  };
  CRect rcClient;
  pFrame->GetClientRect(&rcClient);
  CRect rcTool = rectIn(&pFrame->m_wndToolBar), rcStatus = rectIn(&status), rcView = rectIn(View());
  EXPECT_EQ(0, rcTool.top);
  EXPECT_EQ(rcTool.bottom, rcView.top);
  EXPECT_EQ(rcStatus.top, rcView.bottom);
  EXPECT_EQ(rcClient.bottom, rcStatus.bottom);
  pFrame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(status.GetStyle() & WS_VISIBLE);
  EXPECT_EQ(rcClient.bottom, rectIn(View()).bottom);
  pFrame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_EQ(0, rectIn(View()).top);
}

TEST_F(DocViewTest, PrintsPagesOnThePrinter) {
  const std::string port = vltest::TestPrinterPort();
  if (port.empty()) GTEST_SKIP() << "the tests' printer is not installed";
  CMemoDoc* pDoc = NewDoc();
  ASSERT_NE(nullptr, pDoc);
  pDoc->SetTitle("Printed memo");
  CWinApp* pApp = AfxGetApp();
  ASSERT_TRUE(pApp->SelectPrinter(vltest::TestPrinterName()));
  ::DeleteFileA(port.c_str());

  View()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(2, View()->m_nPrinted);
  EXPECT_EQ(1, View()->m_nEndPrinting);
  std::string ps;
  EXPECT_TRUE(vltest::PumpUntil([&] {
    ps = ReadFile(port);
    return ps.find("%%EOF") != std::string::npos;
  }, 10000));
  int nPages = 0;
  for (size_t at = ps.find("%%Page:"); at != std::string::npos; at = ps.find("%%Page:", at + 1)) nPages++;
  EXPECT_EQ(2, nPages);
  EXPECT_NE(std::string::npos, ps.find("Printed memo"));
  EXPECT_TRUE(Frame()->IsWindowEnabled());

  // Cancel in the printing dialog ends the job after the page that was printing.
  ::DeleteFileA(port.c_str());
  View()->m_nPrinted = 0;
  View()->m_bCancelOnFirstPage = TRUE;
  View()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(1, View()->m_nPrinted);
  EXPECT_EQ(2, View()->m_nEndPrinting);
  EXPECT_TRUE(Frame()->IsWindowEnabled());
  vltest::PumpFor(300);
  EXPECT_EQ(std::string::npos, ReadFile(port).find("%%Page: 2"));
}

TEST(RecentFileList, MovesEntriesUpAndShortensNames) {
  CRecentFileList list(0, "Recent Test", "File%d", 3, 20);
  list.Add("C:\\a.memo");
  list.Add("C:\\b.memo");
  list.Add("C:\\c.memo");
  list.Add("c:\\A.MEMO");  // the same file moves up
  EXPECT_STREQ("c:\\A.MEMO", list[0]);
  EXPECT_STREQ("C:\\c.memo", list[1]);
  EXPECT_STREQ("C:\\b.memo", list[2]);
  list.Add("C:\\d.memo");  // the oldest goes
  EXPECT_STREQ("C:\\d.memo", list[0]);
  EXPECT_STREQ("C:\\c.memo", list[2]);
  list.Remove(0);
  EXPECT_STREQ("c:\\A.MEMO", list[0]);
  EXPECT_TRUE(list[2].IsEmpty());

  CRecentFileList longList(0, "Recent Test", "File%d", 2, 20);
  longList.Add("C:\\Some Folder\\Deeper Folder\\letter.memo");
  longList.Add("C:\\Work\\here.memo");
  CString name;
  ASSERT_TRUE(longList.GetDisplayName(name, 1, NULL, 0));
  EXPECT_STREQ("C:\\...\\letter.memo", name);
  ASSERT_TRUE(longList.GetDisplayName(name, 0, "C:\\Work", 7));
  EXPECT_STREQ("here.memo", name);
  EXPECT_FALSE(longList.GetDisplayName(name, 2, NULL, 0));
}

}  // namespace
