// The tool's tests run inside an application object of their own, initialised as a
// program's entry would, with OLE for the report files.
#include <afxwin.h>
#include <ole2.h>

#include <gtest/gtest.h>

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("Vellora Line Medic tests") {}
};

CTestApp theTestApp;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  static char szCmdLine[] = "";
  AfxWinInit(::GetModuleHandle(NULL), NULL, szCmdLine, SW_SHOWNORMAL);
  ::OleInitialize(NULL);
  const int rc = RUN_ALL_TESTS();
  ::OleUninitialize();
  return rc;
}
