// The system services the audio devices call, behind two small interfaces: waveform input
// and output, and the media control interface with the auxiliary and MIDI output volumes.
// CWinmm... forward every call to the Windows multimedia services; the simulated ports in
// simports.h stand in for a sound card, a CD drive and a MIDI sequencer on a machine without
// them. The calls and results are those of the multimedia services themselves.
#pragma once

#include <windows.h>
#include <mmsystem.h>

class CWavePort
{
public:
    virtual ~CWavePort() {}

    virtual UINT OutGetNumDevs() = 0;
    // flags: 0, or WAVE_FORMAT_QUERY to ask without opening. Callbacks go to the window.
    virtual MMRESULT OutOpen(HWAVEOUT* handle, UINT device, const WAVEFORMATEX* format,
                             HWND callback, DWORD flags) = 0;
    virtual MMRESULT OutClose(HWAVEOUT handle) = 0;
    virtual MMRESULT OutPrepareHeader(HWAVEOUT handle, WAVEHDR* header) = 0;
    virtual MMRESULT OutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header) = 0;
    virtual MMRESULT OutWrite(HWAVEOUT handle, WAVEHDR* header) = 0;
    virtual MMRESULT OutPause(HWAVEOUT handle) = 0;
    virtual MMRESULT OutRestart(HWAVEOUT handle) = 0;
    virtual MMRESULT OutReset(HWAVEOUT handle) = 0;
    virtual MMRESULT OutGetPosition(HWAVEOUT handle, MMTIME* time) = 0;
    virtual MMRESULT OutGetDevCaps(UINT device, WAVEOUTCAPSA* caps) = 0;
    // A null handle addresses output device 0, a small number that device.
    virtual MMRESULT OutGetVolume(HWAVEOUT handle, DWORD* volume) = 0;
    virtual MMRESULT OutSetVolume(HWAVEOUT handle, DWORD volume) = 0;

    virtual UINT InGetNumDevs() = 0;
    virtual MMRESULT InOpen(HWAVEIN* handle, UINT device, const WAVEFORMATEX* format,
                            HWND callback, DWORD flags) = 0;
    virtual MMRESULT InClose(HWAVEIN handle) = 0;
    virtual MMRESULT InPrepareHeader(HWAVEIN handle, WAVEHDR* header) = 0;
    virtual MMRESULT InUnprepareHeader(HWAVEIN handle, WAVEHDR* header) = 0;
    virtual MMRESULT InAddBuffer(HWAVEIN handle, WAVEHDR* header) = 0;
    virtual MMRESULT InStart(HWAVEIN handle) = 0;
    virtual MMRESULT InStop(HWAVEIN handle) = 0;
    virtual MMRESULT InReset(HWAVEIN handle) = 0;
    virtual MMRESULT InGetPosition(HWAVEIN handle, MMTIME* time) = 0;

    // The system's text for a waveform error; false when there is none.
    virtual bool GetErrorText(MMRESULT error, char* buffer, UINT size) = 0;
};

class CMciPort
{
public:
    virtual ~CMciPort() {}

    // Opens a device by type number (type + device number * 65536), with a file element when
    // one is given. No notification is requested from any command.
    virtual MCIERROR Open(DWORD typeNumber, const char* element, MCIDEVICEID* id) = 0;
    virtual MCIERROR Close(MCIDEVICEID id, bool wait) = 0;
    virtual MCIERROR SetTimeFormat(MCIDEVICEID id, DWORD format) = 0;
    // MCI_STATUS of one item; a track of 0 asks without MCI_TRACK.
    virtual MCIERROR Status(MCIDEVICEID id, DWORD item, DWORD track, DWORD_PTR* value) = 0;
    // MCI_PLAY; flags is any of MCI_FROM and MCI_TO.
    virtual MCIERROR Play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to) = 0;
    virtual MCIERROR Pause(MCIDEVICEID id) = 0;
    virtual MCIERROR Resume(MCIDEVICEID id) = 0;
    virtual MCIERROR Stop(MCIDEVICEID id) = 0;
    virtual MCIERROR Seek(MCIDEVICEID id, DWORD to) = 0;
    virtual MCIERROR GetDevCaps(MCIDEVICEID id, DWORD item, DWORD_PTR* value) = 0;
    virtual bool GetErrorString(MCIERROR error, char* buffer, UINT size) = 0;

    virtual UINT AuxGetNumDevs() = 0;
    virtual MMRESULT AuxGetDevCaps(UINT device, AUXCAPSA* caps) = 0;
    virtual MMRESULT AuxGetVolume(UINT device, DWORD* volume) = 0;
    virtual MMRESULT AuxSetVolume(UINT device, DWORD volume) = 0;

    virtual UINT MidiOutGetNumDevs() = 0;
    virtual MMRESULT MidiOutGetDevCaps(UINT device, MIDIOUTCAPSA* caps) = 0;
    virtual MMRESULT MidiOutGetVolume(UINT device, DWORD* volume) = 0;
    virtual MMRESULT MidiOutSetVolume(UINT device, DWORD volume) = 0;
};

// The ports the library's devices use: the multimedia services, or the simulated devices when
// the environment variable VLMAUD_DEVICES is "sim" (see simports.h). Made once per process.
CWavePort& LibraryWavePort();
CMciPort& LibraryMciPort();

// The multimedia services themselves.
CWavePort* CreateWinmmWavePort();
CMciPort* CreateWinmmMciPort();
