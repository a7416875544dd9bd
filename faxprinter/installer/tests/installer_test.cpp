// The printer installer run as the product's setup runs it: a copy of the installer with the
// files it installs in a setup folder of its own, driven only by its command line, its
// message boxes read, pictured and answered; what it did is read back from the spooler
// (EnumPrinters, EnumPrinterDrivers, EnumMonitors, EnumPorts) and from the registry through
// Wine's own reg.exe. Each test installs a printer of its own name on the port HSIFAX:,
// which the tests' prefix binds to the fax printer's driver side.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>
#include <winspool.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "childprogram.h"
#include "faxpages.h"
#include "guitest.h"
#include "modalscript.h"

namespace {

const char kMonitorsKey[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\HSI Port";
const char kPrintersKey[] = "System\\CurrentControlSet\\Control\\Print\\Printers\\";
const char kDriversKey[] = "System\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\";
const char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kRunOnce[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kWineVersionKey[] = "Software\\Wine\\AppDefaults\\VLDRVSET.exe";

std::string ProgramFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string s = exe;
    return s.substr(0, s.find_last_of('\\'));
}

// The names a spooler enumeration lists at level 1 (each record begins with its name).
template <typename Info, typename Enum>
std::vector<std::string> Names(Enum enumerate)
{
    DWORD needed = 0, count = 0;
    enumerate(nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 1);
    std::vector<std::string> names;
    if (enumerate(buffer.data(), needed, &needed, &count))
        for (DWORD i = 0; i < count; ++i)
            names.push_back(reinterpret_cast<const Info*>(buffer.data())[i].pName);
    return names;
}

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return lstrcmpiA(n.c_str(), name.c_str()) == 0; });
}

std::vector<std::string> Printers()
{
    return Names<PRINTER_INFO_1A>([](BYTE* b, DWORD cb, DWORD* n, DWORD* c) {
        return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, b, cb, n, c);
    });
}
std::vector<std::string> Drivers()
{
    return Names<DRIVER_INFO_1A>([](BYTE* b, DWORD cb, DWORD* n, DWORD* c) {
        return EnumPrinterDriversA(nullptr, nullptr, 1, b, cb, n, c);
    });
}
std::vector<std::string> Monitors()
{
    return Names<MONITOR_INFO_1A>([](BYTE* b, DWORD cb, DWORD* n, DWORD* c) { return EnumMonitorsA(nullptr, 1, b, cb, n, c); });
}

// Runs a program to its end; its exit code, or -1.
int RunProgram(const std::string& commandLine, DWORD timeoutMs = 60000)
{
    std::string line = commandLine;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return -1;
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}

// Whether Wine's reg.exe finds the key under HKEY_LOCAL_MACHINE.
bool RegFinds(const std::string& key) { return RunProgram("reg.exe query \"HKLM\\" + key + "\"") == 0; }

struct Box { std::string caption, text; };

struct BoxFind { DWORD pid; std::vector<HWND> found; };

BOOL CALLBACK CollectBoxes(HWND w, LPARAM lp)
{
    BoxFind* f = reinterpret_cast<BoxFind*>(lp);
    DWORD pid = 0;
    char cls[16] = {};
    GetWindowThreadProcessId(w, &pid);
    GetClassNameA(w, cls, sizeof cls);
    if (pid == f->pid && IsWindowVisible(w) && strcmp(cls, "#32770") == 0)
        f->found.push_back(w);
    return TRUE;
}

// One run of the installer: its message boxes in the order they came, each pictured (when
// VL_SHOT_DIR names a folder) and answered with OK.
struct InstallerRun
{
    bool ended = false;
    std::vector<Box> boxes;
    std::string Texts() const
    {
        std::string all;
        for (const Box& b : boxes)
            all += "[" + b.caption + "] " + b.text + "\n";
        return all;
    }
};

int g_shot = 0;

InstallerRun RunInstaller(const std::string& exe, const std::string& arguments)
{
    InstallerRun run;
    std::string line = "\"" + exe + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "cannot start " << line << " (error " << GetLastError() << ")";
        return run;
    }
    std::vector<HWND> answered;
    for (int i = 0; i < 1200; ++i) {
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) {
            run.ended = true;
            break;
        }
        BoxFind find = {pi.dwProcessId, {}};
        EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&find));
        for (HWND box : find.found) {
            if (std::find(answered.begin(), answered.end(), box) != answered.end())
                continue;
            answered.push_back(box);
            char caption[256] = {}, text[1024] = {};
            GetWindowTextA(box, caption, sizeof caption);
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            run.boxes.push_back({caption, text});
            vltest::ModalScript::Shot(box, ("installer-box-" + std::to_string(++g_shot)).c_str());
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    if (!run.ended)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

// Wine's notepad prints from its command line after the user's OK in its Print dialog; it
// stays open afterwards, so its windows that show the file are closed.
struct ForeignFind { const char* title; const char* cls; std::vector<HWND> found; };

BOOL CALLBACK CollectForeign(HWND w, LPARAM lp)
{
    ForeignFind* f = reinterpret_cast<ForeignFind*>(lp);
    DWORD pid = 0;
    char cls[32] = {}, text[256] = {};
    GetWindowThreadProcessId(w, &pid);
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    if (pid != GetCurrentProcessId() && lstrcmpiA(cls, f->cls) == 0 && strstr(text, f->title))
        f->found.push_back(w);
    return TRUE;
}

std::vector<HWND> ForeignWindows(const char* cls, const char* title)
{
    ForeignFind find = {title, cls, {}};
    EnumWindows(CollectForeign, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Whether the spooler lists the port HSIFAX: of the monitor "HSI Port".
bool PortOfMonitor()
{
    DWORD needed = 0, count = 0;
    EnumPortsA(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> ports(needed + 1);
    if (!EnumPortsA(nullptr, 2, ports.data(), needed, &needed, &count))
        return false;
    for (DWORD i = 0; i < count; ++i) {
        const PORT_INFO_2A* port = reinterpret_cast<const PORT_INFO_2A*>(ports.data()) + i;
        if (strcmp(port->pPortName, "HSIFAX:") == 0 && port->pMonitorName && strcmp(port->pMonitorName, "HSI Port") == 0)
            return true;
    }
    return false;
}

bool NotepadRuns() { return vltest::RunningProcess("notepad.exe") != 0; }

std::string ReadValue(const std::string& key, const char* name)
{
    char value[2048] = {};
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "<none>";
    return value;
}

void WriteValue(const std::string& key, const char* name, const std::string& value)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), DWORD(value.size() + 1));
    RegCloseKey(k);
}

// The Wine version the installer sees, for its run of a test ("win98", "nt351"...).
struct WineVersion
{
    explicit WineVersion(const char* version)
    {
        HKEY k;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kWineVersionKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(k, "Version", 0, REG_SZ, (const BYTE*)version, DWORD(strlen(version) + 1));
            RegCloseKey(k);
        }
    }
    ~WineVersion() { SHDeleteKeyA(HKEY_CURRENT_USER, kWineVersionKey); }
};

// The printers of the prefix that the installer put there (their driver's data file is the
// installer's). They share the driver files and the monitor with the printers the tests install
// and remove, so they are removed while the tests run and installed again when they are done.
std::vector<std::string> InstalledFaxPrinters()
{
    std::vector<std::string> names;
    for (const std::string& name : Printers()) {
        HANDLE h = nullptr;
        if (name.rfind("VL Setup ", 0) == 0 || !OpenPrinterA((LPSTR)name.c_str(), &h, nullptr))
            continue;
        DWORD needed = 0;
        GetPrinterDriverA(h, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed + 1);
        if (needed && GetPrinterDriverA(h, nullptr, 2, buffer.data(), needed, &needed) &&
            lstrcmpiA(PathFindFileNameA(reinterpret_cast<DRIVER_INFO_2A*>(buffer.data())->pDataFile), "vlprnl45.dat") == 0)
            names.push_back(name);
        ClosePrinter(h);
    }
    return names;
}

// A file some process holds open or mapped, so that it cannot be taken for deletion alone.
bool FileInUse(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED;
    CloseHandle(h);
    return false;
}

class Installer : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_restore = InstalledFaxPrinters();
        for (const std::string& name : s_restore)
            RunInstaller(ProgramFolder() + "\\VLDRVSET.exe", "2 '" + name + "'");
    }
    static void TearDownTestSuite()
    {
        for (const std::string& name : s_restore)
            RunInstaller(ProgramFolder() + "\\VLDRVSET.exe", "3 '" + name + "'");
    }
    static inline std::vector<std::string> s_restore;

protected:
    void SetUp() override
    {
        const std::string bin = ProgramFolder();
        folder = setup.win + "\\Setup Folder";
        CreateDirectoryA(folder.c_str(), nullptr);
        for (const char* file : {"VLDRVSET.exe", "VLPROD32.dll", "vlprnt45.dll", "vlprnt45.drv", "vlprnl45.dat", "vlprmn45.dll"})
            ASSERT_TRUE(CopyFileA((bin + "\\" + file).c_str(), (folder + "\\" + file).c_str(), FALSE)) << file;
        ASSERT_TRUE(CopyFileA((bin + "\\VLPRUI45.dll").c_str(), (folder + "\\vlprui45.dll").c_str(), FALSE));
        exe = folder + "\\VLDRVSET.exe";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        printer = std::string("VL Setup ") + info->name();
        printer.resize(std::min<size_t>(printer.size(), 60));
        key = "VlSetupTest" + std::to_string(GetCurrentProcessId());
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallRoot + key).c_str());
        DeleteRunOnce();
    }
    void TearDown() override
    {
        RunInstaller(exe, "2 '" + printer + "'");
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallRoot + key).c_str());
        DeleteRunOnce();
    }
    static void DeleteRunOnce()
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnce, 0, KEY_SET_VALUE, &k) == ERROR_SUCCESS) {
            RegDeleteValueA(k, "VLDRVSET");
            RegCloseKey(k);
        }
    }
    bool Installed() const { return Listed(Printers(), printer) && Listed(Drivers(), printer) && Listed(Monitors(), "HSI Port"); }

    vltest::HostDir setup{"vldrvset"};
    std::string folder, exe, printer, key;
};

TEST_F(Installer, InstallsTheFaxPrinterOnItsPortAndRemovesItAgain)
{
    const InstallerRun install = RunInstaller(exe, "3 '  " + printer + "  '");
    ASSERT_TRUE(install.ended);
    EXPECT_TRUE(install.boxes.empty()) << install.Texts();
    ASSERT_TRUE(Installed());

    // The printer on the port, its driver with the files copied from the setup folder.
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA((LPSTR)printer.c_str(), &h, nullptr));
    DWORD needed = 0;
    GetPrinterA(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed + 1);
    ASSERT_TRUE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
    const PRINTER_INFO_2A* pi = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    EXPECT_STREQ(pi->pPortName, "HSIFAX:");
    EXPECT_STREQ(pi->pDriverName, printer.c_str());
    EXPECT_STREQ(pi->pPrintProcessor, "winprint");
    EXPECT_TRUE(pi->Attributes & PRINTER_ATTRIBUTE_DIRECT);
    GetPrinterDriverA(h, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> driver(needed + 1);
    ASSERT_TRUE(GetPrinterDriverA(h, nullptr, 3, driver.data(), needed, &needed));
    const DRIVER_INFO_3A* di = reinterpret_cast<const DRIVER_INFO_3A*>(driver.data());
    const std::vector<std::pair<const char*, const char*>> files = {
        {di->pDriverPath, "vlprnt45.dll"}, {di->pDataFile, "vlprnl45.dat"}, {di->pConfigFile, "vlprui45.dll"}};
    for (const auto& [path, name] : files) {
        EXPECT_STRCASEEQ(PathFindFileNameA(path), name);
        EXPECT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES) << path;
    }
    ClosePrinter(h);
    EXPECT_TRUE(PortOfMonitor()) << "HSIFAX: of the monitor HSI Port";
    EXPECT_TRUE(RegFinds(kPrintersKey + printer));
    EXPECT_TRUE(RegFinds(kDriversKey + printer));
    EXPECT_TRUE(RegFinds(kMonitorsKey));

    const InstallerRun remove = RunInstaller(exe, "2 '" + printer + "'");
    ASSERT_TRUE(remove.ended);
    EXPECT_TRUE(remove.boxes.empty()) << remove.Texts();
    EXPECT_FALSE(Listed(Printers(), printer));
    EXPECT_FALSE(Listed(Drivers(), printer));
    EXPECT_FALSE(Listed(Monitors(), "HSI Port"));
    EXPECT_FALSE(PortOfMonitor()) << "the monitor's port is gone with it";
    EXPECT_FALSE(RegFinds(kPrintersKey + printer));
    EXPECT_FALSE(RegFinds(kDriversKey + printer));
    EXPECT_FALSE(RegFinds(kMonitorsKey));
    // The driver and its data go with the driver. The user-interface library is left out: the
    // spooler loads it into whoever asks for the printer's settings, and the system keeps a
    // driver file in use until it is let go.
    for (const auto& [path, name] : files)
        if (lstrcmpiA(name, "vlprui45.dll") != 0)
            EXPECT_TRUE(GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || FileInUse(path)) << path;
}

// A program prints to the installed printer through its port, and the fax printer's driver
// side writes the pages as a fax document, which fax2tiff decodes.
TEST_F(Installer, ProgramPrintsToTheInstalledPrinterAndAFaxDocumentComesOut)
{
    const InstallerRun install = RunInstaller(exe, "3 '" + printer + "'");
    ASSERT_TRUE(install.boxes.empty()) << install.Texts();
    char saved[256] = {};
    GetProfileStringA("windows", "device", "", saved, sizeof saved);
    WriteProfileStringA("windows", "device", (printer + ",winspool,HSIFAX:").c_str());
    const std::string text = setup.W("appunti.txt"), output = setup.W("appunti.fax");
    std::ofstream(text, std::ios::binary) << "Prima riga\r\nSeconda riga\r\nTerza riga\r\n";
    // The driver side writes a job that names its output file there (the printer's port runs
    // with the printing program's environment).
    const char* loader = sizeof(void*) == 8 ? "/usr/lib/wine/wine64" : "/usr/lib/wine/wine";
    ASSERT_EQ(vltest::RunHost(setup, "VL_FAX_OUTPUT='" + output + "' VL_FAX_RESOLUTION=1 VL_FAX_FORMATS=1 " + loader +
                                         " notepad.exe /p '" + text + "' >/dev/null 2>&1 &"), 0);
    LONGLONG size = -1;
    for (int i = 0; i < 600; ++i) {
        Sleep(100);
        for (HWND w : ForeignWindows("#32770", "Print"))
            PostMessageA(w, WM_COMMAND, IDOK, 0);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(output.c_str(), GetFileExInfoStandard, &data)) {
            const LONGLONG now = (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            if (now > 0 && now == size)
                break;
            size = now;
        }
    }
    for (int i = 0; i < 100; ++i) {
        const std::vector<HWND> open = ForeignWindows("Notepad", "appunti");
        if (open.empty())
            break;
        for (HWND w : open)
            PostMessageA(w, WM_CLOSE, 0, 0);
        Sleep(50);
    }
    // Notepad holds the printer's driver library while it runs: it is gone before the printer
    // is removed.
    for (int i = 0; i < 300 && NotepadRuns(); ++i)
        Sleep(100);
    WriteProfileStringA("windows", "device", saved[0] ? saved : nullptr);
    ASSERT_GT(size, 0) << "no fax document came out";
    vltest::Bitmap page;
    std::string report;
    ASSERT_TRUE(vltest::DecodeWithFax2Tiff(setup, output, 1, 196, page, &report)) << report;
    EXPECT_EQ(page.width, 1728);
    // The three lines between notepad's header and footer.
    EXPECT_EQ(page.InkBands(), 5);
}

// Windows 95/98 (Wine's version setting for the installer): the first run removes the printer
// and writes the second stage into RunOnce; that command, run as written, installs it.
TEST_F(Installer, FirstRunOnWindows98WritesASecondStageThatInstalls)
{
    // The second stage runs on Windows 98 again, or on Windows NT after an upgrade.
    struct Case { std::string args, stage; bool secondOn98; };
    const std::vector<Case> cases = {
        {"3 '" + printer + "'", "\"" + exe + "\" /X '" + printer + "'", true},
        {"1 '" + printer + "' '" + key + "'", "\"" + exe + "\" /D '" + printer + "' '" + key + "'", false},
    };
    WriteValue(kUninstallRoot + key, "UninstallString", "\"C:\\windows\\system32\\cmd.exe\" /c exit");
    for (const Case& c : cases) {
        ASSERT_TRUE(RunInstaller(exe, "3 '" + printer + "'").ended);
        ASSERT_TRUE(Listed(Printers(), printer));
        {
            WineVersion win98("win98");
            const InstallerRun first = RunInstaller(exe, c.args);
            ASSERT_TRUE(first.ended);
            EXPECT_TRUE(first.boxes.empty()) << first.Texts();
        }
        EXPECT_FALSE(Listed(Printers(), printer)) << c.args << ": the first stage removes the printer";
        const std::string stage = ReadValue(kRunOnce, "VLDRVSET");
        EXPECT_EQ(stage, c.stage);
        // Run as Windows runs a RunOnce entry: the command line as it stands.
        {
            std::unique_ptr<WineVersion> win98(c.secondOn98 ? new WineVersion("win98") : nullptr);
            std::string line = stage;
            STARTUPINFOA si = {};
            si.cb = sizeof si;
            PROCESS_INFORMATION pi = {};
            ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << stage << ": system error " << GetLastError();
            ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        EXPECT_TRUE(Listed(Printers(), printer) && Listed(Drivers(), printer)) << stage;
        if (!c.secondOn98)
            EXPECT_TRUE(Listed(Monitors(), "HSI Port")) << stage;
        DeleteRunOnce();
    }
}

// Action 1 hooks the product's Uninstall entry once; the entry it writes, run as written,
// removes the printer and then runs the product's own uninstaller and waits for it.
TEST_F(Installer, UninstallEntryIsHookedOnceAndRunsTheOldUninstallerAfterTheRemoval)
{
    const std::string done = setup.W("Setup Folder\\old uninstaller ran.txt");
    const std::string old = "\"C:\\windows\\system32\\cmd.exe\" /c echo ran>\"" + done + "\"";
    const std::string entry = kUninstallRoot + key;
    WriteValue(entry, "UninstallString", old);
    const std::string args = "1 '" + printer + "' '" + key + "'";
    InstallerRun run = RunInstaller(exe, args);
    ASSERT_TRUE(run.boxes.empty()) << run.Texts();
    const std::string hooked = "\"" + exe + "\" 0 '" + printer + "' '" + key + "'";
    EXPECT_EQ(ReadValue(entry, "UninstallString"), hooked);
    EXPECT_EQ(ReadValue(entry, "OldUninstall"), old);
    EXPECT_EQ(ReadValue(entry, "CleanupRegistryPath"), "Software\\Halvern Systems\\Vellora Liaison\\4.5\\");
    run = RunInstaller(exe, args);
    ASSERT_TRUE(run.boxes.empty()) << run.Texts();
    EXPECT_EQ(ReadValue(entry, "UninstallString"), hooked) << "hooked once";
    EXPECT_EQ(ReadValue(entry, "OldUninstall"), old) << "the product's first uninstaller stays";

    // A long uninstall command is read whole.
    const std::string longOld = old + std::string(600, ' ');
    WriteValue(entry, "OldUninstall", longOld);
    ASSERT_TRUE(Installed());
    std::string line = hooked;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << GetLastError() << " " << line;
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_FALSE(Listed(Printers(), printer));
    EXPECT_FALSE(Listed(Monitors(), "HSI Port"));
    EXPECT_NE(GetFileAttributesA(done.c_str()), INVALID_FILE_ATTRIBUTES) << "the old uninstaller ran before the installer ended";
}

// The messages of the follow-up steps, and of the systems the installer refuses (the
// follow-up step runs all the same).
TEST_F(Installer, FollowUpAndSystemFailuresShowTheirMessages)
{
    const std::string entry = kUninstallRoot + key;
    struct Case { const char* version; std::string args; std::function<void()> prepare; std::vector<std::string> texts; };
    const std::string p = "'" + printer + "' '" + key + "'";
    const std::vector<Case> cases = {
        {nullptr, "1 " + p, [] {}, {"Can't open key with uninstall info"}},
        {nullptr, "1 " + p, [&] { WriteValue(entry, "DisplayName", "Vellora"); }, {"Can't read key with uninstall info"}},
        {nullptr, "0 " + p, [&] { SHDeleteKeyA(HKEY_LOCAL_MACHINE, entry.c_str()); }, {"Can't open key with uninstall info"}},
        {nullptr, "0 " + p, [&] { WriteValue(entry, "DisplayName", "Vellora"); }, {"Can't read key with uninstall info"}},
        {nullptr, "0 " + p, [&] { WriteValue(entry, "OldUninstall", "\"C:\\No Such Folder\\uninst.exe\""); },
         {"Can't complete final step of uninstallation."}},
        {"nt351", "2 '" + printer + "'", [] {},
         {"Cannot install printer driver because your version of Microsoft Windows NT is not 4.x"}},
        {"win31", "1 " + p, [&] { SHDeleteKeyA(HKEY_LOCAL_MACHINE, entry.c_str()); },
         {"Cannot install because your OS is not Win95 nor WinNT", "Can't open key with uninstall info"}},
    };
    for (const Case& c : cases) {
        c.prepare();
        InstallerRun run;
        {
            std::unique_ptr<WineVersion> version(c.version ? new WineVersion(c.version) : nullptr);
            run = RunInstaller(exe, c.args);
        }
        ASSERT_TRUE(run.ended) << c.args;
        ASSERT_EQ(run.boxes.size(), c.texts.size()) << c.args << "\n" << run.Texts();
        const bool install = c.args[0] == '1' || c.args[0] == '3';
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(run.boxes[i].text, c.texts[i]) << c.args;
            EXPECT_EQ(run.boxes[i].caption, install ? "Vellora Printer Installation " : "Vellora Printer Uninstallation ");
        }
    }
}

// Command lines that the installer does not take end it at once, without a word and without
// touching the printer.
TEST_F(Installer, BadCommandLinesEndSilently)
{
    ASSERT_TRUE(RunInstaller(exe, "3 '" + printer + "'").ended);
    ASSERT_TRUE(Installed());
    const std::string p = "'" + printer + "'";
    const std::string tooLong(100, 'x');
    const std::vector<std::string> lines = {"", "2", "4 " + p, "/Q " + p, "/ " + p, "2 '" + printer,
                                    "0 " + p, "1 " + p, "/D " + p, "2 ''", "2 '   '", "2 '" + tooLong + "'", "x " + p};
    for (const std::string& args : lines) {
        const InstallerRun run = RunInstaller(exe, args);
        EXPECT_TRUE(run.ended) << args;
        EXPECT_TRUE(run.boxes.empty()) << args << ": " << run.Texts();
        EXPECT_TRUE(Installed()) << args;
    }
}

TEST_F(Installer, WithoutTheProductLibraryBesideItEndsSilently)
{
    // The library stays on the program search path (the build's folder): only the one in
    // the installer's own folder counts.
    ASSERT_TRUE(DeleteFileA((folder + "\\VLPROD32.dll").c_str()));
    const InstallerRun run = RunInstaller(exe, "3 '" + printer + "'");
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty()) << run.Texts();
    EXPECT_FALSE(Listed(Printers(), printer));
}

// A second copy started while one runs does nothing; a mark left by a run that died does
// not keep the next one from working.
TEST_F(Installer, SecondInstanceEndsSilentlyAndAStaleMarkDoesNotStopIt)
{
    HANDLE running = CreateMutexA(nullptr, TRUE, "VLDRVSET.InFactNotTooMuchUniqueString");
    ASSERT_NE(running, (HANDLE)NULL);
    InstallerRun run = RunInstaller(exe, "3 '" + printer + "'");
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty()) << run.Texts();
    EXPECT_FALSE(Listed(Printers(), printer));
    CloseHandle(running);

    const ATOM stale = GlobalAddAtomA("InFactNotTooMuchUniqueString");
    GlobalAddAtomA("InFactNotTooMuchUniqueString");
    run = RunInstaller(exe, "3 '" + printer + "'");
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(Installed());
    EXPECT_EQ(GlobalFindAtomA("InFactNotTooMuchUniqueString"), 0) << "the mark is gone with the run";
    (void)stale;
}

// Each step that fails shows its message and the others still run: the copies of the missing
// driver files fail one by one, and the driver and the printer are still added (Wine's
// spooler finds the driver's files on its own search path).
TEST_F(Installer, EachFailedStepShowsItsMessageAndTheRestRun)
{
    const std::vector<std::string> missing = {"vlprnt45.dll", "vlprui45.dll", "vlprnl45.dat"};
    for (const std::string& file : missing)
        ASSERT_TRUE(DeleteFileA((folder + "\\" + file).c_str()));
    const InstallerRun run = RunInstaller(exe, "3 '" + printer + "'");
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.boxes.size(), missing.size()) << run.Texts();
    char driverFolder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, (BYTE*)driverFolder, sizeof driverFolder, &needed));
    for (size_t i = 0; i < missing.size(); ++i) {
        EXPECT_EQ(run.boxes[i].caption, "Vellora Printer Installation ");
        EXPECT_EQ(run.boxes[i].text, "Error in copying file from: " + folder + "\\" + missing[i] + " to: " + driverFolder +
                                         "\\" + missing[i]);
    }
    EXPECT_TRUE(Listed(Monitors(), "HSI Port")) << "the monitor's step ran";
    EXPECT_TRUE(Listed(Printers(), printer)) << "the printer's step ran";
}

}  // namespace
