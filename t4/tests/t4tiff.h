// libtiff's side of the T.4 tests and benchmarks: TIFF files in memory, Group 3 pages coded
// with libtiff's codec, and TIFF pages read into bitmaps. Shared by the fax utility
// library's and the viewer's tests and benchmarks.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "t4pages.h"

namespace t4test {

// A TIFF file in memory. Its buffer keeps its capacity from one file to the next.
struct MemTiff {
  std::vector<uint8_t> data;
  toff_t pos = 0;

  static tsize_t Read(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemTiff*>(h);
    if (m->pos >= m->data.size()) return 0;
    if (n > tsize_t(m->data.size() - m->pos)) n = tsize_t(m->data.size() - m->pos);
    std::memcpy(buf, m->data.data() + m->pos, size_t(n));
    m->pos += toff_t(n);
    return n;
  }
  static tsize_t Write(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemTiff*>(h);
    if (m->pos + toff_t(n) > m->data.size()) m->data.resize(size_t(m->pos + toff_t(n)));
    std::memcpy(m->data.data() + m->pos, buf, size_t(n));
    m->pos += toff_t(n);
    return n;
  }
  static toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemTiff*>(h);
    m->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : m->data.size() + off;
    return m->pos;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<MemTiff*>(h)->data.size(); }
  static int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
  static void Unmap(thandle_t, tdata_t, toff_t) {}

  // Opens the memory file ("r"; "w" starts it empty).
  TIFF* Open(const char* mode) {
    pos = 0;
    if (mode[0] == 'w') data.clear();
    return TIFFClientOpen("mem", mode, this, Read, Write, Seek, Close, Size, Map, Unmap);
  }
};

// The fields of a one-strip Group 3 page (white is 0, first bit in bit 0 of a byte, fill
// bits that end every EOL on a byte boundary).
inline void SetG3Fields(TIFF* tif, int width, int height, bool twoD, int yres) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(yres));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(GROUP3OPT_FILLBITS | (twoD ? GROUP3OPT_2DENCODING : 0)));
}

// Codes a page with libtiff's Group 3 codec into a TIFF file in memory.
inline void LibtiffEncode(const Page& pg, bool twoD, int yres, MemTiff& mem) {
  TIFF* tif = mem.Open("w");
  if (!tif) return;
  SetG3Fields(tif, pg.width, pg.height, twoD, yres);
  TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(pg.bits.data()), tmsize_t(pg.bits.size()));
  TIFFClose(tif);
}

// A page coded with libtiff's Group 3 codec: the coded strip as libtiff stores it.
inline std::vector<uint8_t> LibtiffG3Strip(const Page& pg, bool twoD, int yres) {
  MemTiff mem;
  LibtiffEncode(pg, twoD, yres, mem);
  TIFF* tif = mem.Open("r");
  if (!tif) return {};
  std::vector<uint8_t> raw(size_t(TIFFRawStripSize(tif, 0)));
  if (TIFFReadRawStrip(tif, 0, raw.data(), tmsize_t(raw.size())) < 0) raw.clear();
  TIFFClose(tif);
  return raw;
}

// The first page of a TIFF file as a bitmap (1 = black whatever its photometric).
inline Page ReadTiffPage(const std::string& path) {
  Page pg;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return pg;
  uint32_t w = 0, h = 0;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  pg = Page(int(w), int(h));
  for (uint32_t y = 0; y < h; ++y) {
    TIFFReadScanline(tif, pg.Row(int(y)), y, 0);
    if (photometric == PHOTOMETRIC_MINISBLACK)
      for (int i = 0; i < pg.stride; ++i) pg.Row(int(y))[i] = uint8_t(~pg.Row(int(y))[i]);
  }
  TIFFClose(tif);
  return pg;
}

// libtiff 4.5 holds at most as many runs per line as the line has pels, one too few for a
// line that starts black and changes colour at every pel (its fax2tiff then loops for ever;
// later libtiff has room for it). For libtiff such lines start white instead; our own readers
// and g3topbm get them as they are.
inline void FitLibtiffRuns(Page& pg) {
  for (int y = 0; y < pg.height; ++y)
    if (RowToPositions(pg.Row(y), pg.width).size() > size_t(pg.width) + 1) pg.Row(y)[0] &= 0x7F;
}

}  // namespace t4test
