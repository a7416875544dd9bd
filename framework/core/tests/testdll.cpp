/*
 * Implements the test module's side: one kept string in a file-level pointer, a string
 * transformation and a serializable class. The kept string is allocated and deleted here, so its
 * memory stays with this module.
 */
#include "testdll.h"

namespace {
CString* g_pKept = NULL;
}

class CTestDllObject : public CObject {
  DECLARE_SERIAL(CTestDllObject)
 public:
  CTestDllObject() {}
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << m_strText;
    else ar >> m_strText;
  }
  CString m_strText;
};

IMPLEMENT_SERIAL(CTestDllObject, CObject, 1)

CString TestDllDecorate(CString s) {
  s.MakeUpper();
  s += "!";
  return "<" + s + ">";
}

void TestDllKeep(CString s) {
  // Deleting a null pointer does nothing, so the first call needs no check.
  delete g_pKept;
  g_pKept = new CString(s);
}

CString TestDllKept() { return g_pKept ? *g_pKept : CString(); }

void TestDllDrop() {
  delete g_pKept;
  g_pKept = NULL;
}

CRuntimeClass* TestDllClass() { return RUNTIME_CLASS(CTestDllObject); }
