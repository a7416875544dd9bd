// Export switch of the fax utility library VLUTIL32. Its classes are exported whole:
// dllexport while the DLL itself is built, dllimport for its callers, nothing in the native
// tree, where the portable half is a static library.
#pragma once

#if defined(_WIN32)
#  if defined(_UTIL_BUILD_DLL)
#    define UTIL_API __declspec(dllexport)
#  else
#    define UTIL_API __declspec(dllimport)
#  endif
#else
#  define UTIL_API
#endif
