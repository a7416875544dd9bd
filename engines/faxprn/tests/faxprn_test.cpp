// The fax printer stand-in as the fax library prints on it: pages rendered by a conversion
// document arrive in its output as a fax document at the resolution, codings and paper size
// of its device mode, and libtiff's fax2tiff finds on them what was drawn.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "errexc.h"
#include "faxfile.h"
#include "faxpages.h"
#include "faxprint.h"
#include "vlpcfg.h"
#include <cfgids.h>

namespace {

const char kConfigRoot[] = "Software\\VelloraTests\\FaxPrinter";

// A page with one black box, given in inches from the top left corner of the paper.
class BoxPage : public CCvtDoc
{
public:
    double left = 1, top = 1, right = 2, bottom = 3;
    int dpi = 0;

protected:
    int GenerateRect(RECT* page) override
    {
        dpi = GetDeviceCaps(m_hDC, LOGPIXELSX);
        RECT box = {int(left * dpi), int(top * dpi), int(right * dpi), int(bottom * dpi)};
        FillRect(m_hDC, &box, (HBRUSH)GetStockObject(BLACK_BRUSH));
        return page != nullptr;
    }
};

class FaxPrinter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", kConfigRoot);
    }
    void TearDown() override
    {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", NULL);
    }
};

TEST_F(FaxPrinter, IsInstalledUnderTheConfiguredNames)
{
    HANDLE printer = NULL;
    ASSERT_TRUE(OpenPrinterA((LPSTR)(const char*)GetConfigString(CFGSTR_FAX_PRINTER, 0), &printer, NULL));
    ClosePrinter(printer);
    HDC dc = CreateDCA(GetConfigString(CFGSTR_FAX_PRINTER_DRIVER, 0), GetConfigString(CFGSTR_FAX_PRINTER, 0), NULL, NULL);
    ASSERT_NE(dc, (HDC)NULL);
    // One fax line across, at 204 dots per inch.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1728);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 204);
    DeleteDC(dc);
}

TEST_F(FaxPrinter, ConversionPagesArriveAsAFaxDocumentOfTheDeviceMode)
{
    struct Case { WORD paper, resolution, formats; int lines; };
    const Case cases[] = {
        {CCvtDoc::paperLetter, 1, 1, 2156},   // 11 inches at 196 lines per inch
        {CCvtDoc::paperA4, 0, 3, 1146},       // 297 mm at 98
        {CCvtDoc::paperLegal, 1, 3, 2744},    // 14 inches at 196
    };
    vltest::HostDir dir("vlfaxprn");
    for (const Case& c : cases) {
        const std::string output = dir.W("conv" + std::to_string(c.paper) + ".fax");
        BoxPage doc;
        doc.m_wPaperSize = c.paper;
        doc.m_wResolution = c.resolution;
        doc.m_wFormats = c.formats;
        CGlbExc error;
        ASSERT_TRUE(doc.Open(output.c_str(), "Prova", error));
        ASSERT_TRUE(doc.Convert(nullptr, error));
        ASSERT_TRUE(doc.Convert(nullptr, error));
        doc.Close();
        EXPECT_EQ(doc.dpi, 204);

        CFaxFile fax;
        ASSERT_TRUE(fax.Open(output.c_str(), 0)) << "paper " << c.paper;
        EXPECT_EQ(fax.GetPageCount(), 2);
        EXPECT_EQ(fax.GetFormats(), c.formats);
        EXPECT_EQ(fax.GetResolution().cx, 204);
        const int lpi = c.resolution ? 196 : 98;
        EXPECT_EQ(fax.GetResolution().cy, lpi);
        fax.Close();

        vltest::Bitmap page;
        std::string report;
        ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir, output, 2, lpi, page, &report)) << report;
        EXPECT_EQ(page.width, 1728);
        EXPECT_EQ(page.height, c.lines) << "paper " << c.paper;
        // The box, one inch to two across and one to three down, and nothing else.
        const int x0 = 204, x1 = 408, y0 = lpi, y1 = 3 * lpi;
        const long inside = long(x1 - x0 - 4) * (y1 - y0 - 4);
        EXPECT_EQ(page.Black(x0 + 2, y0 + 2, x1 - 2, y1 - 2), inside);
        EXPECT_EQ(page.Black(0, 0, 1728, page.height) - page.Black(x0 - 2, y0 - 2, x1 + 2, y1 + 2), 0);
    }
}

// A one-bit picture file, black in its top half, white below.
void WriteHalfBlackBmp(const std::string& path, int width, int height)
{
    const int stride = ((width + 31) / 32) * 4;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 1;
    info.biSizeImage = DWORD(stride * height);
    const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    file.bfType = 0x4D42;
    file.bfOffBits = DWORD(sizeof file + sizeof info + sizeof colours);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    bytes.append(reinterpret_cast<const char*>(colours), sizeof colours);
    for (int row = 0; row < height; ++row)   // bottom-up: the first rows stored are the white ones
        bytes.append(size_t(stride), row < height / 2 ? char(0xFF) : char(0));
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A picture page whose device mode's paper length is minus the picture's height ends with the
// picture, at either resolution; a page without a picture keeps the paper's length.
TEST_F(FaxPrinter, NegativePaperLengthMakesThePageAsLongAsThePicture)
{
    vltest::HostDir dir("vlfaxlen");
    const std::string picture = dir.W("picture.bmp");
    WriteHalfBlackBmp(picture, 1728, 408);   // two inches at 204 dots per inch
    for (WORD resolution : {WORD(1), WORD(0)}) {
        const int lpi = resolution ? 196 : 98;
        const std::string output = dir.W("follow" + std::to_string(resolution) + ".fax");
        CCvtDoc doc;
        doc.m_wFlags = CCvtDoc::flagFollowImageHeight;
        doc.m_wResolution = resolution;
        CGlbExc error;
        ASSERT_TRUE(doc.Open(output.c_str(), "Bild", error));
        CFilFlt source;
        ASSERT_TRUE(source.Open(picture.c_str(), nullptr, error));
        ASSERT_TRUE(doc.Convert(&source, error)) << error.m_nKind << " " << error.m_nValue;
        source.Close();
        ASSERT_TRUE(doc.Convert(nullptr, error));
        doc.Close();
        ASSERT_EQ(doc.m_error.m_nKind, CGlbExc::none);

        vltest::Bitmap page;
        std::string report;
        ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir, output, 1, lpi, page, &report)) << report;
        EXPECT_EQ(page.height, 2 * lpi) << "two inches of picture, resolution " << resolution;
        // The picture's black upper half and white lower half.
        EXPECT_GT(page.Black(0, 0, 1728, lpi - 2), 1728L * (lpi - 2) * 9 / 10);
        EXPECT_EQ(page.Black(0, lpi + 2, 1728, page.height), 0);
        ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir, output, 2, lpi, page, &report)) << report;
        EXPECT_EQ(page.height, resolution ? 2156 : 1078) << "a page without a picture is a Letter page";
    }
}

// The command Wine's spooler pipes the fax printer's jobs into.
std::string PortCommand()
{
    char value[2048] = {};
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", "HSIFAX:", RRF_RT_REG_SZ, nullptr, value, &size) !=
            ERROR_SUCCESS || value[0] != '|')
        return std::string();
    return value + 1;
}

// Programs get the fax printer's device mode through the spooler, which hands the driver the
// output's own size field as the size of the output buffer: whatever an uncleared buffer held
// there. Every output is the printer's whole device mode, with its private part filled and the
// resolution the printer has; and a job printed with it comes out of the driver side at the
// device's resolution, the page's box where it was drawn.
TEST_F(FaxPrinter, DeviceModesFromUnclearedBuffersAreWholeAndPrintAtTheDeviceResolution)
{
    const std::string name = (const char*)GetConfigString(CFGSTR_FAX_PRINTER, 0);
    std::wstring wname(name.begin(), name.end());
    HANDLE printer = NULL;
    ASSERT_TRUE(OpenPrinterA((LPSTR)name.c_str(), &printer, NULL));
    struct Closer { HANDLE h; ~Closer() { ClosePrinter(h); } } closer = {printer};
    ASSERT_EQ(DocumentPropertiesW(NULL, printer, &wname[0], NULL, NULL, 0), 320);
    ASSERT_EQ(DocumentPropertiesA(NULL, printer, (LPSTR)name.c_str(), NULL, NULL, 0), 256);
    std::vector<BYTE> current(320, 0);
    reinterpret_cast<DEVMODEW*>(current.data())->dmSize = 220;
    reinterpret_cast<DEVMODEW*>(current.data())->dmDriverExtra = 100;
    ASSERT_EQ(DocumentPropertiesW(NULL, printer, &wname[0], (DEVMODEW*)current.data(), NULL, DM_OUT_BUFFER), IDOK);
    const DEVMODEW& now = *reinterpret_cast<const DEVMODEW*>(current.data());
    std::vector<BYTE> currentA(256, 0);
    ASSERT_EQ(DocumentPropertiesA(NULL, printer, (LPSTR)name.c_str(), (DEVMODEA*)currentA.data(), NULL, DM_OUT_BUFFER), IDOK);
    const bool standard = (now.dmFields & DM_YRESOLUTION) && now.dmYResolution == 100;

    std::vector<std::vector<BYTE>> printed;
    for (DWORD mode : {DWORD(DM_OUT_BUFFER), DWORD(DM_IN_BUFFER | DM_OUT_BUFFER)}) {
        for (int stale = 0; stale <= 400; ++stale) {
            SCOPED_TRACE("size field " + std::to_string(stale) + ", mode " + std::to_string(mode));
            // The wide form, in a buffer of the size the spooler answered.
            std::vector<BYTE> out(320 + 16, 0xA5);
            DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(out.data());
            dm->dmSize = WORD(stale);
            dm->dmDriverExtra = WORD(400 - stale);
            const LONG result = DocumentPropertiesW(NULL, printer, &wname[0], dm,
                                                    mode & DM_IN_BUFFER ? (DEVMODEW*)current.data() : NULL, mode);
            if (stale > 0 && stale < 70) {
                // A size that ends before the size field cannot be told from a buffer that
                // small: refused, and nothing written.
                EXPECT_EQ(result, -1);
                EXPECT_EQ(dm->dmSize, stale);
                EXPECT_EQ(out[100], 0xA5);
                continue;
            }
            ASSERT_EQ(result, IDOK);
            ASSERT_EQ(dm->dmSize, 220);
            ASSERT_EQ(dm->dmDriverExtra, 100);
            EXPECT_EQ(dm->dmPrintQuality, 200);
            EXPECT_EQ((dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution == 100, standard);
            EXPECT_EQ(dm->dmPaperSize, now.dmPaperSize);
            EXPECT_EQ(dm->dmScale, 100);
            for (size_t i = 220; i < 320; ++i)
                ASSERT_EQ(out[i], 0) << "the private part is filled, offset " << i;
            for (size_t i = 320; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xA5) << "nothing past the device mode, offset " << i;
            if (stale == 0 || stale == 108 || stale == 165 || stale == 320)
                printed.push_back(std::vector<BYTE>(out.begin(), out.begin() + 320));

            // The ANSI form, made from a wide one in an uncleared buffer of the spooler's own.
            std::vector<BYTE> ansi(256 + 16, 0xA5);
            ASSERT_EQ(DocumentPropertiesA(NULL, printer, (LPSTR)name.c_str(), (DEVMODEA*)ansi.data(),
                                          mode & DM_IN_BUFFER ? (DEVMODEA*)currentA.data() : NULL, mode),
                      IDOK);
            const DEVMODEA* a = reinterpret_cast<const DEVMODEA*>(ansi.data());
            ASSERT_EQ(a->dmSize, 156);
            ASSERT_EQ(a->dmDriverExtra, 100);
            EXPECT_EQ(a->dmPrintQuality, 200);
            EXPECT_STREQ((const char*)a->dmFormName, now.dmPaperSize == DMPAPER_A4 ? "A4" : now.dmPaperSize == DMPAPER_LEGAL ? "Legal" : "Letter");
            for (size_t i = 256; i < ansi.size(); ++i)
                ASSERT_EQ(ansi[i], 0xA5) << "nothing past the device mode, offset " << i;
        }
    }

    // Jobs started with those device modes, printed into a file and handed to the printer's
    // port as the fax library hands its own.
    const std::string command = PortCommand();
    ASSERT_FALSE(command.empty()) << "the fax printer's port runs no command";
    vltest::HostDir dir("vlfaxdm");
    int n = 0;
    for (const std::vector<BYTE>& mode : printed) {
        SCOPED_TRACE("device mode " + std::to_string(n));
        const std::string job = dir.W("job" + std::to_string(n) + ".ps"), fax = dir.W("job" + std::to_string(n) + ".fax");
        HDC dc = CreateDCW(NULL, wname.c_str(), NULL, reinterpret_cast<const DEVMODEW*>(mode.data()));
        ASSERT_NE(dc, (HDC)NULL);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 204);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 204);
        DOCINFOA info = {sizeof info, "Modo", job.c_str()};
        ASSERT_GT(StartDocA(dc, &info), 0);
        StartPage(dc);
        // One inch to two across, one to three down.
        const RECT box = {204, 204, 408, 612};
        FillRect(dc, &box, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EndPage(dc);
        EndDoc(dc);
        DeleteDC(dc);
        std::string report;
        ASSERT_EQ(vltest::RunHost(dir, "VL_FAX_OUTPUT='" + fax + "' VL_FAX_RESOLUTION=1 VL_FAX_FORMATS=1; export VL_FAX_OUTPUT "
                                       "VL_FAX_RESOLUTION VL_FAX_FORMATS; " + command + " <'" + dir.U("job" + std::to_string(n) + ".ps") + "'",
                                  &report), 0) << report;
        vltest::Bitmap page;
        ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir, fax, 1, 196, page, &report)) << report;
        const int x0 = 204, x1 = 408, y0 = 196, y1 = 3 * 196;
        EXPECT_EQ(page.Black(x0 + 3, y0 + 3, x1 - 3, y1 - 3), long(x1 - x0 - 6) * (y1 - y0 - 6));
        EXPECT_EQ(page.Black(0, 0, 1728, page.height) - page.Black(x0 - 3, y0 - 3, x1 + 3, y1 + 3), 0);
        ++n;
    }
}

}  // namespace
