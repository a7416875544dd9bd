// The after-greeting action of a voice/fax mailbox.
#include "greetaction.h"

#include "mbxcfgres.h"
#include "mbxstore.h"
#include "resource.h"

namespace {

// Binds two combo boxes to the after-greeting action and the transfer mailbox of the edit record.
// The constructor reads both values, Attach shows them, OnActionChanged carries the user's choice
// into the members and Store writes them back. Exchange runs OnActionChanged again on saving,
// since that is where the chosen mailbox is read. The position of a text in this table is the
// number of its action.
const UINT kActionTexts[] = {IDS_ACTION_TAKE_MESSAGE, IDS_ACTION_RECEIVE_FAX, IDS_ACTION_HANG_UP,
                             IDS_ACTION_TRANSFER};
const int kActions = (int)(sizeof kActionTexts / sizeof kActionTexts[0]);

}  // namespace

CGreetingActionGroup::CGreetingActionGroup(CMailboxStore& store)
    : m_action((int)store.GetEditAfterGreetingAction()),
      m_transfer((uint32_t)store.GetEditTransferMailbox()), m_store(store)
{
}

BOOL CGreetingActionGroup::Attach(CWnd* page)
{
    m_page = page;
    m_actions = (CComboBox*)page->GetDlgItem(IDC_CFG_AFTER_GREETING);
    if (!m_actions || !m_mailboxes.SubclassDlgItem(IDC_CFG_TRANSFER_MAILBOX, page))
        return FALSE;
    // InsertString with -1 appends without sorting, so entry 3 stays the transfer whatever the
    // box's style.
    for (UINT id : kActionTexts) {
        CString text;
        text.LoadString(id);
        m_actions->InsertString(-1, text);
    }
    if (m_action >= 0 && m_action < kActions) {
        m_actions->SetCurSel(m_action);
    } else {
        CString text, caption;
        text.LoadString(IDS_ACTION_INVALID);
        caption.LoadString(IDS_CFG_ERROR_CAPTION);
        page->MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
    }
    m_mailboxes.Fill(m_store);
    if (m_action == MBX_ACTION_TRANSFER)
        m_mailboxes.SelectMailbox(m_transfer);
    else
        m_mailboxes.EnableWindow(FALSE);
    return TRUE;
}

void CGreetingActionGroup::OnActionChanged()
{
    // A call before Attach leaves the members as they were read.
    if (!m_actions)
        return;
    int selected = m_actions->GetCurSel();
    // Without a selection GetCurSel gives -1 and the stored action stays, even one out of range
    // such as 7; the transfer mailbox is still cleared below.
    if (selected >= 0)
        m_action = selected;
    if (selected == MBX_ACTION_TRANSFER) {
        m_mailboxes.EnableWindow(TRUE);
        if (m_mailboxes.GetCurSel() < 0)
            m_mailboxes.SetCurSel(0);
        m_transfer = m_mailboxes.GetMailbox();
    } else {
        m_transfer = 0;
        m_mailboxes.SetCurSel(-1);
        m_mailboxes.EnableWindow(FALSE);
    }
}

void CGreetingActionGroup::Exchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate)
        OnActionChanged();
}

void CGreetingActionGroup::Store()
{
    m_store.SetEditAfterGreetingAction(m_action);
    m_store.SetEditTransferMailbox((long)m_transfer);
}
