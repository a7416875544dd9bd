// Pages printed: the device mode handed to the fax printer, pages rendered by the
// conversion document into its output, and pages printed on the tests' printer over as
// many sheets as they need.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>
#include <shlwapi.h>

#include <fstream>
#include <string>
#include <vector>

#include "jobwindow.h"
#include "dib.h"
#include "faxprint.h"
#include "filters.h"
#include "t4pages.h"
#include "vlpcfg.h"

namespace {

// The name of an installed printer, used both in the configuration and for opening device contexts
// directly. Where it is missing, PagesPrintedOnTheTestPrinter skips itself.
const char kTestPrinter[] = "Vellora Test Printer";
// SetUp and TearDown delete this key with its whole subtree from the local machine hive, so it
// must stay a key that belongs to these tests alone.
const char kConfigRoot[] = "Software\\VelloraTests\\ImagingPrint";

// Finds the file the test printer prints into. The port name must be a Unix path: "/tmp/out.ps"
// comes back as "Z:\tmp\out.ps", since Wine maps drive Z: to the root by default. An empty string
// means no such printer, or a port of another kind.
std::string PrinterPortFile()
{
    HANDLE printer = NULL;
    if (!OpenPrinterA((LPSTR)kTestPrinter, &printer, NULL))
        return std::string();
    DWORD needed = 0;
    // The first call has no buffer and only reports the size needed. pPortName points into the
    // buffer of the second call, which is why the name is copied into a string.
    GetPrinterA(printer, 2, NULL, 0, &needed);
    std::vector<BYTE> buffer(needed + 4);
    std::string port;
    if (GetPrinterA(printer, 2, buffer.data(), (DWORD)buffer.size(), &needed))
        port = ((PRINTER_INFO_2A*)buffer.data())->pPortName;
    ClosePrinter(printer);
    if (port.empty() || port[0] != '/')
        return std::string();
    std::string path = "Z:" + port;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Pages of a PostScript file.
int PostScriptPages(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::string line;
    int pages = 0;
    // Position 0 limits rfind to a prefix test. The colon matters: the summary line "%%Pages: 2"
    // does not match and is not counted as a page. A file that cannot be opened gives 0.
    while (std::getline(f, line))
        if (line.rfind("%%Page:", 0) == 0)
            ++pages;
    return pages;
}

// The path ends in a backslash, so callers append a bare file name. The directory may be there
// from an earlier run; CreateDirectoryA then fails and nothing is lost.
std::string TempDir()
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string d = std::string(dir) + "vlimgprint\\";
    CreateDirectoryA(d.c_str(), NULL);
    return d;
}

class Print : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Values left behind by a run that ended before TearDown would otherwise change the
        // defaults the first test checks.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", kConfigRoot);
        SetConfigString(CFGSTR_FAX_PRINTER, kTestPrinter, 0);
        SetConfigString(CFGSTR_FAX_PRINTER_DRIVER, "wineps.drv", 0);
        dir = TempDir();
    }
    void TearDown() override
    {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", NULL);
    }

    // A one-bit picture of width x height with a black frame, saved as a BMP file.
    std::string MakeBmp(const char* name, int width, int height)
    {
        t4test::Page pg(width, height);
        pg.Span(0, width, 0);
        pg.Span(0, width, height - 1);
        for (int y = 0; y < height; ++y) {
            pg.Set(0, y);
            pg.Set(width - 1, y);
        }
        DibImage im;
        im.header.biSize = 40;
        im.header.biWidth = width;
        im.header.biHeight = height;
        im.header.biPlanes = 1;
        im.header.biBitCount = 1;
        // Two palette entries of four bytes, blue first: index 0 is white and index 1 is black, so
        // a set bit of the page is a black pel.
        im.colors = {255, 255, 255, 0, 0, 0, 0, 0};
        const uint32_t row = DibRowSize(width, 1);
        im.bits.assign(size_t(row) * height, 0);
        // With a positive biHeight the rows lie bottom-up: for a height of 1000, page row 0 goes
        // to buffer row 999. The copy takes pg.stride bytes, which must not exceed the row size of
        // the bitmap.
        for (int y = 0; y < height; ++y)
            memcpy(&im.bits[size_t(height - 1 - y) * row], pg.Row(y), size_t(pg.stride));
        const std::string path = dir + name;
        CFilFlt f;
        CGlbExc e;
        EXPECT_TRUE(f.Create(path.c_str(), nullptr, e));
        EXPECT_TRUE(f.WriteImage(im, e));
        return path;
    }

    std::string dir;
};

// A conversion document that draws a frame on every page and counts its pages.
class CFramedDoc : public CCvtDoc
{
public:
    int pages = 0;
    RECT last = {};

protected:
    // Runs for each page, with or without a picture. The rectangle is copied into last because the
    // test looks at it after the document has been closed.
    int GenerateRect(RECT* page) override
    {
        ++pages;
        last = *page;
        Rectangle(GetDC(), page->left, page->top, page->right / 2, page->bottom / 2);
        return 1;
    }
};

}  // namespace

TEST_F(Print, DeviceModeFollowsTheOptions)
{
    {
        CCvtDoc doc;
        DEVMODEA mode;
        doc.BuildDevMode(mode, 2200);  // no flag: the paper length is not set
        EXPECT_EQ(mode.dmSize, 156);
        // The bits are orientation 0x1, paper size 0x2, default source 0x200 and print quality
        // 0x400. Paper length would add 0x4, which gives the 0x607 expected further down.
        EXPECT_EQ(mode.dmFields, 0x603u);
        EXPECT_EQ(mode.dmOrientation, 1);
        EXPECT_EQ(mode.dmPaperSize, 1);
        EXPECT_EQ(mode.dmPrintQuality, -4);  // fine is the option's default
        EXPECT_EQ(WORD(mode.dmDefaultSource), 0xFF01 + 2);  // two-dimensional coding by default
    }
    // The options are stored before the second document is constructed. The loop at the end
    // changes m_wPaperSize on the document itself instead and leaves the configuration alone.
    SetConfigOption(CFG_FAX_2D_CODING, 0, 0);
    SetConfigOption(CFG_PAGE_SIZE, 2, 0);
    SetConfigOption(CFG_RESOLUTION, 0, 0);
    SetConfigOption(CFG_ORIENTATION, 1, 0);
    CCvtDoc doc;
    doc.m_wFlags = CCvtDoc::flagFollowImageHeight;
    DEVMODEA mode;
    doc.BuildDevMode(mode, 2200);
    EXPECT_EQ(mode.dmFields, 0x607u);
    EXPECT_EQ(mode.dmPaperLength, -2200);
    EXPECT_EQ(mode.dmOrientation, 2);
    EXPECT_EQ(mode.dmPaperSize, 9);
    EXPECT_EQ(mode.dmPrintQuality, -1);
    EXPECT_EQ(WORD(mode.dmDefaultSource), 0xFF01);
    // Pairs of the library's page size code and the Windows paper number: 1 is Letter, 5 Legal, 9
    // A4 and 256 a user-defined size.
    const struct { WORD code; short paper; } sizes[] = {{0, 1}, {1, 5}, {2, 9}, {3, 256}};
    for (const auto& s : sizes) {
        doc.m_wPaperSize = s.code;
        doc.BuildDevMode(mode, 0);
        EXPECT_EQ(mode.dmPaperSize, s.paper);
    }
}

TEST_F(Print, ConversionRendersEachPageIntoTheOutput)
{
    const std::string bmp = MakeBmp("pic.bmp", 1728, 1000);
    const std::string out = dir + "conv.fax";
    // A file left from an earlier run must not be the one whose pages are counted.
    DeleteFileA(out.c_str());
    CFramedDoc doc;
    doc.m_wFlags = CCvtDoc::flagCenter;
    CGlbExc e;
    ASSERT_TRUE(doc.Open(out.c_str(), "Conversion", e)) << e.m_nValue;
    CFilFlt source;
    ASSERT_TRUE(source.Open(bmp.c_str(), nullptr, e));
    ASSERT_TRUE(doc.Convert(&source, e)) << e.m_nValue;
    // Without a picture: only what GenerateRect draws.
    ASSERT_TRUE(doc.Convert(nullptr, e)) << e.m_nValue;
    // The document is closed before its output is read, so that the page count is taken from a
    // finished file.
    doc.Close();
    EXPECT_EQ(doc.pages, 2);
    EXPECT_GT(doc.last.right, 0);
    // The output is PostScript in spite of its .fax name, because SetUp names wineps.drv as the
    // driver of the fax printer.
    EXPECT_EQ(PostScriptPages(out), 2);
    DeleteFileA(out.c_str());
}

TEST_F(Print, ConversionWithoutTheFaxPrinterFails)
{
    // Replaces the working printer that SetUp configured, so Open has no driver to create a device
    // context from.
    SetConfigString(CFGSTR_FAX_PRINTER, "No Such Printer", 0);
    SetConfigString(CFGSTR_FAX_PRINTER_DRIVER, "nosuchdriver", 0);
    CCvtDoc doc;
    CGlbExc e;
    EXPECT_EQ(doc.Open((dir + "none.fax").c_str(), NULL, e), 0);
    EXPECT_EQ(e.m_nKind, CGlbExc::error);
    EXPECT_EQ(e.m_nValue, VLERR_DRIVER);
    // A document whose Open failed refuses to convert and returns 0.
    EXPECT_EQ(doc.Convert(nullptr, e), 0);

    CFilPrn printer(NULL);
    EXPECT_EQ(printer.StartJob("x", e), 0);
    EXPECT_EQ(e.m_nValue, VLERR_DRIVER);
}

// Every error the library reports has a text of its own in the library's table (a message
// that says "Error 21" tells a user nothing of a full disk).
TEST(LibraryErrorTexts, EveryNumberTheLibraryReportsHasItsText)
{
    // GetModuleHandleA does not load anything: the library must already be in the process, as it
    // is when the test program links to it.
    const HMODULE library = GetModuleHandleA("VLUTIL32.dll");
    ASSERT_NE(library, nullptr);
    // Every number of the shared list but "none", so that a number added there without a
    // text here fails.
    struct Number { const char* name; unsigned value; };
    // The list macro is expanded with a local VLERR_NUMBER that turns each entry into its name as
    // text and its value, so a failure message can show both.
    const Number numbers[] = {
#define VLERR_NUMBER(name, number) {#name, number},
        VLERR_LIST(VLERR_NUMBER)
#undef VLERR_NUMBER
    };
    for (const Number& n : numbers) {
        if (n.value == VLERR_NONE)
            continue;
        char text[256] = {};
        // LoadStringA returns the number of characters copied, and 0 when the library has no
        // string with that number.
        EXPECT_GT(LoadStringA(library, n.value, text, sizeof text), 0) << "no text for " << n.name << " (" << n.value << ")";
    }
}

TEST(PrintLayout, LongPagesSplitOverSheets)
{
    // An A4 sheet at 300 dpi: 2400 x 3300 printable dots.
    const CFilPrn::Layout base = CFilPrn::PlanPage(1728, 2000, 2400, 3300, 300, 300);
    const long rows = base.rowsPerSheet;
    EXPECT_EQ(base.windowExt.cx, 1728);
    EXPECT_EQ(base.viewportExt.cx, 2400);
    // Worked through: MulDiv(1728, 196, 204) is 1660, and 3300 * 1660 / 2400 is 2282.5, which
    // MulDiv rounds to 2283 rows. The factor 196/204 allows for rows that are slightly further
    // apart than the pels of a line.
    EXPECT_EQ(rows, MulDiv(3300, MulDiv(1728, 196, 204), 2400));

    // 2283 + 50 rows are squeezed onto one sheet. The picture then becomes narrower than the
    // sheet, hence an offset from the left. With 100 rows too many the page is split instead.
    const CFilPrn::Layout fitted = CFilPrn::PlanPage(1728, rows + 50, 2400, 3300, 300, 300);
    EXPECT_EQ(fitted.rowsPerSheet, rows + 50);  // one sheet, fitted by height
    EXPECT_EQ(fitted.viewportExt.cy, 3300);
    EXPECT_GT(fitted.offsetX, 0);
    const CFilPrn::Layout split = CFilPrn::PlanPage(1728, rows + 100, 2400, 3300, 300, 300);
    EXPECT_EQ(split.rowsPerSheet, rows);  // two sheets
}

TEST_F(Print, PagesPrintedOnTheTestPrinter)
{
    const std::string port = PrinterPortFile();
    if (port.empty())
        GTEST_SKIP() << "the tests' printer is not installed";
    HDC probe = CreateDCA("wineps.drv", kTestPrinter, NULL, NULL);
    ASSERT_TRUE(probe != NULL);
    // The rows that fit a sheet depend on this printer's own resolution and printable area, so
    // they are asked from the driver. The page height of 1 is a filler, as only rowsPerSheet is
    // used.
    const CFilPrn::Layout l = CFilPrn::PlanPage(1728, 1, GetDeviceCaps(probe, HORZRES), GetDeviceCaps(probe, VERTRES),
                                                GetDeviceCaps(probe, LOGPIXELSX), GetDeviceCaps(probe, LOGPIXELSY));
    DeleteDC(probe);

    struct Case { long extra; int sheets; };
    for (const Case c : {Case{50, 1}, Case{100, 2}}) {
        const std::string bmp = MakeBmp("long.bmp", 1728, int(l.rowsPerSheet + c.extra));
        // The port file is deleted for each case, so that the pages of the first case cannot be
        // counted in the second.
        DeleteFileA(port.c_str());
        CFilFlt page;
        CGlbExc e;
        ASSERT_TRUE(page.Open(bmp.c_str(), nullptr, e));
        CFilPrn printer(CreateDCA("wineps.drv", kTestPrinter, NULL, NULL));
        ASSERT_TRUE(printer.StartJob("Fax page", e));
        ASSERT_TRUE(printer.PrintPage(&page, e)) << e.m_nValue;
        // The job must be ended before the port file is read, or its last page could still be
        // missing.
        printer.EndJob();
        EXPECT_EQ(PostScriptPages(port), c.sheets) << c.extra;
    }
}

TEST_F(Print, FaxPageReadIntoADibAndWrittenFromOne)
{
    // A standard page of 3 lines: a black line between two white ones, doubled rows.
    const std::string fax = dir + "dib.fax";
    {
        CFaxFile doc;
        ASSERT_TRUE(doc.Open(fax.c_str(), 1));
        // 98 lines an inch is half the fine resolution of 196. ReadDib makes up for it by giving
        // each line twice, so 3 lines come back as 6.
        SIZE res = {204, 98};
        doc.SetResolution(res);
        t4test::Page pg(1728, 3);
        pg.Span(100, 200, 1);
        DibImage im;
        im.header.biSize = 40;
        im.header.biWidth = 1728;
        im.header.biHeight = 3;
        im.header.biPlanes = 1;
        im.header.biBitCount = 1;
        im.colors = {255, 255, 255, 0, 0, 0, 0, 0};
        // 1728 pels are 216 bytes, already a multiple of four, so the rows need no padding.
        im.bits.assign(216 * 3, 0);
        for (int y = 0; y < 3; ++y)
            memcpy(&im.bits[size_t(2 - y) * 216], pg.Row(y), 216);
        FaxWriteImagePage(doc, 1, im);
        ASSERT_TRUE(doc.Close());
    }
    CFilFlt f;
    CGlbExc e;
    ASSERT_TRUE(f.Open(fax.c_str(), NULL, e));
    CDib dib;
    ASSERT_TRUE(f.ReadDib(dib, e));
    ASSERT_EQ(dib.GetWidth(), 1728);
    ASSERT_EQ(dib.GetHeight(), 6);
    EXPECT_EQ(dib.GetColors()[0].rgbRed, 255);  // white 0, black 1
    EXPECT_EQ(dib.GetColors()[1].rgbRed, 0);
    // Rows 2 and 3 from the top (buffer rows 3 and 2) hold the black run 100 ... 199.
    for (int row : {2, 3}) {
        const BYTE* bits = reinterpret_cast<const BYTE*>(dib.GetBits()) + row * 216;
        // Pel 100 is bit 4 of byte 12 counted from the left (100 = 12 * 8 + 4), so the lower half
        // of that byte is black. Pel 199 is the last bit of byte 24.
        EXPECT_EQ(bits[12], 0x0F) << row;  // pels 100 ... 103
        EXPECT_EQ(bits[24], 0xFF) << row;  // pels 192 ... 199
        EXPECT_EQ(bits[25], 0x00) << row;
    }
    CFilFlt bmp;
    ASSERT_TRUE(bmp.Create((dir + "dib.bmp").c_str(), NULL, e));
    ASSERT_TRUE(bmp.WriteDib(dib, e));
    bmp.Close();
    CDib back;
    back.LoadBmpFile((dir + "dib.bmp").c_str());
    EXPECT_EQ(memcmp(back.GetBits(), dib.GetBits(), dib.GetImageSize()), 0);
}

TEST_F(Print, PictureSetsThePaperLengthAndCancelEndsTheJob)
{
    const std::string bmp = MakeBmp("len.bmp", 1728, 600);
    const std::string out = dir + "len.fax";
    CGlbExc e;
    {
        CCvtDoc doc;
        doc.m_wFlags = CCvtDoc::flagFollowImageHeight;
        ASSERT_TRUE(doc.Open(out.c_str(), NULL, e));
        CFilFlt source;
        ASSERT_TRUE(source.Open(bmp.c_str(), NULL, e));
        EXPECT_TRUE(doc.Convert(&source, e)) << e.m_nKind << " " << e.m_nValue;
        doc.Close();
    }
    DeleteFileA(out.c_str());

    // A cancel while the picture is printed: a plain exception, and the job is dropped.
    // (A job asks its window while it pumps messages: one is waiting.)
    const HWND cancel = vltest::CreateAnsweringWindow(JOBSTATUS_ISCANCELLED_MESSAGE);
    ASSERT_TRUE(cancel != NULL);
    {
        CCvtDoc doc;
        doc.SetJobWnd(cancel);
        ASSERT_TRUE(doc.Open(out.c_str(), NULL, e));
        CFilFlt source;
        ASSERT_TRUE(source.Open(bmp.c_str(), NULL, e));
        PostMessageA(cancel, WM_NULL, 0, 0);
        EXPECT_EQ(doc.Convert(&source, e), 0);
        // The kind none is what tells a cancel from an error; the return value is 0 for both.
        EXPECT_EQ(e.m_nKind, CGlbExc::none);
        EXPECT_TRUE(doc.GetDC() == NULL);
    }
    {
        CFilFlt page;
        ASSERT_TRUE(page.Open(bmp.c_str(), NULL, e));
        CFilPrn printer(CreateDCA("wineps.drv", kTestPrinter, NULL, NULL));
        printer.SetJobWnd(cancel);
        ASSERT_TRUE(printer.StartJob("Cancelled", e));
        PostMessageA(cancel, WM_NULL, 0, 0);
        EXPECT_EQ(printer.PrintPage(&page, e), 0);
        EXPECT_EQ(e.m_nKind, CGlbExc::none);
        printer.AbortJob();
    }
    // The window goes last, because the document and the printer above were given its handle and
    // ask it during their jobs.
    DestroyWindow(cancel);
    DeleteFileA(out.c_str());
}
