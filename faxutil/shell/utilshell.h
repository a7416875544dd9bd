// The shell of the fax utility library VLUTIL32: the entry guard of its long operations,
// the starting of the line steward and the viewer, the modal lock used by the viewer's
// previews, wave playback, the engine front (status, receive, abort, capabilities), the
// change counters shared by every process, the queue log readers and unique file names.
#pragma once

#include <afx.h>
#include <windows.h>

#include <utilver.h>
#include <fapitask.h>

// The library's export switch.
#define VLUTIL_API UTIL_API

// --- Entry guard --------------------------------------------------------------------------
// One thread at a time inside the library's long operations; the thread inside may enter
// again. Another thread is refused with message 7410 (owned by the window or the active
// window) and gets 0. ExitUtilityDll undoes one successful entry.
VLUTIL_API int EnterUtilityDll(HWND hwnd);
VLUTIL_API int ExitUtilityDll();

// Brackets a long operation: enters on construction, leaves on destruction when entered.
class CUtilityDllEntry {
 public:
  explicit CUtilityDllEntry(HWND hwnd) : m_bEntered(EnterUtilityDll(hwnd) != 0) {}
  ~CUtilityDllEntry() { if (m_bEntered) ExitUtilityDll(); }
  BOOL IsEntered() const { return m_bEntered; }
  CUtilityDllEntry(const CUtilityDllEntry&) = delete;
  CUtilityDllEntry& operator=(const CUtilityDllEntry&) = delete;
 private:
  BOOL m_bEntered;
};

// --- Starting programs --------------------------------------------------------------------
// Runs configuration string 10800 (the line steward's command line), followed by a blank and
// the argument when one is given, without activating it. 1 when started; 0 when the string is
// empty or the start failed. The window is not used.
VLUTIL_API int LoadLineSteward(HWND hwnd, const char* argument);

// Starts a program. The command line's program path is quoted when it is given to the system,
// so that a path with blanks cannot name another program; the arguments follow as given.
// Answers a start result in the WinExec manner (above 31 when started, else the reason:
// 0 out of resources, 2 file not found, 3 path not found, 5 access denied, 11 bad format).
// With a wait, the call returns when the program has ended and stores its exit code.
VLUTIL_API UINT UtilStartProgram(const char* commandLine, const char* arguments, int showCmd,
                                 BOOL wait = FALSE, DWORD* exitCode = NULL);
// Splits a command line into its program path and the rest (both trimmed): a quoted first
// word, else the whole line when it names an existing file, else the text up to and including
// the first ".exe" followed by a blank or the end, else the first word.
VLUTIL_API void UtilSplitCommandLine(const char* commandLine, CString& program, CString& rest);

// Preview of a fax document: "VLVIEW32 /q " and the path, shown restored. Start result as
// UtilStartProgram.
VLUTIL_API UINT UtilPreviewFax(const char* path);
// Names another program for the previews (tests); null restores "VLVIEW32".
VLUTIL_API void UtilSetPreviewProgram(const char* program);
// Scan into a fax document: the viewer of configuration string 10804 with " /scanandexit "
// and the target, as a new process; waits for it to end. 1 when the target exists afterwards.
VLUTIL_API int UtilScanToFax(const char* targetPath);

// --- Modal lock ---------------------------------------------------------------------------
// Disables (on != 0) or re-enables a window of this program on behalf of a modal window of
// another program (the viewer's preview). 0 for a null window, else 1. Exported as
// "_SetModalApp@8"; its hook as "_MsgHook".
extern "C" VLUTIL_API int WINAPI SetModalApp(HWND hwnd, int on);
extern "C" VLUTIL_API LRESULT CALLBACK MsgHook(int code, WPARAM wParam, LPARAM lParam);

// --- Wave playback --------------------------------------------------------------------------
// Plays the wave file synchronously (no default sound): 1. With an empty file name or a
// failed playback: 0, and beep kinds 0 and 1 give a double beep 500 ms apart.
VLUTIL_API int PlayWave(CString& path, WORD beepKind);
// Test seam: the beep is passed to this function instead of the system's (null: the system).
typedef void (*UTIL_BEEP_FUNC)(UINT type);
VLUTIL_API void UtilSetBeepFunction(UTIL_BEEP_FUNC fn);

// --- Engine front -------------------------------------------------------------------------
VLUTIL_API int FaxTaskReceive();
VLUTIL_API WORD FaxTaskActivity();
VLUTIL_API int FaxTaskAbort();
// Change counters: kind 0 the engine's program counter 4; kinds 1 and 2 words shared by every
// process that loads the library (they only increase).
VLUTIL_API int FaxUpdateStatus(int kind);
VLUTIL_API int FaxStatusUpdated(int kind, DWORD* lastSeen);
VLUTIL_API DWORD GetVoiceCapabilities(int selector);
VLUTIL_API int GetFapiModemCapabilitiesFlag(int bit);

// --- Queue logs (queue 0 "TRANS.LOG", 1 "RECV.LOG", 2 "SCHD.LOG") ---------------------------
struct FAPI_CONFIG;
// The log file of queue 0-2 named by the engine's configuration block (empty for others).
VLUTIL_API CString UtilQueueLogPath(const FAPI_CONFIG& config, int queue);
VLUTIL_API int FapiLockQueueEx(int queue, DWORD* out);
VLUTIL_API int FapiUnlockQueueEx(int queue, DWORD* out);
VLUTIL_API short FapiReadQueue(int queue, DWORD index, void* buffer, WORD bufferSize);
VLUTIL_API short FapiWriteQueue(int queue, DWORD index, const void* buffer, WORD bufferSize);

// The engine's queue lock (FapiQueueLock) for code that shows windows: tried again every
// 100 ms in the framework's pumping wait (afxwait.h), so the thread's windows are painted and
// jobWnd's Cancel works, while the caller's timers and commands wait. 1 locked; 0 when it was
// not had (*result, when given, says why: CPumpingWait::cancelled or quit, which the caller
// ends quietly, gaveUp after timeLimit ms, or failed when the engine refused the lock).
VLUTIL_API int UtilLockEngineQueue(int queue, DWORD* count, HWND jobWnd = NULL,
                                   DWORD timeLimit = CFAPI_Task::queueLockTimeLimit, int* result = NULL);

// --- Unique file names ----------------------------------------------------------------------
// folder (empty: the work folder, configuration string 10402) + prefix (empty "CAP00000")
// + "." + extension, with a decimal counter written over the prefix's tail until a name is
// free. The name is taken by creating the file empty (create-new), so two processes asking at
// once never get the same name; the caller then writes the file. Empty when no name is free.
VLUTIL_API CString UtilMakeUniqueName(const char* folder, const char* prefix,
                                      const char* extension);
// Candidate i (0 = the prefix itself) of the rule above; empty after the last candidate.
VLUTIL_API CString UtilUniqueCandidate(const CString& folder, const CString& prefix,
                                       const CString& extension, DWORD i);

// --- For tests: what an export sees inside the library ---------------------------------------
// The resource handle in effect inside an export (the library's own module).
VLUTIL_API HINSTANCE UtilResourceHandle();
// The help file of the library's application object.
VLUTIL_API const char* UtilHelpFilePath();
// Windows locked through SetModalApp; hooked: whether the lock's hook is in place.
VLUTIL_API int UtilModalLockCount(BOOL* hooked);

// --- Language type and surrogate-owner mode --------------------------------------------------
// 1-16, chosen once from the user locale's abbreviated language name.
VLUTIL_API int UtilGetLanguageType();
VLUTIL_API int UtilLanguageTypeFromName(const char* abbreviation);
// The surrogate owner of the send dialogs is used when WIN.INI's private file "bogus",
// section "Other", has a nonzero "AI4Mode".
VLUTIL_API BOOL UtilIsSurrogateOwnerMode();
