// The document's file commands: a file is opened by its content, saved in the format chosen,
// exported page by page, and a failed save leaves the file that was there as it was. The
// pictures are made and checked by ImageMagick and netpbm.
#include <gtest/gtest.h>
#include <iterator>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

#include "bmpfilter.h"
#include "faxdoc.h"
#include "faxfilter.h"
#include "faxpages.h"
#include "markup.h"
#include "smallvolume.h"
#include "viewcmds.h"
#include "storetest.h"
#include "viewtest.h"

using namespace viewtest;

namespace {


// An application whose message boxes answer as the test says and are remembered.
class AnsweringApp : public CWinApp {
 public:
  AnsweringApp() : CWinApp("Fax Viewer Test") {}
  int DoMessageBox(LPCTSTR lpszPrompt, UINT, UINT nIDPrompt) override {
    asked.push_back(nIDPrompt);
    told.push_back(lpszPrompt != NULL ? lpszPrompt : "");
    return answer;
  }
  // The application's open, as the viewer's is for the document already open.
  CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override {
    opened.push_back(lpszFileName);
    return doc != NULL && doc->OnOpenDocument(lpszFileName) ? doc : NULL;
  }
  int answer = IDOK;
  std::vector<UINT> asked;
  std::vector<std::string> told;  // the texts of the boxes
  std::vector<std::string> opened;
  CFaxDoc* doc = NULL;
};

// Stands for the views' renderer in the markup merge: the page with its markup is drawn as
// a black box over (20, 10)-(220, 50) alone; a cancel is asked for by the test.
bool g_cancelRender = false;
BOOL RenderBox(CFaxPage*, HDC hdc, int, int, CTransferProgress*) {
  if (g_cancelRender) return FALSE;
  RECT r = {20, 10, 220, 50};
  ::FillRect(hdc, &r, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  return TRUE;
}

// A fax document of pages 1728 pels wide, `height` lines each, at the vertical resolutions
// given; page p has a black band at rows 100 + 200 p to 140 + 200 p.
void WriteFax(const std::string& path, const std::vector<int>& yres, int height) {
  std::vector<Page> pages;
  for (int p = 0; p < (int)yres.size(); ++p) {
    Page pg(1728, height);
    for (int y = 100 + 200 * p; y < 140 + 200 * p && y < height; ++y) pg.Span(300, 1400, y);
    pages.push_back(pg);
  }
  WriteFaxDocument(path, pages, yres);
}

class DocCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    doc.reset(new CFaxDoc);
    doc->m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc->OnNewDocument());
  }
  void TearDown() override {
    doc.reset();
    CoUninitialize();
  }
  // The picture ImageMagick or netpbm reads from a file, as a bilevel bitmap.
  vltest::Bitmap HostPicture(const std::string& file) {
    vltest::Bitmap b;
    EXPECT_EQ(0, vltest::RunHost(dir, "bmptopnm '" + dir.U(file) + "' | pamditherbw -threshold | pamtopnm > " +
                                          dir.U("read.pbm")));
    EXPECT_TRUE(vltest::ReadPbm(dir.W("read.pbm"), b));
    return b;
  }
  // The names of the folder's files.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(dir.W("*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      std::string n = fd.cFileName;
      const bool tools = n.compare(0, 3, "run") == 0 || n.compare(0, 3, "out") == 0 || n.compare(0, 2, "rc") == 0 ||
                       n.compare(0, 4, "page") == 0 || n.compare(0, 4, "read") == 0;
    if (n != "." && n != ".." && !tools)
        names.push_back(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }
  AnsweringApp app;
  vltest::HostDir dir{"vldoc"};
  std::unique_ptr<CFaxDoc> doc;
};

TEST_F(DocCommands, FilesAreOpenedByTheirContent) {
  // Pictures written by ImageMagick and netpbm, under names that do not tell their format.
  // Every page is taken 1728 pels wide, the width of a fax page.
  ASSERT_EQ(0, vltest::RunHost(dir, "convert -size 120x60 xc:white -fill black -draw 'rectangle 10,10 49,29' "
                                    "-monochrome BMP3:" + dir.U("bmp.fax") +
                                    " && convert -size 120x60 xc:white -fill black -draw 'rectangle 10,10 49,29' "
                                    "-monochrome pbm:- | ppmtopcx > " + dir.U("pcx.dat")));
  WriteFax(dir.W("doc.fax"), {196, 196}, 600);
  WriteBytes(dir.W("junk.fax"), std::vector<uint8_t>(300, 0x41));
  struct Case {
    const char* file;
    CRuntimeClass* filter;
    int pages, width, height;
    bool importable;
  } cases[] = {
      {"bmp.fax", RUNTIME_CLASS(CBmpFileFilter), 1, 1728, 60, false},
      {"pcx.dat", RUNTIME_CLASS(CPcxFileFilter), 1, 1728, 60, false},
      {"doc.fax", RUNTIME_CLASS(CFaxFileFilter), 2, 1728, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(doc->OnOpenDocument(dir.W(c.file).c_str()));
    ASSERT_NE(nullptr, doc->GetFileFilter());
    EXPECT_TRUE(doc->GetFileFilter()->IsKindOf(c.filter));
    EXPECT_EQ(c.pages, doc->GetPageCount());
    EXPECT_FALSE(doc->IsModified());
    const SIZE size = doc->GetPage(0)->GetPageSize(0);
    EXPECT_EQ(c.width, size.cx);
    EXPECT_EQ(c.height, size.cy);
    // Pages are imported only into a document whose format holds several.
    EXPECT_EQ(c.importable, doc->GetFileFilter()->HasCapability(FILTER_MULTI_PAGE) != 0);
  }
  EXPECT_TRUE(app.asked.empty());

  // A file no format takes is refused with the open message; the document is left empty.
  EXPECT_FALSE(doc->OnOpenDocument(dir.W("junk.fax").c_str()));
  ASSERT_EQ(1u, app.asked.size());
  EXPECT_EQ((UINT)AFX_IDP_FAILED_TO_OPEN_DOC, app.asked[0]);
}

// Files from elsewhere: devices (whose reading would wait for ever), a folder, an empty file,
// fax documents cut short or missing their page files, pictures whose headers claim huge
// sizes or data past their end. Each open ends (refused, or with what could be read), and
// the document is usable afterwards.
TEST_F(DocCommands, HostileFilesEndTheOpenAndLeaveTheDocumentUsable) {
  auto le = [](std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  auto bmp = [&](uint32_t width, uint32_t height, uint32_t offset, size_t size) {
    std::vector<uint8_t> b(size, 0);
    b[0] = 'B', b[1] = 'M';
    le(b, 2, (uint32_t)size, 4);
    le(b, 10, offset, 4);
    le(b, 14, 40, 4);
    le(b, 18, width, 4);
    le(b, 22, height, 4);
    le(b, 26, 1, 2);
    le(b, 28, 1, 2);
    le(b, 58, 0x00FFFFFF, 4);
    return b;
  };
  std::vector<uint8_t> pcx(128 + 16, 0);
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1;
  le(pcx, 8, 65535, 2);   // x max
  le(pcx, 10, 65535, 2);  // y max
  pcx[65] = 1;
  le(pcx, 66, 8192, 2);   // bytes a line
  for (size_t i = 128; i < pcx.size(); ++i) pcx[i] = 0xFF;   // runs of 63 with nothing to repeat
  WriteBytes(dir.W("empty.fax"), {});
  WriteBytes(dir.W("huge.bmp"), bmp(60000, 60000, 62, 62 + 64));
  WriteBytes(dir.W("offset.bmp"), bmp(64, 64, 0x7FFFFFF0, 62 + 512));
  WriteBytes(dir.W("negative.bmp"), bmp(64, 0x80000000u, 62, 62 + 512));
  WriteBytes(dir.W("huge.pcx"), pcx);
  WriteFax(dir.W("cut.fax"), {196, 196}, 600);
  {
    std::ifstream in(dir.W("cut.fax"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::ofstream(dir.W("cut.fax"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  WriteFax(dir.W("cutpage.fax"), {196}, 600);
  {
    std::ifstream in(dir.W("cutpage.001"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::ofstream(dir.W("cutpage.001"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }
  WriteFax(dir.W("nopages.fax"), {196, 196}, 600);
  DeleteFileA(dir.W("nopages.001").c_str());
  DeleteFileA(dir.W("nopages.002").c_str());
  const std::string devices[] = {"CON", "con.fax", dir.W("NUL.FAX"), "COM1", "LPT1", "\\\\.\\pipe\\none"};
  for (const std::string& name : devices) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(doc->OnOpenDocument(name.c_str()));
    EXPECT_FALSE(CFaxDoc::IsFaxDocument(name.c_str()));
  }
  const char* files[] = {"", "empty.fax", "huge.bmp", "offset.bmp", "negative.bmp", "huge.pcx", "cut.fax", "cutpage.fax", "nopages.fax"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    if (doc->OnOpenDocument(dir.W(name).c_str())) {
      for (int i = 0; i < doc->GetPageCount(); ++i) doc->GetPage(i)->GetPageSize(0);
    }
  }
  // Still a working document: a sound file opens.
  WriteFax(dir.W("good.fax"), {98}, 300);
  ASSERT_TRUE(doc->OnOpenDocument(dir.W("good.fax").c_str()));
  EXPECT_EQ(1, doc->GetPageCount());
}

// A fax document with a damaged page file opens with what can be read and says which page
// is damaged: a page file cut short shows the lines it holds, an empty one is left out.
TEST_F(DocCommands, ADamagedPageFileIsToldAndTheOtherPagesOpen) {
  const struct {
    const char* name;
    int damaged;  // the page (from 0) whose file is cut to a third, or emptied
    bool empty;
    int pages;    // the pages the document then has
    const char* said;
  } cases[] = {
      {"cut.fax", 0, false, 2, "Page 1 is damaged: only its first part could be read."},
      {"empty.fax", 1, true, 1, "Page 2 is damaged and cannot be shown."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFax(dir.W(c.name), {196, 196}, 600);
    const std::string page = (LPCTSTR)CFaxFileFilter::PageFileName(dir.W(c.name).c_str(), c.damaged);
    const std::vector<uint8_t> bytes = ReadBytes(page);
    WriteBytes(page, c.empty ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 3));
    app.told.clear();
    ASSERT_TRUE(doc->OnOpenDocument(dir.W(c.name).c_str()));
    EXPECT_EQ(c.pages, doc->GetPageCount());
    ASSERT_EQ(1u, app.told.size());
    EXPECT_EQ(c.said, app.told[0]);
  }
  // A document whose every page file is damaged is no document.
  WriteFax(dir.W("none.fax"), {196}, 600);
  WriteBytes((LPCTSTR)CFaxFileFilter::PageFileName(dir.W("none.fax").c_str(), 0), {});
  app.told.clear();
  EXPECT_FALSE(doc->OnOpenDocument(dir.W("none.fax").c_str()));
  ASSERT_EQ(1u, app.told.size());
  EXPECT_EQ(std::string::npos, app.told[0].find("Page 1")) << app.told[0];
}

TEST_F(DocCommands, FirstPageOnlyReadsOnePage) {
  WriteFax(dir.W("ten.fax"), std::vector<int>(10, 196), 300);
  CFaxDoc::s_bFirstPageOnly = TRUE;
  const BOOL opened = doc->OnOpenDocument(dir.W("ten.fax").c_str());
  CFaxDoc::s_bFirstPageOnly = FALSE;
  ASSERT_TRUE(opened);
  EXPECT_EQ(1, doc->GetPageCount());
}

TEST_F(DocCommands, SaveAsWritesEveryPageAtTheHighestResolution) {
  // A standard page and a fine one imported after it: both are written fine, the standard
  // page's lines doubled.
  WriteFax(dir.W("std.fax"), {98}, 500);
  WriteFax(dir.W("fine.fax"), {196}, 500);
  ASSERT_TRUE(doc->OnOpenDocument(dir.W("std.fax").c_str()));
  doc->LoadFile(dir.W("fine.fax").c_str(), FALSE);
  ASSERT_EQ(2, doc->GetPageCount());
  EXPECT_EQ(1000, doc->GetPage(0)->GetPageSize(0).cy);
  ASSERT_TRUE(doc->SaveAs(dir.W("copy.fax").c_str(), new CFaxFileFilter, TRUE));
  EXPECT_EQ(dir.W("copy.fax"), (LPCTSTR)doc->GetPathName());
  EXPECT_FALSE(doc->IsModified());

  // The fax utility library reads what was written, and fax2tiff decodes its pages.
  const struct {
    int page, height, bandTop;
  } pages[] = {{0, 1000, 200}, {1, 500, 100}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    vltest::Bitmap b;
    ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir, dir.W("copy.fax"), (unsigned)p.page + 1, 196, b));
    EXPECT_EQ(1728, b.width);
    EXPECT_EQ(p.height, b.height);
    EXPECT_EQ(1, b.InkBands());
    EXPECT_GT(b.Black(300, p.bandTop, 1400, p.bandTop + (p.page == 0 ? 80 : 40)), 1000L * 38);
  }
  // Read back, the pages have their sizes.
  CFaxDoc back;
  back.m_bAutoDelete = FALSE;
  ASSERT_TRUE(back.OnNewDocument());
  ASSERT_TRUE(back.OnOpenDocument(dir.W("copy.fax").c_str()));
  ASSERT_EQ(2, back.GetPageCount());
  EXPECT_EQ(1000, back.GetPage(0)->GetPageSize(0).cy);
  EXPECT_EQ(500, back.GetPage(1)->GetPageSize(0).cy);
  EXPECT_EQ(196, back.GetPage(0)->GetResolution(0).cy);
  // Only the document and its two page files are there beside the sources'.
  const std::vector<std::string> files = Files();
  EXPECT_EQ(7u, files.size());
  for (const std::string& f : files) EXPECT_TRUE(f.compare(0, 3, "vls") != 0 && f.compare(0, 3, "vlo") != 0) << f;
}

TEST_F(DocCommands, AFailedSaveLeavesWhatWasThere) {
  WriteFax(dir.W("two.fax"), {196, 196}, 400);
  ASSERT_EQ(0, vltest::RunHost(dir, "convert -size 40x20 xc:black -monochrome BMP3:" + dir.U("old.bmp")));
  const std::vector<uint8_t> old = ReadBytes(dir.W("old.bmp"));
  ASSERT_FALSE(old.empty());
  ASSERT_TRUE(doc->OnOpenDocument(dir.W("two.fax").c_str()));
  doc->SetPathName(dir.W("two.fax").c_str(), FALSE);
  const std::vector<std::string> files = Files();

  // A picture holds one page: writing two fails after the file was begun.
  EXPECT_FALSE(doc->ExportPagesTo(dir.W("old.bmp").c_str(), std::unique_ptr<CFileFilter>(new CBmpFileFilter).get(),
                                  [] {
                                    CPageSet s;
                                    s.Add(0);
                                    s.Add(1);
                                    return s;
                                  }()));
  ASSERT_EQ(1u, app.asked.size());
  EXPECT_EQ((UINT)AFX_IDP_FAILED_TO_SAVE_DOC, app.asked[0]);
  EXPECT_EQ(old, ReadBytes(dir.W("old.bmp")));
  EXPECT_EQ(files, Files());  // nothing half-written is left beside it
  EXPECT_EQ(dir.W("two.fax"), (LPCTSTR)doc->GetPathName());
}

// Saved onto a full disk, the document is written under a scratch name beside the file the
// user chose; the message names the file chosen, and nothing is left behind.
TEST_F(DocCommands, SaveAsOntoAFullDiskNamesTheFileChosen) {
  WriteFax(dir.W("two.fax"), {196, 196}, 400);
  ASSERT_TRUE(doc->OnOpenDocument(dir.W("two.fax").c_str()));
  doc->SetPathName(dir.W("two.fax").c_str(), FALSE);
  vltest::SmallVolume volume(dir.win);
  VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
  // No room at all, and room for the document file but not for its pages.
  for (unsigned leaveKiB : {0u, 4u}) {
    SCOPED_TRACE(leaveKiB);
    volume.Unfill();
    ASSERT_TRUE(volume.Fill(leaveKiB)) << volume.FreeBytes();
    app.asked.clear();
    app.told.clear();
    EXPECT_FALSE(doc->SaveAs(volume.File("chosen.fax").c_str(), new CFaxFileFilter, TRUE));
    ASSERT_EQ(1u, app.told.size());
    EXPECT_NE(std::string::npos, app.told[0].find(volume.File("chosen.fax"))) << app.told[0];
    EXPECT_EQ(std::string::npos, app.told[0].find("vls")) << app.told[0];
    EXPECT_NE(std::string::npos, app.told[0].find("disk is full")) << app.told[0];
    EXPECT_EQ(dir.W("two.fax"), (LPCTSTR)doc->GetPathName());
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(volume.File("*").c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    do {
      const std::string n = fd.cFileName;
      EXPECT_TRUE(n == "." || n == ".." || n.rfind(".filler", 0) == 0) << n << " was left behind";
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
}

TEST_F(DocCommands, ExportWritesABitmapThatTheToolsRead) {
  WriteFax(dir.W("two.fax"), {196, 196}, 400);
  ASSERT_TRUE(doc->OnOpenDocument(dir.W("two.fax").c_str()));
  doc->SetPathName(dir.W("two.fax").c_str(), FALSE);
  CPageSet second;
  second.Add(1);
  CBmpFileFilter bmp;
  ASSERT_TRUE(doc->ExportPagesTo(dir.W("page2.bmp").c_str(), &bmp, second));
  std::string out;
  ASSERT_EQ(0, vltest::RunHost(dir, "identify -format '%w %h %m' " + dir.U("page2.bmp"), &out));
  EXPECT_EQ("1728 400 BMP", out.substr(0, 12));
  const vltest::Bitmap b = HostPicture("page2.bmp");
  EXPECT_EQ(1, b.InkBands());
  EXPECT_EQ(1100L * 40, b.Black(300, 300, 1400, 340));  // page 2's band, and only it
  // Export leaves the document as it was.
  EXPECT_EQ(dir.W("two.fax"), (LPCTSTR)doc->GetPathName());
  EXPECT_TRUE(doc->GetFileFilter()->IsKindOf(RUNTIME_CLASS(CFaxFileFilter)));
  EXPECT_FALSE(doc->IsModified());
}

// The pels of a bitmap file as netpbm reads them equal the page's, row for row.
::testing::AssertionResult SamePels(const Page& pg, const vltest::Bitmap& b) {
  if (b.width != pg.width || b.height != pg.height)
    return ::testing::AssertionFailure() << b.width << " x " << b.height << " for " << pg.width << " x " << pg.height;
  long wrong = 0;
  for (int y = 0; y < pg.height; ++y)
    for (int x = 0; x < pg.width; ++x) wrong += b.At(x, y) != pg.Get(x, y);
  if (wrong) return ::testing::AssertionFailure() << wrong << " pels differ";
  return ::testing::AssertionSuccess();
}

TEST_F(DocCommands, APageWhoseStoredHeightDisagreesShowsItsCodedLines) {
  // Ink from the top row to the bottom one: a page cut to its stored height, or given white
  // rows below its lines, shows in the exported pels.
  Page pg(1728, 600);
  for (int y = 0; y < pg.height; ++y) pg.Span((7 * y) % 1600, (7 * y) % 1600 + 40 + y % 50, y);
  pg.Span(0, 1728, pg.height - 1);
  for (const int stored : {32, 599, 1200}) {
    SCOPED_TRACE(stored);
    WriteFaxDocument(dir.W("wrong.fax"), {pg}, {196});
    std::vector<uint8_t> page = ReadBytes(dir.W("wrong.001"));
    bool patched = false;
    for (size_t i = 0; i + 1 < 48 && !patched; ++i)
      if (page[i] == (600 & 0xFF) && page[i + 1] == 600 >> 8) {
        page[i] = BYTE(stored);
        page[i + 1] = BYTE(stored >> 8);
        patched = true;
      }
    ASSERT_TRUE(patched);
    WriteBytes(dir.W("wrong.001"), page);
    ASSERT_TRUE(doc->OnOpenDocument(dir.W("wrong.fax").c_str()));
    EXPECT_EQ(600, doc->GetPage(0)->GetPageSize(0).cy);
    CPageSet first;
    first.Add(0);
    CBmpFileFilter bmp;
    ASSERT_TRUE(doc->ExportPagesTo(dir.W("wrong.bmp").c_str(), &bmp, first));
    EXPECT_TRUE(SamePels(pg, HostPicture("wrong.bmp")));
  }
  EXPECT_TRUE(app.asked.empty());
}

TEST_F(DocCommands, AnExportThatRunsOutOfLinesIsReportedAndLeavesNoFile) {
  // A page whose lines end before its height: the bitmap would hold rows of nothing.
  WriteFax(dir.W("two.fax"), {196, 196}, 400);
  ASSERT_TRUE(doc->OnOpenDocument(dir.W("two.fax").c_str()));
  doc->GetPage(0)->GetFormat(0)->SetSize(1728, 700);
  const std::vector<std::string> files = Files();
  CPageSet first;
  first.Add(0);
  for (CFileFilter* f : {(CFileFilter*)new CBmpFileFilter, (CFileFilter*)new CPcxFileFilter}) {
    std::unique_ptr<CFileFilter> filter(f);
    app.asked.clear();
    EXPECT_FALSE(doc->ExportPagesTo(dir.W("short.pic").c_str(), filter.get(), first));
    ASSERT_EQ(1u, app.asked.size());
    EXPECT_EQ((UINT)AFX_IDP_FAILED_TO_SAVE_DOC, app.asked[0]);
    EXPECT_EQ(files, Files());  // neither the target nor a scratch file
  }
}

TEST_F(DocCommands, MarkupAFormatCannotKeepIsAskedAbout) {
  WriteFax(dir.W("one.fax"), {196}, 300);
  struct Case {
    int answer;
    bool written, markupKept;
  } cases[] = {
      {IDCANCEL, false, true},  // nothing happens
      {IDNO, true, false},      // saved without the markup, which the document loses too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(doc->OnOpenDocument(dir.W("one.fax").c_str()));
    CRectangleObject* box = new CRectangleObject;
    box->AddPoint(10, 10);
    box->AddPoint(60, 40);
    doc->GetPage(0)->AddObject(box);
    app.asked.clear();
    app.answer = c.answer;
    CPageSet all;
    all.Add(0);
    CBmpFileFilter bmp;
    const std::string out = dir.W("marked.bmp");
    DeleteFileA(out.c_str());
    EXPECT_EQ(c.written, doc->ExportPagesTo(out.c_str(), &bmp, all) != 0);
    ASSERT_EQ(1u, app.asked.size());
    EXPECT_EQ(132u, app.asked[0]);
    EXPECT_EQ(c.written, GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(c.markupKept, doc->PageHasMarkup(0) != 0);
  }
  // A fax document keeps the markup: nothing is asked.
  doc->GetPage(0)->AddObject(new CRectangleObject);
  app.asked.clear();
  CPageSet all;
  all.Add(0);
  CFaxFileFilter fax;
  EXPECT_TRUE(doc->ExportPagesTo(dir.W("marked.fax").c_str(), &fax, all));
  EXPECT_TRUE(app.asked.empty());
}

TEST_F(DocCommands, MergingDrawsTheMarkupIntoThePageOrChangesNothing) {
  WriteFax(dir.W("one.fax"), {196}, 300);
  ASSERT_TRUE(doc->OnOpenDocument(dir.W("one.fax").c_str()));
  CRectangleObject* box = new CRectangleObject;
  box->AddPoint(20, 10);
  box->AddPoint(220, 50);
  doc->GetPage(0)->AddObject(box);
  CFaxDoc::s_services.pfnRenderPage = RenderBox;
  g_cancelRender = true;
  EXPECT_FALSE(doc->MergeMarkup());  // cancelled: the page and its markup stay
  EXPECT_TRUE(doc->PageHasMarkup(0));
  EXPECT_FALSE(storetest::BlackRun(doc->GetPage(0), 30, 20, 220));
  g_cancelRender = false;
  EXPECT_TRUE(doc->MergeMarkup());
  CFaxDoc::s_services.pfnRenderPage = NULL;
  ASSERT_EQ(1, doc->GetPageCount());
  EXPECT_FALSE(doc->PageHasMarkup(0));
  CFaxPage* merged = doc->GetPage(0);
  EXPECT_EQ(1728, merged->GetPageSize(0).cx);
  EXPECT_EQ(300, merged->GetPageSize(0).cy);
  EXPECT_TRUE(storetest::BlackRun(merged, 30, 20, 220));   // the box
  EXPECT_FALSE(storetest::BlackRun(merged, 60, 20, 220));
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocCommands, RevertReadsTheSavedFileAgainOnlyWhenTheUserAgrees) {
  WriteFax(dir.W("two.fax"), {196, 196}, 300);
  app.doc = doc.get();
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(doc->OnOpenDocument(dir.W("two.fax").c_str()));
    doc->SetPathName(dir.W("two.fax").c_str(), FALSE);
    doc->RemovePage(1);
    ASSERT_TRUE(doc->IsModified());
    app.answer = answer;
    app.asked.clear();
    app.opened.clear();
    doc->OnCmdMsg(ID_FILE_REVERT, CN_COMMAND, NULL, NULL);
    EXPECT_EQ(std::vector<UINT>{133}, app.asked);
    EXPECT_EQ(answer == IDYES ? 2 : 1, doc->GetPageCount());
    EXPECT_EQ(answer == IDYES, !doc->IsModified());
    EXPECT_EQ(answer == IDYES ? 1u : 0u, app.opened.size());
  }
}

TEST(PageSet, MembersBoundsAndCursor) {
  CPageSet s;
  EXPECT_EQ(0, s.Count());
  int cursor = s.GetLowest() - 1;
  EXPECT_FALSE(s.Next(cursor));
  for (int i : {40, 3, 33, 3}) s.Add(i);
  EXPECT_EQ(3, s.Count());
  EXPECT_EQ(3, s.GetLowest());
  EXPECT_EQ(40, s.GetHighest());
  EXPECT_TRUE(s.Contains(33));
  EXPECT_FALSE(s.Contains(34));
  EXPECT_FALSE(s.Contains(1000));
  std::vector<int> seen;
  for (cursor = s.GetLowest() - 1; s.Next(cursor);) seen.push_back(cursor);
  EXPECT_EQ((std::vector<int>{3, 33, 40}), seen);
}

}  // namespace
