// Merging arriving entries into a phone book, and reading a text file of record lines.
#include "pbmerge.h"

#include "pbclipblock.h"

#include <afxfile.h>

#include <string.h>

// ---------------------------------------------------------------- CPhoneNameSet

void CPhoneNameSet::Of(const CPhoneEntryItem& entry, Pieces& pieces)
{
    pieces.count = entry.GetItemTextPieces(1, pieces.text, pieces.length);
    // FNV-1a over the bytes of the pieces in turn: the hash of the whole text.
    uint64_t hash = 0xcbf29ce484222325ull;
    size_t total = 0;
    for (int i = 0; i < pieces.count; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pieces.text[i]);
        const int n = pieces.length[i];
        for (int k = 0; k < n; ++k)
            hash = (hash ^ p[k]) * 0x100000001b3ull;
        total += (size_t)n;
    }
    pieces.total = total;
    pieces.hash = hash;
}

bool CPhoneNameSet::Matches(const Name& name, const Pieces& pieces) const
{
    if (name.hash != pieces.hash || name.length != pieces.total)
        return false;
    const char* text = m_text.data() + name.offset;
    for (int i = 0; i < pieces.count; ++i) {
        const size_t n = (size_t)pieces.length[i];
        if (n != 0 && memcmp(text, pieces.text[i], n) != 0)
            return false;
        text += n;
    }
    return true;
}

namespace {

size_t SlotOf(uint64_t hash, size_t mask) { return (size_t)(hash ^ (hash >> 32)) & mask; }

uint32_t TagOf(uint64_t hash) { return (uint32_t)(hash >> 32); }

}  // namespace

void CPhoneNameSet::Rehash(size_t slots)
{
    m_slots.assign(slots, Slot{-1, 0});
    const size_t mask = slots - 1;
    for (size_t n = 0; n < m_names.size(); ++n) {
        size_t slot = SlotOf(m_names[n].hash, mask);
        while (m_slots[slot].name >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = Slot{(int32_t)n, TagOf(m_names[n].hash)};
    }
}

void CPhoneNameSet::Reserve(size_t names)
{
    m_names.reserve(names);
    m_text.reserve(names * 24);
    size_t slots = 16;
    while (slots < 2 * names)
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
}

int CPhoneNameSet::Find(const Pieces& name) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = TagOf(name.hash);
    for (size_t slot = SlotOf(name.hash, mask);; slot = (slot + 1) & mask) {
        const Slot& at = m_slots[slot];
        if (at.name < 0)
            return -1;
        if (at.tag == tag && Matches(m_names[(size_t)at.name], name))
            return at.name;
    }
}

int CPhoneNameSet::Insert(const Pieces& name, bool& added)
{
    added = false;
    // At most half the slots are taken, so that a search ends soon at a free one.
    if (2 * (m_names.size() + 1) > m_slots.size())
        Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = TagOf(name.hash);
    size_t slot = SlotOf(name.hash, mask);
    for (;; slot = (slot + 1) & mask) {
        const Slot& at = m_slots[slot];
        if (at.name < 0)
            break;
        if (at.tag == tag && Matches(m_names[(size_t)at.name], name))
            return at.name;
    }
    const Name stored = {m_text.size(), name.total, name.hash};
    for (int i = 0; i < name.count; ++i)
        m_text.insert(m_text.end(), name.text[i], name.text[i] + name.length[i]);
    m_names.push_back(stored);
    m_slots[slot] = Slot{(int32_t)(m_names.size() - 1), tag};
    added = true;
    return m_slots[slot].name;
}

void CPhoneNameSet::Clear()
{
    m_text.clear();
    m_names.clear();
    m_slots.clear();
}

// ---------------------------------------------------------------- CPhoneEntryBatch

std::string CPhoneEntryBatch::NameKey(CPhoneRecordItem& record)
{
    if (record.IsEntry()) {
        CPhoneNameSet::Pieces pieces;
        CPhoneNameSet::Of(static_cast<CPhoneEntryItem&>(record), pieces);
        std::string key;
        key.reserve(pieces.total);
        for (int i = 0; i < pieces.count; ++i)
            key.append(pieces.text[i], (size_t)pieces.length[i]);
        return key;
    }
    const CString text = record.GetItemText(1);
    return std::string((const char*)text, (size_t)text.GetLength());
}

int CPhoneEntryBatch::Add(CPhoneEntryItem* entry)
{
    m_entries.push_back(entry);
    CPhoneNameSet::Pieces pieces;
    CPhoneNameSet::Of(*entry, pieces);
    bool added;
    m_nameOf.push_back(m_names.Insert(pieces, added));
    return added ? 0 : 1;
}

void CPhoneEntryBatch::DeleteAll()
{
    for (CPhoneEntryItem* entry : m_entries)
        delete entry;
    m_entries.clear();
    m_names.Clear();
    m_nameOf.clear();
}

int CPhoneEntryBatch::HasDuplicateIn(CPhoneRecordList& records) const
{
    if (m_names.IsEmpty())
        return 0;
    CPhoneNameSet::Pieces pieces;
    POSITION position = records.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = records.GetNextRecord(position);
        if (!record->IsEntry())
            continue;
        CPhoneNameSet::Of(*static_cast<CPhoneEntryItem*>(record), pieces);
        if (m_names.Find(pieces) >= 0)
            return 1;
    }
    return 0;
}

int CPhoneEntryBatch::MergeInto(CPhoneBuffer& book, Answer answer)
{
    const size_t count = m_entries.size();
    // The names of the arriving entries as they are now, numbered; for each name, the
    // record it meets: the first entry of that name in the phone book, in the record set's
    // order, and later the arriving entry merged last under it (so an arriving entry also
    // meets those merged before it). Records of other names are never met.
    std::vector<CPhoneRecordItem*> meets;
    CPhoneNameSet fresh;
    const CPhoneNameSet* names = &m_names;
    std::vector<int>& nameOf = m_nameOf;
    if (answer != answerNone) {
        // The names the entries were added with serve while every entry still has its name.
        CPhoneNameSet::Pieces pieces;
        bool same = m_nameOf.size() == count;
        for (size_t i = 0; same && i < count; ++i) {
            CPhoneNameSet::Of(*m_entries[i], pieces);
            same = m_names.Is(m_nameOf[i], pieces);
        }
        if (!same) {
            fresh.Reserve(count);
            nameOf.resize(count);
            bool added;
            for (size_t i = 0; i < count; ++i) {
                CPhoneNameSet::Of(*m_entries[i], pieces);
                nameOf[i] = fresh.Insert(pieces, added);
            }
            names = &fresh;
        }
        meets.assign((size_t)names->GetCount(), nullptr);
        POSITION position = book.GetStartPosition();
        while (position != nullptr) {
            CPhoneRecordItem* record = book.GetNextRecord(position);
            if (!record->IsEntry())
                continue;
            CPhoneNameSet::Of(*static_cast<CPhoneEntryItem*>(record), pieces);
            const int name = names->Find(pieces);
            if (name >= 0 && meets[(size_t)name] == nullptr)
                meets[(size_t)name] = record;
        }
    }

    // The persons replaced leave their groups all at once at the end: the IDs they free may
    // be given to arriving entries before then, but no group gains a member here, so the
    // groups end as if each had been deleted on its own.
    std::vector<bool> replaced;
    int merged = 0;
    for (size_t i = 0; i < count; ++i) {
        CPhoneEntryItem* entry = m_entries[i];
        m_entries[i] = nullptr;
        CPhoneRecordItem** duplicate = nullptr;
        if (answer != answerNone && meets[(size_t)nameOf[i]] != nullptr)
            duplicate = &meets[(size_t)nameOf[i]];
        if (duplicate != nullptr && answer == answerKeep) {
            delete entry;
            continue;
        }
        // The arriving entry is a record of its own, with a new ID, put in before the one it
        // replaces goes (so it never takes that one's ID): the groups that held the old
        // entry lose it, as when it is deleted, and never name a person they were not given.
        entry->SetRecordID(0);
        if (book.AddRecord(entry) == nullptr) {
            delete entry;   // every record ID is taken: the old entry stays
            continue;
        }
        ++merged;
        if (duplicate != nullptr) {
            if (replaced.empty())
                replaced.resize(0x10000);
            replaced[(*duplicate)->GetRecordID()] = true;
            delete book.GetRecordList().DetachRecord(*duplicate);
            *duplicate = entry;
        } else if (answer != answerNone) {
            meets[(size_t)nameOf[i]] = entry;
        }
    }
    if (!replaced.empty()) {
        book.GetRecordList().DropMembers(replaced);
        book.SetEdited(1);
    }
    m_entries.clear();
    m_names.Clear();
    m_nameOf.clear();
    return merged;
}

namespace {

// 1 when the text holds an odd number of quotes (a line that leaves a quoted field open, or
// closes one left open).
int OddQuotes(const CString& text)
{
    const char* p = text;
    const size_t length = strlen(p);
    unsigned quotes = 0;
    for (size_t i = 0; i < length; ++i)
        quotes += p[i] == '"' ? 1u : 0u;
    return (int)(quotes % 2);
}

}  // namespace

int CPhoneTextImport::Run(CStdioFile& file, CPhoneBuffer& book)
{
    CPhoneEntryBatch batch;
    CPhoneEntryBatch::Answer answer = CPhoneEntryBatch::answerNone;
    CString line, more;
    while (file.ReadString(line)) {
        ConvertLine(line);
        // A quoted field left open holds a line break (a comment of several lines): the record
        // goes on on the next line. Only the new line's quotes are counted, so that a quote
        // never closed costs one pass over the file, not one per line.
        int open = OddQuotes(line);
        while (open && file.ReadString(more)) {
            ConvertLine(more);
            open ^= OddQuotes(more);
            line += "\r\n";
            line += more;
        }
        CPhoneEntryItem* entry = CPhoneRecordLine::NewEntry(line);
        if (!entry->HasName()) {
            delete entry;
            ThrowErrorException(VLERR_INVALID_FORMAT);
        }
        if (batch.Add(entry) && answer == CPhoneEntryBatch::answerNone)
            answer = AskReplace();
    }
    if (answer == CPhoneEntryBatch::answerNone && batch.HasDuplicateIn(book.GetRecordList()))
        answer = AskReplace();
    return batch.MergeInto(book, answer);
}
