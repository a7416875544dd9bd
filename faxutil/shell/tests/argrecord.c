/* Stand-in for a program the library starts (line steward, viewer): appends its command line
 * to "<own path>.cmdline". With "/scanandexit " on the line it writes a small file at the
 * rest of the line, as a scan that acquired a page would, unless ARGRECORD_NOSCAN is set. */
#include <windows.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmd, int show) {
  char self[MAX_PATH + 16];
  DWORD n = GetModuleFileNameA(NULL, self, MAX_PATH);
  const char* line = GetCommandLineA();
  const char* scan;
  HANDLE f;
  DWORD written;
  (void)instance; (void)previous; (void)cmd; (void)show;
  if (n == 0 || n >= MAX_PATH) return 1;
  strcat(self, ".cmdline");
  f = CreateFileA(self, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, NULL);
  if (f == INVALID_HANDLE_VALUE) return 2;
  WriteFile(f, line, (DWORD)strlen(line), &written, NULL);
  WriteFile(f, "\n", 1, &written, NULL);
  CloseHandle(f);
  scan = strstr(line, "/scanandexit ");
  if (scan != NULL && GetEnvironmentVariableA("ARGRECORD_NOSCAN", NULL, 0) == 0) {
    f = CreateFileA(scan + 13, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 3;
    WriteFile(f, "PGIM", 4, &written, NULL);
    CloseHandle(f);
  }
  return 0;
}
