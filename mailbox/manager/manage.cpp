// ManageMailboxes: the mailbox manager, behind the supervisor password.
#include "vlmbox.h"

#include <afxwin.h>

#include "mbxlib.h"
#include "mbxmanager.h"
#include "resource.h"
#include "utilshell.h"

// Warns when the line steward cannot be loaded but goes on, then asks for the password. A refusal
// returns IDCANCEL; otherwise the modal sheet's result is returned.
extern "C" int ManageMailboxes(const char* caption, CWnd* parent)
{
    // While this state is current, MFC looks up resources in this library, not the calling
    // program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (LoadLineSteward(parent->GetSafeHwnd(), NULL) == 0) {
        CString text = MbxLoadText(IDS_NO_LINE_STEWARD);
        CString title = MbxLoadText(IDS_MAILBOX_CONFIG_ERROR);
        if (parent != NULL)
            parent->MessageBox(text, title, MB_OK | MB_ICONWARNING);
        else
            ::MessageBoxA(NULL, text, title, MB_OK | MB_ICONWARNING);
    }
    if (!ValidatePassword(0, parent))
        return IDCANCEL;
    CMailboxSheet sheet(caption != NULL ? caption : "", parent, 0);
    return (int)sheet.DoModal();
}
