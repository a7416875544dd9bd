#include "slotbtn.h"

namespace {

void AskForSettings(CWnd* control) {
  if (CWnd* parent = control->GetParent()) parent->SendMessage(WM_SLOT_SETTINGS, WPARAM(control->GetDlgCtrlID()), 0);
}

}  // namespace

// ---- CRightClickButton -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRightClickButton, CButton)
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_SYSKEYDOWN()
  ON_WM_SYSKEYUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CRightClickButton::NotifyParent() { AskForSettings(this); }

BOOL CRightClickButton::IsSettingsKey(UINT key) {
  return key == VK_APPS || (key == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
}

// The key's press asks for the settings; its release is taken as well, so that it neither
// opens a context menu of the system's nor (F10) the menu bar.
void CRightClickButton::OnKeyDown(UINT key, UINT, UINT) {
  if (IsSettingsKey(key)) NotifyParent();
  else Default();
}

void CRightClickButton::OnKeyUp(UINT key, UINT, UINT) {
  if (!IsSettingsKey(key)) Default();
}

void CRightClickButton::OnSysKeyDown(UINT key, UINT, UINT) {
  if (IsSettingsKey(key)) NotifyParent();
  else Default();
}

void CRightClickButton::OnSysKeyUp(UINT key, UINT, UINT) {
  if (!IsSettingsKey(key)) Default();
}

void CRightClickButton::OnRButtonDown(UINT, CPoint) {
  NotifyParent();
  Default();
}

void CRightClickButton::OnRButtonDblClk(UINT, CPoint) {
  NotifyParent();
  Default();
}

// The keyboard's form of the context menu (the menu key, Shift+F10) comes without a position;
// the mouse's form follows the right press, which told the parent already.
void CRightClickButton::OnContextMenu(CWnd*, CPoint point) {
  if (point.x == -1 && point.y == -1) NotifyParent();
  else Default();
}

// ---- CHoverLabel -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHoverLabel, CStatic)
  ON_WM_NCHITTEST()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

void CHoverLabel::NotifyParent() { AskForSettings(this); }

void CHoverLabel::Release() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// While the right button is up the label takes the capture, unless another window holds it
// (a drag, a menu): then that window keeps it.
LRESULT CHoverLabel::OnNcHitTest(CPoint) {
  const LRESULT hit = Default();
  if (hit != HTTRANSPARENT && (::GetKeyState(VK_RBUTTON) & 0x8000) == 0 && ::GetCapture() == NULL &&
      IsWindowEnabled() && IsWindowVisible())
    ::SetCapture(m_hWnd);
  return hit;
}

void CHoverLabel::OnMouseMove(UINT, CPoint point) {
  CRect rc;
  GetClientRect(&rc);
  if (!rc.PtInRect(point)) Release();
  Default();
}

// The capture goes first: the parent may open a modal dialog, whose mouse input must not end
// up here.
void CHoverLabel::OnRButtonDown(UINT, CPoint) {
  Release();
  NotifyParent();
  Default();
}

void CHoverLabel::OnRButtonDblClk(UINT, CPoint) {
  Release();
  NotifyParent();
  Default();
}

void CHoverLabel::OnRButtonUp(UINT, CPoint) {
  Release();
  Default();
}

LRESULT CHoverLabel::OnGetText(WPARAM, LPARAM) {
  const LRESULT length = Default();
  Release();
  return length;
}
