/*
 * Shows the pending tasks of the scheduled queue and carries out the user's commands on them.
 * Menu, button and key commands arrive through the message map at thin handlers, which call the
 * methods that do the work. Hold, release and send-now go through COutboxItem::ChangeTask, which
 * locks the queue, rereads the task, alters it and writes it back. The base class then rebuilds
 * the rows in Refresh, which may delete items, so item pointers must not be kept across it.
 * Editing takes a longer path, with a lock on the task itself while the user works on a
 * transaction made from it.
 */
#include "outboxwnd.h"

#include <afxwait.h>

#include <stdio.h>
#include <string.h>

#include "cextstr.h"
#include "cfgids.h"
#include "utilshell.h"
#include "mainapp.h"
#include "outboxres.h"
#include "transact.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {


// Indexed by OutboxColumn, as are the default widths below; a new column needs an entry in both.
int g_outboxTitles[obColumnCount] = {IDS_OUTBOX_RECIPIENT, IDS_OUTBOX_FAX_NUMBER, IDS_TASK_DATE, IDS_TASK_STATUS,
                                     IDS_TASK_PAGES};
// Status: room for the longest status, "Retry limit reached (4 attempts)".
const int kOutboxWidths[obColumnCount] = {544, 408, 424, 620, 212};

// The registry key here is the root for the window's stored widths, placement, sort order and
// display limit. Sorting starts on the date column when no order is stored.
const CTaskListWindow::Shape kOutboxShape = {
    kOutBoxUIProperty, "Phone\\OutBox", IDS_OUTBOX_CAPTION, obColumnCount, g_outboxTitles, kOutboxWidths,
    obDate,            IDI_OUTBOX,      IDR_OUTBOX_ACCEL,   IDR_OUTBOX_POPUP, IDC_TASK_PROPERTIES, FALSE};

}  // namespace

// ---- COutboxItem ----

CString COutboxItem::GetStatusText() const {
  // The status decides first, then the result code for failures, and last the attempts count for a
  // task still waiting.
  const BYTE status = GetStatus();
  char text[256];
  switch (status) {
    case FAPI_TASK_SENDING: return CResString(IDS_OUTBOX_SENDING);
    case FAPI_TASK_PROCESSING: return CResString(IDS_OUTBOX_PROCESSING);
    case FAPI_TASK_ON_HOLD: return CResString(IDS_OUTBOX_ON_HOLD);
    case FAPI_TASK_RETRY_LIMIT:
      snprintf(text, sizeof text, CResString(IDS_OUTBOX_RETRY_LIMIT), (int)m_Task.GetAttemptsCount());
      return text;
    default: break;
  }
  const BYTE result = m_Task.GetResultCode();
  // The texts are compared, not the codes, because ResultText gives the same fallback for each
  // code it does not know. Result 2, for example, reads just "Failed".
  if (status == FAPI_TASK_FAILED || status >= 8) {
    // A result without a text of its own reads "Failed"; a known one "Failed: <result>".
    if (ResultText(result) == CResString(IDS_RESULT_FAILED)) return CResString(IDS_OUTBOX_FAILED);
    // The cast is required: a CString object cannot be passed through a variable argument list.
    snprintf(text, sizeof text, CResString(IDS_OUTBOX_FAILED_WITH), (const char*)ResultText(result));
    return text;
  }
  // A waiting task that was tried before shows its last result with the number of tries in
  // brackets; an untried one reads as ready.
  const int attempts = m_Task.GetAttemptsCount();
  if (attempts > 0) {
    snprintf(text, sizeof text, CResString(IDS_OUTBOX_TRY), attempts);
    return ResultText(result) + " (" + text + ")";
  }
  return CResString(IDS_OUTBOX_READY);
}

CString COutboxItem::GetDocumentText() const {
  // A task without a record counts as having no files and so gets the coversheet text.
  const unsigned files = m_Task.GetRecord() ? m_Task.GetFilesCount() : 0;
  if (files >= 2) return CResString(IDS_OUTBOX_MULTIPLE);
  if (files == 1) {
    if (m_Task.GetEventType() == FAPI_EVENT_POLL_ONLY) return CResString(IDS_OUTBOX_POLL_ONLY);
    const FILEENTRY* file = m_Task.GetFileEntry(0);
    if (file == nullptr) return CString();
    // The path field may be full to its last byte with no terminator, hence FieldText.
    // "C:\Fax\a.fax" is then cut to "a.fax".
    CString path = FieldText(file->Path, sizeof file->Path);
    const int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Mid(slash + 1) : path;
  }
  return CResString(IDS_OUTBOX_COVERSHEET);
}

CString COutboxItem::GetColumnText(int column) {
  switch (column) {
    case obRecipient: return GetRecipientText();
    case obNumber: return GetNumberText();
    case obDate: return GetDateText() + "  " + GetTimeText();
    case obStatus: return GetStatusText();
    case obPages: return GetPagesText();
  }
  return CString();
}

CString COutboxItem::GetSortText(int sortKey, int) {
  // The low 15 bits of a sort key are the column and bit 0x8000 is the descending flag.
  const int column = sortKey & 0x7FFF;
  if (column == obRecipient) return GetDocumentText();
  if (column == obDate) return GetDateText() + GetTimeText();
  return GetColumnText(column);
}

// Dates and page counts are compared as numbers, because their texts would order wrongly: "10"
// sorts before "9", and a localized date need not start with the year. Other columns compare their
// displayed text, case-sensitively.
int COutboxItem::OnSortItem(CDataListItem* otherItem, int sortKey, int) {
  COutboxItem* other = static_cast<COutboxItem*>(otherItem);
  const int column = sortKey & 0x7FFF;
  int r = 0;
  if (column == obDate) {
    const long long a = GetSendStamp(), b = other->GetSendStamp();
    r = a < b ? -1 : a > b ? 1 : 0;
  } else if (column == obPages) {
    const unsigned a = m_Task.GetPageCount(), b = other->m_Task.GetPageCount();
    r = a < b ? -1 : a > b ? 1 : 0;
  } else {
    r = strcmp(GetColumnText(column), other->GetColumnText(column));
  }
  // The comparison is made for ascending order and just its sign is turned for a descending key.
  return (sortKey & 0x8000) ? -r : r;
}

// The common frame of the task changes. FALSE has two causes, which waitResult tells apart: the
// lock was not had, or it was had (done) but the task could not be reread or written.
template <class Change>
BOOL COutboxItem::ChangeTask(Change change, int* waitResult, DWORD timeLimit) {
  uint32_t count = 0;
  const int waited = CFAPI_Task::WaitForQueueLock(FAPI_QUEUE_SCHEDULED, &count, NULL, timeLimit);
  if (waitResult != nullptr) *waitResult = waited;
  if (waited != CPumpingWait::done) return FALSE;
  BOOL done = FALSE;
  // The row's copy may be older than the queue's record. Rereading under the lock keeps the write
  // from overwriting what the engine changed in the meantime.
  if (Reload()) {
    change(m_Task);
    done = m_Task.UpdateTask() != 0;
    if (!done) Reload();  // the copy shows what the queue holds
  }
  // Reached whether or not the change succeeded, so a lock that was had is given back. A new early
  // return above would leave the queue locked.
  FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
  return done;
}

BOOL COutboxItem::Hold(int* waitResult, DWORD timeLimit) {
  return ChangeTask([](CFAPI_Task& task) {
    if (task.GetStatus() != FAPI_TASK_ON_HOLD) task.SetStatus(FAPI_TASK_ON_HOLD);
  }, waitResult, timeLimit);
}

// The status is tested again on the reread task, so one that is no longer on hold keeps its
// current status.
BOOL COutboxItem::Release(int* waitResult, DWORD timeLimit) {
  return ChangeTask([](CFAPI_Task& task) {
    if (task.GetStatus() == FAPI_TASK_ON_HOLD) task.SetStatus(FAPI_TASK_READY);
  }, waitResult, timeLimit);
}

// Also releases a held task, since the status becomes ready whatever it was before.
BOOL COutboxItem::SendNow(const CTime& when, int retryLimit, int* waitResult, DWORD timeLimit) {
  return ChangeTask([&](CFAPI_Task& task) {
    FAPI_DATE date = FapiMakeDate((unsigned)when.GetYear(), (unsigned)when.GetMonth(), (unsigned)when.GetDay());
    // A task locked for editing keeps its year one ahead.
    if (task.IsLocked()) date = CFAPI_Task::ShiftYear(date, +1);
    task.SetSendDate(date);
    task.SetSendTime(FapiMakeTime((unsigned)when.GetHour(), (unsigned)when.GetMinute()));
    // With a limit of 3, a count of 4 starts again at 0, while a count of 3 is kept.
    if (task.GetAttemptsCount() > retryLimit) task.SetAttemptsCount(0);
    task.SetStatus(FAPI_TASK_READY);
  }, waitResult, timeLimit);
}

// ---- COutboxWindow ----

BEGIN_MESSAGE_MAP(COutboxWindow, CTaskListWindow)
  ON_COMMAND(ID_OUTBOX_PROPERTIES, OnProperties)
  ON_COMMAND(ID_OUTBOX_PROPERTIES2, OnProperties)
  ON_BN_CLICKED(IDC_TASK_PROPERTIES, OnProperties)
  ON_COMMAND(ID_OUTBOX_DELETE, OnDelete)
  ON_COMMAND(ID_OUTBOX_DELETE2, OnDelete)
  ON_BN_CLICKED(IDC_TASK_DELETE, OnDelete)
  ON_COMMAND(ID_OUTBOX_HOLD, OnHold)
  ON_COMMAND(ID_OUTBOX_SEND_NOW, OnSendNow)
  ON_COMMAND(ID_OUTBOX_OFFLINE, OnOffline)
  ON_COMMAND_RANGE(ID_OUTBOX_SORT_FIRST, ID_OUTBOX_SORT_FIRST + obColumnCount - 1, OnSort)
  ON_COMMAND(ID_OUTBOX_ASCENDING, OnAscending)
  ON_COMMAND(ID_OUTBOX_DESCENDING, OnDescending)
  ON_COMMAND(ID_OUTBOX_EXIT, OnCloseCommand)
  ON_COMMAND(ID_OUTBOX_ABOUT, OnAbout)
  ON_LBN_DBLCLK(IDC_TASK_LIST, OnListDblClk)
END_MESSAGE_MAP()

COutboxWindow::COutboxWindow(CWnd* notify) : CTaskListWindow(kOutboxShape, notify) {}

// The dialog is modeless. OnInitDialog runs inside Create, so the list is filled by the time this
// returns, which is why the wait cursor is shown.
BOOL COutboxWindow::CreateWindowOf() {
  CWaitCursor wait;
  return Create(IDD_OUTBOX, NULL);
}

COutboxWindow* COutboxWindow::Open(CWnd* notify) {
  COutboxWindow* outbox = new COutboxWindow(notify);
  if (!outbox->CreateWindowOf()) {
    delete outbox;
    return NULL;
  }
  outbox->ShowWindow(SW_SHOW);
  return outbox;
}

BOOL COutboxWindow::OnInitDialog() {
  CTaskListWindow::OnInitDialog();
  return TRUE;
}

// Refresh asks this for each queue entry it can read. A task that moves to another status, such as
// processing, loses its row although it is still in the queue.
BOOL COutboxWindow::IsListed(BYTE status, BOOL) {
  return status == FAPI_TASK_READY || status == FAPI_TASK_SENDING || status == FAPI_TASK_ON_HOLD ||
         status == FAPI_TASK_FAILED || status == FAPI_TASK_RETRY_LIMIT;
}

// Refresh asks this for a row that leaves the list while its task is still in the queue; TRUE lets
// the job file be removed.
BOOL COutboxWindow::IsJobFileDone(BYTE status) {
  // Processing (2) and the second ready state (5) are still to be sent: their job files stay.
  // So does a sent task's (6): the send log lists it, and a resend rebuilds the fax from it
  // (the task record alone holds neither the cover page's texts nor the recipients'
  // companies). The send log removes it once the task has left the queue.
  return status >= 8;
}

// The static casts to COutboxItem in this window rely on rows being made here. The base class
// takes ownership of the item.
CTaskItem* COutboxWindow::CreateItem(int handle) { return new COutboxItem(handle); }

// Rows of other programs stay out, so commands built on this list pass over them silently.
std::vector<COutboxItem*> COutboxWindow::SelectedOwnTasks() {
  std::vector<COutboxItem*> own;
  for (CTaskItem* item : GetSelectedItems())
    if (item->IsOwn()) own.push_back(static_cast<COutboxItem*>(item));
  return own;
}

// Works as a toggle: the tasks are released just when all own selected ones are on hold, otherwise
// they are all put on hold. With two held and one ready, the first call holds the third and the
// next releases all three.
void COutboxWindow::HoldSelected() {
  const std::vector<COutboxItem*> own = SelectedOwnTasks();
  bool allHeld = !own.empty();
  for (COutboxItem* item : own)
    if (item->GetStatus() != FAPI_TASK_ON_HOLD) allHeld = false;
  for (COutboxItem* item : own) {
    int waited = CPumpingWait::done;
    const BOOL changed = allHeld ? item->Release(&waited, m_queueWaitLimit) : item->Hold(&waited, m_queueWaitLimit);
    // The lock not had: the list is not read now either (the other program still holds the
    // queue); the window's own refresh shows what changed.
    if (!ChangeMayGoOn(changed, waited)) return;
  }
  Refresh();
}

// The first test lets the loop go on when the lock was had but this one task could not be changed.
// After a wait that ended otherwise, trying the next task would probably mean waiting again, so
// the caller stops.
BOOL COutboxWindow::ChangeMayGoOn(BOOL changed, int waitResult) {
  if (changed || waitResult == CPumpingWait::done) return TRUE;  // a task the engine took meanwhile
  if (waitResult == CPumpingWait::gaveUp || waitResult == CPumpingWait::failed)
    MessageBoxOf(IDS_OUTBOX_QUEUE_BUSY, MB_ICONEXCLAMATION | MB_OK);
  return FALSE;
}

void COutboxWindow::SendSelectedNow() {
  const int retryLimit = (int)GetConfigOption(CFG_SEND_RETRIES, 0);
  // Taken once, so that all tasks of the selection get the same send time.
  const CTime now = CTime::GetCurrentTime();
  for (COutboxItem* item : SelectedOwnTasks()) {
    if (item->GetStatus() == FAPI_TASK_SENDING) continue;
    int waited = CPumpingWait::done;
    const BOOL changed = item->SendNow(now, retryLimit, &waited, m_queueWaitLimit);
    if (!ChangeMayGoOn(changed, waited)) return;   // as for Hold
    FapiBumpCounter(FAPI_COUNTER_STATUS);
  }
  Refresh();
}

void COutboxWindow::EditSelected() {
  const std::vector<CTaskItem*> selected = GetSelectedItems();
  if (selected.size() != 1) return;
  CTaskItem* item = selected[0];
  if (!item->IsOwn()) {
    MessageBoxOf(IDS_OUTBOX_NOT_OURS, MB_ICONEXCLAMATION | MB_OK);
    return;
  }
  // The lock keeps the engine from starting the task while it is edited.
  int waited = CPumpingWait::done;
  if (!item->GetTask().Lock(1, &waited, m_queueWaitLimit)) {
    // The wait itself succeeded, so the refusal concerns the task; otherwise the failed wait is
    // reported the same way as for Hold.
    if (waited == CPumpingWait::done) MessageBoxOf(IDS_OUTBOX_CANT_EDIT_SENDING, MB_ICONEXCLAMATION | MB_OK);
    else ChangeMayGoOn(FALSE, waited);
    return;
  }
  // Kept apart because the item may be deleted below, before the handle is last needed.
  const int oldHandle = item->GetHandle();
  TransDelete(TransCreate());  // clears a stale print-to-file handshake window
  PFAXTRANSACTION transaction = TransRetrieveTask(oldHandle);
  BOOL replaced = FALSE;
  if (transaction == nullptr) {
    ::MessageBeep(0);
  } else if (TransEditPrompt(transaction, NULL) != nullptr) {
    const int result = TransSubmitTask(transaction, NULL);  // frees the transaction
    transaction = nullptr;
    // A negative result means that nothing was submitted, and the old task is unlocked at the end.
    if (result >= 0) {
      replaced = TRUE;
      // The task came back under a new handle, so the old row goes. It leaves m_items before
      // Refresh runs; otherwise Refresh would see a task that has gone and consider its job file
      // for removal.
      if (result != oldHandle) {
        const int index = m_List.FindItem(item, -1);
        if (index >= 0) m_List.DeleteItem(index);
        m_items.erase((WORD)oldHandle);
        delete item;
        item = nullptr;
        Refresh();
        // The new task has no row when its status is not listed or it falls beyond the display
        // limit.
        if (CTaskItem* fresh = FindItem(result)) {
          const int at = m_List.FindItem(fresh, -1);
          if (at >= 0) m_List.SelectItem(at, TRUE);
        }
      }
      FapiBumpCounter(FAPI_COUNTER_STATUS);
      UpdateControls();
    }
  }
  // Cancelling, a failed retrieval and a failed submit all end here and must give the task back to
  // the engine. The transaction is still set just when TransSubmitTask has not consumed it.
  if (!replaced && item != nullptr) item->GetTask().Lock(0);
  if (transaction != nullptr) TransDelete(transaction);
}

void COutboxWindow::ToggleOffline() {
  // The flipped option is stored before the configuration and status updates run. PrepareMenu
  // reads the same option for the check mark.
  SetConfigOption(CFG_WORK_OFFLINE, GetConfigOption(CFG_WORK_OFFLINE, 0) ? 0 : 1, 0);
  UpdateConfig();
  FaxUpdateStatus(2);
}

void COutboxWindow::PrepareMenu(CMenu* menu) {
  const std::vector<CTaskItem*> selected = GetSelectedItems();
  const std::vector<COutboxItem*> own = SelectedOwnTasks();
  int held = 0;
  bool sending = false;
  for (COutboxItem* item : own) {
    if (item->GetStatus() == FAPI_TASK_ON_HOLD) ++held;
    if (item->GetStatus() == FAPI_TASK_SENDING) sending = true;
  }
  // A mixed selection grays the command, since one check mark could not describe it: with three
  // own tasks, Hold is enabled for 0 or 3 held, not for 1 or 2.
  const bool holdEnabled = !selected.empty() && !own.empty() && !sending && (held == 0 || held == (int)own.size());
  menu->EnableMenuItem(ID_OUTBOX_HOLD, MF_BYCOMMAND | (holdEnabled ? MF_ENABLED : MF_GRAYED));
  menu->CheckMenuItem(ID_OUTBOX_HOLD,
                      MF_BYCOMMAND | (!own.empty() && held == (int)own.size() ? MF_CHECKED : MF_UNCHECKED));
  const UINT one = selected.size() == 1 ? MF_ENABLED : MF_GRAYED;
  // Both IDs are set because the opened menu may carry either one; EnableMenuItem does nothing for
  // an ID that is missing.
  menu->EnableMenuItem(ID_OUTBOX_PROPERTIES, MF_BYCOMMAND | one);
  menu->EnableMenuItem(ID_OUTBOX_PROPERTIES2, MF_BYCOMMAND | one);
  // No selection is needed: DeleteTasks then offers to delete all rows shown.
  const UINT any = m_List.GetCount() > 0 ? MF_ENABLED : MF_GRAYED;
  menu->EnableMenuItem(ID_OUTBOX_DELETE, MF_BYCOMMAND | any);
  menu->EnableMenuItem(ID_OUTBOX_DELETE2, MF_BYCOMMAND | any);
  // Just a lone sending task grays the command. In a larger selection SendSelectedNow skips the
  // tasks that are being sent.
  const bool singleSending = selected.size() == 1 && selected[0]->GetStatus() == FAPI_TASK_SENDING;
  menu->EnableMenuItem(ID_OUTBOX_SEND_NOW,
                       MF_BYCOMMAND | (!selected.empty() && !singleSending ? MF_ENABLED : MF_GRAYED));
  menu->CheckMenuItem(ID_OUTBOX_OFFLINE,
                      MF_BYCOMMAND | (GetConfigOption(CFG_WORK_OFFLINE, 0) ? MF_CHECKED : MF_UNCHECKED));
  ::SetMenuDefaultItem(menu->m_hMenu, ID_OUTBOX_PROPERTIES2, FALSE);
  ::SetMenuDefaultItem(menu->m_hMenu, ID_OUTBOX_PROPERTIES, FALSE);
  // Must stay in step with the command range in the message map and the subtraction in OnSort.
  static const UINT sorts[obColumnCount] = {ID_OUTBOX_SORT_FIRST, ID_OUTBOX_SORT_FIRST + 1, ID_OUTBOX_SORT_FIRST + 2,
                                            ID_OUTBOX_SORT_FIRST + 3, ID_OUTBOX_SORT_FIRST + 4};
  PrepareSortItems(menu, sorts, ID_OUTBOX_ASCENDING, ID_OUTBOX_DESCENDING);
  PrepareAboutItem(menu, ID_OUTBOX_ABOUT);
}

void COutboxWindow::OnProperties() { EditSelected(); }
void COutboxWindow::OnDelete() { DeleteTasks(); }
void COutboxWindow::OnHold() { HoldSelected(); }
void COutboxWindow::OnSendNow() { SendSelectedNow(); }
void COutboxWindow::OnOffline() { ToggleOffline(); }
// The distance from the first ID is the column: 40114 - 40112 = 2, which is obDate.
void COutboxWindow::OnSort(UINT id) { SortByColumn((int)(id - ID_OUTBOX_SORT_FIRST)); }
void COutboxWindow::OnAscending() { SetDescending(FALSE); }
void COutboxWindow::OnDescending() { SetDescending(TRUE); }
void COutboxWindow::OnListDblClk() { EditSelected(); }


