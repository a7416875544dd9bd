/*
 * Checks the array, list and map classes: the results of edits, the exact bytes that Serialize
 * writes, and loads whose count promises more than the data holds. StoreBytes collects the output
 * of one archive; the tests put it in a memory file, rewind it and load the collections in the
 * order they were stored, as nothing in the stream separates them. Collections of object pointers
 * do not free the objects, so a test deletes each loaded object once, even when several elements
 * share it.
 */
#include <afx.h>
#include <afxcoll.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "testutil.h"

namespace {

// The payload is a single LONG, so an item holding 5 adds 05000000 after its class data.
class CItem : public CObject {
  DECLARE_SERIAL(CItem)
 public:
  CItem() {}
  explicit CItem(LONG n) : m_n(n) {}
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << m_n;
    else ar >> m_n;
  }
  LONG m_n = 0;
};
IMPLEMENT_SERIAL(CItem, CObject, 1)

template <class F>
std::vector<unsigned char> StoreBytes(F write) {
  CMemFile file;
  {
    // The inner block destroys the archive, which flushes its buffer, before Bytes reads the file.
    CArchive ar(&file, CArchive::store);
    write(ar);
  }
  return Bytes(file);
}


TEST(ArrayTest, GrowInsertRemove) {
  CDWordArray a;
  // A grow step of 2 makes the five adds below outgrow the storage along the way.
  a.SetSize(0, 2);
  for (DWORD i = 0; i < 5; ++i) a.Add(i * 10);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a.GetUpperBound(), 4);
  // 0 10 20 30 40 becomes 0 7 7 10 20 30 40, and removing the first element leaves six.
  a.InsertAt(1, 7u, 2);
  a.RemoveAt(0);
  const DWORD expect1[] = {7, 7, 10, 20, 30, 40};
  ASSERT_EQ(a.GetSize(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], expect1[i]);
  // Index 8 lies past the six elements, so the size becomes 9 and slots 6 and 7 are filled in
  // between.
  a.SetAtGrow(8, 99);
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a[7], 0u);  // the gap is zero
  CDWordArray b;
  b.Add(1);
  b.Add(2);
  a.InsertAt(0, &b);
  EXPECT_EQ(a[0], 1u);
  EXPECT_EQ(a[1], 2u);
  EXPECT_EQ(a[2], 7u);
  // The source is the array that grows, so its elements must survive the move to larger storage:
  // 11 become 22.
  a.Append(a);
  EXPECT_EQ(a.GetSize(), 22);
  a.FreeExtra();
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(ArrayTest, StringArrayKeepsCopiesApart) {
  CStringArray a;
  CString s("alpha");
  a.Add(s);
  a.Add("beta");
  a.InsertAt(1, "mid", 2);
  // Changing the element in place must not reach s, from which it was copied, even if the two
  // strings share a buffer.
  a[0].MakeUpper();
  EXPECT_STREQ(s, "alpha");
  EXPECT_STREQ(a[0], "ALPHA");
  a.RemoveAt(1, 2);
  EXPECT_EQ(a.GetSize(), 2);
  EXPECT_STREQ(a[1], "beta");
  CStringArray b;
  b.Copy(a);
  b.SetAt(1, CString("gamma"));
  EXPECT_STREQ(a[1], "beta");
  // Adding an element of the array itself while it grows.
  for (int i = 0; i < 50; ++i) b.Add(b[0]);
  // b had 2 elements before the 50 adds, so the last one is at index 51.
  EXPECT_STREQ(b[51], "ALPHA");
}

TEST(ArrayTest, SerializeFixtures) {
  CStringArray sa;
  sa.Add("ab");
  sa.Add("");
  CByteArray ba;
  ba.Add(1);
  ba.Add(2);
  CWordArray wa;
  wa.Add(0x1234);
  auto bytes = StoreBytes([&](CArchive& ar) {
    sa.Serialize(ar);
    ba.Serialize(ar);
    wa.Serialize(ar);
  });
  // Each array starts with its count as a word. The strings carry their own length bytes, with 00
  // for the empty one; the byte and word elements follow bare, and 0x1234 is stored as 3412.
  EXPECT_EQ(bytes, Hex("0200 02 6162 00   0200 0102   0100 3412"));
  CMemFile file;
  file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CStringArray sb;
  CByteArray bb;
  CWordArray wb;
  sb.Serialize(ar);
  bb.Serialize(ar);
  wb.Serialize(ar);
  EXPECT_STREQ(sb[0], "ab");
  EXPECT_EQ(sb.GetSize(), 2);
  EXPECT_EQ(bb[1], 2);
  EXPECT_EQ(wb[0], 0x1234);
}

TEST(ArrayTest, ObjectArrayRoundTripsSharedObjects) {
  CItem one(1), two(2);
  CObArray a;
  a.Add(&one);
  a.Add(&two);
  a.Add(&one);
  a.Add(NULL);
  auto bytes = StoreBytes([&](CArchive& ar) { a.Serialize(ar); });
  CMemFile file;
  file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CObArray b;
  b.Serialize(ar);
  ASSERT_EQ(b.GetSize(), 4);
  EXPECT_EQ(b[0], b[2]);
  EXPECT_EQ(b[3], nullptr);
  EXPECT_EQ(((CItem*)b[1])->m_n, 2);
  // b[2] is the same object as b[0] and b[3] is NULL, so two deletes free everything that was
  // loaded.
  delete b[0];
  delete b[1];
}

TEST(ListTest, InsertFindRemoveWithSmallBlocks) {
  // Blocks of 3 nodes, so the five elements below need a second block.
  CStringList l(3);
  POSITION posB = l.AddTail("b");
  l.AddHead("a");
  l.InsertAfter(posB, "d");
  l.InsertBefore(l.Find("d"), "c");
  l.InsertAfter(l.GetTailPosition(), CString("e"));
  std::vector<CString> seen;
  for (POSITION pos = l.GetHeadPosition(); pos != NULL;) seen.push_back(l.GetNext(pos));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_STREQ(seen[0], "a");
  EXPECT_STREQ(seen[2], "c");
  EXPECT_STREQ(seen[4], "e");
  EXPECT_EQ(l.Find("zz"), nullptr);
  EXPECT_EQ(l.Find("a", l.GetHeadPosition()), nullptr);  // searching after the only match
  EXPECT_STREQ(l.GetAt(l.FindIndex(3)), "d");
  // Indices run from 0 to 4 here, so 5 is the first one past the end and gives NULL.
  EXPECT_EQ(l.FindIndex(5), nullptr);
  l.RemoveAt(l.Find("c"));
  EXPECT_STREQ(l.RemoveHead(), "a");
  EXPECT_STREQ(l.RemoveTail(), "e");
  EXPECT_EQ(l.GetCount(), 2);
  POSITION pos = l.GetTailPosition();
  EXPECT_STREQ(l.GetPrev(pos), "d");
  EXPECT_STREQ(l.GetPrev(pos), "b");
  // GetPrev returns the element at pos and then steps back, so pos is NULL once the head has been
  // returned.
  EXPECT_EQ(pos, nullptr);
  // Adding a list to itself must stop at the elements it had at the start, or it would chase its
  // own new tail: b d becomes b d b d.
  l.AddTail(&l);
  EXPECT_EQ(l.GetCount(), 4);
  l.AddHead(&l);
  EXPECT_EQ(l.GetCount(), 8);
  EXPECT_STREQ(l.GetHead(), "b");
  while (!l.IsEmpty()) l.RemoveHead();
  l.AddTail("again");  // the blocks were freed with the last element
  EXPECT_EQ(l.GetCount(), 1);
}

TEST(ListTest, SerializeObjectsAndStrings) {
  CItem a(5);
  CObList ol;
  ol.AddTail(&a);
  ol.AddTail(&a);
  CStringList sl;
  sl.AddTail("x");
  auto bytes = StoreBytes([&](CArchive& ar) {
    ol.Serialize(ar);
    sl.Serialize(ar);
  });
  // The first 0200 is the count and the second is object index 2, as the class took index 1. The
  // second element therefore costs one word and loads as the same pointer.
  EXPECT_EQ(bytes, Hex("0200 FFFF 0100 0500 434974656D 05000000 0200   0100 0178"));
  CMemFile file;
  file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CObList ol2;
  CStringList sl2;
  ol2.Serialize(ar);
  sl2.Serialize(ar);
  ASSERT_EQ(ol2.GetCount(), 2);
  EXPECT_EQ(ol2.GetHead(), ol2.GetTail());
  EXPECT_STREQ(sl2.GetHead(), "x");
  delete ol2.GetHead();
}

TEST(MapTest, IteratesBucketByBucketNewestFirst) {
  CMapWordToPtr m;
  EXPECT_EQ(m.GetHashTableSize(), 17u);
  // Buckets are (key >> 4) % 17.
  m.SetAt(0x10, (void*)1);
  m.SetAt(0x20, (void*)2);
  m.SetAt(0x11, (void*)3);
  m.SetAt(0x120, (void*)4);  // 0x12 % 17 = 1
  std::vector<WORD> order;
  POSITION pos = m.GetStartPosition();
  while (pos != NULL) {
    WORD key;
    void* value;
    m.GetNextAssoc(pos, key, value);
    order.push_back(key);
  }
  // 0x10, 0x11 and 0x120 all fall in bucket 1 and come out in reverse order of insertion; 0x20
  // follows from bucket 2.
  EXPECT_EQ(order, (std::vector<WORD>{0x120, 0x11, 0x10, 0x20}));
  void* v = NULL;
  EXPECT_TRUE(m.Lookup(0x11, v));
  EXPECT_EQ(v, (void*)3);
  EXPECT_TRUE(m.RemoveKey(0x11));
  EXPECT_FALSE(m.RemoveKey(0x11));
  EXPECT_FALSE(m.Lookup(0x11, v));
  // Indexing with a missing key adds it: the removal left 3 entries, so the count is 4 again.
  m[0x30] = (void*)9;
  EXPECT_EQ(m.GetCount(), 4);
  // A new table size rehashes what is there.
  m.InitHashTable(3);
  EXPECT_EQ(m.GetHashTableSize(), 3u);
  EXPECT_TRUE(m.Lookup(0x30, v));
  EXPECT_EQ(v, (void*)9);
  EXPECT_EQ(m.GetCount(), 4);
  // HashKey gives the value before the modulo, 0x120 >> 4 = 0x12, so it does not depend on the
  // table size.
  EXPECT_EQ(m.HashKey(0x120), 0x12u);
}

TEST(MapTest, StringMapsHashAndSerialize) {
  CMapStringToString m(2);
  m.InitHashTable(7);
  m["one"] = "1";
  m.SetAt("two", "2");
  // Setting an existing key replaces its value, so the count stays 2.
  m.SetAt("one", "uno");
  EXPECT_EQ(m.GetCount(), 2);
  CString v;
  EXPECT_TRUE(m.Lookup("one", v));
  EXPECT_STREQ(v, "uno");
  LPCTSTR key = NULL;
  EXPECT_TRUE(m.LookupKey("two", key));
  EXPECT_STREQ(key, "two");
  // h = h * 33 + c: "one" hashes to 124610 (bucket 3 of 7), "two" to 130362 (bucket 1).
  EXPECT_EQ(m.HashKey("one"), (UINT)((('o' * 33) + 'n') * 33 + 'e'));
  auto bytes = StoreBytes([&](CArchive& ar) { m.Serialize(ar); });
  // The pairs are written in bucket order, so "two" from bucket 1 comes before "one" from bucket
  // 3, although it was added later.
  EXPECT_EQ(bytes, Hex("0200 0374776F 0132 036F6E65 03756E6F"));
  CMemFile file;
  file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CMapStringToString m2;
  m2.Serialize(ar);
  EXPECT_TRUE(m2.Lookup("two", v));
  EXPECT_STREQ(v, "2");
}

TEST(MapTest, ObjectAndPointerMaps) {
  CItem a(1);
  CMapStringToOb so;
  so.SetAt("a", &a);
  so.SetAt("b", &a);
  CMapWordToOb wo;
  wo.SetAt(7, &a);
  // Both maps go through one archive and so share its object numbering. That is why a single
  // object comes back for all three entries and is deleted once.
  auto bytes = StoreBytes([&](CArchive& ar) {
    so.Serialize(ar);
    wo.Serialize(ar);
  });
  CMemFile file;
  file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CMapStringToOb so2;
  CMapWordToOb wo2;
  so2.Serialize(ar);
  wo2.Serialize(ar);
  CObject *p1 = NULL, *p2 = NULL, *p3 = NULL;
  EXPECT_TRUE(so2.Lookup("a", p1));
  EXPECT_TRUE(so2.Lookup("b", p2));
  EXPECT_TRUE(wo2.Lookup(7, p3));
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1, p3);
  delete p1;

  CMapPtrToWord pw;
  CMapPtrToPtr pp;
  CMapStringToPtr sp;
  int x, y;
  pw[&x] = 5;
  pp[&x] = &y;
  sp["k"] = &y;
  WORD w = 0;
  void* pv = NULL;
  EXPECT_TRUE(pw.Lookup(&x, w));
  EXPECT_EQ(w, 5);
  EXPECT_TRUE(pp.Lookup(&x, pv));
  EXPECT_EQ(pv, &y);
  EXPECT_TRUE(sp.Lookup("k", pv));
  // String keys are compared with case, so "K" does not find "k".
  EXPECT_FALSE(sp.Lookup("K", pv));
  pp.RemoveAll();
  EXPECT_TRUE(pp.IsEmpty());
  EXPECT_EQ(pp.GetStartPosition(), nullptr);
}

TEST(CollectionSerializeTest, CountsPastTheDataThrowAndLeakNothing) {
  struct Case {
    const char* what;
    const char* hex;
    // A plain function pointer can hold these lambdas because they capture nothing.
    int (*load)(const std::vector<unsigned char>&);
  } cases[] = {
      {"string array", "0300 0161 0162", [](const std::vector<unsigned char>& b) {
         return LoadCause(b, [](CArchive& ar) { CStringArray a; a.Serialize(ar); });
       }},
      {"byte array of 4 G", "FFFF FFFFFFFF 010203", [](const std::vector<unsigned char>& b) {
         return LoadCause(b, [](CArchive& ar) { CByteArray a; a.Serialize(ar); });
       }},
      {"dword array of 4 G", "FFFF FFFFFFFF 01000000", [](const std::vector<unsigned char>& b) {
         return LoadCause(b, [](CArchive& ar) { CDWordArray a; a.Serialize(ar); });
       }},
      {"object array", "0500 FFFF 0100 0500 434974656D 05000000 0200", [](const std::vector<unsigned char>& b) {
         return LoadCause(b, [](CArchive& ar) {
           CObArray a;
           // The owner frees what was read, as a document would.
           struct Owner {
             // The owner is declared after the array, so on unwinding it runs first, while the
             // elements can still be reached.
             CObArray& a;
             ~Owner() {
               // The back-reference 0200 puts the same pointer in the array twice; the set makes
               // sure it is deleted once. A NULL in it is harmless.
               std::set<CObject*> s;
               for (int i = 0; i < a.GetSize(); ++i) s.insert(a[i]);
               for (CObject* p : s) delete p;
             }
           } owner{a};
           a.Serialize(ar);
         });
       }},
      {"object list", "0300 FFFF 0100 0500 434974656D 05000000", [](const std::vector<unsigned char>& b) {
         return LoadCause(b, [](CArchive& ar) {
           CObList l;
           // No set is needed here, because the data holds one object and no back-reference before
           // it ends.
           struct Owner {
             CObList& l;
             ~Owner() {
               while (!l.IsEmpty()) delete l.RemoveHead();
             }
           } owner{l};
           l.Serialize(ar);
         });
       }},
      {"string map", "0900 0161 0162", [](const std::vector<unsigned char>& b) {
         return LoadCause(b, [](CArchive& ar) { CMapStringToString m; m.Serialize(ar); });
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.load(Hex(c.hex)), CArchiveException::endOfFile) << c.what;
}

}  // namespace
