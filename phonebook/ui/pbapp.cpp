// The library's application object, created when the library is loaded; the framework runs
// its InitInstance with the library's module state current.
#include "pbapp.h"

#include "vlpcfg.h"

CPhoneBookApp thePhoneBookApp;

CPhoneBookApp::CPhoneBookApp() : CStdWinApp(NULL) {}

BOOL CPhoneBookApp::InitInstance()
{
    // The help file: the private value, defaulting to the framework's own help path.
    CString help = GetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI", "HelpPathFileName",
                                          m_pszHelpFilePath != NULL ? m_pszHelpFilePath : "");
    free((void*)m_pszHelpFilePath);
    m_pszHelpFilePath = _strdup(help);
    SetHelpBaseID(PBUI_HELP_BASE);
    return CStdWinApp::InitInstance();
}
