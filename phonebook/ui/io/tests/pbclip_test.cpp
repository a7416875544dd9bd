// The record line and the private clipboard block: what is written, what readers take, and
// blocks from other programs that do not hold what they claim.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "pbclipblock.h"

namespace {

// Checks the two forms in which phone-book entries travel: the quoted record line and the
// clipboard block that holds several such lines. The record tests build a line from a filled entry
// or take one from a table, read it into an entry and compare the fields. The block tests parse
// what Build made, then blocks put together by hand with Put32, so that offsets, counts and sizes
// can disagree with the real contents. The last test covers the plain text made for one entry.
void Fill(CPhoneEntryItem& entry, const char* first, const char* last, const char* company, const char* fax,
          const char* voice, const char* comments, int polling)
{
    entry.SetFirstName(first);
    entry.SetLastName(last);
    entry.SetCompany(company);
    entry.SetFaxNumber(fax);
    entry.SetVoiceNumber(voice);
    entry.SetComments(comments);
    entry.SetPolling(polling);
}

// Copied bytewise because an offset into the block need not be aligned for a 32-bit read. The
// caller keeps offset + 4 within the block.
uint32_t At32(const unsigned char* block, size_t offset)
{
    uint32_t value;
    memcpy(&value, block + offset, 4);
    return value;
}

void Put32(std::vector<unsigned char>& block, size_t offset, uint32_t value)
{
    memcpy(block.data() + offset, &value, 4);
}

}  // namespace

TEST(RecordLine, WritesSevenQuotedFieldsAndReadsThemBack)
{
    CPhoneEntryItem entry;
    Fill(entry, "Ann", "O'Hara, Jr.", "Say \"Hi\" Ltd", "+1 555 0100", "555-0101", "call \"after\" 5, not before", 1);
    // These three fields are set to show that Build leaves them out: the expected line ends after
    // the polling flag.
    entry.SetCoversheet("cover.cvr");
    entry.SetPollingPassword("secret");
    entry.SetUsePollingPasswordFlag(1);
    const CString line = CPhoneRecordLine::Build(entry);
    // Each field is quoted, so the comma in the last name does not split it, and a quote inside a
    // field is written twice.
    EXPECT_STREQ(line, "\"Ann\",\"O'Hara, Jr.\",\"Say \"\"Hi\"\" Ltd\",\"+1 555 0100\",\"555-0101\","
                       "\"call \"\"after\"\" 5, not before\",\"1\"");

    CPhoneEntryItem back;
    // Filled beforehand so that the checks at the end prove that Read clears what the line lacks,
    // and does not merely leave a new entry's defaults.
    back.SetCoversheet("left over");
    back.SetPollingPassword("left over");
    back.SetUsePollingPasswordFlag(1);
    CPhoneRecordLine::Read(line, back);
    EXPECT_STREQ(back.GetFirstName(), "Ann");
    EXPECT_STREQ(back.GetLastName(), "O'Hara, Jr.");
    EXPECT_STREQ(back.GetCompany(), "Say \"Hi\" Ltd");
    EXPECT_STREQ(back.GetFaxNumber(), "+1 555 0100");
    EXPECT_STREQ(back.GetVoiceNumber(), "555-0101");
    EXPECT_STREQ(back.GetComments(), "call \"after\" 5, not before");
    EXPECT_EQ(back.GetPolling(), 1);
    // What the line does not carry is empty in the entry read from it.
    EXPECT_STREQ(back.GetCoversheet(), "");
    EXPECT_STREQ(back.GetPollingPassword(), "");
    EXPECT_EQ(back.GetUsePollingPasswordFlag(), 0);
}

TEST(RecordLine, ReadsShortPlainAndOddLines)
{
    // Fields may come with or without quotes, and blanks around a quoted name are dropped. Polling
    // is reduced to 0 or 1 by its leading digits: "12abc" gives 12 and so 1, while "yes" has none
    // and gives 0.
    struct Case {
        const char* line;
        const char* first;
        const char* last;
        const char* company;
        const char* comments;
        int polling;
    } cases[] = {
        {"\"  Bob \",\"Brown\"", "Bob", "Brown", "", "", 0},           // missing fields are empty
        {"Carl,Cole,Acme,1,2,plain words,1", "Carl", "Cole", "Acme", "plain words", 1},
        {"a,b,c,d,e,f,0", "a", "b", "c", "f", 0},
        {"a,b,c,d,e,f,", "a", "b", "c", "f", 0},                       // empty polling field
        {"a,b,c,d,e,f,yes", "a", "b", "c", "f", 0},                    // no leading digits
        {"a,b,c,d,e,f,12abc", "a", "b", "c", "f", 1},                  // leading digits count
        {"a,b,c,d,e,\"x\"\"y\",1", "a", "b", "c", "x\"y", 1},
        {"", "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CPhoneEntryItem entry;
        CPhoneRecordLine::Read(c.line, entry);
        EXPECT_STREQ(entry.GetFirstName(), c.first);
        EXPECT_STREQ(entry.GetLastName(), c.last);
        EXPECT_STREQ(entry.GetCompany(), c.company);
        EXPECT_STREQ(entry.GetComments(), c.comments);
        EXPECT_EQ(entry.GetPolling(), c.polling);
    }
}

// The block starts with three 32-bit values: total size, number of texts and offset of the table.
// The table holds one 32-bit offset per text, counted from the start of the block, and the
// NUL-terminated texts follow.
TEST(ClipBlock, LaysOutHeaderTableAndTexts)
{
    CStringArray lines;
    lines.Add("\"A\",\"One\"");
    lines.Add("");
    lines.Add("\"C\",\"Three\"");
    uint32_t size = 0;
    unsigned char* block = CPhoneClipBlock::Build(lines, size);
    ASSERT_NE(block, nullptr);
    // Lengths with their NULs: 9 + 1, 0 + 1 and 11 + 1, so 23 bytes. With the 12-byte header and
    // 12-byte table the size is 47, and the texts start at 24, 34 and 35.
    const uint32_t texts = 10 + 1 + 12;
    EXPECT_EQ(size, 12u + 4 * 3 + texts);
    EXPECT_EQ(At32(block, 0), size);
    EXPECT_EQ(At32(block, 4), 3u);
    EXPECT_EQ(At32(block, 8), 12u);
    EXPECT_EQ(At32(block, 12), 24u);   // the first text follows the table
    EXPECT_EQ(At32(block, 16), 24u + 10);
    EXPECT_EQ(At32(block, 20), 24u + 11);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 24), "\"A\",\"One\"");
    // The last text's NUL is counted in the size and is the block's final byte.
    EXPECT_EQ(block[size - 1], 0);

    CStringArray back;
    ASSERT_EQ(CPhoneClipBlock::Parse(block, size, back), 1);
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_STREQ(back[0], "\"A\",\"One\"");
    EXPECT_STREQ(back[1], "");
    EXPECT_STREQ(back[2], "\"C\",\"Three\"");
    // The block belongs to the caller, who releases it with free.
    free(block);
}

// A reader follows the table wherever it lies and takes the texts at their offsets, in any
// order, without relying on the total size.
TEST(ClipBlock, ReadsWhatTheTableSaysNotTheTotal)
{
    std::vector<unsigned char> block(64, 0);
    Put32(block, 0, 9999);   // a wrong total
    Put32(block, 4, 2);
    Put32(block, 8, 40);     // the table after the texts
    // The first table entry points to the later text, so the order of the lines must come from the
    // table and not from the positions in memory.
    Put32(block, 40, 30);
    Put32(block, 44, 20);
    // The lengths 7 and 6 include the NUL, which Parse needs to find the end of each text.
    memcpy(block.data() + 20, "second", 7);
    memcpy(block.data() + 30, "first", 6);
    CStringArray lines;
    ASSERT_EQ(CPhoneClipBlock::Parse(block.data(), block.size(), lines), 1);
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_STREQ(lines[0], "first");
    EXPECT_STREQ(lines[1], "second");
}

TEST(ClipBlock, RefusesBlocksThatReachOutsideThemselves)
{
    // The two large counts matter for 32-bit arithmetic: 0x40000000 * 4 wraps to 0, and 12 +
    // 0xFFFFFFFF * 4 wraps to 8, so a wrapped table end would seem to lie inside the 32 bytes.
    // Offset 32 is the first byte past the block.
    struct Case {
        const char* what;
        uint32_t count, table, offset;
        size_t size;
        bool terminated;
    } cases[] = {
        {"shorter than the header", 0, 12, 0, 11, true},
        {"table beyond the block", 1, 200, 16, 32, true},
        {"count larger than the table room", 0x40000000, 12, 16, 32, true},
        {"count wrapping the table size", 0xFFFFFFFF, 12, 16, 32, true},
        {"text offset beyond the block", 1, 12, 32, 32, true},
        {"text without its NUL", 1, 12, 16, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At least 16 bytes are allocated so that the header can be written even for the 11-byte
        // case; Parse is still told c.size. The fill of 'x' leaves no chance NUL behind the
        // header.
        std::vector<unsigned char> block(std::max<size_t>(c.size, 16), 'x');
        Put32(block, 0, (uint32_t)c.size);
        Put32(block, 4, c.count);
        Put32(block, 8, c.table);
        if (c.size >= 16)
            Put32(block, 12, c.offset);
        // A final NUL would end a text that starts inside the block, so in these cases the refusal
        // has to come from the fault named in the row.
        if (c.terminated)
            block[block.size() - 1] = 0;
        CStringArray lines;
        // A refused block must also empty the caller's array, so that old lines are not taken for
        // its contents.
        lines.Add("kept from before");
        EXPECT_EQ(CPhoneClipBlock::Parse(block.data(), c.size, lines), 0);
        EXPECT_EQ(lines.GetSize(), 0);
    }
    CStringArray lines;
    // A null block is refused whatever size is claimed for it.
    EXPECT_EQ(CPhoneClipBlock::Parse(nullptr, 100, lines), 0);
    // An empty block of the right form is no error.
    std::vector<unsigned char> empty(12, 0);
    // The count stays 0 from the fill. The table offset 12 equals the size, which is accepted
    // because there are no table entries to read.
    Put32(empty, 0, 12);
    Put32(empty, 8, 12);
    EXPECT_EQ(CPhoneClipBlock::Parse(empty.data(), empty.size(), lines), 1);
    EXPECT_EQ(lines.GetSize(), 0);
}

TEST(ClipBlock, PlainTextOfAnEntry)
{
    CPhoneEntryItem entry;
    Fill(entry, "Ann", "Lee", "Acme", "555-0100", "555-0101", "morning", 0);
    // The labels come from the caller and Build adds the colon. An empty line closes the entry,
    // which keeps several entries apart when their texts are joined.
    EXPECT_STREQ(CPhoneClipBlock::BuildText(entry, "Fax #", "Voice #", "Comments"),
                 "Ann Lee\r\nAcme\r\nFax #: 555-0100\r\nVoice #: 555-0101\r\nComments: morning\r\n\r\n");
}
