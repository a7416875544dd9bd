// The mailbox manager: a property sheet with one page listing every mailbox, from which the
// user adds, configures and removes mailboxes, chooses the default mailbox and sets the
// supervisor password. Changes to mailboxes reach the engine's database at once; the
// password, the sort order and the view are written only by OK.
#pragma once

#include <afxdlgs.h>

#include "cextstr.h"
#include "digitedit.h"
#include "dlgaccel.h"
#include "mbxlist.h"
#include "viewbar.h"

class CMailboxStore;

class CManageMailboxPage : public CPropertyPage
{
public:
    explicit CManageMailboxPage(CMailboxStore& store);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg void OnAdd();
    afx_msg void OnProperties();
    afx_msg void OnRemove();
    afx_msg void OnSetDefault();
    afx_msg void OnSortColumn(UINT id);
    afx_msg void OnSortDirection(UINT id);
    afx_msg void OnView(UINT id);
    afx_msg void OnListDoubleClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnListItemChanged(NMHDR* notify, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateButtons();
    void MailboxesChanged();

    CMailboxStore& m_store;
    CManageMailboxList m_list;
    CViewBar m_toolbar;
    CMbxPasswordEdit m_password;
    CDialogAccelerator m_accelerator;
    int m_nSortColumn;
    long m_nView;
    CCryptString m_supervisorPassword;
};

class CMailboxSheet : public CPropertySheet
{
public:
    CMailboxSheet(LPCTSTR caption, CWnd* parent, UINT selectPage = 0);
    ~CMailboxSheet() override;

    BOOL OnInitDialog() override;

    // Moves the window to the saved position unless that would put its caption off screen.
    void RestoreWindowPosition();
    void SaveWindowPosition();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The OK button once it reads Close (Cancel disabled); NULL before.
    HWND CloseButton() const;
    void SetInstanceProperty();
    void RemoveInstanceProperty();

    CManageMailboxPage* m_pPage;
    CString m_strProperty;
    BOOL m_bPropertySet;
};
