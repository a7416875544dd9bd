// The library's application object, created when the library is loaded; the framework runs
// its InitInstance with the library's module state current.
#include "mbxapp.h"

#include "vlpcfg.h"

CMailboxApp theMailboxApp;

// No name: the framework takes the title from the library's string 57344.
CMailboxApp::CMailboxApp() : CStdWinApp(NULL) {}

BOOL CMailboxApp::InitInstance()
{
    // The help file: the private value, defaulting to the framework's own help path (the
    // library's path with the extension .HLP).
    CString help = GetPrivateConfigString(HKEY_LOCAL_MACHINE, "MailboxCfg", "HelpPathFileName",
                                          m_pszHelpFilePath != NULL ? m_pszHelpFilePath : "");
    free((void*)m_pszHelpFilePath);
    m_pszHelpFilePath = _strdup(help);
    SetHelpBaseID(MBX_HELP_BASE);
    return TRUE;
}
