// CAudioAPIManager: one front that plays, records and measures sound on every audio path:
// the sound card, MIDI files and CD audio through the multimedia audio library VLMAUD32, and
// the voice modem's speaker and microphone, handset, phone line, line speaker and headset
// through the CAudio objects of audiodev.h.
//
// Device types: AUDIO_TYPE_... of audiodev.h (0 to 2 multimedia, 16 to 20 modem paths). Every
// operation answers 1 for success and 0 for failure unless said otherwise; nothing is thrown.
// At most one device is open per manager; managers share the library's one device per
// multimedia kind.
#pragma once

#include "audiodev.h"
#include "cextver.h"

#include <vlmaud.h>

class CEXT_API CAudioAPIManager
{
public:
    CAudioAPIManager();
    // Deletes the modem device object, if any, without closing anything else.
    ~CAudioAPIManager();

    CAudioAPIManager(const CAudioAPIManager&) = delete;
    CAudioAPIManager& operator=(const CAudioAPIManager&) = delete;

    // direction nonzero = for playing, 0 = for recording. device: the sound card's device
    // number (-1, or any number not below the device count, is the wave mapper; ignored for
    // the other types). format: the wave format block for the sound card (required to record).
    int Open(int type, int direction, unsigned int device, void* format);
    int Close();

    int Play(AUDIO_ITEM_DATA* item);
    int Record(AUDIO_ITEM_DATA* item);
    int Pause();
    int Resume();
    int Stop();

    // 0 idle, 1 playing, 2 recording.
    int GetActivity(int* out);
    // Units as for the item's start; CD audio track * 10000 + minutes * 100 + seconds.
    int GetPosition(unsigned long* out);
    int SetPosition(unsigned long position);
    // selector -1 = any device; 32-bit stereo volume. The modem paths have no volume.
    int GetVolume(unsigned int selector, unsigned long* out);
    int SetVolume(unsigned int selector, unsigned long volume);

    // capability AUDIO_CAPABILITY_PLAY or _RECORD (for the multimedia types the library's
    // other capability indexes too). Works while nothing is open.
    int GetCapability(int type, unsigned int device, unsigned int capability, int* out);
    // The library answers for the sound card whether or not the machine has one: a machine
    // without a wave output device cannot play through it. How many wave output devices the
    // library plays on: the machine's (waveOutGetNumDevs), or its one simulated sound card
    // when VLMAUD_DEVICES is "sim", unless another counter was given (a test's machine
    // without a sound card). SetWaveOutputCounter returns the counter it replaces.
    typedef unsigned int(__stdcall* WaveOutputCounter)();
    static unsigned int WaveOutputDevices();
    static WaveOutputCounter SetWaveOutputCounter(WaveOutputCounter counter);
    // Milliseconds (CD audio as the library reports it).
    int GetDuration(int type, AUDIO_ITEM_DATA* item, unsigned long* out);
    // 1 when the device of that type can take the wave format block.
    int IsFormatSupported(int type, void* format);
    // Size and contents of the wave format block of the item's file.
    int GetFileFormatSize(int type, AUDIO_ITEM_DATA* item, unsigned short* out);
    int GetFileFormat(int type, AUDIO_ITEM_DATA* item, void* buffer, unsigned short size);
    // A format the device of that type can use, into the buffer.
    int GetSupportedFormat(int type, void* buffer, unsigned short size);

    // 0, 1 or 2 as CHandSetAudio::GetPromptType while the handset is open, else 0.
    int GetHandSetPromptType();
    // The system's text of the last multimedia error into a 512-byte buffer; 0 when there is
    // none, and for the modem paths.
    int GetErrorString(char* buffer);

private:
    static int IsMultimediaDevice(int type);
    static CAudio* CreateAudioDevice(int type);
    // The open device object, or a new one of that type for one query (*temporary set).
    CAudio* QueryDevice(int type, bool* temporary);
    int ControlMultimedia(int operation, const AUDIO_ITEM_DATA* item);
    // A device command on the open device: the library's operation or the object's command.
    int ItemCommand(int operation, int (CAudio::*command)(AUDIO_ITEM_DATA*), AUDIO_ITEM_DATA* item);
    int DeviceCommand(int operation, int (CAudio::*command)());
    int QueryStatus(int type, int operation, AUDIO_ARG arg1, AUDIO_ARG arg2, unsigned long* out);
    int QueryFormat(int kind, int operation, const AUDIO_ITEM_DATA* item, AUDIO_ARG arg1);

    AUDIO_REQUEST m_openRequest;     // device type, device number, direction, format
    AUDIO_REQUEST m_controlRequest;  // device type, operation, item
    AUDIO_REQUEST m_statusRequest;   // device type, operation, argument 1, argument 2
    uint32_t m_dwStatusResult;
    AUDIO_REQUEST m_formatRequest;   // device type, operation, argument words
    AUDIO_FORMAT_RESULT m_formatResult;
    CAudio* m_pDevice;               // the modem device object while one is open
    int32_t m_bOpen;
};
