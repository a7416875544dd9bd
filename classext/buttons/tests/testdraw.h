// Drawing into memory for the window tests: a 32-bit top-down DIB section selected into a
// memory DC, filled with a sentinel colour, whose pixels are read back exactly.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

class CTestCanvas
{
public:
  CTestCanvas(int width, int height, COLORREF fill = RGB(0x12, 0x34, 0x56)) : m_width(width), m_height(height)
  {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_dc = ::CreateCompatibleDC(NULL);
    m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, (void**)&m_bits, NULL, 0);
    m_old = ::SelectObject(m_dc, m_bitmap);
    Fill(fill);
  }
  ~CTestCanvas()
  {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  CTestCanvas(const CTestCanvas&) = delete;
  CTestCanvas& operator=(const CTestCanvas&) = delete;

  HDC Dc() const { return m_dc; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void Fill(COLORREF color)
  {
    ::GdiFlush();
    for (int i = 0; i < m_width * m_height; ++i)
      m_bits[i] = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  }
  COLORREF At(int x, int y) const
  {
    ::GdiFlush();
    const DWORD p = m_bits[y * m_width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Whether any pixel of the rectangle has (or, with `equal` false, lacks) the colour.
  bool Any(const RECT& r, COLORREF color, bool equal = true) const
  {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((At(x, y) == color) == equal)
          return true;
    return false;
  }
  // The first pixel of the colour, in rows from the top; (-1, -1) when there is none.
  POINT Find(COLORREF color) const
  {
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        if (At(x, y) == color)
          return POINT{x, y};
    return POINT{-1, -1};
  }

private:
  int m_width, m_height;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  DWORD* m_bits = nullptr;
};

// The pixels of a device-dependent bitmap as rows of colours.
inline std::vector<std::vector<COLORREF>> BitmapPixels(HBITMAP bitmap)
{
  BITMAP bm;
  ::GetObject(bitmap, sizeof bm, &bm);
  CTestCanvas canvas(bm.bmWidth, bm.bmHeight);
  HDC source = ::CreateCompatibleDC(NULL);
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::BitBlt(canvas.Dc(), 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  std::vector<std::vector<COLORREF>> rows(bm.bmHeight, std::vector<COLORREF>(bm.bmWidth));
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      rows[y][x] = canvas.At(x, y);
  return rows;
}

// A picture written as rows of letters, each letter one colour of `legend` ("F" -> face ...).
inline std::vector<std::vector<COLORREF>> Picture(const std::vector<std::string>& rows,
                                                  const std::vector<std::pair<char, COLORREF>>& legend)
{
  std::vector<std::vector<COLORREF>> out;
  for (const std::string& row : rows)
  {
    std::vector<COLORREF> line;
    for (char c : row)
    {
      COLORREF color = 0xFFFFFFFF;
      for (const auto& entry : legend)
        if (entry.first == c)
          color = entry.second;
      line.push_back(color);
    }
    out.push_back(line);
  }
  return out;
}

// Draws an owner-drawn button into `canvas` as its parent's WM_DRAWITEM would have it drawn.
inline void RenderOwnerDrawn(CButton& button, CTestCanvas& canvas, UINT state = 0, UINT action = ODA_DRAWENTIRE)
{
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = button.m_hWnd;
  dis.hDC = canvas.Dc();
  dis.rcItem = CRect(0, 0, canvas.Width(), canvas.Height());
  button.DrawItem(&dis);
}
