// The framework's exceptions: heap objects derived from CException, thrown as pointers and
// released by the catcher with Delete().
#pragma once

#include "afxobj.h"
#include "afxstr.h"
#include <exception>

class AFX_API CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  CException();
  explicit CException(BOOL bAutoDelete);
  virtual ~CException();

  // Frees the exception when it was allocated for the throw (the usual case).
  void Delete();

  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL);
  // Shows the error message in a message box (through the hook the window half installs).
  virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

  BOOL m_bAutoDelete;
  BOOL m_bReadyForDelete;
};

// The texts of the simple exceptions, looked up by these ids through the resource chain
// (a module may carry them in its own language); the built-in English texts stand in when
// no module has them.
#define AFX_IDP_EXCEPTION_UNKNOWN 0xF0D0
#define AFX_IDP_EXCEPTION_MEMORY 0xF0D1
#define AFX_IDP_EXCEPTION_NOT_SUPPORTED 0xF0D2
#define AFX_IDP_EXCEPTION_RESOURCE 0xF0D3
#define AFX_IDP_EXCEPTION_USER 0xF0D4
#define AFX_IDP_EXCEPTION_INVALID_ARG 0xF0D5

class AFX_API CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  CSimpleException();
  explicit CSimpleException(BOOL bAutoDelete);
  virtual ~CSimpleException();
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;

 protected:
  virtual LPCTSTR GetDefaultMessage() const;
  UINT m_nResourceID;  // string resource of the message, 0: none
};

class AFX_API CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  CMemoryException();
  explicit CMemoryException(BOOL bAutoDelete);
  CMemoryException(BOOL bAutoDelete, UINT nResourceID);
  virtual ~CMemoryException();

 protected:
  virtual LPCTSTR GetDefaultMessage() const override;
};

class AFX_API CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  CNotSupportedException();
  explicit CNotSupportedException(BOOL bAutoDelete);
  virtual ~CNotSupportedException();

 protected:
  virtual LPCTSTR GetDefaultMessage() const override;
};

class AFX_API CResourceException : public CSimpleException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  CResourceException();
  explicit CResourceException(BOOL bAutoDelete);
  virtual ~CResourceException();

 protected:
  virtual LPCTSTR GetDefaultMessage() const override;
};

class AFX_API CUserException : public CSimpleException {
  DECLARE_DYNAMIC(CUserException)
 public:
  CUserException();
  explicit CUserException(BOOL bAutoDelete);
  virtual ~CUserException();

 protected:
  virtual LPCTSTR GetDefaultMessage() const override;
};

class AFX_API CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)
 public:
  CInvalidArgException();
  virtual ~CInvalidArgException();

 protected:
  virtual LPCTSTR GetDefaultMessage() const override;
};

class AFX_API CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum {
    none,
    generic,
    readOnly,
    endOfFile,
    writeOnly,
    badIndex,
    badClass,
    badSchema
  };

  CArchiveException(int cause = CArchiveException::none, LPCTSTR lpszArchiveName = NULL);
  virtual ~CArchiveException();
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;

  int m_cause;
  CString m_strFileName;
};

class AFX_API CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  CFileException(int cause = CFileException::none, LONG lOsError = -1, LPCTSTR lpszArchiveName = NULL);
  virtual ~CFileException();
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;

  void ThrowOsError();
  void ThrowErrno();

  // Windows error codes and C run-time errno values to a cause.
  static int PASCAL OsErrorToException(LONG lOsError);
  static int PASCAL ErrnoToException(int nErrno);
  static void PASCAL ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = NULL);
  static void PASCAL ThrowErrno(int nErrno, LPCTSTR lpszFileName = NULL);

  int m_cause;
  LONG m_lOsError;  // GetLastError() in the Windows trees, errno natively; -1: none
  CString m_strFileName;
};

[[noreturn]] AFX_API void AFXAPI AfxThrowMemoryException();
[[noreturn]] AFX_API void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] AFX_API void AFXAPI AfxThrowResourceException();
[[noreturn]] AFX_API void AFXAPI AfxThrowUserException();
[[noreturn]] AFX_API void AFXAPI AfxThrowInvalidArgException();
[[noreturn]] AFX_API void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = NULL);
[[noreturn]] AFX_API void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1,
                                                       LPCTSTR lpszFileName = NULL);
[[noreturn]] AFX_API void AFXAPI AfxAbort();

// How CException::ReportError shows a message: the window half installs a message box.
typedef int(AFXAPI* AFX_REPORT_ERROR_HOOK)(LPCTSTR lpszText, UINT nType, UINT nIDHelp);
AFX_API AFX_REPORT_ERROR_HOOK AFXAPI AfxSetReportErrorHook(AFX_REPORT_ERROR_HOOK pfn);

// The try/catch macros of the framework. An exception caught by CATCH or CATCH_ALL is
// deleted at the end of the handler unless the handler throws (THROW_LAST or THROW).
struct AFX_EXCEPTION_GUARD {
  explicit AFX_EXCEPTION_GUARD(CException* p) : m_p(p), m_nUncaught(std::uncaught_exceptions()) {}
  ~AFX_EXCEPTION_GUARD() {
    if (m_p != NULL && std::uncaught_exceptions() <= m_nUncaught) m_p->Delete();
  }
  void Release() { m_p = NULL; }
  CException* m_p;
  int m_nUncaught;
};

#define TRY try {
#define CATCH(class_name, e)      \
  }                               \
  catch (class_name * e) {        \
    AFX_EXCEPTION_GUARD _afxExceptionGuard(e); \
    (void)e;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL }
#define END_TRY }
#define THROW(e) throw e
#define THROW_LAST()                   \
  do {                                 \
    _afxExceptionGuard.Release();      \
    throw;                             \
  } while (0)
