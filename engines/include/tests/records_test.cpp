// Layout of the engine records: the static_asserts in the headers check sizes and offsets at
// compile time; these tests check the bytes a record produces, field by field, little-endian.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>
#include "fapirec.h"
#include "voxrec.h"
#include "vlfapi32.h"
#include "vlvox32.h"

namespace {

// Checks the byte image of records shared with the engines. Most tests zero a record, set chosen
// members, copy it out with Bytes and compare bytes at literal offsets, reading multi-byte values
// through U16 and U32. For four telephony records, ExpectLayout compares a hand-written table of
// names, offsets and widths with what offsetof and sizeof report, then passes the declared fields
// to ExpectFieldsCover, which fills one field at a time. Nothing is shared between tests, and no
// engine call is made.
template <class T>
std::vector<uint8_t> Bytes(const T& rec)
{
    // The vector is sized from the type, so padding and reserved bytes are copied too. T must be
    // trivially copyable for the memcpy to be valid.
    std::vector<uint8_t> b(sizeof(T));
    std::memcpy(b.data(), &rec, sizeof(T));
    return b;
}

// Assembles the value from the lowest byte up, so the result does not depend on the host's byte
// order or on off being aligned. The caller must keep off + 3 inside the vector, because
// operator[] does not check.
uint32_t U32(const std::vector<uint8_t>& b, size_t off)
{
    // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted
    // by 24 as a signed int would reach the sign bit.
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (uint32_t(b[off + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t off) { return uint16_t(b[off] | (b[off + 1] << 8)); }

TEST(EngineRecords, TaskHeaderBytes)
{
    FAPI_TASK t{};
    // A 54-byte header, one phone entry of 151 bytes and one file entry of 296 make 501, the total
    // expected at offset 0. Only the header itself is built here.
    t.TotalSize = 54 + 151 + 296;
    t.HeaderSize = 54;
    t.EventType = FAPI_EVENT_POLLING;
    t.SendTime = FapiMakeTime(13, 45);
    t.SendDate = FapiMakeDate(2000, 3, 1);
    t.PhoneNumbersCount = 1;
    t.FilesCount = 1;
    t.Status = FAPI_TASK_ON_HOLD;
    t.ResultCode = FAPI_RESULT_NOT_TRIED;
    t.AttemptsCount = 2;
    // Copies exactly 12 characters without a terminator: the name fills bytes 20 to 31 and the
    // next field begins at 32.
    std::memcpy(t.UserFile, "QX000001.SCH", 12);
    // The lock flag shares a word with the page total: 0x8000 | 5 gives the 0x8005 expected at
    // offset 32.
    t.PageTotalAndLock = FAPI_TASK_LOCK_BIT | 5;
    t.UserID = 1;
    t.PhoneEntrySize = 151;
    t.FileEntrySize = 296;
    t.TransactionType = 0x1234;
    // Negative on purpose: -2 must appear as the two's complement word 0xFFFE at offset 48.
    t.SecondaryResultCode = -2;
    t.TaskHandle = 0x0102;
    t.PageCount = 7;
    auto b = Bytes(t);
    EXPECT_EQ(U32(b, 0), 501u);
    EXPECT_EQ(U32(b, 4), 54u);
    EXPECT_EQ(b[8], 3);
    // The hour is in the high byte and the minute in the low one, so 13:45 is 0x0D2D. The word
    // starts at the odd offset 9, which only a packed record allows.
    EXPECT_EQ(U16(b, 9), (13 << 8) | 45);
    // Years count from 1980 above bit 9, months start at bit 5 and days at bit 0: 1 March 2000 is
    // 20, 3 and 1, or 0x2861.
    EXPECT_EQ(U16(b, 11), (20 << 9) | (3 << 5) | 1);
    EXPECT_EQ(U16(b, 13), 1);
    EXPECT_EQ(U16(b, 15), 1);
    EXPECT_EQ(b[17], 3);
    // The not-tried result occupies a single byte and reads as 255 when taken unsigned.
    EXPECT_EQ(b[18], 255);
    EXPECT_EQ(b[19], 2);
    EXPECT_EQ(std::memcmp(&b[20], "QX000001.SCH", 12), 0);
    EXPECT_EQ(U16(b, 32), 0x8005);
    EXPECT_EQ(U16(b, 40), 1);
    EXPECT_EQ(U16(b, 42), 151);
    EXPECT_EQ(U16(b, 44), 296);
    EXPECT_EQ(U16(b, 46), 0x1234);
    EXPECT_EQ(U16(b, 48), 0xFFFE);
    EXPECT_EQ(U16(b, 50), 0x0102);
    EXPECT_EQ(U16(b, 52), 7);
}

TEST(EngineRecords, DatesAndTimesRoundTrip)
{
    // The first and last years are the limits of a seven-bit year counted from 1980: 1980 stores 0
    // and 2107 stores 127.
    const struct { unsigned y, m, d; } dates[] = {{1980, 1, 1}, {1999, 12, 31}, {2000, 3, 1}, {2107, 6, 15}};
    for (const auto& d : dates) {
        FAPI_DATE v = FapiMakeDate(d.y, d.m, d.d);
        EXPECT_EQ(FapiDateYear(v), d.y);
        EXPECT_EQ(FapiDateMonth(v), d.m);
        EXPECT_EQ(FapiDateDay(v), d.d);
    }
    FAPI_TIME t = FapiMakeTime(23, 59);
    EXPECT_EQ(FapiTimeHour(t), 23u);
    EXPECT_EQ(FapiTimeMinute(t), 59u);
}

TEST(EngineRecords, StatusBlockBytes)
{
    FAPI_STATUS s{};
    s.SubState = 2;
    s.LineState = FAPI_LINE_SENDING;
    // A negative handle shows the field is a 16-bit word: -3 becomes 0xFFFD at offset 6.
    s.TaskHandle = -3;
    s.Activity = FAPI_ACT_PAGE;
    std::strcpy(s.CurrentFile, "C:\\FAX\\A.002");
    s.SpeedCode = 5;
    // Four different byte values, so a swapped order or a shift by one byte changes what U32 reads
    // at 554.
    s.RingLine = 0x04030201;
    std::strcpy(s.DialedNumber, "5551234");
    s.PageProgress = 50;
    s.CurrentPage = 2;
    s.TotalPages = 3;
    s.ConnectTime = 0x0A0B;
    auto b = Bytes(s);
    EXPECT_EQ(b[4], 2);
    EXPECT_EQ(b[5], 1);
    EXPECT_EQ(U16(b, 6), 0xFFFD);
    EXPECT_EQ(b[9], 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[270]), "C:\\FAX\\A.002");
    EXPECT_EQ(b[551], 5);
    EXPECT_EQ(U32(b, 554), 0x04030201u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[619]), "5551234");
    EXPECT_EQ(b[651], 50);
    EXPECT_EQ(U16(b, 652), 2);
    EXPECT_EQ(U16(b, 654), 3);
    EXPECT_EQ(U16(b, 707), 0x0A0B);
}

TEST(EngineRecords, MessageEntryBytes)
{
    FAPI_MESSAGE_ENTRY e{};
    e.EntryId = 0xBEEF;
    // Eight characters with no terminator fill bytes 6 to 13; Kind follows directly at 14.
    std::memcpy(e.BaseName, "RECV0001", 8);
    e.Kind = FAPI_KIND_VOICE;
    // Needs more than 16 bits, so a mailbox number cut to a word would fail the check at offset
    // 35.
    e.Mailbox = 0x00989680;  // 10,000,000
    e.Year = 46;
    e.Second = 59;
    e.Result = 2;
    e.VoiceLength = 65;
    e.PageCount = 3;
    // Two flags are combined to pin both bits at once: the byte at 133 must be 5, that is 1 and 4.
    e.Flags = FAPI_MSG_SEEN | FAPI_MSG_COPY;
    auto b = Bytes(e);
    EXPECT_EQ(U16(b, 4), 0xBEEF);
    EXPECT_EQ(std::memcmp(&b[6], "RECV0001", 8), 0);
    EXPECT_EQ(b[14], 8);
    EXPECT_EQ(U32(b, 35), 10000000u);
    EXPECT_EQ(b[120], 46);
    EXPECT_EQ(b[125], 59);
    EXPECT_EQ(b[126], 2);
    EXPECT_EQ(U16(b, 127), 65);
    EXPECT_EQ(U16(b, 129), 3);
    EXPECT_EQ(b[133], 5);
}

TEST(EngineRecords, MailboxRecordAreasOverlap)
{
    MAILBOX_RECORD r{};
    r.Size = sizeof(r);
    r.Type = MAILBOX_TYPE_VOICE;
    r.Number = 1234567;
    std::strcpy(r.Name, "Sales");
    r.AskPasswordRemoteOnly = 1;
    // Offset 640 is where the type-specific area starts; the same word is read back below through
    // the FaxOnDemand view.
    r.Voice.DetectFaxCalls = 0x1111;
    r.Voice.NotifyFaxRetries = 8;
    r.Voice.MaxMessageLength = 999;
    std::strcpy(r.Voice.NotifyFaxSubject, "New fax");
    r.Voice.LogCallsWithoutMessage = 1;
    auto b = Bytes(r);
    EXPECT_EQ(U32(b, 0), 2457u);
    EXPECT_EQ(U16(b, 8), 1);
    EXPECT_EQ(U32(b, 10), 1234567u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[14]), "Sales");
    EXPECT_EQ(U16(b, 638), 1);
    EXPECT_EQ(U16(b, 640), 0x1111);
    EXPECT_EQ(U16(b, 996), 8);
    EXPECT_EQ(U16(b, 1353), 999);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[1897]), "New fax");
    EXPECT_EQ(U16(b, 2157), 1);
    // The fax-on-demand view of the same bytes starts at 640 too.
    EXPECT_EQ(r.FaxOnDemand.FaxOnDemandListSet, 0x1111);
    // Written only after the Voice checks, since the views share storage and this store may
    // replace bytes set through Voice. The earlier vector is a snapshot, so the record has to be
    // copied again before offset 936 is read.
    r.Data.DataProgramType = 2;
    b = Bytes(r);
    EXPECT_EQ(U32(b, 936), 2u);
}

TEST(EngineRecords, SmallBlocks)
{
    CDREx c{};
    // Setting an element other than the first also tests the array's start and stride, as
    // RingResponse[1] does further down.
    c.AnswerFlags[2] = 1;
    c.FaxFlags[0] = 1;
    c.CheckWord167 = 0xAABBCCDD;
    c.RingServicesOn = 1;
    std::strcpy(c.RingResponse[1], "RING B");
    auto b = Bytes(c);
    EXPECT_EQ(b[141], 1);
    EXPECT_EQ(b[143], 1);
    EXPECT_EQ(U32(b, 167), 0xAABBCCDDu);
    EXPECT_EQ(b[171], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[217]), "RING B");

    FAPI_MODEM_PROFILE p{};
    std::strcpy(p.ModemName, "Sim Modem");
    std::strcpy(p.CallerIdInit, "AT+VCID=1");
    p.StatusIcon = 1;
    auto pb = Bytes(p);
    EXPECT_STREQ(reinterpret_cast<const char*>(&pb[817]), "Sim Modem");
    EXPECT_STREQ(reinterpret_cast<const char*>(&pb[1421]), "AT+VCID=1");
    EXPECT_EQ(U32(pb, 1105), 1u);

    VOX_MUSIC_ON_HOLD m{};
    // An 18-byte header plus one 262-byte item gives the 280 expected at offset 0. The header's
    // last field, ItemSize, occupies bytes 16 and 17.
    m.TotalSize = 18 + 262;
    m.HeaderSize = 18;
    m.Identifier = 4;
    m.Volume = 0x80008000;
    m.ItemCount = 1;
    m.ItemSize = 262;
    auto mb = Bytes(m);
    EXPECT_EQ(U32(mb, 0), 280u);
    EXPECT_EQ(U16(mb, 8), 4);
    EXPECT_EQ(U32(mb, 10), 0x80008000u);
    EXPECT_EQ(U16(mb, 14), 1);
    EXPECT_EQ(U16(mb, 16), 262);

    FAPI_VOICE_CAPS v{};
    // The device constant is a bit number, not a mask: it is 8, so the shifted value is 0x100.
    v.PlayDevices = 1u << VOICE_DEV_MODEM_SPEAKER;
    v.FeatureBits = 0xF;
    auto vb = Bytes(v);
    EXPECT_EQ(U32(vb, 12), 0x100u);
    EXPECT_EQ(U16(vb, 20), 0xF);

    FAPI_CONFIG cfg{};
    cfg.DialAsTyped = 1;
    std::strcpy(cfg.ReceiveFolder, "C:\\RECV");
    auto cb = Bytes(cfg);
    EXPECT_EQ(U16(cb, 1057), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&cb[626]), "C:\\RECV");
}


// The modem profile, the line device and the location list, field by field: every field
// is filled with its own byte and must cover exactly its bytes of the record.
struct FieldSpan {
    const char* name;
    size_t offset, width;
};

// Fills each field of a zeroed record in turn and requires the mark on every byte of its span and
// zero on all the others, so a fill that is too short, too long or misplaced fails. T cannot be
// deduced from a lambda and must be given explicitly.
template <class T>
void ExpectFieldsCover(const std::vector<FieldSpan>& fields, const std::function<void(T&, const FieldSpan&, uint8_t)>& fill)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].name);
        T rec;
        // memset clears padding as well, which the scan below needs because it expects zero
        // everywhere outside the field.
        std::memset(&rec, 0, sizeof rec);
        // Marks must not be zero, or a filled byte would look untouched. The sum wraps to zero at
        // index 96; the longest list here has 21 fields and ends at 0xB4.
        const uint8_t mark = uint8_t(0xA0 + i);
        fill(rec, fields[i], mark);
        auto b = Bytes(rec);
        for (size_t at = 0; at < b.size(); ++at) {
            const bool inside = at >= fields[i].offset && at < fields[i].offset + fields[i].width;
            // A fatal assertion leaves this function at the first wrong byte, so later fields are
            // not tried; the trace above names the field concerned.
            ASSERT_EQ(b[at], inside ? mark : 0) << "byte " << at;
        }
    }
}

// Takes name, offset and width from the declaration itself, so renaming or moving a member shows
// up against the literal table.
#define FIELD(T, m) FieldSpan{#m, offsetof(T, m), sizeof(T::m)}

static_assert(sizeof(FAPI_MODEM_PROFILE::Init1) == 40 && sizeof(FAPI_MODEM_PROFILE::Init4) == 40);
static_assert(sizeof(FAPI_MODEM_PROFILE::FaxDriver) == 31 && sizeof(FAPI_MODEM_PROFILE::VoiceDriver) == 31);
static_assert(sizeof(FAPI_MODEM_PROFILE::ModemName) == 128 && sizeof(FAPI_MODEM_PROFILE::DatabaseModel) == 128);
// The old, shorter profile ends at 1381, exactly where the two 40-byte strings begin; with them
// the size is 1461. Inserting a member before this point would break callers that pass the short
// size.
static_assert(offsetof(FAPI_MODEM_PROFILE, DistinctiveRingInit) == FAPI_MODEM_PROFILE_OLD_SIZE);
static_assert(offsetof(FAPI_MODEM_PROFILE, Capability1) == FAPI_MODEM_CAPS_BLOCK);
static_assert(offsetof(FAPI_MODEM_PROFILE, Reserved1121) == FAPI_MODEM_CAPS_BLOCK + 40, "capability block 40 bytes");

// The record's declared members must be the table's fields, name for name, at the table's
// offsets and widths; filling each member must touch exactly its bytes.
template <class T>
void ExpectLayout(const std::vector<FieldSpan>& table, const std::vector<FieldSpan>& declared)
{
    // Fatal, because the loop indexes both lists with the same counter and would run past the
    // shorter one.
    ASSERT_EQ(table.size(), declared.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, declared[i].name);
        EXPECT_EQ(table[i].offset, declared[i].offset) << table[i].name;
        EXPECT_EQ(table[i].width, declared[i].width) << table[i].name;
    }
    ExpectFieldsCover<T>(declared, [](T& rec, const FieldSpan& f, uint8_t mark) {
        std::memset(reinterpret_cast<uint8_t*>(&rec) + f.offset, mark, f.width);
    });
}

TEST(EngineRecords, ModemProfileLineDeviceAndLocationListFieldBytes)
{
    using P = FAPI_MODEM_PROFILE;
    // Both lists must keep the same order, since they are compared by position. A new member needs
    // a literal row here and a FIELD entry at the same place below.
    ExpectLayout<P>(
        {
            {"Size", 0, 4},           {"Init1", 96, 40},          {"Init2", 176, 40},       {"Init3", 256, 40},
            {"Init4", 336, 40},       {"FaxDriver", 528, 31},     {"VoiceDriver", 559, 31}, {"Word764", 764, 4},
            {"Byte808", 808, 1},      {"ProbeMode", 813, 4},      {"ModemName", 817, 128},  {"Capability1", 1081, 4},
            {"Capability2", 1085, 4}, {"FaxClasses", 1089, 4},    {"Word1093", 1093, 4},    {"SendSpeeds", 1097, 4},
            {"ReceiveSpeeds", 1101, 4}, {"StatusIcon", 1105, 4}, {"DatabaseModel", 1125, 128},
            {"DistinctiveRingInit", 1381, 40}, {"CallerIdInit", 1421, 40},
        },
        {
            FIELD(P, Size), FIELD(P, Init1), FIELD(P, Init2), FIELD(P, Init3), FIELD(P, Init4), FIELD(P, FaxDriver),
            FIELD(P, VoiceDriver), FIELD(P, Word764), FIELD(P, Byte808), FIELD(P, ProbeMode), FIELD(P, ModemName),
            FIELD(P, Capability1), FIELD(P, Capability2), FIELD(P, FaxClasses), FIELD(P, Word1093),
            FIELD(P, SendSpeeds), FIELD(P, ReceiveSpeeds), FIELD(P, StatusIcon), FIELD(P, DatabaseModel),
            FIELD(P, DistinctiveRingInit), FIELD(P, CallerIdInit),
        });
    P p{};
    p.Size = 1461;
    p.FaxClasses = 0x00C08E06;
    p.SendSpeeds = 1u << 8;
    auto b = Bytes(p);
    EXPECT_EQ(U32(b, 0), 1461u);
    // In memory the bytes are 06 8E C0 00, lowest first.
    EXPECT_EQ(U32(b, 1089), 0x00C08E06u) << "little-endian";
    EXPECT_EQ(U32(b, 1097), 0x100u);

    using D = FAPI_LINE_DEVICE;
    // Only the named members are listed; the bytes between them, such as 12 to 23 here, have no
    // row.
    ExpectLayout<D>({{"NeededSize", 0, 4}, {"NameOffset", 8, 4}, {"Icon", 24, 4}},
                    {FIELD(D, NeededSize), FIELD(D, NameOffset), FIELD(D, Icon)});
    using L = FAPI_LOCATION_LIST;
    ExpectLayout<L>({{"NeededSize", 0, 4}, {"Count", 4, 4}, {"FirstEntryOffset", 12, 4}, {"CurrentLocation", 16, 4}},
                    {FIELD(L, NeededSize), FIELD(L, Count), FIELD(L, FirstEntryOffset), FIELD(L, CurrentLocation)});
    using E = FAPI_LOCATION_ENTRY;
    ExpectLayout<E>({{"Id", 0, 4}, {"NameOffset", 8, 4}}, {FIELD(E, Id), FIELD(E, NameOffset)});
}

}  // namespace
