// Encoding and decoding speed of our T.4 codec and of libtiff's Group 3 codec, on the same
// pages: typed text, a dithered photograph and line art, 1728 pels wide, at standard
// (1143 lines) and fine (2286 lines) resolution, one- and two-dimensionally coded.
//
// Our codec works on lines of colour changes; libtiff on bitmap rows. Both are measured as
// they are used ("Ours" from/to change lists) and ours also with the conversion from/to bitmap
// rows included ("OursBitmap"), which is what libtiff's figures include.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "t4codec.h"
#include "t4pages.h"

using t4test::Page;

namespace {

enum Kind { kText, kHalftone, kLineArt };
const char* const kKindNames[] = {"text", "halftone", "lineart"};

struct TestPage {
  Page page;
  std::vector<std::vector<int32_t>> lines;
  std::vector<uint8_t> ours[3];     // coded data by coding (1, 2)
  std::vector<uint8_t> libtiff[3];  // TIFF files in memory by coding
};

// Fast row scan: the colour changes of a bitmap row, a byte at a time.
int RowChanges(const uint8_t* row, int width, int32_t* out) {
  int n = 0;
  out[n++] = 0;
  unsigned prev = 0;  // colour of the pel before the byte
  const int bytes = (width + 7) / 8;
  for (int i = 0; i < bytes; ++i) {
    const unsigned b = row[i];
    unsigned d = (b ^ ((b >> 1) | (prev << 7))) & 0xFF;  // pels that differ from the one before
    prev = b & 1;
    while (d) {
      const int bit = __builtin_clz(d) - 24;
      const int x = i * 8 + bit;
      if (x >= width) break;
      out[n++] = x;
      d &= ~(0x80u >> bit);
    }
  }
  out[n] = width;
  return n;
}

void FillRow(const int32_t* p, int count, int width, uint8_t* row) {
  std::memset(row, 0, size_t((width + 7) / 8));
  for (int k = 2; k <= count; k += 2) {
    int x0 = p[k - 1], x1 = p[k] < width ? p[k] : width;
    while (x0 < x1 && (x0 & 7)) { row[x0 >> 3] |= uint8_t(0x80 >> (x0 & 7)); ++x0; }
    while (x0 + 8 <= x1) { row[x0 >> 3] = 0xFF; x0 += 8; }
    while (x0 < x1) { row[x0 >> 3] |= uint8_t(0x80 >> (x0 & 7)); ++x0; }
  }
}

// libtiff over a memory buffer.
struct MemFile {
  std::vector<uint8_t> data;
  toff_t pos = 0;
};
tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<MemFile*>(h);
  if (m->pos >= m->data.size()) return 0;
  const tsize_t left = tsize_t(m->data.size() - m->pos);
  if (n > left) n = left;
  std::memcpy(buf, m->data.data() + m->pos, size_t(n));
  m->pos += toff_t(n);
  return n;
}
tsize_t MemWrite(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<MemFile*>(h);
  if (m->pos + toff_t(n) > m->data.size()) m->data.resize(size_t(m->pos + toff_t(n)));
  std::memcpy(m->data.data() + m->pos, buf, size_t(n));
  m->pos += toff_t(n);
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemFile*>(h);
  if (whence == SEEK_SET) m->pos = off;
  else if (whence == SEEK_CUR) m->pos += off;
  else m->pos = m->data.size() + off;
  return m->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}

std::vector<uint8_t> LibtiffEncode(const Page& pg, int coding, bool fine) {
  MemFile mem;
  mem.data.reserve(1 << 20);
  TIFF* tif = TIFFClientOpen("mem", "w", &mem, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(pg.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(pg.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(pg.height));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, fine ? 196.0 : 98.0);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS,
               uint32_t(GROUP3OPT_FILLBITS | (coding == T4_CODING_2D ? GROUP3OPT_2DENCODING : 0)));
  TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(pg.bits.data()), tmsize_t(pg.bits.size()));
  TIFFClose(tif);
  return mem.data;
}

void LibtiffDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& out) {
  MemFile mem;
  mem.data = file;
  TIFF* tif = TIFFClientOpen("mem", "r", &mem, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
  TIFFReadEncodedStrip(tif, 0, out.data(), tmsize_t(out.size()));
  TIFFClose(tif);
}

TestPage& GetPage(Kind kind, bool fine) {
  static std::map<int, TestPage> pages;
  const int key = kind * 2 + (fine ? 1 : 0);
  auto it = pages.find(key);
  if (it != pages.end()) return it->second;
  TestPage& tp = pages[key];
  const int height = fine ? 2286 : 1143;
  tp.page = kind == kText       ? t4test::MakeTextPage(1728, height, fine, 21)
            : kind == kHalftone ? t4test::MakeHalftonePage(1728, height, fine, 22)
                                : t4test::MakeLineArtPage(1728, height, fine, 23);
  for (int y = 0; y < height; ++y) tp.lines.push_back(t4test::RowToPositions(tp.page.Row(y), 1728));
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    CT4Encoder enc;
    enc.Begin(coding, 1728, fine ? 4 : 2);
    for (auto& l : tp.lines) enc.WriteLine(l.data(), int(l.size()) - 1);
    enc.End();
    tp.ours[coding].assign(enc.Data(), enc.Data() + enc.Size());
    tp.libtiff[coding] = LibtiffEncode(tp.page, coding, fine);
  }
  return tp;
}

void Args(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < 3; ++kind)
    for (int fine = 0; fine < 2; ++fine)
      for (int coding = 1; coding <= 2; ++coding) b->Args({kind, fine, coding});
}

void Label(benchmark::State& state, const TestPage& tp, size_t bytes) {
  state.SetItemsProcessed(state.iterations());  // pages
  state.SetLabel(std::string(kKindNames[state.range(0)]) + (state.range(1) ? " fine " : " standard ") +
                 (state.range(2) == 2 ? "2-D " : "1-D ") + std::to_string(bytes) + " bytes");
  (void)tp;
}

void BM_OursEncode(benchmark::State& state) {
  TestPage& tp = GetPage(Kind(state.range(0)), state.range(1) != 0);
  const int coding = int(state.range(2));
  CT4Encoder enc;
  for (auto _ : state) {
    enc.Begin(coding, 1728, state.range(1) ? 4 : 2);
    for (auto& l : tp.lines) enc.WriteLine(l.data(), int(l.size()) - 1);
    enc.End();
    benchmark::DoNotOptimize(enc.Data());
  }
  Label(state, tp, enc.Size());
}

void BM_OursEncodeBitmap(benchmark::State& state) {
  TestPage& tp = GetPage(Kind(state.range(0)), state.range(1) != 0);
  const int coding = int(state.range(2));
  CT4Encoder enc;
  std::vector<int32_t> line(1728 + 3);
  for (auto _ : state) {
    enc.Begin(coding, 1728, state.range(1) ? 4 : 2);
    for (int y = 0; y < tp.page.height; ++y)
      enc.WriteLine(line.data(), RowChanges(tp.page.Row(y), 1728, line.data()));
    enc.End();
    benchmark::DoNotOptimize(enc.Data());
  }
  Label(state, tp, enc.Size());
}

void BM_LibtiffEncode(benchmark::State& state) {
  TestPage& tp = GetPage(Kind(state.range(0)), state.range(1) != 0);
  size_t size = 0;
  for (auto _ : state) {
    auto data = LibtiffEncode(tp.page, int(state.range(2)), state.range(1) != 0);
    size = data.size();
    benchmark::DoNotOptimize(data.data());
  }
  Label(state, tp, size);
}

void BM_OursDecode(benchmark::State& state) {
  TestPage& tp = GetPage(Kind(state.range(0)), state.range(1) != 0);
  const auto& data = tp.ours[state.range(2)];
  CT4Decoder dec;
  for (auto _ : state) {
    dec.Begin(data.data(), data.size(), int(state.range(2)), 1728);
    dec.FindFirstEol();
    int n, sum = 0;
    while ((n = dec.ReadLine()) >= 0) sum += n;
    benchmark::DoNotOptimize(sum);
  }
  Label(state, tp, data.size());
}

void BM_OursDecodeBitmap(benchmark::State& state) {
  TestPage& tp = GetPage(Kind(state.range(0)), state.range(1) != 0);
  const auto& data = tp.ours[state.range(2)];
  CT4Decoder dec;
  std::vector<uint8_t> bitmap(tp.page.bits.size() + 216 * 8);
  for (auto _ : state) {
    dec.Begin(data.data(), data.size(), int(state.range(2)), 1728);
    dec.FindFirstEol();
    int n, y = 0;
    while ((n = dec.ReadLine()) >= 0)
      if (n > 0 && y < tp.page.height) FillRow(dec.Line(), n, 1728, &bitmap[size_t(y++) * 216]);
    benchmark::DoNotOptimize(bitmap.data());
  }
  Label(state, tp, data.size());
}

void BM_LibtiffDecode(benchmark::State& state) {
  TestPage& tp = GetPage(Kind(state.range(0)), state.range(1) != 0);
  const auto& file = tp.libtiff[state.range(2)];
  std::vector<uint8_t> bitmap(tp.page.bits.size());
  for (auto _ : state) {
    LibtiffDecode(file, bitmap);
    benchmark::DoNotOptimize(bitmap.data());
  }
  Label(state, tp, file.size());
}

}  // namespace

BENCHMARK(BM_OursEncode)->Apply(Args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursEncodeBitmap)->Apply(Args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibtiffEncode)->Apply(Args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursDecode)->Apply(Args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursDecodeBitmap)->Apply(Args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibtiffDecode)->Apply(Args)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  TIFFSetWarningHandler(nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
