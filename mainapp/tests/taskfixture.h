// Scheduled tasks as the send path leaves them, for the tests of the windows over queue 2:
// tasks queued straight into the engine with their job files in a work folder of the test,
// and small fax documents to attach.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "cfgids.h"
#include "faxfile.h"
#include "fapitask.h"
#include "mainenv.h"
#include "recvstore.h"
#include "scratchdir.h"
#include "transact.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace tasktest {

struct TaskPlan {
  BYTE status = FAPI_TASK_READY;
  int recipients = 1;
  const char* first = "Ann";
  const char* last = "Smith";
  const char* number = "5551234";
  BYTE result = FAPI_RESULT_NOT_TRIED;
  BYTE attempts = 0;
  short userId = 1;
  unsigned short pages = 2;
  const char* jobFile = "QX000001.SCH";
  // Documents of the work folder (or full paths).
  std::vector<std::string> files = {"DOC00001.FAX"};
  // The transmission's result in the first recipient's entry.
  const char* remoteId = "";
  BYTE ecm = 0, coding = 0;
  short connectTime = 0;
  unsigned short speed = 0;
  // Without a job file, the send path rebuilds a retrieved task from its record.
  bool writeJobFile = true;
};

class TaskQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-tasks");
    work_ = vltest::MakeScratchDir("task-work").string() + "\\";
    SetConfigString(CFGSTR_WORK_DIR, work_.c_str(), 0);
    SetConfigOption(CFG_SEND_RETRIES, 3, 0);
    SetConfigOption(CFG_WORK_OFFLINE, 0, 0);
    Empty();
  }
  void TearDown() override {
    TransSetSendDialog(nullptr);
    Empty();
  }
  static void Empty() {
    items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
    for (uint32_t n = lock.Count(); n > 0; --n) FapiQueueDelete(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, 0);
  }

  // Queues a task as the send path would (its job file in the work folder); its handle.
  int Submit(const TaskPlan& plan) {
    CFAPI_Task task;
    task.Initialize((unsigned char)FAPI_EVENT_SEND);
    for (int i = 0; i < plan.recipients; ++i) {
      PHONEENTRY entry = {};
      strncpy(entry.FaxNumber, plan.number, sizeof entry.FaxNumber);
      strncpy(entry.FirstName, plan.first, sizeof entry.FirstName);
      strncpy(entry.LastName, plan.last, sizeof entry.LastName);
      task.AddPhoneEntry(&entry);
    }
    if (PHONEENTRY* first = task.GetPhoneEntry(0)) {
      strncpy(reinterpret_cast<char*>(first->Reserved128), plan.remoteId, sizeof first->Reserved128);
      first->Ecm = plan.ecm;
      first->Coding = plan.coding;
      first->ConnectTime = (uint16_t)plan.connectTime;
      first->Speed = plan.speed;
    }
    for (const std::string& name : plan.files) {
      FILEENTRY file = {};
      strncpy(file.Path, (name.find('\\') == std::string::npos ? work_ + name : name).c_str(), sizeof file.Path - 1);
      task.AddFileEntry(&file);
    }
    task.SetStatus(plan.status);
    task.SetResultCode(plan.result);
    task.SetAttemptsCount(plan.attempts);
    task.SetUserId(plan.userId);
    task.SetPageCount(plan.pages);
    task.SetUserFile(plan.jobFile);
    task.SetSendDate(FapiMakeDate(2026, 3, 4));
    task.SetSendTime(FapiMakeTime(9, 30));
    const int handle = FapiSubmitTask(task.GetRecord());
    EXPECT_GT(handle, 0);
    if (plan.writeJobFile) WriteJobFile(plan.jobFile);
    return handle;
  }
  void WriteJobFile(const char* name) {
    HANDLE f = CreateFileA((work_ + name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    WriteFile(f, "job", 3, &written, NULL);
    CloseHandle(f);
  }
  // A fax document of the work folder with pages whose black bar lies 20 lines lower on each
  // page (page p: rows 20p to 20p + 9), so a printed page tells which page it was.
  std::string WriteFaxDocument(const char* name, int pages) {
    const std::string path = work_ + name;
    CFaxFile doc;
    EXPECT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 98};
    doc.SetResolution(res);
    doc.SetFormats(1);
    for (int p = 1; p <= pages; ++p) {
      EXPECT_TRUE(doc.OpenPage((unsigned short)p, 1));
      for (int y = 0; y < 200; ++y) {
        const bool bar = y >= 20 * p && y < 20 * p + 10;
        int white[] = {0, 1728};
        int black[] = {0, 0, 1728};
        if (bar)
          doc.WritePageLine(black, 2);
        else
          doc.WritePageLine(white, 1);
      }
      EXPECT_TRUE(doc.ClosePage());
    }
    EXPECT_TRUE(doc.Close());
    return path;
  }
  bool JobFileExists(const char* name) { return GetFileAttributesA((work_ + name).c_str()) != INVALID_FILE_ATTRIBUTES; }
  static FAPI_TASK Header(int handle) {
    FAPI_TASK header = {};
    items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
    EXPECT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &header, sizeof header), 0);
    return header;
  }
  static void SetStatus(int handle, BYTE status) {
    CFAPI_Task task(handle);
    task.SetStatus(status);
    ASSERT_TRUE(task.UpdateTask());
  }

  std::string work_;
};

}  // namespace tasktest
