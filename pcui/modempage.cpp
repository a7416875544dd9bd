/*
 * Lets the user choose and set up the modem, its speeds, speaker, volume and dialing location. A
 * newly chosen modem is probed in a scratch slot of the engine, using a copy of the page's profile
 * record, and is accepted only if it can play the format of a sample prompt file. The accepted
 * record reaches the engine's active slot when the page is left, while OnOK writes the numbered
 * settings to the store. Location changes take effect in the engine at once, so Cancel selects the
 * initial location again. The dial-as-typed flag lives both in the store and in the engine's
 * configuration, and StoreDialAsTyped keeps the two in step.
 */
#include "modempage.h"

#include <string.h>

#include <string>
#include <vector>

#include "audiomgr.h"
#include "cfgids.h"
#include "fapiconfig.h"
#include "noroom.h"
#include "printjob.h"
#include "stdmodaldlg.h"
#include "utilshell.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "widetext.h"

namespace {

const char kPromptFile[] = "Prmpt000.wav";
const int kSpeedEntries = 7;
// These follow the "as soon as possible" text in both speed lists, so they are entries 1 to 6.
// Their falling order is what SpeedEntryOf and SpeedValueOf count on.
const wchar_t* const kSpeedTexts[] = {L"14400", L"12000", L"9600", L"7200", L"4800", L"2400"};

// An option read as a list entry: the stored value when it lies within first..last, else the
// value a store that never held it answers.
int OptionInRange(int id, int first, int last)
{
    // The cast to long makes a stored 0xFFFFFFFF read as -1, which fails the lower bound and gives
    // the default.
    const long value = (long)GetConfigOption(id, 0);
    return value >= first && value <= last ? (int)value : (int)CfgOptionDefault(id);
}

int SilenceOption() { return OptionInRange(CFG_MODEM_PROFILE_VALUE, 0, 3); }

HWND Item(CWnd* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }

void AddWide(HWND list, const std::wstring& text) { ::SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)text.c_str()); }

// A telephony location: identifier and name.
struct Location {
    DWORD id;
    CString name;
};

// The engine's locations and the current one's identifier; FALSE when they cannot be read.
BOOL ReadLocations(HWND window, std::vector<Location>& locations, DWORD& current)
{
    // Asks twice: the first call, with room for the header alone, tells the needed size, and the
    // second fills a buffer of that size. A needed size smaller than the header is refused,
    // because the header is copied out of the buffer below.
    FAPI_LOCATION_LIST head = {};
    if (TapiGetLocations(window, &head, sizeof head) != 0 || head.NeededSize < sizeof head)
        return FALSE;
    std::vector<BYTE> buffer(head.NeededSize);
    if (TapiGetLocations(window, buffer.data(), (uint32_t)buffer.size()) != 0)
        return FALSE;
    FAPI_LOCATION_LIST list;
    memcpy(&list, buffer.data(), sizeof list);
    current = list.CurrentLocation;
    locations.clear();
    for (DWORD i = 0; i < list.Count; ++i) {
        const size_t at = (size_t)list.FirstEntryOffset + i * sizeof(FAPI_LOCATION_ENTRY);
        // An entry that would run past the buffer ends the list, whatever count the header gives.
        if (at + sizeof(FAPI_LOCATION_ENTRY) > buffer.size())
            break;
        FAPI_LOCATION_ENTRY entry;
        memcpy(&entry, buffer.data() + at, sizeof entry);
        // A name that starts outside the buffer costs just its own entry; the ones after it are
        // still read.
        if (entry.NameOffset >= buffer.size())
            continue;
        const char* name = (const char*)buffer.data() + entry.NameOffset;
        // The length is bounded by the rest of the buffer, so a name without a terminator cannot
        // be read past the end: at offset 190 of 200 bytes at most 10 characters are taken.
        locations.push_back({entry.Id, CString(name, (int)strnlen(name, buffer.size() - entry.NameOffset))});
    }
    return TRUE;
}

// The checking dialog of a probe: a job status window in the library's language.
class CCheckingDialog : public CJobStatusDialog
{
public:
    explicit CCheckingDialog(CWnd* owner) : CJobStatusDialog(IDD_MODEM_CHECKING, owner) {}

protected:
    BOOL OnInitDialog() override
    {
        CJobStatusDialog::OnInitDialog();
        // The controls exist only after the base class has run, so the texts are replaced after
        // it.
        pcui::ApplyTemplateTexts(m_hWnd, AfxGetResourceHandle(), IDD_MODEM_CHECKING);
        return TRUE;
    }
};

// The dialog that refuses a modem whose abilities differ from the installed one.
class CReinstallDialog : public CDisableF1Dialog
{
public:
    CReinstallDialog() : CDisableF1Dialog(IDD_MODEM_REINSTALL) {}

protected:
    BOOL OnInitDialog() override
    {
        CDisableF1Dialog::OnInitDialog();
        pcui::ApplyTemplateTexts(m_hWnd, AfxGetResourceHandle(), IDD_MODEM_REINSTALL);
        return TRUE;
    }
};

// The checking dialog of the probe that runs (the engine's callback has no context).
CCheckingDialog* g_pChecking = NULL;

// Called by the engine while FapiProbeModem runs. It answers 0 once the user has cancelled the
// checking dialog, and 1 otherwise, also when there is no dialog window to show progress in.
int32_t ENGAPI ProbeProgress(int32_t percent)
{
    if (g_pChecking == NULL || g_pChecking->m_hWnd == NULL)
        return 1;
    CProgressCtrl* bar = (CProgressCtrl*)g_pChecking->GetDlgItem(IDC_CHECKING_PROGRESS);
    if (bar != NULL) {
        bar->SetRange(1, 100);
        bar->SetPos(percent);
    }
    return g_pChecking->IsCancelled(1) ? 0 : 1;
}

}  // namespace

// ---- CModemListItem --------------------------------------------------------------------------

CModemListItem::CModemListItem(const char* name, HICON icon) : m_strName(name), m_pOwnBitmaps(NULL)
{
    const int cx = ::GetSystemMetrics(SM_CXSMICON);
    const int cy = ::GetSystemMetrics(SM_CYSMICON);
    // Without an icon the item has no bitmaps of its own, and the destructor's delete of NULL does
    // nothing.
    if (icon == NULL)
        return;
    HDC screen = ::GetDC(NULL);
    HDC memory = ::CreateCompatibleDC(screen);
    m_pOwnBitmaps = new CListBitmapData;
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    // The first pass draws the normal picture, the second the one for the selected entry.
    for (int selected = 0; selected < 2; ++selected) {
        CBitmap& bitmap = selected ? m_pOwnBitmaps->m_SelectedBitmap : m_pOwnBitmaps->m_NormalBitmap;
        // Made compatible with the screen, not with the memory context: a new memory context holds
        // a monochrome bitmap, and the icon would lose its colours.
        bitmap.Attach(::CreateCompatibleBitmap(screen, cx, cy));
        // The old bitmap is selected again at the end of the pass, because a bitmap can be in just
        // one context at a time and cannot be deleted while selected.
        HGDIOBJ old = ::SelectObject(memory, bitmap.GetSafeHandle());
        HBRUSH back = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
        RECT all = {0, 0, cx, cy};
        ::FillRect(memory, &all, back);
        ::DeleteObject(back);
        ::DrawIconEx(memory, 0, 0, icon, cx, cy, 0, NULL, DI_NORMAL);
        if (selected) {
            // Half the icon, half the highlight.
            for (int y = 0; y < cy; ++y)
                for (int x = 0; x < cx; ++x) {
                    // Each colour part is averaged as an int, so 255 + 255 does not overflow; a
                    // red of 200 with a highlight red of 0 gives 100.
                    const COLORREF c = ::GetPixel(memory, x, y);
                    ::SetPixel(memory, x, y,
                               RGB((GetRValue(c) + GetRValue(highlight)) / 2, (GetGValue(c) + GetGValue(highlight)) / 2,
                                   (GetBValue(c) + GetBValue(highlight)) / 2));
                }
        }
        ::SelectObject(memory, old);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(NULL, screen);
    // The base class draws from this pointer. The destructor clears it before deleting the
    // bitmaps.
    m_pBitmapData = m_pOwnBitmaps;
    m_nBitmapWidth = cx;
    m_nBitmapHeight = cy;
}

CModemListItem::~CModemListItem()
{
    // The bitmaps are the item's own, not the shared cache's.
    m_pBitmapData = NULL;
    delete m_pOwnBitmaps;
}

// ---- CConfigPageModem ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConfigPageModem, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_MODEM_LIST, OnModemChange)
    ON_BN_CLICKED(IDC_MODEM_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_MODEM_DIALING, OnDialingProperties)
    ON_CBN_SELCHANGE(IDC_MODEM_LOCATION, OnLocationChange)
    ON_CBN_SELCHANGE(IDC_MODEM_SEND_SPEED, OnChanged)
    ON_CBN_SELCHANGE(IDC_MODEM_RECEIVE_SPEED, OnChanged)
    ON_CBN_SELCHANGE(IDC_MODEM_SPEAKER, OnChanged)
    ON_BN_CLICKED(IDC_MODEM_DIAL_AS_TYPED, OnChanged)
    ON_WM_HSCROLL()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CConfigPageModem::CConfigPageModem()
    : CPropertyPage(IDD), m_ModemList(TRUE, (WORD)(::GetSystemMetrics(SM_CXSMICON) + 1)), m_nCurrent(-1),
      m_bProfileChanged(FALSE), m_bScratchHeld(FALSE), m_hShownIcon(NULL)
{
    // What the page makes of each setting is kept with what it read, so that OK leaves a
    // value another program stored meanwhile unless the user changed it here.
    const struct {
        int id;
        int* member;
    } ranged[] = {{CFG_SPEAKER_MODE, &m_nSpeaker}, {CFG_SPEAKER_VOLUME, &m_nVolume}};
    for (const auto& option : ranged) {
        // Speaker mode and volume both accept 0 to 2; anything else is replaced by the option's
        // default, and that default is recorded as the value shown.
        const long value = (long)m_Opened.Option(option.id);
        *option.member = value >= 0 && value <= 2 ? (int)value : (int)CfgOptionDefault(option.id);
        m_Opened.Shows(option.id, (unsigned long)*option.member);
    }
    const struct {
        int id;
        int* entry;
    } speeds[] = {{CFG_RECEIVE_SPEED, &m_nReceiveEntry}, {CFG_SEND_SPEED, &m_nSendEntry}};
    for (const auto& speed : speeds) {
        *speed.entry = SpeedEntryOf((long)m_Opened.Option(speed.id));
        // Converts the entry back to a value, so the record holds what the list really shows: a
        // stored 9 becomes entry 0 and is recorded as -1.
        m_Opened.Shows(speed.id, (unsigned long)SpeedValueOf(*speed.entry));
    }
    m_bDialAsTyped = m_Opened.Flag(CFG_DIAL_AS_TYPED);
    memset(&m_Record, 0, sizeof m_Record);
    m_Record.SilenceLevel = SilenceOption();
    // Loaded without LR_SHARED, so the page owns this icon and destroys it in its destructor.
    m_hStatusIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_MODEM_STATUS), IMAGE_ICON, 16, 16, 0);
    m_ModemList.SetItemHeight(0, (UINT)(::GetSystemMetrics(SM_CYSMICON) + 2));
}

CConfigPageModem::~CConfigPageModem()
{
    // The flag is set once TakeScratchCopy has succeeded completely; its failing paths release the
    // slot themselves.
    if (m_bScratchHeld)
        FapiFreeSlot(kScratchSlot, 0);
    if (m_hStatusIcon != NULL)
        ::DestroyIcon(m_hStatusIcon);
}

// Stored speeds count upwards and the list runs downwards: 5 is entry 1 (14400) and 0 is entry 6
// (2400). Values outside 0 to 5 select entry 0, "as soon as possible".
int CConfigPageModem::SpeedEntryOf(long value) { return value >= 0 && value <= 5 ? (int)(6 - value) : 0; }

// Inverse of SpeedEntryOf. Entry 0 gives -1, and so does the -1 of a list without a selection.
long CConfigPageModem::SpeedValueOf(int entry) { return entry >= 1 && entry <= 6 ? 6 - entry : -1; }

// Two formats are the same when their common part is equal and the rest of the longer one is zero.
// A 16-byte PCM header thus matches an 18-byte one whose extra-size field is 0. An empty or
// missing format matches nothing.
BOOL CConfigPageModem::SameWaveFormat(const void* format, size_t formatSize, const void* prompt, size_t promptSize)
{
    if (format == NULL || prompt == NULL || formatSize == 0 || promptSize == 0)
        return FALSE;
    const size_t common = formatSize < promptSize ? formatSize : promptSize;
    if (memcmp(format, prompt, common) != 0)
        return FALSE;
    const BYTE* longer = (const BYTE*)(formatSize > promptSize ? format : prompt);
    const size_t longerSize = formatSize > promptSize ? formatSize : promptSize;
    for (size_t i = common; i < longerSize; ++i)
        if (longer[i] != 0)
            return FALSE;
    return TRUE;
}

void CConfigPageModem::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_MODEM_DIAL_AS_TYPED, m_bDialAsTyped);
    // The lists hold texts of the library's language: their entries are exchanged by index.
    const struct { int id; int* member; } lists[] = {
        {IDC_MODEM_SEND_SPEED, &m_nSendEntry}, {IDC_MODEM_RECEIVE_SPEED, &m_nReceiveEntry}, {IDC_MODEM_SPEAKER, &m_nSpeaker}};
    // The volume slider is not exchanged here; OnHScroll keeps its member up to date.
    for (const auto& list : lists) {
        if (pDX->m_bSaveAndValidate)
            *list.member = (int)::SendMessageW(Item(this, list.id), CB_GETCURSEL, 0, 0);
        else
            ::SendMessageW(Item(this, list.id), CB_SETCURSEL, (WPARAM)*list.member, 0);
    }
}

BOOL CConfigPageModem::OnInitDialog()
{
    CWaitCursor wait;
    const HINSTANCE module = AfxGetResourceHandle();
    // Comes before the list is filled, so that the entries are added to a control the list object
    // already handles.
    m_ModemList.SubclassDlgItem(IDC_MODEM_LIST, this);
    // Speeds, speaker and volume first: the data exchange of the framework's initialisation
    // selects their stored entries.
    for (int id : {IDC_MODEM_SEND_SPEED, IDC_MODEM_RECEIVE_SPEED}) {
        AddWide(Item(this, id), pcui::LoadText(module, IDS_SPEED_ASAP));
        for (const wchar_t* speed : kSpeedTexts)
            AddWide(Item(this, id), speed);
    }
    for (UINT text : {IDS_SPEAKER_OFF, IDS_SPEAKER_UNTIL_CONNECT, IDS_SPEAKER_ON})
        AddWide(Item(this, IDC_MODEM_SPEAKER), pcui::LoadText(module, text));
    CPropertyPage::OnInitDialog();
    pcui::ApplyTemplateTexts(m_hWnd, module, IDD);
    ::SendMessageW(Item(this, IDC_MODEM_VOLUME), TBM_SETRANGE, TRUE, MAKELPARAM(0, 2));
    ::SendMessageW(Item(this, IDC_MODEM_VOLUME), TBM_SETPOS, TRUE, m_nVolume);

    FillModemList();
    // Needs the filled list. If the stored modem is not in it, m_nCurrent stays -1 and the name
    // stays empty, which OnDialingProperties answers with a message.
    const int found = m_ModemList.FindString(-1, m_Opened.String(CFGSTR_MODEM_NAME));
    if (found >= 0) {
        m_nCurrent = found;
        m_strModemName = m_ModemList.GetItem(found)->GetItemText(0);
        m_ModemList.SetCurSel(found);
    } else {
        m_ModemList.SetCurSel(-1);
    }
    m_Opened.ShowsText(CFGSTR_MODEM_NAME, m_strModemName);
    FAPI_MODEM_PROFILE active = {};
    // A profile that cannot be read shows no icon, just like one whose status field is 0.
    ShowStatusIcon(FapiReadProfile(kActiveSlot, 0, &active, sizeof active) == 0 && active.StatusIcon != 0 ? m_hStatusIcon
                                                                                                       : NULL);
    FillLocationList();
    CComboBox* locations = (CComboBox*)GetDlgItem(IDC_MODEM_LOCATION);
    // The name is kept for OnReset, which has to undo location changes made while the page was
    // open.
    const int selected = locations->GetCurSel();
    if (selected >= 0)
        locations->GetLBText(selected, m_strInitialLocation);
    return TRUE;
}

void CConfigPageModem::FillModemList()
{
    for (const FAPI_LINE_DEVICE_INFO& device : FapiReadLineDevices(m_hWnd)) {
        const int at = m_ModemList.AddItem(new CModemListItem(device.name.c_str(), (HICON)(uintptr_t)device.icon));
        if (at >= 0)
            m_ModemList.SendMessage(CB_SETITEMHEIGHT, (WPARAM)at, ::GetSystemMetrics(SM_CYSMICON) + 1);
    }
}

void CConfigPageModem::FillLocationList()
{
    std::vector<Location> locations;
    DWORD current = 0;
    // If the locations cannot be read, the list keeps what it showed before.
    if (!ReadLocations(m_hWnd, locations, current))
        return;
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_MODEM_LOCATION);
    list->SetRedraw(FALSE);
    list->ResetContent();
    for (const Location& location : locations) {
        const int at = list->AddString(location.name);
        if (location.id == current)
            list->SetCurSel(at);
    }
    list->SetRedraw(TRUE);
    list->Invalidate();
}

// Finds the identifier by name in a list read afresh, since locations may have changed since the
// control was filled; the first match wins. The control is then filled again from the engine, so
// it shows the location the engine really uses even if the change failed.
void CConfigPageModem::SelectLocation(const CString& name)
{
    std::vector<Location> locations;
    DWORD current = 0;
    if (ReadLocations(m_hWnd, locations, current)) {
        for (const Location& location : locations)
            if (location.name == name) {
                TapiSetLocation(m_hWnd, location.id);
                break;
            }
    }
    FillLocationList();
}

void CConfigPageModem::OnLocationChange()
{
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_MODEM_LOCATION);
    const int selected = list->GetCurSel();
    if (selected < 0)
        return;
    CString name;
    list->GetLBText(selected, name);
    // The engine switches now, not on OK.
    SelectLocation(name);
    SetModified();
}

void CConfigPageModem::OnDialingProperties()
{
    if (m_strModemName.IsEmpty()) {
        pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), IDS_NO_DIALING_PROPERTIES, IDS_MODEM_CONFIG_ERROR,
                           MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    TapiDialingProperties(m_hWnd, m_strModemName, 0);
    // The user may have added, renamed or switched locations in that dialog.
    FillLocationList();
    SetModified();
}

void CConfigPageModem::OnChanged() { SetModified(); }

void CConfigPageModem::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CPropertyPage::OnHScroll(code, pos, bar);
    const int now = (int)::SendMessageW(Item(this, IDC_MODEM_VOLUME), TBM_GETPOS, 0, 0);
    // Several scroll messages can arrive for one position; the page is marked as changed only when
    // the position differs.
    if (now != m_nVolume) {
        m_nVolume = now;
        SetModified();
    }
}

void CConfigPageModem::ShowStatusIcon(HICON icon)
{
    // Remembered so that OnModemChange can put the icon back after a probe that is not accepted.
    m_hShownIcon = icon;
    ::SendMessageW(Item(this, IDC_MODEM_STATUS), STM_SETICON, (WPARAM)icon, 0);
}

// With no current modem the index is -1: SetCurSel then clears the selection and answers CB_ERR,
// so the result is FALSE.
BOOL CConfigPageModem::SelectCurrentModem() { return m_ModemList.SetCurSel(m_nCurrent) != CB_ERR; }

// Reserves the scratch slot and fills both it and m_Record.Profile from the active profile. After
// the reservation, each failing step frees the slot again before returning FALSE, so the slot is
// held exactly when m_bScratchHeld is set.
BOOL CConfigPageModem::TakeScratchCopy()
{
    memset(&m_Record.Profile, 0, sizeof m_Record.Profile);
    if (FapiReserveSlot(kScratchSlot, 3, 0) != 0)
        return FALSE;
    if (!FapiClearCheckWords(kScratchSlot)) {
        FapiFreeSlot(kScratchSlot, 0);
        return FALSE;
    }
    if (FapiReadProfile(kActiveSlot, 0, &m_Record.Profile, sizeof m_Record.Profile) != 0) {
        memset(&m_Record.Profile, 0, sizeof m_Record.Profile);
        FapiFreeSlot(kScratchSlot, 0);
        return FALSE;
    }
    m_Record.Profile.Word764 = 0;
    m_Record.Profile.Byte808 = 1;
    if (FapiWriteProfile(kScratchSlot, 0, &m_Record.Profile) != 0) {
        FapiFreeSlot(kScratchSlot, 0);
        return FALSE;
    }
    // The silence level is not part of the engine's profile, so it is read from the store
    // separately.
    m_Record.SilenceLevel = SilenceOption();
    m_bScratchHeld = TRUE;
    return TRUE;
}

// Works on the caller's record, so m_Record stays as it was until OnModemChange accepts the
// result. Returns 0 on success, otherwise the engine's code, including the one for a cancelled
// probe.
int CConfigPageModem::Probe(MODEM_PROFILE_RECORD& record, const CString& name)
{
    CCheckingDialog checking(GetParent() != NULL ? GetParent() : this);
    checking.SetDisableF1Key(1);
    checking.Create();
    FAPI_MODEM_PROFILE& p = record.Profile;
    p.ProbeMode = 2;
    modem::SetField(p.ModemName, sizeof p.ModemName - 1, name);
    // SetField is given one byte less than the field, and this byte keeps the name terminated.
    p.ModemName[sizeof p.ModemName - 1] = 0;
    // Clears results left from the previous modem, so that they cannot be taken for findings of
    // this probe.
    memset(&p.Capability1, 0, 40);
    p.DatabaseModel[0] = 0;
    int result = FapiWriteProfile(kScratchSlot, 0, &p);
    if (result == 0) {
        // The callback finds the dialog through this global. It is put back right after the probe,
        // because the dialog is a local object that ends with this method.
        CCheckingDialog* before = g_pChecking;
        g_pChecking = &checking;
        result = FapiProbeModem(kScratchSlot, 1, &p, sizeof p, &ProbeProgress);
        g_pChecking = before;
        if (result == 0)
            record.SilenceLevel = SilenceOption();
    }
    checking.DestroyWindow();
    return result;
}

// Tells whether the probed modem can play the sample prompt: it compares the format of the wave
// file with each format the engine reports for the modem. A missing or unreadable file gives
// FALSE, which the caller treats like a modem that does not fit.
BOOL CConfigPageModem::PromptTest(const FAPI_MODEM_PROFILE& probed)
{
    // The file name is appended directly, so the configured folder has to end with a backslash.
    const CString path = GetConfigString(CFGSTR_PROMPT_DIR, 0) + kPromptFile;
    CAudioAPIManager audio;
    AUDIO_ITEM_DATA item = {};
    item.pszPath = path;
    unsigned short size = 0;
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || !audio.GetFileFormatSize(0, &item, &size) || size == 0)
        return FALSE;
    std::vector<BYTE> prompt(size);
    if (!audio.GetFileFormat(0, &item, prompt.data(), size))
        return FALSE;
    FAPI_MODEM_PROFILE copy = probed;
    // A third slot is used here, so the test disturbs neither the active profile nor the scratch
    // copy.
    if (FapiReserveSlot(kTestSlot, 3, 0) != 0)
        return FALSE;
    BOOL found = FALSE;
    uint32_t handle = 0;
    // The handle is opened only after the profile was written; haveHandle therefore also says
    // whether there is a handle to close.
    const BOOL haveHandle = FapiWriteProfile(kTestSlot, 0, &copy) == 0 && FapiOpenConfigHandle(&handle) == 0;
    if (haveHandle && FapiSelectConfigSlot(handle, kTestSlot) == 0) {
        const int count = VapiGetPlayQualitiesEx(handle);
        for (int i = 0; i < count && !found; ++i) {
            std::vector<BYTE> format(size);
            int length = VapiGetPlayFormatEx(handle, i, format.data(), (uint32_t)format.size());
            // The returned length can exceed the buffer. With room for 18 bytes and an answer of
            // 50, the buffer grows to 50 and the format is asked for again.
            if (length > (int)format.size()) {
                format.resize((size_t)length);
                length = VapiGetPlayFormatEx(handle, i, format.data(), (uint32_t)format.size());
            }
            // A second answer may still be longer than the buffer; the comparison must not read
            // past what was allocated.
            if (length > (int)format.size())
                length = (int)format.size();
            found = length > 0 && SameWaveFormat(format.data(), (size_t)length, prompt.data(), size);
        }
    }
    if (haveHandle)
        FapiCloseConfigHandle(handle);
    // Reached on every path after the reservation, and after the handle that used the slot is
    // closed.
    FapiFreeSlot(kTestSlot, 0);
    return found;
}

void CConfigPageModem::OnModemChange()
{
    // A negative state means no probe is possible, so the list returns to the modem in use.
    if (FapiGetState(NULL, 0, 0) < 0) {
        SelectCurrentModem();
        return;
    }
    if (!m_bScratchHeld)
        TakeScratchCopy();
    const int selected = m_ModemList.GetCurSel();
    if (selected < 0)
        return;
    const CString name = m_ModemList.GetItem(selected)->GetItemText(0);
    if (name.IsEmpty())
        return;
    // Choosing the current modem again does nothing while the state is 0; in another state it is
    // probed anew.
    if (name == m_strModemName && FapiGetState(NULL, 0, 0) == 0)
        return;
    const HICON remembered = m_hShownIcon;
    ShowStatusIcon(NULL);
    // The probe changes this copy. A failed or refused modem therefore leaves the page's record
    // untouched.
    MODEM_PROFILE_RECORD probed = m_Record;
    const int result = Probe(probed, name);
    if (result != 0) {
        // The user who cancelled the probe needs no error message.
        if (result != (int)FAPI_PROBE_CANCELLED)
            pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), IDS_PROBE_FAILED, IDS_MODEM_ERROR, MB_OK | MB_ICONEXCLAMATION);
        // The old icon returns only if there is a current modem to go with it.
        if (SelectCurrentModem())
            ShowStatusIcon(remembered);
        return;
    }
    if (PromptTest(probed.Profile)) {
        // Record, list index and name change together, since SelectCurrentModem and OnOK rely on
        // their describing the same modem.
        m_Record = probed;
        ShowStatusIcon(m_Record.Profile.StatusIcon != 0 ? m_hStatusIcon : NULL);
        SetModified();
        m_nCurrent = selected;
        m_strModemName = name;
        return;
    }
    CReinstallDialog refusal;
    refusal.DoModal();
    SelectCurrentModem();
    ShowStatusIcon(remembered);
}

// Copies both commands from the store into the given profile. OnAdvanced uses it for the page's
// record and for the record the dialog returns.
void CConfigPageModem::TakeStoredRingCommands(FAPI_MODEM_PROFILE& profile)
{
    modem::SetField(profile.DistinctiveRingInit, sizeof profile.DistinctiveRingInit,
                    GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0));
    modem::SetField(profile.CallerIdInit, sizeof profile.CallerIdInit, GetConfigString(CFGSTR_CALLER_ID_INIT, 0));
}

void CConfigPageModem::OnAdvanced()
{
    // A scratch copy from an earlier probe or dialog is used again; without one there is no
    // profile to edit.
    if (!m_bScratchHeld && !TakeScratchCopy())
        return;
    CAdvancedModemDialog dialog(m_Record, this);
    const BOOL ok = dialog.DoModal() == IDOK;
    // The distinctive-ring dialog has stored its two modem commands and put them into the
    // active profile, whatever the advanced dialog ended with: the page's copy takes them
    // too, or leaving the page would put the old commands back into the active profile.
    if (dialog.DistinctiveRingStored())
        TakeStoredRingCommands(m_Record.Profile);
    if (!ok)
        return;
    // The dialog's record can still hold the old ring commands, so they are replaced here as well
    // before it is written.
    MODEM_PROFILE_RECORD taken = dialog.GetRecord();
    if (dialog.DistinctiveRingStored())
        TakeStoredRingCommands(taken.Profile);
    if (FapiWriteProfile(kScratchSlot, 0, &taken.Profile) != 0) {
        pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), IDS_ADVANCED_NOT_SAVED, IDS_MODEM_ERROR, MB_OK | MB_ICONEXCLAMATION);
        m_bProfileChanged = FALSE;
        return;
    }
    // Taken over only after the engine has accepted the profile, so a failed write leaves the
    // previous settings in the page.
    m_Record = taken;
    m_bProfileChanged = TRUE;
    SetModified();
}

BOOL CConfigPageModem::OnSetActive()
{
    // In the configuration wizard this page sits between others: Back and Next.
    CPropertySheet* sheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent());
    // In the configuration sheet this call also triggers the check posted by its WindowProc, which
    // turns Next into Finish when this page is the last.
    if (sheet != NULL && sheet->IsWizard())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

BOOL CConfigPageModem::OnKillActive()
{
    // The base class reads and validates the controls first; if that fails, the active profile is
    // not touched.
    if (!CPropertyPage::OnKillActive())
        return FALSE;
    // Writes the page's record, not the scratch slot, so the profile of a refused modem left in
    // that slot does not become active. Without a scratch copy nothing was changed and nothing is
    // written. Returning FALSE keeps the user on this page.
    if (m_bScratchHeld && FapiWriteProfile(kActiveSlot, 0, &m_Record.Profile) != 0) {
        pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), IDS_MODEM_NOT_ACTIVATED, IDS_MODEM_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CConfigPageModem::OnOK()
{
    m_Opened.WriteString(CFGSTR_MODEM_NAME, m_strModemName);
    m_Opened.WriteOption(CFG_SPEAKER_MODE, (unsigned long)m_nSpeaker);
    m_Opened.WriteOption(CFG_SPEAKER_VOLUME, (unsigned long)m_nVolume);
    m_Opened.WriteOption(CFG_RECEIVE_SPEED, (unsigned long)SpeedValueOf(m_nReceiveEntry));
    // Entries are stored as speed values: entry 3 (9600) is written as 3, entry 1 (14400) as 5 and
    // entry 0 as -1.
    m_Opened.WriteOption(CFG_SEND_SPEED, (unsigned long)SpeedValueOf(m_nSendEntry));
    // Set when OnAdvanced took over a record; otherwise the driver names, silence level and init
    // string in the store stay as they are.
    if (m_bProfileChanged) {
        const FAPI_MODEM_PROFILE& p = m_Record.Profile;
        SetConfigString(CFGSTR_FAX_DRIVER, modem::FieldText(p.FaxDriver, sizeof p.FaxDriver), 0);
        SetConfigString(CFGSTR_VOICE_DRIVER, modem::FieldText(p.VoiceDriver, sizeof p.VoiceDriver), 0);
        SetConfigOption(CFG_MODEM_PROFILE_VALUE, (unsigned long)m_Record.SilenceLevel, 0);
        SetConfigString(CFGSTR_MODEM_INIT, modem::FieldText(p.Init1, sizeof p.Init1), 0);
        UpdateConfig();
        FaxUpdateStatus(2);
    }
    // Needed when the sheet's ApplyPages calls OnOK directly. After OnApply it is a second call,
    // which normally finds the engine holding the value already and writes nothing.
    StoreDialAsTyped();
    CPropertyPage::OnOK();
}

BOOL CConfigPageModem::OnApply()
{
    // The one setting with a second store goes first: when the engine cannot take it, the
    // sheet stays open with nothing of this page written.
    if (!StoreDialAsTyped())
        return FALSE;
    return CPropertyPage::OnApply();
}

BOOL CConfigPageModem::StoreDialAsTyped()
{
    const CConfigOpened opened = m_Opened;
    // Read before WriteFlag can replace it, so that the store can be put back if the engine
    // refuses the change.
    const unsigned long before = GetConfigOption(CFG_DIAL_AS_TYPED, 0);
    m_Opened.WriteFlag(CFG_DIAL_AS_TYPED, m_bDialAsTyped);
    // The engine's copy of option 411 follows the store. Its configuration is read right
    // before it is written and only that field changes, so whatever else another program set
    // there meanwhile (a retry delay, a folder) stays; nothing is written when the engine
    // holds the value already.
    const uint16_t dialAsTyped = (uint16_t)(GetConfigOption(CFG_DIAL_AS_TYPED, 0) != 0 ? 1 : 0);
    FAPI_CONFIG config;
    memset(&config, 0, sizeof config);
    // A configuration that cannot be read also counts as success: the store keeps the new value
    // and the engine is left alone.
    if (FapiGetConfig(&config, sizeof config) != 0 || config.DialAsTyped == dialAsTyped)
        return TRUE;
    config.DialAsTyped = dialAsTyped;
    if (FapiSetConfig(&config) == 0)
        return TRUE;
    // The engine keeps the value it had: so does the store, and the page compares with what
    // it read as before, for another try.
    SetConfigOption(CFG_DIAL_AS_TYPED, before, 0);
    m_Opened = opened;
    // A full disk at the engine's spool folder gets its own text, because the user can do
    // something about it.
    const UINT text = VlNoRoomIn(config.SpoolFolder) ? IDS_ENGINE_CONFIG_DISK_FULL : IDS_ENGINE_CONFIG_NOT_SAVED;
    pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), text, IDS_MODEM_CONFIG_ERROR, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CConfigPageModem::OnReset()
{
    // Cancel: the location found at the start is the current one again.
    SelectLocation(m_strInitialLocation);
    CPropertyPage::OnReset();
}

void CConfigPageModem::OnDestroy()
{
    // Takes the icon out of the control while the window still exists; the destructor destroys the
    // icon later.
    ShowStatusIcon(NULL);
    CPropertyPage::OnDestroy();
}

// The caller owns the page; the configuration sheet deletes it in its destructor.
CPropertyPage* CreateModemPage() { return new CConfigPageModem; }
