// Exported functions of the configuration store VLPCFG32: thin wrappers over the registry
// layer that hand texts to the callers as framework strings.
#include "vlpcfg.h"

#include "cfgstore.h"

namespace {

// The text is copied by its length, not up to the first zero byte, so a zero byte inside the
// string does not cut it short.
CString ToCString(const std::string& text)
{
    return CString(text.data(), static_cast<int>(text.size()));
}

}  // namespace

extern "C" {

// C linkage drops the parameter types from the exported name, so a changed signature here would
// still link with callers built for the old one.
unsigned long GetConfigOption(int id, int mode)
{
    (void)mode;  // 0 and 1 both answer the current value
    return vlcfg::GetOption(id);
}

void SetConfigOption(int id, unsigned long value, int mode)
{
    (void)mode;
    // unsigned long has 32 bits on Windows, so the cast loses nothing.
    vlcfg::SetOption(id, static_cast<uint32_t>(value));
}

CString GetConfigString(int id, int mode)
{
    (void)mode;
    // A CString comes back by value despite the C linkage, so callers must be C++ code built with
    // a compatible string class.
    return ToCString(vlcfg::GetString(id));
}

void SetConfigString(int id, const char* text, int mode)
{
    (void)mode;
    vlcfg::SetString(id, text);
}

int UpdateConfig()
{
    // Turns the bool into 1 for success and 0 for failure.
    return vlcfg::Flush() ? 1 : 0;
}

unsigned long GetPrivateConfigOption(HKEY root, const char* subkey, const char* name,
                                     unsigned long defaultValue)
{
    return vlcfg::GetPrivateOption(root, subkey, name, static_cast<uint32_t>(defaultValue));
}

void SetPrivateConfigOption(HKEY root, const char* subkey, const char* name, unsigned long value)
{
    vlcfg::SetPrivateOption(root, subkey, name, static_cast<uint32_t>(value));
}

CString GetPrivateConfigString(HKEY root, const char* subkey, const char* name,
                               const char* defaultValue)
{
    // The default is handed down as it came; the registry layer decides when it applies.
    return ToCString(vlcfg::GetPrivateString(root, subkey, name, defaultValue));
}

void SetPrivateConfigString(HKEY root, const char* subkey, const char* name, const char* value)
{
    vlcfg::SetPrivateString(root, subkey, name, value);
}

CString GetProductString(int id)
{
    return ToCString(vlcfg::ProductString(id));
}

CString GetMFCRegistryKey()
{
    return ToCString(vlcfg::ProfileKey());
}

}  // extern "C"
