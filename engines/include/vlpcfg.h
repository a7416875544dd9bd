// The configuration store VLPCFG32: numbered options and strings, the components' private
// registry values, the product texts and the key of the framework profile.
//
// Every program binds these functions by name (plain C names, the caller's calling
// convention). Texts come back as framework CString objects by value: the store and its
// callers share VLFRAME.dll and its heap.
//
// Identifiers: options CFG_... (100-1509) and strings CFGSTR_... (10000-11209) in cfgids.h,
// product texts PROD_... in prodids.h, private subkeys CFGKEY_... in cfgids.h.
//
// Rules the callers rely on:
// - mode is 0 at every call but the main window's read of CFG_AUTO_ANSWER, which passes 1;
//   the store answers both with the current value.
// - A value is seen by every process as soon as it is set; UpdateConfig ends a batch of Set
//   calls and makes them durable.
// - An identifier never set answers its default (cfgids.h); an identifier outside its range
//   answers 0 or an empty text, and setting it stores nothing.
// - Texts longer than CFG_MAX_TEXT_LENGTH are not stored (the value stays as it was).
// - Private values: root is HKEY_LOCAL_MACHINE; subkey is relative to the product registry
//   path and begins with the component ("Phone\MainWindow\Position"). A missing value, a
//   value of another type, a null or empty subkey or a null name answer the default.
// Failed Set calls leave the reason in GetLastError.
//
// Where the values live (HKEY_LOCAL_MACHINE, below the product registry path, product string
// PROD_REGISTRY_PATH): numbered options under "Config\Options" as REG_DWORD values named by
// the decimal id, numbered strings under "Config\Strings" as REG_SZ values, private values
// at their subkeys. A test program may set the environment variable VL_CONFIG_ROOT to a key
// path of its own below HKEY_LOCAL_MACHINE; the store (and the processes the test starts,
// which inherit it) then keeps every value there instead.
#pragma once

#include <windows.h>
#include <afx.h>

#include "cfgids.h"
#include "prodids.h"

#if defined(VLPCFG_BUILD)
#  define VLPCFG_API __declspec(dllexport) __cdecl
#else
#  define VLPCFG_API __declspec(dllimport) __cdecl
#endif

// Every function uses the caller-cleans convention.
extern "C" {

// Numbered options and strings.
VLPCFG_API unsigned long GetConfigOption(int id, int mode);
VLPCFG_API void SetConfigOption(int id, unsigned long value, int mode);
VLPCFG_API CString GetConfigString(int id, int mode);
VLPCFG_API void SetConfigString(int id, const char* text, int mode);

// Commits the values set before; the result (1 committed, 0 failed) is informational.
VLPCFG_API int UpdateConfig();

// Private values of the components.
VLPCFG_API unsigned long GetPrivateConfigOption(HKEY root, const char* subkey, const char* name,
                                                unsigned long defaultValue);
VLPCFG_API void SetPrivateConfigOption(HKEY root, const char* subkey, const char* name,
                                       unsigned long value);
VLPCFG_API CString GetPrivateConfigString(HKEY root, const char* subkey, const char* name,
                                          const char* defaultValue);
VLPCFG_API void SetPrivateConfigString(HKEY root, const char* subkey, const char* name,
                                       const char* value);

// Product text id (PROD_...); empty for an id the product library does not hold.
VLPCFG_API CString GetProductString(int id);

// The key name for CWinApp::SetRegistryKey: the framework profile of a program then lives
// under HKEY_CURRENT_USER\Software\<key>\<application name>.
VLPCFG_API CString GetMFCRegistryKey();

}  // extern "C"
