// Two writers of one phone-book file: a save joins what the other writer saved meanwhile,
// record by record, and a record ID names one record in every version of the file.
#include <gtest/gtest.h>

#include "phonebook.h"
#include "scratchdir.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Get32(const Bytes& b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes b(in ? (size_t)in.tellg() : 0);
    in.seekg(0);
    in.read((char*)b.data(), (std::streamsize)b.size());
    return b;
}

// The record tags of a phone-book file as they stand in it: a reader that meets one ID twice
// keeps only the later record, so duplicates show only here.
std::vector<uint32_t> RecordTags(const std::string& path)
{
    const Bytes b = ReadBytes(path);
    std::vector<uint32_t> tags;
    if (b.size() < 24)
        return tags;
    const size_t body = (size_t)(b[4] | b[5] << 8) + 8;
    const size_t end = body + Get32(b, body - 4);
    for (size_t at = body; at + 8 <= end && at + 8 <= b.size(); at += 8 + Get32(b, at + 4)) {
        if (Get32(b, at) != PBK_TAG_RECORDS)
            continue;
        const size_t listEnd = at + 8 + Get32(b, at + 4);
        for (size_t r = at + 8; r + 8 <= listEnd; r += 8 + Get32(b, r + 4))
            tags.push_back(Get32(b, r));
    }
    return tags;
}

void ExpectUniqueIDs(const std::string& path)
{
    std::set<unsigned> ids;
    for (uint32_t tag : RecordTags(path))
        EXPECT_TRUE(ids.insert(tag & 0xFFFF).second) << "ID " << (tag & 0xFFFF) << " stands twice in the file";
}

CPhoneEntryItem* Person(const char* first, const char* comments = "")
{
    auto* e = new CPhoneEntryItem;
    e->SetFirstName(first);
    e->SetLastName("Lee");
    e->SetFaxNumber("555 0100");
    e->SetComments(comments);
    return e;
}

CPhoneGroupItem* Team(std::vector<unsigned short> members)
{
    auto* g = new CPhoneGroupItem;
    g->SetName("Team");
    g->SetMembers(members.data(), (int)members.size());
    return g;
}

// The book's records in the order of its record map.
std::vector<CPhoneRecordItem*> RecordsOf(CPhoneFile& pb)
{
    std::vector<CPhoneRecordItem*> records;
    POSITION p = pb.GetStartPosition();
    while (p != nullptr)
        records.push_back(pb.GetNextRecord(p));
    return records;
}

// The first person (or group) of that first name, or null.
CPhoneRecordItem* FindRecord(CPhoneFile& pb, const char* first, bool group)
{
    for (CPhoneRecordItem* r : RecordsOf(pb))
        if ((r->IsGroup() != 0) == group && r->GetFirstName() == first)
            return r;
    return nullptr;
}

CPhoneEntryItem* FindPerson(CPhoneFile& pb, const char* first)
{
    return static_cast<CPhoneEntryItem*>(FindRecord(pb, first, false));
}

CPhoneGroupItem* FindGroup(CPhoneFile& pb, const char* name)
{
    return static_cast<CPhoneGroupItem*>(FindRecord(pb, name, true));
}

// The first names of the persons a group holds; a slot naming no person shows as "#ID".
std::set<std::string> Members(CPhoneFile& pb, const CPhoneGroupItem* g)
{
    std::set<std::string> names;
    for (int i = 0; i < g->GetSlotCount(); ++i) {
        const unsigned short id = g->GetMember(i);
        if (id == 0)
            continue;
        CPhoneRecordItem* r = pb.GetRecord(id);
        names.insert(r != nullptr && r->IsEntry() ? std::string(r->GetFirstName()) : "#" + std::to_string(id));
    }
    return names;
}

// A person's comments, or "(none)" when the book holds nobody of that name.
std::string CommentsOf(CPhoneFile& pb, const char* first)
{
    CPhoneEntryItem* e = FindPerson(pb, first);
    return e != nullptr ? std::string(e->GetComments()) : "(none)";
}

std::set<std::string> PersonNames(CPhoneFile& pb)
{
    std::set<std::string> names;
    for (CPhoneRecordItem* r : RecordsOf(pb))
        if (r->IsEntry())
            names.insert(std::string(r->GetFirstName()));
    return names;
}

class PhoneBookTwoWriters : public ::testing::Test
{
protected:
    void SetUp() override { path_ = scratch_.File("book.pbk"); }

    // Ann, Bob and Cy (IDs 1 to 3), and with team Team = {Ann, Bob} (ID 4); both windows
    // open it.
    void MakeBook(bool team)
    {
        CPhoneFile pb;
        ASSERT_EQ(1, pb.New(path_.c_str()));
        for (const char* name : {"Ann", "Bob", "Cy"})
            pb.AddRecord(Person(name));
        if (team)
            pb.AddRecord(Team({1, 2}));
        ASSERT_EQ(1, pb.Save(nullptr));
        ASSERT_EQ(1, one_.Open(path_.c_str()));
        ASSERT_EQ(1, two_.Open(path_.c_str()));
    }

    void Reread()
    {
        ExpectUniqueIDs(path_);
        ASSERT_EQ(1, file_.Open(path_.c_str()));
    }

    vltest::ScratchDir scratch_{"vlpext-join"};
    std::string path_;
    CPhoneFile one_, two_, file_;
};

}  // namespace

// The other window put a new person where one it deleted was; this window then edits the
// deleted one.
TEST_F(PhoneBookTwoWriters, APersonAddedWhereTheOtherDeletedOneSurvivesAnEditOfTheDeletedOne)
{
    MakeBook(false);
    delete two_.RemoveRecord(FindPerson(two_, "Bob"));
    CPhoneEntryItem* carol = static_cast<CPhoneEntryItem*>(two_.AddRecord(Person("Carol", "new")));
    ASSERT_NE(nullptr, carol);
    ASSERT_EQ(1, two_.Save(nullptr));
    FindPerson(one_, "Bob")->SetComments("moved to Leeds");
    one_.EditRecord(FindPerson(one_, "Bob"));
    ASSERT_EQ(1, one_.Save(nullptr));

    Reread();
    EXPECT_EQ((std::set<std::string>{"Ann", "Bob", "Carol", "Cy"}), PersonNames(file_));
    ASSERT_NE(nullptr, FindPerson(file_, "Carol"));
    EXPECT_EQ("new", CommentsOf(file_, "Carol"));
    EXPECT_EQ("moved to Leeds", CommentsOf(file_, "Bob"));

    // The window that added her saves again: she is still herself, in the file and there.
    carol->SetCompany("Acme");
    two_.EditRecord(carol);
    ASSERT_EQ(1, two_.Save(nullptr));
    EXPECT_STREQ("Carol", carol->GetFirstName());
    EXPECT_EQ(carol, two_.GetRecord(carol->GetRecordID()));
    Reread();
    ASSERT_NE(nullptr, FindPerson(file_, "Carol"));
    EXPECT_STREQ("Acme", FindPerson(file_, "Carol")->GetCompany());
    EXPECT_EQ("moved to Leeds", CommentsOf(file_, "Bob"));
}

// The mirror: this window deletes a person and adds one; the other had edited the deleted one.
TEST_F(PhoneBookTwoWriters, AnEditOfAPersonDeletedHereSurvivesAPersonAddedHere)
{
    MakeBook(false);
    FindPerson(two_, "Bob")->SetComments("moved to Leeds");
    two_.EditRecord(FindPerson(two_, "Bob"));
    ASSERT_EQ(1, two_.Save(nullptr));
    delete one_.RemoveRecord(FindPerson(one_, "Bob"));
    ASSERT_NE(nullptr, one_.AddRecord(Person("Carol", "new")));
    ASSERT_EQ(1, one_.Save(nullptr));

    Reread();
    EXPECT_EQ((std::set<std::string>{"Ann", "Bob", "Carol", "Cy"}), PersonNames(file_));
    EXPECT_EQ("moved to Leeds", CommentsOf(file_, "Bob"));
    EXPECT_EQ("new", CommentsOf(file_, "Carol"));
    EXPECT_EQ(PersonNames(file_), PersonNames(one_));   // this window holds what it saved
}

// A group this window changed keeps only the persons put in it, after the other deleted one
// of them and added another.
TEST_F(PhoneBookTwoWriters, AGroupChangedHereGainsNoPersonTheOtherAdded)
{
    MakeBook(true);
    delete two_.RemoveRecord(FindPerson(two_, "Bob"));
    ASSERT_NE(nullptr, two_.AddRecord(Person("Zed")));
    ASSERT_EQ(1, two_.Save(nullptr));
    FindGroup(one_, "Team")->SetComments("the whole team");
    one_.EditRecord(FindGroup(one_, "Team"));
    ASSERT_EQ(1, one_.Save(nullptr));

    Reread();
    ASSERT_NE(nullptr, FindGroup(file_, "Team"));
    EXPECT_STREQ("the whole team", FindGroup(file_, "Team")->GetComments());
    EXPECT_EQ((std::set<std::string>{"Ann"}), Members(file_, FindGroup(file_, "Team")));
    EXPECT_EQ((std::set<std::string>{"Ann", "Cy", "Zed"}), PersonNames(file_));
}

// Both windows add a person under the same new ID; the one saved second moves, and must not
// move onto an ID that a group of this window still names.
TEST_F(PhoneBookTwoWriters, APersonMovedOffAnIDBothAddedJoinsNoGroup)
{
    MakeBook(true);
    ASSERT_NE(nullptr, two_.AddRecord(Person("Eve")));
    delete two_.RemoveRecord(FindPerson(two_, "Bob"));
    ASSERT_EQ(1, two_.Save(nullptr));
    CPhoneRecordItem* dan = one_.AddRecord(Person("Dan"));
    ASSERT_NE(nullptr, dan);
    FindGroup(one_, "Team")->SetComments("the whole team");
    one_.EditRecord(FindGroup(one_, "Team"));
    ASSERT_EQ(1, one_.Save(nullptr));

    Reread();
    EXPECT_EQ((std::set<std::string>{"Ann", "Cy", "Dan", "Eve"}), PersonNames(file_));
    ASSERT_NE(nullptr, FindGroup(file_, "Team"));
    EXPECT_EQ((std::set<std::string>{"Ann"}), Members(file_, FindGroup(file_, "Team")));
    ASSERT_NE(nullptr, FindPerson(file_, "Dan"));
    EXPECT_EQ(dan, one_.GetRecord(dan->GetRecordID()));   // this window's own record, renumbered
    EXPECT_EQ(dan->GetRecordID(), FindPerson(file_, "Dan")->GetRecordID());
}

// Deleting a person empties its slot in a group; that is no change of the group, which the
// other window deleted.
TEST_F(PhoneBookTwoWriters, AGroupTheOtherDeletedStaysDeletedWhenOnlyAMemberWentHere)
{
    MakeBook(true);
    delete two_.RemoveRecord(FindGroup(two_, "Team"));
    ASSERT_EQ(1, two_.Save(nullptr));
    delete one_.RemoveRecord(FindPerson(one_, "Bob"));
    ASSERT_EQ(1, one_.Save(nullptr));

    Reread();
    EXPECT_EQ(nullptr, FindGroup(file_, "Team"));
    EXPECT_EQ(nullptr, FindGroup(one_, "Team"));
    EXPECT_EQ((std::set<std::string>{"Ann", "Cy"}), PersonNames(file_));
}

// The mirror: this window deletes the group; the other window's deleting a member keeps it
// deleted, a change of the group itself brings it back.
TEST_F(PhoneBookTwoWriters, AGroupDeletedHereComesBackOnlyForAChangeOfTheGroupThere)
{
    const struct { bool changeGroup; bool kept; } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changeGroup ? "group changed there" : "member deleted there");
        MakeBook(true);
        delete two_.RemoveRecord(FindPerson(two_, "Bob"));
        if (c.changeGroup)
            FindGroup(two_, "Team")->SetComments("still on");
        ASSERT_EQ(1, two_.Save(nullptr));
        delete one_.RemoveRecord(FindGroup(one_, "Team"));
        ASSERT_EQ(1, one_.Save(nullptr));

        Reread();
        EXPECT_EQ(c.kept, FindGroup(file_, "Team") != nullptr);
        if (c.kept && FindGroup(file_, "Team") != nullptr) {
            EXPECT_EQ((std::set<std::string>{"Ann"}), Members(file_, FindGroup(file_, "Team")));
        }
    }
}

// ---------------------------------------------------------------- a model of two writers

namespace {

// Each record carries who it is: a person is "P<uid>" with company "u<uid>" and comments
// "e<uid>.<edit>", a group "G<uid>" with comments "c<edit>". A version of the phone book
// is read back into records by uid, members by the uid of the person they name (kNoPerson
// when a slot names no person).
const unsigned kNoPerson = 0xFFFFFFFFu;

struct ModelRecord
{
    bool group = false;
    unsigned short id = 0;
    std::string name, company, comments;
    std::multiset<unsigned> members;
};

using Version = std::map<unsigned, ModelRecord>;

unsigned UidOf(CPhoneRecordItem* r)
{
    const CString text = r->IsGroup() ? r->GetFirstName() : static_cast<CPhoneEntryItem*>(r)->GetCompany();
    return text.GetLength() > 1 ? (unsigned)atoi((const char*)text + 1) : 0;
}

Version Snapshot(CPhoneFile& pb)
{
    Version v;
    for (CPhoneRecordItem* r : RecordsOf(pb)) {
        ModelRecord m;
        m.group = r->IsGroup() != 0;
        m.id = r->GetRecordID();
        m.name = (const char*)r->GetFirstName();
        m.comments = (const char*)r->GetComments();
        if (m.group) {
            auto* g = static_cast<CPhoneGroupItem*>(r);
            for (int i = 0; i < g->GetSlotCount(); ++i) {
                if (g->GetMember(i) == 0)
                    continue;
                CPhoneRecordItem* member = pb.GetRecord(g->GetMember(i));
                m.members.insert(member != nullptr && member->IsEntry() ? UidOf(member) : kNoPerson);
            }
        } else {
            m.company = (const char*)static_cast<CPhoneEntryItem*>(r)->GetCompany();
        }
        v[UidOf(r)] = m;
    }
    return v;
}

std::string Describe(const ModelRecord& m)
{
    std::string s = m.name + " #" + std::to_string(m.id) + " [" + m.comments + "]";
    for (unsigned u : m.members)
        s += " " + (u == kNoPerson ? std::string("?") : std::to_string(u));
    return s;
}

std::string Dump(const char* title, const Version& v)
{
    std::string s = std::string("\n") + title + ":";
    for (auto& r : v)
        s += "\n  " + std::to_string(r.first) + ": " + Describe(r.second);
    return s;
}

class TwoWriterModel
{
public:
    TwoWriterModel(const std::string& path, unsigned seed) : m_path(path), m_random(seed) {}

    void Run(int steps)
    {
        {
            CPhoneFile pb;
            ASSERT_EQ(1, pb.New(m_path.c_str()));
            for (int i = 0; i < 3; ++i)
                pb.AddRecord(NewPerson());
            CPhoneGroupItem* g = NewGroup();
            const unsigned short members[] = {1, 2};
            g->SetMembers(members, 2);
            m_putIn[UidOf(g)] = {1, 2};
            pb.AddRecord(g);
            ASSERT_EQ(1, pb.Save(nullptr));
        }
        m_file = FileVersion();
        for (Side& side : m_sides)
            Reopen(side);
        for (int step = 0; step < steps && !::testing::Test::HasFatalFailure(); ++step) {
            const unsigned which = Pick(2);
            Side& side = m_sides[which];
            const unsigned roll = Pick(100);
            if (getenv("VL_PBK_JOIN_TRACE"))
                printf("step %d side %u roll %u\n", step, which, roll);
            if (roll < 22)
                Add(side, NewPerson());
            else if (roll < 40)
                EditPerson(side);
            else if (roll < 54)
                Delete(side, false);
            else if (roll < 59)
                AddGroup(side);
            else if (roll < 69)
                ChangeGroup(side);
            else if (roll < 73)
                Delete(side, true);
            else if (roll < 95)
                Save(side);
            else if (side.edited.empty() && side.deleted.empty())
                Reopen(side);   // the window's timer read the file another window saved
            if (::testing::Test::HasFailure())
                return;
        }
    }

private:
    struct Side
    {
        CPhoneFile book;
        std::set<unsigned> edited;    // uids added or changed since it last read or wrote the file
        std::set<unsigned> deleted;   // uids of what it read it has deleted since
        std::set<unsigned> base;      // uids of what it read
        unsigned baseSave = 0;        // the number of the save it read
    };

    unsigned Pick(unsigned n) { return (unsigned)(m_random() % n); }

    CPhoneEntryItem* NewPerson()
    {
        const unsigned uid = m_nextUid++;
        auto* e = new CPhoneEntryItem;
        e->SetFirstName(("P" + std::to_string(uid)).c_str());
        e->SetCompany(("u" + std::to_string(uid)).c_str());
        e->SetComments(("e" + std::to_string(uid) + ".0").c_str());
        return e;
    }

    CPhoneGroupItem* NewGroup()
    {
        auto* g = new CPhoneGroupItem;
        g->SetName(("G" + std::to_string(m_nextUid++)).c_str());
        return g;
    }

    std::vector<CPhoneRecordItem*> Records(Side& side, bool groups)
    {
        std::vector<CPhoneRecordItem*> out;
        for (CPhoneRecordItem* r : RecordsOf(side.book))
            if ((r->IsGroup() != 0) == groups)
                out.push_back(r);
        // The map's order is the same for the same IDs; sorting makes it plain.
        std::sort(out.begin(), out.end(), [](CPhoneRecordItem* a, CPhoneRecordItem* b) {
            return a->GetRecordID() < b->GetRecordID();
        });
        return out;
    }

    void Add(Side& side, CPhoneRecordItem* record)
    {
        ASSERT_NE(nullptr, side.book.AddRecord(record));
        side.edited.insert(UidOf(record));
    }

    void EditPerson(Side& side)
    {
        auto persons = Records(side, false);
        if (persons.empty())
            return;
        auto* e = static_cast<CPhoneEntryItem*>(persons[Pick((unsigned)persons.size())]);
        const unsigned uid = UidOf(e);
        e->SetComments(("e" + std::to_string(uid) + "." + std::to_string(m_nextEdit++)).c_str());
        side.book.EditRecord(e);
        side.edited.insert(uid);
    }

    void AddGroup(Side& side)
    {
        CPhoneGroupItem* g = NewGroup();
        auto& putIn = m_putIn[UidOf(g)];
        for (CPhoneRecordItem* person : Records(side, false)) {
            if (Pick(3) == 0) {
                g->AppendMember(person->GetRecordID());
                putIn.insert(UidOf(person));
            }
        }
        Add(side, g);
    }

    // A change of a group: new comments (so that the group differs from every earlier
    // version of it), and a member put in or taken out.
    void ChangeGroup(Side& side)
    {
        auto groups = Records(side, true);
        if (groups.empty())
            return;
        auto* g = static_cast<CPhoneGroupItem*>(groups[Pick((unsigned)groups.size())]);
        g->SetComments(("c" + std::to_string(m_nextEdit++)).c_str());
        auto persons = Records(side, false);
        const unsigned how = Pick(3);
        if (how == 1 && !persons.empty()) {
            CPhoneRecordItem* person = persons[Pick((unsigned)persons.size())];
            if (!g->ContainsRecordID(person->GetRecordID()))
                g->AppendMember(person->GetRecordID());
            m_putIn[UidOf(g)].insert(UidOf(person));
        } else if (how == 2) {
            // The group dialog stores the members left, without the one taken out.
            std::vector<unsigned short> kept;
            for (int i = 0; i < g->GetSlotCount(); ++i)
                if (g->GetMember(i) != 0)
                    kept.push_back(g->GetMember(i));
            if (!kept.empty())
                kept.erase(kept.begin() + Pick((unsigned)kept.size()));
            g->SetMembers(kept.data(), (int)kept.size());
        }
        side.book.EditRecord(g);
        side.edited.insert(UidOf(g));
    }

    void Delete(Side& side, bool group)
    {
        auto records = Records(side, group);
        if (records.empty())
            return;
        CPhoneRecordItem* r = records[Pick((unsigned)records.size())];
        const unsigned uid = UidOf(r);
        delete side.book.RemoveRecord(r);
        side.edited.erase(uid);
        if (side.base.count(uid) != 0)
            side.deleted.insert(uid);
    }

    void Reopen(Side& side)
    {
        ASSERT_EQ(1, side.book.Open(m_path.c_str()));
        side.base.clear();
        for (auto& r : Snapshot(side.book))
            side.base.insert(r.first);
        side.baseSave = m_saves;
    }

    Version FileVersion()
    {
        CPhoneFile pb;
        EXPECT_EQ(1, pb.Open(m_path.c_str()));
        return Snapshot(pb);
    }

    // A save, checked against what either side did since it last read or wrote the file.
    void Save(Side& side)
    {
        const Version before = m_file;
        const Version mine = Snapshot(side.book);
        ASSERT_EQ(1, side.book.Save(nullptr));
        ++m_saves;
        ExpectUniqueIDs(m_path);
        const Version after = m_file = FileVersion();
        EXPECT_EQ(after.size(), (size_t)side.book.GetBuffer()->GetRecordList().GetCount());

        // What the file holds: what was there, less what this side deleted and the other did
        // not change since, with what this side added or changed; each as the side that
        // changed it last left it.
        std::set<unsigned> expected;
        for (auto& r : before) {
            const auto changed = m_committed.find(r.first);
            const bool changedThere = changed != m_committed.end() && changed->second > side.baseSave;
            if (side.deleted.count(r.first) == 0 || changedThere)
                expected.insert(r.first);
        }
        expected.insert(side.edited.begin(), side.edited.end());
        std::set<unsigned> persons;
        for (auto& r : after)
            if (!r.second.group)
                persons.insert(r.first);
        for (unsigned uid : expected) {
            const auto found = after.find(uid);
            if (found == after.end()) {
                ADD_FAILURE() << "lost: " << uid << Dump("before", before) << Dump("mine", mine) << Dump("after", after);
                continue;
            }
            const ModelRecord& from = side.edited.count(uid) != 0 ? mine.at(uid) : before.at(uid);
            const ModelRecord& got = found->second;
            EXPECT_EQ(from.name, got.name) << uid;
            EXPECT_EQ(from.comments, got.comments) << uid << " " << Describe(got) << " should be " << Describe(from);
            EXPECT_EQ(from.company, got.company) << uid;
            if (from.group) {
                std::multiset<unsigned> members;
                for (unsigned member : from.members)
                    if (persons.count(member) != 0)
                        members.insert(member);
                EXPECT_EQ(members, got.members) << Describe(got) << " should be " << Describe(from);
            }
        }
        for (auto& r : after) {
            EXPECT_EQ(1u, expected.count(r.first)) << "came back or appeared: " << Describe(r.second);
            // An edit never lands on another person, and a group holds only persons put in it.
            if (!r.second.group) {
                EXPECT_EQ("u" + std::to_string(r.first), r.second.company);
                EXPECT_EQ(0u, r.second.comments.find("e" + std::to_string(r.first) + "."));
            }
            for (unsigned member : r.second.members)
                EXPECT_EQ(1u, m_putIn[r.first].count(member)) << Describe(r.second);
        }
        // The side holds what it wrote.
        const Version held = Snapshot(side.book);
        EXPECT_EQ(after.size(), held.size());
        for (auto& r : held) {
            const auto written = after.find(r.first);
            EXPECT_TRUE(written != after.end() && Describe(written->second) == Describe(r.second))
                << "held, not written: " << Describe(r.second);
        }

        for (unsigned uid : side.edited)
            m_committed[uid] = m_saves;
        side.edited.clear();
        side.deleted.clear();
        side.base.clear();
        for (auto& r : after)
            side.base.insert(r.first);
        side.baseSave = m_saves;
    }

    std::string m_path;
    std::mt19937 m_random;
    Side m_sides[2];
    unsigned m_nextUid = 1, m_nextEdit = 1, m_saves = 0;
    Version m_file;                                    // what the file holds
    std::map<unsigned, unsigned> m_committed;          // uid -> the save that last wrote a change of it
    std::map<unsigned, std::set<unsigned>> m_putIn;    // group uid -> uids of persons put in it
};

}  // namespace

// A thousand random runs of two windows on one book (a hundred under Windows). A failure names
// its run: VL_PBK_JOIN_SEED=n runs run n alone, and VL_PBK_JOIN_TRACE=1 prints its steps.
TEST(PhoneBookTwoWriterModel, RandomSequencesLoseNothingAndMixNothingUp)
{
    // Thousands of saves, each of which waits for its file to reach the disk: a memory-backed
    // folder, where the machine has one, keeps that to a few seconds.
    std::error_code ec;
    const bool inMemory = std::filesystem::is_directory("/dev/shm", ec);
    const std::filesystem::path folder =
        inMemory ? std::filesystem::path("/dev/shm") / ("vlpext-model-" + std::to_string(vltest::ProcessId()))
                 : vltest::MakeScratchDir("vlpext-model");
    std::filesystem::create_directories(folder, ec);
    struct Remove { std::filesystem::path folder; ~Remove() { std::error_code e; std::filesystem::remove_all(folder, e); } } remove{folder};
    const std::string path = (folder / "book.pbk").string();
    // Natively a thousand runs; under Windows, where every save waits on the disk, enough to
    // see the same code run there.
#if defined(_WIN32)
    unsigned first = 1, last = 100;
#else
    unsigned first = 1, last = 1000;
#endif
    if (const char* only = getenv("VL_PBK_JOIN_SEED"))
        first = last = (unsigned)strtoul(only, nullptr, 10);
    for (unsigned seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("VL_PBK_JOIN_SEED=" + std::to_string(seed));
        TwoWriterModel(path, seed).Run(40);
        if (::testing::Test::HasFailure())
            break;
    }
}
