// Starting the line steward, the viewer's previews and scans. Programs are started with
// CreateProcess and a quoted program path, so that an unquoted path with blanks (such as
// "C:\Program Files\...") can never be taken for a shorter program name.
#include "utilshell.h"

#include "shellstate.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

// Program of the previews; a test may name another.
CString& PreviewProgram() {
  static CString program("VLVIEW32");
  return program;
}

BOOL FileExists(const char* path) {
  DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

UINT StartResultFromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return 2;
    case ERROR_PATH_NOT_FOUND: return 3;
    case ERROR_ACCESS_DENIED: return 5;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return 11;
    default: return 0;
  }
}

// Waits for a started program while answering messages sent to this thread's windows, so
// that a broadcast from the started program cannot block both.
void WaitForProcess(HANDLE process) {
  for (;;) {
    DWORD r = ::MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

void UtilSplitCommandLine(const char* commandLine, CString& program, CString& rest) {
  UTIL_MANAGE_STATE();
  CString line(commandLine != NULL ? commandLine : "");
  line.TrimLeft();
  line.TrimRight();
  program.Empty();
  rest.Empty();
  if (line.IsEmpty()) return;
  if (line[0] == '"') {
    int close = line.Find('"', 1);
    if (close < 0) {
      program = line.Mid(1);
    } else {
      program = line.Mid(1, close - 1);
      rest = line.Mid(close + 1);
    }
  } else if (FileExists(line)) {
    program = line;
  } else {
    CString lower(line);
    lower.MakeLower();
    int from = 0, split = -1;
    for (;;) {
      int at = lower.Find(".exe", from);
      if (at < 0) break;
      int end = at + 4;
      if (end == lower.GetLength() || lower[end] == ' ' || lower[end] == '\t') {
        split = end;
        break;
      }
      from = at + 1;
    }
    if (split < 0) {
      split = line.FindOneOf(" \t");
      if (split < 0) split = line.GetLength();
    }
    program = line.Left(split);
    rest = line.Mid(split);
  }
  program.TrimLeft();
  program.TrimRight();
  rest.TrimLeft();
  rest.TrimRight();
}

UINT UtilStartProgram(const char* commandLine, const char* arguments, int showCmd, BOOL wait,
                      DWORD* exitCode) {
  UTIL_MANAGE_STATE();
  CString program, rest;
  UtilSplitCommandLine(commandLine, program, rest);
  if (program.IsEmpty()) return 2;
  CString line = "\"" + program + "\"";
  if (!rest.IsEmpty()) line += " " + rest;
  if (arguments != NULL && *arguments != '\0') line += CString(" ") + arguments;

  STARTUPINFOA si;
  ZeroMemory(&si, sizeof(si));
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = (WORD)showCmd;
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof(pi));
  CString buffer(line);  // CreateProcess may write into the command line
  if (!::CreateProcessA(NULL, buffer.GetBuffer(buffer.GetLength() + 1), NULL, NULL, FALSE, 0,
                        NULL, NULL, &si, &pi)) {
    return StartResultFromError(::GetLastError());
  }
  buffer.ReleaseBuffer();
  if (wait) {
    WaitForProcess(pi.hProcess);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    if (exitCode != NULL) *exitCode = code;
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return 33;
}

int LoadLineSteward(HWND /*hwnd*/, const char* argument) {
  UTIL_MANAGE_STATE();
  CString command = GetConfigString(CFGSTR_LINESTEWARD_COMMAND, 0);
  command.TrimLeft();
  command.TrimRight();
  if (command.IsEmpty()) return 0;
  return UtilStartProgram(command, argument, SW_SHOWNOACTIVATE) >= 32 ? 1 : 0;
}

UINT UtilPreviewFax(const char* path) {
  UTIL_MANAGE_STATE();
  CString arguments = CString("/q ") + (path != NULL ? path : "");
  return UtilStartProgram("\"" + PreviewProgram() + "\"", arguments, SW_RESTORE);
}

// Names another program for the previews (tests); null restores the viewer.
VLUTIL_API void UtilSetPreviewProgram(const char* program) {
  UTIL_MANAGE_STATE();
  PreviewProgram() = program != NULL ? program : "VLVIEW32";
}

int UtilScanToFax(const char* targetPath) {
  UTIL_MANAGE_STATE();
  if (targetPath == NULL || *targetPath == '\0') return 0;
  CString viewer = GetConfigString(CFGSTR_VIEWER_PROGRAM, 0);
  CString arguments = CString("/scanandexit ") + targetPath;
  if (UtilStartProgram(viewer, arguments, SW_SHOWNORMAL, TRUE) < 32) return 0;
  return FileExists(targetPath) ? 1 : 0;
}
