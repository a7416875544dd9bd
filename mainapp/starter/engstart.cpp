// Keeps the engine connection open, so that the engine's worker sends the scheduled faxes
// and the line is served, while no line steward runs. It opens the engine as the line
// steward does, runs until it is closed (a close message to its window "Vellora Engine
// Starter", the end of the session or a quit message), and closes the engine again.
// A second copy, or one started while another process holds the connection, ends at once.
#include <windows.h>

#include <string>

#include <vlfapi32.h>

namespace {

const char kClassName[] = "VelloraEngineStarter";

LRESULT CALLBACK StarterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      ::DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// The engine's open command line: "/e /y" and the product registry path.
std::string OpenCommandLine() {
  char path[MAX_PATH] = {};
  HMODULE prod = ::LoadLibraryExA("VLPROD32.dll", NULL, LOAD_LIBRARY_AS_DATAFILE);
  if (prod != NULL) {
    ::LoadStringA(prod, 6, path, sizeof path);
    ::FreeLibrary(prod);
  }
  return std::string("/e /y") + path;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HANDLE once = ::CreateMutexA(NULL, FALSE, "VelloraEngineStarter.Instance");
  if (once != NULL && ::GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  if (FapiOpen(OpenCommandLine().c_str()) != 0) return 0;  // another process holds the engine

  WNDCLASSA wc = {};
  wc.lpfnWndProc = StarterProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  ::RegisterClassA(&wc);
  HWND hwnd = ::CreateWindowA(kClassName, "Vellora Engine Starter", WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL,
                              instance, NULL);
  MSG msg;
  while (hwnd != NULL && ::GetMessageA(&msg, NULL, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  FapiClose();
  if (once != NULL) ::CloseHandle(once);
  return 0;
}
