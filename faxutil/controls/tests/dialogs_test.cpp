// The schedule, cover-option, conversion options and fax file options dialogs, run modally
// under Wine and driven by keys and clicks: what they show for the values handed in and what
// they hand back.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>

#include "attach.h"
#include "convdlg.h"
#include "coversheet.h"
#include "ctlres.h"
#include "guitest.h"
#include "modalscript.h"
#include "scheddlg.h"
#include "transact.h"

#include "fakenow.h"

namespace {

using vltest::ModalScript;

using ctltest::FakeNow;
using ctltest::g_now;

// The four captions are what the script steps pass to ModalScript::Then to say which dialog they
// drive, so they must stay equal to the titles in the library's Italian resources. A changed title
// shows up as a script with steps left over, not as a failed text comparison.
const char kSchedule[] = "Proprietà pianificazione";
const char kCover[] = "Opzioni frontespizio";
const char kConvert[] = "Converti opzioni file";
const char kFaxFile[] = "Opzioni del file fax";

// The dialogs' templates and texts are the library's.
class DialogTest : public ::testing::Test
{
protected:
    // The old resource handle is saved before it is replaced, because TearDown puts it back.
    // GetModuleHandleA only finds a DLL that is already loaded and gives null otherwise, so the
    // test program has to be linked with the library. The clock stands at Wednesday 4 March 2026,
    // 14:10, which every "now" expected below relies on.
    void SetUp() override
    {
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(GetModuleHandleA("VLUTIL32.dll"));
        g_now = CTime(2026, 3, 4, 14, 10, 0);
        CSpinEdit::SetClock(FakeNow);
    }
    // Both settings reach beyond the fixture object, so a test that left them changed would pass
    // the fixed clock and the library's resources on to whatever runs next.
    void TearDown() override
    {
        CSpinEdit::SetClock(nullptr);
        AfxSetResourceHandle(previous);
    }
    static std::string Text(HWND window, int id) { return vltest::GetText(window, id); }
    static bool Enabled(HWND window, int id) { return IsWindowEnabled(vltest::Control(window, id)) != 0; }
    static bool Visible(HWND window, int id) { return IsWindowVisible(vltest::Control(window, id)) != 0; }
    // CB_GETCURSEL gives -1 when no entry is selected, which is a result the tests look for. Their
    // variables therefore start at -2, so that a step that did not run cannot pass for an empty
    // selection.
    static int Selection(HWND window, int id) { return (int)SendDlgItemMessageA(window, id, CB_GETCURSEL, 0, 0); }
    static void Focus(HWND window, int id) { SetFocus(vltest::Control(window, id)); }
    // The text goes in as keystrokes over a full selection, so the dialog sees the same focus
    // changes and edit notifications as from a user. Setting the text directly would skip the
    // focus change that some of the tests depend on. An empty string has no keys to send, so the
    // selection is deleted instead.
    static void Type(HWND window, int id, const char* text)
    {
        Focus(window, id);
        SendDlgItemMessageA(window, id, EM_SETSEL, 0, -1);
        vltest::SendKeys(window, text[0] ? text : "{DEL}");
        if (text[0] == '\0')
            vltest::SendKeys(window, "{DEL}");
    }

    HINSTANCE previous = nullptr;
};

/////////////////////////////////////////////////////////////////////////////
// Schedule dialog

class ScheduleTest : public DialogTest
{
protected:
    // Opens the dialog for the transaction as the send-fax dialog does, plays the steps and
    // takes the values back after OK.
    INT_PTR Run(CFaxTransaction& transaction, int& mode, ModalScript& script)
    {
        CScheduleDialog dialog;
        // The tests send WM_TIMER themselves at the point where they want a refresh, so the shown
        // texts change at known moments in the script.
        dialog.SetRefreshInterval(0);
        dialog.LoadFrom(transaction, mode);
        // Neither IDOK, IDCANCEL nor the -1 of a failed DoModal, so a dialog that did not run is
        // told apart from one that returned.
        INT_PTR result = -2;
        EXPECT_TRUE(script.Play([&] { result = dialog.DoModal(); })) << "steps left";
        // After Cancel the transaction and the mode are not touched at all, and the caller finds
        // them as it passed them in.
        if (result == IDOK)
            dialog.ApplyTo(transaction, mode);
        return result;
    }
};

// The stored time, 1 March 8:00, lies before the clock's 4 March 14:10. The dialog opens with the
// stored date, 3/1/26, but with the clock's time, 2:10 PM, and the first refresh moves the date on
// to 3/4/26.
TEST_F(ScheduleTest, PastTimeShowsNowAndFocusInTheDateChoosesScheduling)
{
    CFaxTransaction transaction;
    transaction.m_SendTime = CTime(2026, 3, 1, 8, 0, 0);
    int mode = CScheduleDialog::modeNow;
    // The control texts are copied out during the step and compared after Run, since the dialog's
    // window no longer exists once DoModal has returned.
    std::string date, time, refreshedDate, emptiedTime;
    bool scheduled = false;
    ModalScript script;
    script.Then(kSchedule, [&](HWND dialog) {
        ModalScript::Shot(dialog, "schedule");
        date = Text(dialog, IDC_SCHED_DATE);
        time = Text(dialog, IDC_SCHED_TIME);
        // A second later, the focus in neither edit: both show now.
        SendMessageA(dialog, WM_TIMER, CScheduleDialog::timerRefresh, 0);
        refreshedDate = Text(dialog, IDC_SCHED_DATE);
        SetDlgItemTextA(dialog, IDC_SCHED_TIME, "");
        SendMessageA(dialog, WM_TIMER, CScheduleDialog::timerRefresh, 0);
        emptiedTime = Text(dialog, IDC_SCHED_TIME);
        Focus(dialog, IDC_SCHED_DATE);
        // Giving the date edit the focus is enough to move the choice from "now" to "at"; nothing
        // has been typed or clicked at this point.
        scheduled = vltest::IsChecked(dialog, IDC_SCHED_AT) && !vltest::IsChecked(dialog, IDC_SCHED_NOW);
        vltest::SendKeys(dialog, "{ESC}");
    });
    EXPECT_EQ(Run(transaction, mode, script), IDCANCEL);
    EXPECT_EQ(date, "3/1/26");
    EXPECT_EQ(time, "2:10 PM");
    EXPECT_EQ(refreshedDate, "3/4/26");
    EXPECT_EQ(emptiedTime, "2:10 PM") << "an empty time is now";
    EXPECT_TRUE(scheduled);
    EXPECT_EQ(mode, CScheduleDialog::modeNow) << "Cancel changes nothing";
    EXPECT_EQ(transaction.m_SendTime, CTime(2026, 3, 1, 8, 0, 0));
}

// The first part follows the polling box through OK. Clicking it on an entry that is polled by the
// recipient gives pollOnly when there is nothing to send, and pollAndSend when there is an
// attachment or a cover. Clicking it on a pollOnly entry gives pollNone. The second part checks
// the send modes and the dialling boxes.
TEST_F(ScheduleTest, OkHandsBackModeTimeDiallingAndPolling)
{
    struct Case {
        int pollingBefore; int attachment; int cover; bool clickPoll; int pollingAfter;
    };
    const Case cases[] = {
        {CFaxTransaction::pollByRecipient, 0, 0, true, CFaxTransaction::pollOnly},
        {CFaxTransaction::pollByRecipient, 1, 0, true, CFaxTransaction::pollAndSend},
        {CFaxTransaction::pollByRecipient, 0, 1, true, CFaxTransaction::pollAndSend},
        {CFaxTransaction::pollOnly, 0, 0, true, CFaxTransaction::pollNone},
        // Confirming without touching the box keeps each entry's own setting.
        {CFaxTransaction::pollByRecipient, 0, 0, false, CFaxTransaction::pollByRecipient},
        {CFaxTransaction::pollAndSend, 1, 0, false, CFaxTransaction::pollAndSend},
    };
    for (const Case& c : cases) {
        CFaxTransaction transaction;
        transaction.SetPollingMode(c.pollingBefore);
        // Cleared after SetPollingMode, so that the flag tested after the dialog can only have
        // been set by the dialog's values being applied.
        transaction.m_bModified = 0;
        if (c.attachment)
            transaction.m_Attachments.Append(new CAttachmentItem());
        transaction.m_bCover = c.cover;
        transaction.m_SendTime = CTime(2026, 3, 1, 8, 0, 0);
        int mode = CScheduleDialog::modeNow;
        ModalScript script;
        script.Then(kSchedule, [&](HWND dialog) {
            if (c.clickPoll)
                vltest::Click(dialog, IDC_SCHED_POLL);
            vltest::SendKeys(dialog, "{ENTER}");
        });
        ASSERT_EQ(Run(transaction, mode, script), IDOK);
        EXPECT_EQ(transaction.GetPollingMode(), c.pollingAfter) << c.pollingBefore << " " << c.clickPoll;
        // Only a changed polling mode counts as a modification here. In the rows without a click
        // the send time still moves from 1 March to the clock's time, and the flag must stay 0.
        EXPECT_EQ(transaction.m_bModified != 0, c.pollingAfter != c.pollingBefore);
        EXPECT_EQ(transaction.m_SendTime, g_now) << "sent now";
    }

    // A time typed for later, long distance, then hold and manual dialling.
    const int modes[] = {CScheduleDialog::modeAt, CScheduleDialog::modeHold, CScheduleDialog::modeManual};
    // Runs parallel to modes: the button at an index must select the mode at the same index.
    const int buttons[] = {IDC_SCHED_AT, IDC_SCHED_HOLD, IDC_SCHED_MANUAL};
    for (int i = 0; i < 3; ++i) {
        CFaxTransaction transaction;
        // Starts set, so that clicking the long-distance box has something to clear; with 0 the
        // last check of the loop would prove nothing.
        transaction.m_bDialAsTyped = 1;
        int mode = CScheduleDialog::modeNow;
        ModalScript script;
        script.Then(kSchedule, [&](HWND dialog) {
            Type(dialog, IDC_SCHED_DATE, "3/10/26");
            Type(dialog, IDC_SCHED_TIME, "9:30 am");
            // The mode is clicked after the date and time are typed, because focus in the date
            // edit selects "at" by itself. In the other order, hold and manual would be lost again
            // before OK.
            vltest::Click(dialog, buttons[i]);
            vltest::Click(dialog, IDC_SCHED_LONG_DISTANCE);
            vltest::SendKeys(dialog, "{ENTER}");
        });
        ASSERT_EQ(Run(transaction, mode, script), IDOK);
        EXPECT_EQ(mode, modes[i]);
        // Holds for all three modes: a held or manually dialled fax also keeps the typed date and
        // time, though only "at" is named after them.
        EXPECT_EQ(transaction.m_SendTime, CTime(2026, 3, 10, 9, 30, 0));
        EXPECT_EQ(transaction.m_bHold, modes[i] == CScheduleDialog::modeHold);
        EXPECT_EQ(transaction.m_bManualDial, modes[i] == CScheduleDialog::modeManual);
        EXPECT_EQ(transaction.m_bLongDistance, 1);
        EXPECT_EQ(transaction.m_bDialAsTyped, 0) << "the two dialling boxes exclude each other";
    }
}

TEST_F(ScheduleTest, DiallingBoxesExcludeEachOther)
{
    CFaxTransaction transaction;
    int mode = CScheduleDialog::modeNow;
    // One pair for each click: long distance first, dial as typed second.
    std::vector<std::pair<bool, bool>> states;
    ModalScript script;
    script.Then(kSchedule, [&](HWND dialog) {
        auto state = [&] {
            states.push_back({vltest::IsChecked(dialog, IDC_SCHED_LONG_DISTANCE),
                              vltest::IsChecked(dialog, IDC_SCHED_DIAL_AS_TYPED)});
        };
        vltest::Click(dialog, IDC_SCHED_LONG_DISTANCE), state();
        vltest::Click(dialog, IDC_SCHED_DIAL_AS_TYPED), state();
        vltest::Click(dialog, IDC_SCHED_LONG_DISTANCE), state();
        vltest::Click(dialog, IDC_SCHED_LONG_DISTANCE), state();
        vltest::SendKeys(dialog, "{ESC}");
    });
    Run(transaction, mode, script);
    // Ticking one box clears the other, but unlike radio buttons both may be off: the fourth click
    // hits long distance while it is ticked and leaves neither.
    const std::vector<std::pair<bool, bool>> expected = {{true, false}, {false, true}, {true, false}, {false, false}};
    EXPECT_EQ(states, expected);
}

TEST_F(ScheduleTest, UnreadableScheduledDateIsShownAsAnErrorNotReplaced)
{
    CFaxTransaction transaction;
    transaction.m_SendTime = CTime(2026, 3, 9, 10, 0, 0);
    int mode = CScheduleDialog::modeAt;
    // Created before the dialog runs, so that the error raised by OK is recorded. The count of one
    // checked at the end also shows that leaving the edit, the refresh and the second OK raise no
    // box of their own.
    vltest::MessageBoxRecorder boxes;
    std::string kept, refreshed;
    bool stillOpen = false;
    ModalScript script;
    script.Then(kSchedule, [&](HWND dialog) {
        // February 2026 has 28 days, so ReadDate refuses this text, and an edit that loses the
        // focus leaves a text it cannot read as it was typed.
        Type(dialog, IDC_SCHED_DATE, "2/30/26");
        // Moves the focus out of both edits, the state in which a refresh writes the current time
        // in "now" mode. Here the mode is "at", and the typed date has to survive the refresh.
        Focus(dialog, IDC_SCHED_POLL);
        SendMessageA(dialog, WM_TIMER, CScheduleDialog::timerRefresh, 0);
        refreshed = Text(dialog, IDC_SCHED_DATE);
        vltest::SendKeys(dialog, "{ENTER}");
        // Has to be asked inside the step: the second Enter further down closes the dialog, and
        // after that nothing shows that the first one was refused.
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        kept = Text(dialog, IDC_SCHED_DATE);
        Type(dialog, IDC_SCHED_DATE, "3/12/26");
        Type(dialog, IDC_SCHED_TIME, "");  // empty: now
        vltest::SendKeys(dialog, "{ENTER}");
    });
    ASSERT_EQ(Run(transaction, mode, script), IDOK);
    EXPECT_EQ(refreshed, "2/30/26");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, "2/30/26");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // "data" is the Italian word for date, so the message has to name the field that could not be
    // read.
    EXPECT_NE(boxes.Boxes()[0].text.find("data"), std::string::npos) << boxes.Boxes()[0].text;
    // The day comes from the corrected date edit, 12 March, and the time from the clock, 14:10,
    // because the time edit was left empty.
    EXPECT_EQ(transaction.m_SendTime, CTime(2026, 3, 12, 14, 10, 0));
}

// Uses neither Run nor a transaction: the dialog works on a CCoverSheetData and is played
// directly. Only the sender is retyped, so the callback number must come back as it went in.
TEST_F(ScheduleTest, CoverOptionsEditSenderAndCallbackWithinTheirLengths)
{
    CCoverSheetData cover;
    cover.SetSender("Mario Rossi");
    cover.SetCallbackNumber("02 1234567");
    CCoverOptionsDialog dialog;
    dialog.LoadFrom(cover);
    std::string sender, callback;
    LRESULT senderLimit = 0, callbackLimit = 0;
    ModalScript script;
    script.Then(kCover, [&](HWND window) {
        ModalScript::Shot(window, "cover-options");
        sender = Text(window, IDC_COVER_SENDER);
        callback = Text(window, IDC_COVER_CALLBACK);
        // The limits are read from the live edits, so they show what the dialog set on the
        // controls and not what the cover data would accept.
        senderLimit = SendDlgItemMessageA(window, IDC_COVER_SENDER, EM_GETLIMITTEXT, 0, 0);
        callbackLimit = SendDlgItemMessageA(window, IDC_COVER_CALLBACK, EM_GETLIMITTEXT, 0, 0);
        Type(window, IDC_COVER_SENDER, "Anna Bianchi");
        vltest::SendKeys(window, "{ENTER}");
    });
    INT_PTR result = -2;
    EXPECT_TRUE(script.Play([&] { result = dialog.DoModal(); }));
    ASSERT_EQ(result, IDOK);
    dialog.ApplyTo(cover);
    EXPECT_EQ(sender, "Mario Rossi");
    EXPECT_EQ(callback, "02 1234567");
    EXPECT_EQ(senderLimit, 60);
    EXPECT_EQ(callbackLimit, 40);
    EXPECT_STREQ(cover.GetSender(), "Anna Bianchi");
    EXPECT_STREQ(cover.GetCallbackNumber(), "02 1234567");
}

/////////////////////////////////////////////////////////////////////////////
// Conversion options and fax file options

CAttachmentItem* MakeItem(int kind, int pageSize, int resolution, int orientation)
{
    // The caller owns the item and deletes it after the last ApplyTo.
    CAttachmentItem* item = new CAttachmentItem();
    item->m_nKind = kind;
    item->m_nPageSize = pageSize;
    item->m_nResolution = resolution;
    item->m_nOrientation = orientation;
    return item;
}

TEST_F(DialogTest, PasswordRowOnlyForThePollingList)
{
    // The pass without polling has to come first, since it measures the short dialog that the
    // polling pass is compared with.
    for (int polling = 0; polling < 2; ++polling) {
        CAttachmentItem item;
        CConvertOptionsDialog dialog(nullptr, polling ? COptionsDialogBase::modePolling : 2003);
        dialog.FillFrom(item);
        int height = 0, okTop = 0, editHeight = 0;
        bool shown = false;
        ModalScript script;
        script.Then(kConvert, [&](HWND window) {
            ModalScript::Shot(window, polling ? "convert-polling" : "convert");
            RECT rect, ok, edit;
            GetWindowRect(window, &rect);
            GetWindowRect(vltest::Control(window, IDOK), &ok);
            GetWindowRect(vltest::Control(window, IDC_OPT_PASSWORD), &edit);
            height = rect.bottom - rect.top;
            // Measured from the window's top edge, so that the place where the dialog opens on the
            // screen does not matter.
            okTop = ok.top - rect.top;
            editHeight = edit.bottom - edit.top;
            shown = Visible(window, IDC_OPT_PASSWORD) && Visible(window, IDC_OPT_PASSWORD_CHECK);
            vltest::SendKeys(window, "{ESC}");
        });
        EXPECT_TRUE(script.Play([&] { dialog.DoModal(); }));
        // Static so that the values outlive the loop pass that sets them; they are filled when
        // polling is 0 and read when it is 1.
        static int shortHeight, shortOkTop;
        if (polling) {
            EXPECT_TRUE(shown);
            // The visible password row makes the dialog taller by the edit's height plus 20
            // pixels, and OK has to move down by the same amount.
            EXPECT_EQ(height - shortHeight, editHeight + 20);
            EXPECT_EQ(okTop - shortOkTop, editHeight + 20);
        } else {
            EXPECT_FALSE(shown);
            shortHeight = height, shortOkTop = okTop;
        }
    }
}

TEST_F(DialogTest, ConversionOptionsShowTheItemAndEnableFaxOptionsForFaxOnly)
{
    // Page size entry 2, fine resolution and landscape: none is the first choice of its group, so
    // a dialog that ignored the item would be noticed.
    CAttachmentItem* item = MakeItem(CAttachmentItem::kindFax, 2, 1, 1);
    item->m_strPath = "C:\\documenti\\lettera.txt";
    CConvertOptionsDialog dialog(nullptr, 0);
    dialog.FillFrom(*item);
    std::string title;
    int sendAs = -2, pageSize = -2;
    bool fine = false, landscape = false, iconChanged = false;
    std::vector<bool> enabled;
    ModalScript script;
    script.Then(kConvert, [&](HWND window) {
        title = Text(window, IDC_OPT_FILE);
        sendAs = Selection(window, IDC_OPT_SEND_AS);
        pageSize = Selection(window, IDC_OPT_PAGE_SIZE);
        fine = vltest::IsChecked(window, IDC_OPT_FINE);
        landscape = vltest::IsChecked(window, IDC_OPT_LANDSCAPE);
        // The item opens in landscape, so the click on portrait is a real change and the static
        // control must then hold a different icon handle.
        HICON before = (HICON)SendDlgItemMessageA(window, IDC_OPT_ORIENT_ICON, STM_GETICON, 0, 0);
        vltest::Click(window, IDC_OPT_PORTRAIT);
        iconChanged = before != (HICON)SendDlgItemMessageA(window, IDC_OPT_ORIENT_ICON, STM_GETICON, 0, 0);
        vltest::ChooseItem(window, IDC_OPT_SEND_AS, "File di dati");
        for (int id : {IDC_OPT_PAGE_SIZE, IDC_OPT_STANDARD, IDC_OPT_FINE, IDC_OPT_PORTRAIT, IDC_OPT_LANDSCAPE})
            enabled.push_back(Enabled(window, id));
        vltest::ChooseItem(window, IDC_OPT_SEND_AS, "Facsimile");
        for (int id : {IDC_OPT_PAGE_SIZE, IDC_OPT_STANDARD, IDC_OPT_FINE, IDC_OPT_PORTRAIT, IDC_OPT_LANDSCAPE})
            enabled.push_back(Enabled(window, id));
        // Standard by its mnemonic, then OK.
        Focus(window, IDC_OPT_FINE);
        // The Up arrow moves both focus and check from Fine to Standard within the radio group,
        // which is why the resolution comes back as 0. Enter then presses the default button.
        vltest::SendKeys(window, "{UP}{ENTER}");
    });
    EXPECT_TRUE(script.Play([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }));
    EXPECT_EQ(title, "C:\\documenti\\lettera.txt");
    EXPECT_EQ(sendAs, 0);
    EXPECT_EQ(pageSize, 2);
    EXPECT_TRUE(fine);
    EXPECT_TRUE(landscape);
    EXPECT_TRUE(iconChanged);
    // Both loops append to the same vector: the first five values belong to the data file, where
    // the fax options are off, the last five to the return to fax.
    const std::vector<bool> expected = {false, false, false, false, false, true, true, true, true, true};
    EXPECT_EQ(enabled, expected);
    dialog.ApplyTo(*item);
    EXPECT_EQ(item->m_nResolution, 0);
    EXPECT_EQ(item->m_nOrientation, 0);
    EXPECT_EQ(item->m_nPageSize, 2);
    delete item;
}

TEST_F(DialogTest, SeveralItemsLeaveWhatDiffersAsEachHasIt)
{
    // Page sizes 0, 2, 1 and orientations 0, 0, 1 differ, while the resolution is 1 throughout.
    // FillFrom marks a differing value with -1 and keeps a common one.
    CAttachmentItem* items[3] = {MakeItem(0, 0, 1, 0), MakeItem(0, 2, 1, 0), MakeItem(0, 1, 1, 1)};
    CConvertOptionsDialog dialog(nullptr, 0);
    dialog.FillFrom(items, 3);
    EXPECT_EQ(dialog.m_nPageSize, -1);
    EXPECT_EQ(dialog.m_nOrientation, -1);
    EXPECT_EQ(dialog.m_nResolution, 1);
    std::string title;
    int pageSize = -2;
    bool portrait = true, landscape = true;
    ModalScript script;
    script.Then(kConvert, [&](HWND window) {
        title = Text(window, IDC_OPT_FILE);
        pageSize = Selection(window, IDC_OPT_PAGE_SIZE);
        portrait = vltest::IsChecked(window, IDC_OPT_PORTRAIT);
        landscape = vltest::IsChecked(window, IDC_OPT_LANDSCAPE);
        vltest::ChooseItem(window, IDC_OPT_SEND_AS, "File di dati");
        vltest::SendKeys(window, "{ENTER}");
    });
    EXPECT_TRUE(script.Play([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }));
    EXPECT_EQ(title, "(3 file selezionati)");
    // A value of -1 is shown as no selection in the list and as two unchecked radio buttons, so
    // the user can see that the items do not agree.
    EXPECT_EQ(pageSize, -1);
    EXPECT_FALSE(portrait || landscape);
    const int sizes[3] = {0, 2, 1}, orientations[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        // The kind was chosen in the dialog and goes to all three items. Page size and orientation
        // are still -1, which ApplyTo skips, so each item keeps its own.
        dialog.ApplyTo(*items[i]);
        EXPECT_EQ(items[i]->m_nKind, CAttachmentItem::kindData);
        EXPECT_EQ(items[i]->m_nPageSize, sizes[i]);
        EXPECT_EQ(items[i]->m_nOrientation, orientations[i]);
        delete items[i];
    }
}

TEST_F(DialogTest, PollingPasswordMarksTheItem)
{
    struct Case { const char* typed; bool check; const char* stored; int option; int bitmap; };
    // The second row types 23 characters and expects the first 19 to be stored. The third sets the
    // option without any text, and the item then keeps bitmap 0 instead of 52.
    const Case cases[] = {
        {"segreto", false, "segreto", 1, 52},                 // typing checks the linked box
        {"12345678901234567890123", false, "1234567890123456789", 1, 52},
        {"", true, "", 1, 0},                                 // the flag without a password
    };
    for (const Case& c : cases) {
        CAttachmentItem item;
        item.m_nPageCount = 3;
        CFaxFileOptionsDialog dialog(nullptr, COptionsDialogBase::modePolling);
        dialog.FillFrom(item);
        ModalScript script;
        script.Then(kFaxFile, [&](HWND window) {
            ModalScript::Shot(window, "faxfile-polling");
            Type(window, IDC_OPT_PASSWORD, c.typed);
            // Typing has already ticked the linked box, so a click after a typed password would
            // untick it; only the row with an empty text asks for one.
            if (c.check)
                vltest::Click(window, IDC_OPT_PASSWORD_CHECK);
            vltest::SendKeys(window, "{ENTER}");
        });
        EXPECT_TRUE(script.Play([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }));
        dialog.ApplyTo(item);
        // An item in the polling list keeps its password in the description field.
        EXPECT_EQ(std::string(item.m_strDescription), c.stored) << c.typed;
        EXPECT_EQ(item.TestOption(COptionsDialogBase::optionPassword), c.option) << c.typed;
        EXPECT_EQ(item.GetBitmapID(), c.bitmap) << c.typed;
    }
}

TEST_F(DialogTest, PageRangeIsStoredWithinTheDocument)
{
    struct Case { const char* first; const char* last; bool allPages; int storedFirst, storedLast; };
    // With five pages, 3-9 is cut to 3-5 and a first page of 0 becomes 1. In 4-2 the first page
    // comes down to the last, giving 2-2. A last page of 0 or below means the final page, so 2-0
    // gives 2-5 and -2 to -1 gives 1-5. A first page that is no number counts as 1. All pages is
    // stored as 0, 0 whatever was typed.
    const Case cases[] = {
        {"3", "9", false, 3, 5}, {"0", "2", false, 1, 2}, {"4", "2", false, 2, 2},
        {"2", "0", false, 2, 5}, {"x", "3", false, 1, 3}, {"-2", "-1", false, 1, 5},
        {"2", "4", true, 0, 0},
    };
    for (const Case& c : cases) {
        CAttachmentItem item;
        item.m_strPath = "C:\\fax\\offerta.fax";
        item.m_nPageCount = 5;
        CFaxFileOptionsDialog dialog(nullptr, 0);
        dialog.FillFrom(item);
        std::string title;
        bool allChecked = false, rangeAfterTyping = false;
        ModalScript script;
        script.Then(kFaxFile, [&](HWND window) {
            ModalScript::Shot(window, "faxfile");
            title = Text(window, IDC_OPT_FILE);
            allChecked = vltest::IsChecked(window, IDC_OPT_ALL_PAGES);
            Type(window, IDC_OPT_FIRST_PAGE, c.first);
            Type(window, IDC_OPT_LAST_PAGE, c.last);
            rangeAfterTyping = vltest::IsChecked(window, IDC_OPT_PAGE_RANGE);
            // Clicked after the typing, because typing a page number selects the range and would
            // undo an earlier choice of all pages.
            if (c.allPages)
                vltest::Click(window, IDC_OPT_ALL_PAGES);
            vltest::SendKeys(window, "{ENTER}");
        });
        EXPECT_TRUE(script.Play([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }));
        dialog.ApplyTo(item);
        // This dialog shows the file name alone, while the conversion options show the whole path.
        EXPECT_EQ(title, "offerta.fax");
        EXPECT_TRUE(allChecked);
        EXPECT_TRUE(rangeAfterTyping);
        EXPECT_EQ(item.m_nFirstPage, c.storedFirst) << c.first << "-" << c.last;
        EXPECT_EQ(item.m_nLastPage, c.storedLast) << c.first << "-" << c.last;
    }
}

TEST_F(DialogTest, FaxFileOptionsOpenOnTheStoredRange)
{
    struct Case { int pages, first, last; const char* firstText; const char* lastText; int checked; int focus; bool enabled; };
    // A 0 in the checked or focus column means that the row makes no demand there. Without a page
    // count and without a stored range there is nothing to choose, so all five controls are
    // disabled and both edits are empty.
    const Case cases[] = {
        {5, 2, 4, "2", "4", IDC_OPT_PAGE_RANGE, IDC_OPT_FIRST_PAGE, true},
        {5, 0, 0, "1", "5", IDC_OPT_ALL_PAGES, IDC_OPT_ALL_PAGES, true},
        {0, 0, 0, "", "", 0, 0, false},
        // Pages not known: a stored range is kept, not cut to nothing.
        {0, 2, 4, "2", "4", IDC_OPT_PAGE_RANGE, IDC_OPT_FIRST_PAGE, true},
    };
    for (const Case& c : cases) {
        CAttachmentItem item;
        item.m_nPageCount = c.pages;
        item.m_nFirstPage = c.first;
        item.m_nLastPage = c.last;
        CFaxFileOptionsDialog dialog(nullptr, 0);
        dialog.FillFrom(item);
        std::string first, last, selected;
        bool checked = false, focused = false;
        std::vector<bool> enabled;
        ModalScript script;
        script.Then(kFaxFile, [&](HWND window) {
            first = Text(window, IDC_OPT_FIRST_PAGE);
            last = Text(window, IDC_OPT_LAST_PAGE);
            checked = c.checked == 0 || vltest::IsChecked(window, c.checked);
            focused = c.focus == 0 || GetFocus() == vltest::Control(window, c.focus);
            // EM_GETSEL packs the start of the selection into the low word and the end into the
            // high word. The range's first page should open fully selected, ready to be typed
            // over.
            DWORD sel = (DWORD)SendDlgItemMessageA(window, IDC_OPT_FIRST_PAGE, EM_GETSEL, 0, 0);
            selected = first.substr(LOWORD(sel), HIWORD(sel) - LOWORD(sel));
            for (int id : {IDC_OPT_ALL_PAGES, IDC_OPT_PAGE_RANGE, IDC_OPT_TO_LABEL, IDC_OPT_FIRST_PAGE, IDC_OPT_LAST_PAGE})
                enabled.push_back(Enabled(window, id));
            vltest::SendKeys(window, "{ENTER}");
        });
        EXPECT_TRUE(script.Play([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }));
        EXPECT_EQ(first, c.firstText);
        EXPECT_EQ(last, c.lastText);
        EXPECT_TRUE(checked) << c.pages << " " << c.first;
        EXPECT_TRUE(focused) << c.pages << " " << c.first;
        if (c.focus == IDC_OPT_FIRST_PAGE)
            EXPECT_EQ(selected, c.firstText);
        EXPECT_EQ(enabled, std::vector<bool>(5, c.enabled));
        dialog.ApplyTo(item);
        // For the second row the edits show 1 and 5, yet 0, 0 goes back into the item, because all
        // pages is still the checked choice.
        EXPECT_EQ(item.m_nFirstPage, c.first) << "OK without changes keeps the range";
        EXPECT_EQ(item.m_nLastPage, c.last);
    }
}

} // namespace

namespace {

// Turns the tab stops into control ids, in the order TabStops gives them, so that the expected
// orders can be written with the resource names.
std::vector<int> TabOrder(HWND dialog)
{
    std::vector<int> ids;
    for (HWND control : vltest::TabStops(dialog))
        ids.push_back(GetDlgCtrlID(control));
    return ids;
}

// Tab visits every control a user works with, in the order they are laid out; a hidden
// password row is skipped.
TEST_F(DialogTest, TabVisitsTheControlsInTheirOrder)
{
    std::vector<int> schedule, cover, convert, faxFile;
    {
        CScheduleDialog dialog;
        dialog.SetRefreshInterval(0);
        ModalScript script;
        script.Then(kSchedule, [&](HWND w) { schedule = TabOrder(w); vltest::SendKeys(w, "{ESC}"); });
        EXPECT_TRUE(script.Play([&] { dialog.DoModal(); }));
    }
    {
        CCoverOptionsDialog dialog;
        ModalScript script;
        script.Then(kCover, [&](HWND w) { cover = TabOrder(w); vltest::SendKeys(w, "{ESC}"); });
        EXPECT_TRUE(script.Play([&] { dialog.DoModal(); }));
    }
    {
        CConvertOptionsDialog dialog(nullptr, 0);
        ModalScript script;
        script.Then(kConvert, [&](HWND w) { convert = TabOrder(w); vltest::SendKeys(w, "{ESC}"); });
        EXPECT_TRUE(script.Play([&] { dialog.DoModal(); }));
    }
    {
        CFaxFileOptionsDialog dialog(nullptr, COptionsDialogBase::modePolling);
        // Without a page count the page controls would be disabled, as in the stored-range test,
        // and could not be expected among the tab stops.
        dialog.m_nPageCount = 4;
        ModalScript script;
        script.Then(kFaxFile, [&](HWND w) { faxFile = TabOrder(w); vltest::SendKeys(w, "{ESC}"); });
        EXPECT_TRUE(script.Play([&] { dialog.DoModal(); }));
    }
    // Each radio group appears with one button only, the one checked when the dialog opens; the
    // arrow keys reach the others. The lists therefore also depend on the state of a freshly
    // constructed dialog.
    const std::vector<int> expectSchedule = {IDC_SCHED_NOW, IDC_SCHED_DATE, IDC_SCHED_TIME,
        IDC_SCHED_LONG_DISTANCE, IDC_SCHED_DIAL_AS_TYPED, IDC_SCHED_POLL, IDOK, IDCANCEL, ID_HELP};
    const std::vector<int> expectCover = {IDC_COVER_CALLBACK, IDC_COVER_SENDER, IDOK, IDCANCEL, ID_HELP};
    // Mode 0 hides the password row, so its controls must be missing here, whereas the polling
    // mode of the fax file dialog lists them after the page edits.
    const std::vector<int> expectConvert = {IDC_OPT_SEND_AS, IDC_OPT_PAGE_SIZE, IDC_OPT_STANDARD,
        IDC_OPT_PORTRAIT, IDOK, IDCANCEL, ID_HELP};
    const std::vector<int> expectFaxFile = {IDC_OPT_ALL_PAGES, IDC_OPT_FIRST_PAGE, IDC_OPT_LAST_PAGE,
        IDC_OPT_PASSWORD_CHECK, IDC_OPT_PASSWORD, IDOK, IDCANCEL, ID_HELP};
    EXPECT_EQ(schedule, expectSchedule);
    EXPECT_EQ(cover, expectCover);
    EXPECT_EQ(convert, expectConvert);
    EXPECT_EQ(faxFile, expectFaxFile);
}

} // namespace
