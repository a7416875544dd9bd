// Rendering a 20-page fine-resolution fax (1728 x 2286 pels a page, two-dimensionally coded;
// typed text with a halftone every fourth page) into screen bitmaps in memory at 1/1 and 1/2
// (without and with anti-aliasing), as the viewer's page views do: T.4 decoding, run scaling
// and the display filter's bitmap, single-threaded.
//
// The peer does the same work in the same process: libtiff decodes the same pages (one
// 20-page Group 3 TIFF in memory) into 1-bit rows, and the same output bitmaps are made from
// them (at 1/1 the decoded rows are the bitmap; at 1/2 every other pel of every other row, or
// four pels into one of four grey levels, by a plain table loop, as libtiff has no scaler).
// vips, a peer library with a scaler of its own, is not on this machine. The table at the end
// gives both times and libtiff's over the viewer's (above 1: the viewer is faster).
//
// ImageMagick converting the same pages is kept as a reference at the level of processes only,
// not like for like: a program started through a shell, reading the TIFF file and writing 20
// BMP files, its pixel cache spilling to disk. Its column is that whole run's time.
//   view_render_bench [--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true]
// BM_ViewerOpen does what the viewer does with a received fax: it opens the fax document
// file (document and page files) and renders every page from its page file.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "benchtable.h"
#include "dispfilter.h"
#include "faxfilter.h"
#include "pagegeom.h"
#include "pagescale.h"
#include "t4codec.h"
#include "t4filter.h"
#include "t4pages.h"
#include "t4tiff.h"

using t4test::Page;

namespace {

constexpr int kPages = 20, kWidth = 1728, kHeight = 2286;

struct Document {
  std::vector<Page> pages;
  std::vector<std::vector<uint8_t>> coded;  // T.4 two-dimensional, one per page
  std::string tiff;                          // the same pages for ImageMagick
  std::string fax;                           // the same pages as a fax document
  std::string folder;                        // holding both, and ImageMagick's bitmaps
};

const UINT kWriteFlags = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;

// Writes the pages as a fax document (two-dimensional coding, fine resolution).
bool WriteFaxDocument(const std::vector<Page>& pages, const std::string& path) {
  CFaxFileFilter doc;
  if (!doc.Open(path.c_str(), kWriteFlags, nullptr)) return false;
  CFax2DFormat proto;
  proto.SetResolution(204, 196);
  proto.SetSize(kWidth, kHeight);
  for (int p = 0; p < int(pages.size()); ++p) {
    if (!doc.OpenPage(p, kWriteFlags, nullptr)) return false;
    int iFormat = -1;
    for (int i = 0; i < doc.GetFormatCount(); ++i)
      if (doc.GetFormat(i)->IsKindOf(RUNTIME_CLASS(CFax2DFormat))) iFormat = i;
    if (iFormat < 0) iFormat = doc.AddFormat(&proto);
    CFormat* f = doc.GetFormat(iFormat);
    f->SetSize(kWidth, kHeight);
    if (!doc.BeginPageData(iFormat, kWriteFlags, nullptr)) return false;
    CFax2DDataFilter d;
    d.AttachData(f, &doc, kWriteFlags, FALSE);
    d.BeginWrite(kWidth + 2);
    const Page& pg = pages[size_t(p)];
    for (int y = 0; y < pg.height; ++y) {
      const int n = T4RowToLine(pg.Row(y), pg.width, false, d.m_pBoundary);
      for (int i = 0; i <= n; ++i) d.m_pValue[i] = i & 1;
      d.m_nRunCount = n + 1;
      d.WriteLine();
    }
    d.Detach();
    doc.EndPageData();
    doc.ClosePage();
  }
  doc.Close();
  return true;
}

std::vector<uint8_t> Encode(const Page& pg) {
  CMemFile mem(1 << 16);
  CFax2DFormat f;
  f.SetResolution(204, 196);
  f.SetSize(pg.width, pg.height);
  CFax2DDataFilter d;
  d.AttachData(&f, &mem, CFile::modeCreate | CFile::modeReadWrite, FALSE);
  d.BeginWrite(pg.width + 2);
  for (int y = 0; y < pg.height; ++y) {
    const int n = T4RowToLine(pg.Row(y), pg.width, false, d.m_pBoundary);
    for (int i = 0; i <= n; ++i) d.m_pValue[i] = i & 1;
    d.m_nRunCount = n + 1;
    d.WriteLine();
  }
  d.Detach();
  std::vector<uint8_t> out(mem.GetLength());
  mem.SeekToBegin();
  mem.Read(out.data(), UINT(out.size()));
  return out;
}

const Document& GetDocument() {
  static Document doc;
  if (!doc.pages.empty()) return doc;
  for (int i = 0; i < kPages; ++i) {
    const uint32_t seed = 100 + i;
    doc.pages.push_back(i % 4 == 3 ? t4test::MakeHalftonePage(kWidth, kHeight, true, seed)
                                   : t4test::MakeTextPage(kWidth, kHeight, true, seed));
    doc.coded.push_back(Encode(doc.pages.back()));
  }
  char dir[] = "/tmp/vlrenderXXXXXX";
  if (mkdtemp(dir) == nullptr) return doc;
  doc.folder = dir;
  doc.tiff = std::string(dir) + "/fax.tif";
  doc.fax = std::string(dir) + "/received.fax";
  if (!WriteFaxDocument(doc.pages, doc.fax)) doc.fax.clear();
  TIFF* tif = TIFFOpen(doc.tiff.c_str(), "w");
  for (const Page& pg : doc.pages) {
    t4test::SetG3Fields(tif, pg.width, pg.height, true, 196);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(pg.bits.data()), tmsize_t(pg.bits.size()));
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return doc;
}

// One page of a data filter into a new screen bitmap, as a page view renders it (without the
// slices' pauses).
size_t RenderFrom(CDataFilter& src, int num, int den, BOOL aa);

size_t RenderPage(const std::vector<uint8_t>& coded, int num, int den, BOOL aa) {
  CMemFile mem(const_cast<BYTE*>(coded.data()), UINT(coded.size()));
  CFax2DFormat f;
  f.SetResolution(204, 196);
  f.SetSize(kWidth, kHeight);
  CFax2DDataFilter src;
  src.AttachData(&f, &mem, CFile::modeRead, FALSE);
  const size_t size = RenderFrom(src, num, den, aa);
  src.Detach();
  return size;
}

// Opens the fax document and renders each of its pages from its page file.
size_t OpenAndRender(const std::string& path, int num, int den, BOOL aa) {
  const UINT read = CFile::modeRead | CFile::shareDenyWrite;
  CFaxFileFilter doc;
  if (!doc.Open(path.c_str(), read, nullptr)) return 0;
  size_t total = 0;
  for (int p = 0; p < doc.GetPageCount(); ++p) {
    if (!doc.OpenPage(p, read, nullptr)) break;
    int iFormat = -1;
    for (int i = 0; i < doc.GetFormatCount(); ++i)
      if (doc.GetFormat(i)->IsKindOf(RUNTIME_CLASS(CFax2DFormat))) iFormat = i;
    if (iFormat < 0 || !doc.BeginPageData(iFormat, read, nullptr)) break;
    CFax2DDataFilter src;
    src.AttachData(doc.GetFormat(iFormat), &doc, read, FALSE);
    total += RenderFrom(src, num, den, aa);
    src.Detach();
    doc.EndPageData();
    doc.ClosePage();
  }
  doc.Close();
  return total;
}

size_t RenderFrom(CDataFilter& src, int num, int den, BOOL aa) {
  CPageGeometry geo;
  geo.SetNaturalSize(kWidth, kHeight);
  geo.SetZoomFactor(num, den);
  std::unique_ptr<CDisplayFilter> disp(NewDisplayFilter(aa && num < den, 0));
  const CSize out = geo.GetOutputSize();
  RECT r = {0, 0, out.cx, out.cy};
  disp->CreateBits(&r);
  src.BeginRead();
  disp->BeginWrite(src.m_nRunCapacity);
  CPageScaler s;
  s.m_pSource = &src;
  s.m_pDisplay = disp.get();
  s.m_nNum = num;
  s.m_nDen = den;
  s.m_bAntiAlias = aa;
  s.m_nOutputWidth = out.cx;
  s.m_rcPending = CRect(0, 0, out.cx, out.cy);
  while (!s.RenderTo(s.m_rcPending.bottom)) {
  }
  disp->EndWrite();
  return disp->GetImageSize();
}

// Zoom cases: 1/den, with anti-aliasing or not.
struct Zoom {
  int den;
  BOOL aa;
  const char* name;
};
const Zoom kZooms[] = {{1, FALSE, "1:1"}, {2, FALSE, "1:2"}, {2, TRUE, "1:2 grey"}};

void BM_Viewer(benchmark::State& state, Zoom z) {
  const Document& doc = GetDocument();
  for (auto _ : state)
    for (const auto& page : doc.coded) benchmark::DoNotOptimize(RenderPage(page, 1, z.den, z.aa));
  state.counters["pages"] = kPages;
}

void BM_ViewerOpen(benchmark::State& state, Zoom z) {
  const Document& doc = GetDocument();
  if (doc.fax.empty()) {
    state.SkipWithError("the fax document could not be written");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(OpenAndRender(doc.fax, 1, z.den, z.aa));
  state.counters["pages"] = kPages;
}

// ----- the peer: libtiff's decoding in the same process

// Bits 0, 2, 4, 6 (counted from the top) of a byte as a nibble: every other pel.
struct Tables {
  uint8_t even[256];
  uint8_t grey[256];  // four pels of two rows (high nibble: the row above) as two grey pixels
  Tables() {
    for (int b = 0; b < 256; ++b) {
      even[b] = uint8_t(((b >> 4) & 8) | ((b >> 3) & 4) | ((b >> 2) & 2) | ((b >> 1) & 1));
      // Pixel of pels (top-left, top-right, bottom-left, bottom-right): its count of black
      // pels, 0 ... 4, in levels 0 ... 3.
      auto level = [](int n) { return n * 3 / 4 + (n == 2 ? 1 : 0); };
      const int left = ((b >> 7) & 1) + ((b >> 6) & 1) + ((b >> 3) & 1) + ((b >> 2) & 1);
      const int right = ((b >> 5) & 1) + ((b >> 4) & 1) + ((b >> 1) & 1) + (b & 1);
      grey[b] = uint8_t((level(left) << 4) | level(right));
    }
  }
};
const Tables kTables;

size_t Stride(int pixels, int bits) { return size_t((pixels * bits + 31) / 32 * 4); }

// One decoded page into a new output bitmap (zero-filled, as the viewer's), 1/1 or 1/2.
size_t Reduce(const uint8_t* bits, int stride, Zoom z, std::vector<uint8_t>& out) {
  const int w = kWidth / 2, h = kHeight / 2;
  if (!z.aa) {
    const size_t os = Stride(w, 1);
    out.assign(os * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
      const uint8_t* src = bits + size_t(2 * y) * size_t(stride);
      uint8_t* dst = &out[os * size_t(y)];
      for (int x = 0; x < w / 8; ++x) dst[x] = uint8_t((kTables.even[src[2 * x]] << 4) | kTables.even[src[2 * x + 1]]);
    }
  } else {
    const size_t os = Stride(w, 4);
    out.assign(os * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
      const uint8_t* top = bits + size_t(2 * y) * size_t(stride);
      const uint8_t* bottom = top + stride;
      uint8_t* dst = &out[os * size_t(y)];
      for (int x = 0; x < kWidth / 8; ++x) {  // each source byte: four output pixels
        dst[2 * x] = kTables.grey[(top[x] & 0xF0) | (bottom[x] >> 4)];
        dst[2 * x + 1] = kTables.grey[((top[x] & 0x0F) << 4) | (bottom[x] & 0x0F)];
      }
    }
  }
  return out.size();
}

void BM_Libtiff(benchmark::State& state, Zoom z) {
  const Document& doc = GetDocument();
  t4test::MemTiff mem;
  std::ifstream f(doc.tiff, std::ios::binary);
  mem.data.assign(std::istreambuf_iterator<char>(f), {});
  TIFF* tif = mem.Open("r");
  if (!tif) {
    state.SkipWithError("the TIFF could not be opened");
    return;
  }
  const size_t pageBytes = size_t(kWidth / 8) * kHeight;
  std::vector<uint8_t> page, out;
  for (auto _ : state) {
    for (int i = 0; i < kPages; ++i) {
      TIFFSetDirectory(tif, tdir_t(i));
      if (z.den == 1) {
        out.assign(pageBytes, 0);  // the decoded rows are the bitmap
        TIFFReadEncodedStrip(tif, 0, out.data(), tmsize_t(pageBytes));
      } else {
        page.resize(pageBytes);
        TIFFReadEncodedStrip(tif, 0, page.data(), tmsize_t(pageBytes));
        Reduce(page.data(), kWidth / 8, z, out);
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  TIFFClose(tif);
  state.counters["pages"] = kPages;
}

// ImageMagick reading the same 20 pages and writing them as bitmaps: at 1/1 as they are, at
// 1/2 by sampling (as the reduction without anti-aliasing) or by its resize filter into grey
// levels (as the anti-aliased one). A process-level reference only (see the top).
void BM_ImageMagick(benchmark::State& state, Zoom z) {
  const Document& doc = GetDocument();
  const std::string out = doc.tiff + ".out.bmp";
  const char* op = z.den == 1 ? "" : !z.aa ? " -sample 50%" : " -resize 50% -colorspace Gray";
  const std::string cmd = "convert '" + doc.tiff + "'" + op + " 'BMP3:" + out + "' 2>/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("convert failed");
  state.counters["pages"] = kPages;
}

}  // namespace

int main(int argc, char** argv) {
  TIFFSetWarningHandler(nullptr);
  for (const Zoom& z : kZooms) {
    const std::string what = z.name;
    benchmark::RegisterBenchmark(("viewer/" + what).c_str(), BM_Viewer, z)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("libtiff/" + what).c_str(), BM_Libtiff, z)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("imagemagick-process/" + what).c_str(), BM_ImageMagick, z)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark(("viewer-open/" + what).c_str(), BM_ViewerOpen, z)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  CoderTableReporter reporter({"viewer", "imagemagick-process", "libtiff"}, "20 pages at zoom (ms)",
                              {"imagemagick-process"});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The pages' folder goes, with the bitmaps ImageMagick wrote into it.
  if (!GetDocument().folder.empty()) std::filesystem::remove_all(GetDocument().folder);
  return 0;
}
