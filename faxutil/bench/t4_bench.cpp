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

#include "t4codec.h"
#include "t4pages.h"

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

TIFF* OpenMem(MemFile& mem, const char* mode) {
  return TIFFClientOpen("mem", mode, &mem, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

std::vector<uint8_t> LibtiffEncode(const Page& pg, int coding, bool fine, MemFile& mem) {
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
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, fine ? 196.0 : 98.0);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS,
               uint32_t(GROUP3OPT_FILLBITS | (coding == T4_CODING_2D ? GROUP3OPT_2DENCODING : 0)));
  TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(pg.bits.data()), tmsize_t(pg.bits.size()));
  TIFFClose(tif);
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
    MemFile mem;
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
  MemFile mem;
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
  MemFile mem;
  mem.data = tp.libtiff[s.coding];
  TIFF* tif = OpenMem(mem, "r");
  std::vector<uint8_t> bitmap(tp.page.bits.size());
  for (auto _ : state) {
    TIFFReadEncodedStrip(tif, 0, bitmap.data(), tmsize_t(bitmap.size()));
    benchmark::DoNotOptimize(bitmap.data());
  }
  TIFFClose(tif);
  if (std::memcmp(bitmap.data(), tp.page.bits.data(), bitmap.size()) != 0) state.SkipWithError("page decoded wrong");
  Label(state, mem.data.size());
}

// The console's report, then the table of ours against libtiff.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // One figure per benchmark: the run itself, or with repetitions their median.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type == Run::RT_Aggregate && !median)) continue;
      const std::string name = r.run_name.function_name;
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const std::string who = name.substr(0, slash), what = name.substr(slash + 1);
      if (!m_times.count(what)) m_order.push_back(what);
      if (median || !m_fromMedian[what + who]) m_times[what][who] = r.GetAdjustedCPUTime();
      if (median) m_fromMedian[what + who] = true;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %12s %12s %8s\n", "page/resolution/coding/direction", "ours us", "libtiff us", "ratio");
    for (const std::string& what : m_order) {
      auto& t = m_times[what];
      if (!t.count("ours") || !t.count("libtiff")) continue;
      std::printf("%-28s %12.1f %12.1f %8.2f\n", what.c_str(), t["ours"], t["libtiff"], t["libtiff"] / t["ours"]);
    }
  }

 private:
  std::vector<std::string> m_order;
  std::map<std::string, std::map<std::string, double>> m_times;
  std::map<std::string, bool> m_fromMedian;
};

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
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
