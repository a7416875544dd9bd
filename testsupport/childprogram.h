// A program that a test starts as its own process, ended when the object goes.
//
// The program runs in a job of its own that ends with the test program's handle of it: the
// programs it starts in turn (a second copy, a helper) belong to the job as well, and all of
// them end when the object goes or, should the test program end without running its
// destructors (a crash, an abort, the test runner's timeout), when the system closes the
// test program's handles.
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
    Kill();
    std::string line = "\"" + path + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    // Started suspended, so that it is in the job before it can start anything.
    if (!CreateProcessA(path.c_str(), buffer.data(), NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &si, &pi_)) {
      DWORD error = GetLastError();
      pi_ = PROCESS_INFORMATION{};
      return ::testing::AssertionFailure() << "CreateProcess(" << line << ") failed, error " << error;
    }
    job_ = CreateJobObjectA(NULL, NULL);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    const bool joined = job_ &&
                        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
                        AssignProcessToJobObject(job_, pi_.hProcess);
    const DWORD error = joined ? 0 : GetLastError();
    if (!joined) {
      Kill();
      return ::testing::AssertionFailure() << "no job for " << line << ", error " << error;
    }
    ResumeThread(pi_.hThread);
    return ::testing::AssertionSuccess();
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
  // Ends the program and every program of its job, and waits until the program has ended
  // (however long a loaded machine takes: the test runner bounds the whole run).
  void Kill() {
    if (job_) TerminateJobObject(job_, 1);
    if (Running()) TerminateProcess(pi_.hProcess, 1);  // one the job did not take
    if (pi_.hProcess) {
      WaitForSingleObject(pi_.hProcess, INFINITE);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    if (job_) CloseHandle(job_);
    job_ = NULL;
    pi_ = PROCESS_INFORMATION{};
  }

 private:
  PROCESS_INFORMATION pi_ = {};
  HANDLE job_ = NULL;
};

// The folder of this program's file, with its trailing backslash (where a test's helper
// programs are built beside it).
inline std::string ProgramFolder()
{
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    const std::string path(buf, n);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// Starts a program with the arguments, each one quoted; its process handle, which the caller
// closes (EndProcess waits for it and does), or null, with a failure added that names the
// command line and the system's error code, when it did not start.
//
// Under Wine a program that ends while it is being started, before any code of its own has
// run, makes CreateProcess fail with ERROR_INTERNAL_ERROR; on a loaded machine that happens
// now and then to a program that is fine. The program has then done nothing, so it is
// started again; any other failure, or that one persisting, is reported.
inline HANDLE StartProcess(const std::string& path, const std::vector<std::string>& arguments)
{
    std::string command = "\"" + path + "\"";
    for (const std::string& a : arguments)
        command += " \"" + a + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        started = CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        error = started ? 0 : GetLastError();
        if (!started && error != ERROR_INTERNAL_ERROR)
            break;
    }
    if (!started) {
        ADD_FAILURE() << "CreateProcess(" << command << ") failed, error " << error;
        return nullptr;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Waits for a process StartProcess started to end, however long a slow machine takes (the
// test runner bounds the whole run), and closes its handle; its exit code, -1 when it has
// none (or the handle is null).
inline int EndProcess(HANDLE process)
{
    if (process == nullptr)
        return -1;
    WaitForSingleObject(process, INFINITE);
    DWORD code = (DWORD)-1;
    if (!GetExitCodeProcess(process, &code))
        ADD_FAILURE() << "no exit code of the process (error " << GetLastError() << ")";
    CloseHandle(process);
    return (int)code;
}

// Runs a program with the arguments to its end; its exit code, -1 when it did not start.
inline int RunProcess(const std::string& path, const std::vector<std::string>& arguments)
{
    return EndProcess(StartProcess(path, arguments));
}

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
