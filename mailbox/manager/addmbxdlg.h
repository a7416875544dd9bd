// The add-mailbox dialog: type, name and number of a new mailbox, created in the engine's
// database when the user confirms.
#pragma once

#include <afxwin.h>
#include <stdint.h>

#include "filteredit.h"

class CMailboxStore;

class CAddMailboxDlg : public CDialog
{
public:
    CAddMailboxDlg(CMailboxStore& store, CWnd* parent);

    // The number of the mailbox created (after OK).
    uint32_t GetNumber() const { return (uint32_t)m_number; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CMailboxStore& m_store;
    int m_type;              // position in the type combo box: voice/fax, fax-on-demand, data
    CString m_name;
    unsigned long m_number;
    CFilterEdit m_numberEdit;  // takes digits only, typed or pasted
};
