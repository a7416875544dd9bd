/*
 * Builds and runs the viewer's frame window: two toolbars with a zoom combo box set into one, a
 * status bar, and the handling of commands, palette changes, help and DDE requests. Which bars and
 * buttons show is kept in the application object; a handler flips the flag there, then applies it
 * to the windows. Zoom text from the box is checked before it reaches the active fax view, and the
 * view's zoom flows back into the box at idle time. Fonts must exist before the bars; a frameless
 * window has neither, so shared helpers test the window handles first.
 */
#include "mainfrm.h"

#include <dde.h>

#include <algorithm>

#include "faxdoc.h"
#include "faxview.h"
#include "resource.h"
#include "cfgids.h"
#include "ocrcommand.h"
#include "viewdlgs.h"
#include "viewapp.h"
#include "viewopts.h"
#include "vlpcfg.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_SETCURSOR()
  ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiateMsg)
  ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecuteMsg)
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
  ON_COMMAND(ID_VIEW_MARKUP, OnViewMarkup)
  ON_UPDATE_COMMAND_UI(ID_VIEW_MARKUP, OnUpdateViewMarkup)
  ON_COMMAND(ID_VIEW_TOOLBAR, OnViewToolBars)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateViewToolBars)
  ON_COMMAND(ID_VIEW_STATUS_BAR, OnViewStatusBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateViewStatusBar)
  ON_COMMAND(ID_VIEW_LARGEBUTTONS, OnViewLargeButtons)
  ON_UPDATE_COMMAND_UI(ID_VIEW_LARGEBUTTONS, OnUpdateViewLargeButtons)
  ON_COMMAND(ID_VIEW_ZOOM, OnViewZoom)
  ON_COMMAND(ID_PAGE_GOTO, OnPageGoto)
  ON_UPDATE_COMMAND_UI(ID_PAGE_GOTO, OnUpdatePageGoto)
  ON_COMMAND(ID_FILE_OCR, OnFileOcr)
  ON_UPDATE_COMMAND_UI(ID_FILE_OCR, OnUpdateFileOcr)
  ON_COMMAND(IDOK, OnZoomBoxEnter)
  ON_CBN_SETFOCUS(IDC_ZOOMBOX, OnZoomBoxFocus)
  ON_CBN_SELCHANGE(IDC_ZOOMBOX, OnZoomBoxSelChange)
  ON_CBN_SELENDCANCEL(IDC_ZOOMBOX, OnZoomBoxCancel)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

namespace {

// A zero makes a separator. The three zeros in a row, at indexes 9 to 11, mark the zoom box's
// place: FindZoomPlace looks for this run, so no other triple may stand before it.
const UINT kMainButtons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, 0, ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT,
                             ID_VIEW_FITWIDTH, ID_VIEW_FITHEIGHT, 0, 0, 0, ID_VIEW_ROTATELEFT, ID_VIEW_FLIP,
                             ID_VIEW_ROTATERIGHT, 0, ID_VIEW_MARKUP, ID_VIEW_ANTIALIAS, ID_VIEW_THUMBNAILS};
const UINT kMarkupButtons[] = {ID_TOOL_SELECT, 0, ID_TOOL_LINE, ID_TOOL_ARROW, ID_TOOL_FREEHAND, 0, ID_TOOL_RECT,
                               ID_TOOL_ROUNDRECT, ID_TOOL_OVAL, ID_TOOL_POLYGON, 0, ID_TOOL_HIGHLIGHT, ID_TOOL_TEXT,
                               ID_TOOL_BITMAP, 0, ID_MARKUP_COLORS, ID_MARKUP_FONT, 0, ID_MARKUP_TOFRONT,
                               ID_MARKUP_TOBACK};
// The first pane is the stretching message area, the second the page indicator. CreateStatusBar
// passes the count 2 as a literal, so a pane added here needs that number changed too.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PAGE};
// The six zoom steps, smallest first.
const int kZoomSteps[][2] = {{625, 10000}, {125, 1000}, {250, 1000}, {500, 1000}, {1000, 1000}, {2000, 1000}};

// The face names of the far-eastern languages, as UTF-16 (stored in their code pages).
struct UiFont {
  // Compared with CViewerApp::s_nUiLanguage; a language without a row here gets MS Sans Serif in
  // CreateFonts.
  int nCode;
  BYTE nCharSet;
  // Copied with wcscpy into LOGFONTW::lfFaceName, so this name and the next may have at most 31
  // characters.
  const wchar_t* pszZoomFace;
  const wchar_t* pszStatusFace;
};
const UiFont kFonts[] = {
    {8, 128, L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF", L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF"},
    {9, 129, L"\xAD74\xB9BC\xCCB4", L"\xAD74\xB9BC\xCCB4"},
    {13, 134, L"\x5B8B\x4F53", L"\x5B8B\x4F53"},
    {14, 136, L"\x7D30\x660E\x9AD4", L"\x7D30\x660E\x9AD4"},
    {15, 222, L"Angsana New", L"Angsala"},
};

// The first index i from 1 (while i < count - 1) where buttons i-1, i and i+1 are separators.
int FindZoomPlace(CToolBar& bar) {
  // The bounds keep i - 1 and i + 1 inside the bar. With the main buttons as listed, the answer is
  // 10, the middle of the three separators.
  for (int i = 1; i < bar.GetCount() - 1; i++) {
    if ((bar.GetButtonStyle(i - 1) & TBBS_SEPARATOR) && (bar.GetButtonStyle(i) & TBBS_SEPARATOR) &&
        (bar.GetButtonStyle(i + 1) & TBBS_SEPARATOR))
      return i;
  }
  // Without such a place CreateToolBars makes no zoom box, and the zoom box code then finds a null
  // window handle and does nothing.
  return -1;
}

// GetLastActivePopup gives back the frame's own handle when it has no popup, so any other handle
// is taken as a dialog in progress. The DDE commands use this to refuse work that would run
// underneath a dialog.
BOOL HasModalPopup(CWnd* pFrame) {
  HWND hPopup = ::GetLastActivePopup(pFrame->m_hWnd);
  return hPopup != NULL && hPopup != pFrame->m_hWnd;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CModalAppLink

CModalAppLink::CModalAppLink() : m_hWndOwner(NULL), m_hLibrary(NULL), m_pfnSetModalApp(NULL), m_bLoaded(FALSE) {}

// The library stays loaded as long as the link lives, because m_pfnSetModalApp points into it.
CModalAppLink::~CModalAppLink() {
  if (m_hLibrary != NULL) ::FreeLibrary(m_hLibrary);
}

// Looks the library up once, then tells it that hWndOwner has a modal window over it (second
// argument 1). The owner is remembered so that Release can undo exactly this call. The result is 0
// when there is no owner or no function to call.
int CModalAppLink::Bind(HWND hWndOwner) {
  if (!m_bLoaded) {
    // Set before the attempt, so a library that is absent or lacks the function is not searched
    // for again on a later call.
    m_bLoaded = TRUE;
    // The library of the suite's own folder (the viewer's), never one of the current folder.
    char szPath[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    // A result of MAX_PATH means that the path was cut off, so it counts as a failure and nothing
    // is loaded.
    char* pSlash = n > 0 && n < MAX_PATH ? strrchr(szPath, '\\') : NULL;
    if (pSlash != NULL) {
      // The library name overwrites the program's name in place, limited to the room left: for
      // C:\Fax\view.exe the name starts at index 7, which leaves 253 characters including the
      // terminator.
      lstrcpynA(pSlash + 1, "VLUTIL32.DLL", (int)(MAX_PATH - (pSlash + 1 - szPath)));
      // With a full path, this flag makes the loader search for the library's own dependencies
      // from the library's folder rather than the program's.
      m_hLibrary = ::LoadLibraryExA(szPath, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (m_hLibrary != NULL) {
      // The first name is the decorated form of a __stdcall function with 8 bytes of arguments;
      // the plain name is tried for a library that exports it undecorated.
      m_pfnSetModalApp = (SETMODALAPP)(void*)::GetProcAddress(m_hLibrary, "_SetModalApp@8");
      if (m_pfnSetModalApp == NULL) m_pfnSetModalApp = (SETMODALAPP)(void*)::GetProcAddress(m_hLibrary, "SetModalApp");
      if (m_pfnSetModalApp == NULL) {
        ::FreeLibrary(m_hLibrary);
        // A null library together with a null function turns later Bind and Release calls into
        // bookkeeping of the owner alone.
        m_hLibrary = NULL;
      }
    }
  }
  m_hWndOwner = hWndOwner;
  if (m_hWndOwner != NULL && m_pfnSetModalApp != NULL) return m_pfnSetModalApp(m_hWndOwner, 1);
  return 0;
}

// Clearing the owner makes a second call harmless. That matters because the preview path of
// OnClose releases the link early and DestroyWindow releases it again.
void CModalAppLink::Release() {
  if (m_hWndOwner != NULL && m_pfnSetModalApp != NULL) m_pfnSetModalApp(m_hWndOwner, 0);
  m_hWndOwner = NULL;
}

/////////////////////////////////////////////////////////////////////////////
// CMainFrame

CMainFrame::CMainFrame() : m_nPaletteGuard(1) {}
CMainFrame::~CMainFrame() {
  // The application keeps the preview frame only while it lives.
  CViewerApp* pApp = GetViewerApp();
  if (pApp != NULL && pApp->m_pPreviewFrame == this) pApp->m_pPreviewFrame = NULL;
}

// Gives the window its own class name when the options ask for one. Other programs can then find
// the frame by that class; without the option or the name the framework's class stays.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  CViewerApp* pApp = GetViewerApp();
  if (pApp == NULL || !pApp->m_options.bClassName || pApp->m_options.strDdeName.IsEmpty()) return TRUE;
  // The frame's class takes the "class:" name: a copy of the framework's class.
  LPCTSTR lpszName = pApp->m_options.strDdeName;
  WNDCLASSA wc;
  // A frame created later in the same process finds the class already registered and skips the
  // registration, which would fail for a duplicate name.
  if (!::GetClassInfoA(AfxGetInstanceHandle(), lpszName, &wc)) {
    if (!::GetClassInfoA(AfxGetFrameworkHandle(), cs.lpszClass, &wc) && !::GetClassInfoA(NULL, cs.lpszClass, &wc))
      return FALSE;
    // The copy belongs to this program's instance instead of being application-global, which
    // matches the instance used in the lookup above.
    wc.style &= ~CS_GLOBALCLASS;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = lpszName;
    if (!::RegisterClassA(&wc)) return FALSE;
  }
  // This points into the option's own string, which must stay unchanged until the window has been
  // created.
  cs.lpszClass = lpszName;
  return TRUE;
}

// Chooses style and parent from the options before the framework creates the window, then places
// it. OnCreate runs inside the framework's call, so the bars already exist when the placement is
// set.
BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  CViewerApp* pApp = GetViewerApp();
  const CViewerOptions& o = pApp->m_options;
  if (o.bFrameless) {
    // A child window must have a parent, so the desktop stands in when the caller passes none.
    dwDefaultStyle = WS_CHILD | WS_CLIPSIBLINGS;
    if (pParentWnd == NULL) pParentWnd = CWnd::GetDesktopWindow();
  } else if (o.bPreview) {
    dwDefaultStyle &= ~WS_MINIMIZEBOX;
    // The foreground window becomes the preview's owner; OnCreate reads it back with GW_OWNER and
    // hands it to the modal link.
    if (pParentWnd == NULL) pParentWnd = CWnd::GetForegroundWindow();
  }
  if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  const BOOL keepsPlace = o.bPreview || pApp->m_atomDdeName != 0;  // only these keep their place
  if (o.bFrameless) {
    // A child of its host, placed by the host.
  } else if (!keepsPlace || pApp->m_placement.showCmd == 0) {
    PlaceWithoutSavedPlace();
  } else {
    // The normal rectangle is set as the window's placement (still hidden), so that showing
    // it maximised keeps that rectangle to restore to.
    // A window that is to show with the saved command takes it with the rectangle at once.
    WINDOWPLACEMENT wp = {sizeof(wp)};
    GetWindowPlacement(&wp);
    wp.rcNormalPosition = pApp->m_placement.rcNormalPosition;
    wp.flags = 0;
    wp.showCmd = SW_HIDE;
    // The saved show command replaces an ordinary start only. If the program was started minimised
    // or maximised, that request in m_nCmdShow stands and just the saved rectangle is used.
    if (pApp->m_nCmdShow == SW_RESTORE || pApp->m_nCmdShow == SW_SHOWNORMAL) {
      pApp->m_nCmdShow = (int)pApp->m_placement.showCmd;
      wp.showCmd = pApp->m_placement.showCmd;
    }
    SetWindowPlacement(&wp);
  }
  // Recorded after creation has succeeded; the destructor takes it back, so the application is not
  // left with a dangling pointer.
  if (o.bPreview) pApp->m_pPreviewFrame = this;
  return TRUE;
}

void CMainFrame::PlaceWithoutSavedPlace() {
  RECT area = {};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  CRect rc;
  GetWindowRect(&rc);
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  // The system's default size, unless it does not fit: then three quarters of the area.
  const int cx = rc.Width() > 0 && rc.Width() <= areaWidth ? rc.Width() : areaWidth * 3 / 4;
  // An oversized side is cut on its own: on a work area 1040 pixels high, a window of 1200 becomes
  // 780 high while a width that fits is kept. The size is set before centring, since CenterWindow
  // works from the current size.
  const int cy = rc.Height() > 0 && rc.Height() <= areaHeight ? rc.Height() : areaHeight * 3 / 4;
  SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CViewerApp* pApp = GetViewerApp();
  if (!pApp->m_options.bFrameless) {
    // The fonts come first because the zoom box and the status bar are given them as they are
    // created.
    CreateFonts();
    if (!CreateToolBars() || !CreateStatusBar()) return -1;
  }
  // For a window without an owner this passes null, and Bind then makes no call.
  if (pApp->m_options.bPreview) m_modalLink.Bind(::GetWindow(m_hWnd, GW_OWNER));
  if (GetConfigOption(CFG_HIDE_ABOUT, 0) != 0) {
    CMenu* pMenu = GetMenu();
    CMenu* pHelp = pMenu != NULL ? pMenu->GetSubMenu(4) : NULL;
    if (pHelp != NULL) {
      pHelp->DeleteMenu(ID_APP_ABOUT, MF_BYCOMMAND);
      // This position is counted after the About item has been removed, so the order of the two
      // deletions matters.
      pHelp->DeleteMenu(1, MF_BYPOSITION);
    }
  }
  RecalcLayout();
  return 0;
}

// Makes the zoom box font and the status bar font for the interface language. Both handles are
// attached to members that own them, so this is meant to run once per frame.
void CMainFrame::CreateFonts() {
  int nCode = CViewerApp::s_nUiLanguage;
  const UiFont* pFont = NULL;
  for (const UiFont& f : kFonts) {
    if (f.nCode == nCode) pFont = &f;
  }
  CClientDC dc(this);
  int dpiY = dc.GetDeviceCaps(LOGPIXELSY);
  LOGFONTW lf = {};
  lf.lfCharSet = pFont != NULL ? pFont->nCharSet : 0;
  lf.lfPitchAndFamily = pFont != NULL ? 0x32 : 0x22;
  BOOL bThai = nCode == 15;
  // A negative height asks for the character height without internal leading. At 96 dpi, 8 points
  // give -11 and 12 points give -16.
  lf.lfHeight = -MulDiv(bThai ? 12 : 8, dpiY, 72);
  lf.lfWeight = bThai ? FW_NORMAL : FW_BOLD;
  wcscpy(lf.lfFaceName, pFont != NULL ? pFont->pszZoomFace : L"MS Sans Serif");
  m_fontZoomBox.Attach(::CreateFontIndirectW(&lf));
  lf.lfHeight = -MulDiv(8, dpiY, 72);
  lf.lfWeight = FW_NORMAL;
  wcscpy(lf.lfFaceName, pFont != NULL ? pFont->pszStatusFace : L"MS Sans Serif");
  m_fontStatusBar.Attach(::CreateFontIndirectW(&lf));
}

// Creates both bars with small images, fits the zoom box into the separator run, and at the end
// lets SetLargeButtons apply the chosen size. A failure returns FALSE, which makes OnCreate
// abandon the window.
BOOL CMainFrame::CreateToolBars() {
  CViewerApp* pApp = GetViewerApp();
  DWORD dwTips = pApp->m_bToolTips ? CBRS_TOOLTIPS : 0;
  if (!m_wndToolBar.Create(this, WS_CHILD | (pApp->m_bToolBars ? WS_VISIBLE : 0) | CBRS_TOP | dwTips, AFX_IDW_TOOLBAR) ||
      !m_wndToolBar.SetButtons(kMainButtons, (int)(sizeof(kMainButtons) / sizeof(kMainButtons[0]))) ||
      !m_wndToolBar.LoadBitmap(IDB_MAINBAR_SMALL))
    return FALSE;
  // The markup bar depends on two flags: hiding the toolbars hides it too, without losing the
  // user's markup setting. ShowBars applies the same rule.
  BOOL bMarkup = pApp->m_bToolBars && pApp->m_bAnnotation;
  if (!m_wndMarkupBar.Create(this, WS_CHILD | (bMarkup ? WS_VISIBLE : 0) | CBRS_TOP | dwTips, ID_VIEW_MARKUP) ||
      !m_wndMarkupBar.SetButtons(kMarkupButtons, (int)(sizeof(kMarkupButtons) / sizeof(kMarkupButtons[0]))) ||
      !m_wndMarkupBar.LoadBitmap(IDB_MARKUPBAR_SMALL))
    return FALSE;
  m_wndToolBar.SetSizes(CSize(24, 23), CSize(16, 16));
  m_wndToolBar.LoadBitmap(IDB_MAINBAR_SMALL);
  m_wndMarkupBar.SetSizes(CSize(24, 23), CSize(16, 16));
  m_wndMarkupBar.LoadBitmap(IDB_MARKUPBAR_SMALL);

  int i = FindZoomPlace(m_wndToolBar);
  if (i >= 0) {
    // For a separator the last argument is a width in pixels, not an image index. The middle
    // separator becomes a 66 pixel gap under the box, with 10 pixels of space on either side.
    m_wndToolBar.SetButtonInfo(i, IDC_ZOOMBOX, TBBS_SEPARATOR, 66);
    m_wndToolBar.SetButtonInfo(i - 1, 0, TBBS_SEPARATOR, 10);
    m_wndToolBar.SetButtonInfo(i + 1, 0, TBBS_SEPARATOR, 10);
    CRect rc;
    m_wndToolBar.GetItemRect(i, &rc);
    CRect rcButton = rc;
    // A combo box's creation height includes its dropped list, so 108 bounds the open list; the
    // closed height follows from the font. The untouched copy in rcButton is kept for comparing
    // with that closed height.
    rc.bottom = rc.top + 108;
    if (!m_wndZoomBox.Create(CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, rc, &m_wndToolBar, IDC_ZOOMBOX))
      return FALSE;
    m_wndZoomBox.SetFont(&m_fontZoomBox);
    WidenZoomBox(i);
    CRect rcBox;
    m_wndZoomBox.GetWindowRect(&rcBox);
    CRect rcFirst;
    m_wndToolBar.GetItemRect(0, &rcFirst);
    if (rcBox.Height() > rcButton.Height()) {
      // A box taller than the buttons makes the bar grow. With a box of 25 pixels and a first
      // button starting at 2, the height becomes 25 + 4 + 1 = 30.
      m_wndToolBar.SetHeight(rcBox.Height() + 2 * rcFirst.top + 1);
    } else if (rcBox.Height() < rcButton.Height()) {
      m_wndZoomBox.SetWindowPos(NULL, rc.left, rc.top + (rcButton.Height() - rcBox.Height()) / 2, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_wndZoomBox.SetExtendedUI(TRUE);
  }
  SetLargeButtons(pApp->m_bLargeButtons);
  m_wndToolBar.EnableToolTips(pApp->m_bToolTips);
  m_wndMarkupBar.EnableToolTips(pApp->m_bToolTips);
  return TRUE;
}

BOOL CMainFrame::CreateStatusBar() {
  CViewerApp* pApp = GetViewerApp();
  if (!m_wndStatusBar.Create(this, WS_CHILD | (pApp->m_bStatusBar ? WS_VISIBLE : 0) | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 2))
    return FALSE;
  m_wndStatusBar.SetFont(&m_fontStatusBar);
  // Clears the indicator's resource text, which would otherwise show until the page is first
  // reported.
  m_wndStatusBar.SetPaneText(1, "");
  return TRUE;
}

// The zoom box is as wide as the widest zoom it can show needs in its font: every step, and
// any zoom typed or fitted (up to 200%, two decimals below 10%) in the widest digits.
void CMainFrame::WidenZoomBox(int nIndex) {
  COMBOBOXINFO info = {sizeof info};
  // The measurement needs the combo's inner edit window; when it cannot be found the box keeps its
  // default width.
  if (!::GetComboBoxInfo(m_wndZoomBox.m_hWnd, &info) || info.hwndItem == NULL) return;
  CRect rcFormat;
  ::SendMessage(info.hwndItem, EM_GETRECT, 0, (LPARAM)&rcFormat);
  CClientDC dc(&m_wndZoomBox);
  CFont* pOld = dc.SelectObject(&m_fontZoomBox);
  int cxText = dc.GetTextExtent(FormatZoom(2000, 1000)).cx;
  for (int digit = 1; digit <= 9; digit++) {
    // Repeating one digit finds the widest whichever digit the font draws widest: 1 gives
    // 1111/1000, or 111.1%, and 9 gives 199.9%. The next line does the same from 1.11% to 9.99%.
    cxText = std::max(cxText, (int)dc.GetTextExtent(FormatZoom(1000 + 111 * digit, 1000)).cx);  // "1dd.d%"
    cxText = std::max(cxText, (int)dc.GetTextExtent(FormatZoom(111 * digit, 10000)).cx);      // "d.dd%"
  }
  for (const auto& step : kZoomSteps) cxText = std::max(cxText, (int)dc.GetTextExtent(FormatZoom(step[0], step[1])).cx);
  dc.SelectObject(pOld);
  // A pixel to spare for the caret after the last character.
  const int cxMore = cxText + 2 - rcFormat.Width();
  // The box only grows. If the text takes 45 pixels and the edit field has 38, then 45 + 2 - 38 =
  // 9 pixels are added.
  if (cxMore <= 0) return;
  CRect rcBox;
  m_wndZoomBox.GetWindowRect(&rcBox);
  // The separator widens by the same amount as the box, or the box would cover the buttons after
  // it.
  m_wndToolBar.SetButtonInfo(nIndex, IDC_ZOOMBOX, TBBS_SEPARATOR, rcBox.Width() + cxMore);
  m_wndZoomBox.SetWindowPos(NULL, 0, 0, rcBox.Width() + cxMore, rcBox.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Switches both bars between the two sizes. Images must be loaded to match the new sizes, and the
// zoom box has to be moved by hand, because it is a separate window lying over a separator whose
// position shifts with the button width.
void CMainFrame::SetLargeButtons(BOOL bLarge) {
  if (m_wndToolBar.m_hWnd == NULL) return;
  // The toolbar needs a button at least 7 pixels wider and 6 higher than its image: 39 by 38 is
  // that minimum for 32 pixel images.
  CSize sizeButton = bLarge ? CSize(39, 38) : CSize(24, 23);
  CSize sizeImage = bLarge ? CSize(32, 32) : CSize(16, 16);
  m_wndToolBar.SetSizes(sizeButton, sizeImage);
  m_wndToolBar.LoadBitmap(bLarge ? IDB_MAINBAR_LARGE : IDB_MAINBAR_SMALL);
  m_wndMarkupBar.SetSizes(sizeButton, sizeImage);
  m_wndMarkupBar.LoadBitmap(bLarge ? IDB_MARKUPBAR_LARGE : IDB_MARKUPBAR_SMALL);
  for (int i = 1; i < m_wndToolBar.GetCount() - 1 && m_wndZoomBox.m_hWnd != NULL; i++) {
    // The place is found by its ID, which CreateToolBars put on the separator.
    if (m_wndToolBar.GetItemID(i) != IDC_ZOOMBOX) continue;
    CRect rcButton, rcFirst, rcBox;
    m_wndToolBar.GetItemRect(i, &rcButton);
    m_wndToolBar.GetItemRect(0, &rcFirst);
    m_wndZoomBox.GetWindowRect(&rcBox);
    int y = rcFirst.top;
    if (rcBox.Height() > rcFirst.Height()) y = rcFirst.top - 1;
    else if (rcBox.Height() < rcFirst.Height()) y = rcFirst.top + (rcFirst.Height() - rcBox.Height()) / 2;
    m_wndZoomBox.SetWindowPos(NULL, rcButton.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The bar is high enough for the box, also with small buttons.
    m_wndToolBar.SetHeight(std::max((int)rcBox.Height() + 2 * (int)rcFirst.top + 1, (int)sizeButton.cy + 4));
    break;
  }
  RecalcLayout();
}

// Brings the three bars into line with the application's flags, which the caller has already
// changed. The layout is recalculated so that the view takes up or gives back the space.
void CMainFrame::ShowBars() {
  CViewerApp* pApp = GetViewerApp();
  if (m_wndToolBar.m_hWnd == NULL) return;
  m_wndToolBar.ShowWindow(pApp->m_bToolBars ? SW_SHOWNOACTIVATE : SW_HIDE);
  m_wndMarkupBar.ShowWindow(pApp->m_bToolBars && pApp->m_bAnnotation ? SW_SHOWNOACTIVATE : SW_HIDE);
  m_wndStatusBar.ShowWindow(pApp->m_bStatusBar ? SW_SHOWNOACTIVATE : SW_HIDE);
  RecalcLayout();
}

void CMainFrame::OnViewMarkup() {
  CViewerApp* pApp = GetViewerApp();
  pApp->m_bAnnotation = !pApp->m_bAnnotation;
  if (CFaxView* pView = GetFaxView()) pView->SetMarkupShown(pApp->m_bAnnotation);
  ShowBars();
  // Called directly, not as a message, so that the view's palettes are realized again for the
  // changed display.
  OnQueryNewPalette();
}

// Realizes the view's palettes in up to two passes: the second runs only when the first reports
// nothing mapped, and other windows are told only when that second pass changed something.
BOOL CMainFrame::OnQueryNewPalette() {
  CFaxView* pView = GetFaxView();
  if (!m_nPaletteGuard || pView == NULL || pView->m_hWnd == NULL) return FALSE;
  CClientDC dc(pView);
  int mapped = 0;
  if (!pView->RealizePalettes(&dc, FALSE, &mapped)) return FALSE;
  if (mapped == 0) {
    int changed = 0;
    pView->RealizePalettes(&dc, TRUE, &changed);
    if (changed != 0) {
      // The broadcast also reaches this frame. With the guard at zero OnPaletteChanged ignores it,
      // which prevents a loop of realizing and broadcasting. The 500 ms limit keeps a slow program
      // from holding the viewer up.
      m_nPaletteGuard = 0;
      DWORD_PTR unused = 0;
      ::SendMessageTimeoutA(HWND_BROADCAST, WM_PALETTECHANGED, (WPARAM)m_hWnd, 0, SMTO_ABORTIFHUNG, 500, &unused);
      m_nPaletteGuard = 1;
    }
  }
  return TRUE;
}

void CMainFrame::OnPaletteChanged(CWnd*) {
  CFaxView* pView = GetFaxView();
  if (!m_nPaletteGuard || pView == NULL || pView->m_hWnd == NULL) return;
  // Realizing a palette can itself raise another palette change, so the guard is down until it is
  // finished.
  m_nPaletteGuard = 0;
  CClientDC dc(pView);
  int changed = 0;
  pView->RealizePalettes(&dc, TRUE, &changed);
  m_nPaletteGuard = 1;
}

// Null when there is no active view or it is of another class; callers have to test for that.
CFaxView* CMainFrame::GetFaxView() const { return DYNAMIC_DOWNCAST(CFaxView, GetActiveView()); }

// ------------------------------------------------------------------ zoom, pages, commands

namespace {


// Accepts 1% to 200%, counted in whole thousandths. The division drops the rest, so 99/10000 gives
// 9 and is refused, while 20009/10000 gives 2000 and passes. The product is 64-bit because n *
// 1000 can exceed an int.
BOOL ZoomInRange(int n, int d) {
  if (d <= 0) return FALSE;
  const long long permille = (long long)n * 1000 / d;
  return permille >= 10 && permille <= 2000;
}

void WarnZoomRange() {
  CString prompt;
  // These limits are written out separately from the test in ZoomInRange and must be changed
  // together with it.
  AfxFormatString2(prompt, AFX_IDP_PARSE_REAL_RANGE, "1", "200");
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_REAL_RANGE);
}

}  // namespace

CString CMainFrame::CurrentZoomText() const {
  CFaxView* pView = GetFaxView();
  if (pView == NULL) return CString();
  int n = 0, d = 1;
  pView->GetZoom(&n, &d);
  return FormatZoom(n, d);
}

void CMainFrame::ResetZoomBox() {
  if (m_wndZoomBox.m_hWnd == NULL) return;
  m_wndZoomBox.SetWindowText(CurrentZoomText());
  // Selects the whole text, so that the next typed character replaces it.
  m_wndZoomBox.SetEditSel(0, -1);
}

// The common end of a choice from the list and of Enter. A valid zoom leaves thumbnails, is
// applied and returns the focus to the page; anything else warns, restores the current zoom and
// puts the user back in the box.
void CMainFrame::TakeZoomText(const CString& text) {
  CFaxView* pView = GetFaxView();
  int n = 0, d = 100;
  if (pView != NULL && ParseZoom(text, n, d) && ZoomInRange(n, d)) {
    if (pView->IsThumbnails()) pView->SetThumbnails(FALSE);
    pView->SetZoom(n, d);
    pView->SetFocus();
    ResetZoomBox();
    return;
  }
  WarnZoomRange();
  ResetZoomBox();
  m_wndZoomBox.SetFocus();
}

void CMainFrame::OnZoomBoxFocus() {
  m_wndZoomBox.ResetContent();
  // Runs backwards through the steps, so the list goes from 200% down to 6.25%. Emptying the box
  // also clears its edit field, which is why the text is set again afterwards.
  for (int i = 5; i >= 0; --i) m_wndZoomBox.AddString(FormatZoom(kZoomSteps[i][0], kZoomSteps[i][1]));
  ResetZoomBox();
}

void CMainFrame::OnZoomBoxSelChange() {
  // While the list is open, a change of selection is mere browsing; it is applied by Enter or once
  // the list has closed.
  if (m_wndZoomBox.GetDroppedState()) return;
  const int sel = m_wndZoomBox.GetCurSel();
  if (sel < 0) return;
  CString text;
  m_wndZoomBox.GetLBText(sel, text);
  TakeZoomText(text);
}

void CMainFrame::OnZoomBoxEnter() {
  // Enter in the zoom box's edit.
  HWND hFocus = ::GetFocus();
  // IDOK can reach the frame from elsewhere, so it counts only when the focus is in the box or its
  // inner edit.
  if (m_wndZoomBox.m_hWnd == NULL || (hFocus != m_wndZoomBox.m_hWnd && !::IsChild(m_wndZoomBox.m_hWnd, hFocus))) return;
  CString text;
  const int sel = m_wndZoomBox.GetCurSel();
  // With the list open the highlighted row wins over the typed text, and it is read before the
  // list closes.
  if (m_wndZoomBox.GetDroppedState() && sel >= 0) {
    m_wndZoomBox.GetLBText(sel, text);
    m_wndZoomBox.ShowDropDown(FALSE);
  } else {
    m_wndZoomBox.GetWindowText(text);
  }
  TakeZoomText(text);
}

void CMainFrame::OnZoomBoxCancel() {
  // The focus moves to the view only while this frame is active; otherwise a cancel caused by
  // switching windows would take the focus back.
  if (CFaxView* pView = GetFaxView())
    if (::GetActiveWindow() == m_hWnd) pView->SetFocus();
  ResetZoomBox();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view refreshes the page indicator whenever its page or zoom changes; the zoom box
  // follows it then.
  if (nID == ID_INDICATOR_PAGE && nCode == (int)CN_UPDATE_COMMAND_UI) UpdateZoomBox();
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMainFrame::OnIdleUpdate(WPARAM wParam, LPARAM lParam) {
  // This handler replaces the framework's entry for the message, so the base work is called
  // explicitly; without it the frame's own idle updates would stop.
  const LRESULT result = CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
  UpdateZoomBox();
  return result;
}

void CMainFrame::UpdateZoomBox() {
  if (m_wndZoomBox.m_hWnd == NULL) return;
  CFaxView* pView = GetFaxView();
  const BOOL enable = pView != NULL && !pView->IsThumbnails();
  // The state and, below, the text are compared first, so idle calls do not repaint an unchanged
  // box.
  if (m_wndZoomBox.IsWindowEnabled() != enable) m_wndZoomBox.EnableWindow(enable);
  // The box shows the current zoom while the user is not typing in it.
  HWND hFocus = ::GetFocus();
  if (m_wndZoomBox.m_hWnd != NULL && hFocus != m_wndZoomBox.m_hWnd && !::IsChild(m_wndZoomBox.m_hWnd, hFocus)) {
    CString now, text = CurrentZoomText();
    m_wndZoomBox.GetWindowText(now);
    if (now != text) m_wndZoomBox.SetWindowText(text);
  }
}

void CMainFrame::OnViewZoom() {
  CFaxView* pView = GetFaxView();
  if (pView == NULL) return;
  CZoomDialog dlg(this);
  dlg.m_strZoom = CurrentZoomText();
  if (dlg.DoModal() != IDOK) return;
  pView->SetThumbnails(FALSE);
  pView->SetZoom(dlg.m_nNumerator, dlg.m_nDenominator);
}

void CMainFrame::OnPageGoto() {
  CFaxView* pView = GetFaxView();
  if (pView == NULL || pView->GetPageCount() < 2) return;
  pView->EndInPlaceEdit();
  CGoToPageDialog dlg(this);
  // The view counts pages from 0 and the dialog from 1. A negative current page is shown as page
  // 1; entering 5 scrolls to index 4.
  dlg.m_nPage = std::max(0, pView->CurrentPage()) + 1;
  dlg.m_nPageCount = pView->GetPageCount();
  if (dlg.DoModal() != IDOK) return;
  pView->ScrollToPage(dlg.m_nPage - 1, TRUE);
}

void CMainFrame::OnUpdatePageGoto(CCmdUI* pCmdUI) {
  CFaxView* pView = GetFaxView();
  pCmdUI->Enable(pView != NULL && pView->GetPageCount() > 1);
}

void CMainFrame::OnFileOcr() {
  CFaxView* pView = GetFaxView();
  if (pView == NULL || pView->GetFaxDoc() == NULL) return;
  // Ends text editing on the page first, before the command reads the document.
  pView->EndInPlaceEdit();
  try {
    COcrCommand(pView->GetFaxDoc(), this).Run();
  } catch (CException* e) {
    pView->GetFaxDoc()->ReportSaveLoadException(NULL, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    // Framework exceptions are caught by pointer and have to be released by the catcher, after the
    // report has used them.
    e->Delete();
  }
}

void CMainFrame::OnUpdateFileOcr(CCmdUI* pCmdUI) {
  CFaxView* pView = GetFaxView();
  pCmdUI->Enable(pView != NULL && COcrCommand::IsEnabled(pView->GetFaxDoc()));
}

void CMainFrame::OnUpdateViewMarkup(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetViewerApp()->m_bAnnotation); }
void CMainFrame::OnViewToolBars() {
  GetViewerApp()->m_bToolBars = !GetViewerApp()->m_bToolBars;
  ShowBars();
}
void CMainFrame::OnUpdateViewToolBars(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetViewerApp()->m_bToolBars); }
void CMainFrame::OnViewStatusBar() {
  GetViewerApp()->m_bStatusBar = !GetViewerApp()->m_bStatusBar;
  ShowBars();
}
void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetViewerApp()->m_bStatusBar); }
void CMainFrame::OnViewLargeButtons() {
  GetViewerApp()->m_bLargeButtons = !GetViewerApp()->m_bLargeButtons;
  SetLargeButtons(GetViewerApp()->m_bLargeButtons);
}
void CMainFrame::OnUpdateViewLargeButtons(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetViewerApp()->m_bLargeButtons); }

BOOL CMainFrame::DestroyWindow() {
  // Released while the frame still exists, so the owner is usable again by the time Windows picks
  // the next active window.
  m_modalLink.Release();
  return CFrameWnd::DestroyWindow();
}

// Filters context help: topics 105, 106 and 110 pass, topic 2 passes only while the frame itself
// is active, and other contexts are dropped. Only the low word is compared, so 0x1006A counts as
// 106. Other help commands go through unchanged.
void CMainFrame::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  if (nCmd == HELP_CONTEXT) {
    UINT nContext = (UINT)(dwData & 0xFFFF);
    BOOL bPass = nContext == 105 || nContext == 106 || nContext == 110 || (nContext == 2 && ::GetActiveWindow() == m_hWnd);
    if (!bPass) return;
  }
  CFrameWnd::WinHelp(dwData, nCmd);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  // Enter in the zoom box takes what it holds: an edit outside a dialog has no default
  // button to send it to, and would only beep.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam == VK_RETURN &&
      m_wndZoomBox.m_hWnd != NULL && (pMsg->hwnd == m_wndZoomBox.m_hWnd || ::IsChild(m_wndZoomBox.m_hWnd, pMsg->hwnd))) {
    // The key-down does the work; the matching character message is swallowed so that the edit
    // does not beep.
    if (pMsg->message == WM_KEYDOWN) OnZoomBoxEnter();
    return TRUE;
  }
  if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_KEYLAST && pMsg->hwnd != m_hWnd) {
    // The zoom box and in-place editing get their keys before the accelerators.
    UINT nCode = (UINT)::SendMessage(pMsg->hwnd, WM_GETDLGCODE, 0, 0);
    BOOL bChars = (nCode & DLGC_WANTCHARS) && (pMsg->message == WM_CHAR || pMsg->wParam == VK_DELETE);
    // The range covers the paging, Home, End and arrow keys. Character messages are excluded
    // because the same codes, 0x21 to 0x28, are the characters from ! to ( there.
    BOOL bArrows = (nCode & DLGC_WANTARROWS) && pMsg->wParam >= VK_PRIOR && pMsg->wParam <= VK_DOWN &&
                   pMsg->message != WM_CHAR;
    if (bChars || bArrows) {
      ::TranslateMessage(pMsg);
      ::DispatchMessage(pMsg);
      // Returning TRUE keeps the message loop from handling the message again, hence the
      // translating and dispatching above.
      return TRUE;
    }
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::OnSysColorChange() {
  CFrameWnd::OnSysColorChange();
  if (CViewerApp* app = GetViewerApp()) app->SetDialogColors();
}

BOOL CMainFrame::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CViewerApp* pApp = GetViewerApp();
  // The sizing borders keep their own cursors even while the program is busy.
  if (pApp->m_bBusy && message == WM_MOUSEMOVE && !(nHitTest >= HTSIZEFIRST && nHitTest <= HTSIZELAST)) {
    CWnd* pFocus = CWnd::GetFocus();
    // A focused window with no permanent framework object, such as the edit inside the zoom box,
    // keeps its normal cursor.
    BOOL bFocusedNonView = pWnd != NULL && pFocus != NULL && pFocus->m_hWnd == pWnd->m_hWnd &&
                           !CWnd::FromHandlePermanent(pWnd->m_hWnd);
    if (!bFocusedNonView) {
      pApp->ShowBusyCursor();
      return TRUE;
    }
  }
  return CFrameWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Stores the view and window settings in the application, then closes. Outside preview the
// framework does the closing; the preview repeats its steps here so that the modal link can be
// released at the right moment.
void CMainFrame::OnClose() {
  CViewerApp* pApp = GetViewerApp();
  // The view's display settings are the ones saved at exit.
  if (CFaxView* pView = GetFaxView()) {
    pApp->m_bReverseVideo = pView->m_bReverseVideo;
    pApp->m_bAntiAliasing = pView->m_bAntiAliasing;
  }
  WINDOWPLACEMENT wp = {sizeof(wp)};
  if (GetWindowPlacement(&wp)) {
    pApp->m_placement.rcNormalPosition = wp.rcNormalPosition;
    pApp->m_placement.showCmd = wp.showCmd;
  }
  if (!pApp->m_options.bPreview) {
    CFrameWnd::OnClose();
    return;
  }
  // Preview: the starting program is enabled and raised while this window still exists,
  // so it (and not some other program) becomes the active window.
  CDocument* pDoc = GetActiveDocument();
  // A refused close returns before the link is released, so the owner stays blocked while the
  // preview stays open.
  if (pDoc != NULL && !pDoc->CanCloseFrame(this)) return;
  if (pApp->m_pMainWnd == this) {
    if (pDoc == NULL && !pApp->SaveAllModified()) return;
    m_modalLink.Release();
    pApp->CloseAllDocuments(FALSE);
    // Closing the documents can destroy this frame along with them. A null main window shows that,
    // and the function must then return without touching the frame.
    if (pApp->m_pMainWnd == NULL) {
      AfxPostQuitMessage(0);
      return;
    }
  }
  if (pDoc != NULL) pDoc->PreCloseFrame(this);
  DestroyWindow();
}

LRESULT CMainFrame::OnDDEInitiateMsg(WPARAM wParam, LPARAM lParam) {
  ATOM aName = GetViewerApp()->m_atomDdeName;
  ATOM aApp = (ATOM)LOWORD(lParam), aTopic = (ATOM)HIWORD(lParam);
  // Both atoms must equal the program's own name; a zero atom, DDE's wildcard, gets no answer from
  // this branch.
  if (aName != 0 && aApp != 0 && aTopic != 0 && aApp == aName && aTopic == aName) {
    char szName[256];
    ::GlobalGetAtomNameA(aName, szName, sizeof(szName));
    // The name is added twice because the receiver of the acknowledgement deletes both atoms, and
    // each needs its own reference.
    ATOM a1 = ::GlobalAddAtomA(szName);
    ATOM a2 = ::GlobalAddAtomA(szName);
    ::SendMessage((HWND)wParam, WM_DDE_ACK, (WPARAM)m_hWnd, MAKELPARAM(a1, a2));
  }
  // The shell's conversation (module name, "system") is the framework's.
  return CFrameWnd::OnDDEInitiate(wParam, lParam);
}

LRESULT CMainFrame::OnDDEExecuteMsg(WPARAM wParam, LPARAM lParam) {
  UINT_PTR unused = 0;
  HGLOBAL hCommand = NULL;
  if (!::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, (PUINT_PTR)&hCommand)) return 0;
  CString strCommand;
  if (LPCSTR p = hCommand != NULL ? (LPCSTR)::GlobalLock(hCommand) : NULL) {
    // Another program filled the block: no further than its size.
    strCommand = CString(p, (int)strnlen(p, ::GlobalSize(hCommand)));
    ::GlobalUnlock(hCommand);
  }
  // Bracketed commands go to the framework with lParam untouched, since it unpacks and
  // acknowledges the message itself.
  if (!strCommand.IsEmpty() && strCommand[0] == '[') return CFrameWnd::OnDDEExecute(wParam, lParam);

  BOOL bOK = FALSE;
  CString strPath;
  // An open request first brings the viewer, or its dialog, to the front. It succeeds only when
  // the document opens: an open dialog gives a beep, and an empty path just raises the window,
  // both with a negative answer.
  if (ParseDdeOpenCommand(strCommand, strPath)) {
    CWnd* pPopup = GetLastActivePopup();
    if (pPopup == this && IsIconic()) ShowWindow(SW_RESTORE);
    else if (pPopup != NULL) pPopup->BringWindowToTop();
    if (!strPath.IsEmpty()) {
      if (HasModalPopup(this)) ::MessageBeep(0);
      else bOK = GetViewerApp()->OpenDocumentFile(strPath) != NULL;
    }
  } else if (strCommand.CompareNoCase("queryclose") == 0) {
    bOK = TRUE;
  } else if (strCommand.CompareNoCase("close") == 0) {
    if (!HasModalPopup(this)) {
      ::PostMessage((HWND)wParam, WM_DDE_TERMINATE, (WPARAM)m_hWnd, 0);
      // Posted rather than sent, so the reply below goes out before the window starts closing.
      PostMessage(WM_CLOSE);
      bOK = TRUE;
    }
  } else if (strCommand.CompareNoCase("minimize") == 0) {
    if (!HasModalPopup(this) && !IsIconic()) {
      ShowWindow(SW_MINIMIZE);
      bOK = TRUE;
    }
  }
  ::PostMessage((HWND)wParam, WM_DDE_ACK, (WPARAM)m_hWnd,
                ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, bOK ? 0x8000 : 0, (UINT_PTR)hCommand));
  // The answer has already been posted: bit 0x8000 means accepted, and the command block goes back
  // to the sender in the reused lParam, so it is not freed here.
  return 0;
}
