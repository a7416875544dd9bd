// CRecipientList: the recipients of a fax job. For every phone book the recipients came from
// the list keeps a private record set holding copies of just the records it needs, so the job
// stays valid when the phone book changes or closes, and can be stored in a job file with its
// groups. Groups are expanded when they are added; every copied record counts the recipient
// items (and groups) that refer to it, so a person reached directly and through a group is
// sent one fax, and removing one of the two keeps the person.
//
// Stored form (Write/Read, inside whatever field the caller has open), little-endian:
//   0xF0000000 container: for each buffer key k, a container 0xF0000000 + k holding the
//              record set as CPhoneBuffer::Flush writes it;
//   0x20000001 field: for each item in list order, uint16 buffer key, uint16 record ID.
#pragma once

#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include <vector>

#include "phonebook.h"
#include "utilver.h"

// The buffer name of records added without a phone book (typed numbers, rebuilt tasks).
#define RECIPIENT_LOOSE_BUFFER ".<*>+<?>."

// A record set of a recipient list with the use count of each of its records. Shared between
// lists by CopyFrom (the record set's holder count).
class UTIL_API CRecipientBuffer : public CPhoneBuffer
{
public:
    CRecipientBuffer() : m_UseCounts(10) {}
    int GetUseCount(uint16_t id) const;
    void SetUseCount(uint16_t id, int count);
    // Lowers the count of the record by one; at 0 (or below) the record is taken out and
    // deleted. 1 when it was deleted.
    int ReleaseRecord(uint16_t id);

private:
    CMapWordToPtr m_UseCounts;   // record ID -> count (as a pointer-sized integer)
};

class UTIL_API CRecipientItem : public CDataListItem, public CWideTextItem
{
public:
    CRecipientItem(uint16_t id, uint16_t key, CRecipientBuffer* buffer)
        : m_nUseCount(1), m_wRecordID(id), m_wBufferKey(key), m_pBuffer(buffer) {}
    CString GetItemText(int format) override;
    // The record's text as it is written: a group's label is drawn in its own characters.
    std::wstring GetItemTextW(int format) override;
    CPhoneRecordItem* GetRecord() const { return m_pBuffer ? m_pBuffer->GetRecord(m_wRecordID) : nullptr; }

    int m_nUseCount;
    uint16_t m_wRecordID;
    uint16_t m_wBufferKey;
    CRecipientBuffer* m_pBuffer;   // not owned
    // For a group: the persons whose use counts this item raised, once for each raise;
    // releasing the item lowers exactly these.
    std::vector<uint16_t> m_Members;
};

// The record sets of a recipient list by key. It is walked, and so its recipients are listed,
// stored and sent, in the order of a map of 17 buckets, as the lists have always been; a key
// is found through an index by key, so that a list of thousands of record sets is filled and
// read without walking the buckets' long chains.
class UTIL_API CRecipientBufferMap : public CMapWordToPtr
{
public:
    CRecipientBufferMap() : CMapWordToPtr(10) {}
    BOOL Lookup(WORD key, void*& value) const;
    void SetAt(WORD key, void* value);
    BOOL RemoveKey(WORD key);
    void RemoveAll();
    // The smallest key from 1 to 65535 that the map does not hold; 0 when every key is taken.
    WORD LowestFreeKey();

private:
    CAssoc* Find(WORD key) const { return key < m_Index.size() ? m_Index[key] : nullptr; }
    std::vector<CAssoc*> m_Index;   // key -> its entry
    std::vector<WORD> m_Before;     // key -> the key before it in its chain, 0 at the head
    unsigned m_nFirstFree = 1;      // no key below this one is free
};

class UTIL_API CRecipientList : public CPtrList
{
public:
    enum : uint32_t { tagBuffers = 0xF0000000, tagPairs = 0x20000001 };

    CRecipientList();
    ~CRecipientList() override;

    // Adds a recipient to the buffer of the phone book (null: RECIPIENT_LOOSE_BUFFER). A group
    // brings its members from the phone book with it (a group needs the phone book). The new
    // item, or null when nothing was added.
    CRecipientItem* Add(CPhoneRecordItem* record, CPhoneFile* phoneBook);
    // The same, always into a new buffer with an empty name.
    CRecipientItem* AddToNewBuffer(CPhoneRecordItem* record, CPhoneFile* phoneBook);
    // Takes the item out of the list; its record goes when nothing else refers to it.
    void Remove(CRecipientItem* item);
    void RemoveAll();
    // RemoveAll, then shares the other's buffers and items.
    void CopyFrom(CRecipientList& other);

    // 1, or 0 when a write failed.
    int Write(CTaggedFile& file);
    // Replaces the list by the one stored in the open field. Pairs that name no stored buffer
    // or record are skipped. 0 when the field is damaged (the list is then empty).
    int Read(CTaggedFile& file);

    // The expanded recipients: every person of every buffer, buffer by buffer in map order.
    int CountEntries() const;
    CPhoneEntryItem* GetFirstEntry() const;
    // Iteration over the expanded recipients; start with a zero-filled position.
    struct EntryPos { POSITION buffer = nullptr; POSITION record = nullptr; CRecipientBuffer* current = nullptr; uint16_t key = 0; bool started = false; };
    CPhoneEntryItem* GetNextEntry(EntryPos& pos) const;

    CRecipientItem* GetItem(POSITION& pos) const { return static_cast<CRecipientItem*>(GetNext(pos)); }
    CRecipientBuffer* GetBuffer(uint16_t key) const;
    int GetBufferCount() const { return m_Buffers.GetCount(); }

    int IsModified() const { return m_bModified; }
    void SetModified(int modified) { m_bModified = modified ? 1 : 0; }

    int m_bModified;
    CRecipientBufferMap m_Buffers;   // key 1-65535 -> CRecipientBuffer*

private:
    CRecipientItem* AddTo(CRecipientBuffer* buffer, uint16_t key, CPhoneRecordItem* record, CPhoneFile* phoneBook);
    // A new empty buffer under the lowest free key; null when every key is taken.
    CRecipientBuffer* NewBuffer(const char* name, uint16_t& key);
    void ReleaseItem(CRecipientItem* item);
    void DropBuffer(uint16_t key, CRecipientBuffer* buffer);
    void ClearBuffers();
    void PutBuffer(uint16_t key, CRecipientBuffer* buffer);

    CFreeIDSet m_Keys;   // the keys of m_Buffers, for the lowest free one

    CRecipientList(const CRecipientList&) = delete;
    CRecipientList& operator=(const CRecipientList&) = delete;
};
