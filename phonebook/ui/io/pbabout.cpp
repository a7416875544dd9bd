// The phone book's About box.
#include "pbabout.h"

#include <cextstr.h>
#include <prodids.h>
#include <vlpcfg.h>

#include "pbiores.h"

// Shows the product's name, version and release texts together with the registered owner of
// Windows. The constructor gathers all strings before a window exists, from GetProductString and,
// through ReadRegisteredOwner, from the registry. OnInitDialog later copies them into the
// controls, so nothing is looked up while the box is open. Both help messages are answered as
// handled.
BEGIN_MESSAGE_MAP(CPhoneBookAboutDialog, CDialog)
    ON_WM_HELPINFO()
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

namespace {

// One value of an open key, read as its size first and then its data.
CString ReadRegistryText(HKEY key, const char* name)
{
    CString text;
    DWORD type = 0, size = 0;
    if (::RegQueryValueEx(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS || size == 0)
        return text;
    // One byte more than the value's size, all zeroed, keeps the text terminated even when the
    // registry holds it without a NUL: a 5-byte value gets 6 bytes and the sixth stays 0.
    // ReleaseBuffer then measures up to the first NUL.
    char* buffer = text.GetBuffer((int)size + 1);
    memset(buffer, 0, size + 1);
    if (::RegQueryValueEx(key, name, NULL, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        buffer[0] = '\0';
    text.ReleaseBuffer();
    return text;
}

}  // namespace

CPhoneBookAboutDialog::CPhoneBookAboutDialog(CWnd* parent) : CDialog(IDD_PBK_ABOUT, parent)
{
    m_strName = GetProductString(PROD_NAME);
    m_strRegisteredName = GetProductString(PROD_NAME_REGISTERED);
    m_strVersion = GetProductString(PROD_VERSION);
    m_strReleaseDate = GetProductString(PROD_RELEASE_DATE);
    m_strReleaseLabel = GetProductString(PROD_RELEASE_LABEL);
    m_strIdentityCode = GetProductString(PROD_IDENTITY_CODE);
    ReadRegisteredOwner(m_strOwner, m_strOrganization);
}

void CPhoneBookAboutDialog::ReadRegisteredOwner(CString& owner, CString& organization)
{
    // Emptied first, so that the early return below leaves no earlier text in the caller's
    // strings.
    owner.Empty();
    organization.Empty();
    // The high bit of the version marks the Windows 95 family.
    const char* path = (::GetVersion() & 0x80000000u) != 0 ? "Software\\Microsoft\\Windows\\CurrentVersion"
                                                           : "Software\\Microsoft\\Windows NT\\CurrentVersion";
    HKEY key = NULL;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    owner = ReadRegistryText(key, "RegisteredOwner");
    organization = ReadRegistryText(key, "RegisteredOrganization");
    ::RegCloseKey(key);
}

BOOL CPhoneBookAboutDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CResString title(IDS_PBK_APP_TITLE);
    CString text;
    // Format takes variable arguments, which are not converted, hence the casts to plain pointers.
    text.Format(CResString(IDS_PBK_ABOUT_TITLE), (const char*)m_strName, (const char*)title);
    SetWindowText(text);
    text.Format(CResString(IDS_PBK_ABOUT_NAME), (const char*)m_strRegisteredName, (const char*)title);
    SetDlgItemText(IDC_PBK_ABOUT_NAME, text);
    SetDlgItemText(IDC_PBK_ABOUT_VERSION, m_strVersion);
    SetDlgItemText(IDC_PBK_ABOUT_DATE, m_strReleaseDate);
    SetDlgItemText(IDC_PBK_ABOUT_LABEL, m_strReleaseLabel);
    SetDlgItemText(IDC_PBK_ABOUT_CODE, m_strIdentityCode);
    SetDlgItemText(IDC_PBK_ABOUT_OWNER, m_strOwner);
    SetDlgItemText(IDC_PBK_ABOUT_COMPANY, m_strOrganization);
    return TRUE;
}

// F1 is answered as handled: the About box has no help of its own.
BOOL CPhoneBookAboutDialog::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}

// Nonzero ends the framework's search for a help handler, which would otherwise go on to the
// parent windows.
LRESULT CPhoneBookAboutDialog::OnCommandHelp(WPARAM, LPARAM)
{
    return TRUE;
}
