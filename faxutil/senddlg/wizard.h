// The send wizard: recipients, cover page, attachments and schedule on four pages. Like the
// send-fax dialog it edits a transaction and leaves it complete after Finish; "&Fax avanzato"
// ends it with IDC_ADVANCED and the recipient typed on the first page for the send-fax
// dialog.
#pragma once

#include <afxdlgs.h>

#include "bmbutton.h"
#include "coversheet.h"
#include "datalist.h"
#include "dropopen.h"
#include "filelistctrl.h"
#include "filteredit.h"
#include "spinedit.h"
#include "transact.h"

class CWizardFaxSendDialog1;

// The recipients of the first page; the horizontal extent follows the widest text.
class CRecipientListBox : public CDataListBox
{
public:
    CRecipientListBox() : m_nWidest(0), m_nPreviousWidest(0) {}
    int AddRecipient(CRecipientItem* item);
    void RemoveAt(int index);

protected:
    int Measure(CRecipientItem* item);
    int m_nWidest;
    int m_nPreviousWidest;
};

class CWizardRecipientPage : public CPropertyPage
{
public:
    CWizardRecipientPage();
    CWizardFaxSendDialog1* Sheet() const { return reinterpret_cast<CWizardFaxSendDialog1*>(GetParent()); }
    // Adds the typed recipient unless the transaction already holds the same one; the
    // typed fields are emptied either way. 1 when one was added.
    int AddTyped();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    afx_msg void OnEditChange();
    afx_msg void OnEditKillFocus();
    afx_msg void OnSelChange();
    afx_msg void OnPhoneBook();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    DECLARE_MESSAGE_MAP()

    void UpdateButtons();

    CRecipientListBox m_List;
    CBMButton m_PhoneBookButton;
    CBMButton m_AddButton;
    CFilterEdit m_FaxEdit;
};

class CWizardCoversheetPage : public CPropertyPage
{
public:
    CWizardCoversheetPage();
    ~CWizardCoversheetPage() override;
    CWizardFaxSendDialog1* Sheet() const { return reinterpret_cast<CWizardFaxSendDialog1*>(GetParent()); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    afx_msg void OnCoverCheck();
    afx_msg void OnTextChange();
    afx_msg void OnTextKillFocus();
    afx_msg void OnLogoChange();
    afx_msg void OnLogoBrowse();
    afx_msg void OnPreview();
    DECLARE_MESSAGE_MAP()

    void Refresh();
    void RemovePreview();

    int m_nPageSize;
    int m_nResolution;
    int m_bHeader;
    CMultiLineEdit m_Memo;
    CLogoCombo m_Logo;
    CCoverSheetData m_Cover;
    CString m_strPreviewPath;
    int m_bReady;
};

// The open dialog of the attachments page, with its send-as-data box.
class CDataFileOpenDialog : public CFileDialog
{
public:
    CDataFileOpenDialog(const char* filter, CWnd* parent);
    ~CDataFileOpenDialog() override;
    int m_bSendAsData;

protected:
    void OnFileNameChange() override;
    BOOL OnFileNameOK() override;
    char* m_pNames;
};

class CWizardAttachingFilePage : public CPropertyPage
{
public:
    CWizardAttachingFilePage();
    CWizardFaxSendDialog1* Sheet() const { return reinterpret_cast<CWizardFaxSendDialog1*>(GetParent()); }

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    afx_msg void OnAdd();
    afx_msg void OnOpen();
    afx_msg void OnRemove();
    afx_msg void OnItemChanged(NMHDR* hdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    void UpdateButtons();
    void AddRow(CAttachmentItem* item);

    CFileListCtrl m_ListCtrl;
    CAttachmentList m_List;
    int m_bSendAsData;
    int m_nPageSize;
    int m_nResolution;
    int m_nOrientation;
};

class CWizardSchedulingPage : public CPropertyPage
{
public:
    CWizardSchedulingPage();
    CWizardFaxSendDialog1* Sheet() const { return reinterpret_cast<CWizardFaxSendDialog1*>(GetParent()); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnWizardFinish() override;
    afx_msg void OnRadio(UINT id);
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void RadioStep();
    void KeepCurrent();
    void Select(UINT id);
};

class CWizardFaxSendDialog1 : public CPropertySheet
{
public:
    CWizardFaxSendDialog1(CFaxTransaction* transaction, CWnd* parent, int editFlag);
    ~CWizardFaxSendDialog1() override;

    BOOL OnInitDialog() override;
    // Shows or hides the "&Fax avanzato" button of the button row.
    void ShowAdvanced(BOOL show);
    BOOL HasTyped() const
    {
        return !m_strCompany.IsEmpty() || !m_strLastName.IsEmpty() || !m_strFirstName.IsEmpty() || !m_strFaxNumber.IsEmpty();
    }

    CWizardRecipientPage m_RecipientPage;
    CWizardCoversheetPage m_CoverPage;
    CWizardAttachingFilePage m_AttachPage;
    CWizardSchedulingPage m_SchedulePage;
    int m_bEditFlag;
    CTime m_SendTime;
    CString m_strCompany;
    CString m_strLastName;
    CString m_strFirstName;
    CString m_strFaxNumber;
    int m_nScheduleMode;
    CTimeEdit m_TimeEdit;
    CDateEdit m_DateEdit;
    CFaxTransaction* m_pTransaction;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CButton m_Advanced;
    CFont m_AdvancedFont;
};
