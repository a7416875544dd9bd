// Export switch of the class-extension library VLCEXT32. Its classes are exported whole:
// dllexport while the DLL itself is built, dllimport for its callers, nothing in the native
// tree, where the portable half is a static library.
#pragma once

#if defined(_WIN32)
#  if defined(_CEXT_BUILD_DLL)
#    define CEXT_API __declspec(dllexport)
#  else
#    define CEXT_API __declspec(dllimport)
#  endif
#else
#  define CEXT_API
#endif
