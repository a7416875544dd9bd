// A modeless notice shown while the line steward brings the engine up for an action; Cancel
// asks to give the action up (the notice stays until its owner ends it).
#pragma once

#include "stdmodaldlg.h"

class CPleaseWaitDialog : public CStdModalDialog {
 public:
  CPleaseWaitDialog(UINT templateID, CWnd* parent);
  ~CPleaseWaitDialog() override;

  BOOL IsCancelled() const { return m_bCancelled; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}

  BOOL m_bCancelled;
};
