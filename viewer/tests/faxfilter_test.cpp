// The fax document container: page files, fields, interchange with the fax utility
// library's CFaxFile.
#include <gtest/gtest.h>

#include <filesystem>

#include "faxfilter.h"
#include "scratchdir.h"
#include "viewtest.h"
#if VL_HAVE_FAXFILE
#  include "faxfile.h"
#endif

using namespace viewtest;
namespace fs = std::filesystem;

namespace {

// A field is a tag and a size of four bytes each, followed by the data. The offset counts from the
// start of the whole file, also for nested fields.
struct RawField {
  uint32_t tag, size;
  size_t data;  // offset of the data
};

// Reads four bytes, low byte first: 44 4F 43 F0 gives 0xF0434F44. The caller must see to it that
// four bytes are left at the offset.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The fields between two offsets of a tagged file's bytes.
std::vector<RawField> Fields(const std::vector<uint8_t>& b, size_t from, size_t to) {
  std::vector<RawField> out;
  // Goes on while a whole 8-byte header fits. A field whose size reaches past the end is still
  // listed, as the last one.
  while (from + 8 <= to) {
    const RawField f{U32(b, from), U32(b, from + 4), from + 8};
    out.push_back(f);
    // Steps over the data without looking into it, so nested fields are not listed. There is no
    // padding between fields: one with 3 bytes of data at offset 16 is followed by the next at 27.
    from = f.data + f.size;
  }
  return out;
}
// The fields start after the 16-byte file header.
std::vector<RawField> TopFields(const std::vector<uint8_t>& b) { return Fields(b, 16, b.size()); }
// Only for a field whose data is itself a run of fields; for plain data the result would mean
// nothing.
std::vector<RawField> Children(const std::vector<uint8_t>& b, const RawField& f) {
  return Fields(b, f.data, f.data + f.size);
}
// Keeps the order of the fields, so comparing the list checks the order in the file as well as
// which fields are there.
std::vector<uint32_t> Tags(const std::vector<RawField>& fs) {
  std::vector<uint32_t> t;
  for (const RawField& f : fs) t.push_back(f.tag);
  return t;
}

// The reverse of Fields for one field: tag 0x66 with the single byte 9 gives 66 00 00 00, 01 00 00
// 00, 09. The result can be the data of another call, which is how nested fields are built.
std::vector<uint8_t> FieldBytes(uint32_t tag, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(data.size() >> (8 * i)));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Creating empties a file that is already there, so tests can write the same path again in a loop.
const UINT kWrite = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;
const UINT kRead = CFile::modeRead | CFile::shareDenyWrite;

struct ViewerPage {
  Page page;
  std::vector<uint8_t> markup;  // stored when not empty
};

// Writes a whole document through the filter: open, description, then the pages in order with the
// one-dimensional coding first, the two-dimensional if wanted, and the markup last. A failed
// ASSERT leaves only this function; the calling test goes on.
void WriteViewerDocument(const std::string& path, const std::vector<ViewerPage>& pages, bool twoD, int yres,
                         const char* description = "", UINT mode = kWrite) {
  CFaxFileFilter doc;
  CFileException e;
  ASSERT_TRUE(doc.Open(path.c_str(), mode, &e)) << e.m_cause;
  doc.SetDescription(description);
  for (size_t p = 0; p < pages.size(); ++p) {
    // The filter counts pages from 0, whereas CFaxFile counts from 1.
    ASSERT_TRUE(doc.OpenPage(int(p), mode, &e));
    WritePageLines(doc, FaxFormatIndex(doc, 1, yres), pages[p].page, mode);
    // The same rows a second time in the other coding, so a reader may take either and must get
    // the same page.
    if (twoD) WritePageLines(doc, FaxFormatIndex(doc, 2, yres), pages[p].page, mode);
    // Without markup BeginMarkup is not called at all, so the page file gets no markup field, not
    // an empty one.
    if (!pages[p].markup.empty()) {
      ASSERT_TRUE(doc.BeginMarkup(mode, &e));
      doc.Write(pages[p].markup.data(), UINT(pages[p].markup.size()));
      doc.EndMarkup();
    }
    doc.ClosePage();
  }
  doc.Close();
}

// The page read with the viewer's coder of a coding.
Page ReadViewerPage(CFaxFileFilter& doc, int page, int coding) {
  // An empty page is the answer when the page does not open or lacks the coding. It has no rows,
  // so it differs from any page the tests write.
  Page out(1728, 0);
  if (!doc.OpenPage(page, kRead, nullptr)) {
    // ASSERT macros need a function returning void, so the failure is recorded by hand and the
    // empty page returned.
    ADD_FAILURE() << "page " << page;
    return out;
  }
  for (int i = 0; i < doc.GetFormatCount(); ++i) {
    CFormat* f = doc.GetFormat(i);
    // The formats are told apart by class and not by position, since a document may hold one
    // coding or both.
    if (!f->IsKindOf(coding == 2 ? RUNTIME_CLASS(CFax2DFormat) : RUNTIME_CLASS(CFax1DFormat))) continue;
    out = Page(f->GetWidth(), 0);
    EXPECT_TRUE(doc.BeginPageData(i, kRead, nullptr));
    std::unique_ptr<CDataFilter> d(NewCoder(coding));
    EXPECT_TRUE(d->AttachData(f, &doc, kRead, FALSE));
    d->BeginRead();
    std::vector<uint8_t> row(size_t(out.stride));
    // The rows are counted as they are decoded; the height stated in the file plays no part, so
    // rows lost or added show up in the comparison.
    while (d->ReadLine()) {
      RecordToRow(*d, out.width, row.data());
      out.bits.insert(out.bits.end(), row.begin(), row.end());
      ++out.height;
    }
    // The coder reads through the document, so it is detached before the page data is ended.
    d->Detach();
    doc.EndPageData();
  }
  doc.ClosePage();
  return out;
}

}  // namespace

TEST(FaxFileFilter, PageFileNamesComeFromTheDocumentsOwnName) {
  // The extension is replaced by the page number plus one in at least three digits: page 0 gives
  // .001, page 99 gives .100. Only a dot in the last part of the path starts an extension, so
  // in.box\doc keeps its folder name whole, and only the last dot counts, so a.b.fax becomes
  // a.b.001 for its first page.
  struct Case {
    const char* doc;
    int page;
    const char* want;
  } cases[] = {
      {"a.fax", 0, "a.001"},
      {"a.fax", 1, "a.002"},
      {"a.b.fax", 1, "a.b.002"},
      {"noext", 0, "noext.001"},
      {"C:\\in.box\\doc", 2, "C:\\in.box\\doc.003"},
      {"/tmp/dir.x/doc", 0, "/tmp/dir.x/doc.001"},
      {"C:\\docs\\fax.FAX", 99, "C:\\docs\\fax.100"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.want, (LPCTSTR)CFaxFileFilter::PageFileName(c.doc, c.page)) << c.doc;
}

TEST(FaxFileFilter, WritesPagesWithMarkupAndReadsThemBack) {
  vltest::ScratchDir dir("vlview");
  const std::string path = dir.File("doc.fax");
  // The first page has markup that begins with a zero byte, so it cannot be taken for a string;
  // the second has none.
  std::vector<ViewerPage> pages = {{CornerPage(1728), {0, 1, 2, 3, 4}}, {t4test::MakeTextPage(1728, 200, false, 5), {}}};
  WriteViewerDocument(path, pages, true, 98);

  // Document file: top field with use count and information, no description field.
  const std::vector<uint8_t> docBytes = ReadBytes(path);
  const std::vector<RawField> top = TopFields(docBytes);
  ASSERT_EQ(1u, top.size());
  EXPECT_EQ(0xF0434F44u, top[0].tag);
  // The use count comes first, the information second. The empty description leaves no field of
  // its own.
  EXPECT_EQ((std::vector<uint32_t>{0x20000000, 1}), Tags(Children(docBytes, top[0])));
  // Page file: F0474150 holding height, image container and markup, in this order; the
  // height at the front is the final one.
  const std::vector<uint8_t> page0 = ReadBytes(dir.File("doc.001"));
  const std::vector<RawField> pageTop = TopFields(page0);
  ASSERT_EQ(1u, pageTop.size());
  const std::vector<RawField> kids = Children(page0, pageTop[0]);
  ASSERT_EQ((std::vector<uint32_t>{0, 0xF000000A, 0xF000001E}), Tags(kids));
  // The height is read as two bytes, low byte first. It is known only after the rows are written,
  // yet stands before them.
  EXPECT_EQ(size_t(pages[0].page.height), size_t(page0[kids[0].data] | page0[kids[0].data + 1] << 8));
  // One field for each coding written, in the order they were written.
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), Tags(Children(page0, kids[1])));
  EXPECT_EQ(5u, kids[2].size);
  // The page without markup ends after its image container.
  EXPECT_EQ((std::vector<uint32_t>{0, 0xF000000A}), Tags(Children(ReadBytes(dir.File("doc.002")), TopFields(ReadBytes(dir.File("doc.002")))[0])));

  CFaxFileFilter doc;
  CFileException e;
  ASSERT_TRUE(doc.Open(path.c_str(), kRead, &e));
  EXPECT_EQ(2, doc.GetPageCount());
  EXPECT_EQ(98, doc.GetInfo(CFaxFileFilter::infoYRes));
  // One bit for each coding: 1 for one-dimensional and 2 for two-dimensional, together 3.
  EXPECT_EQ(3, doc.GetInfo(CFaxFileFilter::infoFormats));
  for (int p = 0; p < 2; ++p)
    for (int coding : {1, 2}) EXPECT_TRUE(SamePage(pages[size_t(p)].page, ReadViewerPage(doc, p, coding))) << p << coding;
  ASSERT_TRUE(doc.OpenPage(0, kRead, nullptr));
  EXPECT_EQ(pages[0].page.height, doc.GetPageHeight());
  ASSERT_TRUE(doc.BeginMarkup(kRead, nullptr));
  uint8_t markup[16];
  // The buffer has room for 16 bytes, but reading stops at the end of the field, after 5.
  EXPECT_EQ(5u, doc.Read(markup, sizeof markup));
  EXPECT_EQ(pages[0].markup, std::vector<uint8_t>(markup, markup + 5));
  doc.EndMarkup();
  doc.ClosePage();
  ASSERT_TRUE(doc.OpenPage(1, kRead, nullptr));
  // A page without a markup field answers FALSE when read, so callers must look at the result
  // before they call Read.
  EXPECT_FALSE(doc.BeginMarkup(kRead, nullptr));
  doc.ClosePage();
  // The rotation is kept for single-page documents only.
  doc.SetRotation(1);
  EXPECT_EQ(0, doc.GetRotation());
  doc.Close();
}

TEST(FaxFileFilter, NewDocumentsNeedTheFaxExtension) {
  vltest::ScratchDir dir("vlview");
  // Case does not matter, but there must be a dot and it must be the last extension: "fax" is a
  // bare name and "a.fax.bak" ends in another one.
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"a.txt", false}, {"fax", false}, {"a.fax.bak", false}, {"a.FAX", true}, {"b.Fax", true}};
  for (const auto& c : cases) {
    const char* name = c.name;
    CFaxFileFilter doc;
    CFileException e;
    const bool ok = doc.Open(dir.File(name).c_str(), kWrite, &e);
    EXPECT_EQ(c.ok, ok) << name;
    // Only a document that did open is closed.
    if (ok) doc.Close();
  }
}

TEST(FaxFileFilter, UnknownFieldsSurviveARewriteInTheirOrder) {
  vltest::ScratchDir dir("vlview");
  const std::string path = dir.File("doc.fax");
  WriteViewerDocument(path, {{CornerPage(1728), {}}}, false, 196, "first description, long enough");
  std::vector<uint8_t> bytes = ReadBytes(path);
  // The tags are neither rising nor falling, so a rewrite that sorted them would show. One field
  // has no data, which makes its size zero.
  const std::vector<uint8_t> a = FieldBytes(0x77, {1, 2, 3}), b = FieldBytes(0x55, {}), c = FieldBytes(0x66, {9});
  // Put after the document's own top field, where the filter finds fields it does not know.
  for (const auto* f : {&a, &b, &c}) bytes.insert(bytes.end(), f->begin(), f->end());
  WriteBytes(path, bytes);
  {
    CFaxFileFilter doc;
    // Opened for change without modeCreate, which would have emptied the file first.
    ASSERT_TRUE(doc.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive, nullptr));
    EXPECT_STREQ("first description, long enough", (LPCTSTR)doc.GetDescription());
    // A shorter description makes the new content shorter than the old, so the file has to be cut
    // at its new end.
    doc.SetDescription("short");
    // Taken here because the document has one page; with two pages the rotation stays 0.
    doc.SetRotation(2);
    doc.Close();
  }
  const std::vector<uint8_t> after = ReadBytes(path);
  const std::vector<RawField> top = TopFields(after);
  EXPECT_EQ((std::vector<uint32_t>{0xF0434F44, 0x77, 0x55, 0x66}), Tags(top));
  // Nothing of the longer old content is left after the last field.
  EXPECT_EQ(after.size(), top.back().data + top.back().size);
  CFaxFileFilter doc;
  ASSERT_TRUE(doc.Open(path.c_str(), kRead, nullptr));
  EXPECT_STREQ("short", (LPCTSTR)doc.GetDescription());
  // Both changes are read by a new object, so they come from the file and not from memory.
  EXPECT_EQ(2, doc.GetRotation());
  doc.Close();
}

TEST(FaxFileFilter, DocumentInformationFieldsOfOtherLengths) {
  vltest::ScratchDir dir("vlview");
  const std::string path = dir.File("doc.fax");
  // The information is a row of 16-bit values, low byte first, beginning with page count and
  // width: 0x80, 0x09 is 0x0980 = 2432. A short block ends after any of them, and what is absent
  // takes a default, such as 196 for the vertical resolution.
  struct Case {
    uint32_t tag;
    std::vector<uint8_t> info;
    bool opens;
    int pages, width, yres;
  } cases[] = {
      // Four bytes: page count and width; the rest keep their defaults.
      {1, {3, 0, 0x80, 0x09}, true, 3, 2432, 196},
      // Fourteen bytes: the first twelve are the information.
      {1, {2, 0, 0x00, 0x08, 204, 0, 98, 0, 0, 0, 1, 0, 0xEE, 0xEE}, true, 2, 2048, 98},
      // The older block alone (field 0) is not read: no information.
      {0, {2, 0, 1, 0, 0xC0, 0x06, 204, 0, 98, 0, 0, 0, 1, 0}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Sixteen bytes of file header, the part that TopFields skips.
    std::vector<uint8_t> bytes = {'P', 'G', 'I', 'M', 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The use count is 4, in two bytes.
    std::vector<uint8_t> inner = FieldBytes(0x20000000, {4, 0});
    const std::vector<uint8_t> info = FieldBytes(c.tag, c.info);
    inner.insert(inner.end(), info.begin(), info.end());
    const std::vector<uint8_t> top = FieldBytes(0xF0434F44, inner);
    // No page files are written beside it: opening a document and asking for its information does
    // not need them.
    bytes.insert(bytes.end(), top.begin(), top.end());
    WriteBytes(path, bytes);
    CFaxFileFilter doc;
    CFileException e;
    ASSERT_EQ(c.opens, bool(doc.Open(path.c_str(), kRead, &e))) << c.info.size();
    if (!c.opens) {
      // The file exists and can be read, so the cause is the general one, not that of an absent
      // file.
      EXPECT_EQ(CFileException::generic, e.m_cause);
      continue;
    }
    EXPECT_EQ(4, doc.GetUseCount());
    EXPECT_EQ(c.pages, doc.GetPageCount());
    EXPECT_EQ(c.width, doc.GetInfo(CFaxFileFilter::infoWidth));
    EXPECT_EQ(c.yres, doc.GetInfo(CFaxFileFilter::infoYRes));
    doc.Close();
    // Opening for reading must not write back the defaults it filled in, nor drop the two bytes it
    // did not use.
    EXPECT_EQ(bytes, ReadBytes(path));
  }
}

TEST(FaxFileFilter, ReadingLeavesTheFilesAsTheyWere) {
  vltest::ScratchDir dir("vlview");
  const std::string path = dir.File("doc.fax");
  WriteViewerDocument(path, {{CornerPage(1728), {7, 7}}}, true, 196);
  // The page's top field states more than the file holds.
  std::vector<uint8_t> page = ReadBytes(dir.File("doc.001"));
  // The top field's header starts at offset 16, so bytes 20 and 21 are the low half of its size.
  // The field now claims at least 65535 bytes.
  page[20] = 0xFF;
  page[21] = 0xFF;
  WriteBytes(dir.File("doc.001"), page);
  const std::vector<uint8_t> docBefore = ReadBytes(path);
  // Read-write mode as well: being allowed to write is no reason to, as long as nothing was
  // changed.
  for (UINT mode : {kRead, UINT(CFile::modeReadWrite | CFile::shareExclusive)}) {
    CFaxFileFilter doc;
    ASSERT_TRUE(doc.Open(path.c_str(), mode, nullptr));
    for (int coding : {1, 2}) {
      CFaxFileFilter* d = &doc;
      // Opened and closed once with nothing read, which must neither correct the size on disk nor
      // spoil the reading that follows.
      ASSERT_TRUE(d->OpenPage(0, mode, nullptr));
      d->ClosePage();
      EXPECT_TRUE(SamePage(CornerPage(1728), ReadViewerPage(doc, 0, coding)));
    }
    ASSERT_TRUE(doc.OpenPage(0, mode, nullptr));
    EXPECT_TRUE(doc.BeginMarkup(mode, nullptr));
    // Closes the page with the markup still begun; the files must stay as they were in this case
    // too.
    doc.ClosePage();
    doc.Close();
    EXPECT_EQ(docBefore, ReadBytes(path));
    // Compared with the altered bytes, so the overstated size must still be there.
    EXPECT_EQ(page, ReadBytes(dir.File("doc.001")));
  }
}

TEST(FaxFileFilter, RemoveDeletesTheDocumentAndItsPagesOnly) {
  vltest::ScratchDir dir("vlview");
  fs::create_directories(dir.Path() / "in.box");
  const std::string written = (dir.Path() / "in.box" / "doc.fax").string();
  WriteViewerDocument(written, {{CornerPage(1728), {}}, {CornerPage(1728), {}}}, false, 98);
  // The same document under a name without an extension, in a folder with a dot.
  const std::string path = (dir.Path() / "in.box" / "doc").string();
  // Only the document is renamed. Its pages already have the right names, since "doc" without an
  // extension also leads to doc.001 and doc.002.
  fs::rename(written, path);
  // The files in.001 and in.002 are what would be deleted if the name were cut at the folder's
  // dot. The file doc.003 has a fitting name but lies beyond the two pages the document states.
  for (const char* other : {"in.001", "in.002", "in.box/other.001", "in.box/doc.003"})
    WriteBytes((dir.Path() / other).string(), {1});
  CFaxFileFilter f;
  f.Remove(path.c_str());
  for (const char* gone : {"in.box/doc", "in.box/doc.001", "in.box/doc.002"})
    EXPECT_FALSE(fs::exists(dir.Path() / gone)) << gone;
  for (const char* kept : {"in.001", "in.002", "in.box/other.001", "in.box/doc.003"})
    EXPECT_TRUE(fs::exists(dir.Path() / kept)) << kept;
  CFaxFileFilter g;
  bool threw = false;
  try {
    // The document is gone now, so the second call has nothing to read the page count from and
    // throws, by pointer as MFC does; the handler has to delete the exception.
    g.Remove(path.c_str());
  } catch (CFileException* e) {
    threw = true;
    EXPECT_EQ(CFileException::fileNotFound, e->m_cause);
    e->Delete();
  }
  EXPECT_TRUE(threw);
}

#if VL_HAVE_FAXFILE
namespace {

// CFaxFile hands each line it reads to a virtual function. This class keeps a copy of them, so
// that a page can be put together afterwards.
class LineReader : public CFaxFile {
 public:
  std::vector<std::vector<int32_t>> lines;

 protected:
  int OnReadLine(int* p, int n) override {
    // The count n is one less than the number of positions, so n + 1 values are copied.
    lines.emplace_back(p, p + n + 1);
    return 0;
  }
};

// Reads one page through CFaxFile. Here pages count from 1, mode 0 opens for reading and 1 means
// success.
Page ReadWithFaxFile(const std::string& path, unsigned short page, int width) {
  LineReader doc;
  Page pg(width, 0);
  EXPECT_EQ(1, doc.Open(path.c_str(), 0)) << doc.GetLastError();
  EXPECT_EQ(1, doc.OpenPage(page, 0)) << doc.GetLastError();
  // A negative result ends the page. The guard stops after 100000 lines, so a reader that finds no
  // end fails the test and does not hang it.
  for (int guard = 0; doc.ReadPageLine() >= 0 && guard < 100000; ++guard) {
  }
  doc.ClosePage();
  doc.Close();
  while (!doc.lines.empty() && doc.lines.back().size() == 1) doc.lines.pop_back();
  std::vector<uint8_t> row(size_t(pg.stride));
  // Lines with a single position were dropped from the end only; one further up still becomes a
  // row, so the row count stays right.
  for (const auto& l : doc.lines) {
    t4test::PositionsToRow(l.data(), int(l.size()) - 1, width, row.data());
    pg.bits.insert(pg.bits.end(), row.begin(), row.end());
    ++pg.height;
  }
  return pg;
}

}  // namespace

TEST(FaxFileFilter, ReadsWhatCFaxFileWritesInBothCodingsAndResolutions) {
  vltest::ScratchDir dir("vlview");
  const std::vector<Page> pages = {CornerPage(1728), t4test::MakeTextPage(1728, 300, true, 11)};
  // The formats are bits: 1 is one-dimensional only, 3 both codings.
  for (unsigned short formats : {1, 3})
    for (int yres : {98, 196}) {
      SCOPED_TRACE(::testing::Message() << "formats " << formats << " yres " << yres);
      // The same path in each round, with the extension in capitals. The page files of the round
      // before are written over.
      const std::string path = dir.File("made.FAX");
      {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(path.c_str(), 1));
        doc.SetFormats(formats);
        doc.SetResolution(SIZE{204, yres});
        doc.SetDescription("from CFaxFile");
        for (size_t p = 0; p < pages.size(); ++p) {
          ASSERT_EQ(1, doc.OpenPage((unsigned short)(p + 1), 1));
          for (int y = 0; y < pages[p].height; ++y) {
            std::vector<int32_t> line = t4test::RowToPositions(pages[p].Row(y), pages[p].width);
            // CFaxFile takes int, while the helper returns int32_t, which need not be the same
            // type on each platform; hence the copy.
            std::vector<int> l(line.begin(), line.end());
            // The count passed is one less than the number of positions, as in OnReadLine.
            ASSERT_EQ(1, doc.WritePageLine(l.data(), int(l.size()) - 1));
          }
          ASSERT_EQ(1, doc.ClosePage());
        }
        ASSERT_EQ(1, doc.Close());
      }
      // CFaxFile has closed the file and gone out of scope before the viewer opens it.
      CFaxFileFilter doc;
      ASSERT_TRUE(doc.Open(path.c_str(), kRead, nullptr));
      EXPECT_EQ(2, doc.GetPageCount());
      EXPECT_EQ(yres, doc.GetInfo(CFaxFileFilter::infoYRes));
      EXPECT_STREQ("from CFaxFile", (LPCTSTR)doc.GetDescription());
      for (int p = 0; p < 2; ++p) {
        // The one-dimensional coding is there in both rounds; the two-dimensional is asked for
        // only if its bit was set.
        EXPECT_TRUE(SamePage(pages[size_t(p)], ReadViewerPage(doc, p, 1))) << p;
        if (formats & 2) {
          EXPECT_TRUE(SamePage(pages[size_t(p)], ReadViewerPage(doc, p, 2))) << p;
        }
      }
      doc.Close();
    }
}

TEST(FaxFileFilter, CFaxFileReadsWhatTheViewerWritesLineForLine) {
  vltest::ScratchDir dir("vlview");
  for (bool twoD : {false, true})
    for (int yres : {98, 196}) {
      SCOPED_TRACE(::testing::Message() << "2-D " << twoD << " yres " << yres);
      const std::string path = dir.File("view.fax");
      // The first page has markup, a field that must not disturb CFaxFile when it reads the image.
      const std::vector<ViewerPage> pages = {{CornerPage(1728), {0, 'm'}},
                                             {t4test::MakeHalftonePage(1728, 120, yres == 196, 2), {}}};
      // Files opened for writing only, as a save may open them.
      WriteViewerDocument(path, pages, twoD, yres, "viewer", CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
      // Checks what the document file says by itself before any page is opened.
      CFaxFile header;
      ASSERT_EQ(1, header.Open(path.c_str(), 0));
      EXPECT_EQ(2, header.GetPageCount());
      EXPECT_EQ(yres, header.GetResolution().cy);
      EXPECT_STREQ("viewer", header.GetDescription());
      header.Close();
      for (int p = 0; p < 2; ++p)
        EXPECT_TRUE(SamePage(pages[size_t(p)].page, ReadWithFaxFile(path, (unsigned short)(p + 1), 1728))) << p;
    }
}
#endif
