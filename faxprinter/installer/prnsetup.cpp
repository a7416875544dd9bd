// The printer installer's run: one action of the command line, its follow-up step, and a
// message box for each step that fails while the remaining steps still run.
#include "prnsetup.h"

#include <winspool.h>

#include <tchar.h>

#include <cstddef>
#include <string>
#include <vector>

#include "resource.h"

namespace {

// Held while the installer runs. A crashed run cannot remove it, so it is only believed
// while the mutex beside it, which the system releases with the process, is held as well.
const TCHAR kInstanceAtom[] = _T("InFactNotTooMuchUniqueString");
const TCHAR kInstanceMutex[] = _T("VLDRVSET.InFactNotTooMuchUniqueString");

const TCHAR kProductLibrary[] = _T("VLPROD32.dll");
const UINT kProductName = 1;
const UINT kProductRegistryPath = 6;

const TCHAR kRunOnceKey[] = _T("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
const TCHAR kUninstallKey[] = _T("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const TCHAR kUninstallString[] = _T("UninstallString");
const TCHAR kOldUninstall[] = _T("OldUninstall");
const TCHAR kCleanupRegistryPath[] = _T("CleanupRegistryPath");

// The spooler environment of this build's drivers: a 64-bit spooler serves only drivers of
// its own environment.
#ifdef _WIN64
const TCHAR kEnvironmentNT[] = _T("Windows x64");
#else
const TCHAR kEnvironmentNT[] = _T("Windows NT x86");
#endif
const TCHAR kEnvironment9x[] = _T("Windows 4.0");
const TCHAR kDriverFileNT[] = _T("vlprnt45.dll");
const TCHAR kConfigFileNT[] = _T("vlprui45.dll");
const TCHAR kDataFileNT[] = _T("vlprnl45.dat");
const TCHAR kDriverFile9x[] = _T("vlprnt45.drv");
const TCHAR kMonitorName[] = _T("HSI Port");
const TCHAR kMonitorFile[] = _T("vlprmn45.dll");
const TCHAR kPortName[] = _T("HSIFAX:");
const TCHAR kPrintProcessor[] = _T("winprint");
const TCHAR kDataType[] = _T("RAW");

// The size field of the device mode handed to AddPrinter: the public part of the ANSI
// device mode of Windows NT 4.0 and Windows 95.
const WORD kDevModeSize = 156;

BOOL IsBlank(TCHAR c) { return c == _T(' ') || c == _T('\t'); }

// A REG_SZ or REG_EXPAND_SZ value of any length; FALSE when it is missing or of another type.
BOOL ReadTextValue(HKEY hKey, LPCTSTR lpszName, CString& strValue)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(hKey, lpszName, NULL, &type, NULL, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return FALSE;
    for (;;) {
        std::vector<BYTE> buffer(size + 2 * sizeof(TCHAR));
        DWORD got = size;
        const LONG r = RegQueryValueEx(hKey, lpszName, NULL, &type, buffer.data(), &got);
        if (r == ERROR_MORE_DATA) {
            size = got;
            continue;
        }
        if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return FALSE;
        // The stored text need not end in a zero: the buffer's two extra zeros end it.
        strValue = CString((LPCTSTR)buffer.data(), int(_tcsnlen((LPCTSTR)buffer.data(), got / sizeof(TCHAR))));
        return TRUE;
    }
}

BOOL WriteTextValue(HKEY hKey, LPCTSTR lpszName, const CString& strValue)
{
    return RegSetValueEx(hKey, lpszName, 0, REG_SZ, (const BYTE*)(LPCTSTR)strValue,
                         DWORD((strValue.GetLength() + 1) * sizeof(TCHAR))) == ERROR_SUCCESS;
}

CString ModulePath()
{
    for (DWORD size = MAX_PATH;; size *= 2) {
        CString path;
        const DWORD n = GetModuleFileName(NULL, path.GetBuffer(int(size)), size);
        path.ReleaseBuffer(n < size ? int(n) : 0);
        if (n == 0 || n < size)
            return path;
    }
}

// The names of the records an enumeration of the spooler returns at level 1; each record
// begins with its name. FALSE when the spooler cannot list them.
template <typename Info, typename Enum>
BOOL EnumNames(Enum enumerate, std::vector<CString>& names)
{
    DWORD needed = 0, count = 0;
    enumerate(NULL, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!enumerate(buffer.data(), needed, &needed, &count))
        return needed == 0 && GetLastError() != ERROR_INSUFFICIENT_BUFFER;
    const Info* info = reinterpret_cast<const Info*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        names.push_back(info[i].pName ? info[i].pName : _T(""));
    return TRUE;
}

BOOL HasName(const std::vector<CString>& names, const CString& name)
{
    for (const CString& n : names)
        if (n.CompareNoCase(name) == 0)
            return TRUE;
    return FALSE;
}

} // namespace

CPrinterSetupApp theApp;

CPrinterSetupApp::CPrinterSetupApp()
    : m_cAction(0), m_bInstall(FALSE), m_bSecondStage(FALSE), m_bHookUninstall(FALSE),
      m_bChainUninstall(FALSE), m_bWin9x(FALSE), m_bWinNT(FALSE), m_bRefused(FALSE),
      m_hInstanceMutex(NULL), m_atomInstance(0)
{
}

BOOL CPrinterSetupApp::InitInstance()
{
    if (!TakeInstanceMark())
        return FALSE;
    m_strInstallerPath = ModulePath();
    const int slash = m_strInstallerPath.ReverseFind(_T('\\'));
    m_strInstallerFolder = slash >= 0 ? m_strInstallerPath.Left(slash) : CString();
    if (!LoadProductStrings() || !ParseCommandLine(m_lpCmdLine))
        return FALSE;

    CString strPart;
    strPart.LoadString(m_bInstall ? IDS_INSTALL_CAPTION : IDS_UNINSTALL_CAPTION);
    m_strCaption.Format(_T("%s %s "), (LPCTSTR)m_strProductName, (LPCTSTR)strPart);

    CheckSystem();
    if (!m_bRefused)
        Run();
    // The follow-up step is done also when the system was refused.
    if (m_bHookUninstall)
        HookUninstall();
    else if (m_bChainUninstall)
        RunOldUninstaller();
    return FALSE;
}

int CPrinterSetupApp::ExitInstance()
{
    DropInstanceMark();
    CWinApp::ExitInstance();
    return 0;
}

BOOL CPrinterSetupApp::TakeInstanceMark()
{
    m_hInstanceMutex = CreateMutex(NULL, TRUE, kInstanceMutex);
    if (m_hInstanceMutex == NULL)
        return FALSE;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = NULL;
        return FALSE;
    }
    // No other installer runs: an atom found now was left by a run that ended without
    // removing it (each add of an atom counts, so it is deleted until it is gone).
    for (int i = 0; i < 0x10000; ++i) {
        const ATOM stale = GlobalFindAtom(kInstanceAtom);
        if (stale == 0)
            break;
        GlobalDeleteAtom(stale);
    }
    m_atomInstance = GlobalAddAtom(kInstanceAtom);
    return TRUE;
}

void CPrinterSetupApp::DropInstanceMark()
{
    if (m_atomInstance != 0) {
        GlobalDeleteAtom(m_atomInstance);
        m_atomInstance = 0;
    }
    if (m_hInstanceMutex != NULL) {
        ReleaseMutex(m_hInstanceMutex);
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = NULL;
    }
}

BOOL CPrinterSetupApp::LoadProductStrings()
{
    // Only from the installer's own folder: the installer runs with the administrator's
    // rights, and a library of that name elsewhere on the search path must not be loaded.
    // Only its string table is read, so it is mapped as data and none of its code runs.
    const CString path = m_strInstallerFolder + _T("\\") + kProductLibrary;
    HMODULE hLibrary = LoadLibraryEx(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (hLibrary == NULL)
        return FALSE;
    TCHAR text[kMaxName + 1];
    m_strProductName = LoadString(hLibrary, kProductName, text, kMaxName + 1) > 0 ? text : _T("");
    m_strProductRegistryPath = LoadString(hLibrary, kProductRegistryPath, text, kMaxName + 1) > 0 ? text : _T("");
    FreeLibrary(hLibrary);
    return TRUE;
}

BOOL CPrinterSetupApp::ParseCommandLine(LPCTSTR lpszCmdLine)
{
    if (lpszCmdLine == NULL)
        return FALSE;
    LPCTSTR quote = _tcschr(lpszCmdLine, _T('\''));
    if (quote == NULL)
        return FALSE;
    LPCTSTR p = lpszCmdLine;
    while (p < quote && IsBlank(*p))
        ++p;
    if (p == quote)
        return FALSE;
    TCHAR action = *p;
    if (action == _T('/')) {
        action = p + 1 < quote ? TCHAR(_totupper(p[1])) : 0;
        if (action != _T('D') && action != _T('X'))
            return FALSE;
    } else if (action < _T('0') || action > _T('3')) {
        return FALSE;
    }

    // The names, each between single quotes, with the blanks inside the quotes removed.
    CString names[2];
    int count = 0;
    p = quote;
    while (count < 2 && *p == _T('\'')) {
        LPCTSTR end = _tcschr(p + 1, _T('\''));
        if (end == NULL)
            return FALSE;
        LPCTSTR first = p + 1, last = end;
        while (first < last && IsBlank(*first))
            ++first;
        while (last > first && IsBlank(last[-1]))
            --last;
        if (last - first > kMaxName)
            return FALSE;
        names[count++] = CString(first, int(last - first));
        for (p = end + 1; IsBlank(*p); ++p) {
        }
    }
    const BOOL bTwoNames = action == _T('0') || action == _T('1') || action == _T('D');
    if (names[0].IsEmpty() || (bTwoNames && (count < 2 || names[1].IsEmpty())))
        return FALSE;

    m_cAction = action;
    m_strPrinter = names[0];
    m_strUninstallKey = bTwoNames ? names[1] : CString();
    m_bInstall = action == _T('1') || action == _T('3') || action == _T('D') || action == _T('X');
    m_bSecondStage = action == _T('D') || action == _T('X');
    m_bHookUninstall = action == _T('1');
    m_bChainUninstall = action == _T('0');
    return TRUE;
}

void CPrinterSetupApp::CheckSystem()
{
    OSVERSIONINFO version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionEx(&version);
#pragma GCC diagnostic pop
    m_bWinNT = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    m_bWin9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    UINT nIDMessage = 0;
    if (m_bWinNT && !IsAdministrator())
        nIDMessage = m_bInstall ? IDS_NO_ADMIN_INSTALL : IDS_NO_ADMIN_UNINSTALL;
    else if (m_bWinNT && version.dwMajorVersion < 4)
        nIDMessage = IDS_OLD_NT;
    else if (m_bWin9x && version.dwMajorVersion < 4)
        nIDMessage = IDS_OLD_WIN95;
    else if (!m_bWinNT && !m_bWin9x)
        nIDMessage = IDS_UNKNOWN_SYSTEM;
    if (nIDMessage != 0) {
        ShowMessage(nIDMessage);
        m_bRefused = TRUE;
    }
}

BOOL CPrinterSetupApp::IsAdministrator()
{
    HANDLE hToken = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return FALSE;
    // The groups of the token, as large as they are.
    DWORD needed = 0;
    GetTokenInformation(hToken, TokenGroups, NULL, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    BOOL bAdmin = FALSE;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = NULL;
    if (needed && GetTokenInformation(hToken, TokenGroups, buffer.data(), needed, &needed) &&
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins)) {
        const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
        for (DWORD i = 0; i < groups->GroupCount && !bAdmin; ++i)
            bAdmin = EqualSid(groups->Groups[i].Sid, admins);
        FreeSid(admins);
    }
    CloseHandle(hToken);
    return bAdmin;
}

int CPrinterSetupApp::Run()
{
    if (m_bWinNT) {
        m_strEnvironment = kEnvironmentNT;
        m_strDriverFile = kDriverFileNT;
        m_strConfigFile = kConfigFileNT;
        m_strDataFile = kDataFileNT;
        m_strMonitorName = kMonitorName;
        m_strMonitorFile = kMonitorFile;
    } else {
        m_strEnvironment = kEnvironment9x;
        m_strDriverFile = m_strConfigFile = m_strDataFile = kDriverFile9x;
    }
    TCHAR folder[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectory(folder, MAX_PATH);
    m_strSystemFolder = n > 0 && n < MAX_PATH ? folder : _T("");
    DWORD needed = 0;
    GetPrinterDriverDirectory(NULL, (LPTSTR)(LPCTSTR)m_strEnvironment, 1, NULL, 0, &needed);
    std::vector<BYTE> buffer(needed + sizeof(TCHAR));
    if (needed && GetPrinterDriverDirectory(NULL, (LPTSTR)(LPCTSTR)m_strEnvironment, 1, buffer.data(), needed, &needed))
        m_strDriverFolder = (LPCTSTR)buffer.data();

    if (m_bInstall) {
        if (m_bWinNT) {
            InstallNT();
        } else if (!m_bSecondStage) {
            InstallWin9x();
        } else {
            RemoveWin9x();
            AddWin9xDriver();
            AddWin9xPrinter();
        }
    } else if (m_bWinNT) {
        RemoveNT();
    } else {
        RemoveWin9x();
    }
    return 0;
}

void CPrinterSetupApp::RemovePrinterAndDriver()
{
    std::vector<CString> printers;
    EnumNames<PRINTER_INFO_1>([](BYTE* b, DWORD cb, DWORD* need, DWORD* got) {
        return EnumPrinters(PRINTER_ENUM_LOCAL, NULL, 1, b, cb, need, got);
    }, printers);
    if (HasName(printers, m_strPrinter)) {
        PRINTER_DEFAULTS defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
        HANDLE hPrinter = NULL;
        if (OpenPrinter((LPTSTR)(LPCTSTR)m_strPrinter, &hPrinter, &defaults)) {
            DeletePrinter(hPrinter);
            ClosePrinter(hPrinter);
        }
    }
    std::vector<CString> drivers;
    LPTSTR env = (LPTSTR)(LPCTSTR)m_strEnvironment;
    EnumNames<DRIVER_INFO_1>([env](BYTE* b, DWORD cb, DWORD* need, DWORD* got) {
        return EnumPrinterDrivers(NULL, env, 1, b, cb, need, got);
    }, drivers);
    if (HasName(drivers, m_strPrinter))
        DeletePrinterDriver(NULL, env, (LPTSTR)(LPCTSTR)m_strPrinter);
}

void CPrinterSetupApp::RemoveNT()
{
    RemovePrinterAndDriver();
    std::vector<CString> monitors;
    EnumNames<MONITOR_INFO_1>([](BYTE* b, DWORD cb, DWORD* need, DWORD* got) {
        return EnumMonitors(NULL, 1, b, cb, need, got);
    }, monitors);
    if (HasName(monitors, m_strMonitorName))
        DeleteMonitor(NULL, (LPTSTR)(LPCTSTR)m_strEnvironment, (LPTSTR)(LPCTSTR)m_strMonitorName);
    // The driver's files in the driver folder and in its version folders: Windows NT 4.0
    // keeps them in the folder of version 2, later spoolers in that of version 3.
    for (LPCTSTR file : {kDriverFileNT, kConfigFileNT, kDataFileNT})
        for (LPCTSTR sub : {_T(""), _T("2\\"), _T("3\\")})
            DeleteFile(m_strDriverFolder + _T("\\") + sub + file);
    DeleteFile(m_strSystemFolder + _T("\\") + kMonitorFile);
}

void CPrinterSetupApp::RemoveWin9x()
{
    RemovePrinterAndDriver();
    DeleteFile(m_strDriverFolder + _T("\\") + kDriverFile9x);
}

void CPrinterSetupApp::InstallNT()
{
    RemoveNT();
    AddFaxMonitor();
    AddNTDriver();
    // The printer is added even when its driver was not.
    AddNTPrinter();
}

void CPrinterSetupApp::InstallWin9x()
{
    RemoveWin9x();
    WriteRunOnce();
}

BOOL CPrinterSetupApp::CopyDriverFile(LPCTSTR lpszFile, const CString& strToFolder)
{
    const CString from = m_strInstallerFolder + _T("\\") + lpszFile;
    const CString to = strToFolder + _T("\\") + lpszFile;
    if (CopyFile(from, to, FALSE))
        return TRUE;
    CString text;
    text.Format(IDS_COPY_FAILED, (LPCTSTR)from, (LPCTSTR)to);
    ShowMessageText(text);
    return FALSE;
}

BOOL CPrinterSetupApp::AddFaxMonitor()
{
    CopyDriverFile(m_strMonitorFile, m_strSystemFolder);
    MONITOR_INFO_2 info = {(LPTSTR)(LPCTSTR)m_strMonitorName, (LPTSTR)(LPCTSTR)m_strEnvironment,
                           (LPTSTR)(LPCTSTR)m_strMonitorFile};
    if (AddMonitor(NULL, 2, (LPBYTE)&info))
        return TRUE;
    ShowMessage(IDS_MONITOR_FAILED);
    return FALSE;
}

BOOL CPrinterSetupApp::AddNTDriver()
{
    for (LPCTSTR file : {kDriverFileNT, kConfigFileNT, kDataFileNT})
        CopyDriverFile(file, m_strDriverFolder);
    DRIVER_INFO_2 info = {1, (LPTSTR)(LPCTSTR)m_strPrinter, (LPTSTR)(LPCTSTR)m_strEnvironment,
                          (LPTSTR)kDriverFileNT, (LPTSTR)kDataFileNT, (LPTSTR)kConfigFileNT};
    if (AddPrinterDriver(NULL, 2, (LPBYTE)&info))
        return TRUE;
    ShowMessage(IDS_NT_DRIVER_FAILED);
    return FALSE;
}

BOOL CPrinterSetupApp::AddWin9xDriver()
{
    CopyDriverFile(kDriverFile9x, m_strDriverFolder);
    DRIVER_INFO_2 info = {1, (LPTSTR)(LPCTSTR)m_strPrinter, (LPTSTR)kEnvironment9x,
                          (LPTSTR)kDriverFile9x, (LPTSTR)kDriverFile9x, (LPTSTR)kDriverFile9x};
    if (AddPrinterDriver(NULL, 2, (LPBYTE)&info))
        return TRUE;
    ShowMessage(IDS_WIN9X_DRIVER_FAILED);
    return FALSE;
}

BOOL CPrinterSetupApp::AddNTPrinter()
{
    // The device mode of Windows NT carries the rendering driver's 100 private bytes.
    return AddFaxPrinter(256, 100);
}

BOOL CPrinterSetupApp::AddWin9xPrinter()
{
    return AddFaxPrinter(kDevModeSize, 0);
}

BOOL CPrinterSetupApp::AddFaxPrinter(DWORD devModeBytes, DWORD driverExtra)
{
    std::vector<BYTE> devMode;
    try {
        devMode.assign(devModeBytes, 0);
    } catch (...) {
        ShowMessage(IDS_ALLOCATION_ERROR);
        return FALSE;
    }
    DEVMODE* dm = reinterpret_cast<DEVMODE*>(devMode.data());
    dm->dmSize = kDevModeSize;
    dm->dmDriverExtra = WORD(driverExtra);

    TCHAR empty[] = _T("");
    PRINTER_INFO_2 info = {};
    info.pPrinterName = (LPTSTR)(LPCTSTR)m_strPrinter;
    info.pPortName = (LPTSTR)kPortName;
    info.pDriverName = (LPTSTR)(LPCTSTR)m_strPrinter;
    info.pComment = empty;
    info.pLocation = empty;
    info.pDevMode = dm;
    info.pSepFile = empty;
    info.pPrintProcessor = (LPTSTR)kPrintProcessor;
    info.pDatatype = (LPTSTR)kDataType;
    info.pParameters = empty;
    info.Attributes = PRINTER_ATTRIBUTE_DIRECT;
    info.Priority = 1;
    info.DefaultPriority = 1;
    HANDLE hPrinter = AddPrinter(NULL, 2, (LPBYTE)&info);
    if (hPrinter != NULL) {
        TakeDriverDevMode(hPrinter);
        ClosePrinter(hPrinter);
        return TRUE;
    }
    if (m_bWinNT) {
        CString text;
        text.Format(IDS_NT_PRINTER_FAILED, long(GetLastError()));
        ShowMessageText(text);
    } else {
        ShowMessage(IDS_WIN9X_PRINTER_FAILED);
    }
    return FALSE;
}

void CPrinterSetupApp::TakeDriverDevMode(HANDLE hPrinter)
{
    // The spooler of Windows NT makes the printer's default device mode from the one given
    // through the printer's driver; Wine's keeps the given one as it is, with none of its
    // fields set. The printer keeps the device mode its driver answers for it.
    std::wstring name(size_t(m_strPrinter.GetLength()) + 1, L'\0');
    name.resize(size_t(MultiByteToWideChar(CP_ACP, 0, m_strPrinter, -1, &name[0], int(name.size())) > 0 ? wcslen(name.c_str()) : 0));
    const LONG size = DocumentPropertiesW(NULL, hPrinter, &name[0], NULL, NULL, 0);
    if (size < (LONG)sizeof(DEVMODEW))
        return;
    std::vector<BYTE> buffer(size_t(size), 0);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = WORD(size - LONG(sizeof(DEVMODEW)));
    if (DocumentPropertiesW(NULL, hPrinter, &name[0], dm, NULL, DM_OUT_BUFFER) < 0 ||
        dm->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD))
        return;
    DWORD needed = 0;
    GetPrinterW(hPrinter, 2, NULL, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    if (!needed || !GetPrinterW(hPrinter, 2, info.data(), needed, &needed))
        return;
    PRINTER_INFO_2W* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    pi->pDevMode = dm;
    pi->pSecurityDescriptor = NULL;
    SetPrinterW(hPrinter, 2, info.data(), 0);
}

CString CPrinterSetupApp::InstallerCommand(LPCTSTR lpszAction) const
{
    CString command;
    command.Format(_T("\"%s\" %s '%s'"), (LPCTSTR)m_strInstallerPath, lpszAction, (LPCTSTR)m_strPrinter);
    if (!m_strUninstallKey.IsEmpty())
        command += _T(" '") + m_strUninstallKey + _T("'");
    return command;
}

void CPrinterSetupApp::WriteRunOnce()
{
    const CString command = InstallerCommand(m_cAction == _T('1') ? _T("/D") : _T("/X"));
    HKEY hKey = NULL;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &hKey, NULL) != ERROR_SUCCESS)
        return;
    WriteTextValue(hKey, m_pszExeName, command);
    RegCloseKey(hKey);
}

void CPrinterSetupApp::HookUninstall()
{
    HKEY hKey = NULL;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, CString(kUninstallKey) + m_strUninstallKey, 0,
                     KEY_QUERY_VALUE | KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) {
        ShowMessage(IDS_HOOK_OPEN_FAILED);
        return;
    }
    CString strUninstall;
    if (!ReadTextValue(hKey, kUninstallString, strUninstall)) {
        ShowMessage(IDS_HOOK_READ_FAILED);
    } else if (RegQueryValueEx(hKey, kOldUninstall, NULL, NULL, NULL, NULL) == ERROR_FILE_NOT_FOUND) {
        // Not hooked yet: the product's own uninstaller runs after the printer is removed.
        WriteTextValue(hKey, kOldUninstall, strUninstall);
        WriteTextValue(hKey, kUninstallString, InstallerCommand(_T("0")));
        WriteTextValue(hKey, kCleanupRegistryPath, m_strProductRegistryPath);
    }
    RegCloseKey(hKey);
}

void CPrinterSetupApp::RunOldUninstaller()
{
    HKEY hKey = NULL;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, CString(kUninstallKey) + m_strUninstallKey, 0, KEY_QUERY_VALUE, &hKey) !=
        ERROR_SUCCESS) {
        ShowMessage(IDS_CHAIN_OPEN_FAILED);
        return;
    }
    CString strOld;
    const BOOL bRead = ReadTextValue(hKey, kOldUninstall, strOld);
    RegCloseKey(hKey);
    if (!bRead)
        ShowMessage(IDS_CHAIN_READ_FAILED);
    else if (!RunAndWait(strOld))
        ShowMessage(IDS_CHAIN_RUN_FAILED);
}

BOOL CPrinterSetupApp::RunAndWait(const CString& strCommand)
{
    // The installer is the debugger of the process it starts, so it learns when that ends.
    std::vector<TCHAR> command((LPCTSTR)strCommand, (LPCTSTR)strCommand + strCommand.GetLength() + 1);
    STARTUPINFO si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcess(NULL, command.data(), NULL, NULL, FALSE, DEBUG_ONLY_THIS_PROCESS | NORMAL_PRIORITY_CLASS,
                       NULL, NULL, &si, &pi))
        return FALSE;
    int running = 0;
    for (;;) {
        DEBUG_EVENT event = {};
        if (!WaitForDebugEvent(&event, INFINITE)) {
            ShowMessage(IDS_WAIT_TIMEOUT, MB_OK);
            // Waiting no longer: the uninstaller goes on by itself.
            DebugActiveProcessStop(pi.dwProcessId);
            break;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            ++running;
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            --running;
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The debugger's breakpoint is the installer's to pass; every other exception is
            // the program's own to handle, as it would be without a debugger.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && running <= 0)
            break;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return TRUE;
}

void CPrinterSetupApp::ShowMessage(UINT nIDText, UINT nType)
{
    CString text;
    text.LoadString(nIDText);
    ShowMessageText(text, nType);
}

void CPrinterSetupApp::ShowMessageText(const CString& strText, UINT nType)
{
    ::MessageBox(NULL, strText, m_strCaption, nType);
}
