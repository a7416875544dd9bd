// The mailbox configuration sheet against the stand-in voice engine: which pages each type
// of mailbox gets, what each page's OK writes (read back by another process at the record's
// byte offsets), the notification option dialogs, and the validation of the spin edits.
#include <afxdlgs.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cfgtest_res.h"
#include "greetaction.h"
#include "guitest.h"
#include "mbxcfgres.h"
#include "mbxcfgsheet.h"
#include "mbxstore.h"
#include "mbxtestdb.h"
#include "notifyopt.h"

namespace {

using namespace mbxtest;

// A text of this source (UTF-8) in the code page of the windows' texts.
std::string Ansi(const char* utf8)
{
    wchar_t wide[512];
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
    char ansi[1024];
    WideCharToMultiByte(CP_ACP, 0, wide, n, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

// Plays steps while a modal window runs on this thread: each step waits for an enabled
// top-level window with its title and then acts on it. A step is taken off the list before it acts, so
// that an action which opens another modal window lets the next steps play inside it. When
// no step is due for 15 seconds, every window of the thread is cancelled so that a test that
// went wrong fails instead of hanging.
class ModalScript
{
public:
    typedef std::function<void(HWND)> Action;

    // The title as this source spells it (UTF-8).
    ModalScript& Then(const char* title, Action action)
    {
        m_steps.push_back({Ansi(title), std::move(action)});
        return *this;
    }

    // Runs run() while the steps play; true when every step was played.
    bool Play(const std::function<void()>& run)
    {
        s_current = this;
        m_lastStep = GetTickCount();
        UINT_PTR timer = SetTimer(NULL, 0, 50, Tick);
        run();
        KillTimer(NULL, timer);
        s_current = nullptr;
        return m_steps.empty();
    }

private:
    struct Step {
        std::string title;
        Action action;
    };

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalScript* script = s_current;
        if (!script)
            return;
        if (script->m_steps.empty() || GetTickCount() - script->m_lastStep > 15000) {
            if (GetTickCount() - script->m_lastStep > 15000)
                EnumThreadWindows(GetCurrentThreadId(), CancelWindow, 0);
            return;
        }
        // A window under a modal one is disabled: its step waits until that one is gone.
        HWND window = vltest::FindTopWindow(script->m_steps.front().title.c_str());
        if (!window || !IsWindowEnabled(window))
            return;
        Step step = std::move(script->m_steps.front());
        script->m_steps.pop_front();
        script->m_lastStep = GetTickCount();
        step.action(window);
    }

    static BOOL CALLBACK CancelWindow(HWND window, LPARAM)
    {
        if (IsWindowVisible(window))
            PostMessage(window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }

    static ModalScript* s_current;
    std::deque<Step> m_steps;
    DWORD m_lastStep = 0;
};

ModalScript* ModalScript::s_current = nullptr;

std::vector<std::string> TabTexts(HWND sheet)
{
    std::vector<std::string> out;
    HWND tab = (HWND)SendMessage(sheet, PSM_GETTABCONTROL, 0, 0);
    int count = (int)SendMessage(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[100] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessage(tab, TCM_GETITEMA, (WPARAM)i, (LPARAM)&item);
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> Ansi(std::vector<std::string> texts)
{
    for (std::string& text : texts)
        text = Ansi(text.c_str());
    return texts;
}

std::vector<std::string> ComboTexts(HWND combo)
{
    std::vector<std::string> out;
    for (int i = 0; i < (int)SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
        char text[MAX_PATH] = "";
        SendMessage(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        out.push_back(text);
    }
    return out;
}

// Empty files of these names in the folder.
bool Touch(const std::string& folder, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        FILE* f = fopen((folder + "\\" + name).c_str(), "wb");
        if (!f)
            return false;
        fclose(f);
    }
    return true;
}

void ShowPage(HWND sheet, int index) { SendMessage(sheet, PSM_SETCURSEL, (WPARAM)index, 0); }

void Check(HWND parent, int id, bool on)
{
    if (vltest::IsChecked(parent, id) != on)
        vltest::Click(parent, id);
}

// Presses a button that opens a modal window: posted, so that the window runs in the
// sheet's own loop rather than inside this step.
void Press(HWND parent, int id)
{
    HWND button = vltest::Control(parent, id);
    PostMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

int g_prompts = 0;
int CountingPrompt(CWnd*, const CString&, UINT, const CString&)
{
    ++g_prompts;
    return 0;
}

class ConfigSheetTest : public MailboxDbTest
{
protected:
    void SetUp() override
    {
        MailboxDbTest::SetUp();
        if (IsSkipped())
            return;
        SeedThree();
        Put(VoiceRecord(100, "Ventas"));
        store.Initialize(folder.c_str());
    }

    // Runs the sheet of a mailbox with the steps; its modal result.
    INT_PTR RunSheet(uint32_t mailbox, ModalScript& script)
    {
        INT_PTR result = -2;
        CMailboxCfgSheet sheet(store, mailbox, NULL);
        EXPECT_TRUE(script.Play([&] { result = sheet.DoModal(); })) << "steps left";
        return result;
    }

    CMailboxStore store{MbxVoiceEngine()};
};

TEST_F(ConfigSheetTest, PagesAndTitleFollowTheMailboxType)
{
    Put(VoiceRecord(110, "Otro"));
    struct Case {
        uint32_t mailbox;
        const char* title;
        std::vector<std::string> tabs;
    };
    const Case cases[] = {
        {100, "Voz/fax buzón - 100", {"General", "Saludo", "Notificación"}},  // the default mailbox
        {110, "Voz/fax buzón - 110", {"General", "Saludo", "Notificación"}},
        {300, "Datos buzón - 300", {"General", "Saludo"}},
        // The fax-on-demand documents' general page, then the greeting page.
        {200, "Fax inmediatos buzón - 200", {"General", "Saludo"}},
        {999, "Voz/fax buzón - 999", {"General", "Saludo"}},  // cannot be read: type 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mailbox);
        std::vector<std::string> tabs;
        ModalScript script;
        const int button = c.mailbox == 200 ? IDCANCEL : IDOK;
        const bool unreadable = c.mailbox == 999;
        script.Then(c.title, [&](HWND sheet) {
            tabs = TabTexts(sheet);
            vltest::Click(sheet, button);
        });
        if (unreadable)
            // OK cannot write a mailbox it could not read: the user is told, the sheet stays.
            script.Then("Error de configuración de buzón", [](HWND box) { PostMessage(box, WM_COMMAND, IDOK, 0); })
                .Then(c.title, [](HWND sheet) { vltest::Click(sheet, IDCANCEL); });
        EXPECT_EQ(RunSheet(c.mailbox, script), unreadable ? IDCANCEL : button);
        EXPECT_EQ(tabs, Ansi(c.tabs));
    }
    // Nothing is written for a mailbox that could not be read.
    EXPECT_TRUE(Get(999).empty());
}

TEST_F(ConfigSheetTest, GeneralPageWritesTheWholeRecord)
{
    Bytes record = VoiceRecord(110, "Remoto");
    Put16(record, 54, 1);  // PasswordRequired
    PutText(record, 56, 16, "1111");
    Put16(record, 636, 1);  // AskPasswordLocally
    Put16(record, 638, 0);  // AskPasswordRemoteOnly
    Put16(record, 640, 0);  // DetectFaxCalls
    Put(record);
    SetConfigOption(CFG_MAILBOX_PASSWORDS, 1, 0);
    UpdateConfig();
    store.SetLogonPrompt(CountingPrompt);
    g_prompts = 0;
    EXPECT_EQ(store.ValidatePassword(110, nullptr), 0);
    EXPECT_EQ(g_prompts, 1);

    Bytes before = Get(110);
    ModalScript script;
    script.Then("Voz/fax buzón - 110", [&](HWND sheet) {
        EXPECT_EQ(vltest::GetText(sheet, IDC_CFG_NAME), "Remoto");
        EXPECT_EQ(vltest::GetText(sheet, IDC_CFG_MAX_LENGTH), "60");
        EXPECT_FALSE(vltest::IsChecked(sheet, IDC_CFG_REMOTE_ONLY));
        EXPECT_NE(GetWindowLongA(vltest::Control(sheet, IDC_CFG_PASSWORD), GWL_STYLE) & ES_PASSWORD, 0);
        vltest::SetText(sheet, IDC_CFG_NAME, std::string(40, 'n').c_str());
        vltest::SetText(sheet, IDC_CFG_PASSWORD, "24680");
        vltest::SetText(sheet, IDC_CFG_MAX_LENGTH, "999");
        vltest::SetText(sheet, IDC_CFG_MIN_LENGTH, "10");
        Check(sheet, IDC_CFG_REMOTE_ONLY, true);
        Check(sheet, IDC_CFG_DETECT_FAX, true);
        vltest::Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(110, script), IDOK);

    Bytes after = Get(110);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(Text(after, 14, 40), std::string(39, 'n'));  // 40 typed, 39 kept
    EXPECT_EQ(Text(after, 56, 16), "24680");
    EXPECT_EQ(U16(after, 636), 0u);
    EXPECT_EQ(U16(after, 638), 1u);
    EXPECT_EQ(U16(after, 640), 1u);
    EXPECT_EQ(I16(after, 1353), 999);
    EXPECT_EQ(I16(after, 1359), 10);
    // The page writes the whole record; only what it edits differs.
    Within(Differences(before, after),
           {{14, 40}, {56, 16}, {636, 4}, {640, 2}, {1353, 2}, {1357, 4}, {2153, 6}});

    // Asked only on remote access: the suite's programs no longer ask for it.
    g_prompts = 0;
    EXPECT_EQ(store.ValidatePassword(110, nullptr), 1);
    EXPECT_EQ(g_prompts, 0);
}

// The mailbox's password never enters its edit, whose text any program can read: the edit
// shows a placeholder of its length, and OK without typing keeps the stored password.
TEST_F(ConfigSheetTest, ThePasswordEditShowsAPlaceholderAndOkKeepsThePassword)
{
    Bytes record = VoiceRecord(110, "Remoto");
    Put16(record, 54, 1);  // PasswordRequired
    PutText(record, 56, 16, "1357");
    Put(record);
    std::string shown;
    ModalScript script;
    script.Then("Voz/fax buzón - 110", [&](HWND sheet) {
        char text[64] = {};
        SendMessageA(vltest::Control(sheet, IDC_CFG_PASSWORD), WM_GETTEXT, sizeof text, (LPARAM)text);
        shown = text;
        vltest::SetText(sheet, IDC_CFG_NAME, "Otro");
        vltest::Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(110, script), IDOK);
    EXPECT_EQ(shown, "****");
    Bytes after = Get(110);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(Text(after, 14, 40), "Otro");
    EXPECT_EQ(Text(after, 56, 16), "1357") << "the stored password stays";
}

// What another program reads of the password edit (WM_GETTEXT) is a mask, never the digits:
// neither what the user types nor what was stored. Typing into the placeholder of a stored
// password starts a new one: the first key empties the field, which shows it.
TEST_F(ConfigSheetTest, OtherProgramsReadOnlyMasksAndTypingOverThePlaceholderStartsANewPassword)
{
    auto readByPeer = [&](HWND edit) {
        const std::string file = folder + "\\text.txt";
        DeleteFileA(file.c_str());
        char handle[32];
        snprintf(handle, sizeof handle, "%llx", (unsigned long long)(uintptr_t)edit);
        HANDLE peer = StartPeer({"-", "text", handle, file});
        if (!peer)
            return std::string("(the peer did not start)");
        // The peer's message is answered by this thread's loop.
        vltest::PumpUntil([&] { return WaitForSingleObject(peer, 0) == WAIT_OBJECT_0; }, 60000);
        CloseHandle(peer);
        std::string text;
        if (FILE* f = fopen(file.c_str(), "rb")) {
            char buffer[256];
            text.assign(buffer, fread(buffer, 1, sizeof buffer, f));
            fclose(f);
        }
        return text;
    };
    struct Case {
        const char* what;
        const char* stored;
        const char* keys;
        const char* readBefore;  // by the other program, before the keys
        const char* readAfter;   // and after them
        const char* saved;
    } cases[] = {
        {"a new password", "", "2468", "", "****", "2468"},
        {"a digit at the placeholder's end", "2468", "{END}4", "****", "*", "4"},
        {"a digit inside the placeholder", "2468", "{HOME}{RIGHT}97", "****", "**", "97"},
        {"backspace on the placeholder", "2468", "{END}{BACK}", "****", "", ""},
        {"typed, then a digit deleted", "", "1357{LEFT}{BACK}", "", "***", "137"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes record = VoiceRecord(110, "Remoto");
        Put16(record, 54, 1);  // PasswordRequired
        PutText(record, 56, 16, c.stored);
        Put(record);
        CMailboxCfgSheet sheet(store, 110, NULL);
        ASSERT_TRUE(sheet.Create());
        vltest::Pump();
        HWND edit = vltest::Control(sheet.m_hWnd, IDC_CFG_PASSWORD);
        const std::string before = readByPeer(edit);
        SetFocus(edit);
        vltest::SendKeys(sheet.m_hWnd, c.keys);
        const std::string after = readByPeer(edit);
        const std::string own = vltest::GetText(edit);
        PropSheet_PressButton(sheet.m_hWnd, PSBTN_OK);
        vltest::Pump();
        EXPECT_FALSE(IsWindow(sheet.m_hWnd)) << "OK closed the sheet";
        EXPECT_EQ(before, c.readBefore);
        EXPECT_EQ(after, c.readAfter);
        EXPECT_EQ(own, c.readAfter) << "the field shows what it holds";
        Bytes saved = Get(110);
        ASSERT_EQ(saved.size(), kSize);
        EXPECT_EQ(Text(saved, 56, 16), c.saved);
    }
}

// Two sheets on one mailbox (two mailbox managers) and another program: each OK writes what
// its sheet changed over the mailbox as it is then, so no one's change is put back.
TEST_F(ConfigSheetTest, TwoSheetsOnOneMailboxKeepEachOthersChanges)
{
    CMailboxStore other{MbxVoiceEngine()};
    other.Initialize(folder.c_str());
    CMailboxCfgSheet first(store, 100, NULL), second(other, 100, NULL);
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    vltest::Pump();
    ShowPage(second.m_hWnd, 2);
    vltest::Pump();

    vltest::SetText(first.m_hWnd, IDC_CFG_NAME, "Ufficio A");
    PropSheet_PressButton(first.m_hWnd, PSBTN_OK);
    vltest::Pump();
    ASSERT_EQ(Text(Get(100), 14, 40), "Ufficio A");
    // Another program stores a number of the notification page meanwhile.
    Bytes meanwhile = Get(100);
    PutText(meanwhile, 1308, 40, "555-0199");
    Put(meanwhile);

    vltest::SetText(second.m_hWnd, IDC_CFG_FAX_NUMBER, "0800 4321");
    ShowPage(second.m_hWnd, 0);
    vltest::SetText(second.m_hWnd, IDC_CFG_MAX_LENGTH, "120");
    PropSheet_PressButton(second.m_hWnd, PSBTN_OK);
    vltest::Pump();

    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(Text(after, 14, 40), "Ufficio A") << "the first sheet's name stays";
    EXPECT_EQ(I16(after, 1353), 120);
    EXPECT_EQ(Text(after, 696, 40), "0800 4321");
    EXPECT_EQ(Text(after, 1308, 40), "555-0199") << "the other program's number stays";
    EXPECT_STREQ(other.GetName(100), "Ufficio A");
    for (CMailboxCfgSheet* sheet : {&first, &second})
        if (IsWindow(sheet->m_hWnd))
            sheet->DestroyWindow();
}

TEST_F(ConfigSheetTest, EveryVisitedPageWritesOnOk)
{
    ModalScript script;
    script.Then("Voz/fax buzón - 100", [&](HWND sheet) {
        ShowPage(sheet, 2);
        Check(sheet, IDC_CFG_FAX_ENABLED, true);
        vltest::SetText(sheet, IDC_CFG_FAX_NUMBER, "0800 1234");
        vltest::SetText(sheet, IDC_CFG_PAGER_NUMBER, std::string(40, '7').c_str());
        ShowPage(sheet, 0);
        vltest::SetText(sheet, IDC_CFG_NAME, "Ventas nuevas");
        vltest::Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(100, script), IDOK);
    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(Text(after, 14, 40), "Ventas nuevas");
    EXPECT_EQ(U16(after, 692), 1u);
    EXPECT_EQ(Text(after, 696, 40), "0800 1234");
    EXPECT_EQ(Text(after, 1308, 40), std::string(39, '7'));
    EXPECT_STREQ(store.GetName(100), "Ventas nuevas");
}

TEST_F(ConfigSheetTest, EveryChangeEnablesApplyAndApplyWrites)
{
    const int kApply = 0x3021;
    struct Case {
        const char* what;
        uint32_t mailbox;
        int page;
        std::function<void(HWND)> change;
        size_t offset;  // a byte of the record that the change sets
        unsigned value;
    };
    const Case cases[] = {
        {"name typed", 100, 0, [](HWND s) { vltest::SetText(s, IDC_CFG_NAME, "Nuevo"); }, 14, 'N'},
        {"check box", 100, 0, [](HWND s) { vltest::Click(s, IDC_CFG_DETECT_FAX); }, 640, 1},
        {"spin arrow key", 100, 0,
         [](HWND s) {
             HWND edit = vltest::Control(s, IDC_CFG_MAX_LENGTH);
             SendMessage(edit, WM_KEYDOWN, VK_UP, 0x01480001);
             SendMessage(edit, WM_KEYUP, VK_UP, 0xC1480001);
         },
         1353, 61},
        {"notification check box", 100, 2, [](HWND s) { vltest::Click(s, IDC_CFG_PAGER_ENABLED); }, 1304, 1},
        {"list selection", 300, 0,
         [](HWND s) { vltest::ChooseIndex(s, IDC_CFG_DATA_PROGRAM, 1); }, 936, 1},
    };
    Bytes data = PatternRecord(300, 3, "Datos");
    Put32(data, 936, 0);
    Put(data);
    Bytes voice = VoiceRecord(100, "Ventas");
    Put16(voice, 640, 0);   // DetectFaxCalls
    Put16(voice, 1304, 0);  // NotifyPagerEnabled
    Put(voice);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool before = true, after = false, afterApply = true;
        ModalScript script;
        script.Then(c.mailbox == 100 ? "Voz/fax buzón - 100" : "Datos buzón - 300", [&](HWND sheet) {
            ShowPage(sheet, c.page);
            before = IsWindowEnabled(GetDlgItem(sheet, kApply)) != FALSE;
            c.change(sheet);
            after = IsWindowEnabled(GetDlgItem(sheet, kApply)) != FALSE;
            vltest::Click(sheet, kApply);
            afterApply = IsWindowEnabled(GetDlgItem(sheet, kApply)) != FALSE;
            vltest::Click(sheet, IDCANCEL);
        });
        EXPECT_EQ(RunSheet(c.mailbox, script), IDCANCEL);
        EXPECT_FALSE(before);  // showing the record is no change
        EXPECT_TRUE(after);
        EXPECT_FALSE(afterApply);
        // Apply wrote the record: the Cancel afterwards takes nothing back.
        Bytes written = Get(c.mailbox);
        ASSERT_EQ(written.size(), kSize);
        EXPECT_EQ(written[c.offset], c.value);
    }
}

TEST_F(ConfigSheetTest, OutOfRangeNumbersKeepThePageOpen)
{
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {{IDC_CFG_MAX_LENGTH, "1000"}, {IDC_CFG_MIN_LENGTH, "11"}};
    Bytes before = Get(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vltest::MessageBoxRecorder boxes;
        bool stayed = false;
        ModalScript script;
        script.Then("Voz/fax buzón - 100", [&](HWND sheet) {
            vltest::SetText(sheet, c.id, c.text);
            vltest::Click(sheet, IDOK);
            stayed = IsWindow(sheet) && IsWindowVisible(sheet);
            vltest::Click(sheet, IDCANCEL);
        });
        EXPECT_EQ(RunSheet(100, script), IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
    }
    EXPECT_EQ(Differences(before, Get(100)).size(), 0u);
}

TEST_F(ConfigSheetTest, FaxOptionsSurviveACancelledSheetPagerOptionDoesNot)
{
    Bytes before = Get(100);
    vltest::MessageBoxRecorder boxes;
    ModalScript script;
    script.Then("Voz/fax buzón - 100", [&](HWND sheet) {
        ShowPage(sheet, 2);
        vltest::SetText(sheet, IDC_CFG_FAX_NUMBER, "no se guarda");
        Press(sheet, IDC_CFG_FAX_OPTIONS);
    });
    script.Then("Opciones de notificación por fax", [&](HWND dialog) {
        vltest::SetText(dialog, IDC_FAXOPT_SENDER, "Recepción");
        vltest::SetText(dialog, IDC_FAXOPT_SUBJECT, std::string(300, 's').c_str());
        Check(dialog, IDC_FAXOPT_FORWARD, true);
        Check(dialog, IDC_FAXOPT_FAIL, false);
        vltest::SetText(dialog, IDC_FAXOPT_RETRIES, "9");  // refused: 0 to 8
        vltest::Click(dialog, IDOK);
        EXPECT_TRUE(IsWindowVisible(dialog));
        vltest::SetText(dialog, IDC_FAXOPT_RETRIES, "8");
        vltest::Click(dialog, IDOK);
    });
    script.Then("Voz/fax buzón - 100", [&](HWND sheet) { Press(sheet, IDC_CFG_PAGER_OPTIONS); });
    script.Then("Opciones de notificación por buscapersona", [&](HWND dialog) {
        Check(dialog, IDC_PAGEROPT_FAIL, true);
        vltest::Click(dialog, IDOK);
    });
    script.Then("Voz/fax buzón - 100", [&](HWND sheet) { vltest::Click(sheet, IDCANCEL); });
    EXPECT_EQ(RunSheet(100, script), IDCANCEL);
    EXPECT_EQ(boxes.Boxes().size(), 1u);  // the refused retries

    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(Text(after, 1641, 256), "Recepción");
    EXPECT_EQ(Text(after, 1897, 256), std::string(255, 's'));
    EXPECT_EQ(U16(after, 738), 1u);
    EXPECT_EQ(U16(after, 736), 0u);
    EXPECT_EQ(I16(after, 996), 8);
    EXPECT_EQ(U16(after, 1348), U16(before, 1348));  // the pager option was not written
    EXPECT_EQ(Text(after, 696, 40), Text(before, 696, 40));
    // The logo stayed as it was: its file is not in the folder, so none was chosen.
    EXPECT_EQ(Text(after, 1385, 256), Text(before, 1385, 256));
    Within(Differences(before, after), {{736, 4}, {996, 2}, {1641, 256}, {1897, 256}});
}

TEST_F(ConfigSheetTest, BareLogoNameStandsInTheDataFolder)
{
    Bytes record = VoiceRecord(100, "Ventas");
    PutText(record, 1385, 256, "empresa.fax");
    Put(record);
    ASSERT_TRUE(Touch(folder, {"empresa.fax", "otro.fax", "nota.txt"}));
    ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));
    CFaxNotifyOptionsDlg dialog(store);
    EXPECT_STREQ(dialog.m_logo, (folder + "\\empresa.fax").c_str());

    std::vector<std::string> entries;
    std::string selected;
    ModalScript script;
    script.Then("Opciones de notificación por fax", [&](HWND window) {
        HWND list = vltest::Control(window, IDC_FAXOPT_LOGO);
        entries = ComboTexts(list);
        selected = vltest::GetText(list);
        vltest::ChooseItem(window, IDC_FAXOPT_LOGO, "Otro");
        vltest::Click(window, IDOK);
    });
    EXPECT_TRUE(script.Play([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }));
    EXPECT_EQ(entries, (std::vector<std::string>{"Empresa", "Otro"}));
    EXPECT_EQ(selected, "Empresa");
    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(lstrcmpiA(Text(after, 1385, 256).c_str(), (folder + "\\otro.fax").c_str()), 0)
        << Text(after, 1385, 256);
}

TEST_F(ConfigSheetTest, BrowsedLogoBecomesTheSelection)
{
    std::string logos = folder + "\\logos";
    CreateDirectoryA(logos.c_str(), nullptr);
    ASSERT_TRUE(Touch(logos, {"marca.bmp", "otra.bmp", "otra.fax"}));
    ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));
    CFaxNotifyOptionsDlg dialog(store);
    std::vector<std::string> entries;
    ModalScript script;
    script.Then("Opciones de notificación por fax", [&](HWND window) {
        Press(window, IDC_FAXOPT_LOGO);  // the list's browse button
    });
    script.Then("Abrir archivo de logotipo", [&](HWND files) {
        HWND name = vltest::Control(files, 0x47c);  // the file name combo box
        if (!name)
            name = vltest::Control(files, 0x480);
        SetWindowTextA(name, (logos + "\\marca.bmp").c_str());
        PostMessageA(files, WM_COMMAND, IDOK, 0);
    });
    script.Then("Opciones de notificación por fax", [&](HWND window) {
        HWND list = vltest::Control(window, IDC_FAXOPT_LOGO);
        entries = ComboTexts(list);
        vltest::Click(window, IDOK);
    });
    EXPECT_TRUE(script.Play([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }));
    // The chosen file's own extension picks the files listed.
    EXPECT_EQ(entries, (std::vector<std::string>{"Marca.bmp", "Otra.bmp"}));
    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(lstrcmpiA(Text(after, 1385, 256).c_str(), (logos + "\\marca.bmp").c_str()), 0)
        << Text(after, 1385, 256);
}

TEST_F(ConfigSheetTest, TabReachesTheLogoBrowseButtonAndItsKeysOpenTheFileDialog)
{
    ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));
    CFaxNotifyOptionsDlg dialog(store);
    std::vector<HWND> stops;
    HWND logo = nullptr, sender = nullptr;
    bool browsed = false;
    ModalScript script;
    script.Then("Opciones de notificación por fax", [&](HWND window) {
        stops = vltest::TabStops(window);
        logo = vltest::Control(window, IDC_FAXOPT_LOGO);
        sender = vltest::Control(window, IDC_FAXOPT_SENDER);
        // The browse button follows its list: Tab from the list, then Space on it.
        SetFocus(logo);
        vltest::SendKeys(window, "{TAB}");
        HWND focus = GetFocus();
        if (focus != sender && focus != logo && GetParent(focus) == window)
            vltest::SendKeys(focus, "{SPACE}");
        else
            vltest::Click(window, IDCANCEL);
    });
    script.Then("Abrir archivo de logotipo", [&](HWND files) {
        browsed = true;
        PostMessageA(files, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then("Opciones de notificación por fax", [&](HWND window) { vltest::Click(window, IDCANCEL); });
    script.Play([&] { dialog.DoModal(); });
    auto at = [&](HWND w) { return std::find(stops.begin(), stops.end(), w) - stops.begin(); };
    ASSERT_LT(at(logo), (long)stops.size());
    ASSERT_LT(at(logo) + 2, (long)stops.size());
    EXPECT_EQ(stops[at(logo) + 2], sender);  // list, its browse button, then the sender
    EXPECT_TRUE(browsed);
}

TEST_F(ConfigSheetTest, DataPageWritesOnlyWithASelection)
{
    Bytes record = PatternRecord(300, 3, "Datos");
    Put32(record, 936, 7);  // no such program type
    Put(record);
    Bytes before = Get(300);
    ModalScript script;
    script.Then("Datos buzón - 300", [&](HWND sheet) {
        EXPECT_EQ(SendMessage(vltest::Control(sheet, IDC_CFG_DATA_PROGRAM), LB_GETCURSEL, 0, 0), LB_ERR);
        vltest::Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(300, script), IDOK);
    EXPECT_EQ(Differences(before, Get(300)).size(), 0u);

    ModalScript choose;
    choose.Then("Datos buzón - 300", [&](HWND sheet) {
        vltest::ChooseItem(sheet, IDC_CFG_DATA_PROGRAM, Ansi("Aplicación de datos tipo TDD").c_str());
        vltest::Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(300, choose), IDOK);
    Bytes after = Get(300);
    EXPECT_EQ(U32(after, 936), 2u);
    Within(Differences(before, after), {{936, 4}});
}

class CActionHost : public CDialog
{
public:
    CActionHost() { Create(IDD_CFGTEST_ACTIONS, NULL); }
    ~CActionHost() { DestroyWindow(); }
};

TEST_F(ConfigSheetTest, TransferMailboxFollowsTheAction)
{
    Bytes record = VoiceRecord(100, "Ventas");
    Put16(record, 642, MBX_ACTION_TRANSFER);
    Put32(record, 644, 300);
    Put(record);
    ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));
    CActionHost host;
    CGreetingActionGroup group(store);
    ASSERT_TRUE(group.Attach(&host));
    HWND actions = vltest::Control(host.m_hWnd, IDC_CFG_AFTER_GREETING);
    HWND mailboxes = vltest::Control(host.m_hWnd, IDC_CFG_TRANSFER_MAILBOX);
    EXPECT_EQ(ComboTexts(actions), Ansi({"Tomar mensaje", "Recibir fax", "Colgar", "Transferir al buzón"}));
    EXPECT_EQ(SendMessage(actions, CB_GETCURSEL, 0, 0), MBX_ACTION_TRANSFER);
    EXPECT_TRUE(IsWindowEnabled(mailboxes));
    EXPECT_EQ(SendMessage(mailboxes, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(mailboxes, CB_GETCURSEL, 0, 0), 0);  // "Datos  (300)" sorts first

    // Hanging up after a transfer: no transfer mailbox.
    vltest::ChooseIndex(host.m_hWnd, IDC_CFG_AFTER_GREETING, MBX_ACTION_HANG_UP);
    group.OnActionChanged();
    EXPECT_FALSE(IsWindowEnabled(mailboxes));
    EXPECT_EQ(SendMessage(mailboxes, CB_GETCURSEL, 0, 0), CB_ERR);
    group.Store();
    ASSERT_TRUE(store.SaveEdited(MBX_EDIT_EXISTING));
    Bytes after = Get(100);
    EXPECT_EQ(I16(after, 642), MBX_ACTION_HANG_UP);
    EXPECT_EQ(U32(after, 644), 0u);

    // A transfer again: the first mailbox is taken until another is chosen.
    vltest::ChooseIndex(host.m_hWnd, IDC_CFG_AFTER_GREETING, MBX_ACTION_TRANSFER);
    group.OnActionChanged();
    EXPECT_TRUE(IsWindowEnabled(mailboxes));
    EXPECT_EQ(group.m_transfer, 300u);
    vltest::ChooseIndex(host.m_hWnd, IDC_CFG_TRANSFER_MAILBOX, 1);
    group.OnActionChanged();
    EXPECT_EQ(group.m_transfer, 200u);
}

TEST_F(ConfigSheetTest, InvalidActionIsReportedAndSelectsNothing)
{
    struct Case {
        int action;
        uint32_t transfer;
        size_t boxes;
    };
    const Case cases[] = {{7, 0, 1}, {-1, 0, 1}, {MBX_ACTION_TRANSFER, 555, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Bytes record = VoiceRecord(100, "Ventas");
        Put16(record, 642, (unsigned)c.action & 0xffff);
        Put32(record, 644, c.transfer);
        Put(record);
        ASSERT_TRUE(store.LoadForEdit(100, MBX_EDIT_EXISTING));
        vltest::MessageBoxRecorder boxes;
        CActionHost host;
        CGreetingActionGroup group(store);
        ASSERT_TRUE(group.Attach(&host));
        ASSERT_EQ(boxes.Boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Boxes()[0].caption, Ansi("Error de configuración de buzón"));
            EXPECT_EQ(boxes.Boxes()[0].text,
                      Ansi("No es válida la opción para la acción predeterminada después del saludo."));
        }
        HWND mailboxes = vltest::Control(host.m_hWnd, IDC_CFG_TRANSFER_MAILBOX);
        EXPECT_EQ(SendMessage(mailboxes, CB_GETCURSEL, 0, 0), CB_ERR);  // 555 is not listed
        EXPECT_EQ(IsWindowEnabled(mailboxes) != 0, c.action == MBX_ACTION_TRANSFER);
    }
}

}  // namespace
