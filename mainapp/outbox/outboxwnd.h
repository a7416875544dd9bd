// The outbox: the engine's scheduled tasks that are still pending (queue 2), which the user
// holds, releases, sends at once, edits, deletes, and the switch that takes the whole fax
// machine offline. Sort order, display limit, widths and placement live under
// "Phone\OutBox".
#pragma once

#include "tasklist.h"

enum OutboxColumn { obRecipient = 0, obNumber, obDate, obStatus, obPages, obColumnCount };

class COutboxItem : public CTaskItem {
 public:
  explicit COutboxItem(int handle) : CTaskItem(handle) {}

  CString GetStatusText() const;
  // The document text of keyboard search: "(Multiple)", the single file's name, "(Poll
  // Only)" or "(Coversheet)".
  CString GetDocumentText() const;
  CString GetColumnText(int column) override;
  int OnSortItem(CDataListItem* other, int sortKey, int format) override;
  CString GetSortText(int sortKey, int format) override;

  // The task changes: each waits for the engine's queue lock (CFAPI_Task::WaitForQueueLock,
  // at most timeLimit ms), reads the task again under it and writes the change back; when the
  // lock is not had (or the write fails) the task stays as it was and the change answers
  // FALSE. *waitResult, when given, is the wait's CPumpingWait::Result.
  BOOL Hold(int* waitResult = nullptr, DWORD timeLimit = CFAPI_Task::queueLockTimeLimit);
  BOOL Release(int* waitResult = nullptr, DWORD timeLimit = CFAPI_Task::queueLockTimeLimit);
  // Sets the send time to when, resets an attempts count above the retry limit and makes
  // the task ready.
  BOOL SendNow(const CTime& when, int retryLimit, int* waitResult = nullptr,
               DWORD timeLimit = CFAPI_Task::queueLockTimeLimit);

 private:
  template <class Change>
  BOOL ChangeTask(Change change, int* waitResult, DWORD timeLimit);
};

class COutboxWindow : public CTaskListWindow {
 public:
  explicit COutboxWindow(CWnd* notify);
  BOOL CreateWindowOf();
  // Creates and shows the window, telling notify (or nobody) when it closes; null when it
  // cannot be created.
  static COutboxWindow* Open(CWnd* notify);

  // The commands, as the menu, the buttons and the keys reach them. Hold and Send Now wait
  // for the queue lock another program holds; when it is not had in time (or refused) the
  // user is told and the remaining tasks stay as they were.
  void HoldSelected();
  void SendSelectedNow();
  void EditSelected();
  void ToggleOffline();

  void PrepareMenu(CMenu* menu) override;
  // How long a task change waits for the queue lock (tests shorten it).
  void SetQueueWaitLimit(DWORD limit) { m_queueWaitLimit = limit; }

 protected:
  BOOL IsListed(BYTE status, BOOL known) override;
  CTaskItem* CreateItem(int handle) override;
  BOOL IsJobFileDone(BYTE status) override;
  BOOL OnInitDialog() override;

  // The selected tasks this suite made.
  std::vector<COutboxItem*> SelectedOwnTasks();

  // After a change whose queue lock was not had: tells the user unless the user cancelled
  // or the program is ending. FALSE when the remaining changes are not to be tried.
  BOOL ChangeMayGoOn(BOOL changed, int waitResult);

  DWORD m_queueWaitLimit = CFAPI_Task::queueLockTimeLimit;

  afx_msg void OnProperties();
  afx_msg void OnDelete();
  afx_msg void OnHold();
  afx_msg void OnSendNow();
  afx_msg void OnOffline();
  afx_msg void OnSort(UINT id);
  afx_msg void OnAscending();
  afx_msg void OnDescending();
  afx_msg void OnListDblClk();
  DECLARE_MESSAGE_MAP()
};
