// The standard print dialog, saved print set-ups and the printer set-up dialog.
#include "stdprint.h"

#if __has_include(<afxpriv.h>)
#include <afxpriv.h>
#endif
#include <cderr.h>
#include <winspool.h>

#include <string.h>

#include "stdmodaldlg.h"

#ifndef WM_COMMANDHELP
#define WM_COMMANDHELP 0x0365
#endif

namespace {

// Takes the handle by reference and nulls it, so freeing the same member twice does nothing the
// second time.
void FreeBlock(HGLOBAL& block)
{
  if (block)
    ::GlobalFree(block);
  block = NULL;
}

}  // namespace

// ---- CPrintSetup ----

CPrintSetup::CPrintSetup(void* devNames, void* devMode)
    : m_dwError(0), m_hDevMode(CopyBlock((HGLOBAL)devMode)), m_hDevNames(CopyBlock((HGLOBAL)devNames))
{
}

CPrintSetup::~CPrintSetup()
{
  FreeBlock(m_hDevMode);
  FreeBlock(m_hDevNames);
}

// Returns a new movable block that the receiver must free, so no two objects share a handle. NULL
// comes back both for a null input and for a failed allocation or lock, and callers cannot tell
// these apart.
HGLOBAL CPrintSetup::CopyBlock(HGLOBAL block)
{
  if (!block)
    return NULL;
  const SIZE_T size = ::GlobalSize(block);
  // A movable block of zero bytes cannot be locked, so an empty source still gets one byte.
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!copy)
    return NULL;
  const void* from = ::GlobalLock(block);
  void* to = ::GlobalLock(copy);
  if (from && to)
    memcpy(to, from, size);
  if (to)
    ::GlobalUnlock(copy);
  if (from)
    ::GlobalUnlock(block);
  if (!from || !to)
  {
    ::GlobalFree(copy);
    return NULL;
  }
  return copy;
}

void CPrintSetup::SetDevNames(void* devNames)
{
  // The copy is made before the old block is freed, so passing in the handle this object already
  // holds still works. If copying fails, the member ends up NULL rather than keeping the old
  // names.
  HGLOBAL copy = CopyBlock((HGLOBAL)devNames);
  FreeBlock(m_hDevNames);
  m_hDevNames = copy;
}

void CPrintSetup::SetDevMode(void* devMode)
{
  HGLOBAL copy = CopyBlock((HGLOBAL)devMode);
  FreeBlock(m_hDevMode);
  m_hDevMode = copy;
}

// ---- CStdPrintDialog ----

CStdPrintDialog::CStdPrintDialog(int setupOnly, unsigned long flags, CWnd* parent)
    : CPrintDialog(setupOnly, flags, parent), m_dwLastError(0), m_bOwnsHandles(1)
{
  m_pd.nFromPage = 0xFFFF;
  m_pd.nToPage = 0xFFFF;
}

CStdPrintDialog::~CStdPrintDialog()
{
  // A dialog made by AttachOnSetup only borrows its handles, and freeing them here as well would
  // release them twice.
  if (m_bOwnsHandles)
    FreeHandles();
}

void CStdPrintDialog::FreeHandles()
{
  FreeBlock(m_pd.hDevNames);
  FreeBlock(m_pd.hDevMode);
}

INT_PTR CStdPrintDialog::DoModal()
{
  INT_PTR result = CPrintDialog::DoModal();
  if (result == IDOK)
    return result;
  // This has to be read before SetDeviceNames(NULL) below, which runs the common dialog code again
  // and replaces the code it reports. Zero means the user simply cancelled, so there is no second
  // attempt.
  m_dwLastError = ::CommDlgExtendedError();
  // The stored printer is gone or the default changed: try once more with the default.
  if ((m_dwLastError == PDERR_PRINTERNOTFOUND || m_dwLastError == PDERR_DEFAULTDIFFERENT) &&
      SetDeviceNames(NULL))
  {
    result = CPrintDialog::DoModal();
    m_dwLastError = result == IDOK ? 0 : ::CommDlgExtendedError();
  }
  return result;
}

// Joins the three parts as "device,driver,output" and returns an empty string when there is no
// block. Empty parts keep their commas, so a block built from "JustAName" reads back as
// "JustAName,,".
CString CStdPrintDialog::GetDeviceNames()
{
  CString names;
  if (!m_pd.hDevNames)
    return names;
  const DEVNAMES* dn = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
  if (!dn)
    return names;
  const char* base = reinterpret_cast<const char*>(dn);
  names = base + dn->wDeviceOffset;
  names += ',';
  names += base + dn->wDriverOffset;
  names += ',';
  names += base + dn->wOutputOffset;
  ::GlobalUnlock(m_pd.hDevNames);
  return names;
}

// Returns nonzero on success. A non-empty string becomes a DEVNAMES block; null or empty asks the
// system for the default printer. Either way a successful call also drops the old DEVMODE, since
// that described the previous printer.
int CStdPrintDialog::SetDeviceNames(const char* names)
{
  if (names && *names)
  {
    const size_t length = strlen(names);
    // The longest accepted name is 65520 characters, which puts the terminating zero at offset
    // 65528, still within a WORD.
    if (length > 0xFFF0)
      return 0;  // the offsets are 16-bit
    // Eight bytes for the four WORDs of DEVNAMES plus one for the terminating zero.
    // "Printer,DRIVER,LPT1:" has 20 characters and so takes 29 bytes.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, length + 9);
    if (!block)
      return 0;
    char* base = static_cast<char*>(::GlobalLock(block));
    if (!base)
    {
      ::GlobalFree(block);
      return 0;
    }
    DEVNAMES* dn = reinterpret_cast<DEVNAMES*>(base);
    memcpy(base + 8, names, length + 1);
    // A missing part points at the terminating zero: an empty name.
    const WORD end = (WORD)(8 + length);
    dn->wDeviceOffset = 8;
    dn->wDriverOffset = end;
    dn->wOutputOffset = end;
    dn->wDefault = 0;
    // Each of the first two commas becomes a terminator, and the next part starts right after it.
    // For "Printer,DRIVER,LPT1:" the commas sit at 15 and 22, giving offsets 8, 16 and 23. A third
    // comma would stay inside the output name.
    char* comma = strchr(base + 8, ',');
    if (comma)
    {
      *comma = '\0';
      dn->wDriverOffset = (WORD)(comma + 1 - base);
      comma = strchr(comma + 1, ',');
      if (comma)
      {
        *comma = '\0';
        dn->wOutputOffset = (WORD)(comma + 1 - base);
      }
    }
    ::GlobalUnlock(block);
    // The old handles go only once the new block is complete, so the failure returns above leave
    // the previous printer in place.
    FreeHandles();
    m_pd.hDevNames = block;
    return 1;
  }
  // PrintDlg refuses to return defaults unless both handles are NULL, so they are freed first.
  FreeHandles();
  const int result = GetDefaults();
  // GetDefaults leaves this flag set in m_pd; with it still there, the next DoModal would return
  // the defaults without showing a dialog.
  m_pd.Flags &= ~PD_RETURNDEFAULT;
  return result;
}

// Reads the flag stored in the block and compares no names. A block that SetDeviceNames built from
// a string has wDefault 0, so it answers FALSE; having no block at all counts as the default.
BOOL CStdPrintDialog::IsDefaultPrinter()
{
  if (!m_pd.hDevNames)
    return TRUE;
  const DEVNAMES* dn = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
  if (!dn)
    return TRUE;
  const BOOL result = (dn->wDefault & DN_DEFAULTPRN) != 0;
  ::GlobalUnlock(m_pd.hDevNames);
  return result;
}

HDC CStdPrintDialog::CreatePrinterDC()
{
  if (!m_pd.hDevNames)
    return NULL;
  const DEVNAMES* dn = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
  if (!dn)
    return NULL;
  const char* base = reinterpret_cast<const char*>(dn);
  // The DEVMODE is optional: with NULL the driver uses its own default settings. Both blocks stay
  // locked until CreateDCA returns, because its arguments point into them.
  const DEVMODEA* mode = m_pd.hDevMode ? static_cast<const DEVMODEA*>(::GlobalLock(m_pd.hDevMode)) : NULL;
  HDC dc = ::CreateDCA(base + dn->wDriverOffset, base + dn->wDeviceOffset, base + dn->wOutputOffset, mode);
  if (mode)
    ::GlobalUnlock(m_pd.hDevMode);
  ::GlobalUnlock(m_pd.hDevNames);
  m_pd.hDC = dc;
  return dc;
}

void CStdPrintDialog::SavePrintSetup(CPrintSetup& setup)
{
  setup.SetDevNames(m_pd.hDevNames);
  setup.SetDevMode(m_pd.hDevMode);
  setup.SetError(m_dwLastError);
}

void CStdPrintDialog::LoadPrintSetup(const CPrintSetup& setup)
{
  // The set-up holds its own copies, so freeing the dialog's blocks first cannot touch what is
  // copied next. The saved error code is not brought back.
  FreeHandles();
  m_pd.hDevNames = CPrintSetup::CopyBlock(setup.GetDevNames());
  m_pd.hDevMode = CPrintSetup::CopyBlock(setup.GetDevMode());
}

// The new dialog shares this dialog's handles instead of copying them, and clearing m_bOwnsHandles
// leaves the freeing to this one.
CStdPrintDialog* CStdPrintDialog::AttachOnSetup()
{
  CStdPrintDialog* setup = new CStdPrintDialog(TRUE, m_pd.Flags | PD_PRINTSETUP, m_pParentWnd);
  setup->m_pd.hDevNames = m_pd.hDevNames;
  setup->m_pd.hDevMode = m_pd.hDevMode;
  setup->m_bOwnsHandles = 0;
  return setup;
}

CString CStdPrintDialog::GetDlgItemString(int id) { return StdDlgGetItemString(this, id); }
int CStdPrintDialog::GetDlgItemLength(int id) { return StdDlgGetItemLength(this, id); }
int CStdPrintDialog::EnableDlgItem(int id, int enable) { return StdDlgEnableItem(this, id, enable); }
int CStdPrintDialog::IsDlgItemEnabled(int id) { return StdDlgIsItemEnabled(this, id); }

// ---- CPrintSetupDialog ----

BEGIN_MESSAGE_MAP(CPrintSetupDialog, CDialog)
  ON_BN_CLICKED(IDC_PRINTSETUP_DEFAULT, OnDefaultPrinter)
  ON_BN_CLICKED(IDC_PRINTSETUP_SPECIFIC, OnSpecificPrinter)
  ON_CBN_SETFOCUS(IDC_PRINTSETUP_PRINTERS, OnPrinterFocus)
  ON_CBN_SELCHANGE(IDC_PRINTSETUP_PRINTERS, OnPrinterChange)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CPrintSetupDialog::CPrintSetupDialog(UINT id, CWnd* parent)
    : CDialog(id, parent), m_nCurrent(-1), m_nDefault(-1), m_bNoPrinter(1), m_bSpecific(1), m_bDisableF1(0)
{
  // Read here so that IsDefaultPrinter and SetDefaultDevice can work before the dialog has a
  // window.
  UpdateDefault();
}

// Splits "name,driver,port" and overwrites an output only when its part is not empty, so callers
// can preset fallbacks. "Fax,,COM1" sets the name and port and leaves the driver as it was.
void CPrintSetupDialog::ParseNames(const CString& text, CString& name, CString& driver, CString& port)
{
  const int first = text.Find(',');
  const CString namePart = first < 0 ? text : text.Left(first);
  if (!namePart.IsEmpty())
    name = namePart;
  if (first < 0)
    return;
  const CString rest = text.Mid(first + 1);
  const int second = rest.Find(',');
  const CString driverPart = second < 0 ? rest : rest.Left(second);
  if (!driverPart.IsEmpty())
    driver = driverPart;
  if (second < 0)
    return;
  const CString portPart = rest.Mid(second + 1);
  if (!portPart.IsEmpty())
    port = portPart;
}

void CPrintSetupDialog::UpdateDefault()
{
  char device[128];
  ::GetProfileStringA("windows", "device", "", device, sizeof device);
  ParseNames(CString(device), m_DefaultName, m_DefaultDriver, m_DefaultPort);
}

BOOL CPrintSetupDialog::OnInitDialog()
{
  CDialog::OnInitDialog();
  // The combo must be attached before UpdatePrinterCombo fills it. That call also settles
  // m_bNoPrinter and m_bSpecific, which decide the radio button below.
  m_Printers.SubclassDlgItem(IDC_PRINTSETUP_PRINTERS, this);
  if (!m_DefaultName.IsEmpty())
    SetDlgItemText(IDC_PRINTSETUP_DEFNAME, "(" + m_DefaultName + ")");
  UpdatePrinterCombo();
  if (m_bNoPrinter || !m_bSpecific)
  {
    CheckRadioButton(IDC_PRINTSETUP_DEFAULT, IDC_PRINTSETUP_SPECIFIC, IDC_PRINTSETUP_DEFAULT);
    m_bSpecific = 0;
  }
  else
  {
    CheckRadioButton(IDC_PRINTSETUP_DEFAULT, IDC_PRINTSETUP_SPECIFIC, IDC_PRINTSETUP_SPECIFIC);
    m_bSpecific = 1;
  }
  return TRUE;
}

void CPrintSetupDialog::UpdatePrinterCombo()
{
  // Indexes do not survive a refill, so the current choice is carried over by name and must be
  // read before the arrays are cleared. A name set before opening sits at index 0; if it is
  // enumerated third, m_nCurrent becomes 2 and the driver and port are the enumerated ones.
  CString remembered;
  if (m_nCurrent >= 0 && m_nCurrent < m_Names.GetSize())
    remembered = m_Names[m_nCurrent];
  m_Printers.ResetContent();
  m_Names.RemoveAll();
  m_Drivers.RemoveAll();
  m_Ports.RemoveAll();
  m_nCurrent = -1;
  m_nDefault = -1;

  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  // The first call passes no buffer and only learns the size needed; zero means there is nothing
  // to list.
  DWORD needed = 0, count = 0;
  ::EnumPrintersA(flags, NULL, 2, NULL, 0, &needed, &count);
  if (needed == 0)
  {
    NoPrinter();
    return;
  }
  CByteArray buffer;
  buffer.SetSize(needed + 4);
  if (!::EnumPrintersA(flags, NULL, 2, buffer.GetData(), needed + 4, &needed, &count) || count == 0)
  {
    NoPrinter();
    return;
  }
  // The strings these records point to lie in the same buffer, so it has to outlive the loop.
  const PRINTER_INFO_2A* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.GetData());
  for (DWORD i = 0; i < count; ++i)
  {
    const CString name = printers[i].pPrinterName ? printers[i].pPrinterName : "";
    // Inserted in enumeration order, so the arrays stay in step even with a sorted combo.
    const int at = m_Printers.InsertString(-1, name);
    m_Names.Add(name);
    m_Drivers.Add(printers[i].pDriverName ? printers[i].pDriverName : "");
    m_Ports.Add(printers[i].pPortName ? printers[i].pPortName : "");
    if (name == m_DefaultName)
      m_nDefault = at;
    if (!remembered.IsEmpty() && name == remembered)
    {
      m_Printers.SetCurSel(at);
      m_nCurrent = at;
      m_bSpecific = 1;
    }
  }
  m_bNoPrinter = 0;
  // Nothing was remembered, or that printer is gone: fall back to the default. If the default is
  // not listed either, the index is -1, which clears the combo's selection and makes the getters
  // return empty strings.
  if (m_nCurrent < 0)
  {
    m_Printers.SetCurSel(m_nDefault);
    m_nCurrent = m_nDefault;
    m_bSpecific = 0;
  }
}

void CPrintSetupDialog::NoPrinter()
{
  m_bNoPrinter = 1;
  if (m_Printers.m_hWnd)
    m_Printers.EnableWindow(FALSE);
  if (CWnd* specific = GetDlgItem(IDC_PRINTSETUP_SPECIFIC))
    specific->EnableWindow(FALSE);
}

// The two choices are checked here, not only by the buttons themselves: exactly one stays
// checked whatever groups the caller's template gives them.
void CPrintSetupDialog::OnDefaultPrinter()
{
  CheckRadioButton(IDC_PRINTSETUP_DEFAULT, IDC_PRINTSETUP_SPECIFIC, IDC_PRINTSETUP_DEFAULT);
  // SetCurSel sends no CBN_SELCHANGE, so OnPrinterChange does not run and m_nCurrent is set by
  // hand.
  m_Printers.SetCurSel(m_nDefault);
  m_nCurrent = m_nDefault;
  m_bSpecific = 0;
}

void CPrintSetupDialog::OnSpecificPrinter()
{
  CheckRadioButton(IDC_PRINTSETUP_DEFAULT, IDC_PRINTSETUP_SPECIFIC, IDC_PRINTSETUP_SPECIFIC);
  // m_nCurrent is left alone, so the printer already selected stands until the user picks another.
  m_bSpecific = 1;
}

// Moving into the printer list, by mouse or Tab, already counts as choosing a specific printer.
void CPrintSetupDialog::OnPrinterFocus()
{
  CheckRadioButton(IDC_PRINTSETUP_DEFAULT, IDC_PRINTSETUP_SPECIFIC, IDC_PRINTSETUP_SPECIFIC);
  m_bSpecific = 1;
}

// With no selection GetCurSel gives -1, the same value m_nCurrent uses for none.
void CPrintSetupDialog::OnPrinterChange() { m_nCurrent = m_Printers.GetCurSel(); }

LRESULT CPrintSetupDialog::OnCommandHelp(WPARAM, LPARAM)
{
  // A nonzero result tells the framework that the help request has been handled, so F1 goes no
  // further.
  if (m_bDisableF1)
    return 1;
  return Default();
}

CString CPrintSetupDialog::GetDeviceNames()
{
  if (m_nCurrent < 0 || m_nCurrent >= m_Names.GetSize())
    return CString();
  return m_Names[m_nCurrent] + "," + m_Drivers[m_nCurrent] + "," + m_Ports[m_nCurrent];
}

// Replaces the lists with this single entry and leaves the combo alone. It suits a choice made
// before the dialog opens: UpdatePrinterCombo then looks the name up among the installed printers.
void CPrintSetupDialog::SetDeviceNames(const CString& names)
{
  CString name, driver, port;
  ParseNames(names, name, driver, port);
  m_Names.RemoveAll();
  m_Drivers.RemoveAll();
  m_Ports.RemoveAll();
  m_Names.Add(name);
  m_Drivers.Add(driver);
  m_Ports.Add(port);
  m_nCurrent = 0;
  m_bNoPrinter = 0;
}

CString CPrintSetupDialog::GetDeviceName()
{
  if (m_bNoPrinter || m_nCurrent < 0 || m_nCurrent >= m_Names.GetSize())
    return CString();
  return m_Names[m_nCurrent];
}

void CPrintSetupDialog::SetDeviceName(const CString& name)
{
  m_Names.RemoveAll();
  m_Drivers.RemoveAll();
  m_Ports.RemoveAll();
  m_Names.Add(name);
  // Empty entries keep the three arrays the same length, since GetDeviceNames reads all of them
  // with one index.
  m_Drivers.Add(CString());
  m_Ports.Add(CString());
  m_nCurrent = 0;
  m_bNoPrinter = 0;
}

void CPrintSetupDialog::SetDefaultDevice() { SetDeviceName(m_DefaultName); }

// Only names are compared; the driver and port play no part.
BOOL CPrintSetupDialog::IsDefaultPrinter()
{
  return !m_bNoPrinter && m_nCurrent >= 0 && m_nCurrent < m_Names.GetSize() &&
         m_Names[m_nCurrent] == m_DefaultName;
}
