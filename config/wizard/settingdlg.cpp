/*
 * Runs the first-time setup wizard: modem choice, then query or database, then one of two answer
 * pages, then the fax identity. Pages return the template id of the page to go to, and the sheet's
 * m_nQueryPath and m_nAnswerRoute remember the way taken, so that Back can retrace it. Edits stay
 * in page members until the caller runs ApplyPages after Finish, while the Installer values are
 * written to the registry at once.
 */
#include "wizard.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "cfgids.h"
#include "fapiconfig.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {
// The wizard's own buttons.
const int kBackButton = 0x3023, kNextButton = 0x3024;
}  // namespace

// ---- Installer values and the command line --------------------------------------------------

namespace installer {

std::string KeyPath() { return std::string((const char*)GetProductString(PROD_REGISTRY_PATH)) + "Installer"; }

// Opens the key without creating it, so where the Installer key does not exist, or cannot be
// opened for writing, the call does nothing and the wizard goes on.
void Write(const char* name, bool value)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    const char* text = value ? "TRUE" : "FALSE";
    // The size of a REG_SZ value counts the closing zero: 5 bytes for "TRUE", 6 for "FALSE".
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
    RegCloseKey(key);
}

}  // namespace installer

// Accepts one decimal number with optional blanks around it and returns it as a window only if
// that window exists on this desktop. Anything else, such as "0x10" or "setup", gives NULL, and
// the wizard then opens without a parent.
HWND ParentFromCommandLine(const char* commandLine)
{
    if (commandLine == NULL)
        return NULL;
    while (*commandLine == ' ' || *commandLine == '\t')
        ++commandLine;
    const char* end = commandLine;
    while (isdigit((unsigned char)*end))
        ++end;
    const char* rest = end;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    // No digits, text after the number, or too many digits. The largest 64-bit value,
    // 18446744073709551615, has 20 digits.
    if (end == commandLine || *rest != 0 || end - commandLine > 20)
        return NULL;
    const unsigned long long value = strtoull(commandLine, NULL, 10);
    HWND window = (HWND)(UINT_PTR)value;
    // Converting back finds a number that does not fit a handle in a 32-bit build, where the cast
    // drops the upper half.
    if ((unsigned long long)(UINT_PTR)window != value || !::IsWindow(window))
        return NULL;
    // Only a window of this desktop can own the wizard: a message-only window, or one whose
    // top-level window sits on another desktop, gives no parent.
    HWND root = ::GetAncestor(window, GA_ROOT);
    if (root == NULL || ::GetAncestor(root, GA_PARENT) != ::GetDesktopWindow())
        return NULL;
    return window;
}

// ---- The pages -------------------------------------------------------------------------------

namespace {

class CExitSetupDialog : public CDialog
{
public:
    explicit CExitSetupDialog(CWnd* parent) : CDialog(IDD_EXIT_SETUP, parent) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        GotoDlgCtrl(GetDlgItem(IDCANCEL));  // "Reanudar" is the default
        // FALSE tells the dialog manager to leave the focus where GotoDlgCtrl put it.
        return FALSE;
    }
};

}  // namespace

BOOL CSettingsPage::OnSetActive()
{
    // The buttons belong to the sheet, not the page, so each activation has to set them again.
    Wizard()->SetWizardButtons(m_dwButtons);
    return CPropertyPage::OnSetActive();
}

// Returning FALSE keeps the wizard open. The cancellation is recorded only once the user has
// confirmed it with IDOK.
BOOL CSettingsPage::OnQueryCancel()
{
    CExitSetupDialog confirm(Wizard());
    if (confirm.DoModal() != IDOK)
        return FALSE;
    installer::Write("CancelButtonPressed", true);
    return TRUE;
}

// CModemSettings

BEGIN_MESSAGE_MAP(CModemSettings, CSettingsPage)
    ON_CBN_SELCHANGE(IDC_MODEM_LIST, OnSelChange)
    ON_BN_CLICKED(IDC_DO_NOT_QUERY, OnDoNotQuery)
END_MESSAGE_MAP()

BOOL CModemSettings::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_MODEM_LIST);
    for (const FAPI_LINE_DEVICE_INFO& device : FapiReadLineDevices(m_hWnd))
        list->AddString(device.name.c_str());
    // A reference into the sheet: the assignments below change the name that the other pages see.
    CString& chosen = Wizard()->m_strModemName;
    chosen = GetConfigString(CFGSTR_MODEM_NAME, 0);
    m_nSelected = chosen.IsEmpty() ? CB_ERR : list->FindString(-1, chosen);
    if (m_nSelected == CB_ERR) {
        m_nSelected = -1;
        chosen.Empty();
    }
    list->SetCurSel(m_nSelected);
    SelectFirstWhenNone();
    return TRUE;
}

// SetCurSel sends no CBN_SELCHANGE, so OnSelChange is called by hand to carry the name into the
// sheet. With an empty list SetCurSel(0) returns CB_ERR and nothing changes.
void CModemSettings::SelectFirstWhenNone()
{
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_MODEM_LIST);
    if (list->GetCurSel() < 0 && list->SetCurSel(0) != CB_ERR)
        OnSelChange();
}

BOOL CModemSettings::OnSetActive()
{
    if (m_hWnd != NULL)
        SelectFirstWhenNone();
    return CSettingsPage::OnSetActive();
}

void CModemSettings::OnSelChange()
{
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_MODEM_LIST);
    m_nSelected = list->GetCurSel();
    if (m_nSelected >= 0)
        list->GetLBText(m_nSelected, Wizard()->m_strModemName);
    SetModified();
}

// Flips the member instead of reading the check box, so the two must start out equal.
void CModemSettings::OnDoNotQuery()
{
    m_bDoNotQuery = !m_bDoNotQuery;
    SetModified();
}

LRESULT CModemSettings::OnWizardNext()
{
    if (!m_bDoNotQuery) {
        // CAnswerSettings::OnWizardBack reads this to return to the query page (1) or the
        // selection page (0).
        Wizard()->m_nQueryPath = 1;
        return IDD_MODEM_QUERY;
    }
    Wizard()->m_nQueryPath = 0;
    return IDD_SELECT_MODEM;
}

void CModemSettings::OnOK() { SetConfigString(CFGSTR_MODEM_NAME, Wizard()->m_strModemName, 0); }

// CAnswerSettings

BEGIN_MESSAGE_MAP(CAnswerSettings, CSettingsPage)
    ON_BN_CLICKED(IDC_AUTO_ANSWER, OnChange)
    ON_BN_CLICKED(IDC_TOLL_SAVER, OnChange)
    ON_BN_CLICKED(IDC_SCREEN_CALLS, OnChange)
    ON_EN_CHANGE(IDC_RINGS, OnChange)
END_MESSAGE_MAP()

CAnswerSettings::CAnswerSettings(UINT templateId)
    : CSettingsPage(templateId, PSWIZB_BACK | PSWIZB_NEXT), m_nTemplate(templateId)
{
    m_bAutoAnswer = m_Opened.Flag(CFG_AUTO_ANSWER);
    const unsigned long rings = m_Opened.Option(CFG_RINGS_TO_ANSWER);
    m_nRings = rings >= 1 && rings <= 8 ? (int)rings : (int)CfgOptionDefault(CFG_RINGS_TO_ANSWER);
    // The page may show another count than the stored one (a stored 12 falls back to the default),
    // so m_Opened is told which number the user sees.
    m_Opened.Shows(CFG_RINGS_TO_ANSWER, (unsigned long)m_nRings);
    m_bTollSaver = m_Opened.Flag(CFG_TOLL_SAVER);
    m_bScreenCalls = m_Opened.Flag(CFG_SCREEN_CALLS);
}

BOOL CAnswerSettings::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(IDC_RINGS_SPIN);
    spin->SetBuddy(GetDlgItem(IDC_RINGS));
    // The range comes before the position, because a spin control clamps its position to the range
    // in force.
    spin->SetRange(1, 8);
    spin->SetPos(m_nRings);
    return TRUE;
}

void CAnswerSettings::DoDataExchange(CDataExchange* pDX)
{
    CSettingsPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AUTO_ANSWER, m_bAutoAnswer);
    DDX_Text(pDX, IDC_RINGS, m_nRings);
    // A DDV call must directly follow the DDX call of its control: on failure MFC puts the focus
    // on the control exchanged last.
    DDV_MinMaxInt(pDX, m_nRings, 1, 8);
    // DDX_Check throws for a control that the template does not have, so the voice boxes are
    // exchanged only under this condition.
    if (HasVoiceOptions()) {
        DDX_Check(pDX, IDC_TOLL_SAVER, m_bTollSaver);
        DDX_Check(pDX, IDC_SCREEN_CALLS, m_bScreenCalls);
    }
}

LRESULT CAnswerSettings::OnWizardBack() { return Wizard()->m_nQueryPath == 1 ? IDD_MODEM_QUERY : IDD_SELECT_MODEM; }

void CAnswerSettings::OnOK()
{
    m_Opened.WriteFlag(CFG_AUTO_ANSWER, m_bAutoAnswer);
    m_Opened.WriteOption(CFG_RINGS_TO_ANSWER, (unsigned long)m_nRings);
    if (HasVoiceOptions()) {
        m_Opened.WriteFlag(CFG_TOLL_SAVER, m_bTollSaver);
        m_Opened.WriteFlag(CFG_SCREEN_CALLS, m_bScreenCalls);
    }
    UpdateConfig();
}

// CFaxSettings

BEGIN_MESSAGE_MAP(CFaxSettings, CSettingsPage)
    ON_EN_CHANGE(IDC_STATION_ID, OnChange)
    ON_EN_CHANGE(IDC_FAX_NUMBER, OnChange)
END_MESSAGE_MAP()

CFaxSettings::CFaxSettings() : CSettingsPage(IDD_FAX_SETTINGS, PSWIZB_BACK | PSWIZB_FINISH)
{
    m_strStationId = m_Opened.String(CFGSTR_STATION_ID);
    m_strFaxNumber = m_Opened.String(CFGSTR_FAX_NUMBER);
}

void CFaxSettings::DoDataExchange(CDataExchange* pDX)
{
    CSettingsPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATION_ID, m_strStationId);
    DDV_MaxChars(pDX, m_strStationId, 20);
    DDX_Text(pDX, IDC_FAX_NUMBER, m_strFaxNumber);
    DDV_MaxChars(pDX, m_strFaxNumber, 20);
}

BOOL CFaxSettings::OnSetActive()
{
    // The base call sets the sheet's buttons, so it comes before the changes to Finish and Back
    // below.
    const BOOL active = CSettingsPage::OnSetActive();
    CString finish;
    finish.LoadString(IDS_FINISH);
    Wizard()->SetFinishText(finish);
    // Setting the Finish text hides Back; this page goes back to the answer page.
    if (CWnd* back = Wizard()->GetDlgItem(kBackButton)) {
        back->ShowWindow(SW_SHOW);
        back->EnableWindow(TRUE);
    }
    return active;
}

LRESULT CFaxSettings::OnWizardBack() { return Wizard()->m_nAnswerRoute == 1 ? IDD_ANSWER_SETTINGS : IDD_ANSWER_SETTINGS2; }

// Brings both edits into the members that OnOK stores later; a text over 20 characters makes
// UpdateData return FALSE, and the wizard stays open.
BOOL CFaxSettings::OnWizardFinish() { return UpdateData(TRUE); }

void CFaxSettings::OnOK()
{
    m_Opened.WriteString(CFGSTR_STATION_ID, m_strStationId);
    m_Opened.WriteString(CFGSTR_FAX_NUMBER, m_strFaxNumber);
    UpdateConfig();
}

// ---- The wizard ------------------------------------------------------------------------------

CSettingDlg::CSettingDlg(CWnd* parent)
    : CPropertySheet("Vellora Liaison", parent), m_bFaxOnly(FALSE), m_nQueryPath(1), m_nAnswerRoute(0)
{
    memset(&m_Profile, 0, sizeof m_Profile);
    CSettingsPage* pages[] = {&m_ModemSettings, &m_ModemQuery,      &m_SelectModem,
                              &m_AnswerSettings, &m_AnswerSettings2, &m_FaxSettings};
    for (CSettingsPage* page : pages) {
        // Pages reach the shared state through this pointer, so it is set before the sheet can
        // activate them. AddPage keeps the page's address; the pages are members and live as long
        // as the sheet.
        page->SetWizard(this);
        AddPage(page);
    }
    SetWizardMode();
}

BOOL CSettingDlg::OnInitDialog()
{
    // The buttons exist only after the base call, so their texts are set below it.
    const BOOL result = CPropertySheet::OnInitDialog();
    // The wizard's buttons speak the program's language, not the system's.
    const struct { int id; UINT text; } buttons[] = {
        {kBackButton, IDS_BUTTON_BACK}, {kNextButton, IDS_BUTTON_NEXT}, {IDCANCEL, IDS_BUTTON_CANCEL}};
    for (const auto& button : buttons) {
        CString text;
        text.LoadString(button.text);
        SetDlgItemText(button.id, text);
    }
    CenterWindow(CWnd::GetDesktopWindow());
    return result;
}

// Call this after Finish, not after Cancel. Both answer pages hold copies of the same options, so
// only the one on the user's route is stored; the other would bring in values the user did not
// see.
void CSettingDlg::ApplyPages()
{
    if (m_nAnswerRoute == 1)
        m_AnswerSettings.OnOK();
    else
        m_AnswerSettings2.OnOK();
    m_FaxSettings.OnOK();
    m_ModemSettings.OnOK();
}

// Needs m_bFaxOnly to be set for the chosen modem. Records it for the installer, remembers the
// route for Back and ApplyPages, and returns the page for Next.
LRESULT CSettingDlg::RouteByFaxOnly()
{
    installer::Write("FaxOnly", m_bFaxOnly != FALSE);
    m_nAnswerRoute = m_bFaxOnly ? 1 : 0;
    return m_nAnswerRoute ? IDD_ANSWER_SETTINGS : IDD_ANSWER_SETTINGS2;
}
