#include "imagefax.h"

#include <windows.h>
#include <stdio.h>

#include <vector>

#include "dibformat.h"
#include "faxfile.h"

namespace {

const int kFaxWidth = 1728;

struct Bilevel {
    int width = 0;
    std::vector<std::vector<bool>> rows;  // top row first; true = black
};

bool ReadAll(const std::string& path, std::vector<uint8_t>& data)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    fclose(f);
    return true;
}

// The next header number of a PBM: whitespace and '#' comments are skipped.
bool PbmNumber(const std::vector<uint8_t>& d, size_t& at, long& value)
{
    for (;;) {
        while (at < d.size() && isspace(d[at])) ++at;
        if (at < d.size() && d[at] == '#') {
            while (at < d.size() && d[at] != '\n') ++at;
            continue;
        }
        break;
    }
    if (at >= d.size() || !isdigit(d[at])) return false;
    value = 0;
    while (at < d.size() && isdigit(d[at])) {
        value = value * 10 + (d[at++] - '0');
        if (value > 1000000) return false;
    }
    return true;
}

// One picture of a PBM file, whose header begins at `at` ("P1" or "P4"); `at` is left just
// after the picture, where netpbm puts the next one.
bool ParsePbm(const std::vector<uint8_t>& d, size_t& at, Bilevel& img, std::string& error)
{
    const bool raw = d[at + 1] == '4';
    at += 2;
    long w = 0, h = 0;
    if (!PbmNumber(d, at, w) || !PbmNumber(d, at, h) || w <= 0 || h <= 0) {
        error = "the PBM header is damaged";
        return false;
    }
    img.width = int(w);
    if (w > kFaxWidth) return true;  // refused by the caller with the width
    if (h > 0xFFFF) {
        error = "the picture has too many rows for one fax page";
        return false;
    }
    ++at;  // the single whitespace after the height
    const size_t rowBytes = size_t(w + 7) / 8;
    if (raw && (at > d.size() || (d.size() - at) / rowBytes < size_t(h))) {
        error = "the PBM picture is cut short";
        return false;
    }
    for (long y = 0; y < h; ++y) {
        std::vector<bool> row(static_cast<size_t>(w));
        for (long x = 0; x < w; ++x) {
            if (raw) {
                row[size_t(x)] = (d[at + size_t(x) / 8] >> (7 - x % 8)) & 1;
            } else {
                while (at < d.size() && isspace(d[at])) ++at;
                if (at >= d.size() || (d[at] != '0' && d[at] != '1')) {
                    error = "the PBM picture is cut short";
                    return false;
                }
                row[size_t(x)] = d[at++] == '1';
            }
        }
        if (raw) at += rowBytes;
        img.rows.push_back(std::move(row));
    }
    return true;
}

bool ParseBmp(const std::vector<uint8_t>& d, Bilevel& img, std::string& error)
{
    DibImage dib;
    DibError e = DibParseBmpFile(d.data(), d.size(), &dib);
    if (e != DIB_OK) {
        error = std::string("the BMP file is not usable: ") + DibErrorText(e);
        return false;
    }
    if (dib.header.biBitCount != 1 || dib.colors.size() < 8) {
        error = "only two-colour BMP pictures can be sent as a fax";
        return false;
    }
    // The darker of the two colours is black.
    auto luma = [&](int i) { return dib.colors[i * 4] + 6 * dib.colors[i * 4 + 1] + 3 * dib.colors[i * 4 + 2]; };
    bool zeroIsBlack = luma(0) < luma(1);
    img.width = dib.header.biWidth;
    if (img.width > kFaxWidth) return true;
    int height = dib.header.biHeight;
    uint32_t rowSize = DibRowSize(img.width, 1);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = dib.bits.data() + size_t(height - 1 - y) * rowSize;  // bottom-up
        std::vector<bool> row(static_cast<size_t>(img.width));
        for (int x = 0; x < img.width; ++x) {
            bool one = (src[x / 8] >> (7 - x % 8)) & 1;
            row[size_t(x)] = one != zeroIsBlack;
        }
        img.rows.push_back(std::move(row));
    }
    return true;
}

bool IsPbmAt(const std::vector<uint8_t>& d, size_t at)
{
    return d.size() - at >= 2 && d[at] == 'P' && (d[at + 1] == '1' || d[at + 1] == '4');
}

// Hands each picture of one file to take, in order; stops at the first it refuses (false).
template <class Take>
bool ReadPictures(const std::string& path, Take take, std::string& error)
{
    std::vector<uint8_t> data;
    if (!ReadAll(path, data)) {
        error = path + ": the picture cannot be read";
        return false;
    }
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
        Bilevel img;
        if (!ParseBmp(data, img, error)) {
            error = name + ": " + error;
            return false;
        }
        return take(img, name);
    }
    if (!IsPbmAt(data, 0)) {
        error = name + ": the picture is neither a bilevel PBM nor a BMP file";
        return false;
    }
    // netpbm writes the pictures of a sequence one after another; whitespace may part them.
    size_t at = 0;
    for (int n = 1;; ++n) {
        Bilevel img;
        const std::string which = name + " (picture " + std::to_string(n) + ")";
        if (!ParsePbm(data, at, img, error)) {
            error = which + ": " + error;
            return false;
        }
        if (!take(img, which)) return false;
        while (at < data.size() && isspace(data[at])) ++at;
        if (at >= data.size()) return true;
        if (!IsPbmAt(data, at)) {
            error = name + ": what follows picture " + std::to_string(n) + " is no PBM picture";
            return false;
        }
    }
}

// Codes one picture as the open page: each row is one line, a full fax line wide. A row is
// passed as the pels where the colour changes, white first, ending with the line width, so
// a blank row is one white run over the whole line and is counted like any other.
bool WritePage(CFaxFile& doc, const Bilevel& img)
{
    std::vector<int> line;
    for (const auto& row : img.rows) {
        line.assign(1, 0);
        bool black = false;
        for (int x = 0; x < img.width; ++x) {
            if (row[size_t(x)] != black) {
                line.push_back(x);
                black = !black;
            }
        }
        if (black) line.push_back(img.width);  // the black run ends with the picture
        if (line.back() < kFaxWidth) line.push_back(kFaxWidth);  // white up to the line's end
        if (!doc.WritePageLine(line.data(), int(line.size()) - 1)) return false;
    }
    return true;
}

}  // namespace

int ImageToFax(const std::vector<std::string>& imagePaths, const std::string& faxPath, bool fine, std::string& error)
{
    CFaxFile doc;
    if (!doc.Open(faxPath.c_str(), 1)) {
        error = "the fax document cannot be created";
        return 1;
    }
    doc.SetFormats(CFaxFile::format1D);
    SIZE resolution{204, fine ? 196 : 98};
    doc.SetResolution(resolution);
    // Each picture is coded as soon as it is read: a long sequence is never held whole.
    int rc = 0;
    unsigned short page = 0;
    auto take = [&](const Bilevel& img, const std::string& which) {
        if (img.width > kFaxWidth) {
            error = which + ": the picture is wider than a fax line (1728 pels)";
            rc = 2;
        } else if (img.rows.empty() || img.rows.size() > 0xFFFF) {
            error = which + ": the picture has no rows or too many for one fax page";
            rc = 2;
        } else if (page == 999) {
            error = "a fax holds at most 999 pages";
            rc = 2;
        } else {
            bool written = doc.OpenPage(++page, 1) && WritePage(doc, img);
            // The stored height is the number of lines written: one for each row.
            written = doc.ClosePage() && written && doc.GetPageHeight() == img.rows.size();
            if (!written) {
                error = "the fax document could not be written";
                rc = 1;
            }
        }
        return rc == 0;
    };
    for (const auto& path : imagePaths) {
        if (!ReadPictures(path, take, error)) {
            if (rc == 0) rc = 2;
            break;
        }
    }
    if (rc == 0 && page == 0) {
        error = "no picture was given";
        rc = 2;
    }
    if (!doc.Close() && rc == 0) {
        error = "the fax document could not be written";
        rc = 1;
    }
    if (rc != 0) CFaxFile::Remove(faxPath.c_str());
    return rc;
}
