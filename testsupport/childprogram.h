// A program that a test starts as its own process, ended when the object goes.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vltest {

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
  // What a failed wait reports: "running", "ended with 0x..." or "not started".
  std::string State() const {
    if (!pi_.hProcess) return "not started";
    if (Running()) return "running";
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    char text[32];
    snprintf(text, sizeof text, "ended with 0x%lx", static_cast<unsigned long>(code));
    return text;
  }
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

// The process id of a running program of that file name (such as "notepad.exe"), 0 when
// none runs.
inline DWORD RunningProcess(const char* exeName)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    DWORD pid = 0;
    for (BOOL ok = Process32First(snap, &pe); ok && !pid; ok = Process32Next(snap, &pe))
        if (lstrcmpiA(pe.szExeFile, exeName) == 0)
            pid = pe.th32ProcessID;
    CloseHandle(snap);
    return pid;
}

// Waits until no program of that file name runs any more: on each one found, until it ends.
// False when one still runs after five minutes (far longer than any of them takes on a
// loaded machine: a program that hangs).
inline bool WaitForProgramEnd(const char* exeName)
{
    const DWORD limit = 300000;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < limit;) {
        const DWORD pid = RunningProcess(exeName);
        if (pid == 0)
            return true;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (process) {
            const DWORD spent = GetTickCount() - start;
            WaitForSingleObject(process, spent < limit ? limit - spent : 0);
            CloseHandle(process);
        } else {
            Sleep(100);
        }
    }
    return RunningProcess(exeName) == 0;
}

}  // namespace vltest
