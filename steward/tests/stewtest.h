// Shared helpers of the line steward's tests.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace stwtest {

// The folder of the test executable (with a trailing backslash): the program and the
// helpers are built beside it.
inline std::string BinDir()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string s = exe;
    return s.substr(0, s.find_last_of('\\') + 1);
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A fresh marker file for the helper program, named through VLSTWD_MARK.
inline std::string NewMarker(const char* name)
{
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    std::string path = std::string(tmp) + name + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(path.c_str());
    SetEnvironmentVariableA("VLSTWD_MARK", path.c_str());
    return path;
}

}  // namespace stwtest
