// The inbox window: the received items of the selected mailbox under its mailbox combo box,
// with the voice-message player's controls below the list. From it the user plays voice
// messages, views faxes in the viewer, saves, prints, forwards (to mailboxes or to a fax
// number), deletes and marks items new or old. Column widths, the sort order, the placement,
// the mailbox, the playback device and AutoPlay are kept under "Phone\ViewMessage".
#pragma once

#include <afxcmn.h>

#include <vector>

#include "bmbutton.h"
#include "errexc.h"
#include "listwnd.h"
#include "mailsel.h"

class CInboxItem;
class CMessagePlayer;
class CPrintSetup;

class CInboxWindow : public CListWindow {
 public:
  CInboxWindow(CWnd* notify);
  ~CInboxWindow() override;
  BOOL CreateWindowOf();

  CSortedListBox& GetList() { return m_List; }
  CMailboxComboBox& GetCombo() { return m_Combo; }
  CMailboxSelection& GetSelection() { return *m_pSelection; }
  CMessagePlayer& GetPlayer() { return *m_pPlayer; }
  BOOL VoiceFeatures() const { return m_bVoice; }
  // Re-reads the list and sets the title ("(shown of total shown)" when cut).
  void Refresh();
  // Enables the buttons and shows the player's labels after a change.
  void UpdateControls();
  // Lays the controls out for a client size.
  void ArrangeControls(int cx, int cy);

  // The listed items in list order, and the selected ones.
  std::vector<CInboxItem*> ListedItems();
  std::vector<CInboxItem*> SelectedItems();
  int FaxCountOf(const std::vector<CInboxItem*>& items) const;
  // Other mailboxes (type 1 or 4, not the selected one) that can receive forwarded items.
  std::vector<unsigned long> ForwardTargets();

  // The printer set-up shared by the inbox's print commands.
  static CPrintSetup& SharedPrintSetup();

  // The commands, also reached by tests.
  void SaveAs();
  void Print();
  void ForwardToFaxNumber();
  void ForwardToMailboxes();
  void DeleteItems();
  void SetSelectedFlags(BOOL asNew);
  void ViewSelected();

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void SaveSettings();
  void RestorePlacement();
  // The rules of the menus (window menu and list pop-up).
  void PrepareMenu(CMenu* menu, BOOL popup);
  void OnRegionalSettingsChanged() override;
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
  afx_msg void OnMailboxChanged();
  afx_msg void OnRefresh();
  afx_msg void OnListSelChange();
  afx_msg void OnListDoubleClick();
  afx_msg void OnClose();
  afx_msg void OnExit();
  afx_msg void OnSortColumn(UINT id);
  afx_msg void OnSortDirection(UINT id);
  afx_msg void OnAutoPlay();
  afx_msg void OnHelpTopics();
  afx_msg void OnAbout();
  afx_msg void OnPlayTo(UINT id);
  afx_msg void OnPlay();
  afx_msg void OnStop();
  afx_msg void OnNextMessage();
  afx_msg void OnPreviousMessage();
  DECLARE_MESSAGE_MAP()

  void MarkItems(const std::vector<CInboxItem*>& items, BYTE mask, BOOL set);
  void ShowSaveFailure(const CString& pattern, const CGlbExc& error);

  CSortedListBox m_List;
  CMailboxComboBox m_Combo;
  CMailboxSelection* m_pSelection;
  CExtListTitle* m_pTitle;
  CMessagePlayer* m_pPlayer;
  CBMButton m_Play, m_Stop, m_Previous, m_Next;
  CSliderCtrl m_Slider;
  CMenu m_Menu;
  CString m_strViewer;
  BOOL m_bVoice;
  int m_nListTop = 0;
  uint32_t m_dwStamp = 0;
  long m_lMailboxStamp = 0;
  // The received-items file was found damaged and the user was told; told again only after
  // it read once more.
  bool m_bStoreUnreadableTold = false;
  HACCEL m_hAccel = NULL;
};
