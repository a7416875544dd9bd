// CStdioFile: a buffered C run-time stream; text mode stores line breaks as "\r\n" in every
// tree (the Windows run-time translates itself, the native tree translates here).
#include "afx.h"
#include "afxstrm.h"

#include <errno.h>
#include <limits.h>
#include <string.h>

#if AFX_WINDOWS_TREE
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
#if AFX_WINDOWS_TREE
inline int StreamCause(int err) { return CFileException::ErrnoToException(err); }
#else
inline int StreamCause(int err) { return CFileException::ErrnoToException(err); }
#endif

// One character of a stream that only this object reads.
inline int StreamGetc(FILE* f) {
#if AFX_WINDOWS_TREE
  return getc(f);
#else
  return getc_unlocked(f);
#endif
}
}  // namespace

// Asks the system to put what was written through the stream's descriptor on the device,
// and waits until it is there. A file's bytes can be accepted by the system and then fail to
// reach the device (a volume that runs out of room only when it writes back); only the flush
// tells. 0 when they are there, else the errno value. Only disk files are flushed: pipes,
// consoles and devices have nothing to put on a disk, and a descriptor that cannot write has
// written nothing.
int AFXAPI AfxCommitStream(FILE* pStream) {
  if (pStream == NULL) return EINVAL;
#if AFX_WINDOWS_TREE
  HANDLE h = (HANDLE)_get_osfhandle(_fileno(pStream));
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  if (::GetFileType(h) != FILE_TYPE_DISK) return 0;
  if (::FlushFileBuffers(h)) return 0;
  switch (::GetLastError()) {
    case ERROR_ACCESS_DENIED: return 0;  // opened for reading
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
#else
  const int fd = fileno(pStream);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return EBADF;
  const int flags = fcntl(fd, F_GETFL);
  if (!S_ISREG(st.st_mode) || flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return 0;
  if (fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return errno ? errno : EIO;
#endif
}

int AFXAPI AfxCloseWrittenStream(FILE* pStream) {
  if (pStream == NULL) return EINVAL;
  errno = 0;
  int err = 0;
  if (fflush(pStream) != 0)
    err = errno ? errno : EIO;
  else if (ferror(pStream))
    err = EIO;  // a write failed earlier; what it held is gone
  else
    err = AfxCommitStream(pStream);
  errno = 0;
  if (fclose(pStream) != 0 && err == 0) err = errno ? errno : EIO;
  return err;
}

CStdioFile::CStdioFile() : m_pStream(NULL), m_bText(FALSE) {}

CStdioFile::CStdioFile(FILE* pOpenStream) : m_pStream(pOpenStream), m_bText(FALSE) {
#if AFX_WINDOWS_TREE
  m_hFile = (HANDLE)_get_osfhandle(_fileno(pOpenStream));
#else
  m_hFile = (HANDLE)(intptr_t)fileno(pOpenStream);
#endif
}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_pStream(NULL), m_bText(FALSE) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() {
  if (m_pStream != NULL && m_bCloseOnDelete) Abort();
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pException) {
  m_pStream = NULL;
  bool bText = (nOpenFlags & typeBinary) == 0;  // text unless binary is asked for
  if (!CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pException)) return FALSE;

  // The file is already created or truncated; the stream only names the access (fdopen
  // with "w" does not truncate).
  char szMode[4];
  int nMode = 0;
  switch (nOpenFlags & 3) {
    case modeWrite: szMode[nMode++] = 'w'; break;
    case modeReadWrite: szMode[nMode++] = 'r'; szMode[nMode++] = '+'; break;
    default: szMode[nMode++] = 'r'; break;
  }
#if AFX_WINDOWS_TREE
  szMode[nMode++] = bText ? 't' : 'b';
  szMode[nMode] = '\0';
  int nHandleMode = bText ? _O_TEXT : _O_BINARY;
  if ((nOpenFlags & 3) == modeRead) nHandleMode |= _O_RDONLY;
  int nHandle = _open_osfhandle((intptr_t)m_hFile, nHandleMode);
  if (nHandle != -1) m_pStream = _fdopen(nHandle, szMode);
  m_bText = FALSE;
#else
  szMode[nMode++] = 'b';
  szMode[nMode] = '\0';
  m_pStream = fdopen((int)(intptr_t)m_hFile, szMode);
  m_bText = bText;
#endif
  if (m_pStream == NULL) {
    int err = errno;
    if (pException != NULL) {
      pException->m_lOsError = err;
      pException->m_cause = StreamCause(err);
      pException->m_strFileName = lpszFileName;
    }
    CFile::Abort();
    return FALSE;
  }
  return TRUE;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (m_pStream == NULL) ThrowCause(CFileException::invalidFile);
  UINT nRead = 0;
  if (!m_bText) {
    nRead = (UINT)fread(lpBuf, 1, nCount, m_pStream);
  } else {
    // "\r\n" reads as "\n".
    char* p = (char*)lpBuf;
    while (nRead < nCount) {
      int ch = fgetc(m_pStream);
      if (ch == EOF) break;
      if (ch == '\r') {
        int next = fgetc(m_pStream);
        if (next == '\n') ch = '\n';
        else if (next != EOF) ungetc(next, m_pStream);
      }
      p[nRead++] = (char)ch;
    }
  }
  if (nRead == 0 && ferror(m_pStream)) {
    int err = errno;
    clearerr(m_pStream);
    AfxThrowFileException(StreamCause(err), err, m_strFileName);
  }
  return nRead;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (m_pStream == NULL) ThrowCause(CFileException::invalidFile);
  bool ok = true;
  if (!m_bText) {
    ok = fwrite(lpBuf, 1, nCount, m_pStream) == nCount;
  } else {
    const char* p = (const char*)lpBuf;
    for (UINT i = 0; i < nCount && ok; ++i) {
      if (p[i] == '\n' && fputc('\r', m_pStream) == EOF) ok = false;
      if (ok && fputc(p[i], m_pStream) == EOF) ok = false;
    }
  }
  if (!ok) {
    int err = errno;
    clearerr(m_pStream);
    AfxThrowFileException(err == ENOSPC || err == 0 ? CFileException::diskFull : StreamCause(err), err,
                          m_strFileName);
  }
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
  if (lpsz != NULL) Write(lpsz, (UINT)strlen(lpsz));
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
  if (lpsz == NULL || nMax == 0) return NULL;
  if (m_pStream == NULL) ThrowCause(CFileException::invalidFile);
  UINT n = 0;
  while (n + 1 < nMax) {
    char ch;
    if (Read(&ch, 1) != 1) break;
    lpsz[n++] = ch;
    if (ch == '\n') break;
  }
  lpsz[n] = '\0';
  return n == 0 ? NULL : lpsz;
}

BOOL CStdioFile::ReadString(CString& rString) {
#if !AFX_WINDOWS_TREE
  if (m_pStream == NULL) {
    rString.Empty();
    ThrowCause(CFileException::invalidFile);
  }
  // The run-time's getline finds the line break in the stream's buffer; a line keeps every
  // byte read, NULs too. Text mode takes "\r\n" as "\n", as Read does.
  static thread_local char* tLine = NULL;
  static thread_local size_t tSize = 0;
  errno = 0;
  ssize_t n = getline(&tLine, &tSize, m_pStream);
  if (n < 0) {
    rString.Empty();
    if (ferror(m_pStream)) {
      int err = errno;
      clearerr(m_pStream);
      AfxThrowFileException(StreamCause(err), err, m_strFileName);
    }
    return FALSE;
  }
  size_t len = (size_t)n;
  if (len > 0 && tLine[len - 1] == '\n') {
    --len;
    if (m_bText && len > 0 && tLine[len - 1] == '\r') --len;
  }
  // A binary stream keeps "\r\n"; the line is still given without its break.
  if (len > 0 && tLine[len - 1] == '\r') --len;
  if (len > (size_t)INT_MAX / 2) {
    rString.Empty();
    AfxThrowMemoryException();
  }
  // The string's own block takes the line where it is large enough: a file read line by
  // line into one string makes no block for each line.
  if (len == 0) {
    rString.Empty();
  } else {
    memcpy(rString.GetBuffer((int)len), tLine, len);
    rString.ReleaseBuffer((int)len);
  }
  return TRUE;
#else
  rString.Empty();
  if (m_pStream == NULL) ThrowCause(CFileException::invalidFile);
  // The characters are taken from the stream here, as Read takes them ("\r\n" as "\n" in
  // text mode), without a call of Read for each: a text import reads megabytes this way.
  bool bAny = false;
  char buf[256];
  int nBuf = 0;
  for (;;) {
    int ch = StreamGetc(m_pStream);
    if (ch == EOF) {
      if (ferror(m_pStream)) {
        int err = errno;
        clearerr(m_pStream);
        AfxThrowFileException(StreamCause(err), err, m_strFileName);
      }
      break;
    }
    if (m_bText && ch == '\r') {
      int next = StreamGetc(m_pStream);
      if (next == '\n') ch = '\n';
      else if (next != EOF) ungetc(next, m_pStream);
    }
    bAny = true;
    if (ch == '\n') break;
    buf[nBuf++] = (char)ch;
    if (nBuf == (int)sizeof(buf)) {
      rString += CString(buf, nBuf);
      nBuf = 0;
    }
  }
  // A binary stream keeps "\r\n"; the line is still given without its break.
  if (nBuf > 0) {
    if (buf[nBuf - 1] == '\r') --nBuf;
    if (rString.IsEmpty()) rString = CString(buf, nBuf);
    else rString += CString(buf, nBuf);
  } else if (rString.GetLength() > 0 && rString[rString.GetLength() - 1] == '\r') {
    rString = rString.Left(rString.GetLength() - 1);
  }
  return bAny ? TRUE : FALSE;
#endif
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom) {
  if (m_pStream == NULL) ThrowCause(CFileException::invalidFile);
  int nOrigin = nFrom == begin ? SEEK_SET : nFrom == end ? SEEK_END : SEEK_CUR;
  if (nFrom > end) ThrowCause(CFileException::badSeek);
  if (fseek(m_pStream, lOff, nOrigin) != 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  long pos = ftell(m_pStream);
  return (LONG)pos;
}

DWORD CStdioFile::GetPosition() const {
  if (m_pStream == NULL) ThrowCause(CFileException::invalidFile);
  long pos = ftell(m_pStream);
  if (pos < 0) AfxThrowFileException(CFileException::invalidFile, errno, m_strFileName);
  return (DWORD)pos;
}

DWORD CStdioFile::GetLength() const {
  if (m_pStream == NULL) ThrowCause(CFileException::invalidFile);
  fflush(m_pStream);
  return CFile::GetLength();
}

void CStdioFile::Flush() {
  if (m_pStream != NULL && fflush(m_pStream) != 0) {
    int err = errno;
    AfxThrowFileException(err == ENOSPC ? CFileException::diskFull : StreamCause(err), err, m_strFileName);
  }
}

void CStdioFile::Close() {
  int nErr = 0;
  int err = 0;
  if (m_pStream != NULL) {
    err = AfxCloseWrittenStream(m_pStream);
    nErr = err != 0;
  }
  // The stream owned the handle.
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_pStream = NULL;
  CString strName = m_strFileName;
  m_strFileName.Empty();
  if (nErr != 0) AfxThrowFileException(err == ENOSPC ? CFileException::diskFull : StreamCause(err), err, strName);
}

void CStdioFile::Abort() {
  if (m_pStream != NULL && m_bCloseOnDelete) fclose(m_pStream);
  m_hFile = hFileNull;
  m_pStream = NULL;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CFile* CStdioFile::Duplicate() const { AfxThrowNotSupportedException(); }
void CStdioFile::LockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }
void CStdioFile::UnlockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }
