// Control bars: the strips a frame lays out around its view. CToolBar is a row of command
// buttons (the common toolbar control) whose states follow the commands' update handlers;
// CStatusBar shows the prompt of the command under the mouse or menu and indicator panes.
#pragma once

#include "afxwin.h"

// Control bar styles (m_dwStyle; the alignment also decides where RecalcLayout puts the bar).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_SIZE_DYNAMIC 0x0400L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_NOALIGN 0x00000000L
#define CBRS_ALL 0xFFFFL

// Tool button styles.
#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_GROUP 0x0004
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_CHECKED 0x0100
#define TBBS_INDETERMINATE 0x0200
#define TBBS_DISABLED 0x0400
#define TBBS_PRESSED 0x0800

// Status pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_DISABLED 0x0400
#define SBPS_STRETCH 0x0800

class AFX_API CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  virtual ~CControlBar();

  // The bar's size for the layout (bStretch: across the whole frame).
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  // Brings the bar's items up to date through the target's command routing.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;

  DWORD GetBarStyle() const { return m_dwStyle; }
  virtual void SetBarStyle(DWORD dwStyle);
  int GetCount() const { return m_nCount; }
  CFrameWnd* GetDockingFrame() const;
  BOOL IsVisible() const;
  void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);

  BOOL m_bAutoDelete;
  int m_cxLeftBorder, m_cxRightBorder, m_cyTopBorder, m_cyBottomBorder;

  virtual void PostNcDestroy() override;
  virtual LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

 protected:
  CControlBar();
  DWORD m_dwStyle;
  int m_nCount;

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  DECLARE_MESSAGE_MAP()
};

class AFX_API CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  virtual ~CToolBar();

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  // The button size (image plus 7 by 6 pixels of frame) and the image size.
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  CSize GetButtonSize() const { return m_sizeButton; }
  CSize GetImageSize() const { return m_sizeImage; }
  void SetHeight(int cyHeight);
  // A toolbar resource (RT_TOOLBAR: version 1, image width and height, count, the command ids)
  // with the bitmap of the same id.
  BOOL LoadToolBar(LPCTSTR lpszResourceName);
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  // The button images: one image of the image size per button that is not a separator,
  // in a row; light grey (192, 192, 192) is transparent.
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  BOOL SetBitmap(HBITMAP hbmImageWell);
  // The buttons in order; ID_SEPARATOR (0) makes a separator. NULL ids: nIDCount empty buttons.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  // For a separator, iImage is its width.
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  // Tool tips on or off (the CBRS_TOOLTIPS style).
  void EnableToolTips(BOOL bEnable);

  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  virtual void SetBarStyle(DWORD dwStyle) override;

 protected:
  CSize m_sizeButton;
  CSize m_sizeImage;
  int m_nFixedHeight;  // 0: the button height and borders
  HIMAGELIST m_hImageList;
  HBITMAP m_hbmImageWell;
  BOOL BuildImageList(HBITMAP hbm);
  void GetButton(int nIndex, TBBUTTON* pButton) const;
  void SetButton(int nIndex, TBBUTTON* pButton);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

class AFX_API CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  virtual ~CStatusBar();

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
  // The panes: ID_SEPARATOR (0) for a pane the program fills (the first stretches: the message
  // pane), else a string id whose text sizes the pane and whose command updates it.
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  CString GetPaneText(int nIndex) const;
  void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);

  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  struct Pane {
    UINT nID;
    UINT nStyle;
    int cxText;      // the text width the pane is sized for
    CString strText;
  };
  Pane* m_pPanes;
  HFONT m_hFont;
  void UpdateParts();
  int TextWidth(LPCTSTR lpsz) const;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
