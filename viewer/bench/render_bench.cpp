// Rendering a 20-page fine-resolution fax (1728 x 2286 pels a page, two-dimensionally coded)
// into screen bitmaps at 1/1 and 1/2 (without and with anti-aliasing), as the viewer's page
// views do: T.4 decoding, run scaling and the display filter's bitmap. The comparison is
// ImageMagick converting the same pages (one 20-page Group 3 TIFF) into bitmaps at the same
// sizes. The target: the viewer in a third of ImageMagick's time or less.
//   view_render_bench
// (BM_ImageMagick mode 0 is 1/1, mode 1 the sampled 1/2, mode 2 the filtered 1/2.)
// BM_ViewerOpen does what the viewer does with a received fax: it opens the fax document
// file (document and page files) and renders every page from its page file.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

void BM_Viewer(benchmark::State& state) {
  const Document& doc = GetDocument();
  const int den = int(state.range(0));
  const BOOL aa = state.range(1) != 0;
  for (auto _ : state)
    for (const auto& page : doc.coded) benchmark::DoNotOptimize(RenderPage(page, 1, den, aa));
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_Viewer)->ArgNames({"den", "aa"})->Args({1, 0})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

void BM_ViewerOpen(benchmark::State& state) {
  const Document& doc = GetDocument();
  if (doc.fax.empty()) {
    state.SkipWithError("the fax document could not be written");
    return;
  }
  const int den = int(state.range(0));
  const BOOL aa = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(OpenAndRender(doc.fax, 1, den, aa));
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_ViewerOpen)->ArgNames({"den", "aa"})->Args({1, 0})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

// ImageMagick reading the same 20 pages and writing them as bitmaps: at 1/1 as they are, at
// 1/2 by sampling (as the reduction without anti-aliasing) or by its resize filter into grey
// levels (as the anti-aliased one).
void BM_ImageMagick(benchmark::State& state) {
  const Document& doc = GetDocument();
  const int mode = int(state.range(0));
  const std::string out = doc.tiff + ".out.bmp";
  const char* op = mode == 0 ? "" : mode == 1 ? " -sample 50%" : " -resize 50% -colorspace Gray";
  const std::string cmd = "convert '" + doc.tiff + "'" + op + " 'BMP3:" + out + "' 2>/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("convert failed");
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_ImageMagick)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
