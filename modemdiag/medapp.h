// The modem diagnostic tool's application: one instance per desktop, OLE, the settings key,
// the single-document template (report, main frame, log view) and the command line.
#pragma once

#include <afxwin.h>

// The property that marks the running instance's main window.
extern const char kInstanceProperty[];

// Whether the command line carries the switch "viewregistry" ("/" or "-", any case) among
// the switches at its start.
BOOL HasViewRegistrySwitch(LPCSTR lpszCommandLine);

class CMedFapiApp : public CWinApp {
 public:
  CMedFapiApp();
  virtual BOOL InitInstance() override;
  virtual int ExitInstance() override;
  BOOL m_bViewRegistry;

 protected:
  BOOL m_bOleReady;
  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()
};
