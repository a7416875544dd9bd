// The BMP, PCX and FAX file filters.
#include "filters.h"

#include "errexc.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Fax pages above this many bytes of pixels are refused: a damaged page height must not
// make the reader allocate without bound.
const uint32_t kMaxFaxImageSize = 256u * 1024 * 1024;

[[noreturn]] void Fail(int number) { ThrowErrorException(number); }

// Puts the finished temporary file in the target's place, replacing an existing file. Each failure
// of the move is reported as access denied.
void ReplaceFileWith(const char* temporary, const char* target)
{
#if defined(_WIN32)
    const bool ok = MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING) != 0;
#else
    const bool ok = rename(temporary, target) == 0;
#endif
    if (!ok)
        Fail(VLERR_ACCESS_DENIED);
}

// The result is ignored on purpose: this runs while cleaning up, where a second failure would hide
// the first.
void RemoveQuietly(const char* path)
{
#if defined(_WIN32)
    DeleteFileA(path);
#else
    remove(path);
#endif
}

// Plain sum of the three colour bytes, 0 for black to 765 for white; the fourth byte of the entry
// is left out.
uint32_t Brightness(const uint8_t* quad) { return uint32_t(quad[0]) + quad[1] + quad[2]; }

// Index of the darker colour of a one-bit picture (1 when both are alike: the fax
// convention of white 0 and black 1).
int DarkIndex(const DibImage& image)
{
    // Two entries of four bytes are needed to compare. With the fax table (white, black) the test
    // is 765 < 0, giving 1; with the PCX table (black, white) it is 0 < 765, giving 0.
    if (image.colors.size() < 8)
        return 1;
    return Brightness(&image.colors[0]) < Brightness(&image.colors[4]) ? 0 : 1;
}

// Gate for pictures that come from a caller. The writers index rows and colours by the header
// alone, so the header must describe a positive size and both buffers must be at least as long as
// it implies. Top-down pictures, with a negative height, are refused.
void CheckImage(const DibImage& image)
{
    uint32_t size = 0;
    if (image.header.biWidth <= 0 || image.header.biHeight <= 0 ||
        !DibImageSizeChecked(image.header.biWidth, image.header.biHeight, image.header.biBitCount, &size) ||
        image.bits.size() < size || image.colors.size() < DibColorSize(image.header))
        Fail(VLERR_INVALID_FORMAT);
}

}  // namespace

// ---- CFilFltBase ----

CFilFltBase::CFilFltBase() : m_cancel(nullptr), m_description(), m_dataOffset(0) {}

// Removes the temporary file of a write that was never committed; the target keeps its earlier
// content.
CFilFltBase::~CFilFltBase()
{
    DiscardWrite();
}

// Returns the filter to its empty state, which the BMP, PCX and FAX open methods rely on before
// they start. An unfinished write is discarded, not saved: only CommitWrite makes a file
// permanent.
void CFilFltBase::CloseFile()
{
    DiscardWrite();
    if (m_file.m_hFile != CFile::hFileNull)
        m_file.Abort();
    m_description = DIBHEADER();
    m_colors.clear();
    m_dataOffset = 0;
    m_target.Empty();
}

// For the single-page formats there is nothing to select, so only numbers above 1 are refused. The
// fax filter overrides this.
void CFilFltBase::SetPage(unsigned page)
{
    if (page > 1)
        Fail(VLERR_END_OF_FILE);
}

// Default for filters without a way to take over a page as it stands; the fax filter overrides it.
void CFilFltBase::CopyPage(CFilFltBase&)
{
    Fail(VLERR_NOT_SUPPORTED);
}

// Picks the filter by the given type or, without one, by the path's extension. The caller owns the
// result. With neither a type nor an extension the kind stays empty and ends in the unknown-type
// error.
CFilFltBase* CFilFltBase::CreateFilter(const char* path, const char* type)
{
    std::string kind;
    if (type)
        kind = type;
    else if (path) {
        const char* name = path;
        // The dot is looked for only behind the last separator: "C:\faxes.bmp\page" has no
        // extension, although its folder name contains a dot.
        for (const char* p = path; *p; ++p)
            if (*p == '\\' || *p == '/' || *p == ':')
                name = p + 1;
        if (const char* dot = strrchr(name, '.'))
            kind = dot + 1;
    }
    for (char& c : kind)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    if (kind == "BMP")
        return new CFilFltBmp;
    if (kind == "PCX")
        return new CFilFltPcx;
    if (kind == "FAX")
        return new CFilFltFax;
    Fail(VLERR_UNKNOWN_FILE_TYPE);
}

// Called between steps of long work. A cancel travels as the null exception, so callers must be
// ready to unwind from any point where this is called.
void CFilFltBase::CheckCancel()
{
    if (m_cancel && m_cancel->Poll())
        ThrowNullException();
}

void CFilFltBase::OpenForReading(const char* path)
{
    // MFC exceptions are thrown as pointers. The object is created up front so that Open can fill
    // it in; on failure the catcher takes it over, on success it is deleted here.
    CFileException* error = new CFileException;
    if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, error))
        throw error;
    error->Delete();
}

// Starts a write beside the target, in a file named after it with ".tmp~" added. The target is not
// touched until CommitWrite, so a failed or cancelled write costs the user nothing.
void CFilFltBase::BeginWrite(const char* path)
{
    DiscardWrite();
    m_target = path;
    m_temporary = m_target + ".tmp~";
    CFileException* error = new CFileException;
    if (!m_file.Open(m_temporary, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive |
                                      CFile::typeBinary, error)) {
        // Cleared because no file was opened: a name left here would make DiscardWrite delete a
        // file that this filter did not create.
        m_temporary.Empty();
        throw error;
    }
    error->Delete();
}

// The file must be closed before it is renamed, as it was opened for exclusive use. If Flush or
// Close throws, m_temporary still holds the name and DiscardWrite cleans up later.
void CFilFltBase::CommitWrite()
{
    m_file.Flush();
    m_file.Close();
    CString temporary = m_temporary;
    // From here on the filter has no write in progress, so the catch block below has to remove the
    // file by its saved name.
    m_temporary.Empty();
    try {
        ReplaceFileWith(temporary, m_target);
    } catch (...) {
        RemoveQuietly(temporary);
        throw;
    }
}

// A non-empty m_temporary is the sign of a write in progress; without one this does nothing, so a
// file open for reading is left alone. Abort closes the file without throwing, which lets the
// destructor call this.
void CFilFltBase::DiscardWrite()
{
    if (m_temporary.IsEmpty())
        return;
    if (m_file.m_hFile != CFile::hFileNull)
        m_file.Abort();
    RemoveQuietly(m_temporary);
    m_temporary.Empty();
}

// ---- CFilFltBmp ----

void CFilFltBmp::OpenRead(const char* path)
{
    CloseFile();
    OpenForReading(path);
    // The lower limit is the file header and four bytes more, so the header size at offsets 14 to
    // 17 can be read below without a further check. The upper limit bounds the buffer.
    const DWORD length = m_file.GetLength();
    if (length > DIB_MAX_IMAGE_SIZE + 0x10000u || length < sizeof(DIBFILEHEADER) + 4)
        Fail(VLERR_INVALID_FORMAT);
    std::vector<uint8_t> content(length);
    if (m_file.Read(content.data(), length) != length)
        Fail(VLERR_END_OF_FILE);
    m_file.Close();

    // One plane only (the 12-byte core header keeps its plane count at 8, the others at 12).
    const uint32_t headerSize = content[14] | content[15] << 8 | content[16] << 16 | uint32_t(content[17]) << 24;
    // The plane count then lies at offset 22 for a core header and at 26 for the others. A file
    // too short to hold it skips this test and is left to the parser.
    const size_t planesAt = 14 + (headerSize == sizeof(DIBCOREHEADER) ? 8 : 12);
    if (content.size() >= planesAt + 2 && (content[planesAt] | content[planesAt + 1] << 8) != 1)
        Fail(VLERR_INVALID_FORMAT);

    m_pending = 0;
    m_image = DibImage();
    const DibError error = DibParseBmpFile(content.data(), content.size(), &m_image);
    // The open still succeeds, so the picture's description is available; the stored error is
    // raised by ReadDib.
    if (error == DIB_ERR_TRUNCATED) {
        // Headers whose pixel data falls short: the failure of reading the pixels.
        m_pending = VLERR_END_OF_FILE;
    } else if (error != DIB_OK) {
        Fail(VLERR_INVALID_FORMAT);
    }
    m_description = m_image.header;
    m_colors = m_image.colors;
    DIBFILEHEADER fh;
    memcpy(&fh, content.data(), sizeof fh);
    m_dataOffset = fh.bfOffBits;
}

void CFilFltBmp::OpenWrite(const char* path)
{
    CloseFile();
    BeginWrite(path);
}

void CFilFltBmp::ReadDib(DibImage& image)
{
    if (m_pending)
        Fail(int(m_pending));
    if (m_image.header.biWidth <= 0)
        Fail(VLERR_INVALID_FORMAT);
    // The whole picture was parsed by OpenRead and the file is closed by now, so reading is just a
    // copy and can be repeated.
    CheckCancel();
    image = m_image;
}

// Builds the complete file in memory, writes it to the temporary file and then commits. Each call
// replaces the whole picture, since a BMP file has one page.
void CFilFltBmp::WriteDib(const DibImage& image)
{
    CheckImage(image);
    if (m_temporary.IsEmpty()) {
        // After a commit there is no temporary file, so another write begins a new one. The name
        // is copied first because BeginWrite assigns to m_target, the very string that would be
        // passed in.
        const CString target = m_target;
        BeginWrite(target);
    }
    const std::vector<uint8_t> file = DibBuildBmpFile(image.header, image.colors.data(), image.bits.data());
    // Drops what an earlier attempt on the same temporary file left behind, for instance one that
    // was cancelled before the commit.
    m_file.SetLength(0);
    m_file.Write(file.data(), UINT(file.size()));
    // Last chance to cancel: after the commit the old target is gone.
    CheckCancel();
    CommitWrite();
    m_description = image.header;
    m_dataOffset = uint32_t(sizeof(DIBFILEHEADER) + DIB_HEADER_SIZE + DibColorSize(image.header));
}

// ---- CFilFltPcx ----

CFilFltPcx::CFilFltPcx() : m_encoding(0), m_planes(0), m_lineBytes(0), m_bufferPos(0), m_bufferFill(0) {}

// Reads and checks the header only; the pixels are decoded by ReadDib, so the file stays open.
void CFilFltPcx::OpenRead(const char* path)
{
    CloseFile();
    OpenForReading(path);
    PCXHEADER h;
    if (m_file.Read(&h, sizeof h) != sizeof h || h.version > 8 || h.xMax < h.xMin || h.yMax < h.yMin)
        Fail(VLERR_INVALID_FORMAT);
    // The corners are inclusive, hence the 1: xMin 0 and xMax 1727 make 1728 pels, for which a
    // line needs at least 216 bytes.
    const int32_t width = int32_t(h.xMax) - h.xMin + 1;
    const int32_t height = int32_t(h.yMax) - h.yMin + 1;
    // Two colours only; and a line must hold the image's width.
    if (h.bitsPerPixel * h.planes != 1 || uint32_t(h.bytesPerLine) * 8 < uint32_t(width))
        Fail(VLERR_INVALID_FORMAT);
    uint32_t imageSize = 0;
    if (!DibImageSizeChecked(width, height, 1, &imageSize))
        Fail(VLERR_INVALID_FORMAT);
    m_encoding = h.encoding;
    m_planes = h.planes;
    m_lineBytes = uint32_t(h.bytesPerLine) * h.planes;

    m_description = DIBHEADER();
    m_description.biSize = DIB_HEADER_SIZE;
    m_description.biWidth = width;
    m_description.biHeight = height;
    m_description.biPlanes = 1;
    m_description.biBitCount = 1;
    m_description.biSizeImage = imageSize;
    // In PCX data bit 0 is black and bit 1 white, so the table is the reverse of the one for fax
    // pages and the bits can be taken over unchanged.
    static const uint8_t blackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    m_colors.assign(blackWhite, blackWhite + 8);
    m_dataOffset = sizeof(PCXHEADER);
}

void CFilFltPcx::OpenWrite(const char* path)
{
    CloseFile();
    BeginWrite(path);
}

// Next byte of the file through m_buffer, or -1 at the end. The position and fill must both be
// reset after a Seek, as ReadDib does, or old buffered bytes would be returned.
int CFilFltPcx::NextByte()
{
    if (m_bufferPos == m_bufferFill) {
        m_bufferFill = m_file.Read(m_buffer, sizeof m_buffer);
        m_bufferPos = 0;
        if (m_bufferFill == 0)
            return -1;
    }
    return m_buffer[m_bufferPos++];
}

void CFilFltPcx::ReadDib(DibImage& image)
{
    if (m_description.biWidth <= 0)
        Fail(VLERR_INVALID_FORMAT);
    const uint32_t height = uint32_t(m_description.biHeight);
    const uint32_t rowSize = DibRowSize(m_description.biWidth, 1);
    // A run-length byte pair stands for at most 63 bytes: data that cannot fill the image
    // is refused before the image is allocated.
    const uint64_t data = m_file.GetLength() > m_dataOffset ? m_file.GetLength() - m_dataOffset : 0;
    const uint64_t needed = uint64_t(m_lineBytes) * height;
    // A pair gives at most 63 bytes for 2, or 31.5 per byte, rounded up to 32. An image of 2200
    // lines of 216 bytes needs 475200 bytes, so fewer than 14850 bytes of coded data cannot fill
    // it. Any encoding other than 1 is taken as plain bytes.
    if ((m_encoding == 1 ? data * 32 : data) < needed)
        Fail(VLERR_END_OF_FILE);

    DibImage out;
    out.header = m_description;
    out.colors = m_colors;
    out.bits.assign(size_t(rowSize) * height, 0);

    m_file.Seek(LONG(m_dataOffset), CFile::begin);
    m_bufferPos = m_bufferFill = 0;
    // Kept outside the row loop, so a run may go on from one line into the next.
    unsigned runLeft = 0;
    uint8_t runByte = 0;
    // File lines and bitmap rows are padded differently, so only the shorter length is stored. For
    // 1000 pels a line may have 126 bytes and a row 128: the last two stay 0. Longer file lines
    // are still decoded to their end to stay in step with the data.
    const uint32_t keep = std::min(m_lineBytes, rowSize);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = out.bits.data() + size_t(height - 1 - y) * rowSize;
        for (uint32_t x = 0; x < m_lineBytes; ++x) {
            if (runLeft == 0) {
                const int b = NextByte();
                if (b < 0)
                    Fail(VLERR_END_OF_FILE);
                // The two top bits mark a run: the low six bits are its length and the next byte
                // is its value. 0xC5 followed by 0x00 stands for five zero bytes.
                if (m_encoding == 1 && b >= 0xC0) {
                    const int value = NextByte();
                    if (value < 0)
                        Fail(VLERR_END_OF_FILE);
                    runLeft = unsigned(b & 0x3F);
                    runByte = uint8_t(value);
                    if (runLeft == 0) {
                        // Cancels the ++x of the loop so that the same position is filled by the
                        // next code. At x = 0 the unsigned value wraps round and the increment
                        // brings it back to 0.
                        --x;  // a count of 0 stands for nothing
                        continue;
                    }
                } else {
                    runLeft = 1;
                    runByte = uint8_t(b);
                }
            }
            --runLeft;
            if (x < keep)
                row[x] = runByte;
        }
        CheckCancel();
    }
    // Handed over only when complete; a failure or cancel on the way leaves the caller's picture
    // unchanged.
    image = std::move(out);
}

// Header for a one-bit, run-length coded picture whose upper left corner is 0, 0. Width and height
// must be 1 to 65536, since the inclusive corners are stored in 16 bits; WriteDib checks this.
PCXHEADER CFilFltPcx::MakeHeader(int width, int height)
{
    PCXHEADER h;
    memset(&h, 0, sizeof h);
    h.manufacturer = 10;
    h.version = 2;
    h.encoding = 1;
    h.bitsPerPixel = 1;
    h.xMax = uint16_t(width - 1);
    h.yMax = uint16_t(height - 1);
    h.hDpi = 204;
    h.vDpi = 196;
    h.palette[3] = h.palette[4] = h.palette[5] = 255;  // entry 0 black, entry 1 white
    h.planes = 1;
    // Rounded up to an even number of bytes: 1728 pels give 216 and 1000 pels give 126. That never
    // exceeds the bitmap row, which is padded to four bytes, so EncodeRow stays within the row.
    h.bytesPerLine = uint16_t((width + 15) / 16 * 2);
    return h;
}

// Appends one coded line to out. Runs end with the line, because each call starts afresh.
void CFilFltPcx::EncodeRow(const uint8_t* row, unsigned bytesPerLine, bool invert, std::vector<uint8_t>& out)
{
    const uint8_t mask = invert ? 0xFF : 0x00;
    for (unsigned x = 0; x < bytesPerLine;) {
        const uint8_t b = row[x];
        unsigned n = 1;
        // 63 is the longest run that fits the six count bits. A white fax line of 216 zero bytes,
        // inverted to 0xFF, becomes runs of 63, 63, 63 and 27: the count bytes are 0xFF three
        // times and then 0xDB, each followed by the value 0xFF.
        while (x + n < bytesPerLine && row[x + n] == b && n < 63)
            ++n;
        const uint8_t value = uint8_t(b ^ mask);
        // A single byte of 0xC0 or more would be read back as a run count, so it is written as a
        // run of one. The test must use the inverted value, which is the one stored.
        if (n > 1 || value >= 0xC0) {
            out.push_back(uint8_t(0xC0 + n));
            out.push_back(value);
        } else {
            out.push_back(value);
        }
        x += n;
    }
}

// Output side of the buffer that NextByte uses for input. Bytes reach the file only when it is
// full or FlushOutput is called, so the flush must come before the commit.
void CFilFltPcx::Put(uint8_t byte)
{
    if (m_bufferFill == sizeof m_buffer)
        FlushOutput();
    m_buffer[m_bufferFill++] = byte;
}

void CFilFltPcx::FlushOutput()
{
    if (m_bufferFill)
        m_file.Write(m_buffer, m_bufferFill);
    m_bufferFill = 0;
}

void CFilFltPcx::WriteDib(const DibImage& image)
{
    CheckImage(image);
    // Only one-bit images are written; and the header's 16-bit corners bound the size.
    if (image.header.biBitCount != 1)
        Fail(VLERR_NOT_SUPPORTED);
    if (image.header.biWidth > 65536 || image.header.biHeight > 65536)
        Fail(VLERR_INVALID_FORMAT);
    if (m_temporary.IsEmpty()) {
        const CString target = m_target;
        BeginWrite(target);
    }
    const int width = image.header.biWidth, height = image.header.biHeight;
    const PCXHEADER h = MakeHeader(width, height);
    m_file.SetLength(0);
    m_file.Write(&h, sizeof h);
    // PCX bit 1 is white. The picture's own colour table says which of its bits is black
    // (bit 1 on fax pages, whose colours are white 0 and black 1).
    const bool invert = DarkIndex(image) == 1;
    const uint32_t rowSize = DibRowSize(width, 1);
    std::vector<uint8_t> coded;
    // Forgets bytes still buffered from reading or from a write that was cancelled; they would
    // otherwise land behind the new header.
    m_bufferFill = 0;
    for (int y = 0; y < height; ++y) {
        coded.clear();
        EncodeRow(image.bits.data() + size_t(height - 1 - y) * rowSize, h.bytesPerLine, invert, coded);
        for (uint8_t b : coded)
            Put(b);
        CheckCancel();
    }
    FlushOutput();
    CommitWrite();
    m_description = image.header;
    m_dataOffset = sizeof(PCXHEADER);
}

// ---- CFilFltFax ----

CFilFltFax::CFilFltFax()
    : m_page(0), m_stride(0), m_row(nullptr), m_pixels(nullptr), m_clipWidth(0), m_clipHeight(0), m_repeat(1),
      m_counting(false), m_countedLines(0), m_dataLines(0)
{
    // The document object passes each decoded line to its owner, so it needs the way back to this
    // filter before any page is read.
    m_doc.m_owner = this;
}

// Closes the document while this object is still whole. The qualified name states that the call is
// not dispatched to a derived class, which is how calls from a destructor work anyway.
CFilFltFax::~CFilFltFax()
{
    CFilFltFax::CloseFile();
}

// Selects page 1 at once, so a document whose first page cannot be used does not open at all.
void CFilFltFax::OpenRead(const char* path)
{
    CloseFile();
    if (!m_doc.Open(path, 0))
        Fail(VLERR_ACCESS_DENIED);
    SetPage(1);
}

void CFilFltFax::OpenWrite(const char* path)
{
    CloseFile();
    if (!m_doc.Open(path, 1))
        Fail(VLERR_ACCESS_DENIED);
    // A document opened for writing has no current page until CopyPage has added one.
    m_page = 0;
}

void CFilFltFax::CloseFile()
{
    CFilFltBase::CloseFile();
    m_doc.ClosePage();
    m_doc.Close();
    m_page = 0;
}

namespace {

// Line widths of fax pages: A4 (1728 pels), B4 (2048) and A3 (2432) at 8 pels per mm.
bool IsFaxWidth(int32_t width)
{
    return width == 1728 || width == 2048 || width == 2432;
}

}  // namespace

// Decodes the page once just to learn its height, and describes it only after all checks have
// passed. A refused page therefore leaves the earlier selection in place.
void CFilFltFax::SetPage(unsigned page)
{
    // Pages count from 1 and are passed on in 16 bits; without the upper limit page 65537 would
    // turn into page 1.
    if (page == 0 || page > 0xFFFF || !m_doc.OpenPage((unsigned short)page, 0))
        Fail(VLERR_END_OF_FILE);
    const SIZE resolution = m_doc.GetResolution();
    const int32_t width = m_doc.GetImageWidth();
    // Whole-number ratio of the two resolutions: 204 to 196 gives 1 and 204 to 98 gives 2. A
    // vertical resolution of 0 gives 0, which is refused below.
    const int32_t ratio = resolution.cy ? resolution.cx / resolution.cy : 0;
    unsigned lines = 0;
    try {
        // The header's width and resolutions and the page's stored height are claims: a
        // damaged file must not make the reader allocate a bitmap its data never fills, nor
        // cut off lines its data holds. Only fax widths and rows of one or two pels a line
        // are taken, and the height is the number of lines the data decodes to, whatever
        // height is stored (a stored height that differs is damage to the page file).
        if (!IsFaxWidth(width) || ratio < 1 || ratio > 2)
            Fail(VLERR_INVALID_FORMAT);
        lines = CountLines();
    } catch (...) {
        m_doc.ClosePage();
        throw;
    }
    m_doc.ClosePage();
    // Worked out in 64 bits, so that doubling the line count cannot overflow before the size is
    // checked. A page without a line that holds codes gives 0 and is refused.
    const int64_t height = int64_t(ratio) * lines;
    uint32_t imageSize = 0;
    if (height <= 0 || !DibImageSizeChecked(width, height, 1, &imageSize) || imageSize > kMaxFaxImageSize)
        Fail(VLERR_INVALID_FORMAT);
    m_description = DIBHEADER();
    m_description.biSize = DIB_HEADER_SIZE;
    m_description.biWidth = width;
    m_description.biHeight = int32_t(height);
    m_description.biPlanes = 1;
    m_description.biBitCount = 1;
    m_description.biSizeImage = imageSize;
    static const uint8_t whiteBlack[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    m_colors.assign(whiteBlack, whiteBlack + 8);
    m_repeat = ratio;
    m_page = page;
}

// Runs the normal line reader with m_counting set, so DrawLine counts and draws nothing. The page
// must be open; it is read to its end.
unsigned CFilFltFax::CountLines()
{
    // Up to the last line that holds codes: the empty lines of the page's end are no rows.
    m_counting = true;
    m_countedLines = m_dataLines = 0;
    try {
        while (m_doc.ReadPageLine() >= 0) {
        }
    } catch (...) {
        // A flag left set would make the next ReadDib count lines instead of drawing them.
        m_counting = false;
        throw;
    }
    m_counting = false;
    return m_dataLines;
}

// Opens the page again, as SetPage closed it after counting, and lets DrawLine fill the bitmap
// through m_row. These pointers are valid only during this call and are cleared on both ways out.
void CFilFltFax::ReadDib(DibImage& image)
{
    if (!m_page || m_description.biWidth <= 0)
        Fail(VLERR_INVALID_FORMAT);
    if (!m_doc.OpenPage((unsigned short)m_page, 0))
        Fail(VLERR_END_OF_FILE);
    try {
        DibImage out;
        out.header = m_description;
        out.colors = m_colors;
        m_stride = DibRowSize(m_description.biWidth, 1);
        out.bits.assign(size_t(m_stride) * uint32_t(m_description.biHeight), 0);
        m_pixels = out.bits.data();
        // The first line of the page belongs in the last row in memory, and DrawLine moves back
        // towards m_pixels from there.
        m_row = m_pixels + size_t(m_stride) * uint32_t(m_description.biHeight - 1);
        m_clipWidth = m_description.biWidth;
        m_clipHeight = m_description.biHeight;
        while (m_doc.ReadPageLine() >= 0)
            CheckCancel();
        m_row = m_pixels = nullptr;
        m_doc.ClosePage();
        image = std::move(out);
    } catch (...) {
        m_row = m_pixels = nullptr;
        m_doc.ClosePage();
        throw;
    }
}

int CFilFltFax::CDrawingFaxFile::OnReadLine(int* positions, int count)
{
    return m_owner->DrawLine(positions, count);
}

// Receives each decoded line as the positions where the colour changes. While counting,
// m_dataLines takes the running count at each line with codes: with 100 lines of which the last 6
// are empty, it ends at 94.
int CFilFltFax::DrawLine(const int* p, int count)
{
    if (m_counting) {
        ++m_countedLines;
        if (count > 0)
            m_dataLines = m_countedLines;
        return 0;
    }
    if (!m_row)
        return -1;
    T4FillRow(reinterpret_cast<const int32_t*>(p), count, m_clipWidth, m_row);
    // Standard pages: each coded line fills as many rows as the horizontal resolution
    // is a multiple of the vertical one.
    for (int i = 1; i < m_repeat && m_row != m_pixels; ++i) {
        memcpy(m_row - m_stride, m_row, m_stride);
        m_row -= m_stride;
    }
    if (m_row != m_pixels)
        m_row -= m_stride;
    return 0;
}

// Pictures are not coded through this filter; FaxWriteImagePage below writes them into a CFaxFile.
void CFilFltFax::WriteDib(const DibImage&)
{
    Fail(VLERR_NOT_SUPPORTED);
}

void CFilFltFax::CopyPage(CFilFltBase& source)
{
    // AttachPages works on another fax document, so a source of any other kind is refused.
    CFilFltFax* other = dynamic_cast<CFilFltFax*>(&source);
    if (!other)
        Fail(VLERR_NOT_SUPPORTED);
    const unsigned short page = (unsigned short)other->GetPage();
    if (!page || !m_doc.AttachPages(other->m_doc, page, page))
        Fail(VLERR_END_OF_FILE);
    // The page just attached becomes the current one.
    m_page = m_doc.GetPageCount();
    CheckCancel();
}

// ---- Pictures as fax pages ----

void FaxWriteImagePage(CFaxFile& doc, unsigned short page, const DibImage& image)
{
    CheckImage(image);
    if (image.header.biBitCount != 1)
        Fail(VLERR_NOT_SUPPORTED);
    if (!doc.OpenPage(page, 1))
        Fail(doc.GetLastError() ? int(doc.GetLastError()) : VLERR_ACCESS_DENIED);
    // A document that states no width yet is taken as 1728 pels wide.
    const int width = doc.GetImageWidth() ? doc.GetImageWidth() : 1728;
    const int used = std::min<int>(width, image.header.biWidth);
    const int height = image.header.biHeight;
    const uint32_t rowSize = DibRowSize(image.header.biWidth, 1);
    const int black = DarkIndex(image);
    std::vector<int32_t> positions(size_t(width) + 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = image.bits.data() + size_t(height - 1 - y) * rowSize;
        // The flag tells whether bit 0 is the black one, as in pictures read from PCX files.
        int count = T4RowToLine(row, used, black == 0, positions.data());
        // The last run's end stands at index count, and odd runs are white. For a 1000-pel picture
        // on a 1728-pel page, a count of 1 has entry 1 moved to 1728; a count of 2 ends in black,
        // so entry 3 is set to 1728 and the count becomes 3.
        if (used < width) {
            // White up to the document's width: the last white run goes on, or one follows
            // the last black run.
            if (count & 1)
                positions[size_t(count)] = width;
            else
                positions[size_t(++count)] = width;
        }
        doc.WritePageLine(reinterpret_cast<int*>(positions.data()), count);
    }
    // A page that cannot be completed on closing is reported as a full disk.
    if (!doc.ClosePage())
        Fail(VLERR_DISK_FULL);
}
