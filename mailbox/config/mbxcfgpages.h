// The pages of the mailbox configuration sheet that edit a mailbox's own settings: the
// general pages of voice/fax and data mailboxes and the notification page. Each page copies
// its fields from the store's edit record when it is constructed and, when the sheet's OK or
// Apply reaches it, copies them back and writes the whole record.
#pragma once

#include <afxdlgs.h>

#include "digitedit.h"
#include "filteredit.h"

class CMailboxStore;

// Whether a notification from a control is a change of the value it shows (typing, a check
// box or radio button, a new selection in a list or combo box), which enables Apply.
BOOL MbxIsValueChange(HWND control, UINT code);

// The writes of the edit record that a page's OK makes. A write that failed (the database
// busy, its disk full, the mailbox gone) is told to the user, owned by the window that asked,
// and the page's Apply is refused, so that the sheet stays open with what the user chose.
class CMbxRecordWriter
{
public:
    explicit CMbxRecordWriter(CMailboxStore& store) : m_store(store) {}

    // Writes the edit record back (the sheet edits an existing mailbox).
    BOOL Save();
    // Runs the framework's Apply (which calls the page's OK) and answers its result; FALSE,
    // once the user has been told, when a write of it failed.
    template <class Apply> BOOL Applied(CWnd* owner, Apply apply)
    {
        m_failed = FALSE;
        const BOOL applied = apply();
        if (!m_failed)
            return applied;
        Tell(owner);
        return FALSE;
    }
    // Tells the user why the last write failed.
    void Tell(CWnd* owner) const;

private:
    CMailboxStore& m_store;
    BOOL m_failed = FALSE;
};

// A page over the store's edit record.
class CMailboxCfgPage : public CPropertyPage
{
public:
    CMailboxCfgPage(CMailboxStore& store, UINT templateId);

protected:
    // Writes the edit record back (the sheet edits an existing mailbox).
    BOOL SaveRecord() { return m_writer.Save(); }

    BOOL OnInitDialog() override;
    // Refused when the page's OK could not write the record.
    BOOL OnApply() override;
    // Every change the user makes to a control (typing, a check box or radio button, a new
    // selection in a list or combo box) marks the page modified, which enables Apply.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CMailboxStore& m_store;

private:
    CMbxRecordWriter m_writer;
    BOOL m_bFilled = FALSE;  // the controls show the record: changes from now on are the user's
};

class CMailboxCfgVoiceGeneralPage : public CMailboxCfgPage
{
public:
    explicit CMailboxCfgVoiceGeneralPage(CMailboxStore& store);

    CString m_name;
    // The mailbox's password, kept apart from its edit, which shows only a placeholder.
    CString m_password;
    int m_detectFaxCalls;
    int m_logCallsWithoutMessage;
    int m_maxMessageLength;
    int m_discardShortMessages;
    int m_minMessageLength;
    int m_askRemoteOnly;
    int m_reportReceiveTime;
    int m_reportSenderId;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CMbxPasswordEdit m_passwordEdit;
};

class CMailboxCfgDataGeneralPage : public CMailboxCfgPage
{
public:
    explicit CMailboxCfgDataGeneralPage(CMailboxStore& store);

    // The selected program type (0 data, 1 video-based, 2 TDD), -1 for none.
    int m_programType;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CMailboxCfgNotifyPage : public CMailboxCfgPage
{
public:
    explicit CMailboxCfgNotifyPage(CMailboxStore& store);

    int m_faxEnabled;
    CString m_faxNumber;
    int m_voiceEnabled;
    CString m_voiceNumber;
    int m_pagerEnabled;
    CString m_pagerNumber;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    afx_msg void OnFaxOptions();
    afx_msg void OnVoiceOptions();
    afx_msg void OnPagerOptions();
    DECLARE_MESSAGE_MAP()
};
