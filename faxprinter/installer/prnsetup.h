// The printer installer: installs and removes the fax printer, its driver and (on Windows NT)
// its port monitor, as its command line asks, and shows nothing but message boxes.
//
//   VLDRVSET 1 'printer' 'uninstall key'   install, then hook the product's Uninstall entry
//   VLDRVSET 3 'printer'                   install
//   VLDRVSET 0 'printer' 'uninstall key'   remove, then run the product's previous uninstaller
//   VLDRVSET 2 'printer'                   remove
//   VLDRVSET /D 'printer' 'uninstall key'  second installation stage (Windows 95/98)
//   VLDRVSET /X 'printer'                  second installation stage (Windows 95/98)
//
// On Windows 95/98 an installation takes two runs: the first removes the old printer and
// driver and writes a RunOnce entry for the second, which adds them at the next start.
#pragma once
#include "afxwin.h"

class CPrinterSetupApp : public CWinApp
{
public:
    enum { kMaxName = 99 };

    CPrinterSetupApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Reads the action and the names; FALSE for an action not known, a missing quote, a
    // missing name or a name longer than kMaxName characters.
    BOOL ParseCommandLine(LPCTSTR lpszCmdLine);

protected:
    BOOL TakeInstanceMark();
    void DropInstanceMark();
    BOOL LoadProductStrings();
    void CheckSystem();
    BOOL IsAdministrator();
    // The work of the action (the program has no window and no message loop to run).
    int Run() override;

    void RemoveNT();
    void RemoveWin9x();
    void RemovePrinterAndDriver();
    void InstallNT();
    void InstallWin9x();
    BOOL AddFaxMonitor();
    BOOL AddNTDriver();
    BOOL AddWin9xDriver();
    BOOL AddNTPrinter();
    BOOL AddWin9xPrinter();
    BOOL AddFaxPrinter(DWORD devModeBytes, DWORD driverExtra);
    void TakeDriverDevMode(HANDLE hPrinter);
    BOOL CopyDriverFile(LPCTSTR lpszFile, const CString& strToFolder);
    void WriteRunOnce();

    void HookUninstall();
    void RunOldUninstaller();
    BOOL RunAndWait(const CString& strCommand);

    // The command line that runs this installer with the action and the names, each part
    // quoted so that it runs as written wherever the installer lives.
    CString InstallerCommand(LPCTSTR lpszAction) const;
    void ShowMessage(UINT nIDText, UINT nType = MB_OK | MB_ICONSTOP);
    void ShowMessageText(const CString& strText, UINT nType = MB_OK | MB_ICONSTOP);

    // Command line
    TCHAR m_cAction;         // '0' to '3', 'D' or 'X'
    CString m_strPrinter;
    CString m_strUninstallKey;
    BOOL m_bInstall, m_bSecondStage, m_bHookUninstall, m_bChainUninstall;

    // System
    BOOL m_bWin9x, m_bWinNT, m_bRefused;

    // Product texts of VLPROD32 (strings 1 and 6)
    CString m_strProductName, m_strProductRegistryPath;
    CString m_strCaption;

    // Names and folders of the system
    CString m_strEnvironment, m_strDriverFile, m_strConfigFile, m_strDataFile;
    CString m_strMonitorName, m_strMonitorFile;
    CString m_strSystemFolder, m_strDriverFolder, m_strInstallerFolder, m_strInstallerPath;

    HANDLE m_hInstanceMutex;
    ATOM m_atomInstance;
};
