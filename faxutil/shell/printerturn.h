// The fax printer's turn: one print job on the fax printer at a time on this machine.
//
// The spooler numbers each process's jobs on its own, so two processes that print onto the fax
// printer at the same moment spool under the same job and the second one's job cannot start;
// the print-to-file handshake is one per machine as well. A print onto the fax printer (a
// conversion document from its opening to its close) and a submission's build (its
// conversions, cover pages and header pages) therefore take the turn first. The turn belongs
// to the thread that took it and can be taken again by it (a print inside a build).
//
// The wait keeps the thread's windows alive: it pumps the thread's messages, and it gives up
// when the job window's user cancels or the program is asked to end (the quit message is
// posted again for the program's own loop).
#pragma once

#include <windows.h>

#include "printjob.h"

class CFaxPrinterTurn
{
public:
    explicit CFaxPrinterTurn(HWND jobWnd = NULL)
    {
        m_mutex = CreateMutexA(NULL, FALSE, "VelloraFaxPrinterTurn");
        if (m_mutex == NULL)
            return;
        for (;;) {
            const DWORD r = MsgWaitForMultipleObjects(1, &m_mutex, FALSE, 250, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) {
                m_held = true;   // a holder that died left it: the turn is ours now
                return;
            }
            if (r == WAIT_FAILED)
                return;
            MSG msg;
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    PostQuitMessage((int)msg.wParam);
                    return;
                }
                if (jobWnd == NULL || !IsWindow(jobWnd) || !IsDialogMessageA(jobWnd, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
            if (jobWnd != NULL && IsWindow(jobWnd) && SendMessageA(jobWnd, g_nJobStatusIsCancelledMsg, 0, 0))
                return;
        }
    }
    ~CFaxPrinterTurn()
    {
        if (m_held)
            ReleaseMutex(m_mutex);
        if (m_mutex != NULL)
            CloseHandle(m_mutex);
    }
    // False when the wait was given up (cancelled, the program ending) or the turn could not
    // be had at all.
    bool Held() const { return m_held; }

    CFaxPrinterTurn(const CFaxPrinterTurn&) = delete;
    CFaxPrinterTurn& operator=(const CFaxPrinterTurn&) = delete;

private:
    HANDLE m_mutex = NULL;
    bool m_held = false;
};
