/*
 * Drives the steward's status window and tray icon: a modeless dialog that polls the fax engine on
 * a timer, shows what the line is doing and carries out commands from the tray menu. CreateStatus
 * builds the window, connects the engine link and starts the timer. Each Tick then refreshes the
 * controls, lets the inbox watcher work while the link is up, and passes the chosen icon and tip
 * to CTrayIcon. Commands from the menu and the hidden shutdown window are posted to OnCommand. The
 * dialog deletes itself in PostNcDestroy, so it must be created with new.
 */
#include "statusdlg.h"

#include <psapi.h>

#include <cextstr.h>
#include <stdwinapp.h>
#include <utilshell.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include "about.h"
#include "resource.h"

namespace {

const char kSteward[] = "LineSteward";
const char kPosition[] = "LineSteward\\MainWindow\\Position";
const char kWindow[] = "LineSteward\\MainWindow";
const char kWidths[] = "LineSteward\\Widths";

unsigned long Private(const char* key, const char* name, unsigned long def)
{
    return GetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, name, def);
}

CString LaunchKey(int n)
{
    CString key;
    key.Format("LineSteward\\Launch%02i", n);
    return key;
}

}  // namespace

// ---------------------------------------------------------------- CTrayIcon

CTrayIcon::CTrayIcon() : m_hIcon(nullptr), m_hOwner(nullptr), m_uID(0), m_iconId(0)
{
    memset(&m_data, 0, sizeof m_data);
}

CTrayIcon::~CTrayIcon() { Remove(); }

void CTrayIcon::SetTip(const char* tip)
{
    // The zero fill ends a tip that strncpy cuts at tipLength, which holds while tipLength is
    // smaller than szTip. A null tip becomes an empty one.
    memset(m_data.szTip, 0, sizeof m_data.szTip);
    strncpy(m_data.szTip, tip ? tip : "", tipLength);
}

// Loaded without LR_SHARED, so the caller owns the icon and must free it with DestroyIcon.
static HICON LoadSmallIcon(UINT id)
{
    return (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0);
}

// A non-null m_hOwner means that the shell holds the icon, so a second Add returns 0. The members
// are set only after NIM_ADD succeeds.
int CTrayIcon::Add(HWND owner, UINT id, UINT iconId, const char* tip)
{
    if (m_hOwner)
        return 0;
    HICON icon = LoadSmallIcon(iconId);
    if (!icon)
        return 0;
    memset(&m_data, 0, sizeof m_data);
    m_data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    m_data.hWnd = owner;
    m_data.uID = id;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = callbackMessage;
    m_data.hIcon = icon;
    SetTip(tip);
    if (!::Shell_NotifyIconA(NIM_ADD, &m_data)) {
        ::DestroyIcon(icon);
        return 0;
    }
    m_hIcon = icon;
    m_hOwner = owner;
    m_uID = id;
    m_iconId = iconId;
    return 1;
}

// Changes the tip and, for an iconId that is neither 0 nor the one shown, the icon. A failure to
// load or to modify ends in Remove, after which m_hOwner is null and further calls return 0 until
// Add runs again.
int CTrayIcon::Update(const char* tip, UINT iconId)
{
    if (!m_hOwner)
        return 0;
    if (iconId != 0 && iconId != m_iconId) {
        HICON icon = LoadSmallIcon(iconId);
        if (!icon) {
            Remove();
            return 0;
        }
        if (m_hIcon)
            ::DestroyIcon(m_hIcon);
        m_hIcon = icon;
        m_iconId = iconId;
    }
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.hIcon = m_hIcon;
    SetTip(tip);
    if (!::Shell_NotifyIconA(NIM_MODIFY, &m_data)) {
        Remove();
        return 0;
    }
    return 1;
}

void CTrayIcon::Remove()
{
    if (m_hOwner)
        ::Shell_NotifyIconA(NIM_DELETE, &m_data);
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    m_hOwner = nullptr;
    m_uID = 0;
}

// ---------------------------------------------------------------- CShutdownWnd

BOOL CShutdownWnd::CreateHidden()
{
    return CreateEx(0, AfxRegisterWndClass(0), WindowName(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
}

// The request is posted on to the dialog, not handled here: CloseSteward destroys this very
// window, which must not happen while its own handler still runs. A sender using SendMessage also
// gets its answer before the closing starts.
BOOL CShutdownWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A setup or an uninstaller ends the line steward this way, sent or posted, with any
    // lParam: only the command itself (wParam exactly 256, no notification code) is checked.
    if (wParam == ID_SHUTDOWN_REQUEST && m_pStatus && m_pStatus->m_hWnd)
        ::PostMessageA(m_pStatus->m_hWnd, WM_COMMAND, ID_QUIET_CLOSE, 0);
    return CWnd::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- CStatusDlg

const UINT CStatusDlg::s_receiveIcons[3] = {IDI_RECV1, IDI_RECV2, IDI_RECV3};
const UINT CStatusDlg::s_sendIcons[3] = {IDI_SEND1, IDI_SEND2, IDI_SEND3};

BEGIN_MESSAGE_MAP(CStatusDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
    ON_WM_WININICHANGE()
    ON_WM_ENDSESSION()
    ON_MESSAGE(WM_USER, OnTrayNotify)
    ON_BN_CLICKED(IDC_HANGUP, OnHangup)
    ON_BN_CLICKED(IDC_DETAILS, OnDetails)
END_MESSAGE_MAP()

CStatusDlg::CStatusDlg(BOOL noIcon, CStewardEngine* engine, CInboxWatcher* watcher)
    : m_hBigIcon(nullptr), m_tickTimer(0), m_shutdown(this),
      m_engine(engine ? *engine : CStewardEngine::Default()), m_link(&m_engine), m_monitor(&m_locale, &m_engine),
      m_callMonitor(&m_engine), m_ownWatcher(&m_engine), m_watcher(watcher ? *watcher : m_ownWatcher), m_launchInserted(0), m_bDetails(0), m_bNoIcon(noIcon),
      m_iconId(IDI_INITIALIZING), m_animation(0), m_blink(0), m_previousType(0), m_settingsStamp(0),
      m_hProperty(nullptr)
{
    // The engine and watcher are held by reference, so one passed in must outlive this object. The
    // call monitor is told to watch only at the end of OnInitDialog.
    m_callMonitor.CreateMonitor();
}

CStatusDlg::~CStatusDlg() {}

CString CStatusDlg::PropertyName()
{
    return CString(PropertyBase()) + GetProductString(PROD_IDENTITY_CODE);
}

BOOL CStatusDlg::CreateStatus()
{
    m_hBigIcon = AfxGetApp()->LoadIcon(IDI_MAIN);
    // Create runs OnInitDialog before it returns, so the list, the placement and the shutdown
    // window are already set up afterwards.
    if (!Create(IDD_STATUS, nullptr)) {
        delete this;
        return FALSE;
    }
    SetWindowText(CResString(IDS_STATUS_TITLE));
    m_trayMenu.LoadMenu(IDR_TRAY_MENU);
    if (!m_bNoIcon)
        m_tray.Add(m_hWnd, trayIconId, IDI_INITIALIZING, CResString(IDS_INITIALIZING));
    ConnectEngine();
    m_animation = 0;
    m_blink = 0;
    m_previousType = 0;
    m_locale.Initialize();
    m_watcher.SetWindow(this);
    m_modemText.Empty();
    m_statusText.Empty();
    m_tickTimer = SetTimer(tickTimerId, tickPeriod);
    return TRUE;
}

BOOL CStatusDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString property = PropertyName();
    if (!GetProp(property)) {
        // One byte more than the text, in a zeroed block, leaves the terminator in place after
        // memcpy. The handle is kept in m_hProperty because Windows does not free a property's
        // data; OnDestroy does.
        m_hProperty = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, property.GetLength() + 1);
        if (m_hProperty) {
            if (char* p = static_cast<char*>(::GlobalLock(m_hProperty))) {
                memcpy(p, (const char*)property, property.GetLength());
                ::GlobalUnlock(m_hProperty);
            }
            SetProp(property, m_hProperty);
        }
    }
    m_shutdown.CreateHidden();

    CResString about(IDS_ABOUT_MENU);
    if (!about.IsEmpty()) {
        if (CMenu* sys = GetSystemMenu(FALSE)) {
            sys->AppendMenu(MF_SEPARATOR);
            sys->AppendMenu(MF_STRING, ID_SYS_ABOUT, about);
        }
    }
    SetIcon(m_hBigIcon, TRUE);
    CListCtrl* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    list->InsertColumn(0, CResString(IDS_COLUMN_MODEM), LVCFMT_LEFT, 80);
    list->InsertColumn(1, CResString(IDS_COLUMN_STATUS), LVCFMT_LEFT, 245);

    SetListRow(m_engine.ConfigString(CFGSTR_MODEM_NAME), "");
    for (int id : {IDC_RECEIVED, IDC_SCHEDULED, IDC_ACTIVITY, IDC_NAME, IDC_NUMBER, IDC_REMOTE_ID, IDC_PAGE, IDC_SPEED,
                   IDC_CONNECT_TIME})
        SetDlgItemText(id, "");
    ::SendDlgItemMessageA(m_hWnd, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    for (int id : {IDC_PROGRESS, IDC_PAGE_PICTURE, IDC_PAGE_END})
        GetDlgItem(id)->ShowWindow(SW_HIDE);

    RestorePlacement();
    if (!m_bDetails) {
        // The template shows the details: collapse them as a click would.
        m_bDetails = 1;
        ToggleDetails();
    }
    m_callMonitor.SetWatching(1);
    return TRUE;
}

// An empty argument means that the text shown is kept: a call with "" and "Idle" changes only the
// status, one with a modem name and "" only the name. m_modemText and m_statusText remember what
// the row shows.
void CStatusDlg::SetListRow(const char* modem, const char* status)
{
    CListCtrl* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    if (!list)
        return;
    if (m_modemText == modem && m_statusText == status)
        return;
    // A new name replaces the whole row, which drops its status cell; that is why the status is
    // set again at the end even when it did not change. An empty list gets a row even when the
    // name is empty.
    if ((m_modemText != modem && *modem) || list->GetItemCount() == 0) {
        if (*modem)
            m_modemText = modem;
        if (list->GetItemCount() > 0)
            list->DeleteItem(0);
        list->InsertItem(0, m_modemText);
    }
    if (m_statusText != status && *status)
        m_statusText = status;
    list->SetItemText(0, 1, m_statusText);
}

int CStatusDlg::ConnectEngine() { return m_link.Connect(m_hWnd); }
int CStatusDlg::DisconnectEngine() { return m_link.Disconnect(); }

void CStatusDlg::OnTimer(UINT_PTR id)
{
    if (id == tickTimerId)
        Tick();
    else if (id == CInboxWatcher::lightTimerId)
        m_watcher.OnLightTimer();
    else
        CDialog::OnTimer(id);
}

void CStatusDlg::Tick()
{
    int progress = 0;
    CWnd* bar = GetDlgItem(IDC_PROGRESS);
    CWnd* picture = GetDlgItem(IDC_PAGE_PICTURE);
    CWnd* frame = GetDlgItem(IDC_PAGE_END);
    // A true result can carry a negative progress: then the bar shows 0 and the IDC_PAGE_END
    // control replaces the picture. With 40 the bar stands at 40 and the picture shows.
    if (m_monitor.GetPageProgress(&progress)) {
        ::SendMessageA(bar->m_hWnd, PBM_SETPOS, progress < 0 ? 0 : progress, 0);
        bar->ShowWindow(SW_SHOW);
        picture->ShowWindow(progress < 0 ? SW_HIDE : SW_SHOW);
        frame->ShowWindow(progress < 0 ? SW_SHOW : SW_HIDE);
    } else {
        bar->ShowWindow(SW_HIDE);
        picture->ShowWindow(SW_HIDE);
        frame->ShowWindow(SW_HIDE);
    }

    if (!m_link.IsConnected() || m_link.HasFailed()) {
        SetListRow("", CResString(m_link.HasFailed() ? IDS_INIT_ERROR : IDS_DISABLED));
        for (int id : {IDC_ACTIVITY, IDC_NAME, IDC_NUMBER, IDC_REMOTE_ID, IDC_PAGE, IDC_SPEED, IDC_CONNECT_TIME})
            SetDlgItemText(id, "");
        m_iconId = IDI_NOT_CONNECTED;
    } else {
        UpdateStatus();
    }
    m_tip = m_monitor.GetStatusLine();
    if (!m_bNoIcon)
        m_tray.Update(m_tip, m_iconId);
    if (m_engine.SettingsChanged(&m_settingsStamp))
        SetListRow(m_engine.ConfigString(CFGSTR_MODEM_NAME), "");
}

void CStatusDlg::UpdateStatus()
{
    // The texts change only when Poll reports something, but the icon below is worked out at every
    // tick, or animation and blinking would stop.
    if (m_monitor.Poll()) {
        SetDlgItemText(IDC_RECEIVED, m_monitor.GetReceivedCounts());
        m_scheduled = m_monitor.GetScheduledText();
        SetDlgItemText(IDC_SCHEDULED, m_scheduled);
        SetListRow("", m_monitor.GetStatusLine());
        // The fields are taken from the record one after another, so the order of these ids must
        // match the order in which GetDetailRecord writes them. Another order would put texts in
        // the wrong controls.
        CDelimString record = m_monitor.GetDetailRecord();
        for (int id : {IDC_ACTIVITY, IDC_NAME, IDC_NUMBER, IDC_REMOTE_ID, IDC_PAGE, IDC_SPEED, IDC_CONNECT_TIME})
            SetDlgItemText(id, record.GetField());
    }
    switch (GetEngineStateClass(m_engine)) {
    case 0: {
        int type = m_monitor.GetLineActivityType();
        switch (type) {
        case CStatusMonitor::lineBusy: m_iconId = IDI_LINE_BUSY; break;
        // Receiving and sending share one counter, so successive ticks show icons 0, 1, 2, 0 and
        // so on.
        case CStatusMonitor::lineReceiving: m_iconId = s_receiveIcons[m_animation++ % 3]; break;
        case CStatusMonitor::lineSending: m_iconId = s_sendIcons[m_animation++ % 3]; break;
        case CStatusMonitor::lineTakingMessage: m_iconId = IDI_TAKING_MESSAGE; break;
        case CStatusMonitor::linePlayingGreeting: m_iconId = IDI_GREETING; break;
        default:
            m_animation = 0;
            m_iconId = m_engine.Option(CFG_AUTO_ANSWER) ? IDI_IDLE_AUTO : IDI_IDLE;
            break;
        }
        UpdatePopup(type);
        break;
    }
    case 1: m_iconId = IDI_INITIALIZING; break;
    case 2: m_iconId = IDI_STATE5; break;
    case 3: m_iconId = IDI_STATE6; break;
    default: m_iconId = IDI_NOT_CONNECTED; break;
    }
    GetDlgItem(IDC_HANGUP)->EnableWindow(FaxTaskActivity() != 0);

    // Runs after the state icon is chosen because the blink may replace it. While the flag is set,
    // m_blink counts 0, 1, 2, 3 and the odd ticks show IDI_NEW_ITEMS, so it alternates with the
    // state icon; a cleared flag restarts the count at 0.
    m_watcher.Tick();
    if (m_watcher.GetBlinkFlag()) {
        if (m_blink % 2 == 1)
            m_iconId = IDI_NEW_ITEMS;
        ++m_blink;
    } else {
        m_blink = 0;
    }
}

// Acts on the start and end of a transfer, not on its duration. A change from receiving to sending
// counts as neither and leaves the window alone. The type is stored even with the option off, so
// turning it on in mid-transfer is not taken for a start.
void CStatusDlg::UpdatePopup(int type)
{
    auto transfer = [](int t) { return t == CStatusMonitor::lineReceiving || t == CStatusMonitor::lineSending; };
    bool active = transfer(type), was = transfer(m_previousType);
    if (m_engine.Option(CFG_FAX_STATUS_POPUP)) {
        if (active && !was) {
            ShowWindow(SW_SHOW);
            SetForegroundWindow();
        } else if (!active && was) {
            ShowWindow(SW_HIDE);
        }
    }
    m_previousType = type;
}

void CStatusDlg::ReadLaunchEntry(int n, CString& name, CString& file)
{
    CString key = LaunchKey(n);
    name = GetPrivateConfigString(HKEY_LOCAL_MACHINE, key, "Name", "");
    file = GetPrivateConfigString(HKEY_LOCAL_MACHINE, key, "File", "");
}

// The launch entries sit in front of the menu's own items, so deleting position 0 m_launchInserted
// times removes just those of the last opening. The returned menu belongs to m_trayMenu, and the
// caller must not destroy it.
CMenu* CStatusDlg::BuildTrayMenu()
{
    CMenu* popup = m_trayMenu.GetSubMenu(0);
    if (!popup)
        return nullptr;
    for (; m_launchInserted > 0; --m_launchInserted)
        popup->DeleteMenu(0, MF_BYPOSITION);
    // The lists stay filled after the menu closes, since the chosen command is posted and
    // RunLaunchEntry reads them only later.
    m_launchNames.clear();
    m_launchFiles.clear();
    int count = int(Private(kSteward, "LaunchCount", 0));
    // A larger count would give entries ids beyond ID_LAUNCH_LAST. With room for 10 ids, a
    // configured 12 would be cut to 10.
    if (count > ID_LAUNCH_LAST - ID_LAUNCH_FIRST + 1)
        count = ID_LAUNCH_LAST - ID_LAUNCH_FIRST + 1;
    for (int n = 0; n < count; ++n) {
        CString name, file;
        ReadLaunchEntry(n, name, file);
        m_launchNames.push_back(name);
        m_launchFiles.push_back(file);
        popup->InsertMenu(n, MF_BYPOSITION | MF_STRING, ID_LAUNCH_FIRST + n, name);
    }
    m_launchInserted = count;

    popup->CheckMenuItem(ID_TRAY_AUTO_ANSWER, m_engine.Option(CFG_AUTO_ANSWER) ? MF_CHECKED : MF_UNCHECKED);
    popup->CheckMenuItem(ID_TRAY_WORK_OFFLINE, m_engine.Option(CFG_WORK_OFFLINE) ? MF_CHECKED : MF_UNCHECKED);
    if (FaxTaskActivity() != 0) {
        popup->EnableMenuItem(ID_TRAY_HANGUP, MF_ENABLED);
        popup->EnableMenuItem(ID_TRAY_ANSWER_NOW, MF_GRAYED);
    } else {
        popup->EnableMenuItem(ID_TRAY_HANGUP, MF_GRAYED);
        popup->EnableMenuItem(ID_TRAY_ANSWER_NOW, GetEngineStateClass(m_engine) == 0 ? MF_ENABLED : MF_GRAYED);
    }
    if (!m_engine.Option(CFG_VOICE_FEATURES))
        popup->DeleteMenu(ID_TRAY_MAILBOXES, MF_BYCOMMAND);
    // By position: the default is the first launch entry, the one a double click runs, or the
    // menu's own first item when there are no entries.
    popup->SetDefaultItem(0, TRUE);
    return popup;
}

void CStatusDlg::ShowTrayMenu()
{
    CMenu* popup = BuildTrayMenu();
    if (!popup)
        return;
    // Read before DismissTips, which may wait up to 200 ms for a tip window of another program;
    // the menu then opens near the click even if the mouse has moved on.
    POINT pt;
    ::GetCursorPos(&pt);
    DismissTips(m_tray.GetTip());
    // A menu reads the keyboard only while a window of its thread is in front, and the
    // hidden status window cannot come in front: then a one-pixel tool window at the cursor
    // (under the menu) owns the menu while it is open, and the chosen command is posted on.
    HWND owner = m_hWnd;
    HWND stand = nullptr;
    if (!IsWindowVisible()) {
        stand = ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "STATIC", "", WS_POPUP, pt.x, pt.y, 1, 1,
                                  m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
        if (stand) {
            ::ShowWindow(stand, SW_SHOW);
            owner = stand;
        }
    }
    ::SetForegroundWindow(owner);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu was dismissed.
    // Otherwise the command would go to the owner, which may be the one-pixel window.
    UINT id = ::TrackPopupMenu(popup->m_hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, pt.x, pt.y, 0, owner,
                               nullptr);
    if (stand)
        ::DestroyWindow(stand);
    // The thread must see a message after the menu ends, or the next menu opened from the
    // tray closes at once.
    PostMessage(WM_NULL);
    if (id != 0)
        PostMessage(WM_COMMAND, id, 0);
}

namespace {

struct TipsToPop {
    DWORD process;    // this program
    const char* tip;  // the tray icon's tip text, shown by the shell's own tip window
};

// Tells one top-level window to pop when it is a tip window showing now that belongs to this
// program or shows this program's tray tip. Another program's tips are left alone.
BOOL CALLBACK PopTipWindow(HWND w, LPARAM lp)
{
    const TipsToPop* pop = reinterpret_cast<const TipsToPop*>(lp);
    char name[32] = {};
    if (!::IsWindowVisible(w) || !::GetClassNameA(w, name, sizeof name) || lstrcmpiA(name, TOOLTIPS_CLASSA))
        return TRUE;
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    bool ours = process == pop->process;
    if (!ours && pop->tip != nullptr && *pop->tip) {
        // A tip window's text is the tip it shows; a program that does not answer is skipped.
        char text[CTrayIcon::tipLength + 2] = {};
        // The buffer has room for one character more than a tip of tipLength, so a longer text
        // that begins with the tray's tip does not compare equal after being cut.
        DWORD_PTR copied = 0;
        if (::SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 200, &copied))
            ours = lstrcmpA(text, pop->tip) == 0;
    }
    if (ours)
        ::PostMessageA(w, TTM_POP, 0, 0);
    return TRUE;
}

}  // namespace

// The tray's tip stays over the menu unless it is taken down: the tip windows showing now
// that are this program's, or the shell's showing the tray icon's tip (under the cursor that
// clicked the icon), are told to pop.
void CStatusDlg::DismissTips(const char* trayTip)
{
    TipsToPop pop = {::GetCurrentProcessId(), trayTip};
    ::EnumWindows(PopTipWindow, (LPARAM)&pop);
}

// wParam carries the icon's id and lParam the mouse message. The launch count is read from the
// configuration here, because a double click can come before any menu was built.
LRESULT CStatusDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != trayIconId)
        return 0;
    if (lParam == WM_LBUTTONDBLCLK) {
        if (Private(kSteward, "LaunchCount", 0) > 0)
            RunLaunchEntry(-1);
    } else if (lParam == WM_RBUTTONUP) {
        ShowTrayMenu();
    }
    return 1;
}

void CStatusDlg::ShowError(UINT textId, const char* argument, UINT captionId)
{
    CAnsiString text;
    if (argument)
        text.Format(textId, argument);
    else
        text = CResString(textId);
    ::MessageBoxA(m_hWnd, text, CResString(captionId), MB_OK | MB_ICONEXCLAMATION);
}

// n = -1: entry 00 read now (the tray icon's double click).
void CStatusDlg::RunLaunchEntry(int n)
{
    CString name, file;
    if (n < 0) {
        ReadLaunchEntry(0, name, file);
    } else {
        if (size_t(n) >= m_launchFiles.size())
            return;
        name = m_launchNames[n];
        file = m_launchFiles[n];
    }
    if (file.IsEmpty())
        ShowError(IDS_COMMAND_FAILED, name, IDS_LOAD_ERROR_CAPTION);
    else
        RunLaunchFile(file);
}

void CStatusDlg::RunLaunchFile(const CString& file)
{
    // A text in quotes is a whole command line; any other text is the program's path.
    BOOL ok = !file.IsEmpty() && file[0] == '"' ? StewardStartProcess(nullptr, file) : StewardStartProcess(file, nullptr);
    if (!ok)
        ShowError(IDS_CANNOT_LOAD, file, IDS_LOAD_ERROR_CAPTION);
}

void CStatusDlg::RunConfigProgram(int stringId)
{
    CString program = m_engine.ConfigString(stringId);
    if (program.IsEmpty())
        ShowError(IDS_CONFIG_MISSING, nullptr, IDS_LOAD_ERROR_CAPTION);
    else if (!StewardStartProcess(program, nullptr))
        ShowError(IDS_CANNOT_LOAD, program, IDS_LOAD_ERROR_CAPTION);
}

void CStatusDlg::ToggleOption(int id)
{
    SetConfigOption(id, GetConfigOption(id, 0) ? 0 : 1, 0);
    UpdateConfig();
    FaxUpdateStatus(2);
}

BOOL CStatusDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    // Menu choices arrive with lParam 0 and button clicks with code 0 in the high word; other
    // control notifications go to the base class. With 3 launch entries inserted, only
    // ID_LAUNCH_FIRST to ID_LAUNCH_FIRST + 2 start one.
    if (lParam == 0 || HIWORD(wParam) == 0) {
        if (id >= ID_LAUNCH_FIRST && id < ID_LAUNCH_FIRST + UINT(m_launchInserted) && lParam == 0) {
            RunLaunchEntry(int(id - ID_LAUNCH_FIRST));
            return TRUE;
        }
        switch (id) {
        case ID_TRAY_STATUS:
            ShowWindow(SW_SHOW);
            SetForegroundWindow();
            return TRUE;
        case ID_TRAY_ANSWER_NOW:
            if (ConnectEngine())
                FaxTaskReceive();
            return TRUE;
        case ID_TRAY_HANGUP:
            OnHangup();
            return TRUE;
        case ID_TRAY_AUTO_ANSWER:
            ToggleOption(CFG_AUTO_ANSWER);
            return TRUE;
        case ID_TRAY_WORK_OFFLINE:
            ToggleOption(CFG_WORK_OFFLINE);
            return TRUE;
        case ID_TRAY_RESET_MODEM:
            FapiWriteProfile(0, 4, nullptr);
            return TRUE;
        case ID_TRAY_CONFIG_PROGRAM:
            RunConfigProgram(CFGSTR_CONFIG_PROGRAM);
            return TRUE;
        case ID_TRAY_MAILBOXES:
            RunConfigProgram(CFGSTR_MAILBOX_PROGRAM);
            return TRUE;
        case ID_TRAY_ABOUT:
            CAboutDlg::Show();
            return TRUE;
        case ID_TRAY_EXIT:
            CloseSteward(TRUE);
            return TRUE;
        case ID_QUIET_CLOSE:
            CloseSteward(FALSE);
            return TRUE;
        case ID_TOGGLE_CONNECTION:
            if (m_link.IsConnected())
                DisconnectEngine();
            else
                ConnectEngine();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CStatusDlg::OnHangup()
{
    // UpdateStatus disables the hang-up button once no task is active, and a disabled button that
    // keeps the focus leaves the keyboard without a target. Focus and default therefore move to
    // OK.
    FaxTaskAbort();
    SetDefID(IDOK);
    GotoDlgCtrl(GetDlgItem(IDOK));
}

void CStatusDlg::OnDetails() { ToggleDetails(); }

void CStatusDlg::ToggleDetails()
{
    // Both heights are measured from the window's top on the screen. Collapsed, the window ends 2
    // pixels above the separator's bottom: top 100 and bottom 300 give 198. Expanded, it reaches
    // below the last field by that field's own height: a field from 400 to 416 gives 832 - 400 -
    // 100 = 332, which is 316 + 16.
    m_bDetails = !m_bDetails;
    CRect window, edge;
    GetWindowRect(&window);
    int height;
    if (!m_bDetails) {
        SetDlgItemText(IDC_DETAILS, CResString(IDS_DETAILS));
        GetDlgItem(IDC_SEPARATOR)->GetWindowRect(&edge);
        height = edge.bottom - window.top - 2;
    } else {
        SetDlgItemText(IDC_DETAILS, CResString(IDS_NO_DETAILS));
        GetDlgItem(IDC_CONNECT_TIME)->GetWindowRect(&edge);
        height = 2 * edge.bottom - edge.top - window.top;
    }
    SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CStatusDlg::RestorePlacement()
{
    CRect window;
    GetWindowRect(&window);
    // The coordinates are stored as DWORD, and the cast back to int restores a negative one: -5 is
    // saved as 4294967291 and read as -5.
    int x = int(Private(kPosition, "XOrigin", DWORD(window.left)));
    int y = int(Private(kPosition, "YOrigin", DWORD(window.top)));
    // Only the title bar's strip is tested, since the user needs it to drag the window. With x =
    // 5000 on a screen 1920 wide the two do not meet, and the window stays where it was created.
    CRect strip(x, y, x + window.Width(), y + ::GetSystemMetrics(SM_CYCAPTION));
    CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    CRect meet;
    if (meet.IntersectRect(&strip, &screen))
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CListCtrl* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    // Without a saved width (none, or 0) the modem column holds the modem's whole name.
    int modem = int(Private(kWidths, "00", 0) & 0xFFFF);
    if (modem == 0) {
        // A name 100 pixels wide gives 114; one of 40 gives 54, which is raised to 80.
        modem = list->GetStringWidth(m_engine.ConfigString(CFGSTR_MODEM_NAME)) + 14;
        if (modem < 80)
            modem = 80;
    }
    list->SetColumnWidth(0, modem);
    list->SetColumnWidth(1, int(Private(kWidths, "01", 245) & 0xFFFF));
    m_bDetails = Private(kWindow, "Detail", 0) == 1;
}

void CStatusDlg::SavePlacement()
{
    WINDOWPLACEMENT wp;
    memset(&wp, 0, sizeof wp);
    wp.length = sizeof wp;
    // rcNormalPosition is the restored position, so a minimized window does not save the place of
    // its icon.
    GetWindowPlacement(&wp);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "XOrigin", DWORD(wp.rcNormalPosition.left));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "YOrigin", DWORD(wp.rcNormalPosition.top));
    CListCtrl* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidths, "00", DWORD(list->GetColumnWidth(0)));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidths, "01", DWORD(list->GetColumnWidth(1)));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWindow, "Detail", m_bDetails ? 1 : 0);
}

void CStatusDlg::HideAndActivateNext()
{
    ShowWindow(SW_HIDE);
    // One of these style bits is enough. The walk goes down from the top of the Z order, so the
    // first framed window that is visible, not minimized and not a tool window comes to the front.
    const DWORD framed = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (w == m_hWnd || !::IsWindowVisible(w) || ::IsIconic(w))
            continue;
        if (::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)
            continue;
        if (!(::GetWindowLongA(w, GWL_STYLE) & framed))
            continue;
        ::SetForegroundWindow(w);
        break;
    }
}

// Enter, Esc and the close box only hide the window, while the timer and the tray icon go on
// working. The base versions call EndDialog, which does not suit a modeless dialog.
void CStatusDlg::OnOK() { HideAndActivateNext(); }
void CStatusDlg::OnCancel() { HideAndActivateNext(); }

void CStatusDlg::CloseSteward(BOOL ask)
{
    if (ask && ::MessageBoxA(m_hWnd, CResString(IDS_CLOSE_CONFIRM), CResString(IDS_CLOSE_CAPTION),
                             MB_YESNO | MB_ICONSTOP) != IDYES)
        return;
    // The placement must be saved while the window and its list still exist. DestroyWindow goes
    // last: it runs OnDestroy and then PostNcDestroy, which deletes this object, so nothing may
    // use a member after it.
    SavePlacement();
    m_shutdown.DestroyWindow();
    DestroyWindow();
}

void CStatusDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so 0x0013 and 0x0010 count as the
    // same command here. ID_SYS_ABOUT must have those bits clear to match.
    if ((id & 0xFFF0) == ID_SYS_ABOUT)
        CAboutDlg::Show();
    else
        CDialog::OnSysCommand(id, lParam);
}

void CStatusDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIcon(dc.m_hDC, (rc.Width() - cx + 1) / 2, (rc.Height() - cy + 1) / 2, m_hBigIcon);
    } else {
        CDialog::OnPaint();
    }
}

LRESULT CStatusDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hBigIcon); }

void CStatusDlg::OnWinIniChange(LPCTSTR section)
{
    CDialog::OnWinIniChange(section);
    if (section && lstrcmpiA(section, "intl") == 0) {
        m_locale.Initialize();
        FaxUpdateStatus(2);
    }
}

// The session ends: the steward closes as a quiet close does, so its place is kept and the
// engine is closed.
void CStatusDlg::OnEndSession(BOOL ending)
{
    if (ending)
        CloseSteward(FALSE);
}

void CStatusDlg::OnDestroy()
{
    if (m_tickTimer)
        KillTimer(m_tickTimer);
    m_tickTimer = 0;
    if (m_watcher.IsBlinking())
        KillTimer(m_watcher.GetTimerId());
    m_link.CloseNow();
    if (!m_bNoIcon)
        m_tray.Remove();
    ::WinHelpA(m_hWnd, nullptr, HELP_QUIT, 0);
    // The property is removed before its memory is freed, so that the window does not name a freed
    // block.
    RemoveProp(PropertyName());
    if (m_hProperty)
        ::GlobalFree(m_hProperty);
    m_hProperty = nullptr;
    if (m_shutdown.m_hWnd)
        m_shutdown.DestroyWindow();
    CDialog::OnDestroy();
}

void CStatusDlg::PostNcDestroy() { delete this; }
