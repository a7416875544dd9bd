// The send log over the engine's scheduled queue: the sent tasks with the result of their
// transmission, sorting, printing the log and the documents on the tests' printer (read back
// by Ghostscript and pdftotext), and resending through the send dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "faxpages.h"
#include "guitest.h"
#include "inbox/inboxres.h"
#include "mainapp.h"
#include "outbox/outboxres.h"
#include "outbox/outboxwnd.h"
#include "phonebook.h"
#include "sendlog/sendlogwnd.h"
#include "stdprint.h"
#include "taskfixture.h"
#include "testfiles.h"
#include "testprinter.h"
#include "vlpcfg.h"

namespace {

// Puts tasks into the engine's scheduled queue, opens the send log over them and checks the rows,
// the printed pages and what the log hands to the viewer and the send dialog. A test takes a plan
// from Sent(), changes it, submits it and keeps the handle. Open() then fills log_ and hwnd_, on
// which Row() and Select() depend, so it must come before them. For printing, ClearPrinter()
// removes the last output, the log prints, and Printed() turns the printer's file into text and a
// page count.
class SendLogTest : public tasktest::TaskQueueTest {
 protected:
  // The window goes before the base class takes down the queue it reads. A test may have destroyed
  // the window itself without clearing log_, so the separately kept handle is asked first and log_
  // is used only while that window exists.
  void TearDown() override {
    if (log_ && ::IsWindow(hwnd_)) log_->DestroyWindow();
    TaskQueueTest::TearDown();
  }
  // Handed out by value: a test can change one field, submit, and change the next without touching
  // other plans.
  tasktest::TaskPlan Sent() {
    tasktest::TaskPlan plan;
    plan.status = FAPI_TASK_SENT;
    plan.result = FAPI_RESULT_SENT;
    plan.attempts = 1;
    plan.writeJobFile = false;
    return plan;
  }
  CSendLogWindow* Open() {
    log_ = static_cast<CSendLogWindow*>(CListWindow::Open(kSendLogUIProperty, NULL));
    hwnd_ = log_ ? log_->m_hWnd : NULL;
    return log_;
  }
  // Gives null for a task the log does not list, which a test can check for; Select() needs
  // handles that are listed.
  CSendLogItem* Row(int handle) { return static_cast<CSendLogItem*>(log_->FindItem(handle)); }
  void Select(std::initializer_list<int> handles) {
    CSortedListBox& list = log_->GetList();
    // Whatever was selected before is cleared, so afterwards the selection is exactly the given
    // tasks. Each position is looked up from the row itself, because the list's sort order need
    // not be the order of submission.
    for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, FALSE);
    for (int h : handles) list.SelectItem(list.FindItem(Row(h), -1), TRUE);
  }
  // Returns NULL when the device names cannot be set; no dialog is shown, the dialog object only
  // serves to make the printer's device context.
  static HDC TestPrinterDC() {
    CStdPrintDialog dialog(TRUE);
    if (!dialog.SetDeviceNames(NULL)) return NULL;
    return dialog.CreatePrinterDC();
  }
  // What the tests' printer printed, as text (pages split by form feeds), and its page count.
  std::string Printed(const vltest::HostDir& dir, int* pages = nullptr) {
    std::string out;
    const std::string port = vltest::TestPrinterPort();
    // The steps are chained with && so that a failed conversion does not go on to the next one.
    // -layout keeps the text of a printed line together, and sed cuts the "Pages:" line of pdfinfo
    // down to its bare number.
    EXPECT_EQ(vltest::RunHost(dir, "ps2pdf '" + port + "' " + dir.U("out.pdf") + " && pdftotext -layout " +
                                       dir.U("out.pdf") + " " + dir.U("out.txt") + " && pdfinfo " + dir.U("out.pdf") +
                                       " | sed -n 's/^Pages: *//p' > " + dir.U("pages.txt")),
              0);
    // Empty text counts as 0 pages, which no test here expects.
    if (pages) *pages = atoi(vltest::ReadHostFile(dir.W("pages.txt")).c_str());
    return vltest::ReadHostFile(dir.W("out.txt"));
  }
  // The port is a path of the host system: the host's tools take it as it stands, while Windows
  // calls reach it through drive Z:. Without this the pages of an earlier print could be counted
  // for the next one.
  void ClearPrinter() { DeleteFileA(("Z:" + vltest::TestPrinterPort()).c_str()); }
  // The search goes on one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  CSendLogWindow* log_ = nullptr;
  HWND hwnd_ = NULL;
};

TEST_F(SendLogTest, ColumnsTellTheResultOfEachTransmission) {
  // One row of input and the column texts it must give. The connect time is in seconds: 65 reads
  // "1:05", and 3661, being over an hour, reads "01:01:01". Blanks around the remote id are
  // dropped and an empty one reads "G3 Fax". The speed stays empty when it is 0, and also when the
  // connect time is 0, as in the third case with its 9600.
  struct Case {
    BYTE status, ecm, coding;
    const char* remoteId;
    short connect;
    unsigned short speed;
    const char* statusText;
    const char* userId;
    const char* duration;
    const char* speedText;
  } cases[] = {
      {FAPI_TASK_SENT, 1, 2, " REMOTE 1 ", 65, 14400, "Sent (ECM/2D)", "REMOTE 1", "1:05", "14400"},
      {FAPI_TASK_SENT, 1, 0, "", 3661, 9600, "Sent (ECM)", "G3 Fax", "01:01:01", "9600"},
      {FAPI_TASK_SENT, 0, 2, "X", 0, 9600, "Sent (2D)", "X", "0:00", ""},
      {FAPI_TASK_SENT, 0, 0, "", 10, 0, "Sent", "G3 Fax", "0:10", ""},
  };
  // Filled in the order of the cases, so that index i below means the same task in both.
  std::vector<int> handles;
  for (const Case& c : cases) {
    tasktest::TaskPlan plan = Sent();
    plan.status = c.status;
    plan.ecm = c.ecm;
    plan.coding = c.coding;
    plan.remoteId = c.remoteId;
    plan.connectTime = c.connect;
    plan.speed = c.speed;
    handles.push_back(Submit(plan));
  }
  // Differs from a sent task only in its status, so its absence from the log shows that the status
  // decides.
  tasktest::TaskPlan waiting = Sent();
  waiting.status = FAPI_TASK_READY;
  const int notSent = Submit(waiting);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Row(notSent), nullptr);
  for (size_t i = 0; i < handles.size(); ++i) {
    CSendLogItem* row = Row(handles[i]);
    ASSERT_TRUE(row);
    EXPECT_EQ(std::string(row->GetColumnText(slStatus)), cases[i].statusText) << i;
    EXPECT_EQ(std::string(row->GetColumnText(slUserId)), cases[i].userId) << i;
    EXPECT_EQ(std::string(row->GetColumnText(slDuration)), cases[i].duration) << i;
    EXPECT_EQ(std::string(row->GetColumnText(slSpeed)), cases[i].speedText) << i;
  }
  // Every text of the rows fits its column at the default widths, in the list's font.
  CSortedListBox& list = log_->GetList();
  // A fresh device context measures in the system font; the list's own font must be selected for
  // the widths to mean anything, and the old one put back before the context goes.
  CClientDC dc(&list.GetListBox());
  CFont* old = dc.SelectObject(list.GetListBox().GetFont());
  for (size_t i = 0; i < handles.size(); ++i)
    for (int column = 0; column < slColumnCount; ++column) {
      const CString text = Row(handles[i])->GetColumnText(column);
      // A column reaches to the start of the next, so the last one asks for the position after it.
      // The first column has 17 pixels less for its text: if it ran from 0 to 100, 83 would be
      // left, and with the 4 spare pixels asked for below a text could be 79 wide.
      const int room = list.GetFieldPosition(column + 1) - list.GetFieldPosition(column) - (column == 0 ? 17 : 0);
      EXPECT_LE(dc.GetTextExtent(text).cx + 4, room) << "column " << column << ": \"" << (const char*)text << '"';
    }
  dc.SelectObject(old);
  // A listed task stays listed whatever becomes of it; it then reads as failed.
  SetStatus(handles[0], FAPI_TASK_FAILED);
  // SetStatus() changes the queue, and the log is told to read it again. The row is then looked up
  // anew by its handle.
  log_->Refresh();
  ASSERT_TRUE(Row(handles[0]));
  EXPECT_EQ(std::string(Row(handles[0])->GetColumnText(slStatus)), "Failed");
  // No case sets a name, so this is the plan's own default recipient.
  EXPECT_EQ(std::string(Row(handles[0])->GetColumnText(slRecipient)), "Ann Smith");
  EXPECT_EQ(vltest::GetText(hwnd_), "Send Log");
  maintest::Shot(hwnd_, "sendlog");
}

// A negative result puts the row it is called on first. The values are picked so that the two ways
// of comparing disagree: as text "10" comes before "9" and "14400" before "9600", as numbers both
// are the other way round. Adding 0x8000 to the column turns the order round.
TEST_F(SendLogTest, PagesSortAsTextAndSpeedAsANumber) {
  tasktest::TaskPlan plan = Sent();
  plan.pages = 9;
  plan.connectTime = 30;
  plan.speed = 9600;
  const int nine = Submit(plan);
  plan.pages = 10;
  plan.speed = 14400;
  const int ten = Submit(plan);
  plan.speed = 0;
  const int none = Submit(plan);
  ASSERT_TRUE(Open());
  CSendLogItem *a = Row(nine), *b = Row(ten), *c = Row(none);
  EXPECT_GT(a->OnSortItem(b, slPages, 0), 0);  // "10" before "9"
  EXPECT_LT(a->OnSortItem(b, slSpeed, 0), 0);  // 9600 before 14400
  EXPECT_LT(c->OnSortItem(a, slSpeed, 0), 0);  // no speed first
  EXPECT_GT(c->OnSortItem(a, slSpeed | 0x8000, 0), 0);
}

TEST_F(SendLogTest, PrintLogPrintsTheSelectedEntries) {
  std::vector<int> handles;
  char last[16];
  for (int i = 0; i < 10; ++i) {
    tasktest::TaskPlan plan = Sent();
    snprintf(last, sizeof last, "Person%02d", i);
    plan.last = last;
    handles.push_back(Submit(plan));
  }
  ASSERT_TRUE(Open());
  // Three of ten entries, not next to each other, so that printing a run of rows or the whole log
  // would give other counts.
  Select({handles[2], handles[5], handles[7]});
  ClearPrinter();
  HDC dc = TestPrinterDC();
  ASSERT_TRUE(dc);
  log_->PrintLog(dc, "printer", TRUE);
  vltest::HostDir dir("sendlog-print");
  const std::string text = Printed(dir);
  EXPECT_EQ(Count(text, "Recipient: Ann"), 3) << text;
  EXPECT_EQ(Count(text, "Person02"), 1);
  EXPECT_EQ(Count(text, "Person05"), 1);
  EXPECT_EQ(Count(text, "Person07"), 1);
  EXPECT_EQ(Count(text, "Person03"), 0);
  EXPECT_EQ(Count(text, "Status: Sent"), 3);
  EXPECT_EQ(Count(text, "Speed:"), 3);
  // Eight lines per entry, an empty line between entries.
  const std::vector<CString> lines = CSendLogWindow::EntryLines(Row(handles[2]));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(std::string(lines[0]), "Recipient: Ann Person02");
  EXPECT_EQ(std::string(lines[1]), "Number: 5551234");
  EXPECT_EQ(std::string(lines[3]), "User ID: G3 Fax");
}

// Pages are counted through the whole task: the first document holds pages 1 and 2, the second 3
// to 5.
TEST_F(SendLogTest, APageRangeAppliesToTheDocumentItLiesIn) {
  WriteFaxDocument("FIRST.FAX", 2);
  WriteFaxDocument("SECOND.FAX", 3);
  tasktest::TaskPlan plan = Sent();
  plan.files = {"FIRST.FAX", "SECOND.FAX"};
  plan.pages = 5;
  const int task = Submit(plan);
  ASSERT_TRUE(Open());
  Select({task});
  const std::vector<CString> documents = TaskDocuments(task);
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(std::string(documents[1]), work_ + "SECOND.FAX");

  vltest::HostDir dir("sendlog-range");
  int pages = 0;
  ClearPrinter();
  // A range of 0 to 0 prints everything, here 2 + 3 = 5 pages.
  log_->PrintDocuments(TestPrinterDC(), "printer", 0, 0);
  Printed(dir, &pages);
  EXPECT_EQ(pages, 5);
  // Pages 3 and 4 of the task are the second document's first two.
  ClearPrinter();
  // The first document's two pages are taken off the range, so 3 to 4 becomes 1 to 2 of the second
  // document, and nothing of the first is printed.
  log_->PrintDocuments(TestPrinterDC(), "printer", 3, 4);
  Printed(dir, &pages);
  EXPECT_EQ(pages, 2);
}

TEST_F(SendLogTest, ADataFileIsSkippedWithANotice) {
  WriteFaxDocument("FIRST.FAX", 1);
  tasktest::TaskPlan plan = Sent();
  plan.files = {"FIRST.FAX", "DATA.BFT"};
  const int task = Submit(plan);
  ASSERT_TRUE(Open());
  Select({task});
  // Must exist before the printing starts, since a message box would otherwise wait for a user.
  vltest::MessageBoxRecorder boxes;
  ClearPrinter();
  log_->PrintDocuments(TestPrinterDC(), "printer", 0, 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "One of the attached files was a Data file, which cannot be printed");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
  vltest::HostDir dir("sendlog-data");
  int pages = 0;
  Printed(dir, &pages);
  // The notice does not end the job: the fax document beside the data file is still printed.
  EXPECT_EQ(pages, 1);
}

// View Fax hands the task's one fax document to the viewer (a recording stand-in here), or
// opens the chooser of its fax documents when it has several; a data file is never offered.
TEST_F(SendLogTest, ViewFaxOpensTheFaxDocumentOrTheChooserOfSeveral) {
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  // The process id in the name keeps test runs at the same time from writing into one record.
  const std::string record = std::string(tmp) + "vlviewer-sendlog-" + std::to_string(GetCurrentProcessId()) + ".log";
  DeleteFileA(record.c_str());
  SetEnvironmentVariableA("VL_VIEWER_LOG", record.c_str());
  SetConfigString(CFGSTR_VIEWER_PROGRAM, (maintest::BinFolder() + "mainapp_viewerstandin.exe").c_str(), 0);
  auto lines = [&](const std::string& kind) {
    std::vector<std::string> out;
    std::istringstream in(vltest::ReadText(record));
    std::string line;
    while (std::getline(in, line))
      if (line.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(line.substr(kind.size() + 1));
    return out;
  };
  WriteFaxDocument("FIRST.FAX", 1);
  WriteFaxDocument("SECOND.FAX", 1);
  tasktest::TaskPlan plan = Sent();
  // The data file comes first, so taking simply the first attachment would open the wrong one.
  plan.files = {"DATA.BFT", "FIRST.FAX"};
  const int one = Submit(plan);
  // With the data file in the middle, the second entry of the chooser can be "SECOND" only if data
  // files are left out of the list.
  plan.files = {"FIRST.FAX", "DATA.BFT", "SECOND.FAX"};
  const int two = Submit(plan);
  ASSERT_TRUE(Open());

  Select({one});
  log_->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SENDLOG_VIEW, 0), 0);
  EXPECT_TRUE(vltest::PumpUntil([&] { return !lines("ready").empty(); }, 20000));
  const std::vector<std::string> starts = lines("start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_NE(starts[0].find(" /s \"" + work_ + "FIRST.FAX\""), std::string::npos) << starts[0];

  Select({two});
  log_->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SENDLOG_VIEW, 0), 0);
  HWND chooser = NULL;
  EXPECT_TRUE(vltest::PumpUntil([&] {
    chooser = FindWindowA(NULL, "View Fax Document");
    return chooser != NULL && IsWindowVisible(chooser);
  }));
  if (chooser) {
    // Windows destroys owned windows together with their owner; this is what the check after
    // DestroyWindow() below rests on.
    EXPECT_EQ(GetWindow(chooser, GW_OWNER), hwnd_);
    HWND list = GetDlgItem(chooser, IDC_VIEWFAX_LIST);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    char text[64] = {};
    SendMessageA(list, LB_GETTEXT, 1, (LPARAM)text);
    EXPECT_STREQ(text, "SECOND");
  }
  log_->DestroyWindow();
  EXPECT_FALSE(IsWindow(chooser));  // the chooser goes with the log

  for (const std::string& start : lines("start")) {
    HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, (DWORD)strtoul(start.c_str(), nullptr, 10));
    if (!p) continue;
    TerminateProcess(p, 0);
    WaitForSingleObject(p, 5000);
    CloseHandle(p);
  }
  SetEnvironmentVariableA("VL_VIEWER_LOG", nullptr);
  DeleteFileA(record.c_str());
}

// The replacement send dialog captures nothing, so it reports through globals. The -1 tells a
// dialog that never ran from one called with wizard 0.
int g_wizard = -1;
int g_attachments = 0;

TEST_F(SendLogTest, ResendOffersTheSendDialogWithTheTasksDocumentsAndRecipients) {
  WriteFaxDocument("FIRST.FAX", 1);
  tasktest::TaskPlan plan = Sent();
  plan.files = {"FIRST.FAX"};
  const int task = Submit(plan);
  ASSERT_TRUE(Open());
  Select({task});
  // Takes the place of the real dialog, which would wait for a user. Its result of 1 stands for
  // OK, so the resend goes on to submit the new task.
  TransSetSendDialog([](CFaxTransaction* t, HWND, int wizard, int) {
    g_wizard = wizard;
    g_attachments = t->m_Attachments.GetCount();
    return 1;
  });
  vltest::MessageBoxRecorder boxes;
  // SendMessage returns only when the command has been handled, so the results can be checked
  // straight after it.
  log_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TASK_RESEND, BN_CLICKED),
                    (LPARAM)log_->GetDlgItem(IDC_TASK_RESEND)->m_hWnd);
  EXPECT_EQ(g_wizard, 0);
  EXPECT_EQ(g_attachments, 1);
  items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
  EXPECT_EQ(lock.Count(), 2u);  // the sent task and the new one
}

// A fax with a cover page goes out while the outbox is open: the task leaves the outbox as
// sent and stays in the send log. Resent from the log, the send dialog is given the cover as
// it went (subject, memo, the recipient's company), and the cover page of the new fax reads
// as the first one did (fax2tiff and tesseract).
TEST_F(SendLogTest, AResentCoverPageReadsAsTheFirstOne) {
  vltest::HostDir dir("vl-resend");
  WriteFaxDocument("LETTER.FAX", 1);
  PFAXTRANSACTION first = TransCreate();
  ASSERT_TRUE(TransAttachFile(first, (work_ + "LETTER.FAX").c_str(), 0, 0, 0));
  CPhoneEntryItem person;
  person.SetFirstName("Paola");
  person.SetLastName("Neri");
  person.SetCompany("Ferramenta Arcobaleno");
  person.SetFaxNumber("5550800");
  first->m_Recipients.Add(&person, nullptr);
  TransSetOption(first, 1, 1);
  // The strings 104 and 101 come back further down as the cover's subject and memo.
  TransSetString(first, 104, "Listino autunno");
  TransSetString(first, 101, "Ordine numero 4711");
  const int sent = TransSubmitTask(first, NULL);
  ASSERT_GE(sent, 0);

  // The engine sends it while the outbox shows it.
  COutboxWindow* outbox = static_cast<COutboxWindow*>(CListWindow::Open(kOutBoxUIProperty, NULL));
  ASSERT_TRUE(outbox);
  // Stands for the engine's transmission: only the status in the queue changes, and the refresh
  // then has to drop the one task the outbox showed.
  SetStatus(sent, FAPI_TASK_SENT);
  outbox->Refresh();
  EXPECT_EQ(outbox->GetList().GetCount(), 0);
  outbox->DestroyWindow();

  ASSERT_TRUE(Open());
  Select({sent});
  // What the send dialog is given to show, and OK.
  static std::string subject, memo, company;
  // Static, so that the dialog function below can use them without capturing. As statics outlive
  // the test, they are reset before use in case it is run again.
  static int coverFlag;
  subject = memo = company = "";
  coverFlag = -1;
  TransSetSendDialog([](CFaxTransaction* t, HWND, int, int) {
    subject = t->m_CoverData.GetSubject();
    memo = t->m_CoverData.GetMemo();
    coverFlag = t->m_bCover;
    // Without a recipient the company stays empty and the comparison below fails, rather than a
    // null entry being read.
    if (CPhoneEntryItem* entry = t->m_Recipients.GetFirstEntry()) company = (const char*)entry->GetCompany();
    return 1;
  });
  vltest::MessageBoxRecorder boxes;
  log_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TASK_RESEND, BN_CLICKED),
                    (LPARAM)log_->GetDlgItem(IDC_TASK_RESEND)->m_hWnd);
  // An unexpected message box becomes a failure that carries its text, which tells more than the
  // failed checks after it.
  for (const auto& b : boxes.Boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
  EXPECT_EQ(coverFlag, 1);
  EXPECT_EQ(subject, "Listino autunno");
  EXPECT_EQ(memo, "Ordine numero 4711");
  EXPECT_EQ(company, "Ferramenta Arcobaleno");

  // The new task's cover page.
  std::string cover;
  {
    // Held while the tasks are read by index, so that the queue does not change between the count
    // and the reads.
    items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
    ASSERT_EQ(lock.Count(), 2u);
    for (uint32_t i = 0; i < lock.Count() && cover.empty(); ++i) {
      // The first read fetches only the header, whose TotalSize gives the buffer for the whole
      // record; the recipient's entry follows HeaderSize bytes into it.
      FAPI_TASK h = {};
      ASSERT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, (int32_t)i, &h, sizeof h), 0);
      if (h.TaskHandle == sent) continue;
      std::vector<uint8_t> record(h.TotalSize);
      ASSERT_GE(FapiRetrieveTask(h.TaskHandle, record.data(), (uint32_t)record.size()), 0);
      const FAPI_TASK* task = reinterpret_cast<const FAPI_TASK*>(record.data());
      const PHONEENTRY* entry = reinterpret_cast<const PHONEENTRY*>(record.data() + task->HeaderSize);
      // The name may fill its field without a closing zero, so the length is bounded by the
      // field's size.
      std::string file(entry->CoverFile, strnlen(entry->CoverFile, sizeof entry->CoverFile));
      // The page lies beside the cover file under the same name up to the first dot: "ABC.XYZ"
      // leads to "ABC.FAX" in the work folder.
      cover = work_ + file.substr(0, file.find('.')) + ".FAX";
    }
  }
  ASSERT_FALSE(cover.empty()) << "the resent fax has a cover page";
  // The page is read as a picture, so these texts are found only if they were really drawn on the
  // new cover.
  const std::string page = vltest::ReadPageText(dir, cover, 1);
  for (const char* text : {"Paola Neri", "Ferramenta Arcobaleno", "Listino autunno", "4711"})
    EXPECT_NE(page.find(text), std::string::npos) << text << " not on the page:\n" << page;
}

}  // namespace
