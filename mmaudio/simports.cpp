/*
 * Stands in for the Windows waveform, MCI, auxiliary and MIDI volume calls with in-memory devices
 * whose progress is computed from a simulated clock. Wave buffers move only inside Pump, which
 * turns the time since its last run into bytes, plays or fills the queued headers and posts
 * completion messages to the callback window. MCI devices hold no running state: their position is
 * worked out from the clock when a command asks for it. Calls that use SIM_FAIL first look for an
 * injected result, which lets a test provoke a chosen failure once.
 */
#include "simports.h"
#include "mcidev.h"
#include "midifile.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Clock and failures

CSimClock::CSimClock(bool manual, uint32_t speed)
    : m_manual(manual), m_speed(speed ? speed : 1), m_now(0), m_origin(GetTickCount())
{
}

// A manual clock returns m_now as it stands. Otherwise the ticks since construction are multiplied
// by the speed and m_now is added: at speed 10, 250 ms of real time count as 2500 ms.
uint64_t CSimClock::Now() const
{
    if (m_manual)
        return m_now;
    // The subtraction is cut to 32 bits before it is widened, so a wrap of GetTickCount does no
    // harm: from origin 0xFFFFFFF0 to tick 0x10 gives 32 ms.
    return uint64_t(DWORD(GetTickCount() - DWORD(m_origin))) * m_speed + m_now;
}

// An injected result is good for one call: the entry is erased as it is handed out, so the next
// call of that name runs normally. When nothing is set, *result is left untouched.
bool CSimFailures::Take(const char* call, uint32_t* result)
{
    auto it = m_next.find(call);
    if (it == m_next.end())
        return false;
    *result = it->second;
    m_next.erase(it);
    return true;
}

// Returns from the enclosing method, so where it stands decides what has already happened. Methods
// that take a handle or device id check that first, and a call with a bad one does not use up the
// injected result. An injected 0 also returns at once, reporting success without doing the work.
#define SIM_FAIL(name)                                                                         \
    do {                                                                                       \
        uint32_t injected_;                                                                    \
        if (Take(name, &injected_))                                                            \
            return injected_;                                                                  \
    } while (0)

// ---------------------------------------------------------------------------------------------
// Waveform devices

namespace {

MMRESULT PrepareHeader(WAVEHDR* hdr)
{
    if (!hdr)
        return MMSYSERR_INVALPARAM;
    hdr->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// A header still in the queue must not be released, because Pump goes on using its pointer until
// Complete takes it out.
MMRESULT UnprepareHeader(WAVEHDR* hdr)
{
    if (!hdr)
        return MMSYSERR_INVALPARAM;
    if (hdr->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    hdr->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// The queue keeps only the caller's pointer, so the header and its data must stay alive until
// Complete posts them back. The INQUEUE test keeps one header from standing in a queue twice.
MMRESULT Enqueue(std::deque<WAVEHDR*>& queue, WAVEHDR* hdr)
{
    if (!hdr)
        return MMSYSERR_INVALPARAM;
    if (!(hdr->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (hdr->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    // WHDR_DONE is cleared so that a header used again does not look finished before it has been
    // processed.
    hdr->dwFlags = (hdr->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    queue.push_back(hdr);
    return MMSYSERR_NOERROR;
}

// The default rule for formats: 8-bit or 16-bit PCM, mono or stereo, 8000 to 48000 Hz, with a
// block size that agrees with the other fields. 16-bit stereo needs nBlockAlign 2 * 16 / 8 = 4.
bool DefaultAccepts(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec >= 8000 &&
           f.nSamplesPerSec <= 48000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// A timer callback without a window gets no context pointer, so the port to pump is kept here.
// There is room for one: the port that started its timer last.
CSimWavePort* g_timerPort = nullptr;

} // namespace

CSimWavePort::CSimWavePort(CSimClock& clock)
    : m_clock(clock), m_accepts(DefaultAccepts), m_lastPump(clock.Now())
{
}

CSimWavePort::~CSimWavePort()
{
    if (m_timer)
        KillTimer(nullptr, m_timer);
    // KillTimer does not remove a WM_TIMER already in the message queue; with the pointer cleared,
    // TimerProc ignores such a late tick instead of calling a destroyed port.
    if (g_timerPort == this)
        g_timerPort = nullptr;
}

void CALLBACK CSimWavePort::TimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_timerPort)
        g_timerPort->Pump();
}

// With a manual clock no timer runs, and streams advance only when Pump is called. With a real
// clock, one 10 ms timer serves both directions, and the thread must dispatch messages for it to
// fire.
void CSimWavePort::StartTimer()
{
    if (m_clock.IsManual() || m_timer)
        return;
    // Restarts the measurement, so that time passed while both streams were closed is not credited
    // to the new one.
    m_lastPump = m_clock.Now();
    g_timerPort = this;
    m_timer = SetTimer(nullptr, 0, 10, TimerProc);
}

// Output and input share the timer, so closing one of them must leave it running for the other.
void CSimWavePort::StopTimerWhenClosed()
{
    if (m_timer && !m_out.open && !m_in.open) {
        KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
}

// The checks shared by both open calls, in a fixed order: with no devices at all even WAVE_MAPPER
// gives MMSYSERR_NODRIVER, and the format is looked at only once the device number is valid.
MMRESULT CSimWavePort::CheckOpen(UINT device, UINT count, const WAVEFORMATEX* format) const
{
    if (count == 0)
        return MMSYSERR_NODRIVER;
    if (device != WAVE_MAPPER && device >= count)
        return MMSYSERR_BADDEVICEID;
    if (!format)
        return MMSYSERR_INVALPARAM;
    if (!m_accepts(*format))
        return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

// Converts elapsed time to bytes and carries the fraction, in thousandths of a byte, to the next
// call, so that many short steps add up to the exact rate. At 11025 bytes per second, 10 ms give
// 110 bytes and remainder 250; the fourth such step gives 111 and remainder 0, in total 441 bytes
// for 40 ms.
uint32_t CSimWavePort::BytesFor(Stream& s, uint64_t milliseconds)
{
    uint64_t total = milliseconds * s.format.nAvgBytesPerSec + s.remainder;
    s.remainder = total % 1000;
    return uint32_t(total / 1000);
}

// Hands the front header back to its owner; the queue must not be empty. The message is posted,
// not sent, so the window handles it later from its message loop. Its wParam is the address of the
// stream, the same value the open call gave out as the handle.
void CSimWavePort::Complete(Stream& s, UINT message)
{
    WAVEHDR* h = s.queue.front();
    s.queue.pop_front();
    // headDone counts within the front buffer only, so it must restart at 0 for the header that
    // moves up.
    s.headDone = 0;
    h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    PostMessageA(s.callback, message, (WPARAM)&s, (LPARAM)h);
}

// Advances both streams to the present. Each loop spends the bytes due on the front buffers, which
// may complete several in one call. Bytes still due when the queue runs empty are dropped: a
// starved stream loses that time and does not catch up later.
void CSimWavePort::Pump()
{
    uint64_t now = m_clock.Now();
    uint64_t elapsed = now - m_lastPump;
    // Moved forward even when no stream is running. This is what lets the pause and start calls
    // discard idle time by pumping before they change the state.
    m_lastPump = now;
    if (m_out.open && m_out.running && !m_out.paused) {
        uint32_t bytes = BytesFor(m_out, elapsed);
        while (bytes > 0 && !m_out.queue.empty()) {
            WAVEHDR* h = m_out.queue.front();
            uint32_t left = h->dwBufferLength - m_out.headDone;
            uint32_t take = left < bytes ? left : bytes;
            const unsigned char* from = reinterpret_cast<const unsigned char*>(h->lpData) + m_out.headDone;
            // Keeps a copy of everything played since the last OutOpen, in order.
            m_played.insert(m_played.end(), from, from + take);
            m_out.headDone += take;
            m_out.position += take;
            bytes -= take;
            // A buffer of length 0 also ends here: it takes no bytes and completes at once, so it
            // cannot stall the loop.
            if (m_out.headDone == h->dwBufferLength)
                Complete(m_out, MM_WOM_DONE);
        }
    }
    if (m_in.open && m_in.running) {
        uint32_t bytes = BytesFor(m_in, elapsed);
        while (bytes > 0 && !m_in.queue.empty()) {
            WAVEHDR* h = m_in.queue.front();
            // Input measures its progress in dwBytesRecorded rather than headDone, so the owner
            // can see how much a buffer holds when it comes back.
            uint32_t left = h->dwBufferLength - h->dwBytesRecorded;
            uint32_t take = left < bytes ? left : bytes;
            unsigned char* to = reinterpret_cast<unsigned char*>(h->lpData) + h->dwBytesRecorded;
            for (uint32_t i = 0; i < take; ++i) {
                if (m_source.empty()) {
                    // A square wave of about 500 Hz, valid for 8-bit and 16-bit samples.
                    uint64_t n = (m_in.position + i) / 16;
                    // The level changes every 16 bytes, a period of 32 bytes: 500 Hz at 16000
                    // bytes per second, and in proportion at other rates. Counting from the stream
                    // position keeps the wave unbroken across buffers.
                    to[i] = (n & 1) ? 0x40 : 0xC0;
                } else {
                    // Supplied source data repeats from its beginning when it runs out, and
                    // m_sourceAt carries on from one buffer to the next.
                    to[i] = m_source[m_sourceAt++ % m_source.size()];
                }
            }
            h->dwBytesRecorded += take;
            m_in.position += take;
            bytes -= take;
            if (h->dwBytesRecorded == h->dwBufferLength)
                Complete(m_in, MM_WIM_DATA);
        }
    }
}

// Answers in samples only when asked for them and m_positionType does not force bytes; a request
// for another unit, such as TIME_MS, is answered in bytes. wType is rewritten to the unit used, so
// callers must read it before the value. Byte position 8820 with 4-byte blocks is sample 2205.
void CSimWavePort::FillPosition(const Stream& s, MMTIME* time) const
{
    UINT want = m_positionType == TIME_BYTES ? TIME_BYTES : time->wType;
    if (want == TIME_SAMPLES && s.format.nBlockAlign) {
        time->wType = TIME_SAMPLES;
        time->u.sample = DWORD(s.position / s.format.nBlockAlign);
    } else {
        time->wType = TIME_BYTES;
        time->u.cb = DWORD(s.position);
    }
}

// The handle is the address of m_out itself, so there is one output stream at a time, whatever the
// number of devices. It runs from the moment it is opened, and playing begins as soon as a buffer
// is queued.
MMRESULT CSimWavePort::OutOpen(HWAVEOUT* handle, UINT device, const WAVEFORMATEX* format,
                               HWND callback, DWORD flags)
{
    SIM_FAIL("OutOpen");
    MMRESULT r = CheckOpen(device, m_nOutputs, format);
    // A format query ends here, before the test for an open stream, so it can be answered while
    // the device is in use.
    if (r != MMSYSERR_NOERROR || (flags & WAVE_FORMAT_QUERY))
        return r;
    if (m_out.open)
        return MMSYSERR_ALLOCATED;
    m_out = Stream();
    m_out.open = true;
    m_out.running = true;
    m_out.format = *format;
    // Only the fixed structure is copied, not extra bytes behind it, so the copy must not claim to
    // have them.
    m_out.format.cbSize = 0;
    m_out.callback = callback;
    m_out.device = device == WAVE_MAPPER ? 0 : device;
    // Cleared on opening and not on closing, so what was played can still be examined after
    // OutClose.
    m_played.clear();
    *handle = reinterpret_cast<HWAVEOUT>(&m_out);
    StartTimer();
    return MMSYSERR_NOERROR;
}

// Tests the open flag as well as the address, because the handle value is the same after every
// opening and an old one would otherwise still match.
#define SIM_OUT_HANDLE(h)                                                                      \
    if (!m_out.open || (h) != reinterpret_cast<HWAVEOUT>(&m_out))                               \
    return MMSYSERR_INVALHANDLE
#define SIM_IN_HANDLE(h)                                                                       \
    if (!m_in.open || (h) != reinterpret_cast<HWAVEIN>(&m_in))                                  \
    return MMSYSERR_INVALHANDLE

// Refused while buffers are queued; the owner calls OutReset first, which hands them all back.
MMRESULT CSimWavePort::OutClose(HWAVEOUT h)
{
    SIM_OUT_HANDLE(h);
    SIM_FAIL("OutClose");
    if (!m_out.queue.empty())
        return WAVERR_STILLPLAYING;
    m_out.open = false;
    StopTimerWhenClosed();
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::OutPrepareHeader(HWAVEOUT h, WAVEHDR* hdr)
{
    SIM_OUT_HANDLE(h);
    SIM_FAIL("OutPrepareHeader");
    return PrepareHeader(hdr);
}

MMRESULT CSimWavePort::OutUnprepareHeader(HWAVEOUT h, WAVEHDR* hdr)
{
    SIM_OUT_HANDLE(h);
    return UnprepareHeader(hdr);
}

MMRESULT CSimWavePort::OutWrite(HWAVEOUT h, WAVEHDR* hdr)
{
    SIM_OUT_HANDLE(h);
    SIM_FAIL("OutWrite");
    return Enqueue(m_out.queue, hdr);
}

MMRESULT CSimWavePort::OutPause(HWAVEOUT h)
{
    SIM_OUT_HANDLE(h);
    SIM_FAIL("OutPause");
    // Pumped while still running, so that the time up to the pause is played.
    Pump();
    m_out.paused = true;
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::OutRestart(HWAVEOUT h)
{
    SIM_OUT_HANDLE(h);
    SIM_FAIL("OutRestart");
    // Pumped while still paused: this moves m_lastPump to the present without playing anything, so
    // the length of the pause is not made up for afterwards.
    Pump();
    m_out.paused = false;
    return MMSYSERR_NOERROR;
}

// Hands back every queued buffer as done, played or not, and counts the position from 0 again.
// Clearing the remainder drops the fraction of a byte left from before.
MMRESULT CSimWavePort::OutReset(HWAVEOUT h)
{
    SIM_OUT_HANDLE(h);
    SIM_FAIL("OutReset");
    while (!m_out.queue.empty())
        Complete(m_out, MM_WOM_DONE);
    m_out.position = 0;
    m_out.remainder = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::OutGetPosition(HWAVEOUT h, MMTIME* time)
{
    SIM_OUT_HANDLE(h);
    SIM_FAIL("OutGetPosition");
    if (!time)
        return MMSYSERR_INVALPARAM;
    // Brings the position up to the moment of the call instead of the last timer tick. Buffers
    // that finish on the way are completed, so asking for a position can post messages.
    Pump();
    FillPosition(m_out, time);
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::OutGetDevCaps(UINT device, WAVEOUTCAPSA* caps)
{
    SIM_FAIL("OutGetDevCaps");
    if (device >= m_nOutputs || !caps)
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof *caps);
    std::snprintf(caps->szPname, sizeof caps->szPname, "Simulated wave output %u", device);
    caps->wChannels = 2;
    caps->dwFormats = WAVE_FORMAT_4S16 | WAVE_FORMAT_1M08;
    caps->dwSupport = m_volumeSupported ? (WAVECAPS_VOLUME | WAVECAPS_LRVOLUME) : 0;
    return MMSYSERR_NOERROR;
}

// Accepts either the handle of the open stream or a plain device number cast to a handle, as the
// Windows volume calls do. With two outputs, the value 1 means the second device.
MMRESULT CSimWavePort::VolumeDevice(HWAVEOUT h, UINT* device) const
{
    if (h == reinterpret_cast<HWAVEOUT>(const_cast<Stream*>(&m_out)) && m_out.open)
        *device = m_out.device;
    else if ((UINT_PTR)h < m_nOutputs)
        *device = UINT((UINT_PTR)h);
    else
        return MMSYSERR_INVALHANDLE;
    return m_volumeSupported ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED;
}

MMRESULT CSimWavePort::OutGetVolume(HWAVEOUT h, DWORD* volume)
{
    SIM_FAIL("OutGetVolume");
    UINT device = 0;
    MMRESULT r = VolumeDevice(h, &device);
    if (r == MMSYSERR_NOERROR)
        *volume = Volume(device);
    return r;
}

MMRESULT CSimWavePort::OutSetVolume(HWAVEOUT h, DWORD volume)
{
    SIM_FAIL("OutSetVolume");
    UINT device = 0;
    MMRESULT r = VolumeDevice(h, &device);
    if (r == MMSYSERR_NOERROR)
        m_volume[device] = volume;
    return r;
}

// Volumes are kept by device number, apart from the stream, so they outlast closing. A device
// never set reports 0xFFFFFFFF, full level in both the left (low) and the right (high) word.
DWORD CSimWavePort::Volume(UINT device) const
{
    auto it = m_volume.find(device);
    return it == m_volume.end() ? 0xFFFFFFFF : it->second;
}

// Works like OutOpen, except that it does not set the stream running: buffers can be queued in
// advance, and recording begins with InStart.
MMRESULT CSimWavePort::InOpen(HWAVEIN* handle, UINT device, const WAVEFORMATEX* format,
                              HWND callback, DWORD flags)
{
    SIM_FAIL("InOpen");
    MMRESULT r = CheckOpen(device, m_nInputs, format);
    if (r != MMSYSERR_NOERROR || (flags & WAVE_FORMAT_QUERY))
        return r;
    if (m_in.open)
        return MMSYSERR_ALLOCATED;
    m_in = Stream();
    m_in.open = true;
    m_in.format = *format;
    m_in.format.cbSize = 0;
    m_in.callback = callback;
    m_in.device = device == WAVE_MAPPER ? 0 : device;
    m_sourceAt = 0;
    *handle = reinterpret_cast<HWAVEIN>(&m_in);
    StartTimer();
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::InClose(HWAVEIN h)
{
    SIM_IN_HANDLE(h);
    SIM_FAIL("InClose");
    if (!m_in.queue.empty())
        return WAVERR_STILLPLAYING;
    m_in.open = false;
    StopTimerWhenClosed();
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::InPrepareHeader(HWAVEIN h, WAVEHDR* hdr)
{
    SIM_IN_HANDLE(h);
    SIM_FAIL("InPrepareHeader");
    return PrepareHeader(hdr);
}

MMRESULT CSimWavePort::InUnprepareHeader(HWAVEIN h, WAVEHDR* hdr)
{
    SIM_IN_HANDLE(h);
    return UnprepareHeader(hdr);
}

MMRESULT CSimWavePort::InAddBuffer(HWAVEIN h, WAVEHDR* hdr)
{
    SIM_IN_HANDLE(h);
    SIM_FAIL("InAddBuffer");
    // Pump writes at this offset, so a buffer used again must start from 0 or it would be filled
    // from where it stopped before.
    if (hdr)
        hdr->dwBytesRecorded = 0;
    return Enqueue(m_in.queue, hdr);
}

MMRESULT CSimWavePort::InStart(HWAVEIN h)
{
    SIM_IN_HANDLE(h);
    SIM_FAIL("InStart");
    // Pumped before the stream runs, so the time between opening and starting is not recorded.
    Pump();
    m_in.running = true;
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::InStop(HWAVEIN h)
{
    SIM_IN_HANDLE(h);
    SIM_FAIL("InStop");
    // Records up to the moment of the stop; this also settles whether the front buffer holds
    // anything.
    Pump();
    m_in.running = false;
    // The buffer being filled comes back with what it holds; empty ones stay queued.
    if (!m_in.queue.empty() && m_in.queue.front()->dwBytesRecorded > 0)
        Complete(m_in, MM_WIM_DATA);
    return MMSYSERR_NOERROR;
}

// Unlike InStop, this returns all queued buffers, empty ones included, which is what InClose and
// InUnprepareHeader need. dwBytesRecorded tells the owner how much each one holds.
MMRESULT CSimWavePort::InReset(HWAVEIN h)
{
    SIM_IN_HANDLE(h);
    SIM_FAIL("InReset");
    m_in.running = false;
    while (!m_in.queue.empty())
        Complete(m_in, MM_WIM_DATA);
    m_in.position = 0;
    m_in.remainder = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT CSimWavePort::InGetPosition(HWAVEIN h, MMTIME* time)
{
    SIM_IN_HANDLE(h);
    SIM_FAIL("InGetPosition");
    if (!time)
        return MMSYSERR_INVALPARAM;
    Pump();
    FillPosition(m_in, time);
    return MMSYSERR_NOERROR;
}

// An unknown code returns false and leaves the buffer alone. A text too long for the buffer is cut
// and still terminated.
bool CSimWavePort::GetErrorText(MMRESULT error, char* buffer, UINT size)
{
    const char* text = nullptr;
    switch (error) {
    case MMSYSERR_ERROR: text = "Unspecified error."; break;
    case MMSYSERR_BADDEVICEID: text = "The device identifier is out of range."; break;
    case MMSYSERR_ALLOCATED: text = "The device is already allocated."; break;
    case MMSYSERR_INVALHANDLE: text = "The device handle is invalid."; break;
    case MMSYSERR_NODRIVER: text = "No device driver is installed."; break;
    case MMSYSERR_NOMEM: text = "Not enough memory."; break;
    case MMSYSERR_NOTSUPPORTED: text = "The function is not supported."; break;
    case MMSYSERR_INVALPARAM: text = "An invalid parameter was passed."; break;
    case WAVERR_BADFORMAT: text = "The wave format is not supported by the device."; break;
    case WAVERR_STILLPLAYING: text = "Buffers are still queued on the device."; break;
    case WAVERR_UNPREPARED: text = "The buffer has not been prepared."; break;
    }
    if (!text || !buffer || size == 0)
        return false;
    std::snprintf(buffer, size, "%s", text);
    return true;
}

// ---------------------------------------------------------------------------------------------
// MCI devices

namespace {

// Packs a time with minutes in the lowest byte and seconds in the next; the frames byte stays 0.
// 337000 ms is 5:37, packed as 0x2505.
DWORD Msf(uint64_t ms)
{
    uint64_t s = ms / 1000;
    return DWORD((s / 60) & 0xFF) | DWORD(s % 60) << 8;
}

} // namespace

CSimMciPort::CSimMciPort(CSimClock& clock) : m_clock(clock)
{
    for (uint32_t t = 0; t < 12; ++t)
        m_disc.push_back(150 + 17 * t);  // a disc of twelve tracks, 2:30 to 5:37
}

CSimMciPort::Device* CSimMciPort::Find(MCIDEVICEID id)
{
    auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : &it->second;
}

// Adds up the lengths of the tracks before this one, counted from 1. With the default disc, track
// 3 starts at 150 + 167 = 317 seconds. One past the last track gives the length of the whole disc,
// which Open relies on.
uint64_t CSimMciPort::TrackStart(uint32_t track) const
{
    uint64_t ms = 0;
    for (uint32_t t = 1; t < track && t <= m_disc.size(); ++t)
        ms += uint64_t(m_disc[t - 1]) * 1000;
    return ms;
}

// A track's end belongs to the next track: with the default disc, 149999 ms is track 1 and 150000
// ms is track 2. Positions at or past the end of the disc give the last track, and an empty disc
// gives 0.
uint32_t CSimMciPort::TrackAt(uint64_t ms) const
{
    uint64_t start = 0;
    for (uint32_t t = 1; t <= m_disc.size(); ++t) {
        uint64_t end = start + uint64_t(m_disc[t - 1]) * 1000;
        if (ms < end)
            return t;
        start = end;
    }
    return uint32_t(m_disc.size());
}

// Does more than read: when the clock has reached playTo, the device is switched to stopped here,
// as nothing else notices the end of playback. Code that depends on d.mode being current must
// therefore call this first.
uint64_t CSimMciPort::PositionOf(Device& d)
{
    if (d.mode == MODE_PLAYING) {
        uint64_t at = d.playFrom + (m_clock.Now() - d.playStart);
        if (at >= d.playTo) {
            d.mode = MODE_STOPPED;
            d.position = d.playTo;
        } else {
            return at;
        }
    }
    return d.position;
}

// In TMSF format the lowest byte is the track, then minutes and seconds within it; frames are
// ignored. With the default disc, 0x001E0102 is track 2 at 1:30, that is 150 + 90 seconds, or
// 240000 ms. A track number not on the disc is refused.
bool CSimMciPort::DecodeTime(const Device& d, DWORD v, uint64_t* ms) const
{
    if (d.timeFormat == MCI_FORMAT_TMSF) {
        uint32_t track = v & 0xFF;
        if (track < 1 || track > m_disc.size())
            return false;
        *ms = TrackStart(track) + (uint64_t((v >> 8) & 0xFF) * 60 + ((v >> 16) & 0xFF)) * 1000;
        return true;
    }
    *ms = v;
    return true;
}

MCIERROR CSimMciPort::Open(DWORD typeNumber, const char* element, MCIDEVICEID* id)
{
    SIM_FAIL("Open");
    *id = 0;
    DWORD type = LOWORD(typeNumber);
    DWORD number = HIWORD(typeNumber);
    // The high word carries the device ordinal, and only the first device of each type exists.
    if (number != 0)
        return MCIERR_DEVICE_NOT_INSTALLED;
    // Built as a local and stored only at the end, so a failed open leaves no entry behind and
    // uses up no id.
    Device d;
    d.type = type;
    if (type == MCI_TYPE_CDAUDIO) {
        if (!m_cdPresent)
            return MCIERR_DEVICE_NOT_INSTALLED;
        // The length is taken once, at opening, and Play and Seek check against this stored value.
        d.length = TrackStart(uint32_t(m_disc.size()) + 1);
    } else if (type == MCI_TYPE_SEQUENCER) {
        if (!m_seqPresent)
            return MCIERR_DEVICE_NOT_INSTALLED;
        if (element) {
            uint32_t ms = 0;
            MidiFileError why;
            // Only a file that cannot be opened counts as not found; other parse errors are
            // reported as an invalid file.
            if (!MidiFileDurationOfFile(element, &ms, &why))
                return why == MidiFileError::CannotOpen ? MCIERR_FILE_NOT_FOUND : MCIERR_INVALID_FILE;
            d.length = ms;
        }
    } else if (type != MCI_TYPE_WAVEAUDIO) {
        return MCIERR_INVALID_DEVICE_NAME;
    }
    *id = m_nextId++;
    m_devices[*id] = d;
    return 0;
}

MCIERROR CSimMciPort::Close(MCIDEVICEID id, bool)
{
    if (!Find(id))
        return MCIERR_INVALID_DEVICE_ID;
    // Stands before the erase: after an injected failure the device is still open and its id still
    // valid.
    SIM_FAIL("Close");
    m_devices.erase(id);
    return 0;
}

MCIERROR CSimMciPort::SetTimeFormat(MCIDEVICEID id, DWORD format)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("SetTimeFormat");
    if (format != MCI_FORMAT_MILLISECONDS && !(d->type == MCI_TYPE_CDAUDIO && (format == MCI_FORMAT_TMSF || format == MCI_FORMAT_MSF)))
        return MCIERR_BAD_TIME_FORMAT;
    d->timeFormat = format;
    return 0;
}

MCIERROR CSimMciPort::Status(MCIDEVICEID id, DWORD item, DWORD track, DWORD_PTR* value)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("Status");
    bool cd = d->type == MCI_TYPE_CDAUDIO;
    // With no disc, the mode is the only thing that can be asked; it then reads as not ready.
    if (cd && m_disc.empty() && item != MCI_STATUS_MODE)
        return MCIERR_DEVICE_NOT_READY;
    // Must come before the switch: it also updates the mode, so playback that has run out is
    // reported as stopped.
    uint64_t pos = PositionOf(*d);
    switch (item) {
    case MCI_STATUS_MODE:
        *value = d->mode == MODE_PLAYING ? MCI_MODE_PLAY
                 : d->mode == MODE_PAUSED ? MCI_MODE_PAUSE
                 : (cd && m_disc.empty()) ? MCI_MODE_NOT_READY : MCI_MODE_STOP;
        return 0;
    case MCI_STATUS_NUMBER_OF_TRACKS:
        *value = cd ? m_disc.size() : 1;
        return 0;
    case MCI_STATUS_LENGTH:
        if (cd && track) {
            if (track > m_disc.size())
                return MCIERR_OUTOFRANGE;
            *value = Msf(uint64_t(m_disc[track - 1]) * 1000);
        } else {
            *value = cd && d->timeFormat != MCI_FORMAT_MILLISECONDS ? Msf(d->length) : DWORD(d->length);
        }
        return 0;
    case MCI_STATUS_CURRENT_TRACK:
        *value = cd ? TrackAt(pos) : 1;
        return 0;
    case MCI_STATUS_POSITION:
        if (cd && d->timeFormat == MCI_FORMAT_TMSF) {
            uint32_t t = TrackAt(pos);
            // The reverse of DecodeTime: with the default disc, 240000 ms is 90 seconds into track
            // 2 and is reported as track 2, 1:30.
            uint64_t within = (pos - TrackStart(t)) / 1000;
            *value = MakeTmsf(t, uint32_t(within / 60), uint32_t(within % 60));
        } else {
            *value = DWORD(pos);
        }
        return 0;
    case MCI_STATUS_TIME_FORMAT:
        *value = d->timeFormat;
        return 0;
    }
    return MCIERR_UNSUPPORTED_FUNCTION;
}

MCIERROR CSimMciPort::Play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("Play");
    if (d->type == MCI_TYPE_CDAUDIO && m_disc.empty())
        return MCIERR_DEVICE_NOT_READY;
    // Recorded before the range checks, so a request refused as out of range can be examined too.
    // Flags other than MCI_FROM and MCI_TO have no effect here beyond this record.
    m_lastPlayFlags = flags;
    m_lastPlayFrom = from;
    m_lastPlayTo = to;
    // Without MCI_FROM playback goes on from the current position, and without MCI_TO it runs to
    // the end. Equal start and end are allowed; such a playback is found finished at the next
    // position query.
    uint64_t start = PositionOf(*d), end = d->length;
    if ((flags & MCI_FROM) && !DecodeTime(*d, from, &start))
        return MCIERR_OUTOFRANGE;
    if ((flags & MCI_TO) && !DecodeTime(*d, to, &end))
        return MCIERR_OUTOFRANGE;
    if (start > d->length || end > d->length || start > end)
        return MCIERR_OUTOFRANGE;
    d->mode = MODE_PLAYING;
    d->playStart = m_clock.Now();
    d->playFrom = start;
    d->playTo = end;
    return 0;
}

MCIERROR CSimMciPort::Pause(MCIDEVICEID id)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("Pause");
    // Taken before the mode is tested, since it may find that playback has already ended; the
    // device then stays stopped instead of becoming paused.
    uint64_t pos = PositionOf(*d);
    if (d->mode == MODE_PLAYING) {
        d->position = pos;
        d->mode = MODE_PAUSED;
    }
    return 0;
}

MCIERROR CSimMciPort::Resume(MCIDEVICEID id)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("Resume");
    // Starts a new clock interval at the frozen position and leaves playTo as Play set it, so the
    // original end still holds. A device that is not paused is left as it is, and the call
    // succeeds.
    if (d->mode == MODE_PAUSED) {
        d->mode = MODE_PLAYING;
        d->playStart = m_clock.Now();
        d->playFrom = d->position;
    }
    return 0;
}

MCIERROR CSimMciPort::Stop(MCIDEVICEID id)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("Stop");
    // The position must be read while the mode still says playing; once stopped, PositionOf
    // returns only the stored value. Keeping it lets a later Play without MCI_FROM go on from
    // here.
    d->position = PositionOf(*d);
    d->mode = MODE_STOPPED;
    return 0;
}

MCIERROR CSimMciPort::Seek(MCIDEVICEID id, DWORD to)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("Seek");
    uint64_t ms;
    // Seeking exactly to the end is allowed. A refused target leaves the device playing or paused
    // as it was, because the state changes only below.
    if (!DecodeTime(*d, to, &ms) || ms > d->length)
        return MCIERR_OUTOFRANGE;
    d->mode = MODE_STOPPED;
    d->position = ms;
    return 0;
}

MCIERROR CSimMciPort::GetDevCaps(MCIDEVICEID id, DWORD item, DWORD_PTR* value)
{
    Device* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    SIM_FAIL("GetDevCaps");
    bool cd = d->type == MCI_TYPE_CDAUDIO, wave = d->type == MCI_TYPE_WAVEAUDIO;
    switch (item) {
    case MCI_GETDEVCAPS_CAN_EJECT: *value = cd; return 0;
    case MCI_GETDEVCAPS_CAN_PLAY: *value = TRUE; return 0;
    case MCI_GETDEVCAPS_CAN_RECORD: *value = wave; return 0;
    case MCI_GETDEVCAPS_CAN_SAVE: *value = wave; return 0;
    case MCI_GETDEVCAPS_COMPOUND_DEVICE: *value = !cd; return 0;
    case MCI_GETDEVCAPS_HAS_AUDIO: *value = TRUE; return 0;
    case MCI_GETDEVCAPS_HAS_VIDEO: *value = FALSE; return 0;
    case MCI_GETDEVCAPS_USES_FILES: *value = !cd; return 0;
    }
    return MCIERR_UNSUPPORTED_FUNCTION;
}

bool CSimMciPort::GetErrorString(MCIERROR error, char* buffer, UINT size)
{
    const char* text = nullptr;
    switch (error) {
    case MCIERR_INVALID_DEVICE_ID: text = "Invalid MCI device ID. Use the ID returned when opening the MCI device."; break;
    case MCIERR_DEVICE_NOT_INSTALLED: text = "The specified device is not installed on the system."; break;
    case MCIERR_INVALID_DEVICE_NAME: text = "The specified device is not open or is not recognized by MCI."; break;
    case MCIERR_FILE_NOT_FOUND: text = "Cannot find the specified file. Make sure the path and filename are correct."; break;
    case MCIERR_INVALID_FILE: text = "The specified file cannot be played on the specified MCI device."; break;
    case MCIERR_DEVICE_NOT_READY: text = "The device is not ready."; break;
    case MCIERR_OUTOFRANGE: text = "The specified parameter is out of range for the specified command."; break;
    case MCIERR_BAD_TIME_FORMAT: text = "The specified value for the time format is invalid."; break;
    case MCIERR_UNSUPPORTED_FUNCTION: text = "The MCI device driver does not support this command."; break;
    case MCIERR_HARDWARE: text = "The device driver reported a hardware error."; break;
    }
    if (!text || !buffer || size == 0)
        return false;
    std::snprintf(buffer, size, "%s", text);
    return true;
}

MMRESULT CSimMciPort::AuxGetDevCaps(UINT device, AUXCAPSA* caps)
{
    SIM_FAIL("AuxGetDevCaps");
    // There is a single auxiliary device, number 0; a missing result structure is reported with
    // the same code as a wrong number.
    if (device != 0 || !caps)
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof *caps);
    std::snprintf(caps->szPname, sizeof caps->szPname, "Simulated CD audio");
    caps->wTechnology = AUXCAPS_CDAUDIO;
    caps->dwSupport = m_auxVolume ? (AUXCAPS_VOLUME | AUXCAPS_LRVOLUME) : 0;
    return MMSYSERR_NOERROR;
}

// Shared by the auxiliary and MIDI volume calls, which pass their own stored value by reference
// and either a place to read into or a value to set. The unused direction is null and skipped.
MMRESULT CSimMciPort::Volume(UINT device, DWORD& value, DWORD* get, const DWORD* set)
{
    if (device != 0)
        return MMSYSERR_BADDEVICEID;
    if (get)
        *get = value;
    if (set)
        value = *set;
    return MMSYSERR_NOERROR;
}

MMRESULT CSimMciPort::AuxGetVolume(UINT device, DWORD* volume)
{
    SIM_FAIL("AuxGetVolume");
    return Volume(device, m_auxVolumeValue, volume, nullptr);
}

MMRESULT CSimMciPort::AuxSetVolume(UINT device, DWORD volume)
{
    SIM_FAIL("AuxSetVolume");
    return Volume(device, m_auxVolumeValue, nullptr, &volume);
}

MMRESULT CSimMciPort::MidiOutGetDevCaps(UINT device, MIDIOUTCAPSA* caps)
{
    SIM_FAIL("MidiOutGetDevCaps");
    if (device != 0 || !caps)
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof *caps);
    std::snprintf(caps->szPname, sizeof caps->szPname, "Simulated MIDI synthesizer");
    caps->wTechnology = MOD_SYNTH;
    caps->dwSupport = m_midiVolume ? (MIDICAPS_VOLUME | MIDICAPS_LRVOLUME) : 0;
    return MMSYSERR_NOERROR;
}

MMRESULT CSimMciPort::MidiOutGetVolume(UINT device, DWORD* volume)
{
    SIM_FAIL("MidiOutGetVolume");
    return Volume(device, m_midiVolumeValue, volume, nullptr);
}

MMRESULT CSimMciPort::MidiOutSetVolume(UINT device, DWORD volume)
{
    SIM_FAIL("MidiOutSetVolume");
    return Volume(device, m_midiVolumeValue, nullptr, &volume);
}
