// The inbox, outbox and send-log windows as top-level windows of their kind: each marks
// itself with its kind, tells the window that opened it when it closes, and ends the program
// when it is the program's main window.
#pragma once

#include <afxwin.h>

// Whether a WM_SETTINGCHANGE notice names the regional settings ("intl").
BOOL IsRegionalSettingsChange(LPARAM lParam);

class CListWindow : public CDialog {
 public:
  // Opens the window of kind ("InBoxUIProperty", "OutBoxUIProperty", "SendLogUIProperty"),
  // telling notify (or nobody) when it closes; null when it cannot be created.
  static CListWindow* Open(const char* kind, CWnd* notify);

  const char* GetKind() const { return m_pszKind; }
  // The dialog number the window reports when it closes (113, 1506, 1505).
  UINT GetNotifyNumber() const;

 protected:
  CListWindow(const char* kind, CWnd* notify);
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSettingChange(WPARAM, LPARAM);
  // The regional settings changed (they are read again already): the window shows its texts
  // again in them.
  virtual void OnRegionalSettingsChanged();
  DECLARE_MESSAGE_MAP()

  const char* m_pszKind;
  HWND m_hNotify;
};
