/*
 * Keeps a dialling combo box and its edit working together inside the phone panel. Attach must
 * come first: it subclasses the combo and then the edit within it, so that Enter, Tab and the loss
 * of focus reach CDialEdit. Enter travels from the edit to the combo and on to the panel. Load and
 * Save move the list between the control and numbered registry values, while m_nEntries follows
 * the additions and drops to hold the list to its limit.
 */
#include "dialcombo.h"

#include <stdio.h>

#include <cfgids.h>
#include <vlpcfg.h>

namespace {
const char kLastDialedKey[] = CFGKEY_PHONE "\\LastDialed";

CString ValueName(int i) {
  char name[8];
  snprintf(name, sizeof name, "%02i", i);
  return name;
}
}  // namespace

// ---- Edit ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialEdit, CEdit)
  ON_WM_GETDLGCODE()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

UINT CDialEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CDialEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CWnd* combo = GetParent();
  if (key == VK_RETURN && combo != NULL) {
    combo->SendMessage(WM_DIAL_ENTER, combo->GetDlgCtrlID(), 0);
    return;
  }
  // OnGetDlgCode claims all keys, so the dialog manager no longer moves the focus on Tab; it is
  // done here, backwards while Shift is down.
  if (key == VK_TAB && combo != NULL && combo->GetParent() != NULL) {
    CWnd* panel = combo->GetParent();
    const BOOL back = ::GetKeyState(VK_SHIFT) < 0;
    if (HWND next = ::GetNextDlgTabItem(panel->m_hWnd, combo->m_hWnd, back))
      panel->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
    return;
  }
  CEdit::OnKeyDown(key, repeat, flags);
}

// Enter and Tab are taken as keys; their characters do not reach the edit.
void CDialEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == '\r' || ch == '\t' || ch == '\n') return;
  CEdit::OnChar(ch, repeat, flags);
}

void CDialEdit::OnKillFocus(CWnd* newWnd) {
  // GetSelection answers with this value while the focus is elsewhere.
  m_dwSelection = DWORD(SendMessage(EM_GETSEL, 0, 0));
  CEdit::OnKillFocus(newWnd);
}

// ---- Combo box -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialComboBox, CComboBox)
  ON_MESSAGE(WM_DIAL_ENTER, OnDialEnter)
END_MESSAGE_MAP()

BOOL CDialComboBox::Attach(UINT controlID, CWnd* parent) {
  if (!SubclassDlgItem(controlID, parent)) return FALSE;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != NULL; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "edit") == 0) return m_edit.SubclassWindow(child);
  }
  return TRUE;
}

void CDialComboBox::Load() {
  for (int i = 0; i < kMaxEntries; ++i) {
    CString number = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kLastDialedKey, ValueName(i), "");
    if (!number.IsEmpty()) Append(number);
  }
}

void CDialComboBox::Save() {
  const int count = GetCount();
  for (int i = 0; i < kMaxEntries; ++i) {
    CString text;
    if (i < count && GetLBTextLen(i) > 0) {
      GetLBText(i, text);
      SetPrivateConfigString(HKEY_LOCAL_MACHINE, kLastDialedKey, ValueName(i), text);
    } else if (i >= count) {
      SetPrivateConfigString(HKEY_LOCAL_MACHINE, kLastDialedKey, ValueName(i), "");
    }
  }
}

void CDialComboBox::DropLastWhenFull() {
  // With 20 entries index 19 is deleted and the count falls to 19, so the addition that follows
  // brings it back to 20.
  if (m_nEntries >= kMaxEntries && DeleteString(kMaxEntries - 1) != CB_ERR) --m_nEntries;
}

int CDialComboBox::Append(const char* text) {
  DropLastWhenFull();
  int index = AddString(text);
  if (index >= 0) ++m_nEntries;
  return index;
}

int CDialComboBox::InsertAt(int index, const char* text) {
  DropLastWhenFull();
  // The index applies to the list as it stands after a drop; InsertString, unlike AddString,
  // ignores a sort style.
  int at = InsertString(index, text);
  if (at >= 0) ++m_nEntries;
  return at;
}

void CDialComboBox::SetText(const char* text) {
  SetWindowText(text);
  // Zero means start 0 and end 0: the remembered caret goes to the front of the new text.
  m_edit.SetRememberedSelection(0);
  Invalidate();
  UpdateWindow();
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_DIAL_TEXT_CHANGED, 0, 0);
}

DWORD CDialComboBox::GetSelection() {
  HWND focus = ::GetFocus();
  if (focus == m_hWnd || (m_edit.m_hWnd != NULL && focus == m_edit.m_hWnd))
    return DWORD(m_edit.SendMessage(EM_GETSEL, 0, 0));
  return m_edit.GetRememberedSelection();
}

void CDialComboBox::SetCaret(int position) {
  // Start and end share one DWORD, as EM_GETSEL returns them: position 5 puts 5 in both words, a
  // caret with nothing selected. A position outside the text is ignored, and the live edit's caret
  // does not move.
  if (position >= 0 && position <= GetWindowTextLength())
    m_edit.SetRememberedSelection(MAKELONG(position, position));
}

LRESULT CDialComboBox::OnDialEnter(WPARAM wParam, LPARAM lParam) {
  if (CWnd* parent = GetParent()) return parent->SendMessage(WM_DIAL_ENTER, wParam, lParam);
  return 0;
}
