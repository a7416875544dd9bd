// The outbox over the engine's scheduled queue: which tasks it lists and how, the display
// limit, the job files of tasks that leave it, the task changes under the queue lock, edit,
// delete and the offline switch.
#include <afxwait.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cfgids.h"
#include "fapitask.h"
#include "guitest.h"
#include "mainapp.h"
#include "wndtexts.h"
#include "mainenv.h"
#include "taskfixture.h"
#include "outbox/outboxres.h"
#include "outbox/outboxwnd.h"
#include "queuewait.h"
#include "recvstore.h"
#include "scratchdir.h"
#include "simapi.h"
#include "transact.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

class OutboxTest : public tasktest::TaskQueueTest {
 protected:
  void TearDown() override {
    if (outbox_ && ::IsWindow(hwnd_)) outbox_->DestroyWindow();
    TaskQueueTest::TearDown();
  }
  COutboxWindow* Open() {
    outbox_ = static_cast<COutboxWindow*>(CListWindow::Open(kOutBoxUIProperty, NULL));
    hwnd_ = outbox_ ? outbox_->m_hWnd : NULL;
    return outbox_;
  }
  COutboxItem* Row(int handle) { return static_cast<COutboxItem*>(outbox_->FindItem(handle)); }
  void Select(std::initializer_list<int> handles) {
    CSortedListBox& list = outbox_->GetList();
    for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, FALSE);
    for (int h : handles) list.SelectItem(list.FindItem(Row(h), -1), TRUE);
  }
  UINT MenuState(UINT command) {
    CMenu menu;
    menu.LoadMenu(IDR_OUTBOX_MENU);
    CMenu* file = menu.GetSubMenu(0);
    outbox_->PrepareMenu(file);
    return file->GetMenuState(command, MF_BYCOMMAND);
  }
  std::string Title() { return vltest::GetText(hwnd_); }

  COutboxWindow* outbox_ = nullptr;
  HWND hwnd_ = NULL;
};

TEST_F(OutboxTest, ListsPendingTasksWithTheirTexts) {
  struct Case {
    BYTE status, result, attempts;
    const char* text;  // empty: not listed
  } cases[] = {
      {FAPI_TASK_READY, FAPI_RESULT_NOT_TRIED, 0, "Ready"},
      {FAPI_TASK_READY, FAPI_RESULT_BUSY, 2, "Busy (Try 2)"},
      {FAPI_TASK_SENDING, FAPI_RESULT_NOT_TRIED, 0, "Sending"},
      {FAPI_TASK_ON_HOLD, FAPI_RESULT_NOT_TRIED, 0, "On Hold"},
      {FAPI_TASK_FAILED, FAPI_RESULT_NO_ANSWER, 1, "Failed: No Answer"},
      {FAPI_TASK_FAILED, 99, 1, "Failed"},
      {FAPI_TASK_RETRY_LIMIT, FAPI_RESULT_BUSY, 4, "Retry limit reached (4 attempts)"},
      {FAPI_TASK_PROCESSING, FAPI_RESULT_NOT_TRIED, 0, ""},
      {FAPI_TASK_SENT, FAPI_RESULT_SENT, 1, ""},
      {8, FAPI_RESULT_BUSY, 1, ""},
  };
  std::vector<int> handles;
  for (const Case& c : cases) {
    tasktest::TaskPlan plan;
    plan.status = c.status;
    plan.result = c.result;
    plan.attempts = c.attempts;
    handles.push_back(Submit(plan));
  }
  ASSERT_TRUE(Open());
  for (size_t i = 0; i < handles.size(); ++i) {
    COutboxItem* row = Row(handles[i]);
    if (*cases[i].text == 0) {
      EXPECT_EQ(row, nullptr) << "status " << int(cases[i].status);
      continue;
    }
    ASSERT_TRUE(row) << "status " << int(cases[i].status);
    EXPECT_EQ(std::string(row->GetColumnText(obStatus)), cases[i].text);
  }
  COutboxItem* row = Row(handles[0]);
  EXPECT_EQ(std::string(row->GetColumnText(obRecipient)), "Ann Smith");
  EXPECT_EQ(std::string(row->GetColumnText(obNumber)), "5551234");
  EXPECT_EQ(std::string(row->GetColumnText(obPages)), "2");
  EXPECT_EQ(std::string(row->GetSortText(obRecipient, 0)), "DOC00001.FAX");
  EXPECT_EQ(Title(), "Outbox");
  // The longest status fits its column as the window opens.
  EXPECT_EQ(maintest::ColumnMisfit(outbox_->GetList(), obStatus, "Retry limit reached (4 attempts)", false), "");
  maintest::Shot(hwnd_, "outbox");
}

TEST_F(OutboxTest, NumberColumnAndPagesFollowTheRecord) {
  tasktest::TaskPlan none, group, blankJob;
  none.recipients = 0;
  group.recipients = 2;
  blankJob.jobFile = " QX00009.SCH";
  const int a = Submit(none), b = Submit(group), c = Submit(blankJob);
  ASSERT_TRUE(Open());
  EXPECT_EQ(std::string(Row(a)->GetColumnText(obNumber)), "(Manual dial)");
  EXPECT_EQ(std::string(Row(b)->GetColumnText(obNumber)), "(Group)");
  EXPECT_EQ(std::string(Row(c)->GetColumnText(obPages)), "");
}

TEST_F(OutboxTest, ShowsAHundredOfMoreAndKeepsEveryJobFile) {
  char name[16];
  for (int i = 0; i < 120; ++i) {
    tasktest::TaskPlan plan;
    snprintf(name, sizeof name, "QX%06d.SCH", i);
    plan.jobFile = name;
    Submit(plan);
  }
  ASSERT_TRUE(Open());
  EXPECT_EQ(outbox_->GetList().GetCount(), 100);
  EXPECT_EQ(Title(), "Outbox (100 of 120 shown)");
  outbox_->Refresh();
  for (int i = 0; i < 120; ++i) {
    snprintf(name, sizeof name, "QX%06d.SCH", i);
    EXPECT_TRUE(JobFileExists(name)) << name;
  }
}

TEST_F(OutboxTest, JobFilesGoOnlyWithTasksThatAreDone) {
  tasktest::TaskPlan sent, processing, gone, reused;
  sent.jobFile = "QXSENT.SCH";
  processing.jobFile = "QXPROC.SCH";
  gone.jobFile = "QXGONE.SCH";
  reused.jobFile = "QXREUSE.SCH";
  const int a = Submit(sent), b = Submit(processing), c = Submit(gone), d = Submit(reused);
  ASSERT_TRUE(Open());
  ASSERT_EQ(outbox_->GetList().GetCount(), 4);

  SetStatus(a, FAPI_TASK_SENT);
  SetStatus(b, FAPI_TASK_PROCESSING);
  ASSERT_GE(FapiDeleteTask(c), 0);
  // The last task goes, and a new one is given the name its job file had.
  ASSERT_GE(FapiDeleteTask(d), 0);
  tasktest::TaskPlan successor;
  successor.jobFile = "QXREUSE.SCH";
  successor.status = FAPI_TASK_PROCESSING;
  Submit(successor);
  outbox_->Refresh();

  EXPECT_EQ(outbox_->GetList().GetCount(), 0);
  EXPECT_TRUE(JobFileExists("QXSENT.SCH"));  // the send log's, to resend it from
  EXPECT_TRUE(JobFileExists("QXPROC.SCH"));  // still to be sent
  EXPECT_FALSE(JobFileExists("QXGONE.SCH"));
  EXPECT_TRUE(JobFileExists("QXREUSE.SCH"));  // the new task's
}

TEST_F(OutboxTest, HoldToggleReleaseAndMixedSelections) {
  const int a = Submit(tasktest::TaskPlan()), b = Submit(tasktest::TaskPlan());
  tasktest::TaskPlan foreign;
  foreign.userId = 2;
  const int c = Submit(foreign);
  ASSERT_TRUE(Open());

  Select({a, c});
  EXPECT_EQ(MenuState(ID_OUTBOX_HOLD) & (MF_GRAYED | MF_CHECKED), 0u);
  outbox_->HoldSelected();
  EXPECT_EQ(Header(a).Status, FAPI_TASK_ON_HOLD);
  EXPECT_EQ(Header(c).Status, FAPI_TASK_READY);  // not made by this suite
  EXPECT_EQ(std::string(Row(a)->GetColumnText(obStatus)), "On Hold");

  Select({a});
  EXPECT_TRUE(MenuState(ID_OUTBOX_HOLD) & MF_CHECKED);
  Select({a, b});  // one held, one waiting
  EXPECT_TRUE(MenuState(ID_OUTBOX_HOLD) & MF_GRAYED);
  Select({a});
  outbox_->HoldSelected();
  EXPECT_EQ(Header(a).Status, FAPI_TASK_READY);
  Select({});
  EXPECT_TRUE(MenuState(ID_OUTBOX_HOLD) & MF_GRAYED);
}

TEST_F(OutboxTest, SendNowMakesAHeldTaskReadyNowWithAFreshCount) {
  tasktest::TaskPlan plan;
  plan.status = FAPI_TASK_ON_HOLD;
  plan.attempts = 5;
  const int a = Submit(plan);
  plan.attempts = 2;
  const int b = Submit(plan);
  ASSERT_TRUE(Open());
  Select({a, b});
  const CTime before = CTime::GetCurrentTime();
  outbox_->SendSelectedNow();
  const FAPI_TASK ha = Header(a), hb = Header(b);
  EXPECT_EQ(ha.Status, FAPI_TASK_READY);
  EXPECT_EQ(ha.AttemptsCount, 0);  // above the limit of 3
  EXPECT_EQ(hb.AttemptsCount, 2);
  EXPECT_EQ(FapiDateYear(ha.SendDate), unsigned(before.GetYear()));
  EXPECT_EQ(FapiDateMonth(ha.SendDate), unsigned(before.GetMonth()));
  EXPECT_EQ(FapiDateDay(ha.SendDate), unsigned(before.GetDay()));
  EXPECT_EQ(FapiTimeHour(ha.SendTime), unsigned(before.GetHour()));
}

TEST_F(OutboxTest, AChangeWhoseLockIsRefusedLeavesTheTask) {
  const int a = Submit(tasktest::TaskPlan()), b = Submit(tasktest::TaskPlan());
  ASSERT_TRUE(Open());
  // The list's own refresh waits for the lock without limit: it must not come due inside the
  // message box while the other program holds the lock until the command has ended.
  outbox_->KillTimer(2);
  HANDLE locked = CreateEventA(NULL, TRUE, FALSE, NULL), release = CreateEventA(NULL, TRUE, FALSE, NULL);
  std::thread holder([&] {
    uint32_t count = 0;
    FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count);
    SetEvent(locked);
    WaitForSingleObject(release, INFINITE);
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
  });
  WaitForSingleObject(locked, INFINITE);
  int waited = -1;
  EXPECT_FALSE(Row(a)->Hold(&waited, 50));
  EXPECT_EQ(waited, CPumpingWait::gaveUp);
  EXPECT_FALSE(Row(a)->SendNow(CTime::GetCurrentTime(), 3, &waited, 50));
  EXPECT_EQ(waited, CPumpingWait::gaveUp);

  // Hold from the window: the user is told, and no task is changed.
  outbox_->SetQueueWaitLimit(50);
  Select({a, b});
  {
    vltest::MessageBoxRecorder boxes;
    outbox_->HoldSelected();
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "one message for the whole command";
    for (const auto& box : boxes.Boxes()) {
      EXPECT_EQ(box.text, "The fax could not be changed: another program is using the fax queue. Try again in a moment.");
      EXPECT_EQ(box.caption, "Outbox");
    }
  }
  SetEvent(release);
  holder.join();
  CloseHandle(locked);
  CloseHandle(release);
  EXPECT_EQ(Header(a).Status, FAPI_TASK_READY);
  EXPECT_EQ(Header(b).Status, FAPI_TASK_READY);
  EXPECT_EQ(Header(a).SendDate, FapiMakeDate(2026, 3, 4));
  EXPECT_TRUE(Row(a)->Hold());
  EXPECT_EQ(Header(a).Status, FAPI_TASK_ON_HOLD);
}

// Hold waits for the queue lock another program holds: the task is held once it is free,
// the window is painted meanwhile and a command given then runs after the hold.
TEST_F(OutboxTest, HoldOnALockedQueueHoldsTheTaskOnceTheLockIsFree) {
  const int a = Submit(tasktest::TaskPlan());
  ASSERT_TRUE(Open());
  Select({a});
  vltest::MessageBoxRecorder boxes;
  const queuewait::Seen seen =
      queuewait::WhileTheQueueIsHeld(work_ + "holdwait.log", hwnd_, ID_OUTBOX_OFFLINE, [&] { outbox_->HoldSelected(); });
  ASSERT_TRUE(seen.waited);
  EXPECT_TRUE(seen.painted);
  EXPECT_EQ(Header(a).Status, FAPI_TASK_ON_HOLD);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  EXPECT_EQ(GetConfigOption(CFG_WORK_OFFLINE, 0), 0u) << "the command ran inside the hold";
  EXPECT_TRUE(vltest::PumpUntil([] { return GetConfigOption(CFG_WORK_OFFLINE, 0) != 0; }, 20000));
}

// A damaged queue file (cut short) shows no task: the outbox says the queue cannot be read
// (once, not at every refresh), removes no job file and leaves the file as it is; once the
// file is restored the tasks are listed again.
TEST_F(OutboxTest, DamagedQueueFileIsToldAndLosesNothing) {
  const int a = Submit(tasktest::TaskPlan()), b = Submit(tasktest::TaskPlan()), c = Submit(tasktest::TaskPlan());
  char spool[MAX_PATH] = {};
  ASSERT_EQ(SimGetFolder(2, spool, sizeof spool), 0);
  const std::string queue = std::string(spool) + "SCHD.LOG";
  std::string whole;
  {
    std::ifstream in(queue, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(whole.size(), 50u);
  const std::string cut = whole.substr(0, whole.size() - 50);
  auto write = [&](const std::string& bytes) {
    std::ofstream out(queue, std::ios::binary | std::ios::trunc);
    out << bytes;
  };
  auto read = [&] {
    std::ifstream in(queue, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  write(cut);
  vltest::MessageBoxRecorder boxes;
  ASSERT_TRUE(Open());
  EXPECT_EQ(outbox_->GetList().GetCount(), 0);
  outbox_->Refresh();
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "said once";
  EXPECT_EQ(boxes.Boxes()[0].text,
            "The fax queue cannot be read: its file is damaged, so its faxes cannot be shown. Nothing has been "
            "deleted; they come back when the file is restored.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Outbox");
  EXPECT_TRUE(JobFileExists("QX000001.SCH"));
  EXPECT_EQ(read(), cut) << "the damaged file is left as it was";

  write(whole);
  outbox_->Refresh();
  EXPECT_EQ(outbox_->GetList().GetCount(), 3);
  for (int h : {a, b, c}) EXPECT_TRUE(Row(h)) << h;
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(OutboxTest, DeleteAsksAndNeverAbortsTheCallInProgress) {
  const int a = Submit(tasktest::TaskPlan()), b = Submit(tasktest::TaskPlan()), c = Submit(tasktest::TaskPlan());
  // A record whose handle field reads 0: deleting it must not reach the engine as handle 0.
  FAPI_TASK header = Header(c);
  header.TaskHandle = 0;
  {
    items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
    ASSERT_EQ(FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, c, &header, sizeof header), 0);
  }
  char log[MAX_PATH];
  snprintf(log, sizeof log, "%sengine.log", work_.c_str());
  ASSERT_TRUE(Open());
  ASSERT_EQ(outbox_->GetList().GetCount(), 3);
  vltest::MessageBoxRecorder boxes;
  Select({b});
  boxes.Answer(IDNO);
  outbox_->SendMessage(WM_COMMAND, ID_OUTBOX_DELETE);
  EXPECT_EQ(outbox_->GetList().GetCount(), 3);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Are you sure you want to delete the selected items?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Outbox");

  outbox_->SendMessage(WM_COMMAND, ID_OUTBOX_DELETE);  // Yes
  EXPECT_EQ(outbox_->GetList().GetCount(), 2);
  EXPECT_TRUE(Row(a));

  SimSetLog(log);
  Select({});
  outbox_->SendMessage(WM_COMMAND, ID_OUTBOX_DELETE);
  SimSetLog(nullptr);
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[2].text, "Are you sure you want to delete all items?");
  EXPECT_EQ(Row(a), nullptr);
  std::string calls;
  if (FILE* f = fopen(log, "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) calls.append(buffer, n);
    fclose(f);
  }
  EXPECT_NE(calls.find("FapiDeleteTask"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("FapiDeleteTask(handle=0)"), std::string::npos) << calls;
}

CFaxTransaction* g_edited = nullptr;
int g_dialogAnswer = 1;

TEST_F(OutboxTest, EditReplacesTheTaskOrReleasesIt) {
  WriteFaxDocument("DOC00001.FAX", 1);
  const int a = Submit(tasktest::TaskPlan());
  // Without its job file the transaction is rebuilt from the task record.
  DeleteFileA((work_ + "QX000001.SCH").c_str());
  ASSERT_TRUE(Open());
  Select({a});
  vltest::MessageBoxRecorder boxes;  // whatever the submission has to say
  TransSetSendDialog([](CFaxTransaction* t, HWND, int, int editMode) {
    g_edited = t;
    EXPECT_EQ(editMode, 1);
    return g_dialogAnswer;
  });

  // Cancelled: the task is unlocked again and stays.
  g_dialogAnswer = 0;
  outbox_->EditSelected();
  EXPECT_TRUE(g_edited);
  EXPECT_EQ(Header(a).PageTotalAndLock & FAPI_TASK_LOCK_BIT, 0);
  EXPECT_EQ(Header(a).SendDate, FapiMakeDate(2026, 3, 4));

  // Confirmed: a new task takes the old one's place and is selected.
  g_dialogAnswer = 1;
  outbox_->EditSelected();
  FAPI_TASK gone = {};
  {
    items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
    EXPECT_LT(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, a, &gone, sizeof gone), 0);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  ASSERT_EQ(outbox_->GetList().GetCount(), 1);
  EXPECT_TRUE(outbox_->GetList().IsSelected(0));
  EXPECT_NE(static_cast<CTaskItem*>(outbox_->GetList().GetItem(0))->GetHandle(), a);
}

// Edit holds the task under the queue lock: while another program holds that lock, the
// outbox that waits for it is painted and answers other threads, and a command given
// meanwhile stays queued until the edit has ended, then runs.
TEST_F(OutboxTest, EditWaitingForALockedQueueKeepsTheWindowPaintedAndTheCommandsQueued) {
  WriteFaxDocument("DOC00001.FAX", 1);
  const int a = Submit(tasktest::TaskPlan());
  DeleteFileA((work_ + "QX000001.SCH").c_str());  // the transaction comes from the record
  ASSERT_TRUE(Open());
  Select({a});
  TransSetSendDialog([](CFaxTransaction* t, HWND, int, int) {
    g_edited = t;
    return 0;
  });
  g_edited = nullptr;
  const queuewait::Seen seen =
      queuewait::WhileTheQueueIsHeld(work_ + "lockwait.log", hwnd_, ID_OUTBOX_OFFLINE, [&] { outbox_->EditSelected(); });
  ASSERT_TRUE(seen.waited);
  EXPECT_TRUE(seen.answered) << "a message sent to the waiting window was answered";
  EXPECT_TRUE(seen.painted) << "the waiting window was painted";
  EXPECT_TRUE(g_edited) << "the edit went on once the lock was free";
  EXPECT_EQ(Header(a).PageTotalAndLock & FAPI_TASK_LOCK_BIT, 0);
  EXPECT_EQ(GetConfigOption(CFG_WORK_OFFLINE, 0), 0u) << "the command ran inside the edit";
  EXPECT_TRUE(vltest::PumpUntil([] { return GetConfigOption(CFG_WORK_OFFLINE, 0) != 0; }, 20000))
      << "the command given while waiting ran";
}

TEST_F(OutboxTest, EditRefusesForeignTasks) {
  tasktest::TaskPlan foreign;
  foreign.userId = 2;
  const int a = Submit(foreign);
  ASSERT_TRUE(Open());
  vltest::MessageBoxRecorder boxes;
  Select({a});
  outbox_->EditSelected();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Vellora is unable to edit the selected task.  Vellora can edit only tasks which it creates.");
  EXPECT_EQ(Header(a).PageTotalAndLock & FAPI_TASK_LOCK_BIT, 0);
}

TEST_F(OutboxTest, WorkOfflineToggles) {
  ASSERT_TRUE(Open());
  outbox_->SendMessage(WM_COMMAND, ID_OUTBOX_OFFLINE);
  EXPECT_EQ(GetConfigOption(CFG_WORK_OFFLINE, 0), 1u);
  EXPECT_TRUE(MenuState(ID_OUTBOX_OFFLINE) & MF_CHECKED);
  outbox_->SendMessage(WM_COMMAND, ID_OUTBOX_OFFLINE);
  EXPECT_EQ(GetConfigOption(CFG_WORK_OFFLINE, 0), 0u);
}

TEST_F(OutboxTest, ClosingKeepsSortWidthsAndPlacement) {
  Submit(tasktest::TaskPlan());
  ASSERT_TRUE(Open());
  CRect r;
  outbox_->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 700);
  EXPECT_EQ(r.Height(), 350);
  outbox_->SendMessage(WM_COMMAND, ID_OUTBOX_SORT_FIRST + obStatus);
  outbox_->SendMessage(WM_COMMAND, ID_OUTBOX_DESCENDING);
  outbox_->SetWindowPos(NULL, 30, 40, 600, 300, SWP_NOZORDER);
  outbox_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TASK_CLOSE, BN_CLICKED),
                       (LPARAM)outbox_->GetDlgItem(IDC_TASK_CLOSE)->m_hWnd);
  EXPECT_FALSE(::IsWindow(hwnd_));
  outbox_ = nullptr;
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\OutBox", "Sort", 0), 0x8000u | obStatus);
  // Widths are kept in twentieths of a character, so a width comes back within a pixel's worth.
  EXPECT_NEAR((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\OutBox\\Widths", "00", 0), 544, 4);
  ASSERT_TRUE(Open());
  outbox_->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(30, 40, 630, 340));
}

}  // namespace

// Every text of the outbox's, the send log's, the speed-dial, the notification and the music
// windows fits its control.
#include "textfit.h"

TEST(TaskWindowTexts, FitTheirControls) {
  const char* mine[] = {"1506", "1505", "115", "109", "159", "134", "160", "1504", "105"};
  std::vector<vltest::TextMisfit> misfits;
  for (const vltest::TextMisfit& m : vltest::FindTextMisfits((const char*)nullptr))
    for (const char* id : mine)
      if (m.dialog == id) misfits.push_back(m);
  EXPECT_TRUE(misfits.empty()) << vltest::DescribeMisfits(misfits);
}
