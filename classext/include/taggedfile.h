// CTaggedFile: the container format under the suite's document files.
//
// A tagged file is a 16-byte header ("PGIM", uint16 data offset, uint16 version, 8 reserved
// bytes) followed by fields: uint32 tag, uint32 size, then size bytes of data, which may
// themselves be fields. All integers are little-endian. The object keeps a stack of the open
// fields; reading, seeking and positions are confined to the innermost one, and a field this
// object created gets its real size written back when it is ascended.
//
// Member results are 1 for success and 0 for failure; nothing throws (a memory image that
// cannot grow fails its write like a full disk). The static Remove and
// Rename follow the run-time library: 0 on success, else the errno value of the failure.
#pragma once

#include "cextver.h"
#include <stdint.h>
#include <stdio.h>
#include <type_traits>

class CEXT_API CTaggedFile
{
public:
    enum { headerSize = 16, headerVersion = 1 };
    enum { errAccessDenied = 14, errInvalidFormat = 23 };   // numbers of the shared error list

    CTaggedFile();
    ~CTaggedFile();

    // create != 0: create or truncate, write a fresh header. create == 0: open an existing
    // file in place for reading and writing (read-only when the file cannot be written),
    // check the magic and go to the first field.
    int Open(const char* path, int create);
    // Ascends every open field (writing the sizes of created ones), then closes the stream.
    // 0 when a write to the file failed since it was opened (or at the close itself).
    int Close();

    // The same format held in memory, read and written without a file: a phone book or a
    // document is then read from, or written to, its file in one piece.
    // OpenMemory reads the caller's bytes (kept by the caller while this object has them
    // open; writes fail); it checks the header and goes to the first field as Open does.
    int OpenMemory(const void* data, uint32_t size);
    // CreateMemory starts a fresh image (header written) in a block of this object's own.
    int CreateMemory();
    // The bytes of the image made by CreateMemory, complete after Close (field sizes
    // written); valid until the next Open, OpenMemory or CreateMemory, or destruction.
    const void* GetMemory() const { return m_mem; }
    uint32_t GetMemoryLength() const { return m_memLength; }

    int CreateField(uint32_t tag, uint32_t size);
    int DescendField(uint32_t* tag, uint32_t* size);
    int AscendField();

    unsigned Read(void* buffer, unsigned count);
    unsigned Write(const void* data, unsigned count);

    uint32_t GetLength();
    uint32_t GetPosition();
    uint32_t Seek(int32_t offset, unsigned origin);
    uint32_t SeekToBegin() { return Seek(0, 0); }
    uint32_t SeekToEnd() { return Seek(0, 2); }

    // The last error number: set by Open (14, 23), and to 23 when a field read from the
    // file claims more bytes than its parent holds, or a read position is moved past the end
    // of the field being read. Every Open starts with 0, so the number always belongs to the
    // file opened last (it stays readable after Close).
    unsigned GetLastError() const { return m_lastError; }
    int IsOpen() const { return m_stream != nullptr || m_memOpen; }
    // The data offset read from, or written to, the header.
    uint32_t GetDataOffset() const { return m_dataOffset; }

    // Callers that keep tags and sizes in DWORDs (unsigned long on Windows).
    template <class T, class = std::enable_if_t<std::is_same_v<T, unsigned long>
                                                && sizeof(T) == sizeof(uint32_t)>>
    int DescendField(T* tag, std::type_identity_t<T>* size)
    {
        uint32_t t = 0, s = 0;
        int ok = DescendField(tag ? &t : nullptr, size ? &s : nullptr);
        if (ok && tag) *tag = t;
        if (ok && size) *size = s;
        return ok;
    }

    static int Remove(const char* path);
    static int Rename(const char* oldPath, const char* newPath);
    // Copies the fields of source into a fresh tagged file at destination. 1 when every
    // byte was written; on any failure 0, and no partial destination is left behind.
    static int Copy(const char* destination, const char* source);

private:
    struct Field
    {
        Field* outer;
        uint32_t tag;
        uint32_t size;
        uint32_t dataStart;   // absolute file position of the first data byte
        bool created;
    };

    CTaggedFile(const CTaggedFile&) = delete;
    CTaggedFile& operator=(const CTaggedFile&) = delete;

    int CloseStream();
    bool Tell(int64_t& pos);
    bool SeekAbs(int64_t pos);
    bool FileLength(int64_t& length);
    void Switch(int op);
    size_t RawRead(void* buffer, size_t count);
    size_t RawWrite(const void* data, size_t count);
    void FreeMemory();
    // A field record from the spare ones, or a new one (null when memory is short); one that
    // is done with goes back to the spares. A phone book of 50,000 records walks half a
    // million fields, which would otherwise each cost an allocation and a release.
    Field* TakeField();
    void GiveBack(Field* field);
    // Bytes of the innermost field (or of the image) from the position of a memory image.
    uint32_t MemoryLeft() const;

    Field* m_fields;
    Field* m_spare;   // fields done with, kept for the next ones
    unsigned m_lastError;
    FILE* m_stream;
    uint32_t m_dataOffset;
    int m_lastOp;   // 0 none, 1 read, 2 write: stdio needs a seek between the two
    bool m_writeFailed;
    // The image in memory: m_memOpen while it stands for the file; m_memOwned when the block
    // is this object's (growable), else it is the caller's and read-only.
    uint8_t* m_mem;
    uint32_t m_memLength;
    uint32_t m_memCapacity;
    int64_t m_memPos;
    bool m_memOpen;
    bool m_memOwned;
};
