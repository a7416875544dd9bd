// Drives windows from a thread of its own: a script of steps, each tried again every few
// milliseconds until it reports done, while the test's thread is inside a call that waits
// (a conversion's wait, a turn of the fax printer). Such a wait works only its job window's
// input and dispatches no timers of its thread, so a thread timer's script would never run
// inside it; from here a step finds the windows of the process and of other programs, and
// clicks and posts as another program would (vltest::Click sends: the waiting thread answers
// it). A step that is not done within its time fails the test and stops the script.
//
//   vltest::DriverThread cancel({[&] {
//       HWND status = vltest::FindTopWindow("Preparazione del fax");
//       if (status == nullptr) return false;
//       vltest::Click(status, IDCANCEL);
//       return true;
//   }});
//   TransSubmitTask(t, NULL);
//
// The destructor stops the script and waits for the thread while answering what the thread
// sends to this thread's windows, so a step halfway through a click cannot hang the test.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace vltest {

class DriverThread {
public:
    typedef std::function<bool()> Step;
    // A step with no end: tried until the script is stopped (answering a program's dialog
    // whenever it shows); its script is made with the time limit INFINITE.
    static Step Always(std::function<void()> action)
    {
        return [action = std::move(action)] {
            action();
            return false;
        };
    }

    explicit DriverThread(std::vector<Step> steps, DWORD stepTimeoutMs = 60000, DWORD everyMs = 40)
        : steps_(std::move(steps)), timeout_(stepTimeoutMs), every_(everyMs),
          owner_(GetCurrentThreadId()), thread_([this] { Run(); })
    {
    }
    ~DriverThread()
    {
        Stop();
        if (!failure_.empty())
            ADD_FAILURE() << failure_;
    }
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    // Ends the script (the step under way finishes first) and waits for the thread.
    void Stop()
    {
        stop_ = true;
        if (!thread_.joinable())
            return;
        HANDLE handle = (HANDLE)thread_.native_handle();
        while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers the sent ones
        }
        thread_.join();
    }

    // Every step has reported done.
    bool Done() const { return done_; }
    // The thread the script was made on (a step posts WM_QUIT there to end its wait).
    DWORD Owner() const { return owner_; }

private:
    void Run()
    {
        size_t next = 0;
        DWORD started = GetTickCount();
        while (!stop_ && next < steps_.size()) {
            if (steps_[next]()) {
                ++next;
                started = GetTickCount();
                continue;
            }
            if (GetTickCount() - started > timeout_) {
                failure_ = "step " + std::to_string(next + 1) + " of the driver thread did not complete";
                return;
            }
            Sleep(every_);
        }
        done_ = next >= steps_.size();
    }

    std::vector<Step> steps_;
    DWORD timeout_, every_;
    DWORD owner_;
    std::atomic<bool> stop_{false}, done_{false};
    std::string failure_;  // written by the thread, read after it has ended
    std::thread thread_;
};

}  // namespace vltest
