// A stand-in for the fax viewer in the inbox tests: it appends its command line to the log
// file named by VL_VIEWER_LOG ("start <process id> <command line>"), then serves the
// viewer's DDE name ("DuvOzivA" as service and topic) and appends every execute it receives
// ("execute <text>"). A line "ready" follows once it serves. It runs until it is ended.
// With VL_VIEWER_MODE "busy" it refuses every execute; with "hang" it never answers one.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cextdde.h"

namespace {

void Log(const char* kind, const char* text) {
  char path[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("VL_VIEWER_LOG", path, sizeof path)) return;
  FILE* f = fopen(path, "ab");
  if (!f) return;
  fprintf(f, "%s %s\n", kind, text);
  fclose(f);
}

class CRecordingViewer : public CDdeExecServer {
 public:
  UINT OnExecute(HSZ, HDDEDATA data) override {
    CDdeData wrapped(data);
    const CString text = wrapped;
    wrapped.Detach();
    Log("execute", text);
    char mode[16] = {};
    GetEnvironmentVariableA("VL_VIEWER_MODE", mode, sizeof mode);
    if (strcmp(mode, "busy") == 0) return DDE_FBUSY;
    if (strcmp(mode, "hang") == 0)
      for (;;) Sleep(1000);
    return DDE_FACK;
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char start[2048];
  snprintf(start, sizeof start, "%lu %s", GetCurrentProcessId(), GetCommandLineA());
  Log("start", start);
  CDdeNode node;
  if (node.Initialize(APPCLASS_STANDARD) != DMLERR_NO_ERROR || !node.SetServiceName("DuvOzivA")) return 2;
  CRecordingViewer server;
  server.SetTopicName("DuvOzivA");
  Log("ready", "");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
