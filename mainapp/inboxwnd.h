// The inbox window: the list of the received items of the selected mailbox under its
// mailbox combo box. Column widths, the sort order, the placement and the mailbox are kept
// under "Phone\ViewMessage"; the list follows the store's change stamp.
#pragma once

#include "listwnd.h"
#include "mailsel.h"

class CInboxWindow : public CListWindow {
 public:
  CInboxWindow(CWnd* notify);
  BOOL CreateWindowOf();

  CSortedListBox& GetList() { return m_List; }
  CMailboxComboBox& GetCombo() { return m_Combo; }
  CMailboxSelection& GetSelection() { return *m_pSelection; }
  // Re-reads the list and sets the title ("(shown of total shown)" when cut).
  void Refresh();

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void SaveSettings();
  void ArrangeControls(int cx, int cy);
  void RestorePlacement();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMailboxChanged();
  afx_msg void OnRefresh();
  DECLARE_MESSAGE_MAP()

  CSortedListBox m_List;
  CMailboxComboBox m_Combo;
  CMailboxSelection* m_pSelection;
  CExtListTitle* m_pTitle;
  uint32_t m_dwStamp = 0;
  long m_lMailboxStamp = 0;
  HACCEL m_hAccel = NULL;
};
