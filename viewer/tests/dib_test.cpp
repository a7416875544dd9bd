// The device-independent bitmap: loading, palette colours, rotation and storing.
#include <gtest/gtest.h>

#include "bmpimages.h"
#include "dib.h"
#include "scratchdir.h"
#include "viewtest.h"

using namespace viewtest;

namespace {

// A bitmap of any depth with pseudo-random pixels.
BmpLayout RandomLayout(int width, int height, int bits, uint32_t seed) {
  BmpLayout s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  // The fresh layout's own palette goes first, so a depth above 8 bits is left with no colours and
  // a lower one with exactly 1 << bits entries.
  s.palette.clear();
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) s.palette.push_back(uint32_t(i * 0x010203 + 0x100));
  t4test::Rng rng(seed);
  // Bytes of pixels in a row, rounded up: 13 pixels of one bit give (13 + 7) / 8 = 2, 10 pixels of
  // four bits give 47 / 8 = 5. Bits after the last pixel are random too, so comparisons of pixels
  // must leave them out.
  const int bytes = (width * bits + 7) / 8;
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    for (auto& b : row) b = uint8_t(rng.Next() >> 7);
    s.rows.push_back(row);
  }
  return s;
}

// A packed DIB is a bitmap file without its 14-byte file header, so the block starts at the
// information header. The vector ends with this function while the tests read pixels later, so the
// CDib must not hold on to the pointer.
void LoadSpec(CDib& dib, const BmpLayout& s) {
  const std::vector<uint8_t> b = MakeBmp(s);
  dib.LoadPackedDib(b.data() + 14, b.size() - 14);
}

// The pixel at column x of row y from the top, as a palette index or a 24-bit value.
uint32_t Pixel(const CDib& dib, int x, int y) {
  // Rows are held bottom-up: with a height of 7, row 0 from the top starts 6 strides into the
  // bits.
  const BYTE* r = dib.GetBits() + size_t(dib.GetHeight() - 1 - y) * size_t(dib.GetStride());
  switch (dib.GetBitsPerPixel()) {
    // The leftmost pixel is the highest bit: column 0 shifts by 7, column 10 takes bit 5 of byte
    // 1.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    // Even columns are in the high half of the byte, odd ones in the low half.
    case 4: return (x & 1) ? r[x >> 1] & 15 : r[x >> 1] >> 4;
    case 8: return r[x];
    // Blue is the first byte in memory and ends up lowest, the reverse of a COLORREF. This case
    // serves 24 bits only; 16-bit images are compared by their raw block instead.
    default: return r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16;
  }
}

// Pixels row by row from the top, so (x, y) is at y * width + x. Padding at the row ends is left
// out, which lets images of different stride or row order be compared.
std::vector<uint32_t> Pixels(const CDib& dib) {
  std::vector<uint32_t> out;
  for (int y = 0; y < dib.GetHeight(); ++y)
    for (int x = 0; x < dib.GetWidth(); ++x) out.push_back(Pixel(dib, x, y));
  return out;
}

std::vector<uint8_t> Store(CDib& dib) {
  CMemFile mem;
  {
    // The archive buffers what it is given; it is closed before the bytes of the memory file are
    // taken, or the end could be absent.
    CArchive ar(&mem, CArchive::store);
    dib.Serialize(ar);
    ar.Close();
  }
  return FileBytes(mem);
}

}  // namespace

TEST(Dib, PaletteColoursAddBlackAndWhiteWhenMissing) {
  // Black is added before white, and only the one that is absent: a table with 0 in it gains just
  // 0xFFFFFF. The colours are greys, so the order of red and blue does not matter here.
  struct Case {
    std::vector<uint32_t> table;
    std::vector<COLORREF> want;
  } cases[] = {
      {{0xFFFFFF, 0}, {0xFFFFFF, 0}},
      {{0x404040, 0xC0C0C0}, {0x404040, 0xC0C0C0, 0, 0xFFFFFF}},
      {{0, 0x808080}, {0, 0x808080, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    BmpLayout s;
    s.palette = c.table;
    CDib dib;
    LoadSpec(dib, s);
    EXPECT_EQ(c.want, dib.GetPaletteColours());
  }
  // An image without a colour table gives an empty list; black and white are not added to nothing.
  CDib rgb;
  LoadSpec(rgb, RandomLayout(4, 4, 24, 1));
  EXPECT_TRUE(rgb.GetPaletteColours().empty());
}

TEST(Dib, ColourCountZeroMeansTheDepthsTable) {
  BmpLayout s = RandomLayout(10, 3, 4, 9);
  s.clrUsed = 0;  // sixteen entries follow all the same
  CDib dib;
  LoadSpec(dib, s);
  EXPECT_EQ(16, dib.GetColourCount());
  // Entry 5 is 5 * 0x010203 + 0x100 = 0x050B0F, a colour with three different bytes.
  EXPECT_EQ(s.palette[5], dib.GetColour(5));
  // The bits follow the 40-byte header and 16 entries of 4 bytes, even though the header states no
  // count.
  EXPECT_EQ(dib.GetBlock() + 40 + 64, dib.GetBits());
  // Column 3 is odd, so it is the low half of the row's byte 1.
  EXPECT_EQ(Pixel(dib, 3, 1), uint32_t(s.rows[1][1] & 15));
}

TEST(Dib, RotationIsAbsoluteAndTurnsEveryDepthPixelForPixel) {
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    // Neither side fills whole bytes at one bit: 13 pixels leave 3 spare bits, 7 leave one. The
    // sides differ, so a width and height that were not exchanged would show.
    const int w = 13, h = 7;
    CDib dib;
    LoadSpec(dib, RandomLayout(w, h, bits, uint32_t(bits)));
    const std::vector<uint32_t> start = Pixels(dib);
    // Looks up the unturned image, against which all later positions are checked.
    auto at = [&](int x, int y) { return start[size_t(y) * w + x]; };
    ASSERT_TRUE(dib.Rotate(1));
    ASSERT_EQ(h, dib.GetWidth());
    ASSERT_EQ(w, dib.GetHeight());
    // A quarter turn clockwise: the pixel at (x, y) moves to (h - 1 - y, x).
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(at(x, y), Pixel(dib, h - 1 - y, x)) << x << "," << y;
    // The image already stands at one turn. Were the argument added to that, 1 + 3 would bring
    // back the start; instead the top left pixel (0, 0) must be at (0, 12).
    ASSERT_TRUE(dib.Rotate(3));  // three turns from the start: a quarter turn anticlockwise
    EXPECT_EQ(3, dib.GetRotation());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(at(x, y), Pixel(dib, y, w - 1 - x));
    // From three turns to two: the sides are 13 by 7 again and (0, 0) is at (12, 6).
    ASSERT_TRUE(dib.Rotate(2));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(at(x, y), Pixel(dib, w - 1 - x, h - 1 - y));
    // Back at the start after three other positions, with every pixel as it was loaded.
    ASSERT_TRUE(dib.Rotate(0));
    EXPECT_EQ(start, Pixels(dib));
  }
}

TEST(Dib, PageSizedRotationAndDepthsThatDoNotTurn) {
  CDib page;
  LoadSpec(page, RandomLayout(1728, 2156, 1, 5));
  ASSERT_TRUE(page.Rotate(1));
  EXPECT_EQ(2156, page.GetWidth());
  EXPECT_EQ(1728, page.GetHeight());
  // 2156 pixels of one bit need 68 words of 32 bits, so (2156 + 31) / 32 * 4 = 272 bytes.
  EXPECT_EQ(272, page.GetStride());
  // Header, two palette entries of 4 bytes, then 1728 rows of the new stride.
  EXPECT_EQ(DWORD(40 + 8 + 272 * 1728), page.GetSize());

  CDib sixteen;
  LoadSpec(sixteen, RandomLayout(5, 3, 16, 2));
  // Copied before the call, since the refused turn must leave header and pixels byte for byte
  // alone, not just report no rotation.
  const std::vector<uint8_t> before(sixteen.GetBlock(), sixteen.GetBlock() + sixteen.GetSize());
  EXPECT_FALSE(sixteen.Rotate(1));
  EXPECT_EQ(0, sixteen.GetRotation());
  EXPECT_EQ(5, sixteen.GetWidth());
  EXPECT_EQ(before, std::vector<uint8_t>(sixteen.GetBlock(), sixteen.GetBlock() + sixteen.GetSize()));
}

TEST(Dib, TopDownImagesAreHeldBottomUp) {
  BmpLayout s = RandomLayout(9, 4, 8, 3);
  CDib up;
  LoadSpec(up, s);
  // Only the order in which the rows are stored changes; the picture described is the same.
  s.topDown = true;
  CDib down;
  LoadSpec(down, s);
  // A top-down bitmap states a negative height in its header; the loaded one gives it as positive.
  EXPECT_EQ(4, down.GetHeight());
  // Pixel counts rows from the bottom of the bits, so an image kept in its top-down order would
  // come out upside down here.
  EXPECT_EQ(Pixels(up), Pixels(down));
}

TEST(Dib, StoredImagesLoadBackByteForByte) {
  CDib dib;
  LoadSpec(dib, RandomLayout(300, 200, 8, 4));  // over one 32768-byte piece
  ASSERT_TRUE(dib.Rotate(1));
  const std::vector<uint8_t> stored = Store(dib);
  // Seven bytes come before the block: a version byte, the rotation in two and the block's size in
  // four, low byte first.
  ASSERT_EQ(size_t(7 + dib.GetSize()), stored.size());
  EXPECT_EQ(0, stored[0]);
  EXPECT_EQ(1, stored[1] | stored[2] << 8);
  MemInput in(stored);
  CDib back;
  {
    CArchive ar(&in.file, CArchive::load);
    back.Serialize(ar);
    ar.Close();
  }
  // The rotation travels with the turned block, so a later Rotate(0) can still find the way back.
  EXPECT_EQ(1, back.GetRotation());
  EXPECT_EQ(std::vector<uint8_t>(dib.GetBlock(), dib.GetBlock() + dib.GetSize()),
            std::vector<uint8_t>(back.GetBlock(), back.GetBlock() + back.GetSize()));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int cause;
  };
  std::vector<uint8_t> version = stored;
  version[0] = 1;
  std::vector<uint8_t> huge = stored;
  // Byte 5 is the third byte of the size at offset 3, so 0x10 there adds 0x10 << 16 = 1048576.
  huge[5] += 0x10;  // states a megabyte more than follows
  std::vector<uint8_t> shortBlock = stored;
  shortBlock.resize(stored.size() - 1);
  const Case cases[] = {{"version 1", version, CArchiveException::badSchema},
                        {"size past the data", huge, CArchiveException::endOfFile},
                        {"one byte short", shortBlock, CArchiveException::endOfFile}};
  for (const Case& c : cases) {
    MemInput bad(c.bytes);
    CArchive ar(&bad.file, CArchive::load);
    CDib d;
    // No cause has this value, so a load that throws nothing fails the comparison.
    int cause = -1;
    try {
      d.Serialize(ar);
    } catch (CArchiveException* e) {
      cause = e->m_cause;
      e->Delete();
    }
    // Abort lets go of the archive without throwing again after the failed load.
    ar.Abort();
    EXPECT_EQ(c.cause, cause) << c.what;
    // A load that breaks off must not leave part of an image behind.
    EXPECT_TRUE(d.IsEmpty()) << c.what;
  }
}

TEST(Dib, FilesAndPackedBlocksAreCheckedBeforeReading) {
  vltest::ScratchDir dir("vlview");
  const std::vector<uint8_t> good = MakeBmp(RandomLayout(33, 9, 4, 8));
  WriteBytes(dir.File("good.bmp"), good);
  CDib dib;
  dib.LoadFile(dir.File("good.bmp").c_str());
  EXPECT_EQ(33, dib.GetWidth());
  EXPECT_EQ(16, dib.GetColourCount());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int cause;
  };
  std::vector<uint8_t> notBm = good;
  notBm[0] = 'X';
  // Header and colour table take 14 + 40 + 64 = 118 bytes, so 100 bytes end inside the table,
  // before any row.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
  // A 12-byte header is the old core format, which CDib does not take.
  std::vector<uint8_t> core = MakeBmp([] {
    BmpLayout s;
    s.headerSize = 12;
    return s;
  }());
  std::vector<uint8_t> rle = good;
  // Offset 30 is the compression field, 16 bytes into the information header; 2 is run-length
  // coding for four bits.
  Put32(rle, 30, 2);
  std::vector<uint8_t> wide = good;
  // Offset 18 is the width. At four bits a pixel, 0x40000000 pixels make 2^32 bits, which is 0 in
  // 32-bit arithmetic, so a size worked out that way would seem to fit.
  Put32(wide, 18, 0x40000000);
  const Case cases[] = {{"not a bitmap", notBm, CArchiveException::endOfFile},
                        {"rows missing", cut, CArchiveException::badIndex},
                        {"core header", core, CArchiveException::badIndex},
                        {"compressed", rle, CArchiveException::badIndex},
                        {"width past the data", wide, CArchiveException::badIndex},
                        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20), CArchiveException::badIndex}};
  for (const Case& c : cases) {
    WriteBytes(dir.File("bad.bmp"), c.bytes);
    CDib d;
    int cause = -1;
    try {
      d.LoadFile(dir.File("bad.bmp").c_str());
    } catch (CArchiveException* e) {
      cause = e->m_cause;
      e->Delete();
    }
    EXPECT_EQ(c.cause, cause) << c.what;
    EXPECT_TRUE(d.IsEmpty()) << c.what;
    // The same bytes again as a block in memory. The changed signature is left out, because it
    // stands in the file header that a packed block does not have; what follows it is a good
    // bitmap.
    if (c.bytes.size() > 14 && c.bytes[0] == 'B') {
      bool refused = false;
      try {
        d.LoadPackedDib(c.bytes.data() + 14, c.bytes.size() - 14);
      } catch (CArchiveException* e) {
        refused = true;
        e->Delete();
      }
      EXPECT_TRUE(refused) << c.what;
    }
  }
}

#if AFX_WINDOWS_TREE
TEST(Dib, DeviceBitmapsAreTakenThroughGdi) {
  // Two rows of 16 pixels, one bit each: word-aligned rows of a device bitmap.
  const BYTE rows[] = {0xF0, 0x0F, 0xAA, 0x55};
  // Sixteen one-bit pixels fill the two bytes to which device bitmap rows are aligned, so the
  // array needs no padding.
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(16, 2, 1, 1, rows));
  CDib dib;
  dib.LoadDdb(&bitmap, nullptr, nullptr);
  EXPECT_EQ(16, dib.GetWidth());
  EXPECT_EQ(2, dib.GetHeight());
  EXPECT_EQ(1, dib.GetBitsPerPixel());
  ASSERT_EQ(2, dib.GetColourCount());
  // The first row shown is the bitmap's first row: its pixels keep their colours.
  for (int x = 0; x < 16; ++x) {
    const bool set = (rows[x >> 3] >> (7 - (x & 7))) & 1;
    // The index goes through the colour table, so the test holds whichever of the two entries is
    // white.
    EXPECT_EQ(set ? 0xFFFFFFu : 0u, dib.GetColour((int)Pixel(dib, x, 0))) << x;
  }
  EXPECT_NE(nullptr, dib.GetPalette());
  // No GDI bitmap is attached to this object. The load must throw, and the image taken before must
  // be gone as well.
  CBitmap none;
  bool refused = false;
  try {
    dib.LoadDdb(&none, nullptr, nullptr);
  } catch (CResourceException* e) {
    refused = true;
    e->Delete();
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(dib.IsEmpty());
}
#endif
