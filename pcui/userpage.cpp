// The user page: the station identity, the cover-page defaults and the header line of sent
// pages.
#include "configpages.h"

#include "cfgids.h"
#include "utilshell.h"
#include "vlpcfg.h"

namespace {

// Edits the sender's identity, cover-page and header settings on a configuration page. The
// constructor copies the flags and logo path from m_Opened, and DoDataExchange moves them and the
// four limited texts between members and controls. Edits stay in the members until OnOK writes
// them back, so an exchange that saves must run before it. The header item boxes follow the
// send-header box, both when the page is set up and on each click.
const int kHeaderItems[] = {IDC_USR_HEADER_STATION_ID, IDC_USR_HEADER_DATE_TIME, IDC_USR_HEADER_FAX_NUMBER,
                            IDC_USR_HEADER_PAGE_NUMBER};

}  // namespace

// The send-header box has its own handler because a click must also enable or disable the four
// item boxes. Notification code 0 from the logo list opens the file dialog, while a selection
// change only reports an edit.
BEGIN_MESSAGE_MAP(CConfigPageUser, CConfigPage)
    ON_EN_CHANGE(IDC_USR_STATION_ID, OnChanged)
    ON_EN_CHANGE(IDC_USR_FAX_NUMBER, OnChanged)
    ON_BN_CLICKED(IDC_USR_AUTO_COVER, OnChanged)
    ON_CBN_SELCHANGE(IDC_USR_LOGO, OnChanged)
    ON_CONTROL(0, IDC_USR_LOGO, OnBrowseLogo)
    ON_EN_CHANGE(IDC_USR_SENDER, OnChanged)
    ON_EN_CHANGE(IDC_USR_REPLY_NUMBER, OnChanged)
    ON_BN_CLICKED(IDC_USR_SEND_HEADER, OnSendHeader)
    ON_BN_CLICKED(IDC_USR_HEADER_STATION_ID, OnChanged)
    ON_BN_CLICKED(IDC_USR_HEADER_DATE_TIME, OnChanged)
    ON_BN_CLICKED(IDC_USR_HEADER_FAX_NUMBER, OnChanged)
    ON_BN_CLICKED(IDC_USR_HEADER_PAGE_NUMBER, OnChanged)
END_MESSAGE_MAP()

CConfigPageUser::CConfigPageUser()
    : CConfigPage(IDD, kMiddlePage), m_StationId(CFGSTR_STATION_ID, 20), m_FaxNumber(CFGSTR_FAX_NUMBER, 20),
      m_Sender(CFGSTR_SENDER_NAME, 60), m_ReplyNumber(CFGSTR_REPLY_NUMBER, 40)
{
    m_bAutoCover = m_Opened.Flag(CFG_AUTO_COVER_PAGE);
    m_strLogo = m_Opened.String(CFGSTR_COVER_LOGO);
    m_bSendHeader = m_Opened.Flag(CFG_SEND_HEADER);
    m_bHeaderStationId = m_Opened.Flag(CFG_HEADER_STATION_ID);
    m_bHeaderDateTime = m_Opened.Flag(CFG_HEADER_DATE_TIME);
    m_bHeaderFaxNumber = m_Opened.Flag(CFG_HEADER_FAX_NUMBER);
    m_bHeaderPageNumber = m_Opened.Flag(CFG_HEADER_PAGE_NUMBER);
}

void CConfigPageUser::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    const struct {
        int id;
        CLimitedString* text;
    } edits[] = {{IDC_USR_STATION_ID, &m_StationId},
                 {IDC_USR_FAX_NUMBER, &m_FaxNumber},
                 {IDC_USR_SENDER, &m_Sender},
                 {IDC_USR_REPLY_NUMBER, &m_ReplyNumber}};
    for (const auto& edit : edits) {
        DDX_Text(pDX, edit.id, edit.text->m_strValue);
        // The length check directly follows its field's transfer, since a failed check puts the
        // focus on the control exchanged last. It also aborts the exchange, leaving the later
        // members as they were.
        DDV_MaxChars(pDX, edit.text->m_strValue, edit.text->Limit());
    }
    DDX_Check(pDX, IDC_USR_AUTO_COVER, m_bAutoCover);
    // The logo is the list's selection; with none selected the setting stays as it was.
    if (pDX->m_bSaveAndValidate && m_Logo.m_hWnd != NULL && m_Logo.GetCurSel() >= 0)
        m_strLogo = m_Logo.GetPathName(-1);
    DDX_Check(pDX, IDC_USR_SEND_HEADER, m_bSendHeader);
    DDX_Check(pDX, IDC_USR_HEADER_STATION_ID, m_bHeaderStationId);
    DDX_Check(pDX, IDC_USR_HEADER_DATE_TIME, m_bHeaderDateTime);
    DDX_Check(pDX, IDC_USR_HEADER_FAX_NUMBER, m_bHeaderFaxNumber);
    DDX_Check(pDX, IDC_USR_HEADER_PAGE_NUMBER, m_bHeaderPageNumber);
}

void CConfigPageUser::InitPage()
{
    const struct {
        int id;
        const CLimitedString& text;
    } limits[] = {{IDC_USR_STATION_ID, m_StationId},
                  {IDC_USR_FAX_NUMBER, m_FaxNumber},
                  {IDC_USR_SENDER, m_Sender},
                  {IDC_USR_REPLY_NUMBER, m_ReplyNumber}};
    // EM_LIMITTEXT stops only user input beyond the limit, not text set by the program, so the
    // check in DoDataExchange still matters.
    for (const auto& limit : limits)
        SendDlgItemMessage(limit.id, EM_LIMITTEXT, (WPARAM)limit.text.Limit());
    // Until the list is attached here its m_hWnd is NULL, and DoDataExchange leaves m_strLogo
    // alone.
    m_Logo.SubclassDlgItem(IDC_USR_LOGO, this);
    m_Logo.SetPathName(m_strLogo.IsEmpty() ? GetConfigString(CFGSTR_DATA_DIR, 0) : m_strLogo);
    EnableHeaderItems();
}

void CConfigPageUser::EnableHeaderItems()
{
    // Read from the box itself, because m_bSendHeader is stale after a click until the next saving
    // exchange.
    const BOOL on = IsDlgButtonChecked(IDC_USR_SEND_HEADER) != 0;
    for (int id : kHeaderItems)
        EnableItem(id, on);
}

void CConfigPageUser::OnSendHeader()
{
    EnableHeaderItems();
    OnChanged();
}

void CConfigPageUser::OnBrowseLogo()
{
    m_Logo.GotoDirectory();
    const CString current = m_Logo.GetCurSel() >= 0 ? CString(m_Logo.GetPathName(-1)) : m_strLogo;
    const int dot = current.ReverseFind('.');
    const int slash = current.ReverseFind('\\');
    // A dot counts only after the last backslash: in "C:\faxes.old\logo" the dot is at 8 and the
    // backslash at 12, so there is no extension and the dialog gets no initial name.
    const CString extension = dot > slash ? current.Mid(dot + 1) : CString();
    CLanguageFileDialog dialog(IDS_OPEN_LOGO_TITLE, IDS_LOGO_FILTER, extension.IsEmpty() ? NULL : (const char*)extension,
                               current.IsEmpty() || dot <= slash ? NULL : (const char*)current, this);
    if (dialog.DoModal() != IDOK)
        return;
    // m_strLogo is not set here; the next saving exchange takes it from the list's selection.
    m_Logo.SetPathName(dialog.GetPathName());
    OnChanged();
}

void CConfigPageUser::OnOK()
{
    m_StationId.Write();
    m_FaxNumber.Write();
    m_Opened.WriteFlag(CFG_AUTO_COVER_PAGE, m_bAutoCover);
    m_Opened.WriteString(CFGSTR_COVER_LOGO, m_strLogo);
    m_Sender.Write();
    m_ReplyNumber.Write();
    m_Opened.WriteFlag(CFG_SEND_HEADER, m_bSendHeader);
    // The item flags are written even when the header is off, so the choices survive switching it
    // off and on.
    m_Opened.WriteFlag(CFG_HEADER_STATION_ID, m_bHeaderStationId);
    m_Opened.WriteFlag(CFG_HEADER_DATE_TIME, m_bHeaderDateTime);
    m_Opened.WriteFlag(CFG_HEADER_FAX_NUMBER, m_bHeaderFaxNumber);
    m_Opened.WriteFlag(CFG_HEADER_PAGE_NUMBER, m_bHeaderPageNumber);
    FaxUpdateStatus(2);
    CConfigPage::OnOK();
}
