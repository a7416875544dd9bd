// Tests of the application base and the standard dialogs under Wine.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include <dlgaccel.h>
#include <guitest.h>
#if VL_HAVE_CFILEDIALOG
#include <stdfiledlg.h>
#endif
#include <stdmodaldlg.h>
#include <stdwinapp.h>
#include <toolhelp.h>

#include "appbase_test_res.h"

#ifndef WM_COMMANDHELP
#define WM_COMMANDHELP 0x0365
#endif

namespace {

class CTestApp : public CStdWinApp {
 public:
  CTestApp() : CStdWinApp("appbase tests") {}
};
// The framework finds its application through this global object, so it must exist before
// AppEnvironment calls AfxWinInit; GetStdApp casts the same object.
CTestApp theApp;

// Stands in for the help program: the system's WinHelp hands each request to the window of
// class "MS_WINHELP" as WM_COPYDATA with a WINHELP block (command at +2, data at +4).
struct HelpCall {
  UINT command;
  DWORD data;
};
// Requests in order of arrival. Tests clear it before the action they check, since closing an
// earlier dialog adds a HELP_QUIT.
std::vector<HelpCall> g_help;

LRESULT CALLBACK HelpWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const COPYDATASTRUCT* cds = (const COPYDATASTRUCT*)lp;
    const BYTE* block = (const BYTE*)cds->lpData;
    // Eight bytes are the least that hold the command at +2 and the four data bytes at +4.
    if (block != NULL && cds->cbData >= 8)
      g_help.push_back({*(const WORD*)(block + 2), *(const DWORD*)(block + 4)});
    return TRUE;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Picks out one command, so that a check for topics is not disturbed by the HELP_QUIT a closing
// dialog sends.
std::vector<HelpCall> HelpCalls(UINT command) {
  std::vector<HelpCall> calls;
  for (const HelpCall& c : g_help)
    if (c.command == command) calls.push_back(c);
  return calls;
}

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(NULL), NULL, ::GetCommandLineA(), SW_SHOW));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HelpWndProc;
    wc.hInstance = ::GetModuleHandleA(NULL);
    wc.lpszClassName = "MS_WINHELP";
    RegisterClassA(&wc);
    // Must exist before a test asks for help, since requests are delivered to a window found by
    // its class name.
    CreateWindowExA(0, "MS_WINHELP", "help stand-in", WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                    wc.hInstance, NULL);
    CWnd* frame = new CWnd;
    ASSERT_TRUE(frame->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)),
                                "appbase test main", WS_OVERLAPPEDWINDOW,
                                CRect(100, 100, 500, 400), NULL, 0));
    theApp.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    vltest::Pump();
  }
  void TearDown() override {
    CWnd* frame = theApp.m_pMainWnd;
    // Cleared before the window goes: the framework ends the program's message loop when the
    // window it knows as the main one is destroyed.
    theApp.m_pMainWnd = NULL;
    if (frame != NULL) {
      frame->DestroyWindow();
      // A plain CWnd does not delete itself when its window is destroyed.
      delete frame;
    }
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Runs steps from a thread timer while a modal loop runs; a step that answers false (its
// window is not there yet) runs again at the next tick.
std::vector<std::function<bool()>> g_steps;
size_t g_step = 0;
UINT_PTR g_timer = 0;
void CALLBACK StepProc(HWND, UINT, UINT_PTR, DWORD) {
  if (g_step < g_steps.size()) {
    // A copy, so the step stays valid even if g_steps changes while it runs. At most one step runs
    // per tick.
    auto step = g_steps[g_step];
    if (step()) ++g_step;
  }
}
void RunSteps(std::vector<std::function<bool()>> steps) {
  g_steps = std::move(steps);
  g_step = 0;
  // Without a window the system picks the timer's id, which StopSteps needs. The timer's messages
  // are dispatched by whatever loop this thread runs, so the steps go on inside DoModal.
  g_timer = SetTimer(NULL, 0, 150, StepProc);
}
// KillTimer leaves a timer message that is already queued; with the list empty, a late StepProc
// finds no step to run.
void StopSteps() {
  KillTimer(NULL, g_timer);
  g_steps.clear();
}

}  // namespace

// --- CStdWinApp ------------------------------------------------------------------------------

TEST(StdWinApp, HelpBaseIsAddedToEveryRequest) {
  EXPECT_EQ(&theApp, GetStdApp());
  EXPECT_EQ(0u, theApp.GetHelpBaseID());  // as constructed
  EXPECT_EQ(0, theApp.ToolHelpEnabled());
  g_help.clear();
  // Topic 17 must arrive as 0x200000 + 17 = 0x200011, and the popup command must get the same
  // base.
  theApp.SetHelpBaseID(0x200000);
  theApp.WinHelp(17, HELP_CONTEXT);
  theApp.WinHelp(5, HELP_CONTEXTPOPUP);
  ASSERT_EQ(2u, g_help.size());
  EXPECT_EQ((UINT)HELP_CONTEXT, g_help[0].command);
  EXPECT_EQ(0x200000u + 17, g_help[0].data);
  EXPECT_EQ((UINT)HELP_CONTEXTPOPUP, g_help[1].command);
  EXPECT_EQ(0x200005u, g_help[1].data);
  // The application object is shared by all tests, so the base goes back to 0.
  theApp.SetHelpBaseID(0);
}

namespace {
// A timer callback carries no context, so the count lives outside the test.
int g_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }
}  // namespace

TEST(StdWinApp, ProcessMessagesPumpsAndKeepsTheQuitMessage) {
  int& seen = g_ticks;
  seen = 0;
  HWND wnd = theApp.m_pMainWnd->m_hWnd;
  UINT_PTR t = SetTimer(NULL, 0, 1, CountTick);
  // Lets the 1 ms timer fall due, so that its message is waiting when ProcessMessages looks.
  Sleep(20);
  PostMessageA(wnd, WM_NULL, 0, 0);
  EXPECT_EQ(1, theApp.ProcessMessages());
  KillTimer(NULL, t);
  EXPECT_GE(seen, 1);
  MSG msg;
  // Other messages may have come in meanwhile; the check is just that the posted WM_NULL is gone.
  EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_NOYIELD) && msg.message == WM_NULL);

  // The exit code 7 has to survive the round trip: the pump removes WM_QUIT, and ProcessMessages
  // posts it again with the same code.
  PostQuitMessage(7);
  EXPECT_EQ(0, theApp.ProcessMessages());
  // The quit message is there again for the program's own loop.
  ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(7u, msg.wParam);
}

TEST(StdWinApp, ToolHelpTextAndVersion) {
  EXPECT_STREQ("Tip of the test control", theApp.GetToolHelp(IDS_TEST_TIP));
  // No string has this id, and a failed load gives an empty text.
  EXPECT_TRUE(theApp.GetToolHelp(4321).IsEmpty());
  DWORD v = GetVersion();
  // GetVersion has the major version in the lowest byte and the minor one above it, the reverse of
  // GetWinVersion: for 6.1 the low word is 0x0106, and the expected value 0x0601.
  EXPECT_EQ((UINT)((v & 0xFF) << 8 | ((v >> 8) & 0xFF)), GetWinVersion());
}

// --- CStdModalDialog -------------------------------------------------------------------------

namespace {
WNDPROC g_editProc = NULL;
int g_editF1 = 0;
// Counts the F1 presses that reach the edit box and passes everything on, so the control behaves
// as before.
LRESULT CALLBACK CountingEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_F1) ++g_editF1;
  return CallWindowProcA(g_editProc, h, msg, wp, lp);
}

// Presses F1 in the edit box of the running test dialog, then closes it.
void PressF1InModalDialog(CStdModalDialog& dlg, bool* hookedInside) {
  g_editF1 = 0;
  RunSteps({
      [=] {
        HWND d = vltest::FindTopWindow("Standard dialog test");
        // The dialog is not up yet; StepProc tries this step again at the next tick.
        if (d == NULL) return false;
        HWND edit = GetDlgItem(d, IDC_TEST_EDIT);
        // The counter goes in before the key is posted, or a key that slipped past the filter
        // would not be counted.
        g_editProc = (WNDPROC)SetWindowLongPtrA(edit, GWLP_WNDPROC, (LONG_PTR)CountingEditProc);
        SetFocus(edit);
        *hookedInside = CStdDlgF1Filter::IsInstalled();
        // Posted, not sent: a sent message goes straight to the window procedure and would bypass
        // the modal loop, where the filter hook sits.
        PostMessageA(edit, WM_KEYDOWN, VK_F1, 0x003B0001);
        return true;
      },
      [] { return true; },
      [] {
        // The empty step before this one leaves a further tick for F1 and the help message posted
        // for it to be handled before the dialog closes.
        PostMessageA(vltest::FindTopWindow("Standard dialog test"), WM_COMMAND, IDOK, 0);
        return true;
      },
  });
  // Returns after the last step has posted IDOK; the steps run from the timer inside this call.
  dlg.DoModal();
  StopSteps();
}
}  // namespace

TEST(StdModalDialog, F1ShowsTheDialogsOwnTopic) {
  theApp.SetHelpBaseID(0x200000);  // not added for a dialog's own help id
  CStdModalDialog dlg(IDD_TEST, theApp.m_pMainWnd);
  dlg.SetHelpID(17);
  g_help.clear();
  bool hooked = false;
  // The hook is there just while DoModal runs: absent here, present inside the dialog, gone again
  // afterwards.
  EXPECT_FALSE(CStdDlgF1Filter::IsInstalled());
  PressF1InModalDialog(dlg, &hooked);
  EXPECT_TRUE(hooked);
  EXPECT_FALSE(CStdDlgF1Filter::IsInstalled());
  std::vector<HelpCall> contexts = HelpCalls(HELP_CONTEXT);
  ASSERT_EQ(1u, contexts.size());
  // 17 and not 0x200011, as the dialog calls the system's help directly instead of through the
  // application.
  EXPECT_EQ(17u, contexts[0].data);
  EXPECT_EQ(0, g_editF1);               // the key does not reach the control
  EXPECT_FALSE(HelpCalls(HELP_QUIT).empty());  // the help window is closed with the dialog
  theApp.SetHelpBaseID(0);
}

TEST(StdModalDialog, F1WithoutHelpIdDoesNothing) {
  CStdModalDialog dlg(IDD_TEST, theApp.m_pMainWnd);
  g_help.clear();
  bool hooked = false;
  PressF1InModalDialog(dlg, &hooked);
  EXPECT_TRUE(HelpCalls(HELP_CONTEXT).empty());
  // Without a topic F1 is still swallowed by the filter; it does not fall through to the control.
  EXPECT_EQ(0, g_editF1);
}

TEST(StdModalDialog, ItemHelpers) {
  class CModeless : public CStdModalDialog {
   public:
    CModeless() : CStdModalDialog() {}
  } dlg;
  // Create makes the dialog modeless, so the item helpers are tested with no modal loop and no F1
  // filter.
  ASSERT_TRUE(dlg.Create(IDD_TEST, theApp.m_pMainWnd));
  dlg.SetDlgItemText(IDC_TEST_EDIT, "hello");
  EXPECT_STREQ("hello", dlg.GetDlgItemString(IDC_TEST_EDIT));
  EXPECT_EQ(5, dlg.GetDlgItemLength(IDC_TEST_EDIT));
  // No control has the id 9999: the helpers answer with an empty text or 0 instead of failing.
  EXPECT_TRUE(dlg.GetDlgItemString(9999).IsEmpty());
  EXPECT_EQ(0, dlg.GetDlgItemLength(9999));
  EXPECT_EQ(0, dlg.IsDlgItemEnabled(IDC_TEST_DISABLED));
  // The answer is the state before the call, so the same call gives nonzero here and 0 two lines
  // further on, when the control is already enabled.
  EXPECT_NE(0, dlg.EnableDlgItem(IDC_TEST_DISABLED, 1));  // it was disabled
  EXPECT_EQ(1, dlg.IsDlgItemEnabled(IDC_TEST_DISABLED));
  EXPECT_EQ(0, dlg.EnableDlgItem(IDC_TEST_DISABLED, 1));
  EXPECT_EQ(0, dlg.EnableDlgItem(9999, 1));
  EXPECT_EQ(0, dlg.IsDlgItemEnabled(9999));
  dlg.DestroyWindow();
}

TEST(DisableF1Dialog, AnswersHelpRequestsWithoutHelp) {
  CDisableF1Dialog dlg(IDD_TEST);
  ASSERT_TRUE(dlg.Create(IDD_TEST, NULL));
  g_help.clear();
  // Sent directly to the dialog, which shows its own answer: handled, yet with no topic requested.
  EXPECT_EQ(TRUE, (BOOL)dlg.SendMessage(WM_COMMANDHELP, 0, 0));
  EXPECT_TRUE(HelpCalls(HELP_CONTEXT).empty());
  dlg.DestroyWindow();
}

// --- CDialogAccelerator ----------------------------------------------------------------------

TEST(DialogAccelerator, EditingKeysStayWithTheEditBox) {
  class CCommandDialog : public CDialog {
   public:
    std::vector<UINT> commands;
    // Records the command ids the dialog receives; a translated accelerator arrives here as
    // WM_COMMAND with its id in the low word.
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
      commands.push_back(LOWORD(wp));
      return CDialog::OnCommand(wp, lp);
    }
  } dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST, theApp.m_pMainWnd));
  dlg.ShowWindow(SW_SHOW);
  CDialogAccelerator accel;
  HWND edit = dlg.GetDlgItem(IDC_TEST_EDIT)->m_hWnd;
  HWND button = dlg.GetDlgItem(IDC_TEST_BUTTON)->m_hWnd;
  MSG del = {edit, WM_KEYDOWN, VK_DELETE, 0x00530001};
  ::SetFocus(edit);
  EXPECT_EQ(0, accel.TranslateDialogAccelerator(dlg.m_hWnd, &del));  // no table yet

  ASSERT_TRUE(accel.SetAcceleratorTable(::GetModuleHandleA(NULL), IDR_TEST_ACCEL));
  // The edit box keeps the six editing keys but gives up F5, which is not among them. On the
  // button Delete is translated, because the focus is not in an edit box. The mouse message
  // carries the same wParam as Delete and must be turned away by its message number.
  struct {
    HWND focus;
    UINT message;
    WPARAM key;
    int translated;
  } cases[] = {
      {edit, WM_KEYDOWN, VK_DELETE, 0}, {edit, WM_KEYDOWN, VK_BACK, 0},
      {edit, WM_KEYDOWN, VK_HOME, 0},   {edit, WM_KEYDOWN, VK_END, 0},
      {edit, WM_KEYDOWN, VK_LEFT, 0},   {edit, WM_KEYDOWN, VK_RIGHT, 0},
      {edit, WM_KEYDOWN, VK_F5, 1},     {button, WM_KEYDOWN, VK_DELETE, 1},
      {button, WM_MOUSEMOVE, VK_DELETE, 0},
  };
  for (const auto& c : cases) {
    ::SetFocus(c.focus);
    // The focus decides, not the window in the message; the two agree here, as they would for a
    // real key.
    MSG msg = {c.focus, c.message, c.key, 0x00010001};
    dlg.commands.clear();
    EXPECT_EQ(c.translated, accel.TranslateDialogAccelerator(dlg.m_hWnd, &msg))
        << "key " << c.key << (c.focus == edit ? " in the edit box" : " on the button");
    vltest::Pump();
    if (c.translated) {
      // Exactly one command: a translated key must not trigger twice, and the id shows which entry
      // of the table matched.
      ASSERT_EQ(1u, dlg.commands.size());
      EXPECT_EQ(c.key == VK_F5 ? (UINT)IDM_TEST_REFRESH : (UINT)IDM_TEST_DELETE, dlg.commands[0]);
    }
  }
  dlg.DestroyWindow();
}

#if VL_HAVE_CFILEDIALOG
// --- CStdFileDialog --------------------------------------------------------------------------

namespace {
// Makes the filter helpers callable from the tests, whatever their access in the base class.
class CTestFileDialog : public CStdFileDialog {
 public:
  using CStdFileDialog::CStdFileDialog;
  using CStdFileDialog::GetDefExtension;
  using CStdFileDialog::GetFilterString;
};

// GetTempPathA ends its answer with a backslash, so the name can follow directly. A folder that
// already exists is used as it is.
std::string FreshDir(const char* name) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string dir = std::string(tmp) + name;
  CreateDirectoryA(dir.c_str(), NULL);
  return dir;
}

// Leaves an empty file; one from an earlier run is replaced.
void Touch(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  CloseHandle(h);
}
}  // namespace

TEST(StdFileDialog, PreselectsTheTypeOfTheDefaultExtension) {
  // The constructor alone picks the type, so these dialogs need not be shown. Entries count from
  // 1, and 0 means that none was chosen.
  CTestFileDialog one(TRUE, "wav", NULL, 0, "Onda (*.wav)|*.wav||");
  EXPECT_EQ(1u, one.m_ofn.nFilterIndex);

  CTestFileDialog three(FALSE, "WAV", NULL, OFN_OVERWRITEPROMPT,
                        "Text (*.txt)|*.txt|Wave (*.wav)|*.wav|All (*.*)|*.*||");
  // The comparison ignores case: "WAV" matches the second pattern, "*.wav". The third, "*.*", is
  // passed over because a wildcard follows its dot.
  EXPECT_EQ(2u, three.m_ofn.nFilterIndex);
  // Asking before overwriting also brings the demand that the path exists.
  EXPECT_TRUE(three.m_ofn.Flags & OFN_PATHMUSTEXIST);
  EXPECT_STREQ("*.txt", three.GetFilterString(1));
  EXPECT_STREQ("*.*", three.GetFilterString(3));
  // One past the last entry: the walk through the filter stops at its closing empty string.
  EXPECT_EQ(nullptr, three.GetFilterString(4));
  EXPECT_STREQ("txt", three.GetDefExtension(1));
  // The fallback is the extension given to the constructor, in its own spelling.
  EXPECT_STREQ("WAV", three.GetDefExtension(3));  // "*.*" names no extension

  CTestFileDialog none(TRUE, "fax", NULL, 0, "Text (*.txt)|*.txt||");
  // No pattern names "fax", so the index stays 0 and the choice is left to the dialog.
  EXPECT_EQ(0u, none.m_ofn.nFilterIndex);
  CTestFileDialog noFilter(TRUE, "fax", NULL, 0, NULL);
  EXPECT_EQ(nullptr, noFilter.GetFilterString(1));
}

TEST(StdFileDialog, MultipleSelectionListsEveryPath) {
  std::string dir = FreshDir("appbase multi");
  const char* names[] = {"a b.txt", "c.txt", "long name with blanks.txt"};
  for (const char* n : names) Touch(dir + "\\" + n);

  CTestFileDialog dlg(TRUE, "txt", NULL, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER,
                      "Text (*.txt)|*.txt||", theApp.m_pMainWnd);
  // The structure keeps a pointer into `dir`, which therefore has to outlive DoModal.
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  dlg.m_ofn.lpstrTitle = "Pick several";
  RunSteps({
      [] {
        HWND d = vltest::FindTopWindow("Pick several");
        if (d == NULL) return false;
        HWND name = vltest::Control(d, 0x47c);  // the file name combo box
        if (name == NULL) name = vltest::Control(d, 0x480);
        // The quotes keep names with blanks apart; without them the dialog could not tell where
        // one name ends.
        SetWindowTextA(name, "\"a b.txt\" \"c.txt\" \"long name with blanks.txt\"");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        return true;
      },
      [] {
        static int ticks = 0;  // still open after a while: give up
        // The step repeats for 20 ticks of 150 ms, about 3 seconds. A dialog that is still open is
        // then cancelled, so the test fails on the result instead of hanging in DoModal.
        if (++ticks < 20) return false;
        ticks = 0;
        HWND d = vltest::FindTopWindow("Pick several");
        if (d) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  INT_PTR result = dlg.DoModal();
  StopSteps();
  ASSERT_EQ(IDOK, result);
  std::vector<std::string> paths;
  // The buffer holds the folder, then the names. GetFirstName steps past the folder to the first
  // name, GetNextName moves on until the empty name that ends the list, and GetPathName joins the
  // folder with the current name.
  for (int more = dlg.GetFirstName(); more; more = dlg.GetNextName())
    paths.push_back((const char*)dlg.GetPathName());
  ASSERT_EQ(3u, paths.size());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dir + "\\" + names[i], paths[i]);
}

TEST(StdFileDialog, SingleSelectionOfAMultipleDialog) {
  std::string dir = FreshDir("appbase single");
  Touch(dir + "\\only one.txt");
  // The dialog allows several files but gets one, so the buffer holds a full path and no separate
  // folder.
  CTestFileDialog dlg(TRUE, "txt", NULL, OFN_ALLOWMULTISELECT | OFN_EXPLORER,
                      "Text (*.txt)|*.txt||", theApp.m_pMainWnd);
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  dlg.m_ofn.lpstrTitle = "Pick one";
  RunSteps({
      [] {
        HWND d = vltest::FindTopWindow("Pick one");
        if (d == NULL) return false;
        HWND name = vltest::Control(d, 0x47c);
        if (name == NULL) name = vltest::Control(d, 0x480);
        SetWindowTextA(name, "only one.txt");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        return true;
      },
      [] {
        // As in the test above, this limits how long a dialog that does not close can hold up the
        // run.
        static int ticks = 0;  // still open after a while: give up
        if (++ticks < 20) return false;
        ticks = 0;
        HWND d = vltest::FindTopWindow("Pick one");
        if (d) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  INT_PTR result = dlg.DoModal();
  StopSteps();
  ASSERT_EQ(IDOK, result);
  // With no second string in the buffer the read position stays at 0, and GetPathName leaves the
  // answer to the base class.
  EXPECT_EQ(1, dlg.GetFirstName());
  EXPECT_EQ(dir + "\\only one.txt", std::string(dlg.GetPathName()));
  // The byte after the path's end is already the empty name that closes the list.
  EXPECT_EQ(0, dlg.GetNextName());
}

#endif  // VL_HAVE_CFILEDIALOG

// --- CToolHelp -------------------------------------------------------------------------------

namespace {
// One pass of the tip sequence; false (with the step that failed) when another program took
// the activation or the cursor meanwhile (the test programs share one desktop).
bool TipSequence(int pass, std::string* failed) {
  CWnd* main = theApp.m_pMainWnd;
  main->SetActiveWindow();  // this thread's active window; other programs keep the foreground
  vltest::Pump();
  CRect rect;
  main->GetWindowRect(&rect);
  // The two halves of the main window play two neighbouring controls.
  CRect left(rect.left, rect.top, rect.CenterPoint().x, rect.bottom);
  CRect right(rect.CenterPoint().x, rect.top, rect.right, rect.bottom);
  // Shifted by one pixel per pass, so a repeated pass moves the cursor to a new place. With the
  // window from 100 to 500 the halves have their centres at 200 and 400, and pass 1 uses 201 and
  // 401.
  CPoint inLeft = left.CenterPoint() + CPoint(pass, 0), inRight = right.CenterPoint() + CPoint(pass, 0);

  SetCursorPos(inLeft.x, inLeft.y);
  CToolHelp::StartHelp(IDS_TEST_TIP, &left, NULL, 0);
  // The comma stores the name of the step and then returns false, which lets the caller try
  // another pass.
  if (CToolHelp::GetHelpState() != CToolHelp::Waiting) return *failed = "waiting", false;
  // Waiting can also end in a state other than Showing, for instance when the cursor was moved
  // away, so the new state is checked as well.
  if (!vltest::PumpUntil([] { return CToolHelp::GetHelpState() != CToolHelp::Waiting; }, 5000) ||
      CToolHelp::GetHelpState() != CToolHelp::Showing)
    return *failed = "showing after the rest", false;
  HWND tip = CToolHelp::GetHelpWindow();
  if (tip == NULL || !IsWindowVisible(tip)) return *failed = "tip window", false;
  // A wrong text is no disturbance from outside: it fails the test at once and is not retried.
  EXPECT_EQ("Tip of the test control", vltest::GetText(tip));

  // Leaving the rectangle: grace; the neighbour's tip then comes at once.
  SetCursorPos(inRight.x, inRight.y);
  if (!vltest::PumpUntil([] { return CToolHelp::GetHelpState() != CToolHelp::Showing; }, 3000) ||
      CToolHelp::GetHelpState() != CToolHelp::Grace)
    return *failed = "grace", false;
  // In the grace state the old tip is already gone, though the sequence has not yet returned to
  // Idle.
  EXPECT_EQ(nullptr, CToolHelp::GetHelpWindow());
  CToolHelp::StartHelp(IDS_TEST_TIP, &right, NULL, 0);
  // No messages are pumped since StartHelp, so the tip must have come from the call itself,
  // without a new rest period.
  if (CToolHelp::GetHelpState() != CToolHelp::Showing) return *failed = "neighbour at once", false;
  EXPECT_NE(nullptr, CToolHelp::GetHelpWindow());
  return true;
}
}  // namespace

TEST(ToolHelp, TipAfterRestingAndAtOnceForANeighbour) {
  CWnd* main = theApp.m_pMainWnd;
  CRect rect;
  main->GetWindowRect(&rect);
  theApp.EnableToolHelp(0);
  SetCursorPos(rect.left + 5, rect.top + 5);
  // The call is made with the cursor inside the rectangle, so the switch is what keeps the state
  // at Idle.
  CToolHelp::StartHelp(IDS_TEST_TIP, &rect, NULL, 0);
  EXPECT_EQ((UINT)CToolHelp::Idle, CToolHelp::GetHelpState());  // tool help is off

  theApp.EnableToolHelp(1);
  std::string failed;
  bool done = false;
  // The first undisturbed pass is enough; up to five are tried, and the test fails if none gets
  // through.
  for (int pass = 1; pass <= 5 && !done; ++pass) {
    done = TipSequence(pass, &failed);
    // Ends the tip after a failed pass too, so the next one starts from Idle and not from a
    // half-finished sequence.
    CToolHelp::EndHelp();
  }
  EXPECT_TRUE(done) << "last failed step: " << failed;
  EXPECT_EQ((UINT)CToolHelp::Idle, CToolHelp::GetHelpState());
  EXPECT_EQ(nullptr, CToolHelp::GetHelpWindow());
  theApp.EnableToolHelp(0);
}

TEST(ToolHelp, TipWindowPlacement) {
  // Type 1 puts the right edge at the point, type 2 the bottom edge, and type 3 both; with 0 the
  // tip extends right and down from the point.
  struct {
    UINT type;
    bool rightAt, bottomAt;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const auto& c : cases) {
    CToolHelpWnd wnd;
    CPoint at(300, 300);
    ASSERT_TRUE(wnd.Create("Some tip", at, c.type));
    CRect r;
    wnd.GetWindowRect(&r);
    // For a tip 80 wide at x = 300, the right edge is 380 with type 0 and 300 with type 1.
    EXPECT_EQ(c.rightAt ? at.x : at.x + r.Width(), r.right) << c.type;
    EXPECT_EQ(c.bottomAt ? at.y : at.y + r.Height(), r.bottom) << c.type;
    // An empty window could pass the edge checks, so the width has to show that the text was
    // measured.
    EXPECT_GT(r.Width(), 10);
    wnd.DestroyWindow();
  }
}
