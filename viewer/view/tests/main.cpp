// The view tests run inside an application in the Windows trees (windows, device contexts and
// the working store's compound files need one), and as a plain program natively.
#include <gtest/gtest.h>

#include <afx.h>

#if AFX_WINDOWS_TREE
#  include <afxwin.h>
#  include <objbase.h>

#  include <cstdarg>

class CViewTestApp : public CWinApp {
 public:
  CViewTestApp() : CWinApp(NULL) {}
};

CViewTestApp theViewTestApp;

namespace {

// Writes straight to the error handle: the C library's streams may be locked by the code
// that faulted.
void Say(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  const int n = ::wvsprintfA(text, format, args);
  va_end(args);
  DWORD written = 0;
  if (n > 0) ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, (DWORD)n, &written, NULL);
}

BOOL CALLBACK PrintWindowText(HWND wnd, LPARAM) {
  if (!::IsWindowVisible(wnd)) return TRUE;
  char title[256] = "", cls[64] = "";
  ::GetWindowTextA(wnd, title, sizeof title);
  ::GetClassNameA(wnd, cls, sizeof cls);
  Say("  window \"%s\" (%s)%s\n", title, cls, ::IsWindowEnabled(wnd) ? "" : " disabled");
  return TRUE;
}

// A fault that nothing handles ends the run at once with what it was and where, and the
// windows the program had open, instead of waiting for a debugger that never comes.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  static LONG s_reporting = 0;
  if (::InterlockedExchange(&s_reporting, 1) != 0) ::TerminateProcess(::GetCurrentProcess(), 3);
  const EXCEPTION_RECORD* rec = info->ExceptionRecord;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Raw addresses only: naming their modules would take the loader's lock, which the
  // faulting code may hold.
  Say("\nCRASH in %s.%s: exception 0x%08lx at %p", test != NULL ? test->test_suite_name() : "?",
      test != NULL ? test->name() : "?", (unsigned long)rec->ExceptionCode, rec->ExceptionAddress);
  if (rec->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && rec->NumberParameters >= 2)
    Say(" (%s %p)", rec->ExceptionInformation[0] ? "writing" : "reading", (void*)rec->ExceptionInformation[1]);
  Say("\n");
  ::EnumThreadWindows(::GetCurrentThreadId(), PrintWindowText, 0);
  ::TerminateProcess(::GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#if AFX_WINDOWS_TREE
  ::SetUnhandledExceptionFilter(ReportCrash);
  static char szCmdLine[] = "";
  AfxWinInit(::GetModuleHandle(NULL), NULL, szCmdLine, SW_SHOWNORMAL);
  CoInitialize(NULL);
#endif
  const int result = RUN_ALL_TESTS();
#if AFX_WINDOWS_TREE
  CoUninitialize();
#endif
  return result;
}
