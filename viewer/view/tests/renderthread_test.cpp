// The rendering thread: a kick brings slice requests to the main thread until every client
// answers that nothing is left; destroying it while the worker waits in a send ends.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "renderthread.h"

namespace {

// A view stand-in that wants `remaining` more slices.
class SliceClient : public CWnd {
 public:
  int remaining = 0, served = 0;
  DWORD thread = 0;
  SliceClient() { CreateEx(0, AfxRegisterWndClass(0), _T(""), WS_POPUP, 0, 0, 10, 10, NULL, NULL); }
  ~SliceClient() override { DestroyWindow(); }

 protected:
  LRESULT OnSlice(WPARAM, LPARAM) {
    ++served;
    thread = ::GetCurrentThreadId();
    return remaining-- > 0 ? 1 : 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SliceClient, CWnd)
  ON_MESSAGE(WM_RENDER_SLICE, OnSlice)
END_MESSAGE_MAP()

// Pumps messages until `done` or a generous bound of iterations.
template <class F>
bool Pump(F done) {
  for (int i = 0; i < 20000 && !done(); ++i) {
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    ::MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
  }
  return done();
}

TEST(RenderThread, SlicesRunOnTheMainThreadUntilNothingIsLeft) {
  CRenderThread rt;
  ASSERT_TRUE(rt.Create());
  EXPECT_EQ(CRenderThread::GetCurrent(), &rt);
  SliceClient a, b;
  rt.AddClient(&a);
  rt.AddClient(&b);
  a.remaining = 3;
  b.remaining = 2;
  rt.Kick();
  // Every request goes to a first; once it has nothing left, b is asked as well.
  EXPECT_TRUE(Pump([&] { return a.remaining < 0 && b.remaining < 0; }));
  EXPECT_EQ(a.thread, ::GetCurrentThreadId());
  EXPECT_GE(a.served, 4);
  EXPECT_GE(b.served, 3);
  const int before = a.served;
  rt.Kick();  // nothing left: one pass asks each client once
  EXPECT_TRUE(Pump([&] { return a.served > before; }));
  rt.Destroy();
  EXPECT_FALSE(rt.IsRunning());
  EXPECT_EQ(CRenderThread::GetCurrent(), nullptr);
}

TEST(RenderThread, DestroyWhileTheWorkerWaitsInASend) {
  CRenderThread rt;
  ASSERT_TRUE(rt.Create());
  SliceClient a;
  a.remaining = 1000000;
  rt.AddClient(&a);
  rt.Kick();
  // Wait (without dispatching) until the worker's request is waiting in this thread's queue.
  bool waiting = false;
  for (int i = 0; i < 2000 && !waiting; ++i) {
    waiting = (HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0;
    if (!waiting) ::Sleep(5);
  }
  ASSERT_TRUE(waiting);
  rt.Destroy();  // answers that send, and the worker then sees the quit flag
  EXPECT_FALSE(rt.IsRunning());
  EXPECT_GE(a.served, 1);
}

}  // namespace
