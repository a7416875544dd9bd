// Windows: handle maps, attaching and subclassing, self-deleting windows, reflected
// owner-draw messages and exceptions thrown in handlers.
#include "afxwin.h"
#include "guitest.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <string>

namespace {

HWND MakeTopWindow(const char* title) {
  return ::CreateWindowA("STATIC", title, WS_OVERLAPPED, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
}

TEST(HandleMaps, PermanentAndTemporaryWrappers) {
  HWND hWnd = MakeTopWindow("maps");
  ASSERT_NE(nullptr, hWnd);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
  CWnd* pTemp = CWnd::FromHandle(hWnd);
  ASSERT_NE(nullptr, pTemp);
  EXPECT_EQ(pTemp, CWnd::FromHandle(hWnd));  // the same temporary until idle time
  EXPECT_EQ(hWnd, pTemp->GetSafeHwnd());

  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(hWnd));
  EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(hWnd));
  EXPECT_EQ(&wnd, CWnd::FromHandle(hWnd));
  EXPECT_EQ(hWnd, wnd.Detach());
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
  EXPECT_EQ(nullptr, wnd.m_hWnd);

  CWnd* pNull = NULL;
  EXPECT_EQ(nullptr, pNull->GetSafeHwnd());
  EXPECT_EQ(nullptr, CWnd::FromHandle(NULL));
  ::DestroyWindow(hWnd);
  AfxGetApp()->OnIdle(1);  // frees the temporary wrappers
}

// An edit control subclassed by the framework: its messages pass through the wrapper's map
// and then on to the control's own procedure.
class CCountingEdit : public CEdit {
 public:
  int m_nChars = 0;
  std::string m_typed;

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    m_nChars++;
    m_typed += (char)nChar;
    CEdit::OnChar(nChar, nRepCnt, nFlags);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingEdit, CEdit)
  ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(Subclassing, SubclassedControlReceivesItsMessagesAndKeepsItsBehaviour) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              NULL, NULL));
  HWND hEdit = ::CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 150, 20, parent.m_hWnd, (HMENU)101, NULL, NULL);
  WNDPROC original = (WNDPROC)::GetWindowLongPtr(hEdit, GWLP_WNDPROC);
  CCountingEdit edit;
  ASSERT_TRUE(edit.SubclassDlgItem(101, &parent));
  EXPECT_EQ(&edit, CWnd::FromHandlePermanent(hEdit));
  for (char c : std::string("abc")) ::SendMessageA(hEdit, WM_CHAR, c, 1);
  EXPECT_EQ(3, edit.m_nChars);
  EXPECT_EQ("abc", edit.m_typed);
  EXPECT_EQ("abc", vltest::GetText(hEdit));  // the control still did its work

  EXPECT_EQ(hEdit, edit.UnsubclassWindow());
  EXPECT_EQ(original, (WNDPROC)::GetWindowLongPtr(hEdit, GWLP_WNDPROC));
  ::SendMessageA(hEdit, WM_CHAR, 'd', 1);
  EXPECT_EQ(3, edit.m_nChars);
  EXPECT_EQ("abcd", vltest::GetText(hEdit));
  parent.DestroyWindow();
}

class CSelfDeleting : public CWnd {
 public:
  explicit CSelfDeleting(bool* pDeleted) : m_pDeleted(pDeleted) {}
  ~CSelfDeleting() override { *m_pDeleted = true; }
  void PostNcDestroy() override { delete this; }
  bool* m_pDeleted;
};

TEST(Windows, PostNcDestroyDeletesASelfOwnedWindow) {
  bool bDeleted = false;
  CSelfDeleting* pWnd = new CSelfDeleting(&bDeleted);
  ASSERT_TRUE(pWnd->CreateEx(0, AfxRegisterWndClass(0), "Self", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL));
  HWND hWnd = pWnd->m_hWnd;
  ::DestroyWindow(hWnd);
  EXPECT_TRUE(bDeleted);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(Windows, TimersPropertiesAndPlacement) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "Props", WS_OVERLAPPED, 10, 20, 120, 80, NULL, NULL));
  EXPECT_TRUE(wnd.SetProp("Tag", (HANDLE)0x1234));
  EXPECT_EQ((HANDLE)0x1234, wnd.GetProp("Tag"));
  EXPECT_EQ((HANDLE)0x1234, wnd.RemoveProp("Tag"));
  WINDOWPLACEMENT wp;
  ASSERT_TRUE(wnd.GetWindowPlacement(&wp));
  wp.rcNormalPosition = CRect(30, 40, 230, 190);
  wp.showCmd = SW_HIDE;
  ASSERT_TRUE(wnd.SetWindowPlacement(&wp));
  CRect rc;
  wnd.GetWindowRect(&rc);
  EXPECT_EQ(200, rc.Width());
  EXPECT_EQ(150, rc.Height());
  EXPECT_NE(0u, wnd.SetTimer(5, 10));
  EXPECT_TRUE(wnd.KillTimer(5));
  wnd.DestroyWindow();
}

// Owner-drawn controls get their WM_DRAWITEM / WM_MEASUREITEM / WM_COMPAREITEM /
// WM_DELETEITEM back from the parent.
class COwnerButton : public CButton {
 public:
  int m_nDraws = 0;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
    m_nDraws++;
    ::FillRect(lpDIS->hDC, &lpDIS->rcItem, (HBRUSH)::GetStockObject(GRAY_BRUSH));
  }
};

class COwnerList : public CListBox {
 public:
  int m_nDraws = 0, m_nCompares = 0, m_nDeletes = 0;
  void DrawItem(LPDRAWITEMSTRUCT) override { m_nDraws++; }
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override { lpMIS->itemHeight = 16; }
  int CompareItem(LPCOMPAREITEMSTRUCT) override {
    m_nCompares++;
    return 0;
  }
  void DeleteItem(LPDELETEITEMSTRUCT) override { m_nDeletes++; }
};

class COwnerDrawDialog : public CDialog {
 public:
  COwnerDrawDialog() : CDialog(IDD_OWNERDRAW) {}
  COwnerButton m_button;
  COwnerList m_list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_OWNERBTN, m_button);
    DDX_Control(pDX, IDC_OWNERLIST, m_list);
  }
};

TEST(Reflection, OwnerDrawMessagesReachTheControls) {
  COwnerDrawDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_OWNERDRAW));
  dlg.m_button.Invalidate();
  dlg.m_button.UpdateWindow();
  EXPECT_GT(dlg.m_button.m_nDraws, 0);

  // Measured at creation, before the control object was attached: measure now by hand.
  MEASUREITEMSTRUCT mis = {ODT_LISTBOX, IDC_OWNERLIST, 0, 0, 0, 0};
  dlg.SendMessage(WM_MEASUREITEM, IDC_OWNERLIST, (LPARAM)&mis);
  EXPECT_EQ(16u, mis.itemHeight);

  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = IDC_OWNERLIST;
  dis.hwndItem = dlg.m_list.m_hWnd;
  dis.hDC = ::GetDC(dlg.m_list.m_hWnd);
  EXPECT_TRUE(dlg.SendMessage(WM_DRAWITEM, IDC_OWNERLIST, (LPARAM)&dis));
  ::ReleaseDC(dlg.m_list.m_hWnd, dis.hDC);
  EXPECT_EQ(1, dlg.m_list.m_nDraws);

  COMPAREITEMSTRUCT cis = {ODT_LISTBOX, IDC_OWNERLIST, dlg.m_list.m_hWnd, 0, 0, 1, 0, 0};
  EXPECT_EQ(0, dlg.SendMessage(WM_COMPAREITEM, IDC_OWNERLIST, (LPARAM)&cis));
  EXPECT_EQ(1, dlg.m_list.m_nCompares);
  DELETEITEMSTRUCT dels = {ODT_LISTBOX, IDC_OWNERLIST, 0, dlg.m_list.m_hWnd, 0};
  dlg.SendMessage(WM_DELETEITEM, IDC_OWNERLIST, (LPARAM)&dels);
  EXPECT_EQ(1, dlg.m_list.m_nDeletes);
  dlg.DestroyWindow();
}

// Handlers that throw: the window procedure reports the framework exception (no message for
// a user exception) and the program goes on.
class CThrowingWnd : public CWnd {
 public:
  int m_nAfter = 0;

 protected:
  afx_msg void OnFileError() { AfxThrowFileException(CFileException::fileNotFound, -1, "missing.dat"); }
  afx_msg void OnUserError() { AfxThrowUserException(); }
  afx_msg void OnForeign() { throw 42; }
  afx_msg void OnAfter() { m_nAfter++; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
  ON_COMMAND(100, OnFileError)
  ON_COMMAND(101, OnUserError)
  ON_COMMAND(102, OnForeign)
  ON_COMMAND(103, OnAfter)
END_MESSAGE_MAP()

TEST(Exceptions, HandlerExceptionIsReportedAndTheProgramGoesOn) {
  CThrowingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "Throwing", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL));
  vltest::MessageBoxRecorder boxes;
  wnd.SendMessage(WM_COMMAND, 100);
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("missing.dat")) << boxes.Boxes()[0].text;
  EXPECT_EQ("Framework Tests", boxes.Boxes()[0].caption);

  wnd.SendMessage(WM_COMMAND, 101);  // user exceptions were reported by whoever threw
  EXPECT_EQ(1u, boxes.Boxes().size());

  wnd.SendMessage(WM_COMMAND, 102);
  ASSERT_EQ(2u, boxes.Boxes().size());
  EXPECT_EQ("Internal application error.", boxes.Boxes()[1].text);

  wnd.SendMessage(WM_COMMAND, 103);
  EXPECT_EQ(1, wnd.m_nAfter);
  wnd.DestroyWindow();
}

class CFailingCreate : public CWnd {
 protected:
  afx_msg int OnCreate(LPCREATESTRUCT) { AfxThrowResourceException(); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFailingCreate, CWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Exceptions, ExceptionInCreateFailsTheCreation) {
  vltest::MessageBoxRecorder boxes;
  CFailingCreate wnd;
  EXPECT_FALSE(wnd.CreateEx(0, AfxRegisterWndClass(0), "Failing", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL));
  EXPECT_EQ(nullptr, wnd.m_hWnd);
  EXPECT_EQ(1u, boxes.Boxes().size());
}

// A frame in its modal state: the windows it owns, directly or through another, are disabled
// and enabled again at the outermost end; the frame, a window it does not own and one that
// was disabled before are left as they were.
TEST(FrameModalState, DisablesTheOwnedWindowsAndRestoresOnlyThose) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(NULL, "Modal state", WS_OVERLAPPEDWINDOW));
  auto popup = [](HWND owner, DWORD style) {
    return ::CreateWindowA("STATIC", "owned", WS_POPUP | style, 0, 0, 50, 50, owner, NULL, NULL, NULL);
  };
  HWND owned = popup(frame->m_hWnd, 0), ownedByOwned = popup(owned, 0);
  HWND disabledBefore = popup(frame->m_hWnd, WS_DISABLED), other = popup(NULL, 0);
  HWND goneMeanwhile = popup(frame->m_hWnd, 0);
  ASSERT_TRUE(owned && ownedByOwned && disabledBefore && other && goneMeanwhile);

  EXPECT_FALSE(frame->InModalState());
  frame->BeginModalState();
  frame->BeginModalState();
  EXPECT_TRUE(frame->InModalState());
  for (HWND h : {owned, ownedByOwned, disabledBefore, goneMeanwhile}) EXPECT_FALSE(::IsWindowEnabled(h));
  EXPECT_TRUE(::IsWindowEnabled(frame->m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(other));
  ::DestroyWindow(goneMeanwhile);
  // A window that comes while the state lasts is not the state's to enable.
  HWND later = popup(frame->m_hWnd, WS_DISABLED);

  frame->EndModalState();  // the inner end changes nothing
  EXPECT_TRUE(frame->InModalState());
  EXPECT_FALSE(::IsWindowEnabled(owned));
  frame->EndModalState();
  EXPECT_FALSE(frame->InModalState());
  EXPECT_TRUE(::IsWindowEnabled(owned));
  EXPECT_TRUE(::IsWindowEnabled(ownedByOwned));
  EXPECT_FALSE(::IsWindowEnabled(disabledBefore));
  EXPECT_FALSE(::IsWindowEnabled(later));
  frame->EndModalState();  // one end too many is harmless
  EXPECT_FALSE(frame->InModalState());

  // Again after the state ended: the same windows are disabled.
  frame->BeginModalState();
  EXPECT_FALSE(::IsWindowEnabled(owned));
  frame->EndModalState();
  EXPECT_TRUE(::IsWindowEnabled(owned));

  for (HWND h : {later, other, disabledBefore, ownedByOwned, owned}) ::DestroyWindow(h);
  frame->DestroyWindow();
}

}  // namespace
