// The library's application object and its exported entry points. Every export switches to
// the library's module state, so that its windows find the library's resources.
#include <afxwin.h>

#include <stdlib.h>
#include <string.h>

#include <stdwinapp.h>

#include "cfgids.h"
#include "configres.h"
#include "configsheet.h"
#include "playlistdlg.h"
#include "utilshell.h"
#include "vlpcfg.h"
#include "vlpcui.h"
#include "widetext.h"

namespace {

class CConfigUIApp : public CStdWinApp
{
public:
    CConfigUIApp() : CStdWinApp("Vellora") {}

    BOOL InitInstance() override
    {
        // The help file may live elsewhere than beside the library. The application object
        // owns its help path as a copy on the C heap, as the framework made it.
        const CString helpPath = GetPrivateConfigString(HKEY_LOCAL_MACHINE, CFGKEY_CONFIGUI, "HelpPathFileName",
                                                        m_pszHelpFilePath != NULL ? m_pszHelpFilePath : "");
        free((void*)m_pszHelpFilePath);
        m_pszHelpFilePath = _strdup(helpPath);
        SetHelpBaseID(0x300000);
        return CStdWinApp::InitInstance();
    }
};

CConfigUIApp theConfigUIApp;

}  // namespace

extern "C" int PlayAudioList(PLAY_LIST_DATA* list, CWnd* parent)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The callers always pass items; a list without any has nothing to play.
    if (list == NULL || list->Count <= 0 || list->Items == NULL)
        return IDCANCEL;
    CPlayListDialog dialog(list, parent);
    const INT_PTR result = dialog.DoModal();
    return result == -1 ? IDCANCEL : (int)result;
}

extern "C" int ConfigureProgram(const char* caption, CWnd* parent, int wizard)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HWND owner = parent != NULL ? parent->GetSafeHwnd() : NULL;
    if (!LoadLineSteward(owner, wizard ? "/nosplash" : NULL))
        pcui::MessageBoxOf(owner, AfxGetResourceHandle(), IDS_NO_LINE_STEWARD, IDS_CONFIGURATION_ERROR,
                           MB_OK | MB_ICONEXCLAMATION);
    INT_PTR result;
    {
        CConfigSheet sheet(caption, parent, wizard != 0);
        result = sheet.DoModal();
        if (wizard && result == ID_WIZFINISH)
            sheet.ApplyPages();
    }
    return (int)result;
}
