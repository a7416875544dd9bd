// Scanning through the system's TWAIN source manager with the test scanners' data source:
// fax pages at fine and standard resolution, with and without the document feeder, what is
// negotiated, and the refusals (wrong resolution, grey pages, a closed or refusing source, a
// missing source manager).
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "faxdoc.h"
#include "guitest.h"
#include "modalscript.h"
#include "scancmd.h"
#include "scratchdir.h"
#include "storetest.h"
#include "twainscan.h"

namespace {

const char kFlatbed[] = "Vellora Test Scanner";
const char kFeeder[] = "Vellora Test Feeder";

// A binding that notes whether the main window took input while the source's window was up.
class TestScanner : public CTwainScanner {
 public:
  std::string folder;  // when set, the only folder the source manager is looked for in
  std::vector<bool> mainEnabledWhileScanning;

  int Transfer() override {
    CWnd* main = AfxGetMainWnd();
    if (main != NULL) mainEnabledWhileScanning.push_back(main->IsWindowEnabled() != 0);
    return CTwainScanner::Transfer();
  }

 protected:
  void GetLibraryFolders(CStringArray& folders) override {
    if (folder.empty())
      CTwainScanner::GetLibraryFolders(folders);
    else
      folders.Add(folder.c_str());
  }
};

struct Env {
  const char* name;
  const char* value;
};

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    doc.reset(new CFaxDoc);
    ASSERT_TRUE(doc->OnNewDocument());
    log = dir.File("scanner.log");
    Set("VL_TESTSCAN_LOG", log.c_str());
    Set("VL_TESTSCAN_UI", "auto");
    main.CreateEx(0, AfxRegisterWndClass(0), "Scan owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 400, 200, NULL,
                  NULL);
    AfxGetApp()->m_pMainWnd = &main;
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = NULL;
    main.DestroyWindow();
    for (const char* name : {"VL_TESTSCAN_LOG", "VL_TESTSCAN_UI", "VL_TESTSCAN_PAGES", "VL_TESTSCAN_RES",
                             "VL_TESTSCAN_PIXEL", "VL_TESTSCAN_REFUSE"})
      ::SetEnvironmentVariableA(name, NULL);
    doc.reset();
    CoUninitialize();
  }
  static void Set(const char* name, const char* value) { ::SetEnvironmentVariableA(name, value); }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream f(log);
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : Log())
      if (l == line) return true;
    return false;
  }

  int Scan(const char* name, int x, int y, TestScanner* scanner = NULL) {
    CScanSettings settings;
    settings.strName = name;
    settings.nXResolution = x;
    settings.nYResolution = y;
    TestScanner own;
    const int added = CScanCommand::Scan(doc.get(), settings, scanner != NULL ? scanner : &own);
    resolution = {settings.nXResolution, settings.nYResolution};
    return added;
  }

  // Whether page `index` is black over the rows and columns given (its own lines; a
  // standard page's line stands for two rows of the scan).
  bool BlackAt(int index, int line, int x0, int x1) { return storetest::BlackRun(doc->GetPage(index), line, x0, x1); }


  vltest::ScratchDir dir{"vlscan"};
  std::unique_ptr<CFaxDoc> doc;
  std::string log;
  CWnd main;
  SIZE resolution = {};
};

TEST_F(ScanTest, TheFlatbedGivesOneFaxPageAtTheResolutionAsked) {
  const struct {
    int y;
    int faxY;    // the page's vertical resolution
    int lines;   // of an 11-inch page
    int square;  // the line in the middle of the square an inch from the top
  } cases[] = {{200, 196, 2200, 300}, {100, 98, 1100, 150}};
  for (const auto& c : cases) {
    doc->DeleteContents();
    std::filesystem::remove(log);
    vltest::MessageBoxRecorder boxes;
    TestScanner scanner;
    EXPECT_EQ(Scan(kFlatbed, 200, c.y, &scanner), 1) << c.y;
    EXPECT_TRUE(boxes.Boxes().empty()) << c.y;
    ASSERT_EQ(doc->GetPageCount(), 1) << c.y;
    CFaxPage* page = doc->GetPage(0);
    CFormat* format = page->GetFormat(0);
    EXPECT_TRUE(format->IsKindOf(RUNTIME_CLASS(CFax1DFormat)));
    EXPECT_EQ(format->GetXResolution(), 204);
    EXPECT_EQ(format->GetYResolution(), c.faxY);
    EXPECT_EQ(format->GetWidth(), 1728);
    EXPECT_EQ(format->GetHeight(), c.lines);
    EXPECT_EQ(page->GetPageSize(0).cy, 2200) << "page units";
    // The scanner's black (its palette's first entry) is the page's black.
    EXPECT_TRUE(BlackAt(0, c.square, 210, 390)) << c.y;
    EXPECT_FALSE(BlackAt(0, c.square, 450, 460)) << c.y;
    EXPECT_EQ(resolution.cx, 200);
    EXPECT_EQ(resolution.cy, c.y);

    // Black and white at the resolution asked, one image, no feeder.
    EXPECT_TRUE(Logged("OPEN Vellora Test Scanner"));
    EXPECT_TRUE(Logged("SET PIXELTYPE 0"));
    EXPECT_TRUE(Logged("SET XRESOLUTION 200"));
    EXPECT_TRUE(Logged("SET YRESOLUTION " + std::to_string(c.y)));
    EXPECT_TRUE(Logged("SET XFERCOUNT 1"));
    EXPECT_FALSE(Logged("SET FEEDERENABLED 1"));
    EXPECT_EQ(Log().back(), "CLOSE");
    // The source's window ran modeless over a disabled main window, which has its input back.
    EXPECT_EQ(scanner.mainEnabledWhileScanning, (std::vector<bool>{false, false}));
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_FALSE(scanner.IsLoaded());
  }
}

TEST_F(ScanTest, TheFeederGivesEveryPageItHoldsAndAnEmptyFeederOne) {
  const struct {
    const char* pages;
    int added;
    const char* count;
  } cases[] = {{"3", 3, "SET XFERCOUNT -1"}, {"0", 1, "SET XFERCOUNT 1"}};
  for (const auto& c : cases) {
    doc->DeleteContents();
    std::filesystem::remove(log);
    Set("VL_TESTSCAN_PAGES", c.pages);
    EXPECT_EQ(Scan(kFeeder, 200, 200), c.added) << c.pages;
    EXPECT_EQ(doc->GetPageCount(), c.added);
    EXPECT_TRUE(Logged("SET FEEDERENABLED 1"));
    EXPECT_TRUE(Logged(c.count)) << c.pages;
    EXPECT_EQ(Logged("SET AUTOFEED 1"), c.added > 1);
    EXPECT_EQ(Logged("SET FEEDERENABLED 0"), c.added == 1) << "an empty feeder is switched off again";
    for (int i = 0; i < doc->GetPageCount(); ++i) EXPECT_TRUE(BlackAt(i, 300, 210, 390)) << i;
  }
}

TEST_F(ScanTest, ImagesOfAnotherResolutionOrKindAreRefused) {
  // 300 dpi is no fax resolution: the pending pages are discarded with a message.
  {
    Set("VL_TESTSCAN_RES", "300");
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(Scan(kFlatbed, 200, 200), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Scanner was not set to a valid fax resolution.");
    EXPECT_TRUE(Logged("RESET pending=0"));
    Set("VL_TESTSCAN_RES", NULL);
  }
  // Grey pages end the scan without a word.
  {
    Set("VL_TESTSCAN_PIXEL", "gray");
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(Scan(kFlatbed, 200, 200), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_EQ(doc->GetPageCount(), 0);
  EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(ScanTest, AClosedRefusingOrMissingScannerEndsTheCommand) {
  // The user closes the source's window before any page.
  {
    Set("VL_TESTSCAN_UI", "close");
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(Scan(kFlatbed, 200, 200), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Log().back(), "CLOSE");
  }
  // The source refuses to open.
  {
    Set("VL_TESTSCAN_REFUSE", "1");
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(Scan(kFeeder, 200, 200), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, std::string(kFeeder) + "\nUnable to access the scanner.");
    Set("VL_TESTSCAN_REFUSE", NULL);
  }
  // No source manager where it is looked for, though the current folder holds one.
  {
    const std::filesystem::path elsewhere = dir.Path() / "elsewhere", current = dir.Path() / "current";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(current);
    TestScanner scanner;
    const CString real = scanner.LibraryPath();
    ASSERT_FALSE(real.IsEmpty());
    std::filesystem::copy_file((LPCTSTR)real, current / "TWAIN_32.DLL");
    char previous[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ::SetCurrentDirectoryA(current.string().c_str());
    scanner.folder = elsewhere.string();
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(Scan(kFlatbed, 200, 200, &scanner), 0);
    CScanSettings settings;
    EXPECT_FALSE(CScanCommand::SelectScanner(settings, &scanner));
    ::SetCurrentDirectoryA(previous);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to initialize the scanner library.");
    EXPECT_EQ(boxes.Boxes()[1].text, "Unable to initialize the scanner library.");
  }
  EXPECT_EQ(doc->GetPageCount(), 0);
  EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(ScanTest, SourcesAreSelectedByNameAndAnEmptyNameIsTheDefault) {
  CTwainScanner scanner;
  EXPECT_TRUE(scanner.IsAvailable());
  ASSERT_TRUE(scanner.Load());
  EXPECT_TRUE(scanner.SelectByName(kFeeder));
  EXPECT_EQ(scanner.SourceName(), kFeeder);
  EXPECT_FALSE(scanner.SelectByName("No Such Scanner"));
  EXPECT_EQ(scanner.SourceName(), kFeeder) << "a missing name leaves the selection";
  EXPECT_TRUE(scanner.SelectByName(""));
  EXPECT_EQ(scanner.SourceName(), "");
  EXPECT_TRUE(scanner.Unload());
  EXPECT_FALSE(scanner.Unload());
}

// Presses Enter in the scanner's window once it is up.
void CALLBACK PressEnterInScanner(HWND, UINT, UINT_PTR id, DWORD) {
  HWND window = vltest::FindTopWindow(kFlatbed);
  if (window == NULL || !::IsWindowEnabled(window)) return;
  ::KillTimer(NULL, id);
  vltest::ModalScript::Shot(window, "testscanner");
  ::SetForegroundWindow(window);
  ::SetFocus(window);
  HWND focus = ::GetFocus() != NULL ? ::GetFocus() : window;
  ::PostMessage(focus, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  ::PostMessage(focus, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

TEST_F(ScanTest, TheSourcesWindowIsUsedWithTheKeyboard) {
  Set("VL_TESTSCAN_UI", "manual");
  // Enter in the scanner's window chooses its default button, Scan.
  UINT_PTR timer = ::SetTimer(NULL, 0, 100, &PressEnterInScanner);
  EXPECT_EQ(Scan(kFlatbed, 200, 200), 1);
  ::KillTimer(NULL, timer);
  EXPECT_EQ(doc->GetPageCount(), 1);
}

}  // namespace
