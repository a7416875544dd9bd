// The distinctive ring and caller ID dialog and the ring response dialog on the stand-in
// engine: the routing lists and what OK stores, the enabling, the responses written at once
// into the engine's distinctive-ring record, the 40-character limit, a missing engine
// connection, and the dialog opened from the advanced modem dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "advmodem.h"
#include "cfgids.h"
#include "guitest.h"
#include "pcuitest.h"
#include "ringdlg.h"
#include "simapi.h"
#include "uiscript.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

using pcuitest::ListText;
using pcuitest::Selected;
using pcuitest::Shot;
using pcuitest::Titled;
using pcuitest::WideText;

// The steps find their windows by comparing these texts exactly with the text the window holds in
// UTF-16. A title that differs in one character finds no window, and the step waiting for it never
// gets its turn.
const wchar_t kRingTitle[] = L"特殊的分拨/Caller ID";
const wchar_t kResponseTitle[] = L"有特殊的分拨功能的数据机的反应属性";
const wchar_t kIgnore[] = L"忽视呼叫";
const wchar_t kFax[] = L"收到传真机";
const wchar_t kVoice[] = L"语音信箱";
// The value differs from 0 and 1, so a flag of the record that reads 0 or 1 after an OK was
// written by the dialog, and a byte that still reads 0x5A was left alone.
const uint8_t kEngineFill = 0x5A;  // the engine's own bytes of the record

// Reads the record back from the engine through a handle of its own, closed again before
// returning. It needs a free handle, so a test that holds them all must release them first. A
// failed call is reported without stopping the test, and the caller then gets the record as it was
// zeroed here.
CDREx ReadCdrex()
{
    CDREx r = {};
    uint32_t h = 0;
    EXPECT_EQ(FapiOpenConfigHandle(&h), 0);
    EXPECT_EQ(FapiReadCDREx(h, &r, sizeof r), 0);
    FapiCloseConfigHandle(h);
    return r;
}

// The length is bounded by the field because a full field has no terminator: 40 letters in a
// 40-byte field come back as 40 characters, while "OLD RING" in the same field ends at its zero
// after 8.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Every configuration handle of the engine, taken: the next one cannot be opened.
struct AllHandlesTaken {
    std::vector<uint32_t> handles;
    // Opens handles until the engine refuses one and keeps each for Release. From then on a dialog
    // that needs a connection fails to get it, which is how the tests put the engine out of reach.
    AllHandlesTaken()
    {
        uint32_t h = 0;
        while (FapiOpenConfigHandle(&h) == 0)
            handles.push_back(h);
    }
    // Gives the handles back in the middle of a test, so that the next OK can reach the engine
    // while the dialog is still open.
    void Release()
    {
        for (uint32_t h : handles)
            FapiCloseConfigHandle(h);
        // Emptying the list lets the destructor call Release again without closing a handle twice.
        handles.clear();
    }
    // Also runs when a failed ASSERT leaves the test early; otherwise the tests after it would
    // find no handle to open.
    ~AllHandlesTaken() { Release(); }
};

// Gives each test the same start: known settings in the store, a record filled with one byte
// value, and a profile whose commands differ from those in the store. Run then shows the dialog on
// that profile, and the test compares store, record and profile afterwards.
class RingDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because it points the engine and the store at the test program's own;
        // everything below writes to them.
        pcuitest::World();
        SimSetModem(SIM_MODEM_RESET, 0);
        SetConfigOption(CFG_VOICE_FEATURES, 2, 0);
        SetConfigOption(CFG_RING_SERVICES, 1, 0);
        SetConfigOption(CFG_DISTINCTIVE_RING_ON_ANSWER, 1, 0);
        SetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, "AT#DR=1", 0);
        SetConfigOption(CFG_RING_PATTERN1_ROUTE, 1, 0);  // receive a fax
        SetConfigOption(CFG_RING_PATTERN2_ROUTE, 3, 0);  // voice
        SetConfigOption(CFG_RING_PATTERN3_ROUTE, 0, 0);  // ignore the call
        // The used flags start at 0 although patterns 1 and 2 have routes 1 and 3. A flag found at
        // 1 after OK was therefore worked out from the route by the dialog, not left over from
        // here.
        for (int id : {CFG_RING_PATTERN1_USED, CFG_RING_PATTERN2_USED, CFG_RING_PATTERN3_USED})
            SetConfigOption(id, 0, 0);
        SetConfigOption(CFG_CALLER_ID, 1, 0);
        SetConfigString(CFGSTR_CALLER_ID_INIT, "AT#CID=1", 0);
        SetConfigString(CFGSTR_RING_RESPONSE1, "RING A", 0);
        SetConfigString(CFGSTR_RING_RESPONSE2, "RING B", 0);
        SetConfigString(CFGSTR_RING_RESPONSE3, "RING C", 0);
        UpdateConfig();
        // The engine's record of the active slot holds bytes of its own that must survive.
        CDREx fill;
        // Fills the number fields as well as the reserved bytes, so the record holds no valid on
        // or off value until the dialog writes one.
        memset(&fill, kEngineFill, sizeof fill);
        uint32_t h = 0;
        ASSERT_EQ(FapiOpenConfigHandle(&h), 0);
        ASSERT_EQ(FapiWriteCDREx(h, &fill), 0);
        FapiCloseConfigHandle(h);
        FAPI_MODEM_PROFILE factory = {};
        // Copies the profile at index 1 over the one at index 0, which the tests read back as the
        // active one, so a command that an earlier test's OK put there does not carry over.
        ASSERT_EQ(FapiReadProfile(0, 1, &factory, sizeof factory), 0);
        ASSERT_EQ(FapiWriteProfile(0, 0, &factory), 0);
        memset(&profile, 0, sizeof profile);
        // These texts differ from the store's "AT#DR=1" and "AT#CID=1". After a refused OK the old
        // text shows that the dialog did not touch the caller's profile; after a good one the new
        // text shows that it did.
        modem::SetField(profile.DistinctiveRingInit, 40, "OLD RING");
        modem::SetField(profile.CallerIdInit, 40, "OLD CID");
    }

    // Runs the dialog with the steps acting on its window. A step runs once the dialog is
    // the active window of the thread again, or, when it asks for another window, once that
    // window is.
    INT_PTR Run(std::vector<std::function<bool(HWND)>> steps, const std::vector<const wchar_t*>& over = {})
    {
        // The dialog works on the fixture's own profile through the pointer, so the test can look
        // at it while the dialog is open as well as after it has closed.
        CDistinctiveRingDialog dialog(NULL, &profile);
        std::vector<vltest::UiScript::Step> wrapped;
        for (size_t i = 0; i < steps.size(); ++i) {
            // The list of titles may be shorter than the steps, and a null entry also means the
            // ring dialog. With {nullptr, kResponseTitle} and three steps, the first and third
            // wait for the ring dialog and the second for the responses.
            const wchar_t* title = i < over.size() && over[i] ? over[i] : kRingTitle;
            // Step and title are captured by value because the loop's variables are gone by the
            // time the script calls the wrapper.
            wrapped.push_back([step = steps[i], title] {
                HWND wnd = Titled(kRingTitle);
                HWND active = Titled(title);
                // A modal window disables its owner, so the enabled check holds a step back while
                // something is still open above the window it asks for. The step is handed the
                // ring dialog in either case; one that works on the responses has to look that
                // window up itself.
                return wnd != NULL && active != NULL && IsWindowEnabled(active) && step(wnd);
            });
        }
        // The script must exist before DoModal, which does not return until the dialog closes; the
        // steps act on the window during that call. For the same reason steps may capture the
        // test's locals by reference.
        vltest::UiScript script(wrapped);
        return dialog.DoModal();
    }

    // Shared by the dialog, which gets its address, and by the test's checks.
    FAPI_MODEM_PROFILE profile;
};

// Returns the texts in list order, so the tests can ask whether an entry is offered without
// relying on its position.
std::vector<std::wstring> Entries(HWND list)
{
    std::vector<std::wstring> entries;
    const int count = (int)SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i)
        entries.push_back(ListText(list, i));
    return entries;
}

// ---- Routing ---------------------------------------------------------------------------------

TEST_F(RingDialog, RoutingListsOfferVoiceOnlyWithVoiceFeaturesAndKeepWhatTheyCannotShow)
{
    // A stored routing may have no entry in the list: 3 (voice) when the voice features are 0, or
    // 7 with any features. Such a list opens without a selection, and OK must not take that for a
    // choice and overwrite the stored number.
    struct Case {
        const char* what;
        unsigned long voiceFeatures;
        unsigned long pattern2;    // stored routing of pattern 2
        const wchar_t* shown2;     // empty: no selection
        size_t entries;
    } cases[] = {
        {"fax only", 0, 3, L"", 2},
        {"compact phone panel", 1, 3, kVoice, 3},
        {"full phone panel", 2, 3, kVoice, 3},
        {"a value outside the table", 2, 7, L"", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetConfigOption(CFG_VOICE_FEATURES, c.voiceFeatures, 0);
        SetConfigOption(CFG_RING_PATTERN2_ROUTE, c.pattern2, 0);
        const INT_PTR result = Run({[&](HWND wnd) {
            for (int id : {IDC_RING_PATTERN1, IDC_RING_PATTERN2, IDC_RING_PATTERN3}) {
                const std::vector<std::wstring> entries = Entries(GetDlgItem(wnd, id));
                EXPECT_EQ(entries.size(), c.entries);
                EXPECT_NE(std::find(entries.begin(), entries.end(), kIgnore), entries.end());
                EXPECT_NE(std::find(entries.begin(), entries.end(), kFax), entries.end());
                // Both 1 and 2 bring the voice entry; only 0 leaves it out, which gives the two
                // entries of the first case instead of three.
                EXPECT_EQ(std::find(entries.begin(), entries.end(), kVoice) != entries.end(), c.voiceFeatures != 0);
            }
            EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_RING_PATTERN1)), kFax);
            // With no selection the index is CB_ERR, that is -1, for which ListText returns an
            // empty text; this is what the empty shown2 of two cases is compared with.
            EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_RING_PATTERN2)), c.shown2);
            EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_RING_PATTERN3)), kIgnore);
            Shot(wnd, ("ring-voice" + std::to_string(c.voiceFeatures) + (c.pattern2 == 7 ? "-unknown" : "")).c_str());
            vltest::SendKeys(wnd, "{ENTER}");
            return true;
        }});
        ASSERT_EQ(result, IDOK);
        // A routing the list could not show is kept as it was stored.
        EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN1_ROUTE, 0), 1u);
        EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN2_ROUTE, 0), c.pattern2);
        EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN3_ROUTE, 0), 0u);
        // A pattern counts as used when its stored routing is not 0, even if the list could not
        // show it: 1, 3 and 7 give 1, and pattern 3 with routing 0 gives 0.
        EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN1_USED, 0), 1u);
        EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN2_USED, 0), 1u);
        EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN3_USED, 0), 0u);
    }
}

// Follows one OK to each place it writes: the store, the caller's profile, the engine's record and
// the engine's active profile.
TEST_F(RingDialog, OkStoresTheControlsAndBringsTheEngineUpToDate)
{
    const INT_PTR result = Run({[](HWND wnd) {
        EXPECT_EQ(vltest::GetText(wnd, IDC_RING_INIT), "AT#DR=1");
        EXPECT_EQ(vltest::GetText(wnd, IDC_RING_CALLER_ID_INIT), "AT#CID=1");
        // The entry is looked up by its text, from the start of the list (-1), so the test does
        // not depend on the order in which the dialog fills the list.
        EXPECT_TRUE(vltest::ChooseIndex(wnd, IDC_RING_PATTERN1, (int)SendDlgItemMessageW(wnd, IDC_RING_PATTERN1,
                                                                                       CB_FINDSTRINGEXACT, (WPARAM)-1,
                                                                                       (LPARAM)kIgnore)));
        EXPECT_TRUE(vltest::ChooseIndex(wnd, IDC_RING_PATTERN3, (int)SendDlgItemMessageW(wnd, IDC_RING_PATTERN3,
                                                                                       CB_FINDSTRINGEXACT, (WPARAM)-1,
                                                                                       (LPARAM)kVoice)));
        vltest::SetText(wnd, IDC_RING_INIT, "AT+DR=2");
        // Exactly the longest text allowed; 41 characters would be refused.
        vltest::SetText(wnd, IDC_RING_CALLER_ID_INIT, std::string(40, 'C').c_str());
        vltest::Click(wnd, IDC_RING_ON_ANSWER);
        // The second click brings the box back to checked, so 1 is expected in the store below:
        // what counts is the state at OK, not that the box was clicked.
        vltest::Click(wnd, IDC_RING_ON_ANSWER);
        vltest::SendKeys(wnd, "{ENTER}");
        return true;
    }});
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(GetConfigOption(CFG_RING_SERVICES, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_DISTINCTIVE_RING_ON_ANSWER, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN1_ROUTE, 0), 0u);
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN2_ROUTE, 0), 3u);
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN3_ROUTE, 0), 3u);
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN1_USED, 0), 0u);
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN3_USED, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_CALLER_ID, 0), 1u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0)), "AT+DR=2");
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_CALLER_ID_INIT, 0)), std::string(40, 'C'));
    // The advanced dialog's profile takes the two commands (40 characters fill the field).
    EXPECT_EQ(Field(profile.DistinctiveRingInit, 40), "AT+DR=2");
    EXPECT_EQ(Field(profile.CallerIdInit, 40), std::string(40, 'C'));
    // The engine's record and active profile as the stand-in gives them back.
    const CDREx r = ReadCdrex();
    EXPECT_EQ(r.RingServicesOn, 1);
    EXPECT_EQ(r.DistinctiveRingOn, 1u);
    EXPECT_EQ(r.CallerIdOn, 1u);
    // One flag per pattern. The routes are now 0, 3 and 3: pattern 1 is ignored and gets no answer
    // flag, patterns 2 and 3 go to voice and get one. No pattern is routed to fax any more, so all
    // fax flags are 0.
    const uint8_t answer[3] = {0, 1, 1}, fax[3] = {0, 0, 0};
    EXPECT_EQ(memcmp(r.AnswerFlags, answer, 3), 0);
    EXPECT_EQ(memcmp(r.FaxFlags, fax, 3), 0);
    // Bytes outside the dialog's settings still hold the fill, so OK changes the record it read
    // from the engine and does not write a fresh one over it.
    EXPECT_EQ(r.Reserved0[0], kEngineFill);
    EXPECT_EQ(r.Reserved299[40], kEngineFill);
    FAPI_MODEM_PROFILE active = {};
    // The engine's own copy, read anew: OK passes the command on to the active profile besides the
    // one the caller gave it.
    ASSERT_EQ(FapiReadProfile(0, 0, &active, sizeof active), 0);
    EXPECT_EQ(Field(active.DistinctiveRingInit, 40), "AT+DR=2");
}

// A setting stored by another program or window while the dialog is open (the tray menu, a
// configuration page, the line simulator) stays through OK unless the user changed it here;
// what the user changed is written, and a refused OK followed by a good one keeps the rule.
TEST_F(RingDialog, SettingsStoredElsewhereWhileOpenStayUnlessChangedHere)
{
    // The meanwhile values are stored while the dialog is open, the after values are expected once
    // OK went through. Pattern 2 opens with 3, gets 1 from elsewhere and is not touched, so 1
    // stays. Pattern 3 opens with 0, gets 1 from elsewhere, but voice is chosen here, so 3 wins. A
    // text that is not null marks a string setting.
    struct Case {
        const char* what;
        int setting;
        unsigned long meanwhile, after;
        const char* meanwhileText;
        const char* afterText;
    } cases[] = {
        {"services", CFG_RING_SERVICES, 0, 0, nullptr, nullptr},
        {"pattern 2 route", CFG_RING_PATTERN2_ROUTE, 1, 1, nullptr, nullptr},
        {"pattern 3 route, changed here", CFG_RING_PATTERN3_ROUTE, 1, 3, nullptr, nullptr},
        {"caller ID", CFG_CALLER_ID, 0, 0, nullptr, nullptr},
        {"ring init", CFGSTR_DISTINCTIVE_RING_INIT, 0, 0, "AT#DR=7", "AT#DR=7"},
        {"caller ID init, changed here", CFGSTR_CALLER_ID_INIT, 0, 0, "AT#CID=7", "AT+TYPED"},
    };
    vltest::MessageBoxRecorder boxes;
    // Taken before the dialog opens, so that its first OK cannot get a connection.
    AllHandlesTaken taken;
    const INT_PTR result = Run({
        [&](HWND wnd) {
            for (const Case& c : cases)
                pcuitest::StoreSetting(c.setting, c.meanwhile, c.meanwhileText);
            UpdateConfig();
            EXPECT_TRUE(vltest::ChooseIndex(wnd, IDC_RING_PATTERN3,
                                            (int)SendDlgItemMessageW(wnd, IDC_RING_PATTERN3, CB_FINDSTRINGEXACT,
                                                                     (WPARAM)-1, (LPARAM)kVoice)));
            vltest::SetText(wnd, IDC_RING_CALLER_ID_INIT, "AT+TYPED");
            // The engine out of reach: the OK is refused and the store put back.
            vltest::PostClick(wnd, IDOK);
            return true;
        },
        [&](HWND wnd) {
            // Waiting for the message alone would be too early, since the store is put back in the
            // course of the refused OK. The route must return to 1, the value stored from
            // elsewhere, and not to the 0 the dialog opened with.
            if (boxes.Boxes().empty() || GetConfigOption(CFG_RING_PATTERN3_ROUTE, 0) != 1)
                return false;
            taken.Release();
            // Nothing is entered again: the second OK must still know which settings were changed
            // here, although the first one was refused.
            vltest::PostClick(wnd, IDOK);
            return true;
        },
    });
    ASSERT_EQ(result, IDOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pcuitest::ExpectSetting(c.setting, c.after, c.afterText);
    }
    // Whether a pattern is used follows its stored routing, whoever stored it.
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN2_USED, 0), 1u);
    // Pattern 2 is used because of the routing 1 stored from elsewhere, pattern 3 because of the 3
    // chosen here.
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN3_USED, 0), 1u);
    // The profile takes the commands as the store now holds them.
    EXPECT_EQ(Field(profile.DistinctiveRingInit, 40), "AT#DR=7");
    EXPECT_EQ(Field(profile.CallerIdInit, 40), "AT+TYPED");
}

// ---- Enabling --------------------------------------------------------------------------------

TEST_F(RingDialog, ServicesEnableTheirControlsAndDisabledValuesAreStillSaved)
{
    struct State {
        bool services, onAnswer, callerId;
    };
    // The order matters, as each state is reached by clicks from the one before. The fourth state
    // checks caller ID again while its box can still be clicked; in the last one the services are
    // off and both other boxes are disabled but stay checked, which is what the saved values at
    // the end are compared with.
    const State states[] = {
        {true, true, true}, {true, false, true}, {true, true, false}, {true, true, true}, {false, true, true},
    };
    const INT_PTR result = Run({[&](HWND wnd) {
        for (const State& s : states) {
            SCOPED_TRACE(std::to_string(s.services) + std::to_string(s.onAnswer) + std::to_string(s.callerId));
            // Reach the state through clicks, as the user would.
            if (vltest::IsChecked(wnd, IDC_RING_SERVICES) != s.services)
                vltest::Click(wnd, IDC_RING_SERVICES);
            // A disabled box is left as it is; in the last state it must already hold the wanted
            // value.
            if (IsWindowEnabled(GetDlgItem(wnd, IDC_RING_ON_ANSWER)) &&
                vltest::IsChecked(wnd, IDC_RING_ON_ANSWER) != s.onAnswer)
                vltest::Click(wnd, IDC_RING_ON_ANSWER);
            if (IsWindowEnabled(GetDlgItem(wnd, IDC_RING_CALLER_ID)) &&
                vltest::IsChecked(wnd, IDC_RING_CALLER_ID) != s.callerId)
                vltest::Click(wnd, IDC_RING_CALLER_ID);
            // The command, the three lists and the responses button need both boxes. Caller ID
            // hangs on the services alone, and its command on the services and its own box, so
            // switching off the ring on answer leaves caller ID usable.
            const bool ring = s.services && s.onAnswer;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(wnd, IDC_RING_SERVICES)) != 0, true);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(wnd, IDC_RING_ON_ANSWER)) != 0, s.services);
            for (int id : {IDC_RING_INIT, IDC_RING_PATTERN1, IDC_RING_PATTERN2, IDC_RING_PATTERN3, IDC_RING_RESPONSES})
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(wnd, id)) != 0, ring) << id;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(wnd, IDC_RING_CALLER_ID)) != 0, s.services);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(wnd, IDC_RING_CALLER_ID_INIT)) != 0, s.services && s.callerId);
        }
        Shot(wnd, "ring-services-off");
        vltest::SendKeys(wnd, "{ENTER}");
        return true;
    }});
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(GetConfigOption(CFG_RING_SERVICES, 0), 0u);
    // The controls that the services' check box disabled keep and save their values.
    EXPECT_EQ(GetConfigOption(CFG_DISTINCTIVE_RING_ON_ANSWER, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_CALLER_ID, 0), 1u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0)), "AT#DR=1");
    EXPECT_EQ(GetConfigOption(CFG_RING_PATTERN2_ROUTE, 0), 3u);
    // The record was filled with another value, so this 0 was written by the OK: services that are
    // off are reported to the engine too.
    EXPECT_EQ(ReadCdrex().RingServicesOn, 0);
}

// ---- Ring responses --------------------------------------------------------------------------

TEST_F(RingDialog, ResponsesReachTheEngineAtOnceEvenWhenTheDialogIsThenCancelled)
{
    const std::string longest(40, 'X');
    const INT_PTR result = Run({
        [](HWND wnd) {
            vltest::Click(wnd, IDC_RING_SERVICES);  // a change that Cancel must not store
            vltest::Click(wnd, IDC_RING_SERVICES);
            // Clicked once, so caller ID stays unchecked when the dialog is cancelled. The last
            // check of the test, that the store still holds 1, rests on this change.
            vltest::Click(wnd, IDC_RING_CALLER_ID);
            // Posted, not sent: the button opens a modal dialog, and a call that waited for it to
            // close would keep the script from reaching the next step.
            vltest::PostClick(wnd, IDC_RING_RESPONSES);
            return true;
        },
        [&](HWND) {
            // The step's argument is the ring dialog, disabled at this point, so the responses are
            // found by their title.
            HWND responses = Titled(kResponseTitle);
            EXPECT_EQ(vltest::GetText(responses, IDC_RESPONSE1), "RING A");
            EXPECT_EQ(vltest::GetText(responses, IDC_RESPONSE3), "RING C");
            EXPECT_EQ(WideText(GetDlgItem(responses, IDC_RESPONSE2_LABEL)), L"特殊的分拨线2(&2):");
            EXPECT_EQ(SendDlgItemMessageA(responses, IDC_RESPONSE2, EM_GETLIMITTEXT, 0, 0), 40);
            EXPECT_TRUE(vltest::DuplicateMnemonics(responses).empty());
            Shot(responses, "ring-responses");
            vltest::SetText(responses, IDC_RESPONSE1, "RING 1");
            vltest::SetText(responses, IDC_RESPONSE2, longest.c_str());
            vltest::SetText(responses, IDC_RESPONSE3, "");
            vltest::SendKeys(responses, "{ENTER}");
            return true;
        },
        [](HWND wnd) {
            // The ring dialog may only be cancelled once the responses are gone; returning false
            // makes the script try the step again.
            if (Titled(kResponseTitle) != NULL)
                return false;
            vltest::SendKeys(wnd, "{ESC}");
            return true;
        },
    }, {nullptr, kResponseTitle});
    ASSERT_EQ(result, IDCANCEL);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_RING_RESPONSE1, 0)), "RING 1");
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_RING_RESPONSE2, 0)), longest);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_RING_RESPONSE3, 0)), "");
    // The record's bytes as the stand-in keeps them: three 41-byte fields, each terminated,
    // and the engine's bytes around them untouched.
    const CDREx r = ReadCdrex();
    const uint8_t* b = (const uint8_t*)&r;
    // The fields follow each other without a gap: 176, 176 + 41 = 217, 217 + 41 = 258, ending
    // before 299. The longest text fills 40 bytes and leaves the 41st for its terminator.
    EXPECT_EQ(std::string((const char*)b + 176), "RING 1");
    EXPECT_EQ(std::string((const char*)b + 217, 41), longest + std::string(1, '\0'));
    // An emptied response clears all 41 bytes, so nothing of a longer text remains behind the
    // first zero.
    EXPECT_EQ(std::string((const char*)b + 258, 41), std::string(41, '\0'));
    // The bytes just before the first field and just after the last one; a write that is one byte
    // too long or misplaced would show here.
    EXPECT_EQ(b[175], kEngineFill);
    EXPECT_EQ(b[299], kEngineFill);
    EXPECT_EQ(b[171], kEngineFill) << "the dialog's own settings wait for its OK";
    // Cancel stored nothing of the dialog itself.
    EXPECT_EQ(GetConfigOption(CFG_CALLER_ID, 0), 1u);
}

// Each case puts a text of 41 characters into one edit, expects one message naming the limit, and
// then finds the store, the record and the profile as SetUp left them.
TEST_F(RingDialog, TextsOverFortyCharactersAreRefusedWithNothingWritten)
{
    const std::string tooLong(41, 'L');
    struct Case {
        const char* what;
        bool inResponses;
        int edit;
    } cases[] = {
        {"distinctive ring command", false, IDC_RING_INIT},
        {"caller ID command", false, IDC_RING_CALLER_ID_INIT},
        {"ring response", true, IDC_RESPONSE2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vltest::MessageBoxRecorder boxes;
        std::vector<std::function<bool(HWND)>> steps;
        if (c.inResponses)
            steps.push_back([](HWND wnd) {
                vltest::PostClick(wnd, IDC_RING_RESPONSES);
                return true;
            });
        // Kept in step with the list of steps, one title for each. For the responses it ends as
        // {nullptr, responses, responses}, and the fourth step, having no title, waits for the
        // ring dialog; for the other cases both entries are null.
        std::vector<const wchar_t*> over(steps.size(), nullptr);
        const wchar_t* editing = c.inResponses ? kResponseTitle : nullptr;
        steps.push_back([&](HWND wnd) {
            HWND target = c.inResponses ? Titled(kResponseTitle) : wnd;
            EXPECT_EQ(SendDlgItemMessageA(target, c.edit, EM_GETLIMITTEXT, 0, 0), 40) << "typing stops at 40";
            // A valid change beside the refused one. That response 1 is still "RING A" afterwards
            // shows that all texts are checked before the first is written.
            vltest::SetText(target, IDC_RESPONSE1, "CHANGED");  // only in the responses
            // An edit control's limit holds for what the user enters, not for text set by a
            // program, so all 41 characters arrive and the check at OK has to catch them.
            vltest::SetText(target, c.edit, tooLong.c_str());   // pasted past the limit
            vltest::PostClick(target, IDOK);
            return true;
        });
        over.push_back(editing);
        steps.push_back([&](HWND wnd) {
            if (boxes.Boxes().empty())
                return false;
            // The dialog stays open until it is cancelled.
            vltest::SendKeys(c.inResponses ? Titled(kResponseTitle) : wnd, "{ESC}");
            return true;
        });
        over.push_back(editing);
        // The first {ESC} closed only the responses; the ring dialog beneath needs its own, or Run
        // would not return.
        if (c.inResponses)
            steps.push_back([](HWND wnd) {
                vltest::SendKeys(wnd, "{ESC}");
                return true;
            });
        const INT_PTR result = Run(steps, over);
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find("40"), std::string::npos) << boxes.Boxes()[0].text;
        EXPECT_EQ(std::string(GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0)), "AT#DR=1");
        EXPECT_EQ(std::string(GetConfigString(CFGSTR_CALLER_ID_INIT, 0)), "AT#CID=1");
        EXPECT_EQ(std::string(GetConfigString(CFGSTR_RING_RESPONSE1, 0)), "RING A");
        EXPECT_EQ(std::string(GetConfigString(CFGSTR_RING_RESPONSE2, 0)), "RING B");
        // The fill is still in the record, so the refused text was stopped before anything reached
        // the engine.
        EXPECT_EQ(ReadCdrex().RingResponse[0][0], (char)kEngineFill);
        EXPECT_EQ(Field(profile.DistinctiveRingInit, 40), "OLD RING");
    }
}

// ---- Without an engine connection ------------------------------------------------------------

TEST_F(RingDialog, WithoutAnEngineConnectionResponsesAreStoredAndOkLeavesNothingHalfApplied)
{
    vltest::MessageBoxRecorder boxes;
    AllHandlesTaken taken;
    // With no handle taken, Release would have nothing to give back and the OK that should succeed
    // at the end could not.
    ASSERT_FALSE(taken.handles.empty());
    const INT_PTR result = Run({
        [](HWND wnd) {
            vltest::PostClick(wnd, IDC_RING_RESPONSES);
            return true;
        },
        [](HWND) {
            HWND responses = Titled(kResponseTitle);
            vltest::SetText(responses, IDC_RESPONSE1, "RING 9");
            vltest::PostClick(responses, IDOK);
            return true;
        },
        [&](HWND wnd) {
            if (Titled(kResponseTitle) != NULL)
                return false;
            // The responses dialog closed after its one message: without a connection it still
            // stores its texts, while the ring dialog refuses its OK and stays open.
            EXPECT_EQ(boxes.Boxes().size(), 1u);
            // OK with the engine out of reach: the utility says so, the dialog stays.
            vltest::Click(wnd, IDC_RING_CALLER_ID);
            vltest::SetText(wnd, IDC_RING_INIT, "AT+NEW");
            vltest::PostClick(wnd, IDOK);
            return true;
        },
        [&](HWND wnd) {
            // The store and the profile are as they were once the refused OK has returned
            // (a step that waits for them in vain fails the test).
            if (boxes.Boxes().size() < 2 || GetConfigOption(CFG_CALLER_ID, 0) != 1 ||
                std::string(GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0)) != "AT#DR=1" ||
                Field(profile.DistinctiveRingInit, 40) != "OLD RING")
                return false;
            // The engine is back: the same choices go through.
            taken.Release();
            // The dialog still holds the unchecked caller ID and "AT+NEW", so this OK stores them
            // without new input.
            vltest::PostClick(wnd, IDOK);
            return true;
        },
    }, {nullptr, kResponseTitle});
    ASSERT_EQ(result, IDOK);
    // One message from the responses and one from the refused OK; the OK that went through added
    // none.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "An error occurred while attempting to create a connection to the modem.");
    EXPECT_EQ(boxes.Boxes()[0].wideCaption, L"");
    EXPECT_EQ(boxes.Boxes()[1].caption, "Distinctive Ring Update Error");
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_RING_RESPONSE1, 0)), "RING 9");
    EXPECT_EQ(GetConfigOption(CFG_CALLER_ID, 0), 0u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0)), "AT+NEW");
    EXPECT_EQ(Field(profile.DistinctiveRingInit, 40), "AT+NEW");
    const CDREx r = ReadCdrex();
    EXPECT_EQ(r.CallerIdOn, 0u);
    // The responses dialog could not write this text to the engine itself; the later OK takes it
    // from the store into the record.
    EXPECT_EQ(Field(r.RingResponse[0], 41), "RING 9") << "the record took the stored responses with the OK";
}

// ---- From the advanced modem dialog, keyboard ------------------------------------------------

TEST_F(RingDialog, AdvancedModemDialogOpensItOnItsWorkingProfile)
{
    MODEM_PROFILE_RECORD record = {};
    ASSERT_EQ(FapiReadProfile(0, 1, &record.Profile, sizeof record.Profile), 0);
    CAdvancedModemDialog advanced(record, NULL);
    // These steps do not go through Run, because here the ring dialog is opened by another dialog.
    // Each therefore finds its own window and returns false until that window is there and ready.
    std::vector<vltest::UiScript::Step> steps = {
        [] {
            HWND wnd = Titled(L"高级调制解调器属性");
            if (wnd == NULL || !IsWindowEnabled(wnd))
                return false;
            vltest::PostClick(wnd, IDC_ADV_DISTINCTIVE_RING);
            return true;
        },
        [] {
            HWND wnd = Titled(kRingTitle);
            if (wnd == NULL || !IsWindowEnabled(wnd))
                return false;
            // Tab visits every control in the order of the dialog, and each mnemonic is unique.
            std::vector<int> ids;
            for (HWND stop : vltest::TabStops(wnd))
                ids.push_back(GetDlgCtrlID(stop));
            EXPECT_EQ(ids, (std::vector<int>{IDC_RING_SERVICES, IDC_RING_ON_ANSWER, IDC_RING_INIT, IDC_RING_PATTERN1,
                                             IDC_RING_PATTERN2, IDC_RING_PATTERN3, IDC_RING_RESPONSES,
                                             IDC_RING_CALLER_ID, IDC_RING_CALLER_ID_INIT, IDOK, IDCANCEL}));
            EXPECT_TRUE(vltest::DuplicateMnemonics(wnd).empty());
            EXPECT_EQ(WideText(GetDlgItem(wnd, IDC_RING_PATTERN2_LABEL)), L"传送打进来的电话在2线向(&2):");
            // It opens centred on the advanced dialog that owns it.
            RECT ring = {}, owner = {};
            GetWindowRect(wnd, &ring);
            GetWindowRect(Titled(L"高级调制解调器属性"), &owner);
            // Centres are compared with a tolerance of 2 pixels, since halving odd sizes rounds.
            EXPECT_NEAR((ring.left + ring.right) / 2, (owner.left + owner.right) / 2, 2);
            EXPECT_NEAR((ring.top + ring.bottom) / 2, (owner.top + owner.bottom) / 2, 2);
            // Alt+E: the caller ID check box.
            PostMessageW(wnd, WM_SYSCHAR, L'e', 1 << 29);
            // The key was only posted and takes effect after this step returns, so its result is
            // checked in the next one.
            return true;
        },
        [] {
            HWND wnd = Titled(kRingTitle);
            // SetUp turned caller ID on, so an unchecked box means that the posted Alt+E has
            // arrived; until then the step is tried again.
            if (vltest::IsChecked(wnd, IDC_RING_CALLER_ID))
                return false;
            vltest::SetText(wnd, IDC_RING_INIT, "AT+RING");
            vltest::SendKeys(wnd, "{ENTER}");
            return true;
        },
        [] {
            if (Titled(kRingTitle) != NULL)
                return false;
            HWND wnd = Titled(L"高级调制解调器属性");
            // The advanced dialog needs its own OK, which the check of the DoModal result below
            // expects.
            vltest::SendKeys(wnd, "{ENTER}");
            return true;
        },
    };
    vltest::UiScript script(steps);
    ASSERT_EQ(advanced.DoModal(), IDOK);
    // The command typed in the ring dialog arrives in the advanced dialog's record by way of the
    // profile both work on. The caller ID command was not edited; its text is the one from the
    // store.
    EXPECT_EQ(Field(advanced.GetRecord().Profile.DistinctiveRingInit, 40), "AT+RING");
    EXPECT_EQ(Field(advanced.GetRecord().Profile.CallerIdInit, 40), "AT#CID=1");
    EXPECT_EQ(GetConfigOption(CFG_CALLER_ID, 0), 0u);
}

}  // namespace
