// Helpers of the view tests in the Windows trees: a 32-bit memory canvas whose pixels can be
// read back, a hidden host window for page views, and pages in a working store.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

#include "faxdoc.h"
#include "pageview.h"
#include "viewtest.h"

namespace viewwin {

// A top-down 32-bit DIB section selected into a memory DC, white at first.
struct Canvas {
  CDC dc;
  HBITMAP bitmap = NULL;
  HGDIOBJ old = NULL;
  uint32_t* bits = nullptr;
  int width, height;
  Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bitmap = ::CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &p, NULL, 0);
    bits = static_cast<uint32_t*>(p);
    dc.CreateCompatibleDC(NULL);
    old = ::SelectObject(dc.GetSafeHdc(), bitmap);
    CRect all(0, 0, w, h);
    dc.FillSolidRect(&all, fill);
  }
  ~Canvas() {
    ::SelectObject(dc.GetSafeHdc(), old);
    dc.DeleteDC();
    ::DeleteObject(bitmap);
  }
  // As a COLORREF.
  COLORREF At(int x, int y) const {
    ::GdiFlush();
    const uint32_t v = bits[size_t(y) * width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

// A hidden window standing for the fax view.
class Host : public CPageViewHost {
 public:
  CWnd wnd;
  int hidden = 0, shown = 0;
  explicit Host(int w = 400, int h = 300) {
    wnd.CreateEx(0, AfxRegisterWndClass(0), _T("page view host"), WS_POPUP, 0, 0, w, h, NULL, NULL);
  }
  ~Host() override { wnd.DestroyWindow(); }
  CWnd* GetHostWnd() override { return &wnd; }
  CPoint GetScrollPixels() override { return CPoint(0, 0); }
  void HideToolFeedback(const RECT*) override { ++hidden; }
  void ShowToolFeedback() override { ++shown; }
};

// A document in a working store with pages from bitmaps (T.4 two-dimensional coding).
struct Doc {
  CFaxDoc doc;
  Doc() { doc.OnNewDocument(); }
  CFaxPage* AddPage(const t4test::Page& pg, int yres = 196) {
    CFaxPage* p = new CFaxPage(&doc);
    p->CreatePageStorage(doc.NewPageName());
    const int i = p->AddFormat(viewtest::NewFaxFormat(2, pg.width, yres, pg.height));
    viewtest::MemInput in(viewtest::EncodePage(pg, 2, yres));
    p->ImportFormat(&in.file, NULL, i, NULL);
    doc.InsertPage(doc.GetPageCount(), p);
    return p;
  }
};

}  // namespace viewwin
