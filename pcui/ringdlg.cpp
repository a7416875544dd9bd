#include "ringdlg.h"

#include <string.h>

#include <string>

#include "advmodem.h"
#include "cfgids.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "widetext.h"

namespace {

const int kRoutingLists[3] = {IDC_RING_PATTERN1, IDC_RING_PATTERN2, IDC_RING_PATTERN3};
const int kResponseStrings[3] = {CFGSTR_RING_RESPONSE1, CFGSTR_RING_RESPONSE2, CFGSTR_RING_RESPONSE3};

// The title of a routing choice in UTF-16: the class-extension library's string table holds
// it in the suite's language, which the ANSI code page need not be able to carry.
std::wstring RoutingTitle(const CDistinctiveRingUtility& utility, DISTINCTIVE_RING_ROUTING_OPTIONS option)
{
    static const struct { DISTINCTIVE_RING_ROUTING_OPTIONS option; UINT id; } kTitles[] = {
        {DRRO_IGNORE_CALLS, CDistinctiveRingUtility::IDS_DR_IGNORE_CALLS},
        {DRRO_RECEIVE_FAX, CDistinctiveRingUtility::IDS_DR_RECEIVE_FAX},
        {DRRO_VOICE_MAILBOX, CDistinctiveRingUtility::IDS_DR_VOICE_MAILBOX},
    };
    HMODULE library = ::GetModuleHandleA("VLCEXT32.dll");
    for (const auto& title : kTitles)
        if (title.option == option && library != NULL) {
            const std::wstring text = pcui::LoadText(library, title.id);
            if (!text.empty())
                return text;
        }
    const CString ansi = utility.GetRoutingOptionText(option);
    wchar_t wide[128] = L"";
    ::MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 128);
    return wide;
}

// The settings of the dialog as the store holds them: what an OK that the engine refused
// puts back.
struct StoredRingSettings {
    unsigned long options[CFG_RING_PATTERN3_USED - CFG_RING_SERVICES + 1];
    CString ringInit;
    CString callerIdInit;

    void Read()
    {
        for (int i = 0; i < (int)(sizeof options / sizeof options[0]); ++i)
            options[i] = GetConfigOption(CFG_RING_SERVICES + i, 0);
        ringInit = GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0);
        callerIdInit = GetConfigString(CFGSTR_CALLER_ID_INIT, 0);
    }
    void Write() const
    {
        for (int i = 0; i < (int)(sizeof options / sizeof options[0]); ++i)
            SetConfigOption(CFG_RING_SERVICES + i, options[i], 0);
        SetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, ringInit, 0);
        SetConfigString(CFGSTR_CALLER_ID_INIT, callerIdInit, 0);
        UpdateConfig();
    }
};

// The advanced modem dialog's button opens the dialog of this file.
struct RegisterDistinctiveRing {
    RegisterDistinctiveRing() { CAdvancedModemDialog::SetDistinctiveRingHandler(&OpenDistinctiveRingDialog); }
} s_registerDistinctiveRing;

}  // namespace

// ---- CRingResponseDialog ---------------------------------------------------------------------

CRingResponseDialog::CRingResponseDialog(const CString responses[3], CWnd* parent)
    : CDialog(IDD_RING_RESPONSES, parent)
{
    for (int i = 0; i < 3; ++i)
        m_strResponse[i] = responses[i];
}

BOOL CRingResponseDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    pcui::ApplyTemplateTexts(m_hWnd, AfxGetResourceHandle(), IDD_RING_RESPONSES);
    return TRUE;
}

void CRingResponseDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    static const int kEdits[3] = {IDC_RESPONSE1, IDC_RESPONSE2, IDC_RESPONSE3};
    for (int i = 0; i < 3; ++i) {
        DDX_Text(pDX, kEdits[i], m_strResponse[i]);
        DDV_MaxChars(pDX, m_strResponse[i], CDistinctiveRingDialog::kMaxCommand);
    }
}

// ---- CDistinctiveRingDialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDistinctiveRingDialog, CDialog)
    ON_BN_CLICKED(IDC_RING_SERVICES, OnServicesChanged)
    ON_BN_CLICKED(IDC_RING_ON_ANSWER, OnServicesChanged)
    ON_BN_CLICKED(IDC_RING_CALLER_ID, OnServicesChanged)
    ON_BN_CLICKED(IDC_RING_RESPONSES, OnResponses)
END_MESSAGE_MAP()

CDistinctiveRingDialog::CDistinctiveRingDialog(CWnd* parent, FAPI_MODEM_PROFILE* profile)
    : CDialog(IDD_DISTINCTIVE_RING, parent), m_Utility(NULL), m_pProfile(profile)
{
    m_bServices = m_Opened.Flag(CFG_RING_SERVICES);
    m_bOnAnswer = m_Opened.Flag(CFG_DISTINCTIVE_RING_ON_ANSWER);
    m_strRingInit = m_Opened.String(CFGSTR_DISTINCTIVE_RING_INIT);
    for (int i = 0; i < 3; ++i) {
        m_nStoredRoute[i] = m_Opened.Option(CFG_RING_PATTERN1_ROUTE + i);
        m_Route[i] = m_Utility.GetRoutingOptionLine((unsigned)m_nStoredRoute[i]);
    }
    m_bCallerId = m_Opened.Flag(CFG_CALLER_ID);
    m_strCallerIdInit = m_Opened.String(CFGSTR_CALLER_ID_INIT);
}

void CDistinctiveRingDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_RING_SERVICES, m_bServices);
    DDX_Check(pDX, IDC_RING_ON_ANSWER, m_bOnAnswer);
    DDX_Text(pDX, IDC_RING_INIT, m_strRingInit);
    DDV_MaxChars(pDX, m_strRingInit, kMaxCommand);
    DDX_Check(pDX, IDC_RING_CALLER_ID, m_bCallerId);
    DDX_Text(pDX, IDC_RING_CALLER_ID_INIT, m_strCallerIdInit);
    DDV_MaxChars(pDX, m_strCallerIdInit, kMaxCommand);
}

BOOL CDistinctiveRingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    pcui::ApplyTemplateTexts(m_hWnd, AfxGetResourceHandle(), IDD_DISTINCTIVE_RING);
    for (int i = 0; i < 3; ++i) {
        FillRoutingList(kRoutingLists[i], m_Route[i]);
        m_Opened.Shows(CFG_RING_PATTERN1_ROUTE + i, RoutingValueOf(kRoutingLists[i], i));
    }
    UpdateEnabling();
    return TRUE;
}

void CDistinctiveRingDialog::FillRoutingList(int id, DISTINCTIVE_RING_ROUTING_OPTIONS selected)
{
    HWND list = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    DISTINCTIVE_RING_ROUTING_OPTIONS choices[3] = {DRRO_IGNORE_CALLS, DRRO_RECEIVE_FAX, DRRO_VOICE_MAILBOX};
    const int count = GetConfigOption(CFG_VOICE_FEATURES, 0) != 0 ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        const std::wstring title = RoutingTitle(m_Utility, choices[i]);
        const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)title.c_str());
        if (at >= 0)
            ::SendMessageW(list, CB_SETITEMDATA, (WPARAM)at, (LPARAM)choices[i]);
    }
    // A stored routing the list does not offer (voice without voice features, or a value
    // outside the table) leaves the list without a selection; OK then keeps the value.
    ::SendMessageW(list, CB_SETCURSEL, (WPARAM)-1, 0);
    const int entries = (int)::SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < entries; ++i)
        if ((DISTINCTIVE_RING_ROUTING_OPTIONS)::SendMessageW(list, CB_GETITEMDATA, (WPARAM)i, 0) == selected) {
            ::SendMessageW(list, CB_SETCURSEL, (WPARAM)i, 0);
            break;
        }
}

unsigned long CDistinctiveRingDialog::RoutingValueOf(int id, int pattern) const
{
    HWND list = ::GetDlgItem(m_hWnd, id);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return m_nStoredRoute[pattern];
    const auto option = (DISTINCTIVE_RING_ROUTING_OPTIONS)::SendMessageW(list, CB_GETITEMDATA, (WPARAM)selected, 0);
    const unsigned long value = m_Utility.GetRoutingOptionIndex(option);
    return value == 0xFFFFFFFFul ? m_nStoredRoute[pattern] : value;
}

void CDistinctiveRingDialog::UpdateEnabling()
{
    // The check boxes decide; the texts are validated on OK only.
    m_bServices = IsDlgButtonChecked(IDC_RING_SERVICES) != 0;
    m_bOnAnswer = IsDlgButtonChecked(IDC_RING_ON_ANSWER) != 0;
    m_bCallerId = IsDlgButtonChecked(IDC_RING_CALLER_ID) != 0;
    const BOOL ring = m_bServices && m_bOnAnswer;
    const BOOL callerId = m_bServices && m_bCallerId;
    const struct { int id; BOOL enabled; } controls[] = {
        {IDC_RING_ON_ANSWER, m_bServices},       {IDC_RING_INIT_LABEL, ring},      {IDC_RING_INIT, ring},
        {IDC_RING_PATTERN1_LABEL, ring},         {IDC_RING_PATTERN1, ring},        {IDC_RING_PATTERN2_LABEL, ring},
        {IDC_RING_PATTERN2, ring},               {IDC_RING_PATTERN3_LABEL, ring},  {IDC_RING_PATTERN3, ring},
        {IDC_RING_RESPONSES, ring},              {IDC_RING_CALLER_ID, m_bServices}, {IDC_RING_CALLER_ID_LABEL, callerId},
        {IDC_RING_CALLER_ID_INIT, callerId},
    };
    for (const auto& control : controls)
        if (CWnd* wnd = GetDlgItem(control.id))
            wnd->EnableWindow(control.enabled);
}

void CDistinctiveRingDialog::OnServicesChanged() { UpdateEnabling(); }

BOOL CDistinctiveRingDialog::WriteResponsesToEngine(const CString responses[3])
{
    uint32_t handle = 0;
    if (FapiOpenConfigHandle(&handle) != 0)
        return FALSE;
    // Only a record the engine gave is written back: the rest of it is the engine's.
    CDREx record;
    memset(&record, 0, sizeof record);
    BOOL written = FALSE;
    if (FapiReadCDREx(handle, &record, sizeof record) == 0) {
        // Each response field keeps its terminator after at most 40 characters.
        memset(record.RingResponse, 0, sizeof record.RingResponse);
        for (int i = 0; i < 3; ++i)
            modem::SetField(record.RingResponse[i], kMaxCommand, responses[i]);
        written = FapiWriteCDREx(handle, &record) == 0;
    }
    FapiCloseConfigHandle(handle);
    return written;
}

void CDistinctiveRingDialog::OnResponses()
{
    CString responses[3];
    for (int i = 0; i < 3; ++i)
        responses[i] = GetConfigString(kResponseStrings[i], 0);
    CRingResponseDialog dialog(responses, this);
    if (dialog.DoModal() == IDOK) {
        for (int i = 0; i < 3; ++i) {
            responses[i] = dialog.GetResponse(i);
            SetConfigString(kResponseStrings[i], responses[i], 0);
        }
        UpdateConfig();
        if (!WriteResponsesToEngine(responses))
            ::MessageBoxW(m_hWnd, pcui::LoadText(AfxGetResourceHandle(), IDS_RING_NO_CONNECTION).c_str(), L"", MB_OK);
    }
    UpdateEnabling();
}

void CDistinctiveRingDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    StoredRingSettings before;
    before.Read();
    const CConfigOpened opened = m_Opened;
    // A value the user left as the dialog showed it stays as another program stored it
    // meanwhile (the tray menu, a configuration page, the line simulator).
    m_Opened.WriteFlag(CFG_RING_SERVICES, m_bServices);
    m_Opened.WriteFlag(CFG_DISTINCTIVE_RING_ON_ANSWER, m_bOnAnswer);
    m_Opened.WriteString(CFGSTR_DISTINCTIVE_RING_INIT, m_strRingInit);
    for (int i = 0; i < 3; ++i)
        m_Opened.WriteOption(CFG_RING_PATTERN1_ROUTE + i, RoutingValueOf(kRoutingLists[i], i));
    // Whether a pattern is used follows its routing as the store now holds it.
    for (int i = 0; i < 3; ++i)
        SetConfigOption(CFG_RING_PATTERN1_USED + i, GetConfigOption(CFG_RING_PATTERN1_ROUTE + i, 0) != 0 ? 1 : 0, 0);
    m_Opened.WriteFlag(CFG_CALLER_ID, m_bCallerId);
    m_Opened.WriteString(CFGSTR_CALLER_ID_INIT, m_strCallerIdInit);
    UpdateConfig();
    FAPI_MODEM_PROFILE given;
    if (m_pProfile != NULL) {
        given = *m_pProfile;
        modem::SetField(m_pProfile->DistinctiveRingInit, sizeof m_pProfile->DistinctiveRingInit,
                        GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0));
        modem::SetField(m_pProfile->CallerIdInit, sizeof m_pProfile->CallerIdInit, GetConfigString(CFGSTR_CALLER_ID_INIT, 0));
    }
    if (m_Utility.UpdateFapiFromRegistry(m_hWnd) != 0) {
        EndDialog(IDOK);
        return;
    }
    // The engine could not take the settings (the utility has said so): the store and the
    // profile stay as they were, so that nothing is left half applied; the dialog stays open
    // with the user's choices for another try, which compares with what it read as before.
    before.Write();
    m_Opened = opened;
    if (m_pProfile != NULL)
        *m_pProfile = given;
}

BOOL OpenDistinctiveRingDialog(CWnd* owner, FAPI_MODEM_PROFILE& profile)
{
    CDistinctiveRingDialog dialog(owner, &profile);
    return dialog.DoModal() == IDOK;
}
