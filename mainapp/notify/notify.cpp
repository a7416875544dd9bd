/*
 * Runs the modal dialogs that edit the default mailbox's fax and pager notification settings. Each
 * dialog loads its members from the mailbox library in its constructor, MFC's data exchange moves
 * them to and from the controls, and OnOK writes them back. The main dialog opens the two options
 * dialogs, which save on their own OK, so cancelling the main dialog afterwards does not undo what
 * they stored.
 */
#include "notify.h"

#include <afxcmn.h>

#include "cextstr.h"
#include "cfgids.h"
#include "vlmbox.h"
#include "notifyres.h"
#include "stdfiledlg.h"
#include "vlpcfg.h"

namespace {

// Longest fax or pager number, in characters, that the main dialog accepts.
const int kNumberLimit = 40;


// The getters need an explicit mailbox number, while the setters used in the OnOK methods take
// just the value.
long DefaultMailbox() { return ::GetDefaultMailboxNumber(); }

// The dialog's resource number doubles as the WinHelp context number, so the help file's context
// IDs must match the IDD_ values.
void ShowHelp(CWnd* wnd, UINT id) {
  CWinApp* app = AfxGetApp();
  ::WinHelpA(wnd->m_hWnd, app != NULL ? app->m_pszHelpFilePath : NULL, HELP_CONTEXT, id);
}

}  // namespace

void ConfigureNotification(CWnd* parent) {
  CNotifyConfigDialog dialog(parent);
  dialog.DoModal();
}

// ---- Notification Configuration ----

BEGIN_MESSAGE_MAP(CNotifyConfigDialog, CDialog)
  ON_BN_CLICKED(IDC_NOTIFY_FAX_OPTIONS, OnFaxOptions)
  ON_BN_CLICKED(IDC_NOTIFY_PAGER_OPTIONS, OnPagerOptions)
  ON_BN_CLICKED(IDC_NOTIFY_HELP, OnHelp)
END_MESSAGE_MAP()

CNotifyConfigDialog::CNotifyConfigDialog(CWnd* parent) : CDialog(IDD_NOTIFY_CONFIG, parent) {
  // DDX_Check understands 0 to 2, where 2 is the indeterminate state, so a stored nonzero flag is
  // folded to 1 first.
  const long mailbox = DefaultMailbox();
  m_bFax = ::GetMailboxNotifyFaxEnabled(mailbox) != 0;
  m_bPager = ::GetMailboxNotifyPagerEnabled(mailbox) != 0;
  m_strFaxNumber = ::GetMailboxNotifyFaxNumber(mailbox);
  m_strPagerNumber = ::GetMailboxNotifyPagerNumber(mailbox);
}

void CNotifyConfigDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_NOTIFY_FAX_ON, m_bFax);
  DDX_Text(pDX, IDC_NOTIFY_FAX_NUMBER, m_strFaxNumber);
  // DDV_MaxChars acts on the control of the DDX call before it, so the pair must stay together.
  // While loading it limits typing to 40 characters; while saving it rejects longer text.
  DDV_MaxChars(pDX, m_strFaxNumber, kNumberLimit);
  DDX_Check(pDX, IDC_NOTIFY_PAGER_ON, m_bPager);
  DDX_Text(pDX, IDC_NOTIFY_PAGER_NUMBER, m_strPagerNumber);
  DDV_MaxChars(pDX, m_strPagerNumber, kNumberLimit);
}

void CNotifyConfigDialog::OnOK() {
  // A failed validation has already told the user; returning here keeps the dialog open with
  // nothing written.
  if (!UpdateData(TRUE)) return;
  ::SetMailboxNotifyFaxEnabled(m_bFax);
  ::SetMailboxNotifyPagerEnabled(m_bPager);
  ::SetMailboxNotifyFaxNumber(m_strFaxNumber);
  ::SetMailboxNotifyPagerNumber(m_strPagerNumber);
  // CDialog::OnOK would run UpdateData a second time, so the dialog is closed directly.
  EndDialog(IDOK);
}

void CNotifyConfigDialog::OnFaxOptions() {
  CFaxNotifyOptionsDialog dialog(this);
  dialog.DoModal();
}

void CNotifyConfigDialog::OnPagerOptions() {
  CPagerNotifyOptionsDialog dialog(this);
  dialog.DoModal();
}

void CNotifyConfigDialog::OnHelp() { ShowHelp(this, IDD_NOTIFY_CONFIG); }

// ---- Fax Notification Options ----

BEGIN_MESSAGE_MAP(CFaxNotifyOptionsDialog, CDialog)
  ON_BN_CLICKED(IDC_NOTIFY_HELP, OnHelp)
END_MESSAGE_MAP()

CFaxNotifyOptionsDialog::CFaxNotifyOptionsDialog(CWnd* parent)
    : CDialog(IDD_NOTIFY_FAX_OPTIONS, parent), m_Logo(FALSE, ".FAX") {
  const long mailbox = DefaultMailbox();
  m_strLogo = ::GetMailboxNotifyFaxLogo(mailbox);
  m_bForward = ::GetMailboxForwardFaxEnabled(mailbox) != 0;
  m_nRetries = ::GetMailboxNotifyFaxRetries(mailbox);
  // A stored count outside 0 to 8 becomes 0, so the dialog opens with a value that its spin
  // control and DDV_MinMaxInt accept. A stored 12, for instance, shows as 0.
  if (m_nRetries < 0 || m_nRetries > 8) m_nRetries = 0;
  m_strSender = ::GetMailboxNotifyFaxSender(mailbox);
  m_strSubject = ::GetMailboxNotifyFaxSubject(mailbox);
  m_bNotifyFailed = ::GetMailboxNotifyFaxFailEnabled(mailbox) != 0;
}

// With the data folder "C:\Data", an empty name gives "C:\Data\Fax Notification.fax" and
// "logo.fax" gives "C:\Data\logo.fax". A name holding a backslash, slash or colon counts as a path
// and is returned unchanged. Without a configured folder the bare name is returned.
CString CFaxNotifyOptionsDialog::LogoPath(const CString& stored) {
  CString folder = GetConfigString(CFGSTR_DATA_DIR, 0);
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
  if (stored.IsEmpty()) return folder + "Fax Notification.fax";
  if (stored.FindOneOf("\\/:") < 0) return folder + stored;
  return stored;
}

BOOL CFaxNotifyOptionsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The list object must be attached to its control before a path can be set in it.
  m_Logo.SubclassDlgItem(IDC_NOTIFY_LOGO, this);
  m_Logo.SetPathName(LogoPath(m_strLogo), "*.FAX");
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so
  // MAKELPARAM(8, 0) means 0 to 8. The constructor and DoDataExchange use the same limits; change
  // them together.
  CSpinButtonCtrl* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_NOTIFY_RETRIES_SPIN));
  ::SendMessageA(spin->m_hWnd, UDM_SETBUDDY, (WPARAM)GetDlgItem(IDC_NOTIFY_RETRIES)->m_hWnd, 0);
  ::SendMessageA(spin->m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(8, 0));
  ::SendMessageA(spin->m_hWnd, UDM_SETPOS, 0, MAKELPARAM(m_nRetries, 0));
  return TRUE;
}

void CFaxNotifyOptionsDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NOTIFY_SENDER, m_strSender);
  DDX_Text(pDX, IDC_NOTIFY_SUBJECT, m_strSubject);
  DDX_Check(pDX, IDC_NOTIFY_FORWARD, m_bForward);
  DDX_Check(pDX, IDC_NOTIFY_FAILED, m_bNotifyFailed);
  DDX_Text(pDX, IDC_NOTIFY_RETRIES, m_nRetries);
  DDV_MinMaxInt(pDX, m_nRetries, 0, 8);
}

BOOL CFaxNotifyOptionsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The logo list's browse button: code 0 with the list's ID.
  if (LOWORD(wParam) == IDC_NOTIFY_LOGO && HIWORD(wParam) == 0 && lParam != 0) {
    const CString current = m_Logo.GetPathName(-1);
    const int dot = current.ReverseFind('.');
    // The current logo's extension becomes the dialog's default one, "fax" when the name has no
    // dot.
    const CString extension = dot >= 0 ? current.Mid(dot + 1) : CString("fax");
    CStdFileDialog dialog(TRUE, extension, current, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, CResString(IDS_NOTIFY_LOGO_FILTER),
                          this);
    // m_ofn keeps bare pointers, so the title and folder strings must live until DoModal returns.
    const CString title = CResString(IDS_NOTIFY_LOGO_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    const CString folder = m_Logo.GetDirectory();
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() == IDOK) m_Logo.SetPathName(dialog.GetPathName(), "*.FAX");
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFaxNotifyOptionsDialog::OnOK() {
  // The text fields and the retry range are checked before the first setter runs, so a bad count
  // stores nothing.
  if (!UpdateData(TRUE)) return;
  // A logo that is not in the list (its file is missing) stays as it was shown.
  m_strLogo = m_Logo.GetCurSel() == CB_ERR ? LogoPath(m_strLogo) : CString(m_Logo.GetPathName(-1));
  ::SetMailboxNotifyFaxLogo(m_strLogo);
  ::SetMailboxForwardFaxEnabled(m_bForward);
  ::SetMailboxNotifyFaxRetries(m_nRetries);
  ::SetMailboxNotifyFaxSender(m_strSender);
  ::SetMailboxNotifyFaxSubject(m_strSubject);
  ::SetMailboxNotifyFaxFailEnabled(m_bNotifyFailed);
  EndDialog(IDOK);
}

void CFaxNotifyOptionsDialog::OnHelp() { ShowHelp(this, IDD_NOTIFY_FAX_OPTIONS); }

// ---- Pager Notification Options ----

BEGIN_MESSAGE_MAP(CPagerNotifyOptionsDialog, CDialog)
  ON_BN_CLICKED(IDC_NOTIFY_HELP, OnHelp)
END_MESSAGE_MAP()

CPagerNotifyOptionsDialog::CPagerNotifyOptionsDialog(CWnd* parent) : CDialog(IDD_NOTIFY_PAGER_OPTIONS, parent) {
  // The single option of this dialog follows the same load, exchange and save path as the fax
  // options.
  m_bNotifyFailed = ::GetMailboxNotifyPagerFailEnabled(DefaultMailbox()) != 0;
}

void CPagerNotifyOptionsDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_NOTIFY_FAILED, m_bNotifyFailed);
}

void CPagerNotifyOptionsDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  ::SetMailboxNotifyPagerFailEnabled(m_bNotifyFailed);
  EndDialog(IDOK);
}

void CPagerNotifyOptionsDialog::OnHelp() { ShowHelp(this, IDD_NOTIFY_PAGER_OPTIONS); }
