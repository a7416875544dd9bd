/*
 * Exercises CFile against real files in a TempDir that each test makes for itself and that is
 * removed when the test ends. Failures are checked by their CFileException cause, both through
 * Open with an exception argument and through constructors and static calls that throw. A caught
 * exception is released with Delete, and ADD_FAILURE after a throwing call catches the case where
 * nothing was thrown. The sharing test is built only for the Windows tree.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "testutil.h"

namespace {

// Opens the path on a local CFile, whose destructor closes it again, so a successful probe leaves
// nothing open. The OS error is written only on failure; after a success the caller's variable
// keeps its old value.
int OpenCause(const CString& path, UINT flags, LONG* pOsError = NULL) {
  CFile f;
  CFileException e;
  if (f.Open(path, flags, &e)) return CFileException::none;
  if (pOsError) *pOsError = e.m_lOsError;
  return e.m_cause;
}

TEST(FileTest, OpenFailuresMapToCauses) {
  TempDir dir;
  CString existing = dir.Path("here.bin");
  WriteWholeFile(existing, "abc", 3);
  struct Case {
    const char* what;
    CString path;
    UINT flags;
    int cause;
  } cases[] = {
      {"missing file", dir.Path("nothere.bin"), CFile::modeRead, CFileException::fileNotFound},
      {"missing folder", dir.Path("nofolder") + AFX_TEST_SEP + "x.bin", CFile::modeRead, CFileException::badPath},
      {"folder as file", dir.Path(""), CFile::modeRead, CFileException::accessDenied},
      {"empty name", CString(), CFile::modeRead, CFileException::badPath},
      {"existing file", existing, CFile::modeRead, CFileException::none},
  };
  for (const Case& c : cases) {
    LONG os = 0;
    EXPECT_EQ(OpenCause(c.path, c.flags, &os), c.cause) << c.what;
    // The two badPath rows are exempt from the OS error check, and the successful row leaves os at
    // 0, so only fileNotFound and accessDenied must carry a system code.
    if (c.cause != CFileException::none && c.cause != CFileException::badPath) {
      EXPECT_NE(os, 0) << c.what;
    }
  }
}

TEST(FileTest, ConstructorThrowsWithCauseAndName) {
  TempDir dir;
  CString path = dir.Path("absent.dat");
  try {
    CFile f(path, CFile::modeRead | CFile::shareDenyWrite);
    ADD_FAILURE() << "opened a missing file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    EXPECT_STREQ(e->m_strFileName, path);
    e->Delete();
  }
}

TEST(FileTest, ReadWriteSeekLengthAndStatus) {
  TempDir dir;
  CString path = dir.Path("data.bin");
  {
    CFile f(path, CFile::modeCreate | CFile::modeReadWrite);
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    // Three back from the end of 10 bytes is offset 7. The read then asks for 8 bytes and gets the
    // 3 that remain; the zeroed buffer supplies the terminator that the string comparison needs.
    EXPECT_EQ(f.Seek(-3, CFile::end), 7);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 3u);
    EXPECT_STREQ(buf, "789");
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 8), 4u);
    EXPECT_EQ(f.GetFileName(), "data.bin");
    EXPECT_EQ(f.GetFileTitle(), "data");
    try {
      // A target before offset 0 must throw and not clamp to the start.
      f.Seek(-1, CFile::begin);
      ADD_FAILURE() << "seek before the start";
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, CFileException::badSeek);
      e->Delete();
    }
    // Duplicate returns a new CFile that the caller must delete. It reads 2 of the 4 bytes left by
    // SetLength.
    CFile* pDup = f.Duplicate();
    pDup->SeekToBegin();
    EXPECT_EQ(pDup->Read(buf, 2), 2u);
    delete pDup;
    f.Close();
  }
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus(path, st));
  EXPECT_EQ(st.m_size, 4);
  EXPECT_GT(st.m_mtime.GetTime(), 0);
  EXPECT_FALSE(CFile::GetStatus(dir.Path("none"), st));
}

TEST(FileTest, NoTruncateKeepsDataAndAbortNeverThrows) {
  TempDir dir;
  CString path = dir.Path("keep.bin");
  WriteWholeFile(path, "keep", 4);
  // modeCreate alone would empty the existing file; modeNoTruncate keeps its 4 bytes.
  CFile f(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
  EXPECT_EQ(f.GetLength(), 4u);
  f.Abort();
  // A second Abort finds the file already closed and must still do nothing harmful.
  f.Abort();
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);
}

TEST(FileTest, RenameAndRemoveFailures) {
  TempDir dir;
  CString a = dir.Path("a.txt"), b = dir.Path("b.txt");
  WriteWholeFile(a, "a", 1);
  WriteWholeFile(b, "b", 1);
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer. Each row gets
    // both paths even when it uses one.
    void (*op)(const CString&, const CString&);
    int cause;
  } cases[] = {
      {"rename onto an existing file", [](const CString& x, const CString& y) { CFile::Rename(x, y); },
       CFileException::accessDenied},
      {"rename a missing file", [](const CString& x, const CString& y) { CFile::Rename(x + ".none", y + ".new"); },
       CFileException::fileNotFound},
      {"remove a missing file", [](const CString& x, const CString&) { CFile::Remove(x + ".none"); },
       CFileException::fileNotFound},
  };
  for (const Case& c : cases) {
    try {
      c.op(a, b);
      ADD_FAILURE() << c.what;
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, c.cause) << c.what;
      e->Delete();
    }
  }
  // The refused rename left a.txt in place, so it can still move to a name that is free.
  CFile::Rename(a, dir.Path("c.txt"));
  CFile::Remove(dir.Path("c.txt"));
  EXPECT_FALSE(FileExists(dir.Path("c.txt")));
}

#if AFX_WINDOWS_TREE
TEST(FileTest, ShareModesRefuseConflictingOpens) {
  TempDir dir;
  CString path = dir.Path("shared.bin");
  WriteWholeFile(path, "x", 1);
  CFile first(path, CFile::modeRead | CFile::shareExclusive);
  EXPECT_EQ(OpenCause(path, CFile::modeRead | CFile::shareDenyNone), CFileException::sharingViolation);
  // The exclusive handle has to go first, or the next open in this test would be refused too.
  first.Close();
  CFile reader(path, CFile::modeRead | CFile::shareDenyWrite);
  // The reader denies writing, so a writer is refused whatever sharing it offers, while a second
  // reader gets in.
  EXPECT_EQ(OpenCause(path, CFile::modeWrite | CFile::shareDenyNone), CFileException::sharingViolation);
  EXPECT_EQ(OpenCause(path, CFile::modeRead | CFile::shareDenyNone), CFileException::none);
}
#endif

}  // namespace
