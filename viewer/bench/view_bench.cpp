// Encoding and decoding speed of the viewer's T.4 data filters beside the fax utility
// library's codec and libtiff's Group 3 codec, on the same pages: 1728 pels wide at fine
// resolution (2286 lines), one- and two-dimensionally coded, typed text, a halftone and a
// dithered photograph. Every coder works from and to bitmap rows in memory, as a page is
// read into a picture and a picture is written as a page. The target: the viewer's coders at
// least as fast as libtiff's. On a busy machine run repetitions and read the medians:
//   viewer_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "t4codec.h"
#include "t4filter.h"
#include "t4pages.h"

using t4test::Page;

namespace {

constexpr int kWidth = 1728, kHeight = 2286;
enum Kind { kText, kHalftone, kPhoto };

const Page& GetPage(int kind) {
  static std::map<int, Page> pages;
  auto it = pages.find(kind);
  if (it != pages.end()) return it->second;
  Page pg = kind == kText ? t4test::MakeTextPage(kWidth, kHeight, true, 21)
            : kind == kHalftone ? t4test::MakeHalftonePage(kWidth, kHeight, true, 22)
                                : t4test::MakePhotoPage(kWidth, kHeight, true, 24);
  return pages.emplace(kind, std::move(pg)).first->second;
}

// ----- the viewer's filters, over a memory file

std::vector<uint8_t> ViewerEncode(const Page& pg, int coding) {
  CMemFile mem(1 << 16);
  std::unique_ptr<CFormat> f(coding == 2 ? static_cast<CFormat*>(new CFax2DFormat) : new CFax1DFormat);
  f->SetSize(pg.width, pg.height);
  std::unique_ptr<CDataFilter> d(coding == 2 ? static_cast<CDataFilter*>(new CFax2DDataFilter) : new CFaxDataFilter);
  d->AttachData(f.get(), &mem, CFile::modeCreate | CFile::modeReadWrite, FALSE);
  d->BeginWrite(pg.width + 2);
  for (int y = 0; y < pg.height; ++y) {
    const int n = T4RowToLine(pg.Row(y), pg.width, false, d->m_pBoundary);
    for (int i = 0; i <= n; ++i) d->m_pValue[i] = i & 1;
    d->m_nRunCount = n + 1;
    d->WriteLine();
  }
  d->Detach();
  std::vector<uint8_t> out(mem.GetLength());
  mem.SeekToBegin();
  mem.Read(out.data(), UINT(out.size()));
  return out;
}

int ViewerDecode(std::vector<uint8_t>& data, int coding, Page& out) {
  CMemFile mem(data.data(), UINT(data.size()));
  std::unique_ptr<CFormat> f(coding == 2 ? static_cast<CFormat*>(new CFax2DFormat) : new CFax1DFormat);
  std::unique_ptr<CDataFilter> d(coding == 2 ? static_cast<CDataFilter*>(new CFax2DDataFilter) : new CFaxDataFilter);
  d->AttachData(f.get(), &mem, CFile::modeRead, FALSE);
  d->BeginRead();
  int y = 0;
  while (y < out.height && d->ReadLine()) {
    uint8_t* row = out.Row(y++);
    std::memset(row, 0, size_t(out.stride));
    T4FillRow(d->m_pBoundary, d->m_nRunCount - 1, out.width, row);
  }
  d->Detach();
  return y;
}

// ----- libtiff over memory

struct MemTiff {
  std::vector<uint8_t> data;
  toff_t pos = 0;
};
tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<MemTiff*>(h);
  if (m->pos >= m->data.size()) return 0;
  if (n > tsize_t(m->data.size() - m->pos)) n = tsize_t(m->data.size() - m->pos);
  std::memcpy(buf, m->data.data() + m->pos, size_t(n));
  m->pos += toff_t(n);
  return n;
}
tsize_t MemWrite(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<MemTiff*>(h);
  if (m->pos + toff_t(n) > m->data.size()) m->data.resize(size_t(m->pos + toff_t(n)));
  std::memcpy(m->data.data() + m->pos, buf, size_t(n));
  m->pos += toff_t(n);
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemTiff*>(h);
  m->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : m->data.size() + off;
  return m->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemTiff*>(h)->data.size(); }
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}
TIFF* OpenMem(MemTiff& m, const char* mode) {
  return TIFFClientOpen("mem", mode, &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

void LibtiffEncode(const Page& pg, int coding, MemTiff& mem) {
  mem.data.clear();
  mem.pos = 0;
  TIFF* tif = OpenMem(mem, "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(pg.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(pg.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(pg.height));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0);
  TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(GROUP3OPT_FILLBITS | (coding == 2 ? GROUP3OPT_2DENCODING : 0)));
  TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(pg.bits.data()), tmsize_t(pg.bits.size()));
  TIFFClose(tif);
}

// ----- benchmarks

void Label(benchmark::State& state, size_t bytes) {
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(bytes) + " bytes");
}

void BM_ViewerEncode(benchmark::State& state, int kind, int coding) {
  const Page& pg = GetPage(kind);
  size_t bytes = 0;
  for (auto _ : state) bytes = ViewerEncode(pg, coding).size();
  Label(state, bytes);
}

void BM_ViewerDecode(benchmark::State& state, int kind, int coding) {
  std::vector<uint8_t> data = ViewerEncode(GetPage(kind), coding);
  Page out(kWidth, kHeight);
  for (auto _ : state) {
    if (ViewerDecode(data, coding, out) != kHeight) state.SkipWithError("short page");
  }
  Label(state, data.size());
}

void BM_UtilEncode(benchmark::State& state, int kind, int coding) {
  const Page& pg = GetPage(kind);
  std::vector<int32_t> line(kWidth + 2);
  size_t bytes = 0;
  for (auto _ : state) {
    CT4Encoder enc;
    enc.Begin(coding, kWidth, 4);
    for (int y = 0; y < pg.height; ++y) enc.WriteLine(line.data(), T4RowToLine(pg.Row(y), kWidth, false, line.data()));
    enc.End();
    bytes = enc.Size();
  }
  Label(state, bytes);
}

void BM_UtilDecode(benchmark::State& state, int kind, int coding) {
  std::vector<uint8_t> data = ViewerEncode(GetPage(kind), coding);
  Page out(kWidth, kHeight);
  for (auto _ : state) {
    CT4Decoder dec;
    dec.Begin(data.data(), data.size(), coding, kWidth);
    dec.FindFirstEol();
    int y = 0;
    for (int n; y < kHeight && (n = dec.ReadLine()) >= 0;) {
      if (n == 0) continue;
      uint8_t* row = out.Row(y++);
      std::memset(row, 0, size_t(out.stride));
      T4FillRow(dec.Line(), n, kWidth, row);
    }
  }
  Label(state, data.size());
}

void BM_LibtiffEncode(benchmark::State& state, int kind, int coding) {
  const Page& pg = GetPage(kind);
  MemTiff mem;
  for (auto _ : state) LibtiffEncode(pg, coding, mem);
  Label(state, mem.data.size());
}

void BM_LibtiffDecode(benchmark::State& state, int kind, int coding) {
  MemTiff mem;
  LibtiffEncode(GetPage(kind), coding, mem);
  Page out(kWidth, kHeight);
  for (auto _ : state) {
    mem.pos = 0;
    TIFF* tif = OpenMem(mem, "r");
    TIFFReadEncodedStrip(tif, 0, out.bits.data(), tmsize_t(out.bits.size()));
    TIFFClose(tif);
  }
  Label(state, mem.data.size());
}

const char* const kKindNames[] = {"text", "halftone", "photo"};

int Register() {
  TIFFSetWarningHandler(nullptr);
  for (int kind = kText; kind <= kPhoto; ++kind)
    for (int coding : {1, 2}) {
      const std::string suffix = std::string("/") + kKindNames[kind] + (coding == 2 ? "/2D" : "/1D");
      benchmark::RegisterBenchmark(("Encode/viewer" + suffix).c_str(), BM_ViewerEncode, kind, coding)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Encode/vlutil" + suffix).c_str(), BM_UtilEncode, kind, coding)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Encode/libtiff" + suffix).c_str(), BM_LibtiffEncode, kind, coding)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Decode/viewer" + suffix).c_str(), BM_ViewerDecode, kind, coding)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Decode/vlutil" + suffix).c_str(), BM_UtilDecode, kind, coding)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Decode/libtiff" + suffix).c_str(), BM_LibtiffDecode, kind, coding)->Unit(benchmark::kMillisecond);
    }
  return 0;
}
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
