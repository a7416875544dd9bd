// Image filters: BMP, PCX and fax pages read and written as bitmaps, the choice of filter,
// conversions between files, damaged input, and files of the independent tools.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "filflt.h"
#include "filters.h"
#include "scratchdir.h"
#include "t4pages.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened comes back as an empty vector rather than an error, so a test that
// needs the file to exist must show that by its size or its expected content.
std::vector<uint8_t> Bytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void PutBytes(const fs::path& p, const std::vector<uint8_t>& data)
{
    // The stream is a temporary that truncates an existing file and is closed at the end of the
    // statement, so the bytes are in the file before the caller opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A one-bit picture with colours white 0, black 1 (or black 0, white 1 when `blackFirst`),
// drawn from a test page (1 = black).
DibImage FromPage(const t4test::Page& pg, bool blackFirst = false)
{
    DibImage im;
    im.header.biSize = 40;
    im.header.biWidth = pg.width;
    im.header.biHeight = pg.height;
    im.header.biPlanes = 1;
    im.header.biBitCount = 1;
    // DIB rows are padded to a multiple of four bytes: 1728 pels take 216 bytes, 13 pels take 4
    // and not 2.
    const uint32_t row = DibRowSize(pg.width, 1);
    im.header.biSizeImage = row * uint32_t(pg.height);
    // A colour entry is four bytes: blue, green, red and a reserved zero.
    im.colors = blackFirst ? std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}
                           : std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0};
    im.bits.assign(size_t(row) * pg.height, 0);
    for (int y = 0; y < pg.height; ++y)
        for (int x = 0; x < pg.width; ++x)
            if (pg.Get(x, y) != blackFirst)
                im.bits[size_t(pg.height - 1 - y) * row + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return im;
}

// Whether the pel (x, y from the top) of a one-bit picture shows a dark colour.
bool IsBlack(const DibImage& im, int x, int y)
{
    const uint32_t row = DibRowSize(im.header.biWidth, 1);
    // Mirrors the layout FromPage writes: the row is counted from the bottom and the bit from the
    // high end. The bit is only an index into the colour table, so the answer holds for either
    // order of the colours.
    const int bit = (im.bits[size_t(im.header.biHeight - 1 - y) * row + (x >> 3)] >> (7 - (x & 7))) & 1;
    const uint8_t* c = &im.colors[size_t(bit) * 4];
    // The three components add up to at most 765; 384 is three times 128, so about the darker half
    // counts as black.
    return c[0] + c[1] + c[2] < 384;
}

void ExpectSamePicture(const t4test::Page& pg, const DibImage& im, int rowRepeat = 1)
{
    ASSERT_EQ(im.header.biWidth, pg.width);
    ASSERT_EQ(im.header.biHeight, pg.height * rowRepeat);
    // Mismatches are counted and reported once, since an expectation per pel could print millions
    // of messages for one bad page. Padding bits beyond the width are not looked at.
    int wrong = 0;
    for (int y = 0; y < im.header.biHeight; ++y)
        for (int x = 0; x < pg.width; ++x)
            wrong += IsBlack(im, x, y) != pg.Get(x, y / rowRepeat);
    EXPECT_EQ(wrong, 0);
}

// The generator starts from a fixed seed, so two calls with the same size give the same page.
// Tests rely on this when they build the expected page a second time instead of keeping it.
t4test::Page TestPage(int width, int height)
{
    t4test::Page pg(width, height);
    t4test::Rng rng(7);
    for (int y = 0; y < height; ++y) {
        if (y % 9 == 0)
            continue;
        for (int i = 0; i < 12; ++i) {
            const int x0 = rng.Range(0, width - 1);
            pg.Span(x0, std::min(width, x0 + rng.Range(1, 90)), y);
        }
    }
    pg.Span(0, width, height - 1);  // a full black line at the bottom
    return pg;
}

// A raw PBM file (1 = black) and its reader.
void WritePbm(const fs::path& p, const t4test::Page& pg)
{
    std::string head = "P4\n" + std::to_string(pg.width) + " " + std::to_string(pg.height) + "\n";
    std::vector<uint8_t> data(head.begin(), head.end());
    // The page's bits go out unchanged, which needs them packed as PBM has them: the high bit
    // first and rows padded to whole bytes.
    data.insert(data.end(), pg.bits.begin(), pg.bits.end());
    PutBytes(p, data);
}

bool ReadPbm(const fs::path& p, t4test::Page* pg)
{
    std::ifstream f(p, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    // A failed extraction leaves the numbers at zero, so a header that does not parse, such as one
    // with a comment line, is refused below.
    f >> magic >> w >> h;
    // Exactly one whitespace byte separates the height from the pixels. Left unread, it would
    // shift the picture by eight pels.
    f.get();
    if (magic != "P4" || w <= 0 || h <= 0)
        return false;
    *pg = t4test::Page(w, h);
    f.read(reinterpret_cast<char*>(pg->bits.data()), std::streamsize(pg->bits.size()));
    // A file with fewer pixel bytes than its size calls for sets the stream's fail bit and returns
    // false.
    return bool(f);
}

// For a pipeline the shell reports the status of the last command only; a failure further up has
// to show in the output that is read back.
bool RunShell(const std::string& command) { return system(command.c_str()) == 0; }

class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch = std::make_unique<vltest::ScratchDir>("vlimg");
        dir = scratch->Path();
    }
    void TearDown() override { scratch.reset(); }
    std::string P(const char* name) const { return (dir / name).string(); }

    // A fax document of one page written from a test page.
    void MakeFax(const std::string& path, const t4test::Page& pg, int vertical)
    {
        // The page is stored beside the document with its number as the extension: page 1 of
        // tall.fax is tall.001. Tests that damage a page patch that file.
        CFaxFile doc;
        ASSERT_TRUE(doc.Open(path.c_str(), 1));
        // The vertical value decides how a page is shown: 98 is a standard page whose lines fill
        // two rows, 196 a fine page with one row per line.
        SIZE res{204, vertical};
        doc.SetResolution(res);
        FaxWriteImagePage(doc, 1, FromPage(pg));
        ASSERT_TRUE(doc.Close());
    }

    // Each damaged file fails to open with openError, or opens and fails to be read with
    // readError.
    struct Damaged { const char* what; std::vector<uint8_t> data; int openError; int readError; };
    // The filter is chosen from the extension of `name`, because no type is passed. The cases
    // overwrite the same file one after another, and a new CFilFlt per case keeps state from a
    // refused file out of the next.
    void ExpectRefused(const char* name, const std::vector<Damaged>& cases)
    {
        for (const Damaged& c : cases) {
            PutBytes(dir / name, c.data);
            CFilFlt f;
            CGlbExc e;
            const int opened = f.Open(P(name).c_str(), nullptr, e);
            // When openError is set, readError is not looked at. When it is zero the open must
            // succeed, which pins down the stage at which the damage is reported.
            if (c.openError) {
                EXPECT_EQ(opened, 0) << c.what;
                EXPECT_EQ(e.m_nValue, c.openError) << c.what;
                continue;
            }
            ASSERT_EQ(opened, 1) << c.what;
            DibImage im;
            EXPECT_EQ(f.ReadImage(im, e), 0) << c.what;
            EXPECT_EQ(e.m_nValue, c.readError) << c.what;
        }
    }

    std::unique_ptr<vltest::ScratchDir> scratch;
    fs::path dir;
};

}  // namespace

TEST_F(FilterTest, FilterChosenByTypeOrExtension)
{
    struct Case { const char* path; const char* type; const char* expect; };
    // The list covers a type that wins over the extension, mixed case in both, a directory name
    // with a dot in it, a path without an extension and an unknown type that must not fall back to
    // the known extension.
    const Case cases[] = {
        {"a.pcx", nullptr, "PCX"}, {"dir.x/A.Bmp", nullptr, "BMP"}, {"a.tif", "fax", "FAX"},
        {"a.bmp", "Pcx", "PCX"}, {"a.TIF", nullptr, nullptr}, {"noext", nullptr, nullptr},
        {"a.bmp", "GIF", nullptr},
    };
    for (const Case& c : cases) {
        CFilFlt f;
        CGlbExc e;
        // Opening a file that is not there: the filter is chosen first.
        EXPECT_EQ(f.Open(P(c.path).c_str(), c.type, e), 0) << c.path;
        // The open fails in either case because the file is missing. A known type may fail with
        // anything but the unknown type error, and kind and number are compared together since a
        // number has its meaning only within its kind.
        if (c.expect) {
            EXPECT_FALSE(e.m_nKind == CGlbExc::error && e.m_nValue == VLERR_UNKNOWN_FILE_TYPE) << c.path;
            // CreateFilter hands back an object the caller owns, and it opens nothing, so the
            // choice can be checked without a file.
            CFilFltBase* filter = CFilFltBase::CreateFilter(c.path, c.type);
            EXPECT_STREQ(filter->GetType(), c.expect);
            delete filter;
        } else {
            EXPECT_EQ(e.m_nKind, CGlbExc::error) << c.path;
            EXPECT_EQ(e.m_nValue, VLERR_UNKNOWN_FILE_TYPE) << c.path;
        }
    }
}

TEST_F(FilterTest, BmpWrittenAndReadBack)
{
    const t4test::Page pg = TestPage(1728, 2200);
    CFilFlt f;
    CGlbExc e;
    ASSERT_TRUE(f.Create(P("page.bmp").c_str(), nullptr, e));
    ASSERT_TRUE(f.WriteImage(FromPage(pg), e));
    f.Close();
    const std::vector<uint8_t> file = Bytes(dir / "page.bmp");
    // The 62 bytes are the 14-byte file header, the 40-byte bitmap header and two colours of 4
    // bytes. With 2200 rows of 216 bytes the file has 475262 bytes.
    ASSERT_EQ(file.size(), 62u + 216u * 2200u);
    EXPECT_EQ(file[10], 62);  // pixel data offset
    EXPECT_FALSE(fs::exists(dir / "page.bmp.tmp~"));

    ASSERT_TRUE(f.Open(P("page.bmp").c_str(), "bmp", e));
    EXPECT_EQ(f.GetPageCount(), 1u);
    // The refused page change must leave the file open on its only page, since the same object
    // reads the picture next.
    EXPECT_EQ(f.SetPage(2, e), 0);
    EXPECT_EQ(e.m_nValue, VLERR_END_OF_FILE);
    DibImage im;
    ASSERT_TRUE(f.ReadImage(im, e));
    ExpectSamePicture(pg, im);
}

TEST_F(FilterTest, DamagedBmpRefused)
{
    // The three temporary pictures are equal because TestPage is repeatable, and they live until
    // the call returns. The file has 62 bytes of headers and colours and 8 rows of 8 bytes, 126 in
    // all.
    const std::vector<uint8_t> good = DibBuildBmpFile(FromPage(TestPage(64, 8)).header,
                                                      FromPage(TestPage(64, 8)).colors.data(),
                                                      FromPage(TestPage(64, 8)).bits.data());
    std::vector<Damaged> cases;
    cases.push_back({"short file header", {good.begin(), good.begin() + 10}, VLERR_INVALID_FORMAT, 0});
    auto notBm = good; notBm[0] = 'X';
    cases.push_back({"not BM", notBm, VLERR_INVALID_FORMAT, 0});
    // The bitmap header starts at byte 14 of the file, so 14 + n addresses its field at offset n:
    // the header size at 0, width at 4, height at 8, planes at 12 and compression at 16, low byte
    // first.
    auto size7 = good; size7[14] = 7;
    cases.push_back({"header size 7", size7, VLERR_INVALID_FORMAT, 0});
    auto planes = good; planes[14 + 12] = 2;
    cases.push_back({"two planes", planes, VLERR_INVALID_FORMAT, 0});
    auto compressed = good; compressed[14 + 16] = 1;
    cases.push_back({"compressed", compressed, VLERR_INVALID_FORMAT, 0});
    // Width and height both become 0x0FFFFFFF, or 268435455, a positive size that has to be
    // refused from the header alone.
    auto huge = good; huge[14 + 4] = 0xFF; huge[14 + 5] = 0xFF; huge[14 + 6] = 0xFF; huge[14 + 7] = 0x0F;
    huge[14 + 8] = 0xFF; huge[14 + 9] = 0xFF; huge[14 + 10] = 0xFF; huge[14 + 11] = 0x0F;
    cases.push_back({"absurd width", huge, VLERR_INVALID_FORMAT, 0});
    // With five bytes gone the headers are still whole, so the open succeeds and the missing
    // pixels are reported by the read.
    cases.push_back({"short pixels", {good.begin(), good.end() - 5}, 0, VLERR_END_OF_FILE});
    ExpectRefused("bad.bmp", cases);
}

TEST_F(FilterTest, FailedWriteKeepsTheOldFile)
{
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    for (const char* name : {"keep.bmp", "keep.pcx"}) {
        PutBytes(dir / name, old);
        CFilFlt f;
        CGlbExc e;
        // Create on an existing file must leave its content alone; the target is replaced only by
        // a page that was written completely.
        ASSERT_TRUE(f.Create(P(name).c_str(), nullptr, e));
        DibImage broken = FromPage(TestPage(32, 4));
        // A picture of 32 by 4 pels needs 4 rows of 4 bytes, so 3 bytes fall short of the 16 the
        // header calls for.
        broken.bits.resize(3);  // fewer pixels than the header says
        EXPECT_EQ(f.WriteImage(broken, e), 0);
        EXPECT_EQ(e.m_nValue, VLERR_INVALID_FORMAT);
        f.Close();
        EXPECT_EQ(Bytes(dir / name), old) << name;
        EXPECT_FALSE(fs::exists(dir / (std::string(name) + ".tmp~"))) << name;
    }
}

TEST(PcxCoding, RowsAreInvertedAndRunLengthCoded)
{
    // Two set high bits mark a count byte, so a value from 0xC0 up cannot stand for itself and
    // takes a count of one. In the last case 0x01 inverts to 0xFE and needs 0xC1 before it, while
    // 0x42 inverts to 0xBD and stands alone.
    struct Case { std::vector<uint8_t> row; std::vector<uint8_t> coded; };
    const Case cases[] = {
        {{0x20, 0x40}, {0xC1, 0xDF, 0xBF}},          // inverse 0xDF needs a count
        {{0xF0, 0x40}, {0x0F, 0xBF}},                // inverse 0x0F stands alone
        {{0x00, 0x00, 0x00, 0x00}, {0xC4, 0xFF}},    // a run
        {{0xFF, 0xFF, 0x01, 0x42}, {0xC2, 0x00, 0xC1, 0xFE, 0xBD}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        CFilFltPcx::EncodeRow(c.row.data(), unsigned(c.row.size()), true, out);
        EXPECT_EQ(out, c.coded);
    }
    // A count has six bits, so a run is cut at 63: 200 white bytes become three runs of 63 and one
    // of 11. 0xFF is thus both the count byte for 63 and the inverted white byte.
    std::vector<uint8_t> white(200, 0), out;
    CFilFltPcx::EncodeRow(white.data(), 200, true, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0 + 11, 0xFF}));

    // The limits in the header are inclusive, so 1728 pels end at 1727.
    const PCXHEADER h = CFilFltPcx::MakeHeader(1728, 10);
    EXPECT_EQ(h.bytesPerLine, 216);
    EXPECT_EQ(h.xMax, 1727);
    EXPECT_EQ(h.hDpi, 204);
    EXPECT_EQ(h.vDpi, 196);
    // The AND is 255 only if all three components are. The second colour is therefore white, which
    // is why rows with black as 1 are inverted when coded.
    EXPECT_EQ(h.palette[3] & h.palette[4] & h.palette[5], 255);
}

TEST_F(FilterTest, PcxWrittenAndReadBack)
{
    // 1728 pels fill their bytes exactly; 13 pels leave three unused bits in the second byte and
    // need a padded DIB row.
    for (int width : {1728, 13}) {
        const t4test::Page pg = TestPage(width, 40);
        for (bool blackFirst : {false, true}) {
            CFilFlt f;
            CGlbExc e;
            ASSERT_TRUE(f.Create(P("page.pcx").c_str(), nullptr, e));
            ASSERT_TRUE(f.WriteImage(FromPage(pg, blackFirst), e));
            // The same object goes from writing to reading without a Close between, so Open must
            // find the finished file under its final name.
            ASSERT_TRUE(f.Open(P("page.pcx").c_str(), nullptr, e));
            DibImage im;
            ASSERT_TRUE(f.ReadImage(im, e));
            ExpectSamePicture(pg, im);
        }
    }
}

TEST_F(FilterTest, DamagedPcxRefused)
{
    PCXHEADER h = CFilFltPcx::MakeHeader(64, 8);
    // The filler 0x11 lies below 0xC0, so each data byte decodes to itself and the number of data
    // bytes equals the number of decoded bytes.
    auto file = [](const PCXHEADER& hd, size_t data) {
        std::vector<uint8_t> f(reinterpret_cast<const uint8_t*>(&hd), reinterpret_cast<const uint8_t*>(&hd) + 128);
        f.resize(128 + data, 0x11);
        return f;
    };
    std::vector<Damaged> cases;
    cases.push_back({"short header", std::vector<uint8_t>(100, 0), VLERR_INVALID_FORMAT, 0});
    PCXHEADER v = h; v.version = 9;
    cases.push_back({"version 9", file(v, 64), VLERR_INVALID_FORMAT, 0});
    PCXHEADER c256 = h; c256.bitsPerPixel = 8;
    cases.push_back({"256 colours", file(c256, 64), VLERR_INVALID_FORMAT, 0});
    PCXHEADER rgb = h; rgb.planes = 3;
    cases.push_back({"three planes", file(rgb, 64), VLERR_INVALID_FORMAT, 0});
    // Taken as inclusive limits, 10 to 5 gives a width of -4.
    PCXHEADER flipped = h; flipped.xMin = 10; flipped.xMax = 5;
    cases.push_back({"xmax below xmin", file(flipped, 64), VLERR_INVALID_FORMAT, 0});
    // Two bytes hold 16 pels, too few for a width of 64.
    PCXHEADER narrow = h; narrow.bytesPerLine = 2;
    cases.push_back({"line shorter than the width", file(narrow, 64), VLERR_INVALID_FORMAT, 0});
    // Eight lines of eight bytes need 64; with 60 the last line stops half way.
    cases.push_back({"data ends early", file(h, 60), 0, VLERR_END_OF_FILE});
    // The header agrees with itself, since 60000 pels fit 7500 bytes, so the open passes. The
    // picture would take 450 million bytes while the file holds 16, and the read has to end with
    // the end of file error.
    PCXHEADER vast = h; vast.xMax = 59999; vast.yMax = 59999; vast.bytesPerLine = 7500;
    cases.push_back({"vast image, little data", file(vast, 16), 0, VLERR_END_OF_FILE});
    ExpectRefused("bad.pcx", cases);
}

TEST_F(FilterTest, FaxPagesReadAsPictures)
{
    // A standard page of 1100 lines: every line fills two rows; a fine page one.
    const t4test::Page pg = TestPage(1728, 1100);
    MakeFax(P("std.fax"), pg, 98);
    MakeFax(P("fine.fax"), TestPage(1728, 2200), 196);

    CFilFlt f;
    CGlbExc e;
    ASSERT_TRUE(f.Open(P("std.fax").c_str(), nullptr, e));
    EXPECT_STREQ(f.GetType(), "FAX");
    EXPECT_EQ(f.GetPage(), 1u);
    EXPECT_EQ(f.GetPageCount(), 1u);
    DibImage im;
    ASSERT_TRUE(f.ReadImage(im, e));
    // The 1100 coded lines must come out as 2200 rows.
    ExpectSamePicture(pg, im, 2);
    EXPECT_EQ(f.SetPage(2, e), 0);
    EXPECT_EQ(e.m_nValue, VLERR_END_OF_FILE);
    EXPECT_EQ(f.WriteImage(im, e), 0);
    EXPECT_EQ(e.m_nValue, VLERR_NOT_SUPPORTED);

    // The object is opened again while it still holds the first document, and nothing of that
    // document's row doubling may carry over to the fine page.
    ASSERT_TRUE(f.Open(P("fine.fax").c_str(), nullptr, e));
    ASSERT_TRUE(f.ReadImage(im, e));
    ExpectSamePicture(TestPage(1728, 2200), im);

    EXPECT_EQ(f.Open(P("missing.fax").c_str(), nullptr, e), 0);
    EXPECT_EQ(e.m_nValue, VLERR_ACCESS_DENIED);
}

TEST_F(FilterTest, FaxPageHeaderClaimsAreBoundByTheFaxWidthsAndTheDecodedLines)
{
    // A page of four lines whose stored height claims 65535, under headers that claim a
    // width and resolutions. A claimed size must never become the bitmap's size: a file
    // of a few hundred bytes would have the reader allocate and clear hundreds of MB.
    struct Case { const char* what; unsigned short width; SIZE resolution; int error; int rows; };
    const Case cases[] = {
        {"fine", 1728, {204, 196}, 0, 4},
        {"standard", 1728, {204, 98}, 0, 8},
        {"B4 width", 2048, {204, 196}, 0, 4},
        {"no fax width", 30000, {204, 196}, VLERR_INVALID_FORMAT, 0},
        {"widest", 65535, {204, 196}, VLERR_INVALID_FORMAT, 0},
        {"rows per line", 1728, {65535, 1}, VLERR_INVALID_FORMAT, 0},
    };
    const t4test::Page pg = TestPage(1728, 4);
    for (const Case& c : cases) {
        MakeFax(P("tall.fax"), pg, 196);
        std::vector<uint8_t> page = Bytes(dir / "tall.001");
        // The height field follows the page container's header: find the stored value 4.
        bool patched = false;
        // The height is a 16-bit value with the low byte first, so 4 is stored as 4, 0. The first
        // such pair in the first 40 bytes is taken as the field.
        for (size_t i = 0; i + 1 < 40 && !patched; ++i)
            if (page[i] == 4 && page[i + 1] == 0) {
                page[i] = 0xFF;
                page[i + 1] = 0xFF;
                patched = true;
            }
        ASSERT_TRUE(patched);
        PutBytes(dir / "tall.001", page);
        {
            // Opened with 0, the document keeps its page. Width and resolution change after the
            // page was coded, so the claims in the header no longer follow from the data, whose
            // lines stay 1728 pels wide.
            CFaxFile doc;
            ASSERT_TRUE(doc.Open(P("tall.fax").c_str(), 0));
            doc.SetResolution(c.resolution);
            doc.SetImageWidth(c.width);
            ASSERT_TRUE(doc.Close());
        }
        CFilFlt f;
        CGlbExc e;
        const int opened = f.Open(P("tall.fax").c_str(), nullptr, e);
        if (c.error) {
            EXPECT_EQ(opened, 0) << c.what;
            EXPECT_EQ(e.m_nValue, c.error) << c.what;
            continue;
        }
        ASSERT_EQ(opened, 1) << c.what;
        DibImage im;
        ASSERT_TRUE(f.ReadImage(im, e)) << c.what;
        EXPECT_EQ(im.header.biWidth, c.width) << c.what;
        ASSERT_EQ(im.header.biHeight, c.rows) << c.what;
        // The buffer must match the decoded lines and not the stored 65535: the standard case has
        // 8 rows of 216 bytes, 1728 in all.
        EXPECT_EQ(im.bits.size(), size_t(DibRowSize(c.width, 1)) * c.rows) << c.what;
        int wrong = 0;
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += IsBlack(im, x, y) != (x < 1728 && pg.Get(x, y * 4 / c.rows));
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST_F(FilterTest, FaxPageWhoseStoredHeightDisagreesShowsEveryCodedLine)
{
    // The stored height is damage when it differs from the coded lines: the page is what
    // its data decodes to, never a strip of the stored height nor white below the ink.
    const t4test::Page pg = TestPage(1728, 2200);
    // The stored heights are far too small, one line short, one line too many, and zero.
    const unsigned short stored[] = {32, 2199, 2201, 0};
    for (unsigned short height : stored) {
        MakeFax(P("wrong.fax"), pg, 196);
        std::vector<uint8_t> page = Bytes(dir / "wrong.001");
        // The height field follows the page container's header: find the stored 2200.
        bool patched = false;
        // 2200 is 0x0898, stored as 0x98, 0x08.
        for (size_t i = 0; i + 1 < 40 && !patched; ++i)
            if (page[i] == (2200 & 0xFF) && page[i + 1] == 2200 >> 8) {
                page[i] = uint8_t(height);
                page[i + 1] = uint8_t(height >> 8);
                patched = true;
            }
        ASSERT_TRUE(patched);
        PutBytes(dir / "wrong.001", page);
        CFilFlt f;
        CGlbExc e;
        ASSERT_TRUE(f.Open(P("wrong.fax").c_str(), nullptr, e)) << height;
        DibImage im;
        ASSERT_TRUE(f.ReadImage(im, e)) << height;
        // Names the stored height in failures raised inside the helper, which does not know it.
        SCOPED_TRACE(height);
        ExpectSamePicture(pg, im);
    }
}

TEST_F(FilterTest, ConvertBetweenFiles)
{
    const t4test::Page pg = TestPage(1728, 300);
    MakeFax(P("src.fax"), pg, 196);
    CGlbExc e;
    // This document stays open for the whole test, so the first steps read src.fax through a
    // second object at the same time.
    CFilFlt fax;
    ASSERT_TRUE(fax.Open(P("src.fax").c_str(), nullptr, e));

    // Fax to BMP and PCX: the page image; BMP to PCX and back as images.
    struct Step { const char* from; const char* to; };
    // The order matters because later steps read what earlier ones wrote: b.bmp has passed through
    // fax, BMP and PCX, and is still compared with the first page.
    const Step steps[] = {{"src.fax", "a.bmp"}, {"src.fax", "a.pcx"}, {"a.bmp", "b.pcx"}, {"b.pcx", "b.bmp"}};
    for (const Step& s : steps) {
        CFilFlt source, target;
        ASSERT_TRUE(source.Open(P(s.from).c_str(), nullptr, e)) << s.from;
        ASSERT_TRUE(target.Create(P(s.to).c_str(), nullptr, e)) << s.to;
        ASSERT_TRUE(target.Convert(&source, e)) << s.to;
        // The target is closed before another object opens the file to check it.
        target.Close();
        CFilFlt check;
        DibImage im;
        ASSERT_TRUE(check.Open(P(s.to).c_str(), nullptr, e));
        ASSERT_TRUE(check.ReadImage(im, e));
        ExpectSamePicture(pg, im);
    }

    // Fax to fax appends a copy of the page file.
    {
        // Both conversions copy page 1 of the source, so the second lands in copy.002 and must
        // equal src.001 byte for byte, with no decoding and coding again between them.
        CFilFlt target;
        ASSERT_TRUE(target.Create(P("copy.fax").c_str(), nullptr, e));
        ASSERT_TRUE(target.Convert(&fax, e));
        ASSERT_TRUE(target.Convert(&fax, e));
        EXPECT_EQ(target.GetPageCount(), 2u);
        target.Close();
        EXPECT_EQ(Bytes(dir / "copy.002"), Bytes(dir / "src.001"));
    }

    // Images into files of their own type, and pictures into fax documents: not supported.
    const Step refused[] = {{"a.bmp", "c.bmp"}, {"a.pcx", "c.pcx"}, {"a.bmp", "c.fax"}, {"a.pcx", "d.fax"}};
    for (const Step& s : refused) {
        CFilFlt source, target;
        ASSERT_TRUE(source.Open(P(s.from).c_str(), nullptr, e));
        // Creating the target succeeds even for a refused pair, because the source is not known
        // until Convert.
        ASSERT_TRUE(target.Create(P(s.to).c_str(), nullptr, e));
        EXPECT_EQ(target.Convert(&source, e), 0) << s.to;
        EXPECT_EQ(e.m_nValue, VLERR_NOT_SUPPORTED) << s.to;
    }
    // An object that never opened or created a file has to fail the conversion by its return
    // value.
    CFilFlt closed;
    EXPECT_EQ(closed.Convert(&fax, e), 0);
}

TEST_F(FilterTest, CancelEndsReading)
{
    struct Always : CFilterCancel { int Poll() override { return 1; } } cancel;
    MakeFax(P("c.fax"), TestPage(1728, 50), 196);
    for (const char* name : {"c.fax"}) {
        // The filter is used directly here, without CFilFlt, so that the thrown exception itself
        // can be examined.
        CFilFltBase* filter = CFilFltBase::CreateFilter(name, nullptr);
        // The cancel object is attached after the open, so the cancel is met in ReadDib and not
        // while the document is being opened.
        filter->OpenRead(P(name).c_str());
        filter->SetCancel(&cancel);
        DibImage im;
        bool cancelled = false;
        try {
            filter->ReadDib(im);
        } catch (CException* ex) {
            // A cancel arrives as a plain CException, whereas a numbered error is a
            // CErrorException; the class tells them apart.
            cancelled = !ex->IsKindOf(RUNTIME_CLASS(CErrorException));
            // Framework exceptions caught by pointer are released with Delete, not with the delete
            // operator.
            ex->Delete();
        }
        EXPECT_TRUE(cancelled);
        delete filter;
    }
}

#if !defined(_WIN32)
// Files of the independent tools read here, and files written here read by them.
TEST_F(FilterTest, NetpbmAndImageMagickAgree)
{
    // 203 pels take 26 bytes in a PBM row, with five bits unused, and 28 bytes in a DIB row.
    const t4test::Page pg = TestPage(203, 37);  // an odd width: padding bits at each row's end
    WritePbm(dir / "in.pbm", pg);
    struct Tool { const char* program; std::string command; const char* file; };
    const std::string in = P("in.pbm");
    // The three ppmtobmp runs cover its default and both header styles; the OS/2 style has a
    // shorter header and three-byte colours. A tool whose path is an empty string is skipped.
    const Tool writers[] = {
        {VL_PPMTOBMP, std::string(VL_PPMTOBMP) + " -bpp=1 " + in + " > " + P("nb.bmp"), "nb.bmp"},
        {VL_PPMTOBMP, std::string(VL_PPMTOBMP) + " -windows -bpp=1 " + in + " > " + P("nw.bmp"), "nw.bmp"},
        {VL_PPMTOBMP, std::string(VL_PPMTOBMP) + " -os2 -bpp=1 " + in + " > " + P("os2.bmp"), "os2.bmp"},
        {VL_PPMTOPCX, std::string(VL_PPMTOPCX) + " " + in + " > " + P("np.pcx") + " 2>/dev/null", "np.pcx"},
        {VL_MAGICK, std::string(VL_MAGICK) + " " + in + " -type bilevel BMP3:" + P("m.bmp"), "m.bmp"},
    };
    for (const Tool& t : writers) {
        if (!*t.program)
            continue;
        ASSERT_TRUE(RunShell(t.command)) << t.command;
        CFilFlt f;
        CGlbExc e;
        DibImage im;
        ASSERT_TRUE(f.Open(P(t.file).c_str(), nullptr, e)) << t.file << " error " << e.m_nValue;
        ASSERT_TRUE(f.ReadImage(im, e)) << t.file;
        ExpectSamePicture(pg, im);
    }

    // Ours, read by theirs. ImageMagick writes only 24-bit PCX files, which are not
    // two-colour files, and shows the one-bit PCX files of netpbm inverted as well as ours:
    // netpbm alone judges PCX.
    for (const char* name : {"o.bmp", "o.pcx"}) {
        CFilFlt f;
        CGlbExc e;
        ASSERT_TRUE(f.Create(P(name).c_str(), nullptr, e));
        ASSERT_TRUE(f.WriteImage(FromPage(pg), e));
        f.Close();
        // The third character tells the two names apart: b in o.bmp, p in o.pcx.
        const bool bmp = name[2] == 'b';
        // The reader commands have to end in a raw one-bit PBM, the only form ReadPbm accepts. The
        // colour output of pcxtoppm is therefore turned to grey, cut to black and white and
        // converted.
        std::vector<std::string> readers;
        if (*VL_BMPTOPNM && bmp)
            readers.push_back(std::string(VL_BMPTOPNM) + " " + P(name) + " 2>/dev/null");
        if (*VL_PCXTOPPM && !bmp)
            readers.push_back(std::string(VL_PCXTOPPM) + " " + P(name) + " 2>/dev/null | ppmtopgm | pamthreshold -simple 2>/dev/null | pamtopnm");
        if (*VL_MAGICK && bmp)
            readers.push_back(std::string(VL_MAGICK) + " " + P(name) + " -threshold 50% PBM:-");
        for (const std::string& r : readers) {
            // The redirection is appended to the whole command, so in a pipeline it catches the
            // output of the last program.
            ASSERT_TRUE(RunShell(r + " > " + P("back.pbm"))) << r;
            t4test::Page back;
            ASSERT_TRUE(ReadPbm(dir / "back.pbm", &back)) << r;
            ASSERT_EQ(back.width, pg.width) << r;
            ASSERT_EQ(back.height, pg.height) << r;
            int wrong = 0;
            for (int y = 0; y < pg.height; ++y)
                for (int x = 0; x < pg.width; ++x)
                    wrong += back.Get(x, y) != pg.Get(x, y);
            EXPECT_EQ(wrong, 0) << r;
        }
    }
}
#endif
