// The tool's tests run inside the tool's own application object (not started: the tests make
// the windows they need), initialised as a program's entry would, with OLE for the report
// files and an engine spool folder of their own.
#include <afxwin.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "engineroot.h"
#include "medapp.h"

CMedFapiApp theTestApp;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vltest::UseOwnEngineRoot("vllnmed-tests");
  static char szCmdLine[] = "";
  AfxWinInit(::GetModuleHandle(NULL), NULL, szCmdLine, SW_SHOWNORMAL);
  ::OleInitialize(NULL);
  const int rc = RUN_ALL_TESTS();
  ::OleUninitialize();
  return rc;
}
