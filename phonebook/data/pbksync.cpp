// Several writers of one phone-book file: the turn each save takes, and how the changes
// another writer saved join the record set that is about to be saved.
#include "phonebook.h"
#include "pbkio.h"

#include <string.h>

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

// ---------------------------------------------------------------- CPhoneFileLock

namespace {

#if defined(_WIN32)
// The long form of a full path (as GetFullPathName makes it): every short (8.3) name in it
// spelled out. Empty when neither the file nor its folder is there.
CString LongPath(const char* path)
{
    char found[MAX_PATH * 2];
    DWORD n = ::GetLongPathNameA(path, found, sizeof found);
    if (n != 0 && n < sizeof found)
        return CString(found);
    // The file is not there (yet): its folder's long path and its own name.
    const CString full(path);
    const int slash = full.ReverseFind('\\');
    if (slash <= 0)
        return CString();
    const bool root = full[slash - 1] == ':';
    n = ::GetLongPathNameA(full.Left(root ? slash + 1 : slash), found, sizeof found);
    if (n == 0 || n >= sizeof found)
        return CString();
    CString folder(found);
    if (folder.Right(1) != "\\")
        folder += "\\";
    return folder + full.Mid(slash + 1);
}

// One name per file, whatever the spelling of its path: its long full path, upper-cased
// and hashed. Two spellings of one file (a short name, another case, / for \, . and ..)
// name one turn.
CString LockName(const char* path)
{
    char full[MAX_PATH * 2];
    const DWORD n = ::GetFullPathNameA(path, sizeof full, full, nullptr);
    CString spelled = n != 0 && n < sizeof full ? LongPath(full) : CString();
    if (spelled.IsEmpty())
        spelled = path;
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = spelled; *p != '\0'; ++p) {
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

CPhoneFileLock::CPhoneFileLock(const char* path, unsigned timeout)
    : m_hLock(nullptr), m_nLock(-1), m_bHeld(0)
{
#if defined(_WIN32)
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, LockName(path));
    if (mutex == nullptr)
        return;
    const DWORD waited = ::WaitForSingleObject(mutex, timeout);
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
        if (waited >= timeout) {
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

// ---------------------------------------------------------------- joining

namespace {

bool SameGroup(CPhoneGroupItem* x, CPhoneGroupItem* y)
{
    if (x->m_strName != y->m_strName || x->m_strComments != y->m_strComments ||
        x->GetSlotCount() != y->GetSlotCount())
        return false;
    for (int i = 0; i < x->GetSlotCount(); ++i)
        if (x->GetMember(i) != y->GetMember(i))
            return false;
    return true;
}

// Whether two records hold the same: the same kind and the same fields.
bool SameRecord(CPhoneRecordItem* a, CPhoneRecordItem* b)
{
    if (a->GetRecordType() != b->GetRecordType())
        return false;
    if (a->IsEntry())
        return static_cast<CPhoneEntryItem*>(a)->IsSameAs(*static_cast<CPhoneEntryItem*>(b)) != 0;
    if (a->IsGroup())
        return SameGroup(static_cast<CPhoneGroupItem*>(a), static_cast<CPhoneGroupItem*>(b));
    return true;
}

bool HoldsPerson(CPhoneRecordList& list, unsigned id)
{
    CPhoneRecordItem* record = id != 0 ? list.GetRecord((unsigned short)id) : nullptr;
    return record != nullptr && record->IsEntry();
}

// Whether one side changed a record of the base: its version (now, in that side's record
// set) against the base's (was). Deleting a person empties its slot in every group; that
// slot is no change of the group itself.
bool ChangedSince(CPhoneRecordItem* now, CPhoneRecordItem* was, CPhoneRecordList& side, CPhoneRecordList& base)
{
    if (!now->IsGroup() || !was->IsGroup())
        return !SameRecord(now, was);
    CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(now);
    CPhoneGroupItem* before = static_cast<CPhoneGroupItem*>(was);
    if (group->m_strName != before->m_strName || group->m_strComments != before->m_strComments ||
        group->GetSlotCount() != before->GetSlotCount())
        return true;
    for (int i = 0; i < group->GetSlotCount(); ++i) {
        const unsigned member = group->GetMember(i), wasMember = before->GetMember(i);
        if (member == wasMember)
            continue;
        const bool personDeleted = member == 0 && HoldsPerson(base, wasMember) && !HoldsPerson(side, wasMember);
        if (!personDeleted)
            return true;
    }
    return false;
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

void AddPersonIDs(CPhoneRecordList& list, std::unordered_set<unsigned>& ids)
{
    POSITION position = list.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = list.GetNextRecord(position);
        if (record->IsEntry())
            ids.insert(record->GetRecordID());
    }
}

// Flags (indexed by ID) every ID a record set holds or one of its groups names.
void MarkUsedIDs(CPhoneRecordList& list, std::vector<bool>& used)
{
    POSITION position = list.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = list.GetNextRecord(position);
        used[record->GetRecordID()] = true;
        if (!record->IsGroup())
            continue;
        const CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(record);
        for (int i = 0; i < group->GetSlotCount(); ++i)
            used[group->GetMember(i)] = true;
    }
}

// The join of the record set a program holds (ours) with the version of its file another
// writer saved (theirs), both grown from the version ours was read from (base). Records are
// matched by ID: an ID names one record in all three, because a phone book numbers a new
// record above every ID it has given out (CPhoneBuffer::AddRecord), so an ID freed in one
// version is never another record in the next.
class CRecordSetJoin
{
public:
    CRecordSetJoin(CPhoneBuffer& base, CPhoneBuffer& theirs, CPhoneBuffer& ours)
        : m_base(base), m_theirs(theirs), m_ours(ours), m_baseRecords(base.GetRecordList()),
          m_theirRecords(theirs.GetRecordList()), m_ourRecords(ours.GetRecordList())
    {
    }

    void Run()
    {
        PlaceOurRecords();
        PlaceTheirRecords();
        RenumberOurAdditions();
        MendGroups();
        Adopt();
    }

private:
    void Place(unsigned id, CPhoneRecordItem* record, bool ourVersion)
    {
        m_placed[id] = record;
        if (ourVersion)
            m_ourVersions.insert(record);
    }

    // Every record of ours: what this side added or changed stands (over a change there,
    // and over the other's deleting it); what it left as it was follows the other side,
    // which may have changed or deleted it. A record added here under an ID the other also
    // gave to a new record of its own gives the ID up.
    void PlaceOurRecords()
    {
        POSITION position = m_ourRecords.GetStartPosition();
        while (position != nullptr) {
            CPhoneRecordItem* mine = m_ourRecords.GetNextRecord(position);
            const unsigned id = mine->GetRecordID();
            CPhoneRecordItem* was = m_baseRecords.GetRecord((unsigned short)id);
            CPhoneRecordItem* now = m_theirRecords.GetRecord((unsigned short)id);
            if (was == nullptr) {
                if (now == nullptr || SameRecord(mine, now)) {
                    Place(id, mine, true);
                } else {
                    m_displaced.push_back(mine);
                    Place(id, Clone(now), false);
                }
            } else if (ChangedSince(mine, was, m_ourRecords, m_baseRecords)) {
                Place(id, mine, true);
            } else if (now == nullptr) {
                m_ours.Retire(mine);
            } else if (SameRecord(mine, now)) {
                Place(id, mine, false);
            } else if (mine->GetRecordType() == now->GetRecordType()) {
                CopyFields(mine, now);
                Place(id, mine, false);
            } else {
                m_ours.Retire(mine);
                Place(id, Clone(now), false);
            }
        }
    }

    // Every record of theirs that ours does not hold: added there, or deleted here, which
    // holds only for the version this side saw: a record the other changed meanwhile stays.
    void PlaceTheirRecords()
    {
        POSITION position = m_theirRecords.GetStartPosition();
        while (position != nullptr) {
            CPhoneRecordItem* other = m_theirRecords.GetNextRecord(position);
            const unsigned id = other->GetRecordID();
            if (m_ourRecords.GetRecord((unsigned short)id) != nullptr)
                continue;
            CPhoneRecordItem* was = m_baseRecords.GetRecord((unsigned short)id);
            if (was == nullptr || ChangedSince(other, was, m_theirRecords, m_baseRecords))
                Place(id, Clone(other), false);
        }
    }

    // The records this side added under an ID the other gave to its own take IDs above every
    // one either side or the base has used: a freed ID that a group may still name is
    // never one of them.
    void RenumberOurAdditions()
    {
        unsigned next = m_base.GetHighestID();
        next = next > m_theirs.GetHighestID() ? next : m_theirs.GetHighestID();
        next = next > m_ours.GetHighestID() ? next : m_ours.GetHighestID();
        for (CPhoneRecordItem* mine : m_displaced) {
            ++next;
            while (next <= 0xFFFF && m_placed.count(next) != 0)
                ++next;
            const unsigned id = next <= 0xFFFF ? next : UnusedID();
            if (id == 0) {
                m_ours.Retire(mine);   // no ID is left for it
                continue;
            }
            m_moved[mine->GetRecordID()] = id;
            Place(id, mine, true);
        }
        m_highest = next;
    }

    // Once every ID has been given out: the lowest ID that no version holds or names; 0 when
    // there is none.
    unsigned UnusedID()
    {
        if (m_used.empty()) {
            m_used.assign(0x10000, false);
            MarkUsedIDs(m_baseRecords, m_used);
            MarkUsedIDs(m_theirRecords, m_used);
            MarkUsedIDs(m_ourRecords, m_used);
            for (auto& placed : m_placed)
                m_used[placed.first] = true;
        }
        for (unsigned id = 1; id <= 0xFFFF; ++id) {
            if (!m_used[id]) {
                m_used[id] = true;
                return id;
            }
        }
        return 0;
    }

    // Groups as this side left them name its renumbered records by their new IDs. A member
    // that was a person in some version and is none in the result is a removed member
    // (slot 0).
    void MendGroups()
    {
        std::unordered_set<unsigned> persons, placedPersons;
        AddPersonIDs(m_baseRecords, persons);
        AddPersonIDs(m_theirRecords, persons);
        AddPersonIDs(m_ourRecords, persons);
        for (auto& placed : m_placed)
            if (placed.second->IsEntry())
                placedPersons.insert(placed.first);
        for (auto& placed : m_placed) {
            if (!placed.second->IsGroup())
                continue;
            CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(placed.second);
            const bool ourVersion = m_ourVersions.count(group) != 0;
            for (int i = 0; i < group->GetSlotCount(); ++i) {
                unsigned member = group->GetMember(i);
                if (ourVersion) {
                    const auto moved = m_moved.find(member);
                    if (moved != m_moved.end())
                        member = moved->second;
                }
                if (member != 0 && persons.count(member) != 0 && placedPersons.count(member) == 0)
                    member = 0;
                group->m_pMembers[i] = (uint16_t)member;
            }
        }
    }

    // The record set takes the result, keeping its own objects where they stay, and knows
    // every ID the other side gave out.
    void Adopt()
    {
        m_ourRecords.DetachAll();
        for (auto& placed : m_placed) {
            placed.second->SetRecordID((unsigned short)placed.first);
            m_ourRecords.AddRecord(placed.second);
        }
        m_ours.RaiseHighestID(m_highest);
        if (m_ours.GetName() == m_base.GetName())
            m_ours.SetName(m_theirs.GetName());
    }

    CPhoneBuffer& m_base;
    CPhoneBuffer& m_theirs;
    CPhoneBuffer& m_ours;
    CPhoneRecordList& m_baseRecords;
    CPhoneRecordList& m_theirRecords;
    CPhoneRecordList& m_ourRecords;

    std::map<unsigned, CPhoneRecordItem*> m_placed;         // the records the file will hold, by ID
    std::unordered_set<CPhoneRecordItem*> m_ourVersions;    // placed as this side left them
    std::vector<CPhoneRecordItem*> m_displaced;             // added here under an ID added there too
    std::unordered_map<unsigned, unsigned> m_moved;         // their old IDs -> their new ones
    unsigned m_highest = 0;                                 // the highest ID the result has used
    std::vector<bool> m_used;                               // by ID: used in a version (UnusedID)
};

}  // namespace

void PbkMergeRecordSets(CPhoneBuffer& base, CPhoneBuffer& theirs, CPhoneBuffer& ours)
{
    CRecordSetJoin(base, theirs, ours).Run();
}
