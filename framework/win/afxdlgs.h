// The system's common dialogs in the framework's shape: file open and save (Explorer style
// with a hook and a child template, or the old style with a custom template), print and
// print set-up, font and colour. Each attaches to its dialog at WM_INITDIALOG, so message
// maps, OnInitDialog and the framework's overridables work as for any dialog.
// Property sheets and wizards over the system's property sheet: pages are dialogs with data
// exchange, the sheet a window with its own message map and the framework's modal loop.
#pragma once

#include "afxwin.h"
#include "afxcmn.h"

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

/////////////////////////////////////////////////////////////////////////////
// Property sheets and wizards

class CPropertySheet;

// One page of a property sheet: a child dialog made from its template when the sheet first
// shows it. The template (and the caption string) are taken from the resources of the module
// state current when the page is constructed. The sheet's notifications arrive as the
// overridables below; GetParent() is the sheet.
class AFX_API CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  virtual ~CPropertyPage();
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

  // The page's description for the system; callers may add flags (PSP_HASHELP ...) before
  // the sheet is created. lParam, pfnDlgProc and pfnCallback belong to the framework.
  PROPSHEETPAGE m_psp;

  // Changes that cannot be undone were made: the sheet's OK becomes "Close", Cancel is
  // disabled.
  void CancelToClose();
  // Enables (or, with FALSE, disables once no page is modified) the sheet's Apply button.
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }
  // Sends PSM_QUERYSIBLINGS to every created page of the sheet; the first nonzero answer.
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

  // The page becomes the current one: FALSE refuses it. The first call leaves the data to
  // OnInitDialog; later ones load the members into the controls again.
  virtual BOOL OnSetActive();
  // The page is left, or OK/Apply is pressed: moves the controls into the members with
  // validation (UpdateData(TRUE)); FALSE keeps the page.
  virtual BOOL OnKillActive();
  // OK or Apply reached this page (every page that was created): calls OnOK; FALSE keeps
  // the sheet open on this page.
  virtual BOOL OnApply();
  // Cancel reached this page: calls OnCancel.
  virtual void OnReset();
  // The page's part of OK and Cancel (the page does not end anything itself).
  virtual void OnOK() override;
  virtual void OnCancel() override;
  // Cancel was pressed while this page is current: FALSE keeps the sheet open.
  virtual BOOL OnQueryCancel();
  // Wizard buttons: 0 goes to the next (previous) page, -1 stays, a template id goes there.
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  // Finish: the default validates the page like OnKillActive; FALSE keeps the wizard open.
  virtual BOOL OnWizardFinish();

  virtual BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  CString m_strCaption;
  BOOL m_bFirstSetActive;
  BOOL m_bModified;

  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Fills the framework's part of m_psp for a sheet with these flags.
  void PreparePage(DWORD dwSheetFlags);
  friend class CPropertySheet;
  friend INT_PTR CALLBACK AfxPropPageDlgProc(HWND, UINT, WPARAM, LPARAM);
};

AFX_API INT_PTR CALLBACK AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// A property sheet (tabbed pages with OK, Cancel, Apply and Help) or, in wizard mode, a
// wizard (Back, Next, Finish). Modal sheets run on the caller's thread in the framework's
// modal loop with the owner disabled; modeless ones are destroyed when OK or Cancel closes
// them. Pages belong to the caller and must outlive the sheet's window.
class AFX_API CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
  virtual ~CPropertySheet();
  void Construct(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
  void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);

  // The sheet's description for the system; callers may add flags (PSH_NOAPPLYNOW,
  // PSH_HASHELP, PSH_WIZARD ...) before DoModal or Create.
  PROPSHEETHEADER m_psh;

  // Runs the sheet modally: IDOK, IDCANCEL, ID_WIZFINISH or the value given to EndDialog;
  // -1 when the sheet could not be created.
  virtual INT_PTR DoModal();
  // Creates the sheet modeless (dwStyle -1: the system's style, shown).
  virtual BOOL Create(CWnd* pParentWnd = NULL, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return (int)m_pages.GetSize(); }
  CPropertyPage* GetPage(int nPage) const { return (CPropertyPage*)m_pages.GetAt(nPage); }
  int GetPageIndex(CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  // nStyle PSH_PROPTITLE shows the text as the object of "Properties for".
  void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
  void SetTitle(UINT nIDText, UINT nStyle = 0);
  CTabCtrl* GetTabControl() const;

  // PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW, PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH, PSBTN_HELP.
  void PressButton(int nButton);
  // Ends the sheet at once with nEndID (no page is asked or told): the modal loop ends, a
  // modeless sheet is destroyed. OK, Cancel and Finish end it so once the pages agreed.
  void EndDialog(int nEndID);

  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
  // PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH, PSWIZB_DISABLEDFINISH.
  void SetWizardButtons(DWORD dwFlags);
  void SetFinishText(LPCTSTR lpszText);

  // The sheet's window has its pages' tabs and buttons: a derived sheet calls this first and
  // then sets properties, icons or its position.
  virtual BOOL OnInitDialog();
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL ContinueModal() override;

 protected:
  CPtrArray m_pages;
  CString m_strCaption;
  CWnd* m_pParentWnd;
  BOOL m_bModeless;
  DWORD m_dwCreateStyle;    // Create's style for the sheet's window, -1 for the system's
  DWORD m_dwCreateExStyle;

  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
  BOOL CreateSheet(HWND hWndParent);
  // After the current page changed: the focus goes to the new page (or stays on the tabs).
  void FollowPageChange(HWND hWndPageBefore, HWND hWndFocusBefore, BOOL bFromButton);
  friend int CALLBACK AfxPropSheetCallback(HWND, UINT, LPARAM);
};
