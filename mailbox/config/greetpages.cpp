// Greeting pages of the mailbox configuration sheet and the voice notification options.
#include "greetpages.h"

#include "cfgpath.h"
#include "greetres.h"
#include "mbxcfgpages.h"
#include "mbxcfgres.h"
#include "mbxstore.h"
#include "resource.h"

namespace {
// Pages that edit a greeting through the store's edit record: the constructors copy the record's
// values into the fields, and OnOK copies them back, writes the record and then calls the base.
// OnOK returns nothing, so a failed write is remembered by the page's writer and makes OnApply
// answer FALSE. The base class also marks a page modified when the user changes a control, and
// CVoiceNotifyOptionsSheet shows the notification page in a sheet of its own.
const int kMaxRetries = 8;
}  // namespace

// ---- CMailboxGreetingPageBase -------------------------------------------------------------

CMailboxGreetingPageBase::CMailboxGreetingPageBase(CMailboxStore& store, UINT templateId)
    : CGreetingPage(templateId), m_store(store), m_writer(store)
{
}

BOOL CMailboxGreetingPageBase::OnApply()
{
    return m_writer.Applied(this, [this] { return CGreetingPage::OnApply(); });
}

BOOL CMailboxGreetingPageBase::OnInitDialog()
{
    // Filling the controls sends the same change notifications as typing, so they are ignored
    // until the base has finished.
    m_bFilled = FALSE;
    BOOL result = CGreetingPage::OnInitDialog();
    m_bFilled = TRUE;
    return result;
}

BOOL CMailboxGreetingPageBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // lParam is 0 for menu and accelerator commands, which come from no control.
    if (m_bFilled && lParam != 0 && MbxIsValueChange((HWND)lParam, HIWORD(wParam)))
        SetModified(TRUE);
    return CGreetingPage::OnCommand(wParam, lParam);
}

// ---- CMailboxCfgGreetingPage --------------------------------------------------------------

CMailboxCfgGreetingPage::CMailboxCfgGreetingPage(CMailboxStore& store)
    : CMailboxGreetingPageBase(store, IDD_MBXCFG_GREETING)
{
    m_bPlayGreeting = store.GetEditPlayGreeting() ? 1 : 0;
    // A bare name gains the data folder here, and OnOK puts the path in that form, not the bare
    // name, into the record.
    m_strGreetingPath = MbxInDataFolder(store.GetEditGreetingFile());
}

void CMailboxCfgGreetingPage::OnOK()
{
    m_store.SetEditPlayGreeting(m_bPlayGreeting);
    m_store.SetEditGreetingFile(m_strGreetingPath);
    SaveRecord();
    CMailboxGreetingPageBase::OnOK();
}

// ---- CMailboxCfgVoiceGreetingPage ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CMailboxCfgVoiceGreetingPage, CMailboxGreetingPageBase)
    ON_CBN_SELCHANGE(IDC_CFG_AFTER_GREETING, OnActionChanged)
END_MESSAGE_MAP()

CMailboxCfgVoiceGreetingPage::CMailboxCfgVoiceGreetingPage(CMailboxStore& store)
    : CMailboxGreetingPageBase(store, IDD_MBXCFG_VOICE_GREETING), m_actions(store)
{
    m_bPlayGreeting = store.GetEditPlayGreeting() ? 1 : 0;
    m_strGreetingPath = MbxInDataFolder(store.GetEditGreetingFile());
}

BOOL CMailboxCfgVoiceGreetingPage::OnInitDialog()
{
    BOOL result = CMailboxGreetingPageBase::OnInitDialog();
    // Selecting the stored action here does not enable Apply, although m_bFilled is already set:
    // SetCurSel sends no CBN_SELCHANGE.
    m_actions.Attach(this);
    return result;
}

void CMailboxCfgVoiceGreetingPage::DoDataExchange(CDataExchange* pDX)
{
    CMailboxGreetingPageBase::DoDataExchange(pDX);
    m_actions.Exchange(pDX);
}

void CMailboxCfgVoiceGreetingPage::OnActionChanged() { m_actions.OnActionChanged(); }

void CMailboxCfgVoiceGreetingPage::OnOK()
{
    m_store.SetEditPlayGreeting(m_bPlayGreeting);
    m_store.SetEditGreetingFile(m_strGreetingPath);
    // The action has to be in the edit record before SaveRecord writes it.
    m_actions.Store();
    SaveRecord();
    CMailboxGreetingPageBase::OnOK();
}

// ---- Voice notification options -----------------------------------------------------------

CVoiceNotifyOptionsGreetingPage::CVoiceNotifyOptionsGreetingPage(CMailboxStore& store)
    : CMailboxGreetingPageBase(store, IDD_VOICE_NOTIFY_GREETING)
{
    m_bPlayGreeting = store.GetEditNotifyVoicePlayGreeting() ? 1 : 0;
    m_strGreetingPath = MbxInDataFolder(store.GetEditNotifyVoiceGreetingFile());
    long retries = store.GetEditNotifyVoiceRetries();
    // A negative count, such as -1, becomes 0, the lower end of the range checked in
    // DoDataExchange.
    m_retries = retries < 0 ? 0 : (int)retries;
}

BOOL CVoiceNotifyOptionsGreetingPage::OnInitDialog()
{
    BOOL result = CMailboxGreetingPageBase::OnInitDialog();
    if (CWnd* spin = GetDlgItem(IDC_VOICEOPT_RETRIES_SPIN))
        spin->SendMessage(UDM_SETRANGE32, 0, kMaxRetries);
    return result;
}

void CVoiceNotifyOptionsGreetingPage::DoDataExchange(CDataExchange* pDX)
{
    CMailboxGreetingPageBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VOICEOPT_RETRIES, m_retries);
    DDV_MinMaxInt(pDX, m_retries, 0, kMaxRetries);
}

void CVoiceNotifyOptionsGreetingPage::OnOK()
{
    m_store.SetEditNotifyVoicePlayGreeting(m_bPlayGreeting);
    m_store.SetEditNotifyVoiceGreetingFile(m_strGreetingPath);
    m_store.SetEditNotifyVoiceRetries(m_retries);
    SaveRecord();
    CMailboxGreetingPageBase::OnOK();
}

CVoiceNotifyOptionsSheet::CVoiceNotifyOptionsSheet(CMailboxStore& store, CWnd* parent)
    : CPropertySheet(IDS_VOICE_NOTIFY_OPTIONS, parent), m_page(store)
{
    // AddPage keeps the pointer; the page is a member and so lives as long as the sheet.
    AddPage(&m_page);
}
