// The option dialogs of the notification page: how a notification fax looks and is retried,
// and whether the pager is called about failed faxes. Both work on the store's edit record.
#pragma once

#include <afxwin.h>

#include "dropopen.h"

class CMailboxStore;

class CFaxNotifyOptionsDlg : public CDialog
{
public:
    CFaxNotifyOptionsDlg(CMailboxStore& store, CWnd* parent = NULL);

    CString m_logo;  // a bare file name stands in the data folder
    CString m_sender;
    CString m_subject;
    int m_forwardFax;
    int m_notifyFailed;
    int m_retries;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Validates, stores the options into the edit record and writes it at once: they are
    // kept even when the configuration sheet is cancelled afterwards.
    void OnOK() override;

    afx_msg void OnBrowseLogo();
    DECLARE_MESSAGE_MAP()

    // The path of the file selected in the logo list.
    CString SelectedLogo();

    CMailboxStore& m_store;
    CDropOpenListEx m_logoList;
};

class CPagerNotifyOptionsDlg : public CDialog
{
public:
    CPagerNotifyOptionsDlg(CMailboxStore& store, CWnd* parent = NULL);

    int m_notifyFailed;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Stores the flag into the edit record; the next page OK of the sheet writes it.
    void OnOK() override;

    CMailboxStore& m_store;
};
