// Cover sheet data: cover sheet files written by hand read field by field, the fields kept
// in a job file's cover container, the changed flag, and damaged files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratchdir.h"
#include "coversheet.h"
#include "taggedfile.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// One field to be written: its tag and raw bytes. The tests list fields as plain numbers and
// bytes, so a cover sheet file can be built without CCoverSheetData::WriteFields, and Load is
// checked against data it did not produce itself.
struct Field
{
    uint32_t tag;
    std::string bytes;
};

// Wraps the fields in one container: each is created, filled and left before the next, so they
// become siblings. An ASSERT here ends this helper alone; the calling test runs on.
void WriteContainer(CTaggedFile& f, uint32_t tag, const std::vector<Field>& fields)
{
    // The container is created with size 0, as its length is not known yet; leaving it at the end
    // stores the real size.
    ASSERT_TRUE(f.CreateField(tag, 0));
    for (const Field& field : fields) {
        ASSERT_TRUE(f.CreateField(field.tag, uint32_t(field.bytes.size())));
        // An empty field is just its tag and a size of 0, with nothing to write.
        if (!field.bytes.empty())
            ASSERT_EQ(f.Write(field.bytes.data(), unsigned(field.bytes.size())), field.bytes.size());
        ASSERT_TRUE(f.AscendField());
    }
    ASSERT_TRUE(f.AscendField());
}

class CoverSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = vltest::MakeScratchDir("vlcvr");
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string P(const char* name) const { return (dir / name).string(); }
    // Returns the full path, ready for Load. Checks are EXPECT because ASSERT needs a function
    // returning void. A different outer tag gives a well-formed file that is no cover sheet.
    std::string WriteCvr(const char* name, const std::vector<Field>& fields, uint32_t outer = CCoverSheetData::tagCoverSheet)
    {
        const std::string path = P(name);
        CTaggedFile f;
        EXPECT_TRUE(f.Open(path.c_str(), 1));
        WriteContainer(f, outer, fields);
        EXPECT_TRUE(f.Close());
        return path;
    }
    fs::path dir;
};

}  // namespace

TEST_F(CoverSheet, FileWrittenByHandIsReadFieldByField)
{
    // The unknown tag stands mid-list, so the fields after it show that skipping lands on the next
    // one. The memo is joined from pieces because a literal alone would end at its zero. Field 30
    // has no bytes: its presence is enough to set the flag.
    const std::string path = WriteCvr("STANDARD.CVR", {
        {0x10000000, "LOGO.BMP"},
        {0x1000000A, "C:\\ELSEWHERE\\OLD.CVR"},
        {0x10000014, "Mario Rossi"},
        {0x10000015, "Rossi S.p.A."},
        {0x10000016, "Ufficio vendite"},
        {0x10000017, "+39 02 1234567"},
        {0x12345678, "unknown field, skipped"},
        {0x10000018, "Anna Bianchi"},
        {0x10000019, "Offerta"},
        {0x1000001A, std::string("Prima riga\r\n\tSeconda riga") + '\0' + "after a zero"},
        {0x1000001B, "0212345678"},
        {30, ""},
    });
    CCoverSheetData d;
    ASSERT_TRUE(d.Load(path.c_str())) << d.GetLastError();
    // Keeps the trailing separator, so the bare logo name can be appended directly.
    const std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
    EXPECT_EQ(d.GetLogoPath(), folder + "LOGO.BMP");
    // The path given to Load wins over the one stored in field 0x1000000A.
    EXPECT_STREQ(d.GetCoverFilePath(), path.c_str());
    EXPECT_STREQ(d.GetRecipientName(), "Mario Rossi");
    EXPECT_STREQ(d.GetRecipientCompany(), "Rossi S.p.A.");
    EXPECT_STREQ(d.GetSender(), "Ufficio vendite");
    EXPECT_STREQ(d.GetCallbackNumber(), "+39 02 1234567");
    EXPECT_STREQ(d.GetCCText(), "Anna Bianchi");
    EXPECT_STREQ(d.GetSubject(), "Offerta");
    EXPECT_STREQ(d.GetMemo(), "Prima riga\r\n\tSeconda riga");
    EXPECT_STREQ(d.GetRecipientFaxNumber(), "0212345678");
    EXPECT_EQ(d.GetFlag(), 1);
    EXPECT_EQ(d.IsChanged(), 0);

    // A logo with a folder is kept as it is; a file holding only the logo.
    const std::string only = WriteCvr("ONLY.CVR", {{0x10000000, "D:\\LOGHI\\DITTA.PCX"}});
    // The same object is loaded again: the memo and flag of the first file must not survive.
    ASSERT_TRUE(d.Load(only.c_str()));
    EXPECT_STREQ(d.GetLogoPath(), "D:\\LOGHI\\DITTA.PCX");
    EXPECT_STREQ(d.GetMemo(), "");
    EXPECT_EQ(d.GetFlag(), 0);
}

TEST_F(CoverSheet, FieldsRoundTripThroughAJobFile)
{
    CCoverSheetData d;
    d.SetLogoPath("C:\\VELLORA\\DATA\\LOGO.FAX");
    d.SetRecipientName("Luca Verdi");
    d.SetRecipientCompany("Verdi & Figli");
    d.SetRecipientFaxNumber(":0612345");
    d.SetSender("Giulia");
    d.SetCallbackNumber("555 0101");
    d.SetSubject("Preventivo n. 7");
    d.SetFlag(1);
    d.SetPageCount(4);
    // Job file: the job container, a field before the cover container, the cover data.
    const std::string job = P("QX000001.SCH");
    {
        CTaggedFile f;
        ASSERT_TRUE(f.Open(job.c_str(), 1));
        ASSERT_TRUE(f.CreateField(0xF04E5254, 0));
        // This tag equals tagRecipientCompany, but the field lies outside the cover container, so
        // "X.CV" must not turn up as the company.
        ASSERT_TRUE(f.CreateField(0x10000015, 4));
        ASSERT_EQ(f.Write("X.CV", 4), 4u);
        ASSERT_TRUE(f.AscendField());
        ASSERT_TRUE(f.CreateField(0xF000001E, 0));
        // WriteFields adds its fields to whichever field is open; creating and leaving the
        // container is the caller's job.
        ASSERT_TRUE(d.WriteFields(f));
        ASSERT_TRUE(f.AscendField());
        ASSERT_TRUE(f.AscendField());
        ASSERT_TRUE(f.Close());
    }
    CTaggedFile f;
    ASSERT_TRUE(f.Open(job.c_str(), 0));
    uint32_t tag = 0, size = 0;
    // Enters the job container, then steps in and out of the field before the cover data, so that
    // the third descent reaches the cover container.
    ASSERT_TRUE(f.DescendField(&tag, &size));
    ASSERT_TRUE(f.DescendField(&tag, &size));
    ASSERT_TRUE(f.AscendField());
    ASSERT_TRUE(f.DescendField(&tag, &size));
    ASSERT_EQ(tag, 0xF000001Eu);
    // The fields in their order; the empty memo and CC text write nothing.
    std::vector<uint32_t> tags;
    const uint32_t start = f.GetPosition();
    // DescendField fails at the end of the cover container, which ends the loop with that
    // container still open.
    while (f.DescendField(&tag, &size)) {
        tags.push_back(tag);
        f.AscendField();
    }
    EXPECT_EQ(tags, (std::vector<uint32_t>{0x10000000, 0x10000014, 0x10000015, 0x10000016, 0x10000017, 0x10000019,
                                           0x1000001B, 30}));
    // Back to the first cover field, still inside the container, whose end is where ReadFields
    // stops.
    f.Seek(int32_t(start), 0);
    CCoverSheetData back;
    // No memo field is in the file to overwrite this text, so it disappears only if ReadFields
    // resets first.
    back.SetMemo("stale");
    ASSERT_TRUE(back.ReadFields(f));
    f.Close();
    EXPECT_STREQ(back.GetLogoPath(), d.GetLogoPath());
    EXPECT_STREQ(back.GetRecipientName(), "Luca Verdi");
    EXPECT_STREQ(back.GetRecipientCompany(), "Verdi & Figli");
    EXPECT_STREQ(back.GetRecipientFaxNumber(), ":0612345");
    EXPECT_STREQ(back.GetSender(), "Giulia");
    EXPECT_STREQ(back.GetCallbackNumber(), "555 0101");
    EXPECT_STREQ(back.GetSubject(), "Preventivo n. 7");
    EXPECT_STREQ(back.GetMemo(), "");
    EXPECT_EQ(back.GetFlag(), 1);
    EXPECT_EQ(back.GetPageCount(), 0);   // not stored
    EXPECT_EQ(back.IsChanged(), 0);
}

TEST_F(CoverSheet, ChangedFlagFollowsTheTexts)
{
    CCoverSheetData d;
    EXPECT_EQ(d.IsChanged(), 0);
    d.SetRecipientName("  Mario Rossi  ");
    EXPECT_STREQ(d.GetRecipientName(), "Mario Rossi");
    EXPECT_EQ(d.IsChanged(), 1);
    d.SetChanged(0);
    d.SetRecipientName("Mario Rossi  ");   // the same once trimmed
    // Empty over empty, and null over an empty memo, count as no change.
    d.SetRecipientCompany("");
    d.SetMemo(nullptr);
    EXPECT_EQ(d.IsChanged(), 0);
    d.SetRecipientCompany("\tRossi ");
    EXPECT_STREQ(d.GetRecipientCompany(), "Rossi");
    EXPECT_EQ(d.IsChanged(), 1);
    d.SetChanged(0);
    d.SetSender(" Sender ");   // only name and company are trimmed
    EXPECT_STREQ(d.GetSender(), " Sender ");
    EXPECT_EQ(d.IsChanged(), 1);

    d.SetFlag(1);
    d.SetPageCount(3);
    d.Reset();
    EXPECT_STREQ(d.GetRecipientName(), "");
    EXPECT_EQ(d.IsChanged() + d.GetFlag() + d.GetPageCount(), 0);
    d.SetPageCount(3);
    d.Clear();
    EXPECT_EQ(d.IsChanged(), 1);
    EXPECT_EQ(d.GetPageCount(), 0);

    CCoverSheetData other;
    other.SetSubject("Copia");
    other.SetFlag(1);
    // Cleared after SetSubject had set it, so the 0 expected in the copy can be told from the 1
    // that Clear leaves.
    other.SetChanged(0);
    other.SetPageCount(9);
    // The other's memo is empty, so this text must go rather than be kept.
    d.SetMemo("goes");
    d.CopyFrom(&other);
    EXPECT_STREQ(d.GetSubject(), "Copia");
    EXPECT_STREQ(d.GetMemo(), "");
    EXPECT_EQ(d.GetFlag(), 1);
    EXPECT_EQ(d.IsChanged(), 0);   // the other's changed flag
    EXPECT_EQ(d.GetPageCount(), 0);
    // A null source leaves the data alone, without even clearing it.
    d.CopyFrom(nullptr);
    EXPECT_STREQ(d.GetSubject(), "Copia");
}

TEST_F(CoverSheet, DamagedFilesAreRefusedAndLeaveTheDataReset)
{
    const std::string good = WriteCvr("GOOD.CVR", {{0x10000014, "Mario"}, {0x1000001A, "memo"}});
    std::string bytes = vltest::ReadText(good);
    // Leaves one byte of "memo" while the stored sizes still claim all four.
    vltest::WriteText(P("CUT.CVR"), bytes.substr(0, bytes.size() - 3));
    // A text field that claims more than its container holds.
    std::string inner = bytes;
    // A field starts with a 4-byte tag and a 4-byte size, low byte first. The container's head
    // takes bytes 0 to 7, the name's head 8 to 15, "Mario" 16 to 20, and the memo's head 21 to 28.
    // Byte 28 is thus the top byte of the memo's size, which goes from 4 to 0x40000004. Changing
    // the name or the field order moves this offset.
    inner[16 + 8 + 4] = char(0x40);
    vltest::WriteText(P("INNER.CVR"), inner);
    vltest::WriteText(P("TEXT.CVR"), "Mario Rossi, not a tagged file");
    // Sound fields under another outer tag: the refusal must come from the outermost tag.
    WriteCvr("FAX.CVR", {{0x10000014, "Mario"}}, 0xF0434F44);
    const struct { const char* name; unsigned error; } cases[] = {
        {"MISSING.CVR", 14}, {"TEXT.CVR", 23}, {"FAX.CVR", 23}, {"CUT.CVR", 23}, {"INNER.CVR", 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCoverSheetData d;
        // Loading a good file first gives the failing Load something to reset; on a new object the
        // empty texts would prove nothing.
        ASSERT_TRUE(d.Load(good.c_str()));
        EXPECT_FALSE(d.Load(P(c.name).c_str()));
        EXPECT_EQ(d.GetLastError(), c.error);
        EXPECT_STREQ(d.GetRecipientName(), "");
        EXPECT_STREQ(d.GetCoverFilePath(), "");
    }
    // Neither the successful nor the failed loads may alter the file on disk.
    EXPECT_EQ(vltest::ReadText(good), bytes);
}
