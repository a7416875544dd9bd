// Encoding and decoding speed of our T.4 codec against libtiff's Group 3 codec, on the same
// pages, 1728 pels wide, at standard (1143 lines) and fine (2286 lines) resolution, one- and
// two-dimensionally coded: typed text, a photograph dithered with an ordered matrix
// ("halftone") and by error diffusion ("photo"), line art, and white noise.
//
// Both codecs are measured from and to bitmap rows, as a page is read into a picture and a
// picture is written as a page: ours with the row scan and row fill of the codec, libtiff
// through TIFFWriteEncodedStrip and TIFFReadEncodedStrip on a TIFF in memory. Each of our
// benchmarks runs right before libtiff's on the same page, so both meet the same machine
// load. Unless the command line says otherwise, every benchmark runs in five rounds, each
// round a pass over all of them in random order, so that both codecs meet the machine's load
// alike: at the end a table gives both CPU times (medians), libtiff's time over ours (above
// 1: ours is faster) and the lowest and highest ratio of a round. A second table sets each
// decode against reading as many bytes as the decoded page holds from memory (a buffer far
// larger than the caches) at this machine's bandwidth, the floor of any decoder that hands
// over a bitmap. Run it natively in Release, pinned to one processor:
//   taskset -c 3 build/bench/bin/t4_bench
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


// Reads as many bytes as the decoded page holds, each round from the next part of a buffer
// far larger than the last-level cache, so that they come from memory.
void MemoryRead(benchmark::State& state, Setup s) {
  static std::vector<uint64_t> memory = [] {
    std::vector<uint64_t> m((size_t(512) << 20) / 8);
    for (size_t i = 0; i < m.size(); ++i) m[i] = i;
    return m;
  }();
  const size_t words = s.Page().page.bits.size() / 8;
  size_t at = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    if (at + words > memory.size()) at = 0;
    const uint64_t* p = memory.data() + at;
    uint64_t a = 0, b = 0, c = 0, d = 0;
    for (size_t i = 0; i + 4 <= words; i += 4) {
      a += p[i];
      b += p[i + 1];
      c += p[i + 2];
      d += p[i + 3];
    }
    sum += a ^ b ^ c ^ d;
    at += words;
    benchmark::DoNotOptimize(sum);
  }
  Label(state, words * 8);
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
          if (decode) benchmark::RegisterBenchmark(("memory/" + what).c_str(), MemoryRead, s)->Unit(benchmark::kMicrosecond);
        }
  // Rounds by default: the range of the ratio over them is part of the result.
  std::vector<char*> args(argv, argv + argc);
  bool rounds = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) rounds = true;
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char minTime[] = "--benchmark_min_time=0.2";
  if (!rounds) {
    args.insert(args.begin() + 1, {repetitions, interleave, minTime});
  }
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  CoderTableReporter reporter({"ours", "libtiff"}, "page/resolution/coding/dir (us)", {}, "memory");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
