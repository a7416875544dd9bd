// Cover pages and header lines printed through the conversion document: the header line's
// parts and their switches, texts that are never read as formats, the cover page's layout
// checked on the decoded fax page against the same texts drawn by this test, and the
// library's own texts used inside its exports whoever calls them.
//
// The tests' printer writes PostScript; this test stands in for the fax printer's driver:
// Ghostscript rasterises the page at fax resolution, the page is coded into a fax document,
// and libtiff's fax2tiff decodes it again for the probes.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>
#include <shlwapi.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cextlocale.h"
#include "dib.h"
#include "coverdoc.h"
#include "errexc.h"
#include "faxfile.h"
#include "faxpages.h"
#include "faxprint.h"
#include "filflt.h"
#include "guitest.h"
#include "printjob.h"
#include "vlpcfg.h"

namespace {

using vltest::Bitmap;
using vltest::CodedPage;
using vltest::HostDir;
using vltest::ReadPbm;
using vltest::RunHost;
inline std::string ReadAll(const std::string& path) { return vltest::ReadHostFile(path); }

const char kTestPrinter[] = "Vellora Test Printer";
const char kConfigRoot[] = "Software\\VelloraTests\\CoverPages";
// This program's own texts under the numbers the library uses (see the test's .rc).
const char kOwnText23[] = "Testo del programma di prova (23)";
const char kLibraryText23[] = "Formato file non valido.";

bool TestPrinterInstalled()
{
    HANDLE printer = NULL;
    if (!OpenPrinterA((LPSTR)kTestPrinter, &printer, NULL))
        return false;
    ClosePrinter(printer);
    return true;
}

// The printer's spooler writes the job's file after the job ended: waits until the file
// holds the whole PostScript document.
bool WaitForPostScript(const std::string& path)
{
    for (int i = 0; i < 1200; ++i) {
        const std::string s = ReadAll(path);
        if (s.size() > 6 && s.compare(s.size() - 6, 6, "%%EOF\n") == 0)
            return true;
        Sleep(50);
    }
    return false;
}

// Writes the image as a one-page fine fax document, one coded line per row.
void WriteFaxDocument(const std::string& path, const Bitmap& b)
{
    CFaxFile doc;
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 196};
    doc.SetResolution(res);
    doc.SetFormats(CFaxFile::format1D);
    ASSERT_TRUE(doc.OpenPage(1, 1));
    std::vector<int> pos;
    for (int y = 0; y < b.height; ++y) {
        pos.assign(1, 0);
        int colour = 0;
        for (int x = 0; x < 1728; ++x) {
            const int pel = b.At(x, y) ? 1 : 0;
            if (pel != colour) {
                pos.push_back(x);
                colour = pel;
            }
        }
        if (colour)
            pos.push_back(1728);
        if (pos.back() != 1728)
            pos.push_back(1728);
        doc.WritePageLine(pos.data(), int(pos.size()) - 1);
    }
    ASSERT_TRUE(doc.ClosePage());
    ASSERT_TRUE(doc.Close());
}

struct Box
{
    int left = 0, top = 0, right = -1, bottom = -1;   // inclusive; empty when right < left
    bool Empty() const { return right < left || bottom < top; }
};

Box InkIn(const Bitmap& b, int left, int top, int right, int bottom)
{
    Box box;
    box.left = INT_MAX;
    box.top = INT_MAX;
    box.right = box.bottom = INT_MIN;
    for (int y = std::max(0, top); y <= std::min(b.height - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(b.width - 1, right); ++x)
            if (b.At(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    if (box.left == INT_MAX)
        return Box();
    return box;
}

// The test's own drawing surface: a one-bit DIB section as large as the printable page, in
// the printer's dots, on which each item of the layout is drawn alone and measured.
class Canvas
{
public:
    Canvas(int width, int height) : m_width(width), m_height(height)
    {
        struct { BITMAPINFOHEADER h; RGBQUAD c[2]; } info = {};
        info.h.biSize = sizeof info.h;
        info.h.biWidth = width;
        info.h.biHeight = -height;
        info.h.biPlanes = 1;
        info.h.biBitCount = 1;
        info.c[1] = {255, 255, 255, 0};
        m_dc = CreateCompatibleDC(NULL);
        m_bitmap = CreateDIBSection(m_dc, (BITMAPINFO*)&info, DIB_RGB_COLORS, (void**)&m_bits, NULL, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        m_stride = ((width + 31) / 32) * 4;
        SetBkMode(m_dc, TRANSPARENT);
        SetTextColor(m_dc, RGB(0, 0, 0));
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC DC() const { return m_dc; }
    void Wipe()
    {
        GdiFlush();
        memset(m_bits, 0xFF, size_t(m_stride) * m_height);
    }
    // The ink of what was drawn since the last wipe.
    Box Ink()
    {
        GdiFlush();
        Box box;
        box.left = box.top = INT_MAX;
        box.right = box.bottom = INT_MIN;
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* row = m_bits + size_t(y) * m_stride;
            for (int x8 = 0; x8 < m_stride; ++x8) {
                if (row[x8] == 0xFF)
                    continue;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = x8 * 8 + bit;
                    if (x < m_width && !((row[x8] >> (7 - bit)) & 1)) {
                        box.left = std::min(box.left, x);
                        box.right = std::max(box.right, x);
                        box.top = std::min(box.top, y);
                        box.bottom = std::max(box.bottom, y);
                    }
                }
            }
        }
        if (box.left == INT_MAX)
            return Box();
        return box;
    }

private:
    int m_width, m_height, m_stride;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    uint8_t* m_bits = nullptr;
};

HFONT Font(int points, int weight, int dpiY)
{
    LOGFONTA lf = {};
    lf.lfHeight = -(points * dpiY + 36) / 72;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = 0x22;
    strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirectA(&lf);
}

SIZE Extent(HDC dc, HFONT font, const std::string& text)
{
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s = {};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &s);
    SelectObject(dc, old);
    return s;
}

TEXTMETRICA Metrics(HDC dc, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    return tm;
}

class CoverPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", kConfigRoot);
        SetConfigString(CFGSTR_FAX_PRINTER, kTestPrinter, 0);
        SetConfigString(CFGSTR_FAX_PRINTER_DRIVER, "wineps.drv", 0);
        SetConfigString(CFGSTR_STATION_ID, "Ufficio 50%s", 0);
        SetConfigString(CFGSTR_FAX_NUMBER, "+39 %d 555 0101", 0);
        char sep[16] = "";
        GetProfileStringA("intl", "sTime", "\x01", sep, sizeof sep);
        m_savedTimeSeparator = sep;
    }
    void TearDown() override
    {
        WriteProfileStringA("intl", "sTime", m_savedTimeSeparator == "\x01" ? NULL : m_savedTimeSeparator.c_str());
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", NULL);
    }
    void Switches(int bits)
    {
        SetConfigOption(CFG_HEADER_DATE_TIME, (bits & 1) ? 1 : 0, 0);
        SetConfigOption(CFG_HEADER_STATION_ID, (bits & 2) ? 1 : 0, 0);
        SetConfigOption(CFG_HEADER_FAX_NUMBER, (bits & 4) ? 1 : 0, 0);
        SetConfigOption(CFG_HEADER_PAGE_NUMBER, (bits & 8) ? 1 : 0, 0);
    }
    std::string m_savedTimeSeparator;
};

// The time as the locale gives it.
std::string LocaleTime(int hour, int minute)
{
    CLocale locale;
    locale.Initialize();
    return std::string((const char*)locale.FormatTime(hour, minute, -1));
}

}  // namespace

TEST_F(CoverPages, HeaderLineJoinsThePartsItsSwitchesTurnOn)
{
    if (!TestPrinterInstalled())
        GTEST_SKIP() << "the tests' printer is not installed";
    HostDir dir("vlheader");
    // A "%" in the locale's time separator and in the station texts prints as itself.
    WriteProfileStringA("intl", "sTime", "%");
    const std::string clock = LocaleTime(10, 30);
    ASSERT_NE(clock.find('%'), std::string::npos);
    const std::string date = "gennaio 5, 2001  " + clock;
    const std::string station = "Da: Ufficio 50%s", number = "Numero fax: +39 %d 555 0101";
    const std::string nine(9, ' ');
    const CTime when(2001, 1, 5, 10, 30, 0);
    for (int bits = 0; bits < 16; ++bits) {
        SCOPED_TRACE(bits);
        Switches(bits);
        CFaxHeaderDoc doc;
        doc.Begin(dir.W("HEADER.FAX").c_str(), 3, when);
        EXPECT_EQ(std::string(doc.GetDateTimePart()), date);
        EXPECT_EQ(std::string(doc.GetStationPart()), station);
        EXPECT_EQ(std::string(doc.GetFaxNumberPart()), number);
        std::string expected;
        if (bits & 1)
            expected += date + nine;
        if (bits & 2)
            expected += station + nine;
        if (bits & 4)
            expected += number + nine;
        if (bits & 8)
            expected += "Pagina 1 di 3";
        EXPECT_EQ(std::string(doc.GetHeaderLine()), expected);
        doc.End();
    }
}

TEST_F(CoverPages, HeaderIsStampedOnEveryPage)
{
    if (!TestPrinterInstalled())
        GTEST_SKIP() << "the tests' printer is not installed";
    HostDir dir("vlheader");
    Switches(1 | 8);
    CFaxHeaderDoc doc;
    const std::string ps = dir.W("PG000001.FAX");
    doc.Begin(ps.c_str(), 3, CTime(2001, 1, 5, 10, 30, 0));
    const int dpiY = GetDeviceCaps(doc.GetDC(), LOGPIXELSY);
    const int offY = GetDeviceCaps(doc.GetDC(), PHYSICALOFFSETY);
    std::vector<std::string> lines;
    for (int page = 1; page <= 3; ++page) {
        doc.AddPage(page);
        lines.push_back(std::string(doc.GetHeaderLine()));
    }
    doc.End();
    EXPECT_EQ(lines[1], "gennaio 5, 2001  " + LocaleTime(10, 30) + std::string(9, ' ') + "Pagina 2 di 3");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 13), "Pagina 3 di 3");

    ASSERT_TRUE(WaitForPostScript(ps));
    std::string out;
    ASSERT_EQ(RunHost(dir, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r204x196 -sOutputFile=" +
                               dir.U("h%d.pbm") + " " + dir.U("PG000001.FAX"), &out), 0) << out;
    // Ink only in the top quarter inch (plus the printer's margin) of each of the three pages.
    const int band = (offY + dpiY / 4) * 196 / dpiY + 4;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        Bitmap b;
        ASSERT_TRUE(ReadPbm(dir.W("h" + std::to_string(page) + ".pbm"), b));
        EXPECT_FALSE(InkIn(b, 0, 0, b.width, band).Empty());
        EXPECT_TRUE(InkIn(b, 0, band + 1, b.width, b.height).Empty());
    }
    EXPECT_EQ(GetFileAttributesA(dir.W("h4.pbm").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CoverPages, CoverPageLaysOutTheTextsAndTheLogo)
{
    if (!TestPrinterInstalled())
        GTEST_SKIP() << "the tests' printer is not installed";
    HostDir dir("vlcover");
    Switches(15);
    // The logo: white on top, then a black block with a white window in it.
    const int logoW = 640, logoH = 400;
    {
        DibImage im;
        im.header.biSize = 40;
        im.header.biWidth = logoW;
        im.header.biHeight = logoH;
        im.header.biPlanes = 1;
        im.header.biBitCount = 1;
        im.colors = {255, 255, 255, 0, 0, 0, 0, 0};
        const uint32_t row = DibRowSize(logoW, 1);
        im.bits.assign(size_t(row) * logoH, 0);
        for (int y = 150; y < logoH; ++y) {
            uint8_t* r = &im.bits[size_t(logoH - 1 - y) * row];
            for (int x = 0; x < logoW; ++x)
                if (y < 200 || y >= 350 || x < 50 || x >= logoW - 50)
                    r[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
        CFilFlt f;
        CGlbExc e;
        ASSERT_TRUE(f.Create(dir.W("LOGO.BMP").c_str(), nullptr, e));
        ASSERT_TRUE(f.WriteImage(im, e));
    }
    CCoverSheetData data;
    data.SetLogoPath(dir.W("LOGO.BMP").c_str());
    data.SetSender("Giulia Neri");
    data.SetCallbackNumber("+39 02 7654321");
    data.SetSubject("Preventivo");
    data.SetMemo("Come concordato, inviamo il preventivo richiesto. Restiamo a disposizione per ogni chiarimento.");
    data.SetPageCount(4);
    CCoverSheetData recipient;
    recipient.SetRecipientName("Mario Rossi");
    recipient.SetRecipientCompany("Rossi S.p.A.");
    recipient.SetRecipientFaxNumber(":0212345");

    CCoverPageDoc doc;
    doc.m_wResolution = 1;
    const std::string ps = dir.W("CV000001.FAX");
    const CTime when(2001, 1, 5, 10, 30, 0);   // a Friday
    doc.Begin(ps.c_str(), data, 1, when);
    const HDC pdc = doc.GetDC();
    ASSERT_TRUE(pdc);
    const int dpiX = GetDeviceCaps(pdc, LOGPIXELSX), dpiY = GetDeviceCaps(pdc, LOGPIXELSY);
    const int width = GetDeviceCaps(pdc, HORZRES);
    const int paperWidth = GetDeviceCaps(pdc, PHYSICALWIDTH), paperHeight = GetDeviceCaps(pdc, PHYSICALHEIGHT);
    const int offX = GetDeviceCaps(pdc, PHYSICALOFFSETX), offY = GetDeviceCaps(pdc, PHYSICALOFFSETY);
    doc.AddPage(1, recipient);
    EXPECT_EQ(std::string(doc.GetDateText()), "venerd\xEC, gennaio 5, 2001");
    EXPECT_EQ(std::string(doc.GetPageTotalText()), "5");
    EXPECT_EQ(std::string(doc.GetFaxNumberText()), "0212345");
    EXPECT_EQ(std::string(doc.GetPagePart()), "Pagina 1 di 5");
    const std::string header(doc.GetHeaderLine());
    doc.End();

    // The printer's page at fax resolution, coded into a fax document and decoded again by
    // libtiff.
    ASSERT_TRUE(WaitForPostScript(ps));
    std::string out;
    ASSERT_EQ(RunHost(dir, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r204x196 -sOutputFile=" +
                               dir.U("gs.pbm") + " " + dir.U("CV000001.FAX"), &out), 0) << out;
    Bitmap rendered;
    ASSERT_TRUE(ReadPbm(dir.W("gs.pbm"), rendered));
    WriteFaxDocument(dir.W("COVER.FAX"), rendered);
    {
        std::ofstream g3(dir.W("cover.g3"), std::ios::binary);
        g3 << CodedPage(dir.W("COVER.FAX"));
    }
    ASSERT_EQ(RunHost(dir, "fax2tiff -v -1 -X 1728 -R 196 -o " + dir.U("cover.tif") + " " + dir.U("cover.g3") +
                               " && convert " + dir.U("cover.tif") + " " + dir.U("cover.pbm") + " && convert " +
                               dir.U("cover.tif") + " -resize 50% " + dir.U("cover.png"), &out), 0) << out;
    EXPECT_NE(out.find("\n0 total bad rows"), std::string::npos) << out;
    // A picture of the page for people, beside the test's other output.
    CopyFileA(dir.W("cover.png").c_str(), "cover-page.png", FALSE);
    Bitmap page;
    ASSERT_TRUE(ReadPbm(dir.W("cover.pbm"), page));
    ASSERT_EQ(page.width, 1728);
    ASSERT_GE(page.height, rendered.height);

    // The same items drawn by this test where the layout puts them, each measured alone.
    // As large as the paper: the fax printer prints up to its edges.
    Canvas canvas(paperWidth, paperHeight);
    const HDC dc = canvas.DC();
    const int X = dpiX, Y = dpiY;
    HFONT normal = Font(14, FW_NORMAL, Y), bold = Font(14, FW_BOLD, Y), title = Font(28, FW_BOLD, Y),
          headerFont = Font(10, FW_BOLD, Y);
    int widest = 0;
    for (const char* label : {"A:", "Da:", "Data:", "Azienda:", "Numero fax:", "Oggetto:"})
        widest = std::max<int>(widest, Extent(dc, bold, label).cx);
    widest = std::max<int>(widest, Extent(dc, title, "Promemoria:").cx);
    const int C = widest + X / 3;
    const int h = Metrics(dc, normal).tmHeight;
    const int top = 7 * Y / 2;
    struct Item { std::string what; std::function<void()> draw; };
    auto text = [&](HFONT font, UINT align, int x, int y, std::string s) {
        return [=]() {
            HGDIOBJ old = SelectObject(dc, font);
            SetTextAlign(dc, align);
            TextOutA(dc, x, y, s.c_str(), int(s.size()));
            SelectObject(dc, old);
        };
    };
    const UINT R = TA_BASELINE | TA_RIGHT, L = TA_BASELINE | TA_LEFT;
    std::vector<Item> items;
    const char* labels[] = {"Data:", "A:", "Azienda:", "Numero fax:", "Da:", "Oggetto:"};
    const std::string values[] = {"venerd\xEC, gennaio 5, 2001", "Mario Rossi", "Rossi S.p.A.", "0212345", "Giulia Neri",
                                  "Preventivo"};
    for (int i = 0; i < 6; ++i) {
        const int y = top + i * 3 * h / 2;
        items.push_back({std::string("label ") + labels[i], text(bold, R, C, y, labels[i])});
        items.push_back({"value " + values[i], text(normal, L, C + X / 3, y, values[i])});
    }
    // The time ends at the text's right edge when its column would put it past the paper.
    const std::string clock = LocaleTime(10, 30);
    const int rightEdge = std::min(49 * X / 6, width);
    int timeColumn = C + 19 * X / 4;
    if (timeColumn + X / 3 + Extent(dc, normal, clock).cx > rightEdge)
        timeColumn = rightEdge - X / 3 - Extent(dc, normal, clock).cx;
    EXPECT_GT(timeColumn - Extent(dc, bold, "Ora:").cx, C + X / 3 + Extent(dc, normal, values[0]).cx);
    items.push_back({"label Ora:", text(bold, R, timeColumn, top, "Ora:")});
    items.push_back({"time", text(normal, L, timeColumn + X / 3, top, clock)});
    const std::string pages = "Numero di pagine totale (incluso il frontespizio):";
    items.push_back({"pages label", text(bold, L, X / 3, top + 21 * h / 2, pages)});
    items.push_back({"page total", text(normal, L, X / 3 + Extent(dc, bold, pages).cx + X / 3, top + 21 * h / 2, "5")});
    const int memoRow = top + 27 * h / 2, bar = 81 * Y / 8;
    items.push_back({"memo label", text(title, R, C, memoRow, "Promemoria:")});
    items.push_back({"memo", [&]() {
                         const TEXTMETRICA tm = Metrics(dc, normal);
                         RECT box = {C + X / 3, memoRow - tm.tmAscent, 49 * X / 6,
                                     memoRow - tm.tmAscent + ((bar - memoRow) / h + 1) * h};
                         HGDIOBJ old = SelectObject(dc, normal);
                         SetTextAlign(dc, TA_TOP | TA_LEFT);
                         DrawTextA(dc, data.GetMemo(), -1, &box, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
                         SelectObject(dc, old);
                     }});
    items.push_back({"bar", [&]() { PatBlt(dc, X / 3, bar, 49 * X / 6 - X / 3, 4, BLACKNESS); }});
    const TEXTMETRICA boldTm = Metrics(dc, bold);
    items.push_back({"callback notice", text(bold, TA_BASELINE | TA_CENTER, 17 * X / 4, 21 * Y / 2,
                                             "Nel caso di ricezione incompleta, richiamare immediatamente il:")});
    items.push_back({"callback number", text(bold, TA_BASELINE | TA_CENTER, 17 * X / 4,
                                             21 * Y / 2 + boldTm.tmHeight + boldTm.tmExternalLeading, "+39 02 7654321")});
    const int headerTop = std::max<int>(0, (Y / 4 - int(Metrics(dc, headerFont).tmHeight) - 2) / 2);
    // The header line, its gaps narrowed until it fits the printable width.
    std::string fitted = header;
    for (int gap = 8; gap >= 1 && X / 4 + 1 + Extent(dc, headerFont, fitted).cx > width; --gap) {
        fitted.clear();
        for (const std::string& part : {std::string(doc.GetDateTimePart()), std::string(doc.GetStationPart()),
                                        std::string(doc.GetFaxNumberPart())})
            fitted += part + std::string(size_t(gap), ' ');
        fitted += "Pagina 1 di 5";
    }
    EXPECT_LE(X / 4 + 1 + Extent(dc, headerFont, fitted).cx, width);
    items.push_back({"header", text(headerFont, TA_TOP | TA_LEFT, X / 4 + 1, headerTop, fitted)});
    items.push_back({"logo", [&]() { PatBlt(dc, (width - logoW) / 2, 150, logoW, logoH - 150, BLACKNESS); }});

    // Each item's ink on the decoded page lies where the test drew it: the page in fax pels,
    // the printer's page shifted by its margins. The texts may differ by a few pels where the
    // printer's fonts and the screen's round differently.
    auto fx = [&](int x) { return int((long long)(x + offX) * 204 / dpiX); };
    auto fy = [&](int y) { return int((long long)(y + offY) * 196 / dpiY); };
    const int margin = 12, marginY = 6;
    for (const Item& item : items) {
        SCOPED_TRACE(item.what);
        canvas.Wipe();
        item.draw();
        const Box e = canvas.Ink();
        ASSERT_FALSE(e.Empty());
        const Box want = {fx(e.left), fy(e.top), fx(e.right), fy(e.bottom)};
        const Box got = InkIn(page, want.left - margin, want.top - marginY, want.right + margin, want.bottom + marginY);
        ASSERT_FALSE(got.Empty());
        const int slackX = 6 + (want.right - want.left) / 40;
        EXPECT_NEAR(got.left, want.left, slackX);
        EXPECT_NEAR(got.right, want.right, slackX);
        EXPECT_NEAR(got.top, want.top, 6);
        EXPECT_NEAR(got.bottom, want.bottom, 6);
    }
    // The window in the logo stays white. (The printer draws the picture in bands of 256
    // rows, each as a black block with a white mask; rasterised at fax resolution the block's
    // edge at a band's seam may blacken one row, so the rows about the seam are left out.)
    auto logoRows = [&](int first, int last) {
        const int x0 = fx((width - logoW) / 2 + 60), x1 = fx((width - logoW) / 2 + logoW - 60);
        return InkIn(page, x0, fy(first), x1, fy(last));
    };
    EXPECT_TRUE(logoRows(210, 246).Empty());
    EXPECT_TRUE(logoRows(266, 340).Empty());
    for (HFONT f : {normal, bold, title, headerFont})
        DeleteObject(f);
}

namespace {

// A job window that notes which text error 23 has while the library asks it for a cancel.
std::vector<std::string> g_textsInside;

LRESULT CALLBACK ProbeProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == RegisterWindowMessageA(JOBSTATUS_ISCANCELLED_MESSAGE)) {
        g_textsInside.push_back(std::string(CErrorException::GetErrorString(23)));
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

HWND ProbeWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "VlCoverProbe";
    RegisterClassA(&wc);
    return CreateWindowA("VlCoverProbe", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, wc.hInstance, NULL);
}

}  // namespace

TEST_F(CoverPages, LibraryExportsUseTheLibrarysOwnTexts)
{
    // Outside the library this program's own text holds.
    ASSERT_EQ(std::string(CErrorException::GetErrorString(23)), kOwnText23);
    HostDir dir("vlstate");
    const HWND probe = ProbeWindow();
    ASSERT_TRUE(probe);
    // A two-colour PCX file: the filter asks the job window after every line.
    {
        DibImage im;
        im.header.biSize = 40;
        im.header.biWidth = 64;
        im.header.biHeight = 8;
        im.header.biPlanes = 1;
        im.header.biBitCount = 1;
        im.colors = {255, 255, 255, 0, 0, 0, 0, 0};
        im.bits.assign(size_t(DibRowSize(64, 1)) * 8, 0x0F);
        CFilFlt f;
        CGlbExc e;
        ASSERT_TRUE(f.Create(dir.W("P.PCX").c_str(), nullptr, e));
        ASSERT_TRUE(f.WriteImage(im, e));
    }
    struct Call { const char* what; std::function<int(CGlbExc&)> run; };
    const std::vector<Call> calls = {
        {"CFilFlt::ReadDib",
         [&](CGlbExc& e) {
             CFilFlt f;
             if (!f.Open(dir.W("P.PCX").c_str(), nullptr, e))
                 return 0;
             f.SetJobWnd(probe);
             PostMessageA(probe, WM_NULL, 0, 0);
             CDib dib;
             return f.ReadDib(dib, e);
         }},
        {"CFilFlt::Convert",
         [&](CGlbExc& e) {
             CFilFlt source, target;
             if (!source.Open(dir.W("P.PCX").c_str(), nullptr, e) || !target.Create(dir.W("P.BMP").c_str(), nullptr, e))
                 return 0;
             target.SetJobWnd(probe);
             PostMessageA(probe, WM_NULL, 0, 0);
             return target.Convert(&source, e);
         }},
        {"CCvtDoc::Convert",
         [&](CGlbExc& e) {
             if (!TestPrinterInstalled())
                 return -1;
             CCvtDoc doc;
             CFilFlt source;
             if (!doc.Open(dir.W("C.FAX").c_str(), NULL, e) || !source.Open(dir.W("P.PCX").c_str(), nullptr, e))
                 return 0;
             doc.SetJobWnd(probe);
             PostMessageA(probe, WM_NULL, 0, 0);
             const int ok = doc.Convert(&source, e);
             doc.Close();
             return ok;
         }},
        {"CFilPrn::PrintPage",
         [&](CGlbExc& e) {
             if (!TestPrinterInstalled())
                 return -1;
             CFilPrn printer(CreateDCA("wineps.drv", kTestPrinter, NULL, NULL));
             CFilFlt source;
             if (!source.Open(dir.W("P.PCX").c_str(), nullptr, e) || !printer.StartJob("probe", e))
                 return 0;
             printer.SetJobWnd(probe);
             PostMessageA(probe, WM_NULL, 0, 0);
             const int ok = printer.PrintPage(&source, e);
             printer.EndJob();
             return ok;
         }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        g_textsInside.clear();
        CGlbExc e;
        const int ok = c.run(e);
        if (ok < 0)
            continue;   // no printer
        EXPECT_EQ(ok, 1) << e.m_nKind << " " << e.m_nValue;
        ASSERT_FALSE(g_textsInside.empty());
        for (const std::string& t : g_textsInside)
            EXPECT_EQ(t, kLibraryText23);
    }
    DestroyWindow(probe);
    EXPECT_EQ(std::string(CErrorException::GetErrorString(23)), kOwnText23);

    // The logo that cannot be converted is reported with the library's texts.
    if (!TestPrinterInstalled())
        return;
    {
        std::ofstream bad(dir.W("BAD.BMP"), std::ios::binary);
        bad << "BM this is no bitmap";
    }
    CCoverSheetData data;
    data.SetLogoPath(dir.W("BAD.BMP").c_str());
    vltest::MessageBoxRecorder boxes;
    CCoverPageDoc doc;
    bool cancelled = false;
    try {
        doc.Begin(dir.W("CV.FAX").c_str(), data, 0, CTime(2001, 1, 5, 10, 30, 0));
    } catch (CException* e) {
        cancelled = CErrorException::ExceptionToError(e) == 0;
        e->Delete();
    }
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Errore");
    EXPECT_EQ(boxes.Boxes()[0].text, dir.W("BAD.BMP") + "\nImpossibile convertire il logo: " + kLibraryText23);
    EXPECT_EQ(doc.GetDC(), (HDC)NULL);   // the document was closed
}
