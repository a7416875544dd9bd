// The send log: the tasks of queue 2 that were sent, with the result of their transmission,
// from which the user resends, prints and views their documents, deletes them and prints the
// log itself. Sort order, display limit, widths and placement live under "Phone\TransLog".
#pragma once

#include <memory>
#include <vector>

#include "outbox/tasklist.h"

class CViewFaxDialog;

enum SendLogColumn {
  slRecipient = 0, slNumber, slDate, slUserId, slStatus, slPages, slDuration, slSpeed, slColumnCount
};

class CSendLogItem : public CTaskItem {
 public:
  explicit CSendLogItem(int handle) : CTaskItem(handle) {}

  CString GetNumberColumnText() const;
  CString GetUserIdText() const;
  CString GetStatusText() const;
  CString GetDurationText() const;
  // The speed when speed and connection time are both nonzero, else 0.
  int GetShownSpeed() const;
  CString GetColumnText(int column) override;
  int OnSortItem(CDataListItem* other, int sortKey, int format) override;
  CString GetSortText(int sortKey, int format) override;
};

// The documents of a task: the cover-page document (work folder) first, then the
// attachments in order. Empty when the task cannot be retrieved.
std::vector<CString> TaskDocuments(int handle, BOOL* retrieved = nullptr);

class CSendLogWindow : public CTaskListWindow {
 public:
  explicit CSendLogWindow(CWnd* notify);
  ~CSendLogWindow() override;
  static CSendLogWindow* Open(CWnd* notify);

  void Resend();
  // Prints the documents of the selected tasks; the range (from 1) applies to a single
  // selected task's pages across its documents; 0, 0 prints everything.
  void PrintDocuments(HDC printer, const CString& device, unsigned from, unsigned to);
  // Prints the entries of the log (the selected rows, or all) on a printer.
  void PrintLog(HDC printer, const CString& device, BOOL selectionOnly);
  // The lines of one log entry, as printed.
  static std::vector<CString> EntryLines(CSendLogItem* item);

  void PrepareMenu(CMenu* menu) override;

 protected:
  BOOL IsListed(BYTE status, BOOL known) override;
  CTaskItem* CreateItem(int handle) override;
  BOOL IsJobFileDone(BYTE) override { return FALSE; }
  BOOL OnInitDialog() override;

  afx_msg void OnResend();
  afx_msg void OnPrint();
  afx_msg void OnDelete();
  afx_msg void OnViewFax();
  afx_msg void OnPrintLog();
  afx_msg void OnSort(UINT id);
  afx_msg void OnAscending();
  afx_msg void OnDescending();
  DECLARE_MESSAGE_MAP()

  // The chooser of the fax documents of a task with several (modeless, owned by the log).
  std::unique_ptr<CViewFaxDialog> m_pChooser;
  std::vector<CString> m_chooserPaths;
};
