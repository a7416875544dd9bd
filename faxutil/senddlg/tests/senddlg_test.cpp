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
#include <deque>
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
#include "guitest.h"
#include "phonebook.h"
#include "senddlgres.h"
#include "sendtext.h"
#include "simapi.h"
#include "transact.h"
#include "utilshell.h"
#include <cfgids.h>
#include <fapirec.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

namespace {

// ---------------------------------------------------------------- text rules

TEST(SendText, NamesAreJoinedAndSplitInTheLanguagesOrder)
{
    struct Case { int language; const char* typed; const char* first; const char* last; const char* joined; };
    const Case cases[] = {
        {7, "Anna Maria Rossi", "Anna Maria", "Rossi", "Anna Maria Rossi"},
        {1, "Rossi", "Rossi", "", "Rossi"},
        {8, "Yamada Taro", "Taro", "Yamada", "Yamada Taro"},
        {13, "Li Wei Ming", "Wei Ming", "Li", "Li Wei Ming"},
        {7, "  Anna   Rossi  ", "Anna", "Rossi", "Anna Rossi"},
    };
    for (const Case& c : cases) {
        CString first, last;
        SendSplitName(c.typed, c.language, first, last);
        EXPECT_STREQ(first, c.first) << c.typed;
        EXPECT_STREQ(last, c.last) << c.typed;
        EXPECT_STREQ(SendJoinName(first, last, c.language), c.joined) << c.typed;
    }
}

TEST(SendText, MemoCoverLinesCountWrappedColumnsTabsAndTheLastLine)
{
    std::string fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen += std::string(64, 'x') + (i < 13 ? "\r\n" : "");
    EXPECT_EQ(SendMemoCoverLines(fourteen.c_str()), 14);
    EXPECT_EQ(SendMemoCoverLines((fourteen + "\n").c_str()), 15);   // an empty 15th line
    std::string wide = fourteen;
    wide.insert(0, "x");   // the first line reaches 65 columns
    EXPECT_EQ(SendMemoCoverLines(wide.c_str()), 15);
    EXPECT_EQ(SendMemoCoverLines("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tx"), 2);   // 17 tabs = 68 columns
    EXPECT_EQ(SendMemoCoverLines(""), 1);
}

TEST(SendText, TypedFileNamesKeepQuotedCommasAndHaveNoLengthCap)
{
    CStringArray names;
    SendSplitFileNames("\"a,b.fax\" \"c.bmp\"", names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0], "a,b.fax");
    EXPECT_STREQ(names[1], "c.bmp");
    SendSplitFileNames("  report  ", names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_STREQ(names[0], "report");
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "\"document-number-" + std::to_string(i) + ".fax\" ";
    ASSERT_GT(many.size(), 260u);
    SendSplitFileNames(many.c_str(), names);
    ASSERT_EQ(names.GetSize(), 40);
    EXPECT_STREQ(names[39], "document-number-39.fax");
    SendSplitFileNames("\"unclosed name.fax", names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_STREQ(names[0], "unclosed name.fax");
}

// ---------------------------------------------------------------- driving modal windows

std::string Ansi(const char* utf8)
{
    wchar_t wide[512] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
    char ansi[512] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

// Plays steps on the modal windows a call opens: each step waits for its window (by title,
// enabled) and acts on it; after 15 s without progress every window is cancelled.
class ModalScript
{
public:
    typedef std::function<void(HWND)> Action;
    ModalScript& Then(const char* title, Action action)
    {
        m_steps.push_back({Ansi(title), std::move(action)});
        return *this;
    }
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
    struct Step { std::string title; Action action; };
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalScript* script = s_current;
        if (!script || script->m_busy)
            return;
        if (script->m_steps.empty() || GetTickCount() - script->m_lastStep > 15000) {
            if (GetTickCount() - script->m_lastStep > 15000)
                EnumThreadWindows(GetCurrentThreadId(), CancelWindow, 0);
            return;
        }
        HWND window = vltest::FindTopWindow(script->m_steps.front().title.c_str());
        if (!window || !IsWindowEnabled(window))
            return;
        Step step = std::move(script->m_steps.front());
        script->m_steps.pop_front();
        script->m_lastStep = GetTickCount();
        script->m_busy = true;
        step.action(window);
        script->m_busy = false;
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
    bool m_busy = false;
};
ModalScript* ModalScript::s_current = nullptr;

void Command(HWND window, int id) { PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(window, id)); }

// Types into a control as the keyboard does: it takes the focus first.
void Type(HWND window, int id, const char* text)
{
    HWND edit = GetDlgItem(window, id);
    SetFocus(edit);
    vltest::SendKeys(edit, text);
}

int Rows(HWND window, int id) { return (int)SendMessageA(GetDlgItem(window, id), LVM_GETITEMCOUNT, 0, 0); }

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
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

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
    int stride = ((width + 31) / 32) * 4;
    std::string pixels((size_t)stride * height, '\xFF');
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
    ih.biXPelsPerMeter = ih.biYPelsPerMeter = 7874;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih + sizeof palette;
    fh.bfSize = fh.bfOffBits + (DWORD)pixels.size();
    std::ofstream f(path, std::ios::binary);
    f.write((const char*)&fh, sizeof fh);
    f.write((const char*)&ih, sizeof ih);
    f.write((const char*)palette, sizeof palette);
    f << pixels;
}

CPhoneEntryItem* Contact(const char* first, const char* last, const char* company, const char* fax)
{
    CPhoneEntryItem* e = new CPhoneEntryItem;
    e->SetFirstName(first);
    e->SetLastName(last);
    e->SetCompany(company);
    e->SetFaxNumber(fax);
    return e;
}

std::vector<std::string> Numbers(CFaxTransaction* t)
{
    std::vector<std::string> n;
    CRecipientList::EntryPos pos;
    while (CPhoneEntryItem* e = t->m_Recipients.GetNextEntry(pos))
        n.push_back((const char*)e->GetFaxNumber());
    std::sort(n.begin(), n.end());
    return n;
}

// ---------------------------------------------------------------- fixture

const char kConfigRoot[] = "Software\\VelloraSendDialogTests";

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
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kConfigRoot) + std::to_string(GetCurrentProcessId())).c_str());
        SetEnvironmentVariableA("VL_CONFIG_ROOT", (std::string(kConfigRoot) + std::to_string(GetCurrentProcessId())).c_str());
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        dir = std::string(tmp) + "vlsenddlg-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CreateDirectoryA(dir.c_str(), nullptr);
        work = dir + "work\\";
        docs = dir + "docs\\";
        data = dir + "data\\";
        for (const std::string* d : {&work, &docs, &data})
            CreateDirectoryA(d->c_str(), nullptr);
        SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
        SetConfigString(CFGSTR_DOCUMENT_DIR, docs.c_str(), 0);
        SetConfigString(CFGSTR_DATA_DIR, data.c_str(), 0);
        SetConfigString(CFGSTR_DEFAULT_COVER, "", 0);
        SetConfigString(CFGSTR_COVER_LOGO, "", 0);
        SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
        SetConfigOption(CFG_AUTO_COVER_PAGE, 0, 0);
        SetConfigOption(CFG_USE_SEND_WIZARD, 0, 0);
        // Header lines and cover pages are printed through the fax printer, which these tests
        // do without.
        SetConfigOption(CFG_SEND_HEADER, 0, 0);
        // The phone book of the pane.
        book = data + "Ufficio.pbk";
        CPhoneFile file;
        ASSERT_TRUE(file.New(book.c_str()));
        file.AddRecord(Contact("Maria", "Bianchi", "Bianchi Srl", "222"));
        file.AddRecord(Contact("Paolo", "Verdi", "", "333"));
        ASSERT_TRUE(file.Save(nullptr));
        SetConfigString(CFGSTR_DEFAULT_PHONEBOOK, book.c_str(), 0);
        ClearQueue();
    }
    void TearDown() override
    {
        ClearQueue();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kConfigRoot) + std::to_string(GetCurrentProcessId())).c_str());
        SetEnvironmentVariableA("VL_CONFIG_ROOT", NULL);
    }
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
    static int QueueCount()
    {
        int n = 0;
        FAPI_TASK t = {};
        while (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, n, &t, sizeof t) >= 0)
            ++n;
        return n;
    }
    static std::string HelperPath(const char* name)
    {
        char exe[MAX_PATH];
        GetModuleFileNameA(NULL, exe, sizeof exe);
        std::string path = exe;
        return path.substr(0, path.find_last_of('\\') + 1) + name;
    }

    std::string dir, work, docs, data, book;
};

// The text of the send-fax dialog for a new fax, and for a task being changed.
const char kNewTitle[] = "Invia fax";
const char kEditTitle[] = "Proprietà di invio";

// ---------------------------------------------------------------- send-fax dialog

TEST_F(SendDialogs, SendFaxDialogSendsTypedAndPickedRecipientsWithAttachmentsThroughTheWorker)
{
    const std::string steward = HelperPath("vlsend_steward.exe");
    ASSERT_NE(GetFileAttributesA(steward.c_str()), INVALID_FILE_ATTRIBUTES);
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, steward.c_str(), 0);
    char outgoing[MAX_PATH] = {};
    ASSERT_GE(SimGetFolder(0, outgoing, sizeof outgoing), 0);
    std::error_code ec;
    std::filesystem::remove_all(outgoing, ec);
    MakeFax(docs + "lettera.fax", 2);
    // A picture needs the fax printer to become pages; a second fax document stands in.
    MakeFax(docs + "allegato.fax", 1);

    int rowsSeen = -1, attachedRows = -1;
    std::string pickedName;
    ModalScript script;
    script.Then(kNewTitle, [&](HWND dialog) {
        Type(dialog, IDC_FAX_NUMBER, "111");
        Type(dialog, IDC_NAME, "Anna Rossi");
        // The pane's contact "Maria Bianchi", sent to by a double click.
        HWND pane = GetDlgItem(dialog, IDC_PB_LIST);
        for (int i = 0; i < (int)SendMessageA(pane, LB_GETCOUNT, 0, 0); ++i) {
            auto* r = reinterpret_cast<CPhoneRecordItem*>(SendMessageA(pane, LB_GETITEMDATA, i, 0));
            if (r->GetFirstName() == "Maria")
                SendMessageA(pane, LB_SETSEL, TRUE, i);
        }
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PB_LIST, LBN_DBLCLK), (LPARAM)pane);
        rowsSeen = Rows(dialog, IDC_RECIPIENT_LIST);
        pickedName = Cell(dialog, IDC_RECIPIENT_LIST, 0, 0);
        Command(dialog, IDC_ATTACHMENTS);
    });
    script.Then("Allega file", [&](HWND files) {
        HWND list = vltest::Control(files, IDC_ATTACH_LIST);
        HWND child = GetParent(list);
        HWND name = GetDlgItem(files, 0x480);
        if (!name)
            name = GetDlgItem(files, 0x47c);
        SetWindowTextA(name, "\"lettera.fax\" \"allegato.fax\"");
        SendMessageA(child, WM_COMMAND, IDC_ADD_FILE, 0);
        attachedRows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        Command(child, IDC_ATTACH_OK);
    });
    script.Then(kNewTitle, [&](HWND dialog) { Command(dialog, IDOK); });
    PFAXTRANSACTION left = nullptr;
    vltest::MessageBoxRecorder boxes;
    ASSERT_TRUE(script.Play([&] { left = TransSendPrompt(nullptr, NULL, nullptr, nullptr, -1); }));
    for (auto& b : boxes.Boxes())
        ADD_FAILURE() << b.caption << ": " << b.text;
    EXPECT_EQ(QueueCount(), 2);
    EXPECT_EQ(left, nullptr) << "the prompt submitted the fax itself";
    EXPECT_EQ(rowsSeen, 2);
    EXPECT_EQ(pickedName, "Maria Bianchi");
    EXPECT_EQ(attachedRows, 2);

    // One task per recipient, each sent by the worker of the line steward's process.
    std::vector<std::string> calls;
    for (int i = 0; i < 600 && calls.size() < 2; ++i) {
        Sleep(100);
        calls.clear();
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((std::string(outgoing) + "CALL*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            std::string call = ReadAll(std::string(outgoing) + fd.cFileName + "\\CALL.TXT");
            if (!call.empty())
                calls.push_back(call);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    ASSERT_EQ(calls.size(), 2u);
    std::sort(calls.begin(), calls.end());
    EXPECT_NE(calls[0].find("Number=111"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("Number=222"), std::string::npos) << calls[1];
    for (const std::string& call : calls)
        EXPECT_NE(call.find("Pages=3"), std::string::npos) << call;
}

}  // namespace
