#include "markup.h"

#include <string.h>

IMPLEMENT_SERIAL(CAnnotationObject, CAnnotationBase, 0)
IMPLEMENT_SERIAL(CLineObject, CAnnotationObject, 0)
IMPLEMENT_SERIAL(CRectangleObject, CAnnotationObject, 0)
IMPLEMENT_SERIAL(CRoundRectObject, CRectangleObject, 0)
IMPLEMENT_SERIAL(CEllipseObject, CRectangleObject, 0)
IMPLEMENT_SERIAL(CFreehandObject, CAnnotationObject, 0)
IMPLEMENT_SERIAL(CPolygonObject, CAnnotationObject, 0)
IMPLEMENT_SERIAL(CTextObject, CRectangleObject, 0)
IMPLEMENT_SERIAL(CBitmapObject, CRectangleObject, 0)
IMPLEMENT_SERIAL(CHighlightObject, CRectangleObject, 0)

namespace {

void CheckVersion(CArchive& ar) {
  BYTE version;
  ar >> version;
  if (version != 0) AfxThrowArchiveException(CArchiveException::badSchema);
}

// Bytes the archive can still deliver, at most: what is left of its file and of one buffer.
// Counts and lengths read from a field are checked against it before anything is allocated.
constexpr DWORD kArchiveBuffer = 4096;
DWORD Remaining(CArchive& ar) {
  CFile* f = ar.GetFile();
  const DWORD len = f->GetLength(), pos = f->GetPosition();
  return (len > pos ? len - pos : 0) + kArchiveBuffer;
}
void Bound(CArchive& ar, DWORD count, DWORD unit) {
  if (unit && count > Remaining(ar) / unit) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// The framework's string encoding, read with its length bounded by the field.
void ReadBoundedString(CArchive& ar, CString& out) {
  BYTE b;
  ar >> b;
  DWORD len = b;
  if (b == 0xFF) {
    WORD w;
    ar >> w;
    len = w;
    if (w == 0xFFFE) AfxThrowArchiveException(CArchiveException::badSchema);  // wide text: not ours
    if (w == 0xFFFF) ar >> len;
  }
  Bound(ar, len, 1);
  char* p = out.GetBuffer((int)len);
  const UINT got = len ? ar.Read(p, len) : 0;
  out.ReleaseBuffer((int)got);
  if (got != len) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// 16-bit fields widened on reading.
SHORT ReadShort(CArchive& ar) {
  WORD w;
  ar >> w;
  return (SHORT)w;
}

int RoundedMulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  const long long p = (long long)a * b;
  const long long half = (c < 0 ? -c : c) / 2;
  return int(((p < 0) != (c < 0) ? p - half : p + half) / c);
}

}  // namespace

// ------------------------------------------------------------------------ CAnnotationObject

CAnnotationObject::CAnnotationObject()
    : m_pPage(NULL), m_bNoOutline(0), m_wLineWidthX(1), m_wLineWidthY(1), m_crLine(0), m_bNoFill(0),
      m_crFill(0xFFFFFF), m_nRotation(0) {}

CAnnotationObject::~CAnnotationObject() {}

void CAnnotationObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (BYTE)0;
    ar.WriteCount((DWORD)m_points.size());
    for (DWORD p : m_points) ar << p;
    ar << m_bNoOutline << m_wLineWidthX << m_wLineWidthY << (DWORD)m_crLine << m_bNoFill << (DWORD)m_crFill
       << m_nRotation;
    return;
  }
  CheckVersion(ar);
  const DWORD n = ar.ReadCount();
  Bound(ar, n, 4);
  m_points.resize(n);
  for (DWORD& p : m_points) ar >> p;
  DWORD line, fill;
  ar >> m_bNoOutline >> m_wLineWidthX >> m_wLineWidthY >> line >> m_bNoFill >> fill >> m_nRotation;
  m_crLine = line;
  m_crFill = fill;
  m_nRotation &= 3;
}

CAnnotationObject* CAnnotationObject::Clone() const {
  CObject* o = GetRuntimeClass()->CreateObject();
  if (o == NULL) AfxThrowMemoryException();
  CAnnotationObject* c = static_cast<CAnnotationObject*>(o);
  CopyTo(c);
  return c;
}

void CAnnotationObject::CopyTo(CAnnotationObject* c) const {
  c->m_pPage = m_pPage;
  c->m_bNoOutline = m_bNoOutline;
  c->m_wLineWidthX = m_wLineWidthX;
  c->m_wLineWidthY = m_wLineWidthY;
  c->m_crLine = m_crLine;
  c->m_bNoFill = m_bNoFill;
  c->m_crFill = m_crFill;
  c->m_points = m_points;
  c->m_nRotation = m_nRotation;
}

void CAnnotationObject::SetNoOutline(int noOutline) { m_bNoOutline = noOutline ? 1 : 0; }
void CAnnotationObject::SetLineWidth(int width) { m_wLineWidthX = m_wLineWidthY = (WORD)width; }
void CAnnotationObject::SetFillColor(COLORREF colour) { m_crFill = colour; }
BOOL CAnnotationObject::GetFont(LOGFONT*) const { return FALSE; }
BOOL CAnnotationObject::GetTextColor(COLORREF*) const { return FALSE; }
BOOL CAnnotationObject::GetPointSize(int*) const { return FALSE; }
BOOL CAnnotationObject::SetFont(const LOGFONT&) { return FALSE; }
BOOL CAnnotationObject::SetTextColor(COLORREF) { return FALSE; }
BOOL CAnnotationObject::SetPointSize(int) { return FALSE; }
BOOL CAnnotationObject::GetTransparent(int*) const { return FALSE; }
BOOL CAnnotationObject::SetTransparent(int) { return FALSE; }
BOOL CAnnotationObject::GetTransparentColor(COLORREF*) const { return FALSE; }
BOOL CAnnotationObject::SetTransparentColor(COLORREF) { return FALSE; }
BOOL CAnnotationObject::GetHighlightMode(int*) const { return FALSE; }
BOOL CAnnotationObject::SetHighlightMode(int) { return FALSE; }
BOOL CAnnotationObject::GetHighlightColor(COLORREF*) const { return FALSE; }
BOOL CAnnotationObject::SetHighlightColor(COLORREF) { return FALSE; }
BOOL CAnnotationObject::GetSizingMode(int*) const { return FALSE; }
BOOL CAnnotationObject::SetSizingMode(int) { return FALSE; }
BOOL CAnnotationObject::HasImage() const { return FALSE; }
BOOL CAnnotationObject::IsBox() const { return TRUE; }

POINT CAnnotationObject::GetPoint(int i) const {
  POINT p = {PointX(m_points[size_t(i)]), PointY(m_points[size_t(i)])};
  return p;
}

RECT CAnnotationObject::GetBounds() const {
  RECT r = {0, 0, 0, 0};
  if (m_points.empty()) return r;
  r.left = r.right = PointX(m_points[0]);
  r.top = r.bottom = PointY(m_points[0]);
  for (DWORD p : m_points) {
    const int x = PointX(p), y = PointY(p);
    if (x < r.left) r.left = x;
    if (x > r.right) r.right = x;
    if (y < r.top) r.top = y;
    if (y > r.bottom) r.bottom = y;
  }
  return r;
}

void CAnnotationObject::SetBounds(const RECT& r) {
  const RECT b = GetBounds();
  for (DWORD& p : m_points) {
    const int x = b.right == b.left ? r.left : r.left + RoundedMulDiv(PointX(p) - b.left, r.right - r.left, b.right - b.left);
    const int y = b.bottom == b.top ? r.top : r.top + RoundedMulDiv(PointY(p) - b.top, r.bottom - r.top, b.bottom - b.top);
    p = PackPoint(x, y);
  }
}

int CAnnotationObject::GetHandleCount() const { return 8; }

POINT CAnnotationObject::GetHandle(int i) const {
  const RECT b = GetBounds();
  const int mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
  static const signed char kX[8] = {0, 0, 0, 1, 1, 2, 2, 2}, kY[8] = {0, 1, 2, 0, 2, 0, 1, 2};
  POINT p = {0, 0};
  if (i < 0 || i > 7) return p;
  p.x = kX[i] == 0 ? b.left : kX[i] == 1 ? mx : b.right;
  p.y = kY[i] == 0 ? b.top : kY[i] == 1 ? my : b.bottom;
  return p;
}

void CAnnotationObject::MoveHandle(int i, POINT p) {
  if (i < 0 || i > 7) return;
  RECT b = GetBounds();
  if (i <= 2) b.left = p.x;
  if (i >= 5) b.right = p.x;
  if (i == 0 || i == 3 || i == 5) b.top = p.y;
  if (i == 2 || i == 4 || i == 7) b.bottom = p.y;
  SetBounds(b);
}

// ------------------------------------------------------------------------------- the shapes

CLineObject::CLineObject() : m_bArrow(0), m_wArrowWidth(15), m_wArrowLength(30) { m_crFill = m_crLine; }

void CLineObject::Serialize(CArchive& ar) {
  CAnnotationObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (BYTE)0 << m_bArrow << m_wArrowWidth << m_wArrowLength;
    return;
  }
  CheckVersion(ar);
  ar >> m_bArrow >> m_wArrowWidth >> m_wArrowLength;
}

void CLineObject::CopyTo(CAnnotationObject* other) const {
  CAnnotationObject::CopyTo(other);
  CLineObject* c = static_cast<CLineObject*>(other);
  c->m_bArrow = m_bArrow;
  c->m_wArrowWidth = m_wArrowWidth;
  c->m_wArrowLength = m_wArrowLength;
}

int CLineObject::GetHandleCount() const { return (int)m_points.size(); }
POINT CLineObject::GetHandle(int i) const {
  POINT p = {0, 0};
  return i >= 0 && i < (int)m_points.size() ? GetPoint(i) : p;
}
void CLineObject::MoveHandle(int i, POINT p) {
  if (i >= 0 && i < (int)m_points.size()) m_points[size_t(i)] = PackPoint(p.x, p.y);
}

void CRectangleObject::SetRotatedBox(const RECT& r, int rotation) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  RECT b = r;
  switch (rotation & 3) {
    case 1: b = {r.left, r.top - w, r.left + h, r.top}; break;
    case 2: b = {r.left - w, r.top - h, r.left, r.top}; break;
    case 3: b = {r.left - h, r.top, r.left, r.top + w}; break;
    default: break;
  }
  m_points.assign({PackPoint(b.left, b.top), PackPoint(b.right, b.bottom)});
}

CRoundRectObject::CRoundRectObject() : m_wCornerWidth(56), m_wCornerHeight(56) {}

void CRoundRectObject::Serialize(CArchive& ar) {
  CAnnotationObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (BYTE)0 << m_wCornerWidth << m_wCornerHeight;
    return;
  }
  CheckVersion(ar);
  ar >> m_wCornerWidth >> m_wCornerHeight;
}

void CRoundRectObject::CopyTo(CAnnotationObject* other) const {
  CAnnotationObject::CopyTo(other);
  static_cast<CRoundRectObject*>(other)->m_wCornerWidth = m_wCornerWidth;
  static_cast<CRoundRectObject*>(other)->m_wCornerHeight = m_wCornerHeight;
}

// ------------------------------------------------------------------------------------ text

CTextObject::CTextObject() : m_crText(0), m_nPointSize(0) { memset(&m_font, 0, sizeof m_font); }

void CTextObject::Serialize(CArchive& ar) {
  CAnnotationObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (BYTE)0 << m_strText << (DWORD)m_crText << (WORD)m_nPointSize;
    ar << (WORD)m_font.lfHeight << (WORD)m_font.lfWidth << (WORD)m_font.lfEscapement << (WORD)m_font.lfOrientation
       << (WORD)m_font.lfWeight;
    ar << m_font.lfItalic << m_font.lfUnderline << m_font.lfStrikeOut << m_font.lfCharSet << m_font.lfOutPrecision
       << m_font.lfClipPrecision << m_font.lfQuality << m_font.lfPitchAndFamily;
    ar.Write(m_font.lfFaceName, sizeof m_font.lfFaceName);
    return;
  }
  CheckVersion(ar);
  ReadBoundedString(ar, m_strText);
  DWORD colour;
  ar >> colour;
  m_crText = colour;
  m_nPointSize = ReadShort(ar);
  m_font.lfHeight = ReadShort(ar);
  m_font.lfWidth = ReadShort(ar);
  m_font.lfEscapement = ReadShort(ar);
  m_font.lfOrientation = ReadShort(ar);
  m_font.lfWeight = ReadShort(ar);
  ar >> m_font.lfItalic >> m_font.lfUnderline >> m_font.lfStrikeOut >> m_font.lfCharSet >> m_font.lfOutPrecision >>
      m_font.lfClipPrecision >> m_font.lfQuality >> m_font.lfPitchAndFamily;
  if (ar.Read(m_font.lfFaceName, sizeof m_font.lfFaceName) != sizeof m_font.lfFaceName)
    AfxThrowArchiveException(CArchiveException::endOfFile);
  m_font.lfFaceName[sizeof m_font.lfFaceName - 1] = 0;
}

void CTextObject::CopyTo(CAnnotationObject* other) const {
  CAnnotationObject::CopyTo(other);
  CTextObject* c = static_cast<CTextObject*>(other);
  c->m_strText = m_strText;
  c->m_font = m_font;
  c->m_crText = m_crText;
  c->m_nPointSize = m_nPointSize;
}

BOOL CTextObject::GetFont(LOGFONT* pFont) const {
  *pFont = m_font;
  return TRUE;
}
BOOL CTextObject::GetTextColor(COLORREF* pColour) const {
  *pColour = m_crText;
  return TRUE;
}
BOOL CTextObject::GetPointSize(int* pSize) const {
  *pSize = m_nPointSize;
  return TRUE;
}
BOOL CTextObject::SetFont(const LOGFONT& font) {
  m_font = font;
  return TRUE;
}
BOOL CTextObject::SetTextColor(COLORREF colour) {
  m_crText = colour;
  return TRUE;
}
BOOL CTextObject::SetPointSize(int size) {
  m_nPointSize = (SHORT)size;
  return TRUE;
}

// -------------------------------------------------------------------------------- pictures

CBitmapObject::CBitmapObject() : m_wSizing(0), m_wTransparent(1), m_crTransparent(0xFFFFFF), m_pImage(NULL) {}
CBitmapObject::~CBitmapObject() { CImageHolder::Release(m_pImage); }

void CBitmapObject::SetImage(CDib* dib) {
  CImageHolder::Hold(dib);
  CImageHolder::Release(m_pImage);
  m_pImage = dib;
}

void CBitmapObject::Serialize(CArchive& ar) {
  CAnnotationObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (BYTE)0 << m_wSizing << m_wTransparent << (DWORD)m_crTransparent;
    ar.WriteObject(m_pImage);
    return;
  }
  CheckVersion(ar);
  DWORD colour;
  ar >> m_wSizing >> m_wTransparent >> colour;
  m_crTransparent = colour;
  CImageHolder::Release(m_pImage);
  CDib* dib = static_cast<CDib*>(ar.ReadObject(RUNTIME_CLASS(CDib)));
  SetImage(dib);
}

void CBitmapObject::CopyTo(CAnnotationObject* other) const {
  CAnnotationObject::CopyTo(other);
  CBitmapObject* c = static_cast<CBitmapObject*>(other);
  c->m_wSizing = m_wSizing;
  c->m_wTransparent = m_wTransparent;
  c->m_crTransparent = m_crTransparent;
  c->SetImage(m_pImage);
}

BOOL CBitmapObject::GetTransparent(int* pOn) const {
  *pOn = m_wTransparent;
  return TRUE;
}
BOOL CBitmapObject::SetTransparent(int on) {
  m_wTransparent = (WORD)on;
  return TRUE;
}
BOOL CBitmapObject::GetTransparentColor(COLORREF* pColour) const {
  *pColour = m_crTransparent;
  return TRUE;
}
BOOL CBitmapObject::SetTransparentColor(COLORREF colour) {
  m_crTransparent = colour;
  return TRUE;
}
BOOL CBitmapObject::GetSizingMode(int* pMode) const {
  *pMode = m_wSizing;
  return TRUE;
}
BOOL CBitmapObject::SetSizingMode(int mode) {
  m_wSizing = (WORD)mode;
  return TRUE;
}

// ------------------------------------------------------------------------------ highlights

CHighlightObject::CHighlightObject() : m_crHighlight(0x00FFFF), m_wMode(1), m_pCarrier(NULL) {
  memset(m_pattern, 0, sizeof m_pattern);
}
CHighlightObject::~CHighlightObject() { CImageHolder::Release(m_pCarrier); }

void CHighlightObject::SetCarrier(CDib* dib) {
  CImageHolder::Hold(dib);
  CImageHolder::Release(m_pCarrier);
  m_pCarrier = dib;
}

void CHighlightObject::Serialize(CArchive& ar) {
  CAnnotationObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (BYTE)0 << m_wMode << (DWORD)m_crHighlight;
    ar.WriteObject(m_pCarrier);
    return;
  }
  CheckVersion(ar);
  DWORD colour;
  ar >> m_wMode >> colour;
  m_crHighlight = colour;
  CImageHolder::Release(m_pCarrier);
  SetCarrier(static_cast<CDib*>(ar.ReadObject(RUNTIME_CLASS(CDib))));
}

void CHighlightObject::CopyTo(CAnnotationObject* other) const {
  CAnnotationObject::CopyTo(other);
  CHighlightObject* c = static_cast<CHighlightObject*>(other);
  c->m_crHighlight = m_crHighlight;
  c->m_wMode = m_wMode;
  memcpy(c->m_pattern, m_pattern, sizeof m_pattern);
  c->SetCarrier(m_pCarrier);
}

void CHighlightObject::SetFillColor(COLORREF colour) {
  CAnnotationObject::SetFillColor(colour);
  m_crHighlight = colour;
}

BOOL CHighlightObject::GetHighlightMode(int* pMode) const {
  *pMode = m_wMode;
  return TRUE;
}
BOOL CHighlightObject::SetHighlightMode(int mode) {
  m_wMode = (WORD)mode;
  return TRUE;
}
BOOL CHighlightObject::GetHighlightColor(COLORREF* pColour) const {
  *pColour = m_crHighlight;
  return TRUE;
}
BOOL CHighlightObject::SetHighlightColor(COLORREF colour) {
  m_crHighlight = colour;
  m_crFill = colour;
  if (m_pCarrier != NULL && m_pCarrier->GetColourCount() > 0) {
    BYTE* entry = const_cast<BYTE*>(m_pCarrier->GetBlock()) + m_pCarrier->GetHeaderSize();
    entry[0] = GetBValue(colour);
    entry[1] = GetGValue(colour);
    entry[2] = GetRValue(colour);
#if AFX_WINDOWS_TREE
    m_pCarrier->RebuildPalette();
#endif
  }
  return TRUE;
}

// --------------------------------------------------------------------------- markup fields

void StoreMarkupList(CFile* file, const CObList& objects) {
  CArchive ar(file, CArchive::store, (int)kArchiveBuffer);
  ar << (BYTE)0;
  ar.WriteCount((DWORD)objects.GetCount());
  for (POSITION pos = objects.GetHeadPosition(); pos != NULL;) ar.WriteObject(objects.GetNext(pos));
  ar.Close();
}

void LoadMarkupList(CFile* file, CObList& objects) {
  CArchive ar(file, CArchive::load, (int)kArchiveBuffer);
  CObList loaded;
  try {
    CheckVersion(ar);
    const DWORD n = ar.ReadCount();
    Bound(ar, n, 2);  // each object takes at least its two-byte tag
    for (DWORD i = 0; i < n; ++i) {
      CObject* o = ar.ReadObject(RUNTIME_CLASS(CAnnotationObject));
      if (o != NULL) loaded.AddTail(o);
    }
    ar.Close();
  } catch (CException*) {
    ar.Abort();
    DeleteMarkupList(loaded);
    throw;
  }
  objects.AddTail(&loaded);
}

void DeleteMarkupList(CObList& objects) {
  while (!objects.IsEmpty()) delete objects.RemoveHead();
}
