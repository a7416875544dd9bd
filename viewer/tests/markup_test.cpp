// Markup objects: their defaults, geometry and handles, and the markup field laid out byte
// for byte.
#include <gtest/gtest.h>

#include "bmpimages.h"
#include "markup.h"
#include "viewtest.h"

using namespace viewtest;

namespace {

// Little-endian pieces of a hand-made fixture.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& text(const char* s) {
    while (*s) u8(uint8_t(*s++));
    return *this;
  }
  Bytes& newClass(const char* name) { return u16(0xFFFF).u16(0).u16(uint32_t(strlen(name))).text(name); }
  // The common part: version, points, outline, widths, line colour, fill, fill colour, rotation.
  Bytes& common(std::vector<std::pair<int, int>> pts, uint32_t fill = 0xFFFFFF, uint32_t line = 0) {
    u8(0).u16(uint32_t(pts.size()));
    for (auto [x, y] : pts) u32(PackPoint(x, y));
    return u8(0).u16(1).u16(1).u32(line).u8(0).u32(fill).u8(0);
  }
  Bytes& raw(const std::vector<uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
};

std::vector<uint8_t> Store(const CObList& list) {
  CMemFile mem;
  StoreMarkupList(&mem, list);
  return FileBytes(mem);
}

CDib* SmallDib() {
  BmpLayout s;
  s.width = 4;
  s.height = 1;
  s.rows = {{0x50}};
  const std::vector<uint8_t> bmp = MakeBmp(s);
  CDib* dib = new CDib;
  dib->LoadPackedDib(bmp.data() + 14, bmp.size() - 14);
  return dib;
}

}  // namespace

TEST(Markup, StoredFieldMatchesAFixtureLaidOutByHandAndLoadsBack) {
  CObList list;
  CLineObject* line = new CLineObject;
  line->AddPoint(10, 10);
  line->AddPoint(20, -3);
  line->m_bArrow = 1;
  list.AddTail(line);
  CRectangleObject* rect = new CRectangleObject;
  rect->AddPoint(1, 2);
  rect->AddPoint(300, 400);
  list.AddTail(rect);
  CLineObject* line2 = static_cast<CLineObject*>(line->Clone());
  list.AddTail(line2);
  CTextObject* text = new CTextObject;
  text->AddPoint(0, 0);
  text->AddPoint(5, 5);
  text->SetText("Hi");
  text->m_font.lfHeight = -20;
  text->m_font.lfWeight = 700;
  strcpy(text->m_font.lfFaceName, "Arial");
  text->SetPointSize(12);
  list.AddTail(text);
  CDib* dib = SmallDib();
  CBitmapObject* pic = new CBitmapObject;
  pic->AddPoint(7, 8);
  pic->AddPoint(9, 10);
  pic->SetImage(dib);
  list.AddTail(pic);
  CBitmapObject* pic2 = static_cast<CBitmapObject*>(pic->Clone());  // shares the image
  list.AddTail(pic2);
  EXPECT_EQ(2, dib->m_nRefs);

  std::vector<uint8_t> dibBytes;
  {
    CMemFile m;
    CArchive ar(&m, CArchive::store);
    dib->Serialize(ar);
    ar.Close();
    dibBytes = FileBytes(m);
  }
  Bytes want;
  want.u8(0).u16(6);
  // Index 1: class CLineObject; 2: the line.
  want.newClass("CLineObject").common({{10, 10}, {20, -3}}, 0).u8(0).u8(1).u16(15).u16(30);
  // 3: class CRectangleObject; 4: the rectangle.
  want.newClass("CRectangleObject").common({{1, 2}, {300, 400}});
  // The second line: its class by index, 5.
  want.u16(0x8001).common({{10, 10}, {20, -3}}, 0).u8(0).u8(1).u16(15).u16(30);
  // 6, 7: the text object.
  want.newClass("CTextObject").common({{0, 0}, {5, 5}}).u8(0).u8(2).text("Hi").u32(0).u16(12);
  want.u16(uint32_t(-20) & 0xFFFF).u16(0).u16(0).u16(0).u16(700);
  for (int i = 0; i < 8; ++i) want.u8(0);
  want.text("Arial");
  for (int i = 5; i < 32; ++i) want.u8(0);
  // 8, 9: the picture; 10, 11: its image; the copy refers to the image by index 11.
  want.newClass("CBitmapObject").common({{7, 8}, {9, 10}}).u8(0).u16(0).u16(1).u32(0xFFFFFF);
  want.newClass("CDib").raw(dibBytes);
  want.u16(0x8008).common({{7, 8}, {9, 10}}).u8(0).u16(0).u16(1).u32(0xFFFFFF).u16(11);

  const std::vector<uint8_t> stored = Store(list);
  EXPECT_EQ(want.b, stored);

  MemInput in(stored);
  CObList back;
  LoadMarkupList(&in.file, back);
  ASSERT_EQ(6, back.GetCount());
  EXPECT_EQ(stored, Store(back));
  CBitmapObject* a = static_cast<CBitmapObject*>(back.GetAt(back.FindIndex(4)));
  CBitmapObject* b = static_cast<CBitmapObject*>(back.GetAt(back.FindIndex(5)));
  ASSERT_NE(nullptr, a->GetImage());
  EXPECT_EQ(a->GetImage(), b->GetImage());
  EXPECT_EQ(2, a->GetImage()->m_nRefs);
  EXPECT_STREQ("Hi", (LPCTSTR)static_cast<CTextObject*>(back.GetAt(back.FindIndex(3)))->GetText());
  DeleteMarkupList(back);
  DeleteMarkupList(list);
}

TEST(Markup, EveryPartsVersionByteAndTheFieldsBoundsAreChecked) {
  CObList list;
  CTextObject* text = new CTextObject;
  text->AddPoint(0, 0);
  text->AddPoint(5, 5);
  text->SetText("abc");
  list.AddTail(text);
  CRoundRectObject* round = new CRoundRectObject;
  round->AddPoint(3, 3);
  list.AddTail(round);
  const std::vector<uint8_t> good = Store(list);
  DeleteMarkupList(list);
  // Offsets in the stored field: field version 0; count at 1; text class record at 3
  // (2 + 2 + 2 + 11 bytes), its common part's version at 20, its points' count at 21.
  const size_t textCommon = 3 + 6 + 11;
  const size_t textOwn = textCommon + 1 + 2 + 8 + 1 + 2 + 2 + 4 + 1 + 4 + 1;
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
    int cause;
  } cases[] = {
      {"field version 1", 0, {1}, CArchiveException::badSchema},
      {"common part version 1", textCommon, {1}, CArchiveException::badSchema},
      {"text part version 1", textOwn, {1}, CArchiveException::badSchema},
      {"object count past the field", 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, CArchiveException::endOfFile},
      {"point count past the field", textCommon + 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, CArchiveException::endOfFile},
      {"text length past the field", textOwn + 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, CArchiveException::endOfFile},
  };
  // The archive exception's cause when a field is loaded (-1 when it loads); what loaded
  // is in `out`.
  auto load = [](const std::vector<uint8_t>& bytes, CObList& out) {
    MemInput in(bytes);
    int cause = -1;
    try {
      LoadMarkupList(&in.file, out);
    } catch (CArchiveException* e) {
      cause = e->m_cause;
      e->Delete();
    }
    return cause;
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    for (size_t i = 0; i < c.bytes.size(); ++i) bad[c.at + i] = c.bytes[i];
    CObList out;
    EXPECT_EQ(c.cause, load(bad, out)) << c.what;
    EXPECT_TRUE(out.IsEmpty()) << c.what;
  }
  // A class that is no markup object is refused.
  CObList other;
  CDWordArray* notMarkup = new CDWordArray;
  other.AddTail(notMarkup);
  const std::vector<uint8_t> foreign = Store(other);
  delete notMarkup;
  CObList out;
  EXPECT_NE(-1, load(foreign, out));

  // A field that lists one object twice (a reference back to the first, the archive's index
  // 2 after its class) is refused: a page holding it twice would free it twice.
  std::vector<uint8_t> twice = good;
  twice.push_back(0x02), twice.push_back(0x00);
  ++twice[1];
  EXPECT_EQ(CArchiveException::badIndex, load(twice, out));
  EXPECT_TRUE(out.IsEmpty());
}

TEST(Markup, DefaultsBoundsAndHandles) {
  CRectangleObject r;
  EXPECT_EQ(0, r.m_bNoOutline);
  EXPECT_EQ(0u, r.m_crLine);
  EXPECT_EQ(0, r.m_bNoFill);
  EXPECT_EQ(0xFFFFFFu, r.m_crFill);  // an opaque white-out with a black outline
  CHighlightObject h;
  COLORREF c;
  ASSERT_TRUE(h.GetHighlightColor(&c));
  EXPECT_EQ(0x00FFFFu, c);
  EXPECT_FALSE(r.GetHighlightColor(&c));
  CRoundRectObject rr;
  EXPECT_EQ(56, rr.m_wCornerWidth);

  r.AddPoint(10, 40);
  r.AddPoint(30, 20);
  const RECT b = r.GetBounds();
  EXPECT_EQ((std::vector<LONG>{10, 20, 30, 40}), (std::vector<LONG>{b.left, b.top, b.right, b.bottom}));
  ASSERT_EQ(8, r.GetHandleCount());
  const int want[8][2] = {{10, 20}, {10, 30}, {10, 40}, {20, 20}, {20, 40}, {30, 20}, {30, 30}, {30, 40}};
  for (int i = 0; i < 8; ++i) {
    const POINT p = r.GetHandle(i);
    EXPECT_EQ(want[i][0], p.x) << i;
    EXPECT_EQ(want[i][1], p.y) << i;
  }
  r.MoveHandle(7, POINT{50, 60});
  const RECT m = r.GetBounds();
  EXPECT_EQ((std::vector<LONG>{10, 20, 50, 60}), (std::vector<LONG>{m.left, m.top, m.right, m.bottom}));
  r.SetBounds(RECT{0, 0, 4, 4});
  EXPECT_EQ(0, r.GetPoint(0).x);
  EXPECT_EQ(4, r.GetPoint(0).y);

  CLineObject l;
  l.AddPoint(1, 2);
  l.AddPoint(-5, 7);
  ASSERT_EQ(2, l.GetHandleCount());
  l.MoveHandle(1, POINT{9, 9});
  EXPECT_EQ(9, l.GetPoint(1).x);
  EXPECT_EQ(-32768, PointX(PackPoint(-32768, 5)));

  // A box for a view turned by each number of quarter turns.
  struct Case {
    int rotation;
    RECT want;
  } cases[] = {{0, {100, 200, 130, 210}}, {1, {100, 170, 110, 200}}, {2, {70, 190, 100, 200}}, {3, {90, 200, 100, 230}}};
  for (const Case& c : cases) {
    CEllipseObject e;
    e.SetRotatedBox(RECT{100, 200, 130, 210}, c.rotation);
    const RECT got = e.GetBounds();
    EXPECT_EQ((std::vector<LONG>{c.want.left, c.want.top, c.want.right, c.want.bottom}),
              (std::vector<LONG>{got.left, got.top, got.right, got.bottom}))
        << c.rotation;
  }
}
