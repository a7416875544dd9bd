/*
 * Shows several dialog templates as pages of one tabbed area. AddPage reads a template's header
 * and creates a CTabButton for it; the page's controls are made by BuildPage when SelectPage first
 * needs them, as children of the owner panel and not of the tab window. Headers report clicks and
 * arrow keys to the tab window by message, and SelectPage then hides the old page, shows the new
 * one and notifies the owner of both. Pages beyond m_nBuiltLimit lose their controls and are
 * rebuilt from the template later. Attach must precede AddPage, which uses its owner and fonts.
 */
#include "tabwnd.h"

#include <string.h>

#include <algorithm>

namespace {

const char kTabClass[] = "Tab";
const int kHeaderHeight = 20;

// Reads a sz_Or_Ord field of a dialog template; p is moved past it.
CString ReadSzOrOrd(const WORD*& p, WORD* ordinal = NULL) {
  // The field has three forms: a single 0 word is empty, 0xFFFF is followed by an ordinal, and
  // anything else is zero-terminated UTF-16 text. Reading "OK" moves p by three words, terminator
  // included.
  if (ordinal != NULL) *ordinal = 0;
  if (*p == 0) {
    ++p;
    return CString();
  }
  if (*p == 0xFFFF) {
    if (ordinal != NULL) *ordinal = p[1];
    p += 2;
    return CString();
  }
  const WCHAR* text = reinterpret_cast<const WCHAR*>(p);
  int length = int(wcslen(text));
  p += length + 1;
  CString ansi;
  if (length > 0) {
    // The first call only measures. The byte count n can exceed length in a multibyte code page,
    // and it includes no terminator because length is passed explicitly.
    int n = ::WideCharToMultiByte(CP_ACP, 0, text, length, NULL, 0, NULL, NULL);
    char* buffer = ansi.GetBuffer(n);
    ::WideCharToMultiByte(CP_ACP, 0, text, length, buffer, n, NULL, NULL);
    ansi.ReleaseBuffer(n);
  }
  return ansi;
}

// Rounds up to a multiple of 4, as items in a dialog template start on DWORD boundaries: address
// 0x1002 becomes 0x1004, and 0x1004 stays.
const WORD* AlignDword(const WORD* p) {
  return reinterpret_cast<const WORD*>((reinterpret_cast<ULONG_PTR>(p) + 3) & ~ULONG_PTR(3));
}

// Maps the class ordinals of the dialog template format. NULL for any other ordinal makes
// BuildPage give up the page.
const char* PredefinedClass(WORD atom) {
  switch (atom) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
    default: return NULL;
  }
}

void RegisterTabClass() {
  WNDCLASSA wc;
  if (::GetClassInfoA(AfxGetInstanceHandle(), kTabClass, &wc)) return;
  memset(&wc, 0, sizeof wc);
  wc.style = CS_SAVEBITS;
  // MFC subclasses each window as it creates it, so messages reach the CTabButton map although the
  // class names only the default procedure.
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
  wc.lpszClassName = kTabClass;
  ::RegisterClassA(&wc);
}

}  // namespace

// ---- Header ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTabButton, CWnd)
  ON_WM_PAINT()
  ON_WM_GETDLGCODE()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CTabButton::CTabButton(CTabWindow* tabs, const char* label, CFont* normal, CFont* bold)
    : m_pTabs(tabs), m_strLabel(label), m_bSelected(FALSE), m_nWidth(80), m_pNormal(normal), m_pBold(bold) {}

BOOL CTabButton::Create(CWnd* panel, UINT id, const CRect& rect) {
  RegisterTabClass();
  {
    CClientDC dc(panel);
    // Measured in bold because the selected header is drawn bold; the width then holds for both
    // states.
    CFont* old = dc.SelectObject(m_pBold);
    m_szText = dc.GetTextExtent(m_strLabel);
    dc.SelectObject(old);
  }
  // The label is drawn 6 pixels in; the wide header is taken when it would not fit.
  m_nWidth = m_szText.cx + 12 <= 80 ? 80 : 110;
  // Only the left, top and bottom of rect count. A label 68 pixels wide still gives a header of
  // 80, one of 69 gives 110, and AddPage reads the result back through GetWidth.
  CRect rc(rect.left, rect.top, rect.left + m_nWidth, rect.bottom);
  return CWnd::Create(kTabClass, m_strLabel, WS_CHILD | WS_VISIBLE, rc, panel, id);
}

void CTabButton::SetSelected(BOOL selected) {
  m_bSelected = selected;
  // Only the selected header is a tab stop, so Tab reaches the headers once and the arrow keys
  // move among them.
  ModifyStyle(selected ? 0 : WS_TABSTOP, selected ? WS_TABSTOP : 0);
  Invalidate();
}

// Without this the dialog manager would use the arrow keys to move the focus, and OnKeyDown would
// not get them.
UINT CTabButton::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CTabButton::OnLButtonDown(UINT, CPoint) { m_pTabs->SendMessage(WM_TAB_CLICKED, GetDlgCtrlID(), 0); }

void CTabButton::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_LEFT || key == VK_RIGHT) {
    m_pTabs->SendMessage(WM_TAB_KEY, key, 0);
    return;
  }
  CWnd::OnKeyDown(key, repeat, flags);
}

// OnPaint draws the focus rectangle only while the header has the focus, so both gaining and
// losing it need a repaint.
void CTabButton::OnSetFocus(CWnd*) { Invalidate(); }
void CTabButton::OnKillFocus(CWnd*) { Invalidate(); }

void CTabButton::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  CFont* old = dc.SelectObject(m_bSelected ? m_pBold : m_pNormal);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  dc.TextOut(rc.left + 6, rc.top + 4, m_strLabel);
  if (m_bSelected && ::GetFocus() == m_hWnd) {
    // Surrounds the text, which starts 6 pixels in and 4 down, with 2 pixels at the sides and 1
    // above and below. Text 40 wide gives a rectangle from x 4 to 48.
    CRect focus(rc.left + 6 - 2, rc.top + 4 - 1, rc.left + 6 + m_szText.cx + 2, rc.top + 4 + m_szText.cy + 1);
    dc.DrawFocusRect(&focus);
  }
  dc.SelectObject(old);

  // The outline is measured up from the bottom and fits kHeaderHeight: at 20 pixels, bottom - 20
  // is the top row. No line is drawn along the bottom, where the header meets the page.
  const int left = rc.left, right = rc.right - 1, bottom = rc.bottom;
  CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
  CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen* oldPen = dc.SelectObject(&frame);
  dc.MoveTo(left, bottom);
  dc.LineTo(left, bottom - 17);
  dc.LineTo(left + 3, bottom - 20);
  dc.LineTo(right - 3, bottom - 20);
  dc.LineTo(right, bottom - 17);
  dc.LineTo(right, bottom);
  dc.SelectObject(&light);
  dc.MoveTo(left + 1, bottom);
  dc.LineTo(left + 1, bottom - 17);
  dc.LineTo(left + 3, bottom - 19);
  dc.LineTo(right - 3, bottom - 19);
  dc.SelectObject(&shadow);
  dc.MoveTo(right - 1, bottom - 17);
  dc.LineTo(right - 1, bottom);
  // The old pen goes back before the local pens are destroyed, since a pen must not be deleted
  // while selected into a device context.
  dc.SelectObject(oldPen);
}

// ---- Tab window ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTabWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_TAB_CLICKED, OnTabClicked)
  ON_MESSAGE(WM_TAB_KEY, OnTabKey)
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTabWindow::CTabWindow()
    : m_pOwner(NULL), m_nPlaceholderID(0), m_nSelected(-1), m_nBuilt(0), m_nBuiltLimit(1), m_nTabWidth(80) {}

CTabWindow::~CTabWindow() {
  // OnDestroy ends the header windows but leaves their objects, which are freed here.
  for (Page& p : m_pages) delete p.header;
}

BOOL CTabWindow::Attach(UINT placeholderID, CWnd* panel) {
  if (!SubclassDlgItem(placeholderID, panel)) return FALSE;
  m_pOwner = panel;
  m_nPlaceholderID = placeholderID;
  CClientDC dc(panel);
  // A negative height asks for the character height without internal leading. 9 points at 96 dpi
  // give -12.
  const int height = -::MulDiv(9, dc.GetDeviceCaps(LOGPIXELSY), 72);
  m_font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  m_fontBold.CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                        PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  return TRUE;
}

CTabButton* CTabWindow::GetHeader(int index) const {
  return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)].header : NULL;
}

// The result is empty for a page that is not built. The handles die when SelectPage drops the
// page's controls, so callers should not keep them across a page change.
std::vector<HWND> CTabWindow::GetPageControls(int index) const {
  std::vector<HWND> wnds;
  if (index >= 0 && index < int(m_pages.size()))
    for (const Control& c : m_pages[size_t(index)].controls) wnds.push_back(c.wnd);
  return wnds;
}

BOOL CTabWindow::AddPage(const TAB_PAGE& tab) {
  Page page{};
  page.templateID = tab.templateID;
  page.label = tab.label;
  // Bit 0 permits SelectPage to destroy this page's controls when too many pages are built.
  page.flags = 1;

  // The template, and its first control entry.
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResourceA(inst, MAKEINTRESOURCE(tab.templateID), RT_DIALOG);
  page.hTemplate = res != NULL ? ::LoadResource(inst, res) : NULL;
  // The resource stays loaded until OnDestroy, because firstItem points into it and BuildPage
  // parses it again at every rebuild.
  const WORD* p = page.hTemplate != NULL ? static_cast<const WORD*>(::LockResource(page.hTemplate)) : NULL;
  if (p == NULL) return FALSE;
  DWORD style;
  // An extended template starts with version 1 and signature 0xFFFF. Offsets are in words: its
  // style is at 6, after two single words and two DWORDs, while a plain template begins with the
  // style.
  page.extended = p[0] == 1 && p[1] == 0xFFFF;
  if (page.extended) {
    style = *reinterpret_cast<const DWORD*>(p + 6);
    page.itemCount = p[8];
    p += 13;  // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy
  } else {
    style = *reinterpret_cast<const DWORD*>(p);
    page.itemCount = p[4];
    p += 9;  // style, exStyle, cdit, x, y, cx, cy
  }
  ReadSzOrOrd(p);  // menu
  ReadSzOrOrd(p);  // class
  ReadSzOrOrd(p);  // caption
  // The font fields exist only with this style; reading them without it, or missing them, would
  // put firstItem in the wrong place.
  if (style & DS_SETFONT) {
    p += page.extended ? 3 : 1;  // point size (, weight, italic and charset)
    ReadSzOrOrd(p);              // face name
  }
  page.firstItem = reinterpret_cast<const BYTE*>(AlignDword(p));

  const int index = int(m_pages.size());
  CRect ph;
  GetWindowRect(&ph);
  m_pOwner->ScreenToClient(&ph);
  m_nTabWidth = ph.left < 200 ? 80 : 110;
  page.header = new CTabButton(this, tab.label, &m_font, &m_fontBold);
  // Each header follows the one before it, so a wide header does not cover the next.
  int x = ph.left;
  for (const Page& p : m_pages) x += std::max(m_nTabWidth, p.header->GetWidth());
  CRect rc(x, ph.top - kHeaderHeight, x + m_nTabWidth, ph.top);
  if (!page.header->Create(m_pOwner, UINT(index + 100), rc)) {
    delete page.header;
    return FALSE;
  }
  // In the tab order the headers follow the tab window, and the page's controls follow them.
  HWND previous = m_pages.empty() ? m_hWnd : m_pages.back().header->GetSafeHwnd();
  ::SetWindowPos(page.header->GetSafeHwnd(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A page is added only once its header window exists, so the loops over m_pages use header
  // without testing it.
  m_pages.push_back(page);
  // SelectPage returns before marking the header when the controls cannot be built, so the first
  // header is marked here in either case.
  if (index == 0) {
    SelectPage(0);
    m_pages[0].header->SetSelected(TRUE);
  }
  return TRUE;
}

BOOL CTabWindow::BuildPage(Page& page) {
  page.controls.clear();
  CRect ph;
  GetWindowRect(&ph);
  m_pOwner->ScreenToClient(&ph);
  const WORD* p = reinterpret_cast<const WORD*>(page.firstItem);
  HWND after = m_pages.empty() ? m_hWnd : m_pages.back().header->GetSafeHwnd();
  for (int i = 0; i < page.itemCount; ++i) {
    p = AlignDword(p);
    DWORD style, exStyle;
    short x, y, cx, cy;
    DWORD id;
    // An extended item has a help ID first, which is skipped, then exStyle before style and a
    // 32-bit id, 12 words in all. A plain item has style first and a 16-bit id, 9 words.
    if (page.extended) {
      exStyle = *reinterpret_cast<const DWORD*>(p + 2);
      style = *reinterpret_cast<const DWORD*>(p + 4);
      x = short(p[6]); y = short(p[7]); cx = short(p[8]); cy = short(p[9]);
      id = *reinterpret_cast<const DWORD*>(p + 10);
      p += 12;
    } else {
      style = *reinterpret_cast<const DWORD*>(p);
      exStyle = *reinterpret_cast<const DWORD*>(p + 2);
      x = short(p[4]); y = short(p[5]); cx = short(p[6]); cy = short(p[7]);
      id = p[8];
      p += 9;
    }
    WORD atom = 0;
    CString className = ReadSzOrOrd(p, &atom);
    CString text = ReadSzOrOrd(p);
    // The size counts bytes, so p is advanced through a byte pointer; AlignDword at the top of the
    // loop corrects the position for the next item.
    const WORD extra = *p++;
    const void* creationData = extra != 0 ? static_cast<const void*>(p) : NULL;
    p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + extra);

    CRect r(x, y, x + cx, y + cy);
    ::MapDialogRect(m_pOwner->m_hWnd, &r);
    const char* cls = atom != 0 ? PredefinedClass(atom) : (const char*)className;
    // Controls are created hidden, so that ShowControls reveals the page as a whole. They move by
    // the tab window's corner plus 4 pixels and grow 16 wider: with ph.left 10, a control mapped
    // to x 20 and width 50 lands at x 34 with width 66.
    HWND wnd = cls != NULL ? ::CreateWindowExA(exStyle, cls, text, style & ~WS_VISIBLE, r.left + ph.left + 4,
                                               r.top + ph.top, r.Width() + 16, r.Height(), m_pOwner->m_hWnd,
                                               reinterpret_cast<HMENU>(UINT_PTR(id)), AfxGetInstanceHandle(),
                                               const_cast<void*>(creationData))
                           : NULL;
    if (wnd == NULL) return FALSE;
    ::SetWindowPos(wnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = wnd;
    ::SendMessageA(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
    // className is empty when the template gave an ordinal, so the window itself is asked for its
    // class.
    char wndClass[16] = {};
    ::GetClassNameA(wnd, wndClass, sizeof wndClass);
    // Controls that take typed characters, such as edits, keep their text while hidden, as do
    // statics in which & marks no shortcut.
    const BOOL wantsChars = (::SendMessageA(wnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) != 0;
    const BOOL plainStatic = lstrcmpiA(wndClass, "static") == 0 && (style & SS_NOPREFIX);
    page.controls.push_back(Control{wnd, text, wantsChars || plainStatic});
  }
  page.built = TRUE;
  return TRUE;
}

void CTabWindow::DestroyControls(Page& page) {
  // The controls are children of the owner, which may have destroyed some of them already.
  for (const Control& c : page.controls)
    if (::IsWindow(c.wnd)) ::DestroyWindow(c.wnd);
  page.controls.clear();
  // Counts down only for a built page, so a second call, or one for a page never shown, leaves
  // m_nBuilt right.
  if (page.built) --m_nBuilt;
  page.built = FALSE;
}

void CTabWindow::ShowControls(Page& page, BOOL show) {
  for (const Control& c : page.controls) {
    // An empty caption has no & letter, so the shortcuts of a hidden page cannot match. Showing
    // restores the text from the template, so a caption changed at run time is lost.
    if (!c.keepsText) ::SetWindowTextA(c.wnd, show ? (const char*)c.text : "");
    ::ShowWindow(c.wnd, show ? SW_SHOWNA : SW_HIDE);
  }
}

BOOL CTabWindow::SelectPage(int index) {
  if (index < 0 || index >= int(m_pages.size()) || index == m_nSelected) return FALSE;
  const int old = m_nSelected;
  if (old >= 0) {
    Page& previous = m_pages[size_t(old)];
    // Sent while the old controls still exist with their texts, so the owner can read them here;
    // afterwards they may be destroyed.
    m_pOwner->SendMessage(WM_TAB_PAGE_HIDING, previous.templateID, 0);
    const BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
    if (visible) m_pOwner->SetRedraw(FALSE);
    ShowControls(previous, FALSE);
    if (visible) m_pOwner->SetRedraw(TRUE);
  }
  m_nSelected = index;
  Page& page = m_pages[size_t(index)];
  if (!page.built) {
    if (!BuildPage(page)) {
      // What was made stays hidden; the owner hears nothing of this page.
      page.built = TRUE;
      ++m_nBuilt;
      return FALSE;
    }
    ++m_nBuilt;
    // Drops other pages from the lowest index up until the limit is met. With the initial limit of
    // 1, going from page 0 to page 2 makes m_nBuilt 2, and page 0 is destroyed. Its input goes
    // with it.
    for (size_t i = 0; i < m_pages.size() && m_nBuilt > m_nBuiltLimit; ++i)
      if (int(i) != index && m_pages[i].built && (m_pages[i].flags & 1)) DestroyControls(m_pages[i]);
  }
  // While the tab window is hidden the controls stay hidden too, and OnShowWindow shows them
  // later.
  if (GetStyle() & WS_VISIBLE) ShowControls(page, TRUE);
  m_pOwner->SendMessage(WM_TAB_PAGE_SHOWN, page.templateID, 0);

  if (old >= 0) m_pages[size_t(old)].header->SetSelected(FALSE);
  page.header->SetSelected(TRUE);
  if (IsWindowVisible()) page.header->SetFocus();
  CRect ph;
  GetWindowRect(&ph);
  m_pOwner->ScreenToClient(&ph);
  Invalidate();
  // The controls lie on the owner and not in the tab window, so the owner's area is repainted as
  // well.
  m_pOwner->InvalidateRect(&ph);
  return TRUE;
}

LRESULT CTabWindow::OnTabClicked(WPARAM id, LPARAM) {
  // AddPage numbers the headers from 100, so id 102 selects page 2.
  SelectPage(int(id) - 100);
  if (m_nSelected >= 0) m_pages[size_t(m_nSelected)].header->SetFocus();
  return 0;
}

LRESULT CTabWindow::OnTabKey(WPARAM key, LPARAM) {
  const int count = int(m_pages.size());
  if (count == 0) return 0;
  // Adding count before subtracting keeps the value from going negative: of 3 pages, left from
  // page 0 gives 2 % 3 = 2, and right from page 2 gives 3 % 3 = 0.
  if (key == VK_LEFT) SelectPage((m_nSelected + count - 1) % count);
  else if (key == VK_RIGHT) SelectPage((m_nSelected + 1) % count);
  return 0;
}

// The selected page's controls and the headers follow the tab window's visibility.
void CTabWindow::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  if (m_nSelected >= 0) ShowControls(m_pages[size_t(m_nSelected)], show);
  for (Page& p : m_pages) p.header->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CTabWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void CTabWindow::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
  CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen face(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
  CPen* old = dc.SelectObject(&frame);
  dc.MoveTo(rc.left, rc.top);
  dc.LineTo(rc.right - 1, rc.top);
  dc.LineTo(rc.right - 1, rc.bottom - 1);
  dc.LineTo(rc.left, rc.bottom - 1);
  dc.LineTo(rc.left, rc.top);
  dc.SelectObject(&light);
  dc.MoveTo(rc.left + 1, rc.top + 1);
  dc.LineTo(rc.left + 1, rc.bottom - 2);
  dc.SelectObject(&shadow);
  dc.MoveTo(rc.left + 1, rc.bottom - 2);
  dc.LineTo(rc.right - 2, rc.bottom - 2);
  dc.LineTo(rc.right - 2, rc.top);
  // The top edge is open under the selected header, which joins the frame.
  if (m_nSelected >= 0) {
    CRect header;
    m_pages[size_t(m_nSelected)].header->GetWindowRect(&header);
    ScreenToClient(&header);
    dc.SelectObject(&face);
    // LineTo leaves out its end point: a header from x 0 to 80 clears pixels 1 to 78 and keeps its
    // side lines at 0 and 79.
    dc.MoveTo(header.left + 1, rc.top);
    dc.LineTo(header.right - 1, rc.top);
    dc.SelectObject(&light);
    dc.MoveTo(header.left + 1, rc.top);
    dc.LineTo(header.left + 1, rc.top + 1);
  }
  dc.SelectObject(old);
}

void CTabWindow::OnDestroy() {
  for (Page& p : m_pages) {
    DestroyControls(p);
    if (p.hTemplate != NULL) ::FreeResource(p.hTemplate);
    p.hTemplate = NULL;
    // The headers are children of the owner, so Windows does not destroy them along with the tab
    // window.
    if (p.header->GetSafeHwnd() != NULL) p.header->DestroyWindow();
  }
  CWnd::OnDestroy();
}
