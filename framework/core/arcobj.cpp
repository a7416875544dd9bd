// CArchive: objects and classes with the framework's tags.
//
//   0x0000                     null reference
//   0x0001 ... 0x7FFE          an object already in the archive, by index
//   0x7FFF + DWORD             an index of 0x7FFF or more (bit 31 set for a class)
//   0x8001 ... 0xFFFE          0x8000 | index of a class already in the archive
//   0xFFFF + WORD schema + WORD name length + name
//                              a new class, followed by the object's data
//
// Classes and objects share one sequence of indices, from 1, in order of first appearance.
#include "afx.h"

#include "arcimpl.h"

#include <unordered_map>
#include <vector>

namespace {

const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const DWORD dwBigClassTag = 0x80000000u;
const WORD wBigObjectTag = 0x7FFF;
const UINT nMaxMapCount = 0x3FFFFFFE;

}  // namespace

using afxarc::LoadArray;
using afxarc::LoadEntry;
using afxarc::StoreMap;

void CArchive::CheckCount() {
  if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
}

void CArchive::SetStoreParams(UINT nHashSize, UINT nBlockSize) {
  (void)nBlockSize;
  m_nHashSize = nHashSize;
}

void CArchive::SetLoadParams(UINT nGrowBy) { m_nGrowSize = nGrowBy; }

namespace {

StoreMap& Store(void*& p, UINT nHashSize) {
  if (p == NULL) {
    StoreMap* m = new StoreMap;
    m->index.reserve(nHashSize);
    p = m;
  }
  return *(StoreMap*)p;
}

LoadArray& Load(void*& p, UINT nGrowBy) {
  if (p == NULL) {
    LoadArray* a = new LoadArray;
    a->entries.reserve(nGrowBy < 16 ? 16 : (nGrowBy > 4096 ? 4096 : nGrowBy));
    a->entries.push_back(LoadEntry{NULL, false, 0, false});
    p = a;
  }
  return *(LoadArray*)p;
}

}  // namespace

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (IsLoading()) ThrowArchive(CArchiveException::readOnly);
  if (pClassRef == NULL || pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  StoreMap& map = Store(m_pStoreMap, m_nHashSize);
  auto it = map.index.find(pClassRef);
  if (it != map.index.end()) {
    DWORD nClassIndex = it->second;
    if (nClassIndex < wBigObjectTag) {
      *this << (WORD)(wClassTag | nClassIndex);
    } else {
      *this << wBigObjectTag;
      *this << (DWORD)(dwBigClassTag | nClassIndex);
    }
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  CheckCount();
  map.index[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb) {
  if (IsLoading()) ThrowArchive(CArchiveException::readOnly);
  if (pOb == NULL) {
    *this << wNullTag;
    return;
  }
  StoreMap& map = Store(m_pStoreMap, m_nHashSize);
  auto it = map.index.find(pOb);
  if (it != map.index.end()) {
    DWORD nObIndex = it->second;
    if (nObIndex < wBigObjectTag) {
      *this << (WORD)nObIndex;
    } else {
      *this << wBigObjectTag;
      *this << nObIndex;
    }
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  CheckCount();
  map.index[pOb] = m_nMapCount++;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
  LoadArray& arr = Load(m_pLoadArray, m_nGrowSize);

  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  if (wTag == wBigObjectTag) {
    *this >> obTag;
  } else {
    obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
  }

  if (!(obTag & dwBigClassTag)) {
    // An object reference where a class was asked for is a corrupt archive.
    if (pObTag == NULL) ThrowArchive(CArchiveException::badIndex);
    *pObTag = obTag;
    return NULL;
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    if (pClassRef == NULL) ThrowArchive(CArchiveException::badClass);
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
      ThrowArchive(CArchiveException::badSchema);
    CheckCount();
    arr.entries.push_back(LoadEntry{pClassRef, true, nSchema, false});
    ++m_nMapCount;
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    if (nClassIndex == 0 || nClassIndex >= arr.entries.size() || !arr.entries[nClassIndex].isClass)
      ThrowArchive(CArchiveException::badIndex);
    pClassRef = (CRuntimeClass*)arr.entries[nClassIndex].p;
    nSchema = arr.entries[nClassIndex].nSchema;
  }

  if (pClassRefRequested != NULL && !pClassRef->IsDerivedFrom(pClassRefRequested))
    ThrowArchive(CArchiveException::badClass);

  if (pSchema != NULL)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag != NULL) *pObTag = obTag;
  return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
  UINT nSchema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
  LoadArray& arr = Load(m_pLoadArray, m_nGrowSize);

  if (pClassRef == NULL) {
    // A back-reference: to an object already read (or the null reference, index 0).
    if (obTag >= arr.entries.size() || arr.entries[obTag].isClass) ThrowArchive(CArchiveException::badIndex);
    CObject* pOb = (CObject*)arr.entries[obTag].p;
    if (pOb != NULL && pClassRefRequested != NULL && !pOb->IsKindOf(pClassRefRequested))
      ThrowArchive(CArchiveException::badClass);
    return pOb;
  }

  if (m_nReadDepth >= nMaxReadDepth) ThrowArchive(CArchiveException::badSchema);
  CheckCount();
  CObject* pOb = pClassRef->CreateObject();
  if (pOb == NULL) AfxThrowMemoryException();
  size_t nIndex = arr.entries.size();
  try {
    arr.entries.push_back(LoadEntry{pOb, false, 0, true});
  } catch (...) {
    delete pOb;
    throw;
  }
  ++m_nMapCount;

  UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  ++m_nReadDepth;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    // Nobody outside holds the object yet: it is freed here (its own destructor frees what
    // it owns), and its index no longer names it.
    --m_nReadDepth;
    LoadArray& a = *(LoadArray*)m_pLoadArray;
    if (nIndex < a.entries.size()) a.entries[nIndex].p = NULL;
    m_nObjectSchema = nSchemaSave;
    delete pOb;
    throw;
  }
  --m_nReadDepth;
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

namespace {

// The objects a framework collection holds (none for other objects): the collections own
// nothing, so what they hold is freed with them after a failed load.
void AppendHeld(CObject* pOb, std::vector<CObject*>& out) {
  if (pOb->IsKindOf(RUNTIME_CLASS(CObArray))) {
    CObArray* a = (CObArray*)pOb;
    out.insert(out.end(), a->GetData(), a->GetData() + a->GetSize());
  } else if (pOb->IsKindOf(RUNTIME_CLASS(CObList))) {
    CObList* l = (CObList*)pOb;
    for (POSITION pos = l->GetHeadPosition(); pos != NULL;) out.push_back(l->GetNext(pos));
  } else if (pOb->IsKindOf(RUNTIME_CLASS(CMapWordToOb))) {
    CMapWordToOb* m = (CMapWordToOb*)pOb;
    for (POSITION pos = m->GetStartPosition(); pos != NULL;) {
      WORD k;
      CObject* v;
      m->GetNextAssoc(pos, k, v);
      out.push_back(v);
    }
  } else if (pOb->IsKindOf(RUNTIME_CLASS(CMapStringToOb))) {
    CMapStringToOb* m = (CMapStringToOb*)pOb;
    for (POSITION pos = m->GetStartPosition(); pos != NULL;) {
      CString k;
      CObject* v;
      m->GetNextAssoc(pos, k, v);
      out.push_back(v);
    }
  }
}

}  // namespace

void CArchive::DeleteLoadedObjects(CObject* const* ppObjects, INT_PTR nCount, UINT nMark) {
  if (m_pLoadArray == NULL || ppObjects == NULL || nCount <= 0) return;
  LoadArray& arr = *(LoadArray*)m_pLoadArray;
  if (nMark >= arr.entries.size()) return;
  try {
    // The objects created since the mark and still alive, by address.
    std::unordered_map<CObject*, size_t> live;
    for (size_t i = nMark; i < arr.entries.size(); ++i) {
      const LoadEntry& e = arr.entries[i];
      if (!e.isClass && e.created && e.p != NULL) live.emplace((CObject*)e.p, i);
    }
    // Those given, and what the collections among them hold, each once; all of it is found
    // before anything is freed.
    std::vector<CObject*> pending(ppObjects, ppObjects + nCount);
    std::vector<size_t> doomed;
    while (!pending.empty()) {
      CObject* pOb = pending.back();
      pending.pop_back();
      auto it = live.find(pOb);
      if (it == live.end()) continue;
      doomed.push_back(it->second);
      live.erase(it);
      AppendHeld(pOb, pending);
    }
    for (size_t i : doomed) {
      CObject* pOb = (CObject*)arr.entries[i].p;
      arr.entries[i].p = NULL;
      delete pOb;
    }
  } catch (CException* e) {
    e->Delete();  // no memory to find them: they stay allocated rather than risk a double free
  } catch (...) {
  }
}

void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    StoreMap& map = Store(m_pStoreMap, m_nHashSize);
    if (pOb != NULL && map.index.find(pOb) == map.index.end()) {
      CheckCount();
      map.index[pOb] = m_nMapCount++;
    }
  } else {
    LoadArray& arr = Load(m_pLoadArray, m_nGrowSize);
    CheckCount();
    arr.entries.push_back(LoadEntry{const_cast<CObject*>(pOb), false, 0, false});
    ++m_nMapCount;
  }
}

CObject* AFXAPI AfxReadObject(CArchive& ar, const CRuntimeClass* pClass) { return ar.ReadObject(pClass); }

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb) {
  ar.WriteObject(pOb);
  return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb) {
  pOb = ar.ReadObject(NULL);
  return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb) {
  pOb = ar.ReadObject(NULL);
  return ar;
}
