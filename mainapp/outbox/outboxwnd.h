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

  // The task changes: each takes the engine's queue lock once, reads the task again under
  // it and writes the change back; when the lock is refused (or the write fails) the task
  // stays as it was and the change answers FALSE.
  BOOL Hold();
  BOOL Release();
  // Sets the send time to when, resets an attempts count above the retry limit and makes
  // the task ready.
  BOOL SendNow(const CTime& when, int retryLimit);

 private:
  template <class Change>
  BOOL ChangeTask(Change change);
};

class COutboxWindow : public CTaskListWindow {
 public:
  explicit COutboxWindow(CWnd* notify);
  BOOL CreateWindowOf();
  // Creates and shows the window, telling notify (or nobody) when it closes; null when it
  // cannot be created.
  static COutboxWindow* Open(CWnd* notify);

  // The commands, as the menu, the buttons and the keys reach them.
  void HoldSelected();
  void SendSelectedNow();
  void EditSelected();
  void ToggleOffline();

  void PrepareMenu(CMenu* menu) override;

 protected:
  BOOL IsListed(BYTE status, BOOL known) override;
  CTaskItem* CreateItem(int handle) override;
  BOOL IsJobFileDone(BYTE status) override;
  BOOL OnInitDialog() override;

  // The selected tasks this suite made.
  std::vector<COutboxItem*> SelectedOwnTasks();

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
