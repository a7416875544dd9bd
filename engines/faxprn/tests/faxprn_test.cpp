// The fax printer stand-in as the fax library prints on it: pages rendered by a conversion
// document arrive in its output as a fax document at the resolution, codings and paper size
// of its device mode, and libtiff's fax2tiff finds on them what was drawn.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <stdio.h>

#include <string>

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

}  // namespace
