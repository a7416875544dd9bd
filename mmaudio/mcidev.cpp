/*
 * Plays MIDI files and CD audio through an MCI port and answers capability and volume queries for
 * both. A caller chooses the device with OpenPlay and then uses Play, Pause, Resume and Stop. The
 * CD drive is opened in OpenPlay and stays open after Stop, while a MIDI file is opened in Play
 * and closed again by Stop. Results of commands on the open device pass through Note, which keeps
 * the last MCI error for GetErrorString. m_nDeviceId is 0 while nothing is open, and the playing
 * and paused flags follow the commands that succeeded, not the device's own progress.
 */
#include "mcidev.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// The capability query of every kind

int QueryMciCapability(CMciPort& mci, uint32_t type, uint32_t device, uint32_t index,
                       int32_t* out, uint32_t* lastError)
{
    // The caller's index picks from this table by position, so the order must stay: 0 asks for
    // eject, 1 for play, 7 for the use of files. GetCapability repeats the table's size as 8.
    static const DWORD items[] = {
        MCI_GETDEVCAPS_CAN_EJECT, MCI_GETDEVCAPS_CAN_PLAY,        MCI_GETDEVCAPS_CAN_RECORD,
        MCI_GETDEVCAPS_CAN_SAVE,  MCI_GETDEVCAPS_COMPOUND_DEVICE, MCI_GETDEVCAPS_HAS_AUDIO,
        MCI_GETDEVCAPS_HAS_VIDEO, MCI_GETDEVCAPS_USES_FILES};
    if (!out)
        return 0;
    *out = 0;
    // Returns before any MCI call and leaves lastError as it was.
    if (index >= sizeof items / sizeof items[0])
        return 0;
    // 0xFFFFFFFF names no particular device and becomes device 0.
    uint32_t number = device == 0xFFFFFFFFu ? 0 : device;
    MCIDEVICEID id = 0;
    // An open by type id takes the device's number in the high word, so device 1 adds 0x10000 to
    // the type. The instance belongs to this query alone and is closed below.
    MCIERROR e = mci.Open(type + (number << 16), nullptr, &id);
    DWORD_PTR answer = 0;
    if (!e) {
        e = mci.GetDevCaps(id, items[index], &answer);
        mci.Close(id, true);  // the answer stands whatever the close says
    }
    if (lastError)
        *lastError = e;
    if (e)
        return 0;
    *out = int32_t(answer);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Shared MCI device behaviour

CMciMediaDevice::CMciMediaDevice(CMciPort& mci, uint32_t type)
    : m_mci(mci), m_nType(type), m_nDeviceId(0), m_nLastError(0), m_bPlaying(0), m_bPaused(0)
{
    m_szError[0] = '\0';
}

// Overwrites the last error on success as well, with 0. Code that closes a device after a failure
// must therefore save the error first.
bool CMciMediaDevice::Note(MCIERROR result)
{
    m_nLastError = result;
    return result == 0;
}

int CMciMediaDevice::GetCapability(uint32_t device, uint32_t index, int32_t* out)
{
    uint32_t error = 0;
    int answered = QueryMciCapability(m_mci, m_nType, device, index, out, &error);
    // Mirrors the two early returns of QueryMciCapability, so a rejected argument does not replace
    // the last error with 0.
    if (out && index < 8)
        m_nLastError = error;  // an MCI call was made
    return answered;
}

// Returns 0 without touching the buffer when there is no error to tell. The text is copied with no
// length check, so the buffer must have room for AUDIO_ERROR_TEXT_SIZE characters.
int CMciMediaDevice::GetErrorString(char* buffer)
{
    if (!buffer || m_nLastError == 0)
        return 0;
    // A code without a text of its own still gives a message, such as "MCI error 300".
    if (!m_mci.GetErrorString(m_nLastError, m_szError, sizeof m_szError))
        wsprintfA(m_szError, "MCI error %u", unsigned(m_nLastError));
    m_szError[sizeof m_szError - 1] = '\0';
    std::strcpy(buffer, m_szError);
    return 1;
}

// Stop and Close are the derived class's own and both go through Note, so a successful close sets
// the last error to 0. The failure that led here is saved first and put back in that case.
void CMciMediaDevice::CloseAfterFailure()
{
    MCIERROR failure = m_nLastError;
    if (m_bPlaying)
        Stop();
    // Nothing was opened when the open itself failed: keep that error.
    if (m_nDeviceId)
        Close();
    if (m_nLastError == 0)
        m_nLastError = failure;
}

int CMciMediaDevice::GetVolume(uint32_t selector, uint32_t* out)
{
    bool midi = m_nType == MCI_TYPE_SEQUENCER;
    // A null out is treated like a missing device, so no volume call is made.
    int device = out ? FindAuxVolumeDevice(selector, midi) : -1;
    DWORD v = 0;
    if (device < 0)
        return 0;
    MMRESULT r = midi ? m_mci.MidiOutGetVolume(UINT(device), &v) : m_mci.AuxGetVolume(UINT(device), &v);
    if (r != MMSYSERR_NOERROR)
        return 0;
    *out = v;
    return 1;
}

int CMciMediaDevice::SetVolume(uint32_t selector, uint32_t volume)
{
    bool midi = m_nType == MCI_TYPE_SEQUENCER;
    int device = FindAuxVolumeDevice(selector, midi);
    if (device < 0)
        return 0;
    MMRESULT r = midi ? m_mci.MidiOutSetVolume(UINT(device), volume) : m_mci.AuxSetVolume(UINT(device), volume);
    return r == MMSYSERR_NOERROR ? 1 : 0;
}

// The selector 0xFFFFFFFF admits each device; any other value admits just the device of that
// number. With a line input as 0 and a CD input with volume as 1, 0xFFFFFFFF gives 1 and selector
// 0 gives -1. A failed capability query ends the search with -1 and does not go on to the next
// device.
int CMciMediaDevice::FindAuxVolumeDevice(uint32_t selector, bool midi)
{
    UINT count = midi ? m_mci.MidiOutGetNumDevs() : m_mci.AuxGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        if (selector != 0xFFFFFFFFu && selector != i)
            continue;
        if (midi) {
            MIDIOUTCAPSA caps = {};
            if (m_mci.MidiOutGetDevCaps(i, &caps) != MMSYSERR_NOERROR)
                return -1;
            if (caps.dwSupport & MIDICAPS_VOLUME)
                return int(i);
        } else {
            AUXCAPSA caps = {};
            if (m_mci.AuxGetDevCaps(i, &caps) != MMSYSERR_NOERROR)
                return -1;
            if (caps.wTechnology == AUXCAPS_CDAUDIO && (caps.dwSupport & AUXCAPS_VOLUME))
                return int(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// CD audio

CCDAudioDevice::CCDAudioDevice(CMciPort& mci) : CMciMediaDevice(mci, MCI_TYPE_CDAUDIO), m_nTracks(0)
{
}

// The closing is done here because Stop and Close are overridden in this class and can no longer
// be reached from the base destructor.
CCDAudioDevice::~CCDAudioDevice()
{
    if (m_bPlaying)
        Stop();
    if (m_nDeviceId)
        Close();
}

// Opens the drive, sets the time format and reads the track count, in this order. m_nDeviceId is
// set right after the open so that CloseAfterFailure can close the instance if a later step fails.
int CCDAudioDevice::OpenPlay(uint32_t device, const AUDIO_ARG*)
{
    if (m_bPlaying)
        return AUDIO_ERR_BUSY;
    // Opened before and not playing: open afresh (the disc may have changed) without leaving
    // the earlier instance open.
    if (m_nDeviceId)
        Close();
    MCIDEVICEID id = 0;
    if (!Note(m_mci.Open(MCI_TYPE_CDAUDIO + (device << 16), nullptr, &id)) || id == 0) {
        CloseAfterFailure();
        return AUDIO_ERR_OPEN;
    }
    m_nDeviceId = id;
    // Play, GetPosition and SetPosition all pack or unpack track, minutes and seconds, so they
    // depend on this format.
    if (!Note(m_mci.SetTimeFormat(id, MCI_FORMAT_TMSF))) {
        CloseAfterFailure();
        return AUDIO_ERR_CD_SETUP;
    }
    DWORD_PTR tracks = 0;
    if (!Note(m_mci.Status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &tracks))) {
        CloseAfterFailure();
        return AUDIO_ERR_CD_SETUP;
    }
    // Play checks the end track against this count.
    m_nTracks = uint32_t(tracks);
    return AUDIO_OK;
}

int CCDAudioDevice::Close()
{
    // A drive that is not open cannot be closed: the close fails as MCI fails it, with an
    // invalid device, and the error text tells so.
    if (!m_nDeviceId) {
        Note(MCIERR_INVALID_DEVICE_ID);
        return AUDIO_ERR_CLOSE;
    }
    // When the close fails, the id and the flags stay, so the close can be tried again.
    if (!Note(m_mci.Close(m_nDeviceId, false)))
        return AUDIO_ERR_CLOSE;
    m_nDeviceId = 0;
    m_bPlaying = 0;
    m_bPaused = 0;
    return AUDIO_OK;
}

// Track 0 means track 1, but not together with an end track. dwStart is minutes * 100 + seconds
// within the track: 130 starts at 1 minute 30 seconds.
int CCDAudioDevice::Play(const CAudioItem* item)
{
    if (!item || (item->dwTrack == 0 && item->dwEndTrack != 0))
        return AUDIO_ERR_BAD_ARGUMENT;
    uint32_t track = item->dwTrack ? item->dwTrack : 1;
    DWORD from = MakeTmsf(track, item->dwStart / 100, item->dwStart % 100);
    MCIERROR e;
    // The end is the very start of dwEndTrack, so that track is not played. On a disc with 12
    // tracks, 5 stops as track 5 begins, while 0 or 13 plays on without an end position.
    if (item->dwEndTrack > 0 && item->dwEndTrack <= m_nTracks)
        e = m_mci.Play(m_nDeviceId, MCI_FROM | MCI_TO, from, MakeTmsf(item->dwEndTrack, 0, 0));
    else
        e = m_mci.Play(m_nDeviceId, MCI_FROM, from, 0);
    if (!Note(e)) {
        m_bPlaying = 0;
        return AUDIO_ERR_PLAY;
    }
    m_bPaused = 0;
    m_bPlaying = 1;
    return AUDIO_OK;
}

// m_bPlaying stays set during a pause, so OpenPlay still reports busy and Stop still works.
int CCDAudioDevice::Pause()
{
    if (m_bPaused)
        return AUDIO_ERR_ALREADY_PAUSED;
    if (!Note(m_mci.Pause(m_nDeviceId)))
        return AUDIO_ERR_PAUSE;
    m_bPaused = 1;
    return AUDIO_OK;
}

int CCDAudioDevice::Resume()
{
    // Play without positions continues from where the drive stopped.
    if (!Note(m_mci.Play(m_nDeviceId, 0, 0, 0)))
        return AUDIO_ERR_PLAY;
    m_bPaused = 0;
    return AUDIO_OK;
}

// The drive stays open, so Play can follow without another OpenPlay.
int CCDAudioDevice::Stop()
{
    if (!m_bPlaying)
        return AUDIO_ERR_IDLE;
    if (!Note(m_mci.Stop(m_nDeviceId)))
        return AUDIO_ERR_STOP;
    m_bPlaying = 0;
    m_bPaused = 0;
    return AUDIO_OK;
}

int CCDAudioDevice::GetDuration(const CAudioItem* item, uint32_t* out)
{
    if (!item || !out)
        return 0;
    // With no drive open, one is opened just for this query. Its id is put in m_nDeviceId for the
    // time being so that Close and CloseAfterFailure work on it.
    bool own = m_nDeviceId == 0;
    if (own) {
        MCIDEVICEID id = 0;
        if (!Note(m_mci.Open(MCI_TYPE_CDAUDIO, nullptr, &id)) || id == 0) {
            CloseAfterFailure();
            return 0;
        }
        m_nDeviceId = id;
        if (!Note(m_mci.SetTimeFormat(id, MCI_FORMAT_TMSF))) {
            CloseAfterFailure();
            return 0;
        }
    }
    DWORD_PTR length = 0;
    bool ok = Note(m_mci.Status(m_nDeviceId, MCI_STATUS_LENGTH, item->dwTrack, &length));
    if (own) {
        // The query's own instance is closed again; the answer's error stays the last one.
        MCIERROR e = m_nLastError;
        Close();
        if (m_nLastError == 0)
            m_nLastError = e;
    }
    if (!ok)
        return 0;
    // Track lengths come back as minutes, seconds, frames.
    *out = m_nTracks * 10000 + uint32_t(length & 0xFF) * 100 + uint32_t((length >> 8) & 0xFF);
    return 1;
}

// Asks the drive itself, so a disc that has played to its end is reported as inactive although
// m_bPlaying is still set. A paused drive also gives 0.
int CCDAudioDevice::GetActivity(int32_t* out)
{
    if (!out)
        return 0;
    DWORD_PTR mode = 0;
    if (!Note(m_mci.Status(m_nDeviceId, MCI_STATUS_MODE, 0, &mode))) {
        *out = 0;
        return 0;
    }
    *out = mode == MCI_MODE_PLAY ? 1 : 0;
    return 1;
}

int CCDAudioDevice::GetPosition(uint32_t* out)
{
    if (!out)
        return 0;
    DWORD_PTR track = 0, position = 0;
    if (!Note(m_mci.Status(m_nDeviceId, MCI_STATUS_CURRENT_TRACK, 0, &track)) ||
        !Note(m_mci.Status(m_nDeviceId, MCI_STATUS_POSITION, 0, &position))) {
        *out = 0;
        return 0;
    }
    *out = uint32_t(track) * 10000 + uint32_t((position >> 8) & 0xFF) * 100 +
           uint32_t((position >> 16) & 0xFF);
    return 1;
}

// Takes the form GetPosition returns: 40207 is split into track 4, 2 minutes, 7 seconds.
int CCDAudioDevice::SetPosition(uint32_t position)
{
    DWORD to = MakeTmsf(position / 10000, (position / 100) % 100, position % 100);
    return Note(m_mci.Seek(m_nDeviceId, to)) ? 1 : 0;
}


// ---------------------------------------------------------------------------------------------
// MIDI sequencer

CMidiDevice::CMidiDevice(CMciPort& mci)
    : CMciMediaDevice(mci, MCI_TYPE_SEQUENCER), m_nDevice(0), m_nLength(0)
{
}

// Stop normally closes the file too, so the id is tested again before Close.
CMidiDevice::~CMidiDevice()
{
    if (m_bPlaying && m_nDeviceId)
        Stop();
    if (m_nDeviceId)
        Close();
}

// Just keeps the device number: the file's path is not known until Play, which does the open and
// reports its errors.
int CMidiDevice::OpenPlay(uint32_t device, const AUDIO_ARG*)
{
    m_nDevice = device;
    return AUDIO_OK;
}

int CMidiDevice::GetDuration(const CAudioItem* item, uint32_t* out)
{
    if (!out)
        return 0;
    DWORD_PTR length = 0;
    if (m_nDeviceId) {
        // The open file's length, whatever the item names.
        if (!Note(m_mci.Status(m_nDeviceId, MCI_STATUS_LENGTH, 0, &length))) {
            *out = 0;
            return 0;
        }
        *out = uint32_t(length);
        return 1;
    }
    if (!item || !item->pszPath)
        return 0;
    MCIDEVICEID id = 0;
    if (!Note(m_mci.Open(MCI_TYPE_SEQUENCER, item->pszPath, &id)) || id == 0)
        return 0;
    // The format comes first so that the length is in milliseconds; if setting it fails, the
    // length is not asked for and that error is kept.
    bool ok = Note(m_mci.SetTimeFormat(id, MCI_FORMAT_MILLISECONDS)) &&
              Note(m_mci.Status(id, MCI_STATUS_LENGTH, 0, &length));
    MCIERROR e = m_nLastError;
    m_mci.Close(id, false);
    m_nLastError = e;
    if (!ok) {
        *out = 0;
        return 0;
    }
    *out = uint32_t(length);
    return 1;
}

// Opens the file, sets milliseconds, reads the length and plays from dwStart to that length.
// Reaching the end does not clear m_bPlaying, so another Play returns busy until Stop or Close is
// called.
int CMidiDevice::Play(const CAudioItem* item)
{
    if (m_bPlaying)
        return AUDIO_ERR_BUSY;
    if (!item || !item->pszPath)
        return AUDIO_ERR_BAD_ARGUMENT;
    // An instance left from a play that did not start is closed first.
    if (m_nDeviceId)
        Close();
    MCIDEVICEID id = 0;
    if (!Note(m_mci.Open(MCI_TYPE_SEQUENCER + (m_nDevice << 16), item->pszPath, &id))) {
        CloseAfterFailure();
        return AUDIO_ERR_OPEN;
    }
    if (id == 0)
        return AUDIO_ERR_OPEN;
    // Set before GetDuration, which then reads the length from this instance and opens no second
    // one.
    m_nDeviceId = id;
    if (!Note(m_mci.SetTimeFormat(id, MCI_FORMAT_MILLISECONDS))) {
        CloseAfterFailure();
        return AUDIO_ERR_OPEN;
    }
    uint32_t length = 0;
    if (!GetDuration(item, &length)) {
        CloseAfterFailure();
        return AUDIO_ERR_OPEN;
    }
    m_nLength = length;
    if (!Note(m_mci.Play(id, MCI_FROM | MCI_TO, item->dwStart, length))) {
        m_bPlaying = 0;
        CloseAfterFailure();
        return AUDIO_ERR_PLAY;
    }
    m_bPlaying = 1;
    m_bPaused = 0;
    return AUDIO_OK;
}

int CMidiDevice::Pause()
{
    if (!m_nDeviceId)
        return AUDIO_ERR_NOT_OPEN;
    if (m_bPaused)
        return AUDIO_ERR_ALREADY_PAUSED;
    if (!Note(m_mci.Pause(m_nDeviceId)))
        return AUDIO_ERR_PAUSE;
    m_bPaused = 1;
    return AUDIO_OK;
}

int CMidiDevice::Resume()
{
    // A device that is open but not paused is also answered with AUDIO_ERR_NOT_OPEN.
    if (!m_bPaused || !m_nDeviceId)
        return AUDIO_ERR_NOT_OPEN;
    if (!Note(m_mci.Resume(m_nDeviceId)))
        return AUDIO_ERR_PLAY;
    m_bPaused = 0;
    return AUDIO_OK;
}

int CMidiDevice::Stop()
{
    if (!m_bPlaying)
        return AUDIO_ERR_IDLE;
    if (!m_nDeviceId)
        return AUDIO_ERR_NOT_OPEN;
    if (!Note(m_mci.Stop(m_nDeviceId)))
        return AUDIO_ERR_STOP;
    // The flags are cleared before Close, which leaves them alone if it fails. Stop still returns
    // AUDIO_OK then, and the next Play closes the leftover instance first.
    m_bPlaying = 0;
    m_bPaused = 0;
    // A stopped MIDI file is played again from Play.
    Close();
    return AUDIO_OK;
}

// Without an open file this leaves the last MCI error untouched, unlike the CD's Close.
int CMidiDevice::Close()
{
    if (!m_nDeviceId)
        return AUDIO_ERR_NOT_OPEN;
    if (!Note(m_mci.Close(m_nDeviceId, false)))
        return AUDIO_ERR_CLOSE;
    m_bPlaying = 0;
    m_bPaused = 0;
    m_nDeviceId = 0;
    m_nLength = 0;
    return AUDIO_OK;
}

int CMidiDevice::GetActivity(int32_t* out)
{
    if (!out)
        return 0;
    uint32_t position = 0;
    // A position at the end counts as finished even while m_bPlaying is set: with a length of
    // 30000, position 30000 gives 0 and 12000 gives the flag. A paused file keeps the flag and so
    // counts as active.
    if (m_nDeviceId && GetPosition(&position) && position >= m_nLength)
        *out = 0;
    else
        *out = m_bPlaying;
    return 1;
}

// The position is in milliseconds, the format Play has set; with no file open it is 0 and the call
// returns 0.
int CMidiDevice::GetPosition(uint32_t* out)
{
    if (!out)
        return 0;
    DWORD_PTR position = 0;
    if (!m_nDeviceId || !Note(m_mci.Status(m_nDeviceId, MCI_STATUS_POSITION, 0, &position))) {
        *out = 0;
        return 0;
    }
    *out = uint32_t(position);
    return 1;
}

int CMidiDevice::SetPosition(uint32_t position)
{
    if (!m_nDeviceId)
        return 0;
    return Note(m_mci.Seek(m_nDeviceId, position)) ? 1 : 0;
}

