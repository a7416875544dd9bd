// CFilterEdit, CCheckLinkedEdit and CMultiLineEdit.
#include "filteredit.h"

#include <string.h>

#include "cextres.h"
#include "editres.h"

namespace {

CString LoadLibraryString(UINT id)
{
  char text[256] = "";
  LoadStringA(CextModule(), id, text, sizeof text);
  return CString(text);
}

// The text of the clipboard as a single-line edit would paste it: up to the first line break.
bool GetClipboardLine(HWND owner, CString& line)
{
  if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner))
    return false;
  bool ok = false;
  if (HANDLE data = GetClipboardData(CF_TEXT))
  {
    if (const char* text = static_cast<const char*>(GlobalLock(data)))
    {
      // The block may lack its terminator: never read past its size.
      size_t size = GlobalSize(data);
      size_t length = 0;
      while (length < size && text[length] != '\0' && text[length] != '\r' && text[length] != '\n')
        ++length;
      line = CString(text, (int)length);
      GlobalUnlock(data);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

} // namespace

/////////////////////////////////////////////////////////////////////////////
// CFilterEdit

BEGIN_MESSAGE_MAP(CFilterEdit, CEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

void CFilterEdit::SetFilter(const char* filter)
{
  if ((UINT_PTR)filter > 0xFFFF)
  {
    m_strFilter = filter;
  }
  else if (filter == FILTER_DIGITS)
  {
    m_bAllow = TRUE;
    m_strFilter = LoadLibraryString(IDS_FILTER_DIGITS);
  }
  else if (filter == FILTER_PHONENUMBER)
  {
    m_bAllow = FALSE;
    m_strFilter = LoadLibraryString(IDS_FILTER_NOT_PHONENUMBER);
  }
}

namespace {

const UINT kCtrlV = 0x16;

// The control characters of the edit's own keys (Ctrl+A, C, V, X, Z, ...): commands, never
// text. Tab and the line breaks are text in a multi-line edit.
bool IsEditingKey(UINT ch)
{
  return ch < ' ' && ch != '\t' && ch != '\r' && ch != '\n';
}

} // namespace

BOOL CFilterEdit::IsCharAccepted(UINT ch) const
{
  if (ch == VK_BACK || IsEditingKey(ch))
    return TRUE;
  // A character the filter cannot hold (outside one byte, or NUL) is never in it.
  const bool inFilter = ch != 0 && ch <= 0xFF && strchr(m_strFilter, (char)ch) != NULL;
  return inFilter == (m_bAllow != FALSE);
}

void CFilterEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // Ctrl+V pastes through the filter, whatever way the edit would paste by itself.
  if (nChar == kCtrlV)
  {
    SendMessage(WM_PASTE);
    return;
  }
  if (IsCharAccepted(nChar))
    CEdit::OnChar(nChar, nRepCnt, nFlags);
  else
    MessageBeep(MB_ICONASTERISK);
}

void CFilterEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // Shift+Insert is the other paste key: the edit would paste it without asking the filter.
  if (nChar == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0)
  {
    SendMessage(WM_PASTE);
    return;
  }
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT CFilterEdit::OnPaste(WPARAM, LPARAM)
{
  // A read-only edit takes no paste (the edit's own replacement below would not refuse it).
  CString line;
  if ((GetStyle() & ES_READONLY) || !GetClipboardLine(m_hWnd, line))
    return 0;
  for (int i = 0; i < line.GetLength(); ++i)
  {
    // Control characters are no text to paste, even those a key may type.
    if ((BYTE)line[i] < ' ' || !IsCharAccepted((BYTE)line[i]))
    {
      MessageBeep(MB_ICONASTERISK);
      return 0;
    }
  }
  // The edit's own replacement keeps its text limit and its undo.
  ::SendMessage(m_hWnd, EM_REPLACESEL, TRUE, (LPARAM)(const char*)line);
  return 0;
}

/////////////////////////////////////////////////////////////////////////////
// CCheckLinkedEdit

BEGIN_MESSAGE_MAP(CCheckLinkedEdit, CEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_MESSAGE(WM_PASTE, OnClipboardEdit)
  ON_MESSAGE(WM_CUT, OnClipboardEdit)
  ON_MESSAGE(WM_CLEAR, OnClipboardEdit)
  ON_MESSAGE(WM_UNDO, OnClipboardEdit)
END_MESSAGE_MAP()

void CCheckLinkedEdit::UpdateCheck()
{
  if (m_wCheckID == 0)
    return;
  CWnd* parent = GetParent();
  HWND box = parent ? ::GetDlgItem(parent->m_hWnd, m_wCheckID) : NULL;
  if (box == NULL)
    return;
  if (GetWindowTextLength() > 0)
  {
    if (::SendMessage(box, BM_GETCHECK, 0, 0) != BST_CHECKED)
      ::SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  }
  else
  {
    ::SendMessage(box, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void CCheckLinkedEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  const bool hadText = GetWindowTextLength() > 0;
  CEdit::OnChar(nChar, nRepCnt, nFlags);
  if (hadText || GetWindowTextLength() > 0)
    UpdateCheck();
}

void CCheckLinkedEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
  if (nChar == VK_DELETE && GetWindowTextLength() == 0)
    UpdateCheck();
}

LRESULT CCheckLinkedEdit::OnClipboardEdit(WPARAM, LPARAM)
{
  const bool hadText = GetWindowTextLength() > 0;
  LRESULT result = Default();
  if (hadText || GetWindowTextLength() > 0)
    UpdateCheck();
  return result;
}

/////////////////////////////////////////////////////////////////////////////
// CMultiLineEdit

BEGIN_MESSAGE_MAP(CMultiLineEdit, CEdit)
  ON_WM_GETDLGCODE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_CHAR()
END_MESSAGE_MAP()

UINT CMultiLineEdit::OnGetDlgCode()
{
  UINT code = CEdit::OnGetDlgCode();
  if (::GetFocus() == m_hWnd)
    code |= DLGC_WANTALLKEYS;
  return code;
}

void CMultiLineEdit::OnSetFocus(CWnd* pOldWnd)
{
  // While the edit has the focus, Enter is its own: the dialog has no default button.
  if (CWnd* parent = GetParent())
  {
    parent->SendMessage(DM_SETDEFID, 0, 0);
    if (HWND ok = ::GetDlgItem(parent->m_hWnd, IDOK))
      ::PostMessage(ok, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  CEdit::OnSetFocus(pOldWnd);
}

void CMultiLineEdit::OnKillFocus(CWnd* pNewWnd)
{
  // A button taking the focus shows its own default look; anything else gives it back to OK.
  HWND next = pNewWnd->GetSafeHwnd();
  if (next == NULL || !(::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
  {
    if (CWnd* parent = GetParent())
      if (HWND ok = ::GetDlgItem(parent->m_hWnd, IDOK))
        ::PostMessage(ok, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
  CEdit::OnKillFocus(pNewWnd);
}

void CMultiLineEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  if (nChar == '\r')
  {
    const MSG* msg = GetCurrentMessage();
    PostMessage(WM_CHAR, '\n', msg->lParam);
    return;
  }
  CEdit::OnChar(nChar, nRepCnt, nFlags);
}
