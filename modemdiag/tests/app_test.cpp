// The tool as a user meets it: its frame with the live log of the engine's traffic (the line
// simulator's calls, the worker's fax), copy, the dialogs by keyboard, the About box; and the
// program VLLNMED itself: one instance, its command line and its remembered place.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "childprogram.h"
#include "guitest.h"
#include "lnmedtest.h"
#include "listviews.h"
#include "mainfrm.h"
#include "medapp.h"
#include "modalscript.h"
#include "resource.h"
#include "scratchdir.h"
#include "testprinter.h"
#include "textfit.h"
#include "uiscript.h"
#include "userinfo.h"
#include "vlfapi32.h"

namespace {

// The result keeps its closing backslash, so callers append a bare file name to it.
std::string BinFolder() {
  char exe[MAX_PATH];
  GetModuleFileNameA(NULL, exe, sizeof exe);
  std::string dir = exe;
  return dir.substr(0, dir.find_last_of('\\') + 1);
}

// Made once, at the first call, and handed to the application, which owns it from then on. A
// single-document template reuses its one document and frame, so a further OpenDocumentFile while
// a LiveLog exists replaces the report inside the same window.
CSingleDocTemplate* LogTemplate() {
  static CSingleDocTemplate* t = [] {
    CSingleDocTemplate* p = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CMedFapiDoc), RUNTIME_CLASS(CMainFrame),
                                                   RUNTIME_CLASS(CDetailView));
    AfxGetApp()->AddDocTemplate(p);
    return p;
  }();
  return t;
}

// The tool's frame, report and log view as the program makes them.
struct LiveLog {
  explicit LiveLog(BOOL bViewRegistry = FALSE) {
    // Set before the document and frame are made, because the frame's menu differs with this
    // switch.
    static_cast<CMedFapiApp*>(AfxGetApp())->m_bViewRegistry = bViewRegistry;
    doc = static_cast<CMedFapiDoc*>(LogTemplate()->OpenDocumentFile(NULL));
    frame = static_cast<CMainFrame*>(AfxGetMainWnd());
    // The view stays NULL when no frame came up, which a test can check before it uses the list.
    view = frame != NULL ? static_cast<CDetailView*>(frame->GetActiveView()) : NULL;
    // Logging begins only while messages are pumped, so the constructor waits for it. EXPECT is
    // used because an ASSERT returns from its function, which a constructor does not allow.
    EXPECT_TRUE(vltest::PumpUntil([&] { return doc->IsLogging(); }));
  }
  // Stops logging before the window goes. Clearing m_pMainWnd also lets the next LiveLog work:
  // MFC's template takes a new frame as the main window only when there is none, and the
  // constructor gets its frame from AfxGetMainWnd.
  ~LiveLog() {
    if (doc->IsLogging()) doc->ToggleLogging();
    // Not the main window any more as it goes, so that the thread is not told to quit.
    AfxGetApp()->m_pMainWnd = NULL;
    frame->DestroyWindow();
  }
  CListCtrl& List() { return view->GetListCtrl(); }
  std::string Line(int item, int column) {
    return std::string((LPCTSTR)List().GetItemText(item, column));
  }
  // Gives the first row whose text equals the whole string, case included, or -1. With equal lines
  // in the log the earliest one is found.
  int Find(const char* text) {
    for (int i = 0; i < List().GetItemCount(); i++)
      if (Line(i, 0) == text) return i;
    return -1;
  }
  // Pumps messages while it waits, since the view fills its list on this same thread. A line that
  // is already there ends the wait at once.
  bool WaitForLine(const char* text, DWORD ms = 30000) {
    return vltest::PumpUntil([&] { return Find(text) >= 0; }, ms);
  }
  CMedFapiDoc* doc;
  CMainFrame* frame;
  CDetailView* view;
};

// Declared here because the first test uses it ahead of its definition.
int RedPixels(CDetailView* view, int item);

class Frame : public ::testing::Test {
 protected:
  // A failed ASSERT here makes the test framework skip the test body, so no test runs without a
  // desktop. The tool's registry key is reset so that settings left by one test do not reach the
  // next.
  void SetUp() override {
    ASSERT_TRUE(vltest::WaitForDesktop());
    lnmedtest::ResetToolKey();
  }
};

void Shot(HWND window, const char* name) {
  // Redraws the frame, the client area and all child windows at once, so the picture does not
  // catch a window half painted. The short pump afterwards lets posted messages finish.
  RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  vltest::PumpFor(100);
  vltest::ModalScript::Shot(window, name);
}

TEST_F(Frame, ShowsTheLiveLogOfTheLineAndTheWorker) {
  LiveLog log;
  ASSERT_NE(log.view, nullptr);
  EXPECT_EQ(vltest::GetText(log.frame->m_hWnd), "Vellora Line Medic - untitled.lmr");
  // One row per record: whatever was logged before the view was ready must be in the list too.
  EXPECT_EQ(log.List().GetItemCount(), (int)log.doc->GetRecordCount());
  EXPECT_EQ(log.Line(1, 0), "Modem: Vellora Sim Voice Modem");
  EXPECT_EQ(log.Line(1, 2), "Line Med.");
  // Eight characters are the width of a time written as hh:mm:ss.
  EXPECT_EQ(log.Line(1, 1).size(), 8u);

  // The line simulator rings and delivers a fax from another process.
  vltest::Program ring, fax;
  ASSERT_TRUE(ring.Start(BinFolder() + "linesim.exe", "ring --number 5551234 --rings 2 --interval 100"));
  // Control characters of the traffic are spelled out in the list, so a carriage return is
  // searched for as the four characters <CR>.
  ASSERT_TRUE(log.WaitForLine("<CR><LF>RING<CR><LF>"));
  EXPECT_EQ(log.Line(log.Find("<CR><LF>RING<CR><LF>"), 2), "1");
  EXPECT_TRUE(ring.WaitForEnd(30000));
  vltest::ScratchDir pages("vllnmed-fax");
  const std::string page = pages.File("page.pbm");
  FILE* pbm = fopen(page.c_str(), "wb");
  ASSERT_NE(pbm, nullptr);
  // A plain-text PBM image: the P1 mark, 8 pixels by 4, then four rows of eight pixels.
  fputs("P1\n8 4\n1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1\n1 1 1 1 0 0 0 0\n0 0 0 0 1 1 1 1\n", pbm);
  fclose(pbm);
  ASSERT_TRUE(fax.Start(BinFolder() + "linesim.exe", "fax \"" + page + "\" --mailbox 0 --number 5551234"));
  // AT+FRM is the receiving command of a fax modem, so this line shows that the call was taken as
  // a fax; ATH0 hangs up and marks its end.
  EXPECT_TRUE(log.WaitForLine("AT+FRM=96<CR>"));
  EXPECT_TRUE(log.WaitForLine("ATH0<CR>"));
  EXPECT_TRUE(fax.WaitForEnd(30000));

  // The engine's worker, in this process, sends a fax; the modem fails it halfway.
  vltest::Program outcome;
  // The outcome is set by a process that must have ended before the task is submitted; otherwise
  // the worker could dial before the modem is told to fail.
  ASSERT_TRUE(outcome.Start(BinFolder() + "linesim.exe", "outcome error"));
  ASSERT_TRUE(outcome.WaitForEnd(30000));
  ASSERT_GE(FapiOpen("/e"), 0);
  char root[MAX_PATH] = {};
  GetEnvironmentVariableA("VL_ENGINE_ROOT", root, sizeof root);
  const std::string doc = std::string(root) + "\\LMTEST.FAX";
  // The task names only the .FAX file; the .001 page file is written beside it in the engine's
  // root.
  for (const std::string& file : {doc, std::string(root) + "\\LMTEST.001"}) {
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("PGIM page", f);
    fclose(f);
  }
  // Header, phone entry and file entry lie one after another in one zeroed buffer, so fields not
  // set below are 0 and the copied strings end in a zero.
  std::vector<uint8_t> rec(sizeof(FAPI_TASK) + sizeof(PHONEENTRY) + sizeof(FILEENTRY), 0);
  FAPI_TASK* task = reinterpret_cast<FAPI_TASK*>(rec.data());
  task->TotalSize = (uint32_t)rec.size();
  // The phone entry starts at byte 54 and the file entry at 54 + sizeof(PHONEENTRY). HeaderSize
  // and both offsets carry the same number and must change together.
  task->HeaderSize = 54;
  task->EventType = FAPI_EVENT_SEND;
  task->PhoneNumbersCount = 1;
  task->FilesCount = 1;
  task->ResultCode = FAPI_RESULT_NOT_TRIED;
  task->PhoneEntrySize = sizeof(PHONEENTRY);
  task->FileEntrySize = sizeof(FILEENTRY);
  strcpy(reinterpret_cast<PHONEENTRY*>(rec.data() + 54)->FaxNumber, "5550100");
  strcpy(reinterpret_cast<FILEENTRY*>(rec.data() + 54 + sizeof(PHONEENTRY))->Path, doc.c_str());
  ASSERT_GE(FapiSubmitTask(task), 1);
  // The dialled number is the one copied into the phone entry. AT+FTM is the sending counterpart
  // of AT+FRM, so the error awaited after it comes once the sending has begun.
  EXPECT_TRUE(log.WaitForLine("ATDT5550100<CR>", 60000));
  EXPECT_TRUE(log.WaitForLine("AT+FTM=96<CR>", 60000));
  ASSERT_TRUE(log.WaitForLine("<CR><LF>ERROR<CR><LF>", 60000));
  // Lines come in the order of the records.
  for (int i = 0; i < log.List().GetItemCount(); i++) EXPECT_EQ((int)log.List().GetItemData(i), i);
  // MFC sends this message from its idle loop. Sending it by hand brings the bars and buttons up
  // to date before the picture is taken.
  log.frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  Shot(log.frame->m_hWnd, "lnmed-frame");
  FapiClose();
  EXPECT_GT(RedPixels(log.view, log.Find("<CR><LF>ERROR<CR><LF>")), 0);
}

TEST_F(Frame, AReportSavedAndOpenedAgainShowsTheSameLines) {
  vltest::ScratchDir dir("vllnmed-reopen");
  const std::string path = dir.File("lines.lmr");
  std::vector<std::string> lines;
  {
    // The inner block destroys the first frame before the second LiveLog is made, so the lines
    // compared below can only come from the file.
    LiveLog log;
    log.doc->AppendLogEntry("<CR><LF>ERROR<CR><LF>");
    // Logging stops before the save, so that no new line slips in between the file being written
    // and the list being read.
    log.doc->ToggleLogging();
    ASSERT_TRUE(log.doc->DoSave(path.c_str()));
    EXPECT_EQ(vltest::GetText(log.frame->m_hWnd), "Vellora Line Medic - lines.lmr");
    for (int i = 0; i < log.List().GetItemCount(); i++) lines.push_back(log.Line(i, 0));
    ASSERT_TRUE(LogTemplate()->OpenDocumentFile(NULL) != NULL);  // the file is closed
  }
  LiveLog log;
  // The second log starts as an untitled report with lines of its own; opening the file has to
  // replace them, not add to them. The row count is asserted first, so the loop does not read past
  // either list.
  ASSERT_TRUE(LogTemplate()->OpenDocumentFile(path.c_str()) != NULL);
  ASSERT_EQ(log.List().GetItemCount(), (int)lines.size());
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(log.Line((int)i, 0), lines[i]);
  log.doc->ToggleLogging();
  ASSERT_TRUE(LogTemplate()->OpenDocumentFile(NULL) != NULL);
}

// A report cut short (as by a copy that stopped) is refused with a message before the
// system's compound-file reader sees it; the report that was open stays open and logging.
TEST_F(Frame, ACutReportIsRefusedWithAMessageAndTheOpenReportGoesOn) {
  // Declared ahead of the log and so destroyed after it: the directory outlives the frame and the
  // report open in it.
  vltest::ScratchDir dir("vllnmed-cut");
  const std::string path = dir.File("report.lmr");
  LiveLog log;
  ASSERT_TRUE(log.doc->DoSave(path.c_str()));
  std::string whole;
  {
    std::ifstream in(path, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Over 20000 bytes, half the file is more than 10000, so the three sizes below are three
  // different cuts. The one of 600 bytes keeps the 512-byte header of a compound file and only 88
  // bytes behind it.
  ASSERT_GT(whole.size(), 20000u);
  for (size_t size : {size_t(10000), whole.size() / 2, size_t(600)}) {
    SCOPED_TRACE(size);
    const std::string cut = dir.File("cut.lmr");
    // The same file name serves all passes, so the old content is truncated away. The unnamed
    // stream closes at the end of this statement, which puts the bytes in the file before it is
    // opened.
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(whole.data(), std::streamsize(size));
    const int lines = log.List().GetItemCount();
    // Must exist before the open, as it collects the message boxes shown while it lives.
    vltest::MessageBoxRecorder boxes;
    EXPECT_TRUE(LogTemplate()->OpenDocumentFile(cut.c_str()) == NULL);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "File Access Error: Damaged File\n\nThe report cut.lmr is cut short or damaged and was not opened.");
    // Title and row count are unchanged, so the refusal came before the open report was given up.
    EXPECT_EQ(vltest::GetText(log.frame->m_hWnd), "Vellora Line Medic - report.lmr");
    EXPECT_EQ(log.List().GetItemCount(), lines);
    ASSERT_TRUE(log.doc->AppendLogEntry("still logging"));
    EXPECT_TRUE(log.WaitForLine("still logging"));
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutA(log.frame->m_hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
  }
  // A file that is no compound file at all is no report.
  {
    // Plain text is told apart from a cut report: the message speaks of the format, not of damage.
    const std::string text = dir.File("notes.lmr");
    std::ofstream(text, std::ios::binary) << "These are notes, not a report.\r\n";
    vltest::MessageBoxRecorder boxes;
    EXPECT_TRUE(LogTemplate()->OpenDocumentFile(text.c_str()) == NULL);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "File Access Error: Invalid Format");
    EXPECT_EQ(vltest::GetText(log.frame->m_hWnd), "Vellora Line Medic - report.lmr");
  }
  // The whole report opens once it is closed.
  log.doc->ToggleLogging();
  // A new report first closes report.lmr, because it is opened for exclusive use. The open that
  // follows shows that the uncut file is accepted, and the last new report lets go of it again.
  ASSERT_TRUE(LogTemplate()->OpenDocumentFile(NULL) != NULL);
  EXPECT_TRUE(LogTemplate()->OpenDocumentFile(path.c_str()) != NULL);
  ASSERT_TRUE(LogTemplate()->OpenDocumentFile(NULL) != NULL);
}

TEST_F(Frame, PrintsThroughTheFrameworksPrintLoopPastThePageOne) {
  const std::string port = vltest::TestPrinterPort();
  ASSERT_FALSE(port.empty());
  std::string host = port;
  // One output file gets two names, for the host's shell and for Windows calls. A port of
  // Z:\tmp\out.ps gives host /tmp/out.ps and windows Z:\tmp\out.ps; the Z: drive is where Wine
  // shows the host's root.
  for (char& c : host)
    if (c == '\\') c = '/';
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  const std::string windows = "Z:" + std::string(port.size() > 2 && port[1] == ':' ? port.substr(2) : port);
  // Output of an earlier run is removed, so that the file's appearance below means this print job
  // made it.
  DeleteFileA(windows.c_str());
  LiveLog log;
  // The empty customer and problem sections and the three headings take 21 lines, so 150 entries
  // make at least 171. At about 200 twips a line that is 34200 twips, while two pages of 11 inches
  // hold at most 30240 after the margin: a third page is needed.
  for (int i = 0; i < 150; i++) log.doc->AppendLogEntry("printed line");
  log.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  ASSERT_TRUE(vltest::PumpUntil([&] { return GetFileAttributesA(windows.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000));
  vltest::HostDir dir("vllnmed-printloop");
  std::string out;
  // The file exists as soon as printing starts, so the command waits a second before converting
  // it. The sed expression leaves only the number from the Pages line of pdfinfo.
  ASSERT_EQ(vltest::RunHost(dir, "sleep 1; ps2pdf '" + host + "' '" + dir.U("loop.pdf") + "' && pdfinfo '" +
                                     dir.U("loop.pdf") + "' | sed -n 's/^Pages: *//p'",
                            &out),
            0)
      << out;
  EXPECT_GE(atoi(out.c_str()), 3) << out;
}

TEST_F(Frame, ScrollsNewLinesIntoViewWhileAutoScrollIsOn) {
  LiveLog log;
  for (int i = 0; i < 80; i++) log.doc->AppendLogEntry("line");
  vltest::Pump();
  const int last = log.List().GetItemCount() - 1;
  // The first visible row plus the rows that fit on a page must reach the last index.
  EXPECT_GE(log.List().GetTopIndex() + log.List().GetCountPerPage(), last);
  // The command switches auto-scroll over, so a false flag afterwards also shows that it was on at
  // the start.
  log.frame->SendMessage(WM_COMMAND, ID_VIEW_AUTOSCROLL);
  EXPECT_FALSE(log.view->m_bAutoScroll);
  // Goes back to the top, from where any scrolling by the 20 new lines would show as a changed top
  // index. This tells something only while the list holds more rows than fit.
  log.List().EnsureVisible(0, FALSE);
  for (int i = 0; i < 20; i++) log.doc->AppendLogEntry("more");
  vltest::Pump();
  EXPECT_EQ(log.List().GetTopIndex(), 0);
}

// Pixels of pure red in a line drawn into a bitmap.
int RedPixels(CDetailView* view, int item) {
  CClientDC screen(NULL);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  // Made to match the screen, not the memory DC: a fresh memory DC holds a monochrome bitmap, and
  // one made to match it could not show red.
  bitmap.CreateCompatibleBitmap(&screen, 600, 20);
  CBitmap* old = dc.SelectObject(&bitmap);
  CFont* font = view->GetFont();
  CFont* oldFont = font != NULL ? dc.SelectObject(font) : NULL;
  // Calls the view's owner drawing directly with a request built by hand. The state stays 0, so
  // the row is drawn as not selected and selection colours do not disturb the count.
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_LISTVIEW;
  dis.itemID = (UINT)item;
  dis.hDC = dc.m_hDC;
  dis.rcItem = CRect(0, 0, 600, 20);
  view->DrawItem(&dis);
  int red = 0;
  // Only exact red counts; edge pixels blended with the background by font smoothing do not.
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 600; x++) red += dc.GetPixel(x, y) == RGB(255, 0, 0);
  // The old font and bitmap go back in before the locals are destroyed, since a bitmap still
  // selected into a DC cannot be deleted.
  if (oldFont != NULL) dc.SelectObject(oldFont);
  dc.SelectObject(old);
  return red;
}

TEST_F(Frame, DrawsErrorLinesInRedAndCutsWideTexts) {
  LiveLog log;
  log.doc->AppendLogEntry("<CR><LF>ERROR<CR><LF>");
  log.doc->AppendLogEntry("<CR><LF>error<CR><LF>");
  vltest::Pump();
  const int n = log.List().GetItemCount();
  // The two entries differ only in case: row n - 2 with ERROR is drawn in red, row n - 1 with
  // error is not.
  EXPECT_GT(RedPixels(log.view, n - 2), 0);
  EXPECT_EQ(RedPixels(log.view, n - 1), 0);

  CClientDC dc(log.view);
  const CString wide = CMyListView::FitText(&dc, CString('W', 200), 80);
  EXPECT_EQ(wide.Right(3), "...");
  // Of the 80 pixels given, 4 must stay free, so the shortened text with its dots may take 76.
  EXPECT_LE(dc.GetTextExtent(wide, wide.GetLength()).cx, 76);
  EXPECT_EQ(CMyListView::FitText(&dc, "OK", 80), "OK");
}

TEST_F(Frame, CopiesTheSelectedLinesEachEndedByCrLf) {
  LiveLog log;
  log.doc->AppendLogEntry("first line");
  log.doc->AppendLogEntry("second line");
  vltest::Pump();
  const int n = log.List().GetItemCount();
  log.List().SetItemState(n - 2, LVIS_SELECTED, LVIS_SELECTED);
  log.List().SetItemState(n - 1, LVIS_SELECTED, LVIS_SELECTED);
  log.frame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  ASSERT_TRUE(OpenClipboard(NULL));
  HANDLE text = GetClipboardData(CF_TEXT);
  // The memory belongs to the clipboard, so the text is copied into a string before it is unlocked
  // and the clipboard is closed.
  std::string copied = text != NULL ? (const char*)GlobalLock(text) : "";
  if (text != NULL) GlobalUnlock(text);
  CloseClipboard();
  EXPECT_EQ(copied, "first line\r\nsecond line\r\n");
}

// What the context menu showed: the commands of the pop-up the frame was told of.
struct MenuSeen {
  static inline std::vector<UINT> ids;
  static inline HHOOK hook = NULL;
  // Sees messages before the window procedure does. Only the first pop-up is recorded, because ids
  // is no longer empty when another opens. Separators and submenus take a place in the list too,
  // so an index is a position in the menu.
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_INITMENUPOPUP && ids.empty()) {
      HMENU menu = (HMENU)m->wParam;
      for (int i = 0; i < GetMenuItemCount(menu); i++) ids.push_back(GetMenuItemID(menu, i));
    }
    return CallNextHookEx(hook, code, wp, lp);
  }
  // An open menu runs a message loop of its own, which still serves this timer. The callback ends
  // the menu once its commands are recorded; without it the test would stay inside that loop.
  static void CALLBACK Close(HWND, UINT, UINT_PTR, DWORD) {
    if (!ids.empty()) EndMenu();
  }
};

TEST_F(Frame, ShiftF10OpensTheContextMenu) {
  LiveLog log;
  // The list is static and the hook fills it only while it is empty, so it has to be cleared
  // first.
  MenuSeen::ids.clear();
  MenuSeen::hook = SetWindowsHookExA(WH_CALLWNDPROC, MenuSeen::Hook, NULL, GetCurrentThreadId());
  UINT_PTR timer = SetTimer(NULL, 0, 50, MenuSeen::Close);
  // SendInput goes to whichever window has the keyboard, so the frame must be in front and the
  // list must have the focus before the keys are sent.
  log.frame->SetForegroundWindow();
  log.view->SetFocus();
  vltest::PumpUntil([&] { return GetFocus() == log.view->m_hWnd; });
  // As the keyboard gives it: Shift+F10 is a system key.
  INPUT keys[4] = {};
  const WORD codes[4] = {VK_SHIFT, VK_F10, VK_F10, VK_SHIFT};
  // The first two entries press Shift and F10, the last two release them in reverse order, so
  // Shift is held throughout.
  for (int i = 0; i < 4; i++) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, keys, sizeof(INPUT));
  vltest::PumpUntil([] { return !MenuSeen::ids.empty(); });
  // Lets the timer close the menu before the timer and the hook are removed.
  vltest::PumpFor(200);
  KillTimer(NULL, timer);
  UnhookWindowsHookEx(MenuSeen::hook);
  ASSERT_EQ(MenuSeen::ids.size(), 11u);
  EXPECT_EQ(MenuSeen::ids[0], (UINT)ID_FILE_NEW);
  EXPECT_EQ(MenuSeen::ids[7], (UINT)ID_USERINFO_FROMREGISTRY);
  EXPECT_EQ(MenuSeen::ids[10], (UINT)ID_VIEW_ONTOP);
}

// While another thread holds the clipboard the copy says so and leaves the clipboard free
// again for the next try.
TEST_F(Frame, ACopyThatCannotOpenTheClipboardSaysSoAndHoldsNothing) {
  LiveLog log;
  log.doc->AppendLogEntry("held line");
  vltest::Pump();
  log.List().SetItemState(log.List().GetItemCount() - 1, LVIS_SELECTED, LVIS_SELECTED);
  HANDLE opened = CreateEventA(NULL, TRUE, FALSE, NULL), release = CreateEventA(NULL, TRUE, FALSE, NULL);
  // The clipboard is opened for a window of another thread, which makes the frame's own attempt
  // fail. It is closed on that same thread, and the 30-second limit ends the hold even when no
  // release comes.
  std::thread holder([&] {
    HWND owner = CreateWindowA("STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    BOOL held = OpenClipboard(owner);
    SetEvent(opened);
    WaitForSingleObject(release, 30000);
    if (held) CloseClipboard();
    DestroyWindow(owner);
  });
  // The copy is tried only after the holder has had its turn at the clipboard.
  WaitForSingleObject(opened, 30000);
  {
    vltest::MessageBoxRecorder boxes;
    log.frame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot open the Clipboard");
  }
  SetEvent(release);
  holder.join();
  CloseHandle(opened);
  CloseHandle(release);
  // The second try shows no box and its text arrives, so the failed try did not leave the
  // clipboard open.
  vltest::MessageBoxRecorder none;
  log.frame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  EXPECT_TRUE(none.Boxes().empty());
  ASSERT_TRUE(OpenClipboard(NULL));
  HANDLE text = GetClipboardData(CF_TEXT);
  std::string copied = text != NULL ? (const char*)GlobalLock(text) : "";
  if (text != NULL) GlobalUnlock(text);
  CloseClipboard();
  EXPECT_EQ(copied, "held line\r\n");
}

TEST_F(Frame, UserInformationAndProblemDescriptionByKeyboard) {
  LiveLog log;
  // Cancel changes nothing.
  vltest::ModalScript cancel;
  cancel.Then("User Information", [](HWND dlg) { vltest::SendKeys(dlg, "Nobody{ESC}"); });
  // SendMessage returns only after the modal dialog has closed, so the keystrokes are laid down
  // beforehand and Play runs them while the command is busy.
  ASSERT_TRUE(cancel.Play([&] { log.frame->SendMessage(WM_COMMAND, ID_EDIT_USERINFO); }));
  CUserInfo none;
  EXPECT_NE(none.ReadFromReport(log.doc->GetRootStorage()), S_OK);

  // Without User Info in the report the dialog starts from the registry and writes it back.
  vltest::ModalScript fill;
  fill.Then("User Information", [](HWND dlg) {
    Shot(dlg, "lnmed-userinfo");
    // The fields follow the tab order: name, address, voice, fax, email, product, version. Enter
    // starts a new line inside the address, whereas in the version field it presses the default
    // button and saves.
    vltest::SendKeys(dlg, "Ann Caller{TAB}1 Main St{ENTER}Springfield{TAB}5551234{TAB}5554321{TAB}ann@example.com"
                          "{TAB}Liaison{TAB}4.5{ENTER}");
  });
  ASSERT_TRUE(fill.Play([&] { log.frame->SendMessage(WM_COMMAND, ID_EDIT_USERINFO); }));
  CUserInfo stored, registry;
  ASSERT_EQ(stored.ReadFromReport(log.doc->GetRootStorage()), S_OK);
  EXPECT_STREQ(stored.m_fields[CUserInfo::kName], "Ann Caller");
  EXPECT_STREQ(stored.m_fields[CUserInfo::kAddress], "1 Main St\r\nSpringfield");
  EXPECT_STREQ(stored.m_fields[CUserInfo::kVersion], "4.5");
  ASSERT_EQ(registry.ReadFromRegistry(), ERROR_SUCCESS);
  EXPECT_STREQ(registry.m_fields[CUserInfo::kEmail], "ann@example.com");
  EXPECT_TRUE(log.doc->m_bHasUserInfo);
  EXPECT_EQ(log.Line(log.List().GetItemCount() - 1, 0), "User Information has been saved to the current file.");

  // With User Info in the report, No keeps the registry as it was and still writes the report.
  std::string question;
  vltest::ModalScript change;
  // Home drops the selection that the first field has when the dialog opens, so the typed text
  // goes in front of the name and does not replace it.
  change.Then("User Information", [](HWND dlg) { vltest::SendKeys(dlg, "{HOME}Dr {ENTER}"); })
      .Then("Vellora Line Medic", [&](HWND box) {
        // 0xFFFF is the control id under which a message box keeps its text.
        question = vltest::GetText(box, 0xFFFF);
        vltest::Click(box, IDNO);
      });
  ASSERT_TRUE(change.Play([&] { log.frame->SendMessage(WM_COMMAND, ID_EDIT_USERINFO); }));
  EXPECT_EQ(question, "\"Save User Information to Local registry?\"");
  ASSERT_EQ(stored.ReadFromReport(log.doc->GetRootStorage()), S_OK);
  EXPECT_STREQ(stored.m_fields[CUserInfo::kName], "Dr Ann Caller");
  // The report now says Dr Ann Caller while the registry still says Ann Caller, which shows that
  // the two are written separately.
  ASSERT_EQ(registry.ReadFromRegistry(), ERROR_SUCCESS);
  EXPECT_STREQ(registry.m_fields[CUserInfo::kName], "Ann Caller");

  // The problem description: Enter is a new line, Tab goes on to OK.
  vltest::ModalScript problem;
  problem.Then("Problem Description", [](HWND dlg) {
    Shot(dlg, "lnmed-problem");
    vltest::SendKeys(dlg, "No dial tone{ENTER}since Monday{TAB}{ENTER}");
  });
  ASSERT_TRUE(problem.Play([&] { log.frame->SendMessage(WM_COMMAND, ID_EDIT_PROBLEM); }));
  CProblemReport report;
  ASSERT_EQ(report.ReadFromReport(log.doc->GetRootStorage()), S_OK);
  EXPECT_STREQ(report.m_strText, "No dial tone\r\nsince Monday");
  EXPECT_TRUE(log.doc->m_bHasProblem);
  vltest::ModalScript cancelProblem;
  // Text typed before Escape must be dropped, so the description saved above is read back
  // unchanged.
  cancelProblem.Then("Problem Description", [](HWND dlg) { vltest::SendKeys(dlg, "gone{ESC}"); });
  ASSERT_TRUE(cancelProblem.Play([&] { log.frame->SendMessage(WM_COMMAND, ID_EDIT_PROBLEM); }));
  ASSERT_EQ(report.ReadFromReport(log.doc->GetRootStorage()), S_OK);
  EXPECT_STREQ(report.m_strText, "No dial tone\r\nsince Monday");
}

// Counts the item, the siblings after it and everything below them: a root with two childless
// children gives 3, NULL gives 0. Collapsed branches count too.
int CountTreeItems(HWND tree, HTREEITEM item) {
  int n = 0;
  for (; item != NULL; item = TreeView_GetNextSibling(tree, item)) n += 1 + CountTreeItems(tree, TreeView_GetChild(tree, item));
  return n;
}

TEST_F(Frame, OffersViewRegistrySettingsOnlyWithItsSwitch) {
  {
    LiveLog plain;
    // GetMenuState answers (UINT)-1 for a command the menu does not have. GetSubMenu counts from
    // 0, so 2 is the third menu of the bar.
    EXPECT_EQ(plain.frame->GetMenu()->GetSubMenu(2)->GetMenuState(ID_LOG_VIEWREGISTRY, MF_BYCOMMAND), (UINT)-1);
  }
  LiveLog log(TRUE);
  EXPECT_NE(log.frame->GetMenu()->GetSubMenu(2)->GetMenuState(ID_LOG_VIEWREGISTRY, MF_BYCOMMAND), (UINT)-1);
}

TEST_F(Frame, ShowsTheRegistryArchiveAndTheAboutBox) {
  LiveLog log(TRUE);
  CMenu* logMenu = log.frame->GetMenu()->GetSubMenu(2);
  ASSERT_NE(logMenu, nullptr);
  EXPECT_NE(logMenu->GetMenuState(ID_LOG_VIEWREGISTRY, MF_BYCOMMAND), (UINT)-1);
  int items = 0;
  std::string first;
  vltest::ModalScript archive;
  archive.Then("Registry Archive", [&](HWND dlg) {
    HWND tree = GetDlgItem(dlg, IDC_REGISTRY_TREE);
    HTREEITEM top = TreeView_GetRoot(tree);
    // Opened for the picture only; the count below does not depend on it.
    TreeView_Expand(tree, top, TVE_EXPAND);
    char text[128] = "";
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = top;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    TreeView_GetItem(tree, &item);
    first = text;
    items = CountTreeItems(tree, top);
    Shot(dlg, "lnmed-registry");
    vltest::SendKeys(dlg, "{ESC}");
  });
  ASSERT_TRUE(archive.Play([&] { log.frame->SendMessage(WM_COMMAND, ID_LOG_VIEWREGISTRY); }));
  EXPECT_EQ(first, "HKEY_CLASSES_ROOT (selective listing)");
  EXPECT_GT(items, 6);

  vltest::ModalScript about;
  std::string name;
  about.Then("About", [&](HWND dlg) {
    name = vltest::GetText(dlg, IDC_ABOUT_NAME);
    Shot(dlg, "lnmed-about");
    vltest::SendKeys(dlg, "{ENTER}");
  });
  ASSERT_TRUE(about.Play([&] { log.frame->SendMessage(WM_COMMAND, ID_APP_ABOUT); }));
  EXPECT_EQ(name, "Vellora(r) Line Medic");
}

// Checks the built program in the tests' own folder, not this test's resources. An empty report
// means no misfit, and any other text is printed with the failure.
TEST(Texts, FitTheirControls) {
  const std::string report = vltest::TextMisfitReport((BinFolder() + "VLLNMED.exe").c_str());
  EXPECT_TRUE(report.empty()) << report;
}

// The cases fix the rule: the switch begins with - or /, ignores case, and ends at the end of the
// line, a blank or another slash. It counts only ahead of the first word that is no switch, so a
// file name in front of it hides it.
TEST(CommandLine, TheViewRegistrySwitch) {
  const struct {
    const char* line;
    BOOL on;
  } cases[] = {{"-ViewRegistry", TRUE},          {"/viewregistry", TRUE},     {"/viewregistry/x", TRUE},
               {"/x -VIEWREGISTRY report.lmr", TRUE}, {"", FALSE},        {"report.lmr /viewregistry", FALSE},
               {"/viewregistryx", FALSE},        {"viewregistry", FALSE},     {"  /q /viewregistry", TRUE}};
  for (const auto& c : cases) EXPECT_EQ(HasViewRegistrySwitch(c.line), c.on) << c.line;
}

// The program itself, as its own process.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vltest::WaitForDesktop());
    lnmedtest::ResetToolKey();
    program_ = BinFolder() + "VLLNMED.exe";
  }
  // Programs started by the tests inherit this process's environment, so the variable is removed
  // after each test, even one that failed.
  void TearDown() override { SetEnvironmentVariableA("VL_LNMED_STARTUP_PAUSE", NULL); }
  // The program's windows are known by a property set on them, not by their title. Returning TRUE
  // keeps the enumeration going, so a second instance is found as well.
  static BOOL CALLBACK AddInstance(HWND w, LPARAM lp) {
    if (GetPropA(w, kInstanceProperty) != NULL) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
    return TRUE;
  }
  static std::vector<HWND> Instances() {
    std::vector<HWND> found;
    EnumWindows(AddInstance, (LPARAM)&found);
    return found;
  }
  // Matches the process id, so the window of another running copy is not taken for this one. Gives
  // NULL when none appears within 30 seconds.
  HWND WaitForInstance(const vltest::Program& p) {
    HWND found = NULL;
    vltest::PumpUntil(
        [&] {
          for (HWND w : Instances()) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == p.Id()) found = w;
          }
          return found != NULL;
        },
        30000);
    return found;
  }
  std::string program_;
};

TEST_F(Program, ASecondStartBringsTheFirstForwardAsItIs) {
  vltest::Program first, second;
  ASSERT_TRUE(first.Start(program_));
  HWND main = WaitForInstance(first);
  ASSERT_NE(main, (HWND)NULL);
  // Minimized first, so the test can tell a window that is merely activated from one that is also
  // restored.
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(vltest::PumpUntil([&] { return IsIconic(main) != 0; }));
  ASSERT_TRUE(second.Start(program_));
  EXPECT_TRUE(second.WaitForEnd(30000));
  // The second copy asked for the first's window to come forward and ended; the first copy
  // takes the activation when its own thread gets to the request.
  EXPECT_TRUE(vltest::PumpUntil([&] { return GetForegroundWindow() == main; }, 30000));
  EXPECT_TRUE(IsIconic(main));
  EXPECT_EQ(Instances().size(), 1u);
  // Posted, not sent: the window belongs to another process, and the wait below covers its
  // shutdown.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.WaitForEnd(30000));
}

TEST_F(Program, OfTwoCopiesStartedTogetherOneRuns) {
  // Set before either start, so that both copies get the same value.
  SetEnvironmentVariableA("VL_LNMED_STARTUP_PAUSE", "1500");
  vltest::Program a, b;
  ASSERT_TRUE(a.Start(program_));
  ASSERT_TRUE(b.Start(program_));
  ASSERT_TRUE(vltest::PumpUntil([&] { return !a.Running() || !b.Running(); }, 30000));
  // After one copy has ended, the other gets half a second in which it might wrongly end too. The
  // comparison below then holds only when exactly one is still running.
  vltest::PumpFor(500);
  EXPECT_EQ(Instances().size(), 1u);
  EXPECT_NE(a.Running(), b.Running());
}

TEST_F(Program, KeepsItsPlaceButNotOneOffTheScreen) {
  vltest::Program first;
  ASSERT_TRUE(first.Start(program_));
  HWND main = WaitForInstance(first);
  ASSERT_NE(main, (HWND)NULL);
  Shot(main, "lnmed-program");
  MoveWindow(main, 40, 50, 500, 300, TRUE);
  // Always on top is kept for the next start (this Wine shows no WS_EX_TOPMOST to ask for).
  PostMessageA(main, WM_COMMAND, ID_VIEW_ONTOP, 0);
  HKEY key = NULL;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.WaitForEnd(30000));
  // Read only after the program has ended. The key was opened earlier and stays open for the
  // change to PositionLeft further down.
  DWORD onTop = 0, size = sizeof onTop;
  EXPECT_EQ(RegQueryValueExA(key, "OnTop", NULL, NULL, (LPBYTE)&onTop, &size), ERROR_SUCCESS);
  EXPECT_EQ(onTop, 1u);

  vltest::Program again;
  ASSERT_TRUE(again.Start(program_));
  main = WaitForInstance(again);
  ASSERT_NE(main, (HWND)NULL);
  RECT rc;
  GetWindowRect(main, &rc);
  EXPECT_EQ(rc.left, 40);
  EXPECT_EQ(rc.top, 50);
  EXPECT_EQ(rc.right - rc.left, 500);
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(again.WaitForEnd(30000));

  // Only the left edge is moved, to 100 pixels past the screen's width; the other values stay as
  // the last run left them.
  DWORD left = (DWORD)(GetSystemMetrics(SM_CXFULLSCREEN) + 100);
  RegSetValueExA(key, "PositionLeft", 0, REG_DWORD, (const BYTE*)&left, sizeof left);
  RegCloseKey(key);
  vltest::Program offScreen;
  ASSERT_TRUE(offScreen.Start(program_));
  main = WaitForInstance(offScreen);
  ASSERT_NE(main, (HWND)NULL);
  GetWindowRect(main, &rc);
  EXPECT_LT(rc.left, GetSystemMetrics(SM_CXFULLSCREEN));
}

// Without a saved place, or with one off the screen, the window opens centred on the work area.
TEST_F(Program, OpensCentredWithoutAPlaceItCanTake) {
  RECT area;
  // The work area leaves out the taskbar, so its centre can differ from the screen's.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  for (bool offScreen : {false, true}) {
    SCOPED_TRACE(offScreen ? "a saved place off the screen" : "no saved place");
    lnmedtest::ResetToolKey();
    if (offScreen) {
      HKEY key = NULL;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL),
                ERROR_SUCCESS);
      // The values stand in the order of the names below (top, bottom, left, right) and are paired
      // by index, so both lists must change together.
      const DWORD place[] = {10, 300, (DWORD)GetSystemMetrics(SM_CXFULLSCREEN) + 100, (DWORD)GetSystemMetrics(SM_CXFULLSCREEN) + 500};
      const char* names[] = {"PositionTop", "PositionBottom", "PositionLeft", "PositionRight"};
      for (int i = 0; i < 4; i++) RegSetValueExA(key, names[i], 0, REG_DWORD, (const BYTE*)&place[i], sizeof place[i]);
      RegCloseKey(key);
    }
    vltest::Program p;
    ASSERT_TRUE(p.Start(program_));
    HWND main = WaitForInstance(p);
    ASSERT_NE(main, (HWND)NULL);
    if (!offScreen) Shot(main, "lnmed-first-start");
    RECT rc;
    GetWindowRect(main, &rc);
    EXPECT_GT(rc.right - rc.left, 0);
    // The sum of two edges is twice the centre, so a difference of 2 allows the centre to be one
    // pixel off. In an area from 0 to 1024, a window from 262 to 762 gives 1024 on both sides.
    EXPECT_LE(abs((rc.left + rc.right) - (area.left + area.right)), 2) << rc.left << "," << rc.right;
    EXPECT_LE(abs((rc.top + rc.bottom) - (area.top + area.bottom)), 2) << rc.top << "," << rc.bottom;
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.WaitForEnd(30000));
  }
}

}  // namespace
