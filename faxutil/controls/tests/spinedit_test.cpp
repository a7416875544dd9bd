// The time and date edits on a real dialog under Wine, in three locales (12-hour clock with
// the marker after the time and month-day-year, 24-hour clock with day-month-year, 12-hour
// clock with the marker before the time and year-month-day): reading typed text, stepping
// with the arrow keys and the spin, the spin's repeat driven tick by tick, leaving the edit.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "controls_test_res.h"
#include "guitest.h"
#include "scratchdir.h"
#include "spinedit.h"

#include "fakenow.h"

namespace {

using ctltest::FakeNow;
using ctltest::g_now;

// Each kind fixes how typed text is read and shown, so one text can mean different things: "3:00
// PM" is readable under us12 and refused under jp12, which wants the marker first.
enum LocaleKind { us12, it24, jp12 };

// Builds a locale without touching the machine's own settings: the values go into the "intl"
// section of a scratch win.ini, and CLocale is initialized from that path. The order matters,
// since all keys must be in the file before Initialize reads it, and dir must still be in scope
// then.
CLocale MakeLocale(LocaleKind kind)
{
    vltest::ScratchDir dir("vlctl");
    std::string ini = dir.File("win.ini");
    auto put = [&](const char* key, const char* value) {
        WritePrivateProfileStringA("intl", key, value, ini.c_str());
    };
    const char* language = "ENU";
    // iTime picks the 12-hour (0) or 24-hour (1) clock, iTLZero the leading zero of the hour, and
    // iDate the order month-day-year (0), day-month-year (1) or year-month-day (2). The date order
    // must agree with sShortDate in the same case.
    switch (kind) {
    case us12:
        put("iTime", "0"), put("iTLZero", "0"), put("iDate", "0"), put("sDate", "/"), put("sShortDate", "M/d/yy");
        break;
    case it24:
        put("iTime", "1"), put("iTLZero", "1"), put("iDate", "1"), put("sDate", "/");
        put("sShortDate", "dd/MM/yy");
        language = "ITA";
        break;
    case jp12:
        put("iTime", "0"), put("iTLZero", "0"), put("iDate", "2"), put("sDate", "-"), put("sShortDate", "yy-M-d");
        language = "JPN";
        break;
    }
    // The markers and the time separator are the same in all three locales, so the cases can
    // differ in clock, order and marker position alone.
    put("s1159", "AM"), put("s2359", "PM"), put("sTime", ":");
    CLocale locale;
    locale.Initialize(ini.c_str(), language);
    return locale;
}

class CSpinHost : public CDialog
{
public:
    // Creates the dialog modeless, so the test body keeps control and can send messages itself. A
    // failed Create leaves m_hWnd null, which SetUp checks before anything is attached.
    CSpinHost() { Create(IDD_SPINHOST, NULL); }
    ~CSpinHost() { DestroyWindow(); }
};

// Timers that only record what the spin asks for; the test sends the ticks.
class CRecordedTimers : public CSpinTimerSource
{
public:
    void Start(HWND, UINT_PTR id, UINT ms) override { calls.push_back("start " + std::to_string(id) + " " + std::to_string(ms)); }
    void Stop(HWND, UINT_PTR id) override { calls.push_back("stop " + std::to_string(id)); }
    // Starts and stops share one list, so a test can check their order as well as their number.
    std::vector<std::string> calls;
};

// Holds one dialog with a linked time edit and date edit. Tests put text in, send keys or mouse
// messages, and then compare the text, the selection or the value read. The clock is g_now, so
// defaults taken from "now" are the same on each run.
class SpinEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = CTime(2026, 3, 4, 14, 10, 0);
        // The clock belongs to the class, not to one edit, so this call reaches both edits and
        // would outlast the fixture if TearDown did not reset it.
        CSpinEdit::SetClock(FakeNow);
        ASSERT_TRUE(host.m_hWnd);
        ASSERT_EQ(time.AttachEdit(IDC_HOST_TIME, &host), 1);
        ASSERT_EQ(date.AttachEdit(IDC_HOST_DATE, &host), 1);
        // One call links both directions; the last test checks that the date edit then names the
        // time edit as its partner.
        time.Link(&date);
        UseLocale(us12);
    }
    void TearDown() override { CSpinEdit::SetClock(nullptr); }

    // Both edits get the same locale because a step in one can write the text of the other. A test
    // calls this before setting the text that it wants read in that locale.
    void UseLocale(LocaleKind kind)
    {
        CLocale locale = MakeLocale(kind);
        time.SetLocale(locale);
        date.SetLocale(locale);
    }
    static std::string Text(CWnd& wnd) { return vltest::GetText(wnd.m_hWnd); }
    // The selection comes back as offsets into the text, end not included. A bare caret has start
    // equal to end and gives an empty string.
    static std::string Selected(CEdit& edit)
    {
        int start = 0, end = 0;
        edit.GetSel(start, end);
        return Text(edit).substr(start, end - start);
    }
    // Puts text into the edit, selects [start, end) and presses the key there.
    std::string Press(CEdit& edit, const char* text, int start, int end, const char* key)
    {
        edit.SetWindowText(text);
        edit.SetFocus();
        // The selection is set last because replacing the text of an edit resets it, and the key
        // must act on the part chosen by the test.
        edit.SetSel(start, end);
        vltest::SendKeys(host.m_hWnd, key);
        return Text(edit);
    }

    // Members are destroyed in reverse order, so both edits go before the dialog whose controls
    // they were attached to.
    CSpinHost host;
    CTimeEdit time;
    CDateEdit date;
};

TEST_F(SpinEditTest, ReadsTypedTimesInTheLocalesClock)
{
    // The clock stands at nowHour:10 on 4 March. ok is the expected return of ReadTime; hour and
    // minute count only when it is 1.
    struct Case { LocaleKind locale; int nowHour; const char* text; int ok; int hour, minute; };
    // For "3:00" with the clock at 14, the afternoon applies and 15:00 is expected; at 9 the same
    // text stays 3:00. " 7 " shows that outer blanks and missing minutes are accepted, giving
    // 19:00. "13:00" is read even on the 12-hour clock, but not with a marker.
    const Case cases[] = {
        // A 12-hour time without a mark is taken in the current half of the day.
        {us12, 14, "3:00", 1, 15, 0},
        {us12, 9, "3:00", 1, 3, 0},
        {us12, 14, "12:00", 1, 0, 0},
        {us12, 11, "12:00", 1, 12, 0},
        {us12, 0, "12:30", 1, 0, 30},
        {us12, 14, "3:00 PM", 1, 15, 0},
        {us12, 14, "3:00 am", 1, 3, 0},
        {us12, 14, "3:00 p", 1, 15, 0},
        {us12, 14, "13:00 AM", 0, 0, 0},
        {us12, 14, "13:00", 1, 13, 0},
        {us12, 14, " 7 ", 1, 19, 0},
        {us12, 14, "25:00", 0, 0, 0},
        {us12, 14, "10:60", 0, 0, 0},
        {us12, 14, "10:30 later", 0, 0, 0},
        {us12, 14, "10.30", 0, 0, 0},
        {it24, 9, "15:07", 1, 15, 7},
        {it24, 20, "3:00", 1, 3, 0},
        {it24, 9, "24:00", 0, 0, 0},
        {jp12, 9, "PM 3:00", 1, 15, 0},
        {jp12, 9, "AM 12:15", 1, 0, 15},
        {jp12, 9, "3:00 PM", 0, 0, 0},
    };
    for (const Case& c : cases) {
        UseLocale(c.locale);
        g_now = CTime(2026, 3, 4, c.nowHour, 10, 0);
        time.SetWindowText(c.text);
        // The start value differs from the clock in date, minute and second. That shows which
        // fields a read replaces: hour and minute come from the text, the second becomes 0, and
        // the day stays 9.
        CTime value(2026, 7, 9, 8, 45, 30);
        ASSERT_EQ(time.ReadTime(value, 0), c.ok) << c.text << " at " << c.nowHour;
        if (c.ok) {
            EXPECT_EQ(value.GetHour(), c.hour) << c.text;
            EXPECT_EQ(value.GetMinute(), c.minute) << c.text;
            EXPECT_EQ(value.GetSecond(), 0) << c.text;
            EXPECT_EQ(value.GetDay(), 9) << "the date is kept";
        } else {
            EXPECT_EQ(value, CTime(2026, 7, 9, 8, 45, 30)) << "a refused text changes nothing";
        }
    }
    g_now = CTime(2026, 3, 4, 14, 10, 0);
    time.SetWindowText("  ");
    CTime value(2026, 7, 9, 8, 45, 30);
    // The second argument decides what blank text means: with 0 it is refused, with 1 it stands
    // for the clock's time. Here 14:10:00 goes into value while its date, 9 July, is kept.
    EXPECT_EQ(time.ReadTime(value, 0), 0);
    ASSERT_EQ(time.ReadTime(value, 1), 1);
    EXPECT_EQ(value, CTime(2026, 7, 9, 14, 10, 0));
}

TEST_F(SpinEditTest, ReadsTypedDatesWithYearWindowAndRefusesDaysThatDoNotExist)
{
    // Rows for refused texts stop after ok; the omitted year, month and day become zero and are
    // not looked at.
    struct Case { LocaleKind locale; const char* text; int ok; int year, month, day; };
    // Two-digit years fall in two centuries: 99 is read as 1999, while 0 and 26 become 2000 and
    // 2026. Parts left out come from the clock, so "6/7" is 7 June 2026 and "20" is 20 March 2026.
    const Case cases[] = {
        {us12, "12/16/26", 1, 2026, 12, 16},
        {us12, "12/16/99", 1, 1999, 12, 16},
        {us12, "1/1/60", 0},                  // 1960: before the first year
        {us12, "1/1/0", 1, 2000, 1, 1},
        {us12, "2/29/00", 1, 2000, 2, 29},    // 2000 is a leap year
        {us12, "2/29/01", 0},                 // no such day: refused, not made the 28th
        {us12, "4/31/26", 0},
        {us12, "0/10/26", 0},
        {us12, "13/10/26", 0},
        {us12, "1/18/38", 1, 2038, 1, 18},    // the last day a 32-bit time holds whole
        {us12, "1/19/38", 0},
        {us12, "3/1/59", 0},                  // 2059
        {us12, "5/5/2040", 0},
        {us12, "6/7", 1, 2026, 6, 7},         // the current year
        {us12, "20", 1, 2026, 3, 20},         // the current month and year
        {us12, "12/16/26 x", 0},
        {us12, "/", 0},
        {it24, "16/12/26", 1, 2026, 12, 16},
        {it24, "31/4/26", 0},
        {jp12, "26-12-16", 1, 2026, 12, 16},
        {jp12, "1999-2-3", 1, 1999, 2, 3},
    };
    for (const Case& c : cases) {
        UseLocale(c.locale);
        date.SetWindowText(c.text);
        // The year 2027 is not the clock's 2026, so a short text such as "6/7" shows that its year
        // comes from the clock and not from the value passed in. The time 8:45:30 must survive the
        // read.
        CTime value(2027, 7, 9, 8, 45, 30);
        ASSERT_EQ(date.ReadDate(value, 0), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, CTime(c.year, c.month, c.day, 8, 45, 30)) << c.text;
        else
            EXPECT_EQ(value, CTime(2027, 7, 9, 8, 45, 30)) << c.text;
    }
    date.SetWindowText("");
    CTime value(2027, 7, 9, 8, 45, 30);
    EXPECT_EQ(date.ReadDate(value, 0), 0);
    // As with times, 1 lets empty text stand for today; only the date part of value is replaced.
    ASSERT_EQ(date.ReadDate(value, 1), 1);
    EXPECT_EQ(value, CTime(2026, 3, 4, 8, 45, 30));
}

TEST_F(SpinEditTest, BuddhistEraIsShownAndReadBack)
{
    // The era adds 543 years for display, so 2026 is 2569 and shows as "69". Reading must take
    // them off again. The value starts in 2027, so a read that changed nothing would fail the last
    // check.
    date.SetBuddhistEra(1);
    date.ShowDate(CTime(2026, 12, 16, 10, 0, 0));
    EXPECT_EQ(Text(date), "12/16/69");  // 2569
    CTime value(2027, 7, 9, 8, 45, 30);
    ASSERT_EQ(date.ReadDate(value, 0), 1);
    EXPECT_EQ(value.GetYear(), 2026);
}

TEST_F(SpinEditTest, ArrowKeysStepThePartThatHoldsTheSelection)
{
    // start and end are the selection before the key; result is the whole text after it, and
    // selected is the part that must be highlighted then, ready for the next press.
    struct Case { LocaleKind locale; int isDate; const char* text; int start, end; const char* key;
                  const char* result; const char* selected; };
    // Steps wrap inside their own part: 4/30 goes to 4/1 and 12/5/26 to 1/5/26. A month step
    // shortens a day that does not fit, so 1/31/26 becomes 2/28/26. A year step from 2/29/24 rolls
    // over to 3/1/25 instead.
    const Case cases[] = {
        // date, month-day-year
        {us12, 1, "1/31/26", 0, 0, "{UP}", "2/28/26", "2"},
        {us12, 1, "1/31/24", 0, 1, "{UP}", "2/29/24", "2"},
        {us12, 1, "12/5/26", 0, 2, "{UP}", "1/5/26", "1"},     // same year
        {us12, 1, "1/5/26", 0, 1, "{DOWN}", "12/5/26", "12"},
        {us12, 1, "4/30/26", 2, 4, "{UP}", "4/1/26", "1"},
        {us12, 1, "4/1/26", 2, 2, "{DOWN}", "4/30/26", "30"},
        {us12, 1, "5/6/37", 4, 6, "{UP}", "5/6/96", "96"},
        {us12, 1, "5/6/80", 6, 6, "{DOWN}", "5/6/97", "97"},
        {us12, 1, "5/6/80", 5, 5, "{UP}", "5/6/81", "6"},     // ended before the end: middle
        {us12, 1, "2/29/24", 6, 7, "{UP}", "3/1/25", "25"},
        {us12, 1, "2/29/24", 7, 7, "{DOWN}", "3/1/23", "23"},
        // date, day-month-year and year-month-day
        {it24, 1, "31/01/26", 0, 2, "{UP}", "01/01/26", "01"},
        {it24, 1, "31/01/26", 3, 5, "{UP}", "28/02/26", "02"},
        {jp12, 1, "26-1-31", 0, 2, "{UP}", "27-1-31", "27"},
        {jp12, 1, "26-1-31", 6, 7, "{UP}", "26-1-1", "1"},
        // time, 12-hour clock with the marker after it
        {us12, 0, "11:59 PM", 0, 2, "{UP}", "12:59 AM", "12"},  // the date does not change
        {us12, 0, "3:00 PM", 2, 4, "{DOWN}", "3:59 PM", "59"},  // the hour does not change
        {us12, 0, "3:15 PM", 4, 4, "{UP}", "3:16 PM", "16"},    // end at the blank: minutes
        {us12, 0, "3:15 PM", 6, 8, "{UP}", "3:15 AM", "AM"},
        // 24-hour clock: hours while the selection ends at or before the colon
        {it24, 0, "23:30", 0, 2, "{UP}", "00:30", "00"},
        {it24, 0, "00:30", 2, 2, "{DOWN}", "23:30", "23"},
        {it24, 0, "23:59", 3, 5, "{UP}", "23:00", "00"},
        // 12-hour clock with the marker before it
        {jp12, 0, "PM 3:15", 0, 2, "{UP}", "AM 3:15", "AM"},
        {jp12, 0, "PM 3:15", 3, 4, "{UP}", "PM 4:15", "4"},
        {jp12, 0, "PM 3:15", 5, 7, "{DOWN}", "PM 3:14", "14"},
    };
    for (const Case& c : cases) {
        UseLocale(c.locale);
        // Time cases start with a readable partner date, so they do not depend on how an empty one
        // is filled in; the next test covers that. Date cases get their own text in Press.
        date.SetWindowText(c.isDate ? "" : "3/4/26");
        CSpinEdit& edit = c.isDate ? static_cast<CSpinEdit&>(date) : static_cast<CSpinEdit&>(time);
        EXPECT_EQ(Press(edit, c.text, c.start, c.end, c.key), c.result) << c.text << " " << c.start;
        EXPECT_EQ(Selected(edit), c.selected) << c.text << " " << c.start;
        // A step rewrites the text but must leave the keyboard focus where it was, or a second
        // arrow key would go elsewhere.
        EXPECT_EQ(GetFocus(), edit.m_hWnd);
    }
}

TEST_F(SpinEditTest, TimeStepKeepsThePartnersDateAndAnUnreadableTextIsNotReplaced)
{
    // The partner holds a date other than the clock's, so a step that wrote today into it would be
    // noticed.
    date.SetWindowText("7/8/26");
    EXPECT_EQ(Press(time, "10:00 AM", 0, 0, "{DOWN}"), "9:00 AM");
    EXPECT_EQ(Text(date), "7/8/26");
    date.SetWindowText("");
    EXPECT_EQ(Press(time, "10:00 AM", 0, 0, "{UP}"), "11:00 AM");
    EXPECT_EQ(Text(date), "3/4/26") << "an empty partner date is today";

    date.SetWindowText("7/8/26");
    // A step has to read the text first. "half past" is no time and February has no 30th, so the
    // key changes nothing, neither in the edit nor in its partner.
    EXPECT_EQ(Press(time, "half past", 0, 0, "{UP}"), "half past");
    EXPECT_EQ(Text(date), "7/8/26");
    EXPECT_EQ(Press(date, "2/30/26", 0, 0, "{UP}"), "2/30/26");

    // Other keys are the edit's own.
    EXPECT_EQ(Press(time, "10:00 AM", 8, 8, "{BACK}{BACK}"), "10:00 ");
}

TEST_F(SpinEditTest, HeldSpinRepeatsAfterTheFirstDelayAndPausesOffItsHalf)
{
    CRecordedTimers timers;
    CRepeatSpinButton& spin = time.GetSpin();
    // With the recorder in place no real timer is started, so each tick below is a WM_TIMER
    // message sent by the test and the result does not depend on speed.
    spin.SetTimerSource(&timers);
    CRect client;
    spin.GetClientRect(&client);
    // Points are in the spin's client coordinates: one pixel below its top for the upper half, its
    // last row for the lower half, and five pixels below the bottom edge for outside.
    const LPARAM upper = MAKELPARAM(client.Width() / 2, 1);
    const LPARAM lower = MAKELPARAM(client.Width() / 2, client.bottom - 1);
    const LPARAM outside = MAKELPARAM(client.Width() / 2, client.bottom + 5);

    time.SetWindowText("10:00 AM");
    time.SetFocus();
    // Offset 3 lies in the minutes of "10:00 AM", so each step of the spin moves the minutes.
    time.SetSel(3, 3);
    spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, upper);
    EXPECT_EQ(Text(time), "10:01 AM") << "one step at once";
    EXPECT_EQ(GetCapture(), spin.m_hWnd);
    spin.SendMessage(WM_TIMER, CRepeatSpinButton::timerFirst);
    EXPECT_EQ(Text(time), "10:02 AM");
    spin.SendMessage(WM_TIMER, CRepeatSpinButton::timerRepeat);
    EXPECT_EQ(Text(time), "10:03 AM");
    // The pressed half stays the upper one while the button is down. Moving onto the lower half
    // must therefore pause the repeat, not turn it round to step down.
    spin.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, lower);
    spin.SendMessage(WM_TIMER, CRepeatSpinButton::timerRepeat);
    spin.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, outside);
    spin.SendMessage(WM_TIMER, CRepeatSpinButton::timerRepeat);
    EXPECT_EQ(Text(time), "10:03 AM") << "off the pressed half the repeat pauses";
    spin.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, upper);
    spin.SendMessage(WM_TIMER, CRepeatSpinButton::timerRepeat);
    EXPECT_EQ(Text(time), "10:04 AM");
    spin.SendMessage(WM_LBUTTONUP, 0, upper);
    EXPECT_EQ(GetCapture(), (HWND)NULL);
    spin.SendMessage(WM_TIMER, CRepeatSpinButton::timerRepeat);
    EXPECT_EQ(Text(time), "10:04 AM") << "no step after the release";
    // The press starts timer 1 at 400 ms. Its first tick stops it and starts timer 2 at 50 ms. The
    // release stops both, whichever was running. The ticks while paused add no entry, so the
    // repeat timer keeps running off the half.
    const std::vector<std::string> expected = {"start 1 400", "stop 1", "start 2 50", "stop 1", "stop 2"};
    EXPECT_EQ(timers.calls, expected);
    EXPECT_EQ(Selected(time), "04");

    // The lower half steps down; losing the capture ends the press as a release does.
    timers.calls.clear();
    spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lower);
    EXPECT_EQ(Text(time), "10:03 AM");
    // Taking the capture away stands for another window seizing it in mid-press. The tick sent
    // afterwards finds no pressed part and leaves the time at 10:03.
    ReleaseCapture();
    EXPECT_EQ(spin.GetPressedPart(), CRepeatSpinButton::partNone);
    spin.SendMessage(WM_TIMER, CRepeatSpinButton::timerFirst);
    EXPECT_EQ(Text(time), "10:03 AM");
    // The recorder is a local of this test, while the spin lives as long as the fixture, so the
    // pointer is taken back before the recorder goes.
    spin.SetTimerSource(nullptr);
}

TEST_F(SpinEditTest, LeavingTheEditPutsAReadableTextInTheLocalesForm)
{
    UseLocale(it24);
    host.GetDlgItem(IDC_HOST_OTHER)->SetFocus();
    time.SetFocus();
    // END and eight BACKs remove up to eight characters, enough for any time text in these
    // locales. "9:5" is then read as five past nine and gets its leading zeros when the focus
    // leaves.
    vltest::SendKeys(host.m_hWnd, "{END}{BACK}{BACK}{BACK}{BACK}{BACK}{BACK}{BACK}{BACK}9:5");
    host.GetDlgItem(IDC_HOST_OTHER)->SetFocus();
    EXPECT_EQ(Text(time), "09:05");
    date.SetFocus();
    date.SetWindowText("");
    // In day-month order this is 5 June, and the missing year comes from the clock, 2026.
    vltest::SendKeys(host.m_hWnd, "5/6");
    host.GetDlgItem(IDC_HOST_OTHER)->SetFocus();
    EXPECT_EQ(Text(date), "05/06/26");
    date.SetFocus();
    vltest::SendKeys(host.m_hWnd, "{END}x");
    host.GetDlgItem(IDC_HOST_OTHER)->SetFocus();
    EXPECT_EQ(Text(date), "05/06/26x") << "an unreadable text stays as typed";
}

TEST_F(SpinEditTest, DoubleClickSelectsThePartUnderThePointer)
{
    struct Case { int isDate; const char* text; int position; const char* selected; };
    // position is a character index and must lie inside the text, because EM_POSFROMCHAR has no
    // point for an index past the end. In "12/16/26" index 4 is the 6 of "16", so the middle part
    // is expected.
    const Case cases[] = {
        {1, "12/16/26", 1, "12"}, {1, "12/16/26", 4, "16"}, {1, "12/16/26", 7, "26"},
        {0, "10:45 PM", 0, "10"}, {0, "10:45 PM", 4, "45"}, {0, "10:45 PM", 7, "PM"},
    };
    for (const Case& c : cases) {
        CSpinEdit& edit = c.isDate ? static_cast<CSpinEdit&>(date) : static_cast<CSpinEdit&>(time);
        edit.SetWindowText(c.text);
        edit.SetFocus();
        LRESULT pos = edit.SendMessage(EM_POSFROMCHAR, c.position);
        // The point returned is the upper left corner of the character; the small offset moves it
        // inside.
        LPARAM point = MAKELPARAM(LOWORD(pos) + 1, HIWORD(pos) + 2);
        // This is the full order Windows sends for a double click. The release after each press
        // keeps the edit from staying in a mouse selection.
        edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
        edit.SendMessage(WM_LBUTTONUP, 0, point);
        edit.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        edit.SendMessage(WM_LBUTTONUP, 0, point);
        EXPECT_EQ(Selected(edit), c.selected) << c.text << " " << c.position;
    }
}

TEST_F(SpinEditTest, SpinSitsInTheEditsRightEdgeAndFollowsItsState)
{
    CRect edit, spin;
    time.GetWindowRect(&edit);
    time.GetSpin().GetWindowRect(&spin);
    // Both rectangles are in screen coordinates, so they can be compared directly: the spin begins
    // exactly where the edit's window ends.
    EXPECT_EQ(spin.left, edit.right);
    EXPECT_EQ(spin.Width(), CSpinEdit::spinWidth);
    EXPECT_EQ(spin.top, edit.top);
    EXPECT_EQ(spin.Height(), edit.Height());
    EXPECT_TRUE(time.GetSpin().IsWindowVisible());
    // The spin must come directly after its edit in the window order, with no other control of the
    // dialog between them.
    EXPECT_EQ(::GetWindow(time.m_hWnd, GW_HWNDNEXT), time.GetSpin().m_hWnd);

    time.EnableWindow(FALSE);
    EXPECT_FALSE(time.GetSpin().IsWindowEnabled());
    time.EnableWindow(TRUE);
    EXPECT_TRUE(time.GetSpin().IsWindowEnabled());

    EXPECT_EQ(time.GetPartner(), &date);
    EXPECT_EQ(date.GetPartner(), &time);
    date.Link(nullptr);
    EXPECT_EQ(date.GetPartner(), nullptr);
    EXPECT_EQ(time.GetPartner(), &date) << "null unlinks one side only";

    {
        // This edit has no window, so linking depends on the objects alone. The inner scope
        // destroys it while time still points to it, and its destructor must clear that pointer.
        CDateEdit other;
        time.Link(&other);
        EXPECT_EQ(other.GetPartner(), &time);
    }
    EXPECT_EQ(time.GetPartner(), nullptr) << "a destroyed partner is forgotten";

    CTimeEdit missing;
    // An ID with no control on the dialog is reported by the return value 0.
    EXPECT_EQ(missing.AttachEdit(999, &host), 0);
}

} // namespace
