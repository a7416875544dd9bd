// vlstwd_shots DIR: pictures of the line steward's windows for a person to look at: the
// status window idle, ringing, sending and receiving, the tray menu, the About box and the
// splash, as BMP files in DIR (tools/screenshot's way of capturing, on a scripted engine).
#include <afxwin.h>

#include <guitest.h>
#include <stdwinapp.h>

#include "about.h"
#include "fakeengine.h"
#include "resource.h"
#include "statusdlg.h"

// Takes one status dialog through a series of scripted engine states and captures it in them. main
// fills the fake engine's fields, bumps a counter, calls Tick so that the dialog picks them up,
// and hands the window to Shot. The dialog keeps working from the engine passed by pointer, so
// that local of main has to outlive it. The tray menu is captured from a timer, because main is
// held inside ShowTrayMenu while the menu is open.
class CShotApp : public CStdWinApp
{
public:
    CShotApp() : CStdWinApp("LineSteward pictures") {}
};
CShotApp theShotApp;

static std::string g_dir;
static HWND g_menuOwner;

// Messages are pumped before and after the forced repaint, for 300 and 200 ms, so that pending
// layout and painting can finish before the capture. The name is appended directly, so g_dir must
// already end in a backslash.
static void Shot(HWND w, const char* name)
{
    vltest::PumpFor(300);
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    vltest::PumpFor(200);
    vltest::CaptureWindow(w, (g_dir + name + ".bmp").c_str());
}

// Called from the menu's own message loop. Until a visible window of the menu class #32768 exists
// it returns with the timer still running, and the next tick tries again. Once the picture is
// taken, ending the menu lets ShowTrayMenu return.
static void CALLBACK MenuShot(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu || !::IsWindowVisible(menu))
        return;
    ::KillTimer(nullptr, id);
    ::RedrawWindow(menu, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    vltest::CaptureWindow(menu, (g_dir + "traymenu.bmp").c_str());
    ::EndMenu();
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    g_dir = argv[1];
    if (g_dir.back() != '\\')
        g_dir += '\\';
    static char cmdLine[] = "";
    // A console program with its own main has to start MFC itself before it makes MFC windows.
    AfxWinInit(::GetModuleHandle(NULL), NULL, cmdLine, SW_SHOWNORMAL);
    vltest::WaitForDesktop();

    CFakeEngine e;
    e.strings[CFGSTR_MODEM_NAME] = "Vellora 33.6 Voice Modem";
    e.options[CFG_VOICE_FEATURES] = 1;
    e.options[CFG_AUTO_ANSWER] = 1;
    e.received.resize(3);
    e.received[2].Kind = FAPI_KIND_VOICE;
    e.Bump(FAPI_COUNTER_RECEIVED);
    CStatusDlg* dlg = new CStatusDlg(FALSE, &e);
    if (!dlg->CreateStatus())
        return 1;
    HWND w = dlg->m_hWnd;
    // The high word is the notification code and the low word the control's id, as a real click
    // sends them. The same message toggles the details back before the collapsed picture.
    dlg->SendMessage(WM_COMMAND, IDC_DETAILS | (BN_CLICKED << 16), (LPARAM)::GetDlgItem(w, IDC_DETAILS));
    dlg->SendMessage(WM_COMMAND, ID_TRAY_STATUS);
    ::SetWindowPos(w, nullptr, 80, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg->Tick();
    Shot(w, "status-idle");

    e.status.Activity = FAPI_ACT_RINGING;
    e.status.RingLine = 2;
    PutText(e.status.CallerName, "SMITH");
    PutText(e.status.CallerNumber, "555-0199");
    e.Bump(FAPI_COUNTER_STATUS);
    dlg->Tick();
    Shot(w, "status-ringing");

    // Starting from an empty status keeps the ringing caller's name and number out of this
    // picture.
    e.status = FAPI_STATUS{};
    e.status.Activity = FAPI_ACT_PAGE;
    e.status.LineState = FAPI_LINE_SENDING;
    PutText(e.status.RemoteId, "1010 555");
    PutText(e.status.FirstName, "Anna");
    PutText(e.status.LastName, "Berg");
    PutText(e.status.DialedNumber, "555-0101");
    e.status.CurrentPage = 2;
    e.status.TotalPages = 3;
    e.status.SpeedCode = 5;
    e.status.Ecm = 1;
    e.status.PageProgress = 60;
    e.status.ConnectTime = 75;
    e.Bump(FAPI_COUNTER_STATUS);
    dlg->Tick();
    Shot(w, "status-sending");

    e.status = FAPI_STATUS{};
    e.status.Activity = FAPI_ACT_PAGE;
    e.status.LineState = FAPI_LINE_RECEIVING;
    PutText(e.status.CurrentFile, "C:\\SPOOL\\RX000004.002");
    e.status.SpeedCode = 3;
    e.status.PageProgress = 25;
    e.status.ConnectTime = 41;
    e.Bump(FAPI_COUNTER_STATUS);
    dlg->Tick();
    Shot(w, "status-receiving");

    dlg->SendMessage(WM_COMMAND, IDC_DETAILS | (BN_CLICKED << 16), (LPARAM)::GetDlgItem(w, IDC_DETAILS));
    Shot(w, "status-collapsed");

    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward", "LaunchCount", 1);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "Name", "&Notepad");
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "LineSteward\\Launch00", "File", "notepad.exe");
    e.status = FAPI_STATUS{};
    ::SetCursorPos(300, 120);
    ::SetTimer(nullptr, 0, 100, MenuShot);
    // Does not return until the menu closes, so the timer that closes it has to be set first.
    dlg->ShowTrayMenu();
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "LineSteward", "LaunchCount", 0);

    CAboutDlg about;
    about.Create(IDD_ABOUT, nullptr);
    about.ShowWindow(SW_SHOW);
    Shot(about.m_hWnd, "about");
    about.DestroyWindow();

    CSplashDlg::SetProductLibrary(nullptr);   // the product library's own pictures
    CSplashDlg::ShowSplash(TRUE);
    if (CSplashDlg* splash = CSplashDlg::Current())
        Shot(splash->m_hWnd, "splash");

    dlg->DestroyWindow();
    return 0;
}
