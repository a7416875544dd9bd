/*
 * Shows a modal box whose texts are all filled in once, while the dialog initialises, from the
 * main process's titles, the product strings and the registry. ShowAboutBox keeps the dialog on
 * its stack for the whole modal loop, so the object lasts exactly as long as the box. Both help
 * messages are answered without opening help, and WinHelp is told to quit when the window goes.
 */
#include "about.h"


#include <vlpcfg.h>

#include "cextstr.h"
#include "mainapp.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CAboutDialog, CDialog)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
  ON_MESSAGE(WM_HELP, OnHelpMessage)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAboutDialog::CAboutDialog(CWnd* parent) : CDialog(IDD_ABOUT, parent) {}

CString CAboutDialog::RegisteredValue(const char* name) {
  // The Windows 95/98 family sets the high bit of the version word.
  const char* key = (::GetVersion() & 0x80000000u) ? "Software\\Microsoft\\Windows\\CurrentVersion"
                                                   : "Software\\Microsoft\\Windows NT\\CurrentVersion";
  CString text;
  HKEY hKey;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return text;
  DWORD type = 0, size = 0;
  // The first query asks just for type and size, so the buffer can be made to fit. A value that is
  // not REG_SZ leaves the text empty.
  if (::RegQueryValueExA(hKey, name, NULL, &type, NULL, &size) == ERROR_SUCCESS && type == REG_SZ && size > 0) {
    char* buffer = text.GetBuffer(int(size));
    if (::RegQueryValueExA(hKey, name, NULL, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
      // Registry data need not end in a null, so the last byte is forced to one before
      // ReleaseBuffer measures the text: "Ann" stored with its null has size 4, and buffer[3] is
      // set.
      buffer[size - 1] = '\0';
      text.ReleaseBuffer();
    } else {
      text.ReleaseBuffer(0);
    }
  }
  ::RegCloseKey(hKey);
  return text;
}

BOOL CAboutDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CAnsiString caption;
  caption.Format(IDS_ABOUT_CAPTION, (const char*)MainProcess().title);
  SetWindowText(caption);
  SetDlgItemText(IDC_ABOUT_TITLE, MainProcess().markedTitle);
  SetDlgItemText(IDC_ABOUT_VERSION, GetProductString(PROD_VERSION));
  SetDlgItemText(IDC_ABOUT_DATE, GetProductString(PROD_RELEASE_DATE));
  SetDlgItemText(IDC_ABOUT_LABEL, GetProductString(PROD_RELEASE_LABEL));
  SetDlgItemText(IDC_ABOUT_IDENTITY, GetProductString(PROD_IDENTITY_CODE));
  SetDlgItemText(IDC_ABOUT_OWNER, RegisteredValue("RegisteredOwner"));
  SetDlgItemText(IDC_ABOUT_ORGANIZATION, RegisteredValue("RegisteredOrganization"));
  return TRUE;
}

// F1 in the box shows no help.
LRESULT CAboutDialog::OnCommandHelp(WPARAM, LPARAM) { return TRUE; }
LRESULT CAboutDialog::OnHelpMessage(WPARAM, LPARAM) { return TRUE; }

void CAboutDialog::OnDestroy() {
  CWinApp* app = AfxGetApp();
  if (app != NULL && app->m_pszHelpFilePath != NULL) ::WinHelpA(m_hWnd, app->m_pszHelpFilePath, HELP_QUIT, 0);
  CDialog::OnDestroy();
}

void ShowAboutBox(CWnd* parent) {
  CAboutDialog box(parent);
  box.DoModal();
}
