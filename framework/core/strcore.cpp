// CString: storage, copy on write, assignment and concatenation.
#include "afx.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The shared empty string: locked (-1), so no copy ever counts or frees it.
struct NilString {
  CStringData data;
  // Must follow the header directly, because data() looks for the characters there, as it does in
  // the blocks AllocBuffer makes.
  TCHAR chNil[4];
};
// A positive nRefs counts the strings sharing a block, while -1 means it must not be shared. This
// block and a buffer locked by LockBuffer both carry -1, so code that must tell them apart
// compares the address with g_nilString.data.
NilString g_nilString = {{-1, 0, 0}, {0, 0, 0, 0}};

inline LPTSTR NilChars() { return g_nilString.data.data(); }

inline LONG AtomicIncrement(LONG* p) { return __atomic_add_fetch(p, 1, __ATOMIC_ACQ_REL); }
inline LONG AtomicDecrement(LONG* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_ACQ_REL); }

}  // namespace

const CString& AFXAPI AfxGetEmptyString() {
  static const CString empty;
  return empty;
}

int PASCAL CString::SafeStrlen(LPCTSTR lpsz) {
  if (lpsz == NULL) return 0;
  size_t n = strlen(lpsz);
  // Half of INT_MAX, so that adding two such lengths still fits in an int.
  if (n > (size_t)INT_MAX / 2) AfxThrowMemoryException();
  return (int)n;
}

void CString::Init() { m_pchData = NilChars(); }

CString::CString() { Init(); }

CString::CString(const CString& stringSrc) {
  CStringData* src = stringSrc.GetData();
  // A counted block is shared by raising its count. A locked one may be written through a pointer
  // its owner gave out, so its text is copied instead.
  if (src->nRefs >= 0) {
    m_pchData = stringSrc.m_pchData;
    AtomicIncrement(&src->nRefs);
  } else {
    Init();
    *this = stringSrc.m_pchData;
  }
}

CString::CString(CString&& stringSrc) noexcept {
  if (stringSrc.GetData()->nRefs >= 0) {
    m_pchData = stringSrc.m_pchData;
    // The count stays as it is, since the reference changes hands; the source falls back to the
    // empty string so its destructor releases nothing.
    stringSrc.Init();
  } else {
    Init();
    *this = stringSrc.m_pchData;
  }
}

CString::CString(TCHAR ch, int nRepeat) {
  Init();
  if (nRepeat >= 1) {
    AllocBuffer(nRepeat);
    memset(m_pchData, (unsigned char)ch, nRepeat);
  }
}

CString::CString(LPCSTR lpsz) {
  Init();
  // A pointer value below 0x10000 is a resource number, as MAKEINTRESOURCE produces, and not an
  // address. NULL is excluded and gives an empty string.
  if (lpsz != NULL && (uintptr_t)lpsz < 0x10000) {
    LoadString((UINT)(uintptr_t)lpsz);
    return;
  }
  int nLen = SafeStrlen(lpsz);
  if (nLen != 0) {
    AllocBuffer(nLen);
    memcpy(m_pchData, lpsz, nLen);
  }
}

CString::CString(LPCSTR lpch, int nLength) {
  Init();
  if (lpch != NULL && nLength > 0) {
    AllocBuffer(nLength);
    memcpy(m_pchData, lpch, nLength);
  }
}

CString::CString(const unsigned char* psz) : CString((LPCSTR)psz) {}

CString::CString(const WCHAR* lpsz) {
  // The assignment inspects the current block, so there must be a valid one first.
  Init();
  *this = lpsz;
}

CString::~CString() { Release(); }

// Overwrites m_pchData without releasing it, so the caller must already have let go of the old
// block. For nLen 5 it allocates the header plus 6 bytes, sets both lengths to 5 and terminates at
// index 5; the 5 characters are left for the caller to fill.
void CString::AllocBuffer(int nLen) {
  if (nLen < 0 || (size_t)nLen > (size_t)INT_MAX - sizeof(CStringData) - 1) AfxThrowMemoryException();
  if (nLen == 0) {
    Init();
    return;
  }
  CStringData* pData = (CStringData*)malloc(sizeof(CStringData) + nLen + 1);
  if (pData == NULL) AfxThrowMemoryException();
  pData->nRefs = 1;
  pData->data()[nLen] = '\0';
  pData->nDataLength = nLen;
  pData->nAllocLength = nLen;
  m_pchData = pData->data();
}

void PASCAL CString::Release(CStringData* pData) {
  // A locked buffer (-1) belongs to its string alone; the shared empty block is never freed.
  if (pData != &g_nilString.data && (pData->nRefs == -1 || AtomicDecrement(&pData->nRefs) <= 0))
    free(pData);
}

void CString::Release() {
  CStringData* pData = GetData();
  if (pData != &g_nilString.data) {
    if (pData->nRefs == -1 || AtomicDecrement(&pData->nRefs) <= 0) free(pData);
    // Leaves a usable empty string, so releasing twice does no harm.
    Init();
  }
}

void CString::Empty() {
  if (GetData()->nDataLength == 0) return;
  if (GetData()->nRefs >= 0)
    Release();
  else
    *this = "";
}

// Copies only when the count is above 1. The shared empty block passes through unchanged, so
// callers must not write characters after this call without first ruling out that block.
void CString::CopyBeforeWrite() {
  CStringData* pData = GetData();
  if (pData->nRefs > 1) {
    Release();
    AllocBuffer(pData->nDataLength);
    memcpy(m_pchData, pData->data(), pData->nDataLength + 1);
  }
}

// Makes room but does not keep the old text. When a new block is made its length is already nLen;
// otherwise the old length stays until the caller sets it.
void CString::AllocBeforeWrite(int nLen) {
  CStringData* pData = GetData();
  if (pData->nRefs > 1 || nLen > pData->nAllocLength || pData == &g_nilString.data) {
    Release();
    AllocBuffer(nLen);
  }
}

// dest must be freshly constructed, because its block is replaced without being released.
// nExtraLen is counted in the new length, but those characters are not filled.
void CString::AllocCopy(CString& dest, int nCopyLen, int nCopyIndex, int nExtraLen) const {
  int nNewLen = nCopyLen + nExtraLen;
  if (nNewLen == 0) {
    dest.Init();
  } else {
    dest.AllocBuffer(nNewLen);
    memcpy(dest.m_pchData, m_pchData + nCopyIndex, nCopyLen);
  }
}

void CString::AssignCopy(int nSrcLen, LPCTSTR lpszSrcData) {
  if (nSrcLen == 0) {
    Empty();
    if (GetData()->nDataLength != 0) {  // locked buffer: keep it, just cut it
      m_pchData[0] = '\0';
      GetData()->nDataLength = 0;
    }
    return;
  }
  // The source may point into our own buffer.
  if (lpszSrcData >= m_pchData && lpszSrcData <= m_pchData + GetData()->nDataLength &&
      GetData()->nRefs <= 1) {
    // Source and target overlap here: assigning the tail at offset 2 of "abcdef" moves 4
    // characters to the front.
    memmove(m_pchData, lpszSrcData, nSrcLen);
  } else {
    AllocBeforeWrite(nSrcLen);
    memcpy(m_pchData, lpszSrcData, nSrcLen);
  }
  GetData()->nDataLength = nSrcLen;
  m_pchData[nSrcLen] = '\0';
}

const CString& CString::operator=(const CString& stringSrc) {
  if (m_pchData != stringSrc.m_pchData) {
    // A locked target has to keep its own buffer, and a source with a negative count cannot be
    // shared, so in both cases the text is copied.
    if ((GetData()->nRefs < 0 && GetData() != &g_nilString.data) || stringSrc.GetData()->nRefs < 0) {
      AssignCopy(stringSrc.GetData()->nDataLength, stringSrc.m_pchData);
    } else {
      CStringData* src = stringSrc.GetData();
      AtomicIncrement(&src->nRefs);
      Release();
      m_pchData = stringSrc.m_pchData;
    }
  }
  return *this;
}

const CString& CString::operator=(CString&& stringSrc) noexcept {
  // Tests the object and not the data pointer: two strings sharing a block with count 2 must still
  // go through the move, which leaves one holder and count 1.
  if (this != &stringSrc) {
    if ((GetData()->nRefs < 0 && GetData() != &g_nilString.data) || stringSrc.GetData()->nRefs < 0) {
      AssignCopy(stringSrc.GetData()->nDataLength, stringSrc.m_pchData);
    } else {
      Release();
      m_pchData = stringSrc.m_pchData;
      stringSrc.Init();
    }
  }
  return *this;
}

const CString& CString::operator=(TCHAR ch) {
  AssignCopy(1, &ch);
  return *this;
}

const CString& CString::operator=(LPCSTR lpsz) {
  AssignCopy(SafeStrlen(lpsz), lpsz);
  return *this;
}

const CString& CString::operator=(const unsigned char* psz) { return *this = (LPCSTR)psz; }

// Meant for a newly constructed string, as in the operator+ functions, since AllocBuffer drops the
// current pointer. Two empty sources leave it on the shared empty block.
void CString::ConcatCopy(int nSrc1Len, LPCTSTR lpszSrc1Data, int nSrc2Len, LPCTSTR lpszSrc2Data) {
  if ((long long)nSrc1Len + nSrc2Len > INT_MAX / 2) AfxThrowMemoryException();
  int nNewLen = nSrc1Len + nSrc2Len;
  if (nNewLen != 0) {
    AllocBuffer(nNewLen);
    memcpy(m_pchData, lpszSrc1Data, nSrc1Len);
    memcpy(m_pchData + nSrc1Len, lpszSrc2Data, nSrc2Len);
  }
}

void CString::ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData) {
  if (nSrcLen == 0) return;
  CStringData* pOld = GetData();
  // Added in 64 bits, so the test itself cannot overflow.
  if ((long long)pOld->nDataLength + nSrcLen > INT_MAX / 2) AfxThrowMemoryException();
  int nNewLen = pOld->nDataLength + nSrcLen;
  if (pOld->nRefs > 1 || nNewLen > pOld->nAllocLength || pOld == &g_nilString.data) {
    // Grow by half again so that appending in a loop stays linear.
    int nAlloc = nNewLen;
    // Only a string that owns its block gets slack: length 10 plus 1 character allocates 11 + 5 =
    // 16. A shared or empty one gets the exact size.
    if (pOld->nRefs <= 1 && pOld != &g_nilString.data) nAlloc = nNewLen + nNewLen / 2;
    if (nAlloc > INT_MAX / 2) nAlloc = nNewLen;
    // The new block is completed before the old one is released, so a failed allocation leaves
    // this string unchanged.
    CString tmp;
    tmp.AllocBuffer(nAlloc);
    memcpy(tmp.m_pchData, m_pchData, pOld->nDataLength);
    memcpy(tmp.m_pchData + pOld->nDataLength, lpszSrcData, nSrcLen);
    // AllocBuffer set the length to the whole allocation, slack included.
    tmp.GetData()->nDataLength = nNewLen;
    tmp.m_pchData[nNewLen] = '\0';
    bool locked = pOld->nRefs < 0 && pOld != &g_nilString.data;
    Release();
    m_pchData = tmp.m_pchData;
    // The block now belongs to this string; without this, tmp's destructor would release it.
    tmp.Init();
    if (locked) GetData()->nRefs = -1;
  } else {
    memmove(m_pchData + pOld->nDataLength, lpszSrcData, nSrcLen);
    pOld->nDataLength = nNewLen;
    m_pchData[nNewLen] = '\0';
  }
}

const CString& CString::operator+=(LPCTSTR lpsz) {
  if (lpsz >= m_pchData && lpsz <= m_pchData + GetLength()) {
    CString copy(lpsz);  // appending part of ourselves
    ConcatInPlace(copy.GetLength(), copy.m_pchData);
  } else {
    ConcatInPlace(SafeStrlen(lpsz), lpsz);
  }
  return *this;
}

const CString& CString::operator+=(TCHAR ch) {
  ConcatInPlace(1, &ch);
  return *this;
}

const CString& CString::operator+=(const CString& string) {
  // For s += s this raises the count to 2, so ConcatInPlace builds a new block while keep holds
  // the old text.
  CString keep(string);  // the source may be this string
  ConcatInPlace(keep.GetData()->nDataLength, keep.m_pchData);
  return *this;
}

CString AFXAPI operator+(const CString& string1, const CString& string2) {
  CString s;
  s.ConcatCopy(string1.GetData()->nDataLength, string1.m_pchData, string2.GetData()->nDataLength,
               string2.m_pchData);
  return s;
}

CString AFXAPI operator+(const CString& string, LPCTSTR lpsz) {
  CString s;
  s.ConcatCopy(string.GetData()->nDataLength, string.m_pchData, CString::SafeStrlen(lpsz), lpsz);
  return s;
}

CString AFXAPI operator+(LPCTSTR lpsz, const CString& string) {
  CString s;
  s.ConcatCopy(CString::SafeStrlen(lpsz), lpsz, string.GetData()->nDataLength, string.m_pchData);
  return s;
}

CString AFXAPI operator+(const CString& string, TCHAR ch) {
  CString s;
  s.ConcatCopy(string.GetData()->nDataLength, string.m_pchData, 1, &ch);
  return s;
}

CString AFXAPI operator+(TCHAR ch, const CString& string) {
  CString s;
  s.ConcatCopy(1, &ch, string.GetData()->nDataLength, string.m_pchData);
  return s;
}

TCHAR CString::GetAt(int nIndex) const {
  ASSERT(nIndex >= 0 && nIndex < GetData()->nDataLength);
  // An index equal to the length is let through and reads the terminator.
  if (nIndex < 0 || nIndex > GetData()->nDataLength) return '\0';
  return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, TCHAR ch) {
  ASSERT(nIndex >= 0 && nIndex < GetData()->nDataLength);
  if (nIndex < 0 || nIndex >= GetData()->nDataLength) return;
  CopyBeforeWrite();
  m_pchData[nIndex] = ch;
}

// Returns a block that no other string shares, with room for nMinBufLength characters and the old
// text kept. The recorded length does not follow what the caller writes, so ReleaseBuffer must be
// called afterwards.
LPTSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength < 0) nMinBufLength = 0;
  CStringData* pData = GetData();
  if (pData->nRefs > 1 || nMinBufLength > pData->nAllocLength || pData == &g_nilString.data) {
    int nOldLen = pData->nDataLength;
    int nAlloc = nMinBufLength > nOldLen ? nMinBufLength : nOldLen;
    bool locked = pData->nRefs < 0 && pData != &g_nilString.data;
    CString tmp;
    // At least one character, because zero would bring back the shared empty block, which must not
    // be written.
    tmp.AllocBuffer(nAlloc == 0 ? 1 : nAlloc);
    memcpy(tmp.m_pchData, m_pchData, nOldLen + 1);
    tmp.GetData()->nDataLength = nOldLen;
    Release();
    m_pchData = tmp.m_pchData;
    tmp.Init();
    if (locked) GetData()->nRefs = -1;
  }
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  CopyBeforeWrite();
  CStringData* pData = GetData();
  if (pData == &g_nilString.data) return;
  // -1 asks for the length to be measured. The search stops at the allocated size, so a missing
  // terminator yields the full capacity.
  if (nNewLength == -1) nNewLength = (int)strnlen(m_pchData, pData->nAllocLength);
  if (nNewLength < 0) nNewLength = 0;
  if (nNewLength > pData->nAllocLength) nNewLength = pData->nAllocLength;
  pData->nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
}

// Characters between the old length and the new one are not initialized; the caller is expected to
// fill them.
LPTSTR CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) nNewLength = 0;
  GetBuffer(nNewLength);
  if (GetData() != &g_nilString.data) {
    GetData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = '\0';
  }
  return m_pchData;
}

void CString::FreeExtra() {
  CStringData* pData = GetData();
  // A locked string is skipped because its address has been given out and must stay valid.
  if (pData != &g_nilString.data && pData->nDataLength != pData->nAllocLength && pData->nRefs >= 0) {
    CString copy(m_pchData, pData->nDataLength);
    *this = std::move(copy);
  }
}

LPTSTR CString::LockBuffer() {
  // Even for an empty string this yields a private block, so the -1 below does not land on one
  // that other strings use.
  LPTSTR p = GetBuffer(0);
  GetData()->nRefs = -1;
  return p;
}

void CString::UnlockBuffer() {
  // A locked block has a single owner, hence a count of 1.
  if (GetData() != &g_nilString.data) GetData()->nRefs = 1;
}
