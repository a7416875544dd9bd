// The program configuration library VLPCUI32: the configuration sheet that outside host
// programs open, and the audio play-list player that the music-on-hold pages and the sound
// tests use.
#pragma once

#include "voxrec.h"

class CWnd;

#ifdef _VLPCUI_BUILD_DLL
#define PCUI_API __declspec(dllexport)
#else
#define PCUI_API __declspec(dllimport)
#endif

// Plays the items of the list one after another in a small modal window over the parent and
// answers the window's result: IDCANCEL when the list ended, the user cancelled or playback
// failed (after a message). A null or empty list answers IDCANCEL without a window. The
// caller keeps the list and its items.
extern "C" PCUI_API int PlayAudioList(PLAY_LIST_DATA* list, CWnd* parent);

// Starts the line steward (with "/nosplash" for a wizard; a warning over the parent when it
// cannot be started) and runs the configuration sheet modally over the parent, with the
// caption, as a property sheet or (wizard nonzero) as a wizard. The sheet's result: IDOK or
// IDCANCEL, for a wizard ID_WIZFINISH (12325, the pages' settings are then written) or
// IDCANCEL; -1 when the sheet could not be shown.
extern "C" PCUI_API int ConfigureProgram(const char* caption, CWnd* parent, int wizard);
