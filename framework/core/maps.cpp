// Hash maps of the framework's basic types.
// Generated with gencoll.py from one template; edit the template, not the copies.
#include "afxcoll.h"

#include "collimpl.h"

// Seven chained hash maps that differ in key and value type, in how a key is hashed and in whether
// they can be archived, and otherwise run the same code. Finding and inserting both go through
// GetAssocAt, which hashes the key to a bucket and walks its chain; operator[] adds an entry when
// none is found. Entries are carved out of CPlex blocks and recycled through a free list. The
// table is allocated by the first insertion or by InitHashTable and does not grow with the count.
// Removing the last entry gives back both table and blocks.
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

CMapWordToPtr::CMapWordToPtr(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapWordToPtr::~CMapWordToPtr() { RemoveAll(); }

// Dropping the low four bits puts each run of 16 neighbouring keys in one bucket: 0x120 to 0x12F
// all hash to 18, which is bucket 1 of 17. The key comparison in GetAssocAt tells them apart.
UINT CMapWordToPtr::HashKey(WORD key) const { return (UINT)key >> 4; }

// Changes the number of buckets, with or without entries in the map. With no table yet and
// bAllocNow false it only records the size, and operator[] allocates the table on the first
// insertion.
void CMapWordToPtr::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  // A size of zero would make the modulo in GetAssocAt divide by zero, so it falls back to the
  // constructor's 17.
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  // An existing table is replaced even when bAllocNow is false, because its entries need buckets
  // to move into.
  if (bAllocNow || pOld != NULL) {
    // The loop below links chains onto these buckets at once, so they have to start out null.
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }
  // Entries already present move to their new buckets.
  if (pOld != NULL) {
    for (UINT n = 0; n < nOldSize; ++n) {
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {
        // Relinking overwrites pNext, so the rest of the old chain has to be remembered first.
        CAssoc* pNext = pAssoc->pNext;
        // The stored hash is reused and the key is not hashed again. An entry with hash 18 leaves
        // bucket 1 of 17 and, with 31 buckets, lands in bucket 18.
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    // Only the old bucket array goes. The entries were relinked in place, so references obtained
    // from operator[] still point at them.
    delete[] pOld;
  }
}

// Returns the map to its state before the first insertion, except that m_nHashTableSize keeps its
// last value. It also serves the destructor and FreeAssoc, and calling it on an empty map does no
// harm to the state.
void CMapWordToPtr::RemoveAll() {
  // Only entries on the chains hold a constructed key and value. Those on the free list were
  // destroyed by FreeAssoc or not yet constructed, so they must not be destroyed here.
  if (m_pHashTable != NULL) {
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }
    }
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  // The free list points into the blocks released next, so it must be dropped with them. Otherwise
  // NewAssoc would hand out freed memory.
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// Takes an entry off the free list, adding a block when the list is empty. The caller must still
// set nHashValue and pNext: pNext holds the old free list link until then.
CMapWordToPtr::CAssoc* CMapWordToPtr::NewAssoc() {
  if (m_pFreeList == NULL) {
    // No other code in the class points m_pBlocks at a block, so Create has to link the new one
    // there for RemoveAll to find it.
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    // The block is threaded from its last entry to its first, so that entries are handed out in
    // address order. With a block size of 10, entries 9 down to 0 are pushed and entry 0 ends up
    // at the head.
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  // Block memory is raw, and a recycled entry had its fields destroyed, so both fields are
  // constructed on each use, before operator[] assigns to them.
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}

// Puts an entry back on the free list. The caller must have unlinked it from its bucket first:
// pNext is overwritten here, and RemoveAll would otherwise destroy the same fields a second time.
void CMapWordToPtr::FreeAssoc(CAssoc* pAssoc) {
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}

// Returns the entry for the key, or NULL. The bucket index goes out through nHash in either case,
// so that operator[] can insert without computing it again.
CMapWordToPtr::CAssoc* CMapWordToPtr::GetAssocAt(WORD key, UINT& nHash) const {
  UINT nHashValue = HashKey(key);
  // This is set before the table is checked, because operator[] needs the index even when no table
  // exists yet.
  nHash = nHashValue % m_nHashTableSize;
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) return pAssoc;
  }
  return NULL;
}

// On a miss rValue is left as the caller had it, so only the return value tells whether it was
// filled in. Unlike operator[], this does not add an entry.
BOOL CMapWordToPtr::Lookup(WORD key, void*& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

// Reading through this operator also inserts a missing key. The returned reference stays good
// while the entry lives, even across InitHashTable, but not past its removal or RemoveAll.
void*& CMapWordToPtr::operator[](WORD key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {
    // The same size is passed back in, so the nHash found above still names the right bucket. The
    // default for bAllocNow has to allocate, since the table is indexed just below.
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    // InitHashTable and GetNextAssoc work from this stored value, so it must be set before the
    // entry is used by either.
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }
  return pAssoc->value;
}

BOOL CMapWordToPtr::RemoveKey(WORD key) {
  if (m_pHashTable == NULL) return FALSE;
  // This points at the link that leads to the current entry, first the bucket head and then the
  // pNext of the entry before. One assignment therefore unlinks an entry anywhere in the chain.
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      // The loop must stop here. The entry now belongs to the free list, or its block is gone if
      // it was the last one.
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// The position names the entry to return now, and on exit the one after it. The start position is
// a marker, not an entry. The caller loops until the position becomes NULL; key and value are
// written only when an entry is returned.
void CMapWordToPtr::GetNextAssoc(POSITION& rNextPosition, WORD& rKey, void*& rValue) const {
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {
    rNextPosition = NULL;
    return;
  }
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    // The walk starts at the first bucket that is not empty. Finding none is possible when
    // InitHashTable has allocated a table but nothing was inserted.
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  // The successor is worked out before returning, so the caller may remove the returned entry and
  // go on. Removing the successor instead leaves the position pointing at an entry that is no
  // longer in the map.
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    // At the end of a chain the search goes on from the next bucket. Hash 18 with 17 buckets is
    // bucket 1, so it starts at 2; from bucket 16 the loop does not run and NULL ends the walk.
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

// IMPLEMENT_SERIAL lets an archive create this map while loading, so the constructor must be
// callable without arguments. The 0 is the schema number, which should change if the layout
// written by Serialize changes.
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

CMapWordToOb::CMapWordToOb(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapWordToOb::~CMapWordToOb() { RemoveAll(); }

// WORD keys give hashes from 0 to 4095, so a table with more than 4096 buckets leaves the rest
// unused.
UINT CMapWordToOb::HashKey(WORD key) const { return (UINT)key >> 4; }

// Resizing is left to the caller, since insertion does not do it. Calling this before a large load
// keeps the chains short.
void CMapWordToOb::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || pOld != NULL) {
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }
  // Entries already present move to their new buckets.
  if (pOld != NULL) {
    for (UINT n = 0; n < nOldSize; ++n) {
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        // Each entry is pushed at the front, so entries that stay together in one bucket come out
        // in reverse order. The order of iteration may therefore change after a resize.
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] pOld;
  }
}

// The fields of live entries are destroyed while the table can still be walked; only then do the
// table and the blocks go.
void CMapWordToOb::RemoveAll() {
  if (m_pHashTable != NULL) {
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }
    }
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// Memory is obtained for m_nBlockSize entries at a time. With a size of 10, the first insertion
// allocates a block, the next nine use it up, and the eleventh allocates another.
CMapWordToOb::CAssoc* CMapWordToOb::NewAssoc() {
  if (m_pFreeList == NULL) {
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}

// A freed entry goes to the head of the free list, so the next insertion reuses it. Single entries
// are not returned to the heap; their blocks go only when the count reaches zero.
void CMapWordToOb::FreeAssoc(CAssoc* pAssoc) {
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}

CMapWordToOb::CAssoc* CMapWordToOb::GetAssocAt(WORD key, UINT& nHash) const {
  UINT nHashValue = HashKey(key);
  nHash = nHashValue % m_nHashTableSize;
  // A NULL table means an empty map, either new or just emptied by RemoveAll.
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) return pAssoc;
  }
  return NULL;
}

// A stored NULL object counts as found: the result is TRUE and rValue becomes NULL.
BOOL CMapWordToOb::Lookup(WORD key, CObject*& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

// The entry is linked in before the caller assigns through the reference, so the key counts as
// present from here on whatever value is stored.
CObject*& CMapWordToOb::operator[](WORD key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }
  return pAssoc->value;
}

// Returns FALSE when the key is absent and leaves the map alone. Removing the last entry also
// frees the table, but a later insertion brings back one of the same size.
BOOL CMapWordToOb::RemoveKey(WORD key) {
  if (m_pHashTable == NULL) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// Entries come in bucket order and not in key or insertion order. Resizing the table during a walk
// can make it skip entries or return them twice.
void CMapWordToOb::GetNextAssoc(POSITION& rNextPosition, WORD& rKey, CObject*& rValue) const {
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {
    rNextPosition = NULL;
    return;
  }
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

// Stores a count followed by key and value pairs, and reads them back in the same order. The
// number of buckets is not stored, so the loading map uses its own.
void CMapWordToOb::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nCount);
    // An empty map may have no table, and the loop below would index a null pointer. With a count
    // above zero the table exists.
    if (m_nCount == 0) return;
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        ar << pAssoc->key;
        ar << pAssoc->value;
      }
    }
  } else {
    DWORD nNewCount = ar.ReadCount();
    // The count is tested before it is decremented, so 3 reads three pairs and 0 reads none.
    while (nNewCount--) {
      WORD newKey = 0;
      CObject* newValue = NULL;
      ar >> newKey;
      ar >> newValue;
      // The map is not cleared before loading, so entries already present stay, and a loaded key
      // that matches one of them replaces its value.
      SetAt(newKey, newValue);
    }
  }
}

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

CMapPtrToPtr::CMapPtrToPtr(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapPtrToPtr::~CMapPtrToPtr() { RemoveAll(); }

// The shift is done at full pointer width before the cut to UINT, so on 64-bit builds bits 4 to 35
// of the address count. Address 0x1000 gives 256, bucket 1 of 17, and 0x1010 gives 257, bucket 2.
UINT CMapPtrToPtr::HashKey(void* key) const { return (UINT)((uintptr_t)key >> 4); }

// Moving n entries costs one pass over the old buckets and chains. No entry is allocated or
// copied, only the bucket array.
void CMapPtrToPtr::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || pOld != NULL) {
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }
  // Entries already present move to their new buckets.
  if (pOld != NULL) {
    for (UINT n = 0; n < nOldSize; ++n) {
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] pOld;
  }
}

// Pointers and references into entries, including positions held by a caller, are dead after this
// call.
void CMapPtrToPtr::RemoveAll() {
  if (m_pHashTable != NULL) {
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }
    }
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// The count goes up here and down in FreeAssoc, so taking or returning entries by another route
// would upset the release at zero.
CMapPtrToPtr::CAssoc* CMapPtrToPtr::NewAssoc() {
  if (m_pFreeList == NULL) {
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}

// The fields are destroyed first and pNext is reused after that, so a free entry carries nothing
// but its link to the next free one.
void CMapPtrToPtr::FreeAssoc(CAssoc* pAssoc) {
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}

CMapPtrToPtr::CAssoc* CMapPtrToPtr::GetAssocAt(void* key, UINT& nHash) const {
  UINT nHashValue = HashKey(key);
  nHash = nHashValue % m_nHashTableSize;
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    // Keys are compared as addresses, and what they point to is not looked at. NULL is an ordinary
    // key with hash 0, in bucket 0.
    if (pAssoc->key == key) return pAssoc;
  }
  return NULL;
}

// Since a stored NULL value is possible, test the result and not rValue to learn whether the key
// is present.
BOOL CMapPtrToPtr::Lookup(void* key, void*& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

// A missing key is hashed twice, once in GetAssocAt for the bucket and once here for the stored
// value. Both must give the same result, or a later resize would move the entry to a bucket where
// lookups do not search.
void*& CMapPtrToPtr::operator[](void* key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }
  return pAssoc->value;
}

// The entry is unlinked before FreeAssoc runs, because that call may go on to RemoveAll, which
// walks the chains.
BOOL CMapPtrToPtr::RemoveKey(void* key) {
  if (m_pHashTable == NULL) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// Insertions during a walk go to the front of a chain, so a new entry in a bucket already reached
// can be missed.
void CMapPtrToPtr::GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const {
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {
    rNextPosition = NULL;
    return;
  }
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    // A table without entries ends the walk here, with the key and value arguments unchanged.
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)

CMapPtrToWord::CMapPtrToWord(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapPtrToWord::~CMapPtrToWord() { RemoveAll(); }

// Addresses within one 16-byte unit share a hash, so 0x2004 and 0x2008 both give 512, which is
// bucket 2 of 17.
UINT CMapPtrToWord::HashKey(void* key) const { return (UINT)((uintptr_t)key >> 4); }

// The old array and its size are both saved before the members change, since the move needs the
// old bounds for reading and the new ones for placing.
void CMapPtrToWord::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || pOld != NULL) {
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }
  // Entries already present move to their new buckets.
  if (pOld != NULL) {
    for (UINT n = 0; n < nOldSize; ++n) {
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] pOld;
  }
}

// The chain loop reads pNext after destroying key and value, which works because the entry's
// memory is kept until FreeDataChain.
void CMapPtrToWord::RemoveAll() {
  if (m_pHashTable != NULL) {
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }
    }
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// When the free list has entries, no allocation takes place: the head is taken and the list moves
// on to its successor.
CMapPtrToWord::CAssoc* CMapPtrToWord::NewAssoc() {
  if (m_pFreeList == NULL) {
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}

// For a map that keeps dropping to zero and filling again, each cycle frees and reallocates both
// the table and the first block.
void CMapPtrToWord::FreeAssoc(CAssoc* pAssoc) {
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}

CMapPtrToWord::CAssoc* CMapPtrToWord::GetAssocAt(void* key, UINT& nHash) const {
  UINT nHashValue = HashKey(key);
  nHash = nHashValue % m_nHashTableSize;
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) return pAssoc;
  }
  return NULL;
}

// The WORD is copied out, so changing rValue afterwards does not affect the map; operator[] gives
// access to the stored value.
BOOL CMapPtrToWord::Lookup(void* key, WORD& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

// To test for a key without adding it, use Lookup.
WORD& CMapPtrToWord::operator[](void* key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }
  return pAssoc->value;
}

// The cost is that of walking one chain, as the bucket comes straight from the hash and the link
// before the entry is carried along.
BOOL CMapPtrToWord::RemoveKey(void* key) {
  if (m_pHashTable == NULL) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// A NULL position on entry, as left by the previous call at the end, is accepted and returns
// nothing.
void CMapPtrToWord::GetNextAssoc(POSITION& rNextPosition, void*& rKey, WORD& rValue) const {
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {
    rNextPosition = NULL;
    return;
  }
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)

CMapStringToPtr::CMapStringToPtr(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapStringToPtr::~CMapStringToPtr() { RemoveAll(); }

// The hash depends on HashString alone. Texts that compare equal must hash equal there, or
// GetAssocAt would search the wrong bucket.
UINT CMapStringToPtr::HashKey(LPCTSTR key) const { return afxcoll::HashString(key); }

// Keeping the hash in each entry pays off here, since moving entries does not read their strings
// again.
void CMapStringToPtr::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || pOld != NULL) {
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }
  // Entries already present move to their new buckets.
  if (pOld != NULL) {
    for (UINT n = 0; n < nOldSize; ++n) {
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] pOld;
  }
}

// The string keys need this destroying pass: releasing the blocks frees raw memory and runs no
// CString destructors, so their buffers would leak.
void CMapStringToPtr::RemoveAll() {
  if (m_pHashTable != NULL) {
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }
    }
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// The CString key must be a constructed object before operator[] assigns to it, which is why
// construction belongs to taking an entry.
CMapStringToPtr::CAssoc* CMapStringToPtr::NewAssoc() {
  if (m_pFreeList == NULL) {
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}

// Destroying the key releases its text now and not when the block is freed, which may be much
// later.
void CMapStringToPtr::FreeAssoc(CAssoc* pAssoc) {
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}

CMapStringToPtr::CAssoc* CMapStringToPtr::GetAssocAt(LPCTSTR key, UINT& nHash) const {
  UINT nHashValue = HashKey(key);
  nHash = nHashValue % m_nHashTableSize;
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    // The stored key is a CString, so this compares the text and not the address, and upper and
    // lower case differ.
    if (pAssoc->key == key) return pAssoc;
  }
  return NULL;
}

BOOL CMapStringToPtr::Lookup(LPCTSTR key, void*& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

// The key is copied into the entry's CString, so the caller's buffer need not outlive the call.
void*& CMapStringToPtr::operator[](LPCTSTR key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }
  return pAssoc->value;
}

// The key may be the text that LookupKey handed out for this same entry. It is last read by the
// comparison, before FreeAssoc destroys it.
BOOL CMapStringToPtr::RemoveKey(LPCTSTR key) {
  if (m_pHashTable == NULL) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// The key is assigned to the caller's CString, so it stays usable after the entry is removed.
void CMapStringToPtr::GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const {
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {
    rNextPosition = NULL;
    return;
  }
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

// Gives out the map's own copy of the key in place of the caller's. The pointer leads into the
// entry's CString, so it is good only until that entry is removed; on a miss rKey is unchanged.
BOOL CMapStringToPtr::LookupKey(LPCTSTR key, LPCTSTR& rKey) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rKey = pAssoc->key;
  return TRUE;
}

// The serial form is what makes Serialize below usable for creating maps from an archive; the
// pointer-valued string map above has only run-time type information.
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)

CMapStringToOb::CMapStringToOb(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapStringToOb::~CMapStringToOb() { RemoveAll(); }

UINT CMapStringToOb::HashKey(LPCTSTR key) const { return afxcoll::HashString(key); }

// As bAllocNow false leaves an unused map without a table, a size can be set early without paying
// for the buckets.
void CMapStringToOb::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || pOld != NULL) {
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }
  // Entries already present move to their new buckets.
  if (pOld != NULL) {
    for (UINT n = 0; n < nOldSize; ++n) {
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] pOld;
  }
}

// m_nHashTableSize is still needed as the loop bound and is kept afterwards, so a size chosen with
// InitHashTable survives emptying.
void CMapStringToOb::RemoveAll() {
  if (m_pHashTable != NULL) {
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }
    }
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// The caller links the entry into a bucket; until then it is counted in m_nCount but no lookup can
// find it.
CMapStringToOb::CAssoc* CMapStringToOb::NewAssoc() {
  if (m_pFreeList == NULL) {
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}

// The count is lowered before the test, so the release happens exactly when the last live entry
// has been returned.
void CMapStringToOb::FreeAssoc(CAssoc* pAssoc) {
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}

// A hit returns the entry itself, so callers can read the value, hand out a reference to it or
// take its stored key.
CMapStringToOb::CAssoc* CMapStringToOb::GetAssocAt(LPCTSTR key, UINT& nHash) const {
  UINT nHashValue = HashKey(key);
  nHash = nHashValue % m_nHashTableSize;
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) return pAssoc;
  }
  return NULL;
}

BOOL CMapStringToOb::Lookup(LPCTSTR key, CObject*& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

// An existing key keeps its stored text and entry; only the value behind the returned reference
// can change.
CObject*& CMapStringToOb::operator[](LPCTSTR key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }
  return pAssoc->value;
}

// With chain A, B, C, removing B makes A's pNext point to C, and removing A makes the bucket head
// point to B.
BOOL CMapStringToOb::RemoveKey(LPCTSTR key) {
  if (m_pHashTable == NULL) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// Start with the marker position and pass the same variable back each time; the last entry is
// returned together with a NULL position.
void CMapStringToOb::GetNextAssoc(POSITION& rNextPosition, CString& rKey, CObject*& rValue) const {
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {
    rNextPosition = NULL;
    return;
  }
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

// Keys that compare equal have the same text but separate buffers, so this is how callers get one
// shared pointer for a text.
BOOL CMapStringToOb::LookupKey(LPCTSTR key, LPCTSTR& rKey) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rKey = pAssoc->key;
  return TRUE;
}

// Pairs are written in chain order and pushed at the front when read, so entries sharing a bucket
// may come back in reverse order.
void CMapStringToOb::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nCount);
    if (m_nCount == 0) return;
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        ar << pAssoc->key;
        ar << pAssoc->value;
      }
    }
  } else {
    DWORD nNewCount = ar.ReadCount();
    while (nNewCount--) {
      CString newKey;
      CObject* newValue = NULL;
      ar >> newKey;
      ar >> newValue;
      // The CString temporary can go at the end of each pass, because the insertion keeps its own
      // copy of the text.
      SetAt(newKey, newValue);
    }
  }
}

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

CMapStringToString::CMapStringToString(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapStringToString::~CMapStringToString() { RemoveAll(); }

// The full hash is stored with the entry and reduced to a bucket only by the modulo, so it remains
// usable for any table size.
UINT CMapStringToString::HashKey(LPCTSTR key) const { return afxcoll::HashString(key); }

// A smaller size works too: hashes 1 and 18 are apart in 31 buckets and share bucket 1 in 17,
// where the key comparison separates them.
void CMapStringToString::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || pOld != NULL) {
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }
  // Entries already present move to their new buckets.
  if (pOld != NULL) {
    for (UINT n = 0; n < nOldSize; ++n) {
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] pOld;
  }
}

// Here both the key and the value own text, so each live entry has two strings to release before
// its block goes.
void CMapStringToString::RemoveAll() {
  if (m_pHashTable != NULL) {
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }
    }
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// Both strings are constructed here, so a key added through operator[] and not assigned reads as
// an empty string.
CMapStringToString::CAssoc* CMapStringToString::NewAssoc() {
  if (m_pFreeList == NULL) {
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}

// Both texts are released before the entry waits on the free list, where NewAssoc will construct
// them afresh.
void CMapStringToString::FreeAssoc(CAssoc* pAssoc) {
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}

CMapStringToString::CAssoc* CMapStringToString::GetAssocAt(LPCTSTR key, UINT& nHash) const {
  UINT nHashValue = HashKey(key);
  nHash = nHashValue % m_nHashTableSize;
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) return pAssoc;
  }
  return NULL;
}

// The value is assigned to the caller's CString, so it does not depend on the entry afterwards.
// LookupKey, by contrast, hands out a pointer into the map.
BOOL CMapStringToString::Lookup(LPCTSTR key, CString& rValue) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

// Reading a missing key gives an empty string and leaves an entry with that value behind, which is
// counted and archived like the others.
CString& CMapStringToString::operator[](LPCTSTR key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }
  return pAssoc->value;
}

// References to the value from operator[] and pointers from LookupKey end with the entry, even
// though its memory may be reused for another key.
BOOL CMapStringToString::RemoveKey(LPCTSTR key) {
  if (m_pHashTable == NULL) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->key == key) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// Both strings are assigned to the caller's objects, so changing them does not alter the map.
void CMapStringToString::GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const {
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {
    rNextPosition = NULL;
    return;
  }
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

// Only the key is handed out; the value of the pair is reached through Lookup or operator[].
BOOL CMapStringToString::LookupKey(LPCTSTR key, LPCTSTR& rKey) const {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rKey = pAssoc->key;
  return TRUE;
}

// Storing walks the chains directly and leaves the map unchanged; loading goes through SetAt, so
// each key is hashed again in the receiving map.
void CMapStringToString::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    // The count must match the number of pairs that follow, since loading has no end marker and
    // relies on it alone.
    ar.WriteCount((DWORD)m_nCount);
    if (m_nCount == 0) return;
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        ar << pAssoc->key;
        ar << pAssoc->value;
      }
    }
  } else {
    DWORD nNewCount = ar.ReadCount();
    while (nNewCount--) {
      CString newKey;
      CString newValue;
      ar >> newKey;
      ar >> newValue;
      SetAt(newKey, newValue);
    }
  }
}

