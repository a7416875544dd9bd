// Cancel Call against the engine stand-in: the button follows the engine's transaction at the
// first tick of the main window's one-second timer after it starts and after it ends, and the
// command asks the engine to abort the transaction in progress (seen on the call log).
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include <fapirec.h>
#include <vlfapi32.h>

#include "guitest.h"
#include "mainapp.h"
#include "mainenv.h"
#include "mainframe.h"
#include "resource.h"
#include "simapi.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A one-recipient task for a document of two pages.
std::vector<uint8_t> TaskFor(const std::string& document) {
  std::vector<uint8_t> rec(sizeof(FAPI_TASK) + sizeof(PHONEENTRY) + sizeof(FILEENTRY), 0);
  FAPI_TASK* t = reinterpret_cast<FAPI_TASK*>(rec.data());
  t->TotalSize = uint32_t(rec.size());
  t->HeaderSize = sizeof(FAPI_TASK);
  t->PhoneNumbersCount = 1;
  t->FilesCount = 1;
  t->ResultCode = 255;
  t->PhoneEntrySize = sizeof(PHONEENTRY);
  t->FileEntrySize = sizeof(FILEENTRY);
  PHONEENTRY* p = reinterpret_cast<PHONEENTRY*>(rec.data() + sizeof(FAPI_TASK));
  strcpy(p->FaxNumber, "5550123");
  FILEENTRY* f = reinterpret_cast<FILEENTRY*>(rec.data() + sizeof(FAPI_TASK) + sizeof(PHONEENTRY));
  strcpy(f->Path, document.c_str());
  return rec;
}

uint8_t CurrentLineState() {
  FAPI_STATUS s = {};
  return FapiGetStatus(&s, sizeof s) == 0 ? s.LineState : 0xFF;
}

TEST(CancelCall, FollowsTheTransactionAtTheNextTickAndAbortsIt) {
  maintest::ResetConfig();
  const std::string root = vltest::UseOwnEngineRoot("vlmain-cancel");
  ASSERT_TRUE(vltest::WaitForDesktop());
  BuildProgramTitles();
  maintest::Program starter;
  ASSERT_TRUE(starter.Start(maintest::BinFolder() + "vlengstart.exe"));
  ASSERT_TRUE(vltest::PumpUntil([] { return FapiGetState(NULL, 0, 0) == 0; }, 20000));
  FAPI_CONFIG config = {}, slow = {};
  ASSERT_EQ(FapiGetConfig(&config, sizeof config), 0);
  slow = config;
  slow.PageTimeMs = 4000;  // each step of the call lasts a second: long enough to watch
  ASSERT_EQ(FapiSetConfig(&slow), 0);

  CMainFrameDialog* frame = new CMainFrameDialog;
  ASSERT_TRUE(frame->Create());
  const HWND hwnd = frame->GetSafeHwnd();
  // The test gives the ticks itself; the window has its one-second timer.
  EXPECT_TRUE(KillTimer(hwnd, CMainFrameDialog::kTimerID));
  CButtonBar& bar = frame->GetButtonBar();
  auto tick = [&] { SendMessageA(hwnd, WM_TIMER, CMainFrameDialog::kTimerID, 0); };
  tick();
  EXPECT_FALSE(bar.IsButtonEnabled(ID_BAR_CANCEL)) << "no transaction yet";

  const std::string doc = root + "CANCEL.FAX";
  std::ofstream(doc) << "document";
  std::ofstream(root + "CANCEL.001") << "page 1";
  std::ofstream(root + "CANCEL.002") << "page 2";
  std::vector<uint8_t> rec = TaskFor(doc);
  const int handle = FapiSubmitTask(reinterpret_cast<FAPI_TASK*>(rec.data()));
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(vltest::PumpUntil([] { return CurrentLineState() == FAPI_LINE_SENDING; }, 20000));
  EXPECT_FALSE(bar.IsButtonEnabled(ID_BAR_CANCEL));
  tick();
  EXPECT_TRUE(bar.IsButtonEnabled(ID_BAR_CANCEL)) << "the first tick of the transaction enables it";

  const std::string log = root + "cancel-calls.log";
  DeleteFileA(log.c_str());
  SimSetLog(log.c_str());
  SendMessageA(hwnd, WM_COMMAND, ID_BAR_CANCEL, 0);
  SimSetLog(NULL);
  const std::string calls = ReadAll(log);
  EXPECT_NE(calls.find("FapiDeleteTask(handle=0) -> 0"), std::string::npos) << calls;

  ASSERT_TRUE(vltest::PumpUntil([] { return CurrentLineState() == FAPI_LINE_IDLE; }, 20000));
  EXPECT_TRUE(bar.IsButtonEnabled(ID_BAR_CANCEL)) << "until the next tick";
  tick();
  EXPECT_FALSE(bar.IsButtonEnabled(ID_BAR_CANCEL)) << "the first tick after the end disables it";

  // The call was aborted, not sent.
  FAPI_TASK t = {};
  uint32_t count = 0;
  ASSERT_TRUE(vltest::PumpUntil([&] {
    if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count) != 0) return false;
    const bool read = FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &t, sizeof t) == 0;
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    return read && t.Status != FAPI_TASK_SENDING && t.Status != FAPI_TASK_READY;
  }, 20000));
  EXPECT_EQ(t.ResultCode, FAPI_RESULT_ABORTED);

  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  vltest::Pump();
  FapiSetConfig(&config);
  HWND engine = FindWindowA("VelloraEngineStarter", NULL);
  if (engine) PostMessageA(engine, WM_CLOSE, 0, 0);
  EXPECT_TRUE(starter.WaitForEnd(20000));
}

}  // namespace
