// Editors of the documents this machine hands out on request: the engine's polling list,
// a fax-on-demand list file and a touch-tone map (which document each telephone key 1 to 9
// selects). Every document is an attachment item with its own conversion options; on OK each
// is converted into sendable form and the result goes to the engine or to the file.
#pragma once

#include <windows.h>

#include "utilver.h"

// 1 when the list was converted and submitted, else 0. A null owner means the active window.
extern "C" UTIL_API int EditPollingList(HWND owner);
// 1 when the list file was written, else 0.
extern "C" UTIL_API int EditFaxOnDemandList(HWND owner, const char* listFile);
// 1 when the map file was written, else 0.
extern "C" UTIL_API int EditFaxOnDemandTouchTones(HWND owner, const char* mapFile);
