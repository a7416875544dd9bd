// Image buttons: the toggle state with its bitmap and menu check mark, blinking, and the
// pictures of each drawing state.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "guitest.h"
#include "imagebtn.h"
#include "mainenv.h"
#include "resource.h"

namespace {

const UINT kKeysDialog = 9000, kKey = 9001, kChild = 9002;

// A picture of the button drawn in a state, as the screen would show it.
struct Picture {
  // Pixels are stored row by row from the top, so At finds (5, 2) in a picture 40 wide at index 2
  // * 40 + 5 = 85. Coordinates are not checked against the size.
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[size_t(y * width + x)]; }
  // The right and bottom edges of r are excluded, as usual for a RECT. Both pictures must cover r;
  // here they come from the same button and have one size.
  bool SameRegion(const Picture& o, const RECT& r) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != o.At(x, y)) return false;
    return true;
  }
};

// Calls DrawItem directly with a hand-made DRAWITEMSTRUCT and a memory bitmap as the target. The
// state comes from the argument, so pressed or focused looks need no mouse or focus, and other
// windows cannot cover the pixels read back.
Picture Draw(CImageButton& button, UINT state, const char* shot) {
  CRect rc;
  button.GetClientRect(&rc);
  CClientDC screen(&button);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bmp;
  // The bitmap is made compatible with the screen, not with mem: a new memory DC holds a
  // monochrome bitmap, and one compatible with it would lose the colours.
  bmp.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = kKey;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state;
  dis.hwndItem = button.GetSafeHwnd();
  dis.hDC = mem.GetSafeHdc();
  dis.rcItem = rc;
  button.DrawItem(&dis);
  Picture p;
  p.width = rc.Width();
  p.height = rc.Height();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(mem.GetPixel(x, y));
  if (shot != NULL) {
    char folder[MAX_PATH] = {};
    if (GetEnvironmentVariableA("VL_MAIN_SHOTS", folder, sizeof folder)) {
      HWND w = button.GetSafeHwnd();
      HDC wdc = GetDC(w);
      // The window itself was not drawn in this state, so the picture is copied onto it before the
      // capture.
      BitBlt(wdc, 0, 0, rc.Width(), rc.Height(), mem.GetSafeHdc(), 0, 0, SRCCOPY);
      ReleaseDC(w, wdc);
      vltest::CaptureWindow(w, (std::string(folder) + "\\" + shot + ".bmp").c_str());
    }
  }
  // A bitmap cannot be deleted while selected into a DC, and bmp is destroyed before mem, so the
  // old bitmap goes back first.
  mem.SelectObject(old);
  return p;
}

// Each test gets a new fixture and thus a new dialog and menu, so check marks and grayed commands
// do not carry over. A failed ASSERT in SetUp keeps the test body from running.
class ImageButton : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vltest::WaitForDesktop());
    ASSERT_TRUE(dialog_.Create(kKeysDialog, NULL));
    dialog_.ShowWindow(SW_SHOW);
    menu_ = dialog_.GetMenu();
    ASSERT_NE(menu_, (CMenu*)NULL);
  }
  void TearDown() override { dialog_.DestroyWindow(); }
  // The command must be in the dialog's menu: for an unknown one GetMenuState returns -1, in which
  // every flag bit is set.
  UINT MenuState(UINT id) { return menu_->GetMenuState(id, MF_BYCOMMAND); }

  CDialog dialog_;
  CMenu* menu_ = NULL;
};

TEST_F(ImageButton, ToggleShowsTheOtherBitmapAndChecksTheMenuCommand) {
  CImageButton key;
  ASSERT_TRUE(key.AttachToggle(kKey, ID_VIEW_BUTTONBAR, IDB_KEY_DOWN, IDB_KEY_UP, &dialog_));
  EXPECT_FALSE(key.IsDown());
  EXPECT_EQ(key.GetBitmapID(), UINT(IDB_KEY_UP));
  key.Toggle();
  EXPECT_TRUE(key.IsDown());
  EXPECT_EQ(key.GetBitmapID(), UINT(IDB_KEY_DOWN));
  EXPECT_TRUE(MenuState(ID_VIEW_BUTTONBAR) & MF_CHECKED);
  key.Toggle();
  EXPECT_FALSE(key.IsDown());
  EXPECT_EQ(key.GetBitmapID(), UINT(IDB_KEY_UP));
  EXPECT_FALSE(MenuState(ID_VIEW_BUTTONBAR) & MF_CHECKED);

  key.Enable(FALSE);
  EXPECT_FALSE(key.IsWindowEnabled());
  EXPECT_TRUE(MenuState(ID_VIEW_BUTTONBAR) & MF_GRAYED);
  key.Enable(TRUE);
  EXPECT_FALSE(MenuState(ID_VIEW_BUTTONBAR) & MF_GRAYED);
}

// Without a menu command, and with an owner that has no menu, the key still toggles.
TEST_F(ImageButton, ToggleWorksWithoutAMenuCommandOrAnOwnerMenu) {
  // The mark is set by hand beforehand. A key attached with command 0 has no menu command to
  // follow, so the mark must still be there after Toggle.
  menu_->CheckMenuItem(ID_VIEW_BUTTONBAR, MF_BYCOMMAND | MF_CHECKED);
  CImageButton key;
  ASSERT_TRUE(key.AttachToggle(kKey, 0, IDB_KEY_DOWN, IDB_KEY_UP, &dialog_));
  key.Toggle();
  EXPECT_TRUE(key.IsDown());
  EXPECT_EQ(key.GetBitmapID(), UINT(IDB_KEY_DOWN));
  EXPECT_TRUE(MenuState(ID_VIEW_BUTTONBAR) & MF_CHECKED);  // untouched
  // Releases the control before panelKey takes it over, because MFC allows one attached CWnd
  // object per window handle.
  key.UnsubclassWindow();

  CWnd* child = dialog_.GetDlgItem(kChild);
  CImageButton panelKey;
  ASSERT_TRUE(panelKey.AttachToggle(kKey, ID_VIEW_BUTTONBAR, IDB_KEY_DOWN, IDB_KEY_UP, child, &dialog_));
  panelKey.Toggle();
  EXPECT_TRUE(panelKey.IsDown());
  EXPECT_EQ(panelKey.GetBitmapID(), UINT(IDB_KEY_DOWN));
  panelKey.Toggle();
  EXPECT_FALSE(panelKey.IsDown());
}

TEST_F(ImageButton, BlinkingAlternatesAndStopsOnTheStateBitmap) {
  CImageButton key;
  ASSERT_TRUE(key.AttachToggle(kKey, 0, IDB_KEY_DOWN, IDB_KEY_UP, &dialog_));
  key.BlinkStep();  // not blinking: nothing changes
  EXPECT_EQ(key.GetBitmapID(), UINT(IDB_KEY_UP));
  key.SetBlinking(TRUE);
  // The steps are collected and compared as a whole, so a failure shows the full sequence. Four
  // steps, an even number, end on the up bitmap where they began.
  std::vector<UINT> shown;
  for (int i = 0; i < 4; ++i) {
    key.BlinkStep();
    shown.push_back(key.GetBitmapID());
  }
  EXPECT_EQ(shown, std::vector<UINT>({IDB_KEY_DOWN, IDB_KEY_UP, IDB_KEY_DOWN, IDB_KEY_UP}));
  key.Toggle();       // down, while blinking
  key.BlinkStep();    // the display shows up now
  // At this point the key is down but shows the up bitmap. Stopping must therefore change the
  // bitmap, which proves that it returns to the state and does not just keep the last blink
  // picture.
  key.SetBlinking(FALSE);
  EXPECT_EQ(key.GetBitmapID(), UINT(IDB_KEY_DOWN));
  EXPECT_FALSE(key.IsBlinking());
}

TEST_F(ImageButton, DrawsItsStates) {
  CImageButton key;
  ASSERT_TRUE(key.AttachToggle(kKey, 0, IDB_KEY_DOWN, IDB_KEY_UP, &dialog_));
  // The expected colours are asked from the system, so the checks follow the colour scheme in use.
  const COLORREF face = GetSysColor(COLOR_BTNFACE), frame = GetSysColor(COLOR_WINDOWFRAME),
                 shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // This picture of the enabled, unpressed key is the reference for the later comparisons.
  const Picture up = Draw(key, 0, "key-up");
  const int w = up.width, h = up.height;
  // Rounded: the corner pixel is face, the top edge starts 5 pixels in, the side edge 5 down.
  EXPECT_EQ(up.At(0, 0), face);
  EXPECT_EQ(up.At(5, 0), frame);
  EXPECT_EQ(up.At(4, 0), face);
  EXPECT_EQ(up.At(0, 5), frame);
  EXPECT_EQ(up.At(w - 1, h / 2), frame);
  // The soft bevel: alternate pixels of highlight along the top, of shadow along the bottom.
  EXPECT_TRUE((up.At(w / 2, 1) == light) != (up.At(w / 2 + 1, 1) == light));
  // The inequality asks that exactly one of two neighbouring pixels has the colour. It holds
  // whichever of them starts the pattern, so the test does not depend on whether w / 2 is odd or
  // even.
  EXPECT_TRUE((up.At(w / 2, h - 2) == shadow) != (up.At(w / 2 + 1, h - 2) == shadow));

  const Picture pressed = Draw(key, ODS_SELECTED, "key-pressed");
  // Pressing turns the alternating highlight of this row into solid shadow, and the bottom row
  // checked below loses its shadow pixels.
  EXPECT_EQ(pressed.At(w / 2, 1), shadow);  // the inner top edge
  EXPECT_EQ(pressed.At(1, h / 2), shadow);  // the inner left edge
  EXPECT_NE(pressed.At(w / 2, h - 2), shadow);

  const Picture focused = Draw(key, ODS_FOCUS, "key-focused");
  EXPECT_EQ(focused.At(6, 1), frame);  // the second outline
  EXPECT_EQ(up.At(6, 1) == frame, false);

  // An 8 by 8 square around the centre, where the bitmap lies, away from the frame. For a key 60
  // by 40 it covers x 26 to 33 and y 16 to 23.
  const CRect middle(w / 2 - 4, h / 2 - 4, w / 2 + 4, h / 2 + 4);
  const Picture disabled = Draw(key, ODS_DISABLED, "key-disabled");
  EXPECT_FALSE(disabled.SameRegion(up, middle));
  // Toggled only after the disabled picture was taken, so that one differs from the reference by
  // the drawing state alone, and this one by the bitmap alone.
  key.Toggle();
  const Picture down = Draw(key, 0, "key-down");
  EXPECT_FALSE(down.SameRegion(up, middle));
  EXPECT_TRUE(down.SameRegion(up, CRect(0, 0, w, 3)));  // the frame does not change
}

}  // namespace
