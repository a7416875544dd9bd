// The small window that asks the user to lift the handset while the voice engine waits for it
// to play or to record a greeting. It is modeless and has no owner of its own; its Cancel does
// not close it but marks it cancelled, which the greeting page reads and then stops.
#pragma once

#include "printjob.h"

class CHandsetPromptDialog : public CJobStatusDialog
{
public:
    // templateId: IDD_HANDSET_PLAY_PROMPT or IDD_HANDSET_RECORD_PROMPT.
    explicit CHandsetPromptDialog(UINT templateId);

    // Creates and shows the prompt without taking the activation from the page.
    BOOL Show();
    UINT GetTemplateID() const { return m_nTemplateID; }
    BOOL IsCancelledByUser() const { return m_bCancelled; }
};
