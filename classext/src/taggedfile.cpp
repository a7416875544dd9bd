// The tagged file: a buffered stdio stream with a stack of open fields.
#include "taggedfile.h"

#include <afx.h>
#include <afxstrm.h>

#include <errno.h>
#include <new>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// Writes and reads a container made of a magic word, a data offset and nested fields, each an
// 8-byte header of tag and size followed by its data. CreateField or DescendField pushes a field
// on a stack, Read and Seek take their bounds from the top one, and AscendField pops it,
// correcting a created size or moving to the end of a read field. The raw helpers direct the work
// to a stdio stream or to an image in memory. A failed write is remembered until the close, whose
// result callers have to check.
const char kMagic[4] = {'P', 'G', 'I', 'M'};
const int64_t kMaxPos = 0xFFFFFFFFll;

// Low byte first whatever the processor's byte order: 0x01020304 is stored as 04 03 02 01.
void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

uint32_t GetU32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int StreamSeek(FILE* f, int64_t pos, int whence)
{
#if defined(_WIN32)
    return _fseeki64(f, pos, whence);
#else
    return fseeko(f, (off_t)pos, whence);
#endif
}

int64_t StreamTell(FILE* f)
{
#if defined(_WIN32)
    return _ftelli64(f);
#else
    return (int64_t)ftello(f);
#endif
}

}  // namespace

CTaggedFile::CTaggedFile()
    : m_fields(nullptr), m_spare(nullptr), m_lastError(0), m_stream(nullptr), m_dataOffset(0), m_lastOp(0),
      m_writeFailed(false), m_mem(nullptr), m_memLength(0), m_memCapacity(0), m_memPos(0),
      m_memOpen(false), m_memOwned(false)
{
}

CTaggedFile::~CTaggedFile()
{
    // Close comes first because it ascends the open fields, which puts them on the spare list
    // deleted below. An image made by CreateMemory outlives the close and needs FreeMemory.
    Close();
    FreeMemory();
    while (m_spare != nullptr) {
        Field* next = m_spare->outer;
        delete m_spare;
        m_spare = next;
    }
}

CTaggedFile::Field* CTaggedFile::TakeField()
{
    Field* field = m_spare;
    if (field == nullptr)
        return new (std::nothrow) Field;
    m_spare = field->outer;
    // A reused field still holds its old values, so callers have to fill it before linking it.
    return field;
}

void CTaggedFile::GiveBack(Field* field)
{
    field->outer = m_spare;
    m_spare = field;
}

uint32_t CTaggedFile::MemoryLeft() const
{
    // What GetLength and GetPosition give for an image in memory, taken one from the other.
    uint32_t length, pos;
    if (m_fields != nullptr) {
        length = m_fields->size;
        // A field with dataStart 20 and size 10 has 4 bytes left at position 26. At position 35
        // the offset is 15 and the result is 0, not a wrapped difference.
        pos = m_memPos > m_fields->dataStart ? (uint32_t)(m_memPos - m_fields->dataStart) : 0;
    } else {
        length = m_memLength;
        pos = m_memPos > kMaxPos ? (uint32_t)kMaxPos : (uint32_t)m_memPos;
    }
    return length > pos ? length - pos : 0;
}

void CTaggedFile::FreeMemory()
{
    if (m_memOwned)
        free(m_mem);
    m_mem = nullptr;
    m_memLength = m_memCapacity = 0;
    m_memPos = 0;
    m_memOwned = false;
}

size_t CTaggedFile::RawRead(void* buffer, size_t count)
{
    if (!m_memOpen) {
        Switch(1);
        return fread(buffer, 1, count, m_stream);
    }
    if (m_memPos >= m_memLength)
        return 0;
    if (count > (size_t)(m_memLength - m_memPos))
        count = (size_t)(m_memLength - m_memPos);
    memcpy(buffer, m_mem + m_memPos, count);
    m_memPos += (int64_t)count;
    return count;
}

size_t CTaggedFile::RawWrite(const void* data, size_t count)
{
    if (!m_memOpen) {
        Switch(2);
        return fwrite(data, 1, count, m_stream);
    }
    const int64_t end = m_memPos + (int64_t)count;
    // An image from OpenMemory belongs to the caller and is not written to. Positions stay within
    // 32 bits, as the size fields do.
    if (!m_memOwned || end > kMaxPos)
        return 0;
    if ((uint64_t)end > m_memCapacity) {
        uint64_t capacity = m_memCapacity ? m_memCapacity : 4096;
        // Doubling keeps repeated small writes from reallocating each time. From 4096, an end of
        // 20000 gives 8192, 16384, then 32768. The cap below still holds end, which was tested
        // against kMaxPos.
        while (capacity < (uint64_t)end)
            capacity *= 2;
        if (capacity > (uint64_t)kMaxPos)
            capacity = (uint64_t)kMaxPos;
        // The result goes to a separate pointer because a failed realloc leaves the old block in
        // place, and the image must stay usable.
        uint8_t* grown = (uint8_t*)realloc(m_mem, (size_t)capacity);
        if (grown == nullptr)
            return 0;
        m_mem = grown;
        m_memCapacity = (uint32_t)capacity;
    }
    if (m_memPos > m_memLength)   // a write after a seek past the end fills the gap
        memset(m_mem + m_memLength, 0, (size_t)(m_memPos - m_memLength));
    memcpy(m_mem + m_memPos, data, count);
    m_memPos = end;
    if ((uint64_t)end > m_memLength)
        m_memLength = (uint32_t)end;
    return count;
}

// op is 1 for reading and 2 for writing; m_lastOp is 0 when the stream was just opened or
// positioned and either may follow.
void CTaggedFile::Switch(int op)
{
    if (m_memOpen)
        return;
    // C streams need a positioning call between reading and writing.
    if (m_lastOp != 0 && m_lastOp != op)
        StreamSeek(m_stream, 0, SEEK_CUR);
    m_lastOp = op;
}

bool CTaggedFile::Tell(int64_t& pos)
{
    if (m_memOpen) {
        pos = m_memPos;
        return true;
    }
    pos = StreamTell(m_stream);
    return pos >= 0;
}

bool CTaggedFile::SeekAbs(int64_t pos)
{
    // Out-of-range targets are clamped, not refused. A position past the end of the data is
    // allowed.
    if (pos < 0)
        pos = 0;
    if (pos > kMaxPos)
        pos = kMaxPos;
    if (m_memOpen) {
        m_memPos = pos;
        return true;
    }
    // The seek below already satisfies the rule that Switch enforces, so no second one is needed
    // before the next read or write.
    m_lastOp = 0;
    return StreamSeek(m_stream, pos, SEEK_SET) == 0;
}

bool CTaggedFile::FileLength(int64_t& length)
{
    if (m_memOpen) {
        length = m_memLength;
        return true;
    }
    int64_t here;
    if (!Tell(here))
        return false;
    m_lastOp = 0;
    if (StreamSeek(m_stream, 0, SEEK_END) != 0)
        return false;
    length = StreamTell(m_stream);
    StreamSeek(m_stream, here, SEEK_SET);
    return length >= 0;
}

int CTaggedFile::Open(const char* path, int create)
{
    // The last error tells about this opening and the stream it opens, never about a file
    // this object had open before.
    m_lastError = 0;
    if (path == nullptr || *path == '\0' || IsOpen()) {
        m_lastError = errAccessDenied;
        return 0;
    }
    // Releases the image of an earlier CreateMemory, which stays allocated after its close until
    // the object is opened again or destroyed.
    FreeMemory();
    if (create) {
        m_stream = fopen(path, "w+b");
        if (m_stream == nullptr) {
            m_lastError = errAccessDenied;
            return 0;
        }
        unsigned char header[headerSize] = {};
        memcpy(header, kMagic, 4);
        header[4] = headerSize;
        header[6] = headerVersion;
        m_lastOp = 0;
        m_writeFailed = false;
        if (fwrite(header, 1, sizeof header, m_stream) != sizeof header) {
            fclose(m_stream);
            m_stream = nullptr;
            m_lastError = errAccessDenied;
            return 0;
        }
        m_lastOp = 2;
        m_dataOffset = headerSize;
        return 1;
    }

    // Readers need no write access: a read-only file is opened for reading alone, and
    // writes to it then fail.
    m_stream = fopen(path, "r+b");
    if (m_stream == nullptr)
        m_stream = fopen(path, "rb");
    if (m_stream == nullptr) {
        m_lastError = errAccessDenied;
        return 0;
    }
    m_lastOp = 0;
    m_writeFailed = false;
    unsigned char header[headerSize];
    if (fread(header, 1, sizeof header, m_stream) != sizeof header
        || memcmp(header, kMagic, 4) != 0) {
        fclose(m_stream);
        m_stream = nullptr;
        m_lastError = errInvalidFormat;
        return 0;
    }
    // Low byte first: 0x10 0x01 gives 0x0110, or 272. Data starts where the file says, which may
    // lie behind a header longer than the one written here.
    m_dataOffset = (uint32_t)header[4] | (uint32_t)header[5] << 8;
    SeekAbs(m_dataOffset);
    return 1;
}

int CTaggedFile::OpenMemory(const void* data, uint32_t size)
{
    m_lastError = 0;
    if (data == nullptr || IsOpen()) {
        m_lastError = errAccessDenied;
        return 0;
    }
    FreeMemory();
    if (size < headerSize || memcmp(data, kMagic, 4) != 0) {
        m_lastError = errInvalidFormat;
        return 0;
    }
    // The bytes are borrowed, not copied, so the caller must keep them until the close. m_memOwned
    // is false after FreeMemory, which stops RawWrite from changing them and FreeMemory from
    // freeing them.
    m_mem = (uint8_t*)const_cast<void*>(data);
    m_memLength = m_memCapacity = size;
    m_memOpen = true;
    m_writeFailed = false;
    m_dataOffset = (uint32_t)m_mem[4] | (uint32_t)m_mem[5] << 8;
    SeekAbs(m_dataOffset);
    return 1;
}

int CTaggedFile::CreateMemory()
{
    m_lastError = 0;
    if (IsOpen()) {
        m_lastError = errAccessDenied;
        return 0;
    }
    FreeMemory();
    // Both flags must be set before the header goes out: RawWrite picks the memory path by
    // m_memOpen and refuses an image that is not owned.
    m_memOwned = true;
    m_memOpen = true;
    m_writeFailed = false;
    unsigned char header[headerSize] = {};
    memcpy(header, kMagic, 4);
    header[4] = headerSize;
    header[6] = headerVersion;
    if (RawWrite(header, sizeof header) != sizeof header) {
        m_memOpen = false;
        FreeMemory();
        m_lastError = errAccessDenied;
        return 0;
    }
    m_dataOffset = headerSize;
    return 1;
}

int CTaggedFile::CloseStream()
{
    if (m_memOpen) {
        // Done while the object still counts as open, because AscendField needs that to write the
        // final sizes. Those writes can fail too, so m_writeFailed is looked at afterwards.
        while (m_fields != nullptr)
            AscendField();
        m_memOpen = false;
        if (!m_memOwned) {   // the caller's bytes are not kept past the close
            m_mem = nullptr;
            m_memLength = m_memCapacity = 0;
        }
        return m_writeFailed ? 0 : 1;
    }
    if (m_stream == nullptr)
        return 1;
    while (m_fields != nullptr)
        AscendField();
    bool ok = !m_writeFailed;
    // What is still buffered is written and checked here: the run-time's fclose alone may
    // report success when that last write found the disk full.
    if (AfxCloseWrittenStream(m_stream) != 0)
        ok = false;
    m_stream = nullptr;
    m_lastOp = 0;
    return ok ? 1 : 0;
}

int CTaggedFile::Close()
{
    return CloseStream();
}

int CTaggedFile::CreateField(uint32_t tag, uint32_t size)
{
    int64_t pos;
    if (!IsOpen() || !Tell(pos) || pos + 8 > kMaxPos)
        return 0;
    Field* field = TakeField();
    if (field == nullptr)
        return 0;
    unsigned char header[8];
    PutU32(header, tag);
    // The size is provisional: AscendField replaces it if the data turns out longer or shorter, so
    // a caller may pass 0 when it is not known yet.
    PutU32(header + 4, size);
    if (Write(header, 8) != 8) {
        GiveBack(field);
        return 0;
    }
    // Linked after the header is written, so a failure leaves the stack unchanged. A header at
    // position 16 puts dataStart at 24.
    field->outer = m_fields;
    field->tag = tag;
    field->size = size;
    field->dataStart = (uint32_t)(pos + 8);
    field->created = true;
    m_fields = field;
    return 1;
}

int CTaggedFile::DescendField(uint32_t* tag, uint32_t* size)
{
    int64_t pos;
    if (!IsOpen() || !Tell(pos))
        return 0;
    Field* field = TakeField();
    if (field == nullptr)
        return 0;
    uint32_t left;
    // The first test keeps the header within the parent, the second within the image itself, since
    // a created parent's size may not match the bytes present.
    if (m_memOpen && MemoryLeft() >= 8 && m_memPos + 8 <= (int64_t)m_memLength) {
        // An image in memory: the header is taken where it stands.
        const unsigned char* header = m_mem + m_memPos;
        field->tag = GetU32(header);
        field->size = GetU32(header + 4);
        m_memPos += 8;
        left = MemoryLeft();
    } else {
        unsigned char header[8];
        // Fewer than 8 bytes left in the parent ends here without setting m_lastError, so a loop
        // over sibling fields can stop on it.
        if (Read(header, 8) != 8) {
            GiveBack(field);
            return 0;
        }
        field->tag = GetU32(header);
        field->size = GetU32(header + 4);
        uint32_t length = GetLength();
        uint32_t here = GetPosition();
        // m_fields is still the parent, so this is what the parent has behind the header. With a
        // parent of 100 bytes and a header at 40, left is 100 - 48 = 52: a size of 52 is taken, 53
        // is refused.
        left = length > here ? length - here : 0;
    }
    // A field never reaches past what its parent (or the file) has left: such a size comes
    // from a damaged file, and following it would walk outside the parent.
    if (field->size > left) {
        GiveBack(field);
        m_lastError = errInvalidFormat;
        return 0;
    }
    field->outer = m_fields;
    field->dataStart = (uint32_t)(pos + 8);
    field->created = false;
    m_fields = field;
    if (tag)
        *tag = field->tag;
    if (size)
        *size = field->size;
    return 1;
}

int CTaggedFile::AscendField()
{
    Field* field = m_fields;
    if (field == nullptr || !IsOpen())
        return 0;
    m_fields = field->outer;
    int ok = 1;
    if (!field->created) {
        // Goes to the field's end however much was read, so the next DescendField finds the
        // following sibling.
        if (!SeekAbs((int64_t)field->dataStart + field->size))
            ok = 0;
    } else {
        int64_t pos;
        if (!Tell(pos)) {
            ok = 0;
        } else {
            // The length runs to the current position, not to the furthest byte written, so after
            // seeking back a caller must return to the end before ascending. Example: dataStart 24
            // and position 54 give 30, written over the size word at 20. Child headers and data
            // count towards the parent, as they lie before its position.
            int64_t actual = pos - field->dataStart;
            if (actual < 0)
                actual = 0;
            if ((uint32_t)actual != field->size) {
                unsigned char word[4];
                PutU32(word, (uint32_t)actual);
                if (!SeekAbs((int64_t)field->dataStart - 4)) {
                    ok = 0;
                } else {
                    m_lastOp = 2;
                    if (RawWrite(word, 4) != 4) {
                        m_writeFailed = true;
                        ok = 0;
                    }
                }
                // Returns behind the field's data; otherwise the next write would start right
                // after the size word and overwrite the data.
                if (!SeekAbs(pos))
                    ok = 0;
            }
        }
    }
    GiveBack(field);
    return ok;
}

unsigned CTaggedFile::Read(void* buffer, unsigned count)
{
    if (buffer == nullptr)
        return 0;
    if (m_memOpen) {
        const uint32_t left = MemoryLeft();
        if (count > left)
            count = left;
        return count == 0 ? 0 : (unsigned)RawRead(buffer, count);
    }
    if (!IsOpen())
        return 0;
    uint32_t length = GetLength();
    uint32_t pos = GetPosition();
    uint32_t left = length > pos ? length - pos : 0;   // a position past the end reads nothing
    if (count > left)
        count = left;
    if (count == 0)
        return 0;
    return (unsigned)RawRead(buffer, count);
}

unsigned CTaggedFile::Write(const void* data, unsigned count)
{
    if (!IsOpen() || data == nullptr)
        return 0;
    if (count == 0)
        return 0;
    size_t written = RawWrite(data, count);
    // The flag stays set until the next opening, so a short write shows in the close result even
    // if the caller ignored the count. Writes are not limited to the field's size; a created field
    // grows with them.
    if (written != count)
        m_writeFailed = true;
    return (unsigned)written;
}

uint32_t CTaggedFile::GetLength()
{
    if (!IsOpen())
        return 0;
    // Inside a field this is the size from its header. For a created field it is the number given
    // to CreateField, not what has been written so far.
    if (m_fields != nullptr)
        return m_fields->size;
    int64_t length;
    if (!FileLength(length))
        return 0;
    return length > kMaxPos ? (uint32_t)kMaxPos : (uint32_t)length;
}

uint32_t CTaggedFile::GetPosition()
{
    int64_t pos;
    if (!IsOpen() || !Tell(pos))
        return 0;
    // Relative to the field's data when one is open, otherwise absolute with the file header
    // included.
    if (m_fields != nullptr)
        return pos > m_fields->dataStart ? (uint32_t)(pos - m_fields->dataStart) : 0;
    return pos > kMaxPos ? (uint32_t)kMaxPos : (uint32_t)pos;
}

uint32_t CTaggedFile::Seek(int32_t offset, unsigned origin)
{
    if (!IsOpen())
        return 0;
    int64_t target;
    int64_t lowest;
    if (m_fields != nullptr) {
        const Field& f = *m_fields;
        int64_t cur;
        if (!Tell(cur))
            return 0;
        // With dataStart 24 and size 30, end is 54. An offset of -10 from origin 2 goes to 44 and
        // returns 20; an offset of -5 from origin 0 gives 19, is raised to 24 and returns 0.
        int64_t end = (int64_t)f.dataStart + f.size;
        switch (origin) {
        case 0: target = (int64_t)f.dataStart + offset; break;
        case 1: target = cur + offset; break;
        default: target = end + offset; break;
        }
        lowest = f.dataStart;
        // Moving a read position past the end of the field being read is a format error of
        // the data that asked for it; reads there return nothing.
        if (!f.created && target > end)
            m_lastError = errInvalidFormat;
    } else {
        int64_t cur = 0, length = 0;
        switch (origin) {
        case 0: target = offset; break;
        case 1:
            if (!Tell(cur))
                return 0;
            target = cur + offset;
            break;
        default:
            if (!FileLength(length))
                return 0;
            target = length + offset;
            break;
        }
        lowest = m_dataOffset;
    }
    // Keeps the position out of the field's own header or, with no field open, out of the file
    // header. Seek(0, 0) at the top level thus returns m_dataOffset.
    if (target < lowest)
        target = lowest;
    SeekAbs(target);
    return GetPosition();
}

int CTaggedFile::Remove(const char* path)
{
    if (path == nullptr)
        return EINVAL;
    // Gives an errno value, with EINVAL standing in if the run-time left it at 0, so a failure
    // never looks like success.
    return remove(path) == 0 ? 0 : (errno ? errno : EINVAL);
}

int CTaggedFile::Rename(const char* oldPath, const char* newPath)
{
    if (oldPath == nullptr || newPath == nullptr)
        return EINVAL;
    // An existing newPath is replaced on POSIX systems but makes the call fail on Windows.
    return rename(oldPath, newPath) == 0 ? 0 : (errno ? errno : EINVAL);
}

int CTaggedFile::Copy(const char* destination, const char* source)
{
    CTaggedFile in;
    if (!in.Open(source, 0))
        return 0;
    // The destination gets a fresh header and the source's bytes from its data offset on. No field
    // is open on either side, so nested fields are copied as plain bytes with their sizes
    // unchanged.
    CTaggedFile out;
    if (!out.Open(destination, 1))
        return 0;
    bool ok = true;
    unsigned char block[128];
    for (;;) {
        unsigned n = in.Read(block, sizeof block);
        if (n == 0)
            break;
        if (out.Write(block, n) != n) {
            ok = false;
            break;
        }
    }
    in.Close();
    // Closed explicitly because the destructor would drop the result, and a full disk may show up
    // only here.
    if (!out.CloseStream())
        ok = false;
    // Leave no truncated copy where a caller would take it for a good one (only files: a
    // device that refused the data is left alone).
    struct stat st;
    if (!ok && stat(destination, &st) == 0 && S_ISREG(st.st_mode))
        remove(destination);
    return ok ? 1 : 0;
}
