// Merging arriving entries into a phone book, and reading text files of record lines.
#include <gtest/gtest.h>

#include <algorithm>

#include <afxfile.h>

#include <fstream>
#include <string>
#include <vector>

#include "pbclipblock.h"
#include "pbmerge.h"
#include "scratchdir.h"

namespace {

CPhoneEntryItem* NewEntry(const char* first, const char* last, const char* fax = "")
{
    CPhoneEntryItem* entry = new CPhoneEntryItem;
    entry->SetFirstName(first);
    entry->SetLastName(last);
    entry->SetFaxNumber(fax);
    return entry;
}

// The entries of a phone book as "first last/fax" texts, by record ID.
std::vector<std::string> Entries(CPhoneBuffer& book)
{
    std::vector<std::string> texts;
    for (unsigned id = 1; id < 0x10000; ++id) {
        CPhoneRecordItem* record = book.GetRecord((unsigned short)id);
        if (record != nullptr && record->IsEntry()) {
            CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(record);
            texts.push_back(std::string(entry->GetName(0)) + "/" + std::string(entry->GetFaxNumber()));
        }
    }
    return texts;
}

class MergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ann = NewEntry("Ann", "Lee", "old");
        ann->SetCoversheet("ann.cvr");
        book.AddRecord(ann);
        book.AddRecord(NewEntry("Bob", "Ray", "bob"));
        group = new CPhoneGroupItem;
        group->SetName("Friends");
        group->AppendMember(ann->GetRecordID());
        book.AddRecord(group);
        book.SetEdited(0);
    }
    CPhoneBuffer book;
    CPhoneEntryItem* ann = nullptr;
    CPhoneGroupItem* group = nullptr;
};

}  // namespace

// "Yes" replaces the old entry as deleting it and adding the arriving one would: the arriving
// entry has an ID of its own, and the groups that held the old one hold nobody in its place
// (a fax to the group never goes to a number nobody put in it).
TEST_F(MergeTest, ReplacingRemovesTheOldEntryFromItsGroupsAndNumbersTheNewOne)
{
    const unsigned short id = ann->GetRecordID();
    CPhoneEntryBatch batch;
    batch.Add(NewEntry("Ann", "Lee", "new"));
    batch.Add(NewEntry("Cy", "Dunn", "cy"));
    ASSERT_EQ(batch.HasDuplicateIn(book.GetRecordList()), 1);
    EXPECT_EQ(batch.MergeInto(book, CPhoneEntryBatch::answerReplace), 2);
    EXPECT_EQ(batch.GetCount(), 0);
    EXPECT_TRUE(book.IsEdited());

    // The old entry is gone (its ID may be another arriving entry's now).
    CPhoneRecordItem* atOldID = book.GetRecord(id);
    EXPECT_TRUE(atOldID == nullptr || atOldID->GetFirstName() != "Ann");
    CPhoneEntryItem* now = nullptr;
    POSITION position = book.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = book.GetNextRecord(position);
        if (record->IsEntry() && record->GetFirstName() == "Ann")
            now = static_cast<CPhoneEntryItem*>(record);
    }
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->GetRecordID(), id);
    EXPECT_STREQ(now->GetFaxNumber(), "new");
    EXPECT_STREQ(now->GetCoversheet(), "") << "the arriving entry replaces the old one";
    EXPECT_EQ(group->ContainsRecordID(id), 0);
    EXPECT_EQ(group->ContainsRecordID(now->GetRecordID()), 0);
    EXPECT_EQ(group->GetMemberCount(), 0);
    EXPECT_EQ(group->GetSlotCount(), 1);   // the removed member's slot stays, as 0
    std::vector<std::string> entries = Entries(book);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Ann Lee/new", "Bob Ray/bob", "Cy Dunn/cy"}));
}

TEST_F(MergeTest, KeepingDropsTheArrivingDuplicates)
{
    CPhoneEntryBatch batch;
    batch.Add(NewEntry("Ann", "Lee", "new"));
    batch.Add(NewEntry("Cy", "Dunn", "cy"));
    EXPECT_EQ(batch.MergeInto(book, CPhoneEntryBatch::answerKeep), 1);
    EXPECT_EQ(Entries(book), (std::vector<std::string>{"Ann Lee/old", "Bob Ray/bob", "Cy Dunn/cy"}));
}

TEST_F(MergeTest, NamesCompareExactlyAndOnlyWithEntries)
{
    CPhoneEntryBatch batch;
    batch.Add(NewEntry("ann", "Lee"));      // another case is another name
    batch.Add(NewEntry("Friends", ""));     // a group's name is no entry's
    EXPECT_EQ(batch.HasDuplicateIn(book.GetRecordList()), 0);
    // Without a question every entry is added, even two of one name.
    batch.Add(NewEntry("Ann", "Lee", "a1"));
    EXPECT_EQ(batch.Add(NewEntry("Ann", "Lee", "a2")), 1);
    EXPECT_EQ(batch.MergeInto(book, CPhoneEntryBatch::answerNone), 4);
    EXPECT_EQ(Entries(book).size(), 6u);
}

// Two arriving entries of one name: the second meets the first, merged before it.
TEST_F(MergeTest, ArrivingEntriesMeetThoseMergedBeforeThem)
{
    {
        CPhoneEntryBatch batch;
        batch.Add(NewEntry("Dee", "Fox", "d1"));
        batch.Add(NewEntry("Dee", "Fox", "d2"));
        batch.Add(NewEntry("Ann", "Lee", "a1"));
        batch.Add(NewEntry("Ann", "Lee", "a2"));
        batch.MergeInto(book, CPhoneEntryBatch::answerKeep);
    }
    EXPECT_EQ(Entries(book), (std::vector<std::string>{"Ann Lee/old", "Bob Ray/bob", "Dee Fox/d1"}));
    {
        CPhoneEntryBatch batch;
        batch.Add(NewEntry("Eve", "Gray", "e1"));
        batch.Add(NewEntry("Eve", "Gray", "e2"));
        batch.MergeInto(book, CPhoneEntryBatch::answerReplace);
    }
    EXPECT_EQ(Entries(book), (std::vector<std::string>{"Ann Lee/old", "Bob Ray/bob", "Dee Fox/d1", "Eve Gray/e2"}));
}

// ---- the text file ----

namespace {

// An import whose question is answered by the test; it counts the questions.
class CScriptedImport : public CPhoneTextImport
{
public:
    explicit CScriptedImport(int answer) : m_nAnswer(answer) {}
    int m_nAnswer;   // 0 cancel, else a CPhoneEntryBatch::Answer
    int m_nAsked = 0;

protected:
    CPhoneEntryBatch::Answer AskReplace() override
    {
        ++m_nAsked;
        if (m_nAnswer == 0)
            ThrowNullException();
        return static_cast<CPhoneEntryBatch::Answer>(m_nAnswer);
    }
};

class ImportTest : public MergeTest
{
protected:
    // Writes the bytes as they stand and runs the import on them; the error number thrown
    // (0 for the null exception), or -1 when nothing was thrown.
    int Import(const std::string& bytes, CScriptedImport& import)
    {
        const std::string path = dir.File("in.txt");
        std::ofstream(path, std::ios::binary) << bytes;
        CStdioFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
        try {
            merged = import.Run(file, book);
        } catch (CException* e) {
            const int number = CErrorException::ExceptionToError(e);
            e->Delete();
            return number;
        }
        return -1;
    }
    vltest::ScratchDir dir{"pbio"};
    int merged = -1;
};

}  // namespace

TEST_F(ImportTest, ReadsAHandWrittenFileLineByLine)
{
    const std::string longComment(700, 'c');
    const std::string text = "\"Cy\",\"Dunn, Jr.\",\"Say \"\"Hi\"\"\",\"1\",\"2\",\"x\",\"1\"\r\n"
                             "Dee,Fox,Plain Words,3\n"                           // short, unquoted, LF only
                             "\"Eve\",\"Gray\",\"\",\"4\",\"\",\"" + longComment + "\",\"0\"\r\n"
                             "\"Gil\",\"Ho\",\"\",\"6\",\"\",\"two\r\nlines, \"\"quoted\"\"\",\"0\"\r\n"  // a break in a field
                             "\"Fay\",\"Hill\",\"\",\"5\"";                       // no break at the end
    CScriptedImport import(CPhoneEntryBatch::answerKeep);
    ASSERT_EQ(Import(text, import), -1);
    EXPECT_EQ(merged, 5);
    EXPECT_EQ(import.m_nAsked, 0);
    EXPECT_EQ(Entries(book), (std::vector<std::string>{"Ann Lee/old", "Bob Ray/bob", "Cy Dunn, Jr./1", "Dee Fox/3",
                                                       "Eve Gray/4", "Gil Ho/6", "Fay Hill/5"}));
    CPhoneEntryItem* cy = static_cast<CPhoneEntryItem*>(book.GetRecord(4));
    EXPECT_STREQ(cy->GetCompany(), "Say \"Hi\"");
    EXPECT_EQ(cy->GetPolling(), 1);
    // A line longer than any fixed buffer is one record, whole.
    CPhoneEntryItem* eve = static_cast<CPhoneEntryItem*>(book.GetRecord(6));
    EXPECT_EQ(std::string(eve->GetComments()), longComment);
    CPhoneEntryItem* gil = static_cast<CPhoneEntryItem*>(book.GetRecord(7));
    EXPECT_STREQ(gil->GetComments(), "two\r\nlines, \"quoted\"");
}

TEST_F(ImportTest, ALineWithoutANameFailsTheWholeImport)
{
    for (const char* text : {"\"Cy\",\"Dunn\"\r\n\r\n\"Dee\",\"Fox\"\r\n", "\"Cy\",\"Dunn\"\r\n\"\",\"\",\"Acme\"\r\n"}) {
        CScriptedImport import(CPhoneEntryBatch::answerReplace);
        EXPECT_EQ(Import(text, import), VLERR_INVALID_FORMAT);
        EXPECT_EQ(Entries(book), (std::vector<std::string>{"Ann Lee/old", "Bob Ray/bob"}));
        EXPECT_FALSE(book.IsEdited());
    }
}

TEST_F(ImportTest, TheQuestionComesOnceAndCancelLeavesTheBook)
{
    // A name twice in the file asks while reading; the book's own duplicate asks no more.
    {
        CScriptedImport import(CPhoneEntryBatch::answerKeep);
        ASSERT_EQ(Import("Gus,Ives,,1\r\nAnn,Lee,,2\r\nGus,Ives,,3\r\n", import), -1);
        EXPECT_EQ(import.m_nAsked, 1);
        EXPECT_EQ(Entries(book), (std::vector<std::string>{"Ann Lee/old", "Bob Ray/bob", "Gus Ives/1"}));
    }
    // Only the book holds the name: asked once after the last line.
    {
        CScriptedImport import(CPhoneEntryBatch::answerReplace);
        ASSERT_EQ(Import("Bob,Ray,,9\r\nHal,Jay,,8\r\n", import), -1);
        EXPECT_EQ(import.m_nAsked, 1);
        std::vector<std::string> entries = Entries(book);
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"Ann Lee/old", "Bob Ray/9", "Gus Ives/1", "Hal Jay/8"}));
    }
    book.SetEdited(0);
    CScriptedImport cancel(0);
    EXPECT_EQ(Import("Ivy,Kim,,1\r\nIvy,Kim,,2\r\n", cancel), 0);
    EXPECT_EQ(cancel.m_nAsked, 1);
    EXPECT_EQ(Entries(book).size(), 4u);
    EXPECT_FALSE(book.IsEdited());
}
