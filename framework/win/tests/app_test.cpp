// The application object: command lines, settings in the registry and in an INI file,
// message boxes and formatted strings, threads, and the sample program's whole run.
#include "afxwin.h"
#include "childprogram.h"
#include "guitest.h"
#include "sampledll.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Exercises the application object the test program runs with, plus threads, module states and a
// separate sample program. Several tests change state shared by the whole process, such as the
// command line pointer, the profile name and the resource handle, and put it back so that later
// tests find the program's own values. CheckProfileRoundTrips is run against both settings stores,
// so one set of expectations covers the two. The sample program is started as its own process and
// judged from outside, by its exit code or by its windows.
struct CommandLineCase {
  const char* line;
  int shell;
  const char* file;
  const char* printer;
};

// Logs each parameter as the parser delivers it, then passes it to the base class so normal
// parsing still happens. A leading slash marks a flag and a trailing "!" marks the last parameter.
class CRecordingInfo : public CCommandLineInfo {
 public:
  std::vector<std::string> words;
  void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override {
    words.push_back(std::string(bFlag ? "/" : "") + pszParam + (bLast ? "!" : ""));
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
  }
};

TEST(CommandLine, ParsesWordsFlagsAndQuotes) {
  const CommandLineCase cases[] = {
      {"", CCommandLineInfo::FileNew, "", ""},
      {"doc.fax", CCommandLineInfo::FileOpen, "doc.fax", ""},
      {"\"C:\\My Faxes\\a b.fax\"", CCommandLineInfo::FileOpen, "C:\\My Faxes\\a b.fax", ""},
      {"/p doc.fax", CCommandLineInfo::FilePrint, "doc.fax", ""},
      {"-pt doc.fax Printer drv port", CCommandLineInfo::FilePrintTo, "doc.fax", "Printer"},
      {"/dde", CCommandLineInfo::FileDDE, "", ""},
      {"/Unregister", CCommandLineInfo::AppUnregister, "", ""},
  };
  CWinApp* pApp = AfxGetApp();
  LPTSTR oldCmdLine = pApp->m_lpCmdLine;
  for (const CommandLineCase& c : cases) {
    // The application's pointer is to writable characters, so each literal is copied into a string
    // that outlives the parse.
    std::string line = c.line;
    pApp->m_lpCmdLine = &line[0];
    CCommandLineInfo info;
    pApp->ParseCommandLine(info);
    EXPECT_EQ(c.shell, (int)info.m_nShellCommand) << c.line;
    EXPECT_STREQ(c.file, info.m_strFileName) << c.line;
    EXPECT_STREQ(c.printer, info.m_strPrinterName) << c.line;
  }
  std::string line = "  /s  one \"two three\"  ";
  pApp->m_lpCmdLine = &line[0];
  CRecordingInfo rec;
  pApp->ParseCommandLine(rec);
  // Quotes are stripped and blanks collapse. The blanks after the closing quote must not cost "two
  // three" its mark as the last word.
  EXPECT_EQ((std::vector<std::string>{"/s", "one", "two three!"}), rec.words);
  // The pointer still aims into the local string, which ends with this test.
  pApp->m_lpCmdLine = oldCmdLine;
}

// Settings round trips, once in the registry and once in the INI file.
void CheckProfileRoundTrips(CWinApp* pApp) {
  EXPECT_TRUE(pApp->WriteProfileInt("Section", "Number", -17));
  // The integer comes back unsigned, so -17 is compared as its wrapped value, 4294967279.
  EXPECT_EQ((UINT)-17, pApp->GetProfileInt("Section", "Number", 5));
  EXPECT_EQ(5u, pApp->GetProfileInt("Section", "Missing", 5));
  EXPECT_TRUE(pApp->WriteProfileString("Section", "Text", "Hello, world"));
  EXPECT_STREQ("Hello, world", pApp->GetProfileString("Section", "Text", "x"));
  EXPECT_STREQ("fallback", pApp->GetProfileString("Section", "Nothing", "fallback"));
  // The zero first byte would cut the data short if it were handled as a C string anywhere on the
  // way.
  BYTE data[] = {0x00, 0x12, 0xAB, 0xFF, 0x7F};
  EXPECT_TRUE(pApp->WriteProfileBinary("Section", "Blob", data, sizeof(data)));
  LPBYTE pData = NULL;
  UINT nBytes = 0;
  ASSERT_TRUE(pApp->GetProfileBinary("Section", "Blob", &pData, &nBytes));
  ASSERT_EQ(sizeof(data), nBytes);
  EXPECT_EQ(0, memcmp(data, pData, nBytes));
  // A successful read hands the caller a buffer made with new[].
  delete[] pData;
  EXPECT_FALSE(pApp->GetProfileBinary("Section", "Absent", &pData, &nBytes));
  // A failed read must reset the pointer; here it would otherwise still hold the address just
  // freed.
  EXPECT_EQ(nullptr, pData);
}

TEST(Settings, RegistryAndIniFile) {
  CWinApp* pApp = AfxGetApp();
  LPCTSTR oldKey = pApp->m_pszRegistryKey;
  LPCTSTR oldProfile = pApp->m_pszProfileName;
  // INI file first: a private file in the temporary folder.
  char szIni[MAX_PATH];
  ::GetTempPathA(MAX_PATH, szIni);
  strcat(szIni, "vlframe_test.ini");
  ::DeleteFileA(szIni);
  // Without a registry key the settings go to the file named by m_pszProfileName.
  pApp->m_pszRegistryKey = NULL;
  pApp->m_pszProfileName = szIni;
  CheckProfileRoundTrips(pApp);
  // A corrupt binary value in the file is refused, not half read.
  ::WritePrivateProfileStringA("Section", "Bad", "ABZ", szIni);
  LPBYTE pData = NULL;
  UINT nBytes = 0;
  EXPECT_FALSE(pApp->GetProfileBinary("Section", "Bad", &pData, &nBytes));
  ::DeleteFileA(szIni);

  // The name pointed to the local szIni. It is restored before the registry part, which also uses
  // it as the last part of the key path.
  pApp->m_pszProfileName = oldProfile;
  pApp->SetRegistryKey("Vellora Framework Tests");
  CheckProfileRoundTrips(pApp);
  HKEY hKey = pApp->GetSectionKey("Section");
  ASSERT_NE(nullptr, hKey);
  DWORD dwType = 0;
  // Only the type is asked for, to show that an integer is stored as a DWORD value and not as
  // text.
  EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(hKey, "Number", NULL, &dwType, NULL, NULL));
  EXPECT_EQ((DWORD)REG_DWORD, dwType);
  ::RegCloseKey(hKey);
  // The keys are deleted from the innermost outwards, because RegDeleteKey refuses a key that
  // still has subkeys.
  std::string appKey = std::string("Software\\Vellora Framework Tests\\") + pApp->m_pszProfileName;
  ::RegDeleteKeyA(HKEY_CURRENT_USER, (appKey + "\\Section").c_str());
  ::RegDeleteKeyA(HKEY_CURRENT_USER, appKey.c_str());
  ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vellora Framework Tests");
  (void)oldKey;
}

TEST(MessageBoxes, TitleFormattingAndPromptsById) {
  // The recorder takes the boxes' captions and texts, so the test runs on without a user.
  vltest::MessageBoxRecorder boxes;
  AfxMessageBox("Plain text");
  AfxMessageBox(IDS_TEST_PROMPT, MB_OK);
  AfxMessageBox(AFX_IDP_PARSE_INT, MB_OK);  // the framework's own string table
  ASSERT_EQ(3u, boxes.Boxes().size());
  EXPECT_EQ("Framework Tests", boxes.Boxes()[0].caption);
  EXPECT_EQ("Plain text", boxes.Boxes()[0].text);
  EXPECT_EQ("A prompt by number.", boxes.Boxes()[1].text);
  EXPECT_EQ("Please enter an integer.", boxes.Boxes()[2].text);

  CString s;
  AfxFormatString2(s, IDS_TEST_FORMAT, "a.txt", "b.txt");
  // The first string appears twice: one placeholder may be used more than once in a format.
  EXPECT_STREQ("Copy a.txt to b.txt (a.txt)", s);
  AfxFormatString1(s, AFX_IDP_PARSE_STRING_SIZE, "40");
  EXPECT_STREQ("Please enter no more than 40 characters.", s);
  AfxFormatString2(s, AFX_IDP_PARSE_REAL_RANGE, "0", "200");
  EXPECT_STREQ("Please enter a number between 0 and 200.", s);
}

// Counts its run and answers 7 if it sees a thread object of its own, or 1 if it sees none or the
// application's. The test reads that answer as the exit code.
UINT AFX_CDECL CountingThread(LPVOID pParam) {
  LONG* pCount = (LONG*)pParam;
  ::InterlockedIncrement(pCount);
  // The thread has its own thread object.
  return AfxGetThread() != NULL && AfxGetThread() != AfxGetApp() ? 7 : 1;
}

TEST(Threads, SuspendedStartPriorityAndExitCode) {
  LONG count = 0;
  // The suspended start leaves time to clear m_bAutoDelete; a running thread could end and delete
  // its object before the next line.
  CWinThread* pThread = AfxBeginThread(CountingThread, &count, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(nullptr, pThread);
  pThread->m_bAutoDelete = FALSE;  // kept to read the exit code
  ::Sleep(50);
  EXPECT_EQ(0, count);  // still suspended
  EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, pThread->GetThreadPriority());
  pThread->ResumeThread();
  // The handle belongs to the thread object, which is still there because auto-delete is off.
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pThread->m_hThread, 5000));
  DWORD dwExit = 0;
  ::GetExitCodeThread(pThread->m_hThread, &dwExit);
  EXPECT_EQ(7u, dwExit);
  EXPECT_EQ(1, count);
  delete pThread;

  // Auto-deleting threads clean up by themselves.
  for (int i = 0; i < 3; i++) ASSERT_NE(nullptr, AfxBeginThread(CountingThread, &count));
  // One run from the first thread and three from the loop make 4. The wait also keeps count, a
  // local variable, in place until the last thread has incremented it.
  EXPECT_TRUE(vltest::PumpUntil([&] { return count == 4; }, 5000));
}

TEST(ModuleState, DllStringsComeFromTheDll) {
  char text[128] = "";
  ASSERT_TRUE(SampleLoadString(text, sizeof(text)));
  EXPECT_STREQ("Text from the sample DLL", text);
  EXPECT_TRUE(SampleAppInitialized());
  CString own;
  // The same string id exists in both modules, so the text tells which module's resources were
  // searched.
  ASSERT_TRUE(own.LoadString(IDS_SAMPLE));
  EXPECT_STREQ("Text from the test program", own);
  // The calls into the DLL must leave the program's own module state current.
  EXPECT_EQ(AfxGetApp(), AfxGetModuleState()->m_pCurrentWinApp);
}

TEST(ModuleState, ExtensionModulesJoinTheResourceChain) {
  // The sample DLL's resources, found through the chain once it is an extension module.
  HMODULE hDll = ::GetModuleHandleA("VLSAMPLEDLG.dll");
  ASSERT_NE(nullptr, hDll);
  AFX_EXTENSION_MODULE ext = {FALSE, NULL, NULL};
  const UINT kDllOnly = IDS_SAMPLE_TITLE;  // present in both: test the chain with a dialog
  (void)kDllOnly;
  EXPECT_EQ(AfxGetResourceHandle(), AfxFindResourceHandle(MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG));
  AfxSetResourceHandle(AfxGetFrameworkHandle());  // the program's own resources out of the way
  // This check comes before the DLL joins, so that the later success can only come from the chain.
  EXPECT_EQ(nullptr, AfxFindResourceHandle(MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG));
  ASSERT_TRUE(AfxInitExtensionModule(ext, hDll));
  // Constructing this object is what puts the module into the chain; it has to be on the heap,
  // since the termination call deletes it.
  CDynLinkLibrary* pLib = new CDynLinkLibrary(ext);
  EXPECT_EQ(hDll, AfxFindResourceHandle(MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG));
  CString s;
  EXPECT_TRUE(s.LoadString(IDS_SAMPLE));
  EXPECT_STREQ("Text from the sample DLL", s);
  AfxTermExtensionModule(ext);
  (void)pLib;  // deleted by AfxTermExtensionModule
  EXPECT_EQ(nullptr, AfxFindResourceHandle(MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG));
  AfxSetResourceHandle(::GetModuleHandle(NULL));
}

TEST(SampleProgram, RunsIdlesShowsTheDllDialogAndEndsWithItsMainWindow) {
  char szPath[MAX_PATH];
  ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
  // The sample program is expected in the same folder as the test program: the file name after the
  // last backslash is replaced.
  strcpy(strrchr(szPath, '\\') + 1, "vlsampleapp.exe");
  std::string cmd = std::string("\"") + szPath + "\" /auto";
  STARTUPINFOA si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(::CreateProcessA(szPath, &cmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) << "system error " << GetLastError();
  DWORD dwWait = ::WaitForSingleObject(pi.hProcess, 30000);
  DWORD dwExit = 0xFFFF;
  ::GetExitCodeProcess(pi.hProcess, &dwExit);
  // A process that hangs is ended, and the handles are closed, before the assertions, since a
  // failed ASSERT leaves the test at once.
  if (dwWait != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 99);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  ASSERT_EQ(WAIT_OBJECT_0, dwWait);
  EXPECT_EQ(0u, dwExit) << "failed checks (bits): " << dwExit;
}

// A program started while another program's window is in front opens its first window in
// front, with the keyboard, and drawn as the active window (its dialog took the activation
// before it was shown, while the other program was still in front).
TEST(SampleProgram, FirstDialogOpensActiveInFrontOfAnotherProgram) {
  ASSERT_TRUE(vltest::WaitForDesktop());
  HWND front = ::CreateWindowExA(0, "STATIC", "Program in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                                 NULL, NULL, NULL, NULL);
  ASSERT_NE(nullptr, front);
  ::SetForegroundWindow(front);
  // The test means something only if the other window really is in front before the sample starts.
  ASSERT_TRUE(vltest::PumpUntil([&] { return ::GetForegroundWindow() == front; }, 30000));

  char szPath[MAX_PATH];
  ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
  strcpy(strrchr(szPath, '\\') + 1, "vlsampleapp.exe");
  vltest::Program sample;
  ASSERT_TRUE(sample.Start(szPath, "/front"));
  HWND dialog = NULL;
  ASSERT_TRUE(vltest::PumpUntil([&] {
    dialog = ::FindWindowA(NULL, "Sample Program Dialog");
    return dialog != NULL && ::IsWindowVisible(dialog);
  }, 60000)) << sample.State();
  EXPECT_TRUE(vltest::PumpUntil([&] { return ::GetForegroundWindow() == dialog; }, 30000));
  GUITHREADINFO info = {sizeof info};
  ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, NULL), &info));
  // The thread's own active window is checked apart from the foreground window, because the two
  // can differ.
  EXPECT_EQ(dialog, info.hwndActive);
  // The caption is drawn later than the activation, so the test waits for it instead of looking
  // once.
  EXPECT_TRUE(vltest::PumpUntil([&] { return vltest::CaptionDrawnActive(dialog); }, 30000))
      << "the dialog's caption is drawn as an inactive window's";
  EXPECT_FALSE(vltest::CaptionDrawnActive(front));

  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(sample.WaitForEnd(60000)) << sample.State();
  ::DestroyWindow(front);
}

}  // namespace
