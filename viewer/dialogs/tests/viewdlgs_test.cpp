// The viewer's small dialogs run modally and driven as a user would: the zoom text both ways,
// the Zoom, Colors, Go To Page and File Export dialogs' validations and answers, and whether
// every text of the viewer's dialogs fits.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>

#include "dlgres.h"
#include "guitest.h"
#include "modalscript.h"
#include "textfit.h"
#include "viewdlgs.h"

namespace {

using vltest::ModalScript;

// The expected texts keep at most three significant digits and drop trailing zeros: 2/3 gives
// 66.7%, 505/10000 gives 5.05% and 3/2 gives 150%. A zero numerator gives an empty text.
TEST(ZoomText, PercentagesInTheLocalesNotation) {
  const struct {
    int n, d;
    const char* point;
    const char* comma;
  } cases[] = {
      {1, 16, "6.25%", "6,25%"}, {2, 3, "66.7%", "66,7%"},   {3, 2, "150%", "150%"},
      {505, 10000, "5.05%", "5,05%"}, {1, 1, "100%", "100%"}, {1, 8, "12.5%", "12,5%"},
      {0, 1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatZoomWith(c.n, c.d, '.', "%"), c.point) << c.n << "/" << c.d;
    EXPECT_EQ(FormatZoomWith(c.n, c.d, ',', "%"), c.comma) << c.n << "/" << c.d;
  }
}

TEST(ZoomText, ParsedAsAFraction) {
  const struct {
    const char* text;
    BOOL valid;
    int n, d;
  } cases[] = {
      {"150", TRUE, 150, 100},   {"150 %", TRUE, 150, 100}, {"  150%", TRUE, 150, 100},
      {"12.5%", TRUE, 125, 1000}, {"", TRUE, 0, 100},        {"abc", FALSE, 0, 100},
      {"150 percent", FALSE, 150, 100}, {"6.25", TRUE, 625, 10000}, {"150%%", FALSE, 150, 100},
  };
  for (const auto& c : cases) {
    // Starting at -1 exposes a parser that reports success without setting its results.
    int n = -1, d = -1;
    EXPECT_EQ(ParseZoomWith(c.text, n, d, '.', "%"), c.valid) << c.text;
    // For refused texts only the return value is checked; the fractions in those rows are not
    // compared.
    if (c.valid) {
      EXPECT_EQ(n, c.n) << c.text;
      EXPECT_EQ(d, c.d) << c.text;
    }
  }
  int n, d;
  EXPECT_TRUE(ParseZoomWith("12,5%", n, d, ',', "%"));
  // This compares the value rather than the exact fraction: 12.5% is 0.125, and a thousand times
  // that is 125.
  EXPECT_EQ(n * 1000 / d, 125);
}

// Types into an edit as the user would and presses OK; whether the dialog stayed open and
// what message boxes said.
struct Answer {
  bool stayed;
  // Empty when no message box appeared, which the tests read as an accepted entry.
  std::string message;
};

Answer TypeAndOk(HWND dialog, int id, const char* text) {
  // The recorder has to exist before the click, since the refusal's message box comes up during
  // it.
  vltest::MessageBoxRecorder boxes;
  vltest::SetText(dialog, id, text);
  vltest::Click(dialog, IDOK);
  vltest::Pump();
  // EndDialog hides a dialog at once but its window is destroyed later, so IsWindow alone could
  // take an accepted dialog for an open one.
  Answer a{::IsWindow(dialog) && ::IsWindowVisible(dialog), ""};
  if (!boxes.Boxes().empty()) a.message = boxes.Boxes()[0].text;
  return a;
}

TEST(ZoomDialog, RefusesZoomsOutsideOneToTwoHundredPercent) {
  CZoomDialog dialog;
  dialog.m_strZoom = "50%";
  std::string shown;
  std::vector<Answer> answers;
  // The script runs while DoModal blocks, so it only collects what it sees into captured locals;
  // the checks follow once the dialog has returned.
  ModalScript script;
  script.Then("Zoom", [&](HWND w) {
    ModalScript::Shot(w, "zoom");
    shown = vltest::GetText(w, IDC_ZOOM_TEXT);
    // The first two lie just outside the limits, the empty text amounts to zero, and the last is
    // not a number. All four must give the same message.
    for (const char* text : {"0.9", "200.1%", "", "150 percent"}) answers.push_back(TypeAndOk(w, IDC_ZOOM_TEXT, text));
    // The accepted entry comes last because it closes the dialog.
    answers.push_back(TypeAndOk(w, IDC_ZOOM_TEXT, "200 %"));
  });
  INT_PTR result = 0;
  EXPECT_TRUE(script.Play([&] { result = dialog.DoModal(); }));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown, "50%");
  // Stops the test here if an answer is missing, before the indexing below could run past the end.
  ASSERT_EQ(answers.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(answers[i].stayed) << i;
    EXPECT_EQ(answers[i].message, "Please enter a number between 1 and 200.") << i;
  }
  EXPECT_EQ(answers[4].message, "");
  EXPECT_EQ(dialog.m_nNumerator * 100 / dialog.m_nDenominator, 200);
}

TEST(ColorsDialog, WidthIsOptionalAndBoundedAndColoursComeFromTheLists) {
  CColorsDialog dialog;
  dialog.m_bLineGiven = 1;
  dialog.m_crLine = 0x800000;  // navy
  // Two flags together describe a fill: one says that a choice is given, the other that the choice
  // is "(none)" rather than a colour.
  dialog.m_bFillGiven = 1;
  dialog.m_bFillNone = 1;
  std::string line, fill;
  int lineItems = 0;
  std::vector<Answer> answers;
  ModalScript script;
  script.Then("Colors", [&](HWND w) {
    ModalScript::Shot(w, "colors");
    char text[64] = {};
    HWND lineBox = vltest::Control(w, IDC_COLORS_LINE);
    lineItems = (int)::SendMessage(lineBox, CB_GETCOUNT, 0, 0);
    // FromHandlePermanent finds only a C++ object already attached to the window, so this also
    // checks that the dialog subclassed its combo boxes.
    CColorComboBox* box = (CColorComboBox*)CWnd::FromHandlePermanent(lineBox);
    line = box != NULL ? std::to_string(box->GetColor(box->GetCurSel())) : "";
    CColorComboBox* fillBox = (CColorComboBox*)CWnd::FromHandlePermanent(vltest::Control(w, IDC_COLORS_FILL));
    fill = fillBox != NULL ? std::to_string(fillBox->GetColor(fillBox->GetCurSel())) : "";
    (void)text;
    // One entry below the range, one above it and one that is not a number.
    for (const char* width : {"-1", "201", "2x"}) answers.push_back(TypeAndOk(w, IDC_COLORS_WIDTH, width));
    // Red as the line colour, then OK with no width.
    ::SendMessage(lineBox, CB_SETCURSEL, (WPARAM)box->FindColor(0x0000FF, -1), 0);
    // Blanks count as no width, so OK is accepted and m_bWidthGiven ends up 0.
    answers.push_back(TypeAndOk(w, IDC_COLORS_WIDTH, "  "));
  });
  INT_PTR result = 0;
  EXPECT_TRUE(script.Play([&] { result = dialog.DoModal(); }));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(lineItems, 17) << "(none) and the sixteen colours";
  EXPECT_EQ(line, std::to_string(0x800000));
  EXPECT_EQ(fill, std::to_string(COLOR_VALUE_NONE));
  ASSERT_EQ(answers.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(answers[i].stayed) << i;
    EXPECT_EQ(answers[i].message, "Please enter a number between 0 and 200.") << i;
  }
  EXPECT_EQ(answers[3].message, "");
  EXPECT_EQ(dialog.m_bWidthGiven, 0);
  EXPECT_EQ(dialog.m_bLineGiven, 1);
  EXPECT_EQ(dialog.m_bLineNone, 0);
  // A COLORREF holds red in its lowest byte, so 0x0000FF is red and the navy above is 0x800000.
  EXPECT_EQ(dialog.m_crLine, (COLORREF)0x0000FF);
  EXPECT_EQ(dialog.m_bFillGiven, 1);
  EXPECT_EQ(dialog.m_bFillNone, 1);
}

TEST(ColorComboBox, FindsColoursFromAPlaceOnAndWraps) {
  CDialog host;
  // Any template with the combo boxes serves: the Colors dialog's, modeless.
  ASSERT_TRUE(host.Create(IDD_COLORS));
  CColorComboBox box;
  ASSERT_TRUE(box.Attach(&host, IDC_COLORS_LINE));
  box.FillColors(TRUE, TRUE);
  // Sixteen colours plus "(none)" at the start and "(custom)" at the end, so index 18 is the first
  // one past the list.
  EXPECT_EQ(box.GetCount(), 18);
  EXPECT_EQ(box.GetColor(0), COLOR_VALUE_NONE);
  EXPECT_EQ(box.GetColor(17), COLOR_VALUE_CUSTOM);
  EXPECT_EQ(box.GetColor(18), COLOR_NO_ITEM);
  // The list's own red stood at index 10, after "(none)" and nine colours; inserting at 3 pushes
  // it to 11.
  box.InsertColor(3, 0x0000FF, IDS_COLOR_BLACK + 9);  // a second red
  // The search starts after the given index, so -1 covers the list from its first item and 3 skips
  // the item at 3 itself.
  EXPECT_EQ(box.FindColor(0x0000FF, -1), 3);
  EXPECT_EQ(box.FindColor(0x0000FF, 3), 11);
  EXPECT_EQ(box.FindColor(0x0000FF, 11), 3) << "wraps to the start";
  EXPECT_EQ(box.FindColor(0x123456, -1), -1);
  // A colour that is not in the list clears the selection instead of keeping the old one.
  box.SelectColor(0x123456);
  EXPECT_EQ(box.GetCurSel(), -1);
  // The control gets its own window procedure back before the host destroys it and before box goes
  // out of scope.
  box.UnsubclassWindow();
  host.DestroyWindow();
}

TEST(ExportRangeDialog, TheRangeIsOrderedAndBoundedBySelection) {
  struct Case {
    int selected;
    const char* from;
    const char* to;
    std::string message;
    int first, last;
  };
  // The first case enters the range backwards and expects it sorted to 2 to 5. The second enters a
  // page below the first one and expects a refusal, so its last two numbers are not used.
  for (const Case& c : {Case{0, "5", "2", "", 2, 5}, Case{1, "0", "3", "Please enter a number between 1 and 6.", 0, 0}}) {
    CExportRangeDialog dialog;
    // These are the allowed bounds on the way in and the chosen range on the way out.
    dialog.m_nFirst = 1;
    dialog.m_nLast = 6;
    dialog.m_bSelectedOnly = c.selected;
    bool selectedEnabled = false, selectedChecked = false, allChecked = false, fromChecked = false;
    int focus = 0;
    Answer answer{};
    ModalScript script;
    script.Then("File Export", [&](HWND w) {
      if (c.selected) ModalScript::Shot(w, "export");
      selectedEnabled = ::IsWindowEnabled(vltest::Control(w, IDC_EXPORT_SELECTED)) != 0;
      selectedChecked = vltest::IsChecked(w, IDC_EXPORT_SELECTED);
      allChecked = vltest::IsChecked(w, IDC_EXPORT_ALL);
      ::SetFocus(vltest::Control(w, IDC_EXPORT_FIRST));
      // Real keystrokes are sent because the check that follows is about typing into the field
      // choosing the From button.
      vltest::SendKeys(w, "{END}{BACK}");
      vltest::SendKeys(w, c.from);
      fromChecked = vltest::IsChecked(w, IDC_EXPORT_FROM);
      vltest::SetText(w, IDC_EXPORT_LAST, c.to);
      answer = TypeAndOk(w, IDC_EXPORT_FIRST, c.from);
      focus = ::GetDlgCtrlID(::GetFocus());
      // A refused dialog is still open, and without Escape DoModal would not return.
      if (!answer.message.empty()) vltest::SendKeys(w, "{ESC}");
    });
    INT_PTR result = 0;
    EXPECT_TRUE(script.Play([&] { result = dialog.DoModal(); }));
    EXPECT_EQ(selectedEnabled, c.selected != 0);
    EXPECT_EQ(selectedChecked, c.selected != 0);
    EXPECT_EQ(allChecked, c.selected == 0);
    EXPECT_TRUE(fromChecked) << "typing a page chooses From";
    EXPECT_EQ(answer.message, c.message);
    if (c.message.empty()) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(dialog.m_nFirst, c.first);
      EXPECT_EQ(dialog.m_nLast, c.last);
      EXPECT_EQ(dialog.m_bSelectedOnly, 0);
      EXPECT_EQ(dialog.m_bCurrentOnly, 0);
    } else {
      EXPECT_EQ(result, IDCANCEL);
      // After the refusal the focus is back in the field that holds the wrong page.
      EXPECT_EQ(focus, IDC_EXPORT_FIRST);
    }
  }
}

TEST(ExportRangeDialog, CurrentAndSelectedAreChosenByTheirMnemonics) {
  CExportRangeDialog dialog;
  dialog.m_nFirst = 1;
  dialog.m_nLast = 4;
  dialog.m_bSelectedOnly = 1;
  ModalScript script;
  script.Then("File Export", [&](HWND w) {
    ::SetFocus(vltest::Control(w, IDC_EXPORT_ALL));
    // With the focus on a radio button a plain letter works as a mnemonic without Alt; in an edit
    // it would be typed as text.
    vltest::SendKeys(w, "c");
    vltest::SendKeys(w, "{ENTER}");
  });
  INT_PTR result = 0;
  EXPECT_TRUE(script.Play([&] { result = dialog.DoModal(); }));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_bCurrentOnly, 1);
  // The dialog opened with the selection chosen, so picking the current page must also clear that
  // flag.
  EXPECT_EQ(dialog.m_bSelectedOnly, 0);
}

TEST(GoToPageDialog, ThePageLiesWithinTheDocument) {
  CGoToPageDialog dialog;
  dialog.m_nPage = 2;
  dialog.m_nPageCount = 5;
  Answer tooFar{}, fine{};
  ModalScript script;
  script.Then("Go To Page", [&](HWND w) {
    ModalScript::Shot(w, "gotopage");
    // 6 is the first page past the end and 5 the last one allowed, so the upper limit is tested
    // from both sides.
    tooFar = TypeAndOk(w, IDC_GOTO_PAGE, "6");
    fine = TypeAndOk(w, IDC_GOTO_PAGE, "5");
  });
  INT_PTR result = 0;
  EXPECT_TRUE(script.Play([&] { result = dialog.DoModal(); }));
  EXPECT_TRUE(tooFar.stayed);
  EXPECT_EQ(tooFar.message, "Please enter an integer between 1 and 5.");
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_nPage, 5);
}

TEST(ViewerDialogs, EveryTextFits) {
  // Comparing the report with an empty string puts its text into the failure output.
  EXPECT_EQ(vltest::TextMisfitReport(nullptr), "");
  EXPECT_EQ(vltest::LibraryTextReport("vltestscan.ds"), "");
}

}  // namespace
