// GDI objects, device contexts and menus: handle maps and the few operations that are more
// than one system call.
#include "afximpl.h"

// Ties pens, fonts, device contexts, menus and their kin to C++ wrappers through handle maps kept
// in the thread state. Attach enters a wrapper as the permanent owner of its handle, while
// FromHandle supplies a factory that builds a temporary wrapper around a borrowed one. The
// destructors destroy whatever handle is still held, so a borrowed handle has to be cleared before
// its wrapper dies; the DeleteTempMap functions pass a callback for that. Detach undoes Attach and
// hands the handle back, and the destroying calls go through it so that the map entry goes first.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNCREATE(CMenu, CObject)

/////////////////////////////////////////////////////////////////////////////
// CGdiObject

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) {
  return AfxGetThreadState()->m_mapHGDIOBJ.FromHandle(hObject, [hObject] {
    // A temporary of the class that matches the handle's kind.
    CGdiObject* p;
    switch (::GetObjectType(hObject)) {
      case OBJ_PEN:
      case OBJ_EXTPEN: p = new CPen; break;
      case OBJ_BRUSH: p = new CBrush; break;
      case OBJ_FONT: p = new CFont; break;
      case OBJ_BITMAP: p = new CBitmap; break;
      case OBJ_PAL: p = new CPalette; break;
      case OBJ_REGION: p = new CRgn; break;
      // Also reached when GetObjectType returns zero for a handle it does not recognise.
      default: p = new CGdiObject; break;
    }
    // Set directly, not through Attach, which would enter the temporary in the map as a permanent
    // owner.
    p->m_hObject = hObject;
    return p;
  });
}

void PASCAL CGdiObject::DeleteTempMap() {
  // Without the NULL, ~CGdiObject would delete a GDI object that the temporary only borrowed.
  AfxGetThreadState()->m_mapHGDIOBJ.DeleteTemp([](CGdiObject* p) { p->m_hObject = NULL; });
}

// A NULL handle returns FALSE and leaves the current object in place, so the Create functions can
// pass a system call's result straight in and report its failure. Any other handle replaces the
// object held so far, which is deleted.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == NULL) return FALSE;
  DeleteObject();
  m_hObject = hObject;
  AfxGetThreadState()->m_mapHGDIOBJ.SetPermanent(hObject, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ hObject = m_hObject;
  if (hObject != NULL) {
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // The entry may belong to another wrapper when this one is a temporary, so it is removed only
    // if it names this object.
    if (pState->m_mapHGDIOBJ.LookupPermanent(hObject) == this) pState->m_mapHGDIOBJ.RemoveHandle(hObject);
  }
  m_hObject = NULL;
  return hObject;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == NULL) return FALSE;
  // Detach runs first: the map entry must be gone before the system can reuse the handle value.
  // The wrapper ends up empty even if the system call fails.
  return ::DeleteObject(Detach());
}

CBrush::CBrush(CBitmap* pBitmap) { Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle())); }
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) { return Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle())); }

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  HDC hDC = pDC != NULL ? pDC->m_hAttribDC : ::GetDC(NULL);
  // Works on a copy, so the caller's structure keeps its height in tenths of a point.
  LOGFONT logFont = *lpLogFont;
  // lfHeight holds tenths of a point: to logical units of the device.
  POINT pt;
  // 720 is 72 points to the inch times ten. At 96 pixels per inch a height of 120 (12 points)
  // gives 96 * 120 / 720 = 16 pixels.
  pt.y = ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), logFont.lfHeight, 720);
  pt.x = 0;
  ::DPtoLP(hDC, &pt, 1);
  // DPtoLP applies the origins as well as the scale. Mapping (0, 0) too and subtracting it leaves
  // a pure distance.
  POINT ptOrg = {0, 0};
  ::DPtoLP(hDC, &ptOrg, 1);
  // A negative lfHeight asks for character height rather than cell height; abs removes the effect
  // of a y axis that points up. The 16 pixels above become -16 in MM_TEXT.
  logFont.lfHeight = -abs(pt.y - ptOrg.y);
  // Only the screen DC obtained here is released, and only after the last conversion that needs
  // it.
  if (pDC == NULL) ::ReleaseDC(NULL, hDC);
  return CreateFontIndirect(&logFont);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT logFont;
  memset(&logFont, 0, sizeof(LOGFONT));
  // The zero left by memset would mean ANSI_CHARSET, not the default.
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfHeight = nPointSize;
  // Cuts a longer name to LF_FACESIZE - 1 characters and always terminates it.
  lstrcpyn(logFont.lfFaceName, lpszFaceName, LF_FACESIZE);
  return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
  if (hInst == NULL) return FALSE;
  return Attach(::LoadBitmap(hInst, lpszResourceName));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  // The bitmap takes its colour format from the output DC. A memory DC that still has its initial
  // bitmap selected yields a monochrome one.
  return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateDiscardableBitmap(pDC->m_hDC, nWidth, nHeight));
}
CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight) {
  // Receives the previous dimensions; stays zero if the call fails.
  SIZE size = {0, 0};
  ::SetBitmapDimensionEx((HBITMAP)m_hObject, nWidth, nHeight, &size);
  return size;
}
CSize CBitmap::GetBitmapDimension() const {
  SIZE size = {0, 0};
  ::GetBitmapDimensionEx((HBITMAP)m_hObject, &size);
  return size;
}
BOOL CPalette::CreateHalftonePalette(CDC* pDC) { return Attach(::CreateHalftonePalette(pDC->GetSafeHdc())); }

/////////////////////////////////////////////////////////////////////////////
// CDC

CDC::CDC() : m_hDC(NULL), m_hAttribDC(NULL), m_bPrinting(FALSE) {}

CDC::~CDC() {
  // For DCs that DeleteDC may destroy. The paint, client and window classes give theirs back in
  // their own destructors, which run before this one.
  if (m_hDC != NULL) ::DeleteDC(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC hDC) {
  return AfxGetThreadState()->m_mapHDC.FromHandle(hDC, [hDC] {
    CDC* p = new CDC;
    p->m_hDC = p->m_hAttribDC = hDC;
    return p;
  });
}

void PASCAL CDC::DeleteTempMap() {
  // ~CDC tests m_hDC and would otherwise delete a DC that the temporary does not own.
  AfxGetThreadState()->m_mapHDC.DeleteTemp([](CDC* p) { p->m_hDC = p->m_hAttribDC = NULL; });
}

BOOL CDC::Attach(HDC hDC) {
  if (hDC == NULL) return FALSE;
  m_hDC = hDC;
  m_hAttribDC = hDC;
  AfxGetThreadState()->m_mapHDC.SetPermanent(hDC, this);
  return TRUE;
}

HDC CDC::Detach() {
  // Saved before the two Release calls below, because the caller still needs the handle to delete
  // or release it.
  HDC hDC = m_hDC;
  if (hDC != NULL) {
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_mapHDC.LookupPermanent(hDC) == this) pState->m_mapHDC.RemoveHandle(hDC);
  }
  ReleaseAttribDC();
  ReleaseOutputDC();
  return hDC;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == NULL) return FALSE;
  return ::DeleteDC(Detach());
}

// Converts a size, so only the ratio of the extents counts, not the origins; abs keeps the result
// independent of axis direction. With a window extent of 1000 and a viewport extent of 500, 50
// device units become 100 logical ones.
void CDC::DPtoLP(LPSIZE lpSize) const {
  CSize sizeWinExt = GetWindowExt();
  CSize sizeVpExt = GetViewportExt();
  lpSize->cx = ::MulDiv(lpSize->cx, abs(sizeWinExt.cx), abs(sizeVpExt.cx));
  lpSize->cy = ::MulDiv(lpSize->cy, abs(sizeWinExt.cy), abs(sizeVpExt.cy));
}
// The inverse ratio: with the same extents 100 becomes 50. MulDiv rounds, so a round trip can be
// off by a unit.
void CDC::LPtoDP(LPSIZE lpSize) const {
  CSize sizeWinExt = GetWindowExt();
  CSize sizeVpExt = GetViewportExt();
  lpSize->cx = ::MulDiv(lpSize->cx, abs(sizeVpExt.cx), abs(sizeWinExt.cx));
  lpSize->cy = ::MulDiv(lpSize->cy, abs(sizeVpExt.cy), abs(sizeWinExt.cy));
}
// Goes by pixels per inch and ignores the mapping mode: at 96 per inch, 2540 becomes 96.
void CDC::HIMETRICtoDP(LPSIZE lpSize) const {
  // 2540 HIMETRIC units to the inch.
  lpSize->cx = ::MulDiv(lpSize->cx, GetDeviceCaps(LOGPIXELSX), 2540);
  lpSize->cy = ::MulDiv(lpSize->cy, GetDeviceCaps(LOGPIXELSY), 2540);
}
void CDC::DPtoHIMETRIC(LPSIZE lpSize) const {
  lpSize->cx = ::MulDiv(lpSize->cx, 2540, GetDeviceCaps(LOGPIXELSX));
  lpSize->cy = ::MulDiv(lpSize->cy, 2540, GetDeviceCaps(LOGPIXELSY));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  // ETO_OPAQUE with no text paints the rectangle in the background colour, so no brush is needed.
  // The previous colour is put back afterwards.
  COLORREF old = ::SetBkColor(m_hDC, clr);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, NULL, 0, NULL);
  ::SetBkColor(m_hDC, old);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  CRect rect(x, y, x + cx, y + cy);
  FillSolidRect(&rect, clr);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // The top and left edges stop one pixel short, leaving the top right and bottom left corners to
  // the other colour.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // A width of -1 reaches back inside the rectangle: with x = 10 and cx = 20 it runs from 30 to 29
  // and covers column 29, the last one.
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}
void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
             clrBottomRight);
}

// Measures with the attribute DC, GetOutputTextExtent with the output DC; the results can differ
// when the two handles do.
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32(m_hAttribDC, lpszString, nCount, &size);
  return size;
}
CSize CDC::GetOutputTextExtent(LPCTSTR lpszString, int nCount) const {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &size);
  return size;
}

int CDC::StartDoc(LPCTSTR lpszDocName) {
  DOCINFO di;
  // Zeroed members take their defaults; a NULL lpszOutput sends the job to the device of the DC.
  memset(&di, 0, sizeof(DOCINFO));
  di.cbSize = sizeof(DOCINFO);
  di.lpszDocName = lpszDocName;
  return StartDoc(&di);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
  // When this throws, ~CPaintDC does not run, so EndPaint is not called for a BeginPaint that
  // failed.
  if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowResourceException();
}
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already released the DC; detaching keeps ~CDC from deleting it.
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
  if (!Attach(::GetDC(m_hWnd))) AfxThrowResourceException();
}
// A DC from GetDC goes back through ReleaseDC, with the same window. Detach supplies the handle
// and drops its map entry.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
  // Unlike GetDC, this covers the whole window, including caption, menu and borders.
  if (!Attach(::GetWindowDC(m_hWnd))) AfxThrowResourceException();
}
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

/////////////////////////////////////////////////////////////////////////////
// CMenu

CMenu::~CMenu() { DestroyMenu(); }

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  return AfxGetThreadState()->m_mapHMENU.FromHandle(hMenu, [hMenu] {
    CMenu* p = new CMenu;
    p->m_hMenu = hMenu;
    return p;
  });
}

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu) {
  // Creates no temporary: NULL means that no wrapper in this thread's map owns the menu.
  return hMenu == NULL ? NULL : AfxGetThreadState()->m_mapHMENU.LookupPermanent(hMenu);
}

void PASCAL CMenu::DeleteTempMap() {
  // Keeps ~CMenu from destroying a borrowed menu.
  AfxGetThreadState()->m_mapHMENU.DeleteTemp([](CMenu* p) { p->m_hMenu = NULL; });
}

BOOL CMenu::Attach(HMENU hMenu) {
  if (hMenu == NULL) return FALSE;
  m_hMenu = hMenu;
  AfxGetThreadState()->m_mapHMENU.SetPermanent(hMenu, this);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU hMenu = m_hMenu;
  if (hMenu != NULL) {
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_mapHMENU.LookupPermanent(hMenu) == this) pState->m_mapHMENU.RemoveHandle(hMenu);
  }
  m_hMenu = NULL;
  return hMenu;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == NULL) return FALSE;
  // Destroys submenus too. A menu assigned to a window is destroyed with that window, so its
  // wrapper must be detached beforehand.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_MENU);
  if (hInst == NULL) return FALSE;
  return Attach(::LoadMenu(hInst, lpszResourceName));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // With no buffer the call returns the length without the terminator, hence nLen + 1 in the
  // second call. A missing item and an empty text both give 0.
  int nLen = ::GetMenuString(m_hMenu, nIDItem, NULL, 0, nFlags);
  if (nLen <= 0) {
    rString.Empty();
    return 0;
  }
  ::GetMenuString(m_hMenu, nIDItem, rString.GetBufferSetLength(nLen), nLen + 1, nFlags);
  rString.ReleaseBuffer();
  return rString.GetLength();
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

HACCEL AFXAPI AfxLoadAccelerators(LPCTSTR lpszResourceName) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR);
  // NULL when no module in the search order has the table.
  return hInst ? ::LoadAccelerators(hInst, lpszResourceName) : NULL;
}
