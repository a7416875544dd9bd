/*
 * Holds one uncompressed bitmap as a single heap block and reads, stores and turns it by working
 * directly on the bytes of its header. Files, packed memory, archives and device bitmaps are each
 * gathered into a fresh block, which TakeBlock checks, adopts and brings to one form: rows bottom
 * first, with a zero image size or zero palette count filled in. The getters reread the header on
 * every call, so header and m_dwSize must change together. Rotate builds a second block and lets
 * go of the old one only when the new one is complete.
 */
#include "dib.h"

#include "lebytes.h"

#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CDib, CObject, 0)

namespace {

// Larger images are refused rather than allocated: no page or picture comes near.
constexpr DWORD kMaxBlock = 256u << 20;

using lebytes::Put32;
using lebytes::U16;
using lebytes::U32;

// The block comes zeroed and from the C heap, because Empty and TakeBlock release blocks with
// free. A size of 0 still asks for one byte, so NULL can only mean that memory ran out.
BYTE* AllocBlock(size_t size) {
  BYTE* p = static_cast<BYTE*>(calloc(size ? size : 1, 1));
  if (p == NULL) AfxThrowMemoryException();
  return p;
}

// Colours of a depth: the table a palette image carries when its header counts none.
int DepthColours(int bits) { return bits >= 1 && bits <= 8 ? 1 << bits : 0; }

// Bytes in one row, rounded up to whole bytes and then to a multiple of 4. Ten pixels of 1 bit
// need 2 bytes and take 4; five pixels of 24 bits need 15 and take 16.
long long StrideOf(long long width, int bits) { return ((bits * width + 7) / 8 + 3) / 4 * 4; }

// Values read from an information header.
struct Info {
  DWORD headerSize;
  // Height is signed: a negative one marks a top-down image. Both are 64 bits wide so that
  // negating the lowest 32-bit height and multiplying stride by height in CheckBlock cannot
  // overflow.
  long long width, height;
  int planes, bits;
  DWORD compression, sizeImage, clrUsed;
  // Reads up to byte 35 of the header without a length, so the caller must have tested the size
  // first, as CheckBlock does.
  explicit Info(const BYTE* p)
      : headerSize(U32(p)), width((int32_t)U32(p + 4)), height((int32_t)U32(p + 8)), planes(U16(p + 12)),
        bits(U16(p + 14)), compression(U32(p + 16)), sizeImage(U32(p + 20)), clrUsed(U32(p + 32)) {}
};

// Pixel access on bottom-up rows; y counts from the top.
struct Pixels {
  BYTE* bits;
  int width, height, bpp, stride;
  // Row 0 of the picture is the last one in memory: with height 3, y = 0 gives stored row 2.
  BYTE* Row(int y) const { return bits + size_t(height - 1 - y) * stride; }
  DWORD Get(int x, int y) const {
    const BYTE* r = Row(y);
    switch (bpp) {
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
      case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
      // Even pixels are in the high half of the byte, odd ones in the low half, so x = 5 is the
      // low half of byte 2.
      case 4: return (x & 1) ? r[x >> 1] & 0x0F : r[x >> 1] >> 4;
      case 8: return r[x];
      // Three bytes per pixel are assumed for every other depth, so 16 and 32 bits must be kept
      // out by the caller; Rotate does that.
      default: return DWORD(r[3 * x]) | DWORD(r[3 * x + 1]) << 8 | DWORD(r[3 * x + 2]) << 16;
    }
  }
  // Below 8 bits several pixels share a byte, so only the pixel's own bits are replaced and its
  // neighbours stay.
  void Set(int x, int y, DWORD v) const {
    BYTE* r = Row(y);
    switch (bpp) {
      case 1:
        if (v) r[x >> 3] |= BYTE(0x80 >> (x & 7));
        else r[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
        break;
      case 4:
        if (x & 1) r[x >> 1] = BYTE((r[x >> 1] & 0xF0) | (v & 0x0F));
        else r[x >> 1] = BYTE((r[x >> 1] & 0x0F) | (v << 4));
        break;
      case 8: r[x] = BYTE(v); break;
      default:
        r[3 * x] = BYTE(v);
        r[3 * x + 1] = BYTE(v >> 8);
        r[3 * x + 2] = BYTE(v >> 16);
        break;
    }
  }
};

}  // namespace

CDib::CDib() : m_nRefs(0), m_wRotation(0), m_dwSize(0), m_pBlock(NULL) {}

CDib::~CDib() { Empty(); }

void CDib::Empty() {
  free(m_pBlock);
  m_pBlock = NULL;
  m_dwSize = 0;
#if AFX_WINDOWS_TREE
  m_palette.DeleteObject();
#endif
}

// This and the getters after it give 0 when there is no block, so they can be called on an empty
// image.
int CDib::GetHeaderSize() const { return m_pBlock ? (int)U32(m_pBlock) : 0; }
int CDib::GetWidth() const { return m_pBlock ? (int)(int32_t)U32(m_pBlock + 4) : 0; }
int CDib::GetHeight() const { return m_pBlock ? (int)(int32_t)U32(m_pBlock + 8) : 0; }
int CDib::GetBitsPerPixel() const { return m_pBlock ? U16(m_pBlock + 14) : 0; }
int CDib::GetStride() const { return (int)StrideOf(GetWidth(), GetBitsPerPixel()); }

DWORD CDib::GetImageSize() const {
  if (!m_pBlock) return 0;
  const DWORD s = U32(m_pBlock + 20);
  // TakeBlock relies on this product while it turns a top-down image, before it has filled in a
  // zero size field.
  return s ? s : DWORD(GetHeight()) * DWORD(GetStride());
}

int CDib::GetColourCount() const {
  if (!m_pBlock) return 0;
  const int bits = GetBitsPerPixel();
  const DWORD used = U32(m_pBlock + 32);
  const DWORD header = (DWORD)GetHeaderSize();
  // A count of 0 means the full table of the depth; images without a table count none.
  int n = used ? (int)(used & 0xFFFF) : DepthColours(bits);
  // A block with no bytes beyond header and image has no table, whatever the header counts;
  // GetBits then starts right behind the header.
  if (m_dwSize <= header + GetImageSize()) n = 0;
  return n;
}

// The pointer leads into the block itself and is dead after Empty, a load or a turn.
BYTE* CDib::GetBits() const {
  return m_pBlock ? m_pBlock + GetHeaderSize() + GetColourTableSize() : NULL;
}

COLORREF CDib::GetColour(int index) const {
  if (index < 0 || index >= GetColourCount()) return 0;
  // Table entries are four bytes in the order blue, green, red, unused, hence the reversed indexes
  // below.
  const BYTE* e = m_pBlock + GetHeaderSize() + 4 * index;
  return RGB(e[2], e[1], e[0]);
}

int CDib::CheckBlock(const BYTE* p, size_t size) {
  // The size must be tested before Info is built, since Info reads the header fields unchecked.
  if (size < infoHeaderSize || size > kMaxBlock) return CArchiveException::badIndex;
  const Info in(p);
  if (in.headerSize < infoHeaderSize || in.headerSize > size) return CArchiveException::badIndex;
  if (in.compression != 0 || in.planes != 1) return CArchiveException::badIndex;
  if (in.bits != 1 && in.bits != 4 && in.bits != 8 && in.bits != 16 && in.bits != 24 && in.bits != 32)
    return CArchiveException::badIndex;
  const long long h = in.height < 0 ? -in.height : in.height;
  if (in.width <= 0 || in.width > 0x100000 || h == 0 || h > 0x100000) return CArchiveException::badIndex;
  const long long image = StrideOf(in.width, in.bits) * h;
  const long long colours = in.clrUsed ? (in.clrUsed & 0xFFFF) : DepthColours(in.bits);
  // A palette cannot hold more colours than a pixel can name: 16 at 4 bits, 256 at 8.
  if (in.bits <= 8 && colours > (1 << in.bits)) return CArchiveException::badIndex;
  // Spare bytes at the end are accepted, missing ones are not. An 8-bit image of 10 by 10 with a
  // zero count needs 40 + 1024 + 120 = 1184 bytes when its header has 40.
  if ((long long)in.headerSize + 4 * colours + image > (long long)size) return CArchiveException::badIndex;
  return 0;
}

// Takes ownership of p in every case, freeing it before the throw when the layout is refused. The
// check comes before Empty, so a refused block leaves the present image as it was. p must come
// from the C heap and must not be the current block.
void CDib::TakeBlock(BYTE* p, DWORD size) {
  const int err = CheckBlock(p, size);
  if (err) {
    free(p);
    AfxThrowArchiveException(err);
  }
  Empty();
  m_pBlock = p;
  m_dwSize = size;
  // Rows are held bottom row first; a top-down image is turned over once, here.
  const int32_t height = (int32_t)U32(p + 8);
  if (height < 0) {
    const int h = -height, stride = GetStride();
    // The height must be positive before GetBits is called, because GetBits may go through the
    // height to work out the image size, and from that whether there is a table.
    Put32(p + 8, (DWORD)h);
    BYTE* bits = GetBits();
    std::vector<BYTE> tmp((size_t)stride);
    // Rows are swapped in pairs from the outside in; with 5 rows, 0 and 4 then 1 and 3 change
    // places and row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
      BYTE* a = bits + size_t(y) * stride;
      BYTE* b = bits + size_t(h - 1 - y) * stride;
      memcpy(tmp.data(), a, (size_t)stride);
      memcpy(a, b, (size_t)stride);
      memcpy(b, tmp.data(), (size_t)stride);
    }
  }
  // The colour count of the header is made explicit, so that every reader finds the table.
  if (U32(p + 32) == 0 && GetBitsPerPixel() <= 8) Put32(p + 32, (DWORD)DepthColours(GetBitsPerPixel()));
  if (U32(p + 20) == 0) Put32(p + 20, DWORD(GetHeight()) * DWORD(GetStride()));
  MakePalette();
}

void CDib::LoadPackedDib(const void* pData, size_t size) {
  Empty();
  if (pData == NULL || size < infoHeaderSize) AfxThrowArchiveException(CArchiveException::badIndex);
  const BYTE* src = static_cast<const BYTE*>(pData);
  // Checked here on the source as well, because the sizes computed below are only bounded once the
  // header has passed.
  if (CheckBlock(src, size)) AfxThrowArchiveException(CArchiveException::badIndex);
  // The block is header, colour table and image as the header gives them.
  const Info in(src);
  const long long h = in.height < 0 ? -in.height : in.height;
  const long long colours = in.clrUsed ? (in.clrUsed & 0xFFFF) : DepthColours(in.bits);
  // Bytes after the image are left out of the copy; a global memory block, for one, may be larger
  // than what was asked for.
  const size_t need = size_t(in.headerSize + 4 * colours + StrideOf(in.width, in.bits) * h);
  BYTE* p = AllocBlock(need);
  memcpy(p, src, need);
  TakeBlock(p, (DWORD)need);
}

void CDib::LoadFile(LPCTSTR lpszPath) {
  Empty();
  CFile f;
  CFileException fe;
  if (!f.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite, &fe))
    AfxThrowFileException(fe.m_cause, fe.m_lOsError, lpszPath);
  BYTE* p = NULL;
  DWORD size = 0;
  try {
    BYTE fh[14];
    if (f.Read(fh, 14) != 14 || fh[0] != 'B' || fh[1] != 'M') AfxThrowArchiveException(CArchiveException::endOfFile);
    const DWORD length = f.GetLength();
    // The 14 bytes just read prove the file is at least that long, so the subtraction cannot wrap.
    if (length - 14 < infoHeaderSize || length - 14 > kMaxBlock) AfxThrowArchiveException(CArchiveException::badIndex);
    size = length - 14;
    p = AllocBlock(size);
    if (f.Read(p, size) != size) AfxThrowArchiveException(CArchiveException::endOfFile);
    f.Close();
  } catch (CException*) {
    // p is still NULL if the failure came before the allocation, which free accepts.
    free(p);
    f.Abort();
    throw;
  }
  // Stays outside the try block: TakeBlock frees p itself when it throws, and the handler above
  // would free it a second time.
  TakeBlock(p, size);
}

void CDib::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (BYTE)0 << m_wRotation << m_dwSize;
    for (DWORD at = 0; at < m_dwSize;) {
      // A block of 70000 bytes goes out as 32768, 32768 and 4464. An empty image has size 0 and
      // writes no piece.
      const UINT n = m_dwSize - at > storePiece ? (UINT)storePiece : (UINT)(m_dwSize - at);
      ar.Write(m_pBlock + at, n);
      at += n;
    }
    return;
  }
  BYTE version;
  WORD rotation;
  DWORD size;
  ar >> version;
  if (version != 0) AfxThrowArchiveException(CArchiveException::badSchema);
  ar >> rotation >> size;
  if (size > kMaxBlock || rotation > 3) AfxThrowArchiveException(CArchiveException::badIndex);
  // Read piece by piece, so that a stated size the stream does not hold fails at its end
  // instead of allocating the whole of it first.
  std::vector<BYTE> data;
  while (data.size() < size) {
    const size_t n = size - data.size() > (size_t)storePiece ? (size_t)storePiece : size - data.size();
    const size_t at = data.size();
    data.resize(at + n);
    if (ar.Read(&data[at], (UINT)n) != n) AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  // The old image is dropped only after all bytes have arrived, so a stream that ends early leaves
  // it in place.
  Empty();
  if (size == 0) {
    m_wRotation = rotation;
    return;
  }
  BYTE* p = AllocBlock(size);
  memcpy(p, data.data(), size);
  TakeBlock(p, size);
  // Set last, so a refused block does not change it. The stored pixels are already turned; the
  // value only records by how much.
  m_wRotation = rotation;
}

// Can return two colours more than the table holds, so a full table of 256 may give 258.
std::vector<COLORREF> CDib::GetPaletteColours() const {
  std::vector<COLORREF> out;
  const int n = GetColourCount();
  if (n == 0) return out;
  bool black = false, white = false;
  for (int i = 0; i < n; ++i) {
    const COLORREF c = GetColour(i);
    black |= c == 0x000000;
    white |= c == 0xFFFFFF;
    out.push_back(c);
  }
  if (!black) out.push_back(0x000000);
  if (!white) out.push_back(0xFFFFFF);
  return out;
}

void CDib::MakePalette() {
#if AFX_WINDOWS_TREE
  m_palette.DeleteObject();
  const std::vector<COLORREF> colours = GetPaletteColours();
  if (colours.empty()) return;
  // LOGPALETTE already contains one entry, so this leaves room for one more than is filled.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)colours.size();
  for (size_t i = 0; i < colours.size(); ++i) {
    lp->palPalEntry[i].peRed = GetRValue(colours[i]);
    lp->palPalEntry[i].peGreen = GetGValue(colours[i]);
    lp->palPalEntry[i].peBlue = GetBValue(colours[i]);
    lp->palPalEntry[i].peFlags = 0;
  }
  m_palette.CreatePalette(lp);
#endif
}

#if AFX_WINDOWS_TREE
CPalette* CDib::GetPalette() {
  if (m_palette.m_hObject == NULL) MakePalette();
  return m_palette.m_hObject ? &m_palette : NULL;
}

void CDib::RebuildPalette() { MakePalette(); }

void CDib::LoadDdb(CBitmap* pBitmap, CDC* pDC, CPalette* pPalette) {
  Empty();
  BITMAP bm;
  if (pBitmap == NULL || pBitmap->GetSafeHandle() == NULL || !pBitmap->GetBitmap(&bm)) AfxThrowResourceException();
  const int depth = bm.bmPlanes * bm.bmBitsPixel;
  // Rounds the device depth up to one that Rotate can turn; 16 and 32 bits both become 24, which
  // has no table.
  const int bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
  const int colours = DepthColours(bits);
  HPALETTE hPal = pPalette && pPalette->GetSafeHandle() ? (HPALETTE)pPalette->GetSafeHandle()
                                                         : (HPALETTE)::GetStockObject(DEFAULT_PALETTE);
  HDC hdc = pDC ? pDC->GetSafeHdc() : NULL;
  const BOOL ownDC = hdc == NULL;
  if (ownDC) hdc = ::GetDC(NULL);
  if (hdc == NULL) AfxThrowResourceException();
  // The palette has to be selected and realized before GetDIBits, which translates device colours
  // through it. The previous one is put back before the DC is released.
  HPALETTE oldPal = ::SelectPalette(hdc, hPal, FALSE);
  ::RealizePalette(hdc);
  BYTE* p = NULL;
  BOOL ok = FALSE;
  DWORD size = 0;
  {
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER* bi = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    bi->biSize = sizeof(BITMAPINFOHEADER);
    bi->biWidth = bm.bmWidth;
    bi->biHeight = bm.bmHeight;
    bi->biPlanes = 1;
    bi->biBitCount = (WORD)bits;
    // Asked without rows first, GDI tells the image size.
    ::GetDIBits(hdc, (HBITMAP)pBitmap->GetSafeHandle(), 0, (UINT)bm.bmHeight, NULL, (BITMAPINFO*)bi, DIB_RGB_COLORS);
    DWORD image = bi->biSizeImage;
    // Used when GDI reports no size; it gives the same 4-byte row rounding as StrideOf.
    if (image == 0) image = DWORD(((bits * bm.bmWidth + 31) / 32) * 4 * bm.bmHeight);
    size = sizeof(BITMAPINFOHEADER) + 4 * colours + image;
    p = static_cast<BYTE*>(calloc(size, 1));
    if (p != NULL) {
      BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(p);
      *h = BITMAPINFOHEADER{};
      h->biSize = sizeof(BITMAPINFOHEADER);
      h->biWidth = bm.bmWidth;
      h->biHeight = bm.bmHeight;
      h->biPlanes = 1;
      h->biBitCount = (WORD)bits;
      h->biSizeImage = image;
      ok = ::GetDIBits(hdc, (HBITMAP)pBitmap->GetSafeHandle(), 0, (UINT)bm.bmHeight, p + sizeof(BITMAPINFOHEADER) + 4 * colours,
                       (BITMAPINFO*)p, DIB_RGB_COLORS) != 0;
      h->biClrUsed = (DWORD)colours;
      h->biCompression = BI_RGB;
    }
  }
  ::SelectPalette(hdc, oldPal, FALSE);
  if (ownDC) ::ReleaseDC(NULL, hdc);
  // Failures are raised only here, after the DC has been restored and released, so no error path
  // below has to do it.
  if (p == NULL) AfxThrowMemoryException();
  if (!ok) {
    free(p);
    AfxThrowResourceException();
  }
  TakeBlock(p, size);
}

void CDib::LoadPackedDib(HGLOBAL hDib) {
  Empty();
  if (hDib == NULL) AfxThrowArchiveException(CArchiveException::badIndex);
  const SIZE_T size = GlobalSize(hDib);
  const void* p = GlobalLock(hDib);
  if (p == NULL) AfxThrowMemoryException();
  try {
    LoadPackedDib(p, size);
  } catch (CException*) {
    // The lock must be undone on failure too. The handle stays the caller's, since the pixels were
    // copied.
    GlobalUnlock(hDib);
    throw;
  }
  GlobalUnlock(hDib);
}
#endif

void CDib::SetSize(int width, int height) {
  if (!m_pBlock) return;
  // Taken before the header is rewritten, because GetImageSize reads the very fields that change
  // below.
  const DWORD oldImage = GetImageSize();
  Put32(m_pBlock + 4, (DWORD)width);
  Put32(m_pBlock + 8, (DWORD)height);
  const DWORD image = DWORD(height) * DWORD(GetStride());
  Put32(m_pBlock + 20, image);
  m_dwSize = m_dwSize - oldImage + image;
}

BOOL CDib::Rotate(int rotation) {
  rotation &= 3;
  if (rotation == m_wRotation) return TRUE;
  const int bpp = GetBitsPerPixel();
  if (!m_pBlock || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)) return FALSE;
  // The turn is relative to the present rotation and brought into 0 to 3: from 3 to 1 is -2, which
  // becomes 2 quarter turns.
  const int turns = ((rotation - m_wRotation) % 4 + 4) % 4;
  const int w = GetWidth(), h = GetHeight();
  const Pixels from{GetBits(), w, h, bpp, GetStride()};
  const DWORD prefix = DWORD(GetHeaderSize() + GetColourTableSize());
  BYTE* old = m_pBlock;
  const int nw = (turns & 1) ? h : w, nh = (turns & 1) ? w : h;
  const DWORD image = DWORD(nh) * DWORD(StrideOf(nw, bpp));
  // If this throws, no member has changed yet and the image is intact.
  BYTE* p = AllocBlock(prefix + image);
  memcpy(p, old, prefix);
  Put32(p + 4, (DWORD)nw);
  Put32(p + 8, (DWORD)nh);
  Put32(p + 20, image);
  const Pixels to{p + prefix, nw, nh, bpp, (int)StrideOf(nw, bpp)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const DWORD v = from.Get(x, y);
      // With width 3 and height 2, the top left pixel goes to (1, 0) after one turn, (2, 1) after
      // two and (0, 2) after three. Zero turns returned earlier.
      switch (turns) {
        case 1: to.Set(h - 1 - y, x, v); break;
        case 2: to.Set(w - 1 - x, h - 1 - y, v); break;
        default: to.Set(y, w - 1 - x, v); break;
      }
    }
  m_pBlock = p;
  m_dwSize = prefix + image;
  m_wRotation = (WORD)rotation;
  free(old);
  return TRUE;
}
