/*
 * Keeps a list window in step with the engine's scheduled queue. A one-second timer asks whether
 * the queue changed and, if so, Refresh reads it under the queue lock, reuses the rows of known
 * tasks, creates rows for new ones and drops the rest. Derived windows supply a Shape and decide
 * which tasks are listed, what a row is and when a job file is done with. The items belong to
 * m_items, while the list control holds pointers to the same objects, so a row must leave the
 * control before its item is deleted. Column widths and window placement are restored on opening
 * and saved on destruction.
 */
#include "tasklist.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <set>
#include <string>

#include "cextstr.h"
#include "cfgids.h"
#include "mainapp.h"
#include "outboxres.h"
#include "recvstore.h"
#include "taggedfile.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

const UINT kTimerID = 2;


}  // namespace

// Reads a fixed-width record field, which has no terminator when the text fills it: twelve
// characters in a 12-byte field come back whole, and nothing beyond the width is read. A null
// field gives an empty string.
CString FieldText(const char* field, size_t width) {
  if (field == nullptr) return CString();
  size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return CString(field, (int)n);
}

// Codes and string numbers do not run in parallel: 8 gives 260 and 10 gives 261. String 269 is
// skipped because it is the fallback for unlisted codes, and COutboxItem::GetStatusText compares
// against that text.
CString ResultText(BYTE result) {
  switch (result) {
    case 0: return CResString(256);
    case 1: return CResString(257);
    case 6: return CResString(258);
    case 7: return CResString(259);
    case 8: return CResString(260);
    case 10: return CResString(261);
    case 11: return CResString(262);
    case 12: return CResString(263);
    case 13: return CResString(264);
    case 14: return CResString(265);
    case 15: return CResString(266);
    case 16: return CResString(267);
    case 20: return CResString(268);
    case 27: return CResString(270);
  }
  return CResString(IDS_RESULT_FAILED);
}

// The rectangle is written as left, right, top, bottom, not in the order of a RECT. ParsePlacement
// reads it back the same way, so change both together.
CString PlacementText(const WINDOWPLACEMENT& wp) {
  char text[160];
  snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", (int)wp.showCmd, (int)wp.flags,
           (int)wp.ptMinPosition.x, (int)wp.ptMinPosition.y, (int)wp.ptMaxPosition.x, (int)wp.ptMaxPosition.y,
           (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.top,
           (int)wp.rcNormalPosition.bottom);
  return text;
}

BOOL ParsePlacement(const char* text, WINDOWPLACEMENT* wp) {
  int v[10];
  // Catches trailing text: one character after the tenth number makes sscanf return 11, and the
  // whole string is rejected, as it is with fewer than ten numbers.
  char tail = 0;
  if (text == nullptr || sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                &v[6], &v[7], &v[8], &v[9], &tail) != 10)
    return FALSE;
  // An empty or inverted rectangle is refused before wp is touched, so after FALSE the caller's
  // structure is as it was.
  if (v[7] <= v[6] || v[9] <= v[8]) return FALSE;
  memset(wp, 0, sizeof *wp);
  wp->length = sizeof *wp;
  wp->showCmd = (UINT)v[0];
  wp->flags = (UINT)v[1];
  wp->ptMinPosition = CPoint(v[2], v[3]);
  wp->ptMaxPosition = CPoint(v[4], v[5]);
  // CRect wants left, top, right, bottom, hence the crossed indexes. A text ending in
  // "100,800,50,400" gives a window 700 wide and 350 high.
  wp->rcNormalPosition = CRect(v[6], v[8], v[7], v[9]);
  return TRUE;
}

// ---- CTaskItem ----

CTaskItem::CTaskItem(int handle) : m_Task(handle), m_nHandle(handle) {}

BOOL CTaskItem::Reload() {
  m_Task.Clear();
  return m_Task.Initialize(m_nHandle) != 0;
}

// A locked task is stored with its year one ahead, so one due in 2030 is recorded as 2031 and
// shown here as 2030.
FAPI_DATE CTaskItem::GetRealSendDate() const {
  const FAPI_DATE date = m_Task.GetSendDate();
  return m_Task.IsLocked() ? CFAPI_Task::ShiftYear(date, -1) : date;
}

// The multipliers exceed the range of each part, so a smaller part cannot spill into the next. For
// the year 2000, the day count is (1300 + 0) * 32 + 31 = 41631 for 31 January and (1300 + 1) * 32
// + 1 = 41633 for 1 February. The result is good for ordering; differences are not true minutes.
long long CTaskItem::GetSendStamp() const {
  const FAPI_DATE d = GetRealSendDate();
  const FAPI_TIME t = m_Task.GetSendTime();
  struct tm when = {};
  when.tm_year = (int)FapiDateYear(d) - 1900;
  when.tm_mon = (int)FapiDateMonth(d) - 1;
  when.tm_mday = (int)FapiDateDay(d);
  // A count that orders like the calendar, without the time zone's say.
  return ((((long long)when.tm_year * 13 + when.tm_mon) * 32 + when.tm_mday) * 24 + FapiTimeHour(t)) * 60 +
         FapiTimeMinute(t);
}

CString CTaskItem::GetDateText() const {
  const FAPI_DATE d = GetRealSendDate();
  return MainProcess().locale.FormatDate((int)FapiDateYear(d), (int)FapiDateMonth(d), (int)FapiDateDay(d));
}

CString CTaskItem::GetTimeText() const {
  const FAPI_TIME t = m_Task.GetSendTime();
  return MainProcess().locale.FormatTime((int)FapiTimeHour(t), (int)FapiTimeMinute(t), -1);
}

// Takes the first phone entry, also for a group. The space between the names stays even when one
// of them is empty.
CString CTaskItem::GetRecipientText() const {
  const PHONEENTRY* entry = m_Task.GetPhoneEntry(0);
  if (entry == nullptr) return CString();
  return FieldText(entry->FirstName, sizeof entry->FirstName) + " " + FieldText(entry->LastName, sizeof entry->LastName);
}

CString CTaskItem::GetNumberText() const {
  // Without a record the count is taken as 0, which then reads as manual dialling, as does a
  // missing phone entry.
  const unsigned count = m_Task.GetRecord() ? m_Task.GetPhoneNumbersCount() : 0;
  if (count > 1) return CResString(IDS_TASK_GROUP);
  const PHONEENTRY* entry = count == 1 ? m_Task.GetPhoneEntry(0) : nullptr;
  if (entry == nullptr) return CResString(IDS_TASK_MANUAL_DIAL);
  return FieldText(entry->FaxNumber, sizeof entry->FaxNumber);
}

// A 12-character name leaves no room for a terminator, so the width is passed explicitly.
CString CTaskItem::GetUserFile() const { return FieldText(m_Task.GetUserFile(), 12); }

CString CTaskItem::GetPagesText() const {
  const unsigned pages = m_Task.GetRecord() ? m_Task.GetPageCount() : 0;
  const char* file = m_Task.GetUserFile();
  // The column stays blank for zero pages and for a user file name starting with a space, which
  // RemoveJobFile also treats as no name.
  if (pages == 0 || (file != nullptr && file[0] == ' ')) return CString();
  char text[16];
  snprintf(text, sizeof text, "%i", (int)pages);
  return text;
}

void CTaskItem::OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format) {
  CRect cell = rect;
  int x = cell.left + offset.x;
  // The base class draws the bitmap in the first column. Text and cell then move right by its
  // width plus one, so a 16-pixel bitmap shifts them by 17.
  if (field == 0 && m_wBitmapID) {
    CBitmapListItem::OnDrawItem(dc, offset, rect, field, format);
    x += m_nBitmapWidth + 1;
    cell.left += m_nBitmapWidth + 1;
  }
  const CString text = GetColumnText(field);
  DrawText(dc, x, cell.top + offset.y, &cell, text, text.GetLength());
}

// ---- CTaskListWindow ----

BEGIN_MESSAGE_MAP(CTaskListWindow, CListWindow)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_ACTIVATE()
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(ID_TASK_REFRESH, OnRefreshCommand)
  ON_COMMAND(ID_TASK_CLOSE, OnCloseCommand)
  ON_BN_CLICKED(IDC_TASK_CLOSE, OnCloseCommand)
  ON_LBN_SELCHANGE(IDC_TASK_LIST, OnListSelChange)
  ON_COMMAND(ID_TASK_HELP, OnHelpTopics)
END_MESSAGE_MAP()

CTaskListWindow::CTaskListWindow(const Shape& shape, CWnd* notify)
    : CListWindow(shape.kind, notify), m_Shape(shape), m_pTitle(new CExtListTitle(shape.columnTitles, shape.columns)) {}

CTaskListWindow::~CTaskListWindow() {
  for (auto& entry : m_items) delete entry.second;
  m_items.clear();
  delete m_pTitle;
}

CTaskItem* CTaskListWindow::FindItem(int handle) {
  // The map's key is the handle cut to 16 bits, the same cast Refresh uses when it stores a row.
  auto it = m_items.find((WORD)handle);
  return it == m_items.end() ? nullptr : it->second;
}

// The pointers remain owned by m_items and follow the order of the list, not of the handles.
std::vector<CTaskItem*> CTaskListWindow::GetSelectedItems() {
  std::vector<CTaskItem*> selected;
  const int count = m_List.GetCount();
  for (int i = 0; i < count; ++i)
    if (m_List.IsSelected(i)) selected.push_back(static_cast<CTaskItem*>(m_List.GetItem(i)));
  return selected;
}

BOOL CTaskListWindow::OnInitDialog() {
  CWaitCursor wait;
  CListWindow::OnInitDialog();
  MainProcess().locale.Initialize();
  m_Accel.SetAcceleratorTable(AfxGetResourceHandle(), m_Shape.accelerators);
  m_hBigIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(m_Shape.icon));
  if (m_hBigIcon) SetIcon(m_hBigIcon, TRUE);
  // The stamp is set before the first Refresh, so that the timer compares later queue changes with
  // a point before the list was read.
  FapiQueueChanged(0, FAPI_QUEUE_SCHEDULED, &m_dwStamp);

  CRect place;
  // The template's placeholder marks where the list belongs. Its screen rectangle is converted
  // because a child window is created in client coordinates.
  CWnd* placeholder = GetDlgItem(IDC_TASK_PLACEHOLDER);
  placeholder->GetWindowRect(&place);
  ScreenToClient(&place);
  // LBS_NOTIFY makes the control report selection changes and double clicks, on which the message
  // maps depend; LBS_EXTENDEDSEL allows several rows to be selected.
  m_List.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_EXTENDEDSEL | LBS_NOTIFY, place, this,
                IDC_TASK_LIST);
  // Placing the list right after the placeholder in the Z order gives it the placeholder's
  // position in the tab order.
  m_List.SetWindowPos(placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_List.SetTitleItem(m_pTitle);
  std::vector<int> fields(m_Shape.columns), widths(m_Shape.columns);
  for (int i = 0; i < m_Shape.columns; ++i) {
    fields[i] = i;
    char name[8];
    // Column 3 is stored under the name "03"; SaveSettings must build its names the same way.
    snprintf(name, sizeof name, "%02d", i);
    const int stored =
        (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, CString(m_Shape.key) + "\\Widths", name, 0);
    // A missing or zero width falls back to the default, so a column saved with zero width is
    // visible again next time.
    widths[i] = stored > 0 ? stored : m_Shape.defaultWidths[i];
  }
  m_List.SetFieldOrder(fields.data(), m_Shape.columns);
  m_List.SetColumnSortOrder(fields.data(), m_Shape.columns);
  m_List.SetFieldWidths(widths.data(), m_Shape.columns);
  m_List.LoadSortOrder(m_Shape.key, "Sort", m_Shape.defaultSort, m_Shape.columns);
  m_List.SetPopUpMenu(m_Shape.popupMenu);
  RestorePlacement();
  Refresh();
  // Started last, when the list, its columns and the first rows exist.
  SetTimer(kTimerID, 1000, NULL);
  return TRUE;
}

BOOL CTaskListWindow::PreTranslateMessage(MSG* msg) {
  // The window's own accelerators come first, since the dialog's key handling in the base class
  // could otherwise consume the keys.
  if (m_Accel.TranslateDialogAccelerator(m_hWnd, msg)) return TRUE;
  return CListWindow::PreTranslateMessage(msg);
}

void CTaskListWindow::EnableAutoRefresh(BOOL on) {
  m_bAutoRefresh = on;
  // Catches up at once, because neither the timer nor the Refresh command does anything while
  // refreshing is off.
  if (on) Refresh();
}

void CTaskListWindow::RemoveJobFile(const CString& name) {
  // The name comes from a record another program wrote: only a plain file name of the work
  // folder is removed.
  if (name.IsEmpty() || name[0] == ' ' || name == "." || name == ".." || name.FindOneOf("\\/:") >= 0) return;
  CString folder = GetConfigString(CFGSTR_WORK_DIR, 0);
  // Without a work folder the bare name would refer to the current directory, so nothing is
  // removed.
  if (folder.IsEmpty()) return;
  if (folder[folder.GetLength() - 1] != '\\') folder += '\\';
  CTaggedFile::Remove(folder + name);
}

// Rows are sorted out by moving them: an item still listed goes from m_items to fresh, and
// whatever remains in m_items has left the list. Its job file is judged first, then the row and
// the item are deleted, and fresh takes the map's place.
void CTaskListWindow::Refresh() {
  if (!m_bAutoRefresh || !m_List.GetSafeHwnd()) return;
  const int limit = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, m_Shape.key, "Size", 100);
  m_List.Invalidate();
  m_List.SetRedraw(FALSE);
  std::map<WORD, CTaskItem*> fresh;
  std::set<std::string> jobFilesInUse;
  bool wholeQueueRead = false;
  int shown = 0, total = 0;
  bool unreadable = false;
  {
    // Covers both loops, so the decision about job files rests on the same queue that the rows
    // were read from. The lock ends with this block, before rows are deleted or a message box can
    // open.
    items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
    // A damaged queue file shows no task at all: that is said, and nothing is removed.
    unreadable = lock.Held() && lock.Count() == 0 && items::QueueUnreadable(FAPI_QUEUE_SCHEDULED);
    try {
      for (uint32_t i = 0; i < lock.Count(); ++i) {
        FAPI_TASK header = {};
        if (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, (int32_t)i, &header, FAPI_TASK_HEADER_SIZE) < 0) {
          continue;
        }
        CString jobFile = FieldText(header.UserFile, sizeof header.UserFile);
        jobFile.MakeUpper();
        // Recorded before the filters below, so that tasks which are not listed protect their
        // files too. Upper case is used because Windows file names ignore case.
        jobFilesInUse.insert((const char*)jobFile);
        const WORD handle = (WORD)header.TaskHandle;
        auto old = m_items.find(handle);
        if (fresh.count(handle)) continue;  // one row per handle
        if (!IsListed(header.Status, old != m_items.end())) continue;
        // Counts the listed tasks beyond the limit as well: with a limit of 100 and 130 such
        // tasks, shown ends at 100 and total at 130, and the title says so.
        ++total;
        if (shown >= limit) continue;
        ++shown;
        // The object is reused, so its row remains in the control and need not be added again;
        // just its copy of the task is read anew.
        if (old != m_items.end()) {
          CTaskItem* item = old->second;
          m_items.erase(old);
          item->Reload();
          fresh[handle] = item;
        } else if (CTaskItem* item = CreateItem(header.TaskHandle)) {
          fresh[handle] = item;
          m_List.AddItem(item);
        }
      }
      // Left false when an exception ends the loop. Rows not reached then still leave the list,
      // but no job file is removed on an incomplete reading.
      wholeQueueRead = true;
    } catch (CException* e) {
      e->Delete();
    }
    // The rows that left the list. Whether a task's job file is done with is decided on the
    // queue as it is now, under the same lock: a task the loop could not read, or one only
    // beyond the display limit, is still there and keeps its file; so does a file that a
    // task still in the queue names (a new task may have been given a freed name).
    for (auto& entry : m_items) {
      if (!wholeQueueRead) break;
      CTaskItem* item = entry.second;
      FAPI_TASK header = {};
      const int32_t read = FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, item->GetHandle(), &header,
                                         FAPI_TASK_HEADER_SIZE);
      CString name;
      // For a task gone from the queue the name comes from the row's own copy; for one still there
      // but done, from the header just read. In other cases, read errors included, the name stays
      // empty and the file is kept.
      if (read == FAPI_ERR_NOT_FOUND)
        name = item->GetUserFile();
      else if (read >= 0 && IsJobFileDone(header.Status))
        name = FieldText(header.UserFile, sizeof header.UserFile);
      CString key = name;
      key.MakeUpper();
      if (read == FAPI_ERR_NOT_FOUND && jobFilesInUse.count((const char*)key)) continue;
      if (!name.IsEmpty()) RemoveJobFile(name);
    }
  }
  for (auto& entry : m_items) {
    // The control holds a bare pointer to the item, so its row goes before the item is deleted.
    const int index = m_List.FindItem(entry.second, -1);
    if (index >= 0) m_List.DeleteItem(index);
    delete entry.second;
  }
  // The map left with deleted pointers is discarded when this method returns.
  m_items.swap(fresh);

  CString title = CResString(m_Shape.title);
  if (shown < total) {
    char count[64];
    snprintf(count, sizeof count, CResString(IDS_TASK_SHOWN_OF), shown, total);
    title += CString(" ") + count;
  }
  SetWindowText(title);
  m_List.SetRedraw(TRUE);
  m_List.Invalidate();
  UpdateControls();
  FapiBumpCounter(FAPI_COUNTER_STATUS);
  // One reading without the fault clears the flag, so a later damage is reported again.
  if (!unreadable) {
    m_bQueueUnreadableTold = false;
  } else if (!m_bQueueUnreadableTold) {
    m_bQueueUnreadableTold = true;  // before the box: the refresh timer runs while it shows
    MessageBoxOf(IDS_TASK_QUEUE_UNREADABLE, MB_ICONEXCLAMATION | MB_OK);
  }
}

void CTaskListWindow::DeleteTasks() {
  const std::vector<CTaskItem*> selected = GetSelectedItems();
  // An empty selection means all rows, and the user is asked a different question. Tasks beyond
  // the display limit have no row in m_items and are not deleted.
  const UINT question = selected.empty() ? IDS_OUTBOX_DELETE_ALL : IDS_OUTBOX_DELETE_SEL;
  if (MessageBoxOf(question, MB_ICONEXCLAMATION | MB_YESNO) != IDYES) return;
  CWaitCursor wait;
  std::vector<int> handles;
  if (selected.empty())
    for (auto& entry : m_items) handles.push_back(entry.second->GetHandle());
  else
    for (CTaskItem* item : selected) handles.push_back(item->GetHandle());
  // Handle 0 would abort the call in progress: a row never stands for that.
  for (int handle : handles)
    if (handle > 0) FapiDeleteTask(handle);
  Refresh();
}

int CTaskListWindow::MessageBoxOf(UINT text, UINT style) {
  CString caption;
  GetWindowText(caption);
  return MessageBox(CResString(text), caption, style);
}

void CTaskListWindow::SortByColumn(int column) {
  // Keeps the direction bit and replaces the column: 0x8002, column 2 descending, becomes 0x8003
  // for column 3. SetDescending does the reverse.
  int order = (m_List.GetCurrentSortOrder() & 0x8000) | column;
  m_List.SetSortOrder(&order, 1);
}

void CTaskListWindow::SetDescending(BOOL descending) {
  int order = (m_List.GetCurrentSortOrder() & 0x7FFF) | (descending ? 0x8000 : 0);
  m_List.SetSortOrder(&order, 1);
}

// The current column and direction are checked and also grayed, since choosing them again would
// change nothing. An empty list grays the rest too. columnCommands must hold one ID for each
// column of the Shape.
void CTaskListWindow::PrepareSortItems(CMenu* menu, const UINT* columnCommands, UINT ascending, UINT descending) {
  const int order = m_List.GetCurrentSortOrder();
  const BOOL empty = m_List.GetCount() == 0;
  for (int i = 0; i < m_Shape.columns; ++i) {
    const BOOL current = (order & 0x7FFF) == i;
    menu->CheckMenuItem(columnCommands[i], MF_BYCOMMAND | (current ? MF_CHECKED : MF_UNCHECKED));
    menu->EnableMenuItem(columnCommands[i], MF_BYCOMMAND | (current || empty ? MF_GRAYED : MF_ENABLED));
  }
  const BOOL down = (order & 0x8000) != 0;
  menu->CheckMenuItem(ascending, MF_BYCOMMAND | (!down ? MF_CHECKED : MF_UNCHECKED));
  menu->EnableMenuItem(ascending, MF_BYCOMMAND | (!down || empty ? MF_GRAYED : MF_ENABLED));
  menu->CheckMenuItem(descending, MF_BYCOMMAND | (down ? MF_CHECKED : MF_UNCHECKED));
  menu->EnableMenuItem(descending, MF_BYCOMMAND | (down || empty ? MF_GRAYED : MF_ENABLED));
}

void CTaskListWindow::PrepareAboutItem(CMenu* menu, UINT about) {
  if (!GetConfigOption(CFG_HIDE_ABOUT, 0)) return;
  const int count = menu->GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    if (menu->GetMenuItemID(i) != about) continue;
    menu->DeleteMenu(i, MF_BYPOSITION);
    // GetMenuItemID gives 0 for a separator. The one above About goes as well, so the menu does
    // not end in a loose line. Deleting the later item first keeps position i - 1 valid.
    if (i > 0 && menu->GetMenuItemID(i - 1) == 0) menu->DeleteMenu(i - 1, MF_BYPOSITION);
    return;
  }
}

void CTaskListWindow::UpdateControls() {
  // The first button acts on one task, so it needs exactly one selected row; Delete also works
  // without a selection.
  if (CWnd* first = GetDlgItem(m_Shape.firstButton)) first->EnableWindow(m_List.GetSelCount() == 1);
  if (CWnd* remove = GetDlgItem(IDC_TASK_DELETE)) remove->EnableWindow(m_List.GetCount() > 0);
  FocusCloseWhenEmpty();
}

void CTaskListWindow::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CListWindow::OnInitMenuPopup(popup, index, sysMenu);
  // The system menu has none of these commands and is left alone.
  if (!sysMenu) PrepareMenu(popup);
}

// With no rows the Delete button has just been disabled and may hold the focus, which would leave
// the keyboard dead. SetFocus in an inactive window would bring it forward, so in that case the
// wish is stored for OnActivate.
void CTaskListWindow::FocusCloseWhenEmpty() {
  if (m_List.GetCount() != 0) return;
  if (GetActiveWindow() == this)
    GetDlgItem(IDC_TASK_CLOSE)->SetFocus();
  else
    m_nFocusOnActivate = IDC_TASK_CLOSE;
}

void CTaskListWindow::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  // The base class runs first, so that focus handling of its own does not undo the stored wish.
  // Clearing the ID afterwards makes it act once.
  CListWindow::OnActivate(state, other, minimized);
  if (state != WA_INACTIVE && m_nFocusOnActivate != 0) {
    if (CWnd* control = GetDlgItem(m_nFocusOnActivate)) control->SetFocus();
    m_nFocusOnActivate = 0;
  }
}

void CTaskListWindow::RestorePlacement() {
  WINDOWPLACEMENT wp;
  const CString text = GetPrivateConfigString(HKEY_LOCAL_MACHINE, CString(m_Shape.key) + "\\Placement", "00", "");
  if (ParsePlacement(text, &wp)) {
    // A window closed while minimized reopens at normal size; a maximized one stays maximized.
    wp.showCmd = wp.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    SetWindowPlacement(&wp);
  } else {
    SetWindowPos(NULL, 0, 0, 700, 350, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    CenterWindow();
  }
  CRect client;
  GetClientRect(&client);
  // Called directly because no WM_SIZE arrives when the restored size equals the current one.
  ArrangeControls(client.Width(), client.Height());
}

void CTaskListWindow::SaveSettings() {
  std::vector<int> widths(m_Shape.columns);
  m_List.GetFieldWidths(widths.data(), m_Shape.columns);
  for (int i = 0; i < m_Shape.columns; ++i) {
    char name[8];
    snprintf(name, sizeof name, "%02d", i);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, CString(m_Shape.key) + "\\Widths", name, (unsigned long)widths[i]);
  }
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (GetWindowPlacement(&wp))
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, CString(m_Shape.key) + "\\Placement", "00", PlacementText(wp));
}

// For a client area of 700 by 350 with three buttons of 75 by 23, the list is 684 by 287 at (8,
// 8). The button row is 241 wide and starts at 700 - 8 - 241 = 451, so it ends at 692, the list's
// right edge. Its top is 311, which leaves 16 below. The minimum list size of 340 by 60 keeps
// small windows from giving negative sizes.
void CTaskListWindow::ArrangeControls(int cx, int cy) {
  // WM_SIZE can arrive while the dialog is being created, before the list exists.
  if (!m_List.GetSafeHwnd()) return;
  CWnd* first = GetDlgItem(m_Shape.firstButton);
  CWnd* buttons[3] = {first, GetDlgItem(IDC_TASK_DELETE), GetDlgItem(IDC_TASK_CLOSE)};
  CRect firstRect;
  first->GetWindowRect(&firstRect);
  const int buttonHeight = firstRect.Height();
  int listWidth = cx - 16;
  if (listWidth < 340) listWidth = 340;
  int listHeight = cy - 8 - buttonHeight - 32;
  if (listHeight < 60) listHeight = 60;
  m_List.SetWindowPos(NULL, 8, 8, listWidth, listHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  int widths[3];
  for (int i = 0; i < 3; ++i) {
    CRect r;
    buttons[i]->GetWindowRect(&r);
    widths[i] = m_Shape.sameButtonSizes ? firstRect.Width() : r.Width();
  }
  const int rowWidth = widths[0] + widths[1] + widths[2] + 16;
  int x = cx - (cx - listWidth) / 2 - rowWidth;
  const int y = listHeight + 24;
  for (int i = 0; i < 3; ++i) {
    buttons[i]->SetWindowPos(NULL, x, y, widths[i], buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    x += widths[i] + 8;
  }
  // The frame is optional. It reaches past the client area on all sides, which hides its edges,
  // and lies at the bottom of the Z order so as not to cover the other controls.
  if (CWnd* frame = GetDlgItem(IDC_TASK_FRAME))
    frame->SetWindowPos(&CWnd::wndBottom, -10, -5, cx + 15, cy + 10, SWP_NOACTIVATE);
}

void CTaskListWindow::OnSize(UINT type, int cx, int cy) {
  CListWindow::OnSize(type, cx, cy);
  // Minimizing reports a size of zero, which would needlessly shrink the list to its minimum.
  if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) ArrangeControls(cx, cy);
}

void CTaskListWindow::OnTimer(UINT_PTR) {
  // The flag is tested first, so while refreshing is off the stamp is not touched and a change is
  // still noticed later.
  if (m_bAutoRefresh && FapiQueueChanged(0, FAPI_QUEUE_SCHEDULED, &m_dwStamp)) Refresh();
}

void CTaskListWindow::OnRefreshCommand() {
  if (m_bAutoRefresh) Refresh();
}

// The window is modeless, so it is destroyed instead of being ended with EndDialog.
void CTaskListWindow::OnCloseCommand() { DestroyWindow(); }

void CTaskListWindow::OnListSelChange() { UpdateControls(); }

void CTaskListWindow::OnHelpTopics() {
  CWinApp* app = AfxGetApp();
  ::WinHelpA(m_hWnd, app != NULL ? app->m_pszHelpFilePath : NULL, HELP_FINDER, 0);
}

void CTaskListWindow::OnAbout() { ShowAboutBox(this); }

void CTaskListWindow::OnDestroy() {
  KillTimer(kTimerID);
  // WM_DESTROY reaches a parent before its children are destroyed, so the list can still give its
  // column widths here.
  SaveSettings();
  CListWindow::OnDestroy();
}
