/*
 * Covers CString from its shared, copy-on-write storage through extraction, searching, editing,
 * code pages, formatting and direct buffer access. Sharing is observed by comparing the character
 * pointers of two strings: equal means one block, different means a private copy. The last test
 * passes strings by value to and from the test module, where each side must be able to change or
 * free its own copy without disturbing the other.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string.h>

#include "testdll.h"

namespace {

TEST(CStringTest, CopiesShareUntilOneIsWritten) {
  CString a("shared text");
  CString b = a;
  EXPECT_EQ((LPCTSTR)a, (LPCTSTR)b);  // one block
  b.SetAt(0, 'S');
  EXPECT_NE((LPCTSTR)a, (LPCTSTR)b);
  EXPECT_STREQ(a, "shared text");
  EXPECT_STREQ(b, "Shared text");

  CString c = a;
  LPTSTR p = c.GetBuffer(0);
  EXPECT_NE(p, (LPCTSTR)a);  // a buffer handed out is never shared
  p[0] = 'X';
  c.ReleaseBuffer();
  EXPECT_STREQ(a, "shared text");
  EXPECT_STREQ(c, "Xhared text");

  CString d = a;
  d.MakeUpper();
  // By now d has its own upper-case block, so appending a's text leaves a unchanged.
  d += a;
  EXPECT_STREQ(a, "shared text");
  EXPECT_STREQ(d, "SHARED TEXTshared text");
}

TEST(CStringTest, LockedBufferIsCopiedNotShared) {
  CString a("locked");
  a.LockBuffer();
  // A locked block must not gain a second owner, so the copy gets its own characters. After
  // UnlockBuffer, copies share again.
  CString b = a;
  EXPECT_NE((LPCTSTR)a, (LPCTSTR)b);
  a.UnlockBuffer();
  CString c = a;
  EXPECT_EQ((LPCTSTR)a, (LPCTSTR)c);
}

TEST(CStringTest, EmptyStringsAndAppendToSelf) {
  CString e;
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_STREQ(e, "");
  CString s("ab");
  s += s;
  // The source lies inside the string's own buffer: "abab" plus its tail "bab" gives "ababbab".
  // The append must read that tail correctly even if the buffer has to be replaced.
  s += (LPCTSTR)s + 1;
  EXPECT_STREQ(s, "ababbab");
  s.Empty();
  EXPECT_EQ(s.GetLength(), 0);
  CString r('x', 3);
  EXPECT_STREQ(r, "xxx");
  // A null pointer builds an empty string; the cast picks the constructor.
  CString n((LPCSTR)NULL);
  EXPECT_TRUE(n.IsEmpty());
}

TEST(CStringTest, Extraction) {
  CString s("Hello, world");
  EXPECT_STREQ(s.Mid(7), "world");
  EXPECT_STREQ(s.Mid(7, 3), "wor");
  EXPECT_STREQ(s.Mid(20), "");
  // A negative start counts as 0 and a start past the end gives an empty string, so callers need
  // not clamp.
  EXPECT_STREQ(s.Mid(-3, 2), "He");
  EXPECT_STREQ(s.Left(5), "Hello");
  EXPECT_STREQ(s.Left(-1), "");
  EXPECT_STREQ(s.Left(99), "Hello, world");
  EXPECT_STREQ(s.Right(5), "world");
  EXPECT_STREQ(s.SpanIncluding("HeloH"), "Hello");
  EXPECT_STREQ(s.SpanExcluding(",;"), "Hello");
  EXPECT_STREQ(CString("abc").SpanIncluding("x"), "");
}

TEST(CStringTest, Searching) {
  CString s("a.b.c");
  EXPECT_EQ(s.Find('.'), 1);
  // The search starts at index 2, but the result is still counted from the start of the string.
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find("b.c"), 2);
  EXPECT_EQ(s.Find("b", 3), -1);
  EXPECT_EQ(s.Find(".", 99), -1);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  // The earliest match in the string wins, not the first character of the set: b is at 2, c at 4.
  EXPECT_EQ(s.FindOneOf("cb"), 2);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CStringTest, TrimAndEdit) {
  CString s("  \t padded \r\n");
  s.TrimLeft();
  EXPECT_STREQ(s, "padded \r\n");
  s.TrimRight();
  EXPECT_STREQ(s, "padded");
  CString t("xxabcxx");
  t.TrimLeft('x');
  t.TrimRight("x");
  EXPECT_STREQ(t, "abc");
  CString u("one two two");
  // Replace and Remove return how many matches they handled.
  EXPECT_EQ(u.Replace("two", "2"), 2);
  EXPECT_STREQ(u, "one 2 2");
  EXPECT_EQ(u.Remove(' '), 2);
  EXPECT_STREQ(u, "one22");
  // "one22" becomes "one-22", and deleting the first two characters leaves "e-22".
  u.Insert(3, "-");
  u.Delete(0, 2);
  EXPECT_STREQ(u, "e-22");
  u.MakeReverse();
  EXPECT_STREQ(u, "22-e");
}

TEST(CStringTest, CaseAndComparisonFollowTheAnsiPage) {
  CString s("caf\xe9 \xe0 la cr\xe8me");  // café à la crème
  s.MakeUpper();
  EXPECT_STREQ(s, "CAF\xc9 \xc0 LA CR\xc8ME");
  s.MakeLower();
  EXPECT_STREQ(s, "caf\xe9 \xe0 la cr\xe8me");
  // The accented letters lie outside ASCII, so an ASCII-only case fold would fail here.
  EXPECT_EQ(CString("\xc9t\xc9").CompareNoCase("\xe9t\xe9"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  EXPECT_GT(CString("b").Compare("a"), 0);
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CString("apple").Collate("banana"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString("a") == "a");
  EXPECT_TRUE("a" != CString("b"));
}

TEST(CStringTest, OemConversionRoundTripsAccentedLetters) {
  CString s("\xe9\xe8\xfc\xc7");  // é è ü Ç
  s.AnsiToOem();
  EXPECT_STREQ(s, "\x82\x8a\x81\x80");  // their places in the OEM page
  s.OemToAnsi();
  EXPECT_STREQ(s, "\xe9\xe8\xfc\xc7");
}

TEST(CStringTest, Formatting) {
  CString s;
  // %05.1f pads to five characters including the point, so 3.14159 becomes 003.1.
  s.Format("%d-%s-%05.1f-%c", 42, "x", 3.14159, 'z');
  EXPECT_STREQ(s, "42-x-003.1-z");
  CString big;
  // The temporary string lives until the end of the full expression, so its buffer is valid
  // throughout the call.
  big.Format("%s%s", CString('a', 3000).GetBuffer(0), "b");
  EXPECT_EQ(big.GetLength(), 3001);
  CString m;
  m.FormatMessage("%2 then %1!d! and %2%%", 7, "second");
  // Inserts are numbered by their argument's position in the call.
  EXPECT_STREQ(m, "second then 7 and second%");
  CString plus = CString("a") + 'b' + "c" + CString("d");
  EXPECT_STREQ(plus, "abcd");
}

TEST(CStringTest, Buffers) {
  CString s;
  LPTSTR p = s.GetBuffer(10);
  strcpy(p, "12345");
  // Without an argument the length is found from the terminator; ReleaseBuffer(2) below cuts the
  // text to two characters instead.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  p = s.GetBuffer(3);
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, "12");
  // The length becomes 4 at once and "12" is kept, so only the two new characters need filling in
  // and no ReleaseBuffer follows.
  p = s.GetBufferSetLength(4);
  p[2] = 'x';
  p[3] = 'y';
  EXPECT_STREQ(s, "12xy");
  s.FreeExtra();
  EXPECT_STREQ(s, "12xy");
  CString e;
  e.GetBuffer(0);
  e.ReleaseBuffer();
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_TRUE(CString().IsEmpty());  // the shared empty string is untouched
}

TEST(CStringTest, PassesByValueBetweenModules) {
  CString mine("module text");
  CString other = TestDllDecorate(mine);
  EXPECT_STREQ(other, "<MODULE TEXT!>");
  EXPECT_STREQ(mine, "module text");

  // The other module keeps a shared copy; we change and free ours, it frees its own.
  {
    CString temp("kept across");
    TestDllKeep(temp);
    // This forces temp off the block it may share with the module, and the closing brace then
    // destroys it; the module's copy must survive both.
    temp.MakeUpper();
  }
  CString kept = TestDllKept();
  EXPECT_STREQ(kept, "kept across");
  TestDllDrop();
  // kept is this side's own reference to the text, so it outlives the module's string.
  EXPECT_STREQ(kept, "kept across");
  kept += " still ours";
  EXPECT_STREQ(kept, "kept across still ours");
}

}  // namespace
