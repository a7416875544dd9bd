// The suite as a user runs it: the runner (e2e/run-e2e) sets up the prefix with the same
// set-up as tools/run and starts the line steward and VLMAIN32 as tools/run does; this
// program then works the running suite from the outside, with real input and window
// messages in the suite's own windows, and the line simulator in the role of the callers.
// Every step waits for the state it needs, never for a fixed time.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "faxpages.h"
#include "guitest.h"
#include "hostrun.h"
#include "otherprocess.h"
#include "testprinter.h"

namespace {

// The main application's and the inbox's windows and controls.
const char kMainTitle[] = "Vellora Liaison";
const char kInboxTitle[] = "Inbox";
const UINT kCmdInbox = 32770;        // File > Inbox
const UINT kCmdInboxSaveAs = 40031;  // the inbox's File > Save As
const UINT kCmdInboxPrint = 40089;   // the inbox's File > Print
const UINT kCmdSendLog = 40003;      // File > Send Log
const char kSendLogTitle[] = "Send Log";
const int kLcdStatus = 2203, kLcdNumber = 2205;
const int kInboxList = 2800, kInboxView = 1402;
// The line steward's status window.
const char kStatusTitle[] = "Vellora Status";
const int kStatusName = 1014, kStatusNumber = 1015, kStatusList = 1118;
// The inbox's player.
const int kInboxPlay = 2609, kInboxPosition = 2616, kInboxLength = 1420;
const UINT kCmdPlayToSpeaker = 40044;  // Messages > Play To > Modem Speaker
// The viewer's File > Export and its page range dialog.
const UINT kCmdViewerExport = 32827;
const char kExportTitle[] = "File Export";
const int kExportFrom = 1030, kExportFirst = 1031, kExportLast = 1032;
const int kFileTypes = 0x470;  // the file dialog's list of file types
// The main window's Configuration Manager button, and the fax page's send-wizard box.
const int kButtonConfig = 133, kConfigUseWizard = 1011;
// The send wizard's recipient page.
const int kWizardFirstName = 5432, kWizardLastName = 5004, kWizardFaxNumber = 1603, kWizardAdd = 5426;
const int kWizardAdvanced = 5438, kSendFaxNumber = 1603;
// The modem the set-up chooses: the engine's first telephony line device.
const char kModemName[] = "Vellora Sim Voice Modem";
// The send-fax dialog.
const char kSendTitle[] = "Invia fax";
const int kSendRecipients = 5436, kSendPaneToggle = 5448, kSendPaneList = 9505, kSendCover = 3305;
const char kFaxPrinter[] = "Vellora Fax";

const DWORD kWait = 60000;  // for a state another process reaches (a slow, loaded machine)

std::string BinFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

// Starts the line simulator; its process (null when it did not start).
HANDLE StartLineSim(const std::string& arguments)
{
    std::string line = "\"" + BinFolder() + "linesim.exe\" " + arguments;
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Its exit code once it ended (-1 when it did not start or end).
int EndOf(HANDLE process)
{
    DWORD code = DWORD(-1);
    if (process && WaitForSingleObject(process, kWait) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    if (process)
        CloseHandle(process);
    return int(code);
}

int LineSim(const std::string& arguments) { return EndOf(StartLineSim(arguments)); }

std::string TextOf(HWND parent, int id)
{
    HWND control = vltest::Control(parent, id);
    return control ? vltest::ControlText(control) : std::string();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A page every row of which has ink at both edges, with blocks of ink in between whose
// places are told apart: a row-for-row comparison finds a lost, added or shifted row.
vltest::Bitmap TestPage(int width, int height, int seed)
{
    vltest::Bitmap b;
    b.width = width;
    b.height = height;
    b.px.assign(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 8; ++x) {
            b.px[size_t(y) * width + x] = 1;
            b.px[size_t(y) * width + width - 1 - x] = 1;
        }
        const int band = (y / 40 + seed) % 7;
        if (band < 3)
            for (int x = 100 + band * 300; x < 340 + band * 300 + (y % 40) * 3; ++x)
                b.px[size_t(y) * width + x] = 1;
    }
    return b;
}

// The rows in which two pictures of one size differ.
std::vector<int> RowsDiffering(const vltest::Bitmap& a, const vltest::Bitmap& b)
{
    std::vector<int> rows;
    for (int y = 0; y < a.height && y < b.height; ++y)
        if (!std::equal(a.px.begin() + size_t(y) * a.width, a.px.begin() + size_t(y + 1) * a.width,
                        b.px.begin() + size_t(y) * b.width))
            rows.push_back(y);
    return rows;
}

// The text of a cell of a list view in another process ("" when it cannot be read): the
// item and its text buffer are placed in that process, where the list writes them.
std::string ListViewText(HWND list, int row, int column)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process)
        return std::string();
    std::string text;
    const size_t room = 256;
    char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + room, MEM_COMMIT, PAGE_READWRITE));
    if (remote) {
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = remote + sizeof item;
        item.cchTextMax = int(room);
        char buffer[room] = "";
        if (WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
            SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(remote)) >= 0 &&
            ReadProcessMemory(process, remote + sizeof item, buffer, room, nullptr))
            text.assign(buffer, strnlen(buffer, room));
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A print job the tests' printer has written to its end: the PostScript it wrote closes with
// the document's trailer.
bool PrintedWhole(const std::string& path)
{
    const std::string text = vltest::ReadHostFile(path);
    return text.find("%%EOF") != std::string::npos;
}

// Types a text as the keyboard would, character by character.
void TypeText(const std::string& text)
{
    std::vector<INPUT> in;
    for (unsigned char c : text)
        for (bool up : {false, true}) {
            INPUT i = {};
            i.type = INPUT_KEYBOARD;
            i.ki.wScan = c;
            i.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            in.push_back(i);
        }
    vltest::Input(in);
}

// The visible, enabled dialogs of the process of `window` other than it, with the title
// when one is given.
std::vector<HWND> DialogsOf(HWND window, const char* title = nullptr)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::vector<HWND> found;
    for (HWND w : vltest::WindowsTitled(title ? title : "", "#32770")) {
        DWORD wpid = 0;
        GetWindowThreadProcessId(w, &wpid);
        if (wpid == pid && w != window && IsWindowEnabled(w))
            found.push_back(w);
    }
    return found;
}

// A picture of the whole desktop into the folder VL_SHOT_DIR names (name.bmp), to see what
// the suite showed when a step failed.
void Shot(const char* name)
{
    char dir[MAX_PATH] = "";
    if (GetEnvironmentVariableA("VL_SHOT_DIR", dir, sizeof dir))
        vltest::CaptureWindow(GetDesktopWindow(), (std::string(dir) + "\\" + name + ".bmp").c_str());
}

// The documents of the calls the simulated line carried (LINE\OUT\CALLnnnnn\*.FAX under the
// engine's folder), in order. The engine puts a call together under another name and renames
// its folder into place once every file of it is written, the call's record (CALL.TXT) with
// them: a call listed here is whole.
std::vector<std::string> SentDocuments()
{
    char common[MAX_PATH] = "";
    GetEnvironmentVariableA("ProgramData", common, sizeof common);
    const std::string out = std::string(common) + "\\Vellora\\Engine\\LINE\\OUT\\";
    std::vector<std::string> found;
    WIN32_FIND_DATAA call;
    HANDLE calls = FindFirstFileA((out + "CALL*").c_str(), &call);
    if (calls == INVALID_HANDLE_VALUE)
        return found;
    do {
        WIN32_FIND_DATAA doc;
        const std::string folder = out + call.cFileName + "\\";
        if (!Exists(folder + "CALL.TXT"))
            continue;
        // A document's first page file (the cover page comes as its page files alone).
        HANDLE docs = FindFirstFileA((folder + "*.001").c_str(), &doc);
        if (docs == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::string name = doc.cFileName;
            found.push_back(folder + name.substr(0, name.size() - 4) + ".FAX");
        } while (FindNextFileA(docs, &doc));
        FindClose(docs);
    } while (FindNextFileA(calls, &call));
    FindClose(calls);
    std::sort(found.begin(), found.end());
    return found;
}

// Clicks the button of a command on a window's tool bar; false when the bar has none.
bool ClickToolbarButton(HWND window, UINT command)
{
    HWND bar = FindWindowExA(window, nullptr, "ToolbarWindow32", nullptr);
    RECT rc = {};
    LRESULT got = 0;
    const LRESULT index = bar ? SendMessageA(bar, TB_COMMANDTOINDEX, command, 0) : -1;
    if (index < 0 || !vltest::RemoteCall(bar, TB_GETITEMRECT, WPARAM(index), &rc, sizeof rc, &got) || !got)
        return false;
    SetForegroundWindow(window);
    const POINT at = vltest::ClientPoint(bar, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    vltest::Drag(at, at);
    return true;
}

// The windows whose handler of a message sent by SendToAll has returned. Kept for the whole
// run: a handler that opened a box of its own returns only once the box is gone, perhaps in
// a later test.
std::set<HWND>& Handled()
{
    static std::set<HWND> handled;
    return handled;
}

void CALLBACK NoteHandled(HWND w, UINT, ULONG_PTR, LRESULT) { Handled().insert(w); }

// Sends the message to each window without waiting on it, then pumps until each window's
// handler has returned or the window has gone, or a window that was not there came up (a
// box the handler asks with). False when that did not happen in kWait.
bool SendToAll(const std::vector<HWND>& windows, UINT message, WPARAM wp)
{
    const std::vector<HWND> before = vltest::WindowsTitled("");
    for (HWND w : windows) {
        Handled().erase(w);
        if (!SendMessageCallbackA(w, message, wp, 0, NoteHandled, 0))
            Handled().insert(w);
    }
    return vltest::PumpUntil(
        [&] {
            for (HWND w : vltest::WindowsTitled(""))
                if (std::find(before.begin(), before.end(), w) == before.end())
                    return true;
            for (HWND w : windows)
                if (IsWindow(w) && !Handled().count(w))
                    return false;
            return true;
        },
        kWait);
}

class SuiteTest : public ::testing::Test {
 protected:
    void TearDown() override
    {
        if (HasFailure())
            Shot(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The next test starts with the main window alone: what this one left open is
        // cancelled, dialogs first, then the windows they belonged to; each step waits until
        // the windows have handled it.
        for (int round = 0; round < 20; ++round) {
            const std::vector<HWND> left = LeftOpen();
            if (left.empty())
                break;
            SendToAll(left, WM_COMMAND, IDCANCEL);
            // A dialog that ended is hidden and its owner usable again; what is still shown
            // and usable did not take the cancel and is closed.
            std::vector<HWND> kept;
            for (HWND w : left)
                if (IsWindow(w) && IsWindowVisible(w) && IsWindowEnabled(w))
                    kept.push_back(w);
            if (!kept.empty())
                SendToAll(kept, WM_CLOSE, 0);
        }
    }

    // The top-level windows other than the main window, the taskbar and the desktop.
    std::vector<HWND> LeftOpen() const
    {
        std::vector<HWND> left;
        for (HWND w : vltest::WindowsTitled(""))
            if (w != main_ && GetAncestor(w, GA_ROOT) == w && !(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
                char cls[64] = "";
                GetClassNameA(w, cls, sizeof cls);
                if (lstrcmpA(cls, "Shell_TrayWnd") != 0 && lstrcmpA(cls, "Progman") != 0)
                    left.push_back(w);
            }
        return left;
    }

    void SetUp() override
    {
        ASSERT_TRUE(vltest::WaitForDesktop());
        main_ = vltest::WaitForWindowTitled(kMainTitle, kWait);
        ASSERT_NE(main_, nullptr) << "the main window is not up";
    }

    // The inbox, opened from the main window's File menu, and its list of items.
    HWND OpenInbox()
    {
        PostMessageA(main_, WM_COMMAND, kCmdInbox, 0);
        HWND inbox = vltest::WaitForWindowTitled(kInboxTitle, kWait, "#32770");
        if (inbox)
            SetForegroundWindow(inbox);
        return inbox;
    }

    // Chooses a row of the inbox's list as a user does: a click on the first row, then the
    // Down key to the row.
    void ChooseRow(HWND list, int row)
    {
        RECT rc = {};
        LRESULT got = 0;
        ASSERT_TRUE(vltest::RemoteCall(list, LB_GETITEMRECT, 0, &rc, sizeof rc, &got) && got != LB_ERR);
        SetForegroundWindow(GetAncestor(list, GA_ROOT));
        const POINT at = vltest::ClientPoint(list, 30, (rc.top + rc.bottom) / 2);
        vltest::Drag(at, at);
        ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(list, LB_GETSEL, 0, 0) > 0; }, kWait));
        for (int r = 1; r <= row; ++r) {
            vltest::Key(VK_DOWN);
            ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(list, LB_GETSEL, WPARAM(r), 0) > 0; }, kWait))
                << "row " << r;
        }
    }

    // The dialog that a command of `window` brought to the front, in its process.
    HWND FrontDialogOf(HWND window)
    {
        HWND dialog = nullptr;
        vltest::PumpUntil(
            [&] {
                HWND front = GetForegroundWindow();
                const std::vector<HWND> ours = DialogsOf(window);
                dialog = std::find(ours.begin(), ours.end(), front) != ours.end() && front != main_ ? front : nullptr;
                return dialog != nullptr;
            },
            kWait);
        return dialog;
    }

    // The inbox's Save As of the chosen item to path, through the system's file dialog (and
    // the page range question of a fax, all pages); true once the file is there, which is
    // when it is complete: the inbox writes it under another name and renames it into place
    // (a fax's page files first, its document file last).
    bool SaveChosenItemAs(HWND inbox, const std::string& path)
    {
        PostMessageA(inbox, WM_COMMAND, kCmdInboxSaveAs, 0);
        // The file dialog comes to the front with the focus in its file name box: the name
        // is typed there and Enter pressed.
        HWND dialog = FrontDialogOf(inbox);
        if (!dialog)
            return false;
        TypeText(path);
        vltest::Key(VK_RETURN);
        return vltest::PumpUntil(
            [&] {
                for (HWND pages : DialogsOf(inbox, "Save Pages"))
                    PostMessageA(pages, WM_COMMAND, IDOK, 0);
                return !IsWindow(dialog) && IsWindowEnabled(inbox) && Exists(path);
            },
            kWait);
    }

    // The page a property sheet of any process shows (null when none).
    static HWND CurrentPage(HWND sheet) { return sheet ? HWND(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr; }

    // The configuration sheet that the Configuration button's host program shows: a sheet
    // under the main window's title in a process other than the main window's (null when
    // none came).
    HWND OpenConfigurationSheet()
    {
        DWORD mainPid = 0;
        GetWindowThreadProcessId(main_, &mainPid);
        if (!ClickToolbarButton(main_, kButtonConfig))
            return nullptr;
        HWND sheet = nullptr;
        vltest::PumpUntil(
            [&] {
                for (HWND w : vltest::WindowsTitled(kMainTitle, "#32770")) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid != mainPid && CurrentPage(w) && FindWindowExA(w, nullptr, WC_TABCONTROLA, nullptr))
                        sheet = w;
                }
                return sheet != nullptr;
            },
            kWait);
        return sheet;
    }

    // The configuration sheet's fax page: its send-wizard box set as asked and the sheet
    // closed with OK; true once the sheet is gone.
    bool UseSendWizard(bool use)
    {
        HWND sheet = OpenConfigurationSheet();
        if (!sheet)
            return false;
        // The fax page: the tab that holds the box.
        HWND box = nullptr;
        const int tabs = int(SendMessageA(FindWindowExA(sheet, nullptr, WC_TABCONTROLA, nullptr), TCM_GETITEMCOUNT, 0, 0));
        for (int tab = 0; tab < tabs && !box; ++tab) {
            SendMessageA(sheet, PSM_SETCURSEL, WPARAM(tab), 0);
            box = vltest::Control(CurrentPage(sheet), kConfigUseWizard);
        }
        if (!box)
            return false;
        if ((SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != use)
            SendMessageA(box, BM_CLICK, 0, 0);
        if ((SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != use)
            return false;
        PostMessageA(sheet, WM_COMMAND, IDOK, 0);
        return vltest::PumpUntil([&] { return !IsWindow(sheet); }, kWait);
    }

    // The viewer's File > Export of one page (numbered from 1) to a bitmap file: the range
    // dialog given that page, the file dialog the bitmap type and the path; true once the
    // file is there (the viewer writes it under another name and renames it into place).
    bool ExportPage(HWND viewer, int page, const std::string& path)
    {
        SetForegroundWindow(viewer);
        PostMessageA(viewer, WM_COMMAND, kCmdViewerExport, 0);
        HWND range = FrontDialogOf(viewer);
        if (!range || vltest::ControlText(range) != kExportTitle)
            return false;
        SendMessageA(vltest::Control(range, kExportFrom), BM_CLICK, 0, 0);
        const std::string number = std::to_string(page);
        for (int id : {kExportFirst, kExportLast})
            SendMessageA(vltest::Control(range, id), WM_SETTEXT, 0, LPARAM(number.c_str()));
        PostMessageA(range, WM_COMMAND, IDOK, 0);
        // The file dialog, with the focus in its file name box: the bitmap type (the
        // second) chosen, the name typed and Enter pressed.
        HWND files = nullptr;
        vltest::PumpUntil([&] { return !IsWindow(range) && (files = FrontDialogOf(viewer)) != nullptr; }, kWait);
        HWND types = files ? vltest::Control(files, kFileTypes) : nullptr;
        if (!types)
            return false;
        // Tab to the list of types, Down to the bitmap type, back with Shift+Tab.
        auto focus = [] {
            GUITHREADINFO info = {sizeof info};
            return GetGUIThreadInfo(0, &info) ? info.hwndFocus : nullptr;
        };
        HWND name = focus();
        vltest::Key(VK_TAB);
        if (!vltest::PumpUntil([&] { return focus() == types; }, kWait))
            return false;
        vltest::Key(VK_DOWN);
        if (!vltest::PumpUntil([&] { return SendMessageA(types, CB_GETCURSEL, 0, 0) == 1; }, kWait))
            return false;
        vltest::Key(VK_TAB, VK_SHIFT);
        if (!vltest::PumpUntil([&] { return focus() == name; }, kWait))
            return false;
        TypeText(path);
        vltest::Key(VK_RETURN);
        return vltest::PumpUntil([&] { return !IsWindow(files) && IsWindowEnabled(viewer) && Exists(path); }, kWait);
    }

    // Sends from the Send a Fax button to the first contact and waits for the document the line
    // carries: the list of documents sent, of which the first `before` were there already.
    std::vector<std::string> SendFromTheButtonAndWait(size_t* before)
    {
        *before = SentDocuments().size();
        SendFromTheButtonToFirstContact();
        if (HasFatalFailure())
            return {};
        return WaitForSent(*before, 1);
    }

    // The main window's Send a Fax button: the host program's send dialog, and in it the first
    // contact with a cover page sent.
    void SendFromTheButtonToFirstContact()
    {
        ASSERT_TRUE(ClickToolbarButton(main_, 136));
        HWND send = nullptr;
        ASSERT_TRUE(vltest::PumpUntil(
            [&] {
                const std::vector<HWND> dialogs = vltest::WindowsTitled(kSendTitle, "#32770");
                send = !dialogs.empty() && vltest::Control(dialogs.front(), kSendRecipients) ? dialogs.front() : nullptr;
                return send != nullptr;
            },
            kWait));
        SendToFirstContact(send);
    }

    // In the send dialog: the first contact of the phone book's pane double-clicked into the
    // recipients, a cover page asked for, and Send.
    void SendToFirstContact(HWND send)
    {
        SetForegroundWindow(send);
        // The phone book's pane, and its first contact double-clicked into the recipients.
        HWND pane = vltest::Control(send, kSendPaneList);
        ASSERT_NE(pane, nullptr);
        // The pane is shown when the dialog is wide enough to hold it.
        auto paneShown = [&] {
            RECT dialog = {}, list = {};
            GetWindowRect(send, &dialog);
            GetWindowRect(pane, &list);
            return IsWindowVisible(pane) && list.right <= dialog.right;
        };
        if (!paneShown())
            vltest::ClickMiddle(vltest::Control(send, kSendPaneToggle));
        ASSERT_TRUE(vltest::PumpUntil([&] { return paneShown() && SendMessageA(pane, LB_GETCOUNT, 0, 0) >= 3; }, kWait))
            << SendMessageA(pane, LB_GETCOUNT, 0, 0) << " contacts in the pane";
        RECT rc = {};
        LRESULT got = 0;
        ASSERT_TRUE(vltest::RemoteCall(pane, LB_GETITEMRECT, 0, &rc, sizeof rc, &got) && got != LB_ERR);
        const POINT at = vltest::ClientPoint(pane, 20, (rc.top + rc.bottom) / 2);
        vltest::Input({vltest::MouseInput(at, 0), vltest::MouseInput(at, MOUSEEVENTF_LEFTDOWN),
                       vltest::MouseInput(at, MOUSEEVENTF_LEFTUP), vltest::MouseInput(at, MOUSEEVENTF_LEFTDOWN),
                       vltest::MouseInput(at, MOUSEEVENTF_LEFTUP)});
        HWND recipients = vltest::Control(send, kSendRecipients);
        ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(recipients, LVM_GETITEMCOUNT, 0, 0) == 1; }, kWait))
            << "the contact is not a recipient";

        // A cover page, and Send.
        HWND cover = vltest::Control(send, kSendCover);
        ASSERT_NE(cover, nullptr);
        if (SendMessageA(cover, BM_GETCHECK, 0, 0) != BST_CHECKED)
            vltest::ClickMiddle(cover);
        ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(cover, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kWait));
        vltest::ClickMiddle(vltest::Control(send, IDOK));
    }

    // The documents the line carried since `before`, once `count` of them are there (the
    // calls listed are whole).
    std::vector<std::string> WaitForSent(size_t before, size_t count)
    {
        std::vector<std::string> sent;
        EXPECT_TRUE(vltest::PumpUntil(
            [&] {
                sent = SentDocuments();
                return sent.size() >= before + count;
            },
            2 * kWait))
            << sent.size() - before << " documents went out on the line";
        return sent;
    }

    HWND main_ = nullptr;
};

// Receiving: a call rings, a fax made from a PBM and a voice message made with sox arrive;
// the LCD and the line steward show the caller, the inbox lists both, the fax opens in the
// viewer, and what the inbox saves is what was sent: the fax page decodes with fax2tiff to
// the PBM's pels, the voice message is the same bytes.
TEST_F(SuiteTest, ReceivedFaxAndVoiceMessageReachTheInboxWhole)
{
    vltest::HostDir dir("vl-e2e-receive");
    // Two pages of a letter's length, told apart by their ink.
    const std::vector<vltest::Bitmap> pages = {TestPage(1728, 2200, 0), TestPage(1728, 2200, 3)};
    for (const vltest::Bitmap& page : pages)
        vltest::WritePbm(dir.W("pages.pbm"), page);
    ASSERT_EQ(vltest::RunHost(dir, "sox -n -r 8000 -c 1 -b 16 " + dir.U("message.wav") + " synth 1.5 sine 440"), 0);

    // A ring with the caller's name and number: the LCD shows it while it rings, and so
    // does the line steward's status window.
    HANDLE ring = StartLineSim("ring --name \"Anna Verdi\" --number 5559876 --rings 20 --interval 500");
    ASSERT_NE(ring, nullptr);
    bool lcdShows = false, stewardShows = false;
    vltest::PumpUntil(
        [&] {
            const std::string lcd = TextOf(main_, kLcdStatus) + "|" + TextOf(main_, kLcdNumber);
            lcdShows = lcdShows || Contains(lcd, "5559876") || Contains(lcd, "Anna Verdi");
            HWND status = FindWindowA(nullptr, kStatusTitle);
            const std::string steward = status ? TextOf(status, kStatusName) + "|" + TextOf(status, kStatusNumber) : "";
            stewardShows = stewardShows || Contains(steward, "5559876") || Contains(steward, "Anna Verdi");
            return lcdShows && stewardShows;
        },
        kWait);
    EXPECT_TRUE(lcdShows) << "LCD: " << TextOf(main_, kLcdStatus) << " | " << TextOf(main_, kLcdNumber);
    EXPECT_TRUE(stewardShows) << "the line steward's status window does not show the caller";
    // Its list names the modem that the set-up chose.
    HWND status = FindWindowA(nullptr, kStatusTitle);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(ListViewText(vltest::Control(status, kStatusList), 0, 0), kModemName);
    ASSERT_EQ(EndOf(ring), 0);

    ASSERT_EQ(LineSim("fax \"" + dir.W("pages.pbm") + "\" --fine --name \"Anna Verdi\" --number 5559876"), 0);
    ASSERT_EQ(LineSim("voice \"" + dir.W("message.wav") + "\" --name \"Anna Verdi\" --number 5559876"), 0);

    HWND inbox = OpenInbox();
    ASSERT_NE(inbox, nullptr);
    // The inbox's list: a list box inside the list's frame (with its column titles).
    HWND frame = vltest::Control(inbox, kInboxList);
    ASSERT_NE(frame, nullptr);
    HWND list = FindWindowExA(frame, nullptr, "ListBox", nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) == 2; }, kWait))
        << SendMessageA(list, LB_GETCOUNT, 0, 0) << " items in the inbox";

    // The fax is the row on which View can be chosen. Once the inbox has taken the choice of
    // the first row it shows the item's kind: View enabled for a fax, the player's length for
    // a voice message (neither while the choice is still on its way).
    HWND view = vltest::Control(inbox, kInboxView);
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseRow(list, 0));
    bool firstIsFax = false;
    ASSERT_TRUE(vltest::PumpUntil(
        [&] {
            firstIsFax = IsWindowEnabled(view) != FALSE;
            const bool voice = TextOf(inbox, kInboxLength) != "00:00";
            return firstIsFax != voice;
        },
        kWait))
        << "the inbox shows neither a fax nor a voice message on its first row: View "
        << (IsWindowEnabled(view) ? "enabled" : "disabled") << ", length " << TextOf(inbox, kInboxLength);
    const int faxRow = firstIsFax ? 0 : 1;
    const int voiceRow = 1 - faxRow;
    if (faxRow != 0) {
        ASSERT_NO_FATAL_FAILURE(ChooseRow(list, faxRow));
        ASSERT_TRUE(vltest::PumpUntil([&] { return IsWindowEnabled(view) != FALSE; }, kWait)) << "View is not enabled on the fax";
    }

    // View opens the fax in the viewer.
    vltest::ClickMiddle(view);
    HWND viewer = nullptr;
    EXPECT_TRUE(vltest::PumpUntil(
        [&] {
            for (HWND w : vltest::WindowsTitled("")) {
                char title[256] = "";
                GetWindowTextA(w, title, sizeof title);
                if (Contains(CharUpperA(title), ".FAX")) {
                    viewer = w;
                    return true;
                }
            }
            return false;
        },
        kWait))
        << "the viewer did not show the fax";
    // Export of each page to a bitmap: ImageMagick reads it as the PBM's pels.
    for (int n = 1; viewer && n <= int(pages.size()); ++n) {
        const std::string bmp = dir.W("export" + std::to_string(n) + ".bmp");
        ASSERT_TRUE(ExportPage(viewer, n, bmp)) << "page " << n << " was not exported";
        const std::string pbm = "export" + std::to_string(n) + ".pbm";
        ASSERT_EQ(vltest::RunHost(dir, "convert " + dir.U("export" + std::to_string(n) + ".bmp") + " " + dir.U(pbm)), 0);
        vltest::Bitmap exported;
        ASSERT_TRUE(vltest::ReadPbm(dir.W(pbm), exported)) << pbm;
        const vltest::Bitmap& page = pages[size_t(n) - 1];
        ASSERT_EQ(exported.width, page.width) << "page " << n;
        ASSERT_EQ(exported.height, page.height) << "page " << n;
        const std::vector<int> rows = RowsDiffering(exported, page);
        EXPECT_TRUE(rows.empty()) << "exported page " << n << ": " << rows.size() << " rows differ, the first " << rows.front();
    }
    if (viewer)
        PostMessageA(viewer, WM_CLOSE, 0, 0);

    // Save As of the fax: fax2tiff reads the saved page as the PBM's pels.
    ChooseRow(list, faxRow);
    ASSERT_TRUE(SaveChosenItemAs(inbox, dir.W("saved.fax"))) << "the fax was not saved";
    for (unsigned n = 1; n <= pages.size(); ++n) {
        const vltest::Bitmap& page = pages[n - 1];
        vltest::Bitmap decoded;
        std::string report;
        ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir, dir.W("saved.fax"), n, 196, decoded, &report)) << "page " << n << ": " << report;
        ASSERT_EQ(decoded.width, page.width);
        EXPECT_EQ(decoded.height, page.height) << "page " << n;
        const std::vector<int> rows = RowsDiffering(decoded, page);
        EXPECT_TRUE(rows.empty()) << "page " << n << ": " << rows.size() << " rows differ, the first " << rows.front()
                                  << " (black " << decoded.Black(0, rows.front(), decoded.width, rows.front() + 1)
                                  << ", sent " << page.Black(0, rows.front(), page.width, rows.front() + 1) << ")";
    }

    // Print of the fax: its pages reach the paper printer, and Ghostscript reads them.
    const std::string output = vltest::TestPrinterPort();
    ASSERT_FALSE(output.empty()) << "no paper printer";
    ASSERT_EQ(vltest::RunHost(dir, "rm -f '" + output + "'"), 0);
    PostMessageA(inbox, WM_COMMAND, kCmdInboxPrint, 0);
    HWND print = FrontDialogOf(inbox);
    ASSERT_NE(print, nullptr) << "no print dialog";
    vltest::Key(VK_RETURN);
    std::string winOutput = "Z:" + output;
    std::replace(winOutput.begin(), winOutput.end(), '/', '\\');
    ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(print) && IsWindowEnabled(inbox) && PrintedWhole(winOutput); }, kWait))
        << "nothing was printed: the print dialog " << (IsWindow(print) ? "is still open" : "closed") << ", the inbox is "
        << (IsWindowEnabled(inbox) ? "enabled" : "disabled") << ", the printer's file "
        << (GetFileAttributesA(winOutput.c_str()) == INVALID_FILE_ATTRIBUTES ? "is not there" : "is there");
    std::string bbox;
    ASSERT_EQ(vltest::RunHost(dir, "gs -q -dBATCH -dNOPAUSE -sDEVICE=bbox '" + output + "' 2>&1 | grep -c '^%%BoundingBox'", &bbox), 0)
        << bbox;
    EXPECT_EQ(atoi(bbox.c_str()), int(pages.size())) << "pages printed";

    // Save As of the voice message: the bytes that arrived.
    ChooseRow(list, voiceRow);
    ASSERT_TRUE(SaveChosenItemAs(inbox, dir.W("saved.wav"))) << "the voice message was not saved";
    EXPECT_EQ(vltest::ReadHostFile(dir.W("saved.wav")), vltest::ReadHostFile(dir.W("message.wav")));

    // Play to the modem's speaker (the machine has no sound card: the sound card's Play shows
    // that it cannot play the message): the player plays the voice message to its end; then
    // the position stands at the message's length and the list takes a choice again.
    PostMessageA(inbox, WM_COMMAND, kCmdPlayToSpeaker, 0);
    ChooseRow(list, voiceRow);
    const std::string length = TextOf(inbox, kInboxLength);
    EXPECT_NE(length, "00:00") << "the voice message has no length";
    vltest::ClickMiddle(vltest::Control(inbox, kInboxPlay));
    bool played = false, wasPlaying = false;
    vltest::PumpUntil(
        [&] {
            wasPlaying = wasPlaying || !IsWindowEnabled(list);
            played = IsWindowEnabled(list) && TextOf(inbox, kInboxPosition) == length;
            return played;
        },
        kWait);
    std::string shown;
    for (HWND d : DialogsOf(inbox))
        if (d != main_)
            shown += " \"" + vltest::ControlText(d) + "\"";
    if (!played)
        Shot("player");
    EXPECT_TRUE(played) << "position " << TextOf(inbox, kInboxPosition) << " of " << length
                        << (wasPlaying ? "" : ", never played") << "; dialogs shown:" << shown;

    PostMessageA(inbox, WM_CLOSE, 0, 0);
}

// Sending from a program: Notepad prints a text file to the fax printer, the send dialog
// opens, a contact of the default phone book is chosen as the recipient and a cover page
// asked for, the fax is sent; the simulated line carries it, and its pages read back (fax2tiff,
// tesseract) as the file's text and, on the cover, the recipient's name.
TEST_F(SuiteTest, NotepadPrintsToTheFaxPrinterAndTheFaxGoesOut)
{
    vltest::HostDir dir("vl-e2e-send");
    const std::string text = dir.W("lettera.txt");
    std::ofstream(text, std::ios::binary) << "ORDINE NUMERO 4711\r\nCONSEGNA ENTRO VENERDI\r\n";
    const size_t before = SentDocuments().size();

    // Notepad prints to the default printer: the fax printer for this print.
    char saved[256] = "";
    GetProfileStringA("windows", "device", "", saved, sizeof saved);
    WriteProfileStringA("windows", "device", (std::string(kFaxPrinter) + ",winspool,HSIFAX:").c_str());
    std::string line = "notepad.exe /p \"" + text + "\"";
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << "system error " << GetLastError();
    HWND send = nullptr;
    const bool asked = vltest::PumpUntil(
        [&] {
            for (HWND w : vltest::WindowsTitled("", "#32770")) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == pi.dwProcessId && IsWindowEnabled(w))
                    PostMessageA(w, WM_COMMAND, IDOK, 0);  // Notepad's Print dialog: OK
            }
            const std::vector<HWND> dialogs = vltest::WindowsTitled(kSendTitle, "#32770");
            send = !dialogs.empty() && vltest::Control(dialogs.front(), kSendRecipients) ? dialogs.front() : nullptr;
            return send != nullptr;
        },
        2 * kWait);
    // Notepad ends once its job is printed: after the send dialog.
    struct Ended {
        PROCESS_INFORMATION& pi;
        const char* device;
        ~Ended()
        {
            WaitForSingleObject(pi.hProcess, kWait);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            WriteProfileStringA("windows", "device", device[0] ? device : nullptr);
        }
    } ended = {pi, saved};
    ASSERT_TRUE(asked) << "the send dialog did not open";
    SendToFirstContact(send);
    if (HasFatalFailure())
        return;

    // The line carries two documents: the cover page, which names the recipient, and the
    // printed file with its text.
    const std::vector<std::string> sent = WaitForSent(before, 2);
    std::string pages;
    for (size_t d = before; d < sent.size(); ++d)
        for (unsigned page = 1; page <= 2; ++page)
            pages += vltest::ReadPageText(dir, sent[d], page) + "\n";
    EXPECT_TRUE(Contains(pages, "Bianchi")) << pages;
    EXPECT_TRUE(Contains(pages, "4711")) << pages;
}

// The main window's buttons start the host programs the set-up configured, each showing its
// window: Send a Fax the send dialog, Mailboxes the mailbox manager, Phonebook the phone book.
TEST_F(SuiteTest, MainWindowButtonsOpenTheHostPrograms)
{
    const struct {
        int button;
        const char* title;
    } hosts[] = {{136, kSendTitle}, {132, "Mailbox Manager"}, {141, "Vellora Phonebook"}};
    for (const auto& h : hosts) {
        ASSERT_TRUE(ClickToolbarButton(main_, h.button)) << h.button;
        HWND window = vltest::WaitForWindowTitled(h.title, kWait);
        EXPECT_NE(window, nullptr) << "button " << h.button << " showed no \"" << h.title << "\"";
        if (window) {
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(window); }, kWait)) << h.title;
        }
    }
}

// Configuration Manager: the host program shows the configuration sheet, under the main
// window's title but in a process of its own.
TEST_F(SuiteTest, ConfigurationButtonOpensTheSheetOfItsHost)
{
    HWND sheet = OpenConfigurationSheet();
    EXPECT_NE(sheet, nullptr) << "no configuration sheet";
    if (sheet) {
        PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(sheet); }, kWait));
    }
}

// Send a Fax from the main window: the host program's send dialog sends a cover page to a
// contact of the phone book, and the page the line carries names the recipient.
TEST_F(SuiteTest, SendAFaxButtonSendsACoverPage)
{
    vltest::HostDir dir("vl-e2e-button");
    size_t before = 0;
    const std::vector<std::string> sent = SendFromTheButtonAndWait(&before);
    if (HasFatalFailure())
        return;
    ASSERT_GT(sent.size(), before);
    EXPECT_TRUE(Contains(vltest::ReadPageText(dir, sent[before], 1), "Bianchi"));
}

// A busy line: the engine tries the call again after the retry delay (the stand-in's setting,
// one second here), the fax goes out on the second attempt, and the send log lists it as sent.
TEST_F(SuiteTest, ABusyLineIsTriedAgainAndTheSendLogShowsTheResult)
{
    vltest::HostDir dir("vl-e2e-busy");
    ASSERT_EQ(LineSim("retrydelay 1"), 0);
    struct Restore {
        ~Restore() { LineSim("retrydelay 60"); }
    } restore;
    ASSERT_EQ(LineSim("outcome busy"), 0);
    // Only a second attempt carries the page: the first found the line busy.
    size_t before = 0;
    const std::vector<std::string> sent = SendFromTheButtonAndWait(&before);
    if (HasFatalFailure())
        return;
    ASSERT_GT(sent.size(), before);

    // The send log, opened from the main window's File menu: its newest row reads as sent.
    PostMessageA(main_, WM_COMMAND, kCmdSendLog, 0);
    HWND log = vltest::WaitForWindowTitled(kSendLogTitle, kWait, "#32770");
    ASSERT_NE(log, nullptr) << "no send log";
    HWND list = nullptr;
    for (HWND frame = FindWindowExA(log, nullptr, nullptr, nullptr); frame && !list; frame = FindWindowExA(log, frame, nullptr, nullptr))
        list = FindWindowExA(frame, nullptr, "ListBox", nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) >= 1; }, kWait));
    // What the log shows, read off its picture: the picture is of the screen, so the log is
    // brought to the front first, as a user would click it (the send dialog's host program
    // ending may hand the activation back to the main window after the log opened).
    std::string text;
    ASSERT_TRUE(vltest::PumpUntil(
        [&] {
            SetForegroundWindow(log);
            SetWindowPos(log, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            vltest::Pump();
            vltest::CaptureWindow(log, dir.W("log.bmp").c_str());
            vltest::RunHost(dir, "convert " + dir.U("log.bmp") + " -resize 300% " + dir.U("log.png") + " && tesseract " +
                                     dir.U("log.png") + " - 2>/dev/null",
                            &text);
            return Contains(text, "Sent");
        },
        kWait))
        << text;
    PostMessageA(log, WM_CLOSE, 0, 0);
}

// The send wizard, chosen on the configuration sheet's fax page as a user chooses it: Send a
// Fax then opens the wizard, a recipient typed on its first page and a cover page asked for
// on the second go out at Finish, and the cover page the line carries names the recipient.
TEST_F(SuiteTest, TheSendWizardChosenInTheConfigurationSendsACoverPage)
{
    vltest::HostDir dir("vl-e2e-wizard");
    ASSERT_TRUE(UseSendWizard(true));
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore = {[this] { UseSendWizard(false); }};
    const size_t before = SentDocuments().size();
    ASSERT_TRUE(ClickToolbarButton(main_, 136));
    // The wizard: a sheet whose page holds the recipient's name boxes.
    DWORD mainPid = 0;
    GetWindowThreadProcessId(main_, &mainPid);
    HWND wizard = nullptr;
    ASSERT_TRUE(vltest::PumpUntil(
        [&] {
            for (HWND w : vltest::WindowsTitled("", "#32770")) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid != mainPid && vltest::Control(CurrentPage(w), kWizardFirstName))
                    wizard = w;
            }
            return wizard != nullptr;
        },
        kWait))
        << "Send a Fax showed no wizard";
    SetForegroundWindow(wizard);
    HWND page = CurrentPage(wizard);
    const struct {
        int id;
        const char* text;
    } typed[] = {{kWizardFirstName, "Paola"}, {kWizardLastName, "Ferraris"}, {kWizardFaxNumber, "5553210"}};
    for (const auto& t : typed)
        SendMessageA(vltest::Control(page, t.id), WM_SETTEXT, 0, LPARAM(t.text));
    SendMessageA(vltest::Control(page, kWizardAdd), BM_CLICK, 0, 0);
    HWND recipients = vltest::Control(page, kSendRecipients);
    ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(recipients, LB_GETCOUNT, 0, 0) == 1; }, kWait))
        << "the typed recipient is not listed";
    // Next: the cover page's page, where a cover page is asked for.
    SendMessageA(wizard, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
    HWND cover = nullptr;
    ASSERT_TRUE(vltest::PumpUntil([&] { return (cover = vltest::Control(CurrentPage(wizard), kSendCover)) != nullptr; }, kWait));
    if (SendMessageA(cover, BM_GETCHECK, 0, 0) != BST_CHECKED)
        SendMessageA(cover, BM_CLICK, 0, 0);
    ASSERT_TRUE(vltest::PumpUntil([&] { return SendMessageA(cover, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kWait));
    // Next to the attachments, Next to the schedule (now), Finish.
    for (int step = 0; step < 2; ++step) {
        HWND from = CurrentPage(wizard);
        SendMessageA(wizard, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        ASSERT_TRUE(vltest::PumpUntil([&] { return CurrentPage(wizard) != from; }, kWait)) << "step " << step;
    }
    SendMessageA(wizard, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    const std::vector<std::string> sent = WaitForSent(before, 1);
    ASSERT_GT(sent.size(), before);
    EXPECT_TRUE(Contains(vltest::ReadPageText(dir, sent[before], 1), "Ferraris"));
}

// "Fax avanzato" on the wizard chosen in the configuration, with nothing typed on its page:
// the send dialog of the host program comes up in front with the focus in the fax-number
// edit, and a number typed on the keyboard lands there.
TEST_F(SuiteTest, KeysTypedAfterAdvancedFaxLandInTheNumberEdit)
{
    ASSERT_TRUE(UseSendWizard(true));
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore = {[this] { UseSendWizard(false); }};
    ASSERT_TRUE(ClickToolbarButton(main_, 136));
    DWORD mainPid = 0;
    GetWindowThreadProcessId(main_, &mainPid);
    HWND wizard = nullptr;
    ASSERT_TRUE(vltest::PumpUntil(
        [&] {
            for (HWND w : vltest::WindowsTitled("", "#32770")) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid != mainPid && vltest::Control(CurrentPage(w), kWizardFirstName))
                    wizard = w;
            }
            return wizard != nullptr;
        },
        kWait))
        << "Send a Fax showed no wizard";
    SetForegroundWindow(wizard);
    HWND advanced = vltest::Control(wizard, kWizardAdvanced);
    ASSERT_NE(advanced, nullptr);
    vltest::ClickMiddle(advanced);
    HWND send = nullptr;
    ASSERT_TRUE(vltest::PumpUntil(
        [&] {
            const std::vector<HWND> dialogs = vltest::WindowsTitled(kSendTitle, "#32770");
            send = !dialogs.empty() && vltest::Control(dialogs.front(), kSendRecipients) ? dialogs.front() : nullptr;
            return send != nullptr && IsWindowEnabled(send);
        },
        kWait))
        << "\"Fax avanzato\" showed no send dialog";
    HWND fax = vltest::Control(send, kSendFaxNumber);
    auto focus = [&] {
        GUITHREADINFO info = {sizeof info};
        return GetGUIThreadInfo(GetWindowThreadProcessId(send, nullptr), &info) ? info.hwndFocus : nullptr;
    };
    EXPECT_TRUE(vltest::PumpUntil([&] { return GetForegroundWindow() == send && focus() == fax; }, kWait))
        << "the focus is not in the fax-number edit of the dialog in front";
    // Typed as the keyboard types, through the display (xdotool): keys that Wine's own input
    // queue is given go to its active window whether or not the display gives it the keys.
    // The display hands its keys to the window in front a moment after it came there: the
    // first digit is typed until it arrives, the others once it has.
    vltest::HostDir dir("vl-e2e-advanced");
    const DWORD start = GetTickCount();
    while (vltest::ControlText(fax).empty() && GetTickCount() - start < kWait) {
        ASSERT_EQ(vltest::RunHost(dir, "xdotool type 5"), 0);
        vltest::PumpUntil([&] { return !vltest::ControlText(fax).empty(); }, 2000);
    }
    ASSERT_EQ(vltest::ControlText(fax), "5") << "no key typed reached the dialog";
    ASSERT_EQ(vltest::RunHost(dir, "xdotool type --delay 60 550800"), 0);
    EXPECT_TRUE(vltest::PumpUntil([&] { return vltest::ControlText(fax) == "5550800"; }, kWait))
        << "the edit reads \"" << vltest::ControlText(fax) << "\"";
    PostMessageA(send, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(send); }, kWait));
}

}  // namespace
