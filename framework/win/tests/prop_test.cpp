// Property sheets: a DLL's sheet from the DLL's resources, data exchange on OK, validation
// that keeps a page, Apply reaching every created page, Cancel, Cancel-to-Close, titles,
// exceptions in page handlers, and the sheet's own overridables.
#include "afxdlgs.h"
#include "afxcmn.h"
#include "guitest.h"
#include "sampledll.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace {

// Runs drive(sheet window) once from inside the sheet's modal loop, as soon as find() gives
// a visible window. A sheet that drive left open is cancelled.
struct Driver {
  std::function<HWND()> find;
  std::function<void(HWND)> drive;
  bool done;
};
// The timer procedure takes no user data, so it finds the current driver here. RunDriven sets it
// and clears it again, which means that runs can't be nested.
Driver* g_pDriver = nullptr;

void CALLBACK DriveTimer(HWND, UINT, UINT_PTR nID, DWORD) {
  Driver* d = g_pDriver;
  if (d == nullptr || d->done) return;
  HWND hSheet = d->find();
  if (hSheet == NULL || !::IsWindowVisible(hSheet)) return;
  ::KillTimer(NULL, nID);
  // Set before drive runs: drive may let messages be dispatched, and a tick already in the queue
  // would otherwise start it a second time.
  d->done = true;
  d->drive(hSheet);
  // The way out when drive leaves the sheet open, for example because a failed ASSERT returned
  // early from the lambda; without it the modal call would not return. The current page is NULL
  // once a sheet has been told to end, so a closing sheet gets no extra Cancel.
  if (::IsWindow(hSheet) && PropSheet_GetCurrentPageHwnd(hSheet) != NULL) ::PostMessageA(hSheet, WM_COMMAND, IDCANCEL, 0);
}

// Finding the window is kept apart from running it, so that a sheet whose C++ object lives inside
// a DLL can be driven too. The result is that of run(), which blocks until the sheet has ended.
INT_PTR RunDriven(std::function<HWND()> find, const std::function<INT_PTR()>& run, std::function<void(HWND)> drive) {
  Driver d{std::move(find), std::move(drive), false};
  g_pDriver = &d;
  UINT_PTR nTimer = ::SetTimer(NULL, 0, 30, DriveTimer);
  INT_PTR nResult = run();
  ::KillTimer(NULL, nTimer);
  g_pDriver = nullptr;
  EXPECT_TRUE(d.done) << "the sheet never came up";
  return nResult;
}

INT_PTR RunDriven(CPropertySheet& sheet, std::function<void(HWND)> drive) {
  return RunDriven([&] { return sheet.GetSafeHwnd(); }, [&] { return sheet.DoModal(); }, std::move(drive));
}

std::string TabText(HWND hSheet, int nTab) {
  // The sheet's tab control is reached by messages, so this also works for a sheet without an
  // object on this side.
  HWND hTab = (HWND)::SendMessageA(hSheet, PSM_GETTABCONTROL, 0, 0);
  char sz[64] = "";
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = sz;
  item.cchTextMax = sizeof(sz);
  ::SendMessageA(hTab, TCM_GETITEMA, nTab, (LPARAM)&item);
  return sz;
}

// A page that counts what the sheet told it.
class CNamePage : public CPropertyPage {
 public:
  CNamePage() : CPropertyPage(IDD_PROP_NAME) {}
  // These initial values reach the controls when the page is created; a test that changes nothing
  // finds them again afterwards.
  CString m_strName = "Ada";
  int m_nCount = 12;
  int m_nApply = 0, m_nOK = 0, m_nReset = 0, m_nSetActive = 0;
  bool m_bThrowOnApply = false;
  bool m_bCreated = false;  // the page's map saw WM_CREATE
  LRESULT m_nQueried = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_COUNT, m_nCount);
    // Must follow the exchange of the same control: a failed check puts the focus on the control
    // exchanged last, here IDC_COUNT. 1 and 99 themselves are accepted.
    DDV_MinMaxInt(pDX, m_nCount, 1, 99);
  }
  BOOL OnSetActive() override {
    m_nSetActive++;
    return CPropertyPage::OnSetActive();
  }
  BOOL OnApply() override {
    m_nApply++;
    // Thrown after counting but before the base is called, so OnApply is counted for a failed
    // attempt while OnOK is not.
    if (m_bThrowOnApply) AfxThrowNotSupportedException();
    return CPropertyPage::OnApply();
  }
  void OnOK() override {
    m_nOK++;
    CPropertyPage::OnOK();
  }
  void OnReset() override {
    m_nReset++;
    CPropertyPage::OnReset();
  }
  afx_msg void OnThrow() { AfxThrowNotSupportedException(); }
  // Tells the sheet that a change can't be undone any more; the sheet then turns OK into Close and
  // disables Cancel.
  afx_msg void OnCommit() { CancelToClose(); }
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    m_bCreated = true;
    return CPropertyPage::OnCreate(lpcs);
  }
  afx_msg LRESULT OnQuerySiblings(WPARAM wParam, LPARAM lParam) {
    // The sum shows that both parameters arrived: 40 and 2 give 42. Returning 0 lets the query go
    // on to further pages, where another value would end it.
    m_nQueried = (LRESULT)(wParam + lParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNamePage, CPropertyPage)
  ON_WM_CREATE()
  ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuerySiblings)
  ON_BN_CLICKED(IDC_THROW, OnThrow)
  ON_BN_CLICKED(IDC_CLOSE_CHANGES, OnCommit)
END_MESSAGE_MAP()

class CFlagPage : public CPropertyPage {
 public:
  CFlagPage() : CPropertyPage(IDD_PROP_FLAG, IDS_PROP_FLAG) {}
  int m_nOption = 0;
  int m_nApply = 0, m_nReset = 0;
  // Marks the page as changed, which is what enables the sheet's Apply button.
  afx_msg void OnOption() { SetModified(); }
  DECLARE_MESSAGE_MAP()

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, IDC_OPTION, m_nOption); }
  BOOL OnApply() override {
    m_nApply++;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { m_nReset++; }
};

BEGIN_MESSAGE_MAP(CFlagPage, CPropertyPage)
  ON_BN_CLICKED(IDC_OPTION, OnOption)
END_MESSAGE_MAP()

class CThirdPage : public CPropertyPage {
 public:
  CThirdPage() : CPropertyPage(IDD_PROP_THIRD) {}
  int m_nApply = 0;

 protected:
  BOOL OnApply() override {
    m_nApply++;
    // Accepts the Apply without going through the base, so OnOK is not called for this page.
    return TRUE;
  }
};

// Three pages, the third never shown unless a test goes there.
struct SheetFixture : public ::testing::Test {
  SheetFixture() : sheet("Settings") {
    sheet.AddPage(&name);
    sheet.AddPage(&flag);
    sheet.AddPage(&third);
  }
  CNamePage name;
  CFlagPage flag;
  CThirdPage third;
  // Declared after the pages because it keeps pointers to them: members are destroyed in reverse
  // order, so the sheet goes first.
  CPropertySheet sheet;
};

using PropertySheetTest = SheetFixture;

TEST_F(PropertySheetTest, OkMovesTheControlsIntoTheMembersAndAppliesEveryCreatedPage) {
  std::string tab0, tab1;
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    EXPECT_EQ(3, sheet.GetPageCount());
    EXPECT_EQ(&name, sheet.GetActivePage());
    // The page's parent is looked at twice: as a window handle, and as the very CPropertySheet
    // object, which the wizard pages rely on when they cast GetParent().
    EXPECT_EQ(h, name.GetParent()->GetSafeHwnd());
    EXPECT_EQ(&sheet, name.GetParent());
    EXPECT_EQ((HWND)::SendMessageA(h, PSM_GETTABCONTROL, 0, 0), sheet.GetTabControl()->GetSafeHwnd());
    tab0 = TabText(h, 0);
    tab1 = TabText(h, 1);

    EXPECT_EQ("Ada", vltest::GetText(name.m_hWnd, IDC_NAME));
    vltest::SetText(name.m_hWnd, IDC_NAME, "Grace");
    vltest::SetText(name.m_hWnd, IDC_COUNT, "42");
    // Leaving the first page validates it and saves its controls into the members. The second
    // page's window is created by this step, so flag.m_hWnd can't be used earlier.
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(1, sheet.GetActiveIndex());
    EXPECT_EQ(&flag, sheet.GetActivePage());
    vltest::Click(flag.m_hWnd, IDC_OPTION);
    vltest::Click(h, IDOK);
  });
  EXPECT_EQ(IDOK, nResult);
  EXPECT_EQ("Name", tab0);  // the template's caption
  EXPECT_EQ("Flag", tab1);  // the caption string given to the page
  EXPECT_STREQ("Grace", name.m_strName);
  EXPECT_EQ(42, name.m_nCount);
  EXPECT_EQ(1, flag.m_nOption);
  EXPECT_EQ(1, name.m_nApply);
  EXPECT_EQ(1, name.m_nOK);
  EXPECT_EQ(1, flag.m_nApply);
  EXPECT_EQ(0, third.m_nApply);  // never created
  EXPECT_EQ(nullptr, sheet.m_hWnd);
  EXPECT_EQ(nullptr, name.m_hWnd);
  EXPECT_TRUE(name.m_bCreated);
}

TEST_F(PropertySheetTest, ApplyReachesEveryCreatedPageAndKeepsTheSheet) {
  // The starting values are the opposite of the expected ones, so the checks fail if the lambda
  // did not run. Values are gathered inside and compared after the sheet has closed.
  BOOL bApplyBefore = TRUE, bApplyModified = FALSE;
  int nApplied[3] = {-1, -1, -1};
  bool bOpen = false;
  LRESULT nQuery = -1;
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    HWND hApply = ::GetDlgItem(h, ID_APPLY_NOW);
    bApplyBefore = ::IsWindowEnabled(hApply);
    sheet.SetActivePage(1);
    vltest::Click(flag.m_hWnd, IDC_OPTION);  // the page marks itself modified
    bApplyModified = ::IsWindowEnabled(hApply);
    vltest::Click(h, ID_APPLY_NOW);
    nApplied[0] = name.m_nApply;
    nApplied[1] = flag.m_nApply;
    nApplied[2] = third.m_nApply;
    // The sheet is still running and on the same page, which sets Apply apart from OK.
    bOpen = PropSheet_GetCurrentPageHwnd(h) == flag.m_hWnd;
    // Of the other two pages just the name page has a window to receive this. It returns 0, so 0
    // is also the overall answer.
    nQuery = flag.QuerySiblings(40, 2);
    vltest::Click(h, IDCANCEL);
  });
  EXPECT_FALSE(bApplyBefore);
  EXPECT_TRUE(bApplyModified);
  EXPECT_EQ(1, nApplied[0]);
  EXPECT_EQ(1, nApplied[1]);
  EXPECT_EQ(0, nApplied[2]);
  EXPECT_TRUE(bOpen);
  EXPECT_EQ(0, nQuery);
  EXPECT_EQ(42, name.m_nQueried);  // the sibling was asked
  EXPECT_EQ(1, flag.m_nOption);    // applied before the Cancel
  EXPECT_EQ(IDCANCEL, nResult);
}

TEST_F(PropertySheetTest, ValidationFailureWhileSwitchingKeepsThePage) {
  // Filled inside the lambda, because the recorder there is gone by the time the sheet has closed.
  std::vector<vltest::MessageBoxRecorder::Box> boxes;
  bool bStayed = false, bFocus = false;
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    vltest::MessageBoxRecorder recorder;
    // 500 is a valid integer but lies above the limit of 99, so the conversion succeeds and the
    // range check fails.
    vltest::SetText(name.m_hWnd, IDC_COUNT, "500");
    EXPECT_FALSE(sheet.SetActivePage(1));
    boxes = recorder.Boxes();
    // Both views of the active page have to agree that the switch was refused: the object and the
    // index.
    bStayed = sheet.GetActivePage() == &name && sheet.GetActiveIndex() == 0;
    bFocus = ::GetFocus() == ::GetDlgItem(name.m_hWnd, IDC_COUNT);
    // OK validates the current page the same way.
    recorder.Clear();
    vltest::Click(h, IDOK);
    EXPECT_EQ(1u, recorder.Boxes().size());
    EXPECT_EQ(name.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
    // The value is repaired so that the next OK can close the sheet. 7 lies within 1 to 99 and is
    // the value found in the member at the end.
    vltest::SetText(name.m_hWnd, IDC_COUNT, "7");
    vltest::Click(h, IDOK);
  });
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Please enter an integer between 1 and 99.", boxes[0].text);
  EXPECT_TRUE(bStayed);
  EXPECT_TRUE(bFocus);
  EXPECT_EQ(IDOK, nResult);
  EXPECT_EQ(7, name.m_nCount);
}

TEST_F(PropertySheetTest, ButtonsPressedByMessageEndTheSheetWithTheirResult) {
  INT_PTR nResult = RunDriven(sheet, [&](HWND) {
    vltest::SetText(name.m_hWnd, IDC_NAME, "Pressed");
    // Presses OK by message instead of by a click on the control; the page must be saved and the
    // result reported in the same way.
    sheet.PressButton(PSBTN_OK);
  });
  EXPECT_EQ(IDOK, nResult);
  EXPECT_STREQ("Pressed", name.m_strName);
  EXPECT_EQ(1, name.m_nOK);

  // A sheet and page of their own, so the reset counter starts at zero and the first run can't
  // affect it.
  CNamePage other;
  CPropertySheet second("Second");
  second.AddPage(&other);
  nResult = RunDriven(second, [&](HWND h) { ::SendMessageA(h, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); });
  EXPECT_EQ(IDCANCEL, nResult);
  EXPECT_EQ(1, other.m_nReset);
}

TEST_F(PropertySheetTest, CancelWritesNothing) {
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    vltest::SetText(name.m_hWnd, IDC_NAME, "Typed but cancelled");
    vltest::Click(h, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, nResult);
  // Cancel skips the saving direction of the data exchange, so the member keeps its initial value
  // although the control had new text.
  EXPECT_STREQ("Ada", name.m_strName);
  EXPECT_EQ(0, name.m_nApply);
  EXPECT_EQ(0, name.m_nOK);
  EXPECT_EQ(1, name.m_nReset);
  EXPECT_EQ(0, flag.m_nReset);  // never created
}

TEST_F(PropertySheetTest, EnterInAPageIsTheSheetsDefaultButton) {
  // The keys are just queued when this lambda returns, and DriveTimer then finds the sheet open
  // and posts a Cancel behind them. The Enter is ahead in the queue, so IDOK proves that it closed
  // the sheet before the Cancel could.
  INT_PTR nResult = RunDriven(sheet, [&](HWND) {
    HWND hEdit = ::GetDlgItem(name.m_hWnd, IDC_NAME);
    ::SetFocus(hEdit);
    ::SetWindowTextA(hEdit, "Entered");
    // Left to the sheet's modal loop, which gives the keys to the sheet's keyboard interface.
    ::PostMessageA(hEdit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::PostMessageA(hEdit, WM_KEYUP, VK_RETURN, 0xC01C0001);
  });
  EXPECT_EQ(IDOK, nResult);
  EXPECT_STREQ("Entered", name.m_strName);
}

TEST_F(PropertySheetTest, CancelToCloseTurnsTheSheetsButtonsIntoClose) {
  std::string okText;
  BOOL bCancelEnabled = TRUE;
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    vltest::Click(name.m_hWnd, IDC_CLOSE_CHANGES);
    // Read before the final click, since the buttons are gone once the sheet has ended.
    okText = vltest::GetText(h, IDOK);
    bCancelEnabled = ::IsWindowEnabled(::GetDlgItem(h, IDCANCEL));
    vltest::Click(h, IDOK);
  });
  EXPECT_EQ("Close", okText);
  EXPECT_FALSE(bCancelEnabled);
  EXPECT_EQ(IDOK, nResult);
}

TEST_F(PropertySheetTest, TitleWithThePropertiesStyle) {
  std::string before, after, plain;
  // Set before the window exists, the title and its style are kept for creation. Inside the loop
  // SetTitle changes the live window, so both ways are covered.
  sheet.SetTitle("Mailbox", PSH_PROPTITLE);
  // The lambda leaves the sheet open and DriveTimer's Cancel ends it, so the result is not looked
  // at.
  RunDriven(sheet, [&](HWND h) {
    before = vltest::GetText(h);
    sheet.SetTitle("Voice", PSH_PROPTITLE);
    after = vltest::GetText(h);
    // Without the style the text is used as it stands, and the "Properties for" prefix from the
    // earlier calls must be gone.
    sheet.SetTitle("Plain");
    plain = vltest::GetText(h);
  });
  EXPECT_EQ("Properties for Mailbox", before);
  EXPECT_EQ("Properties for Voice", after);
  EXPECT_EQ("Plain", plain);
}

TEST_F(PropertySheetTest, ExceptionsInPageHandlersAreReportedAndTheSheetGoesOn) {
  std::vector<vltest::MessageBoxRecorder::Box> commandBoxes, applyBoxes;
  bool bOpenAfterCommand = false, bOpenAfterApply = false;
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    vltest::MessageBoxRecorder recorder;
    // The exception has to be caught within the framework's handling of the message. It must not
    // escape through this call, which would unwind out of the window procedure.
    vltest::Click(name.m_hWnd, IDC_THROW);
    commandBoxes = recorder.Boxes();
    bOpenAfterCommand = PropSheet_GetCurrentPageHwnd(h) == name.m_hWnd;
    // Starts the count again, so that applyBoxes holds just what the failing OK reports.
    recorder.Clear();
    name.m_bThrowOnApply = true;
    vltest::Click(h, IDOK);
    applyBoxes = recorder.Boxes();
    // The window is tested first, because a sheet that had closed would leave h invalid for the
    // second question.
    bOpenAfterApply = ::IsWindow(h) && PropSheet_GetCurrentPageHwnd(h) == name.m_hWnd;
    // Switched off so that the last OK gets through OnApply and closes the sheet.
    name.m_bThrowOnApply = false;
    vltest::Click(h, IDOK);
  });
  EXPECT_EQ(1u, commandBoxes.size());
  EXPECT_TRUE(bOpenAfterCommand);
  EXPECT_EQ(1u, applyBoxes.size());
  EXPECT_TRUE(bOpenAfterApply);
  EXPECT_EQ(IDOK, nResult);
}

TEST(PropertySheetDll, SheetOfADllTakesItsPagesFromTheDllsResources) {
  SampleSheetResult result = {};
  std::string staticText, tab0, tab1;
  std::string title;
  // The sheet's object stays inside SampleRunSheet, so the window is found by its title and worked
  // through messages and its page handles.
  INT_PTR nResult = RunDriven(
      [] { return vltest::FindTopWindow("Sample DLL Sheet"); }, [&] { return (INT_PTR)SampleRunSheet(NULL, &result); },
      [&](HWND h) {
        HWND hPage = PropSheet_GetCurrentPageHwnd(h);
        staticText = vltest::GetText(hPage, IDC_SAMPLE_TEXT);
        tab0 = TabText(h, 0);
        tab1 = TabText(h, 1);
        vltest::SetText(hPage, IDC_SAMPLE_NAME, "From the test");
        vltest::SetText(hPage, IDC_SAMPLE_COUNT, "9");
        ::SendMessageA(h, PSM_PRESSBUTTON, PSBTN_HELP, 0);
        ::SendMessageA(h, PSM_SETCURSEL, 1, 0);
        // The page handle is fetched anew: PSM_SETCURSEL has just moved to the second page, and
        // hPage still names the first.
        vltest::Click(PropSheet_GetCurrentPageHwnd(h), IDC_SAMPLE_FLAG);
        vltest::Click(h, IDOK);
      });
  EXPECT_EQ(IDOK, nResult);
  EXPECT_EQ("Page from the sample DLL", staticText);
  EXPECT_EQ("DLL First", tab0);
  EXPECT_EQ("DLL Second", tab1);
  EXPECT_STREQ("From the test", result.szName);
  EXPECT_EQ(9, result.nCount);
  EXPECT_EQ(1, result.nFlag);
  // Both pages were created, the first when the sheet opened and the second by the switch, so two
  // of them were applied.
  EXPECT_EQ(2, result.nApplied);
  // Help was pressed while the first page was current, so the context is that page's.
  EXPECT_EQ((unsigned)IDD_SAMPLE_PAGE1, result.nHelpContext);
  // The application's own name is back after the call, so the DLL's module state did not stay
  // current.
  EXPECT_STREQ("Framework Tests", AfxGetAppName());
}

// The DLL carries its own wording of some validation prompts; the framework's built-in text
// stands only for the ones it lacks.
TEST(PropertySheetDll, ValidationPromptsComeFromTheDllsStringsFirst) {
  struct Case {
    const char* name;
    const char* count;
    const char* prompt;
  };
  // Each case breaks one rule, so one box is expected: "many" is not a number, 500 is outside 1 to
  // 99, and the third name has 32 characters against a limit of 20 while its count is valid.
  const Case cases[] = {
      {"From the test", "many", "Escriba un entero."},
      {"From the test", "500", "Escriba un entero entre 1 y 99."},
      {"A name far too long for the page", "5", "Escriba 20 caracteres como maximo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    SampleSheetResult result = {};
    std::vector<vltest::MessageBoxRecorder::Box> boxes;
    INT_PTR nResult = RunDriven(
        [] { return vltest::FindTopWindow("Sample DLL Sheet"); }, [&] { return (INT_PTR)SampleRunSheet(NULL, &result); },
        [&](HWND h) {
          vltest::MessageBoxRecorder recorder;
          HWND hPage = PropSheet_GetCurrentPageHwnd(h);
          vltest::SetText(hPage, IDC_SAMPLE_NAME, c.name);
          vltest::SetText(hPage, IDC_SAMPLE_COUNT, c.count);
          vltest::Click(h, IDOK);
          // Copied before the corrected values are entered, so that it covers the failing OK
          // alone.
          boxes = recorder.Boxes();
          // Both fields are made valid whichever one was wrong, and the second OK can close the
          // sheet.
          vltest::SetText(hPage, IDC_SAMPLE_NAME, "Short");
          vltest::SetText(hPage, IDC_SAMPLE_COUNT, "7");
          vltest::Click(h, IDOK);
        });
    EXPECT_EQ(IDOK, nResult);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(c.prompt, boxes[0].text);
    // The box carries the DLL's name as well as its wording, not the name of the test program.
    EXPECT_EQ("Sample DLL", boxes[0].caption);
  }
}

// A wizard over the same pages: Next may stay or jump to a template, Finish ends it.
class CWizardNamePage : public CNamePage {
 public:
  // The answer to Next: 0 goes to the following page, -1 stays, and a template id jumps to the
  // page made from that template.
  LRESULT m_nNext = 0;
  int m_nWizNext = 0;

 protected:
  // The buttons belong to the sheet and not to a page, so each page sets its own whenever it
  // becomes active. Leaving out PSWIZB_BACK disables Back on the first page.
  BOOL OnSetActive() override {
    ((CPropertySheet*)GetParent())->SetWizardButtons(PSWIZB_NEXT);
    return CNamePage::OnSetActive();
  }
  LRESULT OnWizardNext() override {
    m_nWizNext++;
    return m_nNext;
  }
};

class CWizardLastPage : public CThirdPage {
 protected:
  BOOL OnSetActive() override {
    CPropertySheet* pSheet = (CPropertySheet*)GetParent();
    // PSWIZB_FINISH puts Finish where Next was, so this page is where the wizard can be completed.
    pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CThirdPage::OnSetActive();
  }
};

TEST(PropertySheetWizard, NextStaysOrJumpsAndFinishEndsTheWizard) {
  CWizardNamePage first;
  CFlagPage middle;
  CWizardLastPage last;
  CPropertySheet sheet("Wizard");
  sheet.AddPage(&first);
  sheet.AddPage(&middle);
  sheet.AddPage(&last);
  // Has to come before DoModal, as the mode decides how the sheet's window is built.
  sheet.SetWizardMode();
  EXPECT_TRUE(sheet.IsWizard());
  int nAfterStay = -1, nAfterJump = -1;
  BOOL bBackEnabledFirst = TRUE, bNextEnabledFirst = FALSE;
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    bBackEnabledFirst = ::IsWindowEnabled(::GetDlgItem(h, ID_WIZBACK));
    bNextEnabledFirst = ::IsWindowEnabled(::GetDlgItem(h, ID_WIZNEXT));
    vltest::SetText(first.m_hWnd, IDC_NAME, "Typed in the wizard");
    // Next is pressed with -1 first, so the index must remain 0.
    first.m_nNext = -1;
    vltest::Click(h, ID_WIZNEXT);
    nAfterStay = sheet.GetActiveIndex();
    // This is the template of the last page, so the wizard goes from index 0 to 2 and passes over
    // the page at 1. The middle page's window is therefore not created.
    first.m_nNext = IDD_PROP_THIRD;
    vltest::Click(h, ID_WIZNEXT);
    nAfterJump = sheet.GetActiveIndex();
    vltest::Click(h, ID_WIZFINISH);
  });
  EXPECT_FALSE(bBackEnabledFirst);
  EXPECT_TRUE(bNextEnabledFirst);
  EXPECT_EQ(2, first.m_nWizNext);
  EXPECT_EQ(0, nAfterStay);
  EXPECT_EQ(2, nAfterJump);
  // A wizard ends with the id of its Finish button and not with IDOK.
  EXPECT_EQ(ID_WIZFINISH, nResult);
  // The name page was not the active one at Finish, so its text must have been saved when it was
  // left.
  EXPECT_STREQ("Typed in the wizard", first.m_strName);
  EXPECT_EQ(nullptr, middle.m_hWnd);
}

// A sheet of its own: sets a property, an icon and its position when it initialises, and
// ends itself from its own message map.
class COwnSheet : public CPropertySheet {
 public:
  COwnSheet(CWnd* pParent) : CPropertySheet("Own sheet", pParent) {}
  // A stock icon is shared by the system, so the sheet does not destroy it.
  HICON m_hIcon = ::LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
  bool m_bThrowInInit = false;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    // The base creates first, and its -1 is passed on, because that value makes the window
    // creation fail.
    if (CPropertySheet::OnCreate(lpcs) == -1) return -1;
    SetProp("VlFrameTestCreated", (HANDLE)1);
    return 0;
  }
  BOOL OnInitDialog() override {
    BOOL bResult = CPropertySheet::OnInitDialog();
    SetProp("VlFrameTestSheet", (HANDLE)1);
    SetIcon(m_hIcon, TRUE);
    // Moves the sheet while it initialises; the test expects it at (40, 50) and not centred on its
    // owner.
    SetWindowPos(NULL, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Comes last, when property, icon and position are already set, so the throwing run can be
    // held to the same expectations as the plain one.
    if (m_bThrowInInit) AfxThrowNotSupportedException();
    return bResult;
  }
  afx_msg LRESULT OnEndWith(WPARAM wParam, LPARAM) {
    // Ends the modal loop with a number of the caller's choosing, which DoModal returns.
    EndDialog((int)wParam);
    return 0;
  }
  afx_msg void OnDestroy() {
    // Window properties have to be taken off before the window is gone, so this comes ahead of the
    // base's handling.
    RemoveProp("VlFrameTestSheet");
    RemoveProp("VlFrameTestCreated");
    CPropertySheet::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnSheet, CPropertySheet)
  ON_WM_CREATE()
  ON_MESSAGE(WM_APP + 1, OnEndWith)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(PropertySheetOwn, InitialisesItselfDisablesItsOwnerAndEndsWithItsOwnResult) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, NULL, "Sheet owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, NULL, NULL));
  // One page object serves both sheets in turn: its window is destroyed with the first sheet and
  // created again by the second. Its apply counter runs on, and 0 after both rounds covers them
  // together.
  CNamePage page;
  for (bool bThrow : {false, true}) {
    SCOPED_TRACE(bThrow ? "OnInitDialog throws" : "plain");
    COwnSheet sheet(&owner);
    sheet.m_bThrowInInit = bThrow;
    sheet.AddPage(&page);
    // Created outside the lambda, because OnInitDialog throws before the sheet is visible and so
    // before the lambda can run.
    vltest::MessageBoxRecorder recorder;
    bool bProp = false, bIcon = false, bOwnerDisabled = false;
    CRect rect;
    INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
      bProp = ::GetPropA(h, "VlFrameTestSheet") == (HANDLE)1 && ::GetPropA(h, "VlFrameTestCreated") == (HANDLE)1;
      bIcon = (HICON)::SendMessageA(h, WM_GETICON, ICON_BIG, 0) == sheet.m_hIcon;
      // The owner must be disabled while the sheet is modal. The check after the loop makes sure
      // it is enabled again, in the throwing case too.
      bOwnerDisabled = !owner.IsWindowEnabled();
      ::GetWindowRect(h, &rect);
      ::SendMessageA(h, WM_APP + 1, 5438, 0);
    });
    EXPECT_EQ(5438, nResult);
    EXPECT_TRUE(bProp);
    EXPECT_TRUE(bIcon);
    EXPECT_TRUE(bOwnerDisabled);
    EXPECT_EQ(CPoint(40, 50), rect.TopLeft());
    EXPECT_TRUE(owner.IsWindowEnabled());
    // An exception during initialisation is reported in one box, and the sheet still opens and can
    // be used.
    EXPECT_EQ(bThrow ? 1u : 0u, recorder.Boxes().size());
    EXPECT_EQ(0, page.m_nApply);
  }
  owner.DestroyWindow();
}

TEST_F(PropertySheetTest, PagesAddedAndRemovedWhileTheSheetRuns) {
  // Done while there is no window, so this just changes the sheet's page list.
  sheet.RemovePage(&third);
  EXPECT_EQ(2, sheet.GetPageCount());
  EXPECT_EQ(-1, sheet.GetPageIndex(&third));
  int nTabsAdded = 0, nTabsRemoved = 0;
  bool bThirdActive = false;
  INT_PTR nResult = RunDriven(sheet, [&](HWND h) {
    sheet.AddPage(&third);
    // The tab count comes from the control itself, which shows that the change reached the running
    // window and not just the list.
    nTabsAdded = TabCtrl_GetItemCount(sheet.GetTabControl()->GetSafeHwnd());
    ASSERT_TRUE(sheet.SetActivePage(&third));
    bThirdActive = sheet.GetActivePage() == &third && third.m_hWnd != NULL;
    // Removes an inactive page from the middle, so the active third page moves from index 2 to 1
    // without being left.
    sheet.RemovePage(&flag);
    nTabsRemoved = TabCtrl_GetItemCount(sheet.GetTabControl()->GetSafeHwnd());
    EXPECT_EQ(1, sheet.GetPageIndex(&third));
    vltest::Click(h, IDOK);
  });
  EXPECT_EQ(IDOK, nResult);
  EXPECT_EQ(3, nTabsAdded);
  EXPECT_TRUE(bThirdActive);
  EXPECT_EQ(2, nTabsRemoved);
  EXPECT_EQ(2, sheet.GetPageCount());
  EXPECT_EQ(1, third.m_nApply);
}

TEST_F(PropertySheetTest, ModelessSheetIsDestroyedWhenOkClosesIt) {
  ASSERT_TRUE(sheet.Create());
  // Kept separately, because sheet.m_hWnd is cleared when the window is destroyed and could not be
  // tested afterwards.
  HWND h = sheet.m_hWnd;
  EXPECT_TRUE(::IsWindowVisible(h));
  EXPECT_EQ(name.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
  vltest::SetText(name.m_hWnd, IDC_NAME, "Modeless");
  // No modal loop and no RunDriven here: Create has returned, and the click is handled directly.
  // The window must be destroyed by the time the call comes back.
  vltest::Click(h, IDOK);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(nullptr, sheet.m_hWnd);
  EXPECT_STREQ("Modeless", name.m_strName);
  EXPECT_EQ(1, name.m_nApply);
}

// A page with a view toolbar of four buttons in one check group, placed where a hidden static
// marks it: its buttons are commands of the page.
class CToolbarPage : public CPropertyPage {
 public:
  CToolbarPage() : CPropertyPage(IDD_PROP_TOOLBAR) {}
  CToolBarCtrl m_toolbar;
  UINT m_nView = 0;

 protected:
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    CWnd* pMark = GetDlgItem(IDC_TOOLBAR_MARK);
    CRect rect;
    // The marker's rectangle arrives in screen coordinates, while a child is placed in its
    // parent's client coordinates, so it is converted before use.
    pMark->GetWindowRect(&rect);
    ScreenToClient(&rect);
    pMark->ShowWindow(SW_HIDE);
    // Keeps the marker's right edge and top. 96 pixels is four buttons of 24, and a height of 26
    // leaves a little room around the 22-pixel buttons.
    rect.left = rect.right - 96;
    rect.bottom = rect.top + 26;
    // The CCS styles switch off a toolbar's own placing; without them it would move to the
    // parent's top edge and take its full width, ignoring rect.
    m_toolbar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, rect,
                     this, IDC_VIEW_TOOLBAR);
    // A toolbar wants its bitmap and button sizes before buttons are added.
    m_toolbar.SetBitmapSize(CSize(16, 15));
    m_toolbar.SetButtonSize(CSize(24, 22));
    TBBUTTON buttons[4] = {};
    for (int i = 0; i < 4; i++) {
      buttons[i].iBitmap = I_IMAGENONE;
      buttons[i].idCommand = ID_VIEW_FIRST + i;
      buttons[i].fsState = TBSTATE_ENABLED;
      // Neighbouring buttons with this style form one group, in which pressing one releases the
      // one that was down.
      buttons[i].fsStyle = TBSTYLE_CHECKGROUP;
    }
    m_toolbar.AddButtons(4, buttons);
    // Starts with the fourth button down, so that a click on another must both check that one and
    // release this one.
    m_toolbar.CheckButton(ID_VIEW_FIRST + 3);
    return TRUE;
  }
  afx_msg void OnView(UINT nID) { m_nView = nID; }
  // A button's tool tip is the string whose number is its command.
  afx_msg BOOL OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    NMTTDISPINFOA* pInfo = (NMTTDISPINFOA*)pNMHDR;
    // A string number is passed in place of a pointer, and the tool tip loads the text itself from
    // the module in hinst. The two fields have to be set together.
    pInfo->lpszText = MAKEINTRESOURCEA(pNMHDR->idFrom);
    pInfo->hinst = AfxGetResourceHandle();
    *pResult = 0;
    // TRUE ends the routing here; with an _EX entry FALSE would let other handlers see the
    // notification.
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolbarPage, CPropertyPage)
  ON_COMMAND_RANGE(ID_VIEW_FIRST, ID_VIEW_FIRST + 3, OnView)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

TEST(PropertySheetControls, ViewToolbarOnAPageChecksOneButtonOfItsGroup) {
  CToolbarPage page;
  CPropertySheet sheet("Views");
  sheet.AddPage(&page);
  bool bTips = false, bFirstChecked = false, bLastUnchecked = false;
  std::string tip;
  RunDriven(sheet, [&](HWND) {
    CToolTipCtrl* pTips = page.m_toolbar.GetToolTips();
    bTips = pTips != NULL;
    CString strTip;
    if (pTips != NULL) pTips->GetText(strTip, &page.m_toolbar, ID_VIEW_FIRST + 2);
    tip = (LPCTSTR)strTip;
    CRect rect;
    // GetItemRect takes a position, and position 1 holds the command ID_VIEW_FIRST + 1. The
    // rectangle is in the toolbar's client coordinates, as the mouse messages need.
    page.m_toolbar.GetItemRect(1, &rect);
    LPARAM pt = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
    // Button down and up at the same point make one click, after which the toolbar sends the page
    // its command.
    page.m_toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, pt);
    page.m_toolbar.SendMessage(WM_LBUTTONUP, 0, pt);
    vltest::Pump();
    bFirstChecked = page.m_toolbar.IsButtonChecked(ID_VIEW_FIRST + 1) != FALSE;
    // The released fourth button shows that the group works, which the checked second button alone
    // would not.
    bLastUnchecked = !page.m_toolbar.IsButtonChecked(ID_VIEW_FIRST + 3);
  });
  EXPECT_TRUE(bTips);
  EXPECT_EQ("List", tip);
  EXPECT_EQ((UINT)ID_VIEW_FIRST + 1, page.m_nView);
  EXPECT_TRUE(bFirstChecked);
  EXPECT_TRUE(bLastUnchecked);
}

}  // namespace
