// Markup objects: what the user draws over a fax page (lines and arrows, rectangles,
// rounded rectangles, ovals, freehand lines, polygons, text boxes, pictures, highlights),
// in page coordinates (pixels of the page image, x right, y down, unrotated). This part
// holds their data, geometry, handles and storing; drawing and hit testing on screen belong
// to the page view.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <set>
#include <vector>

#include "dib.h"

#if AFX_WINDOWS_TREE
#  include <afxwin.h>
typedef CCmdTarget CAnnotationBase;
#else
typedef CObject CAnnotationBase;
// The font description of a text object, as the system's LOGFONT holds it.
struct LOGFONT {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
      lfPitchAndFamily;
  CHAR lfFaceName[32];
};
#endif

#if AFX_WINDOWS_TREE
// How a page view shows a page: what markup objects need to draw, hit-test and place
// themselves on screen. Page points are mapped through the page view's zoom and rotation.
class CMarkupView {
 public:
  virtual ~CMarkupView() {}
  virtual CPoint MapPageToClient(POINT p) const = 0;
  // Rotated as shown, without zoom (text lines are laid out in page units).
  virtual CPoint MapPageToClientUnzoomed(POINT p) const = 0;
  virtual int GetViewRotation() const = 0;
  // A length in page pixels as window pixels.
  virtual int ScaleLength(int v) const = 0;
  virtual CWnd* GetViewWindow() const = 0;
  // The page point shown at the window's top-left corner, clamped to the page.
  virtual CPoint GetVisibleTopLeftPage() const = 0;
  virtual CSize GetPageSize() const = 0;
};

// Declares the drawing members a shape class overrides.
#  define MARKUP_SHAPE_MEMBERS() virtual void DrawShape(const CMarkupView* pv, CDC* dc) override;
#else
#  define MARKUP_SHAPE_MEMBERS()
#endif

// A page point as the objects store it: (y << 16) | (x & 0xFFFF), both signed 16-bit.
inline DWORD PackPoint(int x, int y) { return (DWORD(WORD(y)) << 16) | WORD(x); }
inline int PointX(DWORD p) { return (SHORT)LOWORD(p); }
inline int PointY(DWORD p) { return (SHORT)HIWORD(p); }

class CAnnotationObject : public CAnnotationBase {
  DECLARE_SERIAL(CAnnotationObject)
 public:
  CAnnotationObject();
  virtual ~CAnnotationObject();

  // The common part (version byte 0, points, outline, fill, rotation), then each class's.
  virtual void Serialize(CArchive& ar) override;
  // A new object of the same class with the same fields and points; pictures and
  // highlights share their image.
  virtual CAnnotationObject* Clone() const;

  virtual void SetNoOutline(int noOutline);
  virtual void SetLineWidth(int width);
  virtual void SetFillColor(COLORREF colour);
  virtual BOOL GetFont(LOGFONT* pFont) const;
  virtual BOOL GetTextColor(COLORREF* pColour) const;
  virtual BOOL GetPointSize(int* pSize) const;
  virtual BOOL SetFont(const LOGFONT& font);
  virtual BOOL SetTextColor(COLORREF colour);
  virtual BOOL SetPointSize(int size);
  virtual BOOL GetTransparent(int* pOn) const;
  virtual BOOL SetTransparent(int on);
  virtual BOOL GetTransparentColor(COLORREF* pColour) const;
  virtual BOOL SetTransparentColor(COLORREF colour);
  virtual BOOL GetHighlightMode(int* pMode) const;
  virtual BOOL SetHighlightMode(int mode);
  virtual BOOL GetHighlightColor(COLORREF* pColour) const;
  virtual BOOL SetHighlightColor(COLORREF colour);
  virtual BOOL GetSizingMode(int* pMode) const;
  virtual BOOL SetSizingMode(int mode);
  virtual BOOL HasImage() const;

  // The smallest rectangle holding all points (inclusive); empty without points.
  virtual RECT GetBounds() const;
  // Maps every point linearly from the current bounds into r.
  virtual void SetBounds(const RECT& r);
  // Box objects: 8 handles round the bounds; lines: one per point.
  virtual int GetHandleCount() const;
  virtual POINT GetHandle(int i) const;
  virtual void MoveHandle(int i, POINT p);
  virtual BOOL IsBox() const;

#if AFX_WINDOWS_TREE
  // Drawing, handles and hit testing on a page view.
  virtual RECT GetViewBounds(const CMarkupView* pv) const;
  virtual void DrawShape(const CMarkupView* pv, CDC* dc);
  virtual void Draw(const CMarkupView* pv, CDC* dc);
  virtual void DrawTracking(const CMarkupView* pv, CDC* dc);
  virtual void DrawTrackingVertex(const CMarkupView* pv, CDC* dc, int i);
  virtual void DrawHandles(const CMarkupView* pv, CDC* dc);
  virtual BOOL SetHandleCursor(const CMarkupView* pv, int i);
  virtual int HitHandle(const CMarkupView* pv, POINT windowPoint);
  virtual void Invalidate(const CMarkupView* pv);
  virtual RECT GetHitRect(POINT windowPoint) const;
  virtual BOOL HitTest(const CMarkupView* pv, POINT windowPoint);
  virtual BOOL RealizePalette(CDC* dc, BOOL background, int* pChanged);
  // Places an object pasted from a view turned `sourceRotation` quarter turns (its points
  // relative to the pasted group's corner) at the visible top-left of this view.
  virtual void PlaceRotated(const CMarkupView* pv, int sourceRotation);

  // In-place editing (text objects): FALSE, nothing and NULL for the others.
  virtual BOOL BeginEdit(const CMarkupView* pv);
  virtual void EndEdit();
  virtual CWnd* GetEditWindow() const;
  // Told when an object changed in a way its views must show (a text after editing); the
  // document layer tells every view of the object's document.
  static void (*s_pfnObjectChanged)(CAnnotationObject* pObject);

  // The window box: the first two points mapped, normalised, right and bottom + 1.
  CRect GetWindowBox(const CMarkupView* pv) const;
  // The line widths in window pixels, exchanged when the view is turned an odd number of
  // quarter turns.
  CSize GetScaledLineWidth(const CMarkupView* pv) const;
#endif

  void AddPoint(int x, int y) { m_points.push_back(PackPoint(x, y)); }
  int GetPointCount() const { return (int)m_points.size(); }
  POINT GetPoint(int i) const;

  void* m_pPage;  // the owning page; not stored
  BYTE m_bNoOutline;
  WORD m_wLineWidthX, m_wLineWidthY;
  COLORREF m_crLine;
  BYTE m_bNoFill;
  COLORREF m_crFill;
  std::vector<DWORD> m_points;
  BYTE m_nRotation;

 protected:
  virtual void CopyTo(CAnnotationObject* other) const;
};

class CLineObject : public CAnnotationObject {
  DECLARE_SERIAL(CLineObject)
 public:
  CLineObject();
  virtual void Serialize(CArchive& ar) override;
  virtual int GetHandleCount() const override;
  virtual POINT GetHandle(int i) const override;
  virtual void MoveHandle(int i, POINT p) override;
  virtual BOOL IsBox() const override { return FALSE; }
#if AFX_WINDOWS_TREE
  virtual RECT GetViewBounds(const CMarkupView* pv) const override;
  virtual RECT GetHitRect(POINT windowPoint) const override;
  virtual BOOL SetHandleCursor(const CMarkupView* pv, int i) override;
#endif
  MARKUP_SHAPE_MEMBERS()

  BYTE m_bArrow;
  WORD m_wArrowWidth;   // half-width
  WORD m_wArrowLength;

 protected:
  virtual void CopyTo(CAnnotationObject* other) const override;
};

class CRectangleObject : public CAnnotationObject {
  DECLARE_SERIAL(CRectangleObject)
 public:
  // Sets the two points to a box of r's size placed so that r's top-left corner is the corner
  // shown top-left in a view turned by `rotation` quarter turns.
  void SetRotatedBox(const RECT& r, int rotation);
  MARKUP_SHAPE_MEMBERS()
};

class CRoundRectObject : public CRectangleObject {
  DECLARE_SERIAL(CRoundRectObject)
 public:
  CRoundRectObject();
  virtual void Serialize(CArchive& ar) override;
  MARKUP_SHAPE_MEMBERS()
  WORD m_wCornerWidth, m_wCornerHeight;

 protected:
  virtual void CopyTo(CAnnotationObject* other) const override;
};

class CEllipseObject : public CRectangleObject {
  DECLARE_SERIAL(CEllipseObject)
 public:
  MARKUP_SHAPE_MEMBERS()
};

class CFreehandObject : public CAnnotationObject {
  DECLARE_SERIAL(CFreehandObject)
 public:
#if AFX_WINDOWS_TREE
  virtual RECT GetViewBounds(const CMarkupView* pv) const override;
  virtual RECT GetHitRect(POINT windowPoint) const override;
  virtual void DrawTrackingVertex(const CMarkupView* pv, CDC* dc, int i) override;
#endif
  MARKUP_SHAPE_MEMBERS()
};

class CPolygonObject : public CAnnotationObject {
  DECLARE_SERIAL(CPolygonObject)
 public:
#if AFX_WINDOWS_TREE
  virtual RECT GetViewBounds(const CMarkupView* pv) const override;
  virtual void DrawTrackingVertex(const CMarkupView* pv, CDC* dc, int i) override;
#endif
  MARKUP_SHAPE_MEMBERS()
};

class CTextObject : public CRectangleObject {
  DECLARE_SERIAL(CTextObject)
 public:
  CTextObject();
  virtual void Serialize(CArchive& ar) override;
  virtual BOOL GetFont(LOGFONT* pFont) const override;
  virtual BOOL GetTextColor(COLORREF* pColour) const override;
  virtual BOOL GetPointSize(int* pSize) const override;
  virtual BOOL SetFont(const LOGFONT& font) override;
  virtual BOOL SetTextColor(COLORREF colour) override;
  virtual BOOL SetPointSize(int size) override;
#if AFX_WINDOWS_TREE
  virtual ~CTextObject();
  virtual void Draw(const CMarkupView* pv, CDC* dc) override;
  virtual void DrawHandles(const CMarkupView* pv, CDC* dc) override;
  // The box grows or shrinks with the outline so that the text area stays the same.
  virtual void SetNoOutline(int noOutline) override;
  virtual void SetLineWidth(int width) override;
  virtual BOOL BeginEdit(const CMarkupView* pv) override;
  virtual void EndEdit() override;
  virtual CWnd* GetEditWindow() const override;
  BOOL IsEditing() const { return m_bEditing; }
  const CMarkupView* m_pLastView;  // not stored
  CEdit* m_pEdit;
  CFont m_editFont;
  BOOL m_bEditing;

 protected:
  // Moves the second point by twice the change of the outline's room.
  void Compensate(int delta);
  afx_msg void OnEditUndo();
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
  afx_msg void OnEditCut();
  afx_msg void OnEditCopy();
  afx_msg void OnEditClear();
  afx_msg void OnUpdateEditSelection(CCmdUI* pCmdUI);
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 public:
#endif
  void SetText(LPCTSTR text) { m_strText = text; }
  const CString& GetText() const { return m_strText; }

  CString m_strText;
  LOGFONT m_font;
  COLORREF m_crText;
  SHORT m_nPointSize;

 protected:
  virtual void CopyTo(CAnnotationObject* other) const override;
};

// Holds a shared image: the reference count of the CDib says how many objects hold it.
class CImageHolder {
 public:
  static void Hold(CDib* dib) {
    if (dib) ++dib->m_nRefs;
  }
  static void Release(CDib*& dib) {
    if (dib && --dib->m_nRefs <= 0) delete dib;
    dib = NULL;
  }
};

class CBitmapObject : public CRectangleObject {
  DECLARE_SERIAL(CBitmapObject)
 public:
  CBitmapObject();
  virtual ~CBitmapObject();
  virtual void Serialize(CArchive& ar) override;
  virtual BOOL GetTransparent(int* pOn) const override;
  virtual BOOL SetTransparent(int on) override;
  virtual BOOL GetTransparentColor(COLORREF* pColour) const override;
  virtual BOOL SetTransparentColor(COLORREF colour) override;
  virtual BOOL GetSizingMode(int* pMode) const override;
  virtual BOOL SetSizingMode(int mode) override;
  virtual BOOL HasImage() const override { return TRUE; }
#if AFX_WINDOWS_TREE
  virtual void Draw(const CMarkupView* pv, CDC* dc) override;
  virtual BOOL RealizePalette(CDC* dc, BOOL background, int* pChanged) override;
  virtual void PlaceRotated(const CMarkupView* pv, int sourceRotation) override;
  const CMarkupView* m_pLastView;  // not stored
#endif
  // Takes a new image (raising its count) in place of the one held.
  void SetImage(CDib* dib);
  CDib* GetImage() const { return m_pImage; }

  WORD m_wSizing;
  WORD m_wTransparent;
  COLORREF m_crTransparent;

 protected:
  virtual void CopyTo(CAnnotationObject* other) const override;
  CDib* m_pImage;
};

class CHighlightObject : public CRectangleObject {
  DECLARE_SERIAL(CHighlightObject)
 public:
  CHighlightObject();
  virtual ~CHighlightObject();
  virtual void Serialize(CArchive& ar) override;
  virtual void SetFillColor(COLORREF colour) override;
  virtual BOOL GetHighlightMode(int* pMode) const override;
  virtual BOOL SetHighlightMode(int mode) override;
  virtual BOOL GetHighlightColor(COLORREF* pColour) const override;
  // Also the first palette entry of the colour carrier, and the fill colour.
  virtual BOOL SetHighlightColor(COLORREF colour) override;
  void SetCarrier(CDib* dib);
#if AFX_WINDOWS_TREE
  virtual void Draw(const CMarkupView* pv, CDC* dc) override;
  virtual void PlaceRotated(const CMarkupView* pv, int sourceRotation) override;
#endif
  CDib* GetCarrier() const { return m_pCarrier; }

  COLORREF m_crHighlight;
  WORD m_wMode;
  BYTE m_pattern[4];

 protected:
  virtual void CopyTo(CAnnotationObject* other) const override;
  CDib* m_pCarrier;
};

// The next entry of a stored list of markup objects: a markup object, or NULL for the null
// reference. A list holds each object once; a reference back to one read before (which would
// put one object twice into a page, to be freed twice) fails with badIndex. `seen` holds the
// objects of the list read so far.
CAnnotationObject* ReadMarkupListEntry(CArchive& ar, std::set<const CObject*>& seen);

// A page's markup field: version byte 0, the object count, the objects. Loading refuses
// anything but markup objects, and counts, strings and point arrays larger than the field.
void StoreMarkupList(CFile* file, const CObList& objects);
// Appends the loaded objects to `objects`; on failure none is left and the exception is
// passed on.
void LoadMarkupList(CFile* file, CObList& objects);
// Deletes the objects of a list and empties it.
void DeleteMarkupList(CObList& objects);
