// Fax documents: the document and page files, pages written and read back, deleting,
// renumbering and attaching pages, and documents that are damaged or cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "faxfile.h"
#include "t4pages.h"
#if defined(_WIN32)
#include "smallvolume.h"
#endif

#if defined(_WIN32)
#include <process.h>
// The process id goes into the test folder's name in SetUp, so two runs of this program at the
// same time do not share files.
static int Pid() { return _getpid(); }
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
static int Pid() { return int(getpid()); }
#endif

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::vector<int>>;

// Reads pages by collecting them: ReadPageLine hands each decoded line to OnReadLine, which stores
// a copy. A line is a list of positions from 0 to the width where the colour changes, white first,
// so {0, 50, 55, 1728} is black from 50 up to 55.
class LineReader : public CFaxFile
{
public:
    Lines lines;
    // Negative means no limit; otherwise OnReadLine answers -7 once this many lines are stored.
    int stopAfter = -1;

protected:
    int OnReadLine(int* p, int n) override
    {
        // n is the index of the last position, not the number of positions, so n + 1 values are
        // copied. The line is stored before the limit is checked, so the line that stops the
        // reading is in the list as well.
        lines.emplace_back(p, p + n + 1);
        if (stopAfter >= 0 && int(lines.size()) >= stopAfter)
            return -7;
        return 0;
    }
};

std::vector<uint8_t> Bytes(const fs::path& p)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file, so a test
    // that cares about the difference must also ask fs::exists.
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void PutBytes(const fs::path& p, const std::vector<uint8_t>& data)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the next line opens it. Old content is replaced, and empty data leaves a file of
    // length 0.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

using t4test::PageLines;

// Lines that tell pages apart: page p has p + 2 lines, each with a black run at 10 * p.
Lines NumberedPage(int p)
{
    // Both the number of lines and the run's place depend on p, and the run grows by one with each
    // line, so a lost or swapped line shows too. Page 1 has three lines, from {0, 10, 15, 1728} to
    // {0, 10, 17, 1728}.
    Lines lines;
    for (int i = 0; i < p + 2; ++i)
        lines.push_back({0, 10 * p, 10 * p + 5 + i, 1728});
    return lines;
}

// Gives each test an empty folder of its own and helpers that write a document, read a page back
// and list the fields of a file. Several tests rely on the folder holding nothing else, as they
// check that it is empty after a removal.
class FaxFileTest : public ::testing::Test
{
protected:
    fs::path dir;
    void SetUp() override
    {
        // One folder per process and test: test runs of several trees may run at once.
        dir = fs::temp_directory_path()
              / ("vlfax-" + std::to_string(Pid()) + "-"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder left by an earlier run that broke off may have
        // this very name; its files would upset the checks for absent files.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // With the error code the call does not throw when a file cannot be deleted, so a cleanup
        // problem does not fail the test.
        fs::remove_all(dir, ec);
    }
    // The result is a temporary string: Doc().c_str() may be passed straight to a call, but the
    // pointer must not be kept beyond that statement.
    std::string Doc(const char* name = "doc.FAX") const { return (dir / name).string(); }

    // Writes a document of pages (each a list of lines).
    void Write(const std::string& name, const std::vector<Lines>& pages, unsigned short formats = 1,
               int vertical = 98)
    {
        CFaxFile doc;
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // runs on.
        ASSERT_EQ(1, doc.Open(name.c_str(), 1));
        // Formats and resolution are set before the first page is opened. With formats 1 a page
        // file holds coded field 1, with formats 3 fields 1 and 2, as the layout check in the
        // first test shows.
        doc.SetFormats(formats);
        SIZE r{204, vertical};
        doc.SetResolution(r);
        for (size_t p = 0; p < pages.size(); ++p) {
            // Pages are numbered from 1 while the vector starts at 0. The second argument 1 opens
            // the page for writing, 0 for reading.
            ASSERT_EQ(1, doc.OpenPage((unsigned short)(p + 1), 1));
            for (auto line : pages[p])
                ASSERT_EQ(1, doc.WritePageLine(line.data(), int(line.size()) - 1));
            ASSERT_EQ(1, doc.ClosePage());
        }
        ASSERT_EQ(1, doc.Close());
    }

    // Reads a page: the lines with data (the empty lines at the end dropped).
    Lines Read(const std::string& name, unsigned short page, int* empties = nullptr, CFaxFile* header = nullptr)
    {
        LineReader doc;
        EXPECT_EQ(1, doc.Open(name.c_str(), 0)) << doc.GetLastError();
        EXPECT_EQ(1, doc.OpenPage(page, 0)) << doc.GetLastError();
        int guard = 0;
        // The guard ends the loop after 100000 lines should the end of the page never be reported.
        // The check after the loop then fails, since it wants -1, and it also shows that asking
        // again at the end gives -1 again.
        while (doc.ReadPageLine() >= 0 && ++guard < 100000) {
        }
        EXPECT_EQ(-1, doc.ReadPageLine());
        doc.ClosePage();
        int e = 0;
        // An empty line arrives with n = 0 and so has one entry. The loop stops at the first line
        // from the back that has more, so empty lines between lines with data stay in the result.
        while (!doc.lines.empty() && doc.lines.back().size() == 1) {
            doc.lines.pop_back();
            ++e;
        }
        if (empties)
            *empties = e;
        doc.Close();
        return doc.lines;
    }

    // The fields of a tagged file's container as (tag, size) pairs, walking one level.
    std::vector<std::pair<uint32_t, uint32_t>> Fields(const std::string& path, uint32_t container = 0)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        CTaggedFile f;
        if (!f.Open(path.c_str(), 0))
            return out;
        uint32_t tag, size;
        if (container) {
            // Goes over the top-level fields, leaving each one that is not the wanted container.
            // When it is found the loop ends without AscendField, so the position is inside it and
            // the loop below lists its children.
            while (f.DescendField(&tag, &size) && tag != container)
                f.AscendField();
            if (tag != container)
                return out;
        }
        // Each field is entered to learn its tag and size and left again unread; nested fields are
        // therefore not listed, and a container counts as one entry with its whole size.
        while (f.DescendField(&tag, &size)) {
            out.emplace_back(tag, size);
            f.AscendField();
        }
        return out;
    }
};

}  // namespace

TEST_F(FaxFileTest, PagesWrittenInBothCodingsAndResolutionsReadBackLineByLine)
{
    // Four rounds use the same file names. The removal and the empty-folder check at the end of
    // each round make sure that no page of one round can be read in the next.
    for (unsigned short formats : {1, 3}) {
        for (int vertical : {98, 196}) {
            const Lines a = PageLines(t4test::MakeEdgeCasePage(1728, 80, 3));
            const Lines b = PageLines(t4test::MakeTextPage(1728, 150, vertical > 100, 8));
            Write(Doc(), {a, b}, formats, vertical);
            EXPECT_TRUE(fs::exists(Doc("doc.001")));
            EXPECT_TRUE(fs::exists(Doc("doc.002")));
            EXPECT_FALSE(fs::exists(Doc("doc.003")));
            // The name with "~" belongs to the rewriting of the document file and must be gone
            // once the document is closed.
            EXPECT_FALSE(fs::exists(Doc("doc.FAX~")));

            CFaxFile doc;
            ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
            EXPECT_EQ(2, doc.GetPageCount());
            EXPECT_EQ(1728, doc.GetImageWidth());
            EXPECT_EQ(204, doc.GetResolution().cx);
            EXPECT_EQ(vertical, doc.GetResolution().cy);
            EXPECT_EQ(formats, doc.GetFormats());
            ASSERT_EQ(1, doc.OpenPage(1, 0));
            // The height counts the 80 lines of the page itself; the four empty lines that reading
            // gives after them are not part of it.
            EXPECT_EQ(80, doc.GetPageHeight());
            doc.ClosePage();
            doc.Close();

            int empties = 0;
            EXPECT_EQ(a, Read(Doc(), 1, &empties));
            EXPECT_EQ(4, empties);  // then four empty lines, then the end
            EXPECT_EQ(b, Read(Doc(), 2));

            // Page file layout: height first, then the coded data, field 1 then field 2.
            auto top = Fields(Doc("doc.002"), CFaxFile::tagPage);
            ASSERT_EQ(2u, top.size());
            EXPECT_EQ(CFaxFile::tagPageHeight, top[0].first);
            EXPECT_EQ(2u, top[0].second);
            EXPECT_EQ(CFaxFile::tagCodedData, top[1].first);
            CTaggedFile f;
            ASSERT_EQ(1, f.Open(Doc("doc.002").c_str(), 0));
            uint32_t tag, size;
            // The first descent enters the page container, the second its height field. Leaving
            // the height makes the next descent reach the coded data, whose children the loop then
            // visits.
            ASSERT_TRUE(f.DescendField(&tag, &size) && f.DescendField(&tag, &size));
            f.AscendField();
            ASSERT_TRUE(f.DescendField(&tag, &size) && tag == CFaxFile::tagCodedData);
            std::vector<uint32_t> kinds;
            std::vector<uint8_t> twoD;
            while (f.DescendField(&tag, &size)) {
                kinds.push_back(tag);
                if (tag == CFaxFile::tagCoded2D) {
                    twoD.resize(size);
                    f.Read(twoD.data(), size);
                }
                f.AscendField();
            }
            f.Close();
            // Formats is a set of bits here: 3 must give both coded fields, in ascending order,
            // and 1 the first alone.
            EXPECT_EQ(formats == 3 ? (std::vector<uint32_t>{1, 2}) : (std::vector<uint32_t>{1}), kinds);
            if (formats == 3) {
                // The two-dimensional field holds the same lines, K = 4 at fine resolution.
                CT4Decoder dec;
                dec.Begin(twoD.data(), twoD.size(), T4_CODING_2D, 1728);
                // The decoder is placed at the first end-of-line code before any line is read;
                // ReadLine then starts at the first line of the page.
                ASSERT_EQ(0, dec.FindFirstEol());
                for (const auto& line : b) {
                    // ReadLine answers the index of the last position, as OnReadLine receives it,
                    // so a line of four positions gives 3 and Line() holds four values to compare.
                    int n = dec.ReadLine();
                    ASSERT_EQ(int(line.size()) - 1, n);
                    EXPECT_TRUE(std::equal(line.begin(), line.end(), dec.Line()));
                }
                // Without this check, lines that the decoder had to repair could pass for well
                // coded ones.
                EXPECT_EQ(0, dec.DamagedLines());
            }
            EXPECT_EQ(1, CFaxFile::Remove(Doc().c_str()));
            EXPECT_TRUE(fs::is_empty(dir));
        }
    }
}

TEST_F(FaxFileTest, OnReadLineStopsReadingWithItsNegativeResult)
{
    Write(Doc(), {NumberedPage(5)});
    LineReader doc;
    doc.stopAfter = 2;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    ASSERT_EQ(1, doc.OpenPage(1, 0));
    // The first line is {0, 50, 55, 1728}, so the answer is its last index, 3. At the second line
    // the limit of 2 is reached, and the -7 from OnReadLine comes back in place of an index.
    EXPECT_EQ(3, doc.ReadPageLine());
    EXPECT_EQ(-7, doc.ReadPageLine());
    CFaxFile plain;
    // The answer without an open page is the same -1 as at the end of a page, so a caller cannot
    // tell the two apart by it.
    EXPECT_EQ(-1, plain.ReadPageLine());  // no page open
}

TEST_F(FaxFileTest, NewDocumentWithoutPagesLeavesNoFile)
{
    {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(Doc().c_str(), 1));
        // The file is there as soon as the document is created, before any page. Close takes it
        // away again because no page was added.
        EXPECT_TRUE(fs::exists(Doc()));
        EXPECT_EQ(1, doc.Close());
    }
    EXPECT_FALSE(fs::exists(Doc()));
}

TEST_F(FaxFileTest, ClosingADocumentOnlyReadLeavesEveryFileAsItWas)
{
    Write(Doc(), {NumberedPage(1), NumberedPage(2)});
    // An older header form and a document whose header says no pages: both read and closed.
    const auto before = Bytes(Doc()), page1 = Bytes(Doc("doc.001"));
    // The second round opens what the first one closed, so a change that shows only on a repeated
    // opening is found as well.
    for (int round = 0; round < 2; ++round) {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
        ASSERT_EQ(1, doc.OpenPage(1, 0));
        doc.ClosePage();
        EXPECT_EQ(1, doc.Close());
        EXPECT_EQ(before, Bytes(Doc()));
        EXPECT_EQ(page1, Bytes(Doc("doc.001")));
    }
    // A document without pages, as some other writer left it, is not deleted by reading it.
    {
        CTaggedFile f;
        ASSERT_EQ(1, f.Open(Doc("empty.FAX").c_str(), 1));
        uint8_t block[12] = {0, 0, 0xC0, 0x06, 204, 0, 98, 0, 0, 0, 1, 0};
        f.CreateField(CFaxFile::tagDocument, 0);
        f.CreateField(CFaxFile::tagFormat, 12);
        f.Write(block, 12);
        f.Close();
    }
    const auto empty = Bytes(Doc("empty.FAX"));
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc("empty.FAX").c_str(), 0));
    // A page count of 0 alone is no reason to delete: the document removed at Close in the test
    // before this one had been created by the same object, this one was opened with mode 0.
    EXPECT_EQ(0, doc.GetPageCount());
    doc.Close();
    EXPECT_EQ(empty, Bytes(Doc("empty.FAX")));
}

TEST_F(FaxFileTest, DamagedHeadersAreErrorsAndTheFilesStay)
{
    std::vector<uint8_t> valid;
    {
        CTaggedFile f;
        ASSERT_EQ(1, f.Open(Doc().c_str(), 1));
        f.CreateField(CFaxFile::tagDocument, 0);
        f.CreateField(CFaxFile::tagUseCount, 2);
        f.Write("\x01\x00", 2);
        // Close is called with the use count and the document field still open, and the file is
        // nevertheless complete: the damaged cases below are made from its bytes.
        f.Close();  // no format block
        valid = Bytes(Doc());
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no format block", valid},
        {"garbage", std::vector<uint8_t>(300, 0x5A)},
        {"short file", std::vector<uint8_t>{'P', 'G', 'I', 'M', 16, 0}},
        {"empty file", {}},
        {"wrong container", [&] {
             auto b = valid;
             // The file header takes 16 bytes, so offset 16 is the first byte of the container's
             // tag and the document tag is no longer found there.
             b[16] = 0x41;
             return b;
         }()},
        {"field past the end", [&] {
             auto b = valid;
             // Offset 20 is the low byte of the container's size. It now claims 255 bytes where 10
             // follow: 8 for the inner field's tag and size and 2 for its value.
             b[20] = 0xFF;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        PutBytes(Doc(), c.bytes);
        // The page file is put there to show that a refused document does not take its pages with
        // it.
        PutBytes(Doc("doc.001"), {1, 2, 3});
        CFaxFile doc;
        EXPECT_EQ(0, doc.Open(Doc().c_str(), 0)) << c.what;
        // Content that cannot be understood gives 23 whatever the damage is, while a file that
        // does not exist gives 14, as checked after the loop.
        EXPECT_EQ(23u, doc.GetLastError()) << c.what;
        EXPECT_EQ(1, doc.Close());  // nothing open: nothing to do
        EXPECT_EQ(c.bytes, Bytes(Doc())) << c.what;
        EXPECT_TRUE(fs::exists(Doc("doc.001"))) << c.what;
    }
    CFaxFile doc;
    EXPECT_EQ(0, doc.Open(Doc("missing.FAX").c_str(), 0));
    EXPECT_EQ(14u, doc.GetLastError());
}

TEST_F(FaxFileTest, HeaderFieldsThisClassDoesNotKnowAreKeptWhenItIsRewritten)
{
    {
        CTaggedFile f;
        ASSERT_EQ(1, f.Open(Doc().c_str(), 1));
        f.CreateField(CFaxFile::tagDocument, 0);
        // This unknown field is put before the known ones on purpose, so that the check of the
        // order below can show where a rewrite moves it. Its size is created as 0 and completed
        // when the field is left.
        f.CreateField(0x30000007, 0);
        f.Write("inner", 5);
        f.AscendField();
        f.CreateField(CFaxFile::tagUseCount, 2);
        f.Write("\x03\x00", 2);
        f.AscendField();
        f.CreateField(CFaxFile::tagFormat, 12);
        // The length is passed because the text contains zero bytes, at which a string function
        // would stop.
        f.Write("\x01\x00\xC0\x06\xCC\x00\xC4\x00\x00\x00\x01\x00", 12);
        f.AscendField();
        f.AscendField();
        f.CreateField(0xF0585858, 0);
        f.CreateField(0x10000001, 0);
        f.Write("outer", 5);
        f.AscendField();
        f.AscendField();
        f.CreateField(0x20000009, 3);
        f.Write("xyz", 3);
        f.Close();
    }
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_EQ(3, doc.GetUseCount());
    EXPECT_EQ(196, doc.GetResolution().cy);
    // The changed description is what makes Close write the header anew; without a change the file
    // would be left alone and the test would show nothing.
    doc.SetDescription("Quarterly report");
    ASSERT_EQ(1, doc.Close());

    auto top = Fields(Doc());
    ASSERT_EQ(3u, top.size());
    EXPECT_EQ(CFaxFile::tagDocument, top[0].first);
    // The size 13 is made of the inner field's 8 bytes of tag and size and the 5 bytes of "outer":
    // the nested content was carried over, not just the container.
    EXPECT_EQ((std::pair<uint32_t, uint32_t>(0xF0585858, 13)), top[1]);
    EXPECT_EQ((std::pair<uint32_t, uint32_t>(0x20000009, 3)), top[2]);
    auto inner = Fields(Doc(), CFaxFile::tagDocument);
    std::vector<uint32_t> tags;
    for (auto& f : inner)
        tags.push_back(f.first);
    // The known fields are written first, in a fixed order, and the unknown one follows them
    // although it stood first in the file.
    EXPECT_EQ((std::vector<uint32_t>{CFaxFile::tagUseCount, CFaxFile::tagFormat, CFaxFile::tagDescription,
                                     0x30000007}),
              tags);
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_STREQ("Quarterly report", doc.GetDescription());
    EXPECT_EQ(3, doc.GetUseCount());
}

TEST_F(FaxFileTest, OlderFormatBlockIsReadAndRewrittenInTheCurrentFormAtClose)
{
    // Writes a document file without page files. Opening it works all the same, since the page
    // count is taken from the header. Just the low byte of pages is stored, so the number must
    // stay below 256.
    auto older = [&](const std::string& path, uint16_t pages) {
        CTaggedFile f;
        ASSERT_EQ(1, f.Open(path.c_str(), 1));
        f.CreateField(CFaxFile::tagDocument, 0);
        f.CreateField(CFaxFile::tagOldFormat, 14);
        // pages, use count 5, width 1728, 204 x 196, rotation 1, formats 3
        uint8_t block[14] = {uint8_t(pages), 0, 5, 0, 0xC0, 0x06, 0xCC, 0, 0xC4, 0, 1, 0, 3, 0};
        f.Write(block, 14);
        f.Close();
    };
    // The document field holds the use count and the 12-byte block, nothing else.
    const std::vector<uint8_t> current = {
        'P', 'G', 'I', 'M', 0x10, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
        0x44, 0x4F, 0x43, 0xF0, 30, 0, 0, 0,
        0x00, 0x00, 0x00, 0x20, 2, 0, 0, 0, 5, 0,
        0x01, 0x00, 0x00, 0x00, 12, 0, 0, 0, 2, 0, 0xC0, 0x06, 0xCC, 0, 0xC4, 0, 1, 0, 3, 0,
    };
    older(Doc(), 2);
    {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
        EXPECT_EQ(2, doc.GetPageCount());
        EXPECT_EQ(5, doc.GetUseCount());
        EXPECT_EQ(196, doc.GetResolution().cy);
        EXPECT_EQ(1, doc.GetRotation());
        EXPECT_EQ(3, doc.GetFormats());
        EXPECT_EQ(1, doc.Close());
    }
    // The older form is the one case where opening and closing without a change writes the file:
    // the 14-byte block with the use count inside becomes a use-count field and a 12-byte block.
    EXPECT_EQ(current, Bytes(Doc())) << "opened and closed, nothing else";

    // A document of the older form without pages is rewritten too, not deleted.
    older(Doc("none.FAX"), 0);
    {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(Doc("none.FAX").c_str(), 0));
        EXPECT_EQ(1, doc.Close());
    }
    auto none = current;
    // Offset 42 is the low byte of the page count: 16 bytes of file header, 8 of the document
    // field's tag and size, 10 for the whole use-count field and 8 for the format block's tag and
    // size.
    none[42] = 0;
    EXPECT_EQ(none, Bytes(Doc("none.FAX")));

    // With other changes the header gets them in the current form.
    older(Doc(), 2);
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    doc.SetKeywords("k");
    EXPECT_EQ(1, doc.Close());
    auto inner = Fields(Doc(), CFaxFile::tagDocument);
    ASSERT_EQ(3u, inner.size());
    EXPECT_EQ((std::pair<uint32_t, uint32_t>(CFaxFile::tagFormat, 12)), inner[1]);
    EXPECT_EQ((std::pair<uint32_t, uint32_t>(CFaxFile::tagKeywords, 1)), inner[2]);
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_EQ(5, doc.GetUseCount());
    EXPECT_EQ(2, doc.GetPageCount());
    const auto again = Bytes(Doc());
    EXPECT_EQ(1, doc.Close());
    EXPECT_EQ(again, Bytes(Doc())) << "a document of the current form only read stays as it was";
}

TEST_F(FaxFileTest, NamesOfPagesAndOtherFilesOpenTheDocument)
{
    Write(Doc(), {NumberedPage(1), NumberedPage(2), NumberedPage(3)});
    // A page's name, a name without extension and the document's own name all lead to doc.FAX, and
    // GetPathName answers that name instead of the one given.
    for (const char* name : {"doc.003", "doc", "doc.FAX"}) {
        CFaxFile doc;
        EXPECT_EQ(1, doc.Open(Doc(name).c_str(), 0)) << name;
        EXPECT_EQ(Doc(), doc.GetPathName());
        EXPECT_EQ(3, doc.GetPageCount());
    }
    CFaxFile doc;
    EXPECT_EQ(0, doc.Open(Doc("doc.TXT").c_str(), 0));
    // The file does not exist either, yet the error is 23 and not the 14 of a missing file: the
    // extension is refused first.
    EXPECT_EQ(23u, doc.GetLastError());
    EXPECT_EQ(0, doc.InsertPages(1, 2));
    // The page number replaces what follows the last period, so earlier periods stay. It is filled
    // up to three digits but not cut to them: page 1000 gets four.
    EXPECT_EQ("a.b.002", std::string(CFaxFile::PageFileName("a.b.FAX", 2)));
    EXPECT_EQ("a.1000", std::string(CFaxFile::PageFileName("a.FAX", 1000)));
}

TEST_F(FaxFileTest, DeletingPagesClosesTheGap)
{
    std::vector<Lines> ten;
    for (int p = 1; p <= 10; ++p)
        ten.push_back(NumberedPage(p));
    Write(Doc(), ten);
    {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
        // Both ends are included and count from 1: pages 3, 4 and 5 go, ten become seven, and the
        // old page 6 is the new page 3.
        EXPECT_EQ(1, doc.DeletePages(3, 5));
        EXPECT_EQ(7, doc.GetPageCount());
        ASSERT_EQ(1, doc.Close());
    }
    const int expect[7] = {1, 2, 6, 7, 8, 9, 10};
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(NumberedPage(expect[p - 1]), Read(Doc(), (unsigned short)p)) << p;
    EXPECT_FALSE(fs::exists(Doc("doc.008")));
    {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
        // Deleting the last page leaves nothing to move down, so this covers the case without
        // renumbering.
        EXPECT_EQ(1, doc.DeletePages(7, 7));
        EXPECT_EQ(6, doc.GetPageCount());
        doc.Close();
    }
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_EQ(6, doc.GetPageCount());
    EXPECT_FALSE(fs::exists(Doc("doc.007")));
}

TEST_F(FaxFileTest, AttachingPagesKeepsTheTargetsHeaderAndRefusesOtherResolutions)
{
    Write(Doc("src.FAX"), {NumberedPage(1), NumberedPage(2), NumberedPage(3)}, 3, 196);
    Write(Doc("low.FAX"), {NumberedPage(4)}, 1, 98);
    Write(Doc(), {NumberedPage(9)}, 1, 196);
    {
        CFaxFile doc;
        ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
        doc.SetUseCount(4);
        doc.SetDescription("target");
        ASSERT_EQ(1, doc.Close());
    }
    CFaxFile src, low, doc;
    ASSERT_EQ(1, src.Open(Doc("src.FAX").c_str(), 0));
    ASSERT_EQ(1, low.Open(Doc("low.FAX").c_str(), 0));
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    // The source has three pages, so 9 is cut to 3 and pages 2 and 3 are added behind the target's
    // one page, which makes three.
    EXPECT_EQ(1, doc.AttachPages(src, 2, 9));  // last limited to the source's pages
    EXPECT_EQ(3, doc.GetPageCount());
    EXPECT_EQ(0, doc.AttachPages(low, 1, 1));  // 98 dpi pages into a 196 dpi document
    // The refusal comes before anything is changed: the count stays at 3 and no doc.004 appears.
    EXPECT_EQ(4u, doc.GetLastError());
    EXPECT_EQ(3, doc.GetPageCount());
    EXPECT_FALSE(fs::exists(Doc("doc.004")));
    ASSERT_EQ(1, doc.Close());

    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_EQ(4, doc.GetUseCount());
    EXPECT_STREQ("target", doc.GetDescription());
    EXPECT_EQ(196, doc.GetResolution().cy);
    // The source pages were written with formats 3, but the target keeps its own 1.
    EXPECT_EQ(1, doc.GetFormats());
    doc.Close();
    EXPECT_EQ(NumberedPage(9), Read(Doc(), 1));
    EXPECT_EQ(NumberedPage(2), Read(Doc(), 2));
    EXPECT_EQ(NumberedPage(3), Read(Doc(), 3));

    // A new document takes the kind of the pages it gets first, with the source's rotation,
    // description and keywords; its use count stays its own.
    low.Close();
    {
        CFaxFile edit;
        ASSERT_EQ(1, edit.Open(Doc("low.FAX").c_str(), 0));
        edit.SetRotation(2);
        edit.SetDescription("Invoice 17");
        edit.SetKeywords("invoices");
        edit.SetUseCount(3);
        ASSERT_EQ(1, edit.Close());
    }
    // The object had been closed while edit changed the file; opening it again loads the new
    // rotation, description and keywords that AttachPages is to hand on.
    ASSERT_EQ(1, low.Open(Doc("low.FAX").c_str(), 0));
    CFaxFile fresh;
    ASSERT_EQ(1, fresh.Open(Doc("new.FAX").c_str(), 1));
    EXPECT_EQ(1, fresh.AttachPages(low, 1, 1));
    EXPECT_EQ(98, fresh.GetResolution().cy);
    EXPECT_EQ(1, fresh.Close());
    EXPECT_EQ(NumberedPage(4), Read(Doc("new.FAX"), 1));
    ASSERT_EQ(1, fresh.Open(Doc("new.FAX").c_str(), 0));
    EXPECT_EQ(2, fresh.GetRotation());
    EXPECT_STREQ("Invoice 17", fresh.GetDescription());
    EXPECT_STREQ("invoices", fresh.GetKeywords());
    // The source's use count is 3, but it is not copied with the other fields; the new document
    // starts at 0.
    EXPECT_EQ(0, fresh.GetUseCount());
    EXPECT_EQ(1, fresh.GetPageCount());
}

TEST_F(FaxFileTest, LinesPastTheWidthOrGoingBackAreRefused)
{
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 1));
    doc.SetFormats(3);
    ASSERT_EQ(1, doc.OpenPage(1, 1));
    int good[] = {0, 100, 200, 1728};
    int wide[] = {0, 100, 1800};
    int back[] = {0, 300, 200, 1728};
    EXPECT_EQ(1, doc.WritePageLine(good, 3));
    // A refused line ends neither the page nor the document: the next good line is accepted, and
    // the height of 2 counts the accepted lines alone. Here 1800 lies past the width of 1728, and
    // in the other case 200 follows 300.
    EXPECT_EQ(0, doc.WritePageLine(wide, 2));
    EXPECT_EQ(23u, doc.GetLastError());
    EXPECT_EQ(0, doc.WritePageLine(back, 3));
    EXPECT_EQ(1, doc.WritePageLine(good, 3));
    EXPECT_EQ(2, doc.GetPageHeight());
    EXPECT_EQ(1, doc.ClosePage());
    doc.Close();
    const Lines want{{0, 100, 200, 1728}, {0, 100, 200, 1728}};
    EXPECT_EQ(want, Read(Doc(), 1));
}

TEST_F(FaxFileTest, MissingPageHeightIsCountedAndStored)
{
    Write(Doc(), {NumberedPage(6)});
    auto page = Bytes(Doc("doc.001"));
    // Header 16, page container 8, height field 8: the height is at offset 32.
    ASSERT_EQ(8, page[32]);
    // The height 8 fits in the low byte, so clearing this one byte makes the stored height 0,
    // which OpenPage takes as missing.
    page[32] = 0;
    PutBytes(Doc("doc.001"), page);
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    ASSERT_EQ(1, doc.OpenPage(1, 0));
    EXPECT_EQ(8, doc.GetPageHeight());
    doc.ClosePage();
    // Opening the page for reading has changed its file: the counted height was stored in it. A
    // page whose height is present is left as it was.
    EXPECT_EQ(8, Bytes(Doc("doc.001"))[32]);
}

TEST_F(FaxFileTest, DamagedPageFilesGiveErrorsOrContainedLines)
{
    const Lines text = PageLines(t4test::MakeTextPage(1728, 120, false, 2));
    Write(Doc(), {text});
    const auto page = Bytes(Doc("doc.001"));
    // The seed is fixed, so each run makes the same damage and a failing round can be repeated.
    t4test::Rng rng(3);
    for (int round = 0; round < 40; ++round) {
        auto bad = page;
        // The rounds take turns: cutting the file short, random bytes from offset 48 on, and six
        // random changes anywhere, which may also hit the headers. Each round starts from a copy
        // of the undamaged page.
        if (round % 3 == 0)
            bad.resize(size_t(rng.Range(0, int(page.size()) - 1)));  // truncated
        else if (round % 3 == 1)
            for (size_t i = 48; i < bad.size(); ++i)
                bad[i] = uint8_t(rng.Next());  // garbage coded data
        else
            for (int i = 0; i < 6; ++i)
                bad[size_t(rng.Range(0, int(bad.size()) - 1))] ^= uint8_t(rng.Next());
        PutBytes(Doc("doc.001"), bad);
        LineReader doc;
        ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
        // Either outcome is accepted: a refused page must come with an error number, an opened one
        // must end and give lines that keep the rules checked below.
        if (!doc.OpenPage(1, 0)) {
            EXPECT_NE(0u, doc.GetLastError());
            continue;
        }
        int guard = 0;
        while (doc.ReadPageLine() >= 0)
            ASSERT_LT(++guard, 100000);
        for (const auto& l : doc.lines) {
            // Code that draws runs relies on these rules: a line starts at 0, no position lies
            // before the one preceding it, and none exceeds the width, so no run has a negative
            // length or leaves the line.
            ASSERT_EQ(0, l[0]);
            for (size_t k = 1; k < l.size(); ++k) {
                ASSERT_GE(l[k], l[k - 1]);
                ASSERT_LE(l[k], 1728);
            }
        }
    }
    // A page whose coded data is T.6 cannot be read.
    {
        CTaggedFile f;
        ASSERT_EQ(1, f.Open(Doc("doc.001").c_str(), 1));
        f.CreateField(CFaxFile::tagPage, 0);
        f.CreateField(CFaxFile::tagPageHeight, 2);
        f.Write("\x01\x00", 2);
        f.AscendField();
        f.CreateField(CFaxFile::tagCodedData, 0);
        f.CreateField(CFaxFile::tagCodedT6, 4);
        f.Write("\x00\x80\x00\x80", 4);
        f.Close();
    }
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_EQ(0, doc.OpenPage(1, 0));
    EXPECT_EQ(23u, doc.GetLastError());
    // The document has a single page, so page 2 cannot be opened for reading.
    EXPECT_EQ(0, doc.OpenPage(2, 0));
}

TEST_F(FaxFileTest, ADamagedPageLeavesTheObjectAbleToOpenSoundDocuments)
{
    // One object for one document after another: the format error of a damaged page
    // belongs to that page, not to the documents opened after it.
    Write(Doc(), {NumberedPage(1)});
    Write(Doc("sound.FAX"), {NumberedPage(2)});
    auto page = Bytes(Doc("doc.001"));
    // The height field's tag is at offset 24 and its size at 28. These two bytes turn the size
    // from 2 into 0x7FFF, which is 32767.
    page[28] = 0xFF;   // the page-height field claims more than the page container holds
    page[29] = 0x7F;
    PutBytes(Doc("doc.001"), page);
    LineReader doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_EQ(0, doc.OpenPage(1, 0));
    EXPECT_EQ(23u, doc.GetLastError());
    doc.Close();
    ASSERT_EQ(1, doc.Open(Doc("sound.FAX").c_str(), 0)) << doc.GetLastError();
    // A successful Open must clear the 23 left by the damaged page, or a later check of the error
    // would blame this document.
    EXPECT_EQ(0u, doc.GetLastError());
    ASSERT_EQ(1, doc.OpenPage(1, 0)) << doc.GetLastError();
    while (doc.ReadPageLine() >= 0) {
    }
    doc.ClosePage();
    doc.Close();
    while (!doc.lines.empty() && doc.lines.back().size() == 1)
        doc.lines.pop_back();
    EXPECT_EQ(NumberedPage(2), doc.lines);
}

TEST_F(FaxFileTest, RemoveDeletesTheDocumentWithItsPagesOrTheOneFileOfAnotherKind)
{
    Write(Doc(), {NumberedPage(1), NumberedPage(2)});
    PutBytes(Doc("other.BFT"), {1, 2, 3});
    // The name of one page stands for the whole document: doc.FAX and doc.002 go as well, which
    // the empty folder below proves. For other.BFT just that file is deleted.
    EXPECT_EQ(1, CFaxFile::Remove(Doc("doc.001").c_str()));
    EXPECT_EQ(1, CFaxFile::Remove(Doc("other.BFT").c_str()));
    EXPECT_EQ(0, CFaxFile::Remove(Doc("nothing.BFT").c_str()));
    EXPECT_TRUE(fs::is_empty(dir));

    Write(Doc(), {NumberedPage(1)});
    EXPECT_EQ(1, CFaxFile::SetUseCount(Doc().c_str(), 2));
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    EXPECT_EQ(2, doc.GetUseCount());
    // Setting a use count does not create a document: a missing one gives 0.
    EXPECT_EQ(0, CFaxFile::SetUseCount(Doc("none.FAX").c_str(), 2));
}

#if !defined(_WIN32)
// A full disk, made by a file-size limit: the page is a failure, not a short page, and the
// document file stays as it was.
TEST_F(FaxFileTest, FailedWritesAreFailuresAndLeaveNoShortPage)
{
    Write(Doc(), {NumberedPage(1)});
    const auto header = Bytes(Doc());
    const Lines halftone = PageLines(t4test::MakeHalftonePage(1728, 400, false, 1));

    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, which is what the test needs.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering the soft limit and leaving the hard one allows the old value to be put back without
    // special rights.
    small.rlim_cur = 20000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));

    CFaxFile doc;
    // Results are kept in variables until the old limit is back. An ASSERT here would return early
    // and leave the limit in force for the tests that follow.
    int ok = doc.Open(Doc().c_str(), 0);
    ok = ok && doc.OpenPage(2, 1);
    int written = 1;
    for (auto line : halftone)
        written &= doc.WritePageLine(line.data(), int(line.size()) - 1);
    int closed = doc.ClosePage();
    setrlimit(RLIMIT_FSIZE, &old);

    ASSERT_EQ(1, ok);
    // Buffered data may fail in a write or not until the page is closed, so the test asks that at
    // least one of the two reported failure.
    EXPECT_EQ(0, written & closed);
    EXPECT_EQ(21u, doc.GetLastError());
    EXPECT_FALSE(fs::exists(Doc("doc.002")));
    EXPECT_EQ(1, doc.GetPageCount());
    EXPECT_EQ(1, doc.Close());
    EXPECT_EQ(header, Bytes(Doc()));

    // A header that cannot be rewritten leaves the old document file whole.
    ASSERT_EQ(1, doc.Open(Doc().c_str(), 0));
    // 30000 characters exceed the limit of 20000 bytes, so the new header cannot be written in
    // full.
    doc.SetDescription(std::string(30000, 'd').c_str());
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    int closedDoc = doc.Close();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(0, closedDoc);
    EXPECT_EQ(header, Bytes(Doc()));
    EXPECT_FALSE(fs::exists(Doc("doc.FAX~")));
}
#endif

#if defined(_WIN32)
TEST_F(FaxFileTest, DocumentSavedOntoAFullVolumeFailsAndKeepsItsFilesByteForByte)
{
    vltest::SmallVolume volume(dir.string());
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    const std::string name = volume.File("full.FAX");
    Write(name, {NumberedPage(1)});
    // The contents are taken before the volume is filled, as the measure for what must survive
    // both failed saves.
    const auto header = Bytes(name);
    const auto page = Bytes(volume.File("full.001"));
    ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();

    // The header, small enough to stay in the run-time's buffer until the close.
    CFaxFile doc;
    ASSERT_EQ(1, doc.Open(name.c_str(), 0));
    doc.SetDescription("a description that needs a page the volume does not have");
    // SetDescription has no result to check; the lack of space shows when the buffered header is
    // written out, so Close has to report it.
    EXPECT_EQ(0, doc.Close());
    EXPECT_EQ(21u, doc.GetLastError());
    EXPECT_EQ(header, Bytes(name));
    EXPECT_FALSE(fs::exists(dir / "volume" / "full.FAX~"));

    // A page that does not fit is no page, and the first page stays as it was.
    ASSERT_EQ(1, doc.Open(name.c_str(), 0));
    int ok = doc.OpenPage(2, 1);
    for (auto line : NumberedPage(2))
        ok = ok && doc.WritePageLine(line.data(), int(line.size()) - 1);
    // When a line has already failed, ClosePage is not called at all, and the page file must be
    // gone even then. Otherwise the failure has to come from ClosePage.
    EXPECT_EQ(0, ok && doc.ClosePage());
    EXPECT_FALSE(fs::exists(dir / "volume" / "full.002"));
    doc.Close();
    EXPECT_EQ(header, Bytes(name));
    EXPECT_EQ(page, Bytes(volume.File("full.001")));
}
#endif
