// The viewer's small dialogs: the owner-drawn colour list and the Colors dialog for markup
// lines and fills, the Zoom dialog with its percentage text, Go To Page, and the page range
// of Export.
#pragma once

#include <afxwin.h>

#include "dlgres.h"

// Values of a colour list item besides a COLORREF.
enum { COLOR_NO_ITEM = -1, COLOR_VALUE_NONE = -2, COLOR_VALUE_CUSTOM = -3 };

class CColorComboBox : public CComboBox {
 public:
  CColorComboBox() {}
  virtual ~CColorComboBox();

  // Takes over the dialog's owner-drawn combo box; its items are as high as the box.
  int Attach(CWnd* pDialog, UINT nID);
  int AddColor(int value, UINT nIDName);
  int InsertColor(int index, int value, UINT nIDName);
  // The colour list, with "(none)" first and "(custom)" last when asked.
  void FillColors(BOOL bWithNone, BOOL bWithCustom);
  // The item's value; COLOR_NO_ITEM when there is no such item.
  int GetColor(int index) const;
  // The first item of the value after `after`, wrapping to the start; -1 when none.
  int FindColor(int value, int after) const;
  void SelectColor(int value);

  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDIS) override;

 private:
  struct Item {
    int value;
    CString name;
  };
};

class CColorsDialog : public CDialog {
 public:
  explicit CColorsDialog(CWnd* pParent = NULL);

  int m_bWidthGiven;
  int m_nWidth;
  int m_bLineGiven;
  int m_bLineNone;
  COLORREF m_crLine;
  int m_bFillGiven;
  int m_bFillNone;
  COLORREF m_crFill;

 protected:
  virtual BOOL OnInitDialog() override;
  virtual void OnOK() override;
  CColorComboBox m_line;
  CColorComboBox m_fill;
};

// The zoom text: percent with the decimal separator of the locale's settings ("sDecimal" of
// the "intl" section of WIN.INI) and the percent sign of the resources.
CString FormatZoom(int n, int d);
// The text as a zoom n / d; FALSE when it is not a percentage ("150", "12.5 %").
BOOL ParseZoom(LPCTSTR lpszText, int& n, int& d);
// The same with the separator and percent sign given.
CString FormatZoomWith(int n, int d, char separator, const CString& percent);
BOOL ParseZoomWith(LPCTSTR lpszText, int& n, int& d, char separator, const CString& percent);

class CZoomDialog : public CDialog {
 public:
  explicit CZoomDialog(CWnd* pParent = NULL);
  CString m_strZoom;
  // The zoom chosen (after OK).
  int m_nNumerator;
  int m_nDenominator;

 protected:
  virtual BOOL OnInitDialog() override;
  virtual void OnOK() override;
};

class CGoToPageDialog : public CDialog {
 public:
  explicit CGoToPageDialog(CWnd* pParent = NULL);
  int m_nPage;
  int m_nPageCount;

 protected:
  virtual void DoDataExchange(CDataExchange* pDX) override;
};

class CExportRangeDialog : public CDialog {
 public:
  explicit CExportRangeDialog(CWnd* pParent = NULL);
  // The bounds on entry, the range chosen after OK.
  int m_nFirst;
  int m_nLast;
  int m_bCurrentOnly;
  // Set by the caller to offer "Selected"; set after OK when it was chosen.
  int m_bSelectedOnly;

 protected:
  virtual BOOL OnInitDialog() override;
  virtual void OnOK() override;
  afx_msg void OnRangeEdit();
  DECLARE_MESSAGE_MAP()
};
