// The document working store: page storages and format streams in the unnamed compound file,
// page image transfer on the way in and out, pages sharing a storage, page sizes, hints.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bmpfilter.h"
#include "faxdoc.h"
#include "markup.h"
#include "storetest.h"

using namespace viewtest;
using storetest::MarkedPage;

namespace {

struct Hint {
  LPARAM hint;
  int index;
  int source;
};

// A view without a window that records what the document tells it.
class HintView : public CView {
 public:
  std::vector<Hint>* hints = nullptr;
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override {
    Hint h = {lHint, -2, -2};
    if (CPageHint* p = dynamic_cast<CPageHint*>(pHint)) {
      h.index = p->m_nIndex;
      h.source = p->m_nSource;
    } else if (CMarkupHint* m = dynamic_cast<CMarkupHint*>(pHint)) {
      h.index = m->m_nIndex;
    }
    hints->push_back(h);
  }
};

// A document whose view records the hints.
class TestDoc : public CFaxDoc {
 public:
  std::vector<Hint> hints;
  HintView view;
  TestDoc() {
    m_bAutoDelete = FALSE;
    view.hints = &hints;
    AddView(&view);
  }
};

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    doc.reset(new TestDoc);
    ASSERT_TRUE(doc->OnNewDocument());
    doc->hints.clear();  // the new document's initial update
  }
  void TearDown() override {
    doc.reset();
    CoUninitialize();
  }

  // A page with a storage of a new name and one format imported from the coded bytes.
  CFaxPage* NewPage(const std::vector<uint8_t>& data, CFormat* format) {
    CFaxPage* p = new CFaxPage(doc.get());
    p->CreatePageStorage(doc->NewPageName());
    const int i = p->AddFormat(format);
    MemInput in(data);
    p->ImportFormat(&in.file, NULL, i, NULL);
    return p;
  }

  std::vector<uint8_t> Export(CFaxPage* p, int index, CFormat* target = NULL) {
    CMemFile out;
    p->ExportFormat(&out, target, index, NULL);
    return FileBytes(out);
  }

  std::unique_ptr<TestDoc> doc;
};

std::string Narrow(const WCHAR* w) {
  char buf[64];
  WideCharToMultiByte(CP_ACP, 0, w, -1, buf, sizeof buf, NULL, NULL);
  return buf;
}

// The names of a storage's elements, storages marked with a trailing '/'.
std::set<std::string> Elements(IStorage* stg) {
  std::set<std::string> names;
  IEnumSTATSTG* e = NULL;
  if (FAILED(stg->EnumElements(0, NULL, 0, &e))) return names;
  STATSTG st;
  while (e->Next(1, &st, NULL) == S_OK) {
    names.insert(Narrow(st.pwcsName) + (st.type == STGTY_STORAGE ? "/" : ""));
    CoTaskMemFree(st.pwcsName);
  }
  e->Release();
  return names;
}

}  // namespace

TEST_F(Store, PagesAndFormatsAreStoragesAndStreamsOfTheWorkingStore) {
  const Page pg = CornerPage(1728);
  const std::vector<uint8_t> data = EncodePage(pg, 1, 196);
  std::unique_ptr<CFormat> fmt(NewFaxFormat(1, 1728, 196, pg.height));
  CFaxPage* p1 = NewPage(data, fmt.get());
  doc->InsertPage(-1, p1);
  std::unique_ptr<CFormat> two(NewFaxFormat(2, 1728, 196, pg.height));
  EXPECT_EQ(p1->AddFormat(two.get()), 1);
  {
    // Recoded on the way in: the second format holds the image in the other coding.
    MemInput in(data);
    p1->ImportFormat(&in.file, fmt.get(), 1, NULL);
  }
  CFaxPage* p2 = NewPage(data, fmt.get());
  doc->InsertPage(-1, p2);

  EXPECT_EQ(p1->GetStorageName(), "Page 1");
  EXPECT_EQ(p2->GetStorageName(), "Page 2");
  EXPECT_EQ(p1->GetFormatName(1), "Format 2");
  EXPECT_EQ(Elements(doc->GetRootStorage()), (std::set<std::string>{"Page 1/", "Page 2/"}));
  EXPECT_EQ(Elements(p1->GetStorage()), (std::set<std::string>{"Format 1", "Format 2"}));
  EXPECT_EQ(Elements(p2->GetStorage()), (std::set<std::string>{"Format 1"}));

  // Out again: the same bytes in the page's own format, and the same page from the other.
  EXPECT_EQ(Export(p1, 0), data);
  EXPECT_TRUE(SamePage(pg, DecodePage(Export(p1, 1), 2, 1728, 196)));
  EXPECT_TRUE(SamePage(pg, DecodePage(Export(p1, 1, fmt.get()), 1, 1728, 196)));
  // Into a bitmap format through the BMP coder, and back.
  CBitmapFormat bmp;
  bmp.SetResolution(204, 196);
  bmp.SetSize(1728, pg.height);
  bmp.SetBitsPerPixel(1);
  const std::vector<uint8_t> rows = Export(p2, 0, &bmp);
  CFaxPage* p3 = new CFaxPage(doc.get());
  p3->CreatePageStorage(doc->NewPageName());
  p3->AddFormat(fmt.get());
  {
    MemInput in(rows);
    p3->ImportFormat(&in.file, &bmp, 0, NULL);
  }
  doc->InsertPage(-1, p3);
  EXPECT_EQ(Export(p3, 0), data);
}

TEST_F(Store, CopiedPagesShareTheStorageAndItsOpenStreams) {
  const Page pg = CornerPage(1728);
  const std::vector<uint8_t> data = EncodePage(pg, 2, 98);
  std::unique_ptr<CFormat> fmt(NewFaxFormat(2, 1728, 98, pg.height));
  doc->InsertPage(-1, NewPage(data, fmt.get()));
  CFaxPage* src = doc->GetPage(0);

  // The source's stream is open (and stays open) while the copy opens the same element: a
  // storage refuses a second open of an open element, so both go through one stream.
  std::unique_ptr<CFile> a(src->OpenFormatStream(0));
  doc->CopyPage(0, 1);
  CFaxPage* copy = doc->GetPage(1);
  ASSERT_EQ(copy->GetStorage(), src->GetStorage());
  EXPECT_EQ(doc->GetStorageUse("Page 1"), 2);
  std::unique_ptr<CFile> b(copy->OpenFormatStream(0));
  ASSERT_TRUE(b);
  // Each file has its own position on the shared stream.
  BYTE x[8], y[8];
  EXPECT_EQ(a->Read(x, 8), 8u);
  EXPECT_EQ(b->Read(y, 4), 4u);
  EXPECT_EQ(a->GetPosition(), 8u);
  EXPECT_EQ(b->GetPosition(), 4u);
  EXPECT_EQ(0, memcmp(x, y, 4));
  a.reset();
  b.reset();
  EXPECT_EQ(Export(copy, 0), data);

  // The storage lives until its last page goes.
  doc->RemovePage(0);
  EXPECT_EQ(doc->GetStorageUse("Page 1"), 1);
  EXPECT_EQ(Export(doc->GetPage(0), 0), data);
  EXPECT_TRUE(SamePage(pg, DecodePage(Export(doc->GetPage(0), 0), 2, 1728, 98)));
  doc->RemovePage(0);
  EXPECT_EQ(doc->GetStorageUse("Page 1"), 0);
  EXPECT_EQ(doc->ReleaseStorageUse("Page 1"), 0);
}

TEST_F(Store, NewPageNamesSkipNamesInUse) {
  EXPECT_EQ(doc->NewPageName(), "Page 1");
  EXPECT_EQ(doc->NewPageName(), "Page 2");
  EXPECT_EQ(doc->AddStorageUse("Page 3"), 1);
  EXPECT_EQ(doc->AddStorageUse("Page 3"), 2);
  EXPECT_EQ(doc->NewPageName(), "Page 4");
  EXPECT_EQ(doc->ReleaseStorageUse("Page 3"), 1);
  EXPECT_EQ(doc->ReleaseStorageUse("Page 3"), 0);
  EXPECT_EQ(doc->ReleaseStorageUse("Page 9"), 0);
  doc->DeleteContents();
  EXPECT_EQ(doc->NewPageName(), "Page 1");
}

TEST_F(Store, PageSizeAndResolution) {
  struct Case {
    int yres, height, stored, cx, cy;
  } cases[] = {
      {98, 1000, 1000, 1728, 2000},  // standard
      {196, 2000, 2000, 1728, 2000},  // fine
      {196, 7, 0, 1728, 269},         // no height, and the T.4 reader counts no lines ahead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    std::unique_ptr<CFormat> fmt(NewFaxFormat(1, 1728, c.yres, c.stored));
    CFaxPage* p = NewPage(c.stored == 0 ? EncodePage(MarkedPage(1728, c.height), 1, c.yres) : std::vector<uint8_t>(),
                          fmt.get());
    doc->InsertPage(-1, p);
    const SIZE s = p->GetPageSize(0);
    EXPECT_EQ(s.cx, c.cx);
    EXPECT_EQ(s.cy, c.cy);
    EXPECT_EQ(p->GetFormat(0)->GetHeight(), c.stored);
    EXPECT_EQ(p->GetResolution(0).cy, c.yres);
  }
  CFaxPage* p = doc->GetPage(0);
  EXPECT_EQ(p->GetPageSize(5).cx, 1728);
  EXPECT_EQ(p->GetPageSize(5).cy, 2156);
  EXPECT_EQ(p->GetResolution(5).cx, 204);
  EXPECT_EQ(p->GetResolution(5).cy, 196);
  // A page without storage has no image, and no stream.
  CFaxPage bare(doc.get());
  bare.AddFormat(p->GetFormat(0));
  EXPECT_EQ(bare.OpenFormatStream(0), nullptr);
}

TEST_F(Store, ChangesAreAnnouncedAndMarkTheDocument) {
  std::unique_ptr<CFormat> fmt(NewFaxFormat(1, 1728, 196, 1));
  const std::vector<uint8_t> data = EncodePage(MarkedPage(1728, 1), 1, 196);
  doc->InsertPage(-1, NewPage(data, fmt.get()));
  doc->InsertPage(0, NewPage(data, fmt.get()));
  doc->CopyPage(1, 0);
  doc->ReplacePage(2, NewPage(data, fmt.get()));
  doc->RemovePage(0);
  const std::vector<std::vector<int>> want = {{5, 0, -1}, {5, 0, -1}, {3, 0, 1}, {3, 3, 2}, {4, 2, -1}, {4, 0, -1}};
  ASSERT_EQ(doc->hints.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(doc->hints[i].hint, want[i][0]) << i;
    EXPECT_EQ(doc->hints[i].index, want[i][1]) << i;
    EXPECT_EQ(doc->hints[i].source, want[i][2]) << i;
  }
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPageCount(), 2);
  EXPECT_EQ(doc->GetPage(2), nullptr);

  // Rotation marks the document only where its file format keeps rotations.
  doc->SetModifiedFlag(FALSE);
  doc->SetFileFilter(new CBmpFileFilter);
  doc->GetPage(0)->SetRotation(1);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetPage(0)->GetRotation(), 1);
  doc->SetFileFilter(NULL);
  doc->GetPage(0)->SetRotation(2);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(Store, MarkupIsStoredLoadedAndCopiedWithItsPage) {
  std::unique_ptr<CFormat> fmt(NewFaxFormat(1, 1728, 196, 1));
  CFaxPage* p = NewPage(EncodePage(MarkedPage(1728, 1), 1, 196), fmt.get());
  doc->InsertPage(-1, p);
  CLineObject* line = new CLineObject;
  line->AddPoint(1, 2);
  line->AddPoint(30, 40);
  EXPECT_EQ(p->AddObject(line), 0);
  CRectangleObject* rect = new CRectangleObject;
  rect->AddPoint(5, 5);
  rect->AddPoint(9, 9);
  EXPECT_EQ(p->InsertObject(0, rect), 0);
  EXPECT_TRUE(doc->PageHasMarkup(-1));
  EXPECT_EQ(line->m_pPage, p);

  CMemFile field;
  p->SaveMarkup(&field);
  const std::vector<uint8_t> bytes = FileBytes(field);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], 0);

  doc->CopyPage(0, 1);
  CFaxPage* copy = doc->GetPage(1);
  ASSERT_EQ(copy->GetObjectCount(), 2);
  EXPECT_NE(copy->GetObject(1), line);
  EXPECT_EQ(static_cast<CAnnotationObject*>(copy->GetObject(1))->m_pPage, copy);

  p->RemoveObject(0);
  p->RemoveObject(0);
  EXPECT_FALSE(doc->PageHasMarkup(0));
  EXPECT_TRUE(doc->PageHasMarkup(1));
  field.SeekToBegin();
  p->LoadMarkup(&field);
  ASSERT_EQ(p->GetObjectCount(), 2);
  EXPECT_TRUE(p->GetObject(0)->IsKindOf(RUNTIME_CLASS(CRectangleObject)));
  EXPECT_EQ(static_cast<CAnnotationObject*>(p->GetObject(1))->m_pPage, p);

  // Another version byte is refused.
  std::vector<uint8_t> bad = bytes;
  bad[0] = 1;
  MemInput in(bad);
  try {
    p->LoadMarkup(&in.file);
    FAIL() << "no exception";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
    e->Delete();
  }
  EXPECT_EQ(p->GetObjectCount(), 2);
}

TEST_F(Store, AFailedImportPassesItsErrorOnAndLeavesThePageUsable) {
  std::unique_ptr<CFormat> fmt(NewFaxFormat(1, 1728, 196, 3));
  const std::vector<uint8_t> data = EncodePage(MarkedPage(1728, 3), 1, 196);
  CFaxPage* p = NewPage(data, fmt.get());
  doc->InsertPage(-1, p);
  CFaxT6Format t6;
  t6.SetSize(1728, 3);
  MemInput in(data);
  try {
    p->ImportFormat(&in.file, &t6, 0, NULL);
    FAIL() << "no exception";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, 5);
    e->Delete();
  }
  MemInput again(data);
  p->ImportFormat(&again.file, NULL, 0, NULL);
  EXPECT_EQ(Export(p, 0), data);
}
