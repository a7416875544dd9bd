// VLSettings: the setup program starts it with its own window handle in decimal; the wizard
// runs over that window and records the first settings.
#include <afxwin.h>
#include <commctrl.h>

#include "wizard.h"

class CSettingsApp : public CWinApp
{
public:
    CSettingsApp() : CWinApp("Vellora") {}

    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        ::InitCommonControls();  // the three-dimensional look of the common controls
        HWND parent = ParentFromCommandLine(m_lpCmdLine);
        CSettingDlg wizard(parent != NULL ? CWnd::FromHandle(parent) : NULL);
        m_pMainWnd = &wizard;
        if (wizard.DoModal() == ID_WIZFINISH)
            wizard.ApplyPages();
        m_pMainWnd = NULL;
        return FALSE;
    }
};

CSettingsApp theApp;
