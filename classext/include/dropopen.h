// File pickers for dialogs. A drop-open list is a combo box of the files of one directory
// that match a pattern (CDropOpenList); CDropOpenListEx can hide an extension and show the
// names in title case; CLogoCombo lists logo files without their extension. CFileOpenEdit
// is an edit or combo box for a path. Each picker gets a small button at its right edge
// (CDropOpenButton): its click reaches the dialog as WM_COMMAND with the picker's control
// ID and notification code 0; the dialog opens its file dialog and puts the chosen path
// back with SetPathName.
#pragma once

#include <afxwin.h>

#include "cextstr.h"
#include "cextver.h"

class CEXT_API CDropOpenButton : public CButton
{
public:
  CDropOpenButton();
  virtual ~CDropOpenButton();

  // Builds the images and creates the owner-drawn button (no text, control ID 0) for the
  // owner control. FALSE when the images cannot be built or the window not created.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, CWnd* owner);
  // Image width + 5; 25 while there is no image.
  int GetNominalWidth() const { return m_hImage.GetSafeHandle() ? m_nImageWidth + 5 : 25; }
  void Destroy();
  // The owner's control ID (the button's own is 0).
  int GetDlgCtrlID() const { return m_nOwnerID; }

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
  BOOL InitializeBitmaps();

  // What a click does, by the mouse or the keyboard: the dialog gets the owner's command,
  // then the owner gets the focus.
  void Press();

  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  // Space (released) and Enter press the button as a click does.
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()

  int m_nOwnerID;
  CBitmap m_hImage;          // normal image
  CBitmap m_hDisabledImage;  // disabled image
  int m_nImageWidth;
  int m_nImageHeight;
};

class CEXT_API CDropOpenList : public CComboBox
{
public:
  CDropOpenList();
  virtual ~CDropOpenList();

  // Attaches the dialog's combo box, narrows it and puts the button in the freed strip.
  BOOL SubclassDlgItem(UINT controlID, CWnd* parent);
  // Lists the files of the path's directory that match "*." + the path's extension (the
  // pattern when it has none) and selects the path's file. The index of the selected entry,
  // -1 for none. The directory becomes the current directory.
  int SetPathName(const char* path, const char* pattern);
  // Adds the plain files of the directory (not read-only, hidden, system, temporary,
  // compressed or offline, no directories) that match pattern; the index of the last added.
  int LongFileDir(const char* pattern);
  int GotoDirectory() const { return CPathString(m_strDirectory).GotoDirectory(); }
  // With a trailing separator; empty when the list shows no directory.
  CString GetDirectory() const { return m_strDirectory; }
  // The entry's text (the selection, or the typed text, for an index below 0) in upper case.
  virtual CPathString GetFileName(int index);
  // The directory and the entry's file name; empty when no entry is chosen or typed.
  CPathString GetPathName(int index);
  CDropOpenButton& GetButton() { return m_Button; }

protected:
  // Receives each found file name; FALSE leaves the file out. The name may be changed.
  typedef BOOL (*NAME_FILTER)(CDropOpenList* list, CString& name);
  int AddFiles(const char* pattern, NAME_FILTER filter);
  // Selects the entry that equals name without regard to case (-1: none).
  int SelectEntry(const char* name);
  CString GetEntryText(int index) const;

  afx_msg UINT OnGetDlgCode();
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CDropOpenButton m_Button;
  CString m_strDirectory;
};

class CEXT_API CDropOpenListEx : public CDropOpenList
{
public:
  CDropOpenListEx();
  // A non-empty extension is hidden, whatever showExtension says.
  CDropOpenListEx(BOOL showExtension, CString extension);
  CDropOpenListEx(BOOL showExtension, CString extension, BOOL keepCase);

  // Entries ending in the extension, in whatever case, are shown without it.
  void HideExtension(const CString& extension);
  int SetPathName(const char* path, const char* pattern);
  // The entry's text with the hidden extension put back, in title case unless keep-case.
  virtual CPathString GetFileName(int index) override;

protected:
  void TitleCase(CString& text) const;

  BOOL m_bShowExtension;
  CString m_strExtension;  // lower case, with any dot the caller gave
  BOOL m_bKeepCase;
};

class CEXT_API CLogoCombo : public CDropOpenList
{
public:
  CLogoCombo() {}

  // Lists the logos of the path's directory (files with the path's extension, shown without
  // it) and selects the path's; the selected index, -1 for none.
  int SetPathName(const char* path);
  int LongFileDir(const char* pattern);
  // The entry's text + "." + the logo extension.
  virtual CPathString GetFileName(int index) override;
  const CString& GetLogoExtension() const { return m_strLogoExtension; }

protected:
  // Cuts the extension off the file name part of name and keeps it as the logo extension;
  // FALSE (nothing changed) when the file name has none or begins with its only dot.
  BOOL StripLogoExtension(CString& name);
  static BOOL LogoNameFilter(CDropOpenList* list, CString& name);

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

  CString m_strLogoExtension;  // without dot
};

class CEXT_API CFileOpenEdit : public CEdit
{
public:
  CFileOpenEdit();
  virtual ~CFileOpenEdit();

  // Attaches the dialog's edit or combo box and gives it its button. TRUE once attached,
  // even when the button could not be made.
  BOOL SubclassDlgItem(UINT controlID, CWnd* parent);
  // Gives the control a button without attaching it; FALSE when there is no such control.
  BOOL InitDlgItem(UINT controlID, CWnd* parent);
  void SetSel(int start, int end);
  // Sets the text in lower case.
  void SetWindowText(const char* text);
  CDropOpenButton& GetButton() { return m_Button; }

protected:
  BOOL IsComboBox() const;
  virtual WNDPROC* GetSuperWndProcAddr() override { return &m_pfnSuperWndProc; }

  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CDropOpenButton m_Button;
  WNDPROC m_pfnSuperWndProc;  // each object its own: an edit's or a combo box's
};

// Attach a picker to the dialog's control on the first exchange (the framework's
// not-supported exception when it cannot be attached); later exchanges do nothing.
CEXT_API void AFXAPI DDX_DropOpenList(CDataExchange* pDX, int controlID, CDropOpenList& list);
CEXT_API void AFXAPI DDX_LogoCombo(CDataExchange* pDX, int controlID, CLogoCombo& list);
// Saving: the path of the attached list's selection. Loading: selects the entry that begins
// with value, or sets value as the control's text.
CEXT_API void AFXAPI DDX_DropOpenString(CDataExchange* pDX, int controlID, CString& value);
