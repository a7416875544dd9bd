// General and notification pages of the mailbox configuration sheet.
#include "mbxcfgpages.h"

#include "mbxcfgres.h"
#include "mbxstore.h"
#include "greetpages.h"
#include "notifyopt.h"
#include "resource.h"

namespace {

// Settings pages that copy the store's edit record into their fields when constructed, trade them
// with the controls in DoDataExchange, and in OnOK copy them back and save the record.
// CMbxRecordWriter carries a failed save from OnOK, which returns nothing, to OnApply, which then
// tells the user and answers FALSE so that the sheet stays open. OnCommand marks a page modified
// once m_bFilled says that the initial filling is over. The notification page also opens the
// option dialogs, which are given the same store.
const int kNumberTyped = 40;     // a name or a telephone number; the record keeps 39
const int kPasswordTyped = 8;

// A numeric field the record does not hold (another type, or nothing read) shows as 0.
int Shown(long value) { return value < 0 ? 0 : (int)value; }

// EM_LIMITTEXT holds back typing but not text set by the program, so the exchange checks the
// length as well.
void LimitText(CWnd* page, int id, int chars)
{
    if (CWnd* edit = page->GetDlgItem(id))
        edit->SendMessage(EM_LIMITTEXT, (WPARAM)chars, 0);
}

void SetSpinRange(CWnd* page, int id, int lower, int upper)
{
    if (CWnd* spin = page->GetDlgItem(id))
        spin->SendMessage(UDM_SETRANGE32, (WPARAM)lower, (LPARAM)upper);
}

}  // namespace

// ---- CMailboxCfgPage ----------------------------------------------------------------------

BOOL CMbxRecordWriter::Save()
{
    if (m_store.SaveEdited(MBX_EDIT_EXISTING))
        return TRUE;
    // The flag stays set until Applied clears it at the next Apply, so a later successful write in
    // the same Apply does not hide this failure.
    m_failed = TRUE;
    return FALSE;
}

void CMbxRecordWriter::Tell(CWnd* owner) const
{
    CString caption;
    caption.LoadString(IDS_CFG_ERROR_CAPTION);
    ::MessageBoxA(owner != nullptr ? owner->GetSafeHwnd() : NULL, m_store.GetSaveFailureText(), caption,
                  MB_OK | MB_ICONEXCLAMATION);
}

CMailboxCfgPage::CMailboxCfgPage(CMailboxStore& store, UINT templateId)
    : CPropertyPage(templateId), m_store(store), m_writer(store)
{
}

BOOL CMailboxCfgPage::OnApply()
{
    return m_writer.Applied(this, [this] { return CPropertyPage::OnApply(); });
}

BOOL CMailboxCfgPage::OnInitDialog()
{
    // Setting the control texts in the base's data exchange sends EN_CHANGE, which OnCommand must
    // not take for typing.
    m_bFilled = FALSE;
    BOOL result = CPropertyPage::OnInitDialog();
    m_bFilled = TRUE;
    return result;
}

// The window class is looked at first because notification codes overlap: code 1 is a new
// selection from a combo box or a list box, but something else from a button. Classes not named
// here answer FALSE.
BOOL MbxIsValueChange(HWND control, UINT code)
{
    if (control == NULL)
        return FALSE;
    // Room for the longest name compared, ComboBox with 8 characters; a longer class name is cut
    // at 15 and matches none.
    char className[16] = "";
    ::GetClassNameA(control, className, sizeof className);
    if (lstrcmpiA(className, "Edit") == 0)
        return code == EN_CHANGE;
    if (lstrcmpiA(className, "ComboBox") == 0)
        return code == CBN_SELCHANGE || code == CBN_EDITCHANGE;
    if (lstrcmpiA(className, "ListBox") == 0)
        return code == LBN_SELCHANGE;
    if (lstrcmpiA(className, "Button") == 0 && code == BN_CLICKED) {
        // A push button runs a command; check boxes and radio buttons change a value.
        switch (::GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) {
        // The masked style is a number, not a set of flags, so the types are compared whole.
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CMailboxCfgPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_bFilled && lParam != 0 && MbxIsValueChange((HWND)lParam, HIWORD(wParam)))
        SetModified(TRUE);
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- CMailboxCfgVoiceGeneralPage ----------------------------------------------------------

CMailboxCfgVoiceGeneralPage::CMailboxCfgVoiceGeneralPage(CMailboxStore& store)
    : CMailboxCfgPage(store, IDD_MBXCFG_VOICE_GENERAL)
{
    m_name = store.GetEditName();
    m_password = store.GetEditPassword();
    m_detectFaxCalls = store.GetEditDetectFaxCalls() ? 1 : 0;
    m_logCallsWithoutMessage = store.GetEditLogCallsWithoutMessage() ? 1 : 0;
    // A negative number becomes 0, and OnOK stores that 0 unless the user enters another.
    m_maxMessageLength = Shown(store.GetEditMaxMessageLength());
    m_discardShortMessages = store.GetEditDiscardShortMessages() ? 1 : 0;
    m_minMessageLength = Shown(store.GetEditMinMessageLength());
    // Set only when local asking is 0 and remote asking is not: 0 and 1 give 1, while 1 and 1 or 0
    // and 0 give 0.
    m_askRemoteOnly =
        store.GetEditAskPasswordLocally() == 0 && store.GetEditAskPasswordRemoteOnly() != 0;
    m_reportReceiveTime = store.GetEditReportReceiveTime() ? 1 : 0;
    m_reportSenderId = store.GetEditReportSenderId() ? 1 : 0;
}

BOOL CMailboxCfgVoiceGeneralPage::OnInitDialog()
{
    // The password edit, limits and spin ranges are set up before the base sets m_bFilled, so
    // changes caused here do not enable Apply.
    m_passwordEdit.Attach(IDC_CFG_PASSWORD, this);
    LimitText(this, IDC_CFG_NAME, kNumberTyped);
    LimitText(this, IDC_CFG_PASSWORD, kPasswordTyped);
    SetSpinRange(this, IDC_CFG_MAX_LENGTH_SPIN, 0, 999);
    SetSpinRange(this, IDC_CFG_MIN_LENGTH_SPIN, 0, 10);
    // The placeholder is shown before the page starts to count changes as the user's.
    m_passwordEdit.ShowStored(m_password.GetLength());
    return CMailboxCfgPage::OnInitDialog();
}

void CMailboxCfgVoiceGeneralPage::DoDataExchange(CDataExchange* pDX)
{
    CMailboxCfgPage::DoDataExchange(pDX);
    // A failed check throws out of the exchange, so fields further down keep their former values.
    DDX_Text(pDX, IDC_CFG_NAME, m_name);
    DDV_MaxChars(pDX, m_name, kNumberTyped);
    DDX_Check(pDX, IDC_CFG_DETECT_FAX, m_detectFaxCalls);
    DDX_Check(pDX, IDC_CFG_LOG_CALLS, m_logCallsWithoutMessage);
    DDX_Text(pDX, IDC_CFG_MAX_LENGTH, m_maxMessageLength);
    DDV_MinMaxInt(pDX, m_maxMessageLength, 0, 999);
    DDX_Check(pDX, IDC_CFG_DISCARD_SHORT, m_discardShortMessages);
    DDX_Text(pDX, IDC_CFG_MIN_LENGTH, m_minMessageLength);
    DDV_MinMaxInt(pDX, m_minMessageLength, 0, 10);
    // The edit holds the password only when the user typed one; otherwise the stored one
    // stays.
    CString typed;
    if (pDX->m_bSaveAndValidate && m_passwordEdit.GetSafeHwnd() != NULL && m_passwordEdit.GetTyped(typed)) {
        DDV_MaxChars(pDX, typed, kPasswordTyped);
        // Reached only when the length check passed, so a typed password of 9 characters leaves
        // the stored one in place.
        m_password = typed;
    }
    DDX_Check(pDX, IDC_CFG_REMOTE_ONLY, m_askRemoteOnly);
    DDX_Check(pDX, IDC_CFG_REPORT_TIME, m_reportReceiveTime);
    DDX_Check(pDX, IDC_CFG_REPORT_SENDER, m_reportSenderId);
}

void CMailboxCfgVoiceGeneralPage::OnOK()
{
    m_store.SetEditName(m_name);
    m_store.SetEditPassword(m_password);
    // The two flags are stored as opposites, so a record with both at 0 gets local asking at 1 if
    // the box stays unchecked.
    m_store.SetEditAskPasswordRemoteOnly(m_askRemoteOnly);
    m_store.SetEditAskPasswordLocally(!m_askRemoteOnly);
    m_store.SetEditDetectFaxCalls(m_detectFaxCalls);
    m_store.SetEditMaxMessageLength(m_maxMessageLength);
    m_store.SetEditDiscardShortMessages(m_discardShortMessages);
    m_store.SetEditMinMessageLength(m_minMessageLength);
    m_store.SetEditReportReceiveTime(m_reportReceiveTime);
    m_store.SetEditReportSenderId(m_reportSenderId);
    m_store.SetEditLogCallsWithoutMessage(m_logCallsWithoutMessage);
    SaveRecord();
    CMailboxCfgPage::OnOK();
}

// ---- CMailboxCfgDataGeneralPage -----------------------------------------------------------

namespace {
// The order matters: an entry's position is the program type stored in the record.
const UINT kProgramTypeTexts[] = {IDS_DATA_PROGRAM_DATA, IDS_DATA_PROGRAM_VIDEO,
                                  IDS_DATA_PROGRAM_TDD};
const int kProgramTypes = (int)(sizeof kProgramTypeTexts / sizeof kProgramTypeTexts[0]);
}  // namespace

CMailboxCfgDataGeneralPage::CMailboxCfgDataGeneralPage(CMailboxStore& store)
    : CMailboxCfgPage(store, IDD_MBXCFG_DATA_GENERAL)
{
    long type = store.GetEditDataProgramType();
    // A type outside 0 to 2, for example 3, shows as no selection.
    m_programType = type >= 0 && type < kProgramTypes ? (int)type : -1;
}

BOOL CMailboxCfgDataGeneralPage::OnInitDialog()
{
    if (CListBox* list = (CListBox*)GetDlgItem(IDC_CFG_DATA_PROGRAM)) {
        // The entries must be there before the base's data exchange selects one by index, and the
        // list box must not sort them, since the index is the type.
        for (UINT id : kProgramTypeTexts) {
            CString text;
            text.LoadString(id);
            list->SendMessage(LB_ADDSTRING, 0, (LPARAM)(const char*)text);
        }
    }
    return CMailboxCfgPage::OnInitDialog();
}

void CMailboxCfgDataGeneralPage::DoDataExchange(CDataExchange* pDX)
{
    CMailboxCfgPage::DoDataExchange(pDX);
    DDX_LBIndex(pDX, IDC_CFG_DATA_PROGRAM, m_programType);
}

void CMailboxCfgDataGeneralPage::OnOK()
{
    // With nothing selected the record keeps its type, even one the list cannot show, and no write
    // is made.
    if (m_programType >= 0) {
        m_store.SetEditDataProgramType(m_programType);
        SaveRecord();
    }
    CMailboxCfgPage::OnOK();
}

// ---- CMailboxCfgNotifyPage ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMailboxCfgNotifyPage, CMailboxCfgPage)
    ON_BN_CLICKED(IDC_CFG_FAX_OPTIONS, OnFaxOptions)
    ON_BN_CLICKED(IDC_CFG_VOICE_OPTIONS, OnVoiceOptions)
    ON_BN_CLICKED(IDC_CFG_PAGER_OPTIONS, OnPagerOptions)
END_MESSAGE_MAP()

CMailboxCfgNotifyPage::CMailboxCfgNotifyPage(CMailboxStore& store)
    : CMailboxCfgPage(store, IDD_MBXCFG_NOTIFY)
{
    m_faxEnabled = store.GetEditNotifyFaxEnabled() ? 1 : 0;
    m_faxNumber = store.GetEditNotifyFaxNumber();
    m_voiceEnabled = store.GetEditNotifyVoiceEnabled() ? 1 : 0;
    m_voiceNumber = store.GetEditNotifyVoiceNumber();
    m_pagerEnabled = store.GetEditNotifyPagerEnabled() ? 1 : 0;
    m_pagerNumber = store.GetEditNotifyPagerNumber();
}

BOOL CMailboxCfgNotifyPage::OnInitDialog()
{
    LimitText(this, IDC_CFG_FAX_NUMBER, kNumberTyped);
    LimitText(this, IDC_CFG_VOICE_NUMBER, kNumberTyped);
    LimitText(this, IDC_CFG_PAGER_NUMBER, kNumberTyped);
    return CMailboxCfgPage::OnInitDialog();
}

void CMailboxCfgNotifyPage::DoDataExchange(CDataExchange* pDX)
{
    CMailboxCfgPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CFG_FAX_ENABLED, m_faxEnabled);
    DDX_Text(pDX, IDC_CFG_FAX_NUMBER, m_faxNumber);
    DDV_MaxChars(pDX, m_faxNumber, kNumberTyped);
    DDX_Check(pDX, IDC_CFG_VOICE_ENABLED, m_voiceEnabled);
    DDX_Text(pDX, IDC_CFG_VOICE_NUMBER, m_voiceNumber);
    DDV_MaxChars(pDX, m_voiceNumber, kNumberTyped);
    DDX_Check(pDX, IDC_CFG_PAGER_ENABLED, m_pagerEnabled);
    DDX_Text(pDX, IDC_CFG_PAGER_NUMBER, m_pagerNumber);
    DDV_MaxChars(pDX, m_pagerNumber, kNumberTyped);
}

// The voice options page sets its values in the same edit record, so this write covers them too.
void CMailboxCfgNotifyPage::OnOK()
{
    m_store.SetEditNotifyFaxEnabled(m_faxEnabled);
    m_store.SetEditNotifyFaxNumber(m_faxNumber);
    m_store.SetEditNotifyVoiceEnabled(m_voiceEnabled);
    m_store.SetEditNotifyVoiceNumber(m_voiceNumber);
    m_store.SetEditNotifyPagerEnabled(m_pagerEnabled);
    m_store.SetEditNotifyPagerNumber(m_pagerNumber);
    SaveRecord();
    CMailboxCfgPage::OnOK();
}

void CMailboxCfgNotifyPage::OnFaxOptions()
{
    CFaxNotifyOptionsDlg dialog(m_store, this);
    dialog.DoModal();
}

void CMailboxCfgNotifyPage::OnPagerOptions()
{
    CPagerNotifyOptionsDlg dialog(m_store, this);
    dialog.DoModal();
}

// The sheet's page reads the edit record when it is constructed here and writes it on its own OK,
// so cancelling the configuration sheet afterwards does not undo the options. Fields changed on
// this page are not in the record until its own OnOK runs.
void CMailboxCfgNotifyPage::OnVoiceOptions()
{
    CVoiceNotifyOptionsSheet sheet(m_store, this);
    sheet.DoModal();
}
