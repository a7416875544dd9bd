// Tool help: a small tip window with the help text of what the mouse rests on. One tip at a
// time per process: after 1.25 s over an item its tip appears; moving to a neighbour within
// 0.5 s of leaving shows the neighbour's tip at once.
#pragma once

#include <afxwin.h>

#include "cextver.h"

class CEXT_API CToolHelpWnd : public CWnd {
 public:
  CToolHelpWnd();
  ~CToolHelpWnd() override;
  // type 0: top-left corner at the position; 1 right edge; 2 bottom edge; 3 both.
  BOOL Create(const char* text, CPoint position, UINT type);

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_font;
  int m_nTextX;
  int m_nTextY;
};

class CEXT_API CToolHelp {
 public:
  enum { Idle = 0, Waiting = 1, Showing = 2, Grace = 3 };

  // Called as the mouse moves over something with help text: id (0 = nothing here), its
  // active rectangle (screen coordinates; null = empty), the tip position (null: below the
  // cursor) and the position type of CToolHelpWnd::Create.
  static void StartHelp(UINT id, RECT* rect, POINT* point, UINT type);
  static void EndHelp();

  static UINT GetHelpState() { return m_HelpState; }
  static HWND GetHelpWindow() { return m_HelpWnd.GetSafeHwnd(); }

  static UINT m_HelpID;
  static CRect m_HelpRect;
  static CPoint m_HelpPosition;
  static UINT m_HelpAlign;
  static UINT m_HelpState;
  static UINT_PTR m_HelpTimer;
  static CPoint m_LastCursor;
  static CToolHelpWnd m_HelpWnd;

 private:
  static int SetHelpState(UINT state);
  static BOOL IsHelpEnabled();
  static void CALLBACK HelpTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  static void DestroyTip();
  static void SetTimer(UINT elapse);
  static void KillTimer();
};
