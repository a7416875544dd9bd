// The host system (the Unix side under Wine) as a Windows program reaches it: the host's name
// of a Windows path, a text as one word of the host's shell, the host's shell started on a
// command line, and the small files a host script leaves. The stand-ins that hand work to the host's programs and the tests that read
// what those programs leave share these.
#pragma once

#include <windows.h>

#include <string>

namespace vlhost {

// The host's name of a Windows path (Wine's own conversion, which kernel32 exports only under
// Wine); empty where there is none.
inline std::string HostPath(const std::string& windowsPath)
{
    typedef char*(CDECL * UnixNameFn)(LPCWSTR);
    static const UnixNameFn toUnix =
        (UnixNameFn)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (toUnix == NULL)
        return std::string();
    WCHAR wide[MAX_PATH * 2];
    if (!MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2))
        return std::string();
    char* name = toUnix(wide);
    if (name == NULL)
        return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// A text as one word of the host's shell.
inline std::string ShellWord(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Starts the host's /bin/sh with these arguments and does not wait for it (this process
// cannot wait for a host program); false when it could not be started. The command line is
// split into words by the Windows rules (double quotes). For a host program CreateProcess
// hands back no process handle, and its thread field then holds no handle of this process
// (Wine leaves a stray value there): closing it could close a handle of this process that
// happens to carry that value, so nothing is closed then.
inline bool StartHostShell(const std::string& arguments)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = "/bin/sh " + arguments;
    if (!CreateProcessA("Z:\\bin\\sh", &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    if (pi.hProcess != NULL) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return true;
}

// The first bytes of a small file a host script leaves (an exit code, a process number), up
// to 31 of them; empty when it cannot be read. The script may rename over it or remove it
// meanwhile.
inline std::string ReadSmallFile(const std::string& path)
{
    char text[32] = {};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    DWORD got = 0;
    ReadFile(file, text, sizeof text - 1, &got, NULL);
    CloseHandle(file);
    return std::string(text, got);
}

}  // namespace vlhost
