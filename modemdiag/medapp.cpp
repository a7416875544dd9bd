/*
 * Takes the program from launch to a visible report window. InitInstance holds a named mutex while
 * it looks for a window with the instance property; if it finds one, it brings that window forward
 * and ends this copy. Otherwise it starts OLE, registers the document template, reads the switch,
 * lets the shell command create document, frame and view, and marks the new window last.
 * ExitInstance closes OLE again if it was started.
 */
#include "medapp.h"

#include <ole2.h>

#include "listviews.h"
#include "mainfrm.h"
#include "medfapidoc.h"
#include "resource.h"

const char kInstanceProperty[] = "VelloraLineMedic";

BEGIN_MESSAGE_MAP(CMedFapiApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

namespace {

BOOL CALLBACK FindInstance(HWND hWnd, LPARAM lParam) {
  // Returning TRUE goes on to the next window; FALSE ends the search at the first match. Without a
  // match the caller's handle stays NULL.
  if (::GetPropA(hWnd, kInstanceProperty) == NULL) return TRUE;
  *(HWND*)lParam = hWnd;
  return FALSE;
}

// Makes the search for a running instance and this instance's claim one step: the mutex is
// held until this copy's window carries the property, so of two copies started together
// the second finds the first.
class CInstanceLock {
 public:
  CInstanceLock() : m_hMutex(::CreateMutexA(NULL, FALSE, "VelloraLineMedic.Startup")) {
    if (m_hMutex != NULL) ::WaitForSingleObject(m_hMutex, 30000);
  }
  ~CInstanceLock() {
    if (m_hMutex != NULL) {
      ::ReleaseMutex(m_hMutex);
      ::CloseHandle(m_hMutex);
    }
  }
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

 private:
  HANDLE m_hMutex;
};

void PauseForTests() {
  char text[16] = {};
  if (::GetEnvironmentVariableA("VL_LNMED_STARTUP_PAUSE", text, sizeof text) > 0) ::Sleep((DWORD)atoi(text));
}

// The block belongs to the window property once SetPropA succeeds, so it is freed here on failure
// alone.
BOOL MarkInstance(HWND hWnd) {
  if (::GetPropA(hWnd, kInstanceProperty) != NULL) return TRUE;
  const size_t n = sizeof kInstanceProperty;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
  if (block == NULL) return FALSE;
  if (void* p = ::GlobalLock(block)) {
    memcpy(p, kInstanceProperty, n);
    ::GlobalUnlock(block);
  }
  if (!::SetPropA(hWnd, kInstanceProperty, block)) {
    ::GlobalFree(block);
    return FALSE;
  }
  return TRUE;
}

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};

}  // namespace

// Reads words until one starts with neither sign. A slash also ends a word, so "/a/ViewRegistry"
// carries the switch, while in "report.lmr /viewregistry" the scan stops at the file name and
// finds nothing.
BOOL HasViewRegistrySwitch(LPCSTR lpszCommandLine) {
  if (lpszCommandLine == NULL) return FALSE;
  const char* p = lpszCommandLine;
  BOOL bFound = FALSE;
  for (;;) {
    while (*p == ' ') p++;
    if (*p != '/' && *p != '-') break;
    const char* word = ++p;
    while (*p != '\0' && *p != ' ' && *p != '/') p++;
    // The length test makes the match exact; the comparison alone would also accept a longer word
    // that starts the same way.
    if (p - word == 12 && _strnicmp(word, "viewregistry", 12) == 0) bFound = TRUE;
  }
  return bFound;
}

CMedFapiApp::CMedFapiApp() : CWinApp(NULL), m_bViewRegistry(FALSE), m_bOleReady(FALSE) {}

BOOL CMedFapiApp::InitInstance() {
  m_bViewRegistry = FALSE;
  // Lives until InitInstance returns, by whichever path, so the mutex is still held when
  // MarkInstance runs.
  CInstanceLock lock;
  HWND hOther = NULL;
  ::EnumWindows(FindInstance, (LPARAM)&hOther);
  if (hOther != NULL) {
    // The running copy comes forward as it is: a minimised window stays minimised.
    ::SetForegroundWindow(hOther);
    return FALSE;
  }
  PauseForTests();
  if (FAILED(::OleInitialize(NULL))) {
    AfxMessageBox("OleInit failed");
    return FALSE;
  }
  // The framework calls ExitInstance after a failed start too, so this flag keeps OleUninitialize
  // paired with a successful OleInitialize.
  m_bOleReady = TRUE;
  SetRegistryKey("Halvern Systems");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CMedFapiDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CDetailView)));
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // Has to come before the shell command, because the frame reads the flag while it is being
  // created.
  m_bViewRegistry = HasViewRegistrySwitch(m_lpCmdLine);
  if (!ProcessShellCommand(cmdInfo) || m_pMainWnd == NULL) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  MarkInstance(m_pMainWnd->m_hWnd);
  return TRUE;
}

int CMedFapiApp::ExitInstance() {
  const int code = CWinApp::ExitInstance();
  if (m_bOleReady) ::OleUninitialize();
  return code;
}

void CMedFapiApp::OnAppAbout() {
  CAboutDlg dlg;
  dlg.DoModal();
}
