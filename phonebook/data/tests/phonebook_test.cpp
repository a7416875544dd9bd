// Phone-book records and the phone-book file: names and sort texts, groups, numbering,
// shared record sets, and the file read from and compared with bytes laid out by hand.
#include <gtest/gtest.h>

#include "scratchdir.h"
#include "phonebook.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes U16(uint16_t v) { return {(uint8_t)v, (uint8_t)(v >> 8)}; }

Bytes U32(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Field(uint32_t tag, const Bytes& data)
{
    Bytes b = U32(tag);
    Append(b, U32((uint32_t)data.size()));
    Append(b, data);
    return b;
}

Bytes Fields(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        Append(b, p);
    return b;
}

// The tagged-file header followed by the phone-book container holding body.
Bytes PhoneBookFile(const Bytes& body)
{
    Bytes b = Text("PGIM");
    Append(b, U16(16));
    Append(b, U16(1));
    Append(b, Bytes(8, 0));
    Append(b, Field(0xF050424B, body));
    return b;
}

// The password as the scrambler keeps it, from the key sequence.
Bytes Scrambled(const std::string& plain)
{
    Bytes b;
    unsigned char key = CCryptString::FirstKey();
    for (char c : plain) {
        b.push_back((uint8_t)(c ^ key));
        key = CCryptString::NextKey(key);
    }
    return b;
}

// The fields an entry always writes, after its texts.
Bytes EntryTail(int32_t usePassword, uint8_t polling)
{
    return Fields({Field(0x20000020, U16(1)), Field(0x2000001F, U32((uint32_t)usePassword)),
                   Field(0x00000014, {polling, 0})});
}

class PhoneBookFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = vltest::MakeScratchDir("vlpext");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    static void WriteBytes(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }

    static Bytes ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> DirNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

CPhoneEntryItem* Entry(const char* first, const char* last, const char* fax = "")
{
    auto* e = new CPhoneEntryItem;
    e->SetFirstName(first);
    e->SetLastName(last);
    e->SetFaxNumber(fax);
    return e;
}

CPhoneGroupItem* Group(const char* name, std::vector<unsigned short> members)
{
    auto* g = new CPhoneGroupItem;
    g->SetName(name);
    g->SetMembers(members.data(), (int)members.size());
    return g;
}

CPhoneEntryItem* AsEntry(CPhoneRecordItem* r)
{
    return r && r->IsEntry() ? static_cast<CPhoneEntryItem*>(r) : nullptr;
}

CPhoneGroupItem* AsGroup(CPhoneRecordItem* r)
{
    return r && r->IsGroup() ? static_cast<CPhoneGroupItem*>(r) : nullptr;
}

std::vector<unsigned short> Slots(const CPhoneGroupItem* g)
{
    std::vector<unsigned short> v;
    for (int i = 0; i < g->GetSlotCount(); ++i)
        v.push_back(g->GetMember(i));
    return v;
}

}  // namespace

// ---------------------------------------------------------------- records

TEST(PhoneEntry, DisplayNameItemTextAndColumns)
{
    struct Case { const char* first; const char* last; const char* fax; int format; const char* name; const char* item; };
    const Case cases[] = {
        {"Ann", "Lee", "1", 0, "Ann Lee", "Ann Lee"},
        {"Ann", "Lee", "1", 0x800, "Lee, Ann", "Lee, Ann"},
        {"", "Lee", "1", 0x800, "Lee", "Lee"},
        {"Ann", "", "1", 0x800, "Ann", "Ann"},
        {"", "", "555", 0x800, "", "555"},
        {"Ann", "Lee", "1", 0x7FF, "Ann Lee", "Ann Lee"},   // no other bit matters
    };
    for (const Case& c : cases) {
        CPhoneEntryItem e;
        e.SetFirstName(c.first);
        e.SetLastName(c.last);
        e.SetFaxNumber(c.fax);
        EXPECT_STREQ(c.name, e.GetName(c.format)) << c.first << "/" << c.last << "/" << c.format;
        EXPECT_STREQ(c.item, e.GetItemText(c.format)) << c.first << "/" << c.last << "/" << c.format;
    }

    CPhoneEntryItem e;
    e.SetFirstName("Ann");
    e.SetLastName("Lee");
    e.SetCompany("Acme");
    e.SetVoiceNumber("111");
    e.SetFaxNumber("222");
    e.SetComments("line one\r\nline two");
    EXPECT_STREQ("Lee, Ann", e.GetColumnText(0, 0x800));
    EXPECT_STREQ("Acme", e.GetColumnText(1, 0));
    EXPECT_STREQ("111", e.GetColumnText(2, 0));
    EXPECT_STREQ("222", e.GetColumnText(3, 0));
    EXPECT_STREQ("line one", e.GetColumnText(4, 0));
    EXPECT_STREQ("", e.GetColumnText(5, 0));
}

TEST(PhoneEntry, SettersTrimSpacesOnlyAndFlagsFollowTheirRules)
{
    CPhoneEntryItem e;
    e.SetFirstName("  Ann\t ");
    EXPECT_STREQ("Ann\t", e.GetFirstName());
    e.SetComments(" \tnote  ");
    EXPECT_STREQ("\tnote", e.GetComments());
    e.SetPollingPassword("   ");
    EXPECT_STREQ("", e.GetPollingPassword());
    e.SetFaxNumber(nullptr);
    EXPECT_EQ(1, e.IsManualDial());
    e.SetFaxNumber(" 5 ");
    EXPECT_EQ(0, e.IsManualDial());

    e.SetPolling(7);
    EXPECT_EQ(1, e.GetPolling());
    EXPECT_EQ(1, e.m_bPolling);
    e.SetPolling(0);
    EXPECT_EQ(0, e.GetPolling());
    e.SetUsePollingPasswordFlag(-3);
    EXPECT_EQ(-3, e.GetUsePollingPasswordFlag());

    // Copy takes texts and flags, never the ID, type or parent group.
    e.SetRecordID(9);
    e.m_dwParentGroupID = 4;
    CPhoneEntryItem source;
    source.SetLastName("Lee");
    source.SetPollingPassword("pw");
    source.SetPolling(1);
    source.SetRecordID(3);
    e.Copy(&source);
    EXPECT_STREQ("Lee", e.GetLastName());
    EXPECT_STREQ("", e.GetFirstName());
    EXPECT_STREQ("pw", e.GetPollingPassword());
    EXPECT_EQ(1, e.GetPolling());
    EXPECT_EQ(0, e.GetUsePollingPasswordFlag());
    EXPECT_EQ(9, e.GetRecordID());
    EXPECT_EQ(4u, e.GetParentGroupID());
    e.Copy(nullptr);
    EXPECT_STREQ("", e.GetLastName());
    EXPECT_EQ(9, e.GetRecordID());
}

TEST(PhoneGroup, MembersSlotsAndTexts)
{
    CPhoneGroupItem g;
    EXPECT_EQ(0, g.GetSlotCount());
    EXPECT_STREQ("", g.GetItemText(0));   // an unnamed group has no item text
    g.SetName("  Friends ");
    EXPECT_STREQ("Friends", g.GetName());
    EXPECT_EQ(CString("Friends  ") + CPhoneGroupItem::GetGroupLabel(), g.GetItemText(0));
    EXPECT_FALSE(CPhoneGroupItem::GetGroupLabel().IsEmpty());
    EXPECT_EQ(CPhoneGroupItem::GetGroupLabel(), g.GetColumnText(1, 0));

    const unsigned short ids[] = {4, 7, 4};
    g.SetMembers(ids, 3);
    g.AppendMember(4);   // no duplicate check
    EXPECT_EQ(4, g.GetMemberCount());
    g.RemoveRecordID(4);
    EXPECT_EQ((std::vector<unsigned short>{0, 7, 0, 0}), Slots(&g));
    EXPECT_EQ(1, g.GetMemberCount());
    EXPECT_EQ(0, g.ContainsRecordID(4));
    EXPECT_EQ(1, g.ContainsRecordID(7));

    CPhoneGroupItem copy;
    copy.Copy(&g);
    g.RemoveRecordID(7);   // the copy has its own array
    EXPECT_EQ((std::vector<unsigned short>{0, 7, 0, 0}), Slots(&copy));

    g.SetMembers(ids, 0);
    EXPECT_EQ(0, g.GetSlotCount());
    EXPECT_EQ(nullptr, g.m_pMembers);
}

TEST(PhoneRecords, SortTextsPlaceGroupsAndPickTheField)
{
    CPhoneEntryItem e;
    e.SetFirstName("Ann");
    e.SetCompany("Acme");
    e.SetFaxNumber("222");
    e.SetVoiceNumber("111");
    e.SetComments("c");
    EXPECT_STREQ("1Ann", e.GetSortText(0, 0));
    EXPECT_STREQ("1Acme", e.GetSortText(2, 0));
    EXPECT_STREQ("1222", e.GetSortText(3, 0));
    EXPECT_STREQ("1111", e.GetSortText(4, 0));
    EXPECT_STREQ("1c", e.GetSortText(5 | 0x8100, 0));
    EXPECT_STREQ("1", e.GetSortText(6, 0));

    CPhoneGroupItem g;
    g.SetName("Zed");
    g.SetComments("gc");
    const CString label = CPhoneGroupItem::GetGroupLabel();
    EXPECT_EQ(CString("1Zed  ") + label, g.GetSortText(1, 0));
    EXPECT_STREQ("1Zed", g.GetSortText(1, 0x2));
    EXPECT_EQ(CString("0") + label, g.GetSortText(0x102, 0));
    EXPECT_STREQ("2", g.GetSortText(0x203, 0));
    EXPECT_STREQ("0gc", g.GetSortText(0x8205, 0));
    EXPECT_STREQ("2gc", g.GetSortText(0x8105, 0));

    // Groups first stay above every entry in both directions; groups last stay below.
    struct Case { int key; bool groupFirst; };
    for (const Case& c : {Case{0x100, true}, Case{0x8100, true}, Case{0x200, false}, Case{0x8200, false}}) {
        CPhoneEntryItem a, z;
        a.SetFirstName("Aaa");
        z.SetFirstName("zzz");
        std::vector<CDataListItem*> items = {&a, &g, &z};
        std::sort(items.begin(), items.end(), [&](CDataListItem* x, CDataListItem* y) {
            return x->OnSortItem(y, c.key, 0) < 0;
        });
        EXPECT_EQ(c.groupFirst ? items.front() : items.back(), &g) << std::hex << c.key;
    }
}

// Records order themselves as their sort texts order, for every key and text format.
TEST(PhoneRecords, OrderIsTheOrderOfTheirSortTexts)
{
    std::vector<std::unique_ptr<CPhoneRecordItem>> records;
    struct Person { const char* first; const char* last; const char* company; const char* fax; const char* comments; };
    for (const Person& p : {Person{"Ann", "Lee", "Acme", "222", "x"}, Person{"Ann", "", "acme", "111", ""},
                            Person{"", "Lee", "", "", "c-d"}, Person{"", "", "Zeta", "555", "cd"},
                            Person{"Bob", "Lee-Ray", "Acme", "2-22", "X"}, Person{"Ann", "Lee", "Acme", "222", "x"},
                            Person{"ann", "lee", "b", "1", "y"}}) {
        auto* e = new CPhoneEntryItem;
        e->SetFirstName(p.first);
        e->SetLastName(p.last);
        e->SetCompany(p.company);
        e->SetFaxNumber(p.fax);
        e->SetComments(p.comments);
        records.emplace_back(e);
    }
    records.emplace_back(Group("Crew", {}));
    records.emplace_back(Group("Ann", {}));
    records.emplace_back(Group("", {}));
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (int field = 0; field < 8; ++field)
        for (int flags : {0, 0x100, 0x200, 0x8000, 0x8100, 0x8200})
            for (int format : {0, 0x800, 0x2, 0x802})
                for (auto& a : records)
                    for (auto& b : records) {
                        const int key = field | flags;
                        EXPECT_EQ(sign(a->CDataListItem::OnSortItem(b.get(), key, format)),
                                  sign(a->OnSortItem(b.get(), key, format)))
                            << (const char*)a->GetSortText(key, format) << " / " << (const char*)b->GetSortText(key, format)
                            << " key " << std::hex << key << " format " << format;
                    }
}

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Every pair of records compares as their sort texts compare in the system's order (the
// list items' own comparison of GetSortText), for the key and format.
void ExpectOrderOfSortTexts(const std::vector<CPhoneRecordItem*>& records, int key, int format, const char* when)
{
    for (CPhoneRecordItem* a : records)
        for (CPhoneRecordItem* b : records)
            EXPECT_EQ(Sign(a->CDataListItem::OnSortItem(b, key, format)), Sign(a->OnSortItem(b, key, format)))
                << when << ": " << (const char*)a->GetSortText(key, format) << " / "
                << (const char*)b->GetSortText(key, format) << " key " << std::hex << key << " format " << format;
}

}  // namespace

// Persons sort in the system's order of their sort texts (the locale's on Windows): a table
// of names with ties, case and accents (ANSI), hyphens and apostrophes, texts that end inside
// the kept beginning, at its end and past it, sharing it and differing after it. A person
// whose fields change afterwards sorts by the new texts, whichever way they changed.
TEST(PhoneRecords, PersonsSortInTheSystemsOrderOfTheirTextsAndFollowChanges)
{
    struct Person { const char* first; const char* last; const char* company; const char* fax; };
    const Person people[] = {
        {"Anna", "Berger", "Acme", "+49 30 1234567"},
        {"Anna", "Berger", "Acme", "+49 30 1234567"},          // a tie in every field
        {"anna", "berger", "ACME", "+49 30 1234568"},
        {"\xC4nne", "Berger", "\xC4pfel GmbH", "+49 30 1234566"},   // Ä
        {"Anne", "B\xFC" "rger", "Apfel GmbH", "+4930 1234567"},     // ü
        {"Anna", "Berger-Loewe", "Co-op", "+49-30-1234567"},
        {"Anna", "Bergerloewe", "Coop", "+49 30 12345678"},
        {"Anna", "O'Neil", "co op", "(030) 1234567"},
        {"Anna", "ONeil", "", "030 1234567"},
        {"Bartholomew-Alexander", "Featherstonehaugh 00001", "Long Name Company Limited 1", "+49 30 1234567 00000001"},
        {"Bartholomew-Alexander", "Featherstonehaugh 00002", "Long Name Company Limited 2", "+49 30 1234567 00000002"},
        {"Bartholomew-Alexander", "Featherstonehaugh 0000", "Long Name Company Limite", "+49 30 1234567 0000000"},
        {"Bartholomew-Alexander", "Featherstonehaugh 00001", "Long Name Company Limited 1", "+49 30 1234567 00000001"},
        {"", "", "Nameless", "555"},
        {"", "Solo", "", ""},
        {"Solo", "", "", ""},
        {"", "", "", ""},
    };
    std::vector<std::unique_ptr<CPhoneEntryItem>> owned;
    std::vector<CPhoneRecordItem*> records;
    for (const Person& p : people) {
        owned.emplace_back(Entry(p.first, p.last, p.fax));
        owned.back()->SetCompany(p.company);
        owned.back()->SetVoiceNumber(p.fax);
        owned.back()->SetComments(p.last);
        records.push_back(owned.back().get());
    }
    std::unique_ptr<CPhoneGroupItem> group(Group("Anna", {}));
    records.push_back(group.get());
    for (int field = 0; field < 8; ++field)
        for (int flags : {0, 0x100, 0x8000, 0x8200})
            for (int format : {0, 0x800, 0x802})
                ExpectOrderOfSortTexts(records, field | flags, format, "table");

    // Sorted once (the texts are kept), then changed.
    CPhoneEntryItem& first = *owned[0];
    CPhoneEntryItem& other = *owned[9];
    CPhoneEntryItem copy;
    struct Change { const char* what; int key; std::function<void()> make; };
    const Change changes[] = {
        {"first name", 0, [&] { first.SetFirstName("Zoe"); }},
        {"last name, names last first", 0, [&] { first.SetLastName("Aaron"); }},
        {"company", 2, [&] { first.SetCompany("Zenith"); }},
        {"fax number", 3, [&] { first.SetFaxNumber("+00"); }},
        {"voice number", 4, [&] { first.SetVoiceNumber("+99"); }},
        {"comments", 5, [&] { first.SetComments("Aa"); }},
        {"emptied", 0, [&] { first.Empty(); }},
        {"copied from another", 0, [&] { first.Copy(&other); }},
        {"copied from a new one", 3, [&] { copy.SetFaxNumber("+49 30 0"); first.Copy(&copy); }},
    };
    for (const Change& c : changes) {
        const int format = strstr(c.what, "last first") ? 0x800 : 0;
        std::vector<CPhoneRecordItem*> sorted = records;
        std::sort(sorted.begin(), sorted.end(), [&](CPhoneRecordItem* a, CPhoneRecordItem* b) {
            return a->OnSortItem(b, c.key, format) < 0;
        });
        c.make();
        ExpectOrderOfSortTexts(records, c.key, format, c.what);
    }
}

TEST(PhoneRecordList, NumberingReplacingAndRemoving)
{
    CPhoneRecordList list;
    EXPECT_EQ(nullptr, list.GetStartPosition());
    EXPECT_EQ(nullptr, list.AddRecord(nullptr));
    CPhoneEntryItem* a = Entry("A", "");
    CPhoneEntryItem* b = Entry("B", "");
    b->SetRecordID(3);
    list.AddRecord(b);
    list.AddRecord(a);
    EXPECT_EQ(1, a->GetRecordID());
    CPhoneEntryItem* c = Entry("C", "");
    list.AddRecord(c);
    EXPECT_EQ(2, c->GetRecordID());
    CPhoneEntryItem* d = Entry("D", "");
    list.AddRecord(d);
    EXPECT_EQ(4, d->GetRecordID());   // smallest free

    // A record under a taken ID takes its place (the one it displaces is the list's to free).
    CPhoneEntryItem* b2 = Entry("B2", "");
    b2->SetRecordID(3);
    list.AddRecord(b2);
    EXPECT_EQ(b2, list.GetRecord(3));
    EXPECT_EQ(4, list.GetCount());

    // Removing a person clears it from every group; a group's removal touches nobody.
    CPhoneGroupItem* g1 = Group("G1", {1, 2, 1});
    CPhoneGroupItem* g2 = Group("G2", {2, 1});
    list.AddRecord(g1);
    list.AddRecord(g2);
    EXPECT_EQ(a, list.RemoveRecord(a));
    EXPECT_EQ(nullptr, list.GetRecord(1));
    EXPECT_EQ((std::vector<unsigned short>{0, 2, 0}), Slots(g1));
    EXPECT_EQ((std::vector<unsigned short>{2, 0}), Slots(g2));
    EXPECT_EQ(1, g1->GetMemberCount());
    delete a;

    // A record the list does not hold is not taken out in place of the one it holds.
    CPhoneEntryItem stranger;
    stranger.SetRecordID(2);
    list.RemoveRecord(&stranger);
    EXPECT_EQ(c, list.GetRecord(2));
    EXPECT_EQ(1, g1->ContainsRecordID(2));

    int seen = 0;
    for (POSITION p = list.GetStartPosition(); p != nullptr;) {
        EXPECT_NE(nullptr, list.GetNextRecord(p));
        ++seen;
    }
    EXPECT_EQ(list.GetCount(), seen);
}

TEST(PhoneRecordList, NumberingTakesTheSmallestFreeIdAfterEveryKindOfChange)
{
    CPhoneRecordList list;
    std::vector<CPhoneEntryItem*> e;
    for (int i = 0; i < 300; ++i) {
        e.push_back(Entry("E", ""));
        list.AddRecord(e.back());
    }
    EXPECT_EQ(300, e.back()->GetRecordID());
    // The table grows with the records (the default 17 buckets would hold chains of hundreds).
    EXPECT_GE(list.GetHashTableSize() * 8, (UINT)list.GetCount());

    struct Case { const char* what; unsigned short freed; };
    const Case cases[] = {{"removed through the list", 200}, {"removed through the map", 40},
                          {"word boundary", 32}, {"first", 1}};
    for (const Case& c : cases) {
        CPhoneRecordItem* old = list.GetRecord(c.freed);
        ASSERT_NE(nullptr, old) << c.what;
        if (c.freed == 40)
            list.RemoveKey(c.freed);   // a caller that works on the map itself
        else
            list.RemoveRecord(old);
        delete old;
        CPhoneEntryItem* next = Entry("N", "");
        list.AddRecord(next);
        EXPECT_EQ(c.freed, next->GetRecordID()) << c.what;
    }
    // A record put in through the map's own members is never overwritten by numbering.
    CPhoneEntryItem* direct = Entry("D", "");
    direct->SetRecordID(301);
    list.SetAt(301, direct);
    CPhoneEntryItem* after = Entry("A", "");
    list.AddRecord(after);
    EXPECT_EQ(302, after->GetRecordID());
    EXPECT_EQ(direct, list.GetRecord(301));
}

// With every ID taken, adding a record of ID 0 reports the failure: nothing is handed back,
// the record keeps ID 0 and stays the caller's, and the book is not marked edited. A record
// of ID 0 read from a file into a full book is dropped (the sanitizers' leak check sees it
// freed).
TEST_F(PhoneBookFileTest, AddingToAFullBookFailsAndLeavesTheRecordToTheCaller)
{
    CPhoneFile file;
    for (unsigned id = 1; id <= 0xFFFF; ++id) {
        auto* e = new CPhoneEntryItem;
        e->SetRecordID((unsigned short)id);
        ASSERT_EQ(e, file.AddRecord(e));
    }
    file.GetBuffer()->SetEdited(0);
    CPhoneEntryItem extra;
    CPhoneGroupItem group;
    EXPECT_EQ(nullptr, file.GetBuffer()->GetRecordList().AddRecord(&extra));
    EXPECT_EQ(nullptr, file.AddRecord(&extra));
    EXPECT_EQ(nullptr, file.AddRecord(&group));
    EXPECT_EQ(0, extra.GetRecordID());
    EXPECT_EQ(0, group.GetRecordID());
    EXPECT_EQ(0xFFFF, file.GetBuffer()->GetRecordList().GetCount());
    EXPECT_EQ(0, file.IsEdited());
    EXPECT_EQ(nullptr, file.GetRecord(0));

    // A record with an ID of its own still takes that place in a full book.
    auto* again = Entry("Again", "");
    again->SetRecordID(7);
    EXPECT_EQ(again, file.AddRecord(again));
    EXPECT_EQ(again, file.GetRecord(7));
    EXPECT_EQ(1, file.IsEdited());

    const std::string path = Path("full.pbk");
    ASSERT_EQ(1, file.Save(path.c_str()));
    // One more record, of ID 0, at the end of the record list, the phone book's only field.
    Bytes grown = ReadBytes(path);
    ASSERT_TRUE(std::equal(grown.begin() + 24, grown.begin() + 28, U32(0xF0000001).begin()));
    Append(grown, Field(0xF0000000, Field(0x10000000, Text("Late"))));
    const auto put = [&](size_t at, uint32_t v) { std::copy_n(U32(v).begin(), 4, grown.begin() + (long)at); };
    put(20, (uint32_t)(grown.size() - 24));
    put(28, (uint32_t)(grown.size() - 32));
    WriteBytes(path, grown);
    CPhoneFile read;
    ASSERT_EQ(1, read.Open(path.c_str()));
    EXPECT_EQ(0, read.IsDamaged());
    EXPECT_EQ(0xFFFF, read.GetBuffer()->GetRecordList().GetCount());
    EXPECT_STREQ("Again", AsEntry(read.GetRecord(7))->GetFirstName());
}

// ---------------------------------------------------------------- the file

// A phone book numbers a new record above every ID it has given out, across saves and
// readers: the file holds the highest one (0x20000001, which readers skip) only when no
// record shows it; an ID a group still names counts as given out. Once 65535 is given out,
// the smallest free ID is taken again.
TEST_F(PhoneBookFileTest, NumberingStaysAboveEveryIDGivenOut)
{
    const struct { const char* what; Bytes body; unsigned short next; } cases[] = {
        {"records only", Fields({Field(0xF0000001, Fields({Field(0xF0000002, Field(0x10000000, Text("Bo")))}))}), 3},
        {"a group names a gone ID", Fields({Field(0xF0000001, Fields({Field(0xF0000001, {}),
                                           Field(0xF0010002, Field(0x2000001E, Fields({U16(1), U16(9)})))}))}), 10},
        {"the mark", Fields({Field(0xF0000001, Fields({Field(0xF0000001, {})})), Field(0x20000001, U16(40))}), 41},
        {"every ID given out", Fields({Field(0xF0000001, Fields({Field(0xF0000001, {}), Field(0xF0000003, {})})),
                                       Field(0x20000001, U16(0xFFFF))}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("marked.pbk");
        WriteBytes(path, PhoneBookFile(c.body));
        CPhoneFile pb;
        ASSERT_EQ(1, pb.Open(path.c_str()));
        CPhoneRecordItem* added = pb.AddRecord(Entry("New", ""));
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(c.next, added->GetRecordID());
    }

    // Saved: no mark while the highest record is there, the mark once it has gone.
    const std::string path = Path("book.pbk");
    CPhoneFile pb;
    ASSERT_EQ(1, pb.New(path.c_str()));
    for (const char* name : {"Ann", "Bob", "Cy"})
        pb.AddRecord(Entry(name, "Lee"));
    ASSERT_EQ(1, pb.Save(nullptr));
    const Bytes whole = ReadBytes(path);
    delete pb.RemoveRecord(pb.GetRecord(3));
    ASSERT_EQ(1, pb.Save(nullptr));
    const Bytes marked = ReadBytes(path);
    const Bytes mark = Field(0x20000001, U16(3));
    EXPECT_EQ(whole.end(), std::search(whole.begin(), whole.end(), mark.begin(), mark.end()));
    EXPECT_NE(marked.end(), std::search(marked.begin(), marked.end(), mark.begin(), mark.end()));
    CPhoneFile again;
    ASSERT_EQ(1, again.Open(path.c_str()));
    EXPECT_EQ(2, again.GetBuffer()->GetRecordList().GetCount());
    CPhoneRecordItem* dee = again.AddRecord(Entry("Dee", "Lee"));
    ASSERT_NE(nullptr, dee);
    EXPECT_EQ(4, dee->GetRecordID());
}

TEST_F(PhoneBookFileTest, EmptyPhoneBookIsHeaderAndEmptyContainer)
{
    const std::string path = Path("empty.pbk");
    CPhoneFile file;
    EXPECT_EQ(0, file.IsValidFile());
    ASSERT_EQ(1, file.New(path.c_str()));
    EXPECT_EQ(1, file.IsValidFile());
    EXPECT_EQ(PhoneBookFile({}), ReadBytes(path));
    EXPECT_EQ(CString(fs::absolute(path).string().c_str()), file.GetPathName());
    EXPECT_STREQ("empty.pbk", file.GetFileName());

    CPhoneFile again;
    ASSERT_EQ(1, again.Open(path.c_str()));
    EXPECT_EQ(nullptr, again.GetStartPosition());
    EXPECT_STREQ("", again.GetBuffer()->GetName());
    EXPECT_EQ(1, again.GetBuffer()->IsEmpty());
    EXPECT_EQ(0, again.IsEdited());
    EXPECT_EQ(std::vector<std::string>{"empty.pbk"}, DirNames());   // no temporary left
}

TEST_F(PhoneBookFileTest, WritesEntryAndGroupFieldsInTheirOrder)
{
    CPhoneFile file;
    file.GetBuffer()->SetName("Office");
    CPhoneEntryItem* e = Entry("Ann", "Lee", "555-1");
    e->SetRecordID(2);
    e->SetCompany("Acme");
    e->SetVoiceNumber("555-2");
    e->SetComments("a\r\nb");
    e->SetCoversheet("plain.cvr");
    e->SetPollingPassword("pass");
    e->SetUsePollingPasswordFlag(1);
    e->SetPolling(1);
    file.AddRecord(e);
    ASSERT_EQ(1, file.IsEdited());
    const std::string path = Path("one.pbk");
    ASSERT_EQ(1, file.Save(path.c_str()));
    EXPECT_EQ(0, file.IsEdited());

    const Bytes entry = Fields({Field(0x10000000, Text("Ann")), Field(0x10000001, Text("Lee")),
                                Field(0x10000002, Text("Acme")), Field(0x10000003, Text("555-1")),
                                Field(0x10000004, Text("555-2")), Field(0x10000005, Text("a\r\nb")),
                                Field(0x1000000A, Text("plain.cvr")), Field(0x20000020, U16(1)),
                                Field(0x1000001E, Scrambled("pass")), Field(0x2000001F, U32(1)),
                                Field(0x00000014, {1, 0})});
    EXPECT_EQ(PhoneBookFile(Fields({Field(0x10000000, Text("Office")),
                                    Field(0xF0000001, Field(0xF0000002, entry))})),
              ReadBytes(path));

    // A group alone: name, comments, members with a removed slot; an empty entry writes
    // only the fields it always writes.
    CPhoneFile groups;
    CPhoneGroupItem* g = Group("Team", {2, 0, 0x1234});
    g->SetRecordID(0x10);
    g->SetComments("x");
    groups.AddRecord(g);
    const std::string gpath = Path("group.pbk");
    ASSERT_EQ(1, groups.Save(gpath.c_str()));
    EXPECT_EQ(PhoneBookFile(Field(0xF0000001, Field(0xF0010010, Fields({Field(0x10000000, Text("Team")),
                                                                         Field(0x10000005, Text("x")),
                                                                         Field(0x2000001E, Fields({U16(2), U16(0), U16(0x1234)}))})))),
              ReadBytes(gpath));

    CPhoneFile blank;
    auto* empty = new CPhoneEntryItem;
    empty->SetRecordID(1);
    blank.AddRecord(empty);
    const std::string bpath = Path("blank.pbk");
    ASSERT_EQ(1, blank.Save(bpath.c_str()));
    EXPECT_EQ(PhoneBookFile(Field(0xF0000001, Field(0xF0000001, EntryTail(0, 0)))), ReadBytes(bpath));
}

namespace {

// A file laid out by hand with the oddities a reader meets: fields in any order, unknown
// ones, empty texts, passwords with and without their version, short fields, a record
// without an ID.
Bytes HandLaidFile()
{
    return PhoneBookFile(Fields({
        Field(0x7777, Text("unknown top field")),
        Field(0xF0000001, Fields({
            // A group before its members, with a removed slot.
            Field(0xF0010009, Fields({Field(0x2000001E, Fields({U16(5), U16(0), U16(6), {0xAB}})),
                                      Field(0x10000000, Text("Pals")), Field(0x10000005, Text("")),
                                      Field(0xF0000000, Field(1, Text("nested unknown")))})),
            // Fields in another order, an unknown one, an empty text ignored, a password
            // with its version, a one-byte polling field.
            Field(0xF0000005, Fields({Field(0x2000001F, U32(1)), Field(0x10000001, Text("Lee")),
                                      Field(0x10000099, Text("?")), Field(0x10000000, Text("")),
                                      Field(0x20000020, U16(1)), Field(0x1000001E, Scrambled("pw")),
                                      Field(0x00000014, {1})})),
            // A password without a version field is taken as stored; a version field after
            // it applies to nothing.
            Field(0xF0000006, Fields({Field(0x10000000, Text("Bo")), Field(0x1000001E, Text("raw")),
                                      Field(0x20000020, U16(1))})),
            // ID 0 is numbered with the first free ID, after the numbered records: the
            // record 1 that follows keeps its ID.
            Field(0xF0000000, Field(0x10000000, Text("New"))),
            Field(0xF0000001, Field(0x10000000, Text("One"))),
            // A short version field replaces the low byte only: version 1 again.
            Field(0xF0000007, Fields({Field(0x20000020, {1}), Field(0x1000001E, Scrambled("ab"))})),
            Field(0x12345678, Text("not a record")),
        })),
        Field(0x10000000, Text("Book")),
    }));
}

}  // namespace

TEST_F(PhoneBookFileTest, ReadsHandLaidFileWithItsOddities)
{
    const Bytes file = HandLaidFile();
    const std::string path = Path("hand.pbk");
    WriteBytes(path, file);

    CPhoneFile pb;
    ASSERT_EQ(1, pb.Open(path.c_str()));
    EXPECT_EQ(0u, pb.GetLastError());
    EXPECT_STREQ("Book", pb.GetBuffer()->GetName());
    EXPECT_EQ(6, pb.GetBuffer()->GetRecordList().GetCount());

    CPhoneGroupItem* g = AsGroup(pb.GetRecord(9));
    ASSERT_NE(nullptr, g);
    EXPECT_STREQ("Pals", g->GetName());
    EXPECT_STREQ("", g->GetComments());
    EXPECT_EQ((std::vector<unsigned short>{5, 0, 6}), Slots(g));   // odd byte dropped
    EXPECT_EQ(2, g->GetMemberCount());

    CPhoneEntryItem* lee = AsEntry(pb.GetRecord(5));
    ASSERT_NE(nullptr, lee);
    EXPECT_STREQ("Lee", lee->GetLastName());
    EXPECT_STREQ("", lee->GetFirstName());
    EXPECT_STREQ("pw", lee->GetPollingPassword());
    EXPECT_EQ(1, lee->GetUsePollingPasswordFlag());
    EXPECT_EQ(1, lee->GetPolling());

    CPhoneEntryItem* bo = AsEntry(pb.GetRecord(6));
    ASSERT_NE(nullptr, bo);
    EXPECT_STREQ("raw", bo->GetPollingPassword());
    EXPECT_EQ(0, bo->GetPolling());

    ASSERT_NE(nullptr, AsEntry(pb.GetRecord(1)));
    EXPECT_STREQ("One", AsEntry(pb.GetRecord(1))->GetFirstName());
    ASSERT_NE(nullptr, AsEntry(pb.GetRecord(2)));
    EXPECT_STREQ("New", AsEntry(pb.GetRecord(2))->GetFirstName());

    CPhoneEntryItem* ab = AsEntry(pb.GetRecord(7));
    ASSERT_NE(nullptr, ab);
    EXPECT_STREQ("ab", ab->GetPollingPassword());
}

TEST_F(PhoneBookFileTest, RoundTripKeepsEveryFieldAndRemovedMembers)
{
    const std::string path = Path("trip.pbk");
    {
        CPhoneFile pb;
        ASSERT_EQ(1, pb.New(path.c_str()));
        pb.GetBuffer()->SetName("Home");
        CPhoneEntryItem* a = Entry("Ann", "Lee", "1");
        a->SetCompany("Acme");
        a->SetPollingPassword("secret");
        a->SetUsePollingPasswordFlag(1);
        a->SetPolling(1);
        a->SetCoversheet("c.cvr");
        pb.AddRecord(a);
        CPhoneEntryItem* b = Entry("Bo", "", "2");
        pb.AddRecord(b);
        pb.AddRecord(Group("One", {a->GetRecordID(), b->GetRecordID()}));
        pb.AddRecord(Group("Two", {b->GetRecordID()}));
        pb.AddRecord(Group("None", {}));
        delete pb.RemoveRecord(b);
        ASSERT_EQ(1, pb.Save(nullptr));
        const Bytes bytes = ReadBytes(path);
        const Bytes plain = Text("secret");
        EXPECT_EQ(bytes.end(), std::search(bytes.begin(), bytes.end(), plain.begin(), plain.end()));
    }
    CPhoneFile pb;
    ASSERT_EQ(1, pb.Open(path.c_str()));
    EXPECT_STREQ("Home", pb.GetBuffer()->GetName());
    CPhoneEntryItem* a = nullptr;
    std::vector<CPhoneGroupItem*> groups;
    for (POSITION p = pb.GetStartPosition(); p != nullptr;) {
        CPhoneRecordItem* r = pb.GetNextRecord(p);
        if (r->IsEntry())
            a = AsEntry(r);
        else
            groups.push_back(AsGroup(r));
    }
    ASSERT_NE(nullptr, a);
    EXPECT_STREQ("Ann Lee", a->GetName(0));
    EXPECT_STREQ("Acme", a->GetCompany());
    EXPECT_STREQ("secret", a->GetPollingPassword());
    EXPECT_EQ(1, a->GetUsePollingPasswordFlag());
    EXPECT_EQ(1, a->GetPolling());
    EXPECT_STREQ("c.cvr", a->GetCoversheet());
    ASSERT_EQ(3u, groups.size());
    std::sort(groups.begin(), groups.end(), [](auto* x, auto* y) { return x->GetName() < y->GetName(); });
    EXPECT_STREQ("None", groups[0]->GetName());
    EXPECT_EQ(0, groups[0]->GetSlotCount());
    EXPECT_EQ((std::vector<unsigned short>{a->GetRecordID(), 0}), Slots(groups[1]));
    EXPECT_EQ(1, groups[1]->GetMemberCount());
    EXPECT_EQ((std::vector<unsigned short>{0}), Slots(groups[2]));
    EXPECT_EQ(0, groups[2]->GetMemberCount());
}

namespace {

std::string Str(const CString& text) { return std::string((const char*)text, (size_t)text.GetLength()); }

// Everything a record set holds, in its order: the name, then each record's type, ID,
// texts (NUL bytes and all), flags and member slots.
std::string Describe(CPhoneBuffer& book)
{
    std::string out = "book " + Str(book.GetName()) + "\n";
    for (POSITION p = book.GetStartPosition(); p != nullptr;) {
        CPhoneRecordItem* r = book.GetNextRecord(p);
        out += (r->IsGroup() ? "G " : "E ") + std::to_string(r->GetRecordID());
        if (CPhoneEntryItem* e = AsEntry(r)) {
            for (const CString& t : {e->GetFirstName(), e->GetLastName(), e->GetCompany(), e->GetFaxNumber(),
                                     e->GetVoiceNumber(), e->GetComments(), e->GetCoversheet(),
                                     e->GetPollingPassword()})
                out += "|" + Str(t);
            out += "|" + std::to_string(e->GetUsePollingPasswordFlag()) + "," + std::to_string(e->m_bPolling) +
                   "," + std::to_string(e->m_bReserved);
        } else if (CPhoneGroupItem* g = AsGroup(r)) {
            out += "|" + Str(g->GetName()) + "|" + Str(g->GetComments()) + "|";
            for (unsigned short id : Slots(g))
                out += std::to_string(id) + ",";
        }
        out += "\n";
    }
    return out;
}

// The phone book of a file read field by field through the tagged file.
std::string DescribeThroughTaggedFile(const Bytes& file)
{
    CTaggedFile tagged;
    uint32_t tag = 0, size = 0;
    EXPECT_EQ(1, tagged.OpenMemory(file.data(), (uint32_t)file.size()));
    EXPECT_EQ(1, tagged.DescendField(&tag, &size));
    CPhoneBuffer book;
    book.Fill(tagged);
    return Describe(book);
}

// A record's fields as its own Flush writes them through the tagged file.
Bytes FlushedThroughTaggedFile(CPhoneRecordItem& record)
{
    CTaggedFile tagged;
    EXPECT_EQ(1, tagged.CreateMemory());
    EXPECT_EQ(1, tagged.CreateField(0x55, 0));
    record.Flush(tagged);
    EXPECT_EQ(1, tagged.Close());
    const uint8_t* bytes = static_cast<const uint8_t*>(tagged.GetMemory());
    return Bytes(bytes + CTaggedFile::headerSize + 8, bytes + tagged.GetMemoryLength());
}

// The file of a record set written record by record through the tagged file.
Bytes SavedThroughTaggedFile(CPhoneBuffer& book)
{
    CTaggedFile tagged;
    EXPECT_EQ(1, tagged.CreateMemory());
    EXPECT_EQ(1, tagged.CreateField(PBK_TAG_PHONEBOOK, 0));
    if (!book.GetName().IsEmpty()) {
        tagged.CreateField(PBK_TAG_NAME, 0);
        tagged.Write((const char*)book.GetName(), (unsigned)book.GetName().GetLength());
        tagged.AscendField();
    }
    if (!book.IsEmpty()) {
        tagged.CreateField(PBK_TAG_RECORDS, 0);
        for (POSITION p = book.GetStartPosition(); p != nullptr;) {
            CPhoneRecordItem* r = book.GetNextRecord(p);
            tagged.CreateField((r->IsGroup() ? PBK_TAG_GROUP : PBK_TAG_ENTRY) + r->GetRecordID(), 0);
            r->Flush(tagged);
            tagged.AscendField();
        }
        tagged.AscendField();
    }
    EXPECT_EQ(1, tagged.Close());
    const uint8_t* bytes = static_cast<const uint8_t*>(tagged.GetMemory());
    return Bytes(bytes, bytes + tagged.GetMemoryLength());
}

// Odd fields the hand-laid file lacks: texts holding NUL bytes, a text given twice (the
// later one counts, an empty one changes nothing), flags shorter and longer than they are,
// a member field too short for one ID, two record lists and two names.
Bytes MoreOdditiesFile()
{
    const std::string withNul("Ma\0ry", 5);
    return PhoneBookFile(Fields({
        Field(0x10000000, Text("First name")),
        Field(0xF0000001, Fields({
            Field(0xF0000003, Fields({Field(0x10000000, Text(withNul)), Field(0x10000001, Text("Old")),
                                      Field(0x10000001, Text("New")), Field(0x10000002, Text("Co")),
                                      Field(0x10000002, Text("")), Field(0x10000003, Text(" 12 ")),
                                      Field(0x10000004, Text("34")), Field(0x10000005, Text("a\r\nb")),
                                      Field(0x1000000A, Text("x.cvr")), Field(0x2000001F, {7, 1}),
                                      Field(0x00000014, {1, 9, 9}), Field(0x20000020, U16(1)),
                                      Field(0x1000001E, Scrambled(std::string("p\0w", 3)))})),
            Field(0xF0010004, Fields({Field(0x2000001E, Fields({U16(3), U16(3)})), Field(0x2000001E, {1}),
                                      Field(0x10000000, Text("Cut"))})),
            Field(0xF0000008, Field(0x10000000, Text("replaced by the next list's"))),
        })),
        Field(0xF0000001, Fields({
            Field(0xF0000002, Field(0x10000004, Text("only a voice number"))),
            Field(0xF0000008, Field(0x10000000, Text("replaces record 8"))),
        })),
        Field(0x10000000, Text("")),
    }));
}

// A book of many records made through the setters: texts with spaces around and inside,
// some fields left empty, every flag, groups of every size.
Bytes GeneratedFile(const std::string& path)
{
    std::mt19937 random(5);
    auto text = [&](int n) {
        std::string t;
        for (int i = (int)(random() % (unsigned)n); i > 0; --i)
            t += " abcxyz\"',;"[random() % 11];
        return t;
    };
    CPhoneFile book;
    for (int i = 0; i < 300; ++i) {
        CPhoneEntryItem* e = new CPhoneEntryItem;
        e->SetFirstName(text(8).c_str());
        e->SetLastName(text(12).c_str());
        e->SetCompany(text(20).c_str());
        e->SetFaxNumber(text(14).c_str());
        e->SetVoiceNumber(text(14).c_str());
        e->SetComments(text(60).c_str());
        e->SetCoversheet(text(4).c_str());
        e->SetPollingPassword(text(6).c_str());
        e->SetUsePollingPasswordFlag((int)(random() % 3));
        e->SetPolling((int)(random() % 2));
        book.AddRecord(e);
    }
    for (int g = 0; g < 12; ++g) {
        std::vector<unsigned short> members(random() % 40);
        for (auto& id : members)
            id = (unsigned short)(random() % 310);
        CPhoneGroupItem* group = Group(text(10).c_str(), members);
        group->SetComments(text(30).c_str());
        book.AddRecord(group);
    }
    EXPECT_EQ(1, book.Save(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A phone book is read in place from the bytes of its file and written one record's fields
// at a time: the records, their order and every byte of the saved file are those of the
// field-by-field reading and writing through the tagged file.
TEST_F(PhoneBookFileTest, ReadingAndWritingInPlaceMatchTheTaggedFile)
{
    const struct { const char* name; Bytes file; } cases[] = {
        {"hand-laid", HandLaidFile()},
        {"more oddities", MoreOdditiesFile()},
        {"generated", GeneratedFile(Path("generated.pbk"))},
        {"empty", PhoneBookFile({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("case.pbk");
        WriteBytes(path, c.file);
        CPhoneFile pb;
        ASSERT_EQ(1, pb.Open(path.c_str()));
        EXPECT_EQ(0, pb.IsDamaged());
        EXPECT_EQ(DescribeThroughTaggedFile(c.file), Describe(*pb.GetBuffer()));

        for (POSITION p = pb.GetStartPosition(); p != nullptr;) {
            CPhoneRecordItem* r = pb.GetNextRecord(p);
            Bytes inPlace;
            if (CPhoneEntryItem* e = AsEntry(r))
                e->FlushImage(inPlace);
            else
                AsGroup(r)->FlushImage(inPlace);
            EXPECT_EQ(FlushedThroughTaggedFile(*r), inPlace) << "record " << r->GetRecordID();
        }
        const std::string saved = Path("saved.pbk");
        ASSERT_EQ(1, pb.Save(saved.c_str()));
        EXPECT_EQ(SavedThroughTaggedFile(*pb.GetBuffer()), ReadBytes(saved));
    }
}

TEST_F(PhoneBookFileTest, EveryCutOfAFileOpensWhatIsWholeOrIsRefused)
{
    // The name, then an entry (ID 1) and a group (ID 2) in the record list.
    const Bytes entry = Field(0xF0000001, Fields({Field(0x10000000, Text("Al")), EntryTail(0, 1)}));
    const Bytes group = Field(0xF0010002, Field(0x2000001E, Fields({U16(1), U16(0)})));
    const Bytes good = PhoneBookFile(Fields({Field(0x10000000, Text("B")), Field(0xF0000001, Fields({entry, group}))}));
    const size_t containerBody = 16 + 8, entryEnd = containerBody + 9 + 8 + entry.size();
    const std::string path = Path("cut.pbk");
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(good.begin(), good.begin() + (long)length);
        WriteBytes(path, cut);
        CPhoneFile pb;
        if (length < containerBody) {
            // Cut in the header or the container's own header: nothing to go on.
            EXPECT_EQ(0, pb.Open(path.c_str()));
            EXPECT_EQ((unsigned)VLERR_INVALID_FORMAT, pb.GetLastError());
            EXPECT_EQ(0, pb.IsValidFile());
            EXPECT_EQ(nullptr, pb.GetStartPosition());
            // A save without a path after the failed open cannot write over the damaged file.
            EXPECT_EQ(0, pb.Save(nullptr));
            EXPECT_EQ(cut, ReadBytes(path));
            continue;
        }
        ASSERT_EQ(1, pb.Open(path.c_str()));
        EXPECT_EQ(1, pb.IsDamaged());
        EXPECT_EQ(1, pb.IsValidFile());
        EXPECT_EQ(0u, pb.GetLastError());
        // Only whole records, exactly as stored.
        CPhoneEntryItem* al = AsEntry(pb.GetRecord(1));
        EXPECT_EQ(length >= entryEnd, al != nullptr);
        if (al != nullptr) {
            EXPECT_STREQ("Al", al->GetFirstName());
            EXPECT_EQ(1, al->GetPolling());
        }
        EXPECT_EQ(nullptr, pb.GetRecord(2));
        EXPECT_EQ(al ? 1 : 0, pb.GetBuffer()->GetRecordList().GetCount());

        // The first save keeps the damaged file beside the new one.
        ASSERT_EQ(1, pb.Save(nullptr));
        EXPECT_EQ(0, pb.IsDamaged());
        EXPECT_EQ(cut, ReadBytes(path + ".damaged"));
        CPhoneFile again;
        ASSERT_EQ(1, again.Open(path.c_str()));
        EXPECT_EQ(0, again.IsDamaged());
        EXPECT_EQ(al ? 1 : 0, again.GetBuffer()->GetRecordList().GetCount());
        fs::remove(path + ".damaged");
    }
    WriteBytes(path, good);
    CPhoneFile pb;
    EXPECT_EQ(1, pb.Open(path.c_str()));
    EXPECT_EQ(0, pb.IsDamaged());
    EXPECT_EQ(2, pb.GetBuffer()->GetRecordList().GetCount());
}

TEST_F(PhoneBookFileTest, DamagedTailsOpenTheWholeRecords)
{
    const Bytes al = Field(0xF0000001, Field(0x10000000, Text("Al")));
    const Bytes bo = Field(0xF0000002, Field(0x10000000, Text("Bo")));
    // A few stray bytes after the records, inside the list.
    const Bytes strayAfter = PhoneBookFile(Field(0xF0000001, Fields({al, bo, {1, 2, 3}})));
    struct Case { const char* what; Bytes bytes; std::vector<unsigned short> ids; };
    const Case cases[] = {
        {"stray bytes after the records", strayAfter, {1, 2}},
        {"a field header past the end after them",
         PhoneBookFile(Field(0xF0000001, Fields({al, bo, U32(0xF0000003), U32(5000), Text("xyz")}))), {1, 2}},
        {"record longer than its list", PhoneBookFile(Field(0xF0000001, Fields({al, U32(0xF0000002), U32(100)}))), {1}},
        {"text longer than its record",
         PhoneBookFile(Field(0xF0000001, Fields({al, Field(0xF0000003, Fields({U32(0x10000000), U32(9), {'a'}})), bo}))),
         {1, 2}},
        {"list longer than the phone book", PhoneBookFile(Fields({U32(0xF0000001), U32(4000), al})), {1}},
    };
    const std::string path = Path("tail.pbk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        CPhoneFile pb;
        ASSERT_EQ(1, pb.Open(path.c_str()));
        EXPECT_EQ(1, pb.IsDamaged());
        std::vector<unsigned short> ids;
        for (POSITION pos = pb.GetStartPosition(); pos != nullptr;)
            ids.push_back(pb.GetNextRecord(pos)->GetRecordID());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(c.ids, ids);
        EXPECT_STREQ("Al", AsEntry(pb.GetRecord(1))->GetFirstName());
        EXPECT_EQ(c.bytes, ReadBytes(path));   // opening changes nothing on disk
    }

    // A copy kept from an earlier incident stays; this one is numbered after it. Saving
    // again makes no further copy: the file is whole now.
    WriteBytes(path + ".damaged", Text("earlier"));
    WriteBytes(path, strayAfter);
    CPhoneFile pb;
    ASSERT_EQ(1, pb.Open(path.c_str()));
    pb.AddRecord(Entry("Cy", ""));
    ASSERT_EQ(1, pb.Save(nullptr));
    ASSERT_EQ(1, pb.Save(nullptr));
    EXPECT_EQ(Text("earlier"), ReadBytes(path + ".damaged"));
    EXPECT_EQ(strayAfter, ReadBytes(path + ".damaged.2"));
    EXPECT_EQ((std::vector<std::string>{"tail.pbk", "tail.pbk.damaged", "tail.pbk.damaged.2"}), DirNames());
    CPhoneFile back;
    ASSERT_EQ(1, back.Open(path.c_str()));
    EXPECT_EQ(0, back.IsDamaged());
    EXPECT_EQ(3, back.GetBuffer()->GetRecordList().GetCount());
}

TEST_F(PhoneBookFileTest, ForeignFilesAreRefused)
{
    struct Case { const char* what; Bytes bytes; unsigned error; };
    Bytes header = PhoneBookFile({});
    header.resize(16);
    Bytes foreign = header;
    Append(foreign, Field(0xF0434F44, {}));
    Bytes notTagged = Text("Name,Company\r\n");
    const Case cases[] = {
        {"header only", header, VLERR_INVALID_FORMAT},
        {"another document", foreign, VLERR_INVALID_FORMAT},
        {"not a tagged file", notTagged, VLERR_INVALID_FORMAT},
    };
    const std::string path = Path("bad.pbk");
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        CPhoneFile pb;
        EXPECT_EQ(0, pb.Open(path.c_str())) << c.what;
        EXPECT_EQ(c.error, pb.GetLastError()) << c.what;
        EXPECT_EQ(0, pb.IsDamaged()) << c.what;
        EXPECT_EQ(c.bytes, ReadBytes(path)) << c.what;
    }
    CPhoneFile missing;
    EXPECT_EQ(0, missing.Open(Path("none.pbk").c_str()));
    EXPECT_EQ((unsigned)VLERR_ACCESS_DENIED, missing.GetLastError());
    EXPECT_EQ(0, missing.Open(""));
    EXPECT_EQ((unsigned)VLERR_BAD_PATH, missing.GetLastError());
}

TEST_F(PhoneBookFileTest, SavingLeavesFilesOfTheSameNameAlone)
{
    // A user's own file named after the phone book, and one in the temporary name's form.
    const std::string path = Path("own.pbk");
    WriteBytes(path + ".new", Text("mine"));
    WriteBytes(path + ".~1.tmp", Text("mine too"));
    CPhoneFile pb;
    ASSERT_EQ(1, pb.New(path.c_str()));
    pb.AddRecord(Entry("Al", ""));
    ASSERT_EQ(1, pb.Save(nullptr));
    EXPECT_EQ(Text("mine"), ReadBytes(path + ".new"));
    EXPECT_EQ(Text("mine too"), ReadBytes(path + ".~1.tmp"));
    EXPECT_EQ((std::vector<std::string>{"own.pbk", "own.pbk.new", "own.pbk.~1.tmp"}), DirNames());
    CPhoneFile back;
    ASSERT_EQ(1, back.Open(path.c_str()));
    EXPECT_EQ(1, back.GetBuffer()->GetRecordList().GetCount());
}

TEST_F(PhoneBookFileTest, EmptyTemporaryFilesOfKilledSavesGoWithTheNextSave)
{
    // What saves ended by a kill left: empty temporary files, old ones and one the kill left
    // just now (saves of one file take turns, so none of them is another save's under way),
    // one with a phone book in it, and one of another phone book.
    const std::string path = Path("book.pbk");
    CPhoneFile pb;
    ASSERT_EQ(1, pb.New(path.c_str()));
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name : {"book.pbk.~1.tmp", "book.pbk.~2.tmp", "book.pbk.~17.tmp", "book.pbk.~3.tmp",
                             "book.pbk.~4.tmp", "other.pbk.~1.tmp"}) {
        WriteBytes(Path(name), std::string(name) == "book.pbk.~4.tmp" ? Text("whole") : Bytes());
        if (std::string(name) != "book.pbk.~3.tmp")
            fs::last_write_time(Path(name), old);
    }
    pb.AddRecord(Entry("Al", ""));
    ASSERT_EQ(1, pb.Save(nullptr));
    EXPECT_EQ((std::vector<std::string>{"book.pbk", "book.pbk.~4.tmp", "other.pbk.~1.tmp"}), DirNames());
    EXPECT_EQ(Text("whole"), ReadBytes(path + ".~4.tmp"));
    CPhoneFile back;
    ASSERT_EQ(1, back.Open(path.c_str()));
    EXPECT_EQ(1, back.GetBuffer()->GetRecordList().GetCount());

    // A new phone book written over the name goes the same way.
    WriteBytes(Path("book.pbk.~5.tmp"), Bytes());
    CPhoneFile fresh;
    ASSERT_EQ(1, fresh.New(path.c_str()));
    EXPECT_EQ((std::vector<std::string>{"book.pbk", "book.pbk.~4.tmp", "other.pbk.~1.tmp"}), DirNames());
}

TEST_F(PhoneBookFileTest, FailedSaveLeavesTheOldFileAndThePath)
{
    const std::string path = Path("keep.pbk");
    CPhoneFile pb;
    ASSERT_EQ(1, pb.New(path.c_str()));
    pb.AddRecord(Entry("Al", ""));
    ASSERT_EQ(1, pb.Save(nullptr));
    const Bytes saved = ReadBytes(path);
    pb.AddRecord(Entry("Bo", ""));

    // A folder stands where the file would go: the new file cannot replace it.
    const std::string folder = Path("folder.pbk");
    fs::create_directories(folder);
    EXPECT_EQ(0, pb.Save(folder.c_str()));
    EXPECT_EQ(0, pb.Save(Path("no/such/dir.pbk").c_str()));
    EXPECT_NE(0u, pb.GetLastError());
    EXPECT_EQ(1, pb.IsEdited());
    EXPECT_STREQ("keep.pbk", pb.GetFileName());
    EXPECT_EQ(saved, ReadBytes(path));
    EXPECT_EQ((std::vector<std::string>{"folder.pbk", "keep.pbk"}), DirNames());
    EXPECT_TRUE(fs::is_directory(folder));

    // Saving elsewhere moves the path; the old file stays as it was.
    ASSERT_EQ(1, pb.Save(Path("other.pbk").c_str()));
    EXPECT_STREQ("other.pbk", pb.GetFileName());
    EXPECT_EQ(saved, ReadBytes(path));
}

TEST_F(PhoneBookFileTest, SharedRecordSetsAndClosing)
{
    const std::string path = Path("shared.pbk");
    CPhoneFile first;
    ASSERT_EQ(1, first.New(path.c_str()));
    first.AddRecord(Entry("Al", ""));
    {
        CPhoneFile second;
        second.Copy(first);
        EXPECT_EQ(first.GetBuffer(), second.GetBuffer());
        EXPECT_EQ(first.GetPathName(), second.GetPathName());
        second.Copy(second);   // copying itself keeps its records
        ASSERT_NE(nullptr, second.GetRecord(1));
        second.Close(1);   // not the last holder: neither file nor records go
        EXPECT_EQ(nullptr, second.GetBuffer());
        EXPECT_EQ(nullptr, second.GetStartPosition());
        EXPECT_EQ(nullptr, second.AddRecord(nullptr));
        EXPECT_EQ(0, second.IsValidFile());
        EXPECT_EQ(0, second.IsEdited());
        EXPECT_TRUE(fs::exists(path));
    }
    ASSERT_NE(nullptr, first.GetRecord(1));
    CPhoneFile third = first;   // shares as well
    third = third;
    first.Close(0);
    ASSERT_NE(nullptr, third.GetRecord(1));
    EXPECT_EQ(0, third.Save(nullptr) == 0);
    third.Close(1);   // the last holder removes the file
    EXPECT_FALSE(fs::exists(path));
}

// ---------------------------------------------------------------- two writers of one file

namespace {

// The entries of a phone-book file by name ("First Last"), with their IDs.
std::map<std::string, unsigned short> EntriesOf(const std::string& path)
{
    std::map<std::string, unsigned short> out;
    CPhoneFile pb;
    if (!pb.Open(path.c_str()))
        return out;
    POSITION p = pb.GetStartPosition();
    while (p != nullptr) {
        CPhoneRecordItem* r = pb.GetNextRecord(p);
        if (r->IsEntry())
            out[(const char*)r->GetItemText(1)] = r->GetRecordID();
    }
    return out;
}

CPhoneEntryItem* Named(CPhoneFile& pb, const char* item)
{
    POSITION p = pb.GetStartPosition();
    while (p != nullptr)
        if (CPhoneEntryItem* e = AsEntry(pb.GetNextRecord(p)))
            if (e->GetItemText(1) == item)
                return e;
    return nullptr;
}

}  // namespace

TEST_F(PhoneBookFileTest, TwoWritersAddingAtOnceKeepBothAndTheirIDsStayUnique)
{
    const std::string path = Path("two.pbk");
    {
        CPhoneFile pb;
        ASSERT_EQ(1, pb.New(path.c_str()));
        for (const char* name : {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay"})
            pb.AddRecord(Entry(name, "Lee", "555"));
        ASSERT_EQ(1, pb.Save(nullptr));
    }
    // Two windows read the book, both add a contact; each new one is numbered 7.
    CPhoneFile first, second;
    ASSERT_EQ(1, first.Open(path.c_str()));
    ASSERT_EQ(1, second.Open(path.c_str()));
    CPhoneEntryItem* mine = static_cast<CPhoneEntryItem*>(first.AddRecord(Entry("Gil", "One", "5551")));
    CPhoneEntryItem* theirs = static_cast<CPhoneEntryItem*>(second.AddRecord(Entry("Hal", "Two", "5552")));
    ASSERT_EQ(7, mine->GetRecordID());
    ASSERT_EQ(7, theirs->GetRecordID());
    // The first's new contact is in a group it makes with it.
    first.AddRecord(Group("Club", {1, 7}));
    ASSERT_EQ(1, first.Save(nullptr));
    EXPECT_EQ(0, first.TookOtherChanges());
    ASSERT_EQ(1, second.Save(nullptr));
    EXPECT_EQ(1, second.TookOtherChanges());

    auto entries = EntriesOf(path);
    ASSERT_EQ(8u, entries.size());
    EXPECT_EQ(7, entries["Gil One"]);          // saved first, kept its ID
    EXPECT_NE(0, entries["Hal Two"]);
    EXPECT_NE(7, entries["Hal Two"]);          // the later one moved to a free ID
    // The second window's record set is the file's now, its own record the same object.
    EXPECT_EQ(theirs, Named(second, "Hal Two"));
    EXPECT_EQ(entries["Hal Two"], theirs->GetRecordID());
    ASSERT_NE(nullptr, Named(second, "Gil One"));
    CPhoneFile back;
    ASSERT_EQ(1, back.Open(path.c_str()));
    CPhoneGroupItem* club = nullptr;
    POSITION p = back.GetStartPosition();
    while (p != nullptr)
        if (CPhoneGroupItem* g = AsGroup(back.GetNextRecord(p)))
            club = g;
    ASSERT_NE(nullptr, club);
    EXPECT_EQ((std::vector<unsigned short>{1, 7}), Slots(club));   // still Ann and Gil

    // The first adds again, having seen nothing of the second's save: nothing is lost.
    first.AddRecord(Entry("Ivy", "Three", "5553"));
    ASSERT_EQ(1, first.Save(nullptr));
    entries = EntriesOf(path);
    EXPECT_EQ(9u, entries.size());
    EXPECT_EQ(1u, entries.count("Hal Two"));
    std::set<unsigned short> ids;
    for (auto& e : entries)
        ids.insert(e.second);
    EXPECT_EQ(entries.size(), ids.size());
}

TEST_F(PhoneBookFileTest, ChangesOfTwoWritersJoinRecordByRecord)
{
    const std::string path = Path("join.pbk");
    {
        CPhoneFile pb;
        ASSERT_EQ(1, pb.New(path.c_str()));
        for (const char* name : {"Ann", "Bob", "Cy", "Dee", "Eve"})
            pb.AddRecord(Entry(name, "Lee", "555"));   // IDs 1 to 5
        pb.AddRecord(Group("Team", {1, 2, 3}));        // ID 6
        ASSERT_EQ(1, pb.Save(nullptr));
    }
    CPhoneFile other, mine;
    ASSERT_EQ(1, other.Open(path.c_str()));
    ASSERT_EQ(1, mine.Open(path.c_str()));
    // The other: Ann's number changes, Bob goes (and so out of Team), Dee changes.
    AsEntry(other.GetRecord(1))->SetFaxNumber("999");
    delete other.RemoveRecord(other.GetRecord(2));
    AsEntry(other.GetRecord(4))->SetCompany("Acme");
    ASSERT_EQ(1, other.Save(nullptr));
    // This side, from the old file: Cy's comments and Team's change, Dee (changed there) and
    // Eve go; Ann's record, stale here, is not touched.
    CPhoneRecordItem* ann = mine.GetRecord(1);
    AsEntry(mine.GetRecord(3))->SetComments("moved");
    delete mine.RemoveRecord(mine.GetRecord(4));
    delete mine.RemoveRecord(mine.GetRecord(5));
    AsGroup(mine.GetRecord(6))->SetComments("all");
    ASSERT_EQ(1, mine.Save(nullptr));
    EXPECT_EQ(1, mine.TookOtherChanges());

    CPhoneFile back;
    ASSERT_EQ(1, back.Open(path.c_str()));
    ASSERT_NE(nullptr, AsEntry(back.GetRecord(1)));
    EXPECT_STREQ("999", AsEntry(back.GetRecord(1))->GetFaxNumber());   // the other's change
    EXPECT_EQ(ann, mine.GetRecord(1));                                   // same object, updated
    EXPECT_EQ(nullptr, back.GetRecord(2));                               // the other's removal
    EXPECT_STREQ("moved", AsEntry(back.GetRecord(3))->GetComments());   // this side's change
    ASSERT_NE(nullptr, AsEntry(back.GetRecord(4)));                      // changed there: stays
    EXPECT_STREQ("Acme", AsEntry(back.GetRecord(4))->GetCompany());
    EXPECT_EQ(nullptr, back.GetRecord(5));                               // this side's removal
    CPhoneGroupItem* team = AsGroup(back.GetRecord(6));
    ASSERT_NE(nullptr, team);
    EXPECT_STREQ("all", team->GetComments());
    EXPECT_EQ((std::vector<unsigned short>{1, 0, 3}), Slots(team));     // Bob's slot emptied

    // Saving with nobody else in between writes what the record set holds, as before.
    mine.AddRecord(Entry("Fay", "Lee"));
    ASSERT_EQ(1, mine.Save(nullptr));
    EXPECT_EQ(0, mine.TookOtherChanges());
    EXPECT_EQ(4u, EntriesOf(path).size());
}
