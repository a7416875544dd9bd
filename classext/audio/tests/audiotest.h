// Shared pieces of the audio device tests: a scratch folder, wave and MIDI fixtures, message
// pumping for the audio library's simulated devices, the voice engine's call log, and sox as
// the independent reader of recorded files.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "hostpath.h"
#include "testfiles.h"

namespace audiotest {

inline std::string U16(uint16_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8)};
}

inline std::string U32(uint32_t v)
{
    return U16(uint16_t(v)) + U16(uint16_t(v >> 16));
}

inline std::string Chunk(const char* id, const std::string& body)
{
    std::string c = std::string(id, 4) + U32(uint32_t(body.size())) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

// The 18-byte wave format header of PCM.
inline std::string PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    uint16_t align = uint16_t(channels * bits / 8);
    return U16(1) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits) + U16(0);
}

// A RIFF wave file of the format (its 16-byte "fmt " body) and data bytes.
inline std::string WaveFile(const std::string& format18, size_t dataBytes)
{
    std::string data(dataBytes, '\0');
    for (size_t i = 0; i < dataBytes; ++i)
        data[i] = char((i * 7) & 0xFF);
    return "RIFF" + U32(uint32_t(4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1))) + "WAVE" +
           Chunk("fmt ", format18.substr(0, 16)) + Chunk("data", data);
}

// A MIDI file of four beats at 120 beats a minute: 2 s.
inline std::string TwoSecondMidi()
{
    std::string header("MThd\0\0\0\6\0\0\0\1\x01\xE0", 14);
    std::string events = std::string("\x00\x90\x3C\x40", 4) + std::string("\x8F\x00\x80\x3C\x00", 5) +
                         std::string("\x00\xFF\x2F\x00", 4);
    return header + "MTrk" + std::string("\0\0\0", 3) + char(events.size()) + events;
}

inline const std::string& ScratchDir()
{
    static std::string dir = [] {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        // A folder of its own: process ids come round again from run to run.
        char path[MAX_PATH];
        for (DWORD n = GetTickCount();; ++n) {
            snprintf(path, sizeof path, "%svlaudio-test-%lu-%lu", tmp, GetCurrentProcessId(), n);
            if (CreateDirectoryA(path, nullptr) || GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
        return std::string(path) + "\\";
    }();
    return dir;
}

inline std::string Scratch(const std::string& name)
{
    return ScratchDir() + name;
}

inline std::string WriteFixture(const std::string& name, const std::string& bytes)
{
    std::string path = Scratch(name);
    vltest::WriteText(path, bytes);
    return path;
}

inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Handles the audio library's messages until the condition holds or the time is up.
template <class Condition>
bool PumpUntil(Condition done, DWORD timeoutMs = 5000)
{
    DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (done())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

// The engines of this test process: a spool folder and a call log of its own, chosen before
// the first engine call.
inline const std::string& EngineLogPath()
{
    static std::string log = [] {
        std::string root = Scratch("engine");
        CreateDirectoryA(root.c_str(), nullptr);
        SetEnvironmentVariableA("VL_ENGINE_ROOT", root.c_str());
        std::string path = Scratch("engine-calls.log");
        SetEnvironmentVariableA("VL_ENGINE_LOG", path.c_str());
        return path;
    }();
    return log;
}

// Chosen when the program starts: whichever test runs first may make the first engine call.
inline const bool kEngineLogChosen = !EngineLogPath().empty();

// The lines the engines logged from `mark` on whose function is one of `functions`, without
// the process id: "VoxOpenDevice(device=8) -> 0".
inline std::vector<std::string> EngineCalls(size_t mark, const std::vector<std::string>& functions)
{
    std::string text = vltest::ReadText(EngineLogPath());
    std::vector<std::string> calls;
    size_t at = mark < text.size() ? mark : text.size();
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at = end + 1;
        size_t space = line.find(' ');
        std::string call = space == std::string::npos ? line : line.substr(space + 1);
        for (const std::string& f : functions)
            if (call.compare(0, f.size() + 1, f + "(") == 0)
                calls.push_back(call);
    }
    return calls;
}

inline size_t EngineLogMark()
{
    return vltest::ReadText(EngineLogPath()).size();
}

// What sox reads in a wave file: sample rate, channels and sample frames, from its text dump
// of the samples. Empty when sox is not on the host or cannot read the file.
struct SoxView
{
    bool read = false;
    unsigned rate = 0;
    unsigned channels = 0;
    size_t frames = 0;
};

inline SoxView ReadWithSox(const std::string& wavePath)
{
    SoxView view;
    std::string in = vlhost::HostPath(wavePath);
    std::string dumpPath = wavePath + ".dat";
    std::string out = vlhost::HostPath(dumpPath);
    if (in.empty() || out.empty() || GetFileAttributesA("Z:\\usr\\bin\\sox") == INVALID_FILE_ATTRIBUTES)
        return view;
    DeleteFileA(dumpPath.c_str());
    // A host process is not waited for through its handle: the dump takes its name only once
    // sox has written it whole.
    const std::string arguments = "-c \"/usr/bin/sox '" + in + "' -t dat '" + out + ".part' && mv '" + out +
                            ".part' '" + out + "'\"";
    if (!vlhost::StartHostShell(arguments))
        return view;
    for (int i = 0; i < 300 && GetFileAttributesA(dumpPath.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(20);
    std::string dump = vltest::ReadText(dumpPath);
    if (dump.empty())
        return view;
    view.read = true;
    size_t at = 0;
    while (at < dump.size()) {
        size_t end = dump.find('\n', at);
        if (end == std::string::npos)
            end = dump.size();
        std::string l = dump.substr(at, end - at);
        at = end + 1;
        if (sscanf(l.c_str(), "; Sample Rate %u", &view.rate) == 1 || sscanf(l.c_str(), "; Channels %u", &view.channels) == 1)
            continue;
        if (!l.empty() && l[0] != ';')
            ++view.frames;
    }
    return view;
}

} // namespace audiotest
