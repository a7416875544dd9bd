/*
 * Checks how exceptions are thrown, described and freed. The helpers throw pointers to heap
 * objects, so a plain catch block must call Delete, while the CATCH macros do it at the end of the
 * handler unless the exception is thrown on. The test of a failing new is built only where
 * AFX_WINDOWS_TREE is set.
 */
#include <afx.h>
#include <gtest/gtest.h>

namespace {

TEST(ExceptionTest, ThrownAsHeapPointersAndDeleted) {
  struct Case {
    void (*pfnThrow)();
    CRuntimeClass* pClass;
  };
  const Case cases[] = {
      {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException)},
      {[] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException)},
      {[] { AfxThrowResourceException(); }, RUNTIME_CLASS(CResourceException)},
      {[] { AfxThrowUserException(); }, RUNTIME_CLASS(CUserException)},
      {[] { AfxThrowArchiveException(CArchiveException::badClass, "doc.fax"); }, RUNTIME_CLASS(CArchiveException)},
      {[] { AfxThrowFileException(CFileException::diskFull, 112, "doc.fax"); }, RUNTIME_CLASS(CFileException)},
  };
  for (const Case& c : cases) {
    try {
      c.pfnThrow();
      ADD_FAILURE() << "no throw";
    } catch (CException* e) {
      // The handler catches the base class, so the run-time class has to tell which exception
      // arrived.
      EXPECT_TRUE(e->IsKindOf(c.pClass)) << c.pClass->m_lpszClassName;
      char msg[256];
      EXPECT_TRUE(e->GetErrorMessage(msg, sizeof(msg)));
      EXPECT_GT(strlen(msg), 0u);
      e->Delete();
    }
  }
}

TEST(ExceptionTest, MessagesNameTheFileAndFitTheBuffer) {
  // This one lives on the stack and ends with the scope, so Delete is not called.
  CFileException e(CFileException::fileNotFound, 2, "C:\\fax\\cover.txt");
  char msg[256];
  UINT nHelp = 0;
  ASSERT_TRUE(e.GetErrorMessage(msg, sizeof(msg), &nHelp));
  EXPECT_NE(strstr(msg, "C:\\fax\\cover.txt"), nullptr) << msg;
  char tiny[6];
  ASSERT_TRUE(e.GetErrorMessage(tiny, sizeof(tiny)));
  // Six bytes hold five characters and the terminator; a cut message still counts as success.
  EXPECT_EQ(strlen(tiny), 5u);
  CArchiveException a(CArchiveException::badSchema);
  ASSERT_TRUE(a.GetErrorMessage(msg, sizeof(msg)));
  EXPECT_NE(strstr(msg, "version"), nullptr) << msg;
}

TEST(ExceptionTest, CatchMacrosDeleteUnlessRethrown) {
  int caught = 0;
  TRY {
    AfxThrowUserException();
  }
  CATCH(CUserException, e) {
    ++caught;  // deleted at the end of the handler (ASan reports a leak otherwise)
  }
  END_CATCH
  EXPECT_EQ(caught, 1);

  CException* pOuter = NULL;
  try {
    TRY {
      AfxThrowFileException(CFileException::badSeek);
    }
    CATCH_ALL(e) {
      THROW_LAST();
    }
    END_CATCH_ALL
  } catch (CFileException* e) {
    pOuter = e;
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
  }
  ASSERT_NE(pOuter, nullptr);
  // The rethrow must have left the object alive, as it is used here after both handlers have
  // ended.
  pOuter->Delete();
}

#if AFX_WINDOWS_TREE
TEST(ExceptionTest, FailedNewRaisesTheMemoryException) {
  // Volatile keeps the compiler from working out the size in advance and rejecting or removing the
  // allocation.
  volatile size_t huge = ((size_t)-1) / 4;
  try {
    char* p = new char[huge];
    delete[] p;
    ADD_FAILURE() << "allocated " << huge;
  } catch (CMemoryException* e) {
    e->Delete();
  }
}
#endif

}  // namespace
