// The view tests run inside an application in the Windows trees (windows, device contexts and
// the working store's compound files need one), and as a plain program natively.
#include <gtest/gtest.h>

#include <afx.h>

#if AFX_WINDOWS_TREE
#  include <afxwin.h>
#  include <objbase.h>

class CViewTestApp : public CWinApp {
 public:
  CViewTestApp() : CWinApp(NULL) {}
};

CViewTestApp theViewTestApp;
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#if AFX_WINDOWS_TREE
  static char szCmdLine[] = "";
  AfxWinInit(::GetModuleHandle(NULL), NULL, szCmdLine, SW_SHOWNORMAL);
  CoInitialize(NULL);
#endif
  const int result = RUN_ALL_TESTS();
#if AFX_WINDOWS_TREE
  CoUninitialize();
#endif
  return result;
}
