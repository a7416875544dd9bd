/*
 * Runs the collection templates with values, strings and typed pointers as elements, including a
 * round trip of two arrays through one archive. The typed pointer test places the same two objects
 * in a list, an array and a map to check that elements come back with their own type and need no
 * cast.
 */
#include <afx.h>
#include <afxtempl.h>
#include <gtest/gtest.h>

#include "testutil.h"

namespace {

class CShapeItem : public CObject {
 public:
  explicit CShapeItem(int n) : m_n(n) {}
  int m_n;
};

TEST(TemplateTest, ArrayOfValuesAndStrings) {
  CArray<CPoint, CPoint> points;
  points.Add(CPoint(1, 2));
  // Two copies go in ahead of (1, 2), so removing index 1 leaves one of them and (1, 2).
  points.InsertAt(0, CPoint(0, 0), 2);
  points.RemoveAt(1);
  ASSERT_EQ(points.GetSize(), 2);
  EXPECT_EQ(points[1], CPoint(1, 2));
  CArray<CString, const CString&> names;
  // The conditional yields a temporary CString, so the argument does not refer to array storage
  // that Add may move.
  for (int i = 0; i < 40; ++i) names.Add(i == 0 ? CString("first") : names[0]);
  EXPECT_STREQ(names[39], "first");

  CArray<WORD, WORD> words;
  words.Add(0x0102);
  words.Add(0x0304);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // Both arrays go into one stream with no names or tags, so they must be loaded in this same
    // order.
    words.Serialize(ar);
    names.Serialize(ar);
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CArray<WORD, WORD> w2;
  CArray<CString, const CString&> n2;
  w2.Serialize(ar);
  n2.Serialize(ar);
  EXPECT_EQ(w2[1], 0x0304);
  EXPECT_EQ(n2.GetSize(), 40);
  EXPECT_STREQ(n2[20], "first");
}

TEST(TemplateTest, ListAndMap) {
  CList<CString, const CString&> l;
  l.AddTail(CString("b"));
  l.AddHead(CString("a"));
  l.InsertAfter(l.Find(CString("b")), CString("c"));
  EXPECT_EQ(l.GetCount(), 3);
  EXPECT_STREQ(l.GetTail(), "c");
  EXPECT_EQ(l.Find(CString("zz")), nullptr);

  CMap<CString, LPCTSTR, int, int> m;
  m["one"] = 1;
  m.SetAt("two", 2);
  int v = 0;
  CString key("one");
  EXPECT_TRUE(m.Lookup(key, v));  // found by the characters, not the pointer
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(m.RemoveKey("two"));
  EXPECT_EQ(m.GetCount(), 1);
  CMap<int, int, CString, const CString&> byNumber;
  // Indexing with an absent key adds the entry, and the assignment then fills it.
  byNumber[7] = "seven";
  CString s;
  EXPECT_TRUE(byNumber.Lookup(7, s));
  EXPECT_STREQ(s, "seven");
}

TEST(TemplateTest, TypedPointerCollections) {
  // The collections hold bare pointers. The array and map only borrow them, and the loop at the
  // end deletes each object once through the list.
  CTypedPtrList<CObList, CShapeItem*> shapes;
  shapes.AddTail(new CShapeItem(1));
  shapes.AddTail(new CShapeItem(2));
  int sum = 0;
  for (POSITION pos = shapes.GetHeadPosition(); pos != NULL;) sum += shapes.GetNext(pos)->m_n;
  EXPECT_EQ(sum, 3);
  CTypedPtrArray<CPtrArray, CShapeItem*> arr;
  arr.Add(shapes.GetHead());
  EXPECT_EQ(arr[0]->m_n, 1);
  CTypedPtrMap<CMapWordToPtr, WORD, CShapeItem*> map;
  map.SetAt(5, shapes.GetTail());
  CShapeItem* found = NULL;
  EXPECT_TRUE(map.Lookup(5, found));
  EXPECT_EQ(found->m_n, 2);
  while (!shapes.IsEmpty()) delete shapes.RemoveHead();
}

}  // namespace
