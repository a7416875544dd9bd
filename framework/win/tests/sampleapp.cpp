// The sample program of the framework's tests. Started with "/auto" it checks itself and
// answers the failed checks as its exit code (0: all passed): the application object's
// start-up, the idle loop with command-UI updates, a modal dialog run from the sample DLL
// (template and strings from the DLL), and the end of the program when its main window is
// destroyed. Started with "/front" it shows its own dialog as its first window, until the
// dialog is closed.
#include "afxwin.h"
#include "sample_resource.h"
#include "sampledll.h"

#include <string.h>

enum {
  kFailNoAuto = 1,
  kFailDllDialog = 2,
  kFailOwnString = 4,
  kFailIdle = 8,
  kFailCmdUI = 16,
  kFailTitle = 32,
  kFailDllApp = 64,
};

#define ID_SAMPLE_RUN 32770
#define ID_SAMPLE_STATE 32771

class CSampleApp : public CWinApp {
 public:
  CSampleApp() : m_nFailed(0), m_nIdleZero(0) {}
  BOOL InitInstance() override;
  BOOL OnIdle(LONG lCount) override {
    if (lCount == 0) m_nIdleZero++;
    return CWinApp::OnIdle(lCount);
  }
  int ExitInstance() override {
    if (m_nIdleZero == 0) m_nFailed |= kFailIdle;
    CWinApp::ExitInstance();
    return m_nFailed;
  }
  int m_nFailed;
  int m_nIdleZero;
};

CSampleApp theApp;

namespace {

void CALLBACK ClickOkTimer(HWND, UINT, UINT_PTR nID, DWORD) {
  HWND hDlg = ::FindWindowA(NULL, "Sample DLL Dialog");
  if (hDlg == NULL) hDlg = ::FindWindowA(NULL, "Sample Program Dialog");
  if (hDlg != NULL) {
    ::KillTimer(NULL, nID);
    ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(hDlg, IDOK));
  }
}

class CMainWindow : public CWnd {
 public:
  CMainWindow() : m_nUpdates(0) {}
  int m_nUpdates;

 protected:
  afx_msg void OnRun() {
    char result[256] = "";
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 50, ClickOkTimer);
    int nResult = SampleRunDialog(result, sizeof(result));
    ::KillTimer(NULL, nTimer);
    if (nResult != IDOK || strcmp(result, "Sample DLL Dialog|Text from the sample DLL|Sample DLL") != 0)
      theApp.m_nFailed |= kFailDllDialog;
    CString own;
    if (!own.LoadString(IDS_SAMPLE) || own != "Text from the sample program") theApp.m_nFailed |= kFailOwnString;
    if (strcmp(AfxGetAppName(), "Sample Program") != 0) theApp.m_nFailed |= kFailTitle;
    if (!SampleAppInitialized()) theApp.m_nFailed |= kFailDllApp;
    // Let a few idle rounds run, then end by destroying the main window.
    SetTimer(1, 300, NULL);
  }
  afx_msg void OnUpdateState(CCmdUI* pCmdUI) {
    m_nUpdates++;
    pCmdUI->Enable(TRUE);
  }
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    CCmdUI state;
    state.m_nID = ID_SAMPLE_STATE;
    state.DoUpdate(this, FALSE);
    return 0;
  }
  afx_msg void OnTimer(UINT_PTR) {
    KillTimer(1);
    if (m_nUpdates == 0) theApp.m_nFailed |= kFailCmdUI;
    DestroyWindow();
  }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainWindow, CWnd)
  ON_COMMAND(ID_SAMPLE_RUN, OnRun)
  ON_UPDATE_COMMAND_UI(ID_SAMPLE_STATE, OnUpdateState)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_TIMER()
END_MESSAGE_MAP()

}  // namespace

BOOL CSampleApp::InitInstance() {
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // "/front": the program's own dialog as its first window, until it is closed.
  if (strstr(m_lpCmdLine, "/front") != NULL) {
    CDialog dialog(IDD_SAMPLE);
    dialog.DoModal();
    return FALSE;
  }
  if (strstr(m_lpCmdLine, "/auto") == NULL) m_nFailed |= kFailNoAuto;
  CMainWindow* pWnd = new CMainWindow;
  if (!pWnd->CreateEx(0, AfxRegisterWndClass(0), "Sample Program", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL)) {
    return FALSE;  // a window that was created and refused has deleted itself
  }
  m_pMainWnd = pWnd;
  pWnd->ShowWindow(SW_SHOWNOACTIVATE);
  pWnd->PostMessage(WM_COMMAND, ID_SAMPLE_RUN);
  return TRUE;
}
