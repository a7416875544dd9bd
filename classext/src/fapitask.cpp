// The task record: building, reading and changing it byte for byte. The engine calls are in
// fapitask_engine.cpp (Windows trees).
#include "fapitask.h"
#include "errexc.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Room kept behind every record block (see AllocRecord).
const unsigned kSlack = sizeof(FILEENTRY) > sizeof(PHONEENTRY) ? sizeof(FILEENTRY) : sizeof(PHONEENTRY);

}  // namespace

// An empty object has a null record, size 0 and noHandle. m_nSize must change together with
// m_pTask, since the bounds tests in EntrySpan and Splice rely on it.
CFAPI_Task::CFAPI_Task() : m_pTask(nullptr), m_nHandle(noHandle), m_nSize(0)
{
}

CFAPI_Task::~CFAPI_Task()
{
    Clear();
}

FAPI_TASK* CFAPI_Task::AllocRecord(unsigned size)
{
    // The zeroed block makes header fields that Initialize does not set, and the tail of a long
    // entry in Splice, read as 0. The slack lets the last entry be read through the full
    // PHONEENTRY or FILEENTRY structure even when the record states a smaller entry size. It is
    // not counted in m_nSize.
    void* block = calloc(1, (size_t)size + kSlack);
    return static_cast<FAPI_TASK*>(block);
}

void CFAPI_Task::FreeRecord(FAPI_TASK* record)
{
    free(record);
}

void CFAPI_Task::Clear()
{
    FreeRecord(m_pTask);
    m_pTask = nullptr;
    m_nSize = 0;
    m_nHandle = noHandle;
}

int CFAPI_Task::Initialize(unsigned char eventType)
{
    // An existing record is left alone; Clear has to come first. Running out of memory throws
    // instead of returning 0.
    if (m_pTask != nullptr)
        return 0;
    FAPI_TASK* record = AllocRecord(FAPI_TASK_HEADER_SIZE);
    if (record == nullptr)
        ThrowErrorException(VLERR_INSUFFICIENT_MEMORY);
    record->TotalSize = FAPI_TASK_HEADER_SIZE;
    record->HeaderSize = FAPI_TASK_HEADER_SIZE;
    record->EventType = eventType;
    record->PhoneEntrySize = sizeof(PHONEENTRY);
    record->FileEntrySize = sizeof(FILEENTRY);
    m_pTask = record;
    m_nSize = FAPI_TASK_HEADER_SIZE;
    return 1;
}

int CFAPI_Task::IsLocked() const
{
    return m_pTask != nullptr && m_pTask->UserID == 1
                   && (m_pTask->PageTotalAndLock & FAPI_TASK_LOCK_BIT) != 0
               ? 1
               : 0;
}

FAPI_DATE CFAPI_Task::ShiftYear(FAPI_DATE date, int delta)
{
    // The year is the seven bits above the low nine, which hold month and day and pass through
    // unchanged. Example: 0x5A21 has year 45, and delta +1 gives 0x5C21 with year 46. The mask
    // makes the year wrap, so 127 + 1 is 0 and 0 - 1 is 127, and a shift by -1 undoes a shift by
    // +1.
    unsigned year = ((unsigned)(date >> 9) + (unsigned)delta) & 0x7F;
    return (FAPI_DATE)((year << 9) | (date & 0x1FF));
}

int CFAPI_Task::IsWholeRecord(const FAPI_TASK* record, unsigned size)
{
    // The size is tested before the header fields are read. Nothing behind the header is read, so
    // Lock can pass a fresh header alone together with the size of its full record.
    if (record == nullptr || size < FAPI_TASK_HEADER_SIZE)
        return 0;
    const FAPI_TASK& t = *record;
    if (t.TotalSize != size || t.HeaderSize < FAPI_TASK_HEADER_SIZE || t.HeaderSize > size)
        return 0;
    // The sum is taken in 64 bits, because large counts and entry sizes together can exceed 32.
    // With a header of H bytes, two phone entries of 64 and one file entry of 32, the size must be
    // exactly H + 160.
    const uint64_t end = (uint64_t)t.HeaderSize + (uint64_t)t.PhoneNumbersCount * t.PhoneEntrySize
                         + (uint64_t)t.FilesCount * t.FileEntrySize;
    return end == size ? 1 : 0;
}

// ---------------------------------------------------------------- accessors

#define TASK_GET(type, name, field) \
    type CFAPI_Task::Get##name() const { return m_pTask ? (type)m_pTask->field : (type)0; }
// Changes the one field and nothing else. Setting a count adds or removes no entry, yet EntrySpan
// computes the place of file entries from the phone count.
#define TASK_SET(type, name, field)           \
    int CFAPI_Task::Set##name(type value)     \
    {                                         \
        if (m_pTask == nullptr)               \
            return 0;                         \
        m_pTask->field = value;               \
        return 1;                             \
    }

short CFAPI_Task::GetTaskHandle() const { return m_pTask ? m_pTask->TaskHandle : (short)0; }
TASK_GET(unsigned char, EventType, EventType)
TASK_SET(unsigned char, EventType, EventType)
TASK_GET(FAPI_TIME, SendTime, SendTime)
TASK_SET(FAPI_TIME, SendTime, SendTime)
TASK_GET(FAPI_DATE, SendDate, SendDate)
TASK_SET(FAPI_DATE, SendDate, SendDate)
TASK_GET(unsigned char, Status, Status)
TASK_SET(unsigned char, Status, Status)
TASK_GET(unsigned char, ResultCode, ResultCode)
TASK_SET(unsigned char, ResultCode, ResultCode)
TASK_GET(unsigned char, AttemptsCount, AttemptsCount)
TASK_SET(unsigned char, AttemptsCount, AttemptsCount)
TASK_GET(unsigned short, PageCount, PageCount)
TASK_SET(unsigned short, PageCount, PageCount)
TASK_GET(short, UserID, UserID)
TASK_SET(short, UserId, UserID)
TASK_GET(unsigned short, TransactionType, TransactionType)
TASK_SET(unsigned short, TransactionType, TransactionType)
TASK_GET(short, SecondaryResultCode, SecondaryResultCode)
TASK_SET(short, SecondaryResultCode, SecondaryResultCode)
TASK_GET(unsigned short, PhoneNumbersCount, PhoneNumbersCount)
TASK_SET(unsigned short, PhoneNumbersCount, PhoneNumbersCount)
TASK_GET(unsigned short, FilesCount, FilesCount)
TASK_SET(unsigned short, FilesCount, FilesCount)
TASK_GET(unsigned short, PhoneEntrySize, PhoneEntrySize)
TASK_GET(unsigned short, FileEntrySize, FileEntrySize)

const char* CFAPI_Task::GetUserFile() const
{
    // Points into the record, so it ends with the next Splice, Clear or Refresh. A name of 12
    // characters has no terminator, and readers must stop at the field size.
    return m_pTask ? m_pTask->UserFile : nullptr;
}

int CFAPI_Task::SetUserFile(const char* value)
{
    if (m_pTask == nullptr)
        return 0;
    // Exactly 12 bytes: a shorter name is copied with its terminator and zero padding.
    char field[sizeof m_pTask->UserFile] = {};
    if (value != nullptr)
        strncpy(field, value, sizeof field);
    memcpy(m_pTask->UserFile, field, sizeof field);
    return 1;
}

// ---------------------------------------------------------------- entries

bool CFAPI_Task::EntrySpan(bool file, unsigned short index, uint32_t& start, uint32_t& length) const
{
    if (m_pTask == nullptr)
        return false;
    const FAPI_TASK& t = *m_pTask;
    // The layout is header, phone entries, file entries, with strides taken from the record and
    // not from the structures. With a header of H bytes and two phone entries of 64, file entry 1
    // of size 32 starts at H + 128 + 32 = H + 160.
    uint64_t phoneEnd = (uint64_t)t.HeaderSize + (uint64_t)t.PhoneNumbersCount * t.PhoneEntrySize;
    uint64_t at;
    if (file) {
        if (index >= t.FilesCount)
            return false;
        at = phoneEnd + (uint64_t)index * t.FileEntrySize;
        length = t.FileEntrySize;
    } else {
        if (index >= t.PhoneNumbersCount)
            return false;
        at = (uint64_t)t.HeaderSize + (uint64_t)index * t.PhoneEntrySize;
        length = t.PhoneEntrySize;
    }
    if (at + length > m_nSize)
        return false;
    start = (uint32_t)at;
    return true;
}

PHONEENTRY* CFAPI_Task::GetPhoneEntry(unsigned short index) const
{
    uint32_t start, length;
    if (!EntrySpan(false, index, start, length))
        return nullptr;
    // The pointer is valid until the record is replaced: adding or removing an entry of either
    // kind builds a new block.
    return reinterpret_cast<PHONEENTRY*>(reinterpret_cast<unsigned char*>(m_pTask) + start);
}

FILEENTRY* CFAPI_Task::GetFileEntry(unsigned short index) const
{
    uint32_t start, length;
    if (!EntrySpan(true, index, start, length))
        return nullptr;
    return reinterpret_cast<FILEENTRY*>(reinterpret_cast<unsigned char*>(m_pTask) + start);
}

void CFAPI_Task::ReportNoMemory()
{
#if defined(_WIN32)
    CString text = CErrorException::GetErrorString(VLERR_INSUFFICIENT_MEMORY);
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONWARNING);
#endif
}

// Builds the record anew: the bytes before at, insertLength bytes (the first insertCopy of
// them from insert, the rest zero), then the bytes from at + removeLength on.
int CFAPI_Task::Splice(uint32_t at, uint32_t removeLength, const void* insert, uint32_t insertLength,
                       uint32_t insertCopy)
{
    uint64_t newSize = (uint64_t)m_nSize - removeLength + insertLength;
    if (at > m_nSize || (uint64_t)at + removeLength > m_nSize || newSize > FAPI_MAX_TASK_SIZE)
        return 0;
    FAPI_TASK* record = AllocRecord((unsigned)newSize);
    if (record == nullptr) {
        ReportNoMemory();
        return 0;
    }
    unsigned char* out = reinterpret_cast<unsigned char*>(record);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pTask);
    memcpy(out, in, at);
    if (insertCopy > insertLength)
        insertCopy = insertLength;
    if (insertCopy)
        memcpy(out + at, insert, insertCopy);
    memcpy(out + at + insertLength, in + at + removeLength, m_nSize - at - removeLength);
    // The copied header still holds the old total. The entry counts are left to the callers, which
    // change them after success.
    record->TotalSize = (uint32_t)newSize;
    // Freed after the copying, so insert may point into the old record, as when AddPhoneEntry gets
    // a pointer from GetPhoneEntry.
    FreeRecord(m_pTask);
    m_pTask = record;
    m_nSize = (unsigned)newSize;
    return 1;
}

int CFAPI_Task::AddPhoneEntry(const PHONEENTRY* entry)
{
    if (m_pTask == nullptr || entry == nullptr || m_pTask->PhoneNumbersCount == 0xFFFF)
        return 0;
    // This reference ends when Splice frees the record, so the count is raised through m_pTask.
    const FAPI_TASK& t = *m_pTask;
    // A new phone entry goes behind the existing ones and pushes the file entries back. With H +
    // 160 bytes as two phone entries of 64 and one file entry of 32, it lands at H + 128 and the
    // file entry moves to H + 192.
    uint64_t at = (uint64_t)t.HeaderSize + (uint64_t)t.PhoneNumbersCount * t.PhoneEntrySize;
    if (at > m_nSize)
        return 0;
    // An entry size larger than the structure gets the structure and zeros behind it.
    uint32_t size = t.PhoneEntrySize;
    if (!Splice((uint32_t)at, 0, entry, size, sizeof(PHONEENTRY)))
        return 0;
    m_pTask->PhoneNumbersCount++;
    return 1;
}

int CFAPI_Task::AddFileEntry(const FILEENTRY* entry)
{
    if (m_pTask == nullptr || entry == nullptr || m_pTask->FilesCount == 0xFFFF)
        return 0;
    // File entries come last, so a new one is simply appended at the end of the record.
    if (!Splice(m_nSize, 0, entry, m_pTask->FileEntrySize, sizeof(FILEENTRY)))
        return 0;
    m_pTask->FilesCount++;
    return 1;
}

int CFAPI_Task::RemovePhoneEntry(unsigned short index)
{
    uint32_t start, length;
    if (!EntrySpan(false, index, start, length))
        return 0;
    if (!Splice(start, length, nullptr, 0, 0))
        return 0;
    // Later phone entries have now moved down by one index, so a loop that removes several should
    // run from the highest index.
    m_pTask->PhoneNumbersCount--;
    return 1;
}

int CFAPI_Task::RemoveFileEntry(unsigned short index)
{
    uint32_t start, length;
    if (!EntrySpan(true, index, start, length))
        return 0;
    if (!Splice(start, length, nullptr, 0, 0))
        return 0;
    m_pTask->FilesCount--;
    return 1;
}
