// The system's common dialogs in the framework's shape: file open and save (Explorer style
// with a hook and a child template, or the old style with a custom template), print and
// print set-up, font and colour. Each attaches to its dialog at WM_INITDIALOG, so message
// maps, OnInitDialog and the framework's overridables work as for any dialog.
#pragma once

#include "afxwin.h"

class AFX_API CCommonDialog : public CDialog {
  DECLARE_DYNAMIC(CCommonDialog)
 public:
  explicit CCommonDialog(CWnd* pParentWnd);
  virtual ~CCommonDialog();

 protected:
  virtual void OnOK() override;
  virtual void OnCancel() override;
  virtual BOOL OnInitDialog() override;
  // Attaches the dialog object to the system's dialog and runs OnInitDialog (hook procedures).
  static UINT_PTR PASCAL AttachAndInit(CCommonDialog* pDlg, HWND hWnd);
  friend UINT_PTR CALLBACK AfxFileDialogHookProc(HWND, UINT, WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class AFX_API CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // lpszFilter: pairs "description|pattern|" ending with "|" (the bars become zero bytes).
  CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = NULL, LPCTSTR lpszFileName = NULL,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = NULL,
              CWnd* pParentWnd = NULL);
  virtual ~CFileDialog();

  OPENFILENAME m_ofn;

  virtual INT_PTR DoModal() override;

  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
  // Names of a multiple selection, each as a full path.
  POSITION GetStartPosition() const { return (POSITION)m_ofn.lpstrFile; }
  CString GetNextPathName(POSITION& pos) const;
  // A custom template: nWin3ID for the old style, nWin4ID (a child template) for Explorer style.
  void SetTemplate(UINT nWin3ID, UINT nWin4ID);
  void SetTemplate(LPCTSTR lpWin3ID, LPCTSTR lpWin4ID);

  // While the Explorer-style dialog runs.
  CString GetFolderPath() const;
  void SetControlText(int nID, LPCSTR lpsz);
  void HideControl(int nID);
  void SetDefExt(LPCSTR lpsz);

 protected:
  friend UINT_PTR CALLBACK AfxFileDialogHookProc(HWND, UINT, WPARAM, LPARAM);
  // FALSE accepts the chosen name; TRUE keeps the dialog open.
  virtual BOOL OnFileNameOK();
  virtual void OnLBSelChangedNotify(UINT nIDBox, UINT iCurSel, UINT nCode);
  virtual void OnInitDone();
  virtual void OnFileNameChange();
  virtual void OnFolderChange();
  virtual void OnTypeChange();
  virtual UINT OnShareViolation(LPCTSTR lpszPathName);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  BOOL m_bOpenFileDialog;
  CString m_strFilter;
  TCHAR m_szFileTitle[64];
  TCHAR m_szFileName[_MAX_PATH];
  OPENFILENAME* m_pofnTemp;  // the structure the system passed while it runs
  CString m_strDefExt;
};

class AFX_API CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = NULL);
  virtual ~CPrintDialog();

  // m_pd.hDevMode and m_pd.hDevNames stay with the object from one call to the next (the
  // caller's printer choice); the object does not free them.
  PRINTDLG& m_pd;

  virtual INT_PTR DoModal() override;
  // The default printer without showing the dialog.
  BOOL GetDefaults();
  // A DC for the chosen printer (also in m_pd.hDC), NULL when there is none.
  HDC CreatePrinterDC();
  HDC GetPrinterDC() const { return m_pd.hDC; }

  int GetCopies() const;
  BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
  // The chosen printer's settings (a locked view of m_pd.hDevMode), NULL without one.
  LPDEVMODE GetDevMode() const;
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;

 protected:
  PRINTDLG m_pdActual;
  friend UINT_PTR CALLBACK AfxPrintDialogHookProc(HWND, UINT, WPARAM, LPARAM);
};

class AFX_API CFontDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  explicit CFontDialog(LPLOGFONT lplfInitial = NULL, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* pdcPrinter = NULL, CWnd* pParentWnd = NULL);
  virtual ~CFontDialog();

  CHOOSEFONT m_cf;
  LOGFONT m_lf;

  virtual INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONT lplf);
  CString GetFaceName() const { return m_cf.lpLogFont->lfFaceName; }
  CString GetStyleName() const { return m_szStyleName; }
  int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return (int)m_cf.lpLogFont->lfWeight; }
  BOOL IsStrikeOut() const { return m_cf.lpLogFont->lfStrikeOut ? TRUE : FALSE; }
  BOOL IsUnderline() const { return m_cf.lpLogFont->lfUnderline ? TRUE : FALSE; }
  BOOL IsBold() const { return m_cf.lpLogFont->lfWeight == FW_BOLD; }
  BOOL IsItalic() const { return m_cf.lpLogFont->lfItalic ? TRUE : FALSE; }

 protected:
  TCHAR m_szStyleName[64];
  friend UINT_PTR CALLBACK AfxFontDialogHookProc(HWND, UINT, WPARAM, LPARAM);
};

class AFX_API CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = NULL);
  virtual ~CColorDialog();

  CHOOSECOLOR m_cc;
  // The custom colours, shared by every colour dialog of the process.
  static COLORREF* PASCAL GetSavedCustomColors();

  virtual INT_PTR DoModal() override;
  void SetCurrentColor(COLORREF clr);
  COLORREF GetColor() const { return m_cc.rgbResult; }

 protected:
  friend UINT_PTR CALLBACK AfxColorDialogHookProc(HWND, UINT, WPARAM, LPARAM);
};
