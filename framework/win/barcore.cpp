// Control bars: their place in the frame's layout, their idle update through the frame's
// command routing, and the toolbar and status bar built on the common controls.
#include "afximpl.h"

/////////////////////////////////////////////////////////////////////////////
// CControlBar

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_bAutoDelete(FALSE), m_cxLeftBorder(0), m_cxRightBorder(0), m_cyTopBorder(0), m_cyBottomBorder(0),
      m_dwStyle(0), m_nCount(0) {}

// CToolBar and CStatusBar destroy the window in their own destructors, because by the time this
// one runs their members and overrides are gone. This covers a bar that still has its window.
CControlBar::~CControlBar() {
  if (m_hWnd != NULL && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Bits outside CBRS_ALL are dropped, so m_dwStyle holds bar styles and not window styles.
void CControlBar::SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle & CBRS_ALL; }

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
  m_cxLeftBorder = cxLeft;
  m_cyTopBorder = cyTop;
  m_cxRightBorder = cxRight;
  m_cyBottomBorder = cyBottom;
}

// Looks among windows that already have a C++ object, so no temporary wrapper is made. A parent
// that is not a CFrameWnd gives NULL, and the idle update is then skipped.
CFrameWnd* CControlBar::GetDockingFrame() const {
  CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  return pParent != NULL && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? (CFrameWnd*)pParent : NULL;
}

// Reads the bar's own style bit, so a bar in a hidden frame still counts as visible.
BOOL CControlBar::IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

// The plain bar is as large as its borders. 32767 stands for "as much as there is"; OnSizeParent
// cuts it to the room available.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size(m_cxLeftBorder + m_cxRightBorder, m_cyTopBorder + m_cyBottomBorder);
  if (bStretch) {
    if (bHorz) size.cx = 32767;
    else size.cy = 32767;
  }
  return size;
}

// The frame passes the free rectangle from bar to bar, and a visible bar cuts its strip from one
// edge. With 600 by 400 free, a top bar 26 high takes 0 to 26 and leaves 26 to 400, so the order
// of the bars decides which lies outside. sizeTotal gathers the room used.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  AFX_SIZEPARENTPARAMS* lpLayout = (AFX_SIZEPARENTPARAMS*)lParam;
  // The bar's own visibility: its frame may not be shown yet.
  if ((GetStyle() & WS_VISIBLE) == 0) return 0;
  CRect rect(lpLayout->rect);
  CSize sizeAvail = rect.Size();
  // A bar with no alignment bit at all is also laid out as a horizontal one, at the top.
  BOOL bHorz = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) == 0;
  CSize size = CalcFixedLayout(lpLayout->bStretch, bHorz);
  if (size.cx > sizeAvail.cx) size.cx = sizeAvail.cx;
  if (size.cy > sizeAvail.cy) size.cy = sizeAvail.cy;
  // Earlier bars may have used up the room and left a negative rest; the size must not follow it
  // below zero.
  if (size.cx < 0) size.cx = 0;
  if (size.cy < 0) size.cy = 0;
  if (bHorz) {
    // Stacked bars add their heights, while the total width is that of the widest. For vertical
    // bars the two change places.
    lpLayout->sizeTotal.cy += size.cy;
    if (lpLayout->sizeTotal.cx < size.cx) lpLayout->sizeTotal.cx = size.cx;
    if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
      // rect is a copy, so the bar's place and the shared free rectangle are changed separately.
      // With the bottom at 400 and a height of 20, the bar starts at 380 and the free space ends
      // there.
      rect.top = rect.bottom - size.cy;
      lpLayout->rect.bottom -= size.cy;
    } else {
      lpLayout->rect.top += size.cy;
    }
  } else {
    lpLayout->sizeTotal.cx += size.cx;
    if (lpLayout->sizeTotal.cy < size.cy) lpLayout->sizeTotal.cy = size.cy;
    if (m_dwStyle & CBRS_ALIGN_RIGHT) {
      rect.left = rect.right - size.cx;
      lpLayout->rect.right -= size.cx;
    } else {
      lpLayout->rect.left += size.cx;
    }
  }
  // The corner has been fixed above; the strip is now cut to the bar's own size.
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  // With a deferred batch the bars move together. DeferWindowPos may return a different handle, so
  // it is stored back for the next bar. Without a batch the bar is moved at once.
  if (lpLayout->hDWP != NULL)
    lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, NULL, rect.left, rect.top, rect.Width(), rect.Height(),
                                      SWP_NOACTIVATE | SWP_NOZORDER);
  else
    ::SetWindowPos(m_hWnd, NULL, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if ((GetStyle() & WS_VISIBLE) == 0) return 0;
  CFrameWnd* pTarget = GetDockingFrame();
  // wParam carries the choice whether commands without a handler are disabled.
  if (pTarget != NULL) OnUpdateCmdUI(pTarget, (BOOL)wParam);
  return 0;
}

void CControlBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) { CWnd::OnWindowPosChanging(lpWndPos); }

void CControlBar::PostNcDestroy() {
  // With the flag set the object must have come from new, and nothing may touch it after this
  // call. The window is already gone, so the destructor does not destroy it again.
  if (m_bAutoDelete) delete this;
}

LRESULT CControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  switch (nMsg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
      // The bar's children (a combo box on a toolbar, the bar's tool tips) report to the bar;
      // what the bar itself does not take goes to its frame, where the commands are routed.
      LRESULT lResult = 0;
      // The bar's own message map comes first, so a derived bar can keep a child's message from
      // the frame.
      if (OnWndMsg(nMsg, wParam, lParam, &lResult)) return lResult;
      HWND hWndOwner = ::GetParent(m_hWnd);
      // The frame's result goes back to the child, which may depend on it, as with the answer to a
      // WM_NOTIFY.
      if (hWndOwner != NULL) return ::SendMessage(hWndOwner, nMsg, wParam, lParam);
      break;
    }
  }
  return CWnd::WindowProc(nMsg, wParam, lParam);
}

/////////////////////////////////////////////////////////////////////////////
// CToolBar

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CToolBar::OnEraseBkgnd(CDC* pDC) {
  // The bar's own face: a flat toolbar leaves its background to whoever paints it.
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  // TRUE tells Windows that the background is done.
  return TRUE;
}

namespace {

// The command-UI of one tool button.
class CToolCmdUI : public CCmdUI {
 public:
  virtual void Enable(BOOL bOn) override {
    // Set even when the button does not change: it tells DoUpdate that a handler has answered, so
    // the button is not disabled for lack of one.
    m_bEnableChanged = TRUE;
    CToolBar* pBar = (CToolBar*)m_pOther;
    UINT nStyle = pBar->GetButtonStyle((int)m_nIndex);
    UINT nNew = bOn ? nStyle & ~TBBS_DISABLED : nStyle | TBBS_DISABLED;
    // A disabled button is not shown pressed.
    if (!bOn) nNew &= ~TBBS_PRESSED;
    // The update runs in idle time again and again, so the control is touched only on a real
    // change; otherwise the buttons would be redrawn needlessly.
    if (nNew != nStyle) pBar->SetButtonStyle((int)m_nIndex, nNew);
  }
  // 0 clears the mark, 1 checks the button and 2 makes it indeterminate. The first call may also
  // turn a plain button into a check button, which SetButton does by putting it in again; later
  // calls change the state alone.
  virtual void SetCheck(int nCheck) override {
    CToolBar* pBar = (CToolBar*)m_pOther;
    UINT nStyle = pBar->GetButtonStyle((int)m_nIndex);
    UINT nNew = (nStyle & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | TBBS_CHECKBOX;
    if (nCheck == 1) nNew |= TBBS_CHECKED;
    else if (nCheck == 2) nNew |= TBBS_INDETERMINATE;
    if (nNew != nStyle) pBar->SetButtonStyle((int)m_nIndex, nNew);
  }
  // The buttons show pictures, so a handler's text is dropped here.
  virtual void SetText(LPCTSTR) override {}
};

}  // namespace

CToolBar::CToolBar()
    : m_sizeButton(23, 22), m_sizeImage(16, 15), m_nFixedHeight(0), m_hImageList(NULL), m_hbmImageWell(NULL) {
  m_cxLeftBorder = 2;
  m_cxRightBorder = 2;
  m_cyTopBorder = 2;
  m_cyBottomBorder = 2;
}

CToolBar::~CToolBar() {
  // The window goes first, while the images it draws with still exist. The control does not free
  // its image list, so the bar does.
  if (m_hWnd != NULL && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_hImageList != NULL) ImageList_Destroy(m_hImageList);
  if (m_hbmImageWell != NULL) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  m_dwStyle = dwStyle & CBRS_ALL;
  // The upper 16 bits are ordinary window styles; the lower ones are bar styles, kept in m_dwStyle
  // and not given to the control. The CCS flags stop the control from placing itself, which is the
  // work of OnSizeParent.
  DWORD dwCtrlStyle = (dwStyle & 0xFFFF0000UL) | WS_CLIPSIBLINGS | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT |
                      CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE | CCS_NODIVIDER;
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, NULL, dwCtrlStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  // The control must know the size of TBBUTTON before any button is added.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(m_sizeButton.cx, m_sizeButton.cy));
  // The control is created with a tool tip window in any case; the bar style only switches it on
  // or off.
  EnableToolTips((m_dwStyle & CBRS_TOOLTIPS) != 0);
  return TRUE;
}

void CToolBar::SetBarStyle(DWORD dwStyle) {
  CControlBar::SetBarStyle(dwStyle);
  // The call above replaced the style bits, so the tool tip window has to be brought into line
  // with them.
  if (m_hWnd != NULL) EnableToolTips((m_dwStyle & CBRS_TOOLTIPS) != 0);
}

// Keeps the style bit and the tool tip window in step. Without a window only the bit changes.
void CToolBar::EnableToolTips(BOOL bEnable) {
  if (bEnable) m_dwStyle |= CBRS_TOOLTIPS;
  else m_dwStyle &= ~CBRS_TOOLTIPS;
  HWND hTip = m_hWnd != NULL ? (HWND)SendMessage(TB_GETTOOLTIPS) : NULL;
  if (hTip != NULL) ::SendMessage(hTip, TTM_ACTIVATE, bEnable, 0);
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  // Before the window exists the sizes are only remembered; Create sends the button size.
  if (m_hWnd == NULL) return;
  // The images are cut again at the new size (LoadBitmap after this brings the new picture).
  if (m_hbmImageWell != NULL) BuildImageList(m_hbmImageWell);
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
  Invalidate();
}

// 0 or less goes back to the height that CalcFixedLayout works out from the button size and the
// borders.
void CToolBar::SetHeight(int cyHeight) {
  m_nFixedHeight = cyHeight;
  Invalidate();
}

// Cuts a strip of pictures into an image list. The new list is complete before it replaces the old
// one, so a failure leaves the toolbar with the images it had.
BOOL CToolBar::BuildImageList(HBITMAP hbm) {
  BITMAP bm;
  // The size test also guards the division below against a width of zero.
  if (::GetObject(hbm, sizeof(bm), &bm) == 0 || m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0) return FALSE;
  if (bm.bmHeight < m_sizeImage.cy) return FALSE;
  // A rest too narrow for a whole picture is not counted: 100 pixels at 16 each make 6 images.
  int nImages = bm.bmWidth / m_sizeImage.cx;
  HIMAGELIST hList = ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR24 | ILC_MASK, nImages, 4);
  if (hList == NULL) return FALSE;
  // The mask is made from a copy: making it changes the pictures' grey.
  HBITMAP hCopy = (HBITMAP)::CopyImage(hbm, IMAGE_BITMAP, 0, 0, 0);
  // Pixels of this grey become transparent, so the bar's face shows through them.
  int nAdded = hCopy != NULL ? ImageList_AddMasked(hList, hCopy, RGB(192, 192, 192)) : -1;
  if (hCopy != NULL) ::DeleteObject(hCopy);
  if (nAdded < 0) {
    ImageList_Destroy(hList);
    return FALSE;
  }
  // The control changes to the new list before the old one is destroyed, so it does not hold a
  // dead handle in between.
  SendMessage(TB_SETIMAGELIST, 0, (LPARAM)hList);
  if (m_hImageList != NULL) ImageList_Destroy(m_hImageList);
  m_hImageList = hList;
  return TRUE;
}

// On success the bar owns the bitmap and keeps it for SetSizes to cut again. On failure it stays
// the caller's, which is why LoadBitmap deletes it then. Handing in the same bitmap again does not
// delete it.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell) {
  if (hbmImageWell == NULL || !BuildImageList(hbmImageWell)) return FALSE;
  if (m_hbmImageWell != NULL && m_hbmImageWell != hbmImageWell) ::DeleteObject(m_hbmImageWell);
  m_hbmImageWell = hbmImageWell;
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(m_sizeButton.cx, m_sizeButton.cy));
  Invalidate();
  return TRUE;
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
  HBITMAP hbm = hInst != NULL ? ::LoadBitmap(hInst, lpszResourceName) : NULL;
  if (hbm == NULL) return FALSE;
  if (!SetBitmap(hbm)) {
    ::DeleteObject(hbm);
    return FALSE;
  }
  return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
  // RT_TOOLBAR: WORD version (1), width, height, count, then count command ids.
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(241));
  HRSRC hRsrc = hInst != NULL ? ::FindResource(hInst, lpszResourceName, MAKEINTRESOURCE(241)) : NULL;
  HGLOBAL hGlobal = hRsrc != NULL ? ::LoadResource(hInst, hRsrc) : NULL;
  const WORD* pData = hGlobal != NULL ? (const WORD*)::LockResource(hGlobal) : NULL;
  DWORD cbData = hRsrc != NULL ? ::SizeofResource(hInst, hRsrc) : 0;
  // The four header words take 8 bytes, and anything shorter cannot be read.
  if (pData == NULL || cbData < 8 || pData[0] != 1) return FALSE;
  int nCount = pData[3];
  // Three ids need 8 + 6 = 14 bytes. This is checked before the ids are read, so the count cannot
  // lead past the end of the resource.
  if (cbData < 8u + 2u * (DWORD)nCount) return FALSE;
  UINT* pItems = new UINT[nCount > 0 ? nCount : 1];
  // The ids are stored as 16-bit words, while SetButtons takes an array of UINT.
  for (int i = 0; i < nCount; i++) pItems[i] = pData[4 + i];
  BOOL bResult = SetButtons(pItems, nCount);
  delete[] pItems;
  if (!bResult) return FALSE;
  CSize sizeImage(pData[1], pData[2]);
  // The button is 7 larger than its picture each way, so 16 by 15 gives the default 23 by 22.
  SetSizes(CSize(sizeImage.cx + 7, sizeImage.cy + 7), sizeImage);
  // The bitmap comes last, because it is cut at the image size that SetSizes has just stored.
  return LoadBitmap(lpszResourceName);
}

// Replaces all the buttons. Without an id array it makes nIDCount buttons with id 0, which
// SetButtonInfo can fill in later.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  m_nCount = 0;
  if (nIDCount <= 0) return TRUE;
  TBBUTTON* pButtons = new TBBUTTON[nIDCount];
  memset(pButtons, 0, sizeof(TBBUTTON) * nIDCount);
  int iImage = 0;
  for (int i = 0; i < nIDCount; i++) {
    UINT nID = lpIDArray != NULL ? lpIDArray[i] : 0;
    if (lpIDArray != NULL && nID == ID_SEPARATOR) {
      pButtons[i].fsStyle = TBSTYLE_SEP;
      // For a separator this field is its width in pixels, not an image number.
      pButtons[i].iBitmap = 6;
    } else {
      // Separators use up no picture: for the ids 100, ID_SEPARATOR, 101 the buttons get images 0
      // and 1.
      pButtons[i].iBitmap = iImage++;
      pButtons[i].idCommand = (int)nID;
      pButtons[i].fsState = TBSTATE_ENABLED;
      pButtons[i].fsStyle = TBSTYLE_BUTTON;
    }
  }
  BOOL bResult = (BOOL)SendMessage(TB_ADDBUTTONS, nIDCount, (LPARAM)pButtons);
  delete[] pButtons;
  // The count is read back from the control, so it is right even if adding failed.
  m_nCount = (int)SendMessage(TB_BUTTONCOUNT);
  return bResult;
}

void CToolBar::GetButton(int nIndex, TBBUTTON* pButton) const {
  // Cleared first, so an index the control does not know reads as id 0 with no style and no state.
  memset(pButton, 0, sizeof(*pButton));
  SendMessage(TB_GETBUTTON, nIndex, (LPARAM)pButton);
}

void CToolBar::SetButton(int nIndex, TBBUTTON* pButton) {
  TBBUTTON old;
  GetButton(nIndex, &old);
  // Style, image or a separator's width change the layout: the button is put in again.
  if (old.fsStyle != pButton->fsStyle || old.iBitmap != pButton->iBitmap || old.idCommand != pButton->idCommand) {
    // Deleting and inserting at the same index leaves the other buttons in their order.
    SendMessage(TB_DELETEBUTTON, nIndex);
    SendMessage(TB_INSERTBUTTON, nIndex, (LPARAM)pButton);
    Invalidate();
  } else if (old.fsState != pButton->fsState) {
    // TB_SETSTATE finds the button by its command id, not by its index. A change of state alone
    // does not move anything, so no new layout is needed.
    SendMessage(TB_SETSTATE, pButton->idCommand, MAKELPARAM(pButton->fsState, 0));
  }
}

// Returns the first match or -1. Separators have the id 0 when SetButtons made them, so a search
// for 0 can find one.
int CToolBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < m_nCount; i++) {
    if (GetItemID(i) == nIDFind) return i;
  }
  return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON button;
  GetButton(nIndex, &button);
  return (UINT)button.idCommand;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  SendMessage(TB_GETITEMRECT, nIndex, (LPARAM)lpRect);
}

// Joins the control's separate style and state bytes into one TBBS value, which SetButtonStyle
// takes apart again.
UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON button;
  GetButton(nIndex, &button);
  UINT nStyle = 0;
  if (button.fsStyle & TBSTYLE_SEP) nStyle |= TBBS_SEPARATOR;
  if (button.fsStyle & TBSTYLE_CHECK) nStyle |= TBBS_CHECKBOX;
  if (button.fsStyle & TBSTYLE_GROUP) nStyle |= TBBS_GROUP;
  if (button.fsState & TBSTATE_CHECKED) nStyle |= TBBS_CHECKED;
  if (button.fsState & TBSTATE_INDETERMINATE) nStyle |= TBBS_INDETERMINATE;
  if (button.fsState & TBSTATE_PRESSED) nStyle |= TBBS_PRESSED;
  // The sense is turned round: the control marks what is enabled, TBBS what is disabled.
  if (!(button.fsState & TBSTATE_ENABLED)) nStyle |= TBBS_DISABLED;
  return nStyle;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  TBBUTTON button;
  GetButton(nIndex, &button);
  button.fsStyle = (BYTE)((nStyle & TBBS_SEPARATOR) ? TBSTYLE_SEP
                                                     : TBSTYLE_BUTTON | ((nStyle & TBBS_CHECKBOX) ? TBSTYLE_CHECK : 0) |
                                                           ((nStyle & TBBS_GROUP) ? TBSTYLE_GROUP : 0));
  // GetButtonStyle does not report these two bits, so they are carried over from the button;
  // otherwise a change of style would show a hidden button or undo a line break.
  BYTE fsState = button.fsState & (TBSTATE_HIDDEN | TBSTATE_WRAP);
  if (nStyle & TBBS_CHECKED) fsState |= TBSTATE_CHECKED;
  if (nStyle & TBBS_INDETERMINATE) fsState |= TBSTATE_INDETERMINATE;
  if (nStyle & TBBS_PRESSED) fsState |= TBSTATE_PRESSED;
  if (!(nStyle & TBBS_DISABLED)) fsState |= TBSTATE_ENABLED;
  button.fsState = fsState;
  SetButton(nIndex, &button);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON button;
  GetButton(nIndex, &button);
  nID = (UINT)button.idCommand;
  nStyle = GetButtonStyle(nIndex);
  iImage = button.iBitmap;
}

// Sets id, style and image in one step, so SetButton compares them with the old button once. For a
// separator iImage is the width.
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTON button;
  GetButton(nIndex, &button);
  button.idCommand = (int)nID;
  button.iBitmap = iImage;
  button.fsStyle = (BYTE)((nStyle & TBBS_SEPARATOR) ? TBSTYLE_SEP
                                                     : TBSTYLE_BUTTON | ((nStyle & TBBS_CHECKBOX) ? TBSTYLE_CHECK : 0) |
                                                           ((nStyle & TBBS_GROUP) ? TBSTYLE_GROUP : 0));
  BYTE fsState = button.fsState & (TBSTATE_HIDDEN | TBSTATE_WRAP);
  if (nStyle & TBBS_CHECKED) fsState |= TBSTATE_CHECKED;
  if (nStyle & TBBS_INDETERMINATE) fsState |= TBSTATE_INDETERMINATE;
  if (!(nStyle & TBBS_DISABLED)) fsState |= TBSTATE_ENABLED;
  button.fsState = fsState;
  SetButton(nIndex, &button);
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size(0, 0);
  int nWidth = 0;
  for (int i = 0; i < m_nCount; i++) {
    CRect rect;
    GetItemRect(i, &rect);
    // The right edge of the furthest button is the width of the row, separators included.
    if (rect.right > nWidth) nWidth = rect.right;
  }
  // With the default sizes this is 22 + 2 + 2 = 26.
  int nHeight = m_nFixedHeight > 0 ? m_nFixedHeight : m_sizeButton.cy + m_cyTopBorder + m_cyBottomBorder;
  if (bHorz) {
    size.cx = bStretch ? 32767 : nWidth + m_cxLeftBorder + m_cxRightBorder;
    size.cy = nHeight;
  } else {
    size.cx = m_sizeButton.cx + m_cxLeftBorder + m_cxRightBorder;
    size.cy = bStretch ? 32767 : nHeight;
  }
  return size;
}

// One command-UI object walks over the buttons. Its index tells CToolCmdUI which button to change,
// and its id tells the frame's routing which command to ask about.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)m_nCount;
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    TBBUTTON button;
    GetButton((int)state.m_nIndex, &button);
    if (button.fsStyle & TBSTYLE_SEP) continue;
    state.m_nID = (UINT)button.idCommand;
    // An id of 0 names no command, so there is nobody to ask.
    if (state.m_nID == 0) continue;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

/////////////////////////////////////////////////////////////////////////////
// CStatusBar

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETFONT, OnSetFont)
  ON_MESSAGE(WM_GETFONT, OnGetFont)
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_MESSAGE(WM_GETTEXT, OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

namespace {

// The command-UI of one indicator pane: disabled panes show no text.
class CStatusCmdUI : public CCmdUI {
 public:
  // Only the style changes here. The pane's text stays stored while it is disabled, so enabling
  // the pane brings it back.
  virtual void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    CStatusBar* pBar = (CStatusBar*)m_pOther;
    UINT nStyle = pBar->GetPaneStyle((int)m_nIndex);
    UINT nNew = bOn ? nStyle & ~SBPS_DISABLED : nStyle | SBPS_DISABLED;
    if (nNew != nStyle) pBar->SetPaneStyle((int)m_nIndex, nNew);
  }
  virtual void SetCheck(int nCheck) override {
    CStatusBar* pBar = (CStatusBar*)m_pOther;
    UINT nStyle = pBar->GetPaneStyle((int)m_nIndex);
    // A checked pane is drawn raised, any other in its usual form.
    UINT nNew = nCheck ? nStyle | SBPS_POPOUT : nStyle & ~SBPS_POPOUT;
    if (nNew != nStyle) pBar->SetPaneStyle((int)m_nIndex, nNew);
  }
  virtual void SetText(LPCTSTR lpszText) override { ((CStatusBar*)m_pOther)->SetPaneText((int)m_nIndex, lpszText); }
};

const int kPaneMargin = 8;  // the pane's border and the room around its text

}  // namespace

CStatusBar::CStatusBar() : m_pPanes(NULL), m_hFont(NULL) {}

CStatusBar::~CStatusBar() {
  // The window is destroyed before the panes are freed, because its message handlers read them.
  if (m_hWnd != NULL && ::IsWindow(m_hWnd)) DestroyWindow();
  delete[] m_pPanes;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  m_dwStyle = dwStyle & CBRS_ALL;
  DWORD dwCtrlStyle = (dwStyle & 0xFFFF0000UL) | WS_CLIPSIBLINGS | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE |
                      CCS_NODIVIDER;
  // The size grip belongs to a frame the user can size.
  if (pParentWnd != NULL && (pParentWnd->GetStyle() & WS_THICKFRAME)) dwCtrlStyle |= SBARS_SIZEGRIP;
  if (!CWnd::CreateEx(0, STATUSCLASSNAME, NULL, dwCtrlStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  // This goes through OnSetFont, which measures the panes again, so indicators set before the
  // window existed get their widths now. The font is a stock object and needs no freeing.
  SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), FALSE);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  delete[] m_pPanes;
  m_pPanes = NULL;
  m_nCount = 0;
  if (nIDCount <= 0) {
    // Without panes the control still gets one part, across the whole bar.
    UpdateParts();
    return TRUE;
  }
  m_pPanes = new Pane[nIDCount];
  m_nCount = nIDCount;
  BOOL bResult = TRUE;
  for (int i = 0; i < nIDCount; i++) {
    Pane& pane = m_pPanes[i];
    pane.nID = lpIDArray != NULL ? lpIDArray[i] : 0;
    pane.nStyle = SBPS_NORMAL;
    pane.cxText = 0;
    if (pane.nID != ID_SEPARATOR) {
      // A missing string makes the result FALSE, but the pane stays, empty and with a text width
      // of 0, so the indexes still match the id array.
      if (!pane.strText.LoadString(pane.nID)) bResult = FALSE;
      pane.cxText = TextWidth(pane.strText);
    } else if (i == 0) {
      // The message pane takes what the others leave.
      pane.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
    }
  }
  UpdateParts();
  return bResult;
}

int CStatusBar::TextWidth(LPCTSTR lpsz) const {
  // Without a window there is nothing to measure with; OnSetFont measures again later.
  if (m_hWnd == NULL || lpsz == NULL || *lpsz == '\0') return 0;
  HDC hDC = ::GetDC(m_hWnd);
  // A fresh device context has the system font selected, and its widths would not fit the bar's
  // text.
  HGDIOBJ hOld = ::SelectObject(hDC, m_hFont != NULL ? (HGDIOBJ)m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(hDC, lpsz, lstrlenA(lpsz), &size);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(m_hWnd, hDC);
  return size.cx;
}

// Sends the control both the edges and the texts, so it serves for any change of size, style or
// font. The control wants right edges, not widths.
void CStatusBar::UpdateParts() {
  if (m_hWnd == NULL) return;
  CRect rect;
  GetClientRect(&rect);
  int nParts = m_nCount > 0 ? m_nCount : 1;
  int* pEdges = new int[nParts];
  // The fixed panes from the right, the grip's room kept; the stretching pane fills the rest.
  int cxGrip = (GetStyle() & SBARS_SIZEGRIP) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  int nFixed = 0;
  for (int i = 0; i < m_nCount; i++) {
    if (!(m_pPanes[i].nStyle & SBPS_STRETCH)) nFixed += m_pPanes[i].cxText + kPaneMargin;
  }
  // With 600 wide, a grip of 17 and two fixed panes with texts of 20 and 30, the fixed part is 28
  // + 38 = 66 and the stretching pane gets 517. The edges are then 517, 545 and -1.
  int cxStretch = rect.Width() - cxGrip - nFixed;
  // In a narrow bar the stretching pane shrinks to nothing, so the edges do not run backwards.
  if (cxStretch < 0) cxStretch = 0;
  int x = 0;
  for (int i = 0; i < m_nCount; i++) {
    x += (m_pPanes[i].nStyle & SBPS_STRETCH) ? cxStretch : m_pPanes[i].cxText + kPaneMargin;
    pEdges[i] = x;
  }
  if (m_nCount > 0) pEdges[m_nCount - 1] = -1;  // the last pane reaches the edge
  else pEdges[0] = -1;
  SendMessage(SB_SETPARTS, nParts, (LPARAM)pEdges);
  delete[] pEdges;
  for (int i = 0; i < m_nCount; i++) {
    UINT nType = 0;
    if (m_pPanes[i].nStyle & SBPS_NOBORDERS) nType |= SBT_NOBORDERS;
    if (m_pPanes[i].nStyle & SBPS_POPOUT) nType |= SBT_POPOUT;
    LPCTSTR lpsz = (m_pPanes[i].nStyle & SBPS_DISABLED) ? "" : (LPCTSTR)m_pPanes[i].strText;
    // The low byte of wParam is the part's number, and the drawing type is added above it. The
    // text has to be sent again for a new type to show.
    SendMessage(SB_SETTEXTA, (WPARAM)(i | nType), (LPARAM)lpsz);
  }
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < m_nCount; i++) {
    if (m_pPanes[i].nID == nIDFind) return i;
  }
  return -1;
}

// An index out of range gives 0, as it also does in GetPaneStyle.
UINT CStatusBar::GetItemID(int nIndex) const { return nIndex >= 0 && nIndex < m_nCount ? m_pPanes[nIndex].nID : 0; }

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  SendMessage(SB_GETRECT, nIndex, (LPARAM)lpRect);
}

CString CStatusBar::GetPaneText(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return CString();
  return m_pPanes[nIndex].strText;
}

// Stores the text and, with bUpdate, shows it at once; without it the next UpdateParts does. The
// pane's width is not changed to fit the text.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= m_nCount) return FALSE;
  Pane& pane = m_pPanes[nIndex];
  CString strNew = lpszNewText != NULL ? lpszNewText : "";
  // The same text is not sent again, which keeps repeated idle updates from redrawing the pane.
  if (pane.strText == strNew) return TRUE;
  pane.strText = strNew;
  if (bUpdate && m_hWnd != NULL) {
    UINT nType = 0;
    if (pane.nStyle & SBPS_NOBORDERS) nType |= SBT_NOBORDERS;
    if (pane.nStyle & SBPS_POPOUT) nType |= SBT_POPOUT;
    // A disabled pane stores the new text but shows an empty one.
    SendMessage(SB_SETTEXTA, (WPARAM)(nIndex | nType), (LPARAM)((pane.nStyle & SBPS_DISABLED) ? "" : (LPCTSTR)strNew));
  }
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  if (nIndex < 0 || nIndex >= m_nCount) {
    nID = nStyle = 0;
    cxWidth = 0;
    return;
  }
  nID = m_pPanes[nIndex].nID;
  nStyle = m_pPanes[nIndex].nStyle;
  // This is the width of the text alone; kPaneMargin is added when the edges are worked out.
  // SetPaneInfo takes it in the same sense.
  cxWidth = m_pPanes[nIndex].cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= m_nCount) return;
  m_pPanes[nIndex].nID = nID;
  m_pPanes[nIndex].nStyle = nStyle;
  m_pPanes[nIndex].cxText = cxWidth;
  UpdateParts();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  return nIndex >= 0 && nIndex < m_nCount ? m_pPanes[nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  // An unchanged style returns early, since UpdateParts lays out the whole bar.
  if (nIndex < 0 || nIndex >= m_nCount || m_pPanes[nIndex].nStyle == nStyle) return;
  m_pPanes[nIndex].nStyle = nStyle;
  UpdateParts();
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  // The height used while there is no window to measure the font with.
  int cy = 20;
  if (m_hWnd != NULL) {
    HDC hDC = ::GetDC(m_hWnd);
    HGDIOBJ hOld = ::SelectObject(hDC, m_hFont != NULL ? (HGDIOBJ)m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    // A font 13 high with borders of 1 gives 13 + 2 + 6 = 21.
    if (::GetTextMetrics(hDC, &tm)) cy = tm.tmHeight + 2 * ::GetSystemMetrics(SM_CYBORDER) + 6;
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(m_hWnd, hDC);
  }
  return CSize(bStretch ? 32767 : 0, cy + m_cyTopBorder + m_cyBottomBorder);
}

// The routing flag is ignored on purpose: FALSE is passed on below, so panes that nobody handles
// are not blanked.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)m_nCount;
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = m_pPanes[state.m_nIndex].nID;
    // The message pane and other separators belong to no command; their text is set by other
    // calls.
    if (state.m_nID == ID_SEPARATOR) continue;
    // A pane without a handler keeps what the program put there.
    state.DoUpdate(pTarget, FALSE);
  }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
  // The control handles its own sizing first; the edges are then worked out from the new client
  // width.
  Default();
  (void)nType;
  (void)cx;
  (void)cy;
  UpdateParts();
}

LRESULT CStatusBar::OnSetFont(WPARAM wParam, LPARAM lParam) {
  // Stored before the measuring below, which uses it. The bar does not own the font, so whoever
  // sent it must keep it alive.
  m_hFont = (HFONT)wParam;
  LRESULT lResult = Default();
  (void)lParam;
  // The indicator panes are sized for their texts in the new font.
  for (int i = 0; i < m_nCount; i++) {
    if (m_pPanes[i].nID != ID_SEPARATOR) {
      CString str;
      // Measures the string from the resources, not the text now shown, so an indicator keeps room
      // for its full label while it is blank. This also replaces a width given through
      // SetPaneInfo. If the string cannot be loaded the old width stays.
      if (str.LoadString(m_pPanes[i].nID)) m_pPanes[i].cxText = TextWidth(str);
    }
  }
  UpdateParts();
  return lResult;
}

LRESULT CStatusBar::OnGetFont(WPARAM, LPARAM) { return (LRESULT)m_hFont; }

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The window text is the message pane's.
  if (m_nCount == 0) return FALSE;
  // The window keeps the text too, for those who read it without asking the window.
  ::DefWindowProc(m_hWnd, WM_SETTEXT, 0, lParam);
  // Pane 0 stores and shows the text, and OnGetText reads it back from there.
  return SetPaneText(0, (LPCTSTR)lParam);
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  CString str = GetPaneText(0);
  if (wParam == 0 || lParam == 0) return 0;
  // wParam counts the terminator, so a buffer of 10 gets at most 9 characters. The result is the
  // number copied, without the terminator.
  lstrcpynA((LPSTR)lParam, str, (int)wParam);
  return lstrlenA((LPSTR)lParam);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) { return GetPaneText(0).GetLength(); }
