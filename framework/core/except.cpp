// The exception classes and the AfxThrow functions.
#include "afx.h"

#include <errno.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Builds, describes and throws the framework's exception objects. The AfxThrow functions throw
// pointers, normally to heap objects, so a handler catches a pointer and finishes with Delete,
// which frees the object only if auto-delete is on. GetErrorMessage looks for a string resource
// first and falls back to an English text held here. ReportError fetches that text and passes it
// to the installed hook, or else to a message box or stderr. CFileException also maps Windows
// codes and errno values onto one set of causes, keeping the raw code beside the cause.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

// Shared by all exceptions; while it is NULL, ReportError shows the message itself.
AFX_REPORT_ERROR_HOOK g_pfnReportError = NULL;

// Copies a message into the caller's buffer, cut to fit.
BOOL CopyMessage(const CString& msg, LPTSTR lpszError, UINT nMaxError) {
  // Besides reporting failure, this keeps nMaxError - 1 below from wrapping round, since nMaxError
  // is unsigned.
  if (lpszError == NULL || nMaxError == 0) return FALSE;
  size_t n = (size_t)msg.GetLength();
  // One place is kept for the terminator: with nMaxError 5, "Out of memory." is cut to its first 4
  // characters, "Out ".
  if (n >= nMaxError) n = nMaxError - 1;
  memcpy(lpszError, (LPCTSTR)msg, n);
  lpszError[n] = '\0';
  return TRUE;
}

// A message from the string resource nID when a module provides it, else the built-in text;
// %1 is replaced by the file name (or a stand-in for unnamed files).
CString MessageFor(UINT nID, LPCTSTR lpszDefault, const CString& strFileName) {
  CString strFormat;
  if (!strFormat.LoadString(nID)) strFormat = lpszDefault;
  CString strName = strFileName.IsEmpty() ? CString("an unnamed file") : strFileName;
  CString out = strFormat;
  // Done after the lookup, so resource texts can use %1 just as the built-in ones do.
  out.Replace("%1", strName);
  return out;
}

}  // namespace

// Returns the hook that was in force so that the caller can put it back later; passing NULL brings
// back the built-in display.
AFX_REPORT_ERROR_HOOK AFXAPI AfxSetReportErrorHook(AFX_REPORT_ERROR_HOOK pfn) {
  AFX_REPORT_ERROR_HOOK old = g_pfnReportError;
  g_pfnReportError = pfn;
  return old;
}

// Auto-delete is on by default, which suits exceptions made with new. One in static storage needs
// the BOOL constructor with FALSE.
CException::CException() : m_bAutoDelete(TRUE), m_bReadyForDelete(FALSE) {}
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete), m_bReadyForDelete(FALSE) {}
CException::~CException() {}

// Handlers call this instead of using delete, because the object itself records whether it may be
// freed. With m_bAutoDelete at 0, as in the static memory exception, nothing happens. Treat the
// pointer as dead after the call.
void CException::Delete() {
  if (m_bAutoDelete > 0) {
    m_bReadyForDelete = TRUE;
    delete this;
  }
}

// The base class has no text: it clears both outputs and returns FALSE, which sends ReportError to
// its nMessageID fallback.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  if (lpszError != NULL && nMaxError != 0) *lpszError = '\0';
  return FALSE;
}

// nMessageID counts only when GetErrorMessage returns FALSE. The simple, archive and file
// exceptions always fill this 512-byte buffer, so for them it is ignored.
int CException::ReportError(UINT nType, UINT nMessageID) {
  char szErrorMessage[512];
  UINT nHelpContext = 0;
  CString strMessage;
  if (GetErrorMessage(szErrorMessage, sizeof(szErrorMessage), &nHelpContext)) {
    strMessage = szErrorMessage;
  } else {
    // An id of 0 means that no fallback was given; that, or an id that does not load, ends in the
    // fixed text.
    if (nMessageID == 0 || !strMessage.LoadString(nMessageID)) strMessage = "An unsupported operation was attempted.";
  }
  // The hook replaces the display altogether, and its result becomes the return value.
  if (g_pfnReportError != NULL) return g_pfnReportError(strMessage, nType, nHelpContext);
#if AFX_WINDOWS_TREE
  // There is no owner window, so MB_TASKMODAL is added to block the thread's other top-level
  // windows while the box is up.
  return MessageBoxA(NULL, strMessage, NULL, nType | MB_TASKMODAL);
#else
  fprintf(stderr, "%s\n", (LPCTSTR)strMessage);
  // Equals IDOK, so callers get the same answer as from a confirmed message box.
  return 1;
#endif
}

CSimpleException::CSimpleException() : m_nResourceID(0) {}
CSimpleException::CSimpleException(BOOL bAutoDelete) : CException(bAutoDelete), m_nResourceID(0) {}
CSimpleException::~CSimpleException() {}
LPCTSTR CSimpleException::GetDefaultMessage() const { return "An unknown error has occurred."; }

// The string id of a simple exception's text by its kind, most derived kinds first.
static UINT DefaultMessageID(const CObject* pException) {
  if (pException->IsKindOf(RUNTIME_CLASS(CMemoryException))) return AFX_IDP_EXCEPTION_MEMORY;
  if (pException->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) return AFX_IDP_EXCEPTION_NOT_SUPPORTED;
  if (pException->IsKindOf(RUNTIME_CLASS(CResourceException))) return AFX_IDP_EXCEPTION_RESOURCE;
  if (pException->IsKindOf(RUNTIME_CLASS(CUserException))) return AFX_IDP_EXCEPTION_USER;
  if (pException->IsKindOf(RUNTIME_CLASS(CInvalidArgException))) return AFX_IDP_EXCEPTION_INVALID_ARG;
  // Reached by a plain CSimpleException and by derived kinds not listed above.
  return AFX_IDP_EXCEPTION_UNKNOWN;
}

// Tries three sources in turn: the string m_nResourceID, the string for the exception's kind, then
// GetDefaultMessage. In a default CMemoryException m_nResourceID is 0, so the first lookup is
// skipped, AFX_IDP_EXCEPTION_MEMORY is tried, and if that does not load the text is "Out of
// memory."
BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  CString msg;
  if ((m_nResourceID == 0 || !msg.LoadString(m_nResourceID)) && !msg.LoadString(DefaultMessageID(this)))
    msg = GetDefaultMessage();
  return CopyMessage(msg, lpszError, nMaxError);
}

CMemoryException::CMemoryException() {}
CMemoryException::CMemoryException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}
CMemoryException::CMemoryException(BOOL bAutoDelete, UINT nResourceID) : CSimpleException(bAutoDelete) {
  // A base member cannot be set in the initialiser list, so the id replaces the base constructor's
  // 0 here. Passing 0 leaves the text to be chosen by kind.
  m_nResourceID = nResourceID;
}
CMemoryException::~CMemoryException() {}
LPCTSTR CMemoryException::GetDefaultMessage() const { return "Out of memory."; }

CNotSupportedException::CNotSupportedException() {}
CNotSupportedException::CNotSupportedException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}
CNotSupportedException::~CNotSupportedException() {}
LPCTSTR CNotSupportedException::GetDefaultMessage() const { return "An unsupported operation was attempted."; }

CResourceException::CResourceException() {}
CResourceException::CResourceException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}
CResourceException::~CResourceException() {}
LPCTSTR CResourceException::GetDefaultMessage() const { return "A required resource was unavailable."; }

CUserException::CUserException() {}
CUserException::CUserException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}
CUserException::~CUserException() {}
LPCTSTR CUserException::GetDefaultMessage() const { return "The operation was stopped."; }

CInvalidArgException::CInvalidArgException() {}
CInvalidArgException::~CInvalidArgException() {}
LPCTSTR CInvalidArgException::GetDefaultMessage() const { return "Invalid argument."; }

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName) {}
CArchiveException::~CArchiveException() {}

// m_cause picks both the string id and the built-in text, so kTexts must stay in the order of the
// cause values and end at badSchema.
BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
  static const LPCTSTR kTexts[] = {
      "No error occurred while accessing %1.",
      "An unexpected error occurred while accessing %1.",
      "Tried to write to the archive %1, which was opened for reading.",
      "Tried to read past the end of %1.",
      "Tried to read from the archive %1, which was opened for writing.",
      "%1 holds an invalid object reference.",
      "%1 holds an object of an unknown or unexpected class.",
      "%1 holds an object of an unsupported version.",
  };
  // Keeps the index inside kTexts: a negative cause, or one above badSchema, is reported as
  // generic.
  int cause = (m_cause >= 0 && m_cause <= badSchema) ? m_cause : generic;
  // The help context and the string id are the same number: cause 3 gives 0xF0F3 and the text
  // about reading past the end. It is set before the copy, so a caller without a text buffer still
  // receives it.
  if (pnHelpContext != NULL) *pnHelpContext = 0xF0F0u + (UINT)cause;
  return CopyMessage(MessageFor(0xF0F0u + (UINT)cause, kTexts[cause], m_strFileName), lpszError, nMaxError);
}

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}
CFileException::~CFileException() {}

// Works like the archive version but with its own id range. The 15 texts use 0xF0E0 to 0xF0EE; one
// more would fit at 0xF0EF, and the next would collide with the archive ids that start at 0xF0F0.
BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
  static const LPCTSTR kTexts[] = {
      "No error occurred while accessing %1.",
      "An unexpected error occurred while accessing %1.",
      "%1 was not found.",
      "%1 contains an invalid path.",
      "%1 could not be opened because there are too many open files.",
      "Access to %1 was denied.",
      "An invalid file handle was used with %1.",
      "%1 could not be removed because it is the current directory.",
      "%1 could not be created because the directory is full.",
      "Seek failed on %1.",
      "A hardware input/output error was reported while accessing %1.",
      "A sharing violation occurred while accessing %1.",
      "A locking violation occurred while accessing %1.",
      "The disk is full while accessing %1.",
      "An attempt was made to access %1 past its end.",
  };
  // A cause added after endOfFile needs both a new text above and a new upper bound here, or it
  // will be shown as generic.
  int cause = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : generic;
  if (pnHelpContext != NULL) *pnHelpContext = 0xF0E0u + (UINT)cause;
  return CopyMessage(MessageFor(0xF0E0u + (UINT)cause, kTexts[cause], m_strFileName), lpszError, nMaxError);
}

// Throws a new exception whose cause is worked out again from the stored code; a stored 0 throws
// nothing.
void CFileException::ThrowOsError() { ThrowOsError(m_lOsError, m_strFileName); }
// Reads m_lOsError as an errno value, which is what the POSIX branch of CFile stores there.
void CFileException::ThrowErrno() { ThrowErrno((int)m_lOsError, m_strFileName); }

// Many codes share one cause, so the mapping cannot be reversed; callers that need the detail must
// look at m_lOsError.
int PASCAL CFileException::OsErrorToException(LONG lOsError) {
  // Windows system error codes (winerror.h).
  switch (lOsError) {
    case 0: return none;
    case 2: return fileNotFound;        // ERROR_FILE_NOT_FOUND
    case 3: return badPath;             // ERROR_PATH_NOT_FOUND
    case 4: return tooManyOpenFiles;    // ERROR_TOO_MANY_OPEN_FILES
    case 5: return accessDenied;        // ERROR_ACCESS_DENIED
    case 6: return invalidFile;         // ERROR_INVALID_HANDLE
    case 11: return invalidFile;        // ERROR_BAD_FORMAT
    case 12: return accessDenied;       // ERROR_INVALID_ACCESS
    case 15: return badPath;            // ERROR_INVALID_DRIVE
    case 16: return removeCurrentDir;   // ERROR_CURRENT_DIRECTORY
    case 17: return badPath;            // ERROR_NOT_SAME_DEVICE
    case 18: return fileNotFound;       // ERROR_NO_MORE_FILES
    case 19: return accessDenied;       // ERROR_WRITE_PROTECT
    case 20: case 21: case 22: case 23: return hardIO;  // bad unit, not ready, bad command, CRC
    case 24: return badSeek;            // ERROR_BAD_LENGTH
    case 25: return badSeek;            // ERROR_SEEK
    case 26: return invalidFile;        // ERROR_NOT_DOS_DISK
    case 27: return badSeek;            // ERROR_SECTOR_NOT_FOUND
    case 29: return accessDenied;       // ERROR_WRITE_FAULT
    case 30: return badSeek;            // ERROR_READ_FAULT
    case 32: return sharingViolation;   // ERROR_SHARING_VIOLATION
    case 33: return lockViolation;      // ERROR_LOCK_VIOLATION
    case 34: return badPath;            // ERROR_WRONG_DISK
    case 36: return tooManyOpenFiles;   // ERROR_SHARING_BUFFER_EXCEEDED
    case 38: return endOfFile;          // ERROR_HANDLE_EOF
    case 39: return diskFull;           // ERROR_HANDLE_DISK_FULL
    case 52: return badPath;            // ERROR_DUP_NAME
    case 53: return badPath;            // ERROR_BAD_NETPATH
    case 54: return accessDenied;       // ERROR_NETWORK_BUSY
    case 55: return badPath;            // ERROR_DEV_NOT_EXIST
    case 57: return hardIO;             // ERROR_ADAP_HDW_ERR
    case 58: return accessDenied;       // ERROR_BAD_NET_RESP
    case 59: return hardIO;             // ERROR_UNEXP_NET_ERR
    case 60: return invalidFile;        // ERROR_BAD_REM_ADAP
    case 62: return directoryFull;      // ERROR_NO_SPOOL_SPACE
    case 64: return accessDenied;       // ERROR_NETNAME_DELETED
    case 65: return accessDenied;       // ERROR_NETWORK_ACCESS_DENIED
    case 67: return badPath;            // ERROR_BAD_NET_NAME
    // These four concern network limits and a paused server rather than local file handles.
    case 68: case 69: case 70: case 71: return tooManyOpenFiles;
    // A name that already exists counts as accessDenied, here and for 183; ErrnoToException does
    // the same with EEXIST.
    case 80: return accessDenied;       // ERROR_FILE_EXISTS
    case 82: return accessDenied;       // ERROR_CANNOT_MAKE
    case 85: return badPath;            // ERROR_ALREADY_ASSIGNED
    case 86: return accessDenied;       // ERROR_INVALID_PASSWORD
    case 88: return hardIO;             // ERROR_NET_WRITE_FAULT
    case 108: return lockViolation;     // ERROR_DRIVE_LOCKED
    case 110: return fileNotFound;      // ERROR_OPEN_FAILED
    case 112: return diskFull;          // ERROR_DISK_FULL
    case 123: return badPath;           // ERROR_INVALID_NAME
    case 131: return badSeek;           // ERROR_NEGATIVE_SEEK
    case 145: return accessDenied;      // ERROR_DIR_NOT_EMPTY
    case 161: return badPath;           // ERROR_BAD_PATHNAME
    case 183: return accessDenied;      // ERROR_ALREADY_EXISTS
    case 206: return badPath;           // ERROR_FILENAME_EXCED_RANGE
    case 267: return badPath;           // ERROR_DIRECTORY
    // Codes without a case, for example 1 or -1, end here.
    default: return generic;
  }
}

// EAGAIN has no case and so gives generic, which is why CFile::LockRange tests for it before using
// this mapping.
int PASCAL CFileException::ErrnoToException(int nErrno) {
  switch (nErrno) {
    case 0: return none;
    case EPERM:
    case EACCES:
    case EROFS:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY: return accessDenied;
    case EBADF: return invalidFile;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EXDEV: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case ENOSPC: return diskFull;
    case EIO: return hardIO;
    case ESPIPE: return badSeek;
#ifdef EDEADLK
    case EDEADLK: return lockViolation;
#endif
    default: return generic;
  }
}

// Returns normally when lOsError is 0, so code after the call can still run. With 2 it throws
// cause fileNotFound and keeps 2 in m_lOsError.
void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
  if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

// The errno value goes into the same m_lOsError field as a Windows code, so how to read that field
// depends on which function threw.
void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
  if (nErrno != 0) AfxThrowFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

void AFXAPI AfxThrowMemoryException() {
  // When even the exception cannot be allocated, a static one (never deleted) is thrown.
  static CMemoryException s_memoryException(FALSE);
  // The nothrow form reports failure as NULL, which can be tested. The static object has
  // auto-delete off, so a handler may call Delete on either one without checking which it caught.
  CMemoryException* e = new (std::nothrow) CMemoryException();
  if (e == NULL) throw &s_memoryException;
  throw e;
}

// The thrown object belongs to whoever catches it and stays allocated until Delete is called.
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AFXAPI AfxThrowResourceException() { throw new CResourceException(); }
void AFXAPI AfxThrowUserException() { throw new CUserException(); }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException(); }

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

// lOsError is only carried along and does not affect the cause; CFile passes -1 when no system
// code lies behind the failure.
void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxAbort() { abort(); }
