// Export switch of the phone-book data library VLPEXT32. Its classes are exported whole:
// dllexport while the DLL itself is built, dllimport for its callers, nothing in the native
// tree, where the portable half is a static library.
#pragma once

#if defined(_WIN32)
#  if defined(_PEXT_BUILD_DLL)
#    define PEXT_API __declspec(dllexport)
#  else
#    define PEXT_API __declspec(dllimport)
#  endif
#else
#  define PEXT_API
#endif
