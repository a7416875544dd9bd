// The registry layer of the configuration store. Every value lives under one root key: the
// product registry path (product string 6, "Software\...\") under HKEY_LOCAL_MACHINE.
//
//   <root>Config\Options   value "<id>" REG_DWORD   numbered options
//   <root>Config\Strings   value "<id>" REG_SZ      numbered strings
//   <root><subkey>         value <name>             private values of the components
//
// Writes go straight to the registry, so every process sees a value as soon as it is set;
// Flush makes them durable. The environment variable VL_CONFIG_ROOT, when set, replaces the
// product path (a relative key path under HKEY_LOCAL_MACHINE): test programs use it to keep
// their settings apart from each other's.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string>

namespace vlcfg {

// The root key path: ends in a backslash, relative to HKEY_LOCAL_MACHINE.
std::string RootPath();

// The folder of the store's own module, ending in a backslash.
std::string ProgramFolder();

// Numbered options. Get answers the stored value, else the table's default (0 for ids
// outside the table), and 0 for an id outside 100-1509. Set refuses ids outside the
// range with ERROR_INVALID_PARAMETER.
uint32_t GetOption(int id);
bool SetOption(int id, uint32_t value);

// Numbered strings, likewise: the stored text, else the default; empty for an id outside
// 10000-11209. A null text stores an empty one; a text longer than CFG_MAX_TEXT_LENGTH is
// refused (ERROR_INVALID_PARAMETER) and the stored one stays.
std::string GetString(int id);
bool SetString(int id, const char* text);

// The default of string id as the store answers it (program-folder rule applied; default
// folders are created so that they exist once they are named).
std::string StringDefault(int id);

// Commits what was set before; false when the root key could not be flushed.
bool Flush();

// Private values under <root><subkey> of the given root key. A null or empty subkey, a
// subkey that begins with a backslash, or a null name is refused: reads answer the
// default, writes store nothing (ERROR_INVALID_PARAMETER).
uint32_t GetPrivateOption(HKEY root, const char* subkey, const char* name, uint32_t fallback);
bool SetPrivateOption(HKEY root, const char* subkey, const char* name, uint32_t value);
std::string GetPrivateString(HKEY root, const char* subkey, const char* name, const char* fallback);
bool SetPrivateString(HKEY root, const char* subkey, const char* name, const char* value);

// Product text id of VLPROD32 (loaded by name once); empty for an id it does not hold or
// when the library cannot be loaded.
std::string ProductString(int id);

// The key under which a program keeps its framework profile: the root path without its
// leading "Software\" and its closing backslash.
std::string ProfileKey();

}  // namespace vlcfg
