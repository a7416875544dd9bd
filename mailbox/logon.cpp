// The log-on prompt until the log-on dialog is built into the library: no password can be
// typed, so none is accepted and access stays closed.
#include "logon.h"

int MbxRunLogon(CWnd* parent, const CString& caption, UINT helpId, const CString& expectedPassword)
{
    return 0;
}
