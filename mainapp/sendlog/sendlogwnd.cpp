/*
 * Shows the fax tasks of the send log in a list window and lets the user resend, view, print or
 * delete them. CreateItem wraps each task handle in a CSendLogItem, which turns the task's record
 * into column texts and compares entries for sorting. The commands start from the selected items:
 * viewing and printing pass a task's handle to TaskDocuments, which answers with the paths of its
 * cover sheet and attachments. Printing the log itself opens no document; it prints the column
 * texts of the entries. Both kinds of printing show their progress in a status window that they
 * destroy at the end.
 */
#include "sendlogwnd.h"

#include <stdio.h>
#include <string.h>

#include "cextstr.h"
#include "cfgids.h"
#include "errexc.h"
#include "faxprint.h"
#include "filflt.h"
#include "inbox/viewfax.h"
#include "mainapp.h"
#include "outbox/outboxres.h"
#include "pbprint.h"
#include "stdprint.h"
#include "transact.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {


// The format comes from the string table, so the compiler cannot check the arguments against it:
// each caller must pass what the resource text expects, with CString values cast to const char*. A
// result longer than 1023 characters is cut off.
CString Format(UINT id, ...) {
  char text[1024];
  va_list args;
  va_start(args, id);
  vsnprintf(text, sizeof text, CResString(id), args);
  va_end(args);
  return text;
}

// Only the backslash separates folders here. A path without one is returned whole, and a path that
// ends in one gives an empty name.
CString FileNameOf(const CString& path) {
  const int slash = path.ReverseFind('\\');
  return slash >= 0 ? path.Mid(slash + 1) : path;
}

// The dot is searched in the file name alone, so a folder called "A.FAX" does not make the files
// in it faxes. Only the last extension counts, in either case: "a.fax" passes, "a.fax.txt" does
// not.
BOOL HasFaxExtension(const CString& path) {
  const CString name = FileNameOf(path);
  const int dot = name.ReverseFind('.');
  return dot >= 0 && name.Mid(dot + 1).CompareNoCase("FAX") == 0;
}

// The value is an error number only when the kind is error; for other kinds a general failure text
// stands in.
CString ErrorText(const CGlbExc& error) {
  if (error.m_nKind == CGlbExc::error) return CErrorException::GetErrorString((unsigned)error.m_nValue);
  return CResString(IDS_RESULT_FAILED);
}

// A title's position is its column's number. The widths, kSortCommands and the table in EntryLines
// use the same order, so a new or moved column must be changed in all four.
int g_sendLogTitles[slColumnCount] = {IDS_SENDLOG_RECIPIENT, IDS_SENDLOG_NUMBER, IDS_TASK_DATE,
                                      IDS_TASK_USERID,       IDS_TASK_STATUS,    IDS_TASK_PAGES,
                                      IDS_TASK_DURATION,     IDS_SENDLOG_SPEED};
// Twentieths of the list font's average character width; the status column holds
// "Sent (ECM/2D)" whole.
const int kSendLogWidths[slColumnCount] = {400, 440, 384, 248, 320, 308, 336, 432};
// OnSort turns a command into a column by its position here: ID_SENDLOG_SORT_DATE stands at index
// 2 and so sorts column 2. The message map takes these commands as a range from STATUS to SPEED,
// so their numbers must all lie between those two.
const UINT kSortCommands[slColumnCount] = {ID_SENDLOG_SORT_RECIPIENT, ID_SENDLOG_SORT_NUMBER, ID_SENDLOG_SORT_DATE,
                                           ID_SENDLOG_SORT_USERID,    ID_SENDLOG_SORT_STATUS, ID_SENDLOG_SORT_PAGES,
                                           ID_SENDLOG_SORT_DURATION,  ID_SENDLOG_SORT_SPEED};

// Filled by position: the values must follow the order of the members of CTaskListWindow::Shape.
const CTaskListWindow::Shape kSendLogShape = {
    kSendLogUIProperty, "Phone\\TransLog", IDS_SENDLOG_CAPTION, slColumnCount, g_sendLogTitles, kSendLogWidths,
    slDate,             IDI_SENDLOG,       IDR_SENDLOG_ACCEL,   IDR_SENDLOG_POPUP, IDC_TASK_RESEND, TRUE};

// The status window of printing: a status line, the device line and Cancel.
class CPrintProgressDialog : public CJobStatusDialog {
 public:
  CPrintProgressDialog(const CString& device, CWnd* owner)
      : CJobStatusDialog(IDD_PRINT_STATUS, owner), m_strDevice(device) {}

 protected:
  BOOL OnInitDialog() override {
    CJobStatusDialog::OnInitDialog();
    SetDlgItemText(IDC_PRINT_STATUS_DEVICE, m_strDevice);
    return TRUE;
  }
  // The dialog's own copy of the text, kept until OnInitDialog, because the control that shows it
  // does not exist before the window does.
  CString m_strDevice;
};

}  // namespace

// ---- CSendLogItem ----

CString CSendLogItem::GetNumberColumnText() const {
  // Without a record the count is taken as 0, which ends in the manual dial text below. That text
  // also serves a single entry whose number is empty, while two or more entries show the group
  // text instead of a number.
  const unsigned count = m_Task.GetRecord() ? m_Task.GetPhoneNumbersCount() : 0;
  if (count > 1) return CResString(IDS_TASK_GROUP);
  const PHONEENTRY* entry = count == 1 ? m_Task.GetPhoneEntry(0) : nullptr;
  const CString number = entry ? FieldText(entry->FaxNumber, sizeof entry->FaxNumber) : CString();
  return number.IsEmpty() ? CResString(IDS_TASK_MANUAL_DIAL) : number;
}

// The ID is read from the first phone entry and trimmed at both ends. If nothing is left, a sent
// task shows the G3 text, and any other task leaves the column empty.
CString CSendLogItem::GetUserIdText() const {
  const PHONEENTRY* entry = m_Task.GetPhoneEntry(0);
  CString id = entry ? FieldText(reinterpret_cast<const char*>(entry->Reserved128), sizeof entry->Reserved128)
                     : CString();
  id.TrimLeft();
  id.TrimRight();
  if (id.IsEmpty() && GetStatus() == FAPI_TASK_SENT) return CResString(IDS_SENDLOG_G3);
  return id;
}

// Any status but sent gives the plain failure text. For a sent task the suffix depends on the
// first entry: Ecm 1 with Coding 3 gives the ECM/2D text, since 3 & 2 is not zero, and Ecm 1 with
// Coding 1 gives the ECM text alone.
CString CSendLogItem::GetStatusText() const {
  if (GetStatus() != FAPI_TASK_SENT) return CResString(IDS_OUTBOX_FAILED);
  CString text = CResString(IDS_RESULT_FIRST);
  const PHONEENTRY* entry = m_Task.GetPhoneEntry(0);
  if (entry != nullptr) {
    const bool ecm = entry->Ecm == 1, twoD = (entry->Coding & 2) != 0;
    if (ecm && twoD)
      text += " " + CResString(IDS_SENDLOG_ECM2D);
    else if (ecm)
      text += " " + CResString(IDS_SENDLOG_ECM);
    else if (twoD)
      text += " " + CResString(IDS_SENDLOG_2D);
  }
  return text;
}

// Below an hour the text is minutes and seconds, from an hour on it is hours, minutes and seconds
// with two digits each. With ":" as separator, 75 seconds give "1:15" and 3725 give "01:02:05".
CString CSendLogItem::GetDurationText() const {
  const PHONEENTRY* entry = m_Task.GetPhoneEntry(0);
  if (entry == nullptr) return CString();
  // Read as a signed 16-bit value, so 0xFFFF becomes -1 and is then shown as zero.
  int seconds = (int16_t)entry->ConnectTime;
  if (seconds < 0) seconds = 0;
  const CString separator = MainProcess().locale.GetTimeSeparator();
  char text[64];
  if (seconds >= 3600)
    snprintf(text, sizeof text, "%02i%s%02i%s%02i", seconds / 3600, (const char*)separator, seconds / 60 % 60,
             (const char*)separator, seconds % 60);
  else
    snprintf(text, sizeof text, "%i%s%02i", seconds / 60, (const char*)separator, seconds % 60);
  return text;
}

// A speed counts only if the call also had a connect time. 0 stands for none: GetColumnText leaves
// the cell empty, and an ascending sort puts such entries first.
int CSendLogItem::GetShownSpeed() const {
  const PHONEENTRY* entry = m_Task.GetPhoneEntry(0);
  if (entry == nullptr || entry->Speed == 0 || entry->ConnectTime == 0) return 0;
  return entry->Speed;
}

CString CSendLogItem::GetColumnText(int column) {
  switch (column) {
    case slRecipient: return GetRecipientText();
    case slNumber: return GetNumberColumnText();
    case slDate: return GetDateText() + "  " + GetTimeText();
    case slUserId: return GetUserIdText();
    case slStatus: return GetStatusText();
    case slPages: return GetPagesText();
    case slDuration: return GetDurationText();
    case slSpeed: {
      const int speed = GetShownSpeed();
      if (speed == 0) return CString();
      char text[16];
      snprintf(text, sizeof text, "%i", speed);
      return text;
    }
  }
  return CString();
}

// The low 15 bits of the key are the column; bit 0x8000 is the direction, which does not matter
// for the text.
CString CSendLogItem::GetSortText(int sortKey, int) {
  const int column = sortKey & 0x7FFF;
  if (column >= slColumnCount) return CString();
  if (column == slDate) return GetDateText() + GetTimeText();
  return GetColumnText(column);
}

// The key 0x8002 means column 2 in descending order: the low 15 bits choose the column and the top
// bit negates the result. The cast of the other item holds because CreateItem makes nothing but
// CSendLogItem objects.
int CSendLogItem::OnSortItem(CDataListItem* otherItem, int sortKey, int) {
  CSendLogItem* other = static_cast<CSendLogItem*>(otherItem);
  const int column = sortKey & 0x7FFF;
  int r = 0;
  if (column == slDate) {
    // Dates are compared by their stamps, because the order of the shown text would depend on the
    // user's date format. The stamps are compared and not subtracted, as a 64-bit difference may
    // not fit the int result.
    const long long a = GetSendStamp(), b = other->GetSendStamp();
    r = a < b ? -1 : a > b ? 1 : 0;
  } else if (column == slSpeed) {
    const int a = GetShownSpeed(), b = other->GetShownSpeed();
    r = a < b ? -1 : a > b ? 1 : 0;
  } else {
    r = strcmp(GetColumnText(column), other->GetColumnText(column));
  }
  return (sortKey & 0x8000) ? -r : r;
}

// ---- documents of a task ----

std::vector<CString> TaskDocuments(int handle, BOOL* retrieved) {
  // The list has the cover sheet first, if there is one, then the attachments in their order. An
  // empty list can mean a task without documents or one that could not be fetched; a caller that
  // must tell them apart passes retrieved.
  std::vector<CString> documents;
  TransDelete(TransCreate());  // clears a stale print-to-file handshake window
  PFAXTRANSACTION transaction = TransRetrieveTask(handle);
  if (retrieved) *retrieved = transaction != nullptr;
  if (transaction == nullptr) return documents;
  char cover[MAX_PATH] = {};
  int none = 0;
  // For position 0 the answer is taken from the buffer; for the attachments, from 1 on, it is the
  // returned path.
  TransGetFilePaths(transaction, &none, cover);
  std::vector<CString> attachments;
  // Each position is asked for by itself, so the list ends at the first empty answer
  // whether or not the call moves the position on.
  for (int i = 1; i <= 0x7FFF; ++i) {
    int at = i;
    char unused[MAX_PATH] = {};
    const CString path = (const char*)TransGetFilePaths(transaction, &at, unused);
    if (path.IsEmpty()) break;
    attachments.push_back(path);
    // A position set to 0 also ends the list. The test comes after the path was stored, so the
    // last attachment is kept.
    if (at == 0) break;
  }
  if (cover[0] != 0) {
    CString folder = GetConfigString(CFGSTR_WORK_DIR, 0);
    // The cover comes as a name within the work folder. The backslash is added only where it is
    // missing, and an empty folder setting leaves the name as it is.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
    documents.push_back(folder + cover);
  }
  documents.insert(documents.end(), attachments.begin(), attachments.end());
  TransDelete(transaction);
  return documents;
}

// ---- CSendLogWindow ----

BEGIN_MESSAGE_MAP(CSendLogWindow, CTaskListWindow)
  ON_COMMAND(ID_SENDLOG_RESEND, OnResend)
  ON_COMMAND(ID_SENDLOG_RESEND2, OnResend)
  ON_BN_CLICKED(IDC_TASK_RESEND, OnResend)
  ON_COMMAND(ID_SENDLOG_PRINT, OnPrint)
  ON_COMMAND(ID_SENDLOG_PRINT2, OnPrint)
  ON_COMMAND(ID_SENDLOG_DELETE, OnDelete)
  ON_COMMAND(ID_SENDLOG_DELETE2, OnDelete)
  ON_BN_CLICKED(IDC_TASK_DELETE, OnDelete)
  ON_COMMAND(ID_SENDLOG_VIEW, OnViewFax)
  ON_COMMAND(ID_SENDLOG_VIEW2, OnViewFax)
  ON_LBN_DBLCLK(IDC_TASK_LIST, OnViewFax)
  ON_COMMAND(ID_SENDLOG_PRINTLOG, OnPrintLog)
  ON_COMMAND(ID_SENDLOG_PRINTLOG2, OnPrintLog)
  ON_COMMAND_RANGE(ID_SENDLOG_SORT_STATUS, ID_SENDLOG_SORT_SPEED, OnSort)
  ON_COMMAND(ID_SENDLOG_ASCENDING, OnAscending)
  ON_COMMAND(ID_SENDLOG_DESCENDING, OnDescending)
  ON_COMMAND(ID_SENDLOG_ABOUT, OnAbout)
END_MESSAGE_MAP()

CSendLogWindow::CSendLogWindow(CWnd* notify) : CTaskListWindow(kSendLogShape, notify) {}

// The chooser's window went with the log's (an owned window); its object goes here.
CSendLogWindow::~CSendLogWindow() = default;

// Returns NULL if the window cannot be created, with the object already deleted. Otherwise the
// window stays open after the call, with the focus on its Close button.
CSendLogWindow* CSendLogWindow::Open(CWnd* notify) {
  CWaitCursor wait;
  CSendLogWindow* log = new CSendLogWindow(notify);
  if (!log->Create(IDD_SENDLOG, NULL)) {
    delete log;
    return NULL;
  }
  log->ShowWindow(SW_SHOW);
  if (CWnd* close = log->GetDlgItem(IDC_TASK_CLOSE)) close->SetFocus();
  return log;
}

BOOL CSendLogWindow::OnInitDialog() {
  CTaskListWindow::OnInitDialog();
  return TRUE;
}

// A known task is listed whatever its status, an unknown one only if it was sent.
BOOL CSendLogWindow::IsListed(BYTE status, BOOL known) { return known || status == FAPI_TASK_SENT; }

CTaskItem* CSendLogWindow::CreateItem(int handle) { return new CSendLogItem(handle); }

// All selected tasks are merged into one new transaction: their attachments, recipients and cover
// sheets are copied into it in list order. Two selected tasks therefore lead to one prompt and one
// submission.
void CSendLogWindow::Resend() {
  PFAXTRANSACTION fresh = TransCreate();
  if (fresh == nullptr) return;
  for (CTaskItem* item : GetSelectedItems()) {
    TransDelete(TransCreate());
    PFAXTRANSACTION old = TransRetrieveTask(item->GetHandle());
    if (old == nullptr) {
      ::MessageBeep(0);
      // A task that cannot be fetched is left out with a beep, and the others still go into the
      // new transaction.
      continue;
    }
    TransAttachList(fresh, old);
    TransCopyRecipientList(fresh, old);
    TransCopyCoverSheet(fresh, old);
    // The old transaction is the source of the three copies above, so it can be deleted only after
    // them.
    TransDelete(old);
  }
  EnableFaxWizard(fresh, 0);
  // A null answer from the prompt means that nothing is submitted and the counter stays as it is.
  if (PFAXTRANSACTION send = TransSendPrompt(fresh, NULL, 0, 0, -1)) {
    TransSubmitTask(send, NULL);
    // Tells the watchers of this counter, such as the phone display's engine line, that the
    // schedule changed. It follows the submission, so that they find the new task when they look.
    FapiBumpCounter(FAPI_COUNTER_SCHEDULED);
  }
  TransDelete(nullptr);
}

void CSendLogWindow::PrintDocuments(HDC printer, const CString& device, unsigned from, unsigned to) {
  const std::vector<CTaskItem*> selected = GetSelectedItems();
  // The caller created the device context and does not release it. With nothing selected no print
  // job is made to receive it, so it is deleted here.
  if (selected.empty()) {
    ::DeleteDC(printer);
    return;
  }
  std::vector<std::vector<CString>> documents;
  // All paths are collected before printing starts, so the loops below work without the list's
  // items.
  for (CTaskItem* item : selected) documents.push_back(TaskDocuments(item->GetHandle()));
  CString name = CResString(IDS_PRINT_JOB_PREFIX);
  // The job is named after the first task's first document, which is its cover sheet if it has
  // one.
  if (!documents[0].empty()) name += FileNameOf(documents[0][0]);
  if (selected.size() > 1) name += CResString(IDS_PRINT_JOB_MORE);

  CFilPrn job(printer);
  CPrintProgressDialog status(device, this);
  job.SetJobWnd(status.GetSafeHwnd());
  CGlbExc error;
  CString current;
  BOOL ok = job.StartJob(name, error);
  // The range counts the task's pages across its documents in order, so that each page
  // of the range is printed from the document it belongs to.
  const bool ranged = selected.size() == 1 && from > 0 && to >= from;
  // Counts from 1 and runs on from one document to the next. With documents of 2 and 3 pages and
  // the range 3 to 4, the first document is passed over and pages 1 and 2 of the second are
  // printed.
  unsigned taskPage = 0;
  for (size_t t = 0; ok && t < documents.size(); ++t) {
    for (const CString& path : documents[t]) {
      if (!ok) break;
      // A document of another type is reported and passed over; it does not end the job.
      if (!HasFaxExtension(path)) {
        MessageBox(CResString(IDS_SENDLOG_DATA_FILE), CResString(IDS_ERROR_CAPTION), MB_ICONINFORMATION | MB_OK);
        continue;
      }
      // Set before the file is opened, so that the failure message below can name a file that
      // would not open.
      current = path;
      CFilFlt document;
      if (!document.Open(path, NULL, error)) {
        ok = FALSE;
        break;
      }
      const unsigned count = document.GetPageCount();
      for (unsigned page = 1; ok && page <= count; ++page) {
        // Must come before the range test, or skipped pages would not be counted and the range
        // would never be reached.
        ++taskPage;
        if (ranged && (taskPage < from || taskPage > to)) continue;
        status.ShowStatusText(IDC_PRINT_STATUS_TEXT, Format(IDS_PRINT_PAGE_STATUS, (const char*)FileNameOf(path),
                                                            (int)page, (int)count));
        // The window handle is read again for each page, so the job has it as it stands after the
        // status text was shown.
        job.SetJobWnd(status.GetSafeHwnd());
        ok = document.SetPage(page, error) && job.PrintPage(&document, error);
      }
      document.Close();
    }
  }
  if (ok) {
    job.EndJob();
  } else {
    job.AbortJob();
    // A job that stopped without a recorded error is aborted without a message.
    if (error.m_nKind != CGlbExc::none)
      MessageBox(Format(IDS_PRINT_CANT, (const char*)current, (const char*)ErrorText(error)), CResString(IDS_ERROR_CAPTION),
                 MB_ICONEXCLAMATION | MB_OK);
  }
  if (status.GetSafeHwnd()) status.DestroyWindow();
  UpdateControls();
}

// Gives one "title: value" line for each column. The date column is put together here, because
// GetColumnText parts date and time with two spaces and the printed log uses a colon.
std::vector<CString> CSendLogWindow::EntryLines(CSendLogItem* item) {
  const UINT titles[] = {IDS_SENDLOG_RECIPIENT, IDS_SENDLOG_NUMBER, IDS_TASK_DATE,     IDS_TASK_USERID,
                         IDS_TASK_STATUS,       IDS_TASK_PAGES,     IDS_TASK_DURATION, IDS_SENDLOG_SPEED};
  std::vector<CString> lines;
  for (int column = 0; column < slColumnCount; ++column) {
    CString value = column == slDate ? item->GetDateText() + ": " + item->GetTimeText() : item->GetColumnText(column);
    lines.push_back(CResString(titles[column]) + ": " + value);
  }
  return lines;
}

void CSendLogWindow::PrintLog(HDC printer, const CString& device, BOOL selectionOnly) {
  // The records are taken in the order of the list, so the printed log follows the sorting on the
  // screen.
  std::vector<CSendLogItem*> records;
  for (int i = 0; i < m_List.GetCount(); ++i)
    if (!selectionOnly || m_List.IsSelected(i)) records.push_back(static_cast<CSendLogItem*>(m_List.GetItem(i)));
  CPrintProgressDialog status(device, this);
  status.ShowStatusText(IDC_PRINT_STATUS_TEXT, "");
  CPhoneBookPrintJob job(printer, status.GetSafeHwnd());
  try {
    job.StartDocument(CResString(IDS_SENDLOG_CAPTION));
    const int n = (int)records.size();
    for (int i = 0; i < n; ++i) {
      status.ShowStatusText(IDC_PRINT_STATUS_TEXT, Format(IDS_SENDLOG_RECORDS, i + 1, n));
      if (job.GetCurrentLine() > 0) job.PrintLine(NULL);
      for (const CString& line : EntryLines(records[i])) job.PrintLine(line);
    }
    job.EndDocument();
  } catch (CException* e) {
    CGlbExc error;
    // The cause is copied out before Delete, since MFC exceptions caught by pointer must be
    // deleted by the catcher and the message below still needs it.
    error = e;
    e->Delete();
    job.AbortDocument();
    // An error with the value 0 is treated like no error: the document is aborted without a
    // message.
    if (error.m_nKind != CGlbExc::none && !(error.m_nKind == CGlbExc::error && error.m_nValue == 0))
      MessageBox(Format(IDS_SENDLOG_CANT_PRINT, (const char*)ErrorText(error)), CResString(IDS_ERROR_CAPTION),
                 MB_ICONEXCLAMATION | MB_OK);
  }
  if (status.GetSafeHwnd()) status.DestroyWindow();
  UpdateControls();
}

// One method serves menus with either set of command numbers, because EnableMenuItem leaves a menu
// unchanged if it lacks the command. Deleting and printing the log depend on the list having
// entries, the other commands on the selection.
void CSendLogWindow::PrepareMenu(CMenu* menu) {
  const int selected = m_List.GetSelCount();
  const BOOL any = m_List.GetCount() > 0;
  const UINT one = selected == 1 ? MF_ENABLED : MF_GRAYED;
  menu->EnableMenuItem(ID_SENDLOG_PRINT, MF_BYCOMMAND | (selected > 0 ? MF_ENABLED : MF_GRAYED));
  menu->EnableMenuItem(ID_SENDLOG_RESEND, MF_BYCOMMAND | one);
  menu->EnableMenuItem(ID_SENDLOG_RESEND2, MF_BYCOMMAND | one);
  menu->EnableMenuItem(ID_SENDLOG_VIEW, MF_BYCOMMAND | one);
  const std::vector<CTaskItem*> items = GetSelectedItems();
  // This form of View asks for more than the one above: the single selected task must also have
  // pages.
  const BOOL pages = items.size() == 1 && items[0]->GetTask().GetPageCount() > 0;
  menu->EnableMenuItem(ID_SENDLOG_VIEW2, MF_BYCOMMAND | (pages ? MF_ENABLED : MF_GRAYED));
  menu->EnableMenuItem(ID_SENDLOG_DELETE, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
  menu->EnableMenuItem(ID_SENDLOG_DELETE2, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
  menu->EnableMenuItem(ID_SENDLOG_PRINTLOG, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
  menu->EnableMenuItem(ID_SENDLOG_PRINTLOG2, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
  ::SetMenuDefaultItem(menu->m_hMenu, ID_SENDLOG_VIEW2, FALSE);
  ::SetMenuDefaultItem(menu->m_hMenu, ID_SENDLOG_VIEW, FALSE);
  PrepareSortItems(menu, kSortCommands, ID_SENDLOG_ASCENDING, ID_SENDLOG_DESCENDING);
  PrepareAboutItem(menu, ID_SENDLOG_ABOUT);
}

void CSendLogWindow::OnResend() { Resend(); }
void CSendLogWindow::OnDelete() { DeleteTasks(); }

void CSendLogWindow::OnPrint() {
  const std::vector<CTaskItem*> selected = GetSelectedItems();
  if (selected.empty()) return;
  DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE | PD_NOSELECTION;
  // A page range makes sense for a single task only, so with several selected its fields are
  // disabled.
  if (selected.size() != 1) flags |= PD_NOPAGENUMS;
  CStdPrintDialog dialog(FALSE, flags, this);
  dialog.LoadPrintSetup(MainProcess().printSetup);
  if (selected.size() == 1) {
    dialog.m_pd.nMinPage = dialog.m_pd.nFromPage = 1;
    // For a task of one page the lowest and highest page are equal, and the system's dialog then
    // disables the page range by itself.
    dialog.m_pd.nMaxPage = dialog.m_pd.nToPage = (WORD)selected[0]->GetTask().GetPageCount();
  }
  if (dialog.DoModal() != IDOK) return;
  // The pair 0, 0 tells PrintDocuments to print everything, as it applies a range only when from
  // is above 0.
  unsigned from = 0, to = 0;
  if (selected.size() == 1 && (dialog.m_pd.Flags & PD_PAGENUMS)) {
    // The two pages are put in order, so that 5 to 2 prints pages 2 to 5.
    from = dialog.m_pd.nFromPage < dialog.m_pd.nToPage ? dialog.m_pd.nFromPage : dialog.m_pd.nToPage;
    to = dialog.m_pd.nFromPage < dialog.m_pd.nToPage ? dialog.m_pd.nToPage : dialog.m_pd.nFromPage;
  }
  const CString device = Format(IDS_PRINT_ON_PORT, (const char*)dialog.GetDeviceName(), (const char*)dialog.GetPortName());
  PrintDocuments(dialog.CreatePrinterDC(), device, from, to);
  // The setup is kept only after a confirmed dialog; Cancel returns before this line.
  dialog.SavePrintSetup(MainProcess().printSetup);
}

void CSendLogWindow::OnPrintLog() {
  const BOOL selection = m_List.GetSelCount() > 0;
  DWORD flags = PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
  // With entries selected the dialog starts on the selection, otherwise that choice is disabled.
  flags |= selection ? PD_SELECTION : PD_NOSELECTION;
  CStdPrintDialog dialog(FALSE, flags, this);
  dialog.LoadPrintSetup(MainProcess().printSetup);
  if (dialog.DoModal() != IDOK) return;
  const CString device =
      Format(IDS_SENDLOG_ON_PORT, (const char*)dialog.GetDeviceName(), (const char*)dialog.GetPortName());
  // The flag is read back from the dialog, since the user may have changed from the selection to
  // the whole log.
  PrintLog(dialog.CreatePrinterDC(), device, (dialog.m_pd.Flags & PD_SELECTION) != 0);
  dialog.SavePrintSetup(MainProcess().printSetup);
}

void CSendLogWindow::OnViewFax() {
  const std::vector<CTaskItem*> selected = GetSelectedItems();
  // A double-click gets here without the menu's check, so the number of selected items is tested
  // again.
  if (selected.size() != 1) {
    MessageBox(CResString(IDS_SENDLOG_INVALID_ITEM), CResString(IDS_SENDLOG_NO_FILE), MB_ICONINFORMATION | MB_OK);
    return;
  }
  BOOL retrieved = FALSE;
  const std::vector<CString> documents = TaskDocuments(selected[0]->GetHandle(), &retrieved);
  // Tells a task that could not be fetched, which only beeps, from one that has no documents,
  // which gets a message.
  if (!retrieved) {
    ::MessageBeep(0);
    return;
  }
  if (documents.empty()) {
    MessageBox(CResString(IDS_VIEWER_FAILED), CResString(IDS_SENDLOG_NO_FILE), MB_ICONINFORMATION | MB_OK);
    return;
  }
  std::vector<CString> faxes;
  for (const CString& path : documents)
    if (HasFaxExtension(path)) faxes.push_back(path);
  if (faxes.size() < 2) {
    // With a single fax there is nothing to choose. If the task has no fax at all, its first
    // document is opened instead.
    OpenFaxInViewer(this, faxes.empty() ? documents[0] : faxes[0]);
    return;
  }
  // One chooser at a time: a new View replaces the one showing another task's documents.
  if (m_pChooser && ::IsWindow(m_pChooser->m_hWnd)) m_pChooser->DestroyWindow();
  // The chooser works on a pointer to this list and stays open after this method returns, so the
  // paths must be a member. They are replaced only after the previous chooser's window is gone.
  m_chooserPaths = faxes;
  m_pChooser.reset(new CViewFaxDialog(&m_chooserPaths, this));
  if (m_pChooser->CreateChooser()) m_pChooser->ShowWindow(SW_SHOW);
}

// The command's position in kSortCommands is the column to sort by; a number of the range that is
// not in the table changes nothing.
void CSendLogWindow::OnSort(UINT id) {
  for (int i = 0; i < slColumnCount; ++i)
    if (kSortCommands[i] == id) SortByColumn(i);
}

void CSendLogWindow::OnAscending() { SetDescending(FALSE); }
void CSendLogWindow::OnDescending() { SetDescending(TRUE); }


