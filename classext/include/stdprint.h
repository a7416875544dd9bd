// The standard print dialog with device-name strings ("name,driver,port", the form of the
// WIN.INI [windows] device entry), a second try on a vanished printer and saved set-ups; a
// saved set-up (copies of a printer's DEVNAMES and DEVMODE blocks); and a small dialog that
// chooses between the default printer and a specific one.
#pragma once

#include <afxwin.h>
#include <afxdlgs.h>

#include "cextver.h"

class CEXT_API CPrintSetup
{
public:
  CPrintSetup(void* devNames = NULL, void* devMode = NULL);
  ~CPrintSetup();

  // Each keeps a copy of the given movable global block (NULL for none) and frees the block
  // it replaces.
  void SetDevNames(void* devNames);
  void SetDevMode(void* devMode);
  HGLOBAL GetDevNames() const { return m_hDevNames; }
  HGLOBAL GetDevMode() const { return m_hDevMode; }
  DWORD GetError() const { return m_dwError; }
  void SetError(DWORD error) { m_dwError = error; }

  // A copy of a movable global block, byte for byte; NULL for NULL or when memory runs out.
  static HGLOBAL CopyBlock(HGLOBAL block);

private:
  CPrintSetup(const CPrintSetup&) = delete;
  CPrintSetup& operator=(const CPrintSetup&) = delete;

  DWORD m_dwError;
  HGLOBAL m_hDevMode;
  HGLOBAL m_hDevNames;
};

class CEXT_API CStdPrintDialog : public CPrintDialog
{
public:
  CStdPrintDialog(int setupOnly, unsigned long flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                      PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                  CWnd* parent = NULL);
  virtual ~CStdPrintDialog();

  virtual INT_PTR DoModal();
  DWORD GetError() const { return m_dwLastError; }

  CString GetDeviceNames();
  // "name,driver,port": a new DEVNAMES block (the DEVMODE is dropped); NULL or "" takes the
  // system's default printer without showing anything. 0 on failure.
  int SetDeviceNames(const char* names);
  BOOL IsDefaultPrinter();
  HDC CreatePrinterDC();
  void SavePrintSetup(CPrintSetup& setup);
  void LoadPrintSetup(const CPrintSetup& setup);

  CString GetDlgItemString(int id);
  int GetDlgItemLength(int id);
  int EnableDlgItem(int id, int enable);
  int IsDlgItemEnabled(int id);

protected:
  void FreeHandles();

  DWORD m_dwLastError;
  int m_bOwnsHandles;

private:
  // A set-up dialog on this dialog's printer choice (for a Setup button): it works on the
  // same DEVNAMES and DEVMODE blocks, does not free them, has no window yet and the same
  // parent. The caller deletes it.
  CStdPrintDialog* AttachOnSetup();
};

// Control ids of the set-up dialog's template.
enum
{
  IDC_PRINTSETUP_DEFAULT = 1058,   // radio: the default printer
  IDC_PRINTSETUP_SPECIFIC = 1059,  // radio: a specific printer
  IDC_PRINTSETUP_DEFNAME = 1088,   // static: "(default printer name)"
  IDC_PRINTSETUP_PRINTERS = 1136,  // combo box of the printers
};

class CEXT_API CPrintSetupDialog : public CDialog
{
public:
  CPrintSetupDialog(UINT id, CWnd* parent = NULL);

  CString GetDeviceNames();
  void SetDeviceNames(const CString& names);
  CString GetDeviceName();
  void SetDeviceName(const CString& name);
  void SetDefaultDevice();
  BOOL IsDefaultPrinter();
  BOOL IsSpecificSelected() const { return m_bSpecific; }
  void SetDisableF1Key(int disable) { m_bDisableF1 = disable; }

  // The name up to the first comma, the driver to the second, the port after it; an empty
  // part leaves its output as it was.
  static void ParseNames(const CString& text, CString& name, CString& driver, CString& port);

protected:
  void UpdateDefault();
  void UpdatePrinterCombo();
  void NoPrinter();

  virtual BOOL OnInitDialog();
  afx_msg void OnDefaultPrinter();
  afx_msg void OnSpecificPrinter();
  afx_msg void OnPrinterFocus();
  afx_msg void OnPrinterChange();
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CComboBox m_Printers;
  CStringArray m_Names;
  CStringArray m_Drivers;
  CStringArray m_Ports;
  int m_nCurrent;
  int m_nDefault;
  CString m_DefaultName;
  CString m_DefaultDriver;
  CString m_DefaultPort;
  int m_bNoPrinter;
  int m_bSpecific;
  int m_bDisableF1;
};
