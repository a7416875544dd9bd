// Device kind 0: plays RIFF wave files through the waveform output and records from the
// waveform input into RIFF wave files, streaming the file through at most five 32 KB buffers
// that the multimedia system hands back by messages posted to a hidden window.
#pragma once

#include "mediadev.h"
#include "mmports.h"
#include "riffwave.h"

#include <afxcoll.h>

class CWaveDevice : public CMediaDevice
{
public:
    enum { BUFFER_COUNT = 5, BUFFER_SIZE = 0x8000, CANDIDATE_COUNT = 16 };

    CWaveDevice(CWavePort& wave, CMciPort& mci);
    ~CWaveDevice() override;

    int GetCapability(uint32_t device, uint32_t index, int32_t* out) override;
    int GetDuration(const CAudioItem* item, uint32_t* out) override;
    int IsFormatSupported(const void* format, int32_t* out) override;
    int GetSupportedFormat(const void* desired, void* buffer, uint16_t size) override;
    int OpenRecord(uint32_t device, const AUDIO_ARG* args) override;
    int OpenPlay(uint32_t device, const AUDIO_ARG* args) override;
    int Close() override;
    int Play(const CAudioItem* item) override;
    int Record(const CAudioItem* item) override;
    int Pause() override;
    int Resume() override;
    int Stop() override;
    int GetActivity(int32_t* out) override;
    int GetPosition(uint32_t* out) override;
    int SetPosition(uint32_t position) override;
    int GetVolume(uint32_t selector, uint32_t* out) override;
    int SetVolume(uint32_t selector, uint32_t volume) override;
    uint16_t GetLastError() override;
    int GetErrorString(char* buffer) override;

    // Size and contents of a file's format block (GetAudioFormatInfo codes 0 and 1).
    int GetFileFormatSize(const char* path, uint16_t* size);
    int GetFileFormat(const char* path, void* buffer, uint16_t size);

    // The candidate formats, in order of preference.
    static const WAVE_FORMAT_HEADER& Candidate(int index);

    HWND GetMessageWindow() const { return m_hWnd; }
    int GetQueuedCount() const { return m_nQueued; }
    const CWaveFile& GetFile() const { return m_file; }

private:
    struct Buffer
    {
        HGLOBAL hHeader;
        HGLOBAL hData;
        WAVEHDR* pHeader;
    };

    enum { STATE_IDLE = AUDIO_IDLE, STATE_PLAYING = AUDIO_PLAYING, STATE_RECORDING = AUDIO_RECORDING };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnOutputDone(WAVEHDR* header);
    void OnInputData(WAVEHDR* header);

    int Open(bool play, uint32_t device, const AUDIO_ARG* args);
    // Refusals common to Play and Record: missing item, busy, never opened.
    int CheckStart(const CAudioItem* item) const;
    bool CreateMessageWindow();
    void DestroyMessageWindow();
    int ReadFormatOfFile(const char* path, void* buffer, uint16_t size, bool sizeOnly);
    bool Note(MMRESULT result);  // stores the result as the last error; true on success
    Buffer* AllocBuffer();
    static void FreeBuffer(Buffer* buffer);
    void FreeBuffers();
    bool IsListed(const WAVEHDR* header);
    void UnprepareAll(bool output);
    void RemoveMessages(UINT message, bool dispatch);
    bool QueueOutput(Buffer* buffer);
    void Release();
    const WAVEFORMATEX* Format() const { return reinterpret_cast<const WAVEFORMATEX*>(m_pFormat); }
    uint32_t FileDuration();
    // The open file's format block is the device's own.
    bool FileHasDeviceFormat();
    // The first output the selector admits (-1 admits any) that controls volume; -1 when none.
    int FindVolumeDevice(uint32_t selector);

    CWavePort& m_wave;
    CMciPort& m_mci;
    uint32_t m_nDevice;
    HWAVEIN m_hIn;
    HWAVEOUT m_hOut;
    char m_szError[AUDIO_ERROR_TEXT_SIZE];
    MMRESULT m_nLastError;
    HWND m_hWnd;
    ATOM m_atomClass;
    CWaveFile m_file;
    unsigned char* m_pFormat;
    uint32_t m_nFormatSize;
    CPtrList m_buffers;
    int32_t m_nQueued;
    int32_t m_nState;
    int32_t m_bPaused;
    uint32_t m_nStartOffset;
};
