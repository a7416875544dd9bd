// The settings wizard on the stand-in engine: the page routing (query, selection, the two
// answer pages, fax identity), the query with the engine started for the probe, the modem
// database pick, the Installer values as the registry tool reads them, Finish and the exit
// dialog, and the program started with its parent's window handle on the command line.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "cfgids.h"
#include "configroot.h"
#include "engineroot.h"
#include "guitest.h"
#include "hostrun.h"
#include "modalscript.h"
#include "simapi.h"
#include "testfiles.h"
#include "textfit.h"
#include "uiscript.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "wizard.h"

// The pages' wait cursors go through the application object.
CWinApp theApp("vlsettings tests");

namespace {

// The names of the two simulated devices: the tests expect the first to lead to the answer page
// with voice options and the second to the one without.
const char kVoiceModem[] = "Vellora Sim Voice Modem";
const char kFaxModem[] = "Vellora Sim Fax Modem";
// Control ids of the property sheet's own buttons. Finish is a separate button from Next, so its
// text is checked under its own id.
const int kBackButton = 0x3023, kNextButton = 0x3024, kFinishButton = 0x3025;

// An Installer value as the system's registry tool reads it ("" when it is not there).
std::string Installer(const char* name)
{
    // Reads through reg.exe instead of the wizard's own code, so name, type and text are checked
    // as an outside program sees them.
    const std::string out = vltest::RunProgram("reg.exe query \"HKLM\\" + installer::KeyPath() + "\" /v " + name);
    const size_t at = out.find("REG_SZ");
    if (at == std::string::npos)
        return "";
    // Skips the six letters of "REG_SZ" and the blanks after them; the value then runs to the end
    // of the line.
    size_t start = out.find_first_not_of(" \t", at + 6);
    size_t end = out.find_first_of("\r\n", start);
    return start == std::string::npos ? "" : out.substr(start, end - start);
}

// The Installer values checked after a query. The first two do not come from the query itself, so
// the voice modem test expects them to be absent at that point.
const char* const kValues[] = {"CancelButtonPressed", "FaxOnly", "Rockwell", "USRobotic", "PCTel", "Lucent",
                               "STMicro", "SpeakerPhone"};

// Asks the sheet for the current page's window and turns it into a zero-based index, or gives -1
// when there is no page.
int CurrentPage(HWND sheet)
{
    HWND page = (HWND)SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    return page ? (int)SendMessageA(sheet, PSM_HWNDTOINDEX, (WPARAM)page, 0) : -1;
}

// In the order in which CSettingDlg's constructor adds its pages, because Shown() uses the page
// index to look up the template. A page added or moved there has to move here too.
const int kTemplates[] = {IDD_MODEM_SETTINGS, IDD_MODEM_QUERY, IDD_SELECT_MODEM, IDD_ANSWER_SETTINGS,
                          IDD_ANSWER_SETTINGS2, IDD_FAX_SETTINGS};

// Gives each test an empty Installer key, a reset simulated modem and a fresh call log. A test
// stores the settings it needs, calls Open, and then drives the sheet with Press and checks Shown,
// Results, Installer and Calls.
class Wizard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char root[MAX_PATH] = "";
        GetEnvironmentVariableA("VL_CONFIG_ROOT", root, sizeof root);
        // Points the configuration at the root named by VL_CONFIG_ROOT before any test stores a
        // setting.
        vltest::UsePrivateConfig(root);
        vltest::UseOwnEngineRoot("vlsettings");
    }
    void SetUp() override
    {
        // Removes values left by an earlier test, then creates the key empty: installer::Write
        // does not create it, so without this step every value would read as "".
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, installer::KeyPath().c_str());
        HKEY key = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, installer::KeyPath().c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                                  &key, NULL),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        SetConfigString(CFGSTR_MODEM_NAME, kVoiceModem, 0);
        // Reset first, then two devices, so that both the voice and the fax modem can be chosen.
        SimSetModem(SIM_MODEM_RESET, 0);
        SimSetModem(SIM_MODEM_DEVICES, 2);
        FAPI_MODEM_PROFILE factory = {};
        // Copies profile 1 over profile 0, which the tests read as the active one, so that a probe
        // or a database pick in one test does not carry over to the next.
        FapiReadProfile(0, 1, &factory, sizeof factory);
        FapiWriteProfile(0, 0, &factory);
        log = vltest::UseOwnEngineRoot("vlsettings") + "calls.log";
        // The old log goes before logging starts, because Calls() counts every matching entry in
        // the file.
        DeleteFileA(log.c_str());
        SimSetLog(log.c_str());
    }
    void TearDown() override
    {
        // Logging stops first, so closing the wizard adds nothing to the log.
        SimSetLog(NULL);
        // A test that cancelled has already closed the sheet; the object itself is still there to
        // delete.
        if (wizard && IsWindow(wizard->m_hWnd))
            wizard->DestroyWindow();
        delete wizard;
        SimSetModem(SIM_MODEM_RESET, 0);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, installer::KeyPath().c_str());
    }
    // The answer and fax pages read their settings when they are constructed, so a test must store
    // its starting values before this call. Create makes the sheet modeless, which lets the test
    // go on and press buttons.
    void Open()
    {
        wizard = new CSettingDlg(NULL);
        ASSERT_TRUE(wizard->Create());
        vltest::Pump();
    }
    HWND Sheet() { return wizard->m_hWnd; }
    HWND Page() { return (HWND)SendMessageA(Sheet(), PSM_GETCURRENTPAGEHWND, 0, 0); }
    // The selected line of a list box of the current page.
    std::string Chosen(int id)
    {
        // Looks on the current page, so the page that holds the list must be showing.
        HWND list = GetDlgItem(Page(), id);
        const int at = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
        char text[256] = "";
        if (at >= 0)
            SendMessageA(list, LB_GETTEXT, (WPARAM)at, (LPARAM)text);
        return text;
    }
    // Gives the template id of the current page. It needs an open sheet, since the index goes
    // straight into kTemplates.
    int Shown() { return kTemplates[CurrentPage(Sheet())]; }
    void Press(int button)
    {
        // The macro posts its message, so the page changes only while Pump runs.
        PropSheet_PressButton(Sheet(), button);
        vltest::Pump();
    }
    // Next to the query page; the query runs on its own message.
    void QueryNext()
    {
        Press(PSBTN_NEXT);
        ASSERT_EQ(Shown(), IDD_MODEM_QUERY);
        // Result lines in the list are the sign that the query has run; arriving on the page is
        // not enough.
        ASSERT_TRUE(vltest::PumpUntil([&] { return Results().size() > 0; }));
    }
    // Reads the result list line by line from the current page, in display order.
    std::vector<std::string> Results()
    {
        std::vector<std::string> lines;
        HWND list = GetDlgItem(Page(), IDC_RESULTS);
        const int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char text[256] = "";
            SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
            lines.push_back(text);
        }
        return lines;
    }
    // The opening parenthesis ends the name, so a longer function name that merely begins the same
    // way is not counted.
    int Calls(const char* name) { return (int)Count(vltest::ReadText(log), std::string(name) + "("); }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        // Starts again one character after each hit, so overlapping hits count too: "aa" is found
        // twice in "aaa".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    void Shot(const char* name) { vltest::ModalScript::Shot(Sheet(), name); }

    CSettingDlg* wizard = nullptr;
    std::string log;
};

// ---- Pieces ---------------------------------------------------------------------------------

// A window of another desktop of this window station, made by a thread of that desktop; it
// lives as long as the object.
struct OtherDesktopWindow {
    HDESK desktop = NULL;
    HWND window = NULL;
    // Both events are manual-reset and start unset: ready tells the creator that the window
    // attempt is over, done tells the thread to clean up.
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE done = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE thread = NULL;
    OtherDesktopWindow()
    {
        desktop = CreateDesktopA("VlSettingsOther", NULL, NULL, 0, GENERIC_ALL, NULL);
        thread = CreateThread(NULL, 0, &Run, this, 0, NULL);
        // The thread sets ready after a failure as well; window is then NULL, which the test has
        // to check.
        WaitForSingleObject(ready, 10000);
    }
    ~OtherDesktopWindow()
    {
        // The order matters: the thread destroys its window and ends, and only then are the
        // handles closed. CloseDesktop fails while a thread still uses the desktop.
        SetEvent(done);
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        CloseHandle(ready);
        CloseHandle(done);
        if (desktop)
            CloseDesktop(desktop);
    }
    // Runs on a thread of its own because SetThreadDesktop fails for a thread that already has
    // windows, as the test's thread may have.
    static DWORD WINAPI Run(LPVOID param)
    {
        OtherDesktopWindow* self = (OtherDesktopWindow*)param;
        if (self->desktop && SetThreadDesktop(self->desktop))
            self->window = CreateWindowA("STATIC", "other", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        SetEvent(self->ready);
        // Keeps the thread, and with it the window, alive until the destructor runs. DestroyWindow
        // works only on the thread that made the window, so the cleanup is here.
        WaitForSingleObject(self->done, INFINITE);
        if (self->window)
            DestroyWindow(self->window);
        return 0;
    }
};

// Each case pairs a command line with the window it should give. Refused are text without a
// number, a letter or sign next to the number, hexadecimal, a destroyed window, a number of 23
// digits, a message-only window and a window of another desktop.
TEST(WizardCommandLine, OnlyTheDecimalHandleOfAWindowGivesAParent)
{
    OtherDesktopWindow other;
    // Without this window the last case would have no real handle to refuse.
    ASSERT_NE(other.window, (HWND)NULL);
    HWND window = CreateWindowA("STATIC", "setup", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    HWND gone = CreateWindowA("STATIC", "gone", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    // Its number is still a well-formed handle, so this case gets past the parsing and fails at
    // IsWindow.
    DestroyWindow(gone);
    HWND messageOnly = CreateWindowA("STATIC", "hidden", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    // A child window is accepted as it is: its top-level window sits on this desktop, and the
    // function returns the child, not that window.
    HWND child = CreateWindowA("STATIC", "child", WS_CHILD, 0, 0, 5, 5, window, NULL, NULL, NULL);
    const std::string handle = std::to_string((UINT_PTR)window);
    struct Case {
        std::string line;
        HWND parent;
    } cases[] = {
        {"", NULL}, {"setup", NULL}, {handle + "x", NULL}, {"-" + handle, NULL}, {"0x10", NULL},
        {std::to_string((UINT_PTR)gone), NULL}, {handle, window}, {"  " + handle + " ", window},
        {"99999999999999999999999", NULL}, {std::to_string((UINT_PTR)messageOnly), NULL},
        {std::to_string((UINT_PTR)child), child}, {std::to_string((UINT_PTR)other.window), NULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParentFromCommandLine(c.line.c_str()), c.parent) << "\"" << c.line << "\"";
    DestroyWindow(messageOnly);
    DestroyWindow(window);
}

// Feeds bit masks straight to the two description functions, with no wizard or engine. The
// expected lines are the IDS_ numbers of resource.h in display order: classes, send speed, receive
// speed, voice, speakerphone.
TEST(WizardFindings, LinesFamilyAndFaxOnlyOfAProbedModem)
{
    const uint32_t c1 = 1u << 1, c2 = 1u << 2, c20 = 1u << 3, c10 = 1u << 4, speaker = 1u << 8;
    struct Case {
        const char* what;
        // A mask of 0 gives no speed line: the class 1.0 case expects 56 alone.
        uint32_t classes, send, receive;
        std::vector<UINT> lines;
        const char* family;
        // True in the two cases without a voice bit. A modem with any of the voice bits used here
        // is not fax only, whatever its fax classes.
        bool faxOnly;
    } cases[] = {
        {"voice modem", c1 | c2 | speaker | (1u << 10), 1u << 8, 1u << 12, {7, 11, 17, 23, 28}, "Rockwell", false},
        {"fax only", c1 | c2 | c20, 1u << 6, 1u << 2, {9, 13, 21}, nullptr, true},
        {"class 1.0 only, no speeds", c10, 0, 0, {56}, nullptr, true},
        {"ST voice", c2 | c20 | (1u << 22), 1u << 1, 1u << 1, {10, 16, 22, 54}, "STMicro", false},
        {"Topic voice", c1 | (1u << 20), 1u << 9, 1u << 9, {4, 14, 20, 57}, "Lucent", false},
        {"ADPCM before Rockwell SP3131", c1 | (1u << 9) | (1u << 14), 0, 0, {4, 58}, "Rockwell", false},
        {"PCTel before Cirrus", c20 | (1u << 12) | (1u << 15), 0, 0, {6, 25}, "USRobotic", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModemFindings f = DescribeQueriedModem(c.classes, c.send, c.receive);
        EXPECT_EQ(f.lines, c.lines);
        // A null family stands for "none" and is compared as an empty string.
        EXPECT_STREQ(f.family ? f.family : "", c.family ? c.family : "");
        EXPECT_EQ(f.faxOnly, c.faxOnly);
    }
    // The selection page reports some families otherwise, with its own precedence.
    EXPECT_STREQ(SelectedModemFamily(1u << 22), "Rockwell");
    // The query reports this same bit as Lucent, as the Topic case above shows.
    EXPECT_EQ(SelectedModemFamily(1u << 20), nullptr);
    // These two bits give USRobotic after a query, but Rockwell after a database pick.
    EXPECT_STREQ(SelectedModemFamily((1u << 12) | (1u << 15)), "Rockwell");
    EXPECT_STREQ(SelectedModemFamily(1u << 16), "Lucent");
    // Fax class bits alone name no family.
    EXPECT_EQ(SelectedModemFamily(c1 | c2), nullptr);
}

// ---- The wizard ------------------------------------------------------------------------------

TEST_F(Wizard, QueryOfAVoiceModemLeadsToTheAnswerPageWithVoiceOptions)
{
    Open();
    EXPECT_EQ(Shown(), IDD_MODEM_SETTINGS);
    // The stored modem name is selected again in the list when the page opens.
    EXPECT_EQ(vltest::GetText(Page(), IDC_MODEM_LIST), kVoiceModem);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Sheet(), kBackButton)));
    EXPECT_EQ(vltest::GetText(Sheet(), kBackButton), vltest::Ansi("< &Atrás"));
    EXPECT_EQ(vltest::GetText(Sheet(), kNextButton), "&Siguiente >");
    EXPECT_EQ(vltest::GetText(Sheet(), IDCANCEL), "Cancelar");
    Shot("wizard-modem");
    QueryNext();
    Shot("wizard-query");
    EXPECT_EQ(Results(), (std::vector<std::string>{
                             "Se ha detectado compatibilidad con fax Clase 1, Clase 2.",
                             vltest::Ansi("La velocidad máxima para enviar fax es 14400 bps."),
                             vltest::Ansi("La velocidad máxima para recibir fax es 14400 bps."),
                             "Se ha detectado compatibilidad con voz Rockwell.",
                             "Se ha detectado compatibilidad con altavoz.",
                         }));
    // The query writes both outcomes: TRUE for the family and the speakerphone it found, FALSE for
    // the families it did not. The cancel and fax-only values are still absent, because the user
    // has neither cancelled nor pressed Next.
    for (const char* value : kValues)
        EXPECT_EQ(Installer(value), std::string(value) == "Rockwell" || std::string(value) == "SpeakerPhone" ? "TRUE"
                                    : std::string(value) == "CancelButtonPressed" || std::string(value) == "FaxOnly"
                                        ? ""
                                        : "FALSE")
            << value;
    // The engine ran for the probe only, with the product's registry path.
    const std::string calls = vltest::ReadText(log);
    // The positions in the log stand for the order of the calls: open, then probe, then close.
    const size_t open = calls.find("FapiOpen("), probe = calls.find("FapiProbeModem("),
                 close = calls.find("FapiClose(");
    // Stops here when no open call was logged, since the search below starts at its position.
    ASSERT_NE(open, std::string::npos) << calls;
    EXPECT_NE(calls.find("/d/ySoftware\\Halvern Systems\\Vellora Liaison\\4.5\\", open), std::string::npos)
        << calls.substr(open, 120);
    EXPECT_LT(open, probe);
    EXPECT_LT(probe, close);
    EXPECT_EQ(Calls("FapiFreeSlot"), 0) << "the wizard frees no slot it did not reserve";
    FAPI_MODEM_PROFILE active = {};
    FapiReadProfile(0, 0, &active, sizeof active);
    EXPECT_STREQ(active.ModemName, kVoiceModem);
    // Shows that the probe's findings reached the active profile, not just its name.
    EXPECT_NE(active.Capability1, 0u);

    Press(PSBTN_NEXT);
    EXPECT_EQ(Shown(), IDD_ANSWER_SETTINGS2);
    // This value appears only now, since it is written on the way to the answer page.
    EXPECT_EQ(Installer("FaxOnly"), "FALSE");
    Shot("wizard-answer2");
    // Back returns to the query page without a new query; Back and Next again repeat it.
    Press(PSBTN_BACK);
    EXPECT_EQ(Shown(), IDD_MODEM_QUERY);
    // Leaves time for an unwanted query to start, so that the count of 1 below means something.
    vltest::PumpFor(100);
    EXPECT_EQ(Calls("FapiProbeModem"), 1);
    EXPECT_EQ(Results().size(), 5u);
    Press(PSBTN_BACK);
    EXPECT_EQ(Shown(), IDD_MODEM_SETTINGS);
    QueryNext();
    // Coming in from the modem page runs the probe again, unlike coming back from the answer page.
    EXPECT_EQ(Calls("FapiProbeModem"), 2);
}

TEST_F(Wizard, FaxModemLeadsToTheAnswerPageWithoutVoiceOptions)
{
    Open();
    // SetUp stores the voice modem, so the fax modem has to be picked before the query.
    ASSERT_TRUE(vltest::ChooseItem(Page(), IDC_MODEM_LIST, kFaxModem));
    QueryNext();
    Press(PSBTN_NEXT);
    EXPECT_EQ(Shown(), IDD_ANSWER_SETTINGS);
    EXPECT_EQ(Installer("FaxOnly"), "TRUE");
    // FALSE and not absent: the query writes the families it did not find.
    EXPECT_EQ(Installer("Rockwell"), "FALSE");
    EXPECT_EQ(Installer("SpeakerPhone"), "FALSE");
    Shot("wizard-answer");
    Press(PSBTN_NEXT);
    EXPECT_EQ(Shown(), IDD_FAX_SETTINGS);
    // Back takes the same way in reverse: fax page, fax-only answer page, query page.
    Press(PSBTN_BACK);
    EXPECT_EQ(Shown(), IDD_ANSWER_SETTINGS);
    Press(PSBTN_BACK);
    EXPECT_EQ(Shown(), IDD_MODEM_QUERY);
}

TEST_F(Wizard, FailedQueryKeepsTheActiveProfileAndLeadsToTheDatabase)
{
    // Taken before the wizard opens, to compare with the profile after the failed probe.
    FAPI_MODEM_PROFILE before = {};
    FapiReadProfile(0, 0, &before, sizeof before);
    // Makes the simulated probe report -5; the setting is unsigned, hence the cast.
    SimSetModem(SIM_MODEM_PROBE_RESULT, (uint32_t)-5);
    Open();
    QueryNext();
    const std::vector<std::string> lines = Results();
    // The failure text takes seven lines of the list; the first and the last are checked.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], vltest::Ansi("No se pudo consultar el módem seleccionado en este momento."));
    EXPECT_EQ(lines[6], vltest::Ansi("en Siguiente para seleccionar el módem manualmente de una lista."));
    Shot("wizard-query-failed");
    FAPI_MODEM_PROFILE after = {};
    FapiReadProfile(0, 0, &after, sizeof after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0) << "the active profile is as it was";
    // A failed query still writes the values, all as "not found".
    EXPECT_EQ(Installer("Rockwell"), "FALSE");

    Press(PSBTN_NEXT);
    // After a failed query Next leads to the database page, not to an answer page.
    ASSERT_EQ(Shown(), IDD_SELECT_MODEM);
    EXPECT_EQ(vltest::GetText(Page(), IDC_CHOSEN_MODEM), kVoiceModem);
    EXPECT_EQ(SendDlgItemMessageA(Page(), IDC_MANUFACTURERS, LB_GETCOUNT, 0, 0), 2);
    ASSERT_TRUE(vltest::ChooseItem(Page(), IDC_MANUFACTURERS, "Generic"));
    ASSERT_TRUE(vltest::ChooseItem(Page(), IDC_MODELS, "Class 2 Fax Modem"));
    Shot("wizard-select");
    Press(PSBTN_NEXT);
    EXPECT_EQ(Shown(), IDD_ANSWER_SETTINGS);
    // The chosen model has class 2 only and no voice, so it counts as fax only.
    EXPECT_EQ(Installer("FaxOnly"), "TRUE");
    EXPECT_EQ(Installer("Rockwell"), "FALSE") << "the selection writes only TRUE values";
    FapiReadProfile(0, 0, &after, sizeof after);
    EXPECT_STREQ(after.DatabaseModel, "Class 2 Fax Modem");
    // The same bit that stands for class 2 in the findings test.
    EXPECT_EQ(after.FaxClasses, 1u << 2);
    // Back leads to the page that led here, which keeps the choice.
    Press(PSBTN_BACK);
    // The wizard set out on the query route, but the answer page goes back to the page that really
    // led to it.
    EXPECT_EQ(Shown(), IDD_SELECT_MODEM);
    EXPECT_EQ(Chosen(IDC_MANUFACTURERS), "Generic");
    EXPECT_EQ(Chosen(IDC_MODELS), "Class 2 Fax Modem");
    Press(PSBTN_BACK);
    // Back from the database page skips the query page that failed.
    EXPECT_EQ(Shown(), IDD_MODEM_SETTINGS);
    EXPECT_EQ(Calls("FapiFreeSlot"), 0);
}

TEST_F(Wizard, DeclinedQueryPicksFromTheDatabaseAndFinishRecordsTheSettings)
{
    SetConfigOption(CFG_RINGS_TO_ANSWER, 12, 0);  // out of range: the default
    Open();
    vltest::Click(Page(), IDC_DO_NOT_QUERY);
    Press(PSBTN_NEXT);
    ASSERT_EQ(Shown(), IDD_SELECT_MODEM);
    // The list opens with a manufacturer and its first model already selected.
    EXPECT_EQ(Chosen(IDC_MANUFACTURERS), "Vellora");
    EXPECT_EQ(Chosen(IDC_MODELS), "Sim Fax Modem 144") << "the models are sorted";
    // Picks the voice model instead of the preselected fax model, so the route goes to the answer
    // page with voice options.
    ASSERT_TRUE(vltest::ChooseItem(Page(), IDC_MODELS, "Sim Voice Modem 336"));
    Press(PSBTN_NEXT);
    ASSERT_EQ(Shown(), IDD_ANSWER_SETTINGS2);
    EXPECT_EQ(Installer("Rockwell"), "TRUE");
    EXPECT_EQ(Installer("SpeakerPhone"), "TRUE");
    EXPECT_EQ(Installer("USRobotic"), "") << "never written by the selection";
    // The stored 12 lies outside 1 to 8, so the page shows the default.
    EXPECT_EQ(vltest::GetText(Page(), IDC_RINGS), "4");
    vltest::SetText(Page(), IDC_RINGS, "6");
    vltest::Click(Page(), IDC_TOLL_SAVER);
    Press(PSBTN_NEXT);
    ASSERT_EQ(Shown(), IDD_FAX_SETTINGS);
    // The Finish button carries the text set by CFaxSettings::OnSetActive, which reads like that
    // of Next.
    EXPECT_EQ(vltest::GetText(Sheet(), kFinishButton), "&Siguiente >");
    // Setting the Finish text hides Back, so this checks that the page shows and enables it again.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(Sheet(), kBackButton)) && IsWindowEnabled(GetDlgItem(Sheet(), kBackButton)));
    Shot("wizard-fax");
    vltest::SetText(Page(), IDC_STATION_ID, "VELLORA 1");
    vltest::SetText(Page(), IDC_FAX_NUMBER, "+34 91 555 0100");
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_STATION_ID, 0)), "") << "settings wait for Finish";
    Press(PSBTN_FINISH);
    // The program makes this call once DoModal returns ID_WIZFINISH. The test's sheet is modeless,
    // so it calls it by hand.
    wizard->ApplyPages();
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_STATION_ID, 0)), "VELLORA 1");
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_FAX_NUMBER, 0)), "+34 91 555 0100");
    EXPECT_EQ(GetConfigOption(CFG_RINGS_TO_ANSWER, 0), 6u);
    EXPECT_EQ(GetConfigOption(CFG_TOLL_SAVER, 0), 1u);
    // The name is stored by the modem page's OnOK, which ApplyPages also runs.
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_MODEM_NAME, 0)), kVoiceModem);
}

// Settings another program stores while the wizard runs (the main window's auto-answer button)
// stay through Finish unless the user changed them in the wizard.
TEST_F(Wizard, SettingsStoredElsewhereMeanwhileStayUnlessChangedInTheWizard)
{
    // These are the values the wizard opens with. They have to be stored before Open, since the
    // pages compare with what they read then.
    SetConfigOption(CFG_AUTO_ANSWER, 0, 0);
    SetConfigOption(CFG_RINGS_TO_ANSWER, 3, 0);
    SetConfigOption(CFG_SCREEN_CALLS, 0, 0);
    SetConfigString(CFGSTR_STATION_ID, "OPENED", 0);
    SetConfigString(CFGSTR_FAX_NUMBER, "555 0000", 0);
    Open();
    vltest::Click(Page(), IDC_DO_NOT_QUERY);
    Press(PSBTN_NEXT);
    ASSERT_EQ(Shown(), IDD_SELECT_MODEM);
    ASSERT_TRUE(vltest::ChooseItem(Page(), IDC_MODELS, "Sim Voice Modem 336"));
    Press(PSBTN_NEXT);
    ASSERT_EQ(Shown(), IDD_ANSWER_SETTINGS2);
    // Only the rings and the station id are changed in the wizard; the other three settings stay
    // as it read them.
    vltest::SetText(Page(), IDC_RINGS, "6");
    Press(PSBTN_NEXT);
    ASSERT_EQ(Shown(), IDD_FAX_SETTINGS);
    vltest::SetText(Page(), IDC_STATION_ID, "VELLORA 2");
    // Another program, before Finish.
    SetConfigOption(CFG_AUTO_ANSWER, 1, 0);
    // Three values now compete: 3 when the wizard opened, 6 typed in it and 2 stored from outside.
    // The 6 must win, because the user typed it.
    SetConfigOption(CFG_RINGS_TO_ANSWER, 2, 0);
    SetConfigOption(CFG_SCREEN_CALLS, 1, 0);
    SetConfigString(CFGSTR_STATION_ID, "ELSEWHERE", 0);
    SetConfigString(CFGSTR_FAX_NUMBER, "555 9999", 0);
    Press(PSBTN_FINISH);
    wizard->ApplyPages();
    // Was 0 when the wizard opened and was not touched there, so the outside 1 stays.
    EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 0), 1u);
    EXPECT_EQ(GetConfigOption(CFG_SCREEN_CALLS, 0), 1u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_FAX_NUMBER, 0)), "555 9999");
    EXPECT_EQ(GetConfigOption(CFG_RINGS_TO_ANSWER, 0), 6u) << "changed in the wizard";
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_STATION_ID, 0)), "VELLORA 2") << "changed in the wizard";
}

TEST_F(Wizard, CancelAsksFirstAndLeavingSetupIsReported)
{
    Open();
    HWND exitDialog = NULL;
    {
        // Enter answers "Reanudar": the wizard stays.
        vltest::UiScript script({[&] {
            // The step returns false until the exit dialog is up. The script must exist before
            // Press, because Press does not return while that modal dialog is open.
            exitDialog = vltest::FindTopWindow("Salir de Setup");
            if (!exitDialog)
                return false;
            vltest::ModalScript::Shot(exitDialog, "wizard-exit");
            // Enter can only mean "stay" if the focus starts on this button.
            EXPECT_EQ(GetFocus(), GetDlgItem(exitDialog, IDCANCEL));
            vltest::SendKeys(exitDialog, "{ENTER}");
            return true;
        }});
        Press(PSBTN_CANCEL);
    }
    EXPECT_TRUE(IsWindow(Sheet()));
    // A cancel that the user takes back leaves no trace in the registry.
    EXPECT_EQ(Installer("CancelButtonPressed"), "");
    {
        vltest::UiScript script({[&] {
            exitDialog = vltest::FindTopWindow("Salir de Setup");
            if (!exitDialog)
                return false;
            // IDOK is the button that really leaves the setup.
            vltest::Click(exitDialog, IDOK);
            return true;
        }});
        Press(PSBTN_CANCEL);
    }
    // OnQueryCancel returned TRUE, so the sheet has closed itself.
    EXPECT_FALSE(IsWindow(Sheet()));
    EXPECT_EQ(Installer("CancelButtonPressed"), "TRUE");
}

TEST_F(Wizard, WithoutTheInstallerKeyNothingIsWrittenAndTheWizardGoesOn)
{
    // Takes away the key that SetUp has just made.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, installer::KeyPath().c_str());
    Open();
    QueryNext();
    Press(PSBTN_NEXT);
    EXPECT_EQ(Shown(), IDD_ANSWER_SETTINGS2);
    HKEY key = NULL;
    // The key is still absent after a query and a Next, both of which tried to write values.
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, installer::KeyPath().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(Wizard, TabOrderOfThePages)
{
    Open();
    // Lists the control ids of the current page's tab stops, in tab order.
    auto ids = [&] {
        std::vector<int> out;
        for (HWND stop : vltest::TabStops(Page()))
            out.push_back(GetDlgCtrlID(stop));
        return out;
    };
    // Every page with the wizard's buttons: no mnemonic twice.
    auto noTwice = [&] { EXPECT_TRUE(vltest::DuplicateMnemonics(Sheet()).empty()) << Shown(); };
    noTwice();
    EXPECT_EQ(ids(), (std::vector<int>{IDC_MODEM_LIST, IDC_DO_NOT_QUERY}));
    vltest::Click(Page(), IDC_DO_NOT_QUERY);
    Press(PSBTN_NEXT);
    // The chosen modem's name is a tab stop too, ahead of the two lists.
    EXPECT_EQ(ids(), (std::vector<int>{IDC_CHOSEN_MODEM, IDC_MANUFACTURERS, IDC_MODELS}));
    noTwice();
    // A voice model is needed here to reach the answer page that has all four controls.
    ASSERT_TRUE(vltest::ChooseItem(Page(), IDC_MODELS, "Sim Voice Modem 336"));
    Press(PSBTN_NEXT);
    // The spin control is not a stop: the keyboard goes to the rings field next to it.
    EXPECT_EQ(ids(), (std::vector<int>{IDC_AUTO_ANSWER, IDC_RINGS, IDC_TOLL_SAVER, IDC_SCREEN_CALLS}));
    noTwice();
    Press(PSBTN_NEXT);
    EXPECT_EQ(ids(), (std::vector<int>{IDC_STATION_ID, IDC_FAX_NUMBER}));
    noTwice();
}

// ---- The program -----------------------------------------------------------------------------

// A visible top-level window of a process that the test accepts.
struct Found {
    DWORD process;
    // Tells the wanted window from the other windows of the same process.
    bool (*accept)(HWND);
    HWND window;
};

// Returns FALSE at the first match, which ends the enumeration and makes EnumWindows return FALSE
// too. Callers therefore wait for !EnumWindows(...).
BOOL CALLBACK FindWindowOf(HWND wnd, LPARAM param)
{
    Found* found = (Found*)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid == found->process && IsWindowVisible(wnd) && found->accept(wnd)) {
        found->window = wnd;
        return FALSE;
    }
    return TRUE;
}

// Recognizes the sheet by its Next button; the exit dialog is recognized by its title instead.
bool IsWizardWindow(HWND wnd) { return GetDlgItem(wnd, kNextButton) != NULL; }
bool IsExitDialog(HWND wnd) { return vltest::GetText(wnd) == "Salir de Setup"; }

// Starts the real program twice, once with a window handle and once with text that is no handle,
// and checks the wizard's owner, the cancel route and the exit of the process.
TEST_F(Wizard, ProgramRunsOverTheSetupWindowNamedOnItsCommandLine)
{
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    PathRemoveFileSpecA(self);
    // The program is expected in the same folder as the test program.
    const std::string program = std::string(self) + "\\VLSettings.exe";
    HWND setup = CreateWindowA("STATIC", "Setup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, NULL, NULL, NULL,
                               NULL);
    struct Case {
        std::string arguments;
        // The owner the wizard should have: the setup window for its handle, none for "setup.exe".
        HWND owner;
    } cases[] = {{std::to_string((UINT_PTR)setup), setup}, {"setup.exe", NULL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // SetUp runs once for the whole test, so each case empties the key itself; otherwise the
        // cancel value of the first case would pass for that of the second.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, installer::KeyPath().c_str());
        HKEY key = NULL;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, installer::KeyPath().c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL);
        RegCloseKey(key);
        // The program's path is quoted because it may contain blanks. CreateProcessA gets a
        // pointer into this string, as it requires a buffer it may write to.
        std::string line = "\"" + program + "\" " + c.arguments;
        STARTUPINFOA si = {sizeof si};
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) << "system error " << GetLastError();
        Found wizardWnd = {pi.dwProcessId, IsWizardWindow, NULL};
        // Waits with a message pump: the setup window belongs to this thread and has to answer
        // while the other process uses it as its owner.
        ASSERT_TRUE(vltest::PumpUntil([&] { return !EnumWindows(FindWindowOf, (LPARAM)&wizardWnd); }, 60000));
        EXPECT_EQ(GetWindow(wizardWnd.window, GW_OWNER), c.owner);
        // Leaving setup from the program: Cancel, then the exit dialog's "Salir de Setup".
        PostMessageA(wizardWnd.window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        Found exitWnd = {pi.dwProcessId, IsExitDialog, NULL};
        ASSERT_TRUE(vltest::PumpUntil([&] { return !EnumWindows(FindWindowOf, (LPARAM)&exitWnd); }, 30000));
        // Posts the same notification that a click on the button sends, without waiting for the
        // other process.
        PostMessageA(exitWnd.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(exitWnd.window, IDOK));
        // An EXPECT, not an ASSERT, so that a program that hangs is still ended and its handles
        // closed below.
        EXPECT_TRUE(vltest::PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 30000));
        // No other window of the program was left for the user (no message of its own).
        Found other = {pi.dwProcessId, [](HWND) { return true; }, NULL};
        // Accepts any visible window of the process, so a message box left open would be found
        // here.
        EnumWindows(FindWindowOf, (LPARAM)&other);
        EXPECT_EQ(other.window, (HWND)NULL);
        EXPECT_EQ(Installer("CancelButtonPressed"), "TRUE");
        // Ends a program that did not close in time, so it does not stay behind after the test.
        if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    DestroyWindow(setup);
}

TEST(WizardTexts, EveryTextFitsInSpanish)
{
    // The report lists the texts that do not fit, so an empty one is a pass.
    EXPECT_EQ(vltest::TextMisfitReport("VLSettings.exe"), "");
}

}  // namespace
