// Whole-file reads and writes for tests that check what a program stored, and a small wave
// file for tests that play one.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <string>
#if defined(_WIN32)
#include <windows.h>
#endif

namespace vltest {

#if defined(_WIN32)
// Whether a file or folder of that name is there.
inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
#endif

// The file's bytes, or an empty string when it cannot be opened.
inline std::string ReadText(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

// Replaces the file with these bytes; a file that cannot be written fails the test.
inline void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size()) << path;
    std::fclose(f);
}

// A PCM wave file of the given milliseconds (8 kHz, 16 bit, mono) whose samples differ.
inline std::string PcmWave(unsigned ms)
{
    const uint32_t data = 16 * ms;
    std::string w = "RIFF";
    auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    u32(36 + data);
    w += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    w += "data";
    u32(data);
    for (uint32_t i = 0; i < data; ++i)
        w += char(0x80 + (i * 37) % 50);
    return w;
}

} // namespace vltest
