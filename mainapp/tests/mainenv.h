// Test environment of the main application: the configuration store under the tests' own
// key, the engine in a spool folder of this run, and the program started as other processes.
#pragma once

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configroot.h"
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
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() { Kill(); }

  // A failure names the command line and the system's error code.
  ::testing::AssertionResult Start(const std::string& path, const std::string& arguments = "") {
    std::string line = "\"" + path + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (CreateProcessA(path.c_str(), buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi_))
      return ::testing::AssertionSuccess();
    DWORD error = GetLastError();
    pi_ = PROCESS_INFORMATION{};
    return ::testing::AssertionFailure() << "CreateProcess(" << line << ") failed, error " << error;
  }
  // True when the program ended within ms.
  bool WaitForEnd(DWORD ms) const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0; }
  bool Running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD Id() const { return pi_.dwProcessId; }
  void Kill() {
    if (!pi_.hProcess) return;
    if (Running()) {
      TerminateProcess(pi_.hProcess, 1);
      WaitForSingleObject(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = PROCESS_INFORMATION{};
  }

 private:
  PROCESS_INFORMATION pi_ = {};
};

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
