// Test environment of the mailbox library: the configuration store under a key of the tests'
// own (VL_CONFIG_ROOT), emptied before each test.
#pragma once

#include <windows.h>
#include <shlwapi.h>
#include <string>

#include "configroot.h"

#if defined(VLMBOX_HAVE_CRYPT)
#include "cextstr.h"
#endif

namespace mbxtest {

const char kConfigRoot[] = "Software\\Halvern Systems\\Vellora Liaison\\4.5 Tests\\vlmbox32";

inline void UseTestConfig() { SetEnvironmentVariableA("VL_CONFIG_ROOT", kConfigRoot); }

inline void ResetConfig() { vltest::UsePrivateConfig(kConfigRoot); }

// The supervisor password as the configuration stores it.
inline std::string Scrambled(const char* text)
{
#if defined(VLMBOX_HAVE_CRYPT)
    CCryptString s(text);
    s.Encrypt();
    return std::string((LPCTSTR)s, s.GetLength());
#else
    return text;
#endif
}

}  // namespace mbxtest
