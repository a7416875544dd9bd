/*
 * Streams wave files between disk and the waveform ports through a small set of buffers, driven by
 * window messages. Open copies the caller's format and opens the output or input with a hidden
 * window; Play or Record queues the buffers, and each one that comes back reaches WindowProc,
 * which has it refilled or saved and queued again. The thread that made the window must therefore
 * keep pumping messages, or streaming stalls. The handlers and the control methods share the open
 * file, the queued count and the start offset, a base in milliseconds added to the device's own
 * counter. Release is the common way back to idle and leaves the devices open.
 */
#include "wavedev.h"

#include <cstring>

namespace {

const char kClassName[] = "VelloraMultMedMsgWndClass";
const char kWindowName[] = "VelloraMultMedMsgWnd";
// Largest format block a file may carry to be compared with the device's format.
const uint32_t kMaxFormatSize = 4096;

// Candidate formats, filled in when the first device object is made.
struct CandidateTable
{
    WAVE_FORMAT_HEADER format[CWaveDevice::CANDIDATE_COUNT];
    CandidateTable()
    {
        static const uint32_t rates[4] = {44100, 22050, 11025, 8000};
        for (int i = 0; i < CWaveDevice::CANDIDATE_COUNT; ++i) {
            WAVE_FORMAT_HEADER& f = format[i];
            f.wFormatTag = WAVE_TAG_PCM;
            // The index encodes the format: the first eight are stereo, each eight starts with
            // four 16-bit entries, and the rate falls within each four. Index 12 is mono, 12 % 8 =
            // 4 makes it 8-bit, and 12 % 4 = 0 makes it 44100 Hz.
            f.nChannels = i < 8 ? 2 : 1;
            f.wBitsPerSample = (i % 8) < 4 ? 16 : 8;
            f.nSamplesPerSec = rates[i % 4];
            f.nBlockAlign = uint16_t(f.nChannels * f.wBitsPerSample / 8);
            f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
            // GetSupportedFormat compares all 18 bytes, so a caller's format matches an entry only
            // when its cbSize is 0 too.
            f.cbSize = 0;
        }
    }
};

const CandidateTable& Candidates()
{
    static const CandidateTable table;
    return table;
}

HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    // Looks up the module that holds the code of Candidates, so that inside a DLL the window class
    // belongs to the DLL and not to the program. The reference count is left unchanged, so the
    // handle must not be freed.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Candidates), &module);
    return module;
}

// (n / d) * 1000 + (n mod d) * 1000 / d: milliseconds without overflow.
uint32_t ToMilliseconds(uint32_t n, uint32_t d)
{
    if (d == 0)
        return 0;
    // 20000 samples at 8000 Hz give 2 * 1000 + 4000 * 1000 / 8000 = 2500. Multiplying n by 1000
    // first would overflow 32 bits after about 97 seconds at 44100 Hz.
    return (n / d) * 1000 + (n % d) * 1000 / d;
}

} // namespace

// The index is not checked; callers pass 0 to CANDIDATE_COUNT - 1.
const WAVE_FORMAT_HEADER& CWaveDevice::Candidate(int index)
{
    return Candidates().format[index];
}

// The ports are used up to the end of the destructor, so they must outlive the device. The message
// window is not made here but by the first Open.
CWaveDevice::CWaveDevice(CWavePort& wave, CMciPort& mci)
    : m_wave(wave), m_mci(mci), m_nDevice(WAVE_MAPPER), m_hIn(nullptr), m_hOut(nullptr),
      m_nLastError(MMSYSERR_NOERROR), m_hWnd(nullptr), m_atomClass(0), m_pFormat(nullptr),
      m_nFormatSize(0), m_nQueued(0), m_nState(STATE_IDLE), m_bPaused(0), m_nStartOffset(0)
{
    m_szError[0] = '\0';
    Candidates();
}

CWaveDevice::~CWaveDevice()
{
    if (m_nState != STATE_IDLE)
        Stop();
    Close();
    // The window goes last, because Release still dispatches waiting input messages through it to
    // save the end of a recording.
    DestroyMessageWindow();
}

// Stores success as well as failure, so a later noted call that succeeds clears an earlier error.
// Calls made without Note leave the last error as it was.
bool CWaveDevice::Note(MMRESULT result)
{
    m_nLastError = result;
    return result == MMSYSERR_NOERROR;
}

// ---------------------------------------------------------------------------------------------
// The message window

bool CWaveDevice::CreateMessageWindow()
{
    if (m_hWnd)
        return true;
    HINSTANCE module = ThisModule();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    // Room for the object pointer that WindowProc reads back from offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = module;
    wc.lpszClassName = kClassName;
    m_atomClass = RegisterClassA(&wc);
    bool registered = m_atomClass != 0;
    // Another device object of this module may hold the class already; that one serves too.
    if (!registered && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    HWND hwnd = CreateWindowExA(0, kClassName, kWindowName, 0, 0, 0, 0, 0, nullptr, nullptr,
                                module, nullptr);
    if (!hwnd) {
        if (registered)
            UnregisterClassA(kClassName, module);
        m_atomClass = 0;
        return false;
    }
    // Set only after creation, so messages sent while the window is being made find a null pointer
    // and go to DefWindowProc.
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
    // The call above returns the previous value, which is 0 for a new window and so looks the same
    // as a failure. Reading the pointer back tells the two apart.
    if (GetWindowLongPtrA(hwnd, 0) != reinterpret_cast<LONG_PTR>(this)) {
        DestroyWindow(hwnd);
        if (registered)
            UnregisterClassA(kClassName, module);
        m_atomClass = 0;
        return false;
    }
    m_hWnd = hwnd;
    return true;
}

void CWaveDevice::DestroyMessageWindow()
{
    if (!m_hWnd)
        return;
    // Clearing the pointer first keeps messages sent during destruction away from this object.
    SetWindowLongPtrA(m_hWnd, 0, 0);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    // The atom is nonzero only when this object registered the class. The window has to be gone by
    // now, since a class with windows cannot be unregistered.
    if (m_atomClass)
        UnregisterClassA(kClassName, ThisModule());
    m_atomClass = 0;
}

LRESULT CALLBACK CWaveDevice::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null before the pointer is stored and after it is cleared; both device messages then get the
    // default handling. For both of them lParam carries the header of the returned buffer.
    CWaveDevice* self = reinterpret_cast<CWaveDevice*>(GetWindowLongPtrA(hwnd, 0));
    if (self && msg == MM_WOM_DONE) {
        self->OnOutputDone(reinterpret_cast<WAVEHDR*>(lParam));
        return 0;
    }
    if (self && msg == MM_WIM_DATA) {
        self->OnInputData(reinterpret_cast<WAVEHDR*>(lParam));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void CWaveDevice::OnOutputDone(WAVEHDR* header)
{
    // A buffer of an earlier play that was already released is not ours any more, and one
    // that was queued again since its message was posted is not done.
    if (!m_hOut || !IsListed(header) || !(header->dwFlags & WHDR_DONE) || (header->dwFlags & WHDR_INQUEUE))
        return;
    m_wave.OutUnprepareHeader(m_hOut, header);
    // dwUser holds the full capacity of the buffer; dwBufferLength may be smaller after a short
    // read and cannot serve as the limit here.
    uint32_t n = m_file.Read(header->lpData, uint32_t(header->dwUser));
    if (n > 0) {
        header->dwBufferLength = n;
        header->dwFlags = 0;
        if (m_wave.OutPrepareHeader(m_hOut, header) == MMSYSERR_NOERROR) {
            if (m_wave.OutWrite(m_hOut, header) == MMSYSERR_NOERROR)
                ++m_nQueued;
            else
                m_wave.OutUnprepareHeader(m_hOut, header);
        }
    }
    // This takes off the buffer that came back. If it was queued again above, the count went up
    // first and ends unchanged; at the end of the file it drops by one per returned buffer until
    // it reaches 0.
    if (m_nQueued > 0)
        --m_nQueued;
    if (m_nQueued == 0)
        m_nState = STATE_IDLE;  // playback has ended
}

void CWaveDevice::OnInputData(WAVEHDR* header)
{
    if (!m_hIn || !IsListed(header) || !(header->dwFlags & WHDR_DONE) || (header->dwFlags & WHDR_INQUEUE))
        return;
    m_wave.InUnprepareHeader(m_hIn, header);
    // Uses the recorded byte count and not the buffer length, because the buffer handed back when
    // the input stops may be only partly filled.
    if (m_file.Append(header->lpData, header->dwBytesRecorded)) {
        header->dwBytesRecorded = 0;
        header->dwFlags = 0;
        header->dwBufferLength = DWORD(header->dwUser);
        if (m_wave.InPrepareHeader(m_hIn, header) == MMSYSERR_NOERROR) {
            if (m_wave.InAddBuffer(m_hIn, header) == MMSYSERR_NOERROR)
                ++m_nQueued;
            else
                m_wave.InUnprepareHeader(m_hIn, header);
        }
    }
    // A buffer whose bytes could not be appended is not given back to the input.
    if (m_nQueued > 0)
        --m_nQueued;
}

// ---------------------------------------------------------------------------------------------
// Buffers

CWaveDevice::Buffer* CWaveDevice::AllocBuffer()
{
    // Returns a locked header and data block, or null with nothing left allocated. The caller owns
    // the buffer until it is added to m_buffers.
    Buffer* b = new (std::nothrow) Buffer();
    if (!b)
        return nullptr;
    // The zeroed header starts with no flags, which is how UnprepareAll recognises a buffer that
    // was never prepared.
    b->hHeader = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(WAVEHDR));
    b->hData = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, BUFFER_SIZE);
    b->pHeader = b->hHeader ? static_cast<WAVEHDR*>(GlobalLock(b->hHeader)) : nullptr;
    char* data = b->hData ? static_cast<char*>(GlobalLock(b->hData)) : nullptr;
    if (!b->pHeader || !data) {
        if (b->pHeader)
            GlobalUnlock(b->hHeader);
        if (data)
            GlobalUnlock(b->hData);
        if (b->hHeader)
            GlobalFree(b->hHeader);
        if (b->hData)
            GlobalFree(b->hData);
        delete b;
        return nullptr;
    }
    b->pHeader->lpData = data;
    b->pHeader->dwUser = BUFFER_SIZE;
    return b;
}

// The driver must be done with the buffer and its header unprepared before this call, as both
// blocks are freed.
void CWaveDevice::FreeBuffer(Buffer* b)
{
    GlobalUnlock(b->hData);
    GlobalFree(b->hData);
    GlobalUnlock(b->hHeader);
    GlobalFree(b->hHeader);
    delete b;
}

void CWaveDevice::FreeBuffers()
{
    POSITION pos = m_buffers.GetHeadPosition();
    while (pos)
        FreeBuffer(static_cast<Buffer*>(m_buffers.GetNext(pos)));
    m_buffers.RemoveAll();
}

// Compares addresses without reading the header, since a late message may name one that has been
// freed. The handlers therefore call this before they look at dwFlags.
bool CWaveDevice::IsListed(const WAVEHDR* header)
{
    POSITION pos = m_buffers.GetHeadPosition();
    while (pos)
        if (static_cast<Buffer*>(m_buffers.GetNext(pos))->pHeader == header)
            return true;
    return false;
}

void CWaveDevice::UnprepareAll(bool output)
{
    POSITION pos = m_buffers.GetHeadPosition();
    while (pos) {
        WAVEHDR* h = static_cast<Buffer*>(m_buffers.GetNext(pos))->pHeader;
        // Skips buffers whose prepare failed or that a handler has already unprepared.
        if (!(h->dwFlags & WHDR_PREPARED))
            continue;
        if (output)
            m_wave.OutUnprepareHeader(m_hOut, h);
        else
            m_wave.InUnprepareHeader(m_hIn, h);
    }
}

// Takes the waiting messages of one kind off the queue of this window. With dispatch they still
// reach the handlers; without it they are dropped.
void CWaveDevice::RemoveMessages(UINT message, bool dispatch)
{
    if (!m_hWnd)
        return;
    MSG msg;
    while (PeekMessageA(&msg, m_hWnd, message, message, PM_REMOVE))
        if (dispatch)
            DispatchMessageA(&msg);
}

// Expects dwBufferLength to be set. The count goes up only when the driver has taken the buffer;
// after a failed write the header is unprepared again so that it can be freed.
bool CWaveDevice::QueueOutput(Buffer* b)
{
    WAVEHDR* h = b->pHeader;
    h->dwFlags = 0;
    if (!Note(m_wave.OutPrepareHeader(m_hOut, h)))
        return false;
    if (!Note(m_wave.OutWrite(m_hOut, h))) {
        m_wave.OutUnprepareHeader(m_hOut, h);
        return false;
    }
    ++m_nQueued;
    return true;
}

// The order matters: the device gives its buffers back, the headers are unprepared, leftover
// messages are dropped, and only then is the file closed and the memory freed. The format and the
// device handles stay, so another play or record can follow.
void CWaveDevice::Release()
{
    if (m_hIn) {
        m_wave.InStop(m_hIn);
        // The last, partly filled buffer comes back on stop: write it to the file.
        if (m_nState == STATE_RECORDING)
            RemoveMessages(MM_WIM_DATA, true);
        // The messages dispatched above put their buffers back into the input, so the reset is
        // needed to get them out again before they are unprepared.
        m_wave.InReset(m_hIn);
        UnprepareAll(false);
        RemoveMessages(MM_WIM_DATA, false);
    }
    if (m_hOut) {
        m_wave.OutReset(m_hOut);
        UnprepareAll(true);
        RemoveMessages(MM_WOM_DONE, false);
    }
    // Must follow the dispatch of input messages, whose handler appends to this file.
    m_file.Close();
    FreeBuffers();
    m_nState = STATE_IDLE;
    m_bPaused = 0;
    m_nQueued = 0;
}

// ---------------------------------------------------------------------------------------------
// Open and close

int CWaveDevice::Open(bool play, uint32_t device, const AUDIO_ARG* args)
{
    if (!args)
        return AUDIO_ERR_OPEN;
    // Each direction has its own handle, so an output and an input can be open at the same time.
    // They share the one stored format, and the later Open replaces it.
    if (play ? m_hOut != nullptr : m_hIn != nullptr)
        return AUDIO_ERR_ALREADY_OPEN;
    if (!CreateMessageWindow())
        return AUDIO_ERR_OPEN;
    const WAVE_FORMAT_HEADER* format = reinterpret_cast<const WAVE_FORMAT_HEADER*>(args[1]);
    if (!format || IsBadReadPtr(format, sizeof(WAVE_FORMAT_HEADER)))
        return AUDIO_ERR_OPEN;
    // The first check covers the 18-byte header, so cbSize can be read here; the second covers the
    // whole block, which may be longer.
    uint32_t size = WaveFormatBlockSize(*format);
    if (IsBadReadPtr(format, size))
        return AUDIO_ERR_OPEN;
    unsigned char* copy = new (std::nothrow) unsigned char[size];
    if (!copy)
        return AUDIO_ERR_OPEN;
    std::memcpy(copy, format, size);
    delete[] m_pFormat;
    m_pFormat = copy;
    m_nFormatSize = size;

    UINT count = play ? m_wave.OutGetNumDevs() : m_wave.InGetNumDevs();
    // A number with no device behind it selects the wave mapper: with one device present, 7 and
    // 0xFFFFFFFF both do.
    m_nDevice = device < count ? device : WAVE_MAPPER;
    MMRESULT r = play ? m_wave.OutOpen(&m_hOut, m_nDevice, Format(), m_hWnd, 0)
                      : m_wave.InOpen(&m_hIn, m_nDevice, Format(), m_hWnd, 0);
    if (!Note(r)) {
        if (play)
            m_hOut = nullptr;
        else
            m_hIn = nullptr;
        return AUDIO_ERR_OPEN;
    }
    return AUDIO_OK;
}

int CWaveDevice::OpenRecord(uint32_t device, const AUDIO_ARG* args)
{
    return Open(false, device, args);
}

int CWaveDevice::OpenPlay(uint32_t device, const AUDIO_ARG* args)
{
    return Open(true, device, args);
}

int CWaveDevice::Close()
{
    // Buffers still queued would make the driver refuse to close, so they are taken back first.
    Release();
    delete[] m_pFormat;
    m_pFormat = nullptr;
    m_nFormatSize = 0;
    if (m_hIn) {
        // A failed close keeps the handle, so that calling Close again retries it. A failure here
        // also returns before the output is tried.
        if (!Note(m_wave.InClose(m_hIn)))
            return AUDIO_ERR_CLOSE;
        m_hIn = nullptr;
    }
    if (m_hOut) {
        if (!Note(m_wave.OutClose(m_hOut)))
            return AUDIO_ERR_CLOSE;
        m_hOut = nullptr;
    }
    return AUDIO_OK;
}

// ---------------------------------------------------------------------------------------------
// Play and record

int CWaveDevice::CheckStart(const CAudioItem* item) const
{
    // The checks run in this order, so a missing path is reported even while the device is busy. A
    // null format means that no Open has stored one, or that Close has dropped it.
    if (!item || !item->pszPath)
        return AUDIO_ERR_BAD_ARGUMENT;
    if (m_nState != STATE_IDLE)
        return AUDIO_ERR_BUSY;
    if (!m_pFormat)
        return AUDIO_ERR_OPEN;
    return AUDIO_OK;
}

int CWaveDevice::Play(const CAudioItem* item)
{
    if (int refused = CheckStart(item))
        return refused;
    // A finished play keeps its file so that the position reads as the duration; a new play
    // lets it go.
    if (m_file.IsOpen() && !m_file.IsWritable())
        Release();
    if (!m_hOut || !m_file.OpenRead(item->pszPath))
        return AUDIO_ERR_OPEN;

    // Samples go to the output unconverted, so the file's format block has to equal the one the
    // device was opened with.
    if (!FileHasDeviceFormat()) {
        Release();
        return AUDIO_ERR_OPEN;
    }
    if (!m_file.Seek(item->dwStart)) {
        Release();
        return AUDIO_ERR_PLAY;
    }
    // Holds the output while the buffers are queued, so that sound does not start with one buffer
    // and run dry before the others are ready. OutRestart below sets it going.
    if (!Note(m_wave.OutPause(m_hOut))) {
        Release();
        return AUDIO_ERR_PLAY;
    }
    // The device counts from zero: started at 500 ms, it reads 900 after 400 ms of sound.
    m_nStartOffset = item->dwStart;
    while (m_buffers.GetCount() < BUFFER_COUNT) {
        Buffer* b = AllocBuffer();
        if (!b) {
            Release();
            return AUDIO_ERR_PLAY;
        }
        uint32_t n = m_file.Read(b->pHeader->lpData, BUFFER_SIZE);
        if (n == 0) {
            // This buffer is not in the list yet, so Release would not free it.
            FreeBuffer(b);
            break;
        }
        b->pHeader->dwBufferLength = n;
        // Listed before it is queued, so that Release frees it if queueing fails and the handler
        // recognises it when it comes back.
        m_buffers.AddTail(b);
        if (!QueueOutput(b)) {
            Release();
            return AUDIO_ERR_PLAY;
        }
    }
    // Not a single byte could be read, as with an empty data chunk. Without this check the state
    // would stay at playing, since no buffer would ever come back to end it.
    if (m_buffers.IsEmpty()) {
        Release();
        return AUDIO_ERR_PLAY;
    }
    m_nState = STATE_PLAYING;
    m_bPaused = 0;
    if (!Note(m_wave.OutRestart(m_hOut))) {
        Release();
        return AUDIO_ERR_PLAY;
    }
    return AUDIO_OK;
}

int CWaveDevice::Record(const CAudioItem* item)
{
    if (int refused = CheckStart(item))
        return refused;
    if (m_file.IsOpen())
        Release();
    // Without an open input nothing could be recorded: leave the file as it is.
    if (!m_hIn || !m_file.OpenWrite(item->pszPath)) {
        Release();
        return AUDIO_ERR_RECORD;
    }
    // Nothing is written before the input has said it can record the format: the file stays
    // as it was.
    HWAVEIN query = nullptr;
    // A query opens nothing, so there is no handle to close afterwards.
    if (!Note(m_wave.InOpen(&query, WAVE_MAPPER, Format(), nullptr, WAVE_FORMAT_QUERY))) {
        Release();
        return AUDIO_ERR_RECORD;
    }
    // From a position of a recording in the device's format, the part before it stays and
    // the new sound follows it; else the file starts again.
    uint32_t kept = 0;
    // The format is compared before KeepData runs, so a file in another format is not trimmed but
    // rewritten. With a 2000 ms recording, a start of 1250 keeps 1250 ms, and 500 ms more make the
    // position 1750.
    if (item->dwStart == 0 || !FileHasDeviceFormat() || !m_file.KeepData(item->dwStart, &kept)) {
        kept = 0;
        if (!m_file.WriteHeader(m_pFormat, m_nFormatSize)) {
            m_file.CloseAndDelete();
            Release();
            return AUDIO_ERR_RECORD;
        }
    }
    // Uses what was really kept, not what was asked for: a start of 2600 in a 2000 ms recording
    // counts on from 2000.
    m_nStartOffset = kept;
    if (!m_file.Seek(item->dwStart)) {
        Release();
        return AUDIO_ERR_RECORD;
    }
    while (m_buffers.GetCount() < BUFFER_COUNT) {
        Buffer* b = AllocBuffer();
        if (!b) {
            Release();
            return AUDIO_ERR_RECORD;
        }
        // Listed before it is prepared, so each failure below can leave the clean-up to Release.
        m_buffers.AddTail(b);
        WAVEHDR* h = b->pHeader;
        h->dwBufferLength = BUFFER_SIZE;
        if (!Note(m_wave.InPrepareHeader(m_hIn, h)) || !Note(m_wave.InAddBuffer(m_hIn, h))) {
            Release();
            return AUDIO_ERR_RECORD;
        }
        ++m_nQueued;
    }
    if (!Note(m_wave.InStart(m_hIn))) {
        Release();
        return AUDIO_ERR_RECORD;
    }
    // Set only once the input runs. When an earlier step fails, Release therefore drops input
    // messages and does not write them to the file.
    m_nState = STATE_RECORDING;
    m_bPaused = 0;
    return AUDIO_OK;
}

int CWaveDevice::Pause()
{
    if (!m_hOut || m_bPaused)
        return AUDIO_ERR_PAUSE;
    if (!Note(m_wave.OutPause(m_hOut)))
        return AUDIO_ERR_PAUSE;
    uint32_t position = 0;
    // Has to come before m_bPaused is set, because GetPosition answers a paused output from the
    // start offset and not from the device.
    bool known = GetPosition(&position) != 0;
    m_bPaused = 1;
    if (!known)
        return AUDIO_ERR_PAUSE;
    // Queued buffers have read ahead of what was heard. Moving the file back to the heard position
    // lets Resume refill from there: a play from 500 ms paused after 400 ms goes on at 900.
    m_nStartOffset = position;
    if (m_file.IsOpen())
        m_file.Seek(position);
    return AUDIO_OK;
}

int CWaveDevice::Resume()
{
    if (!m_hOut || !m_bPaused)
        return AUDIO_ERR_NOT_PAUSED;
    // The reset returns the buffers queued before the pause and sets the device's counter to zero.
    // Positions then go on from the start offset: 900 at the pause plus 100 ms of new sound reads
    // 1000.
    Note(m_wave.OutReset(m_hOut));
    // The reset posts a done message for each buffer it returns. They are dropped here, as the
    // loop below refills the same buffers itself.
    RemoveMessages(MM_WOM_DONE, false);
    UnprepareAll(true);
    m_nQueued = 0;
    POSITION pos = m_buffers.GetHeadPosition();
    while (pos) {
        Buffer* b = static_cast<Buffer*>(m_buffers.GetNext(pos));
        uint32_t n = m_file.Read(b->pHeader->lpData, BUFFER_SIZE);
        if (n == 0)
            break;
        b->pHeader->dwBufferLength = n;
        if (!QueueOutput(b))
            break;
    }
    // Nothing was left to read or nothing could be queued, so no done message will come to end the
    // playback.
    if (m_nQueued == 0)
        m_nState = STATE_IDLE;
    Note(m_wave.OutRestart(m_hOut));
    m_bPaused = 0;
    return AUDIO_OK;
}

int CWaveDevice::Stop()
{
    // Read before Release, which sets the state to idle. After a playback that ended by itself the
    // answer is AUDIO_ERR_IDLE, yet the file it kept open is closed.
    bool active = m_nState != STATE_IDLE;
    Release();
    return active ? AUDIO_OK : AUDIO_ERR_IDLE;
}

// ---------------------------------------------------------------------------------------------
// Queries

int CWaveDevice::GetCapability(uint32_t device, uint32_t index, int32_t* out)
{
    return QueryMciCapability(m_mci, MCI_TYPE_WAVEAUDIO, device, index, out, nullptr);
}

bool CWaveDevice::FileHasDeviceFormat()
{
    uint16_t size = 0;
    unsigned char block[kMaxFormatSize];
    // Sizes are compared first, so that memcmp covers two blocks of equal length. A block above
    // kMaxFormatSize counts as different.
    return m_pFormat && m_file.GetFormatSize(&size) && size == m_nFormatSize && size <= sizeof block &&
           m_file.ReadFormat(block, size) && std::memcmp(block, m_pFormat, size) == 0;
}

uint32_t CWaveDevice::FileDuration()
{
    uint32_t ms = 0;
    if (!m_file.GetDuration(&ms))
        return 0;
    return ms;
}

int CWaveDevice::GetDuration(const CAudioItem* item, uint32_t* out)
{
    if (!item || !item->pszPath || !out)
        return 0;
    if (m_file.IsOpen()) {
        // Only the held file is answered for while one is open; the paths are compared without
        // regard to case.
        if (_stricmp(m_file.GetPath(), item->pszPath) != 0)
            return 0;
        uint32_t ms = 0;
        if (!m_file.GetDuration(&ms))
            return 0;
        // The file grows only when a buffer comes back, so the input's position can be ahead of
        // it. The larger of the two is reported.
        if (m_nState == STATE_RECORDING) {
            uint32_t position = 0;
            if (GetPosition(&position) && position > ms)
                ms = position;
        }
        *out = ms;
        return 1;
    }
    uint32_t ms = 0;
    if (!CWaveFile::GetFileDuration(item->pszPath, &ms))
        return 0;
    *out = ms;
    return 1;
}

int CWaveDevice::IsFormatSupported(const void* format, int32_t* out)
{
    if (!format || !out)
        return 0;
    HWAVEOUT query = nullptr;
    MMRESULT r = m_wave.OutOpen(&query, WAVE_MAPPER, static_cast<const WAVEFORMATEX*>(format),
                                nullptr, WAVE_FORMAT_QUERY);
    // A refused format is stored as the last error, although the caller only asked a question.
    Note(r);
    *out = r == MMSYSERR_NOERROR ? 1 : 0;
    return *out;
}

int CWaveDevice::GetSupportedFormat(const void* desired, void* buffer, uint16_t size)
{
    if (!buffer || size != sizeof(WAVE_FORMAT_HEADER))
        return 0;
    // A desired format that is not in the table starts the search at index 0. On a card that takes
    // only 8-bit mono, candidate 3 leads through 4 to 11 to candidate 12.
    int start = 0;
    if (desired)
        for (int i = 0; i < CANDIDATE_COUNT; ++i)
            if (std::memcmp(&Candidate(i), desired, sizeof(WAVE_FORMAT_HEADER)) == 0) {
                start = i;
                break;
            }
    for (int i = start; i < CANDIDATE_COUNT; ++i) {
        std::memcpy(buffer, &Candidate(i), sizeof(WAVE_FORMAT_HEADER));
        int32_t yes = 0;
        if (IsFormatSupported(buffer, &yes) && yes)
            return 1;
    }
    // No candidate plays: the buffer is cleared so that the last one tried does not look like an
    // answer.
    std::memset(buffer, 0, size);
    return 0;
}

int CWaveDevice::GetActivity(int32_t* out)
{
    if (!out)
        return 0;
    *out = m_nState;
    return 1;
}

int CWaveDevice::GetPosition(uint32_t* out)
{
    if (!out || !m_pFormat)
        return 0;
    // While paused the start offset holds the pause position; the output's own counter is
    // not reset until Resume and must not be added to it again.
    if (m_hOut && m_bPaused) {
        *out = m_nStartOffset;
        return 1;
    }
    MMTIME t = {};
    // Only a request: the driver may answer in another unit and say so in wType, which is why the
    // type is examined again below.
    t.wType = TIME_SAMPLES;
    MMRESULT r;
    if (m_hOut)
        r = m_wave.OutGetPosition(m_hOut, &t);
    else if (m_hIn)
        r = m_wave.InGetPosition(m_hIn, &t);
    else
        return 0;
    if (!Note(r))
        return 0;
    const WAVEFORMATEX* f = Format();
    uint32_t ms;
    // A byte count is divided by the bytes per second: 44100 bytes of 16-bit stereo at 11025 Hz
    // are 1000 ms, which with a start at 250 reads 1250.
    if (t.wType == TIME_SAMPLES)
        ms = ToMilliseconds(t.u.sample, f->nSamplesPerSec);
    else if (t.wType == TIME_BYTES)
        ms = ToMilliseconds(t.u.cb, f->nSamplesPerSec * f->nBlockAlign);
    else
        ms = t.u.ms;
    uint32_t position = m_nStartOffset + ms;
    // Playback has run to its end: the position is the file's duration.
    if (m_hOut && m_nQueued == 0 && m_file.IsOpen() && !m_file.IsWritable())
        position = FileDuration();
    *out = position;
    return 1;
}

int CWaveDevice::SetPosition(uint32_t position)
{
    if (!m_file.IsOpen() || !m_file.Seek(position))
        return 0;
    // The exact end of the data is still accepted; only an offset past it is refused.
    if (m_file.GetReadOffset() > m_file.GetDataStart() + m_file.GetDataLength())
        return 0;
    // Buffers already queued keep their old sound. Resume throws them away and reads from the new
    // place.
    m_nStartOffset = position;
    return 1;
}

// 0xFFFFFFFF selects the first output that supports volume; another selector matches only the
// device of that number. Answers -1 when none fits or when the capabilities of a candidate cannot
// be read.
int CWaveDevice::FindVolumeDevice(uint32_t selector)
{
    UINT count = m_wave.OutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        if (selector != 0xFFFFFFFFu && selector != i)
            continue;
        WAVEOUTCAPSA caps = {};
        if (m_wave.OutGetDevCaps(i, &caps) != MMSYSERR_NOERROR)
            return -1;
        if (caps.dwSupport & WAVECAPS_VOLUME)
            return int(i);
    }
    return -1;
}

int CWaveDevice::GetVolume(uint32_t selector, uint32_t* out)
{
    int device = out ? FindVolumeDevice(selector) : -1;
    if (device < 0)
        return 0;
    // The open output's volume; with none open, the chosen device's.
    DWORD v = 0;
    if (!Note(m_wave.OutGetVolume(m_hOut ? m_hOut : (HWAVEOUT)(UINT_PTR)device, &v)))
        return 0;
    *out = v;
    return 1;
}

int CWaveDevice::SetVolume(uint32_t selector, uint32_t volume)
{
    int device = FindVolumeDevice(selector);
    if (device < 0)
        return 0;
    // The waveform functions accept a device number in place of a handle here, hence the cast when
    // no output is open.
    return Note(m_wave.OutSetVolume(m_hOut ? m_hOut : (HWAVEOUT)(UINT_PTR)device, volume)) ? 1 : 0;
}

uint16_t CWaveDevice::GetLastError()
{
    return uint16_t(m_nLastError);
}

int CWaveDevice::GetErrorString(char* buffer)
{
    // Without a stored error the buffer is left untouched, so callers must go by the result.
    if (!buffer || m_nLastError == MMSYSERR_NOERROR)
        return 0;
    if (!m_wave.GetErrorText(m_nLastError, m_szError, sizeof m_szError))
        wsprintfA(m_szError, "Multimedia error %u", unsigned(m_nLastError));
    m_szError[sizeof m_szError - 1] = '\0';
    std::strcpy(buffer, m_szError);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Format blocks of files

int CWaveDevice::ReadFormatOfFile(const char* path, void* buffer, uint16_t size, bool sizeOnly)
{
    // While the file object holds a file, that file is examined.
    CWaveFile own;
    CWaveFile* file = &m_file;
    if (!m_file.IsOpen()) {
        if (!path || !own.OpenRead(path))
            return 0;
        file = &own;
    }
    // The buffer has two meanings: a 16-bit word that receives the size, or the destination of the
    // block itself.
    if (sizeOnly)
        return file->GetFormatSize(static_cast<uint16_t*>(buffer)) ? 1 : 0;
    return file->ReadFormat(buffer, size) ? 1 : 0;
}

int CWaveDevice::GetFileFormatSize(const char* path, uint16_t* size)
{
    if (!size)
        return 0;
    return ReadFormatOfFile(path, size, 0, true);
}

int CWaveDevice::GetFileFormat(const char* path, void* buffer, uint16_t size)
{
    if (!buffer || IsBadWritePtr(buffer, size))
        return 0;
    // Cleared first so that the bytes behind a shorter block read as zero: a 20-byte block in a
    // 24-byte buffer leaves four.
    std::memset(buffer, 0, size);
    return ReadFormatOfFile(path, buffer, size, false);
}
