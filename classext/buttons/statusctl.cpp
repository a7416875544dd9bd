// The status bar window and the percentage box.
#include "statusctl.h"

#include <string.h>

/////////////////////////////////////////////////////////////////////////////
// CStatusBarWnd

IMPLEMENT_DYNAMIC(CStatusBarWnd, CWnd)

BEGIN_MESSAGE_MAP(CStatusBarWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CStatusBarWnd::CStatusBarWnd() : m_nTextHeight(::GetSystemMetrics(SM_CYHSCROLL))
{
  for (Pane& pane : m_Panes)
  {
    pane.free = TRUE;
    pane.width = 0;
  }
}

// Destroyed here while the object is still a CStatusBarWnd; in the CWnd destructor the message
// handlers of this class would no longer be reached.
CStatusBarWnd::~CStatusBarWnd() { DestroyWindow(); }

BOOL CStatusBarWnd::Create(DWORD style, const RECT& rect, CWnd* parent, HBRUSH background)
{
  try
  {
    // AfxRegisterWndClass reports failure by throwing, so the catch below turns that into FALSE.
    // MFC exceptions caught by pointer must be released with Delete.
    LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), background);
    return CWnd::Create(windowClass, NULL, style, rect, parent, 0);
  }
  catch (CException* e)
  {
    e->Delete();
    return FALSE;
  }
}

// The one check of index and use for GetPaneText and SetPaneText. The result points into m_Panes,
// so the caller does not own it.
CStatusBarWnd::Pane* CStatusBarWnd::UsedPane(int index)
{
  if (index < 0 || index >= maxPanes || m_Panes[index].free)
    return NULL;
  return &m_Panes[index];
}

BOOL CStatusBarWnd::AddPane(int index, int width, CString& text)
{
  // An index already in use is refused, so a second AddPane cannot replace a pane's width or text.
  if (index < 0 || index >= maxPanes || !m_Panes[index].free)
    return FALSE;
  Pane& pane = m_Panes[index];
  pane.free = FALSE;
  pane.width = width > 0 ? width : 10000;  // reaches the right margin
  pane.text = text;
  return TRUE;
}

BOOL CStatusBarWnd::GetPaneText(int index, CString& text)
{
  // Emptied before the lookup, so a failed call never leaves the caller's old text behind.
  text.Empty();
  Pane* pane = UsedPane(index);
  if (!pane)
    return FALSE;
  text = pane->text;
  return TRUE;
}

BOOL CStatusBarWnd::SetPaneText(int index, CString& text)
{
  Pane* pane = UsedPane(index);
  if (!pane)
    return FALSE;
  // Only stores the text; no repaint is requested here, so it shows at the next paint.
  pane->text = text;
  return TRUE;
}

int CStatusBarWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  CClientDC dc(this);
  // Adding 36, half of 72, rounds to the nearest pixel, and the negative divisor asks for
  // character height rather than cell height. At 96 dpi: (768 + 36) / -72 = -11.
  const int height = (dc.GetDeviceCaps(LOGPIXELSY) * 8 + 36) / -72;  // 8 points
  // A font that cannot be created does not stop the window: m_nTextHeight keeps the scroll bar
  // height from the constructor and DrawPanes uses the DC's own font.
  if (m_Font.CreateFont(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Helv"))
  {
    CFont* old = dc.SelectObject(&m_Font);
    TEXTMETRIC tm;
    memset(&tm, 0, sizeof tm);
    if (dc.GetTextMetrics(&tm))
      m_nTextHeight = tm.tmHeight;
    dc.SelectObject(old);
    SetFont(&m_Font, FALSE);
  }
  return CWnd::OnCreate(lpCreateStruct);
}

void CStatusBarWnd::OnSize(UINT nType, int cx, int cy)
{
  CWnd::OnSize(nType, cx, cy);
  // The last pane's edge depends on the client width, so a resize must redraw everything, not just
  // the newly exposed strip.
  Invalidate(TRUE);
}

void CStatusBarWnd::OnPaint()
{
  CPaintDC dc(this);
  CBrush highlight(::GetSysColor(COLOR_BTNHIGHLIGHT));
  CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
  DrawPanes(&dc, &highlight, &shadow);
}

void CStatusBarWnd::DrawPanes(CDC* dc, CBrush* highlight, CBrush* shadow)
{
  CRect client;
  GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  const int margin = width - 4;  // right edge no pane goes past

  CBrush frame(::GetSysColor(COLOR_WINDOWFRAME));
  dc->FillRect(CRect(client.left, client.top, client.right, client.top + 1), &frame);
  dc->FillRect(CRect(client.left, client.top + 1, client.right, client.top + 2), highlight);

  CFont* oldFont = m_Font.GetSafeHandle() ? dc->SelectObject(&m_Font) : NULL;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const int top = client.top + 3, bottom = client.bottom - 1;
  // Panes side by side, each starting 2 pixels after the previous one's box.
  int left = 2;
  for (Pane& pane : m_Panes)
  {
    if (pane.free)
      continue;
    // Comparing with the space left avoids adding a huge width to left. In a 200-pixel client
    // margin is 196: a 50-pixel pane at 2 gets edge 52 and right 54, the next starts at 56, and a
    // width of 10000 there is cut to 196.
    const int edge = pane.width >= margin - left ? margin : left + pane.width;
    const int right = edge + 2;
    // An inset box: shadow along the top and the left, highlight along the bottom and right.
    dc->FillRect(CRect(left, top, right - 1, top + 1), shadow);
    dc->FillRect(CRect(left, top, left + 1, bottom - 1), shadow);
    // The shadow lines stop one pixel short, so the highlight owns the bottom left and top right
    // corners.
    dc->FillRect(CRect(left, bottom - 1, right, bottom), highlight);
    dc->FillRect(CRect(right - 1, top, right, bottom), highlight);
    CRect clip(left, top, right - 4, bottom);
    dc->ExtTextOut(left + 4, (height - m_nTextHeight) / 2, ETO_CLIPPED, &clip, pane.text, pane.text.GetLength(),
                   NULL);
    // This pane has used up the row, so used panes with higher indexes are not drawn.
    if (edge >= margin)
      break;
    left = right + 2;
  }
  dc->SetBkMode(oldMode);
  if (oldFont)
    dc->SelectObject(oldFont);
}

/////////////////////////////////////////////////////////////////////////////
// CStatusBox

IMPLEMENT_DYNAMIC(CStatusBox, CButton)

CStatusBox::CStatusBox() : m_lMin(0), m_lMax(0x7FFFFFFF), m_lValue(0) {}

CStatusBox::~CStatusBox() {}

void CStatusBox::SetRange(long a, long b, BOOL update)
{
  m_lMin = a < b ? a : b;
  m_lMax = a < b ? b : a;
  // Keeps m_lValue within the bounds, which FilledWidth relies on to return 0 to width.
  if (m_lValue < m_lMin)
    m_lValue = m_lMin;
  if (m_lValue > m_lMax)
    m_lValue = m_lMax;
  if (m_hWnd)
  {
    Invalidate();
    if (update)
      UpdateWindow();
  }
}

void CStatusBox::SetValue(long value, BOOL update)
{
  if (value < m_lMin)
    value = m_lMin;
  if (value > m_lMax)
    value = m_lMax;
  // Compared after clamping, so setting 150 in a range ending at 100 causes no repaint if the
  // value is already 100.
  if (value != m_lValue)
  {
    m_lValue = value;
    if (m_hWnd)
      Invalidate();
  }
  // Runs even for an unchanged value, to flush a repaint left pending by an earlier call without
  // update.
  if (update && m_hWnd)
    UpdateWindow();
}

int CStatusBox::FilledWidth(int width) const
{
  // In 64 bits: the range and the product overflow 32 bits for large ranges.
  const long long range = (long long)m_lMax - m_lMin;
  // Equal bounds would divide by zero below; such a box counts as empty.
  if (range <= 0)
    return 0;
  // Rounds down, so the full width is reached only at m_lMax. For 50 in 0 to 100 and a width of
  // 98: 50 * 98 / 100 = 49.
  return (int)(((long long)m_lValue - m_lMin) * width / range);
}

CString CStatusBox::GetStatusText()
{
  CString text;
  // The percentage is the filled part of a bar 100 wide, so text and bar share one formula.
  text.Format("%d%%", FilledWidth(100));
  return text;
}

void CStatusBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  // RestoreDC at the end undoes the font and colours set below, so the parent's font does not stay
  // selected in a DC this method does not own.
  const int saved = dc->SaveDC();
  CRect rect(lpDrawItemStruct->rcItem);
  CBrush frame(::GetSysColor(COLOR_WINDOWFRAME));
  dc->FrameRect(&rect, &frame);
  rect.DeflateRect(1, 1);

  const CString text = GetStatusText();
  CWnd* parent = GetParent();
  CFont* font = parent ? parent->GetFont() : NULL;
  if (font)
    dc->SelectObject(font);
  // Measured after the font is selected, since the centring depends on it.
  const CSize extent = dc->GetTextExtent(text);
  const int x = (rect.right - extent.cx - rect.left) / 2;
  const int y = (rect.bottom - extent.cy - rect.top) / 2 + 1;

  // White text on the filled part, black text on the rest.
  const CRect bar(rect.left, rect.top, rect.left + FilledWidth(rect.Width()), rect.bottom);
  const CRect rest(bar.right, rect.top, rect.right, rect.bottom);
  dc->SetBkColor(RGB(0x60, 0x00, 0x60));
  dc->SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  // The same text is drawn twice at the same x and y, each time clipped to one part, so a glyph
  // crossing the bar's end changes colour in the middle. ETO_OPAQUE also fills the rectangle, so
  // neither part needs a brush.
  dc->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &bar, text, text.GetLength(), NULL);
  dc->SetBkColor(RGB(0xFF, 0xFF, 0xFF));
  dc->SetTextColor(RGB(0, 0, 0));
  dc->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, text, text.GetLength(), NULL);
  dc->RestoreDC(saved);
}
