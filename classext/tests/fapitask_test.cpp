// The task record: built, read and changed byte for byte.
#include "fapitask.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Copies the record, so a snapshot stays as it was when the task changes later and has to be taken
// again to see the change. A task without a record gives an empty vector.
Bytes RecordBytes(const CFAPI_Task& t)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(t.GetRecord());
    return p ? Bytes(p, p + t.GetRecordSize()) : Bytes();
}

uint32_t U32(const Bytes& b, size_t at)
{
    // The top byte is widened before the shift: as an int, a value of 0x80 or more would be
    // shifted into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

PHONEENTRY Phone(const char* number, const char* last)
{
    // The entry is zeroed first because the tests compare whole entries with memcmp, so the bytes
    // outside the two strings must be known as well.
    PHONEENTRY e = {};
    strncpy(e.FaxNumber, number, sizeof e.FaxNumber);
    strncpy(e.LastName, last, sizeof e.LastName);
    return e;
}

FILEENTRY File(const char* path)
{
    FILEENTRY e = {};
    strncpy(e.Path, path, sizeof e.Path);
    return e;
}

TEST(FapiTask, NewHeaderIsExactlyFiftyFourBytes)
{
    CFAPI_Task t;
    EXPECT_EQ(t.GetHandle(), -2);
    EXPECT_EQ(t.GetRecord(), nullptr);
    ASSERT_EQ(t.Initialize((unsigned char)0), 1);
    EXPECT_EQ(t.GetHandle(), -2) << "the handle stays as it was";
    Bytes b = RecordBytes(t);
    ASSERT_EQ(b.size(), 54u);
    Bytes want(54, 0);
    want[0] = 54;   // total size
    want[4] = 54;   // header size
    want[42] = 151; // PhoneEntrySize
    want[44] = 0x28; want[45] = 0x01;   // FileEntrySize 296
    EXPECT_EQ(b, want);
    EXPECT_EQ(t.GetResultCode(), 0);
    EXPECT_EQ(t.Initialize((unsigned char)2), 0) << "only without record";

    CFAPI_PollingTask poll;
    ASSERT_EQ(poll.Initialize(), 1);
    EXPECT_EQ(poll.GetTask().GetEventType(), 3);
}

TEST(FapiTask, AccessorsWriteTheirFieldsAndNothingElse)
{
    CFAPI_Task t;
    // Until Initialize has made a record, a setter answers 0 and a getter gives 0 or null.
    EXPECT_EQ(t.SetStatus(3), 0) << "no record";
    EXPECT_EQ(t.GetStatus(), 0);
    EXPECT_EQ(t.GetUserFile(), nullptr);
    ASSERT_EQ(t.Initialize((unsigned char)1), 1);
    EXPECT_EQ(t.SetSendTime(FapiMakeTime(13, 45)), 1);
    EXPECT_EQ(t.SetSendDate(FapiMakeDate(2000, 3, 1)), 1);
    t.SetStatus(3);
    t.SetResultCode(255);
    t.SetAttemptsCount(2);
    t.SetUserFile("QX000001.SCH");
    t.SetPageCount(0x0102);
    t.SetUserId(1);
    t.SetTransactionType(0x0304);
    t.SetSecondaryResultCode(-2);
    t.SetPhoneNumbersCount(0);
    t.SetFilesCount(0);
    Bytes b = RecordBytes(t);
    EXPECT_EQ(b[8], 1);
    // The hour is in the high byte and the minute in the low one: 13 is 0x0D and 45 is 0x2D.
    EXPECT_EQ(U16(b, 9), 0x0D2D);
    // The year counts from 1980 in the top 7 bits, the month takes 4 bits and the day 5: 2000
    // gives 20, so the word is 10240 + 96 + 1 = 10337.
    EXPECT_EQ(U16(b, 11), (20 << 9) | (3 << 5) | 1);
    EXPECT_EQ(b[17], 3);
    EXPECT_EQ(b[18], 255);
    EXPECT_EQ(b[19], 2);
    EXPECT_EQ(memcmp(&b[20], "QX000001.SCH", 12), 0) << "12 characters, no terminator";
    // UserFile takes bytes 20 to 31, so a terminator written after its 12 characters would show up
    // here.
    EXPECT_EQ(U16(b, 32), 0) << "page total and lock untouched";
    EXPECT_EQ(U16(b, 40), 1);
    EXPECT_EQ(U16(b, 46), 0x0304);
    EXPECT_EQ(U16(b, 48), 0xFFFE);
    EXPECT_EQ(U16(b, 52), 0x0102);
    EXPECT_EQ(t.GetSecondaryResultCode(), -2);
    EXPECT_EQ(std::string(t.GetUserFile(), 12), "QX000001.SCH");
    // A shorter name must clear the rest of the field, or "001.SCH" would remain of the former
    // name behind the new one.
    t.SetUserFile("A.SCH");
    b = RecordBytes(t);
    EXPECT_EQ(memcmp(&b[20], "A.SCH\0\0\0\0\0\0\0", 12), 0);
    EXPECT_EQ(b[32], 0) << "the field after UserFile is untouched";
}

TEST(FapiTask, EntriesAreInsertedRemovedAndFound)
{
    CFAPI_Task t;
    ASSERT_EQ(t.Initialize((unsigned char)0), 1);
    FILEENTRY f1 = File("C:\\SPOOL\\ONE.FAX"), f2 = File("C:\\SPOOL\\TWO.FAX");
    // The files go in first, so that adding the recipient has to move both file entries up by 151
    // bytes.
    ASSERT_EQ(t.AddFileEntry(&f1), 1);
    ASSERT_EQ(t.AddFileEntry(&f2), 1);
    EXPECT_EQ(t.GetRecordSize(), 54u + 2 * 296);
    PHONEENTRY p1 = Phone("555-0100", "Rossi");
    ASSERT_EQ(t.AddPhoneEntry(&p1), 1);
    ASSERT_EQ(t.GetRecordSize(), 54u + 151 + 2 * 296);

    Bytes b = RecordBytes(t);
    EXPECT_EQ(U32(b, 0), 54u + 151 + 592) << "total size follows";
    EXPECT_EQ(U16(b, 13), 1);
    EXPECT_EQ(U16(b, 15), 2);
    EXPECT_EQ(memcmp(&b[54], &p1, 151), 0) << "the recipient goes before the files";
    EXPECT_EQ(memcmp(&b[54 + 151], &f1, 296), 0);
    EXPECT_EQ(memcmp(&b[54 + 151 + 296], &f2, 296), 0);
    ASSERT_NE(t.GetFileEntry(0), nullptr);
    EXPECT_STREQ(t.GetFileEntry(0)->Path, "C:\\SPOOL\\ONE.FAX");
    EXPECT_STREQ(t.GetPhoneEntry(0)->LastName, "Rossi");
    EXPECT_EQ(t.GetPhoneEntry(1), nullptr);
    EXPECT_EQ(t.GetFileEntry(2), nullptr);

    // The second recipient goes behind the first and before the files, which move again: file 1
    // now starts at 54 + 2 x 151 + 296 = 652.
    PHONEENTRY p2 = Phone("555-0199", "Bianchi");
    ASSERT_EQ(t.AddPhoneEntry(&p2), 1);
    EXPECT_STREQ(t.GetPhoneEntry(1)->LastName, "Bianchi");
    EXPECT_STREQ(t.GetFileEntry(1)->Path, "C:\\SPOOL\\TWO.FAX");
    ASSERT_EQ(t.RemovePhoneEntry(0), 1);
    EXPECT_STREQ(t.GetPhoneEntry(0)->LastName, "Bianchi");
    ASSERT_EQ(t.RemoveFileEntry(0), 1);
    EXPECT_STREQ(t.GetFileEntry(0)->Path, "C:\\SPOOL\\TWO.FAX");
    // One file and one recipient are left, so index 1 is out of range and the record must stay as
    // it is; the 501 bytes checked below confirm it.
    EXPECT_EQ(t.RemoveFileEntry(1), 0);
    EXPECT_EQ(t.RemovePhoneEntry(1), 0);
    b = RecordBytes(t);
    EXPECT_EQ(b.size(), 54u + 151 + 296);
    EXPECT_EQ(U32(b, 0), b.size());

    CFAPI_Task none;
    EXPECT_EQ(none.AddFileEntry(&f1), 0);
    EXPECT_EQ(none.GetPhoneEntry(0), nullptr);
    t.Clear();
    EXPECT_EQ(t.GetRecord(), nullptr);
    EXPECT_EQ(t.GetRecordSize(), 0u);
}

TEST(FapiTask, RecordsNeverGrowPastTheEngineLimit)
{
    CFAPI_Task t;
    ASSERT_EQ(t.Initialize((unsigned char)0), 1);
    FILEENTRY f = File("X");
    int added = 0;
    while (t.AddFileEntry(&f) == 1)
        ++added;
    // 65481 / 296 gives 221 entries and a record of 65470 bytes; one more would make 65766, past
    // the limit of 65535.
    EXPECT_EQ(added, (65535 - 54) / 296);
    EXPECT_LE(t.GetRecordSize(), 65535u);
}

TEST(FapiTask, RecordsAreWholeOnlyWhenTheirSizesAddUp)
{
    // A sound record: one recipient, two files.
    CFAPI_Task t;
    ASSERT_EQ(t.Initialize((unsigned char)0), 1);
    PHONEENTRY p = Phone("555-0100", "Rossi");
    FILEENTRY f = File("C:\\SPOOL\\ONE.FAX");
    ASSERT_EQ(t.AddPhoneEntry(&p), 1);
    ASSERT_EQ(t.AddFileEntry(&f), 1);
    ASSERT_EQ(t.AddFileEntry(&f), 1);
    const Bytes sound = RecordBytes(t);
    const unsigned size = (unsigned)sound.size();
    ASSERT_EQ(size, 54u + 151 + 2 * 296);

    auto put16 = [](Bytes& b, size_t at, unsigned v) { b[at] = (unsigned char)v; b[at + 1] = (unsigned char)(v >> 8); };
    auto put32 = [&](Bytes& b, size_t at, uint32_t v) { put16(b, at, v & 0xFFFF); put16(b, at + 2, v >> 16); };
    // One change to the sound record: width bytes of value go in at offset at, and width 0 changes
    // nothing. The size is what the function is told, which need not be the length of the buffer.
    struct Case { const char* what; size_t at; int width; uint32_t value; unsigned size; int whole; };
    // In the last row the total field is set to 40 as well, so it agrees with the size passed and
    // the refusal has to come from the header.
    const Case cases[] = {
        {"sound", 0, 0, 0, size, 1},
        {"header only", 0, 0, 0, 54, 0},
        {"one file more than the bytes", 15, 2, 3, size, 0},
        {"one file fewer than the bytes", 15, 2, 1, size, 0},
        {"recipient entry size off by one", 42, 2, 150, size, 0},
        {"file entry size larger", 44, 2, 297, size, 0},
        {"total size differs from the bytes", 0, 4, size + 296, size, 0},
        {"header size below 54", 4, 4, 53, size, 0},
        {"header size past the record", 4, 4, size + 1, size, 0},
        {"counts that overflow 32 bits", 13, 4, 0xFFFFFFFFu, size, 0},
        {"shorter than a header", 0, 4, 40, 40, 0},
    };
    for (const Case& c : cases) {
        Bytes b = sound;
        if (c.width == 2)
            put16(b, c.at, c.value);
        else if (c.width == 4)
            put32(b, c.at, c.value);
        EXPECT_EQ(CFAPI_Task::IsWholeRecord(reinterpret_cast<const FAPI_TASK*>(b.data()), c.size), c.whole)
            << c.what;
    }
    EXPECT_EQ(CFAPI_Task::IsWholeRecord(nullptr, size), 0);
    // A header whose entry sizes add up with other counts: 54 + 2 x 100 + 0 x 296.
    Bytes other = sound;
    // The recipient size of 100 is accepted although this build writes 151: the sum is made from
    // the sizes in the record's own header, not from the sizes of the structures.
    put16(other, 13, 2);
    put16(other, 15, 0);
    put16(other, 42, 100);
    put32(other, 0, 254);
    EXPECT_EQ(CFAPI_Task::IsWholeRecord(reinterpret_cast<const FAPI_TASK*>(other.data()), 254), 1);
}

TEST(FapiTask, HeldDatesShiftTheYearOnly)
{
    FAPI_DATE d = FapiMakeDate(2000, 3, 1);
    FAPI_DATE held = CFAPI_Task::ShiftYear(d, 1);
    EXPECT_EQ(held, FapiMakeDate(2001, 3, 1));
    EXPECT_EQ(CFAPI_Task::ShiftYear(held, -1), d);
    // 127 is the largest year the 7 bits hold. One more gives 0, which is 1980, and the month and
    // day must not change.
    FAPI_DATE last = FapiMakeDate(1980 + 127, 12, 31);
    EXPECT_EQ(CFAPI_Task::ShiftYear(last, 1), FapiMakeDate(1980, 12, 31)) << "wraps in 7 bits";
    EXPECT_EQ(CFAPI_Task::ShiftYear(CFAPI_Task::ShiftYear(last, 1), -1), last);
}

}  // namespace
