// What a voice/fax mailbox does after its greeting: the action combo box (take a message,
// receive a fax, hang up, transfer) and the mailbox combo box of the transfer, as the voice/fax
// greeting page shows them. The page attaches the group when it initialises, calls
// OnActionChanged when the action's selection changes, Exchange from its data exchange and
// Store on OK.
#pragma once

#include <afxwin.h>

#include <stdint.h>

#include "mbxcombo.h"

class CMailboxStore;

enum {
    MBX_ACTION_TAKE_MESSAGE = 0,
    MBX_ACTION_RECEIVE_FAX = 1,
    MBX_ACTION_HANG_UP = 2,
    MBX_ACTION_TRANSFER = 3,
};

class CGreetingActionGroup
{
public:
    // Takes the action and the transfer mailbox from the store's edit record.
    explicit CGreetingActionGroup(CMailboxStore& store);

    // Fills both combo boxes of the page and selects the action (an action that is no valid
    // choice is reported and none is selected) and, for a transfer, its mailbox; the mailbox
    // combo box is enabled only for a transfer.
    BOOL Attach(CWnd* page);
    // For a transfer the mailbox combo box is enabled, gets a selection when it has none, and
    // its mailbox becomes the transfer mailbox; any other action clears the transfer mailbox
    // and the selection and disables the combo box.
    void OnActionChanged();
    // On saving: the controls into the members.
    void Exchange(CDataExchange* pDX);
    // The members into the edit record (written by the page).
    void Store();

    int m_action;         // as stored when nothing is selected
    uint32_t m_transfer;  // 0 unless the action is a transfer

private:
    CMailboxStore& m_store;
    CWnd* m_page = nullptr;
    CComboBox* m_actions = nullptr;
    CMailboxCombo m_mailboxes;
};
