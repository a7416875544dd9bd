// The status bar window and the percentage box under Wine: panes and their texts, the bar's
// font and drawing, the box's range, value, text and bar.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <limits.h>
#include <string.h>

#include "buttons_test_res.h"
#include "statusctl.h"
#include "testdraw.h"

namespace {

class CHost : public CDialog
{
public:
  CHost() { Create(IDD_BUTTONHOST, NULL); }
  ~CHost() { DestroyWindow(); }
};

class CProbeStatusBar : public CStatusBarWnd
{
public:
  CFont& Font() { return m_Font; }
  void Render(CTestCanvas& canvas)
  {
    CBrush highlight(::GetSysColor(COLOR_BTNHIGHLIGHT)), shadow(::GetSysColor(COLOR_BTNSHADOW));
    DrawPanes(CDC::FromHandle(canvas.Dc()), &highlight, &shadow);
  }
};

TEST(StatusBarWnd, PanesAndTheirTexts)
{
  CStatusBarWnd bar;
  EXPECT_EQ(bar.GetNominalHeight(), ::GetSystemMetrics(SM_CYHSCROLL) * 9 / 8 + 6);

  CString ready = "Ready", other = "x";
  struct Case
  {
    int index, width;
    BOOL added;
  } cases[] = {{0, 50, TRUE}, {0, 10, FALSE}, {9, 0, TRUE}, {10, 5, FALSE}, {-1, 5, FALSE}};
  for (const Case& c : cases)
    EXPECT_EQ(bar.AddPane(c.index, c.width, ready), c.added) << c.index;

  CString text = "stale";
  EXPECT_FALSE(bar.GetPaneText(2, text));  // free
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(bar.GetPaneText(10, text));
  EXPECT_TRUE(bar.GetPaneText(0, text));
  EXPECT_STREQ(text, "Ready");
  CString dialing = "Dialing";
  EXPECT_TRUE(bar.SetPaneText(9, dialing));
  EXPECT_TRUE(bar.GetPaneText(9, text));
  EXPECT_STREQ(text, "Dialing");
  EXPECT_FALSE(bar.SetPaneText(5, other));
  EXPECT_FALSE(bar.SetPaneText(-1, other));
}

TEST(StatusBarWnd, WindowFontAndDrawing)
{
  CHost host;
  ASSERT_TRUE(host.m_hWnd);
  CProbeStatusBar bar;
  HBRUSH background = ::GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 24), &host, background));
  EXPECT_EQ(bar.GetDlgCtrlID(), 0);
  EXPECT_EQ((HBRUSH)::GetClassLongPtr(bar.m_hWnd, GCLP_HBRBACKGROUND), background);
  EXPECT_EQ(bar.GetWindowTextLength(), 0);

  // A bold 8-point font, whose height the bar's nominal height follows.
  CFont* font = &bar.Font();
  ASSERT_TRUE(font && font->GetSafeHandle());
  LOGFONT lf;
  ASSERT_TRUE(font->GetLogFont(&lf));
  HDC screen = ::GetDC(NULL);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  HGDIOBJ old = ::SelectObject(screen, font->GetSafeHandle());
  TEXTMETRIC tm;
  ::GetTextMetrics(screen, &tm);
  ::SelectObject(screen, old);
  ::ReleaseDC(NULL, screen);
  EXPECT_EQ(lf.lfHeight, (dpi * 8 + 36) / -72);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Helv");
  EXPECT_EQ(bar.GetNominalHeight(), tm.tmHeight * 9 / 8 + 6);

  // A 50-pixel pane, then one that reaches the right margin.
  CString narrow = "WWWWWWWWWWWWWWWWWWWWWWWW", rest = "";
  ASSERT_TRUE(bar.AddPane(0, 50, narrow));
  ASSERT_TRUE(bar.AddPane(3, 0, rest));
  const COLORREF sentinel = RGB(0x12, 0x34, 0x56);
  CTestCanvas canvas(200, 24, sentinel);
  bar.Render(canvas);
  const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME), H = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                 S = ::GetSysColor(COLOR_BTNSHADOW);
  struct Probe
  {
    int x, y;
    COLORREF color;
  } probes[] = {
      {0, 0, frame}, {199, 0, frame}, {0, 1, H},   {199, 1, H},                   // top lines
      {2, 3, S},     {52, 3, S},      {2, 21, S},  {53, 3, H},  {53, 22, H}, {2, 22, H},  // first box
      {54, 10, sentinel}, {55, 10, sentinel},                                   // gap
      {56, 3, S},    {196, 3, S},     {197, 3, H}, {197, 22, H}, {198, 10, sentinel},  // second box
  };
  for (const Probe& p : probes)
    EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.x << "," << p.y;
  // The text starts 4 pixels in and is clipped 4 pixels before the box's right edge.
  EXPECT_TRUE(canvas.Any(CRect(6, 4, 50, 22), sentinel, false));
  EXPECT_FALSE(canvas.Any(CRect(50, 4, 53, 22), sentinel, false));
}

class CProbeStatusBox : public CStatusBox
{
public:
  void Render(CTestCanvas& canvas) { RenderOwnerDrawn(*this, canvas); }
  void DrawItem(LPDRAWITEMSTRUCT dis) override
  {
    ++draws;
    CStatusBox::DrawItem(dis);
  }
  int draws = 0;
};

TEST(StatusBox, RangeValueAndText)
{
  CStatusBox box;  // no window needed
  EXPECT_EQ(box.GetMinValue(), 0);
  EXPECT_EQ(box.GetMaxValue(), 0x7FFFFFFF);
  EXPECT_EQ(box.GetValue(), 0);
  // Large values within the default range: no overflow on the way to the percentage.
  box.SetValue(0x40000000, FALSE);
  EXPECT_STREQ(box.GetStatusText(), "50%");

  box.SetRange(100, 0, FALSE);  // bounds in either order; the value clamped into them
  EXPECT_EQ(box.GetMinValue(), 0);
  EXPECT_EQ(box.GetMaxValue(), 100);
  EXPECT_EQ(box.GetValue(), 100);
  struct Case
  {
    long value;
    long shown;
    const char* text;
  } cases[] = {{50, 50, "50%"}, {150, 100, "100%"}, {-5, 0, "0%"}, {33, 33, "33%"}, {100, 100, "100%"}};
  for (const Case& c : cases)
  {
    box.SetValue(c.value, FALSE);
    EXPECT_EQ(box.GetValue(), c.shown) << c.value;
    EXPECT_STREQ(box.GetStatusText(), c.text) << c.value;
  }

  box.SetRange(LONG_MIN, LONG_MAX, FALSE);
  box.SetValue(0, FALSE);
  EXPECT_STREQ(box.GetStatusText(), "50%");
  box.SetRange(7, 7, FALSE);  // empty range
  EXPECT_EQ(box.GetValue(), 7);
  EXPECT_STREQ(box.GetStatusText(), "0%");
}

TEST(StatusBox, BarAndTextDrawing)
{
  CHost host;
  CProbeStatusBox box;
  ASSERT_TRUE(box.SubclassDlgItem(IDC_STATUSBOX, &host));
  box.SetRange(0, 100, FALSE);

  const COLORREF purple = RGB(0x60, 0x00, 0x60), white = RGB(0xFF, 0xFF, 0xFF), black = RGB(0, 0, 0);
  struct Case
  {
    long value;
    int lastFilled;  // the last column of the bar, 0 for none
  } cases[] = {{0, 0}, {50, 49}, {100, 98}};
  for (const Case& c : cases)
  {
    box.SetValue(c.value, FALSE);
    CTestCanvas canvas(100, 20);
    box.Render(canvas);
    EXPECT_EQ(canvas.At(0, 0), ::GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(canvas.At(99, 19), ::GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(canvas.At(1, 1), c.lastFilled ? purple : white) << c.value;
    if (c.lastFilled)
      EXPECT_EQ(canvas.At(c.lastFilled, 1), purple) << c.value;
    if (c.lastFilled < 98)
      EXPECT_EQ(canvas.At(c.lastFilled + 1, 1), white) << c.value;
  }

  // At 50% the centred text crosses the bar's end: white over the bar, black beyond it.
  box.SetValue(50, FALSE);
  CTestCanvas canvas(100, 20);
  box.Render(canvas);
  EXPECT_TRUE(canvas.Any(CRect(1, 2, 50, 19), white));
  EXPECT_TRUE(canvas.Any(CRect(50, 2, 99, 19), black));

  // The value repaints only when it changes.
  host.UpdateWindow();
  box.ValidateRect(NULL);
  box.SetValue(50, FALSE);
  EXPECT_FALSE(::GetUpdateRect(box.m_hWnd, NULL, FALSE));
  box.draws = 0;
  box.SetValue(60, TRUE);
  EXPECT_GE(box.draws, 1);  // drawn at once, through the parent's owner-draw message
}

} // namespace
