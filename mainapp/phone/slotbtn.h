// The controls of the Speed Dial page: a button and a label per slot that tell their parent
// when the user asks for the slot's settings (a right press or double-click, and for the
// button the menu key or Shift+F10), then do what they would do anyway.
#pragma once

#include <afxwin.h>

// Sent to the parent: wParam is the control's ID.
#define WM_SLOT_SETTINGS (WM_USER + 120)

class CRightClickButton : public CButton {
 protected:
  void NotifyParent();
  // The menu key and Shift+F10: the keyboard's way to the slot's settings.
  static BOOL IsSettingsKey(UINT key);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The label lies under its slot's button and takes the mouse while that button is disabled.
// It holds the mouse capture while the pointer is over it (so the right press reaches it
// wherever the button's frame is drawn) and lets go when the pointer leaves, the right
// button is released, or its text was asked for.
class CHoverLabel : public CStatic {
 protected:
  void NotifyParent();
  void Release();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
