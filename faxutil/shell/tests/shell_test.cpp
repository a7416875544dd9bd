// Tests of the VLUTIL32 shell under Wine.
#include <gtest/gtest.h>

#include <process.h>
#include <stdio.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cfgids.h>
#include <guitest.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include <jobwindow.h>
#include <printjob.h>

#include "printerturn.h"
#include "utilshell.h"


namespace {

// The folder of the running test program with its closing backslash: the path is cut just after
// its last backslash, so "C:\t\x.exe" gives "C:\t\". The helper programs argrecord.exe and
// vlutil_shellpeer.exe are expected there.
std::string BinDir() {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of('\\') + 1);
}

// A fresh empty folder under the temporary folder (the name may contain blanks).
std::string FreshDir(const std::string& name) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  // The blank in "vlutil shell" gets into each path made here, so the quoting and splitting of
  // command lines is exercised even where the name passed in has no blank.
  std::string dir = std::string(tmp) + "vlutil shell\\";
  // CreateDirectoryA makes one level only, so the parent comes first. It fails when the folder is
  // left from an earlier run, which is ignored.
  CreateDirectoryA(dir.c_str(), NULL);
  dir += name + "\\";
  // Empty it from an earlier run.
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  // On a first run the folder does not exist yet, the search fails and there is nothing to empty.
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // Plain files only; a subfolder stays with its contents. An old record inside one is removed
      // by PlaceRecorder.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  CreateDirectoryA(dir.c_str(), NULL);
  return dir;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Binary mode keeps line ends as they were written, so the recorder's single "\n" can be compared
// exactly. A file that cannot be opened gives an empty text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Asks for content and not just for the file: the recorder creates its file first and writes the
// line afterwards, so a file that merely exists could still be read as empty.
bool WaitForFile(const std::string& path, DWORD ms = 10000) {
  return vltest::PumpUntil([&] { return Exists(path) && !ReadAll(path).empty(); }, ms);
}

// A copy of the command-line recorder at path.
std::string PlaceRecorder(const std::string& path) {
  EXPECT_TRUE(CopyFileA((BinDir() + "argrecord.exe").c_str(), path.c_str(), FALSE)) << path;
  // The recorder appends, so a line from an earlier run would stand in front of the new one and
  // break the exact comparisons.
  DeleteFileA((path + ".cmdline").c_str());
  return path;
}

// Runs the peer program to its end and returns its exit code. 999 means that it could not be
// started and 998 that no exit code could be read; a peer still running after 60 seconds gives
// STILL_ACTIVE (259).
DWORD RunPeer(const std::string& args) {
  std::string line = "\"" + BinDir() + "vlutil_shellpeer.exe\" " + args;
  STARTUPINFOA si = {sizeof(si)};
  PROCESS_INFORMATION pi;
  // CreateProcessA takes the command line as a writable char pointer, so the text is copied into a
  // buffer with its own closing zero.
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back(0);
  if (!CreateProcessA(NULL, buf.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return 999;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 998;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

}  // namespace

// --- language type ---------------------------------------------------------------------------

TEST(LanguageType, ChosenFromTheAbbreviation) {
  // The codes are searched twice, first for a whole match without regard to case, then on two
  // letters. "ITA" finds "it" in the second search. "CHT" must be found in the first, because its
  // two letters would meet "chs" and give 13 instead of 14. "E" is too short for either and falls
  // back to 1.
  struct {
    const char* name;
    int type;
  } cases[] = {
      {"ENU", 1}, {"ENG", 1}, {"KOR", 9}, {"XYZ", 1}, {"ITA", 7}, {"JPN", 8},  {"CHS", 13},
      {"CHT", 14}, {"SVE", 16}, {"DAN", 2}, {"NLD", 3}, {"DEU", 6}, {"ESN", 10}, {"THA", 15},
      {"PTB", 12}, {"NOR", 11}, {"kr", 9},  {"", 1},    {"E", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.type, UtilLanguageTypeFromName(c.name)) << c.name;
  EXPECT_EQ(1, UtilLanguageTypeFromName(NULL));
}

// The expected type is worked out from the same locale call the library makes, so the test holds
// on a machine with another user language.
TEST(LanguageType, TheLibraryUsesTheUserLocale) {
  char abbreviation[16] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, abbreviation, sizeof(abbreviation));
  EXPECT_EQ(UtilLanguageTypeFromName(abbreviation), UtilGetLanguageType());
}

// --- entry guard -----------------------------------------------------------------------------

namespace {
// The outcome of one attempt to enter from another thread: the value EnterUtilityDll returned and
// the message boxes recorded meanwhile. The result is -1 until the thread has written it.
struct ThreadTry {
  int result = -1;
  std::vector<vltest::MessageBoxRecorder::Box> boxes;
};
// Leaves again at once when it got in, so an attempt does not change who is inside. The recorder
// must be in place before the attempt, since a refused entry shows a message box.
unsigned __stdcall TryEnter(void* arg) {
  ThreadTry* t = (ThreadTry*)arg;
  vltest::MessageBoxRecorder recorder;
  t->result = EnterUtilityDll(NULL);
  if (t->result > 0) ExitUtilityDll();
  t->boxes = recorder.Boxes();
  return 0;
}
// A thread of its own is needed because the guard nests by thread: a second attempt on the thread
// already inside would succeed. The wait comes before the return, as the thread writes into the
// local result.
ThreadTry EnterOnOtherThread() {
  ThreadTry t;
  HANDLE h = (HANDLE)_beginthreadex(NULL, 0, TryEnter, &t, 0, NULL);
  WaitForSingleObject(h, 30000);
  CloseHandle(h);
  return t;
}
}  // namespace

// Entering and leaving both return the nesting depth after the call, here 1, 2, 1, 0. Another
// thread gets 0 until the depth is back at 0, not just after the first exit.
TEST(EntryGuard, OneThreadAtATimeWithNesting) {
  ASSERT_EQ(1, EnterUtilityDll(NULL));
  EXPECT_EQ(2, EnterUtilityDll(NULL));  // the thread inside may enter again

  ThreadTry other = EnterOnOtherThread();
  EXPECT_EQ(0, other.result);
  ASSERT_EQ(1u, other.boxes.size());
  // The text comes from the library's own resources.
  EXPECT_EQ("Il driver Vellora \xe8 gi\xe0 in uso. Completare innanzitutto l'operazione in "
            "corso e riprovare",
            other.boxes[0].text);
  EXPECT_EQ("Errore", other.boxes[0].caption);

  EXPECT_EQ(1, ExitUtilityDll());
  EXPECT_EQ(0, EnterOnOtherThread().result);  // still inside once
  EXPECT_EQ(0, ExitUtilityDll());
  EXPECT_EQ(0, ExitUtilityDll());  // an extra exit stays at 0

  // A result of 1 shows that the extra exit left no negative count for the next entry to make up.
  ThreadTry later = EnterOnOtherThread();
  EXPECT_EQ(1, later.result);
  EXPECT_TRUE(later.boxes.empty());
}

// Both objects are gone at the end of the inner block. The plain entry after it returns 1 only if
// both levels were undone; with one left over it would return 2.
TEST(EntryGuard, GuardObjectLeavesOnEveryPath) {
  {
    CUtilityDllEntry entry(NULL);
    EXPECT_TRUE(entry.IsEntered());
    CUtilityDllEntry nested(NULL);
    EXPECT_TRUE(nested.IsEntered());
  }
  EXPECT_EQ(1, EnterUtilityDll(NULL));
  EXPECT_EQ(0, ExitUtilityDll());
}

// --- starting programs -----------------------------------------------------------------------

TEST(CommandLine, SplitsProgramAndArguments) {
  std::string dir = FreshDir("split");
  std::string spaced = PlaceRecorder(dir + "Line Steward.exe");
  // A quoted program ends at its closing quote. An unquoted one may hold blanks and ends after
  // ".exe" in upper or lower case, but not at the ".exe" inside a folder name such as
  // "C:\dir.exe.d". Without ".exe" the first blank ends it, as with "VLVIEW32". Blanks around the
  // whole line are dropped.
  struct {
    std::string line, program, rest;
  } cases[] = {
      {"\"C:\\Program Files\\x.exe\" /a b", "C:\\Program Files\\x.exe", "/a b"},
      {"C:\\Program Files\\Vellora\\VLStwd32.exe /autoload", "C:\\Program Files\\Vellora\\VLStwd32.exe",
       "/autoload"},
      {"C:\\Program Files\\Vellora\\VLStwd32.EXE", "C:\\Program Files\\Vellora\\VLStwd32.EXE", ""},
      {"  VLVIEW32 /q c:\\a b.fax ", "VLVIEW32", "/q c:\\a b.fax"},
      {spaced, spaced, ""},
      {"C:\\dir.exe.d\\prog.exe -x", "C:\\dir.exe.d\\prog.exe", "-x"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    CString program, rest;
    UtilSplitCommandLine(c.line.c_str(), program, rest);
    EXPECT_EQ(c.program, (const char*)program) << c.line;
    EXPECT_EQ(c.rest, (const char*)rest) << c.line;
  }
}

// The setting alone decides: with an empty command the result is 0, and passing an argument does
// not change that.
TEST(LoadLineSteward, EmptyCommandStartsNothing) {
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "", 0);
  EXPECT_EQ(0, LoadLineSteward(NULL, NULL));
  EXPECT_EQ(0, LoadLineSteward(NULL, "/nosplash"));
}

TEST(LoadLineSteward, RunsTheConfiguredProgramWithItsArgument) {
  std::string dir = FreshDir("steward");
  // Windows tries an unquoted path at its blanks in turn, so "steward\Line Steward\VLStwd32.exe"
  // would be tried as "steward\Line.exe" before the full path. That is the place of the second
  // recorder below.
  CreateDirectoryA((dir + "Line Steward").c_str(), NULL);
  std::string program = PlaceRecorder(dir + "Line Steward\\VLStwd32.exe");
  // A program at the path's first blank must never be the one started.
  std::string trap = PlaceRecorder(dir + "Line.exe");

  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, program.c_str(), 0);
  ASSERT_EQ(1, LoadLineSteward(NULL, "/nosplash"));
  ASSERT_TRUE(WaitForFile(program + ".cmdline"));
  std::string line = ReadAll(program + ".cmdline");
  // The recorder stores its whole command line, so this checks the quotes around the program and
  // the one blank before the argument. The "\n" is added by the recorder.
  EXPECT_EQ("\"" + program + "\" /nosplash\n", line);

  // Removed so that the file's return is the sign of the second start, and so that it holds that
  // start's line alone.
  DeleteFileA((program + ".cmdline").c_str());
  ASSERT_EQ(1, LoadLineSteward(NULL, NULL));
  ASSERT_TRUE(WaitForFile(program + ".cmdline"));
  // Without an argument nothing follows the closing quote, not even a blank.
  EXPECT_EQ("\"" + program + "\"\n", ReadAll(program + ".cmdline"));
  EXPECT_FALSE(Exists(trap + ".cmdline"));

  // A configured program that does not exist gives the same 0 as an empty setting.
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, (dir + "missing\\VLStwd32.exe").c_str(), 0);
  EXPECT_EQ(0, LoadLineSteward(NULL, NULL));
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "", 0);
}

TEST(Viewer, PreviewStartsTheViewerWithQ) {
  std::string dir = FreshDir("viewer");
  std::string viewer = PlaceRecorder(dir + "VLVIEW32.exe");
  UtilSetPreviewProgram(viewer.c_str());
  std::string doc = dir + "my fax.FAX";
  // The result follows the convention of WinExec: 32 and above means started, below 32 is an
  // error.
  EXPECT_GE(UtilPreviewFax(doc.c_str()), 32u);
  UtilSetPreviewProgram(NULL);
  ASSERT_TRUE(WaitForFile(viewer + ".cmdline"));
  // The program is quoted and the document is not, although both paths hold blanks; the document
  // is the rest of the line after "/q ".
  EXPECT_EQ("\"" + viewer + "\" /q " + doc + "\n", ReadAll(viewer + ".cmdline"));

  UtilSetPreviewProgram((dir + "none\\VLVIEW32.exe").c_str());
  EXPECT_LT(UtilPreviewFax(doc.c_str()), 32u);
  UtilSetPreviewProgram(NULL);
}

TEST(Viewer, ScanWaitsAndReportsTheTarget) {
  std::string dir = FreshDir("scan dir");
  std::string viewer = PlaceRecorder(dir + "VLVIEW32.exe");
  SetConfigString(CFGSTR_VIEWER_PROGRAM, viewer.c_str(), 0);
  std::string target = dir + "SCAN0000.FAX";
  // The recorder writes the target before it exits, and the call waits for that exit. The file and
  // the recorded line can therefore be checked at once, without WaitForFile as in the preview
  // test.
  EXPECT_EQ(1, UtilScanToFax(target.c_str()));
  EXPECT_TRUE(Exists(target));
  EXPECT_EQ("\"" + viewer + "\" /scanandexit " + target + "\n", ReadAll(viewer + ".cmdline"));

  // Nothing acquired: no file, 0.
  DeleteFileA(target.c_str());
  // The recorder gets the variable through the inherited environment. It then exits with 0 just as
  // before but writes no target, so the 0 expected next comes from the lack of a file and not from
  // the exit code.
  SetEnvironmentVariableA("ARGRECORD_NOSCAN", "1");
  EXPECT_EQ(0, UtilScanToFax(target.c_str()));
  // NULL removes the variable, so recorders started later write their target again.
  SetEnvironmentVariableA("ARGRECORD_NOSCAN", NULL);
  EXPECT_FALSE(Exists(target));
}

// --- unique names ----------------------------------------------------------------------------

TEST(UniqueNames, CandidatesCountOverThePrefixTail) {
  CString folder("C:\\work\\");
  // With "QX000000" the number replaces the end of the prefix and the length stays: 123456 gives
  // "QX123456", and 99999999 covers all eight places. One digit more than the prefix has places
  // gives an empty name. "AB" and "Anteprima" have no zeros to replace, so the number is added
  // behind them.
  struct {
    const char* prefix;
    const char* ext;
    DWORD i;
    const char* name;
  } cases[] = {
      {"QX000000", "SCH", 0, "C:\\work\\QX000000.SCH"},
      {"QX000000", "SCH", 1, "C:\\work\\QX000001.SCH"},
      {"QX000000", "SCH", 9, "C:\\work\\QX000009.SCH"},
      {"QX000000", "SCH", 10, "C:\\work\\QX000010.SCH"},
      {"QX000000", "SCH", 123456, "C:\\work\\QX123456.SCH"},
      {"QX000000", "SCH", 99999999, "C:\\work\\99999999.SCH"},
      {"SCAN0000", "FAX", 100000000, ""},
      {"AB", "FAX", 7, "C:\\work\\AB7.FAX"},
      {"Anteprima", "FAX", 1, "C:\\work\\Anteprima1.FAX"},
      {"Anteprima", "FAX", 12, "C:\\work\\Anteprima12.FAX"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(c.name),
              (const char*)UtilUniqueCandidate(folder, c.prefix, c.ext, c.i))
        << c.prefix << " " << c.i;
}

TEST(UniqueNames, EachCallTakesAFreeName) {
  std::string dir = FreshDir("unique");
  CString a = UtilMakeUniqueName(dir.c_str(), "QX000000", "SCH");
  // The first call has left a file under the name it returned, so the same arguments must now lead
  // to the next number.
  CString b = UtilMakeUniqueName(dir.c_str(), "QX000000", "SCH");
  // An empty prefix stands for the library's own one, "CAP00000".
  CString c = UtilMakeUniqueName(dir.c_str(), "", "FAX");
  EXPECT_EQ(dir + "QX000000.SCH", (const char*)a);
  EXPECT_EQ(dir + "QX000001.SCH", (const char*)b);
  EXPECT_EQ(dir + "CAP00000.FAX", (const char*)c);
  EXPECT_TRUE(Exists((const char*)a));
  EXPECT_TRUE(Exists((const char*)b));
  // The folder without a closing backslash is the same folder.
  std::string bare = dir.substr(0, dir.size() - 1);
  // Numbers 0 and 1 are taken, so 2 is right only if the search looked into the same folder; in
  // another one it would start again at 0.
  EXPECT_EQ(dir + "QX000002.SCH", (const char*)UtilMakeUniqueName(bare.c_str(), "QX000000", "SCH"));
  // A folder that does not exist gives no name.
  EXPECT_TRUE(UtilMakeUniqueName((dir + "missing\\").c_str(), "QX000000", "SCH").IsEmpty());
}

TEST(UniqueNames, TwoProcessesNeverShareAName) {
  std::string dir = FreshDir("race");
  std::string out1 = dir + "names1.txt", out2 = dir + "names2.txt";
  const int kEach = 40;
  // The folder is passed without its closing backslash, because a backslash directly before a
  // quote would be read by the peer as an escaped quote and join the following arguments to the
  // path.
  std::string peer = "\"" + BinDir() + "vlutil_shellpeer.exe\" unique \"" +
                     dir.substr(0, dir.size() - 1) + "\" " + std::to_string(kEach) + " ";
  // Start both peers before waiting for either.
  std::vector<PROCESS_INFORMATION> peers;
  // RunPeer cannot be used here: it waits for the process it starts, so the two searches for free
  // names would run one after the other and never compete.
  for (const std::string& out : {out1, out2}) {
    std::string line = peer + "\"" + out + "\"";
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessA(NULL, buf.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) << "system error " << GetLastError();
    peers.push_back(pi);
  }
  for (auto& pi : peers) {
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // A set keeps a repeated name once. Its size equals the number of lines only if no name was
  // given twice: 2 * 40 lines must give 80 different names.
  std::set<std::string> names;
  int total = 0;
  for (const std::string& out : {out1, out2}) {
    std::istringstream in(ReadAll(out));
    for (std::string line; std::getline(in, line);) {
      EXPECT_FALSE(line.empty());
      names.insert(line);
      ++total;
    }
  }
  EXPECT_EQ(2 * kEach, total);
  EXPECT_EQ((size_t)total, names.size());
}

// --- shared counters -------------------------------------------------------------------------

TEST(Counters, KindsOneAndTwoAreSharedAcrossProcesses) {
  for (int kind : {1, 2}) {
    DWORD seen = 0;
    FaxStatusUpdated(kind, &seen);  // catch up
    // After the catch-up this is the current shared count. Asking again without a bump in between
    // must give 0 and leave the value as it is.
    DWORD before = seen;
    EXPECT_EQ(0, FaxStatusUpdated(kind, &seen));
    EXPECT_EQ(before, seen);
    ASSERT_EQ(0u, RunPeer("bump " + std::to_string(kind) + " 3"));
    // Three bumps in the other process show here as one change: the call returns 1, moves the
    // caller's value from before to before + 3, and the next call returns 0 again.
    EXPECT_EQ(1, FaxStatusUpdated(kind, &seen));
    EXPECT_EQ(before + 3, seen);
    EXPECT_EQ(0, FaxStatusUpdated(kind, &seen));
    // FaxUpdateStatus returns the new count, one above the peer's three. This process sees its own
    // bump as a change too, since the caller's value is still at before + 3.
    EXPECT_EQ((int)before + 4, FaxUpdateStatus(kind));
    EXPECT_EQ(1, FaxStatusUpdated(kind, &seen));
  }
}

TEST(Counters, OtherKindsChangeNothing) {
  // A start value other than 0 makes it visible if a refused kind still wrote to the caller's
  // variable.
  DWORD seen = 12345;
  EXPECT_EQ(0, FaxUpdateStatus(3));
  EXPECT_EQ(0, FaxUpdateStatus(-1));
  EXPECT_EQ(0, FaxStatusUpdated(-1, &seen));
  EXPECT_EQ(0, FaxStatusUpdated(3, &seen));
  EXPECT_EQ(12345u, seen);
}

TEST(Counters, KindZeroIsTheEnginesProgramCounter) {
  uint32_t engineStamp = 0;
  // The first call only fetches the engine's current stamp. With the library's value started from
  // it, no change is due until the bump; after that both ways must report one and end at the same
  // stamp.
  FapiCounterChanged(4, &engineStamp);
  DWORD seen = engineStamp;
  EXPECT_EQ(0, FaxStatusUpdated(0, &seen));
  FaxUpdateStatus(0);
  EXPECT_NE(0, FapiCounterChanged(4, &engineStamp));
  EXPECT_NE(0, FaxStatusUpdated(0, &seen));
  EXPECT_EQ(engineStamp, seen);
}

// --- modal lock ------------------------------------------------------------------------------

namespace {
// Uses the system class STATIC, so no class has to be registered. A window made with an owner
// counts as that owner's pop-up for GetLastActivePopup.
HWND MakeWindow(const char* title, HWND owner) {
  HWND w = CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                           100, owner, NULL, NULL, NULL);
  vltest::Pump();
  return w;
}
}  // namespace

TEST(ModalLock, DisablesAndBringsThePopupForward) {
  // Without a window there is nothing to lock and the result is 0, where the calls with a window
  // give 1.
  EXPECT_EQ(0, SetModalApp(NULL, 1));
  HWND app = MakeWindow("modal lock app", NULL);
  HWND dialog = MakeWindow("modal lock dialog", app);  // the app's own pop-up
  HWND other = MakeWindow("modal lock other", NULL);
  SetActiveWindow(other);
  vltest::Pump();

  BOOL hooked = FALSE;
  ASSERT_EQ(1, SetModalApp(app, 1));
  EXPECT_FALSE(IsWindowEnabled(app));
  // The first lock takes the count from 0 to 1 and sets the hook; the matching enable further down
  // must undo both.
  EXPECT_EQ(1, UtilModalLockCount(&hooked));
  EXPECT_TRUE(hooked);

  // A click on the disabled window brings its last active pop-up to the top.
  SetActiveWindow(dialog);
  // The dialog was active just before and so is the application's last active pop-up. Handing
  // activation to the unrelated window means that only the click below can bring it back to the
  // dialog.
  SetActiveWindow(other);
  vltest::Pump();
  // This is what Windows sends when a mouse button goes down over a disabled window: HTERROR as
  // the hit code in the low word and the mouse message in the high word.
  SendMessageA(app, WM_SETCURSOR, (WPARAM)app, MAKELPARAM(HTERROR, WM_LBUTTONDOWN));
  vltest::Pump();
  EXPECT_EQ(dialog, GetActiveWindow());

  ASSERT_EQ(1, SetModalApp(app, 0));
  EXPECT_TRUE(IsWindowEnabled(app));
  EXPECT_EQ(0, UtilModalLockCount(&hooked));
  EXPECT_FALSE(hooked);

  // An unpaired enable must not keep the next lock from hooking.
  EXPECT_EQ(1, SetModalApp(app, 0));
  // The count must stop at 0. At -1 the next lock would only reach 0 instead of 1.
  EXPECT_EQ(0, UtilModalLockCount(&hooked));
  EXPECT_EQ(1, SetModalApp(app, 1));
  EXPECT_EQ(1, UtilModalLockCount(&hooked));
  EXPECT_TRUE(hooked);
  EXPECT_EQ(1, SetModalApp(app, 0));

  DestroyWindow(other);
  // The owned dialog goes before its owner, because destroying the owner would destroy it as well
  // and leave this handle invalid.
  DestroyWindow(dialog);
  DestroyWindow(app);
}

TEST(ModalLock, ExportedUnderTheBoundNames) {
  HMODULE lib = LoadLibraryA("VLUTIL32.DLL");
  ASSERT_NE(nullptr, lib);
  // The names are looked up as text, so their decoration is part of the interface: "@8" is the
  // stdcall count of argument bytes, two arguments of four bytes. "_MsgHook" is bound without such
  // a count.
  EXPECT_EQ((FARPROC)SetModalApp, GetProcAddress(lib, "_SetModalApp@8"));
  EXPECT_EQ((FARPROC)MsgHook, GetProcAddress(lib, "_MsgHook"));
  FreeLibrary(lib);
}

// --- wave playback ---------------------------------------------------------------------------

namespace {
std::vector<DWORD> g_beeps;
// Takes the place of the real beep, which makes the beeps countable; the tests compare how many
// there were, not their times.
void RecordBeep(UINT) { g_beeps.push_back(GetTickCount()); }
}  // namespace

TEST(PlayWave, NothingToPlayGivesADoubleBeep) {
  UtilSetBeepFunction(RecordBeep);
  // The kind decides what happens when there is no file to play: 0 and 1 give two beeps, 2 and 5
  // stay silent. A path that ends in a backslash names a folder and counts as nothing to play. The
  // result is 0 either way.
  struct {
    const char* path;
    WORD kind;
    size_t beeps;
  } cases[] = {
      {"C:\\sounds\\", 1, 2},
      {"", 0, 2},
      {"C:\\no such folder\\missing.wav", 0, 2},
      {"C:\\sounds\\", 2, 0},
      {"C:\\no such folder\\missing.wav", 5, 0},
  };
  for (const auto& c : cases) {
    g_beeps.clear();
    CString path(c.path);
    EXPECT_EQ(0, PlayWave(path, c.kind)) << c.path;
    EXPECT_EQ(c.beeps, g_beeps.size()) << c.path << " kind " << c.kind;
  }
  UtilSetBeepFunction(NULL);
}

// --- surrogate-owner mode --------------------------------------------------------------------

TEST(SurrogateMode, FollowsTheBogusProfile) {
  // The name has no path, so Windows keeps this profile in its own folder. The mode is read anew
  // on each call, which is why the changes below show at once.
  WritePrivateProfileStringA("Other", "AI4Mode", "1", "bogus");
  EXPECT_TRUE(UtilIsSurrogateOwnerMode());
  WritePrivateProfileStringA("Other", "AI4Mode", "0", "bogus");
  EXPECT_FALSE(UtilIsSurrogateOwnerMode());
  // A NULL key removes the whole section, so the read falls back to its default of 0.
  WritePrivateProfileStringA("Other", NULL, NULL, "bogus");
  EXPECT_FALSE(UtilIsSurrogateOwnerMode());
}

// --- engine front ----------------------------------------------------------------------------

TEST(Engine, ActivityOfAnIdleLine) {
  FAPI_STATUS status = {};
  // When the engine gives no status the library reports 8, the same value as for a line state it
  // does not pass on.
  if (FapiGetStatus(&status, sizeof(status)) != 0) {
    EXPECT_EQ(8, FaxTaskActivity());
  } else {
    // States 0, 1, 2 and 9 come through unchanged; other states become 8.
    int expected = status.LineState == 0 ? 0 : status.LineState == 1 ? 1
                 : status.LineState == 2 ? 2 : status.LineState == 9 ? 9 : 8;
    EXPECT_EQ(expected, FaxTaskActivity());
  }
}

TEST(Engine, CapabilitiesComeFromTheEngineBlocks) {
  FAPI_VOICE_CAPS caps = {};
  VapiGetCapabilities(&caps, sizeof(caps));
  // Indexes 0 to 3 each pick one field of the engine's block, and 4 is past the last one and gives
  // 0. Comparing with the block itself makes the test independent of the devices present.
  EXPECT_EQ(caps.RecordDevices, GetVoiceCapabilities(0));
  EXPECT_EQ(caps.PlayDevices, GetVoiceCapabilities(1));
  EXPECT_EQ(caps.CapabilityBits, GetVoiceCapabilities(2));
  EXPECT_EQ(caps.Extra, GetVoiceCapabilities(3));
  EXPECT_EQ(0u, GetVoiceCapabilities(4));

  FAPI_MODEM_CAPS modem = {};
  int32_t filled = FapiGetModemCaps(&modem, sizeof(modem));
  // The bit number wraps at 32: 32 reads bit 0 again and 47 reads bit 15. When the engine filled
  // no block, the flag is expected to be 0 for each bit.
  for (int bit : {0, 1, 5, 15, 16, 31, 32, 47}) {
    int expected = filled ? ((uint32_t)(int32_t)modem.CapabilityBits >> (bit & 31)) & 1 : 0;
    EXPECT_EQ(expected, GetFapiModemCapabilitiesFlag(bit)) << bit;
  }
}

// --- queue logs ------------------------------------------------------------------------------

TEST(QueueLogs, FolderTextsAreReadWithinTheirFields) {
  FAPI_CONFIG c = {};
  strcpy(c.SpoolFolder, "C:\\spool");
  EXPECT_STREQ("C:\\spool\\TRANS.LOG", UtilQueueLogPath(c, 0));
  EXPECT_STREQ("C:\\spool\\RECV.LOG", UtilQueueLogPath(c, 1));
  // Once set, the log folder and the receive folder replace the spool folder used above. Queue 1
  // goes with the receive folder and not with the log folder, and a folder that already ends in a
  // backslash gets no second one.
  strcpy(c.LogFolder, "D:\\logs\\");
  strcpy(c.ReceiveFolder, "E:\\in");
  EXPECT_STREQ("D:\\logs\\SCHD.LOG", UtilQueueLogPath(c, 2));
  EXPECT_STREQ("E:\\in\\RECV.LOG", UtilQueueLogPath(c, 1));
  EXPECT_TRUE(UtilQueueLogPath(c, 3).IsEmpty());
  // Fields filled to their last byte end there, not in the next field.
  memset(c.LogFolder, 'L', sizeof(c.LogFolder));
  memset(c.ReceiveFolder, 'R', sizeof(c.ReceiveFolder));
  CString trans = UtilQueueLogPath(c, 0);
  // The field has 260 bytes and no closing zero here. Reading it as an ordinary C string would run
  // on into the bytes that follow.
  EXPECT_EQ(std::string(260, 'L') + "\\TRANS.LOG", (const char*)trans);
  memset(c.SpoolFolder, 'S', sizeof(c.SpoolFolder));
  // An empty log folder sends queue 2 back to the spool folder, whose 283 bytes are also filled
  // without a closing zero.
  memset(c.LogFolder, 0, sizeof(c.LogFolder));
  EXPECT_EQ(std::string(283, 'S') + "\\SCHD.LOG", (const char*)UtilQueueLogPath(c, 2));
}

namespace {
// A held task of this suite in the engine's scheduled queue (the worker leaves it alone).
int32_t SubmitHeldTask() {
  // One block holds the task header, one phone entry and one file entry, in this order. The
  // counts, entry sizes and total size set below must agree with this layout.
  std::vector<uint8_t> rec(sizeof(FAPI_TASK) + sizeof(PHONEENTRY) + sizeof(FILEENTRY), 0);
  FAPI_TASK* t = (FAPI_TASK*)rec.data();
  t->TotalSize = (uint32_t)rec.size();
  t->HeaderSize = sizeof(FAPI_TASK);
  t->EventType = 0;
  t->PhoneNumbersCount = 1;
  t->FilesCount = 1;
  t->Status = 3;
  t->ResultCode = 255;
  memcpy(t->UserFile, "QX000000.SCH", 12);
  t->PageTotalAndLock = 0x8001;
  // The date is packed as in DOS: years since 1980 from bit 9, the month from bit 5, the day
  // below. 1 January 2040 is 60 * 512 + 32 + 1 = 30753.
  t->SendDate = (FAPI_DATE)(((2040 - 1980) << 9) | (1 << 5) | 1);
  t->UserID = 1;
  t->PhoneEntrySize = sizeof(PHONEENTRY);
  t->FileEntrySize = sizeof(FILEENTRY);
  PHONEENTRY* p = (PHONEENTRY*)(rec.data() + sizeof(FAPI_TASK));
  strcpy(p->FaxNumber, "5551234");
  FILEENTRY* f = (FILEENTRY*)(rec.data() + sizeof(FAPI_TASK) + sizeof(PHONEENTRY));
  strcpy(f->Path, "C:\\none.FAX");
  return FapiSubmitTask((const FAPI_TASK*)rec.data());
}
}  // namespace

TEST(QueueLogs, ReadAndWriteTheScheduledLog) {
  int32_t handle = SubmitHeldTask();
  ASSERT_GT(handle, 0);
  DWORD count = 0;
  // The queue stays locked for the reads and writes below; count receives the number of its
  // records, and valid indexes run from 0 to count - 1.
  ASSERT_EQ(0, FapiLockQueueEx(2, &count));
  ASSERT_GE(count, 1u);
  // Without a buffer the call returns the record's size, from which the real buffer is made with 4
  // bytes more for the length in front.
  short size = FapiReadQueue(2, 0, NULL, 0);
  ASSERT_GE(size, (short)sizeof(FAPI_TASK));
  // Find the task by its handle.
  std::vector<uint8_t> buf(size + 4);
  DWORD index = 0;
  bool found = false;
  for (DWORD i = 0; i < count && !found; ++i) {
    ASSERT_EQ(size, FapiReadQueue(2, i, buf.data(), (WORD)buf.size()));
    // The first 4 bytes hold the total length, themselves included; the record starts behind them.
    EXPECT_EQ((uint32_t)size + 4, *(uint32_t*)buf.data());
    found = ((FAPI_TASK*)(buf.data() + 4))->TaskHandle == handle;
    // The loop stops right after a match, so this is left at the index of the task just submitted.
    index = i;
  }
  ASSERT_TRUE(found);
  // A short buffer gets the first bytes; below 4 bytes nothing.
  uint8_t small[10] = {};
  // Of the 10 bytes, 4 go to the length and 6 to the start of the record. The result counts the
  // record bytes copied, while the length still tells the full size.
  EXPECT_EQ(6, FapiReadQueue(2, index, small, sizeof(small)));
  EXPECT_EQ((uint32_t)size + 4, *(uint32_t*)small);
  EXPECT_EQ(0, memcmp(small + 4, buf.data() + 4, 6));
  EXPECT_EQ(0, FapiReadQueue(2, index, small, 3));
  EXPECT_EQ(0, FapiReadQueue(2, count, buf.data(), (WORD)buf.size()));  // out of range
  EXPECT_EQ(0, FapiReadQueue(3, 0, buf.data(), (WORD)buf.size()));

  // Writing: the record from byte 4 of the buffer, in place.
  FAPI_TASK* task = (FAPI_TASK*)(buf.data() + 4);
  // The task was submitted with 0 attempts, so a 7 read back can only come from this write.
  task->AttemptsCount = 7;
  EXPECT_EQ(size, FapiWriteQueue(2, index, buf.data(), (WORD)buf.size()));
  EXPECT_EQ(0, FapiWriteQueue(2, count, buf.data(), (WORD)buf.size()));  // no record there
  EXPECT_EQ(0, FapiWriteQueue(2, index, buf.data(), 3));
  EXPECT_EQ(0, FapiWriteQueue(0, 0, buf.data(), (WORD)buf.size()));
  EXPECT_EQ(0, FapiWriteQueue(1, 0, buf.data(), (WORD)buf.size()));
  std::vector<uint8_t> again(buf.size());
  EXPECT_EQ(size, FapiReadQueue(2, index, again.data(), (WORD)again.size()));
  EXPECT_EQ(7, ((FAPI_TASK*)(again.data() + 4))->AttemptsCount);
  EXPECT_EQ(0, FapiUnlockQueueEx(2, NULL));

  // Unlocked: the log is closed.
  EXPECT_EQ(0, FapiReadQueue(2, index, again.data(), (WORD)again.size()));
  // Asks the engine for the task by its handle, apart from the queue calls, to show that the write
  // changed the stored record.
  FAPI_TASK back = {};
  ASSERT_EQ(0, FapiRetrieveTask(handle, &back, sizeof(back)));
  EXPECT_EQ(7, back.AttemptsCount);
  // Takes the held task out again, since it would otherwise stay in the queue.
  EXPECT_GE(FapiDeleteTask(handle), 0);
}


#if VLUTIL_HAVE_FRAMEWORK_WIN
// --- module state ----------------------------------------------------------------------------

TEST(ModuleState, ExportsUseTheLibrarysResourcesAndApplication) {
  HMODULE lib = GetModuleHandleA("VLUTIL32.DLL");
  ASSERT_NE(nullptr, lib);
  // Getting the library's handle and not the test program's shows that the export switched to the
  // library's module state.
  EXPECT_EQ((HINSTANCE)lib, UtilResourceHandle());
  // Without a configured help file: the library's path with "HLP" after the last period.
  char path[MAX_PATH];
  GetModuleFileNameA(lib, path, MAX_PATH);
  std::string help(path);
  // The period is kept by the + 1, so "VLUTIL32.DLL" becomes "VLUTIL32.HLP" in the same folder.
  help = help.substr(0, help.find_last_of('.') + 1) + "HLP";
  ASSERT_NE(nullptr, UtilHelpFilePath());
  EXPECT_STRCASEEQ(help.c_str(), UtilHelpFilePath());
}
#endif

// The library's resources come from the scripts of its parts; strings of different parts
// that fall in one block of 16 ids must all be there (the linker used to keep one block).
TEST(ModuleResources, StringsOfEveryPartAreLoaded) {
  HMODULE lib = GetModuleHandleA("VLUTIL32.DLL");
  ASSERT_NE(nullptr, lib);
  // Pairs of ids in one block, each id from another part's script.
  const UINT ids[] = {6000, 6003, 7100, 7103, 7300, 7304, 7600, 7602, 8200, 8206, 20016, 20017};
  // A block starts at a multiple of 16: 6000 and 6003 lie in the one from 6000 to 6015, 7100 and
  // 7103 in the one from 7088 to 7103. A block lost at link time would make one id of such a pair
  // fail.
  for (UINT id : ids) {
    char text[256] = "";
    EXPECT_GT(LoadStringA(lib, id, text, sizeof(text)), 0) << "string " << id;
  }
}

#if VLUTIL_HAVE_SURROGATE
#include "surrogatewnd.h"

TEST(SurrogateOwner, StandsInForTheOwner) {
  SetConfigString(CFGSTR_FAX_PRINTER, "Vellora Fax", 0);
  HWND owner = CreateWindowExA(0, "STATIC", "surrogate owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               50, 60, 300, 200, NULL, NULL, NULL, NULL);
  vltest::Pump();
  {
    // Lives in an inner block so that its destructor has run before the owner is checked at the
    // end.
    CSurrogateWnd surrogate(CWnd::FromHandle(owner));
    HWND s = surrogate.GetSafeHwnd();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(s, CSurrogateWnd::GetSurrogate());
    EXPECT_EQ(owner, CSurrogateWnd::GetReplacedOwner());
    EXPECT_FALSE(IsWindowVisible(s));
    EXPECT_EQ("Vellora Fax", vltest::GetText(s));
    RECT a, b;
    GetWindowRect(owner, &a);
    GetWindowRect(s, &b);
    // With a menu the surrogate would lie lower by the height of one menu bar.
    EXPECT_TRUE(EqualRect(&a, &b));  // the owner has no menu
    // Disabling the surrogate (a modal dialog on it) disables the owner with it.
    EnableWindow(s, FALSE);
    vltest::Pump();
    EXPECT_FALSE(IsWindowEnabled(owner));
    EnableWindow(s, TRUE);
    vltest::Pump();
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Called before the object goes out of scope; the window handle is then NULL, so the
    // destructor does not destroy it a second time.
    surrogate.DestroyWindow();
    EXPECT_EQ(nullptr, CSurrogateWnd::GetSurrogate());
    EXPECT_FALSE(IsWindow(s));
  }
  EXPECT_TRUE(IsWindow(owner));
  DestroyWindow(owner);
}
#endif

// --- the engine's queue lock and the fax printer's turn on a thread with windows -----------

namespace {
// Holds the scheduled queue's lock (or the fax printer's turn) on a thread of its own. Once
// held, it sends a message to the waiting thread's window, which answers it only when that
// thread's wait answers sent messages, and then lets go when asked (or at once).
struct Holder {
  enum What { queueLock, printerTurn } what = queueLock;
  HWND waiter = NULL;        // sent WM_USER + 8 once held
  bool releaseAfterSend = false;
  // Both events are manual-reset: once set they stay set, so it does not matter whether the other
  // thread is already waiting.
  HANDLE held = CreateEventA(NULL, TRUE, FALSE, NULL);
  HANDLE release = CreateEventA(NULL, TRUE, FALSE, NULL);
  HANDLE thread = NULL;
  // Comes back only when the lock or turn is held, so the caller's own attempt is sure to find it
  // taken.
  void Start() {
    thread = (HANDLE)_beginthreadex(NULL, 0, Run, this, 0, NULL);
    WaitForSingleObject(held, INFINITE);
  }
  static unsigned __stdcall Run(void* arg) {
    Holder* h = (Holder*)arg;
    uint32_t n = 0;
    HANDLE turn = NULL;
    if (h->what == queueLock) {
      if (FapiQueueLock(0, 2, &n) != 0) return 1;
    } else {
      turn = CreateMutexA(NULL, TRUE, "VelloraFaxPrinterTurn");
    }
    SetEvent(h->held);
    // SendMessage to another thread's window returns only when that thread has handled the
    // message. With releaseAfterSend the lock is therefore freed only by a waiter that answers
    // sent messages during its wait; one that does not would run into its time limit.
    if (h->waiter != NULL) SendMessageA(h->waiter, WM_USER + 8, 0, 0);
    if (!h->releaseAfterSend) WaitForSingleObject(h->release, INFINITE);
    if (h->what == queueLock) FapiQueueUnlock(0, 2, &n);
    if (turn != NULL) {
      // A mutex belongs to the thread that took it, so it must be released here and not by the
      // test's thread.
      ReleaseMutex(turn);
      CloseHandle(turn);
    }
    return 0;
  }
  // The release is signalled before the join, or the thread would sleep on it forever. The events
  // are closed last because the thread uses them until it ends.
  ~Holder() {
    SetEvent(release);
    if (thread != NULL) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
    CloseHandle(held);
    CloseHandle(release);
  }
};
int g_posted = 0, g_sent = 0;
// Counts the posted message (WM_USER + 7) and the sent one (WM_USER + 8) apart, so a test can tell
// which kind a wait let through.
LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 7) {
    ++g_posted;
    return 0;
  }
  if (m == WM_USER + 8) {
    ++g_sent;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}
HWND CountingWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "vlutil lock test";
  // Two tests call this; the second registration fails and the class from the first one serves
  // again.
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
}
}  // namespace

TEST(EngineQueueLock, HeldElsewhereAnswersSentMessagesAndKeepsPostedOnesForAfter) {
  HWND wnd = CountingWindow();
  g_posted = g_sent = 0;
  // Posted before the wait starts, so it lies in the queue the whole time and would be counted if
  // the wait dispatched posted messages.
  PostMessageA(wnd, WM_USER + 7, 0, 0);
  Holder holder;
  holder.waiter = wnd;
  holder.releaseAfterSend = true;  // the lock is free once the wait has answered
  holder.Start();
  DWORD count = 0;
  int result = -1;
  ASSERT_EQ(1, UtilLockEngineQueue(2, &count, NULL, 120000, &result));
  EXPECT_EQ(CPumpingWait::done, result);
  EXPECT_EQ(1, g_sent);
  EXPECT_EQ(0, g_posted) << "a posted message waits until the lock is had";
  uint32_t n = 0;
  EXPECT_EQ(0, FapiQueueUnlock(0, 2, &n));
  vltest::Pump();
  EXPECT_EQ(1, g_posted);
  DestroyWindow(wnd);
}

TEST(EngineQueueLock, QuitCancelAndTimeLimitAreToldApart) {
  const HWND cancelling = vltest::CreateAnsweringWindow(JOBSTATUS_ISCANCELLED_MESSAGE);
  // Has no window to send to and is not told to release, so it keeps the lock until the end of the
  // test and each wait below finds it taken.
  Holder holder;
  holder.Start();
  DWORD count = 0;
  int result = -1;
  EXPECT_EQ(0, UtilLockEngineQueue(2, &count, NULL, 50, &result));
  EXPECT_EQ(CPumpingWait::gaveUp, result);
  EXPECT_EQ(0, UtilLockEngineQueue(2, &count, cancelling, 120000, &result));
  EXPECT_EQ(CPumpingWait::cancelled, result);

  // The program is asked to end while waiting: the quit message is kept for its own loop.
  PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 3, 0);
  EXPECT_EQ(0, UtilLockEngineQueue(2, &count, NULL, 120000, &result));
  EXPECT_EQ(CPumpingWait::quit, result);
  MSG msg;
  // The exit code 3 must still be there. Taking the message out also keeps it from ending a
  // message loop of a later test.
  ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(3u, msg.wParam);

  EXPECT_EQ(0, UtilLockEngineQueue(99, &count, NULL, 120000, &result));
  EXPECT_EQ(CPumpingWait::failed, result) << "a queue the engine refuses is no wait";
  DestroyWindow(cancelling);
}

TEST(FaxPrinterTurn, HeldCancelledOrNotHad) {
  const HWND cancelling = vltest::CreateAnsweringWindow(JOBSTATUS_ISCANCELLED_MESSAGE);
  {
    // The block ends this holder, and with it the turn, before the second half starts another one.
    Holder holder;
    holder.what = Holder::printerTurn;
    holder.Start();
    CFaxPrinterTurn timedOut(NULL, 50);
    EXPECT_FALSE(timedOut.Held());
    EXPECT_FALSE(timedOut.Cancelled()) << "a turn that could not be had is no cancel";
    EXPECT_EQ(CPumpingWait::gaveUp, timedOut.Result());
    CFaxPrinterTurn cancelled(cancelling);
    EXPECT_FALSE(cancelled.Held());
    EXPECT_TRUE(cancelled.Cancelled());
  }
  HWND wnd = CountingWindow();
  g_sent = 0;
  Holder holder;
  holder.what = Holder::printerTurn;
  holder.waiter = wnd;
  holder.releaseAfterSend = true;
  holder.Start();
  {
    CFaxPrinterTurn turn;
    EXPECT_TRUE(turn.Held());
    EXPECT_FALSE(turn.Cancelled());
    // The holder sent its message before it let go, so the turn was won by a wait that answered
    // it.
    EXPECT_EQ(1, g_sent);
    CFaxPrinterTurn again;  // taken again by the thread that holds it
    EXPECT_TRUE(again.Held());
  }
  DestroyWindow(wnd);
  DestroyWindow(cancelling);
}
