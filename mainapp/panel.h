// The phone panel: the child dialog of the main window that works the telephone. This class
// holds what the main window relies on: the pending manual reception, the search kind of
// the list windows, the list windows it opened, and its shutdown.
#pragma once

#include <afxwin.h>

#include "dialcombo.h"
#include "lcdstatic.h"
#include "tabwnd.h"

class CPleaseWaitDialog;

class CListWindow;

class CPhonePanel : public CDialog {
 public:
  CPhonePanel();
  ~CPhonePanel() override;

  BOOL Create(CWnd* parent);

  // A manual reception waiting for the engine to become ready (registered at time).
  BOOL HasPendingReceive() const { return m_dwPendingReceive != 0; }
  void RegisterPendingReceive(DWORD tickCount);

  // The notice shown while a pending reception waits for the engine (null when none).
  CPleaseWaitDialog* GetWaitNotice() const { return m_pWait; }
  CDialComboBox& GetDialCombo() { return m_dial; }
  CTabWindow& GetTabs() { return m_tabs; }
  CLcdDisplay& GetLcd() { return m_lcd; }

  // The kind the panel looks for in other copies of the program.
  void SetSearchKind(const char* kind) { m_pszSearchKind = kind; }
  const char* GetSearchKind() const { return m_pszSearchKind; }

  // The list window of a kind this panel opened, or null.
  CListWindow* GetListWindow(const char* kind) const;
  void RememberListWindow(const char* kind, CListWindow* window);

  // Hangs up, saves its settings, stops its timers and closes the list windows it opened.
  void Shutdown();

  // A pending reception lapses after this long without a ready engine.
  enum { kPendingLapseMs = 60000, kPendingTimer = 2001, kSecondTimer = 2000 };

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

  int Slot(const char* kind) const;
  void EndPendingReceive();

  CDialComboBox m_dial;
  CTabWindow m_tabs;
  CLcdDisplay m_lcd;
  CBrush m_lcdBrush;
  COLORREF m_crBack, m_crLarge, m_crSmall;
  CPleaseWaitDialog* m_pWait;

  DWORD m_dwPendingReceive;
  const char* m_pszSearchKind;
  CListWindow* m_lists[3];
};
