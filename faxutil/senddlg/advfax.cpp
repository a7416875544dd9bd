/*
 * Runs the dialog that composes a new fax or edits an existing one, working directly on the
 * caller's transaction. The three recipient edits show the selected row's contact, and typing goes
 * straight into it; m_nRowState tells typing from texts the code writes itself. Cover data pass
 * through the working copy m_Cover, which ApplyCover copies to the transaction. Send and save meet
 * in SendOrSave, and FinishSend then settles schedule, polling, logo and dialling before it closes
 * the dialog. OnInitDialog must reach its end before column widths and cover text changes are
 * taken over.
 */
#include "advfax.h"

#include <afxdlgs.h>

#include "attachdlg.h"
#include "coverdoc.h"
#include "faxfile.h"
#include "printjob.h"
#include "scheddlg.h"
#include "senddlgres.h"
#include "sendtext.h"
#include "shellstate.h"
#include "utilshell.h"
#include <cfgids.h>
#include <fapirec.h>
#include <vlpcfg.h>

namespace {

const char kStateKey[] = "Utility\\AdvancedFax";
const char kWidthsKey[] = "Utility\\RecipientList\\Widths";
// The timer's ID. That the interval passed to SetTimer is also 1000 (milliseconds) is a
// coincidence of values: either can change without the other.
const UINT kPhoneBookTimer = 1000;

}  // namespace

// The range entries need IDC_COMPANY to be no greater than IDC_NAME, and a control whose ID lies
// between them would reach the same handlers. The fax number has entries of its own, as a range of
// one ID.
BEGIN_MESSAGE_MAP(CAdvancedFax, CDialog)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_FAX_NUMBER, IDC_FAX_NUMBER, OnEditSetFocus)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_COMPANY, IDC_NAME, OnEditSetFocus)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_FAX_NUMBER, IDC_FAX_NUMBER, OnEditChange)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_COMPANY, IDC_NAME, OnEditChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_FAX_NUMBER, IDC_FAX_NUMBER, OnEditKillFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_COMPANY, IDC_NAME, OnEditKillFocus)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_RECIPIENT_LIST, OnRecipientChanged)
    ON_BN_CLICKED(IDC_NEW_RECIPIENT, OnNewRecipient)
    ON_BN_CLICKED(IDC_REMOVE, OnRemoveRecipients)
    ON_BN_CLICKED(IDC_PANE_TOGGLE, OnPaneToggle)
    ON_BN_CLICKED(IDC_ATTACHMENTS, OnAttachments)
    ON_BN_CLICKED(IDC_SCHEDULE, OnSchedule)
    ON_BN_CLICKED(IDC_COVER_CHECK, OnCoverCheck)
    ON_BN_CLICKED(IDC_LOGO, OnLogoCommand)
    ON_EN_CHANGE(IDC_SUBJECT, OnCoverTextChange)
    ON_EN_CHANGE(IDC_MEMO, OnCoverTextChange)
    ON_EN_KILLFOCUS(IDC_SUBJECT, OnCoverKillFocus)
    ON_EN_KILLFOCUS(IDC_MEMO, OnCoverKillFocus)
    ON_CBN_KILLFOCUS(IDC_LOGO, OnCoverKillFocus)
    ON_BN_CLICKED(IDC_PREVIEW, OnPreview)
    ON_BN_CLICKED(IDC_OPTIONS, OnCoverOptions)
    ON_BN_CLICKED(IDC_SAVE_TO_FILE, OnSaveToFile)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
    ON_BN_CLICKED(IDC_PB_FILES, OnPaneFiles)
    ON_CBN_SELCHANGE(IDC_PB_FILES, OnPaneFileChange)
    ON_LBN_SELCHANGE(IDC_PB_LIST, OnPaneSelChange)
    ON_LBN_DBLCLK(IDC_PB_LIST, OnPaneDblClk)
    ON_BN_CLICKED(IDC_PB_ADD, OnPaneAdd)
    ON_COMMAND(IDC_PB_NEW_GROUP, OnPaneNewGroup)
    ON_BN_CLICKED(IDC_PB_PROPERTIES, OnPaneProperties)
    ON_BN_CLICKED(IDC_PB_DELETE, OnPaneDelete)
    ON_COMMAND(IDC_PB_SEND_TO, OnPaneSendTo)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAdvancedFax::CAdvancedFax(CFaxTransaction* transaction, CWnd* parent, int editMode)
    : CDialog(IDD_ADVANCED_FAX, parent), m_PaneFiles(FALSE, ".PBK"), m_bInitialized(0), m_bPaneShown(0),
      m_nScheduleMode(0), m_bEditMode(editMode ? 1 : 0), m_pTransaction(transaction), m_nTimer(0),
      m_lPhoneBookStamp(0), m_Remembered(10), m_nRowState(1)
{
    // m_nScheduleMode is 0 for sending now, 1 for a set time, 2 for manual dialling and 3 for
    // hold; FinishSend turns it back into the transaction's flags and time. The transaction is
    // changed in place while the dialog is open, so leaving by Cancel does not by itself undo the
    // recipient changes made so far.
    if (!m_bEditMode) {
        m_nScheduleMode = 0;
        m_pTransaction->m_SendTime = CTime::GetCurrentTime();
        m_pTransaction->m_bDialAsTyped = GetConfigOption(CFG_DIAL_AS_TYPED, 0) ? 1 : 0;
    } else {
        uint8_t status = 0;
        // The task block is read as a FAPI_TASK only if it is there and large enough to hold one.
        // Otherwise status stays 0, and the mode comes from the hold, manual-dial and recipient
        // tests alone.
        if (m_pTransaction->m_pTask != nullptr && m_pTransaction->m_dwTaskSize >= sizeof(FAPI_TASK))
            status = reinterpret_cast<const FAPI_TASK*>(m_pTransaction->m_pTask)->Status;
        // The order of the tests decides: a task with a handle above 0 and one of these two
        // statuses starts as mode 0, even if it is also on hold. Hold in turn wins over manual
        // dialling, and a set time is assumed only when there is at least one recipient.
        if (m_pTransaction->m_nTaskHandle > 0 && (status == 7 || status == 4))
            m_nScheduleMode = 0;
        else if (m_pTransaction->IsOnHold())
            m_nScheduleMode = 3;
        else if (m_pTransaction->NeedsManualDial())
            m_nScheduleMode = 2;
        else if (m_pTransaction->m_Recipients.CountEntries() > 0)
            m_nScheduleMode = 1;
        else
            m_nScheduleMode = 0;
    }
    m_nPageSize = (int)GetConfigOption(CFG_PAGE_SIZE, 0);
    m_nResolution = (int)GetConfigOption(CFG_RESOLUTION, 0);
    m_bHeader = GetConfigOption(CFG_SEND_HEADER, 0) ? 1 : 0;
    // The result is ignored here; the call is made for the stamp, which OnTimer hands in again at
    // each tick to find out whether the phone book has changed since.
    SendPhoneBookHasChanged(&m_lPhoneBookStamp);
}

CAdvancedFax::~CAdvancedFax()
{
    // The last preview file stays on disk while the dialog object lives, since the viewer may
    // still be showing it. Earlier ones are removed by SendCoverPreview.
    if (!m_strPreviewPath.IsEmpty())
        CFaxFile::Remove(m_strPreviewPath);
}

// Each length check follows directly on the exchange of its own control, as MFC requires: a failed
// check puts the focus back to the control exchanged last. When saving, the joined name is also
// split, so m_strFirstName and m_strLastName are current after UpdateData(TRUE) succeeds.
void CAdvancedFax::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_COMPANY, m_strCompany);
    DDV_MaxChars(pDX, m_strCompany, 40);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 110);
    DDX_Text(pDX, IDC_FAX_NUMBER, m_strFaxNumber);
    DDV_MaxChars(pDX, m_strFaxNumber, SEND_MAX_FAX_NUMBER);
    if (pDX->m_bSaveAndValidate)
        SendSplitName(m_strName, UtilGetLanguageType(), m_strFirstName, m_strLastName);
}

BOOL CAdvancedFax::OnInitDialog()
{
    CDialog::OnInitDialog();
    CFaxTransaction& t = *m_pTransaction;
    // 1. A new fax takes the defaults.
    if (!m_bEditMode) {
        t.m_bHeader = GetConfigOption(CFG_SEND_HEADER, 0) ? 1 : 0;
        // A fax that comes with its cover page (one sent again) keeps it.
        t.m_bCover = t.m_bCover || GetConfigOption(CFG_AUTO_COVER_PAGE, 0) ? 1 : 0;
        // Polling is reset for a new fax even if the transaction came with a mode; in edit mode
        // the mode it has is kept.
        t.SetPollingMode(CFaxTransaction::pollNone);
        t.m_CoverData.SetSender(GetConfigString(CFGSTR_SENDER_NAME, 0));
    }
    m_PaneAdd.SubclassDlgItem(IDC_PB_ADD, this);
    m_PaneProperties.SubclassDlgItem(IDC_PB_PROPERTIES, this);
    m_PaneDelete.SubclassDlgItem(IDC_PB_DELETE, this);
    m_PaneToggle.SubclassDlgItem(IDC_PANE_TOGGLE, this);
    m_SubjectEdit.SubclassDlgItem(IDC_SUBJECT, this);
    // 2. Without a printed document there is nothing to save: Send takes the save button's
    // place.
    if (t.FindPrintedDocument() == nullptr) {
        CWnd* save = GetDlgItem(IDC_SAVE_TO_FILE);
        CRect rc;
        save->GetWindowRect(&rc);
        // GetWindowRect gives screen coordinates, but a child window is placed in its parent's
        // client coordinates. Without the conversion the Send button would land off by the
        // dialog's position on the screen.
        ScreenToClient(&rc);
        save->ModifyStyle(WS_VISIBLE | WS_TABSTOP, 0);
        save->ShowWindow(SW_HIDE);
        CWnd* send = GetDlgItem(IDOK);
        send->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // 3. The recipient rows.
    static const UINT titles[] = {IDS_SD_COL_NAME, IDS_SD_COL_COMPANY, IDS_SD_COL_FAX};
    m_RecipientList.Create(IDC_RECIPIENT_LIST, this, 3, titles);
    // Without stored widths the columns share the list's width (name 40%, company 32%, fax
    // number the rest), so that a name and a company of common length are not cut.
    CRect listArea;
    m_RecipientList.GetClientRect(&listArea);
    const int share[3] = {40, 32, 28};
    for (int i = 0; i < 3; ++i) {
        CString value;
        value.Format("%02i", i);
        // With a list 400 wide the defaults are 160, 128 and 112. At 273 or less each column gets
        // 91 instead, so that narrow lists do not end up with unreadable columns.
        const int fallback = listArea.Width() > 3 * 91 ? listArea.Width() * share[i] / 100 : 91;
        // The mask keeps the low 16 bits of the stored value, so a width never comes out negative
        // or above 65535.
        m_RecipientList.SetColumnWidth(i, (int)(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, value, fallback) & 0xFFFF));
    }
    POSITION pos = t.m_Recipients.GetHeadPosition();
    while (pos)
        InsertRecipientRow(t.m_Recipients.GetItem(pos), -1);
    m_FaxEdit.SubclassDlgItem(IDC_FAX_NUMBER, this);
    m_FaxEdit.SetFilter(FILTER_PHONENUMBER);
    m_FaxEdit.SetLimitText(SEND_MAX_FAX_NUMBER);
    ((CEdit*)GetDlgItem(IDC_NAME))->SetLimitText(110);
    ((CEdit*)GetDlgItem(IDC_COMPANY))->SetLimitText(40);
    // 4. Title and icon.
    SetWindowText(UtilLoadString(m_bEditMode ? IDS_SD_EDIT_TITLE : IDS_SD_SEND_TITLE));
    HICON icon = (HICON)LoadImageA(UtilInstance(), MAKEINTRESOURCEA(m_bEditMode ? IDI_SEND_EDIT : IDI_SEND_NEW), IMAGE_ICON, 32, 32, 0);
    if (icon) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    // 5. The dialog's own cover data.
    m_Cover.CopyFrom(&t.m_CoverData);
    if (!m_bEditMode)
        m_Cover.SetCallbackNumber(GetConfigString(CFGSTR_REPLY_NUMBER, 0));
    m_Memo.SubclassDlgItem(IDC_MEMO, this);
    // The first attachment's resolution replaces the configured one, so that a cover page preview
    // is drawn at the resolution of the document it goes with.
    if (!t.m_Attachments.IsEmpty())
        m_nResolution = static_cast<CAttachmentItem*>(t.m_Attachments.GetHead())->GetResolution();
    // 6. Cover check box and logo. The subject and the memo are shown first, so that the
    // cover data refreshed from the controls keep the texts they came with (a fax sent again).
    SetDlgItemText(IDC_SUBJECT, m_Cover.GetSubject());
    SetDlgItemText(IDC_MEMO, m_Cover.GetMemo());
    m_Logo.SubclassDlgItem(IDC_LOGO, this);
    CheckDlgButton(IDC_COVER_CHECK, t.m_bCover ? BST_CHECKED : BST_UNCHECKED);
    if (m_bEditMode) {
        m_Logo.SetPathName(m_Cover.GetLogoPath());
    } else {
        // A new fax shows the configured logo, unless its cover page came with one.
        const CString logo = m_Cover.GetLogoPath();
        m_Logo.SetPathName(logo.IsEmpty() ? GetConfigString(CFGSTR_COVER_LOGO, 0) : logo);
        if (IsDlgButtonChecked(IDC_COVER_CHECK)) {
            t.m_bCover = 1;
            // The refresh has to come before CoverCheckRule, which ends in ApplyCover: that copies
            // m_Cover over the transaction's cover data, and the logo just shown would not be in
            // it yet.
            RefreshCoverFromControls();
            CoverCheckRule();
        }
    }
    // 7. The phone-book pane; subject and memo.
    m_PaneList.SubclassDlgItem(IDC_PB_LIST, this);
    m_PaneFiles.SubclassDlgItem(IDC_PB_FILES, this);
    m_PhoneFile.OpenDefault();
    m_PaneFiles.SetPathName(m_PhoneFile.GetPathName(), "*.PBK");
    PaneLoadList();
    SetDlgItemText(IDC_SUBJECT, m_Cover.GetSubject());
    SetDlgItemText(IDC_MEMO, m_Cover.GetMemo());
    // 8.
    m_SubjectEdit.SetLimitText(60);
    // 9. The pane as it was last time; the template holds it beyond the small width.
    SetPaneShown(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kStateKey, "State", 0) != 0);
    // 10. Started from a print job: on top of everything.
    if (t.FindPrintedDocument() != nullptr) {
        CenterWindow(CWnd::GetDesktopWindow());
        ShowWindow(SW_SHOW);
        SetForegroundWindow();
    } else {
        CenterWindow();
        // The wizard that was in front has ended and handed the activation back to the window
        // active before it, possibly another program's: the keys typed next would go there.
        if (m_bFollowsWizard) {
            ShowWindow(SW_SHOW);
            SetForegroundWindow();
        }
    }
    // 11. A recipient handed over: the edits show it, and the first change makes the row.
    if (!m_strFirstName.IsEmpty() || !m_strLastName.IsEmpty() || !m_strCompany.IsEmpty() || !m_strFaxNumber.IsEmpty()) {
        // State 1 means that no row belongs to the edits yet and the next change makes one; 0
        // means that they belong to the selected row; 2 means that the code itself is writing, and
        // change notices are ignored.
        m_nRowState = 1;
        m_strName = SendJoinName(m_strFirstName, m_strLastName, UtilGetLanguageType());
        int saved = m_nRowState;
        // Without state 2 the first SetDlgItemText would already make a row through its change
        // notice, with the other two edits still empty. All three are filled first, and the one
        // ApplyEdits call below then takes them together.
        m_nRowState = 2;
        SetDlgItemText(IDC_FAX_NUMBER, m_strFaxNumber);
        SetDlgItemText(IDC_NAME, m_strName);
        SetDlgItemText(IDC_COMPANY, m_strCompany);
        m_nRowState = saved;
        m_strAcceptedName = m_strName;
        // The handed-over recipient is the first row at once.
        ApplyEdits(IDC_NAME);
    }
    // 12.
    EnableRemove();
    m_nTimer = SetTimer(kPhoneBookTimer, 1000, nullptr);
    // Set last: until now SaveColumnWidths and OnCoverTextChange do nothing, so the texts and
    // widths set during the start are not taken for the user's changes.
    m_bInitialized = 1;
    return TRUE;
}

// ---------------------------------------------------------------- recipient rows

void CAdvancedFax::InsertRecipientRow(CRecipientItem* item, int index)
{
    m_RecipientList.AddRecipient(item, TRUE, index);
}

// The row's item data is the pointer to the transaction's recipient, not a copy, so a row must go
// before its recipient is removed. An index out of range gives null, which covers the -1 of an
// empty selection.
CRecipientItem* CAdvancedFax::RowItem(int row) const
{
    if (row < 0 || row >= m_RecipientList.GetItemCount())
        return nullptr;
    return reinterpret_cast<CRecipientItem*>(m_RecipientList.GetItemData(row));
}

// Gives null also for a row whose record is not a single entry. Such a row can be selected and
// removed, but the edits neither show nor change it.
CPhoneEntryItem* CAdvancedFax::RowContact(int row) const
{
    CRecipientItem* item = RowItem(row);
    CPhoneRecordItem* record = item ? item->GetRecord() : nullptr;
    return record && record->IsEntry() ? static_cast<CPhoneEntryItem*>(record) : nullptr;
}

// Blanks count as nothing: a contact whose only content is a name of two spaces is empty. A row
// without a contact entry is reported as not empty, so FinishSend does not drop it and
// OnNewRecipient does not reuse it.
BOOL CAdvancedFax::IsEmptyRow(int row) const
{
    CPhoneEntryItem* e = RowContact(row);
    if (e == nullptr)
        return FALSE;
    CString parts[] = {e->GetFaxNumber(), e->GetFirstName(), e->GetLastName(), e->GetCompany()};
    for (CString& s : parts) {
        s.TrimLeft();
        s.TrimRight();
        if (!s.IsEmpty())
            return FALSE;
    }
    return TRUE;
}

// Makes the recipient in the transaction first and then its row, and selects that row. State 2 is
// held meanwhile, because OnRecipientChanged would otherwise answer the selection by filling the
// edits from the empty contact and wiping what the user has just typed.
CRecipientItem* CAdvancedFax::AddEmptyContact()
{
    CPhoneEntryItem contact;
    CRecipientItem* item = m_pTransaction->m_Recipients.Add(&contact, nullptr);
    if (item == nullptr)
        return nullptr;
    int state = m_nRowState;
    m_nRowState = 2;
    int row = m_RecipientList.AddRecipient(item, TRUE, -1);
    m_RecipientList.SelectOne(row);
    m_nRowState = state;
    return item;
}

// Shows a contact, or empties the edits for null, without changing any contact: ApplyEdits returns
// at once in state 2.
void CAdvancedFax::FillEdits(CPhoneEntryItem* entry)
{
    int state = m_nRowState;
    m_nRowState = 2;
    CString name = entry ? SendJoinName(entry->GetFirstName(), entry->GetLastName(), UtilGetLanguageType()) : CString();
    SetDlgItemText(IDC_FAX_NUMBER, entry ? (LPCSTR)entry->GetFaxNumber() : "");
    SetDlgItemText(IDC_NAME, name);
    SetDlgItemText(IDC_COMPANY, entry ? (LPCSTR)entry->GetCompany() : "");
    // The shown name becomes the one RefuseLongName goes back to, so a refused entry cannot bring
    // back the name of the contact shown before.
    m_strAcceptedName = name;
    // With a contact, or when called in state 2, the edits are bound to the selected row
    // afterwards (state 0). With null the former state stays: 1 remains 1. Callers that need
    // another state set it after this call.
    m_nRowState = state == 2 ? 0 : (entry ? 0 : state);
}

// Returns TRUE if the name was refused. The limits apply to the first and last name after the
// split, so a text within the edit's 110 characters can still be too long in one part.
BOOL CAdvancedFax::RefuseLongName()
{
    CString text;
    GetDlgItemText(IDC_NAME, text);
    CString first, last;
    SendSplitName(text, UtilGetLanguageType(), first, last);
    if (first.GetLength() <= SEND_MAX_FIRST_NAME && last.GetLength() <= SEND_MAX_LAST_NAME) {
        m_strAcceptedName = text;
        return FALSE;
    }
    int state = m_nRowState;
    // Putting the old name back raises a change notice as well. In state 2 it is ignored;
    // otherwise it would run through ApplyEdits into this check again.
    m_nRowState = 2;
    SetDlgItemText(IDC_NAME, m_strAcceptedName);
    ((CEdit*)GetDlgItem(IDC_NAME))->SetSel(m_strAcceptedName.GetLength(), m_strAcceptedName.GetLength());
    m_nRowState = state;
    CString message;
    message.Format(UtilLoadString(IDS_SD_NAME_TOO_LONG), (int)SEND_MAX_FIRST_NAME, (int)SEND_MAX_LAST_NAME);
    MessageBox(message, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

// The selected row's contact takes the edits. The name is split into first and last name
// only when the name edit itself changed: a change of the number or company leaves the
// contact's own first and last name as they are.
void CAdvancedFax::ApplyEdits(UINT changed)
{
    if (m_nRowState == 2)
        return;
    // Checked before a row is made, so that a refused name does not leave an empty row behind.
    if (changed == IDC_NAME && RefuseLongName())
        return;
    // The first change in state 1 makes the row, and the code below then fills it from all three
    // edits. In state 0 exactly one row must be selected: with several, it would not be clear
    // whose contact is meant.
    if (m_nRowState == 1) {
        m_nRowState = 2;
        AddEmptyContact();
        m_nRowState = 0;
    } else if (m_RecipientList.CountSelected() != 1) {
        return;
    }
    int row = m_RecipientList.NextSelected(-1);
    CPhoneEntryItem* entry = RowContact(row);
    if (entry == nullptr)
        return;
    CString fax, name, company;
    GetDlgItemText(IDC_FAX_NUMBER, fax);
    GetDlgItemText(IDC_NAME, name);
    GetDlgItemText(IDC_COMPANY, company);
    entry->SetFaxNumber(fax);
    entry->SetCompany(company);
    // A contact that has neither name takes the name edit whichever edit changed. This also covers
    // the row just made, whose contact starts out empty.
    if (changed == IDC_NAME || (entry->GetFirstName().IsEmpty() && entry->GetLastName().IsEmpty())) {
        CString first, last;
        SendSplitName(name, UtilGetLanguageType(), first, last);
        entry->SetFirstName(first);
        entry->SetLastName(last);
    }
    m_pTransaction->m_Recipients.SetModified(1);
    m_RecipientList.RefreshRecipient(row);
}

// Entering an edit makes sure there is a contact to type into. If no row, several rows or a row
// without a contact entry is selected, an empty contact is added and selected, and the edits are
// cleared. In state 1 this waits for the first change, so passing through the edits of an empty
// list makes no row.
void CAdvancedFax::OnEditSetFocus(UINT)
{
    if (m_nRowState == 1)
        return;
    if (m_RecipientList.CountSelected() == 1 && RowContact(m_RecipientList.NextSelected(-1)) != nullptr)
        return;
    int state = m_nRowState;
    AddEmptyContact();
    m_nRowState = state == 2 ? 0 : state;
    FillEdits(nullptr);
    m_nRowState = 0;
    EnableRemove();
}

// The button is updated as well because the change may just have made and selected the first row.
void CAdvancedFax::OnEditChange(UINT id)
{
    ApplyEdits(id);
    EnableRemove();
}

void CAdvancedFax::OnEditKillFocus(UINT)
{
    if (m_nRowState == 2)
        return;
    UpdateData(TRUE);
    SaveColumnWidths();
}

void CAdvancedFax::OnRecipientChanged(NMHDR* hdr, LRESULT* result)
{
    *result = 0;
    NMLISTVIEW* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    // Reacts only to a row that becomes selected; deselecting leaves the edits as they are. In
    // state 2 the selection comes from the code itself, which fills the edits on its own where
    // needed.
    if (m_nRowState != 2 && (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
        // With several rows selected, or a row without a contact entry, the edits are emptied; the
        // contacts keep their data.
        CPhoneEntryItem* entry = m_RecipientList.CountSelected() == 1 ? RowContact(m_RecipientList.NextSelected(-1)) : nullptr;
        FillEdits(entry);
        m_nRowState = 0;
    }
    EnableRemove();
}

void CAdvancedFax::EnableRemove()
{
    CWnd* remove = GetDlgItem(IDC_REMOVE);
    BOOL on = m_RecipientList.GetSafeHwnd() && m_RecipientList.CountSelected() > 0;
    // A disabled button that kept the focus would leave the keyboard without a target. So before
    // Remove is disabled, it loses its default look and the focus moves to Send.
    if (!on && ::GetFocus() == remove->m_hWnd) {
        remove->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        SetDefID(IDOK);
        GetDlgItem(IDOK)->SetFocus();
    }
    remove->EnableWindow(on);
}

// An empty row is used again if there is one, so repeated clicks do not pile up empty rows.
// Otherwise the selection is cleared, and OnEditSetFocus then adds the row when the fax number
// edit gets the focus.
void CAdvancedFax::OnNewRecipient()
{
    int empty = -1;
    for (int row = 0; row < m_RecipientList.GetItemCount() && empty < 0; ++row)
        if (IsEmptyRow(row))
            empty = row;
    int state = m_nRowState;
    m_nRowState = 2;
    if (empty >= 0) {
        m_RecipientList.SelectOne(empty);
    } else {
        m_RecipientList.SelectOne(-1);
    }
    m_nRowState = state;
    FillEdits(nullptr);
    // With three filled rows the state becomes 0 and nothing is selected, so the focus notice adds
    // a fourth row. With an empty list it becomes 1, and the row is made at the first character
    // typed.
    m_nRowState = empty >= 0 ? 0 : (m_RecipientList.GetItemCount() ? 0 : 1);
    CWnd* fax = GetDlgItem(IDC_FAX_NUMBER);
    // An edit that has the focus already gets no focus notice: the new row is made here.
    if (::GetFocus() == fax->m_hWnd)
        OnEditSetFocus(IDC_FAX_NUMBER);
    else
        fax->SetFocus();
}

void CAdvancedFax::RemoveRows()
{
    int first = m_RecipientList.NextSelected(-1);
    if (first < 0)
        return;
    int state = m_nRowState;
    m_nRowState = 2;
    // Runs from the bottom up, since deleting a row moves the later ones up and would shift
    // indexes still to be visited. The row goes before the recipient it points to.
    for (int row = m_RecipientList.GetItemCount() - 1; row >= 0; --row) {
        if (!(m_RecipientList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        CRecipientItem* item = RowItem(row);
        m_RecipientList.DeleteRow(row);
        m_pTransaction->m_Recipients.Remove(item);
    }
    // Restored before SelectOne below, so that OnRecipientChanged sees the new selection and fills
    // the edits from it.
    m_nRowState = state;
    int count = m_RecipientList.GetItemCount();
    if (count == 0) {
        FillEdits(nullptr);
        m_nRowState = 1;
        GetDlgItem(IDC_FAX_NUMBER)->SetFocus();
    } else {
        // Selects the row that moved up into the first gap. With rows 1 and 3 of five removed,
        // that is the former row 2, now at index 1. If the gap was at the end, as when the last of
        // three rows goes, the first row is taken.
        m_RecipientList.SelectOne(first < count ? first : 0);
    }
    EnableRemove();
}

void CAdvancedFax::OnRemoveRecipients()
{
    RemoveRows();
}

// Delete is taken by window, so in the edits it still deletes characters. The pane's list sees its
// messages before CDialog does, because the dialog's own keyboard handling would use up keys such
// as Enter and Tab.
BOOL CAdvancedFax::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
        if (pMsg->hwnd == m_RecipientList.GetSafeHwnd()) {
            RemoveRows();
            return TRUE;
        }
        if (pMsg->hwnd == m_PaneList.GetSafeHwnd()) {
            PaneDelete(TRUE);
            return TRUE;
        }
    }
    if (m_PaneList.GetSafeHwnd() && pMsg->hwnd == m_PaneList.GetSafeHwnd() && m_PaneList.PreTranslateMessage(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CAdvancedFax::SaveColumnWidths()
{
    if (!m_bInitialized)
        return;
    for (int i = 0; i < 3; ++i) {
        CString value;
        // The value names are "00", "01" and "02", the same that OnInitDialog reads; the two
        // formats have to stay alike.
        value.Format("%02i", i);
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, value, (unsigned long)m_RecipientList.GetColumnWidth(i));
    }
}

// ---------------------------------------------------------------- cover page

void CAdvancedFax::ApplyCover()
{
    // The whole of m_Cover replaces the transaction's cover data, so a value set only in the
    // transaction is lost at the next call. The controls are not read here apart from the check
    // box; a typed subject or memo must have been stored in m_Cover before.
    m_pTransaction->m_bCover = IsDlgButtonChecked(IDC_COVER_CHECK) ? 1 : 0;
    m_pTransaction->m_CoverData.CopyFrom(&m_Cover);
}

// Text in the subject or memo switches the cover page on, but clearing the text does not switch it
// off. The user can still clear the box while text is there, as OnCoverCheck skips this rule; the
// next text change sets it again.
void CAdvancedFax::CoverCheckRule()
{
    if (GetDlgItem(IDC_SUBJECT)->GetWindowTextLength() > 0 || GetDlgItem(IDC_MEMO)->GetWindowTextLength() > 0)
        CheckDlgButton(IDC_COVER_CHECK, BST_CHECKED);
    ApplyCover();
}

void CAdvancedFax::OnCoverCheck()
{
    ApplyCover();
}

void CAdvancedFax::OnCoverTextChange()
{
    if (m_bInitialized)
        CoverCheckRule();
}

void CAdvancedFax::OnCoverKillFocus()
{
    CString subject, memo;
    GetDlgItemText(IDC_SUBJECT, subject);
    GetDlgItemText(IDC_MEMO, memo);
    if (!subject.IsEmpty() || !memo.IsEmpty()) {
        m_Cover.SetSubject(subject);
        m_Cover.SetMemo(memo);
    }
    m_Cover.SetLogoPath(m_Logo.GetPathName(-1));
    ApplyCover();
}

// Brings m_Cover up to date from the controls but leaves the transaction alone; that takes a
// following ApplyCover.
void CAdvancedFax::RefreshCoverFromControls()
{
    CString fax, name, company;
    GetDlgItemText(IDC_FAX_NUMBER, fax);
    GetDlgItemText(IDC_NAME, name);
    GetDlgItemText(IDC_COMPANY, company);
    // With nothing in the edits, a single recipient is still unambiguous and is used for the cover
    // page. With two or more the recipient fields stay empty.
    if (fax.IsEmpty() && name.IsEmpty() && company.IsEmpty() && m_pTransaction->m_Recipients.CountEntries() == 1) {
        CPhoneEntryItem* only = m_pTransaction->m_Recipients.GetFirstEntry();
        name = only->GetName(0);
        company = only->GetCompany();
        fax = only->GetFaxNumber();
    }
    m_Cover.SetRecipientName(name);
    m_Cover.SetRecipientCompany(company);
    m_Cover.SetRecipientFaxNumber(fax);
    CString subject, memo;
    GetDlgItemText(IDC_SUBJECT, subject);
    GetDlgItemText(IDC_MEMO, memo);
    m_Cover.SetSubject(subject);
    m_Cover.SetMemo(memo);
    if (m_Logo.GetSafeHwnd())
        m_Cover.SetLogoPath(m_Logo.GetPathName(-1));
}

BOOL SendBrowseLogo(CWnd* parent, CLogoCombo& logo, UINT filterID, UINT titleID)
{
    CPathString current = logo.GetPathName(-1);
    CFileDialog dialog(TRUE, nullptr, current.GetFileName(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, UtilLoadString(filterID), parent);
    CString title = UtilLoadString(titleID);
    CString folder = current.GetDirectory();
    // The dialog structure keeps just the pointers, so title and folder must be variables that
    // live until DoModal returns; temporaries would be gone by then.
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : (LPCSTR)folder;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    logo.SetPathName(dialog.GetPathName());
    return TRUE;
}

void CAdvancedFax::OnLogoCommand()
{
    // Called directly, because choosing a file does not make the combo lose the focus in a way
    // this code could rely on; the new path is thus stored in m_Cover and the transaction at once.
    if (SendBrowseLogo(this, m_Logo, IDS_SD_LOGO_FILTER, IDS_SD_LOGO_TITLE))
        OnCoverKillFocus();
}

// TRUE means that sending may go on: the memo is within the limit or the user answered No to the
// warning. Yes gives FALSE with previewWanted set, and Cancel gives FALSE alone.
BOOL SendMemoFits(CWnd* dialog, UINT memoID, const CString& caption, BOOL& previewWanted)
{
    previewWanted = FALSE;
    CString memo;
    dialog->GetDlgItemText(memoID, memo);
    if (SendMemoCoverLines(memo) <= SEND_MEMO_MAX_LINES)
        return TRUE;
    CEdit* edit = (CEdit*)dialog->GetDlgItem(memoID);
    // The memo gets the focus before the message appears, so the user is back in it, with the text
    // selected, when the message closes.
    edit->SetSel(0, -1);
    edit->SetFocus();
    int answer = dialog->MessageBox(UtilLoadString(IDS_SD_MEMO_TOO_LONG), caption, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    previewWanted = answer == IDYES;
    return answer == IDNO;
}

BOOL CAdvancedFax::CheckMemoSize()
{
    CString caption;
    GetWindowText(caption);
    BOOL preview = FALSE;
    BOOL fits = SendMemoFits(this, IDC_MEMO, caption, preview);
    if (preview)
        OnPreview();
    return fits;
}

// The path goes in and out: the file it names is removed, and it then names the new one. It is set
// before rendering starts, so after a failure the caller still knows the name under which
// something may have been written.
void SendCoverPreview(CWnd* statusOwner, CCoverSheetData& cover, int pageSize, int resolution, int header,
                      const CTime& when, CString& path)
{
    CJobStatusDialog status(1503, statusOwner);
    status.Create();
    CString text;
    text.Format(UtilLoadString(IDS_SD_COVER_STATUS), 1, 1);
    status.ShowStatusText(1616, text);
    if (!path.IsEmpty())
        CFaxFile::Remove(path);
    path = UtilMakeUniqueName(GetConfigString(CFGSTR_WORK_DIR, 0), UtilLoadString(IDS_SD_PREVIEW_NAME), "FAX");
    BOOL rendered = FALSE;
    try {
        // The document lives inside the try block, so it is gone before the status window whose
        // handle it was given is destroyed.
        CCoverPageDoc doc;
        doc.m_wResolution = (WORD)resolution;
        (void)pageSize;   // the cover page sets its own paper size
        doc.SetJobWnd(status.GetSafeHwnd());
        doc.Begin(path, cover, header, when);
        CCoverSheetData page;
        // The recipient fields are blanked in a copy, so the caller's cover data keep theirs.
        page.CopyFrom(&cover);
        page.SetRecipientName("");
        page.SetRecipientCompany("");
        page.SetRecipientFaxNumber("");
        doc.AddPage(1, page);
        doc.End();
        rendered = TRUE;
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, and the handler has to release them. No message
        // is shown; the status window closes and no preview opens.
        e->Delete();
    }
    if (status.GetSafeHwnd())
        status.DestroyWindow();
    if (!rendered)
        return;
    HCURSOR cursor = SetCursor(LoadCursor(NULL, IDC_WAIT));
    UtilPreviewFax(path);
    SetCursor(cursor);
}

void CAdvancedFax::OnPreview()
{
    // The preview must show what is in the controls now, including text in an edit that still has
    // the focus and has not been stored yet.
    RefreshCoverFromControls();
    CString path = m_strPreviewPath;
    SendCoverPreview(GetParent(), m_Cover, m_nPageSize, m_nResolution, m_bHeader,
                     m_nScheduleMode == 1 ? m_pTransaction->m_SendTime : CTime::GetCurrentTime(), path);
    m_strPreviewPath = path;
}

void CAdvancedFax::OnCoverOptions()
{
    CCoverOptionsDialog dialog(this);
    dialog.LoadFrom(m_Cover);
    // The options go into m_Cover and are not copied to the transaction here. They get there with
    // the next ApplyCover; FinishSend fetches the sender and callback number itself.
    if (dialog.DoModal() == IDOK)
        dialog.ApplyTo(m_Cover);
}

void CAdvancedFax::OnSchedule()
{
    CScheduleDialog dialog(this);
    dialog.LoadFrom(*m_pTransaction, m_nScheduleMode);
    if (dialog.DoModal() == IDOK)
        dialog.ApplyTo(*m_pTransaction, m_nScheduleMode);
}

// ---------------------------------------------------------------- attachments, pane toggle

void CAdvancedFax::OnAttachments()
{
    CAttachmentDialog dialog(UtilLoadString(IDS_SD_ATTACH_FILTER), this);
    // The attachment dialog works on its own list, so Cancel leaves the transaction's list and its
    // modified mark as they were.
    dialog.m_List.CopyFrom(m_pTransaction->m_Attachments);
    if (dialog.DoModal() == IDOK) {
        m_pTransaction->m_Attachments.CopyFrom(dialog.m_List);
        m_pTransaction->m_Attachments.SetModified(1);
        if (!m_pTransaction->m_Attachments.IsEmpty())
            m_nResolution = static_cast<CAttachmentItem*>(m_pTransaction->m_Attachments.GetHead())->GetResolution();
    }
}

void CAdvancedFax::SetPaneShown(BOOL shown)
{
    // Also when the flag does not change (the template's own width at the start): the width,
    // the button's text and the tab stops all follow the state.
    m_bPaneShown = shown ? 1 : 0;
    CRect window;
    GetWindowRect(&window);
    CRect mark;
    GetDlgItem(shown ? IDC_LARGE_MARK : IDC_SMALL_MARK)->GetWindowRect(&mark);
    ScreenToClient(&mark);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // One side border, taken twice, is added because the marks are in client coordinates while
    // SetWindowPos wants the outer width. With a border of 3 and a mark at 600 the width is 606.
    int frame = (client.left - window.left) * 2;
    int width = (shown ? mark.right : mark.left) + frame;
    // The grown dialog stays on the screen: it moves left when its new right edge would
    // leave the work area.
    CRect work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int left = window.left;
    // At a left edge of 500, a width of 606 and a work area ending at 1024, the dialog moves to
    // 418. If it is wider than the work area, the next test lets the left edge win.
    if (left + width > work.right)
        left = work.right - width;
    if (left < work.left)
        left = work.left;
    SetWindowPos(nullptr, left, window.top, width, window.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_PaneToggle.SetWindowText(UtilLoadString(shown ? IDS_SD_PANE_HIDE : IDS_SD_PANE_SHOW));
    static const UINT pane[] = {IDC_PB_ADD, IDC_PB_FILES, IDC_PB_LIST, IDC_PB_PROPERTIES, IDC_PB_DELETE};
    // In the small state the pane's controls are merely cut off by the dialog's edge, not hidden.
    // Without this change Tab would move the focus to controls nobody can see.
    for (UINT id : pane)
        GetDlgItem(id)->ModifyStyle(shown ? 0 : WS_TABSTOP, shown ? WS_TABSTOP : 0);
}

void CAdvancedFax::OnPaneToggle()
{
    UpdateData(TRUE);
    SaveColumnWidths();
    SetPaneShown(!m_bPaneShown);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kStateKey, "State", (unsigned long)m_bPaneShown);
    int state = m_nRowState;
    // The write-back runs in state 2, in which ApplyEdits does nothing, so it cannot alter the
    // selected contact.
    m_nRowState = 2;
    UpdateData(FALSE);
    m_nRowState = state;
}

// ---------------------------------------------------------------- send, save, finish

BOOL CAdvancedFax::SendOrSave(int fileOnly)
{
    if (!UpdateData(TRUE))
        return FALSE;
    SaveColumnWidths();
    if (!CheckMemoSize())
        return FALSE;
    m_pTransaction->m_bFileOnly = fileOnly;
    FinishSend();
    return TRUE;
}

void CAdvancedFax::OnOK()
{
    // CDialog::OnOK is left out on purpose of the flow: the dialog ends through EndDialog in
    // FinishSend, so it stays open when a check there refuses the fax.
    SendOrSave(0);
}

void CAdvancedFax::OnSaveToFile()
{
    SendOrSave(1);
}

void CAdvancedFax::FinishSend()
{
    CFaxTransaction& t = *m_pTransaction;
    // 1. Empty rows go.
    int state = m_nRowState;
    // The edits must not follow the selection while rows disappear. Deletion runs from the bottom
    // up, for the same reason as in RemoveRows; if no row is left, state 1 lets the next typing
    // make one.
    m_nRowState = 2;
    for (int row = m_RecipientList.GetItemCount() - 1; row >= 0; --row) {
        if (IsEmptyRow(row)) {
            CRecipientItem* item = RowItem(row);
            m_RecipientList.DeleteRow(row);
            t.m_Recipients.Remove(item);
        }
    }
    m_nRowState = m_RecipientList.GetItemCount() ? state : 1;
    // 2.
    t.m_bHold = m_nScheduleMode == 3;
    if (m_nScheduleMode == 0)
        t.m_SendTime = CTime::GetCurrentTime();
    // 3. Polling follows what there is to send.
    BOOL hasDocument = !t.m_Attachments.IsEmpty() || t.m_bCover;
    // Done before the check for something to send, which lets a fax without any document pass only
    // in pollOnly mode. A pollAndSend fax that has lost its attachments and cover page is
    // therefore turned into pollOnly first.
    if (t.GetPollingMode() == CFaxTransaction::pollOnly && hasDocument)
        t.SetPollingMode(CFaxTransaction::pollAndSend);
    else if (t.GetPollingMode() == CFaxTransaction::pollAndSend && !hasDocument)
        t.SetPollingMode(CFaxTransaction::pollOnly);
    // 4. The default logo.
    if (t.m_bCover && *t.m_CoverData.GetLogoPath() == 0) {
        CString logo = GetConfigString(CFGSTR_COVER_LOGO, 0);
        // The configured logo counts only if a name stands before the extension: "LOGO.fax"
        // passes, ".FAX" alone does not. Otherwise a file from the data directory is taken, and if
        // there is none the logo stays empty.
        if (logo.GetLength() > 4 && logo.Right(4).CompareNoCase(".FAX") == 0) {
            t.m_CoverData.SetLogoPath(logo);
        } else {
            CString data = GetConfigString(CFGSTR_DATA_DIR, 0);
            if (!data.IsEmpty() && data.Right(1) != "\\")
                data += "\\";
            WIN32_FIND_DATAA fd;
            // The pattern has no dot, so it matches any name that ends in FAX. Which match comes
            // first is up to the file system.
            HANDLE find = FindFirstFileA(data + "*FAX", &fd);
            if (find != INVALID_HANDLE_VALUE) {
                t.m_CoverData.SetLogoPath(data + fd.cFileName);
                FindClose(find);
            }
        }
    }
    CString caption;
    GetWindowText(caption);
    // 5. Something to send.
    if (t.m_Attachments.IsEmpty() && !t.m_bCover && t.GetPollingMode() != CFaxTransaction::pollOnly) {
        MessageBox(UtilLoadString(IDS_SD_NOTHING_TO_SEND), UtilLoadString(IDS_SD_ERROR), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // 6. The cover page names the first recipient.
    if (t.m_Recipients.CountEntries() > 0 && t.m_bCover) {
        CPhoneEntryItem* first = t.m_Recipients.GetFirstEntry();
        // These overwrite the recipient that came from m_Cover, which may be another selected row
        // or empty.
        t.m_CoverData.SetRecipientFaxNumber(first->GetFaxNumber());
        t.m_CoverData.SetRecipientCompany(first->GetCompany());
        t.m_CoverData.SetRecipientName(first->GetName(0));
    }
    // 7-10. Manual dialling.
    t.m_bManualDial = m_nScheduleMode == 2;
    // Asked after m_bManualDial has been set from the mode, so the answer reflects the current
    // choice.
    int manual = t.NeedsManualDial() ? 1 : 0;
    int n = t.m_Recipients.CountEntries();
    // Without a recipient the fax can go out only by manual dialling, which the user has to
    // confirm; No is the default button. A fax saved to a file needs no recipient and skips this
    // and the next check.
    if (n == 0 && manual == 0 && !t.m_bFileOnly) {
        if (MessageBox(UtilLoadString(IDS_SD_NO_RECIPIENT), caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) != IDYES)
            return;
        manual = 1;
    }
    if (n > 1 && manual == 1 && !t.m_bFileOnly) {
        MessageBox(UtilLoadString(IDS_SD_MANUAL_ONE), UtilLoadString(IDS_SD_ERROR), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    t.m_bManualDial = manual;
    // A time chosen earlier has no meaning for a manual or held fax and is replaced by the present
    // one.
    if (manual || t.m_bHold)
        t.m_SendTime = CTime::GetCurrentTime();
    // 11. Polling only sends nothing. A fax saved to a file has no cover page: that is
    // settled once the file is chosen, so that a cancelled save-as leaves the cover page as
    // the dialog shows it.
    if (t.GetPollingMode() == CFaxTransaction::pollOnly) {
        t.m_Attachments.RemoveAll();
        t.m_bCover = 0;
        t.m_bCoverOnly = 0;
    }
    // 12.
    t.m_CoverData.SetSender(m_Cover.GetSender());
    // Taken from m_Cover directly, since ApplyCover may not have run after OnCoverOptions changed
    // it.
    t.m_CoverData.SetCallbackNumber(m_Cover.GetCallbackNumber());
    t.m_bModified = 1;
    // 13.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (CWnd* parent = GetParent())
        parent->UpdateWindow();
    // Stopped before the save-as dialog, whose message loop would go on delivering ticks and could
    // reload the pane of a hidden dialog.
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    // 14.
    if (!t.m_bFileOnly) {
        EndDialog(IDOK);
        return;
    }
    if (AskSaveAs()) {
        t.m_bCover = 0;
        t.m_bCoverOnly = 0;
        EndDialog(IDOK);
        return;
    }
    // A cancelled save-as keeps the fax (and the printed document behind it): the dialog
    // comes back as it was.
    t.m_bFileOnly = 0;
    ShowWindow(SW_SHOW);
    // The timer was stopped above; without a new one the pane would no longer notice phone-book
    // changes after a cancelled save-as.
    m_nTimer = SetTimer(kPhoneBookTimer, 1000, nullptr);
}

// The output path changes only on OK. As in SendBrowseLogo, title and folder have to outlive
// DoModal.
BOOL CAdvancedFax::AskSaveAs()
{
    CPathString current = m_pTransaction->GetOutputPath();
    CFileDialog dialog(FALSE, "FAX", current.GetFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       UtilLoadString(IDS_SD_FAX_FILTER), this);
    CString title = UtilLoadString(IDS_SD_SAVE_TITLE);
    CString folder = current.GetDirectory();
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : (LPCSTR)folder;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    m_pTransaction->SetOutputPath(dialog.GetPathName());
    return TRUE;
}

void CAdvancedFax::OnHelpButton()
{
    // 0x20000 is the base that MFC adds to a dialog's resource ID to form its help context. Edit
    // mode has a topic number of its own in place of the resource ID.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0x20000 + (m_bEditMode ? 9516 : IDD_ADVANCED_FAX), HELP_CONTEXT);
}

void CAdvancedFax::OnTimer(UINT_PTR id)
{
    if (id == kPhoneBookTimer && SendPhoneBookHasChanged(&m_lPhoneBookStamp))
        PaneReload();
    CDialog::OnTimer(id);
}

void CAdvancedFax::OnDestroy()
{
    // Covers the ways out that do not pass through FinishSend, such as Cancel. There the timer is
    // already stopped and m_nTimer is 0, so it is not killed twice.
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    CDialog::OnDestroy();
}
