// CArchive: buffering, numbers, strings and counts.
#include "afx.h"

#include "arcimpl.h"
#include "lineread.h"

#include <stdlib.h>
#include <string.h>

// Moves bytes between a CFile and typed values through one buffer, in a single direction fixed by
// the mode. Numbers, counts and strings pass through EnsureWrite or Write when storing, and
// through EnsureRead or Read when loading; these touch the file only when the buffer is full or
// runs short. When storing, m_lpBufMax marks the end of the room; when loading, it marks the end
// of the valid data. Close must run, directly or from the destructor, for the last buffered bytes
// to reach the file. Index counting starts at 1 because index 0 is the null reference.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pDocument(NULL),
      m_nMode(nMode),
      m_bUserBuf(FALSE),
      m_nBufSize(nBufSize),
      m_pFile(pFile),
      m_lpBufCur(NULL),
      m_lpBufMax(NULL),
      m_lpBufStart(NULL),
      m_nMapCount(1),
      m_pStoreMap(NULL),
      m_pLoadArray(NULL),
      m_nHashSize(2053),
      m_nGrowSize(1024),
      m_nObjectSchema((UINT)-1),
      m_nReadDepth(0) {
  // EnsureWrite and EnsureRead need a whole number to fit the buffer at once, and the widest here
  // takes 8 bytes.
  if (m_nBufSize < 16) m_nBufSize = 16;
  if (pFile != NULL) m_strFileName = pFile->GetFilePath();
  if (lpBuf != NULL) {
    m_lpBufStart = (BYTE*)lpBuf;
    // Keeps the destructor from freeing memory that belongs to the caller.
    m_bUserBuf = TRUE;
  } else {
    m_lpBufStart = (BYTE*)malloc((size_t)m_nBufSize);
    if (m_lpBufStart == NULL) AfxThrowMemoryException();
  }
  if (IsLoading()) {
    // Nothing read yet.
    m_lpBufCur = m_lpBufStart;
    // Current equal to maximum means empty, so the first read goes to FillBuffer.
    m_lpBufMax = m_lpBufStart;
  } else {
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + m_nBufSize;
  }
}

CArchive::~CArchive() {
  // With bNoFlushOnDelete, bytes still in the buffer are dropped instead of written.
  if (m_pFile != NULL && !(m_nMode & bNoFlushOnDelete)) {
    // A destructor must not throw: a failed final write is dropped (callers that care
    // call Close and see the exception).
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
      Abort();
    }
  }
  Abort();
  // The maps are held as void pointers, so the casts are needed to run the right destructors.
  // Objects named in the load map are not freed with it.
  delete (afxarc::StoreMap*)m_pStoreMap;
  delete (afxarc::LoadArray*)m_pLoadArray;
  if (!m_bUserBuf) free(m_lpBufStart);
}

void CArchive::ThrowArchive(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

BOOL CArchive::IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }

// Gives the schema once and then resets it, so a second call during the same Serialize returns
// (UINT)-1. ReadObject sets the value before each Serialize and puts the earlier one back
// afterwards.
UINT CArchive::GetObjectSchema() {
  UINT nResult = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;
  return nResult;
}

// If the file's Write throws, m_lpBufCur has not moved back, so the bytes stay buffered and a
// later Close tries them again.
void CArchive::FlushStore() {
  UINT n = (UINT)(m_lpBufCur - m_lpBufStart);
  if (n != 0 && m_pFile != NULL) m_pFile->Write(m_lpBufStart, n);
  m_lpBufCur = m_lpBufStart;
}

void CArchive::Flush() {
  if (m_pFile == NULL) return;
  if (IsLoading()) {
    // Give back what was read ahead, so the file stands just after the archive's data.
    LONG nUnread = (LONG)(m_lpBufMax - m_lpBufCur);
    // With 4096 bytes read ahead and 100 used, this seeks back 3996.
    if (nUnread != 0) m_pFile->Seek(-nUnread, CFile::current);
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
  } else {
    FlushStore();
  }
}

void CArchive::Close() {
  if (m_pFile == NULL) return;
  if (IsStoring()) FlushStore();
  else Flush();
  // Cleared last, and only after the flush succeeded. The CFile itself is not closed, and a second
  // Close does nothing.
  m_pFile = NULL;
}

// Detaches from the file without writing or seeking, so nothing later in the destructor can touch
// it.
void CArchive::Abort() { m_pFile = NULL; }

// Takes the number of bytes wanted beyond those still unread. With a 16-byte buffer, 3 bytes
// unread and a need for 5 more, the 3 move to the front and up to 13 are read behind them.
void CArchive::FillBuffer(UINT nBytesNeeded) {
  if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
  UINT nUnused = (UINT)(m_lpBufMax - m_lpBufCur);
  if (nUnused + nBytesNeeded > (UINT)m_nBufSize) ThrowArchive(CArchiveException::generic);
  // The two ranges may overlap, so memcpy would not do here.
  if (nUnused != 0 && m_lpBufCur != m_lpBufStart) memmove(m_lpBufStart, m_lpBufCur, nUnused);
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = m_lpBufStart + nUnused;
  if (m_pFile == NULL) ThrowArchive(CArchiveException::endOfFile);
  UINT nHave = nUnused;
  UINT nWant = nUnused + nBytesNeeded;
  // A read may return less than asked, so it repeats until the need is met or the file gives
  // nothing.
  while (nHave < nWant) {
    UINT nRead = m_pFile->Read(m_lpBufStart + nHave, (UINT)m_nBufSize - nHave);
    if (nRead == 0) break;
    nHave += nRead;
  }
  // Set before the check below, so that bytes which did arrive remain readable after the
  // exception.
  m_lpBufMax = m_lpBufStart + nHave;
  if (nHave < nWant) ThrowArchive(CArchiveException::endOfFile);
}

void CArchive::EnsureRead(UINT n) {
  if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
  UINT nAvail = (UINT)(m_lpBufMax - m_lpBufCur);
  if (nAvail < n) FillBuffer(n - nAvail);
}

void CArchive::EnsureWrite(UINT n) {
  if (IsLoading()) ThrowArchive(CArchiveException::readOnly);
  if (m_pFile == NULL) ThrowArchive(CArchiveException::generic);
  if (m_lpBufCur + n > m_lpBufMax) FlushStore();
}

// Returns a short count at the end of the data instead of throwing, so callers must compare it
// with what they asked for.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (nMax == 0) return 0;
  if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
  BYTE* pDest = (BYTE*)lpBuf;
  UINT nDone = 0;
  // What is buffered first.
  UINT nAvail = (UINT)(m_lpBufMax - m_lpBufCur);
  UINT n = nAvail < nMax ? nAvail : nMax;
  memcpy(pDest, m_lpBufCur, n);
  m_lpBufCur += n;
  nDone += n;
  if (nDone == nMax || m_pFile == NULL) return nDone;
  // Large remainders straight from the file, whole buffers at a time.
  UINT nRemain = nMax - nDone;
  // With a 4096-byte buffer, 100 bytes buffered and 10000 wanted, 9900 remain: 8192 go straight to
  // the destination and 1708 through the buffer.
  UINT nDirect = nRemain - nRemain % (UINT)m_nBufSize;
  while (nDirect > 0) {
    UINT nRead = m_pFile->Read(pDest + nDone, nDirect);
    if (nRead == 0) return nDone;
    nDone += nRead;
    nDirect -= nRead;
  }
  // The tail through the buffer.
  while (nDone < nMax) {
    // The buffer was drained above, so refilling it from the start loses nothing.
    m_lpBufCur = m_lpBufStart;
    UINT nRead = m_pFile->Read(m_lpBufStart, (UINT)m_nBufSize);
    m_lpBufMax = m_lpBufStart + nRead;
    if (nRead == 0) break;
    n = nRead < nMax - nDone ? nRead : nMax - nDone;
    memcpy(pDest + nDone, m_lpBufCur, n);
    m_lpBufCur += n;
    nDone += n;
  }
  return nDone;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (nMax == 0) return;
  if (IsLoading()) ThrowArchive(CArchiveException::readOnly);
  if (m_pFile == NULL) ThrowArchive(CArchiveException::generic);
  const BYTE* pSrc = (const BYTE*)lpBuf;
  UINT nRoom = (UINT)(m_lpBufMax - m_lpBufCur);
  if (nMax <= nRoom) {
    memcpy(m_lpBufCur, pSrc, nMax);
    m_lpBufCur += nMax;
    return;
  }
  // Earlier bytes must reach the file first, or a large block written directly would land ahead of
  // them.
  FlushStore();
  if (nMax >= (UINT)m_nBufSize) {
    m_pFile->Write(pSrc, nMax);
  } else {
    // The flush left the whole buffer free, and nMax is smaller than that.
    memcpy(m_lpBufCur, pSrc, nMax);
    m_lpBufCur += nMax;
  }
}

// Numbers, little endian whatever the host.
CArchive& CArchive::operator<<(BYTE by) {
  EnsureWrite(1);
  *m_lpBufCur++ = by;
  return *this;
}

CArchive& CArchive::operator<<(WORD w) {
  EnsureWrite(2);
  afxarc::Put16(m_lpBufCur, w);
  m_lpBufCur += 2;
  return *this;
}

CArchive& CArchive::operator<<(DWORD dw) {
  EnsureWrite(4);
  afxarc::Put32(m_lpBufCur, dw);
  m_lpBufCur += 4;
  return *this;
}

CArchive& CArchive::operator<<(LONG l) { return *this << (DWORD)l; }

// The low half goes first, so 0x0000000100000002 is stored as 02 00 00 00 01 00 00 00.
CArchive& CArchive::operator<<(ULONGLONG ull) {
  EnsureWrite(8);
  afxarc::Put32(m_lpBufCur, (DWORD)ull);
  afxarc::Put32(m_lpBufCur + 4, (DWORD)(ull >> 32));
  m_lpBufCur += 8;
  return *this;
}

CArchive& CArchive::operator<<(LONGLONG ll) { return *this << (ULONGLONG)ll; }

CArchive& CArchive::operator<<(float f) {
  static_assert(sizeof(float) == 4, "IEEE single");
  DWORD dw;
  // Copies the bit pattern unchanged, so the value then takes the same byte order as any DWORD.
  memcpy(&dw, &f, 4);
  return *this << dw;
}

CArchive& CArchive::operator<<(double d) {
  static_assert(sizeof(double) == 8, "IEEE double");
  ULONGLONG v;
  memcpy(&v, &d, 8);
  return *this << v;
}

CArchive& CArchive::operator>>(BYTE& by) {
  EnsureRead(1);
  by = *m_lpBufCur++;
  return *this;
}

CArchive& CArchive::operator>>(WORD& w) {
  EnsureRead(2);
  w = afxarc::Get16(m_lpBufCur);
  m_lpBufCur += 2;
  return *this;
}

CArchive& CArchive::operator>>(DWORD& dw) {
  EnsureRead(4);
  dw = afxarc::Get32(m_lpBufCur);
  m_lpBufCur += 4;
  return *this;
}

CArchive& CArchive::operator>>(LONG& l) {
  DWORD dw;
  *this >> dw;
  l = (LONG)dw;
  return *this;
}

CArchive& CArchive::operator>>(ULONGLONG& ull) {
  EnsureRead(8);
  ull = (ULONGLONG)afxarc::Get32(m_lpBufCur) | ((ULONGLONG)afxarc::Get32(m_lpBufCur + 4) << 32);
  m_lpBufCur += 8;
  return *this;
}

CArchive& CArchive::operator>>(LONGLONG& ll) {
  ULONGLONG v;
  *this >> v;
  ll = (LONGLONG)v;
  return *this;
}

CArchive& CArchive::operator>>(float& f) {
  DWORD dw;
  *this >> dw;
  memcpy(&f, &dw, 4);
  return *this;
}

CArchive& CArchive::operator>>(double& d) {
  ULONGLONG v;
  *this >> v;
  memcpy(&d, &v, 8);
  return *this;
}

// 0xFFFF is the escape for a long count, so it cannot stand for itself: 65534 takes two bytes,
// while 65535 takes six.
void CArchive::WriteCount(DWORD dwCount) {
  if (dwCount < 0xFFFF) {
    *this << (WORD)dwCount;
  } else {
    *this << (WORD)0xFFFF;
    *this << dwCount;
  }
}

DWORD CArchive::ReadCount() {
  WORD wCount;
  *this >> wCount;
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount;
  *this >> dwCount;
  return dwCount;
}

// Writes neither a length nor a terminator nor a line end; a caller that wants ReadString to find
// the end must write the newline itself.
void CArchive::WriteString(LPCTSTR lpsz) {
  if (lpsz != NULL) Write(lpsz, (UINT)strlen(lpsz));
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax) {
  if (lpsz == NULL || nMax == 0) return NULL;
  UINT n = 0;
  bool bAny = false;
  // Leaves room for the terminator, so at most nMax - 1 characters are stored and the rest of a
  // longer line waits for the next call.
  while (n + 1 < nMax) {
    char ch;
    if (Read(&ch, 1) != 1) break;
    bAny = true;
    if (ch == '\n') break;
    lpsz[n++] = ch;
  }
  if (n > 0 && lpsz[n - 1] == '\r') --n;
  lpsz[n] = '\0';
  // An empty line returns lpsz holding "", while the end of the data returns NULL.
  return bAny ? lpsz : NULL;
}

BOOL CArchive::ReadString(CString& rString) { return afxline::ReadLine(*this, rString); }

// The string length prefix.
namespace {

// Takes one, three or seven bytes: 5 is 05, 300 is FF 2C 01, and 70000 is FF FF FF 70 11 01 00.
// Length 0xFFFE already uses the long form, because the reader takes that word as the
// wide-character marker.
void WriteStringLength(CArchive& ar, DWORD nLength) {
  if (nLength < 255) {
    ar << (BYTE)nLength;
  } else if (nLength < 0xFFFE) {
    ar << (BYTE)0xFF;
    ar << (WORD)nLength;
  } else {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFF;
    ar << nLength;
  }
}

// Returns the length; *pbWide is set when the wide-character marker came first.
DWORD ReadStringLength(CArchive& ar, bool* pbWide) {
  *pbWide = false;
  // The second pass reads the real length after a marker: FF FE FF 05 means five wide characters.
  for (int i = 0; i < 2; ++i) {
    BYTE bLen;
    ar >> bLen;
    if (bLen < 0xFF) return bLen;
    WORD wLen;
    ar >> wLen;
    if (wLen == 0xFFFE) {
      if (*pbWide) break;  // a second marker: not a length
      *pbWide = true;
      continue;
    }
    if (wLen < 0xFFFF) return wLen;
    DWORD dwLen;
    ar >> dwLen;
    return dwLen;
  }
  AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
}

}  // namespace

CArchive& AFXAPI operator<<(CArchive& ar, const CString& string) {
  DWORD nLength = (DWORD)string.GetLength();
  WriteStringLength(ar, nLength);
  ar.Write((LPCTSTR)string, nLength);
  return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CString& string) {
  bool bWide;
  DWORD nLength = ReadStringLength(ar, &bWide);
  CString result;
  // Read in pieces, so that a length beyond the data costs no more memory than the data.
  const DWORD kChunk = 1u << 20;
  DWORD nUnit = bWide ? 2 : 1;
  if (!bWide) {
    DWORD nDone = 0;
    while (nDone < nLength) {
      DWORD n = nLength - nDone < kChunk ? nLength - nDone : kChunk;
      // Checked in 64 bits before the sum is narrowed to the int that GetBuffer takes.
      if ((uint64_t)nDone + n > 0x3FFFFFFFu) AfxThrowMemoryException();
      LPTSTR buf = result.GetBuffer((int)(nDone + n));
      UINT nRead = ar.Read(buf + nDone, n);
      // Passes the count really read, so the string's length is settled before a short read
      // throws.
      result.ReleaseBuffer((int)(nDone + nRead));
      if (nRead != n) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
      nDone += n;
    }
  } else {
    DWORD nDone = 0;
    while (nDone < nLength) {
      DWORD n = nLength - nDone < kChunk ? nLength - nDone : kChunk;
      BYTE* wide = (BYTE*)malloc((size_t)n * nUnit);
      if (wide == NULL) AfxThrowMemoryException();
      // n counts characters of two bytes each and is at most 1 << 20, so the product stays within
      // 2 MB.
      UINT nRead = ar.Read(wide, n * nUnit);
      if (nRead != n * nUnit) {
        free(wide);
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
      }
      WCHAR* w = (WCHAR*)malloc(((size_t)n + 1) * sizeof(WCHAR));
      if (w == NULL) {
        free(wide);
        AfxThrowMemoryException();
      }
      // Joins each unit low byte first, giving the same text on any host.
      for (DWORD i = 0; i < n; ++i) w[i] = (WCHAR)(wide[2 * i] | (wide[2 * i + 1] << 8));
      w[n] = 0;
      free(wide);
      CString piece;
      try {
        piece = w;
      } catch (...) {
        // The conversion may throw, and w is a plain malloc block that nothing else would free.
        free(w);
        throw;
      }
      free(w);
      result += piece;
      nDone += n;
    }
  }
  // Only a complete read reaches the caller's string; after an exception above it keeps its old
  // value.
  string = std::move(result);
  return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, SIZE size) { return ar << (LONG)size.cx << (LONG)size.cy; }
CArchive& AFXAPI operator<<(CArchive& ar, POINT point) { return ar << (LONG)point.x << (LONG)point.y; }
// Sixteen bytes in the order left, top, right, bottom, which the matching reader relies on.
CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rect) {
  return ar << (LONG)rect.left << (LONG)rect.top << (LONG)rect.right << (LONG)rect.bottom;
}

CArchive& AFXAPI operator>>(CArchive& ar, SIZE& size) {
  LONG cx, cy;
  ar >> cx >> cy;
  size.cx = cx;
  size.cy = cy;
  return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, POINT& point) {
  LONG x, y;
  ar >> x >> y;
  point.x = x;
  point.y = y;
  return ar;
}

// All four values are read before the first is assigned, so an archive that ends early leaves rect
// unchanged.
CArchive& AFXAPI operator>>(CArchive& ar, RECT& rect) {
  LONG l, t, r, b;
  ar >> l >> t >> r >> b;
  rect.left = l;
  rect.top = t;
  rect.right = r;
  rect.bottom = b;
  return ar;
}
