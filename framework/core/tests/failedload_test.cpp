// Loads that fail part way: nesting deeper than the archive accepts, and collections that
// free the objects they had read (ASan's leak check and double-free detection watch these).
#include <afx.h>
#include <afxtempl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "testutil.h"

namespace {

using Bytes_t = std::vector<unsigned char>;

class CLoadItem : public CObject {
  DECLARE_SERIAL(CLoadItem)
 public:
  CLoadItem() {}
  explicit CLoadItem(WORD w) : m_value(w) {}
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << m_value;
    else
      ar >> m_value;
  }
  WORD m_value = 0;
};
IMPLEMENT_SERIAL(CLoadItem, CObject, 1)

Bytes_t Store(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  return Bytes(file);
}

// Runs read over the bytes; the archive exception's cause, or -1 when nothing was thrown.
int LoadCause(const Bytes_t& bytes, const std::function<void(CArchive&)>& read) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  try {
    read(ar);
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

// An archive of arrays nested nDepth deep, the innermost empty: the class once, then for
// each further level a class reference (0x8001) and a count of one.
Bytes_t NestedArrays(int nDepth) {
  Bytes_t b = {0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00, 'C', 'O', 'b', 'A', 'r', 'r', 'a', 'y'};
  for (int i = 1; i < nDepth; ++i) {
    b.insert(b.end(), {0x01, 0x00});  // count of the array just opened
    b.insert(b.end(), {0x01, 0x80});  // an array of the class already read
  }
  b.insert(b.end(), {0x00, 0x00});  // the innermost is empty
  return b;
}

void DeleteNested(CObject* pOb) {
  while (pOb != NULL) {
    CObArray* pArray = (CObArray*)pOb;
    pOb = pArray->GetSize() ? pArray->GetAt(0) : NULL;
    delete pArray;
  }
}

}  // namespace

TEST(FailedLoadTest, NestingDeeperThanTheLimitIsRefusedAndFreed) {
  const int nMax = CArchive::nMaxReadDepth;
  EXPECT_EQ(LoadCause(NestedArrays(nMax),
                      [&](CArchive& ar) {
                        CObject* pOb = ar.ReadObject(RUNTIME_CLASS(CObArray));
                        int nDepth = 0;
                        for (CObject* p = pOb; p != NULL; ++nDepth) {
                          CObArray* a = (CObArray*)p;
                          p = a->GetSize() ? a->GetAt(0) : NULL;
                        }
                        EXPECT_EQ(nDepth, nMax);
                        DeleteNested(pOb);
                      }),
            -1);
  // One level more, and the few kilobytes that used to run the stack out.
  for (int nDepth : {nMax + 1, 6000, 100000}) {
    EXPECT_EQ(LoadCause(NestedArrays(nDepth), [](CArchive& ar) { DeleteNested(ar.ReadObject(NULL)); }),
              CArchiveException::badSchema)
        << nDepth;
  }
}

namespace {

// One collection type under test: how to fill it and how to list what it holds.
struct Kind {
  const char* name;
  std::function<CObject*()> make;
  std::function<void(CObject*, const std::vector<CObject*>&)> fill;
  std::function<std::vector<CObject*>(CObject*)> elements;
};

template <class C>
Kind ArrayKind(const char* name) {
  return {name, [] { return new C; },
          [](CObject* c, const std::vector<CObject*>& v) {
            for (CObject* p : v) ((C*)c)->Add((CLoadItem*)p);
          },
          [](CObject* c) {
            std::vector<CObject*> v;
            for (int i = 0; i < ((C*)c)->GetSize(); ++i) v.push_back(((C*)c)->GetAt(i));
            return v;
          }};
}

template <class C>
Kind ListKind(const char* name) {
  return {name, [] { return new C; },
          [](CObject* c, const std::vector<CObject*>& v) {
            for (CObject* p : v) ((C*)c)->AddTail((CLoadItem*)p);
          },
          [](CObject* c) {
            std::vector<CObject*> v;
            for (POSITION pos = ((C*)c)->GetHeadPosition(); pos != NULL;) v.push_back(((C*)c)->GetNext(pos));
            return v;
          }};
}

template <class C, class K>
Kind MapKind(const char* name, K (*key)(int)) {
  return {name, [] { return new C; },
          [key](CObject* c, const std::vector<CObject*>& v) {
            for (size_t i = 0; i < v.size(); ++i) ((C*)c)->SetAt(key((int)i), (CLoadItem*)v[i]);
          },
          [](CObject* c) {
            std::vector<CObject*> v;
            for (POSITION pos = ((C*)c)->GetStartPosition(); pos != NULL;) {
              K k;
              CObject* p;
              ((C*)c)->GetNextAssoc(pos, k, p);
              v.push_back(p);
            }
            return v;
          }};
}

WORD WordKey(int i) { return (WORD)(i + 1); }
CString StringKey(int i) { return CString('k', i + 1); }

template <class BASE>
using TypedArray = CTypedPtrArray<BASE, CLoadItem*>;

}  // namespace

TEST(FailedLoadTest, CollectionsFreeWhatAFailedLoadReadAndNothingElse) {
  Kind kinds[] = {
      ArrayKind<CObArray>("CObArray"),
      ArrayKind<TypedArray<CObArray>>("CTypedPtrArray<CObArray>"),
      ArrayKind<CArray<CObject*, CObject*>>("CArray<CObject*>"),
      ListKind<CObList>("CObList"),
      ListKind<CTypedPtrList<CObList, CLoadItem*>>("CTypedPtrList<CObList>"),
      ListKind<CList<CObject*, CObject*>>("CList<CObject*>"),
      MapKind<CMapWordToOb, WORD>("CMapWordToOb", WordKey),
      MapKind<CMapStringToOb, CString>("CMapStringToOb", StringKey),
      MapKind<CMap<WORD, WORD, CObject*, CObject*>, WORD>("CMap<WORD, CObject*>", WordKey),
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // An object read before the collection, then the collection: three new items, the earlier
    // object again and one of its own items a second time; then a word after it.
    CLoadItem before(7), a(1), b(2), c(3);
    std::unique_ptr<CObject> coll(k.make());
    k.fill(coll.get(), {&a, &b, &before, &a, &c});
    Bytes_t full = Store([&](CArchive& ar) {
      ar << &before;
      coll->Serialize(ar);
      ar << (WORD)0xBEEF;
    });
    for (size_t n = 0; n <= full.size(); ++n) {
      Bytes_t cut(full.begin(), full.begin() + n);
      int cause = LoadCause(cut, [&](CArchive& ar) {
        CObject* pBefore = ar.ReadObject(RUNTIME_CLASS(CLoadItem));
        std::unique_ptr<CObject> keep(pBefore);
        std::unique_ptr<CObject> loaded(k.make());
        try {
          loaded->Serialize(ar);
        } catch (...) {
          // Empty again, and the earlier object untouched.
          EXPECT_TRUE(k.elements(loaded.get()).empty()) << "cut at " << n;
          EXPECT_EQ(((CLoadItem*)pBefore)->m_value, 7) << "cut at " << n;
          throw;
        }
        std::vector<CObject*> got = k.elements(loaded.get());
        EXPECT_EQ(got.size(), 5u);
        std::set<CObject*> own(got.begin(), got.end());
        own.erase(pBefore);
        EXPECT_EQ(own.size(), 3u);
        for (CObject* p : own) delete p;
        WORD w;
        ar >> w;
      });
      EXPECT_EQ(cause, n == full.size() ? -1 : CArchiveException::endOfFile) << "cut at " << n;
    }
  }
}

TEST(FailedLoadTest, NestedCollectionsFreeEachObjectOnce) {
  // outer = [a, inner = [b, a, c], d]: a is read by the outer array, b and c by the inner one.
  CLoadItem a(1), b(2), c(3), d(4);
  CObArray inner, outer;
  inner.Add(&b);
  inner.Add(&a);
  inner.Add(&c);
  outer.Add(&a);
  outer.Add(&inner);
  outer.Add(&d);
  Bytes_t full = Store([&](CArchive& ar) { ar << &outer; });
  for (size_t n = 0; n < full.size(); ++n) {
    Bytes_t cut(full.begin(), full.begin() + n);
    EXPECT_EQ(LoadCause(cut, [](CArchive& ar) { delete ar.ReadObject(NULL); }), CArchiveException::endOfFile)
        << "cut at " << n;
  }
}
