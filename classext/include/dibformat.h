// The device-independent bitmap format as the bitmap classes use it, without any window
// system: the 40-byte information header, colour counts and row arithmetic, checking of
// headers and packed DIBs that come from outside (files, clipboard, resources), BMP files,
// and colour-table mapping. Compiles natively; the bitmap classes of the library build on it.
#pragma once

#include "cextver.h"

#include <stddef.h>
#include <stdint.h>
#include <vector>

#pragma pack(push, 1)
// Same layout as the system's BITMAPINFOHEADER.
struct DIBHEADER
{
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

// Same layout as the system's BITMAPFILEHEADER.
struct DIBFILEHEADER
{
  uint16_t bfType;  // "BM"
  uint32_t bfSize;
  uint16_t bfReserved1;
  uint16_t bfReserved2;
  uint32_t bfOffBits;
};

// The old 12-byte header some BMP files still carry.
struct DIBCOREHEADER
{
  uint32_t bcSize;
  uint16_t bcWidth;
  uint16_t bcHeight;
  uint16_t bcPlanes;
  uint16_t bcBitCount;
};
#pragma pack(pop)

static_assert(sizeof(DIBHEADER) == 40, "information header is 40 bytes");
static_assert(offsetof(DIBHEADER, biBitCount) == 14 && offsetof(DIBHEADER, biSizeImage) == 20 &&
                  offsetof(DIBHEADER, biClrUsed) == 32,
              "information header layout");
static_assert(sizeof(DIBFILEHEADER) == 14 && offsetof(DIBFILEHEADER, bfOffBits) == 10,
              "file header layout");
static_assert(sizeof(DIBCOREHEADER) == 12, "core header is 12 bytes");

#if defined(_WIN32)
typedef unsigned long DIBCOLORREF;  // COLORREF: red in the low byte
#else
typedef uint32_t DIBCOLORREF;
#endif
static_assert(sizeof(DIBCOLORREF) == 4, "colour references are 32 bits");

// One replacement pair for colour mapping: the colour to be replaced, and the colour that
// replaces it (both with red in the low byte).
struct COLOR_MAP
{
  DIBCOLORREF crFrom;
  DIBCOLORREF crTo;
};
static_assert(sizeof(COLOR_MAP) == 8, "two colour references");

enum : uint32_t
{
  DIB_BI_RGB = 0,
  DIB_HEADER_SIZE = 40,
  DIB_MAX_COLORS = 256,
  // Pictures above this many bytes of pixels are refused from outside input: it bounds
  // every allocation a damaged or hostile header can ask for.
  DIB_MAX_IMAGE_SIZE = 0x40000000u,
};

// Why a header or packed DIB was refused.
enum DibError
{
  DIB_OK = 0,
  DIB_ERR_TRUNCATED,      // fewer bytes than the header, colour table or pixels need
  DIB_ERR_HEADER_SIZE,    // unknown header size
  DIB_ERR_DIMENSIONS,     // width or height 0, negative width, or planes not 1
  DIB_ERR_DEPTH,          // bit count not 1, 4, 8, 16, 24 or 32
  DIB_ERR_COMPRESSION,    // anything but uncompressed rows
  DIB_ERR_COLORS,         // colour count above what the depth allows or above 256
  DIB_ERR_TOO_LARGE,      // row or image size overflows or exceeds the limit
  DIB_ERR_NOT_BMP,        // no "BM" signature, or pixel offset outside the file
};

CEXT_API const char* DibErrorText(DibError error);

// Colour count of a header: the used-colour count when non-zero; else 2^bits below 16
// bits, none for 0 bits and from 16 bits up. Not checked: use DibCheckHeader first for
// headers from outside.
CEXT_API uint32_t DibNumColors(const DIBHEADER& header);
inline uint32_t DibColorSize(const DIBHEADER& header) { return DibNumColors(header) * 4u; }

// Bytes of one row: (width * bits + 31) / 32 * 4, in unsigned 32-bit arithmetic.
CEXT_API uint32_t DibRowSize(int32_t width, uint32_t bitCount);
// The same with overflow checking: false when the row does not fit in 32 bits.
CEXT_API bool DibRowSizeChecked(int64_t width, uint32_t bitCount, uint32_t* rowSize);
// Row size x |height| with overflow checking against DIB_MAX_IMAGE_SIZE.
CEXT_API bool DibImageSizeChecked(int64_t width, int64_t height, uint32_t bitCount, uint32_t* imageSize);

// Checks a 40-byte header from outside input: dimensions and planes (exactly 1), depth,
// compression, colour count and sizes. A negative height (top-down rows) is accepted here; the readers turn such a
// picture bottom-up.
CEXT_API DibError DibCheckHeader(const DIBHEADER& header);

// A picture read from outside, made bottom-up, with a 40-byte header whose image-size field
// is the row size x height, its colour table (DibNumColors entries, blue-green-red-0) and
// its pixel rows.
struct DibImage
{
  DIBHEADER header{};
  std::vector<uint8_t> colors;
  std::vector<uint8_t> bits;
};

// A packed DIB (header, colour table, pixels): the form of bitmap resources and of the
// clipboard's DIB format. Every size is checked before anything is read or allocated.
CEXT_API DibError DibParsePacked(const void* data, size_t size, DibImage* image);
// Where the parts of a packed DIB lie, without copying: the offsets of the colour table and
// of the pixels and the image size, for a header that is already bottom-up.
struct DibLayout
{
  size_t colorOffset;
  size_t colorSize;
  size_t bitsOffset;
  uint32_t imageSize;
};
CEXT_API DibError DibCheckPacked(const void* data, size_t size, DibLayout* layout);

// A BMP file: file header, then a packed DIB whose pixels start at the file header's offset.
CEXT_API DibError DibParseBmpFile(const void* data, size_t size, DibImage* image);
// Writes a BMP file of a bottom-up picture: 14-byte file header, 40-byte header (size 40,
// image size filled in), colour table, rows.
CEXT_API std::vector<uint8_t> DibBuildBmpFile(const DIBHEADER& header, const void* colors,
                                     const void* bits);

// Depth of the DIB that holds a device-dependent bitmap of planes x bitsPixel bits per
// pel: 1, 4 or 8; 0 when the bitmap is deeper and cannot be colour-mapped.
CEXT_API int DibDepthForBitmap(int planes, int bitsPixel);

// Colour mapping on a colour table of `count` entries (4 bytes each, blue-green-red-
// reserved). The table is first restored from `saved`, so mappings never accumulate. Each
// entry is replaced by the second colour of the first pair whose first colour equals it
// (reserved byte 0); an entry with a non-zero reserved byte never matches. With
// `disabled`, entries that match no pair become `disabledColor`.
CEXT_API void DibMapColorTable(uint8_t* table, const uint8_t* saved, uint32_t count, const COLOR_MAP* map,
                      int mapCount, bool disabled, DIBCOLORREF disabledColor);

// A colour reference in table order (blue in the low byte, reserved byte 0), as one
// little-endian 32-bit value of the table.
inline uint32_t DibColorRefToQuad(DIBCOLORREF color)
{
  const uint32_t c = (uint32_t)color;
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
