// Speed dial: the eight slots of the phone panel's Speed Dial page (a name and a number
// each, kept under "PhoneBookUI\SpeedDial") and the dialog in which the user names the
// buttons, types their numbers or assigns entries of a phone book.
#pragma once

#include <afxwin.h>

#include "datalist.h"
#include "dropopen.h"
#include "phonebook.h"

struct CSpeedDialSlot {
  CString name;
  CString number;
};

class CSpeedDialSlots {
 public:
  enum { kCount = 8, kNumberLimit = 40 };
  // Reads names and numbers ("...\Name" and "...\Number", values "00" to "07").
  void Load();
  void Save() const;
  CSpeedDialSlot& operator[](int i) { return m_slots[i]; }
  const CSpeedDialSlot& operator[](int i) const { return m_slots[i]; }

 private:
  CSpeedDialSlot m_slots[kCount];
};

// Runs the dialog on a copy of the slots with slot chosen (anything outside 0-7: none).
// On OK the slots take the result and are written to the registry; TRUE then. "Count" is
// written whatever the user does.
BOOL EditSpeedDial(CWnd* owner, CSpeedDialSlots& slots, int slot);

// A slot in the button combo box: its name, or "[Speed Dial Button n]" while it has none.
class CSpeedDialItem final : public CDataListItem {
 public:
  CSpeedDialItem(int index, const CString& name) : m_nIndex(index), m_strName(name) {}
  void SetName(const CString& name) { m_strName = name; }
  int GetIndex() const { return m_nIndex; }
  CString GetItemText(int format) override;
  int OnSortItem(CDataListItem* other, int sortKey, int format) override;
  void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format) override;

 private:
  int m_nIndex;
  CString m_strName;
};

// The "Select Button" combo box: while its list is open, Enter and Escape are the list's
// (Enter chooses the slot the list shows, Escape closes it), not the dialog's OK and Cancel.
class CSpeedDialCombo : public CDataComboBox {
 protected:
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

class CSpeedDialDialog : public CDialog {
 public:
  CSpeedDialDialog(const CSpeedDialSlots& slots, int slot, CWnd* parent);
  ~CSpeedDialDialog() override;

  const CSpeedDialSlots& GetSlots() const { return m_Slots; }
  int GetSelectedSlot() const { return m_nSlot; }
  CDataListBox& GetBookList() { return m_List; }
  // Opens a phone book in place of the dialog's own; FALSE (with the warning) when it
  // cannot be read.
  BOOL ChangePhoneBook(const CString& path);
  void Assign();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Stores the Name and Number edits into the selected slot.
  void StoreEdits();
  // The Name edit's text as the selected slot's name (empty for the placeholder).
  CString EditedName();
  void ShowSlot(int slot);
  void FillBookList();
  void UpdateAssign();

  // The Name edit takes the focus, its text all selected.
  void FocusName();

  afx_msg void OnButtonChanged();
  afx_msg void OnButtonListClosed();
  afx_msg void OnNameChanged();
  afx_msg void OnBookFile();
  afx_msg void OnBookSelChanged();
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CSpeedDialSlots m_Slots;
  int m_nSlot;
  CSpeedDialCombo m_Combo;
  CSpeedDialItem* m_pItems[CSpeedDialSlots::kCount];
  CPhoneFile m_Book;
  CDataListBox m_List;
  CDropOpenListEx m_Files;
};
