// The application base of every program and dialog library of the suite: component help
// bases added to help contexts, message pumping on request and tool help windows.
#pragma once

#include <afxwin.h>

#include "cextver.h"

class CEXT_API CStdWinApp : public CWinApp {
  DECLARE_DYNAMIC(CStdWinApp)

 public:
  explicit CStdWinApp(const char* appName = NULL);

  void SetHelpBaseID(unsigned long helpBase) { m_dwHelpBase = helpBase; }
  unsigned long GetHelpBaseID() const { return m_dwHelpBase; }

  // Help contexts passed through the application get the help base added (every command).
  void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
  // The tip text of tool help id: the string resource id, empty when there is none.
  virtual CString GetToolHelp(UINT id);

  // Pumps the messages waiting in this thread's queue. 0 when the program is asked to end
  // (the quit message is posted again for the message loop that owns it), else 1.
  int ProcessMessages();

  void EnableToolHelp(int enable) { m_bToolHelp = enable; }
  int ToolHelpEnabled() const { return m_bToolHelp; }

 protected:
  DECLARE_MESSAGE_MAP()

  unsigned long m_dwHelpBase;
  int m_bToolHelp;
};

// The calling module's application object.
CEXT_API CStdWinApp* GetStdApp();
// Windows version as major * 256 + minor (0x0400 Windows 95 and NT 4.0, 0x040A Windows 98).
CEXT_API UINT GetWinVersion();
