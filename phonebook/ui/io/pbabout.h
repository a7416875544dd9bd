// The phone book's About box: the product's identity texts and the Windows registered owner.
#pragma once

#include <afxwin.h>

class CPhoneBookAboutDialog : public CDialog
{
public:
    explicit CPhoneBookAboutDialog(CWnd* parent = NULL);

    // The registered owner and organization of Windows, read from the key of the running
    // system's family; both empty when the key cannot be opened.
    static void ReadRegisteredOwner(CString& owner, CString& organization);

protected:
    BOOL OnInitDialog() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CString m_strName;
    CString m_strRegisteredName;
    CString m_strVersion;
    CString m_strReleaseDate;
    CString m_strReleaseLabel;
    CString m_strIdentityCode;
    CString m_strOwner;
    CString m_strOrganization;
};
