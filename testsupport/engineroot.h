// The stand-in engines' spool folder of one test program, chosen before its first engine call
// and handed to the child processes it starts through VL_ENGINE_ROOT. Each run gets a folder
// of its own: process ids come back, and a folder an earlier run left under the same id would
// hand that run's queues and mailboxes to this one.
#pragma once

#include <windows.h>
#include <stdio.h>
#include <string>

namespace vltest {

// The folder (with a trailing backslash); name starts the folder's name under the temporary
// folder. A child that inherited VL_ENGINE_ROOT uses its parent's folder.
inline std::string UseOwnEngineRoot(const char* name)
{
    char env[MAX_PATH] = {};
    if (GetEnvironmentVariableA("VL_ENGINE_ROOT", env, sizeof env)) {
        CreateDirectoryA(env, nullptr);
        return std::string(env) + "\\";
    }
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    for (unsigned n = 0; n < 1000; ++n) {
        snprintf(env, sizeof env, "%s%s-%lu-%u", tmp, name, GetCurrentProcessId(), n);
        if (CreateDirectoryA(env, nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    SetEnvironmentVariableA("VL_ENGINE_ROOT", env);
    return std::string(env) + "\\";
}

}  // namespace vltest
