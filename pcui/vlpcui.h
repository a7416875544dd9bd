// The program configuration library VLPCUI32: for now the audio play-list player that the
// music-on-hold pages and the sound tests use.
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
