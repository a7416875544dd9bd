// Binary file transfer packages: files of every kind packed and restored byte for byte, the
// four descriptions as written, packages written by hand read through each form, and
// damaged packages refused with a numbered error and nothing written.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratchdir.h"
#include "bftfile.h"
#include "taggedfile.h"
#include "testfiles.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using vltest::ReadText;
using vltest::WriteText;

namespace {

// Runs CBftFile against a new scratch folder for each test, with CTaggedFile as a second way in:
// Pack builds packages through the class under test, while WritePackage and ReadPackage work on
// the raw fields beneath it. A test can therefore compare what CBftFile stored with the exact
// fields, or feed it fields that its own writer would not produce. Restored files are compared by
// content, and Listing shows whether a failed or cancelled run left a scratch file behind. A
// CBftFile has to be closed before its result is inspected, because a package takes its name and a
// changed use count is stored at that point.
class Bft : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = vltest::MakeScratchDir("vlbft");
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal in ec instead of throwing, so a file
        // that cannot be deleted does not turn into an exception out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string P(const char* name) const { return (dir / name).string(); }
    // Files in the folder, for tests that nothing was left behind.
    std::vector<std::string> Listing() const
    {
        // Only the names directly in the folder are collected. The iteration order of a directory
        // is unspecified, so the list is sorted to let tests compare it with a literal list.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Packs the file at data into package; 1 on success.
    int Pack(const std::string& package, const std::string& data, const char* userText = nullptr,
             unsigned short encodings = CBftFile::encAll)
    {
        // The object lives only inside this call, so its m_error is gone when 0 comes back. Tests
        // that need the reason for a failure call __Open and __EncodeFile themselves.
        CBftFile bft;
        bft.SetEncodings(encodings);
        if (userText)
            bft.SetUserText(userText);
        if (!bft.__Open(package.c_str(), 1))
            return 0;
        if (!bft.__EncodeFile(data.c_str()))
            return 0;
        // The result of closing counts as part of packing: the encoded file is still under its
        // scratch name until here.
        return bft.__Close();
    }

    fs::path dir;
};

// One field of a package written by hand.
struct Field
{
    uint32_t tag;
    // The field's content without its header. WritePackage takes the stored size from this string,
    // so an empty string gives a field of size 0.
    std::string bytes;
};

// Returns void because the ASSERT macros need it; a failed assertion leaves this helper only, not
// the calling test. The outer field is created with size 0, as its content is not written yet, and
// has no AscendField of its own, so f.Close() has to finish it. Passing another outer tag gives a
// well-formed tagged file that is not a package.
void WritePackage(const std::string& path, const std::vector<Field>& fields, uint32_t outer = CBftFile::tagPackage)
{
    CTaggedFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 1));
    ASSERT_TRUE(f.CreateField(outer, 0));
    for (const Field& field : fields) {
        ASSERT_TRUE(f.CreateField(field.tag, uint32_t(field.bytes.size())));
        if (!field.bytes.empty())
            ASSERT_EQ(f.Write(field.bytes.data(), unsigned(field.bytes.size())), field.bytes.size());
        ASSERT_TRUE(f.AscendField());
    }
    ASSERT_TRUE(f.Close());
}

// The fields of a package as stored: tag and bytes, in order.
std::vector<Field> ReadPackage(const std::string& path)
{
    // An unopenable file or a different outer tag gives an empty list, which the callers' checks
    // on the number of fields then report.
    std::vector<Field> fields;
    CTaggedFile f;
    if (!f.Open(path.c_str(), 0))
        return fields;
    uint32_t tag = 0, size = 0;
    if (!f.DescendField(&tag, &size) || tag != CBftFile::tagPackage)
        return fields;
    while (f.DescendField(&tag, &size)) {
        // Sized in advance and filled in place, so zero bytes in the field are kept; a field of
        // size 0 skips the read and stays an empty string.
        std::string bytes(size, '\0');
        if (size)
            f.Read(&bytes[0], size);
        fields.push_back({tag, bytes});
        f.AscendField();
    }
    f.Close();
    return fields;
}

// Low byte first, as the package stores its 16-bit words: Word(15) is 0F 00.
std::string Word(unsigned short v) { return std::string{char(v & 0xFF), char(v >> 8)}; }

std::string Bytes(std::initializer_list<int> list)
{
    // Taking ints allows values above 127 without a narrowing error in the braces, and appending
    // one char at a time keeps zero bytes that a C string would end at. 232 becomes the byte E8.
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

// Gives -1 for a failure of another kind and for no failure, so comparing with a number such as 23
// checks the kind of the error as well.
int ErrorOf(const CBftFile& bft) { return bft.m_error.m_nKind == CGlbExc::error ? bft.m_error.m_nValue : -1; }

// A text form as the system writes it, for packages assembled by hand.
std::string TextForm(const std::string& name, const std::string& length, const std::vector<std::string>& userLines = {})
{
    // Each value stands on its own line below a heading between colons, and the block ends with an
    // empty line. That last line is the extra CR LF added on return; the damaged case "text
    // without its end" leaves it out.
    std::string t = "\r\f:ADDITIONAL INFORMATION:\r\n:FILE NAME:\r\n" + name + "\r\n:LENGTH:\r\n" + length + "\r\n";
    if (!userLines.empty()) {
        t += ":USER VISIBLE STRING:\r\n";
        for (const auto& l : userLines)
            t += l + "\r\n";
    }
    return t + "\r\n";
}

}  // namespace

TEST_F(Bft, FilesOfEveryKindAreRestoredByteForByte)
{
    // Four rounds of 256 values make 1024 bytes. Zero, CR, LF and 1A are among them, so a
    // text-mode read or write anywhere on the path would change the result.
    std::string every;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            every += char(b);
    std::string big(1 << 20, '\0');
    // Fills the megabyte with a fixed pattern computed from the index, so the content is the same
    // on each run and a block lost or stored twice shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 2654435761u) >> 13);
    const struct { const char* name; std::string bytes; } cases[] = {
        {"NOTES.TXT", "Riunione alle 10.\r\nPortare i conti.\r\n"},
        {"ALLBYTES.BIN", every},
        {"EMPTY.DAT", ""},
        {"BIG.BIN", big},
        {"ODD.BIN", std::string(513, '\x5A')},   // one byte past a block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = P(c.name), package = P("OUT.BFT"), target = P("restored");
        WriteText(data, c.bytes);
        ASSERT_TRUE(Pack(package, data));

        const std::vector<Field> fields = ReadPackage(package);
        // Seven fields are the use count, the encodings word, four descriptions and the data. The
        // indexes used below follow from this order: 5 is the bare form, which has no content, and
        // 6 is the data.
        ASSERT_EQ(fields.size(), 7u);
        const uint32_t order[] = {CBftFile::tagUseCount, 1, 11, 21, 31, 41, 100};
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(fields[i].tag, order[i]);
        EXPECT_EQ(fields[0].bytes, Word(0));
        // 15 is 1 + 2 + 4 + 8, one bit for each description present.
        EXPECT_EQ(fields[1].bytes, Word(15));
        EXPECT_TRUE(fields[5].bytes.empty());
        EXPECT_EQ(fields[6].bytes, c.bytes);

        CBftFile bft;
        ASSERT_TRUE(bft.__Open(package.c_str(), 0)) << ErrorOf(bft);
        EXPECT_STREQ(bft.GetFileName(), c.name);
        // The BER form is read; a length of 0 there means unknown.
        EXPECT_EQ(bft.GetFileLength(), c.bytes.empty() ? CBftFile::unknownLength : c.bytes.size());
        // For EMPTY.DAT the length is unknown at this point, so the size of the data field
        // decides, and that is 0 as well.
        ASSERT_TRUE(bft.__DecodeFile(target.c_str())) << ErrorOf(bft);
        EXPECT_TRUE(bft.__Close());
        EXPECT_EQ(ReadText(target), c.bytes);
        // The cases share these two names; removing both files keeps a result of one case from
        // standing in for the next.
        fs::remove(target);
        fs::remove(package);
    }
}

TEST_F(Bft, EachFormAloneRestoresTheFile)
{
    const std::string data = P("REPORT.DOC"), target = P("back.doc");
    const std::string bytes(1000, 'r');
    WriteText(data, bytes);
    // The bare form carries neither name, length nor user text. Its expected length is therefore
    // unknownLength, and the restored 1000 bytes come from the size of the data field.
    const struct { unsigned short encodings; uint32_t tag; uint32_t length; } forms[] = {
        {CBftFile::encCompact, 11, 1000},
        {CBftFile::encBer, 21, 1000},
        {CBftFile::encText, 31, 1000},
        {CBftFile::encBare, 41, CBftFile::unknownLength},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.encodings);
        const std::string package = P("ONE.BFT");
        // The package of the previous round is still there under the same name, so from the second
        // round on this also covers replacing an existing package.
        ASSERT_TRUE(Pack(package, data, "Per Mario", f.encodings));
        const std::vector<Field> fields = ReadPackage(package);
        // With one encoding chosen the fields are use count, encodings word, one description and
        // data, which puts the description at index 2.
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields[2].tag, f.tag);
        CBftFile bft;
        ASSERT_TRUE(bft.__Open(package.c_str(), 0)) << ErrorOf(bft);
        EXPECT_STREQ(bft.GetFileName(), f.tag == 41 ? "" : "REPORT.DOC");
        EXPECT_STREQ(bft.GetUserText(), f.tag == 41 ? "" : "Per Mario");
        EXPECT_EQ(bft.GetFileLength(), f.length);
        ASSERT_TRUE(bft.__DecodeFile(target.c_str()));
        bft.__Close();
        EXPECT_EQ(ReadText(target), bytes);
    }
}

TEST_F(Bft, DescriptionsAreWrittenAsLaidDown)
{
    // The Build functions need no open package; they work from their arguments and the object's
    // user text, which is still empty here.
    CBftFile bft;
    // Compact: the length in groups of seven bits.
    std::string c = bft.BuildCompact("A.TXT", 300);
    // After the two opening bytes, 80 introduces the name with its length and BE the file's
    // length. Each group but the last has its high bit set: 300 is 2 * 128 + 44, so it is stored
    // as 82 2C.
    EXPECT_EQ(c, Bytes({0x72, 0x80, 0x80, 5}) + "A.TXT" + Bytes({0xBE, 0x82, 0x2C}));
    c = bft.BuildCompact("A.TXT", 0);
    // Zero still takes one group, the single byte 00, rather than no byte at all.
    EXPECT_EQ(c.substr(c.size() - 2), Bytes({0xBE, 0x00}));
    // A name of 300 characters is cut to 256 (two groups for its length).
    c = bft.BuildCompact(std::string(300, 'n').c_str(), 1);
    // 256 is 2 * 128 + 0, hence 82 00. The whole form is 2 opening bytes, 1 for the tag, 2 for the
    // length, the 256 characters and 2 for BE 01.
    EXPECT_EQ(c.substr(2, 3), Bytes({0x80, 0x82, 0x00}));
    EXPECT_EQ(c.size(), 5u + 256 + 2);

    // BER: [30] holds the file's length, the outer element counts the data as well.
    const std::string b = bft.BuildBer("REPORT.DOC", 1000);
    // 84 announces four length bytes, high byte first: 1000 is 3 * 256 + 232. Nothing follows them
    // in the form, because the content of this element is the data itself.
    EXPECT_EQ(b.substr(b.size() - 6), Bytes({0x9E, 0x84, 0, 0, 3, 232}));
    EXPECT_EQ(b.substr(0, 2), Bytes({0x77, 0x84}));
    // The uint8_t casts matter where char is signed: a byte such as E8 would otherwise be widened
    // with ones and spoil the sum.
    const uint32_t outer = (uint8_t(b[2]) << 24) | (uint8_t(b[3]) << 16) | (uint8_t(b[4]) << 8) | uint8_t(b[5]);
    // The 6 bytes of the outer header do not count towards its own length, while the 1000 data
    // bytes that are stored in another field do.
    EXPECT_EQ(outer, b.size() - 6 + 1000);
    // The outer 12 is the 10 characters of the name plus 2 bytes for the inner tag and length. 19
    // is the tag of a GraphicString.
    EXPECT_EQ(b.substr(6, 14), Bytes({0xA0, 12, 0x19, 10}) + "REPORT.DOC");
    // "uncompressed" has 12 characters and is filled to 20 with zero bytes, and 22 adds the inner
    // header. The zeros need an explicit std::string, as a literal would end at the first one.
    EXPECT_NE(b.find(Bytes({0xB8, 22, 0x19, 20}) + "uncompressed" + std::string(8, '\0')), std::string::npos);

    // Text: a user-visible text of 256 characters in lines of 72.
    std::string text;
    // The alphabet repeats every 26 characters and the lines are 72 long, so the lines start with
    // different letters and a swapped or shifted line is noticed.
    for (int i = 0; i < 256; ++i)
        text += char('a' + i % 26);
    bft.SetUserText(text.c_str());
    const std::string t = bft.BuildText("REPORT.DOC", 1000);
    EXPECT_EQ(t.substr(0, 2), "\r\f");
    // 256 characters give three lines of 72 and one of 40. The first of the six CR LF pairs after
    // it ends that line and the other five are empty lines.
    const std::string expected = "\r\f:ADDITIONAL INFORMATION:\r\n:FILE NAME:\r\nREPORT.DOC\r\n:LENGTH:\r\n1000\r\n"
                                 ":USER VISIBLE STRING:\r\n" +
                                 text.substr(0, 72) + "\r\n" + text.substr(72, 72) + "\r\n" + text.substr(144, 72) +
                                 "\r\n" + text.substr(216, 40) + "\r\n\r\n\r\n\r\n\r\n\r\n";
    EXPECT_EQ(t, expected);
}

#if !defined(_WIN32)
// The BER form, with the data after it as its outer length says, read by OpenSSL's
// independent ASN.1 reader.
TEST_F(Bft, BerFormIsReadByAnIndependentReader)
{
    const std::string data = P("REPORT.DOC"), package = P("R.BFT");
    WriteText(data, std::string(1000, '\x11'));
    ASSERT_TRUE(Pack(package, data, "Bilancio"));
    const std::vector<Field> fields = ReadPackage(package);
    ASSERT_EQ(fields.size(), 7u);
    // Field 3 is the BER form and field 6 the data. They have to be joined, since the outer
    // element and [30] both state lengths that reach over the data.
    const std::string der = fields[3].bytes + fields[6].bytes;
    WriteText(P("ber.der"), der);
    // The error stream is merged into the output, so the messages of the openssl program appear in
    // the text checked below. The program must be on the search path for this test to pass.
    const std::string cmd = "openssl asn1parse -inform DER -i -in '" + P("ber.der") + "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe))
        out += buf;
    ASSERT_EQ(pclose(pipe), 0) << out;
    // The reader's outline: offset, header length and length of every element; the strings
    // are taken from the bytes where it says they lie.
    // The outer element ends exactly where the data ends.
    EXPECT_NE(out.find("hl=6 l=" + std::to_string(der.size() - 6) + " cons: appl [ 23 ]"), std::string::npos) << out;
    // The element for the file's length is read as one primitive element with 1000 bytes of
    // content, which are the data bytes.
    EXPECT_NE(out.find("l=1000 prim:  cont [ 30 ]"), std::string::npos) << out;
    std::vector<std::string> strings;
    size_t at = 0;
    // For each string element the search goes back to the start of its line, where the numbers
    // stand. A match on the first line has no line break before it, so the line then starts at 0.
    while ((at = out.find("GRAPHICSTRING", at)) != std::string::npos) {
        const size_t line = out.rfind('\n', at) == std::string::npos ? 0 : out.rfind('\n', at) + 1;
        unsigned offset = 0, depth = 0, header = 0, length = 0;
        // The blank in the format and %u itself skip the padding the outline puts before its
        // numbers. All four must be read; the depth is there only to get past it.
        ASSERT_EQ(sscanf(out.c_str() + line, " %u:d=%u hl=%u l=%u", &offset, &depth, &header, &length), 4);
        // The offset is that of the element's header, so the content begins header bytes later.
        strings.push_back(der.substr(offset + header, length));
        ++at;
    }
    // The strings must come in this order: name, implementation, the padded "uncompressed" and the
    // user text.
    EXPECT_EQ(strings, (std::vector<std::string>{"REPORT.DOC", CBftFile::kImplementation,
                                                 std::string("uncompressed") + std::string(8, '\0'), "Bilancio"}));
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}
#endif

TEST_F(Bft, HandWrittenPackagesAreReadThroughTheChosenForm)
{
    const std::string data = "0123456789";
    // The name has 6 characters and the file's length, 10, fits one group. The name differs from
    // the one in the text form, so GetFileName shows which of the two forms was read.
    const std::string compact = Bytes({0x72, 0x80, 0x80, 6}) + "C.DATA" + Bytes({0xBE, 10});
    const std::string text = TextForm("T EXT . DAT", "10");
    struct Case {
        const char* what;
        std::vector<Field> fields;
        const char* name;
        uint32_t length;
        std::string restored;
    };
    // The encodings word selects the form, whatever else is present. In the BER case 80 after 77
    // leaves the outer length open, A5 with its 2 bytes is the unknown element, and BE is [30] in
    // its constructed form: its 12 bytes are an inner header of 2 and 10 bytes of content, so the
    // file's length is the inner 10. In "no length" the data field has 11 bytes and all of them
    // come back.
    const Case cases[] = {
        // Encodings 4: the text form, though a compact form comes first; the name loses its spaces.
        {"text chosen", {{CBftFile::tagUseCount, Word(2)}, {1, Word(4)}, {11, compact}, {31, text}, {100, data}},
         "TEXT.DAT", 10, data},
        // No encodings field: compact.
        {"no field 1", {{CBftFile::tagUseCount, Word(0)}, {11, compact}, {31, text}, {100, data}}, "C.DATA", 10, data},
        // The data inside the description's field.
        {"data inside", {{1, Word(1)}, {10, compact + data}}, "C.DATA", 10, data},
        {"text with data", {{1, Word(4)}, {30, text + data}}, "TEXT.DAT", 10, data},
        // A user-visible text of 300 characters over eight lines keeps 256.
        {"long user text",
         {{1, Word(4)},
          {31, TextForm("U.TXT", "10", std::vector<std::string>(8, std::string(37, 'u')) )},
          {100, data}},
         "U.TXT", 10, data},
        // A text form without a length: unknown, the whole data field is restored.
        {"no length", {{1, Word(4)}, {31, "\r\f:FILE NAME:\r\nN.TXT\r\n\r\n"}, {100, data + "+"}},
         "N.TXT", CBftFile::unknownLength, data + "+"},
        // BER with a constructed [30] and an unknown element skipped.
        {"ber constructed length",
         {{1, Word(2)},
          {21, Bytes({0x77, 0x80, 0xA0, 5, 0x19, 3}) + "B.X" + Bytes({0xA5, 2, 0x01, 0x02}) + Bytes({0xBE, 12, 0x04, 10})},
          {100, data}},
         "B.X", 10, data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string package = P("HAND.BFT"), target = P("hand.out");
        WritePackage(package, c.fields);
        CBftFile bft;
        ASSERT_TRUE(bft.__Open(package.c_str(), 0)) << ErrorOf(bft);
        EXPECT_STREQ(bft.GetFileName(), c.name);
        EXPECT_EQ(bft.GetFileLength(), c.length);
        // Eight lines of 37 characters hold 296, more than maxUserTextLength, so the text must be
        // cut to exactly 256.
        if (std::string(c.what) == "long user text") {
            EXPECT_EQ(strlen(bft.GetUserText()), 256u);
        }
        ASSERT_TRUE(bft.__DecodeFile(target.c_str())) << ErrorOf(bft);
        bft.__Close();
        EXPECT_EQ(ReadText(target), c.restored);
        // With the target gone, the next case has to create it anew to pass.
        fs::remove(target);
    }
}

TEST_F(Bft, DamagedPackagesGiveANumberedErrorAndWriteNothing)
{
    const std::string data = "0123456789";
    // A sound description for 10 bytes, used where the fault lies in the data field: it opens
    // without error and the fault shows when restoring.
    const std::string ber = CBftFile().BuildBer("R.TXT", 10);
    struct Case {
        const char* what;
        std::vector<Field> fields;
        int openError;     // 0: opens, then the restore fails with restoreError
        // Looked at only when openError is 0. In these cases 22 stands where bytes end before a
        // stated length, such as 4 data bytes for a file of 10, and 23 where a part is absent or
        // malformed.
        int restoreError;
    };
    // Some limits in numbers: 84 7F 00 00 00 claims 2130706432 bytes inside a tiny field. The
    // groups 80 01 would mean 1 with a needless leading zero. 81 80 80 00 is 2097152, a string
    // length in four groups. 9F FF FF FF 7F carries 5 + 28 = 33 bits, and 4294967296 is one more
    // than 32 bits can hold. In "1O" the second character is a letter.
    const Case cases[] = {
        {"no description", {{CBftFile::tagUseCount, Word(0)}, {1, Word(15)}}, 23, 0},
        {"chosen form missing", {{1, Word(2)}, {11, Bytes({0x72, 0x80, 0xBE, 10})}, {100, data}}, 23, 0},
        {"data field missing", {{1, Word(2)}, {21, ber}}, 0, 23},
        {"data cut short", {{1, Word(2)}, {21, ber}, {100, data.substr(0, 4)}}, 0, 22},
        {"ber without [30]", {{1, Word(2)}, {21, Bytes({0x77, 0x80, 0xA0, 5, 0x19, 3}) + "B.X"}, {100, data}}, 23, 0},
        {"ber element past its field",
         {{1, Word(2)}, {21, Bytes({0x77, 0x80, 0xA0, 0x84, 0x7F, 0, 0, 0, 0x19, 3}) + "B.X" + Bytes({0x9E, 10})},
          {100, data}}, 23, 0},
        {"ber string past its element",
         {{1, Word(2)}, {21, Bytes({0x77, 0x80, 0xA0, 5, 0x19, 100}) + "B.X" + Bytes({0x9E, 10})}, {100, data}}, 23, 0},
        {"ber indefinite element", {{1, Word(2)}, {21, Bytes({0x77, 0x80, 0xA0, 0x80, 0x19, 1, 'x', 0, 0, 0x9E, 10})}}, 23, 0},
        {"compact string cut short", {{1, Word(1)}, {11, Bytes({0x72, 0x80, 0x80, 40}) + "SHORT"}, {100, data}}, 22, 0},
        {"compact leading zero group", {{1, Word(1)}, {11, Bytes({0x72, 0x80, 0x80, 0x80, 1, 'x', 0xBE, 10})}}, 23, 0},
        {"compact string length of four groups",
         {{1, Word(1)}, {11, Bytes({0x72, 0x80, 0x80, 0x81, 0x80, 0x80, 0x00})}}, 23, 0},
        {"compact length over 32 bits", {{1, Word(1)}, {11, Bytes({0x72, 0x80, 0xBE, 0x9F, 0xFF, 0xFF, 0xFF, 0x7F})}}, 23, 0},
        {"compact without length", {{1, Word(1)}, {11, Bytes({0x72, 0x80, 0x80, 1, 'x'})}}, 23, 0},
        {"text without its end", {{1, Word(4)}, {31, "\r\f:FILE NAME:\r\nX.TXT\r\n"}, {100, data}}, 23, 0},
        {"text length not a number", {{1, Word(4)}, {31, TextForm("X.TXT", "1O")}, {100, data}}, 23, 0},
        {"text length over 32 bits", {{1, Word(4)}, {31, TextForm("X.TXT", "4294967296")}, {100, data}}, 23, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string package = P("BAD.BFT"), target = P("bad.out");
        WritePackage(package, c.fields);
        // The target exists beforehand, so a restore that opened it for writing before finding the
        // fault would be noticed.
        WriteText(target, "the file that was there");
        CBftFile bft;
        if (c.openError) {
            EXPECT_FALSE(bft.__Open(package.c_str(), 0));
            EXPECT_EQ(ErrorOf(bft), c.openError);
            EXPECT_FALSE(bft.IsOpen());
            // After a failed open, restoring must fail too and must not touch the target.
            EXPECT_FALSE(bft.__DecodeFile(target.c_str()));
        } else {
            ASSERT_TRUE(bft.__Open(package.c_str(), 0)) << ErrorOf(bft);
            EXPECT_FALSE(bft.__DecodeFile(target.c_str()));
            EXPECT_EQ(ErrorOf(bft), c.restoreError);
            bft.__Close();
        }
        // The file that was there stays as it was, and no scratch file is left.
        EXPECT_EQ(Listing(), (std::vector<std::string>{"BAD.BFT", "bad.out"}));
        EXPECT_EQ(ReadText(target), "the file that was there");
        fs::remove(package);
    }

    // Not a package at all.
    CBftFile bft;
    // One object goes through all the failed opens that follow, so each of them has to leave it
    // closed, ready for another __Open, and with the error of the latest call.
    WriteText(P("TEXT.BFT"), "just text, no tagged file");
    EXPECT_FALSE(bft.__Open(P("TEXT.BFT").c_str(), 0));
    EXPECT_EQ(ErrorOf(bft), 14);
    // A proper tagged file with a different outer tag gets the same error, 14, as a text file and
    // a missing one.
    WritePackage(P("FAX.BFT"), {{1, Word(1)}}, 0xF0434F44);
    EXPECT_FALSE(bft.__Open(P("FAX.BFT").c_str(), 0));
    EXPECT_EQ(ErrorOf(bft), 14);
    EXPECT_FALSE(bft.__Open(P("MISSING.BFT").c_str(), 0));
    EXPECT_EQ(ErrorOf(bft), 14);
    // Only the extension BFT is a package.
    for (int create : {0, 1}) {
        EXPECT_FALSE(bft.__Open(P("PAGE.FAX").c_str(), create));
        EXPECT_EQ(ErrorOf(bft), 24);
        EXPECT_FALSE(bft.IsOpen());
    }
    // The extension is refused before anything is created, also for create = 1.
    EXPECT_FALSE(fs::exists(P("PAGE.FAX")));
}

TEST_F(Bft, RestoredNamesStayInTheChosenFolder)
{
    // What remains is the part after the last slash, backslash or drive colon, without control
    // characters and the characters < > \" | ? *; a remaining \"..\" becomes empty. Blanks stay,
    // unlike in a name read from the text form. New entries must keep to 125 characters, because
    // the BER bytes below state the name's size plus 2 in a single length byte, which reaches 127.
    const struct { std::string stored; const char* safe; } names[] = {
        {"..\\..\\WINDOWS\\WIN.INI", "WIN.INI"},
        {"../../etc/passwd", "passwd"},
        {"C:AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"a<b>c\"d|e?f*g.txt", "abcdefg.txt"},
        {std::string("tab\there\x01.txt"), "tabhere.txt"},
        {"..", ""},
        {"dir\\..", ""},
        {"plain name.doc", "plain name.doc"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.stored);
        EXPECT_EQ(std::string(CBftFile::SafeFileName(n.stored.c_str())), n.safe);
        // The same through a package: the BER form holds the name as given.
        std::string ber = Bytes({0x77, 0x80, 0xA0, int(n.stored.size() + 2), 0x19, int(n.stored.size())}) + n.stored +
                          Bytes({0x9E, 1});
        // The stated file length of 1 matches the single data byte.
        WritePackage(P("NAME.BFT"), {{1, Word(2)}, {21, ber}, {100, "x"}});
        CBftFile bft;
        ASSERT_TRUE(bft.__Open(P("NAME.BFT").c_str(), 0)) << ErrorOf(bft);
        EXPECT_STREQ(bft.GetFileName(), n.safe);
    }
}

TEST_F(Bft, PackagingReadsTheFileOnlyAndLeavesNoPartialPackage)
{
    // A read-only data file is packaged.
    const std::string data = P("LOCKED.TXT"), package = P("LOCKED.BFT");
    // Opening the data file for writing as well would fail on a read-only file, so success here
    // shows that packaging asks for reading alone.
    WriteText(data, "read only");
#if defined(_WIN32)
    SetFileAttributesA(data.c_str(), FILE_ATTRIBUTE_READONLY);
#else
    chmod(data.c_str(), 0444);
#endif
    EXPECT_TRUE(Pack(package, data));
    {
        CBftFile bft;
        ASSERT_TRUE(bft.__Open(package.c_str(), 0));
        EXPECT_STREQ(bft.GetFileName(), "LOCKED.TXT");
    }
#if defined(_WIN32)
    SetFileAttributesA(data.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    // Write permission is given back before the folder is cleared.
    chmod(data.c_str(), 0644);
#endif

    // A data file that cannot be read leaves the package that was there as it was.
    const std::string before = ReadText(package);
    CBftFile bft;
    // Opening an existing package with create = 1 does not empty it, as the new content goes to a
    // scratch file first.
    ASSERT_TRUE(bft.__Open(package.c_str(), 1));
    EXPECT_FALSE(bft.__EncodeFile(P("NONE.TXT").c_str()));
    // The failure is of the kind file, not a numbered error, so ErrorOf would give -1 here.
    EXPECT_EQ(bft.m_error.m_nKind, CGlbExc::file);
    bft.__Close();
    EXPECT_EQ(ReadText(package), before);
    // Created and closed without a data file: no package.
    ASSERT_TRUE(bft.__Open(P("EMPTY.BFT").c_str(), 1));
    bft.__Close();
    // Neither EMPTY.BFT nor a scratch file of the two abandoned packages may appear.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"LOCKED.BFT", "LOCKED.TXT"}));
}

TEST_F(Bft, UseCountIsKept)
{
    const std::string data = P("D.TXT"), package = P("USE.BFT");
    WriteText(data, "counted");
    ASSERT_TRUE(Pack(package, data));
    {
        CBftFile bft;
        ASSERT_TRUE(bft.__Open(package.c_str(), 0));
        EXPECT_EQ(bft.GetUseCount(), 0);
        // This changes the count in the object; the field in the package is written by __Close,
        // which is why its result is checked next.
        bft.SetUseCount(3);
        EXPECT_TRUE(bft.__Close());
    }
    CBftFile bft;
    ASSERT_TRUE(bft.__Open(package.c_str(), 0));
    EXPECT_EQ(bft.GetUseCount(), 3);
    ASSERT_TRUE(bft.__DecodeFile(P("again.txt").c_str()));
    bft.__Close();
    EXPECT_EQ(ReadText(P("again.txt")), "counted");
    // The package's first field is the use count. Restoring the data above also shows that writing
    // the count did not disturb the rest.
    EXPECT_EQ(ReadPackage(package)[0].bytes, Word(3));
    // A count set on a package being created is stored too.
    CBftFile created;
    ASSERT_TRUE(created.__Open(P("NEW.BFT").c_str(), 1));
    // The count is set between __Open and __EncodeFile, since closing clears it in the object.
    created.SetUseCount(1);
    ASSERT_TRUE(created.__EncodeFile(data.c_str()));
    ASSERT_TRUE(created.__Close());
    EXPECT_EQ(ReadPackage(P("NEW.BFT"))[0].bytes, Word(1));
}

// A package from elsewhere may carry fields of its own, before or between the header fields:
// the count is read from its field and written back into that same field, and every other
// field stays as it was.
TEST_F(Bft, UseCountFieldIsFoundWhereverItStands)
{
    const std::string data = "0123456789";
    const std::string compact = Bytes({0x72, 0x80, 0x80, 6}) + "C.DATA" + Bytes({0xBE, 10});
    // The stored count is 7 rather than 0, so a reader that misses the field and keeps its
    // starting value fails the test.
    const Field unknown{0x30000005, "xyz"}, count{CBftFile::tagUseCount, Word(7)};
    const Field encodings{1, Word(1)}, form{11, compact}, body{100, data};
    // The last layout puts the count behind the data, so the search for it cannot stop at the
    // description or at the data field.
    const std::vector<Field> layouts[] = {
        {unknown, count, encodings, form, body},
        {count, unknown, encodings, form, body},
        {unknown, encodings, form, body, count},
    };
    for (const auto& fields : layouts) {
        // The difference of the two pointers is the index of the layout, which names the failing
        // one.
        SCOPED_TRACE(&fields - layouts);
        const std::string package = P("ELSE.BFT");
        WritePackage(package, fields);
        {
            CBftFile bft;
            ASSERT_TRUE(bft.__Open(package.c_str(), 0)) << ErrorOf(bft);
            EXPECT_EQ(bft.GetUseCount(), 7);
            EXPECT_STREQ(bft.GetFileName(), "C.DATA");
            bft.SetUseCount(8);
            EXPECT_TRUE(bft.__Close());
        }
        // The expected result is the original list with only the count replaced, so a moved, added
        // or resized field also counts as a failure.
        std::vector<Field> expected = fields;
        for (Field& f : expected)
            if (f.tag == CBftFile::tagUseCount)
                f.bytes = Word(8);
        const std::vector<Field> stored = ReadPackage(package);
        ASSERT_EQ(stored.size(), expected.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].tag, expected[i].tag) << i;
            EXPECT_EQ(stored[i].bytes, expected[i].bytes) << i;
        }
        CBftFile again;
        ASSERT_TRUE(again.__Open(package.c_str(), 0));
        EXPECT_EQ(again.GetUseCount(), 8);
        ASSERT_TRUE(again.__DecodeFile(P("else.out").c_str()));
        again.__Close();
        EXPECT_EQ(ReadText(P("else.out")), data);
    }
}

#if defined(_WIN32)
#include "jobwindow.h"

TEST_F(Bft, CancelLeavesNeitherPackageNorTarget)
{
    const std::string data = P("BIG.DAT");
    // 100000 bytes take many blocks, which leaves the copy unfinished when the cancel is noticed
    // after a block.
    WriteText(data, std::string(100000, 'c'));
    // Packed without a job window, so it completes and serves as the package for the restore
    // below.
    ASSERT_TRUE(Pack(P("GOOD.BFT"), data));
    const HWND cancel = vltest::CreateAnsweringWindow("ridarezu_jobstatus_IsCancelled");
    ASSERT_TRUE(cancel);
    {
        CBftFile bft;
        bft.SetJobWnd(cancel);
        ASSERT_TRUE(bft.__Open(P("CUT.BFT").c_str(), 1));
        PostMessageA(cancel, WM_NULL, 0, 0);   // the job is asked while messages are pumped
        EXPECT_FALSE(bft.__EncodeFile(data.c_str()));
        // A cancel makes the call return 0 but leaves the error kind at none; callers tell it from
        // a real failure this way.
        EXPECT_EQ(bft.m_error.m_nKind, CGlbExc::none);   // a cancel
        bft.__Close();
    }
    {
        CBftFile bft;
        ASSERT_TRUE(bft.__Open(P("GOOD.BFT").c_str(), 0));
        bft.SetJobWnd(cancel);
        PostMessageA(cancel, WM_NULL, 0, 0);
        EXPECT_FALSE(bft.__DecodeFile(P("target.dat").c_str()));
        EXPECT_EQ(bft.m_error.m_nKind, CGlbExc::none);
    }
    DestroyWindow(cancel);
    // CUT.BFT, target.dat and any scratch file must be absent, while the data file and the
    // finished package remain.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"BIG.DAT", "GOOD.BFT"}));
}
#endif
