// BMP and PCX pages: headers, rows to lines and back, run-length coding.
#include <gtest/gtest.h>

#include "bmpfilter.h"
#include "bmpimages.h"
#include "viewtest.h"

using namespace viewtest;

namespace {

// Opens an image from bytes and reads its lines.
template <class FileFilter, class DataFilter>
struct ImageReader {
  // Declared in this order because members die in reverse: the data filter goes before the file
  // filter it reads through, and that before the memory file.
  MemInput in;
  FileFilter file;
  DataFilter data;
  bool opened = false, attached = false;
  explicit ImageReader(const std::vector<uint8_t>& bytes) : in(bytes) {
    opened = file.AttachFile(&in.file, "image", CFile::modeRead, FALSE);
    if (!opened) return;
    EXPECT_TRUE(file.OpenPage(0, CFile::modeRead, nullptr));
    EXPECT_TRUE(file.BeginPageData(0, CFile::modeRead, nullptr));
    attached = data.AttachData(file.GetFormat(0), &file, CFile::modeRead, FALSE);
    if (attached) data.BeginRead();
  }
  ~ImageReader() {
    if (attached) data.Detach();
    if (opened) file.Detach();
  }
  // Boundaries are pixel columns: entry i starts a run that ends at entry i + 1, and the last
  // entry only closes the line.
  std::vector<int> Line() const { return std::vector<int>(data.m_pBoundary, data.m_pBoundary + data.m_nRunCount); }
  std::vector<int> Values() const { return std::vector<int>(data.m_pValue, data.m_pValue + data.m_nRunCount); }
};
using BmpReader = ImageReader<CBmpFileFilter, CBmpDataFilter>;
using PcxReader = ImageReader<CPcxFileFilter, CPcxDataFilter>;

// Writes a page into an image file in memory; its bytes.
template <class FileFilter, class DataFilter>
std::vector<uint8_t> WriteImage(const Page& pg, std::vector<COLORREF> palette) {
  CMemFile mem;
  FileFilter file;
  const UINT mode = CFile::modeCreate | CFile::modeReadWrite;
  EXPECT_TRUE(file.AttachFile(&mem, "image", mode, FALSE));
  CFormat* f = file.GetFormat(0);
  f->SetSize(pg.width, pg.height);
  f->SetPaletteSize(2);
  f->SetPaletteEntry(0, palette[0]);
  f->SetPaletteEntry(1, palette[1]);
  EXPECT_TRUE(file.OpenPage(0, mode, nullptr));
  EXPECT_TRUE(file.BeginPageData(0, mode, nullptr));
  DataFilter d;
  EXPECT_TRUE(d.AttachData(f, &file, mode, FALSE));
  // A row that changes colour at every pixel needs the most entries: boundary 0, one for each
  // pixel and the closing width.
  d.BeginWrite(pg.width + 2);
  // Palette index 1 is black with a white-then-black palette; the other way round the rows
  // hold white as 1.
  const bool blackIsOne = palette[1] == 0;
  for (int y = 0; y < pg.height; ++y) {
    RowToRecord(pg.Row(y), pg.width, d);
    // RowToRecord gives black as 1, so only the values are flipped; the boundaries hold for either
    // palette.
    if (!blackIsOne)
      for (int i = 0; i < d.m_nRunCount; ++i) d.m_pValue[i] ^= 1;
    EXPECT_TRUE(d.WriteLine());
  }
  // The data filter goes first, since detaching it finishes the data, and the bytes are taken
  // after both are done.
  d.Detach();
  file.Detach();
  return FileBytes(mem);
}

// Reads an image's lines back into a page (1 = black by the palette).
template <class Reader>
Page ReadImage(const std::vector<uint8_t>& bytes) {
  Reader r(bytes);
  EXPECT_TRUE(r.attached);
  if (!r.attached) return Page();
  CFormat* f = r.file.GetFormat(0);
  const int blackIndex = f->GetPaletteEntry(1) == 0 ? 1 : 0;
  Page pg(f->GetWidth(), f->GetHeight());
  for (int y = 0; y < pg.height; ++y) {
    EXPECT_TRUE(r.data.ReadLine()) << y;
    // The last entry starts no run. With boundaries 0, 4, 8, 16, values 0, 1, 0, 1 and black as 1,
    // only columns 4 to 7 are drawn.
    for (int i = 0; i + 1 < r.data.m_nRunCount; ++i)
      if (r.data.m_pValue[i] == blackIndex) pg.Span(r.data.m_pBoundary[i], r.data.m_pBoundary[i + 1], y);
  }
  EXPECT_FALSE(r.data.ReadLine());
  return pg;
}

}  // namespace

TEST(BmpFilter, PaletteOrderDecidesTheValueOfWhite) {
  for (bool whiteFirst : {true, false}) {
    BmpLayout s;
    s.width = 16;
    s.height = 1;
    s.palette = whiteFirst ? std::vector<uint32_t>{0xFFFFFF, 0} : std::vector<uint32_t>{0, 0xFFFFFF};
    // Pixels 4 ... 7 black.
    s.rows = {{uint8_t(whiteFirst ? 0x0F : 0xF0), uint8_t(whiteFirst ? 0x00 : 0xFF)}};
    BmpReader r(MakeBmp(s));
    ASSERT_TRUE(r.attached);
    ASSERT_TRUE(r.data.ReadLine());
    // Both files describe the same picture, so the boundaries agree and only the values swap: 0x0F
    // 0x00 and 0xF0 0xFF are complements.
    EXPECT_EQ((std::vector<int>{0, 4, 8, 16}), r.Line());
    const int white = whiteFirst ? 0 : 1;
    EXPECT_EQ((std::vector<int>{white, 1 - white, white, 1 - white}), r.Values());
  }
}

TEST(BmpFilter, HeadersOfOtherFormsAndRowOrders) {
  // 1730 pixels: the last boundary is the width rounded up to whole bytes.
  BmpLayout wide;
  wide.width = 1730;
  wide.height = 1;
  {
    BmpReader r(MakeBmp(wide));
    ASSERT_TRUE(r.attached);
    ASSERT_TRUE(r.data.ReadLine());
    EXPECT_EQ((std::vector<int>{0, 1736}), r.Line());
  }
  Page pg(20, 3);
  // The marks in the first and the last row differ, so a reader that takes the rows upside down
  // cannot pass; columns 18 and 19 lie in a partly used third byte.
  pg.Span(0, 5, 0);
  pg.Span(18, 20, 2);
  auto rows = [&] {
    std::vector<std::vector<uint8_t>> out;
    for (int y = 0; y < pg.height; ++y) out.emplace_back(pg.Row(y), pg.Row(y) + pg.stride);
    return out;
  };
  // 40, 108 and 124 bytes are Windows header forms; the 12-byte core header has three-byte colours
  // and a 16-bit height, so it comes bottom-up only.
  struct Case {
    int headerSize;
    bool topDown;
  } cases[] = {{40, false}, {40, true}, {108, false}, {124, true}, {12, false}};
  for (const Case& c : cases) {
    BmpLayout s;
    s.width = pg.width;
    s.height = pg.height;
    s.headerSize = c.headerSize;
    s.topDown = c.topDown;
    s.rows = rows();
    EXPECT_TRUE(SamePage(pg, ReadImage<BmpReader>(MakeBmp(s)))) << c.headerSize << " top-down " << c.topDown;
  }
}

// The file filter may turn an image down with badIndex, or take its header and leave the refusal
// to the data filter's AttachData; the last member of a case says which is expected.
TEST(BmpFilter, RefusesWhatIsNotATwoLevelOneBitImage) {
  struct Case {
    const char* what;
    BmpLayout layout;
    bool opens;  // the header is taken; the data filter still refuses the format
  };
  BmpLayout eight;
  eight.bits = 8;
  eight.palette.assign(256, 0x808080);
  BmpLayout true24;
  true24.bits = 24;
  true24.palette.clear();
  BmpLayout four;  // four bits per pixel with only two colours in its table
  four.bits = 4;
  const Case cases[] = {{"8-bit 256 colours", eight, false},
                        {"24-bit", true24, true},
                        {"4-bit two colours", four, true}};
  for (const Case& c : cases) {
    MemInput in(MakeBmp(c.layout));
    CBmpFileFilter f;
    bool opened = false;
    try {
      opened = f.AttachFile(&in.file, "x", CFile::modeRead, FALSE);
    } catch (CArchiveException* e) {
      EXPECT_EQ(CArchiveException::badIndex, e->m_cause) << c.what;
      e->Delete();
    }
    EXPECT_EQ(c.opens, opened) << c.what;
    if (!opened) continue;
    CBmpDataFilter d;
    EXPECT_FALSE(d.AttachData(f.GetFormat(0), &f, CFile::modeRead, FALSE)) << c.what;
    f.Detach();
  }
  // No "BM": not a bitmap, refused quietly.
  MemInput none(std::vector<uint8_t>(60, 'x'));
  CBmpFileFilter f;
  EXPECT_FALSE(f.AttachFile(&none.file, "x", CFile::modeRead, FALSE));
}

TEST(BmpFilter, BrokenHeadersAreRefusedWithoutReadingPastThem) {
  BmpLayout s;
  const std::vector<uint8_t> good = MakeBmp(s);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {{"header size past the file", 14, 0x7FFFFFF0}, {"header size 20", 14, 20}, {"width 0", 18, 0},
               {"height 0", 22, 0},  {"compressed", 30, 1},  {"data before the table", 10, 20}};
  // Each case overwrites one little-endian field of a good file. The first size is still positive
  // as an int when 14 is added, 0x7FFFFFFE, and the pixel offset 20 lies inside the 40-byte
  // header, which with its table ends at 62.
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    Put32(bad, c.at, c.value);
    MemInput in(bad);
    CBmpFileFilter f;
    bool refused = false;
    try {
      f.AttachFile(&in.file, "x", CFile::modeRead, FALSE);
    } catch (CArchiveException* e) {
      refused = true;
      e->Delete();
    }
    // Only an exception counts: the BM mark is intact, so a quiet FALSE would fail here.
    EXPECT_TRUE(refused) << c.what;
  }
}

TEST(BmpFilter, WrittenPagesReadBackWithTheirHeader) {
  Page pg = CornerPage(1730);
  const std::vector<uint8_t> bytes = WriteImage<CBmpFileFilter, CBmpDataFilter>(pg, {0xFFFFFF, 0});
  // 62 is 14 + 40 bytes of headers and two colours of 4 bytes; a row of 1730 pixels takes 220
  // bytes.
  ASSERT_EQ(size_t(62 + BmpStride(1730, 1) * pg.height), bytes.size());
  EXPECT_EQ('B', bytes[0]);
  EXPECT_EQ(62u, bytes[10]);
  // Pixels per metre, from the format's default of 204 by 196 dots per inch: 204 / 0.0254 =
  // 8031.496 and 196 / 0.0254 = 7716.535, each rounded to the nearest.
  EXPECT_EQ(8031u, bytes[38] | bytes[39] << 8);
  EXPECT_EQ(7717u, bytes[42] | bytes[43] << 8);
  EXPECT_EQ(2u, bytes[46]);
  EXPECT_TRUE(SamePage(pg, ReadImage<BmpReader>(bytes)));
}

TEST(PcxFilter, RowsAreWrittenWithAnEvenStrideAndRead) {
  for (int width : {1728, 1730}) {
    Page pg = CornerPage(width);
    const std::vector<uint8_t> bytes = WriteImage<CPcxFileFilter, CPcxDataFilter>(pg, {0, 0xFFFFFF});
    ASSERT_GT(bytes.size(), 128u);
    EXPECT_EQ(10, bytes[0]);
    EXPECT_EQ(1, bytes[65]);
    // 1728 pixels fill 216 bytes; 1730 need 217, made even as 218. The field at 8 holds the last
    // column, so it is one less than the width.
    EXPECT_EQ(width == 1728 ? 216 : 218, bytes[66] | bytes[67] << 8);
    EXPECT_EQ(width - 1, bytes[8] | bytes[9] << 8);
    EXPECT_TRUE(SamePage(pg, ReadImage<PcxReader>(bytes))) << width;
  }
}

TEST(PcxFilter, RunLengthCodes) {
  Page pg(800, 1);  // 100 bytes: white for a PCX is 1
  std::vector<uint8_t> bytes = WriteImage<CPcxFileFilter, CPcxDataFilter>(pg, {0, 0xFFFFFF});
  // A count byte is 0xC0 plus up to 63. The 100 bytes split into 63 (0xFF) and 37 (0xC0 + 0x25 =
  // 0xE5), each followed by the value 0xFF; the data starts after the 128-byte header.
  EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xE5, 0xFF}), std::vector<uint8_t>(bytes.begin() + 128, bytes.end()));
  // A lone byte of 0xC0 or above goes as a run of one; a lower one as itself.
  Page one(16, 1);
  one.Span(2, 4, 0);   // 0xCF for the first byte (white 1, black 0)
  one.Span(8, 9, 0);   // 0x7F for the second
  bytes = WriteImage<CPcxFileFilter, CPcxDataFilter>(one, {0, 0xFFFFFF});
  // Written bare, 0xCF would read as a count of 15 for the byte after it.
  EXPECT_EQ((std::vector<uint8_t>{0xC1, 0xCF, 0x7F}), std::vector<uint8_t>(bytes.begin() + 128, bytes.end()));
  EXPECT_TRUE(SamePage(one, ReadImage<PcxReader>(bytes)));
}

TEST(PcxFilter, HeaderStrideMustHoldTheWidthAndLinesEndWithTheImage) {
  Page pg = CornerPage(64);
  std::vector<uint8_t> bytes = WriteImage<CPcxFileFilter, CPcxDataFilter>(pg, {0, 0xFFFFFF});
  {
    PcxReader r(bytes);
    ASSERT_TRUE(r.attached);
    for (int y = 0; y < pg.height; ++y) ASSERT_TRUE(r.data.ReadLine());
    // Nothing past the last row, even where the data goes on.
    EXPECT_FALSE(r.data.ReadLine());
    EXPECT_FALSE(r.data.SeekLine(pg.height));
    // Running off the end does not spoil the reader: a seek back to an existing line works.
    EXPECT_TRUE(r.data.SeekLine(2));
  }
  // 64 pixels need 8 bytes a line, so 7 is the nearest stride that is too small.
  for (int bpl : {0, 7}) {
    std::vector<uint8_t> bad = bytes;
    Put16(bad, 66, uint32_t(bpl));
    PcxReader r(bad);
    EXPECT_FALSE(r.opened) << bpl;
  }
  std::vector<uint8_t> colours = bytes;
  colours[3] = 8;  // 256 colours
  EXPECT_FALSE(PcxReader(colours).opened);
  colours = bytes;
  colours[1] = 9;
  EXPECT_FALSE(PcxReader(colours).opened);
}
