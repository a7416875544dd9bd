// Simulated multimedia devices for machines without a sound card, CD drive or MIDI synthesizer:
// a waveform output that plays into memory and a waveform input that records a generated
// signal (or given bytes), both at the format's byte rate, and MCI devices (a CD drive with a
// disc of tracks, a sequencer that plays MIDI files for their length, waveform audio for the
// capability query), with auxiliary and MIDI output volume controls.
//
// They honour the calls and results of the multimedia services the devices rely on: buffers are
// prepared, queued, marked done and handed back by posting MM_WOM_DONE / MM_WIM_DATA to the
// callback window; reset returns every queued buffer; stop returns a partly filled input buffer.
//
// Time comes from a clock: in manual mode it moves only by Advance (tests), otherwise it follows
// the system's tick count, and a thread timer on the thread that opened a device moves the
// waveform devices on every 10 ms. Everything runs on that one thread, as the devices do.
#pragma once

#include "mmports.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CSimClock
{
public:
    explicit CSimClock(bool manual, uint32_t speed = 1);
    uint64_t Now() const;
    void Advance(uint32_t milliseconds) { m_now += milliseconds; }
    bool IsManual() const { return m_manual; }

private:
    bool m_manual;
    uint32_t m_speed;
    uint64_t m_now;
    uint64_t m_origin;
};

// One-shot failures, for the failure paths of the devices: the named call answers the given
// result once, without doing anything.
class CSimFailures
{
public:
    void FailNext(const char* call, uint32_t result) { m_next[call] = result; }
    bool Take(const char* call, uint32_t* result);

private:
    std::map<std::string, uint32_t> m_next;
};

class CSimWavePort : public CWavePort, public CSimFailures
{
public:
    explicit CSimWavePort(CSimClock& clock);
    ~CSimWavePort() override;

    // Configuration.
    void SetDeviceCounts(UINT outputs, UINT inputs) { m_nOutputs = outputs; m_nInputs = inputs; }
    // Which formats the device takes (default: PCM, 8 or 16 bits, 1 or 2 channels, 8-48 kHz).
    void SetAcceptedFormats(bool (*accepts)(const WAVEFORMATEX& format)) { m_accepts = accepts; }
    // The unit the device answers positions in: TIME_SAMPLES (default) or TIME_BYTES.
    void SetPositionType(UINT type) { m_positionType = type; }
    void SetVolumeSupported(bool supported) { m_volumeSupported = supported; }
    // Bytes the input records from now on, from their start and repeated; empty = a generated
    // square wave.
    void SetRecordSource(const std::vector<unsigned char>& bytes)
    {
        m_source = bytes;
        m_sourceAt = 0;
    }

    // Moves both devices on to the clock's present time.
    void Pump();

    // What has been played since the output was opened.
    const std::vector<unsigned char>& Played() const { return m_played; }
    bool IsOutputOpen() const { return m_out.open; }
    bool IsOutputPaused() const { return m_out.paused; }
    bool IsInputOpen() const { return m_in.open; }
    size_t QueuedOutput() const { return m_out.queue.size(); }
    size_t QueuedInput() const { return m_in.queue.size(); }
    DWORD Volume(UINT device) const;

    UINT OutGetNumDevs() override { return m_nOutputs; }
    MMRESULT OutOpen(HWAVEOUT* handle, UINT device, const WAVEFORMATEX* format, HWND callback,
                     DWORD flags) override;
    MMRESULT OutClose(HWAVEOUT handle) override;
    MMRESULT OutPrepareHeader(HWAVEOUT handle, WAVEHDR* header) override;
    MMRESULT OutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header) override;
    MMRESULT OutWrite(HWAVEOUT handle, WAVEHDR* header) override;
    MMRESULT OutPause(HWAVEOUT handle) override;
    MMRESULT OutRestart(HWAVEOUT handle) override;
    MMRESULT OutReset(HWAVEOUT handle) override;
    MMRESULT OutGetPosition(HWAVEOUT handle, MMTIME* time) override;
    MMRESULT OutGetDevCaps(UINT device, WAVEOUTCAPSA* caps) override;
    MMRESULT OutGetVolume(HWAVEOUT handle, DWORD* volume) override;
    MMRESULT OutSetVolume(HWAVEOUT handle, DWORD volume) override;

    UINT InGetNumDevs() override { return m_nInputs; }
    MMRESULT InOpen(HWAVEIN* handle, UINT device, const WAVEFORMATEX* format, HWND callback,
                    DWORD flags) override;
    MMRESULT InClose(HWAVEIN handle) override;
    MMRESULT InPrepareHeader(HWAVEIN handle, WAVEHDR* header) override;
    MMRESULT InUnprepareHeader(HWAVEIN handle, WAVEHDR* header) override;
    MMRESULT InAddBuffer(HWAVEIN handle, WAVEHDR* header) override;
    MMRESULT InStart(HWAVEIN handle) override;
    MMRESULT InStop(HWAVEIN handle) override;
    MMRESULT InReset(HWAVEIN handle) override;
    MMRESULT InGetPosition(HWAVEIN handle, MMTIME* time) override;

    bool GetErrorText(MMRESULT error, char* buffer, UINT size) override;

private:
    struct Stream
    {
        bool open = false;
        bool running = false;  // output: not paused; input: started
        bool paused = false;
        WAVEFORMATEX format = {};
        HWND callback = nullptr;
        UINT device = 0;
        std::deque<WAVEHDR*> queue;
        uint32_t headDone = 0;   // bytes of the first queued buffer already played
        uint64_t position = 0;   // bytes played or recorded since open or reset
        uint64_t remainder = 0;  // part of a byte carried to the next step, times 1000
    };

    MMRESULT CheckOpen(UINT device, UINT count, const WAVEFORMATEX* format) const;
    uint32_t BytesFor(Stream& s, uint64_t milliseconds);
    void Complete(Stream& s, UINT message);
    void FillPosition(const Stream& s, MMTIME* time) const;
    MMRESULT VolumeDevice(HWAVEOUT handle, UINT* device) const;
    void StartTimer();
    void StopTimerWhenClosed();
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);

    CSimClock& m_clock;
    UINT m_nOutputs = 1;
    UINT m_nInputs = 1;
    bool (*m_accepts)(const WAVEFORMATEX&);
    UINT m_positionType = TIME_SAMPLES;
    bool m_volumeSupported = true;
    std::vector<unsigned char> m_source;
    size_t m_sourceAt = 0;
    Stream m_out;
    Stream m_in;
    std::vector<unsigned char> m_played;
    std::map<UINT, DWORD> m_volume;
    uint64_t m_lastPump;
    UINT_PTR m_timer = 0;
};

class CSimMciPort : public CMciPort, public CSimFailures
{
public:
    explicit CSimMciPort(CSimClock& clock);

    // The disc in the CD drive: track lengths in seconds (empty = no disc); whether a CD drive,
    // a sequencer and volume controls exist.
    void SetDisc(const std::vector<uint32_t>& trackSeconds) { m_disc = trackSeconds; }
    void SetCdDrivePresent(bool present) { m_cdPresent = present; }
    void SetSequencerPresent(bool present) { m_seqPresent = present; }
    void SetVolumeDevices(bool cdAux, bool midiOut) { m_auxVolume = cdAux; m_midiVolume = midiOut; }
    DWORD AuxVolume() const { return m_auxVolumeValue; }
    DWORD MidiVolume() const { return m_midiVolumeValue; }
    // Number of devices open now, and the last play command's range (tests).
    size_t OpenCount() const { return m_devices.size(); }
    DWORD LastPlayFlags() const { return m_lastPlayFlags; }
    DWORD LastPlayFrom() const { return m_lastPlayFrom; }
    DWORD LastPlayTo() const { return m_lastPlayTo; }

    MCIERROR Open(DWORD typeNumber, const char* element, MCIDEVICEID* id) override;
    MCIERROR Close(MCIDEVICEID id, bool wait) override;
    MCIERROR SetTimeFormat(MCIDEVICEID id, DWORD format) override;
    MCIERROR Status(MCIDEVICEID id, DWORD item, DWORD track, DWORD_PTR* value) override;
    MCIERROR Play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to) override;
    MCIERROR Pause(MCIDEVICEID id) override;
    MCIERROR Resume(MCIDEVICEID id) override;
    MCIERROR Stop(MCIDEVICEID id) override;
    MCIERROR Seek(MCIDEVICEID id, DWORD to) override;
    MCIERROR GetDevCaps(MCIDEVICEID id, DWORD item, DWORD_PTR* value) override;
    bool GetErrorString(MCIERROR error, char* buffer, UINT size) override;

    UINT AuxGetNumDevs() override { return 1; }
    MMRESULT AuxGetDevCaps(UINT device, AUXCAPSA* caps) override;
    MMRESULT AuxGetVolume(UINT device, DWORD* volume) override;
    MMRESULT AuxSetVolume(UINT device, DWORD volume) override;
    UINT MidiOutGetNumDevs() override { return 1; }
    MMRESULT MidiOutGetDevCaps(UINT device, MIDIOUTCAPSA* caps) override;
    MMRESULT MidiOutGetVolume(UINT device, DWORD* volume) override;
    MMRESULT MidiOutSetVolume(UINT device, DWORD volume) override;

private:
    enum Mode { MODE_STOPPED, MODE_PLAYING, MODE_PAUSED };
    struct Device
    {
        DWORD type = 0;
        DWORD timeFormat = MCI_FORMAT_MILLISECONDS;
        uint64_t length = 0;    // milliseconds (the disc or the MIDI file)
        Mode mode = MODE_STOPPED;
        uint64_t position = 0;  // milliseconds, when not playing
        uint64_t playStart = 0; // clock time of the play, and where it started and ends
        uint64_t playFrom = 0;
        uint64_t playTo = 0;
    };

    Device* Find(MCIDEVICEID id);
    uint64_t PositionOf(Device& d);
    uint64_t TrackStart(uint32_t track) const;  // milliseconds, track 1 at 0
    bool DecodeTime(const Device& d, DWORD value, uint64_t* ms) const;
    uint32_t TrackAt(uint64_t ms) const;
    static MMRESULT Volume(UINT device, DWORD& value, DWORD* get, const DWORD* set);

    CSimClock& m_clock;
    std::vector<uint32_t> m_disc;
    bool m_cdPresent = true;
    bool m_seqPresent = true;
    bool m_auxVolume = true;
    bool m_midiVolume = true;
    DWORD m_auxVolumeValue = 0xFFFFFFFF;
    DWORD m_midiVolumeValue = 0xFFFFFFFF;
    std::map<MCIDEVICEID, Device> m_devices;
    MCIDEVICEID m_nextId = 1;
    DWORD m_lastPlayFlags = 0;
    DWORD m_lastPlayFrom = 0;
    DWORD m_lastPlayTo = 0;
};
