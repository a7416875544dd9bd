// Header lines laid over the pages of a call: the page files are tagged files (a 16-byte
// header "PGIM", then fields of a 32-bit tag, a 32-bit size and the data, containers holding
// fields), whose coded data is T.4; the engine reads them with a reader of its own, as it
// links no part of the suite's libraries but the T.4 coder.
#include "pagestamp.h"

#include <string.h>

#include <algorithm>

#include "enginecore.h"
#include "t4codec.h"

namespace fapi {

namespace {

const uint32_t kTagDocument = 0xF0434F44, kTagFormat = 0x00000001, kTagOldFormat = 0x00000000;
const uint32_t kTagPage = 0xF0474150, kTagPageHeight = 0x00000000, kTagCodedData = 0xF000000A, kTagCoded1D = 1;

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

struct Field {
    uint32_t tag;
    size_t start;  // the field's header
    size_t data;
    uint32_t size;
};

// The fields one after the other in [from, to); false when one runs past the end.
bool FieldsIn(const std::vector<uint8_t>& b, size_t from, size_t to, std::vector<Field>& fields)
{
    fields.clear();
    while (from + 8 <= to) {
        const uint32_t size = Le32(b, from + 4);
        if (size > to - from - 8) return false;
        fields.push_back({Le32(b, from), from, from + 8, size});
        from += 8 + size_t(size);
    }
    return true;
}

// The fields of the outermost container `tag` of a tagged file.
bool Outermost(const std::vector<uint8_t>& b, uint32_t tag, std::vector<Field>& fields)
{
    if (b.size() < 16 || memcmp(b.data(), "PGIM", 4) != 0) return false;
    const size_t first = Le16(b, 4);
    std::vector<Field> top;
    if (first < 16 || first > b.size() || !FieldsIn(b, first, b.size(), top) || top.empty() || top[0].tag != tag)
        return false;
    return FieldsIn(b, top[0].data, top[0].data + top[0].size, fields);
}

const Field* Find(const std::vector<Field>& fields, uint32_t tag)
{
    for (const Field& f : fields)
        if (f.tag == tag) return &f;
    return nullptr;
}

// A page file read: its fields and its rows of pels (1 black), as many as its height.
struct Page {
    std::vector<uint8_t> bytes;
    std::vector<Field> fields;
    std::vector<std::vector<uint8_t>> rows;
};

bool ReadPage(const std::string& path, int width, Page& page)
{
    if (!eng::ReadWholeFile(path, page.bytes) || !Outermost(page.bytes, kTagPage, page.fields)) return false;
    const Field* coded = Find(page.fields, kTagCodedData);
    std::vector<Field> kinds;
    if (!coded || !FieldsIn(page.bytes, coded->data, coded->data + coded->size, kinds)) return false;
    const Field* oneD = Find(kinds, kTagCoded1D);
    if (!oneD) return false;
    const Field* height = Find(page.fields, kTagPageHeight);
    const size_t lines = height && height->size >= 2 ? Le16(page.bytes, height->data) : 0xFFFF;
    CT4Decoder decoder;
    decoder.Begin(page.bytes.data() + oneD->data, oneD->size, T4_CODING_1D, width);
    if (decoder.FindFirstEol() < 0) return false;
    for (int n; page.rows.size() < lines && (n = decoder.ReadLine()) >= 0;) {
        if (n == 0) continue;  // an EOL alone is no line
        std::vector<uint8_t> row(size_t(width), 0);
        const int32_t* p = decoder.Line();
        for (int k = 2; k <= n; k += 2)
            for (int32_t x = std::max<int32_t>(0, p[k - 1]); x < std::min<int32_t>(width, p[k]); ++x) row[size_t(x)] = 1;
        page.rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace

int DocumentWidth(const std::string& document)
{
    std::vector<uint8_t> b;
    std::vector<Field> fields;
    if (!eng::ReadWholeFile(document, b) || !Outermost(b, kTagDocument, fields)) return 1728;
    if (const Field* f = Find(fields, kTagFormat); f && f->size >= 4 && Le16(b, f->data + 2))
        return Le16(b, f->data + 2);
    if (const Field* f = Find(fields, kTagOldFormat); f && f->size >= 6 && Le16(b, f->data + 4))
        return Le16(b, f->data + 4);
    return 1728;
}

bool StampPage(const std::string& pagePath, const std::string& headerPath, int width, std::vector<uint8_t>& out)
{
    if (width < 1 || width > 32767) return false;
    Page page, header;
    if (!ReadPage(pagePath, width, page) || !ReadPage(headerPath, width, header)) return false;

    CT4Encoder encoder;
    encoder.Begin(T4_CODING_1D, width, 1);
    std::vector<int32_t> positions;
    for (size_t y = 0; y < page.rows.size(); ++y) {
        std::vector<uint8_t>& row = page.rows[y];
        if (y < header.rows.size())
            for (size_t x = 0; x < row.size(); ++x) row[x] |= header.rows[y][x];
        positions.assign(1, 0);
        uint8_t colour = 0;
        for (int x = 0; x < width; ++x)
            if (row[size_t(x)] != colour) {
                positions.push_back(x);
                colour ^= 1;
            }
        positions.push_back(width);
        encoder.WriteLine(positions.data(), int(positions.size()) - 1);
    }
    encoder.End();
    const uint16_t height = uint16_t(std::min<size_t>(page.rows.size(), 0xFFFF));

    // The page's fields in their order, the height and the coded data new.
    std::vector<uint8_t> body;
    bool coded = false;
    for (const Field& f : page.fields) {
        if (f.tag == kTagPageHeight) {
            Put32(body, kTagPageHeight);
            Put32(body, 2);
            body.push_back(uint8_t(height));
            body.push_back(uint8_t(height >> 8));
        } else if (f.tag == kTagCodedData && !coded) {
            coded = true;
            Put32(body, kTagCodedData);
            Put32(body, uint32_t(8 + encoder.Size()));
            Put32(body, kTagCoded1D);
            Put32(body, uint32_t(encoder.Size()));
            body.insert(body.end(), encoder.Data(), encoder.Data() + encoder.Size());
        } else if (f.tag != kTagCodedData) {
            body.insert(body.end(), page.bytes.begin() + f.start, page.bytes.begin() + f.data + f.size);
        }
    }
    out.assign({'P', 'G', 'I', 'M', 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Put32(out, kTagPage);
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

}  // namespace fapi
