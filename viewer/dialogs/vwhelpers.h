// Small helpers the viewer's windows share: the main window, and the rectangle operations of
// the editing tools and page views (left, top, right, bottom as ints).
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

// The main window of the current thread; none without a thread.
CWnd* GetMainWindow();

// Rectangle helpers of the editing tools and page views (left, top, right, bottom).
BOOL IsEmptyRect(const RECT& r);
void NormalizeRect(RECT& r);
void OffsetRectBy(RECT& r, POINT pt);
void InflateRectBy(RECT& r, int dx, int dy);
// Keeps the overlap; whether it is not empty.
int IntersectWith(RECT& r, const RECT& other);
// Touching edges count as overlapping.
int Overlaps(const RECT& r, const RECT& other);

// Folders that outside libraries are loaded from by their full path (never the current
// folder): the running program's folder, the system folder, the Windows folder; each
// without a trailing backslash.
CString GetProgramFolder();
CString GetSystemFolder();
CString GetWindowsFolder();
// The full path of the first file of that name in the folders, in their order; empty when
// none holds one (a folder of that name does not count).
CString FindFileIn(const CStringArray& folders, LPCTSTR lpszName);
