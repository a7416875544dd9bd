// Bitmap push buttons and the blink manager.
#include "bmbutton.h"

#include "dib.h"

namespace {

const COLORREF kResourceFace = RGB(0xC0, 0xC0, 0xC0);  // face colour of the bitmap resources
const COLORREF kResourceHighlight = RGB(0xFF, 0xFF, 0xFF);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
// Brush where the monochrome source is 0, the destination kept where it is 1 (source mapped
// to black and white by the destination's text and background colours).
const DWORD kRopBrushWhereMaskZero = 0xB8074A;

const DWORD kHorizontal = BS_LEFT | BS_RIGHT;  // 0x300
const DWORD kVertical = BS_TOP | BS_BOTTOM;    // 0xC00
const DWORD kAlignmentBits = kHorizontal | kVertical;

// Halving that rounds down, also for a bitmap or text wider than the button.
int HalfDown(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

void FillSolid(CDC* dc, int x, int y, int cx, int cy, int sysColor)
{
  if (cx > 0 && cy > 0)
    dc->FillSolidRect(x, y, cx, cy, ::GetSysColor(sysColor));
}

void FrameSolid(CDC* dc, const CRect& rect, COLORREF color)
{
  CBrush brush(color);
  dc->FrameRect(&rect, &brush);
}

// The vertical place of a bitmap or text of `size` pixels in (top, bottom).
int VerticalPlace(DWORD bits, int top, int bottom, int size)
{
  switch (bits & kVertical)
  {
  case BS_TOP:
    return 5;
  case BS_BOTTOM:
    return bottom - size - 5;
  default:
    return HalfDown(bottom - size - top);
  }
}

// Draws the shape of `mask` (its 0 pixels) into `image` at (x, y) in `color`: the shape is
// first cleared to black, then the colour is ORed in.
void StampShape(CDC& image, CDC& mask, int x, int y, int width, int height, COLORREF color)
{
  image.SetTextColor(kBlack);
  image.SetBkColor(kWhite);
  image.BitBlt(x, y, width, height, &mask, 0, 0, SRCAND);
  image.SetTextColor(color);
  image.SetBkColor(kBlack);
  image.BitBlt(x, y, width, height, &mask, 0, 0, SRCPAINT);
}

// A bitmap's size, FALSE for an empty handle.
BOOL BitmapSize(CBitmap& bitmap, int& width, int& height)
{
  BITMAP bm;
  if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm))
    return FALSE;
  width = bm.bmWidth;
  height = bm.bmHeight;
  return width > 0 && height > 0;
}

} // namespace

/////////////////////////////////////////////////////////////////////////////
// CBMButton

IMPLEMENT_DYNAMIC(CBMButton, CButton)

BEGIN_MESSAGE_MAP(CBMButton, CButton)
  ON_MESSAGE(BM_SETSTYLE, OnSetButtonStyle)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CBMButton::CBMButton()
    : m_nBitmapID(0), m_dwSavedStyle(0), m_dwBitmapAlignment(0), m_nBitmapWidth(0), m_nBitmapHeight(0),
      m_bDrawText(FALSE), m_bDisabledStyle(FALSE)
{
}

CBMButton::~CBMButton() { DeleteImages(); }

BOOL CBMButton::SubclassDlgItem(UINT controlID, UINT bitmapID, CWnd* parent)
{
  if (!CButton::SubclassDlgItem(controlID, parent))
    return FALSE;
  SetBitmap(bitmapID);
  m_dwSavedStyle = GetStyle();
  ModifyStyle(kAlignmentBits, 0);
  return TRUE;
}

COLORREF CBMButton::DisabledColorFor(COLORREF grayText, COLORREF face)
{
  if (grayText != face)
    return grayText;
  return grayText == RGB(0x80, 0x80, 0x80) ? RGB(0xC0, 0xC0, 0xC0) : RGB(0x80, 0x80, 0x80);
}

COLORREF CBMButton::GetDisabledColor()
{
  return DisabledColorFor(::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNFACE));
}

BOOL CBMButton::DeleteImages()
{
  m_nBitmapWidth = 0;
  m_nBitmapHeight = 0;
  BOOL ok = TRUE;
  if (m_bmpEnabled.GetSafeHandle() && !m_bmpEnabled.DeleteObject())
    ok = FALSE;
  if (m_bmpDisabled.GetSafeHandle() && !m_bmpDisabled.DeleteObject())
    ok = FALSE;
  return ok;
}

BOOL CBMButton::SetBitmap(UINT bitmapID)
{
  if (bitmapID != 0 && bitmapID == m_nBitmapID)
    return FALSE;
  if (!DeleteImages())
    return FALSE;
  // Until the new images exist the button has none: a bitmap that cannot be built leaves it
  // without bitmap, so that setting the same id again tries again.
  m_nBitmapID = 0;
  BOOL built = TRUE;
  if (bitmapID != 0)
  {
    HDC hdc = ::GetDC(m_hWnd);  // the screen's while the button has no window
    if (!hdc)
      return FALSE;
    CDC dc;
    dc.Attach(hdc);
    built = CreateEnabledBitmap(bitmapID, &dc)
            && (m_bDisabledStyle ? CreateInsetDisabledBitmap(bitmapID, &dc)
                                 : CreateDropShadowDisabledBitmap(bitmapID, &dc));
    dc.Detach();
    ::ReleaseDC(m_hWnd, hdc);
    if (built)
      m_nBitmapID = bitmapID;
    else
      DeleteImages();
  }
  if (m_hWnd)
  {
    Invalidate();
    UpdateWindow();
  }
  return built;
}

void CBMButton::SetDisabledStyle(BOOL inset)
{
  m_bDisabledStyle = inset;
  const UINT current = m_nBitmapID;
  if (current != 0)
  {
    m_nBitmapID = 0;  // not the current one any more: SetBitmap builds it anew
    SetBitmap(current);
  }
}

BOOL CBMButton::CreateEnabledBitmap(UINT bitmapID, CDC* dc)
{
  try
  {
    CColorMappedDIB dib;
    if (!dib.Create(bitmapID))
      return FALSE;
    COLOR_MAP map[2] = {{kResourceFace, ::GetSysColor(COLOR_BTNFACE)},
                        {kResourceHighlight, ::GetSysColor(COLOR_BTNHIGHLIGHT)}};
    if (!dib.MapColors(map, 2) || !dib.ConvertToDDB(dc, &m_bmpEnabled))
      return FALSE;
    m_nBitmapWidth = dib.GetImage().GetWidth();
    m_nBitmapHeight = dib.GetImage().GetHeight();
    return TRUE;
  }
  catch (CException* e)
  {
    // A damaged resource: no image.
    e->Delete();
    return FALSE;
  }
}

BOOL CBMButton::CreateDropShadowDisabledBitmap(UINT bitmapID, CDC* dc)
{
  int width = 0, height = 0;
  if (!m_bmpDisabled.LoadBitmap(bitmapID) || !BitmapSize(m_bmpDisabled, width, height))
    return FALSE;
  CDC image, maskDC;
  CBitmap mask;
  if (!image.CreateCompatibleDC(dc) || !maskDC.CreateCompatibleDC(dc)
      || !mask.CreateBitmap(width, height, 1, 1, NULL))
    return FALSE;
  CBitmap* oldImage = image.SelectObject(&m_bmpDisabled);
  CBitmap* oldMask = maskDC.SelectObject(&mask);

  // Face pixels become 1, the shape 0.
  image.SetBkColor(kResourceFace);
  maskDC.BitBlt(0, 0, width, height, &image, 0, 0, SRCCOPY);
  image.FillSolidRect(0, 0, width, height, ::GetSysColor(COLOR_BTNFACE));
  // A highlight copy of the shape one pixel right and down, the shape in grey over it.
  StampShape(image, maskDC, 1, 1, width, height, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  StampShape(image, maskDC, 0, 0, width, height, GetDisabledColor());

  maskDC.SelectObject(oldMask);
  image.SelectObject(oldImage);
  return TRUE;
}

BOOL CBMButton::CreateInsetDisabledBitmap(UINT bitmapID, CDC* dc)
{
  CBitmap source;
  int width = 0, height = 0;
  if (!source.LoadBitmap(bitmapID) || !BitmapSize(source, width, height))
    return FALSE;
  CDC sourceDC, image, maskDC;
  CBitmap mask;
  if (!sourceDC.CreateCompatibleDC(dc) || !image.CreateCompatibleDC(dc) || !maskDC.CreateCompatibleDC(dc)
      || !mask.CreateBitmap(width, height, 1, 1, NULL) || !m_bmpDisabled.CreateCompatibleBitmap(dc, width, height))
    return FALSE;
  CBitmap* oldSource = sourceDC.SelectObject(&source);
  CBitmap* oldImage = image.SelectObject(&m_bmpDisabled);
  CBitmap* oldMask = maskDC.SelectObject(&mask);

  image.FillSolidRect(0, 0, width, height, ::GetSysColor(COLOR_BTNFACE));
  sourceDC.SetBkColor(kResourceFace);
  image.SetTextColor(kBlack);
  image.SetBkColor(kWhite);
  // Each pass: the mask is 0 on the shape's pixels whose neighbour on one side is face (the
  // resource, inverted and shifted by one pixel, merged over the resource), and those pixels
  // are painted.
  struct Pass
  {
    int dx, dy;
    int sysColor;
  };
  const Pass passes[] = {
      {0, -1, COLOR_BTNHIGHLIGHT},  // bottom edges
      {-1, 0, COLOR_BTNHIGHLIGHT},  // right edges
      {1, 0, COLOR_BTNSHADOW},      // left edges
      {0, 1, COLOR_BTNSHADOW},      // top edges
  };
  for (const Pass& pass : passes)
  {
    maskDC.BitBlt(0, 0, width, height, &sourceDC, 0, 0, SRCCOPY);
    maskDC.BitBlt(pass.dx, pass.dy, width, height, &sourceDC, 0, 0, MERGEPAINT);
    CBrush brush(::GetSysColor(pass.sysColor));
    CBrush* oldBrush = image.SelectObject(&brush);
    image.BitBlt(0, 0, width, height, &maskDC, 0, 0, kRopBrushWhereMaskZero);
    image.SelectObject(oldBrush);
  }

  maskDC.SelectObject(oldMask);
  image.SelectObject(oldImage);
  sourceDC.SelectObject(oldSource);
  return TRUE;
}

CSize CBMButton::GetTextExtent(CString& text)
{
  if (!m_hWnd)
    return CSize(0, 0);
  CClientDC dc(this);
  CWnd* parent = GetParent();
  CFont* font = parent ? parent->GetFont() : NULL;
  CFont* old = font ? dc.SelectObject(font) : NULL;
  const CSize size = dc.GetTextExtent(text);
  if (old)
    dc.SelectObject(old);
  return size;
}

void CBMButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  const int saved = dc->SaveDC();
  const CRect item(lpDrawItemStruct->rcItem);
  const UINT state = lpDrawItemStruct->itemState;
  const bool selected = (state & ODS_SELECTED) != 0;
  const bool focused = (state & ODS_FOCUS) != 0;
  const bool disabled = (state & ODS_DISABLED) != 0;
  const bool isDefault = (state & ODS_DEFAULT) != 0;

  // The face.
  dc->FillSolidRect(&item, ::GetSysColor(COLOR_BTNFACE));
  CRect face = item;
  if (selected || focused || isDefault)
  {
    FrameSolid(dc, face, ::GetSysColor(COLOR_WINDOWFRAME));
    face.DeflateRect(1, 1);
  }
  if (selected)
  {
    FrameSolid(dc, face, ::GetSysColor(COLOR_BTNSHADOW));
  }
  else
  {
    const int w = face.Width(), h = face.Height();
    FillSolid(dc, face.left, face.top, w - 1, 1, COLOR_BTNHIGHLIGHT);
    FillSolid(dc, face.left, face.top + 1, 1, h - 2, COLOR_BTNHIGHLIGHT);
    FillSolid(dc, face.left, face.bottom - 1, w, 1, COLOR_WINDOWFRAME);
    FillSolid(dc, face.right - 1, face.top, 1, h - 1, COLOR_WINDOWFRAME);
    FillSolid(dc, face.left + 1, face.bottom - 2, w - 2, 1, COLOR_BTNSHADOW);
    FillSolid(dc, face.right - 2, face.top + 1, 1, h - 3, COLOR_BTNSHADOW);
  }

  // Placement of the bitmap and the text.
  const int w = m_nBitmapWidth, h = m_nBitmapHeight;
  CString text;
  CSize extent(0, 0);
  if (m_bDrawText)
  {
    GetWindowText(text);
    extent = GetTextExtent(text);
  }
  int x, y, textX = 0, textY = 0;
  if (m_bDrawText)
  {
    switch (m_dwSavedStyle & kHorizontal)
    {
    case BS_LEFT:
      textX = 5;
      break;
    case BS_RIGHT:
      textX = item.right - w - extent.cx - 6;
      break;
    default:
      textX = HalfDown(item.right - w - item.left - extent.cx - 1);
    }
    textY = VerticalPlace(m_dwSavedStyle, item.top, item.bottom, extent.cy);
    x = (m_dwBitmapAlignment & kHorizontal) == BS_RIGHT ? item.right - w - 5 : textX + extent.cx + 1;
  }
  else
  {
    switch (m_dwBitmapAlignment & kHorizontal)
    {
    case BS_LEFT:
      x = 5;
      break;
    case BS_RIGHT:
      x = item.right - w - 5;
      break;
    default:
      x = HalfDown(item.right - w - item.left);
    }
  }
  y = VerticalPlace(m_dwBitmapAlignment, item.top, item.bottom, h);
  if (selected)
  {
    ++x, ++y;
    ++textX, ++textY;
  }

  // The image of the state.
  if (m_bmpEnabled.GetSafeHandle() && m_bmpDisabled.GetSafeHandle())
  {
    CDC memory;
    if (memory.CreateCompatibleDC(dc))
    {
      CBitmap* old = memory.SelectObject(disabled ? &m_bmpDisabled : &m_bmpEnabled);
      dc->BitBlt(x, y, w, h, &memory, 0, 0, SRCCOPY);
      memory.SelectObject(old);
    }
  }

  if (m_bDrawText)
  {
    dc->SetBkMode(TRANSPARENT);
    CWnd* parent = GetParent();
    CFont* font = parent ? parent->GetFont() : NULL;
    if (font)
      dc->SelectObject(font);
    CRect textRect(textX, textY, textX + extent.cx, textY + extent.cy);
    if (disabled)
    {
      CRect raised = textRect;
      raised.OffsetRect(1, 1);
      dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
      dc->DrawText(text, &raised, DT_LEFT | DT_TOP);
      dc->SetTextColor(GetDisabledColor());
    }
    else
    {
      dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    }
    dc->DrawText(text, &textRect, DT_LEFT | DT_TOP);
  }

  // Every drawing paints the whole face, so the focus rectangle goes only on a focused button
  // (a focus change that takes the focus away must leave none).
  if (focused)
  {
    CRect focus = item;
    focus.DeflateRect(4, 4);
    dc->DrawFocusRect(&focus);
  }
  dc->RestoreDC(saved);
}

LRESULT CBMButton::OnSetButtonStyle(WPARAM wParam, LPARAM lParam)
{
  // The dialog manager moves the default-button style from button to button; an owner-drawn
  // button stays owner-drawn.
  if ((GetStyle() & 0xFFFF) == BS_OWNERDRAW)
    wParam = BS_OWNERDRAW;
  return DefWindowProc(BM_SETSTYLE, wParam, lParam);
}

void CBMButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
  // A quick second click presses the button again.
  SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CBMButton::OnLButtonDown(UINT nFlags, CPoint point) { CButton::OnLButtonDown(nFlags, point); }

BOOL CBMButton::OnEraseBkgnd(CDC*) { return TRUE; }

UINT CBMButton::OnGetDlgCode()
{
  UINT code = (UINT)Default();
  if (m_hWnd && ::GetFocus() == m_hWnd)
    code |= DLGC_DEFPUSHBUTTON;
  return code;
}

void AFXAPI DDX_BitmapButton(CDataExchange* dx, int controlID, CBMButton& button, UINT bitmapID)
{
  if (button.m_hWnd)
    return;
  dx->PrepareCtrl(controlID);  // throws when the dialog has no such control
  if (!button.SubclassDlgItem(controlID, bitmapID, dx->m_pDlgWnd))
    AfxThrowNotSupportedException();
}

/////////////////////////////////////////////////////////////////////////////
// CBlinkButtonManager

CBlinkButtonManager::CBlinkButtonManager() : m_nCurrent(0), m_nFirst(0), m_nSecond(0), m_Buttons(10) {}

CBlinkButtonManager::~CBlinkButtonManager()
{
  POSITION pos = m_Buttons.GetStartPosition();
  while (pos)
  {
    WORD id;
    void* value;
    m_Buttons.GetNextAssoc(pos, id, value);
    delete static_cast<Entry*>(value);
  }
  m_Buttons.RemoveAll();
}

void CBlinkButtonManager::SetBitmaps(UINT first, UINT second)
{
  m_nFirst = first;
  m_nSecond = second;
}

CBlinkButtonManager::Entry* CBlinkButtonManager::Find(WORD id)
{
  void* value = NULL;
  return m_Buttons.Lookup(id, value) ? static_cast<Entry*>(value) : NULL;
}

BOOL CBlinkButtonManager::AddBlinkButton(WORD id, CBMButton* button)
{
  if (Find(id))
    return FALSE;
  m_Buttons.SetAt(id, new Entry{button, FALSE});
  m_nCurrent = m_nFirst;
  return TRUE;
}

BOOL CBlinkButtonManager::EnableBlink(WORD id, BOOL enable)
{
  Entry* entry = Find(id);
  if (!entry || !entry->button)
    return FALSE;
  entry->blink = enable;
  if (!enable)
    entry->button->SetBitmap(m_nFirst);
  return TRUE;
}

BOOL CBlinkButtonManager::IsBlinkEnabled(WORD id)
{
  Entry* entry = Find(id);
  return entry ? entry->blink : FALSE;
}

void CBlinkButtonManager::Blink()
{
  m_nCurrent = (m_nCurrent == m_nFirst) ? m_nSecond : m_nFirst;
  POSITION pos = m_Buttons.GetStartPosition();
  while (pos)
  {
    WORD id;
    void* value;
    m_Buttons.GetNextAssoc(pos, id, value);
    Entry* entry = static_cast<Entry*>(value);
    if (entry->blink && entry->button)
      entry->button->SetBitmap(m_nCurrent);
  }
}
