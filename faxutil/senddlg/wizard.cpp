// The dialog the transaction prompts run: the send wizard or the send-fax dialog.
#include "advfax.h"

#include "shellstate.h"

namespace {

int RunSendDialog(CFaxTransaction* transaction, HWND parent, int wizard, int editMode)
{
    UTIL_MANAGE_STATE();
    (void)wizard;
    CAdvancedFax dialog(transaction, parent ? CWnd::FromHandle(parent) : nullptr, editMode);
    return dialog.DoModal() == IDOK;
}

struct SendDialogInstaller {
    SendDialogInstaller() { TransSetSendDialog(RunSendDialog); }
} g_installer;

}  // namespace
