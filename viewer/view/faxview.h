// The viewer's view of its document: one page view per page, laid out in rows across a
// scrolling area that may exceed the scroll bars' 16-bit range (scroll units grow in powers
// of two), zoom in six steps or freely from 1 % to 200 %, fitting to the width or height,
// thumbnails, rotation, reverse video, anti-aliasing, the current page and page navigation,
// and its part in background rendering (answering the rendering thread's WM_USER+100).
#pragma once

#include <afxwin.h>

#include <functional>

#include "edittools.h"
#include "faxdoc.h"
#include "pageview.h"
#include "renderthread.h"
#include "viewcmds.h"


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

  // Markup editing, the clipboard and printing (faxedit.cpp).
  UINT GetCurrentTool() const { return m_nCurrentTool; }
  void SelectTool(UINT nID);
  CEditTool* CreateToolAt(POINT client);
  // 1 when the gesture ended normally; 0 when cancelled or another window had the capture.
  BOOL TrackTool(CEditTool* tool, UINT keys, POINT client);
  CEditTool* GetActiveTool() const { return m_pActiveTool; }
  void SelectObjects(int page, int index, BOOL on);
  BOOL AnyObjectSelected(int page, int index);
  int DeleteSelectedObjects();
  void DeleteSelectedPages();
  int MoveSelectedPages(int position);
  void MoveSelectedObjects(BOOL toFront);
  // The document's one text object in in-place editing (kept by the document), on a page of
  // this view.
  BOOL BeginInPlaceEdit(int page, CAnnotationObject* pObject);
  void EndInPlaceEdit();
  CAnnotationObject* GetInPlaceObject() const;
  UINT GetMarkupClipFormat() const { return m_nClipFormat; }
  BOOL CopyMarkup();
  void PasteMarkup();
  // Prints pages from ... to (0-based, inclusive; only those selected as a whole when asked)
  // on the printer DC; the document name is cut to 31 characters. `output` names a file for
  // the job instead of the printer's port. The last print result (negative on failure).
  int PrintPages(CDC* dc, const CString& device, const CString& port, int from, int to, BOOL selectedOnly,
                 LPCTSTR output = NULL);
  // The page range dialog: the current page, or the pages from ... to (0-based), only those
  // selected as a whole when "Selected" is chosen. FALSE when cancelled.
  BOOL AskPageRange(UINT nIDDialog, CArray<int, int>& list);
  // The pages Export works on: the only page of a one-page document, else the range the
  // user chooses.
  BOOL GetExportPages(CArray<int, int>& list);
  // Inserts a picture from a .bmp file at the current page's visible top-left.
  BOOL InsertBitmapFile(LPCTSTR path);
  // Sets the cursor for the client point: the tool's there, else a handle's of the selected
  // objects; FALSE leaves the default.
  BOOL SetCursorAt(CPoint client);
  // The context menu's submenu for the selection: 0 objects, 1 pages, 2 the document.
  int ContextSubmenu();
  // What the selected text objects of the current page have in common (the defaults with
  // none selected).
  struct FontQuery {
    LOGFONT font;
    int size = 0;
    COLORREF colour = 0;
    BOOL sameFace = TRUE, sameSize = TRUE, sameBold = TRUE, sameItalic = TRUE, sameUnderline = TRUE,
         sameStrikeOut = TRUE, sameColour = TRUE;
  };
  FontQuery QueryFont();
  // The font dialog's starting font: only what all agree on, the height for the screen.
  static LOGFONT FontDialogStart(const FontQuery& q);
  // The chosen font, size and colour to the selected text objects, else to the defaults.
  void ApplyFont(LOGFONT lf, int size, COLORREF colour);
  void UpdateDefaultFontHeight();
  const CMarkupDefaults& GetDefaults() const { return m_defaults; }
  CMarkupDefaults& Defaults() { return m_defaults; }
  // The document was changed by a markup command.
  void SetModified();
  // Whether any visible page still has rendering pending.
  BOOL IsRenderingPending();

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
  afx_msg void OnSetFocus(CWnd* pOldWnd);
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
  // Editing handlers (faxedit.cpp).
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnToolCommand(UINT nID);
  afx_msg void OnToolCommand2() { OnToolCommand(ID_TOOL_HIGHLIGHT); }
  afx_msg void OnUpdateToolCommand(CCmdUI* pCmdUI);
  afx_msg void OnToFront();
  afx_msg void OnToBack();
  afx_msg void OnUpdateObjectOrder(CCmdUI* pCmdUI);
  afx_msg void OnEditClear();
  afx_msg void OnUpdateEditClear(CCmdUI* pCmdUI);
  afx_msg void OnEditCopy();
  afx_msg void OnEditCut();
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  afx_msg void OnColors();
  afx_msg void OnUpdateColors(CCmdUI* pCmdUI);
  afx_msg void OnFont();
  afx_msg void OnUpdateFont(CCmdUI* pCmdUI);
  afx_msg void OnSizingCommand(UINT nID);
  afx_msg void OnUpdateSizingCommand(CCmdUI* pCmdUI);
  afx_msg void OnTransparent();
  afx_msg void OnUpdateTransparent(CCmdUI* pCmdUI);
  afx_msg void OnInsertBitmap();
  afx_msg void OnUpdateInsertBitmap(CCmdUI* pCmdUI);
  afx_msg void OnFileExport();
  afx_msg void OnUpdateFileExport(CCmdUI* pCmdUI);
  afx_msg void OnPrint();
  afx_msg void OnUpdatePrint(CCmdUI* pCmdUI);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  void ShowContextMenu(CPoint client);
  void ScrollForTool(CEditTool* tool, const CRect& limits);
  BOOL EditingAllowed() const;
  // Applies a change to each selected object of the current page that accepts it and shows
  // it again; FALSE when none accepted.
  BOOL ChangeSelected(const std::function<BOOL(CAnnotationObject*)>& change);
  // The selected objects of the current page, in stacking order.
  CPageView* CurrentPageView();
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
  CEditTool* m_pActiveTool;
  UINT m_nClipFormat;
  CMarkupDefaults m_defaults;
  CBrush m_editBrush;
  COLORREF m_crEditBrush;
  CPoint m_ptLastTrack;
};

// The message-map entries of the editing handlers, in the view's map.
#define FAXVIEW_EDIT_MESSAGES()                                                       \
  ON_WM_LBUTTONDOWN()                                                                 \
  ON_WM_LBUTTONDBLCLK()                                                               \
  ON_WM_RBUTTONDOWN()                                                                 \
  ON_WM_CONTEXTMENU()                                                                 \
  ON_WM_SETCURSOR()                                                                   \
  ON_WM_CTLCOLOR()                                                                    \
  ON_WM_TIMER()                                                                       \
  ON_COMMAND_RANGE(ID_TOOL_SELECT, ID_TOOL_TEXT, OnToolCommand)                   \
  ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_SELECT, ID_TOOL_TEXT, OnUpdateToolCommand)   \
  ON_COMMAND(ID_TOOL_HIGHLIGHT, OnToolCommand2)                                     \
  ON_UPDATE_COMMAND_UI(ID_TOOL_HIGHLIGHT, OnUpdateToolCommand)                      \
  ON_COMMAND(ID_MARKUP_TOFRONT, OnToFront)                                            \
  ON_COMMAND(ID_MARKUP_TOBACK, OnToBack)                                              \
  ON_UPDATE_COMMAND_UI(ID_MARKUP_TOFRONT, OnUpdateObjectOrder)                        \
  ON_UPDATE_COMMAND_UI(ID_MARKUP_TOBACK, OnUpdateObjectOrder)                         \
  ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)                                              \
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateEditClear)                              \
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)                                                \
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)                                                  \
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)                                \
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCopy)                                 \
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)                                              \
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)                              \
  ON_COMMAND(ID_MARKUP_COLORS, OnColors)                                              \
  ON_UPDATE_COMMAND_UI(ID_MARKUP_COLORS, OnUpdateColors)                              \
  ON_COMMAND(ID_MARKUP_FONT, OnFont)                                                  \
  ON_UPDATE_COMMAND_UI(ID_MARKUP_FONT, OnUpdateFont)                                  \
  ON_COMMAND_RANGE(ID_MARKUP_ACTUALSIZE, ID_MARKUP_SIZETOFIT, OnSizingCommand)        \
  ON_UPDATE_COMMAND_UI_RANGE(ID_MARKUP_ACTUALSIZE, ID_MARKUP_SIZETOFIT, OnUpdateSizingCommand) \
  ON_COMMAND(ID_MARKUP_TRANSPARENT, OnTransparent)                                    \
  ON_UPDATE_COMMAND_UI(ID_MARKUP_TRANSPARENT, OnUpdateTransparent)                    \
  ON_COMMAND(ID_TOOL_BITMAP, OnInsertBitmap)                                  \
  ON_UPDATE_COMMAND_UI(ID_TOOL_BITMAP, OnUpdateInsertBitmap)                  \
  ON_COMMAND(ID_FILE_EXPORT, OnFileExport)                                            \
  ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT, OnUpdateFileExport)                            \
  ON_COMMAND(ID_FILE_PRINT, OnPrint)                                                  \
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnPrint)                                           \
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdatePrint)
