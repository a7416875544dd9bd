/*
 * Plays a list item by item, driven by a timer. OnInitDialog starts the first item and then the
 * timer; each tick either shows the progress of the playing item or, once it has stopped, releases
 * the device and starts the next. StartItem and ReleaseDevice form a pair around m_bOpen and the
 * saved volume, so a device must be released before the next item starts. Failure, Cancel and the
 * end of the list all release the device, kill the timer and end the dialog with IDCANCEL.
 */
#include "playlistdlg.h"

#include <stdio.h>
#include <string.h>

#include "cextlocale.h"
#include "widetext.h"

namespace {

const UINT_PTR kTimerId = 100;
const UINT kTimerPeriod = 100;
enum { kKindWave = 0, kKindMidi = 1, kKindCd = 2 };

// Returns a pointer into the given path, just behind its last separator or drive colon: "C:a.wav"
// gives "a.wav", and a path ending in a separator gives an empty name.
const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    return name;
}

}  // namespace

BOOL CPlayListDialog::s_bInTimer = FALSE;

BEGIN_MESSAGE_MAP(CPlayListDialog, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CPlayListDialog::CPlayListDialog(PLAY_LIST_DATA* list, CWnd* parent)
    : CDialog(IDD, parent), m_pList(list), m_nCurrent(0), m_Item(), m_bOpen(FALSE), m_bHaveVolume(FALSE),
      m_dwVolume(0), m_dwDuration(0), m_dwPosition(0), m_nTimer(0)
{
    m_szPath[0] = 0;
}

// MIDI 83500 gives "01:23". For a CD only the last four decimal digits count, so 120345 gives
// "03:45".
std::string CPlayListDialog::TimeText(int kind, unsigned long time)
{
    char text[32];
    if (kind == kKindMidi)
        snprintf(text, sizeof text, "%02u:%02u", (unsigned)(time / 60000), (unsigned)((time / 1000) % 60));
    else if (kind == kKindCd)
        snprintf(text, sizeof text, "%02u:%02u", (unsigned)((time % 10000) / 100), (unsigned)(time % 100));
    else {
        const CDisplaySeconds seconds(time);
        snprintf(text, sizeof text, "%u.%u s", seconds.GetSeconds(), seconds.GetTenthsOfSeconds());
    }
    return text;
}

// CD times stay packed as minutes and seconds, so the bar jumps from 359 to 400 at a full minute
// but never runs backwards. Other times are divided by 100, so 83500 becomes 835.
int CPlayListDialog::ProgressValue(int kind, unsigned long time)
{
    return kind == kKindCd ? (int)(time % 10000) : (int)(time / 100);
}

BOOL CPlayListDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HINSTANCE module = AfxGetResourceHandle();
    pcui::ApplyTemplateTexts(m_hWnd, module, IDD);
    m_Progress.SubclassDlgItem(IDC_PLAY_PROGRESS, this);
    for (UINT id : {IDC_PLAY_LABEL, IDC_PLAY_NAME, IDC_PLAY_POSITION, IDC_PLAY_DURATION})
       ::SetDlgItemTextA(m_hWnd, id, "");
    m_nCurrent = 0;
    // A failed start has already ended the dialog, so no timer may be set for it.
    if (!StartItem())
        return TRUE;
    m_nTimer = SetTimer(kTimerId, kTimerPeriod, NULL);
    if (m_nTimer == 0) {
        Fail(IDS_NO_TIMER, IDS_CONFIG_ERROR);
        return TRUE;
    }
    // The focus is set here, and FALSE keeps the dialog manager from moving it.
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
    return FALSE;
}

BOOL CPlayListDialog::StartItem()
{
    const PLAY_LIST_ITEM& item = Current();
    const int kind = item.DeviceKind;
    // The path as the caller gave it, cut at the field's end should it not be terminated.
    memcpy(m_szPath, item.Path, sizeof item.Path);
    m_szPath[sizeof item.Path - 1] = 0;
    // The manager gets a pointer to the member buffer, which stays valid while the item plays.
    m_Item.pszPath = m_szPath;
    m_Item.dwStart = (uint32_t)item.PassThrough;
    m_Item.dwTrack = (uint32_t)item.FirstTrack;
    m_Item.dwEndTrack = (uint32_t)item.EndTrack;

    const HINSTANCE module = AfxGetResourceHandle();
    ::SetDlgItemTextW(m_hWnd, IDC_PLAY_LABEL, pcui::LoadText(module, kind == kKindCd ? IDS_PLAY_TRACK : IDS_PLAY_FILE).c_str());
    if (kind == kKindCd) {
        char track[16];
        snprintf(track, sizeof track, "%i", (int)item.FirstTrack);
       ::SetDlgItemTextA(m_hWnd, IDC_PLAY_NAME, track);
    } else {
       ::SetDlgItemTextA(m_hWnd, IDC_PLAY_NAME, FileNameOf(m_szPath));
    }

    // The file's format block for the devices that play wave data.
    std::string format;
    if (kind != kKindMidi && kind != kKindCd) {
        unsigned short size = 0;
        if (m_Audio.GetFileFormatSize(kKindWave, &m_Item, &size) && size > 0) {
            format.assign(size, '\0');
            if (!m_Audio.GetFileFormat(kKindWave, &m_Item, &format[0], size))
                format.clear();
        }
    }
    // Without a format block the device is opened with NULL. m_bOpen is set before the check so
    // that Fail does not try to close a device that never opened.
    m_bOpen = m_Audio.Open(kind, 1, (unsigned)-1, format.empty() ? NULL : &format[0]) == 1;
    if (!m_bOpen) {
        Fail(IDS_PLAY_FAILED, IDS_PLAY_ERROR);
        return FALSE;
    }
    // The volume found before the item comes back after it; a device that reports none
    // (the modem's paths) keeps its own.
    m_bHaveVolume = m_Audio.GetVolume((unsigned)-1, &m_dwVolume) != 0;
    // An item volume of 0 means that the item has none of its own, not silence; the volume just
    // read is then set again.
    if (item.Volume != 0)
        m_Audio.SetVolume((unsigned)-1, (unsigned long)(uint32_t)item.Volume);
    else if (m_bHaveVolume)
        m_Audio.SetVolume((unsigned)-1, m_dwVolume);
    m_dwDuration = 0;
    m_dwPosition = 0;
    // The duration is asked for only once playing has begun. If that fails, Fail also stops the
    // item already started.
    if (m_Audio.Play(&m_Item) != 1 || !m_Audio.GetDuration(kind, &m_Item, &m_dwDuration)) {
        Fail(IDS_PLAY_FAILED, IDS_PLAY_ERROR);
        return FALSE;
    }
    m_Progress.SetRange32(0, ProgressValue(kind, m_dwDuration));
   ::SetDlgItemTextA(m_hWnd, IDC_PLAY_DURATION, TimeText(kind, m_dwDuration).c_str());
    m_Progress.SetPos(0);
    return TRUE;
}

// Does nothing when no device is open, so every closing path may call it. The volume has to be put
// back before Close, while the device can still be reached.
void CPlayListDialog::ReleaseDevice()
{
    if (!m_bOpen)
        return;
    int activity = 0;
    if (m_Audio.GetActivity(&activity) && activity == 1)
        m_Audio.Stop();
    if (m_bHaveVolume)
        m_Audio.SetVolume((unsigned)-1, m_dwVolume);
    m_Audio.Close();
    m_bOpen = FALSE;
}

// The device and the timer go first, because the message box runs its own message loop in which
// ticks would still arrive.
void CPlayListDialog::Fail(UINT text, UINT caption)
{
    ReleaseDevice();
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    pcui::MessageBoxOf(m_hWnd, AfxGetResourceHandle(), text, caption, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
}

void CPlayListDialog::OnTimer(UINT_PTR id)
{
    // KillTimer does not remove a WM_TIMER already in the queue; the test of m_nTimer discards
    // such a late tick.
    if (id != kTimerId || s_bInTimer || m_nTimer == 0) {
        CDialog::OnTimer(id);
        return;
    }
    s_bInTimer = TRUE;
    const int kind = Current().DeviceKind;
    int activity = 0;
    if (m_Audio.GetActivity(&activity) && activity == 1) {
        if (m_Audio.GetPosition(&m_dwPosition)) {
           ::SetDlgItemTextA(m_hWnd, IDC_PLAY_POSITION, TimeText(kind, m_dwPosition).c_str());
            m_Progress.SetPos(ProgressValue(kind, m_dwPosition));
            // The comparison is in bar units, so a duration of 12345 ends at position 12300, both
            // being 123. The item is only stopped here; a later tick finds it inactive and moves
            // on.
            if (ProgressValue(kind, m_dwPosition) >= ProgressValue(kind, m_dwDuration))
                m_Audio.Stop();
        }
    } else if (m_nCurrent + 1 < m_pList->Count) {
        // Releasing first restores the original volume, which StartItem then reads again;
        // otherwise it would save the previous item's volume as the one to put back.
        ReleaseDevice();
        ++m_nCurrent;
        // The result needs no check, since a failure has already killed the timer and ended the
        // dialog.
        StartItem();
    } else {
        OnCancel();
    }
    s_bInTimer = FALSE;
}

void CPlayListDialog::OnCancel()
{
    ReleaseDevice();
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    EndDialog(IDCANCEL);
}
