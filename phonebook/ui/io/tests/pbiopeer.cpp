// The second process of the clipboard tests: it copies a phone book's entries and serves
// them until told to stop, or pastes what the clipboard holds into a phone book.
//
//   pbiopeer copy BOOK COPIED-EVENT DONE-EVENT   copy every entry; set COPIED-EVENT; serve the
//                                                clipboard until DONE-EVENT is set
//   pbiopeer paste BOOK                          paste into BOOK (saved); exit code: entries
//   pbiopeer show BOOK about|print|printing      shows that window for 20 seconds (to look at)
#include <windows.h>

#include <string>

#include "pbiohost.h"
#include "pbiores.h"
#include <printjob.h>

namespace {

BOOL CALLBACK CancelWindow(HWND wnd, LPARAM)
{
    PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void CALLBACK CloseAll(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), &CancelWindow, 0);
    PostQuitMessage(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return -1;
    const std::string command = argv[1];
    CTestPhoneBookHost host;
    if (!host.Open(argv[2]))
        return -2;
    if (command == "copy" && argc >= 5) {
        host.SelectAll();
        host.Exchange().OnCopy();
        HANDLE copied = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
        HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
        if (copied == NULL || done == NULL)
            return -3;
        SetEvent(copied);
        // The other process's paste asks this window to render the data.
        const DWORD until = GetTickCount() + 60000;
        while (GetTickCount() < until) {
            if (MsgWaitForMultipleObjects(1, &done, FALSE, 500, QS_ALLINPUT) == WAIT_OBJECT_0)
                break;
            MSG msg;
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        return 0;
    }
    if (command == "show" && argc >= 4) {
        const std::string what = argv[3];
        // Every window of this thread is cancelled after a while.
        SetTimer(NULL, 0, 20000, &CloseAll);
        host.AddEntry("Ann", "Lee", "555-0100");
        host.SelectAll();
        if (what == "about")
            host.Exchange().OnAbout();
        else if (what == "print")
            host.Exchange().OnPrint();
        else if (what == "printing") {
            CJobStatusDialog status(IDD_PBK_PRINTING, &host);
            status.ShowStatusText(IDC_PBK_PROGRESS, "Phonebook records (12 of 250) to");
            status.ShowStatusText(IDC_PBK_PRINTER, "Vellora Test Printer on /work/build/printer/output.ps");
            MSG msg;
            while (GetMessageA(&msg, NULL, 0, 0) > 0) {
                if (!IsDialogMessageA(status.m_hWnd, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
            status.DestroyWindow();
        }
        return 0;
    }
    if (command == "paste") {
        host.Exchange().OnPaste();
        return (int)host.Entries().size();
    }
    return -1;
}
