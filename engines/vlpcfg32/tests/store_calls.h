// The calls the tests make on the configuration store, with texts as std::string.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string>

#include "cfgstore.h"

namespace storecalls {

inline uint32_t GetOption(int id, int mode = 0) { (void)mode; return vlcfg::GetOption(id); }
inline void SetOption(int id, uint32_t value) { vlcfg::SetOption(id, value); }
inline std::string GetString(int id) { return vlcfg::GetString(id); }
inline void SetString(int id, const char* text) { vlcfg::SetString(id, text); }
inline int Update() { return vlcfg::Flush() ? 1 : 0; }
inline uint32_t GetPrivateOption(const char* subkey, const char* name, uint32_t def)
{
    return vlcfg::GetPrivateOption(HKEY_LOCAL_MACHINE, subkey, name, def);
}
inline void SetPrivateOption(const char* subkey, const char* name, uint32_t value)
{
    vlcfg::SetPrivateOption(HKEY_LOCAL_MACHINE, subkey, name, value);
}
inline std::string GetPrivateString(const char* subkey, const char* name, const char* def)
{
    return vlcfg::GetPrivateString(HKEY_LOCAL_MACHINE, subkey, name, def);
}
inline void SetPrivateString(const char* subkey, const char* name, const char* value)
{
    vlcfg::SetPrivateString(HKEY_LOCAL_MACHINE, subkey, name, value);
}
inline std::string ProductString(int id) { return vlcfg::ProductString(id); }
inline std::string ProfileKey() { return vlcfg::ProfileKey(); }

}  // namespace storecalls
