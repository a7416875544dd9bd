// The handset prompt of the greeting page.
#include "handsetprompt.h"

CHandsetPromptDialog::CHandsetPromptDialog(UINT templateId) : CJobStatusDialog(templateId, NULL) {}

BOOL CHandsetPromptDialog::Show()
{
    if (m_hWnd)
        return TRUE;
    // Not the job-status dialog's creation: that one disables its owner, and the page must
    // stay usable (its Stop button ends the wait as well).
    if (!CDialog::Create(MAKEINTRESOURCE(m_nTemplateID), NULL))
        return FALSE;
    ShowWindow(SW_SHOWNOACTIVATE);
    UpdateWindow();
    return TRUE;
}

