// The exported functions of the audio library: each reads the device kind and the operation
// code of the request and calls the matching operation of that kind's device object.
#include "mmports.h"
#include "simports.h"
#include "wavedev.h"
#include "mcidev.h"

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// The ports: the multimedia services, or the simulated devices when VLMAUD_DEVICES is "sim"
// (VLMAUD_SIM_SPEED, a whole number, makes simulated time run that many times faster).

namespace {

// Owns both ports. The clock is declared before them and is built first, because the simulated
// ports are constructed from it; the destructor deletes the ports while the clock still exists.
struct LibraryPorts
{
    CSimClock clock;
    CWavePort* wave;
    CMciPort* mci;

    static bool Simulated()
    {
        // GetEnvironmentVariableA returns 0 for an unset variable and the needed size when the
        // buffer is too small, so the range test on n accepts just a complete value. Case does not
        // matter: "SIM" works too.
        char v[16] = "";
        DWORD n = GetEnvironmentVariableA("VLMAUD_DEVICES", v, sizeof v);
        return n > 0 && n < sizeof v && _stricmp(v, "sim") == 0;
    }
    static uint32_t Speed()
    {
        char v[16] = "";
        DWORD n = GetEnvironmentVariableA("VLMAUD_SIM_SPEED", v, sizeof v);
        // Speeds from 1 to 999 are taken; text that is no number, zero, a negative number or 1000
        // gives normal speed, 1.
        long speed = n > 0 && n < sizeof v ? std::strtol(v, nullptr, 10) : 1;
        return speed > 0 && speed < 1000 ? uint32_t(speed) : 1;
    }

    LibraryPorts() : clock(false, Speed())
    {
        if (Simulated()) {
            wave = new CSimWavePort(clock);
            mci = new CSimMciPort(clock);
        } else {
            wave = CreateWinmmWavePort();
            mci = CreateWinmmMciPort();
        }
    }
    ~LibraryPorts()
    {
        delete wave;
        delete mci;
    }
};

// The static is built at the first call, so code running in another file's static initialization
// can already ask for a port.
LibraryPorts& Ports()
{
    static LibraryPorts ports;
    return ports;
}

// The three device objects, made when the library is loaded and destroyed when it is unloaded
// (before the ports they use).
struct LibraryDevices
{
    CWaveDevice wave;
    CMidiDevice midi;
    CCDAudioDevice cd;

    LibraryDevices()
        : wave(Ports().wave[0], Ports().mci[0]), midi(Ports().mci[0]), cd(Ports().mci[0])
    {
    }
};

LibraryDevices& Devices()
{
    static LibraryDevices devices;
    return devices;
}

// Made at load time, in this order: ports first, so that they outlive the devices.
const bool g_made = (Ports(), Devices(), true);

// Gives null for an unknown kind, which the exports turn into a result of 0. The object belongs to
// the static LibraryDevices, so callers must not delete it.
CMediaDevice* DeviceOf(int kind)
{
    switch (kind) {
    case AUDIO_KIND_WAVE: return &Devices().wave;
    case AUDIO_KIND_MIDI: return &Devices().midi;
    case AUDIO_KIND_CD: return &Devices().cd;
    }
    return nullptr;
}

} // namespace

CWavePort& LibraryWavePort()
{
    return *Ports().wave;
}

CMciPort& LibraryMciPort()
{
    return *Ports().mci;
}

// ---------------------------------------------------------------------------------------------
// Exports

extern "C" {

// Here nOperation holds the device number, not an operation code, and arg[0] gives the direction:
// nonzero opens for playing, 0 for recording. The whole argument array is passed on, so the device
// finds the format pointer in it.
MMAUD_API int OpenAudio(const AUDIO_REQUEST* request)
{
    CMediaDevice* device = request ? DeviceOf(request->nKind) : nullptr;
    if (!device)
        return 0;
    uint32_t number = uint32_t(request->nOperation);
    const AUDIO_ARG* args = &request->arg[0];
    return args[0] ? device->OpenPlay(number, args) : device->OpenRecord(number, args);
}

MMAUD_API int ControlAudio(const AUDIO_REQUEST* request)
{
    CMediaDevice* device = request ? DeviceOf(request->nKind) : nullptr;
    if (!device)
        return 0;
    // Built for every operation, though just play and record use it. It lives on the stack for
    // this one call, and pszPath still points at the caller's text.
    CAudioItem item = CAudioItem::FromArgs(request->arg);
    switch (request->nOperation) {
    case AUDIO_CTL_PLAY: return device->Play(&item);
    case AUDIO_CTL_PAUSE: return device->Pause();
    case AUDIO_CTL_RESUME: return device->Resume();
    case AUDIO_CTL_STOP: return device->Stop();
    case AUDIO_CTL_RECORD: return device->Record(&item);
    }
    return 0;
}

MMAUD_API int CloseAudio(int kind)
{
    CMediaDevice* device = DeviceOf(kind);
    return device ? device->Close() : 0;
}

// The answer is one 32-bit cell; activity and capability write it as a signed number, position and
// volume as unsigned. A null request, a null out, an unknown kind or an unknown operation gives 0
// without calling a device.
MMAUD_API int GetAudioStatus(const AUDIO_REQUEST* request, uint32_t* out)
{
    CMediaDevice* device = request ? DeviceOf(request->nKind) : nullptr;
    if (!device || !out)
        return 0;
    switch (request->nOperation) {
    case AUDIO_STATUS_ACTIVITY:
        return device->GetActivity(reinterpret_cast<int32_t*>(out));
    case AUDIO_STATUS_POSITION:
        return device->GetPosition(out);
    case AUDIO_STATUS_VOLUME:
        return device->GetVolume(uint32_t(request->arg[0]), out);
    case AUDIO_STATUS_CAPABILITY:
        return device->GetCapability(uint32_t(request->arg[0]), uint32_t(request->arg[1]),
                                     reinterpret_cast<int32_t*>(out));
    }
    return 0;
}

MMAUD_API int SetAudioStatus(const AUDIO_REQUEST* request)
{
    CMediaDevice* device = request ? DeviceOf(request->nKind) : nullptr;
    if (!device)
        return 0;
    switch (request->nOperation) {
    case AUDIO_STATUS_SET_POSITION:
        // The position comes from arg[1], as the volume does; arg[0] is not read for it.
        return device->SetPosition(uint32_t(request->arg[1]));
    case AUDIO_STATUS_SET_VOLUME:
        return device->SetVolume(uint32_t(request->arg[0]), uint32_t(request->arg[1]));
    }
    return 0;
}

// Duration works for every kind, the remaining operations for wave alone. dwValue runs both ways:
// on entry its low 16 bits give the capacity of pBuffer for the read and supported operations, on
// return it holds the answer of the duration, size and can-play operations.
MMAUD_API int GetAudioFormatInfo(const AUDIO_REQUEST* request, AUDIO_FORMAT_RESULT* result)
{
    CMediaDevice* device = request ? DeviceOf(request->nKind) : nullptr;
    if (!device || !result)
        return 0;
    const void* arg = reinterpret_cast<const void*>(request->arg[0]);
    if (request->nOperation == AUDIO_FMT_DURATION) {
        CAudioItem item = CAudioItem::FromArgs(request->arg);
        uint32_t duration = 0;
        if (!device->GetDuration(&item, &duration))
            return 0;
        result->dwValue = duration;
        return 1;
    }
    if (request->nKind != AUDIO_KIND_WAVE)
        return 0;
    // The concrete class is needed because GetFileFormatSize and GetFileFormat are not part of
    // CMediaDevice.
    CWaveDevice& wave = Devices().wave;
    uint16_t size = uint16_t(result->dwValue & 0xFFFF);
    switch (request->nOperation) {
    case AUDIO_FMT_SIZE: {
        uint16_t formatSize = 0;
        if (!wave.GetFileFormatSize(static_cast<const char*>(arg), &formatSize))
            return 0;
        result->dwValue = formatSize;
        return 1;
    }
    case AUDIO_FMT_READ:
        return wave.GetFileFormat(static_cast<const char*>(arg), result->pBuffer, size);
    case AUDIO_FMT_SUPPORTED:
        return wave.GetSupportedFormat(arg, result->pBuffer, size);
    case AUDIO_FMT_CAN_PLAY: {
        int32_t yes = 0;
        int answered = wave.IsFormatSupported(arg, &yes);
        // A null format leaves dwValue as it was; the return value alone then carries the device's
        // answer.
        if (arg)
            result->dwValue = uint32_t(yes);
        return answered;
    }
    }
    return 0;
}

MMAUD_API uint16_t GetAudioError(int kind)
{
    CMediaDevice* device = DeviceOf(kind);
    return device ? device->GetLastError() : 0;
}

MMAUD_API int GetAudioErrorString(int kind, char* buffer)
{
    CMediaDevice* device = DeviceOf(kind);
    return device ? device->GetErrorString(buffer) : 0;
}

} // extern "C"

// The entry point only reports success: the device objects are made with the library's
// static objects.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
