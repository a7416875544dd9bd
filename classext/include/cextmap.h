// CMapDWordToOb: a map from 32-bit keys to framework objects (not owned), serialisable with a
// 16-bit count, so at most 65,535 associations can be stored.
#pragma once

#include "cextver.h"
#include <afx.h>

class CEXT_API CMapDWordToOb : public CObject
{
    DECLARE_SERIAL(CMapDWordToOb)
public:
    enum { defaultHashTableSize = 17, maxStoredCount = 0xFFFF };

    explicit CMapDWordToOb(int blockSize = 10);
    virtual ~CMapDWordToOb();
    virtual void Serialize(CArchive& ar) override;

    int GetCount() const { return m_nCount; }
    int IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    int Lookup(DWORD key, CObject*& value) const;
    void SetAt(DWORD key, CObject* value) { (*this)[key] = value; }
    // Creates an association with a null value when the key is absent.
    CObject*& operator[](DWORD key);
    int RemoveKey(DWORD key);
    void RemoveAll();

    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& position, DWORD& key, CObject*& value) const;

    UINT HashKey(DWORD key) const { return (UINT)(key >> 4); }
    // Replaces the bucket array (meant for an empty map; associations are not freed).
    void InitHashTable(UINT hashSize);

protected:
    struct CAssoc
    {
        CAssoc* pNext;
        UINT nHashValue;
        DWORD key;
        CObject* value;
    };
    struct CBlock
    {
        CBlock* pNext;
    };

    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* assoc);
    CAssoc* GetAssocAt(DWORD key, UINT& hash) const;

    CAssoc** m_pHashTable;
    UINT m_nHashTableSize;
    int m_nCount;
    CAssoc* m_pFreeList;
    CBlock* m_pBlocks;
    int m_nBlockSize;

private:
    CMapDWordToOb(const CMapDWordToOb&) = delete;
    CMapDWordToOb& operator=(const CMapDWordToOb&) = delete;
};
