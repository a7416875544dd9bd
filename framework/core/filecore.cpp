// CFile over the operating system's files: Win32 handles in the Windows trees, POSIX file
// descriptors natively.
#include "afx.h"

#include <errno.h>
#include <limits.h>
#include <string.h>

#if !AFX_WINDOWS_TREE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

// Opens, transfers, locks and closes files through one class, with a Win32 and a POSIX branch
// inside the methods. On POSIX the descriptor is cast into the HANDLE member, so both branches can
// test against hFileNull. Open sets the handle, the full path and m_bCloseOnDelete; the other
// operations rely on them, and Close or Abort resets them. Failed transfers and seeks throw a
// CFileException through ThrowLastError or ThrowCause, whereas Open and GetStatus answer with
// FALSE. Seek works on absolute offsets and accepts none above 0x7FFFFFFF.
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

#if AFX_WINDOWS_TREE
// Both branches define LastOsError and CauseOf under the same names, so shared code such as
// ThrowLastError needs no #if.
inline LONG LastOsError() { return (LONG)GetLastError(); }
inline int CauseOf(LONG err) { return CFileException::OsErrorToException(err); }
#else
inline LONG LastOsError() { return (LONG)errno; }
inline int CauseOf(LONG err) { return CFileException::ErrnoToException((int)err); }
// The descriptor number itself is the handle value; going through intptr_t avoids casting directly
// between a pointer and a narrower integer.
inline int Fd(HANDLE h) { return (int)(intptr_t)h; }
inline HANDLE FromFd(int fd) { return (HANDLE)(intptr_t)fd; }

// A missing file in a missing folder is a bad path, as the Windows trees report it.
int NativeOpenCause(int err, LPCTSTR lpszFileName) {
  // open gives ENOENT both for a missing file and for a missing folder, so only this code needs a
  // second look.
  if (err == ENOENT) {
    CString dir(lpszFileName);
    int nSlash = dir.ReverseFind('/');
    // A slash at 0 means the root folder and -1 the current one, so neither is checked. For
    // "x/y/a.txt" the folder "x/y" is tested, and badPath results if it is missing.
    if (nSlash > 0) {
      struct stat st;
      if (::stat(dir.Left(nSlash), &st) != 0 || !S_ISDIR(st.st_mode)) return CFileException::badPath;
    }
  }
  return CauseOf(err);
}
#endif

// The name part of a path: after the last separator (either slash) or drive colon.
LPCTSTR NamePart(LPCTSTR path) {
  // The result points into path and lasts only as long as it does. "C:\dir\a.txt" gives "a.txt",
  // and a path ending in a separator gives an empty name.
  LPCTSTR name = path;
  for (LPCTSTR p = path; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  return name;
}

// Needs a non-null name, which both callers check first. If the system call fails the name comes
// back as given, so the result may still be relative.
CString FullPath(LPCTSTR lpszFileName) {
#if AFX_WINDOWS_TREE
  char buf[MAX_PATH * 2];
  LPSTR filePart = NULL;
  DWORD n = GetFullPathNameA(lpszFileName, sizeof(buf), buf, &filePart);
  // A value of sizeof(buf) or more is the size that would be needed, and buf then holds no usable
  // path.
  if (n == 0 || n >= sizeof(buf)) return CString(lpszFileName);
  return CString(buf);
#else
  if (lpszFileName[0] == '/') return CString(lpszFileName);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof(cwd)) == NULL) return CString(lpszFileName);
  CString s(cwd);
  // Avoids a double slash when the working folder is the root: "/" and "a.txt" give "/a.txt".
  // Parts such as ".." are not resolved.
  if (s.Right(1) != "/") s += '/';
  s += lpszFileName;
  return s;
#endif
}

#if AFX_WINDOWS_TREE
CTime TimeFromFileTime(const FILETIME& ft) {
  // An all-zero FILETIME means that no time was recorded, so it must not turn into a date in 1601.
  if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) return CTime();
  return CTime(ft);
}

FILETIME FileTimeFromTime(const CTime& t) {
  // FILETIME counts 100-nanosecond steps from 1601 and CTime seconds from 1970, which lie
  // 11644473600 seconds apart. Time 0 gives 116444736000000000, split into high 0x019DB1DE and low
  // 0xD53E8000.
  uint64_t v = (uint64_t)((int64_t)t.GetTime() + 11644473600LL) * 10000000u;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)v;
  ft.dwHighDateTime = (DWORD)(v >> 32);
  return ft;
}
#endif

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Wraps a handle that the caller still owns: the destructor leaves it open, though an explicit
// Close or Abort does close it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  CFileException e;
  // e lives on the stack and only carries the details; a heap exception with the same cause, code
  // and name is thrown, because handlers may call Delete on it.
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  // Abort is used rather than Close, because Close can throw and a destructor must not.
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

void CFile::ThrowLastError() const {
  // Read first, before building the exception can change it.
  LONG err = LastOsError();
  AfxThrowFileException(CauseOf(err), err, m_strFileName);
}

// The -1 marks a failure found by the class itself, with no system code behind it.
void CFile::ThrowCause(int cause) const { AfxThrowFileException(cause, -1, m_strFileName); }

// Reports failure by returning FALSE and filling pException, which may be NULL. The object must
// not hold an open file at the call, since its members are reset at the start.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pException) {
  // Text mode belongs to CStdioFile.
  nOpenFlags &= ~(UINT)typeBinary;
  nOpenFlags &= ~(UINT)typeText;
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  m_strFileName.Empty();
  if (lpszFileName == NULL || *lpszFileName == '\0') {
    if (pException != NULL) {
      pException->m_cause = CFileException::badPath;
      pException->m_lOsError = -1;
      pException->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  // Stored before the attempt, so each failure path empties it again; pException gets the name as
  // the caller wrote it.
  m_strFileName = FullPath(lpszFileName);

#if AFX_WINDOWS_TREE
  DWORD dwAccess = 0;
  switch (nOpenFlags & 3) {
    case modeRead: dwAccess = GENERIC_READ; break;
    case modeWrite: dwAccess = GENERIC_WRITE; break;
    case modeReadWrite: dwAccess = GENERIC_READ | GENERIC_WRITE; break;
    default: dwAccess = GENERIC_READ; break;
  }
  DWORD dwShareMode = 0;
  // The flags say what others are denied while Win32 says what they are allowed, so shareDenyWrite
  // becomes FILE_SHARE_READ.
  switch (nOpenFlags & 0x70) {
    case shareCompat:
    case shareExclusive: dwShareMode = 0; break;
    case shareDenyWrite: dwShareMode = FILE_SHARE_READ; break;
    case shareDenyRead: dwShareMode = FILE_SHARE_WRITE; break;
    case shareDenyNone: dwShareMode = FILE_SHARE_WRITE | FILE_SHARE_READ; break;
    default: dwShareMode = 0; break;
  }
  SECURITY_ATTRIBUTES sa;
  sa.nLength = sizeof(sa);
  sa.lpSecurityDescriptor = NULL;
  sa.bInheritHandle = (nOpenFlags & modeNoInherit) == 0;
  DWORD dwCreateFlag;
  // modeCreate alone empties an existing file; with modeNoTruncate its contents are kept and only
  // a missing file is created. Without modeCreate the file must exist.
  if (nOpenFlags & modeCreate)
    dwCreateFlag = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  else
    dwCreateFlag = OPEN_EXISTING;
  HANDLE hFile = CreateFileA(lpszFileName, dwAccess, dwShareMode, &sa, dwCreateFlag, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) {
    LONG err = LastOsError();
    if (pException != NULL) {
      pException->m_lOsError = err;
      pException->m_cause = CauseOf(err);
      pException->m_strFileName = lpszFileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = hFile;
#else
  int flags = 0;
  switch (nOpenFlags & 3) {
    case modeWrite: flags = O_WRONLY; break;
    case modeReadWrite: flags = O_RDWR; break;
    default: flags = O_RDONLY; break;
  }
  // Mirrors the Win32 choices: O_CREAT with O_TRUNC for CREATE_ALWAYS, O_CREAT alone for
  // OPEN_ALWAYS, neither for OPEN_EXISTING.
  if (nOpenFlags & modeCreate) flags |= O_CREAT | ((nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);
  if (nOpenFlags & modeNoInherit) flags |= O_CLOEXEC;
  // The process umask narrows 0666: with umask 022 a new file gets 0644.
  int fd = ::open(lpszFileName, flags, 0666);
  // Saved at once, because the calls that follow may change errno.
  int err = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // A directory is no file: refused as the Windows trees refuse it.
    struct stat st;
    // open accepts a folder for reading, so the type has to be checked on the descriptor
    // afterwards.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      fd = -1;
      err = EACCES;
    }
  }
  if (fd < 0) {
    if (pException != NULL) {
      pException->m_lOsError = err;
      pException->m_cause = NativeOpenCause(err, lpszFileName);
      pException->m_strFileName = lpszFileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = FromFd(fd);
#endif
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// The POSIX loop repeats short reads until nCount bytes are in or the file ends, so asking for 100
// bytes with 30 left returns 30. A count of 0 returns before the handle is even checked.
UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
#if AFX_WINDOWS_TREE
  DWORD dwRead = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, NULL)) ThrowLastError();
  return (UINT)dwRead;
#else
  UINT nDone = 0;
  while (nDone < nCount) {
    ssize_t n = ::read(Fd(m_hFile), (char*)lpBuf + nDone, nCount - nDone);
    if (n < 0) {
      // A signal interrupted the call before any data moved, so the same piece is tried again.
      if (errno == EINTR) continue;
      ThrowLastError();
    }
    if (n == 0) break;
    nDone += (UINT)n;
  }
  return nDone;
#endif
}

// Returns only when all nCount bytes are written; if it throws, earlier pieces may already be in
// the file.
void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
#if AFX_WINDOWS_TREE
  DWORD nWritten = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &nWritten, NULL)) ThrowLastError();
  // Fewer bytes than asked means the disk is full.
  if (nWritten != nCount) ThrowCause(CFileException::diskFull);
#else
  UINT nDone = 0;
  while (nDone < nCount) {
    ssize_t n = ::write(Fd(m_hFile), (const char*)lpBuf + nDone, nCount - nDone);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowLastError();
    }
    // Without this, a write that moves nothing would keep the loop running for ever.
    if (n == 0) ThrowCause(CFileException::diskFull);
    nDone += (UINT)n;
  }
#endif
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
  // Relies on end being the largest of the three origins.
  if (nFrom > end) ThrowCause(CFileException::badSeek);
  int64_t base = 0;
  if (nFrom == current) base = (int64_t)GetPosition();
  else if (nFrom == end) base = (int64_t)GetLength();
  // Computed in 64 bits so the sum cannot overflow. With length 100 and nFrom end, lOff -30 gives
  // 70, while -130 gives -30 and throws badSeek.
  int64_t target = base + lOff;
  // Before the start, or beyond what a 32-bit position can name.
  if (target < 0 || target > 0x7FFFFFFF) AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
#if AFX_WINDOWS_TREE
  DWORD dwNew = SetFilePointer(m_hFile, (LONG)target, NULL, FILE_BEGIN);
  // target is at most 0x7FFFFFFF, so 0xFFFFFFFF can only mean failure here.
  if (dwNew == (DWORD)-1) ThrowLastError();
  return (LONG)dwNew;
#else
  off_t r = ::lseek(Fd(m_hFile), (off_t)target, SEEK_SET);
  if (r < 0) ThrowLastError();
  return (LONG)r;
#endif
}

DWORD CFile::GetPosition() const {
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
#if AFX_WINDOWS_TREE
  // Moving by 0 from the current place reads the position without changing it.
  DWORD dwPos = SetFilePointer(m_hFile, 0, NULL, FILE_CURRENT);
  if (dwPos == (DWORD)-1) ThrowLastError();
  return dwPos;
#else
  off_t r = ::lseek(Fd(m_hFile), 0, SEEK_CUR);
  if (r < 0) ThrowLastError();
  return (DWORD)r;
#endif
}

DWORD CFile::GetLength() const {
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
#if AFX_WINDOWS_TREE
  DWORD dwHigh = 0;
  DWORD dwLen = GetFileSize(m_hFile, &dwHigh);
  // INVALID_FILE_SIZE can also be the low half of a real size, so GetLastError has to confirm the
  // failure.
  if (dwLen == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) ThrowLastError();
  return dwLen;
#else
  struct stat st;
  if (fstat(Fd(m_hFile), &st) != 0) ThrowLastError();
  return (DWORD)st.st_size;
#endif
}

void CFile::SetLength(DWORD dwNewLen) {
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
#if AFX_WINDOWS_TREE
  if (dwNewLen > 0x7FFFFFFF) ThrowCause(CFileException::badSeek);
  // SetEndOfFile cuts or extends at the current position, so the position must move first; it
  // stays at the new end.
  Seek((LONG)dwNewLen, begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
#else
  // Takes the length directly and leaves the file position where it was.
  if (::ftruncate(Fd(m_hFile), (off_t)dwNewLen) != 0) ThrowLastError();
#endif
}

DWORD CFile::SeekToEnd() { return (DWORD)Seek(0, end); }
void CFile::SeekToBegin() { Seek(0, begin); }

// Does not wait: if the range is already held, the call fails at once.
void CFile::LockRange(DWORD dwPos, DWORD dwCount) {
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
#if AFX_WINDOWS_TREE
  if (!LockFile(m_hFile, dwPos, 0, dwCount, 0)) ThrowLastError();
#else
  struct flock fl;
  // Also sets l_pid to 0, which F_OFD_SETLK requires.
  memset(&fl, 0, sizeof(fl));
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = dwPos;
  fl.l_len = dwCount;
  // This kind of lock belongs to the open file description, not the process, so closing another
  // descriptor opened on the same file does not drop it.
  if (fcntl(Fd(m_hFile), F_OFD_SETLK, &fl) != 0) {
    LONG err = LastOsError();
    // Both codes can mean that the range is held elsewhere; CauseOf would turn them into generic
    // and accessDenied.
    AfxThrowFileException((err == EAGAIN || err == EACCES) ? CFileException::lockViolation : CauseOf(err), err,
                          m_strFileName);
  }
#endif
}

void CFile::UnlockRange(DWORD dwPos, DWORD dwCount) {
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
#if AFX_WINDOWS_TREE
  // Win32 expects exactly the range that was given to LockFile, not a part of it.
  if (!UnlockFile(m_hFile, dwPos, 0, dwCount, 0)) ThrowLastError();
#else
  struct flock fl;
  memset(&fl, 0, sizeof(fl));
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = dwPos;
  fl.l_len = dwCount;
  if (fcntl(Fd(m_hFile), F_OFD_SETLK, &fl) != 0) ThrowLastError();
#endif
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
#if AFX_WINDOWS_TREE
  if (!FlushFileBuffers(m_hFile)) ThrowLastError();
#else
  // EINVAL and EROFS come from objects that cannot be synced, such as pipes, and are not treated
  // as failures.
  if (::fsync(Fd(m_hFile)) != 0 && errno != EINVAL && errno != EROFS) ThrowLastError();
#endif
}

// The members are reset before the throw, so the object counts as closed even after an error and
// the destructor does not close the handle again. With no file open it throws nothing.
void CFile::Close() {
  bool bError = false;
  LONG err = 0;
  if (m_hFile != hFileNull) {
#if AFX_WINDOWS_TREE
    bError = !CloseHandle(m_hFile);
#else
    bError = ::close(Fd(m_hFile)) != 0;
#endif
    if (bError) err = LastOsError();
  }
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  // Copied before the member is emptied, because the exception still needs the name.
  CString strName = m_strFileName;
  m_strFileName.Empty();
  if (bError) AfxThrowFileException(CauseOf(err), err, strName);
}

// Ignores errors from the system, so it can run in the destructor or while another exception is
// being handled.
void CFile::Abort() {
  if (m_hFile != hFileNull) {
#if AFX_WINDOWS_TREE
    CloseHandle(m_hFile);
#else
    ::close(Fd(m_hFile));
#endif
    m_hFile = hFileNull;
  }
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

// The caller owns the returned object. Both handles refer to the same open file and share one
// position, so a Seek through either moves the other.
CFile* CFile::Duplicate() const {
  if (m_hFile == hFileNull) ThrowCause(CFileException::invalidFile);
  CFile* pFile = new CFile();
#if AFX_WINDOWS_TREE
  HANDLE hFile;
  if (!DuplicateHandle(GetCurrentProcess(), m_hFile, GetCurrentProcess(), &hFile, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    delete pFile;
    ThrowLastError();
  }
  pFile->m_hFile = hFile;
#else
  int fd = ::dup(Fd(m_hFile));
  if (fd < 0) {
    delete pFile;
    ThrowLastError();
  }
  pFile->m_hFile = FromFd(fd);
#endif
  pFile->m_bCloseOnDelete = m_bCloseOnDelete;
  pFile->m_strFileName = m_strFileName;
  return pFile;
}

UINT CFile::GetBufferPtr(UINT nCommand, UINT, void**, void**) {
  (void)nCommand;
  return 0;  // no direct buffer: the archive copies through its own
}

CString CFile::GetFileName() const { return CString(NamePart(m_strFileName)); }

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int nDot = name.ReverseFind('.');
  // A dot at position 0 does not start an extension: ".profile" stays whole, while "a.tar.gz"
  // gives "a.tar".
  return nDot > 0 ? name.Left(nDot) : name;
}

CString CFile::GetFilePath() const { return m_strFileName; }

// Changes only the stored name, which the getters and later exceptions use; the file on disk is
// not renamed.
void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
#if AFX_WINDOWS_TREE
  if (!MoveFileA(lpszOldName, lpszNewName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszOldName);
#else
  // An existing target is refused, as on Windows: link the new name, then drop the old.
  struct stat st;
  if (::lstat(lpszOldName, &st) != 0) CFileException::ThrowErrno(errno, lpszOldName);
  if (::lstat(lpszNewName, &st) == 0) CFileException::ThrowErrno(EEXIST, lpszOldName);
  if (::rename(lpszOldName, lpszNewName) != 0) CFileException::ThrowErrno(errno, lpszOldName);
#endif
}

// A folder is refused on both platforms and surfaces as accessDenied.
void PASCAL CFile::Remove(LPCTSTR lpszFileName) {
#if AFX_WINDOWS_TREE
  if (!DeleteFileA(lpszFileName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
#else
  if (::unlink(lpszFileName) != 0) CFileException::ThrowErrno(errno, lpszFileName);
#endif
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  rStatus = CFileStatus();
  size_t n = (size_t)m_strFileName.GetLength();
  // An overlong name is cut here, whereas the static overload returns FALSE for it.
  if (n >= sizeof(rStatus.m_szFullName)) n = sizeof(rStatus.m_szFullName) - 1;
  memcpy(rStatus.m_szFullName, (LPCTSTR)m_strFileName, n);
  rStatus.m_szFullName[n] = '\0';
  // Without an open file the call still succeeds, with only the name filled in.
  if (m_hFile == hFileNull) return TRUE;
#if AFX_WINDOWS_TREE
  FILETIME ftCreate, ftAccess, ftWrite;
  if (!GetFileTime(m_hFile, &ftCreate, &ftAccess, &ftWrite)) return FALSE;
  DWORD dwSize = GetFileSize(m_hFile, NULL);
  if (dwSize == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return FALSE;
  rStatus.m_size = (LONG)dwSize;
  rStatus.m_attribute = 0;
  rStatus.m_ctime = TimeFromFileTime(ftCreate);
  rStatus.m_atime = TimeFromFileTime(ftAccess);
  rStatus.m_mtime = TimeFromFileTime(ftWrite);
#else
  struct stat st;
  if (fstat(Fd(m_hFile), &st) != 0) return FALSE;
  rStatus.m_size = (LONG)st.st_size;
  rStatus.m_attribute = 0;
  rStatus.m_ctime = CTime((time_t)st.st_ctime);
  rStatus.m_atime = CTime((time_t)st.st_atime);
  rStatus.m_mtime = CTime((time_t)st.st_mtime);
#endif
  return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
  rStatus = CFileStatus();
  if (lpszFileName == NULL || *lpszFileName == '\0') return FALSE;
  CString full = FullPath(lpszFileName);
  size_t n = (size_t)full.GetLength();
  if (n >= sizeof(rStatus.m_szFullName)) return FALSE;
  // n + 1 takes the terminator along, and the check above ensures that it fits.
  memcpy(rStatus.m_szFullName, (LPCTSTR)full, n + 1);
#if AFX_WINDOWS_TREE
  WIN32_FILE_ATTRIBUTE_DATA fad;
  if (!GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &fad)) {
    rStatus.m_szFullName[0] = '\0';
    return FALSE;
  }
  // Only the low six bits are kept, so FILE_ATTRIBUTE_NORMAL (0x80) becomes 0.
  rStatus.m_attribute = (BYTE)(fad.dwFileAttributes & 0x3F);
  rStatus.m_size = (LONG)fad.nFileSizeLow;
  rStatus.m_ctime = TimeFromFileTime(fad.ftCreationTime);
  rStatus.m_atime = TimeFromFileTime(fad.ftLastAccessTime);
  rStatus.m_mtime = TimeFromFileTime(fad.ftLastWriteTime);
  // A file system may not record creation or access times; the write time then stands in for them.
  if (rStatus.m_ctime.GetTime() == 0) rStatus.m_ctime = rStatus.m_mtime;
  if (rStatus.m_atime.GetTime() == 0) rStatus.m_atime = rStatus.m_mtime;
#else
  struct stat st;
  if (::stat(lpszFileName, &st) != 0) {
    rStatus.m_szFullName[0] = '\0';
    return FALSE;
  }
  BYTE attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= CFile::directory;
  // Read-only means that no one has a write bit: 0444 qualifies, 0644 does not.
  if ((st.st_mode & 0222) == 0) attr |= CFile::readOnly;
  const char* name = NamePart(lpszFileName);
  // The tests on name[1] and ".." keep the folder entries "." and ".." from counting as hidden.
  if (name[0] == '.' && name[1] != '\0' && strcmp(name, "..") != 0) attr |= CFile::hidden;
  rStatus.m_attribute = attr;
  rStatus.m_size = (LONG)st.st_size;
  rStatus.m_ctime = CTime((time_t)st.st_ctime);
  rStatus.m_atime = CTime((time_t)st.st_atime);
  rStatus.m_mtime = CTime((time_t)st.st_mtime);
#endif
  return TRUE;
}

void PASCAL CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status) {
#if AFX_WINDOWS_TREE
  DWORD wAttr = GetFileAttributesA(lpszFileName);
  if (wAttr == INVALID_FILE_ATTRIBUTES) CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
  // A read-only file takes its times only while writable.
  if ((wAttr & readOnly) && !SetFileAttributesA(lpszFileName, wAttr & ~(DWORD)readOnly))
    CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
  // A zero m_mtime means that the times are to be left alone; a zero access or creation time is
  // replaced by m_mtime below.
  if (status.m_mtime.GetTime() != 0) {
    HANDLE h = CreateFileA(lpszFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
    FILETIME ftWrite = FileTimeFromTime(status.m_mtime);
    FILETIME ftAccess = FileTimeFromTime(status.m_atime.GetTime() ? status.m_atime : status.m_mtime);
    FILETIME ftCreate = FileTimeFromTime(status.m_ctime.GetTime() ? status.m_ctime : status.m_mtime);
    BOOL ok = SetFileTime(h, &ftCreate, &ftAccess, &ftWrite);
    // Fetched before CloseHandle, which could overwrite the last error.
    LONG err = ok ? 0 : (LONG)GetLastError();
    CloseHandle(h);
    if (!ok) CFileException::ThrowOsError(err, lpszFileName);
  }
  if ((DWORD)status.m_attribute != wAttr && !SetFileAttributesA(lpszFileName, (DWORD)status.m_attribute))
    CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
#else
  struct stat st;
  if (::stat(lpszFileName, &st) != 0) CFileException::ThrowErrno(errno, lpszFileName);
  if (status.m_mtime.GetTime() != 0) {
    struct timeval tv[2];
    // utimes takes the access time first and the modification time second, and has no place for
    // m_ctime.
    tv[0].tv_sec = (time_t)(status.m_atime.GetTime() ? status.m_atime.GetTime() : status.m_mtime.GetTime());
    tv[0].tv_usec = 0;
    tv[1].tv_sec = (time_t)status.m_mtime.GetTime();
    tv[1].tv_usec = 0;
    if (::utimes(lpszFileName, tv) != 0) CFileException::ThrowErrno(errno, lpszFileName);
  }
  mode_t mode = st.st_mode & 07777;
  // Read-only clears the write bits for everyone, but the reverse restores only the owner's: 0664
  // becomes 0444, and 0444 becomes 0644. The other attribute bits have no effect here.
  mode_t newMode = (status.m_attribute & readOnly) ? (mode & ~0222) : (mode | 0200);
  if (newMode != mode && ::chmod(lpszFileName, newMode) != 0) CFileException::ThrowErrno(errno, lpszFileName);
#endif
}
