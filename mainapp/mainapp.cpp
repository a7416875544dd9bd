// Start-up of the main application: the titles, the window kind of the command line, the
// single instance of each kind, the help set-up and the main window.
#include "mainapp.h"

#include <string.h>

#include <cfgids.h>
#include <vlpcfg.h>

#include "cextstr.h"
#include "listwnd.h"
#include "mainframe.h"
#include "resource.h"

const char kMainUIProperty[] = "MainUIProperty";
const char kSendLogUIProperty[] = "SendLogUIProperty";
const char kOutBoxUIProperty[] = "OutBoxUIProperty";
const char kInBoxUIProperty[] = "InBoxUIProperty";
const char kAutoLoad[] = "AutoLoad";

namespace {

const unsigned long kHelpBase = 0x600000;

struct KindSwitch {
  const char* prefix;
  const char* kind;
};
// In the order they are tested; a later match replaces an earlier one.
const KindSwitch kSwitches[] = {
    {"/sendlog", kSendLogUIProperty},
    {"/outbox", kOutBoxUIProperty},
    {"/inbox", kInBoxUIProperty},
    {"/auto", kAutoLoad},
};

struct FindKind {
  CString property;
  HWND found = NULL;
};

BOOL CALLBACK FindKindProc(HWND window, LPARAM lParam) {
  FindKind* find = reinterpret_cast<FindKind*>(lParam);
  if (::GetPropA(window, find->property) == NULL) return TRUE;
  find->found = window;
  return FALSE;
}

// Serialises the single-instance decision of every copy of the program: a copy looks for a
// window of its kind and creates its own while it holds this mutex, so of two copies
// started together the second sees the first one's window.
class CStartupLock {
 public:
  CStartupLock() {
    CString name = "VelloraMainStartup." + GetProductString(PROD_IDENTITY_CODE);
    m_hMutex = ::CreateMutexA(NULL, FALSE, name);
    if (m_hMutex != NULL) ::WaitForSingleObject(m_hMutex, 30000);  // abandoned: ours now
  }
  ~CStartupLock() {
    if (m_hMutex != NULL) {
      ::ReleaseMutex(m_hMutex);
      ::CloseHandle(m_hMutex);
    }
  }
  CStartupLock(const CStartupLock&) = delete;
  CStartupLock& operator=(const CStartupLock&) = delete;

 private:
  HANDLE m_hMutex;
};

// Tests widen the window between the search and the window's creation, so that copies
// started together would both run without the start-up lock.
void PauseForTests() {
  char text[16] = {};
  if (::GetEnvironmentVariableA("VL_MAIN_STARTUP_PAUSE", text, sizeof text) > 0) ::Sleep(atoi(text));
}

}  // namespace

const char* WindowKindFromCommandLine(const char* commandLine) {
  const char* kind = kMainUIProperty;
  if (commandLine == NULL) return kind;
  for (const KindSwitch& s : kSwitches)
    if (strncmp(commandLine, s.prefix, strlen(s.prefix)) == 0) kind = s.kind;
  return kind;
}

CString KindPropertyName(const char* kind) { return CString(kind) + GetProductString(PROD_IDENTITY_CODE); }

HWND FindWindowOfKind(const char* kind) {
  FindKind find;
  find.property = KindPropertyName(kind);
  ::EnumWindows(FindKindProc, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

BOOL MarkWindowOfKind(HWND window, const char* kind) {
  CString name = KindPropertyName(kind);
  if (::GetPropA(window, name) != NULL) return TRUE;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, name.GetLength() + 1);
  if (block == NULL) return FALSE;
  if (char* p = static_cast<char*>(::GlobalLock(block))) {
    memcpy(p, (const char*)name, name.GetLength());
    ::GlobalUnlock(block);
  }
  if (!::SetPropA(window, name, block)) {
    ::GlobalFree(block);
    return FALSE;
  }
  return TRUE;
}

CMainProcess& MainProcess() {
  static CMainProcess process;
  return process;
}

void BuildProgramTitles() {
  CMainProcess& p = MainProcess();
  CAnsiString title;
  title.Format(IDS_TITLE_FORMAT, (const char*)GetProductString(PROD_NAME),
               (const char*)GetProductString(PROD_EDITION));
  p.title = title;
  CAnsiString marked;
  marked.Format(IDS_TITLE_FORMAT, (const char*)GetProductString(PROD_NAME_REGISTERED),
                (const char*)GetProductString(PROD_EDITION));
  p.markedTitle = marked;
}

BEGIN_MESSAGE_MAP(CMainApp, CStdWinApp)
  ON_COMMAND(ID_APP_ABOUT_BOX, OnAppAbout)
END_MESSAGE_MAP()

CMainApp::CMainApp() : CStdWinApp(NULL) {}

BOOL CMainApp::InitInstance() {
  BuildProgramTitles();

  CCommandLineInfo info;
  ParseCommandLine(info);
  CMainProcess& process = MainProcess();
  process.kind = WindowKindFromCommandLine(m_lpCmdLine);

  // The search and the claim are one step: the lock is held until this copy's window
  // carries its kind.
  CStartupLock lock;
  if (HWND other = FindWindowOfKind(process.kind)) {
    ::ShowWindow(other, SW_RESTORE);
    ::SetForegroundWindow(other);
    return FALSE;
  }
  PauseForTests();

  process.locale.Initialize();
  StartDde();

  free((void*)m_pszProfileName);
  m_pszProfileName = _strdup("");

  CString help = GetPrivateConfigString(HKEY_LOCAL_MACHINE, CFGKEY_PHONE, "HelpPathFileName",
                                        m_pszHelpFilePath != NULL ? m_pszHelpFilePath : "");
  if (!help.IsEmpty()) {
    free((void*)m_pszHelpFilePath);
    m_pszHelpFilePath = _strdup(help);
  }
  SetHelpBaseID(kHelpBase);

  if (!CreateMainWindow()) return FALSE;
  if (process.kind == kMainUIProperty || process.kind == kAutoLoad) m_PanelTopic.SetTopicName(m_DdeNode.GetServiceName());
  return TRUE;
}

void CMainApp::StartDde() {
  if (m_DdeNode.Initialize(0, 0) != DMLERR_NO_ERROR) return;  // the program runs without DDE
  CString service;
  service.LoadString(IDS_APP_SERVICE);
  m_DdeNode.SetServiceName(service);
}

int CMainApp::ExitInstance() {
  // The conversation and the names go before the node's instance ends.
  m_PanelTopic.Disconnect();
  m_PanelTopic.SetTopicName(nullptr);
  m_DdeNode.Uninitialize();
  return CStdWinApp::ExitInstance();
}

CWnd* OpenMainWindow(const char* kind) {
  if (kind == kMainUIProperty || kind == kAutoLoad) {
    CMainFrameDialog* frame = new CMainFrameDialog;
    return frame->Create() ? frame : NULL;  // a frame that failed is gone already
  }
  return CListWindow::Open(kind, NULL);
}

BOOL CMainApp::CreateMainWindow() {
  CWnd* wnd = OpenMainWindow(MainProcess().kind);
  if (wnd == NULL) return FALSE;
  m_pMainWnd = wnd;
  return TRUE;
}

void CMainApp::OnAppAbout() { ShowAboutBox(m_pMainWnd); }
