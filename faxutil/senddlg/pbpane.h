// The phone-book pane of the send-fax dialog: its list box (with the phone book's private
// clipboard format), and its contact and group dialogs.
#pragma once

#include <afxwin.h>

#include "datalist.h"
#include "filteredit.h"
#include "phonebook.h"

class CAdvancedFax;

// The change counter of the phone books, shared with the phone-book dialog library: 1 when
// it moved since *stamp (which then takes the new value).
BOOL SendPhoneBookHasChanged(long* stamp);
// Every change a program saves moves it on.
void SendPhoneBookChanged();

class CPhoneBookListBox : public CDataListBox
{
public:
    CPhoneBookListBox();
    ~CPhoneBookListBox() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SelectAll();
    // Copies the selected contacts to the clipboard (a text at once, the private block on
    // request). 0 when nothing was placed.
    int Copy();
    void Cut();
    // Pastes the private block's contacts into the pane's phone book.
    void Paste();
    BOOL CanPaste() const;
    UINT GetClipboardFormat() const { return m_nFormat; }
    CPhoneRecordItem* GetRecord(int index) { return reinterpret_cast<CPhoneRecordItem*>(GetItem(index)); }

protected:
    CAdvancedFax* Owner() const;
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    // Shift+F10 and the menu key: the menu at the caret's record.
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    void ShowMenu(CPoint client, BOOL outside);
    afx_msg LRESULT OnRenderFormat(WPARAM format, LPARAM);
    afx_msg LRESULT OnRenderAllFormats(WPARAM, LPARAM);
    afx_msg LRESULT OnDestroyClipboard(WPARAM, LPARAM);
    afx_msg void OnDestroy();
    afx_msg BOOL OnListCommand(UINT id);
    DECLARE_MESSAGE_MAP()

    void RenderPending();
    void FreePending();

    HACCEL m_hAccel;
    UINT m_nFormat;
    unsigned char* m_pPending;   // the block offered to the clipboard and not yet rendered
    uint32_t m_nPendingSize;
};

class CSendContactDialog : public CDialog
{
public:
    CSendContactDialog(int isNew, CPhoneEntryItem* contact, CPhoneFile* file, CWnd* parent);

    CString m_strFirstName, m_strLastName, m_strCompany, m_strVoice, m_strFax, m_strComments;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

    int m_bNew;
    CPhoneEntryItem* m_pContact;
    CPhoneFile* m_pFile;
    CFilterEdit m_FaxEdit;
    CMultiLineEdit m_CommentsEdit;
};

class CSendGroupDialog : public CDialog
{
public:
    CSendGroupDialog(int isNew, CPhoneGroupItem* group, CPhoneFile* file, CWnd* parent);

    CString m_strName, m_strComments;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnSelChange();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

    void UpdateButtons();
    void Move(CDataListBox& from, CDataListBox& to, BOOL toEntries);

    int m_bNew;
    CPhoneGroupItem* m_pGroup;
    CPhoneFile* m_pFile;
    CDataListBox m_Entries;
    CDataListBox m_Members;
    CMultiLineEdit m_CommentsEdit;
};
