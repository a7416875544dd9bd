// The inbox watcher on a scripted engine: what is new, who is notified and when, what the
// notification carries, the busy store, and the new-item signals (sound, keyboard light,
// tray blink).
#include <gtest/gtest.h>

#include <guitest.h>
#include <heldturn.h>
#include <vlpcfg.h>

#include "fakeengine.h"
#include "inboxwatch.h"
#include "statusdlg.h"

namespace {

// Scripted settings of one mailbox. In the cases of WhoWantsANotification, type 1 lets faxes
// through and type 2 voice messages; the default 3 takes both. A failed fax needs failEnabled as
// well.
struct MailboxSetup {
    int enabled = 1, type = 3, failEnabled = 0, forward = 0;
    std::string number = "5550100", logo = "LOGO", sender = "Front desk", subject = "New items";
};

// Runs the real watcher logic with its surroundings scripted: clock, sound, keyboard light and
// mailbox settings come from public fields that a test changes between ticks. Notifications are
// recorded in sent and reach the real submission just when submitForReal is set.
class CTestWatcher : public CInboxWatcher
{
public:
    explicit CTestWatcher(CStewardEngine* e) : CInboxWatcher(e) {}
    bool inSubmit = false;
    mutable int nowCalls = 0, reentered = 0;
    bool submitForReal = false;   // the notification goes on to the transactions
    long now = 100000;
    int sounds = 0, toggles = 0;
    bool lit = false;        // the keyboard light
    bool fillThrows = false; // building the notification fax fails
    std::map<long, MailboxSetup> boxes;
    int method = 0, every = 0;
    std::vector<Notification> sent;

protected:
    // Doubles as a probe, since a tick asks for the time: nowCalls shows that a tick has run, and
    // a call while inSubmit is set shows a tick inside another. The counters are mutable because
    // the method is const.
    long Now() const override
    {
        ++nowCalls;
        if (inSubmit)
            ++reentered;   // the watcher ran again while its notification was being submitted
        return now;
    }
    void PlaySound(const CString&) override { ++sounds; }
    void ToggleScrollLock() override
    {
        ++toggles;
        lit = !lit;
    }
    bool ScrollLockLit() const override { return lit; }
    void FillTransaction(CFaxTransaction* t, const Notification& n) override;
    // Looking up an unknown mailbox creates it with the defaults, so a mailbox that a test did not
    // set up still wants notifications. The period method and the period come from the watcher's
    // own fields and are the same for all mailboxes.
    int MailboxSetting(Setting which, long mailbox) override
    {
        const MailboxSetup& m = boxes[mailbox];
        switch (which) {
        case notifyEnabled: return m.enabled;
        case notifyType: return m.type;
        case notifyFailEnabled: return m.failEnabled;
        case forwardEnabled: return m.forward;
        case periodMethod: return method;
        case period: return every;
        }
        return 0;
    }
    CString MailboxText(Text which, long mailbox) override
    {
        const MailboxSetup& m = boxes[mailbox];
        // The enum value is used as the index, so this order has to match the order of Text:
        // number, logo, sender, subject.
        const std::string* t[] = {&m.number, &m.logo, &m.sender, &m.subject};
        return t[which]->c_str();
    }
    // The handle equals the mailbox number, which lets a test lock out the view of one mailbox by
    // naming it in busyHandles.
    unsigned long AccessHandle(long mailbox) override { return unsigned(mailbox); }
    void Submit(const Notification& n) override
    {
        // Recorded before the real submission starts, so a notification in sent may still be on
        // its way. A test that needs the end of the submission has to look at inSubmit too.
        sent.push_back(n);
        if (submitForReal) {
            inSubmit = true;
            CInboxWatcher::Submit(n);
            inSubmit = false;
        }
    }
};

// An exception that counts its deletions and keeps its memory: each delete makes it anew in
// place, so that a second delete is counted rather than corrupting the heap.
struct CCountedException : CException {
    static int deletes;
    // Each exception lands in the same static block, so one can exist at a time. Nothing comes
    // from the heap, and the memory stays readable after a delete.
    static void* operator new(size_t) { alignas(16) static unsigned char place[256]; return place; }
    // The operator new declared in the class hides the global placement form, which the delete
    // below needs, so it is declared again here.
    static void* operator new(size_t, void* at) { return at; }
    // Runs after the destructor. Building a new object in the same place gives a second, mistaken
    // delete a valid object to destroy, so it shows as deletes == 2.
    static void operator delete(void* at)
    {
        ++deletes;
        new (at) CCountedException;
    }
};
int CCountedException::deletes = 0;

// Throws by pointer, in the MFC manner, so whoever catches the exception has to delete it. The
// test with fillThrows counts exactly that.
void CTestWatcher::FillTransaction(CFaxTransaction* t, const Notification& n)
{
    if (fillThrows)
        throw new CCountedException;
    CInboxWatcher::FillTransaction(t, n);
}

// Builds a store entry. The tests use kind 0 for a fax, 7 for a data file, 8 for a voice message
// and 9 for a call record; a result other than 0 marks a failed fax.
FAPI_MESSAGE_ENTRY Item(uint16_t id, int kind, uint32_t mailbox, const char* base, int result = 0, int flags = 0)
{
    FAPI_MESSAGE_ENTRY e{};
    e.EntryId = id;
    e.Kind = uint8_t(kind);
    e.Mailbox = mailbox;
    // The name field has a fixed width and is padded with blanks instead of ending in a null. The
    // copy below does not check the length, so base must fit the field.
    memset(e.BaseName, ' ', sizeof e.BaseName);
    memcpy(e.BaseName, base, strlen(base));
    e.Result = uint8_t(result);
    e.Flags = uint8_t(flags);
    return e;
}

class Watcher : public ::testing::Test
{
protected:
    // Voice features are on for the fixture's engine, so the type and failure settings of a
    // mailbox count. With them off those two are not read, as the last cases of
    // WhoWantsANotification show.
    void SetUp() override
    {
        e.options[CFG_VOICE_FEATURES] = 1;
        e.strings[CFGSTR_RECEIVE_DIR] = "C:\\VELLORA\\RECEIVED\\";
    }
    // Puts the item in the store first and then moves the received counter, which announces the
    // change. Tests that alter an entry in place, or add several items as one change, call Bump
    // themselves.
    void Arrive(const FAPI_MESSAGE_ENTRY& item)
    {
        e.received.push_back(item);
        e.Bump(FAPI_COUNTER_RECEIVED);
    }
    CFakeEngine e;
};

TEST_F(Watcher, NotifiesNewItemsOnly)
{
    // Stored before the watcher is built: the constructor takes a snapshot of the store, and what
    // it finds there counts as known, not as new.
    e.received.push_back(Item(1, 0, 20, "RX000001"));   // there before the steward
    CTestWatcher w(&e);
    w.boxes[20] = MailboxSetup{};
    w.Tick();
    EXPECT_TRUE(w.sent.empty());
    EXPECT_EQ(w.KnownItems(), 1u);

    Arrive(Item(2, 0, 20, "RX000002"));
    Arrive(Item(3, 0, 20, "RX000003", 0, FAPI_MSG_COPY));   // a copy: kept, not notified
    w.Tick();
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(w.KnownItems(), 3u);
    const CInboxWatcher::Notification& n = w.sent[0];
    EXPECT_STREQ(n.recipient, "5550100");
    EXPECT_STREQ(n.logo, "LOGO");
    EXPECT_STREQ(n.sender, "Front desk");
    EXPECT_STREQ(n.subject, "New items");
    EXPECT_TRUE(n.files.empty()) << "forwarding is off";
    // The summary counts the whole inbox, not just what is new: the old fax, the new one and the
    // copy make 3, although one item caused the notification.
    EXPECT_STREQ(n.summary, "Your Inbox contains:  0 Message(s), 3 Successful Fax(es), 0 Failed Fax(es), and 0 Data "
                            "file(s)\r\n\r\n");
    // Nothing new: nothing more.
    e.Bump(FAPI_COUNTER_RECEIVED);
    w.Tick();
    EXPECT_EQ(w.sent.size(), 1u);
}

TEST_F(Watcher, CopiesShareTheIdOfTheirOriginal)
{
    e.received.push_back(Item(7, 0, 20, "RX000007"));
    CTestWatcher w(&e);
    w.boxes[20] = MailboxSetup{};
    // The engine gives a voice message the id a fax already has: it is a new item all the same.
    Arrive(Item(7, 8, 20, "RX000008"));
    w.Tick();
    // Both entries have id 7 and differ in kind and base name. If the id alone told items apart,
    // the voice message would pass for the known fax and nothing would be sent.
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(w.KnownItems(), 2u);
}

TEST_F(Watcher, WhoWantsANotification)
{
    // Each row is one setup with one arrival. For example {1, 0, 2, 1, 1, 1, number}: a fax with
    // result 2, type 1 lets faxes through and failEnabled is 1, so it is sent; the row above it
    // differs just in failEnabled 0 and sends nothing.
    struct Case { int voice; int kind; int result; int type; int failEnabled; int enabled; const char* number; bool wanted; } cases[] = {
        {1, 0, 0, 1, 0, 1, "5550100", true},
        {1, 0, 0, 2, 0, 1, "5550100", false},   // faxes not chosen
        {1, 8, 0, 2, 0, 1, "5550100", true},
        {1, 8, 0, 1, 0, 1, "5550100", false},
        {1, 7, 0, 3, 0, 1, "5550100", false},   // data files never
        {1, 0, 2, 1, 0, 1, "5550100", false},   // a failed fax needs its own setting
        {1, 0, 2, 1, 1, 1, "5550100", true},
        {1, 0, 0, 1, 0, 0, "5550100", false},
        {1, 0, 0, 1, 0, 1, "", false},
        {0, 0, 2, 0, 0, 1, "5550100", true},    // fax only: type and failure settings not read
        {0, 8, 0, 3, 0, 1, "5550100", false},
    };
    for (const Case& c : cases) {
        // A new engine and watcher for each case, so that no item, counter or known entry carries
        // over from the case before.
        CFakeEngine fe;
        fe.options[CFG_VOICE_FEATURES] = c.voice;
        CTestWatcher w(&fe);
        MailboxSetup m;
        m.type = c.type;
        m.failEnabled = c.failEnabled;
        m.enabled = c.enabled;
        m.number = c.number;
        w.boxes[20] = m;
        // Added after the watcher was built; earlier, it would belong to the snapshot and no case
        // would send anything.
        fe.received.push_back(Item(1, c.kind, 20, "RX000001", c.result));
        fe.Bump(FAPI_COUNTER_RECEIVED);
        w.Tick();
        EXPECT_EQ(w.sent.size(), c.wanted ? 1u : 0u) << "kind " << c.kind << " type " << c.type;
    }
}

TEST_F(Watcher, PeriodAndOneFaxPerMailbox)
{
    CTestWatcher w(&e);
    MailboxSetup a, b;
    a.forward = 1;
    b.number = "5550200";
    w.boxes[20] = a;
    w.boxes[30] = b;
    w.method = 0;
    // The period counts items, not mailboxes: the two items of mailbox 20 make two pending, and
    // the third item, though it is for mailbox 30, releases all of them at once.
    w.every = 3;
    Arrive(Item(1, 0, 20, "RX000001"));
    w.Tick();
    Arrive(Item(2, 8, 20, "MSG00002"));
    w.Tick();
    EXPECT_TRUE(w.sent.empty()) << "two pending, the period is three";
    EXPECT_EQ(w.PendingNotifications(), 2u);
    Arrive(Item(3, 0, 30, "RX000003", 3));
    // Item 3 has result 3, a failed fax, so its mailbox must ask for failures. Setting this after
    // the arrival is early enough, because the watcher reads the settings during the tick.
    w.boxes[30].failEnabled = 1;
    w.Tick();
    // Three items but two notifications: those of one mailbox are gathered into a single fax.
    ASSERT_EQ(w.sent.size(), 2u);
    EXPECT_EQ(w.PendingNotifications(), 0u);
    EXPECT_EQ(w.sent[0].mailbox, 20);
    EXPECT_STREQ(w.sent[0].recipient, "5550100");
    ASSERT_EQ(w.sent[0].files.size(), 1u) << "only the fax is attached";
    // The path is the receive folder plus the base name without its padding and the fax extension,
    // all in lower case.
    EXPECT_STREQ(w.sent[0].files[0], "c:\\vellora\\received\\rx000001.fax");
    EXPECT_EQ(w.sent[1].mailbox, 30);
    EXPECT_STREQ(w.sent[1].recipient, "5550200");
    // Mailbox 30 leaves forwarding at its default of 0, so its notification carries the summary
    // alone.
    EXPECT_TRUE(w.sent[1].files.empty());
    // Each with the counts of its own mailbox (the access handle is the mailbox here, and the
    // scripted store answers every handle with all items).
    EXPECT_NE(std::string((const char*)w.sent[1].summary).find("1 Message(s), 1 Successful Fax(es), 1 Failed Fax(es)"),
              std::string::npos)
        << (const char*)w.sent[1].summary;
}

TEST_F(Watcher, PeriodMethodOneWithPeriodZeroSends)
{
    CTestWatcher w(&e);
    w.boxes[20] = MailboxSetup{};
    w.method = 1;
    w.every = 0;
    Arrive(Item(1, 0, 20, "RX000001"));
    w.Tick();
    EXPECT_EQ(w.sent.size(), 1u);
}

TEST_F(Watcher, UnreadableEntriesAreNotCounted)
{
    CTestWatcher w(&e);
    w.boxes[20] = MailboxSetup{};
    e.received.push_back(Item(1, 0, 20, "RX000001"));
    e.received.push_back(Item(2, 0, 20, "RX000002"));
    e.Bump(FAPI_COUNTER_RECEIVED);
    // Holds positions in the received list, not entry ids: 0 is the first item, whose id is 1. Two
    // faxes are stored and one can be read, so the summary has to say 1.
    e.unreadable = {0};
    w.Tick();
    ASSERT_EQ(w.sent.size(), 1u);
    // The blank before the 1 matters: without it a count such as 11 would match as well.
    EXPECT_NE(std::string((const char*)w.sent[0].summary).find(" 1 Successful Fax(es), 0 Failed"), std::string::npos);
}

TEST_F(Watcher, BusyStoreIsTriedAgainAtTheNextTick)
{
    e.received.push_back(Item(1, 0, 20, "RX000001"));
    // -1 refuses every attempt until the test sets the value back to 0.
    e.lockRefusals[FAPI_QUEUE_RECEIVED] = -1;
    CTestWatcher w(&e);
    w.boxes[20] = MailboxSetup{};
    EXPECT_EQ(e.Count("Sleep"), CInboxWatcher::lockTries) << "the snapshot gives up";
    w.Tick();
    // The total of both rounds: the constructor's lockTries waits and as many again in the tick,
    // which starts the snapshot over because none exists yet.
    EXPECT_EQ(e.Count("Sleep"), 2 * CInboxWatcher::lockTries);
    // Free again: what is there now is the snapshot, not new.
    e.lockRefusals[FAPI_QUEUE_RECEIVED] = 0;
    w.Tick();
    EXPECT_TRUE(w.sent.empty());
    EXPECT_EQ(w.KnownItems(), 1u);

    // A change seen while the store is busy is handled once it is free.
    Arrive(Item(2, 0, 20, "RX000002"));
    e.lockRefusals[FAPI_QUEUE_RECEIVED] = -1;
    w.Tick();
    EXPECT_TRUE(w.sent.empty());
    e.lockRefusals[FAPI_QUEUE_RECEIVED] = 0;
    // No further Bump comes before this tick, so the change seen while the store was locked must
    // have stayed outstanding instead of being ticked off.
    w.Tick();
    EXPECT_EQ(w.sent.size(), 1u);
}

TEST_F(Watcher, NotificationWaitsWhileItsMailboxCannotBeCounted)
{
    CTestWatcher w(&e);
    w.boxes[20] = MailboxSetup{};
    e.busyHandles = {20};   // the mailbox's own view of the store stays locked
    Arrive(Item(1, 0, 20, "RX000001"));
    // The store itself can be read, so the item is found and becomes pending; just the count for
    // its mailbox fails.
    w.Tick();
    EXPECT_TRUE(w.sent.empty()) << "no summary from counts that were never read";
    EXPECT_EQ(w.PendingNotifications(), 1u);
    e.busyHandles.clear();
    // The retry comes from the pending notification itself: nothing has arrived and the counter
    // has not moved since the last tick.
    w.Tick();
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_NE(std::string((const char*)w.sent[0].summary).find(" 1 Successful Fax(es)"), std::string::npos)
        << (const char*)w.sent[0].summary;
}

TEST_F(Watcher, ArrivalDuringACallIsHandledWhenTheLineIsIdle)
{
    CTestWatcher w(&e);
    w.boxes[20] = MailboxSetup{};
    e.status.LineState = FAPI_LINE_RECEIVING;
    Arrive(Item(1, 0, 20, "RX000001"));
    w.Tick();
    EXPECT_TRUE(w.sent.empty());
    e.status.LineState = FAPI_LINE_IDLE;
    // The counter moved during the call and not since, so the tick that found the line busy must
    // not have used up the change.
    w.Tick();
    EXPECT_EQ(w.sent.size(), 1u);
}

TEST_F(Watcher, SoundLightAndTrayBlinkWhileNewItemsWait)
{
    e.options[CFG_NEW_ITEM_SOUND_ON] = 1;
    e.options[CFG_NEW_ITEM_SOUND_REPEAT] = 0;
    e.options[CFG_FLASH_SCROLL_LOCK] = 1;
    e.options[CFG_FLASH_TRAY_ICON] = 1;
    CTestWatcher w(&e);
    w.Tick();
    EXPECT_EQ(w.sounds, 0);
    EXPECT_FALSE(w.GetBlinkFlag());

    Arrive(Item(1, 8, 20, "MSG00001"));
    w.Tick();
    EXPECT_TRUE(w.HasNew());
    EXPECT_TRUE(w.GetBlinkFlag());
    EXPECT_EQ(w.sounds, 1);
    EXPECT_EQ(w.toggles, 1);
    // Repeat 0: every 10 seconds; the light changes at every tick.
    w.now += 9;
    w.Tick();
    EXPECT_EQ(w.sounds, 1);
    w.now += 1;
    w.Tick();
    EXPECT_EQ(w.sounds, 2);
    EXPECT_EQ(w.toggles, 3);
    e.options[CFG_NEW_ITEM_SOUND_REPEAT] = 2;
    w.now += 10;
    w.Tick();
    // The repeat was changed to 2 after sound 2, yet sound 3 still comes 10 seconds later: the
    // wait was settled when the last sound played. From here the repeat means 2 minutes, so 119
    // seconds stay silent and the 120th plays sound 4.
    EXPECT_EQ(w.sounds, 3);
    w.now += 119;
    w.Tick();
    EXPECT_EQ(w.sounds, 3);
    w.now += 1;
    w.Tick();
    EXPECT_EQ(w.sounds, 4);
    // Six ticks since the arrival, six changes, whether or not a sound was due in them.
    EXPECT_EQ(w.toggles, 6);

    // The item is read: the light ends dark and the tray stops blinking.
    e.received[0].Flags = FAPI_MSG_SEEN;
    e.Bump(FAPI_COUNTER_RECEIVED);
    w.Tick();
    EXPECT_FALSE(w.HasNew());
    EXPECT_FALSE(w.GetBlinkFlag());
    EXPECT_FALSE(w.IsBlinking());
    EXPECT_EQ(w.toggles % 2, 0) << "an even number of changes leaves the light as it was";
}

// A light that was on before the blinking ends dark too once the item is read.
TEST_F(Watcher, BlinkingStartsFromTheLightAsItIsAndEndsDark)
{
    e.options[CFG_FLASH_SCROLL_LOCK] = 1;
    for (bool litBefore : {false, true}) {
        // The watcher of this round must start with an empty store; the item left from the first
        // round would otherwise be in its snapshot.
        e.received.clear();
        CTestWatcher w(&e);
        w.lit = litBefore;
        Arrive(Item(1, 8, 20, "MSG00001"));
        // An odd number of ticks makes the two rounds end differently. Starting dark, three
        // changes leave the light on, and the last tick has to switch it off; starting lit, they
        // leave it dark, and the last tick must not touch it.
        for (int tick = 0; tick < 3; ++tick)
            w.Tick();
        EXPECT_TRUE(w.IsBlinking());
        e.received[0].Flags = FAPI_MSG_SEEN;
        e.Bump(FAPI_COUNTER_RECEIVED);
        w.Tick();
        EXPECT_FALSE(w.IsBlinking());
        EXPECT_FALSE(w.lit) << "light on before: " << litBefore;
    }
}

// A notification fax that cannot be built is dropped; its exception is deleted once.
TEST_F(Watcher, ANotificationThatCannotBeBuiltIsDroppedAndItsErrorFreedOnce)
{
    CTestWatcher w(&e);
    w.submitForReal = true;
    w.fillThrows = true;
    // The lookup alone creates the mailbox with its default settings.
    w.boxes[20];
    Arrive(Item(1, FAPI_KIND_FAX, 20, "RECV001"));
    CCountedException::deletes = 0;
    w.Tick();
    EXPECT_EQ(w.sent.size(), 1u);
    // 0 would mean that the exception leaked, 2 that two places freed it.
    EXPECT_EQ(CCountedException::deletes, 1);
    w.Tick();
    EXPECT_EQ(w.sent.size(), 1u) << "the dropped notification is not tried again";
}

// The status window's tick submits the notification; while the submission waits for the fax
// printer's turn (another program prints), the window's timer keeps coming due but the tick
// does not run again inside itself.
CTestWatcher* g_waiting = nullptr;
vltest::HeldPrinterTurn* g_turn = nullptr;
int g_ticksWhileWaiting = 0;
// A message hook sees the messages taken from the queue even by a loop deep inside the submission,
// where the test has no control. It gets no context argument, hence the globals.
LRESULT CALLBACK FreeTheTurnAfterTicks(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // PM_REMOVE leaves out messages that were merely peeked at, which would be counted twice. The
    // increment stands last, so just tick timers that come due during a submission count, and the
    // comparison with 3 releases the turn once.
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_TIMER && msg->wParam == CStatusDlg::tickTimerId
        && g_waiting != nullptr && g_waiting->inSubmit && ++g_ticksWhileWaiting == 3)
        g_turn->Release();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Watcher, StatusTickIsNotReenteredWhileANotificationWaitsForThePrinter)
{
    CTestWatcher w(&e);
    w.submitForReal = true;
    w.boxes[20];
    vltest::MessageBoxRecorder boxes;   // whatever the submission has to say
    // The submission starts the line steward: here a program that ends at once.
    const CString steward = GetConfigString(CFGSTR_LINESTEWARD_COMMAND, 0);
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
    // Taken before the window exists, so that the first submission is sure to find the printer's
    // turn held. The globals are filled before the hook is set, because the hook uses them.
    vltest::HeldPrinterTurn turn;   // another program prints
    g_turn = &turn;
    g_waiting = &w;
    g_ticksWhileWaiting = 0;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, FreeTheTurnAfterTicks, nullptr, GetCurrentThreadId());

    CStatusDlg* dlg = new CStatusDlg(TRUE, &e, &w);
    const bool created = dlg->CreateStatus();   // deletes itself when not
    EXPECT_TRUE(created);
    if (created)
        EXPECT_TRUE(vltest::PumpUntil([&] { return w.nowCalls > 0; }, 60000)) << "the first tick took the snapshot";
    Arrive(Item(1, FAPI_KIND_FAX, 20, "RECV001"));
    // Both conditions are needed: sent grows as the submission begins, while the turn is still
    // held, and inSubmit falls when it has returned.
    if (created)
        EXPECT_TRUE(vltest::PumpUntil([&] { return !w.sent.empty() && !w.inSubmit; }, 120000));

    UnhookWindowsHookEx(hook);
    // Gives the turn back also when three ticks did not come and the hook left it held.
    turn.Release();
    // The globals point to locals of this test and must not outlive them.
    g_waiting = nullptr;
    g_turn = nullptr;
    EXPECT_GE(g_ticksWhileWaiting, 3) << "the submission waited for the turn";
    EXPECT_EQ(w.reentered, 0);
    EXPECT_EQ(w.sent.size(), 1u);
    if (created)
        dlg->DestroyWindow();
    // The setting is kept in the configuration, not in this test, so the earlier command is put
    // back for whatever runs next.
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, steward, 0);
}

TEST_F(Watcher, CallRecordsAreNotNew)
{
    e.options[CFG_FLASH_TRAY_ICON] = 1;
    CTestWatcher w(&e);
    Arrive(Item(1, 9, 20, "CALL0001"));
    w.Tick();
    EXPECT_FALSE(w.HasNew());
    EXPECT_FALSE(w.GetBlinkFlag());
}

}  // namespace

// ---------------------------------------------------------------- automatic printing

#include <faxfile.h>
#include <guitest.h>
#include <simapi.h>
#include <testprinter.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include "stewtest.h"

namespace {

// Writes a fax whose pages can be told apart: page p has marks on its first p lines of 40, with a
// position that moves by 10 for each page. Page 2 has two marked lines using 120, then 38 blank
// ones. A failed ASSERT leaves just this helper; the calling test goes on.
void MakeFax(const std::string& path, int pages)
{
    CFaxFile doc;
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 98};
    doc.SetResolution(res);
    doc.SetFormats((unsigned short)CFaxFile::format1D);
    for (int p = 1; p <= pages; ++p) {
        ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
        for (int y = 0; y < 40; ++y) {
            int black[] = {0, 100, 100 + 10 * p, 1728};
            doc.WritePageLine(black, y < p ? 3 : 0);
        }
        ASSERT_TRUE(doc.ClosePage());
    }
    ASSERT_TRUE(doc.Close());
}

int PostScriptPages(const std::string& text)
{
    int pages = 0;
    // The colon is part of the search, so the %%Pages: line with the total is not counted. A file
    // that is missing or still empty gives 0.
    for (size_t at = text.find("%%Page:"); at != std::string::npos; at = text.find("%%Page:", at + 1))
        ++pages;
    return pages;
}

TEST_F(Watcher, PrintsNewFaxesOnTheChosenPrinter)
{
    const std::string port = vltest::TestPrinterPort();
    if (port.empty())
        GTEST_SKIP() << "the tests' printer is not installed";
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    const std::string folder = std::string(tmp) + "vlstwd-print\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    MakeFax(folder + "RX000001.FAX", 2);
    MakeFax(folder + "RX000002.FAX", 1);
    MakeFax(folder + "RX000003.FAX", 1);
    e.strings[CFGSTR_RECEIVE_DIR] = folder;
    e.options[CFG_AUTO_PRINT_RECEIVED] = 1;
    // Printer name, driver and port, separated by commas. The port is a file here, which is how
    // the test can read the printed output back.
    e.strings[CFGSTR_AUTO_PRINT_PRINTER] = std::string(vltest::TestPrinterName()) + ",wineps.drv," + port;
    CTestWatcher w(&e);
    // Output of an earlier run would be counted along with this one's.
    DeleteFileA(port.c_str());
    Arrive(Item(1, 0, 20, "RX000001"));
    Arrive(Item(2, 0, 20, "RX000002", 0, FAPI_MSG_COPY));   // a copy is not printed
    Arrive(Item(3, 0, 20, "RX000003", 2));                  // a failed fax is not printed
    w.Tick();
    EXPECT_EQ(w.PendingPrints(), 0u);
    // The output may reach the file after the tick has returned, so the test waits for the two
    // pages of RX000001. The exact check that follows catches extra pages: the copy or the failed
    // fax would add one each.
    EXPECT_TRUE(vltest::PumpUntil([&] { return PostScriptPages(stwtest::ReadAll(port)) >= 2; }, 10000));
    EXPECT_EQ(PostScriptPages(stwtest::ReadAll(port)), 2);
}

TEST_F(Watcher, PrinterThatCannotBeSetUpDropsTheList)
{
    e.options[CFG_AUTO_PRINT_RECEIVED] = 1;
    e.strings[CFGSTR_AUTO_PRINT_PRINTER] = "No Such Printer,nodriver.drv,LPT9:";
    CTestWatcher w(&e);
    vltest::MessageBoxRecorder boxes;
    Arrive(Item(1, 0, 20, "RX000001"));
    Arrive(Item(2, 0, 20, "RX000002"));
    w.Tick();
    EXPECT_EQ(w.PendingPrints(), 0u);
    // Two faxes were waiting but one message appears: the first failure empties the list, instead
    // of each fax reporting the same printer again.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "There is a printing problem. The printer reported an error.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Printer Error");
}

// ---------------------------------------------------------------- on the engine stand-in

// A fax the line delivers is seen in the received-items store, and the mailbox owner's
// notification fax, with the fax forwarded, goes through the transactions to the engine,
// whose worker (running in this process, which opened the engine) sends it: the far end gets
// the cover page with the summary and the received pages as they arrived.
TEST(WatcherOnTheEngine, DeliveredFaxIsForwardedInANotificationThatTheWorkerSends)
{
    char tmp[MAX_PATH], received[MAX_PATH] = {}, outgoing[MAX_PATH] = {};
    GetTempPathA(sizeof tmp, tmp);
    const std::string dir = std::string(tmp) + "vlstwd-notify-" + std::to_string(GetCurrentProcessId()) + "\\";
    const std::string work = dir + "work\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA(work.c_str(), nullptr);
    ASSERT_EQ(SimGetFolder(1, received, sizeof received), 0);
    ASSERT_EQ(SimGetFolder(0, outgoing, sizeof outgoing), 0);
    SetConfigString(CFGSTR_RECEIVE_DIR, received, 0);
    SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
    SetConfigString(CFGSTR_DEFAULT_COVER, "", 0);
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
    // With voice features off the notification depends on the mailbox being enabled and having a
    // number. These are the real configuration settings, as this test runs without the scripted
    // engine.
    SetConfigOption(CFG_VOICE_FEATURES, 0, 0);
    SetConfigOption(CFG_AUTO_PRINT_RECEIVED, 0, 0);
    // Read first and written back whole, so that just the page time changes.
    FAPI_CONFIG c{};
    ASSERT_EQ(FapiGetConfig(&c, sizeof c), 0);
    c.PageTimeMs = 40;
    ASSERT_EQ(FapiSetConfig(&c), 0);
    // Lists the folders of the calls made so far, each with a trailing backslash so that file
    // names can be appended. The wait below takes the last one listed as the new call.
    auto calls = [&] {
        std::vector<std::string> found;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((std::string(outgoing) + "CALL*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                found.push_back(std::string(outgoing) + fd.cFileName + "\\");
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        return found;
    };
    // The outgoing folder may hold calls from earlier runs; a larger number than this one shows
    // that a new call has begun.
    const size_t before = calls().size();

    ASSERT_GE(FapiOpen(""), 0);
    vltest::MessageBoxRecorder boxes;
    {
        // Built before the delivery, so that the fax is new to it. It is gone again before the
        // wait for the call: once submitted, the notification no longer needs the watcher.
        CTestWatcher w(&CStewardEngine::Default());
        w.submitForReal = true;
        MailboxSetup owner;
        owner.forward = 1;
        owner.number = "5550177";
        w.boxes[20] = owner;
        MakeFax(dir + "incoming.fax", 2);
        ASSERT_GT(SimDeliver(FAPI_KIND_FAX, (dir + "incoming.fax").c_str(), 20, "Ann Caller", "5551234", "REMOTE", 0), 0);
        // No window drives the watcher here, so the condition itself ticks it each time it is
        // checked, until the delivered fax has been seen and its notification submitted.
        ASSERT_TRUE(vltest::PumpUntil([&] {
            w.Tick();
            return !w.sent.empty();
        }, 20000));
        ASSERT_EQ(w.sent.size(), 1u);
        ASSERT_EQ(w.sent[0].files.size(), 1u);
    }
    std::string call;
    EXPECT_TRUE(vltest::PumpUntil([&] {
        std::vector<std::string> now = calls();
        // The folder can be there before its record is written, so a call counts as found when
        // CALL.TXT has content.
        if (now.size() > before && !stwtest::ReadAll(now.back() + "CALL.TXT").empty())
            call = now.back();
        return !call.empty();
    }, 60000));
    // Closed just after the wait, because the worker that sends the fax runs in this process while
    // it has the engine open.
    FapiClose();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
    ASSERT_FALSE(call.empty());
    const std::string record = stwtest::ReadAll(call + "CALL.TXT");
    EXPECT_NE(record.find("Number=5550177"), std::string::npos) << record;
    EXPECT_NE(record.find("Pages=3"), std::string::npos) << "the cover page and the two received pages: " << record;
    // The forwarded pages are the received ones, byte for byte.
    std::vector<std::string> delivered;
    WIN32_FIND_DATAA fd;
    // The search is for a second page, which the delivered fax of two pages has. The first 8
    // characters of the name are the base that its page files share, in the received folder and in
    // the call's.
    HANDLE h = FindFirstFileA((std::string(received) + "IN*.002").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    const std::string base = std::string(fd.cFileName).substr(0, 8);
    for (const char* page : {".001", ".002"}) {
        const std::string sent = stwtest::ReadAll(call + base + page);
        // Checked apart from the comparison, because a missing file reads as an empty string and
        // two missing files would compare equal.
        EXPECT_FALSE(sent.empty()) << base << page;
        EXPECT_EQ(sent, stwtest::ReadAll(std::string(received) + base + page)) << page;
    }
    std::vector<std::string> covers;
    h = FindFirstFileA((call + "CV*.001").c_str(), &fd);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the call begins with the cover page";
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
}

}  // namespace
