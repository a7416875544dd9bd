// The configuration store under a key of a test program's own (VL_CONFIG_ROOT), emptied.
//
// A fresh key gives every setting its default, and the line steward's default command is
// the real VLSTWD32.exe beside the test programs: a test that submits a fax, opens the
// mailbox manager or picks a modem device would start it, and that steward would outlive
// the test and hold the single instance the steward's own tests need. The command is
// therefore pointed at a harmless program; a test that needs a steward names its own.
#pragma once

#include <windows.h>
#include <shlwapi.h>

#include "cfgids.h"
#include "vlpcfg.h"

namespace vltest {

inline void UsePrivateConfig(const char* root)
{
    SetEnvironmentVariableA("VL_CONFIG_ROOT", root);
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, root);
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
}

}  // namespace vltest
