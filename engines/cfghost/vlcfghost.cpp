// vlcfghost: the host program of the configuration sheet. Started without a command line
// (as the main window's Configuration button starts the program of string 10801) it shows
// the sheet as a property sheet over a window of its own; "/wizard" shows it as a wizard.
// Its exit code is the sheet's result.
#include <afxwin.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <string.h>

#include "vlpcui.h"

namespace {

const char kCaption[] = "Vellora Liaison";

// The window the user opened the sheet from: the window in front when the host starts, when
// it belongs to the program that started the host (the main window's Configuration button)
// and is a framed window of its own (not a tool window such as the one a tray menu opens
// over). Null otherwise (started from elsewhere).
HWND OpenerWindow()
{
    HWND front = ::GetForegroundWindow();
    if (front == NULL || !::IsWindowVisible(front) || (::GetWindowLongA(front, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ||
        !(::GetWindowLongA(front, GWL_STYLE) & WS_CAPTION))
        return NULL;
    DWORD starter = 0;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32 entry;
        memset(&entry, 0, sizeof entry);
        entry.dwSize = sizeof entry;
        for (BOOL ok = ::Process32First(snap, &entry); ok; ok = ::Process32Next(snap, &entry))
            if (entry.th32ProcessID == ::GetCurrentProcessId()) {
                starter = entry.th32ParentProcessID;
                break;
            }
        ::CloseHandle(snap);
    }
    DWORD owner = 0;
    ::GetWindowThreadProcessId(front, &owner);
    return starter != 0 && owner == starter ? front : NULL;
}

// While the sheet runs, a top-level window the host's hidden window would own (the sheet, or
// a message box before it) is owned by the opener instead: the opener's click then cannot put
// the sheet behind it, as it cannot a dialog of its own. The host's window stays the modal
// parent, so that the opener, a window of another program, is never disabled.
HWND g_hostWindow = NULL;
HWND g_opener = NULL;
HHOOK g_createHook = NULL;

LRESULT CALLBACK OwnByOpener(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && g_opener != NULL) {
        CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (cs->hwndParent == g_hostWindow && !(cs->style & WS_CHILD) && ::IsWindow(g_opener))
            ::SetWindowLongPtrA(reinterpret_cast<HWND>(wParam), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(g_opener));
    }
    return ::CallNextHookEx(g_createHook, code, wParam, lParam);
}

class CConfigHostApp : public CWinApp
{
public:
    CConfigHostApp() : CWinApp("vlcfghost") {}

    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        ::InitCommonControls();
        const BOOL wizard = m_lpCmdLine != NULL && _strnicmp(m_lpCmdLine, "/wizard", 7) == 0;
        // The sheet's parent: a window of the host that stays hidden, over the window the
        // sheet was opened from or else in the middle of the screen, so that a sheet without a
        // saved place opens centred on it.
        HWND opener = OpenerWindow();
        CRect place(0, 0, 400, 300);
        if (opener != NULL)
            ::GetWindowRect(opener, &place);
        else
            place.OffsetRect((::GetSystemMetrics(SM_CXSCREEN) - place.Width()) / 2,
                             (::GetSystemMetrics(SM_CYSCREEN) - place.Height()) / 2);
        CWnd host;
        host.CreateEx(0, AfxRegisterWndClass(0), kCaption, WS_OVERLAPPEDWINDOW, place.left, place.top, place.Width(),
                      place.Height(), NULL, NULL);
        if (opener != NULL && host.m_hWnd != NULL) {
            g_hostWindow = host.m_hWnd;
            g_opener = opener;
            g_createHook = ::SetWindowsHookExA(WH_CBT, OwnByOpener, NULL, ::GetCurrentThreadId());
        }
        m_nResult = ConfigureProgram(kCaption, host.m_hWnd != NULL ? &host : NULL, wizard);
        if (g_createHook != NULL)
            ::UnhookWindowsHookEx(g_createHook);
        g_createHook = NULL;
        if (host.m_hWnd != NULL)
            host.DestroyWindow();
        return FALSE;
    }

    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return m_nResult;
    }

private:
    int m_nResult = -1;
};

CConfigHostApp theApp;

}  // namespace
