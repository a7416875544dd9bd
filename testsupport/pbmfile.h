// Bilevel pictures as the host's tools write them (raw PBM): what tests read back from
// Ghostscript, ImageMagick or libtiff to look at ink on a page.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostrun.h"

namespace vltest {

// A bilevel picture, rows top-down, 1 = black.
struct Bitmap
{
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && px[size_t(y) * width + x]; }
    long Black(int x0, int y0, int x1, int y1) const
    {
        long n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                n += px[size_t(y) * width + x];
        return n;
    }
    // Rows with at least one black pel, in runs: the number of separate bands of ink.
    int InkBands() const
    {
        int bands = 0;
        bool previous = false;
        for (int y = 0; y < height; ++y) {
            bool ink = Black(0, y, width, y + 1) > 0;
            bands += ink && !previous;
            previous = ink;
        }
        return bands;
    }
};

// A raw PBM (P4) file.
inline bool ReadPbm(const std::string& path, Bitmap& b)
{
    const std::string s = ReadHostFile(path);
    std::istringstream in(s);
    std::string magic;
    in >> magic;
    if (magic != "P4")
        return false;
    auto number = [&]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        int v = 0;
        in >> v;
        return v;
    };
    b.width = number();
    b.height = number();
    in.get();
    const size_t start = size_t(in.tellg());
    const int stride = (b.width + 7) / 8;
    if (b.width <= 0 || b.height <= 0 || s.size() < start + size_t(stride) * b.height)
        return false;
    b.px.assign(size_t(b.width) * b.height, 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.px[size_t(y) * b.width + x] = (uint8_t(s[start + size_t(y) * stride + x / 8]) >> (7 - x % 8)) & 1;
    return true;
}

// Appends the picture to a PBM file (a file of several pictures holds pages one after another).
inline void WritePbm(const std::string& path, const Bitmap& b)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "P4\n" << b.width << " " << b.height << "\n";
    const int stride = (b.width + 7) / 8;
    std::vector<unsigned char> row(static_cast<size_t>(stride));
    for (int y = 0; y < b.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < b.width; ++x)
            if (b.px[size_t(y) * b.width + x])
                row[size_t(x / 8)] |= (unsigned char)(0x80 >> (x % 8));
        out.write((const char*)row.data(), stride);
    }
}

}  // namespace vltest
