// The framework window tests run inside an application: the test executable's own
// application object, initialised as a program's entry would.
#include "afxwin.h"

#include <gtest/gtest.h>

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(NULL) {}
};

CTestApp theTestApp;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  static char szCmdLine[] = "";
  AfxWinInit(::GetModuleHandle(NULL), NULL, szCmdLine, SW_SHOWNORMAL);
  return RUN_ALL_TESTS();
}
