// Handing faxes to the viewer: the first View starts the viewer's program with "/s" and the
// quoted document, the next reaches the running viewer by DDE; the chooser of a task's
// documents. The viewer is the real VLVIEW32, and a recording stand-in
// (mainapp_viewerstandin) where the command line and the viewer's answers are looked at.
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "cfgids.h"
#include "faxfile.h"
#include "guitest.h"
#include "inbox/inboxres.h"
#include "inbox/viewfax.h"
#include "inboxtest.h"
#include "inboxwnd.h"
#include "mainapp.h"
#include "mainenv.h"
#include "recvstore.h"
#include "simapi.h"
#include "testfiles.h"
#include "textfit.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

// A comma or a parenthesis in the path would cut the argument of open(...), so the rows that have
// one expect quotes in the DDE command; a blank alone, as in "C:\My Faxes", needs none there. The
// command line is different: it quotes the document in each row.
TEST(ViewerCommand, ThePathIsQuotedWhereTheCommandsSyntaxWouldCutIt) {
  const struct {
    const char* path;
    const char* command;
    const char* line;
  } cases[] = {
      {"C:\\FAX\\RECV001.FAX", "open(C:\\FAX\\RECV001.FAX,)", "VLVIEW32.exe /s \"C:\\FAX\\RECV001.FAX\""},
      {"C:\\My Faxes\\a.FAX", "open(C:\\My Faxes\\a.FAX,)", "VLVIEW32.exe /s \"C:\\My Faxes\\a.FAX\""},
      {"C:\\in,out\\a.FAX", "open(\"C:\\in,out\\a.FAX\",)", "VLVIEW32.exe /s \"C:\\in,out\\a.FAX\""},
      {"C:\\x (2)\\a.FAX", "open(\"C:\\x (2)\\a.FAX\",)", "VLVIEW32.exe /s \"C:\\x (2)\\a.FAX\""},
  };
  // The path is streamed into both expectations so that a failure names its row.
  for (const auto& c : cases) {
    EXPECT_EQ(std::string((const char*)ViewerOpenCommand(c.path)), c.command) << c.path;
    EXPECT_EQ(std::string((const char*)ViewerCommandLine("VLVIEW32.exe", c.path)), c.line) << c.path;
  }
  // A program in a folder with blanks is quoted too.
  EXPECT_EQ(std::string((const char*)ViewerCommandLine("C:\\Program Files\\V\\VLVIEW32.exe", "a.fax")),
            "\"C:\\Program Files\\V\\VLVIEW32.exe\" /s \"a.fax\"");
}

class ViewerHandOff : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-viewfax");
  }
  void SetUp() override {
    maintest::ResetConfig();
    ASSERT_TRUE(inboxtest::UseSimulatorStore());
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    // The process id keeps concurrent runs apart. The name is the same for all tests of one run,
    // so the old file is deleted: a leftover "ready" or "start" line would satisfy the next test's
    // waits.
    log_ = std::string(tmp) + "vlviewer-" + std::to_string(GetCurrentProcessId()) + ".log";
    DeleteFileA(log_.c_str());
    // The viewer inherits the environment of the process that starts it, so this must be set
    // before the first View.
    SetEnvironmentVariableA("VL_VIEWER_LOG", log_.c_str());
    SetConfigString(CFGSTR_VIEWER_PROGRAM, (maintest::BinFolder() + "mainapp_viewerstandin.exe").c_str(), 0);
  }
  // The viewers have to be gone before the next test, because one that still serves the DDE name
  // would take that test's first document and no new process would start. This runs after a failed
  // assertion too, so inbox_ may still be null.
  void TearDown() override {
    if (inbox_ && ::IsWindow(hwnd_)) inbox_->DestroyWindow();
    EndViewers();
    inboxtest::EmptyStore();
    SetEnvironmentVariableA("VL_VIEWER_LOG", nullptr);
  }
  // Reads the log anew on each call, so it can be polled. It returns what follows the kind and one
  // blank: "start 1234 VLVIEW32.exe" gives "1234 VLVIEW32.exe". A "ready" line carries no text and
  // gives an empty string, so callers look at the number of entries.
  std::vector<std::string> Lines(const char* kind) {
    std::vector<std::string> out;
    std::istringstream in(vltest::ReadText(log_));
    std::string line;
    const std::string prefix = std::string(kind) + " ";
    while (std::getline(in, line))
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }
  void EndViewers() {
    for (const std::string& start : Lines("start")) {
      // strtoul stops at the blank after the process id, so the command line behind it is ignored.
      // A viewer that has already ended may give no handle and is skipped.
      HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, (DWORD)strtoul(start.c_str(), nullptr, 10));
      if (!p) continue;
      TerminateProcess(p, 0);
      // TerminateProcess only starts the ending; the wait, at most 5 seconds, lets the process and
      // its DDE service really go.
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
  }
  // Writes a minimal fax: one page with a single line, 1728 pixels wide.
  void MakeFax(const std::string& path) {
    CFaxFile doc;
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 98};
    doc.SetResolution(res);
    doc.SetImageWidth(1728);
    ASSERT_TRUE(doc.OpenPage(1, 1));
    int white[] = {0, 1728};
    doc.WritePageLine(white, 1);
    doc.SetPageHeight(1);
    ASSERT_TRUE(doc.ClosePage());
    ASSERT_TRUE(doc.Close());
  }
  // Two faxes delivered by the line simulator, listed in a new inbox window.
  void DeliverTwoFaxes(const char* a, const char* b, CInboxItem** pa, CInboxItem** pb) {
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    // The name goes into the delivery as well as into the source file's name; Listed later finds
    // the inbox item by it.
    for (const char* name : {a, b}) {
      const std::string source = std::string(tmp) + "vlview-" + name + ".fax";
      MakeFax(source);
      ASSERT_GT(SimDeliver(FAPI_KIND_FAX, source.c_str(), 20, name, "1", "", 0), 0);
    }
    // The window is opened after both deliveries.
    inbox_ = static_cast<CInboxWindow*>(CListWindow::Open(kInBoxUIProperty, NULL));
    ASSERT_TRUE(inbox_);
    hwnd_ = inbox_->m_hWnd;
    *pa = Listed(a);
    *pb = Listed(b);
    // An ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // before they use the two pointers.
    ASSERT_TRUE(*pa && *pb);
  }
  CInboxItem* Listed(const std::string& name) {
    for (CInboxItem* i : inbox_->ListedItems())
      if (std::string((const char*)i->GetName()) == name) return i;
    return nullptr;
  }
  // Sets the state of every row, not just the wanted one, so a selection left from an earlier View
  // is cleared and ViewSelected hands on one document.
  void SelectOnly(CInboxItem* item) {
    CSortedListBox& list = inbox_->GetList();
    for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, list.GetItem(i) == item);
  }

  std::string log_;
  CInboxWindow* inbox_ = nullptr;
  HWND hwnd_ = NULL;
};

TEST_F(ViewerHandOff, TheFirstViewStartsTheViewerAndTheNextReachesItByDde) {
  CInboxItem* one = nullptr;
  CInboxItem* two = nullptr;
  ASSERT_NO_FATAL_FAILURE(DeliverTwoFaxes("one", "two", &one, &two));
  const std::string first = (const char*)one->GetFilePath();
  const std::string second = (const char*)two->GetFilePath();

  SelectOnly(one);
  inbox_->ViewSelected();
  ASSERT_TRUE(vltest::PumpUntil([&] { return !Lines("ready").empty(); }, 20000));
  const std::vector<std::string> starts = Lines("start");
  ASSERT_EQ(starts.size(), 1u);
  // The log has the process id before the command line, so the switch and the quoted path are
  // searched for within the line.
  EXPECT_NE(starts[0].find(" /s \"" + first + "\""), std::string::npos) << starts[0];
  EXPECT_EQ(one->GetRecord().Flags & FAPI_MSG_SEEN, FAPI_MSG_SEEN);

  SelectOnly(two);
  inbox_->ViewSelected();
  EXPECT_TRUE(vltest::PumpUntil([&] { return !Lines("execute").empty(); }, 10000));
  EXPECT_EQ(Lines("execute"), std::vector<std::string>{"open(" + second + ",)"});
  EXPECT_EQ(Lines("start").size(), 1u);  // no second viewer
}

// The viewer's frames of this desktop, by the start of their titles.
struct FrameSearch {
  std::string title;
  std::vector<HWND> found;
};

// Takes visible windows whose title begins with the wanted text; lp carries the FrameSearch to
// fill. Returning TRUE keeps EnumWindows going, so a second matching frame would be found as well.
BOOL CALLBACK CollectFrame(HWND h, LPARAM lp) {
  FrameSearch* s = (FrameSearch*)lp;
  char text[512] = "";
  GetWindowTextA(h, text, sizeof text);
  if (IsWindowVisible(h) && std::string(text).find(s->title) == 0) s->found.push_back(h);
  return TRUE;
}

std::vector<HWND> ViewerFrames(const std::string& title) {
  FrameSearch search = {title, {}};
  EnumWindows(CollectFrame, (LPARAM)&search);
  return search.found;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

TEST_F(ViewerHandOff, TheRealViewerShowsTheFirstFaxAndTakesTheNextByDde) {
  SetConfigString(CFGSTR_VIEWER_PROGRAM, (maintest::BinFolder() + "VLVIEW32.exe").c_str(), 0);
  CInboxItem* first = nullptr;
  CInboxItem* second = nullptr;
  ASSERT_NO_FATAL_FAILURE(DeliverTwoFaxes("first", "second", &first, &second));
  const std::string firstName = FileName((const char*)first->GetFilePath());
  const std::string secondName = FileName((const char*)second->GetFilePath());
  // The frames are told apart by file name in the title, so equal names would make the checks
  // below meaningless.
  ASSERT_NE(firstName, secondName);

  SelectOnly(first);
  inbox_->ViewSelected();
  ASSERT_TRUE(vltest::PumpUntil([&] { return ViewerFrames(firstName).size() == 1; }, 30000)) << firstName;
  const HWND frame = ViewerFrames(firstName)[0];
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  // The handle is taken while the viewer runs, so its end can be waited for after the close.
  HANDLE viewer = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_TRUE(viewer);

  SelectOnly(second);
  inbox_->ViewSelected();
  EXPECT_TRUE(vltest::PumpUntil([&] { return ViewerFrames(secondName).size() == 1; }, 15000)) << secondName;
  // The same window handle under the new title shows that the running viewer changed its document.
  EXPECT_EQ(ViewerFrames(secondName), std::vector<HWND>{frame});  // the same viewer, no second one
  EXPECT_TRUE(ViewerFrames(firstName).empty());

  // Posted, not sent, so the test does not block on the other process; the wait below has the time
  // limit.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(viewer, 10000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the viewer did not end";
    TerminateProcess(viewer, 1);
  }
  CloseHandle(viewer);
}

// The first path is refused for its extension, the second because the program does not exist. Each
// refusal gives one message box, in that order, and the recorder catches both.
TEST_F(ViewerHandOff, OnlyFaxDocumentsAreHandedOnAndAMissingViewerIsReported) {
  vltest::MessageBoxRecorder boxes;
  EXPECT_FALSE(OpenFaxInViewer(NULL, "C:\\pictures\\page.BMP"));
  SetConfigString(CFGSTR_VIEWER_PROGRAM, "C:\\nowhere\\noviewer.exe", 0);
  EXPECT_FALSE(OpenFaxInViewer(NULL, "C:\\faxes\\page.FAX"));
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Only fax files can be viewed");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
  EXPECT_EQ(boxes.Boxes()[1].text, "Unable to open the viewer.");
  EXPECT_TRUE(Lines("start").empty());
}

TEST_F(ViewerHandOff, AViewerThatRefusesOrNeverTakesTheCommandIsReportedWithinTheLimit) {
  for (const char* mode : {"busy", "hang"}) {
    SCOPED_TRACE(mode);
    SetEnvironmentVariableA("VL_VIEWER_MODE", mode);
    ASSERT_TRUE(OpenFaxInViewer(NULL, "C:\\faxes\\first.FAX"));
    ASSERT_TRUE(vltest::PumpUntil([&] { return !Lines("ready").empty(); }, 20000));
    vltest::MessageBoxRecorder boxes;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(OpenFaxInViewer(NULL, "C:\\faxes\\second.FAX", 2000));
    // The command's limit, and the system's own wait for a partner that does not answer the
    // end of the conversation.
    EXPECT_LT(GetTickCount() - start, 25000u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to open the viewer.");
    // The next mode needs a new process, since a running viewer keeps the environment it started
    // with, and a new log, since the old "ready" line would end the wait at once.
    EndViewers();
    DeleteFileA(log_.c_str());
  }
  SetEnvironmentVariableA("VL_VIEWER_MODE", nullptr);
}

TEST_F(ViewerHandOff, TheChooserViewsTheDocumentPickedAndStaysOpen) {
  const std::vector<CString> paths = {"C:\\Faxes\\COVER.FAX", "C:\\Faxes\\in,voice (2)\\LETTER.FAX",
                                      "C:\\Faxes\\ANNEX.FAX"};
  CWnd* owner = AfxGetMainWnd();
  CViewFaxDialog chooser(&paths, owner);
  ASSERT_TRUE(chooser.CreateChooser());
  chooser.ShowWindow(SW_SHOW);
  HWND d = chooser.m_hWnd;
  HWND list = vltest::Control(d, IDC_VIEWFAX_LIST);
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  char text[64] = {};
  SendMessageA(list, LB_GETTEXT, 1, (LPARAM)text);
  // The list keeps the order of the paths and shows the bare file name, without folder and
  // extension.
  EXPECT_STREQ(text, "LETTER");
  EXPECT_FALSE(IsWindowEnabled(vltest::Control(d, IDC_VIEWFAX_VIEW)));
  {
    vltest::MessageBoxRecorder boxes;
    // The command is sent straight to the dialog because the button is disabled; this reaches the
    // handler's own check for an empty selection.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_VIEWFAX_VIEW, BN_CLICKED), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Nothing Selected");
  }
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE by itself, so the test sends the notification that enables
  // the button.
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_VIEWFAX_LIST, LBN_SELCHANGE), (LPARAM)list);
  EXPECT_TRUE(IsWindowEnabled(vltest::Control(d, IDC_VIEWFAX_VIEW)));
  maintest::Shot(d, "inbox_view_fax_chooser");
  vltest::Click(d, IDC_VIEWFAX_VIEW);
  ASSERT_TRUE(vltest::PumpUntil([&] { return !Lines("ready").empty(); }, 20000));
  EXPECT_EQ(std::string((const char*)chooser.GetChosenPath()), (const char*)paths[1]);
  ASSERT_EQ(Lines("start").size(), 1u);
  EXPECT_NE(Lines("start")[0].find(" /s \"C:\\Faxes\\in,voice (2)\\LETTER.FAX\""), std::string::npos);
  // Again: the running viewer gets the path whole, quoted for its parser.
  vltest::Click(d, IDC_VIEWFAX_VIEW);
  EXPECT_TRUE(vltest::PumpUntil([&] { return !Lines("execute").empty(); }, 10000));
  // The folder's comma and parentheses make the DDE command quote the path, as in the
  // ViewerCommand cases.
  EXPECT_EQ(Lines("execute"), std::vector<std::string>{"open(\"C:\\Faxes\\in,voice (2)\\LETTER.FAX\",)"});
  EXPECT_TRUE(IsWindow(d));
  chooser.DestroyWindow();
}

// An empty report means that no text was found too long; otherwise the comparison prints the
// report.
TEST(InboxDialogs, EveryTextOfTheProgramsDialogsFitsItsControl) {
  EXPECT_EQ(vltest::LibraryTextReport((maintest::BinFolder() + "VLMAIN32.exe").c_str()), "");
}

}  // namespace
