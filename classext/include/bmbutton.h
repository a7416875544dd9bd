// Bitmap push buttons: CBMButton draws a bitmap from the resources, optionally beside its window
// text, on a three-dimensional face in the system colours, and generates its disabled image from
// the same bitmap (a drop shadow or an inset outline). DDX_BitmapButton attaches one to a dialog
// control; CBlinkButtonManager makes a set of them blink between two bitmaps.
//
// Bitmap resources for these buttons use light grey (0xC0C0C0) for the button face and white
// for highlights; both are mapped to the current system colours when the images are built.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "cextver.h"

class CEXT_API CBMButton : public CButton
{
  DECLARE_DYNAMIC(CBMButton)
public:
  CBMButton();
  virtual ~CBMButton();

  // Attaches to the dialog control, sets the bitmap (0 = none), saves the window style and
  // clears its alignment bits (BS_LEFT ... BS_BOTTOM) in the window. TRUE when attached, even
  // when the bitmap could not be loaded.
  BOOL SubclassDlgItem(UINT controlID, UINT bitmapID, CWnd* parent);

  // Builds the enabled and the disabled image of a bitmap resource and repaints. FALSE for the
  // bitmap already shown (nothing changes) and when the images cannot be built (the button is
  // then left without bitmap). 0 removes the bitmap (TRUE).
  BOOL SetBitmap(UINT bitmapID);
  UINT GetBitmapID() const { return m_nBitmapID; }

  // Take effect at the next drawing.
  void SetDrawTextFlag(BOOL drawText) { m_bDrawText = drawText; }
  // BS_LEFT, BS_RIGHT, BS_TOP, BS_BOTTOM place the bitmap; none of them centres it.
  void SetBitmapAlignment(DWORD alignment) { m_dwBitmapAlignment = alignment; }
  // FALSE: drop-shadow disabled image; TRUE: inset outline. Rebuilds the current images.
  void SetDisabledStyle(BOOL inset);

  // A text's extent in the parent window's font (the font the window text is drawn in).
  CSize GetTextExtent(CString& text);

  // The grey of disabled images and text: the grey-text colour, unless it cannot be told from
  // the face, then mid grey (light grey when the grey text is itself mid grey).
  static COLORREF GetDisabledColor();
  static COLORREF DisabledColorFor(COLORREF grayText, COLORREF face);

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
  BOOL CreateEnabledBitmap(UINT bitmapID, CDC* dc);
  BOOL CreateDropShadowDisabledBitmap(UINT bitmapID, CDC* dc);
  BOOL CreateInsetDisabledBitmap(UINT bitmapID, CDC* dc);
  BOOL DeleteImages();

  afx_msg LRESULT OnSetButtonStyle(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg UINT OnGetDlgCode();

  UINT m_nBitmapID;           // resource of the current bitmap, 0 = none
  DWORD m_dwSavedStyle;       // window style when attached; its alignment bits place the text
  DWORD m_dwBitmapAlignment;  // BS_LEFT/BS_RIGHT/BS_TOP/BS_BOTTOM or 0 (centred)
  CBitmap m_bmpEnabled;
  CBitmap m_bmpDisabled;
  int m_nBitmapWidth;
  int m_nBitmapHeight;
  BOOL m_bDrawText;           // the window text is drawn beside the bitmap
  BOOL m_bDisabledStyle;      // TRUE: inset disabled image, FALSE: drop shadow

  DECLARE_MESSAGE_MAP()
};

// Attaches `button` to the dialog's control at the first exchange (later exchanges do nothing).
// Throws the framework's not-supported exception when the dialog has no such control.
CEXT_API void AFXAPI DDX_BitmapButton(CDataExchange* dx, int controlID, CBMButton& button, UINT bitmapID);

// Blinks registered buttons: each Blink() switches the shared current bitmap between the first
// and the second and shows it on every button whose blinking is on. The owner calls Blink from
// its timer. The buttons are not owned.
class CEXT_API CBlinkButtonManager
{
public:
  CBlinkButtonManager();
  ~CBlinkButtonManager();

  void SetBitmaps(UINT first, UINT second);
  // FALSE when the id is registered already; otherwise registers with blinking off.
  BOOL AddBlinkButton(WORD id, CBMButton* button);
  // FALSE for an unknown id or an entry without button. Turning blinking off shows the first
  // bitmap at once.
  BOOL EnableBlink(WORD id, BOOL enable);
  BOOL IsBlinkEnabled(WORD id);
  void Blink();

  UINT GetCurrentBitmap() const { return m_nCurrent; }

protected:
  struct Entry
  {
    CBMButton* button;
    BOOL blink;
  };
  Entry* Find(WORD id);

  UINT m_nCurrent;
  UINT m_nFirst;
  UINT m_nSecond;
  CMapWordToPtr m_Buttons;  // id -> Entry*

private:
  CBlinkButtonManager(const CBlinkButtonManager&) = delete;
  CBlinkButtonManager& operator=(const CBlinkButtonManager&) = delete;
};
