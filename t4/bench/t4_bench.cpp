// Encoding and decoding speed of our T.4 codec against libtiff's Group 3 codec, on the same
// pages, 1728 pels wide, at standard (1143 lines) and fine (2286 lines) resolution, one- and
// two-dimensionally coded: typed text, a photograph dithered with an ordered matrix
// ("halftone") and by error diffusion ("photo"), line art, and white noise.
//
// Both codecs are measured from and to bitmap rows, as a page is read into a picture and a
// picture is written as a page: ours with the row scan and row fill of the codec, libtiff
// through TIFFWriteEncodedStrip and TIFFReadEncodedStrip on a TIFF in memory. One benchmark
// per page and direction codes the page with each codec in turn, timed on the thread's CPU
// clock, so that both meet the same machine load however it changes. Unless the command line
// says otherwise, every benchmark runs in five rounds, each round a pass over all of them in
// random order: at the end a table gives both CPU times (medians), libtiff's time over ours
// (above 1: ours is faster) and the lowest and highest ratio of a round. A second table sets
// each decode against the time to read the decoded page's bytes (216 bytes a line) at this
// machine's memory bandwidth, the floor of any decoder that hands over a bitmap: the
// bandwidth is measured beside the decoders, a streaming read of 4 MB at a time from a
// buffer far larger than the caches, and given with its range over the rounds. Run it natively in Release, pinned to one processor:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_SANITIZE=OFF
//   cmake --build build/bench --target t4_bench && taskset -c 3 build/bench/bin/t4_bench
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// One coder's work on one page, done once by each Run; Right says whether what it made is
// what it should be.
class Work {
 public:
  virtual ~Work() = default;
  virtual void Run() = 0;
  virtual bool Right() const { return true; }
};

class OursEncoder : public Work {
 public:
  explicit OursEncoder(Setup s) : m_s(s), m_page(s.Page()), m_line(kWidth + 2) {}
  void Run() override {
    m_enc.Begin(m_s.coding, kWidth, m_s.K());
    for (int y = 0; y < m_page.page.height; ++y)
      m_enc.WriteLine(m_line.data(), T4RowToLine(m_page.page.Row(y), kWidth, false, m_line.data()));
    m_enc.End();
    benchmark::DoNotOptimize(m_enc.Data());
  }
  bool Right() const override {
    const auto& want = m_page.ours[m_s.coding];
    return m_enc.Size() == want.size() && std::memcmp(m_enc.Data(), want.data(), want.size()) == 0;
  }

 private:
  Setup m_s;
  TestPage& m_page;
  CT4Encoder m_enc;
  std::vector<int32_t> m_line;
};

class LibtiffEncoder : public Work {
 public:
  explicit LibtiffEncoder(Setup s) : m_s(s), m_page(s.Page()) { m_mem.data.reserve(4 << 20); }
  void Run() override {
    LibtiffEncode(m_page.page, m_s.coding, m_s.fine, m_mem);
    benchmark::DoNotOptimize(m_mem.data.data());
  }
  bool Right() const override { return m_mem.data == m_page.libtiff[m_s.coding]; }

 private:
  Setup m_s;
  TestPage& m_page;
  MemTiff m_mem;
};

// A page read into a bitmap: each decoded line filled into its row, as the fax page filter
// draws it.
class OursDecoder : public Work {
 public:
  explicit OursDecoder(Setup s) : m_s(s), m_page(s.Page()), m_bitmap(m_page.page.bits.size()) {}
  void Run() override {
    const auto& data = m_page.ours[m_s.coding];
    std::memset(m_bitmap.data(), 0, m_bitmap.size());
    m_dec.Begin(data.data(), data.size(), m_s.coding, kWidth);
    m_dec.FindFirstEol();
    int y = 0;
    for (int n; (n = m_dec.ReadLine()) >= 0;) {
      if (y < m_page.page.height) T4FillRow(m_dec.Line(), n, kWidth, &m_bitmap[size_t(y) * kStride]);
      ++y;
    }
    benchmark::DoNotOptimize(m_bitmap.data());
  }
  bool Right() const override { return m_bitmap == m_page.page.bits; }

 private:
  Setup m_s;
  TestPage& m_page;
  CT4Decoder m_dec;
  std::vector<uint8_t> m_bitmap;
};

class LibtiffDecoder : public Work {
 public:
  explicit LibtiffDecoder(Setup s) : m_page(s.Page()), m_bitmap(m_page.page.bits.size()) {
    m_mem.data = m_page.libtiff[s.coding];
    m_tif = m_mem.Open("r");
  }
  ~LibtiffDecoder() override {
    if (m_tif) TIFFClose(m_tif);
  }
  void Run() override {
    TIFFReadEncodedStrip(m_tif, 0, m_bitmap.data(), tmsize_t(m_bitmap.size()));
    benchmark::DoNotOptimize(m_bitmap.data());
  }
  bool Right() const override { return m_bitmap == m_page.page.bits; }

 private:
  TestPage& m_page;
  MemTiff m_mem;
  TIFF* m_tif = nullptr;
  std::vector<uint8_t> m_bitmap;
};

// The machine's memory bandwidth, the floor of any decoder that hands over a bitmap: each Run
// reads the next 4 MB of a buffer far larger than the caches, as one stream, so that they
// come from memory. Bandwidth() is the bytes of one read over the median time of a read.
class MemoryRead : public Work {
 public:
  static constexpr size_t kReadBytes = size_t(4) << 20;
  MemoryRead() : m_memory(Memory()) {}
  void Run() override {
    constexpr size_t words = kReadBytes / 8;
    if (m_at + words > m_memory.size()) m_at = 0;
    const uint64_t* p = m_memory.data() + m_at;
    uint64_t a = 0, b = 0, c = 0, d = 0;
    for (size_t i = 0; i < words; i += 4) {
      a += p[i];
      b += p[i + 1];
      c += p[i + 2];
      d += p[i + 3];
    }
    m_sum += a ^ b ^ c ^ d;
    m_at += words;
    benchmark::DoNotOptimize(m_sum);
  }

 private:
  // 256 MB, made (and so in memory) before the first read is timed.
  static const std::vector<uint64_t>& Memory() {
    static const std::vector<uint64_t> memory = [] {
      std::vector<uint64_t> m((size_t(256) << 20) / 8);
      for (size_t i = 0; i < m.size(); ++i) m[i] = i;
      return m;
    }();
    return memory;
  }
  const std::vector<uint64_t>& m_memory;
  size_t m_at = 0;
  uint64_t m_sum = 0;
};

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The coders' work on one page, each in turn within every iteration (the one to go first
// changes from one iteration to the next), so that all of them meet the same load of the
// machine however it changes. Each one's CPU time per page, the median of its pages (a page
// that another program's work on this processor slowed down does not count), is a counter
// named after it.
void Compare(benchmark::State& state, Setup s, bool decode) {
  std::vector<std::pair<const char*, std::unique_ptr<Work>>> works;
  if (decode) {
    works.emplace_back("ours", std::make_unique<OursDecoder>(s));
    works.emplace_back("libtiff", std::make_unique<LibtiffDecoder>(s));
    works.emplace_back("memory", std::make_unique<MemoryRead>());
  } else {
    works.emplace_back("ours", std::make_unique<OursEncoder>(s));
    works.emplace_back("libtiff", std::make_unique<LibtiffEncoder>(s));
  }
  const size_t n = works.size();
  std::vector<std::vector<double>> spent(n);
  size_t first = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = (first + k) % n;
      const double start = ThreadCpuSeconds();
      works[i].second->Run();
      spent[i].push_back(ThreadCpuSeconds() - start);
    }
    first = (first + 1) % n;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!works[i].second->Right()) {
      state.SkipWithError((std::string(works[i].first) + ": page coded wrong").c_str());
      return;
    }
    std::vector<double>& t = spent[i];
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    const double median = t[t.size() / 2];
    if (std::strcmp(works[i].first, "memory") == 0) {
      // The floor of this page: its decoded bytes at the bandwidth of this round.
      const double bandwidth = double(MemoryRead::kReadBytes) / median;
      state.counters["memory"] = double(s.Page().page.bits.size()) / bandwidth * 1e6;
      state.counters["GB/s"] = bandwidth * 1e-9;
    } else {
      state.counters[works[i].first] = median * 1e6;
    }
  }
  state.SetItemsProcessed(state.iterations());  // pages
  const TestPage& tp = s.Page();
  state.SetLabel(std::to_string(tp.ours[s.coding].size()) + " bytes, libtiff " +
                 std::to_string(tp.libtiff[s.coding].size()));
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
          benchmark::RegisterBenchmark(("page/" + what).c_str(), Compare, s, decode)->Unit(benchmark::kMicrosecond);
        }
  // Rounds by default: the range of the ratio over them is part of the result.
  std::vector<char*> args(argv, argv + argc);
  bool rounds = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) rounds = true;
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char minTime[] = "--benchmark_min_time=0.3";
  if (!rounds) {
    args.insert(args.begin() + 1, {repetitions, interleave, minTime});
  }
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  CoderTableReporter reporter({"ours", "libtiff"}, "page/resolution/coding/dir (us)", {}, "memory", "GB/s");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
