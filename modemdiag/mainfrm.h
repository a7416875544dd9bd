// The main frame of the modem diagnostic tool: toolbar, status bar with the report's parts,
// always on top, the remembered window rectangle, the engine's notices handed to the report,
// and help.
#pragma once

#include <afxext.h>

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  virtual ~CMainFrame();
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  BOOL m_bOnTop;
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;

 protected:
  // Moves the window to its saved place; FALSE when there is none it can take.
  BOOL RestorePosition();
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnViewOnTop();
  afx_msg void OnUpdateViewOnTop(CCmdUI* pCmdUI);
  afx_msg LRESULT OnMonitorNotice(WPARAM wParam, LPARAM lParam);
  afx_msg void OnHelpContext();
  afx_msg void OnHelpTopics();
  DECLARE_MESSAGE_MAP()
};
