// The mailbox library's exports against the stand-in voice engine, with a second process
// (mbxpeer) that changes the database, holds it busy and reads records back as raw bytes.
// The records are built and decoded here at their byte offsets, independently of the
// library's record type, so that a field at a wrong offset or a byte lost on the way shows.
//
// Each test works in a folder of its own (the data folder of the configuration store, under
// the tests' own configuration root) and loads VLMBOX32.dll after seeding it, since the
// library finds its database and fills its name cache when it is loaded.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "mbxstore.h"
#include "mbxlibrary.h"
#include "mbxtestdb.h"
#include "uisteps.h"
#include "vlmbox.h"

namespace {

using namespace mbxtest;

// Checks the exported mailbox functions and CMailboxStore by comparing records at their byte
// offsets before and after a change. A test seeds the database with SeedThree or Put, then calls
// LoadLibraryNow or store.Initialize, acts, and reads the result back with Get. Differences
// compares two copies of a record, and Within limits the changes to a list of {offset, width}
// ranges, so a stray write fails as clearly as a missing one. The fixture adds nothing to
// LibraryTest and only gives these tests their group name.
class ExportsTest : public LibraryTest
{
};

TEST_F(ExportsTest, ListNamesTypesAndDefault)
{
    LoadLibraryNow();
    EXPECT_EQ(lib->IsMailboxFileValid(), 0);  // nothing there when the library was loaded
    // Released before seeding so that the next LoadLibraryNow is a fresh load. The instance loaded
    // without a database answered 0 to IsMailboxFileValid, and the new one must answer 1.
    lib.reset();

    SeedThree();
    LoadLibraryNow();
    EXPECT_EQ(lib->IsMailboxFileValid(), 1);
    EXPECT_EQ(lib->GetMailboxCount(), 3);
    unsigned long numbers[3] = {};
    lib->GetMailboxNumbers(numbers, 3);
    // Sorted because the order in which the numbers are returned is not part of what is checked.
    std::vector<unsigned long> sorted(numbers, numbers + 3);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<unsigned long>{100, 200, 300}));
    EXPECT_STREQ(lib->GetMailboxName(100), "Ventas");
    EXPECT_STREQ(lib->GetMailboxName(200), "Documentos");
    EXPECT_STREQ(lib->GetMailboxName(300), "Datos");
    // An unknown number gives an empty string, not null: EXPECT_STREQ would fail on a null pointer
    // here.
    EXPECT_STREQ(lib->GetMailboxName(999), "");
    EXPECT_EQ(lib->GetDefaultMailboxNumber(), 100);
    // Mailbox 100 is the default, and a default mailbox reports a type of its own.
    // CreateDefaultAndDelete shows the same: 500 is stored with type 1 but reports
    // MAILBOX_TYPE_DEFAULT once it is the default.
    EXPECT_EQ(lib->GetMailboxType(100), 4);
    EXPECT_EQ(lib->GetMailboxType(200), 2);
    EXPECT_EQ(lib->GetMailboxType(300), 3);
    EXPECT_EQ(lib->GetMailboxType(999), 0);
    EXPECT_EQ(lib->GetFapiAccessHandle(200), 200ul);
}

TEST_F(ExportsTest, ChangesByAnotherProcessRefreshTheNames)
{
    SeedThree();
    LoadLibraryNow();
    // The caller keeps the stamp between calls. Starting from 0 the first call reports a change
    // and updates it; later calls report 0 and leave it alone until the database changes.
    long stamp = 0;
    EXPECT_EQ(lib->HaveMailboxesChanged(&stamp), 1);
    EXPECT_EQ(lib->HaveMailboxesChanged(&stamp), 0);
    long kept = stamp;
    EXPECT_EQ(lib->HaveMailboxesChanged(&stamp), 0);
    EXPECT_EQ(stamp, kept);

    ASSERT_EQ(Peer({db, "delete", "200"}), 0);
    Put(PatternRecord(400, 1, "Soporte"));
    EXPECT_STREQ(lib->GetMailboxName(200), "Documentos");  // not seen until asked
    // This call refreshes the names as well as reporting the change: the old name of 200 was still
    // served just before it and is gone just after.
    EXPECT_EQ(lib->HaveMailboxesChanged(&stamp), 1);
    EXPECT_STREQ(lib->GetMailboxName(200), "");
    EXPECT_STREQ(lib->GetMailboxName(400), "Soporte");
    // 3 seeded, minus 200, plus 400 gives 3 again, so the count alone would not reveal the change;
    // the names above do.
    EXPECT_EQ(lib->GetMailboxCount(), 3);
    EXPECT_EQ(lib->HaveMailboxesChanged(&stamp), 0);
}

TEST_F(ExportsTest, NotificationGettersReadTheStoredBytes)
{
    SeedThree();
    Bytes stored = Get(100);
    // The offsets read below reach far into the record, so a short or missing one has to stop the
    // test here.
    ASSERT_EQ(stored.size(), kSize);
    LoadLibraryNow();
    // Number 0 stands for the default mailbox, which is 100 here, so both passes must give the
    // same values.
    for (long mailbox : {0L, 100L}) {
        SCOPED_TRACE(mailbox);
        EXPECT_EQ(lib->GetMailboxNotifyFaxEnabled(mailbox), (int)U16(stored, 692));
        EXPECT_EQ(lib->GetMailboxNotifyFaxType(mailbox), I16(stored, 694));
        EXPECT_EQ(lib->GetMailboxNotifyFaxFailEnabled(mailbox), (int)U16(stored, 736));
        EXPECT_EQ(lib->GetMailboxForwardFaxEnabled(mailbox), (int)U16(stored, 738));
        EXPECT_EQ(lib->GetMailboxNotifyFaxRetries(mailbox), I16(stored, 996));
        EXPECT_EQ(lib->GetMailboxNotifyPagerEnabled(mailbox), (int)U16(stored, 1304));
        EXPECT_EQ(lib->GetMailboxNotifyPagerFailEnabled(mailbox), (int)U16(stored, 1348));
        // The offsets 1373 and 1375 are odd: the record is packed, and a type with natural
        // alignment would read these fields from the wrong place.
        EXPECT_EQ(lib->GetMailboxNotifyFaxPeriodMethod(mailbox), I16(stored, 1373));
        EXPECT_EQ(lib->GetMailboxNotifyFaxPeriod(mailbox), I16(stored, 1375));
        EXPECT_STREQ(lib->GetMailboxNotifyFaxNumber(mailbox), "0049301234567");
        EXPECT_STREQ(lib->GetMailboxNotifyPagerNumber(mailbox), "555-0100");
        EXPECT_STREQ(lib->GetMailboxNotifyFaxLogo(mailbox), "C:\\logos\\empresa.bmp");
        EXPECT_STREQ(lib->GetMailboxNotifyFaxSender(mailbox), "Centralita");
        EXPECT_STREQ(lib->GetMailboxNotifyFaxSubject(mailbox), "Mensajes nuevos");
    }
    // Signed fields are widened with their sign, unsigned ones without.
    EXPECT_EQ(lib->GetMailboxNotifyFaxType(100), -32767);
    // 65535 is 0xFFFF and would come back as -1 if widened with a sign; the -32767 above is 0x8001
    // and would come back as 32769 without one.
    EXPECT_EQ(lib->GetMailboxNotifyFaxEnabled(100), 65535);

    // 200 and 300 exist but are not voice/fax mailboxes, and 999 does not exist. Both situations
    // give 0 or an empty string, so a caller cannot tell them apart.
    for (long other : {200L, 300L, 999L}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(lib->GetMailboxNotifyFaxEnabled(other), 0);
        EXPECT_EQ(lib->GetMailboxNotifyFaxRetries(other), 0);
        EXPECT_EQ(lib->GetMailboxNotifyFaxType(other), 0);
        EXPECT_STREQ(lib->GetMailboxNotifyFaxNumber(other), "");
        EXPECT_STREQ(lib->GetMailboxNotifyFaxSubject(other), "");
    }
}

TEST_F(ExportsTest, NotificationSettersChangeOnlyTheirField)
{
    SeedThree();
    LoadLibraryNow();
    // One setter call: set runs it, offset and width name the only bytes it may change, and check
    // tests the value stored there.
    struct Case {
        const char* what;
        std::function<void()> set;
        size_t offset, width;
        std::function<void(const Bytes&)> check;
    };
    // As long as the whole 40-byte field at 696. The last byte, 735, must be the terminator, so 39
    // characters are kept.
    const std::string forty(40, '9');
    // Longer than the 256-byte logo field: 255 characters and the terminator are kept.
    const std::string long300(300, 'L');
    // The setters take no mailbox number and act on the default mailbox, so the results are read
    // from 100.
    Case cases[] = {
        {"fax number, 40 characters", [&] { lib->SetMailboxNotifyFaxNumber(forty.c_str()); }, 696, 40,
         [&](const Bytes& b) { EXPECT_EQ(Text(b, 696, 40), std::string(39, '9')); EXPECT_EQ(b[735], 0); }},
        {"pager number", [&] { lib->SetMailboxNotifyPagerNumber("777"); }, 1308, 40,
         [&](const Bytes& b) { EXPECT_EQ(Text(b, 1308, 40), "777"); }},
        {"logo", [&] { lib->SetMailboxNotifyFaxLogo(long300.c_str()); }, 1385, 256,
         [&](const Bytes& b) { EXPECT_EQ(Text(b, 1385, 256), std::string(255, 'L')); }},
        {"sender", [&] { lib->SetMailboxNotifyFaxSender("Recepción"); }, 1641, 256,
         [&](const Bytes& b) { EXPECT_EQ(Text(b, 1641, 256), "Recepción"); }},
        {"subject", [&] { lib->SetMailboxNotifyFaxSubject(""); }, 1897, 256,
         [&](const Bytes& b) { EXPECT_EQ(Text(b, 1897, 256), ""); }},
        {"fax enabled", [&] { lib->SetMailboxNotifyFaxEnabled(2); }, 692, 2,
         [&](const Bytes& b) { EXPECT_EQ(U16(b, 692), 2u); }},
        {"fax failures", [&] { lib->SetMailboxNotifyFaxFailEnabled(1); }, 736, 2,
         [&](const Bytes& b) { EXPECT_EQ(U16(b, 736), 1u); }},
        {"forwarding", [&] { lib->SetMailboxForwardFaxEnabled(0); }, 738, 2,
         [&](const Bytes& b) { EXPECT_EQ(U16(b, 738), 0u); }},
        {"pager", [&] { lib->SetMailboxNotifyPagerEnabled(1); }, 1304, 2,
         [&](const Bytes& b) { EXPECT_EQ(U16(b, 1304), 1u); }},
        {"pager failures", [&] { lib->SetMailboxNotifyPagerFailEnabled(1); }, 1348, 2,
         [&](const Bytes& b) { EXPECT_EQ(U16(b, 1348), 1u); }},
        {"retries", [&] { lib->SetMailboxNotifyFaxRetries(-2); }, 996, 2,
         [&](const Bytes& b) { EXPECT_EQ(I16(b, 996), -2); }},
    };
    Bytes previous = Get(100);
    ASSERT_EQ(previous.size(), kSize);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        Bytes after = Get(100);
        ASSERT_EQ(after.size(), kSize);
        c.check(after);
        Within(Differences(previous, after), {{c.offset, c.width}});
        // Each case is compared with the record the previous one left, not with the seeded one, so
        // a setter that undoes an earlier change is caught too.
        previous = after;
    }
    EXPECT_EQ(lib->GetMailboxNotifyFaxRetries(0), -2);

    // With a fax-on-demand mailbox as the default, the setters change nothing.
    ASSERT_EQ(Peer({db, "default", "200"}), 0);
    // Copied after the default has moved to 200, so that only the setters can account for a
    // difference.
    Bytes before = Get(200);
    lib->SetMailboxNotifyFaxEnabled(1);
    lib->SetMailboxNotifyFaxNumber("123");
    EXPECT_EQ(Differences(before, Get(200)).size(), 0u);
}

TEST_F(ExportsTest, EditedMailboxIsWrittenByteForByte)
{
    SeedThree();
    CMailboxStore store(MbxVoiceEngine());
    store.Initialize(folder.c_str());
    EXPECT_STREQ(store.GetDatabasePath(), db.c_str());

    Bytes before = Get(100);
    // LoadForEdit takes the record into the store, the SetEdit calls change that copy, and
    // SaveEdited writes it. The calls have to come in this order.
    ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));
    store.SetEditName("Ventas y pedidos");
    store.SetEditPassword("8765");
    store.SetEditMaxMessageLength(90);
    store.SetEditAfterGreetingAction(3);
    store.SetEditTransferMailbox(300);
    store.SetEditNotifyVoiceNumber("0800123");
    ASSERT_TRUE(store.SaveEdited(MBX_EDIT_EXISTING));
    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    // The first four bytes of a record hold its own size.
    EXPECT_EQ(U32(after, 0), kSize);
    EXPECT_EQ(Text(after, 14, 40), "Ventas y pedidos");
    EXPECT_EQ(Text(after, 56, 16), "8765");  // the engine's record holds it as typed
    EXPECT_EQ(I16(after, 1353), 90);
    EXPECT_EQ(I16(after, 642), 3);
    EXPECT_EQ(U32(after, 644), 300u);
    EXPECT_EQ(Text(after, 1002, 40), "0800123");
    Within(Differences(before, after),
           {{14, 40}, {56, 16}, {1353, 2}, {642, 2}, {644, 4}, {1002, 40}});
    // The database file holds the same bytes that the other process read.
    Bytes inFile = StoredInFile(100);
    ASSERT_EQ(inFile.size(), kSize);
    EXPECT_EQ(Differences(after, inFile).size(), 0u);

    // The other two types: their own areas, nothing else.
    before = Get(200);
    ASSERT_TRUE(store.LoadForEdit(200, MBX_EDIT_EXISTING));
    store.SetEditFaxOnDemandListSet(1);
    store.SetEditFaxOnDemandListFile("C:\\fod\\otra.fod");
    store.SetEditNotifyFaxEnabled(1);  // not a voice/fax mailbox: ignored
    ASSERT_TRUE(store.SaveEdited(MBX_EDIT_EXISTING));
    after = Get(200);
    // What the bytes from 640 on mean depends on the mailbox type: 642 is the after-greeting
    // action in mailbox 100 but the start of the list file name in this one.
    EXPECT_EQ(U16(after, 640), 1u);
    EXPECT_EQ(Text(after, 642, 256), "C:\\fod\\otra.fod");
    Within(Differences(before, after), {{640, 2}, {642, 256}});

    before = Get(300);
    ASSERT_TRUE(store.LoadForEdit(300, MBX_EDIT_EXISTING));
    store.SetEditDataProgramType(2);
    ASSERT_TRUE(store.SaveEdited(MBX_EDIT_EXISTING));
    after = Get(300);
    EXPECT_EQ(U32(after, 936), 2u);
    Within(Differences(before, after), {{936, 4}});
}

TEST_F(ExportsTest, MailboxDeletedElsewhereIsNotWrittenBack)
{
    SeedThree();
    CMailboxStore store(MbxVoiceEngine());
    store.Initialize(folder.c_str());
    // Loaded before the other process deletes it, so the store holds a complete record that no
    // longer exists in the database. Saving must fail rather than insert it again.
    ASSERT_TRUE(store.LoadForEdit(300, MBX_EDIT_EXISTING));
    ASSERT_EQ(Peer({db, "delete", "300"}), 0);
    store.SetEditName("Resucitado");
    EXPECT_FALSE(store.SaveEdited(MBX_EDIT_EXISTING));
    EXPECT_TRUE(Get(300).empty());

    EXPECT_FALSE(store.LoadForEdit(555, MBX_EDIT_EXISTING));
    // After a failed load there is nothing to save. The two checks that follow make sure that no
    // record appeared under 555 or under number 0.
    EXPECT_FALSE(store.SaveEdited(MBX_EDIT_EXISTING));
    EXPECT_TRUE(Get(555).empty());
    EXPECT_TRUE(Get(0).empty());
}

TEST_F(ExportsTest, CreateDefaultAndDelete)
{
    SeedThree();
    CMailboxStore store(MbxVoiceEngine());
    store.Initialize(folder.c_str());
    ASSERT_TRUE(store.CreateMailbox("Soporte", 500, MAILBOX_TYPE_VOICE));
    Bytes created = Get(500);
    ASSERT_EQ(created.size(), kSize);
    EXPECT_EQ(U32(created, 0), kSize);
    EXPECT_EQ(I16(created, 8), 1);
    EXPECT_EQ(U32(created, 10), 500u);
    EXPECT_EQ(Text(created, 14, 40), "Soporte");
    // The name is available without another Initialize, so creating a mailbox also updates the
    // names the store serves.
    EXPECT_STREQ(store.GetName(500), "Soporte");

    Bytes existing = Get(200);
    // A number already in use is refused, and the existing record keeps every byte.
    EXPECT_FALSE(store.CreateMailbox("Encima", 200, MAILBOX_TYPE_VOICE));
    EXPECT_EQ(Differences(existing, Get(200)).size(), 0u);
    EXPECT_TRUE(store.Exists(200));
    EXPECT_FALSE(store.Exists(201));

    EXPECT_EQ(store.SetDefault(500), 1);
    EXPECT_EQ(store.GetDefault(), 500u);
    EXPECT_EQ(store.GetType(500), MAILBOX_TYPE_DEFAULT);
    // The default goes back to 100 first, so that the deletion below does not remove the default
    // mailbox.
    EXPECT_EQ(store.SetDefault(100), 1);

    EXPECT_TRUE(store.DeleteMailbox(500));
    EXPECT_TRUE(Get(500).empty());
    EXPECT_STREQ(store.GetName(500), "");
    EXPECT_EQ(store.GetCount(), 3);
}

TEST_F(ExportsTest, PasswordsAndNumbers)
{
    Bytes protectedBox = PatternRecord(100, 1, "Ventas");
    // Offset 54 switches the mailbox's password on, and the text at 56 is the password.
    Put16(protectedBox, 54, 1);
    PutText(protectedBox, 56, 16, "4321");
    Put(protectedBox);
    Bytes remoteOnly = PatternRecord(110, 1, "Remoto");
    Put16(remoteOnly, 54, 1);
    PutText(remoteOnly, 56, 16, "1111");
    // 636 asks for the password on local access and 638 on remote access. With 0 and 1, a local
    // check grants access without asking.
    Put16(remoteOnly, 636, 0);
    Put16(remoteOnly, 638, 1);
    Put(remoteOnly);
    SetConfigOption(CFG_MAILBOX_PASSWORDS, 1, 0);
    SetConfigOption(CFG_SUPERVISOR_PASSWORD_ON, 0, 0);
    UpdateConfig();
    LoadLibraryNow();

    EXPECT_EQ(lib->ValidatePassword(0, nullptr), 1);    // no supervisor password asked
    EXPECT_EQ(lib->ValidatePassword(110, nullptr), 1);  // asked only on remote access
    {
        // The password is asked for; Cancel refuses access.
        UiScript script({[] {
            HWND logon = vltest::FindTopWindow(Ansi("Ventas (100) inicio de sesión").c_str());
            if (logon == nullptr)
                return false;
            PostClick(logon, IDCANCEL);
            return true;
        }});
        EXPECT_EQ(lib->ValidatePassword(100, nullptr), 0);
    }
    // Neither 9 nor 999 exists, so both are refused, with no script standing by to answer a
    // dialog.
    EXPECT_EQ(lib->ValidatePassword(9, nullptr), 0);
    EXPECT_EQ(lib->ValidatePassword(999, nullptr), 0);
    // This option overrides the mailbox's own flag: mailbox 100 still has its password, but is now
    // granted without a dialog.
    SetConfigOption(CFG_MAILBOX_PASSWORDS, 0, 0);
    EXPECT_EQ(lib->ValidatePassword(100, nullptr), 1);

    struct Case { long number; int flag; int valid; };
    // The cases sit on both sides of the limits: 10 to 9999999 is valid, 9 and 10000000 are not.
    // Number 0 is valid only when the flag is 1.
    const Case cases[] = {{9, 0, 0}, {10, 0, 1}, {9999999, 0, 1}, {10000000, 0, 0},
                          {0, 1, 1}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lib->IsValidMBNumber(c.number, c.flag), c.valid) << c.number << "," << c.flag;
}

TEST_F(ExportsTest, BusyDatabaseIsRetriedForTenSeconds)
{
    SeedThree();
    SetConfigOption(CFG_MAILBOX_PASSWORDS, 1, 0);
    Bytes protectedBox = PatternRecord(120, 1, "Caja");
    Put16(protectedBox, 54, 1);
    Put16(protectedBox, 636, 1);
    PutText(protectedBox, 56, 16, "");  // no password: granted whenever it can be read
    Put(protectedBox);
    LoadLibraryNow();
    EXPECT_EQ(lib->ValidatePassword(120, nullptr), 1);

    // Another process keeps the database open: every operation gives up after 10 s.
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, "vlmbox32_tests_hold.open");
    // Both are manual-reset events named after the prefix given to the peer. CreateEventA opens an
    // event that already exists in whatever state it is, hence the explicit resets.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "vlmbox32_tests_hold.release");
    ResetEvent(opened);
    ResetEvent(release);
    // The 60 s hold outlasts the two operations below, which wait about 10 s each.
    HANDLE holder = StartPeer({db, "hold", "vlmbox32_tests_hold", "60000"});
    ASSERT_TRUE(holder);
    // Timing may start only once the peer really holds the database; otherwise the count could
    // succeed before the hold begins.
    ASSERT_TRUE(WaitUntilHeld(opened, holder));
    DWORD start = GetTickCount();
    EXPECT_EQ(lib->GetMailboxCount(), 0);
    // Unsigned subtraction stays right even if the tick count wraps around to 0 in between.
    DWORD elapsed = GetTickCount() - start;
    // Slightly under 10 s, because GetTickCount advances in steps of several milliseconds and may
    // measure short.
    EXPECT_GE(elapsed, 9900u);
    EXPECT_LT(elapsed, 30000u);
    // The same call returned 1 before the hold, so the 0 comes from the busy database and not from
    // the password.
    EXPECT_EQ(lib->ValidatePassword(120, nullptr), 0);  // still busy: refused
    SetEvent(release);
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);

    // Held for a short while only: the operation waits and then succeeds.
    ResetEvent(opened);
    ResetEvent(release);
    holder = StartPeer({db, "hold", "vlmbox32_tests_hold", "1500"});
    ASSERT_TRUE(holder);
    ASSERT_TRUE(WaitUntilHeld(opened, holder));
    // The three seeded mailboxes and 120. The 1.5 s hold ends well within the 10 s of retries, so
    // the real count comes back instead of the 0 that stands for giving up.
    EXPECT_EQ(lib->GetMailboxCount(), 4);
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    CloseHandle(opened);
    CloseHandle(release);
    EXPECT_EQ(lib->ValidatePassword(120, nullptr), 1);
}

}  // namespace
