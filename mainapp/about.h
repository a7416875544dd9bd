// The About box: the program's marked title, the product's version, release and identity
// texts, and the owner and organisation the system is registered to.
#pragma once

#include <afxwin.h>

class CAboutDialog : public CDialog {
 public:
  explicit CAboutDialog(CWnd* parent = NULL);

  // The registered owner and organisation of this system (empty when unreadable).
  static CString RegisteredValue(const char* name);

 protected:
  BOOL OnInitDialog() override;
  afx_msg LRESULT OnCommandHelp(WPARAM, LPARAM);
  afx_msg LRESULT OnHelpMessage(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
