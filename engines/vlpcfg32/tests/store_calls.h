// The calls the tests make on the configuration store, with texts as std::string: through
// the DLL's exported functions, or, while the framework is not built, on the registry layer.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string>

#if defined(VLPCFG_TEST_API)
#include "vlpcfg.h"

namespace storecalls {

// The length is passed explicitly, so the copy does not depend on finding a terminator. It
// compiles only where LPCTSTR is a pointer to char, that is, in a non-Unicode build.
inline std::string Text(const CString& s) { return std::string(static_cast<LPCTSTR>(s), s.GetLength()); }

// The mode reaches the exported function here, while the registry-layer variant below drops it.
// Tests that pass a mode therefore have to hold for both variants.
inline uint32_t GetOption(int id, int mode = 0) { return GetConfigOption(id, mode); }
inline void SetOption(int id, uint32_t value) { SetConfigOption(id, value, 0); }
inline std::string GetString(int id) { return Text(GetConfigString(id, 0)); }
inline void SetString(int id, const char* text) { SetConfigString(id, text, 0); }
inline int Update() { return UpdateConfig(); }
// The private calls fix the root key to HKEY_LOCAL_MACHINE, the same one the tests open directly
// when they look at raw registry values.
inline uint32_t GetPrivateOption(const char* subkey, const char* name, uint32_t def)
{
    return GetPrivateConfigOption(HKEY_LOCAL_MACHINE, subkey, name, def);
}
inline void SetPrivateOption(const char* subkey, const char* name, uint32_t value)
{
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, subkey, name, value);
}
// A null def is passed on unchanged; the tests use that to check that it answers an empty text.
inline std::string GetPrivateString(const char* subkey, const char* name, const char* def)
{
    return Text(GetPrivateConfigString(HKEY_LOCAL_MACHINE, subkey, name, def));
}
inline void SetPrivateString(const char* subkey, const char* name, const char* value)
{
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, subkey, name, value);
}
inline std::string ProductString(int id) { return Text(GetProductString(id)); }
inline std::string ProfileKey() { return Text(GetMFCRegistryKey()); }

}  // namespace storecalls

#else
#include "cfgstore.h"

namespace storecalls {

// The registry layer knows no mode. The parameter stays so that a call such as GetOption(id, 1)
// compiles in both variants.
inline uint32_t GetOption(int id, int mode = 0) { (void)mode; return vlcfg::GetOption(id); }
// The success flag is dropped to match the void signature of the other variant. Tests recognise a
// refused write by GetLastError and by reading the value back.
inline void SetOption(int id, uint32_t value) { vlcfg::SetOption(id, value); }
inline std::string GetString(int id) { return vlcfg::GetString(id); }
inline void SetString(int id, const char* text) { vlcfg::SetString(id, text); }
// The bool becomes 1 or 0 because the tests compare the result with 1 in either variant.
inline int Update() { return vlcfg::Flush() ? 1 : 0; }
inline uint32_t GetPrivateOption(const char* subkey, const char* name, uint32_t def)
{
    return vlcfg::GetPrivateOption(HKEY_LOCAL_MACHINE, subkey, name, def);
}
// As with the numbered setters, a refusal shows only in GetLastError, so a caller must read it
// before making another call that may change it.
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
#endif
