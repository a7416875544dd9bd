// Forwarding received items into other mailboxes: the one-page sheet that lists the
// mailboxes that can receive them (copy or move), and the copy itself.
#pragma once

#include "viewbar.h"
#include <afxdlgs.h>
#include <afxcmn.h>

#include <vector>

#include "stdlistctrl.h"

class CInboxItem;

// A candidate mailbox; selected is set by the page when the user chose it.
struct ForwardTarget {
  unsigned long mailbox;
  int type;
  BOOL selected;
};

// Copies (move: then deletes) each item, in order, into every mailbox. The first failed copy
// ends the whole forward with FALSE; items already handled stay handled, and an item is
// deleted only once it was copied to every mailbox.
BOOL ForwardItems(const std::vector<CInboxItem*>& items, const std::vector<unsigned long>& mailboxes, BOOL move);

// A mailbox row: its name, its number and "Voice/Fax".
class CMailboxListItem : public CStdListCtrlItem {
 public:
  CMailboxListItem(int type, unsigned long number, const CString& name);
  const char* GetColumnText(UINT column) override;
  unsigned long GetNumber() const { return m_dwNumber; }
  int GetType() const { return m_nType; }
  const CString& GetName() const { return m_strName; }

 private:
  int m_nType;
  unsigned long m_dwNumber;
  CString m_strName;
  CString m_strText;
};

class CMailboxListCtrl : public CStdListCtrl {
 public:
  CMailboxListCtrl(int count, const ForwardTarget* targets, unsigned long current);
  BOOL Initialize() override;
  BOOL PreProcessPopUpMenu(CMenu* menu) override;
  static int CALLBACK Compare(LPARAM a, LPARAM b, LPARAM sortValue);

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  int m_nCount;
  const ForwardTarget* m_pTargets;
  unsigned long m_dwCurrent;
  HICON m_hLarge = NULL, m_hSmall = NULL;
};

class CForwardItemsPage : public CPropertyPage {
 public:
  CForwardItemsPage(int count, ForwardTarget* targets, unsigned long current);
  int GetOperation() const { return m_nOperation; }
  CMailboxListCtrl& GetList() { return m_List; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnItemChanged(NMHDR* notify, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  void SetListView(long view);
  void EnableOk();

  int m_nCount;
  ForwardTarget* m_pTargets;
  unsigned long m_dwCurrent;
  int m_nOperation;
  CMailboxListCtrl m_List;
  CViewBar m_ToolBar;
};

class CForwardItemsSheet : public CPropertySheet {
 public:
  CForwardItemsSheet(const char* title, int count, ForwardTarget* targets, unsigned long current, CWnd* parent);
  int GetOperation() const { return m_Page.GetOperation(); }
  CForwardItemsPage& GetPage() { return m_Page; }
  BOOL OnInitDialog() override;

 protected:
  CForwardItemsPage m_Page;
  HICON m_hIcon = NULL;
};
