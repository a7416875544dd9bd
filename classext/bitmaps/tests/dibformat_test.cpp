// The bitmap format code: counts and sizes, checking of outside input, BMP files read and
// written against ImageMagick and netpbm, colour-table mapping.
#include "dibformat.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Fields without a parameter stay zero, so biCompression says uncompressed and biSizeImage is left
// for the code under test to work out. A `used` of 0 stands for the full table of the depth, not
// for an empty one.
DIBHEADER Header(int32_t width, int32_t height, uint16_t bits, uint32_t used = 0)
{
  DIBHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biClrUsed = used;
  return h;
}

TEST(DibFormat, ColorCountsAndSizes)
{
  struct Row { uint16_t bits; uint32_t used; uint32_t colors; };
  // The {24, 7, 7} row shows that a count given explicitly holds even at a depth that needs no
  // table; with a count of 0 the table at 16 bits and above is empty.
  const Row rows[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {4, 5, 5}, {16, 0, 0}, {24, 0, 0},
                      {32, 0, 0}, {24, 7, 7}, {0, 0, 0}};
  for (const Row& r : rows)
  {
    DIBHEADER h = Header(1, 1, r.bits, r.used);
    EXPECT_EQ(DibNumColors(h), r.colors) << r.bits << "/" << r.used;
    EXPECT_EQ(DibColorSize(h), r.colors * 4);
  }
  // Rows are padded to whole 4-byte units: 3 pels of 24 bits are 9 bytes and take 12, 33 pels of 1
  // bit need 5 bytes and take 8, while 1728 bits are exactly 216 bytes and get no padding.
  EXPECT_EQ(DibRowSize(1728, 1), 216u);
  EXPECT_EQ(DibRowSize(1, 1), 4u);
  EXPECT_EQ(DibRowSize(3, 24), 12u);
  EXPECT_EQ(DibRowSize(100, 8), 100u);
  EXPECT_EQ(DibRowSize(33, 1), 8u);

  uint32_t size = 0;
  EXPECT_TRUE(DibImageSizeChecked(100, 50, 8, &size));
  EXPECT_EQ(size, 5000u);
  EXPECT_FALSE(DibRowSizeChecked(0x7FFFFFFF, 32, &size));  // 8 GiB row
  // Each row fits here (0x40000 bytes), but 0x10000 of them make 2^34 bytes, which is 0 in 32
  // bits. An unchecked product would pass for an empty picture.
  EXPECT_FALSE(DibImageSizeChecked(0x10000, 0x10000, 32, &size));
  EXPECT_FALSE(DibImageSizeChecked(-1, 1, 8, &size));
}

TEST(DibFormat, HeadersFromOutsideAreChecked)
{
  struct Row { DIBHEADER h; DibError error; };
  DIBHEADER compressed = Header(8, 8, 8);
  compressed.biCompression = 1;  // run-length
  // The limit on biClrUsed follows the depth: 17 is one too many at 4 bits, 257 at 8 bits, and 300
  // is refused even at 24 bits. INT32_MIN has no positive counterpart, so turning it into a row
  // count by negation would overflow.
  const Row rows[] = {
      {Header(16, 16, 8), DIB_OK},
      {Header(16, -16, 8), DIB_OK},  // top-down rows
      {Header(0, 16, 8), DIB_ERR_DIMENSIONS},
      {Header(-5, 16, 8), DIB_ERR_DIMENSIONS},
      {Header(16, 0, 8), DIB_ERR_DIMENSIONS},
      {Header(16, 16, 2), DIB_ERR_DEPTH},
      {Header(16, 16, 0), DIB_ERR_DEPTH},
      {Header(16, 16, 33), DIB_ERR_DEPTH},
      {compressed, DIB_ERR_COMPRESSION},
      {Header(16, 16, 4, 17), DIB_ERR_COLORS},
      {Header(16, 16, 8, 257), DIB_ERR_COLORS},
      {Header(16, 16, 8, 0xFFFFFFFFu), DIB_ERR_COLORS},
      {Header(16, 16, 24, 300), DIB_ERR_COLORS},
      {Header(0x7FFFFFFF, 1, 32), DIB_ERR_TOO_LARGE},
      {Header(0x10000, 0x10000, 24), DIB_ERR_TOO_LARGE},
      {Header(16, INT32_MIN, 8), DIB_ERR_TOO_LARGE},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
    EXPECT_EQ(DibCheckHeader(rows[i].h), rows[i].error) << "row " << i;
}

// Joins header, colour table and bits without gaps, the layout of a packed DIB. Nothing is
// compared with the header, so callers can build blocks whose header promises more than follows.
std::vector<uint8_t> Packed(const DIBHEADER& h, const std::vector<uint8_t>& colors,
                            const std::vector<uint8_t>& bits)
{
  std::vector<uint8_t> out(sizeof h);
  memcpy(out.data(), &h, sizeof h);
  out.insert(out.end(), colors.begin(), colors.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

TEST(DibFormat, PackedDibsAreCheckedBeforeReading)
{
  // 3 x 2, 4 bits, 5 colours: rows of 4 bytes.
  DIBHEADER h = Header(3, 2, 4, 5);
  std::vector<uint8_t> colors(20);
  // The largest value is 19 * 7 = 133, so no byte wraps and all differ until the reserved ones are
  // cleared; a table copied from the wrong offset would show.
  for (int i = 0; i < 20; ++i) colors[i] = (uint8_t)(i * 7);
  for (int i = 3; i < 20; i += 4) colors[i] = 0;
  // Two pels share a byte, the left one in the high half: the stored rows are pels 0, 1, 2 and 3,
  // 4, 4, all within the five colours. Each row uses 12 bits and is padded to 4 bytes.
  const std::vector<uint8_t> bits = {0x01, 0x20, 0, 0, 0x34, 0x40, 0, 0};
  const std::vector<uint8_t> packed = Packed(h, colors, bits);

  DibImage image;
  ASSERT_EQ(DibParsePacked(packed.data(), packed.size(), &image), DIB_OK);
  EXPECT_EQ(image.header.biSize, 40u);
  // The header went in with biSizeImage 0; parsing fills in 2 rows * 4 bytes.
  EXPECT_EQ(image.header.biSizeImage, 8u);
  EXPECT_EQ(image.colors, colors);
  EXPECT_EQ(image.bits, bits);

  DibLayout layout;
  ASSERT_EQ(DibCheckPacked(packed.data(), packed.size(), &layout), DIB_OK);
  EXPECT_EQ(layout.colorOffset, 40u);
  // The bits follow the table directly: 40 bytes of header + 5 colours * 4 = 60.
  EXPECT_EQ(layout.bitsOffset, 60u);
  EXPECT_EQ(layout.imageSize, 8u);

  // Every shorter block is refused without reading past its end (the sanitizers watch).
  for (size_t n = 0; n < packed.size(); ++n)
  {
    // The copy holds just n bytes, so a read beyond them leaves the allocation and a sanitizer can
    // see it. Passing the full block with a smaller length would hide such a read.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + n);
    DibImage partial;
    EXPECT_NE(DibParsePacked(cut.data(), cut.size(), &partial), DIB_OK) << n;
    EXPECT_NE(DibCheckPacked(cut.data(), cut.size(), &layout), DIB_OK) << n;
  }

  // A colour count that would make the table larger than the block.
  DIBHEADER many = Header(3, 2, 8, 200);
  // 200 colours need 800 bytes, but only 28 follow the header.
  std::vector<uint8_t> bad = Packed(many, colors, bits);
  EXPECT_EQ(DibParsePacked(bad.data(), bad.size(), &image), DIB_ERR_TRUNCATED);

  DIBHEADER odd = h;
  odd.biSize = 44;
  bad = Packed(odd, colors, bits);
  EXPECT_EQ(DibParsePacked(bad.data(), bad.size(), &image), DIB_ERR_HEADER_SIZE);
  // The claimed length would be enough for a header, so the null pointer itself has to be the
  // reason for refusal.
  EXPECT_EQ(DibParsePacked(nullptr, 100, &image), DIB_ERR_TRUNCATED);
}

TEST(DibFormat, PlanesOtherThanOneAreRefusedOnEveryPath)
{
  const std::vector<uint8_t> colors(8, 0);
  const std::vector<uint8_t> bits(8, 0);
  for (uint16_t planes : {0, 2, 0xFFFF})
  {
    DIBHEADER h = Header(2, 2, 1);
    h.biPlanes = planes;
    EXPECT_EQ(DibCheckHeader(h), DIB_ERR_DIMENSIONS) << planes;
    const std::vector<uint8_t> packed = Packed(h, colors, bits);
    DibImage image;
    DibLayout layout;
    EXPECT_EQ(DibParsePacked(packed.data(), packed.size(), &image), DIB_ERR_DIMENSIONS) << planes;
    EXPECT_EQ(DibCheckPacked(packed.data(), packed.size(), &layout), DIB_ERR_DIMENSIONS) << planes;
    h.biPlanes = 1;
    std::vector<uint8_t> file = DibBuildBmpFile(h, colors.data(), bits.data());
    // The file must parse before it is patched; after that, only the two changed bytes can be the
    // cause of the refusal.
    ASSERT_EQ(DibParseBmpFile(file.data(), file.size(), &image), DIB_OK);
    // biPlanes lies 12 bytes into the info header, after the 14-byte file header, and is stored
    // low byte first.
    file[14 + 12] = (uint8_t)planes;
    file[14 + 13] = (uint8_t)(planes >> 8);
    EXPECT_EQ(DibParseBmpFile(file.data(), file.size(), &image), DIB_ERR_DIMENSIONS) << planes;

    DIBCOREHEADER core = {12, 2, 2, planes, 1};
    std::vector<uint8_t> block(sizeof core);
    memcpy(block.data(), &core, sizeof core);
    // Two 3-byte colours and two 4-byte rows make the block complete, so the error cannot come
    // from missing data.
    block.insert(block.end(), 6 + 8, 0);
    EXPECT_EQ(DibParsePacked(block.data(), block.size(), &image), DIB_ERR_DIMENSIONS) << planes;
  }
}

TEST(DibFormat, TopDownAndCoreHeadersAreMadeBottomUp)
{
  DIBHEADER h = Header(1, -3, 8, 2);
  const std::vector<uint8_t> colors = {0, 0, 0, 0, 255, 255, 255, 0};
  const std::vector<uint8_t> bits = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};  // top row first
  const std::vector<uint8_t> packed = Packed(h, colors, bits);
  DibImage image;
  ASSERT_EQ(DibParsePacked(packed.data(), packed.size(), &image), DIB_OK);
  EXPECT_EQ(image.header.biHeight, 3);
  // Whole 4-byte rows change places; the bytes within a row keep their order.
  EXPECT_EQ(image.bits, (std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
  DibLayout layout;
  // The block that DibParsePacked accepts and turns over is refused here: this call reports only
  // offsets into the block, which still holds its top row first.
  EXPECT_EQ(DibCheckPacked(packed.data(), packed.size(), &layout), DIB_ERR_DIMENSIONS);

  DIBCOREHEADER core = {12, 2, 1, 1, 1};
  std::vector<uint8_t> block(sizeof core);
  memcpy(block.data(), &core, sizeof core);
  const uint8_t triples[] = {1, 2, 3, 4, 5, 6};
  // The old core header has 3-byte colours. Parsing widens each to four bytes with a zero reserved
  // byte and gives the image a 40-byte header, so later code meets only one form.
  block.insert(block.end(), triples, triples + 6);
  block.insert(block.end(), {0x80, 0, 0, 0});
  ASSERT_EQ(DibParsePacked(block.data(), block.size(), &image), DIB_OK);
  EXPECT_EQ(image.header.biSize, 40u);
  EXPECT_EQ(image.colors, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(image.bits.size(), 4u);
}

TEST(DibFormat, BmpFilesAreChecked)
{
  DIBHEADER h = Header(2, 2, 24);
  const std::vector<uint8_t> bits = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  // No colour table is needed, since the header counts no colours at 24 bits.
  std::vector<uint8_t> file = DibBuildBmpFile(h, nullptr, bits.data());
  ASSERT_EQ(file.size(), 14u + 40u + 16u);
  DibImage image;
  ASSERT_EQ(DibParseBmpFile(file.data(), file.size(), &image), DIB_OK);
  EXPECT_EQ(image.bits, bits);

  std::vector<uint8_t> bad = file;
  bad[0] = 'X';
  EXPECT_EQ(DibParseBmpFile(bad.data(), bad.size(), &image), DIB_ERR_NOT_BMP);
  bad = file;
  // This is the low byte of the pixel offset. It was 54 (14 + 40) and becomes 240, in a file of 70
  // bytes.
  bad[10] = 0xF0;  // pixel offset past the end
  EXPECT_EQ(DibParseBmpFile(bad.data(), bad.size(), &image), DIB_ERR_NOT_BMP);
  // The cuts fall in the file header, the info header and the pixels. The longest, 69 bytes, lacks
  // only a padding byte and must still be refused.
  for (size_t n = 0; n < file.size(); ++n)
    EXPECT_NE(DibParseBmpFile(file.data(), n, &image), DIB_OK) << n;
}

TEST(DibFormat, MapColorsStartsFromTheColoursAsLoaded)
{
  // Table order: blue, green, red, reserved.
  const uint8_t saved[] = {
      0x00, 0x00, 0x00, 0x00,  // black
      0xFF, 0xFF, 0xFF, 0x00,  // white
      0xC0, 0xC0, 0xC0, 0x00,  // light grey
      0x00, 0x00, 0xFF, 0x00,  // red
      0x00, 0x00, 0x00, 0x01,  // black with a reserved byte: never matches
  };
  uint8_t table[sizeof saved];
  // Map values carry red in the low byte while table entries start with blue, so 0x123456 is
  // stored as 12 34 56 and 0x0000FF is red. Black becomes red by the first pair, and the third
  // pair must not carry it on to green.
  const COLOR_MAP first[] = {{0x000000, 0x0000FF}, {0xFFFFFF, 0x123456}, {0x0000FF, 0x00FF00}};
  DibMapColorTable(table, saved, 5, first, 3, false, 0);
  const uint8_t expect1[] = {0x00, 0x00, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x00, 0xC0, 0xC0,
                             0xC0, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(0, memcmp(table, expect1, sizeof table));

  // The second mapping matches black again by its value as loaded, not the blue it became.
  const COLOR_MAP second[] = {{0x000000, 0x808080}, {0x0000FF, 0x0000FF}};
  // The table still holds the first result. Unmapped entries have to be written again from
  // `saved`, or white would stay 0x123456.
  DibMapColorTable(table, saved, 5, second, 2, false, 0);
  EXPECT_EQ(table[0], 0x80);
  EXPECT_EQ(table[4], 0xFF);  // white back as loaded
  EXPECT_EQ(table[14], 0xFF);  // red kept (mapped to itself)

  // The first pair that matches wins.
  const COLOR_MAP twice[] = {{0xC0C0C0, 0x010203}, {0xC0C0C0, 0x040506}};
  DibMapColorTable(table, saved, 5, twice, 2, false, 0);
  EXPECT_EQ(table[8], 0x01);
  EXPECT_EQ(table[10], 0x03);

  // Disabled: everything not mapped becomes the disabled colour, the reserved entry too.
  const COLOR_MAP face[] = {{0xC0C0C0, 0xC8D0D4}};
  DibMapColorTable(table, saved, 5, face, 1, true, 0x808080);
  const uint8_t expectDisabled[] = {0x80, 0x80, 0x80, 0x00, 0x80, 0x80, 0x80, 0x00, 0xC8, 0xD0,
                                    0xD4, 0x00, 0x80, 0x80, 0x80, 0x00, 0x80, 0x80, 0x80, 0x00};
  EXPECT_EQ(0, memcmp(table, expectDisabled, sizeof table));
  // An empty map is allowed: every entry takes the disabled colour, whose red lands in byte 2 of
  // each entry.
  DibMapColorTable(table, saved, 5, nullptr, 0, true, 0x0000FF);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(table[i * 4 + 2], 0xFF) << i;
}

TEST(DibFormat, DepthOfDeviceBitmaps)
{
  EXPECT_EQ(DibDepthForBitmap(1, 1), 1);
  EXPECT_EQ(DibDepthForBitmap(4, 1), 4);
  // Two bits per pel go up to 4, as DibCheckHeader accepts no 2-bit depth. The 0 returned for 16
  // and 32 bits means that no colour-table depth fits.
  EXPECT_EQ(DibDepthForBitmap(1, 2), 4);
  EXPECT_EQ(DibDepthForBitmap(1, 8), 8);
  EXPECT_EQ(DibDepthForBitmap(1, 16), 0);
  EXPECT_EQ(DibDepthForBitmap(1, 32), 0);
}

#if VL_DIB_TEST_NATIVE

// ---- against ImageMagick and netpbm ----

struct TempDir
{
  std::string path;
  TempDir()
  {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vldibXXXXXX";
    path = mkdtemp(tmpl);
  }
  // Removes the directory with all its files, so the object must outlive every command that uses
  // its path, and must not be copied.
  ~TempDir() { std::string cmd = "rm -rf '" + path + "'"; (void)system(cmd.c_str()); }
};

std::vector<uint8_t> RunTool(const std::string& command)
{
  std::vector<uint8_t> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  // A failing command gives an empty result even if it printed something, so the comparison with
  // the expected pixels fails. For a pipeline the shell reports the status of the last command
  // only.
  if (pclose(p) != 0) out.clear();
  return out;
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves this function only; the
// calling test runs on.
void WriteFile(const std::string& path, const std::vector<uint8_t>& data)
{
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::vector<uint8_t> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}

// RGB triples of a bottom-up picture, top row first (the order the tools print).
std::vector<uint8_t> ExpectedRgb(const DIBHEADER& h, const std::vector<uint8_t>& colors,
                                 const std::vector<uint8_t>& bits)
{
  std::vector<uint8_t> rgb;
  const uint32_t row = DibRowSize(h.biWidth, h.biBitCount);
  // The last stored row is the top one, so walking backwards gives top-down order.
  for (int y = h.biHeight - 1; y >= 0; --y)
  {
    const uint8_t* r = bits.data() + (size_t)y * row;
    for (int x = 0; x < h.biWidth; ++x)
    {
      uint8_t b, g, red;
      if (h.biBitCount == 24)
      {
        b = r[x * 3];
        g = r[x * 3 + 1];
        red = r[x * 3 + 2];
      }
      else
      {
        const int bits = h.biBitCount;
        const int bitpos = x * bits;
        // The leftmost pel sits in the highest bits. For x = 10 at 1 bit this takes byte 1 and
        // shifts by 8 - 1 - 2 = 5; at 8 bits the shift is 0. It holds for depths 1, 4 and 8, where
        // no pel crosses a byte.
        const int idx = (r[bitpos / 8] >> (8 - bits - bitpos % 8)) & ((1 << bits) - 1);
        b = colors[idx * 4];
        g = colors[idx * 4 + 1];
        red = colors[idx * 4 + 2];
      }
      rgb.push_back(red);
      rgb.push_back(g);
      rgb.push_back(b);
    }
  }
  return rgb;
}

// The pixels of a P6 file.
std::vector<uint8_t> PpmPixels(const std::vector<uint8_t>& ppm, int* width, int* height)
{
  int w = 0, h = 0, max = 0, consumed = 0;
  std::string head(ppm.begin(), ppm.begin() + std::min<size_t>(ppm.size(), 64));
  // %n does not count as a conversion, so 3 means a full match. On failure the caller's width and
  // height stay untouched.
  if (sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &max, &consumed) != 3) return {};
  *width = w;
  *height = h;
  // One whitespace byte separates the header from the pixels: after "P6 5 3 255" `consumed` is 10
  // and the pixels start at 11. Skipping more would eat pixels that look like whitespace.
  return std::vector<uint8_t>(ppm.begin() + consumed + 1, ppm.end());
}

struct Picture
{
  DIBHEADER header;
  std::vector<uint8_t> colors, bits;
};

Picture MakePicture(int32_t width, int32_t height, uint16_t depth)
{
  Picture p;
  p.header = Header(width, height, depth);
  const uint32_t count = DibNumColors(p.header);
  for (uint32_t i = 0; i < count; ++i)
  {
    // The casts wrap on purpose of range, giving varied colours up to entry 255: i * 91 is 273 at
    // i = 3 and is stored as 17.
    p.colors.push_back((uint8_t)(i * 37 + 11));
    p.colors.push_back((uint8_t)(255 - i * 5));
    p.colors.push_back((uint8_t)(i * 91));
    p.colors.push_back(0);
  }
  if (depth == 1)
  {
    // Replaces the computed table, so at 1 bit a clear bit is black and a set bit white.
    p.colors = {0, 0, 0, 0, 255, 255, 255, 0};
  }
  const uint32_t row = DibRowSize(width, depth);
  p.bits.assign((size_t)row * height, 0);
  // Pels only in the used part of each row: the padding stays zero as writers leave it.
  for (int y = 0; y < height; ++y)
    for (uint32_t i = 0; i < (uint32_t)((width * depth + 7) / 8); ++i)
      p.bits[(size_t)y * row + i] = (uint8_t)(y * 31 + i * 17 + 5);
  if ((width * depth) % 8)
  {
    // The last used byte may be only partly filled. 13 pels of 1 bit leave 3 spare bits, and the
    // mask 0xF8 clears them; 9 pels of 4 bits leave 4, with mask 0xF0.
    const int spare = 8 - (width * depth) % 8;
    for (int y = 0; y < height; ++y)
      p.bits[(size_t)y * row + (width * depth) / 8] &= (uint8_t)(0xFF << spare);
  }
  return p;
}

// The parameters are width, height and depth, in that order.
class DibTools : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(DibTools, WrittenBmpReadsBackIdenticallyWithImageMagickAndNetpbm)
{
  const auto [width, height, depth] = GetParam();
  TempDir dir;
  Picture p = MakePicture(width, height, (uint16_t)depth);
  const std::string bmp = dir.path + "/out.bmp";
  WriteFile(bmp, DibBuildBmpFile(p.header, p.colors.data(), p.bits.data()));
  const std::vector<uint8_t> expected = ExpectedRgb(p.header, p.colors, p.bits);

  const std::vector<uint8_t> identify =
      RunTool("/usr/bin/identify -format '%w %h' '" + bmp + "' 2>/dev/null");
  EXPECT_EQ(std::string(identify.begin(), identify.end()),
            std::to_string(width) + " " + std::to_string(height));

  // rgb:- prints bare 8-bit triples, top row first and without a header, so the output compares
  // directly with ExpectedRgb.
  const std::vector<uint8_t> im = RunTool("/usr/bin/convert '" + bmp + "' -depth 8 rgb:- 2>/dev/null");
  EXPECT_EQ(im, expected) << "ImageMagick";

  int w = 0, h = 0;
  // bmptopnm may choose a bitmap or greymap format for simple pictures; ppmtoppm turns each into
  // the P6 form that PpmPixels reads.
  const std::vector<uint8_t> pnm =
      PpmPixels(RunTool("/usr/bin/bmptopnm '" + bmp + "' 2>/dev/null | /usr/bin/ppmtoppm"), &w, &h);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  EXPECT_EQ(pnm, expected) << "netpbm";
}

// The sizes cover rows that need no padding (1728 at 1 bit), rows that end inside a byte (13 at 1
// bit, 9 at 4 bits) and whole-byte rows with padding, down to a single pel.
INSTANTIATE_TEST_SUITE_P(Depths, DibTools,
                         ::testing::Values(std::make_tuple(1728, 4, 1), std::make_tuple(13, 7, 1),
                                           std::make_tuple(9, 5, 4), std::make_tuple(37, 11, 8),
                                           std::make_tuple(3, 3, 24), std::make_tuple(1, 1, 8)));

TEST(DibTools, BmpFilesWrittenByTheToolsAreRead)
{
  TempDir dir;
  // A picture with a few distinct colours, as ImageMagick and netpbm write it.
  const std::string ppm = dir.path + "/src.ppm";
  std::vector<uint8_t> src = {'P', '6', ' ', '5', ' ', '3', ' ', '2', '5', '5', '\n'};
  std::vector<uint8_t> rgb;
  // Blue rises by 16 up to 224, so all 15 pels differ and any swapped row or column shows, while
  // the colours still fit a palette.
  for (int i = 0; i < 15; ++i)
  {
    rgb.push_back((uint8_t)(i % 3 == 0 ? 255 : 0));
    rgb.push_back((uint8_t)(i % 3 == 1 ? 200 : 10));
    rgb.push_back((uint8_t)(i * 16));
  }
  src.insert(src.end(), rgb.begin(), rgb.end());
  WriteFile(ppm, src);

  const std::string commands[] = {
      "/usr/bin/convert '" + ppm + "' -type TrueColor bmp3:'" + dir.path + "/t.bmp'",
      "/usr/bin/convert '" + ppm + "' -type Palette bmp3:'" + dir.path + "/t.bmp'",
      "/usr/bin/ppmtobmp '" + ppm + "' > '" + dir.path + "/t.bmp' 2>/dev/null",
  };
  for (const std::string& command : commands)
  {
    // Each command writes the same t.bmp, so the test must stop on a failure, or it would read the
    // file left by the command before.
    ASSERT_EQ(system(command.c_str()), 0) << command;
    const std::vector<uint8_t> file = ReadFile(dir.path + "/t.bmp");
    DibImage image;
    ASSERT_EQ(DibParseBmpFile(file.data(), file.size(), &image), DIB_OK) << command;
    EXPECT_EQ(image.header.biWidth, 5);
    EXPECT_EQ(image.header.biHeight, 3);
    // Colours are compared, not indices, because each tool may order its palette differently.
    EXPECT_EQ(ExpectedRgb(image.header, image.colors, image.bits), rgb) << command;
  }
}

#endif  // VL_DIB_TEST_NATIVE

}  // namespace
