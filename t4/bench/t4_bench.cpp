// Encoding and decoding speed of our T.4 codec against libtiff's Group 3 codec, on the same
// pages, 1728 pels wide, at standard (1143 lines) and fine (2286 lines) resolution, one- and
// two-dimensionally coded: typed text, a photograph dithered with an ordered matrix
// ("halftone") and by error diffusion ("photo"), line art, and white noise.
//
// Both codecs are measured from and to bitmap rows, as a page is read into a picture and a
// picture is written as a page: ours with the row scan and row fill of the codec, libtiff
// through TIFFWriteEncodedStrip and TIFFReadEncodedStrip on a TIFF in memory. Each of our
// benchmarks runs right before libtiff's on the same page, so both meet the same machine
// load; at the end a table gives both CPU times and libtiff's time over ours (above 1: ours
// is faster). On a busy machine run repetitions in random order and read the medians:
//   faxutil_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchtable.h"
#include "t4codec.h"
#include "t4pages.h"
#include "t4tiff.h"

using t4test::MemTiff;
using t4test::Page;

namespace {

enum Kind { kText, kHalftone, kPhoto, kLineArt, kNoise, kKinds };
const char* const kKindNames[kKinds] = {"text", "halftone", "photo", "lineart", "noise"};

constexpr int kWidth = 1728;
constexpr int kStride = kWidth / 8;

struct TestPage {
  Page page;
  std::vector<uint8_t> ours[3];     // coded data by coding (1, 2)
  std::vector<uint8_t> libtiff[3];  // TIFF files in memory by coding
};

std::vector<uint8_t> LibtiffEncode(const Page& pg, int coding, bool fine, MemTiff& mem) {
  t4test::LibtiffEncode(pg, coding == T4_CODING_2D, fine ? 196 : 98, mem);
  return mem.data;
}

TestPage& GetPage(Kind kind, bool fine) {
  static std::map<int, std::unique_ptr<TestPage>> pages;
  auto& slot = pages[kind * 2 + (fine ? 1 : 0)];
  if (slot) return *slot;
  slot = std::make_unique<TestPage>();
  TestPage& tp = *slot;
  const int height = fine ? 2286 : 1143;
  switch (kind) {
    case kText: tp.page = t4test::MakeTextPage(kWidth, height, fine, 21); break;
    case kHalftone: tp.page = t4test::MakeHalftonePage(kWidth, height, fine, 22); break;
    case kPhoto: tp.page = t4test::MakePhotoPage(kWidth, height, fine, 24); break;
    case kLineArt: tp.page = t4test::MakeLineArtPage(kWidth, height, fine, 23); break;
    default: tp.page = t4test::MakeNoisePage(kWidth, height, 25); break;
  }
  std::vector<int32_t> line(kWidth + 2);
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    CT4Encoder enc;
    enc.Begin(coding, kWidth, fine ? 4 : 2);
    for (int y = 0; y < height; ++y)
      enc.WriteLine(line.data(), T4RowToLine(tp.page.Row(y), kWidth, false, line.data()));
    enc.End();
    tp.ours[coding].assign(enc.Data(), enc.Data() + enc.Size());
    MemTiff mem;
    tp.libtiff[coding] = LibtiffEncode(tp.page, coding, fine, mem);
  }
  return tp;
}

struct Setup {
  Kind kind;
  bool fine;
  int coding;
  TestPage& Page() const { return GetPage(kind, fine); }
  int K() const { return fine ? 4 : 2; }
};

void Label(benchmark::State& state, size_t bytes) {
  state.SetItemsProcessed(state.iterations());  // pages
  state.SetLabel(std::to_string(bytes) + " bytes");
}

void OursEncode(benchmark::State& state, Setup s) {
  TestPage& tp = s.Page();
  CT4Encoder enc;
  std::vector<int32_t> line(kWidth + 2);
  for (auto _ : state) {
    enc.Begin(s.coding, kWidth, s.K());
    for (int y = 0; y < tp.page.height; ++y)
      enc.WriteLine(line.data(), T4RowToLine(tp.page.Row(y), kWidth, false, line.data()));
    enc.End();
    benchmark::DoNotOptimize(enc.Data());
  }
  Label(state, enc.Size());
}

void LibtiffEncodeBench(benchmark::State& state, Setup s) {
  TestPage& tp = s.Page();
  MemTiff mem;
  mem.data.reserve(4 << 20);
  size_t size = 0;
  for (auto _ : state) {
    size = LibtiffEncode(tp.page, s.coding, s.fine, mem).size();
    benchmark::DoNotOptimize(mem.data.data());
  }
  Label(state, size);
}

// A page read into a bitmap: each decoded line filled into its row, as the fax page filter
// draws it.
void OursDecode(benchmark::State& state, Setup s) {
  TestPage& tp = s.Page();
  const auto& data = tp.ours[s.coding];
  CT4Decoder dec;
  std::vector<uint8_t> bitmap(tp.page.bits.size());
  for (auto _ : state) {
    std::memset(bitmap.data(), 0, bitmap.size());
    dec.Begin(data.data(), data.size(), s.coding, kWidth);
    dec.FindFirstEol();
    int y = 0;
    for (int n; (n = dec.ReadLine()) >= 0;) {
      if (y < tp.page.height) T4FillRow(dec.Line(), n, kWidth, &bitmap[size_t(y) * kStride]);
      ++y;
    }
    benchmark::DoNotOptimize(bitmap.data());
  }
  if (std::memcmp(bitmap.data(), tp.page.bits.data(), bitmap.size()) != 0) state.SkipWithError("page decoded wrong");
  Label(state, data.size());
}

void LibtiffDecodeBench(benchmark::State& state, Setup s) {
  TestPage& tp = s.Page();
  MemTiff mem;
  mem.data = tp.libtiff[s.coding];
  TIFF* tif = mem.Open("r");
  std::vector<uint8_t> bitmap(tp.page.bits.size());
  for (auto _ : state) {
    TIFFReadEncodedStrip(tif, 0, bitmap.data(), tmsize_t(bitmap.size()));
    benchmark::DoNotOptimize(bitmap.data());
  }
  TIFFClose(tif);
  if (std::memcmp(bitmap.data(), tp.page.bits.data(), bitmap.size()) != 0) state.SkipWithError("page decoded wrong");
  Label(state, mem.data.size());
}


}  // namespace

int main(int argc, char** argv) {
  TIFFSetWarningHandler(nullptr);
  for (int kind = 0; kind < kKinds; ++kind)
    for (bool fine : {false, true})
      for (int coding : {T4_CODING_1D, T4_CODING_2D})
        for (bool decode : {true, false}) {
          const Setup s{Kind(kind), fine, coding};
          const std::string what = std::string(kKindNames[kind]) + (fine ? "/fine" : "/standard") +
                                   (coding == T4_CODING_2D ? "/2-D" : "/1-D") + (decode ? "/decode" : "/encode");
          auto* ours = decode ? benchmark::RegisterBenchmark(("ours/" + what).c_str(), OursDecode, s)
                              : benchmark::RegisterBenchmark(("ours/" + what).c_str(), OursEncode, s);
          auto* theirs = decode ? benchmark::RegisterBenchmark(("libtiff/" + what).c_str(), LibtiffDecodeBench, s)
                                : benchmark::RegisterBenchmark(("libtiff/" + what).c_str(), LibtiffEncodeBench, s);
          ours->Unit(benchmark::kMicrosecond);
          theirs->Unit(benchmark::kMicrosecond);
        }
  benchmark::Initialize(&argc, argv);
  CoderTableReporter reporter({"ours", "libtiff"}, "page/resolution/coding/dir (us)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
