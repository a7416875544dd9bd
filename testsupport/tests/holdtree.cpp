// A small tree of programs for the tests of the program guard (vltest::Program):
//
//   vlholdtree hold EVENT     sets the named event and waits for ever
//   vlholdtree parent EVENT   starts "hold EVENT" (and lets go of it), then waits for ever
//   vlholdtree guard EVENT    starts "parent EVENT" under a vltest::Program, waits until the
//                             event is set, and ends at once with exit code 3, as a test
//                             program that crashes does: no destructor runs
#include <windows.h>

#include <cstring>
#include <string>

#include "childprogram.h"

namespace {

std::string Self()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const char* mode = argv[1];
    const std::string event = argv[2];
    if (std::strcmp(mode, "hold") == 0) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, event.c_str());
        if (ready == nullptr)
            return 4;
        SetEvent(ready);
        Sleep(INFINITE);
    }
    if (std::strcmp(mode, "parent") == 0) {
        const HANDLE child = vltest::StartProcess(Self(), {"hold", event});
        if (child == nullptr)
            return 4;
        CloseHandle(child);
        Sleep(INFINITE);
    }
    if (std::strcmp(mode, "guard") == 0) {
        HANDLE ready = OpenEventA(SYNCHRONIZE, FALSE, event.c_str());
        vltest::Program parent;
        if (ready == nullptr || !parent.Start(Self(), "parent " + event))
            return 4;
        WaitForSingleObject(ready, INFINITE);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return 2;
}
