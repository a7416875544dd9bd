// Device kinds 1 and 2: the MIDI sequencer and CD audio, driven by MCI command messages on one
// device instance opened by type. Neither records.
#pragma once

#include "mediadev.h"
#include "mmports.h"

// What both MCI devices share: the device id, the last MCI error and its text, the playing and
// paused flags, and closing after a failure so that the error text tells the first failure.
class CMciMediaDevice : public CMediaDevice
{
public:
    explicit CMciMediaDevice(CMciPort& mci, uint32_t type);

    int GetCapability(uint32_t device, uint32_t index, int32_t* out) override;
    int OpenRecord(uint32_t, const AUDIO_ARG*) override { return AUDIO_ERR_OPEN; }
    int Record(const CAudioItem*) override { return AUDIO_ERR_CANNOT_RECORD; }
    // CD volume on the auxiliary devices of CD-audio technology, MIDI volume on the MIDI
    // outputs; neither touches the last MCI error.
    int GetVolume(uint32_t selector, uint32_t* out) override;
    int SetVolume(uint32_t selector, uint32_t volume) override;
    uint16_t GetLastError() override { return uint16_t(m_nLastError); }
    int GetErrorString(char* buffer) override;

    MCIDEVICEID GetDeviceId() const { return m_nDeviceId; }
    bool IsPlaying() const { return m_bPlaying != 0; }
    bool IsPaused() const { return m_bPaused != 0; }

protected:
    bool Note(MCIERROR result);  // stores the result as the last error; true on success
    void CloseAfterFailure();
    // The first device of the volume service (auxiliary devices of CD-audio technology, or
    // MIDI outputs) that the selector admits and that controls volume; -1 when none.
    int FindAuxVolumeDevice(uint32_t selector, bool midi);

    CMciPort& m_mci;
    uint32_t m_nType;
    MCIDEVICEID m_nDeviceId;
    char m_szError[AUDIO_ERROR_TEXT_SIZE];
    MCIERROR m_nLastError;
    int32_t m_bPlaying;
    int32_t m_bPaused;
};

class CCDAudioDevice : public CMciMediaDevice
{
public:
    explicit CCDAudioDevice(CMciPort& mci);
    ~CCDAudioDevice() override;

    int GetDuration(const CAudioItem* item, uint32_t* out) override;
    int OpenPlay(uint32_t device, const AUDIO_ARG* args) override;
    int Close() override;
    int Play(const CAudioItem* item) override;
    int Pause() override;
    int Resume() override;
    int Stop() override;
    int GetActivity(int32_t* out) override;
    int GetPosition(uint32_t* out) override;
    int SetPosition(uint32_t position) override;

    uint32_t GetTrackCount() const { return m_nTracks; }

private:
    uint32_t m_nTracks;
};

class CMidiDevice : public CMciMediaDevice
{
public:
    explicit CMidiDevice(CMciPort& mci);
    ~CMidiDevice() override;

    int GetDuration(const CAudioItem* item, uint32_t* out) override;
    int OpenPlay(uint32_t device, const AUDIO_ARG* args) override;
    int Close() override;
    int Play(const CAudioItem* item) override;
    int Pause() override;
    int Resume() override;
    int Stop() override;
    int GetActivity(int32_t* out) override;
    int GetPosition(uint32_t* out) override;
    int SetPosition(uint32_t position) override;

    uint32_t GetDeviceNumber() const { return m_nDevice; }
    uint32_t GetLength() const { return m_nLength; }

private:
    uint32_t m_nDevice;
    uint32_t m_nLength;
};

// CD positions: track * 10000 + minutes * 100 + seconds, and the MCI forms they map to.
inline DWORD MakeTmsf(uint32_t track, uint32_t minutes, uint32_t seconds)
{
    return (track & 0xFF) | (minutes & 0xFF) << 8 | (seconds & 0xFF) << 16;
}
