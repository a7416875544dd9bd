// Fax pages as the host's independent tools see them: a folder reachable from Windows and
// from the host, host commands run to their end, and a fax document's page decoded by
// libtiff's fax2tiff into a bilevel picture. For tests that link the fax utility library.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faxfile.h"
#include "taggedfile.h"

namespace vltest {

inline std::string ReadHostFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A fresh folder under /tmp, as Z:\tmp\... for Windows and /tmp/... for the host's tools.
struct HostDir
{
    std::string unix, win;
    explicit HostDir(const char* name)
    {
        static unsigned serial = 0;
        unix = "/tmp/" + std::string(name) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount()) + "-" + std::to_string(++serial);
        win = "Z:" + unix;
        std::replace(win.begin(), win.end(), '/', '\\');
        CreateDirectoryA(win.c_str(), NULL);
    }
    ~HostDir()
    {
        std::string command = "/bin/rm -rf " + unix;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        if (CreateProcessA("Z:\\bin\\rm", &command[5], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    std::string W(const std::string& file) const { return win + "\\" + file; }
    std::string U(const std::string& file) const { return unix + "/" + file; }
};

// Runs a shell command of the host to its end and returns its exit code (-1 when it could not
// start or did not end within two minutes). Wine cannot wait for a host program, so the
// script leaves its exit code in a file, renamed into place at its end.
inline int RunHost(const HostDir& dir, const std::string& command, std::string* output = nullptr)
{
    static unsigned serial = 0;
    const std::string tag = std::to_string(++serial);
    const std::string rc = dir.W("rc" + tag);
    {
        std::ofstream script(dir.W("run" + tag + ".sh"), std::ios::binary);
        script << "PATH=/usr/local/bin:/usr/bin:/bin\n(" << command << ") >" << dir.U("out" + tag) << " 2>&1\necho $? >"
               << dir.U("rc" + tag + ".tmp") << "\nmv " << dir.U("rc" + tag + ".tmp") << " " << dir.U("rc" + tag) << "\n";
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    std::string line = "sh " + dir.U("run" + tag + ".sh");
    if (!CreateProcessA("Z:\\bin\\sh", &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 6000 && GetFileAttributesA(rc.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(20);
    if (output)
        *output = ReadHostFile(dir.W("out" + tag));
    const std::string code = ReadHostFile(rc);
    return code.empty() ? -1 : atoi(code.c_str());
}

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

// The one-dimensionally coded data of a page of a fax document.
inline std::string CodedPage(const std::string& document, unsigned page = 1)
{
    CTaggedFile f;
    std::string data;
    if (!f.Open(CFaxFile::PageFileName(document.c_str(), page), 0))
        return data;
    uint32_t tag = 0, size = 0;
    if (f.DescendField(&tag, &size)) {
        while (f.DescendField(&tag, &size)) {
            if (tag == CFaxFile::tagCodedData) {
                while (f.DescendField(&tag, &size)) {
                    if (tag == CFaxFile::tagCoded1D) {
                        data.resize(size);
                        if (size)
                            f.Read(&data[0], size);
                    }
                    f.AscendField();
                }
            }
            f.AscendField();
        }
    }
    f.Close();
    return data;
}

// The number of end-of-line codes that close one-dimensional data (first bit in bit 0 of a
// byte): the code that ends the last line and the return to control after it, each a 1
// after at least eleven 0s, with nothing but fill between them.
inline int ClosingEols(const std::string& data)
{
    long bit = long(data.size()) * 8 - 1;
    auto at = [&](long b) { return (uint8_t(data[size_t(b / 8)]) >> (b % 8)) & 1; };
    while (bit >= 0 && !at(bit))
        --bit;
    int count = 0;
    while (bit >= 0) {
        long zeros = 0;
        while (bit - 1 - zeros >= 0 && !at(bit - 1 - zeros))
            ++zeros;
        if (zeros < 11)
            break;
        ++count;
        bit -= zeros + 1;
    }
    return count;
}

// Decodes a page of a fax document with fax2tiff (its one-dimensional data, at the vertical
// resolution given) and reads it back through ImageMagick. False, with fax2tiff's report in
// report, when the page has no data, the tools fail or fax2tiff finds bad rows.
inline bool DecodeWithFax2Tiff(const HostDir& dir, const std::string& document, unsigned page, int lpi, Bitmap& picture,
                               std::string* report = nullptr)
{
    static unsigned serial = 0;
    const std::string name = "page" + std::to_string(++serial);
    const std::string data = CodedPage(document, page);
    if (data.empty())
        return false;
    std::ofstream(dir.W(name + ".g3"), std::ios::binary) << data;
    std::string out;
    const int rc = RunHost(dir, "fax2tiff -v -1 -X 1728 -R " + std::to_string(lpi) + " -o " + dir.U(name + ".tif") + " " +
                                    dir.U(name + ".g3") + " && convert " + dir.U(name + ".tif") + " " + dir.U(name + ".pbm"),
                           &out);
    if (report)
        *report = out;
    if (rc != 0 || out.find("\n0 total bad rows") == std::string::npos || !ReadPbm(dir.W(name + ".pbm"), picture))
        return false;
    // fax2tiff knows no return to control: every end-of-line code after the one that ends
    // the last line reads as an empty row of its own, and those rows are cut off here.
    const int extra = ClosingEols(data) - 1;
    if (extra > 0 && picture.height >= extra) {
        picture.height -= extra;
        picture.px.resize(size_t(picture.width) * picture.height);
    }
    return true;
}

}  // namespace vltest
