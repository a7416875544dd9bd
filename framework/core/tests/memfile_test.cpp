/*
 * Checks the memory, text and global-block files, along with the line reading that CStdioFile and
 * CArchive share. Memory files are tested for growth, zero filling, and who owns a buffer after
 * Attach-style construction or Detach. The stdio tests write in one mode, then compare the raw
 * bytes from ReadWholeFile with the lines ReadString returns. Writers sit in inner blocks so that
 * their destructors flush and close before the data is read back.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

// Shows the block size a memory file keeps.
class CProbeMemFile : public CMemFile {
 public:
  explicit CProbeMemFile(UINT nGrowBytes) : CMemFile(nGrowBytes) {}
  DWORD BufferSize() const { return m_nBufferSize; }
};

// The buffer grows in whole multiples of the grow size while the length counts only bytes in use:
// 1 + 150 = 151 bytes need a 200-byte buffer at a step of 100.
TEST(MemFileTest, GrowsInStepsAndZeroFillsGaps) {
  CProbeMemFile f(100);
  f.Write("x", 1);
  EXPECT_EQ(f.BufferSize(), 100u);
  char block[150];
  memset(block, 'y', sizeof(block));
  f.Write(block, sizeof(block));
  EXPECT_EQ(f.BufferSize(), 200u);
  EXPECT_EQ(f.GetLength(), 151u);
  // Ten past the end of 151 is offset 161, so the write makes the length 162 and offsets 151 to
  // 160 become the gap that must read as zero.
  f.Seek(10, CFile::end);
  f.Write("z", 1);
  EXPECT_EQ(f.GetLength(), 162u);
  auto bytes = Bytes(f);
  EXPECT_EQ(bytes[155], 0);
  EXPECT_EQ(bytes[161], 'z');
  f.SetLength(5);
  EXPECT_EQ(f.GetLength(), 5u);
  // Shortening the file pulls the position back from 162 to the new end, so the seek by -6 below
  // would land at -1.
  EXPECT_EQ(f.GetPosition(), 5u);
  try {
    f.Seek(-6, CFile::current);
    ADD_FAILURE();
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    e->Delete();
  }
}

TEST(MemFileTest, AttachedBufferIsReadAndDoesNotGrow) {
  BYTE buf[4] = {1, 2, 3, 4};
  // No grow size is given for an attached buffer, so its 4 bytes can be overwritten in place but
  // never extended.
  CMemFile f(buf, sizeof(buf));
  BYTE out[8];
  EXPECT_EQ(f.Read(out, sizeof(out)), 4u);
  EXPECT_EQ(out[3], 4);
  f.SeekToBegin();
  f.Write("\x09", 1);
  EXPECT_EQ(buf[0], 9);
  f.SeekToEnd();
  try {
    f.Write("more", 4);
    ADD_FAILURE() << "a fixed buffer grew";
  } catch (CMemoryException* e) {
    e->Delete();
  }
  // Detach hands back the caller's own array, not a copy.
  EXPECT_EQ(f.Detach(), buf);

  CMemFile g;
  g.Write("abc", 3);
  BYTE* p = g.Detach();
  EXPECT_EQ(memcmp(p, "abc", 3), 0);
  free(p);  // the caller owns a detached block
  EXPECT_EQ(g.GetLength(), 0u);
}

TEST(StdioFileTest, TextModeStoresCrLfAndReadsLines) {
  TempDir dir;
  CString path = dir.Path("lines.txt");
  {
    CStdioFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("first\nsecond\n");
    f.WriteString("no break");
  }
  auto bytes = ReadWholeFile(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\nsecond\r\nno break");
  CStdioFile f(path, CFile::modeRead | CFile::typeText);
  CString line;
  // The CString overload drops the line break, while the character buffer overload below keeps its
  // "\n". At the end of the file they report FALSE and NULL.
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_STREQ(line, "first");
  char buf[64];
  ASSERT_NE(f.ReadString(buf, sizeof(buf)), nullptr);
  EXPECT_STREQ(buf, "second\n");
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_STREQ(line, "no break");
  EXPECT_FALSE(f.ReadString(line));
  EXPECT_EQ(f.ReadString(buf, sizeof(buf)), nullptr);
}

TEST(StdioFileTest, BinaryModeKeepsBytes) {
  TempDir dir;
  CString path = dir.Path("raw.bin");
  {
    CStdioFile f(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    f.WriteString("a\nb\r\n");
    // Nothing is translated in binary mode: a, \n, b, \r and \n are 5 bytes. ReadString still
    // strips the "\r" before a "\n", so the second line is just "b".
    EXPECT_EQ(f.GetLength(), 5u);
    f.SeekToBegin();
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "a");
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "b");
  }
  auto bytes = ReadWholeFile(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\nb\r\n");
  CStdioFile missing;
  CFileException e;
  EXPECT_FALSE(missing.Open(dir.Path("none.txt"), CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

// A file and an archive read lines alike: longer than the reading's own buffer, with "\r\n"
// or "\n", an empty one, a last one without a break, then nothing.
TEST(ReadStringTest, FileAndArchiveReadTheSameLines) {
  const std::string longLine(600, 'L');
  // The 255 letters put "\r" at the 256th character of their line and "\n" at the 257th, so the
  // pair is split at that boundary.
  const std::string text = "first\r\n" + longLine + "\n\r\n" + std::string(255, 'e') + "\r\nlast";
  const std::vector<std::string> lines = {"first", longLine, "", std::string(255, 'e'), "last"};
  TempDir dir;
  CString path = dir.Path("lines.txt");
  {
    CStdioFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    f.Write(text.data(), (UINT)text.size());
  }
  CStdioFile file(path, CFile::modeRead | CFile::typeBinary);
  CMemFile memory;
  memory.Write(text.data(), (UINT)text.size());
  memory.SeekToBegin();
  CArchive archive(&memory, CArchive::load);
  const std::function<BOOL(CString&)> readers[] = {
      [&](CString& s) { return file.ReadString(s); },
      [&](CString& s) { return archive.ReadString(s); },
  };
  for (size_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r == 0 ? "file" : "archive");
    // Old text in the string shows that a read replaces what was there, and that the failing read
    // at the end clears it.
    CString line = "left over";
    for (const std::string& want : lines) {
      ASSERT_TRUE(readers[r](line));
      EXPECT_EQ(std::string((LPCTSTR)line), want);
    }
    EXPECT_FALSE(readers[r](line));
    EXPECT_TRUE(line.IsEmpty());
  }
}

#if AFX_WINDOWS_TREE
TEST(SharedFileTest, HandsOverAGlobalBlock) {
  CSharedFile out(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
  {
    CArchive ar(&out, CArchive::store);
    ar << (WORD)2 << CString("annotation");
  }
  HGLOBAL h = out.Detach();
  ASSERT_NE(h, nullptr);
  // The WORD takes 2 bytes, the string a length byte and 10 characters, 13 in all. The block may
  // be larger because it grows in steps.
  EXPECT_GE(GlobalSize(h), 13u);
  EXPECT_EQ(out.GetLength(), 0u);

  CSharedFile in;
  // FALSE forbids growth, so the write at the end below must throw and leave the handle as it was.
  in.SetHandle(h, FALSE);
  {
    CArchive ar(&in, CArchive::load);
    WORD w;
    CString s;
    ar >> w >> s;
    EXPECT_EQ(w, 2);
    EXPECT_STREQ(s, "annotation");
  }
  in.SeekToEnd();
  try {
    // The block belongs to its owner when growth is refused.
    char more[64] = {};
    in.Write(more, sizeof(more));
    ADD_FAILURE();
  } catch (CMemoryException* e) {
    e->Delete();
  }
  // Detaching before in is destroyed leaves the test as the only owner, so the block is freed
  // once.
  HGLOBAL back = in.Detach();
  EXPECT_EQ(back, h);
  GlobalFree(back);
}
#endif

}  // namespace
