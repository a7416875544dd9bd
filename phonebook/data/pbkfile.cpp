// The record list, the shared record set and the phone-book file.
#include "phonebook.h"
#include "pbkio.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <windows.h>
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

// Replaces target by source (both in one folder). 0 on success, else an errno value.
int ReplaceFile(const char* source, const char* target)
{
#if defined(_WIN32)
    if (MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return EACCES;
#else
    return rename(source, target) == 0 ? 0 : (errno ? errno : EACCES);
#endif
}

bool IsRegularFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// ---------------------------------------------------------------- CPhoneRecordList

CPhoneRecordList::~CPhoneRecordList() { DeleteAll(); }

void CPhoneRecordList::DeleteAll()
{
    POSITION position = GetStartPosition();
    while (position != nullptr)
        delete GetNextRecord(position);
    RemoveAll();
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
        void* value;
        unsigned id = 1;
        while (id <= 0xFFFF && Lookup((WORD)id, value))
            ++id;
        if (id > 0xFFFF)
            return record;   // every ID is taken: not stored
        record->SetRecordID((unsigned short)id);
    }
    CPhoneRecordItem* previous = GetRecord(record->GetRecordID());
    SetAt(record->GetRecordID(), record);
    if (previous != record)
        delete previous;   // the list owned it, and nothing reaches it any more
    return record;
}

CPhoneRecordItem* CPhoneRecordList::RemoveRecord(CPhoneRecordItem* record)
{
    if (record == nullptr)
        return nullptr;
    const unsigned short id = record->GetRecordID();
    // Only the record the list holds is taken out: another record that happens to carry the
    // same ID stays, and so do the groups' references to it.
    if (id == 0 || GetRecord(id) != record)
        return record;
    if (record->IsEntry()) {
        POSITION position = GetStartPosition();
        while (position != nullptr) {
            CPhoneRecordItem* other = GetNextRecord(position);
            if (other->IsGroup())
                static_cast<CPhoneGroupItem*>(other)->RemoveRecordID(id);
        }
    }
    RemoveKey(id);
    return record;
}

int CPhoneRecordList::Flush(CTaggedFile& file)
{
    POSITION position = GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = GetNextRecord(position);
        const uint32_t tag = (record->IsGroup() ? PBK_TAG_GROUP : PBK_TAG_ENTRY) + record->GetRecordID();
        if (!file.CreateField(tag, 0))
            continue;
        record->Flush(file);
        file.AscendField();
    }
    return 1;
}

int CPhoneRecordList::Fill(CTaggedFile& file)
{
    // Records stored without an ID are numbered after the others are in, so that they take
    // IDs left free rather than ones that a later record of the file brings.
    CPtrList unnumbered;
    uint32_t tag, size;
    while (file.DescendField(&tag, &size)) {
        if (IsRecordTag(tag)) {
            CPhoneRecordItem* record;
            if (tag & 0x00010000u)
                record = new CPhoneGroupItem;
            else
                record = new CPhoneEntryItem;
            record->SetRecordID((unsigned short)(tag & 0xFFFF));
            record->Fill(file);
            if (record->GetRecordID() == 0)
                unnumbered.AddTail(record);
            else
                AddRecord(record);
        }
        file.AscendField();
    }
    while (!unnumbered.IsEmpty()) {
        CPhoneRecordItem* record = static_cast<CPhoneRecordItem*>(unnumbered.RemoveHead());
        if (AddRecord(record)->GetRecordID() == 0)
            delete record;   // no ID left for it
    }
    return 1;
}

// ---------------------------------------------------------------- CPhoneBuffer

CPhoneBuffer::CPhoneBuffer() : m_bValid(0), m_bEdited(0), m_nRefCount(1) {}

CPhoneBuffer::~CPhoneBuffer() {}

int CPhoneBuffer::Detach()
{
    if (m_nRefCount > 0)
        --m_nRefCount;
    return m_nRefCount <= 0 ? 1 : 0;
}

CPhoneRecordItem* CPhoneBuffer::AddRecord(CPhoneRecordItem* record)
{
    m_bEdited = 1;
    return m_RecordList.AddRecord(record);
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
        if (tag == PBK_TAG_NAME)
            m_strName = PbkReadText(file, size);
        else if (tag == PBK_TAG_RECORDS)
            m_RecordList.Fill(file);
        file.AscendField();
    }
    return 1;
}

// ---------------------------------------------------------------- CPhoneFile

CPhoneFile::CPhoneFile() : m_pBuffer(new CPhoneBuffer), m_nLastError(0) {}

CPhoneFile::CPhoneFile(CPhoneFile& other) : m_pBuffer(nullptr), m_nLastError(0) { Copy(other); }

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

int CPhoneFile::WriteBuffer(const char* path)
{
    // The new file is written beside the old one and replaces it only once it is complete,
    // so a failed save leaves the phone book that was there.
    CString temp = CString(path) + ".new";
    CTaggedFile file;
    if (!file.Open(temp, 1)) {
        m_nLastError = VLERR_ACCESS_DENIED;
        return 0;
    }
    bool ok = file.CreateField(PBK_TAG_PHONEBOOK, 0) != 0;
    const int wasEdited = m_pBuffer->IsEdited();
    if (ok)
        m_pBuffer->Flush(file);
    if (!file.Close())
        ok = false;
    if (ok && ReplaceFile(temp, path) != 0)
        ok = false;
    if (!ok) {
        if (IsRegularFile(temp))
            CTaggedFile::Remove(temp);
        m_pBuffer->SetEdited(wasEdited);
        m_nLastError = VLERR_ACCESS_DENIED;
        return 0;
    }
    return 1;
}

int CPhoneFile::ReadBuffer(const char* path, CPhoneBuffer& buffer)
{
    CTaggedFile file;
    if (!file.Open(path, 0)) {
        m_nLastError = file.GetLastError() == CTaggedFile::errInvalidFormat ? VLERR_INVALID_FORMAT
                                                                             : VLERR_ACCESS_DENIED;
        return 0;
    }
    uint32_t tag = 0, size = 0;
    if (!file.DescendField(&tag, &size) || tag != PBK_TAG_PHONEBOOK || !IsWellFormed(file, 2, false)) {
        m_nLastError = VLERR_INVALID_FORMAT;
        return 0;
    }
    file.SeekToBegin();
    buffer.Fill(file);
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
    if (!Restart(path, normalized) || !WriteBuffer(normalized))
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
    if (!WriteBuffer(normalized))
        return 0;
    m_strPath = normalized;
    m_pBuffer->SetValid(1);
    m_pBuffer->SetEdited(0);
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
