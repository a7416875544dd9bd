// CString: searching, extraction, case, formatting, resources and code pages.
#include "afx.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if !AFX_WINDOWS_TREE
#include "cptables.inc"
#endif

namespace {

// Optional hook that picks the module holding a given string ID. If it is unset or returns NULL,
// the executable's own module is searched.
AFX_STRING_RESOURCE_FINDER g_pfnStringFinder = NULL;

inline unsigned char Upper(unsigned char c) {
#if AFX_WINDOWS_TREE
  return (unsigned char)(uintptr_t)CharUpperA((LPSTR)(uintptr_t)c);
#else
  return kAnsiUpper[c];
#endif
}

int CompareNoCaseAnsi(LPCTSTR a, LPCTSTR b) {
#if AFX_WINDOWS_TREE
  return lstrcmpiA(a, b);
#else
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  for (;; ++p, ++q) {
    // The bytes are read as unsigned, since a plain char above 0x7F could be negative and index
    // before the table.
    unsigned char c1 = kAnsiLower[*p], c2 = kAnsiLower[*q];
    if (c1 != c2) return c1 < c2 ? -1 : 1;
    if (c1 == 0) return 0;
  }
#endif
}

}  // namespace

// Returns the previous finder so that a caller can put it back later.
AFX_STRING_RESOURCE_FINDER AFXAPI AfxSetStringResourceFinder(AFX_STRING_RESOURCE_FINDER pfn) {
  AFX_STRING_RESOURCE_FINDER old = g_pfnStringFinder;
  g_pfnStringFinder = pfn;
  return old;
}

int AFXAPI AfxLoadString(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf) {
  if (lpszBuf == NULL || nMaxBuf == 0) return 0;
  // Terminated before the lookup, so a failed load still leaves an empty string in the buffer.
  lpszBuf[0] = '\0';
#if AFX_WINDOWS_TREE
  HINSTANCE hInst = g_pfnStringFinder ? g_pfnStringFinder(nID) : NULL;
  if (hInst == NULL) hInst = GetModuleHandleA(NULL);
  int n = ::LoadStringA(hInst, nID, lpszBuf, (int)nMaxBuf);
  if (n <= 0) {
    lpszBuf[0] = '\0';
    return 0;
  }
  return n;
#else
  (void)nID;
  return 0;
#endif
}

BOOL CString::LoadString(UINT nID) {
#if AFX_WINDOWS_TREE
  // A string table entry holds at most 65535 characters; its length is read first so that
  // long entries are not cut at a fixed buffer.
  HINSTANCE hInst = g_pfnStringFinder ? g_pfnStringFinder(nID) : NULL;
  if (hInst == NULL) hInst = GetModuleHandleA(NULL);
  // String tables are stored in blocks of 16, numbered from 1. ID 100 is in block (100 >> 4) + 1 =
  // 7, at position 100 & 15 = 4.
  HRSRC hRes = FindResourceA(hInst, MAKEINTRESOURCEA((nID >> 4) + 1), (LPCSTR)RT_STRING);
  if (hRes == NULL) {
    Empty();
    return FALSE;
  }
  HGLOBAL hGlobal = LoadResource(hInst, hRes);
  const WORD* p = hGlobal ? (const WORD*)LockResource(hGlobal) : NULL;
  DWORD cbRes = SizeofResource(hInst, hRes);
  if (p == NULL) {
    Empty();
    return FALSE;
  }
  // The end of the block bounds the walk below, so a short or damaged resource is not read past
  // its size.
  const WORD* pEnd = (const WORD*)((const BYTE*)p + cbRes);
  for (UINT i = 0; i < (nID & 15); ++i) {
    if (p >= pEnd) break;
    // Each entry is a length word followed by that many UTF-16 units, without a terminator. An
    // unused position is a single zero word, so the step is then 1.
    p += 1 + *p;
  }
  // A zero length means the ID does not exist. The last test rejects an entry whose text would run
  // beyond the block.
  if (p >= pEnd || *p == 0 || p + 1 + *p > pEnd) {
    Empty();
    return FALSE;
  }
  int nWide = *p;
  // The first call only measures, because one wide character can need more than one byte in the
  // ANSI code page.
  int nBytes = WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)(p + 1), nWide, NULL, 0, NULL, NULL);
  LPTSTR buf = GetBuffer(nBytes);
  WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)(p + 1), nWide, buf, nBytes, NULL, NULL);
  // The length is passed explicitly: with a counted source, WideCharToMultiByte writes no
  // terminator.
  ReleaseBuffer(nBytes);
  return TRUE;
#else
  (void)nID;
  Empty();
  return FALSE;
#endif
}

// Byte order as strcmp sees it, with NULL taken as an empty string. The relational operators at
// the end of the file rest on this.
int CString::Compare(LPCTSTR lpsz) const { return strcmp(m_pchData, lpsz ? lpsz : ""); }

int CString::CompareNoCase(LPCTSTR lpsz) const { return CompareNoCaseAnsi(m_pchData, lpsz ? lpsz : ""); }

// Orders by the locale's rules, so the result can differ from Compare.
int CString::Collate(LPCTSTR lpsz) const {
#if AFX_WINDOWS_TREE
  return lstrcmpA(m_pchData, lpsz ? lpsz : "");
#else
  return strcoll(m_pchData, lpsz ? lpsz : "");
#endif
}

int CString::CollateNoCase(LPCTSTR lpsz) const {
#if AFX_WINDOWS_TREE
  return lstrcmpiA(m_pchData, lpsz ? lpsz : "");
#else
  return CompareNoCaseAnsi(m_pchData, lpsz ? lpsz : "");
#endif
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetData()->nDataLength - nFirst); }

// Out-of-range arguments are clamped, nFirst before nCount because the second limit depends on it.
// On a string of 5 characters, Mid(3, 10) becomes 2 characters from index 3.
CString CString::Mid(int nFirst, int nCount) const {
  int nLen = GetData()->nDataLength;
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  if (nFirst > nLen) nFirst = nLen;
  if (nCount > nLen - nFirst) nCount = nLen - nFirst;
  // The whole string is returned as a copy of the object, which can share the block instead of
  // duplicating the text.
  if (nFirst == 0 && nCount == nLen) return *this;
  CString dest;
  AllocCopy(dest, nCount, nFirst, 0);
  return dest;
}

CString CString::Right(int nCount) const {
  int nLen = GetData()->nDataLength;
  if (nCount < 0) nCount = 0;
  if (nCount >= nLen) return *this;
  CString dest;
  // For "abcdef" and nCount 2 the copy starts at index 4 and gives "ef".
  AllocCopy(dest, nCount, nLen - nCount, 0);
  return dest;
}

CString CString::Left(int nCount) const {
  int nLen = GetData()->nDataLength;
  if (nCount < 0) nCount = 0;
  if (nCount >= nLen) return *this;
  CString dest;
  AllocCopy(dest, nCount, 0, 0);
  return dest;
}

CString CString::SpanIncluding(LPCTSTR lpszCharSet) const {
  // strspn measures the leading run made up of the set's characters: "123abc" with a set of digits
  // gives 3, so the result is "123".
  return Left((int)strspn(m_pchData, lpszCharSet ? lpszCharSet : ""));
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const {
  return Left((int)strcspn(m_pchData, lpszCharSet ? lpszCharSet : ""));
}

void CString::MakeUpper() {
  CopyBeforeWrite();
  int n = GetLength();
  // An empty string may still be on the shared empty block, so nothing is converted in place.
  if (n == 0) return;
#if AFX_WINDOWS_TREE
  CharUpperBuffA(m_pchData, (DWORD)n);
#else
  for (int i = 0; i < n; ++i) m_pchData[i] = (TCHAR)kAnsiUpper[(unsigned char)m_pchData[i]];
#endif
}

void CString::MakeLower() {
  CopyBeforeWrite();
  int n = GetLength();
  if (n == 0) return;
#if AFX_WINDOWS_TREE
  CharLowerBuffA(m_pchData, (DWORD)n);
#else
  for (int i = 0; i < n; ++i) m_pchData[i] = (TCHAR)kAnsiLower[(unsigned char)m_pchData[i]];
#endif
}

void CString::MakeReverse() {
  CopyBeforeWrite();
  int n = GetLength();
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    TCHAR t = m_pchData[i];
    m_pchData[i] = m_pchData[j];
    m_pchData[j] = t;
  }
}

int CString::Replace(TCHAR chOld, TCHAR chNew) {
  // Replacing the terminator character is refused.
  if (chOld == chNew || chOld == '\0') return 0;
  int nCount = 0;
  for (int i = 0; i < GetLength(); ++i)
    if (m_pchData[i] == chOld) ++nCount;
  // Counting first means a shared string is not copied when there is nothing to replace.
  if (nCount == 0) return 0;
  CopyBeforeWrite();
  for (int i = 0; i < GetLength(); ++i)
    if (m_pchData[i] == chOld) m_pchData[i] = chNew;
  return nCount;
}

// Builds the result in a separate string, so both arguments may point into this one. The search
// resumes behind each match and does not look at inserted text: replacing "aa" by "b" in "aaa"
// gives "ba" and returns 1.
int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew) {
  int nOld = SafeStrlen(lpszOld);
  if (nOld == 0) return 0;
  int nNew = SafeStrlen(lpszNew);
  int nCount = 0;
  CString result;
  const TCHAR* p = m_pchData;
  const TCHAR* end = m_pchData + GetLength();
  while (p < end) {
    const TCHAR* hit = strstr(p, lpszOld);
    if (hit == NULL) break;
    result += CString(p, (int)(hit - p));
    result += CString(lpszNew, nNew);
    p = hit + nOld;
    ++nCount;
  }
  if (nCount == 0) return 0;
  // Adds what follows the last match.
  result += p;
  *this = std::move(result);
  return nCount;
}

// Compacts in place: j is the write position and does not pass i, so unread characters are not
// overwritten. Returns how many were removed.
int CString::Remove(TCHAR chRemove) {
  CopyBeforeWrite();
  int n = GetLength(), j = 0;
  for (int i = 0; i < n; ++i)
    if (m_pchData[i] != chRemove) m_pchData[j++] = m_pchData[i];
  // The shared empty block has an allocated length of 0 and must not be written.
  if (GetData()->nAllocLength > 0) {
    m_pchData[j] = '\0';
    GetData()->nDataLength = j;
  }
  return n - j;
}

int CString::Insert(int nIndex, TCHAR ch) { return Insert(nIndex, CString(ch)); }

// An index outside the string is clamped, so a large one appends. The parts are joined in s and
// moved in last, which keeps pstr valid even when it points into this string.
int CString::Insert(int nIndex, LPCTSTR pstr) {
  int nLen = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nIndex > nLen) nIndex = nLen;
  CString s = Left(nIndex);
  s += pstr;
  s += Mid(nIndex);
  *this = std::move(s);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  int nLen = GetLength();
  if (nIndex < 0) nIndex = 0;
  // Returning here also keeps an empty string away from the writes below.
  if (nCount <= 0 || nIndex >= nLen) return nLen;
  if (nCount > nLen - nIndex) nCount = nLen - nIndex;
  CopyBeforeWrite();
  // The extra 1 moves the terminator too. Delete(1, 2) on "abcdef" moves 6 - 1 - 2 + 1 = 4 bytes
  // from index 3 to index 1, giving "adef".
  memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, nLen - nIndex - nCount + 1);
  GetData()->nDataLength = nLen - nCount;
  return nLen - nCount;
}

namespace {
// The range from tab to carriage return also takes in line feed, vertical tab and form feed. The
// test does not depend on the locale.
inline bool IsSpace(TCHAR c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}

void CString::TrimRight() {
  int n = GetLength();
  while (n > 0 && IsSpace(m_pchData[n - 1])) --n;
  // The block is unshared only if something was trimmed; n is then below the old length, so the
  // string was not empty.
  if (n != GetLength()) {
    CopyBeforeWrite();
    m_pchData[n] = '\0';
    GetData()->nDataLength = n;
  }
}

void CString::TrimRight(TCHAR chTarget) {
  int n = GetLength();
  while (n > 0 && m_pchData[n - 1] == chTarget) --n;
  if (n != GetLength()) {
    CopyBeforeWrite();
    m_pchData[n] = '\0';
    GetData()->nDataLength = n;
  }
}

void CString::TrimRight(LPCTSTR lpszTargets) {
  if (lpszTargets == NULL) return;
  int n = GetLength();
  while (n > 0 && strchr(lpszTargets, m_pchData[n - 1]) != NULL) --n;
  if (n != GetLength()) {
    CopyBeforeWrite();
    m_pchData[n] = '\0';
    GetData()->nDataLength = n;
  }
}

void CString::TrimLeft() {
  int i = 0;
  while (i < GetLength() && IsSpace(m_pchData[i])) ++i;
  // With i at 0 Delete returns at once, so an untrimmed string is not copied.
  Delete(0, i);
}

void CString::TrimLeft(TCHAR chTarget) {
  int i = 0;
  while (i < GetLength() && m_pchData[i] == chTarget) ++i;
  Delete(0, i);
}

void CString::TrimLeft(LPCTSTR lpszTargets) {
  if (lpszTargets == NULL) return;
  int i = 0;
  while (i < GetLength() && strchr(lpszTargets, m_pchData[i]) != NULL) ++i;
  Delete(0, i);
}

int CString::Find(TCHAR ch) const { return Find(ch, 0); }

int CString::Find(TCHAR ch, int nStart) const {
  int nLen = GetLength();
  if (nStart < 0) nStart = 0;
  if (nStart >= nLen) return -1;
  // memchr works by length, so the search continues past an embedded null character.
  const void* p = memchr(m_pchData + nStart, (unsigned char)ch, nLen - nStart);
  return p ? (int)((const TCHAR*)p - m_pchData) : -1;
}

int CString::Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }

int CString::Find(LPCTSTR lpszSub, int nStart) const {
  if (lpszSub == NULL) return -1;
  int nLen = GetLength();
  if (nStart < 0) nStart = 0;
  // A start equal to the length is allowed, unlike in the character search: an empty lpszSub is
  // found there and the length is returned.
  if (nStart > nLen) return -1;
  const TCHAR* p = strstr(m_pchData + nStart, lpszSub);
  return p ? (int)(p - m_pchData) : -1;
}

int CString::ReverseFind(TCHAR ch) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_pchData[i] == ch) return i;
  return -1;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const {
  if (lpszCharSet == NULL) return -1;
  const TCHAR* p = strpbrk(m_pchData, lpszCharSet);
  return p ? (int)(p - m_pchData) : -1;
}

// Formats twice, once to measure and once to write. The result is assembled in a separate string
// because an argument may be this string's own text, as in s.Format("%s!", (LPCTSTR)s).
void CString::FormatV(LPCTSTR lpszFormat, va_list argList) {
  if (lpszFormat == NULL) {
    Empty();
    return;
  }
  va_list args;
  // vsnprintf uses up the list it is given, so each pass needs its own copy.
  va_copy(args, argList);
  int n = vsnprintf(NULL, 0, lpszFormat, args);
  va_end(args);
  if (n < 0) {
    Empty();
    return;
  }
  CString result;
  LPTSTR buf = result.GetBuffer(n);
  va_copy(args, argList);
  // The size includes the terminator, for which GetBuffer has room beyond the n characters.
  vsnprintf(buf, (size_t)n + 1, lpszFormat, args);
  va_end(args);
  result.ReleaseBuffer(n);
  *this = std::move(result);
}

void AFX_CDECL CString::Format(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void AFX_CDECL CString::Format(UINT nFormatID, ...) {
  CString strFormat;
  // If the string cannot be loaded, strFormat stays empty and so does the result.
  strFormat.LoadString(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  FormatV(strFormat, args);
  va_end(args);
}

namespace {

// Message formatting: %1 ... %99, each optionally followed by !printf-format! (default "s").
// The arguments are taken in the order of their numbers, each by the type its first use
// names. %0 ends the text, %% %. %! give the character itself and %n a line break.
void FormatMessageV(CString& out, LPCTSTR lpszFormat, va_list argList) {
  out.Empty();
  if (lpszFormat == NULL) return;
  struct Arg {
    char conv = 0;  // 0: unused; 's', 'd', 'u', 'x', 'c', 'l' (64-bit) ...
    bool wide64 = false;
    long long i = 0;
    const char* s = NULL;
    double d = 0;
  } args[100];
  int maxIndex = 0;
  // First pass: the type of every argument.
  for (const char* p = lpszFormat; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p < '1' || *p > '9') {
      if (*p == '\0') break;
      continue;
    }
    int idx = *p - '0';
    // Takes a second digit if there is one, so "%12" is argument 12. The largest index is 99,
    // which fits the array of 100.
    if (p[1] >= '0' && p[1] <= '9') idx = idx * 10 + (*++p - '0');
    char conv = 's';
    bool w64 = false;
    if (p[1] == '!') {
      const char* q = strchr(p + 2, '!');
      if (q) {
        for (const char* r = p + 2; r < q; ++r) {
          // Both I64 and ll mark a 64-bit argument, which has to be fetched from the list as long
          // long.
          if (r + 2 < q && r[0] == 'I' && r[1] == '6' && r[2] == '4') w64 = true;
          if (r[0] == 'l' && r[1] == 'l') w64 = true;
        }
        // The conversion letter is the last character before the closing mark: "%1!5.2f!" gives
        // 'f'.
        conv = q[-1];
        p = q;
      }
    }
    if (args[idx].conv == 0) {
      args[idx].conv = conv;
      args[idx].wide64 = w64;
    }
    if (idx > maxIndex) maxIndex = idx;
  }
  va_list va;
  va_copy(va, argList);
  for (int i = 1; i <= maxIndex; ++i) {
    Arg& a = args[i];
    switch (a.conv) {
      // A number the text skips is still fetched, as a pointer, to reach those behind it. The
      // caller must therefore pass a pointer in that position.
      case 0:
      case 's':
      case 'S':
        a.s = va_arg(va, const char*);
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G':
        a.d = va_arg(va, double);
        break;
      default:
        // Variable arguments narrower than int arrive promoted to int, so 'c' and short values are
        // read that way too.
        a.i = a.wide64 ? va_arg(va, long long) : (long long)va_arg(va, int);
        break;
    }
  }
  va_end(va);
  for (const char* p = lpszFormat; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    // A single percent sign at the end of the text is dropped.
    if (*p == '\0') break;
    if (*p == '0') break;
    if (*p == 'n') { out += "\r\n"; continue; }
    if (*p < '1' || *p > '9') { out += *p; continue; }
    int idx = *p - '0';
    if (p[1] >= '0' && p[1] <= '9') idx = idx * 10 + (*++p - '0');
    CString conversion = "%s";
    if (p[1] == '!') {
      const char* q = strchr(p + 2, '!');
      if (q) {
        // Turns the part between the marks into a printf format: "%1!04d!" has q - p - 2 = 3
        // characters, giving "%04d".
        conversion = "%" + CString(p + 2, (int)(q - p - 2));
        p = q;
      }
    }
    const Arg& a = args[idx];
    CString piece;
    switch (a.conv) {
      case 0: case 's': case 'S':
        piece.Format(conversion, a.s ? a.s : "(null)");
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G':
        piece.Format(conversion, a.d);
        break;
      default:
        // The value is passed on in the width the conversion will read, so an int stored as long
        // long is narrowed again.
        if (a.wide64) piece.Format(conversion, a.i);
        else piece.Format(conversion, (int)a.i);
        break;
    }
    out += piece;
  }
}

}  // namespace

void AFX_CDECL CString::FormatMessage(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  // Collected apart from this string, whose text may be among the arguments or serve as the
  // format.
  CString out;
  FormatMessageV(out, lpszFormat, args);
  va_end(args);
  *this = std::move(out);
}

void AFX_CDECL CString::FormatMessage(UINT nFormatID, ...) {
  CString strFormat;
  strFormat.LoadString(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  CString out;
  FormatMessageV(out, strFormat, args);
  va_end(args);
  *this = std::move(out);
}

void AFXAPI AfxAnsiToOem(LPCSTR lpszSrc, LPSTR lpszDst, int nLength) {
#if AFX_WINDOWS_TREE
  CharToOemBuffA(lpszSrc, lpszDst, (DWORD)nLength);
#else
  for (int i = 0; i < nLength; ++i) {
    unsigned char c = (unsigned char)lpszSrc[i];
    // The lower 128 codes are the same in both pages, so the table holds only the upper half: 0xE4
    // is looked up at 0x64. One byte becomes one byte, which lets AnsiToOem convert in place.
    lpszDst[i] = (char)(c < 0x80 ? c : kAnsiToOem[c - 0x80]);
  }
#endif
}

void AFXAPI AfxOemToAnsi(LPCSTR lpszSrc, LPSTR lpszDst, int nLength) {
#if AFX_WINDOWS_TREE
  OemToCharBuffA(lpszSrc, lpszDst, (DWORD)nLength);
#else
  for (int i = 0; i < nLength; ++i) {
    unsigned char c = (unsigned char)lpszSrc[i];
    lpszDst[i] = (char)(c < 0x80 ? c : kOemToAnsi[c - 0x80]);
  }
#endif
}

void CString::AnsiToOem() {
  CopyBeforeWrite();
  // The length test keeps the shared empty block from being passed as a target.
  if (GetLength()) AfxAnsiToOem(m_pchData, m_pchData, GetLength());
}

void CString::OemToAnsi() {
  CopyBeforeWrite();
  if (GetLength()) AfxOemToAnsi(m_pchData, m_pchData, GetLength());
}

const CString& CString::operator=(const WCHAR* lpsz) {
  if (lpsz == NULL) {
    Empty();
    return *this;
  }
  int nWide = 0;
  while (lpsz[nWide]) ++nWide;
#if AFX_WINDOWS_TREE
  int nBytes = WideCharToMultiByte(CP_ACP, 0, lpsz, nWide, NULL, 0, NULL, NULL);
  CString s;
  LPTSTR buf = s.GetBuffer(nBytes);
  WideCharToMultiByte(CP_ACP, 0, lpsz, nWide, buf, nBytes, NULL, NULL);
  s.ReleaseBuffer(nBytes);
#else
  // Natively the ANSI page is 1252: Latin-1 maps through, the rest becomes '?'.
  CString s;
  LPTSTR buf = s.GetBuffer(nWide);
  // 0x41 becomes 'A', while 0x20AC is outside the range and becomes '?'. The length stays nWide
  // because each unit gives one byte.
  for (int i = 0; i < nWide; ++i) buf[i] = lpsz[i] < 0x100 ? (char)lpsz[i] : '?';
  s.ReleaseBuffer(nWide);
#endif
  *this = std::move(s);
  return *this;
}

bool AFXAPI operator==(const CString& s1, const CString& s2) {
  // Comparing the stored lengths first settles most unequal pairs without reading the text.
  return s1.GetLength() == s2.GetLength() && s1.Compare(s2) == 0;
}
bool AFXAPI operator==(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) == 0; }
bool AFXAPI operator==(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) == 0; }
bool AFXAPI operator!=(const CString& s1, const CString& s2) { return !(s1 == s2); }
bool AFXAPI operator!=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) != 0; }
bool AFXAPI operator!=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) != 0; }
bool AFXAPI operator<(const CString& s1, const CString& s2) { return s1.Compare(s2) < 0; }
bool AFXAPI operator<(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) < 0; }
// The operands are swapped so that the CString does the comparing, which turns the sign round: s1
// < s2 holds when s2.Compare(s1) is positive. The other operators with the pointer on the left do
// the same.
bool AFXAPI operator<(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) > 0; }
bool AFXAPI operator>(const CString& s1, const CString& s2) { return s1.Compare(s2) > 0; }
bool AFXAPI operator>(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) > 0; }
bool AFXAPI operator>(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) < 0; }
bool AFXAPI operator<=(const CString& s1, const CString& s2) { return s1.Compare(s2) <= 0; }
bool AFXAPI operator<=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) <= 0; }
bool AFXAPI operator<=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) >= 0; }
bool AFXAPI operator>=(const CString& s1, const CString& s2) { return s1.Compare(s2) >= 0; }
bool AFXAPI operator>=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) >= 0; }
bool AFXAPI operator>=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) <= 0; }
