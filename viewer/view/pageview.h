// The per-page companion of the fax view: where one page is shown (zoom, rotation, place in
// the view's scroll space and on the client area), its frame and shadow, the rendering of
// its image into a bitmap in time slices, the selection of its markup objects, and the
// printing of the page across sheets. Instances made without a view serve printing and
// merging markup into the image.
#pragma once

#include <afxwin.h>

#include "dispfilter.h"
#include "faxdoc.h"
#include "markup.h"
#include "pagegeom.h"
#include "pagescale.h"

// What a page view needs of the view that shows it (the fax view provides it).
class CPageViewHost {
 public:
  CPageViewHost();
  virtual ~CPageViewHost() {}
  virtual CWnd* GetHostWnd() = 0;
  // The scroll-space point shown at the client area's top-left, in pixels.
  virtual CPoint GetScrollPixels() = 0;
  // The active editing tool's feedback is hidden while a band is copied to the screen.
  virtual void HideToolFeedback(const RECT* client) { (void)client; }
  virtual void ShowToolFeedback() {}

  int m_nFrameX, m_nFrameY;
  int m_nShadowX, m_nShadowY;
  int m_bReverseVideo;
  int m_bAntiAliasing;
  int m_bMarkupShown;
  int m_nZoomNum, m_nZoomDen;
};

// Progress and cancel of merging markup into a page image.
class CRenderProgress {
 public:
  virtual ~CRenderProgress() {}
  // TRUE when the user cancelled (messages are pumped meanwhile).
  virtual BOOL CheckCancel() = 0;
  virtual void SetStepPos(int pos) = 0;
  virtual int GetStepRange() = 0;
};

class CPageView : public CCmdTarget, public CPageGeometry, public CMarkupView {
 public:
  CPageView(CFaxPage* pPage, CPageViewHost* pView);
  virtual ~CPageView();
  // A page view for a newly inserted page with this one's settings.
  CPageView* Clone(CFaxPage* pPage) const;

  CFaxPage* GetPage() const { return m_pPage; }
  CPageViewHost* GetView() const { return m_pView; }

  void SetZoom(int num, int den);
  void SetRotation(int rotation);
  void SetCurrent(int on);
  void SetSelected(int on);
  void SetAntiAliasing(int on);
  void SetMarkupShown(int on);
  int IsCurrent() const { return m_bCurrent; }
  int IsPageSelected() const { return m_bSelected; }
  int IsMarkupShown() const { return m_bMarkupShown; }
  int IsAntiAliasing() const { return m_bAntiAliasing; }

  // Discards the bitmap and whatever was pending.
  void Reset();
  void InvalidatePage();
  void InvalidateFrame();
  void ClipToPage(CDC* dc);

  void EraseBackground(CDC* dc, COLORREF workspace);
  void Paint(CDC* dc);
  // TRUE when the page is complete on screen.
  BOOL PaintImage(CDC* dc);
  void DrawMarkup(CDC* dc);
  // One slice of background rendering; TRUE while more remains.
  BOOL RenderSlice();
  BOOL RenderTo(int target);
  // Prints the page (this page view made without a view); the last print result. Throws the
  // user exception when `abortProc` reports a cancel.
  int Print(CDC* dc, BOOL (*abortProc)() = NULL);
  // Renders the page and its markup into the device rectangle of `dc` (merging markup).
  BOOL RenderInto(const RECT& device, CDC* dc, CRenderProgress* progress);

  // Markup selection. index -1: every object of the page.
  void SelectObjects(int index, BOOL select);
  BOOL IsSelected(int index) const;
  int HitTest(POINT client);
  BOOL SetCursorOverSelection(POINT client);
  void RedrawObjectMarks(CAnnotationObject* pObject);
  BOOL RealizePalettes(CDC* dc, BOOL background, int* out);
  const CObList& GetSelection() const { return m_selection; }

  BOOL IsPending() const { return m_scaler.IsPending(); }
  const RECT& GetPending() const { return m_scaler.m_rcPending; }
  const CRect& GetBand() const { return m_rcBand; }
  CDisplayFilter* GetDisplayFilter() const { return m_pDisplay; }
  // Clears what a failed slice left (the filters stay).
  void ClearRendering();

  // How markup objects see this page view.
  virtual CPoint MapPageToClient(POINT p) const override { return PageToClient(p); }
  virtual CPoint MapPageToClientUnzoomed(POINT p) const override { return PageToClientUnzoomed(p); }
  virtual int GetViewRotation() const override { return m_nRotation; }
  virtual int ScaleLength(int v) const override { return ScaleX(v); }
  virtual CWnd* GetViewWindow() const override;
  virtual CPoint GetVisibleTopLeftPage() const override;
  virtual CSize GetPageSize() const override { return GetNaturalSize(); }

  int m_bReverse;  // written by the view, which then invalidates everything

  // Rendering gives way to input: more than 125 ms since the last look and a message waiting.
  static BOOL ShouldYield();

 protected:
  CDataFilter* Source();
  CDisplayFilter* Display();
  void PrepareScaler();
  int BandExtent() const;
  CAnnotationObject* Object(int index) const;
  int IndexOf(CAnnotationObject* pObject) const;

  CPageViewHost* m_pView;
  CFaxPage* m_pPage;
  int m_bCurrent;
  int m_bSelected;
  int m_bAntiAliasing;
  int m_bMarkupShown;
  CObList m_selection;
  CRgn m_direct;  // relative to the page's top-left
  CRect m_rcBand;  // rendered, not yet on screen; relative to the page's top-left
  CDataFilter* m_pSource;
  CDisplayFilter* m_pDisplay;
  CPageScaler m_scaler;
};

// The mark of a page selected as a whole: a hatched border with handles outside it, solid
// for the current page and hollow otherwise.
class CPageTracker {
 public:
  CPageTracker(const RECT& rect, BOOL solidHandles, int handleSize);
  void Draw(CDC* dc) const;
  // The eight handle squares, outside the border.
  CRect GetHandleRect(int i) const;

  CRect m_rect;
  BOOL m_bSolid;
  int m_nHandleSize;
};
