/*
 * Turns the rendered pages of a print job into a fax document. ReadPbmPage brings each picture to
 * rows of exactly kFaxWidth pels, FollowPaperLength cuts or lengthens a page by the paper length
 * that ReadJobInfo found for it in the PostScript, and WriteFaxDocument hands each output row to
 * CFaxFile as a list of colour changes. Lengths have to be applied between reading and writing,
 * since ReadPbmPage sets a page's height afresh. The functions share no state; the data travels in
 * PageImage and JobInfo.
 */
#include "faxdriver.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "faxfile.h"

namespace faxprn {

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& data)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    fclose(f);
    return true;
}

// The next number of a PBM header; whitespace and comments before it are skipped.
bool HeaderNumber(const std::vector<uint8_t>& d, size_t& at, long& value)
{
    // Loops because several comment lines may follow each other, with whitespace between them.
    for (;;) {
        while (at < d.size() && (d[at] == ' ' || d[at] == '\t' || d[at] == '\r' || d[at] == '\n'))
            ++at;
        if (at < d.size() && d[at] == '#') {
            while (at < d.size() && d[at] != '\n')
                ++at;
            continue;
        }
        break;
    }
    if (at >= d.size() || d[at] < '0' || d[at] > '9')
        return false;
    value = 0;
    while (at < d.size() && d[at] >= '0' && d[at] <= '9') {
        value = value * 10 + (d[at++] - '0');
        // Tested after each digit, so that value cannot overflow however many digits follow.
        if (value > 1000000)
            return false;
    }
    return true;
}

// Pel 0 is the top bit of byte 0: x = 10 takes byte 1 and shifts it right by 5.
bool Black(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The line representation of one row: 0, then every pel where the colour changes (white
// first), then the line's width.
void Changes(const uint8_t* row, std::vector<int>& line)
{
    // A white row gives {0, 1728} and a black one {0, 0, 1728}, where the second 0 marks the white
    // run at the start as empty.
    line.assign(1, 0);
    bool black = false;
    for (int x = 0; x < kFaxWidth; ++x) {
        // Whole bytes of the current colour are passed over at once.
        if ((x & 7) == 0 && x + 8 <= kFaxWidth && row[x >> 3] == (black ? 0xFF : 0x00)) {
            // Seven here and one from the loop make the step of eight.
            x += 7;
            continue;
        }
        if (Black(row, x) != black) {
            line.push_back(x);
            black = !black;
        }
    }
    line.push_back(kFaxWidth);
}

}  // namespace

bool ReadPbmPage(const std::string& path, PageImage& page, std::string& error)
{
    std::vector<uint8_t> d;
    if (!ReadFile(path, d)) {
        error = "the rendered page cannot be read: " + path;
        return false;
    }
    size_t at = 2;
    long w = 0, h = 0;
    if (d.size() < 2 || d[0] != 'P' || d[1] != '4' || !HeaderNumber(d, at, w) || !HeaderNumber(d, at, h) ||
        w <= 0 || h <= 0 || h > 0xFFFF) {
        error = "the rendered page is no bilevel picture: " + path;
        return false;
    }
    ++at;   // the single whitespace after the height
    const size_t stride = size_t(w + 7) / 8;
    if (d.size() < at + stride * size_t(h)) {
        error = "the rendered page is cut short: " + path;
        return false;
    }
    const int width = w < kFaxWidth ? int(w) : kFaxWidth;
    page.height = int(h);
    page.bits.assign(size_t(h) * (kFaxWidth / 8), 0);
    for (long y = 0; y < h; ++y) {
        const uint8_t* src = d.data() + at + size_t(y) * stride;
        uint8_t* dst = page.bits.data() + size_t(y) * (kFaxWidth / 8);
        // Whole bytes are copied and the remaining pels set one by one, so that padding bits in
        // the source's last byte cannot turn black. A width of 1001 copies 125 bytes and then
        // tests pel 1000 alone.
        memcpy(dst, src, size_t(width) / 8);
        for (int x = width & ~7; x < width; ++x)
            if (Black(src, x))
                dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return true;
}

JobInfo ReadJobInfo(const std::string& postScriptPath)
{
    JobInfo info;
    FILE* f = fopen(postScriptPath.c_str(), "rb");
    if (!f)
        return info;
    char line[1024];
    // The document's comments come first, up to %%EndComments; then the pages, each of
    // which may note its paper length.
    bool header = true;
    for (int n = 0; fgets(line, sizeof line, f); ++n) {
        // Without an %%EndComments the search for a title ends after 200 reads; pages are still
        // collected to the end of the file.
        if (strncmp(line, "%%EndComments", 13) == 0 || n >= 200)
            header = false;
        // The colon keeps a %%Pages: comment from counting as a page. The 0 holds the place of a
        // page that notes no length, so that later entries still match their pages.
        if (strncmp(line, "%%Page:", 7) == 0)
            info.paperLengths.push_back(0);
        else if (strncmp(line, "%%VlPaperLength:", 16) == 0 && !info.paperLengths.empty())
            info.paperLengths.back() = atoi(line + 16);
        if (header && strncmp(line, "%%Title:", 8) == 0) {
            std::string t = line + 8;
            while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
                t.pop_back();
            size_t start = t.find_first_not_of(' ');
            info.title = start == std::string::npos ? std::string() : t.substr(start);
        }
    }
    fclose(f);
    return info;
}

void FollowPaperLength(PageImage& page, int paperLength, int deviceDpi, int renderedDpi)
{
    if (paperLength >= 0 || deviceDpi <= 0)
        return;
    // Rounded to the nearest row: -408 at 204 dpi, rendered at 196, gives (79968 + 102) / 204 =
    // 392 rows.
    const long rows = (long(-paperLength) * renderedDpi + deviceDpi / 2) / deviceDpi;
    if (rows <= 0)
        return;
    page.height = int(rows);
    page.bits.resize(size_t(rows) * (kFaxWidth / 8), 0);   // white below a short rendering
}

bool WriteFaxDocument(const std::string& path, const std::vector<PageImage>& pages, bool fine,
                      unsigned formats, std::string& error)
{
    CFaxFile doc;
    if (!doc.Open(path.c_str(), 1)) {
        error = "the fax document cannot be created: " + path;
        return false;
    }
    SIZE resolution = {204, fine ? 196 : 98};
    doc.SetResolution(resolution);
    // Only the two lowest bits select codings; when neither is set, the document gets format1D.
    doc.SetFormats((unsigned short)(formats & 3 ? formats & 3 : CFaxFile::format1D));
    bool ok = true;
    std::vector<int> line;
    std::vector<uint8_t> merged(kFaxWidth / 8);
    for (size_t p = 0; ok && p < pages.size(); ++p) {
        const PageImage& page = pages[p];
        ok = doc.OpenPage((unsigned short)(p + 1), 1) != 0;
        const int step = fine ? 1 : 2;
        for (int y = 0; ok && y < page.height; y += step) {
            const uint8_t* row = page.Row(y);
            // The last row of an odd height has no partner and is written as it is: 5 rows give 3
            // lines.
            if (!fine && y + 1 < page.height) {
                const uint8_t* next = page.Row(y + 1);
                for (int i = 0; i < kFaxWidth / 8; ++i)
                    merged[size_t(i)] = uint8_t(row[i] | next[i]);
                row = merged.data();
            }
            Changes(row, line);
            // The count passed is the index of the closing width, one less than the number of
            // entries.
            doc.WritePageLine(line.data(), int(line.size()) - 1);
        }
        // The call stands before ok, so that it is made even after a failure; the same holds for
        // Close below.
        ok = doc.ClosePage() && ok;
    }
    ok = doc.Close() && ok;
    // A job without pages has created a document by now, which is removed like a failed one.
    if (!ok || pages.empty()) {
        CFaxFile::Remove(path.c_str());
        error = pages.empty() ? "the print job has no pages" : "the fax document could not be written: " + path;
        return false;
    }
    return true;
}

}  // namespace faxprn
