// The viewer's command line, saved window position, DDE open command and language codes.
#include <gtest/gtest.h>

#include <string>

#include "viewopts.h"

#include <afxres.h>
#include <windows.h>

namespace {

// One command line and the options it must give. className is set only where the name came from
// /class:, although /show fills ddeName as well.
struct LineCase {
  const char* line;
  bool quiet, preview, print, firstPage;
  const char* ddeName;
  bool className;
  const char* document;
};

TEST(ViewerCommandLine, ReadsSwitchesThenTheDocument) {
  // Switches may run together, as in "/q/nomsgs", and an unknown one is skipped. Reading stops at
  // the first word that is not a switch, so "a-b.fax /q" is the document as a whole and quiet
  // stays off. Note that /quiet sets the preview flag, not the quiet one, and that quotes remain
  // in the document text; OpenDocumentFile removes them later.
  const LineCase cases[] = {
      {"", false, false, false, false, "", false, ""},
      {"/q/nomsgs a.fax", true, true, false, false, "", false, "a.fax"},
      {"/quiet a.fax", false, true, false, false, "", false, "a.fax"},
      {"/print a.fax", false, false, false, false, "", false, "a.fax"},
      {"-p a.fax", false, false, true, false, "", false, "a.fax"},
      {"/show a.fax", false, false, false, false, "DuvOzivA", false, "a.fax"},
      {" /s  C:\\My Faxes\\a.fax", false, false, false, false, "DuvOzivA", false, "C:\\My Faxes\\a.fax"},
      {"/class:MyViewer/firstpage x.fax", false, false, false, true, "MyViewer", true, "x.fax"},
      {"/NOMSGS /FirstPage \"C:\\a b\\c.fax\"", true, false, false, true, "", false, "\"C:\\a b\\c.fax\""},
      {"a-b.fax /q", false, false, false, false, "", false, "a-b.fax /q"},
      {"/unknown C:\\Faxes\\", false, false, false, false, "", false, "C:\\Faxes\\"},
  };
  for (const LineCase& c : cases) {
    CViewerOptions o = ParseViewerCommandLine(c.line);
    EXPECT_EQ(c.quiet, !!o.bQuiet) << c.line;
    EXPECT_EQ(c.preview, !!o.bPreview) << c.line;
    EXPECT_EQ(c.print, !!o.bPrint) << c.line;
    EXPECT_EQ(c.firstPage, !!o.bFirstPage) << c.line;
    EXPECT_STREQ(c.ddeName, o.strDdeName) << c.line;
    EXPECT_EQ(c.className, !!o.bClassName) << c.line;
    EXPECT_STREQ(c.document, o.strDocument) << c.line;
    EXPECT_FALSE(o.bScanAndExit) << c.line;
  }
}

TEST(ViewerCommandLine, ScanAndExitTakesTheRestAsTarget) {
  // Whatever follows the switch, spaces included, becomes the target and the document stays empty.
  // A missing target is still a valid scan-and-exit line.
  const char* cases[][2] = {
      {"-SCANANDEXIT C:\\scan.fax", "C:\\scan.fax"},
      {"/q /scanandexit C:\\My Scans\\s.fax", "C:\\My Scans\\s.fax"},
      {"/scanandexit", ""},
  };
  for (auto& c : cases) {
    CViewerOptions o = ParseViewerCommandLine(c[0]);
    EXPECT_TRUE(o.bScanAndExit) << c[0];
    EXPECT_STREQ(c[1], o.strScanTarget) << c[0];
    EXPECT_TRUE(o.strDocument.IsEmpty()) << c[0];
  }
}

TEST(ViewerWindowPosition, FiveNumbersOrNothing) {
  RECT rc = {};
  int show = 0;
  // The fifth number is a code of the saved text, not the Win32 value: 2 gives SW_SHOWMAXIMIZED,
  // which is 3 in Windows.
  ASSERT_TRUE(ParseWindowPosition("10 20 500 400 2", rc, show));
  EXPECT_EQ(10, rc.left);
  EXPECT_EQ(400, rc.bottom);
  EXPECT_EQ(SW_SHOWMAXIMIZED, show);
  ASSERT_TRUE(ParseWindowPosition("-5 0 300 200 1", rc, show));
  EXPECT_EQ(-5, rc.left);
  EXPECT_EQ(SW_SHOWNORMAL, show);
  // Each text breaks the form in one way: too few numbers, too many, a doubled space, letters,
  // nothing at all, or a trailing character.
  for (const char* bad : {"10 20 500 400", "10 20 500 400 2 7", "10  20 500 400 2", "a b c d e", "", "10 20 500 400 2x"})
    EXPECT_FALSE(ParseWindowPosition(bad, rc, show)) << bad;
  // A minimized window is written as 1, so the next start shows it in its normal size.
  RECT r = {1, 2, 3, 4};
  EXPECT_STREQ("1 2 3 4 2", FormatWindowPosition(r, SW_SHOWMAXIMIZED));
  EXPECT_STREQ("1 2 3 4 1", FormatWindowPosition(r, SW_SHOWMINIMIZED));
}

TEST(ViewerDdeOpen, PathIsTakenWhole) {
  // TRUE means only that the text is an open command. A missing path or an unclosed quote still
  // returns TRUE, with the path empty, so callers must check both. Within quotes, commas and
  // brackets belong to the path.
  const char* cases[][2] = {
      {"open(C:\\a.fax,)", "C:\\a.fax"},
      {"open(C:\\a.fax)", "C:\\a.fax"},
      {"OPEN(\"C:\\My Faxes\\a.fax\",)", "C:\\My Faxes\\a.fax"},
      {"open(\"C:\\in, (2)\\a.fax\",)", "C:\\in, (2)\\a.fax"},
      {"open()", ""},
      {"open(\"C:\\unclosed,)", ""},
  };
  for (auto& c : cases) {
    CString path;
    EXPECT_TRUE(ParseDdeOpenCommand(c[0], path)) << c[0];
    EXPECT_STREQ(c[1], path) << c[0];
  }
  CString path;
  EXPECT_FALSE(ParseDdeOpenCommand("open (C:\\a.fax)", path));
  EXPECT_FALSE(ParseDdeOpenCommand("close", path));
}

TEST(ViewerLanguage, CodesByAbbreviation) {
  // Unknown and empty abbreviations share code 1 with ENU.
  const std::pair<const char*, int> cases[] = {{"ENU", 1}, {"KOR", 9}, {"CHT", 14}, {"JPN", 8}, {"DEU", 6},
                                               {"xyz", 1}, {"", 1},    {"sv", 16}};
  for (auto& c : cases) EXPECT_EQ(c.second, LanguageCodeFromAbbreviation(c.first)) << c.first;
}

}  // namespace

// The answer depends on the prompt as well as the buttons: the same Yes/No/Cancel box gives No for
// the save question and Cancel for prompt 132.
TEST(ViewerQuietMode, NeverAnswersYes) {
  struct Case {
    UINT type, prompt;
    int answer;
  } cases[] = {
      {MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE, IDNO},  // "Save changes to %1?": kept unsaved
      {MB_YESNOCANCEL, 132, IDCANCEL},             // the markup question: nothing is saved
      {MB_YESNO, 133, IDNO},                       // discard changes: the changes stay
      {MB_ABORTRETRYIGNORE, 0, IDIGNORE},
      {MB_RETRYCANCEL, 0, IDCANCEL},
      {MB_OK | MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_OPEN_DOC, IDOK},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, QuietMessageBoxAnswer(c.type, c.prompt)) << c.type << " " << c.prompt;
}
