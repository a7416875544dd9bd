// The answer page: answering, what happens when the telephone rings, and whether the line
// steward starts at log-on (the system's Run value).
#include "configpages.h"

#include "cfgids.h"
#include "utilshell.h"
#include "vlpcfg.h"
#include "widetext.h"

const char CConfigPageAnswer::kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Reading, writing and deleting share this name. If it changes, an entry stored under the old name
// is no longer found or removed and keeps starting the program.
const char CConfigPageAnswer::kRunValue[] = "LineSteward 4.5";

namespace {

// Stands for a missing entry while reading. A stored text equal to it, in upper or lower case,
// therefore also counts as not set.
const char kNoRunValue[] = "empty";
const DWORD kRunValueLimit = 260;

}  // namespace

BEGIN_MESSAGE_MAP(CConfigPageAnswer, CConfigSoundPage)
    ON_BN_CLICKED(IDC_ANS_AUTO_ANSWER, OnChanged)
    ON_EN_CHANGE(IDC_ANS_RINGS, OnChanged)
    ON_BN_CLICKED(IDC_ANS_TOLL_SAVER, OnChanged)
    ON_BN_CLICKED(IDC_ANS_SCREEN_CALLS, OnChanged)
    ON_BN_CLICKED(IDC_ANS_RING_POPUP, OnChanged)
    ON_BN_CLICKED(IDC_ANS_RING_SOUND_ON, OnChanged)
    ON_CBN_SELCHANGE(IDC_ANS_RING_SOUND, OnChanged)
    // The sound list's browse button reaches the page as the list's command with code 0.
    ON_CONTROL(0, IDC_ANS_RING_SOUND, OnBrowseSound)
    ON_BN_CLICKED(IDC_ANS_RING_TEST, OnTestSound)
    ON_BN_CLICKED(IDC_ANS_START_AT_LOGON, OnChanged)
END_MESSAGE_MAP()

CConfigPageAnswer::CConfigPageAnswer()
    : CConfigSoundPage(IDD, kFirstPage), m_Rings(CFG_RINGS_TO_ANSWER, 1, 8), m_RingSound(CFGSTR_RING_SOUND, 256)
{
    m_bAutoAnswer = m_Opened.Flag(CFG_AUTO_ANSWER);
    m_bTollSaver = m_Opened.Flag(CFG_TOLL_SAVER);
    m_bScreenCalls = m_Opened.Flag(CFG_SCREEN_CALLS);
    m_bRingPopup = m_Opened.Flag(CFG_RING_POPUP);
    m_bRingSoundOn = m_Opened.Flag(CFG_RING_SOUND_ON);
    // The check box shows what the registry really holds, not the stored option
    // CFG_START_AT_LOGON, although OnOK writes both.
    m_bStartAtLogon = ReadStartAtLogon();
    // Read once and kept, so that InitPage and OnOK decide alike even if the option changes while
    // the page is open.
    m_nVoiceFeatures = (int)GetConfigOption(CFG_VOICE_FEATURES, 0);
}

// The text begins as the "not set" word and is replaced only by a successful read of a REG_SZ
// value. A missing key or value, another type, or data over 260 bytes (the query then fails) thus
// all give FALSE.
BOOL CConfigPageAnswer::ReadStartAtLogon()
{
    CString text = kNoRunValue;
    HKEY key = NULL;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        char value[kRunValueLimit + 1] = "";
        DWORD type = 0, size = kRunValueLimit;
        if (::RegQueryValueExA(key, kRunValue, NULL, &type, (BYTE*)value, &size) == ERROR_SUCCESS && type == REG_SZ) {
            // Registry strings need not end in a zero, so one is set behind the data. With 12
            // bytes read it goes to value[12]; with the full 260 it goes to value[260], the extra
            // byte of the buffer.
            value[size < kRunValueLimit ? size : kRunValueLimit] = 0;
            text = value;
        }
        ::RegCloseKey(key);
    }
    return text.CompareNoCase(kNoRunValue) != 0;
}

void CConfigPageAnswer::DoDataExchange(CDataExchange* pDX)
{
    CConfigSoundPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ANS_AUTO_ANSWER, m_bAutoAnswer);
    DDX_Text(pDX, IDC_ANS_RINGS, m_Rings.m_nValue);
    // Belongs directly after the exchange of the rings edit, so that a refused value such as 9
    // puts the focus back there.
    DDV_MinMaxInt(pDX, m_Rings.m_nValue, 1, 8);
    DDX_Check(pDX, IDC_ANS_TOLL_SAVER, m_bTollSaver);
    DDX_Check(pDX, IDC_ANS_SCREEN_CALLS, m_bScreenCalls);
    DDX_Check(pDX, IDC_ANS_RING_POPUP, m_bRingPopup);
    DDX_Check(pDX, IDC_ANS_RING_SOUND_ON, m_bRingSoundOn);
    ExchangeSound(pDX, IDC_ANS_RING_SOUND, m_RingSound);
    DDX_Check(pDX, IDC_ANS_START_AT_LOGON, m_bStartAtLogon);
}

void CConfigPageAnswer::InitPage()
{
    // The spin takes its position from the edit, which the base class has already filled from
    // m_Rings at this point.
    BindSpin(IDC_ANS_RINGS_SPIN, IDC_ANS_RINGS, 1, 8);
    // The two boxes are hidden, not destroyed: DoDataExchange still exchanges them and would fail
    // on a missing control.
    if (m_nVoiceFeatures == 0) {
        GetDlgItem(IDC_ANS_TOLL_SAVER)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_ANS_SCREEN_CALLS)->ShowWindow(SW_HIDE);
    }
    m_SoundList.SubclassDlgItem(IDC_ANS_RING_SOUND, this);
    m_SoundList.Fill(m_RingSound.m_strValue);
}

void CConfigPageAnswer::OnOK()
{
    m_Opened.WriteFlag(CFG_AUTO_ANSWER, m_bAutoAnswer);
    m_Rings.Write();
    // Without the voice features the two are not shown: their stored values stay.
    if (m_nVoiceFeatures != 0) {
        m_Opened.WriteFlag(CFG_TOLL_SAVER, m_bTollSaver);
        m_Opened.WriteFlag(CFG_SCREEN_CALLS, m_bScreenCalls);
    }
    m_Opened.WriteFlag(CFG_RING_POPUP, m_bRingPopup);
    m_Opened.WriteFlag(CFG_RING_SOUND_ON, m_bRingSoundOn);
    m_RingSound.Write();
    m_Opened.WriteFlag(CFG_START_AT_LOGON, m_bStartAtLogon);
    // The Run value lies outside the configuration store. A failure is reported there but does not
    // stop the page: the remaining steps run in any case.
    WriteStartAtLogon();
    UpdateConfig();
    FaxUpdateStatus(2);
    CConfigSoundPage::OnOK();
}

// Brings the Run value in line with the check box. Setting it creates the key if necessary;
// clearing it opens an existing key and treats a missing key or value as already done.
void CConfigPageAnswer::WriteStartAtLogon()
{
    const HINSTANCE module = AfxGetResourceHandle();
    HWND owner = m_hWnd != NULL ? ::GetParent(m_hWnd) : NULL;
    HKEY key = NULL;
    if (m_bStartAtLogon) {
        // Quoted: the program folder may hold blanks, and an unquoted path with blanks would
        // let the system try each shorter path before it as a program of its own.
        const CString command = "\"" + GetConfigString(CFGSTR_PROGRAM_DIR, 0) + "VLStwd32.exe\" /autoload";
        LONG result = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL);
        if (result == ERROR_SUCCESS) {
            result = ::RegSetValueExA(key, kRunValue, 0, REG_SZ, (const BYTE*)(const char*)command,
                                      (DWORD)command.GetLength() + 1);
            ::RegCloseKey(key);
        }
        // Holds the failure of either step, creating the key or setting the value, so one message
        // serves both.
        if (result != ERROR_SUCCESS)
            pcui::MessageBoxOf(owner, module, IDS_ERROR, IDS_CONFIGURATION_ERROR, MB_OK | MB_ICONINFORMATION);
        return;
    }
    LONG result = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key);
    if (result == ERROR_FILE_NOT_FOUND)
        return;  // no Run key: nothing starts the line steward at log-on
    if (result == ERROR_SUCCESS) {
        result = ::RegDeleteValueA(key, kRunValue);
        ::RegCloseKey(key);
        // The value was not there to begin with, which is the state wanted.
        if (result == ERROR_FILE_NOT_FOUND)
            result = ERROR_SUCCESS;
    }
    if (result != ERROR_SUCCESS)
        pcui::MessageBoxOf(NULL, module, IDS_ERROR, IDS_CONFIGURATION_ERROR, MB_OK | MB_ICONINFORMATION);
}
