// Dialogs: the modal loop (message filter, idle messages), a DLL's dialog from the DLL's
// resources, data exchange both ways, validation messages with the focus put back, and a
// modeless dialog that deletes itself.
#include "afxwin.h"
#include "guitest.h"
#include "sampledll.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs real dialogs on the test's thread and checks them through their window handles.
// CExchangeDialog carries one field for each kind of exchange; DialogTest creates it modeless, so
// tests can call UpdateData directly with no modal loop. The modal tests block inside DoModal or
// the DLL's call, so something that runs within that loop, an idle handler or a timer, has to end
// the dialog. The last test sends the colour messages itself and looks at the brush and the device
// context that come back.
class CExchangeDialog : public CDialog {
 public:
  CExchangeDialog() : CDialog(IDD_DDX) {}
  CString m_strName;
  int m_nCount = 0;
  double m_dRatio = 0;
  int m_nOption = 0;
  int m_nRadio = -1;
  int m_nList = -1;
  CString m_strCombo;
  UINT m_nAfter = 0;
  int m_nMaxName = 40;

 protected:
  // The lists are filled before the base call, because that call copies the members into the
  // controls: selecting index 1 or "blue" needs the items to be there.
  BOOL OnInitDialog() override {
    CListBox* pList = (CListBox*)GetDlgItem(IDC_LIST);
    CComboBox* pCombo = (CComboBox*)GetDlgItem(IDC_COMBO);
    for (const char* s : {"red", "green", "blue"}) {
      pList->AddString(s);
      pCombo->AddString(s);
    }
    return CDialog::OnInitDialog();
  }
  // Used in both directions. Each range or length check stands right after the exchange of its own
  // field, so a refusal puts the focus on that control. A refusal also ends the exchange, and the
  // fields further down keep their old values.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, m_nMaxName);
    DDX_Text(pDX, IDC_COUNT, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, 99);
    DDX_Text(pDX, IDC_RATIO, m_dRatio);
    DDV_MinMaxDouble(pDX, m_dRatio, 0, 200);
    DDX_Check(pDX, IDC_OPTION, m_nOption);
    DDX_Radio(pDX, IDC_RADIO1, m_nRadio);
    DDX_LBIndex(pDX, IDC_LIST, m_nList);
    DDX_CBString(pDX, IDC_COMBO, m_strCombo);
    DDX_Text(pDX, IDC_AFTER, m_nAfter);
  }
};

class DialogTest : public ::testing::Test {
 protected:
  // The members are set before Create, since creation copies them into the controls.
  void SetUp() override {
    dlg.m_strName = "Ada";
    dlg.m_nCount = 12;
    dlg.m_dRatio = 1.5;
    dlg.m_nOption = 1;
    dlg.m_nRadio = 2;
    dlg.m_nList = 1;
    dlg.m_strCombo = "blue";
    // This is above 2147483647, the largest int, so it survives only if the field is handled as
    // unsigned.
    dlg.m_nAfter = 4000000000u;
    ASSERT_TRUE(dlg.Create(IDD_DDX));
  }
  // Only the window goes here; the dialog object is a member of the fixture and ends with it.
  void TearDown() override { dlg.DestroyWindow(); }
  CExchangeDialog dlg;
};

TEST_F(DialogTest, ExchangeFillsTheControlsAndReadsThemBack) {
  HWND h = dlg.m_hWnd;
  EXPECT_EQ("Ada", vltest::GetText(h, IDC_NAME));
  EXPECT_EQ("12", vltest::GetText(h, IDC_COUNT));
  EXPECT_EQ("1.5", vltest::GetText(h, IDC_RATIO));
  EXPECT_TRUE(vltest::IsChecked(h, IDC_OPTION));
  EXPECT_FALSE(vltest::IsChecked(h, IDC_RADIO1));
  // The radio value counts from 0 within the group, so 2 checks the third button.
  EXPECT_TRUE(vltest::IsChecked(h, IDC_RADIO3));
  EXPECT_EQ(1, (int)::SendDlgItemMessageA(h, IDC_LIST, LB_GETCURSEL, 0, 0));
  // The box keeps the order of insertion, red 0, green 1, blue 2; a sorted one would have "blue"
  // at 0.
  EXPECT_EQ(2, (int)::SendDlgItemMessageA(h, IDC_COMBO, CB_GETCURSEL, 0, 0));
  EXPECT_EQ("4000000000", vltest::GetText(h, IDC_AFTER));

  vltest::SetText(h, IDC_NAME, "Grace Hopper");
  vltest::SetText(h, IDC_COUNT, " -0 ");
  vltest::SetText(h, IDC_COUNT, "98");
  vltest::SetText(h, IDC_RATIO, "199.25");
  vltest::Click(h, IDC_OPTION);
  vltest::Click(h, IDC_RADIO1);
  vltest::ChooseIndex(h, IDC_LIST, 2);
  vltest::ChooseItem(h, IDC_COMBO, "red");
  vltest::SetText(h, IDC_AFTER, "0");
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_STREQ("Grace Hopper", dlg.m_strName);
  EXPECT_EQ(98, dlg.m_nCount);
  EXPECT_DOUBLE_EQ(199.25, dlg.m_dRatio);
  // The option began at 1, so one click clears it.
  EXPECT_EQ(0, dlg.m_nOption);
  EXPECT_EQ(0, dlg.m_nRadio);
  EXPECT_EQ(2, dlg.m_nList);
  EXPECT_STREQ("red", dlg.m_strCombo);
  EXPECT_EQ(0u, dlg.m_nAfter);
}

struct RefusedCase {
  int nIDC;
  const char* text;
  const char* message;
};

TEST_F(DialogTest, ValidationRefusesWithTheFrameworksMessageAndFocusesTheControl) {
  const RefusedCase cases[] = {
      {IDC_COUNT, "abc", "Please enter an integer."},
      {IDC_COUNT, "12x", "Please enter an integer."},
      {IDC_COUNT, "", "Please enter an integer."},
      {IDC_COUNT, "100", "Please enter an integer between 1 and 99."},
      {IDC_COUNT, "0", "Please enter an integer between 1 and 99."},
      {IDC_RATIO, "-1", "Please enter a number between 0 and 200."},
      {IDC_RATIO, "many", "Please enter a number."},
      {IDC_AFTER, "-5", "Please enter a positive integer."},
      {IDC_NAME, "This name is far longer than forty characters, surely", "Please enter no more than 40 characters."},
  };
  for (const RefusedCase& c : cases) {
    // A refused exchange may have stored the fields before the failing one: start afresh.
    dlg.m_strName = "Ada";
    dlg.m_nCount = 12;
    dlg.m_dRatio = 1.5;
    dlg.m_nAfter = 1;
    // Writing the good values back also clears the bad text of the previous case, which would
    // otherwise be refused first.
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    // A new recorder for each case keeps the count at exactly one box: a refusal must not ask
    // twice.
    vltest::MessageBoxRecorder boxes;
    vltest::SetText(dlg.m_hWnd, c.nIDC, c.text);
    EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.text;
    ASSERT_EQ(1u, boxes.Boxes().size()) << c.text;
    EXPECT_EQ(c.message, boxes.Boxes()[0].text);
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, c.nIDC), ::GetFocus()) << c.text;
  }
}

TEST_F(DialogTest, NextAndGotoDlgCtrlMoveTheFocus) {
  dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_COUNT));
  EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDC_COUNT), ::GetFocus());
  dlg.NextDlgCtrl();
  // The move follows the dialog's tab order, in which the ratio comes right after the count.
  EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDC_RATIO), ::GetFocus());
  dlg.PrevDlgCtrl();
  EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDC_COUNT), ::GetFocus());
}

TEST_F(DialogTest, DisablingTheFocusedControlHandsTheFocusOn) {
  HWND name = ::GetDlgItem(dlg.m_hWnd, IDC_NAME);
  // The focused button disables itself: the next control takes the focus (after Cancel,
  // the first one), and Enter reaches the default button again.
  dlg.GotoDlgCtrl(dlg.GetDlgItem(IDCANCEL));
  ASSERT_EQ(::GetDlgItem(dlg.m_hWnd, IDCANCEL), ::GetFocus());
  dlg.GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDCANCEL)));
  EXPECT_EQ(name, ::GetFocus());
  // The low word of the answer holds the default button's id.
  EXPECT_EQ(IDOK, LOWORD(dlg.SendMessage(DM_GETDEFID)));
  // A control disabled without the focus leaves it where it is.
  dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_COUNT));
  dlg.GetDlgItem(IDC_RATIO)->EnableWindow(FALSE);
  EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDC_COUNT), ::GetFocus());
  dlg.GetDlgItem(IDC_RATIO)->EnableWindow(TRUE);
  dlg.GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
}

// A dialog that owns itself: Cancel destroys the window, and the last message of the window
// deletes the object. It must therefore be made with new. The destructor reports through a flag
// that has to outlive the dialog.
class CModelessDialog : public CDialog {
 public:
  explicit CModelessDialog(bool* pDeleted) : m_pDeleted(pDeleted) {}
  ~CModelessDialog() override { *m_pDeleted = true; }

 protected:
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override { delete this; }
  bool* m_pDeleted;
};

TEST(Modeless, DeletesItselfWhenClosed) {
  bool bDeleted = false;
  CModelessDialog* pDlg = new CModelessDialog(&bDeleted);
  ASSERT_TRUE(pDlg->Create(IDD_MODELESS));
  // The handle is kept apart because pDlg must not be used after the click.
  HWND hDlg = pDlg->m_hWnd;
  ASSERT_TRUE(::IsWindowVisible(hDlg));
  vltest::Click(hDlg, IDCANCEL);
  EXPECT_TRUE(bDeleted);
  EXPECT_FALSE(::IsWindow(hDlg));
}

// A modal dialog of the test program that records what its loop shows it.
class CModalProbe : public CDialog {
 public:
  CModalProbe() : CDialog(IDD_MODELESS) {}
  int m_nKickIdle = 0;

 protected:
  // Closes the dialog from its first idle call, when the count is 0. The command is posted, not
  // sent, so it travels through the modal loop under test. Returning FALSE asks for no more idle
  // calls in this round.
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM lCount) {
    m_nKickIdle++;
    if (lCount == 0) PostMessage(WM_COMMAND, IDOK);
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalProbe, CDialog)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

int g_nDialogFilterCalls = 0;
HHOOK g_hFilterHook = NULL;
// Counts the messages offered with the dialog code and passes every call on, so other hooks still
// work.
LRESULT CALLBACK FilterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX) g_nDialogFilterCalls++;
  return ::CallNextHookEx(g_hFilterHook, code, wParam, lParam);
}

TEST(Modal, OwnLoopCallsTheMessageFilterAndIdles) {
  g_nDialogFilterCalls = 0;
  // The hook covers this thread alone, and is in place before the loop starts.
  g_hFilterHook = ::SetWindowsHookExA(WH_MSGFILTER, FilterHook, NULL, ::GetCurrentThreadId());
  CModalProbe dlg;
  EXPECT_EQ(IDOK, dlg.DoModal());
  ::UnhookWindowsHookEx(g_hFilterHook);
  EXPECT_GT(dlg.m_nKickIdle, 0);
  EXPECT_GT(g_nDialogFilterCalls, 0);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST(Modal, MissingTemplateAnswersMinusOne) {
  // No template has this number, so no window is made and DoModal fails instead of waiting.
  CDialog dlg(9999);
  EXPECT_EQ(-1, dlg.DoModal());
}

// Runs from the timer while SampleRunDialog blocks the test, and returns until a dialog shows up.
// It accepts the program's dialog too, so if the wrong resources are used the test fails on the
// result string instead of hanging.
void CALLBACK ClickDllDialog(HWND, UINT, UINT_PTR nID, DWORD) {
  HWND hDlg = vltest::FindTopWindow("Sample DLL Dialog");
  if (hDlg == NULL) hDlg = vltest::FindTopWindow("Test Program Dialog");
  if (hDlg != NULL) {
    ::KillTimer(NULL, nID);
    vltest::Click(hDlg, IDOK);
  }
}

TEST(Modal, DllDialogComesFromTheDllsResources) {
  char result[256] = "";
  // With no window the system picks the timer's id, so the returned value is the one to kill.
  UINT_PTR nTimer = ::SetTimer(NULL, 0, 30, ClickDllDialog);
  int nResult = SampleRunDialog(result, sizeof(result));
  ::KillTimer(NULL, nTimer);
  EXPECT_EQ(IDOK, nResult);
  EXPECT_STREQ("Sample DLL Dialog|Text from the sample DLL|Sample DLL", result);
  // Back in the program's module state.
  EXPECT_STREQ("Framework Tests", AfxGetAppName());
}

}  // namespace

// The application's dialog colours: the dialog and its static texts are painted in them once
// chosen, and a second choice replaces the first.
TEST(DialogColors, TheApplicationsColoursPaintItsDialogs) {
  CDialog* pDlg = new CDialog;
  ASSERT_TRUE(pDlg->Create(IDD_MODELESS));
  HDC dc = ::GetDC(pDlg->m_hWnd);
  auto brushColor = [](HBRUSH b) {
    LOGBRUSH lb = {};
    return ::GetObject(b, sizeof lb, &lb) == sizeof lb ? lb.lbColor : CLR_INVALID;
  };
  // The second round shows that the new brush replaces the first instead of the old one being
  // kept.
  for (COLORREF bk : {RGB(10, 200, 30), RGB(250, 240, 10)}) {
    AfxGetApp()->SetDialogBkColor(bk, RGB(0, 0, 128));
    // The message is sent directly and answers with the background brush. The text and background
    // colours are set on the device context passed with it, which is why they are read from dc
    // below.
    HBRUSH b = (HBRUSH)::SendMessage(pDlg->m_hWnd, WM_CTLCOLORDLG, (WPARAM)dc, (LPARAM)pDlg->m_hWnd);
    EXPECT_EQ(brushColor(b), bk);
    b = (HBRUSH)::SendMessage(pDlg->m_hWnd, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)pDlg->m_hWnd);
    EXPECT_EQ(brushColor(b), bk);
    EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 128));
    EXPECT_EQ(::GetBkColor(dc), bk);
  }
  // Back to the system's dialog colour for the tests after this one.
  AfxGetApp()->SetDialogBkColor(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWTEXT));
  ::ReleaseDC(pDlg->m_hWnd, dc);
  pDlg->DestroyWindow();
  // A plain CDialog does not delete itself when its window goes.
  delete pDlg;
}
