// The fax page: resolution, orientation, coding, retries, page size and the send wizard.
#include "configpages.h"

#include "cfgids.h"
#include "utilshell.h"
#include "vlpcfg.h"
#include "widetext.h"

// Most controls just mark the page as changed. The two orientation buttons have a handler of their
// own because the picture has to follow them.
BEGIN_MESSAGE_MAP(CConfigPageFaxVoice, CConfigPage)
    ON_BN_CLICKED(IDC_FAX_STANDARD, OnChanged)
    ON_BN_CLICKED(IDC_FAX_FINE, OnChanged)
    ON_BN_CLICKED(IDC_FAX_PORTRAIT, OnOrientation)
    ON_BN_CLICKED(IDC_FAX_LANDSCAPE, OnOrientation)
    ON_BN_CLICKED(IDC_FAX_2D, OnChanged)
    ON_BN_CLICKED(IDC_FAX_ECM, OnChanged)
    ON_EN_CHANGE(IDC_FAX_RETRIES, OnChanged)
    ON_EN_CHANGE(IDC_FAX_DELAY, OnChanged)
    ON_CBN_SELCHANGE(IDC_FAX_PAGE_SIZE, OnChanged)
    ON_BN_CLICKED(IDC_FAX_USE_WIZARD, OnChanged)
END_MESSAGE_MAP()

CConfigPageFaxVoice::CConfigPageFaxVoice()
    : CConfigPage(IDD, kMiddlePage), m_Retries(CFG_SEND_RETRIES, 0, 8), m_Delay(CFG_RETRY_DELAY, 1, 60),
      m_PageSize(CFG_PAGE_SIZE, 0, 2)
{
    m_nResolution = m_Opened.Flag(CFG_RESOLUTION);
    m_nOrientation = m_Opened.Flag(CFG_ORIENTATION);
    m_b2DCoding = m_Opened.Flag(CFG_FAX_2D_CODING);
    m_bEcm = m_Opened.Flag(CFG_FAX_ECM);
    m_bUseWizard = m_Opened.Flag(CFG_USE_SEND_WIZARD);
}

void CConfigPageFaxVoice::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    // Radio groups are exchanged as the index of the chosen button, so Standard is 0 and Fine is
    // 1.
    DDX_Radio(pDX, IDC_FAX_STANDARD, m_nResolution);
    DDX_Radio(pDX, IDC_FAX_PORTRAIT, m_nOrientation);
    DDX_Check(pDX, IDC_FAX_2D, m_b2DCoding);
    DDX_Check(pDX, IDC_FAX_ECM, m_bEcm);
    DDX_Text(pDX, IDC_FAX_RETRIES, m_Retries.m_nValue);
    // A range check must directly follow the exchange of its own field, because a failure puts the
    // focus on the control exchanged last. A value such as 9 stops the exchange here, and the
    // fields below are not read.
    DDV_MinMaxInt(pDX, m_Retries.m_nValue, 0, 8);
    DDX_Text(pDX, IDC_FAX_DELAY, m_Delay.m_nValue);
    DDV_MinMaxInt(pDX, m_Delay.m_nValue, 1, 60);
    // The list holds texts of the library's language: its entry is exchanged by index.
    HWND sizes = ::GetDlgItem(m_hWnd, IDC_FAX_PAGE_SIZE);
    // With nothing selected the index is -1 and the previous page size stays. In the other
    // direction an empty list is left alone, and an index the list does not have falls back to the
    // first entry.
    if (pDX->m_bSaveAndValidate) {
        const int selected = (int)::SendMessageW(sizes, CB_GETCURSEL, 0, 0);
        if (selected >= 0)
            m_PageSize.m_nValue = selected;
    } else if (::SendMessageW(sizes, CB_GETCOUNT, 0, 0) > 0 &&
               ::SendMessageW(sizes, CB_SETCURSEL, (WPARAM)m_PageSize.m_nValue, 0) == CB_ERR) {
        ::SendMessageW(sizes, CB_SETCURSEL, 0, 0);
    }
    DDX_Check(pDX, IDC_FAX_USE_WIZARD, m_bUseWizard);
}

void CConfigPageFaxVoice::InitPage()
{
    BindSpin(IDC_FAX_RETRIES_SPIN, IDC_FAX_RETRIES, 0, 8);
    // One digit is enough for 0 to 8; it also keeps longer numbers from being typed.
    SendDlgItemMessage(IDC_FAX_RETRIES, EM_LIMITTEXT, 1);
    BindSpin(IDC_FAX_DELAY_SPIN, IDC_FAX_DELAY, 1, 60);
    SendDlgItemMessage(IDC_FAX_DELAY, EM_LIMITTEXT, 2);
    HWND sizes = ::GetDlgItem(m_hWnd, IDC_FAX_PAGE_SIZE);
    // The adding order makes the list index equal to the stored page size: letter 0, legal 1, A4
    // 2.
    for (UINT text : {IDS_PAGE_LETTER, IDS_PAGE_LEGAL, IDS_PAGE_A4})
        ::SendMessageW(sizes, CB_ADDSTRING, 0, (LPARAM)pcui::LoadText(AfxGetResourceHandle(), text).c_str());
    if (::SendMessageW(sizes, CB_SETCURSEL, (WPARAM)m_PageSize.m_nValue, 0) == CB_ERR)
        ::SendMessageW(sizes, CB_SETCURSEL, 0, 0);
    // Reads the state of the Landscape button, so the radio buttons must already show the stored
    // orientation.
    ShowOrientation();
}

void CConfigPageFaxVoice::ShowOrientation()
{
    const BOOL landscape = IsDlgButtonChecked(IDC_FAX_LANDSCAPE) != 0;
    HICON icon = AfxGetApp() != NULL ? AfxGetApp()->LoadIcon(landscape ? IDI_LANDSCAPE : IDI_PORTRAIT) : NULL;
    // The message returns the previous picture, which can be ignored because LoadIcon hands out
    // shared icons that need no destroying.
    SendDlgItemMessage(IDC_FAX_PICTURE, STM_SETICON, (WPARAM)icon);
}

void CConfigPageFaxVoice::OnOrientation()
{
    ShowOrientation();
    OnChanged();
}

void CConfigPageFaxVoice::OnOK()
{
    // Writes the members, not the controls: the data exchange must have run before, as it does
    // when the framework leaves the page.
    m_Opened.WriteFlag(CFG_ORIENTATION, m_nOrientation);
    m_Opened.WriteFlag(CFG_RESOLUTION, m_nResolution);
    m_Opened.WriteFlag(CFG_FAX_2D_CODING, m_b2DCoding);
    m_Opened.WriteFlag(CFG_FAX_ECM, m_bEcm);
    m_Retries.Write();
    m_Delay.Write();
    m_PageSize.Write();
    m_Opened.WriteFlag(CFG_USE_SEND_WIZARD, m_bUseWizard);
    UpdateConfig();
    FaxUpdateStatus(2);
    CConfigPage::OnOK();
}
