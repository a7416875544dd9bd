/*
 * Implements the markup shapes that lie over a page: their storage, geometry and copying, and on
 * Windows their drawing, hit testing, placement and in-place text editing. A shape is a list of
 * packed page points with line and fill attributes, and the bounds derived from those points drive
 * resizing and placement. Serialize and CopyTo run the base part first and then add the fields of
 * their own class. DrawShape is the step that painting, tracking and hit testing share, each with
 * its own pen, brush and raster mode. StoreMarkupList and LoadMarkupList carry whole lists, and
 * loading checks counts against the data left before allocating.
 */
#include "markup.h"

#include <math.h>
#include <string.h>

#include <algorithm>

// WriteObject puts these class names into the archive and ReadObject looks them up again, so
// renaming a class makes markup stored earlier unreadable.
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

// Each class level writes a version byte of its own ahead of its fields, so a text object carries
// two: one for the base part and one for the text part. Any value but 0 is refused, because the
// fields after it could not be interpreted.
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
// Dividing the remaining size avoids the overflow that count times unit could cause: with 10000
// bytes left and a unit of 4, a count of 2500 passes and 2501 throws. The limit is only an upper
// estimate, so short reads must still be detected by the code that follows.
void Bound(CArchive& ar, DWORD count, DWORD unit) {
  if (unit && count > Remaining(ar) / unit) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// The framework's string encoding, read with its length bounded by the field.
void ReadBoundedString(CArchive& ar, CString& out) {
  BYTE b;
  ar >> b;
  // The length grows in steps: one byte below 0xFF, else a 16-bit value, and if that is 0xFFFF a
  // 32-bit one. A string of 300 characters starts with FF 2C 01.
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
  // The buffer is released with the count really read, before the check, so the string is in a
  // valid state even when the exception leaves this function.
  out.ReleaseBuffer((int)got);
  if (got != len) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// 16-bit fields widened on reading.
SHORT ReadShort(CArchive& ar) {
  // The cast restores the sign: a font height of -12 is stored as 0xFFF4 and has to come back as
  // -12, not 65524.
  WORD w;
  ar >> w;
  return (SHORT)w;
}

// Multiplies in 64 bits and, for a positive divisor, rounds halves away from zero: 7 * 1 / 2 gives
// (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4. A zero divisor yields 0.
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

// The order and width of the fields are the stored format, so the two branches have to change
// together. Derived classes call this first and append their own version byte and fields.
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
  // Keeps the rotation in quarter turns from 0 to 3 whatever the field holds; a 5 becomes 1.
  m_nRotation &= 3;
}

// The new object has the runtime class of this one, which is what entitles the CopyTo overrides to
// cast their argument without a check.
CAnnotationObject* CAnnotationObject::Clone() const {
  CObject* o = GetRuntimeClass()->CreateObject();
  if (o == NULL) AfxThrowMemoryException();
  CAnnotationObject* c = static_cast<CAnnotationObject*>(o);
  CopyTo(c);
  return c;
}

void CAnnotationObject::CopyTo(CAnnotationObject* c) const {
  // The copy refers to the same page object; the destructor does not free it.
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
// FALSE from these defaults means that the shape has no such attribute, and the output argument is
// left untouched. A caller can therefore ask any object without knowing its class, but has to test
// the result before using the value.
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

// The index is not checked here, so callers must keep it from 0 to one below the number of points.
POINT CAnnotationObject::GetPoint(int i) const {
  POINT p = {PointX(m_points[size_t(i)]), PointY(m_points[size_t(i)])};
  return p;
}

// The result is inclusive: right and bottom are coordinates of real points, so a single point
// gives a box of zero size. An object without points gives all zeros.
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

// Maps every point in proportion from the old bounds to the new: with x bounds 10 to 30 and a
// target of 100 to 140, x 20 becomes 100 + 10 * 40 / 20 = 120. A target whose right lies left of
// its left mirrors the shape. On a flat axis, such as the y of a horizontal line, all points take
// the target's left or top.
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
  // Handles are numbered column by column: 0 to 2 down the left side, 3 and 4 at the top and
  // bottom middle, 5 to 7 down the right side. MoveHandle depends on this numbering.
  static const signed char kX[8] = {0, 0, 0, 1, 1, 2, 2, 2}, kY[8] = {0, 1, 2, 0, 2, 0, 1, 2};
  POINT p = {0, 0};
  if (i < 0 || i > 7) return p;
  p.x = kX[i] == 0 ? b.left : kX[i] == 1 ? mx : b.right;
  p.y = kY[i] == 0 ? b.top : kY[i] == 1 ? my : b.bottom;
  return p;
}

// Moves only the edges that the handle touches: handle 3 changes the top alone, handle 0 the left
// and the top. Dragging an edge past the opposite one leaves the box inverted, and SetBounds then
// mirrors the points.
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

// The handles of a line are its points, so moving one end leaves the other where it is instead of
// scaling the bounds.
int CLineObject::GetHandleCount() const { return (int)m_points.size(); }
POINT CLineObject::GetHandle(int i) const {
  POINT p = {0, 0};
  return i >= 0 && i < (int)m_points.size() ? GetPoint(i) : p;
}
void CLineObject::MoveHandle(int i, POINT p) {
  if (i >= 0 && i < (int)m_points.size()) m_points[size_t(i)] = PackPoint(p.x, p.y);
}

// Swings the box about its top-left corner in quarter turns, exchanging width and height for odd
// ones. A box from (10, 50) to (40, 60) has w 30 and h 10; rotation 1 gives (10, 20) to (20, 50)
// and rotation 3 gives (0, 50) to (10, 80). Each result is stored with its top-left corner as
// point 0 and its bottom-right as point 1.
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

CTextObject::CTextObject() : m_crText(0), m_nPointSize(0) {
  memset(&m_font, 0, sizeof m_font);
#if AFX_WINDOWS_TREE
  m_pLastView = NULL;
  m_pEdit = NULL;
  m_bEditing = FALSE;
#endif
}

void CTextObject::Serialize(CArchive& ar) {
  CAnnotationObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (BYTE)0 << m_strText << (DWORD)m_crText << (WORD)m_nPointSize;
    // The font's LONG members are stored in 16 bits and read back with their sign, so they must
    // lie between -32768 and 32767 to survive a round trip.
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
  // The stored name has a fixed size and may fill the array to its last character; the terminator
  // keeps later string use inside it.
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

CBitmapObject::CBitmapObject() : m_wSizing(0), m_wTransparent(1), m_crTransparent(0xFFFFFF), m_pImage(NULL) {
#if AFX_WINDOWS_TREE
  m_pLastView = NULL;
#endif
}
CBitmapObject::~CBitmapObject() { CImageHolder::Release(m_pImage); }

void CBitmapObject::SetImage(CDib* dib) {
  // The new image is held before the old one is released, so that setting the image already in
  // place cannot drop its last hold. SetCarrier keeps the same order.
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
  // The copy shares the image object instead of duplicating its pixels, and takes its own hold on
  // it because each destructor releases one.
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
// Keeps the colour in step in three places: the highlight colour, the fill colour that Draw paints
// with, and the first colour table entry of the carrier image. That table follows the header
// directly, and its entries are ordered blue, green, red, the reverse of a COLORREF.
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
  // The field is a version byte, a count and then the objects with their class tags. Close flushes
  // the archive's buffer into the file, which stays open for the caller.
  CArchive ar(file, CArchive::store, (int)kArchiveBuffer);
  ar << (BYTE)0;
  ar.WriteCount((DWORD)objects.GetCount());
  for (POSITION pos = objects.GetHeadPosition(); pos != NULL;) ar.WriteObject(objects.GetNext(pos));
  ar.Close();
}

CAnnotationObject* ReadMarkupListEntry(CArchive& ar, std::set<const CObject*>& seen) {
  // ReadObject throws when the stored class is not derived from the one given, so the cast at the
  // end holds.
  CObject* o = ar.ReadObject(RUNTIME_CLASS(CAnnotationObject));
  if (o == NULL) return NULL;
  // An archive can refer back to an object it has already delivered. Listing the same pointer
  // twice would make DeleteMarkupList delete it twice, so a repeat is treated as a damaged field.
  if (!seen.insert(o).second) AfxThrowArchiveException(CArchiveException::badIndex);
  return static_cast<CAnnotationObject*>(o);
}

void LoadMarkupList(CFile* file, CObList& objects) {
  CArchive ar(file, CArchive::load, (int)kArchiveBuffer);
  // Objects collect in a local list first, so a failure half way leaves the caller's list
  // unchanged and frees what was loaded. On success they are appended to what `objects` already
  // holds, and that list then owns them.
  CObList loaded;
  try {
    CheckVersion(ar);
    const DWORD n = ar.ReadCount();
    Bound(ar, n, 2);  // each object takes at least its two-byte tag
    std::set<const CObject*> seen;
    for (DWORD i = 0; i < n; ++i) {
      // A null entry is skipped, so the list can end up shorter than the stored count.
      if (CAnnotationObject* o = ReadMarkupListEntry(ar, seen)) loaded.AddTail(o);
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

#if AFX_WINDOWS_TREE
// ------------------------------------------------------------ drawing and hit testing on screen

namespace {

const int kHandleHalf = 2;  // handles are 5 x 5 window pixels centred on their point

// A turned view can exchange the mapped corners, hence the normalizing. The page bounds include
// their last point while a CRect excludes its right and bottom edges, hence the extra 1.
CRect MappedBounds(const CAnnotationObject* o, const CMarkupView* pv) {
  const RECT b = o->GetBounds();
  const CPoint a = pv->MapPageToClient(CPoint(b.left, b.top)), c = pv->MapPageToClient(CPoint(b.right, b.bottom));
  CRect r(a, c);
  r.NormalizeRect();
  r.right += 1;
  r.bottom += 1;
  return r;
}

// Mapped points of the object.
std::vector<POINT> WindowPoints(const CAnnotationObject* o, const CMarkupView* pv) {
  std::vector<POINT> out;
  out.reserve(size_t(o->GetPointCount()));
  for (int i = 0; i < o->GetPointCount(); ++i) out.push_back(pv->MapPageToClient(o->GetPoint(i)));
  return out;
}

CRect HandleSquare(POINT p) {
  return CRect(p.x - kHandleHalf, p.y - kHandleHalf, p.x + kHandleHalf + 1, p.y + kHandleHalf + 1);
}

}  // namespace

// The X width is measured along the page's x axis, which a quarter-turned view shows vertically;
// the two widths therefore change places for odd rotations.
CSize CAnnotationObject::GetScaledLineWidth(const CMarkupView* pv) const {
  const int wx = pv->ScaleLength(m_wLineWidthX), wy = pv->ScaleLength(m_wLineWidthY);
  return (pv->GetViewRotation() & 1) ? CSize(wy, wx) : CSize(wx, wy);
}

// Spans the box from points 0 and 1 alone, unlike GetViewBounds, which takes in every point.
CRect CAnnotationObject::GetWindowBox(const CMarkupView* pv) const {
  if (m_points.size() < 2) return MappedBounds(this, pv);
  const CPoint a = pv->MapPageToClient(GetPoint(0)), b = pv->MapPageToClient(GetPoint(1));
  CRect r(a, b);
  r.NormalizeRect();
  r.right += 1;
  r.bottom += 1;
  return r;
}

RECT CAnnotationObject::GetViewBounds(const CMarkupView* pv) const { return MappedBounds(this, pv); }

RECT CLineObject::GetViewBounds(const CMarkupView* pv) const {
  // The mapped points describe only the centre of the stroke. The arrow's side reach and half the
  // pen width, rounded up so that 3 adds 2, are added here because Invalidate and HitTest look no
  // further than this rectangle.
  CRect r = MappedBounds(this, pv);
  if (m_bArrow) {
    const int w = pv->ScaleLength(m_wArrowWidth);
    r.InflateRect(w, w);
  }
  const CSize w = GetScaledLineWidth(pv);
  r.InflateRect((w.cx + 1) / 2, (w.cy + 1) / 2);
  return r;
}

RECT CFreehandObject::GetViewBounds(const CMarkupView* pv) const {
  CRect r = MappedBounds(this, pv);
  const CSize w = GetScaledLineWidth(pv);
  r.InflateRect((w.cx + 1) / 2, (w.cy + 1) / 2);
  return r;
}

RECT CPolygonObject::GetViewBounds(const CMarkupView* pv) const {
  CRect r = MappedBounds(this, pv);
  const CSize w = GetScaledLineWidth(pv);
  r.InflateRect((w.cx + 1) / 2, (w.cy + 1) / 2);
  return r;
}

void CAnnotationObject::DrawShape(const CMarkupView*, CDC*) {}

void CAnnotationObject::Draw(const CMarkupView* pv, CDC* dc) {
  const CSize w = GetScaledLineWidth(pv);
  // For shapes drawn inside a box, PS_INSIDEFRAME keeps a wide outline within it, which is why the
  // default GetViewBounds adds nothing for the pen.
  CPen pen(m_bNoOutline ? PS_NULL : PS_INSIDEFRAME, w.cx, m_crLine);
  CBrush brush;
  if (m_bNoFill)
    brush.CreateStockObject(HOLLOW_BRUSH);
  else
    brush.CreateSolidBrush(m_crFill);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  DrawShape(pv, dc);
  // Both old objects go back before the pen and brush leave scope, since GDI cannot delete an
  // object that is still selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  if (m_bNoFill) brush.Detach();  // a stock object is never deleted
}

void CLineObject::DrawShape(const CMarkupView* pv, CDC* dc) {
  if (m_points.size() < 2) return;
  const CPoint a = pv->MapPageToClient(GetPoint(0)), b = pv->MapPageToClient(GetPoint(1));
  dc->MoveTo(a);
  dc->LineTo(b);
  // A thin line's end pixel is drawn too.
  if (m_wLineWidthX <= 1 && m_wLineWidthY <= 1) dc->LineTo(b.x + 1, b.y + 1);
  if (!m_bArrow) return;
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int len = int(sqrt(double(dx) * dx + double(dy) * dy));
  // Two ends on the same pixel give no direction to point the arrow in.
  if (len == 0) return;
  // The tip is the line's end; the other two corners lie L back along the line and W to either
  // side. For a line from (0, 0) to (100, 0) with W 15 and L 30 they are (70, -15) and (70, 15).
  const int W = pv->ScaleLength(m_wArrowWidth), L = pv->ScaleLength(m_wArrowLength);
  POINT tri[3];
  tri[0] = b;
  tri[1].x = b.x + ::MulDiv(W, dy, len) - ::MulDiv(L, dx, len);
  tri[1].y = b.y - ::MulDiv(W, dx, len) - ::MulDiv(L, dy, len);
  tri[2].x = b.x - ::MulDiv(W, dy, len) - ::MulDiv(L, dx, len);
  tri[2].y = b.y + ::MulDiv(W, dx, len) - ::MulDiv(L, dy, len);
  dc->Polygon(tri, 3);
}

void CRectangleObject::DrawShape(const CMarkupView* pv, CDC* dc) { dc->Rectangle(GetWindowBox(pv)); }

void CRoundRectObject::DrawShape(const CMarkupView* pv, CDC* dc) {
  const CRect r = GetWindowBox(pv);
  int cw = pv->ScaleLength(m_wCornerWidth), ch = pv->ScaleLength(m_wCornerHeight);
  if (pv->GetViewRotation() & 1) std::swap(cw, ch);
  dc->RoundRect(r.left, r.top, r.right, r.bottom, cw, ch);
}

void CEllipseObject::DrawShape(const CMarkupView* pv, CDC* dc) { dc->Ellipse(GetWindowBox(pv)); }

void CFreehandObject::DrawShape(const CMarkupView* pv, CDC* dc) {
  std::vector<POINT> pts = WindowPoints(this, pv);
  if (!pts.empty()) dc->Polyline(pts.data(), int(pts.size()));
}

void CPolygonObject::DrawShape(const CMarkupView* pv, CDC* dc) {
  std::vector<POINT> pts = WindowPoints(this, pv);
  // Two points enclose no area, so a polygon that has not yet got its third is shown as an open
  // line.
  if (pts.size() >= 3)
    dc->Polygon(pts.data(), int(pts.size()));
  else if (!pts.empty())
    dc->Polyline(pts.data(), int(pts.size()));
}

// R2_NOT inverts the pixels under the outline, so a second call with unchanged points and view
// erases the first. The null brush keeps the interior from being inverted. Anyone moving the shape
// must therefore call this before and after the change.
void CAnnotationObject::DrawTracking(const CMarkupView* pv, CDC* dc) {
  const int oldRop = dc->SetROP2(R2_NOT);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const CSize w = GetScaledLineWidth(pv);
  CPen pen(PS_SOLID, w.cx, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  DrawShape(pv, dc);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  dc->SetROP2(oldRop);
}

void CAnnotationObject::DrawTrackingVertex(const CMarkupView* pv, CDC* dc, int) { DrawTracking(pv, dc); }

namespace {

void DrawSegments(const CMarkupView* pv, CDC* dc, const CAnnotationObject* o, const std::vector<int>& idx) {
  const int oldRop = dc->SetROP2(R2_NOT);
  const CSize w = o->GetScaledLineWidth(pv);
  CPen pen(PS_SOLID, w.cx, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  std::vector<POINT> pts;
  for (int i : idx) pts.push_back(pv->MapPageToClient(o->GetPoint(i)));
  if (!pts.empty()) dc->Polyline(pts.data(), int(pts.size()));
  dc->SelectObject(oldPen);
  dc->SetROP2(oldRop);
}

}  // namespace

void CFreehandObject::DrawTrackingVertex(const CMarkupView* pv, CDC* dc, int i) {
  const int n = GetPointCount();
  if (i < 0 || i >= n) return;
  // Only the segments that meet at the moved vertex are inverted. At an end the index is clamped,
  // so vertex 0 gives points 0, 0, 1 and the doubled point adds no segment.
  DrawSegments(pv, dc, this, {std::max(i - 1, 0), i, std::min(i + 1, n - 1)});
}

void CPolygonObject::DrawTrackingVertex(const CMarkupView* pv, CDC* dc, int i) {
  const int n = GetPointCount();
  if (i < 0 || i >= n) return;
  // The outline is closed, so neighbours wrap around: vertex 0 of 4 gives points 3, 0, 1. With two
  // points both neighbours are the same one, and adding it again would run back over the segment
  // just inverted.
  std::vector<int> idx = {(i + n - 1) % n, i};
  if (n > 2) idx.push_back((i + 1) % n);
  DrawSegments(pv, dc, this, idx);
}

void CAnnotationObject::DrawHandles(const CMarkupView* pv, CDC* dc) {
  for (int i = 0; i < GetHandleCount(); ++i) {
    const CRect r = HandleSquare(pv->MapPageToClient(GetHandle(i)));
    // Inverting makes drawing and removing the same operation, so calls have to come in pairs with
    // the geometry unchanged between them.
    dc->InvertRect(&r);
  }
}

// When the box is small enough for handles to overlap, the lowest index wins. The result is -1
// when no handle is hit.
int CAnnotationObject::HitHandle(const CMarkupView* pv, POINT p) {
  for (int i = 0; i < GetHandleCount(); ++i)
    if (HandleSquare(pv->MapPageToClient(GetHandle(i))).PtInRect(p)) return i;
  return -1;
}

BOOL CAnnotationObject::SetHandleCursor(const CMarkupView* pv, int i) {
  if (i < 0 || i >= GetHandleCount()) return FALSE;
  const CPoint p = pv->MapPageToClient(GetHandle(i));
  const CRect box = GetWindowBox(pv);
  // The cursor follows from where the handle appears in the window, not from its index, because a
  // turned view shows the page's top-left handle at another corner. The right and bottom tests
  // subtract 1 because the box excludes those edges.
  const int col = p.x <= box.left ? 0 : p.x >= box.right - 1 ? 2 : 1;
  const int row = p.y <= box.top ? 0 : p.y >= box.bottom - 1 ? 2 : 1;
  UINT id;
  LPCTSTR fallback;
  if (col != 1 && row != 1) {
    id = (col == row) ? 30983 : 30984;  // top-left or bottom-right; top-right or bottom-left
    fallback = col == row ? IDC_SIZENWSE : IDC_SIZENESW;
  } else if (col == 1) {
    id = 30985, fallback = IDC_SIZENS;
  } else {
    id = 30986, fallback = IDC_SIZEWE;
  }
  // The application's own cursor is preferred; the system cursor steps in when there is no
  // application object or the resource does not load.
  HCURSOR h = AfxGetApp() != NULL ? AfxGetApp()->LoadCursor(id) : NULL;
  ::SetCursor(h != NULL ? h : ::LoadCursor(NULL, fallback));
  return TRUE;
}

BOOL CLineObject::SetHandleCursor(const CMarkupView*, int i) {
  if (i < 0 || i >= GetHandleCount()) return FALSE;
  HCURSOR h = AfxGetApp() != NULL ? AfxGetApp()->LoadCursor(30987) : NULL;
  ::SetCursor(h != NULL ? h : ::LoadCursor(NULL, IDC_CROSS));
  return TRUE;
}

void CAnnotationObject::Invalidate(const CMarkupView* pv) {
  CWnd* wnd = pv->GetViewWindow();
  if (wnd->GetSafeHwnd() == NULL) return;
  CRect r = GetViewBounds(pv);
  // Handles reach 2 pixels beyond the outermost points, so the area grows by as much to repaint
  // them too.
  r.InflateRect(2, 2);
  wnd->InvalidateRect(&r, TRUE);
}

// HitTest clears m_bNoFill before it asks, so there the square is the single pixel under the
// pointer. Lines and freehand strokes override this with 3 x 3 pixels, as a thin stroke would
// otherwise be hard to hit.
RECT CAnnotationObject::GetHitRect(POINT p) const {
  const int g = m_bNoFill ? 1 : 0;
  return CRect(p.x - g, p.y - g, p.x + g + 1, p.y + g + 1);
}

RECT CLineObject::GetHitRect(POINT p) const { return CRect(p.x - 1, p.y - 1, p.x + 2, p.y + 2); }

RECT CFreehandObject::GetHitRect(POINT p) const { return CRect(p.x - 1, p.y - 1, p.x + 2, p.y + 2); }

BOOL CAnnotationObject::HitTest(const CMarkupView* pv, POINT p) {
  // Every object is hit inside its outline, as if it were filled.
  const BYTE noFill = m_bNoFill;
  m_bNoFill = 0;
  // Draws the shape in black on a monochrome bitmap that covers just the overlap of the hit square
  // and the shape's bounds, then looks for a black pixel. The test thus follows the real outline,
  // and at most a few pixels are examined. No overlap, or a bitmap that cannot be created, counts
  // as a miss.
  CRect hit(GetHitRect(p)), bounds(GetViewBounds(pv)), r;
  BOOL found = FALSE;
  if (r.IntersectRect(&hit, &bounds)) {
    CDC mem;
    CBitmap bits;
    if (mem.CreateCompatibleDC(NULL) && bits.CreateBitmap(r.Width(), r.Height(), 1, 1, NULL)) {
      CBitmap* old = mem.SelectObject(&bits);
      mem.PatBlt(0, 0, r.Width(), r.Height(), WHITENESS);
      // Shifts the origin so that the window coordinates used by DrawShape land in the small
      // bitmap. It is set back before GetPixel, which reads from 0.
      mem.SetViewportOrg(-r.left, -r.top);
      const CSize w = GetScaledLineWidth(pv);
      CPen pen(m_bNoOutline ? PS_NULL : PS_INSIDEFRAME, w.cx, RGB(0, 0, 0));
      CBrush brush(RGB(0, 0, 0));
      CPen* oldPen = mem.SelectObject(&pen);
      CBrush* oldBrush = mem.SelectObject(&brush);
      DrawShape(pv, &mem);
      mem.SelectObject(oldBrush);
      mem.SelectObject(oldPen);
      mem.SetViewportOrg(0, 0);
      for (int y = 0; y < r.Height() && !found; ++y)
        for (int x = 0; x < r.Width() && !found; ++x)
          if (mem.GetPixel(x, y) == RGB(0, 0, 0)) found = TRUE;
      mem.SelectObject(old);
    }
  }
  // Must be reached on every normal path, since the flag was changed on the live object and Draw
  // depends on it.
  m_bNoFill = noFill;
  return found;
}

BOOL CAnnotationObject::RealizePalette(CDC*, BOOL, int*) { return FALSE; }

// FALSE means that there is no palette to realize, and *pChanged is then left alone. Otherwise it
// receives the count returned by GDI, and the previous palette is selected back.
BOOL CBitmapObject::RealizePalette(CDC* dc, BOOL background, int* pChanged) {
  CPalette* pal = m_pImage != NULL ? m_pImage->GetPalette() : NULL;
  if (pal == NULL || pal->GetSafeHandle() == NULL) return FALSE;
  CPalette* old = dc->SelectPalette(pal, background);
  const UINT n = dc->RealizePalette();
  if (pChanged != NULL) *pChanged = int(n);
  dc->SelectPalette(old, TRUE);
  return TRUE;
}

void CAnnotationObject::PlaceRotated(const CMarkupView* pv, int sourceRotation) {
  // The number of quarter turns by which this view is ahead of the one the object came from; the
  // mask turns a difference of -1 into 3.
  const int turns = (pv->GetViewRotation() - sourceRotation) & 3;
  m_nRotation = BYTE((m_nRotation + turns) & 3);
  const CPoint A = pv->GetVisibleTopLeftPage();
  const CSize page = pv->GetPageSize();
  const int W = page.cx, H = page.cy;
  const RECT before = GetBounds();
  // Turns the points within the page first, which gives the shape its new orientation. On a page
  // 100 wide and 200 high, one turn takes (10, 20) to (20, 200 - 10 - 1) = (20, 189). The position
  // is settled afterwards.
  for (DWORD& p : m_points) {
    const int x = PointX(p), y = PointY(p);
    switch (turns) {
      case 1: p = PackPoint(y, H - x - 1); break;
      case 2: p = PackPoint(W - x - 1, H - y - 1); break;
      case 3: p = PackPoint(W - y - 1, x); break;
      default: break;
    }
  }
  const RECT mapped = GetBounds();
  // The bounds are inclusive, and A is a pixel of the page: a point that the source view
  // showed at the group's corner lands on A itself (for a turned view, A is the page's last
  // row or column there, so nothing lands beyond the page).
  CPoint tl;
  // Sets the shape as far from the visible corner A as it was from the source view's corner. With
  // one turn, A at (0, 199) and old bounds of 10 to 30 by 20 to 50, the new top-left is (0 + 20,
  // 199 - 30) = (20, 169).
  switch (turns) {
    case 1: tl = CPoint(A.x + before.top, A.y - before.right); break;
    case 2: tl = CPoint(A.x - before.right, A.y - before.bottom); break;
    case 3: tl = CPoint(A.x - before.bottom, A.y + before.left); break;
    default: tl = CPoint(A.x + before.left, A.y + before.top); break;
  }
  // Lines and freehand shapes keep their drawn direction; only the place moves.
  const RECT target = {tl.x, tl.y, tl.x + (mapped.right - mapped.left), tl.y + (mapped.bottom - mapped.top)};
  // The target has the size of the turned bounds, so SetBounds only shifts the points here and
  // scales nothing.
  SetBounds(target);
  // Two-point boxes put their corners in order; the points of freehand lines and polygons
  // are the shape itself and stay as mapped.
  if (IsKindOf(RUNTIME_CLASS(CRectangleObject)) && m_points.size() == 2) {
    const RECT b = GetBounds();
    m_points[0] = PackPoint(b.left, b.top);
    m_points[1] = PackPoint(b.right, b.bottom);
  }
}

void CBitmapObject::PlaceRotated(const CMarkupView* pv, int sourceRotation) {
  CAnnotationObject::PlaceRotated(pv, sourceRotation);
  // The image is passed the view's own rotation, not the relative turn computed for the points;
  // Draw passes the same value.
  if (m_pImage != NULL) m_pImage->Rotate(pv->GetViewRotation());
}

void CHighlightObject::PlaceRotated(const CMarkupView* pv, int sourceRotation) {
  CAnnotationObject::PlaceRotated(pv, sourceRotation);
  if (m_pCarrier != NULL) m_pCarrier->Rotate(pv->GetViewRotation());
}

void CHighlightObject::Draw(const CMarkupView* pv, CDC* dc) {
  // Mode 1 combines colours with OR, other modes with AND. For a yellow fill, AND turns white
  // paper yellow and leaves black text black, while OR turns black yellow and leaves white as it
  // is.
  const int old = dc->SetROP2(m_wMode == 1 ? R2_MERGEPEN : R2_MASKPEN);
  CAnnotationObject::Draw(pv, dc);
  dc->SetROP2(old);
}

namespace {

BOOL IsBreak(TCHAR c) { return c == '\r' || c == '\n'; }

}  // namespace

void CTextObject::Draw(const CMarkupView* pv, CDC* dc) {
  CAnnotationObject::Draw(pv, dc);
  // Compensate later needs a view to invalidate, and this is the one it uses.
  m_pLastView = pv;
  if (m_strText.IsEmpty() || m_points.size() < 2) return;
  const int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_crText);
  // The turn of the text as seen in this view; odd values mean that it runs vertically in the
  // window.
  const int t = (pv->GetViewRotation() - m_nRotation) & 3;
  LOGFONT shown = m_font;
  shown.lfHeight = pv->ScaleLength(m_font.lfHeight);
  // At a small zoom the scaled height can round to 0, which GDI takes as a request for its default
  // height; -1 keeps the text tiny instead.
  if (m_font.lfHeight < 0 && shown.lfHeight == 0) shown.lfHeight = -1;
  // GDI counts these angles in tenths of a degree anticlockwise, so one turn becomes (-1 & 3) *
  // 900 = 2700.
  shown.lfEscapement = shown.lfOrientation = ((-t) & 3) * 900;
  CFont display, reference;
  display.CreateFontIndirect(&shown);
  // Lines are broken with this unscaled font against the unzoomed box, so the words on each line
  // do not depend on the zoom.
  reference.CreateFontIndirect(&m_font);

  // The window box and the page box (the same points rotated as shown, without zoom).
  CRect wbox = GetWindowBox(pv);
  const CPoint pa = pv->MapPageToClientUnzoomed(GetPoint(0)), pb = pv->MapPageToClientUnzoomed(GetPoint(1));
  CRect pbox(pa, pb);
  pbox.NormalizeRect();
  pbox.right += 1;
  pbox.bottom += 1;
  if (!m_bNoOutline) {
    const CSize w = GetScaledLineWidth(pv);
    wbox.DeflateRect(w.cx, w.cy);
    const int ux = (pv->GetViewRotation() & 1) ? m_wLineWidthY : m_wLineWidthX;
    const int uy = (pv->GetViewRotation() & 1) ? m_wLineWidthX : m_wLineWidthY;
    pbox.DeflateRect(ux, uy);
  }
  wbox.DeflateRect(2, 2);
  pbox.DeflateRect(2, 2);
  dc->IntersectClipRect(&wbox);
  // Vertical text has the height of the box as its line length.
  const int pageAvail = (t & 1) ? pbox.Height() : pbox.Width();
  const int winAvail = (t & 1) ? wbox.Height() : wbox.Width();

  CFont* old = dc->SelectObject(&reference);
  TEXTMETRIC tmRef, tmShown;
  dc->GetTextMetrics(&tmRef);
  // This is the character that SetTextJustification widens, so words must be split at the same
  // one.
  const TCHAR sep = tmRef.tmBreakChar ? TCHAR(tmRef.tmBreakChar) : TCHAR(' ');
  const int refHeight = dc->GetTextExtent(_T("ABC"), 3).cy;
  dc->SelectObject(&display);
  dc->GetTextMetrics(&tmShown);
  const int shownHeight = dc->GetTextExtent(_T("abc"), 3).cy;

  // Start corner and the direction in which lines advance, by the relative turn.
  CPoint pos;
  CSize advance;
  switch (t) {
    case 1: pos = CPoint(wbox.right, wbox.top), advance = CSize(-1, 0); break;
    case 2: pos = CPoint(wbox.right, wbox.bottom), advance = CSize(0, -1); break;
    case 3: pos = CPoint(wbox.left, wbox.bottom), advance = CSize(1, 0); break;
    default: pos = CPoint(wbox.left, wbox.top), advance = CSize(0, 1); break;
  }

  const CString& s = m_strText;
  const int n = s.GetLength();
  int i = 0;
  // Leaves the reference font selected, so the display font has to be chosen again before window
  // text is measured or drawn.
  auto pageWidth = [&](int from, int to) {
    dc->SelectObject(&reference);
    return to > from ? dc->GetTextExtent(LPCTSTR(s) + from, to - from).cx : 0;
  };
  // Allows at most one pass more than there are characters, which ends the loop even if a pass
  // should consume nothing.
  for (int guard = 0; i < n && guard <= n; ++guard) {
    while (i < n && s[i] == sep) ++i;
    if (i >= n) break;
    // Take words while they fit.
    const int start = i;
    int end = i, words = 0, measure = 0;
    // Each round adds one word with the separators before it and measures again from the start of
    // the line. With 100 available and widths of 30, 65 and 110 after one, two and three words,
    // the third is rejected and the line ends after the second.
    for (;;) {
      int j = end;
      while (j < n && s[j] == sep) ++j;
      int k = j;
      while (k < n && s[k] != sep && !IsBreak(s[k])) ++k;
      const int m = pageWidth(start, k);
      ++words;
      if (m > pageAvail && words > 1) {
        --words;  // the line ends before the word that overflowed
        break;
      }
      end = k;
      measure = m;
      if (m > pageAvail) {
        // A single word too long for the box is cut to what fits, one character at least.
        while (end - start > 1 && pageWidth(start, end) > pageAvail) --end;
        measure = pageWidth(start, end);
        break;
      }
      if (m >= pageAvail || k >= n || IsBreak(s[k])) break;
    }
    const int len = end - start;
    if (len > 0) {
      dc->SelectObject(&display);
      const int winMeasure = dc->GetTextExtent(LPCTSTR(s) + start, len).cx;
      int breaks = 0;
      for (int k = start; k < end; ++k)
        if (s[k] == sep) ++breaks;
      // Spreads the difference between scaled layout and real window width over the separators.
      // With 100 available and 65 used on the page, zoom 2 leaves a slack of 70; if the window
      // offers 200 and the text takes 126, the separators share 200 - 126 - 70 = 4 pixels. A
      // negative result becomes 0. The setting stays in the DC, so it is cleared after the
      // TextOut.
      if (words > 1 && breaks > 0) {
        // The window line keeps the page layout's proportions at every zoom.
        const int slack = pv->ScaleLength(pageAvail - measure);
        ::SetTextJustification(dc->GetSafeHdc(), std::max(0, winAvail - winMeasure - slack), breaks);
      }
      dc->TextOut(pos.x, pos.y, LPCTSTR(s) + start, len);
      ::SetTextJustification(dc->GetSafeHdc(), 0, 0);
    }
    i = end;
    // Line breaks: CR or LF each count one; one directly followed by another is taken with it.
    int count = 0;
    while (i < n && s[i] == sep) ++i;
    // Pairs are consumed together, so "\r\n" advances one line and "\r\n\r\n" two.
    while (i < n && IsBreak(s[i])) {
      ++count;
      i += (i + 1 < n && IsBreak(s[i + 1])) ? 2 : 1;
    }
    // A line that ended because the text was wrapped has no break character but still moves on by
    // one line.
    if (count == 0) count = 1;
    const int step = count * (len > 0 ? tmShown.tmHeight : shownHeight);
    pos.x += advance.cx * step;
    pos.y += advance.cy * step;
    (void)refHeight;
  }
  dc->SelectObject(old);
  dc->RestoreDC(saved);
}

void CBitmapObject::Draw(const CMarkupView* pv, CDC* dc) {
  CAnnotationObject::Draw(pv, dc);
  m_pLastView = pv;
  if (m_pImage == NULL || m_pImage->IsEmpty()) return;
  CPalette* pal = m_pImage->GetPalette();
  CPalette* oldPal = NULL;
  if (pal != NULL && pal->GetSafeHandle() != NULL) {
    oldPal = dc->SelectPalette(pal, TRUE);
    dc->RealizePalette();
  }
  // Has to come before the width and height are read, as the source and target rectangles below
  // are worked out in the view's orientation.
  m_pImage->Rotate(pv->GetViewRotation());
  CRect dest = GetWindowBox(pv);
  if (!m_bNoOutline) {
    const CSize w = GetScaledLineWidth(pv);
    dest.DeflateRect(std::max<int>(w.cx, 1), std::max<int>(w.cy, 1));
  }
  const int iw = m_pImage->GetWidth(), ih = m_pImage->GetHeight();
  CRect src(0, 0, iw, ih);  // top-down image coordinates
  const int rot = pv->GetViewRotation() & 3;
  // Any other mode leaves src and dest whole, which stretches the full image over the box.
  if (m_wSizing == 0 || m_wSizing == 1) {
    CSize size;
    if (m_wSizing == 0) {
      // Natural size, cropped to the box (in page pixels).
      const RECT b = GetBounds();
      // The outline takes its width on both sides, and the 1 added below makes up for the
      // inclusive bounds: 10 to 109 with a line width of 1 leaves 99 - 2 + 1 = 98 pixels.
      const int lw = m_bNoOutline ? 0 : 2 * m_wLineWidthX, lh = m_bNoOutline ? 0 : 2 * m_wLineWidthY;
      CSize box(b.right - b.left - lw + 1, b.bottom - b.top - lh + 1);
      if (rot & 1) std::swap(box.cx, box.cy);
      src.right = std::min<int>(iw, box.cx);
      src.bottom = std::min<int>(ih, box.cy);
      size = CSize(pv->ScaleLength(src.Width()), pv->ScaleLength(src.Height()));
    } else {
      // Fit inside the box, keeping the image's proportions.
      size = dest.Size();
      if (iw > 0 && ih > 0) {
        // Compares the two proportions by cross-multiplying in 64 bits, without rounding. A 200 x
        // 100 box and a 100 x 100 image give 20000 > 10000, so the height limits and the width
        // becomes 100.
        if ((long long)dest.Width() * ih > (long long)dest.Height() * iw)
          size.cx = ::MulDiv(dest.Height(), iw, ih);
        else
          size.cy = ::MulDiv(dest.Width(), ih, iw);
      }
    }
    size.cx = std::min<int>(size.cx, dest.Width());
    size.cy = std::min<int>(size.cy, dest.Height());
    // The shrunk picture stays at the corner where the page's top-left corner is shown.
    switch (rot) {
      case 1: dest = CRect(dest.right - size.cx, dest.top, dest.right, dest.top + size.cy); break;
      case 2: dest = CRect(dest.right - size.cx, dest.bottom - size.cy, dest.right, dest.bottom); break;
      case 3: dest = CRect(dest.left, dest.bottom - size.cy, dest.left + size.cx, dest.bottom); break;
      default: dest = CRect(dest.left, dest.top, dest.left + size.cx, dest.top + size.cy); break;
    }
  }
  // Dropping pixels instead of blending them keeps the mask of the first transparent pass purely
  // black and white when the image is shrunk.
  const int oldStretch = dc->SetStretchBltMode(COLORONCOLOR);
  const BYTE* block = m_pImage->GetBlock();
  const int headerSize = m_pImage->GetHeaderSize(), colours = m_pImage->GetColourCount();
  // A private copy of the header and colour table, because the transparent passes rewrite the
  // colours and the image itself may be shared.
  std::vector<BYTE> info(block, block + headerSize + size_t(colours) * 4);
  const BYTE* bits = m_pImage->GetBits();
  // Source rectangles of a bottom-up image are counted from its bottom row.
  const int srcY = ih - src.bottom;
  auto blt = [&](DWORD rop) {
    ::StretchDIBits(dc->GetSafeHdc(), dest.left, dest.top, dest.Width(), dest.Height(), src.left, srcY, src.Width(),
                    src.Height(), bits, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, rop);
  };
  BOOL transparent = FALSE;
  // Transparency works through the colour table, so images without one are drawn opaque, as are
  // those whose table lacks the transparent colour.
  if (m_wTransparent && colours > 0) {
    for (int k = 0; k < colours; ++k)
      if (RGB(info[headerSize + 4 * k + 2], info[headerSize + 4 * k + 1], info[headerSize + 4 * k]) == m_crTransparent)
        transparent = TRUE;
  }
  if (transparent) {
    const std::vector<BYTE> table(info.begin() + headerSize, info.end());
    // The first pass ANDs a mask in which transparent entries are white and the rest black: the
    // background survives under the former and is cleared under the latter. The second pass ORs
    // the real colours into the cleared pixels, with transparent entries black so that they add
    // nothing. The saved table is needed because the first pass has overwritten the colours.
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < colours; ++k) {
        BYTE* e = &info[size_t(headerSize + 4 * k)];
        const BOOL isTransparent = RGB(table[4 * k + 2], table[4 * k + 1], table[4 * k]) == m_crTransparent;
        if (pass == 0) {
          const BYTE v = isTransparent ? 255 : 0;
          e[0] = e[1] = e[2] = v;
        } else if (isTransparent) {
          e[0] = e[1] = e[2] = 0;
        } else {
          e[0] = table[4 * k], e[1] = table[4 * k + 1], e[2] = table[4 * k + 2];
        }
      }
      blt(pass == 0 ? SRCAND : SRCPAINT);
    }
  } else {
    blt(SRCCOPY);
  }
  dc->SetStretchBltMode(oldStretch);
  if (oldPal != NULL) dc->SelectPalette(oldPal, TRUE);
}

// ------------------------------------------------------------------------ in-place editing

void (*CAnnotationObject::s_pfnObjectChanged)(CAnnotationObject*) = NULL;

BOOL CAnnotationObject::BeginEdit(const CMarkupView*) { return FALSE; }
void CAnnotationObject::EndEdit() {}
CWnd* CAnnotationObject::GetEditWindow() const { return NULL; }

BEGIN_MESSAGE_MAP(CTextObject, CRectangleObject)
  ON_COMMAND(57643, OnEditUndo)
  ON_UPDATE_COMMAND_UI(57643, OnUpdateEditUndo)
  ON_COMMAND(57635, OnEditCut)
  ON_UPDATE_COMMAND_UI(57635, OnUpdateEditSelection)
  ON_COMMAND(57634, OnEditCopy)
  ON_UPDATE_COMMAND_UI(57634, OnUpdateEditSelection)
  ON_COMMAND(57632, OnEditClear)
  ON_UPDATE_COMMAND_UI(57632, OnUpdateEditSelection)
  ON_COMMAND(57637, OnEditPaste)
  ON_UPDATE_COMMAND_UI(57637, OnUpdateEditPaste)
END_MESSAGE_MAP()

CTextObject::~CTextObject() {
  if (m_pEdit != NULL) {
    m_pEdit->DestroyWindow();
    delete m_pEdit;
  }
}

void CTextObject::DrawHandles(const CMarkupView* pv, CDC* dc) {
  if (!m_bEditing) CRectangleObject::DrawHandles(pv, dc);
}

// Keeps the text area the same size when the outline changes. The outline lies on both sides, so
// the second corner moves by twice the difference: going from width 1 to 3 moves it by 4. The old
// area is invalidated before the move. An object that has had no view yet is left as it is.
void CTextObject::Compensate(int delta) {
  if (m_points.size() < 2 || m_pLastView == NULL || delta == 0) return;
  Invalidate(m_pLastView);
  const POINT p = GetPoint(1);
  m_points[1] = PackPoint(p.x + 2 * delta, p.y + 2 * delta);
}

void CTextObject::SetNoOutline(int noOutline) {
  noOutline = noOutline ? 1 : 0;
  // Without this exit, repeating the same setting would shift the corner again.
  if (noOutline == m_bNoOutline) return;
  const int width = m_wLineWidthX;
  m_bNoOutline = BYTE(noOutline);
  Compensate(noOutline ? -width : width);
}

void CTextObject::SetLineWidth(int width) {
  const int old = m_wLineWidthX;
  CRectangleObject::SetLineWidth(width);
  // A hidden outline takes no room, so a new width then changes nothing in the box.
  if (!m_bNoOutline) Compensate(width - old);
}

BOOL CTextObject::BeginEdit(const CMarkupView* pv) {
  CWnd* view = pv->GetViewWindow();
  if (view->GetSafeHwnd() == NULL || m_bEditing) return FALSE;
  CRect box = GetWindowBox(pv);
  if (!m_bNoOutline) {
    const CSize w = GetScaledLineWidth(pv);
    box.DeflateRect(w.cx, w.cy);
  }
  // The edit control shows its text upright, so for a quarter turn the box exchanges its sides:
  // 100 x 40 around (200, 100) becomes 180 to 220 by 50 to 150.
  if ((pv->GetViewRotation() - m_nRotation) & 1) {
    // Turned against the view: the box turns about its centre and stays inside the view.
    const CPoint c = box.CenterPoint();
    box = CRect(c.x - box.Height() / 2, c.y - box.Width() / 2, c.x - box.Height() / 2 + box.Height(),
                c.y - box.Width() / 2 + box.Width());
    CRect client;
    view->GetClientRect(&client);
    // Right and bottom are corrected before left and top, so a box larger than the view ends up
    // with its top-left corner visible.
    if (box.right > client.right) box.OffsetRect(client.right - box.right, 0);
    if (box.bottom > client.bottom) box.OffsetRect(0, client.bottom - box.bottom);
    if (box.left < client.left) box.OffsetRect(client.left - box.left, 0);
    if (box.top < client.top) box.OffsetRect(0, client.top - box.top);
  }
  CEdit* edit = new CEdit;
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE, box, view, 1)) {
    delete edit;
    return FALSE;
  }
  // Set only after the window exists, so a failed Create leaves the object out of editing mode.
  m_pEdit = edit;
  m_bEditing = TRUE;
  m_pLastView = pv;
  Invalidate(pv);
  LOGFONT lf = m_font;
  lf.lfHeight = pv->ScaleLength(m_font.lfHeight);
  lf.lfEscapement = lf.lfOrientation = 0;
  // The control uses this font without owning it, so it is a member that lasts until EndEdit; an
  // earlier font is deleted before the new one is created.
  m_editFont.DeleteObject();
  m_editFont.CreateFontIndirect(&lf);
  edit->SetFont(&m_editFont);
  edit->SetWindowText(m_strText);
  edit->SetFocus();
  return TRUE;
}

// The text is fetched before the window is destroyed, and the font goes after the control that
// used it. The callback comes last, so it finds the new text in place and GetEditWindow already
// returning NULL. A call outside editing does nothing.
void CTextObject::EndEdit() {
  if (!m_bEditing || m_pEdit == NULL) return;
  m_pEdit->GetWindowText(m_strText);
  m_pEdit->DestroyWindow();
  delete m_pEdit;
  m_pEdit = NULL;
  m_editFont.DeleteObject();
  m_bEditing = FALSE;
  if (s_pfnObjectChanged != NULL) s_pfnObjectChanged(this);
}

CWnd* CTextObject::GetEditWindow() const { return m_bEditing ? m_pEdit : NULL; }

// The editing commands are passed on to the edit control, and each handler tests for it because a
// command can also arrive when no editing is under way.
void CTextObject::OnEditUndo() {
  if (m_pEdit != NULL) m_pEdit->SendMessage(EM_UNDO);
}
void CTextObject::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pEdit != NULL && m_pEdit->CanUndo()); }
void CTextObject::OnEditCut() {
  if (m_pEdit != NULL) m_pEdit->SendMessage(WM_CUT);
}
void CTextObject::OnEditCopy() {
  if (m_pEdit != NULL) m_pEdit->SendMessage(WM_COPY);
}
void CTextObject::OnEditClear() {
  if (m_pEdit != NULL) m_pEdit->SendMessage(WM_CLEAR);
}
void CTextObject::OnUpdateEditSelection(CCmdUI* pCmdUI) {
  int a = 0, b = 0;
  // Equal start and end positions mean an empty selection, for which cut, copy and clear stay
  // disabled.
  if (m_pEdit != NULL) m_pEdit->GetSel(a, b);
  pCmdUI->Enable(m_pEdit != NULL && a != b);
}
void CTextObject::OnEditPaste() {
  if (m_pEdit != NULL) m_pEdit->SendMessage(WM_PASTE);
}
void CTextObject::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pEdit != NULL && ::IsClipboardFormatAvailable(CF_TEXT));
}
#endif
