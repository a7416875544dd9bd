#!/usr/bin/env python3
# Writes afxcoll.h and the collection sources from one template per kind, so that the
# seventeen classes stay alike.
import os, sys
out = sys.argv[1]  # the build tree's folder for generated sources

# name, element type, argument types (first is the main one), serial kind, value init
ARRAYS = [
    ("CByteArray", "BYTE", ["BYTE"], "raw8"),
    ("CWordArray", "WORD", ["WORD"], "num"),
    ("CDWordArray", "DWORD", ["DWORD"], "num"),
    ("CUIntArray", "UINT", ["UINT"], None),
    ("CPtrArray", "void*", ["void*"], None),
    ("CObArray", "CObject*", ["CObject*"], "obj"),
    ("CStringArray", "CString", ["LPCTSTR", "const CString&"], "str"),
]
LISTS = [
    ("CPtrList", "void*", ["void*"], None),
    ("CObList", "CObject*", ["CObject*"], "obj"),
    ("CStringList", "CString", ["LPCTSTR", "const CString&"], "str"),
]
# name, key type (stored), key arg, value type, value arg(s), serial
MAPS = [
    ("CMapWordToPtr", "WORD", "WORD", "void*", ["void*"], None),
    ("CMapWordToOb", "WORD", "WORD", "CObject*", ["CObject*"], "ser"),
    ("CMapPtrToPtr", "void*", "void*", "void*", ["void*"], None),
    ("CMapPtrToWord", "void*", "void*", "WORD", ["WORD"], None),
    ("CMapStringToPtr", "CString", "LPCTSTR", "void*", ["void*"], None),
    ("CMapStringToOb", "CString", "LPCTSTR", "CObject*", ["CObject*"], "ser"),
    ("CMapStringToString", "CString", "LPCTSTR", "CString", ["LPCTSTR"], "ser"),
]

def declare(serial):
    return "DECLARE_SERIAL" if serial else "DECLARE_DYNAMIC"

H = []
H.append('''// Collections of the framework: arrays, doubly linked lists and hash maps of the basic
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
''')

for name, T, args, ser in ARRAYS:
    A = args[0]
    extra = ""
    for a in args[1:]:
        extra += f'''  void SetAt(int nIndex, {a} newElement);
  void SetAtGrow(int nIndex, {a} newElement);
  int Add({a} newElement);
  void InsertAt(int nIndex, {a} newElement, int nCount = 1);
'''
    H.append(f'''
class AFX_API {name} : public CObject {{
  {declare(ser)}({name})
 public:
  {name}();
  ~{name}() override;

  int GetSize() const {{ return m_nSize; }}
  int GetCount() const {{ return m_nSize; }}
  BOOL IsEmpty() const {{ return m_nSize == 0; }}
  int GetUpperBound() const {{ return m_nSize - 1; }}
  // nGrowBy -1 keeps the growth step; 0 lets the array choose (an eighth, 4 to 1024).
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() {{ SetSize(0); }}

  {T} GetAt(int nIndex) const {{ return m_pData[nIndex]; }}
  void SetAt(int nIndex, {A} newElement);
  {T}& ElementAt(int nIndex) {{ return m_pData[nIndex]; }}
  const {T}* GetData() const {{ return (const {T}*)m_pData; }}
  {T}* GetData() {{ return m_pData; }}

  void SetAtGrow(int nIndex, {A} newElement);
  int Add({A} newElement);
  int Append(const {name}& src);
  void Copy(const {name}& src);
{extra}
  {T} operator[](int nIndex) const {{ return GetAt(nIndex); }}
  {T}& operator[](int nIndex) {{ return ElementAt(nIndex); }}

  void InsertAt(int nIndex, {A} newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);
  void InsertAt(int nStartIndex, {name}* pNewArray);
{"  void Serialize(CArchive& ar) override;" if ser else ""}
 protected:
  {T}* m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  typedef {T} BASE_TYPE;
  typedef {A} BASE_ARG_TYPE;
}};
''')

for name, T, args, ser in LISTS:
    A = args[0]
    extra = ""
    for a in args[1:]:
        extra += f'''  POSITION AddHead({a} newElement);
  POSITION AddTail({a} newElement);
  void SetAt(POSITION pos, {a} newElement);
  POSITION InsertBefore(POSITION position, {a} newElement);
  POSITION InsertAfter(POSITION position, {a} newElement);
'''
    H.append(f'''
class AFX_API {name} : public CObject {{
  {declare(ser)}({name})
 protected:
  struct CNode {{
    CNode* pNext;
    CNode* pPrev;
    {T} data;
  }};

 public:
  explicit {name}(int nBlockSize = 10);
  ~{name}() override;

  int GetCount() const {{ return m_nCount; }}
  int GetSize() const {{ return m_nCount; }}
  BOOL IsEmpty() const {{ return m_nCount == 0; }}

  {T}& GetHead() {{ return m_pNodeHead->data; }}
  {T} GetHead() const {{ return m_pNodeHead->data; }}
  {T}& GetTail() {{ return m_pNodeTail->data; }}
  {T} GetTail() const {{ return m_pNodeTail->data; }}

  {T} RemoveHead();
  {T} RemoveTail();

  POSITION AddHead({A} newElement);
  POSITION AddTail({A} newElement);
{extra}  void AddHead({name}* pNewList);
  void AddTail({name}* pNewList);
  void RemoveAll();

  POSITION GetHeadPosition() const {{ return (POSITION)m_pNodeHead; }}
  POSITION GetTailPosition() const {{ return (POSITION)m_pNodeTail; }}
  {T}& GetNext(POSITION& rPosition) {{
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }}
  {T} GetNext(POSITION& rPosition) const {{
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }}
  {T}& GetPrev(POSITION& rPosition) {{
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }}
  {T} GetPrev(POSITION& rPosition) const {{
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }}
  {T}& GetAt(POSITION position) {{ return ((CNode*)position)->data; }}
  {T} GetAt(POSITION position) const {{ return ((CNode*)position)->data; }}
  void SetAt(POSITION pos, {A} newElement);
  void RemoveAt(POSITION position);

  POSITION InsertBefore(POSITION position, {A} newElement);
  POSITION InsertAfter(POSITION position, {A} newElement);

  // The first element equal to the value after startAfter (from the head when NULL).
  POSITION Find({A} searchValue, POSITION startAfter = NULL) const;
  // The nIndex-th element from the head, NULL when out of range.
  POSITION FindIndex(int nIndex) const;
{"  void Serialize(CArchive& ar) override;" if ser else ""}
 protected:
  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  int m_nCount;
  CNode* m_pNodeFree;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CNode* NewNode(CNode* pPrev, CNode* pNext);
  void FreeNode(CNode* pNode);
  typedef {T} BASE_TYPE;
  typedef {A} BASE_ARG_TYPE;
}};
''')

LOAD_MAP = '''    DWORD nNewCount = ar.ReadCount();
    while (nNewCount--) {{
      {K} newKey{init};
      {rdv}
      ar >> newKey;
      ar >> newValue;
      SetAt(newKey, newValue);
    }}'''
LOAD_MAP_OBJ = '''    // The map owns nothing, but what a failed load read is held by nobody else: the pairs
    // it entered are taken out again and the objects freed.
    DWORD nNewCount = ar.ReadCount();
    UINT nMark = ar.GetLoadMark();
    {keys} keys;
    CObArray values;
    try {{
      while (nNewCount--) {{
        {K} newKey{init};
        {rdv}
        ar >> newKey;
        ar >> newValue;
        values.Add(newValue);
        keys.Add(newKey);
        SetAt(newKey, newValue);
      }}
    }} catch (...) {{
      for (int i = 0; i < keys.GetSize(); ++i) {{
        CObject* pValue;
        if (Lookup(keys[i], pValue) && pValue == values[i]) RemoveKey(keys[i]);
      }}
      ar.DeleteLoadedObjects(values.GetData(), values.GetSize(), nMark);
      throw;
    }}'''
for name, K, KA, V, VAs, ser in MAPS:
    VA = VAs[0]
    H.append(f'''
class AFX_API {name} : public CObject {{
  {declare(ser)}({name})
 protected:
  struct CAssoc {{
    CAssoc* pNext;
    UINT nHashValue;  // the key's hash, before the modulo
    {K} key;
    {V} value;
  }};

 public:
  explicit {name}(int nBlockSize = 10);
  ~{name}() override;

  int GetCount() const {{ return m_nCount; }}
  int GetSize() const {{ return m_nCount; }}
  BOOL IsEmpty() const {{ return m_nCount == 0; }}

  BOOL Lookup({KA} key, {V}& rValue) const;
{"  BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;" if K == "CString" else ""}
  // The value of the key, entered with an empty value when the key is new.
  {V}& operator[]({KA} key);
  void SetAt({KA} key, {VA} newValue) {{ (*this)[key] = newValue; }}
  BOOL RemoveKey({KA} key);
  void RemoveAll();

  // Walks bucket by bucket, each chain from its head; NULL once past the last entry.
  POSITION GetStartPosition() const {{ return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }}
  void GetNextAssoc(POSITION& rNextPosition, {K if K != "CString" else "CString&"}{"&" if K != "CString" else ""} rKey, {V}& rValue) const;

  UINT GetHashTableSize() const {{ return m_nHashTableSize; }}
  // Sets the number of buckets (17 by default); entries already present are rehashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  UINT HashKey({KA} key) const;
{"  void Serialize(CArchive& ar) override;" if ser else ""}
 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  int m_nCount;
  CAssoc* m_pFreeList;
  CPlex* m_pBlocks;
  int m_nBlockSize;

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt({KA} key, UINT& nHash) const;
  typedef {K} BASE_KEY;
  typedef {KA} BASE_ARG_KEY;
  typedef {V} BASE_VALUE;
  typedef {VA} BASE_ARG_VALUE;
}};
''')

open(os.path.join(out, "afxcoll.h"), "w").write("".join(H))

# ---- implementations
def is_str(T): return T == "CString"

C = ['''// Arrays of the framework's basic types.
// Generated with gencoll.py from one template; edit the template, not the copies.
#include "afxcoll.h"

#include "collimpl.h"

''']
for name, T, args, ser in ARRAYS:
    A = args[0]
    impl = "CString" if is_str(T) else "POD"
    C.append(f'''IMPLEMENT_{"SERIAL" if ser else "DYNAMIC"}({name}, CObject{", 0" if ser else ""})

{name}::{name}() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {{}}

{name}::~{name}() {{ afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }}

void {name}::SetSize(int nNewSize, int nGrowBy) {{
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}}

void {name}::FreeExtra() {{ afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }}

void {name}::SetAt(int nIndex, {A} newElement) {{
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}}

void {name}::SetAtGrow(int nIndex, {A} newElement) {{
  if (nIndex < 0) AfxThrowInvalidArgException();
  {T} element(newElement);  // the argument may live in this array
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}}

int {name}::Add({A} newElement) {{
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}}

int {name}::Append(const {name}& src) {{
  int nOldSize = m_nSize;
  if (this == &src) {{
    {name} copy;
    copy.Copy(src);
    return Append(copy);
  }}
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}}

void {name}::Copy(const {name}& src) {{
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}}

void {name}::InsertAt(int nIndex, {A} newElement, int nCount) {{
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  {T} element(newElement);
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}}

void {name}::RemoveAt(int nIndex, int nCount) {{
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}}

void {name}::InsertAt(int nStartIndex, {name}* pNewArray) {{
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  {name} copy;
  copy.Copy(*pNewArray);  // the source may be this array
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}}

''')
    for a in args[1:]:
        C.append(f'''void {name}::SetAt(int nIndex, {a} newElement) {{
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}}

void {name}::SetAtGrow(int nIndex, {a} newElement) {{
  if (nIndex < 0) AfxThrowInvalidArgException();
  {T} element(newElement);
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}}

int {name}::Add({a} newElement) {{
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}}

void {name}::InsertAt(int nIndex, {a} newElement, int nCount) {{
  {T} element(newElement);
  InsertAt(nIndex, (LPCTSTR)element, nCount);
}}

''')
    if ser:
        if ser == "raw8":
            load = '''    // The count decides nothing before the bytes are there: read in pieces.
    DWORD nCount = ar.ReadCount();
    SetSize(0);
    for (DWORD nDone = 0; nDone < nCount;) {
      DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
      SetSize((int)(nDone + nPiece));
      if (ar.Read(m_pData + nDone, nPiece) != nPiece) {
        SetSize((int)nDone);
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
      }
      nDone += nPiece;
    }'''
            store = '''    ar.WriteCount((DWORD)m_nSize);
    ar.Write(m_pData, (UINT)m_nSize);'''
        elif ser == "obj":
            load = '''    // The count decides nothing before the elements are there: grow in pieces. The
    // array owns nothing, but what a failed load read is held by nobody else: it is freed.
    DWORD nCount = ar.ReadCount();
    SetSize(0);
    UINT nMark = ar.GetLoadMark();
    try {
      for (DWORD nDone = 0; nDone < nCount;) {
        DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
        SetSize((int)(nDone + nPiece));
        for (DWORD i = 0; i < nPiece; ++i) ar >> m_pData[nDone + i];
        nDone += nPiece;
      }
    } catch (...) {
      ar.DeleteLoadedObjects(m_pData, m_nSize, nMark);
      SetSize(0);
      throw;
    }'''
            store = '''    ar.WriteCount((DWORD)m_nSize);
    for (int i = 0; i < m_nSize; ++i) ar << m_pData[i];'''
        else:
            rd = "ar >> m_pData[nDone + i];"
            load = f'''    // The count decides nothing before the elements are there: grow in pieces.
    DWORD nCount = ar.ReadCount();
    SetSize(0);
    for (DWORD nDone = 0; nDone < nCount;) {{
      DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
      SetSize((int)(nDone + nPiece));
      for (DWORD i = 0; i < nPiece; ++i) {rd}
      nDone += nPiece;
    }}'''
            store = '''    ar.WriteCount((DWORD)m_nSize);
    for (int i = 0; i < m_nSize; ++i) ar << m_pData[i];'''
        C.append(f'''void {name}::Serialize(CArchive& ar) {{
  CObject::Serialize(ar);
  if (ar.IsStoring()) {{
{store}
  }} else {{
{load}
  }}
}}

''')
open(os.path.join(out, "arrays.cpp"), "w").write("".join(C))

L = ['''// Doubly linked lists of the framework's basic types.
// Generated with gencoll.py from one template; edit the template, not the copies.
#include "afxcoll.h"

#include "collimpl.h"

''']
LOAD_LIST = '''    DWORD nNewCount = ar.ReadCount();
    while (nNewCount--) {
      CString newData;
      ar >> newData;
      AddTail(newData);
    }'''
LOAD_LIST_OBJ = '''    // The list owns nothing, but what a failed load added is held by nobody else: it is
    // taken off again and freed.
    DWORD nNewCount = ar.ReadCount();
    int nOld = m_nCount;
    UINT nMark = ar.GetLoadMark();
    try {
      while (nNewCount--) {
        CObject* newData = NULL;
        ar >> newData;
        AddTail(newData);
      }
    } catch (...) {
      CObArray added;
      try {
        added.SetSize(m_nCount - nOld);
      } catch (CException* e) {
        e->Delete();  // no room to gather them: they stay allocated rather than freed twice
      }
      int nAdded = 0;
      while (m_nCount > nOld) {
        CObject* pOb = RemoveTail();
        if (nAdded < added.GetSize()) added.GetData()[nAdded++] = pOb;
      }
      ar.DeleteLoadedObjects(added.GetData(), nAdded, nMark);
      throw;
    }'''
for name, T, args, ser in LISTS:
    A = args[0]
    eq = "pNode->data == searchValue" if not is_str(T) else "pNode->data == searchValue"
    L.append(f'''IMPLEMENT_{"SERIAL" if ser else "DYNAMIC"}({name}, CObject{", 0" if ser else ""})

{name}::{name}(int nBlockSize)
    : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pNodeFree(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {{}}

{name}::~{name}() {{ RemoveAll(); }}

void {name}::RemoveAll() {{
  for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) afxcoll::Destroy(&pNode->data);
  m_nCount = 0;
  m_pNodeHead = m_pNodeTail = m_pNodeFree = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}}

{name}::CNode* {name}::NewNode(CNode* pPrev, CNode* pNext) {{
  if (m_pNodeFree == NULL) {{
    // A new block, its nodes chained into the free list.
    CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CNode));
    CNode* pNode = (CNode*)pNewBlock->data();
    pNode += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pNode--) {{
      pNode->pNext = m_pNodeFree;
      m_pNodeFree = pNode;
    }}
  }}
  CNode* pNode = m_pNodeFree;
  m_pNodeFree = m_pNodeFree->pNext;
  pNode->pPrev = pPrev;
  pNode->pNext = pNext;
  m_nCount++;
  afxcoll::Construct(&pNode->data);
  return pNode;
}}

void {name}::FreeNode(CNode* pNode) {{
  afxcoll::Destroy(&pNode->data);
  pNode->pNext = m_pNodeFree;
  m_pNodeFree = pNode;
  m_nCount--;
  // The last element gone: the blocks go too.
  if (m_nCount == 0) RemoveAll();
}}

POSITION {name}::AddHead({A} newElement) {{
  {T} element(newElement);
  CNode* pNewNode = NewNode(NULL, m_pNodeHead);
  pNewNode->data = element;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  m_pNodeHead = pNewNode;
  return (POSITION)pNewNode;
}}

POSITION {name}::AddTail({A} newElement) {{
  {T} element(newElement);
  CNode* pNewNode = NewNode(m_pNodeTail, NULL);
  pNewNode->data = element;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  m_pNodeTail = pNewNode;
  return (POSITION)pNewNode;
}}

void {name}::AddHead({name}* pNewList) {{
  if (pNewList == NULL) AfxThrowInvalidArgException();
  // From the tail backwards, so the order is kept; a list added to itself is copied first.
  {name} copy;
  if (pNewList == this) {{
    copy.AddTail(pNewList);
    pNewList = &copy;
  }}
  POSITION pos = pNewList->GetTailPosition();
  while (pos != NULL) AddHead(pNewList->GetPrev(pos));
}}

void {name}::AddTail({name}* pNewList) {{
  if (pNewList == NULL) AfxThrowInvalidArgException();
  int n = pNewList->GetCount();
  POSITION pos = pNewList->GetHeadPosition();
  for (int i = 0; i < n && pos != NULL; ++i) AddTail(pNewList->GetNext(pos));
}}

{T} {name}::RemoveHead() {{
  if (m_pNodeHead == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeHead;
  {T} returnValue = pOldNode->data;
  m_pNodeHead = pOldNode->pNext;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = NULL;
  else
    m_pNodeTail = NULL;
  FreeNode(pOldNode);
  return returnValue;
}}

{T} {name}::RemoveTail() {{
  if (m_pNodeTail == NULL) AfxThrowInvalidArgException();
  CNode* pOldNode = m_pNodeTail;
  {T} returnValue = pOldNode->data;
  m_pNodeTail = pOldNode->pPrev;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = NULL;
  else
    m_pNodeHead = NULL;
  FreeNode(pOldNode);
  return returnValue;
}}

void {name}::SetAt(POSITION pos, {A} newElement) {{ ((CNode*)pos)->data = newElement; }}

POSITION {name}::InsertBefore(POSITION position, {A} newElement) {{
  if (position == NULL) return AddHead(newElement);
  {T} element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
  pNewNode->data = element;
  if (pOldNode->pPrev != NULL)
    pOldNode->pPrev->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  pOldNode->pPrev = pNewNode;
  return (POSITION)pNewNode;
}}

POSITION {name}::InsertAfter(POSITION position, {A} newElement) {{
  if (position == NULL) return AddTail(newElement);
  {T} element(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
  pNewNode->data = element;
  if (pOldNode->pNext != NULL)
    pOldNode->pNext->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  pOldNode->pNext = pNewNode;
  return (POSITION)pNewNode;
}}

void {name}::RemoveAt(POSITION position) {{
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
}}

POSITION {name}::FindIndex(int nIndex) const {{
  if (nIndex < 0 || nIndex >= m_nCount) return NULL;
  CNode* pNode = m_pNodeHead;
  while (nIndex--) pNode = pNode->pNext;
  return (POSITION)pNode;
}}

POSITION {name}::Find({A} searchValue, POSITION startAfter) const {{
  CNode* pNode = (CNode*)startAfter;
  pNode = pNode == NULL ? m_pNodeHead : pNode->pNext;
  for (; pNode != NULL; pNode = pNode->pNext)
    if ({eq}) return (POSITION)pNode;
  return NULL;
}}

''')
    for a in args[1:]:
        L.append(f'''POSITION {name}::AddHead({a} newElement) {{ return AddHead((LPCTSTR)newElement); }}
POSITION {name}::AddTail({a} newElement) {{ return AddTail((LPCTSTR)newElement); }}
void {name}::SetAt(POSITION pos, {a} newElement) {{ ((CNode*)pos)->data = newElement; }}
POSITION {name}::InsertBefore(POSITION position, {a} newElement) {{
  return InsertBefore(position, (LPCTSTR)newElement);
}}
POSITION {name}::InsertAfter(POSITION position, {a} newElement) {{
  return InsertAfter(position, (LPCTSTR)newElement);
}}

''')
    if ser:
        L.append(f'''void {name}::Serialize(CArchive& ar) {{
  CObject::Serialize(ar);
  if (ar.IsStoring()) {{
    ar.WriteCount((DWORD)m_nCount);
    for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext) ar << pNode->data;
  }} else {{
{LOAD_LIST_OBJ if T == "CObject*" else LOAD_LIST}
  }}
}}

''')
open(os.path.join(out, "lists.cpp"), "w").write("".join(L))

M = ['''// Hash maps of the framework's basic types.
// Generated with gencoll.py from one template; edit the template, not the copies.
#include "afxcoll.h"

#include "collimpl.h"

''']
LOAD_MAP = '''    DWORD nNewCount = ar.ReadCount();
    while (nNewCount--) {{
      {K} newKey{init};
      {rdv}
      ar >> newKey;
      ar >> newValue;
      SetAt(newKey, newValue);
    }}'''
LOAD_MAP_OBJ = '''    // The map owns nothing, but what a failed load read is held by nobody else: the pairs
    // it entered are taken out again and the objects freed.
    DWORD nNewCount = ar.ReadCount();
    UINT nMark = ar.GetLoadMark();
    {keys} keys;
    CObArray values;
    try {{
      while (nNewCount--) {{
        {K} newKey{init};
        {rdv}
        ar >> newKey;
        ar >> newValue;
        values.Add(newValue);
        keys.Add(newKey);
        SetAt(newKey, newValue);
      }}
    }} catch (...) {{
      for (int i = 0; i < keys.GetSize(); ++i) {{
        CObject* pValue;
        if (Lookup(keys[i], pValue) && pValue == values[i]) RemoveKey(keys[i]);
      }}
      ar.DeleteLoadedObjects(values.GetData(), values.GetSize(), nMark);
      throw;
    }}'''
for name, K, KA, V, VAs, ser in MAPS:
    VA = VAs[0]
    skey = K == "CString"
    hash_body = "return afxcoll::HashString(key);" if skey else ("return (UINT)key >> 4;" if K == "WORD" else "return (UINT)((uintptr_t)key >> 4);")
    keyeq = "pAssoc->key == key" if not skey else "pAssoc->key == key"
    nkey = "CString& rKey" if skey else f"{K}& rKey"
    M.append(f'''IMPLEMENT_{"SERIAL" if ser else "DYNAMIC"}({name}, CObject{", 0" if ser else ""})

{name}::{name}(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {{}}

{name}::~{name}() {{ RemoveAll(); }}

UINT {name}::HashKey({KA} key) const {{ {hash_body} }}

void {name}::InitHashTable(UINT nHashSize, BOOL bAllocNow) {{
  if (nHashSize == 0) nHashSize = 17;
  CAssoc** pOld = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = NULL;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || pOld != NULL) {{
    m_pHashTable = afxcoll::NewBuckets<CAssoc>(nHashSize);
  }}
  // Entries already present move to their new buckets.
  if (pOld != NULL) {{
    for (UINT n = 0; n < nOldSize; ++n) {{
      CAssoc* pAssoc = pOld[n];
      while (pAssoc != NULL) {{
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % m_nHashTableSize;
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        pAssoc = pNext;
      }}
    }}
    delete[] pOld;
  }}
}}

void {name}::RemoveAll() {{
  if (m_pHashTable != NULL) {{
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {{
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {{
        afxcoll::Destroy(&pAssoc->key);
        afxcoll::Destroy(&pAssoc->value);
      }}
    }}
  }}
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  m_nCount = 0;
  m_pFreeList = NULL;
  if (m_pBlocks != NULL) m_pBlocks->FreeDataChain();
  m_pBlocks = NULL;
}}

{name}::CAssoc* {name}::NewAssoc() {{
  if (m_pFreeList == NULL) {{
    CPlex* newBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
    CAssoc* pAssoc = (CAssoc*)newBlock->data();
    pAssoc += m_nBlockSize - 1;
    for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--) {{
      pAssoc->pNext = m_pFreeList;
      m_pFreeList = pAssoc;
    }}
  }}
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  m_nCount++;
  afxcoll::Construct(&pAssoc->key);
  afxcoll::Construct(&pAssoc->value);
  return pAssoc;
}}

void {name}::FreeAssoc(CAssoc* pAssoc) {{
  afxcoll::Destroy(&pAssoc->key);
  afxcoll::Destroy(&pAssoc->value);
  pAssoc->pNext = m_pFreeList;
  m_pFreeList = pAssoc;
  m_nCount--;
  // The last entry gone: the blocks and the table go too.
  if (m_nCount == 0) RemoveAll();
}}

{name}::CAssoc* {name}::GetAssocAt({KA} key, UINT& nHash) const {{
  UINT nHashValue = HashKey(key);
  nHash = nHashValue % m_nHashTableSize;
  if (m_pHashTable == NULL) return NULL;
  for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {{
    if ({keyeq}) return pAssoc;
  }}
  return NULL;
}}

BOOL {name}::Lookup({KA} key, {V}& rValue) const {{
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}}

{V}& {name}::operator[]({KA} key) {{
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) {{
    if (m_pHashTable == NULL) InitHashTable(m_nHashTableSize);
    // A new entry goes first in its bucket's chain.
    pAssoc = NewAssoc();
    pAssoc->nHashValue = HashKey(key);
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = pAssoc;
  }}
  return pAssoc->value;
}}

BOOL {name}::RemoveKey({KA} key) {{
  if (m_pHashTable == NULL) return FALSE;
  CAssoc** ppAssocPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {{
    if ({keyeq}) {{
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }}
    ppAssocPrev = &pAssoc->pNext;
  }}
  return FALSE;
}}

void {name}::GetNextAssoc(POSITION& rNextPosition, {nkey}, {V}& rValue) const {{
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == NULL || m_pHashTable == NULL) {{
    rNextPosition = NULL;
    return;
  }}
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {{
    pAssocRet = NULL;
    for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == NULL; nBucket++)
      pAssocRet = m_pHashTable[nBucket];
    if (pAssocRet == NULL) {{
      rNextPosition = NULL;
      return;
    }}
  }}
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {{
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }}
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}}

''')
    if skey:
        M.append(f'''BOOL {name}::LookupKey(LPCTSTR key, LPCTSTR& rKey) const {{
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc == NULL) return FALSE;
  rKey = pAssoc->key;
  return TRUE;
}}

''')
    if ser:
        rdv = f"{V} newValue{'' if V == 'CString' else ' = NULL'};"
        M.append(f'''void {name}::Serialize(CArchive& ar) {{
  CObject::Serialize(ar);
  if (ar.IsStoring()) {{
    ar.WriteCount((DWORD)m_nCount);
    if (m_nCount == 0) return;
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++) {{
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {{
        ar << pAssoc->key;
        ar << pAssoc->value;
      }}
    }}
  }} else {{
{(LOAD_MAP_OBJ if V == "CObject*" else LOAD_MAP).format(K=K, init='' if skey else ' = 0', rdv=rdv, keys=("CStringArray" if skey else "CWordArray"))}
  }}
}}

''')
open(os.path.join(out, "maps.cpp"), "w").write("".join(M))
