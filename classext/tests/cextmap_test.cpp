// The map of 32-bit keys to objects and its archive form.
#include "cextmap.h"
#include "errexc.h"

#include <gtest/gtest.h>
#include <set>
#include <string.h>

namespace {

// Carries a single DWORD through an archive, so a loaded object shows by its number which stored
// object it came from.
class CMapTestItem : public CObject
{
    DECLARE_SERIAL(CMapTestItem)
public:
    // The default argument makes this the default constructor too, which the serial macros need to
    // create an object before Serialize fills it.
    CMapTestItem(DWORD n = 0) : m_n(n) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_n;
        else
            ar >> m_n;
    }
    DWORD m_n;
};

}  // namespace

IMPLEMENT_SERIAL(CMapTestItem, CObject, 1)

namespace {

TEST(MapDWordToOb, LookupSetRemove)
{
    CMapDWordToOb map;
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    // Both objects live on the stack while the map holds bare pointers to them, so a map that
    // deleted its values would fail here.
    CMapTestItem a(1), b(2);
    map.SetAt(0x10, &a);
    map.SetAt(0x20, &b);
    EXPECT_EQ(map.GetCount(), 2);
    CObject* v = nullptr;
    ASSERT_TRUE(map.Lookup(0x10, v));
    EXPECT_EQ(v, &a);
    // Lookup only searches. The operator[] call after it, with the same absent key, inserts, which
    // takes the count from 2 to 3.
    EXPECT_FALSE(map.Lookup(0x30, v));
    EXPECT_EQ(map[0x30], nullptr) << "operator[] creates a null association";
    EXPECT_EQ(map.GetCount(), 3);
    map[0x30] = &b;
    ASSERT_TRUE(map.Lookup(0x30, v));
    EXPECT_EQ(v, &b);
    // Setting a key that is present replaces its value in place, so the count stays 3.
    map.SetAt(0x10, &b);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.RemoveKey(0x20));
    EXPECT_FALSE(map.RemoveKey(0x20));
    EXPECT_EQ(map.GetCount(), 2);
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(a.m_n, 1u) << "the map never deletes its objects";
}

TEST(MapDWordToOb, WalksBucketsInOrderAndChainsFromTheirHeads)
{
    // The argument is not the number of buckets: the order check below still reduces the hashes
    // modulo 17.
    CMapDWordToOb map(3);
    CMapTestItem item;
    // Bucket = (key >> 4) % 17: 0x110 and 0x000 share bucket 0 (0x11 % 17 == 0); 0x020 is 2.
    for (DWORD k = 0x1000; k < 0x1000 + 16 * 40; k += 16)
        map.SetAt(k, &item);
    // The loop's keys hash to 256 through 295, so bucket 0 already holds 0x1100 (272 = 16 * 17)
    // and 0x1210 (289 = 17 * 17). The later 0x000 and 0x110 must go in front of them.
    map.SetAt(0x020, &item);
    map.SetAt(0x000, &item);
    map.SetAt(0x110, &item);
    std::vector<DWORD> keys;
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        DWORD key;
        CObject* value;
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    ASSERT_EQ(keys.size(), (size_t)map.GetCount());
    EXPECT_EQ(keys[0], 0x110u) << "newest at the head of bucket 0";
    EXPECT_EQ(keys[1], 0x000u);
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LE((map.HashKey(keys[i - 1]) % 17), (map.HashKey(keys[i]) % 17));
    // With the size check above, no repeated key means the walk met each association exactly once.
    EXPECT_EQ(std::set<DWORD>(keys.begin(), keys.end()).size(), keys.size());

    CMapDWordToOb sized;
    // The table is sized while the map is still empty, before any key has been placed by the old
    // bucket count.
    sized.InitHashTable(101);
    EXPECT_EQ(sized.GetHashTableSize(), 101u);
    sized.SetAt(5, &item);
    EXPECT_EQ(sized.GetCount(), 1);
}

TEST(MapDWordToOb, SerializesACountKeysAndObjects)
{
    CMapTestItem a(0xA1), b(0xB2), c(0xC3);
    CMemFile file;
    {
        CMapDWordToOb map;
        map.SetAt(1, &a);
        map.SetAt(2, &b);
        map.SetAt(3, &c);
        CArchive ar(&file, CArchive::store);
        map.Serialize(ar);
        // Close flushes the archive's buffer into the file; the length read below depends on it.
        ar.Close();
    }
    DWORD length = (DWORD)file.GetLength();
    // Detach hands the block over to the test, which frees it at the end. The CMemFile opened on
    // it for loading does not own it.
    BYTE* bytes = file.Detach();
    // Two bytes of count and three 4-byte keys make 14; the objects must add more.
    ASSERT_GT(length, 2u + 3 * 4);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 0) << "the count is 16 bits";
    // Walk order is bucket order: keys 1, 2 and 3 all lie in bucket 0, newest first.
    EXPECT_EQ(bytes[2], 3);
    // Keys are stored low byte first, so key 3 fills offsets 2 to 5 as 3, 0, 0, 0.
    EXPECT_EQ(bytes[3] | bytes[4] | bytes[5], 0);
    EXPECT_EQ(bytes[6], 0xFF);
    EXPECT_EQ(bytes[7], 0xFF) << "a new-class tag follows the key";

    CMemFile in(bytes, length);
    CMapDWordToOb loaded;
    {
        CArchive ar(&in, CArchive::load);
        loaded.Serialize(ar);
        ar.Close();
    }
    ASSERT_EQ(loaded.GetCount(), 3);
    for (DWORD key : {1u, 2u, 3u}) {
        CObject* v = nullptr;
        ASSERT_TRUE(loaded.Lookup(key, v));
        ASSERT_TRUE(v->IsKindOf(RUNTIME_CLASS(CMapTestItem)));
        // The numbers step by 0x11: key 2 expects 0xA1 + 0x11 = 0xB2 and key 3 expects 0xC3.
        EXPECT_EQ(static_cast<CMapTestItem*>(v)->m_n, 0xA1u + (key - 1) * 0x11);
        // The archive created these objects on the heap and the map does not delete them, so the
        // caller must.
        delete v;
    }
    free(bytes);
}

// A load cut at any byte throws, leaves the map empty and frees the objects it had read
// (the sanitizer's leak check sees any that were left).
TEST(MapDWordToOb, ALoadCutShortFreesWhatItRead)
{
    CMapTestItem a(0xA1), b(0xB2), c(0xC3);
    CMemFile file;
    {
        CMapDWordToOb map;
        map.SetAt(1, &a);
        map.SetAt(2, &b);
        map.SetAt(3, &c);
        CArchive ar(&file, CArchive::store);
        map.Serialize(ar);
        ar.Close();
    }
    const DWORD length = (DWORD)file.GetLength();
    BYTE* bytes = file.Detach();
    for (DWORD cut = 0; cut < length; ++cut) {
        CMemFile in(bytes, cut);
        // Declared outside the try block so that its count can still be checked after the
        // exception.
        CMapDWordToOb loaded;
        bool thrown = false;
        try {
            CArchive ar(&in, CArchive::load);
            loaded.Serialize(ar);
            ar.Close();
        } catch (CException* e) {
            thrown = true;
            // MFC exceptions are thrown by pointer, and Delete releases them.
            e->Delete();
        }
        EXPECT_TRUE(thrown) << "cut at " << cut;
        EXPECT_EQ(loaded.GetCount(), 0) << "cut at " << cut;
    }
    free(bytes);
}

TEST(MapDWordToOb, RefusesToStoreMoreThanTheCountHolds)
{
    CMapDWordToOb map(1000);
    // 65536 associations are one more than a 16-bit count can express. Null values are enough, as
    // only the number of keys matters.
    for (DWORD k = 0; k < 65536; ++k)
        map.SetAt(k, nullptr);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    int number = -1;
    try {
        map.Serialize(ar);
    } catch (CException* e) {
        number = CErrorException::ExceptionToError(e);
        e->Delete();
    }
    EXPECT_EQ(number, 3);
    // Abort closes the archive without flushing it or throwing, so its destructor has no work
    // left.
    ar.Abort();
    EXPECT_EQ(file.GetLength(), 0u) << "nothing written";

    // Dropping one key leaves 65535, the largest count that fits, and the same map can now be
    // stored.
    map.RemoveKey(0);
    CMemFile ok;
    CArchive ar2(&ok, CArchive::store);
    map.Serialize(ar2);
    ar2.Close();
    EXPECT_GT(ok.GetLength(), 65535u * 4);
}

TEST(MapDWordToOb, IsARegisteredSerialClass)
{
    CRuntimeClass* rc = RUNTIME_CLASS(CMapDWordToOb);
    EXPECT_STREQ(rc->m_lpszClassName, "CMapDWordToOb");
    EXPECT_EQ(rc->m_wSchema, 0u);
    // Creation by runtime class is how an archive makes a map it reads as an object. The result is
    // on the heap and belongs to the caller.
    CObject* made = rc->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CMapDWordToOb)));
    delete made;
}

}  // namespace
