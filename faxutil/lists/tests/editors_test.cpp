// The list editors against the stand-in engine, their windows driven by keys from inside
// their own modal loops: the polling list resubmitted, fax-on-demand lists and touch-tone
// maps written as their records lay them out, and failures that leave the old files whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "attach.h"
#include "driverthread.h"
#include "engineroot.h"
#include "faxfile.h"
#include "fapitask.h"
#include "fodlist.h"
#include "guitest.h"
#include "listedit.h"
#include "listfiles.h"
#include "printverb.h"
#include "uisteps.h"
#include <cfgids.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

namespace {

using mbxtest::UiScript;

const int kDocList = 3600;

using listtest::ReadAll;
using listtest::Record;
using listtest::WriteAll;

void MakeFax(const std::string& path, int pages = 1)
{
    CFaxFile doc;
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 98};
    doc.SetResolution(res);
    doc.SetFormats(CFaxFile::format1D);
    for (int p = 1; p <= pages; ++p) {
        ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
        int white[] = {1728};
        for (int y = 0; y < 20; ++y)
            doc.WritePageLine(white, 0);
        ASSERT_TRUE(doc.ClosePage());
    }
    ASSERT_TRUE(doc.Close());
}

HWND Focused(HWND dialog)
{
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

// Tabs through the dialog until the control has the focus; true once it has.
bool TabTo(HWND dialog, int id)
{
    HWND focus = Focused(dialog);
    if (focus != nullptr && GetDlgCtrlID(focus) == id && GetParent(focus) == dialog)
        return true;
    vltest::SendKeys(dialog, "{TAB}");
    return false;
}

std::vector<CAttachmentItem*> Documents(HWND dialog)
{
    std::vector<CAttachmentItem*> items;
    HWND list = GetDlgItem(dialog, kDocList);
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i)
        items.push_back(reinterpret_cast<CAttachmentItem*>(SendMessageA(list, LB_GETITEMDATA, i, 0)));
    return items;
}

class ListEditors : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        vltest::UseOwnEngineRoot("vllists");
        vltest::WaitForDesktop();
    }
    void SetUp() override
    {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        dir = std::string(tmp) + "vllists-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CreateDirectoryA(dir.c_str(), nullptr);
        work = dir + "work\\";
        docs = dir + "docs\\";
        CreateDirectoryA(work.c_str(), nullptr);
        CreateDirectoryA(docs.c_str(), nullptr);
        SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
        SetConfigString(CFGSTR_DOCUMENT_DIR, docs.c_str(), 0);
        ClearQueue();
    }
    void TearDown() override
    {
        ClearQueue();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void ClearQueue()
    {
        std::vector<int> handles;
        FAPI_TASK t = {};
        for (int i = 0; FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &t, sizeof t) >= 0; ++i)
            handles.push_back(t.TaskHandle);
        for (int h : handles)
            FapiDeleteTask(h);
    }
    static std::vector<int> PollingTasks()
    {
        std::vector<int> handles;
        FAPI_TASK t = {};
        for (int i = 0; FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &t, sizeof t) >= 0; ++i)
            if (t.EventType == FAPI_EVENT_POLLING)
                handles.push_back(t.TaskHandle);
        return handles;
    }
    static std::string Lower(std::string s)
    {
        for (char& c : s)
            c = (char)tolower((unsigned char)c);
        return s;
    }
    // The document-list dialog once it shows; the step presses Done with the keys.
    static UiScript::Step PressDone(const char* title, std::function<void(HWND)> check = nullptr)
    {
        return [title, check]() mutable {
            HWND dialog = vltest::FindTopWindow(title);
            if (dialog == nullptr || !IsWindowVisible(dialog))
                return false;
            if (check) {
                check(dialog);
                check = nullptr;
            }
            // In the document list Done is the default button.
            if (!TabTo(dialog, kDocList))
                return false;
            vltest::SendKeys(dialog, "{ENTER}");
            return true;
        };
    }

    std::string dir, work, docs;
};

TEST_F(ListEditors, DoneOnAnUnchangedPollingListResubmitsBothEntries)
{
    MakeFax(work + "A.FAX");
    MakeFax(docs + "B.FAX");
    // Both documents are used by the polling list already, as its last save left them.
    CFaxFile::SetUseCount((work + "A.FAX").c_str(), 1);
    CFaxFile::SetUseCount((docs + "B.FAX").c_str(), 1);
    CFAPI_PollingTask old;
    ASSERT_TRUE(old.Initialize());
    FILEENTRY protectedEntry = {};
    strcpy(protectedEntry.Path, "A.FAX");   // no folder: in the work folder
    memcpy(protectedEntry.PollPassword, "ABCDEFGHIJKLMNOPQRST", 20);   // all 20 bytes, no terminator
    protectedEntry.PollByte = 7;
    protectedEntry.PollOptions = 1;
    FILEENTRY plain = {};
    strcpy(plain.Path, (docs + "B.FAX").c_str());
    plain.PollOptions = 2;
    ASSERT_TRUE(old.GetTask().AddFileEntry(&protectedEntry));
    ASSERT_TRUE(old.GetTask().AddFileEntry(&plain));
    int oldHandle = old.SubmitTask();
    ASSERT_GE(oldHandle, 0);

    std::vector<WORD> bitmaps;
    std::vector<std::string> passwords;
    int result = 0;
    {
        UiScript script({PressDone("Elenco di polling", [&](HWND dialog) {
            for (CAttachmentItem* item : Documents(dialog)) {
                bitmaps.push_back(item->GetBitmapID());
                passwords.push_back((const char*)item->m_strDescription);
            }
        })});
        result = EditPollingList(nullptr);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(bitmaps, (std::vector<WORD>{52, 0})) << "the protected entry shows the key";
    EXPECT_EQ(passwords, (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST", ""}));

    std::vector<int> tasks = PollingTasks();
    ASSERT_EQ(tasks.size(), 1u) << "the new polling task takes the old one's place";
    EXPECT_NE(tasks[0], oldHandle);
    CFAPI_Task task;
    ASSERT_TRUE(task.Initialize(tasks[0]));
    ASSERT_EQ(task.GetFilesCount(), 2);
    const FILEENTRY* first = task.GetFileEntry(0);
    const FILEENTRY* second = task.GetFileEntry(1);
    EXPECT_EQ(std::string(first->Path), Lower(work + "a.fax"));
    EXPECT_EQ(std::string(first->PollPassword, 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(first->PollByte, 7);
    EXPECT_EQ(first->PollOptions, 1);
    EXPECT_EQ(std::string(second->Path), Lower(docs + "b.fax"));
    EXPECT_EQ(second->PollPassword[0], 0);
    EXPECT_EQ(second->PollOptions, 2);
    // Still used once each: nothing was deleted on the way.
    for (std::string path : {work + "A.FAX", docs + "B.FAX"}) {
        CFaxFile doc;
        ASSERT_TRUE(doc.Open(path.c_str(), 0)) << path;
        EXPECT_EQ(doc.GetUseCount(), 1) << path;
        doc.Close();
    }
}

TEST_F(ListEditors, AFailedPollingSaveKeepsTheUsersDocumentsAndTheOldTask)
{
    // The user's own document, used by nothing yet, and a bitmap that cannot be converted.
    MakeFax(docs + "MINE.FAX");
    CFAPI_PollingTask old;
    ASSERT_TRUE(old.Initialize());
    FILEENTRY mine = {}, broken = {};
    strcpy(mine.Path, (docs + "MINE.FAX").c_str());
    strcpy(broken.Path, (docs + "GONE.BMP").c_str());
    ASSERT_TRUE(old.GetTask().AddFileEntry(&mine));
    ASSERT_TRUE(old.GetTask().AddFileEntry(&broken));
    int oldHandle = old.SubmitTask();
    vltest::MessageBoxRecorder boxes;
    int result = 1;
    {
        UiScript script({PressDone("Elenco di polling")});
        result = EditPollingList(nullptr);
    }
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(boxes.Boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(docs + "MINE.FAX")) << "the user's document stays";
    EXPECT_TRUE(std::filesystem::exists(docs + "MINE.001"));
    EXPECT_EQ(PollingTasks(), std::vector<int>{oldHandle});
}

TEST_F(ListEditors, CancelLeavesThePollingTaskAsItWas)
{
    MakeFax(work + "A.FAX");
    CFAPI_PollingTask old;
    ASSERT_TRUE(old.Initialize());
    FILEENTRY e = {};
    strcpy(e.Path, "A.FAX");
    ASSERT_TRUE(old.GetTask().AddFileEntry(&e));
    int oldHandle = old.SubmitTask();
    int result = 1;
    {
        UiScript script({[] {
            HWND dialog = vltest::FindTopWindow("Elenco di polling");
            if (dialog == nullptr || !IsWindowVisible(dialog))
                return false;
            vltest::SendKeys(dialog, "{ESC}");
            return true;
        }});
        result = EditPollingList(nullptr);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(PollingTasks(), std::vector<int>{oldHandle});
}

TEST_F(ListEditors, FaxOnDemandListIsRewrittenWithNumberZeroForEachDocument)
{
    MakeFax(docs + "ONE.FAX");
    MakeFax(docs + "TWO.FAX");
    MakeFax(work + "THREE.FAX");
    std::string list = dir + "LIST.TTL";
    WriteAll(list, Record(5, "ONE.FAX") + Record(6, docs + "TWO.FAX") + Record(7, work + "THREE.FAX"));
    size_t shown = 0;
    int result = 0;
    {
        UiScript script({PressDone("Elenco fax su richiesta", [&](HWND dialog) { shown = Documents(dialog).size(); })});
        result = EditFaxOnDemandList(nullptr, list.c_str());
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, 3u);
    EXPECT_EQ(ReadAll(list), Record(0, Lower(docs + "one.fax")) + Record(0, Lower(docs + "two.fax")) +
                                 Record(0, Lower(work + "three.fax")));
}

TEST_F(ListEditors, AFailedConversionLeavesTheFaxOnDemandListWhole)
{
    MakeFax(docs + "ONE.FAX");
    std::string list = dir + "LIST.TTL";
    // The second document is a bitmap that is not there: its conversion fails.
    std::string old = Record(1, docs + "ONE.FAX") + Record(2, docs + "MISSING.BMP");
    WriteAll(list, old);
    vltest::MessageBoxRecorder boxes;
    int result = 1;
    {
        UiScript script({PressDone("Elenco fax su richiesta")});
        result = EditFaxOnDemandList(nullptr, list.c_str());
    }
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(boxes.Boxes().empty()) << "the user is told";
    EXPECT_EQ(ReadAll(list), old);
}

// A document whose program never prints it (it only opens it): the job-status dialog shows
// the conversion over the editor, its Cancel ends the wait, the list file stays as it was,
// nothing is left to capture the next print job and the program started for it is ended.
TEST_F(ListEditors, AConversionThatNeverPrintsShowsItsProgressAndIsCancelled)
{
    vltest::PrintVerb verb(".vlhang", "notepad.exe \"%1\"");
    MakeFax(docs + "ONE.FAX");
    std::ofstream(docs + "attesa.vlhang") << "testo";
    std::string list = dir + "LIST.TTL";
    const std::string old = Record(1, docs + "ONE.FAX") + Record(2, docs + "attesa.vlhang");
    WriteAll(list, old);
    std::string statusText;
    bool statusVisible = false, waiting = false;
    vltest::MessageBoxRecorder boxes;
    int result = 1;
    {
        UiScript script({PressDone("Elenco fax su richiesta")});
        // The conversion's wait runs none of this thread's timers: its Cancel is pressed from
        // a thread of its own.
        vltest::DriverThread cancel({[&] {
            HWND status = vltest::FindTopWindow("Preparazione del fax");
            if (status == nullptr || vltest::GetText(status, 1616).empty() || UtilFindPrintToFileWindow() == nullptr)
                return false;
            statusText = vltest::GetText(status, 1616);
            statusVisible = IsWindowVisible(status) != FALSE;
            waiting = true;
            vltest::Click(status, IDCANCEL);
            return true;
        }});
        result = EditFaxOnDemandList(nullptr, list.c_str());
    }
    EXPECT_TRUE(waiting) << "the print was under way";
    EXPECT_EQ(statusText, "Conversione di attesa.vlhang");
    EXPECT_TRUE(statusVisible);
    EXPECT_EQ(result, 0);
    // The recorder sees the document list too (a dialog of this thread); besides it only the
    // message that names the document not converted shows.
    std::vector<std::string> told;
    for (const auto& box : boxes.Boxes())
        if (box.caption != "Elenco fax su richiesta")
            told.push_back(box.text);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("attesa.vlhang"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Conversione annullata"), std::string::npos) << told[0];
    EXPECT_EQ(ReadAll(list), old);
    EXPECT_EQ(vltest::FindTopWindow("Preparazione del fax"), nullptr);
    EXPECT_EQ(UtilFindPrintToFileWindow(), (HWND)NULL) << "the next print job is not captured";
    // The program started for the print is asked to close, and closes in its own time.
    int left = vltest::NotepadsShowing("attesa.vlhang");
    for (const DWORD start = GetTickCount(); left > 0 && GetTickCount() - start < 120000; Sleep(100))
        left = vltest::NotepadsShowing("attesa.vlhang");
    EXPECT_EQ(left, 0) << "the program started for the print is closed";
}

TEST_F(ListEditors, TouchToneMapIsWrittenWholeWithUnassignedKeysZero)
{
    MakeFax(docs + "FIRST.FAX");
    MakeFax(docs + "LAST.FAX");
    std::string map = dir + "KEYS.TTL";
    // Key 1 and key 9 have documents; the file ends before key 9's record is whole for
    // key 5, which has none.
    WriteAll(map, Record(1, "FIRST.FAX") + std::string(260 * 7, '\0') + Record(9, docs + "LAST.FAX"));
    std::vector<std::string> firstRows;
    int result = 0;
    {
        UiScript script({[&] {
            HWND dialog = vltest::FindTopWindow("Tasti del fax su richiesta");
            if (dialog == nullptr || !IsWindowVisible(dialog))
                return false;
            for (int key : {0, 4}) {
                HWND list = GetDlgItem(dialog, 5006 + key);
                char text[MAX_PATH] = {};
                SendMessageA(list, CB_GETLBTEXT, 0, (LPARAM)text);
                firstRows.push_back(text);
                GetWindowTextA(list, text, sizeof text);
                firstRows.push_back(text);
                firstRows.push_back(IsWindowEnabled(GetDlgItem(dialog, 5015 + key)) ? "options" : "no options");
            }
            return true;
        },
                         [] {
                             // Key 2 takes the first fax document of the folder: the list
                             // drops, moves down one and takes it.
                             HWND dialog = vltest::FindTopWindow("Tasti del fax su richiesta");
                             if (!TabTo(dialog, 5007))
                                 return false;
                             vltest::SendKeys(dialog, "{DOWN}{DOWN}{ENTER}");
                             return true;
                         },
                         [] {
                             HWND dialog = vltest::FindTopWindow("Tasti del fax su richiesta");
                             if (!IsWindowEnabled(GetDlgItem(dialog, 5016)))
                                 return false;
                             vltest::SendKeys(dialog, "{ENTER}");
                             return true;
                         }});
        result = EditFaxOnDemandTouchTones(nullptr, map.c_str());
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(firstRows, (std::vector<std::string>{"[nessuno]", "FIRST.FAX", "options", "[nessuno]", "[nessuno]", "no options"}));
    std::string bytes = ReadAll(map);
    ASSERT_EQ(bytes.size(), 9u * 260);
    EXPECT_EQ(bytes.substr(0, 260), Record(1, Lower(docs + "first.fax")));
    EXPECT_EQ(bytes.substr(260, 260), Record(2, Lower(docs + "first.fax")));
    EXPECT_EQ(bytes.substr(1040, 260), std::string(260, '\0')) << "key 5 has no document";
    EXPECT_EQ(bytes.substr(8 * 260, 260), Record(9, Lower(docs + "last.fax")));
}

} // namespace
