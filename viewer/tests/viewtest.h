// Helpers of the viewer's codec tests: pages through the T.4 data filters in memory, and
// conversions between bitmap rows and the line record.
#pragma once

#include <gtest/gtest.h>

#include <afx.h>

#include <cstring>

#include <string>
#include <vector>

#include "faxfilter.h"
#include "format.h"
#include "t4filter.h"
#include "t4pages.h"
#include "t4tools.h"

namespace viewtest {

using t4test::Page;

inline std::vector<uint8_t> FileBytes(CFile& f) {
  std::vector<uint8_t> out(f.GetLength());
  f.SeekToBegin();
  if (!out.empty()) f.Read(out.data(), (UINT)out.size());
  return out;
}

using t4test::ReadBytes;
using t4test::WriteBytes;

// A memory file holding a copy of the bytes.
struct MemInput {
  std::vector<uint8_t> copy;
  CMemFile file;
  explicit MemInput(const std::vector<uint8_t>& data) : copy(data) {
    file.Attach(copy.empty() ? nullptr : copy.data(), (UINT)copy.size(), 0);
  }
};

inline CFormat* NewFaxFormat(int coding, int width, int yres, int height = 0) {
  CFormat* f = coding == 2 ? static_cast<CFormat*>(new CFax2DFormat) : new CFax1DFormat;
  f->SetResolution(204, yres);
  f->SetSize(width, height);
  return f;
}

// Fills the line record from a bitmap row (1 = black, white first).
inline void RowToRecord(const uint8_t* row, int width, CDataFilter& d) {
  const std::vector<int32_t> p = t4test::RowToPositions(row, width);
  ASSERT_LE(p.size(), size_t(d.m_nRunCapacity));
  for (size_t i = 0; i < p.size(); ++i) {
    d.m_pBoundary[i] = p[i];
    d.m_pValue[i] = int(i & 1);
  }
  d.m_nRunCount = int(p.size());
}

// The line record as a bitmap row (runs of value 1 black).
inline void RecordToRow(const CDataFilter& d, int width, uint8_t* row) {
  std::fill(row, row + (width + 7) / 8, 0);
  for (int i = 0; i + 1 < d.m_nRunCount; ++i) {
    if (!d.m_pValue[i]) continue;
    for (int x = d.m_pBoundary[i]; x < d.m_pBoundary[i + 1] && x < width; ++x)
      row[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
}

inline CDataFilter* NewCoder(int coding) {
  return coding == 2 ? static_cast<CDataFilter*>(new CFax2DDataFilter) : new CFaxDataFilter;
}

// Codes a page with the viewer's coder into bytes.
inline std::vector<uint8_t> EncodePage(const Page& pg, int coding, int yres) {
  CMemFile mem;
  std::unique_ptr<CFormat> f(NewFaxFormat(coding, pg.width, yres, pg.height));
  std::unique_ptr<CDataFilter> d(NewCoder(coding));
  EXPECT_TRUE(d->AttachData(f.get(), &mem, CFile::modeCreate | CFile::modeReadWrite, FALSE));
  d->BeginWrite(pg.width + 2);
  for (int y = 0; y < pg.height; ++y) {
    RowToRecord(pg.Row(y), pg.width, *d);
    EXPECT_TRUE(d->WriteLine());
  }
  d->Detach();
  return FileBytes(mem);
}

// Decodes coded bytes with the viewer's coder into a page of the lines read.
inline Page DecodePage(const std::vector<uint8_t>& data, int coding, int width, int yres) {
  MemInput in(data);
  std::unique_ptr<CFormat> f(NewFaxFormat(coding, width, yres));
  std::unique_ptr<CDataFilter> d(NewCoder(coding));
  Page pg(width, 0);
  EXPECT_TRUE(d->AttachData(f.get(), &in.file, CFile::modeRead, FALSE));
  d->BeginRead();
  std::vector<uint8_t> row(size_t(pg.stride));
  while (d->ReadLine()) {
    RecordToRow(*d, width, row.data());
    pg.bits.insert(pg.bits.end(), row.begin(), row.end());
    ++pg.height;
  }
  d->Detach();
  return pg;
}

inline ::testing::AssertionResult SamePage(const Page& want, const Page& got) {
  if (want.width != got.width || want.height != got.height)
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", want " << want.width
                                         << "x" << want.height;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (want.Get(x, y) != got.Get(x, y)) return ::testing::AssertionFailure() << "pel " << x << " of row " << y;
  return ::testing::AssertionSuccess();
}

// Rows that test the coding's corners: white, black, starting black, a colour change at
// every pel (both phases), runs across the extended make-up codes.
inline Page CornerPage(int width) {
  Page pg(width, 10);
  pg.Span(0, width, 1);                                   // all black
  pg.Span(0, 3, 2);                                       // starts black
  for (int x = 0; x < width; x += 2) pg.Set(x, 3);        // every pel, starting black
  for (int x = 1; x < width; x += 2) pg.Set(x, 4);        // every pel, starting white
  pg.Span(1, width - 1, 5);                               // long black run
  pg.Span(0, 1, 6);                                       // one black pel at the start
  pg.Set(width - 1, 7);                                   // one black pel at the end
  pg.Span(0, width / 2, 8);                               // half black
  pg.Span(5, 9, 9);
  pg.Span(width - 9, width - 5, 9);
  return pg;
}

// Codes the page into format `index` of the open page of a fax document with the coder of
// that format.
inline void WritePageLines(CFaxFileFilter& doc, int index, const Page& pg, UINT mode) {
  CFormat* f = doc.GetFormat(index);
  ASSERT_NE(nullptr, f);
  f->SetSize(pg.width, pg.height);
  ASSERT_TRUE(doc.BeginPageData(index, mode, nullptr));
  std::unique_ptr<CDataFilter> d(NewCoder(f->IsKindOf(RUNTIME_CLASS(CFax2DFormat)) ? 2 : 1));
  ASSERT_TRUE(d->AttachData(f, &doc, mode, FALSE));
  d->BeginWrite(pg.width + 2);
  for (int y = 0; y < pg.height; ++y) {
    RowToRecord(pg.Row(y), pg.width, *d);
    ASSERT_TRUE(d->WriteLine());
  }
  d->Detach();
  doc.EndPageData();
}

// The index of the fax document's format of a coding (1 or 2) at the vertical resolution,
// added when the document has none of that coding.
inline int FaxFormatIndex(CFaxFileFilter& doc, int coding, int yres) {
  for (int i = 0; i < doc.GetFormatCount(); ++i) {
    CFormat* f = doc.GetFormat(i);
    if (f->IsKindOf(coding == 2 ? RUNTIME_CLASS(CFax2DFormat) : RUNTIME_CLASS(CFax1DFormat))) {
      f->SetResolution(204, yres);
      return i;
    }
  }
  std::unique_ptr<CFormat> f(NewFaxFormat(coding, 1728, yres));
  return doc.AddFormat(f.get());
}

// A fax document of one-dimensionally coded pages, each at its vertical resolution.
inline void WriteFaxDocument(const std::string& path, const std::vector<Page>& pages, const std::vector<int>& yres) {
  const UINT mode = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;
  CFaxFileFilter doc;
  CFileException e;
  ASSERT_TRUE(doc.Open(path.c_str(), mode, &e)) << e.m_cause;
  for (size_t p = 0; p < pages.size(); ++p) {
    ASSERT_TRUE(doc.OpenPage(int(p), mode, &e));
    WritePageLines(doc, FaxFormatIndex(doc, 1, yres[p]), pages[p], mode);
    doc.ClosePage();
  }
  doc.Close();
}

#ifdef _WIN32
// A fax page of the given lines with the text drawn in it by GDI, as a sender's program
// would: a sans-serif font about 5 mm high at the page's vertical resolution.
inline Page TextPage(const char* text, int lines, bool fine) {
  const int width = 1728;
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } info = {};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = width;
  info.h.biHeight = -lines;  // top row first
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.colours[0] = {255, 255, 255, 0};
  info.colours[1] = {0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, (BITMAPINFO*)&info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // Filled by colour, not with WHITENESS, which sets every bit (index 1, black here).
  const RECT all = {0, 0, width, lines};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  HFONT font = ::CreateFontA(fine ? -44 : -22, fine ? 0 : 17, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0,
                             NONANTIALIASED_QUALITY, 0, "DejaVu Sans");
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkColor(dc, RGB(255, 255, 255));
  ::TextOutA(dc, 120, fine ? 80 : 40, text, (int)strlen(text));
  ::GdiFlush();
  Page pg(width, lines);
  const int stride = (width + 31) / 32 * 4;
  for (int y = 0; y < lines; ++y) memcpy(pg.Row(y), (BYTE*)bits + size_t(y) * stride, size_t(pg.stride));
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return pg;
}
#endif

}  // namespace viewtest
