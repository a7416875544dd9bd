/*
 * Edits the advanced settings of one modem profile: fax class, flow control, voice driver, silence
 * level and init string. m_Work holds the record being changed and m_Backup the one passed in.
 * Derive turns the profile's codes into list indexes and flags, ShowMembers puts these into the
 * controls, TakeControls reads them back and OnOK turns them into codes in m_Work. A reset
 * replaces the profile and goes through Derive and ShowMembers again.
 */
#include "advmodem.h"

#include <string.h>

#include "cfgids.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "widetext.h"

namespace modem {

// The row number is also the selection in the voice list, which is filled in this order: code "02"
// is row 8. The size 14 is repeated in the loops and in OnOK, so a new row means changing those
// too.
const VoiceDriver kVoiceDrivers[14] = {
    {IDS_VOICE_NONE, "00"},        {IDS_VOICE_CIRRUS, "21"},   {IDS_VOICE_ESS, "24"},
    {IDS_VOICE_LUCENT, "22"},      {IDS_VOICE_MOTOROLA, "06"}, {IDS_VOICE_MOTOROLA_SP, "23"},
    {IDS_VOICE_PCTEL, "10"},       {IDS_VOICE_PCTEL_SP, "25"}, {IDS_VOICE_ROCKWELL, "02"},
    {IDS_VOICE_ROCKWELL_ADPCM, "01"}, {IDS_VOICE_ROCKWELL_SP, "20"}, {IDS_VOICE_ST, "07"},
    {IDS_VOICE_TI, "15"},          {IDS_VOICE_TOPIC, "26"},
};

int VoiceDriverIndex(const char code[2])
{
    for (int i = 0; i < 14; ++i)
        if (kVoiceDrivers[i].code[0] == code[0] && kVoiceDrivers[i].code[1] == code[1])
            return i;
    return -1;
}

// Kept in step with kFaxClassTexts: '7' is at index 1, beside the text for class 1.0.
const char kFaxClassCodes[4] = {'1', '7', '2', '8'};

int FaxClassIndex(char code)
{
    for (int i = 0; i < 4; ++i)
        if (kFaxClassCodes[i] == code)
            return i;
    return -1;
}

CString FieldText(const char* field, size_t size)
{
    // A field filled to its last byte has no terminator, so the search for one stops at the
    // field's size.
    const size_t length = strnlen(field, size);
    return CString(field, (int)length);
}

void SetField(char* field, size_t size, const char* text)
{
    // Clearing first removes the tail of a longer old text. A text of the full size is stored
    // without a terminator, which FieldText allows for.
    memset(field, 0, size);
    memcpy(field, text, strnlen(text, size));
}

}  // namespace modem

namespace {

const UINT kFaxClassTexts[4] = {IDS_CLASS1, IDS_CLASS1_0, IDS_CLASS2, IDS_CLASS2_0};
const UINT kSilenceTexts[4] = {IDS_SILENCE_OFF, IDS_SILENCE_LOW, IDS_SILENCE_MEDIUM, IDS_SILENCE_HIGH};

// The list texts are the library's own language: they go in as UTF-16.
void InsertText(HWND list, int at, const std::wstring& text)
{
    ::SendMessageW(list, CB_INSERTSTRING, (WPARAM)at, (LPARAM)text.c_str());
}

}  // namespace

CAdvancedModemDialog::DistinctiveRingHandler CAdvancedModemDialog::s_pfnDistinctiveRing = NULL;

BEGIN_MESSAGE_MAP(CAdvancedModemDialog, CDialog)
    ON_BN_CLICKED(IDC_ADV_RESET, OnReset)
    ON_BN_CLICKED(IDC_ADV_DISTINCTIVE_RING, OnDistinctiveRing)
END_MESSAGE_MAP()

CAdvancedModemDialog::CAdvancedModemDialog(const MODEM_PROFILE_RECORD& record, CWnd* parent)
    : CDialog(GetConfigOption(CFG_VOICE_FEATURES, 0) != 0 ? IDD_ADVANCED_MODEM : IDD_ADVANCED_MODEM_FAX, parent),
      m_nTemplate(GetConfigOption(CFG_VOICE_FEATURES, 0) != 0 ? IDD_ADVANCED_MODEM : IDD_ADVANCED_MODEM_FAX),
      m_Work(record), m_Backup(record), m_nFaxClass(-1), m_nVoiceDriver(-1), m_nSilence(-1),
      m_bHardwareFlow(FALSE), m_strInit("AT"), m_bRingStored(FALSE)
{
    m_szUnknownVoice[0] = 0;
    // Derive sets only members, so it can run before the window exists; OnInitDialog shows the
    // result.
    Derive();
}

void CAdvancedModemDialog::Derive()
{
    const FAPI_MODEM_PROFILE& p = m_Work.Profile;
    m_nFaxClass = modem::FaxClassIndex(p.FaxDriver[1]);
    const int voice = modem::VoiceDriverIndex(p.VoiceDriver);
    if (voice >= 0) {
        m_nVoiceDriver = voice;
        m_szUnknownVoice[0] = 0;
    } else {
        // A code this list does not know is shown as such and written back unchanged.
        m_nVoiceDriver = kUnknownVoice;
        m_szUnknownVoice[0] = p.VoiceDriver[0];
        m_szUnknownVoice[1] = p.VoiceDriver[1];
        m_szUnknownVoice[2] = 0;
    }
    // Any character other than '0' counts as hardware flow control; OnOK writes back '1' for it.
    m_bHardwareFlow = p.FaxDriver[2] != '0';
    // A level outside 0 to 3 becomes -1, which selects nothing, and OnOK then leaves the stored
    // level alone.
    m_nSilence = m_Work.SilenceLevel >= 0 && m_Work.SilenceLevel <= 3 ? m_Work.SilenceLevel : -1;
    m_strInit = modem::FieldText(p.Init1, sizeof(p.Init1));
}

BOOL CAdvancedModemDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HINSTANCE module = AfxGetResourceHandle();
    pcui::ApplyTemplateTexts(m_hWnd, module, m_nTemplate);
    HWND fax = ::GetDlgItem(m_hWnd, IDC_ADV_FAX_CLASS);
    // The lists must be filled before ShowMembers selects in them. CB_INSERTSTRING does not sort,
    // so each entry keeps the index its code has in the table.
    for (int i = 0; i < 4; ++i)
        InsertText(fax, i, pcui::LoadText(module, kFaxClassTexts[i]));
    if (HasVoiceControls()) {
        HWND voice = ::GetDlgItem(m_hWnd, IDC_ADV_VOICE_DRIVER);
        for (int i = 0; i < 14; ++i)
            InsertText(voice, i, pcui::LoadText(module, modem::kVoiceDrivers[i].text));
        HWND silence = ::GetDlgItem(m_hWnd, IDC_ADV_SILENCE);
        for (int i = 0; i < 4; ++i)
            InsertText(silence, i, pcui::LoadText(module, kSilenceTexts[i]));
    }
    ((CEdit*)GetDlgItem(IDC_ADV_INIT))->LimitText(40);
    ShowMembers();
    return TRUE;
}

void CAdvancedModemDialog::ShowMembers()
{
    const HINSTANCE module = AfxGetResourceHandle();
    ::SendDlgItemMessageW(m_hWnd, IDC_ADV_FAX_CLASS, CB_SETCURSEL, (WPARAM)m_nFaxClass, 0);
    CheckRadioButton(IDC_ADV_FLOW_SOFTWARE, IDC_ADV_FLOW_HARDWARE,
                     m_bHardwareFlow ? IDC_ADV_FLOW_HARDWARE : IDC_ADV_FLOW_SOFTWARE);
    if (HasVoiceControls()) {
        HWND voice = ::GetDlgItem(m_hWnd, IDC_ADV_VOICE_DRIVER);
        // The entry of an unknown code exists only while the profile has one.
        if (::SendMessageW(voice, CB_GETCOUNT, 0, 0) > kUnknownVoice)
            ::SendMessageW(voice, CB_DELETESTRING, kUnknownVoice, 0);
        if (m_nVoiceDriver == kUnknownVoice) {
            const std::wstring format = pcui::LoadText(module, IDS_VOICE_UNKNOWN);
            // The cast through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9 and
            // not 0xFFE9.
            wchar_t code[3] = {(wchar_t)(unsigned char)m_szUnknownVoice[0],
                               (wchar_t)(unsigned char)m_szUnknownVoice[1], 0};
            // A leading NUL would end the text at once, so a blank is shown; the stored code does
            // not change.
            if (code[0] == 0)
                code[0] = L' ';
            std::wstring text = format;
            const size_t at = text.find(L"%s");
            if (at != std::wstring::npos)
                text.replace(at, 2, code);
            InsertText(voice, kUnknownVoice, text);
        }
        ::SendMessageW(voice, CB_SETCURSEL, (WPARAM)m_nVoiceDriver, 0);
        ::SendDlgItemMessageW(m_hWnd, IDC_ADV_SILENCE, CB_SETCURSEL, (WPARAM)m_nSilence, 0);
    }
    SetDlgItemText(IDC_ADV_INIT, m_strInit);
    CEdit* edit = (CEdit*)GetDlgItem(IDC_ADV_INIT);
    edit->SetSel(0, -1);
}

void CAdvancedModemDialog::TakeControls()
{
    // CB_GETCURSEL gives -1 when nothing is selected; OnOK decides for each list what that means.
    m_nFaxClass = (int)::SendDlgItemMessageW(m_hWnd, IDC_ADV_FAX_CLASS, CB_GETCURSEL, 0, 0);
    m_bHardwareFlow = IsDlgButtonChecked(IDC_ADV_FLOW_HARDWARE);
    // Without voice controls the members keep what Derive found, so OnOK writes the same voice
    // settings back.
    if (HasVoiceControls()) {
        m_nVoiceDriver = (int)::SendDlgItemMessageW(m_hWnd, IDC_ADV_VOICE_DRIVER, CB_GETCURSEL, 0, 0);
        m_nSilence = (int)::SendDlgItemMessageW(m_hWnd, IDC_ADV_SILENCE, CB_GETCURSEL, 0, 0);
    }
    GetDlgItemText(IDC_ADV_INIT, m_strInit);
}

void CAdvancedModemDialog::OnOK()
{
    TakeControls();
    // Checked before anything is written to m_Work, so a refused OK leaves the record as it was
    // and the dialog open.
    if (m_nFaxClass < 0 || m_nFaxClass > 3) {
        pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), IDS_FAX_CLASS_INVALID, IDS_MODEM_ERROR,
                           MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_ADV_FAX_CLASS));
        return;
    }
    FAPI_MODEM_PROFILE& p = m_Work.Profile;
    p.FaxDriver[1] = modem::kFaxClassCodes[m_nFaxClass];
    if (m_nVoiceDriver >= 0 && m_nVoiceDriver < 14) {
        p.VoiceDriver[0] = modem::kVoiceDrivers[m_nVoiceDriver].code[0];
        p.VoiceDriver[1] = modem::kVoiceDrivers[m_nVoiceDriver].code[1];
    } else if (m_nVoiceDriver != kUnknownVoice) {
        // Reached when no voice entry is selected: the code becomes "02", the table's row 8. An
        // unknown code takes neither branch and stays in the profile.
        p.VoiceDriver[0] = '0';
        p.VoiceDriver[1] = '2';
    }
    p.FaxDriver[2] = m_bHardwareFlow ? '1' : '0';
    if (m_nSilence >= 0)
        m_Work.SilenceLevel = m_nSilence;
    // The one edit box supplies all four init strings, each cut to 40 bytes.
    for (char* init : {p.Init1, p.Init2, p.Init3, p.Init4})
        modem::SetField(init, 40, m_strInit);
    EndDialog(IDOK);
}

void CAdvancedModemDialog::OnReset()
{
    CWaitCursor wait;
    if (FapiReadProfile(0, 1, &m_Work.Profile, sizeof(m_Work.Profile)) != 0) {
        pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), IDS_RESET_FAILED, IDS_MODEM_ERROR, MB_OK | MB_ICONEXCLAMATION);
        // The failed read was given m_Work.Profile itself as its buffer, so the profile is
        // restored from the copy. The controls keep what the user last chose.
        m_Work.Profile = m_Backup.Profile;
        return;
    }
    // Only the profile was read again. The silence level comes from m_Work, so a selection not yet
    // confirmed with OK falls back to the stored level.
    Derive();
    ShowMembers();
}

void CAdvancedModemDialog::OnDistinctiveRing()
{
    // The handler works on the profile being edited. Without one the button does nothing, and once
    // m_bRingStored is TRUE a later refusal does not clear it.
    if (s_pfnDistinctiveRing != NULL && s_pfnDistinctiveRing(this, m_Work.Profile))
        m_bRingStored = TRUE;
}
