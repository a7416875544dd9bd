// Merging arriving entries into a phone book, and reading text files of record lines.
#include <gtest/gtest.h>

#include <algorithm>

#include <afxfile.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <stdlib.h>
#include <string.h>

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

// ---- an import at scale, against the plain way of working it out ----

namespace {

// Record lines from small pools of names, so that they meet each other and the book: texts
// with spaces to trim, commas and quotes inside, comments of several lines, short lines,
// unquoted ones, and one cut short by a NUL byte.
std::vector<std::string> MixedRecords(unsigned seed, int count)
{
    static const char* const first[] = {"Ann", "Bob", " Cy", "Dee ", "", "Eve", "Fay \"F\""};
    static const char* const last[] = {"Lee", "Ray", "Dunn, Jr.", "", "O'Neil", "Fox"};
    std::mt19937 random(seed);
    std::vector<std::string> records;
    while ((int)records.size() < count) {
        const char* f = first[random() % 7];
        const char* l = last[random() % 6];
        if (*f == '\0' && *l == '\0')
            continue;   // every line names somebody
        const std::string fax = std::to_string(random() % 50);
        switch (random() % 6) {
        case 0:   // unquoted, some fields missing
            if (strchr(f, '"') == nullptr && strchr(l, ',') == nullptr && strchr(l, '"') == nullptr) {
                records.push_back(std::string(f) + "," + l + ",," + fax);
                break;
            }
            // fall through
        default: {
            CDelimString line;
            line.PutField(f);
            line.PutField(l);
            line.PutField(random() % 2 ? "  Acme, Inc.  " : "");
            line.PutField(fax.c_str());
            line.PutField(random() % 3 ? "" : "+1 555");
            line.PutField(random() % 2 ? "met \"there\"\r\nsecond line, too" : "one line");
            line.PutField(random() % 2 ? "1" : "0");
            records.push_back(std::string(line));
            break;
        }
        case 5: {
            std::string cut = "\"" + std::string(f) + "x\",\"" + l + "\",\"\",\"" + fax + "\"";
            cut += std::string(1, '\0') + ",\"after the NUL\"";
            records.push_back(cut);
            break;
        }
        }
    }
    return records;
}

// A book of persons from the same pools and groups of them, made the same way every time.
void FillBook(CPhoneFile& book, unsigned seed)
{
    const std::vector<std::string> records = MixedRecords(seed, 120);
    for (const std::string& record : records)
        book.AddRecord(CPhoneRecordLine::NewEntry(record.c_str()));
    std::mt19937 random(seed);
    for (int g = 0; g < 4; ++g) {
        std::vector<unsigned short> members(10 + random() % 20);
        for (auto& id : members)
            id = (unsigned short)(1 + random() % 125);
        CPhoneGroupItem* group = new CPhoneGroupItem;
        group->SetName(("Group " + std::to_string(g)).c_str());
        group->SetMembers(members.data(), (int)members.size());
        book.AddRecord(group);
    }
}

std::string Key(CPhoneRecordItem* record)
{
    const CString text = record->GetItemText(0);
    return std::string((const char*)text, (size_t)text.GetLength());
}

// The import worked out plainly: each line read field by field into the setters, the
// question asked when a name comes twice or is in the book, each arriving entry meeting the
// first entry of its name in the record set's order (or the one merged last under it) in a
// map of strings, the replaced ones leaving their groups.
int ReferenceImport(const std::vector<std::string>& records, CPhoneFile& book, CPhoneEntryBatch::Answer scripted)
{
    std::vector<CPhoneEntryItem*> entries;
    std::set<std::string> names;
    bool duplicates = false;
    for (const std::string& record : records) {
        CPhoneEntryItem* entry = new CPhoneEntryItem;
        const char* text = record.c_str();
        const int length = (int)strlen(text);
        int pos = 0;
        CString field;
        void (CPhoneEntryItem::*const setters[])(const char*) = {
            &CPhoneEntryItem::SetFirstName, &CPhoneEntryItem::SetLastName, &CPhoneEntryItem::SetCompany,
            &CPhoneEntryItem::SetFaxNumber, &CPhoneEntryItem::SetVoiceNumber, &CPhoneEntryItem::SetComments};
        for (auto setter : setters) {
            CDelimString::TakeField(text, length, pos, field);
            (entry->*setter)(field);
        }
        CDelimString::TakeField(text, length, pos, field);
        entry->SetPolling(atoi(field) != 0);
        duplicates = !names.insert(Key(entry)).second || duplicates;
        entries.push_back(entry);
    }
    for (POSITION p = book.GetStartPosition(); p != nullptr;) {
        CPhoneRecordItem* record = book.GetNextRecord(p);
        duplicates = (record->IsEntry() && names.count(Key(record)) != 0) || duplicates;
    }
    const CPhoneEntryBatch::Answer answer = duplicates ? scripted : CPhoneEntryBatch::answerNone;
    std::unordered_map<std::string, CPhoneRecordItem*> meets;
    for (POSITION p = book.GetStartPosition(); answer != CPhoneEntryBatch::answerNone && p != nullptr;) {
        CPhoneRecordItem* record = book.GetNextRecord(p);
        if (record->IsEntry())
            meets.emplace(Key(record), record);
    }
    std::set<unsigned short> replaced;
    int merged = 0;
    for (CPhoneEntryItem* entry : entries) {
        auto found = answer != CPhoneEntryBatch::answerNone ? meets.find(Key(entry)) : meets.end();
        if (found != meets.end() && answer == CPhoneEntryBatch::answerKeep) {
            delete entry;
            continue;
        }
        if (book.AddRecord(entry) == nullptr) {
            delete entry;
            continue;
        }
        ++merged;
        if (found != meets.end()) {
            replaced.insert(found->second->GetRecordID());
            delete book.GetBuffer()->GetRecordList().DetachRecord(found->second);
            found->second = entry;
        } else if (answer != CPhoneEntryBatch::answerNone) {
            meets.emplace(Key(entry), entry);
        }
    }
    for (POSITION p = book.GetStartPosition(); p != nullptr;) {
        CPhoneRecordItem* record = book.GetNextRecord(p);
        if (record->IsGroup())
            for (unsigned short id : replaced)
                static_cast<CPhoneGroupItem*>(record)->RemoveRecordID(id);
    }
    return merged;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Hundreds of lines into a book that holds many of their names, or into an empty one, with
// either answer: the same records with the same IDs in the same order (the saved files are
// the same byte for byte), the same count, one question at most.
TEST(ImportAtScale, MakesWhatThePlainWayMakes)
{
    vltest::ScratchDir dir{"pbimport"};
    const struct { const char* name; bool intoBook; int answer; unsigned seed; } cases[] = {
        {"replace into the book", true, CPhoneEntryBatch::answerReplace, 1},
        {"keep into the book", true, CPhoneEntryBatch::answerKeep, 2},
        {"replace into an empty book", false, CPhoneEntryBatch::answerReplace, 3},
        {"keep into an empty book", false, CPhoneEntryBatch::answerKeep, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> records = MixedRecords(c.seed * 7, 400);
        std::string text;
        for (const std::string& record : records)
            text += record + "\r\n";
        const std::string path = dir.File("lines.txt");
        std::ofstream(path, std::ios::binary) << text;

        CPhoneFile imported, expected;
        if (c.intoBook) {
            FillBook(imported, c.seed);
            FillBook(expected, c.seed);
        }
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
        CScriptedImport import(c.answer);
        const int merged = import.Run(file, *imported.GetBuffer());
        EXPECT_EQ(import.m_nAsked, 1);
        EXPECT_EQ(merged, ReferenceImport(records, expected, static_cast<CPhoneEntryBatch::Answer>(c.answer)));

        ASSERT_EQ(imported.Save(dir.File("imported.pbk").c_str()), 1);
        ASSERT_EQ(expected.Save(dir.File("expected.pbk").c_str()), 1);
        EXPECT_EQ(FileBytes(dir.File("imported.pbk")), FileBytes(dir.File("expected.pbk")));
        EXPECT_GT(imported.GetBuffer()->GetRecordList().GetCount(), c.intoBook ? 100 : 10);
    }
}
