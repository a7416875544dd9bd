// CArchive: the framework's binary serialization over any CFile. Numbers are stored little
// endian; strings with their length prefix; objects with class and object tags that let a
// graph with shared pointers be stored once and read back whole.
#pragma once

#include "afxfile.h"

class CDocument;

class AFX_API CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = NULL);
  ~CArchive();

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const;
  CFile* GetFile() const { return m_pFile; }

  // The schema of the object being read, for classes declared with VERSIONABLE_SCHEMA;
  // (UINT)-1 once taken.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  CDocument* m_pDocument;

  // Raw bytes. Read returns fewer bytes than asked only at the end of the file.
  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);

  void Flush();
  void Close();
  // Detaches from the file without writing what is buffered; never throws.
  void Abort();

  // Text lines: WriteString writes the text as it is; ReadString reads to "\n" and drops "\r\n".
  void WriteString(LPCTSTR lpsz);
  LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  BOOL ReadString(CString& rString);

  CArchive& operator<<(BYTE by);
  CArchive& operator<<(WORD w);
  CArchive& operator<<(LONG l);
  CArchive& operator<<(DWORD dw);
  CArchive& operator<<(float f);
  CArchive& operator<<(double d);
  CArchive& operator<<(LONGLONG ll);
  CArchive& operator<<(ULONGLONG ull);
  CArchive& operator<<(short w) { return *this << (WORD)w; }
  CArchive& operator<<(char ch) { return *this << (BYTE)ch; }
  CArchive& operator<<(signed char ch) { return *this << (BYTE)ch; }
  CArchive& operator<<(bool b) { return *this << (BYTE)(b ? 1 : 0); }
#if AFX_WINDOWS_TREE
  // LONG and DWORD are long here, so int and unsigned need their own (same 32-bit) forms.
  CArchive& operator<<(int i) { return *this << (LONG)i; }
  CArchive& operator<<(unsigned u) { return *this << (DWORD)u; }
#endif

  CArchive& operator>>(BYTE& by);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(LONG& l);
  CArchive& operator>>(DWORD& dw);
  CArchive& operator>>(float& f);
  CArchive& operator>>(double& d);
  CArchive& operator>>(LONGLONG& ll);
  CArchive& operator>>(ULONGLONG& ull);
  CArchive& operator>>(short& w) { return *this >> (WORD&)w; }
  CArchive& operator>>(char& ch) { return *this >> (BYTE&)ch; }
  CArchive& operator>>(signed char& ch) { return *this >> (BYTE&)ch; }
  CArchive& operator>>(bool& b) {
    BYTE by;
    *this >> by;
    b = by != 0;
    return *this;
  }
#if AFX_WINDOWS_TREE
  CArchive& operator>>(int& i) { return *this >> (LONG&)i; }
  CArchive& operator>>(unsigned& u) { return *this >> (DWORD&)u; }
#endif

  // Objects: a null reference, a back-reference to an object already in the archive, or a
  // class tag (new or back-referenced) followed by the object's own Serialize.
  void WriteObject(const CObject* pOb);
  // Reading an object inside objects nested deeper than nMaxReadDepth throws badSchema: each
  // level costs stack, and a small hostile file could otherwise exhaust it. Real documents
  // nest a few levels; a thousand still fits well inside a 1 MB thread stack.
  enum { nMaxReadDepth = 1000 };
  CObject* ReadObject(const CRuntimeClass* pClass);

  // Loading, for collections (which own nothing): a mark taken before the elements are read,
  // and the clean-up of a load that failed after it. Of the objects given, and of what the
  // framework collections among them hold, those that this archive created since the mark
  // and that nothing has freed yet are deleted, each once, and forgotten (a later
  // back-reference reads as null); objects from before the mark belong to whoever read them
  // first and are left alone. Never throws.
  UINT GetLoadMark() const { return m_nMapCount; }
  void DeleteLoadedObjects(CObject* const* ppObjects, INT_PTR nCount, UINT nMark);

  // A count: a word, or 0xFFFF and a double word from 0xFFFF up.
  void WriteCount(DWORD dwCount);
  DWORD ReadCount();

  void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
  void SetLoadParams(UINT nGrowBy = 1024);

  void WriteClass(const CRuntimeClass* pClassRef);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = NULL, UINT* pSchema = NULL,
                           DWORD* pObTag = NULL);
  void SerializeClass(const CRuntimeClass* pClassRef);

  // Enters an object in the map without writing it, so that later writes refer to it.
  void MapObject(const CObject* pOb);

  // Makes at least nBytesNeeded bytes available to read; throws endOfFile when the file ends.
  void FillBuffer(UINT nBytesNeeded);

  CString m_strFileName;

 protected:
  CArchive(const CArchive&) = delete;
  void operator=(const CArchive&) = delete;

  void CheckCount();
  [[noreturn]] void ThrowArchive(int cause) const;
  void FlushStore();
  void EnsureWrite(UINT n);
  void EnsureRead(UINT n);

  UINT m_nMode;
  BOOL m_bUserBuf;
  int m_nBufSize;
  CFile* m_pFile;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;
  BYTE* m_lpBufStart;

  UINT m_nMapCount;        // next index of a class or object (0 is the null reference)
  void* m_pStoreMap;       // storing: object or class -> index
  void* m_pLoadArray;      // loading: index -> object or class
  UINT m_nHashSize;
  UINT m_nGrowSize;
  UINT m_nObjectSchema;
  int m_nReadDepth;        // objects being read inside one another (ReadObject)
};

AFX_API CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb);

// Strings: length below 255 as a byte; below 0xFFFE as 0xFF and a word; longer as 0xFF,
// 0xFFFF and a double word. A stored 0xFFFE marks a string of wide characters (read and
// converted to ANSI).
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, const CString& string);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, CString& string);

// Geometry and colours as the framework stores them: each coordinate as a 32-bit number.
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, SIZE size);
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, POINT point);
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rect);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, SIZE& size);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, POINT& point);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, RECT& rect);
