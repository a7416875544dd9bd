/*
 * Draws rounded owner-drawn keys and keeps the pressed state of toggle keys. AttachToggle sets the
 * bitmaps, command and owner before Toggle, Enable or the blinking calls can use them. m_bDown is
 * the real state; blinking changes just the bitmap on show, so a blinking key keeps its state.
 * DrawItem paints from the outside in: face, outline, focus ring, bevel, then image and text
 * centred in what remains.
 */
#include "imagebtn.h"

namespace {

// The rounded outline: one-pixel strips, the straight edges 5 pixels short of each corner
// and steps of 2, 1 and 1 pixels between them.
void DrawRoundOutline(CDC* dc, const CRect& r, COLORREF color) {
  // rr and b are the last column and row inside the rectangle, since right and bottom lie one past
  // it.
  const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  if (r.Width() < 12 || r.Height() < 12) {
    CBrush brush(color);
    dc->FrameRect(&r, &brush);
    return;
  }
  auto strip = [&](int x, int y, int cx, int cy) { dc->FillSolidRect(x, y, cx, cy, color); };
  // For a rectangle 30 wide at l = 0, rr is 29 and the strip is 20 wide: pixels 5 to 24, which
  // leaves 5 free at either end.
  strip(l + 5, t, rr - l - 9, 1);              // top
  strip(l + 5, b, rr - l - 9, 1);              // bottom
  strip(l, t + 5, 1, b - t - 9);               // left
  strip(rr, t + 5, 1, b - t - 9);              // right
  // Corner steps: 2 pixels, then 1 and 1, towards each side edge.
  strip(l + 3, t + 1, 2, 1);  strip(rr - 4, t + 1, 2, 1);
  strip(l + 3, b - 1, 2, 1);  strip(rr - 4, b - 1, 2, 1);
  strip(l + 2, t + 2, 1, 1);  strip(rr - 2, t + 2, 1, 1);
  strip(l + 2, b - 2, 1, 1);  strip(rr - 2, b - 2, 1, 1);
  strip(l + 1, t + 3, 1, 2);  strip(rr - 1, t + 3, 1, 2);
  // These two-pixel steps cover rows b - 4 and b - 3, directly below the side line, which ends at
  // b - 5.
  strip(l + 1, b - 4, 1, 2);  strip(rr - 1, b - 4, 1, 2);
}

// An 8 x 8 pattern of alternate pixels in color over the face.
void MakeCheckerBrush(CBrush& brush, CBitmap& pattern) {
  // One WORD per row, because CreateBitmap wants each scan line padded to 16 bits.
  static const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  pattern.CreateBitmap(8, 8, 1, 1, bits);
  brush.CreatePatternBrush(&pattern);
}

}  // namespace

CImageButton::CImageButton()
    : m_bDown(FALSE), m_nDownBitmap(0), m_nUpBitmap(0), m_nMenuCommand(0), m_pOwner(NULL), m_bBlinking(FALSE) {}

BOOL CImageButton::AttachToggle(UINT controlID, UINT menuCommand, UINT downBitmap, UINT upBitmap, CWnd* owner,
                                CWnd* parent) {
  m_nMenuCommand = menuCommand;
  m_nDownBitmap = downBitmap;
  m_nUpBitmap = upBitmap;
  m_pOwner = owner;
  m_bDown = FALSE;
  return SubclassDlgItem(controlID, upBitmap, parent != NULL ? parent : owner);
}

CMenu* CImageButton::OwnerMenu() const {
  // A child window has no menu, and GetMenu is undefined for one.
  if (m_pOwner == NULL || m_pOwner->GetSafeHwnd() == NULL || (m_pOwner->GetStyle() & WS_CHILD)) return NULL;
  return m_pOwner->GetMenu();
}

void CImageButton::Enable(BOOL on) {
  EnableWindow(on);
  if (m_nMenuCommand != 0)
    if (CMenu* menu = OwnerMenu()) menu->EnableMenuItem(m_nMenuCommand, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void CImageButton::Toggle() {
  // m_bDown holds the old state until the last line, so the tests here read reversed: a key that
  // is down gets the up bitmap and loses its check mark.
  SetBitmap(m_bDown ? m_nUpBitmap : m_nDownBitmap);
  if (m_nMenuCommand != 0)
    if (CMenu* menu = OwnerMenu())
      menu->CheckMenuItem(m_nMenuCommand, MF_BYCOMMAND | (m_bDown ? MF_UNCHECKED : MF_CHECKED));
  m_bDown = !m_bDown;
}

void CImageButton::SetBlinking(BOOL on) {
  m_bBlinking = on;
  // The last blink step may have left the other bitmap on show, so the one that fits the state is
  // put back.
  if (!on) SetBitmap(m_bDown ? m_nDownBitmap : m_nUpBitmap);
}

void CImageButton::BlinkStep() {
  if (m_bBlinking) SetBitmap(GetBitmapID() == m_nDownBitmap ? m_nUpBitmap : m_nDownBitmap);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int saved = dc->SaveDC();
  const CRect item(dis->rcItem);
  const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  const bool focused = (dis->itemState & ODS_FOCUS) != 0;
  const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);

  dc->FillSolidRect(&item, face);
  DrawRoundOutline(dc, item, frame);
  CRect content = item;
  content.DeflateRect(1, 1);
  if (focused) {
    DrawRoundOutline(dc, content, frame);
    content.DeflateRect(1, 1);
  }
  if (pressed) {
    dc->FillSolidRect(content.left + 4, content.top, content.Width() - 8, 1, shadow);
    dc->FillSolidRect(content.left, content.top + 4, 1, content.Height() - 8, shadow);
    // The content moves one pixel right and down. In an unfocused item 40 wide its centre is 21
    // when pressed and 20 when not, as the raised branch shrinks it evenly.
    content.OffsetRect(1, 1);
  } else {
    CBitmap pattern;
    CBrush checker;
    MakeCheckerBrush(checker, pattern);
    CBrush* oldBrush = dc->SelectObject(&checker);
    const COLORREF oldText = dc->SetTextColor(face);
    // Highlight along the top and the left, shadow along the bottom and the right: the
    // pattern's set pixels take the face, its clear pixels the bevel colour.
    dc->SetBkColor(light);
    dc->PatBlt(content.left + 4, content.top, content.Width() - 8, 2, PATCOPY);
    dc->PatBlt(content.left, content.top + 4, 2, content.Height() - 8, PATCOPY);
    // A monochrome pattern takes its colours from the device context as it is painted, so the same
    // brush now gives the shadow.
    dc->SetBkColor(shadow);
    dc->PatBlt(content.left + 4, content.bottom - 2, content.Width() - 8, 2, PATCOPY);
    dc->PatBlt(content.right - 2, content.top + 4, 2, content.Height() - 8, PATCOPY);
    dc->SetTextColor(oldText);
    // The checker brush must be out of the device context before it is destroyed at the end of
    // this block.
    dc->SelectObject(oldBrush);
    content.DeflateRect(3, 3);
  }

  CBitmap& image = disabled ? m_bmpDisabled : m_bmpEnabled;
  CString text;
  CSize extent(0, 0);
  if (m_bDrawText) {
    GetWindowText(text);
    // The mnemonic's ampersand takes no room: it becomes the underline.
    CString shown = text;
    // The placeholder saves literal ampersands from the removal: "&Hold && Talk" is measured as
    // "Hold & Talk".
    shown.Replace("&&", "\x01");
    shown.Remove('&');
    shown.Replace('\x01', '&');
    extent = GetTextExtent(shown);
  }
  // Image, a gap of 4 and text are centred as one: 16 + 4 + 30 = 50 in a content 90 wide starts 20
  // pixels in.
  const int total = m_nBitmapWidth + (m_bDrawText && !text.IsEmpty() ? extent.cx + 4 : 0);
  const int x = content.left + (content.Width() - total) / 2;
  if (image.GetSafeHandle() != NULL) {
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&image);
    dc->BitBlt(x, content.top + (content.Height() - m_nBitmapHeight) / 2, m_nBitmapWidth, m_nBitmapHeight, &mem, 0,
               0, SRCCOPY);
    mem.SelectObject(old);
  }
  if (m_bDrawText && !text.IsEmpty()) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(disabled ? GetDisabledColor() : ::GetSysColor(COLOR_BTNTEXT));
    if (CWnd* parent = GetParent()) dc->SelectObject(parent->GetFont());
    CRect where(x + m_nBitmapWidth + 4, content.top + (content.Height() - extent.cy) / 2, content.right,
                content.top + (content.Height() + extent.cy) / 2 + 1);
    // The text goes in with its ampersands, which DrawText turns into the underline.
    dc->DrawText(text, &where, DT_SINGLELINE | DT_LEFT | DT_TOP);
  }
  // Also undoes the font, text colour and background mode set for the text.
  dc->RestoreDC(saved);
}
