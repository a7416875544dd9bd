// Fax and pager notification options.
#include "notifyopt.h"

#include <afxdlgs.h>

#include "cextstr.h"
#include "cfgpath.h"
#include "mbxcfgpages.h"
#include "mbxcfgres.h"
#include "mbxstore.h"
#include "resource.h"

namespace {

const char kLogoExtension[] = ".FAX";
const char kLogoPattern[] = "*.FAX";
const int kMaxNotifyRetries = 8;

}  // namespace

// ---- CFaxNotifyOptionsDlg -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFaxNotifyOptionsDlg, CDialog)
    ON_BN_CLICKED(IDC_FAXOPT_LOGO, OnBrowseLogo)
END_MESSAGE_MAP()

CFaxNotifyOptionsDlg::CFaxNotifyOptionsDlg(CMailboxStore& store, CWnd* parent)
    : CDialog(IDD_FAX_NOTIFY_OPTIONS, parent), m_store(store)
{
    m_logo = store.GetEditNotifyFaxLogo();
    if (!m_logo.IsEmpty())
        m_logo = MbxInDataFolder(m_logo);
    m_sender = store.GetEditNotifyFaxSender();
    m_subject = store.GetEditNotifyFaxSubject();
    m_forwardFax = store.GetEditForwardFaxEnabled() ? 1 : 0;
    m_notifyFailed = store.GetEditNotifyFaxFailEnabled() ? 1 : 0;
    m_retries = (int)store.GetEditNotifyFaxRetries();
}

BOOL CFaxNotifyOptionsDlg::OnInitDialog()
{
    if (m_logo.IsEmpty())
        m_logo = MbxDataFolder();
    BOOL result = CDialog::OnInitDialog();
    m_logoList.HideExtension(kLogoExtension);
    m_logoList.SetPathName(m_logo, kLogoPattern);
    if (CWnd* spin = GetDlgItem(IDC_FAXOPT_RETRIES_SPIN))
        spin->SendMessage(UDM_SETRANGE32, 0, kMaxNotifyRetries);
    return result;
}

void CFaxNotifyOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_DropOpenList(pDX, IDC_FAXOPT_LOGO, m_logoList);
    // With no file chosen the list names only its folder: the logo is kept as it was.
    if (pDX->m_bSaveAndValidate && m_logoList.GetCurSel() >= 0)
        m_logo = SelectedLogo();
    DDX_Text(pDX, IDC_FAXOPT_SENDER, m_sender);
    DDX_Text(pDX, IDC_FAXOPT_SUBJECT, m_subject);
    DDX_Check(pDX, IDC_FAXOPT_FORWARD, m_forwardFax);
    DDX_Check(pDX, IDC_FAXOPT_FAIL, m_notifyFailed);
    DDX_Text(pDX, IDC_FAXOPT_RETRIES, m_retries);
    DDV_MinMaxInt(pDX, m_retries, 0, kMaxNotifyRetries);
}

// The list puts the hidden extension back on every entry, but an entry may name a file with
// another one (a bitmap chosen with Browse lists the bitmaps of its folder): when the path
// with the extension put back is no file and the entry's own name is, the entry is the file.
CString CFaxNotifyOptionsDlg::SelectedLogo()
{
    CString path = m_logoList.GetPathName(-1);
    CString entry;
    m_logoList.GetLBText(m_logoList.GetCurSel(), entry);
    CString plain = m_logoList.GetDirectory() + entry;
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES &&
        ::GetFileAttributesA(plain) != INVALID_FILE_ATTRIBUTES)
        return plain;
    return path;
}

void CFaxNotifyOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_store.SetEditForwardFaxEnabled(m_forwardFax);
    m_store.SetEditNotifyFaxFailEnabled(m_notifyFailed);
    m_store.SetEditNotifyFaxRetries(m_retries);
    m_store.SetEditNotifyFaxLogo(m_logo);
    m_store.SetEditNotifyFaxSender(m_sender);
    m_store.SetEditNotifyFaxSubject(m_subject);
    // The options are written at once; when that fails the user is told and the dialog
    // stays for another try (the edit record holds them for the sheet's OK meanwhile).
    CMbxRecordWriter writer(m_store);
    if (!writer.Save()) {
        writer.Tell(this);
        return;
    }
    EndDialog(IDOK);
}

void CFaxNotifyOptionsDlg::OnBrowseLogo()
{
    CPathString current = m_logoList.GetCurSel() >= 0 ? CString(m_logoList.GetPathName(-1)) : m_logo;
    CString extension = current.GetExtension();
    CString filter, title;
    filter.LoadString(IDS_LOGO_FILTER);
    title.LoadString(IDS_LOGO_OPEN_TITLE);
    CFileDialog dialog(TRUE, extension.IsEmpty() ? NULL : (const char*)extension,
                       current.GetFileName(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() == IDOK)
        m_logoList.SetPathName(dialog.GetPathName(), kLogoPattern);
}

// ---- CPagerNotifyOptionsDlg ---------------------------------------------------------------

CPagerNotifyOptionsDlg::CPagerNotifyOptionsDlg(CMailboxStore& store, CWnd* parent)
    : CDialog(IDD_PAGER_NOTIFY_OPTIONS, parent), m_store(store)
{
    m_notifyFailed = store.GetEditNotifyPagerFailEnabled() ? 1 : 0;
}

void CPagerNotifyOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PAGEROPT_FAIL, m_notifyFailed);
}

void CPagerNotifyOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    m_store.SetEditNotifyPagerFailEnabled(m_notifyFailed);
}
