// CDialogAccelerator.
#include "dlgaccel.h"

// Loads an accelerator table and runs a dialog's key messages through it, leaving the basic
// editing keys to a focused edit box; with no table loaded, nothing is translated.
BOOL CDialogAccelerator::SetAcceleratorTable(HINSTANCE instance, UINT id) {
  m_hAccel = ::LoadAcceleratorsA(instance, MAKEINTRESOURCEA(id));
  return m_hAccel != NULL;
}

int CDialogAccelerator::TranslateDialogAccelerator(HWND hwnd, MSG* msg) {
  if (msg == NULL || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return 0;
  HWND focus = ::GetFocus();
  char className[16] = "";
  if (focus != NULL && ::GetClassNameA(focus, className, sizeof(className)) &&
      _stricmp(className, "edit") == 0) {
    // Otherwise an accelerator on Delete would fire while text is edited.
    switch (msg->wParam) {
      case VK_BACK:
      case VK_END:
      case VK_HOME:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_DELETE:
        return 0;
    }
  }
  if (m_hAccel == NULL) return 0;
  return ::TranslateAcceleratorA(hwnd, m_hAccel, msg) ? 1 : 0;
}
