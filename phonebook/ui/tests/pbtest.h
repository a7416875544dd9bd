// Shared helpers of the phone-book dialog tests.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pbtest {

inline std::string ExeFolder()
{
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// Runs the second process to its end; its exit code, -1 when it did not start.
inline int Peer(const std::vector<std::string>& args)
{
    std::string exe = ExeFolder() + "pbpeer.exe";
    std::string cmd = "\"" + exe + "\"";
    for (const auto& a : args)
        cmd += " \"" + a + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // Under Wine a program that ends while it is being started can make CreateProcess fail
    // with ERROR_INTERNAL_ERROR before any of its code ran; it has done nothing then.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back('\0');
        started = CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &si, &pi);
        error = started ? 0 : GetLastError();
        if (!started && error != ERROR_INTERNAL_ERROR)
            break;
    }
    if (!started) {
        ADD_FAILURE() << "pbpeer did not start (error " << error << "): " << cmd;
        return -1;
    }
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return (int)code;
}

} // namespace pbtest
