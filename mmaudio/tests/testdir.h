// A scratch folder per test process and small byte helpers for the audio tests.
#pragma once

#include <gtest/gtest.h>
#include "testfiles.h"
#include "riffwave.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <process.h>
#  define vltest_getpid _getpid
#else
#  include <unistd.h>
#  define vltest_getpid getpid
#endif

namespace mmtest {

inline std::string ScratchDir()
{
    // The lambda runs on the first call only, so the folder is emptied once per process and files
    // of earlier tests in that process stay. The process id in the name keeps test programs that
    // run side by side apart.
    static std::string dir = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("vlmaud-test-" + std::to_string(vltest_getpid()));
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return dir;
}

inline std::string Scratch(const std::string& name)
{
    return (std::filesystem::path(ScratchDir()) / name).string();
}

inline std::string ReadBytes(const std::string& path)
{
    return vltest::ReadText(path);
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    vltest::WriteText(path, bytes);
}

inline WAVE_FORMAT_HEADER Pcm(uint16_t channels, uint32_t rate, uint16_t bits)
{
    WAVE_FORMAT_HEADER f = {};
    f.wFormatTag = WAVE_TAG_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Pcm(2, 11025, 16) gives 2 * 16 / 8 = 4 bytes a frame and 44100 bytes a second; cbSize stays
    // 0 from the initialiser.
    f.nBlockAlign = uint16_t(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

inline bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

inline uint32_t Le32(const std::string& s, size_t at)
{
    // Each char goes through uint8_t first, since a signed 0x80 would otherwise widen to
    // 0xFFFFFF80. The caller makes sure that at + 3 lies inside the string.
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

inline std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

inline std::string U16(uint16_t v)
{
    return std::string{char(v), char(v >> 8)};
}

inline std::string Chunk(const std::string& id, const std::string& body, bool pad = true)
{
    // The size word counts the body without the pad byte. A body of 3 bytes gives size 3 but 12
    // bytes in all, so the next chunk starts at an even offset.
    std::string s = id + U32(uint32_t(body.size())) + body;
    if (pad && (body.size() & 1))
        s += '\0';
    return s;
}

// A format chunk body: 16 bytes, or 18 plus extra bytes when extra is given.
inline std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                              int extra = -1)
{
    uint16_t align = uint16_t(channels * bits / 8);
    std::string s = U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
    if (extra >= 0)
        s += U16(uint16_t(extra)) + std::string(size_t(extra), '\x5A');
    return s;
}

inline std::string Riff(const std::string& chunks)
{
    // The added 4 is for "WAVE"; the size word is thus 8 less than the length of the file.
    return "RIFF" + U32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

} // namespace mmtest
