// Small edit controls for dialogs: an edit that accepts only certain characters
// (CFilterEdit), an edit that keeps a check box checked while it holds text
// (CCheckLinkedEdit) and a multi-line edit that takes the Enter key inside a dialog
// (CMultiLineEdit). Attach them to dialog controls with SubclassDlgItem or DDX_Control.
#pragma once

#include <afxwin.h>

#include "cextver.h"

// Built-in filters of CFilterEdit::SetFilter.
#define FILTER_DIGITS ((const char*)0)       // digits only
#define FILTER_PHONENUMBER ((const char*)1)  // dialling characters: no letters but x and X

class CEXT_API CFilterEdit : public CEdit
{
public:
  CFilterEdit() : m_bAllow(TRUE) {}

  // A text: the filter's characters (the allow flag is kept). FILTER_DIGITS allows the
  // digits; FILTER_PHONENUMBER forbids the letters other than x and X and some punctuation.
  // Other small values change nothing.
  void SetFilter(const char* filter);

  BOOL IsAllowFilter() const { return m_bAllow; }
  const CString& GetFilter() const { return m_strFilter; }
  // Whether a typed character passes the filter (backspace and the control characters of
  // the editing keys, such as Ctrl+V or Ctrl+Z, always do).
  BOOL IsCharAccepted(UINT ch) const;

protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Shift+Insert pastes through the filter as Ctrl+V and WM_PASTE do.
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Pasted text passes the same filter: text with a refused character is not pasted at all
  // (with a beep), so that no digit of a number or password is silently dropped or kept.
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  BOOL m_bAllow;        // TRUE: the filter lists the allowed characters, FALSE: the forbidden
  CString m_strFilter;
};

class CEXT_API CCheckLinkedEdit : public CEdit
{
public:
  CCheckLinkedEdit() : m_wCheckID(0) {}

  // The check box of the parent that follows the edit: checked while it holds text,
  // unchecked when it is emptied. 0: none.
  void SetCheckLink(WORD checkBoxID) { m_wCheckID = checkBoxID; }
  WORD GetCheckLink() const { return m_wCheckID; }

protected:
  void UpdateCheck();

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Clipboard editing changes the text as typing does.
  afx_msg LRESULT OnClipboardEdit(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  WORD m_wCheckID;
};

class CEXT_API CMultiLineEdit : public CEdit
{
public:
  CMultiLineEdit() {}

protected:
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};
