// The phone-book dialog: the entries and groups of one phone book of the data folder in a
// five-column list, as a browser and editor or as a recipient picker. It switches, creates,
// opens, saves and deletes phone-book files, opens the contact and group dialogs and
// stores what they send back, and hands the exchange commands (text files, clipboard,
// printing, About) to its CPhoneBookExchange. Every change bumps the shared counter; a
// one-second timer re-reads the phone book when the counter moved.
#pragma once

#include <afxwin.h>

#include <dlgaccel.h>
#include <dropopen.h>
#include <phonebook.h>

#include "pbexchange.h"
#include "pblist.h"
#include "vlpbui.h"

// Messages from the contact and group dialogs: wParam their mode (1 new, 0 edit), lParam
// the dialog.
#define WM_PB_FILL_CONTACT (WM_USER + 1000)
#define WM_PB_STORE_CONTACT (WM_USER + 1001)
#define WM_PB_FILL_GROUP (WM_USER + 1002)
#define WM_PB_STORE_GROUP (WM_USER + 1003)

#define PBUI_KEY_PLACEMENT "PhoneBookUI\\MainWindow\\Placement"

class CPhoneBookDialog : public CDialog, public IPhoneBookHost
{
public:
    // selection null: browser mode. In picker mode the phone file goes into the selection
    // record at once.
    CPhoneBookDialog(PHONE_BOOK_SELECTION_DATA* selection, CWnd* parent);
    ~CPhoneBookDialog() override;

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    BOOL IsPicker() const { return m_pSelection != NULL; }
    CPhoneBookList& GetList() { return m_List; }

    // IPhoneBookHost
    CWnd* GetHostWnd() override { return this; }
    CPhoneFile* GetPhoneFile() override { return m_pPhoneFile; }
    void GetListRecords(CPtrArray& records, BOOL selectedOnly) override;
    BOOL HasSelection() override;
    int GetTextFormat() override { return m_List.GetTextFormat(); }
    BOOL SavePhoneBook() override;
    void DeleteSelectedRecords() override;
    void RefillList() override;
    void BumpChangeCounter() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnInitMenu(CMenu* menu);
    afx_msg LRESULT OnFillContact(WPARAM mode, LPARAM dialog);
    afx_msg LRESULT OnStoreContact(WPARAM mode, LPARAM dialog);
    afx_msg LRESULT OnFillGroup(WPARAM mode, LPARAM dialog);
    afx_msg LRESULT OnStoreGroup(WPARAM mode, LPARAM dialog);
    afx_msg LRESULT OnRenderFormat(WPARAM format, LPARAM);
    afx_msg LRESULT OnRenderAllFormats(WPARAM, LPARAM);
    afx_msg LRESULT OnDestroyClipboard(WPARAM, LPARAM);

    afx_msg void OnNewContact();
    afx_msg void OnNewGroup();
    afx_msg void OnProperties();
    afx_msg void OnDeleteRecords();
    afx_msg void OnSelectAll();
    afx_msg void OnDisplay(UINT id);
    afx_msg void OnSortKey(UINT id);
    afx_msg void OnSortDirection(UINT id);
    afx_msg void OnFileOpen();
    afx_msg void OnFileNew();
    afx_msg void OnFileSaveAs();
    afx_msg void OnFileDelete();
    afx_msg void OnExchange(UINT id);
    afx_msg void OnHelpTopics();
    afx_msg void OnChooserChange();
    afx_msg void OnListSelChange();
    afx_msg void OnListDblClk();
    DECLARE_MESSAGE_MAP()

private:
    // While a window of the dialog's own runs (a contact or group dialog, a file dialog, a
    // question, an exchange command), the timer does not replace the record set: that
    // window may hold records of it.
    class CHoldReload
    {
    public:
        explicit CHoldReload(CPhoneBookDialog& dialog) : m_dialog(dialog) { ++m_dialog.m_nHoldReload; }
        ~CHoldReload() { --m_dialog.m_nHoldReload; }

    private:
        CPhoneBookDialog& m_dialog;
    };

    void FillList();
    void Layout();
    void UpdateButtons();
    void RestorePlacement();
    void StorePlacement();
    void SetInstanceProperty();
    void RemoveInstanceProperty();
    // Re-reads the phone book selected in the chooser; FALSE when it could not be read.
    BOOL Reopen();
    // Opens the phone book at path as the dialog's own. When it cannot be opened the dialog
    // keeps the one it shows, the chooser names that one again, and the user is told (with
    // sayWhy, that the file is not a phone book when it is none); when it was read from a
    // damaged file, the user is told how much of it could be read. The messages call the
    // book name. FALSE when it was not opened.
    BOOL OpenChosen(const CString& path, const CString& name, BOOL sayWhy);
    // Saves to the own path, or asks for one when the record set is not valid yet; shows
    // nothing. *cancelled tells a cancelled file dialog from a failure.
    BOOL SaveQuietly(BOOL* cancelled = NULL);
    // The file dialog of the phone-book commands; FALSE when cancelled.
    BOOL AskPath(BOOL open, UINT titleID, DWORD flags, CString& path);
    void DeleteRows(const std::vector<int>& rows);
    // A record of the first selected row, or null.
    CPhoneRecordItem* FirstSelectedRecord();
    // Shows a message box with a text (and caption) of the library.
    int Message(UINT textID, UINT captionID, UINT type);
    void RunContactDialog(int mode);
    void RunGroupDialog(int mode);
    // The contact or group dialog that is running, when lParam names it; else null.
    CWnd* ChildFromParam(LPARAM dialog) const;
    int FirstNameFirstKey() const;

    PHONE_BOOK_SELECTION_DATA* m_pSelection;
    CPhoneFile* m_pPhoneFile;
    CButton m_OK, m_Cancel, m_New, m_Properties, m_Delete;
    CStatic m_Label;
    CDropOpenListEx m_Chooser;
    CPhoneBookList m_List;
    CString m_strTitle;
    CDialogAccelerator m_Accelerator;
    HICON m_hSmallIcon;
    HICON m_hLargeIcon;
    UINT_PTR m_nTimer;
    long m_nLastCount;
    CPhoneBookExchange m_Exchange;
    CString m_strProperty;
    BOOL m_bPropertySet;
    int m_nHoldReload;
    CWnd* m_pChild;   // the contact or group dialog that is running
};
