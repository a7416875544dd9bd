// CString: an ANSI string, reference-counted and copied on write. A CString is one pointer
// to the characters of a block that also holds the reference count and the lengths; every
// block is allocated and freed inside VLFRAME.dll, so strings pass by value between modules.
#pragma once

#include "afxtypes.h"
#include <stdarg.h>

struct CStringData {
  LONG nRefs;        // -1: locked or the shared empty block, never shared by a copy
  int nDataLength;   // characters, without the terminator
  int nAllocLength;  // characters that fit, without the terminator
  TCHAR* data() { return (TCHAR*)(this + 1); }
};

class AFX_API CString {
 public:
  CString();
  CString(const CString& stringSrc);
  CString(CString&& stringSrc) noexcept;
  CString(TCHAR ch, int nRepeat = 1);
  // A pointer whose value is below 65536 is taken as a string resource number.
  CString(LPCSTR lpsz);
  CString(LPCSTR lpch, int nLength);
  CString(const unsigned char* psz);
  CString(const WCHAR* lpsz);
  ~CString();

  int GetLength() const { return GetData()->nDataLength; }
  BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
  void Empty();

  TCHAR GetAt(int nIndex) const;
  TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, TCHAR ch);
  operator LPCTSTR() const { return m_pchData; }

  const CString& operator=(const CString& stringSrc);
  const CString& operator=(CString&& stringSrc) noexcept;
  const CString& operator=(TCHAR ch);
  const CString& operator=(LPCSTR lpsz);
  const CString& operator=(const unsigned char* psz);
  const CString& operator=(const WCHAR* lpsz);

  const CString& operator+=(const CString& string);
  const CString& operator+=(TCHAR ch);
  const CString& operator+=(LPCTSTR lpsz);

  friend AFX_API CString AFXAPI operator+(const CString& string1, const CString& string2);
  friend AFX_API CString AFXAPI operator+(const CString& string, TCHAR ch);
  friend AFX_API CString AFXAPI operator+(TCHAR ch, const CString& string);
  friend AFX_API CString AFXAPI operator+(const CString& string, LPCTSTR lpsz);
  friend AFX_API CString AFXAPI operator+(LPCTSTR lpsz, const CString& string);

  int Compare(LPCTSTR lpsz) const;
  int CompareNoCase(LPCTSTR lpsz) const;
  int Collate(LPCTSTR lpsz) const;
  int CollateNoCase(LPCTSTR lpsz) const;

  CString Mid(int nFirst, int nCount) const;
  CString Mid(int nFirst) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCTSTR lpszCharSet) const;
  CString SpanExcluding(LPCTSTR lpszCharSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();

  int Replace(TCHAR chOld, TCHAR chNew);
  int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
  int Remove(TCHAR chRemove);
  int Insert(int nIndex, TCHAR ch);
  int Insert(int nIndex, LPCTSTR pstr);
  int Delete(int nIndex, int nCount = 1);

  void TrimRight();
  void TrimRight(TCHAR chTarget);
  void TrimRight(LPCTSTR lpszTargets);
  void TrimLeft();
  void TrimLeft(TCHAR chTarget);
  void TrimLeft(LPCTSTR lpszTargets);

  int Find(TCHAR ch) const;
  int Find(TCHAR ch, int nStart) const;
  int Find(LPCTSTR lpszSub) const;
  int Find(LPCTSTR lpszSub, int nStart) const;
  int ReverseFind(TCHAR ch) const;
  int FindOneOf(LPCTSTR lpszCharSet) const;

  void AFX_CDECL Format(LPCTSTR lpszFormat, ...);
  void AFX_CDECL Format(UINT nFormatID, ...);
  void FormatV(LPCTSTR lpszFormat, va_list argList);
  // Inserts %1 ... %99 (with an optional !printf-format!) as the system's message formatter.
  void AFX_CDECL FormatMessage(LPCTSTR lpszFormat, ...);
  void AFX_CDECL FormatMessage(UINT nFormatID, ...);

  BOOL LoadString(UINT nID);

  void AnsiToOem();
  void OemToAnsi();

  LPTSTR GetBuffer(int nMinBufLength);
  void ReleaseBuffer(int nNewLength = -1);
  LPTSTR GetBufferSetLength(int nNewLength);
  void FreeExtra();
  LPTSTR LockBuffer();
  void UnlockBuffer();

 protected:
  LPTSTR m_pchData;

  CStringData* GetData() const { return ((CStringData*)m_pchData) - 1; }
  void Init();
  void AllocCopy(CString& dest, int nCopyLen, int nCopyIndex, int nExtraLen) const;
  void AllocBuffer(int nLen);
  void AssignCopy(int nSrcLen, LPCTSTR lpszSrcData);
  void ConcatCopy(int nSrc1Len, LPCTSTR lpszSrc1Data, int nSrc2Len, LPCTSTR lpszSrc2Data);
  void ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData);
  void CopyBeforeWrite();
  void AllocBeforeWrite(int nLen);
  void Release();
  static void PASCAL Release(CStringData* pData);
  static int PASCAL SafeStrlen(LPCTSTR lpsz);
};

static_assert(sizeof(CString) == sizeof(void*), "CString is one pointer");

AFX_API extern const CString& AFXAPI AfxGetEmptyString();
#define afxEmptyString AfxGetEmptyString()

AFX_API bool AFXAPI operator==(const CString& s1, const CString& s2);
AFX_API bool AFXAPI operator==(const CString& s1, LPCTSTR s2);
AFX_API bool AFXAPI operator==(LPCTSTR s1, const CString& s2);
AFX_API bool AFXAPI operator!=(const CString& s1, const CString& s2);
AFX_API bool AFXAPI operator!=(const CString& s1, LPCTSTR s2);
AFX_API bool AFXAPI operator!=(LPCTSTR s1, const CString& s2);
AFX_API bool AFXAPI operator<(const CString& s1, const CString& s2);
AFX_API bool AFXAPI operator<(const CString& s1, LPCTSTR s2);
AFX_API bool AFXAPI operator<(LPCTSTR s1, const CString& s2);
AFX_API bool AFXAPI operator>(const CString& s1, const CString& s2);
AFX_API bool AFXAPI operator>(const CString& s1, LPCTSTR s2);
AFX_API bool AFXAPI operator>(LPCTSTR s1, const CString& s2);
AFX_API bool AFXAPI operator<=(const CString& s1, const CString& s2);
AFX_API bool AFXAPI operator<=(const CString& s1, LPCTSTR s2);
AFX_API bool AFXAPI operator<=(LPCTSTR s1, const CString& s2);
AFX_API bool AFXAPI operator>=(const CString& s1, const CString& s2);
AFX_API bool AFXAPI operator>=(const CString& s1, LPCTSTR s2);
AFX_API bool AFXAPI operator>=(LPCTSTR s1, const CString& s2);

// Where LoadString finds string resources. The window half of the framework installs a
// finder that walks the resource handle and the loaded extension modules; without one the
// executable's own resources are searched (Windows trees) or none (natively).
typedef HINSTANCE(AFXAPI* AFX_STRING_RESOURCE_FINDER)(UINT nID);
AFX_API AFX_STRING_RESOURCE_FINDER AFXAPI AfxSetStringResourceFinder(AFX_STRING_RESOURCE_FINDER pfn);
// Loads a string resource into a caller's buffer; returns the characters copied (0: none).
AFX_API int AFXAPI AfxLoadString(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf = 256);
// The code-page conversions and case rules of the ANSI code page (1252 natively).
AFX_API void AFXAPI AfxAnsiToOem(LPCSTR lpszSrc, LPSTR lpszDst, int nLength);
AFX_API void AFXAPI AfxOemToAnsi(LPCSTR lpszSrc, LPSTR lpszDst, int nLength);
