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

bool ParsePbm(const std::vector<uint8_t>& d, Bilevel& img, std::string& error)
{
    size_t at = 2;
    long w = 0, h = 0;
    if (!PbmNumber(d, at, w) || !PbmNumber(d, at, h) || w <= 0 || h <= 0) {
        error = "the PBM header is damaged";
        return false;
    }
    img.width = int(w);
    if (w > kFaxWidth) return true;  // refused by the caller with the width
    bool raw = d[1] == '4';
    ++at;  // the single whitespace after the height
    size_t rowBytes = size_t(w + 7) / 8;
    for (long y = 0; y < h; ++y) {
        std::vector<bool> row(static_cast<size_t>(w));
        for (long x = 0; x < w; ++x) {
            if (raw) {
                size_t byte = at + size_t(y) * rowBytes + size_t(x) / 8;
                if (byte >= d.size()) { error = "the PBM picture is cut short"; return false; }
                row[size_t(x)] = (d[byte] >> (7 - x % 8)) & 1;
            } else {
                while (at < d.size() && isspace(d[at])) ++at;
                if (at >= d.size() || (d[at] != '0' && d[at] != '1')) {
                    error = "the PBM picture is cut short";
                    return false;
                }
                row[size_t(x)] = d[at++] == '1';
            }
        }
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

}  // namespace

int ImageToFax(const std::string& imagePath, const std::string& faxPath, bool fine, std::string& error)
{
    std::vector<uint8_t> data;
    if (!ReadAll(imagePath, data)) {
        error = "the picture cannot be read";
        return 2;
    }
    Bilevel img;
    bool ok;
    if (data.size() >= 2 && data[0] == 'P' && (data[1] == '1' || data[1] == '4'))
        ok = ParsePbm(data, img, error);
    else if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        ok = ParseBmp(data, img, error);
    else {
        error = "the picture is neither a bilevel PBM nor a BMP file";
        return 2;
    }
    if (!ok) return 2;
    if (img.width > kFaxWidth) {
        error = "the picture is wider than a fax line (1728 pels)";
        return 2;
    }
    if (img.rows.empty() || img.rows.size() > 0xFFFF) {
        error = "the picture has no rows or too many for one fax page";
        return 2;
    }

    CFaxFile doc;
    if (!doc.Open(faxPath.c_str(), 1)) {
        error = "the fax document cannot be created";
        return 1;
    }
    doc.SetFormats(CFaxFile::format1D);
    SIZE resolution{204, fine ? 196 : 98};
    doc.SetResolution(resolution);
    int written = doc.OpenPage(1, 1);
    std::vector<int> line;
    for (size_t y = 0; written && y < img.rows.size(); ++y) {
        // Element 0 is 0, then each pel where the colour changes, white first; a narrower
        // picture is completed with white.
        line.assign(1, 0);
        bool black = false;
        for (int x = 0; x < img.width; ++x) {
            if (img.rows[y][size_t(x)] != black) {
                line.push_back(x);
                black = !black;
            }
        }
        if (black) line.push_back(img.width);
        written = doc.WritePageLine(line.data(), int(line.size()) - 1);
    }
    written = doc.ClosePage() && written;
    written = doc.Close() && written;
    if (!written) {
        CFaxFile::Remove(faxPath.c_str());
        error = "the fax document could not be written";
        return 1;
    }
    return 0;
}
