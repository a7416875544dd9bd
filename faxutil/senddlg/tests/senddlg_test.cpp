// The send dialogs driven as a user drives them, through the transaction prompts: the
// send-fax dialog with its recipient rows, phone-book pane and attachments, the attachments
// dialog, and submission through the engine stand-in to its worker in another process; plus
// the text rules they share (names, memo size, typed file names).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "attach.h"
#include "engineroot.h"
#include "faxfile.h"
#include "faxpages.h"
#include "guitest.h"
#include "textfit.h"
#include "phonebook.h"
#include "senddlgres.h"
#include "sendtext.h"
#include "simapi.h"
#include "transact.h"
#include "uiscript.h"
#include "utilshell.h"
#include <cfgids.h>
#include <fapirec.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

namespace {

// ---------------------------------------------------------------- text rules

TEST(SendText, NamesAreJoinedAndSplitInTheLanguagesOrder)
{
    // Languages 8 and 13 expect the last name first, 7 and 1 the first name first. Under 7 "Anna
    // Maria Rossi" splits at its last gap into "Anna Maria" and "Rossi"; under 13 "Li Wei Ming"
    // splits at its first gap into last name "Li" and first name "Wei Ming". A single word becomes
    // the first name, and joined can differ from typed because runs of blanks shrink to one.
    struct Case { int language; const char* typed; const char* first; const char* last; const char* joined; };
    const Case cases[] = {
        {7, "Anna Maria Rossi", "Anna Maria", "Rossi", "Anna Maria Rossi"},
        {1, "Rossi", "Rossi", "", "Rossi"},
        {8, "Yamada Taro", "Taro", "Yamada", "Yamada Taro"},
        {13, "Li Wei Ming", "Wei Ming", "Li", "Li Wei Ming"},
        {7, "  Anna   Rossi  ", "Anna", "Rossi", "Anna Rossi"},
    };
    for (const Case& c : cases) {
        // The join gets the parts the split has just made, not the table's, so each row also
        // checks that splitting and joining undo each other.
        CString first, last;
        SendSplitName(c.typed, c.language, first, last);
        EXPECT_STREQ(first, c.first) << c.typed;
        EXPECT_STREQ(last, c.last) << c.typed;
        EXPECT_STREQ(SendJoinName(first, last, c.language), c.joined) << c.typed;
    }
}

TEST(SendText, MemoCoverLinesCountWrappedColumnsTabsAndTheLastLine)
{
    // Fourteen lines of 64 columns take 64 / 65 + 1 = 1 cover line each, which is exactly
    // SEND_MEMO_MAX_LINES. The last line has no line feed, so it counts only because the text
    // after the last feed is a line too.
    std::string fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen += std::string(64, 'x') + (i < 13 ? "\r\n" : "");
    EXPECT_EQ(SendMemoCoverLines(fourteen.c_str()), 14);
    EXPECT_EQ(SendMemoCoverLines((fourteen + "\n").c_str()), 15);   // an empty 15th line
    std::string wide = fourteen;
    wide.insert(0, "x");   // the first line reaches 65 columns
    // The first line now has 65 columns and takes 65 / 65 + 1 = 2 cover lines; with the 13 others
    // that makes 15. The carriage returns add no column, or every line would have wrapped in the
    // case before.
    EXPECT_EQ(SendMemoCoverLines(wide.c_str()), 15);
    // With the x the line has 69 columns, and 69 / 65 + 1 = 2. Were a tab one column, the line
    // would have 18 columns and take a single cover line.
    EXPECT_EQ(SendMemoCoverLines("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tx"), 2);   // 17 tabs = 68 columns
    // An empty memo still has the one line after its last line feed: 0 / 65 + 1 = 1.
    EXPECT_EQ(SendMemoCoverLines(""), 1);
}

TEST(SendText, TypedFileNamesKeepQuotedCommasAndHaveNoLengthCap)
{
    // The same array is passed to each call without being emptied here. The counts expected below
    // (2, then 1, then 40, then 1) hold only if SendSplitFileNames replaces the contents instead
    // of appending.
    CStringArray names;
    SendSplitFileNames("\"a,b.fax\" \"c.bmp\"", names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0], "a,b.fax");
    EXPECT_STREQ(names[1], "c.bmp");
    SendSplitFileNames("  report  ", names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_STREQ(names[0], "report");
    std::string many;
    // Ten names give 24 characters each and thirty give 25, quotes and blank included, so the text
    // is 990 characters long and far beyond the 260 of a path buffer.
    for (int i = 0; i < 40; ++i)
        many += "\"document-number-" + std::to_string(i) + ".fax\" ";
    ASSERT_GT(many.size(), 260u);
    SendSplitFileNames(many.c_str(), names);
    ASSERT_EQ(names.GetSize(), 40);
    EXPECT_STREQ(names[39], "document-number-39.fax");
    // A quote that is never closed takes the rest of the text as the name.
    SendSplitFileNames("\"unclosed name.fax", names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_STREQ(names[0], "unclosed name.fax");
}

// ---------------------------------------------------------------- driving modal windows

std::string Ansi(const char* utf8)
{
    // The literals in this source are UTF-8, while the ANSI window calls return text in the system
    // code page, so accented titles must be converted before they are compared. The conversion
    // goes through UTF-16. Each buffer holds 512 units including the terminator, so a text passed
    // here has to be shorter than that.
    wchar_t wide[512] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
    char ansi[512] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

// Steps on the modal windows a call opens, played by the shared script of modal steps: each
// step waits for its window (by title, enabled) and acts on it once.
class ModalScript
{
public:
    // Gets the window its step waited for. The tests' actions capture their variables by
    // reference, so those variables must outlive Play.
    typedef std::function<void(HWND)> Action;
    ModalScript& Then(const char* title, Action action)
    {
        // The title is converted once and captured by value with the action, because the step runs
        // later, from Play, when the arguments of this call are gone.
        std::string wanted = Ansi(title);
        m_steps.push_back([wanted, action] {
            HWND window = Find(wanted);
            // Returning false leaves the step pending for another try. A dialog is disabled while
            // it shows a modal window of its own, so a second step with the same title waits until
            // that inner window has closed.
            if (!window || !IsWindowEnabled(window))
                return false;
            action(window);
            return true;
        });
        return *this;
    }
    // Runs run() while the steps play; true when every step was played.
    bool Play(const std::function<void()>& run)
    {
        // The script has to exist before run() is called: run() blocks in the modal loops of the
        // dialogs it opens, and the steps that close those dialogs play during that time. Done()
        // is asked only after run() has returned.
        vltest::UiScript script(m_steps, 15000);
        run();
        return script.Done();
    }

private:
    // Carries the prefix into the enumeration callback and the match out of it; found stays null
    // when no window fits.
    struct Search { std::string prefix; HWND found; };
    static BOOL CALLBACK Match(HWND w, LPARAM p)
    {
        auto* s = reinterpret_cast<Search*>(p);
        char text[256] = {};
        GetWindowTextA(w, text, sizeof text);
        // rfind with start position 0 can match only at the very beginning, so this is a "begins
        // with" test. Returning FALSE ends the enumeration at the first visible match.
        if (IsWindowVisible(w) && std::string(text).rfind(s->prefix, 0) == 0) {
            s->found = w;
            return FALSE;
        }
        return TRUE;
    }
    // A title ending in '*' matches every title that begins with the rest.
    static HWND Find(const std::string& title)
    {
        // The empty check comes first because back() may not be called on an empty string.
        if (title.empty() || title.back() != '*')
            return vltest::FindTopWindow(title.c_str());
        // Drops the star: "Invi*" searches for the prefix "Invi". Only top-level windows of the
        // calling thread are looked at, so a like-named window of another program cannot be taken
        // for it.
        Search search = {title.substr(0, title.size() - 1), nullptr};
        EnumThreadWindows(GetCurrentThreadId(), Match, (LPARAM)&search);
        return search.found;
    }
    std::vector<vltest::UiScript::Step> m_steps;
};

// Posts the click instead of sending it. A sent command that opens a modal window would not return
// until that window closed, and the step that has to act on the window could not begin. The
// parameters are those of a real button click: id and BN_CLICKED in wParam, the button's handle in
// lParam.
void Command(HWND window, int id) { PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(window, id)); }

// Types into a control as the keyboard does: it takes the focus first.
void Type(HWND window, int id, const char* text)
{
    // Nothing already in the control is cleared first: the recipient test types "5" and then "55"
    // and expects the number "555".
    HWND edit = GetDlgItem(window, id);
    SetFocus(edit);
    vltest::SendKeys(edit, text);
}

// Counts the rows of a list-view control. The wizard's recipient list is a list box and is counted
// with LB_GETCOUNT instead.
int Rows(HWND window, int id) { return (int)SendMessageA(GetDlgItem(window, id), LVM_GETITEMCOUNT, 0, 0); }

// Reads one cell of a list view: the row travels in wParam, the column in iSubItem. The buffer
// starts zeroed, so a cell that does not exist reads as an empty string, and a text over 259
// characters is cut.
std::string Cell(HWND window, int id, int row, int column)
{
    char text[260] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(GetDlgItem(window, id), LVM_GETITEMTEXTA, row, (LPARAM)&item);
    return text;
}

// ---------------------------------------------------------------- files

std::string ReadAll(const std::string& path)
{
    // Opened in binary so that carriage returns survive. A file that cannot be opened gives an
    // empty string, which WaitForCalls uses to pass over a call whose record is not there yet.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Writes a fax document of the given number of pages, 40 lines each, with marks that differ from
// page to page. The ASSERT macros return from this helper only: after a failure the calling test
// is marked failed but runs on.
void MakeFax(const std::string& path, int pages)
{
    CFaxFile doc;
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 196};
    doc.SetResolution(res);
    doc.SetFormats((unsigned short)CFaxFile::format1D);
    for (int p = 1; p <= pages; ++p) {
        ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
        for (int y = 0; y < 40; ++y) {
            // Rising positions along a line that ends at 1728. The third one moves with the page:
            // 110 on page 1, 140 on page 4. The count passed to WritePageLine leaves out the
            // closing 1728, so it is 3 for all four entries and 0 when only the last is passed.
            // Page p has p marked lines and 40 - p empty ones.
            int black[] = {0, 100, 100 + 10 * p, 1728};
            if (y < p)
                doc.WritePageLine(black, 3);
            else
                doc.WritePageLine(black + 3, 0);
        }
        ASSERT_TRUE(doc.ClosePage());
    }
    ASSERT_TRUE(doc.Close());
}

void MakeFile(const std::string& path, size_t bytes)
{
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'a');
}

// A one-bit picture with a black frame.
void MakeBmp(const std::string& path, int width, int height)
{
    // Rows of a bitmap file are padded to four bytes: a width of 320 gives (351 / 32) * 4 = 40
    // bytes.
    int stride = ((width + 31) / 32) * 4;
    // All bits start at 1, the palette's white entry; drawing the frame clears bits to 0, the
    // black entry.
    std::string pixels((size_t)stride * height, '\xFF');
    // The frame is two pixels wide, and the leftmost pixel of a byte is its highest bit: x = 10
    // lies in byte 1 under mask 0x80 >> 2 = 0x20. Bitmap rows run from the bottom up, which makes
    // no difference to a picture that is the same upside down.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                pixels[(size_t)y * stride + x / 8] &= (char)~(0x80 >> (x % 8));
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 1;
    ih.biSizeImage = (DWORD)pixels.size();
    // 7874 pixels per metre times 0.0254 is 200 dots per inch.
    ih.biXPelsPerMeter = ih.biYPelsPerMeter = 7874;
    fh.bfType = 0x4D42;
    // The pixels follow two headers and a two-colour palette: 14 + 40 + 8 = 62 bytes. For the 320
    // by 200 picture the file size below comes to 62 + 8000 = 8062. The writes further down must
    // keep this same order.
    fh.bfOffBits = sizeof fh + sizeof ih + sizeof palette;
    fh.bfSize = fh.bfOffBits + (DWORD)pixels.size();
    std::ofstream f(path, std::ios::binary);
    f.write((const char*)&fh, sizeof fh);
    f.write((const char*)&ih, sizeof ih);
    f.write((const char*)palette, sizeof palette);
    f << pixels;
}

// Makes a record on the heap. The callers pass it straight to AddRecord and do not delete it
// themselves.
CPhoneEntryItem* Contact(const char* first, const char* last, const char* company, const char* fax)
{
    CPhoneEntryItem* e = new CPhoneEntryItem;
    e->SetFirstName(first);
    e->SetLastName(last);
    e->SetCompany(company);
    e->SetFaxNumber(fax);
    return e;
}

// Sorted so that the comparisons do not depend on the order in which the recipients were entered.
// A default-made EntryPos starts the walk, and a null entry ends it.
std::vector<std::string> Numbers(CFaxTransaction* t)
{
    std::vector<std::string> n;
    CRecipientList::EntryPos pos;
    while (CPhoneEntryItem* e = t->m_Recipients.GetNextEntry(pos))
        n.push_back((const char*)e->GetFaxNumber());
    std::sort(n.begin(), n.end());
    return n;
}

// The helper programs are expected in the folder of the test program. The cut keeps the last
// backslash, so the name can be appended directly.
std::string SendDialogs_HelperPath(const char* name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string path = exe;
    return path.substr(0, path.find_last_of('\\') + 1) + name;
}

// ---------------------------------------------------------------- fixture

const char kConfigRoot[] = "Software\\VelloraSendDialogTests";

// Gives each test a registry root, a folder tree, a phone book and an empty queue of its own. The
// root carries the process id and the folder also the test's name, so runs side by side do not
// touch each other's data. Tests may change any setting freely, since TearDown deletes the whole
// root.
class SendDialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        vltest::UseOwnEngineRoot("vlsenddlg");
        vltest::WaitForDesktop();
    }

    void SetUp() override
    {
        // A root left by an earlier run that ended before its TearDown is removed first. The
        // variable is set before the first SetConfigString, so that the settings below are written
        // under this root and not under the user's own.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kConfigRoot) + std::to_string(GetCurrentProcessId())).c_str());
        SetEnvironmentVariableA("VL_CONFIG_ROOT", (std::string(kConfigRoot) + std::to_string(GetCurrentProcessId())).c_str());
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        dir = std::string(tmp) + "vlsenddlg-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        // With an error code remove_all does not throw, and a folder that does not exist is no
        // failure.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CreateDirectoryA(dir.c_str(), nullptr);
        work = dir + "work\\";
        docs = dir + "docs\\";
        data = dir + "data\\";
        // CreateDirectoryA makes one level only, so dir has to be there before its three
        // subfolders.
        for (const std::string* d : {&work, &docs, &data})
            CreateDirectoryA(d->c_str(), nullptr);
        SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
        SetConfigString(CFGSTR_DOCUMENT_DIR, docs.c_str(), 0);
        SetConfigString(CFGSTR_DATA_DIR, data.c_str(), 0);
        SetConfigString(CFGSTR_DEFAULT_COVER, "", 0);
        SetConfigString(CFGSTR_COVER_LOGO, "", 0);
        // The setting for tests that make no calls. Those that check what reaches the far end put
        // the path of vlsend_steward.exe here before they open a dialog.
        SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
        // With the automatic cover page off, a checked cover box in a test comes from what the
        // test did. The wizard is off as well; the wizard tests turn it on for their own
        // transaction with EnableFaxWizard.
        SetConfigOption(CFG_AUTO_COVER_PAGE, 0, 0);
        SetConfigOption(CFG_USE_SEND_WIZARD, 0, 0);
        // No header lines: the pages sent are the documents' own.
        SetConfigOption(CFG_SEND_HEADER, 0, 0);
        // The phone book of the pane.
        book = data + "Ufficio.pbk";
        // The pane tests rely on these three records: Maria is double-clicked and later replaced
        // by a paste, Paolo is copied, deleted and kept selected, and Mario has a last name of two
        // words. A failed assertion here keeps the test body from running.
        CPhoneFile file;
        ASSERT_TRUE(file.New(book.c_str()));
        file.AddRecord(Contact("Maria", "Bianchi", "Bianchi Srl", "222"));
        file.AddRecord(Contact("Paolo", "Verdi", "", "333"));
        file.AddRecord(Contact("Mario", "De Rossi", "", "444"));
        ASSERT_TRUE(file.Save(nullptr));
        SetConfigString(CFGSTR_DEFAULT_PHONEBOOK, book.c_str(), 0);
        ClearQueue();
    }
    void TearDown() override
    {
        // The queue is emptied while the folders, the registry root and the variable naming it are
        // still in place; they go afterwards.
        ClearQueue();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kConfigRoot) + std::to_string(GetCurrentProcessId())).c_str());
        SetEnvironmentVariableA("VL_CONFIG_ROOT", NULL);
    }
    // Collects the handles under the queue lock and deletes the tasks only after unlocking.
    // Deleting during the walk could move later tasks to lower indexes, and the walk would then
    // pass over some of them.
    static void ClearQueue()
    {
        uint32_t count = 0;
        FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count);
        std::vector<int> handles;
        FAPI_TASK t = {};
        for (int32_t i = 0; FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &t, sizeof t) >= 0; ++i)
            handles.push_back(t.TaskHandle);
        FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
        for (int h : handles)
            FapiDeleteTask(h);
    }
    // Reads by rising index until a read fails, so the failing index is the number of tasks. A fax
    // has one task per recipient, which makes this the recipient count of a submitted fax.
    static int QueueCount()
    {
        int n = 0;
        FAPI_TASK t = {};
        while (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, n, &t, sizeof t) >= 0)
            ++n;
        return n;
    }
    static std::string HelperPath(const char* name) { return SendDialogs_HelperPath(name); }

    // The four folders end in a backslash, so file names are appended directly; book is the full
    // path of the phone-book file.
    std::string dir, work, docs, data, book;
};

// The text of the send-fax dialog for a new fax, and for a task being changed.
const char kNewTitle[] = "Invia fax";
// TransEditPrompt shows this title for a transaction that was never queued too, so many tests
// below wait for it after a plain TransCreate. The accented letter is why titles pass through
// Ansi.
const char kEditTitle[] = "Proprietà di invio";

// ---------------------------------------------------------------- send-fax dialog

// Waits for the calls the worker makes and returns their records, sorted.
std::vector<std::string> WaitForCalls(const char* outgoing, size_t count)
{
    // Looks up to 600 times, 100 ms apart, so for about a minute. When the time runs out it
    // returns what it has, and callers must check the size before they index the result.
    std::vector<std::string> calls;
    for (int i = 0; i < 600 && calls.size() < count; ++i) {
        Sleep(100);
        // Each round reads all call folders anew, so what the round before found is dropped, or
        // calls would be counted twice.
        calls.clear();
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((std::string(outgoing) + "CALL*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            // A call folder can exist before its record is written; an empty record is left for a
            // later round.
            std::string call = ReadAll(std::string(outgoing) + fd.cFileName + "\\CALL.TXT");
            if (!call.empty())
                calls.push_back(call);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::sort(calls.begin(), calls.end());
    return calls;
}

// Selects the pane's records whose first name is given.
void SelectInPane(HWND dialog, const char* first)
{
    // LB_SETSEL with -1 clears the whole multiple selection first, so afterwards exactly the
    // records with this first name are selected, several if the name occurs more than once. The
    // item data are pointers to the pane's own records and are only read here.
    HWND pane = GetDlgItem(dialog, IDC_PB_LIST);
    SendMessageA(pane, LB_SETSEL, FALSE, -1);
    for (int i = 0; i < (int)SendMessageA(pane, LB_GETCOUNT, 0, 0); ++i) {
        auto* r = reinterpret_cast<CPhoneRecordItem*>(SendMessageA(pane, LB_GETITEMDATA, i, 0));
        if (r->GetFirstName() == first)
            SendMessageA(pane, LB_SETSEL, TRUE, i);
    }
}

// The time shown by a time edit ("h:mm AM" or "hh:mm") moved on by minutes, in its format.
std::string LaterTime(const std::string& shown, int minutes)
{
    // Three fields read means that an AM or PM marker is there. h % 12 turns 12 into 0 before the
    // afternoon's 12 hours are added, so 12:30 AM becomes 0:30 and 12:30 PM stays 12:30.
    int h = 0, m = 0;
    char marker[16] = {};
    bool twelve = sscanf(shown.c_str(), "%d:%d %15s", &h, &m, marker) == 3;
    if (twelve)
        h = h % 12 + (toupper(marker[0]) == 'P' ? 12 : 0);
    // Wraps at midnight: "11:59 PM" plus 1 is 1439 + 1 = 1440, which becomes 0 and is written as
    // "12:00 AM"; "23:59" becomes "00:00".
    int total = (h * 60 + m + minutes) % (24 * 60);
    h = total / 60;
    m = total % 60;
    char text[32];
    if (twelve)
        snprintf(text, sizeof text, "%d:%02d %s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
    else
        snprintf(text, sizeof text, "%02d:%02d", h, m);
    return text;
}

// Goes the whole way from typing to the far end: the steps fill in the dialog, the prompt queues
// one task per recipient, and once the scheduled minute has come the worker's call records and
// page files are read back and decoded.
TEST_F(SendDialogs, SendFaxDialogSendsTypedAndPickedRecipientsWithCoverAndAttachmentsAtTheScheduledTime)
{
    const std::string steward = HelperPath("vlsend_steward.exe");
    ASSERT_NE(GetFileAttributesA(steward.c_str()), INVALID_FILE_ATTRIBUTES);
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, steward.c_str(), 0);
    char outgoing[MAX_PATH] = {};
    ASSERT_GE(SimGetFolder(0, outgoing, sizeof outgoing), 0);
    std::error_code ec;
    // Calls left by earlier tests would be counted as this test's, so the outgoing folder starts
    // empty.
    std::filesystem::remove_all(outgoing, ec);
    MakeFax(docs + "lettera.fax", 2);
    MakeBmp(docs + "schizzo.bmp", 320, 200);
    // The schedule is a minute ahead; the line steward stand-in waits a minute for work, so
    // the test starts early in a minute.
    SYSTEMTIME st;
    // Going on only at second 40 or earlier leaves almost 20 seconds to work through the dialogs
    // before the minute changes and the chosen time is no longer ahead.
    for (GetLocalTime(&st); st.wSecond > 40; GetLocalTime(&st))
        Sleep(500);

    int rowsSeen = -1, attachedRows = -1;
    bool coverChecked = false;
    std::string pickedName, scheduled;
    ModalScript script;
    script.Then(kNewTitle, [&](HWND dialog) {
        Type(dialog, IDC_FAX_NUMBER, "111");
        Type(dialog, IDC_NAME, "Anna Rossi");
        // The pane's contact "Maria Bianchi", sent to by a double click.
        SelectInPane(dialog, "Maria");
        HWND pane = GetDlgItem(dialog, IDC_PB_LIST);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PB_LIST, LBN_DBLCLK), (LPARAM)pane);
        rowsSeen = Rows(dialog, IDC_RECIPIENT_LIST);
        // Row 0 is expected to hold the contact picked from the pane, although the other recipient
        // was typed before it.
        pickedName = Cell(dialog, IDC_RECIPIENT_LIST, 0, 0);
        // A subject and a memo turn the cover page on.
        Type(dialog, IDC_SUBJECT, "Offerta");
        Type(dialog, IDC_MEMO, "Prezzi aggiornati");
        coverChecked = IsDlgButtonChecked(dialog, IDC_COVER_CHECK) == BST_CHECKED;
        Command(dialog, IDC_ATTACHMENTS);
    });
    script.Then("Allega file", [&](HWND files) {
        // The list belongs to a child dialog inside the file dialog. The add, remove and OK
        // commands go to that child, while the file-name box is a control of the outer window.
        HWND list = vltest::Control(files, IDC_ATTACH_LIST);
        HWND child = GetParent(list);
        // The file-name box is looked for under two control ids; the second is used when the
        // dialog has no control with the first.
        HWND name = GetDlgItem(files, 0x480);
        if (!name)
            name = GetDlgItem(files, 0x47c);
        // The picture first: its converted document is made in the work folder beside the
        // cover pages, where the engine stand-in looks for them (the folder of the first file).
        SetWindowTextA(name, "\"schizzo.bmp\" \"lettera.fax\"");
        // Sent, not posted, so the rows are there when the next line counts them. The OK after it
        // is posted because it closes the window this step is working in.
        SendMessageA(child, WM_COMMAND, IDC_ADD_FILE, 0);
        attachedRows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        Command(child, IDC_ATTACH_OK);
    });
    script.Then(kNewTitle, [&](HWND dialog) { Command(dialog, IDC_SCHEDULE); });
    script.Then("Proprietà pianificazione", [&](HWND schedule) {
        SendMessageA(GetDlgItem(schedule, IDC_RADIO_AT), BM_CLICK, 0, 0);
        scheduled = LaterTime(vltest::GetText(schedule, IDC_TIME), 1);
        SetFocus(GetDlgItem(schedule, IDC_TIME));
        vltest::SetText(schedule, IDC_TIME, scheduled.c_str());
        Command(schedule, IDOK);
    });
    script.Then(kNewTitle, [&](HWND dialog) { Command(dialog, IDOK); });
    PFAXTRANSACTION left = nullptr;
    vltest::MessageBoxRecorder boxes;
    ASSERT_TRUE(script.Play([&] { left = TransSendPrompt(nullptr, NULL, nullptr, nullptr, -1); }));
    // Nothing in this test should raise a message box, so each one recorded is reported with its
    // caption and text.
    for (auto& b : boxes.Boxes())
        ADD_FAILURE() << b.caption << ": " << b.text;
    EXPECT_EQ(left, nullptr) << "the prompt submitted the fax itself";
    EXPECT_EQ(rowsSeen, 2);
    EXPECT_EQ(pickedName, "Maria Bianchi");
    EXPECT_TRUE(coverChecked);
    EXPECT_EQ(attachedRows, 2);
    ASSERT_EQ(QueueCount(), 2) << "one task per recipient";
    FAPI_TASK task = {};
    ASSERT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, 0, &task, sizeof task), 0);
    // The hour is in the upper byte and the minute in the lower one: 0x0E05 is 14:05.
    const unsigned dueHour = task.SendTime >> 8, dueMinute = task.SendTime & 0xFF;
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The added 1440 keeps the difference right across midnight: due at 0:00 and read at 23:59
    // gives 0 - 1439 + 1440 = 1.
    EXPECT_EQ(((int)(dueHour * 60 + dueMinute) - (now.wHour * 60 + now.wMinute) + 1440) % 1440, 1) << scheduled;
    // Nothing goes before its time. The line steward stand-in started by the submission
    // ends once no task is ready; at the scheduled minute it is started again, and its
    // worker sends both tasks.
    for (GetLocalTime(&now); (unsigned)now.wHour != dueHour || (unsigned)now.wMinute != dueMinute; GetLocalTime(&now)) {
        ASSERT_EQ(WaitForCalls(outgoing, 0).size(), 0u) << "a call before its time";
        Sleep(500);
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = "\"" + steward + "\"";
    ASSERT_TRUE(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) << "system error " << GetLastError();
    // The thread handle is not needed, but the process handle is kept so that the end of the test
    // can wait for the program.
    CloseHandle(pi.hThread);
    std::vector<std::string> calls = WaitForCalls(outgoing, 2);
    ASSERT_EQ(calls.size(), 2u);
    char due[16];
    // The leading blank and the colon after the minutes tie the match to a whole time of day
    // followed by its seconds, such as " 09:05:", so digits elsewhere in the record do not match.
    snprintf(due, sizeof due, " %02u:%02u:", dueHour, dueMinute);
    EXPECT_NE(calls[0].find("Number=111"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("Number=222"), std::string::npos) << calls[1];
    for (const std::string& call : calls) {
        EXPECT_NE(call.find("Pages=4"), std::string::npos) << "cover, two pages, the picture: " << call;
        EXPECT_NE(call.find(due), std::string::npos) << "sent in the scheduled minute: " << call;
    }
    // Every page that reached the far end decodes with libtiff.
    vltest::HostDir host("vlsenddlg");
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(outgoing) + "CALL*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int decoded = 0;
    do {
        std::string folder = std::string(outgoing) + fd.cFileName + "\\";
        WIN32_FIND_DATAA doc;
        HANDLE d = FindFirstFileA((folder + "*.FAX").c_str(), &doc);
        // In a do-while loop, continue jumps to the condition, so FindNextFileA still moves on to
        // the next call folder.
        if (d == INVALID_HANDLE_VALUE)
            continue;
        do {
            CFaxFile file;
            std::string path = folder + doc.cFileName;
            ASSERT_TRUE(file.Open(path.c_str(), 0)) << path;
            int pages = file.GetPageCount();
            // The decoder is told the vertical resolution, so it is read while the document is
            // open; the file is closed again before the decoder gets its path.
            int lpi = file.GetResolution().cy;
            file.Close();
            for (int p = 1; p <= pages; ++p) {
                vltest::Bitmap picture;
                std::string report;
                EXPECT_TRUE(vltest::DecodeWithFax2Tiff(host, path, (unsigned)p, lpi, picture, &report)) << path << " " << p << report;
                ++decoded;
            }
        } while (FindNextFileA(d, &doc));
        FindClose(d);
        // The recipient's cover page: a page file of the cover document, numbered by recipient.
        HANDLE c = FindFirstFileA((folder + "CV*.0*").c_str(), &doc);
        if (c == INVALID_HANDLE_VALUE)
            continue;
        do {
            // The name before the dot leads to the document and the extension gives the page:
            // "CV12.002" is page 2 of "CV12.FAX".
            std::string page = doc.cFileName;
            std::string base = folder + page.substr(0, page.find('.')) + ".FAX";
            unsigned number = (unsigned)atoi(page.substr(page.find('.') + 1).c_str());
            vltest::Bitmap picture;
            std::string report;
            // The cover page's vertical resolution is not looked up here. 196 lines per inch is
            // tried first, then 98, and the page passes when either one decodes.
            EXPECT_TRUE(vltest::DecodeWithFax2Tiff(host, base, number, 196, picture, &report) ||
                        vltest::DecodeWithFax2Tiff(host, base, number, 98, picture, &report)) << page << report;
            ++decoded;
        } while (FindNextFileA(c, &doc));
        FindClose(c);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Two calls of four pages each, attachment pages and cover pages counted together.
    EXPECT_EQ(decoded, 8);
    // Gives the program up to a minute to end before TearDown removes the folders it works with.
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hProcess);
}

// Makes the row the only selected one. An index of -1 addresses all rows, so the first message,
// with an empty state under the mask, clears selection and focus everywhere before the second sets
// them on one row.
void SelectRow(HWND dialog, int row)
{
    HWND list = GetDlgItem(dialog, IDC_RECIPIENT_LIST);
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, (LPARAM)&item);
}

// Captures a window for a person to look at, when VL_SHOTS names a folder.
void Shot(HWND window, const char* name)
{
    char folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("VL_SHOTS", folder, sizeof folder))
        return;
    // Repaints the window with its children at once and lets the messages run for a moment, so the
    // picture does not catch a half-drawn dialog.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vltest::PumpFor(300);
    vltest::CaptureWindow(window, (std::string(folder) + "\\" + name + ".bmp").c_str());
}

TEST_F(SendDialogs, RecipientRowsFollowTheEditsAndKeepWhatATaskRecordHolds)
{
    MakeFax(docs + "lettera.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, (docs + "lettera.fax").c_str(), 0, 0, 0));
    // The counts start at -1, which no real count can be, so a step that was not played cannot
    // pass for a result. saveShown starts true for the same reason, as false is expected.
    int afterFocus = -1, afterKey = -1, afterLongName = -1;
    std::string nameShown, nameKept, rowAfterCompany;
    bool saveShown = true, pickedSplitKept = false;
    RECT sendRect = {}, saveRect = {};
    vltest::MessageBoxRecorder boxes;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        Shot(dialog, "senddlg-small");
        saveShown = IsWindowVisible(GetDlgItem(dialog, IDC_SAVE_TO_FILE)) != 0;
        // Both positions are taken although the save button is hidden here: Send is expected to
        // have moved into its place, with the same left and top edge.
        GetWindowRect(GetDlgItem(dialog, IDOK), &sendRect);
        GetWindowRect(GetDlgItem(dialog, IDC_SAVE_TO_FILE), &saveRect);
        SetFocus(GetDlgItem(dialog, IDC_FAX_NUMBER));
        vltest::Pump();
        afterFocus = Rows(dialog, IDC_RECIPIENT_LIST);   // a click into the edit alone makes no row
        vltest::SendKeys(GetDlgItem(dialog, IDC_FAX_NUMBER), "5");
        afterKey = Rows(dialog, IDC_RECIPIENT_LIST);     // the first keystroke makes one
        Type(dialog, IDC_FAX_NUMBER, "55");
        Type(dialog, IDC_NAME, "Anna Maria Rossi");
        nameShown = Cell(dialog, IDC_RECIPIENT_LIST, 0, 0);
        // A first name longer than a task record's 25 characters is refused as it is entered.
        vltest::SetText(dialog, IDC_NAME, "Bartolomeo Massimiliano Giovanni Rossi");
        // "Bartolomeo Massimiliano Giovanni" has 32 characters, over the limit of 25. One message
        // box is expected, and the edit must show the earlier name again.
        afterLongName = (int)boxes.Boxes().size();
        nameKept = vltest::GetText(dialog, IDC_NAME);
        // A contact from the pane with a two-word last name keeps it when its company changes.
        Command(dialog, IDC_PANE_TOGGLE);
    });
    script.Then(kEditTitle, [&](HWND dialog) {
        Shot(dialog, "senddlg-large");
        SelectInPane(dialog, "Mario");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PB_SEND_TO, 0), 0);
        // The contact just taken from the pane is in row 0, and what is typed into the edits goes
        // to the selected row.
        SelectRow(dialog, 0);
        vltest::Pump();
        Type(dialog, IDC_COMPANY, "Acme");
        rowAfterCompany = Cell(dialog, IDC_RECIPIENT_LIST, 0, 0) + "|" + Cell(dialog, IDC_RECIPIENT_LIST, 0, 1);
        Command(dialog, IDOK);
    });
    PFAXTRANSACTION edited = nullptr;
    ASSERT_TRUE(script.Play([&] { edited = TransEditPrompt(t, NULL); }));
    EXPECT_EQ(edited, t);
    EXPECT_FALSE(saveShown) << "no printed document: no save button";
    EXPECT_EQ(sendRect.left, saveRect.left);
    EXPECT_EQ(sendRect.top, saveRect.top);
    EXPECT_EQ(afterFocus, 0);
    EXPECT_EQ(afterKey, 1);
    EXPECT_EQ(nameShown, "Anna Maria Rossi");
    EXPECT_EQ(afterLongName, 1);
    EXPECT_EQ(nameKept, "Anna Maria Rossi");
    EXPECT_EQ(rowAfterCompany, "Mario De Rossi|Acme");
    CRecipientList::EntryPos pos;
    while (CPhoneEntryItem* e = t->m_Recipients.GetNextEntry(pos)) {
        // Splitting the shown name "Mario De Rossi" again would give "Mario De" and "Rossi". The
        // contact's own parts must therefore survive a change to another of its fields.
        if (e->GetFaxNumber() == "444") {
            pickedSplitKept = e->GetFirstName() == "Mario" && e->GetLastName() == "De Rossi";
        } else {
            EXPECT_STREQ(e->GetFaxNumber(), "555");
            EXPECT_STREQ(e->GetFirstName(), "Anna Maria");
            EXPECT_STREQ(e->GetLastName(), "Rossi");
        }
    }
    EXPECT_TRUE(pickedSplitKept);
    EXPECT_EQ(Numbers(t), (std::vector<std::string>{"444", "555"}));
    TransDelete(t);
}

// The pane button says what it will do, from the first showing on: with the pane remembered
// as shown it offers to hide it, and the first click hides it.
TEST_F(SendDialogs, PaneButtonFollowsThePanesStateFromTheStart)
{
    // What the user can tell about the pane: the button's text, and whether the pane's list ends
    // within the dialog's right edge. The position is compared because the pane counts as hidden
    // when it lies beyond that edge.
    struct Seen { std::string text; bool paneInside; };
    auto look = [](HWND dialog) {
        RECT window = {}, list = {};
        GetWindowRect(dialog, &window);
        GetWindowRect(GetDlgItem(dialog, IDC_PB_LIST), &list);
        return Seen{vltest::GetText(dialog, IDC_PANE_TOGGLE), list.right <= window.right};
    };
    for (unsigned long remembered : {0ul, 1ul}) {
        SCOPED_TRACE(remembered);
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Utility\\AdvancedFax", "State", remembered);
        Seen first, second;
        ModalScript script;
        script.Then(kEditTitle, [&](HWND dialog) {
            first = look(dialog);
            // Sent, so the button and the layout have already changed when look() reads them a
            // second time.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PANE_TOGGLE, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDC_PANE_TOGGLE));
            second = look(dialog);
            Command(dialog, IDCANCEL);
        });
        PFAXTRANSACTION t = TransCreate();
        ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
        TransDelete(t);
        const char* hideText = "<< &Rubrica";
        const char* showText = "&Rubrica >>";
        EXPECT_EQ(first.text, remembered ? hideText : showText);
        EXPECT_EQ(first.paneInside, remembered != 0);
        EXPECT_EQ(second.text, remembered ? showText : hideText);
        EXPECT_EQ(second.paneInside, remembered == 0);
        // The default of 7 is neither of the two valid states, so a setting that was never written
        // fails the check. The new state must be stored even though the dialog was cancelled.
        EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Utility\\AdvancedFax", "State", 7), remembered ? 0ul : 1ul);
    }
}

// The texts the dialog fills in at run time fit where they are shown: a recipient's name,
// company and number in their columns, the phone books and logos in their boxes; with the
// pane shown and hidden.
TEST_F(SendDialogs, TextsFilledAtRunTimeFitTheirColumnsAndBoxes)
{
    std::string misfits;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        Type(dialog, IDC_NAME, "Carl Receiver");
        Type(dialog, IDC_COMPANY, "Acme Trasporti");
        Type(dialog, IDC_FAX_NUMBER, "02 1234 5678");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PANE_TOGGLE, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDC_PANE_TOGGLE));
        vltest::Pump();
        misfits = vltest::DescribeMisfits(vltest::FindShownTextMisfits(dialog));
        Shot(dialog, "senddlg-texts");
        Command(dialog, IDCANCEL);
    });
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    TransDelete(t);
    EXPECT_EQ(misfits, "");
}

TEST_F(SendDialogs, SendIsRefusedUntilThereIsSomethingToSendAndSomeoneToSendItTo)
{
    MakeFax(docs + "lettera.fax", 1);
    // In numbers, an empty string stands for a recipient who is dialled by hand. expected holds
    // only the beginning of the message and is compared as a prefix.
    struct Case {
        const char* name;
        bool attach;
        std::vector<const char*> numbers;
        std::string expected;   // the message's first words
    };
    const Case cases[] = {
        {"nothing at all: the missing document is named first", false, {}, "Nessun frontespizio"},
        {"no recipient: manual dialling is offered", true, {}, "Nessun destinatario"},
        {"two recipients, one of them dialled by hand", true, {"111", ""}, "Nell'ambito"},
    };
    for (const Case& c : cases) {
        PFAXTRANSACTION t = TransCreate();
        if (c.attach)
            TransAttachFile(t, (docs + "lettera.fax").c_str(), 0, 0, 0);
        vltest::MessageBoxRecorder boxes;
        boxes.Answer(IDNO);
        bool stillOpen = false;
        ModalScript script;
        script.Then(kEditTitle, [&](HWND dialog) {
            for (const char* number : c.numbers) {
                Command(dialog, IDC_NEW_RECIPIENT);
                // The command for the new recipient was posted, so it has to be handled before the
                // typing, or the number would go into the row before it.
                vltest::Pump();
                // A row is made by the first keystroke, so for a recipient without a number one
                // character is typed and erased again, and then a name is entered.
                Type(dialog, IDC_FAX_NUMBER, *number ? number : "x");
                if (!*number)
                    Type(dialog, IDC_FAX_NUMBER, "{BACK}"), Type(dialog, IDC_NAME, "Senza Numero");
            }
            // Sent, so the refusal and its message box are over when the next line looks whether
            // the dialog is still open.
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            stillOpen = IsWindowVisible(dialog) != 0;
            Command(dialog, IDCANCEL);
        });
        // Cancelling returns null, but the transaction still belongs to the test, which deletes it
        // below.
        ASSERT_TRUE(script.Play([&] { EXPECT_EQ(TransEditPrompt(t, NULL), nullptr); })) << c.name;
        EXPECT_TRUE(stillOpen) << c.name;
        // One box, not several: the first thing found wanting ends the attempt to send.
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Boxes()[0].text.rfind(Ansi(c.expected.c_str()), 0), 0u) << c.name << ": " << boxes.Boxes()[0].text;
        TransDelete(t);
    }
}

// The save-as cancelled, the dialog comes back as it was, cover page included, and Send then
// sends what it shows.
TEST_F(SendDialogs, CancelledSaveAsKeepsThePrintedFax)
{
    bool saveShown = false, backAfterCancel = false, coverShownAfterCancel = false;
    ModalScript script;
    script.Then(kNewTitle, [&](HWND dialog) {
        saveShown = IsWindowVisible(GetDlgItem(dialog, IDC_SAVE_TO_FILE)) != 0;
        SendMessageA(GetDlgItem(dialog, IDC_COVER_CHECK), BM_CLICK, 0, 0);
        Command(dialog, IDC_SAVE_TO_FILE);
    });
    script.Then("Invio fax su file", [&](HWND files) { PostMessageA(files, WM_COMMAND, IDCANCEL, 0); });
    // This step has the title of the first one. It can play only when the save dialog is gone and
    // the send dialog is visible and enabled again.
    script.Then(kNewTitle, [&](HWND dialog) {
        backAfterCancel = IsWindowVisible(dialog) != 0;
        coverShownAfterCancel = IsDlgButtonChecked(dialog, IDC_COVER_CHECK) == BST_CHECKED;
        Command(dialog, IDOK);
    });
    vltest::MessageBoxRecorder boxes;
    boxes.Answer(IDYES);   // no recipient: dial by hand
    PFAXTRANSACTION t = nullptr;
    // The document name makes this the fax of a print job, so the prompt hands back the
    // transaction for the job to print into. Without a name, as in the first dialog test, it
    // submits the fax itself and returns null.
    ASSERT_TRUE(script.Play([&] { t = TransSendPrompt(nullptr, NULL, "Lettera al cliente", nullptr, -1); }));
    EXPECT_TRUE(saveShown);
    EXPECT_TRUE(backAfterCancel);
    ASSERT_NE(t, nullptr) << "the print job still has its fax to print into";
    EXPECT_FALSE(t->m_bFileOnly);
    EXPECT_NE(t->FindPrintedDocument(), nullptr);
    EXPECT_TRUE(coverShownAfterCancel);
    EXPECT_TRUE(t->m_bCover) << "the cover page the dialog shows is sent";
    TransDelete(t);
}

TEST_F(SendDialogs, AttachmentsDialogAttachesTypedNamesAndPatternsAndCancelKeepsTheList)
{
    MakeFax(docs + "quattro.fax", 4);
    MakeFax(docs + "una.fax", 1);
    MakeFile(docs + "testo.txt", 3000);
    MakeFile(docs + "breve.txt", 500);
    MakeFile(docs + "a,b.dat", 10);
    CreateDirectoryA((docs + "cartella.txt").c_str(), nullptr);
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, (docs + "una.fax").c_str(), 0, 0, 0));
    std::vector<std::string> sizes;
    std::vector<std::string> names;
    std::vector<vltest::MessageBoxRecorder::Box> reported;
    bool optionsAfterRemove = true;
    int rowsAfterRemove = -1;
    // Does what a user does: puts the text into the file-name box and presses the add button. The
    // command is sent, so the new rows, or the message about a missing file, are there when the
    // call returns.
    auto attach = [](HWND files, const char* text) {
        HWND name = GetDlgItem(files, 0x480);
        if (!name)
            name = GetDlgItem(files, 0x47c);
        SetWindowTextA(name, text);
        SendMessageA(GetParent(vltest::Control(files, IDC_ATTACH_LIST)), WM_COMMAND, IDC_ADD_FILE, 0);
    };
    vltest::MessageBoxRecorder boxes;
    ModalScript script;
    char before[MAX_PATH] = {}, after[MAX_PATH] = {};
    script.Then(kEditTitle, [&](HWND dialog) {
        // File dialogs can change the current folder of the whole process, so it is noted here and
        // compared after the attachments dialog has closed.
        GetCurrentDirectoryA(sizeof before, before);
        Command(dialog, IDC_ATTACHMENTS);
    });
    script.Then("Allega file", [&](HWND files) {
        Shot(files, "attachments");
        HWND list = vltest::Control(files, IDC_ATTACH_LIST);
        attach(files, "quattro");                 // the type box's extension is added
        attach(files, "*.txt");                   // every matching file, folders left out
        attach(files, "\"a,b.dat\" \"manca.fax\"");  // a comma inside quotes is part of the name
        // Copied at this point so that only the boxes raised by the three additions are judged.
        reported = boxes.Boxes();
        int n = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            names.push_back(Cell(GetParent(list), IDC_ATTACH_LIST, i, 0));
            sizes.push_back(Cell(GetParent(list), IDC_ATTACH_LIST, i, 1));
        }
        // Removing the selected rows; nothing selected leaves the options off.
        HWND child = GetParent(list);
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        // An index of -1 selects every row at once, so the removal has to empty the list.
        SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
        SendMessageA(child, WM_COMMAND, IDC_REMOVE, 0);
        rowsAfterRemove = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        optionsAfterRemove = IsWindowEnabled(GetDlgItem(child, IDC_OPTIONS)) != 0;
        SendMessageA(child, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then(kEditTitle, [&](HWND dialog) {
        GetCurrentDirectoryA(sizeof after, after);
        Command(dialog, IDCANCEL);
    });
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    EXPECT_STREQ(after, before) << "the dialog gives the process its current folder back";
    std::vector<std::string> expectedNames = {"una", "quattro", "breve", "testo", "a,b"};
    std::vector<std::string> sortedNames = names;
    // The two files found by "*.txt" come in whatever order the folder lists them, so only
    // positions 2 and 3 are sorted. The others are fixed by the order of adding, with the file
    // that was attached beforehand in front.
    std::sort(sortedNames.begin() + 2, sortedNames.begin() + 4);
    EXPECT_EQ(sortedNames, expectedNames);
    ASSERT_EQ(sizes.size(), 5u);
    // The document the transaction already held shows its count plainly, while the one added in
    // the dialog shows it in brackets.
    EXPECT_EQ(sizes[0], "1 pagina");
    EXPECT_EQ(sizes[1], "(4 pagine)");
    // Whole kilobytes, rounded down but at least one: 3000 bytes are 2K and 500 bytes are 1K.
    for (size_t i = 2; i < 4; ++i)
        EXPECT_EQ(sizes[i], names[i] == "testo" ? "2K" : "1K");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].text.find("manca.fax"), std::string::npos) << reported[0].text;
    EXPECT_EQ(reported[0].caption, "Allega file");
    EXPECT_EQ(rowsAfterRemove, 0);
    EXPECT_FALSE(optionsAfterRemove);
    // Cancel: the transaction keeps the one attachment it had.
    ASSERT_EQ(t->m_Attachments.GetCount(), 1);
    EXPECT_NE(static_cast<CAttachmentItem*>(t->m_Attachments.GetHead())->GetPath().Find("una.fax"), -1);
    TransDelete(t);
}

// ---------------------------------------------------------------- send wizard

void PressWizard(HWND sheet, int button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }

// The pattern fits several pages, so wizard steps are told apart by their order alone. Each acts
// on whichever page the sheet shows then, and an added or dropped page would shift all the steps
// after it.
const char kWizardTitle[] = "Invi*";   // the sheet shows its page's title

// Enters the same recipient three times, twice with the add button and once left in the edits on
// leaving the page, and expects one listed entry, one task and one call. On the way it goes back
// one page and checks the buttons and the active caption.
TEST_F(SendDialogs, WizardFinishSendsOnceToATypedRecipientAlreadyListed)
{
    const std::string steward = HelperPath("vlsend_steward.exe");
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, steward.c_str(), 0);
    char outgoing[MAX_PATH] = {};
    ASSERT_GE(SimGetFolder(0, outgoing, sizeof outgoing), 0);
    std::error_code ec;
    std::filesystem::remove_all(outgoing, ec);
    MakeFax(docs + "lettera.fax", 2);
    int listed = -1, listedAfterSecondAdd = -1;
    std::string finishText;
    ModalScript script;
    script.Then(kWizardTitle, [&](HWND sheet) {
        Shot(sheet, "wizard-1");
        Type(GetParent(vltest::Control(sheet, IDC_FIRST_NAME)), IDC_FIRST_NAME, "Anna");
        // The edits sit on the page, a child of the sheet. Button commands of the page go to the
        // page, while the navigation buttons belong to the sheet.
        HWND page = GetParent(vltest::Control(sheet, IDC_FIRST_NAME));
        Type(page, IDC_LAST_NAME, "Rossi");
        Type(page, IDC_FAX_NUMBER, "111");
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_NEW_RECIPIENT, BN_CLICKED), 0);
        listed = (int)SendMessageA(GetDlgItem(page, IDC_RECIPIENT_LIST), LB_GETCOUNT, 0, 0);
        // The same contact typed again: adding it changes nothing, and neither does Finish.
        Type(page, IDC_FIRST_NAME, "Anna");
        Type(page, IDC_LAST_NAME, "Rossi");
        Type(page, IDC_FAX_NUMBER, "111");
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_NEW_RECIPIENT, BN_CLICKED), 0);
        listedAfterSecondAdd = (int)SendMessageA(GetDlgItem(page, IDC_RECIPIENT_LIST), LB_GETCOUNT, 0, 0);
        Type(page, IDC_FIRST_NAME, "Anna");
        Type(page, IDC_LAST_NAME, "Rossi");
        Type(page, IDC_FAX_NUMBER, "111");
        // Takes the focus out of the number edit before Next is pressed, as a user's click
        // elsewhere would.
        SetFocus(GetDlgItem(page, IDC_RECIPIENT_LIST));
        PressWizard(sheet, PSBTN_NEXT);
    });
    script.Then(kWizardTitle, [&](HWND sheet) {
        Shot(sheet, "wizard-2");
        PressWizard(sheet, PSBTN_NEXT);
    });
    script.Then(kWizardTitle, [&](HWND sheet) {
        Shot(sheet, "wizard-3");
        HWND page = GetParent(vltest::Control(sheet, IDC_ADD_FILE));
        PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ADD_FILE, BN_CLICKED), (LPARAM)GetDlgItem(page, IDC_ADD_FILE));
    });
    script.Then("Seleziona file", [&](HWND files) {
        Shot(files, "wizard-addfile");
        HWND name = GetDlgItem(files, 0x480);
        if (!name)
            name = GetDlgItem(files, 0x47c);
        SetWindowTextA(name, (docs + "lettera.fax").c_str());
        PostMessageA(files, WM_COMMAND, IDOK, 0);
    });
    bool captionActive = false;
    script.Then(kWizardTitle, [&](HWND sheet) {
        // Back from the file dialog, the wizard has the keyboard and is drawn so.
        captionActive = GetActiveWindow() == sheet && vltest::CaptionDrawnActive(sheet);
        PressWizard(sheet, PSBTN_NEXT);
    });
    // The schedule page offers Back and Finish; Back leads to the attachments page with Next.
    auto shown = [](HWND sheet, int id) {
        // A button counts as offered only when it is both visible and enabled.
        HWND button = GetDlgItem(sheet, id);
        return IsWindowVisible(button) && IsWindowEnabled(button);
    };
    bool backOnLastPage = false, nextAfterBack = false;
    script.Then(kWizardTitle, [&](HWND sheet) {
        backOnLastPage = shown(sheet, ID_WIZBACK) && shown(sheet, ID_WIZFINISH);
        // Combined with the earlier result, so a wrong state after the file dialog is not covered
        // up by a right one here.
        captionActive = captionActive && GetActiveWindow() == sheet && vltest::CaptionDrawnActive(sheet);
        PressWizard(sheet, PSBTN_BACK);
    });
    script.Then(kWizardTitle, [&](HWND sheet) {
        nextAfterBack = shown(sheet, ID_WIZBACK) && shown(sheet, ID_WIZNEXT) && !IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH));
        PressWizard(sheet, PSBTN_NEXT);
    });
    script.Then(kWizardTitle, [&](HWND sheet) {
        Shot(sheet, "wizard-4");
        finishText = vltest::GetText(sheet, ID_WIZFINISH);
        backOnLastPage = backOnLastPage && shown(sheet, ID_WIZBACK);
        PressWizard(sheet, PSBTN_FINISH);
    });
    PFAXTRANSACTION t = TransCreate();
    EnableFaxWizard(t, 1);
    vltest::MessageBoxRecorder boxes;
    // Starts as the transaction, so the null expected below must have come from the prompt. The
    // fax is then submitted and is not deleted here.
    PFAXTRANSACTION left = t;
    ASSERT_TRUE(script.Play([&] { left = TransSendPrompt(t, NULL, nullptr, nullptr, -1); }));
    for (auto& b : boxes.Boxes())
        ADD_FAILURE() << b.caption << ": " << b.text;
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(listedAfterSecondAdd, 1);
    EXPECT_EQ(finishText, "In&via");
    EXPECT_TRUE(backOnLastPage);
    EXPECT_TRUE(nextAfterBack);
    EXPECT_TRUE(captionActive);
    EXPECT_EQ(QueueCount(), 1) << "one recipient, one task";
    std::vector<std::string> calls = WaitForCalls(outgoing, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("Number=111"), std::string::npos) << calls[0];
    // Only the letter's two pages: neither the settings nor this test asked for a cover page.
    EXPECT_NE(calls[0].find("Pages=2"), std::string::npos) << calls[0];
}

// Leaves the wizard through its advanced button before the typed recipient was added to the list.
// The send-fax dialog that follows must show that recipient as its only row, with the name in
// column 0 and the number in column 2.
TEST_F(SendDialogs, WizardHandsTheTypedRecipientToTheSendFaxDialog)
{
    std::string row;
    ModalScript script;
    script.Then(kWizardTitle, [&](HWND sheet) {
        HWND page = GetParent(vltest::Control(sheet, IDC_FIRST_NAME));
        Type(page, IDC_FIRST_NAME, "Paolo");
        Type(page, IDC_LAST_NAME, "Verdi");
        Type(page, IDC_FAX_NUMBER, "333");
        // The button belongs to the sheet and not to a page, so the command is posted to the
        // sheet.
        HWND advanced = GetDlgItem(sheet, IDC_ADVANCED);
        PostMessageA(sheet, WM_COMMAND, MAKEWPARAM(IDC_ADVANCED, BN_CLICKED), (LPARAM)advanced);
    });
    script.Then(kNewTitle, [&](HWND dialog) {
        if (Rows(dialog, IDC_RECIPIENT_LIST) == 1)
            row = Cell(dialog, IDC_RECIPIENT_LIST, 0, 0) + "|" + Cell(dialog, IDC_RECIPIENT_LIST, 0, 2);
        Command(dialog, IDCANCEL);
    });
    PFAXTRANSACTION t = TransCreate();
    EnableFaxWizard(t, 1);
    ASSERT_TRUE(script.Play([&] { EXPECT_EQ(TransSendPrompt(t, NULL, nullptr, nullptr, -1), nullptr); }));
    EXPECT_EQ(row, "Paolo Verdi|333");
}

// The wizard's attachments page takes out the selected rows only: the first two of three,
// next to each other, leaving the last.
TEST_F(SendDialogs, WizardRemovesOnlyTheSelectedAttachments)
{
    PFAXTRANSACTION t = TransCreate();
    for (const char* name : {"prima", "seconda", "terza"}) {
        MakeFax(docs + name + ".fax", 1);
        ASSERT_TRUE(TransAttachFile(t, (docs + name + ".fax").c_str(), 0, 0, 0));
    }
    EnableFaxWizard(t, 1);
    std::vector<std::string> before, after;
    ModalScript script;
    script.Then(kWizardTitle, [&](HWND sheet) {
        HWND page = GetParent(vltest::Control(sheet, IDC_FIRST_NAME));
        Type(page, IDC_FIRST_NAME, "Anna");
        Type(page, IDC_FAX_NUMBER, "111");
        PressWizard(sheet, PSBTN_NEXT);
    });
    script.Then(kWizardTitle, [&](HWND sheet) { PressWizard(sheet, PSBTN_NEXT); });
    script.Then(kWizardTitle, [&](HWND sheet) {
        HWND page = GetParent(vltest::Control(sheet, IDC_ATTACH_LIST));
        HWND list = GetDlgItem(page, IDC_ATTACH_LIST);
        for (int row = 0; row < Rows(page, IDC_ATTACH_LIST); ++row)
            before.push_back(Cell(page, IDC_ATTACH_LIST, row, 0));
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        // Two neighbouring rows are the telling case: once row 0 is gone, row 1 becomes row 0, and
        // a removal that walked on without allowing for that would leave "seconda" behind.
        for (int row : {0, 1})
            SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REMOVE, BN_CLICKED), (LPARAM)GetDlgItem(page, IDC_REMOVE));
        for (int row = 0; row < Rows(page, IDC_ATTACH_LIST); ++row)
            after.push_back(Cell(page, IDC_ATTACH_LIST, row, 0));
        Shot(sheet, "wizard-attachments-removed");
        PressWizard(sheet, PSBTN_CANCEL);
    });
    vltest::MessageBoxRecorder boxes;
    PFAXTRANSACTION left = t;
    ASSERT_TRUE(script.Play([&] { left = TransSendPrompt(t, NULL, nullptr, nullptr, -1); }));
    // Deleted only if the prompt handed it back.
    if (left)
        TransDelete(left);
    EXPECT_EQ(before, (std::vector<std::string>{"prima", "seconda", "terza"}));
    EXPECT_EQ(after, (std::vector<std::string>{"terza"}));
}

// ---------------------------------------------------------------- phone-book pane

// Runs the pane tests' other program and waits for it, answering the messages sent to this
// thread's windows meanwhile (the clipboard asks the pane to render its block).
// Runs the helper; without waiting, its process handle goes to `process` when one is given.
DWORD RunHelper(const std::string& arguments, bool wait = true, HANDLE* process = nullptr)
{
    std::string line = "\"" + SendDialogs_HelperPath("vlsenddlg_pbhelper.exe") + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // The helper's own codes end at 5, so 99 can only mean that it could not be started.
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return 99;
    CloseHandle(pi.hThread);
    DWORD code = 0;
    if (wait) {
        // A plain wait would block both sides: the helper asks for clipboard data that a window of
        // this thread has to render, and it cannot go on until that message is answered. If the
        // time runs out while the helper is still running, the code read below is STILL_ACTIVE
        // (259) and not a result of the helper.
        vltest::PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
        GetExitCodeProcess(pi.hProcess, &code);
    } else if (process != nullptr) {
        *process = pi.hProcess;
        // The handle now belongs to the caller, who has to close it.
        return 0;
    }
    CloseHandle(pi.hProcess);
    return code;
}

// Opens the file anew, so it shows what was really saved and not what the pane holds in memory.
// Groups are left out. Each contact reads like "Luca Neri=555", sorted by name, and a book that
// does not open gives an empty list.
std::vector<std::string> BookContacts(const std::string& path)
{
    std::vector<std::string> names;
    CPhoneFile file;
    if (!file.Open(path.c_str()))
        return names;
    POSITION pos = file.GetStartPosition();
    while (pos) {
        CPhoneRecordItem* r = file.GetNextRecord(pos);
        if (r && r->IsEntry()) {
            auto* e = static_cast<CPhoneEntryItem*>(r);
            names.push_back(std::string(e->GetName(0)) + "=" + (const char*)e->GetFaxNumber());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the first names of the selected rows from top to bottom. LB_GETSEL is positive for a
// selected row, 0 for another and negative on an error.
std::vector<std::string> SelectedInPane(HWND dialog)
{
    std::vector<std::string> names;
    HWND pane = GetDlgItem(dialog, IDC_PB_LIST);
    for (int i = 0; i < (int)SendMessageA(pane, LB_GETCOUNT, 0, 0); ++i)
        if (SendMessageA(pane, LB_GETSEL, i, 0) > 0)
            names.push_back((const char*)reinterpret_cast<CPhoneRecordItem*>(SendMessageA(pane, LB_GETITEMDATA, i, 0))->GetFirstName());
    return names;
}

TEST_F(SendDialogs, PaneCopiesToAndPastesFromAnotherProcessInThePhoneBooksPrivateFormat)
{
    const std::string got = dir + "got.txt", ready = dir + "ready.txt";
    std::string copied;
    HANDLE offering = nullptr;
    std::vector<vltest::MessageBoxRecorder::Box> asked;
    vltest::MessageBoxRecorder boxes;
    boxes.Answer(IDYES);   // replace the duplicates
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        HWND pane = GetDlgItem(dialog, IDC_PB_LIST);
        SelectInPane(dialog, "Paolo");
        SendMessageA(pane, WM_COMMAND, ID_PB_COPY, 0);
        // The pane only promised its block when it copied. The helper's request for it is answered
        // by the pane while RunHelper pumps messages.
        RunHelper("get \"" + got + "\"");
        copied = ReadAll(got);
        // Another program offers two contacts: one has the name of a contact of the book.
        RunHelper("put \"" + ready + "\" "
                  "\"\\\"Maria\\\",\\\"Bianchi\\\",\\\"Nuova Srl\\\",\\\"999\\\",\\\"\\\",\\\"\\\",\\\"0\\\"\" "
                  "\"\\\"Luca\\\",\\\"Neri\\\",\\\"\\\",\\\"555\\\",\\\"\\\",\\\"\\\",\\\"0\\\"\"", false, &offering);
        // The helper creates this file after it has taken over the clipboard; an earlier paste
        // would still find the pane's own block there.
        vltest::PumpUntil([&] { return GetFileAttributesA(ready.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
        SendMessageA(pane, WM_COMMAND, ID_PB_PASTE, 0);
        asked = boxes.Boxes();
        Command(dialog, IDCANCEL);
    });
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    TransDelete(t);
    // The other program serves its block until the clipboard changes hands.
    if (offering != nullptr) {
        // Emptying the clipboard sends WM_DESTROYCLIPBOARD to the helper's window, and that ends
        // its message loop. Left alone it would serve for a minute, longer than the wait below
        // allows.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        vltest::PumpUntil([&] { return WaitForSingleObject(offering, 0) == WAIT_OBJECT_0; }, 20000);
        EXPECT_EQ(WaitForSingleObject(offering, 0), WAIT_OBJECT_0) << "the offering program ended";
        CloseHandle(offering);
    }
    EXPECT_NE(copied.find("\"Paolo\",\"Verdi\""), std::string::npos) << copied;
    // The helper writes one line feed per record, so a single one shows that just the selected
    // contact was copied.
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 1) << copied;
    ASSERT_EQ(asked.size(), 1u) << "one question for the whole paste";
    // Maria's number changes from 222 to 999, Luca is new, and the two contacts the block does not
    // name are untouched.
    EXPECT_EQ(BookContacts(book), (std::vector<std::string>{"Luca Neri=555", "Maria Bianchi=999", "Mario De Rossi=444", "Paolo Verdi=333"}));
}

TEST_F(SendDialogs, PaneReloadsWhenAnotherProgramChangesThePhoneBookAndKeepsTheSelection)
{
    int before = -1, after = -1;
    std::vector<std::string> selected;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        HWND pane = GetDlgItem(dialog, IDC_PB_LIST);
        SelectInPane(dialog, "Paolo");
        before = (int)SendMessageA(pane, LB_GETCOUNT, 0, 0);
        EXPECT_EQ(RunHelper("add \"" + book + "\" Luca Neri 555"), 0u);
        // The helper saves the book and moves the change counter before it ends; the pane notices
        // that in its own time, so the test pumps messages until the list grows. If it never
        // grows, the wait runs out and the count below fails.
        vltest::PumpUntil([&] { return SendMessageA(pane, LB_GETCOUNT, 0, 0) > before; }, 5000);
        after = (int)SendMessageA(pane, LB_GETCOUNT, 0, 0);
        selected = SelectedInPane(dialog);
        Command(dialog, IDCANCEL);
    });
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    TransDelete(t);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(selected, (std::vector<std::string>{"Paolo"}));
}

TEST_F(SendDialogs, PaneTellsWhenADeletionCannotBeSaved)
{
    std::vector<vltest::MessageBoxRecorder::Box> shown;
    vltest::MessageBoxRecorder boxes;
    boxes.Answer(IDYES);   // delete the selected contacts
    HANDLE locked = INVALID_HANDLE_VALUE;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        SelectInPane(dialog, "Paolo");
        // Another program holds the file open without sharing: the save cannot replace it.
        locked = CreateFileA(book.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PB_DELETE, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDC_PB_DELETE));
        shown = boxes.Boxes();
        Command(dialog, IDCANCEL);
    });
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    TransDelete(t);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    // Held past the end of the dialog so that no save can get through, and closed before TearDown,
    // which could not delete the file while it is locked.
    CloseHandle(locked);
    // First the question before deleting, then the message that the save failed.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Elimina contatti rubrica");
    EXPECT_EQ(shown[1].caption, "Errore rubrica");
    EXPECT_EQ(shown[1].text, "Impossibile salvare il file rubrica.");
}

// A phone book whose every record number is taken cannot take a new contact or group: the
// pane says so (the save after it would succeed, the book being unchanged), the new record is
// discarded and the pane's list stays as it was.
TEST_F(SendDialogs, PaneTellsWhenANewContactOrGroupCannotBeAdded)
{
    {
        // The enclosing block ends this object before the pane opens the same file.
        CPhoneFile full;
        ASSERT_TRUE(full.New(book.c_str()));
        // Fills every number from 1 to 0xFFFF, 65535 contacts named "N00001" to "N65535". The
        // names all differ, so none replaces another.
        for (unsigned n = 1; n <= 0xFFFF; ++n) {
            char name[16];
            snprintf(name, sizeof name, "N%05u", n);
            full.AddRecord(Contact(name, "", "", "1"));
        }
        ASSERT_TRUE(full.Save(nullptr));
    }
    // Command is the pane's button, title the window it opens, and nameId the edit that needs a
    // text for that window to accept OK. The second case can use the same full book because the
    // first leaves it unchanged.
    const struct {
        int command;
        const char* title;
        int nameId;
    } cases[] = {{IDC_PB_ADD, "Nuovo contatto", IDC_CT_LAST}, {IDC_PB_NEW_GROUP, "Nuovo gruppo", IDC_GR_NAME}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<vltest::MessageBoxRecorder::Box> shown;
        int rowsBefore = -1, rowsAfter = -1;
        vltest::MessageBoxRecorder boxes;
        ModalScript script;
        script.Then(kEditTitle, [&](HWND dialog) {
            rowsBefore = (int)SendDlgItemMessageA(dialog, IDC_PB_LIST, LB_GETCOUNT, 0, 0);
            Command(dialog, c.command);
        });
        script.Then(c.title, [&](HWND record) {
            vltest::SetText(record, c.nameId, "Oltre");
            Command(record, IDOK);
        });
        script.Then(kEditTitle, [&](HWND dialog) {
            shown = boxes.Boxes();
            rowsAfter = (int)SendDlgItemMessageA(dialog, IDC_PB_LIST, LB_GETCOUNT, 0, 0);
            Command(dialog, IDCANCEL);
        });
        PFAXTRANSACTION t = TransCreate();
        ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
        TransDelete(t);
        ASSERT_EQ(shown.size(), 1u) << "the failed add is told";
        EXPECT_EQ(shown[0].caption, "Errore rubrica");
        EXPECT_EQ(shown[0].text, "Impossibile salvare il file rubrica.");
        EXPECT_EQ(rowsAfter, rowsBefore) << "nothing was added to the pane";
    }
}

TEST_F(SendDialogs, ContactDialogRefusesAnEmptyNameAndAnotherContactsName)
{
    std::vector<std::string> texts;
    vltest::MessageBoxRecorder boxes;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) { Command(dialog, IDC_PB_ADD); });
    // The first two OKs are sent, so each refusal is over before the next line and the window
    // stays open. The last one is posted because it closes the window.
    script.Then("Nuovo contatto", [&](HWND contact) {
        SendMessageA(contact, WM_COMMAND, IDOK, 0);   // no name at all
        vltest::SetText(contact, IDC_CT_FIRST, "Paolo");
        vltest::SetText(contact, IDC_CT_LAST, "Verdi");
        SendMessageA(contact, WM_COMMAND, IDOK, 0);   // the name of another contact
        for (auto& b : boxes.Boxes())
            texts.push_back(b.text);
        vltest::SetText(contact, IDC_CT_LAST, "Viola");
        vltest::SetText(contact, IDC_CT_FAX, "777");
        Command(contact, IDOK);
    });
    script.Then(kEditTitle, [&](HWND dialog) { Command(dialog, IDCANCEL); });
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    TransDelete(t);
    // One message per refused OK, in the order of the attempts; the accepted third one adds none.
    EXPECT_EQ(texts, (std::vector<std::string>{Ansi("Per le voci della rubrica è necessario un nome o un cognome."),
                                               Ansi("Questo nome di contatto è già presente nella rubrica.")}));
    std::vector<std::string> contacts = BookContacts(book);
    EXPECT_NE(std::find(contacts.begin(), contacts.end(), "Paolo Viola=777"), contacts.end());
}

// ---------------------------------------------------------------- edit, preview, save to file

TEST_F(SendDialogs, EditPromptChangesAQueuedTaskThatIsThenResubmitted)
{
    MakeFax(docs + "lettera.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    TransAttachFile(t, (docs + "lettera.fax").c_str(), 0, 0, 0);
    TransAddRecipient(t, "333");
    int handle = TransSubmitTask(t, NULL);
    ASSERT_GE(handle, 0);
    // Rebuilds a transaction from the queued task. The first one was given away with the
    // submission and is not used again.
    PFAXTRANSACTION back = TransRetrieveTask(handle);
    ASSERT_NE(back, nullptr);
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        // The fax-number edit has the focus already: "Nuovo" still gives the typing a row.
        Command(dialog, IDC_NEW_RECIPIENT);
        vltest::Pump();
        Type(dialog, IDC_FAX_NUMBER, "444");
        Command(dialog, IDOK);
    });
    PFAXTRANSACTION edited = nullptr;
    ASSERT_TRUE(script.Play([&] { edited = TransEditPrompt(back, NULL); }));
    ASSERT_EQ(edited, back);
    EXPECT_TRUE(edited->IsModified());
    EXPECT_EQ(Numbers(edited), (std::vector<std::string>{"333", "444"}));
    ASSERT_GE(TransSubmitTask(edited, NULL), 0);
    // Without the replacement there would be three tasks: the queued one for 333 and the two new
    // ones.
    EXPECT_EQ(QueueCount(), 2) << "the changed fax replaces the queued task, one task per recipient";
    FAPI_TASK old = {};
    EXPECT_LT(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &old, sizeof old), 0);
}

// Resending a sent fax, as the send log does, offers it as it went: the cover page box
// checked with its subject and memo, and the new task carries the cover page again.
TEST_F(SendDialogs, ResentFaxKeepsItsCoverPage)
{
    MakeFax(docs + "lettera.fax", 1);
    PFAXTRANSACTION sent = TransCreate();
    TransAttachFile(sent, (docs + "lettera.fax").c_str(), 0, 0, 0);
    TransAddRecipient(sent, "555");
    TransSetOption(sent, 1, 1);
    // These two strings come back below, 104 in the dialog's subject edit and 101 in its memo.
    TransSetString(sent, 104, "Offerta");
    TransSetString(sent, 101, "Come d'accordo");
    const int handle = TransSubmitTask(sent, NULL);
    ASSERT_GE(handle, 0);

    PFAXTRANSACTION fresh = TransCreate();
    // Another transaction is created and deleted while fresh is waiting, which must not disturb
    // it.
    TransDelete(TransCreate());
    PFAXTRANSACTION old = TransRetrieveTask(handle);
    ASSERT_NE(old, nullptr);
    // Everything is copied before old is deleted, and the prompt runs after that, so fresh must
    // not depend on anything old held.
    TransAttachList(fresh, old);
    TransCopyRecipientList(fresh, old);
    TransCopyCoverSheet(fresh, old);
    TransDelete(old);
    EnableFaxWizard(fresh, 0);
    bool checked = false;
    char subject[64] = {}, memo[64] = {};
    ModalScript script;
    script.Then(kNewTitle, [&](HWND dialog) {
        checked = IsDlgButtonChecked(dialog, IDC_COVER_CHECK) == BST_CHECKED;
        GetDlgItemTextA(dialog, IDC_SUBJECT, subject, sizeof subject);
        GetDlgItemTextA(dialog, IDC_MEMO, memo, sizeof memo);
        Command(dialog, IDOK);
    });
    vltest::MessageBoxRecorder boxes;
    PFAXTRANSACTION left = nullptr;
    ASSERT_TRUE(script.Play([&] { left = TransSendPrompt(fresh, NULL, nullptr, nullptr, -1); }));
    EXPECT_EQ(left, nullptr) << "nothing to print into: the prompt submitted it";
    EXPECT_TRUE(checked) << "the cover page box";
    EXPECT_STREQ(subject, "Offerta");
    EXPECT_STREQ(memo, "Come d'accordo");
    EXPECT_TRUE(boxes.Boxes().empty());
    // The first fax is still queued beside the resent one, so the loop below passes over the task
    // with the old handle.
    ASSERT_EQ(QueueCount(), 2);
    for (int i = 0; i < 2; ++i) {
        FAPI_TASK h = {};
        ASSERT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &h, sizeof h), 0);
        if (h.TaskHandle == handle)
            continue;
        // The read by index fills in a task structure of fixed size, whose TotalSize tells how
        // large a buffer the complete record needs.
        std::vector<uint8_t> rec(h.TotalSize);
        ASSERT_GE(FapiRetrieveTask(h.TaskHandle, rec.data(), (uint32_t)rec.size()), 0);
        const FAPI_TASK* task = reinterpret_cast<const FAPI_TASK*>(rec.data());
        // The recipient's entry follows the header, whose length the record itself states.
        const PHONEENTRY* entry = reinterpret_cast<const PHONEENTRY*>(rec.data() + task->HeaderSize);
        EXPECT_NE(entry->CoverFile[0], 0) << "the resent call begins with its cover page";
        // The lower 15 bits hold the page count; the top bit is no part of it and is masked off.
        EXPECT_EQ(task->PageTotalAndLock & 0x7FFF, 2) << "the cover page and the letter";
    }
}

TEST_F(SendDialogs, PreviewStartsTheViewerOnTheRenderedCoverPage)
{
    const std::string record = dir + "viewer.txt";
    // The helper sees this variable in the environment it inherits. It then writes down its
    // command line and ends instead of looking for a verb.
    SetEnvironmentVariableA("VL_SENDDLG_RECORD", record.c_str());
    UtilSetPreviewProgram(HelperPath("vlsenddlg_pbhelper.exe").c_str());
    std::string command;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        Type(dialog, IDC_SUBJECT, "Anteprima di prova");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDC_PREVIEW));
        // The file appears before its text is complete, so a short pause follows before it is
        // read.
        vltest::PumpUntil([&] { return GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
        vltest::PumpFor(300);
        command = ReadAll(record);
        Command(dialog, IDCANCEL);
    });
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    TransDelete(t);
    UtilSetPreviewProgram(nullptr);
    // Left set, the variable would make each later helper run write a record instead of doing its
    // put, get or add.
    SetEnvironmentVariableA("VL_SENDDLG_RECORD", nullptr);
    size_t at = command.find(" /q ");
    ASSERT_NE(at, std::string::npos) << command;
    // The path is everything after the four characters of " /q "; line ends and blanks behind it
    // are cut off next.
    std::string document = command.substr(at + 4);
    while (!document.empty() && (document.back() == '\r' || document.back() == '\n' || document.back() == ' '))
        document.pop_back();
    EXPECT_NE(document.find("Anteprima"), std::string::npos) << document;
    EXPECT_EQ(document.rfind(work, 0), 0u) << "made in the work folder: " << document;
    // The dialog removed its preview document when it closed.
    EXPECT_EQ(GetFileAttributesA(document.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SendDialogs, SaveToFileNamesTheDocumentAndSendsNothing)
{
    const std::string target = docs + "archivio.fax";
    ModalScript script;
    script.Then(kNewTitle, [&](HWND dialog) { Command(dialog, IDC_SAVE_TO_FILE); });
    script.Then("Invio fax su file", [&](HWND files) {
        HWND name = GetDlgItem(files, 0x480);
        if (!name)
            name = GetDlgItem(files, 0x47c);
        SetWindowTextA(name, target.c_str());
        PostMessageA(files, WM_COMMAND, IDOK, 0);
    });
    vltest::MessageBoxRecorder boxes;
    PFAXTRANSACTION t = nullptr;
    ASSERT_TRUE(script.Play([&] { t = TransSendPrompt(nullptr, NULL, "Lettera al cliente", nullptr, -1); }));
    EXPECT_TRUE(boxes.Boxes().empty()) << "saving asks for no recipient";
    ASSERT_NE(t, nullptr) << "the print job prints into the named document";
    EXPECT_TRUE(t->m_bFileOnly);
    EXPECT_FALSE(t->m_bCover);
    // Compared without regard to case, as Windows paths are.
    EXPECT_EQ(lstrcmpiA(t->GetOutputPath(), target.c_str()), 0) << (const char*)t->GetOutputPath();
    // Submitting a fax that is only saved to a file succeeds with 0 instead of a task handle and
    // puts nothing in the queue.
    EXPECT_EQ(TransSubmitTask(t, NULL), 0);
    EXPECT_EQ(QueueCount(), 0);
}

// The context menu a key opens: the enabled state of the asked commands, read while it is
// shown, then closed.
struct MenuProbe {
    // The timer callback gets no pointer of the caller's, so the probe in use is found through
    // this static. It is null when no test is probing, and Tick then does nothing.
    static MenuProbe* current;
    std::vector<UINT> ids;
    // One entry per id, in the same order: 1 enabled, 0 greyed or disabled, -1 not in the menu.
    std::vector<int> enabled;
    bool shown = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD)
    {
        // "#32768" is the window class of popup menus. As long as none is visible the callback
        // returns and the timer goes on.
        HWND menu = FindWindowA("#32768", nullptr);
        if (!current || !menu || !IsWindowVisible(menu))
            return;
        // Stopped before anything is read, so the results are filled in only once.
        KillTimer(NULL, timer);
        HMENU h = (HMENU)SendMessageA(menu, MN_GETHMENU, 0, 0);
        current->shown = h != nullptr;
        for (UINT id : current->ids) {
            UINT state = GetMenuState(h, id, MF_BYCOMMAND);
            current->enabled.push_back(state == (UINT)-1 ? -1 : !(state & (MF_GRAYED | MF_DISABLED)));
        }
        // Closes the menu, which otherwise would keep its own message loop running and the dialog
        // waiting.
        EndMenu();
    }
};
MenuProbe* MenuProbe::current = nullptr;

TEST_F(SendDialogs, KeyboardOpensThePaneMenuWithItsCommandsEnabledByTheSelection)
{
    MenuProbe probe;
    probe.ids = {IDC_PB_ADD, IDC_PB_PROPERTIES, IDC_PB_DELETE, IDC_PB_SEND_TO, ID_PB_COPY, ID_PB_SELECT_ALL};
    MenuProbe::current = &probe;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) {
        HWND pane = GetDlgItem(dialog, IDC_PB_LIST);
        SelectInPane(dialog, "Paolo");
        SetFocus(pane);
        // Started before the menu is asked for: while a menu is open its own loop dispatches
        // messages, and the timer is the way to get code run then.
        UINT_PTR timer = SetTimer(NULL, 0, 50, MenuProbe::Tick);
        // What the system sends for Shift+F10 and the menu key.
        PostMessageA(pane, WM_CONTEXTMENU, (WPARAM)pane, MAKELPARAM(-1, -1));
        vltest::PumpUntil([&] { return probe.shown; }, 3000);
        // Ends the timer if the menu never appeared; Tick has stopped it already when it did.
        KillTimer(NULL, timer);
        Command(dialog, IDCANCEL);
    });
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(script.Play([&] { TransEditPrompt(t, NULL); }));
    TransDelete(t);
    // The probe is a local variable, so the static must not keep pointing to it after the test.
    MenuProbe::current = nullptr;
    ASSERT_TRUE(probe.shown);
    EXPECT_EQ(probe.enabled, (std::vector<int>{1, 1, 1, 1, 1, 1}));
}

TEST_F(SendDialogs, ScanWaitGivesBackAQuitRequestInsteadOfSwallowingIt)
{
    // A TWAIN source manager counts as installed when the Windows folder has its folder.
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string twain = std::string(windows) + "\\twain_32";
    // Remembers whether the test made the folder, so that at the end only a folder of its own is
    // removed.
    bool madeTwain = CreateDirectoryA(twain.c_str(), nullptr) != 0;
    const std::string record = dir + "scan.txt";
    SetEnvironmentVariableA("VL_SENDDLG_RECORD", record.c_str());
    SetEnvironmentVariableA("VL_SENDDLG_WAIT", "20000");
    // Created before the helper starts. The helper opens the same event by its name and waits for
    // it, at most the 20000 ms set above.
    HANDLE viewerDone = CreateEventA(nullptr, TRUE, FALSE, "VlSendDlgViewerDone");
    SetConfigString(CFGSTR_VIEWER_PROGRAM, HelperPath("vlsenddlg_pbhelper.exe").c_str(), 0);
    bool scanEnabled = false;
    DWORD waited = 0;
    ModalScript script;
    script.Then(kEditTitle, [&](HWND dialog) { Command(dialog, IDC_ATTACHMENTS); });
    script.Then("Allega file", [&](HWND files) {
        HWND child = GetParent(vltest::Control(files, IDC_ATTACH_LIST));
        scanEnabled = IsWindowEnabled(GetDlgItem(child, IDC_SCAN)) != 0;
        // The program is asked to end while the viewer scans.
        PostQuitMessage(7);
        DWORD start = GetTickCount();
        // Sent, so the time measured is that of the whole scan command, its wait included.
        SendMessageA(child, WM_COMMAND, MAKEWPARAM(IDC_SCAN, BN_CLICKED), (LPARAM)GetDlgItem(child, IDC_SCAN));
        waited = GetTickCount() - start;
    });
    PFAXTRANSACTION t = TransCreate();
    // The result is not checked and no step closes the two windows: the pending quit request is
    // what ends their message loops.
    script.Play([&] { TransEditPrompt(t, NULL); });
    MSG quit = {};
    // Takes the request out of the queue, so that it is checked here and does not end the message
    // loops of the next test.
    bool quitKept = PeekMessageA(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    TransDelete(t);
    // The viewer was started and is still scanning: the wait did not wait for it.
    for (int i = 0; i < 100 && GetFileAttributesA(record.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(100);
    // Its scan ends now, and so does it.
    SetEvent(viewerDone);
    const std::string ended = record + ".end";
    // Waits up to 20 seconds for the helper's end file, so that the helper is done writing before
    // TearDown removes the folder.
    for (int i = 0; i < 200 && GetFileAttributesA(ended.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(100);
    CloseHandle(viewerDone);
    SetEnvironmentVariableA("VL_SENDDLG_RECORD", nullptr);
    SetEnvironmentVariableA("VL_SENDDLG_WAIT", nullptr);
    if (madeTwain)
        RemoveDirectoryA(twain.c_str());
    EXPECT_TRUE(scanEnabled);
    EXPECT_NE(ReadAll(record).find("/scanandexit "), std::string::npos) << ReadAll(record);
    // The viewer would have held on for 20 seconds, so a command that took under 10 did not wait
    // for it to end.
    EXPECT_LT(waited, 10000u) << "the wait ended with the quit request";
    ASSERT_TRUE(quitKept) << "the quit request is there for the program's own loop";
    EXPECT_EQ(quit.wParam, 7u);
}

}  // namespace
