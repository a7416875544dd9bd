// The inbox's commands driven as a user drives them, against items the line simulator
// delivered: saving (a fax as a picture and as a fax document, a voice message, a data file),
// printing on the tests' printer, forwarding to a fax number, deleting and marking.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bftfile.h"
#include "cfgids.h"
#include "faxfile.h"
#include "filflt.h"
#include "faxpages.h"
#include "inbox/inboxres.h"
#include "inbox/saveitem.h"
#include "inboxtest.h"
#include "inboxwnd.h"
#include "outbox/outboxres.h"
#include "mainapp.h"
#include "mainenv.h"
#include "modalscript.h"
#include "recvstore.h"
#include "simapi.h"
#include "stdprint.h"
#include "testfiles.h"
#include "testprinter.h"
#include "transact.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

using vltest::Exists;

// A fax document of the given pages; page p has p black bars of 10 lines each.
void MakeFax(const std::string& path, int pages) {
  CFaxFile doc;
  ASSERT_TRUE(doc.Open(path.c_str(), 1));
  SIZE res = {204, 98};
  doc.SetResolution(res);
  doc.SetFormats((unsigned short)CFaxFile::format1D);
  doc.SetImageWidth(1728);
  for (int p = 1; p <= pages; ++p) {
    ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
    for (int y = 0; y < 20 * p + 10; ++y) {
      // Each array holds the positions where runs begin and end, and the count passed is the
      // number of runs, one less than the entries. The black line is therefore white to 100, black
      // to 600 and white to 1728.
      int black[] = {0, 100, 600, 1728};
      int white[] = {0, 1728};
      if ((y / 10) % 2) doc.WritePageLine(black, 3);
      else doc.WritePageLine(white, 1);
    }
    // The height must equal the number of lines written above, as the tests compare decoded
    // pictures with 20p+10.
    doc.SetPageHeight((unsigned short)(20 * p + 10));
    ASSERT_TRUE(doc.ClosePage());
  }
  ASSERT_TRUE(doc.Close());
}

// Types the name into the save dialog and accepts it.
void ChooseFile(HWND dialog, const std::string& path) {
  // The name field is looked for under two control ids, and the second is tried only when the
  // dialog lacks the first.
  HWND name = vltest::Control(dialog, 0x47c);
  if (name == NULL) name = vltest::Control(dialog, 0x480);
  SetWindowTextA(name, path.c_str());
  // Posted rather than sent, so the script's step returns before the dialog acts on OK and closes
  // or opens the next one.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// Each test delivers items first, then opens the inbox, selects by name and calls a command. The
// configuration is reset before every test, and the window and the store's items go after it, so
// that no test sees another's items.
class InboxActions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-inboxact");
  }
  void SetUp() override {
    maintest::ResetConfig();
    ASSERT_TRUE(inboxtest::UseSimulatorStore());
  }
  void TearDown() override {
    // IsWindow is asked about the saved handle, not about inbox_->m_hWnd, because the object may
    // be gone once its window has been closed. The window goes before the store is emptied.
    if (inbox_ && ::IsWindow(hwnd_)) inbox_->DestroyWindow();
    inboxtest::EmptyStore();
  }
  CInboxWindow* Open() {
    inbox_ = static_cast<CInboxWindow*>(CListWindow::Open(kInBoxUIProperty, NULL));
    hwnd_ = inbox_ ? inbox_->m_hWnd : NULL;
    return inbox_;
  }
  // Selects the listed items whose names are given (none: nothing selected).
  void Select(const std::vector<std::string>& names) {
    // Every row is set, on or off, so a call replaces the earlier selection instead of adding to
    // it. Items that share a name are selected together.
    CSortedListBox& list = inbox_->GetList();
    for (int i = 0; i < list.GetCount(); ++i) {
      const std::string name = (const char*)static_cast<CMessageItem*>(list.GetItem(i))->GetName();
      list.SelectItem(i, std::find(names.begin(), names.end(), name) != names.end());
    }
  }
  // Gives null when no listed item has the name. The tests call it again after a refresh instead
  // of keeping the pointer.
  CInboxItem* Listed(const std::string& name) {
    for (CInboxItem* i : inbox_->ListedItems())
      if (std::string((const char*)i->GetName()) == name) return i;
    return nullptr;
  }
  // Writes the fax into the test's folder and hands it to the simulator. The tests take a result
  // above 0 as delivered.
  int32_t DeliverFax(const char* name, int pages, uint32_t mailbox = 20) {
    const std::string source = dir_.W(std::string(name) + ".fax");
    MakeFax(source, pages);
    return SimDeliver(FAPI_KIND_FAX, source.c_str(), mailbox, name, "5551234", "REMOTE ID", 0);
  }

  vltest::HostDir dir_{"vlinbox"};
  CInboxWindow* inbox_ = nullptr;
  HWND hwnd_ = NULL;
};

TEST_F(InboxActions, AFaxIsSavedAsOneBitmapPageOrAsTheWholeFaxDocument) {
  ASSERT_GT(DeliverFax("Three Pages", 3), 0);
  ASSERT_TRUE(Open());
  Select({"Three Pages"});
  const std::string bmp = dir_.W("page2.bmp");
  std::string pagesTitle;
  bool singleMode = false;
  vltest::ModalScript save;
  // The script answers the dialogs in the order given, each recognised by its title, while Play
  // runs the command that opens them.
  save.Then("Save As", [&](HWND d) { ChooseFile(d, bmp); })
      .Then("Save Pages", [&](HWND d) {
        // A picture takes one page: the To field follows From and cannot be edited.
        singleMode = !IsWindowEnabled(vltest::Control(d, IDC_PAGES_TO));
        // Page 2 is asked for because its height tells it from its neighbours: doubled, it is 100
        // lines, where page 1 would give 60 and page 3 would give 140.
        vltest::SetText(d, IDC_PAGES_FROM, "2");
        maintest::Shot(d, "inbox_save_pages");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
  ASSERT_TRUE(save.Play([&] { inbox_->SaveAs(); }));
  EXPECT_TRUE(singleMode);
  std::string out;
  // The format prints type, width, height and depth parted by spaces, for example "BMP 1728 100
  // 1". The searches below include those spaces so that a number matches as a whole field.
  ASSERT_EQ(vltest::RunHost(dir_, "identify -format '%m %w %h %z' " + dir_.U("page2.bmp"), &out), 0) << out;
  EXPECT_EQ(out.substr(0, 3), "BMP") << out;
  EXPECT_NE(out.find(" 1728 "), std::string::npos) << out;
  EXPECT_NE(out.find(" 100 1"), std::string::npos) << out;  // 50 lines at 98 lpi, doubled; 1 bit

  // As a fax document every page is offered and kept, and fax2tiff decodes each of them.
  const std::string fax = dir_.W("copy.fax");
  bool allPages = false;
  vltest::ModalScript whole;
  whole.Then("Save As", [&](HWND d) { ChooseFile(d, fax); }).Then("Save Pages", [&](HWND d) {
    allPages = vltest::IsChecked(d, IDC_PAGES_ALL);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(whole.Play([&] { inbox_->SaveAs(); }));
  EXPECT_TRUE(allPages);
  // The expected heights are 30, 50 and 70 lines with 1, 2 and 3 bars, so a page that is missing,
  // repeated or out of order fails.
  for (unsigned page = 1; page <= 3; ++page) {
    vltest::Bitmap picture;
    std::string report;
    ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir_, fax, page, 98, picture, &report)) << report;
    EXPECT_EQ(picture.width, 1728);
    EXPECT_EQ(picture.height, int(20 * page + 10)) << page;
    EXPECT_EQ(picture.InkBands(), int(page)) << page;
  }
  // Pages are kept in files of their own, so a fourth page file would mean that more was written
  // than the document has.
  EXPECT_FALSE(Exists((const char*)CFaxFile::PageFileName(fax.c_str(), 4)));
  // The save left no scratch file beside the target.
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(dir_.W("~VL*").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST_F(InboxActions, SavingOntoTheItemsOwnFileIsRefusedUnderAnyOfItsNames) {
  ASSERT_GT(DeliverFax("Own", 1), 0);
  ASSERT_TRUE(Open());
  Select({"Own"});
  // Path and contents are taken before the save, so that the end of the test can show the file
  // unchanged.
  const std::string source = (const char*)Listed("Own")->GetFilePath();
  const std::string before = vltest::ReadText(source);
  // The same file through another spelling: a detour through its folder's parent, in
  // lower case.
  std::string folder = source.substr(0, source.find_last_of('\\'));
  const std::string leaf = folder.substr(folder.find_last_of('\\') + 1);
  // For a source such as C:\store\in\a.fax the alias becomes C:\store\in\..\in\a.fax before it is
  // lowered. Comparing the two paths as text would not find them equal.
  std::string alias = folder + "\\..\\" + leaf + source.substr(source.find_last_of('\\'));
  CharLowerA(&alias[0]);
  vltest::MessageBoxRecorder boxes;
  vltest::ModalScript save;
  // The refusal brings the file dialog up again, so a second step is needed to cancel it; without
  // that step the dialog would stay open.
  save.Then("Save As", [&](HWND d) { ChooseFile(d, alias); }).Then("Save As", [&](HWND d) {
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_TRUE(save.Play([&] { inbox_->SaveAs(); }));
  std::vector<std::string> texts;
  for (const auto& b : boxes.Boxes()) texts.push_back(b.text);
  // The text is looked for among all recorded boxes, since the file dialog may first ask about
  // replacing the file.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Can't overwrite the current source file."), texts.end());
  EXPECT_EQ(vltest::ReadText(source), before);
}

TEST_F(InboxActions, AVoiceMessageIsSavedByteForByteAndADataFileIsRestored) {
  const std::string wave = inboxtest::Wave(2000);
  vltest::WriteText(dir_.W("message.wav"), wave);
  ASSERT_GT(SimDeliver(FAPI_KIND_VOICE, dir_.W("message.wav").c_str(), 20, "Voice", "1", "", 0), 0);
  const std::string data = "spreadsheet\r\n1,2,3\r\n" + std::string(3000, 'x');
  vltest::WriteText(dir_.W("report.csv"), data);
  {
    // The data file travels inside a package, which is closed before the simulator is given its
    // path.
    CBftFile package;
    ASSERT_TRUE(package.__Open(dir_.W("report.BFT").c_str(), 1));
    ASSERT_TRUE(package.__EncodeFile(dir_.W("report.csv").c_str()));
    ASSERT_TRUE(package.__Close());
  }
  ASSERT_GT(SimDeliver(FAPI_KIND_DATA, dir_.W("report.BFT").c_str(), 20, "Data", "2", "", 0), 0);
  ASSERT_TRUE(Open());

  Select({"Voice"});
  // A file already there is replaced only by the whole copy.
  vltest::WriteText(dir_.W("kept.wav"), "old");
  vltest::MessageBoxRecorder replace;  // the dialog asks before it replaces the file
  vltest::ModalScript voice;
  voice.Then("Save As", [&](HWND d) { ChooseFile(d, dir_.W("kept")); });  // ".WAV" is added
  ASSERT_TRUE(voice.Play([&] { inbox_->SaveAs(); }));
  // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents.
  EXPECT_TRUE(vltest::ReadText(dir_.W("kept.wav")) == wave);

  Select({"Data"});
  std::string proposed;
  vltest::ModalScript restore;
  restore.Then("Save As", [&](HWND d) {
    HWND name = vltest::Control(d, 0x47c);
    if (name == NULL) name = vltest::Control(d, 0x480);
    // Read before ChooseFile types over it. The name offered is that of the file packed into
    // report.BFT, neither the package's own name nor the item's name "Data".
    proposed = vltest::GetText(name);
    ChooseFile(d, dir_.W("restored.csv"));
  });
  ASSERT_TRUE(restore.Play([&] { inbox_->SaveAs(); }));
  EXPECT_EQ(proposed, "report.csv");
  EXPECT_TRUE(vltest::ReadText(dir_.W("restored.csv")) == data);
  // Saving also marks the item as seen; the mask leaves its other flags out of the comparison.
  EXPECT_EQ(Listed("Data")->GetRecord().Flags & FAPI_MSG_SEEN, FAPI_MSG_SEEN);
}

TEST_F(InboxActions, AFailedSaveLeavesTheFileThatWasThere) {
  vltest::WriteText(dir_.W("broken.BFT"), "not a package at all");
  ASSERT_GT(SimDeliver(FAPI_KIND_VOICE, dir_.W("broken.BFT").c_str(), 20, "Broken", "1", "", 0), 0);
  ASSERT_TRUE(Open());
  // The voice message's file is removed behind the inbox's back: the copy cannot be read.
  CInboxItem* item = Listed("Broken");
  ASSERT_TRUE(item);
  // Deleted only after the inbox has listed the item, so the save starts normally and fails when
  // it reads the source.
  DeleteFileA(item->GetFilePath());
  Select({"Broken"});
  vltest::WriteText(dir_.W("keep.wav"), "precious");
  vltest::MessageBoxRecorder boxes;
  vltest::ModalScript save;
  save.Then("Save As", [&](HWND d) { ChooseFile(d, dir_.W("keep.wav")); });
  ASSERT_TRUE(save.Play([&] { inbox_->SaveAs(); }));
  EXPECT_EQ(vltest::ReadText(dir_.W("keep.wav")), "precious");
  // Guards back() below. The last box is the one compared, because a question about replacing
  // keep.wav can come before it.
  ASSERT_FALSE(boxes.Boxes().empty());
  // The failure is told by the error's text, never by its bare number.
  EXPECT_EQ(boxes.Boxes().back().text, dir_.W("keep.wav") + "\nCan't save as:  File not found.");
}

TEST_F(InboxActions, AFaxThatCannotBeOpenedIsToldByTheErrorsText) {
  ASSERT_GT(DeliverFax("Damaged", 1), 0);
  ASSERT_TRUE(Open());
  CInboxItem* item = Listed("Damaged");
  ASSERT_TRUE(item);
  const std::string path = (const char*)item->GetFilePath();
  {
    // A page of end-of-line codes only: no line to show, an invalid page.
    CFaxFile doc;
    // Written over the delivered file at the path the item already has, so the inbox still lists
    // it and meets the damage only when it opens the document.
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    ASSERT_TRUE(doc.OpenPage(1, 1));
    // A count of 0 gives a line without any runs, unlike the single white run of a blank line in
    // MakeFax.
    int none[] = {0};
    for (int i = 0; i < 40; ++i) doc.WritePageLine(none, 0);
    ASSERT_TRUE(doc.ClosePage());
    ASSERT_TRUE(doc.Close());
  }
  Select({"Damaged"});
  vltest::MessageBoxRecorder boxes;
  inbox_->SaveAs();  // the document is opened before the file dialog would show
  // Exactly one box, and no script to answer a dialog: the command has to return before any file
  // dialog opens.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, path + "\nCan't open:  Invalid file format.");
}

TEST_F(InboxActions, AFaxsPageCountFollowsItsDocumentWhenTheViewerChangesIt) {
  ASSERT_GT(DeliverFax("Changed", 1), 0);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Listed("Changed"));
  EXPECT_EQ(std::string(Listed("Changed")->GetColumnText(colLength)), "1 Page");
  const std::string path = (const char*)Listed("Changed")->GetFilePath();
  // The viewer saves the document with a page added, then with two taken away.
  for (const int pages : {2, 1}) {
    SCOPED_TRACE(pages);
    MakeFax(path, pages);
    const std::string text = pages == 1 ? "1 Page" : std::to_string(pages) + " Pages";
    // The inbox learns of the change through messages, so they are pumped for up to ten seconds.
    // The item is looked up anew on each try and may be missing for a moment, hence the null
    // check.
    EXPECT_TRUE(vltest::PumpUntil(
        [&] { return Listed("Changed") && std::string(Listed("Changed")->GetColumnText(colLength)) == text; }, 10000));
    // The store says so too, for the other programs that show the item.
    int stored = -1;
    // If no entry has the name, stored stays -1 and the comparison below fails.
    for (const items::StoredEntry& e : items::CReceivedStore::ReadAll(0))
      if (items::NameText(e.entry) == "Changed") stored = e.entry.PageCount;
    EXPECT_EQ(stored, pages);
  }
}

int PostScriptPages(const std::string& text) {
  int pages = 0;
  // The colon matters: "%%Pages:", the document's total, does not match "%%Page:" and is not
  // counted.
  for (size_t at = text.find("%%Page:"); at != std::string::npos; at = text.find("%%Page:", at + 1)) ++pages;
  return pages;
}

// The texts the print status window shows, by control, recorded by a call-window hook.
std::vector<std::pair<int, std::string>>& PrintStatusTexts() {
  // Static because the hook procedure is a plain callback that cannot be handed an object. A test
  // clears it before installing the hook.
  static std::vector<std::pair<int, std::string>> shown;
  return shown;
}

LRESULT CALLBACK RecordPrintStatusText(int code, WPARAM w, LPARAM l) {
  const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(l);
  // Windows without a parent or owner are passed over. The text is copied at once, since the
  // pointer belongs to the sender and is good only during the call.
  if (code == HC_ACTION && m->message == WM_SETTEXT && m->lParam && GetParent(m->hwnd) != NULL)
    PrintStatusTexts().push_back({GetDlgCtrlID(m->hwnd), reinterpret_cast<const char*>(m->lParam)});
  return CallNextHookEx(NULL, code, w, l);
}

TEST_F(InboxActions, TwoSelectedFaxesPrintOneAfterTheOtherInOneJob) {
  const std::string port = vltest::TestPrinterPort();
  if (port.empty()) GTEST_SKIP() << "the tests' printer is not installed";
  ASSERT_GT(DeliverFax("First", 2), 0);
  ASSERT_GT(DeliverFax("Second", 1), 0);
  // The call is delivered but not selected, so it must add nothing to the job.
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "Call", "3", "", 0), 0);
  ASSERT_TRUE(Open());
  {
    CStdPrintDialog setup(TRUE);
    ASSERT_TRUE(setup.SetDeviceNames((std::string(vltest::TestPrinterName()) + ",wineps.drv," + port).c_str()));
    // The printer is stored in the setup that the inbox's windows share, so the Print dialog only
    // needs its OK pressed.
    setup.SavePrintSetup(CInboxWindow::SharedPrintSetup());
  }
  // The port is a file. Removing it first means that the pages counted later come from this job
  // alone.
  DeleteFileA(port.c_str());
  Select({"First", "Second"});
  vltest::ModalScript print;
  print.Then("Print", [&](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); });
  // The texts the print status window shows, by control.
  PrintStatusTexts().clear();
  // Installed for this thread only and removed right after printing, so it records just the texts
  // set while the job runs.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, RecordPrintStatusText, NULL, GetCurrentThreadId());
  ASSERT_TRUE(print.Play([&] { inbox_->Print(); }));
  UnhookWindowsHookEx(hook);
  // The printer's line stays as it was put while the page lines change above it.
  std::vector<std::string> device, pages;
  for (const auto& s : PrintStatusTexts()) {
    if (s.first == IDC_PRINT_STATUS_DEVICE) device.push_back(s.second);
    if (s.first == IDC_PRINT_STATUS_TEXT) pages.push_back(s.second);
  }
  ASSERT_EQ(device.size(), 1u);
  EXPECT_EQ(device[0].find(std::string(vltest::TestPrinterName()) + " on "), 0u) << device[0];
  // One text for each printed page: two from "First" and one from "Second".
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find(" page 1 of "), std::string::npos) << pages[0];
  // The output arrives after Print returns, so the wait accepts three pages or more; the exact
  // count is checked afterwards.
  EXPECT_TRUE(vltest::PumpUntil([&] { return PostScriptPages(vltest::ReadText(port)) >= 3; }, 15000));
  const std::string ps = vltest::ReadText(port);
  EXPECT_EQ(PostScriptPages(ps), 3);
  // The job is named after the first selected item in list order, which need not be the first
  // delivered. A trailing "+" shows that more items follow: a.fax and another give "a.fax+".
  const std::string first = (const char*)inbox_->SelectedItems()[0]->GetFilePath();
  const std::string job = "Vellora - " + first.substr(first.find_last_of('\\') + 1) + "+";
  EXPECT_NE(ps.find("%%Title: " + job), std::string::npos) << ps.substr(0, 400);
  for (const char* name : {"First", "Second"})
    if (Listed(name)) EXPECT_EQ(Listed(name)->GetRecord().Flags & FAPI_MSG_PRINTED, FAPI_MSG_PRINTED) << name;
}

TEST_F(InboxActions, FaxesForwardedToAFaxNumberBecomeATaskTheWorkerSends) {
  const std::string steward = maintest::BinFolder() + "vlsend_steward.exe";
  ASSERT_TRUE(Exists(steward));
  // Names the program that is to send the task; the test has just checked that it exists.
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, steward.c_str(), 0);
  char outgoing[MAX_PATH] = {};
  ASSERT_GE(SimGetFolder(0, outgoing, sizeof outgoing), 0);
  ASSERT_GT(DeliverFax("Forward Me", 2), 0);
  ASSERT_GT(DeliverFax("And Me", 1), 0);
  ASSERT_TRUE(Open());
  Select({"Forward Me", "And Me"});
  // Static because the lambda below is passed as a plain function pointer and cannot capture
  // locals. It is set to 0 separately, as the initial value applies only once per process.
  static int prompted;
  prompted = 0;
  TransSetSendDialog([](CFaxTransaction* t, HWND, int, int) {
    ++prompted;
    // The callback takes the send dialog's place: it adds the one recipient and returns 1 to go on
    // with the sending.
    TransAddRecipient(t, "5559876");
    return 1;
  });
  inbox_->ForwardToFaxNumber();
  // Taken out again at once, so that later sends do not meet this callback.
  TransSetSendDialog(nullptr);
  // Asked once for two items: both faxes go into a single task.
  EXPECT_EQ(prompted, 1);
  std::string call;
  // Waits up to 600 times 100 ms, one minute, for a CALL folder whose text holds the number
  // dialled. Folders of other calls are passed over.
  for (int i = 0; i < 600 && call.empty(); ++i) {
    Sleep(100);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(outgoing) + "CALL*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      const std::string text = vltest::ReadText(std::string(outgoing) + fd.cFileName + "\\CALL.TXT");
      if (text.find("Number=5559876") != std::string::npos) call = text;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  ASSERT_FALSE(call.empty());
  // Two pages and one page make three, which shows that both faxes are in the same call.
  EXPECT_NE(call.find("Pages=3"), std::string::npos) << call;
}

TEST_F(InboxActions, DeleteAsksAboutTheSelectionOrAboutEveryListedItem) {
  ASSERT_GT(DeliverFax("Gone", 2), 0);
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "Stays", "1", "", 0), 0);
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "Also Gone", "2", "", 0), 0);
  ASSERT_TRUE(Open());
  // The path is kept because the item can no longer be asked once it has been deleted.
  const std::string fax = (const char*)Listed("Gone")->GetFilePath();
  ASSERT_TRUE(Exists(fax));
  Select({"Gone"});
  vltest::MessageBoxRecorder boxes;
  boxes.Answer(IDYES);
  inbox_->DeleteItems();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Delete selected item(s)?");
  EXPECT_EQ(inbox_->GetList().GetCount(), 2);
  EXPECT_FALSE(Exists(fax));
  EXPECT_FALSE(Exists((const char*)CFaxFile::PageFileName(fax.c_str(), 1)));

  // No is no.
  Select({});
  // With nothing selected the command turns to all listed items. Answering No must leave both of
  // them.
  boxes.Answer(IDNO);
  inbox_->DeleteItems();
  EXPECT_EQ(inbox_->GetList().GetCount(), 2);
  boxes.Answer(IDYES);
  inbox_->DeleteItems();
  // The recorder has counted from the start: the selection's question, the one answered No and the
  // one answered Yes, so index 2 is the last.
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[2].text, "Delete all items?");
  EXPECT_EQ(inbox_->GetList().GetCount(), 0);
  EXPECT_TRUE(items::CReceivedStore::ReadAll(0).empty());
  // An empty list disables Delete.
  EXPECT_FALSE(IsWindowEnabled(vltest::Control(hwnd_, IDC_DELETE)));
}

TEST_F(InboxActions, SetAsNewAndOldChangeOnlyTheFlagsOfTheSelection) {
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "One", "1", "", 0), 0);
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "Two", "2", "", 0), 0);
  ASSERT_TRUE(Open());
  Select({"One"});
  // FALSE marks the selection as old, which sets the seen flag; TRUE further down marks it as new.
  inbox_->SetSelectedFlags(FALSE);
  inbox_->Refresh();
  EXPECT_EQ(Listed("One")->GetRecord().Flags, FAPI_MSG_SEEN);
  EXPECT_EQ(Listed("Two")->GetRecord().Flags, 0);
  // A second flag is set first, so the final 0 shows that marking as new clears the printed flag
  // along with the seen flag.
  Listed("One")->SetFlags(FAPI_MSG_PRINTED, TRUE);
  Select({"One"});
  inbox_->SetSelectedFlags(TRUE);
  inbox_->Refresh();
  EXPECT_EQ(Listed("One")->GetRecord().Flags, 0);
  maintest::Shot(hwnd_, "inbox_items");
}

}  // namespace
