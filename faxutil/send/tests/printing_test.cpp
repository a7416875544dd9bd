// The send path through the fax printer: pictures and fax documents without one-dimensional
// coding converted by printing, a text document printed by its own program (Wine's notepad)
// into the print-to-file target, a submission with a cover page and header lines whose pages
// libtiff's fax2tiff decodes, and a document printed from notepad that goes through the send
// prompt to the line.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <string>
#include <vector>

#include "attach.h"
#include "childprogram.h"
#include "driverthread.h"
#include "engineroot.h"
#include "errexc.h"
#include "faxfile.h"
#include "faxpages.h"
#include "guitest.h"
#include "printverb.h"
#include "senddialogscript.h"
#include "sendqueue.h"
#include "simapi.h"
#include "smallvolume.h"
#include "transact.h"
#include "unexpectedboxes.h"
#include <cfgids.h>
#include <fapirec.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

namespace {

const char kConfigRoot[] = "Software\\VelloraTests\\SendPrinting";

std::string ProgramFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string s = exe;
    return s.substr(0, s.find_last_of('\\') + 1);
}

// A picture in memory, rows top-down, 1 = black; written as a raw PBM.
void WritePbm(const std::string& path, int width, int height, bool (*black)(int x, int y))
{
    std::string data = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    const int stride = (width + 7) / 8;
    std::string rows(size_t(stride) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (black(x, y))
                rows[size_t(y) * stride + x / 8] |= char(0x80 >> (x % 8));
    std::ofstream(path, std::ios::binary) << data << rows;
}

// The top-level windows of other processes that are dialogs with this title.
struct ForeignFind { const char* title; std::vector<HWND> found; };

BOOL CALLBACK CollectForeign(HWND w, LPARAM lp)
{
    ForeignFind* f = reinterpret_cast<ForeignFind*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char text[128] = {};
    GetWindowTextA(w, text, sizeof text);
    if (pid != GetCurrentProcessId() && IsWindowVisible(w) && strcmp(text, f->title) == 0)
        f->found.push_back(w);
    return TRUE;
}

std::vector<HWND> ForeignDialogs(const char* title)
{
    ForeignFind find = {title, {}};
    EnumWindows(CollectForeign, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Wine's notepad prints from its command line only after its Print dialog: the user's OK.
void AnswerPrintDialogs()
{
    for (HWND w : ForeignDialogs("Print"))
        PostMessageA(w, WM_COMMAND, IDOK, 0);
}

BOOL CALLBACK CollectShown(HWND w, LPARAM lp)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char text[128] = {}, cls[64] = {};
    GetWindowTextA(w, text, sizeof text);
    GetClassNameA(w, cls, sizeof cls);
    if (pid != GetCurrentProcessId() && IsWindowVisible(w))
        *reinterpret_cast<std::string*>(lp) += std::string(" [") + cls + " \"" + text + "\"]";
    return TRUE;
}

// Drives the prints of a test from a thread of its own (a conversion's wait runs none of the
// test thread's timers): answers notepad's Print dialog whenever it shows, and gives up on a
// print that has not come back within the limit. The windows other programs show then are
// kept for the failure's message (a dialog nobody answers is the usual cause), and the test's
// thread is sent a quit, which ends a conversion's wait as a closing program ends it.
class PrintDriver
{
public:
    explicit PrintDriver(DWORD limitMs)
        : limit_(limitMs), start_(GetTickCount()), owner_(GetCurrentThreadId()),
          thread_({vltest::DriverThread::Always([this] { Tick(); })}, INFINITE, 200)
    {
    }
    // Ends the driving; GaveUp and Windows may be read then.
    void Stop() { thread_.Stop(); }
    bool GaveUp() const { return gaveUp_; }
    const std::string& Windows() const { return windows_; }

private:
    void Tick()
    {
        AnswerPrintDialogs();
        if (gaveUp_ || GetTickCount() - start_ < limit_)
            return;
        windows_ = "windows of other programs:";
        EnumWindows(CollectShown, reinterpret_cast<LPARAM>(&windows_));
        gaveUp_ = true;
        PostThreadMessageA(owner_, WM_QUIT, 0, 0);
    }

    const DWORD limit_, start_, owner_;
    std::atomic<bool> gaveUp_{false};
    std::string windows_;   // written by the thread, read once it stopped
    vltest::DriverThread thread_;
};

// Notepad stays open after printing: its windows that show the file are closed, and waited
// for, so that none is left to take the activation from the next test's windows.
struct NotepadFind { const char* name; int open; };

BOOL CALLBACK CloseNotepadShowing(HWND w, LPARAM lp)
{
    NotepadFind* f = reinterpret_cast<NotepadFind*>(lp);
    char cls[32] = {}, text[256] = {};
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    if (lstrcmpiA(cls, "Notepad") == 0 && strstr(text, f->name)) {
        PostMessageA(w, WM_CLOSE, 0, 0);
        ++f->open;
    }
    return TRUE;
}

void CloseNotepadsOf(const std::string& fileName)
{
    for (int i = 0; i < 100; ++i) {
        NotepadFind find = {fileName.c_str(), 0};
        EnumWindows(CloseNotepadShowing, reinterpret_cast<LPARAM>(&find));
        if (find.open == 0)
            return;
        Sleep(50);
    }
}

using vltest::PrintVerb;
using vltest::WaitForProgramEnd;

// The calls that reached the far end: each call's folder and its CALL.TXT.
struct Call { std::string folder, text; };
std::vector<Call> Calls(const std::string& outgoing)
{
    std::vector<Call> calls;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((outgoing + "CALL*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return calls;
    do {
        const std::string folder = outgoing + fd.cFileName + "\\";
        const std::string text = vltest::ReadHostFile(folder + "CALL.TXT");
        if (!text.empty())
            calls.push_back({folder, text});
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return calls;
}

std::vector<std::string> Files(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Counts the helper programs that have reached their wait for the start event (each releases
// the semaphore "<event>Ready" once), so that the test starts them all at one moment.
class StartGate
{
public:
    explicit StartGate(const std::string& event)
        : ready_(CreateSemaphoreA(NULL, 0, 16, (event + "Ready").c_str())) {}
    ~StartGate() { if (ready_) CloseHandle(ready_); }
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    // True once COUNT programs are ready; false if one of them ended first.
    bool WaitForReady(int count, std::initializer_list<const vltest::Program*> programs)
    {
        for (int got = 0; ready_ && got < count;) {
            if (WaitForSingleObject(ready_, 100) == WAIT_OBJECT_0) {
                ++got;
                continue;
            }
            for (const vltest::Program* p : programs)
                if (!p->Running())
                    return false;
        }
        return ready_ != NULL;
    }

private:
    HANDLE ready_;
};

class SendPrinting : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vltest::UseOwnEngineRoot("vlsend"); }

    void SetUp() override
    {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", kConfigRoot);
        work = dir.W("work") + "\\";
        CreateDirectoryA(work.c_str(), nullptr);
        SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
        SetConfigString(CFGSTR_DOCUMENT_DIR, (dir.win + "\\").c_str(), 0);
        SetConfigString(CFGSTR_DEFAULT_COVER, "", 0);
        SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
        vlsendtest::DeleteScheduledTasks();
        char device[256] = {};
        GetProfileStringA("windows", "device", "", device, sizeof device);
        savedDevice = device;
    }
    void TearDown() override
    {
        WriteProfileStringA("windows", "device", savedDevice.empty() ? nullptr : savedDevice.c_str());
        vlsendtest::DeleteScheduledTasks();
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", NULL);
    }
    // The decoded page, checked for bad rows.
    vltest::Bitmap Decoded(const std::string& document, unsigned page, int lpi)
    {
        vltest::Bitmap b;
        std::string report;
        EXPECT_TRUE(vltest::DecodeWithFax2Tiff(dir, document, page, lpi, b, &report)) << document << " " << report;
        return b;
    }

    // The line steward of the tests sends what is queued to the line's outgoing folder, which
    // starts empty.
    std::string UseLineSteward()
    {
        SetConfigString(CFGSTR_LINESTEWARD_COMMAND, (ProgramFolder() + "vlsend_steward.exe").c_str(), 0);
        char outgoing[MAX_PATH] = {};
        EXPECT_GE(SimGetFolder(0, outgoing, sizeof outgoing), 0);
        std::error_code ec;
        std::filesystem::remove_all(outgoing, ec);
        return outgoing;
    }
    // The calls once `count` of them reached the far end (a call's folder is put in place
    // whole); what there is after five minutes, far more than a loaded machine takes.
    std::vector<Call> WaitForCalls(const std::string& outgoing, size_t count)
    {
        std::vector<Call> calls;
        for (const DWORD start = GetTickCount(); calls.size() < count && GetTickCount() - start < kCallWait;) {
            Sleep(100);
            calls = Calls(outgoing);
        }
        return calls;
    }
    static const DWORD kCallWait = 300000;

    vltest::HostDir dir{"vlsendprint"};
    std::string work, savedDevice;
    vltest::UnexpectedBoxes unexpectedBoxes;
};

// ---------------------------------------------------------------- conversion rows

bool Checks(int x, int y) { return ((x / 16) + (y / 20)) % 2 == 0 || (y >= 100 && y < 104); }

TEST_F(SendPrinting, PicturesAreConvertedThroughTheFaxPrinter)
{
    const int width = 640, height = 200;
    WritePbm(dir.W("source.pbm"), width, height, Checks);
    std::string out;
    ASSERT_EQ(vltest::RunHost(dir, "ppmtobmp " + dir.U("source.pbm") + " >" + dir.U("pic.bmp") + " && ppmtopcx " +
                                       dir.U("source.pbm") + " >" + dir.U("pic.pcx"), &out), 0) << out;
    for (const char* name : {"pic.bmp", "pic.pcx"}) {
        // The source as netpbm reads it.
        const std::string reader = name[4] == 'b' ? "bmptopnm " : "pcxtoppm ";
        ASSERT_EQ(vltest::RunHost(dir, reader + dir.U(name) + " | ppmtopgm | pgmtopbm -threshold >" +
                                           dir.U(std::string(name) + ".pbm"), &out), 0) << out;
        vltest::Bitmap source;
        ASSERT_TRUE(vltest::ReadPbm(dir.W(std::string(name) + ".pbm"), source));
        ASSERT_EQ(source.width, width);

        CAttachmentItem item(dir.W(name).c_str());
        item.m_nResolution = 1;
        item.m_nFormats = 1;
        item.Convert(nullptr);
        ASSERT_TRUE(CPathString(item.GetPath()).HasExtension("FAX")) << (const char*)item.GetPath();
        EXPECT_EQ(item.GetPageCount(), 1);
        const vltest::Bitmap page = Decoded((const char*)item.GetPath(), 1, 196);
        ASSERT_EQ(page.width, 1728);
        // The picture's pels are the printer's dots, 204 to the inch both ways: across they
        // are the fax pels, down each fax line takes 204 / 196 of a picture row. Lines
        // whose neighbourhood in the picture is alike must equal that picture row.
        long compared = 0, differing = 0;
        for (int r = 0; r < page.height; ++r) {
            const double s = r * 204.0 / 196.0;
            const int lo = int(s - 0.75), hi = int(s + 0.75);
            if (hi >= height) {
                EXPECT_EQ(page.Black(0, r, 1728, r + 1), 0) << name << " below the picture, line " << r;
                continue;
            }
            bool alike = lo >= 0;
            for (int y = lo; alike && y < hi; ++y)
                for (int x = 0; alike && x < width; ++x)
                    alike = source.At(x, y) == source.At(x, y + 1);
            if (!alike)
                continue;
            for (int x = 0; x < 1728; ++x) {
                ++compared;
                differing += page.At(x, r) != (x < width && source.At(x, int(s)));
            }
        }
        EXPECT_GT(compared, 1728L * 150) << name;
        EXPECT_EQ(differing, 0) << name;
    }
}

// The fax printer's port command, which a test may replace for a while.
class PortCommand
{
public:
    PortCommand()
    {
        HANDLE h = NULL;
        if (OpenPrinterA((LPSTR)(const char*)GetConfigString(CFGSTR_FAX_PRINTER, 0), &h, NULL)) {
            DWORD needed = 0;
            GetPrinterA(h, 5, NULL, 0, &needed);
            std::vector<BYTE> buffer(needed ? needed : 1);
            if (needed && GetPrinterA(h, 5, buffer.data(), needed, &needed))
                port = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data())->pPortName;
            ClosePrinter(h);
        }
        char value[2048] = {};
        DWORD size = sizeof value - 1;
        if (!port.empty() && RegGetValueA(HKEY_CURRENT_USER, kSpooler, port.c_str(), RRF_RT_REG_SZ, NULL, value, &size) == ERROR_SUCCESS)
            saved = value;
    }
    ~PortCommand()
    {
        if (!saved.empty())
            Set(saved);
    }
    bool Set(const std::string& command)
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSpooler, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return false;
        const LONG r = RegSetValueExA(key, port.c_str(), 0, REG_SZ, (const BYTE*)command.c_str(), DWORD(command.size() + 1));
        RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    static constexpr const char* kSpooler = "Software\\Wine\\Printing\\Spooler";
    std::string port, saved;
};

int QueuedTasks()
{
    uint32_t count = 0;
    if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count) != 0)
        return -1;
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    return int(count);
}

// A port that fails takes the job with it: the user is told, nothing is submitted, and no
// document of the conversion is left behind.
TEST_F(SendPrinting, FailingPortFailsTheSubmissionAndLeavesNothing)
{
    WritePbm(dir.W("source.pbm"), 320, 80, Checks);
    std::string out;
    ASSERT_EQ(vltest::RunHost(dir, "ppmtobmp " + dir.U("source.pbm") + " >" + dir.U("bild.bmp"), &out), 0) << out;
    PortCommand port;
    ASSERT_FALSE(port.saved.empty()) << "the fax printer's port command";
    ASSERT_TRUE(port.Set("|/bin/false"));
    const int before = QueuedTasks();

    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, dir.W("bild.bmp").c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAddRecipient(t, "5550199"));
    vltest::MessageBoxRecorder boxes;
    EXPECT_LT(TransSubmitTask(t, NULL), 0);
    std::vector<vltest::MessageBoxRecorder::Box> shown;
    for (const auto& b : boxes.Boxes())
        if (b.text.find("bild.bmp") != std::string::npos)
            shown.push_back(b);
    ASSERT_EQ(shown.size(), 1u) << "the failure is shown once";
    EXPECT_EQ(QueuedTasks(), before) << "nothing is submitted";
    EXPECT_EQ(Files(work + "*.*").size(), 2u) << "only . and .. are left in the work folder";
    for (const std::string& f : Files(work + "*.*"))
        EXPECT_TRUE(f == "." || f == "..") << f;
}

TEST_F(SendPrinting, FaxDocumentWithoutOneDimensionalCodingIsRecodedPageByPage)
{
    // Three pages of the two-dimensional kind only; page n has n black lines at its top,
    // pels 100 to 100 + 10n.
    const std::string source = dir.W("zwei.fax");
    {
        CFaxFile doc;
        ASSERT_TRUE(doc.Open(source.c_str(), 1));
        SIZE res = {204, 98};
        doc.SetResolution(res);
        doc.SetFormats(CFaxFile::format2D);
        for (int p = 1; p <= 3; ++p) {
            ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
            for (int y = 0; y < 40; ++y) {
                int black[] = {0, 100, 100 + 10 * p, 1728};
                int white[] = {0, 1728};
                doc.WritePageLine(y < p ? black : white, y < p ? 3 : 1);
            }
            ASSERT_TRUE(doc.ClosePage());
        }
        ASSERT_TRUE(doc.Close());
    }
    CAttachmentItem item(source.c_str());
    ASSERT_EQ(item.m_nFormats, CFaxFile::format2D);
    item.Convert(nullptr);
    const std::string target = (const char*)item.GetPath();
    ASSERT_NE(target, source);
    EXPECT_TRUE(item.m_nFormats & CFaxFile::format1D);
    EXPECT_EQ(item.GetPageCount(), 3);
    CFaxFile out;
    ASSERT_TRUE(out.Open(target.c_str(), 0));
    EXPECT_TRUE(out.GetFormats() & CFaxFile::format1D);
    EXPECT_EQ(out.GetResolution().cy, 98);
    out.Close();
    for (int p = 1; p <= 3; ++p) {
        const vltest::Bitmap page = Decoded(target, (unsigned)p, 98);
        const long ink = page.Black(0, 0, 1728, page.height);
        EXPECT_GT(page.Black(100, 0, 100 + 10 * p, p + 1), 0) << "page " << p;
        EXPECT_EQ(ink, page.Black(98, 0, 102 + 10 * p, p + 2)) << "page " << p << ": ink only where the source has it";
    }
}

TEST_F(SendPrinting, TextDocumentIsPrintedByItsOwnProgramIntoTheTarget)
{
    PrintVerb verb(".vlnote", "notepad.exe /p \"%1\"");
    const std::string text = dir.W("lettera.vlnote");
    std::ofstream(text, std::ios::binary) << "Prima riga\r\nSeconda riga\r\nTerza riga\r\nQuarta riga\r\n";
    PrintDriver driver(kCallWait);   // a print that never comes back is given up
    CAttachmentItem item(text.c_str());
    bool converted = true;
    try {
        item.Convert(nullptr);
    } catch (CException* e) {
        converted = false;
        e->Delete();
    }
    driver.Stop();
    MSG quit;
    PeekMessageA(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE);
    // The program is asked to close, and closes in its own time.
    int leftRunning = vltest::NotepadsShowing("lettera.vlnote");
    for (const DWORD start = GetTickCount(); leftRunning > 0 && GetTickCount() - start < kCallWait; Sleep(100))
        leftRunning = vltest::NotepadsShowing("lettera.vlnote");
    CloseNotepadsOf("lettera.vlnote");
    ASSERT_FALSE(driver.GaveUp()) << "the print did not come back; " << driver.Windows();
    EXPECT_EQ(leftRunning, 0) << "the program that printed the document is ended with the conversion";
    ASSERT_TRUE(converted);
    const std::string target = (const char*)item.GetPath();
    EXPECT_EQ(CString(target.c_str()).Left((int)work.size()).CompareNoCase(work.c_str()), 0) << target;
    EXPECT_EQ(item.GetPageCount(), 1);
    EXPECT_EQ(UtilFindPrintToFileWindow(), (HWND)NULL) << "the handshake is complete";
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    EXPECT_EQ(std::string(device), savedDevice) << "the default printer is back";
    // The page shows the four lines between notepad's header and footer.
    const vltest::Bitmap page = Decoded(target, 1, 196);
    EXPECT_EQ(page.InkBands(), 6);
}

// What a program of another process shows in a message box: its text, and the box closed.
std::vector<std::string> CloseForeignBoxes(const char* title)
{
    std::vector<std::string> texts;
    for (HWND box : ForeignDialogs(title)) {
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        texts.push_back(text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return texts;
}

// Two programs that convert a text document each through its own program at the same moment
// (the list editor and the mailbox convert outside any submission) each get their own
// document printed into their own target, and the default printer is the user's again.
TEST_F(SendPrinting, TwoTextDocumentsConvertedAtOnceEachGetTheirOwnPages)
{
    PrintVerb verb(".vlnote", "notepad.exe /p \"%1\"");
    const std::string event = "VlSendConvertAtOnce" + std::to_string(GetCurrentProcessId());
    // One line, and three: the page shows notepad's header and footer besides.
    const struct { const char* name; const char* text; int bands; } docs[] = {
        {"uno.vlnote", "Una riga\r\n", 3},
        {"tre.vlnote", "Prima riga\r\nSeconda riga\r\nTerza riga\r\n", 5},
    };
    HANDLE start = CreateEventA(NULL, TRUE, FALSE, event.c_str());
    ASSERT_NE(start, (HANDLE)NULL);
    StartGate gate(event);
    vltest::Program programs[2];
    for (int i = 0; i < 2; ++i) {
        std::ofstream(dir.W(docs[i].name), std::ios::binary) << docs[i].text;
        ASSERT_TRUE(programs[i].Start(ProgramFolder() + "vlsend_submitter.exe",
                                      "--convert \"" + dir.W(docs[i].name) + "\" \"" +
                                          dir.W(std::string(docs[i].name) + ".result") + "\" " + event));
    }
    ASSERT_TRUE(gate.WaitForReady(2, {&programs[0], &programs[1]})) << programs[0].State() << " / " << programs[1].State();
    SetEvent(start);
    PrintDriver driver(kCallWait);
    // A conversion that fails tells its user in a box of its own: its text is kept and the
    // box answered, so that its program ends and the test fails naming it.
    std::vector<std::string> shown;
    while ((programs[0].Running() || programs[1].Running()) && !driver.GaveUp()) {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
        for (const std::string& text : CloseForeignBoxes("Errore"))
            shown.push_back(text);
        programs[programs[0].Running() ? 0 : 1].WaitForEnd(50);
    }
    driver.Stop();
    CloseHandle(start);
    for (const auto& d : docs)
        CloseNotepadsOf(d.name);
    std::string told;
    for (const std::string& text : shown)
        told += " [" + text + "]";
    EXPECT_TRUE(shown.empty()) << "a conversion failed:" << told;
    ASSERT_FALSE(driver.GaveUp()) << "the prints did not come back; " << driver.Windows();
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    EXPECT_EQ(std::string(device), savedDevice) << "the default printer is back";
    EXPECT_EQ(UtilFindPrintToFileWindow(), (HWND)NULL);
    std::vector<std::string> targets;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(docs[i].name);
        EXPECT_EQ(programs[i].State(), "ended with 0x0");
        const std::string target = vltest::ReadHostFile(dir.W(std::string(docs[i].name) + ".result"));
        ASSERT_FALSE(target.empty());
        targets.push_back(target);
        EXPECT_EQ(Decoded(target, 1, 196).InkBands(), docs[i].bands) << target;
    }
    EXPECT_NE(targets[0], targets[1]);
}

// The print verb of a program that opens the document and never prints it: it ends once the
// hold event is set.
std::string NeverPrintingProgram(const std::string& holdEvent)
{
    return "\"" + ProgramFolder() + "vlsend_submitter.exe\" --noprint \"%1\" " + holdEvent;
}

// What goes on beside a conversion that waits for its print, on a thread of its own: once the
// handshake is up, a transaction of this program is dropped, or another program submits a fax
// with a cover page; then the document's program ends without printing.
struct BesideTheWait
{
    enum Other { droppedHere, submittedElsewhere } other;
    std::string holdEvent, startEvent, program;
    vltest::Program submitter;
    HANDLE ready = NULL;
    std::atomic<bool> released{false};

    std::vector<vltest::DriverThread::Step> Steps()
    {
        return {[this] {
                    if (UtilFindPrintToFileWindow() == NULL)
                        return false;
                    if (other == droppedHere) {
                        TransDelete(nullptr);
                        TransDelete(TransCreate());
                    } else {
                        submitter.Start(program, "5550301 " + startEvent);
                    }
                    return true;
                },
                [this] {
                    if (other == submittedElsewhere) {
                        if (WaitForSingleObject(ready, 0) != WAIT_OBJECT_0) {
                            if (submitter.Running())
                                return false;   // not at its start yet
                        } else {
                            HANDLE start = OpenEventA(EVENT_MODIFY_STATE, FALSE, startEvent.c_str());
                            SetEvent(start);
                            CloseHandle(start);
                        }
                    }
                    HANDLE hold = OpenEventA(EVENT_MODIFY_STATE, FALSE, holdEvent.c_str());
                    SetEvent(hold);
                    CloseHandle(hold);
                    released = true;
                    return true;
                }};
    }
};

// A conversion that waits for its print is ended by nothing but its own print job (or its
// program's end without one): not by a transaction dropped in the same program, nor by another
// program's submission. Here the print never comes, so it ends with the message that says so.
TEST_F(SendPrinting, AWaitingConversionIsEndedByNoOtherTransaction)
{
    const std::string id = std::to_string(GetCurrentProcessId());
    const std::string hold = "VlSendNeverPrints" + id;
    PrintVerb verb(".vlhold", NeverPrintingProgram(hold));
    const std::string doc = dir.W("attesa.vlhold");
    std::ofstream(doc) << "testo";
    for (BesideTheWait::Other other : {BesideTheWait::droppedHere, BesideTheWait::submittedElsewhere}) {
        SCOPED_TRACE(other == BesideTheWait::droppedHere ? "a transaction dropped here" : "a submission elsewhere");
        const int before = QueuedTasks();
        HANDLE holdEvent = CreateEventA(NULL, TRUE, FALSE, hold.c_str());
        const std::string startEvent = "VlSendBesideTheWait" + id;
        HANDLE start = CreateEventA(NULL, TRUE, FALSE, startEvent.c_str());
        StartGate gate(startEvent);
        BesideTheWait beside;
        beside.other = other;
        beside.holdEvent = hold;
        beside.startEvent = startEvent;
        beside.program = ProgramFolder() + "vlsend_submitter.exe";
        beside.ready = OpenSemaphoreA(SYNCHRONIZE, FALSE, (startEvent + "Ready").c_str());
        vltest::MessageBoxRecorder boxes;
        CAttachmentItem item(doc.c_str());
        bool cancelled = false, returned = false;
        {
            vltest::DriverThread driver(beside.Steps());
            try {
                item.Convert(nullptr);
                returned = true;
            } catch (CException* e) {
                cancelled = CErrorException::ExceptionToError(e) == 0;
                e->Delete();
            }
        }
        EXPECT_TRUE(beside.released) << "the program was held until the others had done their part";
        EXPECT_FALSE(returned) << "the conversion came back as done, with " << item.GetPageCount() << " pages";
        EXPECT_TRUE(cancelled);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find("attesa.vlhold"), std::string::npos) << boxes.Boxes()[0].text;
        EXPECT_NE(boxes.Boxes()[0].text.find("terminato senza stamparlo"), std::string::npos) << boxes.Boxes()[0].text;
        EXPECT_EQ(UtilFindPrintToFileWindow(), (HWND)NULL);
        EXPECT_TRUE(Files(work + "attesa*").empty());
        if (other == BesideTheWait::submittedElsewhere) {
            // A submission that fails tells its user in a box of its own: its text is kept
            // and the box answered, so that the program ends and the test names the failure.
            std::string told;
            for (const DWORD start = GetTickCount(); beside.submitter.Running() && GetTickCount() - start < kCallWait;) {
                for (const std::string& text : CloseForeignBoxes("Errore"))
                    told += " [" + text + "]";
                beside.submitter.WaitForEnd(100);
            }
            EXPECT_EQ(beside.submitter.State(), "ended with 0x0") << told;
            EXPECT_EQ(QueuedTasks(), before + 1) << "the other program's fax is queued";
        }
        if (beside.ready)
            CloseHandle(beside.ready);
        CloseHandle(start);
        CloseHandle(holdEvent);
    }
}

// A document whose program ends without printing it: the wait ends with a message that names
// it (no cover page goes alone), nothing is queued, and the send dialog comes back with the
// document still attached.
TEST_F(SendPrinting, ADocumentWhoseProgramEndsWithoutPrintingFailsTheSubmissionWithItsMessage)
{
    PrintVerb verb(".vlnone", "cmd.exe /c rem \"%1\"");
    const std::string document = dir.W("mai.vlnone");
    std::ofstream(document) << "testo";
    const int before = QueuedTasks();
    using vlsendtest::SendDialogScript;
    SendDialogScript::Start({document}, true);
    vltest::MessageBoxRecorder boxes;
    bool hung = false;
    {
        // A wait that never ends is cancelled, so that a hang shows as a failure.
        const DWORD start = GetTickCount();
        vltest::DriverThread giveUp({[&] {
            if (GetTickCount() - start < kCallWait)
                return false;
            hung = true;
            if (HWND status = FindWindowA(nullptr, "Preparazione del fax"))
                PostMessageA(status, WM_COMMAND, IDCANCEL, 0);
            return true;
        }}, INFINITE, 200);
        EXPECT_EQ(TransSendPrompt(nullptr, NULL, nullptr, nullptr, -1), (PFAXTRANSACTION) nullptr);
    }
    TransSetSendDialog(nullptr);
    EXPECT_FALSE(hung) << "the wait had to be cancelled";
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the failure is told once";
    EXPECT_NE(boxes.Boxes()[0].text.find("mai.vlnone"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_NE(boxes.Boxes()[0].text.find("terminato senza stamparlo"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(QueuedTasks(), before) << "no cover page goes without its document";
    ASSERT_EQ(SendDialogScript::Shown().size(), 2u) << "the user is back in the dialog";
    EXPECT_EQ(SendDialogScript::Shown()[1], std::vector<std::string>{document}) << "with the document attached";
    EXPECT_EQ(UtilFindPrintToFileWindow(), (HWND)NULL);
    for (const char* left : {"mai*", "CV*", "QX*"})
        EXPECT_TRUE(Files(work + left).empty()) << "nothing is left in the work folder: " << left;
}

// ---------------------------------------------------------------- submission and printing


// A cover page whose print job cannot start (another program's job holds the spooler's
// place, as two processes printing at once do) fails the submission with its message.
TEST_F(SendPrinting, PrintJobThatCannotStartFailsTheSubmissionWithItsMessage)
{
    const std::string id = std::to_string(GetCurrentProcessId());
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, ("VlSendHoldReady" + id).c_str());
    HANDLE release = CreateEventA(NULL, TRUE, FALSE, ("VlSendHoldRelease" + id).c_str());
    HANDLE start = CreateEventA(NULL, TRUE, TRUE, ("VlSendHoldStart" + id).c_str());
    const int before = QueuedTasks();
    vltest::Program holder, submitter;
    ASSERT_TRUE(holder.Start(ProgramFolder() + "vlsend_submitter.exe",
                             "--hold \"" + std::string(GetConfigString(CFGSTR_FAX_PRINTER, 0)) + "\" \"" +
                                 dir.W("altro.ps") + "\" VlSendHoldReady" + id + " VlSendHoldRelease" + id));
    ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0) << holder.State();
    ASSERT_TRUE(submitter.Start(ProgramFolder() + "vlsend_submitter.exe", "5550203 VlSendHoldStart" + id));
    std::vector<std::string> shown;
    for (int i = 0; i < 1200 && submitter.Running(); ++i) {
        for (const std::string& text : CloseForeignBoxes("Errore"))
            shown.push_back(text);
        submitter.WaitForEnd(100);
    }
    SetEvent(release);
    EXPECT_TRUE(holder.WaitForEnd(60000)) << holder.State();
    for (HANDLE h : {ready, release, start})
        CloseHandle(h);
    EXPECT_EQ(submitter.State(), "ended with 0x1");
    ASSERT_EQ(shown.size(), 1u) << "the failure is told once";
    EXPECT_EQ(shown[0].rfind("Impossibile pianificare la transazione", 0), 0u) << shown[0];
    EXPECT_EQ(QueuedTasks(), before) << "nothing is queued";
    EXPECT_TRUE(Files(work + "QX*.SCH").empty());
    EXPECT_TRUE(Files(work + "CV*.FAX").empty());
}

// Two processes that submit a fax with a cover page at the same moment both queue their
// task, each with its own job file and cover document.
TEST_F(SendPrinting, TwoSubmissionsAtOnceBothQueueTheirTasks)
{
    const std::string event = "VlSendTwoAtOnce" + std::to_string(GetCurrentProcessId());
    for (int round = 1; round <= 2; ++round) {
        const int before = QueuedTasks();
        HANDLE start = CreateEventA(NULL, TRUE, FALSE, event.c_str());
        ASSERT_NE(start, (HANDLE)NULL);
        StartGate gate(event);
        vltest::Program first, second;
        ASSERT_TRUE(first.Start(ProgramFolder() + "vlsend_submitter.exe", "5550201 " + event));
        ASSERT_TRUE(second.Start(ProgramFolder() + "vlsend_submitter.exe", "5550202 " + event));
        ASSERT_TRUE(gate.WaitForReady(2, {&first, &second})) << first.State() << " / " << second.State();
        SetEvent(start);
        // Until both have ended, waiting on the one still running (a count of waits on the
        // first one would run out at once once it ended).
        std::vector<std::string> shown;
        for (const DWORD start = GetTickCount(); (first.Running() || second.Running()) && GetTickCount() - start < kCallWait;) {
            for (const std::string& text : CloseForeignBoxes("Errore"))
                shown.push_back(text);
            (first.Running() ? first : second).WaitForEnd(100);
        }
        CloseHandle(start);
        std::string told;
        for (const std::string& text : shown)
            told += " [" + text + "]";
        EXPECT_EQ(first.State(), "ended with 0x0") << "round " << round << told;
        EXPECT_EQ(second.State(), "ended with 0x0") << "round " << round << told;
        EXPECT_EQ(QueuedTasks(), before + 2) << "round " << round << told;
        EXPECT_EQ(Files(work + "QX*.SCH").size(), size_t(2 * round)) << "round " << round;
        EXPECT_EQ(Files(work + "CV*.FAX").size(), size_t(2 * round)) << "round " << round;
    }
}

TEST_F(SendPrinting, CoverPageAndHeaderLinesAreSentAsPagesThatDecode)
{
    const std::string outgoing = UseLineSteward();
    // A two-page letter in the work folder, where the cover document goes too.
    const std::string letter = work + "lettera.fax";
    {
        CFaxFile doc;
        ASSERT_TRUE(doc.Open(letter.c_str(), 1));
        SIZE res = {204, 196};
        doc.SetResolution(res);
        doc.SetFormats(CFaxFile::format1D);
        for (int p = 1; p <= 2; ++p) {
            ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
            for (int y = 0; y < 2156; ++y) {
                int text[] = {0, 300, 900, 1728};
                int white[] = {0, 1728};
                const bool ink = y >= 600 && y < 1200 && (y / 20) % 2 == 0;
                doc.WritePageLine(ink ? text : white, ink ? 3 : 1);
            }
            ASSERT_TRUE(doc.ClosePage());
        }
        ASSERT_TRUE(doc.Close());
    }
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, letter.c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAddRecipient(t, "5550150"));
    TransSetOption(t, 1, 1);   // cover page
    TransSetOption(t, 3, 1);   // header lines
    TransSetString(t, 101, "Promemoria per la prova");
    TransSetString(t, 103, "Ufficio prove");
    TransSetString(t, 104, "Pagine di prova");
    ASSERT_GE(TransSubmitTask(t, NULL), 0);

    const std::vector<Call> calls = WaitForCalls(outgoing, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("Number=5550150"), std::string::npos) << calls[0].text;
    EXPECT_NE(calls[0].text.find("Pages=3"), std::string::npos) << calls[0].text;
    // The cover page and the letter's pages as the far end got them.
    const std::vector<std::string> covers = Files(calls[0].folder + "CV*.001");
    ASSERT_EQ(covers.size(), 1u);
    const vltest::Bitmap cover = Decoded(calls[0].folder + covers[0].substr(0, covers[0].size() - 4) + ".FAX", 1, 196);
    EXPECT_GE(cover.InkBands(), 5) << "the cover page shows its texts";
    // The header documents of the letter: a line of ink at the top of each page only; each
    // page of the letter went out with its header line laid over it: the header's ink at the
    // top, exactly as in the header document, then the letter's own 15 bands.
    const std::vector<std::string> headers = Files(work + "PG*.FAX");
    ASSERT_EQ(headers.size(), 1u);
    for (unsigned p = 1; p <= 2; ++p) {
        const vltest::Bitmap header = Decoded(work + headers[0], p, 196);
        EXPECT_GT(header.Black(0, 0, 1728, 98), 0) << "page " << p;
        EXPECT_EQ(header.Black(0, 98, 1728, header.height), 0) << "page " << p;
        const vltest::Bitmap sent = Decoded(calls[0].folder + "lettera.fax", p, 196);
        EXPECT_EQ(sent.height, 2156) << "page " << p;
        EXPECT_EQ(sent.Black(0, 0, 1728, 98), header.Black(0, 0, 1728, 98)) << "page " << p << ": the header line";
        EXPECT_EQ(sent.InkBands(), 15 + header.InkBands()) << "page " << p;
    }
    EXPECT_TRUE(WaitForProgramEnd("vlsend_steward.exe"));
}

TEST_F(SendPrinting, CoverAndHeaderPagesThatAFullWorkFolderCannotTakeFailTheSubmission)
{
    // A letter outside the work folder, which is a small volume of its own, filled.
    const std::string letter = dir.W("lettera.fax");
    {
        CFaxFile doc;
        ASSERT_TRUE(doc.Open(letter.c_str(), 1));
        SIZE res = {204, 98};
        doc.SetResolution(res);
        doc.SetFormats(CFaxFile::format1D);
        ASSERT_TRUE(doc.OpenPage(1, 1));
        int white[] = {0, 1728};
        for (int y = 0; y < 100; ++y)
            doc.WritePageLine(white, 1);
        ASSERT_TRUE(doc.ClosePage());
        ASSERT_TRUE(doc.Close());
    }
    vltest::SmallVolume volume(dir.win);
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    SetConfigString(CFGSTR_WORK_DIR, (volume.Path() + "\\").c_str(), 0);
    // The library's own text for a full disk, which its message shows.
    char diskFull[256] = {};
    ASSERT_GT(LoadStringA(GetModuleHandleA("VLUTIL32.dll"), VLERR_DISK_FULL, diskFull, sizeof diskFull), 0);
    const int before = QueuedTasks();

    // No room at all, and room for the start of the printer's output but not for all of it.
    const struct { int cover, header; unsigned leaveKiB; } cases[] = {{1, 0, 0}, {1, 0, 32}, {0, 1, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cover ? "cover page, " : "header pages, ") + std::to_string(c.leaveKiB) + " KiB");
        volume.Unfill();
        ASSERT_TRUE(volume.Fill(c.leaveKiB)) << volume.FreeBytes();
        PFAXTRANSACTION t = TransCreate();
        ASSERT_TRUE(TransAttachFile(t, letter.c_str(), 0, 0, 0));
        ASSERT_TRUE(TransAddRecipient(t, "5550151"));
        TransSetOption(t, 1, c.cover);
        TransSetOption(t, 3, c.header);
        vltest::MessageBoxRecorder boxes;
        EXPECT_LT(TransSubmitTask(t, NULL), 0);   // the transaction goes with its submission
        int told = 0;
        for (const auto& b : boxes.Boxes())
            told += b.text.find(diskFull) != std::string::npos;
        EXPECT_EQ(told, 1) << "the full disk is told once" << (boxes.Boxes().empty() ? "" : ": " + boxes.Boxes()[0].text);
        EXPECT_EQ(QueuedTasks(), before) << "nothing is submitted";
        for (const std::string& f : Files(volume.File("*.*")))
            EXPECT_TRUE(f == "." || f == ".." || f.rfind(".filler", 0) == 0) << f << " was left behind";
    }
}

TEST_F(SendPrinting, ACoverPageOnANearlyFullWorkFolderGoesOutWholeOrIsRefusedAsAFullDisk)
{
    // A work folder with less and less room, in steps finer than the printer's output of a
    // cover page: its PostScript first, then the fax document that takes its place. Each
    // submission either queues a task whose cover document is whole, or is refused as a full
    // disk with nothing queued and nothing left; never another failure.
    vltest::SmallVolume volume(dir.win, 2048);
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    SetConfigString(CFGSTR_WORK_DIR, (volume.Path() + "\\").c_str(), 0);
    char diskFull[256] = {};
    ASSERT_GT(LoadStringA(GetModuleHandleA("VLUTIL32.dll"), VLERR_DISK_FULL, diskFull, sizeof diskFull), 0);
    int queued = 0, refused = 0;
    for (unsigned leaveKiB = 384; leaveKiB >= 16; leaveKiB -= 16) {
        SCOPED_TRACE(std::to_string(leaveKiB) + " KiB free");
        volume.Unfill();
        ASSERT_TRUE(volume.Fill(leaveKiB)) << volume.FreeBytes();
        const std::vector<std::string> covers = Files(volume.File("CV*.FAX"));
        const int before = QueuedTasks();
        PFAXTRANSACTION t = TransCreate();
        ASSERT_TRUE(TransAddRecipient(t, "5550152"));
        TransSetOption(t, 1, 1);
        vltest::MessageBoxRecorder boxes;
        const int result = TransSubmitTask(t, NULL);
        std::string shown;
        for (const auto& b : boxes.Boxes())
            shown += b.text + "\n";
        if (result >= 0) {
            ++queued;
            EXPECT_TRUE(boxes.Boxes().empty()) << shown;
            EXPECT_EQ(QueuedTasks(), before + 1);
            std::vector<std::string> added;
            for (const std::string& f : Files(volume.File("CV*.FAX")))
                if (std::find(covers.begin(), covers.end(), f) == covers.end())
                    added.push_back(f);
            ASSERT_EQ(added.size(), 1u) << "the queued task's cover document";
            CFaxFile cover;
            ASSERT_TRUE(cover.Open(volume.File(added[0]).c_str(), 0)) << added[0];
            EXPECT_EQ(cover.GetPageCount(), 1) << added[0];
            cover.Close();
        } else {
            ++refused;
            ASSERT_EQ(boxes.Boxes().size(), 1u) << shown;
            EXPECT_NE(shown.find(diskFull), std::string::npos) << "the full disk is told: " << shown;
            EXPECT_EQ(QueuedTasks(), before) << "nothing is submitted";
            EXPECT_EQ(Files(volume.File("CV*.FAX")), covers) << "no cover document is left";
            EXPECT_TRUE(Files(volume.File("CV*.0*")).size() == covers.size()) << "no page file is left";
        }
    }
    EXPECT_GT(queued, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(SendPrinting, DocumentPrintedFromNotepadGoesThroughTheSendPromptToTheLine)
{
    const std::string outgoing = UseLineSteward();
    // The fax printer is the default printer; the send dialog of the printer's driver side is
    // the tests' stand-in.
    WriteProfileStringA("windows", "device", "Vellora Fax,Vellora Fax Driver,COM1:");
    SetEnvironmentVariableA("VL_FAXPRN_SEND_DIALOG", (ProgramFolder() + "vlsend_dialog.dll").c_str());
    const std::string text = dir.W("promemoria.txt");
    std::ofstream(text, std::ios::binary) << "Riunione alle dieci\r\nSala grande\r\nPortare i conti\r\n";
    // Started from the host's shell as a user would start it, with this test's environment,
    // which the printer's port hands on to the driver side (Wine's spooler runs the port with
    // the environment the printing program was started with).
    const char* loader = sizeof(void*) == 8 ? "/usr/lib/wine/wine64" : "/usr/lib/wine/wine";
    ASSERT_EQ(vltest::RunHost(dir, std::string(loader) + " notepad.exe /p '" + text + "' >/dev/null 2>&1 &"), 0);
    SetEnvironmentVariableA("VL_FAXPRN_SEND_DIALOG", NULL);

    // The user prints, then types the recipient into the send dialog and sends.
    bool sent = false;
    std::vector<Call> calls;
    // Notepad's print goes through the spooler, Ghostscript and the driver side before the
    // prompt shows: on a loaded machine that takes minutes, and the wait is for the call.
    for (const DWORD start = GetTickCount(); calls.empty() && GetTickCount() - start < kCallWait;) {
        Sleep(100);
        AnswerPrintDialogs();
        if (!sent) {
            for (HWND prompt : ForeignDialogs("Invia fax (prova)")) {
                HWND number = FindWindowExA(prompt, NULL, "EDIT", NULL);
                if (number && SendMessageA(number, WM_SETTEXT, 0, (LPARAM) "5550199")) {
                    PostMessageA(prompt, WM_COMMAND, IDOK, 0);
                    sent = true;
                }
            }
        }
        calls = Calls(outgoing);
    }
    CloseNotepadsOf("promemoria.txt");
    EXPECT_TRUE(sent) << "the send prompt opened";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("Number=5550199"), std::string::npos) << calls[0].text;
    EXPECT_NE(calls[0].text.find("Pages=1"), std::string::npos) << calls[0].text;
    // The page shows the three lines between notepad's header and footer.
    const std::vector<std::string> pages = Files(calls[0].folder + "*.001");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Decoded(calls[0].folder + pages[0].substr(0, pages[0].size() - 4) + ".FAX", 1, 196).InkBands(), 5);
    EXPECT_TRUE(WaitForProgramEnd("vlsend_steward.exe"));
}

}  // namespace
