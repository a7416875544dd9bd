// The line steward's tests run inside an application object, as the program does, with an
// engine spool folder and a configuration store of their own.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <engineroot.h>
#include <stdwinapp.h>
#include <shlwapi.h>

class CTestApp : public CStdWinApp {
 public:
  CTestApp() : CStdWinApp("LineSteward tests") {}
};

CTestApp theTestApp;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vltest::UseOwnEngineRoot("vlstwd");
  char root[64];
  snprintf(root, sizeof root, "SOFTWARE\\VelloraTests\\Steward%lu", GetCurrentProcessId());
  SetEnvironmentVariableA("VL_CONFIG_ROOT", root);
  static char cmdLine[] = "";
  AfxWinInit(::GetModuleHandle(NULL), NULL, cmdLine, SW_SHOWNORMAL);
  int rc = RUN_ALL_TESTS();
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, root);
  return rc;
}
