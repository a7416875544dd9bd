// The device ports over the Windows multimedia services.
#include "mmports.h"

namespace {

// Forwards each call to the matching waveOut or waveIn function and passes its MMRESULT back
// unchanged. It keeps no state, so the caller holds the handles and must keep the order the system
// needs: open, prepare a header, queue it, unprepare it once it is done, close.
class CWinmmWavePort : public CWavePort
{
public:
    UINT OutGetNumDevs() override { return waveOutGetNumDevs(); }
    MMRESULT OutOpen(HWAVEOUT* handle, UINT device, const WAVEFORMATEX* format, HWND callback,
                     DWORD flags) override
    {
        // Keeps just the query bit and drops other flags: WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC (1 |
        // 2) becomes 1, and WAVE_ALLOWSYNC alone becomes CALLBACK_WINDOW. A query tests the format
        // without opening a device; a real open makes the system post its buffer messages to the
        // callback window.
        DWORD how = (flags & WAVE_FORMAT_QUERY) ? WAVE_FORMAT_QUERY : CALLBACK_WINDOW;
        return waveOutOpen(handle, device, format, (DWORD_PTR)callback, 0, how);
    }
    // Fails with WAVERR_STILLPLAYING while buffers are queued, so call OutReset first.
    MMRESULT OutClose(HWAVEOUT h) override { return waveOutClose(h); }
    MMRESULT OutPrepareHeader(HWAVEOUT h, WAVEHDR* hdr) override { return waveOutPrepareHeader(h, hdr, sizeof *hdr); }
    MMRESULT OutUnprepareHeader(HWAVEOUT h, WAVEHDR* hdr) override { return waveOutUnprepareHeader(h, hdr, sizeof *hdr); }
    MMRESULT OutWrite(HWAVEOUT h, WAVEHDR* hdr) override { return waveOutWrite(h, hdr, sizeof *hdr); }
    MMRESULT OutPause(HWAVEOUT h) override { return waveOutPause(h); }
    MMRESULT OutRestart(HWAVEOUT h) override { return waveOutRestart(h); }
    // Hands back the pending buffers marked done and sets the position to zero.
    MMRESULT OutReset(HWAVEOUT h) override { return waveOutReset(h); }
    // The caller sets t->wType to the unit it wants and must check it afterwards, since a driver
    // may answer in another unit.
    MMRESULT OutGetPosition(HWAVEOUT h, MMTIME* t) override { return waveOutGetPosition(h, t, sizeof *t); }
    MMRESULT OutGetDevCaps(UINT device, WAVEOUTCAPSA* caps) override { return waveOutGetDevCapsA(device, caps, sizeof *caps); }
    MMRESULT OutGetVolume(HWAVEOUT h, DWORD* v) override { return waveOutGetVolume(h, v); }
    MMRESULT OutSetVolume(HWAVEOUT h, DWORD v) override { return waveOutSetVolume(h, v); }

    UINT InGetNumDevs() override { return waveInGetNumDevs(); }
    MMRESULT InOpen(HWAVEIN* handle, UINT device, const WAVEFORMATEX* format, HWND callback,
                    DWORD flags) override
    {
        DWORD how = (flags & WAVE_FORMAT_QUERY) ? WAVE_FORMAT_QUERY : CALLBACK_WINDOW;
        return waveInOpen(handle, device, format, (DWORD_PTR)callback, 0, how);
    }
    MMRESULT InClose(HWAVEIN h) override { return waveInClose(h); }
    MMRESULT InPrepareHeader(HWAVEIN h, WAVEHDR* hdr) override { return waveInPrepareHeader(h, hdr, sizeof *hdr); }
    MMRESULT InUnprepareHeader(HWAVEIN h, WAVEHDR* hdr) override { return waveInUnprepareHeader(h, hdr, sizeof *hdr); }
    MMRESULT InAddBuffer(HWAVEIN h, WAVEHDR* hdr) override { return waveInAddBuffer(h, hdr, sizeof *hdr); }
    MMRESULT InStart(HWAVEIN h) override { return waveInStart(h); }
    // Returns the buffer being filled and leaves the other queued ones waiting; InReset returns
    // them all.
    MMRESULT InStop(HWAVEIN h) override { return waveInStop(h); }
    MMRESULT InReset(HWAVEIN h) override { return waveInReset(h); }
    MMRESULT InGetPosition(HWAVEIN h, MMTIME* t) override { return waveInGetPosition(h, t, sizeof *t); }

    bool GetErrorText(MMRESULT error, char* buffer, UINT size) override
    {
        // Serves input errors too, because waveIn and waveOut share their error codes.
        return waveOutGetErrorTextA(error, buffer, size) == MMSYSERR_NOERROR;
    }
};

// Wraps MCI commands, and the aux and MIDI volume calls, which take a device index and need no
// open.
class CWinmmMciPort : public CMciPort
{
public:
    MCIERROR Open(DWORD typeNumber, const char* element, MCIDEVICEID* id) override
    {
        MCI_OPEN_PARMSA p = {};
        // With MCI_OPEN_TYPE_ID this field carries a number, not a string pointer: the type in the
        // low word, an ordinal in the high word.
        p.lpstrDeviceType = (LPCSTR)(DWORD_PTR)typeNumber;
        DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID;
        if (element) {
            p.lpstrElementName = element;
            flags |= MCI_OPEN_ELEMENT;
        }
        MCIERROR e = mciSendCommandA(0, MCI_OPEN, flags, (DWORD_PTR)&p);
        *id = e ? 0 : p.wDeviceID;
        return e;
    }
    MCIERROR Close(MCIDEVICEID id, bool wait) override
    {
        MCI_GENERIC_PARMS p = {};
        return mciSendCommandA(id, MCI_CLOSE, wait ? MCI_WAIT : 0, (DWORD_PTR)&p);
    }
    MCIERROR SetTimeFormat(MCIDEVICEID id, DWORD format) override
    {
        MCI_SET_PARMS p = {};
        p.dwTimeFormat = format;
        // The format chosen here governs the positions that Play, Seek and Status use. In TMSF,
        // track 2 at 1:30 is 0x001E0102, with the track in the low byte.
        return mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, (DWORD_PTR)&p);
    }
    MCIERROR Status(MCIDEVICEID id, DWORD item, DWORD track, DWORD_PTR* value) override
    {
        MCI_STATUS_PARMS p = {};
        p.dwItem = item;
        p.dwTrack = track;
        // Track 0 asks about the whole device; tracks count from 1, so zero is free for this.
        MCIERROR e = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | (track ? MCI_TRACK : 0),
                                     (DWORD_PTR)&p);
        // On failure *value keeps what the caller put there.
        if (!e)
            *value = p.dwReturn;
        return e;
    }
    MCIERROR Play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to) override
    {
        MCI_PLAY_PARMS p = {};
        p.dwFrom = from;
        p.dwTo = to;
        // Masks out MCI_WAIT and MCI_NOTIFY, so the call does not wait for the end of playback.
        // Without MCI_FROM, play starts at the current position and from is ignored.
        return mciSendCommandA(id, MCI_PLAY, flags & (MCI_FROM | MCI_TO), (DWORD_PTR)&p);
    }
    MCIERROR Pause(MCIDEVICEID id) override { return Generic(id, MCI_PAUSE); }
    MCIERROR Resume(MCIDEVICEID id) override { return Generic(id, MCI_RESUME); }
    MCIERROR Stop(MCIDEVICEID id) override { return Generic(id, MCI_STOP); }
    MCIERROR Seek(MCIDEVICEID id, DWORD to) override
    {
        MCI_SEEK_PARMS p = {};
        p.dwTo = to;
        return mciSendCommandA(id, MCI_SEEK, MCI_TO, (DWORD_PTR)&p);
    }
    MCIERROR GetDevCaps(MCIDEVICEID id, DWORD item, DWORD_PTR* value) override
    {
        MCI_GETDEVCAPS_PARMS p = {};
        p.dwItem = item;
        MCIERROR e = mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, (DWORD_PTR)&p);
        if (!e)
            *value = p.dwReturn;
        return e;
    }
    bool GetErrorString(MCIERROR error, char* buffer, UINT size) override
    {
        return mciGetErrorStringA(error, buffer, size) != FALSE;
    }

    UINT AuxGetNumDevs() override { return auxGetNumDevs(); }
    MMRESULT AuxGetDevCaps(UINT d, AUXCAPSA* caps) override { return auxGetDevCapsA(d, caps, sizeof *caps); }
    MMRESULT AuxGetVolume(UINT d, DWORD* v) override { return auxGetVolume(d, v); }
    MMRESULT AuxSetVolume(UINT d, DWORD v) override { return auxSetVolume(d, v); }

    UINT MidiOutGetNumDevs() override { return midiOutGetNumDevs(); }
    MMRESULT MidiOutGetDevCaps(UINT d, MIDIOUTCAPSA* caps) override { return midiOutGetDevCapsA(d, caps, sizeof *caps); }
    // The MIDI volume functions accept a device index in place of a handle; going through UINT_PTR
    // widens it to pointer size first.
    MMRESULT MidiOutGetVolume(UINT d, DWORD* v) override { return midiOutGetVolume((HMIDIOUT)(UINT_PTR)d, v); }
    MMRESULT MidiOutSetVolume(UINT d, DWORD v) override { return midiOutSetVolume((HMIDIOUT)(UINT_PTR)d, v); }

private:
    // Sends a command that needs no parameters, without MCI_WAIT.
    static MCIERROR Generic(MCIDEVICEID id, UINT command)
    {
        MCI_GENERIC_PARMS p = {};
        return mciSendCommandA(id, command, 0, (DWORD_PTR)&p);
    }
};

} // namespace

// Returns a new object on each call and keeps no reference, so its lifetime is up to the caller.
CWavePort* CreateWinmmWavePort()
{
    return new CWinmmWavePort;
}

CMciPort* CreateWinmmMciPort()
{
    return new CWinmmMciPort;
}
