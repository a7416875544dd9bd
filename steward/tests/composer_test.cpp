// The status composer: stand-in status blocks, queues and states become the status line,
// the activity text, the detail fields, the received counts and the scheduled text.
#include <gtest/gtest.h>

#include <functional>

#include "fakeengine.h"
#include "statusmon.h"

namespace {

// Checks how status blocks, queue entries and engine states become the texts that a status monitor
// hands out. Nearly all the tests take the same path: fill a CFakeEngine, build a CTestMonitor on
// it, call Poll, then compare the getters with the expected texts. Small builders make the blocks,
// entries and tasks, so a case changes just the fields it is about. The monitor carries phrases
// and texts from one poll to the next, so the tables use a fresh engine and monitor for each row.
// Once a monitor has polled, a changed block or queue is announced with Bump.
class CTestMonitor : public CStatusMonitor
{
public:
    CTestMonitor(const CLocale* l, CStewardEngine* e) : CStatusMonitor(l, e) {}
    // The clock stands still unless a test moves it, so two polls in a row fall in the same
    // second.
    long now = 1000;
    long Now() const override { return now; }
};

// Takes the record by value and reads it from the front, one GetField call for each field in turn.
std::vector<std::string> Fields(CDelimString record)
{
    std::vector<std::string> f;
    // Seven is the activity text plus the six entries of StatusCase::fields; a new detail field
    // needs a change in both places.
    for (int i = 0; i < 7; ++i)
        f.push_back((const char*)record.GetField());
    return f;
}

struct StatusCase {
    const char* name;
    // Runs on a fresh engine before the monitor is built, so the first poll already sees the state
    // it sets.
    std::function<void(CFakeEngine&)> setup;
    const char* line;
    const char* activity;
    std::vector<std::string> fields;   // name, number, remote ID, page, speed, connect time
};

// A block in the middle of a transfer. What is not set here stays 0: no ECM, no cover page, and a
// SubState that reads as a terminated page at a page end.
FAPI_STATUS Sending(int activity)
{
    FAPI_STATUS s{};
    s.Activity = uint8_t(activity);
    s.LineState = FAPI_LINE_SENDING;
    // The remote ID is stored back to front: 4321 here is expected as 1234 in every text.
    PutText(s.RemoteId, "4321");
    PutText(s.FirstName, "Anna");
    PutText(s.LastName, "Berg");
    PutText(s.DialedNumber, "5550001");
    // Gives "Page 2" in the status line and "2 of 3" in the detail field.
    s.CurrentPage = 2;
    s.TotalPages = 3;
    // Code 3 is expected as 9600 bps; the other codes used in the table, 0 and 5, give 2400 and
    // 14400.
    s.SpeedCode = 3;
    // 3725 = 1 * 3600 + 2 * 60 + 5, shown as 01:02:05.
    s.ConnectTime = 3725;
    return s;
}

// Leaves both page numbers at 0, so the page of a received fax can come only from the name of its
// file.
FAPI_STATUS Receiving(int activity)
{
    FAPI_STATUS s{};
    s.Activity = uint8_t(activity);
    s.LineState = FAPI_LINE_RECEIVING;
    // An ID of blanks alone counts as no ID, and the texts then say G3 FAX.
    PutText(s.RemoteId, "          ");
    // The extension 003 gives page 3; the blanks after it must not disturb the reading.
    PutText(s.CurrentFile, "C:\\SPOOL\\RX000001.003  ");
    s.SpeedCode = 5;
    s.ConnectTime = 59;
    return s;
}

TEST(StatusComposer, TextsFromStatusBlocks)
{
    const StatusCase cases[] = {
        {"idle, auto answer", [](CFakeEngine& e) { e.options[CFG_AUTO_ANSWER] = 1; },
         "Waiting for call", "Waiting for call", {"", "", "", "", "", ""}},
        {"idle", [](CFakeEngine&) {}, "Idle", "Idle", {"", "", "", "", "", ""}},
        {"sending page 2 of 3", [](CFakeEngine& e) { e.status = Sending(FAPI_ACT_PAGE); },
         "Sending fax to 1234 at 9600 bps  - Page 2", "Sending fax",
         {"Anna Berg", "5550001", "1234", "2 of 3", "9600 bps", "01:02:05"}},
        {"sending, ECM and 2-D",
         [](CFakeEngine& e) {
             e.status = Sending(FAPI_ACT_PAGE);
             e.status.Ecm = 1;
             // Coding 2 adds 2D to the mode in brackets; with Ecm set as well the two are joined
             // as (ECM/2D).
             e.status.Coding = 2;
             // Code 0 is a real speed, 2400 bps, and not a sign that the speed is unknown.
             e.status.SpeedCode = 0;
             // A current page beyond the total is held to the total in the detail field (3 of 3),
             // while the status line shows it as it is (Page 5).
             e.status.CurrentPage = 5;
         },
         "Sending fax (ECM/2D) to 1234 at 2400 bps  - Page 5", "Sending fax (ECM/2D)",
         {"Anna Berg", "5550001", "1234", "3 of 3", "2400 bps", "01:02:05"}},
        {"sending the cover sheet, ECM",
         [](CFakeEngine& e) {
             e.status = Sending(FAPI_ACT_PAGE);
             // The cover sheet takes the page out of the status line, but the detail field still
             // shows 2 of 3.
             e.status.CoverPage = 1;
             e.status.Ecm = 1;
         },
         "Sending coversheet (ECM) to 1234 at 9600 bps", "Sending coversheet (ECM)",
         {"Anna Berg", "5550001", "1234", "2 of 3", "9600 bps", "01:02:05"}},
        {"receiving page 3 (file extension)", [](CFakeEngine& e) { e.status = Receiving(FAPI_ACT_PAGE); },
         "Receiving fax from G3 FAX at 14400 bps  - Page 3", "Receiving fax",
         {"", "", "G3 FAX", "3", "14400 bps", "00:00:59"}},
        {"receiving, connected", [](CFakeEngine& e) { e.status = Receiving(FAPI_ACT_CONNECTED); },
         "Receiving Page 3 from G3 FAX", "Receiving Page 3", {"", "", "G3 FAX", "", "", "00:00:59"}},
        {"receiving a data file, 2-D",
         [](CFakeEngine& e) {
             e.status = Receiving(FAPI_ACT_PAGE);
             // A data file has no pages: the page field stays empty although the file name still
             // ends in 003.
             e.status.DataTransfer = 1;
             e.status.Coding = 2;
         },
         "Receiving data file (2D) from G3 FAX at 14400 bps", "Receiving data file (2D)",
         {"", "", "G3 FAX", "", "14400 bps", "00:00:59"}},
        {"sending, connected", [](CFakeEngine& e) { e.status = Sending(FAPI_ACT_CONNECTED); },
         "Sending to 1234", "Sending", {"Anna Berg", "5550001", "1234", "2 of 3", "", "01:02:05"}},
        {"page end, completed", [](CFakeEngine& e) {
             e.status = Sending(FAPI_ACT_END_OF_PAGE);
             // SubState decides the ending: 1 gives "Page completed", 0 gives "Page terminated".
             // The speed field is empty at a page end.
             e.status.SubState = 1;
         },
         "Sending to 1234 - Page completed", "Sending",
         {"Anna Berg", "5550001", "1234", "2 of 3", "", "01:02:05"}},
        {"page end, terminated", [](CFakeEngine& e) { e.status = Receiving(FAPI_ACT_END_OF_PAGE); },
         "Receiving from G3 FAX - Page terminated", "Receiving", {"", "", "G3 FAX", "", "", "00:00:59"}},
        {"page end, ECM block", [](CFakeEngine& e) {
             e.status = Receiving(FAPI_ACT_END_OF_PAGE);
             e.status.SubState = 1;
             // With ECM the same SubState 1 means the end of a block, not of a page.
             e.status.Ecm = 1;
         },
         "Receiving from G3 FAX - End of block", "Receiving", {"", "", "G3 FAX", "", "", "00:00:59"}},
        {"dialling", [](CFakeEngine& e) {
             e.status.Activity = FAPI_ACT_DIALING;
             e.status.SubState = 2;
             // The blanks on both sides are trimmed. The number appears in the status line only;
             // the detail fields stay empty while dialling.
             PutText(e.status.DialedNumber, " 5550002  ");
         },
         "Dialing 5550002", "Dialing", {"", "", "", "", "", ""}},
        {"dialling, number not known", [](CFakeEngine& e) { e.status.Activity = FAPI_ACT_DIALING2; },
         "Establishing communications", "Establishing communications", {"", "", "", "", "", ""}},
        {"cancelling", [](CFakeEngine& e) { e.status.Activity = FAPI_ACT_CANCELLING; },
         "Transaction is being cancelled...", "Transaction is being cancelled...", {"", "", "", "", "", ""}},
        {"voice, greeting", [](CFakeEngine& e) {
             e.status.Activity = FAPI_ACT_VOICE1;
             // For a voice activity the text comes from the second status block, the voice one: 3
             // is the greeting and 5, below, the pager.
             e.vox.Activity = 3;
         },
         "Playing Greeting", "Playing Greeting", {"", "", "", "", "", ""}},
        {"voice, pager", [](CFakeEngine& e) {
             e.status.Activity = FAPI_ACT_VOICE3;
             e.vox.Activity = 5;
         },
         "Pager Notification in Progress", "Pager Notification in Progress", {"", "", "", "", "", ""}},
        {"ringing, name and number", [](CFakeEngine& e) {
             e.status.Activity = FAPI_ACT_RINGING;
             e.status.RingLine = 2;
             PutText(e.status.CallerName, "SMITH");
             // After a name the number is added with ", from"; without a name it follows the line
             // as plain "from 123".
             PutText(e.status.CallerNumber, "123");
         },
         "Incoming Call on Line B Message: SMITH, from 123", "Incoming Call", {"SMITH", "123", "", "", "", ""}},
        {"ringing, number only", [](CFakeEngine& e) {
             e.status.Activity = FAPI_ACT_RINGING;
             e.status.RingLine = 2;
             PutText(e.status.CallerNumber, "123");
         },
         "Incoming Call on Line B from 123", "Incoming Call", {"", "123", "", "", "", ""}},
        {"ringing, a quote in the name", [](CFakeEngine& e) {
             e.status.Activity = FAPI_ACT_RINGING;
             // Quotes and a comma inside a name must pass through the delimited record and come
             // back as one field, unchanged.
             PutText(e.status.CallerName, "\"Bob\", Ltd");
         },
         "Incoming Call Message: \"Bob\", Ltd", "Incoming Call", {"\"Bob\", Ltd", "", "", "", "", ""}},
        {"online with speakerphone", [](CFakeEngine& e) {
             e.status.Activity = FAPI_ACT_ONLINE;
             e.voiceCaps = 0x8000;
         },
         "Online", "Online", {"", "", "", "", "", ""}},
        {"engine initializing", [](CFakeEngine& e) { e.state = 2; },
         "Initializing modem", "Initializing modem", {"", "", "", "", "", ""}},
        {"engine state -3", [](CFakeEngine& e) { e.state = -3; },
         "Driver not loaded (-3)", "Driver not loaded (-3)", {"", "", "", "", "", ""}},
        {"engine state -1", [](CFakeEngine& e) { e.state = -1; },
         "Not initialized (-1)", "Not initialized (-1)", {"", "", "", "", "", ""}},
        {"engine state -20", [](CFakeEngine& e) { e.state = -20; },
         "Not initialized/loaded (-20)", "Not initialized/loaded (-20)", {"", "", "", "", "", ""}},
        {"engine state 5", [](CFakeEngine& e) { e.state = 5; },
         "Not initialized (5)", "Not initialized (5)", {"", "", "", "", "", ""}},
    };
    CLocale locale;
    locale.Initialize();
    // Sharing one monitor between the cases would let the phrases of one transfer show up in the
    // page end of the next.
    for (const StatusCase& c : cases) {
        CFakeEngine e;
        c.setup(e);
        CTestMonitor m(&locale, &e);
        // No counter has moved yet, so this also shows that the first poll reports a change in any
        // state.
        EXPECT_EQ(m.Poll(), 1) << c.name;
        EXPECT_STREQ(m.GetStatusLine(), c.line) << c.name;
        EXPECT_STREQ(m.GetActivityText(), c.activity) << c.name;
        // The record starts with the activity text, which the table keeps apart from the other six
        // fields.
        std::vector<std::string> want{c.activity};
        want.insert(want.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(Fields(m.GetDetailRecord()), want) << c.name;
    }
}

// A page-end block alone gives plain "Sending", as in the table above. After a page status the
// monitor still knows the fuller phrase, "Sending fax", and uses it.
TEST(StatusComposer, PageEndKeepsThePhrasesOfItsPage)
{
    CFakeEngine e;
    e.status = Sending(FAPI_ACT_PAGE);
    CTestMonitor m(nullptr, &e);
    m.Poll();
    e.status = Sending(FAPI_ACT_END_OF_PAGE);
    e.status.SubState = 1;
    // The fake reports a change when a counter moves, not when the block differs, so each new
    // status needs its bump.
    e.Bump(FAPI_COUNTER_STATUS);
    EXPECT_EQ(m.Poll(), 1);
    EXPECT_STREQ(m.GetStatusLine(), "Sending fax to 1234 - Page completed");
    // Idle again: the phrases are gone.
    e.status = FAPI_STATUS{};
    e.Bump(FAPI_COUNTER_STATUS);
    m.Poll();
    // This block is the same kind of page end, but SubState is back at 0, hence "terminated"
    // below.
    e.status = Sending(FAPI_ACT_END_OF_PAGE);
    e.Bump(FAPI_COUNTER_STATUS);
    m.Poll();
    EXPECT_STREQ(m.GetStatusLine(), "Sending to 1234 - Page terminated");
}

// Poll must answer 1 once for each source of change and 0 when nothing has moved since, or the
// display would be redrawn for nothing.
TEST(StatusComposer, PollReportsChangesOnly)
{
    CFakeEngine e;
    CTestMonitor m(nullptr, &e);
    EXPECT_EQ(m.Poll(), 1);
    EXPECT_EQ(m.Poll(), 0);
    for (int counter : {FAPI_COUNTER_STATUS, FAPI_COUNTER_SCHEDULED, FAPI_COUNTER_RECEIVED}) {
        e.Bump(counter);
        EXPECT_EQ(m.Poll(), 1) << counter;
        EXPECT_EQ(m.Poll(), 0) << counter;
    }
    ++e.voxCounter;
    EXPECT_EQ(m.Poll(), 1);
    ++e.settingsCounter;
    EXPECT_EQ(m.Poll(), 1);
    // The engine state has no counter; the monitor has to compare the value itself, on the way out
    // of 0 and on the way back.
    e.state = 2;
    EXPECT_EQ(m.Poll(), 1);
    e.state = 0;
    EXPECT_EQ(m.Poll(), 1);
    // During a transfer the clock alone makes a change, so the connect time goes on.
    e.status = Sending(FAPI_ACT_PAGE);
    e.Bump(FAPI_COUNTER_STATUS);
    EXPECT_EQ(m.Poll(), 1);
    EXPECT_EQ(m.Poll(), 0);
    // One second is enough, with no counter bumped.
    m.now += 1;
    EXPECT_EQ(m.Poll(), 1);
}

FAPI_MESSAGE_ENTRY Entry(int kind)
{
    FAPI_MESSAGE_ENTRY m{};
    // The cast keeps the low eight bits, so 0xF0 becomes a negative kind when it is read as
    // signed.
    m.Kind = uint8_t(kind);
    return m;
}

TEST(StatusComposer, ReceivedCounts)
{
    // The numbers in unreadable are positions in kinds, not kinds. The rows fit 0, 3 and 6 as
    // faxes, 8 and 10 as messages, and 7 and 9 as neither. With voice 0 the text leaves out the
    // messages.
    struct Case { std::vector<int> kinds; std::vector<int> unreadable; int voice; int refusals; const char* text; } cases[] = {
        {{0, 7, 8, 9}, {}, 1, 0, "1 Message and 1 Fax received"},
        {{}, {}, 1, 0, "0 Messages and 0 Faxes received"},
        {{0, 3, 6, 8, 10}, {}, 1, 0, "2 Messages and 3 Faxes received"},
        {{0, 3, 0xF0, 8, 10}, {}, 0, 0, "3 Faxes received"},      // kind is signed
        {{0, 0, 8}, {1}, 1, 0, "1 Message and 1 Fax received"},   // an unreadable entry counts as nothing
        {{0, 8}, {}, 1, -1, "0 Messages and 0 Faxes received"},   // a refused lock: no retry
    };
    for (const Case& c : cases) {
        CFakeEngine e;
        for (int k : c.kinds)
            e.received.push_back(Entry(k));
        e.unreadable = c.unreadable;
        e.options[CFG_VOICE_FEATURES] = c.voice;
        e.lockRefusals[FAPI_QUEUE_RECEIVED] = c.refusals;
        e.Bump(FAPI_COUNTER_RECEIVED);
        CTestMonitor m(nullptr, &e);
        m.Poll();
        EXPECT_STREQ(m.GetReceivedCounts(), c.text);
        // The fake records a lock as "Lock" and the queue number; at most one per poll means that
        // a refusal is not tried again here.
        EXPECT_LE(e.Count("Lock1"), 1);
    }
}

FAPI_TASK Task(int status, int year, int month, int day, int hour, int minute)
{
    FAPI_TASK t{};
    t.HeaderSize = 54;
    t.Status = uint8_t(status);
    // Years since 1980 from bit 9 up, the month in bits 5 to 8, the day below: 2027-03-04 is 47 *
    // 512 + 3 * 32 + 4 = 24164.
    t.SendDate = uint16_t((year - 1980) << 9 | month << 5 | day);
    // The hour is the high byte and the minute the low one: 9:58 is 9 * 256 + 58 = 2362.
    t.SendTime = uint16_t(hour << 8 | minute);
    return t;
}

TEST(StatusComposer, ScheduledText)
{
    CLocale locale;
    locale.Initialize();
    // The expected parts come from the same CLocale that the monitor gets, so the test holds under
    // any regional format.
    const std::string d1 = (const char*)locale.FormatDate(2027, 3, 4);
    const std::string t1 = (const char*)locale.FormatTime(9, 58, -1);
    const std::string d2 = (const char*)locale.FormatDate(2026, 12, 31);
    const std::string t2 = (const char*)locale.FormatTime(23, 59, -1);
    // In the row of three tasks only one of the statuses 1 and 6 adds to the count, and neither
    // can be the next fax although both dates are earlier.
    struct Case { std::vector<FAPI_TASK> tasks; std::string text; } cases[] = {
        {{}, "No faxes scheduled to send"},
        {{Task(0, 2027, 3, 4, 9, 58)}, "1 fax scheduled to send at " + d1 + " " + t1},
        {{Task(0, 2027, 3, 4, 9, 58), Task(1, 2020, 1, 1, 0, 0), Task(6, 2019, 1, 1, 0, 0)},
         "2 faxes scheduled to send - Next fax scheduled at " + d1 + " " + t1},
        // A converting task is not counted but can be the next; fields beyond their limits
        // are brought within them.
        {{Task(2, 2026, 12, 31, 23, 59), Task(0, 2027, 3, 4, 9, 58)},
         "1 fax scheduled to send at " + d2 + " " + t2},
        {{Task(4, 2027, 1, 1, 0, 0), Task(3, 2027, 1, 1, 0, 0)}, "No faxes scheduled to send"},
    };
    FAPI_TASK wild = Task(0, 2027, 1, 1, 0, 0);
    // Reads as year 2040, month 15, day 0; the expected date is the nearest within the limits,
    // 2035-12-01.
    wild.SendDate = uint16_t(60 << 9 | 15 << 5 | 0);
    // Hour 30 and minute 99 are brought down to 23:59.
    wild.SendTime = uint16_t(30 << 8 | 99);
    const std::string dw = (const char*)locale.FormatDate(2035, 12, 1);
    const std::string tw = (const char*)locale.FormatTime(23, 59, -1);
    for (const Case& c : cases) {
        CFakeEngine e;
        e.scheduled = c.tasks;
        CTestMonitor m(&locale, &e);
        m.Poll();
        EXPECT_EQ(std::string((const char*)m.GetScheduledText()), c.text);
    }
    CFakeEngine e;
    e.scheduled = {wild};
    CTestMonitor m(&locale, &e);
    m.Poll();
    EXPECT_EQ(std::string((const char*)m.GetScheduledText()), "1 fax scheduled to send at " + dw + " " + tw);
}

TEST(StatusComposer, BusyScheduledQueueIsRetriedBoundedly)
{
    CFakeEngine e;
    e.scheduled = {Task(0, 2027, 3, 4, 9, 58)};
    CTestMonitor m(nullptr, &e);
    // Three refusals, then the fourth try gets the lock: one sleep after each refusal makes three.
    e.lockRefusals[FAPI_QUEUE_SCHEDULED] = 3;
    m.Poll();
    EXPECT_EQ(e.Count("Sleep"), 3);
    // rfind from position 0 tests the start of the text only, so the date and time after it do not
    // matter.
    EXPECT_EQ(std::string((const char*)m.GetScheduledText()).rfind("1 fax scheduled to send", 0), 0u);
    // A queue that stays locked keeps the last text and gives up within the tick.
    e.lockRefusals[FAPI_QUEUE_SCHEDULED] = -1;
    // Forgets the three sleeps above so that the next count starts at zero.
    e.calls.clear();
    e.Bump(FAPI_COUNTER_SCHEDULED);
    m.Poll();
    // A lasting refusal costs exactly lockTries sleeps; without that bound the poll would never
    // return.
    EXPECT_EQ(e.Count("Sleep"), CStatusMonitor::lockTries);
    EXPECT_EQ(std::string((const char*)m.GetScheduledText()).rfind("1 fax scheduled to send", 0), 0u);
}

TEST(StatusComposer, LineActivityAndPageProgress)
{
    // An out of 7 is the starting value left untouched, and -1 is a transfer that is not in a
    // page. For activity 17 the voice block picks the type: 3 gives 5, 4 gives 4, 6 gives 1.
    struct Case { int line, activity, vox, progress; int type, has, out; } cases[] = {
        {0, 0, 0, 0, 0, 0, 7},
        {1, 3, 0, 42, 3, 1, 42},
        {2, 3, 0, -5, 2, 1, -5},
        {9, 17, 3, 0, 5, 0, 7},
        {9, 17, 4, 0, 4, 0, 7},
        {9, 17, 6, 0, 1, 0, 7},
        {4, 4, 0, 0, 1, 1, -1},
        {0, 3, 0, 50, 0, 0, 7},   // a page without a line state is no progress
    };
    for (const Case& c : cases) {
        CFakeEngine e;
        e.status.LineState = uint8_t(c.line);
        e.status.Activity = uint8_t(c.activity);
        // Progress is a signed byte, so -5 must come back as -5 and not as 251.
        e.status.PageProgress = int8_t(c.progress);
        e.vox.Activity = uint32_t(c.vox);
        CTestMonitor m(nullptr, &e);
        // Both getters are asked without a Poll before them.
        EXPECT_EQ(m.GetLineActivityType(), c.type);
        int out = 7;
        EXPECT_EQ(m.GetPageProgress(&out), c.has);
        EXPECT_EQ(out, c.out);
        // A null target gives 0 even in the rows that do have progress.
        EXPECT_EQ(m.GetPageProgress(nullptr), 0);
    }
}

}  // namespace
