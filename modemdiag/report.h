// Small helpers over the report's compound file: element names, whole writes, the text
// streams of the user information and the problem description, and child storages.
#pragma once

#include <afxwin.h>
#include <objbase.h>

// An element name as a compound file stores it: UTF-16, at most nMax characters of the
// name (a compound file holds 31).
struct CElementName {
  explicit CElementName(LPCSTR lpszName, int nMax = 31);
  WCHAR text[MAX_PATH];
};

// Holds one reference of an interface and releases it.
template <class T>
class CRef {
 public:
  CRef() : p(NULL) {}
  explicit CRef(T* q) : p(q) {}
  ~CRef() { Reset(); }
  CRef(const CRef&) = delete;
  CRef& operator=(const CRef&) = delete;
  void Reset(T* q = NULL) {
    if (p != NULL) p->Release();
    p = q;
  }
  T* Detach() {
    T* q = p;
    p = NULL;
    return q;
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  operator T*() const { return p; }
  T* p;
};

// Modes of every element of a report.
const DWORD kReportMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Writes all n bytes: S_OK, or the failure (STG_E_MEDIUMFULL for a short write).
HRESULT WriteWhole(IStream* pStream, const void* pData, ULONG n);

// The size of a stream (0 when it cannot be asked).
ULONGLONG StreamSize(IStream* pStream);

// A text stream: the text and one zero byte. A stream of that name is replaced whole, so a
// shorter text leaves nothing of a longer one behind.
HRESULT WriteTextStream(IStorage* pStorage, LPCSTR lpszName, const CString& text);
// The text of a stream up to its first zero byte, at most nMax bytes; FALSE when the stream
// cannot be opened.
BOOL ReadTextStream(IStorage* pStorage, LPCSTR lpszName, UINT nMax, CString& text);

// Creates a storage in pParent (bReplace: one of that name goes first).
HRESULT CreateChildStorage(IStorage* pParent, LPCSTR lpszName, BOOL bReplace, IStorage** ppChild);
HRESULT OpenChildStorage(IStorage* pParent, LPCSTR lpszName, IStorage** ppChild);
HRESULT OpenChildStream(IStorage* pParent, LPCSTR lpszName, IStream** ppChild);
