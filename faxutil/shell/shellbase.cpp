// The library's module handle, its strings, the language type and the surrogate-owner mode.
#include "utilshell.h"
#include "shellstate.h"

#include <string.h>

namespace {

// Codes of the language types, in the order they are searched.
struct LanguageCode {
  int type;
  const char* code;
};
const LanguageCode kLanguageCodes[] = {
    {1, "en"},  {2, "da"},   {3, "nl"},   {4, "fi"},  {5, "fr"},  {6, "de"},
    {7, "it"},  {8, "jp"},   {9, "kr"},   {9, "kor"}, {10, "es"}, {11, "no"},
    {12, "pt"}, {13, "chs"}, {14, "cht"}, {15, "th"}, {16, "sv"},
};

}  // namespace

HINSTANCE UtilInstance() {
  static HMODULE self = NULL;
  if (self == NULL)
    ::GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        (LPCSTR)&UtilInstance, &self);
  return (HINSTANCE)self;
}

CString UtilLoadString(UINT id) {
  char buffer[1024];
  int n = ::LoadStringA(UtilInstance(), id, buffer, sizeof(buffer));
  return n > 0 ? CString(buffer, n) : CString();
}

int UtilLanguageTypeFromName(const char* abbreviation) {
  UTIL_MANAGE_STATE();
  if (abbreviation == NULL || *abbreviation == '\0') return 1;
  for (const LanguageCode& c : kLanguageCodes)
    if (_stricmp(abbreviation, c.code) == 0) return c.type;
  for (const LanguageCode& c : kLanguageCodes)
    if (_strnicmp(abbreviation, c.code, 2) == 0) return c.type;
  return 1;
}

int UtilGetLanguageType() {
  UTIL_MANAGE_STATE();
  // Chosen once, from the user's locale (the abbreviated language name, at most 15
  // characters).
  static const int type = [] {
    char abbreviation[16] = "";
    if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, abbreviation,
                          sizeof(abbreviation)))
      abbreviation[0] = '\0';
    abbreviation[15] = '\0';
    return UtilLanguageTypeFromName(abbreviation);
  }();
  return type;
}

BOOL UtilIsSurrogateOwnerMode() {
  UTIL_MANAGE_STATE();
  return ::GetPrivateProfileIntA("Other", "AI4Mode", 0, "bogus") != 0;
}

#if VLUTIL_HAVE_FRAMEWORK_WIN
HINSTANCE UtilResourceHandle() {
  UTIL_MANAGE_STATE();
  return AfxGetResourceHandle();
}
#endif
