// Resources of VLCEXT32 itself.
#pragma once

#if defined(_WIN32)
#include <windows.h>

// The library's own module (its string table), wherever it was loaded from.
inline HMODULE CextModule()
{
    static HMODULE module = nullptr;
    if (module == nullptr)
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                               | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&CextModule), &module);
    return module;
}
#endif
