// The standard controls: creation with their system classes and the owner-draw messages
// their parent reflects to them.
#include "afximpl.h"

// Creates the built-in Windows controls through CWnd::Create and turns the owner-draw and list
// messages that come back through OnChildNotify into virtual calls on the control object. The base
// versions of those virtuals do nothing or give a neutral answer, so a subclass overrides the ones
// its style calls for. A message that a control does not take goes on to CWnd::OnChildNotify. The
// two clipboard functions at the end move a global memory block between a CSharedFile and the
// clipboard, which they open and close within the one call.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CStatic::~CStatic() { DestroyWindow(); }
BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
// A TRUE return says the message was handled here. pResult may be null, so the reply is stored
// only when the caller asked for one.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// The window goes while the object is still a CButton. In the base destructor virtual calls would
// no longer reach this class or its members.
CButton::~CButton() { DestroyWindow(); }
BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

CEdit::~CEdit() { DestroyWindow(); }
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("EDIT", NULL, dwStyle, rect, pParentWnd, nID);
}
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  // EM_GETLINE takes the buffer size in the buffer's first word.
  if (nMaxLength < (int)sizeof(WORD)) return 0;
  *(LPWORD)lpszBuffer = (WORD)nMaxLength;
  // The reply is the number of characters copied. EM_GETLINE adds no terminating null, so the
  // caller must end the string at that count.
  return (int)::SendMessage(m_hWnd, EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

CListBox::~CListBox() { DestroyWindow(); }
BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("LISTBOX", NULL, dwStyle, rect, pParentWnd, nID);
}
void CListBox::GetText(int nIndex, CString& rString) const {
  // The length is asked for first so that the string's buffer can be sized to the text. An index
  // that is out of range gives LB_ERR, and the caller gets an empty string instead of an old
  // value.
  int nLen = GetTextLen(nIndex);
  if (nLen == LB_ERR) {
    rString.Empty();
    return;
  }
  GetText(nIndex, rString.GetBufferSetLength(nLen));
  rString.ReleaseBuffer();
}
// The reply packs two answers: the low word is the nearest item's index, the high word is nonzero
// when the point lies outside the client area. So 0x00010004 gives item 4 with bOutside TRUE.
int CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  DWORD dw = (DWORD)::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  bOutside = HIWORD(dw) != 0;
  return LOWORD(dw);
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
// -1 leaves the key to the list box's default action; an override returns -2 when it did
// everything itself, or an index to act on.
int CListBox::VKeyToItem(UINT, UINT) { return -1; }
int CListBox::CharToItem(UINT, UINT) { return -1; }
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem((LPDRAWITEMSTRUCT)lParam);
      break;
    case WM_MEASUREITEM:
      MeasureItem((LPMEASUREITEMSTRUCT)lParam);
      break;
    case WM_COMPAREITEM:
      // The comparison's sign is the reply that places the item, so this case returns before the
      // common TRUE below can overwrite it. The two key cases do the same.
      if (pResult) *pResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
      return TRUE;
    case WM_DELETEITEM:
      DeleteItem((LPDELETEITEMSTRUCT)lParam);
      break;
    case WM_VKEYTOITEM:
      if (pResult) *pResult = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CHARTOITEM:
      if (pResult) *pResult = CharToItem(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

CComboBox::~CComboBox() { DestroyWindow(); }
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("COMBOBOX", NULL, dwStyle, rect, pParentWnd, nID);
}
void CComboBox::GetLBText(int nIndex, CString& rString) const {
  int nLen = GetLBTextLen(nIndex);
  if (nLen == CB_ERR) {
    rString.Empty();
    return;
  }
  GetLBText(nIndex, rString.GetBufferSetLength(nLen));
  rString.ReleaseBuffer();
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// 0 calls any two items equal, so a sorted owner-draw combo box without strings needs an override
// to get an order.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem((LPDRAWITEMSTRUCT)lParam);
      break;
    case WM_MEASUREITEM:
      MeasureItem((LPMEASUREITEMSTRUCT)lParam);
      break;
    case WM_COMPAREITEM:
      if (pResult) *pResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
      return TRUE;
    case WM_DELETEITEM:
      DeleteItem((LPDELETEITEMSTRUCT)lParam);
      break;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

CScrollBar::~CScrollBar() { DestroyWindow(); }
BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SCROLLBAR", NULL, dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollLimit() {
  SCROLLINFO info;
  if (!GetScrollInfo(&info, SIF_ALL)) return 0;
  int nMax = info.nMax;
  // With a page size the thumb covers part of the range, so the last reachable position is lower:
  // nMax 100 and nPage 10 give 91. A page of 0 or 1 leaves nMax as it is.
  if (info.nPage > 1) nMax -= (int)info.nPage - 1;
  return nMax;
}

/////////////////////////////////////////////////////////////////////////////
// Clipboard

BOOL AFXAPI AfxSetClipboardData(CWnd* pOwner, UINT nFormat, CSharedFile& file) {
  if (!::OpenClipboard(pOwner->GetSafeHwnd())) return FALSE;
  ::EmptyClipboard();
  // Detached only once the clipboard is open: if opening fails, the file still has its memory.
  // From here the block belongs to this function until SetClipboardData succeeds and the system
  // takes it over.
  HGLOBAL hData = file.Detach();
  BOOL bOK = hData != NULL && ::SetClipboardData(nFormat, hData) != NULL;
  if (!bOK && hData != NULL) ::GlobalFree(hData);
  ::CloseClipboard();
  return bOK;
}

BOOL AFXAPI AfxGetClipboardData(CWnd* pOwner, UINT nFormat, CSharedFile& file) {
  if (!::IsClipboardFormatAvailable(nFormat) || !::OpenClipboard(pOwner->GetSafeHwnd())) return FALSE;
  BOOL bOK = FALSE;
  HGLOBAL hData = ::GetClipboardData(nFormat);
  if (hData != NULL) {
    // A copy: the clipboard keeps its block.
    SIZE_T nSize = ::GlobalSize(hData);
    const void* p = ::GlobalLock(hData);
    if (p != NULL) {
      try {
        // Old content is cut first and the position goes back to the start afterwards, so the
        // caller can read at once. The length is GlobalSize's, which may be more than the bytes
        // the sender asked for.
        file.SetLength(0);
        file.Write(p, (UINT)nSize);
        file.SeekToBegin();
        bOK = TRUE;
      } catch (CException* e) {
        // A failed write ends here as a FALSE return, so the unlock and CloseClipboard below still
        // run.
        e->Delete();
      }
      ::GlobalUnlock(hData);
    }
  }
  ::CloseClipboard();
  return bOK;
}
