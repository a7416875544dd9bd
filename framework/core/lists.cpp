// Doubly linked lists of the framework's basic types.
// Generated with gencoll.py from one template; edit the template, not the copies.
#include "afxcoll.h"

#include "collimpl.h"

// Keeps three doubly linked lists built on the same code, for raw pointers, object pointers and
// strings. Nodes are cut from CPlex blocks: NewNode takes one from the free list, making a new
// block when that is empty, and FreeNode puts it back. NewNode sets only the new node's own links,
// so the adding methods then join the neighbours, the head and the tail to it. The removing
// methods unlink a node before FreeNode sees it, and the blocks are released together when the
// count falls to zero. A POSITION is the address of a node, which does not move while it is in the
// list.
IMPLEMENT_DYNAMIC(CPtrList, CObject)

CPtrList::CPtrList(int nBlockSize)
    : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pNodeFree(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CPtrList::~CPtrList() { RemoveAll(); }

void CPtrList::RemoveAll() {
  // Only linked nodes are visited; those on the free list have no constructed data.
  for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) afxcoll::Destroy(&pNode->data);
  m_nCount = 0;
  // The free list is dropped as well, since its nodes lie in the blocks released next.
  m_pNodeHead = m_pNodeTail = m_pNodeFree = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// Returns a node that is counted but not yet reachable from the list. Its data is already
// constructed, so the caller can assign to it.
CPtrList::CNode* CPtrList::NewNode(CNode* pPrev, CNode* pNext) {
  if (m_pNodeFree == NULL) {
    // A new block, its nodes chained into the free list.
    CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CNode));
    CNode* pNode = (CNode*)pNewBlock->data();
    // Chaining runs from the last node to the first, so nodes are handed out in rising address
    // order: with a block size of 10, node 9 goes in first and node 0 ends up at the head of the
    // free list.
    pNode += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pNode--) {
      pNode->pNext = m_pNodeFree;
      m_pNodeFree = pNode;
    }
  }
  CNode* pNode = m_pNodeFree;
  // The free list moves on before pNext is reused as a list link.
  m_pNodeFree = m_pNodeFree->pNext;
  pNode->pPrev = pPrev;
  pNode->pNext = pNext;
  m_nCount++;
  afxcoll::Construct(&pNode->data);
  return pNode;
}

// The caller must have unlinked the node and updated the head and tail. When the last node goes,
// RemoveAll walks from m_pNodeHead, and a head still pointing here would have its data destroyed
// twice.
void CPtrList::FreeNode(CNode* pNode) {
  afxcoll::Destroy(&pNode->data);
  pNode->pNext = m_pNodeFree;
  m_pNodeFree = pNode;
  m_nCount--;
  // The last element gone: the blocks go too.
  if (m_nCount == 0) RemoveAll();
}

POSITION CPtrList::AddHead(void* newElement) {
  void* element(newElement);
  // The old head becomes the new node's successor. In an empty list it is NULL, and the new node
  // becomes the tail too.
  CNode* pNewNode = NewNode(NULL, m_pNodeHead);
  pNewNode->data = element;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  m_pNodeHead = pNewNode;
  return (POSITION)pNewNode;
}

POSITION CPtrList::AddTail(void* newElement) {
  void* element(newElement);
  CNode* pNewNode = NewNode(m_pNodeTail, NULL);
  pNewNode->data = element;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  m_pNodeTail = pNewNode;
  return (POSITION)pNewNode;
}

void CPtrList::AddHead(CPtrList* pNewList) {
  if (pNewList == NULL) AfxThrowInvalidArgException();
  // From the tail backwards, so the order is kept; a list added to itself is copied first.
  CPtrList copy;
  // Without the copy, the backward walk over the list itself would run into the nodes it has just
  // put in front and never end.
  if (pNewList == this) {
    copy.AddTail(pNewList);
    pNewList = &copy;
  }
  // Adding 3, 4 to a list of 1, 2 puts 4 in front and then 3, which gives 3, 4, 1, 2.
  POSITION pos = pNewList->GetTailPosition();
  while (pos != NULL) AddHead(pNewList->GetPrev(pos));
}

void CPtrList::AddTail(CPtrList* pNewList) {
  if (pNewList == NULL) AfxThrowInvalidArgException();
  // The count is fixed before the loop, so a list added to itself comes to an end: 1, 2 becomes 1,
  // 2, 1, 2, although the walk could go on into the new nodes.
  int n = pNewList->GetCount();
  POSITION pos = pNewList->GetHeadPosition();
  for (int i = 0; i < n && pos != NULL; ++i) AddTail(pNewList->GetNext(pos));
}

void* CPtrList::RemoveHead() {
  if (m_pNodeHead == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeHead;
  // Read before FreeNode, which destroys the data and, for the last node, releases the memory it
  // lies in.
  void* returnValue = pOldNode->data;
  m_pNodeHead = pOldNode->pNext;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = NULL;
  else
    m_pNodeTail = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

void* CPtrList::RemoveTail() {
  if (m_pNodeTail == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeTail;
  void* returnValue = pOldNode->data;
  // With a single node pPrev is NULL, so the head is cleared as well and FreeNode finds an empty
  // list.
  m_pNodeTail = pOldNode->pPrev;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = NULL;
  else
    m_pNodeHead = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

// The position is not checked: it must be that of a node still in this list.
void CPtrList::SetAt(POSITION pos, void* newElement) { ((CNode*)pos)->data = newElement; }

POSITION CPtrList::InsertBefore(POSITION position, void* newElement) {
  // A NULL position means the very start of the list.
  if (position == NULL) return AddHead(newElement);
  void* element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
  pNewNode->data = element;
  // This needs the old predecessor, so it has to run before pPrev is pointed at the new node.
  if (pOldNode->pPrev != NULL)
    pOldNode->pPrev->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  pOldNode->pPrev = pNewNode;
  return (POSITION)pNewNode;
}

POSITION CPtrList::InsertAfter(POSITION position, void* newElement) {
  // A NULL position means the very end of the list.
  if (position == NULL) return AddTail(newElement);
  void* element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
  pNewNode->data = element;
  if (pOldNode->pNext != NULL)
    pOldNode->pNext->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  // Set last, because the steps above still need the old successor.
  pOldNode->pNext = pNewNode;
  return (POSITION)pNewNode;
}

void CPtrList::RemoveAt(POSITION position) {
  CNode* pOldNode = (CNode*)position;
  if (pOldNode == NULL) AfxThrowInvalidArgException();
  // The two ends are tested separately, so a single node takes the first branch of both tests and
  // leaves head and tail NULL. The position is invalid afterwards, as the node may be reused or
  // released.
  if (pOldNode == m_pNodeHead)
    m_pNodeHead = pOldNode->pNext;
  else
    pOldNode->pPrev->pNext = pOldNode->pNext;
  if (pOldNode == m_pNodeTail)
    m_pNodeTail = pOldNode->pPrev;
  else
    pOldNode->pNext->pPrev = pOldNode->pPrev;
  FreeNode(pOldNode);
}

POSITION CPtrList::FindIndex(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return NULL;
  // Index 0 is the head and the walk takes nIndex steps, so index 2 follows pNext twice.
  CNode* pNode = m_pNodeHead;
  while (nIndex--) pNode = pNode->pNext;
  return (POSITION)pNode;
}

POSITION CPtrList::Find(void* searchValue, POSITION startAfter) const {
  CNode* pNode = (CNode*)startAfter;
  // The node at startAfter is itself skipped, so passing the last result back in finds the next
  // match.
  pNode = pNode == NULL ? m_pNodeHead : pNode->pNext;
  for (; pNode != NULL; pNode = pNode->pNext)
    if (pNode->data == searchValue) return (POSITION)pNode;
  return NULL;
}

// Unlike the pointer list above, this list can be stored and loaded through an archive; the 0 is
// its schema number.
IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::CObList(int nBlockSize)
    : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pNodeFree(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CObList::~CObList() { RemoveAll(); }

void CObList::RemoveAll() {
  for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) afxcoll::Destroy(&pNode->data);
  m_nCount = 0;
  m_pNodeHead = m_pNodeTail = m_pNodeFree = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

// One CPlex allocation serves m_nBlockSize nodes. With a size of 10, the nine additions after it
// need no allocation, unless the list is emptied in between.
CObList::CNode* CObList::NewNode(CNode* pPrev, CNode* pNext) {
  if (m_pNodeFree == NULL) {
    // A new block, its nodes chained into the free list.
    CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CNode));
    CNode* pNode = (CNode*)pNewBlock->data();
    pNode += m_nBlockSize - 1;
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
  afxcoll::Construct(&pNode->data);
  return pNode;
}

void CObList::FreeNode(CNode* pNode) {
  afxcoll::Destroy(&pNode->data);
  pNode->pNext = m_pNodeFree;
  m_pNodeFree = pNode;
  m_nCount--;
  // The last element gone: the blocks go too.
  if (m_nCount == 0) RemoveAll();
}

POSITION CObList::AddHead(CObject* newElement) {
  CObject* element(newElement);
  CNode* pNewNode = NewNode(NULL, m_pNodeHead);
  pNewNode->data = element;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  m_pNodeHead = pNewNode;
  return (POSITION)pNewNode;
}

POSITION CObList::AddTail(CObject* newElement) {
  CObject* element(newElement);
  CNode* pNewNode = NewNode(m_pNodeTail, NULL);
  pNewNode->data = element;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  m_pNodeTail = pNewNode;
  return (POSITION)pNewNode;
}

// Only the pointers are copied, so afterwards both lists refer to the same objects.
void CObList::AddHead(CObList* pNewList) {
  if (pNewList == NULL) AfxThrowInvalidArgException();
  // From the tail backwards, so the order is kept; a list added to itself is copied first.
  CObList copy;
  if (pNewList == this) {
    copy.AddTail(pNewList);
    pNewList = &copy;
  }
  POSITION pos = pNewList->GetTailPosition();
  while (pos != NULL) AddHead(pNewList->GetPrev(pos));
}

void CObList::AddTail(CObList* pNewList) {
  if (pNewList == NULL) AfxThrowInvalidArgException();
  int n = pNewList->GetCount();
  POSITION pos = pNewList->GetHeadPosition();
  for (int i = 0; i < n && pos != NULL; ++i) AddTail(pNewList->GetNext(pos));
}

CObject* CObList::RemoveHead() {
  if (m_pNodeHead == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeHead;
  // The pointer is saved first and returned after its node is gone; the object itself has to
  // outlive the removal.
  CObject* returnValue = pOldNode->data;
  m_pNodeHead = pOldNode->pNext;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = NULL;
  else
    m_pNodeTail = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

CObject* CObList::RemoveTail() {
  if (m_pNodeTail == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeTail;
  CObject* returnValue = pOldNode->data;
  m_pNodeTail = pOldNode->pPrev;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = NULL;
  else
    m_pNodeHead = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

void CObList::SetAt(POSITION pos, CObject* newElement) { ((CNode*)pos)->data = newElement; }

POSITION CObList::InsertBefore(POSITION position, CObject* newElement) {
  if (position == NULL) return AddHead(newElement);
  CObject* element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
  pNewNode->data = element;
  if (pOldNode->pPrev != NULL)
    pOldNode->pPrev->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  pOldNode->pPrev = pNewNode;
  return (POSITION)pNewNode;
}

POSITION CObList::InsertAfter(POSITION position, CObject* newElement) {
  if (position == NULL) return AddTail(newElement);
  CObject* element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
  pNewNode->data = element;
  if (pOldNode->pNext != NULL)
    pOldNode->pNext->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  pOldNode->pNext = pNewNode;
  return (POSITION)pNewNode;
}

void CObList::RemoveAt(POSITION position) {
  CNode* pOldNode = (CNode*)position;
  if (pOldNode == NULL) AfxThrowInvalidArgException();
  if (pOldNode == m_pNodeHead)
    m_pNodeHead = pOldNode->pNext;
  else
    pOldNode->pPrev->pNext = pOldNode->pNext;
  // Runs after the head has been dealt with, and uses only the node's own links, which are still
  // intact until FreeNode overwrites pNext.
  if (pOldNode == m_pNodeTail)
    m_pNodeTail = pOldNode->pPrev;
  else
    pOldNode->pNext->pPrev = pOldNode->pPrev;
  FreeNode(pOldNode);
}

POSITION CObList::FindIndex(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return NULL;
  CNode* pNode = m_pNodeHead;
  while (nIndex--) pNode = pNode->pNext;
  return (POSITION)pNode;
}

// Compares addresses, so it finds this very object and not another with equal contents.
POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const {
  CNode* pNode = (CNode*)startAfter;
  pNode = pNode == NULL ? m_pNodeHead : pNode->pNext;
  for (; pNode != NULL; pNode = pNode->pNext)
    if (pNode->data == searchValue) return (POSITION)pNode;
  return NULL;
}

// The archive holds the count and then the elements from head to tail. Loading does not clear the
// list first, so the elements read are added after those already there.
void CObList::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nCount);
    for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) ar << pNode->data;
  } else {
    DWORD nNewCount = ar.ReadCount();
    while (nNewCount--) {
      CObject* newData = NULL;
      ar >> newData;
      // Appending in the order of reading restores the stored order.
      AddTail(newData);
    }
  }
}

IMPLEMENT_SERIAL(CStringList, CObject, 0)

CStringList::CStringList(int nBlockSize)
    : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pNodeFree(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CStringList::~CStringList() { RemoveAll(); }

void CStringList::RemoveAll() {
  // Each linked node holds a live CString, which has to be destroyed here because releasing a
  // block frees plain memory and runs no destructors.
  for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) afxcoll::Destroy(&pNode->data);
  m_nCount = 0;
  m_pNodeHead = m_pNodeTail = m_pNodeFree = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}

CStringList::CNode* CStringList::NewNode(CNode* pPrev, CNode* pNext) {
  if (m_pNodeFree == NULL) {
    // A new block, its nodes chained into the free list.
    CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CNode));
    CNode* pNode = (CNode*)pNewBlock->data();
    pNode += m_nBlockSize - 1;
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
  // The memory is fresh from a block or left over from a destroyed string, so a CString must be
  // constructed in it before the caller assigns one.
  afxcoll::Construct(&pNode->data);
  return pNode;
}

void CStringList::FreeNode(CNode* pNode) {
  // Ends the life of the string at once, so a node waiting on the free list holds no text.
  afxcoll::Destroy(&pNode->data);
  pNode->pNext = m_pNodeFree;
  m_pNodeFree = pNode;
  m_nCount--;
  // The last element gone: the blocks go too.
  if (m_nCount == 0) RemoveAll();
}

POSITION CStringList::AddHead(LPCTSTR newElement) {
  // The string is made before a node is taken, so if that throws, the list and its count are
  // unchanged.
  CString element(newElement);
  CNode* pNewNode = NewNode(NULL, m_pNodeHead);
  pNewNode->data = element;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  m_pNodeHead = pNewNode;
  return (POSITION)pNewNode;
}

POSITION CStringList::AddTail(LPCTSTR newElement) {
  CString element(newElement);
  CNode* pNewNode = NewNode(m_pNodeTail, NULL);
  pNewNode->data = element;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  m_pNodeTail = pNewNode;
  return (POSITION)pNewNode;
}

void CStringList::AddHead(CStringList* pNewList) {
  if (pNewList == NULL) AfxThrowInvalidArgException();
  // From the tail backwards, so the order is kept; a list added to itself is copied first.
  CStringList copy;
  if (pNewList == this) {
    copy.AddTail(pNewList);
    pNewList = &copy;
  }
  POSITION pos = pNewList->GetTailPosition();
  while (pos != NULL) AddHead(pNewList->GetPrev(pos));
}

void CStringList::AddTail(CStringList* pNewList) {
  if (pNewList == NULL) AfxThrowInvalidArgException();
  int n = pNewList->GetCount();
  POSITION pos = pNewList->GetHeadPosition();
  for (int i = 0; i < n && pos != NULL; ++i) AddTail(pNewList->GetNext(pos));
}

CString CStringList::RemoveHead() {
  if (m_pNodeHead == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeHead;
  // A string of its own for the caller, since FreeNode destroys the one in the node.
  CString returnValue = pOldNode->data;
  m_pNodeHead = pOldNode->pNext;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = NULL;
  else
    m_pNodeTail = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

CString CStringList::RemoveTail() {
  if (m_pNodeTail == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeTail;
  CString returnValue = pOldNode->data;
  m_pNodeTail = pOldNode->pPrev;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = NULL;
  else
    m_pNodeHead = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

// Assigns over the string already in the node, so the links, the count and the position stay as
// they are.
void CStringList::SetAt(POSITION pos, LPCTSTR newElement) { ((CNode*)pos)->data = newElement; }

POSITION CStringList::InsertBefore(POSITION position, LPCTSTR newElement) {
  if (position == NULL) return AddHead(newElement);
  CString element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
  pNewNode->data = element;
  if (pOldNode->pPrev != NULL)
    pOldNode->pPrev->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  pOldNode->pPrev = pNewNode;
  return (POSITION)pNewNode;
}

POSITION CStringList::InsertAfter(POSITION position, LPCTSTR newElement) {
  if (position == NULL) return AddTail(newElement);
  CString element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
  pNewNode->data = element;
  if (pOldNode->pNext != NULL)
    pOldNode->pNext->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  pOldNode->pNext = pNewNode;
  return (POSITION)pNewNode;
}

void CStringList::RemoveAt(POSITION position) {
  CNode* pOldNode = (CNode*)position;
  if (pOldNode == NULL) AfxThrowInvalidArgException();
  if (pOldNode == m_pNodeHead)
    m_pNodeHead = pOldNode->pNext;
  else
    pOldNode->pPrev->pNext = pOldNode->pNext;
  if (pOldNode == m_pNodeTail)
    m_pNodeTail = pOldNode->pPrev;
  else
    pOldNode->pNext->pPrev = pOldNode->pPrev;
  FreeNode(pOldNode);
}

POSITION CStringList::FindIndex(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return NULL;
  CNode* pNode = m_pNodeHead;
  while (nIndex--) pNode = pNode->pNext;
  return (POSITION)pNode;
}

// Compares the text, with upper and lower case distinct, and not the addresses.
POSITION CStringList::Find(LPCTSTR searchValue, POSITION startAfter) const {
  CNode* pNode = (CNode*)startAfter;
  pNode = pNode == NULL ? m_pNodeHead : pNode->pNext;
  for (; pNode != NULL; pNode = pNode->pNext)
    if (pNode->data == searchValue) return (POSITION)pNode;
  return NULL;
}

// The CString forms of adding and inserting pass their text to the LPCTSTR forms, so the linking
// is done in one place.
POSITION CStringList::AddHead(const CString& newElement) { return AddHead((LPCTSTR)newElement); }
POSITION CStringList::AddTail(const CString& newElement) { return AddTail((LPCTSTR)newElement); }
// Assigns directly, as no node has to be linked.
void CStringList::SetAt(POSITION pos, const CString& newElement) { ((CNode*)pos)->data = newElement; }
POSITION CStringList::InsertBefore(POSITION position, const CString& newElement) {
  return InsertBefore(position, (LPCTSTR)newElement);
}
POSITION CStringList::InsertAfter(POSITION position, const CString& newElement) {
  return InsertAfter(position, (LPCTSTR)newElement);
}

// Uses the same layout as the object list, a count followed by the elements, with the strings
// stored by value.
void CStringList::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nCount);
    for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) ar << pNode->data;
  } else {
    // The count read decides how many strings are taken from the archive, so it must match what
    // was stored; 0 leaves the list as it was.
    DWORD nNewCount = ar.ReadCount();
    while (nNewCount--) {
      CString newData;
      ar >> newData;
      AddTail(newData);
    }
  }
}

