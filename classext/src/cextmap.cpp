// The map of 32-bit keys to objects.
#include "cextmap.h"
#include "errexc.h"

#include <new>
#include <string.h>

// Keeps object pointers under 32-bit keys in a chained hash table. Associations are carved out of
// blocks of raw memory, go back to a free list when their key is removed, and lose their blocks
// together once the map is empty. The table itself is made by the first insertion, so lookup,
// removal and iteration all have to cope with a null table. Storing and loading walk the same
// pairs through an archive.
IMPLEMENT_SERIAL(CMapDWordToOb, CObject, 0)

CMapDWordToOb::CMapDWordToOb(int blockSize)
    : m_pHashTable(nullptr), m_nHashTableSize(defaultHashTableSize), m_nCount(0),
      m_pFreeList(nullptr), m_pBlocks(nullptr), m_nBlockSize(blockSize > 0 ? blockSize : 10)
{
}

CMapDWordToOb::~CMapDWordToOb()
{
    RemoveAll();
}

void CMapDWordToOb::InitHashTable(UINT hashSize)
{
    // Keys are reduced modulo the table size, so a size of zero would divide by zero.
    if (hashSize == 0)
        hashSize = 1;
    delete[] m_pHashTable;
    // Cleared before the allocation: if new throws, the destructor must not delete the old table a
    // second time.
    m_pHashTable = nullptr;
    m_pHashTable = new CAssoc*[hashSize];
    memset(m_pHashTable, 0, sizeof(CAssoc*) * hashSize);
    m_nHashTableSize = hashSize;
}

// Frees the table and the blocks, not the objects the values point to. The table size is kept, so
// the next insertion builds a table of the same size.
void CMapDWordToOb::RemoveAll()
{
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    m_nCount = 0;
    m_pFreeList = nullptr;
    while (m_pBlocks != nullptr) {
        CBlock* next = m_pBlocks->pNext;
        delete[] reinterpret_cast<char*>(m_pBlocks);
        m_pBlocks = next;
    }
}

CMapDWordToOb::CAssoc* CMapDWordToOb::NewAssoc()
{
    if (m_pFreeList == nullptr) {
        // One block: a link, then blockSize associations, all pushed on the free list.
        size_t bytes = sizeof(CBlock) + sizeof(CAssoc) * (size_t)m_nBlockSize;
        char* raw = new char[bytes];
        CBlock* block = reinterpret_cast<CBlock*>(raw);
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        // Pushed from last to first, so the list hands them out in address order: with a block
        // size of 10, index 9 goes on first and index 0 is taken first.
        CAssoc* assoc = reinterpret_cast<CAssoc*>(raw + sizeof(CBlock)) + m_nBlockSize - 1;
        for (int i = m_nBlockSize - 1; i >= 0; --i, --assoc) {
            assoc->pNext = m_pFreeList;
            m_pFreeList = assoc;
        }
    }
    CAssoc* assoc = m_pFreeList;
    m_pFreeList = assoc->pNext;
    ++m_nCount;
    assoc->key = 0;
    assoc->value = nullptr;
    return assoc;
}

void CMapDWordToOb::FreeAssoc(CAssoc* assoc)
{
    assoc->pNext = m_pFreeList;
    m_pFreeList = assoc;
    // Removing the last association releases every block, so the caller must not touch assoc or
    // its chain afterwards.
    if (--m_nCount == 0)
        RemoveAll();
}

CMapDWordToOb::CAssoc* CMapDWordToOb::GetAssocAt(DWORD key, UINT& hash) const
{
    // Set even without a table, because operator[] files its new association under this bucket
    // once the table exists.
    hash = HashKey(key) % m_nHashTableSize;
    if (m_pHashTable == nullptr)
        return nullptr;
    for (CAssoc* assoc = m_pHashTable[hash]; assoc != nullptr; assoc = assoc->pNext)
        if (assoc->key == key)
            return assoc;
    return nullptr;
}

int CMapDWordToOb::Lookup(DWORD key, CObject*& value) const
{
    UINT hash;
    CAssoc* assoc = GetAssocAt(key, hash);
    if (assoc == nullptr)
        return 0;
    value = assoc->value;
    return 1;
}

// A missing key is entered with a null value, so even reading through this operator can grow the
// map; Lookup tests for a key without inserting.
CObject*& CMapDWordToOb::operator[](DWORD key)
{
    UINT hash;
    CAssoc* assoc = GetAssocAt(key, hash);
    if (assoc == nullptr) {
        if (m_pHashTable == nullptr)
            InitHashTable(m_nHashTableSize);
        assoc = NewAssoc();
        assoc->nHashValue = hash;
        assoc->key = key;
        assoc->pNext = m_pHashTable[hash];
        m_pHashTable[hash] = assoc;
    }
    return assoc->value;
}

int CMapDWordToOb::RemoveKey(DWORD key)
{
    if (m_pHashTable == nullptr)
        return 0;
    // Points at the pointer that leads to the current association, so the head of a bucket is
    // unlinked the same way as a later one.
    CAssoc** link = &m_pHashTable[HashKey(key) % m_nHashTableSize];
    for (CAssoc* assoc = *link; assoc != nullptr; link = &assoc->pNext, assoc = *link) {
        if (assoc->key == key) {
            *link = assoc->pNext;
            FreeAssoc(assoc);
            return 1;
        }
    }
    return 0;
}

void CMapDWordToOb::GetNextAssoc(POSITION& position, DWORD& key, CObject*& value) const
{
    CAssoc* assoc = reinterpret_cast<CAssoc*>(position);
    if (assoc == nullptr || m_pHashTable == nullptr) {
        position = nullptr;
        return;
    }
    if (position == BEFORE_START_POSITION) {
        assoc = nullptr;
        for (UINT bucket = 0; bucket < m_nHashTableSize && assoc == nullptr; ++bucket)
            assoc = m_pHashTable[bucket];
        if (assoc == nullptr) {
            position = nullptr;
            return;
        }
    }
    // The successor is found now, first in the chain and then in later buckets, so position turns
    // null together with the last pair returned.
    CAssoc* next = assoc->pNext;
    for (UINT bucket = assoc->nHashValue + 1; next == nullptr && bucket < m_nHashTableSize; ++bucket)
        next = m_pHashTable[bucket];
    position = reinterpret_cast<POSITION>(next);
    key = assoc->key;
    value = assoc->value;
}

void CMapDWordToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The count is stored in 16 bits: a larger map would write an archive that reads
        // back wrong, so it is refused before anything is written.
        if (m_nCount > maxStoredCount)
            ThrowErrorException(VLERR_INSUFFICIENT_MEMORY);
        ar << (WORD)m_nCount;
        POSITION pos = GetStartPosition();
        while (pos != nullptr) {
            DWORD key;
            CObject* value;
            GetNextAssoc(pos, key, value);
            ar << key;
            ar << value;
        }
    } else {
        // The map owns nothing, but what a failed load read is held by nobody else: the
        // pairs it entered are taken out again and the objects freed.
        WORD count;
        ar >> count;
        const UINT mark = ar.GetLoadMark();
        CDWordArray keys;
        CObArray values;
        try {
            for (WORD i = 0; i < count; ++i) {
                DWORD key;
                CObject* value = nullptr;
                ar >> key;
                ar >> value;
                // Recorded before SetAt, so that a failure there still leaves the object in the
                // list the handler frees.
                values.Add(value);
                keys.Add(key);
                SetAt(key, value);
            }
        } catch (...) {
            for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
                CObject* held;
                // Only a pair that still holds the loaded object is removed. If key 5 was read
                // with A and then with B, the map holds B: the first pass skips it, the second
                // removes it.
                if (Lookup(keys[i], held) && held == values[i])
                    RemoveKey(keys[i]);
            }
            ar.DeleteLoadedObjects(values.GetData(), values.GetSize(), mark);
            throw;
        }
    }
}
