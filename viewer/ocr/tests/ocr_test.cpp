// The OCR command and its engine binding over the engine's stand-in, which recognises with
// the host's tesseract: pages with known text become a text file with that text; the
// engine's parameter blocks, progress, cancel, and the errors of a missing or failing
// engine.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dlgres.h"
#include "faxdoc.h"
#include "guitest.h"
#include "ocrcommand.h"
#include "ocrengine.h"
#include "progress.h"
#include "scratchdir.h"
#include "viewtest.h"

namespace {

using t4test::Page;

using viewtest::TextPage;

std::string Upper(std::string s) {
  for (char& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// One call of the engine as its log holds it.
struct Call {
  std::string entry;
  std::vector<uint8_t> block;
  unsigned Word(int offset) const { return block[offset] | block[offset + 1] << 8; }
  unsigned Dword(int offset) const { return Word(offset) | Word(offset + 2) << 16; }
};

std::vector<Call> ReadLog(const std::string& path) {
  std::vector<Call> calls;
  std::ifstream f(path);
  std::string entry, hex;
  while (f >> entry >> hex) {
    Call c{entry, {}};
    for (size_t i = 0; i + 1 < hex.size(); i += 2) c.block.push_back((uint8_t)std::stoi(hex.substr(i, 2), nullptr, 16));
    calls.push_back(c);
  }
  return calls;
}

std::vector<Call> Only(const std::vector<Call>& calls, const char* entry) {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.entry == entry) out.push_back(c);
  return out;
}

// An engine binding whose text file is chosen beforehand (the save dialog is the system's),
// that can cancel at a given moment and notes how far the progress had come.
class TestEngine : public COcrEngine {
 public:
  enum CancelAt { never, whileFeeding, whileRecognising };
  CancelAt cancelAt = never;
  std::string folder;  // when set, the only folder the library is looked for in
  std::vector<int> progressAfterPage;
  CProgressDialog* dialog = NULL;

  int AskOutputFile() override { return 1; }
  void SetProgressDialog(CProgressDialog* d) override {
    if (d != NULL) dialog = d;
    COcrEngine::SetProgressDialog(d);
    if (d != NULL && cancelAt == whileFeeding) ClickCancel();
  }
  int Recognize() override {
    // The press of Cancel waits in the queue until the recogniser's first progress report
    // looks at it: the cancel always comes while the page is being recognised, however
    // quickly the recogniser works.
    if (cancelAt == whileRecognising) ClickCancel();
    const int ok = COcrEngine::Recognize();
    if (ok && dialog != NULL)
      progressAfterPage.push_back(dialog->GetBar().GetPos() * 100 / std::max(1, dialog->GetBar().GetMax()));
    return ok;
  }

 protected:
  void GetLibraryFolders(CStringArray& folders) override {
    if (folder.empty())
      COcrEngine::GetLibraryFolders(folders);
    else
      folders.Add(folder.c_str());
  }

 private:
  void ClickCancel() {
    if (dialog != NULL && dialog->GetSafeHwnd() != NULL)
      ::PostMessage(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
};

// The engine's temporary files of a page (the picture handed to the recogniser, its text).
int EngineTempFiles() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
    const std::string name = e.path().filename().string();
    if ((name.rfind("vlo", 0) == 0 || name.rfind("vlh", 0) == 0) && name.find(".tmp") != std::string::npos) ++n;
  }
  return n;
}

class OcrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    doc.reset(new CFaxDoc);
    ASSERT_TRUE(doc->OnNewDocument());
    log = (dir.Path() / "engine.log").string();
    output = (dir.Path() / "pages.txt").string();
    ::SetEnvironmentVariableA("VL_LIMNGR_LOG", log.c_str());
    owner.CreateEx(0, AfxRegisterWndClass(0), "OCR owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 400, 200, NULL,
                   NULL);
  }
  void TearDown() override {
    ::SetEnvironmentVariableA("VL_LIMNGR_LOG", NULL);
    ::SetEnvironmentVariableA("VL_LIMNGR_TESSERACT", NULL);
    owner.DestroyWindow();
    doc.reset();
    CoUninitialize();
  }

  void AddPage(const Page& pg, bool fine) {
    const int yres = fine ? 196 : 98;
    std::unique_ptr<CFormat> format(viewtest::NewFaxFormat(1, pg.width, yres, pg.height));
    const std::vector<uint8_t> data = viewtest::EncodePage(pg, 1, yres);
    CFaxPage* page = new CFaxPage(doc.get());
    page->CreatePageStorage(doc->NewPageName());
    const int index = page->AddFormat(format.get());
    viewtest::MemInput in(data);
    page->ImportFormat(&in.file, NULL, index, NULL);
    doc->InsertPage(-1, page);
  }

  void Run(TestEngine& engine) {
    engine.SetOutputPath(output.c_str(), "pages");
    COcrCommand command(doc.get(), &owner);
    command.Run(&engine);
  }

  vltest::ScratchDir dir{"vlocr"};
  std::unique_ptr<CFaxDoc> doc;
  std::string log, output;
  CWnd owner;
};

TEST_F(OcrTest, PagesWithKnownTextBecomeOneTextFileInPageOrder) {
  AddPage(TextPage("QUICK BROWN FOX", 400, true), true);
  AddPage(TextPage("LAZY DOG SLEEPS", 200, false), false);
  AddPage(TextPage("SEVEN FAX PAGES", 400, true), true);
  std::ofstream(output) << "an older file";  // replaced, not appended to
  TestEngine engine;
  vltest::MessageBoxRecorder boxes;
  Run(engine);

  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  const std::string text = Upper(ReadText(output));
  const size_t fox = text.find("QUICK BROWN FOX"), dog = text.find("LAZY DOG SLEEPS"),
               seven = text.find("SEVEN FAX PAGES");
  ASSERT_NE(fox, std::string::npos) << text;
  ASSERT_NE(dog, std::string::npos) << text;
  ASSERT_NE(seven, std::string::npos) << text;
  EXPECT_LT(fox, dog);
  EXPECT_LT(dog, seven);
  EXPECT_EQ(text.find("OLDER"), std::string::npos);

  // Three recognitions, two text calls between pages (state 1, then 2), one final call.
  const std::vector<Call> calls = ReadLog(log);
  const std::vector<Call> ocr = Only(calls, "LiOCR"), text_calls = Only(calls, "LiGetText");
  ASSERT_EQ(ocr.size(), 3u);
  ASSERT_EQ(text_calls.size(), 3u);
  EXPECT_EQ(text_calls[0].Word(72), 1u);
  EXPECT_EQ(text_calls[1].Word(72), 2u);
  EXPECT_EQ(text_calls[2].Word(72), 3u);
  EXPECT_EQ(text_calls[2].Word(78), 3u);
  EXPECT_EQ(text_calls[2].Dword(6), 0u);
  for (const Call& c : text_calls) EXPECT_EQ(c.Word(74), 2001u);
  for (const Call& c : ocr) {
    EXPECT_EQ(c.Word(26), 2u);
    EXPECT_EQ(c.Word(34), 216u);
    EXPECT_EQ(c.Word(38), 1u);
    EXPECT_EQ(c.Word(42), 4u);
    EXPECT_EQ(c.Dword(68), 2u);
    EXPECT_EQ(c.Word(74), 2001u);
    EXPECT_EQ(c.Word(88), 0u);
  }
  // Heights in page units: a standard page's lines count twice.
  EXPECT_EQ(ocr[0].Word(32), 400u);
  EXPECT_EQ(ocr[1].Word(32), 400u);
  EXPECT_EQ(Only(calls, "LiInitLib").size(), 1u);
  EXPECT_EQ(Only(calls, "LiInitLib")[0].Word(0), 5u);
  ASSERT_EQ(Only(calls, "LiCloseLib").size(), 1u);
  EXPECT_EQ(Only(calls, "LiCloseLib")[0].Word(0), 1u);
  EXPECT_EQ(calls.back().entry, "LiCloseLib");

  // Each page filled the bar: feeding, then the engine's two phases.
  EXPECT_EQ(engine.progressAfterPage, (std::vector<int>{100, 100, 100}));
  EXPECT_FALSE(engine.IsLoaded());
  EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(OcrTest, OnePageMakesOneRecognitionAndAFinalCallWithoutCollectedText) {
  AddPage(TextPage("SINGLE PAGE", 300, true), true);
  TestEngine engine;
  Run(engine);
  EXPECT_NE(Upper(ReadText(output)).find("SINGLE PAGE"), std::string::npos) << ReadText(output);
  const std::vector<Call> calls = ReadLog(log);
  EXPECT_EQ(Only(calls, "LiOCR").size(), 1u);
  const std::vector<Call> text_calls = Only(calls, "LiGetText");
  ASSERT_EQ(text_calls.size(), 1u);
  EXPECT_EQ(text_calls[0].Word(72), 0u);
  EXPECT_EQ(text_calls[0].Word(78), 3u);
}

TEST_F(OcrTest, CancelEndsQuietlyWhileFeedingOrRecognisingAndTheEngineIsClosed) {
  AddPage(TextPage("CANCELLED", 300, true), true);
  AddPage(TextPage("NEVER READ", 300, true), true);
  for (TestEngine::CancelAt at : {TestEngine::whileFeeding, TestEngine::whileRecognising}) {
    std::filesystem::remove(log);
    TestEngine engine;
    engine.cancelAt = at;
    vltest::MessageBoxRecorder boxes;
    Run(engine);
    EXPECT_TRUE(boxes.Boxes().empty()) << at;
    EXPECT_FALSE(std::filesystem::exists(output)) << at;
    const std::vector<Call> calls = ReadLog(log);
    EXPECT_EQ(Only(calls, "LiOCR").size(), at == TestEngine::whileFeeding ? 0u : 1u) << at;
    EXPECT_TRUE(Only(calls, "LiGetText").empty()) << at;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().entry, "LiCloseLib") << at;
    EXPECT_FALSE(engine.IsLoaded());
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(EngineTempFiles(), 0) << "the stopped recognition left its files";
  }
}

TEST_F(OcrTest, AMissingOrFailingEngineIsReportedAndNothingIsWritten) {
  AddPage(TextPage("NOTHING", 200, true), true);

  // The library nowhere it is looked for, though the current folder holds a copy: the
  // current folder is never searched.
  {
    const std::filesystem::path elsewhere = dir.Path() / "elsewhere", current = dir.Path() / "current";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(current);
    TestEngine engine;
    const CString real = engine.LibraryPath();
    ASSERT_FALSE(real.IsEmpty());
    std::filesystem::copy_file((LPCTSTR)real, current / "LIMNGR32.DLL");
    char previous[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ::SetCurrentDirectoryA(current.string().c_str());
    engine.folder = elsewhere.string();
    EXPECT_FALSE(engine.IsAvailable());
    vltest::MessageBoxRecorder boxes;
    Run(engine);
    ::SetCurrentDirectoryA(previous);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to initialize the OCR library.");
    EXPECT_FALSE(engine.IsLoaded());
  }
  // The engine there, but its recogniser missing: the engine's own text, then the command's.
  {
    ::SetEnvironmentVariableA("VL_LIMNGR_TESSERACT", "/nonexistent/tesseract");
    TestEngine engine;
    EXPECT_TRUE(engine.IsAvailable());
    vltest::MessageBoxRecorder boxes;
    Run(engine);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The recognition program (tesseract) is not installed.");
    EXPECT_EQ(boxes.Boxes()[1].text, "Unable to initialize the OCR library.");
    EXPECT_FALSE(engine.IsLoaded());
  }
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(Only(ReadLog(log), "LiOCR").empty());
}

TEST_F(OcrTest, AFailedTextStepKeepsTheFileThatWasThereWhole) {
  AddPage(TextPage("KEPT WHOLE", 300, true), true);
  const struct {
    const char* what;
    bool failWrite, readOnly;
    std::string message;
  } cases[] = {
      {"the engine cannot write", true, false, "The text file " + output + " cannot be written."},
      {"the file is read-only", false, true, "Access to " + output + " was denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(output, std::ios::binary) << "an older file";
    if (c.readOnly) ::SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetEnvironmentVariableA("VL_LIMNGR_FAILWRITE", c.failWrite ? "1" : NULL);
    TestEngine engine;
    vltest::MessageBoxRecorder boxes;
    Run(engine);
    ::SetEnvironmentVariableA("VL_LIMNGR_FAILWRITE", NULL);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.message);
    EXPECT_EQ(ReadText(output), "an older file");
    EXPECT_EQ(c.readOnly, (::GetFileAttributesA(output.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
    ::SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Nothing else was left beside it.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"engine.log", "pages.txt"}));
    EXPECT_FALSE(engine.IsLoaded());
  }
}

TEST_F(OcrTest, TheCommandNeedsPagesAndTheEngine) {
  EXPECT_FALSE(COcrCommand::IsEnabled(doc.get()));
  AddPage(TextPage("X", 100, true), true);
  EXPECT_TRUE(COcrCommand::IsEnabled(doc.get()));
}

TEST(OcrProgress, PercentagesAreClampedAndADropStartsANewStep) {
  CProgressDialog dialog(IDD_OCR_STATUS);
  dialog.Create();
  dialog.SetRange(0);
  COcrEngine engine;
  engine.SetProgressDialog(&dialog);
  EXPECT_EQ(dialog.GetRange(), 200);
  const struct {
    int percent;
    int overall;  // overall position after the call
    int step;
  } steps[] = {
      {0, 0, 0},      // a first 0 starts the first step
      {150, 0, 100},  // above 100 counts as 100
      {-5, 100, 0},   // below 0 counts as 0, which starts the next step
      {40, 100, 40},
      {30, 200, 30},  // a drop starts a new step too
  };
  for (const auto& s : steps) {
    EXPECT_EQ(COcrEngine::ProgressProc(s.percent), 0) << s.percent;
    EXPECT_EQ(dialog.GetOverallPos(), s.overall) << s.percent;
    EXPECT_EQ(dialog.GetStepPos(), s.step) << s.percent;
  }
  engine.SetProgressDialog(NULL);
  EXPECT_EQ(COcrEngine::ProgressProc(50), 0) << "without a dialog the engine goes on";
}

}  // namespace
