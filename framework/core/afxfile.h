// Files: CFile over an operating-system file, CStdioFile for text, CMemFile in memory and
// CSharedFile over a global memory block (Windows trees). Failures throw CFileException.
#pragma once

#include "afxexcpt.h"
#include "afxtime.h"
#include <stdio.h>

struct CFileStatus {
  CTime m_ctime;    // creation
  CTime m_mtime;    // last write
  CTime m_atime;    // last access
  LONG m_size;      // bytes
  BYTE m_attribute; // CFile::Attribute bits
  BYTE _m_padding;
  TCHAR m_szFullName[_MAX_PATH];
};

class AFX_API CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = (int)0x8000
  };

  enum Attribute {
    normal = 0x00,
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    directory = 0x10,
    archive = 0x20
  };

  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

  // Direct buffer access (CMemFile).
  enum BufferCommand { bufferRead, bufferWrite, bufferCommit, bufferCheck };

  static const HANDLE hFileNull;

  CFile();
  explicit CFile(HANDLE hFile);
  CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  virtual ~CFile();

  HANDLE m_hFile;
  operator HANDLE() const { return m_hFile; }

  virtual DWORD GetPosition() const;
  BOOL GetStatus(CFileStatus& rStatus) const;
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual CString GetFilePath() const;
  virtual void SetFilePath(LPCTSTR lpszNewName);

  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);

  static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
  static void PASCAL Remove(LPCTSTR lpszFileName);
  static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
  static void PASCAL SetStatus(LPCTSTR lpszFileName, const CFileStatus& status);

  DWORD SeekToEnd();
  void SeekToBegin();

  virtual CFile* Duplicate() const;
  virtual LONG Seek(LONG lOff, UINT nFrom);
  virtual void SetLength(DWORD dwNewLen);
  virtual DWORD GetLength() const;
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual void LockRange(DWORD dwPos, DWORD dwCount);
  virtual void UnlockRange(DWORD dwPos, DWORD dwCount);
  // Closes without throwing; for use when an error is already being handled.
  virtual void Abort();
  virtual void Flush();
  virtual void Close();

  virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL);

  BOOL m_bCloseOnDelete;
  CString m_strFileName;

 protected:
  [[noreturn]] void ThrowLastError() const;
  [[noreturn]] void ThrowCause(int cause) const;
};

class AFX_API CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile();
  explicit CStdioFile(FILE* pOpenStream);
  CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  virtual ~CStdioFile();

  FILE* m_pStream;

  // Writes the text; in text mode each "\n" is stored as "\r\n".
  virtual void WriteString(LPCTSTR lpsz);
  // Reads up to nMax - 1 characters or to the end of the line (kept, as "\n"); NULL at the end.
  virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  // Reads one line without its line break; FALSE at the end of the file.
  virtual BOOL ReadString(CString& rString);

  virtual DWORD GetPosition() const override;
  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
  virtual UINT Read(void* lpBuf, UINT nCount) override;
  virtual void Write(const void* lpBuf, UINT nCount) override;
  virtual LONG Seek(LONG lOff, UINT nFrom) override;
  virtual void Abort() override;
  virtual void Flush() override;
  virtual void Close() override;
  virtual DWORD GetLength() const override;
  virtual CFile* Duplicate() const override;
  virtual void LockRange(DWORD dwPos, DWORD dwCount) override;
  virtual void UnlockRange(DWORD dwPos, DWORD dwCount) override;

 protected:
  BOOL m_bText;  // translating line breaks itself (the native tree has no text streams)
};

class AFX_API CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  explicit CMemFile(UINT nGrowBytes = 1024);
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  virtual ~CMemFile();

  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  BYTE* Detach();

  virtual DWORD GetPosition() const override;
  BOOL GetStatus(CFileStatus& rStatus) const;
  virtual LONG Seek(LONG lOff, UINT nFrom) override;
  virtual void SetLength(DWORD dwNewLen) override;
  virtual DWORD GetLength() const override;
  virtual UINT Read(void* lpBuf, UINT nCount) override;
  virtual void Write(const void* lpBuf, UINT nCount) override;
  virtual void Abort() override;
  virtual void Flush() override;
  virtual void Close() override;
  virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL) override;
  virtual CFile* Duplicate() const override;
  virtual void LockRange(DWORD dwPos, DWORD dwCount) override;
  virtual void UnlockRange(DWORD dwPos, DWORD dwCount) override;

 protected:
  virtual BYTE* Alloc(DWORD nBytes);
  virtual BYTE* Realloc(BYTE* lpMem, DWORD nBytes);
  virtual BYTE* Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, UINT nBytes);
  virtual void Free(BYTE* lpMem);
  virtual void GrowFile(DWORD dwNewLen);

  UINT m_nGrowBytes;
  DWORD m_nPosition;
  DWORD m_nBufferSize;
  DWORD m_nFileSize;
  BYTE* m_lpBuffer;
  BOOL m_bAutoDelete;
};

#if AFX_WINDOWS_TREE
// A memory file over a global memory block, as the clipboard and DDE exchange them.
class AFX_API CSharedFile : public CMemFile {
  DECLARE_DYNAMIC(CSharedFile)
 public:
  explicit CSharedFile(UINT nAllocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT nGrowBytes = 4096);
  virtual ~CSharedFile();

  // Hands over the block (unlocked) and leaves the file empty and closed.
  HGLOBAL Detach();
  // Works on the block of another owner; bAllowGrow lets writes reallocate it.
  void SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow = TRUE);

 protected:
  virtual BYTE* Alloc(DWORD nBytes) override;
  virtual BYTE* Realloc(BYTE* lpMem, DWORD nBytes) override;
  virtual void Free(BYTE* lpMem) override;

  UINT m_nAllocFlags;
  HGLOBAL m_hGlobalMemory;
  BOOL m_bAllowGrow;
};
#endif
