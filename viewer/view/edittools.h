// The editing tools of the fax view: one short-lived object per mouse gesture that selects,
// moves, resizes or creates something. The view makes a tool at the button press, passes it
// the moves and the release, lets it apply its result and deletes it. Tools work in the
// view's layout coordinates (its scroll space in pixels) and reach page coordinates through
// the page views, which also hold the selection of pages and markup objects.
#pragma once

#include <afxwin.h>

#include <climits>

#include "markup.h"
#include "viewcmds.h"

class CFaxView;
class CPageView;

// What new markup objects take from the view, and what a setting command with no object
// selected changes.
struct CMarkupDefaults {
  CMarkupDefaults();
  int nLineWidth;
  int bNoFill;
  int bNoOutline;
  COLORREF crLine;
  COLORREF crFill;
  COLORREF crText;
  LOGFONT font;
  int nPointSize;
  int nSizing;
  int bTransparent;
  COLORREF crTransparent;
  int nHighlightMode;
  COLORREF crHighlight;
};

// Cursor resources of the tools and of the object handles.
enum {
  IDC_TOOL_DRAW = 143,
  IDC_TOOL_DRAW_BUSY = 144,
  IDC_TOOL_NODROP = 30982,
  IDC_SIZE_NWSE = 30983,
  IDC_SIZE_NESW = 30984,
  IDC_SIZE_NS = 30985,
  IDC_SIZE_WE = 30986,
  IDC_TOOL_MOVE = 30987,
};

class CEditTool : public CObject {
  DECLARE_DYNAMIC(CEditTool)
 public:
  CEditTool();
  virtual ~CEditTool();

  // Draws the feedback once on the view's window; by inversion, so a second call erases it.
  virtual void InvertFeedback(CFaxView* view);
  virtual void ShowFeedback(CFaxView* view);
  // The current point is more than one pixel away from the start in x or y.
  virtual BOOL HasMoved() const;
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client);
  virtual void OnDoubleClick(CFaxView* view, UINT keys, POINT client);
  virtual void OnButtonUp(CFaxView* view, UINT keys, POINT client);
  virtual void OnMouseMove(CFaxView* view, UINT keys, POINT client);
  virtual void Cancel(CFaxView* view);
  virtual void Apply(CFaxView* view);
  virtual void DrawFeedback(CFaxView* view, CDC* dc);
  // FALSE leaves the default cursor.
  virtual BOOL SetCursor(CFaxView* view, POINT client);
  // Draws the feedback again, clipped to the client rectangle, after that part of the window
  // was repainted (so that the inverted feedback stays right).
  virtual void Repaint(CFaxView* view, const RECT& client);
  virtual void ApplyViewSettings(CFaxView* view);

  BOOL IsActive() const { return m_bActive; }
  const CRect& GetClampRect() const { return m_rcClamp; }
  BOOL HasDefaultClamp() const;
  // The window point as a layout point kept inside the layout area and the clamp rectangle.
  CPoint ClampPoint(CFaxView* view, POINT client) const;

  int m_bActive;
  int m_bFeedbackShown;
  int m_bMoved;
  UINT m_nKeys;
  CRect m_rcClamp;
  CPoint m_ptStart;
  CPoint m_ptCurrent;
};

// The dotted frames of the marquee and page tools.
class CMarqueeTool : public CEditTool {
 public:
  CMarqueeTool();
  virtual void DrawFeedback(CFaxView* view, CDC* dc) override;

 protected:
  // The layout rectangle drawn as four one-pixel edges inverted through the dot pattern.
  void DrawMarquee(CFaxView* view, CDC* dc, const CRect& layout);
  CRect MarqueeRect() const;
  CBrush m_pattern;
};

// A press off every page: selects pages.
class CPageMarqueeTool : public CMarqueeTool {
 public:
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client) override;
  virtual void Apply(CFaxView* view) override;
  // Selects (or with Ctrl toggles) the pages the layout rectangle touches.
  static void SelectPagesIn(CFaxView* view, const CRect& rect, UINT keys);
};

// A press on empty page space in selection mode: selects the objects inside the frame.
class CObjectMarqueeTool : public CMarqueeTool {
 public:
  CObjectMarqueeTool() : m_nPage(-1) {}
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client) override;
  virtual void Apply(CFaxView* view) override;
  int m_nPage;
};

// A press on an object in selection mode: selects it; a drag moves the selected objects,
// onto another page too.
class CMoveTool : public CEditTool {
 public:
  CMoveTool();
  virtual ~CMoveTool();
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client) override;
  virtual void InvertFeedback(CFaxView* view) override;
  virtual void DrawFeedback(CFaxView* view, CDC* dc) override;
  virtual void Apply(CFaxView* view) override;
  virtual BOOL SetCursor(CFaxView* view, POINT client) override;

  int m_nSourcePage;
  int m_nTargetPage;
  int m_nObject;
  int m_bWasSelected;
  CObList m_copies;

 protected:
  void DeleteCopies();
  void MakeCopies(CFaxView* view);
};

// A press on a handle of a selected object: resizes it.
class CResizeTool : public CEditTool {
 public:
  CResizeTool();
  virtual ~CResizeTool();
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client) override;
  virtual void InvertFeedback(CFaxView* view) override;
  virtual void DrawFeedback(CFaxView* view, CDC* dc) override;
  virtual void Apply(CFaxView* view) override;
  virtual BOOL SetCursor(CFaxView* view, POINT client) override;

  int m_nPage;
  int m_nObject;
  int m_nHandle;
  CAnnotationObject* m_pCopy;
};

// The base of the tools that create an object: the subclass makes its object at the press.
class CShapeTool : public CEditTool {
 public:
  explicit CShapeTool(BOOL outlineOnly = FALSE);
  virtual ~CShapeTool();
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client) override;
  virtual void ShowFeedback(CFaxView* view) override;
  virtual void DrawFeedback(CFaxView* view, CDC* dc) override;
  virtual void Cancel(CFaxView* view) override;
  virtual void Apply(CFaxView* view) override;
  virtual BOOL SetCursor(CFaxView* view, POINT client) override;
  virtual void ApplyViewSettings(CFaxView* view) override;

  CAnnotationObject* GetObject() const { return m_pObject; }

  int m_bOutlineOnly;
  int m_nPage;
  CAnnotationObject* m_pObject;

 protected:
  virtual CAnnotationObject* NewObject() = 0;
  CPageView* PageView(CFaxView* view) const;
  CPoint PagePoint(CFaxView* view, CPoint layout) const;
  // Adds the finished object to its page and selects it; the tool gives it up.
  void AddToPage(CFaxView* view);
};

class CLineTool : public CShapeTool {
 public:
  explicit CLineTool(BOOL arrow) : m_bArrow(arrow) {}
  virtual void ApplyViewSettings(CFaxView* view) override;
  int m_bArrow;

 protected:
  virtual CAnnotationObject* NewObject() override;
};

class CRectangleTool : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;

 protected:
  virtual CAnnotationObject* NewObject() override { return new CRectangleObject; }
};

class CRoundRectTool : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;

 protected:
  virtual CAnnotationObject* NewObject() override { return new CRoundRectObject; }
};

class COvalTool : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;

 protected:
  virtual CAnnotationObject* NewObject() override { return new CEllipseObject; }
};

class CFreehandTool : public CShapeTool {
 public:
  virtual BOOL HasMoved() const override;
  virtual void OnMouseMove(CFaxView* view, UINT keys, POINT client) override;
  virtual void OnButtonUp(CFaxView* view, UINT keys, POINT client) override;

 protected:
  virtual CAnnotationObject* NewObject() override { return new CFreehandObject; }
};

// Keeps the capture across several presses, one vertex each, until the shape is closed on
// its first vertex or by a double click.
class CPolygonTool : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  virtual BOOL HasMoved() const override;
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client) override;
  virtual void OnMouseMove(CFaxView* view, UINT keys, POINT client) override;
  virtual void OnButtonUp(CFaxView* view, UINT keys, POINT client) override;
  virtual void OnDoubleClick(CFaxView* view, UINT keys, POINT client) override;
  virtual void Cancel(CFaxView* view) override;

 protected:
  virtual CAnnotationObject* NewObject() override { return new CPolygonObject; }
  void DropDuplicateLast();
  void Finish(CFaxView* view, POINT client, BOOL closing);
};

class CTextTool : public CShapeTool {
 public:
  virtual void ApplyViewSettings(CFaxView* view) override;
  virtual void Apply(CFaxView* view) override;

 protected:
  virtual CAnnotationObject* NewObject() override { return new CTextObject; }
};

class CHighlightTool : public CShapeTool {
 public:
  virtual void Apply(CFaxView* view) override;

 protected:
  virtual CAnnotationObject* NewObject() override { return new CHighlightObject; }
};

// A press on a page in thumbnail display, or on a page's frame outside its image: selects
// pages and moves them to another place in the document.
class CPageMoveTool : public CMarqueeTool {
 public:
  CPageMoveTool() : m_nPage(-1) {}
  virtual void OnButtonDown(CFaxView* view, UINT keys, POINT client) override;
  virtual void DrawFeedback(CFaxView* view, CDC* dc) override;
  virtual void Apply(CFaxView* view) override;
  virtual BOOL SetCursor(CFaxView* view, POINT client) override;
  // The insertion index for a layout point among the pages laid out in rows.
  static int InsertionIndex(CFaxView* view, CPoint corner);
  int m_nPage;
};

// Sets a cursor of the module's resources; FALSE when it is missing.
BOOL SetToolCursor(UINT nID);

// A highlight's colour carrier: a 4 x 1 image made from its pattern bytes whose first
// palette entry carries the highlight colour.
void BuildHighlightCarrier(CHighlightObject* o);
