// The fax viewer's application object: start-up with the command line's modes, the settings
// in the framework's registry profile, message boxes in quiet mode, the open rule for a
// document that is already open, the busy cursor and the interface language.
#pragma once

#include <stdwinapp.h>

#include "renderthread.h"
#include "scancmd.h"
#include "viewopts.h"

class CMainFrame;
class CFaxDoc;

class CViewerApp : public CStdWinApp {
  DECLARE_DYNAMIC(CViewerApp)
 public:
  CViewerApp();
  virtual ~CViewerApp();

  virtual BOOL InitInstance() override;
  virtual int ExitInstance() override;
  virtual BOOL OnIdle(LONG lCount) override;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
  virtual void AddToRecentFileList(LPCTSTR lpszPathName) override;
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
  virtual BOOL OnDDECommand(LPTSTR lpszCommand) override;

  // The answer of a message box in quiet mode ("nomsgs").
  static int QuietAnswer(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  void SetBusyCursor(BOOL bBusy);
  void ShowBusyCursor();
  void LoadSettings();
  void SaveSettings();
  void ChooseUiLanguage();
  // The dialogs' background and text colours, from the system's colours of the moment.
  void SetDialogColors();
  static BOOL ChangeToPathDirectory(LPCTSTR lpszPath);

  // The modes of the command line.
  CViewerOptions m_options;
  ATOM m_atomDdeName;
  // Settings
  int m_bLargeButtons, m_bReverseVideo, m_bAntiAliasing, m_bAnnotation, m_bStatusBar, m_bToolBars, m_bToolTips,
      m_bEnable3D, m_bFastDraw;
  CString m_strScannerName;
  int m_nScanXRes, m_nScanYRes;
  WINDOWPLACEMENT m_placement;  // showCmd 0: no placement known
  CMainFrame* m_pPreviewFrame;
  BOOL m_bBusy;
  BOOL m_bScanAndExitSaving;

  static int s_nUiLanguage;

  // The background rendering of the pages.
  CRenderThread m_renderThread;

  // Scans into the document with the scanner settings, keeping what the source used.
  void ScanInto(CFaxDoc* pDoc);
  CFaxDoc* ActiveFaxDoc() const;

 protected:
  CScanSettings ScanSettings() const;
  void TakeScanSettings(const CScanSettings& settings);
  void ScanAndExit();
  afx_msg void OnFileScan();
  afx_msg void OnUpdateFileScan(CCmdUI* pCmdUI);
  afx_msg void OnFileSelectScanner();
  afx_msg void OnUpdateFileSelectScanner(CCmdUI* pCmdUI);
  afx_msg void OnAppAbout();
  afx_msg void OnFilePrintSetup();
  DECLARE_MESSAGE_MAP()
};

inline CViewerApp* GetViewerApp() { return (CViewerApp*)AfxGetApp(); }
