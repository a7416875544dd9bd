// Bitmap buttons under Wine: the generated images pixel by pixel, setting and removing bitmaps,
// the face and the placement of bitmap and text, the button's messages, dialog data exchange
// and blinking driven by the owner's timer.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "bmbutton.h"
#include "buttons_test_res.h"
#include "testdraw.h"

namespace {

CWinApp theApp("classext buttons tests");

// Shows what the button keeps.
class CProbeButton : public CBMButton
{
public:
  HBITMAP Enabled() const { return (HBITMAP)m_bmpEnabled.GetSafeHandle(); }
  HBITMAP Disabled() const { return (HBITMAP)m_bmpDisabled.GetSafeHandle(); }
  CSize BitmapSize() const { return CSize(m_nBitmapWidth, m_nBitmapHeight); }
  DWORD SavedStyle() const { return m_dwSavedStyle; }

  void Render(CTestCanvas& canvas, UINT state, UINT action = ODA_DRAWENTIRE)
  {
    RenderOwnerDrawn(*this, canvas, state, action);
  }
};

COLORREF Sys(int index) { return ::GetSysColor(index); }

// The host of the buttons: counts the clicks it is told of and blinks on its timer.
class CButtonHost : public CDialog
{
public:
  CButtonHost() { Create(IDD_BUTTONHOST, NULL); }
  explicit CButtonHost(bool) {}  // created by the derived class, whose data exchange runs
  ~CButtonHost() { DestroyWindow(); }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    if (HIWORD(wParam) == BN_CLICKED)
      m_clicks.push_back(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  afx_msg void OnTimer(UINT_PTR) { m_blinker.Blink(); }

  std::vector<int> m_clicks;
  CBlinkButtonManager m_blinker;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonHost, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// The fixture bitmap, 8 x 6 on the light grey face: a 3 x 3 black block with a white
// highlight pixel on its right and a lone red pixel.
//   ........
//   .KKK....
//   .KKKW...
//   .KKK....
//   ......R.
//   ........
std::vector<std::pair<char, COLORREF>> Legend()
{
  return {{'F', Sys(COLOR_BTNFACE)},      {'H', Sys(COLOR_BTNHIGHLIGHT)}, {'S', Sys(COLOR_BTNSHADOW)},
          {'G', CBMButton::GetDisabledColor()}, {'K', RGB(0, 0, 0)},       {'R', RGB(0xFF, 0, 0)}};
}

TEST(BMButtonImages, EnabledAndBothDisabledStylesPixelByPixel)
{
  CProbeButton button;  // no window: the images are built for the screen
  ASSERT_TRUE(button.SetBitmap(IDB_SHAPE));
  EXPECT_EQ(button.GetBitmapID(), (UINT)IDB_SHAPE);
  EXPECT_EQ(button.BitmapSize(), CSize(8, 6));

  // Enabled: the face and the white mapped to the system's face and highlight colours.
  EXPECT_EQ(BitmapPixels(button.Enabled()), Picture({"FFFFFFFF",
                                                     "FKKKFFFF",
                                                     "FKKKHFFF",
                                                     "FKKKFFFF",
                                                     "FFFFFFRF",
                                                     "FFFFFFFF"},
                                                    Legend()));
  // Drop shadow: the shape in grey over a highlight copy one pixel right and down.
  EXPECT_EQ(BitmapPixels(button.Disabled()), Picture({"FFFFFFFF",
                                                      "FGGGFFFF",
                                                      "FGGGGFFF",
                                                      "FGGGHHFF",
                                                      "FFHHHFGF",
                                                      "FFFFFFFH"},
                                                     Legend()));
  // Inset: the shape's outline engraved into the face, shadow on the top and left edges,
  // highlight on the bottom and right edges.
  button.SetDisabledStyle(TRUE);
  EXPECT_EQ(button.GetBitmapID(), (UINT)IDB_SHAPE);
  EXPECT_EQ(BitmapPixels(button.Disabled()), Picture({"FFFFFFFF",
                                                      "FSSSFFFF",
                                                      "FSFFSFFF",
                                                      "FSHHFFFF",
                                                      "FFFFFFSF",
                                                      "FFFFFFFF"},
                                                     Legend()));
}

// Changes system colours for one test and puts them back.
class CSysColors
{
public:
  CSysColors(std::initializer_list<std::pair<int, COLORREF>> colors)
  {
    for (const auto& c : colors)
    {
      m_index.push_back(c.first);
      m_saved.push_back(::GetSysColor(c.first));
      m_new.push_back(c.second);
    }
    ::SetSysColors((int)m_index.size(), m_index.data(), m_new.data());
  }
  ~CSysColors() { ::SetSysColors((int)m_index.size(), m_index.data(), m_saved.data()); }

private:
  std::vector<int> m_index;
  std::vector<COLORREF> m_saved, m_new;
};

TEST(BMButtonImages, FollowTheSystemColours)
{
  const COLORREF face = RGB(0x80, 0x80, 0x80), highlight = RGB(0xFF, 0xFF, 0xE0);
  CSysColors colors({{COLOR_BTNFACE, face}, {COLOR_GRAYTEXT, face}, {COLOR_BTNHIGHLIGHT, highlight}});
  ASSERT_EQ(::GetSysColor(COLOR_BTNFACE), face);
  CProbeButton button;
  ASSERT_TRUE(button.SetBitmap(IDB_SHAPE));
  const auto enabled = BitmapPixels(button.Enabled());
  EXPECT_EQ(enabled[0][0], face);
  EXPECT_EQ(enabled[2][4], highlight);  // the resource's white
  EXPECT_EQ(enabled[1][1], RGB(0, 0, 0));
  // Grey text that is the face colour itself: the disabled shape in light grey.
  const auto disabled = BitmapPixels(button.Disabled());
  EXPECT_EQ(disabled[0][0], face);
  EXPECT_EQ(disabled[1][1], RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(disabled[3][5], highlight);
}

TEST(BMButtonImages, DisabledGreyWhenGreyTextCannotBeToldFromTheFace)
{
  struct Case
  {
    COLORREF grayText, face, expected;
  } cases[] = {
      {RGB(0x6D, 0x6D, 0x6D), RGB(0xF0, 0xF0, 0xF0), RGB(0x6D, 0x6D, 0x6D)},
      {RGB(0xC0, 0xC0, 0xC0), RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80)},
      {RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CBMButton::DisabledColorFor(c.grayText, c.face), c.expected) << std::hex << c.grayText;
}

TEST(BMButtonImages, SameIdKeepsImagesZeroRemovesThemMissingLeavesNone)
{
  CProbeButton button;
  ASSERT_TRUE(button.SetBitmap(IDB_SHAPE));
  const HBITMAP enabled = button.Enabled(), disabled = button.Disabled();
  EXPECT_FALSE(button.SetBitmap(IDB_SHAPE));
  EXPECT_EQ(button.Enabled(), enabled);
  EXPECT_EQ(button.Disabled(), disabled);

  // A bitmap that cannot be loaded: no images, no bitmap, and a later try starts afresh.
  EXPECT_FALSE(button.SetBitmap(IDB_MISSING));
  EXPECT_EQ(button.Enabled(), (HBITMAP)NULL);
  EXPECT_EQ(button.Disabled(), (HBITMAP)NULL);
  EXPECT_EQ(button.GetBitmapID(), 0u);
  EXPECT_EQ(button.BitmapSize(), CSize(0, 0));
  EXPECT_TRUE(button.SetBitmap(IDB_BLOCK));
  EXPECT_EQ(button.BitmapSize(), CSize(5, 4));

  EXPECT_TRUE(button.SetBitmap(0));
  EXPECT_EQ(button.Enabled(), (HBITMAP)NULL);
  EXPECT_EQ(button.Disabled(), (HBITMAP)NULL);
  EXPECT_EQ(button.GetBitmapID(), 0u);
  EXPECT_TRUE(button.SetBitmap(0));
}

class BMButtonWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.m_hWnd);
    ASSERT_TRUE(button.SubclassDlgItem(IDC_BMBUTTON, IDB_SHAPE, &host));
  }
  CButtonHost host;
  CProbeButton button;
};

TEST_F(BMButtonWindowTest, FaceOfRaisedPressedFocusedAndDefaultButtons)
{
  ASSERT_TRUE(button.SetBitmap(0));  // the bare face
  const COLORREF F = Sys(COLOR_BTNFACE), H = Sys(COLOR_BTNHIGHLIGHT), S = Sys(COLOR_BTNSHADOW),
                 W = Sys(COLOR_WINDOWFRAME);
  struct Probe
  {
    int x, y;
    COLORREF color;
  };
  struct Case
  {
    const char* name;
    UINT state, action;
    std::vector<Probe> probes;
    bool focusRect;
  } cases[] = {
      {"raised", 0, ODA_DRAWENTIRE,
       {{0, 0, H}, {38, 0, H}, {39, 0, W}, {0, 18, H}, {0, 19, W}, {39, 19, W}, {1, 18, S}, {38, 1, S}, {38, 18, S},
        {1, 1, F}, {20, 10, F}},
       false},
      {"pressed", ODS_SELECTED, ODA_SELECT, {{0, 0, W}, {39, 19, W}, {1, 1, S}, {38, 18, S}, {2, 2, F}}, false},
      {"focused", ODS_FOCUS, ODA_FOCUS, {{0, 0, W}, {1, 1, H}, {38, 18, W}, {37, 17, S}, {2, 2, F}}, true},
      {"default", ODS_DEFAULT, ODA_DRAWENTIRE, {{0, 0, W}, {1, 1, H}, {38, 18, W}, {37, 17, S}}, false},
      // The focus leaving: the face is drawn anew, with no focus rectangle left on it.
      {"focus lost", 0, ODA_FOCUS, {{0, 0, H}, {39, 19, W}}, false},
  };
  for (const Case& c : cases)
  {
    CTestCanvas canvas(40, 20);
    button.Render(canvas, c.state, c.action);
    for (const Probe& p : c.probes)
      EXPECT_EQ(canvas.At(p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
    EXPECT_EQ(canvas.Any(CRect(5, 4, 35, 5), F, false), c.focusRect) << c.name;
  }
}

TEST_F(BMButtonWindowTest, BitmapPlacementByAlignmentAndState)
{
  // The red pixel sits at (6, 4) of the 8 x 6 bitmap, drawn in a 40 x 20 button.
  struct Case
  {
    DWORD alignment;
    UINT state;
    int x, y;
  } cases[] = {
      {0, 0, 16, 7},
      {BS_LEFT, 0, 5, 7},
      {BS_RIGHT, 0, 27, 7},
      {BS_TOP, 0, 16, 5},
      {BS_BOTTOM, 0, 16, 9},
      {BS_RIGHT | BS_BOTTOM, 0, 27, 9},
      {BS_CENTER | BS_VCENTER, 0, 16, 7},
      {0, ODS_SELECTED, 17, 8},
  };
  for (const Case& c : cases)
  {
    button.SetBitmapAlignment(c.alignment);
    CTestCanvas canvas(40, 20);
    button.Render(canvas, c.state);
    const POINT red = canvas.Find(RGB(0xFF, 0, 0));
    EXPECT_EQ(red.x - 6, c.x) << std::hex << c.alignment << " " << c.state;
    EXPECT_EQ(red.y - 4, c.y) << std::hex << c.alignment << " " << c.state;
  }

  // A disabled button shows its disabled image there: grey, no red.
  button.SetBitmapAlignment(0);
  CTestCanvas canvas(40, 20);
  button.Render(canvas, ODS_DISABLED);
  EXPECT_EQ(canvas.Find(RGB(0xFF, 0, 0)).x, -1);
  EXPECT_EQ(canvas.At(16 + 1, 7 + 1), CBMButton::GetDisabledColor());
  EXPECT_EQ(canvas.At(16 + 6, 7 + 4), CBMButton::GetDisabledColor());

  // Without images nothing is drawn in their place.
  ASSERT_FALSE(button.SetBitmap(IDB_MISSING));
  CTestCanvas bare(40, 20);
  button.Render(bare, 0);
  EXPECT_FALSE(bare.Any(CRect(5, 3, 35, 17), Sys(COLOR_BTNFACE), false));
}

TEST_F(BMButtonWindowTest, TextBesideTheBitmapEnabledAndDisabled)
{
  CProbeButton text;
  ASSERT_TRUE(text.SubclassDlgItem(IDC_TEXTBUTTON, IDB_SHAPE, &host));
  // The text is placed by the style the control had; the window keeps none of its alignment.
  EXPECT_EQ(text.SavedStyle() & 0xF00, (DWORD)BS_LEFT);
  EXPECT_EQ(text.GetStyle() & 0xF00, 0u);
  EXPECT_EQ(text.GetStyle() & 0xFFFF, (DWORD)BS_OWNERDRAW);
  text.SetDrawTextFlag(TRUE);

  CString caption = "Play";
  const CSize extent = text.GetTextExtent(caption);
  ASSERT_GT(extent.cx, 0);
  const int width = 90, height = 24;
  const CRect textRect(5, (height - extent.cy) / 2, 5 + extent.cx, (height - extent.cy) / 2 + extent.cy);
  {
    CTestCanvas canvas(width, height);
    text.Render(canvas, 0);
    const POINT red = canvas.Find(RGB(0xFF, 0, 0));
    EXPECT_EQ(red.x - 6, 5 + extent.cx + 1);  // just after the text
    EXPECT_EQ(red.y - 4, (height - 6) / 2);
    EXPECT_TRUE(canvas.Any(textRect, Sys(COLOR_BTNTEXT)));
  }
  {
    CTestCanvas canvas(width, height);
    text.Render(canvas, ODS_DISABLED);
    CRect both = textRect;
    both.InflateRect(0, 0, 1, 1);
    EXPECT_TRUE(canvas.Any(both, CBMButton::GetDisabledColor()));
    EXPECT_TRUE(canvas.Any(both, Sys(COLOR_BTNHIGHLIGHT)));
    EXPECT_FALSE(canvas.Any(both, Sys(COLOR_BTNTEXT)));
  }
  // A bitmap aligned right goes to the right margin whatever the text.
  text.SetBitmapAlignment(BS_RIGHT);
  CTestCanvas canvas(width, height);
  text.Render(canvas, 0);
  EXPECT_EQ(canvas.Find(RGB(0xFF, 0, 0)).x - 6, width - 8 - 5);
}

TEST_F(BMButtonWindowTest, ButtonMessages)
{
  // The dialog manager's style changes leave an owner-drawn button owner-drawn; a plain
  // button takes them.
  button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(button.GetStyle() & 0xFFFF, (DWORD)BS_OWNERDRAW);
  CBMButton plain;
  ASSERT_TRUE(plain.SubclassDlgItem(IDC_PLAINBUTTON, 0, &host));
  plain.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(plain.GetStyle() & 0xFFFF, (DWORD)BS_DEFPUSHBUTTON);

  // The background is never erased.
  CTestCanvas canvas(4, 4, RGB(1, 2, 3));
  EXPECT_EQ(button.SendMessage(WM_ERASEBKGND, (WPARAM)canvas.Dc()), 1);
  EXPECT_EQ(canvas.At(1, 1), RGB(1, 2, 3));

  // The focused button answers as the default button.
  host.GetDlgItem(IDOK)->SetFocus();
  EXPECT_EQ(button.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON, 0);
  button.SetFocus();
  ASSERT_EQ(::GetFocus(), button.m_hWnd);
  EXPECT_NE(button.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON, 0);

  // A double click presses the button like a click: released, it reports a click.
  host.m_clicks.clear();
  button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_NE(button.SendMessage(BM_GETSTATE) & BST_PUSHED, 0);
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(host.m_clicks, std::vector<int>{IDC_BMBUTTON});
}

TEST_F(BMButtonWindowTest, DrawnThroughTheParentsOwnerDrawMessage)
{
  struct CCountingButton : CBMButton
  {
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
      ++draws;
      CBMButton::DrawItem(dis);
    }
    int draws = 0;
  } counting;
  ASSERT_TRUE(counting.SubclassDlgItem(IDC_BMBUTTON2, 0, &host));
  host.UpdateWindow();
  counting.draws = 0;
  EXPECT_TRUE(counting.SetBitmap(IDB_BLOCK));  // repaints at once
  EXPECT_GE(counting.draws, 1);
}

// A dialog that binds its button by data exchange.
class CExchangeHost : public CButtonHost
{
public:
  CExchangeHost() : CButtonHost(false) { Create(IDD_BUTTONHOST, NULL); }
  void DoDataExchange(CDataExchange* pDX) override { DDX_BitmapButton(pDX, IDC_BMBUTTON, m_button, IDB_SHAPE); }
  CBMButton m_button;
};

TEST(BMButtonExchange, AttachesOnceAndRefusesAMissingControl)
{
  CBMButton first;  // declared before the host: lives longer than the dialog
  CExchangeHost host;
  ASSERT_TRUE(host.m_hWnd);
  ASSERT_EQ(host.m_button.m_hWnd, ::GetDlgItem(host.m_hWnd, IDC_BMBUTTON));
  EXPECT_EQ(host.m_button.GetBitmapID(), (UINT)IDB_SHAPE);
  host.m_button.SetBitmap(IDB_BLOCK);
  EXPECT_TRUE(host.UpdateData(FALSE));  // later exchanges do nothing
  EXPECT_EQ(host.m_button.GetBitmapID(), (UINT)IDB_BLOCK);

  CDataExchange dx(&host, FALSE);
  CBMButton missing;
  bool thrown = false;
  try
  {
    DDX_BitmapButton(&dx, 4242, missing, IDB_SHAPE);
  }
  catch (CNotSupportedException* e)
  {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(missing.m_hWnd, (HWND)NULL);

  // A bitmap that cannot be loaded does not keep the button from being attached.
  DDX_BitmapButton(&dx, IDC_BMBUTTON2, first, IDB_MISSING);
  EXPECT_EQ(first.m_hWnd, ::GetDlgItem(host.m_hWnd, IDC_BMBUTTON2));
  EXPECT_EQ(first.GetBitmapID(), 0u);
  first.UnsubclassWindow();
}

TEST(BlinkButtonManager, BlinksOnTheOwnersTimer)
{
  CProbeButton one, two;
  CButtonHost host;
  ASSERT_TRUE(one.SubclassDlgItem(IDC_BMBUTTON, 0, &host));
  ASSERT_TRUE(two.SubclassDlgItem(IDC_BMBUTTON2, 0, &host));
  CBlinkButtonManager& blinker = host.m_blinker;
  blinker.SetBitmaps(IDB_SHAPE, IDB_BLOCK);

  EXPECT_TRUE(blinker.AddBlinkButton(1, &one));
  EXPECT_FALSE(blinker.AddBlinkButton(1, &two));
  EXPECT_TRUE(blinker.AddBlinkButton(2, &two));
  EXPECT_TRUE(blinker.AddBlinkButton(3, NULL));
  EXPECT_EQ(blinker.GetCurrentBitmap(), (UINT)IDB_SHAPE);
  EXPECT_FALSE(blinker.EnableBlink(3, TRUE));  // no button
  EXPECT_FALSE(blinker.EnableBlink(9, TRUE));  // not registered
  EXPECT_FALSE(blinker.IsBlinkEnabled(9));
  EXPECT_FALSE(blinker.IsBlinkEnabled(1));
  EXPECT_TRUE(blinker.EnableBlink(1, TRUE));
  EXPECT_TRUE(blinker.IsBlinkEnabled(1));
  EXPECT_EQ(one.GetBitmapID(), 0u);  // switching on shows nothing until the next blink

  auto tick = [&] { host.SendMessage(WM_TIMER, 1); };
  tick();
  EXPECT_EQ(one.GetBitmapID(), (UINT)IDB_BLOCK);
  EXPECT_EQ(one.BitmapSize(), CSize(5, 4));
  EXPECT_EQ(two.GetBitmapID(), 0u);  // not blinking
  tick();
  EXPECT_EQ(one.GetBitmapID(), (UINT)IDB_SHAPE);
  tick();
  EXPECT_EQ(one.GetBitmapID(), (UINT)IDB_BLOCK);

  // Turned off in the second phase: the first bitmap at once, and it stays.
  EXPECT_TRUE(blinker.EnableBlink(1, FALSE));
  EXPECT_EQ(one.GetBitmapID(), (UINT)IDB_SHAPE);
  tick();
  EXPECT_EQ(one.GetBitmapID(), (UINT)IDB_SHAPE);
  EXPECT_TRUE(blinker.EnableBlink(2, FALSE));
  EXPECT_EQ(two.GetBitmapID(), (UINT)IDB_SHAPE);
}

} // namespace
