// The record list, the shared record set and the phone-book file.
#include "phonebook.h"
#include "pbkio.h"

#include <afxstrm.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

// ---------------------------------------------------------------- field helpers

void PbkWriteBlock(CTaggedFile& file, uint32_t tag, const void* data, unsigned count)
{
    if (!file.CreateField(tag, count))
        return;
    file.Write(data, count);
    file.AscendField();
}

void PbkWriteText(CTaggedFile& file, uint32_t tag, const CString& text)
{
    if (!text.IsEmpty())
        PbkWriteBlock(file, tag, (const char*)text, (unsigned)text.GetLength());
}

void PbkWriteIDs(CTaggedFile& file, uint32_t tag, const uint16_t* ids, unsigned count)
{
    if (!file.CreateField(tag, count * 2u))
        return;
    uint8_t chunk[128];
    unsigned done = 0;
    while (done < count) {
        unsigned n = count - done < sizeof chunk / 2 ? count - done : (unsigned)(sizeof chunk / 2);
        for (unsigned i = 0; i < n; ++i)
            PbkPutU16(chunk + 2 * i, ids[done + i]);
        file.Write(chunk, n * 2u);
        done += n;
    }
    file.AscendField();
}

CString PbkReadText(CTaggedFile& file, uint32_t size)
{
    CString text;
    char* p = text.GetBufferSetLength((int)size);
    unsigned n = file.Read(p, size);
    text.ReleaseBuffer((int)n);
    return text;
}

namespace {

bool IsRecordTag(uint32_t tag) { return (tag & 0xF0000000u) == 0xF0000000u; }

// Walks the fields of the entered container and checks that they fill it exactly, each
// fitting inside it; containers the phone book reads are checked the same way, to the
// given depth (2: the phone book, its record list and the records). A damaged or cut file
// fails here before anything of it is taken.
bool IsWellFormed(CTaggedFile& file, int depth, bool inList)
{
    uint32_t tag, size;
    while (file.GetPosition() < file.GetLength()) {
        if (!file.DescendField(&tag, &size))
            return false;
        bool inner = true;
        if (depth > 0) {
            if (!inList && tag == PBK_TAG_RECORDS)
                inner = IsWellFormed(file, depth - 1, true);
            else if (inList && IsRecordTag(tag))
                inner = IsWellFormed(file, 0, false);
        }
        if (!file.AscendField() || !inner)
            return false;
    }
    return file.GetLastError() != CTaggedFile::errInvalidFormat;
}

// The same walk over the file's bytes, for the fields in [begin, end) of the image: what
// IsWellFormed finds through the tagged file, without a field object made and freed for each
// of them (a phone book is checked this way every time it is read).
bool IsWellFormedImage(const std::vector<uint8_t>& bytes, size_t begin, size_t end, int depth, bool inList)
{
    size_t pos = begin;
    while (pos < end) {
        if (end - pos < 8)
            return false;
        const uint32_t tag = PbkGetU32(bytes.data() + pos);
        const uint32_t size = PbkGetU32(bytes.data() + pos + 4);
        if (size > end - pos - 8)
            return false;
        const size_t data = pos + 8;
        if (depth > 0) {
            if (!inList && tag == PBK_TAG_RECORDS) {
                if (!IsWellFormedImage(bytes, data, data + size, depth - 1, true))
                    return false;
            } else if (inList && IsRecordTag(tag)) {
                if (!IsWellFormedImage(bytes, data, data + size, 0, false))
                    return false;
            }
        }
        pos = data + size;
    }
    return true;
}

// Whether the phone book the tagged file has just entered (size bytes of it) is well formed:
// soundNot, or soundImage when its container stands in the image where the header places
// it (then the bytes themselves were checked, and are read in place from `at`), or
// soundFile when the tagged file found it sound.
enum Soundness { soundNot, soundImage, soundFile };

Soundness CheckSoundness(const std::vector<uint8_t>& bytes, CTaggedFile& file, uint32_t size, size_t& at)
{
    const size_t start = file.GetDataOffset();
    if (start + 8 <= bytes.size() && PbkGetU32(bytes.data() + start) == PBK_TAG_PHONEBOOK &&
        PbkGetU32(bytes.data() + start + 4) == size && size <= bytes.size() - start - 8) {
        at = start + 8;
        return IsWellFormedImage(bytes, start + 8, start + 8 + size, 2, false) ? soundImage : soundNot;
    }
    return IsWellFormed(file, 2, false) ? soundFile : soundNot;
}

// The records of a file image, walked as the tagged file walks them.
class CImageWalk : public CImageFields
{
public:
    using CImageFields::CImageFields;
    void FillRecord(CPhoneRecordItem* record)
    {
        if (record->IsGroup())
            static_cast<CPhoneGroupItem*>(record)->FillImage(m_data + m_start, m_fieldEnd - m_start);
        else
            static_cast<CPhoneEntryItem*>(record)->FillImage(m_data + m_start, m_fieldEnd - m_start);
    }
};

// The same walk through the tagged file.
class CTaggedWalk
{
public:
    explicit CTaggedWalk(CTaggedFile& file) : m_file(file) {}
    bool Descend(uint32_t& tag, uint32_t& size) { return m_file.DescendField(&tag, &size) != 0; }
    void Ascend() { m_file.AscendField(); }
    void FillRecord(CPhoneRecordItem* record) { record->Fill(m_file); }

private:
    CTaggedFile& m_file;
};

// The records of the entered record list into list.
template <class Walk>
void FillRecords(CPhoneRecordList& list, Walk& walk)
{
    // Records stored without an ID are numbered after the others are in, so that they take
    // IDs left free rather than ones that a later record of the file brings.
    CPtrList unnumbered;
    uint32_t tag, size;
    while (walk.Descend(tag, size)) {
        if (IsRecordTag(tag)) {
            CPhoneRecordItem* record;
            if (tag & 0x00010000u)
                record = new CPhoneGroupItem;
            else
                record = new CPhoneEntryItem;
            record->SetRecordID((unsigned short)(tag & 0xFFFF));
            walk.FillRecord(record);
            if (record->GetRecordID() == 0)
                unnumbered.AddTail(record);
            else
                list.AddRecord(record);
        }
        walk.Ascend();
    }
    while (!unnumbered.IsEmpty()) {
        CPhoneRecordItem* record = static_cast<CPhoneRecordItem*>(unnumbered.RemoveHead());
        if (list.AddRecord(record) == nullptr)
            delete record;   // no ID left for it
    }
}

// ---- salvage of a damaged file

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return PbkGetU32(b.data() + at);
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    uint8_t p[4];
    PbkPutU32(p, v);
    b.insert(b.end(), p, p + 4);
}

// 1 when the fields in [begin, end) fill it exactly.
bool FieldsFill(const std::vector<uint8_t>& in, size_t begin, size_t end)
{
    size_t pos = begin;
    while (pos < end) {
        if (end - pos < 8 || Get32(in, pos + 4) > end - pos - 8)
            return false;
        pos += 8 + Get32(in, pos + 4);
    }
    return true;
}

// Copies to out what of the fields in [begin, end) is whole: inside the phone-book container
// (list false) the name and other fields, and the record list with its own whole records;
// inside the record list (list true) the records whose fields fill them. The first field that
// runs past the end, or bytes too few for a field, end the walk. 1 when nothing was left out.
bool SalvageFields(const std::vector<uint8_t>& in, size_t begin, size_t end, bool list,
                   std::vector<uint8_t>& out)
{
    bool whole = true;
    size_t pos = begin;
    while (pos < end) {
        if (end - pos < 8)
            return false;
        const uint32_t tag = Get32(in, pos), size = Get32(in, pos + 4);
        const bool cut = size > end - pos - 8;
        const size_t bodyEnd = cut ? end : pos + 8 + size;
        if (!list && tag == PBK_TAG_RECORDS) {
            std::vector<uint8_t> records;
            whole = SalvageFields(in, pos + 8, bodyEnd, true, records) && whole;
            Put32(out, tag);
            Put32(out, (uint32_t)records.size());
            out.insert(out.end(), records.begin(), records.end());
        } else if (cut) {
            return false;
        } else if (list && IsRecordTag(tag) && !FieldsFill(in, pos + 8, bodyEnd)) {
            whole = false;   // a damaged record is left out; the next one starts where it says
        } else {
            out.insert(out.end(), in.begin() + (long)pos, in.begin() + (long)bodyEnd);
        }
        if (cut)
            return false;
        pos = bodyEnd;
    }
    return whole;
}

// A sound copy of a damaged phone-book file: its header, and a phone-book container with
// what of it is whole. 0 when the file is damaged before its records (too short for the
// container, another first field).
bool SalvageImage(const std::vector<uint8_t>& in, uint32_t dataOffset, std::vector<uint8_t>& out)
{
    if (dataOffset < CTaggedFile::headerSize || in.size() < (size_t)dataOffset + 8 ||
        Get32(in, dataOffset) != PBK_TAG_PHONEBOOK)
        return false;
    const size_t body = (size_t)dataOffset + 8;
    const uint32_t size = Get32(in, dataOffset + 4);
    const size_t end = size > in.size() - body ? in.size() : body + size;
    std::vector<uint8_t> fields;
    SalvageFields(in, body, end, false, fields);
    out.assign(in.begin(), in.begin() + dataOffset);
    Put32(out, PBK_TAG_PHONEBOOK);
    Put32(out, (uint32_t)fields.size());
    out.insert(out.end(), fields.begin(), fields.end());
    return true;
}

// The whole file in one read. 0 when it cannot be read, or is larger than any phone book.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    const long maxSize = 64l << 20;   // far beyond any phone book
    FILE* f = fopen(path, "rb");
    if (f == nullptr)
        return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? ftell(f) : -1;
    ok = ok && size >= 0 && size <= maxSize && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize((size_t)size + 1);   // one byte more shows a file that grew meanwhile
        const size_t n = fread(bytes.data(), 1, bytes.size(), f);
        ok = !ferror(f) && n == (size_t)size;
        bytes.resize(n);
    }
    fclose(f);
    return ok;
}

// The errno value of the failure just seen; access denied when the run-time library left
// none.
int LastErrno() { return errno != 0 ? errno : EACCES; }

// 1 when the volume that holds path has less room left than bytes.
bool HasNoRoomFor(const char* path, uint64_t bytes)
{
    std::string folder(path);
    const size_t end = folder.find_last_of("\\/");
    folder = end == std::string::npos ? std::string(".") : folder.substr(0, end + 1);
#if defined(_WIN32)
    ULARGE_INTEGER available;
    return GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr) && available.QuadPart < bytes;
#else
    struct statvfs volume;
    return statvfs(folder.c_str(), &volume) == 0 && (uint64_t)volume.f_bavail * volume.f_frsize < bytes;
#endif
}

// Writes bytes into path, a file CreateNewFile has just made, in one write. 0 when all of it
// reached the file, else the errno value of the failure (ENOSPC on a full disk).
int WriteWholeFile(const char* path, const void* bytes, size_t count)
{
    errno = 0;
    FILE* f = fopen(path, "wb");
    if (f == nullptr)
        return LastErrno();
    // A write the disk could take only part of may end short without a cause; the next
    // attempt (or the close's last flush) is then told why.
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    size_t left = count;
    int failure = 0;
    while (left != 0 && failure == 0) {
        errno = 0;
        const size_t n = fwrite(at, 1, left, f);
        at += n;
        left -= n;
        if (n == 0)
            failure = errno != 0 ? errno : -1;
    }
    const int closed = AfxCloseWrittenStream(f);
    if (failure == 0)
        return closed;
    // The run-time library does not always name a full disk (a write the disk took only part
    // of may leave the cause of an earlier call): a volume without room for what was left to
    // write is full.
    if (HasNoRoomFor(path, left))
        return ENOSPC;
    return failure > 0 ? failure : closed != 0 ? closed : EACCES;
}

// The number of the shared error list that tells a file operation's errno value: a full disk
// as a full disk; a cause the list has no number of its own for as access denied.
unsigned FileError(int err)
{
    CFileException cause(CFileException::ErrnoToException(err), err);
    const int number = CErrorException::ExceptionToError(&cause);
    return number == 0 || number == VLERR_FILE ? (unsigned)VLERR_ACCESS_DENIED : (unsigned)number;
}

// ---- files that never replace one that is there

// Creates stem + suffix(n) for the first n from 1 whose name is free, exclusively, so that
// no file of the user's is ever truncated or replaced; the name in created. 0 when it is
// made, else the errno value of the failure.
int CreateNewFile(const CString& stem, const char* (*suffix)(unsigned, char*), CString& created)
{
    for (unsigned n = 1; n < 10000; ++n) {
        char buffer[32];
        CString name = stem + suffix(n, buffer);
        errno = 0;
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd >= 0) {
            close(fd);
            created = name;
            return 0;
        }
        if (errno != EEXIST)
            return LastErrno();
    }
    return EEXIST;
}

const char* TempSuffix(unsigned n, char* buffer)
{
    snprintf(buffer, 32, ".~%u.tmp", n);
    return buffer;
}

// A save that was ended before it was done (the program killed) leaves its temporary file
// behind, empty. Those of path are removed before the next save makes its own: every save of
// one file runs in its turn (CPhoneFileLock), which the caller holds, so no other save can be
// under way with one of them. A file of that name with something in it is left alone (it may
// be a user's, or a whole phone book that a killed save had written).
void RemoveLeftoverTemps(const char* path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".~";
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != name.size() - 4)
            continue;
        std::error_code sizeError;
        if (it->is_regular_file(sizeError) && !sizeError && it->file_size(sizeError) == 0 && !sizeError)
            CTaggedFile::Remove(it->path().string().c_str());
    }
}

const char* DamagedSuffix(unsigned n, char* buffer)
{
    if (n == 1)
        snprintf(buffer, 32, ".damaged");
    else
        snprintf(buffer, 32, ".damaged.%u", n);
    return buffer;
}

// Copies source into target, a file CreateNewFile has just made. 0 when every byte was
// written; else target is removed and the errno value of the failure returned.
int CopyInto(const char* source, const char* target)
{
    errno = 0;
    FILE* in = fopen(source, "rb");
    FILE* out = in ? fopen(target, "wb") : nullptr;
    int err = in != nullptr && out != nullptr ? 0 : LastErrno();
    uint8_t chunk[8192];
    size_t n;
    while (err == 0 && (n = fread(chunk, 1, sizeof chunk, in)) > 0)
        err = fwrite(chunk, 1, n, out) == n ? 0 : LastErrno();
    if (err == 0 && in != nullptr && ferror(in))
        err = LastErrno();
    if (out != nullptr) {
        const int closed = AfxCloseWrittenStream(out);
        if (err == 0)
            err = closed;
    }
    if (in != nullptr)
        fclose(in);
    if (err != 0)
        CTaggedFile::Remove(target);
    return err;
}

// Replaces target by source (both in one folder). 0 on success, else an errno value.
int ReplaceFile(const char* source, const char* target)
{
#if defined(_WIN32)
    if (MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EACCES;
#else
    return rename(source, target) == 0 ? 0 : (errno ? errno : EACCES);
#endif
}

bool SamePath(const char* a, const char* b)
{
#if defined(_WIN32)
    return lstrcmpiA(a, b) == 0;
#else
    return strcmp(a, b) == 0;
#endif
}

bool IsRegularFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The highest ID the records and their groups name.
unsigned HighestNamedID(const CPhoneRecordList& list)
{
    unsigned highest = 0;
    POSITION position = list.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = list.GetNextRecord(position);
        if (record->GetRecordID() > highest)
            highest = record->GetRecordID();
        if (record->IsGroup()) {
            const CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(record);
            for (int i = 0; i < group->GetSlotCount(); ++i)
                if (group->GetMember(i) > highest)
                    highest = group->GetMember(i);
        }
    }
    return highest;
}

// The phone book's highest ID given out, into its container, when its records do not show
// it (a file whose highest records are all there stays as it was).
void WriteHighestID(CTaggedFile& file, CPhoneBuffer& buffer)
{
    const unsigned highest = buffer.GetHighestID();
    if (highest <= HighestNamedID(buffer.GetRecordList()))
        return;
    uint8_t id[2];
    PbkPutU16(id, (uint16_t)highest);
    PbkWriteBlock(file, PBK_TAG_HIGHEST_ID, id, 2);
}

// The bytes just written become what the record set was last seen as on disk.
void SetBase(CPhoneBuffer& buffer, CTaggedFile& written)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(written.GetMemory());
    buffer.m_Base.assign(bytes, bytes + written.GetMemoryLength());
}

}  // namespace

// ---------------------------------------------------------------- CPhoneFileBeside

CPhoneFileBeside::CPhoneFileBeside(const char* path) : m_strTarget(path), m_bReplaced(0)
{
    if (CreateNewFile(m_strTarget, TempSuffix, m_strName) != 0)
        m_strName.Empty();
}

CPhoneFileBeside::~CPhoneFileBeside()
{
    if (!m_bReplaced && !m_strName.IsEmpty() && IsRegularFile(m_strName))
        CTaggedFile::Remove(m_strName);
}

int CPhoneFileBeside::Replace()
{
    if (m_strName.IsEmpty() || m_bReplaced || ReplaceFile(m_strName, m_strTarget) != 0)
        return 0;
    m_bReplaced = 1;
    return 1;
}

// ---------------------------------------------------------------- CPhoneRecordList

// The map's nodes come in blocks that grow with the list: a record set of a few records (a
// recipient list holds thousands of record sets of one person) takes one small block, and a
// phone book of 50,000 records some two hundred blocks instead of thousands.
CPhoneRecordList::CPhoneRecordList() : CMapWordToPtr(kFirstBlock) {}

CPhoneRecordList::~CPhoneRecordList() { DeleteAll(); }

void CPhoneRecordList::DeleteAll()
{
    POSITION position = GetStartPosition();
    while (position != nullptr)
        delete GetNextRecord(position);
    RemoveAll();
    m_IDs.Clear();
    m_nGroups = 0;
    m_nBlockSize = kFirstBlock;
}

void CPhoneRecordList::DetachAll()
{
    RemoveAll();
    m_IDs.Clear();
    m_nGroups = 0;
    m_nBlockSize = kFirstBlock;
}

void CPhoneRecordList::GrowTable()
{
    // The next block holds about a quarter as many nodes as the list has records.
    if (m_nBlockSize < kLastBlock && GetCount() / 4 > m_nBlockSize)
        m_nBlockSize = std::min<int>(GetCount() / 4, kLastBlock);
    static const UINT sizes[] = {17, 37, 79, 163, 331, 673, 1361, 2729, 4099};
    const UINT current = GetHashTableSize();
    if ((UINT)GetCount() <= current * 8 || current >= 4099)
        return;
    for (UINT size : sizes) {
        if (size > current && (UINT)GetCount() <= size * 8) {
            InitHashTable(size);
            return;
        }
    }
    InitHashTable(4099);
}

CPhoneRecordItem* CPhoneRecordList::GetNextRecord(POSITION& position) const
{
    if (position == nullptr)
        return nullptr;
    WORD key;
    void* value;
    GetNextAssoc(position, key, value);
    return static_cast<CPhoneRecordItem*>(value);
}

CPhoneRecordItem* CPhoneRecordList::GetRecord(unsigned short id) const
{
    void* value = nullptr;
    return Lookup(id, value) ? static_cast<CPhoneRecordItem*>(value) : nullptr;
}

CPhoneRecordItem* CPhoneRecordList::AddRecord(CPhoneRecordItem* record)
{
    if (record == nullptr)
        return nullptr;
    if (record->GetRecordID() == 0) {
        const unsigned id = m_IDs.Lowest(*this);
        if (id == 0)
            return nullptr;   // every ID is taken: not stored, still the caller's
        record->SetRecordID((unsigned short)id);
    }
    // One walk of the chain finds the slot and what was in it.
    void*& slot = (*this)[record->GetRecordID()];
    CPhoneRecordItem* previous = static_cast<CPhoneRecordItem*>(slot);
    slot = record;
    m_IDs.Mark(record->GetRecordID(), true);
    GrowTable();
    if (previous != record) {
        m_nGroups += (record->IsGroup() ? 1 : 0) - (previous != nullptr && previous->IsGroup() ? 1 : 0);
        delete previous;   // the list owned it, and nothing reaches it any more
    }
    return record;
}

bool CPhoneRecordList::Holds(const CPhoneRecordItem* record) const
{
    const unsigned short id = record->GetRecordID();
    return id != 0 && GetRecord(id) == record;
}

CPhoneRecordItem* CPhoneRecordList::RemoveRecord(CPhoneRecordItem* record)
{
    if (record != nullptr && record->IsEntry() && m_nGroups > 0 && Holds(record)) {
        const unsigned short id = record->GetRecordID();
        POSITION position = GetStartPosition();
        while (position != nullptr) {
            CPhoneRecordItem* other = GetNextRecord(position);
            if (other->IsGroup())
                static_cast<CPhoneGroupItem*>(other)->RemoveRecordID(id);
        }
    }
    return DetachRecord(record);
}

CPhoneRecordItem* CPhoneRecordList::DetachRecord(CPhoneRecordItem* record)
{
    if (record == nullptr)
        return nullptr;
    // Only the record the list holds is taken out: another record that happens to carry the
    // same ID stays, and so do the groups' references to it.
    if (!Holds(record))
        return record;
    const unsigned short id = record->GetRecordID();
    if (record->IsGroup())
        --m_nGroups;
    RemoveKey(id);
    m_IDs.Mark(id, false);
    return record;
}

void CPhoneRecordList::DropMembers(const std::vector<bool>& ids)
{
    if (m_nGroups == 0)
        return;
    POSITION position = GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* other = GetNextRecord(position);
        if (!other->IsGroup())
            continue;
        CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(other);
        for (unsigned i = 0; i < group->m_wMemberCount; ++i) {
            const unsigned short id = group->m_pMembers[i];
            if (id < ids.size() && ids[id])
                group->m_pMembers[i] = 0;
        }
    }
}

int CPhoneRecordList::Flush(CTaggedFile& file)
{
    // The fields of a person or a group are laid out in one buffer and reach the file in one
    // write; a record of another kind writes its own.
    std::vector<uint8_t> fields;
    try {
        POSITION position = GetStartPosition();
        while (position != nullptr) {
            CPhoneRecordItem* record = GetNextRecord(position);
            const uint32_t tag = (record->IsGroup() ? PBK_TAG_GROUP : PBK_TAG_ENTRY) + record->GetRecordID();
            const std::type_info& kind = typeid(*record);
            fields.clear();
            if (kind == typeid(CPhoneEntryItem))
                static_cast<CPhoneEntryItem*>(record)->FlushImage(fields);
            else if (kind == typeid(CPhoneGroupItem))
                static_cast<CPhoneGroupItem*>(record)->FlushImage(fields);
            else {
                if (!file.CreateField(tag, 0))
                    continue;
                record->Flush(file);
                file.AscendField();
                continue;
            }
            if (fields.size() > UINT32_MAX - 8 || !file.CreateField(tag, (uint32_t)fields.size()))
                continue;
            file.Write(fields.data(), (unsigned)fields.size());
            file.AscendField();
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return 1;
}

int CPhoneRecordList::Fill(CTaggedFile& file)
{
    CTaggedWalk walk(file);
    FillRecords(*this, walk);
    return 1;
}

int CPhoneRecordList::FillImage(const uint8_t* data, uint32_t size)
{
    CImageWalk walk(data, size);
    FillRecords(*this, walk);
    return 1;
}

// ---------------------------------------------------------------- CPhoneBuffer

CPhoneBuffer::CPhoneBuffer()
    : m_bValid(0), m_bEdited(0), m_nRefCount(1), m_bDamaged(0), m_nHighestID(0)
{
}

CPhoneBuffer::~CPhoneBuffer()
{
    for (CPhoneRecordItem* record : m_Retired)
        delete record;
}

void CPhoneBuffer::Retire(CPhoneRecordItem* record)
{
    if (record != nullptr)
        m_Retired.push_back(record);
}

int CPhoneBuffer::Detach()
{
    if (m_nRefCount > 0)
        --m_nRefCount;
    return m_nRefCount <= 0 ? 1 : 0;
}

CPhoneRecordItem* CPhoneBuffer::AddRecord(CPhoneRecordItem* record)
{
    if (record != nullptr && record->GetRecordID() == 0) {
        unsigned id = GetHighestID() + 1;
        while (id <= 0xFFFF && m_RecordList.GetRecord((unsigned short)id) != nullptr)
            ++id;
        if (id <= 0xFFFF)
            record->SetRecordID((unsigned short)id);
    }
    CPhoneRecordItem* stored = m_RecordList.AddRecord(record);
    if (stored != nullptr) {
        m_bEdited = 1;
        RaiseHighestID(stored->GetRecordID());
    }
    return stored;
}

void CPhoneBuffer::RaiseHighestID(unsigned id)
{
    if (id > 0xFFFF)
        id = 0xFFFF;
    if (id > m_nHighestID)
        m_nHighestID = id;
}

CPhoneRecordItem* CPhoneBuffer::RemoveRecord(CPhoneRecordItem* record)
{
    m_bEdited = 1;
    return m_RecordList.RemoveRecord(record);
}

CPhoneRecordItem* CPhoneBuffer::EditRecord(CPhoneRecordItem* record)
{
    m_bEdited = 1;
    return record;
}

int CPhoneBuffer::Flush(CTaggedFile& file)
{
    PbkWriteText(file, PBK_TAG_NAME, m_strName);
    if (!m_RecordList.IsEmpty() && file.CreateField(PBK_TAG_RECORDS, 0)) {
        m_RecordList.Flush(file);
        file.AscendField();
    }
    m_bEdited = 0;
    return 1;
}

int CPhoneBuffer::Fill(CTaggedFile& file)
{
    uint32_t tag, size;
    while (file.DescendField(&tag, &size)) {
        if (tag == PBK_TAG_NAME) {
            m_strName = PbkReadText(file, size);
        } else if (tag == PBK_TAG_RECORDS) {
            m_RecordList.Fill(file);
            RaiseHighestID(HighestNamedID(m_RecordList));
        } else if (tag == PBK_TAG_HIGHEST_ID && size >= 2) {
            uint8_t id[2];
            if (file.Read(id, 2) == 2)
                RaiseHighestID(PbkGetU16(id));
        }
        file.AscendField();
    }
    return 1;
}

int CPhoneBuffer::FillImage(const uint8_t* data, uint32_t size)
{
    uint32_t at = 0;
    while (size - at >= 8) {
        const uint32_t tag = PbkGetU32(data + at), length = PbkGetU32(data + at + 4);
        if (length > size - at - 8)
            break;
        const uint8_t* field = data + at + 8;
        if (tag == PBK_TAG_NAME) {
            m_strName = CString(reinterpret_cast<const char*>(field), (int)length);
        } else if (tag == PBK_TAG_RECORDS) {
            m_RecordList.FillImage(field, length);
            RaiseHighestID(HighestNamedID(m_RecordList));
        } else if (tag == PBK_TAG_HIGHEST_ID && length >= 2) {
            RaiseHighestID(PbkGetU16(field));
        }
        at += 8 + length;
    }
    return 1;
}

// ---------------------------------------------------------------- CPhoneFile

CPhoneFile::CPhoneFile() : m_pBuffer(new CPhoneBuffer), m_nLastError(0), m_bTookOtherChanges(0) {}

CPhoneFile::CPhoneFile(CPhoneFile& other) : m_pBuffer(nullptr), m_nLastError(0), m_bTookOtherChanges(0)
{
    Copy(other);
}

CPhoneFile::~CPhoneFile() { Close(0); }

void CPhoneFile::Close(int remove)
{
    if (m_pBuffer == nullptr)
        return;
    CPhoneBuffer* buffer = m_pBuffer;
    m_pBuffer = nullptr;
    if (buffer->Detach()) {
        if (remove && !m_strPath.IsEmpty())
            CTaggedFile::Remove(m_strPath);
        delete buffer;
    }
}

void CPhoneFile::Copy(CPhoneFile& other)
{
    if (&other == this)
        return;
    CPhoneBuffer* shared = other.m_pBuffer;
    if (shared != nullptr)
        shared->Attach();   // before Close, which may drop the last other holder
    Close(0);
    m_pBuffer = shared;
    m_strPath = other.m_strPath;
}

int CPhoneFile::WriteBuffer(const char* path, bool keepDamaged)
{
    // The new file is written beside the old one, under a name no other file has, and
    // replaces it only once it is complete, so a failed save leaves the phone book that was
    // there (and any file of the user's).
    RemoveLeftoverTemps(path);
    CString temp;
    int err = CreateNewFile(CString(path), TempSuffix, temp);
    if (err != 0) {
        m_nLastError = FileError(err);
        return 0;
    }
    // The phone book is laid out in memory and reaches the file in one write.
    CTaggedFile file;
    const int wasEdited = m_pBuffer->IsEdited();
    // Why the save failed, as the shared list tells it.
    unsigned failure = 0;
    try {
        if (!file.CreateMemory() || !file.CreateField(PBK_TAG_PHONEBOOK, 0))
            failure = VLERR_OUT_OF_MEMORY;
        else {
            m_pBuffer->Flush(file);
            WriteHighestID(file, *m_pBuffer);
        }
        if (!file.Close() && failure == 0)
            failure = VLERR_OUT_OF_MEMORY;
    } catch (CException* e) {   // out of memory while laying out the records
        e->Delete();
        failure = VLERR_OUT_OF_MEMORY;
    }
    if (failure == 0 && (err = WriteWholeFile(temp, file.GetMemory(), file.GetMemoryLength())) != 0)
        failure = FileError(err);
    // A damaged file is kept, under a name of its own, before the new one takes its place.
    CString copy;
    if (failure == 0 && keepDamaged && IsRegularFile(path) &&
        ((err = CreateNewFile(CString(path), DamagedSuffix, copy)) != 0 || (err = CopyInto(path, copy)) != 0))
        failure = FileError(err);
    if (failure == 0 && (err = ReplaceFile(temp, path)) != 0)
        failure = FileError(err);
    if (failure != 0) {
        if (IsRegularFile(temp))
            CTaggedFile::Remove(temp);
        m_pBuffer->SetEdited(wasEdited);
        m_nLastError = failure;
        return 0;
    }
    SetBase(*m_pBuffer, file);
    return 1;
}

int CPhoneFile::ReadBuffer(const char* path, CPhoneBuffer& buffer)
{
    // The file is read in one piece and taken apart in memory.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        m_nLastError = VLERR_ACCESS_DENIED;
        return 0;
    }
    return ReadImage(bytes, buffer);
}

int CPhoneFile::ReadImage(std::vector<uint8_t>& bytes, CPhoneBuffer& buffer)
{
    if (!ReadRecords(bytes, buffer))
        return 0;
    buffer.m_Base.swap(bytes);
    return 1;
}

int CPhoneFile::ReadRecords(const std::vector<uint8_t>& bytes, CPhoneBuffer& buffer)
{
    CTaggedFile file;
    if (!file.OpenMemory(bytes.data(), (uint32_t)bytes.size())) {
        m_nLastError = file.GetLastError() == CTaggedFile::errInvalidFormat ? VLERR_INVALID_FORMAT
                                                                             : VLERR_ACCESS_DENIED;
        return 0;
    }
    uint32_t tag = 0, size = 0;
    size_t at = 0;
    const Soundness sound =
        file.DescendField(&tag, &size) && tag == PBK_TAG_PHONEBOOK ? CheckSoundness(bytes, file, size, at) : soundNot;
    if (sound == soundImage) {
        // Read where the bytes stand: no field object of the tagged file for each field.
        buffer.FillImage(bytes.data() + at, size);
        return 1;
    }
    if (sound == soundFile) {
        file.SeekToBegin();
        buffer.Fill(file);
        return 1;
    }
    // Damaged: what of it is whole is read from a sound copy made in memory.
    const uint32_t dataOffset = file.GetDataOffset();
    file.Close();
    std::vector<uint8_t> image;
    if (!SalvageImage(bytes, dataOffset, image)) {
        m_nLastError = VLERR_INVALID_FORMAT;
        return 0;
    }
    CTaggedFile repaired;
    if (!repaired.OpenMemory(image.data(), (uint32_t)image.size()) ||
        !repaired.DescendField(&tag, &size) || !IsWellFormed(repaired, 2, false)) {
        m_nLastError = VLERR_INVALID_FORMAT;
        return 0;
    }
    repaired.SeekToBegin();
    buffer.Fill(repaired);
    buffer.SetDamaged(1);
    return 1;
}

int CPhoneFile::Restart(const char* path, CPathString& normalized)
{
    Close(0);
    m_pBuffer = new CPhoneBuffer;
    m_nLastError = 0;
    m_strPath.Empty();
    if (path == nullptr || *path == '\0' || !normalized.Normalize(path)) {
        m_nLastError = VLERR_BAD_PATH;
        return 0;
    }
    return 1;
}

int CPhoneFile::New(const char* path)
{
    CPathString normalized;
    if (!Restart(path, normalized))
        return 0;
    // A new phone book is written in the file's turn, as every save of it is.
    CPhoneFileLock lock(normalized);
    if (!lock.Held()) {
        m_nLastError = VLERR_ACCESS_DENIED;
        return 0;
    }
    if (!WriteBuffer(normalized, false))
        return 0;
    m_strPath = normalized;
    m_pBuffer->SetValid(1);
    m_pBuffer->SetEdited(0);
    return 1;
}

int CPhoneFile::Open(const char* path)
{
    CPathString normalized;
    if (!Restart(path, normalized))
        return 0;
    CPhoneBuffer* fresh = new CPhoneBuffer;
    int ok = 0;
    try {
        ok = ReadBuffer(normalized, *fresh);
    } catch (CException* e) {
        e->Delete();
        m_nLastError = VLERR_OUT_OF_MEMORY;
    }
    if (!ok) {
        delete fresh;   // nothing of a file that could not be read whole is kept
        return 0;
    }
    delete m_pBuffer;
    m_pBuffer = fresh;
    m_strPath = normalized;
    m_pBuffer->SetValid(1);
    return 1;
}

int CPhoneFile::Save(const char* path)
{
    m_nLastError = 0;
    if (m_pBuffer == nullptr) {
        m_nLastError = VLERR_ACCESS_DENIED;
        return 0;
    }
    CPathString normalized;
    const char* target = path != nullptr ? path : (const char*)m_strPath;
    if (*target == '\0' || !normalized.Normalize(target)) {
        m_nLastError = VLERR_BAD_PATH;
        return 0;
    }
    const bool sameFile = SamePath(normalized, m_strPath);
    bool overDamaged = m_pBuffer->IsDamaged() && sameFile;
    m_bTookOtherChanges = 0;
    // From reading the file as it is now to putting the new one in its place, no other save
    // of it runs: nothing another writer saves in between can be lost.
    CPhoneFileLock lock(normalized);
    if (!lock.Held()) {
        m_nLastError = VLERR_ACCESS_DENIED;
        return 0;
    }
    // A file another writer saved is no longer the damaged one this record set came from.
    if (sameFile && !m_pBuffer->m_Base.empty() && TakeOtherChanges(normalized))
        overDamaged = false;
    if (!WriteBuffer(normalized, overDamaged))
        return 0;
    m_strPath = normalized;
    m_pBuffer->SetValid(1);
    m_pBuffer->SetEdited(0);
    m_pBuffer->SetDamaged(0);
    return 1;
}

CPhoneRecordItem* CPhoneFile::GetNextRecord(POSITION& position) const
{
    return m_pBuffer ? m_pBuffer->GetNextRecord(position) : nullptr;
}

CPhoneRecordItem* CPhoneFile::GetRecord(unsigned short id) const
{
    return m_pBuffer ? m_pBuffer->GetRecord(id) : nullptr;
}

CPhoneRecordItem* CPhoneFile::AddRecord(CPhoneRecordItem* record)
{
    return m_pBuffer ? m_pBuffer->AddRecord(record) : nullptr;
}

CPhoneRecordItem* CPhoneFile::RemoveRecord(CPhoneRecordItem* record)
{
    return m_pBuffer ? m_pBuffer->RemoveRecord(record) : nullptr;
}

CPhoneRecordItem* CPhoneFile::EditRecord(CPhoneRecordItem* record)
{
    return m_pBuffer ? m_pBuffer->EditRecord(record) : nullptr;
}

int CPhoneFile::TakeOtherChanges(const char* path)
{
    std::vector<uint8_t> disk;
    // A file that is gone or cannot be read is written anew from this record set.
    if (!ReadWholeFile(path, disk) || disk == m_pBuffer->m_Base)
        return 0;
    CPhoneBuffer base, theirs;
    const unsigned lastError = m_nLastError;
    // A file that is no phone book any more is replaced as before, and so is one whose base
    // cannot be read again (then nothing tells what changed where).
    if (!ReadRecords(m_pBuffer->m_Base, base) || !ReadRecords(disk, theirs)) {
        m_nLastError = lastError;
        return 1;
    }
    PbkMergeRecordSets(base, theirs, *m_pBuffer);
    m_pBuffer->m_Base.swap(disk);
    m_pBuffer->SetEdited(1);
    m_bTookOtherChanges = 1;
    return 1;
}
