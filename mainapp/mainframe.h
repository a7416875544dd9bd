// The main window: a small modeless dialog with the menu, the button bar and, below it, the
// phone panel. It starts the host programs, toggles automatic answering, starts a manual
// reception or cancels the call, brings the list windows forward, and keeps its place.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "panel.h"

// The etched line along the bottom of the button bar.
class CEtchedLine : public CStatic {
 public:
  BOOL Create(const RECT& rect, CWnd* parent);

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CButtonBar : public CToolBarCtrl {
 public:
  CButtonBar();

  // (Re)creates the bar at rect's left, top and width with buttons of the size: large
  // (38 x 38, bitmaps 32 x 32) or small (22 x 22, 16 x 16). withMailbox adds the Mailbox
  // Configuration button.
  BOOL Fill(CWnd* parent, const CRect& rect, BOOL large, BOOL withMailbox);
  int GetBarHeight() const { return m_nHeight; }
  CEtchedLine& GetEtchedLine() { return m_line; }

 private:
  int m_nHeight;
  CEtchedLine m_line;
};

class CMainFrameDialog : public CDialog {
 public:
  CMainFrameDialog();

  // Creates the window, which owns the object from then on. FALSE when it could not be
  // created; the object is gone then, whether the window ended during its creation (its end
  // deletes it) or was never made.
  BOOL Create();
  CPhonePanel& GetPanel() { return m_panel; }
  CButtonBar& GetButtonBar() { return m_bar; }

  // Lays out the bar and the panel and sizes the window around them.
  void Layout();
  // Starts the program named by configuration string id; on failure the warning of
  // string message. TRUE when it started.
  BOOL StartHostProgram(int id, UINT message);
  // Brings the list window of kind forward, from this copy or another, or opens it.
  void ShowListWindow(const char* kind);

  enum { kTimerID = 1000 };

 private:
  bool* m_pEnded = nullptr;  // set by the window's end while Create runs

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void PostNcDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  void PlaceWindow();
  void SavePosition();
  void Shutdown();
  void UpdateReceiveButton();
  void AdjustMenu(CMenu* menu);

  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnSettingChange(WPARAM, LPARAM);
  afx_msg void OnPaint();
  afx_msg LRESULT OnQueryDragIcon(WPARAM, LPARAM);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnSendFax();
  afx_msg void OnManualReceive();
  afx_msg void OnCancelCall();
  afx_msg void OnExit();
  afx_msg void OnInbox();
  afx_msg void OnOutbox();
  afx_msg void OnSendLog();
  afx_msg void OnPhonebook();
  afx_msg void OnButtonBar();
  afx_msg void OnLargeIcons();
  afx_msg void OnAutoAnswer();
  afx_msg void OnProgramConfig();
  afx_msg void OnMailboxConfig();
  afx_msg void OnDialingProperties();
  afx_msg void OnHelpTopics();
  afx_msg void OnAbout();
  afx_msg void OnSpeedDial();
  afx_msg void OnNotification();
  afx_msg void OnMusicOnHold();
  DECLARE_MESSAGE_MAP()

  CButtonBar m_bar;
  CPhonePanel m_panel;
  HICON m_hIcon;
  BOOL m_bBarShown;
  BOOL m_bLargeIcons;
  int m_nLastActivity;
  uint32_t m_dwStatusStamp;
  BOOL m_bFaxActivity;
  CRect m_rcBar;
};
