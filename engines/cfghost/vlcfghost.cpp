// vlcfghost: the host program of the configuration sheet. Started without a command line
// (as the main window's Configuration button starts the program of string 10801) it shows
// the sheet as a property sheet of its own; "/wizard" shows it as a wizard. Its exit code is
// the sheet's result.
//
// One configuration sheet is open at a time: a host started while another host's sheet is
// open brings that sheet to the front (the user pressed Configuration again to find it) and
// ends with IDCANCEL, as two sheets over the same settings would each write back what the
// other changed.
#include <afxwin.h>
#include <commctrl.h>

#include <string.h>

#include "prodids.h"
#include "vlpcfg.h"
#include "vlpcui.h"

namespace {

const char kCaption[] = "Vellora Liaison";

// The mark the configuration sheet carries while it is open.
CString SheetPropertyName() { return "ConfigUIProperty" + GetProductString(PROD_IDENTITY_CODE); }

struct FindMarked {
    CString property;
    HWND found = NULL;
};

BOOL CALLBACK FindMarkedProc(HWND window, LPARAM lParam)
{
    FindMarked* find = reinterpret_cast<FindMarked*>(lParam);
    if (::GetPropA(window, find->property) == NULL)
        return TRUE;
    find->found = window;
    return FALSE;
}

// The open configuration sheet of any process; null when none is open.
HWND FindOpenSheet()
{
    FindMarked find;
    find.property = SheetPropertyName();
    ::EnumWindows(FindMarkedProc, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// The sheet in front with the keyboard, or the dialog it has open over it.
void BringForward(HWND sheet)
{
    if (::IsIconic(sheet))
        ::ShowWindow(sheet, SW_RESTORE);
    HWND popup = ::GetLastActivePopup(sheet);
    ::SetForegroundWindow(popup != NULL && ::IsWindowVisible(popup) ? popup : sheet);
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
        // Held from before the sheet is made until it has gone: of two hosts started together
        // the second waits until the first one's sheet is open (and brings it forward) or the
        // first host has ended (and then shows its own).
        const CString lockName = "VelloraConfigurationHost." + GetProductString(PROD_IDENTITY_CODE);
        HANDLE lock = ::CreateMutexA(NULL, FALSE, lockName);
        BOOL owned = FALSE;
        HWND open = NULL;
        while (lock != NULL && !owned && open == NULL) {
            const DWORD wait = ::WaitForSingleObject(lock, 100);
            if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)
                owned = TRUE;
            else if (wait != WAIT_TIMEOUT)
                break;  // the lock cannot be had: the sheet opens without it
            else
                open = FindOpenSheet();
        }
        // A sheet that a program opened without a host counts as well.
        if (open == NULL)
            open = FindOpenSheet();
        if (open != NULL) {
            BringForward(open);
            m_nResult = IDCANCEL;
        } else {
            // The sheet has no owner: a window of the host that the user never sees would
            // give it no place on the taskbar, and a sheet another window has covered could
            // then not be found again. Without a saved place it opens centred on the screen.
            m_nResult = ConfigureProgram(kCaption, NULL, wizard);
        }
        if (owned)
            ::ReleaseMutex(lock);
        if (lock != NULL)
            ::CloseHandle(lock);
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
