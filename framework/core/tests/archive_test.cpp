/*
 * Checks the byte format that an archive writes and what loading does with good, cut and wrong
 * bytes. Store runs a writer over a memory file and returns the bytes, Loader opens given bytes
 * for loading, and ArchiveCause turns a thrown archive exception into its cause code. The small
 * classes at the top supply the payloads: a link, a cyclic graph, an owning tree and a versioned
 * class. Objects come back from a load as raw pointers, so the tests must free them once each,
 * however many references lead to them.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "testutil.h"

namespace {

using Bytes_t = std::vector<unsigned char>;

// A small serializable class: a word and a link to another object (not owned).
class CTag : public CObject {
  DECLARE_SERIAL(CTag)
 public:
  CTag() {}
  CTag(WORD w, CObject* link) : m_value(w), m_pLink(link) {}
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_value;
      ar << m_pLink;
    } else {
      ar >> m_value;
      ar >> m_pLink;
    }
  }
  WORD m_value = 0;
  CObject* m_pLink = NULL;
};
// The 2 is the schema, stored as the word 0200 after the FFFF that opens a new class. Input
// holding 0900 there is refused with badSchema.
IMPLEMENT_SERIAL(CTag, CObject, 2)

// A node of a graph: a name, two children and a parent (none owned; the tests keep them).
class CNode : public CObject {
  DECLARE_SERIAL(CNode)
 public:
  // Loading must read the four fields in the order they were stored, since nothing in the stream
  // names them. Recursion through a cycle ends because a pointer already met is stored as an index
  // instead of being serialized again.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_name << m_left << m_right << m_parent;
    } else {
      ar >> m_name >> m_left >> m_right >> m_parent;
    }
  }
  CString m_name;
  CNode* m_left = NULL;
  CNode* m_right = NULL;
  CNode* m_parent = NULL;
};
IMPLEMENT_SERIAL(CNode, CObject, 1)

// A box owns its child and refers to a peer it does not own.
class CBox : public CObject {
  DECLARE_SERIAL(CBox)
 public:
  // Deleting a box frees the whole chain of children below it. m_peer must stay out of this: in
  // the truncation test it points back up to the root or at a box the chain already frees.
  ~CBox() override { delete m_child; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_name << m_child << m_peer;
    } else {
      ar >> m_name >> m_child >> m_peer;
    }
  }
  CString m_name;
  CBox* m_child = NULL;
  CObject* m_peer = NULL;
};
IMPLEMENT_SERIAL(CBox, CObject, 1)

// A versionable class reads the stored schema itself.
class CVersioned : public CObject {
  DECLARE_SERIAL(CVersioned)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsLoading()) m_loadedSchema = ar.GetObjectSchema();
  }
  UINT m_loadedSchema = 0;
};
// The flag lets a stored schema that differs from 3 load without an exception. It is not part of
// the stored word, which is 0300.
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 3)

template <class F>
Bytes_t Store(F write, int nBufSize = 4096) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store, nBufSize);
    write(ar);
    // Close flushes what is still buffered, so it has to come before Bytes reads the file.
    ar.Close();
  }
  return Bytes(file);
}

// An archive in load mode over a copy of the bytes.
struct Loader {
  explicit Loader(const Bytes_t& bytes, int nBufSize = 4096) : data(bytes) {
    // An empty vector may give a null data pointer, so nothing is written and the archive meets
    // the end of the file at its first read.
    if (!data.empty()) file.Write(data.data(), (UINT)data.size());
    // Writing left the position at the end; without the rewind the archive would find no data.
    file.SeekToBegin();
    ar.reset(new CArchive(&file, CArchive::load, nBufSize));
  }
  Bytes_t data;
  CMemFile file;
  // Declared after the file so that it is destroyed first, while the file it reads from still
  // exists.
  std::unique_ptr<CArchive> ar;
};

// Returns the cause of the archive exception that read raises, or -1 if it returns normally. It
// takes a plain function pointer, so the lambdas passed in cannot capture anything. The cause is
// copied before Delete frees the exception.
int ArchiveCause(void (*read)(CArchive&), const Bytes_t& bytes) {
  Loader l(bytes);
  try {
    read(*l.ar);
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

TEST(ArchiveTest, NumbersAreLittleEndian) {
  Bytes_t b = Store([](CArchive& ar) {
    // The casts choose the overload and with it the width: 1, 2, 4, 4, 4, 8 and 8 bytes. 1.5f has
    // the bits 0x3FC00000, hence 0000C03F.
    ar << (BYTE)0x12 << (WORD)0x3456 << (LONG)-2 << (DWORD)0x89ABCDEFu << 1.5f << -2.0 << (LONGLONG)0x0102030405060708LL;
  });
  EXPECT_EQ(b, Hex("12 5634 FEFFFFFF EFCDAB89 0000C03F 00000000000000C0 0807060504030201"));
  Loader l(b);
  BYTE by;
  WORD w;
  LONG lv;
  DWORD dw;
  float f;
  double d;
  LONGLONG ll;
  *l.ar >> by >> w >> lv >> dw >> f >> d >> ll;
  EXPECT_EQ(by, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(lv, -2);
  EXPECT_EQ(dw, 0x89ABCDEFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, -2.0);
  EXPECT_EQ(ll, 0x0102030405060708LL);
}

// A count below 0xFFFF takes one word. The word 0xFFFF announces a DWORD, so the count 0xFFFF
// itself must use the long form too: FFFF, then FFFF0000.
TEST(ArchiveTest, CountsEscapeAtFFFF) {
  struct Case {
    DWORD count;
    const char* hex;
  } cases[] = {
      {0, "0000"},
      {0xFFFE, "FEFF"},
      {0xFFFF, "FFFF FFFF0000"},
      {0x10000, "FFFF 00000100"},
  };
  for (const Case& c : cases) {
    Bytes_t b = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
    EXPECT_EQ(b, Hex(c.hex)) << c.count;
    Loader l(b);
    EXPECT_EQ(l.ar->ReadCount(), c.count);
  }
}

// Lengths up to 254 take one byte, and FF announces a word. The word form stops at 0xFFFD because
// 0xFFFE there marks wide text and 0xFFFF announces a DWORD, so 0xFFFE is stored as FF FFFF
// FEFF0000.
TEST(ArchiveTest, StringLengthPrefixes) {
  struct Case {
    int length;
    const char* prefix;
  } cases[] = {
      {0, "00"},
      {254, "FE"},
      {255, "FF FF00"},
      {0xFFFD, "FF FDFF"},
      {0xFFFE, "FF FFFF FEFF0000"},
      {0xFFFF, "FF FFFF FFFF0000"},
      {0x10000, "FF FFFF 00000100"},
  };
  for (const Case& c : cases) {
    CString s('q', c.length);
    Bytes_t b = Store([&](CArchive& ar) { ar << s; });
    Bytes_t prefix = Hex(c.prefix);
    // This has to be an ASSERT: with a shorter result, std::equal would read past the end of b.
    ASSERT_EQ(b.size(), prefix.size() + c.length) << c.length;
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), b.begin())) << c.length;
    // The 128-byte buffer is smaller than most of these strings, so one read has to span several
    // buffer loads.
    Loader l(b, 128);
    CString back;
    *l.ar >> back;
    EXPECT_EQ(back.GetLength(), c.length);
    EXPECT_TRUE(back == s);
  }
}

TEST(ArchiveTest, WideStringsAreReadAsAnsi) {
  // The wide marker 0xFFFE, then the length in characters and the UTF-16 text.
  Loader l(Hex("FF FEFF 03 4100 E900 3F26"));
  CString s;
  *l.ar >> s;
  // 0x0041 and 0x00E9 become the single bytes 41 and E9, while 0x263F is expected as a question
  // mark.
  EXPECT_STREQ(s, "A\xe9?");
}

// Classes and objects share one numbering from 1, and 0 stands for NULL. The top bit of the word
// marks a class, so 0180 is 0x8001, class 1 again, and 0200 is object 2. A new class is FFFF, its
// schema, the length of its name and the name.
TEST(ArchiveTest, NewClassThenClassAndObjectBackReferences) {
  CTag a(0x1111, NULL);
  CTag b(0x2222, &a);
  Bytes_t bytes = Store([&](CArchive& ar) { ar << &a << &b << &a; });
  EXPECT_EQ(bytes, Hex("FFFF 0200 0400 43546167 1111 0000"  // new class CTag (index 1), object a (2)
                       "0180 2222 0200"                      // class 1, object b (3) linking to a
                       "0200"));                             // a again
  Loader l(bytes);
  CObject* pA = NULL;
  CObject* pB = NULL;
  CObject* pA2 = NULL;
  *l.ar >> pA >> pB >> pA2;
  ASSERT_NE(pA, nullptr);
  ASSERT_TRUE(pB->IsKindOf(RUNTIME_CLASS(CTag)));
  EXPECT_EQ(pA, pA2);
  EXPECT_EQ(((CTag*)pB)->m_pLink, pA);
  EXPECT_EQ(((CTag*)pB)->m_value, 0x2222);
  delete pA;
  delete pB;
}

// The short form has room for indices up to 0x7FFE. Class 0x7FFE is still 0x8000 + 0x7FFE =
// 0xFFFE, but class 0x7FFF would give 0xFFFF, the new-class mark. From there the word 0x7FFF
// announces a DWORD whose top bit marks a class: FF7F FF7F0080 is class 0x7FFF.
TEST(ArchiveTest, IndicesFrom7FFFUseTheLongForm) {
  struct Case {
    DWORD nMapped;  // objects entered before the first CTag
    const char* hex;
  } cases[] = {
      // class 0x7FFE, a 0x7FFF, b 0x8000
      {0x7FFD, "FFFF 0200 0400 43546167 1111 0000  FEFF 2222 FF7F FF7F0000  FF7F FF7F0000  FF7F 00800000"},
      // class 0x7FFF, a 0x8000, b 0x8001
      {0x7FFE, "FFFF 0200 0400 43546167 1111 0000  FF7F FF7F0080 2222 FF7F 00800000  FF7F 00800000  FF7F 01800000"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CTag[]> filler(new CTag[c.nMapped]);
    CTag a(0x1111, NULL);
    CTag b(0x2222, &a);
    Bytes_t bytes = Store([&](CArchive& ar) {
      // MapObject uses up an index without writing any bytes, so the output still begins with the
      // new class.
      for (DWORD i = 0; i < c.nMapped; ++i) ar.MapObject(&filler[i]);
      ar << &a << &b << &a << &b;
    });
    Bytes_t expected = Hex(c.hex);
    EXPECT_EQ(bytes, expected) << c.nMapped;

    Loader l(bytes);
    // The loading side must enter the same number of objects first, or the stored indices would
    // point past its table.
    for (DWORD i = 0; i < c.nMapped; ++i) l.ar->MapObject(&filler[i]);
    CObject *pA, *pB, *pA2, *pB2;
    *l.ar >> pA >> pB >> pA2 >> pB2;
    EXPECT_EQ(pA, pA2);
    EXPECT_EQ(pB, pB2);
    EXPECT_EQ(((CTag*)pB)->m_pLink, pA);
    delete pA;
    delete pB;
  }
}

TEST(ArchiveTest, GraphWithSharedPointersAndCyclesRoundTrips) {
  CNode root, a, b, shared;
  root.m_name = "root";
  a.m_name = "a";
  b.m_name = "b";
  // 300 letters do not fit the 64-byte buffers below and need the word form of the length.
  shared.m_name = CString('s', 300);
  root.m_left = &a;
  root.m_right = &b;
  a.m_left = &shared;
  b.m_right = &shared;
  a.m_parent = b.m_parent = &root;
  shared.m_parent = &root;
  // The link is met while this node is still being serialized, so it must have its index before
  // its fields are handled.
  shared.m_left = &shared;  // a node that points at itself

  Bytes_t bytes = Store([&](CArchive& ar) { ar << &root; }, 64);
  Loader l(bytes, 64);
  CNode* pRoot = NULL;
  *l.ar >> pRoot;
  ASSERT_NE(pRoot, nullptr);
  EXPECT_STREQ(pRoot->m_name, "root");
  CNode* pA = pRoot->m_left;
  CNode* pB = pRoot->m_right;
  ASSERT_TRUE(pA && pB);
  EXPECT_STREQ(pA->m_name, "a");
  EXPECT_STREQ(pB->m_name, "b");
  EXPECT_EQ(pA->m_left, pB->m_right);
  CNode* pShared = pA->m_left;
  EXPECT_EQ(pShared->m_name.GetLength(), 300);
  EXPECT_EQ(pShared->m_parent, pRoot);
  EXPECT_EQ(pShared->m_left, pShared);
  EXPECT_EQ(pA->m_parent, pRoot);
  // The nodes own nothing, so each of the four is deleted here once, though two parents lead to
  // the shared one.
  delete pShared;
  delete pA;
  delete pB;
  delete pRoot;
}

// Schema 1 differs from the class's 3, yet the object loads and sees the 1. Serialize writes no
// fields, so the stored bytes end with the class name.
TEST(ArchiveTest, VersionableSchemaIsHandedToTheClass) {
  Bytes_t bytes = Hex("FFFF 0100 0A00 43566572 73696F6E6564");  // "CVersioned", schema 1
  Loader l(bytes);
  CObject* p = l.ar->ReadObject(RUNTIME_CLASS(CVersioned));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(((CVersioned*)p)->m_loadedSchema, 1u);
  delete p;
  CVersioned v;
  EXPECT_EQ(Store([&](CArchive& ar) { ar << &v; }), Hex("FFFF 0300 0A00 43566572 73696F6E6564"));
}

TEST(ArchiveTest, BadInputThrowsTheRightCause) {
  struct Case {
    const char* what;
    const char* hex;
    int cause;
  } cases[] = {
      {"unknown class name", "FFFF 0000 0500 434E6F7065", CArchiveException::badClass},
      {"schema of another version", "FFFF 0900 0400 43546167 1111 0000", CArchiveException::badSchema},
      {"class name cut short", "FFFF 0200 0400 4354", CArchiveException::endOfFile},
      {"back-reference to nothing", "0500", CArchiveException::badIndex},
      {"class reference to nothing", "0380", CArchiveException::badIndex},
      {"class reference to an object", "FFFF 0200 0400 43546167 1111 0000 0280", CArchiveException::badIndex},
      {"object reference to a class", "FFFF 0200 0400 43546167 1111 0100", CArchiveException::badIndex},
      {"empty archive", "", CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveCause(
                  [](CArchive& ar) {
                    // Everything read is freed: ASan's leak check runs over these cases.
                    std::set<CObject*> got;
                    try {
                      // Four reads carry each case past any good object to the bad spot. The set
                      // holds a pointer once even if a back-reference returns it again.
                      for (int i = 0; i < 4; ++i) got.insert(ar.ReadObject(NULL));
                    } catch (...) {
                      for (CObject* p : got) delete p;
                      // Rethrown so that ArchiveCause still sees the cause after the cleanup.
                      throw;
                    }
                    for (CObject* p : got) delete p;
                  },
                  Hex(c.hex)),
              c.cause)
        << c.what;
  }
  // An object of a class other than the one asked for.
  EXPECT_EQ(ArchiveCause([](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(CNode)); },
                         Hex("FFFF 0200 0400 43546167 1111 0000")),
            CArchiveException::badClass);
}

TEST(ArchiveTest, EveryTruncationThrowsEndOfFileAndLeaksNothing) {
  CBox root;
  root.m_name = "root box";
  root.m_child = new CBox;
  // 280 letters give the three-byte prefix FF 1801, so some cuts fall inside a length.
  root.m_child->m_name = CString('a', 280);
  root.m_child->m_peer = &root;
  root.m_child->m_child = new CBox;
  // The child chain is stored before the peer, so this pointer becomes a back-reference to a box
  // already written.
  root.m_peer = root.m_child->m_child;
  Bytes_t full = Store([&](CArchive& ar) {
    ar << &root;
    ar.WriteCount(2);
    ar << CString("x") << CString("y");
  });
  // Starts with no bytes at all and stops one short of the full stream, which would load and
  // return -1.
  for (size_t n = 0; n < full.size(); ++n) {
    Bytes_t cut(full.begin(), full.begin() + n);
    int cause = ArchiveCause(
        [](CArchive& ar) {
          CBox* pRoot = NULL;
          ar >> pRoot;  // a failed read frees what it created
          // From here the tree has an owner, so a cut in the count or the strings after it still
          // frees all the boxes.
          std::unique_ptr<CBox> root(pRoot);
          DWORD nCount = ar.ReadCount();
          for (DWORD i = 0; i < nCount; ++i) {
            CString s;
            ar >> s;
          }
        },
        cut);
    EXPECT_EQ(cause, CArchiveException::endOfFile) << "cut at " << n;
  }
}

TEST(ArchiveTest, CountsAndLengthsPastTheDataThrowWithoutHugeAllocations) {
  // A count of 0xFFFFFFFF strings with two present; a string claiming 4 GB with three bytes.
  EXPECT_EQ(ArchiveCause(
                [](CArchive& ar) {
                  // FFFF announces the DWORD 0xFFFFFFFF. The loop ends by the exception at the
                  // third string, not by its counter.
                  DWORD n = ar.ReadCount();
                  for (DWORD i = 0; i < n; ++i) {
                    CString s;
                    ar >> s;
                  }
                },
                Hex("FFFF FFFFFFFF 0161 0162")),
            CArchiveException::endOfFile);
  EXPECT_EQ(ArchiveCause(
                [](CArchive& ar) {
                  CString s;
                  ar >> s;
                },
                Hex("FF FFFF FFFFFFFF 616263")),
            CArchiveException::endOfFile);
}

// The causes name what the archive allows: reading from a storing one gives writeOnly, writing to
// a loading one gives readOnly. ADD_FAILURE is reached if nothing is thrown.
TEST(ArchiveTest, WrongDirectionAndStateErrors) {
  CMemFile file;
  CArchive store(&file, CArchive::store);
  BYTE by;
  try {
    store >> by;
    ADD_FAILURE();
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
    e->Delete();
  }
  Loader l(Hex("01"));
  try {
    *l.ar << (BYTE)1;
    ADD_FAILURE();
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::readOnly);
    e->Delete();
  }
}

TEST(ArchiveTest, LoadingGivesBackWhatWasReadAhead) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << (DWORD)7 << CString("text");
  }
  // The storing archive has been destroyed by now and its buffer flushed, so these bytes land
  // after the archive's data.
  file.Write("TAIL", 4);
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    DWORD dw;
    CString s;
    ar >> dw >> s;
    ar.Close();
  }
  // The DWORD takes 4 bytes and the string 1 + 4, so 9. The archive buffers more than that, and
  // Close must move the file back to the first unread byte.
  EXPECT_EQ(file.GetPosition(), 9u);
  char tail[5] = {};
  file.Read(tail, 4);
  EXPECT_STREQ(tail, "TAIL");
}

TEST(ArchiveTest, OverADiskFileWithASmallBuffer) {
  TempDir dir;
  CString path = dir.Path("arc.bin");
  {
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    // Declared after the file, so it is destroyed and flushed while the file is still open; the
    // block then closes the file before its size is checked.
    CArchive ar(&f, CArchive::store, 32);
    for (DWORD i = 0; i < 1000; ++i) ar << i;
    CString big('z', 5000);
    ar << big;
    ar.Write("raw-bytes", 9);
  }
  // 1000 DWORDs, the prefix FF 8813 for length 5000, the letters, and the raw bytes, which get no
  // prefix.
  EXPECT_EQ(ReadWholeFile(path).size(), 4000u + 3 + 5000 + 9);
  CFile f(path, CFile::modeRead);
  CArchive ar(&f, CArchive::load, 32);
  for (DWORD i = 0; i < 1000; ++i) {
    DWORD v;
    ar >> v;
    ASSERT_EQ(v, i);
  }
  CString big;
  ar >> big;
  EXPECT_EQ(big.GetLength(), 5000);
  char raw[16] = {};
  // Asking for 16 bytes with 9 left gives a short count, not an exception. The zeroed array ends
  // the text.
  EXPECT_EQ(ar.Read(raw, sizeof(raw)), 9u);
  EXPECT_STREQ(raw, "raw-bytes");
}

}  // namespace
