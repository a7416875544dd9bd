// The log-on dialog: asks for a password and ends with OK only when the typed text is the
// expected password. Cancel refuses access, and so does the fifth wrong password.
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

public:
    enum { kMaxWrongTries = 5 };

private:
    int m_nWrongTries;
    CString m_caption;
    CString m_expected;
    CMbxPasswordEdit m_password;
};
