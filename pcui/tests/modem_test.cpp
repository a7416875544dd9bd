// The modem page and the advanced modem dialog on the stand-in engine: the page's settings
// through its controls and into the store, the probe of a newly chosen modem with its
// progress, cancel and refusals, the engine's scratch, test and active slots, the dialing
// location, and the advanced dialog's fields of the modem profile.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "advmodem.h"
#include "cfgids.h"
#include "configroot.h"
#include "engineroot.h"
#include "guitest.h"
#include "modalscript.h"
#include "modempage.h"
#include "pcuitest.h"
#include "simapi.h"
#include "stdwinapp.h"
#include "testfiles.h"
#include "textfit.h"
#include "uiscript.h"
#include "utilshell.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

// The program's application object: the probe's checking dialog pumps messages through it.
CStdWinApp theApp("vlpcui32 tests");

namespace {

// Id of the plain second page, which gives the sheet somewhere to go when a test leaves the modem
// page.
const int kOtherPage = 9000;
const char kVoiceModem[] = "Vellora Sim Voice Modem";
const char kFaxModem[] = "Vellora Sim Fax Modem";

using pcuitest::ListText;
using pcuitest::Selected;
using pcuitest::Shot;
using pcuitest::Titled;
using pcuitest::WideText;
using pcuitest::World;

// A failed read is recorded as a test failure but does not stop the caller, which then gets a
// profile of zeros with empty strings.
FAPI_MODEM_PROFILE ReadSlot(int slot)
{
    FAPI_MODEM_PROFILE p = {};
    EXPECT_EQ(FapiReadProfile(slot, 0, &p, sizeof p), 0);
    return p;
}

// The name ends in a backslash, so a file name can be appended directly; the engine folder must
// end in a separator too.
std::string PromptFolder() { return World().engine + "Prompts\\"; }

// A wave file of 8 kHz mono PCM whose sample rate is changed to rate.
std::string WaveAt(unsigned rate)
{
    // In the plain RIFF header the sample rate is at byte 24 and the average bytes per second at
    // byte 28. Both must change together for the header to agree with itself: 22050 Hz at two
    // bytes a sample gives 44100. The samples themselves stay as they are.
    std::string w = vltest::PcmWave(200);
    const uint32_t avg = rate * 2;
    memcpy(&w[24], &rate, 4);
    memcpy(&w[28], &avg, 4);
    return w;
}

// The page is not opened by SetUp, so a test can first fill the store and set the simulated modem,
// then call Open. The modem page has index 0 and the plain page index 1. The sheet and both pages
// belong to the fixture and are deleted by Close.
class ModemPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        World();
        CreateDirectoryA(PromptFolder().c_str(), NULL);
        // The prompt is written anew for each test because the refusal test deletes it or replaces
        // it with one of another rate.
        vltest::WriteText(PromptFolder() + "Prmpt000.wav", vltest::PcmWave(200));
        SetConfigString(CFGSTR_PROMPT_DIR, PromptFolder().c_str(), 0);
        SetConfigString(CFGSTR_MODEM_NAME, kVoiceModem, 0);
        SetConfigOption(CFG_VOICE_FEATURES, 2, 0);
        // The reset goes before the device count, so the two devices set next are what the page
        // finds.
        SimSetModem(SIM_MODEM_RESET, 0);
        SimSetModem(SIM_MODEM_DEVICES, 2);
        // TearDown resets the modem but not the engine state, so a test that stopped the engine
        // relies on this line to have it ready for the next one.
        SimSetState(1, FAPI_STATE_READY);
        // The active profile is the voice modem's as the factory left it.
        FAPI_MODEM_PROFILE factory = {};
        ASSERT_EQ(FapiReadProfile(0, 1, &factory, sizeof factory), 0);
        ASSERT_EQ(FapiWriteProfile(0, 0, &factory), 0);
        // Taken last, after the set-up's own writes, so that SettingsCounterMoved reports what
        // happened during the test.
        FaxStatusUpdated(2, &stamp);
    }
    void TearDown() override
    {
        // Does nothing if the test closed the sheet itself. After a failed assertion the sheet is
        // still open, and Cancel ends it without asking for the settings to be stored.
        Close(PSBTN_CANCEL);
        SimSetModem(SIM_MODEM_RESET, 0);
    }

    // Close must have run before a second Open, because the three pointers are simply overwritten.
    // A failed assertion here leaves Open but not the calling test, which then goes on with
    // whatever pageWnd holds.
    void Open()
    {
        sheet = new CPropertySheet("Modem");
        page = new CConfigPageModem;
        other = new CPropertyPage(kOtherPage);
        sheet->AddPage(page);
        sheet->AddPage(other);
        ASSERT_TRUE(sheet->Create());
        vltest::Pump();
        // The window is read after Create because the first page gets its window along with the
        // sheet; before that the handle is null.
        pageWnd = page->m_hWnd;
        ASSERT_TRUE(IsWindow(pageWnd));
    }
    // Presses a button of the sheet; OK and Cancel end it.
    void Press(int button)
    {
        // The macro posts its message, so nothing has happened until Pump has run the queue. The
        // window is checked first because an earlier button may already have ended the sheet.
        if (sheet && IsWindow(sheet->m_hWnd)) {
            PropSheet_PressButton(sheet->m_hWnd, button);
            vltest::Pump();
        }
    }
    void Close(int button)
    {
        if (!sheet)
            return;
        Press(button);
        // If the button did not end the sheet, its window is destroyed here. The window must be
        // gone before the C++ objects behind it and its pages are deleted.
        if (IsWindow(sheet->m_hWnd))
            sheet->DestroyWindow();
        delete sheet;
        delete page;
        delete other;
        // Cleared pointers make a second Close return at once, which TearDown relies on after a
        // test that closed the sheet itself.
        sheet = nullptr;
        page = nullptr;
        other = nullptr;
    }
    HWND Ctl(int id) { return GetDlgItem(pageWnd, id); }
    // The modem list's entries are objects (an owner-drawn list without strings).
    std::string ModemAt(int index)
    {
        // With nothing chosen CB_GETCURSEL gives CB_ERR, which is -1; ShownModem passes it on and
        // so returns an empty string.
        if (index < 0)
            return "";
        auto* item = (CDataListItem*)SendMessageA(Ctl(IDC_MODEM_LIST), CB_GETITEMDATA, (WPARAM)index, 0);
        return item ? std::string((const char*)item->GetItemText(0)) : "";
    }
    std::string ShownModem() { return ModemAt((int)SendMessageA(Ctl(IDC_MODEM_LIST), CB_GETCURSEL, 0, 0)); }
    // Looks the name up through the item objects, then chooses by index as a user would. Any probe
    // and its dialogs run inside this call, so a script that has to answer them must exist
    // beforehand. False means that the name is not in the list or the choice failed; a modem
    // refused by the page still gives true.
    bool ChooseModem(const char* name)
    {
        const int count = (int)SendMessageA(Ctl(IDC_MODEM_LIST), CB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i)
            if (ModemAt(i) == name)
                return vltest::ChooseIndex(pageWnd, IDC_MODEM_LIST, i);
        return false;
    }
    void LeavePage()
    {
        // Sent, not posted, with the index of the plain page, so the modem page has been told that
        // it is losing the focus of the sheet before Pump runs.
        SendMessageA(sheet->m_hWnd, PSM_SETCURSEL, 1, 0);
        vltest::Pump();
    }
    bool SettingsCounterMoved()
    {
        // The call gets a copy, so stamp keeps the value from SetUp and the question can be asked
        // several times in one test.
        DWORD now = stamp;
        return FaxStatusUpdated(2, &now) != 0;
    }

    CPropertySheet* sheet = nullptr;
    CConfigPageModem* page = nullptr;
    CPropertyPage* other = nullptr;
    HWND pageWnd = NULL;
    DWORD stamp = 0;
};

// ---- Settings ------------------------------------------------------------------------------

TEST_F(ModemPage, SettingsOpenAsStoredOrWithTheirDefaultsWhenOutOfRange)
{
    // The speed codes are not in order of the list: 0 is 2400, 3 is 9600, 5 is 14400 and
    // 0xFFFFFFFF is as fast as possible. In the last case the speeds 6 and 0x80000000 both fall
    // back to as fast as possible, speaker mode 3 to on until connected and volume 7 to 1, while 5
    // for dial-as-typed counts as checked like any other nonzero value.
    struct Case {
        const char* what;
        unsigned long send, receive, speaker, volume, dialAsTyped;
        const wchar_t *sendShown, *receiveShown, *speakerShown;
        int volumeShown;
    } cases[] = {
        {"stored", 5, 0, 2, 0, 1, L"14400", L"2400", L"开", 0},
        {"as fast as possible", 0xFFFFFFFF, 3, 0, 2, 0, L"尽快", L"9600", L"关闭", 2},
        {"out of range", 6, 0x80000000, 3, 7, 5, L"尽快", L"尽快", L"打开直到连接上", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetConfigOption(CFG_SEND_SPEED, c.send, 0);
        SetConfigOption(CFG_RECEIVE_SPEED, c.receive, 0);
        SetConfigOption(CFG_SPEAKER_MODE, c.speaker, 0);
        SetConfigOption(CFG_SPEAKER_VOLUME, c.volume, 0);
        SetConfigOption(CFG_DIAL_AS_TYPED, c.dialAsTyped, 0);
        // The store is filled before this call because the controls take their values from it when
        // the page opens.
        Open();
        EXPECT_EQ(Selected(Ctl(IDC_MODEM_SEND_SPEED)), c.sendShown);
        EXPECT_EQ(Selected(Ctl(IDC_MODEM_RECEIVE_SPEED)), c.receiveShown);
        EXPECT_EQ(Selected(Ctl(IDC_MODEM_SPEAKER)), c.speakerShown);
        EXPECT_EQ(SendMessageA(Ctl(IDC_MODEM_VOLUME), TBM_GETPOS, 0, 0), c.volumeShown);
        EXPECT_EQ(vltest::IsChecked(pageWnd, IDC_MODEM_DIAL_AS_TYPED), c.dialAsTyped != 0);
        Close(PSBTN_CANCEL);
    }
}

TEST_F(ModemPage, ApplyWritesWhatTheControlsShowAndCancelWritesNothing)
{
    // Each starting value differs from what the controls are set to further down, so a setting
    // that was not written would show: send goes from 5 to 0xFFFFFFFF, receive from 0xFFFFFFFF to
    // 3, speaker from 2 to 0, volume from 0 to 2 and dial-as-typed from 1 to 0.
    SetConfigOption(CFG_SEND_SPEED, 5, 0);
    SetConfigOption(CFG_RECEIVE_SPEED, 0xFFFFFFFF, 0);
    SetConfigOption(CFG_SPEAKER_MODE, 2, 0);
    SetConfigOption(CFG_SPEAKER_VOLUME, 0, 0);
    SetConfigOption(CFG_DIAL_AS_TYPED, 1, 0);
    // A marker that the page would overwrite if it stored the modem profile along with the plain
    // settings.
    SetConfigString(CFGSTR_MODEM_INIT, "ATKEEP", 0);

    // Cancel: nothing reaches the store.
    Open();
    ASSERT_TRUE(vltest::ChooseIndex(pageWnd, IDC_MODEM_SEND_SPEED, 0));
    vltest::Click(pageWnd, IDC_MODEM_DIAL_AS_TYPED);
    Close(PSBTN_CANCEL);
    EXPECT_EQ(GetConfigOption(CFG_SEND_SPEED, 0), 5u);
    EXPECT_EQ(GetConfigOption(CFG_DIAL_AS_TYPED, 0), 1u);

    // Apply: every setting as its control shows it; the speed lists map to the speed codes.
    Open();
    EXPECT_EQ(WideText(Ctl(IDC_MODEM_LIST_LABEL)), L"所选的调制解调器(&S)：");
    ASSERT_TRUE(vltest::ChooseIndex(pageWnd, IDC_MODEM_SEND_SPEED, 0));     // as fast as possible
    ASSERT_TRUE(vltest::ChooseIndex(pageWnd, IDC_MODEM_RECEIVE_SPEED, 3));  // 9600
    ASSERT_TRUE(vltest::ChooseIndex(pageWnd, IDC_MODEM_SPEAKER, 0));
    // TBM_SETPOS moves the slider without telling its parent. The scroll message a user's drag
    // would cause is therefore sent by hand, with the position 2 in its high word.
    SendMessageA(Ctl(IDC_MODEM_VOLUME), TBM_SETPOS, TRUE, 2);
    SendMessageA(pageWnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 2), (LPARAM)Ctl(IDC_MODEM_VOLUME));
    vltest::Click(pageWnd, IDC_MODEM_DIAL_AS_TYPED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet->m_hWnd, 0x3021))) << "Apply is enabled by the changes";
    Press(PSBTN_APPLYNOW);
    // List index and code differ: index 0 is stored as 0xFFFFFFFF, while index 3 happens to be
    // code 3.
    EXPECT_EQ(GetConfigOption(CFG_SEND_SPEED, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetConfigOption(CFG_RECEIVE_SPEED, 0), 3u);
    EXPECT_EQ(GetConfigOption(CFG_SPEAKER_MODE, 0), 0u);
    EXPECT_EQ(GetConfigOption(CFG_SPEAKER_VOLUME, 0), 2u);
    EXPECT_EQ(GetConfigOption(CFG_DIAL_AS_TYPED, 0), 0u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_MODEM_NAME, 0)), kVoiceModem);
    // Dial-as-typed is kept in two places, the store and the engine's own configuration, and Apply
    // has to bring both to 0.
    FAPI_CONFIG config = {};
    ASSERT_EQ(FapiGetConfig(&config, sizeof config), 0);
    EXPECT_EQ(config.DialAsTyped, 0);
    // The profile was not edited: its strings stay, and the settings counter did not move.
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_MODEM_INIT, 0)), "ATKEEP");
    EXPECT_FALSE(SettingsCounterMoved());
    EXPECT_FALSE(page->HoldsScratchSlot()) << "no modem check, no scratch copy";
    Close(PSBTN_OK);
}

// What another program stores while the page is open (a speed, the speaker, the engine's
// retry delay) stays through Apply and OK unless the user changed it on the page; the engine's
// configuration keeps every field but the one the page writes.
TEST_F(ModemPage, SettingsStoredElsewhereWhileThePageIsOpenStayUnlessChangedOnThePage)
{
    SetConfigOption(CFG_SEND_SPEED, 5, 0);
    SetConfigOption(CFG_RECEIVE_SPEED, 3, 0);
    SetConfigOption(CFG_SPEAKER_MODE, 2, 0);
    SetConfigOption(CFG_SPEAKER_VOLUME, 0, 0);
    SetConfigOption(CFG_DIAL_AS_TYPED, 0, 0);
    // Reads the whole configuration and changes two fields, so the rest is written back as it was.
    // An assertion that fails in here ends the lambda, not the test.
    auto setEngine = [](uint16_t retryDelay, uint16_t dialAsTyped) {
        FAPI_CONFIG config = {};
        ASSERT_EQ(FapiGetConfig(&config, sizeof config), 0);
        config.RetryDelaySeconds = retryDelay;
        config.DialAsTyped = dialAsTyped;
        ASSERT_EQ(FapiSetConfig(&config), 0);
    };
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value.
    auto engine = [] {
        FAPI_CONFIG config = {};
        EXPECT_EQ(FapiGetConfig(&config, sizeof config), 0);
        return config;
    };
    // The page opens on a delay of 60 and the other program then makes it 5. If Apply wrote back a
    // configuration read at opening, 60 would return.
    setEngine(60, 0);
    Open();
    // Another program: the engine's retry delay, a speed and the speaker.
    setEngine(5, 0);
    SetConfigOption(CFG_SEND_SPEED, 2, 0);
    SetConfigOption(CFG_SPEAKER_MODE, 1, 0);
    SetConfigOption(CFG_SPEAKER_VOLUME, 1, 0);
    // The user: the receive speed and dial-as-typed.
    ASSERT_TRUE(vltest::ChooseIndex(pageWnd, IDC_MODEM_RECEIVE_SPEED, 1));   // 14400
    vltest::Click(pageWnd, IDC_MODEM_DIAL_AS_TYPED);
    Press(PSBTN_APPLYNOW);
    // The page still shows send speed code 5, speaker mode 2 and volume 0, so finding 2, 1 and 1
    // here shows that controls the user left alone were not written.
    EXPECT_EQ(GetConfigOption(CFG_SEND_SPEED, 0), 2u);
    EXPECT_EQ(GetConfigOption(CFG_SPEAKER_MODE, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_SPEAKER_VOLUME, 0), 1u);
    // Index 1 of the speed list is 14400, which is code 5.
    EXPECT_EQ(GetConfigOption(CFG_RECEIVE_SPEED, 0), 5u);
    EXPECT_EQ(GetConfigOption(CFG_DIAL_AS_TYPED, 0), 1u);
    EXPECT_EQ(engine().RetryDelaySeconds, 5);
    EXPECT_EQ(engine().DialAsTyped, 1);

    // After Apply: a retry delay and a receive speed stored elsewhere stay through OK.
    setEngine(7, 1);
    SetConfigOption(CFG_RECEIVE_SPEED, 0, 0);
    Close(PSBTN_OK);
    EXPECT_EQ(GetConfigOption(CFG_RECEIVE_SPEED, 0), 0u);
    EXPECT_EQ(GetConfigOption(CFG_DIAL_AS_TYPED, 0), 1u);
    EXPECT_EQ(engine().RetryDelaySeconds, 7);
    EXPECT_EQ(engine().DialAsTyped, 1);
}

TEST_F(ModemPage, LocationsAndDialingProperties)
{
    // Makes the first location current whatever an earlier test left behind, since the location is
    // not part of what SetUp prepares.
    TapiSetLocation(NULL, 0);
    Open();
    EXPECT_EQ(vltest::GetText(pageWnd, IDC_MODEM_LOCATION), "Default Location");
    ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_MODEM_LOCATION, "Office"));
    FAPI_LOCATION_LIST head = {};
    // The call fills a byte buffer that begins with a FAPI_LOCATION_LIST; the head is copied out
    // so that its fields can be read from a properly aligned object.
    std::vector<char> list(256);
    ASSERT_EQ(TapiGetLocations(NULL, list.data(), (uint32_t)list.size()), 0);
    memcpy(&head, list.data(), sizeof head);
    // The choice takes effect in the telephony system at once, before Apply, which is why Cancel
    // has to put the old location back further down.
    EXPECT_EQ(head.CurrentLocation, 1u);
    EXPECT_EQ(vltest::GetText(pageWnd, IDC_MODEM_LOCATION), "Office");
    // The dialing properties of the chosen modem; the list is read again afterwards.
    vltest::MessageBoxRecorder noBoxes;
    {
        // The telephony system's dialog opens; OK keeps the location chosen on the page.
        vltest::UiScript script({[] {
            HWND shown = vltest::FindTopWindow("Dialing Properties");
            if (!shown)
                return false;
            PostMessageA(shown, WM_COMMAND, IDOK, 0);
            return true;
        }});
        vltest::Click(pageWnd, IDC_MODEM_DIALING);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_TRUE(noBoxes.Boxes().empty());
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(vltest::GetText(pageWnd, IDC_MODEM_LOCATION), "Office");
    // Cancel makes the first location current again.
    Close(PSBTN_CANCEL);
    ASSERT_EQ(TapiGetLocations(NULL, list.data(), (uint32_t)list.size()), 0);
    memcpy(&head, list.data(), sizeof head);
    EXPECT_EQ(head.CurrentLocation, 0u);

    // Without a modem the dialing properties are refused with their message.
    SetConfigString(CFGSTR_MODEM_NAME, "No Such Modem", 0);
    Open();
    EXPECT_EQ(SendMessageA(Ctl(IDC_MODEM_LIST), CB_GETCURSEL, 0, 0), CB_ERR);
    vltest::MessageBoxRecorder boxes;
    vltest::Click(pageWnd, IDC_MODEM_DIALING);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].wideText, L"您不能查阅拨号属性。确保选择了正确的调制解调器并重试。");
    EXPECT_EQ(boxes.Boxes()[0].wideCaption, L"配置错误");
}

// ---- Choosing a modem ----------------------------------------------------------------------

TEST_F(ModemPage, NewModemIsProbedKeptInTheScratchSlotAndActiveWhenThePageIsLeft)
{
    // A CDREx of the scratch slot with the words a modem check clears.
    uint32_t handle = 0;
    // The handle stays open across the probe, so the same record of slot 100 can be read again
    // afterwards.
    ASSERT_EQ(FapiOpenConfigHandle(&handle), 0);
    ASSERT_EQ(FapiSelectConfigSlot(handle, 100), 0);
    CDREx cdr = {};
    // Seven stands for any nonzero value; a zero found later can then come from the check alone.
    cdr.CheckWord159 = cdr.CheckWord163 = cdr.CheckWord167 = 7;
    ASSERT_EQ(FapiWriteCDREx(handle, &cdr), 0);
    Open();
    EXPECT_EQ(SendMessageA(Ctl(IDC_MODEM_LIST), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ShownModem(), kVoiceModem);
    EXPECT_NE(SendMessageA(Ctl(IDC_MODEM_STATUS), STM_GETICON, 0, 0), 0) << "the active profile shows its icon";
    RECT status = {};
    GetClientRect(Ctl(IDC_MODEM_STATUS), &status);
    EXPECT_GE(status.right, 16) << "the picture has room for its icon";
    Shot(sheet->m_hWnd, "modem-page");

    // The same modem while the engine is ready: nothing happens.
    ASSERT_TRUE(ChooseModem(kVoiceModem));
    EXPECT_FALSE(page->IsModified());

    // The probe is held until the script has seen its checking dialog with its progress.
    bool sawProgress = false;
    SimSetModem(SIM_MODEM_PROBE_HOLD, 1);
    {
        vltest::UiScript script({[&] {
            HWND checking = Titled(L"正在检查调制解调器");
            if (checking == NULL || SendDlgItemMessageA(checking, IDC_CHECKING_PROGRESS, PBM_GETPOS, 0, 0) != 50)
                return false;
            sawProgress = true;
            Shot(checking, "modem-checking");
            SimSetModem(SIM_MODEM_PROBE_HOLD, 0);
            return true;
        }});
        ASSERT_TRUE(ChooseModem(kFaxModem));
    }
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(page->GetModemName(), CString(kFaxModem));
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(page->HoldsScratchSlot());
    // Slot 100 is the page's scratch copy. The probe's result goes there first, with bits 1 and 2
    // set in FaxClasses, which makes 6, while slot 0 still holds the old modem.
    const FAPI_MODEM_PROFILE scratch = ReadSlot(100);
    EXPECT_STREQ(scratch.ModemName, kFaxModem);
    EXPECT_EQ(scratch.Byte808, 1);
    EXPECT_EQ(scratch.ProbeMode, 2u);
    EXPECT_EQ(scratch.FaxClasses, (1u << 1) | (1u << 2));
    CDREx after = {};
    ASSERT_EQ(FapiReadCDREx(handle, &after, sizeof after), 0);
    EXPECT_EQ(after.CheckWord159, 0u);
    EXPECT_EQ(after.CheckWord167, 0u);
    FapiCloseConfigHandle(handle);
    // Reserving a slot succeeds when nobody holds it, so this asks whether it was released. It is
    // freed again at once, or the test itself would block the next short test.
    EXPECT_EQ(FapiReserveSlot(99, 3, 0), 0) << "the short test gave slot 99 back";
    FapiFreeSlot(99, 0);
    EXPECT_STREQ(ReadSlot(0).ModemName, kVoiceModem) << "the active profile waits for the page to be left";

    // Switching to the other page is enough to copy the scratch profile into slot 0; neither Apply
    // nor OK has been pressed yet.
    LeavePage();
    const FAPI_MODEM_PROFILE active = ReadSlot(0);
    EXPECT_STREQ(active.ModemName, kFaxModem);
    EXPECT_EQ(active.FaxClasses, scratch.FaxClasses);
    Close(PSBTN_OK);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_MODEM_NAME, 0)), kFaxModem);
    // Checked after the sheet is closed because the page keeps slot 100 for as long as it needs
    // its copy.
    EXPECT_EQ(FapiReserveSlot(100, 3, 0), 0) << "the page gave the scratch slot back";
    FapiFreeSlot(100, 0);
}

TEST_F(ModemPage, CancelledOrFailedProbeKeepsThePreviousModem)
{
    struct Case {
        const char* what;
        bool cancel;
        int32_t result;
        const wchar_t* message;  // null: none
        bool engineDown = false;
    } cases[] = {
        {"engine not running", false, 0, nullptr, true},
        {"cancelled", true, 0, nullptr},
        {"failed", false, -5, L"不能查询调制解调器。这可能是因为调制解调器被关闭了。不能更新高级调制解调器属性，直到故障被解除。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hold is set for the cancelled case alone: it keeps the checking dialog open until
        // the script has clicked its button. The other cases must end without help.
        SimSetModem(SIM_MODEM_PROBE_HOLD, c.cancel ? 1 : 0);
        SimSetModem(SIM_MODEM_PROBE_RESULT, (uint32_t)c.result);
        SimSetState(1, c.engineDown ? -2 : FAPI_STATE_READY);
        Open();
        vltest::MessageBoxRecorder boxes;
        {
            std::vector<vltest::UiScript::Step> steps;
            // For the failed probe and the stopped engine the list of steps stays empty, and the
            // script has nothing to do.
            if (c.cancel)
                steps.push_back([&] {
                    HWND checking = Titled(L"正在检查调制解调器");
                    if (checking == NULL)
                        return false;
                    vltest::Click(checking, IDCANCEL);
                    return true;
                });
            vltest::UiScript script(steps);
            // True says that the entry was found and chosen in the list; the page turns the choice
            // back before the call returns, as the next checks show.
            ASSERT_TRUE(ChooseModem(kFaxModem));
        }
        EXPECT_EQ(ShownModem(), kVoiceModem);
        EXPECT_EQ(page->GetModemName(), CString(kVoiceModem));
        EXPECT_FALSE(page->IsModified());
        ASSERT_EQ(boxes.Boxes().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes.Boxes()[0].wideText, c.message);
            EXPECT_EQ(boxes.Boxes()[0].wideCaption, L"调制解调器错误");
        }
        EXPECT_NE(SendMessageA(Ctl(IDC_MODEM_STATUS), STM_GETICON, 0, 0), 0) << "the icon is back";
        // The scratch slot is reserved before the probe starts, so a cancelled or failed probe
        // leaves it with the page. With the engine stopped the page turns back before reserving
        // anything.
        EXPECT_EQ(page->HoldsScratchSlot(), !c.engineDown) << "a stopped engine is not asked at all";
        Close(PSBTN_CANCEL);
        EXPECT_STREQ(ReadSlot(0).ModemName, kVoiceModem);
    }
}

TEST_F(ModemPage, ModemThatCannotPlayThePromptsIsRefusedWithTheReinstallDialog)
{
    // Each case breaks another part of the comparison: the prompt is missing, the prompt is fine
    // but the modem offers no formats, or the modem keeps its own formats and the prompt's 22050
    // Hz is not among them.
    struct Case {
        const char* what;
        const char* prompt;  // null: no prompt file
        int playFormats;     // -1: the modem's own
    } cases[] = {
        {"no prompt file", nullptr, -1},
        {"no play formats", "8000", 0},
        {"prompt format not offered", "22050", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleted in each round so that the case without a prompt does not find the file of SetUp
        // or of an earlier case.
        DeleteFileA((PromptFolder() + "Prmpt000.wav").c_str());
        if (c.prompt)
            vltest::WriteText(PromptFolder() + "Prmpt000.wav", WaveAt((unsigned)atoi(c.prompt)));
        // The reset undoes the play formats of the case before; the device count has to be set
        // again after it.
        SimSetModem(SIM_MODEM_RESET, 0);
        SimSetModem(SIM_MODEM_DEVICES, 2);
        if (c.playFormats >= 0)
            SimSetModem(SIM_MODEM_PLAY_FORMATS, (uint32_t)c.playFormats);
        Open();
        bool refused = false;
        {
            vltest::UiScript script({[&] {
                HWND dialog = Titled(L"需要重新安装");
                if (dialog == NULL)
                    return false;
                refused = true;
                EXPECT_EQ(WideText(GetDlgItem(dialog, IDOK)), L"确定");
                // Compares the first six characters, so the rest of the sentence may change
                // without breaking the test.
                EXPECT_EQ(WideText(GetDlgItem(dialog, IDC_REINSTALL_TEXT2)).substr(0, 6), L"必须重新安装");
                Shot(dialog, "modem-reinstall");
                vltest::SendKeys(dialog, "{ENTER}");
                return true;
            }});
            ASSERT_TRUE(ChooseModem(kFaxModem));
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(ShownModem(), kVoiceModem);
        EXPECT_EQ(page->GetModemName(), CString(kVoiceModem));
        // The refusal comes while the short test uses slot 99, so this path must release it just
        // as a successful probe does.
        EXPECT_EQ(FapiReserveSlot(99, 3, 0), 0) << "slot 99 was given back";
        FapiFreeSlot(99, 0);
        Close(PSBTN_CANCEL);
    }
}

TEST(ModemPrompt, WaveFormatsCompareWhole)
{
    // The fields agree with each other: 8000 samples of 2 bytes make 16000 bytes a second. The
    // structure takes 18 bytes, of which the last two are the extra-size word; the first 16
    // describe plain PCM completely.
    WAVEFORMATEX pcm = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    WAVEFORMATEX other = pcm;
    other.nSamplesPerSec = 11025;
    struct Case {
        const char* what;
        const void* format;
        size_t size;
        BOOL same;
    } cases[] = {
        {"the same with its extra-size word", &pcm, sizeof pcm, TRUE},
        {"the same without it", &pcm, 16, TRUE},
        {"an empty description", &pcm, 0, FALSE},
        {"another rate", &other, sizeof other, FALSE},
        {"cut short", &pcm, 8, FALSE},
    };
    // The reference is given as 16 bytes throughout. A size of 18 still matches because its
    // extra-size word is zero, while 8 bytes end before the description is complete and 0 bytes
    // describe nothing.
    for (const Case& c : cases)
        EXPECT_EQ(CConfigPageModem::SameWaveFormat(c.format, c.size, &pcm, 16), c.same) << c.what;
    // A longer description whose extra bytes are not empty is another format.
    BYTE extended[20] = {};
    // Bytes 0 to 17 equal the reference, so the 1 at byte 18 is the one thing that can make the
    // result FALSE.
    memcpy(extended, &pcm, sizeof pcm);
    extended[18] = 1;
    EXPECT_FALSE(CConfigPageModem::SameWaveFormat(extended, sizeof extended, &pcm, 16));
}

// ---- The advanced modem dialog -------------------------------------------------------------

MODEM_PROFILE_RECORD RecordWith(const char* faxDriver, const char* voiceDriver, int silence)
{
    // Starts from the factory profile, so fields not named here hold usable values. The four init
    // strings differ on purpose: a test can tell which one the dialog shows and whether all four
    // were replaced.
    MODEM_PROFILE_RECORD r = {};
    FapiReadProfile(0, 1, &r.Profile, sizeof r.Profile);
    modem::SetField(r.Profile.FaxDriver, 31, faxDriver);
    modem::SetField(r.Profile.VoiceDriver, 31, voiceDriver);
    modem::SetField(r.Profile.Init1, 40, "ATONE");
    modem::SetField(r.Profile.Init2, 40, "ATTWO");
    modem::SetField(r.Profile.Init3, 40, "ATTHREE");
    modem::SetField(r.Profile.Init4, 40, "ATFOUR");
    r.SilenceLevel = silence;
    return r;
}

// Runs the dialog with the steps acting on its window.
INT_PTR RunAdvanced(CAdvancedModemDialog& dialog, std::vector<std::function<bool(HWND)>> steps)
{
    // A step runs when the dialog exists and is enabled, so it waits while a box or a further
    // dialog has disabled it. Steps are copied into their wrappers and run from the dialog's own
    // message loop. One of them has to end the dialog, because DoModal does not return before
    // that.
    std::vector<vltest::UiScript::Step> wrapped;
    for (auto& step : steps)
        wrapped.push_back([step] {
            HWND wnd = Titled(L"高级调制解调器属性");
            return wnd != NULL && IsWindowEnabled(wnd) && step(wnd);
        });
    vltest::UiScript script(wrapped);
    return dialog.DoModal();
}

// These tests build the dialog directly on a record, without sheet or page. SetUp sets the voice
// features back to 2 because the test of the fax-only dialog leaves them at 0.
class AdvancedModem : public ::testing::Test {
protected:
    void SetUp() override
    {
        World();
        SimSetModem(SIM_MODEM_RESET, 0);
        SetConfigOption(CFG_VOICE_FEATURES, 2, 0);
    }
};

TEST_F(AdvancedModem, ShowsTheProfileAndWritesOneInitStringIntoAllFour)
{
    // The driver strings carry codes at their start. In F80 the 8 stands for Class 2.0 and the 0
    // for software flow control; in 15 TI the code is 15 and the rest is a name. Silence level 3
    // is shown as high.
    CAdvancedModemDialog dialog(RecordWith("F80 Class 2.0", "15 TI", 3), NULL);
    EXPECT_EQ(dialog.GetTemplateId(), (UINT)IDD_ADVANCED_MODEM);
    INT_PTR result = RunAdvanced(dialog, {[](HWND wnd) {
        Shot(wnd, "modem-advanced");
        EXPECT_TRUE(vltest::DuplicateMnemonics(wnd).empty());
        EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_ADV_FAX_CLASS)), L"Class 2.0");
        EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_ADV_VOICE_DRIVER)), L"Texas Instruments (US Robotics)");
        EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_ADV_SILENCE)), L"高");
        EXPECT_EQ(ListText(GetDlgItem(wnd, IDC_ADV_VOICE_DRIVER), 0), L"无");
        EXPECT_EQ(ListText(GetDlgItem(wnd, IDC_ADV_VOICE_DRIVER), 13), L"Topic SP3131");
        EXPECT_EQ(SendDlgItemMessageA(wnd, IDC_ADV_VOICE_DRIVER, CB_GETCOUNT, 0, 0), 14);
        EXPECT_TRUE(vltest::IsChecked(wnd, IDC_ADV_FLOW_SOFTWARE));
        EXPECT_EQ(vltest::GetText(wnd, IDC_ADV_INIT), "ATONE");
        EXPECT_EQ(WideText(GetDlgItem(wnd, IDC_ADV_RESET)), L"重置默认值");
        EXPECT_EQ(WideText(GetDlgItem(wnd, IDC_ADV_VOICE_LABEL)), L"语音驱动程序(&V)：");
        EXPECT_EQ(WideText(GetDlgItem(wnd, IDC_ADV_INIT_LABEL)), L"调制解调器初始化字符串(&M)：");
        vltest::ChooseIndex(wnd, IDC_ADV_FAX_CLASS, 1);      // Class 1.0
        vltest::ChooseIndex(wnd, IDC_ADV_VOICE_DRIVER, 1);   // Cirrus Logic
        vltest::ChooseIndex(wnd, IDC_ADV_SILENCE, 0);
        vltest::Click(wnd, IDC_ADV_FLOW_HARDWARE);
        vltest::SetText(wnd, IDC_ADV_INIT, "AT&F1E0");
        vltest::SendKeys(wnd, "{ENTER}");
        return true;
    }});
    ASSERT_EQ(result, IDOK);
    const MODEM_PROFILE_RECORD& r = dialog.GetRecord();
    // Class 1.0 has the digit 7 and hardware flow control the digit 1, hence F71. Only the code is
    // compared, not the name that may follow it.
    EXPECT_EQ(std::string(r.Profile.FaxDriver, 3), "F71");
    EXPECT_EQ(std::string(r.Profile.VoiceDriver, 2), "21");
    EXPECT_EQ(r.SilenceLevel, 0);
    for (const char* init : {r.Profile.Init1, r.Profile.Init2, r.Profile.Init3, r.Profile.Init4})
        EXPECT_EQ(modem::FieldText(init, 40), CString("AT&F1E0"));
}

TEST_F(AdvancedModem, UnknownFaxClassOpensWithNoneAndOkWaitsForOne)
{
    // X is no known class digit, so the list can choose nothing and OK must not store a guess.
    CAdvancedModemDialog dialog(RecordWith("FX0", "02", 2), NULL);
    vltest::MessageBoxRecorder boxes;
    INT_PTR result = RunAdvanced(dialog, {
        [](HWND wnd) {
            EXPECT_EQ(SendDlgItemMessageA(wnd, IDC_ADV_FAX_CLASS, CB_GETCURSEL, 0, 0), CB_ERR);
            // Posted, so that the step returns before the dialog handles OK and brings up its
            // message.
            vltest::PostCommand(wnd, IDOK);
            return true;
        },
        [&](HWND wnd) {
            // Waits until the first OK has been refused; only then is a class chosen and OK tried
            // a second time.
            if (boxes.Boxes().empty())
                return false;
            EXPECT_EQ(boxes.Boxes()[0].wideText, L"所选的传真驱动程序无效。不能保存该设置。");
            EXPECT_EQ(GetFocus(), GetDlgItem(wnd, IDC_ADV_FAX_CLASS));
            vltest::ChooseIndex(wnd, IDC_ADV_FAX_CLASS, 2);
            vltest::PostCommand(wnd, IDOK);
            return true;
        },
    });
    ASSERT_EQ(result, IDOK);
    // Still a single box: the second OK passed without a complaint.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(dialog.GetRecord().Profile.FaxDriver[1], '2');
}

TEST_F(AdvancedModem, UnknownVoiceCodeIsShownAndKeptWithOrWithoutVoiceControls)
{
    // The same unknown code goes through both templates, since the fax-only one has no voice list
    // that could hold it and must carry the field through untouched.
    for (int voice : {2, 0}) {
        SCOPED_TRACE(voice ? "with voice controls" : "fax only");
        SetConfigOption(CFG_VOICE_FEATURES, (unsigned long)voice, 0);
        CAdvancedModemDialog dialog(RecordWith("F11", "99 Future", 1), NULL);
        EXPECT_EQ(dialog.GetTemplateId(), (UINT)(voice ? IDD_ADVANCED_MODEM : IDD_ADVANCED_MODEM_FAX));
        INT_PTR result = RunAdvanced(dialog, {[voice](HWND wnd) {
            if (voice)
                EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_ADV_VOICE_DRIVER)), L"未知的语音驱动程序 (99)");
            else
                EXPECT_EQ(GetDlgItem(wnd, IDC_ADV_VOICE_DRIVER), (HWND)NULL);
            vltest::PostCommand(wnd, IDOK);
            return true;
        }});
        ASSERT_EQ(result, IDOK);
        // All nine characters are compared, so the text behind the code 99 must survive as well as
        // the code.
        EXPECT_EQ(std::string(dialog.GetRecord().Profile.VoiceDriver, 9), "99 Future");
        EXPECT_EQ(dialog.GetRecord().SilenceLevel, 1);
    }
}

TEST_F(AdvancedModem, ResetTakesTheModemDefaultsAndEscapeChangesNothing)
{
    // Class digit 2, voice code 15 and the init string ATONE all differ from the modem's defaults,
    // so the second step can see that the reset replaced them.
    const MODEM_PROFILE_RECORD given = RecordWith("F28", "15", 3);
    CAdvancedModemDialog dialog(given, NULL);
    INT_PTR result = RunAdvanced(dialog, {
        [](HWND wnd) {
            vltest::Click(wnd, IDC_ADV_RESET);
            return true;
        },
        [](HWND wnd) {
            EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_ADV_FAX_CLASS)), L"Class 1");
            EXPECT_EQ(Selected(GetDlgItem(wnd, IDC_ADV_VOICE_DRIVER)), L"Rockwell");
            EXPECT_EQ(vltest::GetText(wnd, IDC_ADV_INIT), "AT&F");
            EXPECT_TRUE(vltest::IsChecked(wnd, IDC_ADV_FLOW_HARDWARE));
            vltest::SendKeys(wnd, "{ESC}");
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ModemPage, AdvancedSettingsReachTheScratchSlotAndTheStoreOnOk)
{
    // Differs from the 1 chosen in the dialog; the silence level is what this option stores, so it
    // must change from 2 to 1 on OK.
    SetConfigOption(CFG_MODEM_PROFILE_VALUE, 2, 0);
    Open();
    {
        vltest::UiScript script({[] {
            HWND wnd = Titled(L"高级调制解调器属性");
            if (wnd == NULL || !IsWindowEnabled(wnd))
                return false;
            vltest::ChooseIndex(wnd, IDC_ADV_FAX_CLASS, 3);
            vltest::ChooseIndex(wnd, IDC_ADV_SILENCE, 1);
            vltest::SetText(wnd, IDC_ADV_INIT, "ATX4");
            vltest::PostCommand(wnd, IDOK);
            return true;
        }});
        vltest::Click(pageWnd, IDC_MODEM_ADVANCED);
    }
    EXPECT_TRUE(page->IsProfileChanged());
    // Read before the sheet closes, while slot 100 still holds the page's copy. It serves as the
    // reference for the driver strings in the store below.
    const FAPI_MODEM_PROFILE scratch = ReadSlot(100);
    EXPECT_EQ(scratch.FaxDriver[1], '8');
    EXPECT_EQ(modem::FieldText(scratch.Init4, 40), CString("ATX4"));
    // OK in the advanced dialog changes the scratch slot alone. The store and its counter wait for
    // OK on the sheet.
    EXPECT_FALSE(SettingsCounterMoved());
    Close(PSBTN_OK);
    EXPECT_EQ(ReadSlot(0).FaxDriver[1], '8') << "the page's profile is the active one";
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_MODEM_INIT, 0)), "ATX4");
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_FAX_DRIVER, 0)), std::string(scratch.FaxDriver));
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_VOICE_DRIVER, 0)), std::string(scratch.VoiceDriver));
    EXPECT_EQ(GetConfigOption(CFG_MODEM_PROFILE_VALUE, 0), 1u);
    EXPECT_TRUE(SettingsCounterMoved());
}

TEST_F(ModemPage, RingCommandsStoredFromACancelledAdvancedDialogStayInTheActiveProfile)
{
    SetConfigOption(CFG_RING_SERVICES, 1, 0);
    SetConfigOption(CFG_DISTINCTIVE_RING_ON_ANSWER, 1, 0);
    SetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, "AT#OLD", 0);
    Open();
    {
        vltest::UiScript script({
            [] {
                HWND wnd = Titled(L"高级调制解调器属性");
                if (wnd == NULL || !IsWindowEnabled(wnd))
                    return false;
                // The ring dialog is modal, so a direct click would not return until it closed and
                // the next step could never reach it; the click is posted instead.
                vltest::PostClick(wnd, IDC_ADV_DISTINCTIVE_RING);
                return true;
            },
            [] {
                HWND wnd = Titled(L"特殊的分拨/Caller ID");
                if (wnd == NULL || !IsWindowEnabled(wnd))
                    return false;
                vltest::SetText(wnd, 3321, "AT#NEW");
                vltest::SendKeys(wnd, "{ENTER}");
                return true;
            },
            [] {
                HWND wnd = Titled(L"高级调制解调器属性");
                // The advanced dialog must be enabled again and the ring dialog gone, or the
                // Escape key could go to the wrong window.
                if (Titled(L"特殊的分拨/Caller ID") != NULL || wnd == NULL || !IsWindowEnabled(wnd))
                    return false;
                vltest::SendKeys(wnd, "{ESC}");
                return true;
            },
        });
        vltest::Click(pageWnd, IDC_MODEM_ADVANCED);
    }
    // The ring dialog writes to the store and to slot 0 as soon as it is accepted, so Escape in
    // the dialog below does not take the command back.
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0)), "AT#NEW");
    EXPECT_STREQ(ReadSlot(0).DistinctiveRingInit, "AT#NEW");
    EXPECT_FALSE(page->IsProfileChanged());
    // Leaving the page makes its copy the active profile: the new command stays.
    LeavePage();
    // Leaving the page writes its whole profile to slot 0. The page's copy must have taken up the
    // new command, or this write would undo it.
    EXPECT_STREQ(ReadSlot(0).DistinctiveRingInit, "AT#NEW");
}

TEST_F(ModemPage, InAWizardThePageOffersBackAndNext)
{
    // Built by hand instead of with Open, since wizard mode has to be set before Create and the
    // modem page comes second, so that there is a page to go back to.
    sheet = new CPropertySheet("Modem");
    sheet->SetWizardMode();
    other = new CPropertyPage(kOtherPage);
    page = new CConfigPageModem;
    sheet->AddPage(other);
    sheet->AddPage(page);
    ASSERT_TRUE(sheet->Create());
    vltest::Pump();
    Press(PSBTN_NEXT);
    // Read after Next, because the second page has no window until it is first shown.
    pageWnd = page->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(pageWnd));
    // 0x3023 is the sheet's Back button and 0x3024 its Next button. Next must be enabled although
    // the modem page is the last one here.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet->m_hWnd, 0x3023)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet->m_hWnd, 0x3024)));
}

// ---- Keyboard and texts --------------------------------------------------------------------

TEST_F(ModemPage, TabOrderFollowsThePage)
{
    Open();
    const std::vector<HWND> stops = vltest::TabStops(pageWnd);
    std::vector<int> ids;
    for (HWND stop : stops)
        ids.push_back(GetDlgCtrlID(stop));
    // The ids stand in the order in which Tab visits them, so moving a control in the template
    // without moving it here fails the test.
    EXPECT_EQ(ids, (std::vector<int>{IDC_MODEM_LIST, IDC_MODEM_ADVANCED, IDC_MODEM_SEND_SPEED, IDC_MODEM_RECEIVE_SPEED,
                                     IDC_MODEM_SPEAKER, IDC_MODEM_VOLUME, IDC_MODEM_LOCATION, IDC_MODEM_DIALING,
                                     IDC_MODEM_DIAL_AS_TYPED}));
    // The whole sheet is searched, because the page's access keys share the window with those of
    // the sheet's own buttons.
    EXPECT_TRUE(vltest::DuplicateMnemonics(sheet->m_hWnd).empty());
}

TEST(ModemTexts, EveryTextFits)
{
    // An empty description means that no misfit was found; comparing with it makes a failure print
    // the texts concerned. The cast gives the null argument its pointer type.
    EXPECT_EQ(vltest::DescribeMisfits(vltest::FindTextMisfits((const char*)NULL)), "");
}

}  // namespace
