// The fax printer's turn: one print job on the fax printer at a time on this machine.
//
// The spooler numbers each process's jobs on its own, so two processes that print onto the fax
// printer at the same moment spool under the same job and the second one's job cannot start;
// the print-to-file handshake is one per machine as well. A print onto the fax printer (a
// conversion document from its opening to its close) and a submission's build (its
// conversions, cover pages and header pages) therefore take the turn first. The turn belongs
// to the thread that took it and can be taken again by it (a print inside a build).
//
// The wait is the framework's pumping wait (afxwait.h): the thread's windows are painted and
// the job window's Cancel works, while the caller's timers and commands wait until the turn
// has been had or given up. Three outcomes: Held(); Cancelled() (the job window's user
// cancelled or closed it, or the program is ending: the quit message is posted again), which
// the caller ends quietly; and neither, the turn could not be had (another print did not end
// within the time limit, or the wait failed), which the caller reports as an error.
#pragma once

#include <windows.h>

#include <afxwait.h>

#include "printjob.h"

class CFaxPrinterTurn
{
public:
    // Another program's whole print onto the fax printer (a long document's conversion
    // included) fits well within this.
    enum { defaultTimeLimit = 5 * 60 * 1000 };

    explicit CFaxPrinterTurn(HWND jobWnd = NULL, DWORD timeLimit = defaultTimeLimit)
    {
        m_mutex = CreateMutexA(NULL, FALSE, "VelloraFaxPrinterTurn");
        if (m_mutex == NULL)
            return;   // failed: neither held nor cancelled
        CPumpingWait wait(jobWnd);
        if (jobWnd != NULL)
            wait.SetCancelCheck([jobWnd] {
                return SendMessageA(jobWnd, g_nJobStatusIsCancelledMsg, 0, 0) != 0;
            });
        // A holder that died left the mutex abandoned: the turn is ours now.
        m_result = wait.WaitFor(m_mutex, timeLimit);
        m_held = m_result == CPumpingWait::done;
    }
    ~CFaxPrinterTurn()
    {
        if (m_held)
            ReleaseMutex(m_mutex);
        if (m_mutex != NULL)
            CloseHandle(m_mutex);
    }
    bool Held() const { return m_held; }
    // The user cancelled the wait or the program is ending; false when the turn was had or
    // could not be had.
    bool Cancelled() const { return m_result == CPumpingWait::cancelled || m_result == CPumpingWait::quit; }
    CPumpingWait::Result Result() const { return m_result; }

    CFaxPrinterTurn(const CFaxPrinterTurn&) = delete;
    CFaxPrinterTurn& operator=(const CFaxPrinterTurn&) = delete;

private:
    HANDLE m_mutex = NULL;
    bool m_held = false;
    CPumpingWait::Result m_result = CPumpingWait::failed;
};
