/*
 * Reads and writes two-colour pages held as bitmap or PCX files, converting between packed pixel
 * rows and lines given as run boundaries with a value for each run. The file filters check the
 * header into m_format when an existing file is attached; for a new file they reserve the header's
 * room in BeginPageData and fill it in at Detach, when the length is known. The data filters take
 * their stride, white byte and row order from that format. ReadLine and WriteLine are shared by
 * both kinds of file and reach the file through SeekLine, ReadRowBytes and WriteRowBytes, which
 * the PCX filter overrides to run-length code its rows.
 */
#include "bmpfilter.h"

#include "lebytes.h"

#include <limits.h>
#include <string.h>

#include <vector>

IMPLEMENT_DYNAMIC(CImageFileFilter, CFileFilter)
IMPLEMENT_DYNCREATE(CBmpFileFilter, CImageFileFilter)
IMPLEMENT_DYNCREATE(CPcxFileFilter, CImageFileFilter)
IMPLEMENT_DYNCREATE(CBmpDataFilter, CDataFilter)
IMPLEMENT_DYNCREATE(CPcxDataFilter, CBmpDataFilter)

namespace {

// Widest and tallest pages the filters take: far beyond any page, small enough that row
// sizes stay within 32 bits.
constexpr int kMaxWidth = 1 << 20;
constexpr int kMaxHeight = 1 << 20;

using lebytes::Put16;
using lebytes::Put32;
using lebytes::U16;
using lebytes::U32;

// Being noreturn, it lets ReadHeader end a branch here without setting width, bits and the other
// locals that are used further down.
[[noreturn]] void Refuse() { AfxThrowArchiveException(CArchiveException::badIndex); }

// 2 to the power of the bits, as the 16-bit colour count of the file formats holds it.
int ColoursOf(unsigned bits) { return bits >= 16 ? 0 : (1 << bits) & 0xFFFF; }

// Rounded like the system's MulDiv.
int RoundedMulDiv(int a, int b, int c) {
  // The product is formed in 64 bits so that it cannot overflow. Half the divisor is added before
  // dividing: 196 * 10000 / 254 is 7716.5 and gives 7717.
  const long long p = (long long)a * b;
  return int((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

// Sets the bits of pixels [from, to) of a row, most significant bit first.
void SetBits(BYTE* row, int from, int to) {
  // An empty range must leave here, since the index of the last byte is taken from to - 1. For [3,
  // 12) the first byte gets 0x1F and the second 0xF0.
  if (from >= to) return;
  int a = from >> 3;
  const int b = (to - 1) >> 3;
  const BYTE first = BYTE(0xFF >> (from & 7));
  const BYTE last = BYTE(0xFF << (7 - ((to - 1) & 7)));
  // When both ends fall in one byte the two masks are combined; setting them one after the other
  // would colour pixels outside the range.
  if (a == b) {
    row[a] |= first & last;
    return;
  }
  row[a++] |= first;
  while (a < b) row[a++] = 0xFF;
  row[b] |= last;
}

}  // namespace

// ------------------------------------------------------------------------- CImageFileFilter

CImageFileFilter::CImageFileFilter() : m_dwDataOffset(0), m_bHeaderChanged(FALSE) {}
CImageFileFilter::~CImageFileFilter() {}

BOOL CImageFileFilter::HasCapability(int code) { return code == FILTER_CAN_OPEN || code == FILTER_CAN_SAVE; }
int CImageFileFilter::GetPageCount() { return 1; }
int CImageFileFilter::GetFormatCount() { return 1; }
CFormat* CImageFileFilter::GetFormat(int) { return PageFormat(); }
BOOL CImageFileFilter::OpenPage(int page, UINT, CFileException*) { return page == 0; }
void CImageFileFilter::ClosePage() { EndPageData(); }

// For a new file the header's room is only reserved here and the rows follow it. The palette size
// must not change between this call and Detach, because WriteHeader sizes the BMP header from the
// palette again while the data offset stays as fixed here.
BOOL CImageFileFilter::BeginPageData(int format, UINT nFlags, CFileException*) {
  if (format != 0 || m_pFile == NULL) return FALSE;
  if (nFlags & CFile::modeCreate) {
    m_dwDataOffset = WriteDataOffset();
    SetLength(m_dwDataOffset);
    m_bHeaderChanged = TRUE;
  }
  Seek((LONG)m_dwDataOffset, CFile::begin);
  return TRUE;
}

// The page is closed first so that WriteHeader sees the length with the page data ended, and the
// header goes out before the base class detaches the file. A file opened for reading leaves
// m_bHeaderChanged unset and gets no header written.
CFile* CImageFileFilter::Detach() {
  ClosePage();
  if (m_pFile != NULL && m_bHeaderChanged) {
    Seek(0, CFile::begin);
    WriteHeader();
  }
  m_bHeaderChanged = FALSE;
  return CFileFilter::Detach();
}

// --------------------------------------------------------------------------- CBmpFileFilter

LPCTSTR CBmpFileFilter::FilterText() const { return "Bitmap (*.bmp)\n.bmp\nBitmap (*.bmp)\n.bmp"; }

// With two colours this is 54 + 8 = 62: 14 bytes of file header, 40 of info header and four per
// palette entry.
DWORD CBmpFileFilter::WriteDataOffset() { return 54 + 4 * (DWORD)m_format.GetPaletteSize(); }

// The header is parsed from pFile before the base class attaches it, so a file that fails does not
// get attached. FALSE means it is not a bitmap at all; a damaged or unsupported bitmap leaves as
// an archive exception.
BOOL CBmpFileFilter::AttachFile(CFile* pFile, LPCTSTR lpszName, UINT nFlags, BOOL bAutoDelete) {
  if (!(nFlags & CFile::modeCreate) && !ReadHeader(pFile)) return FALSE;
  return CFileFilter::AttachFile(pFile, lpszName, nFlags, bAutoDelete);
}

BOOL CBmpFileFilter::ReadHeader(CFile* f) {
  BYTE fh[14];
  if (f->Read(fh, 14) != 14 || fh[0] != 'B' || fh[1] != 'M') return FALSE;
  const DWORD dataOffset = U32(fh + 10);
  BYTE hs[4];
  if (f->Read(hs, 4) != 4) Refuse();
  const DWORD headerSize = U32(hs);
  if (headerSize < 4) Refuse();
  // Steps back over the size field, so that the offsets into h below count from the start of the
  // header.
  f->Seek(-4, CFile::current);
  const DWORD headerStart = f->GetPosition();
  // The header must lie inside the file before anything is skipped or read for it.
  if (headerSize > f->GetLength() - headerStart) Refuse();

  long long width, height;
  int planes, bits, colours, entry;
  DWORD compression = 0;
  if (headerSize == 12) {
    BYTE h[12];
    if (f->Read(h, 12) != 12) Refuse();
    width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    bits = U16(h + 10);
    // This older 12-byte header has no field for the colours used, so the count follows from the
    // depth, and its palette entries have three bytes instead of four.
    colours = ColoursOf(bits);
    entry = 3;
  } else if (headerSize >= 40) {
    BYTE h[40];
    if (f->Read(h, 40) != 40) Refuse();
    // Sizes are signed in this header. Held as long long, even the lowest 32-bit height can be
    // negated further down without overflow.
    width = (int32_t)U32(h + 4);
    height = (int32_t)U32(h + 8);
    planes = U16(h + 12);
    bits = U16(h + 14);
    compression = U32(h + 16);
    const DWORD used = U32(h + 32);
    // A stored count of 0 means the full palette for the depth. Counts above INT_MAX are capped so
    // that the cast cannot turn them negative and slip them past the limit of two colours.
    colours = used ? (used > INT_MAX ? INT_MAX : (int)used) : ColoursOf(bits);
    entry = 4;
  } else {
    Refuse();
  }
  std::vector<BYTE> table;
  if (colours >= 1 && colours <= 256) {
    // Headers longer than 40 bytes are read only in part, so the palette is found from the
    // header's stated size and not from the current position.
    f->Seek((LONG)(headerStart + headerSize), CFile::begin);
    table.resize(size_t(colours) * entry);
    if (f->Read(table.data(), (UINT)table.size()) != table.size()) Refuse();
  }
  if (planes != 1 || compression != 0) Refuse();
  // Pixel rows may start after the header and palette, with a gap, but must not overlap them.
  if (f->GetPosition() > dataOffset) Refuse();
  // Depths of 16 bits and more give a count of 0 and pass here; IsFormatSupported turns them down
  // later because it wants exactly two palette entries.
  if (colours > 2) Refuse();
  // A negative height stores the rows top row first.
  const BOOL topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || width > kMaxWidth || height == 0 || height > kMaxHeight) Refuse();

  m_dwDataOffset = dataOffset;
  m_format.SetSize((int)width, (int)height);
  m_format.SetResolution(204, 196);
  m_format.SetPaletteSize(colours);
  m_format.SetBitsPerPixel(bits);
  m_format.SetPlanes(planes);
  m_format.SetTopDown(topDown);
  for (int i = 0; i < colours && !table.empty(); ++i) {
    const BYTE* e = &table[size_t(i) * entry];
    // The file stores blue, green, red, hence the reversed indices.
    m_format.SetPaletteEntry(i, RGB(e[2], e[1], e[0]));
  }
  return TRUE;
}

void CBmpFileFilter::WriteHeader() {
  const int n = m_format.GetPaletteSize();
  const int bits = n <= 2 ? 1 : n <= 16 ? 4 : n <= 256 ? 8 : 24;
  const DWORD length = GetLength();
  // Starting from zeros covers the fields not set below, among them the compression (none) and the
  // fourth byte of each palette entry.
  std::vector<BYTE> h(54 + 4 * size_t(n), 0);
  h[0] = 'B';
  h[1] = 'M';
  Put32(&h[2], length);
  Put32(&h[10], m_dwDataOffset);
  Put32(&h[14], 40);
  Put32(&h[18], (DWORD)m_format.GetWidth());
  const int height = m_format.GetHeight();
  // A top-down page is stored with a negative height, which ReadHeader turns back into the flag.
  Put32(&h[22], (DWORD)(m_format.GetTopDown() ? -height : height));
  Put16(&h[26], 1);
  Put16(&h[28], (unsigned)bits);
  Put32(&h[34], length - m_dwDataOffset);
  // Converts dots per inch to dots per metre: an inch is 0.0254 m, so the factor is 10000 / 254.
  Put32(&h[38], (DWORD)RoundedMulDiv(m_format.GetXResolution(), 10000, 254));
  Put32(&h[42], (DWORD)RoundedMulDiv(m_format.GetYResolution(), 10000, 254));
  Put32(&h[46], (DWORD)n);
  for (int i = 0; i < n; ++i) {
    const COLORREF c = m_format.GetPaletteEntry(i);
    h[54 + 4 * i] = GetBValue(c);
    h[55 + 4 * i] = GetGValue(c);
    h[56 + 4 * i] = GetRValue(c);
  }
  Write(h.data(), (UINT)h.size());
}

// --------------------------------------------------------------------------- CPcxFileFilter

LPCTSTR CPcxFileFilter::FilterText() const { return "Paintbrush (*.pcx)\n.pcx\nPaintbrush (*.pcx)\n.pcx"; }

// Unlike the bitmap filter, this one turns an exception raised while reading the header into a
// plain FALSE.
BOOL CPcxFileFilter::AttachFile(CFile* pFile, LPCTSTR lpszName, UINT nFlags, BOOL bAutoDelete) {
  if (!(nFlags & CFile::modeCreate)) {
    BOOL ok = FALSE;
    try {
      ok = ReadHeader(pFile);
    } catch (CException* e) {
      e->Delete();
      ok = FALSE;
    }
    if (!ok) return FALSE;
  }
  return CFileFilter::AttachFile(pFile, lpszName, nFlags, bAutoDelete);
}

BOOL CPcxFileFilter::ReadHeader(CFile* f) {
  BYTE h[128];
  if (f->Read(h, 128) != 128) return FALSE;
  if (h[1] > 8) return FALSE;
  const int xmin = U16(h + 4), ymin = U16(h + 6), xmax = U16(h + 8), ymax = U16(h + 10);
  if (xmax < xmin || ymax < ymin) return FALSE;
  // The stored corners are inclusive: xmin 0 and xmax 1727 make 1728 pixels.
  const int width = xmax - xmin + 1, height = ymax - ymin + 1;
  const int bits = h[3], planes = h[65];
  // The colour count comes from the bits of all planes together. Three planes of 8 bits give 24
  // and so a count of 0, which passes here but is not accepted by the data filter.
  const int colours = ColoursOf(unsigned(bits) * unsigned(planes));
  if (colours > 2) return FALSE;
  const int bytesPerLine = U16(h + 66);
  // Rows hold at least the pixels of the width; a smaller stride would read past them.
  if (bits >= 1 && planes >= 1 && bytesPerLine < (width * bits + 7) / 8) return FALSE;

  m_dwDataOffset = 128;
  m_format.SetSize(width, height);
  m_format.SetResolution(204, 196);
  m_format.SetPaletteSize(colours);
  m_format.SetBitsPerPixel(bits);
  m_format.SetPlanes(planes);
  // Two-colour pages get black and white whatever palette the header holds; only the one-colour
  // case takes its entry from the file.
  if (colours == 2) {
    m_format.SetPaletteEntry(0, RGB(0, 0, 0));
    m_format.SetPaletteEntry(1, RGB(255, 255, 255));
  } else if (colours == 1) {
    m_format.SetPaletteEntry(0, RGB(h[16], h[17], h[18]));
  }
  m_format.SetBytesPerLine(bytesPerLine);
  return TRUE;
}

void CPcxFileFilter::WriteHeader() {
  BYTE h[128] = {};
  h[0] = 10;
  h[1] = 2;
  h[2] = 1;
  h[3] = 1;
  const int width = m_format.GetWidth(), height = m_format.GetHeight();
  // The left and top corners stay 0 from the initialiser, so the right and bottom ones are the
  // size less one.
  Put16(h + 8, unsigned(width - 1));
  Put16(h + 10, unsigned(height - 1));
  Put16(h + 12, unsigned(m_format.GetXResolution()));
  Put16(h + 14, unsigned(m_format.GetYResolution()));
  for (int i = 0; i < m_format.GetPaletteSize() && i < 16; ++i) {
    const COLORREF c = m_format.GetPaletteEntry(i);
    h[16 + 3 * i] = GetRValue(c);
    h[17 + 3 * i] = GetGValue(c);
    h[18 + 3 * i] = GetBValue(c);
  }
  h[65] = 1;
  // Must be the same figure that StrideOf uses for writing, or readers would split the rows at the
  // wrong places. A width of 1728 gives 216.
  Put16(h + 66, unsigned(WrittenBytesPerLine(width)));
  Write(h, sizeof h);
}

// --------------------------------------------------------------------------- CBmpDataFilter

CBmpDataFilter::CBmpDataFilter()
    : m_pRow(NULL), m_nRowRead(0), m_nRowFill(0), m_nStride(0), m_nPixelBytes(0), m_nWhite(0),
      m_bTopDown(FALSE), m_nHeight(0) {}

CBmpDataFilter::~CBmpDataFilter() { FreeRow(); }

// Can be called repeatedly. BeginRead and BeginWrite call it before allocating, so starting again
// does not leak the earlier row.
void CBmpDataFilter::FreeRow() {
  delete[] m_pRow;
  m_pRow = NULL;
  m_nRowRead = m_nRowFill = 0;
}

// The class must match exactly, not just by inheritance, so the bitmap filter does not take a PCX
// format, whose rows are coded differently.
static BOOL IsTwoLevelBitmap(CFormat* pFormat, CRuntimeClass* cls) {
  if (pFormat == NULL || pFormat->GetRuntimeClass() != cls || pFormat->GetPaletteSize() != 2) return FALSE;
  // The rows are read and written one bit per pixel: other depths are not two-level rows
  // even with a two-entry palette.
  CBitmapFormat* b = static_cast<CBitmapFormat*>(pFormat);
  return b->GetBitsPerPixel() == 1 && b->GetPlanes() == 1;
}

BOOL CBmpDataFilter::IsFormatSupported(CFormat* pFormat, UINT) {
  return IsTwoLevelBitmap(pFormat, RUNTIME_CLASS(CBitmapFormat));
}

int CBmpDataFilter::StrideOf(CBitmapFormat* f, UINT) {
  // Rows are padded to 32 bits: 1730 pixels give 1761 / 32 = 55 words, or 220 bytes, of which
  // m_nPixelBytes counts 217.
  return int(((long long)f->GetWidth() * f->GetBitsPerPixel() + 31) / 32 * 4);
}

BOOL CBmpDataFilter::AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  // The limits are tested before any row size is computed, which keeps the int arithmetic below in
  // range.
  if (pFormat == NULL || pFormat->GetWidth() > kMaxWidth || pFormat->GetHeight() < 0 ||
      pFormat->GetHeight() > kMaxHeight)
    return FALSE;
  if (!CDataFilter::AttachData(pFormat, pFile, nFlags, bAutoDelete)) return FALSE;
  CBitmapFormat* f = static_cast<CBitmapFormat*>(pFormat);
  m_nStride = StrideOf(f, nFlags);
  m_nPixelBytes = (f->GetWidth() * f->GetBitsPerPixel() + 7) / 8;
  // Holds eight white pixels: 0xFF if palette entry 1 is the greater colour value or equal, as
  // with black then white, otherwise 0x00.
  m_nWhite = f->GetPaletteEntry(1) >= f->GetPaletteEntry(0) ? 0xFF : 0x00;
  m_bTopDown = f->GetTopDown();
  m_nHeight = f->GetHeight();
  return TRUE;
}

void CBmpDataFilter::BeginRead() {
  CDataFilter::BeginRead();
  FreeRow();
  // At least one byte is allocated, and the pointer also marks that reading has begun: ReadLine
  // refuses while it is NULL.
  m_pRow = new BYTE[m_nStride > 0 ? m_nStride : 1];
}

void CBmpDataFilter::EndRead() {
  // Rows are taken whole, so no row byte is left to give back.
  FreeRow();
  CDataFilter::EndRead();
}

void CBmpDataFilter::BeginWrite(int capacity) {
  CDataFilter::BeginWrite(capacity);
  FreeRow();
  m_pRow = new BYTE[m_nStride > 0 ? m_nStride : 1];
}

void CBmpDataFilter::EndWrite() {
  FreeRow();
  CDataFilter::EndWrite();
}

BOOL CBmpDataFilter::SeekLine(int line) {
  if (line < 0 || line >= m_nHeight) return FALSE;
  const int row = m_bTopDown ? line : m_nHeight - 1 - line;
  try {
    Seek((LONG)(m_dwDataStart + (DWORD)row * (DWORD)m_nStride), CFile::begin);
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  m_nRowRead = m_nRowFill = 0;
  // m_nLine is the line before the one to be handled; ReadLine and WriteLine seek to m_nLine + 1
  // and count up when done.
  m_nLine = line - 1;
  return TRUE;
}

BOOL CBmpDataFilter::IsEndOfData() { return m_nLine >= m_nHeight; }
int CBmpDataFilter::GetLineCount() { return m_nHeight; }

UINT CBmpDataFilter::ReadRowBytes(BYTE* pBuf, UINT n) { return Read(pBuf, n); }
void CBmpDataFilter::WriteRowBytes(const BYTE* pBuf, UINT n) { Write(pBuf, n); }

// Turns a row into runs: m_pBoundary[i] is where run i starts and m_pValue[i] its bit. With white
// 0xFF, the bytes FF 0F give boundaries 0, 8, 12, 16 and values 1, 0, 1, 0, the last pair being
// the end mark. At least two entries are needed, for the start and the end.
BOOL CBmpDataFilter::ReadLine() {
  if (m_pRow == NULL || m_pBoundary == NULL || m_nRunCapacity < 2) return FALSE;
  if (!SeekLine(m_nLine + 1)) return FALSE;
  const UINT got = ReadRowBytes(m_pRow, (UINT)m_nStride);
  if (got == 0) return FALSE;
  // A row cut short by the end of the file is still decoded from the bytes that came, and padding
  // beyond the pixel bytes is left out.
  const int bytes = (int)got < m_nPixelBytes ? (int)got : m_nPixelBytes;
  BYTE c = m_nWhite;
  m_pBoundary[0] = 0;
  m_pValue[0] = c & 1;
  int pos = 0, i = 1;
  for (int k = 0; k < bytes; ++k) {
    const BYTE b = m_pRow[k];
    // c is either 0x00 or 0xFF, the current colour spread over a byte, so one comparison passes
    // eight unchanged pixels.
    if (b == c) {
      pos += 8;
      continue;
    }
    for (int bit = 7; bit >= 0; --bit, ++pos) {
      if (((b >> bit) & 1) != (c & 1)) {
        c = BYTE(~c);
        // Once the arrays are full further changes are dropped, but c and pos go on so that the
        // scan stays in step.
        if (i < m_nRunCapacity) {
          m_pBoundary[i] = pos;
          m_pValue[i] = c & 1;
          ++i;
        }
      }
    }
  }
  if (i < m_nRunCapacity) {
    m_pBoundary[i] = pos;
    m_pValue[i] = (c & 1) ^ 1;
    ++i;
  }
  m_nRunCount = i;
  ++m_nLine;
  return TRUE;
}

BOOL CBmpDataFilter::WriteLine() {
  if (m_nRunCount < 2 || m_pRow == NULL || m_pBoundary == NULL || m_pValue == NULL) return FALSE;
  if (!SeekLine(m_nLine + 1)) return FALSE;
  // Pixels in runs of value 0, those after the last boundary and the padding are not written
  // below, so they rely on this clearing.
  memset(m_pRow, 0, (size_t)m_nStride);
  int prev = 0;
  for (int i = 1; i < m_nRunCount; ++i) {
    int end = m_pBoundary[i];
    if (end > m_nWidth) end = m_nWidth;
    if (end > prev && m_pValue[i - 1] >= 1) SetBits(m_pRow, prev, end);
    // prev only moves forward, so a boundary that repeats or steps back adds no pixels and does
    // not disturb the runs after it.
    if (end > prev) prev = end;
  }
  WriteRowBytes(m_pRow, (UINT)m_nStride);
  ++m_nLine;
  return TRUE;
}

// --------------------------------------------------------------------------- CPcxDataFilter

CPcxDataFilter::CPcxDataFilter() : m_nValue(-1), m_nRepeat(0) { m_nBufferSize = 2048; }

// A repeat left over from earlier reading must be dropped, or its bytes would appear at the start
// of the next row read.
void CPcxDataFilter::Reset() {
  CBmpDataFilter::Reset();
  m_nValue = -1;
  m_nRepeat = 0;
}

BOOL CPcxDataFilter::IsFormatSupported(CFormat* pFormat, UINT) {
  return IsTwoLevelBitmap(pFormat, RUNTIME_CLASS(CPcxFormat));
}

int CPcxDataFilter::StrideOf(CBitmapFormat* f, UINT nFlags) {
  // Written rows use the even length that goes into the header. Rows being read keep the file's
  // own length, raised to the pixel bytes if it is smaller.
  if (nFlags & CFile::modeCreate) return CPcxFileFilter::WrittenBytesPerLine(f->GetWidth());
  const int bpl = static_cast<CPcxFormat*>(f)->GetBytesPerLine();
  const int pixels = (f->GetWidth() * f->GetBitsPerPixel() + 7) / 8;
  return bpl < pixels ? pixels : bpl;
}

BOOL CPcxDataFilter::SeekLine(int line) {
  // Sequential: rows are run-length coded, so a row's place is known only by reading.
  if (line < 0 || line >= m_nHeight) return FALSE;
  // The inherited ReadLine and WriteLine ask for m_nLine + 1, which ends here without moving the
  // file, so consecutive rows simply follow on.
  if (line - 1 == m_nLine) return TRUE;
  if (IsWriting()) return FALSE;
  return CDataFilter::SeekLine(line);
}

// Run state lives in members, so a run may cross the end of a row: C5 00 read for a 3-byte row
// leaves two zeros for the next call. At the end of the data the count returned is below n.
UINT CPcxDataFilter::ReadRowBytes(BYTE* pBuf, UINT n) {
  UINT k = 0;
  while (k < n) {
    if (m_nRepeat == 0) {
      const int b = GetByte();
      if (b < 0) break;
      if ((b & 0xC0) == 0xC0) {
        const int v = GetByte();
        if (v < 0) break;
        m_nRepeat = b & 0x3F;  // a count of 0 stands for no byte
        m_nValue = v;
        continue;
      }
      m_nValue = b;
      m_nRepeat = 1;
    }
    pBuf[k++] = BYTE(m_nValue);
    --m_nRepeat;
  }
  return k;
}

void CPcxDataFilter::WriteRowBytes(const BYTE* pBuf, UINT n) {
  UINT k = 0;
  while (k < n) {
    const BYTE v = pBuf[k];
    UINT run = 1;
    while (k + run < n && pBuf[k + run] == v && run < 63) ++run;
    // A byte of 0xC0 or more would be read back as a count, so even a single one goes out as a
    // pair: FF becomes C1 FF. The count has six bits, hence the limit of 63; 216 equal bytes make
    // runs of 63, 63, 63 and 27. Each call codes one row, so written runs end with their row.
    if (run == 1 && v < 0xC0) {
      PutByte(v);
    } else {
      PutByte(BYTE(0xC0 | run));
      PutByte(v);
    }
    k += run;
  }
}
