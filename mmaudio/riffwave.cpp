/*
 * Reads, writes and continues RIFF wave files in place through one stdio stream. FindChunks
 * locates the format and data chunks and stores their offsets and sizes in the object; reading the
 * format, seeking, measuring and cutting all start with it. To play, a caller uses OpenRead, then
 * Seek, then Read until it returns 0. To record, OpenWrite is followed by WriteHeader for a new
 * recording or KeepData to continue one, then by Append, which corrects the size fields after
 * adding data. Reasons for failure are kept in m_error.
 */
#include "riffwave.h"

#include <cstring>

#if defined(_WIN32)
#  include <io.h>
#  include <share.h>
// Offsets must be 64 bits wide: a wave file may reach 4 GB, and long has 32 bits on Windows.
#  define vl_fseek _fseeki64
#else
#  include <unistd.h>
#  define vl_fseek fseeko
#endif

namespace {

const uint32_t kRiffHeaderSize = 12;  // "RIFF", size, "WAVE"
const uint32_t kChunkHeaderSize = 8;  // identifier, size
const uint32_t kMaxFileSize = 0xFFFFFFFFu;

uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// raw starts zeroed, so a chunk of the 16 basic bytes, which has no cbSize field, yields cbSize 0;
// bytes beyond the header are ignored.
WAVE_FORMAT_HEADER DecodeFormat(const unsigned char* p, uint32_t size)
{
    unsigned char raw[sizeof(WAVE_FORMAT_HEADER)] = {};
    std::memcpy(raw, p, size < sizeof raw ? size : sizeof raw);
    WAVE_FORMAT_HEADER f;
    f.wFormatTag = uint16_t(raw[0] | raw[1] << 8);
    f.nChannels = uint16_t(raw[2] | raw[3] << 8);
    f.nSamplesPerSec = Get32(raw + 4);
    f.nAvgBytesPerSec = Get32(raw + 8);
    f.nBlockAlign = uint16_t(raw[12] | raw[13] << 8);
    f.wBitsPerSample = uint16_t(raw[14] | raw[15] << 8);
    f.cbSize = uint16_t(raw[16] | raw[17] << 8);
    return f;
}

bool FileExists(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

uint32_t WaveFormatBlockSize(const WAVE_FORMAT_HEADER& format)
{
    if (format.wFormatTag == WAVE_TAG_PCM)
        return sizeof(WAVE_FORMAT_HEADER);
    return sizeof(WAVE_FORMAT_HEADER) + format.cbSize;
}

const char* WaveFileErrorText(WaveFileError error)
{
    switch (error) {
    case WaveFileError::None: return "no error";
    case WaveFileError::NotOpen: return "no wave file is open";
    case WaveFileError::AlreadyOpen: return "a wave file is already open";
    case WaveFileError::CannotOpen: return "the file cannot be opened";
    case WaveFileError::NotRiff: return "the file is not a RIFF file";
    case WaveFileError::NotWave: return "the RIFF file is not a wave file";
    case WaveFileError::NoFormat: return "the wave file has no format chunk";
    case WaveFileError::BadFormat: return "the wave file's format chunk is damaged";
    case WaveFileError::NoData: return "the wave file has no data chunk";
    case WaveFileError::ChunkPastEnd: return "the format chunk of the wave file runs past the end of the file";
    case WaveFileError::ReadFailed: return "the wave file cannot be read";
    case WaveFileError::WriteFailed: return "the wave file cannot be written";
    case WaveFileError::TooLarge: return "the wave file would exceed 4 GB";
    }
    return "unknown error";
}

CWaveFile::CWaveFile()
    : m_file(nullptr), m_writable(false), m_dataStart(0), m_dataLength(0), m_readOffset(0),
      m_formatChunkSize(0), m_formatOffset(0), m_format(), m_error(WaveFileError::None)
{
    m_path[0] = '\0';
}

CWaveFile::~CWaveFile()
{
    Close();
}

bool CWaveFile::Fail(WaveFileError error)
{
    m_error = error;
    return false;
}

// Opening does not look at the contents: a file that is no wave file opens here and is refused by
// FindChunks later. The length test keeps the path and its terminating zero within MAX_PATH_LEN
// bytes, the size of the copy CloseAndDelete makes.
bool CWaveFile::OpenRead(const char* path)
{
    if (m_file)
        return Fail(WaveFileError::AlreadyOpen);
    if (!path || std::strlen(path) >= MAX_PATH_LEN)
        return Fail(WaveFileError::CannotOpen);
    m_file = std::fopen(path, "rb");
    if (!m_file)
        return Fail(WaveFileError::CannotOpen);
    std::strcpy(m_path, path);
    m_writable = false;
    m_dataStart = m_dataLength = m_readOffset = 0;
    m_error = WaveFileError::None;
    return true;
}

bool CWaveFile::OpenWrite(const char* path)
{
    if (m_file)
        return Fail(WaveFileError::AlreadyOpen);
    // Writing needs a file that already exists; this call does not create one. "r+b" keeps its
    // contents, which KeepData needs, until WriteHeader empties it.
    if (!path || std::strlen(path) >= MAX_PATH_LEN || !FileExists(path))
        return Fail(WaveFileError::CannotOpen);
#if defined(_WIN32)
    m_file = _fsopen(path, "r+b", _SH_DENYRW);
#else
    m_file = std::fopen(path, "r+b");
#endif
    if (!m_file)
        return Fail(WaveFileError::CannotOpen);
    std::strcpy(m_path, path);
    m_writable = true;
    m_dataStart = m_dataLength = m_readOffset = 0;
    m_formatChunkSize = 0;
    m_error = WaveFileError::None;
    return true;
}

void CWaveFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_path[0] = '\0';
    m_writable = false;
    m_dataStart = m_dataLength = m_readOffset = 0;
}

void CWaveFile::CloseAndDelete()
{
    char path[MAX_PATH_LEN];
    // Close empties m_path, so the name is copied first; the file is removed after closing because
    // Windows refuses to delete it while this stream is open. With no open file nothing is
    // deleted.
    std::strcpy(path, m_path);
    bool had = m_file != nullptr;
    Close();
    if (had)
        std::remove(path);
}

uint64_t CWaveFile::FileSize()
{
    if (vl_fseek(m_file, 0, SEEK_END) != 0)
        return 0;
#if defined(_WIN32)
    long long size = _ftelli64(m_file);
#else
    long long size = ftello(m_file);
#endif
    return size < 0 ? 0 : uint64_t(size);
}

// A short read counts as failure. The seek before each transfer also meets the C rule that an
// update stream must be repositioned between reading and writing.
bool CWaveFile::ReadAt(uint64_t offset, void* buffer, uint32_t size)
{
    if (vl_fseek(m_file, (long long)offset, SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, size, m_file) == size;
}

bool CWaveFile::WriteAt(uint64_t offset, const void* buffer, uint32_t size)
{
    if (vl_fseek(m_file, (long long)offset, SEEK_SET) != 0)
        return false;
    if (std::fwrite(buffer, 1, size, m_file) != size)
        return false;
    // Flushed at once, so that the bytes have reached the system if the program ends abnormally
    // later.
    return std::fflush(m_file) == 0;
}

// Scans from the start of the file on each call. The members are set after both chunks are found,
// so a failed scan leaves the earlier offsets standing; both output pointers may be null.
bool CWaveFile::FindChunks(WAVE_FORMAT_HEADER* format, uint32_t* formatChunkSize)
{
    if (!m_file)
        return Fail(WaveFileError::NotOpen);
    uint64_t fileSize = FileSize();
    unsigned char head[kRiffHeaderSize];
    if (fileSize < kRiffHeaderSize || !ReadAt(0, head, kRiffHeaderSize))
        return Fail(WaveFileError::NotRiff);
    if (std::memcmp(head, "RIFF", 4) != 0)
        return Fail(WaveFileError::NotRiff);
    uint32_t riffSize = Get32(head + 4);
    if (riffSize < 4 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return Fail(WaveFileError::NotWave);
    // The form ends where its size says, or at the end of a file that was cut short.
    uint64_t formEnd = uint64_t(kChunkHeaderSize) + riffSize;
    if (formEnd > fileSize)
        formEnd = fileSize;

    bool haveFormat = false, haveData = false;
    uint32_t fmtSize = 0, dataStart = 0, dataLength = 0;
    uint64_t fmtOffset = 0;
    WAVE_FORMAT_HEADER fmt = {};
    uint64_t pos = kRiffHeaderSize;
    while (pos + kChunkHeaderSize <= formEnd && !(haveFormat && haveData)) {
        unsigned char chunk[kChunkHeaderSize];
        if (!ReadAt(pos, chunk, kChunkHeaderSize))
            return Fail(WaveFileError::ReadFailed);
        uint32_t size = Get32(chunk + 4);
        uint64_t body = pos + kChunkHeaderSize;
        bool isFormat = std::memcmp(chunk, "fmt ", 4) == 0;
        bool isData = std::memcmp(chunk, "data", 4) == 0;
        if (isFormat && body + size > fileSize)
            return Fail(WaveFileError::ChunkPastEnd);
        if (isFormat && !haveFormat) {
            if (size < 16)
                return Fail(WaveFileError::BadFormat);
            unsigned char raw[sizeof(WAVE_FORMAT_HEADER)] = {};
            uint32_t take = size < sizeof raw ? size : uint32_t(sizeof raw);
            if (!ReadAt(body, raw, take))
                return Fail(WaveFileError::ReadFailed);
            fmt = DecodeFormat(raw, take);
            // The extra bytes of other formats must lie inside the chunk.
            if (fmt.wFormatTag != WAVE_TAG_PCM && take == sizeof raw &&
                uint64_t(sizeof raw) + fmt.cbSize > size)
                return Fail(WaveFileError::BadFormat);
            fmtSize = size;
            fmtOffset = body;
            haveFormat = true;
        } else if (isData && !haveData) {
            // A recording cut short (a full disk, a crash) keeps the size it was given at
            // the start: its samples go as far as the file does.
            dataStart = uint32_t(body);
            // Samples starting at 44 with a stated size of 100000 in a file of 50044 bytes give a
            // length of 50000.
            dataLength = body + size > fileSize ? uint32_t(fileSize - body) : size;
            haveData = true;
        }
        pos = NextChunk(body, size, fileSize);
    }
    if (!haveFormat)
        return Fail(WaveFileError::NoFormat);
    if (!haveData)
        return Fail(WaveFileError::NoData);
    m_format = fmt;
    m_formatOffset = fmtOffset;
    m_dataStart = dataStart;
    m_dataLength = dataLength;
    if (format)
        *format = fmt;
    if (formatChunkSize)
        *formatChunkSize = fmtSize;
    m_error = WaveFileError::None;
    return true;
}

uint64_t CWaveFile::NextChunk(uint64_t body, uint32_t size, uint64_t fileSize)
{
    uint64_t end = body + size;
    // Chunks are padded to an even length with a zero byte, but some writers leave the pad
    // byte out after an odd chunk. A chunk identifier is four printable characters, so a
    // nonzero byte there that starts one is the next chunk itself.
    if (!(size & 1) || end + 4 > fileSize)
        return end + (size & 1);
    unsigned char id[4];
    if (!ReadAt(end, id, sizeof id))
        return end + 1;
    // After a chunk of 5 bytes at offset 100, end is 105: if "data" stands there, 105 is returned;
    // if a zero comes first, 106.
    for (unsigned char c : id)
        if (c < 0x20 || c > 0x7E)
            return end + 1;
    return end;
}

bool CWaveFile::GetFormatSize(uint16_t* size)
{
    WAVE_FORMAT_HEADER fmt;
    if (!FindChunks(&fmt))
        return false;
    uint32_t blockSize = WaveFormatBlockSize(fmt);
    if (blockSize > 0xFFFF)
        return Fail(WaveFileError::BadFormat);
    *size = uint16_t(blockSize);
    return true;
}

bool CWaveFile::ReadFormat(void* buffer, uint16_t size)
{
    // Cleared first, so that a 16-byte chunk read into a larger buffer leaves zeros behind it and
    // a failure returns no stale bytes.
    std::memset(buffer, 0, size);
    uint32_t chunkSize = 0;
    if (!FindChunks(nullptr, &chunkSize))
        return false;
    uint32_t take = size < chunkSize ? size : chunkSize;
    if (!ReadAt(m_formatOffset, buffer, take))
        return Fail(WaveFileError::ReadFailed);
    return true;
}

// Needs m_dataStart and m_dataLength up to date. Samples at 46 with 101 bytes give 46 - 8 + 101 +
// 1 = 140, eight less than the padded file of 148 bytes; the data size itself goes in without the
// pad byte.
bool CWaveFile::WriteSizes()
{
    // RIFF size: "WAVE" and every chunk up to the data (the "fmt " chunk, and those a file
    // that is continued carried before its data), the "data" chunk with its pad byte.
    uint64_t riff = uint64_t(m_dataStart) - kChunkHeaderSize + m_dataLength + (m_dataLength & 1);
    unsigned char size[4];
    Put32(size, uint32_t(riff));
    if (!WriteAt(4, size, 4))
        return false;
    Put32(size, m_dataLength);
    return WriteAt(m_dataStart - 4, size, 4);
}

bool CWaveFile::WriteHeader(const void* format, uint32_t formatSize)
{
    if (!m_file || !m_writable)
        return Fail(WaveFileError::NotOpen);
    if (!format || formatSize < sizeof(WAVE_FORMAT_HEADER) || formatSize > 0xFFFF)
        return Fail(WaveFileError::BadFormat);
    if (!Truncate(0))
        return Fail(WaveFileError::WriteFailed);
    unsigned char head[kRiffHeaderSize + kChunkHeaderSize];
    std::memcpy(head, "RIFF", 4);
    Put32(head + 4, 0);
    std::memcpy(head + 8, "WAVE", 4);
    std::memcpy(head + 12, "fmt ", 4);
    Put32(head + 16, formatSize);
    static const unsigned char pad = 0;
    unsigned char data[kChunkHeaderSize];
    std::memcpy(data, "data", 4);
    Put32(data + 4, 0);
    uint64_t fmtEnd = sizeof head + uint64_t(formatSize);
    if (!WriteAt(0, head, sizeof head) || !WriteAt(sizeof head, format, formatSize) ||
        ((formatSize & 1) && !WriteAt(fmtEnd, &pad, 1)) ||
        !WriteAt(fmtEnd + (formatSize & 1), data, sizeof data))
        return Fail(WaveFileError::WriteFailed);
    m_formatChunkSize = formatSize;
    // With an 18-byte format the head takes 20 bytes, the format ends at 38 and the samples start
    // at 46. An odd format size moves them by its pad byte.
    m_dataStart = uint32_t(fmtEnd + (formatSize & 1) + sizeof data);
    m_dataLength = 0;
    m_readOffset = m_dataStart;
    m_format = DecodeFormat(static_cast<const unsigned char*>(format), formatSize);
    if (!WriteSizes())
        return Fail(WaveFileError::WriteFailed);
    m_error = WaveFileError::None;
    return true;
}

bool CWaveFile::Truncate(uint64_t size)
{
    // stdio's buffer must be empty before the size changes beneath it through the descriptor, or
    // late writes could make the file grow again.
    if (std::fflush(m_file) != 0)
        return false;
#if defined(_WIN32)
    return _chsize_s(_fileno(m_file), (long long)size) == 0;
#else
    return ftruncate(fileno(m_file), (off_t)size) == 0;
#endif
}

// Prepares an existing recording to be continued at the given time: everything after that point
// goes, including chunks behind the data, and Append then writes from there. If the recording is
// shorter, all of its data stays.
bool CWaveFile::KeepData(uint32_t milliseconds, uint32_t* keptMs)
{
    if (!m_file || !m_writable)
        return Fail(WaveFileError::NotOpen);
    uint32_t chunkSize = 0;
    WAVE_FORMAT_HEADER fmt;
    if (!FindChunks(&fmt, &chunkSize))
        return false;
    uint64_t keep = ByteOffset(fmt, milliseconds);
    bool shorter = keep > m_dataLength;
    if (shorter)
        keep = m_dataLength;
    m_dataLength = uint32_t(keep);
    m_formatChunkSize = chunkSize;
    m_readOffset = m_dataStart;
    // The kept data, its pad byte when odd, and nothing after them.
    static const unsigned char pad = 0;
    uint64_t end = uint64_t(m_dataStart) + m_dataLength;
    if (!Truncate(end) || ((m_dataLength & 1) && !WriteAt(end, &pad, 1)) || !WriteSizes())
        return Fail(WaveFileError::WriteFailed);
    if (keptMs) {
        // The position asked for, or where a shorter recording ends.
        uint64_t perSecond = uint64_t(fmt.wBitsPerSample / 8) * fmt.nChannels * fmt.nSamplesPerSec;
        // For 20000 bytes at 8000 bytes a second and a request for 5000 ms, 40000 bytes are
        // wanted, all 20000 are kept and 2500 ms is reported.
        uint64_t ms = shorter && perSecond ? keep * 1000 / perSecond : milliseconds;
        *keptMs = ms > milliseconds ? milliseconds : uint32_t(ms);
    }
    m_error = WaveFileError::None;
    return true;
}

bool CWaveFile::Append(const void* data, uint32_t size)
{
    // m_dataStart stays 0 after OpenWrite until a header has been written or found, so this
    // refuses samples that would have no place to go.
    if (!m_file || !m_writable || m_dataStart == 0)
        return Fail(WaveFileError::NotOpen);
    uint64_t end = uint64_t(m_dataStart) + m_dataLength;
    // The extra 1 reserves room for a pad byte. The sum is made in 64 bits, so it cannot wrap.
    if (end + size + 1 > kMaxFileSize)
        return Fail(WaveFileError::TooLarge);
    if (size == 0)
        return true;
    // The new bytes go where the last pad byte stood, if any.
    if (!WriteAt(end, data, size))
        return Fail(WaveFileError::WriteFailed);
    m_dataLength += size;
    static const unsigned char pad = 0;
    // Three bytes are followed by a pad byte at offset 3 of the data; three more overwrite it, and
    // the even length of 6 needs none.
    if ((m_dataLength & 1) && !WriteAt(end + size, &pad, 1))
        return Fail(WaveFileError::WriteFailed);
    if (!WriteSizes())
        return Fail(WaveFileError::WriteFailed);
    return true;
}

uint64_t CWaveFile::ByteOffset(const WAVE_FORMAT_HEADER& fmt, uint32_t milliseconds)
{
    uint64_t frame = uint64_t(fmt.wBitsPerSample / 8) * fmt.nChannels;
    // Multiplying before dividing keeps fractions of a second: 16-bit stereo at 11025 Hz and 333
    // ms gives 44100 * 333 / 1000 = 14685, which an alignment of 4 lowers to 14684.
    uint64_t offset = frame * fmt.nSamplesPerSec * milliseconds / 1000;
    // On a whole sample frame, or the channels and the bytes of a sample would swap.
    uint64_t align = fmt.nBlockAlign ? fmt.nBlockAlign : frame;
    if (align > 1)
        offset -= offset % align;
    return offset;
}

bool CWaveFile::Seek(uint32_t milliseconds)
{
    WAVE_FORMAT_HEADER fmt;
    // A file that cannot be parsed is closed here, so the caller has to open it again; the reason
    // is put back after closing.
    if (!FindChunks(&fmt)) {
        WaveFileError why = m_error;
        Close();
        m_error = why;
        return false;
    }
    uint64_t readOffset = uint64_t(m_dataStart) + ByteOffset(fmt, milliseconds);
    m_readOffset = readOffset > kMaxFileSize ? kMaxFileSize : uint32_t(readOffset);
    return true;
}

// Returns 0 at the end of the data as well as on failure; m_error is set just for a failed seek or
// an empty read. After OpenRead it gives nothing until Seek has placed m_readOffset.
uint32_t CWaveFile::Read(void* buffer, uint32_t capacity)
{
    uint64_t end = uint64_t(m_dataStart) + m_dataLength;
    if (!m_file || m_readOffset < m_dataStart || m_readOffset >= end)
        return 0;
    uint64_t left = end - m_readOffset;
    // Stopping at the data's end keeps the pad byte and later chunks out of the sound.
    uint32_t want = left < capacity ? uint32_t(left) : capacity;
    if (vl_fseek(m_file, m_readOffset, SEEK_SET) != 0) {
        m_error = WaveFileError::ReadFailed;
        return 0;
    }
    size_t got = std::fread(buffer, 1, want, m_file);
    if (got == 0 && want != 0) {
        m_error = WaveFileError::ReadFailed;
        return 0;
    }
    m_readOffset += uint32_t(got);
    return uint32_t(got);
}

uint32_t CWaveFile::ComputeDuration(const WAVE_FORMAT_HEADER& f, uint32_t dataLength)
{
    // Bytes per second from the header's own fields, in 64 bits: the product of three
    // 16- and 32-bit fields does not fit in 32.
    uint64_t bitsPerSecond = uint64_t(f.nChannels) * f.wBitsPerSample * f.nSamplesPerSec;
    // Dividing after the product keeps sample sizes below 8 bits: 4 bits, mono, 8000 Hz is 4000
    // bytes a second.
    uint64_t bytesPerSecond = bitsPerSecond / 8;
    if (f.nChannels && f.wBitsPerSample && f.nSamplesPerSec && bytesPerSecond) {
        uint64_t ms = uint64_t(dataLength / bytesPerSecond) * 1000;
        return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(ms);
    }
    // Compressed formats may state 0 bits per sample, so their average rate is used: 16250 bytes
    // at 1625 a second are 10000 ms. PCM with a zero field gives 0.
    if (f.wFormatTag != WAVE_TAG_PCM && f.nAvgBytesPerSec && dataLength) {
        uint64_t ms = uint64_t(dataLength) * 1000 / f.nAvgBytesPerSec;
        return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(ms);
    }
    return 0;
}

bool CWaveFile::GetDuration(uint32_t* milliseconds)
{
    WAVE_FORMAT_HEADER fmt;
    if (!FindChunks(&fmt))
        return false;
    *milliseconds = ComputeDuration(fmt, m_dataLength);
    return true;
}

bool CWaveFile::GetFileDuration(const char* path, uint32_t* milliseconds)
{
    // The local object's destructor closes the file on every path; the reason for a failure goes
    // with it.
    CWaveFile file;
    return file.OpenRead(path) && file.GetDuration(milliseconds);
}
