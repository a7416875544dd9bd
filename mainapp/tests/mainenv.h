// Test environment of the main application: the configuration store under the tests' own
// key, the engine in a spool folder of this run, and the program started as other processes.
#pragma once

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configroot.h"
#include "childprogram.h"
#include "engineroot.h"

namespace maintest {

const char kConfigRoot[] = "Software\\Halvern Systems\\Vellora Liaison\\4.5 Tests\\vlmain32";

inline void ResetConfig() { vltest::UsePrivateConfig(kConfigRoot); }

inline std::string BinFolder() {
  char exe[MAX_PATH];
  GetModuleFileNameA(NULL, exe, sizeof exe);
  std::string dir = exe;
  return dir.substr(0, dir.find_last_of('\\') + 1);
}

// A program started by a test; ended when the object goes.
using Program = vltest::Program;

}  // namespace maintest

#include "guitest.h"

namespace maintest {
// With VL_MAIN_SHOTS naming a folder, a picture of the window is written there as NAME.bmp,
// so a person can look at the windows the tests opened.
inline void Shot(HWND wnd, const char* name) {
  char folder[MAX_PATH] = {};
  if (GetEnvironmentVariableA("VL_MAIN_SHOTS", folder, sizeof folder) == 0) return;
  // The picture is taken from the screen: everything is drawn first.
  RedrawWindow(wnd, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  vltest::PumpFor(200);
  vltest::CaptureWindow(wnd, (std::string(folder) + "\\" + name + ".bmp").c_str());
}
}  // namespace maintest
