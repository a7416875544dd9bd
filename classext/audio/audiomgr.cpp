// The audio manager: every operation asks whether the device type in use is a multimedia one
// (sound card, MIDI, CD audio) and then fills one of its request records for the multimedia
// audio library, or forwards to the modem device object of the CAudio family.
#include "audiomgr.h"

#include <string.h>

#include <windows.h>
#include <mmsystem.h>

namespace {

// Types whose wave files the sound card's RIFF parsing reads: the sound card and the modem
// paths, which play and record wave files too.
bool UsesWaveFiles(int type)
{
    // The range test relies on the modem types being numbered without a gap or a foreign type
    // between the first and the last.
    return type == AUDIO_TYPE_SOUND_CARD || (type >= AUDIO_TYPE_MODEM && type <= AUDIO_TYPE_MODEM_HEADSET);
}

void FillItem(AUDIO_REQUEST* request, const AUDIO_ITEM_DATA* item)
{
    // Only the pointer to the path is stored, so the item's string must stay valid while the
    // library uses the request.
    request->arg[0] = AUDIO_ARG(item->pszPath);
    request->arg[1] = item->dwStart;
    request->arg[2] = item->dwTrack;
    request->arg[3] = item->dwEndTrack;
}

// A modem device object made for one query, deleted when the query is done.
class CQueryDevice
{
public:
    // The flag decides ownership: a temporary device is deleted with this object, while the
    // manager's own open device is only borrowed.
    CQueryDevice(CAudio* device, bool temporary) : m_pDevice(device), m_bTemporary(temporary) {}
    ~CQueryDevice()
    {
        if (m_bTemporary)
            delete m_pDevice;
    }
    // A copy would delete the same temporary device a second time.
    CQueryDevice(const CQueryDevice&) = delete;
    CQueryDevice& operator=(const CQueryDevice&) = delete;
    CAudio* operator->() const { return m_pDevice; }
    // To be tested before using the arrow, which does not check: a type without a device class
    // gives a null pointer here.
    explicit operator bool() const { return m_pDevice != nullptr; }

private:
    CAudio* m_pDevice;
    bool m_bTemporary;
};

} // namespace

CAudioAPIManager::CAudioAPIManager()
{
    memset(&m_openRequest, 0, sizeof m_openRequest);
    memset(&m_controlRequest, 0, sizeof m_controlRequest);
    memset(&m_statusRequest, 0, sizeof m_statusRequest);
    memset(&m_formatRequest, 0, sizeof m_formatRequest);
    memset(&m_formatResult, 0, sizeof m_formatResult);
    m_dwStatusResult = 0;
    m_pDevice = nullptr;
    m_bOpen = 0;
    // Later commands choose their route by this kind; -1 marks that no Open has set one yet.
    m_openRequest.nKind = -1;
}

CAudioAPIManager::~CAudioAPIManager()
{
    // Deleting a modem device also stops its playing or recording and closes the engine device it
    // opened, through CModemAudio's destructor.
    delete m_pDevice;
}

int CAudioAPIManager::IsMultimediaDevice(int type)
{
    // This test splits nearly every method in two: types in the range go to the multimedia library
    // through a request record, the others to a CAudio object.
    return type >= AUDIO_TYPE_SOUND_CARD && type <= AUDIO_TYPE_CD_AUDIO ? 1 : 0;
}

// The caller owns the new object. Multimedia types give null too, since they have no CAudio
// object.
CAudio* CAudioAPIManager::CreateAudioDevice(int type)
{
    switch (type) {
    case AUDIO_TYPE_MODEM: return new CModemAudio;
    case AUDIO_TYPE_HANDSET: return new CHandSetAudio;
    case AUDIO_TYPE_PHONE_LINE: return new CPhoneLineAudio;
    case AUDIO_TYPE_LINE_SPEAKER: return new CLineSpeakerAudio;
    case AUDIO_TYPE_MODEM_HEADSET: return new CModemHeadSetAudio;
    }
    return nullptr;
}

CAudio* CAudioAPIManager::QueryDevice(int type, bool* temporary)
{
    *temporary = m_pDevice == nullptr;
    // An open device answers whatever type is asked about. It also knows its own activity, which a
    // new object would not: during a recording CModemAudio::GetDuration reports the current
    // position instead of reading the file.
    return m_pDevice ? m_pDevice : CreateAudioDevice(type);
}

// ---------------------------------------------------------------------------------------------
// Open and close

int CAudioAPIManager::Open(int type, int direction, unsigned int device, void* format)
{
    if (IsMultimediaDevice(type)) {
        // Refused before the request is touched, so that Close and the commands still see the kind
        // of the device that is open.
        if (m_bOpen)
            return 0;
        m_openRequest.nKind = type;
        // Only the sound card is opened by device number; the other multimedia types use 0.
        if (type != AUDIO_TYPE_SOUND_CARD)
            device = 0;
        else if (direction == 0 && !format)
            return 0;  // recording needs the format to record in
        // In an open request the operation field carries the device number.
        m_openRequest.nOperation = int32_t(device);
        m_openRequest.arg[0] = AUDIO_ARG(direction);
        m_openRequest.arg[1] = AUDIO_ARG(format);
        int result = OpenAudio(&m_openRequest);
        // A device that the library already has open counts as opened, and this manager's Close
        // will close it.
        if (result != AUDIO_OK && result != AUDIO_ERR_ALREADY_OPEN)
            return 0;
        m_bOpen = 1;
        return 1;
    }
    // One manager holds one device at a time, of either family.
    if (m_bOpen || m_pDevice)
        return 0;
    m_openRequest.nKind = type;
    m_pDevice = CreateAudioDevice(type);
    if (!m_pDevice)
        return 0;
    // A nonzero direction means play and 0 means record, as in the multimedia branch. The format
    // is not passed on: the modem objects record in the engine's own format.
    int result = direction ? m_pDevice->OpenPlay(nullptr) : m_pDevice->OpenRecord(nullptr);
    if (result != AUDIO_OK && result != AUDIO_ERR_ALREADY_OPEN) {
        // Without this the leftover object would block the next Open and would answer queries as
        // if it were the open device.
        delete m_pDevice;
        m_pDevice = nullptr;
        return 0;
    }
    m_bOpen = 1;
    return 1;
}

int CAudioAPIManager::Close()
{
    // The kind remembered by Open picks the route, so the caller need not name the type again.
    if (IsMultimediaDevice(m_openRequest.nKind)) {
        if (!m_bOpen)
            return 0;
        int result = CloseAudio(m_openRequest.nKind);
        // The library's device is closed or was not open: either way this manager holds
        // nothing open any more.
        m_bOpen = 0;
        return result == AUDIO_OK || result == AUDIO_ERR_NOT_OPEN ? 1 : 0;
    }
    if (!m_bOpen || !m_pDevice)
        return 0;
    int result = m_pDevice->Close();
    delete m_pDevice;
    m_pDevice = nullptr;
    if (result != AUDIO_OK && result != AUDIO_ERR_NOT_OPEN)
        return 0;  // the engine kept its device: stays marked open
    m_bOpen = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Device commands

int CAudioAPIManager::ControlMultimedia(int operation, const AUDIO_ITEM_DATA* item)
{
    // Clearing the whole record keeps the path and positions of an earlier Play out of a command
    // without an item, such as Pause.
    memset(&m_controlRequest, 0, sizeof m_controlRequest);
    m_controlRequest.nKind = m_openRequest.nKind;
    m_controlRequest.nOperation = operation;
    if (item)
        FillItem(&m_controlRequest, item);
    // The library's result code becomes the 1 or 0 that the manager's callers expect.
    return ControlAudio(&m_controlRequest) == AUDIO_OK ? 1 : 0;
}

int CAudioAPIManager::ItemCommand(int operation, int (CAudio::*command)(AUDIO_ITEM_DATA*),
                                  AUDIO_ITEM_DATA* item)
{
    // Checked for both routes, because ControlMultimedia takes a null item as a command that has
    // none.
    if (!item)
        return 0;
    if (IsMultimediaDevice(m_openRequest.nKind))
        return ControlMultimedia(operation, item);
    // A call through a pointer to a virtual member still reaches the override, so &CAudio::Play
    // runs CHandSetAudio::Play on a handset.
    return m_pDevice && (m_pDevice->*command)(item) == AUDIO_OK ? 1 : 0;
}

int CAudioAPIManager::DeviceCommand(int operation, int (CAudio::*command)())
{
    if (IsMultimediaDevice(m_openRequest.nKind))
        return ControlMultimedia(operation, nullptr);
    return m_pDevice && (m_pDevice->*command)() == AUDIO_OK ? 1 : 0;
}

int CAudioAPIManager::Play(AUDIO_ITEM_DATA* item)
{
    // The operation code and the member pointer must name the same action: the library gets the
    // first, a modem device the second, and one call uses only one of them.
    return ItemCommand(AUDIO_CTL_PLAY, &CAudio::Play, item);
}

int CAudioAPIManager::Record(AUDIO_ITEM_DATA* item)
{
    return ItemCommand(AUDIO_CTL_RECORD, &CAudio::Record, item);
}

int CAudioAPIManager::Pause()
{
    return DeviceCommand(AUDIO_CTL_PAUSE, &CAudio::Pause);
}

int CAudioAPIManager::Resume()
{
    return DeviceCommand(AUDIO_CTL_RESUME, &CAudio::Resume);
}

int CAudioAPIManager::Stop()
{
    return DeviceCommand(AUDIO_CTL_STOP, &CAudio::Stop);
}

// ---------------------------------------------------------------------------------------------
// Status

// One status query of the library; out receives the answer when there is one.
int CAudioAPIManager::QueryStatus(int type, int operation, AUDIO_ARG arg1, AUDIO_ARG arg2,
                                  unsigned long* out)
{
    memset(&m_statusRequest, 0, sizeof m_statusRequest);
    m_statusRequest.nKind = type;
    m_statusRequest.nOperation = operation;
    m_statusRequest.arg[0] = arg1;
    m_statusRequest.arg[1] = arg2;
    // The answer goes through this member, and out is written only on success, so a caller's
    // earlier value survives a failed query.
    m_dwStatusResult = 0;
    int answered = GetAudioStatus(&m_statusRequest, &m_dwStatusResult);
    if (answered)
        *out = m_dwStatusResult;
    return answered ? 1 : 0;
}

int CAudioAPIManager::GetActivity(int* out)
{
    if (!out)
        return 0;
    if (IsMultimediaDevice(m_openRequest.nKind)) {
        unsigned long activity = 0;
        if (!QueryStatus(m_openRequest.nKind, AUDIO_STATUS_ACTIVITY, 0, 0, &activity))
            return 0;
        *out = int(activity);
        return 1;
    }
    // CModemAudio::GetStatus writes its result even when the engine gives no answer; the local
    // variable keeps that from the caller.
    int activity = 0;
    if (!m_pDevice || !m_pDevice->GetStatus(&activity))
        return 0;
    *out = activity;
    return 1;
}

int CAudioAPIManager::GetPosition(unsigned long* out)
{
    if (!out)
        return 0;
    // Needs no local variable, since QueryStatus leaves out alone on failure.
    if (IsMultimediaDevice(m_openRequest.nKind))
        return QueryStatus(m_openRequest.nKind, AUDIO_STATUS_POSITION, 0, 0, out);
    unsigned long position = 0;
    if (!m_pDevice || !m_pDevice->GetPosition(&position))
        return 0;
    *out = position;
    return 1;
}

int CAudioAPIManager::SetPosition(unsigned long position)
{
    if (IsMultimediaDevice(m_openRequest.nKind)) {
        memset(&m_statusRequest, 0, sizeof m_statusRequest);
        m_statusRequest.nKind = m_openRequest.nKind;
        m_statusRequest.nOperation = AUDIO_STATUS_SET_POSITION;
        // The new value goes in the second argument, as in SetVolume; the first is the selector's
        // place and stays 0.
        m_statusRequest.arg[1] = position;
        return SetAudioStatus(&m_statusRequest) ? 1 : 0;
    }
    return m_pDevice && m_pDevice->SetPosition(position) ? 1 : 0;
}

int CAudioAPIManager::GetVolume(unsigned int selector, unsigned long* out)
{
    if (!out)
        return 0;
    if (IsMultimediaDevice(m_openRequest.nKind))
        return QueryStatus(m_openRequest.nKind, AUDIO_STATUS_VOLUME, selector, 0, out);
    // The selector matters only to the library. CModemAudio has no volume control and returns 0,
    // which makes this call fail.
    unsigned long volume = 0;
    if (!m_pDevice || !m_pDevice->GetVolume(&volume))
        return 0;
    *out = volume;
    return 1;
}

int CAudioAPIManager::SetVolume(unsigned int selector, unsigned long volume)
{
    if (IsMultimediaDevice(m_openRequest.nKind)) {
        memset(&m_statusRequest, 0, sizeof m_statusRequest);
        m_statusRequest.nKind = m_openRequest.nKind;
        m_statusRequest.nOperation = AUDIO_STATUS_SET_VOLUME;
        m_statusRequest.arg[0] = selector;
        m_statusRequest.arg[1] = volume;
        return SetAudioStatus(&m_statusRequest) ? 1 : 0;
    }
    return m_pDevice && m_pDevice->SetVolume(volume) ? 1 : 0;
}

// The answer is copied out even when the library could not answer (then 0), so that a caller
// that ignores the result reads "cannot".
namespace {

// Shared by all managers in the process; null means that the machine's own count is used.
CAudioAPIManager::WaveOutputCounter g_waveOutputCounter = nullptr;

// The wave output devices the library plays on, read as the library reads its choice (the
// machine's multimedia services are left alone with the simulated devices).
unsigned int MachineWaveOutputs()
{
    char v[16] = "";
    const DWORD n = ::GetEnvironmentVariableA("VLMAUD_DEVICES", v, sizeof v);
    // The call returns 0 for an unset variable and the needed size for a value that does not fit.
    // "sim" gives 3 and is compared, ignoring case; a value of 20 characters gives 21 and is
    // skipped.
    if (n > 0 && n < sizeof v && _stricmp(v, "sim") == 0)
        return 1;
    return ::waveOutGetNumDevs();
}

}  // namespace

unsigned int CAudioAPIManager::WaveOutputDevices()
{
    return g_waveOutputCounter ? g_waveOutputCounter() : MachineWaveOutputs();
}

CAudioAPIManager::WaveOutputCounter CAudioAPIManager::SetWaveOutputCounter(WaveOutputCounter counter)
{
    // The previous counter is returned so that the caller can put it back; passing null restores
    // the machine's count.
    WaveOutputCounter old = g_waveOutputCounter;
    g_waveOutputCounter = counter;
    return old;
}

int CAudioAPIManager::GetCapability(int type, unsigned int device, unsigned int capability, int* out)
{
    if (!out)
        return 0;
    if (IsMultimediaDevice(type)) {
        // Starts at 0 because QueryStatus writes nothing when it fails, yet the value is copied
        // out either way.
        unsigned long answer = 0;
        int answered = QueryStatus(type, AUDIO_STATUS_CAPABILITY, device, capability, &answer);
        *out = int(answer);
        return answered;
    }
    bool temporary = false;
    CQueryDevice query(QueryDevice(type, &temporary), temporary);
    if (!query) {
        *out = 0;
        return 0;
    }
    // The type is passed along because the open device may be of another type; CModemAudio picks
    // the capability bits by this argument.
    return query->GetCapability(unsigned(type), capability, out) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Formats and durations

// One format question of the library, with the result block as the caller left it.
int CAudioAPIManager::QueryFormat(int kind, int operation, const AUDIO_ITEM_DATA* item, AUDIO_ARG arg1)
{
    memset(&m_formatRequest, 0, sizeof m_formatRequest);
    m_formatRequest.nKind = kind;
    m_formatRequest.nOperation = operation;
    // An item fills all four arguments and arg1 is then ignored; without an item arg1 is the only
    // one.
    if (item)
        FillItem(&m_formatRequest, item);
    else
        m_formatRequest.arg[0] = arg1;
    // The result block is input as well as output: for reads it brings the buffer and its size. It
    // is therefore not cleared here, and each caller prepares it first.
    return GetAudioFormatInfo(&m_formatRequest, &m_formatResult) ? 1 : 0;
}

int CAudioAPIManager::GetDuration(int type, AUDIO_ITEM_DATA* item, unsigned long* out)
{
    if (!out)
        return 0;
    *out = 0;
    if (!item)
        return 0;
    if (IsMultimediaDevice(type)) {
        memset(&m_formatResult, 0, sizeof m_formatResult);
        if (!QueryFormat(type, AUDIO_FMT_DURATION, item, 0))
            return 0;
        *out = m_formatResult.dwValue;
        return 1;
    }
    bool temporary = false;
    CQueryDevice query(QueryDevice(type, &temporary), temporary);
    // A modem device works out milliseconds from the wave header: 16000 data bytes at 8000 Hz,
    // mono, 8 bits, are 16000 * 1000 / 8000 = 2000.
    return query && query->GetDuration(item, out) ? 1 : 0;
}

int CAudioAPIManager::IsFormatSupported(int type, void* format)
{
    if (IsMultimediaDevice(type)) {
        // Wave formats concern the sound card alone among the multimedia types, so MIDI and CD
        // audio answer no.
        if (type != AUDIO_TYPE_SOUND_CARD)
            return 0;
        memset(&m_formatResult, 0, sizeof m_formatResult);
        if (!QueryFormat(type, AUDIO_FMT_CAN_PLAY, nullptr, AUDIO_ARG(format)))
            return 0;
        // An answered query is not yet a yes; the verdict is in dwValue.
        return m_formatResult.dwValue ? 1 : 0;
    }
    bool temporary = false;
    CQueryDevice query(QueryDevice(type, &temporary), temporary);
    int supported = 0;
    // Both values count: CModemAudio returns 1 for a question it could answer and sets supported
    // to 0 when the engine refuses the format.
    return query && query->IsFormatSupported(format, &supported) && supported ? 1 : 0;
}

int CAudioAPIManager::GetFileFormatSize(int type, AUDIO_ITEM_DATA* item, unsigned short* out)
{
    if (!out || !item || !UsesWaveFiles(type))
        return 0;
    memset(&m_formatResult, 0, sizeof m_formatResult);
    // Asked as a wave question even for modem types, because the library reads the file and no
    // modem device takes part. The size found here is what a caller needs to provide the buffer
    // for GetFileFormat.
    if (!QueryFormat(AUDIO_KIND_WAVE, AUDIO_FMT_SIZE, item, 0))
        return 0;
    *out = (unsigned short)(m_formatResult.dwValue & 0xFFFF);
    return 1;
}

int CAudioAPIManager::GetFileFormat(int type, AUDIO_ITEM_DATA* item, void* buffer, unsigned short size)
{
    if (!item || !UsesWaveFiles(type))
        return 0;
    // Size and destination must be in the result block before QueryFormat, which hands it to the
    // library unchanged.
    m_formatResult.dwValue = size;
    m_formatResult.pBuffer = buffer;
    return QueryFormat(AUDIO_KIND_WAVE, AUDIO_FMT_READ, item, 0);
}

int CAudioAPIManager::GetSupportedFormat(int type, void* buffer, unsigned short size)
{
    if (IsMultimediaDevice(type)) {
        if (type != AUDIO_TYPE_SOUND_CARD)
            return 0;
        // The buffer's present contents are the desired format.
        m_formatResult.dwValue = size;
        m_formatResult.pBuffer = buffer;
        // The same buffer serves twice, as the desired format in the request and as the place for
        // the answer.
        return QueryFormat(type, AUDIO_FMT_SUPPORTED, nullptr, AUDIO_ARG(buffer));
    }
    bool temporary = false;
    CQueryDevice query(QueryDevice(type, &temporary), temporary);
    // No desired format is passed: CModemAudio gives the engine's last record format whatever is
    // wanted, and only if size equals that format's size exactly.
    return query && query->GetSupportedFormat(nullptr, buffer, size) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------

int CAudioAPIManager::GetHandSetPromptType()
{
    // This test makes the cast below valid: a device object opened under the handset kind was
    // created as CHandSetAudio.
    if (m_openRequest.nKind != AUDIO_TYPE_HANDSET || !m_pDevice)
        return 0;
    // 1 while the engine waits at the handset to play, 2 while it waits to record, otherwise 0.
    return static_cast<CHandSetAudio*>(m_pDevice)->GetPromptType();
}

int CAudioAPIManager::GetErrorString(char* buffer)
{
    // Error texts come from the multimedia library alone; for a modem type the buffer stays
    // untouched.
    if (!buffer || !IsMultimediaDevice(m_openRequest.nKind))
        return 0;
    return GetAudioErrorString(m_openRequest.nKind, buffer);
}
