// The viewer's frame: the main toolbar with the zoom box, the markup toolbar, the status bar
// with the page indicator, the fonts of the interface language, the command line's window
// modes, help filtering, and the viewer's DDE server ("open(", "close", "minimize").
#pragma once

#include <afxext.h>

class CFaxView;

// Binds the program that started a preview: while bound its window is disabled, through the
// fax utility library's SetModalApp, loaded when first needed and done without when missing.
class CModalAppLink {
 public:
  CModalAppLink();
  ~CModalAppLink();
  CModalAppLink(const CModalAppLink&) = delete;
  CModalAppLink& operator=(const CModalAppLink&) = delete;
  int Bind(HWND hWndOwner);
  void Release();
  HWND m_hWndOwner;
  HMODULE m_hLibrary;
  typedef int(__stdcall* SETMODALAPP)(HWND, int);
  SETMODALAPP m_pfnSetModalApp;
  BOOL m_bLoaded;
};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  virtual ~CMainFrame();

  virtual BOOL DestroyWindow() override;
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE | FWS_PREFIXTITLE,
                         CWnd* pParentWnd = NULL, CCreateContext* pContext = NULL) override;

  void SetLargeButtons(BOOL bLarge);
  CComboBox& GetZoomBox() { return m_wndZoomBox; }
  CFaxView* GetFaxView() const;

  CToolBar m_wndToolBar;
  CToolBar m_wndMarkupBar;
  CStatusBar m_wndStatusBar;
  CComboBox m_wndZoomBox;
  CFont m_fontZoomBox;
  CFont m_fontStatusBar;
  CModalAppLink m_modalLink;
  int m_nPaletteGuard;

 protected:
  // A frame without a saved place: no larger than the work area, centred on its owner or,
  // without one, on the screen.
  void PlaceWithoutSavedPlace();
  BOOL CreateToolBars();
  BOOL CreateStatusBar();
  void CreateFonts();
  void WidenZoomBox(int nIndex);
  void ShowBars();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnSysColorChange();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnDDEInitiateMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDDEExecuteMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnViewMarkup();
  afx_msg void OnUpdateViewMarkup(CCmdUI* pCmdUI);
  afx_msg void OnViewToolBars();
  afx_msg void OnUpdateViewToolBars(CCmdUI* pCmdUI);
  afx_msg void OnViewStatusBar();
  afx_msg void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
  afx_msg void OnViewLargeButtons();
  afx_msg void OnUpdateViewLargeButtons(CCmdUI* pCmdUI);
  // The zoom box shows the current zoom; a zoom typed or chosen in it is applied.
  CString CurrentZoomText() const;
  void ResetZoomBox();
  void TakeZoomText(const CString& text);
  afx_msg void OnZoomBoxFocus();
  afx_msg void OnZoomBoxSelChange();
  afx_msg void OnZoomBoxEnter();
  afx_msg void OnZoomBoxCancel();
  void UpdateZoomBox();
  afx_msg LRESULT OnIdleUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg void OnViewZoom();
  afx_msg void OnPageGoto();
  afx_msg void OnUpdatePageGoto(CCmdUI* pCmdUI);
  afx_msg void OnFileOcr();
  afx_msg void OnUpdateFileOcr(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
