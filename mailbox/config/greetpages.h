// The greeting pages of the mailbox configuration sheet and the voice notification options:
// each is the greeting recorder over one greeting of the store's edit record (the mailbox's own
// greeting, or the message played on a notification call), written back on OK.
#pragma once

#include <afxdlgs.h>

#include "greetaction.h"
#include "greetpage.h"
#include "mbxcfgpages.h"

class CMailboxStore;

// A greeting page over the edit record; a change the user makes enables Apply.
class CMailboxGreetingPageBase : public CGreetingPage
{
public:
    CMailboxGreetingPageBase(CMailboxStore& store, UINT templateId);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Refused when the page's OK could not write the record.
    BOOL OnApply() override;
    BOOL SaveRecord() { return m_writer.Save(); }

    CMailboxStore& m_store;

private:
    CMbxRecordWriter m_writer;
    BOOL m_bFilled = FALSE;
};

// The greeting of a fax-on-demand or data mailbox.
class CMailboxCfgGreetingPage : public CMailboxGreetingPageBase
{
public:
    explicit CMailboxCfgGreetingPage(CMailboxStore& store);

protected:
    void OnOK() override;
};

// The greeting of a voice/fax mailbox with what follows it.
class CMailboxCfgVoiceGreetingPage : public CMailboxGreetingPageBase
{
public:
    explicit CMailboxCfgVoiceGreetingPage(CMailboxStore& store);

    CGreetingActionGroup m_actions;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    afx_msg void OnActionChanged();
    DECLARE_MESSAGE_MAP()
};

// The message of a voice notification call and how often the call is retried.
class CVoiceNotifyOptionsGreetingPage : public CMailboxGreetingPageBase
{
public:
    explicit CVoiceNotifyOptionsGreetingPage(CMailboxStore& store);

    int m_retries;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Stores and writes the record at once, as the fax notification options do.
    void OnOK() override;
};

class CVoiceNotifyOptionsSheet : public CPropertySheet
{
public:
    CVoiceNotifyOptionsSheet(CMailboxStore& store, CWnd* parent);

    CVoiceNotifyOptionsGreetingPage m_page;
};
