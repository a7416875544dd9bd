// Whole-file reads and writes for tests that check what a program stored.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace vltest {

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

} // namespace vltest
