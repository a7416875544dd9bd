// Fax pages as the host's independent tools see them: a fax document's page decoded by
// libtiff's fax2tiff into a bilevel picture (host folders and commands: hostrun.h). For tests
// that link the fax utility library.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faxfile.h"
#include "hostrun.h"
#include "pbmfile.h"
#include "taggedfile.h"

namespace vltest {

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

// What tesseract reads on a page of a fax document (decoded by fax2tiff at fine, else standard
// resolution); empty when the page does not decode.
inline std::string ReadPageText(const HostDir& dir, const std::string& document, unsigned page)
{
    static unsigned serial = 0;
    Bitmap picture;
    if (!DecodeWithFax2Tiff(dir, document, page, 196, picture) && !DecodeWithFax2Tiff(dir, document, page, 98, picture))
        return std::string();
    const std::string name = "ocr" + std::to_string(++serial);
    WritePbm(dir.W(name + ".pbm"), picture);
    std::string text;
    RunHost(dir, "convert " + dir.U(name + ".pbm") + " -resize 50% " + dir.U(name + ".png") + " && tesseract " +
                     dir.U(name + ".png") + " - 2>/dev/null",
            &text);
    return text;
}

}  // namespace vltest
