// The device-independent bitmap format: counts, sizes, checking and BMP files.
#include "dibformat.h"

#include <string.h>

namespace {

// Puts the little-endian value together byte by byte, so p needs no alignment. The cast keeps a
// top byte of 0x80 or more from being shifted into the sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

bool IsKnownDepth(uint32_t bits)
{
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Turns a top-down picture bottom-up in place (rows reversed).
void FlipRows(std::vector<uint8_t>& bits, uint32_t rowSize, uint32_t height)
{
  std::vector<uint8_t> row(rowSize);
  // Height must be at least 1, or height - 1 would wrap; ParseAt ensures this because
  // DibCheckHeader refuses 0. With 3 rows, rows 0 and 2 change places and row 1 stays.
  for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
  {
    uint8_t* a = bits.data() + (size_t)top * rowSize;
    uint8_t* b = bits.data() + (size_t)bottom * rowSize;
    memcpy(row.data(), a, rowSize);
    memcpy(a, b, rowSize);
    memcpy(b, row.data(), rowSize);
  }
}

// Reads a packed DIB whose pixels begin at `bitsOffset` bytes from `data` (or right after
// the colour table when bitsOffset is 0).
DibError ParseAt(const uint8_t* data, size_t size, size_t bitsOffset, DibImage* image)
{
  if (size < 4)
    return DIB_ERR_TRUNCATED;
  // The first field of each header kind is its own size, which decides how the rest is read.
  const uint32_t headerSize = ReadU32(data);
  DIBHEADER h{};
  std::vector<uint8_t> colors;
  size_t colorEnd = 0;

  // The short header has no compression or used-colour field. Both stay zero in h, so the data
  // counts as uncompressed and the number of colours follows from the depth.
  if (headerSize == sizeof(DIBCOREHEADER))
  {
    if (size < sizeof(DIBCOREHEADER))
      return DIB_ERR_TRUNCATED;
    DIBCOREHEADER core;
    memcpy(&core, data, sizeof core);
    h.biWidth = core.bcWidth;
    h.biHeight = core.bcHeight;
    h.biPlanes = core.bcPlanes;
    h.biBitCount = core.bcBitCount;
    // This form relies on DIB_OK being zero: any other result is returned at once.
    if (DibError e = DibCheckHeader(h))
      return e;
    // Core colour tables hold three bytes per entry.
    const uint32_t count = DibNumColors(h);
    // The header size was checked above, so the subtraction can't wrap.
    if (size - sizeof core < (size_t)count * 3)
      return DIB_ERR_TRUNCATED;
    // Each entry is widened to four bytes with a zero in the last: entry 1 moves from bytes 3 to 5
    // of the source to bytes 4 to 6 here.
    colors.assign((size_t)count * 4, 0);
    for (uint32_t i = 0; i < count; ++i)
      memcpy(&colors[i * 4], data + sizeof core + i * 3, 3);
    colorEnd = sizeof core + (size_t)count * 3;
  }
  else
  {
    // These header kinds share their first 40 bytes, the only part read. The colour table is
    // looked for after the full header, wherever headerSize says it ends.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124)
      return DIB_ERR_HEADER_SIZE;
    if (size < headerSize)
      return DIB_ERR_TRUNCATED;
    memcpy(&h, data, sizeof h);
    if (DibError e = DibCheckHeader(h))
      return e;
    const uint32_t colorSize = DibColorSize(h);
    if (size - headerSize < colorSize)
      return DIB_ERR_TRUNCATED;
    colors.assign(data + headerSize, data + headerSize + colorSize);
    colorEnd = headerSize + colorSize;
  }

  if (bitsOffset == 0)
    bitsOffset = colorEnd;
  uint32_t imageSize = 0;
  const bool topDown = h.biHeight < 0;
  // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart in 32 bits.
  const int64_t height = topDown ? -(int64_t)h.biHeight : h.biHeight;
  if (!DibImageSizeChecked(h.biWidth, height, h.biBitCount, &imageSize))
    return DIB_ERR_TOO_LARGE;
  // The offset is compared first, since size - bitsOffset would wrap for an offset past the end.
  if (bitsOffset > size || size - bitsOffset < imageSize)
    return DIB_ERR_TRUNCATED;

  // Nothing is written to image before this point, so refused data leaves the caller's object
  // unchanged.
  image->bits.assign(data + bitsOffset, data + bitsOffset + imageSize);
  if (topDown)
    FlipRows(image->bits, DibRowSize(h.biWidth, h.biBitCount), (uint32_t)height);
  // Whatever header was read, the result describes a bottom-up picture with a positive height and
  // the computed image size.
  h.biSize = DIB_HEADER_SIZE;
  h.biHeight = (int32_t)height;
  h.biSizeImage = imageSize;
  image->header = h;
  image->colors = std::move(colors);
  return DIB_OK;
}

}  // namespace

const char* DibErrorText(DibError error)
{
  switch (error)
  {
  case DIB_OK: return "no error";
  case DIB_ERR_TRUNCATED: return "the bitmap data is shorter than its header says";
  case DIB_ERR_HEADER_SIZE: return "unknown bitmap header";
  case DIB_ERR_DIMENSIONS: return "invalid bitmap width or height";
  case DIB_ERR_DEPTH: return "unsupported number of bits per pel";
  case DIB_ERR_COMPRESSION: return "compressed bitmaps are not supported";
  case DIB_ERR_COLORS: return "invalid number of colours";
  case DIB_ERR_TOO_LARGE: return "the bitmap is too large";
  case DIB_ERR_NOT_BMP: return "not a bitmap file";
  }
  return "invalid bitmap";
}

// A non-zero biClrUsed is returned as it stands, so a header from outside needs a limit check
// before this sizes anything. A 4-bit header gives 16 colours, or 5 if biClrUsed is 5.
uint32_t DibNumColors(const DIBHEADER& header)
{
  if (header.biClrUsed != 0)
    return header.biClrUsed;
  if (header.biBitCount == 0 || header.biBitCount >= 16)
    return 0;
  return 1u << header.biBitCount;
}

// Rounds a row up to whole 32-bit units: 33 pels of 1 bit give (33 + 31) / 32 = 2 units, or 8
// bytes. The 32-bit product can wrap, so the width should have passed DibRowSizeChecked.
uint32_t DibRowSize(int32_t width, uint32_t bitCount)
{
  return ((uint32_t)width * bitCount + 31u) / 32u * 4u;
}

bool DibRowSizeChecked(int64_t width, uint32_t bitCount, uint32_t* rowSize)
{
  if (width < 0 || bitCount > 32)
    return false;
  const uint64_t bytes = ((uint64_t)width * bitCount + 31u) / 32u * 4u;
  if (bytes > 0xFFFFFFFFu)
    return false;
  *rowSize = (uint32_t)bytes;
  return true;
}

// Multiplies in 64 bits and compares with the limit before narrowing. A zero width or height
// passes with size 0. On failure imageSize is left unwritten, so callers must test the result.
bool DibImageSizeChecked(int64_t width, int64_t height, uint32_t bitCount, uint32_t* imageSize)
{
  uint32_t row = 0;
  if (height < 0 || !DibRowSizeChecked(width, bitCount, &row))
    return false;
  const uint64_t bytes = (uint64_t)row * (uint64_t)height;
  if (bytes > DIB_MAX_IMAGE_SIZE)
    return false;
  *imageSize = (uint32_t)bytes;
  return true;
}

// The depth is checked before the colour limit, because the limit is a shift by the depth. A 4-bit
// picture may name up to 16 colours, one above 8 bits up to DIB_MAX_COLORS.
DibError DibCheckHeader(const DIBHEADER& header)
{
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1)
    return DIB_ERR_DIMENSIONS;
  if (!IsKnownDepth(header.biBitCount))
    return DIB_ERR_DEPTH;
  if (header.biCompression != DIB_BI_RGB)
    return DIB_ERR_COMPRESSION;
  const uint32_t limit = header.biBitCount <= 8 ? 1u << header.biBitCount : DIB_MAX_COLORS;
  if (header.biClrUsed > limit)
    return DIB_ERR_COLORS;
  const int64_t height = header.biHeight < 0 ? -(int64_t)header.biHeight : header.biHeight;
  uint32_t imageSize = 0;
  if (!DibImageSizeChecked(header.biWidth, height, header.biBitCount, &imageSize))
    return DIB_ERR_TOO_LARGE;
  return DIB_OK;
}

DibError DibParsePacked(const void* data, size_t size, DibImage* image)
{
  if (!data)
    return DIB_ERR_TRUNCATED;
  return ParseAt(static_cast<const uint8_t*>(data), size, 0, image);
}

// Checks a packed picture where it lies and reports offsets instead of copying. Unlike
// DibParsePacked it refuses the short core header and top-down rows.
DibError DibCheckPacked(const void* data, size_t size, DibLayout* layout)
{
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < sizeof(DIBHEADER))
    return DIB_ERR_TRUNCATED;
  DIBHEADER h;
  memcpy(&h, p, sizeof h);
  if (h.biSize != 40 && h.biSize != 52 && h.biSize != 56 && h.biSize != 64 && h.biSize != 108 &&
      h.biSize != 124)
    return DIB_ERR_HEADER_SIZE;
  if (DibError e = DibCheckHeader(h))
    return e;
  if (h.biHeight < 0)
    return DIB_ERR_DIMENSIONS;  // callers that copy rows in place need bottom-up pictures
  if (size < h.biSize)
    return DIB_ERR_TRUNCATED;
  const uint32_t colorSize = DibColorSize(h);
  if (size - h.biSize < colorSize)
    return DIB_ERR_TRUNCATED;
  uint32_t imageSize = 0;
  // The result needs no test, as DibCheckHeader has already accepted the same dimensions.
  DibImageSizeChecked(h.biWidth, h.biHeight, h.biBitCount, &imageSize);
  const size_t bitsOffset = h.biSize + colorSize;
  if (size - bitsOffset < imageSize)
    return DIB_ERR_TRUNCATED;
  layout->colorOffset = h.biSize;
  layout->colorSize = colorSize;
  layout->bitsOffset = bitsOffset;
  layout->imageSize = imageSize;
  return DIB_OK;
}

DibError DibParseBmpFile(const void* data, size_t size, DibImage* image)
{
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < sizeof(DIBFILEHEADER))
    return DIB_ERR_NOT_BMP;
  DIBFILEHEADER fh;
  memcpy(&fh, p, sizeof fh);
  if (fh.bfType != 0x4D42)
    return DIB_ERR_NOT_BMP;
  const size_t rest = size - sizeof fh;
  if (fh.bfOffBits < sizeof fh || fh.bfOffBits > size)
    return DIB_ERR_NOT_BMP;
  // The file counts the pixel offset from its own start, ParseAt from the picture header. An
  // offset of exactly sizeof fh becomes 0, which ParseAt takes as right after the colour table.
  const size_t bitsOffset = fh.bfOffBits - sizeof fh;
  return ParseAt(p + sizeof fh, rest, bitsOffset, image);
}

// Lays out file header, picture header, colours and pixels without gaps. The height must be
// positive, and bits must hold the full image size computed from the header. A NULL colors or bits
// leaves that part zero.
std::vector<uint8_t> DibBuildBmpFile(const DIBHEADER& header, const void* colors, const void* bits)
{
  DIBHEADER h = header;
  h.biSize = DIB_HEADER_SIZE;
  const uint32_t colorSize = DibColorSize(h);
  const uint32_t imageSize = DibRowSize(h.biWidth, h.biBitCount) * (uint32_t)h.biHeight;
  h.biSizeImage = imageSize;

  DIBFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = (uint32_t)(sizeof fh + sizeof h + colorSize);
  fh.bfSize = fh.bfOffBits + imageSize;

  std::vector<uint8_t> out(fh.bfSize, 0);
  memcpy(out.data(), &fh, sizeof fh);
  memcpy(out.data() + sizeof fh, &h, sizeof h);
  if (colors && colorSize)
    memcpy(out.data() + sizeof fh + sizeof h, colors, colorSize);
  if (bits && imageSize)
    memcpy(out.data() + fh.bfOffBits, bits, imageSize);
  return out;
}

// Rounds planes times bits up to a depth that has a colour table: 4 planes of 1 bit give 4, a
// total of 5 gives 8, and 16 gives 0 for unsupported.
int DibDepthForBitmap(int planes, int bitsPixel)
{
  const int depth = planes * bitsPixel;
  if (depth <= 1)
    return 1;
  if (depth <= 4)
    return 4;
  if (depth <= 8)
    return 8;
  return 0;
}

void DibMapColorTable(uint8_t* table, const uint8_t* saved, uint32_t count, const COLOR_MAP* map,
                      int mapCount, bool disabled, DIBCOLORREF disabledColor)
{
  if (!table || !saved)
    return;
  // Starting from the saved colours keeps earlier mappings from piling up.
  memcpy(table, saved, (size_t)count * 4);
  const uint32_t disabledQuad = DibColorRefToQuad(disabledColor);
  for (uint32_t i = 0; i < count; ++i)
  {
    uint8_t* entry = table + (size_t)i * 4;
    const uint32_t value = ReadU32(entry);
    bool matched = false;
    uint32_t replacement = 0;
    // The first match wins, and the result is not matched again: with black to white and white to
    // red, a black entry ends up white. A NULL map matches nothing.
    for (int m = 0; map && m < mapCount; ++m)
    {
      if (value == DibColorRefToQuad(map[m].crFrom))
      {
        replacement = DibColorRefToQuad(map[m].crTo);
        matched = true;
        break;
      }
    }
    if (!matched)
    {
      if (!disabled)
        continue;
      replacement = disabledQuad;
    }
    // Stored lowest byte first, the order ReadU32 reads. A COLORREF has red in its lowest byte
    // while a table entry begins with blue, hence the conversions above.
    entry[0] = (uint8_t)replacement;
    entry[1] = (uint8_t)(replacement >> 8);
    entry[2] = (uint8_t)(replacement >> 16);
    entry[3] = 0;
  }
}
