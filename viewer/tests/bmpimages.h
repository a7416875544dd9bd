// Bitmap files built by hand for the tests: BMP files of any depth and header form, with
// their rows given top row first.
#pragma once

#include <cstdint>
#include <vector>

namespace viewtest {

// The defaults make a white 8 by 2 bitmap: rows left out stay zero, and palette entry 0 is white.
struct BmpLayout {
  int width = 8, height = 2, bits = 1;
  std::vector<uint32_t> palette = {0xFFFFFF, 0x000000};  // 0x00BBGGRR
  bool topDown = false;
  int headerSize = 40;    // 12 (core), 40, 108 ...
  int clrUsed = -1;       // -1: the palette size
  std::vector<std::vector<uint8_t>> rows;  // pixel bytes per row, top row first
};

// Little-endian whatever the host; only the low 16 bits are kept. The caller sees to it that at +
// 1 is inside the vector.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Rows are padded to 32 bits: 20 pixels of 1 bit give (20 + 31) / 32 = 1 word, 4 bytes; 1730 give
// 55 words, 220 bytes.
inline int BmpStride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

inline std::vector<uint8_t> MakeBmp(const BmpLayout& s) {
  // The core header's colours have no fourth byte.
  const int entry = s.headerSize == 12 ? 3 : 4;
  const size_t table = s.palette.size() * size_t(entry);
  const size_t offset = 14 + size_t(s.headerSize) + table;
  const int stride = BmpStride(s.width, s.bits);
  std::vector<uint8_t> b(offset + size_t(stride) * size_t(s.height), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, uint32_t(offset));
  Put32(b, 14, uint32_t(s.headerSize));
  if (s.headerSize == 12) {
    Put16(b, 18, uint32_t(s.width));
    Put16(b, 20, uint32_t(s.height));
    Put16(b, 22, 1);
    Put16(b, 24, uint32_t(s.bits));
  } else {
    Put32(b, 18, uint32_t(s.width));
    // A negative height, stored as two's complement, marks rows kept top first.
    Put32(b, 22, uint32_t(s.topDown ? -s.height : s.height));
    Put16(b, 26, 1);
    Put16(b, 28, uint32_t(s.bits));
    Put32(b, 34, uint32_t(stride * s.height));
    Put32(b, 38, 8031);
    Put32(b, 42, 7717);
    Put32(b, 46, uint32_t(s.clrUsed < 0 ? int(s.palette.size()) : s.clrUsed));
  }
  for (size_t i = 0; i < s.palette.size(); ++i) {
    const size_t at = 14 + size_t(s.headerSize) + i * size_t(entry);
    // The file wants blue, green, red, while the value has red in its low byte.
    b[at] = uint8_t(s.palette[i] >> 16);
    b[at + 1] = uint8_t(s.palette[i] >> 8);
    b[at + 2] = uint8_t(s.palette[i]);
  }
  for (int y = 0; y < s.height && y < int(s.rows.size()); ++y) {
    // Bottom-up files keep the last row first: with height 3, row 0 is stored as row 2. Bytes past
    // the stride are dropped and missing ones stay zero.
    const int stored = s.topDown ? y : s.height - 1 - y;
    for (size_t k = 0; k < s.rows[size_t(y)].size() && k < size_t(stride); ++k)
      b[offset + size_t(stored) * size_t(stride) + k] = s.rows[size_t(y)][k];
  }
  return b;
}

}  // namespace viewtest
