// The voice modem's audio paths over the voice engine: open, play, record, stop and the
// queries of one voice device, the length of a wave file, and the device capabilities that
// the fax/telephony engine reports.
#include "audiodev.h"

#include <afxwin.h>
#include <mmsystem.h>
#include <vlfapi32.h>
#include <vlmaud.h>
#include <vlvox32.h>

#include <stdlib.h>
#include <string.h>

CAudio::~CAudio()
{
}

int CAudio::IsFormatSupported(void*, int*)
{
    return 0;
}

int CAudio::GetSupportedFormat(void*, void*, unsigned short)
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// CModemAudio

namespace {

// The device bits of one audio type in the engine's voice capability block.
bool CapabilityBits(unsigned int type, uint32_t* playBit, uint32_t* recordBit)
{
    switch (type) {
    case AUDIO_TYPE_MODEM: *playBit = VOICE_DEV_MODEM_SPEAKER; *recordBit = VOICE_DEV_MODEM_MIC; return true;
    case AUDIO_TYPE_HANDSET: *playBit = *recordBit = VOICE_DEV_HANDSET; return true;
    case AUDIO_TYPE_PHONE_LINE: *playBit = *recordBit = VOICE_DEV_LINE; return true;
    case AUDIO_TYPE_LINE_SPEAKER: *playBit = *recordBit = VOICE_DEV_LINE_SPEAKER; return true;
    case AUDIO_TYPE_MODEM_HEADSET: *playBit = *recordBit = VOICE_DEV_HEADSET; return true;
    }
    return false;
}

// The parts of a RIFF wave file that give its length.
struct WaveLength
{
    PCMWAVEFORMAT pcm;
    uint32_t dataBytes;
};

// Finds the WAVE form, its "fmt " chunk (the format header proper; a chunk without the sample
// size leaves it 0, and the extra bytes of other formats are skipped) and its "data" chunk.
bool ReadWaveChunks(HMMIO file, WaveLength* out)
{
    MMCKINFO riff = {};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return false;
    MMCKINFO chunk = {};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        chunk.cksize < sizeof(WAVEFORMAT))
        return false;
    LONG want = LONG(chunk.cksize < sizeof out->pcm ? chunk.cksize : sizeof out->pcm);
    memset(&out->pcm, 0, sizeof out->pcm);
    if (mmioRead(file, reinterpret_cast<HPSTR>(&out->pcm), want) != want ||
        mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR)
        return false;
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return false;
    out->dataBytes = chunk.cksize;
    return true;
}

// Reads the length-giving parts of a wave file through the multimedia file services.
bool ReadWaveLength(const char* path, WaveLength* out)
{
    if (!path || !path[0])
        return false;
    HMMIO file = mmioOpenA(const_cast<char*>(path), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return false;
    bool ok = ReadWaveChunks(file, out);
    mmioClose(file, 0);
    return ok;
}

} // namespace

CModemAudio::CModemAudio()
    : m_nActivity(ACTIVITY_IDLE), m_pRecordFormat(nullptr), m_nOpenCode(NO_DEVICE)
{
}

CModemAudio::~CModemAudio()
{
    CModemAudio::Stop();
    // A device left open is closed; the modem's microphone closes with the modem's code, as
    // the modem's own Close does. An object that opened nothing (one made for a query) leaves
    // the engine's devices alone.
    if (m_nOpenCode != NO_DEVICE)
        ModemClose(m_nOpenCode == VOICE_DEV_MODEM_MIC ? VOICE_DEV_MODEM_SPEAKER : m_nOpenCode);
}

void CModemAudio::FreeRecordFormat()
{
    free(m_pRecordFormat);
    m_pRecordFormat = nullptr;
}

int CModemAudio::ModemOpen(unsigned long code)
{
    CWaitCursor wait;
    if (VoxOpenDevice(uint32_t(code)) != 0)
        return AUDIO_ERR_OPEN;
    m_nOpenCode = uint32_t(code);
    return AUDIO_OK;
}

int CModemAudio::ModemClose(unsigned long code)
{
    CWaitCursor wait;
    if (VoxCloseDevice(uint32_t(code)) != 0)
        return AUDIO_ERR_CLOSE;
    m_nOpenCode = NO_DEVICE;
    return AUDIO_OK;
}

int CModemAudio::ModemPlay(const char* path, unsigned int code, unsigned long start)
{
    CWaitCursor wait;
    if (VoxPlayFile(code, path, uint32_t(start)) != 0)
        return AUDIO_ERR_PLAY;
    m_nActivity = ACTIVITY_PLAYING;
    return AUDIO_OK;
}

// Records in the engine's last record format; the start position is not the engine's concern.
int CModemAudio::ModemRecord(const char* path, unsigned int code, unsigned long)
{
    CWaitCursor wait;
    int32_t count = VoxGetRecordFormatCount();
    if (count <= 0)
        return AUDIO_ERR_RECORD;
    int32_t size = VoxGetRecordFormat(count - 1, nullptr, 0);
    if (size <= 0)
        return AUDIO_ERR_RECORD;
    FreeRecordFormat();
    m_pRecordFormat = malloc(size_t(size));
    if (!m_pRecordFormat)
        return AUDIO_ERR_RECORD;
    VoxGetRecordFormat(count - 1, m_pRecordFormat, uint32_t(size));
    if (RecordFile(code, path, m_pRecordFormat, uint32_t(size)) != 0) {
        FreeRecordFormat();
        return AUDIO_ERR_RECORD;
    }
    m_nActivity = ACTIVITY_RECORDING;
    return AUDIO_OK;
}

int CModemAudio::PlayItem(const AUDIO_ITEM_DATA* item, unsigned int code)
{
    return item ? ModemPlay(item->pszPath, code, item->dwStart) : AUDIO_ERR_BAD_ARGUMENT;
}

int CModemAudio::RecordItem(const AUDIO_ITEM_DATA* item, unsigned int code)
{
    return item ? ModemRecord(item->pszPath, code, item->dwStart) : AUDIO_ERR_BAD_ARGUMENT;
}

int CModemAudio::OpenRecord(void*)
{
    return ModemOpen(VOICE_DEV_MODEM_MIC);
}

int CModemAudio::OpenPlay(void*)
{
    return ModemOpen(VOICE_DEV_MODEM_SPEAKER);
}

int CModemAudio::Close()
{
    return ModemClose(VOICE_DEV_MODEM_SPEAKER);
}

int CModemAudio::Play(AUDIO_ITEM_DATA* item)
{
    return PlayItem(item, VOICE_DEV_MODEM_SPEAKER);
}

int CModemAudio::Record(AUDIO_ITEM_DATA* item)
{
    return RecordItem(item, VOICE_DEV_MODEM_MIC);
}

int CModemAudio::Stop()
{
    CWaitCursor wait;
    int32_t stopped = 0;
    if (m_nActivity != ACTIVITY_IDLE)
        stopped = VoxStop();
    FreeRecordFormat();
    m_nActivity = ACTIVITY_IDLE;
    return stopped != 0 ? AUDIO_ERR_STOP : AUDIO_OK;
}

int CModemAudio::Pause()
{
    CWaitCursor wait;
    return VoxPause();
}

int CModemAudio::Resume()
{
    CWaitCursor wait;
    return VoxResume();
}

int CModemAudio::GetStatus(int* out)
{
    if (!out)
        return 0;
    uint32_t operation = 0, state = 0, extra = 0;
    int32_t answered = VoxGetAudioState(&operation, &state, &extra);
    if (operation == VOX_OP_RECORD && state != 0)
        *out = ACTIVITY_RECORDING;
    else if (operation == VOX_OP_PLAY && state != 0)
        *out = ACTIVITY_PLAYING;
    else
        *out = ACTIVITY_IDLE;
    return answered;
}

int CModemAudio::GetPosition(unsigned long* out)
{
    if (!out)
        return 0;
    *out = VoxGetPosition();
    return 1;
}

int CModemAudio::SetPosition(unsigned long position)
{
    return VoxSetPosition(uint32_t(position));
}

int CModemAudio::GetVolume(unsigned long*)
{
    return 0;
}

int CModemAudio::SetVolume(unsigned long)
{
    return 0;
}

int CModemAudio::GetDuration(AUDIO_ITEM_DATA* item, unsigned long* out)
{
    if (!out)
        return 0;
    *out = 0;
    CWaitCursor wait;
    if (m_nActivity == ACTIVITY_RECORDING) {
        *out = VoxGetPosition();
        return 1;
    }
    WaveLength wave = {};
    if (!item || !ReadWaveLength(item->pszPath, &wave))
        return 0;
    const WAVEFORMAT& f = wave.pcm.wf;
    // Bytes a second from the sample layout; 64-bit so that long recordings do not overflow.
    uint64_t bytesPerSecond = uint64_t(f.nChannels) * wave.pcm.wBitsPerSample * f.nSamplesPerSec / 8;
    uint64_t data = wave.dataBytes;
    if (f.wFormatTag == WAVE_FORMAT_PCM) {
        if (bytesPerSecond == 0)
            return 0;
        *out = (unsigned long)(data * 1000 / bytesPerSecond);
        return 1;
    }
    // Compressed formats: their average byte rate when the sample layout gives none.
    if (bytesPerSecond != 0)
        *out = (unsigned long)(data * 1000 / bytesPerSecond);
    else if (f.nAvgBytesPerSec != 0 && data != 0)
        *out = (unsigned long)(data * 1000 / f.nAvgBytesPerSec);
    return 1;
}

int CModemAudio::IsFormatSupported(void* format, int* out)
{
    if (!format || !out)
        return 0;
    *out = 0;
    if (IsBadReadPtr(format, AUDIO_WAVE_FORMAT_SIZE))
        return 0;
    const WAVEFORMATEX* f = static_cast<const WAVEFORMATEX*>(format);
    UINT size = AUDIO_WAVE_FORMAT_SIZE + (f->wFormatTag == WAVE_FORMAT_PCM ? 0 : f->cbSize);
    if (IsBadReadPtr(format, size))
        return 0;
    if (VoxFormatSupported(format, size) != 0 && VoxFormatAccepted(format, size) != 0)
        *out = 1;
    return 1;
}

// The engine's last record format, whatever format is desired.
int CModemAudio::GetSupportedFormat(void*, void* buffer, unsigned short size)
{
    if (!buffer)
        return 0;
    int32_t count = VoxGetRecordFormatCount();
    if (count <= 0 || VoxGetRecordFormat(count - 1, nullptr, 0) != int32_t(size) ||
        IsBadWritePtr(buffer, size))
        return 0;
    return VoxGetRecordFormat(count - 1, buffer, size);
}

int CModemAudio::GetCapability(unsigned int type, unsigned int kind, int* out)
{
    if (!out)
        return 0;
    *out = 0;
    uint32_t playBit = 0, recordBit = 0;
    if (!CapabilityBits(type, &playBit, &recordBit))
        return 0;
    CWaitCursor wait;
    FAPI_VOICE_CAPS caps;
    memset(&caps, 0, sizeof caps);
    VapiGetCapabilities(&caps, sizeof caps);
    switch (kind) {
    case AUDIO_CAPABILITY_PLAY: *out = (caps.PlayDevices >> playBit) & 1; return 1;
    case AUDIO_CAPABILITY_RECORD: *out = (caps.RecordDevices >> recordBit) & 1; return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The devices on one code of their own: open for either direction, play, record and close on
// that code.

#define VL_SINGLE_CODE_AUDIO(Class, code)                                      \
    int Class::OpenRecord(void*) { return ModemOpen(code); }                   \
    int Class::OpenPlay(void*) { return ModemOpen(code); }                     \
    int Class::Close() { return ModemClose(code); }                            \
    int Class::Play(AUDIO_ITEM_DATA* item) { return PlayItem(item, code); }    \
    int Class::Record(AUDIO_ITEM_DATA* item) { return RecordItem(item, code); }

VL_SINGLE_CODE_AUDIO(CHandSetAudio, VOICE_DEV_HANDSET)
VL_SINGLE_CODE_AUDIO(CPhoneLineAudio, VOICE_DEV_LINE)
VL_SINGLE_CODE_AUDIO(CLineSpeakerAudio, VOICE_DEV_LINE_SPEAKER)
VL_SINGLE_CODE_AUDIO(CModemHeadSetAudio, VOICE_DEV_HEADSET)

#undef VL_SINGLE_CODE_AUDIO

// The engine's state 2 means that it waits for the user at the handset.
int CHandSetAudio::GetPromptType()
{
    uint32_t operation = 0, state = 0, extra = 0;
    if (VoxGetAudioState(&operation, &state, &extra) == 0 || state != 2)
        return 0;
    if (operation == VOX_OP_PLAY)
        return 1;
    if (operation == VOX_OP_RECORD)
        return 2;
    return 0;
}
