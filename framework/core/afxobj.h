// CObject and CRuntimeClass: run-time type information, dynamic creation by class name and
// the declarations that give a class its serialization schema.
#pragma once

#include "afxtypes.h"

class CObject;
class CArchive;
class CDumpContext;

// Set in the schema given to IMPLEMENT_SERIAL: the class reads every stored schema itself
// (CArchive::GetObjectSchema) instead of refusing the ones that differ.
#define VERSIONABLE_SCHEMA (0x80000000u)

struct AFX_API CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that are not serializable
  CObject*(PASCAL* m_pfnCreateObject)();
  CRuntimeClass*(PASCAL* m_pfnGetBaseClass)();
  CRuntimeClass* m_pNextClass;  // not used: the registry keeps its own links

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : NULL; }

  // Writes the class's schema and name in the archive's class record.
  void Store(CArchive& ar) const;
  // Reads a class record; returns the registered serializable class of that name, or NULL
  // when no module has registered it. *pwSchemaNum receives the stored schema.
  static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);

  // Registered classes (every IMPLEMENT_DYNCREATE and IMPLEMENT_SERIAL of every loaded module).
  static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
  static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
};

// Registers a class while its module is loaded; the destructor removes it when the module
// unloads, so that a class of an unloaded DLL is never found by name.
struct AFX_API AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
  ~AFX_CLASSINIT();
  CRuntimeClass* m_pClass;
  AFX_CLASSINIT* m_pNext;
  AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
  AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
};

AFX_API void AFXAPI AfxClassInit(CRuntimeClass* pNewClass);

// Reads an object of the given class (or derived) from the archive; used by the extraction
// operator that DECLARE_SERIAL gives each class.
AFX_API CObject* AFXAPI AfxReadObject(CArchive& ar, const CRuntimeClass* pClass);

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
#define _RUNTIME_CLASS(class_name) ((CRuntimeClass*)(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                       \
 protected:                                               \
  static CRuntimeClass* PASCAL _GetBaseClass();           \
                                                          \
 public:                                                  \
  static const CRuntimeClass class##class_name;           \
  static CRuntimeClass* PASCAL GetThisClass();            \
  virtual CRuntimeClass* GetRuntimeClass() const override;

#define _DECLARE_DYNAMIC(class_name) DECLARE_DYNAMIC(class_name)

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* PASCAL CreateObject();

#define _DECLARE_DYNCREATE(class_name) DECLARE_DYNCREATE(class_name)

#define DECLARE_SERIAL(class_name)                                            \
  _DECLARE_DYNCREATE(class_name)                                              \
  friend inline CArchive& operator>>(CArchive& ar, class_name*& pOb) {        \
    pOb = (class_name*)AfxReadObject(ar, RUNTIME_CLASS(class_name));          \
    return ar;                                                                \
  }

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)              \
  CRuntimeClass* PASCAL class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); } \
  const CRuntimeClass class_name::class##class_name = {                                    \
      #class_name, sizeof(class class_name), wSchema, pfnNew, &class_name::_GetBaseClass, NULL}; \
  CRuntimeClass* PASCAL class_name::GetThisClass() { return _RUNTIME_CLASS(class_name); }   \
  CRuntimeClass* class_name::GetRuntimeClass() const { return _RUNTIME_CLASS(class_name); }

#define _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, NULL)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                         \
  CObject* PASCAL class_name::CreateObject() { return new class_name; }         \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject) \
  static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                   \
  CObject* PASCAL class_name::CreateObject() { return new class_name; }         \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));

class AFX_API CObject {
 public:
  // Slot order of the virtual functions: GetRuntimeClass, destructor, Serialize, AssertValid, Dump.
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& dc) const;

  BOOL IsSerializable() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  static const CRuntimeClass classCObject;
  static CRuntimeClass* PASCAL GetThisClass();
  static CRuntimeClass* PASCAL _GetBaseClass();

 protected:
  CObject();

 private:
  CObject(const CObject& objectSrc) = delete;
  void operator=(const CObject& objectSrc) = delete;
};

// Unchecked and checked downcasts by run-time class.
AFX_API CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
#define DYNAMIC_DOWNCAST(class_name, object) \
  ((class_name*)AfxDynamicDownCast(RUNTIME_CLASS(class_name), object))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
