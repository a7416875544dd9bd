// RIFF wave files: the file object of the wave device. Reads any RIFF WAVE file (chunks in
// any order, unknown chunks skipped, odd chunks with or without their pad byte, a data chunk
// cut short by the end of the file read as far as it goes) and writes wave files that stay
// complete and valid after every appended block (odd chunks padded), so a recording can be
// read while it runs.
//
// Portable: standard C file I/O only, built natively under the sanitizers as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The wave format header as it stands in a "fmt " chunk, byte-packed, little-endian.
#pragma pack(push, 1)
struct WAVE_FORMAT_HEADER
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;  // extra bytes that follow, for formats other than PCM
};
#pragma pack(pop)
static_assert(sizeof(WAVE_FORMAT_HEADER) == 18, "wave format header is 18 bytes");
static_assert(offsetof(WAVE_FORMAT_HEADER, nSamplesPerSec) == 4, "layout");
static_assert(offsetof(WAVE_FORMAT_HEADER, nAvgBytesPerSec) == 8, "layout");
static_assert(offsetof(WAVE_FORMAT_HEADER, nBlockAlign) == 12, "layout");
static_assert(offsetof(WAVE_FORMAT_HEADER, wBitsPerSample) == 14, "layout");
static_assert(offsetof(WAVE_FORMAT_HEADER, cbSize) == 16, "layout");

enum { WAVE_TAG_PCM = 1 };

// Size of a whole format block: 18 for PCM, else 18 plus its extra bytes.
uint32_t WaveFormatBlockSize(const WAVE_FORMAT_HEADER& format);

// Why the last operation of a CWaveFile failed.
enum class WaveFileError
{
    None,
    NotOpen,         // no file is open
    AlreadyOpen,     // the object already holds a file
    CannotOpen,      // the file cannot be opened (or, for writing, does not exist)
    NotRiff,         // no RIFF header
    NotWave,         // the RIFF form is not WAVE
    NoFormat,        // no "fmt " chunk in the form
    BadFormat,       // the "fmt " chunk is too short or its extra bytes overrun it
    NoData,          // no "data" chunk in the form
    ChunkPastEnd,    // the "fmt " chunk claims more bytes than the file holds
    ReadFailed,
    WriteFailed,
    TooLarge         // the data would pass the 4 GB limit of the format
};

// A short English description of an error, for diagnostics and test messages.
const char* WaveFileErrorText(WaveFileError error);

class CWaveFile
{
public:
    enum { MAX_PATH_LEN = 260 };

    CWaveFile();
    ~CWaveFile();
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // Opens for reading; refused while the object holds a file.
    bool OpenRead(const char* path);
    // Opens an existing file for recording, exclusively for reading and writing; its contents
    // stay until WriteHeader or KeepData. A path that does not exist fails and creates nothing.
    bool OpenWrite(const char* path);
    void Close();
    // Closes the file and deletes it (a recording whose header could not be written).
    void CloseAndDelete();

    bool IsOpen() const { return m_file != nullptr; }
    const char* GetPath() const { return m_path; }
    bool IsWritable() const { return m_writable; }

    // Finds the WAVE form, its "fmt " chunk and its "data" chunk; remembers where the data
    // lies. The format header receives at most 18 bytes of the chunk (a 16-byte PCM chunk
    // leaves cbSize 0).
    bool FindChunks(WAVE_FORMAT_HEADER* format = nullptr, uint32_t* formatChunkSize = nullptr);
    // Size of the file's format block (18 for PCM, else 18 plus the extra bytes).
    bool GetFormatSize(uint16_t* size);
    // Zero-fills size bytes of the buffer, then copies min(size, chunk size) bytes of the
    // "fmt " chunk into it.
    bool ReadFormat(void* buffer, uint16_t size);

    // Writes the header of a new file: RIFF, "fmt " with the whole format block, an empty
    // "data" chunk; whatever the file held is gone. The object must have been opened with
    // OpenWrite.
    bool WriteHeader(const void* format, uint32_t formatSize);
    // A recording that goes on from a position of the wave file already there: keeps its data
    // up to that position (whole sample frames; all of it when it is shorter), cuts off the
    // rest and anything after the data chunk, and brings the sizes up to date, so that Append
    // continues there. The milliseconds kept, in keptMs. Opened with OpenWrite.
    bool KeepData(uint32_t milliseconds, uint32_t* keptMs);
    // Appends recorded bytes at the end of the data and brings the RIFF and "data" sizes up
    // to date; the file is complete after every call.
    bool Append(const void* data, uint32_t size);

    // Sets the read offset to a position in milliseconds from the start of the data (rounded
    // down to whole sample frames). On failure the file is closed.
    bool Seek(uint32_t milliseconds);
    // Reads up to capacity bytes at the read offset and advances it; 0 at the end of the data
    // or when the read fails.
    uint32_t Read(void* buffer, uint32_t capacity);

    // Duration in milliseconds from the chunks of the open file: whole seconds for PCM.
    bool GetDuration(uint32_t* milliseconds);
    // The same for a file by path, opened for the question alone.
    static bool GetFileDuration(const char* path, uint32_t* milliseconds);

    uint32_t GetDataStart() const { return m_dataStart; }
    uint32_t GetDataLength() const { return m_dataLength; }
    uint32_t GetReadOffset() const { return m_readOffset; }
    WaveFileError GetLastError() const { return m_error; }

    // Duration rule of the device: whole seconds of data for PCM; for other formats the same
    // when the header's fields allow it, else from the average byte rate.
    static uint32_t ComputeDuration(const WAVE_FORMAT_HEADER& format, uint32_t dataLength);

private:
    bool Fail(WaveFileError error);
    bool ReadAt(uint64_t offset, void* buffer, uint32_t size);
    bool WriteAt(uint64_t offset, const void* buffer, uint32_t size);
    bool WriteSizes();
    bool Truncate(uint64_t size);
    static uint64_t ByteOffset(const WAVE_FORMAT_HEADER& format, uint32_t milliseconds);
    uint64_t NextChunk(uint64_t body, uint32_t size, uint64_t fileSize);
    uint64_t FileSize();

    char m_path[MAX_PATH_LEN];
    std::FILE* m_file;
    bool m_writable;
    uint32_t m_dataStart;
    uint32_t m_dataLength;
    uint32_t m_readOffset;
    uint32_t m_formatChunkSize;  // as written, or as found in a recording that is continued
    uint64_t m_formatOffset;      // contents of the "fmt " chunk found by FindChunks
    WAVE_FORMAT_HEADER m_format;  // as found by the last FindChunks or written by WriteHeader
    WaveFileError m_error;
};
