// Formats, the filter bases and the tagged stream.
#include <gtest/gtest.h>

#include "bmpfilter.h"
#include "faxfilter.h"
#include "scratchdir.h"
#include "viewtest.h"

using namespace viewtest;

TEST(Format, DefaultsPaletteAndClone) {
  CFormat f;
  EXPECT_EQ(204, f.GetXResolution());
  EXPECT_EQ(196, f.GetYResolution());
  EXPECT_EQ(1728, f.GetWidth());
  f.SetPaletteSize(4);
  ASSERT_EQ(4, f.GetPaletteSize());
  EXPECT_EQ((std::vector<COLORREF>{0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF}),
            (std::vector<COLORREF>{f.GetPaletteEntry(0), f.GetPaletteEntry(1), f.GetPaletteEntry(2), f.GetPaletteEntry(3)}));
  // Setting an entry past the end grows the palette to reach it: index 6 gives size 7.
  f.SetPaletteEntry(6, 0x123456);
  EXPECT_EQ(7, f.GetPaletteSize());

  CPcxFormat p;
  EXPECT_EQ(0u, p.GetPaletteEntry(0));
  EXPECT_EQ(0xFFFFFFu, p.GetPaletteEntry(1));
  EXPECT_EQ(216, p.GetBytesPerLine());
  // 1727 pixels still take 216 whole bytes a line; a stride set by hand is kept instead and must
  // survive Clone, whose result the caller owns.
  p.SetSize(1727, 10);
  EXPECT_EQ(216, p.GetBytesPerLine());
  p.SetBytesPerLine(300);
  p.SetResolution(200, 100);
  std::unique_ptr<CFormat> c(p.Clone());
  ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CPcxFormat)));
  EXPECT_EQ(300, static_cast<CPcxFormat*>(c.get())->GetBytesPerLine());
  EXPECT_EQ(1727, c->GetWidth());
  EXPECT_EQ(100, c->GetYResolution());
  EXPECT_EQ(1, static_cast<CPcxFormat*>(c.get())->GetEncoded());
}

// The expected heights equal x / y in whole numbers, 204 / 98 = 2 and 98 / 196 = 0, with 0 for a
// zero or negative resolution. A height of 0 must make the data filter refuse to attach.
TEST(Format, LineHeightAndResolutionsThatDescribeNoPage) {
  struct Case {
    int x, y, height;
  } cases[] = {{204, 98, 2}, {204, 196, 1}, {200, 200, 1}, {204, 0, 0}, {0, 98, 0}, {98, 196, 0}, {204, -98, 0}};
  CMemFile mem;
  for (const Case& c : cases) {
    CFax1DFormat f;
    f.SetResolution(c.x, c.y);
    EXPECT_EQ(c.height, f.GetLineHeight()) << c.x << "x" << c.y;
    // A coder never divides by such a resolution or draws lines of no rows.
    CFaxDataFilter d;
    EXPECT_EQ(c.height > 0, d.AttachData(&f, &mem, CFile::modeRead, FALSE)) << c.x << "x" << c.y;
    if (c.height > 0) {
      EXPECT_EQ(c.height, d.m_nLineHeight);
    }
    d.Detach();
  }
}

TEST(FileFilter, FilterStringsAndCapabilities) {
  CBmpFileFilter bmp;
  CPcxFileFilter pcx;
  CFaxFileFilter fax;
  CFileFilter base;
  CString s;
  struct Case {
    CFileFilter* f;
    int index;
    const char* want;
  } cases[] = {{&bmp, 3, ".bmp"}, {&bmp, 0, "Bitmap (*.bmp)"}, {&bmp, 5, ""},  {&pcx, 1, ".pcx"},
               {&fax, 2, "Fax Document (*.fax)"}, {&fax, 4, ""}, {&base, 0, ""}};
  // In these cases an even index asks for the name with its pattern and an odd one for the
  // extension. The one string is reused, so an index beyond the list has to clear the text left by
  // the case before it.
  for (const Case& c : cases) {
    c.f->GetFilterString(&s, c.index);
    EXPECT_STREQ(c.want, (LPCTSTR)s) << c.index;
  }
  for (int code = 0; code <= 6; ++code) {
    EXPECT_EQ(code <= 5, fax.HasCapability(code)) << code;
    EXPECT_EQ(code <= 1, bmp.HasCapability(code)) << code;
    EXPECT_FALSE(base.HasCapability(code));
  }
}

TEST(FileFilter, OpenOnAFileWithAWrongHeaderFailsGenericAndClosesIt) {
  vltest::ScratchDir dir("vlview");
  const std::string path = dir.File("bad.fax");
  // The same bytes as Header() apart from the first four, so the mark alone is wrong.
  WriteBytes(path, {'N', 'O', 'P', 'E', 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  CFaxFileFilter f;
  CFileException e;
  EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive, &e));
  EXPECT_EQ(CFileException::generic, e.m_cause);
  EXPECT_EQ(nullptr, f.GetAttached());
  // Closed: the file can be removed and opened exclusively again.
  CFile again;
  EXPECT_TRUE(again.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
  again.Close();
  CFileException missing;
  EXPECT_FALSE(f.Open(dir.File("none.fax").c_str(), CFile::modeRead, &missing));
  EXPECT_EQ(CFileException::fileNotFound, missing.m_cause);
}

namespace {
// Builds a field as it lies in the file: tag and size as little-endian 32-bit numbers, then the
// data. A size left at the default becomes the data's length; another one is written as given, so
// a field can state more than it has.
std::vector<uint8_t> Field(uint32_t tag, std::vector<uint8_t> data, uint32_t size = 0xFFFFFFFF) {
  if (size == 0xFFFFFFFF) size = uint32_t(data.size());
  std::vector<uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}
std::vector<uint8_t> Header() { return {'P', 'G', 'I', 'M', 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
}  // namespace

TEST(TaggedStream, NestedFieldsAreWrittenAndReadRelative) {
  CMemFile mem;
  {
    CTaggedStream s;
    ASSERT_TRUE(s.Attach(&mem, CFile::modeCreate | CFile::modeReadWrite, FALSE));
    s.CreateField(0xA);
    s.Write("ab", 2);
    s.CreateField(0xB);
    s.Write("xyz", 3);
    // Positions and lengths count from the start of the innermost open field's data, so they are 3
    // here and the length is 2 + 8 + 3 = 13 after ascending to the outer field. That one is still
    // open at Detach, which must complete its size.
    EXPECT_EQ(3u, s.GetPosition());
    EXPECT_EQ(3u, s.GetLength());
    s.AscendField();
    EXPECT_EQ(13u, s.GetLength());
    s.Detach();
  }
  std::vector<uint8_t> inner = Field(0xB, {'x', 'y', 'z'});
  std::vector<uint8_t> a = {'a', 'b'};
  a.insert(a.end(), inner.begin(), inner.end());
  std::vector<uint8_t> want = Header();
  const std::vector<uint8_t> outer = Field(0xA, a);
  want.insert(want.end(), outer.begin(), outer.end());
  EXPECT_EQ(want, FileBytes(mem));

  CTaggedStream s;
  mem.SeekToBegin();
  ASSERT_TRUE(s.Attach(&mem, CFile::modeRead, FALSE));
  DWORD tag, size;
  ASSERT_TRUE(s.DescendField(&tag, &size));
  EXPECT_EQ(0xAu, tag);
  EXPECT_EQ(13u, size);
  EXPECT_EQ(2, s.Seek(2, CFile::begin));
  ASSERT_TRUE(s.DescendField(&tag, &size));
  char buf[8] = {};
  EXPECT_EQ(3u, s.Read(buf, 8));  // bounded by the field
  EXPECT_STREQ("xyz", buf);
  EXPECT_EQ(0, s.Seek(-10, CFile::begin));  // not before the field
  EXPECT_EQ(1, s.Seek(-2, CFile::end));
  s.Detach();
}

TEST(TaggedStream, OversizedFieldsEndTheWalkAndAreNeverWrittenBack) {
  // A field stating 2^32 - 1 bytes, and one stating more than its parent holds.
  std::vector<uint8_t> data = Header();
  // The child states 0x1000 bytes but has 2; its parent states 10, the child's 8-byte head and
  // those 2, so the size given on descending must be cut to 2.
  const std::vector<uint8_t> child = Field(2, {1, 2}, 0x1000);
  std::vector<uint8_t> parentData = child;
  const std::vector<uint8_t> parent = Field(1, parentData);
  data.insert(data.end(), parent.begin(), parent.end());
  const std::vector<uint8_t> huge = Field(3, {9, 9, 9}, 0xFFFFFFFF);
  data.insert(data.end(), huge.begin(), huge.end());
  for (UINT mode : {UINT(CFile::modeRead), UINT(CFile::modeReadWrite)}) {
    MemInput in(data);
    CTaggedStream s;
    ASSERT_TRUE(s.Attach(&in.file, mode, FALSE));
    std::vector<DWORD> tags;
    DWORD tag, size;
    int steps = 0;
    while (s.DescendField(&tag, &size) && ++steps < 100) {
      tags.push_back(tag);
      if (tag == 1) {
        ASSERT_TRUE(s.DescendField(&tag, &size));
        EXPECT_EQ(2u, size);  // what the parent holds
        s.AscendField();
      }
      if (tag == 3) {
        EXPECT_EQ(3u, size);
      }
      s.AscendField();
    }
    EXPECT_EQ((std::vector<DWORD>{1, 3}), tags);
    s.Detach();
    // Cutting the size is for the reader alone: the bytes stay as they were, in read-write mode
    // too.
    EXPECT_EQ(data, in.copy) << "mode " << mode;
  }
}

#include "bmpimages.h"
#include "markup.h"
#include "openbytes.h"

// The entry points from bytes take any input: every prefix and a spread of single-byte
// changes of real documents, pages and images, in each of their kinds.
TEST(OpenFromBytes, AnyInputIsReadOrRefusedCleanly) {
  // A document, a one- and a two-dimensional page, a bitmap and a markup list. Each is given to
  // all nine kinds, not just its own. The loops check no results; a crash or an exception that
  // escapes fails the test.
  std::vector<std::vector<uint8_t>> seeds;
  CMemFile doc;
  {
    CFaxFileFilter f;
    ASSERT_TRUE(f.AttachFile(&doc, "a.fax", CFile::modeCreate | CFile::modeReadWrite, FALSE));
    f.SetDescription("seed");
    f.Detach();
  }
  seeds.push_back(FileBytes(doc));
  const Page pg = CornerPage(64);
  seeds.push_back(EncodePage(pg, 1, 196));
  seeds.push_back(EncodePage(pg, 2, 98));
  seeds.push_back(MakeBmp(BmpLayout{}));
  {
    CObList list;
    CTextObject* t = new CTextObject;
    t->AddPoint(1, 1);
    t->SetText("seed");
    list.AddTail(t);
    CMemFile mem;
    StoreMarkupList(&mem, list);
    // CObList does not delete what it points to, so the text object goes here.
    DeleteMarkupList(list);
    seeds.push_back(FileBytes(mem));
  }
  for (const auto& s : std::vector<std::vector<uint8_t>>(seeds)) {
    for (int kind = 0; kind < 9; ++kind) {
      // The step keeps the cuts to about forty for a seed: 100 bytes are cut at 0, 3, 6 ... 99,
      // while a seed under 40 bytes is cut at every length.
      for (size_t cut = 0; cut <= s.size(); cut += 1 + s.size() / 40) {
        std::vector<uint8_t> in{uint8_t(kind)};
        in.insert(in.end(), s.begin(), s.begin() + long(cut));
        ViewerFuzzOneInput(in.data(), in.size());
      }
      // Seeded from the kind, so a failing change comes up again on the next run.
      t4test::Rng rng(uint32_t(kind + 1));
      for (int i = 0; i < 60; ++i) {
        std::vector<uint8_t> in{uint8_t(kind)};
        in.insert(in.end(), s.begin(), s.end());
        // Index 0 holds the kind and is left alone; one bit of one seed byte is flipped.
        in[1 + rng.Next() % s.size()] ^= uint8_t(1 << (rng.Next() % 8));
        ViewerFuzzOneInput(in.data(), in.size());
      }
    }
  }
  EXPECT_EQ(-1, ViewerOpenBmp(nullptr, 0));
  EXPECT_EQ(-1, ViewerLoadMarkup(nullptr, 0));
  const std::vector<uint8_t> page = EncodePage(pg, 1, 196);
  // A good page returns its line count; a vertical resolution of 0 describes no page and gives -1.
  EXPECT_EQ(pg.height, ViewerDecodeT4(page.data(), page.size(), 1, 64, 204, 196));
  EXPECT_EQ(-1, ViewerDecodeT4(page.data(), page.size(), 1, 64, 204, 0));
}
