// The library's application object.
#include "utilapp.h"
#include "utilshell.h"
#include "shellstate.h"

#include <vlpcfg.h>

namespace {
const DWORD kHelpBase = 0x100000;
}  // namespace

CUtilityApp theUtilityApp;

CUtilityApp::CUtilityApp() : CStdWinApp(NULL), m_nLanguageType(1) {}

BOOL CUtilityApp::InitInstance() {
  // Help file: the private value, defaulting to this module's path with "HLP" after the
  // last period.
  char module[MAX_PATH] = "";
  ::GetModuleFileNameA(UtilInstance(), module, sizeof(module));
  CString defaultHelp(module);
  int dot = defaultHelp.ReverseFind('.');
  if (dot >= 0) defaultHelp = defaultHelp.Left(dot + 1) + "HLP";
  CString help = GetPrivateConfigString(HKEY_LOCAL_MACHINE, "UtilityCfg", "HelpPathFileName",
                                        defaultHelp);
  free((void*)m_pszHelpFilePath);
  m_pszHelpFilePath = _strdup(help);
  SetHelpBaseID(kHelpBase);
  free((void*)m_pszProfileName);
  m_pszProfileName = _strdup("");
  m_nLanguageType = UtilGetLanguageType();
  return TRUE;
}

int CUtilityApp::ExitInstance() { return CStdWinApp::ExitInstance(); }

CUtilityApp* GetUtilityApp() { return &theUtilityApp; }

// For tests and the library's own code: the help file and help base in effect.
const char* UtilHelpFilePath() {
  UTIL_MANAGE_STATE();
  return AfxGetApp() != NULL ? AfxGetApp()->m_pszHelpFilePath : NULL;
}
