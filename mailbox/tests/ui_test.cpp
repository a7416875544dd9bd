// The library's windows run as their callers run them: the log-on dialog through
// ValidatePassword, the mailbox manager and the add-mailbox dialog through ManageMailboxes,
// driven from inside their modal loops against the stand-in engine's database.
#include "mbxlibrary.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string.h>

#include "resource.h"
#include "uisteps.h"

using namespace mbxtest;

namespace {

// Passed to ManageMailboxes and also used to look the sheet up by title, so a change here keeps
// both in step.
const char kCaption[] = "Buzones de prueba";

// Groups what the window tests share. Expected texts are read from the library's string resources,
// so rewording a resource does not break a check that compares with it.
class WindowsTest : public LibraryTest
{
protected:
    // Reads from the loaded module, so LoadLibraryNow has to come first. An id without a string
    // gives "", and a text longer than 511 bytes is cut.
    std::string LibText(UINT id)
    {
        char buf[512] = "";
        LoadStringA(lib->module, id, buf, sizeof buf);
        return buf;
    }

    // Builds a type 1 record from the pattern and then overwrites single fields by byte offset, so
    // the offsets have to follow the record layout. The password goes in as given, without the
    // Scrambled step that the supervisor password takes.
    void SeedProtected(uint32_t number, const char* name, const char* password)
    {
        Bytes box = PatternRecord(number, 1, name);
        Put16(box, 54, 1);
        Put16(box, 636, 1);
        PutText(box, 56, 16, password);
        Put(box);
    }

    // Returns the caller's `absent` when nothing is stored. Tests pass a number they do not expect
    // to be written, such as 99 or 12345, to tell "not saved" from a saved 0.
    static unsigned long Private(const char* key, const char* name, unsigned long absent)
    {
        return GetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, name, absent);
    }
    static void SetPrivate(const char* key, const char* name, unsigned long value)
    {
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, name, value);
    }

    // Tests use the number of recorded boxes as a signal too: a step that has provoked a message
    // is followed by one that waits for the count to grow. Each test has its own fixture object
    // and so starts with a new recorder.
    vltest::MessageBoxRecorder boxes;
};

// ---- Log-on dialog ------------------------------------------------------------------------

TEST_F(WindowsTest, LogOnKeepsAskingUntilThePasswordIsRight)
{
    SeedProtected(100, "Ventas", "4321");
    // The settings are in place before LoadLibraryNow, so the library starts with them.
    SetConfigOption(CFG_MAILBOX_PASSWORDS, 1, 0);
    UpdateConfig();
    LoadLibraryNow();

    // Declared outside the script because the second step uses the handles that the first one
    // found.
    HWND logon = nullptr, edit = nullptr;
    // The script has to exist before ValidatePassword is called, since that call returns only when
    // the dialog has ended. A step returns false while what it waits for is not there yet and is
    // tried again; true moves on to the next step.
    UiScript script({
        [&] {
            // The title is made from the mailbox's name and number, so it has to match the values
            // given to SeedProtected.
            logon = vltest::FindTopWindow(Ansi("Ventas (100) inicio de sesión").c_str());
            if (logon == nullptr)
                return false;
            edit = GetDlgItem(logon, IDC_MBX_PASSWORD);
            EXPECT_EQ(GetFocus(), edit);
            EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_PASSWORD);
            // Digits only, at most 8; the edit's text is a mask of them.
            TypeChars(edit, "12a3x4");
            // The letters a and x are dropped, which leaves 1, 2, 3 and 4: four mask characters.
            EXPECT_EQ(vltest::GetText(edit), "****");
            TypeChars(edit, "56789");
            // Four digits are already in, so 5 to 8 fill the field up to eight and the 9 is
            // refused.
            EXPECT_EQ(vltest::GetText(edit), "********");
            SetWindowTextA(edit, "1234");
            PostClick(logon, IDOK);
            return true;
        },
        [&] {
            // The recorded box is the sign that the wrong password has been dealt with; before
            // that there is nothing to check.
            if (boxes.Boxes().empty())
                return false;
            EXPECT_EQ(boxes.Boxes()[0].text, LibText(IDS_WRONG_PASSWORD));
            EXPECT_EQ(boxes.Boxes()[0].caption, LibText(IDS_PASSWORD_ERROR));
            EXPECT_TRUE(IsWindowVisible(logon));  // still asking, the wrong text selected
            // Both start at 9, which a four-character text cannot yield, so 0 and 4 below prove
            // that the message filled them in and that the whole of "1234" is selected.
            DWORD from = 9, to = 9;
            SendMessageA(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
            EXPECT_EQ(from, 0u);
            EXPECT_EQ(to, 4u);
            SetWindowTextA(edit, "4321");
            PostClick(logon, IDOK);
            return true;
        },
    });
    EXPECT_EQ(lib->ValidatePassword(100, nullptr), 1);
    // Only the wrong try brought a message; the right password ends the dialog silently.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(WindowsTest, LogOnIsRefusedAfterTheFifthWrongPassword)
{
    SeedProtected(100, "Ventas", "4321");
    SetConfigOption(CFG_MAILBOX_PASSWORDS, 1, 0);
    UpdateConfig();
    LoadLibraryNow();
    // Counts the clicks made so far. The step below compares it with the messages shown, so it has
    // to outlive the script.
    int tries = 0;
    UiScript::Step wrong = [&] {
        HWND logon = vltest::FindTopWindow(Ansi("Ventas (100) inicio de sesión").c_str());
        // Ready only when the dialog accepts input again and every earlier click has had its
        // message. After the second click `tries` is 2, so the third try waits for two recorded
        // boxes and cannot hit a dialog that is still busy with the last one.
        if (logon == nullptr || !IsWindowEnabled(logon) || boxes.Boxes().size() != (size_t)tries)
            return false;
        SetWindowTextA(GetDlgItem(logon, IDC_MBX_PASSWORD), "1111");
        PostClick(logon, IDOK);
        ++tries;
        return true;
    };
    {
        // The same step five times; `tries`, captured by reference, carries the progress from one
        // to the next.
        UiScript script({wrong, wrong, wrong, wrong, wrong});
        // No step cancels the dialog, so the 0 comes from the fifth refusal itself.
        EXPECT_EQ(lib->ValidatePassword(100, nullptr), 0);
    }
    EXPECT_EQ(tries, 5);
    EXPECT_EQ(boxes.Boxes().size(), 5u) << "each wrong try is told";
    EXPECT_EQ(vltest::FindTopWindow(Ansi("Ventas (100) inicio de sesión").c_str()), nullptr);
}

TEST_F(WindowsTest, SupervisorLogOnGuardsTheManager)
{
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\no-line-steward\\VLSTWD32.exe", 0);  // none to start here
    SetConfigOption(CFG_SUPERVISOR_PASSWORD_ON, 1, 0);
    // The configuration holds the scrambled form, while the steps below type the plain "2468".
    SetConfigString(CFGSTR_SUPERVISOR_PASSWORD, Scrambled("2468").c_str(), 0);
    UpdateConfig();
    LoadLibraryNow();
    // Makes a step for a given text and button. The inner lambda copies both, because it runs
    // after `answer` has returned; `typed` must therefore point to text that lives on, as the
    // literals here do.
    auto answer = [&](const char* typed, int button) {
        return [=] {
            HWND logon = vltest::FindTopWindow(LibText(IDS_SUPERVISOR_LOGON).c_str());
            if (logon == nullptr)
                return false;
            SetWindowTextA(GetDlgItem(logon, IDC_MBX_PASSWORD), typed);
            PostClick(logon, button);
            return true;
        };
    };
    {
        UiScript script({answer("2468", IDOK)});
        // Number 0 stands for no mailbox: it brings up the supervisor's log-on, which is why the
        // step looks for that title.
        EXPECT_EQ(lib->ValidatePassword(0, nullptr), 1);
    }
    {
        // Refused at the log-on: the manager does not open.
        UiScript script({answer("", IDCANCEL)});
        // The caller gets the same IDCANCEL as from a manager that was opened and cancelled; the
        // check after this block shows that no sheet is left.
        EXPECT_EQ(lib->ManageMailboxes(kCaption, nullptr), IDCANCEL);
    }
    EXPECT_EQ(vltest::FindTopWindow(kCaption), nullptr);
}

// ---- Mailbox manager ----------------------------------------------------------------------

class ManagerTest : public WindowsTest
{
protected:
    // Prepares four mailboxes whose order by number gives the rows used throughout: row 0 is 100,
    // row 1 is 150, row 2 is 200 and row 3 is 300. Tests that select by row depend on that order.
    void SetUp() override
    {
        WindowsTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        Put(PatternRecord(100, 1, "Ventas"));
        Put(PatternRecord(150, 1, "Soporte"));
        Put(PatternRecord(200, 2, "Documentos"));
        Put(PatternRecord(300, 3, "Datos"));
        // Makes 100 the default mailbox before the library is loaded. The selection and icon
        // checks below rely on it.
        ASSERT_EQ(Peer({db, "default", "100"}), 0);
        SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\no-line-steward\\VLSTWD32.exe", 0);  // none to start here
        LoadLibraryNow();
    }

    // Opens the manager and lets the steps drive it. The call comes back only when the sheet is
    // closed, so the last step has to close it; the result tells which way it ended.
    int Run(std::vector<UiScript::Step> steps)
    {
        UiScript script(std::move(steps));
        return lib->ManageMailboxes(kCaption, nullptr);
    }

    // Finds the manager's windows; false until the sheet shows its list.
    bool Find()
    {
        // The handles are looked up anew at each call because every Run opens another sheet. A
        // script therefore begins with Find, and the other helpers use what it stored.
        sheet = vltest::FindTopWindow(kCaption);
        list = sheet ? vltest::Control(sheet, IDC_MBX_LIST) : nullptr;
        // The list's parent is the property page, which receives the commands of the buttons and
        // the notifications of the list.
        page = list ? GetParent(list) : nullptr;
        return list != nullptr && IsWindowVisible(list);
    }

    // A row that does not exist yields "", so a waiting step may ask for a cell before the list is
    // filled.
    std::string Cell(int row, int column)
    {
        char buf[256] = "";
        ListView_GetItemText(list, row, column, buf, sizeof buf);
        return buf;
    }
    // The entries come in the order shown from top to bottom, so comparing the result with a fixed
    // sequence checks the sorting as well.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> out;
        for (int i = 0; i < ListView_GetItemCount(list); ++i)
            out.push_back(Cell(i, column));
        return out;
    }
    // Icon index of a row. The tests expect 0 for the default mailbox, 1 for voice/fax, 2 for
    // fax-on-demand and 3 for data.
    int Image(int row)
    {
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ListView_GetItem(list, &item);
        return item.iImage;
    }
    void Select(std::vector<int> rows)
    {
        // Index -1 addresses all items, so the old selection is cleared first and an empty `rows`
        // leaves nothing selected.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        for (int r : rows)
            ListView_SetItemState(list, r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // The search starts at the sheet, so it serves the page's buttons as well as the sheet's own,
    // such as IDCANCEL.
    bool Enabled(int id) { return IsWindowEnabled(vltest::Control(sheet, id)) != FALSE; }
    // A command of the list's pop-up menu: the menu sends it to the list, its owner.
    void MenuCommand(UINT id) { PostMessageA(list, WM_COMMAND, id, 0); }
    // A button of the view toolbar: the toolbar sends its command to the page.
    void ToolbarCommand(UINT id)
    {
        PostMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     (LPARAM)vltest::Control(sheet, IDC_MBX_VIEW_TOOLBAR));
    }
    // A step that waits for the manager and clicks Add, noting the message boxes shown so far.
    UiScript::Step OpenAddDialog(size_t& seen)
    {
        return [this, &seen] {
            if (!Find())
                return false;
            // Boxes shown while the manager opened are counted here, so later steps do not take
            // them for a message of the add dialog. `seen` belongs to the caller and has to
            // outlive the script.
            seen = boxes.Boxes().size();
            PostClick(page, IDC_MBX_ADD);
            return true;
        };
    }
    // Null until the dialog is up, so a step can poll it.
    HWND AddDialog() { return vltest::FindTopWindow(Ansi("Agregar un nuevo buzón").c_str()); }
    // The sheet's buttons, clicked as the user clicks them.
    void PressOk() { PostClick(sheet, IDOK); }
    void PressCancel() { PostClick(sheet, IDCANCEL); }

    // Null until Find has succeeded.
    HWND sheet = nullptr, list = nullptr, page = nullptr;
};

TEST_F(ManagerTest, ListsTheMailboxesAndOffersWhatTheSelectionAllows)
{
    int result = Run({
        [&] {
            if (!Find())
                return false;
            // In column order: the index of a heading is also the column number that Cell and
            // Column take.
            const UINT headings[3] = {IDS_COLUMN_NAME, IDS_COLUMN_NUMBER, IDS_COLUMN_TYPE};
            for (int c = 0; c < 3; ++c) {
                char text[64] = "";
                LVCOLUMNA column = {};
                column.mask = LVCF_TEXT;
                column.pszText = text;
                column.cchTextMax = sizeof text;
                ListView_GetColumn(list, c, &column);
                EXPECT_EQ(text, LibText(headings[c]));
                // The configuration was emptied before the test, so these are the widths used when
                // none is saved.
                EXPECT_EQ(ListView_GetColumnWidth(list, c), 100);
            }
            // Sorted by number, ascending; the default mailbox has its own icon.
            EXPECT_EQ(Column(0), (std::vector<std::string>{"Ventas", "Soporte", "Documentos", "Datos"}));
            EXPECT_EQ(Column(1), (std::vector<std::string>{"100", "150", "200", "300"}));
            EXPECT_EQ(Column(2), (std::vector<std::string>{LibText(IDS_TYPE_VOICEFAX), LibText(IDS_TYPE_VOICEFAX),
                                                           LibText(IDS_TYPE_FAXONDEMAND), LibText(IDS_TYPE_DATA)}));
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(Image(r), r) << r;
            EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
            HWND toolbar = vltest::Control(sheet, IDC_MBX_VIEW_TOOLBAR);
            EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, ID_VIEW_TB_DETAILS, 0));
            EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 4);
            // A button's tool tip is the library's string of the button's command.
            NMTTDISPINFOA tip = {};
            // Builds the request a tool tip control would send and hands it straight to the page,
            // so no mouse has to hover over the button.
            tip.hdr = NMHDR{(HWND)SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0), ID_VIEW_TB_SMALL_ICONS,
                            (UINT)TTN_GETDISPINFOA};
            SendMessageA(page, WM_NOTIFY, ID_VIEW_TB_SMALL_ICONS, (LPARAM)&tip);
            char tipText[128] = "";
            // The answer may come in three forms: a string id together with its module, a pointer
            // to text, or text in the structure's own buffer. All are accepted and turned into
            // plain text.
            if (IS_INTRESOURCE(tip.lpszText))
                LoadStringA(tip.hinst, (UINT)(UINT_PTR)tip.lpszText, tipText, sizeof tipText);
            else if (tip.lpszText != nullptr)
                lstrcpynA(tipText, tip.lpszText, sizeof tipText);
            else
                lstrcpynA(tipText, tip.szText, sizeof tipText);
            EXPECT_EQ(tipText, LibText(IDS_TIP_SMALL_ICONS));
            std::string property = "MailboxUIProperty" + std::string(GetProductString(PROD_IDENTITY_CODE));
            EXPECT_NE(GetPropA(sheet, property.c_str()), nullptr);

            // Expected button states for a selection. In the table Properties needs exactly one
            // mailbox, Remove needs at least one and never the default, and Set Default needs a
            // single voice/fax mailbox that is not the default yet.
            struct Case { std::vector<int> rows; bool properties, remove, setDefault; };
            const Case cases[] = {
                {{}, false, false, false},
                {{0}, true, false, false},       // the default mailbox
                {{0, 1}, false, false, false},   // the default among others
                {{1}, true, true, true},
                {{2}, true, true, false},        // fax-on-demand
                {{3}, true, true, false},        // data
                {{1, 2}, false, true, false},
            };
            for (const Case& c : cases) {
                // The list reports the change of selection while the call is still running, so the
                // buttons can be checked at once, without another step.
                Select(c.rows);
                EXPECT_EQ(Enabled(IDC_MBX_PROPERTIES), c.properties) << c.rows.size();
                EXPECT_EQ(Enabled(IDC_MBX_REMOVE), c.remove) << c.rows.size();
                EXPECT_EQ(Enabled(IDC_MBX_SET_DEFAULT), c.setDefault) << c.rows.size();
            }
            // Moves one width away from 100, so that the saved values checked after closing can be
            // told from the initial ones.
            ListView_SetColumnWidth(list, 0, 150);
            PressCancel();
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(boxes.Boxes().empty());  // no line steward to start here
    EXPECT_EQ(boxes.Boxes()[0].text, LibText(IDS_NO_LINE_STEWARD));
    EXPECT_EQ(boxes.Boxes()[0].caption, LibText(IDS_MAILBOX_CONFIG_ERROR));
    // Cancel writes no settings; the widths of the details view are kept all the same.
    EXPECT_EQ(Private("MailboxCfg\\MailboxList", "Sort", 99), 99u);
    EXPECT_EQ(Private("MailboxCfg\\MailboxList", "View", 99), 99u);
    // Values are named by column number: "00" holds the new 150, "01" the untouched 100.
    EXPECT_EQ(Private("MailboxCfg\\MailboxList\\Widths", "00", 0), 150u);
    EXPECT_EQ(Private("MailboxCfg\\MailboxList\\Widths", "01", 0), 100u);
}

TEST_F(ManagerTest, NewDefaultAndRemovalTurnCancelIntoClose)
{
    int result = Run({
        [&] {
            if (!Find())
                return false;
            // Row 1 is mailbox 150, a voice/fax mailbox and so allowed to become the default.
            Select({1});
            PostClick(page, IDC_MBX_SET_DEFAULT);
            return true;
        },
        [&] {
            // Icon 0 marks the default mailbox; its arrival on row 1 shows that the command has
            // been carried out.
            if (Image(1) != 0)
                return false;
            EXPECT_EQ(Image(0), 1);  // the former default is a voice/fax mailbox again
            // Once a mailbox has been changed, Cancel is no longer offered and the script leaves
            // through OK.
            EXPECT_FALSE(Enabled(IDCANCEL));
            // Mailboxes 100 and 200. The first can be removed only because it has just ceased to
            // be the default.
            Select({0, 2});
            EXPECT_TRUE(Enabled(IDC_MBX_REMOVE));
            // Drops the messages shown so far, so the count in the next step covers the removal
            // alone.
            boxes.Clear();
            // The Delete key in the list removes the selection.
            SetFocus(list);
            PostMessageA(list, WM_KEYDOWN, VK_DELETE, 0x01530001);
            return true;
        },
        [&] {
            if (ListView_GetItemCount(list) != 2)
                return false;
            EXPECT_EQ(Column(1), (std::vector<std::string>{"150", "300"}));
            // A single question covers both selected mailboxes.
            EXPECT_EQ(boxes.Boxes().size(), 1u);
            // An ASSERT cannot be used in a lambda that returns a value, so this test keeps index
            // 0 from being read when no box came.
            if (!boxes.Boxes().empty()) {
                EXPECT_EQ(boxes.Boxes()[0].text, LibText(IDS_REMOVE_MAILBOX_CONFIRM));
                EXPECT_EQ(boxes.Boxes()[0].caption, LibText(IDS_REMOVE_MAILBOX_CAPTION));
            }
            PressOk();
            return true;
        },
    });
    EXPECT_EQ(result, IDOK);
    // Read through the library after the sheet has closed, to show that the changes reached the
    // store and not just the list.
    EXPECT_EQ(lib->GetDefaultMailboxNumber(), 150);
    EXPECT_TRUE(Get(100).empty());
    EXPECT_TRUE(Get(200).empty());
    EXPECT_EQ(lib->GetMailboxCount(), 2);
}

TEST_F(ManagerTest, OkSavesSortViewAndScrambledPassword)
{
    int result = Run({
        [&] {
            if (!Find())
                return false;
            MenuCommand(ID_MBX_SORT_TYPE);
            return true;
        },
        [&] {
            std::vector<std::string> types = Column(2);
            if (types.size() != 4 || types[3] != LibText(IDS_TYPE_DATA))
                return false;
            EXPECT_EQ(types[0], LibText(IDS_TYPE_VOICEFAX));
            EXPECT_EQ(types[1], LibText(IDS_TYPE_VOICEFAX));
            EXPECT_EQ(types[2], LibText(IDS_TYPE_FAXONDEMAND));
            MenuCommand(ID_MBX_SORT_DESCENDING);
            return true;
        },
        [&] {
            // Descending by type puts data, mailbox 300, first and fax-on-demand, mailbox 200,
            // second. The two voice/fax mailboxes tie, so their order is not checked.
            if (Cell(0, 1) != "300")
                return false;
            EXPECT_EQ(Cell(1, 1), "200");
            ToolbarCommand(ID_VIEW_TB_LARGE_ICONS);
            return true;
        },
        [&] {
            // The style of the list shows when the toolbar's command has arrived; only then do the
            // button states mean anything.
            if ((GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_ICON)
                return false;
            HWND toolbar = vltest::Control(sheet, IDC_MBX_VIEW_TOOLBAR);
            EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, ID_VIEW_TB_LARGE_ICONS, 0));
            EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, ID_VIEW_TB_DETAILS, 0));
            SetWindowTextA(vltest::Control(sheet, IDC_MBX_PASSWORD), "1357");
            PressOk();
            return true;
        },
    });
    EXPECT_EQ(result, IDOK);
    // Sorting by type is stored as 2 and the large icons as 0; a result of 99 would mean that
    // nothing was written.
    EXPECT_EQ(Private("MailboxCfg\\MailboxList", "Sort", 99), 2u);
    EXPECT_EQ(Private("MailboxCfg\\MailboxList", "View", 99), 0u);
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_SUPERVISOR_PASSWORD, 0)), Scrambled("1357"));
    // The comparison above would also hold if scrambling left the text as it was; this one rules
    // that out.
    EXPECT_NE(std::string(GetConfigString(CFGSTR_SUPERVISOR_PASSWORD, 0)), "1357");
    // Not in the details view when it closed: the widths are not saved.
    EXPECT_EQ(Private("MailboxCfg\\MailboxList\\Widths", "00", 12345), 12345u);
}

TEST_F(ManagerTest, TheStoredPasswordIsNeverInTheEditAndOkKeepsIt)
{
    SetConfigString(CFGSTR_SUPERVISOR_PASSWORD, Scrambled("2468").c_str(), 0);
    UpdateConfig();
    // Kept outside the step so that the text can be examined after the sheet has closed.
    std::string shown;
    int result = Run({
        [&] {
            if (!Find())
                return false;
            shown = vltest::GetText(vltest::Control(sheet, IDC_MBX_PASSWORD));
            PressOk();
            return true;
        },
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown.find("2468"), std::string::npos) << shown;
    EXPECT_EQ(shown.size(), 4u) << "a placeholder as long as the password";
    // The edit was not touched, so its placeholder must not be taken for a new password and stored
    // over the old one.
    EXPECT_EQ(std::string(GetConfigString(CFGSTR_SUPERVISOR_PASSWORD, 0)), Scrambled("2468"));
}

TEST_F(ManagerTest, AddDialogChecksTheNumberAndNamesByNumber)
{
    HWND add = nullptr;
    // Number of boxes already accounted for. Each refusal has to raise the recorder's count above
    // it before the next number is tried.
    size_t seen = 0;
    // A function and not a handle, because `add` is still null when the steps are put together.
    auto number = [&] { return GetDlgItem(add, IDC_ADD_NUMBER); };
    // A new message box came, and the dialog stays open; then the next number is tried.
    auto refusedThenTry = [&](const char* next, std::string expected) {
        // `next` and `expected` are copied because the step runs long after refusedThenTry has
        // returned; the rest is shared with the test by reference.
        return [&, next, expected] {
            if (boxes.Boxes().size() <= seen)
                return false;
            if (!expected.empty())
                EXPECT_EQ(boxes.Boxes().back().text, expected);
            // The framework's own messages carry the library's title.
            EXPECT_EQ(boxes.Boxes().back().caption, LibText(IDS_APP_TITLE));
            seen = boxes.Boxes().size();
            EXPECT_TRUE(IsWindowVisible(add));
            SetWindowTextA(number(), next);
            PostClick(add, IDOK);
            return true;
        };
    };
    int result = Run({
        OpenAddDialog(seen),
        [&] {
            add = AddDialog();
            if (add == nullptr)
                return false;
            HWND types = GetDlgItem(add, IDC_ADD_TYPE);
            EXPECT_EQ(SendMessageA(types, CB_GETCOUNT, 0, 0), 3);
            EXPECT_EQ(SendMessageA(types, CB_GETCURSEL, 0, 0), 0);
            EXPECT_EQ(vltest::GetText(add, IDC_ADD_NAME), "");
            // The dialog proposes 10, the lowest number it accepts.
            EXPECT_EQ(vltest::GetText(number()), "10");
            // The numbers tried lie just outside the range of 10 to 9999999: first 9, then
            // 10000000. After them comes 150, which is in range but taken.
            SetWindowTextA(number(), "9");
            PostClick(add, IDOK);
            return true;
        },
        refusedThenTry("10000000", ""),
        refusedThenTry("150", ""),
        [&] {
            if (boxes.Boxes().size() <= seen)
                return false;
            EXPECT_EQ(boxes.Boxes().back().text, LibText(IDS_MAILBOX_EXISTS));
            // A taken number is reported under a caption of its own, unlike the range messages
            // before it, which carry the library's title.
            EXPECT_EQ(boxes.Boxes().back().caption, LibText(IDS_ADD_MAILBOX_ERROR));
            EXPECT_TRUE(IsWindowVisible(add));
            DWORD from = 9, to = 9;
            SendMessageA(number(), EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
            EXPECT_EQ(from, 0u);
            // The whole of "150" is selected, ready to be typed over.
            EXPECT_EQ(to, 3u);
            EXPECT_TRUE(Enabled(IDCANCEL));  // nothing changed yet
            SetWindowTextA(number(), "12");
            // Index 1 is the second type in the box; the mailbox is then listed as fax-on-demand
            // and reported as type 2.
            SendMessageA(GetDlgItem(add, IDC_ADD_TYPE), CB_SETCURSEL, 1, 0);
            PostClick(add, IDOK);
            return true;
        },
        [&] {
            // Waits for both effects, the dialog gone and the fifth row present, since the checks
            // below need the finished list.
            if (IsWindow(add) || ListView_GetItemCount(list) != 5)
                return false;
            // 12 comes before 100, so the numbers are sorted by value; as text, "100" would come
            // first.
            EXPECT_EQ(Column(1), (std::vector<std::string>{"12", "100", "150", "200", "300"}));
            // The name was left empty, so the mailbox takes its number as its name.
            EXPECT_EQ(Cell(0, 0), "12");
            EXPECT_EQ(Cell(0, 2), LibText(IDS_TYPE_FAXONDEMAND));
            EXPECT_FALSE(Enabled(IDCANCEL));
            PressOk();
            return true;
        },
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(lib->GetMailboxType(12), 2);
    EXPECT_STREQ(lib->GetMailboxName(12), "12");
    EXPECT_EQ(lib->GetMailboxType(150), 1);  // the existing mailbox is untouched
    EXPECT_STREQ(lib->GetMailboxName(150), "Soporte");
}

TEST_F(ManagerTest, PropertiesRunTheConfigurationSheetAndRefreshTheEntry)
{
    // Settings the configuration pages accept (the pattern bytes are out of their ranges).
    Bytes support = PatternRecord(150, 1, "Soporte");
    std::fill(support.begin() + 640, support.end(), 0);
    Put(support);
    // SetUp has already loaded the library, so it is released and loaded again to start from the
    // replaced record.
    lib.reset();
    LoadLibraryNow();
    std::string title;
    int result = Run({
        [&] {
            if (!Find())
                return false;
            Select({1});
            char buf[128];
            // The configuration sheet can be found only by its title, so the same text is put
            // together here from the library's format, the type's name and the number.
            snprintf(buf, sizeof buf, LibText(IDS_CFG_SHEET_TITLE).c_str(), LibText(IDS_TYPE_VOICEFAX).c_str(), 150ul);
            title = buf;
            // Static because the message is posted: the page reads the structure through the
            // pointer after this step has returned, when a local variable would be gone.
            static NMITEMACTIVATE dblclk;
            dblclk = NMITEMACTIVATE{};
            dblclk.hdr = NMHDR{list, (UINT_PTR)IDC_MBX_LIST, (UINT)NM_DBLCLK};
            dblclk.iItem = 1;
            PostMessageA(page, WM_NOTIFY, IDC_MBX_LIST, (LPARAM)&dblclk);
            return true;
        },
        [&] {
            HWND config = vltest::FindTopWindow(title.c_str());
            if (config == nullptr)
                return false;
            HWND name = vltest::Control(config, IDC_ADD_NAME);  // the name edit, 1014
            if (name == nullptr)
                return false;
            SetWindowTextA(name, "Soporte nuevo");
            PostClick(config, IDOK);
            return true;
        },
        [&] {
            // The sheet closes before or while the list is brought up to date, so the step waits
            // until the new name shows as well.
            if (vltest::FindTopWindow(title.c_str()) != nullptr || Cell(1, 0) != "Soporte nuevo")
                return false;
            // A change made in the configuration sheet counts as one made in the manager: Cancel
            // is withdrawn here too.
            EXPECT_FALSE(Enabled(IDCANCEL));
            PressOk();
            return true;
        },
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(lib->GetMailboxName(150), "Soporte nuevo");
}

TEST_F(ManagerTest, PopUpMenuFollowsTheSelectionViewAndOrder)
{
    // Static for the same reason as any structure whose address is posted: it is read after the
    // step has ended.
    static NMHDR click;
    HMENU shown = nullptr;
    struct Item { UINT id; UINT state; };
    std::vector<Item> items;
    int result = Run({
        [&] {
            if (!Find())
                return false;
            // Leaves the initial details view, so a check mark on small icons proves that the menu
            // follows the current view.
            MenuCommand(ID_MBX_VIEW_SMALL_ICONS);
            Select({1});
            click = NMHDR{list, (UINT_PTR)IDC_MBX_LIST, (UINT)NM_RCLICK};
            PostMessageA(page, WM_NOTIFY, IDC_MBX_LIST, (LPARAM)&click);
            return true;
        },
        [&] {
            // "#32768" is the window class of the system's pop-up menus. The menu runs a loop of
            // its own, and the script goes on inside it.
            HWND menu = FindWindowA("#32768", nullptr);
            if (menu == nullptr || !IsWindowVisible(menu))
                return false;
            // The menu window hands out its menu handle through this message.
            shown = (HMENU)SendMessageA(menu, MN_GETHMENU, 0, 0);
            const UINT ids[] = {ID_MBX_PROPERTIES, ID_MBX_REMOVE, ID_MBX_SET_DEFAULT,
                                ID_MBX_VIEW_SMALL_ICONS, ID_MBX_VIEW_DETAILS, ID_MBX_SORT_NUMBER,
                                ID_MBX_SORT_NAME, ID_MBX_SORT_ASCENDING, ID_MBX_SORT_DESCENDING};
            // The states are collected while the menu is open, as the handle need not be valid
            // afterwards; they are compared after the sheet has closed.
            for (UINT id : ids)
                items.push_back({id, GetMenuState(shown, id, MF_BYCOMMAND)});
            EXPECT_EQ(GetMenuDefaultItem(shown, FALSE, 0), (UINT)ID_MBX_PROPERTIES);
            // Closes the menu without choosing a command, so the sheet is unchanged and can still
            // be cancelled.
            EndMenu();
            return true;
        },
        [&] {
            PressCancel();
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(items.size(), 9u);
    // In the order of `ids`. Mailbox 150 allows all three commands, and small icons and order by
    // number are checked. Ascending is both checked and greyed, because the direction in force
    // cannot be chosen again. MF_ENABLED and MF_UNCHECKED are both 0.
    const UINT expected[] = {MF_ENABLED, MF_ENABLED, MF_ENABLED, MF_CHECKED, MF_UNCHECKED,
                             MF_CHECKED, MF_UNCHECKED, MF_CHECKED | MF_GRAYED, MF_ENABLED};
    // The mask leaves only the check mark and the greying; other state bits do not matter here.
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].state & (MF_CHECKED | MF_GRAYED), expected[i]) << items[i].id;
}

TEST_F(ManagerTest, TabReachesTheViewToolbarBeforeTheList)
{
    std::vector<HWND> stops;
    HWND toolbar = nullptr, focused = nullptr;
    int result = Run({
        [&] {
            if (!Find())
                return false;
            toolbar = vltest::Control(sheet, IDC_MBX_VIEW_TOOLBAR);
            stops = vltest::TabStops(page);
            // Shift+Tab from the list goes back to the toolbar above it.
            SetFocus(list);
            // TRUE asks for the previous stop, which is what Shift+Tab would reach.
            focused = GetNextDlgTabItem(page, list, TRUE);
            PressCancel();
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_NE(toolbar, nullptr);
    // The toolbar has to be among the tab stops with the list directly after it. The assertions
    // come first so that `at + 1` is never read past the end.
    auto at = std::find(stops.begin(), stops.end(), toolbar);
    ASSERT_NE(at, stops.end());
    ASSERT_NE(at + 1, stops.end());
    EXPECT_EQ(*(at + 1), list);
    EXPECT_EQ(focused, toolbar);
}

TEST_F(ManagerTest, ViewToolbarWorksFromTheKeyboard)
{
    HWND toolbar = nullptr;
    int result = Run({
        [&] {
            if (!Find())
                return false;
            toolbar = vltest::Control(sheet, IDC_MBX_VIEW_TOOLBAR);
            SetFocus(toolbar);
            return true;
        },
        [&] {
            // The keys are sent only once the toolbar really has the focus, so setting the focus
            // and typing are separate steps.
            if (GetFocus() != toolbar)
                return false;
            // To the first button, large icons, and press it.
            vltest::SendKeys(toolbar, "{HOME}{SPACE}");
            return true;
        },
        [&] {
            if ((GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_ICON)
                return false;
            EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, ID_VIEW_TB_LARGE_ICONS, 0));
            PressCancel();
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ManagerTest, EnterInTheListRunsPropertiesOfTheSelection)
{
    std::string title;
    // In a dialog, Enter normally presses the default button, which would close the manager; this
    // records that it was still there when the configuration sheet came up.
    bool stillOpen = false;
    int result = Run({
        [&] {
            if (!Find())
                return false;
            Select({1});
            char buf[128];
            snprintf(buf, sizeof buf, LibText(IDS_CFG_SHEET_TITLE).c_str(), LibText(IDS_TYPE_VOICEFAX).c_str(), 150ul);
            title = buf;
            SetFocus(list);
            PostMessageA(list, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            PostMessageA(list, WM_KEYUP, VK_RETURN, 0xC01C0001);
            return true;
        },
        [&] {
            HWND config = vltest::FindTopWindow(title.c_str());
            if (config == nullptr)
                return false;
            stillOpen = IsWindow(sheet) != FALSE;
            PostClick(config, IDCANCEL);
            return true;
        },
        [&] {
            if (vltest::FindTopWindow(title.c_str()) != nullptr)
                return false;
            EXPECT_TRUE(IsWindowVisible(sheet));
            // Cancelling the configuration sheet changes nothing, so Cancel is still available
            // here and the result is IDCANCEL.
            PressCancel();
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stillOpen);
}

TEST_F(ManagerTest, EscapeOrCloseBoxAfterAChangeKeepWhatCloseKeeps)
{
    // One way of closing the sheet. `close` receives both the sheet and the password edit, because
    // Escape is typed into the edit while the close box belongs to the sheet.
    struct Case {
        const char* how;
        const char* number;  // the voice/fax mailbox that becomes the default
        std::function<void(HWND sheet, HWND edit)> close;
        const char* password;
    };
    const Case cases[] = {
        {"Escape", "150", [](HWND, HWND edit) { vltest::SendKeys(edit, "{ESC}"); }, "8642"},
        {"close box", "100", [](HWND sheet, HWND) { PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0); }, "9753"},
    };
    // The passes build on each other: the first makes 150 the default, so 100 is free to be made
    // the default again in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        int result = Run({
            [&] {
                if (!Find())
                    return false;
                // The row is looked up by number because the first pass saves the order by name,
                // so the second may open with other rows: by name, Ventas (100) comes last instead
                // of first.
                std::vector<std::string> numbers = Column(1);
                Select({(int)(std::find(numbers.begin(), numbers.end(), c.number) - numbers.begin())});
                PostClick(page, IDC_MBX_SET_DEFAULT);
                return true;
            },
            [&] {
                // The disabled Cancel button shows that the new default has been taken as a
                // change; closing earlier would test an unchanged sheet.
                if (Enabled(IDCANCEL))
                    return false;  // not yet turned into Close
                HWND edit = vltest::Control(sheet, IDC_MBX_PASSWORD);
                SetWindowTextA(edit, c.password);
                MenuCommand(ID_MBX_SORT_NAME);
                SetFocus(edit);
                c.close(sheet, edit);
                return true;
            },
        });
        EXPECT_EQ(result, IDOK);  // as the Close button ends it
        // Each pass types another password, so the second cannot succeed on what the first one
        // stored.
        EXPECT_EQ(std::string(GetConfigString(CFGSTR_SUPERVISOR_PASSWORD, 0)), Scrambled(c.password));
        // Sorting by name is stored as 0, and 99 would mean that it was not saved.
        EXPECT_EQ(Private("MailboxCfg\\MailboxList", "Sort", 99), 0u);
    }
}

TEST_F(ManagerTest, AddNumberTakesDigitsOnlyAndPromptsInTheLibrarysLanguage)
{
    HWND add = nullptr;
    std::string typed, refusedPaste, pasted;
    auto paste = [](HWND edit, const char* text) {
        if (vltest::SetClipboardText(edit, text))
            SendMessageA(edit, WM_PASTE, 0, 0);
    };
    size_t seen = 0;
    int result = Run({
        OpenAddDialog(seen),
        [&] {
            add = AddDialog();
            if (add == nullptr)
                return false;
            HWND number = GetDlgItem(add, IDC_ADD_NUMBER);
            SetWindowTextA(number, "");
            // Only 1 and 2 get through; the letters and the minus sign are refused.
            TypeChars(number, "1a2-b");
            typed = vltest::GetText(number);
            // Puts the caret behind "12", so that accepted text is appended.
            SendMessageA(number, EM_SETSEL, 2, 2);
            // A text with a letter in it is refused as a whole and not reduced to its digits: the
            // edit keeps "12" and does not become "1234".
            paste(number, "3x4");
            refusedPaste = vltest::GetText(number);
            // Digits alone are accepted, which gives "1256".
            paste(number, "56");
            pasted = vltest::GetText(number);
            SetWindowTextA(number, "9");
            PostClick(add, IDOK);
            return true;
        },
        [&] {
            if (boxes.Boxes().size() <= seen)
                return false;
            // Compared with the literal sentence, so both the language and the limits it names are
            // checked.
            EXPECT_EQ(boxes.Boxes().back().text, Ansi("Escriba un número entero entre 10 y 9999999."));
            EXPECT_TRUE(IsWindowVisible(add));
            PostClick(add, IDCANCEL);
            return true;
        },
        [&] {
            // The manager can be closed only after its dialog has gone. Nothing was added, so
            // Cancel still works.
            if (IsWindow(add))
                return false;
            PressCancel();
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(typed, "12");
    EXPECT_EQ(refusedPaste, "12");
    EXPECT_EQ(pasted, "1256");
}

TEST_F(ManagerTest, OpensCentredWithoutASavedPlaceAndSoDoesItsConfigurationSheet)
{
    std::string title;
    RECT manager = {}, config = {};
    int result = Run({
        [&] {
            if (!Find())
                return false;
            GetWindowRect(sheet, &manager);
            Select({1});
            char buf[128];
            snprintf(buf, sizeof buf, LibText(IDS_CFG_SHEET_TITLE).c_str(), LibText(IDS_TYPE_VOICEFAX).c_str(), 150ul);
            title = buf;
            PostClick(page, IDC_MBX_PROPERTIES);
            return true;
        },
        [&] {
            HWND window = vltest::FindTopWindow(title.c_str());
            // Waits until the window is visible, so that the rectangle is taken once it is in
            // place.
            if (window == nullptr || !IsWindowVisible(window))
                return false;
            GetWindowRect(window, &config);
            PostClick(window, IDCANCEL);
            return true;
        },
        [&] {
            if (vltest::FindTopWindow(title.c_str()) != nullptr)
                return false;
            PressCancel();
            return true;
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    // Halving drops a fraction, and the window's own placement may round as well; the checks
    // therefore allow a difference of 2 pixels.
    auto centreX = [](const RECT& r) { return (r.left + r.right) / 2; };
    auto centreY = [](const RECT& r) { return (r.top + r.bottom) / 2; };
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // No owner: centred on the screen's work area.
    EXPECT_NEAR(centreX(manager), centreX(work), 2);
    EXPECT_NEAR(centreY(manager), centreY(work), 2);
    // The configuration sheet is centred on the manager, its owner, not put on its corner.
    EXPECT_NEAR(centreX(config), centreX(manager), 2);
    EXPECT_NEAR(centreY(config), centreY(manager), 2);
    EXPECT_FALSE(config.left == manager.left && config.top == manager.top);
}

TEST_F(ManagerTest, SavedPositionIsUsedOnlyWhenItsCaptionIsOnScreen)
{
    // A stored origin and whether the manager is expected to open exactly there.
    struct Case { int x, y; bool used; };
    const Case cases[] = {
        {40, 30, true},
        {-50, 10, true},     // partly off the left edge: the caption still shows
        {5000, 5000, false},
        {10, -400, false},   // above the screen
    };
    for (const Case& c : cases) {
        // Coordinates are stored as unsigned 32-bit values: -50 is written as 4294967246 and
        // becomes -50 again through the int32_t cast below.
        SetPrivate("MailboxCfg\\MainWindow\\Position", "XOrigin", (unsigned long)(uint32_t)c.x);
        SetPrivate("MailboxCfg\\MainWindow\\Position", "YOrigin", (unsigned long)(uint32_t)c.y);
        RECT shown = {};
        Run({[&] {
            if (!Find())
                return false;
            GetWindowRect(sheet, &shown);
            PressCancel();
            return true;
        }});
        // Where the place is unusable, the window just has to appear somewhere else; at {5000,
        // 5000} an exact match would be the failure.
        EXPECT_EQ(shown.left == c.x && shown.top == c.y, c.used) << c.x << "," << c.y;
        // Closing saves where the window was.
        EXPECT_EQ((int)(int32_t)Private("MailboxCfg\\MainWindow\\Position", "XOrigin", 0), (int)shown.left);
        // The position is saved even though the sheet was cancelled, and also when the stored one
        // was not used. The next case overwrites it before opening the manager again.
        EXPECT_EQ((int)(int32_t)Private("MailboxCfg\\MainWindow\\Position", "YOrigin", 0), (int)shown.top);
    }
}

}  // namespace
