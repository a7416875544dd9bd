// Keyboard accelerators for dialogs. Editing keys typed in an edit box stay with the box.
#pragma once

#include <afxwin.h>

#include "cextver.h"

class CEXT_API CDialogAccelerator {
 public:
  CDialogAccelerator() : m_hAccel(NULL) {}
  // Loads accelerator table id of the module; FALSE when it is missing.
  BOOL SetAcceleratorTable(HINSTANCE instance, UINT id);
  // 1 when the keyboard message was translated into a command for the window, else 0.
  int TranslateDialogAccelerator(HWND hwnd, MSG* msg);

 private:
  HACCEL m_hAccel;
};
