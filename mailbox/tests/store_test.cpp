// The mailbox store against a scripted engine: open-close cycles and busy retries, the name
// cache, the edit record, creating and deleting, and the password check failing closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mbxstore.h"
#include "scripted_engine.h"
#include "testenv.h"
#include "vlpcfg.h"

namespace {

using scripted::MakeRecord;
using scripted::S;

// Runs each test on a store over three records, one of each type, with 100 as the default mailbox.
// Tests change the engine's state directly through S(), as another process would, and then look at
// what the store makes of it.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine's state is one static object for the whole program, so records, switches and
        // counters of the previous test would otherwise still be there.
        scripted::Reset();
        mbxtest::ResetConfig();
        S().records[100] = MakeRecord(100, MAILBOX_TYPE_VOICE, "Ventas");
        S().records[200] = MakeRecord(200, MAILBOX_TYPE_FAX_ON_DEMAND, "Documentos");
        S().records[300] = MakeRecord(300, MAILBOX_TYPE_DATA, "Datos");
        S().defaultNumber = 100;
        // Bounds the retries on a busy engine to 300 ms, so that tests in which it never opens
        // still end.
        store.SetBusyTimeout(300);
        store.SetResourceModule(GetModuleHandleA(nullptr));
        // Must come after the records are in place, because the name cache is filled here.
        store.Initialize("C:\\vellora\\data");
    }

    // Runs after failed tests too, so an operation that returned early without closing is still
    // reported.
    void TearDown() override
    {
        // Every operation closed what it opened and called the engine only while open.
        EXPECT_EQ(S().opened, 0);
        // The engine counts a call here whenever the number of open cycles is not exactly 1, so
        // calls inside a nested open are caught as well as calls with nothing open.
        EXPECT_EQ(S().callsOutside, 0);
    }

    // The framework builds a new fixture object for each test, so no cached name or edit record
    // passes from one test to the next.
    CMailboxStore store{scripted::Engine()};
};

TEST(StorePath, FolderWithAndWithoutBackslash)
{
    EXPECT_STREQ(CMailboxStore::BuildDatabasePath("C:\\data"), "C:\\data\\DEFAULT.MBX");
    EXPECT_STREQ(CMailboxStore::BuildDatabasePath("C:\\data\\"), "C:\\data\\DEFAULT.MBX");
    // The longest folder that fits: 247 + 1 for the backslash + 11 for DEFAULT.MBX is 259
    // characters, which with the terminator fills 260 bytes.
    EXPECT_STREQ(CMailboxStore::BuildDatabasePath(CString('x', 247)),
                 (std::string(247, 'x') + "\\DEFAULT.MBX").c_str());
    // 248 + 1 + 11 characters leave no room for the terminator of a 260-byte path.
    EXPECT_STREQ(CMailboxStore::BuildDatabasePath(CString('x', 248)), "");
}

TEST_F(StoreTest, LoadsNamesAtStart)
{
    EXPECT_STREQ(store.GetName(100), "Ventas");
    EXPECT_STREQ(store.GetName(200), "Documentos");
    EXPECT_STREQ(store.GetName(300), "Datos");
    EXPECT_STREQ(store.GetName(400), "");
    // The scripted engine keeps its records in memory and writes no file, so the database counts
    // as absent although its names were read.
    EXPECT_FALSE(store.IsDatabasePresent());
    EXPECT_STREQ(store.GetDatabasePath(), "C:\\vellora\\data\\DEFAULT.MBX");
}

TEST_F(StoreTest, BusyOpenIsRetriedUntilItOpens)
{
    // 25 busy answers and the one that opens make the 26 calls expected below. They have to fit
    // into the 300 ms limit, so the waits between tries must average less than 12 ms.
    S().busyOpens = 25;
    int before = S().openCalls;
    EXPECT_EQ(store.GetCount(), 3);
    EXPECT_EQ(S().openCalls - before, 26);
}

TEST_F(StoreTest, BusyCloseIsRetried)
{
    // A refused close leaves the cycle open, so the store has to repeat it: 4 refusals and 1
    // success make 5 calls. Giving up earlier would also show in TearDown as a cycle left open.
    S().busyCloses = 4;
    int before = S().closeCalls;
    EXPECT_EQ(store.GetDefault(), 100u);
    EXPECT_EQ(S().closeCalls - before, 5);
}

TEST_F(StoreTest, DatabaseThatStaysBusyGivesNeutralAnswers)
{
    // A negative count is not counted down, so every open answers busy until the test sets it to
    // 0.
    S().busyOpens = -1;
    DWORD start = GetTickCount();
    EXPECT_EQ(store.GetCount(), 0);
    // The neutral answer may come only once the whole time limit is used up, not at the first busy
    // reply. The unsigned subtraction stays right when the tick counter wraps.
    EXPECT_GE(GetTickCount() - start, 300u);
    EXPECT_EQ(store.GetType(100), 0);
    EXPECT_EQ(store.GetDefault(), 0u);
    EXPECT_EQ(store.SetDefault(300), 0);
    EXPECT_TRUE(store.Exists(999));  // taken, so nobody creates over it
    EXPECT_FALSE(store.DeleteMailbox(100));
    EXPECT_FALSE(store.CreateMailbox("Nuevo", 500, MAILBOX_TYPE_VOICE));
    EXPECT_FALSE(store.ReadVoiceMailbox(100));
    EXPECT_FALSE(store.RefreshNames());
    // The names stay as they were when the refresh could not be made.
    EXPECT_STREQ(store.GetName(100), "Ventas");
    uint32_t stamp = 0;
    EXPECT_FALSE(store.HaveMailboxesChanged(&stamp));
    // The caller's stamp is left alone, so the change is still reported to it once the database
    // can be opened again.
    EXPECT_EQ(stamp, 0u);
    S().busyOpens = 0;
}

// For the default mailbox GetType answers MAILBOX_TYPE_DEFAULT in place of the type in its record.
// Moving the default therefore changes the answer for two mailboxes, the old one and the new one.
TEST_F(StoreTest, TypesAndDefault)
{
    EXPECT_EQ(store.GetType(100), MAILBOX_TYPE_DEFAULT);  // its record says 1
    EXPECT_EQ(store.GetType(200), MAILBOX_TYPE_FAX_ON_DEMAND);
    EXPECT_EQ(store.GetType(300), MAILBOX_TYPE_DATA);
    EXPECT_EQ(store.GetType(400), 0);
    EXPECT_EQ(store.SetDefault(300), 1);
    EXPECT_EQ(store.GetType(300), MAILBOX_TYPE_DEFAULT);
    EXPECT_EQ(store.GetType(100), MAILBOX_TYPE_VOICE);
}

TEST_F(StoreTest, ChangesMadeElsewhereReachTheCacheOnce)
{
    // The engine's stamp starts at 1, so a caller beginning with 0 is told of a change at its
    // first call and receives the current stamp.
    uint32_t callerStamp = 0;
    EXPECT_TRUE(store.HaveMailboxesChanged(&callerStamp));
    EXPECT_EQ(callerStamp, S().stamp);
    EXPECT_FALSE(store.HaveMailboxesChanged(&callerStamp));  // current: nothing touched

    // Another process deletes one mailbox and adds another.
    S().records.erase(200);
    S().records[400] = MakeRecord(400, MAILBOX_TYPE_VOICE, "Soporte");
    // Editing the map directly does not move the stamp. Touch takes it from 1 to 2, and without
    // that the next call would find nothing new.
    scripted::Touch();
    EXPECT_TRUE(store.HaveMailboxesChanged(&callerStamp));
    EXPECT_STREQ(store.GetName(200), "");  // the deleted mailbox's name is dropped
    EXPECT_STREQ(store.GetName(400), "Soporte");

    // A second caller sees the change as well; the cache is not rebuilt for it.
    uint32_t otherStamp = 0;
    // Counts opens, not record reads. The new caller's 0 differs from the engine's 2, so it is
    // told of the change, yet only one cycle is spent on it.
    int reads = S().openCalls;
    EXPECT_TRUE(store.HaveMailboxesChanged(&otherStamp));
    EXPECT_EQ(S().openCalls - reads, 1);
}

TEST_F(StoreTest, ListChangingBetweenCallsKeepsTheOldCache)
{
    S().records[400] = MakeRecord(400, MAILBOX_TYPE_VOICE, "Soporte");
    // The call that asks how many mailboxes there are answers 4, the one that fetches them gives 3
    // and clears the switch. The store must then drop the refresh whole rather than cache an
    // incomplete list; the second refresh gets 4 both times.
    S().shrinkOnce = true;
    EXPECT_FALSE(store.RefreshNames());
    EXPECT_STREQ(store.GetName(400), "");
    EXPECT_STREQ(store.GetName(100), "Ventas");
    EXPECT_TRUE(store.RefreshNames());
    EXPECT_STREQ(store.GetName(400), "Soporte");
}

TEST_F(StoreTest, UnreadableMailboxIsLeftOutOfTheCache)
{
    // One record that cannot be read does not fail the refresh, unlike a list that changes under
    // it. Only that mailbox loses its name, including the one cached at start.
    S().unreadable = 300;
    EXPECT_TRUE(store.RefreshNames());
    EXPECT_STREQ(store.GetName(300), "");
    EXPECT_STREQ(store.GetName(100), "Ventas");
}

TEST_F(StoreTest, CreateAndDeleteKeepTheCache)
{
    EXPECT_TRUE(store.CreateMailbox("Un nombre de buzon mucho mas largo que cuarenta", 500,
                                    MAILBOX_TYPE_VOICE));
    // A reference into the engine's map, valid only until mailbox 500 is erased, so all checks
    // through it come before DeleteMailbox.
    const MAILBOX_RECORD& r = S().records.at(500);
    EXPECT_EQ(r.Size, 2457u);
    EXPECT_EQ(r.Number, 500u);
    EXPECT_EQ(r.Type, MAILBOX_TYPE_VOICE);
    EXPECT_EQ(r.Voice.MaxMessageLength, 120);  // the engine's defaults
    EXPECT_STREQ(r.Name, "Un nombre de buzon mucho mas largo que ");  // 39 characters
    EXPECT_STREQ(store.GetName(500), r.Name);

    EXPECT_TRUE(store.DeleteMailbox(500));
    EXPECT_EQ(S().records.count(500), 0u);
    EXPECT_STREQ(store.GetName(500), "");
    EXPECT_FALSE(store.DeleteMailbox(500));
    // The engine takes unsigned numbers, where -5 would turn into 4294967291 and be stored like
    // any other, so the refusal has to come from the store.
    EXPECT_FALSE(store.CreateMailbox("Negativo", -5, MAILBOX_TYPE_VOICE));
}

TEST_F(StoreTest, CreatingAnExistingNumberChangesNothing)
{
    MAILBOX_RECORD before = S().records.at(100);
    EXPECT_FALSE(store.CreateMailbox("Otro", 100, MAILBOX_TYPE_DATA));
    EXPECT_EQ(memcmp(&before, &S().records.at(100), sizeof before), 0);
    // The scripted Update overwrites without complaint, so an existing mailbox survives only if
    // the store looks for the number before it writes.
    EXPECT_EQ(S().updates, 0);
}

TEST_F(StoreTest, CreateWithoutEngineDefaultsStoresNothing)
{
    // With no defaults to start from, creation has to stop: a record made without them must not
    // reach the database.
    S().failDefaults = true;
    EXPECT_FALSE(store.CreateMailbox("Nuevo", 500, MAILBOX_TYPE_VOICE));
    EXPECT_EQ(S().records.count(500), 0u);
    EXPECT_EQ(S().updates, 0);
}

TEST_F(StoreTest, EditedMailboxIsWrittenBackWhole)
{
    // Marks bytes in reserved areas. They come back unchanged only if the store loads the complete
    // record and writes it back complete, not just the fields it has setters for.
    S().records[100].Reserved4[1] = 0x5A;
    S().records[100].Voice.Reserved740[7] = 0xA5;
    ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));
    store.SetEditName("Ventas y pedidos");
    // Cut to 15 characters, which with the terminator fill the 16-byte password field. The 7 given
    // to the next setter is likewise brought down to the flag value 1.
    store.SetEditPassword("12345678901234567890");
    store.SetEditDetectFaxCalls(7);
    store.SetEditMaxMessageLength(300);
    // The areas of the mailbox types overlap in the record: the list file takes bytes 642 to 897,
    // and a voice mailbox has its fax number at 696. A setter for another type must therefore
    // write nothing, or it would spoil voice settings.
    store.SetEditFaxOnDemandListFile("C:\\no\\debe.lst");  // not a fax-on-demand mailbox
    store.SetEditDataProgramType(2);                        // nor a data mailbox
    ASSERT_TRUE(store.SaveEdited(MBX_EDIT_EXISTING));
    const MAILBOX_RECORD& r = S().records.at(100);
    EXPECT_STREQ(r.Name, "Ventas y pedidos");
    EXPECT_STREQ(r.Password, "123456789012345");
    EXPECT_EQ(r.Voice.DetectFaxCalls, 1);
    EXPECT_EQ(r.Voice.MaxMessageLength, 300);
    EXPECT_EQ(r.Reserved4[1], 0x5A);
    EXPECT_EQ(r.Voice.Reserved740[7], 0xA5);
    EXPECT_EQ(r.Data.DataProgramType, 0);
    EXPECT_STREQ(store.GetName(100), "Ventas y pedidos");
}

TEST_F(StoreTest, MailboxThatWasNotLoadedIsNeverWritten)
{
    MAILBOX_RECORD before = S().records.at(100);
    struct Case { const char* what; int busy; uint32_t unreadable; uint32_t number; };
    const Case cases[] = {
        {"database busy", -1, 0, 100},
        {"unreadable", 0, 100, 100},
        {"no such mailbox", 0, 0, 777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S().busyOpens = c.busy;
        S().unreadable = c.unreadable;
        EXPECT_FALSE(store.LoadForEdit(c.number, MBX_EDIT_EXISTING));
        EXPECT_FALSE(store.IsEditLoaded());
        // The engine works normally again before the save, so only the store's own knowledge that
        // nothing was loaded can hold the write back.
        S().busyOpens = 0;
        S().unreadable = 0;
        store.SetEditName("Bogus");
        EXPECT_FALSE(store.SaveEdited(MBX_EDIT_EXISTING));
        EXPECT_FALSE(store.SaveEdited(0));
    }
    // The engine counts both calls before it does anything else, so a sum of 0 shows that no write
    // was even tried.
    EXPECT_EQ(S().updates + S().adds, 0);
    EXPECT_EQ(S().records.size(), 3u);
    EXPECT_EQ(memcmp(&before, &S().records.at(100), sizeof before), 0);
}

TEST_F(StoreTest, MailboxDeletedWhileEditedIsNotCreatedAgain)
{
    ASSERT_TRUE(store.LoadForEdit(200, MBX_EDIT_EXISTING));
    // The scripted Update would simply store the record again under its number, so SaveEdited has
    // to find out that the mailbox is gone before writing.
    S().records.erase(200);  // another process deletes it
    store.SetEditFaxOnDemandListSet(1);
    EXPECT_FALSE(store.SaveEdited(MBX_EDIT_EXISTING));
    EXPECT_EQ(S().records.count(200), 0u);
}

TEST_F(StoreTest, NewMailboxFromDefaultsByMode)
{
    struct Case { int mode; int type; };
    // Mode 0 and a mode with no meaning of its own, such as 7, both give a voice/fax mailbox.
    const Case cases[] = {{MBX_EDIT_NEW_FAX_ON_DEMAND, 2}, {MBX_EDIT_NEW_DATA, 3}, {0, 1}, {7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(store.LoadForEdit(0, c.mode));
        EXPECT_EQ(store.GetEditType(), c.type);
        EXPECT_EQ(store.GetEditRecord().Size, 2457u);
    }
    S().failDefaults = true;
    EXPECT_FALSE(store.LoadForEdit(0, 0));
    // The record left by the previous successful load must not survive a failed one, or it could
    // be taken for the new mailbox.
    EXPECT_EQ(store.GetEditRecord().Size, 0u);  // zeroed whole
    S().failDefaults = false;

    ASSERT_TRUE(store.LoadForEdit(0, MBX_EDIT_NEW_DATA));
    store.SetEditDataProgramType(2);
    store.SetEditName("Modem");
    // Records made from the defaults carry the number 0, so one has to be filled in before saving.
    // The test writes it through the const reference.
    MAILBOX_RECORD& edit = const_cast<MAILBOX_RECORD&>(store.GetEditRecord());
    edit.Number = 600;
    EXPECT_TRUE(store.SaveEdited(0));
    EXPECT_EQ(S().records.at(600).Data.DataProgramType, 2);
    EXPECT_STREQ(store.GetName(600), "Modem");
}

TEST_F(StoreTest, EditAccessorsFollowTheMailboxType)
{
    ASSERT_TRUE(store.LoadForEdit(200, MBX_EDIT_EXISTING));  // fax on demand
    // Without a voice area these four getters answer -1, while the retries below answer 0 and the
    // fax number is empty.
    EXPECT_EQ(store.GetEditAfterGreetingAction(), -1);
    EXPECT_EQ(store.GetEditTransferMailbox(), -1);
    EXPECT_EQ(store.GetEditMaxMessageLength(), -1);
    EXPECT_EQ(store.GetEditMinMessageLength(), -1);
    EXPECT_EQ(store.GetEditNotifyFaxRetries(), 0);
    EXPECT_STREQ(store.GetEditNotifyFaxNumber(), "");
    store.SetEditNotifyFaxEnabled(1);  // no voice area here: not written
    // Looks at the raw record, because a getter that answers by mailbox type could not show
    // whether the byte was written.
    EXPECT_EQ(store.GetEditRecord().Voice.NotifyFaxEnabled, 0);
    store.SetEditFaxOnDemandListFile(std::string(300, 'd').c_str());
    EXPECT_EQ(store.GetEditFaxOnDemandListFile().GetLength(), 255);
    store.SetEditFaxOnDemandListSet(9);
    EXPECT_EQ(store.GetEditFaxOnDemandListSet(), 1);
    EXPECT_EQ(store.GetEditDataProgramType(), 0);

    ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));  // voice/fax
    // 45 digits are cut to 39, the 40th byte being the terminator; the list file above is cut from
    // 300 to 255 in the same way.
    store.SetEditNotifyPagerNumber(std::string(45, '7').c_str());
    EXPECT_EQ(store.GetEditNotifyPagerNumber(), CString(std::string(39, '7').c_str()));
    store.SetEditAfterGreetingAction(3);
    store.SetEditTransferMailbox(300);
    EXPECT_EQ(store.GetEditAfterGreetingAction(), 3);
    EXPECT_EQ(store.GetEditTransferMailbox(), 300);
    store.SetEditAskPasswordLocally(1);
    store.SetEditAskPasswordRemoteOnly(0);
    EXPECT_EQ(store.GetEditAskPasswordLocally(), 1);
    EXPECT_EQ(store.GetEditAskPasswordRemoteOnly(), 0);
}

// ---- Passwords ------------------------------------------------------------------------------

struct PromptLog {
    int calls = 0;
    // Set by the test before the check; the other members are filled in by RecordingPrompt.
    int answer = 0;
    std::string caption, password;
    UINT help = 0;
};
// Global because RecordingPrompt is a free function and cannot reach the fixture.
PromptLog g_prompt;

// Receives the stored password as the one to be matched and compares nothing: it records its
// arguments and gives the answer the test chose.
int RecordingPrompt(CWnd*, const CString& caption, UINT helpId, const CString& password)
{
    ++g_prompt.calls;
    g_prompt.caption = (LPCTSTR)caption;
    g_prompt.password = (LPCTSTR)password;
    g_prompt.help = helpId;
    return g_prompt.answer;
}

class PasswordTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // Has to run first, since it resets the configuration and the records that the lines below
        // change.
        StoreTest::SetUp();
        g_prompt = PromptLog();
        store.SetLogonPrompt(RecordingPrompt);
        SetConfigOption(CFG_MAILBOX_PASSWORDS, 1, 0);
        MAILBOX_RECORD& r = S().records[100];
        r.PasswordRequired = 1;
        r.AskPasswordLocally = 1;
        strcpy(r.Password, "4321");
    }
};

TEST_F(PasswordTest, AsksForTheMailboxPassword)
{
    g_prompt.answer = 1;
    EXPECT_EQ(store.ValidatePassword(100, nullptr), 1);
    EXPECT_EQ(g_prompt.calls, 1);
    // A search limited to position 0 can match only there, so the result 0 means that the caption
    // begins with this text. The rest of it is not compared.
    EXPECT_EQ(g_prompt.caption.rfind("Ventas (100) inicio de sesi", 0), 0u) << g_prompt.caption;
    EXPECT_EQ(g_prompt.password, "4321");
    EXPECT_EQ(g_prompt.help, 5601u);
    // The scratch record does not keep the password after the check.
    EXPECT_EQ(store.GetScratch().Password[0], '\0');

    g_prompt.answer = 0;
    EXPECT_EQ(store.ValidatePassword(100, nullptr), 0);
}

TEST_F(PasswordTest, GrantsWithoutAskingWhenNoPasswordIsAsked)
{
    struct Case { const char* what; int option; int required; int local; const char* pw; };
    // Each case differs in just one value from the state in which the password is asked for (1, 1,
    // 1, "4321"), so each condition is shown to be enough alone.
    const Case cases[] = {
        {"passwords off", 0, 1, 1, "4321"},
        {"no password required", 1, 0, 1, "4321"},
        {"asked only remotely", 1, 1, 0, "4321"},
        {"empty password", 1, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetConfigOption(CFG_MAILBOX_PASSWORDS, c.option, 0);
        MAILBOX_RECORD& r = S().records[100];
        r.PasswordRequired = c.required;
        r.AskPasswordLocally = c.local;
        strcpy(r.Password, c.pw);
        EXPECT_EQ(store.ValidatePassword(100, nullptr), 1);
    }
    EXPECT_EQ(g_prompt.calls, 0);
}

TEST_F(PasswordTest, FailsClosed)
{
    g_prompt.answer = 1;  // even a prompt that would say yes is never reached
    struct Case { const char* what; long mailbox; int busy; uint32_t unreadable; };
    // The first three lie outside 10 to 9999999, the next has no record, and the last two cannot
    // be read. An unknown state must refuse, never grant.
    const Case cases[] = {
        {"number too small", 9, 0, 0},
        {"number too large", 10000000, 0, 0},
        {"negative number", -100, 0, 0},
        {"no such mailbox", 777, 0, 0},
        {"mailbox cannot be read", 100, 0, 100},
        {"database stays busy", 100, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S().busyOpens = c.busy;
        S().unreadable = c.unreadable;
        EXPECT_EQ(store.ValidatePassword(c.mailbox, nullptr), 0);
    }
    // Mailbox 100 can be read again from here on, so the last refusal is due to the absent prompt
    // alone.
    S().busyOpens = 0;
    EXPECT_EQ(g_prompt.calls, 0);

    // Without a prompt nobody can type the password: refused.
    store.SetLogonPrompt(nullptr);
    EXPECT_EQ(store.ValidatePassword(100, nullptr), 0);
}

// Mailbox number 0 stands for the supervisor, whose password comes from the configuration instead
// of a record.
TEST_F(PasswordTest, Supervisor)
{
    SetConfigOption(CFG_SUPERVISOR_PASSWORD_ON, 0, 0);
    SetConfigString(CFGSTR_SUPERVISOR_PASSWORD, "\x27\x26", 0);
    EXPECT_EQ(store.ValidatePassword(0, nullptr), 1);  // off: granted although one is stored
    EXPECT_EQ(g_prompt.calls, 0);

    SetConfigOption(CFG_SUPERVISOR_PASSWORD_ON, 1, 0);
    SetConfigString(CFGSTR_SUPERVISOR_PASSWORD, "", 0);
    EXPECT_EQ(store.ValidatePassword(0, nullptr), 1);  // on, but no password
    EXPECT_EQ(g_prompt.calls, 0);

    // The configuration holds the password in scrambled form, while the prompt must receive it in
    // plain form, "2468".
    SetConfigString(CFGSTR_SUPERVISOR_PASSWORD, mbxtest::Scrambled("2468").c_str(), 0);
    g_prompt.answer = 0;
    // Refusal is expected whether or not VLMBOX_HAVE_CRYPT is defined; that the prompt was
    // reached, and that its yes is honoured, is checked only when it is.
    EXPECT_EQ(store.ValidatePassword(0, nullptr), 0);
#if defined(VLMBOX_HAVE_CRYPT)
    EXPECT_EQ(g_prompt.calls, 1);
    EXPECT_EQ(g_prompt.password, "2468");
    EXPECT_EQ(g_prompt.caption.rfind("Inicio de sesi", 0), 0u) << g_prompt.caption;
    EXPECT_EQ(g_prompt.help, 5600u);
    g_prompt.answer = 1;
    EXPECT_EQ(store.ValidatePassword(0, nullptr), 1);
#endif
}

TEST(ValidNumber, Ranges)
{
    struct Case { long number; int flag; int valid; };
    // Valid numbers run from 10 to 9999999. The flag adds 0 and nothing else: 5 and -10 stay
    // invalid with it.
    const Case cases[] = {{9, 0, 0}, {10, 0, 1}, {9999999, 0, 1}, {10000000, 0, 0},
                          {0, 1, 1}, {0, 0, 0}, {-10, 1, 0}, {5, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MbxIsValidNumber(c.number, c.flag), c.valid) << c.number << "," << c.flag;
}

}  // namespace
