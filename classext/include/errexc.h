// The suite's numbered errors: CErrorException (thrown by pointer, like the framework's own
// exceptions), the copyable error record CGlbExc, and the throw functions.
//
// The text of an error is the string resource whose id is the error number, looked up in the
// module that is current when the text is asked for; "Error %u" when it has none.
#pragma once

#include "cextver.h"
#include <afx.h>

// Numbers of the shared error list, as X(name, number) for each: the enumeration below is
// made from it, and whoever must walk every number (a table of texts) expands it too.
#define VLERR_LIST(X)                  \
    X(VLERR_NONE, 0)                   \
    X(VLERR_UNKNOWN, 1)                \
    X(VLERR_OUT_OF_MEMORY, 2)          \
    X(VLERR_INSUFFICIENT_MEMORY, 3)    \
    X(VLERR_NOT_SUPPORTED, 4)          \
    X(VLERR_RESOURCE, 5)               \
    X(VLERR_FILE, 10)                  \
    X(VLERR_FILE_NOT_FOUND, 11)        \
    X(VLERR_BAD_PATH, 12)              \
    X(VLERR_TOO_MANY_OPEN_FILES, 13)   \
    X(VLERR_ACCESS_DENIED, 14)         \
    X(VLERR_INVALID_FILE, 15)          \
    X(VLERR_DIRECTORY_FULL, 16)        \
    X(VLERR_BAD_SEEK, 17)              \
    X(VLERR_HARD_IO, 18)               \
    X(VLERR_SHARING_VIOLATION, 19)     \
    X(VLERR_LOCK_VIOLATION, 20)        \
    X(VLERR_DISK_FULL, 21)             \
    X(VLERR_END_OF_FILE, 22)           \
    X(VLERR_INVALID_FORMAT, 23)        \
    X(VLERR_UNKNOWN_FILE_TYPE, 24)     \
    X(VLERR_DRIVER, 30)                \
    X(VLERR_ENGINE_TASK, 31)           \
    X(VLERR_QUEUE_UNREADABLE, 32)      \
    X(VLERR_NO_ASSOCIATION, 40)

enum
{
#define VLERR_ENUMERATOR(name, number) name = number,
    VLERR_LIST(VLERR_ENUMERATOR)
#undef VLERR_ENUMERATOR
};

class CEXT_API CErrorException : public CException
{
    DECLARE_DYNAMIC(CErrorException)
public:
    CErrorException() : m_nError(0) {}
    explicit CErrorException(int number) : m_nError(number) {}
    explicit CErrorException(CException* exception) : m_nError(ExceptionToError(exception)) {}
    virtual ~CErrorException();

    const CErrorException& operator=(const CErrorException& other)
    {
        m_nError = other.m_nError;
        return *this;
    }

    CString GetErrorString() const { return GetErrorString((unsigned)m_nError); }
    int IsNull() const { return m_nError == 0; }

    static int ExceptionToError(CException* exception);
    static CString GetErrorString(unsigned number);

    int m_nError;
};

// Never return.
[[noreturn]] CEXT_API void ThrowErrorException(int number);
[[noreturn]] CEXT_API void ThrowErrorException(CException* exception);
[[noreturn]] CEXT_API void ThrowNullException();
// The negative result of a print call: -5 out of memory (2), -4 out of disk (21), -1 general
// error (30); any other value is a job the application or the user aborted (null).
[[noreturn]] CEXT_API void ThrowPrintException(int printResult);

// A failure captured by value, for functions that return 0 instead of throwing.
class CEXT_API CGlbExc
{
public:
    enum Kind { none = 0, memory, resource, notSupported, archive, file, error };

    CGlbExc() : m_nKind(none) {}
    CGlbExc(const CGlbExc& other) = default;
    CGlbExc& operator=(const CGlbExc& other) = default;
    CGlbExc& operator=(CException* exception) { Copy(exception); return *this; }
    CGlbExc& operator=(CException& exception) { Copy(&exception); return *this; }

    void Copy(CException* exception);
    [[noreturn]] void Throw() const;

    int m_nKind;
    int m_nValue;      // archive and file: the cause; error: the number
    LONG m_lOsError;   // file: the operating-system error
};
