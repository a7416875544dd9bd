// VLSTWD32, the line steward: the suite's background program. It keeps the engine connection
// open, shows the line in the tray and in its status window and watches calls and received
// items. One instance per user session.
#include <afxwin.h>
#include <commctrl.h>

#include <cextstr.h>
#include <stdwinapp.h>
#include <vlpcfg.h>

#include "about.h"
#include "statusdlg.h"

class CLineStewardApp : public CStdWinApp
{
public:
    CLineStewardApp() : CStdWinApp(nullptr), m_hInstanceMutex(nullptr) {}
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    HANDLE m_hInstanceMutex;
    CString m_helpPath;
};

CLineStewardApp theApp;

namespace {

BOOL CALLBACK FindMarked(HWND wnd, LPARAM found)
{
    if (::GetPropA(wnd, *reinterpret_cast<CString*>(found))) {
        *reinterpret_cast<CString*>(found) = "";
        return FALSE;
    }
    return TRUE;
}

BOOL HasSwitch(const CAnsiString& line, const char* word) { return line.FindNoCase(word) >= 0; }

}  // namespace

BOOL CLineStewardApp::InitInstance()
{
    CAnsiString line(m_lpCmdLine ? m_lpCmdLine : "");
    ::InitCommonControls();

    // One instance: the named mutex decides between two copies started at the same moment;
    // a running copy of an older start is also recognised by its window's mark.
    CString property = CStatusDlg::PropertyName();
    CString mutexName = "VelloraLineStewardInstance" + GetProductString(PROD_IDENTITY_CODE);
    m_hInstanceMutex = ::CreateMutexA(nullptr, TRUE, mutexName);
    if (!m_hInstanceMutex || ::GetLastError() == ERROR_ALREADY_EXISTS)
        return FALSE;
    CString search = property;
    ::EnumWindows(FindMarked, reinterpret_cast<LPARAM>(&search));
    if (search.IsEmpty())
        return FALSE;

    if (line.Left(9).CompareNoCase("/autoload") == 0 && !GetConfigOption(CFG_START_AT_LOGON, 0))
        return FALSE;
    BOOL splash = !HasSwitch(line, "/nosplash");
    BOOL noIcon = HasSwitch(line, "/noicon");

    m_helpPath = GetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward", "HelpPathFileName",
                                        m_pszHelpFilePath ? m_pszHelpFilePath : "");
    m_pszHelpFilePath = m_helpPath;
    SetHelpBaseID(0x400000);

    CStatusDlg* status = new CStatusDlg(noIcon);
    if (!status->CreateStatus())
        return FALSE;
    m_pMainWnd = status;

    if (GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone", "DisplaySplash", 1) != 0)
        CSplashDlg::ShowSplash(splash);
    return TRUE;
}

int CLineStewardApp::ExitInstance()
{
    CAboutDlg::Discard();
    if (m_hInstanceMutex) {
        ::ReleaseMutex(m_hInstanceMutex);
        ::CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
    return CStdWinApp::ExitInstance();
}
