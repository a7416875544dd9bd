// The library's application object and the choice of its language type.
#include "utilapp.h"
#include "utilshell.h"
#include "shellres.h"

#include <afxwin.h>
#include <vlpcfg.h>
#include <string.h>

namespace {

// Codes of the language types, in the order they are searched.
struct LanguageCode {
  int type;
  const char* code;
};
const LanguageCode kLanguageCodes[] = {
    {1, "en"},  {2, "da"},  {3, "nl"},   {4, "fi"},   {5, "fr"},  {6, "de"},
    {7, "it"},  {8, "jp"},  {9, "kr"},   {9, "kor"},  {10, "es"}, {11, "no"},
    {12, "pt"}, {13, "chs"}, {14, "cht"}, {15, "th"}, {16, "sv"},
};

const DWORD kHelpBase = 0x100000;

}  // namespace

CUtilityApp theUtilityApp;

CUtilityApp::CUtilityApp() : CStdWinApp(NULL), m_nLanguageType(1) {}

BOOL CUtilityApp::InitInstance() {
  // Help file: the private value, defaulting to this module's path with "HLP" after the
  // last period.
  char module[MAX_PATH] = "";
  ::GetModuleFileNameA(AfxGetInstanceHandle(), module, sizeof(module));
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

  char abbreviation[16] = "";
  if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, abbreviation,
                        sizeof(abbreviation)))
    abbreviation[0] = '\0';
  abbreviation[15] = '\0';
  m_nLanguageType = UtilLanguageTypeFromName(abbreviation);
  return TRUE;
}

int CUtilityApp::ExitInstance() { return CStdWinApp::ExitInstance(); }

CUtilityApp* GetUtilityApp() { return &theUtilityApp; }

int UtilLanguageTypeFromName(const char* abbreviation) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (abbreviation == NULL || *abbreviation == '\0') return 1;
  for (const LanguageCode& c : kLanguageCodes)
    if (_stricmp(abbreviation, c.code) == 0) return c.type;
  for (const LanguageCode& c : kLanguageCodes)
    if (_strnicmp(abbreviation, c.code, 2) == 0) return c.type;
  return 1;
}

int UtilGetLanguageType() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return theUtilityApp.GetLanguageType();
}

BOOL UtilIsSurrogateOwnerMode() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return ::GetPrivateProfileIntA("Other", "AI4Mode", 0, "bogus") != 0;
}
