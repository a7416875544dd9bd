// Collections of the framework: arrays, doubly linked lists and hash maps of the basic
// types. Lists and maps allocate their nodes in blocks (block size per collection); maps
// hash into a table whose size InitHashTable sets and iterate bucket by bucket.
#pragma once

#include "afxarc.h"

// A chain of memory blocks from which lists and maps take their nodes.
struct AFX_API CPlex {
  CPlex* pNext;
  void* data() { return this + 1; }
  // Allocates a block for nMax elements of cbElement bytes and links it first in the chain.
  static CPlex* PASCAL Create(CPlex*& head, UINT nMax, UINT cbElement);
  void FreeDataChain();
};

class AFX_API CByteArray : public CObject {
  DECLARE_SERIAL(CByteArray)
 public:
  CByteArray();
  ~CByteArray() override;

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  BYTE GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, BYTE newElement);
  BYTE& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const BYTE* GetData() const { return (const BYTE*)m_pData; }
  BYTE* GetData() { return m_pData; }

  void SetAtGrow(int nIndex, BYTE newElement);
  int Add(BYTE newElement);
  int Append(const CByteArray& src);
  void Copy(const CByteArray& src);

  BYTE operator[](int nIndex) const { return GetAt(nIndex); }
  BYTE& operator[](int nIndex) { return ElementAt(nIndex); }

  void InsertAt(int nIndex, BYTE newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CByteArray* pNewArray);
  void Serialize(CArchive& ar) override;
 protected:
  BYTE* m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef BYTE BASE_TYPE;
  typedef BYTE BASE_ARG_TYPE;
};

class AFX_API CWordArray : public CObject {
  DECLARE_SERIAL(CWordArray)
 public:
  CWordArray();
  ~CWordArray() override;

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  WORD GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, WORD newElement);
  WORD& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const WORD* GetData() const { return (const WORD*)m_pData; }
  WORD* GetData() { return m_pData; }

  void SetAtGrow(int nIndex, WORD newElement);
  int Add(WORD newElement);
  int Append(const CWordArray& src);
  void Copy(const CWordArray& src);

  WORD operator[](int nIndex) const { return GetAt(nIndex); }
  WORD& operator[](int nIndex) { return ElementAt(nIndex); }

  void InsertAt(int nIndex, WORD newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CWordArray* pNewArray);
  void Serialize(CArchive& ar) override;
 protected:
  WORD* m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef WORD BASE_TYPE;
  typedef WORD BASE_ARG_TYPE;
};

class AFX_API CDWordArray : public CObject {
  DECLARE_SERIAL(CDWordArray)
 public:
  CDWordArray();
  ~CDWordArray() override;

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  DWORD GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, DWORD newElement);
  DWORD& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const DWORD* GetData() const { return (const DWORD*)m_pData; }
  DWORD* GetData() { return m_pData; }

  void SetAtGrow(int nIndex, DWORD newElement);
  int Add(DWORD newElement);
  int Append(const CDWordArray& src);
  void Copy(const CDWordArray& src);

  DWORD operator[](int nIndex) const { return GetAt(nIndex); }
  DWORD& operator[](int nIndex) { return ElementAt(nIndex); }

  void InsertAt(int nIndex, DWORD newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CDWordArray* pNewArray);
  void Serialize(CArchive& ar) override;
 protected:
  DWORD* m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef DWORD BASE_TYPE;
  typedef DWORD BASE_ARG_TYPE;
};

class AFX_API CUIntArray : public CObject {
  DECLARE_DYNAMIC(CUIntArray)
 public:
  CUIntArray();
  ~CUIntArray() override;

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  UINT GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, UINT newElement);
  UINT& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const UINT* GetData() const { return (const UINT*)m_pData; }
  UINT* GetData() { return m_pData; }

  void SetAtGrow(int nIndex, UINT newElement);
  int Add(UINT newElement);
  int Append(const CUIntArray& src);
  void Copy(const CUIntArray& src);

  UINT operator[](int nIndex) const { return GetAt(nIndex); }
  UINT& operator[](int nIndex) { return ElementAt(nIndex); }

  void InsertAt(int nIndex, UINT newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CUIntArray* pNewArray);

 protected:
  UINT* m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef UINT BASE_TYPE;
  typedef UINT BASE_ARG_TYPE;
};

class AFX_API CPtrArray : public CObject {
  DECLARE_DYNAMIC(CPtrArray)
 public:
  CPtrArray();
  ~CPtrArray() override;

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  void* GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, void* newElement);
  void*& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const void** GetData() const { return (const void**)m_pData; }
  void** GetData() { return m_pData; }

  void SetAtGrow(int nIndex, void* newElement);
  int Add(void* newElement);
  int Append(const CPtrArray& src);
  void Copy(const CPtrArray& src);

  void* operator[](int nIndex) const { return GetAt(nIndex); }
  void*& operator[](int nIndex) { return ElementAt(nIndex); }

  void InsertAt(int nIndex, void* newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CPtrArray* pNewArray);

 protected:
  void** m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef void* BASE_TYPE;
  typedef void* BASE_ARG_TYPE;
};

class AFX_API CObArray : public CObject {
  DECLARE_SERIAL(CObArray)
 public:
  CObArray();
  ~CObArray() override;

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  CObject* GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, CObject* newElement);
  CObject*& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const CObject** GetData() const { return (const CObject**)m_pData; }
  CObject** GetData() { return m_pData; }

  void SetAtGrow(int nIndex, CObject* newElement);
  int Add(CObject* newElement);
  int Append(const CObArray& src);
  void Copy(const CObArray& src);

  CObject* operator[](int nIndex) const { return GetAt(nIndex); }
  CObject*& operator[](int nIndex) { return ElementAt(nIndex); }

  void InsertAt(int nIndex, CObject* newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CObArray* pNewArray);
  void Serialize(CArchive& ar) override;
 protected:
  CObject** m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef CObject* BASE_TYPE;
  typedef CObject* BASE_ARG_TYPE;
};

class AFX_API CStringArray : public CObject {
  DECLARE_SERIAL(CStringArray)
 public:
  CStringArray();
  ~CStringArray() override;

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  CString GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, LPCTSTR newElement);
  CString& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const CString* GetData() const { return (const CString*)m_pData; }
  CString* GetData() { return m_pData; }

  void SetAtGrow(int nIndex, LPCTSTR newElement);
  int Add(LPCTSTR newElement);
  int Append(const CStringArray& src);
  void Copy(const CStringArray& src);
  void SetAt(int nIndex, const CString& newElement);
  void SetAtGrow(int nIndex, const CString& newElement);
  int Add(const CString& newElement);
  void InsertAt(int nIndex, const CString& newElement, int nCount = 1);

  CString operator[](int nIndex) const { return GetAt(nIndex); }
  CString& operator[](int nIndex) { return ElementAt(nIndex); }

  void InsertAt(int nIndex, LPCTSTR newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, CStringArray* pNewArray);
  void Serialize(CArchive& ar) override;
 protected:
  CString* m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef CString BASE_TYPE;
  typedef LPCTSTR BASE_ARG_TYPE;
};

class AFX_API CPtrList : public CObject {
  DECLARE_DYNAMIC(CPtrList)
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    void* data;
  };

 public:
  explicit CPtrList(int nBlockSize = 10);
  ~CPtrList() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  void*& GetHead() { return m_pNodeHead->data; }
  void* GetHead() const { return m_pNodeHead->data; }
  void*& GetTail() { return m_pNodeTail->data; }
  void* GetTail() const { return m_pNodeTail->data; }

  void* RemoveHead();
  void* RemoveTail();

  POSITION AddHead(void* newElement);
  POSITION AddTail(void* newElement);
  void AddHead(CPtrList* pNewList);
  void AddTail(CPtrList* pNewList);
  void RemoveAll();

  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  void*& GetNext(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  void* GetNext(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  void*& GetPrev(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  void* GetPrev(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  void*& GetAt(POSITION position) { return ((CNode*)position)->data; }
  void* GetAt(POSITION position) const { return ((CNode*)position)->data; }
  void SetAt(POSITION pos, void* newElement);
  void RemoveAt(POSITION position);

  POSITION InsertBefore(POSITION position, void* newElement);
  POSITION InsertAfter(POSITION position, void* newElement);

  // The first element equal to the value after startAfter (from the head when NULL).
  POSITION Find(void* searchValue, POSITION startAfter = NULL) const;
  // The nIndex-th element from the head, NULL when out of range.
  POSITION FindIndex(int nIndex) const;

 protected:
  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  int m_nCount;
  CNode* m_pNodeFree;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CNode* NewNode(CNode* pPrev, CNode* pNext);
  void FreeNode(CNode* pNode);
  typedef void* BASE_TYPE;
  typedef void* BASE_ARG_TYPE;
};

class AFX_API CObList : public CObject {
  DECLARE_SERIAL(CObList)
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    CObject* data;
  };

 public:
  explicit CObList(int nBlockSize = 10);
  ~CObList() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  CObject*& GetHead() { return m_pNodeHead->data; }
  CObject* GetHead() const { return m_pNodeHead->data; }
  CObject*& GetTail() { return m_pNodeTail->data; }
  CObject* GetTail() const { return m_pNodeTail->data; }

  CObject* RemoveHead();
  CObject* RemoveTail();

  POSITION AddHead(CObject* newElement);
  POSITION AddTail(CObject* newElement);
  void AddHead(CObList* pNewList);
  void AddTail(CObList* pNewList);
  void RemoveAll();

  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  CObject*& GetNext(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  CObject* GetNext(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  CObject*& GetPrev(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  CObject* GetPrev(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  CObject*& GetAt(POSITION position) { return ((CNode*)position)->data; }
  CObject* GetAt(POSITION position) const { return ((CNode*)position)->data; }
  void SetAt(POSITION pos, CObject* newElement);
  void RemoveAt(POSITION position);

  POSITION InsertBefore(POSITION position, CObject* newElement);
  POSITION InsertAfter(POSITION position, CObject* newElement);

  // The first element equal to the value after startAfter (from the head when NULL).
  POSITION Find(CObject* searchValue, POSITION startAfter = NULL) const;
  // The nIndex-th element from the head, NULL when out of range.
  POSITION FindIndex(int nIndex) const;
  void Serialize(CArchive& ar) override;
 protected:
  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  int m_nCount;
  CNode* m_pNodeFree;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CNode* NewNode(CNode* pPrev, CNode* pNext);
  void FreeNode(CNode* pNode);
  typedef CObject* BASE_TYPE;
  typedef CObject* BASE_ARG_TYPE;
};

class AFX_API CStringList : public CObject {
  DECLARE_SERIAL(CStringList)
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    CString data;
  };

 public:
  explicit CStringList(int nBlockSize = 10);
  ~CStringList() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  CString& GetHead() { return m_pNodeHead->data; }
  CString GetHead() const { return m_pNodeHead->data; }
  CString& GetTail() { return m_pNodeTail->data; }
  CString GetTail() const { return m_pNodeTail->data; }

  CString RemoveHead();
  CString RemoveTail();

  POSITION AddHead(LPCTSTR newElement);
  POSITION AddTail(LPCTSTR newElement);
  POSITION AddHead(const CString& newElement);
  POSITION AddTail(const CString& newElement);
  void SetAt(POSITION pos, const CString& newElement);
  POSITION InsertBefore(POSITION position, const CString& newElement);
  POSITION InsertAfter(POSITION position, const CString& newElement);
  void AddHead(CStringList* pNewList);
  void AddTail(CStringList* pNewList);
  void RemoveAll();

  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  CString& GetNext(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  CString GetNext(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  CString& GetPrev(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  CString GetPrev(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  CString& GetAt(POSITION position) { return ((CNode*)position)->data; }
  CString GetAt(POSITION position) const { return ((CNode*)position)->data; }
  void SetAt(POSITION pos, LPCTSTR newElement);
  void RemoveAt(POSITION position);

  POSITION InsertBefore(POSITION position, LPCTSTR newElement);
  POSITION InsertAfter(POSITION position, LPCTSTR newElement);

  // The first element equal to the value after startAfter (from the head when NULL).
  POSITION Find(LPCTSTR searchValue, POSITION startAfter = NULL) const;
  // The nIndex-th element from the head, NULL when out of range.
  POSITION FindIndex(int nIndex) const;
  void Serialize(CArchive& ar) override;
 protected:
  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  int m_nCount;
  CNode* m_pNodeFree;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CNode* NewNode(CNode* pPrev, CNode* pNext);
  void FreeNode(CNode* pNode);
  typedef CString BASE_TYPE;
  typedef LPCTSTR BASE_ARG_TYPE;
};

class AFX_API CMapWordToPtr : public CObject {
  DECLARE_DYNAMIC(CMapWordToPtr)
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    WORD key;
    void* value;
  };

 public:
  explicit CMapWordToPtr(int nBlockSize = 10);
  ~CMapWordToPtr() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(WORD key, void*& rValue) const;

  // The value of the key, entered with an empty value when the key is new.
  void*& operator[](WORD key);
  void SetAt(WORD key, void* newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(WORD key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, WORD& rKey, void*& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey(WORD key) const;

 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(WORD key, UINT& nHash) const;
  typedef WORD BASE_KEY;
  typedef WORD BASE_ARG_KEY;
  typedef void* BASE_VALUE;
  typedef void* BASE_ARG_VALUE;
};

class AFX_API CMapWordToOb : public CObject {
  DECLARE_SERIAL(CMapWordToOb)
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    WORD key;
    CObject* value;
  };

 public:
  explicit CMapWordToOb(int nBlockSize = 10);
  ~CMapWordToOb() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(WORD key, CObject*& rValue) const;

  // The value of the key, entered with an empty value when the key is new.
  CObject*& operator[](WORD key);
  void SetAt(WORD key, CObject* newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(WORD key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, WORD& rKey, CObject*& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey(WORD key) const;
  void Serialize(CArchive& ar) override;
 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(WORD key, UINT& nHash) const;
  typedef WORD BASE_KEY;
  typedef WORD BASE_ARG_KEY;
  typedef CObject* BASE_VALUE;
  typedef CObject* BASE_ARG_VALUE;
};

class AFX_API CMapPtrToPtr : public CObject {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    void* key;
    void* value;
  };

 public:
  explicit CMapPtrToPtr(int nBlockSize = 10);
  ~CMapPtrToPtr() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(void* key, void*& rValue) const;

  // The value of the key, entered with an empty value when the key is new.
  void*& operator[](void* key);
  void SetAt(void* key, void* newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(void* key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey(void* key) const;

 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(void* key, UINT& nHash) const;
  typedef void* BASE_KEY;
  typedef void* BASE_ARG_KEY;
  typedef void* BASE_VALUE;
  typedef void* BASE_ARG_VALUE;
};

class AFX_API CMapPtrToWord : public CObject {
  DECLARE_DYNAMIC(CMapPtrToWord)
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    void* key;
    WORD value;
  };

 public:
  explicit CMapPtrToWord(int nBlockSize = 10);
  ~CMapPtrToWord() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(void* key, WORD& rValue) const;

  // The value of the key, entered with an empty value when the key is new.
  WORD& operator[](void* key);
  void SetAt(void* key, WORD newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(void* key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, void*& rKey, WORD& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey(void* key) const;

 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(void* key, UINT& nHash) const;
  typedef void* BASE_KEY;
  typedef void* BASE_ARG_KEY;
  typedef WORD BASE_VALUE;
  typedef WORD BASE_ARG_VALUE;
};

class AFX_API CMapStringToPtr : public CObject {
  DECLARE_DYNAMIC(CMapStringToPtr)
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    CString key;
    void* value;
  };

 public:
  explicit CMapStringToPtr(int nBlockSize = 10);
  ~CMapStringToPtr() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(LPCTSTR key, void*& rValue) const;
  BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;
  // The value of the key, entered with an empty value when the key is new.
  void*& operator[](LPCTSTR key);
  void SetAt(LPCTSTR key, void* newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(LPCTSTR key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey(LPCTSTR key) const;

 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(LPCTSTR key, UINT& nHash) const;
  typedef CString BASE_KEY;
  typedef LPCTSTR BASE_ARG_KEY;
  typedef void* BASE_VALUE;
  typedef void* BASE_ARG_VALUE;
};

class AFX_API CMapStringToOb : public CObject {
  DECLARE_SERIAL(CMapStringToOb)
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    CString key;
    CObject* value;
  };

 public:
  explicit CMapStringToOb(int nBlockSize = 10);
  ~CMapStringToOb() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(LPCTSTR key, CObject*& rValue) const;
  BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;
  // The value of the key, entered with an empty value when the key is new.
  CObject*& operator[](LPCTSTR key);
  void SetAt(LPCTSTR key, CObject* newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(LPCTSTR key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, CString& rKey, CObject*& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey(LPCTSTR key) const;
  void Serialize(CArchive& ar) override;
 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(LPCTSTR key, UINT& nHash) const;
  typedef CString BASE_KEY;
  typedef LPCTSTR BASE_ARG_KEY;
  typedef CObject* BASE_VALUE;
  typedef CObject* BASE_ARG_VALUE;
};

class AFX_API CMapStringToString : public CObject {
  DECLARE_SERIAL(CMapStringToString)
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    CString key;
    CString value;
  };

 public:
  explicit CMapStringToString(int nBlockSize = 10);
  ~CMapStringToString() override;

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  BOOL Lookup(LPCTSTR key, CString& rValue) const;
  BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;
  // The value of the key, entered with an empty value when the key is new.
  CString& operator[](LPCTSTR key);
  void SetAt(LPCTSTR key, LPCTSTR newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(LPCTSTR key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey(LPCTSTR key) const;
  void Serialize(CArchive& ar) override;
 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(LPCTSTR key, UINT& nHash) const;
  typedef CString BASE_KEY;
  typedef LPCTSTR BASE_ARG_KEY;
  typedef CString BASE_VALUE;
  typedef LPCTSTR BASE_ARG_VALUE;
};
