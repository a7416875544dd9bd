// The contact and group dialogs: thin modal dialogs that hold the controls and ask their
// parent, the phone-book dialog, to fill them and to validate, store and save what the
// user typed (messages WM_PB_FILL_CONTACT ... WM_PB_STORE_GROUP). They never touch the
// phone file themselves.
#pragma once

#include <afxwin.h>

#include <datalist.h>
#include <filteredit.h>

class CPhoneEntryItem;

class CContactDialog : public CDialog
{
public:
    enum { modeEdit = 0, modeNew = 1 };

    CContactDialog(int mode, CWnd* parent);
    int GetMode() const { return m_nMode; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    int m_nMode;
    CFilterEdit m_FaxNumber;
    CMultiLineEdit m_Comments;
};

class CGroupDialog : public CDialog
{
public:
    enum { modeEdit = 0, modeNew = 1 };

    CGroupDialog(int mode, CWnd* parent);
    int GetMode() const { return m_nMode; }

    // The parent fills the lists with the phone book's entries (not owned by the lists).
    CDataListBox& GetEntries() { return m_Entries; }
    CDataListBox& GetMembers() { return m_Members; }
    // An entry that cannot be a member (no fax number) goes to the entries list disabled.
    static void AddEntry(CDataListBox& list, CPhoneEntryItem* entry, BOOL disableWithoutFax);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnNameChange();
    afx_msg void OnListSelChange();
    afx_msg void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateButtons();
    void Move(CDataListBox& from, CDataListBox& to, BOOL toMembers);

    int m_nMode;
    CDataListBox m_Entries;
    CDataListBox m_Members;
};
