// Small shared pieces of the tool: its 32-bit registry numbers and its texts by number.
#pragma once

#include <afxwin.h>

// A REG_DWORD value: FALSE when it is missing or of another size.
BOOL ReadRegNumber(HKEY hKey, LPCSTR lpszName, DWORD& value);
BOOL WriteRegNumber(HKEY hKey, LPCSTR lpszName, DWORD value);
// The text of a string resource (empty when missing).
CString LoadText(UINT nID);
