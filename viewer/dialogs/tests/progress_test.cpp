// The progress display: the bar's range, position, text and drawing, the modeless dialog's
// steps, its owner's disabling and its Cancel; the rectangle helpers.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "dlgres.h"
#include "guitest.h"
#include "modalscript.h"
#include "progress.h"
#include "vwhelpers.h"

namespace {

// A plain top-level window to own the dialogs.
class OwnerWindow {
 public:
  OwnerWindow() {
    wnd.CreateEx(0, AfxRegisterWndClass(0), "Progress owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500, 300,
                 NULL, NULL);
  }
  ~OwnerWindow() { wnd.DestroyWindow(); }
  CWnd wnd;
};

COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = ::GetDC(window);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return c;
}

TEST(ProgressDialog, StepsAddUpOnTheBar) {
  OwnerWindow owner;
  CProgressDialog dialog(IDD_OCR_STATUS, &owner.wnd);
  ASSERT_TRUE(dialog.Create());
  dialog.SetRange(200);
  dialog.NextStep(100);
  dialog.SetText("Saving pages.txt, page 1 of 2");
  dialog.SetStepPos(50);
  EXPECT_EQ(dialog.GetBar().GetText(), "25%");
  vltest::Pump();
  vltest::ModalScript::Shot(dialog.GetSafeHwnd(), "ocrstatus");
  dialog.SetStepPos(150);  // kept to the step's range
  EXPECT_EQ(dialog.GetStepPos(), 100);
  EXPECT_EQ(dialog.GetBar().GetText(), "50%");
  dialog.NextStep(100);
  dialog.SetStepPos(20);
  EXPECT_EQ(dialog.GetBar().GetText(), "60%");
  dialog.AddRange(200);  // 120 of 400
  EXPECT_EQ(dialog.GetBar().GetText(), "30%");
  dialog.SetRange(0);
  EXPECT_EQ(dialog.GetBar().GetText(), "");
  EXPECT_EQ(dialog.GetOverallPos(), 0);
}

TEST(ProgressDialog, DisablesItsOwnerUntilClosedAndCancelOnlySetsTheFlag) {
  OwnerWindow owner;
  {
    CProgressDialog dialog(IDD_CONVERTING, &owner.wnd);
    EXPECT_EQ(dialog.CheckCancel(FALSE), 0);  // creates the dialog first
    ASSERT_NE(dialog.GetSafeHwnd(), (HWND)NULL);
    EXPECT_EQ(::GetWindow(dialog.GetSafeHwnd(), GW_OWNER), owner.wnd.GetSafeHwnd());
    EXPECT_FALSE(owner.wnd.IsWindowEnabled());
    EXPECT_TRUE(dialog.IsWindowEnabled());
    dialog.SetText("Page 1 of 3");
    EXPECT_EQ(vltest::GetText(dialog.GetSafeHwnd(), IDC_PROGRESS_TEXT), "Page 1 of 3");

    // Cancel, and Escape, as the user gives them: the flag is set when the messages are
    // pumped, and the dialog stays up.
    ::PostMessage(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  (LPARAM)::GetDlgItem(dialog.GetSafeHwnd(), IDCANCEL));
    EXPECT_EQ(dialog.CheckCancel(FALSE), 0);
    EXPECT_EQ(dialog.CheckCancel(TRUE), 1);
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
    EXPECT_FALSE(owner.wnd.IsWindowEnabled());
  }
  // The destructor closed it and gave the owner back its input.
  EXPECT_TRUE(owner.wnd.IsWindowEnabled());
}

TEST(ProgressDialog, AnOwnerDisabledBeforeStaysDisabled) {
  OwnerWindow owner;
  owner.wnd.EnableWindow(FALSE);  // as under a scanner's own window
  {
    CProgressDialog dialog(IDD_CONVERTING, &owner.wnd);
    ASSERT_TRUE(dialog.Create());
    dialog.Close();
  }
  EXPECT_FALSE(owner.wnd.IsWindowEnabled());
}

TEST(ProgressDialog, EscapeCancelsAndEnterDoesNot) {
  OwnerWindow owner;
  CProgressDialog dialog(IDD_PRINTING, &owner.wnd);
  ASSERT_TRUE(dialog.Create());
  ::SetForegroundWindow(dialog.GetSafeHwnd());
  vltest::SendKeys(dialog.GetSafeHwnd(), "{ENTER}");
  EXPECT_EQ(dialog.CheckCancel(TRUE), 0);
  EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
  vltest::SendKeys(dialog.GetSafeHwnd(), "{ESC}");
  EXPECT_EQ(dialog.CheckCancel(TRUE), 1);
  dialog.Close();
  EXPECT_EQ(dialog.GetSafeHwnd(), (HWND)NULL);
  EXPECT_TRUE(owner.wnd.IsWindowEnabled());
}

// Each progress display shows its longest message whole: every line of it fits the
// message's height (a line too long for the width ends in an ellipsis).
TEST(ProgressDialog, TheMessageLinesFitTheMessage) {
  OwnerWindow owner;
  const struct {
    UINT id;
    const char* text;
    const char* shot;
  } cases[] = {
      {IDD_OCR_STATUS, "Saving pages.txt, page 1 of 2", nullptr},
      {IDD_MERGING_MARKUP, "Merging a document of thirty-one ch, page 12 of 20", "merging"},
      {IDD_PRINTING, "Printing a document of thirty-one ch, page 12 of 20\nto Vellora Test Printer on LPT1:", "printing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CProgressDialog dialog(c.id, &owner.wnd);
    ASSERT_TRUE(dialog.Create());
    dialog.SetText(c.text);
    HWND text = ::GetDlgItem(dialog.GetSafeHwnd(), IDC_PROGRESS_TEXT);
    RECT room;
    ::GetClientRect(text, &room);
    HDC dc = ::GetDC(text);
    HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessage(text, WM_GETFONT, 0, 0));
    // Measured as the control draws it: one line cut with an ellipsis, or wrapped lines.
    const bool oneLine = (::GetWindowLongA(text, GWL_STYLE) & SS_ELLIPSISMASK) != 0;
    if (oneLine) EXPECT_EQ(nullptr, strchr(c.text, '\n'));
    RECT needed = {0, 0, room.right, 0};
    ::DrawTextA(dc, c.text, -1, &needed, DT_CALCRECT | DT_NOPREFIX | (oneLine ? DT_SINGLELINE | DT_END_ELLIPSIS : DT_WORDBREAK));
    ::SelectObject(dc, old);
    ::ReleaseDC(text, dc);
    EXPECT_LE(needed.bottom, room.bottom);
    // The bar and the button lie below the message, inside the dialog.
    RECT rcText, rcBar, rcButton, rcClient;
    ::GetWindowRect(text, &rcText);
    ::GetWindowRect(::GetDlgItem(dialog.GetSafeHwnd(), IDC_PROGRESS_BAR), &rcBar);
    ::GetWindowRect(::GetDlgItem(dialog.GetSafeHwnd(), IDCANCEL), &rcButton);
    ::GetClientRect(dialog.GetSafeHwnd(), &rcClient);
    ::MapWindowPoints(dialog.GetSafeHwnd(), NULL, (POINT*)&rcClient, 2);
    EXPECT_LE(rcText.bottom, rcBar.top);
    EXPECT_LE(rcBar.bottom, rcButton.top);
    EXPECT_LE(rcButton.bottom, rcClient.bottom);
    vltest::Pump();
    if (c.shot != nullptr) vltest::ModalScript::Shot(dialog.GetSafeHwnd(), c.shot);
    dialog.Close();
  }
}

TEST(ProgressBar, RangeAndPositionAreClampedAndDrawnAsTheyStand) {
  OwnerWindow owner;
  CProgressDialog dialog(IDD_MERGING_MARKUP, &owner.wnd);
  ASSERT_TRUE(dialog.Create());
  CProgressBar& bar = dialog.GetBar();
  bar.SetRange(10, -10);
  EXPECT_EQ(bar.GetMin(), -10);
  EXPECT_EQ(bar.GetMax(), 10);
  bar.SetPos(50);
  EXPECT_EQ(bar.GetPos(), 10);
  bar.SetRange(0, 4, TRUE);
  EXPECT_EQ(bar.GetPos(), 4);
  bar.SetPos(1, TRUE);
  EXPECT_EQ(bar.GetText(), "25%");

  // A quarter of the inside is the bar's colour, the rest white; the frame around it.
  CRect client;
  bar.GetClientRect(&client);
  ::RedrawWindow(bar.GetSafeHwnd(), NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
  const int inside = client.Width() - 2;
  const int y = client.Height() - 3;  // below the text
  EXPECT_EQ(PixelOf(bar.GetSafeHwnd(), 1 + inside / 8, y), RGB(0x60, 0x00, 0x60));
  EXPECT_EQ(PixelOf(bar.GetSafeHwnd(), 1 + inside * 3 / 4, y), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(bar.GetSafeHwnd(), 0, y), ::GetSysColor(COLOR_WINDOWFRAME));
}

bool Same(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }

TEST(Rectangles, HelpersTakeEdgesAsThePagesAndToolsNeed) {
  const RECT a = {0, 0, 10, 10};
  const struct {
    RECT other;
    int overlaps;
  } cases[] = {
      {{10, 0, 20, 10}, 1},   // shares the right edge
      {{0, 10, 10, 20}, 1},   // shares the bottom edge
      {{11, 0, 20, 10}, 0},   // a pixel apart
      {{-5, -5, 0, 0}, 1},    // touches a corner
      {{2, 2, 3, 3}, 1},      // inside
  };
  for (const auto& c : cases) EXPECT_EQ(Overlaps(a, c.other), c.overlaps) << c.other.left << "," << c.other.top;

  EXPECT_TRUE(IsEmptyRect(RECT{5, 0, 5, 10}));
  EXPECT_TRUE(IsEmptyRect(RECT{0, 5, 10, 4}));
  EXPECT_FALSE(IsEmptyRect(a));

  RECT r = {10, 20, 0, 5};
  NormalizeRect(r);
  EXPECT_TRUE(Same(r, {0, 5, 10, 20}));
  OffsetRectBy(r, POINT{3, -5});
  EXPECT_TRUE(Same(r, {3, 0, 13, 15}));
  InflateRectBy(r, 1, 2);
  EXPECT_TRUE(Same(r, {2, -2, 14, 17}));
  EXPECT_EQ(IntersectWith(r, a), 1);
  EXPECT_TRUE(Same(r, {2, 0, 10, 10}));
  RECT apart = a;
  EXPECT_EQ(IntersectWith(apart, RECT{10, 0, 20, 10}), 0) << "an edge alone leaves nothing";
}

TEST(Folders, LibrariesAreFoundOnlyInTheFoldersGiven) {
  CStringArray folders;
  folders.Add(GetSystemFolder());
  EXPECT_FALSE(FindFileIn(folders, "kernel32.dll").IsEmpty());
  EXPECT_TRUE(FindFileIn(folders, "no-such-library.dll").IsEmpty());
  // The Windows folder holds a folder "system32": a folder never counts as the file.
  folders.RemoveAll();
  folders.Add(GetWindowsFolder());
  EXPECT_TRUE(FindFileIn(folders, "system32").IsEmpty());
  EXPECT_NE(GetProgramFolder().Right(1), "\\");
}

}  // namespace
