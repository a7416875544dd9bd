// CStdWinApp.
#include "stdwinapp.h"

// An application object that adds a base to the topic of its help requests, drains the message
// queue on demand, and answers tool help texts and the Windows version.
IMPLEMENT_DYNAMIC(CStdWinApp, CWinApp)

BEGIN_MESSAGE_MAP(CStdWinApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CStdWinApp::CStdWinApp(const char* appName)
    : CWinApp(appName), m_dwHelpBase(0), m_bToolHelp(0) {}

void CStdWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  CWinApp::WinHelp(dwData + m_dwHelpBase, nCmd);
}

CString CStdWinApp::GetToolHelp(UINT id) {
  CString text;
  if (!text.LoadString(id)) text.Empty();
  return text;
}

int CStdWinApp::ProcessMessages() {
  MSG msg;
  // Peeks without removing, because PumpMessage takes the message itself and would block on an
  // empty queue.
  while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
    if (!PumpMessage()) {
      // The pump took WM_QUIT off the queue: put it back for the loop that ends the program.
      ::PostQuitMessage((int)m_msgCur.wParam);
      return 0;
    }
  }
  return 1;
}

CStdWinApp* GetStdApp() { return (CStdWinApp*)AfxGetApp(); }

UINT GetWinVersion() {
  OSVERSIONINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExA(&info)) return 0;
#pragma GCC diagnostic pop
  // Windows 6.1 gives 0x0601, so versions compare as numbers.
  return (UINT)((info.dwMajorVersion & 0xFF) << 8 | (info.dwMinorVersion & 0xFF));
}
