// CObject, CRuntimeClass and the registry of classes that can be created by name.
#include "afx.h"

#include <mutex>
#include <new>
#include <string.h>

// Gives objects run-time type information, and lets a class be found and created from its name. A
// CRuntimeClass describes one class and leads to its base through GetBaseClass, so type tests walk
// from the object's class up to CObject. Registered classes hang on one global list of
// AFX_CLASSINIT nodes, which add and remove themselves under the registry lock; FromName and Load
// search that list under the same lock. The file's last part installs a new handler that turns
// failed allocations into the framework's memory exception.
const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, NULL, &CObject::_GetBaseClass, NULL};

CRuntimeClass* PASCAL CObject::GetThisClass() { return _RUNTIME_CLASS(CObject); }
CRuntimeClass* PASCAL CObject::_GetBaseClass() { return NULL; }
CRuntimeClass* CObject::GetRuntimeClass() const { return _RUNTIME_CLASS(CObject); }

CObject::CObject() {}
CObject::~CObject() {}
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  return (pObject != NULL && pObject->IsKindOf(pClass)) ? pObject : NULL;
}

CObject* CRuntimeClass::CreateObject() const {
  if (m_pfnCreateObject == NULL) return NULL;
  return m_pfnCreateObject();
}

// Compares descriptors by address, so a class must have exactly one CRuntimeClass. A class counts
// as derived from itself, and the walk ends at CObject, whose base function returns NULL.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  if (pBaseClass == NULL) return FALSE;
  for (const CRuntimeClass* p = this; p != NULL; p = p->GetBaseClass()) {
    if (p == pBaseClass) return TRUE;
  }
  return FALSE;
}

namespace {

// A local static, because registrations may run during static initialization, before globals in
// this file are constructed. Being finished before the first node's constructor ends, it is also
// destroyed after that node.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
AFX_CLASSINIT* g_pFirstClass = NULL;

}  // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass), m_pNext(NULL) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  m_pNext = g_pFirstClass;
  g_pFirstClass = this;
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
  std::lock_guard<std::mutex> guard(RegistryLock());
  // Walking the links rather than the nodes lets the head and a middle node be removed by the same
  // assignment.
  for (AFX_CLASSINIT** pp = &g_pFirstClass; *pp != NULL; pp = &(*pp)->m_pNext) {
    if (*pp == this) {
      *pp = m_pNext;
      break;
    }
  }
}

void AFXAPI AfxClassInit(CRuntimeClass* pNewClass) {
  // Lives as long as the framework: for classes registered at run time by hand.
  new AFX_CLASSINIT(pNewClass);
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (lpszClassName == NULL) return NULL;
  // CObject has no registration node, so it is answered here.
  if (strcmp(lpszClassName, "CObject") == 0) return RUNTIME_CLASS(CObject);
  std::lock_guard<std::mutex> guard(RegistryLock());
  for (AFX_CLASSINIT* p = g_pFirstClass; p != NULL; p = p->m_pNext) {
    if (strcmp(p->m_pClass->m_lpszClassName, lpszClassName) == 0) return p->m_pClass;
  }
  return NULL;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  CRuntimeClass* pClass = FromName(lpszClassName);
  return pClass ? pClass->CreateObject() : NULL;
}

void CRuntimeClass::Store(CArchive& ar) const {
  WORD nLen = (WORD)strlen(m_lpszClassName);
  // The versionable flag is stripped, so Load hands back the bare schema number.
  ar << (WORD)(m_wSchema & ~VERSIONABLE_SCHEMA);
  ar << nLen;
  ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD wTemp, nLen;
  ar >> wTemp;
  ar >> nLen;
  *pwSchemaNum = wTemp;
  // Class names are identifiers; a longer name is no class of ours.
  char szClassName[256];
  if (nLen >= sizeof(szClassName)) return NULL;
  if (ar.Read(szClassName, nLen) != nLen) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  szClassName[nLen] = '\0';
  std::lock_guard<std::mutex> guard(RegistryLock());
  for (AFX_CLASSINIT* p = g_pFirstClass; p != NULL; p = p->m_pNext) {
    CRuntimeClass* pClass = p->m_pClass;
    if (pClass->m_wSchema != 0xFFFF && strcmp(pClass->m_lpszClassName, szClassName) == 0) return pClass;
  }
  return NULL;
}

// Allocation failures anywhere in the process raise the framework's memory exception, as
// callers of the framework expect from new.
namespace {

// Operator new calls its handler again until memory is found, so the handler must leave by
// throwing.
void AFX_CDECL AfxNewHandlerThrow() { AfxThrowMemoryException(); }

struct NewHandlerInstaller {
  NewHandlerInstaller() { std::set_new_handler(&AfxNewHandlerThrow); }
} g_newHandlerInstaller;

}  // namespace
