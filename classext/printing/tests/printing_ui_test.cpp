// Printing and job status under Wine: jobs and their cancel check, the abort procedure, the
// job-status dialog, the standard print dialog's device names, saved set-ups, the printer
// set-up dialog, and a real page printed on the tests' file printer.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxdlgs.h>

#include <winspool.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dib.h"
#include "guitest.h"
#include "hostpath.h"
#include "printjob.h"
#include "stdprint.h"
#include "stdwinapp.h"
#include "ui_test_res.h"

#include "testfiles.h"

namespace {

using vltest::ReadText;

const char kTestPrinter[] = "Vellora Test Printer";

// The tests' printer's port: the host path its jobs are written to.
std::string PrinterPort()
{
  HANDLE printer = NULL;
  if (!OpenPrinterA((LPSTR)kTestPrinter, &printer, NULL))
    return std::string();
  DWORD needed = 0;
  GetPrinterA(printer, 2, NULL, 0, &needed);
  std::vector<BYTE> buffer(needed + 4);
  std::string port;
  if (GetPrinterA(printer, 2, buffer.data(), (DWORD)buffer.size(), &needed))
    port = ((PRINTER_INFO_2A*)buffer.data())->pPortName;
  ClosePrinter(printer);
  return port;
}

std::string WindowsPath(const std::string& hostPath)
{
  std::string path = "Z:" + hostPath;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// Runs a command on the host (Wine starts host programs) and waits for the file it writes
// last, since the host process's end cannot be waited for from here.
bool RunHost(const std::string& script, const std::string& doneHostPath)
{
  DeleteFileA(WindowsPath(doneHostPath).c_str());
  if (!vlhost::StartHostShell("-c \"" + script + "; echo done > '" + doneHostPath + "'\""))
    return false;
  const std::string done = WindowsPath(doneHostPath);
  return vltest::PumpUntil([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000);
}

// Installs or removes the tests' printer (or, with VLDRVSET.exe, the fax printer) with the
// same program that provisions the prefix.
bool TestPrinter(const std::string& arguments, const char* program = "vltestprinter.exe")
{
  char exe[MAX_PATH];
  GetModuleFileNameA(NULL, exe, MAX_PATH);
  std::string dir(exe);
  dir = dir.substr(0, dir.find_last_of('\\') + 1);
  std::string command = "\"" + dir + program + "\" " + arguments;
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
    return false;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code == 0;
}

// The tests' printer's port; an earlier run that stopped while the printer was removed is
// mended by installing it again, where the prefix's provisioning puts it.
std::string EnsureTestPrinter()
{
  std::string port = PrinterPort();
  if (!port.empty())
    return port;
  char exe[MAX_PATH];
  GetModuleFileNameA(NULL, exe, MAX_PATH);
  std::string tree(exe);
  tree = tree.substr(0, tree.find_last_of('\\'));  // bin
  tree = tree.substr(0, tree.find_last_of('\\'));  // the build tree
  if (tree.rfind("Z:", 0) != 0)
    return port;
  CreateDirectoryA((tree + "\\printer").c_str(), NULL);
  std::string host = tree.substr(2) + "\\printer\\output.ps";
  for (char& c : host)
    if (c == '\\')
      c = '/';
  if (TestPrinter(std::string("add \"") + kTestPrinter + "\" \"" + host + "\""))
    port = PrinterPort();
  return port;
}

class CTestJob : public CJob
{
public:
  using CJob::IsCancelled;
};

// An owner window for the modeless dialogs.
class COwner : public CDialog
{
public:
  COwner() { Create(IDD_LISTHOST, NULL); }
  ~COwner() { DestroyWindow(); }
};

// ---- jobs and job status ----

TEST(JobStatusDialog, CancelKeepsTheDialogAndDisablesItsOwnerWhileUp)
{
  COwner owner;
  ASSERT_TRUE(owner.m_hWnd);
  {
    CJobStatusDialog status(IDD_JOBSTATUS, &owner);
    EXPECT_FALSE(status.m_hWnd);
    status.ShowStatusText(IDC_STATUS, "Page 1 of 2");
    ASSERT_TRUE(status.m_hWnd);
    EXPECT_FALSE(owner.IsWindowEnabled());
    EXPECT_EQ(vltest::GetText(status.m_hWnd, IDC_STATUS), "Page 1 of 2");
    status.ShowStatusText(IDC_STATUS, "Page 2 of 2");
    EXPECT_EQ(vltest::GetText(status.m_hWnd, IDC_STATUS), "Page 2 of 2");

    EXPECT_EQ(status.IsCancelled(1), 0);
    EXPECT_EQ(::SendMessage(status.m_hWnd, g_nJobStatusIsCancelledMsg, 0, 0), 0);
    vltest::Click(status.m_hWnd, IDCANCEL);
    EXPECT_TRUE(::IsWindow(status.m_hWnd));
    EXPECT_EQ(status.IsCancelled(1), 1);
    EXPECT_NE(::SendMessage(status.m_hWnd, g_nJobStatusIsCancelledMsg, 0, 0), 0);

    // A job whose job window is this dialog learns of the cancel on its next check.
    CTestJob job;
    job.SetJobWnd(status.m_hWnd);
    ::PostMessage(owner.m_hWnd, WM_NULL, 0, 0);
    EXPECT_EQ(job.IsCancelled(1), 1);
  }
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// A status window opened over an owner that a modal dialog has disabled leaves the owner
// disabled at its end, and the modal dialog active; an owner it disabled itself is enabled.
TEST(JobStatusDialog, EnablesAgainOnlyTheOwnerItDisabled)
{
  for (bool underModal : {false, true})
  {
    SCOPED_TRACE(underModal ? "owner disabled by a modal dialog" : "owner enabled");
    COwner owner;
    ASSERT_TRUE(owner.m_hWnd);
    owner.ShowWindow(SW_SHOW);
    COwner modal;  // stands for a modal dialog of the owner: the owner is disabled under it
    if (underModal)
    {
      ::SetWindowLongPtrA(modal.m_hWnd, GWLP_HWNDPARENT, (LONG_PTR)owner.m_hWnd);
      owner.EnableWindow(FALSE);
      modal.ShowWindow(SW_SHOW);
      modal.SetActiveWindow();
    }
    else
    {
      owner.SetActiveWindow();
    }
    vltest::Pump();
    {
      CJobStatusDialog status(IDD_JOBSTATUS, &owner);
      status.ShowStatusText(IDC_STATUS, "Page 1 of 1");
      ASSERT_TRUE(status.m_hWnd);
      EXPECT_FALSE(owner.IsWindowEnabled());
      vltest::Pump();
    }
    vltest::Pump();
    EXPECT_EQ(owner.IsWindowEnabled() != 0, !underModal);
    EXPECT_EQ(::GetActiveWindow(), underModal ? modal.m_hWnd : owner.m_hWnd);
  }
}

TEST(JobStatusDialog, ShowsCentredOnItsOwnerAndEscapeCancels)
{
  COwner owner;
  ASSERT_TRUE(owner.m_hWnd);
  owner.SetWindowPos(NULL, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  owner.ShowWindow(SW_SHOW);
  vltest::Pump();

  CJobStatusDialog status(IDD_JOBSTATUS, &owner);
  status.ShowStatusText(IDC_STATUS, "Page 1 of 3");
  ASSERT_TRUE(status.m_hWnd);
  EXPECT_TRUE(status.IsWindowVisible());
  EXPECT_FALSE(owner.IsWindowEnabled());
  CRect ownerRect, statusRect;
  owner.GetWindowRect(&ownerRect);
  status.GetWindowRect(&statusRect);
  EXPECT_LE(abs(statusRect.CenterPoint().x - ownerRect.CenterPoint().x), 1);
  EXPECT_LE(abs(statusRect.CenterPoint().y - ownerRect.CenterPoint().y), 1);
  // The keyboard is the dialog's, as the owner is disabled.
  HWND focus = ::GetFocus();
  ASSERT_TRUE(focus == status.m_hWnd || ::IsChild(status.m_hWnd, focus));

  // Escape, taken by the job's own check, cancels and leaves the dialog up.
  EXPECT_EQ(status.IsCancelled(1), 0);
  const LPARAM escape = 1 | ((LPARAM)::MapVirtualKeyA(VK_ESCAPE, 0) << 16);
  ::PostMessage(focus, WM_KEYDOWN, VK_ESCAPE, escape);
  ::PostMessage(focus, WM_KEYUP, VK_ESCAPE, escape | (1u << 30) | (1u << 31));
  EXPECT_EQ(status.IsCancelled(1), 1);
  EXPECT_TRUE(status.IsWindowVisible());
}

TEST(Job, TheCancelCheckLeavesTheQuitMessageForTheProgram)
{
  CTestJob job;
  ::PostMessage(NULL, WM_NULL, 0, 0);
  ::PostQuitMessage(7);
  EXPECT_EQ(job.IsCancelled(1), 0);
  MSG msg;
  ASSERT_TRUE(::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);

  COwner owner;
  CJobStatusDialog status(IDD_JOBSTATUS, &owner);
  status.ShowStatusText(IDC_STATUS, "working");
  ::PostQuitMessage(9);
  EXPECT_EQ(status.IsCancelled(1), 0);
  ASSERT_TRUE(::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 9u);

  job.Cancel();
  EXPECT_EQ(job.IsCancelled(0), 1);
}

TEST(PrintJob, TheJobMapFollowsTheDeviceContext)
{
  HDC dc = CreateCompatibleDC(NULL);
  {
    CPrintJob job;
    job.SetJobDC(dc);
    void* found = NULL;
    EXPECT_TRUE(CPrintJob::JobMap.Lookup(dc, found));
    EXPECT_EQ(found, &job);
    EXPECT_EQ(job.GetJobDC(), dc);
    job.SetJobDC(NULL);
    EXPECT_FALSE(CPrintJob::JobMap.Lookup(dc, found));
    job.SetJobDC(dc);
  }
  void* found = NULL;
  EXPECT_FALSE(CPrintJob::JobMap.Lookup(dc, found));  // gone with the job
  DeleteDC(dc);
}

// ---- device names and saved set-ups ----

TEST(StdPrintDialog, DeviceNamesBecomeADevnamesBlock)
{
  CStdPrintDialog dialog(TRUE);
  EXPECT_EQ(dialog.m_pd.nFromPage, 0xFFFF);
  EXPECT_EQ(dialog.m_pd.nToPage, 0xFFFF);
  ASSERT_EQ(dialog.SetDeviceNames("Printer,DRIVER,LPT1:"), 1);
  ASSERT_TRUE(dialog.m_pd.hDevNames);
  EXPECT_EQ(GlobalSize(dialog.m_pd.hDevNames), 29u);
  const DEVNAMES* dn = (const DEVNAMES*)GlobalLock(dialog.m_pd.hDevNames);
  EXPECT_EQ(dn->wDeviceOffset, 8);
  EXPECT_EQ(dn->wDriverOffset, 16);
  EXPECT_EQ(dn->wOutputOffset, 23);
  EXPECT_EQ(dn->wDefault, 0);
  GlobalUnlock(dialog.m_pd.hDevNames);
  EXPECT_EQ(dialog.m_pd.hDevMode, nullptr);
  EXPECT_EQ(std::string((const char*)dialog.GetDeviceNames()), "Printer,DRIVER,LPT1:");
  EXPECT_FALSE(dialog.IsDefaultPrinter());
  EXPECT_EQ(dialog.CreatePrinterDC(), nullptr);  // no such printer

  ASSERT_EQ(dialog.SetDeviceNames("JustAName"), 1);
  EXPECT_EQ(std::string((const char*)dialog.GetDeviceNames()), "JustAName,,");

  // Saved set-ups are copies: the dialog and the set-up free their own blocks.
  CPrintSetup setup;
  dialog.SavePrintSetup(setup);
  ASSERT_TRUE(setup.GetDevNames());
  EXPECT_NE(setup.GetDevNames(), dialog.m_pd.hDevNames);
  dialog.SetDeviceNames("Other,X,Y");
  dialog.LoadPrintSetup(setup);
  EXPECT_EQ(std::string((const char*)dialog.GetDeviceNames()), "JustAName,,");
  EXPECT_NE(setup.GetDevNames(), dialog.m_pd.hDevNames);
  setup.SetDevNames(NULL);
  EXPECT_EQ(setup.GetDevNames(), nullptr);
}

TEST(PrintSetupDialog, ParseNamesLeavesEmptyPartsAsTheyWere)
{
  struct Row { const char* text; const char* name; const char* driver; const char* port; };
  const Row rows[] = {
      {"Fax,,COM1", "Fax", "d", "COM1"},
      {"Laser,winspool,LPT1:", "Laser", "winspool", "LPT1:"},
      {"OnlyName", "OnlyName", "d", "p"},
      {"", "n", "d", "p"},
      {",drv", "n", "drv", "p"},
  };
  for (const Row& r : rows)
  {
    CString name("n"), driver("d"), port("p");
    CPrintSetupDialog::ParseNames(r.text, name, driver, port);
    EXPECT_EQ(std::string((const char*)name), r.name) << r.text;
    EXPECT_EQ(std::string((const char*)driver), r.driver) << r.text;
    EXPECT_EQ(std::string((const char*)port), r.port) << r.text;
  }
}

class CTestSetupDialog : public CPrintSetupDialog
{
public:
  CTestSetupDialog() : CPrintSetupDialog(IDD_PRINTSETUP) {}
  BOOL Open() { return Create(IDD_PRINTSETUP, NULL); }
};

TEST(PrintSetupDialog, ListsThePrintersAndChoosesTheDefault)
{
  ASSERT_FALSE(EnsureTestPrinter().empty());
  CTestSetupDialog dialog;
  ASSERT_TRUE(dialog.Open());
  HWND wnd = dialog.m_hWnd;
  EXPECT_EQ(vltest::GetText(wnd, 1088), std::string("(") + kTestPrinter + ")");
  EXPECT_TRUE(vltest::IsChecked(wnd, 1058));
  EXPECT_FALSE(dialog.IsSpecificSelected());
  EXPECT_TRUE(dialog.IsDefaultPrinter());
  EXPECT_EQ(std::string((const char*)dialog.GetDeviceName()), kTestPrinter);
  EXPECT_EQ(std::string((const char*)dialog.GetDeviceNames()).rfind(std::string(kTestPrinter) + ",", 0), 0u);
  EXPECT_TRUE(::IsWindowEnabled(vltest::Control(wnd, 1136)));
  vltest::Click(wnd, 1059);
  EXPECT_TRUE(dialog.IsSpecificSelected());
  vltest::Click(wnd, 1058);
  EXPECT_FALSE(dialog.IsSpecificSelected());
  dialog.DestroyWindow();

  // A specific choice made before the dialog opens is selected by name.
  CTestSetupDialog chosen;
  chosen.SetDeviceNames(CString(kTestPrinter) + ",x,y");
  ASSERT_TRUE(chosen.Open());
  EXPECT_TRUE(vltest::IsChecked(chosen.m_hWnd, 1059));
  EXPECT_TRUE(chosen.IsSpecificSelected());
  EXPECT_EQ(std::string((const char*)chosen.GetDeviceName()), kTestPrinter);
  chosen.DestroyWindow();
}

// Alt with a letter, as the keyboard gives it to the dialog manager.
void PressAlt(HWND dialog, char letter)
{
  HWND focus = ::GetFocus();
  HWND wnd = focus && ::IsChild(dialog, focus) ? focus : dialog;
  const LPARAM flags = 1 | ((LPARAM)::MapVirtualKeyA((UINT)toupper(letter), 0) << 16) | (1 << 29);
  ::PostMessage(wnd, WM_SYSCHAR, (WPARAM)letter, flags);
  vltest::Pump();
}

int CheckedRadios(HWND wnd)
{
  return (vltest::IsChecked(wnd, 1058) ? 1 : 0) + (vltest::IsChecked(wnd, 1059) ? 1 : 0);
}

TEST(PrintSetupDialog, TabAndMnemonicsKeepOneChoiceChecked)
{
  ASSERT_FALSE(EnsureTestPrinter().empty());
  CTestSetupDialog dialog;
  ASSERT_TRUE(dialog.Open());
  HWND wnd = dialog.m_hWnd;
  dialog.ShowWindow(SW_SHOW);
  ::SetFocus(vltest::Control(wnd, 1058));
  vltest::Pump();

  // Tab goes from the choices to the printers, then to the buttons and back to the choices:
  // the two choices are one stop.
  const int order[] = {1136, IDOK, IDCANCEL, 0, 1136};
  for (int id : order) {
    vltest::SendKeys(wnd, "{TAB}");
    const HWND focus = ::GetFocus();
    if (id != 0)
      EXPECT_EQ(focus, vltest::Control(wnd, id)) << "expected the focus on " << id;
    else
      EXPECT_TRUE(focus == vltest::Control(wnd, 1058) || focus == vltest::Control(wnd, 1059));
    EXPECT_EQ(CheckedRadios(wnd), 1) << "focus on " << id;
  }
  // The focus on the printers chose the specific printer.
  EXPECT_TRUE(vltest::IsChecked(wnd, 1059));
  EXPECT_TRUE(dialog.IsSpecificSelected());

  const struct {
    char letter;
    int checked;
    BOOL specific;
  } keys[] = {{'d', 1058, FALSE}, {'s', 1059, TRUE}, {'d', 1058, FALSE}, {'D', 1058, FALSE}};
  for (const auto& k : keys) {
    PressAlt(wnd, k.letter);
    EXPECT_EQ(CheckedRadios(wnd), 1) << "Alt+" << k.letter;
    EXPECT_TRUE(vltest::IsChecked(wnd, k.checked)) << "Alt+" << k.letter;
    EXPECT_EQ(dialog.IsSpecificSelected(), k.specific) << "Alt+" << k.letter;
  }
  // From the printers as well.
  ::SetFocus(vltest::Control(wnd, 1136));
  vltest::Pump();
  EXPECT_TRUE(vltest::IsChecked(wnd, 1059));
  PressAlt(wnd, 'd');
  EXPECT_EQ(CheckedRadios(wnd), 1);
  EXPECT_TRUE(vltest::IsChecked(wnd, 1058));
  EXPECT_FALSE(dialog.IsSpecificSelected());
  dialog.DestroyWindow();
}

// Answers the common dialogs this thread opens: each one seen is recorded with the text of
// one of its controls, then closed with the given command.
class CDialogAnswerer
{
public:
  CDialogAnswerer(int command, int recordId) : m_nCommand(command), m_nRecordId(recordId)
  {
    s_pCurrent = this;
    m_nTimer = ::SetTimer(NULL, 0, 100, Tick);
  }
  ~CDialogAnswerer()
  {
    ::KillTimer(NULL, m_nTimer);
    s_pCurrent = NULL;
  }
  std::vector<std::string> m_Seen;

private:
  static BOOL CALLBACK Find(HWND wnd, LPARAM)
  {
    char cls[32];
    GetClassNameA(wnd, cls, sizeof cls);
    if (IsWindowVisible(wnd) && !strcmp(cls, "#32770") && IsWindowEnabled(wnd))
    {
      HWND control = GetDlgItem(wnd, s_pCurrent->m_nRecordId);
      char text[256] = "";
      if (control)
        GetWindowTextA(control, text, sizeof text);
      s_pCurrent->m_Seen.push_back(text);
      PostMessageA(wnd, WM_COMMAND, s_pCurrent->m_nCommand, 0);
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    if (s_pCurrent)
      EnumThreadWindows(GetCurrentThreadId(), Find, 0);
  }
  static CDialogAnswerer* s_pCurrent;
  int m_nCommand;
  int m_nRecordId;
  UINT_PTR m_nTimer;
};
CDialogAnswerer* CDialogAnswerer::s_pCurrent = NULL;

TEST(StdPrintDialog, AVanishedPrinterOpensTheDialogWithTheDefault)
{
  ASSERT_FALSE(EnsureTestPrinter().empty());
  CStdPrintDialog dialog(FALSE);
  ASSERT_EQ(dialog.SetDeviceNames("Vanished Printer,wineps.drv,FILE:"), 1);
  CDialogAnswerer answer(IDCANCEL, 1139);  // the printer name box of the print dialog
  const INT_PTR result = dialog.DoModal();
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(answer.m_Seen.size(), 1u);
  EXPECT_EQ(answer.m_Seen[0], kTestPrinter);
  EXPECT_EQ(dialog.GetError(), 0u);
}

// ---- the no-printer state ----

// The prefix's other printer, the fax printer, goes for the test too: removed and installed
// again by the suite's printer installer, as the prefix's set-up installed it.
const char kFaxPrinter[] = "'Vellora Fax'";

bool FaxPrinterInstalled()
{
  HANDLE h = NULL;
  if (!OpenPrinterA((LPSTR) "Vellora Fax", &h, NULL))
    return false;
  ClosePrinter(h);
  return true;
}

class NoPrinterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    port = EnsureTestPrinter();
    ASSERT_FALSE(port.empty()) << "the tests' printer is not installed";
    ASSERT_TRUE(TestPrinter(std::string("remove \"") + kTestPrinter + "\""));
    faxPrinter = FaxPrinterInstalled();
    if (faxPrinter)
    {
      TestPrinter(std::string("2 ") + kFaxPrinter, "VLDRVSET.exe");
      ASSERT_FALSE(FaxPrinterInstalled());
    }
  }
  void TearDown() override
  {
    EXPECT_TRUE(TestPrinter(std::string("add \"") + kTestPrinter + "\" \"" + port + "\""));
    if (faxPrinter)
    {
      TestPrinter(std::string("3 ") + kFaxPrinter, "VLDRVSET.exe");
      EXPECT_TRUE(FaxPrinterInstalled());
    }
  }
  std::string port;
  bool faxPrinter = false;
};

TEST_F(NoPrinterTest, SetupDialogOffersOnlyTheDefaultChoice)
{
  CTestSetupDialog dialog;
  ASSERT_TRUE(dialog.Open());
  HWND wnd = dialog.m_hWnd;
  EXPECT_FALSE(::IsWindowEnabled(vltest::Control(wnd, 1136)));
  EXPECT_FALSE(::IsWindowEnabled(vltest::Control(wnd, 1059)));
  EXPECT_TRUE(vltest::IsChecked(wnd, 1058));
  EXPECT_FALSE(dialog.IsDefaultPrinter());
  EXPECT_TRUE(dialog.GetDeviceName().IsEmpty());
  EXPECT_TRUE(dialog.GetDeviceNames().IsEmpty());
  dialog.DestroyWindow();

  CStdPrintDialog print(TRUE);
  EXPECT_EQ(print.SetDeviceNames(NULL), 0);
  EXPECT_EQ(print.CreatePrinterDC(), nullptr);
}

// ---- a real page ----

TEST(Printing, APagePrintedOnTheTestPrinterLandsInItsFile)
{
  const std::string port = EnsureTestPrinter();
  ASSERT_FALSE(port.empty()) << "the tests' printer is not installed";
  DeleteFileA(WindowsPath(port).c_str());

  CStdPrintDialog dialog(TRUE);
  ASSERT_TRUE(dialog.SetDeviceNames(NULL));
  EXPECT_TRUE(dialog.IsDefaultPrinter());
  EXPECT_EQ(std::string((const char*)dialog.GetDeviceNames()).rfind(std::string(kTestPrinter) + ",", 0), 0u);
  HDC dc = dialog.CreatePrinterDC();
  ASSERT_TRUE(dc);

  CPrintJob job;
  job.SetJobDC(dc);
  CPrinterDib picture;
  picture.Create(64, 64, 1);
  picture.GetColors()[1] = RGBQUAD{255, 255, 255, 0};
  memset(picture.m_pBits, 0x55, picture.GetImageSize());

  DOCINFOA doc;
  memset(&doc, 0, sizeof doc);
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "classext test page";
  ASSERT_GT(StartDocA(dc, &doc), 0);
  CDC* cdc = CDC::FromHandle(dc);
  for (int page = 1; page <= 2; ++page)
  {
    ASSERT_GT(StartPage(dc), 0);
    char text[64];
    sprintf(text, "Vellora page %d", page);
    TextOutA(dc, 300, 300, text, (int)strlen(text));
    picture.PrintBand(cdc, CRect(0, 0, 64, 64));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  job.SetJobDC(NULL);
  DeleteDC(dc);

  const std::string out = port + ".txt", info = port + ".info";
  ASSERT_TRUE(RunHost("ps2pdf '" + port + "' '" + port + ".pdf' && pdftotext '" + port + ".pdf' '" + out +
                          "'; pdfinfo '" + port + ".pdf' > '" + info + "'",
                      port + ".done"));
  const std::string text = ReadText(WindowsPath(out));
  EXPECT_NE(text.find("Vellora page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Vellora page 2"), std::string::npos) << text;
  const std::string pdfinfo = ReadText(WindowsPath(info));
  EXPECT_NE(pdfinfo.find("Pages:           2"), std::string::npos) << pdfinfo;
}

TEST(Printing, ACancelledJobIsAbortedByTheAbortProcedure)
{
  const std::string port = EnsureTestPrinter();
  ASSERT_FALSE(port.empty());
  COwner owner;
  CJobStatusDialog status(IDD_JOBSTATUS, &owner);
  status.ShowStatusText(IDC_STATUS, "Printing");
  vltest::Click(status.m_hWnd, IDCANCEL);

  CStdPrintDialog dialog(TRUE);
  ASSERT_TRUE(dialog.SetDeviceNames(NULL));
  HDC dc = dialog.CreatePrinterDC();
  ASSERT_TRUE(dc);
  CPrintJob job;
  job.SetJobWnd(status.m_hWnd);
  job.SetJobDC(dc);
  DOCINFOA doc;
  memset(&doc, 0, sizeof doc);
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "cancelled";
  // The spooler asks the abort procedure as the job starts; with a message to pump the job
  // asks its job window, which answers that the user cancelled.
  ::PostMessage(owner.m_hWnd, WM_NULL, 0, 0);
  const int started = StartDocA(dc, &doc);
  EXPECT_LE(started, 0);
  if (started > 0)
    EndDoc(dc);
  job.SetJobDC(NULL);
  DeleteDC(dc);
}

}  // namespace
