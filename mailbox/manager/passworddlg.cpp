// The log-on dialog of the mailbox library.
#include "passworddlg.h"

#include "mbxlib.h"
#include "resource.h"

namespace {

// Overwrites a string's characters before its buffer is given back.
void Wipe(CString& s)
{
    int n = s.GetLength();
    if (n > 0) {
        char* p = s.GetBuffer(n);
        SecureZeroMemory(p, n);
        s.ReleaseBuffer(0);
    }
    s.Empty();
}

}  // namespace

CPasswordDlg::CPasswordDlg(const CString& caption, const CString& expectedPassword, CWnd* parent)
    : CDialog(IDD_LOGON, parent), m_caption(caption), m_nWrongTries(0)
{
    // A copy of its own, so that wiping it leaves the caller's text alone.
    m_expected = CString((LPCTSTR)expectedPassword, expectedPassword.GetLength());
}

CPasswordDlg::~CPasswordDlg() { Wipe(m_expected); }

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    m_password.Attach(IDC_MBX_PASSWORD, this);
    GotoDlgCtrl(&m_password);
    return FALSE;  // the focus is set
}

void CPasswordDlg::OnOK()
{
    CString typed;
    m_password.GetTyped(typed);
    BOOL granted = typed == m_expected;
    Wipe(typed);
    if (granted) {
        EndDialog(IDOK);
        return;
    }
    MessageBox(MbxLoadText(IDS_WRONG_PASSWORD), MbxLoadText(IDS_PASSWORD_ERROR), MB_OK | MB_ICONEXCLAMATION);
    // Guessing is not left open-ended: after the last wrong try the log-on is refused.
    if (++m_nWrongTries >= kMaxWrongTries) {
        EndDialog(IDCANCEL);
        return;
    }
    m_password.SetSel(0, -1);
    GotoDlgCtrl(&m_password);
}
