// The surrogate owner of the send dialogs: a hidden top-level frame placed over the real
// owner, which it enables, disables and keeps directly behind itself.
#pragma once

#include <afxwin.h>

#include "utilshell.h"

class VLUTIL_API CSurrogateWnd : public CFrameWnd {
 public:
  // Creates the hidden frame over the parent (or an empty rectangle without one).
  explicit CSurrogateWnd(CWnd* parent);
  ~CSurrogateWnd() override;
  BOOL DestroyWindow() override;
  // The object belongs to the code that made it (one prompt or submission), not to its window.
  void PostNcDestroy() override {}

  static HWND GetReplacedOwner() { return s_hwndOwner; }
  static HWND GetSurrogate() { return s_hwndSurrogate; }

 protected:
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
  static HWND ReplacePopup(HWND popup);

  // One surrogate at a time per process.
  static HWND s_hwndOwner;
  static HWND s_hwndSurrogate;
  static HHOOK s_hook;
};
