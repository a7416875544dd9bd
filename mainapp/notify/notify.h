// Notification settings of the default mailbox: whether received faxes are announced by a
// notification fax and by a pager call, to which numbers, and with which cover data. The
// values live in the mailbox record and are read and written through the mailbox library.
#pragma once

#include <afxwin.h>

#include "dropopen.h"

class CNotifyConfigDialog : public CDialog {
 public:
  explicit CNotifyConfigDialog(CWnd* parent = NULL);

  int m_bFax;
  int m_bPager;
  CString m_strFaxNumber;
  CString m_strPagerNumber;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnFaxOptions();
  afx_msg void OnPagerOptions();
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()
};

class CFaxNotifyOptionsDialog : public CDialog {
 public:
  explicit CFaxNotifyOptionsDialog(CWnd* parent = NULL);

  // The logo as the list shows it: a bare name is taken from the data folder, and without
  // one the data folder's "Fax Notification.fax".
  static CString LogoPath(const CString& stored);

  CString m_strLogo;
  CString m_strSender;
  CString m_strSubject;
  int m_bForward;
  int m_bNotifyFailed;
  int m_nRetries;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()

  CDropOpenListEx m_Logo;
};

class CPagerNotifyOptionsDialog : public CDialog {
 public:
  explicit CPagerNotifyOptionsDialog(CWnd* parent = NULL);
  int m_bNotifyFailed;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()
};

// The main window's Notification command.
void ConfigureNotification(CWnd* parent);
