// The dial combo box of the phone panel: the number being dialled in its edit, the last 20
// dialled numbers in its list (kept in the registry between runs), and the caret position
// remembered while the keypad has the focus.
#pragma once

#include <afxwin.h>

// Messages between the edit, the combo box and the panel.
#define WM_DIAL_ENTER (WM_USER + 100)        // Enter in the edit: wParam the combo's id
#define WM_DIAL_TEXT_CHANGED (WM_USER + 110) // the text was set: the panel re-evaluates Dial

class CDialEdit : public CEdit {
 public:
  CDialEdit() : m_dwSelection(0) {}
  DWORD GetRememberedSelection() const { return m_dwSelection; }
  void SetRememberedSelection(DWORD selection) { m_dwSelection = selection; }

 protected:
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* newWnd);
  DECLARE_MESSAGE_MAP()

  DWORD m_dwSelection;  // EM_GETSEL when the edit lost the focus
};

class CDialComboBox : public CComboBox {
 public:
  enum { kMaxEntries = 20 };
  CDialComboBox() : m_nEntries(0) {}

  BOOL Attach(UINT controlID, CWnd* parent);
  // The dialled numbers from the registry, in list order.
  void Load();
  // The list into the registry; the values beyond the list are emptied, so a shorter list
  // does not come back longer.
  void Save();
  // Add a number (a full list drops its last entry first).
  int Append(const char* text);
  int InsertAt(int index, const char* text);
  int GetEntryCount() const { return m_nEntries; }

  void SetText(const char* text);
  // The edit's selection while the box has the focus, else the one remembered.
  DWORD GetSelection();
  void SetCaret(int position);
  CDialEdit& GetEdit() { return m_edit; }

 protected:
  void DropLastWhenFull();
  afx_msg LRESULT OnDialEnter(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CDialEdit m_edit;
  int m_nEntries;
};
