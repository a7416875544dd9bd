// Numbered errors: conversion of the framework's exceptions, the throw functions, the error
// record and the texts from the calling module's string table.
#include "errexc.h"

#include <gtest/gtest.h>

namespace {

// Runs f, which must throw a framework exception, and answers its error number (-1 when
// nothing was thrown); is_error tells whether it was a CErrorException.
template <class F> int Caught(F f, bool* isError = nullptr)
{
    try {
        f();
    } catch (CException* e) {
        // Number and class are both read before Delete, which may free the exception. The
        // framework throws pointers, so the catcher has to dispose of the object. When nothing is
        // thrown, isError keeps its earlier value.
        int n = CErrorException::ExceptionToError(e);
        if (isError)
            *isError = e->IsKindOf(RUNTIME_CLASS(CErrorException)) != 0;
        e->Delete();
        return n;
    }
    return -1;
}

TEST(ErrorException, FrameworkExceptionsMapToTheSharedNumbers)
{
    EXPECT_EQ(CErrorException::ExceptionToError(nullptr), 0);
    // These objects live on the stack and are never thrown, so none of them needs a Delete.
    CMemoryException memory;
    CResourceException resource;
    CNotSupportedException notSupported;
    CArchiveException archive(CArchiveException::badSchema);
    CException plain;
    CErrorException own(23);
    EXPECT_EQ(CErrorException::ExceptionToError(&memory), 2);
    EXPECT_EQ(CErrorException::ExceptionToError(&resource), 5);
    EXPECT_EQ(CErrorException::ExceptionToError(&notSupported), 4);
    EXPECT_EQ(CErrorException::ExceptionToError(&archive), 1);
    // A plain exception gives 0, just like a null pointer, so 0 stands for "no number" and not for
    // a particular error.
    EXPECT_EQ(CErrorException::ExceptionToError(&plain), 0);
    // An exception that already carries a number keeps it.
    EXPECT_EQ(CErrorException::ExceptionToError(&own), 23);

    // Each pair is a file cause and its expected number. removeCurrentDir and the unknown cause 99
    // fall back to 10, the number of the generic cause, so 10 does not lead back to one cause.
    const int causes[][2] = {
        {CFileException::none, 0},           {CFileException::generic, 10},
        {CFileException::fileNotFound, 11},  {CFileException::badPath, 12},
        {CFileException::tooManyOpenFiles, 13}, {CFileException::accessDenied, 14},
        {CFileException::invalidFile, 15},   {CFileException::removeCurrentDir, 10},
        {CFileException::directoryFull, 16}, {CFileException::badSeek, 17},
        {CFileException::hardIO, 18},        {CFileException::sharingViolation, 19},
        {CFileException::lockViolation, 20}, {CFileException::diskFull, 21},
        {CFileException::endOfFile, 22},     {99, 10},
    };
    for (const auto& c : causes) {
        CFileException file(c[0]);
        EXPECT_EQ(CErrorException::ExceptionToError(&file), c[1]) << "cause " << c[0];
    }
}

TEST(ErrorException, ConstructionCopyAndNull)
{
    CErrorException none;
    EXPECT_TRUE(none.IsNull());
    CFileException file(CFileException::diskFull);
    // Wrapping converts at once: diskFull becomes 21, and the new object no longer depends on the
    // file exception.
    CErrorException wrapped(&file);
    EXPECT_EQ(wrapped.m_nError, 21);
    EXPECT_FALSE(wrapped.IsNull());
    none = wrapped;
    EXPECT_EQ(none.m_nError, 21);
    EXPECT_STREQ(wrapped.GetRuntimeClass()->m_lpszClassName, "CErrorException");
    // 0xFFFF is the schema the framework gives to classes that are not serializable.
    EXPECT_EQ(wrapped.GetRuntimeClass()->m_wSchema, 0xFFFFu);
    EXPECT_TRUE(wrapped.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(ErrorException, ThrowFunctions)
{
    // Starting with true makes the first EXPECT_FALSE meaningful: Caught must have written the
    // flag.
    bool isError = true;
    EXPECT_EQ(Caught([] { ThrowErrorException(0); }, &isError), 0);
    EXPECT_FALSE(isError) << "number 0 throws a plain framework exception";
    EXPECT_EQ(Caught([] { ThrowNullException(); }, &isError), 0);
    EXPECT_FALSE(isError);
    EXPECT_EQ(Caught([] { ThrowErrorException(31); }, &isError), 31);
    EXPECT_TRUE(isError);
    EXPECT_EQ(Caught([] {
                  // The local file exception is destroyed as the stack unwinds, so what arrives
                  // has to be an object of its own. It is a CErrorException with 14, the number of
                  // accessDenied.
                  CFileException f(CFileException::accessDenied);
                  ThrowErrorException(&f);
              }, &isError), 14);
    EXPECT_TRUE(isError);

    // Print results: out of memory, out of disk and general error carry numbers; an aborted
    // job (any other value) ends silently.
    const int print[][2] = {{-5, 2}, {-4, 21}, {-1, 30}, {-3, 0}, {-2, 0}, {0, 0}, {-6, 0}};
    for (const auto& p : print) {
        EXPECT_EQ(Caught([&] { ThrowPrintException(p[0]); }, &isError), p[1]) << p[0];
        // Class and number have to agree. A value such as -3 still throws, since Caught would
        // answer -1 otherwise, but what arrives is a plain framework exception with number 0.
        EXPECT_EQ(isError, p[1] != 0) << p[0];
    }
}

TEST(GlbExc, RecordsAndRaisesAgain)
{
    CGlbExc never;
    bool isError = true;
    EXPECT_EQ(Caught([&] { never.Throw(); }, &isError), 0) << "kind 0 raises a null exception";
    EXPECT_FALSE(isError);

    // One record serves for all the cases below, so each assignment or Copy also shows that it
    // replaces the kind held before.
    CGlbExc rec;
    CErrorException e23(23);
    rec = &e23;
    EXPECT_EQ(rec.m_nKind, CGlbExc::error);
    EXPECT_EQ(Caught([&] { rec.Throw(); }, &isError), 23);
    EXPECT_TRUE(isError);

    CFileException denied(CFileException::accessDenied, 5);
    // A file exception is recorded with its cause and system error, and raised again as a
    // CFileException instead of a numbered error. The handler below therefore finds both
    // accessDenied and 5.
    rec = denied;
    EXPECT_EQ(rec.m_nKind, CGlbExc::file);
    try {
        rec.Throw();
        // Reached only if Throw returns, which it must not do for a recorded kind.
        FAIL();
    } catch (CFileException* f) {
        EXPECT_EQ(f->m_cause, CFileException::accessDenied);
        EXPECT_EQ(f->m_lOsError, 5);
        EXPECT_EQ(CErrorException::ExceptionToError(f), 14);
        f->Delete();
    }

    CArchiveException arch(CArchiveException::endOfFile);
    rec.Copy(&arch);
    try {
        rec.Throw();
        FAIL();
    } catch (CArchiveException* a) {
        EXPECT_EQ(a->m_cause, CArchiveException::endOfFile);
        a->Delete();
    }

    CMemoryException mem;
    rec.Copy(&mem);
    // These kinds have no cause to compare, so the mapped number is enough to tell which exception
    // came back.
    EXPECT_EQ(Caught([&] { rec.Throw(); }), 2);
    CResourceException res;
    rec.Copy(&res);
    EXPECT_EQ(Caught([&] { rec.Throw(); }), 5);
    CNotSupportedException ns;
    rec.Copy(&ns);
    EXPECT_EQ(Caught([&] { rec.Throw(); }), 4);

    CGlbExc copy;
    copy = rec;
    EXPECT_EQ(copy.m_nKind, CGlbExc::notSupported);
    // Copying null empties a record that held something, and Throw would then raise a null
    // exception as for a fresh one.
    rec.Copy(nullptr);
    EXPECT_EQ(rec.m_nKind, CGlbExc::none);
    CException plain;
    rec.Copy(&plain);
    EXPECT_EQ(rec.m_nKind, CGlbExc::none);
}

// The calling convention of the functions that report through a record.
int DocumentStep(int fail, CGlbExc& err)
{
    // The caught exception is turned into a number before Delete, and the record is filled from
    // the local copy, so nothing refers to the deleted object. On success the function returns 1
    // and leaves err alone.
    try {
        if (fail)
            AfxThrowFileException(CFileException::diskFull);
        return 1;
    } catch (CException* e) {
        CErrorException mapped(e);
        e->Delete();
        err = mapped;
        return 0;
    }
}

TEST(GlbExc, ReportingConventionEndsAsKindSix)
{
    CGlbExc err;
    EXPECT_EQ(DocumentStep(0, err), 1);
    EXPECT_EQ(DocumentStep(1, err), 0);
    // The kind is error and not file because the step wrapped the exception first; only the number
    // 21 for diskFull survives, not the cause.
    EXPECT_EQ(err.m_nKind, CGlbExc::error);
    EXPECT_EQ(err.m_nValue, 21);
}

TEST(ErrorException, TextsComeFromTheCallingModule)
{
#if defined(_WIN32)
    // This test program's own string table holds 23 but not 31.
    EXPECT_STREQ(CErrorException::GetErrorString(23u), "Invalid file format.");
    EXPECT_STREQ(CErrorException(2).GetErrorString(), "Out of memory.");
#endif
    // A number without a string falls back to "Error" and the number, which needs no string table
    // and so is checked on every platform.
    EXPECT_STREQ(CErrorException::GetErrorString(31u), "Error 31");
    EXPECT_STREQ(CErrorException(4000).GetErrorString(), "Error 4000");
}

}  // namespace
