// The line steward as a program: one instance, the engine's worker running in its process
// (a fax submitted by another program is sent), the ring program started on a ring of the
// line simulator, and the rules of its shutdown window.
#include <gtest/gtest.h>

#include <guitest.h>
#include <simapi.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include <thread>
#include <vector>

#include "statusdlg.h"
#include "stewtest.h"

namespace {

class Program
{
public:
    ~Program() { Kill(); }
    bool Start(const std::string& args)
    {
        std::string line = "\"" + stwtest::BinDir() + "VLSTWD32.exe\" " + args;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_))
            return false;
        CloseHandle(pi_.hThread);
        return true;
    }
    // Whether the program ended within ms; its exit code in *code.
    bool Ended(DWORD ms, DWORD* code = nullptr)
    {
        if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0)
            return false;
        if (code)
            GetExitCodeProcess(pi_.hProcess, code);
        return true;
    }
    // The status window, once the program has made it.
    HWND WaitForStatus(DWORD ms = 60000)
    {
        HWND found = nullptr;
        vltest::PumpUntil([&] {
            found = Find();
            return found != nullptr || Ended(0);
        }, ms);
        return found;
    }
    void Kill()
    {
        if (!pi_.hProcess)
            return;
        if (!Ended(0)) {
            if (HWND w = FindWindowA(nullptr, CShutdownWnd::WindowName()))
                SendMessageTimeoutA(w, WM_COMMAND, 256, LPARAM(Own()), SMTO_ABORTIFHUNG, 5000, nullptr);
            if (!Ended(20000))
                TerminateProcess(pi_.hProcess, 1);
        }
        CloseHandle(pi_.hProcess);
        pi_ = PROCESS_INFORMATION{};
    }
    // A window of this test program, named as the sender of the shutdown command.
    static HWND Own()
    {
        static HWND w = CreateWindowA("STATIC", "steward test sender", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr);
        return w;
    }

private:
    struct Search { DWORD pid; HWND found; std::string property; };
    static BOOL CALLBACK Each(HWND w, LPARAM p)
    {
        Search* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->pid && GetPropA(w, s->property.c_str())) {
            s->found = w;
            return FALSE;
        }
        return TRUE;
    }
    HWND Find()
    {
        Search s{pi_.dwProcessId, nullptr, (const char*)CStatusDlg::PropertyName()};
        EnumWindows(Each, LPARAM(&s));
        return s.found;
    }
    PROCESS_INFORMATION pi_{};
};

TEST(StewardProgram, OneInstanceAndTheShutdownWindow)
{
    Program first;
    ASSERT_TRUE(first.Start("/nosplash /noicon"));
    HWND status = first.WaitForStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(IsWindowVisible(status));

    // A second copy ends by itself, without a window.
    Program second;
    ASSERT_TRUE(second.Start("/nosplash"));
    DWORD code = 99;
    EXPECT_TRUE(second.Ended(30000, &code));

    HWND shutdown = FindWindowA(nullptr, CShutdownWnd::WindowName());
    ASSERT_NE(shutdown, nullptr);
    // Another command of the window is not the close command.
    DWORD_PTR r = 0;
    SendMessageTimeoutA(shutdown, WM_COMMAND, MAKEWPARAM(256, 1), 0, SMTO_ABORTIFHUNG, 5000, &r);
    SendMessageTimeoutA(shutdown, WM_COMMAND, 257, 0, SMTO_ABORTIFHUNG, 5000, &r);
    vltest::PumpFor(1500);
    EXPECT_FALSE(first.Ended(0));
    EXPECT_TRUE(IsWindow(status));

    // The close command as any program gives it (a setup or an uninstaller: sent or posted,
    // naming no window): the steward ends without asking.
    PostMessageA(shutdown, WM_COMMAND, 256, 0);
    EXPECT_TRUE(first.Ended(30000));
    Program again;
    ASSERT_TRUE(again.Start("/nosplash /noicon"));
    ASSERT_NE(again.WaitForStatus(), nullptr);
    // The shutdown window is made once the status window is there.
    EXPECT_TRUE(vltest::PumpUntil([&] { return (shutdown = FindWindowA(nullptr, CShutdownWnd::WindowName())) != nullptr; }, 30000));
    ASSERT_NE(shutdown, nullptr);
    SendMessageTimeoutA(shutdown, WM_COMMAND, 256, 0, SMTO_ABORTIFHUNG, 5000, &r);
    EXPECT_TRUE(again.Ended(30000));
}

TEST(StewardProgram, AutoloadAtTheStartOnly)
{
    SetConfigOption(CFG_START_AT_LOGON, 0, 0);
    Program quick;
    ASSERT_TRUE(quick.Start("/autoload /nosplash"));
    EXPECT_TRUE(quick.Ended(30000));
    Program stays;
    ASSERT_TRUE(stays.Start("/nosplash /autoload"));
    EXPECT_NE(stays.WaitForStatus(), nullptr);
    SetConfigOption(CFG_START_AT_LOGON, 1, 0);
}

std::vector<uint8_t> MakeTask(const char* number, const std::string& doc)
{
    size_t size = sizeof(FAPI_TASK) + sizeof(PHONEENTRY) + sizeof(FILEENTRY);
    std::vector<uint8_t> rec(size, 0);
    auto* t = reinterpret_cast<FAPI_TASK*>(rec.data());
    t->TotalSize = uint32_t(size);
    t->HeaderSize = 54;
    t->EventType = FAPI_EVENT_SEND;
    t->PhoneNumbersCount = 1;
    t->FilesCount = 1;
    t->ResultCode = FAPI_RESULT_NOT_TRIED;
    memcpy(t->UserFile, "QX000001.SCH", 12);
    t->UserID = 1;
    t->PhoneEntrySize = sizeof(PHONEENTRY);
    t->FileEntrySize = sizeof(FILEENTRY);
    strcpy(reinterpret_cast<PHONEENTRY*>(rec.data() + 54)->FaxNumber, number);
    strcpy(reinterpret_cast<FILEENTRY*>(rec.data() + 54 + sizeof(PHONEENTRY))->Path, doc.c_str());
    return rec;
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

TEST(StewardProgram, SendsAFaxSubmittedByAnotherProgram)
{
    Program steward;
    ASSERT_TRUE(steward.Start("/nosplash"));
    ASSERT_NE(steward.WaitForStatus(), nullptr);

    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    std::string doc = std::string(tmp) + "STWLETTR.FAX";
    WriteText(doc, "PGIM letter");
    WriteText(std::string(tmp) + "STWLETTR.001", "page 1");
    WriteText(std::string(tmp) + "STWLETTR.002", "page 2");
    std::vector<uint8_t> rec = MakeTask("5550123", doc);
    int h = FapiSubmitTask(reinterpret_cast<FAPI_TASK*>(rec.data()));
    ASSERT_GE(h, 1);

    // The worker in the steward's process sends it; this process never opened the engine.
    FAPI_TASK t{};
    bool done = vltest::PumpUntil([&] {
        if (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, h, &t, sizeof t) != 0)
            return false;
        return t.Status != FAPI_TASK_READY && t.Status != FAPI_TASK_SENDING && t.Status != FAPI_TASK_PROCESSING;
    }, 120000);
    ASSERT_TRUE(done);
    EXPECT_EQ(t.Status, FAPI_TASK_SENT);
    EXPECT_EQ(t.PageCount, 2);
}

TEST(StewardProgram, RingOfTheLineSimulatorStartsTheRingProgram)
{
    const std::string mark = stwtest::NewMarker("vlstwd-ring");
    SetConfigOption(CFG_RING_POPUP, 1, 0);
    SetConfigOption(CFG_RING_SOUND_ON, 0, 0);
    SetConfigString(CFGSTR_RING_POPUP_PROGRAM, (stwtest::BinDir() + "vlstwd_mark.exe").c_str(), 0);
    Program steward;
    ASSERT_TRUE(steward.Start("/nosplash"));
    ASSERT_NE(steward.WaitForStatus(), nullptr);

    std::thread ring([] { SimRing("SMITH", "123", 2, 5, 1000); });
    bool started = vltest::PumpUntil([&] { return !stwtest::ReadAll(mark).empty(); }, 30000);
    ring.join();
    EXPECT_TRUE(started);
    // Once per ringing period.
    vltest::PumpFor(1500);
    std::string lines = stwtest::ReadAll(mark);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    SetConfigOption(CFG_RING_POPUP, 0, 0);
    SetEnvironmentVariableA("VLSTWD_MARK", nullptr);
}

}  // namespace
