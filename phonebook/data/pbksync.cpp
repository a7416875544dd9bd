// Several writers of one phone-book file: the turn each save takes, and how the changes
// another writer saved join the record set that is about to be saved.
#include "phonebook.h"
#include "pbkio.h"

#include <string.h>

#include <unordered_map>
#include <unordered_set>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

// ---------------------------------------------------------------- CPhoneFileLock

namespace {

// How long a save waits for another program's save of the same file to end. A save takes
// milliseconds; a program that stops while it holds the turn gives it up as it ends.
const unsigned kTurnTimeout = 30000;

#if defined(_WIN32)
// One name per file, whatever the spelling of its path: the full path, upper-cased, hashed.
CString LockName(const char* path)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = path; *p != '\0'; ++p) {
        char c = *p == '/' ? '\\' : *p;
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        hash = (hash ^ (uint8_t)c) * 1099511628211ull;
    }
    CString name;
    name.Format("VelloraPhoneBookSave-%08lX%08lX", (unsigned long)(hash >> 32), (unsigned long)(hash & 0xFFFFFFFFu));
    return name;
}
#endif

}  // namespace

CPhoneFileLock::CPhoneFileLock(const char* path) : m_hLock(nullptr), m_nLock(-1), m_bHeld(0)
{
#if defined(_WIN32)
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, LockName(path));
    if (mutex == nullptr)
        return;
    const DWORD waited = ::WaitForSingleObject(mutex, kTurnTimeout);
    // An abandoned turn (its program ended mid-save) is taken over: the file itself was
    // replaced whole or not at all.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        return;
    }
    m_hLock = mutex;
    m_bHeld = 1;
#else
    // The folder of the file is locked: it is there for as long as the file is, and no file
    // of its own is left behind.
    CString folder(path);
    const int slash = folder.ReverseFind('/');
    folder = slash > 0 ? folder.Left(slash) : CString(slash == 0 ? "/" : ".");
    const int fd = open(folder, O_RDONLY);
    if (fd < 0)
        return;
    for (unsigned waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += 10) {
        if (waited >= kTurnTimeout) {
            close(fd);
            return;
        }
        usleep(10000);
    }
    m_nLock = fd;
    m_bHeld = 1;
#endif
}

CPhoneFileLock::~CPhoneFileLock()
{
#if defined(_WIN32)
    if (m_hLock != nullptr) {
        ::ReleaseMutex((HANDLE)m_hLock);
        ::CloseHandle((HANDLE)m_hLock);
    }
#else
    if (m_nLock >= 0) {
        flock(m_nLock, LOCK_UN);
        close(m_nLock);
    }
#endif
}

// ---------------------------------------------------------------- merging

namespace {

bool SameRecord(CPhoneRecordItem* a, CPhoneRecordItem* b)
{
    if (a->GetRecordType() != b->GetRecordType())
        return false;
    if (a->IsEntry()) {
        CPhoneEntryItem* x = static_cast<CPhoneEntryItem*>(a);
        CPhoneEntryItem* y = static_cast<CPhoneEntryItem*>(b);
        return x->IsSameAs(*y) != 0;
    }
    if (a->IsGroup()) {
        CPhoneGroupItem* x = static_cast<CPhoneGroupItem*>(a);
        CPhoneGroupItem* y = static_cast<CPhoneGroupItem*>(b);
        if (x->m_strName != y->m_strName || x->m_strComments != y->m_strComments ||
            x->GetSlotCount() != y->GetSlotCount())
            return false;
        for (int i = 0; i < x->GetSlotCount(); ++i)
            if (x->GetMember(i) != y->GetMember(i))
                return false;
        return true;
    }
    return true;
}

// A record of ours takes the fields of theirs (the same kind), keeping its object and ID.
void CopyFields(CPhoneRecordItem* to, CPhoneRecordItem* from)
{
    if (to->IsEntry())
        static_cast<CPhoneEntryItem*>(to)->Copy(static_cast<CPhoneEntryItem*>(from));
    else if (to->IsGroup())
        static_cast<CPhoneGroupItem*>(to)->Copy(static_cast<CPhoneGroupItem*>(from));
}

CPhoneRecordItem* Clone(CPhoneRecordItem* from)
{
    CPhoneRecordItem* copy;
    if (from->IsGroup()) {
        CPhoneGroupItem* group = new CPhoneGroupItem;
        group->Copy(static_cast<CPhoneGroupItem*>(from));
        copy = group;
    } else {
        CPhoneEntryItem* entry = new CPhoneEntryItem;
        if (from->IsEntry())
            entry->Copy(static_cast<CPhoneEntryItem*>(from));
        copy = entry;
    }
    copy->SetRecordID(from->GetRecordID());
    return copy;
}

void EntryIDs(CPhoneRecordList& list, std::unordered_set<unsigned>& ids)
{
    POSITION position = list.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = list.GetNextRecord(position);
        if (record->IsEntry())
            ids.insert(record->GetRecordID());
    }
}

}  // namespace

void PbkMergeRecordSets(CPhoneBuffer& base, CPhoneBuffer& theirs, CPhoneBuffer& ours)
{
    CPhoneRecordList& B = base.GetRecordList();
    CPhoneRecordList& T = theirs.GetRecordList();
    CPhoneRecordList& O = ours.GetRecordList();

    // The records the file will hold, by ID; which of them are this side's own version
    // (their groups follow this side's renumbering).
    std::unordered_map<unsigned, CPhoneRecordItem*> result;
    std::unordered_set<CPhoneRecordItem*> oursKept;
    std::vector<CPhoneRecordItem*> renumber;   // added here, under an ID the other gave away
    result.reserve((size_t)O.GetCount() + (size_t)T.GetCount());

    POSITION position = O.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* mine = O.GetNextRecord(position);
        const unsigned id = mine->GetRecordID();
        CPhoneRecordItem* was = B.GetRecord((unsigned short)id);
        CPhoneRecordItem* now = T.GetRecord((unsigned short)id);
        if (was == nullptr || !SameRecord(mine, was)) {
            // Added or changed here: this side's version stands.
            if (was == nullptr && now != nullptr && !SameRecord(mine, now)) {
                renumber.push_back(mine);
                result[id] = Clone(now);
            } else {
                result[id] = mine;
                oursKept.insert(mine);
            }
        } else if (now == nullptr) {
            ours.Retire(mine);   // removed by the other
        } else if (SameRecord(mine, now)) {
            result[id] = mine;
        } else if (mine->GetRecordType() == now->GetRecordType()) {
            CopyFields(mine, now);   // changed by the other
            result[id] = mine;
        } else {
            ours.Retire(mine);
            result[id] = Clone(now);
        }
    }
    position = T.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* other = T.GetNextRecord(position);
        const unsigned id = other->GetRecordID();
        if (O.GetRecord((unsigned short)id) != nullptr)
            continue;
        CPhoneRecordItem* was = B.GetRecord((unsigned short)id);
        // Added by the other; or removed here, which holds only for the version this side
        // saw: a record the other changed meanwhile stays.
        if (was == nullptr || !SameRecord(was, other))
            result[id] = Clone(other);
    }

    // This side's added records that met another record under their ID take free ones.
    std::unordered_map<unsigned, unsigned> moved;
    unsigned next = 1;
    for (CPhoneRecordItem* mine : renumber) {
        while (next <= 0xFFFF && result.count(next) != 0)
            ++next;
        if (next > 0xFFFF) {
            ours.Retire(mine);   // no ID is left for it
            continue;
        }
        moved[mine->GetRecordID()] = next;
        result[next] = mine;
        oursKept.insert(mine);
    }

    // Groups: this side's versions name this side's records by their new IDs; a member that
    // is no longer a person of the phone book is a removed member (slot 0).
    std::unordered_set<unsigned> known, remaining;
    EntryIDs(B, known);
    EntryIDs(T, known);
    EntryIDs(O, known);
    for (auto& placed : result) {
        if (placed.second->IsEntry())
            remaining.insert(placed.first);
    }
    for (auto& placed : result) {
        if (!placed.second->IsGroup())
            continue;
        CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(placed.second);
        const bool mine = oursKept.count(group) != 0;
        for (int i = 0; i < group->GetSlotCount(); ++i) {
            unsigned member = group->GetMember(i);
            if (mine) {
                auto to = moved.find(member);
                if (to != moved.end())
                    member = to->second;
            }
            if (member != 0 && known.count(member) != 0 && remaining.count(member) == 0)
                member = 0;
            if (member != group->GetMember(i))
                group->m_pMembers[i] = (uint16_t)member;
        }
    }

    // The record set takes the result, keeping its own objects where they stay.
    O.DetachAll();
    for (auto& placed : result) {
        placed.second->SetRecordID((unsigned short)placed.first);
        O.AddRecord(placed.second);
    }
    if (ours.GetName() == base.GetName())
        ours.SetName(theirs.GetName());
}
