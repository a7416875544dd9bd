/*
 * Wraps the registry and string resource calls the tool shares; a failed number read leaves the
 * caller's variable untouched, so a default set beforehand stays in force.
 */
#include "toolreg.h"

BOOL ReadRegNumber(HKEY hKey, LPCSTR lpszName, DWORD& value) {
  DWORD read = 0, size = sizeof read, type = 0;
  if (hKey == NULL || ::RegQueryValueExA(hKey, lpszName, NULL, &type, (LPBYTE)&read, &size) != ERROR_SUCCESS ||
      size != sizeof read)
    return FALSE;
  value = read;
  return TRUE;
}

BOOL WriteRegNumber(HKEY hKey, LPCSTR lpszName, DWORD value) {
  return ::RegSetValueExA(hKey, lpszName, 0, REG_DWORD, (const BYTE*)&value, sizeof value) == ERROR_SUCCESS;
}

CString LoadText(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}
