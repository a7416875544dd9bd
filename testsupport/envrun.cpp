// Starts a test program with the stand-in engines' spool folder and the configuration store's
// key already chosen, so that a library which reads them while it is being loaded (before the
// program's own code runs) finds the test's own:
//
//   vlenvrun ENGINE-NAME CONFIG-ROOT PROGRAM [ARGUMENTS...]
//
// ENGINE-NAME starts the name of the run's spool folder (see engineroot.h); CONFIG-ROOT is
// the registry key the configuration store works under. PROGRAM is found beside vlenvrun.
// The program inherits the standard handles; its exit code is vlenvrun's.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "engineroot.h"

namespace {

// One argument as the program's C runtime will split it again.
std::string Quoted(const char* argument)
{
    std::string text = argument;
    if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos)
        return text;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: vlenvrun ENGINE-NAME CONFIG-ROOT PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    vltest::UseOwnEngineRoot(argv[1]);
    SetEnvironmentVariableA("VL_CONFIG_ROOT", argv[2]);

    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string program = std::string(self, n);
    program = program.substr(0, program.find_last_of('\\') + 1) + argv[3];

    std::string line = Quoted(program.c_str());
    for (int i = 4; i < argc; ++i)
        line += " " + Quoted(argv[i]);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        fprintf(stderr, "vlenvrun: cannot start %s (error %lu)\n", program.c_str(), GetLastError());
        return 2;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
}
