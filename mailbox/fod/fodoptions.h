// The option dialogs of a document in the fax-on-demand list: how a document that is not a
// fax document is sent (as fax pages with their page size, resolution and orientation, or as
// a data file), and which pages of a fax document are sent.
#pragma once

#include <afxwin.h>

class CFaxOnDemandItem;

// Moves the dialog's controls below the hidden polling-password row up into its place and
// shrinks the dialog by as much: the list keeps a password with an entry but does not edit it.
void FodHidePasswordRow(CWnd* dialog);

class CConvertOptionsDlg : public CDialog
{
public:
    CConvertOptionsDlg(CFaxOnDemandItem& item, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSendAsChanged();
    afx_msg void OnOrientation();
    DECLARE_MESSAGE_MAP()

    void EnableFaxSettings();
    void ShowOrientationIcon();

    CFaxOnDemandItem& m_item;
    HICON m_hPortrait;
    HICON m_hLandscape;
};

class CFaxFileOptionsDlg : public CDialog
{
public:
    CFaxFileOptionsDlg(CFaxOnDemandItem& item, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnRangeTyped();
    DECLARE_MESSAGE_MAP()

    // Shows the message of a page number that is not valid, with the edit's text selected.
    void RefusePage(UINT textId, int low, int high, int editId);

    CFaxOnDemandItem& m_item;
};
