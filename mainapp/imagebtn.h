// The phone panel's telephone keys: owner-drawn buttons with a rounded outline and a soft
// bevel. A toggle key (Mute, Hold) has a pressed state with its own bitmap, an optional menu
// command whose check mark and enabled state follow it, and a blinking display.
#pragma once

#include "bmbutton.h"

class CImageButton : public CBMButton {
 public:
  CImageButton();

  // Attaches to control controlID of parent (the owner when null) with the up bitmap; the menu
  // command (0: none) lives in the owner's menu.
  BOOL AttachToggle(UINT controlID, UINT menuCommand, UINT downBitmap, UINT upBitmap, CWnd* owner,
                    CWnd* parent = NULL);
  void Enable(BOOL on);
  BOOL IsDown() const { return m_bDown; }
  // Flips the state and shows its bitmap; the menu command's check mark follows when the
  // owner has a menu and there is a command.
  void Toggle();
  void SetBlinking(BOOL on);
  BOOL IsBlinking() const { return m_bBlinking; }
  void BlinkStep();

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 protected:
  CMenu* OwnerMenu() const;

  BOOL m_bDown;
  UINT m_nDownBitmap;
  UINT m_nUpBitmap;
  UINT m_nMenuCommand;
  CWnd* m_pOwner;
  BOOL m_bBlinking;
};
