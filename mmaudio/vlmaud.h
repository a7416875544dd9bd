// The multimedia audio library VLMAUD32: plays and records wave files on the sound card,
// plays MIDI files through the sequencer and tracks of an audio CD.
//
// Eight plain C functions, caller-cleans, exported under their own names. Every call names a
// device kind; the library forwards it to the one device object it keeps for that kind.
// Device commands answer 0 for success or one of the AUDIO_ERR_ codes; queries answer 1 when
// answered and 0 when not. The request records belong to the caller and are only read.
//
// The header compiles in every tree (no <windows.h>): the records are made of fixed-width
// words. In the 32-bit library every word is 32 bits; argument words are pointer-wide so that
// the 64-bit build can carry a path or a buffer in them. The library reads only the words an
// operation needs, so shorter request records (four words for open and status) may be passed.
//
// Link the target VLMAUD32. On a machine without a sound card, CD drive or MIDI synthesizer,
// the environment variable VLMAUD_DEVICES=sim (read when the library is loaded) puts simulated
// devices in their place: playback and recording run at the format's rate on the caller's
// message loop, a CD of twelve tracks sits in the drive, MIDI files play for their length;
// VLMAUD_SIM_SPEED=n makes their time run n times faster.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(_VLMAUD_BUILD_DLL)
#    define MMAUD_API __declspec(dllexport)
#  else
#    define MMAUD_API __declspec(dllimport)
#  endif
#else
#  define MMAUD_API
#endif

// Device kinds: the first word of every request.
enum
{
    AUDIO_KIND_WAVE = 0,  // waveform audio on the sound card
    AUDIO_KIND_MIDI = 1,  // MIDI sequencer
    AUDIO_KIND_CD = 2,    // CD audio
    AUDIO_KIND_COUNT = 3
};

// Operation codes of ControlAudio.
enum
{
    AUDIO_CTL_PLAY = 0,
    AUDIO_CTL_PAUSE = 1,
    AUDIO_CTL_RESUME = 2,
    AUDIO_CTL_STOP = 3,
    AUDIO_CTL_RECORD = 4
};

// Operation codes of GetAudioStatus and SetAudioStatus.
enum
{
    AUDIO_STATUS_ACTIVITY = 0,      // get: 0 idle, 1 playing, 2 recording
    AUDIO_STATUS_POSITION = 1,      // get
    AUDIO_STATUS_SET_POSITION = 2,  // set: argument 2 = position
    AUDIO_STATUS_VOLUME = 3,        // get: argument 1 = device selector
    AUDIO_STATUS_SET_VOLUME = 4,    // set: argument 1 = device selector, argument 2 = volume
    AUDIO_STATUS_CAPABILITY = 5     // get: argument 1 = device number, argument 2 = index
};

// Operation codes of GetAudioFormatInfo.
enum
{
    AUDIO_FMT_SIZE = 0,       // argument 1 = file path; result = size of its format block
    AUDIO_FMT_READ = 1,       // argument 1 = file path; result block carries size and buffer
    AUDIO_FMT_SUPPORTED = 2,  // argument 1 = desired format or null; 18-byte buffer
    AUDIO_FMT_CAN_PLAY = 3,   // argument 1 = format block; result = 1 when the card plays it
    AUDIO_FMT_DURATION = 4    // arguments = the item; result = its duration
};

// Capability indexes of AUDIO_STATUS_CAPABILITY.
enum
{
    AUDIO_CAP_CAN_EJECT = 0,
    AUDIO_CAP_CAN_PLAY = 1,
    AUDIO_CAP_CAN_RECORD = 2,
    AUDIO_CAP_CAN_SAVE = 3,
    AUDIO_CAP_COMPOUND = 4,
    AUDIO_CAP_HAS_AUDIO = 5,
    AUDIO_CAP_HAS_VIDEO = 6,
    AUDIO_CAP_USES_FILES = 7
};

// Result codes of OpenAudio, ControlAudio and CloseAudio (0 is success).
enum
{
    AUDIO_OK = 0,
    AUDIO_ERR_OPEN = 2,          // device, file or format could not be opened or read
    AUDIO_ERR_ALREADY_OPEN = 3,  // already open in that direction (callers treat it as success)
    AUDIO_ERR_NOT_OPEN = 4,
    AUDIO_ERR_ALREADY_PAUSED = 5,
    AUDIO_ERR_PLAY = 6,          // play or resume failed
    AUDIO_ERR_PAUSE = 7,
    AUDIO_ERR_NOT_PAUSED = 8,
    AUDIO_ERR_STOP = 9,
    AUDIO_ERR_IDLE = 10,         // nothing is playing or recording
    AUDIO_ERR_CLOSE = 11,
    AUDIO_ERR_BUSY = 12,         // a play or record already runs on that device
    AUDIO_ERR_RECORD = 13,
    AUDIO_ERR_CANNOT_RECORD = 14,
    AUDIO_ERR_CD_SETUP = 15,
    AUDIO_ERR_BAD_ARGUMENT = 16
};

// The device's activity as GetAudioStatus reports it.
enum
{
    AUDIO_IDLE = 0,
    AUDIO_PLAYING = 1,
    AUDIO_RECORDING = 2
};

// Size of the buffer GetAudioErrorString fills.
enum { AUDIO_ERROR_TEXT_SIZE = 512 };

// Size of the wave format header (the format block of PCM).
enum { AUDIO_WAVE_FORMAT_SIZE = 18 };

// One argument word of a request.
typedef uintptr_t AUDIO_ARG;

// The request record. For OpenAudio nOperation holds the device number; for play and record
// the four argument words are an AUDIO_ITEM_DATA: path, start, track, end track.
typedef struct AUDIO_REQUEST
{
    int32_t nKind;
    int32_t nOperation;
    AUDIO_ARG arg[4];
} AUDIO_REQUEST;

// The result block of GetAudioFormatInfo: the first word receives a size or a result, or
// carries a buffer size in its low 16 bits; the second carries a buffer pointer.
typedef struct AUDIO_FORMAT_RESULT
{
    uint32_t dwValue;
    void* pBuffer;
} AUDIO_FORMAT_RESULT;

#if defined(_WIN32) && !defined(_WIN64)
// In the 32-bit library the records are runs of 32-bit words.
static_assert(sizeof(AUDIO_REQUEST) == 24, "AUDIO_REQUEST is six 32-bit words");
static_assert(offsetof(AUDIO_REQUEST, arg) == 8, "arguments start at word 3");
static_assert(sizeof(AUDIO_FORMAT_RESULT) == 8, "the result block is two 32-bit words");
static_assert(offsetof(AUDIO_FORMAT_RESULT, pBuffer) == 4, "the buffer is the second word");
#endif

#ifdef __cplusplus
extern "C" {
#endif

MMAUD_API int OpenAudio(const AUDIO_REQUEST* request);
MMAUD_API int ControlAudio(const AUDIO_REQUEST* request);
MMAUD_API int CloseAudio(int kind);
MMAUD_API int GetAudioStatus(const AUDIO_REQUEST* request, uint32_t* out);
MMAUD_API int SetAudioStatus(const AUDIO_REQUEST* request);
MMAUD_API int GetAudioFormatInfo(const AUDIO_REQUEST* request, AUDIO_FORMAT_RESULT* result);
MMAUD_API uint16_t GetAudioError(int kind);
MMAUD_API int GetAudioErrorString(int kind, char* buffer);

#ifdef __cplusplus
}
#endif
