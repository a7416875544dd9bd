// The windows over the engine's scheduled tasks (the outbox and the send log): one row per
// task, kept in a map from task handle to item, re-read whenever the queue changes. The
// base holds what both windows do alike: the refresh loop with its display limit, the job
// files of tasks that are gone, deleting tasks, sorting, the three-button layout, and the
// widths and placement kept in the registry.
#pragma once

#include <afxwin.h>

#include <map>
#include <vector>

#include "bitmaplist.h"
#include "dlgaccel.h"
#include "fapitask.h"
#include "listwnd.h"
#include "mailsel.h"

// One task of queue 2 as a list row.
class CTaskItem : public CBitmapListItem {
 public:
  explicit CTaskItem(int handle);

  // Reads the task again from the engine; FALSE when it could not be read.
  BOOL Reload();
  CFAPI_Task& GetTask() { return m_Task; }
  int GetHandle() const { return m_nHandle; }
  // Only the tasks this suite made (UserID 1) may be held, sent at once or edited.
  BOOL IsOwn() const { return m_Task.GetRecord() != nullptr && m_Task.GetUserID() == 1; }
  BYTE GetStatus() const { return m_Task.GetStatus(); }

  // The send date as the user set it: while a task is locked for editing its stored year is
  // one more than the real one.
  FAPI_DATE GetRealSendDate() const;
  // Seconds since 1980 of the real send date and time, for sorting.
  long long GetSendStamp() const;
  CString GetDateText() const;
  CString GetTimeText() const;
  // First recipient's first and last name; their fax number, or "(Manual dial)" / "(Group)".
  CString GetRecipientText() const;
  CString GetNumberText() const;
  // The page count as "%i" when above 0 and the job file name does not begin with a blank.
  CString GetPagesText() const;
  // The job file name (at most 12 characters).
  CString GetUserFile() const;

  virtual CString GetColumnText(int column) = 0;
  void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format) override;

 protected:
  CFAPI_Task m_Task;
  int m_nHandle;
};

// The text of a task's result code ("Sent", "Busy", ... "Failed").
CString ResultText(BYTE result);
// A text of a fixed-width record field (not terminated when it fills the field).
CString FieldText(const char* field, size_t width);

// Window placement as the registry keeps it: "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d" (show command,
// flags, minimised x and y, maximised x and y, normal left, right, top, bottom).
CString PlacementText(const WINDOWPLACEMENT& wp);
// FALSE when the text is not ten numbers or the normal rectangle is empty.
BOOL ParsePlacement(const char* text, WINDOWPLACEMENT* wp);

class CTaskListWindow : public CListWindow {
 public:
  // What a window is made of: its registry key ("Phone\\OutBox"), title string, columns
  // with title strings and default widths, default sort order, accelerator table and the
  // two buttons left of Close.
  struct Shape {
    const char* kind;
    const char* key;
    UINT title;
    int columns;
    int* columnTitles;
    const int* defaultWidths;
    int defaultSort;
    UINT icon;
    UINT accelerators;
    UINT popupMenu;
    UINT firstButton;
    BOOL sameButtonSizes;  // all three buttons take the size of the first
  };

  CSortedListBox& GetList() { return m_List; }
  int GetItemCount() const { return (int)m_items.size(); }
  CTaskItem* FindItem(int handle);
  // The selected items in list order.
  std::vector<CTaskItem*> GetSelectedItems();

  // Re-reads the queue into the list (only while auto-refresh is on).
  virtual void Refresh();
  void EnableAutoRefresh(BOOL on);

 protected:
  CTaskListWindow(const Shape& shape, CWnd* notify);
  ~CTaskListWindow() override;

  // Whether a task is listed: known is TRUE for a task the list holds already.
  virtual BOOL IsListed(BYTE status, BOOL known) = 0;
  virtual CTaskItem* CreateItem(int handle) = 0;
  // Whether a task that left the list, but is still in the queue, has done with its job file.
  virtual BOOL IsJobFileDone(BYTE status) = 0;
 public:
  // The first button needs exactly one selected row, Delete a row at all; an empty list
  // hands the focus to Close.
  virtual void UpdateControls();
  // Menu states, for the window menu and the list's pop-up menu.
  virtual void PrepareMenu(CMenu* menu) = 0;

 protected:

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void SaveSettings();
  void ArrangeControls(int cx, int cy);
  void RestorePlacement();
  // Removes a job file of the work folder; a name that is no plain file name is left alone.
  static void RemoveJobFile(const CString& name);
  // Deletes the selected tasks (all listed tasks without a selection) after asking.
  void DeleteTasks();
  // The sort commands: column 0 to n-1 from firstColumnCommand, ascending and descending.
  void SortByColumn(int column);
  void SetDescending(BOOL descending);
  // Checks and disables the sort items of a menu (all disabled when the list is empty):
  // columnCommands holds the command of each column.
  void PrepareSortItems(CMenu* menu, const UINT* columnCommands, UINT ascending, UINT descending);
  // Removes the About item and the separator before it when the About command is hidden.
  static void PrepareAboutItem(CMenu* menu, UINT about);
  // The list is empty: Close gets the focus now, or at the next activation.
  void FocusCloseWhenEmpty();
  int MessageBoxOf(UINT text, UINT style);

  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnRefreshCommand();
  afx_msg void OnCloseCommand();
  afx_msg void OnListSelChange();
  afx_msg void OnHelpTopics();
  afx_msg void OnAbout();
  DECLARE_MESSAGE_MAP()

  Shape m_Shape;
  CSortedListBox m_List;
  CExtListTitle* m_pTitle;
  CDialogAccelerator m_Accel;
  std::map<WORD, CTaskItem*> m_items;
  BOOL m_bAutoRefresh = TRUE;
  // The queue's file was found damaged and the user was told; told again only after it
  // read once more.
  bool m_bQueueUnreadableTold = false;
  uint32_t m_dwStamp = 0;
  UINT m_nFocusOnActivate = 0;
  HICON m_hBigIcon = NULL;
};
