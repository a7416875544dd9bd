// The viewer's command line, its saved window position, the DDE "open(" command and the
// interface language: the texts other programs and the registry hand to the viewer, read
// without touching any window.
#pragma once

#include <afx.h>

struct CViewerOptions {
  BOOL bQuiet = FALSE;        // "nomsgs"
  BOOL bFrameless = FALSE;    // "noframe"
  BOOL bNoScroll = FALSE;     // "noscroll"
  BOOL bFirstPage = FALSE;    // "firstpage"
  BOOL bPrint = FALSE;        // "p"
  BOOL bPreview = FALSE;      // a word beginning with "q"
  BOOL bScanAndExit = FALSE;  // "scanandexit": the rest of the line is the target
  CString strDdeName;         // "DuvOzivA" after a word beginning with "s", or the "class:" name
  BOOL bClassName = FALSE;    // the DDE name came with "class:" (it is the frame's class too)
  CString strDocument;        // the document argument (the rest of the line)
  CString strScanTarget;
};

// Reads the switches (each "-" or "/" word, up to the next blank, "/" or the end) and then
// the rest of the line as the document argument.
CViewerOptions ParseViewerCommandLine(LPCTSTR lpszCmdLine);

// "Window" "Position": five integers separated by single blanks (left top right bottom and 2
// for maximised); FALSE for any other text.
BOOL ParseWindowPosition(LPCTSTR lpszText, RECT& rcNormal, int& nShowCmd);
CString FormatWindowPosition(const RECT& rcNormal, int nShowCmd);

// The file named by a DDE "open(" command: the text after "open(" (case-insensitive); a
// quoted path is taken whole up to its closing quote, so commas and parentheses inside it
// belong to the path; else up to the first "," or ")". FALSE when the command is not an open
// command; an empty path or an unclosed quote gives TRUE with an empty path.
BOOL ParseDdeOpenCommand(LPCTSTR lpszCommand, CString& rPath);

// The interface language code (1 to 16) of a locale's abbreviated language name.
int LanguageCodeFromAbbreviation(LPCTSTR lpszName);

// The answer of a message box shown in quiet mode ("nomsgs"), by its buttons and prompt. A
// question is never answered Yes on the user's behalf (Yes would save, discard or merge
// without anyone having agreed): the save question is answered No (the document is kept
// unsaved), other Yes/No/Cancel questions Cancel, Yes/No questions No.
int QuietMessageBoxAnswer(UINT nType, UINT nIDPrompt);
