// The viewer's view of its document: one page view per page, laid out in rows across a
// scrolling area that may exceed the scroll bars' 16-bit range (scroll units grow in powers
// of two), zoom in six steps or freely from 1 % to 200 %, fitting to the width or height,
// thumbnails, rotation, reverse video, anti-aliasing, the current page and page navigation,
// and its part in background rendering (answering the rendering thread's WM_USER+100).
#pragma once

#include <afxwin.h>

#include "faxdoc.h"
#include "pageview.h"
#include "renderthread.h"

// Command identifiers of the view's display commands.
enum {
  ID_VIEW_ESCAPE = 32768,
  ID_ZOOM_IN = 32771,
  ID_ZOOM_OUT = 32772,
  ID_ROTATE_RIGHT = 32774,
  ID_ROTATE_LEFT = 32775,
  ID_ROTATE_FLIP = 32776,
  ID_FIT_WIDTH = 32777,
  ID_FIT_HEIGHT = 32778,
  ID_REVERSE_VIDEO = 32779,
  ID_NEXT_PAGE = 32781,
  ID_PREV_PAGE = 32782,
  ID_GOTO_PAGE = 32783,
  ID_INDICATOR_PAGE = 32784,
  ID_ZOOM = 32787,
  ID_THUMBNAILS = 32789,
  ID_TOOL_SELECT = 32790,
  ID_ANTI_ALIASING = 32811,
  ID_SCROLL_PAGE_DOWN = 32813,
  ID_SCROLL_PAGE_UP = 32814,
  ID_SCROLL_LINE_UP = 32815,
  ID_SCROLL_LINE_DOWN = 32816,
  ID_SCROLL_PAGE_LEFT = 32817,
  ID_SCROLL_PAGE_RIGHT = 32818,
  ID_SCROLL_LINE_LEFT = 32819,
  ID_SCROLL_LINE_RIGHT = 32820,
  ID_SCROLL_TOP = 32821,
  ID_SCROLL_LEFT = 32822,
  ID_SCROLL_BOTTOM = 32823,
  ID_SCROLL_RIGHT = 32824,
};

// How the application was started, as far as the view is concerned (set from the command
// line before the first document opens).
struct CFaxViewOptions {
  BOOL bNoFrame = FALSE;    // the zoom is refitted to the width at every layout
  BOOL bNoScroll = FALSE;   // no scroll bars however large the layout
  BOOL bFirstPage = FALSE;  // only the first page, 5-pixel spacing, anti-aliasing on
};

class CFaxView : public CScrollView, public CPageViewHost {
  DECLARE_DYNCREATE(CFaxView)
 public:
  CFaxView();
  virtual ~CFaxView();

  static CFaxViewOptions s_options;

  CFaxDoc* GetFaxDoc() const;

  // Display state.
  void SetZoom(int num, int den);
  void SetThumbnails(BOOL on);
  void SetReverseVideo(BOOL on);
  void SetMarkupShown(BOOL on);
  void SetAntiAliasing(BOOL on);
  void Rotate(int turns);
  BOOL ApplyFitZoom(BOOL force);
  void FitWidth(int page);
  void FitHeight(int page);
  void GetZoom(int* num, int* den) const { *num = m_nZoomNum, *den = m_nZoomDen; }
  BOOL IsThumbnails() const { return m_bThumbnails; }

  // Pages and positions.
  int GetPageCount() const { return (int)m_pages.GetSize(); }
  CPageView* GetPageView(int index) const;
  int CurrentPage();
  void SetCurrentPage(int index, BOOL updateStatus = TRUE);
  void SelectPages(int index, BOOL on);
  BOOL AnyPageSelected(int index) const;
  int NextPageIndex();
  int PrevPageIndex();
  void ScrollToPage(int index, BOOL resetCurrent);
  int PageAt(POINT client);
  void VisibleRange(int* first, int* last);
  CPoint ClientToScroll(POINT p);
  CPoint ScrollToClient(POINT p);
  CPoint GetScrollPixels() override;
  void ScrollToPixels(POINT p);
  int GetScrollScaleX() const { return m_nScaleX; }
  int GetScrollScaleY() const { return m_nScaleY; }
  CSize GetLayoutExtent() const { return CSize(m_nLayoutWidth, m_nLayoutHeight); }
  CSize GetPageSpacing() const { return CSize(m_nSpacingX, m_nSpacingY); }
  BOOL RealizePalettes(CDC* dc, BOOL background, int* out);
  void BeginUpdate();
  void EndUpdate();
  void RealizePalettesNow();
  void UpdateStatus();
  void FocusView();
  // The status pane text for the page indicator.
  CString PageIndicatorText();
  // Whether a relayout is needed and was done; the number of rounds the last one took.
  BOOL Relayout();
  int GetLastRelayoutRounds() const { return m_nLastRounds; }

  // CPageViewHost
  CWnd* GetHostWnd() override { return this; }
  void HideToolFeedback(const RECT* client) override;
  void ShowToolFeedback() override;

  virtual void OnDraw(CDC* pDC) override;
  virtual void OnInitialUpdate() override;
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The current page view gets the first chance at a command while no page is selected as a
  // whole.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  void DeletePageViews();
  CPageView* NewPageView(CFaxPage* page);
  std::vector<CPageGeometry*> Geometries() const;
  BOOL LayoutPages(CSize client);
  BOOL SetScrollSizesFor(CSize client);
  CSize ClientSizeWithoutBars();
  void SendScroll(UINT message, UINT code);

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg LRESULT OnRenderSlice(WPARAM, LPARAM);
  afx_msg void OnZoomIn();
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
  afx_msg void OnFitWidth();
  afx_msg void OnFitHeight();
  afx_msg void OnUpdateFit(CCmdUI* pCmdUI);
  afx_msg void OnRotateRight();
  afx_msg void OnRotateLeft();
  afx_msg void OnRotateFlip();
  afx_msg void OnUpdateHasPages(CCmdUI* pCmdUI);
  afx_msg void OnReverseVideo();
  afx_msg void OnUpdateReverseVideo(CCmdUI* pCmdUI);
  afx_msg void OnAntiAliasing();
  afx_msg void OnUpdateAntiAliasing(CCmdUI* pCmdUI);
  afx_msg void OnThumbnails();
  afx_msg void OnUpdateThumbnails(CCmdUI* pCmdUI);
  afx_msg void OnNextPage();
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnPrevPage();
  afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
  afx_msg void OnScrollCommand(UINT nID);
  afx_msg void OnEscape();
  afx_msg void OnUpdatePageIndicator(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  int m_bThumbnails;
  UINT m_nCurrentTool;
  CRect m_rcHiddenFeedback;
  int m_nCurrentPage;
  int m_nSpacingX, m_nSpacingY;
  int m_nScaleX, m_nScaleY;
  CObArray m_pages;
  int m_nSavedZoomNum, m_nSavedZoomDen;
  int m_nLayoutWidth, m_nLayoutHeight;
  CSize m_lastScrollSize;
  int m_nUpdateLock;
  int m_bUpdatePending;
  int m_nLastRounds;
};
