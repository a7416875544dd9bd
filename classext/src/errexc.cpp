// Numbered errors and the error record.
#include "errexc.h"

#include <stdio.h>

// Translates between MFC exceptions and plain error numbers, and keeps an exception's details for
// a later throw. ExceptionToError turns a caught exception into a number, and the
// ThrowErrorException overloads turn a number or another exception into a CErrorException. The
// number 0 means that there is nothing to report by number, and it ends in a plain CException from
// ThrowNullException. CGlbExc copies the kind and values of an exception, so that Throw can raise
// an equal one after the original has been deleted.
IMPLEMENT_DYNAMIC(CErrorException, CException)

CErrorException::~CErrorException()
{
}

// Gives 0 for null, for a file exception without a cause and for kinds not tested here. The caller
// keeps ownership of the exception.
int CErrorException::ExceptionToError(CException* e)
{
    if (e == nullptr)
        return 0;
    if (e->IsKindOf(RUNTIME_CLASS(CErrorException)))
        return static_cast<CErrorException*>(e)->m_nError;
    if (e->IsKindOf(RUNTIME_CLASS(CMemoryException)))
        return VLERR_OUT_OF_MEMORY;
    if (e->IsKindOf(RUNTIME_CLASS(CResourceException)))
        return VLERR_RESOURCE;
    if (e->IsKindOf(RUNTIME_CLASS(CNotSupportedException)))
        return VLERR_NOT_SUPPORTED;
    if (e->IsKindOf(RUNTIME_CLASS(CArchiveException)))
        return VLERR_UNKNOWN;
    if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
        switch (static_cast<CFileException*>(e)->m_cause) {
        case CFileException::none: return 0;
        case CFileException::fileNotFound: return VLERR_FILE_NOT_FOUND;
        case CFileException::badPath: return VLERR_BAD_PATH;
        case CFileException::tooManyOpenFiles: return VLERR_TOO_MANY_OPEN_FILES;
        case CFileException::accessDenied: return VLERR_ACCESS_DENIED;
        case CFileException::invalidFile: return VLERR_INVALID_FILE;
        case CFileException::directoryFull: return VLERR_DIRECTORY_FULL;
        case CFileException::badSeek: return VLERR_BAD_SEEK;
        case CFileException::hardIO: return VLERR_HARD_IO;
        case CFileException::sharingViolation: return VLERR_SHARING_VIOLATION;
        case CFileException::lockViolation: return VLERR_LOCK_VIOLATION;
        case CFileException::diskFull: return VLERR_DISK_FULL;
        case CFileException::endOfFile: return VLERR_END_OF_FILE;
        default: return VLERR_FILE;   // generic, removeCurrentDir and unknown causes
        }
    }
    return 0;
}

CString CErrorException::GetErrorString(unsigned number)
{
    char text[255];
    if (AfxLoadString(number, text, sizeof text) > 0)
        return CString(text);
    // With no text in the resources the number itself is shown, for example "Error 1234". Ten
    // digits and the terminator take 17 bytes.
    char fallback[32];
    snprintf(fallback, sizeof fallback, "Error %u", number);
    return CString(fallback);
}

void ThrowErrorException(int number)
{
    // ThrowNullException does not return, so no CErrorException with number 0 is made here.
    if (number == 0)
        ThrowNullException();
    throw new CErrorException(number);
}

void ThrowErrorException(CException* exception)
{
    ThrowErrorException(CErrorException::ExceptionToError(exception));
}

void ThrowNullException()
{
    throw new CException();
}

void ThrowPrintException(int printResult)
{
    int number = 0;
    switch (printResult) {
    case -5: number = VLERR_OUT_OF_MEMORY; break;
    case -4: number = VLERR_DISK_FULL; break;
    case -1: number = VLERR_DRIVER; break;
    // Other results, for example -3, still end in an exception, but in the plain one that
    // ExceptionToError maps to 0.
    default: number = 0; break;
    }
    ThrowErrorException(number);
}

void CGlbExc::Copy(CException* e)
{
    // m_nValue and m_lOsError are set just for the kinds that carry them. Throw reads them for
    // those same kinds, so values left from an earlier Copy have no effect.
    m_nKind = none;
    if (e == nullptr)
        return;
    if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
        m_nKind = memory;
    } else if (e->IsKindOf(RUNTIME_CLASS(CResourceException))) {
        m_nKind = resource;
    } else if (e->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) {
        m_nKind = notSupported;
    } else if (e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
        m_nKind = archive;
        m_nValue = static_cast<CArchiveException*>(e)->m_cause;
    } else if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
        m_nKind = file;
        m_nValue = static_cast<CFileException*>(e)->m_cause;
        m_lOsError = static_cast<CFileException*>(e)->m_lOsError;
    } else if (e->IsKindOf(RUNTIME_CLASS(CErrorException))) {
        m_nKind = error;
        m_nValue = static_cast<CErrorException*>(e)->m_nError;
    }
}

void CGlbExc::Throw() const
{
    // The cases need no break, because each call leaves by throwing.
    switch (m_nKind) {
    case memory: AfxThrowMemoryException();
    case resource: AfxThrowResourceException();
    case notSupported: AfxThrowNotSupportedException();
    case archive: AfxThrowArchiveException(m_nValue);
    case file: AfxThrowFileException(m_nValue, m_lOsError);
    case error: ThrowErrorException(m_nValue);
    default: ThrowNullException();
    }
}
