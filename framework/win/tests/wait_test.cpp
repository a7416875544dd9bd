// The pumping wait: painting and the job window's Cancel work during a wait, the caller's
// timer is not re-entered, posted messages come after the wait in their order, a quit ends
// it and is passed on, and every way of ending is told apart.
#include "afxwait.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A plain window that counts its paints, records the commands it gets, sets a flag on its
// Cancel button and runs a handler for its timer.
struct WindowLog {
  int paints = 0;
  // Tests that need no signal leave this NULL, and the paint handler then skips SetEvent.
  HANDLE painted = NULL;  // set at each paint
  bool cancelled = false;
  std::vector<WPARAM> commands;
  // The handler runs inside the dispatch of WM_TIMER, so a wait started in it is nested in the
  // window procedure, as in a real caller.
  std::function<void()> onTimer;
};

LRESULT CALLBACK LogWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer is stored only after CreateWindow returns, so the messages sent during creation
  // find NULL and take the default path.
  WindowLog* log = (WindowLog*)::GetWindowLongPtr(hWnd, GWLP_USERDATA);
  if (log != NULL) {
    switch (message) {
      case WM_PAINT: {
        // BeginPaint validates the update region. Without it WM_PAINT would be generated again and
        // again, and Drain would never find the queue empty.
        PAINTSTRUCT ps;
        ::BeginPaint(hWnd, &ps);
        ::EndPaint(hWnd, &ps);
        ++log->paints;
        if (log->painted != NULL) ::SetEvent(log->painted);
        return 0;
      }
      case WM_COMMAND:
        // A button's notification carries the button's handle in lParam, while the tests post
        // their commands with 0. IDCANCEL is 2, so the posted command 2 of the ordering test is
        // recorded as a command and not taken for a click.
        if (LOWORD(wParam) == IDCANCEL && lParam != 0)
          log->cancelled = true;
        else
          log->commands.push_back(wParam);
        return 0;
      case WM_TIMER:
        if (log->onTimer) log->onTimer();
        return 0;
    }
  }
  // WM_CLOSE ends up here too, and the default handling destroys the window; the closed job window
  // test depends on that.
  return ::DefWindowProc(hWnd, message, wParam, lParam);
}

// The log has to outlive the window, because messages sent during destruction still reach it. The
// tests therefore declare the WindowLog first.
class LogWindow {
 public:
  explicit LogWindow(WindowLog* log, bool withCancel = false) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = LogWndProc;
    wc.hInstance = ::GetModuleHandle(NULL);
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    // Every instance registers this name again. Once the class exists the call fails, and
    // CreateWindow uses the class already registered.
    wc.lpszClassName = "VlWaitTestWindow";
    ::RegisterClassA(&wc);
    m_hWnd = ::CreateWindowA(wc.lpszClassName, "wait", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 240, 120, NULL,
                             NULL, wc.hInstance, NULL);
    ::SetWindowLongPtr(m_hWnd, GWLP_USERDATA, (LONG_PTR)log);
    if (withCancel)
      m_hCancel = ::CreateWindowA("BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 80,
                                  24, m_hWnd, (HMENU)IDCANCEL, wc.hInstance, NULL);
    ::UpdateWindow(m_hWnd);
  }
  ~LogWindow() {
    // A test may have had the window closed already, so the handle is checked first.
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }
  HWND m_hWnd = NULL;
  HWND m_hCancel = NULL;
};

// Runs every message now queued.
void Drain(const std::function<void(const MSG&)>& seen = nullptr) {
  MSG msg;
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    // A thread message has no window and DispatchMessage drops it, so this callback is the only
    // place where it can be seen.
    if (seen) seen(msg);
    ::DispatchMessage(&msg);
  }
}

// A mutex held by a thread of its own until Release (or, with abandon, left by that thread
// ending without releasing it).
class HeldMutex {
 public:
  // Returns only when the other thread owns the mutex, so a test can start its wait at once and be
  // sure to find it taken.
  explicit HeldMutex(bool abandon = false) {
    m_hMutex = ::CreateMutex(NULL, FALSE, NULL);
    m_hRelease = ::CreateEvent(NULL, TRUE, FALSE, NULL);
    HANDLE hHeld = ::CreateEvent(NULL, TRUE, FALSE, NULL);
    m_thread = std::thread([this, hHeld, abandon] {
      ::WaitForSingleObject(m_hMutex, INFINITE);
      ::SetEvent(hHeld);
      // Ending the thread while it owns the mutex is what makes Windows mark the mutex as
      // abandoned.
      if (abandon) return;
      ::WaitForSingleObject(m_hRelease, INFINITE);
      ::ReleaseMutex(m_hMutex);
    });
    ::WaitForSingleObject(hHeld, INFINITE);
    ::CloseHandle(hHeld);
    // The mutex counts as abandoned only once its owner has ended, so the thread is joined before
    // the test can wait.
    if (abandon) m_thread.join();
  }
  ~HeldMutex() {
    ::SetEvent(m_hRelease);
    // The thread uses both handles until it ends, so it is joined before they are closed. In the
    // abandon case it was joined already and is no longer joinable.
    if (m_thread.joinable()) m_thread.join();
    ::CloseHandle(m_hRelease);
    ::CloseHandle(m_hMutex);
  }
  HANDLE m_hMutex;
  HANDLE m_hRelease;
  std::thread m_thread;
};

TEST(PumpingWait, HeldMutexKeepsTheJobWindowPaintedAndItsCancelWorking) {
  WindowLog log;
  log.painted = ::CreateEvent(NULL, FALSE, FALSE, NULL);
  LogWindow job(&log, true);
  Drain();
  HeldMutex held;

  // Another thread spoils the window during the wait, and once it has been painted again
  // clicks Cancel as the mouse would.
  bool paintedInWait = false;
  // The posted clicks go to the queue of the thread that created the button, the one blocked in
  // WaitFor. The button can react only if the wait dispatches them.
  std::thread user([&] {
    ::InvalidateRect(job.m_hWnd, NULL, TRUE);
    paintedInWait = ::WaitForSingleObject(log.painted, 60000) == WAIT_OBJECT_0;
    ::PostMessage(job.m_hCancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessage(job.m_hCancel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  });
  ::ResetEvent(log.painted);

  CPumpingWait wait(job.m_hWnd);
  // The flag is set by the window procedure and read here on the same thread, so it needs no lock.
  wait.SetCancelCheck([&] { return log.cancelled; });
  CPumpingWait::Result result = wait.WaitFor(held.m_hMutex, 120000);
  // The join also makes paintedInWait, written by the other thread, ready to be read.
  user.join();

  EXPECT_TRUE(paintedInWait);
  EXPECT_TRUE(log.cancelled);
  EXPECT_EQ(CPumpingWait::cancelled, result);
  EXPECT_FALSE(wait.ReportGaveUp());  // a cancel says nothing
  ::CloseHandle(log.painted);
}

LRESULT CALLBACK CountTimers(int code, WPARAM wParam, LPARAM lParam);
int g_timersTaken = 0;
LRESULT CALLBACK CountTimers(int code, WPARAM wParam, LPARAM lParam) {
  // The hook sees messages as they leave the queue, whether or not they are dispatched afterwards.
  // Only removals count, since a peek with PM_NOREMOVE would show the same message twice.
  if (code == HC_ACTION && wParam == PM_REMOVE && ((MSG*)lParam)->message == WM_TIMER) ++g_timersTaken;
  return ::CallNextHookEx(NULL, code, wParam, lParam);
}

TEST(PumpingWait, CallersTimerIsNotReenteredAndFiresAgainAfterTheWait) {
  WindowLog log;
  LogWindow wnd(&log);
  int depth = 0, deepest = 0, ticks = 0;
  // Starts as failed so that a tick handler that never ran its wait cannot pass for done.
  CPumpingWait::Result result = CPumpingWait::failed;
  // The first tick waits until the queue has produced several more of its timer messages.
  log.onTimer = [&] {
    ++ticks;
    // If the wait dispatched a timer message, the nested handler would raise depth to 2 and
    // deepest would keep that value.
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) {
      // The counter is global and already includes the tick being handled. With 1 taken so far,
      // the wait ends when it reaches 4.
      const int taken = g_timersTaken;
      result = CPumpingWait().WaitUntil(
          [&] { return g_timersTaken >= taken + 3 ? CPumpingWait::pollDone : CPumpingWait::pollAgain; }, 120000, 5);
    }
    --depth;
  };
  HHOOK hook = ::SetWindowsHookEx(WH_GETMESSAGE, CountTimers, NULL, ::GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  ::SetTimer(wnd.m_hWnd, 1, 10, NULL);
  MSG msg;
  while (ticks < 2 && ::GetMessage(&msg, NULL, 0, 0)) ::DispatchMessage(&msg);
  ::KillTimer(wnd.m_hWnd, 1);
  ::UnhookWindowsHookEx(hook);

  EXPECT_EQ(CPumpingWait::done, result);
  EXPECT_EQ(1, deepest);
  EXPECT_EQ(2, ticks);
}

TEST(PumpingWait, PostedMessagesComeAfterTheWaitInTheirOrder) {
  WindowLog log;
  LogWindow wnd(&log);
  Drain();
  const UINT kThreadMsg = WM_APP + 7;
  ::PostMessage(wnd.m_hWnd, WM_COMMAND, 1, 0);  // queued before the wait began
  int tries = 0;
  bool deliveredEarly = false;
  CPumpingWait::Result result = CPumpingWait().WaitUntil([&] {
    // The |= keeps a true from an earlier poll, so one early delivery is enough to fail the test.
    deliveredEarly |= !log.commands.empty();
    ++tries;
    if (tries == 1) ::PostMessage(wnd.m_hWnd, WM_COMMAND, 2, 0);
    if (tries == 2) {
      ::PostThreadMessage(::GetCurrentThreadId(), kThreadMsg, 3, 0);
      ::PostMessage(wnd.m_hWnd, WM_COMMAND, 4, 0);
    }
    // The last messages are posted at try 2, so tries 3 and 4 still check for early delivery with
    // everything queued.
    return tries == 4 ? CPumpingWait::pollDone : CPumpingWait::pollAgain;
  }, 120000, 1);
  EXPECT_EQ(CPumpingWait::done, result);
  EXPECT_FALSE(deliveredEarly);

  std::vector<WPARAM> order;
  Drain([&](const MSG& msg) {
    if (msg.message == kThreadMsg || msg.message == WM_COMMAND) order.push_back(msg.wParam);
  });
  EXPECT_EQ((std::vector<WPARAM>{1, 2, 3, 4}), order);
  // The thread message 3 appears in the order seen by Drain but never reaches a window, so it is
  // absent here.
  EXPECT_EQ((std::vector<WPARAM>{1, 2, 4}), log.commands);
}

TEST(PumpingWait, QuitEndsTheWaitAndIsPostedAgainAfterTheKeptMessages) {
  WindowLog log;
  LogWindow wnd(&log);
  Drain();
  HeldMutex held;
  ::PostMessage(wnd.m_hWnd, WM_COMMAND, 9, 0);
  ::PostQuitMessage(7);
  CPumpingWait wait;
  EXPECT_EQ(CPumpingWait::quit, wait.WaitFor(held.m_hMutex, 120000));
  EXPECT_FALSE(wait.ReportGaveUp());

  std::vector<UINT> order;
  MSG msg;
  // Drain would run past WM_QUIT, so this loop stops there itself and shows that the kept command
  // comes first.
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(7u, msg.wParam);
      break;
    }
    ::DispatchMessage(&msg);
  }
  EXPECT_EQ((std::vector<UINT>{WM_COMMAND, WM_QUIT}), order);
  EXPECT_EQ((std::vector<WPARAM>{9}), log.commands);
}

TEST(PumpingWait, EachEndIsToldApart) {
  struct Case {
    const char* name;
    std::function<CPumpingWait::Result(CPumpingWait&)> run;
    CPumpingWait::Result expected;
  };
  const auto again = [] { return CPumpingWait::pollAgain; };
  const Case cases[] = {
      {"held mutex past the limit", [](CPumpingWait& w) { HeldMutex held; return w.WaitFor(held.m_hMutex, 30); },
       CPumpingWait::gaveUp},
      {"condition never met", [&](CPumpingWait& w) { return w.WaitUntil(again, 30, 5); }, CPumpingWait::gaveUp},
      {"no time at all", [&](CPumpingWait& w) { return w.WaitUntil(again, 0, 5); }, CPumpingWait::gaveUp},
      {"invalid handle", [](CPumpingWait& w) { return w.WaitFor(NULL, 1000); }, CPumpingWait::failed},
      {"condition failed",
       [](CPumpingWait& w) { return w.WaitUntil([] { return CPumpingWait::pollFailed; }, 1000); },
       CPumpingWait::failed},
      {"signalled event",
       [](CPumpingWait& w) {
         // The event is created signalled and the limit is 0, so a finished object has to win over
         // an expired limit.
         HANDLE h = ::CreateEvent(NULL, TRUE, TRUE, NULL);
         CPumpingWait::Result r = w.WaitFor(h, 0);
         ::CloseHandle(h);
         return r;
       },
       CPumpingWait::done},
      {"user cancels",
       [&](CPumpingWait& w) {
         w.SetCancelCheck([] { return true; });
         return w.WaitUntil(again, 120000, 5);
       },
       CPumpingWait::cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPumpingWait wait;
    EXPECT_EQ(c.expected, c.run(wait));
    EXPECT_EQ(c.expected, wait.GetResult());
  }

  // A job window closed during the wait is the user's cancel.
  WindowLog log;
  LogWindow job(&log, true);
  // No cancel check is set, so the wait has to notice by itself that its job window is gone.
  CPumpingWait closed(job.m_hWnd);
  int tries = 0;
  EXPECT_EQ(CPumpingWait::cancelled, closed.WaitUntil([&] {
    if (++tries == 1) ::PostMessage(job.m_hWnd, WM_CLOSE, 0, 0);
    return CPumpingWait::pollAgain;
  }, 120000, 1));
  EXPECT_FALSE(::IsWindow(job.m_hWnd));
}

TEST(PumpingWait, AbandonedMutexIsOwnedAndSaidSo) {
  HeldMutex left(true);
  CPumpingWait wait;
  EXPECT_EQ(CPumpingWait::done, wait.WaitFor(left.m_hMutex, 120000));
  EXPECT_TRUE(wait.WasAbandoned());
  // ReleaseMutex succeeds only for the owning thread, so it proves the ownership as well as giving
  // the mutex back.
  EXPECT_TRUE(::ReleaseMutex(left.m_hMutex));  // owned by this thread now
}

}  // namespace
