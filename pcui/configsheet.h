// CConfigSheet: the configuration sheet of the suite's numbered settings, as a property
// sheet or as a wizard, with its five pages (answer, notification, user, fax, modem). The
// sheet opens where the user left it (a sheet whose caption would lie off the screen, and
// every wizard, opens centred instead) and remembers its place when it closes.
#pragma once

#include <afxdlgs.h>

class CConfigSheet : public CPropertySheet
{
    DECLARE_DYNAMIC(CConfigSheet)

public:
    CConfigSheet(const char* caption, CWnd* parent, BOOL wizard);
    ~CConfigSheet() override;

    enum { kPageCount = 5 };
    // The saved place: values under the product registry path of HKEY_LOCAL_MACHINE.
    static const char kPositionKey[];

    BOOL IsWizardSheet() const { return m_bWizard; }
    // The wizard buttons of a page kind (0 first page: Next; 1 a middle page: Back and
    // Next; 2 the last page: Back and Finish); nothing outside wizard mode. The last page
    // of the wizard offers Finish whatever it asks for.
    void SetPageButtons(int kind);
    // The OK operation of every page in page order (the wizard ended with Finish).
    void ApplyPages();
    CPropertyPage* GetConfigPage(int index) const { return m_pPages[index]; }
    // The window property's name: "ConfigUIProperty" and the product identity code.
    static CString PropertyName();

    BOOL OnInitDialog() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnCheckButtons(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void Place();
    void SavePlace();

    BOOL m_bWizard;
    CPropertyPage* m_pPages[kPageCount];
    HGLOBAL m_hProperty;
    HICON m_hIcon;
    BOOL m_bCheckPosted;
};
