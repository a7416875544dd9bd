// The settings wizard: CSettingDlg and its pages. The setup program starts the wizard to
// record the first settings (the modem, queried or picked from the engine's modem database,
// answering and the fax identity) and reads what it found from the Installer values.
#pragma once

#include <afxdlgs.h>
#include <afxcmn.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "cfgopened.h"
#include "fapirec.h"
#include "resource.h"

class CSettingDlg;

// The Installer values the wizard leaves for the setup program: string values "TRUE" or
// "FALSE" under the product's "Installer" key of HKEY_LOCAL_MACHINE, which the wizard opens
// and never creates (without the key nothing is written).
namespace installer {
std::string KeyPath();
void Write(const char* name, bool value);
}  // namespace installer

// The window whose handle the command line gives in decimal, or none: an empty or
// non-numeric command line, and a number that is not a window of this desktop, give no
// parent.
HWND ParentFromCommandLine(const char* commandLine);

// What a probed profile says of the modem: the result lines (string ids, in order), the
// voice family to report ("Rockwell", "USRobotic", "Lucent", "STMicro", or null), whether it
// has a speakerphone, and whether it is a fax-only modem.
struct ModemFindings {
    std::vector<UINT> lines;
    const char* family = nullptr;
    bool speakerphone = false;
    bool faxOnly = true;
};
ModemFindings DescribeQueriedModem(uint32_t classes, uint32_t sendSpeeds, uint32_t receiveSpeeds);
// The voice family the selection page reports for the database's profile (none for some
// voice types the query page knows).
const char* SelectedModemFamily(uint32_t classes);

// Every page of the wizard: its wizard buttons, and Cancel confirmed by the exit dialog.
class CSettingsPage : public CPropertyPage
{
public:
    CSettingsPage(UINT templateId, DWORD buttons) : CPropertyPage(templateId), m_dwButtons(buttons) {}
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    // The wizard the page belongs to (its OK operation runs after the windows are gone).
    void SetWizard(CSettingDlg* wizard) { m_pWizard = wizard; }

protected:
    CSettingDlg* Wizard() { return m_pWizard; }
    DWORD m_dwButtons;
    CSettingDlg* m_pWizard = nullptr;
};

class CModemSettings : public CSettingsPage
{
public:
    CModemSettings() : CSettingsPage(IDD_MODEM_SETTINGS, PSWIZB_NEXT), m_nSelected(-1), m_bDoNotQuery(FALSE) {}
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnOK() override;

protected:
    afx_msg void OnSelChange();
    afx_msg void OnDoNotQuery();
    DECLARE_MESSAGE_MAP()
    void SelectFirstWhenNone();
    int m_nSelected;
    BOOL m_bDoNotQuery;
};

class CModemQuery : public CSettingsPage
{
public:
    enum { WM_RUN_QUERY = WM_USER + 100 };
    CModemQuery() : CSettingsPage(IDD_MODEM_QUERY, PSWIZB_BACK | PSWIZB_NEXT) {}
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    BOOL QueryFailed() const { return m_bQueryFailed; }

protected:
    afx_msg LRESULT OnRunQuery(WPARAM, LPARAM);
    afx_msg void OnRetry();
    DECLARE_MESSAGE_MAP()
    void StartQuery();
    void ShowResults();
    void AddLine(UINT id);
    BOOL m_bQueryNeeded = TRUE;
    BOOL m_bQueryFailed = FALSE;
    int m_nWidest = 0;
};

class CSelectModem : public CSettingsPage
{
public:
    CSelectModem() : CSettingsPage(IDD_SELECT_MODEM, PSWIZB_BACK | PSWIZB_NEXT) {}
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override { return IDD_MODEM_SETTINGS; }

protected:
    afx_msg void OnManufacturer();
    afx_msg void OnModel();
    DECLARE_MESSAGE_MAP()
    int m_nManufacturer = 0;
    int m_nModel = 0;
    int m_nFilledFor = -1;
    CString m_strManufacturer;
    CString m_strModel;
    int m_nWidest = 0;
};

class CAnswerSettings : public CSettingsPage
{
public:
    // The page without toll saver and call screening (134), or with them (136).
    explicit CAnswerSettings(UINT templateId = IDD_ANSWER_SETTINGS);
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override { return IDD_FAX_SETTINGS; }
    LRESULT OnWizardBack() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    afx_msg void OnChange() { SetModified(); }
    DECLARE_MESSAGE_MAP()
    BOOL HasVoiceOptions() const { return m_nTemplate == IDD_ANSWER_SETTINGS2; }
    UINT m_nTemplate;
    BOOL m_bAutoAnswer;
    int m_nRings;
    BOOL m_bTollSaver;
    BOOL m_bScreenCalls;
    CConfigOpened m_Opened;   // the settings as they were read, for OK
};

class CAnswerSettings2 : public CAnswerSettings
{
public:
    CAnswerSettings2() : CAnswerSettings(IDD_ANSWER_SETTINGS2) {}
};

class CFaxSettings : public CSettingsPage
{
public:
    CFaxSettings();
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    afx_msg void OnChange() { SetModified(); }
    DECLARE_MESSAGE_MAP()
    CString m_strStationId;
    CString m_strFaxNumber;
    CConfigOpened m_Opened;   // the settings as they were read, for OK
};

class CSettingDlg : public CPropertySheet
{
public:
    explicit CSettingDlg(CWnd* parent);

    // Finish: the OK operation of the pages that hold settings.
    void ApplyPages();
    // The end of the query or selection page: the Installer's "FaxOnly" and the answer
    // page that suits the modem.
    LRESULT RouteByFaxOnly();

    CString m_strModemName;
    FAPI_MODEM_PROFILE m_Profile;
    BOOL m_bFaxOnly;
    int m_nQueryPath;     // 1: the query page leads to the answer page, 0: the selection page
    int m_nAnswerRoute;   // 1: page 134, 0: page 136

    CModemSettings m_ModemSettings;
    CModemQuery m_ModemQuery;
    CSelectModem m_SelectModem;
    CAnswerSettings m_AnswerSettings;
    CAnswerSettings2 m_AnswerSettings2;
    CFaxSettings m_FaxSettings;

protected:
    BOOL OnInitDialog() override;
};
