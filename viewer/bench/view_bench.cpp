// Encoding and decoding speed of the viewer's T.4 data filters beside the fax utility
// library's codec and libtiff's Group 3 codec, on the same pages: 1728 pels wide at fine
// resolution (2286 lines), one- and two-dimensionally coded (K = 4 for every coder): typed
// text, line art, a halftone (ordered dither) and a photograph dithered by error diffusion.
//
// Every coder works from and to bitmap rows in memory, as a page is read into a picture and a
// picture is written as a page, and every side handles its memory alike: encoders write into
// an output buffer that keeps its capacity from one page to the next (the viewer's memory
// file, the codec's own buffer, libtiff's TIFF in memory); decoders read the coded page from
// memory and fill one bitmap that is reused, and each opens its page afresh for every pass.
// Each decoder's bitmap is checked against the page once.
//
// At the end a table gives the three CPU times and libtiff's time over the viewer's (above 1:
// the viewer is faster). On a busy machine run repetitions in random order and read the
// medians:
//   viewer_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchtable.h"
#include "t4codec.h"
#include "t4filter.h"
#include "t4pages.h"
#include "t4tiff.h"

using t4test::MemTiff;
using t4test::Page;

namespace {

constexpr int kWidth = 1728, kHeight = 2286, kYRes = 196;
enum Kind { kText, kLineArt, kHalftone, kPhoto, kKinds };
const char* const kKindNames[kKinds] = {"text", "lineart", "halftone", "photo"};

const Page& GetPage(int kind) {
  static std::map<int, Page> pages;
  auto it = pages.find(kind);
  if (it != pages.end()) return it->second;
  Page pg = kind == kText      ? t4test::MakeTextPage(kWidth, kHeight, true, 21)
            : kind == kLineArt ? t4test::MakeLineArtPage(kWidth, kHeight, true, 23)
            : kind == kHalftone ? t4test::MakeHalftonePage(kWidth, kHeight, true, 22)
                                : t4test::MakePhotoPage(kWidth, kHeight, true, 24);
  return pages.emplace(kind, std::move(pg)).first->second;
}

CFormat* NewFormat(int coding) {
  CFormat* f = coding == 2 ? static_cast<CFormat*>(new CFax2DFormat) : new CFax1DFormat;
  f->SetResolution(204, kYRes);
  f->SetSize(kWidth, kHeight);
  return f;
}

CDataFilter* NewCoder(int coding) {
  return coding == 2 ? static_cast<CDataFilter*>(new CFax2DDataFilter) : new CFaxDataFilter;
}

// ----- the viewer's filters, over a memory file

// Codes the page into `mem`, which is emptied first and keeps its buffer.
__attribute__((noinline)) void ViewerEncode(const Page& pg, int coding, CMemFile& mem) {
  mem.SetLength(0);
  mem.SeekToBegin();
  std::unique_ptr<CFormat> f(NewFormat(coding));
  std::unique_ptr<CDataFilter> d(NewCoder(coding));
  d->AttachData(f.get(), &mem, CFile::modeCreate | CFile::modeReadWrite, FALSE);
  d->BeginWrite(pg.width + 2);
  for (int y = 0; y < pg.height; ++y) {
    const int n = T4RowToLine(pg.Row(y), pg.width, false, d->m_pBoundary);
    for (int i = 0; i <= n; ++i) d->m_pValue[i] = i & 1;
    d->m_nRunCount = n + 1;
    d->WriteLine();
  }
  d->Detach();
}

std::vector<uint8_t> Bytes(CMemFile& mem) {
  std::vector<uint8_t> out(mem.GetLength());
  mem.SeekToBegin();
  mem.Read(out.data(), UINT(out.size()));
  return out;
}

__attribute__((noinline)) int ViewerDecode(const std::vector<uint8_t>& data, int coding, Page& out) {
  CMemFile mem(const_cast<BYTE*>(data.data()), UINT(data.size()), 0);
  std::unique_ptr<CFormat> f(NewFormat(coding));
  std::unique_ptr<CDataFilter> d(NewCoder(coding));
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

// ----- benchmarks

void Label(benchmark::State& state, size_t bytes) {
  state.SetItemsProcessed(state.iterations());  // pages
  state.SetLabel(std::to_string(bytes) + " bytes");
}

void Check(benchmark::State& state, const Page& want, const Page& got) {
  if (want.bits != got.bits) state.SkipWithError("page decoded wrong");
}

void BM_ViewerEncode(benchmark::State& state, int kind, int coding) {
  const Page& pg = GetPage(kind);
  CMemFile mem(1 << 16);
  for (auto _ : state) {
    ViewerEncode(pg, coding, mem);
    benchmark::DoNotOptimize(mem.GetLength());
  }
  Label(state, mem.GetLength());
}

void BM_ViewerDecode(benchmark::State& state, int kind, int coding) {
  CMemFile mem(1 << 16);
  ViewerEncode(GetPage(kind), coding, mem);
  const std::vector<uint8_t> data = Bytes(mem);
  Page out(kWidth, kHeight);
  for (auto _ : state) {
    if (ViewerDecode(data, coding, out) != kHeight) state.SkipWithError("short page");
    benchmark::DoNotOptimize(out.bits.data());
  }
  Check(state, GetPage(kind), out);
  Label(state, data.size());
}

void BM_UtilEncode(benchmark::State& state, int kind, int coding) {
  const Page& pg = GetPage(kind);
  std::vector<int32_t> line(kWidth + 2);
  CT4Encoder enc;
  for (auto _ : state) {
    enc.Begin(coding, kWidth, 4);
    for (int y = 0; y < pg.height; ++y) enc.WriteLine(line.data(), T4RowToLine(pg.Row(y), kWidth, false, line.data()));
    enc.End();
    benchmark::DoNotOptimize(enc.Data());
  }
  Label(state, enc.Size());
}

void BM_UtilDecode(benchmark::State& state, int kind, int coding) {
  CMemFile mem(1 << 16);
  ViewerEncode(GetPage(kind), coding, mem);
  const std::vector<uint8_t> data = Bytes(mem);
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
    benchmark::DoNotOptimize(out.bits.data());
  }
  Check(state, GetPage(kind), out);
  Label(state, data.size());
}

void BM_LibtiffEncode(benchmark::State& state, int kind, int coding) {
  const Page& pg = GetPage(kind);
  MemTiff mem;
  for (auto _ : state) {
    t4test::LibtiffEncode(pg, coding == 2, kYRes, mem);
    benchmark::DoNotOptimize(mem.data.data());
  }
  Label(state, mem.data.size());
}

void BM_LibtiffDecode(benchmark::State& state, int kind, int coding) {
  MemTiff mem;
  t4test::LibtiffEncode(GetPage(kind), coding == 2, kYRes, mem);
  Page out(kWidth, kHeight);
  for (auto _ : state) {
    TIFF* tif = mem.Open("r");
    TIFFReadEncodedStrip(tif, 0, out.bits.data(), tmsize_t(out.bits.size()));
    TIFFClose(tif);
    benchmark::DoNotOptimize(out.bits.data());
  }
  Check(state, GetPage(kind), out);
  Label(state, mem.data.size());
}


}  // namespace

int main(int argc, char** argv) {
  TIFFSetWarningHandler(nullptr);
  for (int kind = 0; kind < kKinds; ++kind)
    for (int coding : {1, 2})
      for (bool decode : {false, true}) {
        const std::string what =
            std::string(kKindNames[kind]) + (coding == 2 ? "/2-D" : "/1-D") + (decode ? "/decode" : "/encode");
        auto add = [&](const char* who, void (*fn)(benchmark::State&, int, int)) {
          benchmark::RegisterBenchmark((std::string(who) + "/" + what).c_str(), fn, kind, coding)
              ->Unit(benchmark::kMicrosecond);
        };
        add("viewer", decode ? BM_ViewerDecode : BM_ViewerEncode);
        add("vlutil", decode ? BM_UtilDecode : BM_UtilEncode);
        add("libtiff", decode ? BM_LibtiffDecode : BM_LibtiffEncode);
      }
  benchmark::Initialize(&argc, argv);
  CoderTableReporter reporter({"viewer", "vlutil", "libtiff"}, "page/coding/direction (us)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
