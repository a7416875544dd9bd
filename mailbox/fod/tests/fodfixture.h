// Fixtures of the fax-on-demand tests: fax documents and bitmaps laid out by hand.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "faxfile.h"

namespace fodtest {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// A fax document of blank pages with one-dimensional coding at 204 x 98 dpi.
inline void MakeFax(const std::string& path, int pages = 1)
{
    CFaxFile doc;
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 98};
    doc.SetResolution(res);
    doc.SetFormats(CFaxFile::format1D);
    for (int p = 1; p <= pages; ++p) {
        ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
        int white[] = {1728};
        for (int y = 0; y < 20; ++y)
            doc.WritePageLine(white, 0);
        ASSERT_TRUE(doc.ClosePage());
    }
    ASSERT_TRUE(doc.Close());
}

// A 1-bit bitmap of 64 x 32 pels with a black bar across its middle.
inline void MakeBitmap(const std::string& path)
{
    const int w = 64, h = 32, row = 8;
    std::string bits;
    for (int y = 0; y < h; ++y)
        bits += (y >= 12 && y < 20) ? std::string(row, '\0') : std::string(row, '\xFF');
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string info = u32(40) + u32(w) + u32(h) + u16(1) + u16(1) + u32(0) + u32((uint32_t)bits.size()) + u32(2835) +
                       u32(2835) + u32(2) + u32(0);
    std::string palette = std::string("\0\0\0\0", 4) + std::string("\xFF\xFF\xFF\0", 4);
    uint32_t offset = 14 + 40 + 8;
    WriteAll(path, "BM" + u32(offset + (uint32_t)bits.size()) + u32(0) + u32(offset) + info + palette + bits);
}

} // namespace fodtest
