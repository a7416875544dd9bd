// The recipient list of a fax job: private copies of phone-book records with use counts.
#include "recipients.h"

#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif
#include <vector>

// ---------------------------------------------------------------- CRecipientBuffer

int CRecipientBuffer::GetUseCount(uint16_t id) const
{
    // The count sits in the map's pointer slot as a plain integer, so nothing is ever dereferenced
    // or freed through it. An ID without a count reads as 0.
    void* value = nullptr;
    return m_UseCounts.Lookup(id, value) ? static_cast<int>(reinterpret_cast<intptr_t>(value)) : 0;
}

void CRecipientBuffer::SetUseCount(uint16_t id, int count)
{
    m_UseCounts.SetAt(id, reinterpret_cast<void*>(static_cast<intptr_t>(count)));
    // A group of thousands brings thousands of counts: the table grows with them, so that a
    // count is found in a short chain.
    const UINT size = m_UseCounts.GetHashTableSize();
    if ((UINT)m_UseCounts.GetCount() > size * 8 && size < 4099)
        m_UseCounts.InitHashTable(size * 4 + 1);
}

// Gives back one use of a record and returns 1 only when that was the last one and the record was
// deleted. An ID the buffer does not hold returns 0.
int CRecipientBuffer::ReleaseRecord(uint16_t id)
{
    CPhoneRecordItem* record = GetRecord(id);
    if (record == nullptr)
        return 0;
    int count = GetUseCount(id) - 1;
    // A count of 2 drops to 1 and the record stays. A count of 1, or of 0 for a record read from a
    // file that no pair named, falls through and the record goes.
    if (count > 0) {
        SetUseCount(id, count);
        return 0;
    }
    // The count goes with its record, so a later record under the same ID does not inherit it.
    m_UseCounts.RemoveKey(id);
    delete RemoveRecord(record);
    return 1;
}

// ---------------------------------------------------------------- CRecipientBufferMap

BOOL CRecipientBufferMap::Lookup(WORD key, void*& value) const
{
    // On a missing key the caller's value is left untouched, so the result has to be tested first.
    CAssoc* assoc = Find(key);
    if (assoc == nullptr)
        return FALSE;
    value = assoc->value;
    return TRUE;
}

void CRecipientBufferMap::SetAt(WORD key, void* value)
{
    // A known key only gets its new value: its place in the chain, and so both side arrays, stay
    // right.
    if (CAssoc* assoc = Find(key)) {
        assoc->value = value;
        return;
    }
    // A new key goes first in its bucket's chain, as in the plain map.
    if (m_pHashTable == nullptr)
        InitHashTable(m_nHashTableSize);
    CAssoc* assoc = NewAssoc();
    assoc->nHashValue = HashKey(key);
    assoc->key = key;
    assoc->value = value;
    const UINT bucket = assoc->nHashValue % m_nHashTableSize;
    assoc->pNext = m_pHashTable[bucket];
    m_pHashTable[bucket] = assoc;
    // Both arrays are indexed by key and grow to the highest key seen. m_Index gives the entry of
    // a key, m_Before the key ahead of it in its chain, with 0 for the head. That works because
    // buffer keys start at 1.
    if (key >= m_Index.size()) {
        m_Index.resize(size_t(key) + 1, nullptr);
        m_Before.resize(size_t(key) + 1, 0);
    }
    m_Index[key] = assoc;
    m_Before[key] = 0;
    // The former head now has the new key ahead of it. If key 3 headed the bucket and key 20 joins
    // it, m_Before[20] is 0 and m_Before[3] becomes 20.
    if (assoc->pNext != nullptr)
        m_Before[assoc->pNext->key] = key;
}

BOOL CRecipientBufferMap::RemoveKey(WORD key)
{
    CAssoc* assoc = Find(key);
    if (assoc == nullptr)
        return FALSE;
    // Unlinked through the key before it, without walking the chain.
    const WORD before = m_Before[key];
    if (before == 0)
        m_pHashTable[assoc->nHashValue % m_nHashTableSize] = assoc->pNext;
    else
        m_Index[before]->pNext = assoc->pNext;
    // The entry that followed takes over the removed key's predecessor, or 0 when it becomes the
    // head. Without this its own removal would later unlink through a key that is gone.
    if (assoc->pNext != nullptr)
        m_Before[assoc->pNext->key] = before;
    m_Index[key] = nullptr;
    m_Before[key] = 0;
    // Keeps the rule that no key from 1 up to m_nFirstFree is free. With keys 1 to 5 in use and
    // the mark at 6, removing 3 moves the mark to 3.
    if (key < m_nFirstFree)
        m_nFirstFree = key;
    FreeAssoc(assoc);   // the last entry gone takes the table with it
    if (GetCount() == 0)
        RemoveAll();
    return TRUE;
}

void CRecipientBufferMap::RemoveAll()
{
    CMapWordToPtr::RemoveAll();
    m_Index.clear();
    m_Before.clear();
    m_nFirstFree = 1;
}

// Searches upward from the mark, since all lower keys are taken, and returns 0 when 1 to 65535 are
// all in use. The key is not reserved: until SetAt stores something under it, the next call
// returns the same one.
WORD CRecipientBufferMap::LowestFreeKey()
{
    unsigned key = m_nFirstFree < 1 ? 1 : m_nFirstFree;
    while (key <= 0xFFFF && Find(WORD(key)) != nullptr)
        ++key;
    m_nFirstFree = key;
    return key <= 0xFFFF ? WORD(key) : 0;
}

// ---------------------------------------------------------------- CRecipientItem

CString CRecipientItem::GetItemText(int format)
{
    CPhoneRecordItem* record = GetRecord();
    return record ? record->GetItemText(format) : CString();
}

// Groups supply their own wide text. An entry's text is converted here, from the ANSI code page on
// Windows and byte by byte elsewhere.
std::wstring CRecipientItem::GetItemTextW(int format)
{
    CPhoneRecordItem* record = GetRecord();
    if (record == nullptr)
        return std::wstring();
    if (record->IsGroup())
        return static_cast<CPhoneGroupItem*>(record)->GetItemTextW(format);
    const CString text = record->GetItemText(format);
    std::wstring wide;
#if defined(_WIN32)
    // Room for one wide character per byte. A double-byte code page yields fewer, so the string is
    // cut to the number really written, and to nothing when the conversion fails or the text is
    // empty.
    wide.resize((size_t)text.GetLength());
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), wide.data(), (int)wide.size());
    wide.resize(n > 0 ? (size_t)n : 0);
#else
    // The cast through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes 0x00E9 instead
    // of a sign-extended value.
    for (const char* p = text; *p != '\0'; ++p)
        wide.push_back((wchar_t)(unsigned char)*p);
#endif
    return wide;
}

// ---------------------------------------------------------------- CRecipientList

namespace {

// Makes a new record that the caller owns, or returns null for a record that is neither an entry
// nor a group.
CPhoneRecordItem* CopyRecord(CPhoneRecordItem* source)
{
    CPhoneRecordItem* copy = nullptr;
    if (source->IsEntry()) {
        CPhoneEntryItem* entry = new CPhoneEntryItem;
        entry->Copy(static_cast<CPhoneEntryItem*>(source));
        copy = entry;
    } else if (source->IsGroup()) {
        CPhoneGroupItem* group = new CPhoneGroupItem;
        group->Copy(static_cast<CPhoneGroupItem*>(source));
        copy = group;
    } else {
        return nullptr;
    }
    // The copy asks for the phone book's ID, because groups name their persons by ID and must find
    // them under the same number in the buffer.
    copy->SetRecordID(source->GetRecordID());
    return copy;
}

// The persons of the buffer that the group names.
std::vector<uint16_t> GroupMembers(const CPhoneGroupItem* group)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < group->GetSlotCount(); ++i) {
        uint16_t id = group->GetMember(i);
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

}  // namespace

CRecipientList::CRecipientList() : CPtrList(10), m_bModified(0) {}

CRecipientList::~CRecipientList()
{
    int modified = m_bModified;
    RemoveAll();
    m_bModified = modified;
}

CRecipientBuffer* CRecipientList::GetBuffer(uint16_t key) const
{
    void* value = nullptr;
    return m_Buffers.Lookup(key, value) ? static_cast<CRecipientBuffer*>(value) : nullptr;
}

// The map and m_Keys must agree on which keys are in use. DropBuffer and ClearBuffers undo both
// together.
void CRecipientList::PutBuffer(uint16_t key, CRecipientBuffer* buffer)
{
    m_Buffers.SetAt(key, buffer);
    m_Keys.Mark(key, true);
}

// Sets key only on success. With no free key it returns null and the list is unchanged.
CRecipientBuffer* CRecipientList::NewBuffer(const char* name, uint16_t& key)
{
    const unsigned free = m_Buffers.LowestFreeKey();
    if (free == 0)
        return nullptr;
    CRecipientBuffer* buffer = new CRecipientBuffer;
    buffer->SetName(name);
    buffer->SetValid(1);
    key = static_cast<uint16_t>(free);
    PutBuffer(key, buffer);
    return buffer;
}

CRecipientItem* CRecipientList::Add(CPhoneRecordItem* record, CPhoneFile* phoneBook)
{
    // A group needs its phone book, because AddTo looks up the group's persons there.
    if (record == nullptr || (record->IsGroup() && phoneBook == nullptr))
        return nullptr;
    CString name = phoneBook ? phoneBook->GetUniqueName() : CString(RECIPIENT_LOOSE_BUFFER);
    POSITION pos = m_Buffers.GetStartPosition();
    while (pos != nullptr) {
        WORD key;
        void* value;
        m_Buffers.GetNextAssoc(pos, key, value);
        CRecipientBuffer* buffer = static_cast<CRecipientBuffer*>(value);
        // Returning at once matters: AddTo may drop the buffer from the map, after which the walk
        // could not go on.
        if (strcmp(buffer->GetName(), name) == 0)
            return AddTo(buffer, key, record, phoneBook);
    }
    uint16_t key = 0;
    CRecipientBuffer* buffer = NewBuffer(name, key);
    return buffer ? AddTo(buffer, key, record, phoneBook) : nullptr;
}

CRecipientItem* CRecipientList::AddToNewBuffer(CPhoneRecordItem* record, CPhoneFile* phoneBook)
{
    if (record == nullptr || (record->IsGroup() && phoneBook == nullptr))
        return nullptr;
    uint16_t key = 0;
    CRecipientBuffer* buffer = NewBuffer("", key);
    return buffer ? AddTo(buffer, key, record, phoneBook) : nullptr;
}

CRecipientItem* CRecipientList::AddTo(CRecipientBuffer* buffer, uint16_t key,
                                      CPhoneRecordItem* record, CPhoneFile* phoneBook)
{
    uint16_t id = record->GetRecordID();
    // ID 0 means the record has no number yet, so it never matches a held record and is always
    // copied.
    CPhoneRecordItem* held = id != 0 ? buffer->GetRecord(id) : nullptr;
    // The same ID with the same type counts as the same record. An entry's held copy is
    // overwritten with the new contents, which every item sharing it then shows.
    if (held != nullptr && held->GetRecordType() == record->GetRecordType()) {
        if (record->IsEntry())
            static_cast<CPhoneEntryItem*>(held)->Copy(static_cast<CPhoneEntryItem*>(record));
        buffer->SetUseCount(id, buffer->GetUseCount(id) + 1);
    } else {
        CPhoneRecordItem* copy = CopyRecord(record);
        if (copy == nullptr)
            return nullptr;
        if (buffer->AddRecord(copy) == nullptr) {   // no free ID left
            delete copy;
            // The buffer may have been made just for this record, and an empty one is not kept
            // under its key.
            if (buffer->IsEmpty())
                DropBuffer(key, buffer);
            return nullptr;
        }
        // Read back from the copy, since a record that came with ID 0 gets its number when it is
        // added.
        id = copy->GetRecordID();
        buffer->SetUseCount(id, 1);
    }
    // Collects the persons whose counts this item raises. For a group naming 4 and 7 where the
    // phone book lacks 7, only 4 is raised. If 4 was also added alone its count is now 2, and
    // removing the group later leaves it at 1.
    std::vector<uint16_t> raised;
    if (record->IsGroup()) {
        CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(record);
        for (uint16_t member : GroupMembers(group)) {
            CPhoneRecordItem* person = phoneBook->GetRecord(member);
            if (person == nullptr || !person->IsEntry())
                continue;
            CPhoneRecordItem* copied = buffer->GetRecord(member);
            if (copied != nullptr && copied->IsEntry()) {
                buffer->SetUseCount(member, buffer->GetUseCount(member) + 1);
            } else {
                buffer->AddRecord(CopyRecord(person));
                buffer->SetUseCount(member, 1);
            }
            raised.push_back(member);
        }
    }
    CRecipientItem* item = new CRecipientItem(id, key, buffer);
    item->m_Members = std::move(raised);
    AddTail(item);
    m_bModified = 1;
    return item;
}

void CRecipientList::ReleaseItem(CRecipientItem* item)
{
    CRecipientBuffer* buffer = GetBuffer(item->m_wBufferKey);
    // Counts are touched only if the key still leads to the very buffer the item was made with.
    // Otherwise just the item is deleted.
    if (buffer != nullptr && buffer == item->m_pBuffer) {
        // Exactly what the item raised goes down again: its record, and for a group each
        // person it raised, whether or not the group's copy goes (another item of the same
        // group keeps the copy, but raised the persons on its own).
        buffer->ReleaseRecord(item->m_wRecordID);
        for (uint16_t member : item->m_Members) {
            // Looked up again for each member, because an earlier release in this loop may have
            // deleted the record.
            CPhoneRecordItem* person = buffer->GetRecord(member);
            if (person != nullptr && person->IsEntry())
                buffer->ReleaseRecord(member);
        }
        if (buffer->IsEmpty())
            DropBuffer(item->m_wBufferKey, buffer);
    }
    delete item;
}

// Takes the buffer out of this list first, then gives up the list's hold on it. The buffer is
// deleted only when Detach says so, as CopyFrom may have attached other lists to it.
void CRecipientList::DropBuffer(uint16_t key, CRecipientBuffer* buffer)
{
    m_Buffers.RemoveKey(key);
    m_Keys.Mark(key, false);
    if (buffer->Detach())
        delete buffer;
}

void CRecipientList::Remove(CRecipientItem* item)
{
    POSITION pos = Find(item);
    if (pos == nullptr)
        return;
    // Unlinked before the release, which may delete the item. An item that another list still
    // shares only loses one use.
    RemoveAt(pos);
    m_bModified = 1;
    if (--item->m_nUseCount <= 0)
        ReleaseItem(item);
}

void CRecipientList::RemoveAll()
{
    if (!IsEmpty())
        m_bModified = 1;
    while (!IsEmpty()) {
        CRecipientItem* item = static_cast<CRecipientItem*>(RemoveHead());
        if (--item->m_nUseCount <= 0)
            ReleaseItem(item);
    }
    // Buffers can outlast the items: some hold records that no item names, others belong to items
    // still shared with another list.
    ClearBuffers();
}

void CRecipientList::ClearBuffers()
{
    POSITION pos = m_Buffers.GetStartPosition();
    while (pos != nullptr) {
        WORD key;
        void* value;
        m_Buffers.GetNextAssoc(pos, key, value);
        CRecipientBuffer* buffer = static_cast<CRecipientBuffer*>(value);
        if (buffer->Detach())
            delete buffer;
    }
    m_Buffers.RemoveAll();
    m_Keys.Clear();
}

void CRecipientList::CopyFrom(CRecipientList& other)
{
    // Copying a list onto itself would otherwise empty it in RemoveAll before anything was read.
    if (&other == this)
        return;
    RemoveAll();
    POSITION pos = other.m_Buffers.GetStartPosition();
    while (pos != nullptr) {
        WORD key;
        void* value;
        other.m_Buffers.GetNextAssoc(pos, key, value);
        CRecipientBuffer* buffer = static_cast<CRecipientBuffer*>(value);
        if (!buffer->IsEmpty()) {
            // Buffers are shared, not cloned, and keep their keys, so each shared item's
            // m_wBufferKey leads to the same buffer in both lists. The attach balances the Detach
            // each list does later.
            buffer->Attach();
            PutBuffer(key, buffer);
        }
    }
    pos = other.GetHeadPosition();
    while (pos != nullptr) {
        CRecipientItem* item = other.GetItem(pos);
        ++item->m_nUseCount;
        AddTail(item);
    }
    // Set last, because RemoveAll may have raised the flag.
    m_bModified = other.m_bModified;
}

// Writes the buffers first, each in a field tagged with its key, then one pair of buffer key and
// record ID per item. Use counts are not stored: Read rebuilds them from the pairs.
int CRecipientList::Write(CTaggedFile& file)
{
    int ok = file.CreateField(tagBuffers, 0);
    if (ok) {
        POSITION pos = m_Buffers.GetStartPosition();
        while (ok && pos != nullptr) {
            WORD key;
            void* value;
            m_Buffers.GetNextAssoc(pos, key, value);
            ok = file.CreateField(tagBuffers + key, 0)
                 && static_cast<CRecipientBuffer*>(value)->Flush(file) && file.AscendField();
        }
        // The field is closed even after a failed write, and the earlier failure is still what
        // gets returned.
        ok = file.AscendField() && ok;
    }
    if (ok && file.CreateField(tagPairs, 4u * GetCount())) {
        POSITION pos = GetHeadPosition();
        while (ok && pos != nullptr) {
            CRecipientItem* item = GetItem(pos);
            // Four bytes per item, low byte first: key 0x0102 with record 5 is written as 02 01 05
            // 00. Three items make a 12-byte field.
            uint8_t pair[4] = {static_cast<uint8_t>(item->m_wBufferKey), static_cast<uint8_t>(item->m_wBufferKey >> 8),
                               static_cast<uint8_t>(item->m_wRecordID), static_cast<uint8_t>(item->m_wRecordID >> 8)};
            ok = file.Write(pair, 4) == 4;
        }
        ok = file.AscendField() && ok;
    } else {
        ok = 0;
    }
    return ok;
}

int CRecipientList::Read(CTaggedFile& file)
{
    RemoveAll();
    uint32_t tag, size;
    while (file.DescendField(&tag, &size)) {
        if (tag == tagBuffers) {
            uint32_t inner, innerSize;
            while (file.DescendField(&inner, &innerSize)) {
                uint16_t key = static_cast<uint16_t>(inner & 0xFFFF);
                // Skips foreign tags, key 0 and a key seen before, so the first buffer under a key
                // wins.
                if ((inner & 0xFFFF0000u) == tagBuffers && key != 0 && GetBuffer(key) == nullptr) {
                    CRecipientBuffer* buffer = new CRecipientBuffer;
                    buffer->Fill(file);
                    buffer->SetValid(1);
                    buffer->SetEdited(0);
                    PutBuffer(key, buffer);   // every record counts 0 until a pair names it
                }
                file.AscendField();
            }
        } else if (tag == tagPairs) {
            // A remainder shorter than a pair is ignored: a size of 10 gives two pairs. The
            // buffers must already have been read, since a pair that finds no buffer or record is
            // skipped.
            for (uint32_t done = 0; done + 4 <= size; done += 4) {
                uint8_t pair[4];
                if (file.Read(pair, 4) != 4)
                    break;
                uint16_t key = static_cast<uint16_t>(pair[0] | pair[1] << 8);
                uint16_t id = static_cast<uint16_t>(pair[2] | pair[3] << 8);
                CRecipientBuffer* buffer = GetBuffer(key);
                CPhoneRecordItem* record = buffer ? buffer->GetRecord(id) : nullptr;
                if (record == nullptr)
                    continue;
                buffer->SetUseCount(id, buffer->GetUseCount(id) + 1);
                CRecipientItem* item = new CRecipientItem(id, key, buffer);
                if (record->IsGroup()) {
                    // No phone book is at hand here, so the members come from the group's stored
                    // copy, and only persons present in the buffer are raised and remembered for
                    // ReleaseItem.
                    for (uint16_t member : GroupMembers(static_cast<CPhoneGroupItem*>(record))) {
                        CPhoneRecordItem* person = buffer->GetRecord(member);
                        if (person != nullptr && person->IsEntry()) {
                            buffer->SetUseCount(member, buffer->GetUseCount(member) + 1);
                            item->m_Members.push_back(member);
                        }
                    }
                }
                AddTail(item);
            }
        }
        file.AscendField();
    }
    // A malformed file leaves an empty list and returns 0, so no half-read list is kept.
    int damaged = file.GetLastError() == CTaggedFile::errInvalidFormat;
    if (damaged)
        RemoveAll();
    m_bModified = 0;
    return damaged ? 0 : 1;
}

// Walks the entries buffer by buffer, passing over groups, with its place held in p. Once it has
// returned null it keeps doing so. The list must not change between calls, as p holds map and
// record positions.
CPhoneEntryItem* CRecipientList::GetNextEntry(EntryPos& p) const
{
    if (!p.started) {
        p.started = true;
        p.buffer = m_Buffers.GetStartPosition();
        p.current = nullptr;
    }
    for (;;) {
        while (p.current != nullptr && p.record != nullptr) {
            CPhoneRecordItem* record = p.current->GetNextRecord(p.record);
            if (record != nullptr && record->IsEntry())
                return static_cast<CPhoneEntryItem*>(record);
        }
        if (p.buffer == nullptr)
            return nullptr;
        WORD key;
        void* value;
        m_Buffers.GetNextAssoc(p.buffer, key, value);
        p.current = static_cast<CRecipientBuffer*>(value);
        // Tells the caller which buffer the returned entry belongs to, since record IDs repeat
        // between buffers.
        p.key = key;
        p.record = p.current->GetStartPosition();
    }
}

// Counts entry records, not items or uses: a group of three persons, one of them also added alone
// to the same buffer, gives 3. A person held in two buffers counts twice.
int CRecipientList::CountEntries() const
{
    EntryPos pos;
    int count = 0;
    while (GetNextEntry(pos) != nullptr)
        ++count;
    return count;
}

CPhoneEntryItem* CRecipientList::GetFirstEntry() const
{
    EntryPos pos;
    return GetNextEntry(pos);
}
