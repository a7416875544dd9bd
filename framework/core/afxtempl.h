// Collection templates: CArray, CList and CMap of any element type, and the typed pointer
// wrappers over the pointer and object collections.
#pragma once

#include "afxcoll.h"

#include <new>
#include <stdlib.h>
#include <string.h>
#include <utility>

// Element helpers; a caller may overload them for its own element types.
template <class TYPE>
inline void AFXAPI ConstructElements(TYPE* pElements, int nCount) {
  // TYPE() value-initialises, so numbers start at 0 and pointers at NULL. The memory must be raw:
  // nothing is destroyed first. A count of 0 does nothing, but a negative count would not stop the
  // loop at once.
  for (; nCount--; pElements++) ::new ((void*)pElements) TYPE();
}

template <class TYPE>
inline void AFXAPI DestructElements(TYPE* pElements, int nCount) {
  // Ends the elements' lives without freeing their memory, which stays with the array buffer or
  // node block that holds them.
  for (; nCount--; pElements++) pElements->~TYPE();
}

// Assigns with operator=, so the destination must already hold constructed elements, not raw
// memory. It runs front to back, which matters if the two ranges overlap.
template <class TYPE>
inline void AFXAPI CopyElements(TYPE* pDest, const TYPE* pSrc, int nCount) {
  while (nCount--) *pDest++ = *pSrc++;
}

// Stores the elements as they are, byte for byte (override for types that hold pointers).
template <class TYPE>
inline void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, int nCount) {
  // An empty array may pass a NULL pointer here, and a negative count would turn into a huge
  // unsigned byte count below.
  if (nCount <= 0) return;
  UINT nBytes = (UINT)(sizeof(TYPE) * (size_t)nCount);
  if (ar.IsStoring()) {
    ar.Write((void*)pElements, nBytes);
  } else if (ar.Read((void*)pElements, nBytes) != nBytes) {
    // A short read leaves the elements partly filled, so it is reported as an end of file instead
    // of being returned to the caller.
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  }
}

// A CString is one pointer, so the byte-for-byte form would store an address. This one sends the
// strings through the archive's own operators one at a time.
template <>
inline void AFXAPI SerializeElements<CString>(CArchive& ar, CString* pElements, int nCount) {
  for (; nCount--; ++pElements) {
    if (ar.IsStoring()) ar << *pElements;
    else ar >> *pElements;
  }
}

// Object pointers also go through the archive operators, since a stored address would mean nothing
// when read back.
template <>
inline void AFXAPI SerializeElements<CObject*>(CArchive& ar, CObject** pElements, int nCount) {
  for (; nCount--; ++pElements) {
    if (ar.IsStoring()) ar << *pElements;
    else ar >> *pElements;
  }
}

// After a load failed: frees what the elements read since nMark hold. Most types hold nothing
// to free; object pointers that the archive created since the mark are deleted. A caller that
// overloads SerializeElements to read objects overloads this too.
template <class TYPE>
inline void AFXAPI DeleteLoadedElements(CArchive& ar, TYPE* pElements, int nCount, UINT nMark) {
  (void)ar, (void)pElements, (void)nCount, (void)nMark;
}

template <>
inline void AFXAPI DeleteLoadedElements<CObject*>(CArchive& ar, CObject** pElements, int nCount, UINT nMark) {
  ar.DeleteLoadedObjects(pElements, nCount, nMark);
}

template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  // The two types may differ: a CMap with CString keys and LPCTSTR arguments compares a CString
  // with a character pointer. If both are plain character pointers, == compares addresses, not
  // text.
  return *pElement1 == *pElement2;
}

template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key) {
  // The low four bits are dropped, as aligned pointers seldom differ there: 0x1230 gives 0x123.
  // Small integers therefore collide, 0 to 15 all giving 0. A key type that cannot be cast to an
  // integer needs its own HashKey.
  return ((UINT)(uintptr_t)key) >> 4;
}

// String keys hash by their characters, as the string maps do.
inline UINT AfxHashStringKey(LPCTSTR key) {
  // Each step multiplies by 33 and adds the character: "ab" gives 97, then 97 * 33 + 98 = 3299.
  // Characters above 127 count as negative, and overflow wraps. NULL and the empty string both
  // give 0.
  UINT nHash = 0;
  while (key && *key) nHash = (nHash << 5) + nHash + (UINT)(int)(signed char)*key++;
  return nHash;
}
// The general template would hash the address. These specialisations make equal text hash alike
// whether the key arrives as a pointer or as a CString, which a lookup needs to reach the right
// bucket.
template <>
inline UINT AFXAPI HashKey<LPCTSTR>(LPCTSTR key) { return AfxHashStringKey(key); }
template <>
inline UINT AFXAPI HashKey<LPTSTR>(LPTSTR key) { return AfxHashStringKey(key); }
template <>
inline UINT AFXAPI HashKey<const CString&>(const CString& key) { return AfxHashStringKey(key); }
template <>
inline UINT AFXAPI HashKey<CString>(CString key) { return AfxHashStringKey(key); }

/////////////////////////////////////////////////////////////////////////////
// CArray

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
  ~CArray() override { SetSize(0); }

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  int GetUpperBound() const { return m_nSize - 1; }

  // Elements below m_nSize are constructed and the rest of the buffer is raw memory; this method
  // keeps that true when it grows or shrinks. An nGrowBy of -1 leaves the stored step as it is.
  void SetSize(int nNewSize, int nGrowBy = -1) {
    if (nNewSize < 0) AfxThrowInvalidArgException();
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    // Size 0 gives the buffer back and sets the capacity to 0, while m_nGrowBy is kept. The
    // destructor relies on this branch to free the memory.
    if (nNewSize == 0) {
      if (m_pData != NULL) {
        DestructElements<TYPE>(m_pData, m_nSize);
        free(m_pData);
      }
      m_pData = NULL;
      m_nSize = m_nMaxSize = 0;
    } else if (nNewSize <= m_nMaxSize) {
      // Within the capacity nothing is reallocated, so element addresses hold. Shrinking to a size
      // above 0 destroys the tail but keeps the memory for later growth.
      if (nNewSize > m_nSize) ConstructElements<TYPE>(&m_pData[m_nSize], nNewSize - m_nSize);
      else if (m_nSize > nNewSize) DestructElements<TYPE>(&m_pData[nNewSize], m_nSize - nNewSize);
      m_nSize = nNewSize;
    } else {
      // With no step set, an eighth of the size is used, held between 4 and 1024: size 10 gives 4,
      // size 100 gives 12, size 10000 gives 1024. Adding one element to a full array of 100 thus
      // makes room for 112.
      int nStep = m_nGrowBy;
      if (nStep == 0) {
        nStep = m_nSize / 8;
        nStep = nStep < 4 ? 4 : (nStep > 1024 ? 1024 : nStep);
      }
      long long nNewMax = (long long)m_nMaxSize + nStep;
      if (nNewMax < nNewSize) nNewMax = nNewSize;
      // Worked out in 64 bits, so the sum cannot overflow before the test. The buffer may not
      // exceed 0x7FFFFFFF bytes, which also keeps the capacity within an int.
      if (nNewMax > 0x7FFFFFFF / (long long)sizeof(TYPE)) AfxThrowMemoryException();
      TYPE* pNewData = (TYPE*)malloc((size_t)nNewMax * sizeof(TYPE));
      if (pNewData == NULL) AfxThrowMemoryException();
      // Elements are moved one by one, not copied as bytes, because a type may depend on its
      // constructors. Each old element is destroyed right after its move, so the old buffer can be
      // released with free alone.
      for (int i = 0; i < m_nSize; ++i) {
        ::new ((void*)&pNewData[i]) TYPE(std::move(m_pData[i]));
        m_pData[i].~TYPE();
      }
      ConstructElements<TYPE>(&pNewData[m_nSize], nNewSize - m_nSize);
      free(m_pData);
      m_pData = pNewData;
      m_nSize = nNewSize;
      m_nMaxSize = (int)nNewMax;
    }
  }
  // Rebuilds the array in a new buffer by way of a temporary copy. SetSize(0) must come first, as
  // a size within the old capacity would keep the old buffer. Passing 0 also resets the stored
  // grow step.
  void FreeExtra() {
    if (m_nSize == m_nMaxSize) return;
    CArray tmp;
    tmp.Copy(*this);
    SetSize(0);
    SetSize(tmp.m_nSize, 0);
    CopyElements<TYPE>(m_pData, tmp.m_pData, tmp.m_nSize);
  }
  void RemoveAll() { SetSize(0, -1); }

  // Neither this nor the accessors below check the index; the caller keeps it between 0 and
  // GetUpperBound().
  TYPE GetAt(int nIndex) const { return m_pData[nIndex]; }
  void SetAt(int nIndex, ARG_TYPE newElement) { m_pData[nIndex] = newElement; }
  TYPE& ElementAt(int nIndex) { return m_pData[nIndex]; }
  const TYPE& ElementAt(int nIndex) const { return m_pData[nIndex]; }
  // NULL while the array has no buffer. The pointer goes stale as soon as SetSize reallocates,
  // which Add, SetAtGrow, InsertAt and Append can all cause.
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  void SetAtGrow(int nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) AfxThrowInvalidArgException();
    TYPE element(newElement);  // the argument may be an element of this array
    // A gap is filled with default elements: SetAtGrow(5, x) on an array of 2 makes the size 6 and
    // leaves 2, 3 and 4 at their defaults.
    if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
    m_pData[nIndex] = std::move(element);
  }
  int Add(ARG_TYPE newElement) {
    int nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  int Append(const CArray& src) {
    // When the array is appended to itself, SetSize would change src.m_nSize as well, and the copy
    // would then take the wrong count. A separate copy keeps the source fixed.
    if (this == &src) {
      CArray copy;
      copy.Copy(src);
      return Append(copy);
    }
    int nOldSize = m_nSize;
    SetSize(m_nSize + src.m_nSize);
    CopyElements<TYPE>(m_pData + nOldSize, src.m_pData, src.m_nSize);
    return nOldSize;
  }
  void Copy(const CArray& src) {
    if (this == &src) return;
    SetSize(src.m_nSize);
    CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
  }

  const TYPE& operator[](int nIndex) const { return m_pData[nIndex]; }
  TYPE& operator[](int nIndex) { return m_pData[nIndex]; }

  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
    if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
    if (nCount == 0) return;
    // Copied before the array changes, since the argument may refer to an element that is about to
    // move or be reallocated.
    TYPE element(newElement);
    if (nIndex >= m_nSize) {
      // Past the end there is nothing to shift: InsertAt(5, x, 2) on an array of 3 makes the size
      // 7, with 3 and 4 at their defaults.
      SetSize(nIndex + nCount, -1);
    } else {
      int nOldSize = m_nSize;
      SetSize(m_nSize + nCount, -1);
      // Runs from the back, because the ranges may overlap and a forward run would overwrite
      // elements not yet moved. The moved-from slots are assigned the new element below.
      for (int i = nOldSize - 1; i >= nIndex; --i) m_pData[i + nCount] = std::move(m_pData[i]);
    }
    for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
  }
  void RemoveAt(int nIndex, int nCount = 1) {
    if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
    for (int i = nIndex; i + nCount < m_nSize; ++i) m_pData[i] = std::move(m_pData[i + nCount]);
    // The later elements have closed the gap, so the last nCount slots are surplus. Removing 2 at
    // index 1 from a b c d moves d to index 1, destroys slots 2 and 3 and leaves a d. The buffer
    // is kept, even when the array becomes empty.
    DestructElements<TYPE>(&m_pData[m_nSize - nCount], nCount);
    m_nSize -= nCount;
  }
  void InsertAt(int nStartIndex, CArray* pNewArray) {
    if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
    if (pNewArray->GetSize() == 0) return;
    // The copy allows pNewArray to be this same array. The gap is first opened with copies of
    // element 0, then the loop gives the slots their real values.
    CArray copy;
    copy.Copy(*pNewArray);
    InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
    for (int i = 0; i < copy.GetSize(); ++i) m_pData[nStartIndex + i] = copy.m_pData[i];
  }

  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD)m_nSize);
      SerializeElements<TYPE>(ar, m_pData, m_nSize);
    } else {
      // Grown in pieces: a count larger than the data costs no more than the data. What a
      // failed load read is held by nobody else: it is freed.
      DWORD nCount = ar.ReadCount();
      // Done after the count is read, so if that read throws, the old contents are still there.
      SetSize(0);
      UINT nMark = ar.GetLoadMark();
      try {
        for (DWORD nDone = 0; nDone < nCount;) {
          DWORD nPiece = nCount - nDone < 4096 ? nCount - nDone : 4096;
          if ((unsigned long long)nDone + nPiece > 0x7FFFFFFFu) AfxThrowMemoryException();
          // With a count of 10000 the pieces are 4096, 4096 and 1808. New slots hold default
          // values until read, so after a failure the cleanup finds NULL in the object pointers
          // that were not reached.
          SetSize((int)(nDone + nPiece));
          SerializeElements<TYPE>(ar, m_pData + nDone, (int)nPiece);
          nDone += nPiece;
        }
      } catch (...) {
        DeleteLoadedElements<TYPE>(ar, m_pData, m_nSize, nMark);
        SetSize(0);
        throw;
      }
    }
  }

 protected:
  TYPE* m_pData;
  int m_nSize;
  // Elements that fit in m_pData; at least m_nSize.
  int m_nMaxSize;
  // Elements to add when the buffer grows; 0 lets SetSize choose from the current size.
  int m_nGrowBy;
};

/////////////////////////////////////////////////////////////////////////////
// CList

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  // Nodes live inside CPlex blocks and are not freed singly. A POSITION is the address of such a
  // node, so it stays good while other elements come and go, until its own element is removed.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(int nBlockSize = 10)
      : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pNodeFree(NULL), m_pBlocks(NULL),
        m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  ~CList() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The list must not be empty: the head and tail pointers are NULL then, and these accessors do
  // not test for it.
  TYPE& GetHead() { return m_pNodeHead->data; }
  const TYPE& GetHead() const { return m_pNodeHead->data; }
  TYPE& GetTail() { return m_pNodeTail->data; }
  const TYPE& GetTail() const { return m_pNodeTail->data; }

  TYPE RemoveHead() {
    if (m_pNodeHead == NULL) AfxThrowInvalidArgException();
    CNode* pOldNode = m_pNodeHead;
    // The value is copied out first, because FreeNode destroys the one in the node and may release
    // the whole block.
    TYPE returnValue = pOldNode->data;
    m_pNodeHead = pOldNode->pNext;
    if (m_pNodeHead != NULL) m_pNodeHead->pPrev = NULL;
    else m_pNodeTail = NULL;
    FreeNode(pOldNode);
    return returnValue;
  }
  TYPE RemoveTail() {
    if (m_pNodeTail == NULL) AfxThrowInvalidArgException();
    CNode* pOldNode = m_pNodeTail;
    TYPE returnValue = pOldNode->data;
    m_pNodeTail = pOldNode->pPrev;
    if (m_pNodeTail != NULL) m_pNodeTail->pNext = NULL;
    else m_pNodeHead = NULL;
    FreeNode(pOldNode);
    return returnValue;
  }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(NULL, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(NULL, newElement); }
  void AddHead(CList* pNewList) {
    // Working from a copy allows pNewList to be this list. The copy is walked from tail to head,
    // which keeps its order: adding 3 4 at the head of 1 2 gives 3 4 1 2.
    CList copy;
    copy.AddTail(pNewList);
    POSITION pos = copy.GetTailPosition();
    while (pos != NULL) AddHead(copy.GetPrev(pos));
  }
  void AddTail(CList* pNewList) {
    // The count is taken beforehand so that a list added to itself stops: 1 2 becomes 1 2 1 2
    // instead of growing without end.
    int n = pNewList->GetCount();
    POSITION pos = pNewList->GetHeadPosition();
    for (int i = 0; i < n && pos != NULL; ++i) AddTail(pNewList->GetNext(pos));
  }
  // Destroys the data node by node, then frees the blocks together. Nodes on the free list hold no
  // live data and need no destructor call. Every POSITION into the list is invalid afterwards.
  void RemoveAll() {
    for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) DestructElements<TYPE>(&pNode->data, 1);
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = m_pNodeFree = NULL;
    if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
    m_pBlocks = NULL;
  }

  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  // Moves the position on before returning the element it named, and sets it to NULL after the
  // last one. The position passed in must not be NULL. As it already names the next node, the
  // element just returned can be removed during a walk.
  TYPE& GetNext(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  TYPE& GetAt(POSITION position) { return ((CNode*)position)->data; }
  const TYPE& GetAt(POSITION position) const { return ((CNode*)position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { ((CNode*)pos)->data = newElement; }
  void RemoveAt(POSITION position) {
    // The position must name an element of this list; NULL is not accepted. At either end there is
    // no neighbour to relink, so the head or tail pointer is changed instead.
    CNode* pOldNode = (CNode*)position;
    if (pOldNode == m_pNodeHead) m_pNodeHead = pOldNode->pNext;
    else pOldNode->pPrev->pNext = pOldNode->pNext;
    if (pOldNode == m_pNodeTail) m_pNodeTail = pOldNode->pPrev;
    else pOldNode->pNext->pPrev = pOldNode->pPrev;
    FreeNode(pOldNode);
  }

  // NULL position: at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    // Taken before any link changes: the argument may refer into this list, and a copy that throws
    // leaves the list as it was.
    TYPE element(newElement);
    CNode* pOldNode = (CNode*)position;
    if (pOldNode == NULL) {
      CNode* pNewNode = NewNode(NULL, m_pNodeHead);
      pNewNode->data = std::move(element);
      if (m_pNodeHead != NULL) m_pNodeHead->pPrev = pNewNode;
      else m_pNodeTail = pNewNode;
      m_pNodeHead = pNewNode;
      return (POSITION)pNewNode;
    }
    // NewNode sets the new node's own links; the neighbours are joined to it here. pOldNode->pPrev
    // is changed last because the line before still needs the old neighbour.
    CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
    pNewNode->data = std::move(element);
    if (pOldNode->pPrev != NULL) pOldNode->pPrev->pNext = pNewNode;
    else m_pNodeHead = pNewNode;
    pOldNode->pPrev = pNewNode;
    return (POSITION)pNewNode;
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    TYPE element(newElement);
    CNode* pOldNode = (CNode*)position;
    if (pOldNode == NULL) {
      CNode* pNewNode = NewNode(m_pNodeTail, NULL);
      pNewNode->data = std::move(element);
      if (m_pNodeTail != NULL) m_pNodeTail->pNext = pNewNode;
      else m_pNodeHead = pNewNode;
      m_pNodeTail = pNewNode;
      return (POSITION)pNewNode;
    }
    CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
    pNewNode->data = std::move(element);
    if (pOldNode->pNext != NULL) pOldNode->pNext->pPrev = pNewNode;
    else m_pNodeTail = pNewNode;
    pOldNode->pNext = pNewNode;
    return (POSITION)pNewNode;
  }

  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const {
    CNode* pNode = (CNode*)startAfter;
    // The search begins after startAfter, so passing the last result back finds the next match;
    // NULL begins at the head.
    pNode = pNode == NULL ? m_pNodeHead : pNode->pNext;
    for (; pNode != NULL; pNode = pNode->pNext)
      if (CompareElements<TYPE>(&pNode->data, &searchValue)) return (POSITION)pNode;
    return NULL;
  }
  POSITION FindIndex(int nIndex) const {
    // An index out of range gives NULL. Otherwise the list is walked from the head, so the cost
    // grows with the index.
    if (nIndex < 0 || nIndex >= m_nCount) return NULL;
    CNode* pNode = m_pNodeHead;
    while (nIndex--) pNode = pNode->pNext;
    return (POSITION)pNode;
  }

  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD)m_nCount);
      for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext)
        SerializeElements<TYPE>(ar, &pNode->data, 1);
    } else {
      // What a failed load added is taken off again and freed.
      DWORD nNewCount = ar.ReadCount();
      // Loading appends to what the list already holds. The old count marks where the new elements
      // begin, and the cleanup removes from the tail until it is reached again.
      int nOld = m_nCount;
      UINT nMark = ar.GetLoadMark();
      try {
        while (nNewCount--) {
          TYPE newData{};
          SerializeElements<TYPE>(ar, &newData, 1);
          AddTail(newData);
        }
      } catch (...) {
        while (m_nCount > nOld) {
          TYPE data = RemoveTail();
          DeleteLoadedElements<TYPE>(ar, &data, 1, nMark);
        }
        throw;
      }
    }
  }

 protected:
  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  int m_nCount;
  CNode* m_pNodeFree;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  // Takes a node from the free list, making a new block when that is empty, and counts it. The
  // caller must still link its neighbours to it.
  CNode* NewNode(CNode* pPrev, CNode* pNext) {
    if (m_pNodeFree == NULL) {
      CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CNode));
      // Runs from the last node to the first, so the free list hands nodes out in rising address
      // order. The constructor keeps m_nBlockSize above 0, which this relies on.
      CNode* pNode = (CNode*)pNewBlock->data() + m_nBlockSize - 1;
      for (int i = m_nBlockSize - 1; i >= 0; i--, pNode--) {
        pNode->pNext = m_pNodeFree;
        m_pNodeFree = pNode;
      }
    }
    CNode* pNode = m_pNodeFree;
    m_pNodeFree = m_pNodeFree->pNext;
    pNode->pPrev = pPrev;
    pNode->pNext = pNext;
    m_nCount++;
    ConstructElements<TYPE>(&pNode->data, 1);
    return pNode;
  }
  // The node must be unlinked first. When the count reaches 0, RemoveAll walks the list and would
  // destroy the data a second time if the node were still in it. That call also gives the blocks
  // back.
  void FreeNode(CNode* pNode) {
    DestructElements<TYPE>(&pNode->data, 1);
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    m_nCount--;
    if (m_nCount == 0) RemoveAll();
  }
};

/////////////////////////////////////////////////////////////////////////////
// CMap

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  struct CAssoc {
    CAssoc* pNext;
    // The full hash, not the bucket number, so the entry can be placed again when the table size
    // changes without hashing its key anew.
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

 public:
  explicit CMap(int nBlockSize = 10)
      : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
        m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  ~CMap() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // Leaves rValue untouched when the key is missing and, unlike operator[], adds no entry.
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (pAssoc == NULL) return FALSE;
    rValue = pAssoc->value;
    return TRUE;
  }
  // Adds a default value for a missing key, so even reading through it can enlarge the map. The
  // returned reference holds until the entry is removed, as entries do not move.
  VALUE& operator[](ARG_KEY key) {
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (pAssoc == NULL) {
      // The table is made at the first insertion. It gets the size GetAssocAt already used, so
      // nHash is still the right bucket.
      if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
      pAssoc = NewAssoc();
      pAssoc->nHashValue = HashKey<ARG_KEY>(key);
      pAssoc->key = key;
      pAssoc->pNext = m_pHashTable[nHash];
      m_pHashTable[nHash] = pAssoc;
    }
    return pAssoc->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key) {
    if (m_pHashTable == NULL) return FALSE;
    // Points at the link that leads to the current entry, be it the bucket slot or the previous
    // entry's pNext, so the first entry in a chain needs no special case.
    CAssoc** ppAssocPrev = &m_pHashTable[HashKey<ARG_KEY>(key) % m_nHashTableSize];
    for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
      if (CompareElements(&pAssoc->key, &key)) {
        *ppAssocPrev = pAssoc->pNext;
        FreeAssoc(pAssoc);
        return TRUE;
      }
      ppAssocPrev = &pAssoc->pNext;
    }
    return FALSE;
  }
  void RemoveAll() {
    if (m_pHashTable != NULL) {
      for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
        for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
          DestructElements<VALUE>(&pAssoc->value, 1);
          DestructElements<KEY>(&pAssoc->key, 1);
        }
      }
    }
    // The table size is kept, so the next insertion makes a table of the same size.
    delete[] m_pHashTable;
    m_pHashTable = NULL;
    m_nCount = 0;
    m_pFreeList = NULL;
    if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
    m_pBlocks = NULL;
  }

  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  // Returns the entry at the position and moves on to the following one. A NULL position leaves
  // rKey and rValue untouched. The order is that of the buckets, not of insertion.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* pAssocRet = (CAssoc*)rNextPosition;
    if (pAssocRet == NULL || m_pHashTable == NULL) {
      rNextPosition = NULL;
      return;
    }
    if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
      // The start marker is not an entry, so the first filled bucket is looked up here.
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
      // At the end of a chain the search goes on in the next bucket. With 17 buckets, a hash of 35
      // lies in bucket 1, so it continues at 2.
      for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
        if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
    }
    rNextPosition = (POSITION)pAssocNext;
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
  }

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // A map that already has entries keeps them. With bAllocNow FALSE and no table yet, just the
  // size is noted and the first insertion allocates.
  void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE) {
    if (nHashSize == 0) nHashSize = 17;
    CAssoc** pOld = m_pHashTable;
    UINT nOldSize = m_nHashTableSize;
    m_pHashTable = NULL;
    m_nHashTableSize = nHashSize;
    if (bAllocNow || pOld != NULL) {
      m_pHashTable = new (std::nothrow) CAssoc*[nHashSize];
      if (m_pHashTable == NULL) AfxThrowMemoryException();
      memset(m_pHashTable, 0, sizeof(CAssoc*) * nHashSize);
    }
    if (pOld != NULL) {
      for (UINT n = 0; n < nOldSize; ++n) {
        for (CAssoc* pAssoc = pOld[n]; pAssoc != NULL;) {
          // Saved before pNext is overwritten. Entries are relinked, not copied, so references to
          // their values stay good: a hash of 35 moves from bucket 1 of 17 to bucket 35 of 101.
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

  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD)m_nCount);
      // An empty map may have no table to walk.
      if (m_nCount == 0) return;
      for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {
        for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
          SerializeElements<KEY>(ar, &pAssoc->key, 1);
          SerializeElements<VALUE>(ar, &pAssoc->value, 1);
        }
      }
    } else {
      // What a failed load entered is taken out again and freed.
      DWORD nNewCount = ar.ReadCount();
      UINT nMark = ar.GetLoadMark();
      CList<KEY, const KEY&> added;
      try {
        while (nNewCount--) {
          KEY newKey{};
          VALUE newValue{};
          SerializeElements<KEY>(ar, &newKey, 1);
          SerializeElements<VALUE>(ar, &newValue, 1);
          // Listed before SetAt, so the cleanup knows the key even if SetAt throws halfway.
          added.AddTail(newKey);
          SetAt(newKey, newValue);
        }
      } catch (...) {
        while (!added.IsEmpty()) {
          KEY key = added.RemoveHead();
          UINT nHash;
          CAssoc* pAssoc = GetAssocAt(key, nHash);
          // A key that occurred twice in the data is listed twice and is already gone at its
          // second turn.
          if (pAssoc == NULL) continue;
          // Copied first, since RemoveKey destroys the value in the map while DeleteLoadedElements
          // still needs it.
          VALUE value = pAssoc->value;
          RemoveKey(key);
          DeleteLoadedElements<KEY>(ar, &key, 1, nMark);
          DeleteLoadedElements<VALUE>(ar, &value, 1, nMark);
        }
        throw;
      }
    }
  }

 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc() {
    if (m_pFreeList == NULL) {
      CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
      CAssoc* pAssoc = (CAssoc*)newBlock->data() + m_nBlockSize - 1;
      for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {
        pAssoc->pNext = m_pFreeList;
        m_pFreeList = pAssoc;
      }
    }
    CAssoc* pAssoc = m_pFreeList;
    m_pFreeList = m_pFreeList->pNext;
    m_nCount++;
    ConstructElements<KEY>(&pAssoc->key, 1);
    ConstructElements<VALUE>(&pAssoc->value, 1);
    return pAssoc;
  }
  // The entry must already be out of its chain, because RemoveAll, called when the last one goes,
  // destroys whatever the chains still hold.
  void FreeAssoc(CAssoc* pAssoc) {
    DestructElements<VALUE>(&pAssoc->value, 1);
    DestructElements<KEY>(&pAssoc->key, 1);
    pAssoc->pNext = m_pFreeList;
    m_pFreeList = pAssoc;
    m_nCount--;
    if (m_nCount == 0) RemoveAll();
  }
  CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const {
    // Set even when the key or the table is missing, because operator[] uses it to place the new
    // entry.
    nHash = HashKey<ARG_KEY>(key) % m_nHashTableSize;
    if (m_pHashTable == NULL) return NULL;
    for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext)
      if (CompareElements(&pAssoc->key, &key)) return pAssoc;
    return NULL;
  }
};

/////////////////////////////////////////////////////////////////////////////
// Typed pointer wrappers over CPtrArray/CObArray, CPtrList/CObList and the pointer maps.

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(int nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  // Reinterprets the stored slot itself, so writing through the reference changes the array. TYPE
  // must be a pointer of the same size, and converting it to the base's element type must not
  // change the address.
  TYPE& ElementAt(int nIndex) { return (TYPE&)BASE_CLASS::ElementAt(nIndex); }
  // No cast on the way in: the compiler rejects a pointer that the base class cannot take.
  void SetAt(int nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
  void SetAtGrow(int nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
  int Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  int Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
  void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
  void InsertAt(int nIndex, TYPE newElement, int nCount = 1) { BASE_CLASS::InsertAt(nIndex, newElement, nCount); }
  void InsertAt(int nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }
  TYPE operator[](int nIndex) const { return (TYPE)BASE_CLASS::operator[](nIndex); }
  TYPE& operator[](int nIndex) { return (TYPE&)BASE_CLASS::operator[](nIndex); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  explicit CTypedPtrList(int nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  // The reference names the slot in the node, so assigning to it replaces the stored pointer. The
  // const form returns the pointer by value instead.
  TYPE& GetHead() { return (TYPE&)BASE_CLASS::GetHead(); }
  TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
  TYPE& GetTail() { return (TYPE&)BASE_CLASS::GetTail(); }
  TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
  void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
  void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
  TYPE& GetNext(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetNext(rPosition); }
  TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
  TYPE& GetPrev(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetPrev(rPosition); }
  TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
  TYPE& GetAt(POSITION position) { return (TYPE&)BASE_CLASS::GetAt(position); }
  TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
  POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
  POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  explicit CTypedPtrMap(int nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE& rValue) const {
    // The base class writes straight into the caller's variable through this cast, so VALUE must
    // have the size and form of BASE_VALUE. The base must supply the BASE_ types, which CMap does
    // not.
    return BASE_CLASS::Lookup(key, (typename BASE_CLASS::BASE_VALUE&)rValue);
  }
  VALUE& operator[](typename BASE_CLASS::BASE_ARG_KEY key) { return (VALUE&)BASE_CLASS::operator[](key); }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    // Key and value are both filled in place through the casts, so the size rule for VALUE holds
    // for KEY too.
    BASE_CLASS::GetNextAssoc(rPosition, (typename BASE_CLASS::BASE_KEY&)rKey,
                             (typename BASE_CLASS::BASE_VALUE&)rValue);
  }
};
