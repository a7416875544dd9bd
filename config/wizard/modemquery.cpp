// The modem query and modem selection pages of the settings wizard.
#include <string.h>

#include "fapiconfig.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "wizard.h"

namespace {

const int kQueryBackButton = 0x3023;

bool Has(uint32_t bits, int bit) { return (bits >> bit) & 1u; }

// The speed line of a speed DWORD: the highest speed it has, first..first+5 for 14400..2400.
UINT SpeedLine(uint32_t speeds, UINT first)
{
    // The rows run from fastest to slowest and the first match wins, so the string ids must be
    // consecutive in the same order. Speeds of 0x60 have bits 5 and 6, match row 2 and give first
    // + 2, the 9600 line; no known bit gives 0, which callers take as no line.
    static const uint32_t kMasks[6] = {
        (1u << 8) | (1u << 12), (1u << 7) | (1u << 11), (1u << 5) | (1u << 6) | (1u << 10),
        (1u << 3) | (1u << 4) | (1u << 9), 1u << 2, 1u << 1,
    };
    for (UINT i = 0; i < 6; ++i)
        if (speeds & kMasks[i])
            return first + i;
    return 0;
}

const char kPageFamilies[][10] = {"Rockwell", "USRobotic", "PCTel", "Lucent", "STMicro"};

std::string EngineCommandLine() { return "/d/y" + std::string((const char*)GetProductString(PROD_REGISTRY_PATH)); }

// The engine's callback has no argument for a context, so the bar it draws in is passed here. It
// is set for the duration of the probe alone.
CProgressCtrl* g_pQueryProgress = NULL;

int32_t ENGAPI QueryProgress(int32_t percent)
{
    if (g_pQueryProgress != NULL && g_pQueryProgress->m_hWnd != NULL) {
        g_pQueryProgress->SetRange(1, 100);
        g_pQueryProgress->SetPos(percent);
        // The probe runs inside a message handler, so no paint message is handled meanwhile; the
        // bar is redrawn at once.
        g_pQueryProgress->UpdateWindow();
    }
    return 1;
}

}  // namespace

ModemFindings DescribeQueriedModem(uint32_t classes, uint32_t sendSpeeds, uint32_t receiveSpeeds)
{
    ModemFindings f;
    // Bits 1 to 4 stand for classes 1, 2, 2.0 and 1.0. Combinations are tested before single
    // classes, or the shorter text would win: 0x0A has bits 1 and 3 and gives the line for 1 and
    // 2.0. Class 1.0 is shown when none of the others is there.
    const bool c1 = Has(classes, 1), c2 = Has(classes, 2), c20 = Has(classes, 3), c10 = Has(classes, 4);
    UINT fax = 0;
    if (c1 && c2 && c20)
        fax = IDS_CLASS_1_2_20;
    else if (c1 && c2)
        fax = IDS_CLASS_1_2;
    else if (c1 && c20)
        fax = IDS_CLASS_1_20;
    else if (c2 && c20)
        fax = IDS_CLASS_2_20;
    else if (c1)
        fax = IDS_CLASS_1;
    else if (c2)
        fax = IDS_CLASS_2;
    else if (c20)
        fax = IDS_CLASS_20;
    else if (c10)
        fax = IDS_CLASS_10;
    if (fax)
        f.lines.push_back(fax);
    if (UINT line = SpeedLine(sendSpeeds, IDS_SEND_14400))
        f.lines.push_back(line);
    if (UINT line = SpeedLine(receiveSpeeds, IDS_RECEIVE_14400))
        f.lines.push_back(line);
    // The order of the rows is their priority, as the search stops at the first match: with bits 9
    // and 10 both set, the ADPCM line is shown. A row also names the family that ShowResults
    // passes to the installer.
    static const struct { uint32_t mask; UINT line; const char* family; } kVoice[] = {
        {1u << 9, IDS_VOICE_ROCKWELL_ADPCM, "Rockwell"}, {(1u << 10) | (1u << 11), IDS_VOICE_ROCKWELL, "Rockwell"},
        {1u << 12, IDS_VOICE_PCTEL, "USRobotic"},        {1u << 13, IDS_VOICE_TI, "USRobotic"},
        {1u << 15, IDS_VOICE_CIRRUS, "Rockwell"},        {1u << 16, IDS_VOICE_LUCENT, "Lucent"},
        {1u << 14, IDS_VOICE_ROCKWELL_SP, "Lucent"},     {1u << 17, IDS_VOICE_MOTOROLA_SP, "USRobotic"},
        {1u << 18, IDS_VOICE_ESS_SP, "USRobotic"},       {1u << 22, IDS_VOICE_ST, "STMicro"},
        {1u << 23, IDS_VOICE_MOTOROLA, "Rockwell"},      {1u << 20, IDS_VOICE_TOPIC_SP, "Lucent"},
    };
    for (const auto& voice : kVoice)
        if (classes & voice.mask) {
            f.lines.push_back(voice.line);
            f.family = voice.family;
            f.faxOnly = false;
            break;
        }
    // The speakerphone bit is independent of the voice table, so a modem can have it without a
    // family; it still stops being fax only.
    if (Has(classes, 8)) {
        f.lines.push_back(IDS_SPEAKERPHONE);
        f.speakerphone = true;
        f.faxOnly = false;
    }
    return f;
}

// Maps the classes of a modem picked by hand to a family. The masks are bits 9, 10, 11, 15, 22 and
// 23, then 12, 13, 17 and 18, then 14 and 16, tested in that order; null means no family. They are
// kept apart from the table above, so a change there does not reach them.
const char* SelectedModemFamily(uint32_t classes)
{
    if (classes & 0xC08E00u)
        return "Rockwell";
    if (classes & 0x63000u)
        return "USRobotic";
    if (classes & 0x14000u)
        return "Lucent";
    return nullptr;
}

// ---- CModemQuery -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CModemQuery, CSettingsPage)
    ON_MESSAGE(WM_RUN_QUERY, OnRunQuery)
    ON_BN_CLICKED(IDC_RETRY, OnRetry)
END_MESSAGE_MAP()

BOOL CModemQuery::OnSetActive()
{
    const BOOL active = CSettingsPage::OnSetActive();
    // The flag is cleared when the user goes on after a successful query, so coming back from a
    // later page keeps the results. Going back from this page sets it again.
    if (m_bQueryNeeded)
        StartQuery();
    return active;
}

void CModemQuery::StartQuery()
{
    CProgressCtrl* bar = (CProgressCtrl*)GetDlgItem(IDC_QUERY_PROGRESS);
    bar->SetRange(1, 100);
    bar->SetPos(0);
    CListBox* results = (CListBox*)GetDlgItem(IDC_RESULTS);
    results->ResetContent();
    results->SetHorizontalExtent(0);
    m_nWidest = 0;
    // The query is posted and not called, so the page can appear before the probe blocks the
    // thread.
    PostMessage(WM_RUN_QUERY);
}

void CModemQuery::OnRetry()
{
    ((CListBox*)GetDlgItem(IDC_RESULTS))->ResetContent();
    PostMessage(WM_RUN_QUERY);
}

LRESULT CModemQuery::OnRunQuery(WPARAM, LPARAM)
{
    CWaitCursor wait;
    UpdateWindow();
    CSettingDlg* wizard = Wizard();
    FAPI_MODEM_PROFILE original = {};
    // A result of 0 means success. Whether the read worked is remembered because a zeroed profile
    // must not be written back as the original.
    const BOOL haveOriginal = FapiReadProfile(0, 0, &original, sizeof original) == 0;
    wizard->m_Profile = original;
    // The probe works on a copy; the wizard's own profile takes it over after success.
    FAPI_MODEM_PROFILE work = wizard->m_Profile;
    // Failure is assumed first, so a path that does not reach a successful probe ends up as one.
    m_bQueryFailed = TRUE;
    // The wizard reserves no slot, so it frees none: the scratch slot may be another
    // program's.
    if (FapiClearCheckWords(100)) {
        work.ProbeMode = 2;
        const CString& name = wizard->m_strModemName;
        // Both fields are cleared before at most 127 characters are copied, so nothing remains of
        // a longer former name.
        memset(work.ModemName, 0, sizeof work.ModemName);
        memset(work.DatabaseModel, 0, sizeof work.DatabaseModel);
        memcpy(work.ModemName, (const char*)name, (size_t)std::min(name.GetLength(), 127));
        memcpy(work.DatabaseModel, (const char*)name, (size_t)std::min(name.GetLength(), 127));
        // Clears 40 bytes from Capability1 on, which runs over the fields behind it and so depends
        // on the layout of the profile.
        memset(&work.Capability1, 0, 40);
        if (FapiWriteProfile(0, 0, &work) == 0) {
            CWnd* back = wizard->GetDlgItem(kQueryBackButton);
            // Back is disabled while the probe runs and enabled again whatever its result; the
            // button may be absent.
            if (back)
                back->EnableWindow(FALSE);
            FapiOpen(EngineCommandLine().c_str());
            // The former pointer is put back afterwards, so the callback has no bar of this page
            // once the probe is over.
            CProgressCtrl* before = g_pQueryProgress;
            g_pQueryProgress = (CProgressCtrl*)GetDlgItem(IDC_QUERY_PROGRESS);
            const int32_t result = FapiProbeModem(0, 1, &work, sizeof work, &QueryProgress);
            g_pQueryProgress = before;
            FapiClose();
            if (back)
                back->EnableWindow(TRUE);
            if (result == 0)
                m_bQueryFailed = FALSE;
            else if (haveOriginal)
                FapiWriteProfile(0, 0, &original);  // the active profile is as it was
        }
    }
    if (m_bQueryFailed) {
        ShowResults();
        return 0;
    }
    wizard->m_Profile = work;
    if (FapiWriteProfile(0, 0, &wizard->m_Profile) == 0) {
        ShowResults();
        SetModified();
    }
    return 0;
}

void CModemQuery::AddLine(UINT id)
{
    CString text;
    text.LoadString(id);
    CListBox* results = (CListBox*)GetDlgItem(IDC_RESULTS);
    results->AddString(text);
    CClientDC dc(results);
    // A new device context starts with the system font, so the font for measuring has to be
    // selected, and the old one restored before the context goes away.
    CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    // A list box does not work out its scroll width itself. It is raised to the widest line so far
    // and goes back to 0 when a query starts.
    if (width > m_nWidest) {
        m_nWidest = width;
        results->SetHorizontalExtent(m_nWidest);
    }
}

void CModemQuery::ShowResults()
{
    ((CListBox*)GetDlgItem(IDC_RESULTS))->ResetContent();
    // The families and the speakerphone are switched off before the outcome is looked at, so a
    // failed query or another modem leaves no earlier choice standing.
    for (const char* family : kPageFamilies)
        installer::Write(family, false);
    installer::Write("SpeakerPhone", false);
    if (m_bQueryFailed) {
        for (UINT id : {IDS_QUERY_FAILED, IDS_BLANK_LINE, IDS_FAILED_LINE1, IDS_FAILED_LINE2, IDS_BLANK_LINE,
                        IDS_FAILED_LINE3, IDS_FAILED_LINE4})
            AddLine(id);
        return;
    }
    const FAPI_MODEM_PROFILE& p = Wizard()->m_Profile;
    const ModemFindings findings = DescribeQueriedModem(p.FaxClasses, p.SendSpeeds, p.ReceiveSpeeds);
    for (UINT id : findings.lines)
        AddLine(id);
    if (findings.family)
        installer::Write(findings.family, true);
    if (findings.speakerphone)
        installer::Write("SpeakerPhone", true);
    // OnWizardNext uses this to choose the next page.
    Wizard()->m_bFaxOnly = findings.faxOnly;
}

LRESULT CModemQuery::OnWizardNext()
{
    if (m_bQueryFailed) {
        // After a failed query the user picks the modem by hand. The query flag is not cleared on
        // this path.
        Wizard()->m_nQueryPath = 0;
        return IDD_SELECT_MODEM;
    }
    m_bQueryNeeded = FALSE;
    return Wizard()->RouteByFaxOnly();
}

LRESULT CModemQuery::OnWizardBack()
{
    m_bQueryNeeded = TRUE;
    return IDD_MODEM_SETTINGS;
}

// ---- CSelectModem ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectModem, CSettingsPage)
    ON_LBN_SELCHANGE(IDC_MANUFACTURERS, OnManufacturer)
    ON_LBN_SELCHANGE(IDC_MODELS, OnModel)
END_MESSAGE_MAP()

namespace {

// The names of a database list: NUL-terminated names ended by an empty one.
std::vector<CString> DatabaseNames(const char* manufacturer)
{
    std::vector<char> buffer(FAPI_MODEM_DB_BUFFER, 0);
    std::vector<CString> names;
    // NULL asks for the manufacturers and a name for the models of that manufacturer. A failed
    // query gives an empty list, and so an empty list box.
    if (FapiQueryModemDatabase(manufacturer, NULL, buffer.data(), (uint32_t)buffer.size(), NULL) != 0)
        return names;
    buffer.back() = 0;
    for (const char* at = buffer.data(); *at && at < buffer.data() + buffer.size(); at += strlen(at) + 1)
        names.push_back(at);
    return names;
}

}  // namespace

BOOL CSelectModem::OnSetActive()
{
    const BOOL active = CSettingsPage::OnSetActive();
    CEdit* chosen = (CEdit*)GetDlgItem(IDC_CHOSEN_MODEM);
    chosen->SetWindowText(Wizard()->m_strModemName);
    chosen->SetSel(0, -1);
    CListBox* list = (CListBox*)GetDlgItem(IDC_MANUFACTURERS);
    list->ResetContent();
    for (const CString& name : DatabaseNames(NULL))
        list->AddString(name);
    list->SetCurSel(m_nManufacturer);
    // Marks the list as already filled for this manufacturer, so that OnManufacturer keeps the
    // model chosen earlier. It is called directly because SetCurSel sends no selection message.
    m_nFilledFor = m_nManufacturer;
    OnManufacturer();
    return active;
}

void CSelectModem::OnManufacturer()
{
    CListBox* list = (CListBox*)GetDlgItem(IDC_MANUFACTURERS);
    const int selected = list->GetCurSel();
    if (selected < 0)
        return;
    // Compared before m_nFilledFor is updated below: the same manufacturer keeps its model,
    // another one starts at the first.
    const BOOL same = selected == m_nFilledFor;
    m_nManufacturer = selected;
    list->GetText(selected, m_strManufacturer);
    CListBox* models = (CListBox*)GetDlgItem(IDC_MODELS);
    models->ResetContent();
    m_nWidest = 0;
    CClientDC dc(models);
    CFont* old = dc.SelectObject(models->GetFont());
    for (const CString& name : DatabaseNames(m_strManufacturer)) {
        models->AddString(name);
        const int width = dc.GetTextExtent(name).cx + 20;
        if (width > m_nWidest) {
            m_nWidest = width;
            models->SetHorizontalExtent(m_nWidest);
        }
    }
    dc.SelectObject(old);
    m_nFilledFor = selected;
    models->SetCurSel(same ? m_nModel : 0);
    OnModel();
    SetModified();
}

void CSelectModem::OnModel()
{
    CListBox* models = (CListBox*)GetDlgItem(IDC_MODELS);
    const int selected = models->GetCurSel();
    if (selected < 0)
        return;
    m_nModel = selected;
    models->GetText(selected, m_strModel);
    FAPI_MODEM_PROFILE& profile = Wizard()->m_Profile;
    // The active profile is read again for each choice, so the database entry is laid over it and
    // not over the model selected before.
    FapiReadProfile(0, 0, &profile, sizeof profile);
    FapiQueryModemDatabase(m_strManufacturer, m_strModel, NULL, 0, &profile);
    SetModified();
}

LRESULT CSelectModem::OnWizardNext()
{
    CSettingDlg* wizard = Wizard();
    FAPI_MODEM_PROFILE work = wizard->m_Profile;
    // Without a configuration handle the record stays as the database filled it (the wizard
    // frees no slot it did not reserve).
    if (FapiClearCheckWords(100)) {
        memset(work.DatabaseModel, 0, sizeof work.DatabaseModel);
        memcpy(work.DatabaseModel, (const char*)m_strModel, (size_t)std::min(m_strModel.GetLength(), 127));
        // The modem is probed when the database entry lacks one of the two capabilities. The
        // result is not looked at: the record goes on as the probe leaves it.
        if (work.Capability1 == 0 || work.Capability2 == 0) {
            FapiOpen(EngineCommandLine().c_str());
            FapiProbeModem(0, 1, &work, sizeof work, NULL);
            FapiClose();
        }
    }
    wizard->m_Profile = work;
    if (FapiWriteProfile(0, 0, &wizard->m_Profile) != 0)
        return IDD_ANSWER_SETTINGS;
    // Fax only is assumed until a voice family or the speakerphone bit says otherwise; either is
    // enough to change the route.
    wizard->m_bFaxOnly = TRUE;
    if (const char* family = SelectedModemFamily(work.FaxClasses)) {
        installer::Write(family, true);
        wizard->m_bFaxOnly = FALSE;
    }
    if (work.FaxClasses & (1u << 8)) {
        installer::Write("SpeakerPhone", true);
        wizard->m_bFaxOnly = FALSE;
    }
    return wizard->RouteByFaxOnly();
}
