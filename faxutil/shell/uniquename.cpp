// Unique file names: folder + prefix + "." + extension, with a decimal counter written over
// the prefix's tail (QX000000, QX000001 ... QX000010 ...). A name is taken by creating the
// file with create-new, so that processes asking at the same moment (the line steward and
// the printer side) never receive the same name.
#include "utilshell.h"

#include "shellstate.h"
#include <cfgids.h>
#include <vlpcfg.h>

#include <algorithm>

namespace {
const DWORD kLastCandidate = 99999999;

int Digits(DWORD i) {
  int n = 1;
  while (i >= 10) {
    i /= 10;
    ++n;
  }
  return n;
}
}  // namespace

CString UtilUniqueCandidate(const CString& folder, const CString& prefix,
                            const CString& extension, DWORD i) {
  UTIL_MANAGE_STATE();
  if (i > kLastCandidate) return CString();
  CString name = prefix;
  if (i > 0) {
    int d = prefix.GetLength();
    int e = d < 9 ? 8 : 259 - folder.GetLength() - extension.GetLength();
    int keep = std::min(d, e - Digits(i));
    if (keep < 0) keep = 0;
    CString number;
    number.Format("%lu", (unsigned long)i);
    name = prefix.Left(keep) + number;
  }
  return folder + name + "." + extension;
}

CString UtilMakeUniqueName(const char* folder, const char* prefix, const char* extension) {
  UTIL_MANAGE_STATE();
  CString dir = folder != NULL ? folder : "";
  if (dir.IsEmpty()) dir = GetConfigString(CFGSTR_WORK_DIR, 0);
  if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '\\' && dir[dir.GetLength() - 1] != '/')
    dir += '\\';
  CString pre = prefix != NULL && *prefix ? prefix : "CAP00000";
  CString ext = extension != NULL ? extension : "";
  for (DWORD i = 0; i <= kLastCandidate; ++i) {
    CString candidate = UtilUniqueCandidate(dir, pre, ext, i);
    HANDLE h = ::CreateFileA(candidate, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return candidate;
    }
    // Taken already (a file or a folder of that name): try the next; any other failure (the
    // folder is missing or cannot be written) holds for every name.
    DWORD error = ::GetLastError();
    BOOL taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                 (error == ERROR_ACCESS_DENIED &&
                  ::GetFileAttributesA(candidate) != INVALID_FILE_ATTRIBUTES);
    if (!taken) return CString();
  }
  return CString();
}
