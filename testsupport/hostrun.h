// Host tools from Windows tests: a folder reachable from Windows and from the host, host
// commands run to their end, and the system's own programs (reg.exe) run to their end.
#pragma once

#include <windows.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "hostpath.h"

namespace vltest {

inline std::string ReadHostFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A fresh folder under /tmp, as Z:\tmp\... for Windows and /tmp/... for the host's tools.
struct HostDir
{
    std::string unix, win;
    explicit HostDir(const char* name)
    {
        static unsigned serial = 0;
        unix = "/tmp/" + std::string(name) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount()) + "-" + std::to_string(++serial);
        win = "Z:" + unix;
        std::replace(win.begin(), win.end(), '/', '\\');
        CreateDirectoryA(win.c_str(), NULL);
    }
    ~HostDir()
    {
        vlhost::StartHostShell("-c \"rm -rf " + unix + "\"");
    }
    std::string W(const std::string& file) const { return win + "\\" + file; }
    std::string U(const std::string& file) const { return unix + "/" + file; }
};

// Runs a shell command of the host to its end and returns its exit code (-1 when it could not
// start, or had not ended after ten minutes, longer than a test program may run). Wine cannot
// wait for a host program, so the script leaves its exit code in a file, renamed into place
// at its end, and that file is waited for. The OpenMP programs among the host's tools
// (tesseract, ImageMagick) run on one thread: their threads wait for each other by spinning,
// which on a loaded machine turns a page of seconds into minutes.
inline int RunHost(const HostDir& dir, const std::string& command, std::string* output = nullptr)
{
    static unsigned serial = 0;
    const std::string tag = std::to_string(++serial);
    const std::string rc = dir.W("rc" + tag);
    {
        std::ofstream script(dir.W("run" + tag + ".sh"), std::ios::binary);
        script << "PATH=/usr/local/bin:/usr/bin:/bin\nexport OMP_THREAD_LIMIT=1 MAGICK_THREAD_LIMIT=1\n(" << command << ") >" << dir.U("out" + tag) << " 2>&1\necho $? >"
               << dir.U("rc" + tag + ".tmp") << "\nmv " << dir.U("rc" + tag + ".tmp") << " " << dir.U("rc" + tag) << "\n";
    }
    if (!vlhost::StartHostShell(dir.U("run" + tag + ".sh")))
        return -1;
    for (const DWORD start = GetTickCount();
         GetFileAttributesA(rc.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 600000;)
        Sleep(20);
    if (output)
        *output = ReadHostFile(dir.W("out" + tag));
    const std::string code = ReadHostFile(rc);
    return code.empty() ? -1 : atoi(code.c_str());
}

// Runs a program of the Windows side (found on the system's path) to its end, at most 30 s,
// and answers what it printed on its output and error streams.
inline std::string RunProgram(const std::string& commandLine)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE read = NULL, write = NULL;
    if (!CreatePipe(&read, &write, &sa, 0))
        return "";
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = write;
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    std::string out;
    const BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &si, &pi);
    CloseHandle(write);
    if (started) {
        char buffer[512];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, NULL) && got)
            out.append(buffer, got);
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(read);
    return out;
}

}  // namespace vltest
