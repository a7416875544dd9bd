// The pieces the list windows share: a multi-column list that keeps its sort order in the
// registry, the mailbox combo box, the two list fonts of the message windows, and the
// mailbox selection with its password check and the read of the selected mailbox's items.
#pragma once

#include <afxwin.h>

#include <map>

#include "bitmaplist.h"
#include "extlistbox.h"
#include "msgitem.h"

// The list of a list window; the sort order lives under HKEY_LOCAL_MACHINE (private
// configuration values) and is written back when the list is destroyed.
class CSortedListBox : public CExtListBox {
 public:
  // A default below 0 or above columns becomes 0.
  void LoadSortOrder(const char* key, const char* value, int defaultOrder, int columns = colCount);
  void SaveSortOrder();
  int GetCurrentSortOrder();

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CString m_strKey, m_strValue;
  int m_nDefault = 0;
};

// One mailbox of the combo: style 3 shows "name  (number)" (second form "number  (name)"),
// style 4 "All Mailboxes", styles 0 to 2 no text.
class CMailboxComboItem : public CBitmapListItem {
 public:
  CMailboxComboItem(long number, const CString& name, int style, BOOL byNumber);
  long GetNumber() const { return m_lNumber; }
  CString GetItemText(int format) override;
  CString GetSortText(int sortKey, int format) override;

 private:
  long m_lNumber;
  CString m_strName;
  int m_nStyle;
  BOOL m_bByNumber;
};

class CMailboxComboBox : public CBitmapComboBox {
 public:
  CMailboxComboBox();
  void SetOrdering(int mode) { m_nOrdering = mode; }
  int GetOrdering() const { return m_nOrdering; }
  int AddMailbox(long number, const CString& name, int style);
  // The first item after start whose number is the one sought; -1 when none.
  int FindMailbox(long number, int start = -1);
  long GetItemNumber(int index);
  void RemoveAll();
  int CompareItem(LPCOMPAREITEMSTRUCT cis) override;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  int m_nOrdering = 0;
};

// The normal and bold fonts of the message lists, made once per process from a dialog's
// font.
void MakeMessageFonts(CWnd* dialog);
CFont* MessageFont(BOOL bold);

// The mailbox selection of a message window and the read of its items: the items are read
// only under an access handle that the password check granted.
class CMailboxSelection {
 public:
  enum { kDisplayLimit = 100 };
  CMailboxSelection(CWnd* owner, CMailboxComboBox* combo, CSortedListBox* list);
  virtual ~CMailboxSelection();

  void FillMailboxCombo();
  void RestoreMailbox();
  // Selects the mailbox (-1 none, 0 all): asks for its password, then reads its items.
  void SelectMailbox(long mailbox);
  void OnComboChanged();
  // Re-reads the items; answers shown and total for the title.
  void Refresh(int* shown, int* total);
  // The stored mailbox ("%lu") under "Phone\ViewMessage".
  void SaveMailbox();

  long GetMailbox() const { return m_lMailbox; }
  DWORD GetAccessHandle() const { return m_dwHandle; }
  BOOL PasswordPassed() const { return m_bPasswordOk; }
  int GetItemCount() const { return (int)m_items.size(); }
  void Clear();

 protected:
  // The password check (the mailbox library's log-on); 1 grants access.
  virtual int CheckPassword(long mailbox);
  virtual BOOL CountBeyondLimit(BYTE kind);
  virtual CMessageItem* CreateItem(DWORD handle, const FAPI_MESSAGE_ENTRY& record, CFont* normal, CFont* bold);

  CWnd* m_pOwner;
  CMailboxComboBox* m_pCombo;
  CSortedListBox* m_pList;
  long m_lMailbox = -1;
  DWORD m_dwHandle = 0xFFFFFFFFu;
  BOOL m_bPasswordOk = FALSE;
  std::map<DWORD, CMessageItem*> m_items;
};

extern const char kViewMessageKey[];
