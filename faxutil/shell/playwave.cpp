// Wave playback with a double beep when there is nothing to play.
#include "utilshell.h"

#include "shellstate.h"
#include <mmsystem.h>

namespace {
UTIL_BEEP_FUNC g_beep = NULL;

void Beep() {
  if (g_beep != NULL)
    g_beep(0);
  else
    ::MessageBeep(0);
}

// The file name part of a path: after the last backslash, slash or drive colon.
const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}
}  // namespace

void UtilSetBeepFunction(UTIL_BEEP_FUNC fn) { g_beep = fn; }

int PlayWave(CString& path, WORD beepKind) {
  UTIL_MANAGE_STATE();
  LPCTSTR p = path;
  if (*BaseName(p) != '\0' &&
      ::PlaySoundA(p, NULL, SND_FILENAME | SND_SYNC | SND_NODEFAULT))
    return 1;
  if (beepKind <= 1) {
    Beep();
    ::Sleep(500);
    Beep();
  }
  return 0;
}
