/*
 * Turns strings into plain values by scanning each from left to right, with no state kept between
 * calls. Unusable input ends in a default or in FALSE, so callers need no separate error path. The
 * window position is the one text also written here, and its writer and reader must keep to the
 * same five-number form.
 */
#include "viewopts.h"

#include <afxres.h>
#include <windows.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

namespace {

BOOL IsBreak(char ch) { return ch == ' ' || ch == '/' || ch == '\0'; }

}  // namespace

// For "/nomsgs/p C:\in box\a.fax" the loop sets bQuiet, then bPrint, and the first word without a
// switch mark ends it with the document "C:\in box\a.fax", blanks included.
CViewerOptions ParseViewerCommandLine(LPCTSTR lpszCmdLine) {
  CViewerOptions o;
  const char* p = lpszCmdLine != NULL ? lpszCmdLine : "";
  for (;;) {
    while (*p == ' ') p++;
    if (*p == '-' || *p == '/') {
      p++;
      const char* pWord = p;
      while (!IsBreak(*p)) p++;
      CString word(pWord, (int)(p - pWord));
      // Order matters: whole words are compared before the first-letter rules, or "scanandexit"
      // would be taken by the "s" rule below.
      if (word.CompareNoCase("nomsgs") == 0) {
        o.bQuiet = TRUE;
      } else if (word.CompareNoCase("noframe") == 0) {
        o.bFrameless = TRUE;
      } else if (word.CompareNoCase("noscroll") == 0) {
        o.bNoScroll = TRUE;
      } else if (word.CompareNoCase("firstpage") == 0) {
        o.bFirstPage = TRUE;
      } else if (word.GetLength() >= 6 && word.Left(6).CompareNoCase("class:") == 0) {
        o.strDdeName = word.Mid(6);
        o.bClassName = TRUE;
      } else if (word.CompareNoCase("scanandexit") == 0) {
        // The target is the rest of the line after the word and the one character after it.
        o.bScanAndExit = TRUE;
        o.strScanTarget = *p != '\0' ? CString(p + 1) : CString();
        return o;
      } else if (!word.IsEmpty() && (word[0] == 'q' || word[0] == 'Q')) {
        o.bPreview = TRUE;
      } else if (word.CompareNoCase("p") == 0) {
        o.bPrint = TRUE;
      } else if (!word.IsEmpty() && (word[0] == 's' || word[0] == 'S')) {
        o.strDdeName = "DuvOzivA";
        // Clears what an earlier "class:" set, so the flag always matches the name stored last.
        o.bClassName = FALSE;
      }
      continue;
    }
    if (*p == ' ' || *p == '/') continue;
    o.strDocument = p;
    return o;
  }
}

BOOL ParseWindowPosition(LPCTSTR lpszText, RECT& rcNormal, int& nShowCmd) {
  if (lpszText == NULL) return FALSE;
  long v[5];
  const char* p = lpszText;
  for (int i = 0; i < 5; i++) {
    if (i > 0) {
      if (*p != ' ') return FALSE;
      p++;
    }
    char* pEnd = NULL;
    // strtol alone would skip extra blanks and accept "+", so the first character is checked here.
    if (!(*p == '-' || isdigit((unsigned char)*p))) return FALSE;
    v[i] = strtol(p, &pEnd, 10);
    if (pEnd == p) return FALSE;
    p = pEnd;
  }
  if (*p != '\0') return FALSE;
  // The outputs are written only once the whole text has passed; on FALSE the caller's values are
  // untouched.
  rcNormal.left = v[0];
  rcNormal.top = v[1];
  rcNormal.right = v[2];
  rcNormal.bottom = v[3];
  nShowCmd = v[4] <= 1 ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED;
  return TRUE;
}

// Any state but maximised is written as 1, so a minimised window comes back as normal.
CString FormatWindowPosition(const RECT& rcNormal, int nShowCmd) {
  CString s;
  s.Format("%ld %ld %ld %ld %d", (long)rcNormal.left, (long)rcNormal.top, (long)rcNormal.right,
           (long)rcNormal.bottom, nShowCmd == SW_SHOWMAXIMIZED ? 2 : 1);
  return s;
}

BOOL ParseDdeOpenCommand(LPCTSTR lpszCommand, CString& rPath) {
  rPath.Empty();
  if (lpszCommand == NULL || _strnicmp(lpszCommand, "open(", 5) != 0) return FALSE;
  const char* p = lpszCommand + 5;
  if (*p == '"') {
    const char* pEnd = strchr(p + 1, '"');
    if (pEnd != NULL) rPath = CString(p + 1, (int)(pEnd - p - 1));
    return TRUE;
  }
  size_t n = strcspn(p, ",)");
  rPath = CString(p, (int)n);
  return TRUE;
}

int LanguageCodeFromAbbreviation(LPCTSTR lpszName) {
  static const struct {
    int code;
    const char* abbrev;
  } kTable[] = {{1, "en"},  {2, "da"},  {3, "nl"},  {4, "fi"},   {5, "fr"},   {6, "de"},   {7, "it"},  {8, "jp"},  {9, "kr"},
                {9, "kor"}, {10, "es"}, {11, "no"}, {12, "pt"}, {13, "chs"}, {14, "cht"}, {15, "th"}, {16, "sv"}};
  if (lpszName == NULL || *lpszName == '\0') return 1;
  // Full names go first: by two letters alone "cht" would stop at "chs" and give 13, not 14. The
  // second pass takes longer names, such as "deu" by "de" to 6.
  for (const auto& row : kTable) {
    if (_stricmp(row.abbrev, lpszName) == 0) return row.code;
  }
  if (strlen(lpszName) >= 2) {
    for (const auto& row : kTable) {
      if (_strnicmp(row.abbrev, lpszName, 2) == 0) return row.code;
    }
  }
  return 1;
}

int QuietMessageBoxAnswer(UINT nType, UINT nIDPrompt) {
  // The low four bits hold the button set; icon and default-button flags lie above them.
  switch (nType & 15) {
    case MB_ABORTRETRYIGNORE: return IDIGNORE;
    case MB_YESNO: return IDNO;
    case MB_YESNOCANCEL: return nIDPrompt == AFX_IDP_ASK_TO_SAVE ? IDNO : IDCANCEL;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
  }
}
