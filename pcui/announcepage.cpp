// The notification page: how the user is told of new items, and automatic printing of
// received faxes with its printer.
#include "configpages.h"

#include "cfgids.h"
#include "stdprint.h"
#include "utilshell.h"
#include "vlpcfg.h"
#include "widetext.h"

namespace {

// The choice between the default printer and a specific one, in the library's language.
class CPrinterChoiceDialog : public CPrintSetupDialog
{
public:
    explicit CPrinterChoiceDialog(CWnd* parent) : CPrintSetupDialog(IDD_PRINTER_CHOICE, parent) {}

protected:
    // The template texts go in before the base class initialises, so whatever the base class then
    // puts into the controls is not overwritten by them.
    BOOL OnInitDialog() override
    {
        pcui::ApplyTemplateTexts(m_hWnd, AfxGetResourceHandle(), IDD_PRINTER_CHOICE);
        return CPrintSetupDialog::OnInitDialog();
    }
};

}  // namespace

// The printer button is the one entry that leads neither to OnChanged nor to the sound list:
// OnPrinter stores its choice itself, so it does not mark the page modified.
BEGIN_MESSAGE_MAP(CConfigPageAnnounce, CConfigSoundPage)
    ON_BN_CLICKED(IDC_ANN_FLASH_TRAY, OnChanged)
    ON_BN_CLICKED(IDC_ANN_FLASH_SCROLL_LOCK, OnChanged)
    ON_BN_CLICKED(IDC_ANN_SOUND_ON, OnChanged)
    ON_CBN_SELCHANGE(IDC_ANN_SOUND, OnChanged)
    ON_CONTROL(0, IDC_ANN_SOUND, OnBrowseSound)
    ON_BN_CLICKED(IDC_ANN_SOUND_TEST, OnTestSound)
    ON_EN_CHANGE(IDC_ANN_REPEAT, OnChanged)
    ON_BN_CLICKED(IDC_ANN_STATUS_POPUP, OnChanged)
    ON_BN_CLICKED(IDC_ANN_AUTO_PRINT, OnChanged)
    ON_BN_CLICKED(IDC_ANN_PRINTER, OnPrinter)
END_MESSAGE_MAP()

CConfigPageAnnounce::CConfigPageAnnounce()
    : CConfigSoundPage(IDD, kMiddlePage), m_Sound(CFGSTR_NEW_ITEM_SOUND, 256), m_Repeat(CFG_NEW_ITEM_SOUND_REPEAT, 1, 10)
{
    m_bFlashTrayIcon = m_Opened.Flag(CFG_FLASH_TRAY_ICON);
    m_bFlashScrollLock = m_Opened.Flag(CFG_FLASH_SCROLL_LOCK);
    m_bSoundOn = m_Opened.Flag(CFG_NEW_ITEM_SOUND_ON);
    m_bStatusPopup = m_Opened.Flag(CFG_FAX_STATUS_POPUP);
    m_bAutoPrint = m_Opened.Flag(CFG_AUTO_PRINT_RECEIVED);
}

void CConfigPageAnnounce::DoDataExchange(CDataExchange* pDX)
{
    CConfigSoundPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ANN_FLASH_TRAY, m_bFlashTrayIcon);
    DDX_Check(pDX, IDC_ANN_FLASH_SCROLL_LOCK, m_bFlashScrollLock);
    DDX_Check(pDX, IDC_ANN_SOUND_ON, m_bSoundOn);
    // Works only when saving; on loading, the list gets its content from InitPage.
    ExchangeSound(pDX, IDC_ANN_SOUND, m_Sound);
    DDX_Text(pDX, IDC_ANN_REPEAT, m_Repeat.m_nValue);
    // Must directly follow the exchange of the edit, because a failed check returns the focus to
    // the control exchanged last. 1 and 10 pass, 0 and 11 keep the user on the page.
    DDV_MinMaxInt(pDX, m_Repeat.m_nValue, 1, 10);
    DDX_Check(pDX, IDC_ANN_STATUS_POPUP, m_bStatusPopup);
    DDX_Check(pDX, IDC_ANN_AUTO_PRINT, m_bAutoPrint);
}

void CConfigPageAnnounce::InitPage()
{
    if (GetConfigOption(CFG_VOICE_FEATURES, 0) == 0)
        ::SetWindowTextW(::GetDlgItem(m_hWnd, IDC_ANN_GROUP),
                         pcui::LoadText(AfxGetResourceHandle(), IDS_NOTIFY_NEW_FAXES).c_str());
    // The list must be attached to its control before Fill, which sends messages to its window.
    // Until then ExchangeSound sees a null window and leaves m_Sound alone.
    m_SoundList.SubclassDlgItem(IDC_ANN_SOUND, this);
    m_SoundList.Fill(m_Sound.m_strValue);
    BindSpin(IDC_ANN_REPEAT_SPIN, IDC_ANN_REPEAT, 1, 10);
}

// An empty stored name stands for the default printer. It is what gets written when no specific
// printer is selected, and on the next opening it leaves the dialog without a preset device.
void CConfigPageAnnounce::OnPrinter()
{
    CPrinterChoiceDialog dialog(this);
    dialog.SetDisableF1Key(1);
    const CString printer = GetConfigString(CFGSTR_AUTO_PRINT_PRINTER, 0);
    if (!printer.IsEmpty())
        dialog.SetDeviceNames(printer);
    if (dialog.DoModal() != IDOK)
        return;
    // The printer is kept at once, whatever becomes of the sheet.
    SetConfigString(CFGSTR_AUTO_PRINT_PRINTER, dialog.IsSpecificSelected() ? dialog.GetDeviceName() : CString(), 0);
    UpdateConfig();
}

// The framework has validated the page and moved the controls into the members before it calls
// this, so the values are written without another check. FaxUpdateStatus comes after the last
// write.
void CConfigPageAnnounce::OnOK()
{
    m_Opened.WriteFlag(CFG_FLASH_TRAY_ICON, m_bFlashTrayIcon);
    m_Opened.WriteFlag(CFG_FAX_STATUS_POPUP, m_bStatusPopup);
    m_Opened.WriteFlag(CFG_FLASH_SCROLL_LOCK, m_bFlashScrollLock);
    m_Opened.WriteFlag(CFG_NEW_ITEM_SOUND_ON, m_bSoundOn);
    m_Sound.Write();
    m_Repeat.Write();
    m_Opened.WriteFlag(CFG_AUTO_PRINT_RECEIVED, m_bAutoPrint);
    FaxUpdateStatus(2);
    CConfigSoundPage::OnOK();
}
