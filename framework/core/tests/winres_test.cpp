// Behaviour that needs the Windows trees: string resources and modules loaded at run time.
#include <afx.h>
#include <gtest/gtest.h>

namespace {

TEST(WinResourceTest, StringsLoadFromTheModule) {
  CString s;
  ASSERT_TRUE(s.LoadString(101));
  EXPECT_STREQ(s, "Hello %s");
  CString f;
  f.Format(101, "there");
  EXPECT_STREQ(f, "Hello there");
  CString accented((LPCTSTR)102);  // a resource number in place of a pointer
  EXPECT_STREQ(accented, "caf\xe9 cr\xe8me");
  CString longer;
  ASSERT_TRUE(longer.LoadString(103));
  EXPECT_EQ(longer.GetLength(), 300);
  CString none("keep");
  EXPECT_FALSE(none.LoadString(999));
  EXPECT_TRUE(none.IsEmpty());
  char buf[6];
  EXPECT_EQ(AfxLoadString(101, buf, sizeof(buf)), 5);
  EXPECT_STREQ(buf, "Hello");
}

TEST(WinResourceTest, ExceptionMessagesComeFromResourcesWhenPresent) {
  CFileException e(CFileException::fileNotFound, 2, "cover.txt");
  char msg[128];
  ASSERT_TRUE(e.GetErrorMessage(msg, sizeof(msg)));
  EXPECT_STREQ(msg, "Nowhere to be found: cover.txt");
}

// A simple exception's text comes from the module by its kind's id; a kind the module has
// no text for keeps the built-in English.
TEST(WinResourceTest, SimpleExceptionTextsComeFromResourcesByKind) {
  char msg[128];
  CMemoryException memory;
  ASSERT_TRUE(memory.GetErrorMessage(msg, sizeof(msg)));
  EXPECT_STREQ(msg, "Memoria insuficiente.");
  CNotSupportedException unsupported;
  ASSERT_TRUE(unsupported.GetErrorMessage(msg, sizeof(msg)));
  EXPECT_STREQ(msg, "An unsupported operation was attempted.");
}

HINSTANCE AFXAPI NoModule(UINT) { return (HINSTANCE)GetModuleHandleA("kernel32.dll"); }

TEST(WinResourceTest, TheFinderChoosesTheModule) {
  AFX_STRING_RESOURCE_FINDER old = AfxSetStringResourceFinder(&NoModule);
  CString s;
  EXPECT_FALSE(s.LoadString(101));
  AfxSetStringResourceFinder(old);
  EXPECT_TRUE(s.LoadString(101));
}

TEST(WinModuleTest, ClassesOfAnUnloadedModuleAreForgotten) {
  HMODULE h = LoadLibraryA("vlframe_dyndll.dll");
  ASSERT_NE(h, nullptr);
  typedef CRuntimeClass*(*PFN)();
  PFN pfn = (PFN)(void*)GetProcAddress(h, "DynDllClass");
  ASSERT_NE(pfn, nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CDynLoadedObject"), pfn());
  CObject* p = CRuntimeClass::CreateObject("CDynLoadedObject");
  ASSERT_NE(p, nullptr);
  delete p;
  FreeLibrary(h);
  EXPECT_EQ(CRuntimeClass::FromName("CDynLoadedObject"), nullptr);
}

}  // namespace
