// The log-on dialog: asks for a password and ends with OK only when the typed text is the
// expected password. There is no limit on attempts; Cancel refuses access.
#pragma once

#include <afxwin.h>

#include "digitedit.h"

class CPasswordDlg : public CDialog
{
public:
    CPasswordDlg(const CString& caption, const CString& expectedPassword, CWnd* parent);
    ~CPasswordDlg() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_caption;
    CString m_expected;
    CMbxPasswordEdit m_password;
};
