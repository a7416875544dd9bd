// The greeting page: recording, playing, saving and deleting greetings on the chosen devices.
#include "greetpage.h"

#include <new>

#include "cextstr.h"
#include "cfgids.h"
#include "greetres.h"
#include "greettake.h"
#include "handsetprompt.h"
#include "resource.h"
#include "utilshell.h"
#include "vlpcfg.h"

namespace {

const UINT_PTR kTimerId = 100;
const UINT kTimerMs = 100;
const char kWavePattern[] = "*.WAV";
const char kWaveExtension[] = ".WAV";
const char kPlayDeviceValue[] = "PlayDevice";
const char kRecordDeviceValue[] = "RecordDevice";
// The modem's record format block, which a sound-card recording takes.
const unsigned short kModemFormatSize = 18;

// Upper-casing makes the test ignore case, so "hello.wav" and "HELLO.WAV" both pass.
BOOL IsWaveName(const CString& path)
{
    CString extension = CPathString(path).GetExtension();
    extension.MakeUpper();
    return extension == "WAV";
}

// A stored number that matches no listed device does no harm here: the selecting methods of the
// lists fall back to another row or to -1.
int StoredDevice(const char* value)
{
    return (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, CFGKEY_MAILBOXCFG, value,
                                       GREET_DEVICE_SOUND_CARD);
}

}  // namespace

IMPLEMENT_DYNCREATE(CGreetingPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CGreetingPage, CPropertyPage)
    ON_BN_CLICKED(IDC_GREET_NEW, OnNew)
    ON_BN_CLICKED(IDC_GREET_SAVE_AS, OnSaveAs)
    ON_BN_CLICKED(IDC_GREET_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_GREET_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_GREET_STOP, OnStop)
    ON_BN_CLICKED(IDC_GREET_RECORD, OnRecord)
    // The list's browse button reaches the page as the list's command with code 0.
    ON_BN_CLICKED(IDC_GREET_LIST, OnBrowse)
    ON_CBN_SELCHANGE(IDC_GREET_LIST, OnGreetingChanged)
    ON_CBN_SELCHANGE(IDC_GREET_PLAY_DEVICE, OnPlayDeviceChanged)
    ON_CBN_SELCHANGE(IDC_GREET_RECORD_DEVICE, OnRecordDeviceChanged)
    ON_WM_HSCROLL()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CGreetingPage::CGreetingPage() : CPropertyPage() { Init(); }

CGreetingPage::CGreetingPage(UINT templateId) : CPropertyPage(templateId) { Init(); }

// Shared by both constructors, so a new member needs its start value only here. The devices are
// placeholders until OnInitDialog reads the stored choices.
void CGreetingPage::Init()
{
    m_bPlayGreeting = 0;
    m_bUnsaved = 0;
    m_bPlaying = 0;
    m_bRecording = 0;
    m_nPlayDevice = GREET_DEVICE_SOUND_CARD;
    m_nRecordDevice = GREET_DEVICE_SOUND_CARD;
    m_nPromptType = 0;
    m_nTimer = 0;
    m_item = AUDIO_ITEM_DATA{nullptr, 0, 0, 0};
    m_dwLength = 0;
    m_dwPosition = 0;
    m_pPrompt = nullptr;
    m_bDragStoppedPlay = FALSE;
    m_dwTakeStart = 0;
}

// A property page object can go without its window ever having been created, so OnDestroy may not
// have run. The audio is stopped and closed before the temporary recording is deleted, because an
// open file could refuse deletion.
CGreetingPage::~CGreetingPage()
{
    m_audio.Stop();
    m_audio.Close();
    if (!m_strNewPath.IsEmpty())
        ::DeleteFileA(m_strNewPath);
    DestroyPrompt();
}

// Whole minutes and the remaining whole seconds go into the format, fractions being cut off:
// 125500 ms gives 2 and 5.
CString CGreetingPage::FormatTime(UINT formatId, uint32_t milliseconds)
{
    CString format, text;
    format.LoadString(formatId);
    text.Format(format, (unsigned)(milliseconds / 60000), (unsigned)(milliseconds % 60000 / 1000));
    return text;
}

// ---- Opening and data exchange ------------------------------------------------------------

BOOL CGreetingPage::OnInitDialog()
{
    // Order matters here. The base class call runs DoDataExchange, which attaches m_greetings, so
    // the list can be used only after it. The device lists are subclassed before they are filled,
    // and OnGreetingChanged comes last because it sets the length, position and buttons from the
    // finished list.
    CWaitCursor wait;
    m_recordButton.SubclassDlgItem(IDC_GREET_RECORD, IDB_GREET_RECORD, this);
    m_stopButton.SubclassDlgItem(IDC_GREET_STOP, IDB_GREET_STOP, this);
    m_playButton.SubclassDlgItem(IDC_GREET_PLAY, IDB_GREET_PLAY, this);
    m_playDevices.SubclassDlgItem(IDC_GREET_PLAY_DEVICE, this);
    m_recordDevices.SubclassDlgItem(IDC_GREET_RECORD_DEVICE, this);
    m_trackbar.SubclassDlgItem(IDC_GREET_TRACKBAR, this);
    BOOL result = CPropertyPage::OnInitDialog();  // attaches the greeting list

    // The list's text is what the page puts there ("[nuevo saludo]"), never typed.
    if (CWnd* edit = m_greetings.GetWindow(GW_CHILD))
        edit->SendMessage(EM_SETREADONLY, TRUE, 0);
    m_greetings.HideExtension(kWaveExtension);
    LoadGreetingList(m_strGreetingPath);

    m_playDevices.Fill();
    m_recordDevices.Fill();
    // The members take the choice that was really selected, which differs from the stored one when
    // that device is not listed, and is -1 for an empty list.
    m_nPlayDevice = m_playDevices.SelectPlayable(StoredDevice(kPlayDeviceValue));
    m_nRecordDevice = m_recordDevices.SelectChoice(StoredDevice(kRecordDeviceValue));

    m_trackbar.SetRange(0, 100, TRUE);
    Enable(IDC_GREET_TRACKBAR, IsTrackbarUsable());
    Enable(IDC_GREET_SAVE_AS, FALSE);
    OnGreetingChanged();
    return result;
}

void CGreetingPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_GREET_PLAY_GREETING, m_bPlayGreeting);
    DDX_DropOpenList(pDX, IDC_GREET_LIST, m_greetings);
    // Reached when the page's data is saved, for example when the base OnKillActive calls
    // UpdateData. A recording that is not saved must be given up first, or the page is not left.
    if (pDX->m_bSaveAndValidate && m_bUnsaved) {
        // Fail throws, so after a refusal the lines below do not run and both the recording and
        // the list stay as they are.
        if (!AskDiscard())
            pDX->Fail();
        LoadGreetingList(m_strGreetingPath);
    }
}

void CGreetingPage::LoadGreetingList(const CString& path)
{
    // Without a greeting (a new one is being made) the list keeps its folder's files and
    // shows that no file is chosen.
    if (path.IsEmpty()) {
        CString text;
        text.LoadString(IDS_GREET_NEW_ENTRY);
        // The selection is cleared before the text is set, because clearing it also empties the
        // edit field and would wipe the text.
        m_greetings.SetCurSel(-1);
        m_greetings.SetWindowText(text);
        return;
    }
    m_greetings.SetPathName(path, kWavePattern);
    if (m_greetings.GetCurSel() < 0)
        m_greetings.SetWindowText("");
}

// ---- Messages -----------------------------------------------------------------------------

int CGreetingPage::ShowMessage(UINT textId, UINT captionId, UINT type, const char* argument)
{
    // Only a call with an argument goes through Format. A text without one is shown as it stands,
    // so a percent sign in it is not taken for a placeholder.
    CString format, text, caption;
    format.LoadString(textId);
    if (argument)
        text.Format(format, argument);
    else
        text = format;
    caption.LoadString(captionId);
    return MessageBox(text, caption, type);
}

void CGreetingPage::ShowError(UINT textId, const char* argument)
{
    ShowMessage(textId, IDS_GREET_ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION, argument);
}

BOOL CGreetingPage::Ask(UINT textId, UINT captionId, const char* argument)
{
    return ShowMessage(textId, captionId, MB_YESNO | MB_ICONQUESTION, argument) == IDYES;
}

// The one gate before an unsaved recording is thrown away. FALSE means the user keeps it and the
// caller must undo or refuse its own action; after TRUE the temporary file name is empty and
// m_bUnsaved is 0.
BOOL CGreetingPage::AskDiscard()
{
    if (!Ask(IDS_GREET_DISCARD_CONFIRM, IDS_GREET_DISCARD_CAPTION))
        return FALSE;
    DeleteNewRecording();
    // Nothing is left to save: a new greeting may be started again.
    Enable(IDC_GREET_NEW, TRUE);
    Enable(IDC_GREET_SAVE_AS, FALSE);
    return TRUE;
}

// ---- Files --------------------------------------------------------------------------------

void CGreetingPage::DeleteNewRecording()
{
    // Path and flag are cleared together: CurrentPath then falls back to the chosen greeting, and
    // the next recording makes a new temporary file.
    if (!m_strNewPath.IsEmpty())
        ::DeleteFileA(m_strNewPath);
    m_strNewPath.Empty();
    m_bUnsaved = 0;
}

BOOL CGreetingPage::MakeTemporaryFile(CString& path)
{
    char folder[MAX_PATH + 1] = "";
    char name[MAX_PATH + 1] = "";
    // For a buffer that is too small GetTempPathA returns the size it needs, not 0, so both cases
    // are checked. With 0 as its number GetTempFileNameA also creates the empty file, which
    // reserves the name and leaves the caller a file to delete.
    DWORD n = ::GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder || ::GetTempFileNameA(folder, "WAV", 0, name) == 0)
        return FALSE;
    // The name is in the ANSI code page already, as every file function here takes it.
    path = name;
    return TRUE;
}

BOOL CGreetingPage::MakeNewRecordingFile()
{
    return MakeTemporaryFile(m_strNewPath);
}

// Does nothing when the recording went straight into m_strNewPath. Otherwise the take is joined on
// at m_dwTakeStart, and clearing the path tells ReadLength that the whole recording is in one file
// again. The device must be closed first, as OnStop does.
void CGreetingPage::JoinTake()
{
    if (m_strTakePath.IsEmpty())
        return;
    GreetJoinTake(m_strNewPath, m_strTakePath, m_dwTakeStart);
    m_strTakePath.Empty();
    m_dwTakeStart = 0;
}

BOOL CGreetingPage::MoveRecordingTo(const CString& target)
{
    // On one volume the rename replaces the target in one step.
    if (::MoveFileExA(m_strNewPath, target, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    // Only a move between volumes is worth a second way. Any other error, such as a denied target,
    // would stop the copy's rename as well. The error is read at once, before another call can
    // change it.
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE)
        return FALSE;
    // From another volume: a whole copy next to the target first, then the same rename.
    char staged[MAX_PATH + 1] = "";
    CString folder = CPathString(target).GetDirectory();
    if (folder.IsEmpty() || ::GetTempFileNameA(folder, "WAV", 0, staged) == 0)
        return FALSE;
    // The target is touched only by the final rename, so a copy that breaks off halfway leaves an
    // old greeting of that name whole. GetTempFileNameA has already created the staged file, hence
    // FALSE, which lets the copy overwrite it. On failure m_strNewPath still exists and saving can
    // be tried again.
    if (!::CopyFileA(m_strNewPath, staged, FALSE) ||
        !::MoveFileExA(staged, target, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(staged);
        return FALSE;
    }
    ::DeleteFileA(m_strNewPath);
    return TRUE;
}

// A new recording hides the chosen greeting: playing and measuring use the temporary file as long
// as there is one.
CString CGreetingPage::CurrentPath() const
{
    return m_strNewPath.IsEmpty() ? m_strGreetingPath : m_strNewPath;
}

// ---- Display ------------------------------------------------------------------------------

void CGreetingPage::Enable(int id, BOOL enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable);
}

// The length is always asked of the sound card type, whichever device is chosen. No path or a
// failed answer counts as length 0, which ShowPosition and OnSaveAs rely on.
void CGreetingPage::ReadLength()
{
    CString path = CurrentPath();
    AUDIO_ITEM_DATA item = {path, 0, 0, 0};
    unsigned long length = 0;
    if (path.IsEmpty() || !m_audio.GetDuration(AUDIO_TYPE_SOUND_CARD, &item, &length))
        length = 0;
    // While a take runs, the voice engine measures the take alone.
    if (m_bRecording && !m_strTakePath.IsEmpty())
        length = RecordedPosition(length);
    m_dwLength = (uint32_t)length;
    SetDlgItemText(IDC_GREET_LENGTH, FormatTime(IDS_GREET_LENGTH, m_dwLength));
}

// The trackbar runs from 0 to 100, so position 1500 of 6000 ms sets it to 25. The product is taken
// in 64 bits because 32 bits overflow from about 42.9 million ms on, and length 0 is kept away
// from the division. Pass FALSE while the user moves the bar, so that the page does not move it
// too.
void CGreetingPage::ShowPosition(BOOL moveTrackbar)
{
    SetDlgItemText(IDC_GREET_POSITION, FormatTime(IDS_GREET_POSITION, m_dwPosition));
    if (moveTrackbar && m_trackbar.m_hWnd)
        m_trackbar.SetPos(m_dwLength ? (int)((uint64_t)m_dwPosition * 100 / m_dwLength) : 0);
}

void CGreetingPage::SetBusyControls()
{
    static const int kIdle[] = {IDC_GREET_LIST,        IDC_GREET_NEW,         IDC_GREET_DELETE,
                                IDC_GREET_SAVE_AS,     IDC_GREET_PLAY_DEVICE, IDC_GREET_RECORD_DEVICE,
                                IDC_GREET_PLAY,        IDC_GREET_RECORD};
    for (int id : kIdle)
        Enable(id, FALSE);
    // During playback the trackbar stays as it is, since dragging it is how the user jumps to
    // another place; OnHScroll ignores it while recording.
    if (m_bRecording)
        Enable(IDC_GREET_TRACKBAR, FALSE);
    Enable(IDC_GREET_STOP, TRUE);
    // The button just pressed has been disabled above and a disabled control takes no keys, so the
    // focus moves to the one button that is of use now.
    if (CWnd* stop = GetDlgItem(IDC_GREET_STOP))
        GotoDlgCtrl(stop);
}

// ---- Devices ------------------------------------------------------------------------------

BOOL CGreetingPage::CanPlay(int choice, const CString& path)
{
    int type = CAudioDeviceCombo::DeviceType(choice);
    if (type < 0 || path.IsEmpty())
        return FALSE;
    AUDIO_ITEM_DATA item = {path, 0, 0, 0};
    unsigned short size = 0;
    if (!m_audio.GetFileFormatSize(type, &item, &size) || size == 0)
        return FALSE;
    std::vector<char> format;
    try {
        format.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return m_audio.GetFileFormat(type, &item, format.data(), size) &&
           m_audio.IsFormatSupported(type, format.data()) == 1;
}

BOOL CGreetingPage::IsPhoneLineAvailable() { return m_playDevices.IsAvailable(GREET_DEVICE_PHONE_LINE); }

// A choice of -1 is written as the largest unsigned value and turns back into -1 in StoredDevice,
// which the lists then treat as not listed.
void CGreetingPage::StoreDevices()
{
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, CFGKEY_MAILBOXCFG, kPlayDeviceValue,
                           (unsigned long)m_nPlayDevice);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, CFGKEY_MAILBOXCFG, kRecordDeviceValue,
                           (unsigned long)m_nRecordDevice);
}

void CGreetingPage::OnPlayDeviceChanged()
{
    // The list already shows the new row when this message comes, while m_nPlayDevice still holds
    // the old choice. A refusal therefore puts the row back from the member; SetCurSel sends no
    // change message, so this does not call itself again.
    if (m_bUnsaved && !AskDiscard()) {
        m_playDevices.SelectChoice(m_nPlayDevice);
        return;
    }
    // The modem's devices are the line steward's: it is started when it is not running.
    LoadLineSteward(NULL, NULL);
    m_nPlayDevice = m_playDevices.GetSelectedChoice();
    ReadLength();
    m_dwPosition = 0;
    ShowPosition(TRUE);
    Enable(IDC_GREET_TRACKBAR, IsTrackbarUsable());
}

void CGreetingPage::OnRecordDeviceChanged()
{
    // As with the play device, a refusal restores the row from the member, which is updated only
    // after the question has been settled.
    if (m_bUnsaved) {
        if (!AskDiscard()) {
            m_recordDevices.SelectChoice(m_nRecordDevice);
            return;
        }
        Enable(IDC_GREET_PLAY, FALSE);
    }
    LoadLineSteward(NULL, NULL);
    m_nRecordDevice = m_recordDevices.GetSelectedChoice();
    ReadLength();
    m_dwPosition = 0;
    ShowPosition(TRUE);
}

// ---- The greeting list --------------------------------------------------------------------

void CGreetingPage::OnGreetingChanged()
{
    // A refusal puts the list back to m_strGreetingPath, which has not been changed yet; for a new
    // greeting it is empty and the list shows its new entry again.
    if (m_bUnsaved) {
        if (!AskDiscard()) {
            LoadGreetingList(m_strGreetingPath);
            return;
        }
    } else if (!m_strNewPath.IsEmpty()) {
        // A temporary file without unsaved sound is what OnNew leaves before anything is recorded.
        // It goes without a question, as there is nothing to lose.
        DeleteNewRecording();
    }
    // The path is read back from the list, so callers select a row first and then call this
    // method; OnInitDialog, OnBrowse and OnDelete all do.
    int selected = m_greetings.GetCurSel();
    m_strGreetingPath = selected >= 0 ? CString(m_greetings.GetPathName(selected)) : CString();
    ReadLength();
    m_dwPosition = 0;
    ShowPosition(TRUE);
    Enable(IDC_GREET_NEW, TRUE);
    Enable(IDC_GREET_PLAY, TRUE);
    Enable(IDC_GREET_RECORD, TRUE);
    Enable(IDC_GREET_DELETE, m_greetings.GetCount() > 0);
    Enable(IDC_GREET_STOP, FALSE);
    Enable(IDC_GREET_TRACKBAR, IsTrackbarUsable());
}

void CGreetingPage::OnBrowse()
{
    if (m_bPlaying || m_bRecording)
        return;
    int selected = m_greetings.GetCurSel();
    CString current = selected >= 0 ? CString(m_greetings.GetPathName(selected)) : m_strGreetingPath;
    CString filter, title;
    filter.LoadString(IDS_GREET_FILTER);
    title.LoadString(IDS_GREET_OPEN_TITLE);
    CFileDialog dialog(TRUE, "WAV", CPathString(current).GetFileName(),
                       OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
    CString folder = CPathString(current).GetDirectory();
    // The dialog structure holds only pointers to the folder and the title, so both strings must
    // live until DoModal returns.
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return;
    CString chosen = dialog.GetPathName();
    // The user can type any name or choose another file type, so the extension is checked again
    // after the dialog.
    if (!IsWaveName(chosen))
        return;
    // The list is moved to the chosen file first because OnGreetingChanged takes the path from it.
    // If the user then keeps an unsaved recording, that method puts the old list back.
    m_greetings.SetPathName(chosen, kWavePattern);
    OnGreetingChanged();
}

void CGreetingPage::OnNew()
{
    if (m_bPlaying || m_bRecording)
        return;
    m_strGreetingPath.Empty();
    // A temporary file left from an earlier try is used again, so pressing the button repeatedly
    // does not pile up files.
    if (m_strNewPath.IsEmpty() && !MakeNewRecordingFile()) {
        ShowError(IDS_GREET_CREATE_FAILED);
        return;
    }
    m_audio.Close();
    LoadGreetingList(CString());
    ReadLength();
    m_dwPosition = 0;
    ShowPosition(TRUE);
    static const int kOff[] = {IDC_GREET_NEW,       IDC_GREET_DELETE, IDC_GREET_SAVE_AS,
                               IDC_GREET_TRACKBAR,  IDC_GREET_PLAY,   IDC_GREET_STOP};
    // Nothing is recorded yet, so Record is the only one of these buttons that makes sense. The
    // others come back in OnStop, or when a greeting is chosen from the list.
    for (int id : kOff)
        Enable(id, FALSE);
    Enable(IDC_GREET_RECORD, TRUE);
    if (CWnd* record = GetDlgItem(IDC_GREET_RECORD))
        GotoDlgCtrl(record);
}

void CGreetingPage::OnDelete()
{
    // With an unsaved recording, or with no row selected, m_strGreetingPath does not stand for
    // what the user sees and hears, so nothing is deleted.
    if (m_bPlaying || m_bRecording || m_bUnsaved || m_greetings.GetCurSel() < 0)
        return;
    if (!Ask(IDS_GREET_DELETE_CONFIRM, IDS_GREET_DELETE_CAPTION, m_strGreetingPath))
        return;
    m_audio.Close();
    if (!::DeleteFileA(m_strGreetingPath))
        return;
    CString folder = CPathString(m_strGreetingPath).GetDirectory();
    // Setting the path again makes the list read its folder without the deleted file. If greetings
    // remain, the first is selected and OnGreetingChanged takes it over; if none does, the page is
    // emptied by hand below.
    m_greetings.SetPathName(m_strGreetingPath, kWavePattern);
    if (m_greetings.GetCount() > 0) {
        m_greetings.SetCurSel(0);
        OnGreetingChanged();
        return;
    }
    m_strGreetingPath.Empty();
    m_greetings.SetWindowText("");
    ReadLength();
    m_dwPosition = 0;
    ShowPosition(TRUE);
    static const int kOff[] = {IDC_GREET_DELETE, IDC_GREET_TRACKBAR, IDC_GREET_PLAY, IDC_GREET_STOP,
                               IDC_GREET_RECORD};
    for (int id : kOff)
        Enable(id, FALSE);
}

void CGreetingPage::OnSaveAs()
{
    if (m_bPlaying || m_bRecording || m_strNewPath.IsEmpty())
        return;
    // A length of 0 means that the temporary file holds no sound that can be measured, so no file
    // dialog is opened for it.
    if (m_dwLength == 0) {
        ShowError(IDS_GREET_NOTHING_RECORDED);
        return;
    }
    CString initial, filter, title;
    if (m_greetings.GetCurSel() >= 0)
        initial = m_strGreetingPath;
    else
        initial.LoadString(IDS_GREET_UNTITLED);
    filter.LoadString(IDS_GREET_FILTER);
    title.LoadString(IDS_GREET_SAVE_TITLE);
    // A new name is what a save dialog is for: its folder must exist, the file need not.
    CFileDialog dialog(FALSE, "WAV", initial,
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return;
    CString target = dialog.GetPathName();
    if (!IsWaveName(target))
        return;
    // The device is closed before the move, since a file that is still open could not be renamed.
    m_audio.Close();
    if (!MoveRecordingTo(target)) {
        ShowError(IDS_GREET_SAVE_FAILED, target);
        return;
    }
    m_strGreetingPath = target;
    // The file has moved to the target, so its temporary name is dropped without deleting
    // anything. This comes before the list is loaded, so that CurrentPath already means the saved
    // greeting.
    m_strNewPath.Empty();
    m_bUnsaved = 0;
    LoadGreetingList(target);
    Enable(IDC_GREET_NEW, TRUE);
    Enable(IDC_GREET_DELETE, TRUE);
    Enable(IDC_GREET_SAVE_AS, FALSE);
}

// ---- Play, record, stop -------------------------------------------------------------------

void CGreetingPage::OnPlay()
{
    if (m_bPlaying || m_bRecording)
        return;
    CString path = CurrentPath();
    // Checked before a device is opened, so that an unsuitable file gets its own message and not
    // the one for a missing device.
    if (!CanPlay(m_nPlayDevice, path)) {
        ShowError(IDS_GREET_CANNOT_PLAY_FILE, path);
        return;
    }
    int type = CAudioDeviceCombo::DeviceType(m_nPlayDevice);
    BOOL opened = FALSE;
    if (type == AUDIO_TYPE_SOUND_CARD) {
        AUDIO_ITEM_DATA probe = {path, 0, 0, 0};
        unsigned short size = 0;
        if (!m_audio.GetFileFormatSize(type, &probe, &size) || size == 0) {
            ShowError(IDS_GREET_INVALID_WAVE);
            return;
        }
        // The sound card is opened with the file's own format. The block is a member and not a
        // local, so it outlives this method while the device plays; the other types are opened
        // without a format.
        try {
            m_format.assign(size, 0);
        } catch (const std::bad_alloc&) {
            ShowError(IDS_GREET_PLAY_NO_MEMORY);
            return;
        }
        if (!m_audio.GetFileFormat(type, &probe, m_format.data(), size)) {
            ShowError(IDS_GREET_INVALID_WAVE);
            return;
        }
        opened = m_audio.Open(type, 1, (unsigned int)-1, m_format.data());
    } else {
        opened = m_audio.Open(type, 1, (unsigned int)-1, NULL);
    }
    if (!opened) {
        ShowError(IDS_GREET_NO_PLAY_DEVICE);
        return;
    }
    // m_item points into m_strItemPath, so that string must not change while the item is in use.
    // Playing goes on from the position where it was stopped: with a length of 8000 ms, 3000
    // starts at 3000, but 8000, the end, starts again from 0.
    m_strItemPath = path;
    m_item = AUDIO_ITEM_DATA{m_strItemPath, m_dwPosition < m_dwLength ? m_dwPosition : 0, 0, 0};
    if (!m_audio.Play(&m_item)) {
        m_audio.Close();
        ShowError(IDS_GREET_PLAY_FAILED);
        return;
    }
    // The flag is set before WatchProgress, because the OnStop that runs when the timer fails must
    // find the true state.
    m_bPlaying = 1;
    WatchProgress(IDS_GREET_PLAY_TIMER);
}

void CGreetingPage::OnRecord()
{
    if (m_bPlaying || m_bRecording)
        return;
    if (m_strNewPath.IsEmpty() && !MakeNewRecordingFile()) {
        ShowError(IDS_GREET_CREATE_FAILED);
        return;
    }
    int type = CAudioDeviceCombo::DeviceType(m_nRecordDevice);
    BOOL opened = FALSE;
    if (type == AUDIO_TYPE_SOUND_CARD) {
        // The greeting is recorded as the modem would record it, so that the modem (and the
        // phone line) can play it later.
        try {
            m_format.assign(kModemFormatSize, 0);
        } catch (const std::bad_alloc&) {
            ShowError(IDS_GREET_RECORD_NO_MEMORY);
            return;
        }
        if (!m_audio.GetSupportedFormat(AUDIO_TYPE_MODEM, m_format.data(), kModemFormatSize)) {
            ShowError(IDS_GREET_NO_MODEM_FORMAT);
            return;
        }
        if (m_audio.IsFormatSupported(AUDIO_TYPE_SOUND_CARD, m_format.data()) != 1) {
            ShowError(IDS_GREET_MODEM_REFUSES);
            return;
        }
        // The second argument of Open is 0 here and 1 in OnPlay: it tells recording from playing.
        // A type of -1, for no device, skips both calls and ends in the message below.
        opened = m_audio.Open(type, 0, (unsigned int)-1, m_format.data());
    } else if (type >= 0) {
        opened = m_audio.Open(type, 0, (unsigned int)-1, NULL);
    }
    if (!opened) {
        ShowError(IDS_GREET_NO_RECORD_DEVICE);
        return;
    }
    // Unlike in OnPlay, a position equal to the length is kept, so recording at the end adds to
    // the recording. Only a position beyond the end goes back to 0.
    uint32_t start = m_dwPosition <= m_dwLength ? m_dwPosition : 0;
    m_strItemPath = m_strNewPath;
    // The sound card goes on from the position itself; the voice engine records whole files,
    // so from a position it records a take that is joined on when the recording stops.
    if (type != AUDIO_TYPE_SOUND_CARD && start > 0) {
        if (!MakeTemporaryFile(m_strTakePath)) {
            m_audio.Close();
            ShowError(IDS_GREET_CREATE_FAILED);
            return;
        }
        // The take's start and path belong together: JoinTake needs both, and a path that is not
        // empty is what marks a take as running.
        m_dwTakeStart = start;
        m_strItemPath = m_strTakePath;
    }
    m_item = AUDIO_ITEM_DATA{m_strItemPath, start, 0, 0};
    if (!m_audio.Record(&m_item)) {
        m_audio.Close();
        if (!m_strTakePath.IsEmpty())
            ::DeleteFileA(m_strTakePath);
        // A failed start must leave no take behind, or the next stop would join an empty file onto
        // the recording.
        m_strTakePath.Empty();
        m_dwTakeStart = 0;
        ShowError(IDS_GREET_RECORD_FAILED);
        return;
    }
    // Set only once recording has really started, so the failures above never lead to a question
    // about discarding.
    m_bUnsaved = 1;
    m_bRecording = 1;
    WatchProgress(IDS_GREET_RECORD_TIMER);
}

// Call this with m_bPlaying or m_bRecording already set: SetBusyControls reads them, and without a
// timer nobody would notice the end, so the operation is stopped at once.
void CGreetingPage::WatchProgress(UINT timerFailedText)
{
    SetBusyControls();
    m_nTimer = SetTimer(kTimerId, kTimerMs, NULL);
    if (!m_nTimer) {
        OnStop();
        ShowError(timerFailedText);
    }
}

void CGreetingPage::OnStop()
{
    // The timer is zeroed as well as killed, so OnStop can also be called when none was started,
    // as WatchProgress does.
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    unsigned long position = 0;
    // The position is asked before Stop, while the device still knows it. For playback the value
    // from the last tick is good enough.
    if (m_bRecording && m_audio.GetPosition(&position)) {
        m_dwPosition = RecordedPosition(position);
        ShowPosition(TRUE);
    }
    m_audio.Stop();
    // The file must be closed before the take is joined on, and the take joined before the length
    // is read. m_bRecording stays set until then, but with the take path emptied ReadLength
    // measures the whole file.
    if (m_bRecording) {
        m_audio.Close();
        JoinTake();
        ReadLength();
    }
    // The last position asked can lie past the measured length; it is cut back so that the
    // trackbar and a later recording start at the real end.
    if (m_dwPosition >= m_dwLength) {
        m_dwPosition = m_dwLength;
        ShowPosition(TRUE);
    }
    m_audio.Close();
    m_bPlaying = 0;
    m_bRecording = 0;
    DestroyPrompt();

    Enable(IDC_GREET_LIST, TRUE);
    // Until the recording is saved or discarded, New and Delete stay off and only Save As leads
    // on, so no second greeting can be started over it.
    Enable(IDC_GREET_NEW, !m_bUnsaved);
    Enable(IDC_GREET_DELETE, !m_bUnsaved && m_greetings.GetCount() > 0);
    Enable(IDC_GREET_SAVE_AS, m_bUnsaved);
    Enable(IDC_GREET_PLAY_DEVICE, TRUE);
    Enable(IDC_GREET_RECORD_DEVICE, TRUE);
    Enable(IDC_GREET_PLAY, TRUE);
    Enable(IDC_GREET_RECORD, TRUE);
    Enable(IDC_GREET_STOP, FALSE);
    Enable(IDC_GREET_TRACKBAR, IsTrackbarUsable());
    if (CWnd* play = GetDlgItem(IDC_GREET_PLAY))
        GotoDlgCtrl(play);
}

void CGreetingPage::OnTimer(UINT_PTR id)
{
    if (id != kTimerId) {
        CPropertyPage::OnTimer(id);
        return;
    }
    int activity = 0;
    // When the device no longer answers, its end could not be seen either, so the operation is
    // ended here.
    if (!m_audio.GetActivity(&activity)) {
        OnStop();
        return;
    }
    unsigned long position = 0;
    if (m_bPlaying) {
        if (m_audio.GetPosition(&position))
            m_dwPosition = (uint32_t)position;
        ShowPosition(TRUE);
        // Either sign ends playback: the position has reached the length, or the device reports no
        // activity. OnStop leaves the position at the end, so it is set to 0 after it, not before,
        // and the next Play starts at the beginning.
        if (m_dwPosition >= m_dwLength || activity == 0) {
            OnStop();
            m_dwPosition = 0;
            ShowPosition(TRUE);
            return;
        }
    } else if (m_bRecording) {
        if (m_audio.GetPosition(&position))
            m_dwPosition = RecordedPosition(position);
        ShowPosition(TRUE);
        // The length grows along with the recording, so it is read again on each tick.
        ReadLength();
        if (activity == 0) {
            OnStop();
            return;
        }
    }
    // Only a handset needs the user to lift or replace something, so the question is asked when
    // either list is set to one. The answer is followed on each tick: 1 and 2 bring up a prompt
    // and any other value takes it away.
    if (m_nPlayDevice == GREET_DEVICE_HANDSET || m_nRecordDevice == GREET_DEVICE_HANDSET) {
        m_nPromptType = m_audio.GetHandSetPromptType();
        if (m_nPromptType == 1)
            ShowPrompt(IDD_HANDSET_PLAY_PROMPT);
        else if (m_nPromptType == 2)
            ShowPrompt(IDD_HANDSET_RECORD_PROMPT);
        else
            DestroyPrompt();
        if (m_pPrompt && m_pPrompt->IsCancelledByUser())
            OnStop();
    }
}

void CGreetingPage::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    // Scroll messages of other bars also come here and go to the base class.
    if (!bar || !m_trackbar.m_hWnd || bar->m_hWnd != m_trackbar.m_hWnd) {
        CPropertyPage::OnHScroll(code, position, bar);
        return;
    }
    if (m_bRecording)
        return;
    // The first movement during playback stops it and notes that it did; the flag makes the end of
    // the movement start playback again from the new place.
    auto stopForDrag = [this] {
        if (m_bPlaying) {
            OnStop();
            m_bDragStoppedPlay = TRUE;
        }
    };
    int percent = m_trackbar.GetPos();
    switch (code) {
    case TB_THUMBPOSITION:
    case TB_ENDTRACK:
        if (code == TB_THUMBPOSITION)
            percent = (int)position;
        // The reverse of ShowPosition: 25 percent of 8000 ms is 2000. The product is again taken
        // in 64 bits, against overflow in long recordings.
        m_dwPosition = (uint32_t)((uint64_t)percent * m_dwLength / 100);
        if (m_bDragStoppedPlay) {
            // The flag is cleared before OnPlay, so that the next end message of the same movement
            // does not start playback twice.
            m_bDragStoppedPlay = FALSE;
            ShowPosition(FALSE);
            OnPlay();
            return;
        }
        break;
    case TB_TOP:
        stopForDrag();
        m_dwPosition = 0;
        break;
    case TB_BOTTOM:
        stopForDrag();
        m_dwPosition = m_dwLength;
        break;
    default:
        stopForDrag();
        if (code == TB_THUMBTRACK)
            percent = (int)position;
        m_dwPosition = (uint32_t)((uint64_t)percent * m_dwLength / 100);
        break;
    }
    // The user holds the bar, so only the text is updated; moving the bar to a rounded value would
    // pull it from under the mouse.
    ShowPosition(FALSE);
}

// ---- The handset prompt -------------------------------------------------------------------

void CGreetingPage::ShowPrompt(UINT templateId)
{
    // OnTimer asks again every 100 ms, so a prompt that is already there stays and no second one
    // is made.
    if (m_pPrompt)
        return;
    m_pPrompt = new CHandsetPromptDialog(templateId);
    if (!m_pPrompt->Show())
        DestroyPrompt();
}

void CGreetingPage::DestroyPrompt()
{
    if (!m_pPrompt)
        return;
    // The page owns the prompt. Its window is destroyed while the object is still whole, then the
    // object is deleted, and the null pointer lets ShowPrompt make a new one.
    m_pPrompt->DestroyWindow();
    delete m_pPrompt;
    m_pPrompt = nullptr;
}

// ---- Leaving the page ---------------------------------------------------------------------

BOOL CGreetingPage::OnKillActive()
{
    // Stopping comes first, because it closes the device and joins a running take before the base
    // class, through DoDataExchange, asks about the unsaved recording.
    if (m_bPlaying || m_bRecording)
        OnStop();
    // The chosen greeting is tested here, not CurrentPath, since a temporary recording is not what
    // the page hands on. An empty path fails the test too.
    if (!CanPlay(GREET_DEVICE_PHONE_LINE, m_strGreetingPath)) {
        ShowError(IDS_GREET_NOT_FOR_LINE);
        // Without a phone line nothing could ever pass: the page is then only warned about.
        if (IsPhoneLineAvailable())
            return FALSE;
    }
    return CPropertyPage::OnKillActive();
}

BOOL CGreetingPage::OnQueryCancel()
{
    // The sheet asks here before it cancels, and FALSE keeps it open; in OnCancel it would be too
    // late to refuse.
    if (m_bUnsaved && !AskDiscard())
        return FALSE;
    return CPropertyPage::OnQueryCancel();
}

void CGreetingPage::OnOK()
{
    StoreDevices();
    CPropertyPage::OnOK();
}

void CGreetingPage::OnCancel()
{
    // The device choices are kept on Cancel as well as on OK.
    StoreDevices();
    CPropertyPage::OnCancel();
}

void CGreetingPage::OnDestroy()
{
    // The timer goes first, so that no tick reaches a page whose device is already closed. The
    // temporary recording itself is left to the destructor.
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    m_audio.Stop();
    m_audio.Close();
    // A take still running when the page goes would have been joined on stop: it belongs to
    // the recording, which goes too.
    if (!m_strTakePath.IsEmpty())
        ::DeleteFileA(m_strTakePath);
    m_strTakePath.Empty();
    m_bPlaying = 0;
    m_bRecording = 0;
    DestroyPrompt();
    CPropertyPage::OnDestroy();
}
