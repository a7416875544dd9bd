// The tagged file: header and nested fields written and walked byte for byte, damaged files,
// and the whole-file operations.
#include "taggedfile.h"
#include "testfiles.h"
#if defined(_WIN32)
#include "smallvolume.h"
#endif

#include <errno.h>
#include <string.h>
#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

typedef std::vector<unsigned char> Bytes;

// A file with no fields: the magic, data offset 16, version 1, eight reserved zero bytes.
const Bytes kEmpty = {'P', 'G', 'I', 'M', 0x10, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};

// A fax-document container holding a 3-byte value field and a 5-byte block, then a 2-byte
// text field at the top level. The container's size counts both nested fields with their
// headers: 8 + 3 + 8 + 5 = 24.
const Bytes kNested = {
    'P', 'G', 'I', 'M', 0x10, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
    0x44, 0x4F, 0x43, 0xF0, 0x18, 0x00, 0x00, 0x00,          // 0xF0434F44, 24
    0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c',
    0x02, 0x00, 0x00, 0x20, 0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5,
    0x00, 0x00, 0x00, 0x10, 0x02, 0x00, 0x00, 0x00, 'h', 'i',
};

// The top four bits are 0xF, which is how Walk tells a container from a field with plain data.
const uint32_t kDoc = 0xF0434F44;

// What Walk sees of kNested.
const std::string kNestedWalk =
    "0:F0434F44:24;1:00000001:3;abc;1:20000002:5;\x01\x02\x03\x04\x05;0:10000000:2;hi;";

uint32_t U32At(const Bytes& b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16
           | (uint32_t)b[at + 3] << 24;
}

void WriteNested(CTaggedFile& f)
{
    // The container is created with size 0 because its length is not known yet; ascending from it
    // puts in the real 24. The first child states its right size of 3 beforehand, so both ways of
    // creating a field are used.
    ASSERT_TRUE(f.CreateField(kDoc, 0));
    ASSERT_TRUE(f.CreateField(0x00000001, 3));
    ASSERT_EQ(f.Write("abc", 3), 3u);
    ASSERT_TRUE(f.AscendField());
    ASSERT_TRUE(f.CreateField(0x20000002, 0));
    const unsigned char block[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(f.Write(block, 5), 5u);
    // The first of these two calls ends the block and the second ends the container. With one call
    // fewer, the text field would become a third child instead of a top-level field.
    ASSERT_TRUE(f.AscendField());
    ASSERT_TRUE(f.AscendField());
    ASSERT_TRUE(f.CreateField(0x10000000, 0));
    ASSERT_EQ(f.Write("hi", 2), 2u);
    ASSERT_TRUE(f.AscendField());
}

// Walks every field recursively (containers by the tag convention) and records what it saw.
// Bounded: a damaged file must end the walk, not loop.
void Walk(CTaggedFile& f, std::string& out, int depth, int& budget)
{
    uint32_t tag, size;
    // The budget is tested before the descent, so no field is entered without the matching ascent.
    // It is shared by all depths, and the failed descent that ends a level costs one too: the
    // golden file uses 4 + 2 = 6 of 100.
    while (budget-- > 0 && f.DescendField(&tag, &size)) {
        char line[64];
        snprintf(line, sizeof line, "%d:%08X:%u;", depth, tag, size);
        out += line;
        if ((tag >> 28) == 0xF)
            Walk(f, out, depth + 1, budget);
        else {
            char data[8] = {};
            // At most 8 bytes of a field are recorded. The ascent below skips whatever was not
            // read, and the explicit length in append keeps zero bytes in the result.
            unsigned n = f.Read(data, sizeof data);
            out.append(data, n);
            out += ';';
        }
        EXPECT_TRUE(f.AscendField());
    }
    ASSERT_GT(budget, 0) << "the walk did not end";
}

TEST(TaggedFile, EmptyFileIsTheSixteenByteHeader)
{
    ScratchDir dir;
    CTaggedFile f;
    // The second argument 1 creates the file, while 0 opens one that exists.
    ASSERT_TRUE(f.Open(dir.Path("e.tag").c_str(), 1));
    EXPECT_EQ(f.GetPosition(), 16u);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(ReadBytes(dir.Path("e.tag")), kEmpty);
}

TEST(TaggedFile, NestedFieldsAreWrittenAsTheGoldenBytes)
{
    ScratchDir dir;
    {
        // The inner scope destroys the object before the bytes are compared, so everything it
        // still buffers has reached the file.
        CTaggedFile f;
        ASSERT_TRUE(f.Open(dir.Path("n.tag").c_str(), 1));
        WriteNested(f);
    }
    EXPECT_EQ(ReadBytes(dir.Path("n.tag")), kNested);
}

TEST(TaggedFile, WalksTheGoldenFileAndSkipsUnknownFields)
{
    ScratchDir dir;
    WriteBytes(dir.Path("n.tag"), kNested);
    CTaggedFile f;
    ASSERT_TRUE(f.Open(dir.Path("n.tag").c_str(), 0));
    EXPECT_EQ(f.GetDataOffset(), 16u);
    std::string seen;
    int budget = 100;
    Walk(f, seen, 0, budget);
    EXPECT_EQ(seen, kNestedWalk);

    // A reader that knows only the text field skips the container whole.
    f.SeekToBegin();
    uint32_t tag = 0, size = 0;
    ASSERT_TRUE(f.DescendField(&tag, &size));
    EXPECT_EQ(tag, kDoc);
    // Ascending without having looked at the children goes to the end of the container, 16 + 8 +
    // 24 = 48, where the header of the text field starts.
    ASSERT_TRUE(f.AscendField());
    ASSERT_TRUE(f.DescendField(&tag, nullptr));
    EXPECT_EQ(tag, 0x10000000u);
    char text[4] = {};
    // Four bytes are asked for but the field has two: a read stops at the end of the field. The
    // zeroed buffer supplies the terminator for the comparison below.
    EXPECT_EQ(f.Read(text, 4), 2u);
    EXPECT_STREQ(text, "hi");
    ASSERT_TRUE(f.AscendField());
    // The end of the file and a damaged field both make the descent fail; the error code of 0 is
    // what tells a normal end from damage.
    EXPECT_FALSE(f.DescendField(&tag, &size)) << "end of file";
    EXPECT_EQ(f.GetLastError(), 0u);
}

TEST(TaggedFile, MemoryImagesAreTheSameBytesAsFiles)
{
    CTaggedFile made;
    ASSERT_TRUE(made.CreateMemory());
    WriteNested(made);
    // The image is taken after the close, when the sizes are final; the memory stays readable
    // through the closed object.
    EXPECT_TRUE(made.Close());
    const Bytes image((const unsigned char*)made.GetMemory(),
                      (const unsigned char*)made.GetMemory() + made.GetMemoryLength());
    EXPECT_EQ(image, kNested);

    // Read back from memory, the walk sees what it sees in the file; the caller's bytes are
    // never written.
    Bytes bytes = kNested;
    CTaggedFile f;
    ASSERT_TRUE(f.OpenMemory(bytes.data(), (uint32_t)bytes.size()));
    std::string seen;
    int budget = 100;
    Walk(f, seen, 0, budget);
    EXPECT_EQ(seen, kNestedWalk);
    f.SeekToBegin();
    // Descending first puts the position on data, where a write would have a place to go if the
    // image were writable.
    ASSERT_TRUE(f.DescendField(nullptr, nullptr));
    EXPECT_EQ(f.Write("x", 1), 0u);
    EXPECT_FALSE(f.Close()) << "a refused write is reported";
    EXPECT_EQ(bytes, kNested);

    // A header cut short or without the magic is refused as a format error.
    for (uint32_t size : {0u, 15u}) {
        // 15 is one byte less than a complete header and 0 is the empty image.
        CTaggedFile g;
        EXPECT_FALSE(g.OpenMemory(kNested.data(), size));
        EXPECT_EQ(g.GetLastError(), (unsigned)CTaggedFile::errInvalidFormat);
    }
    Bytes foreign = kNested;
    foreign[0] = 'X';
    CTaggedFile g;
    EXPECT_FALSE(g.OpenMemory(foreign.data(), (uint32_t)foreign.size()));
}

TEST(TaggedFile, CreatedSizesAreWrittenBackOnlyWhenTheyChanged)
{
    ScratchDir dir;
    const std::string path = dir.Path("s.tag");
    {
        CTaggedFile f;
        ASSERT_TRUE(f.Open(path.c_str(), 1));
        // Three ways a size can relate to the data: unknown at first and then 10, stated correctly
        // as 10, and stated as 100 when 2 bytes follow.
        ASSERT_TRUE(f.CreateField(7, 0));
        EXPECT_EQ(f.Write("0123456789", 10), 10u);
        ASSERT_TRUE(f.AscendField());
        ASSERT_TRUE(f.CreateField(8, 10));
        // Nothing has been written to this field yet, so the length is the one stated at its
        // creation.
        EXPECT_EQ(f.GetLength(), 10u);
        EXPECT_EQ(f.Write("0123456789", 10), 10u);
        ASSERT_TRUE(f.AscendField());
        // A provisional size too large is corrected downwards as well.
        ASSERT_TRUE(f.CreateField(9, 100));
        EXPECT_EQ(f.Write("xy", 2), 2u);
        ASSERT_TRUE(f.AscendField());
        EXPECT_FALSE(f.AscendField()) << "no field open";
    }
    Bytes b = ReadBytes(path);
    // The third field takes 8 + 2 bytes: the 100 stated for it reserves no room in the file. The
    // headers are thus at 16, 34 and 52, each with its size 4 bytes further on.
    ASSERT_EQ(b.size(), 16u + 18 + 18 + 10);
    EXPECT_EQ(U32At(b, 16), 7u);
    EXPECT_EQ(U32At(b, 20), 10u);
    EXPECT_EQ(U32At(b, 34), 8u);
    EXPECT_EQ(U32At(b, 38), 10u);
    EXPECT_EQ(U32At(b, 56), 2u);
}

TEST(TaggedFile, CloseWritesTheSizesOfEveryOpenField)
{
    ScratchDir dir;
    const std::string path = dir.Path("c.tag");
    CTaggedFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 1));
    ASSERT_TRUE(f.CreateField(0xF0000001, 0));
    ASSERT_TRUE(f.CreateField(0xF0000002, 0));
    ASSERT_TRUE(f.CreateField(0x20000003, 0));
    EXPECT_EQ(f.Write("abcd", 4), 4u);
    // Three fields are still open here, one inside the other, so the close has to finish them all.
    f.Close();
    Bytes b = ReadBytes(path);
    ASSERT_EQ(b.size(), 16u + 8 + 8 + 8 + 4);
    // From the inside out, the sizes are 4 bytes of data, then 8 + 4 = 12, then 8 + 12 = 20: a
    // parent counts the header of its child.
    EXPECT_EQ(U32At(b, 20), 20u);
    EXPECT_EQ(U32At(b, 28), 12u);
    EXPECT_EQ(U32At(b, 36), 4u);
}

TEST(TaggedFile, PositionsAndSeeksStayInsideTheInnermostField)
{
    ScratchDir dir;
    const std::string path = dir.Path("p.tag");
    {
        CTaggedFile f;
        ASSERT_TRUE(f.Open(path.c_str(), 1));
        // The first field covers offsets 16 to 33 and the second 34 to 53, which gives the numbers
        // used below.
        ASSERT_TRUE(f.CreateField(1, 10));
        f.Write("0123456789", 10);
        f.AscendField();
        ASSERT_TRUE(f.CreateField(2, 12));
        f.Write("abcdefghijkl", 12);
        f.AscendField();
    }
    CTaggedFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 0));
    EXPECT_EQ(f.SeekToBegin(), 16u) << "top level: absolute offsets from the data offset on";
    // At the top level a target before the data offset is raised to it, so a seek cannot land in
    // the file header.
    EXPECT_EQ(f.Seek(3, 0), 16u) << "nothing before the first field";
    EXPECT_EQ(f.GetLength(), 16u + 18 + 20);

    // Read 2 of the 10 bytes, ascend: the next field's header is next.
    ASSERT_TRUE(f.DescendField(nullptr, nullptr));
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 2), 2u);
    // Inside a field, positions count from its first data byte; after the ascent they are absolute
    // again, 16 + 8 + 10 = 34.
    EXPECT_EQ(f.GetPosition(), 2u);
    ASSERT_TRUE(f.AscendField());
    EXPECT_EQ(f.GetPosition(), 34u);

    uint32_t tag, size;
    ASSERT_TRUE(f.DescendField(&tag, &size));
    EXPECT_EQ(tag, 2u);
    // The second argument works as in fseek: 0 counts from the start, 1 from the current position
    // and 2 from the end, here of the field and not of the file.
    EXPECT_EQ(f.Seek(-5, 1), 0u) << "clamped to the first data byte";
    EXPECT_EQ(f.SeekToEnd(), 12u);
    EXPECT_EQ(f.Seek(-3, 2), 9u);
    // From position 9 of 12, a request for 16 bytes gives the 3 that are left. Neither this short
    // read nor the clamped seek sets an error.
    EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 3), "jkl");
    EXPECT_EQ(f.Seek(4, 0), 4u);
    EXPECT_EQ(f.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 'e');
    EXPECT_EQ(f.GetLastError(), 0u);
}

TEST(TaggedFile, OpenRefusesWhatIsNotATaggedFile)
{
    ScratchDir dir;
    // 23 is the code for contents that are not a tagged file, and 14 the one for a file that could
    // not be opened at all.
    struct Case { const char* what; Bytes bytes; unsigned error; } cases[] = {
        {"ten bytes", Bytes(kEmpty.begin(), kEmpty.begin() + 10), 23},
        {"wrong magic", Bytes{'P', 'G', 'I', 'X', 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 23},
        {"empty file", Bytes{}, 23},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.Path("bad"), c.bytes);
        CTaggedFile f;
        EXPECT_FALSE(f.Open(dir.Path("bad").c_str(), 0)) << c.what;
        EXPECT_EQ(f.GetLastError(), c.error) << c.what;
        EXPECT_FALSE(f.IsOpen()) << c.what;
    }
    CTaggedFile f;
    // The same object is used for both attempts: a failed open leaves it closed and ready for
    // another.
    EXPECT_FALSE(f.Open("", 0));
    EXPECT_EQ(f.GetLastError(), 14u);
    EXPECT_FALSE(f.Open(dir.Path("missing").c_str(), 0));
    EXPECT_EQ(f.GetLastError(), 14u);
}

TEST(TaggedFile, VersionIsNotCheckedAndASecondOpenIsRefused)
{
    ScratchDir dir;
    Bytes b = kNested;
    // Byte 6 is the low byte of the version, which becomes 2.
    b[6] = 2;
    WriteBytes(dir.Path("v2"), b);
    CTaggedFile f;
    ASSERT_TRUE(f.Open(dir.Path("v2").c_str(), 0));
    // This call asks for creation, which would empty the file if it got that far; the comparison
    // at the end of the test shows that it does not.
    EXPECT_FALSE(f.Open(dir.Path("v2").c_str(), 1)) << "a stream is already open";
    EXPECT_EQ(f.GetLastError(), 14u);
    EXPECT_TRUE(f.IsOpen());
    uint32_t tag;
    ASSERT_TRUE(f.DescendField(&tag, nullptr)) << "the open stream is untouched";
    EXPECT_EQ(tag, kDoc);
    f.Close();
    EXPECT_EQ(ReadBytes(dir.Path("v2")), b) << "reading changes nothing";
}

TEST(TaggedFile, DamagedSizesAreFormatErrorsAndEndTheWalk)
{
    ScratchDir dir;
    const std::string path = dir.Path("d.tag");
    // The offsets are those of the size words in kNested. A child of 22 bytes would end at 32 + 22
    // = 54, inside the 58-byte file, so the container's own end has to be checked. 0xFFFFFFF8
    // added to the data offset 43 in 32 bits gives 35, the start of the same field, and a walk
    // trusting that sum would go round for ever.
    struct Case { const char* what; size_t at; uint32_t size; } cases[] = {
        {"container larger than the file", 20, 0x100},
        {"child larger than its container", 28, 22},
        {"child size near 4 GB", 39, 0xFFFFFFF8},
        {"top-level size near 4 GB", 52, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        Bytes b = kNested;
        b[c.at] = (unsigned char)c.size;
        b[c.at + 1] = (unsigned char)(c.size >> 8);
        b[c.at + 2] = (unsigned char)(c.size >> 16);
        b[c.at + 3] = (unsigned char)(c.size >> 24);
        WriteBytes(path, b);
        CTaggedFile f;
        // Opening looks at the file header and not at the fields, so the damage is met during the
        // walk.
        ASSERT_TRUE(f.Open(path.c_str(), 0)) << c.what;
        std::string seen;
        int budget = 100;
        Walk(f, seen, 0, budget);
        // The ascents made on the way out of the walk must not clear the error, or a caller
        // checking at the end would take the file for complete.
        EXPECT_EQ(f.GetLastError(), 23u) << c.what << ": " << seen;
    }
}

TEST(TaggedFile, ErrorsBelongToTheFileOpenedLast)
{
    // One object reused for one file after another, as the document classes do: the format
    // error met in a damaged file is not reported against the sound file opened next.
    ScratchDir dir;
    Bytes damaged = kNested;
    damaged[28] = 22;   // child larger than its container
    WriteBytes(dir.Path("bad.tag"), damaged);
    WriteBytes(dir.Path("good.tag"), kNested);
    CTaggedFile f;
    ASSERT_TRUE(f.Open(dir.Path("bad.tag").c_str(), 0));
    ASSERT_TRUE(f.DescendField(nullptr, nullptr));
    // The container itself is sound and can be entered; its first child is refused.
    EXPECT_FALSE(f.DescendField(nullptr, nullptr));
    f.Close();
    EXPECT_EQ(f.GetLastError(), 23u) << "still readable after Close";
    ASSERT_TRUE(f.Open(dir.Path("good.tag").c_str(), 0));
    EXPECT_EQ(f.GetLastError(), 0u);
    std::string seen;
    int budget = 100;
    Walk(f, seen, 0, budget);
    EXPECT_EQ(f.GetLastError(), 0u) << seen;
    f.Close();

    // The object goes from a good file to a failed open and on to a created file, so the error has
    // to be set and cleared again in turn.
    EXPECT_FALSE(f.Open(dir.Path("missing").c_str(), 0));
    EXPECT_EQ(f.GetLastError(), 14u);
    ASSERT_TRUE(f.Open(dir.Path("new.tag").c_str(), 1));
    EXPECT_EQ(f.GetLastError(), 0u) << "a created file starts clean too";
}

TEST(TaggedFile, EveryTruncationAndCorruptionWalksToAnEnd)
{
    ScratchDir dir;
    const std::string path = dir.Path("t.tag");
    for (size_t len = 16; len <= kNested.size(); ++len) {
        // Starting from -1 in steps of 3, the first values change nothing and 17, 20, 23 and so on
        // damage one byte. The file header is left alone, so that the damage falls on the fields.
        for (int flip = -1; flip < (int)len; flip += 3) {
            Bytes b(kNested.begin(), kNested.begin() + len);
            if (flip >= 16)
                b[flip] ^= 0xA5;
            WriteBytes(path, b);
            CTaggedFile f;
            if (!f.Open(path.c_str(), 0))
                continue;
            std::string seen;
            int budget = 100;
            // What the walk saw does not matter here. The check is inside Walk, which fails if its
            // budget runs out.
            Walk(f, seen, 0, budget);
        }
    }
}

TEST(TaggedFile, ReadingPastTheFieldEndGivesNothingAndAFormatError)
{
    ScratchDir dir;
    WriteBytes(dir.Path("n.tag"), kNested);
    CTaggedFile f;
    ASSERT_TRUE(f.Open(dir.Path("n.tag").c_str(), 0));
    ASSERT_TRUE(f.DescendField(nullptr, nullptr));
    ASSERT_TRUE(f.DescendField(nullptr, nullptr));
    // Unlike a seek before the start, one past the end is not clamped: position 40 in a field of 3
    // bytes is kept, and the read reports the error.
    EXPECT_EQ(f.Seek(40, 0), 40u);
    char buf[8];
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(f.GetLastError(), 23u);
    // The ascent goes by the end of the field and not by the stray position, so the walk continues
    // with the next child.
    ASSERT_TRUE(f.AscendField());
    uint32_t tag;
    ASSERT_TRUE(f.DescendField(&tag, nullptr)) << "the container's next child";
    EXPECT_EQ(tag, 0x20000002u);
}

#if defined(_WIN32)
TEST(TaggedFile, OpeningForReadingNeedsOnlyReadAccess)
{
    ScratchDir dir;
    const std::string path = dir.Path("ro.tag");
    WriteBytes(path, kNested);
    // Another holder lets the file be read but not written.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    {
        CTaggedFile f;
        // The other handle shares reading alone, so a request for write access would fail. Opening
        // must therefore manage with read access and still succeed.
        ASSERT_TRUE(f.Open(path.c_str(), 0)) << f.GetLastError();
        uint32_t tag;
        ASSERT_TRUE(f.DescendField(&tag, nullptr));
        EXPECT_EQ(tag, kDoc);
        EXPECT_EQ(f.Write("x", 1), 0u) << "no write access";
    }
    // The handle is held until the tagged file is closed, so the whole of its use happens under
    // the restricted sharing.
    CloseHandle(h);
    EXPECT_EQ(ReadBytes(path), kNested);
}
#endif

TEST(TaggedFile, CopyWritesAFreshHeaderAndTheSameFields)
{
    ScratchDir dir;
    // A source whose header puts the first field at offset 24.
    Bytes src(kNested.begin(), kNested.begin() + 16);
    // Byte 4 is the low byte of the data offset. The 8 filler bytes added next lie between the
    // header and the first field and must not turn up in the copy.
    src[4] = 24;
    src.insert(src.end(), 8, 0xEE);
    src.insert(src.end(), kNested.begin() + 16, kNested.end());
    WriteBytes(dir.Path("src"), src);
    // The target comes first and the source second. The result equals kNested because the copy
    // gets its own header with offset 16.
    ASSERT_EQ(CTaggedFile::Copy(dir.Path("dst").c_str(), dir.Path("src").c_str()), 1);
    EXPECT_EQ(ReadBytes(dir.Path("dst")), kNested);

    EXPECT_EQ(CTaggedFile::Copy(dir.Path("dst2").c_str(), dir.Path("missing").c_str()), 0);
    // A source that cannot be opened must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("dst2")));
    WriteBytes(dir.Path("junk"), Bytes{'n', 'o', 'p', 'e'});
    EXPECT_EQ(CTaggedFile::Copy(dir.Path("dst2").c_str(), dir.Path("junk").c_str()), 0);
    EXPECT_EQ(CTaggedFile::Copy(dir.Path("nofolder/x/dst").c_str(), dir.Path("src").c_str()), 0);
}

TEST(TaggedFile, CopyReportsAFailedWrite)
{
    ScratchDir dir;
    // A source larger than any stream buffer, copied onto a device that is always full.
    Bytes big = kEmpty;
    // One field whose size bytes read 0x20000, matching the 131072 data bytes added next.
    big.insert(big.end(), {0x01, 0, 0, 0x20, 0x00, 0x00, 0x02, 0x00});
    big.insert(big.end(), 0x20000, 0x5A);
    WriteBytes(dir.Path("big"), big);
#if defined(_WIN32)
    // This path exists where drive Z: shows a Unix root; elsewhere the test is skipped below.
    const char* full = "Z:\\dev\\full";
#else
    const char* full = "/dev/full";
#endif
    if (!std::filesystem::exists(full))
        GTEST_SKIP() << "no full device here";
    EXPECT_EQ(CTaggedFile::Copy(full, dir.Path("big").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(full)) << "a device is never removed";
}

#if defined(_WIN32)
TEST(TaggedFile, WritesThatAFullVolumeCannotTakeAreFailuresAtTheClose)
{
    // Files small enough to stay in the run-time's buffer until the close, whose fields need
    // no size written back: the close is the first write to the disk.
    ScratchDir dir;
    const std::string scratch = dir.Path("x");
    // Cutting off the separator and the "x" leaves the scratch folder itself.
    vltest::SmallVolume volume(scratch.substr(0, scratch.size() - 2));
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    const std::string source = volume.File("source.tag");
    Bytes small = kEmpty;
    small.insert(small.end(), {0x01, 0, 0, 0x20, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'});
    WriteBytes(source, small);
    // The volume is filled after the source is written, so the source is complete and the copy is
    // what finds no room.
    ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();

    CTaggedFile file;
    ASSERT_EQ(file.Open(volume.File("new.tag").c_str(), 1), 1);
    ASSERT_EQ(file.CreateField(0x20000001, 3), 1);
    // The write still reports all 3 bytes because they go to the buffer, so the result of Close is
    // what tells the caller of the loss.
    ASSERT_EQ(file.Write("abc", 3), 3u);
    ASSERT_EQ(file.AscendField(), 1);
    EXPECT_EQ(file.Close(), 0);

    EXPECT_EQ(CTaggedFile::Copy(volume.File("copy.tag").c_str(), source.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(volume.File("copy.tag"))) << "no short copy is left";
    EXPECT_EQ(ReadBytes(source), small);
}

TEST(TaggedFile, WritesTheDeviceCannotTakeBackAreFailuresAtTheClose)
{
    // The volume takes the bytes into the system's cache; only putting them on the device
    // finds the store full. The close asks for that and reports it.
    ScratchDir dir;
    const std::string scratch = dir.Path("x");
    vltest::OvercommittedVolume volume(scratch.substr(0, scratch.size() - 2));
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    ASSERT_TRUE(volume.Exhaust());
    CTaggedFile file;
    ASSERT_EQ(file.Open(volume.File("new.tag").c_str(), 1), 1);
    WriteNested(file);
    EXPECT_EQ(file.Close(), 0);

    // Reading what is there needs no flush and is no failure.
    ASSERT_EQ(file.Open(volume.File("new.tag").c_str(), 0), 1);
    EXPECT_EQ(file.Close(), 1);
}
#endif

TEST(TaggedFile, RemoveAndRenameAnswerZeroOnSuccessElseTheErrno)
{
    ScratchDir dir;
    WriteBytes(dir.Path("a"), kEmpty);
    EXPECT_EQ(CTaggedFile::Rename(dir.Path("a").c_str(), dir.Path("b").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("a")));
    EXPECT_EQ(ReadBytes(dir.Path("b")), kEmpty);
    // The file was moved away above, so a second rename finds no source and gives the error number
    // itself rather than -1.
    EXPECT_EQ(CTaggedFile::Rename(dir.Path("a").c_str(), dir.Path("c").c_str()), ENOENT);
    EXPECT_EQ(CTaggedFile::Remove(dir.Path("b").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("b")));
    EXPECT_EQ(CTaggedFile::Remove(dir.Path("b").c_str()), ENOENT);
}

TEST(TaggedFile, WritesInPlaceIntoAnExistingFile)
{
    ScratchDir dir;
    const std::string path = dir.Path("w.tag");
    WriteBytes(path, kNested);
    {
        CTaggedFile f;
        ASSERT_TRUE(f.Open(path.c_str(), 0));
        ASSERT_TRUE(f.DescendField(nullptr, nullptr));
        ASSERT_TRUE(f.DescendField(nullptr, nullptr));
        // The new data has the length of the old, so nothing behind it moves.
        EXPECT_EQ(f.Write("XYZ", 3), 3u);
        ASSERT_TRUE(f.AscendField());
        // Both fields must be left before the seek: inside the container, SeekToEnd would go to
        // the container's end at 48, and the new header would overwrite the text field.
        ASSERT_TRUE(f.AscendField());
        f.SeekToEnd();
        ASSERT_TRUE(f.CreateField(0x10000001, 0));
        // This field is not ascended from; the end of the scope closes the file and puts in its
        // size of 2.
        EXPECT_EQ(f.Write("ok", 2), 2u);
    }
    Bytes want = kNested;
    memcpy(&want[32], "XYZ", 3);
    want.insert(want.end(), {0x01, 0, 0, 0x10, 2, 0, 0, 0, 'o', 'k'});
    EXPECT_EQ(ReadBytes(path), want);
}

}  // namespace
