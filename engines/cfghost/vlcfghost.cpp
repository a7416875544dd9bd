// vlcfghost: the host program of the configuration sheet. Started without a command line
// (as the main window's Configuration button starts the program of string 10801) it shows
// the sheet as a property sheet over a window of its own; "/wizard" shows it as a wizard.
// Its exit code is the sheet's result.
#include <afxwin.h>
#include <commctrl.h>

#include <string.h>

#include "vlpcui.h"

namespace {

const char kCaption[] = "Vellora Liaison";

class CConfigHostApp : public CWinApp
{
public:
    CConfigHostApp() : CWinApp("vlcfghost") {}

    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        ::InitCommonControls();
        const BOOL wizard = m_lpCmdLine != NULL && _strnicmp(m_lpCmdLine, "/wizard", 7) == 0;
        // The sheet's parent: a window of the host that stays hidden, in the middle of the
        // screen, so that a sheet without a saved place opens centred.
        const int width = 400, height = 300;
        const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        CWnd host;
        host.CreateEx(0, AfxRegisterWndClass(0), kCaption, WS_OVERLAPPEDWINDOW, left, top, width, height, NULL, NULL);
        m_nResult = ConfigureProgram(kCaption, host.m_hWnd != NULL ? &host : NULL, wizard);
        if (host.m_hWnd != NULL)
            host.DestroyWindow();
        return FALSE;
    }

    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return m_nResult;
    }

private:
    int m_nResult = -1;
};

CConfigHostApp theApp;

}  // namespace
