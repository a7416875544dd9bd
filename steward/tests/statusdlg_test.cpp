// The status window on a scripted engine: tray icons by engine state and line activity, the
// list row and details, the fax pop-up rule, the tray menu and its launch list, placement,
// and closing.
#include <gtest/gtest.h>

#include <childprogram.h>
#include <guitest.h>
#include <textfit.h>
#include <vlpcfg.h>

#include "fakeengine.h"
#include "resource.h"
#include "statusdlg.h"
#include "stewtest.h"

namespace {

// Runs a real CStatusDlg against a CFakeEngine that the tests script through its fields and
// question through its call counts. SetUp puts the stored settings into a known state, Open makes
// the window, and Tick or a sent message moves it on; results are read back from controls, icons,
// menus, recorded message boxes and the stored settings. Settings under HKEY_LOCAL_MACHINE,
// windows found by title and the foreground window are shared by the whole machine, so these tests
// must not run beside each other or beside a running line steward.
class StatusWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writes 0 for 8 names under 6 keys, 48 values, whether or not a name belongs to that key.
        // This stops a position, width or launch entry left by an earlier test from reaching the
        // next one.
        for (const char* key : {"LineSteward", "LineSteward\\MainWindow", "LineSteward\\MainWindow\\Position",
                                "LineSteward\\Widths", "LineSteward\\Launch00", "LineSteward\\Launch01"})
            for (const char* name : {"LaunchCount", "XOrigin", "YOrigin", "Detail", "00", "01", "Name", "File"})
                SetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, name, 0);
        // Known widths for both columns. A test that wants the behaviour without a saved width
        // sets the value to 0 before Open.
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\Widths", "00", 80);
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\Widths", "01", 245);
        // The loop above left Name and File as numbers; here they become empty strings again.
        SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "Name", "");
        SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "File", "");
        SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch01", "Name", "");
        SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch01", "File", "");
        engine.strings[CFGSTR_MODEM_NAME] = "Test Modem 33.6";
        engine.options[CFG_VOICE_FEATURES] = 1;
    }
    void TearDown() override
    {
        // The handle is asked first, because a test may have closed the window while dlg still
        // holds the old pointer.
        if (dlg && ::IsWindow(hwnd))
            dlg->DestroyWindow();
    }
    // Settings that matter when the window is made have to be written before this call. It may be
    // called again in one test after the former window is closed. hwnd is kept apart from dlg so
    // that a test can still ask IsWindow once the dialog has gone.
    void Open(BOOL noIcon = TRUE)
    {
        dlg = new CStatusDlg(noIcon, &engine);
        ASSERT_TRUE(dlg->CreateStatus());
        hwnd = dlg->m_hWnd;
    }
    // Reads the first list row: column 0 is the modem's name, column 1 the status line.
    std::string Row(int column)
    {
        CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(IDC_LIST));
        return (const char*)list->GetItemText(0, column);
    }

    // A member of the fixture, so it is still alive in TearDown when the window that points to it
    // is destroyed.
    CFakeEngine engine;
    CStatusDlg* dlg = nullptr;
    HWND hwnd = nullptr;
};

// What CreateStatus has to leave behind before the first Tick: a hidden window with the modem
// already in its row, the property that marks it for other programs, the shutdown window, a
// watching call monitor and an engine opened once.
TEST_F(StatusWindow, StartsHiddenWithTheModemAndTheMark)
{
    Open();
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_EQ(vltest::GetText(hwnd), "Vellora Status");
    EXPECT_EQ(Row(0), "Test Modem 33.6");
    EXPECT_NE(::GetPropA(hwnd, CStatusDlg::PropertyName()), nullptr);
    // The search by title covers the whole desktop, so the shutdown window of another running line
    // steward could be found here instead.
    EXPECT_EQ(::FindWindowA(nullptr, CShutdownWnd::WindowName()), dlg->ShutdownWindow().m_hWnd);
    EXPECT_TRUE(dlg->CallMonitor().IsWatching());
    EXPECT_EQ(engine.Count("Open"), 1);
    EXPECT_FALSE(dlg->DetailsShown());
    // The system menu carries About.
    HMENU sys = ::GetSystemMenu(hwnd, FALSE);
    char text[64] = {};
    ::GetMenuStringA(sys, ID_SYS_ABOUT, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&About...");
}

// Without a saved width the modem column shows the modem's whole name.
TEST_F(StatusWindow, TheModemColumnHoldsTheModemsName)
{
    // Replaces the 80 from SetUp with 0, which counts as no saved width. Column 1 keeps its saved
    // 245, which shows that the two columns are treated separately.
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\Widths", "00", 0);
    engine.strings[CFGSTR_MODEM_NAME] = "Vellora Sim Voice Modem";
    Open();
    CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(IDC_LIST));
    // Strictly greater, since a column exactly as wide as the text would leave no room for the
    // cell's margins.
    EXPECT_GT(list->GetColumnWidth(0), list->GetStringWidth("Vellora Sim Voice Modem"));
    EXPECT_EQ(list->GetColumnWidth(1), 245);
}

TEST_F(StatusWindow, IconsByEngineStateAndActivity)
{
    // The icons are those expected on successive ticks. Receiving and sending list four, 1, 2, 3
    // and 1 again, so that the return to the first picture is tested too. Line state 7 stands for
    // a value without an icon of its own and falls back to the busy icon, as does voice with
    // activity 0.
    struct Case { int32_t state; int line; int vox; int autoAnswer; std::vector<UINT> icons; } cases[] = {
        {0, 0, 0, 0, {IDI_IDLE}},
        {0, 0, 0, 1, {IDI_IDLE_AUTO}},
        {0, FAPI_LINE_RECEIVING, 0, 0, {IDI_RECV1, IDI_RECV2, IDI_RECV3, IDI_RECV1}},
        {0, FAPI_LINE_SENDING, 0, 0, {IDI_SEND1, IDI_SEND2, IDI_SEND3, IDI_SEND1}},
        {0, FAPI_LINE_VOICE, 4, 0, {IDI_TAKING_MESSAGE}},
        {0, FAPI_LINE_VOICE, 3, 0, {IDI_GREETING}},
        {0, FAPI_LINE_VOICE, 0, 0, {IDI_LINE_BUSY}},
        {0, 7, 0, 0, {IDI_LINE_BUSY}},
        {2, 0, 0, 0, {IDI_INITIALIZING}},
        {5, 0, 0, 0, {IDI_STATE5}},
        {6, 0, 0, 0, {IDI_STATE6}},
        {-3, 0, 0, 0, {IDI_NOT_CONNECTED}},
    };
    Open();
    for (const Case& c : cases) {
        engine.state = c.state;
        engine.status = FAPI_STATUS{};
        engine.status.LineState = uint8_t(c.line);
        engine.vox.Activity = uint32_t(c.vox);
        engine.options[CFG_AUTO_ANSWER] = c.autoAnswer;
        // An idle tick first, so that every animation starts at its first picture.
        FAPI_STATUS keep = engine.status;
        // Just the status and the state are swapped out for the idle tick; the voice activity and
        // the auto answer option already have the case's values.
        engine.status = FAPI_STATUS{};
        int32_t keepState = engine.state;
        engine.state = 0;
        dlg->Tick();
        engine.status = keep;
        engine.state = keepState;
        for (UINT icon : c.icons) {
            dlg->Tick();
            EXPECT_EQ(dlg->CurrentIcon(), icon) << "state " << c.state << " line " << c.line;
        }
    }
}

TEST_F(StatusWindow, FailedConnectionShowsInitializationError)
{
    // Makes the connection attempt fail. It has to be set before Open, because CreateStatus
    // already tries to connect.
    engine.ringUpdateResult = 0;
    // Has to exist before Open, since the error box comes up while the window is being made.
    vltest::MessageBoxRecorder boxes;
    Open();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "An error occurred while attempting to connect to the modem.");
    dlg->Tick();
    EXPECT_EQ(Row(1), "Initialization Error");
    EXPECT_EQ(dlg->CurrentIcon(), UINT(IDI_NOT_CONNECTED));
    EXPECT_EQ(std::string((const char*)dlg->TrayTip()), "") << "the monitor never ran";
    // The failed attempt stopped before the engine was opened; a successful start counts 1.
    EXPECT_EQ(engine.Count("Open"), 0);

    // Toggling the connection tries again; then the status shows.
    engine.ringUpdateResult = 1;
    // The command flips the connection: here from failed to connected, and the second time from
    // connected to Disabled.
    dlg->SendMessage(WM_COMMAND, ID_TOGGLE_CONNECTION);
    EXPECT_TRUE(dlg->Link().IsConnected());
    dlg->Tick();
    EXPECT_EQ(Row(1), "Idle");
    dlg->SendMessage(WM_COMMAND, ID_TOGGLE_CONNECTION);
    dlg->Tick();
    EXPECT_EQ(Row(1), "Disabled");
    EXPECT_EQ(std::string((const char*)dlg->TrayTip()), "Idle") << "the tip keeps the last status line";
}

TEST_F(StatusWindow, DetailTextsAndListRow)
{
    Open();
    // RingLine 2 appears as "Line B", and the name and number are joined as "SMITH, from 123". The
    // list row and the tray tip carry the whole line, while the detail controls show its parts.
    engine.status.Activity = FAPI_ACT_RINGING;
    engine.status.RingLine = 2;
    PutText(engine.status.CallerName, "SMITH");
    PutText(engine.status.CallerNumber, "123");
    engine.Bump(FAPI_COUNTER_STATUS);
    dlg->Tick();
    EXPECT_EQ(Row(0), "Test Modem 33.6");
    EXPECT_EQ(Row(1), "Incoming Call on Line B Message: SMITH, from 123");
    EXPECT_EQ(vltest::GetText(hwnd, IDC_ACTIVITY), "Incoming Call");
    EXPECT_EQ(vltest::GetText(hwnd, IDC_NAME), "SMITH");
    EXPECT_EQ(vltest::GetText(hwnd, IDC_NUMBER), "123");
    EXPECT_EQ(std::string((const char*)dlg->TrayTip()), "Incoming Call on Line B Message: SMITH, from 123");
    // Empty texts never replace the remembered ones.
    dlg->SetListRow("", "");
    EXPECT_EQ(Row(0), "Test Modem 33.6");
    EXPECT_EQ(Row(1), "Incoming Call on Line B Message: SMITH, from 123");
    // Each column remembers its text by itself: the new modem name replaces column 0, and the
    // empty status leaves column 1 alone.
    dlg->SetListRow("Other Modem", "");
    EXPECT_EQ(Row(0), "Other Modem");
    EXPECT_EQ(Row(1), "Incoming Call on Line B Message: SMITH, from 123");
}

TEST_F(StatusWindow, PageProgress)
{
    Open();
    engine.status.LineState = FAPI_LINE_SENDING;
    engine.status.Activity = FAPI_ACT_PAGE;
    engine.status.PageProgress = 40;
    dlg->Tick();
    HWND bar = vltest::Control(hwnd, IDC_PROGRESS);
    // The style bit is read because IsWindowVisible also looks at the parents and would give false
    // for every control of this hidden dialog.
    EXPECT_TRUE(::GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 40);
    EXPECT_TRUE(::GetWindowLongA(vltest::Control(hwnd, IDC_PAGE_PICTURE), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(::GetWindowLongA(vltest::Control(hwnd, IDC_PAGE_END), GWL_STYLE) & WS_VISIBLE);
    // PageProgress is still 40 here, yet the bar has to go to 0: at the end of a page the activity
    // decides, not the number. The page picture gives way to the end picture at the same time.
    engine.status.Activity = FAPI_ACT_END_OF_PAGE;
    dlg->Tick();
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_FALSE(::GetWindowLongA(vltest::Control(hwnd, IDC_PAGE_PICTURE), GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(::GetWindowLongA(vltest::Control(hwnd, IDC_PAGE_END), GWL_STYLE) & WS_VISIBLE);
    engine.status = FAPI_STATUS{};
    dlg->Tick();
    EXPECT_FALSE(::GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(StatusWindow, PopsUpDuringATransferWhenAsked)
{
    engine.options[CFG_FAX_STATUS_POPUP] = 1;
    Open();
    // A tick on an idle line shows that the option alone does not open the window; it takes a line
    // that starts sending or receiving.
    dlg->Tick();
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    engine.status.LineState = FAPI_LINE_RECEIVING;
    dlg->Tick();
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    engine.status.LineState = FAPI_LINE_IDLE;
    dlg->Tick();
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    // A window the user opened before the transfer is hidden at its end as well.
    dlg->SendMessage(WM_COMMAND, ID_TRAY_STATUS);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    engine.status.LineState = FAPI_LINE_SENDING;
    dlg->Tick();
    engine.status.LineState = FAPI_LINE_IDLE;
    dlg->Tick();
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    // Without the option the window stays as it is.
    engine.options[CFG_FAX_STATUS_POPUP] = 0;
    // The window is hidden at this point, so staying as it is means staying hidden although a
    // transfer begins.
    engine.status.LineState = FAPI_LINE_SENDING;
    dlg->Tick();
    EXPECT_FALSE(::IsWindowVisible(hwnd));
}

// Reads the top level of the menu and does not enter submenus. A separator has no text and comes
// out as "", which is why the buffer is cleared for each item and why the expected lists contain
// empty strings.
std::vector<std::string> MenuTexts(CMenu* menu)
{
    std::vector<std::string> texts;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        char text[128] = {};
        ::GetMenuStringA(menu->m_hMenu, i, text, sizeof text, MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

// Gives UINT(-1) when no item has the id. That value has every flag bit set, so a missing item
// would pass a test for MF_GRAYED or MF_CHECKED; compare with UINT(-1) where absence matters.
UINT State(CMenu* menu, UINT id) { return ::GetMenuState(menu->m_hMenu, id, MF_BYCOMMAND); }

TEST_F(StatusWindow, TrayMenuWithLaunchEntries)
{
    Open();
    CMenu* menu = dlg->BuildTrayMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"Vellora &Status", "", "&Answer Now", "&Hangup", "",
                                                          "Auto Ans&wer", "", "Wor&k Offline", "", "&Reset Modem",
                                                          "", "Co&nfigure", "A&bout...", "&Exit"}));
    // Without launch entries the status command is the default item; with them the first launch
    // entry takes over.
    EXPECT_EQ(::GetMenuDefaultItem(menu->m_hMenu, FALSE, 0), UINT(ID_TRAY_STATUS));
    EXPECT_TRUE(State(menu, ID_TRAY_HANGUP) & MF_GRAYED);
    EXPECT_FALSE(State(menu, ID_TRAY_ANSWER_NOW) & MF_GRAYED);
    // The search by command also enters submenus. The mailbox item is not among the top-level
    // texts above, so it is looked up by its id.
    EXPECT_NE(State(menu, ID_TRAY_MAILBOXES), UINT(-1));

    // Written after Open on purpose: the launch list is read when the menu is built, not when the
    // window is made.
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward", "LaunchCount", 2);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "Name", "&Notepad");
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "File", "notepad.exe");
    // This entry has a name but an empty File. It still gets its menu item; the missing file is
    // reported when the item is chosen.
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch01", "Name", "&Calculator");
    engine.options[CFG_AUTO_ANSWER] = 1;
    engine.options[CFG_WORK_OFFLINE] = 1;
    engine.options[CFG_VOICE_FEATURES] = 0;
    engine.state = 2;
    menu = dlg->BuildTrayMenu();
    std::vector<std::string> texts = MenuTexts(menu);
    // The 14 items from before plus two launch entries, with no separator between them and the
    // status item. Losing the mailbox item does not change the top-level count.
    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts[0], "&Notepad");
    EXPECT_EQ(texts[1], "&Calculator");
    EXPECT_EQ(texts[2], "Vellora &Status");
    EXPECT_EQ(::GetMenuDefaultItem(menu->m_hMenu, FALSE, 0), UINT(ID_LAUNCH_FIRST));
    EXPECT_TRUE(State(menu, ID_TRAY_AUTO_ANSWER) & MF_CHECKED);
    EXPECT_TRUE(State(menu, ID_TRAY_WORK_OFFLINE) & MF_CHECKED);
    EXPECT_TRUE(State(menu, ID_TRAY_ANSWER_NOW) & MF_GRAYED) << "the engine is not ready";
    EXPECT_EQ(State(menu, ID_TRAY_MAILBOXES), UINT(-1)) << "no mailboxes without voice features";

    // Opening again replaces the launch items instead of adding more.
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward", "LaunchCount", 1);
    menu = dlg->BuildTrayMenu();
    texts = MenuTexts(menu);
    // 14 fixed items and one launch entry. Had the old entries stayed, there would be 17.
    EXPECT_EQ(texts.size(), 15u);
    EXPECT_EQ(texts[1], "Vellora &Status");
}

TEST_F(StatusWindow, LaunchEntries)
{
    // The helper program leaves its output in this file, so text in it proves that the program ran
    // and shows the arguments it was given.
    const std::string mark = stwtest::NewMarker("vlstwd-launch");
    const std::string helper = stwtest::BinDir() + "vlstwd_mark.exe";
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward", "LaunchCount", 2);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "Name", "&Quoted");
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "File",
                           ("\"" + helper + "\" first second").c_str());
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch01", "Name", "&Empty");
    Open();
    vltest::MessageBoxRecorder boxes;
    // Command ids follow the entries: ID_LAUNCH_FIRST is Launch00 and ID_LAUNCH_FIRST + 1 is
    // Launch01. Building the menu loads the entries that these commands use.
    dlg->BuildTrayMenu();
    dlg->SendMessage(WM_COMMAND, ID_LAUNCH_FIRST + 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The name is shown as stored, with the ampersand of its mnemonic.
    EXPECT_EQ(boxes.Boxes()[0].text, "The command &Empty cannot be performed.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error Loading Program");

    // A quoted file is a whole command line.
    dlg->SendMessage(WM_COMMAND, ID_LAUNCH_FIRST);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !stwtest::ReadAll(mark).empty(); }, 10000));
    EXPECT_NE(stwtest::ReadAll(mark).find("first second"), std::string::npos);
    // Still the one box from the empty entry: a launch that works reports nothing.
    EXPECT_EQ(boxes.Boxes().size(), 1u);

    // An unquoted path with arguments is no program.
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "File", (helper + " first").c_str());
    // Built again so that the command works with the File just written.
    dlg->BuildTrayMenu();
    dlg->SendMessage(WM_COMMAND, ID_LAUNCH_FIRST);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "Unable to load the application " + helper + " first.");

    // The tray icon's double click runs entry 00, read at that moment; with no entries nothing.
    DeleteFileA(mark.c_str());
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "File", helper.c_str());
    // Shaped as the tray icon's callback: wParam is the icon's id and lParam the mouse message.
    // The answer is 1 for this window's icon, even when there is no entry to run, and 0 for
    // another id such as 7.
    EXPECT_EQ(dlg->SendMessage(WM_USER, CStatusDlg::trayIconId, WM_LBUTTONDBLCLK), 1);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !stwtest::ReadAll(mark).empty(); }, 10000));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward", "LaunchCount", 0);
    EXPECT_EQ(dlg->SendMessage(WM_USER, CStatusDlg::trayIconId, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(dlg->SendMessage(WM_USER, 7, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // Child programs inherit this process's environment, so the variable is removed before a later
    // test starts one.
    SetEnvironmentVariableA("VLSTWD_MARK", nullptr);
}

// The tray menu takes down the tips that would cover it: this program's own, and the shell's
// tip window showing the tray icon's tip; another program's tips stay.
struct TipSearch {
    DWORD process;
    // FindShownTips only appends here, so the list has to be emptied before a new enumeration.
    std::vector<HWND> found;
};
// Collects the visible tooltip windows of one process. It returns TRUE for each window so that
// EnumWindows goes on to the end, as more than one tip is wanted.
BOOL CALLBACK FindShownTips(HWND w, LPARAM lp)
{
    TipSearch* s = reinterpret_cast<TipSearch*>(lp);
    char name[32] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process == s->process && IsWindowVisible(w) && GetClassNameA(w, name, sizeof name)
        && !lstrcmpiA(name, TOOLTIPS_CLASSA))
        s->found.push_back(w);
    return TRUE;
}

WNDPROC g_tipProc = nullptr;
bool g_ownTipPopped = false;
// Put in front of the tip's own window procedure. It notes TTM_POP and hands each message on, so
// that the tip goes on working. A window procedure gets no pointer of the caller's, hence the two
// globals.
LRESULT CALLBACK CountOwnPop(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == TTM_POP)
        g_ownTipPopped = true;
    return CallWindowProcA(g_tipProc, w, msg, wp, lp);
}

TEST_F(StatusWindow, TrayMenuPopsOnlyTheTipsOfThisProgramAndItsTrayIcon)
{
    const std::string mark = stwtest::NewMarker("vlstwd-tips");
    vltest::Program other;
    ASSERT_TRUE(other.Start(stwtest::BinDir() + "vlstwd_mark.exe", "/tips Unrelated TrayTip"));
    TipSearch theirs = {other.Id(), {}};
    ASSERT_TRUE(vltest::PumpUntil([&] {
        // This runs again and again until both tips are up; without it one tip found in two rounds
        // would count as 2.
        theirs.found.clear();
        EnumWindows(FindShownTips, (LPARAM)&theirs);
        return theirs.found.size() == 2;
    }, 60000)) << "the other program shows its tips";

    HWND own = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    g_ownTipPopped = false;
    g_tipProc = (WNDPROC)SetWindowLongPtrA(own, GWLP_WNDPROC, (LONG_PTR)CountOwnPop);
    TOOLINFOA ti = {};
    ti.cbSize = sizeof ti;
    // A tracking tip is shown by TTM_TRACKACTIVATE and needs no mouse over a tool, so the test can
    // put it up at a known moment.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.uId = 1;
    ti.lpszText = (char*)"Own";
    SendMessageA(own, TTM_ADDTOOLA, 0, (LPARAM)&ti);
    SendMessageA(own, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    ASSERT_TRUE(IsWindowVisible(own));

    // Static, so the test needs no status window. The argument is the tray icon's tip text, by
    // which the tip to pop in the other process is told from "Unrelated".
    CStatusDlg::DismissTips("TrayTip");
    EXPECT_TRUE(vltest::PumpUntil([&] { return g_ownTipPopped; }, 10000)) << "this program's tip pops";
    // Once the other program has worked what was posted to it, it reports its tips.
    PostThreadMessageA(GetWindowThreadProcessId(theirs.found[0], nullptr), WM_APP, 0, 0);
    // The request to report is posted after DismissTips has returned, so pops already posted to
    // that thread come ahead of it in the queue.
    EXPECT_TRUE(vltest::PumpUntil([&] { return !stwtest::ReadAll(mark).empty(); }, 20000));
    EXPECT_EQ(stwtest::ReadAll(mark), "Unrelated=0 TrayTip=1\n") << "told to pop: only the tray icon's tip";
    DestroyWindow(own);
    SetEnvironmentVariableA("VLSTWD_MARK", nullptr);
}

TEST_F(StatusWindow, ConfigurationProgramsMissing)
{
    Open();
    vltest::MessageBoxRecorder boxes;
    // The two commands report a missing program differently: the configuration program with a
    // fixed sentence, the mailbox program with the path that failed.
    dlg->SendMessage(WM_COMMAND, ID_TRAY_CONFIG_PROGRAM);
    engine.strings[CFGSTR_MAILBOX_PROGRAM] = "C:\\nowhere\\mailbox.exe";
    dlg->SendMessage(WM_COMMAND, ID_TRAY_MAILBOXES);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The configuration settings cannot be changed because the application used to "
                                     "change them could not be found.");
    EXPECT_EQ(boxes.Boxes()[1].text, "Unable to load the application C:\\nowhere\\mailbox.exe.");
}

TEST_F(StatusWindow, DetailsAndPlacement)
{
    Open();
    CRect collapsed;
    ::GetWindowRect(hwnd, &collapsed);
    CRect sep;
    ::GetWindowRect(vltest::Control(hwnd, IDC_SEPARATOR), &sep);
    // Collapsed, the window ends 2 pixels above the separator's bottom edge. With its top at 100
    // and the separator's bottom at 220 the height is 220 - 100 - 2 = 118.
    EXPECT_EQ(collapsed.Height(), sep.bottom - collapsed.top - 2);
    EXPECT_EQ(vltest::GetText(hwnd, IDC_DETAILS), "&Details");
    vltest::Click(hwnd, IDC_DETAILS);
    CRect expanded, last;
    ::GetWindowRect(hwnd, &expanded);
    ::GetWindowRect(vltest::Control(hwnd, IDC_CONNECT_TIME), &last);
    // Expanded, the window leaves one control's height free below the last detail line. With the
    // window's top at 100 and that line from 300 to 314 the height is 628 - 300 - 100 = 228, so
    // the window ends at 328, 14 below the line.
    EXPECT_EQ(expanded.Height(), 2 * last.bottom - last.top - expanded.top);
    EXPECT_EQ(vltest::GetText(hwnd, IDC_DETAILS), "No &Details");
    EXPECT_EQ(expanded.left, collapsed.left);
    EXPECT_EQ(expanded.Width(), collapsed.Width());

    ::SetWindowPos(hwnd, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Closes without a question and stores the position and the details state, which the next Open
    // has to restore.
    dlg->SendMessage(WM_COMMAND, ID_QUIET_CLOSE);
    EXPECT_FALSE(::IsWindow(hwnd));
    dlg = nullptr;
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\MainWindow\\Position", "XOrigin", 0), 40u);
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\MainWindow\\Position", "YOrigin", 0), 50u);
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\MainWindow", "Detail", 0), 1u);

    // Restored: position and details; a caption strip off the screen is ignored.
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\Widths", "01", 0x10000 + 150);
    Open();
    CRect r;
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_TRUE(dlg->DetailsShown());
    CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(IDC_LIST));
    // The stored value was 0x10000 + 150 = 65686; the column gets 150, its low 16 bits.
    EXPECT_EQ(list->GetColumnWidth(1), 150);
    dlg->DestroyWindow();
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\MainWindow\\Position", "XOrigin", 5000);
    Open();
    ::GetWindowRect(hwnd, &r);
    // Holds on a desktop that does not reach as far right as 5000.
    EXPECT_NE(r.left, 5000);
}

TEST_F(StatusWindow, ExitAsksFirst)
{
    Open();
    vltest::MessageBoxRecorder boxes;
    boxes.Answer(IDNO);
    dlg->SendMessage(WM_COMMAND, ID_TRAY_EXIT);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Close LineSteward");
    EXPECT_TRUE(::IsWindow(hwnd));
    // Replaces the earlier answer, so the same command now goes through.
    boxes.Answer(IDYES);
    dlg->SendMessage(WM_COMMAND, ID_TRAY_EXIT);
    EXPECT_FALSE(::IsWindow(hwnd));
    dlg = nullptr;
    // Leaving takes everything down: the engine is closed once, and neither the shutdown window
    // nor the call monitor's window may remain.
    EXPECT_EQ(engine.Count("Close"), 1);
    EXPECT_EQ(::FindWindowA(nullptr, CShutdownWnd::WindowName()), nullptr);
    EXPECT_EQ(::FindWindowA(nullptr, "CallMonitorWindow"), nullptr);
}

// A window of another thread (with its own input) in front while it lives, as another
// program's window is when the user clicks the tray icon.
class ForeignForeground
{
public:
    // Waits for the event first, because m_hwnd is written by the other thread and may be compared
    // only after that. Then it pumps until the window is really in front, so that this thread's
    // own windows can handle the change of activation meanwhile.
    ForeignForeground()
    {
        m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = ::CreateThread(nullptr, 0, Run, this, 0, &m_threadId);
        ::WaitForSingleObject(m_ready, 10000);
        vltest::PumpUntil([&] { return ::GetForegroundWindow() == m_hwnd; }, 10000);
    }
    ~ForeignForeground()
    {
        ::PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        ::WaitForSingleObject(m_thread, 10000);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_ready);
    }

private:
    // A window gets its messages on the thread that made it and can be destroyed only there, so
    // its whole life is in this function. The destructor's WM_QUIT makes GetMessageA return 0 and
    // ends the loop.
    static DWORD WINAPI Run(void* p)
    {
        auto* self = static_cast<ForeignForeground*>(p);
        self->m_hwnd = ::CreateWindowA("STATIC", "other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                                       200, nullptr, nullptr, nullptr, nullptr);
        ::SetForegroundWindow(self->m_hwnd);
        ::SetEvent(self->m_ready);
        MSG msg;
        while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::DestroyWindow(self->m_hwnd);
        return 0;
    }
    HANDLE m_ready = nullptr, m_thread = nullptr;
    DWORD m_threadId = 0;
    HWND m_hwnd = nullptr;
};

// Keys pressed on the tray menu while it is open, one per tick once the menu shows; a menu
// still open after the keys (they went to another window) is ended so the test goes on.
struct TrayMenuKeys {
    // Static, like the rest of the state here, because a timer procedure gets no pointer of the
    // caller's; Run resets it each time.
    static std::vector<WORD> keys;
    static bool menuSeen, endedByTest, frontIsOurs;
    static int ticks;
    // Called from the menu's message loop. While no menu shows it returns without using up a key,
    // so none is sent too early.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        HWND menu = ::FindWindowA("#32768", nullptr);
        bool open = menu && ::IsWindowVisible(menu);
        menuSeen = menuSeen || open;
        if (!open)
            return;
        // The keyboard reaches the menu only through a window of this program that can be
        // in front, that is a visible one.
        HWND front = ::GetForegroundWindow();
        DWORD pid = 0;
        ::GetWindowThreadProcessId(front, &pid);
        // Set anew on each tick with the menu open, so after Run it holds the last such tick.
        // menuSeen, in contrast, stays true once set.
        frontIsOurs = front && ::IsWindowVisible(front) && pid == ::GetCurrentProcessId();
        if (!keys.empty()) {
            // A press and its release. SendInput works like the real keyboard and goes to whatever
            // window is in front, not to the menu's handle, so a wrong foreground window shows up
            // as a menu that stays open.
            INPUT in[2] = {};
            in[0].type = in[1].type = INPUT_KEYBOARD;
            in[0].ki.wVk = in[1].ki.wVk = keys.front();
            in[1].ki.dwFlags = KEYEVENTF_KEYUP;
            ::SendInput(2, in, sizeof(INPUT));
            keys.erase(keys.begin());
        } else if (++ticks > 100) {
            // ticks counts only once the keys are used up, so at 100 ms a tick the menu gets about
            // 10 seconds to close by itself.
            endedByTest = true;
            ::EndMenu();
        }
    }
    // Opens the menu as the tray icon's right click does, with another program's window in
    // front, and presses the keys; returns once the menu is closed.
    static void Run(CStatusDlg* dlg, std::vector<WORD> pressed)
    {
        keys = pressed;
        menuSeen = endedByTest = frontIsOurs = false;
        ticks = 0;
        // Has to be in front before the menu opens, and is taken down when Run returns.
        ForeignForeground other;
        // Set before the click is sent, because that SendMessage does not return while the menu is
        // open.
        UINT_PTR timer = ::SetTimer(nullptr, 0, 100, Tick);
        dlg->SendMessage(CTrayIcon::callbackMessage, CStatusDlg::trayIconId, WM_RBUTTONUP);
        ::KillTimer(nullptr, timer);
        vltest::Pump();   // the chosen command comes as a posted WM_COMMAND
    }
};
std::vector<WORD> TrayMenuKeys::keys;
bool TrayMenuKeys::menuSeen, TrayMenuKeys::endedByTest, TrayMenuKeys::frontIsOurs;
int TrayMenuKeys::ticks;

TEST_F(StatusWindow, TrayMenuByKeyboard)
{
    Open();
    vltest::MessageBoxRecorder boxes;
    // Answers the question that the Exit item will ask, so the window survives the second half of
    // the test.
    boxes.Answer(IDNO);
    // Escape closes the menu and runs nothing.
    TrayMenuKeys::Run(dlg, {VK_ESCAPE});
    EXPECT_TRUE(TrayMenuKeys::menuSeen);
    // An empty list shows that the key was sent; with endedByTest false as well, it was the key
    // that closed the menu.
    EXPECT_TRUE(TrayMenuKeys::keys.empty());
    EXPECT_TRUE(TrayMenuKeys::frontIsOurs) << "no window of the line steward that can take the keyboard is in front";
    EXPECT_FALSE(TrayMenuKeys::endedByTest) << "Escape did not reach the menu";
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    // The Exit item's mnemonic runs Exit, which asks first.
    TrayMenuKeys::Run(dlg, {'E'});
    EXPECT_TRUE(TrayMenuKeys::menuSeen);
    EXPECT_TRUE(TrayMenuKeys::keys.empty());
    EXPECT_TRUE(TrayMenuKeys::frontIsOurs);
    EXPECT_FALSE(TrayMenuKeys::endedByTest) << "E did not reach the menu";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Close LineSteward");
    EXPECT_TRUE(::IsWindow(hwnd));
}

TEST_F(StatusWindow, EndOfTheSessionClosesQuietly)
{
    Open();
    ::SetWindowPos(hwnd, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    vltest::MessageBoxRecorder boxes;
    // FALSE means that the session is not ending after all, so nothing may be closed.
    dlg->SendMessage(WM_ENDSESSION, FALSE);
    EXPECT_TRUE(::IsWindow(hwnd));
    dlg->SendMessage(WM_ENDSESSION, TRUE);
    EXPECT_FALSE(::IsWindow(hwnd));
    dlg = nullptr;
    EXPECT_TRUE(boxes.Boxes().empty());
    // A quiet end still does the full work: the engine is closed and the position is stored,
    // without a box that could hold up the end of the session.
    EXPECT_EQ(engine.Count("Close"), 1);
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward\\MainWindow\\Position", "XOrigin", 0), 60u);
}

TEST_F(StatusWindow, EscapeHidesTheWindow)
{
    Open();
    dlg->SendMessage(WM_COMMAND, ID_TRAY_STATUS);
    ASSERT_TRUE(::IsWindowVisible(hwnd));
    vltest::SendKeys(hwnd, "{ESC}");
    // Hidden, not destroyed: the tray command below brings the same window back, and Enter hides
    // it just as Escape does.
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    dlg->SendMessage(WM_COMMAND, ID_TRAY_STATUS);
    vltest::SendKeys(hwnd, "{ENTER}");
    EXPECT_FALSE(::IsWindowVisible(hwnd));
}

TEST_F(StatusWindow, TextsFit)
{
    // Checks the built program beside the tests, not a window of this fixture; an empty report
    // means that no text was found too long.
    EXPECT_EQ(vltest::LibraryTextReport((stwtest::BinDir() + "VLSTWD32.exe").c_str()), "");
}

}  // namespace
