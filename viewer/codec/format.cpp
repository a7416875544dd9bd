/*
 * Holds the values that describe a page image and copies them by runtime class: Clone creates the
 * object and the CopyTo chain fills it, each level adding its own fields. The PCX setters
 * recompute the bytes per line after every layout change, so an explicit SetBytesPerLine has to
 * come after them.
 */
#include "format.h"

IMPLEMENT_DYNCREATE(CFormat, CObject)
IMPLEMENT_DYNCREATE(CFaxFormat, CFormat)
IMPLEMENT_DYNCREATE(CFax1DFormat, CFaxFormat)
IMPLEMENT_DYNCREATE(CFax2DFormat, CFaxFormat)
IMPLEMENT_DYNCREATE(CFaxT6Format, CFaxFormat)
IMPLEMENT_DYNCREATE(CBitmapFormat, CFormat)
IMPLEMENT_DYNCREATE(CPcxFormat, CBitmapFormat)

CFormat::CFormat() : m_nXRes(204), m_nYRes(196), m_nWidth(1728), m_nHeight(0) {
  m_palette.SetSize(2);
  m_palette[0] = 0xFFFFFF;
  m_palette[1] = 0x000000;
}

CFormat::~CFormat() {}

CFormat* CFormat::Clone() const {
  // A derived class without its own IMPLEMENT_DYNCREATE would report its base here and be cloned
  // as that base.
  CObject* p = GetRuntimeClass()->CreateObject();
  if (p == NULL) AfxThrowMemoryException();
  CFormat* f = static_cast<CFormat*>(p);
  CopyTo(f);
  return f;
}

void CFormat::CopyTo(CFormat* other) const {
  other->m_nXRes = m_nXRes;
  other->m_nYRes = m_nYRes;
  other->m_nWidth = m_nWidth;
  other->m_nHeight = m_nHeight;
  other->m_palette.Copy(m_palette);
}

void CFormat::SetResolution(int x, int y) {
  m_nXRes = x;
  m_nYRes = y;
}

void CFormat::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CFormat::SetPaletteSize(int n) {
  if (n < 0) n = 0;
  const int old = (int)m_palette.GetSize();
  m_palette.SetSize(n);
  // SetSize fills new array entries with zero, which is black, so they are painted white here;
  // existing entries keep their colours.
  for (int i = old; i < n; ++i) m_palette[i] = 0xFFFFFF;
}

void CFormat::SetPaletteEntry(int index, COLORREF colour) {
  if (index < 0) return;
  if (index >= (int)m_palette.GetSize()) SetPaletteSize(index + 1);
  m_palette[index] = colour;
}

int CFormat::GetLineHeight() const {
  if (m_nXRes <= 0 || m_nYRes <= 0 || m_nYRes > m_nXRes) return 0;
  // Integer division drops the remainder: 204 by 196 gives 1 row per line, 204 by 98 gives 2.
  return m_nXRes / m_nYRes;
}

CBitmapFormat::CBitmapFormat() : m_nBitsPerPixel(1), m_nPlanes(1), m_nEncoded(0), m_bTopDown(FALSE) {}

void CBitmapFormat::SetBitsPerPixel(int bits) { m_nBitsPerPixel = bits; }
void CBitmapFormat::SetPlanes(int planes) { m_nPlanes = planes; }
void CBitmapFormat::SetEncoded(int encoded) { m_nEncoded = encoded; }

void CBitmapFormat::CopyTo(CFormat* other) const {
  CFormat::CopyTo(other);
  if (CBitmapFormat* b = DYNAMIC_DOWNCAST(CBitmapFormat, other)) {
    b->m_nBitsPerPixel = m_nBitsPerPixel;
    b->m_nPlanes = m_nPlanes;
    b->m_nEncoded = m_nEncoded;
    b->m_bTopDown = m_bTopDown;
  }
}

CPcxFormat::CPcxFormat() : m_nBytesPerLine(0) {
  m_nEncoded = 1;
  m_palette[0] = 0x000000;
  m_palette[1] = 0xFFFFFF;
  ComputeBytesPerLine();
}

void CPcxFormat::ComputeBytesPerLine() {
  // Rounds up to whole bytes for one plane before multiplying by the planes: 1728 pixels of 1 bit
  // take 216 bytes, 1729 take 217.
  m_nBytesPerLine = ((m_nWidth * m_nBitsPerPixel + 7) / 8) * m_nPlanes;
}

void CPcxFormat::SetSize(int width, int height) {
  CBitmapFormat::SetSize(width, height);
  ComputeBytesPerLine();
}

void CPcxFormat::SetBitsPerPixel(int bits) {
  CBitmapFormat::SetBitsPerPixel(bits);
  ComputeBytesPerLine();
}

void CPcxFormat::SetPlanes(int planes) {
  CBitmapFormat::SetPlanes(planes);
  ComputeBytesPerLine();
}

void CPcxFormat::SetBytesPerLine(int bytes) { m_nBytesPerLine = bytes; }

void CPcxFormat::CopyTo(CFormat* other) const {
  CBitmapFormat::CopyTo(other);
  if (CPcxFormat* p = DYNAMIC_DOWNCAST(CPcxFormat, other)) p->m_nBytesPerLine = m_nBytesPerLine;
}
