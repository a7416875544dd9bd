// The configuration sheet and its answer, notification, user and fax pages on a store of the
// test's own: every page's settings shown as stored, changed through the real controls and
// read back from the store (the Run value with the system's registry tool), Cancel, the
// wizard, the saved place, the keyboard, the sound tests, and the host program that runs the
// sheet in a process of its own.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <functional>
#include <string>
#include <vector>

#include "cfgids.h"
#include "configpages.h"
#include "configsheet.h"
#include "modemres.h"
#include "guitest.h"
#include "hostrun.h"
#include "modalscript.h"
#include "otherprocess.h"
#include "pcuitest.h"
#include "playlistdlg.h"
#include "prodids.h"
#include "resource.h"
#include "simapi.h"
#include "smallvolume.h"
#include "taskbar.h"
#include "testfiles.h"
#include "textfit.h"
#include "uiscript.h"
#include "utilshell.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

// Control ids of the property sheet's own Apply, Back, Next and Finish buttons, for looking their
// windows up with GetDlgItem. They are a different set from the PSBTN_ values that Press sends.
const int kApplyButton = 0x3021, kBackButton = 0x3023, kNextButton = 0x3024, kFinishButton = 0x3025;
const char kRunKeyPath[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kProgramDir[] = "C:\\Program Files\\Vellora Test\\";

using pcuitest::FindShown;
using pcuitest::Shot;
using pcuitest::Titled;
using pcuitest::World;
using pcuitest::ListText;
using pcuitest::Selected;
using pcuitest::WideText;

// A sound list's entry (the list's own procedure is the framework's ANSI one).
std::wstring SoundEntry(HWND list, int index)
{
    // The entry is read through the list's C++ object, so this works for a sheet created inside
    // the test process. FromHandlePermanent finds no object for a window of the host process, and
    // the text then comes back empty.
    CSoundList* sounds = dynamic_cast<CSoundList*>(CWnd::FromHandlePermanent(list));
    return sounds != nullptr ? sounds->GetEntryTextW(index) : L"";
}
std::wstring SelectedSound(HWND list) { return SoundEntry(list, (int)SendMessageA(list, CB_GETCURSEL, 0, 0)); }

// The Run value as the system's registry tool reads it; "" when it is not there.
std::string RunValue()
{
    // The value is read by another program and not through the library under test, so a wrong
    // write cannot be hidden by an equally wrong read. The value name is spelled out here, while
    // RemoveRunValue uses CConfigPageAnswer::kRunValue; the two have to stay the same name.
    const std::string out = vltest::RunProgram(std::string("reg.exe query \"") + kRunKeyPath + "\" /v \"LineSteward 4.5\"");
    const size_t at = out.find("REG_SZ");
    if (at == std::string::npos)
        return "";
    // Skips the six letters of REG_SZ and the blanks after them, then takes the rest of the line.
    // A line ending in `REG_SZ    "C:\VL\a.exe" /autoload` gives `"C:\VL\a.exe" /autoload`, with
    // the quotes that belong to the data.
    const size_t start = out.find_first_not_of(" \t", at + 6);
    const size_t end = out.find_first_of("\r\n", start);
    return start == std::string::npos ? "" : out.substr(start, end - start);
}

void RemoveRunValue()
{
    // Opens the key without creating it. When the key or the value is absent nothing happens, so
    // SetUp and TearDown can both call this without a check.
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CConfigPageAnswer::kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, CConfigPageAnswer::kRunValue);
        RegCloseKey(key);
    }
}

// A user's change of a control.
enum Action { kClick, kType, kChoose };

// One row of a page test: what the store holds before, what the user does, and what the store must
// hold after Apply. The same rows drive StoreBefore, MakeChanges and ExpectStored. A non-null
// beforeText or afterText marks a string setting, and rows that leave the two out are options
// compared by before and after.
struct Change {
    const char* what;
    int control;
    Action action;
    const char* input;      // text typed, or the index chosen
    int setting;            // option or string id
    unsigned long before;   // option stored before (strings: beforeText)
    unsigned long after;
    const char* beforeText = nullptr;
    const char* afterText = nullptr;
};

// Runs one sheet at a time, modeless, inside the test process. A test fills the store, calls Open,
// works on the windows that Show returns, and ends with Close, after which it may Open again. Open
// overwrites the sheet pointer, so a Close has to come between two Opens.
class ConfigSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own store must exist before anything is written, so this call precedes the
        // settings below.
        World();
        RemoveRunValue();
        SetConfigString(CFGSTR_PROGRAM_DIR, kProgramDir, 0);
        // A command that starts and ends at once. With a path that cannot be started the host
        // program puts up a warning box first, which HostWarnsWhenTheLineStewardCannotBeStarted
        // checks.
        SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
        SetConfigOption(CFG_VOICE_FEATURES, 2, 0);
        // Drops the place saved by an earlier sheet, since closing a sheet stores one. Without
        // this a test's window position would depend on which test ran before it.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(pcuitest::OwnWorld::kConfigRoot) + "\\" + CConfigSheet::kPositionKey).c_str());
        SimSetModem(SIM_MODEM_RESET, 0);
        SimSetModem(SIM_MODEM_DEVICES, 2);
        SimSetState(1, FAPI_STATE_READY);
        // Takes the baseline of the settings counter that SettingsCounterMoved compares with.
        // Writing the store directly after this point does not count as movement: the Cancel test
        // stores four settings after SetUp and still expects the counter to be unmoved.
        FaxStatusUpdated(2, &stamp);
        beeps.clear();
        // Replaces the real beep with a recorder of tick counts, so the sound tests can count the
        // beeps and measure the gap between them.
        CSoundList::s_pfnBeep = &RecordBeep;
    }
    void TearDown() override
    {
        // Close does nothing when the test already closed its sheet. When a failed assertion left
        // the test early, this is what destroys the window and frees the object.
        Close(PSBTN_CANCEL);
        RemoveRunValue();
        SimSetModem(SIM_MODEM_RESET, 0);
    }

    // Creates the sheet modeless so that the test keeps control of the message flow. A failed
    // assertion here returns from Open and not from the calling test; the sheet object is then
    // still held and TearDown deletes it.
    void Open(bool wizard = false)
    {
        sheet = new CConfigSheet("Vellora Liaison", NULL, wizard);
        ASSERT_TRUE(sheet->Create());
        vltest::Pump();
    }
    void Press(int button)
    {
        if (sheet && IsWindow(sheet->m_hWnd)) {
            // The macro posts its message instead of sending it, so the press has no effect until
            // Pump has run. A caller can look at the outcome as soon as Press returns.
            PropSheet_PressButton(sheet->m_hWnd, button);
            vltest::Pump();
        }
    }
    void Close(int button)
    {
        if (!sheet)
            return;
        Press(button);
        // A modeless sheet's window can outlive its button, and a refused OK leaves it open on
        // purpose. It is destroyed here in that case, before its C++ object is deleted.
        if (IsWindow(sheet->m_hWnd))
            sheet->DestroyWindow();
        delete sheet;
        sheet = nullptr;
    }
    // Shows page index and answers its window.
    HWND Show(int index)
    {
        // A property sheet creates a page's window when the page is first shown. Selecting the
        // page first is therefore what makes the returned m_hWnd valid and what makes the page
        // read its settings.
        SendMessageA(sheet->m_hWnd, PSM_SETCURSEL, (WPARAM)index, 0);
        vltest::Pump();
        return sheet->GetConfigPage(index)->m_hWnd;
    }
    // Turns the current page's window into its index, or gives -1 when the sheet has no current
    // page.
    int CurrentIndex()
    {
        HWND page = (HWND)SendMessageA(sheet->m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
        return page ? (int)SendMessageA(sheet->m_hWnd, PSM_HWNDTOINDEX, (WPARAM)page, 0) : -1;
    }
    bool SettingsCounterMoved()
    {
        // Passes a copy, so whatever the call stores there leaves the baseline alone and a test
        // can ask more than once against the same starting point.
        DWORD now = stamp;
        return FaxStatusUpdated(2, &now) != 0;
    }
    bool ApplyEnabled() { return IsWindowEnabled(GetDlgItem(sheet->m_hWnd, kApplyButton)) != FALSE; }

    void StoreBefore(const std::vector<Change>& changes)
    {
        for (const Change& c : changes) {
            // A string row is stored when it gives a beforeText, even an empty one. A row without
            // one is stored as an option if its id is an option id, and a string id without a text
            // is left as the store has it.
            if (c.beforeText)
                SetConfigString(c.setting, c.beforeText, 0);
            else if (CfgIsOptionId(c.setting))
                SetConfigOption(c.setting, c.before, 0);
        }
    }
    // Makes every change on the page: each marks the page modified and enables Apply.
    void MakeChanges(int index, const std::vector<Change>& changes)
    {
        HWND page = Show(index);
        ASSERT_TRUE(IsWindow(page));
        CPropertyPage* object = sheet->GetConfigPage(index);
        // Opening and showing the page must not mark it modified; filling the controls could
        // otherwise enable Apply without any action by the user.
        EXPECT_FALSE(object->IsModified()) << "nothing changed yet";
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            // Clears the mark left by the previous row. Without this the first change would make
            // the checks below pass for the later rows, even if one of those controls never
            // reported its change.
            object->SetModified(FALSE);
            if (c.action == kClick)
                vltest::Click(page, c.control);
            else if (c.action == kType)
                vltest::SetText(page, c.control, c.input);
            else
                ASSERT_TRUE(vltest::ChooseIndex(page, c.control, atoi(c.input)));
            EXPECT_TRUE(object->IsModified());
            EXPECT_TRUE(ApplyEnabled());
        }
    }
    void ExpectStored(const std::vector<Change>& changes)
    {
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            // Here afterText alone decides between text and number. A string row with a null
            // afterText is compared as an option, so its text needs a check of its own, as the
            // notification page test does for the sound.
            if (c.afterText)
                EXPECT_EQ(std::string(GetConfigString(c.setting, 0)), c.afterText);
            else
                EXPECT_EQ(GetConfigOption(c.setting, 0), c.after);
        }
    }

    static void RecordBeep() { beeps.push_back(GetTickCount()); }
    // Shared by the whole class because the recorder is a plain function pointer with no object to
    // write to. SetUp empties it, and the double-beep test empties it again before each page.
    static inline std::vector<DWORD> beeps;

    CConfigSheet* sheet = nullptr;
    DWORD stamp = 0;
};

// A folder of wave files for the sound lists.
std::string SoundFolder()
{
    const std::string folder = World().engine + "Sounds\\";
    CreateDirectoryA(folder.c_str(), NULL);
    vltest::WriteText(folder + "Bell.wav", vltest::PcmWave(300));
    vltest::WriteText(folder + "Chime.wav", vltest::PcmWave(300));
    return folder;
}

// ---- The sheet ---------------------------------------------------------------------------------

TEST_F(ConfigSheet, FivePagesInOrderWithTheirTemplatesAndTitles)
{
    Open();
    HWND tabs = (HWND)SendMessageA(sheet->m_hWnd, PSM_GETTABCONTROL, 0, 0);
    ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 5);
    const wchar_t* titles[] = {L"应答", L"通知", L"用户", L"传真", L"调制解调器"};
    const int templates[] = {1017, 133, 1018, 1019, 1014};
    const char* shots[] = {"config-answer", "config-announce", "config-user", "config-fax", "config-modem"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        wchar_t text[64] = L"";
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        // Read with the wide message because the titles are Chinese and would depend on the code
        // page in an ANSI read.
        SendMessageW(tabs, TCM_GETITEMW, (WPARAM)i, (LPARAM)&item);
        EXPECT_EQ(std::wstring(text), titles[i]);
        // The template is named by resource number, so the pointer field holds the number itself
        // and can be compared after the cast.
        EXPECT_EQ((UINT)(UINT_PTR)sheet->GetConfigPage(i)->m_psp.pszTemplate, (UINT)templates[i]);
        HWND page = Show(i);
        EXPECT_TRUE(IsWindowVisible(page));
        Shot(sheet->m_hWnd, shots[i]);
    }
    // The window property holds a copy of its name while the sheet is open; the sheet has
    // its icon.
    const CString name = CConfigSheet::PropertyName();
    EXPECT_EQ(name, "ConfigUIProperty" + GetProductString(PROD_IDENTITY_CODE));
    HANDLE block = GetPropA(sheet->m_hWnd, name);
    ASSERT_NE(block, (HANDLE)NULL);
    const char* copy = (const char*)GlobalLock(block);
    EXPECT_STREQ(copy, (const char*)name);
    GlobalUnlock(block);
    EXPECT_NE(SendMessageA(sheet->m_hWnd, WM_GETICON, ICON_BIG, 0), 0);
    // The handle is copied first, because Close deletes the sheet object and with it the member
    // that holds the handle.
    HWND wnd = sheet->m_hWnd;
    Close(PSBTN_CANCEL);
    EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(ConfigSheet, WizardButtonsByPageAndFinishWritesEveryPage)
{
    SetConfigOption(CFG_AUTO_ANSWER, 0, 0);
    SetConfigOption(CFG_FLASH_SCROLL_LOCK, 0, 0);
    Open(true);
    // The expected state of Back, Next and Finish on each of the five pages: no Back on the first,
    // Finish on the last alone. Only Back and Finish are compared below; that Next works is shown
    // by the page index advancing.
    struct Step {
        bool back, next, finish;
    } steps[] = {{false, true, false}, {true, true, false}, {true, true, false}, {true, true, false}, {true, false, true}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            Press(PSBTN_NEXT);
        vltest::Pump();
        EXPECT_EQ(CurrentIndex(), i);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(sheet->m_hWnd, kBackButton)) != FALSE, steps[i].back);
        HWND finish = GetDlgItem(sheet->m_hWnd, kFinishButton);
        EXPECT_EQ(finish != NULL && IsWindowVisible(finish) && IsWindowEnabled(finish), steps[i].finish);
        // One setting is changed on each of the first two pages. Both must still be unwritten when
        // the last page is reached, and both must be stored after Finish, which shows that pages
        // left behind are applied too.
        if (i == 0) {
            vltest::Click(sheet->GetConfigPage(0)->m_hWnd, IDC_ANS_AUTO_ANSWER);
            Shot(sheet->m_hWnd, "config-wizard-first");
        }
        if (i == 1)
            vltest::Click(sheet->GetConfigPage(1)->m_hWnd, IDC_ANN_FLASH_SCROLL_LOCK);
    }
    Shot(sheet->m_hWnd, "config-wizard-last");
    // The framework's wizard ends with Finish; ConfigureProgram then applies the pages.
    EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), 0u) << "nothing is written before Finish";
    Press(PSBTN_FINISH);
    // The test takes the part of ConfigureProgram here and applies the pages itself once Finish
    // has ended the wizard.
    sheet->ApplyPages();
    EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_FLASH_SCROLL_LOCK, 0), 1u);
    EXPECT_TRUE(SettingsCounterMoved());
}

TEST_F(ConfigSheet, SavedPlaceIsUsedUnlessTheCaptionIsOffTheScreenOrItIsAWizard)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The places are stored just inside or just outside the point where a part of the caption is
    // still on the screen. At x = -200 and y = cy - 5 a strip of the caption remains visible, so
    // the place is used; at x = cx + 10 nothing of it does.
    struct Case {
        const char* what;
        bool wizard;
        long x, y;
        bool savedUsed;
    } cases[] = {
        {"on the screen", false, 40, 30, true},
        {"caption partly on the screen", false, -200, cy - 5, true},
        {"caption off to the right", false, cx + 10, 30, false},
        {"caption above the screen", false, 40, -200, false},
        {"wizard", true, 40, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative coordinate goes into the store as an unsigned number and has to come back
        // signed: -200 is stored as 0xFFFFFF38 and read as -200 again after the cast to long.
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, CConfigSheet::kPositionKey, "XOrigin", (unsigned long)c.x);
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, CConfigSheet::kPositionKey, "YOrigin", (unsigned long)c.y);
        Open(c.wizard);
        RECT r = {};
        GetWindowRect(sheet->m_hWnd, &r);
        if (c.savedUsed) {
            EXPECT_EQ(r.left, c.x);
            EXPECT_EQ(r.top, c.y);
        } else {
            // Centred: on the screen for the wizard, on the work area otherwise.
            EXPECT_NEAR(r.left, (cx - (r.right - r.left)) / 2, 2);
            // The vertical tolerance is wide because the centre of the work area lies off the
            // centre of the screen by half the height of a taskbar: 20 pixels for one that is 40
            // high.
            EXPECT_NEAR(r.top + (r.bottom - r.top) / 2, cy / 2, 40);
        }
        // The place is saved on close, in wizard mode too.
        SetWindowPos(sheet->m_hWnd, NULL, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The sheet was moved to 33, 44, which is none of the places in the table, so finding
        // these numbers afterwards shows that closing wrote them. Cancel is enough for this; the
        // place is not one of the pages' settings.
        Close(PSBTN_CANCEL);
        EXPECT_EQ((long)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, CConfigSheet::kPositionKey, "XOrigin", 0), 33);
        EXPECT_EQ((long)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, CConfigSheet::kPositionKey, "YOrigin", 0), 44);
    }
}

// ---- The answer page ---------------------------------------------------------------------------

TEST_F(ConfigSheet, AnswerPageShowsTheStoreAndApplyWritesTheControls)
{
    const std::string sounds = SoundFolder();
    const std::string chime = sounds + "Chime.wav";
    // Each row's stored value differs from its result, so a control that was never read or never
    // written fails. The ring sound starts as a file, and choosing the double beep leaves the bare
    // folder path, with its backslash, in the store.
    const std::vector<Change> changes = {
        {"answer automatically", IDC_ANS_AUTO_ANSWER, kClick, "", CFG_AUTO_ANSWER, 1, 0},
        {"rings", IDC_ANS_RINGS, kType, "7", CFG_RINGS_TO_ANSWER, 2, 7},
        {"toll saver", IDC_ANS_TOLL_SAVER, kClick, "", CFG_TOLL_SAVER, 0, 1},
        {"screen calls", IDC_ANS_SCREEN_CALLS, kClick, "", CFG_SCREEN_CALLS, 1, 0},
        {"pop up", IDC_ANS_RING_POPUP, kClick, "", CFG_RING_POPUP, 0, 1},
        {"ring sound on", IDC_ANS_RING_SOUND_ON, kClick, "", CFG_RING_SOUND_ON, 1, 0},
        {"ring sound: the double beep", IDC_ANS_RING_SOUND, kChoose, "0", CFGSTR_RING_SOUND, 0, 0, chime.c_str(),
         sounds.c_str()},
        {"start at log-on", IDC_ANS_START_AT_LOGON, kClick, "", CFG_START_AT_LOGON, 0, 1},
    };
    StoreBefore(changes);
    Open();
    HWND page = Show(0);
    // The check box follows the Run value in the registry and not the stored option, which
    // ReadStartAtLogon decides.
    EXPECT_FALSE(vltest::IsChecked(page, IDC_ANS_START_AT_LOGON)) << "no Run value";
    EXPECT_TRUE(vltest::IsChecked(page, IDC_ANS_AUTO_ANSWER));
    EXPECT_EQ(vltest::GetText(page, IDC_ANS_RINGS), "2");
    EXPECT_EQ(SelectedSound(GetDlgItem(page, IDC_ANS_RING_SOUND)), L"Chime");
    EXPECT_EQ(SoundEntry(GetDlgItem(page, IDC_ANS_RING_SOUND), 0), L"（双蜂鸣）");
    // The spin control answers with its upper limit in the low word and the lower limit in the
    // high word, so this is the range 1 to 8. The 9 refused in
    // ValuesOutsideTheRangesAreRefusedAndThePageStays is the first value beyond it.
    EXPECT_EQ(SendMessageA(GetDlgItem(page, IDC_ANS_RINGS_SPIN), UDM_GETRANGE, 0, 0), MAKELONG(8, 1));
    MakeChanges(0, changes);
    Press(PSBTN_APPLYNOW);
    ExpectStored(changes);
    EXPECT_TRUE(SettingsCounterMoved());
    // The program path has to be in quotation marks because the program folder contains spaces.
    EXPECT_EQ(RunValue(), std::string("\"") + kProgramDir + "VLStwd32.exe\" /autoload");
    Close(PSBTN_CANCEL);

    // The double beep keeps the folder: the list opens there again. Turned off, the Run
    // value goes.
    Open();
    page = Show(0);
    // The stored string is now a folder with no file name. The list selects the double beep at
    // index 0 and still finds the two files, which makes three entries.
    EXPECT_EQ(SendMessageA(GetDlgItem(page, IDC_ANS_RING_SOUND), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(GetDlgItem(page, IDC_ANS_RING_SOUND), CB_GETCOUNT, 0, 0), 3);
    EXPECT_TRUE(vltest::IsChecked(page, IDC_ANS_START_AT_LOGON));
    vltest::Click(page, IDC_ANS_START_AT_LOGON);
    vltest::MessageBoxRecorder boxes;
    // OK has to remove the Run value without any message. The recorder must exist before the
    // button is pressed to catch a box that appears during it.
    Close(PSBTN_OK);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(RunValue(), "");
    EXPECT_EQ(GetConfigOption(CFG_START_AT_LOGON, 0), 0u);
}

TEST_F(ConfigSheet, StartAtLogOnOverwritesTheRunValueAndReportsARunKeyThatCannotBeWritten)
{
    // An old value of another folder is replaced with the current program folder.
    HKEY run = NULL;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, CConfigPageAnswer::kRunKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &run, NULL),
              ERROR_SUCCESS);
    const char old[] = "C:\\OLD\\VLStwd32.exe /autoload";
    // The size includes the terminating null, as the registry expects for a string value.
    RegSetValueExA(run, CConfigPageAnswer::kRunValue, 0, REG_SZ, (const BYTE*)old, sizeof old);
    Open();
    EXPECT_TRUE(vltest::IsChecked(Show(0), IDC_ANS_START_AT_LOGON));
    Close(PSBTN_OK);
    EXPECT_EQ(RunValue(), std::string("\"") + kProgramDir + "VLStwd32.exe\" /autoload");

    // A Run key that refuses values: the failure is reported, the other settings are written.
    // The key's access list comes back however the test ends.
    struct Restore {
        // Takes over the open Run key: its destructor writes the saved access list back and then
        // closes the handle. Access rights are checked when a key is opened, so this handle,
        // opened with full access, still works while new opens are refused.
        HKEY key;
        std::vector<BYTE> before = std::vector<BYTE>(4096);
        ~Restore()
        {
            RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, (PSECURITY_DESCRIPTOR)before.data());
            RegCloseKey(key);
        }
    } restore = {run};
    // Goes in as the size of the buffer and comes out as the size of the descriptor, hence a
    // variable.
    DWORD size = (DWORD)restore.before.size();
    ASSERT_EQ(RegGetKeySecurity(run, DACL_SECURITY_INFORMATION, restore.before.data(), &size), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR denied;
    InitializeSecurityDescriptor(&denied, SECURITY_DESCRIPTOR_REVISION);
    BYTE aclBuffer[256];
    ACL* acl = (ACL*)aclBuffer;
    InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = NULL;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    // Everyone may read the key and change its access list but not set values. Reading must stay
    // possible, since the sheet shows its check box from the Run value.
    AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | WRITE_DAC | READ_CONTROL, everyone);
    // The descriptor keeps a pointer to the access list and does not copy it, so the buffer has to
    // stay in place until RegSetKeySecurity has been called.
    SetSecurityDescriptorDacl(&denied, TRUE, acl, FALSE);
    ASSERT_EQ(RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, &denied), ERROR_SUCCESS);
    HKEY probe = NULL;
    // Tries the same kind of open that a writer needs. Some systems store the access list without
    // enforcing it; the failure cannot be brought about there, and the test is skipped at the end
    // instead of failing.
    const bool refused = RegOpenKeyExA(HKEY_LOCAL_MACHINE, CConfigPageAnswer::kRunKey, 0, KEY_SET_VALUE, &probe) != ERROR_SUCCESS;
    if (probe)
        RegCloseKey(probe);
    if (refused) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(on ? "writing" : "removing");
            SetConfigOption(CFG_AUTO_ANSWER, 0, 0);
            Open();
            HWND page = Show(0);
            // The old Run value cannot be removed while the key refuses writes, so the box opens
            // checked in both rounds. The click is needed only in the round that removes the
            // value; in the other one OK writes the value again even though nothing changed.
            if (vltest::IsChecked(page, IDC_ANS_START_AT_LOGON) != on)
                vltest::Click(page, IDC_ANS_START_AT_LOGON);
            vltest::Click(page, IDC_ANS_AUTO_ANSWER);
            vltest::MessageBoxRecorder boxes;
            Close(PSBTN_OK);
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].wideText, L"错误");
            EXPECT_EQ(boxes.Boxes()[0].wideCaption, L"配置错误");
            // The failure with the Run key must not stop the rest of the page: automatic
            // answering, stored as 0 and clicked on, has to arrive as 1.
            EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), 1u);
        }
    }
    FreeSid(everyone);
    if (!refused)
        GTEST_SKIP() << "this system does not enforce the key's access list";
}

TEST_F(ConfigSheet, StartAtLogOnShowsOnlyForARunValueItCanRead)
{
    // Longer than the 260 bytes the page can read, so it counts as no value although it is a
    // proper string.
    const std::string tooLong(300, 'x');
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        bool shown;
    } cases[] = {
        {"a command", REG_SZ, "C:\\VL\\VLStwd32.exe /autoload", true},
        {"\"empty\" in any case", REG_SZ, "EMPTY", false},
        {"longer than 260 bytes", REG_SZ, tooLong, false},
        {"not a string", REG_DWORD, std::string("\1\0\0\0", 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY run = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, CConfigPageAnswer::kRunKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &run, NULL),
                  ERROR_SUCCESS);
        // A string is stored with its terminating null and the number without one: EMPTY takes six
        // bytes and the number four.
        RegSetValueExA(run, CConfigPageAnswer::kRunValue, 0, c.type, (const BYTE*)c.data.c_str(),
                       (DWORD)c.data.size() + (c.type == REG_SZ ? 1 : 0));
        RegCloseKey(run);
        // Asks the reading function directly first and then the opened page, so a failure tells
        // whether the rule or the display is wrong.
        EXPECT_EQ(CConfigPageAnswer::ReadStartAtLogon(), c.shown);
        Open();
        EXPECT_EQ(vltest::IsChecked(Show(0), IDC_ANS_START_AT_LOGON), c.shown);
        Close(PSBTN_CANCEL);
    }
}

TEST_F(ConfigSheet, WithoutVoiceFeaturesTollSaverAndScreeningAreHiddenAndKept)
{
    // SetUp turns the voice features on, so they are taken away here before the sheet opens.
    SetConfigOption(CFG_VOICE_FEATURES, 0, 0);
    SetConfigOption(CFG_TOLL_SAVER, 1, 0);
    SetConfigOption(CFG_SCREEN_CALLS, 1, 0);
    Open();
    HWND page = Show(0);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_ANS_TOLL_SAVER)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_ANS_SCREEN_CALLS)));
    Shot(sheet->m_hWnd, "config-answer-fax-only");
    // The page's own copy of the two is off: OK must not write it.
    static_cast<CConfigPageAnswer*>(sheet->GetConfigPage(0))->m_bTollSaver = 0;
    static_cast<CConfigPageAnswer*>(sheet->GetConfigPage(0))->m_bScreenCalls = 0;
    HWND announce = Show(1);
    EXPECT_EQ(WideText(GetDlgItem(announce, IDC_ANN_GROUP)), L"通知新传真");
    Shot(sheet->m_hWnd, "config-announce-fax-only");
    Close(PSBTN_OK);
    // Both options were stored as 1 and the page's copies were set to 0. A value of 0 here would
    // mean that OK wrote settings the user had no control for.
    EXPECT_EQ(GetConfigOption(CFG_TOLL_SAVER, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_SCREEN_CALLS, 0), 1u);
}

// ---- Values the pages cannot show ----------------------------------------------------------------

TEST_F(ConfigSheet, OutOfRangeValuesOpenWithDefaultsAndStayUntilChanged)
{
    // Thirty characters against the edit's limit of 20. The page shows such a station id as empty
    // instead of cutting it, and must leave the stored text alone.
    const std::string longText(30, 'X');
    struct Case {
        int setting;
        unsigned long stored;
        int page, control;
        const char* shown;  // the edit's text, or for the page size the entry
    } cases[] = {
        {CFG_RINGS_TO_ANSWER, 99, 0, IDC_ANS_RINGS, "4"},
        {CFG_NEW_ITEM_SOUND_REPEAT, 0, 1, IDC_ANN_REPEAT, "5"},
        {CFG_SEND_RETRIES, 20, 3, IDC_FAX_RETRIES, "3"},
        {CFG_RETRY_DELAY, 0xFFFFFFFF, 3, IDC_FAX_DELAY, "5"},
        {CFG_PAGE_SIZE, 7, 3, IDC_FAX_PAGE_SIZE, nullptr},
    };
    for (const Case& c : cases)
        SetConfigOption(c.setting, c.stored, 0);
    SetConfigString(CFGSTR_STATION_ID, longText.c_str(), 0);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        HWND page = Show(c.page);
        if (c.shown)
            EXPECT_EQ(vltest::GetText(page, c.control), c.shown);
        else
            EXPECT_EQ(Selected(GetDlgItem(page, c.control)), L"信纸");
    }
    EXPECT_EQ(vltest::GetText(Show(2), IDC_USR_STATION_ID), "");
    // OK is pressed with the defaults on display. A page that simply wrote its controls would
    // replace 99 rings with 4; what is stored has to stay because the user changed nothing.
    Close(PSBTN_OK);
    for (const Case& c : cases)
        EXPECT_EQ(GetConfigOption(c.setting, 0), c.stored) << c.setting << " was not changed by the user";
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_STATION_ID, 0)), longText);

    // Changed by the user, they are written.
    Open();
    vltest::SetText(Show(0), IDC_ANS_RINGS, "6");
    vltest::SetText(Show(2), IDC_USR_STATION_ID, "STATION 1");
    Close(PSBTN_OK);
    EXPECT_EQ(GetConfigOption(CFG_RINGS_TO_ANSWER, 0), 6u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_STATION_ID, 0)), "STATION 1");
    // The second OK changed the rings and the station id, and the retries still have their
    // unshowable 20. Writing is decided for each setting and not for a page or the sheet as a
    // whole.
    EXPECT_EQ(GetConfigOption(CFG_SEND_RETRIES, 0), 20u);

    // A store without any value: every page opens with the defaults.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, pcuitest::OwnWorld::kConfigRoot);
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
    Open();
    EXPECT_EQ(vltest::GetText(Show(0), IDC_ANS_RINGS), "4");
    EXPECT_EQ(vltest::GetText(Show(3), IDC_FAX_DELAY), "5");
    EXPECT_TRUE(vltest::IsChecked(Show(3), IDC_FAX_FINE));
    Close(PSBTN_CANCEL);
}

TEST_F(ConfigSheet, ValuesOutsideTheRangesAreRefusedAndThePageStays)
{
    // Each text lies just past its upper limit: 8 rings, 10 repeats, 8 retries and 60 for the
    // delay. The page tests store 10, 8 and 60 successfully, so the two together fix these limits
    // from both sides.
    struct Case {
        int page, control;
        const char* text;
    } cases[] = {{0, IDC_ANS_RINGS, "9"}, {1, IDC_ANN_REPEAT, "11"}, {3, IDC_FAX_RETRIES, "9"}, {3, IDC_FAX_DELAY, "61"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Stored anew in each round, so that the check after the refused OK starts from a known
        // value. In the first round it shows that the refused 9 was not written.
        SetConfigOption(CFG_RINGS_TO_ANSWER, 3, 0);
        Open();
        vltest::SetText(Show(c.page), c.control, c.text);
        vltest::MessageBoxRecorder boxes;
        Press(PSBTN_OK);
        EXPECT_EQ(boxes.Boxes().size(), 1u) << "the framework's range message";
        EXPECT_TRUE(IsWindow(sheet->m_hWnd));
        // The sheet must remain on the page with the wrong value, where the user can correct it.
        EXPECT_EQ(CurrentIndex(), c.page);
        EXPECT_EQ(GetConfigOption(CFG_RINGS_TO_ANSWER, 0), 3u);
        Close(PSBTN_CANCEL);
    }
}

// ---- The notification page -----------------------------------------------------------------------

TEST_F(ConfigSheet, NotificationPageShowsTheStoreAndApplyWritesTheControls)
{
    const std::string sounds = SoundFolder();
    const std::string bell = sounds + "Bell.wav";
    const std::vector<Change> changes = {
        {"flash tray icon", IDC_ANN_FLASH_TRAY, kClick, "", CFG_FLASH_TRAY_ICON, 1, 0},
        {"flash scroll lock", IDC_ANN_FLASH_SCROLL_LOCK, kClick, "", CFG_FLASH_SCROLL_LOCK, 0, 1},
        {"sound on", IDC_ANN_SOUND_ON, kClick, "", CFG_NEW_ITEM_SOUND_ON, 0, 1},
        {"sound: Bell", IDC_ANN_SOUND, kChoose, "1", CFGSTR_NEW_ITEM_SOUND, 0, 0, "", nullptr},
        {"repeat", IDC_ANN_REPEAT, kType, "10", CFG_NEW_ITEM_SOUND_REPEAT, 5, 10},
        {"status pop-up", IDC_ANN_STATUS_POPUP, kClick, "", CFG_FAX_STATUS_POPUP, 1, 0},
        {"automatic printing", IDC_ANN_AUTO_PRINT, kClick, "", CFG_AUTO_PRINT_RECEIVED, 0, 1},
    };
    StoreBefore(changes);
    // The list needs its folder: the store names it through a file that is not there.
    SetConfigString(CFGSTR_NEW_ITEM_SOUND, (sounds + "Gone.wav").c_str(), 0);
    Open();
    HWND page = Show(1);
    // A stored file that does not exist gives the double beep, while its folder still fills the
    // list. That is how Bell can be chosen at index 1 below.
    EXPECT_EQ(SendMessageA(GetDlgItem(page, IDC_ANN_SOUND), CB_GETCURSEL, 0, 0), 0) << "a missing file: the double beep";
    EXPECT_EQ(SoundEntry(GetDlgItem(page, IDC_ANN_SOUND), 1), L"Bell");
    MakeChanges(1, changes);
    Press(PSBTN_APPLYNOW);
    std::vector<Change> expected = changes;
    expected[3].afterText = nullptr;
    ExpectStored(expected);
    // The path is compared without regard to case, since it is put together by the list and may be
    // spelled differently from the folder name used here.
    EXPECT_EQ(CString(GetConfigString(CFGSTR_NEW_ITEM_SOUND, 0)).CompareNoCase(bell.c_str()), 0);
    EXPECT_TRUE(SettingsCounterMoved());
}

TEST_F(ConfigSheet, PrinterChoiceIsStoredAtOnceAndSurvivesCancel)
{
    SetConfigString(CFGSTR_AUTO_PRINT_PRINTER, "", 0);
    SetConfigOption(CFG_AUTO_PRINT_RECEIVED, 0, 0);
    // The rows build on one another and the store is cleared just once, before the loop. The first
    // stores a printer, the second must leave it there after Cancel, and the third must empty it,
    // so the order cannot be changed.
    struct Case {
        const char* what;
        int radio;       // 1059 a specific printer, 1058 the default
        bool ok;
        bool specific;   // what the store holds afterwards
    } cases[] = {
        {"a specific printer", 1059, true, true},
        {"cancelled", 1058, false, true},
        {"the default printer", 1058, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        HWND page = Show(1);
        vltest::Click(page, IDC_ANN_AUTO_PRINT);
        std::string chosen;
        {
            // The script has to be in place before the click below, because the click does not
            // return until the printer dialog has closed. Its step is tried again as long as it
            // answers false, and it ends by closing the dialog.
            vltest::UiScript script({[&] {
                HWND dialog = Titled(L"打印设置");
                // A dialog can be found by its title before it is ready for input, so the step
                // waits until it is enabled.
                if (dialog == NULL || !IsWindowEnabled(dialog))
                    return false;
                EXPECT_EQ(WideText(GetDlgItem(dialog, 1058)), L"默认打印机(&D)：");
                if (c.radio == 1059) {
                    vltest::Click(dialog, 1059);
                    EXPECT_GT(SendDlgItemMessageA(dialog, 1136, CB_GETCOUNT, 0, 0), 0);
                    vltest::ChooseIndex(dialog, 1136, 0);
                    chosen = vltest::GetText(dialog, 1136);
                    Shot(dialog, "config-printer");
                } else {
                    vltest::Click(dialog, 1058);
                }
                // Posted and not sent, so that this step has returned before the dialog begins to
                // close.
                vltest::PostClick(dialog, c.ok ? IDOK : IDCANCEL);
                return true;
            }});
            vltest::Click(page, IDC_ANN_PRINTER);
        }
        if (c.radio == 1059)
            EXPECT_EQ(std::string(GetConfigString(CFGSTR_AUTO_PRINT_PRINTER, 0)), chosen) << "written at once";
        Close(PSBTN_CANCEL);
        // The printer chosen in the dialog stays although the sheet itself is cancelled; an empty
        // string stands for the default printer.
        EXPECT_EQ(GetConfigString(CFGSTR_AUTO_PRINT_PRINTER, 0).IsEmpty() == FALSE, c.specific);
        EXPECT_EQ(GetConfigOption(CFG_AUTO_PRINT_RECEIVED, 0), 0u) << "the page's own settings wait for OK";
    }
}

// ---- The user page ---------------------------------------------------------------------------------

TEST_F(ConfigSheet, UserPageShowsTheStoreAndApplyWritesTheControls)
{
    // The row for the header as a whole comes last: turning it off disables the four header items,
    // which the rows before it have to click.
    const std::vector<Change> changes = {
        {"station id", IDC_USR_STATION_ID, kType, "+1 555 0100", CFGSTR_STATION_ID, 0, 0, "OLD ID", "+1 555 0100"},
        {"fax number", IDC_USR_FAX_NUMBER, kType, "555-0101", CFGSTR_FAX_NUMBER, 0, 0, "", "555-0101"},
        {"cover page", IDC_USR_AUTO_COVER, kClick, "", CFG_AUTO_COVER_PAGE, 0, 1},
        {"sender", IDC_USR_SENDER, kType, "Ada Lovelace", CFGSTR_SENDER_NAME, 0, 0, "", "Ada Lovelace"},
        {"reply number", IDC_USR_REPLY_NUMBER, kType, "555-0102", CFGSTR_REPLY_NUMBER, 0, 0, "", "555-0102"},
        {"header date", IDC_USR_HEADER_DATE_TIME, kClick, "", CFG_HEADER_DATE_TIME, 1, 0},
        {"header fax number", IDC_USR_HEADER_FAX_NUMBER, kClick, "", CFG_HEADER_FAX_NUMBER, 0, 1},
        {"header station id", IDC_USR_HEADER_STATION_ID, kClick, "", CFG_HEADER_STATION_ID, 1, 0},
        {"header page number", IDC_USR_HEADER_PAGE_NUMBER, kClick, "", CFG_HEADER_PAGE_NUMBER, 0, 1},
        {"send header", IDC_USR_SEND_HEADER, kClick, "", CFG_SEND_HEADER, 1, 0},
    };
    StoreBefore(changes);
    Open();
    HWND page = Show(2);
    EXPECT_EQ(vltest::GetText(page, IDC_USR_STATION_ID), "OLD ID");
    EXPECT_EQ(SendDlgItemMessageA(page, IDC_USR_STATION_ID, EM_GETLIMITTEXT, 0, 0), 20);
    EXPECT_EQ(SendDlgItemMessageA(page, IDC_USR_SENDER, EM_GETLIMITTEXT, 0, 0), 60);
    MakeChanges(2, changes);
    // With the header off its four items are disabled but keep their values.
    for (int id : {IDC_USR_HEADER_STATION_ID, IDC_USR_HEADER_DATE_TIME, IDC_USR_HEADER_FAX_NUMBER, IDC_USR_HEADER_PAGE_NUMBER})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
    Shot(sheet->m_hWnd, "config-user-no-header");
    Press(PSBTN_APPLYNOW);
    ExpectStored(changes);
    EXPECT_TRUE(SettingsCounterMoved());
}

TEST_F(ConfigSheet, LogoListOpensAtTheDataFolderAndKeepsTheChosenLogo)
{
    const std::string data = World().engine + "Data\\";
    CreateDirectoryA(data.c_str(), NULL);
    vltest::WriteText(data + "ACME.BMP", "BM");
    vltest::WriteText(data + "ZETA.BMP", "BM");
    SetConfigString(CFGSTR_DATA_DIR, data.c_str(), 0);
    SetConfigString(CFGSTR_COVER_LOGO, "", 0);
    Open();
    HWND page = Show(2);
    EXPECT_EQ(CString(static_cast<CConfigPageUser*>(sheet->GetConfigPage(2))->m_strLogo), CString(""));
    CLogoCombo* logo = (CLogoCombo*)CWnd::FromHandlePermanent(GetDlgItem(page, IDC_USR_LOGO));
    ASSERT_NE(logo, nullptr);
    // With no logo stored, the list opens at the data folder. OK must not turn this starting
    // folder into a stored logo, which the check after Close shows.
    EXPECT_EQ(logo->GetDirectory().CompareNoCase(data.c_str()), 0);
    Close(PSBTN_OK);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_COVER_LOGO, 0)), "") << "no logo chosen, none stored";

    SetConfigString(CFGSTR_COVER_LOGO, (data + "ACME.BMP").c_str(), 0);
    Open();
    page = Show(2);
    // The list shows a logo by its file name without the extension, while the store holds the full
    // path.
    EXPECT_EQ(vltest::GetText(page, IDC_USR_LOGO), "ACME");
    ASSERT_TRUE(vltest::ChooseItem(page, IDC_USR_LOGO, "ZETA"));
    EXPECT_TRUE(sheet->GetConfigPage(2)->IsModified());
    Close(PSBTN_OK);
    EXPECT_EQ(CString(GetConfigString(CFGSTR_COVER_LOGO, 0)).CompareNoCase((data + "ZETA.BMP").c_str()), 0);
}

// ---- The fax page ----------------------------------------------------------------------------------

TEST_F(ConfigSheet, FaxPageShowsTheStoreAndApplyWritesTheControls)
{
    const std::vector<Change> changes = {
        {"fine", IDC_FAX_FINE, kClick, "", CFG_RESOLUTION, 0, 1},
        {"landscape", IDC_FAX_LANDSCAPE, kClick, "", CFG_ORIENTATION, 0, 1},
        {"2-D coding", IDC_FAX_2D, kClick, "", CFG_FAX_2D_CODING, 1, 0},
        {"error correction", IDC_FAX_ECM, kClick, "", CFG_FAX_ECM, 0, 1},
        {"retries", IDC_FAX_RETRIES, kType, "8", CFG_SEND_RETRIES, 3, 8},
        {"retry delay", IDC_FAX_DELAY, kType, "60", CFG_RETRY_DELAY, 5, 60},
        {"page size", IDC_FAX_PAGE_SIZE, kChoose, "2", CFG_PAGE_SIZE, 1, 2},
        {"send wizard", IDC_FAX_USE_WIZARD, kClick, "", CFG_USE_SEND_WIZARD, 0, 1},
    };
    StoreBefore(changes);
    Open();
    HWND page = Show(3);
    EXPECT_TRUE(vltest::IsChecked(page, IDC_FAX_STANDARD));
    EXPECT_TRUE(vltest::IsChecked(page, IDC_FAX_PORTRAIT));
    EXPECT_EQ(Selected(GetDlgItem(page, IDC_FAX_PAGE_SIZE)), L"法律文书");
    EXPECT_EQ(ListText(GetDlgItem(page, IDC_FAX_PAGE_SIZE), 2), L"A4");
    // One digit is enough for retries up to 8 and two for a delay up to 60. The limit holds for
    // typing only, so larger values that fit it still need the range check.
    EXPECT_EQ(SendDlgItemMessageA(page, IDC_FAX_RETRIES, EM_GETLIMITTEXT, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(page, IDC_FAX_DELAY, EM_GETLIMITTEXT, 0, 0), 2);
    // The picture's handle is kept to see it replaced. The test checks that landscape brings
    // another icon, not which one.
    const LRESULT portrait = SendDlgItemMessageA(page, IDC_FAX_PICTURE, STM_GETICON, 0, 0);
    EXPECT_NE(portrait, 0);
    MakeChanges(3, changes);
    EXPECT_NE(SendDlgItemMessageA(page, IDC_FAX_PICTURE, STM_GETICON, 0, 0), portrait) << "the landscape picture";
    Shot(sheet->m_hWnd, "config-fax-landscape");
    Press(PSBTN_APPLYNOW);
    ExpectStored(changes);
    EXPECT_TRUE(SettingsCounterMoved());
}

TEST_F(ConfigSheet, OrientationAndResolutionOtherThanZeroAreShownAndSavedAsOne)
{
    SetConfigOption(CFG_RESOLUTION, 5, 0);
    SetConfigOption(CFG_ORIENTATION, 0xFFFFFFFF, 0);
    Open();
    HWND page = Show(3);
    EXPECT_TRUE(vltest::IsChecked(page, IDC_FAX_FINE));
    EXPECT_TRUE(vltest::IsChecked(page, IDC_FAX_LANDSCAPE));
    Close(PSBTN_OK);
    // Unlike the out-of-range numbers, these are rewritten by an OK that changed nothing. Both
    // settings are choices between two buttons, where any value other than 0 selects the second: 5
    // is shown as fine and saved as 1.
    EXPECT_EQ(GetConfigOption(CFG_RESOLUTION, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_ORIENTATION, 0), 1u);
}

// ---- Other writers ----------------------------------------------------------------------------------

// A setting another program or window stores while the sheet is open (the main window's
// auto-answer button, the line steward's menu) stays through Apply and OK unless the user
// changed it on the page; what the user changed is written, and a later OK compares with that.
TEST_F(ConfigSheet, SettingsStoredElsewhereWhileTheSheetIsOpenStayUnlessChangedOnThePage)
{
    // Holds three values for a setting: at opening, as stored by someone else meanwhile, and as
    // expected after Apply. In the last two rows the user also changes the control, so the page's
    // value wins: retries go from 3 to 1 elsewhere and end as the 7 typed on the page.
    struct Case {
        const char* what;
        int setting;
        unsigned long before, meanwhile, after;
        const char* beforeText = nullptr;
        const char* meanwhileText = nullptr;
        const char* afterText = nullptr;
    } cases[] = {
        {"auto answer", CFG_AUTO_ANSWER, 0, 1, 1},
        {"rings", CFG_RINGS_TO_ANSWER, 2, 6, 6},
        {"flash tray icon", CFG_FLASH_TRAY_ICON, 1, 0, 0},
        {"repeat", CFG_NEW_ITEM_SOUND_REPEAT, 5, 9, 9},
        {"sender", CFGSTR_SENDER_NAME, 0, 0, 0, "Opened", "Stored elsewhere", "Stored elsewhere"},
        {"header page number", CFG_HEADER_PAGE_NUMBER, 0, 1, 1},
        {"resolution", CFG_RESOLUTION, 0, 1, 1},
        {"retry delay", CFG_RETRY_DELAY, 5, 9, 9},
        {"retries, changed on the page", CFG_SEND_RETRIES, 3, 1, 7},
        {"page size, changed on the page", CFG_PAGE_SIZE, 1, 0, 2},
    };
    for (const Case& c : cases)
        pcuitest::StoreSetting(c.setting, c.before, c.beforeText);
    Open();
    // Each page has to be shown once so that it has read its settings before the other writer
    // stores new ones. A page first created afterwards would read the new values, and the test
    // would prove nothing.
    for (int i = 0; i < 4; ++i)
        Show(i);
    for (const Case& c : cases)
        pcuitest::StoreSetting(c.setting, c.meanwhile, c.meanwhileText);
    HWND fax = Show(3);
    vltest::SetText(fax, IDC_FAX_RETRIES, "7");
    ASSERT_TRUE(vltest::ChooseIndex(fax, IDC_FAX_PAGE_SIZE, 2));
    Press(PSBTN_APPLYNOW);
    ASSERT_TRUE(IsWindow(sheet->m_hWnd));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pcuitest::ExpectSetting(c.setting, c.after, c.afterText);
    }
    // After Apply the page's starting point is what it wrote: a value stored elsewhere then
    // stays through OK too.
    SetConfigOption(CFG_SEND_RETRIES, 2, 0);
    SetConfigOption(CFG_AUTO_ANSWER, 0, 0);
    Close(PSBTN_OK);
    EXPECT_EQ(GetConfigOption(CFG_SEND_RETRIES, 0), 2u);
    EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), 0u);
    EXPECT_EQ(GetConfigOption(CFG_PAGE_SIZE, 0), 2u);
}

// ---- Cancel ----------------------------------------------------------------------------------------

TEST_F(ConfigSheet, CancelWritesNothingOfThePages)
{
    SetConfigOption(CFG_AUTO_ANSWER, 1, 0);
    SetConfigOption(CFG_FLASH_TRAY_ICON, 1, 0);
    SetConfigString(CFGSTR_SENDER_NAME, "Kept", 0);
    SetConfigOption(CFG_RESOLUTION, 0, 0);
    Open();
    vltest::Click(Show(0), IDC_ANS_AUTO_ANSWER);
    vltest::Click(Show(0), IDC_ANS_START_AT_LOGON);
    vltest::Click(Show(1), IDC_ANN_FLASH_TRAY);
    vltest::SetText(Show(2), IDC_USR_SENDER, "Changed");
    vltest::Click(Show(3), IDC_FAX_FINE);
    Close(PSBTN_CANCEL);
    EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_FLASH_TRAY_ICON, 0), 1u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_SENDER_NAME, 0)), "Kept");
    EXPECT_EQ(GetConfigOption(CFG_RESOLUTION, 0), 0u);
    // The click on starting at log-on must not touch the registry before OK.
    EXPECT_EQ(RunValue(), "");
    // Other programs watch the settings counter, so a cancelled sheet must not announce a change
    // that did not happen.
    EXPECT_FALSE(SettingsCounterMoved());
}

// ---- Keyboard ----------------------------------------------------------------------------------------

TEST_F(ConfigSheet, TabOrderMnemonicsAndCtrlTabBetweenPages)
{
    // These values fix which controls are tab stops. The header has to be on so that its four
    // items are enabled, and the first button of each fax pair has to be the selected one because
    // it is the one listed as the stop.
    SetConfigOption(CFG_SEND_HEADER, 1, 0);
    SetConfigOption(CFG_RESOLUTION, 0, 0);
    SetConfigOption(CFG_ORIENTATION, 0, 0);
    Open();
    // A file list's browse button (no id of its own) follows its list.
    const std::vector<std::vector<int>> stops = {
        {IDC_ANS_AUTO_ANSWER, IDC_ANS_RINGS, IDC_ANS_TOLL_SAVER, IDC_ANS_SCREEN_CALLS, IDC_ANS_RING_POPUP,
         IDC_ANS_RING_SOUND_ON, IDC_ANS_RING_SOUND, 0, IDC_ANS_RING_TEST, IDC_ANS_START_AT_LOGON},
        {IDC_ANN_FLASH_TRAY, IDC_ANN_FLASH_SCROLL_LOCK, IDC_ANN_SOUND_ON, IDC_ANN_SOUND, 0, IDC_ANN_SOUND_TEST,
         IDC_ANN_REPEAT, IDC_ANN_STATUS_POPUP, IDC_ANN_AUTO_PRINT, IDC_ANN_PRINTER},
        {IDC_USR_STATION_ID, IDC_USR_FAX_NUMBER, IDC_USR_AUTO_COVER, IDC_USR_LOGO, 0, IDC_USR_SENDER, IDC_USR_REPLY_NUMBER,
         IDC_USR_SEND_HEADER, IDC_USR_HEADER_STATION_ID, IDC_USR_HEADER_DATE_TIME, IDC_USR_HEADER_FAX_NUMBER,
         IDC_USR_HEADER_PAGE_NUMBER},
        {IDC_FAX_STANDARD, IDC_FAX_PORTRAIT, IDC_FAX_2D, IDC_FAX_ECM, IDC_FAX_RETRIES, IDC_FAX_DELAY, IDC_FAX_PAGE_SIZE,
         IDC_FAX_USE_WIZARD},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        HWND page = Show(i);
        std::vector<int> ids;
        for (HWND stop : vltest::TabStops(page))
            ids.push_back(GetDlgCtrlID(stop));
        EXPECT_EQ(ids, stops[i]);
        // The answer page's toll saver and test button share the mnemonic the product gives
        // them; every other mnemonic of a page is its own.
        const std::vector<std::string> shared = vltest::DuplicateMnemonics(page);
        EXPECT_EQ(shared, i == 0 ? std::vector<std::string>{"E"} : std::vector<std::string>{});
    }
    // Ctrl+Tab and Ctrl+Shift+Tab through the sheet's keyboard handling.
    Show(0);
    SetFocus(GetDlgItem(sheet->GetConfigPage(0)->m_hWnd, IDC_ANS_AUTO_ANSWER));
    // Sends Tab through the sheet's message translation with the control keys held down. The
    // framework reads those keys from the thread's keyboard state and not from the message, so the
    // state is set before the call and released again after it.
    const auto ctrlTab = [&](bool shift) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg = {GetFocus(), WM_KEYDOWN, VK_TAB, 1};
        sheet->PreTranslateMessage(&msg);
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        vltest::Pump();
    };
    ctrlTab(false);
    EXPECT_EQ(CurrentIndex(), 1);
    ctrlTab(false);
    EXPECT_EQ(CurrentIndex(), 2);
    ctrlTab(true);
    EXPECT_EQ(CurrentIndex(), 1);
}

TEST_F(ConfigSheet, EnterIsOkAndEscapeIsCancel)
{
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Escape");
        SetConfigOption(CFG_AUTO_ANSWER, 1, 0);
        Open();
        HWND page = Show(0);
        vltest::Click(page, IDC_ANS_AUTO_ANSWER);
        SetFocus(GetDlgItem(page, IDC_ANS_AUTO_ANSWER));
        HWND wnd = sheet->m_hWnd;
        MSG down = {GetFocus(), WM_KEYDOWN, (WPARAM)(enter ? VK_RETURN : VK_ESCAPE), 1};
        // Follows the order of a real message loop: the sheet sees the key first, and a key it
        // does not take goes on to the focused control.
        if (!sheet->PreTranslateMessage(&down))
            DispatchMessageA(&down);
        // A modeless sheet that has finished answers null when asked for its current page, even
        // while its window still exists. Either sign ends the wait.
        vltest::PumpUntil([&] { return !IsWindow(wnd) || SendMessageA(wnd, PSM_GETCURRENTPAGEHWND, 0, 0) == 0; }, 3000);
        // The click turned the stored 1 off on the page. Enter must store that 0, and Escape must
        // keep the 1.
        EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), enter ? 0u : 1u);
        Close(PSBTN_CANCEL);
    }
}

// ---- Sound tests -----------------------------------------------------------------------------------

TEST_F(ConfigSheet, DoubleBeepSoundsTwiceHalfASecondApartWithoutThePlayer)
{
    struct Case {
        int page, test;
    } cases[] = {{0, IDC_ANS_RING_TEST}, {1, IDC_ANN_SOUND_TEST}};
    SetConfigString(CFGSTR_RING_SOUND, "", 0);
    SetConfigString(CFGSTR_NEW_ITEM_SOUND, "", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        beeps.clear();
        Open();
        HWND page = Show(c.page);
        // The beeps come inside the click: a player would have held the click in its own
        // modal loop, where the watch would have seen it.
        bool player = false;
        vltest::UiScript watch({[&] {
            player = player || Titled(L"测试播放") != NULL;
            return beeps.size() >= 2;
        }});
        vltest::Click(page, c.test);
        vltest::PumpUntil([&] { return watch.Done(); }, 5000);
        ASSERT_EQ(beeps.size(), 2u);
        // Tick counts are unsigned, so the difference is right even if the counter wraps around
        // between the two beeps.
        EXPECT_GE(beeps[1] - beeps[0], 500u);
        EXPECT_FALSE(player);
        Close(PSBTN_CANCEL);
    }
}

TEST_F(ConfigSheet, SoundTestPlaysTheWaveThroughThePlayer)
{
    vltest::HostDir dir("pcui-sound");
    // 30 s of sound, 3 s at the simulated card's speed: long enough to be seen playing.
    ASSERT_EQ(vltest::RunHost(dir, "sox -n -r 8000 -c 1 -b 16 " + dir.U("Tone.wav") + " synth 30 sine 440"), 0);
    SetConfigString(CFGSTR_RING_SOUND, dir.W("Tone.wav").c_str(), 0);
    SetConfigString(CFGSTR_NEW_ITEM_SOUND, dir.W("Tone.wav").c_str(), 0);
    struct Case {
        int page, list, test;
    } cases[] = {{0, IDC_ANS_RING_SOUND, IDC_ANS_RING_TEST}, {1, IDC_ANN_SOUND, IDC_ANN_SOUND_TEST}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Open();
        HWND page = Show(c.page);
        EXPECT_EQ(SelectedSound(GetDlgItem(page, c.list)), L"Tone");
        bool played = false;
        {
            vltest::UiScript script({[&] {
                HWND player = Titled(L"测试播放");
                // Waits until the progress bar has moved, which shows that the sound is really
                // playing and not merely that the player has opened.
                if (player == NULL || SendDlgItemMessageA(player, IDC_PLAY_PROGRESS, PBM_GETPOS, 0, 0) <= 0)
                    return false;
                EXPECT_EQ(WideText(GetDlgItem(player, IDC_PLAY_LABEL)), L"正在播放文件：");
                EXPECT_EQ(vltest::GetText(player, IDC_PLAY_NAME), "Tone.wav");
                EXPECT_EQ(vltest::GetText(player, IDC_PLAY_DURATION), "30.0 s");
                EXPECT_NE(vltest::GetText(player, IDC_PLAY_POSITION), "");
                if (c.page == 0)
                    Shot(player, "config-sound-test");
                played = true;
                vltest::PostClick(player, IDCANCEL);
                return true;
            }});
            // Returns only after the script has closed the player, whose modal loop runs inside
            // this click.
            vltest::Click(page, c.test);
        }
        EXPECT_TRUE(played);
        EXPECT_TRUE(beeps.empty());
        Close(PSBTN_CANCEL);
    }
}

TEST_F(ConfigSheet, BrowseRequestsOpenTheFileDialogInTheLibrarysLanguage)
{
    const std::string sounds = SoundFolder();
    const std::string data = World().engine + "Data\\";
    CreateDirectoryA(data.c_str(), NULL);
    vltest::WriteText(data + "Acme.bmp", "BM");
    vltest::WriteText(data + "Logo.pcx", "PCX");
    SetConfigString(CFGSTR_RING_SOUND, (sounds + "Bell.wav").c_str(), 0);
    SetConfigString(CFGSTR_NEW_ITEM_SOUND, "", 0);
    SetConfigString(CFGSTR_COVER_LOGO, (data + "Acme.bmp").c_str(), 0);
    struct Case {
        const char* what;
        int page, list;
        const wchar_t *title, *firstType;
        std::string chosen;
        const char* shot;
    } cases[] = {
        {"ring sound", 0, IDC_ANS_RING_SOUND, L"打开波形文件", L"声音 (*.wav)", sounds + "Chime.wav", "config-open-wave"},
        {"new-item sound", 1, IDC_ANN_SOUND, L"打开波形文件", L"声音 (*.wav)", sounds + "Bell.wav", nullptr},
        {"logo", 2, IDC_USR_LOGO, L"打开徽标文件", L"传真文档 (*.fax)", data + "Logo.pcx", "config-open-logo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        HWND page = Show(c.page);
        bool seen = false;
        {
            vltest::UiScript script({[&] {
                HWND dialog = Titled(c.title);
                // The step is tried again until the file dialog can take input. Filling it in
                // earlier could be undone while the dialog sets itself up.
                if (dialog == NULL || !IsWindowEnabled(dialog))
                    return false;
                HWND types = GetDlgItem(dialog, 0x470);
                EXPECT_EQ(ListText(types, 0), c.firstType);
                if (c.shot)
                    Shot(dialog, c.shot);
                SetDlgItemTextA(dialog, 0x480, c.chosen.c_str());
                // The file name field is an edit in some forms of the system's dialog and a combo
                // box in others. The second id is used when the first control is not there.
                if (GetDlgItem(dialog, 0x480) == NULL)
                    SetDlgItemTextA(dialog, 0x47c, c.chosen.c_str());
                vltest::PostClick(dialog, IDOK);
                seen = true;
                return true;
            }});
            // The list's browse button reaches the page as the list's command with code 0.
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(c.list, 0), (LPARAM)GetDlgItem(page, c.list));
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(sheet->GetConfigPage(c.page)->IsModified());
        // The chosen path is stored by OK and compared after the loop, once the three rows are
        // done.
        Close(PSBTN_OK);
    }
    EXPECT_EQ(CString(GetConfigString(CFGSTR_RING_SOUND, 0)).CompareNoCase((sounds + "Chime.wav").c_str()), 0);
    EXPECT_EQ(CString(GetConfigString(CFGSTR_NEW_ITEM_SOUND, 0)).CompareNoCase((sounds + "Bell.wav").c_str()), 0);
    EXPECT_EQ(CString(GetConfigString(CFGSTR_COVER_LOGO, 0)).CompareNoCase((data + "Logo.pcx").c_str()), 0);
}

TEST(ConfigTexts, EveryTextOfTheLibraryFits)
{
    EXPECT_EQ(vltest::LibraryTextReport("VLPCUI32.dll"), "");
}

// ---- The host program --------------------------------------------------------------------------------

std::string HostPath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string folder(path);
    // Cuts the test program's own path after the last backslash, so that C:\out\test.exe leads to
    // C:\out\vlcfghost.exe. The host program has to lie in the same folder as the tests.
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + "vlcfghost.exe";
}

// The sheet of the host process: its visible dialog window with page windows.
HWND HostSheet(DWORD process)
{
    return FindShown([process](HWND wnd) {
        DWORD owner = 0;
        GetWindowThreadProcessId(wnd, &owner);
        char cls[32] = "";
        GetClassNameA(wnd, cls, sizeof cls);
        // Message boxes have the same window class as the sheet, so the class does not tell them
        // apart. A property sheet answers with its current page, and another dialog answers 0. The
        // question is asked last, when process and class already match.
        return owner == process && std::string(cls) == "#32770" && SendMessageA(wnd, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
    }, true);
}

// The text of a message box (of any process): its first static with text.
std::wstring BoxText(HWND box)
{
    // A message box with an icon has a static control for the picture, which has no text, so the
    // search goes on to the next static.
    HWND text = FindWindowExA(box, NULL, "Static", NULL);
    while (text != NULL && WideText(text).empty())
        text = FindWindowExA(box, text, "Static", NULL);
    return text != NULL ? WideText(text) : std::wstring();
}

// The host program, ended when the test leaves.
struct Host {
    PROCESS_INFORMATION pi = {};
    bool Start(const char* arguments)
    {
        STARTUPINFOA si = {sizeof si};
        // CreateProcess may write into the command line, so it is given a string of its own that
        // can be changed. The path is quoted for folders with spaces.
        std::string line = "\"" + HostPath() + "\" " + arguments;
        return CreateProcessA(HostPath().c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi) != FALSE;
    }
    // The exit code once it ended within ms, else STILL_ACTIVE.
    DWORD Wait(DWORD ms)
    {
        DWORD code = STILL_ACTIVE;
        // A wait of 0 ms just asks for the present state. For a program that is still running the
        // answer is STILL_ACTIVE, which none of the results expected in these tests equals.
        if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    bool Ended() const { return pi.hProcess != NULL && WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }
    // The same, while this thread's windows go on answering their messages.
    DWORD WaitPumping(DWORD ms)
    {
        vltest::PumpUntil([&] { return Ended(); }, ms);
        return Wait(0);
    }
    ~Host()
    {
        // Without a started process there is nothing to close. A host still running after a failed
        // assertion is ended, so that its sheet does not stay open and get in the way of the next
        // host.
        if (pi.hProcess == NULL)
            return;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
};

TEST_F(ConfigSheet, HostProgramRunsTheSheetInItsOwnProcess)
{
    struct Case {
        const char* what;
        const char* arguments;
        DWORD result;
    } cases[] = {{"sheet", "", IDOK}, {"wizard", "/wizard", 12325}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetConfigOption(CFG_AUTO_ANSWER, 1, 0);
        // Takes a new baseline in each round, because the first round's sheet has already moved
        // the counter.
        FaxStatusUpdated(2, &stamp);
        Host program;
        ASSERT_TRUE(program.Start(c.arguments));
        HWND host = NULL;
        ASSERT_TRUE(vltest::PumpUntil([&] { return (host = HostSheet(program.pi.dwProcessId)) != NULL; }, 20000));
        vltest::PumpFor(300);
        Shot(host, c.arguments[0] ? "config-host-wizard" : "config-host-sheet");
        HWND page = (HWND)SendMessageA(host, PSM_GETCURRENTPAGEHWND, 0, 0);
        // Sent across the process boundary, so the host has dealt with the click when the call
        // returns. It turns the stored 1 off, which is why 0 is expected at the end.
        SendMessageA(GetDlgItem(page, IDC_ANS_AUTO_ANSWER), BM_CLICK, 0, 0);
        if (c.arguments[0]) {
            EXPECT_EQ(WideText(host), L"应答") << "a wizard's caption is its page's title";
            // Four presses lead from the first of the five pages to the last, the one where Finish
            // can be used.
            for (int i = 0; i < 4; ++i)
                SendMessageA(host, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
            vltest::PumpFor(300);
            SendMessageA(host, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        } else {
            EXPECT_EQ(WideText(host), L"Vellora Liaison");
            SendMessageA(host, PSM_PRESSBUTTON, PSBTN_OK, 0);
        }
        EXPECT_EQ(program.Wait(20000), c.result);
        EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), 0u);
        EXPECT_TRUE(SettingsCounterMoved()) << "the other process's change of the settings counter";
    }
}

TEST_F(ConfigSheet, HostWarnsWhenTheLineStewardCannotBeStarted)
{
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "C:\\nowhere\\VLSTWD32.exe", 0);
    Host program;
    ASSERT_TRUE(program.Start(""));
    HWND box = NULL;
    EXPECT_TRUE(vltest::PumpUntil([&] { return (box = Titled(L"配置错误", true)) != NULL; }, 20000));
    if (box != NULL) {
        vltest::PumpFor(300);
        Shot(box, "config-no-steward");
        EXPECT_EQ(BoxText(box), L"Vellora 电话控制未发现。有些配置选项在加载电话控制前不可用。");
        // The sheet does not appear until this box has been answered, so the search for it comes
        // afterwards.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    HWND host = NULL;
    EXPECT_TRUE(vltest::PumpUntil([&] { return (host = HostSheet(program.pi.dwProcessId)) != NULL; }, 20000))
        << "the sheet opens all the same";
    if (host != NULL)
        SendMessageA(host, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_EQ(program.Wait(20000), (DWORD)IDCANCEL);
}

// The dial-as-typed option lives in the configuration store and in the engine's configuration
// file. With the engine's folder full, the modem page's OK tells the user and the sheet stays
// open with neither store changed; with room again the same OK stores it in both.
TEST_F(ConfigSheet, ModemPageOkOnAFullEngineFolderChangesNeitherStore)
{
    const std::string scratch = World().engine + "full-engine";
    CreateDirectoryA(scratch.c_str(), NULL);
    vltest::SmallVolume volume(scratch);
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    SetConfigOption(CFG_DIAL_AS_TYPED, 0, 0);
    UpdateConfig();
    const std::string engineFile = volume.File("FAPI.CFG");
    // Reads the engine's file directly, without going through the library. It gives -1 for a
    // missing file and -2 for one shorter than the structure, so results of 0 or less mean that
    // the file does not say 1.
    auto engineDialAsTyped = [&]() -> int {
        FAPI_CONFIG config = {};
        FILE* f = fopen(engineFile.c_str(), "rb");
        if (f == NULL)
            return -1;  // the engine's defaults: not dialled as typed
        const size_t read = fread(&config, 1, sizeof config, f);
        fclose(f);
        return read == sizeof config ? config.DialAsTyped : -2;
    };

    // The host's engine keeps its folders on the volume.
    const std::string ownRoot = World().engine.substr(0, World().engine.size() - 1);
    // A new process receives a copy of its parent's environment, so the variable matters just
    // while the host starts. It is set back before the start is checked, so that a failed start
    // cannot leave the later tests on the small volume.
    SetEnvironmentVariableA("VL_ENGINE_ROOT", volume.Path().c_str());
    Host program;
    const bool started = program.Start("");
    SetEnvironmentVariableA("VL_ENGINE_ROOT", ownRoot.c_str());
    ASSERT_TRUE(started);
    HWND host = NULL;
    ASSERT_TRUE(vltest::PumpUntil([&] { return (host = HostSheet(program.pi.dwProcessId)) != NULL; }, 20000));
    SendMessageA(host, PSM_SETCURSEL, 4, 0);
    HWND page = (HWND)SendMessageA(host, PSM_GETCURRENTPAGEHWND, 0, 0);
    ASSERT_NE(GetDlgItem(page, IDC_MODEM_DIAL_AS_TYPED), (HWND)NULL);
    SendMessageA(GetDlgItem(page, IDC_MODEM_DIAL_AS_TYPED), BM_CLICK, 0, 0);
    // The volume is filled only now, with the sheet open and the option clicked, so that the
    // shortage meets OK and not the start of the host's engine.
    ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();

    // Posted because OK puts up a message box inside the host: a sent message would not return
    // until the box had been closed, and it is this thread that has to close it.
    PostMessageA(host, PSM_PRESSBUTTON, PSBTN_OK, 0);
    HWND box = NULL;
    ASSERT_TRUE(vltest::PumpUntil([&] { return (box = Titled(L"配置错误", true)) != NULL; }, 20000))
        << "the user is told";
    vltest::PumpFor(300);
    Shot(box, "config-engine-folder-full");
    EXPECT_EQ(BoxText(box), L"Vellora 程序配置不能保存传真引擎的配置，因为其文件夹所在的磁盘已满。设置没有更改。请释放磁盘空间后重试。");
    EXPECT_EQ(GetConfigOption(CFG_DIAL_AS_TYPED, 0), 0u) << "the store keeps its value";
    // 0 and -1 both mean that the engine does not dial as typed: the file says so, or it was never
    // written.
    EXPECT_LE(engineDialAsTyped(), 0) << "the engine keeps its value";

    // Space is freed before the box is answered, so that the next OK finds room for the file. The
    // change made on the page must have survived the failure, since it is not clicked again.
    volume.Unfill();
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(box); }, 20000));
    EXPECT_FALSE(program.Ended()) << "the sheet stays open";
    PostMessageA(host, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_EQ(program.WaitPumping(20000), (DWORD)IDOK);
    EXPECT_EQ(GetConfigOption(CFG_DIAL_AS_TYPED, 0), 1u);
    EXPECT_EQ(engineDialAsTyped(), 1);
}


// ---- The host's sheet among other windows -------------------------------------------------------

// A window of another program that the user works in, such as the main window the sheet was
// opened from: this test program's own, in front when the host starts.
struct OtherWindow {
    HWND wnd = NULL;
    OtherWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.hCursor = LoadCursor(NULL, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = "VlConfigTestOther";
        // The class stays registered for the life of the process. A later instance's call fails
        // because the name exists, and its window is created from the first registration.
        RegisterClassA(&wc);
        wnd = CreateWindowExA(0, wc.lpszClassName, "Program in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300,
                              200, NULL, NULL, wc.hInstance, NULL);
        SetForegroundWindow(wnd);
    }
    ~OtherWindow()
    {
        if (wnd != NULL)
            DestroyWindow(wnd);
    }
    // Laid over `rect` (on the screen), below the window in front.
    void Cover(const RECT& rect)
    {
        // Keeps the stacking order and the activation, so the window moves under the sheet without
        // taking the focus. The user's click is what brings it to the front.
        SetWindowPos(wnd, NULL, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        vltest::Pump();
    }
    // The user clicks into it, near its lower left corner (a part that Cover leaves free of
    // the window it was laid over).
    void Click()
    {
        RECT client;
        GetClientRect(wnd, &client);
        // Cover's callers let the window reach 20 pixels past the sheet. A point 6 pixels from the
        // left and 6 from the bottom of its client area lies in that strip, where the sheet cannot
        // take the click.
        const POINT at = vltest::ClientPoint(wnd, 6, client.bottom - 6);
        vltest::Drag(at, at);
    }
};

bool InFront(HWND wnd) { return GetForegroundWindow() == wnd; }

// Whether `upper` lies above `lower` on the screen.
bool Above(HWND upper, HWND lower)
{
    // Walks the top-level windows from the front backwards, and the first of the two to be met is
    // the upper one. The answer is false when neither is found.
    for (HWND w = GetTopWindow(NULL); w != NULL; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == upper)
            return true;
        if (w == lower)
            return false;
    }
    return false;
}

// The host's sheet, once it is shown in front of the window the user worked in.
HWND SheetInFront(const Host& program)
{
    HWND sheet = NULL;
    vltest::PumpUntil([&] { return (sheet = HostSheet(program.pi.dwProcessId)) != NULL && InFront(sheet); }, 30000);
    return sheet;
}

// A sheet that the user's click into another window put behind it is on the taskbar, and
// its button brings it back in front, active; once it closes, the window the user worked in
// has the keyboard again.
TEST_F(ConfigSheet, HostSheetCoveredByAnotherWindowComesBackFromTheTaskbar)
{
    ASSERT_TRUE(vltest::WaitForDesktop());
    OtherWindow other;
    vltest::NotificationIcon icon(other.wnd);
    // The icon is there to show that a taskbar is running. Without one the search for the sheet's
    // button would fail for a reason that has nothing to do with the sheet.
    ASSERT_TRUE(vltest::PumpUntil([&] { return icon.Shown(); }, 30000)) << "no taskbar";
    ASSERT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd); }, 30000));
    Host program;
    ASSERT_TRUE(program.Start(""));
    HWND sheet = SheetInFront(program);
    ASSERT_NE(sheet, (HWND)NULL) << "the sheet opens in front";
    RECT place;
    GetWindowRect(sheet, &place);
    InflateRect(&place, 20, 20);
    other.Cover(place);
    other.Click();
    // Both conditions are needed: the foreground window is the one with the keyboard, and the
    // stacking order says that it really covers the sheet.
    ASSERT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd) && Above(other.wnd, sheet); }, 30000));

    HWND button = NULL;
    EXPECT_TRUE(vltest::PumpUntil([&] { return (button = vltest::TaskbarButton(sheet)) != NULL; }, 30000))
        << "the sheet has no button on the taskbar: nothing brings it back";
    if (button != NULL) {
        vltest::ClickMiddle(button);
        EXPECT_TRUE(vltest::PumpUntil([&] { return InFront(sheet) && Above(sheet, other.wnd); }, 30000));
        EXPECT_TRUE(vltest::PumpUntil([&] { return vltest::CaptionDrawnActive(sheet); }, 30000));
        Shot(sheet, "config-host-from-taskbar");
        vltest::Key(VK_ESCAPE);
        // Waits with this thread's messages running, because the window that gets the activation
        // back belongs to this thread and has to answer for it.
        EXPECT_EQ(program.WaitPumping(30000), (DWORD)IDCANCEL);
        EXPECT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd); }, 30000))
            << "the window in front after the sheet closed: " << GetForegroundWindow();
    }
}

// The user clicks into another window and then back into the sheet and closes it: the
// activation goes back to the window the user worked in, not to a window nobody sees or to
// the taskbar.
TEST_F(ConfigSheet, ClosingTheHostSheetActivatesTheWindowUnderIt)
{
    ASSERT_TRUE(vltest::WaitForDesktop());
    OtherWindow other;
    ASSERT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd); }, 30000));
    Host program;
    ASSERT_TRUE(program.Start(""));
    HWND sheet = SheetInFront(program);
    ASSERT_NE(sheet, (HWND)NULL);
    RECT place;
    GetWindowRect(sheet, &place);
    // Over the sheet's left half, so that the sheet's caption shows on the right.
    other.Cover({place.left - 20, place.top - 20, (place.left + place.right) / 2, place.bottom + 20});
    other.Click();
    ASSERT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd); }, 30000));

    // A point 80 pixels in from the right edge, clear of the close button, and half way down the
    // caption. For a sheet from 100 to 500 the other window ends at 300 and the click falls at
    // 420, on a part of the caption that shows.
    const POINT caption = {place.right - 80, place.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2};
    vltest::Drag(caption, caption);
    ASSERT_TRUE(vltest::PumpUntil([&] { return InFront(sheet); }, 30000)) << "a click on the sheet's caption";
    vltest::Key(VK_ESCAPE);
    EXPECT_EQ(program.WaitPumping(30000), (DWORD)IDCANCEL);
    EXPECT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd); }, 30000))
        << "the window in front after the sheet closed: " << GetForegroundWindow();
    EXPECT_TRUE(vltest::PumpUntil([&] { return vltest::CaptionDrawnActive(other.wnd); }, 30000));
}

// One sheet over the settings at a time: a host started while a sheet is open, or together
// with another host, brings the one sheet in front and ends with IDCANCEL.
TEST_F(ConfigSheet, SecondHostBringsTheOpenSheetForwardInsteadOfOpeningAnother)
{
    ASSERT_TRUE(vltest::WaitForDesktop());
    for (bool together : {false, true}) {
        SCOPED_TRACE(together ? "both hosts started at once" : "the second host started while the sheet is open");
        OtherWindow other;
        ASSERT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd); }, 30000));
        // Both are declared before either is started, so they are cleaned up however the round
        // ends. A host that has not been started has a null process handle, which the search below
        // skips.
        Host first, second;
        ASSERT_TRUE(first.Start(""));
        if (together) {
            ASSERT_TRUE(second.Start(""));
        }
        HWND sheet = NULL;
        Host* holder = NULL;
        // When the two start together, either one may be first to open its sheet. The test takes
        // the one whose sheet appears as the holder and expects the other to give way, instead of
        // assuming an order.
        ASSERT_TRUE(vltest::PumpUntil([&] {
            for (Host* h : {&first, &second})
                if (h->pi.hProcess != NULL && (sheet = HostSheet(h->pi.dwProcessId)) != NULL) {
                    holder = h;
                    return true;
                }
            return false;
        }, 30000));
        Host* waiting = holder == &first ? &second : &first;
        // With one host started first, its sheet is covered by the other window, so that the
        // second host has something to bring forward.
        if (!together) {
            RECT place;
            GetWindowRect(sheet, &place);
            InflateRect(&place, 20, 20);
            other.Cover(place);
            other.Click();
            ASSERT_TRUE(vltest::PumpUntil([&] { return InFront(other.wnd); }, 30000));
            ASSERT_TRUE(second.Start(""));
        }
        bool secondSheet = false;
        vltest::PumpUntil([&] {
            // Remembered across the whole wait, so that a second sheet that opened and closed
            // again before its host ended is still noticed.
            secondSheet = secondSheet || HostSheet(waiting->pi.dwProcessId) != NULL;
            return waiting->Ended();
        }, 30000);
        EXPECT_FALSE(secondSheet) << "a second sheet opened";
        EXPECT_EQ(waiting->Wait(0), (DWORD)IDCANCEL);
        EXPECT_TRUE(vltest::PumpUntil([&] { return InFront(sheet) && Above(sheet, other.wnd); }, 30000));
        // The first sheet must have stayed usable: it takes Cancel, and its host ends with that
        // result.
        SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        EXPECT_EQ(holder->WaitPumping(30000), (DWORD)IDCANCEL);
    }
}

}  // namespace
