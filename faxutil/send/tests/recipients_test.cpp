// Recipient list: shared records with use counts, group expansion, the key cap, and the
// stored form read back with dangling pairs skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratchdir.h"
#include "recipients.h"
#include "taggedfile.h"

namespace fs = std::filesystem;

namespace {

// Exercises a recipient list that draws on a phone book, checking both what it holds and what it
// lets go. Before each test the fixture builds a small book of three persons and a group. The
// tests add those records to a CRecipientList, follow an item's buffer key to the buffer behind
// it, and compare use counts, entry counts and buffer counts as items come and go. The last two
// tests send the list through a tagged file in the scratch directory and read it back.
CPhoneEntryItem* Person(const char* first, const char* fax)
{
    CPhoneEntryItem* p = new CPhoneEntryItem;
    p->SetFirstName(first);
    p->SetFaxNumber(fax);
    return p;
}

class Recipients : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = vltest::MakeScratchDir("vlrcp");
        ASSERT_TRUE(book.New((dir / "book.pbk").string().c_str()));
        anna = static_cast<CPhoneEntryItem*>(book.AddRecord(Person("Anna", "111")));
        bruno = static_cast<CPhoneEntryItem*>(book.AddRecord(Person("Bruno", "222")));
        carla = static_cast<CPhoneEntryItem*>(book.AddRecord(Person("Carla", "333")));
        group = new CPhoneGroupItem;
        group->SetName("Team");
        // The member IDs are read from the pointers AddRecord returned, so the persons must be in
        // the book before the group is built. Carla is left out, which gives the tests a person
        // that no group brings in.
        unsigned short ids[] = {anna->GetRecordID(), bruno->GetRecordID()};
        group->SetMembers(ids, 2);
        book.AddRecord(group);
    }
    void TearDown() override
    {
        // The book is closed before its directory is deleted, because Windows normally refuses to
        // delete a file that is still open.
        book.Close(0);
        fs::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
    CPhoneFile book;
    CPhoneEntryItem* anna = nullptr;
    CPhoneEntryItem* bruno = nullptr;
    CPhoneEntryItem* carla = nullptr;
    CPhoneGroupItem* group = nullptr;
};

TEST_F(Recipients, PersonDirectAndThroughGroupIsOneRecordUntilBothAreRemoved)
{
    CRecipientList list;
    CRecipientItem* direct = list.Add(anna, &book);
    CRecipientItem* team = list.Add(group, &book);
    ASSERT_TRUE(direct && team);
    // Both items come from the same book, so they share one buffer, found again by the book's
    // unique name.
    EXPECT_EQ(direct->m_wBufferKey, team->m_wBufferKey);
    CRecipientBuffer* buffer = list.GetBuffer(direct->m_wBufferKey);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer->GetName(), book.GetUniqueName());
    // Anna's count is one for her own item plus one for the group. Bruno has only the group's.
    EXPECT_EQ(buffer->GetUseCount(anna->GetRecordID()), 2);
    EXPECT_EQ(buffer->GetUseCount(bruno->GetRecordID()), 1);
    EXPECT_EQ(list.CountEntries(), 2);   // Anna once, Bruno
    EXPECT_TRUE(list.IsModified());

    // The copies do not follow later changes to the phone book.
    anna->SetFaxNumber("999");
    EXPECT_STREQ(static_cast<CPhoneEntryItem*>(buffer->GetRecord(anna->GetRecordID()))->GetFaxNumber(), "111");

    list.Remove(direct);
    // Removing the direct item lowers Anna from 2 to 1, so the group still keeps her as a
    // recipient.
    EXPECT_EQ(buffer->GetUseCount(anna->GetRecordID()), 1);
    EXPECT_EQ(list.CountEntries(), 2);
    list.Remove(team);
    EXPECT_EQ(list.CountEntries(), 0);
    // The buffer leaves the list with its last item, so the buffer pointer is not used from here
    // on.
    EXPECT_EQ(list.GetBufferCount(), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

// Each item lets go of exactly what it took: a group added twice raised its persons twice,
// so removing both items (in either order) leaves no recipient, and a person also added
// directly stays until that item goes too.
TEST_F(Recipients, GroupAddedTwiceLeavesNoPersonWhenBothItemsAreRemoved)
{
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        CRecipientList list;
        CRecipientItem* first = list.Add(group, &book);
        CRecipientItem* second = list.Add(group, &book);
        CRecipientItem* direct = list.Add(anna, &book);
        ASSERT_TRUE(first && second && direct);
        CRecipientBuffer* buffer = list.GetBuffer(first->m_wBufferKey);
        // Two group items and the direct one make 3 for Anna; Bruno gets 2 from the groups alone.
        EXPECT_EQ(buffer->GetUseCount(anna->GetRecordID()), 3);
        EXPECT_EQ(buffer->GetUseCount(bruno->GetRecordID()), 2);
        list.Remove(order ? second : first);
        list.Remove(order ? first : second);
        EXPECT_EQ(list.CountEntries(), 1);   // Anna, through her own item
        // A record is gone from the buffer once its last use is. The buffer itself can still be
        // asked, because Anna's direct item keeps it in the list.
        EXPECT_EQ(buffer->GetRecord(bruno->GetRecordID()), nullptr);
        EXPECT_EQ(buffer->GetRecord(group->GetRecordID()), nullptr);
        list.Remove(direct);
        EXPECT_EQ(list.CountEntries(), 0);
        EXPECT_EQ(list.GetBufferCount(), 0);
    }
}

// Keys are the lowest free ones, as before, also after keys in the middle were freed and
// after keys were put into the map from outside.
TEST_F(Recipients, NewBuffersTakeTheLowestFreeKey)
{
    CRecipientList list;
    std::vector<CRecipientItem*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(list.AddToNewBuffer(carla, &book));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items[i]->m_wBufferKey, i + 1);
    // Items 3 and 1 hold keys 4 and 2. With both free, the next buffer must get 2, not 4 and not
    // 6.
    list.Remove(items[3]);
    list.Remove(items[1]);
    EXPECT_EQ(list.AddToNewBuffer(carla, &book)->m_wBufferKey, 2);
    CRecipientBuffer* outside = new CRecipientBuffer;
    outside->SetName("outside");
    // This puts key 4 into the map without going through the list's own adding. Keys 1 to 5 are
    // then all taken, so a list that still believed 4 to be free would overwrite this buffer
    // instead of answering 6.
    list.m_Buffers.SetAt(4, outside);
    EXPECT_EQ(list.AddToNewBuffer(carla, &book)->m_wBufferKey, 6);
}

// A list of many record sets is sent in the order a plain map of 17 buckets walks its keys,
// whatever was removed and added in between: the order stays what job files and tasks have.
TEST_F(Recipients, RecordSetsAreWalkedInTheOrderOfAPlainMap)
{
    CRecipientList list;
    CMapWordToPtr plain;   // 17 buckets
    std::vector<CRecipientItem*> items;
    for (int i = 0; i < 700; ++i) {
        items.push_back(list.AddToNewBuffer(carla, &book));
        // The plain map repeats each insertion and removal in the same order as the list, because
        // the walking order within a bucket depends on that history and not only on the keys
        // present.
        plain.SetAt(items.back()->m_wBufferKey, nullptr);
    }
    // Takes out 51 items, from key 651 down to key 1 in steps of 13. The 40 added afterwards reuse
    // the lowest of those keys, 1 to 508, which leaves 689 buffers.
    for (int i = 650; i >= 0; i -= 13) {
        // The key is read from the item before Remove takes the item away.
        plain.RemoveKey(items[i]->m_wBufferKey);
        list.Remove(items[i]);
    }
    for (int i = 0; i < 40; ++i)
        plain.SetAt(list.AddToNewBuffer(carla, &book)->m_wBufferKey, nullptr);
    std::vector<int> expected, walked;
    POSITION pos = plain.GetStartPosition();
    while (pos != nullptr) {
        WORD key;
        void* value;
        plain.GetNextAssoc(pos, key, value);
        expected.push_back(key);
    }
    CRecipientList::EntryPos entry;
    // Each buffer holds just one person, so the walk over entries yields each key once and can be
    // compared with the map's keys directly.
    while (list.GetNextEntry(entry))
        walked.push_back(entry.key);
    ASSERT_EQ(walked.size(), size_t(list.GetBufferCount()));
    EXPECT_EQ(walked, expected);
    void* value = nullptr;
    EXPECT_TRUE(list.m_Buffers.Lookup(WORD(expected.front()), value));
    EXPECT_FALSE(list.m_Buffers.Lookup(WORD(60000), value));
}

TEST_F(Recipients, TypedNumbersAreNumberedInTheLooseBuffer)
{
    CRecipientList list;
    CPhoneEntryItem a, b;
    a.SetFaxNumber("555-1");
    b.SetFaxNumber("555-2");
    // The entries live on the stack and stay the test's own. Without a book they go into one
    // common buffer, where record IDs are given out from 1.
    CRecipientItem* first = list.Add(&a, nullptr);
    CRecipientItem* second = list.Add(&b, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_wRecordID, 1);
    EXPECT_EQ(second->m_wRecordID, 2);
    EXPECT_STREQ(list.GetBuffer(first->m_wBufferKey)->GetName(), RECIPIENT_LOOSE_BUFFER);
    EXPECT_EQ(list.GetBufferCount(), 1);
    EXPECT_EQ(list.CountEntries(), 2);
    // A group needs its phone book.
    EXPECT_EQ(list.Add(group, nullptr), nullptr);
}

TEST_F(Recipients, NoFreeKeyAddsNothing)
{
    CRecipientList list;
    CRecipientBuffer* filler = new CRecipientBuffer;
    filler->SetName("filler");
    // The counter is wider than a WORD on purpose: a 16-bit one would wrap from 65535 to 0 and the
    // loop would not end. Key 0 stays unused, and the adds below must fail all the same.
    for (unsigned k = 1; k <= 0xFFFF; ++k) {
        // The new buffer already counts one use, which covers key 1, so Attach is called only from
        // the second key on.
        if (k > 1)
            filler->Attach();
        list.m_Buffers.SetAt(static_cast<WORD>(k), filler);
    }
    EXPECT_EQ(list.Add(anna, &book), nullptr);
    EXPECT_EQ(list.AddToNewBuffer(anna, &book), nullptr);
    // A failed add must not leave an item behind without a buffer.
    EXPECT_EQ(list.GetCount(), 0);
    // The list lets go of the filler once per key, and frees it at the last.
}

TEST_F(Recipients, CopySharesAndEachSideLetsGoOnItsOwn)
{
    CRecipientList list;
    list.Add(group, &book);
    list.AddToNewBuffer(carla, &book);
    {
        CRecipientList copy;
        copy.CopyFrom(list);
        // Anna and Bruno come through the group, and Carla from her separate buffer. When the copy
        // goes out of scope, the original's counts must not change.
        EXPECT_EQ(copy.CountEntries(), 3);
        EXPECT_EQ(copy.GetBufferCount(), 2);
    }
    EXPECT_EQ(list.CountEntries(), 3);
    EXPECT_EQ(list.GetCount(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.GetBufferCount(), 0);
}

TEST_F(Recipients, WrittenListReadsBackWithItsGroupsAndCounts)
{
    std::string path = Path("list.sch");
    {
        CRecipientList list;
        list.Add(carla, &book);
        list.Add(group, &book);
        list.Add(anna, &book);
        CPhoneEntryItem typed;
        typed.SetFaxNumber("777");
        list.Add(&typed, nullptr);
        CTaggedFile f;
        ASSERT_TRUE(f.Open(path.c_str(), 1));
        // The test opens and closes the field around the list itself, which is why the reading
        // side has to descend into it before calling Read.
        ASSERT_TRUE(f.CreateField(0xF0000014, 0));
        ASSERT_TRUE(list.Write(f));
        ASSERT_TRUE(f.AscendField());
        ASSERT_TRUE(f.Close());
    }
    CRecipientList back;
    CTaggedFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 0));
    uint32_t tag, size;
    ASSERT_TRUE(f.DescendField(&tag, &size));
    ASSERT_EQ(tag, 0xF0000014u);
    ASSERT_TRUE(back.Read(f));
    f.Close();

    ASSERT_EQ(back.GetCount(), 4);
    POSITION pos = back.GetHeadPosition();
    // Items come back in the order they were added, with the typed number last. The group's name
    // is read through GetFirstName like a person's.
    const char* names[] = {"Carla", "Team", "Anna", ""};
    for (const char* name : names) {
        CRecipientItem* item = back.GetItem(pos);
        ASSERT_NE(item->GetRecord(), nullptr);
        EXPECT_STREQ(item->GetRecord()->GetFirstName(), name);
    }
    // Reading does not mark the list as modified, whereas adding does.
    EXPECT_FALSE(back.IsModified());
    EXPECT_EQ(back.GetBufferCount(), 2);
    EXPECT_EQ(back.CountEntries(), 4);
    // The loop above moved pos past the items, so it is set back to the head. The first item is
    // Carla, which leads to the book's buffer and not to the one for typed numbers.
    CRecipientBuffer* buffer = back.GetBuffer(back.GetItem(pos = back.GetHeadPosition())->m_wBufferKey);
    EXPECT_EQ(buffer->GetUseCount(anna->GetRecordID()), 2);
    EXPECT_EQ(buffer->GetUseCount(bruno->GetRecordID()), 1);
    EXPECT_EQ(buffer->GetUseCount(carla->GetRecordID()), 1);
    EXPECT_EQ(buffer->GetUseCount(group->GetRecordID()), 1);
}

TEST_F(Recipients, PairsNamingNoBufferOrRecordAreSkipped)
{
    std::string path = Path("dangling.sch");
    {
        CTaggedFile f;
        ASSERT_TRUE(f.Open(path.c_str(), 1));
        ASSERT_TRUE(f.CreateField(0xF0000000, 0));
        // The buffer's field has a tag ending in 3, and the buffer reads back under key 3.
        ASSERT_TRUE(f.CreateField(0xF0000003, 0));
        CPhoneBuffer buffer;
        buffer.SetName("x");
        CPhoneEntryItem* p = Person("Dora", "444");
        // The ID is fixed at 5 so that the pairs below can name this record.
        p->SetRecordID(5);
        buffer.AddRecord(p);
        ASSERT_TRUE(buffer.Flush(f));
        // The first call leaves the buffer's field and the second the one around it, so the pairs
        // are written beside the buffers and not inside them.
        ASSERT_TRUE(f.AscendField());
        ASSERT_TRUE(f.AscendField());
        // Each pair is a buffer key and a record ID, both 16-bit with the low byte first: (3, 5),
        // (4, 5) and (3, 9). Only the first exists; there is no buffer 4, and buffer 3 has no
        // record 9.
        const uint8_t pairs[] = {3, 0, 5, 0, 4, 0, 5, 0, 3, 0, 9, 0};
        ASSERT_TRUE(f.CreateField(0x20000001, sizeof pairs));
        ASSERT_EQ(f.Write(pairs, sizeof pairs), sizeof pairs);
        ASSERT_TRUE(f.Close());
    }
    CRecipientList back;
    CTaggedFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 0));
    // No field encloses the list here, so Read starts at the top of the file.
    ASSERT_TRUE(back.Read(f));
    ASSERT_EQ(back.GetCount(), 1);
    POSITION pos = back.GetHeadPosition();
    CRecipientItem* item = back.GetItem(pos);
    EXPECT_EQ(item->m_wBufferKey, 3);
    EXPECT_EQ(item->m_wRecordID, 5);
    // The use count comes from the one pair that was kept; the skipped ones add nothing.
    EXPECT_EQ(back.GetBuffer(3)->GetUseCount(5), 1);
}

}  // namespace
