// The log-on prompt of the library: the log-on dialog, run modally on the caller's thread
// with the library's resources.
#include "logon.h"

#include <afxwin.h>

#include "manager/passworddlg.h"

int MbxRunLogon(CWnd* parent, const CString& caption, UINT helpId, const CString& expectedPassword)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CPasswordDlg dlg(caption, expectedPassword, parent);
    dlg.SetHelpID(helpId);
    return dlg.DoModal() == IDOK ? 1 : 0;
}
