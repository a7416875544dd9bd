// CAdvancedFax: the send-fax dialog. It edits a transaction in place (recipients typed or
// taken from the phone-book pane, cover page, attachments, schedule) and leaves it complete
// for submission when the user sends or saves; it never submits by itself. DoModal answers
// IDOK (sent or saved) or IDCANCEL.
#pragma once

#include <afxwin.h>

#include "coversheet.h"
#include "dropopen.h"
#include "filelistctrl.h"
#include "filteredit.h"
#include "pbpane.h"
#include "phonebook.h"
#include "transact.h"

// The widest texts a task record keeps for a recipient: a longer typed number or name is
// refused at entry rather than cut when the task is built.
enum { SEND_MAX_FAX_NUMBER = 30, SEND_MAX_FIRST_NAME = 25, SEND_MAX_LAST_NAME = 30 };

// What the send dialogs share.
// The preview of a cover page: renders page 1 of the cover data (recipient fields blanked)
// into a new preview document (the previous one, named in path, is removed) and starts the
// viewer on it. A failed rendering shows nothing.
void SendCoverPreview(CWnd* statusOwner, CCoverSheetData& cover, int pageSize, int resolution, int header,
                      const CTime& when, CString& path);
// The memo size check: TRUE to go on; Yes shows the preview (run by the caller) and stays.
BOOL SendMemoFits(CWnd* dialog, UINT memoID, const CString& caption, BOOL& previewWanted);
// The file dialog of a logo list's browse button; TRUE when a logo was chosen.
BOOL SendBrowseLogo(CWnd* parent, CLogoCombo& logo, UINT filterID, UINT titleID);

class CAdvancedFax : public CDialog
{
public:
    CAdvancedFax(CFaxTransaction* transaction, CWnd* parent, int editMode);
    ~CAdvancedFax() override;

    virtual void FinishSend();

    // The phone-book pane's commands (the pane's list box reaches them through its parent).
    void PaneAddContact();
    void PaneNewGroup();
    void PaneProperties();
    void PaneDelete(BOOL ask);
    void PaneSendTo();
    void PaneLoadList();
    void PaneUpdateButtons();
    // Saves the displayed phone book; 0 after a failure (shown unless silent).
    int PaneSave(BOOL silent);
    void PaneChanged();
    CPhoneFile& GetPhoneFile() { return m_PhoneFile; }
    int GetScheduleMode() const { return m_nScheduleMode; }
    BOOL IsPaneShown() const { return m_bPaneShown; }

    // Typed-recipient buffers: the caller may fill them before DoModal (the wizard's
    // hand-over); the first change of an edit then makes them the first row.
    CString m_strCompany;
    CString m_strName;
    CString m_strFaxNumber;
    CString m_strFirstName;
    CString m_strLastName;
    // Set by the wizard's "Fax avanzato": the dialog takes the wizard's place in front.
    int m_bFollowsWizard = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnEditSetFocus(UINT id);
    afx_msg void OnEditChange(UINT id);
    afx_msg void OnEditKillFocus(UINT id);
    afx_msg void OnRecipientChanged(NMHDR* hdr, LRESULT* result);
    afx_msg void OnNewRecipient();
    afx_msg void OnRemoveRecipients();
    afx_msg void OnPaneToggle();
    afx_msg void OnAttachments();
    afx_msg void OnSchedule();
    afx_msg void OnCoverCheck();
    afx_msg void OnLogoCommand();
    afx_msg void OnCoverTextChange();
    afx_msg void OnCoverKillFocus();
    afx_msg void OnPreview();
    afx_msg void OnCoverOptions();
    afx_msg void OnSaveToFile();
    afx_msg void OnHelpButton();
    afx_msg void OnPaneFiles();
    afx_msg void OnPaneFileChange();
    afx_msg void OnPaneSelChange();
    afx_msg void OnPaneDblClk();
    afx_msg void OnPaneAdd() { PaneAddContact(); }
    afx_msg void OnPaneNewGroup() { PaneNewGroup(); }
    afx_msg void OnPaneProperties() { PaneProperties(); }
    afx_msg void OnPaneDelete() { PaneDelete(TRUE); }
    afx_msg void OnPaneSendTo() { PaneSendTo(); }
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void InsertRecipientRow(CRecipientItem* item, int index);
    CRecipientItem* RowItem(int row) const;
    CPhoneEntryItem* RowContact(int row) const;
    BOOL IsEmptyRow(int row) const;
    CRecipientItem* AddEmptyContact();
    void FillEdits(CPhoneEntryItem* entry);
    void ApplyEdits(UINT changed);
    void EnableRemove();
    void RemoveRows();
    void ApplyCover();
    void CoverCheckRule();
    void RefreshCoverFromControls();
    BOOL CheckMemoSize();
    void SaveColumnWidths();
    void SetPaneShown(BOOL shown);
    void PaneOpen(const char* path, BOOL report);
    void PaneReload();
    BOOL SendOrSave(int fileOnly);
    BOOL AskSaveAs();
    // A name too long for a task record: the previous text comes back and the user is told.
    BOOL RefuseLongName();

    CButton m_PaneAdd;
    CButton m_PaneProperties;
    CButton m_PaneDelete;
    CButton m_PaneToggle;
    CEdit m_SubjectEdit;
    CFilterEdit m_FaxEdit;
    CFileListCtrl m_RecipientList;
    int m_bInitialized;
    CLogoCombo m_Logo;
    CMultiLineEdit m_Memo;
    CDropOpenListEx m_PaneFiles;
    CPhoneBookListBox m_PaneList;
    int m_bPaneShown;
    int m_nScheduleMode;
    int m_bEditMode;
    CFaxTransaction* m_pTransaction;
    UINT_PTR m_nTimer;
    long m_lPhoneBookStamp;
    int m_nPageSize;
    int m_nResolution;
    int m_bHeader;
    CPathString m_strPreviewPath;
    CCoverSheetData m_Cover;
    CPhoneFile m_PhoneFile;
    CMapWordToPtr m_Remembered;
    int m_nRowState;   // 1 no row yet, 0 editing the selected row, 2 the program fills the edits
    CString m_strAcceptedName;   // the last name text that fitted a task record
};
