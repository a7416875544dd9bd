// VLVIEW32 as other programs start it: a fax document from the command line, the DDE server
// that answers only its own name, the saved window position, and the frame's bars.
#include <gtest/gtest.h>

#include <windows.h>
#include <dde.h>
#include <shlwapi.h>
#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "bmpimages.h"
#include "cextdde.h"
#include "clipblocks.h"
#include "dlgres.h"
#include "edittools.h"
#include "faxdoc.h"
#include "modalscript.h"
#include "otherprocess.h"
#include "faxfilter.h"
#include "guitest.h"
#include "markclip.h"
#include "markup.h"
#include "scratchdir.h"
#include "taskbar.h"
#include "testprinter.h"
#include "textfit.h"
#include "faxpages.h"
#include "viewcmds.h"
#include "viewtest.h"
#include "vlpcfg.h"

namespace {


// A fax document of `pages` pages, each with a black band whose place tells the page.
void WriteFax(const std::string& path, int pages) {
  std::vector<viewtest::Page> list;
  for (int p = 0; p < pages; ++p) {
    viewtest::Page pg(1728, 2200);
    for (int y = 200 + 300 * p; y < 260 + 300 * p; ++y) pg.Span(100, 1600, y);
    for (int y = 0; y < 2200; y += 100) pg.Span(0, 1728, y);
    list.push_back(pg);
  }
  viewtest::WriteFaxDocument(path, list, std::vector<int>(size_t(pages), 196));
}

using vltest::ClientPoint;
using vltest::ControlText;
using vltest::Drag;
using vltest::Input;
using vltest::Key;
using vltest::MouseInput;
using vltest::RemoteCall;

// The text of a status bar pane of another process.
std::string StatusPane(HWND bar, int pane) {
  char text[256] = "";
  if (!RemoteCall(bar, SB_GETTEXTA, (WPARAM)pane, text, sizeof(text))) return std::string();
  text[sizeof(text) - 1] = 0;
  return text;
}

// The screen rectangle of a toolbar button of another process (empty when it has none).
RECT ToolbarButton(HWND bar, UINT command) {
  RECT rc = {};
  const LRESULT index = SendMessageA(bar, TB_COMMANDTOINDEX, command, 0);
  LRESULT got = 0;
  if (index < 0 || !RemoteCall(bar, TB_GETITEMRECT, (WPARAM)index, &rc, sizeof(rc), &got) || !got) return RECT{};
  MapWindowPoints(bar, nullptr, (POINT*)&rc, 2);
  return rc;
}

std::string ViewerExe() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of('\\') + 1) + "VLVIEW32.exe";
}

// The viewer's key of the framework profile.
std::string ViewerKey() { return std::string("Software\\") + (LPCTSTR)GetMFCRegistryKey() + "\\Fax Viewer"; }

// A viewer process for one test; ended with the test.
class Viewer {
 public:
  // The program is the build's viewer unless `exe` names another copy; it starts in the
  // current folder `folder` when one is given.
  explicit Viewer(const std::string& args, const std::string& exe = ViewerExe(), const char* folder = nullptr) {
    std::string line = "\"" + exe + "\" " + args;
    // Started as the suite's programs start it: shown normally.
    STARTUPINFOA si = {sizeof(si)};
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    started_ = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &pi_) != 0;
  }
  ~Viewer() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      if (frame_ != nullptr) PostMessage(frame_, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(pi_.hProcess, 5000) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
    }
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  // The viewer's frame once its title shows the document.
  HWND WaitForFrame(const std::string& titleStart) {
    vltest::PumpUntil([&] {
      frame_ = nullptr;
      EnumWindows(FindFrame, (LPARAM)this);
      return frame_ != nullptr;
    }, 20000);
    return frame_;
  }
  static BOOL CALLBACK FindFrame(HWND h, LPARAM lp) {
    Viewer* self = (Viewer*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char title[256] = "";
    GetWindowTextA(h, title, sizeof(title));
    if (pid == self->pi_.dwProcessId && IsWindowVisible(h) &&
        std::string(title).compare(0, self->want_.size(), self->want_) == 0) {
      self->frame_ = h;
      return FALSE;
    }
    return TRUE;
  }
  bool Exited(DWORD ms) {
    return vltest::PumpUntil([&] { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; }, ms);
  }
  void SetWanted(const std::string& s) { want_ = s; }
  bool started_ = false;
  PROCESS_INFORMATION pi_ = {};
  HWND frame_ = nullptr;
  std::string want_;
};

// A DDE client window: records the acknowledgements and terminations it receives.
class DdeClient {
 public:
  DdeClient() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "ViewerDdeTestClient";
    RegisterClassA(&wc);
    wnd_ = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(wnd_, GWLP_USERDATA, (LONG_PTR)this);
  }
  ~DdeClient() { DestroyWindow(wnd_); }
  struct Ack {
    HWND from;
    UINT status;
  };
  // The servers that answer an initiate for the names.
  std::vector<HWND> Initiate(HWND server, const char* app, const char* topic) {
    initiateAcks_.clear();
    ATOM a = GlobalAddAtomA(app), t = GlobalAddAtomA(topic);
    SendMessageA(server, WM_DDE_INITIATE, (WPARAM)wnd_, MAKELPARAM(a, t));
    GlobalDeleteAtom(a);
    GlobalDeleteAtom(t);
    return initiateAcks_;
  }
  // Posts an execute command; the acknowledgement's status (0x8000 positive), -1 when none came.
  int Execute(HWND server, const char* command) {
    acks_.clear();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, strlen(command) + 1);
    strcpy((char*)GlobalLock(h), command);
    GlobalUnlock(h);
    PostMessageA(server, WM_DDE_EXECUTE, (WPARAM)wnd_, PackDDElParam(WM_DDE_EXECUTE, 0, (UINT_PTR)h));
    if (!vltest::PumpUntil([&] { return !acks_.empty(); }, 15000)) return -1;
    return (int)(acks_[0].status & 0x8000);
  }
  HWND wnd_;
  std::vector<HWND> initiateAcks_;
  std::vector<Ack> acks_;
  bool terminated_ = false;
  bool terminatedBeforeAck_ = false;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    DdeClient* self = (DdeClient*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self != nullptr && m == WM_DDE_ACK) {
      if (InSendMessage()) {
        self->initiateAcks_.push_back((HWND)wp);
        GlobalDeleteAtom(LOWORD(lp));
        GlobalDeleteAtom(HIWORD(lp));
      } else {
        UINT_PTR status = 0, hData = 0;
        UnpackDDElParam(WM_DDE_ACK, lp, &status, &hData);
        FreeDDElParam(WM_DDE_ACK, lp);
        if (!(status & 0x8000) && hData != 0) GlobalFree((HGLOBAL)hData);
        self->acks_.push_back({(HWND)wp, (UINT)status});
      }
      return 0;
    }
    if (self != nullptr && m == WM_DDE_TERMINATE) {
      self->terminated_ = true;
      self->terminatedBeforeAck_ = self->acks_.empty();
      return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
  }
};

class ViewerApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vltest::WaitForDesktop());
    dir_.reset(new vltest::ScratchDir("vlview"));
    SHDeleteKeyA(HKEY_CURRENT_USER, ViewerKey().c_str());
    fax_ = dir_->File("two pages.fax");
    WriteFax(fax_, 2);
  }
  void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, ViewerKey().c_str()); }
  void Shot(HWND wnd, const char* name) {
    // For a person to look at: build/<tree>/shots/<name>.bmp
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    dir = dir.substr(0, dir.find_last_of('\\'));
    dir = dir.substr(0, dir.find_last_of('\\')) + "\\shots";
    CreateDirectoryA(dir.c_str(), nullptr);
    vltest::CaptureWindow(wnd, (dir + "\\" + name + ".bmp").c_str());
  }
  std::unique_ptr<vltest::ScratchDir> dir_;
  std::string fax_;
};

TEST_F(ViewerApp, OpensTheCommandLinesDocumentWithItsBars) {
  Viewer viewer("/s " + fax_);
  ASSERT_TRUE(viewer.started_);
  viewer.SetWanted("two pages.fax - Fax Document");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  HWND toolbar = GetDlgItem(frame, 0xE800), status = GetDlgItem(frame, 0xE801), view = GetDlgItem(frame, 0xE900);
  ASSERT_NE(nullptr, toolbar);
  ASSERT_NE(nullptr, status);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(19, (int)SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  EXPECT_NE(nullptr, GetDlgItem(toolbar, 104));  // the zoom box
  HWND markup = GetDlgItem(frame, 32788);
  ASSERT_NE(nullptr, markup);
  EXPECT_FALSE(IsWindowVisible(markup));  // the markup layer is off by default
  EXPECT_EQ(20, (int)SendMessageA(markup, TB_BUTTONCOUNT, 0, 0));
  EXPECT_EQ("Ready", vltest::GetText(status));
  // The page indicator follows the view; the zoom box shows the zoom the first layout fitted.
  HWND zoomEdit = FindWindowExA(GetDlgItem(toolbar, 104), nullptr, "Edit", nullptr);
  EXPECT_TRUE(vltest::PumpUntil([&] { return ControlText(zoomEdit).find('%') != std::string::npos; }, 10000));
  EXPECT_TRUE(vltest::PumpUntil([&] { return StatusPane(status, 1) == "Page 1 of 2"; }, 10000)) << StatusPane(status, 1);
  // The box is wide enough for the widest zooms it can show (up to 200%, two decimals below 10%).
  for (const char* text : {"199.9%", "8.88%", "188.8%"}) {
    SetWindowTextA(zoomEdit, text);
    EXPECT_EQ("", vltest::DescribeMisfits(vltest::FindShownTextMisfits(frame))) << text;
  }

  // The view lies between the bars.
  RECT rcTool, rcStatus, rcView;
  GetWindowRect(toolbar, &rcTool);
  GetWindowRect(status, &rcStatus);
  GetWindowRect(view, &rcView);
  EXPECT_LE(rcTool.bottom, rcView.top);
  EXPECT_GE(rcStatus.top, rcView.bottom);
  vltest::PumpFor(500);
  Shot(frame, "vlview-frame");

  // Large buttons: both bars take 32-pixel images; the zoom box stays centred on the buttons.
  HWND zoom = GetDlgItem(toolbar, 104);
  SendMessageA(frame, WM_COMMAND, 32838, 0);
  EXPECT_EQ(MAKELONG(39, 38), (LONG)SendMessageA(toolbar, TB_GETBUTTONSIZE, 0, 0));
  EXPECT_EQ(MAKELONG(39, 38), (LONG)SendMessageA(markup, TB_GETBUTTONSIZE, 0, 0));
  RECT rcBar, rcZoom;
  GetClientRect(toolbar, &rcBar);
  GetWindowRect(zoom, &rcZoom);
  POINT ptZoom = {rcZoom.left, rcZoom.top};
  ScreenToClient(toolbar, &ptZoom);
  int cyZoom = rcZoom.bottom - rcZoom.top;
  EXPECT_GE(rcBar.bottom, 38);
  EXPECT_NEAR(rcBar.bottom / 2, ptZoom.y + cyZoom / 2, 4) << ptZoom.y << " " << cyZoom << " " << rcBar.bottom;
  vltest::PumpFor(300);
  Shot(frame, "vlview-large");
  SendMessageA(frame, WM_COMMAND, 32838, 0);
  EXPECT_EQ(MAKELONG(24, 23), (LONG)SendMessageA(toolbar, TB_GETBUTTONSIZE, 0, 0));
}

TEST_F(ViewerApp, TheFramesDialogsMoveTheViewAndShowTheDocument) {
  Viewer viewer("/s " + fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  HWND status = GetDlgItem(frame, 0xE801);
  HWND zoomEdit = FindWindowExA(GetDlgItem(GetDlgItem(frame, 0xE800), 104), nullptr, "Edit", nullptr);
  ASSERT_TRUE(vltest::PumpUntil([&] { return StatusPane(status, 1) == "Page 1 of 2"; }, 10000));

  // Go To Page: page 2 comes to the top.
  PostMessageA(frame, WM_COMMAND, 32783, 0);
  HWND go = nullptr;
  vltest::PumpUntil([&] { return (go = FindWindowA(nullptr, "Go To Page")) != nullptr; }, 10000);
  ASSERT_NE(nullptr, go);
  vltest::PumpFor(300);
  Shot(go, "vlview-gotopage");
  vltest::SetText(go, 1000, "2");
  vltest::Click(go, IDOK);
  EXPECT_TRUE(vltest::PumpUntil([&] { return StatusPane(status, 1) == "Page 2 of 2"; }, 10000)) << StatusPane(status, 1);

  // Zoom: the zoom typed is the view's, and the zoom box shows it.
  PostMessageA(frame, WM_COMMAND, 32787, 0);
  HWND zoom = nullptr;
  vltest::PumpUntil([&] { return (zoom = FindWindowA(nullptr, "Zoom")) != nullptr; }, 10000);
  ASSERT_NE(nullptr, zoom);
  vltest::PumpFor(300);
  Shot(zoom, "vlview-zoom");
  vltest::SetText(zoom, 104, "50");
  vltest::Click(zoom, IDOK);
  EXPECT_TRUE(vltest::PumpUntil([&] { return ControlText(zoomEdit) == "50%"; }, 10000)) << ControlText(zoomEdit);
  vltest::PumpFor(500);
  Shot(frame, "vlview-half");

  // The export range offers every page; the About box names the program.
  const struct {
    int command;
    const char* title;
    const char* shot;
  } boxes[] = {{32827, "File Export", "vlview-export"}, {57664, "About ", "vlview-about"}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.title);
    PostMessageA(frame, WM_COMMAND, b.command, 0);
    viewer.SetWanted(b.title);
    HWND box = viewer.WaitForFrame(b.title);
    viewer.frame_ = frame;
    ASSERT_NE(nullptr, box);
    vltest::PumpFor(300);
    Shot(box, b.shot);
    if (b.command == 32827) {
      EXPECT_EQ("1", ControlText(GetDlgItem(box, 1031)));
      EXPECT_EQ("2", ControlText(GetDlgItem(box, 1032)));
    } else {
      EXPECT_NE(std::string::npos, vltest::GetText(box).find("Fax Viewer")) << vltest::GetText(box);
    }
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(box); }, 5000));
  }
}

TEST_F(ViewerApp, SettingsChangedInTheWindowAreSavedAtExit) {
  {
    Viewer viewer("/s " + fax_);
    viewer.SetWanted("two pages.fax");
    HWND frame = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, frame);
    for (int command : {32779, 32811, 59392, 59393, 32838})  // reverse video, anti-aliasing, bars, large buttons
      SendMessageA(frame, WM_COMMAND, command, 0);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.Exited(10000));
  }
  const struct {
    const char* key;
    DWORD value;
  } saved[] = {{"ReverseVideo", 1}, {"AntiAliasing", 1}, {"ToolBars", 0}, {"StatusBar", 0}, {"LargeButtons", 1}};
  for (const auto& s : saved) {
    DWORD value = 99, size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, (ViewerKey() + "\\Settings").c_str(), s.key, RRF_RT_REG_DWORD,
                                          nullptr, &value, &size))
        << s.key;
    EXPECT_EQ(s.value, value) << s.key;
  }
}

TEST_F(ViewerApp, QuietViewerEndsWithoutAskingWhenTheFileIsMissing) {
  // Without "nomsgs" the failure would wait in a message box.
  Viewer viewer("/nomsgs " + dir_->File("missing.fax"));
  ASSERT_TRUE(viewer.started_);
  EXPECT_TRUE(viewer.Exited(15000));
}

TEST_F(ViewerApp, DdeServerAnswersOnlyItsOwnName) {
  Viewer viewer("/s " + fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  DdeClient client;
  EXPECT_EQ(std::vector<HWND>{frame}, client.Initiate(frame, "DuvOzivA", "DuvOzivA"));
  EXPECT_EQ(std::vector<HWND>{frame}, client.Initiate(frame, "duvoziva", "DUVOZIVA"));
  EXPECT_TRUE(client.Initiate(frame, "DuvOzivA", "system").empty());
  EXPECT_TRUE(client.Initiate(frame, "Other", "Other").empty());
  // The framework's shell conversation: the module's name and "system".
  EXPECT_EQ(std::vector<HWND>{frame}, client.Initiate(frame, "VLVIEW32", "system"));

  // A path with a comma and parentheses, quoted, opens whole.
  std::string odd = dir_->File("in, (2).fax");
  WriteFax(odd, 1);
  EXPECT_EQ(0x8000, client.Execute(frame, ("open(\"" + odd + "\",)").c_str()));
  viewer.SetWanted("in, (2).fax");
  EXPECT_EQ(frame, viewer.WaitForFrame(viewer.want_));
  EXPECT_EQ(0x8000, client.Execute(frame, ("open(" + fax_ + ")").c_str()));
  EXPECT_EQ(0, client.Execute(frame, "open()"));
  EXPECT_EQ(0, client.Execute(frame, ("open (" + fax_ + ")").c_str()));
  EXPECT_EQ(0, client.Execute(frame, "frobnicate"));
  EXPECT_EQ(0x8000, client.Execute(frame, "QueryClose"));
  EXPECT_EQ(0x8000, client.Execute(frame, "MINIMIZE"));
  EXPECT_TRUE(IsIconic(frame));
  EXPECT_EQ(0, client.Execute(frame, "minimize"));  // already minimised
  EXPECT_EQ(0x8000, client.Execute(frame, "Close"));
  EXPECT_TRUE(client.terminated_);
  EXPECT_TRUE(client.terminatedBeforeAck_);
  EXPECT_TRUE(viewer.Exited(10000));
}

TEST_F(ViewerApp, DdemlClientHandsOverADocument) {
  // The main application's hand-off: a DDEML conversation with "DuvOzivA" and "open(path,)".
  Viewer viewer("/s " + fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  std::string other = dir_->File("other.fax");
  WriteFax(other, 3);
  CDdeNode node;
  ASSERT_EQ(0u, node.Initialize(APPCMD_CLIENTONLY));
  {
    CDdeLink link;
    ASSERT_TRUE(link.Connect("DuvOzivA", "DuvOzivA"));
    EXPECT_TRUE(link.Execute(("open(" + other + ",)").c_str(), 10000));
    link.Disconnect();
  }
  node.Uninitialize();
  viewer.SetWanted("other.fax");
  EXPECT_EQ(frame, viewer.WaitForFrame(viewer.want_));
}

// A two-colour picture of 8 x 8 pels.
void WriteBmp(const std::string& path) {
  std::vector<uint8_t> b(62 + 8 * 4, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, (uint32_t)b.size());
  put32(10, 62);
  put32(14, 40);
  put32(18, 8);
  put32(22, 8);
  b[26] = 1, b[28] = 1;
  put32(34, 32);
  put32(58, 0x00FFFFFF);  // colour 1 white
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

// The tests' printer as the viewer prints a fax page on it: the page across the printable
// width, pel x and row y (196 rows to the inch against 204 pels) from the printable corner.
struct TestSheet {
  int dpi = 0, width = 0, offX = 0, offY = 0;
  TestSheet() {
    HDC printer = CreateDCA(nullptr, vltest::TestPrinterName(), nullptr, nullptr);
    if (printer == nullptr) return;
    dpi = GetDeviceCaps(printer, LOGPIXELSX), width = GetDeviceCaps(printer, HORZRES);
    offX = GetDeviceCaps(printer, PHYSICALOFFSETX), offY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    DeleteDC(printer);
  }
  int X(int x) const { return offX + int((long long)width * x / 1728); }
  int Y(int y) const { return offY + int((long long)width * MulDiv(y, 204, 196) / 1728); }
  // Black pixels of a band of the page (pels 200 to 1500 across).
  long Band(const vltest::Bitmap& b, int top, int bottom) const { return b.Black(X(200), Y(top), X(1500), Y(bottom)); }
  long BandArea(int top, int bottom) const { return long(X(1500) - X(200)) * (Y(bottom) - Y(top)); }
};

// The sheets of the job that the tests' printer writes to `port` (once it is whole), read
// back through Ghostscript; none when no job came.
std::vector<vltest::Bitmap> PrintedSheets(const std::string& port, int dpi) {
  std::string ps;
  if (!vltest::PumpUntil([&] {
        ps = vltest::ReadHostFile("Z:" + port);
        return ps.find("%%EOF") != std::string::npos;
      }, 30000))
    return {};
  vltest::HostDir host("vlview-sheets");
  if (vltest::RunHost(host, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r" + std::to_string(dpi) +
                                " -sOutputFile=" + host.U("sheet%d.pbm") + " '" + port + "'") != 0)
    return {};
  std::vector<vltest::Bitmap> sheets;
  for (int i = 1;; ++i) {
    vltest::Bitmap b;
    if (!vltest::ReadPbm(host.W("sheet" + std::to_string(i) + ".pbm"), b)) break;
    sheets.push_back(b);
  }
  return sheets;
}

void AddRectangleToSecondPage(const std::string& path, CRect box, int width);

// The next viewer starts with the markup layer shown.
void ShowMarkupLayer() {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (ViewerKey() + "\\Settings").c_str(), &key));
  const DWORD on = 1;
  RegSetValueExA(key, "Annotation", 0, REG_DWORD, (const BYTE*)&on, sizeof(on));
  RegCloseKey(key);
}

TEST_F(ViewerApp, TheShellsPrintCommandTakesOnlyFaxDocuments) {
  ShowMarkupLayer();
  Viewer viewer("/s " + fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  const std::string picture = dir_->File("picture.bmp");
  WriteBmp(picture);
  const std::string other = dir_->File("other.fax");
  WriteFax(other, 1);
  DdeClient client;
  // A picture is not opened for printing: the document shown stays.
  client.Execute(frame, ("[print(\"" + picture + "\")]").c_str());
  vltest::PumpFor(1000);
  EXPECT_EQ(frame, viewer.WaitForFrame("two pages.fax"));
  // Commands from another program: devices (whose reading would wait for ever), folders,
  // names that lead nowhere, cut and overlong commands. None is opened, and the viewer
  // answers the next command.
  const std::string hostile[] = {
      "[print(CON)]", "[print(\"con.fax\")]", "[print(\"" + dir_->File("NUL.FAX") + "\")]", "[print(COM1)]",
      "[print(LPT1.fax)]", "[print(\\\\.\\pipe\\x)]", "[print(\"..\\x\")]", "[print(\"" + dir_->File("") + "\")]",
      "[print(\"" + other, "[print(", "[print()]", "[print(\"\")]", "[print(\"" + std::string(70000, 'a') + "\")]",
  };
  for (const std::string& command : hostile) {
    SCOPED_TRACE(command.substr(0, 40));
    EXPECT_NE(client.Execute(frame, command.c_str()), -1) << "no answer";
    EXPECT_EQ(frame, viewer.WaitForFrame("two pages.fax"));
  }
  // A fax document is, and every page of it comes out with its markup, without a dialog.
  const std::string port = vltest::TestPrinterPort();
  ASSERT_FALSE(port.empty()) << "the tests' printer is not installed";
  WriteFax(other, 2);
  AddRectangleToSecondPage(other, CRect(200, 620, 800, 880), 8);
  const TestSheet sheet;
  DeleteFileA(("Z:" + port).c_str());
  client.Execute(frame, ("[print(\"" + other + "\")]").c_str());
  viewer.SetWanted("other.fax");
  EXPECT_EQ(frame, viewer.WaitForFrame(viewer.want_));
  const std::vector<vltest::Bitmap> sheets = PrintedSheets(port, sheet.dpi);
  ASSERT_EQ(2u, sheets.size());
  EXPECT_GT(sheet.Band(sheets[0], 210, 250), sheet.BandArea(210, 250) * 9 / 10);
  EXPECT_GT(sheet.Band(sheets[1], 510, 550), sheet.BandArea(510, 550) * 9 / 10);
  EXPECT_GT(sheets[1].Black(sheet.X(300), sheet.Y(614), sheet.X(700), sheet.Y(630)), (sheet.X(700) - sheet.X(300)) * 2);
}

std::pair<int, int> FaxPages(const std::string& path);

// An application whose message boxes are noted and answered OK.
class NotingApp : public CWinApp {
 public:
  NotingApp() : CWinApp("Fax Viewer Test") {}
  int DoMessageBox(LPCTSTR, UINT, UINT nIDPrompt) override {
    asked.push_back(nIDPrompt);
    return IDOK;
  }
  std::vector<UINT> asked;
};

// Types a name into the file dialog's name field and presses Save.
void SaveUnder(HWND dialog, const char* name) {
  for (int id : {0x47C, 0x480})
    if (HWND field = GetDlgItem(dialog, id)) SetWindowTextA(field, name), SendMessageA(field, WM_SETTEXT, 0, (LPARAM)name);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(ViewerApp, SaveAsKeepsFaxDocumentsUnderTheFaxExtension) {
  NotingApp app;
  ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
  {
    CFaxDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnOpenDocument(fax_.c_str()));
    doc.SetPathName(fax_.c_str(), FALSE);
    vltest::ModalScript script;
    script.Then("Save As", [this](HWND d) {
          Shot(d, "vlview-saveas");
          SaveUnder(d, "b.txt");  // refused: the dialog stays
        })
        .Then("Save As", [](HWND d) { SaveUnder(d, "b"); });
    BOOL saved = FALSE;
    EXPECT_TRUE(script.Play([&] { saved = doc.DoSave(NULL, TRUE); }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(std::vector<UINT>{134}, app.asked);
    const std::string b = dir_->File("b.fax");
    EXPECT_EQ(b, std::string((LPCTSTR)doc.GetPathName()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(b.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir_->File("b.txt").c_str()));
    EXPECT_EQ(2, FaxPages(b).first);
  }
  CoUninitialize();
}

TEST_F(ViewerApp, ChoosingAnotherTypeInSaveAsGivesTheTypedNameItsExtension) {
  NotingApp app;
  ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
  {
    const std::string one = dir_->File("one page.fax");
    WriteFax(one, 1);
    CFaxDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnOpenDocument(one.c_str()));
    doc.SetPathName(one.c_str(), FALSE);
    auto nameField = [](HWND d) {
      HWND combo = GetDlgItem(d, 0x47C);
      return combo != nullptr ? combo : GetDlgItem(d, 0x480);
    };
    vltest::ModalScript script;
    script.Then("Save As", [&](HWND d) {
      // The types in order: fax document, bitmap, PCX; chosen with the keyboard.
      HWND types = GetDlgItem(d, 0x470);
      ASSERT_NE(nullptr, types);
      const struct {
        const char* typed;
        const char* bitmap;
      } cases[] = {{"letter.fax", "letter.bmp"}, {"letter", "letter.bmp"}, {"a.b.fax", "a.b.bmp"}, {".fax", "*.bmp"}};
      for (const auto& c : cases) {
        SetWindowTextA(nameField(d), c.typed);
        SendMessageA(d, WM_NEXTDLGCTL, (WPARAM)types, TRUE);
        vltest::SendKeys(types, "{HOME}{DOWN}");
        EXPECT_EQ(c.bitmap, vltest::GetText(nameField(d))) << c.typed;
        vltest::SendKeys(types, "{DOWN}");
        EXPECT_EQ(std::string(c.bitmap).substr(0, strlen(c.bitmap) - 3) + "pcx", vltest::GetText(nameField(d))) << c.typed;
      }
      // Saved under the name the type gave it, as a bitmap.
      SetWindowTextA(nameField(d), "letter.fax");
      vltest::SendKeys(types, "{HOME}{DOWN}");
      Shot(d, "vlview-saveas-type");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    BOOL saved = FALSE;
    EXPECT_TRUE(script.Play([&] { saved = doc.DoSave(NULL, TRUE); }));
    EXPECT_TRUE(saved);
    const std::string bmp = viewtest::ReadBytes(dir_->File("letter.bmp")).size() > 2 ? dir_->File("letter.bmp") : "";
    ASSERT_FALSE(bmp.empty());
    const std::vector<uint8_t> bytes = viewtest::ReadBytes(bmp);
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir_->File("letter.fax").c_str()));
  }
  CoUninitialize();
}

TEST_F(ViewerApp, WithoutTheSwitchOnlyTheShellConversationAnswers) {
  Viewer viewer(fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  DdeClient client;
  EXPECT_TRUE(client.Initiate(frame, "DuvOzivA", "DuvOzivA").empty());
  EXPECT_EQ(std::vector<HWND>{frame}, client.Initiate(frame, "vlview32", "SYSTEM"));
}

TEST_F(ViewerApp, NamedViewerKeepsItsWindowPosition) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (ViewerKey() + "\\Window").c_str(), &key));
  const char pos[] = "10 20 500 400 2";
  RegSetValueExA(key, "Position", 0, REG_SZ, (const BYTE*)pos, sizeof(pos));
  RegCloseKey(key);
  {
    Viewer viewer("/class:MyViewer " + fax_);
    viewer.SetWanted("two pages.fax");
    HWND frame = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, frame);
    char cls[64] = "";
    GetClassNameA(frame, cls, sizeof(cls));
    EXPECT_STREQ("MyViewer", cls);
    DdeClient client;
    EXPECT_EQ(std::vector<HWND>{frame}, client.Initiate(frame, "MyViewer", "MyViewer"));
    EXPECT_TRUE(IsZoomed(frame));
    // Restored, it has the saved normal rectangle.
    ShowWindow(frame, SW_RESTORE);
    vltest::PumpUntil([&] { return !IsZoomed(frame); });
    RECT rc = {};
    GetWindowRect(frame, &rc);
    EXPECT_EQ(10, rc.left);
    EXPECT_EQ(20, rc.top);
    EXPECT_EQ(500, rc.right);
    EXPECT_EQ(400, rc.bottom);
    MoveWindow(frame, 30, 40, 600, 450, TRUE);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.Exited(10000));
  }
  char value[64] = "";
  DWORD size = sizeof(value);
  ASSERT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, (ViewerKey() + "\\Window").c_str(), "Position",
                                        RRF_RT_REG_SZ, nullptr, value, &size));
  EXPECT_STREQ("30 40 630 490 1", value);
}

TEST_F(ViewerApp, AFrameWithoutASavedPlaceOpensCentredOnTheScreen) {
  // A plain viewer keeps no place; a named one has none saved yet (the test's profile).
  RECT area = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  for (const char* args : {"", "/class:NewViewer "}) {
    SCOPED_TRACE(args);
    Viewer viewer(args + fax_);
    viewer.SetWanted("two pages.fax");
    HWND frame = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, frame);
    RECT rc = {};
    GetWindowRect(frame, &rc);
    EXPECT_LE(std::abs((rc.left + rc.right) - (area.left + area.right)), 2) << rc.left << " " << rc.right;
    EXPECT_LE(std::abs((rc.top + rc.bottom) - (area.top + area.bottom)), 2) << rc.top << " " << rc.bottom;
    EXPECT_GE(rc.left, area.left);
    EXPECT_GE(rc.top, area.top);
    EXPECT_LE(rc.right, area.right);
    EXPECT_LE(rc.bottom, area.bottom);
    if (!*args) Shot(GetDesktopWindow(), "vlview-centred");
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.Exited(10000));
  }
}

// The viewer's scanner settings in its profile.
void SetScanner(const std::string& key, const char* name) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (key + "\\Scanner").c_str(), &k));
  RegSetValueExA(k, "Name", 0, REG_SZ, (const BYTE*)name, (DWORD)strlen(name) + 1);
  RegCloseKey(k);
}

// The pages of a fax document and the height of the first, as the codec reads them.
std::pair<int, int> FaxPages(const std::string& path) {
  CFaxFileFilter doc;
  if (!doc.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, nullptr)) return {-1, -1};
  const int pages = doc.GetPageCount();
  int height = -1;
  if (pages > 0 && doc.OpenPage(0, CFile::modeRead, nullptr)) {
    height = doc.GetPageHeight();
    doc.ClosePage();
  }
  doc.Close();
  return {pages, height};
}

TEST_F(ViewerApp, ScanAndExitReplacesTheTargetOnlyWithAWholeScan) {
  const std::string target = dir_->File("scan target.fax");
  WriteFax(target, 2);  // what was there before
  ::SetEnvironmentVariableA("VL_TESTSCAN_UI", "auto");
  struct Case {
    const char* scanner;
    const char* refuse;
    int pages, height;
  } cases[] = {
      // The source refuses: nothing is written, the old document stays whole.
      {"Vellora Test Scanner", "1", 2, 2200},
      // A fine page of the flatbed takes its place; its page files go with it.
      {"Vellora Test Scanner", "", 1, 2200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuse);
    SetScanner(ViewerKey(), c.scanner);
    ::SetEnvironmentVariableA("VL_TESTSCAN_REFUSE", c.refuse);
    Viewer viewer("/nomsgs -SCANANDEXIT " + target);
    ASSERT_TRUE(viewer.started_);
    EXPECT_TRUE(viewer.Exited(30000));
    const std::pair<int, int> got = FaxPages(target);
    EXPECT_EQ(c.pages, got.first);
    EXPECT_EQ(c.height, got.second);
  }
  ::SetEnvironmentVariableA("VL_TESTSCAN_UI", nullptr);
  ::SetEnvironmentVariableA("VL_TESTSCAN_REFUSE", nullptr);
  // The second page file of the old document went with it; nothing else was left.
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir_->Path().string() + "\\*").c_str(), &fd);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  do {
    if (fd.cFileName[0] != '.') names.push_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(5u, names.size());  // two pages.fax with its two pages, and the scan target with its page
  for (const std::string& n : names) EXPECT_EQ(std::string::npos, n.find("vls")) << n;
}

// A window of this process in the foreground, as the program that asks for a preview.
HWND PreviewingProgram() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ViewerPreviewOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowA(wc.lpszClassName, "Previewing program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                             nullptr, nullptr, wc.hInstance, nullptr);
  if (owner != nullptr) SetForegroundWindow(owner);
  vltest::PumpFor(200);
  return owner;
}

TEST_F(ViewerApp, PreviewDisablesTheProgramThatStartedItUntilItCloses) {
  HWND owner = PreviewingProgram();
  ASSERT_NE(nullptr, owner);
  {
    Viewer viewer("/q " + fax_);
    viewer.SetWanted("two pages.fax");
    HWND frame = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(owner, GetWindow(frame, GW_OWNER));
    EXPECT_FALSE(GetWindowLongA(frame, GWL_STYLE) & WS_MINIMIZEBOX);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindowEnabled(owner); }, 5000));
    vltest::PumpFor(800);
    Shot(frame, "vlview-preview");
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.Exited(10000));
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  DestroyWindow(owner);
}


// A window's screen area as a person sees it: its picture, a 24-bit bitmap file written to
// `scratch`, read back. Empty (width 0) when it could not be taken.
struct Picture {
  std::vector<uint8_t> bmp;
  uint32_t bits = 0;
  int width = 0, height = 0;
  size_t stride = 0;
  Picture(HWND wnd, const std::string& scratch) {
    if (!vltest::CaptureWindow(wnd, scratch.c_str())) return;
    bmp = viewtest::ReadBytes(scratch);
    if (bmp.size() < 54) return;
    bits = *(const uint32_t*)&bmp[10];
    const int32_t w = *(const int32_t*)&bmp[18], h = *(const int32_t*)&bmp[22];
    stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (w > 0 && h > 0 && bits + stride * size_t(h) <= bmp.size()) width = w, height = h;
  }
  // Blue, green, red of the pixel x, y (the file's rows run bottom-up).
  const uint8_t* At(int x, int y) const { return &bmp[bits + stride * size_t(height - 1 - y) + size_t(x) * 3]; }
};

// The pixels of a window's screen area whose colour (blue, green, red) matches, counted in
// its picture (written to `scratch`); `box`, when given, receives the screen rectangle
// round them.
int PixelsLike(HWND wnd, const std::string& scratch, bool (*match)(const uint8_t* bgr), RECT* box = nullptr) {
  RECT rc = {};
  GetWindowRect(wnd, &rc);
  const Picture pic(wnd, scratch);
  if (pic.width == 0) return -1;
  int n = 0;
  CRect found(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      if (!match(pic.At(x, y))) continue;
      ++n;
      found.left = std::min<LONG>(found.left, x), found.right = std::max<LONG>(found.right, x + 1);
      found.top = std::min<LONG>(found.top, y), found.bottom = std::max<LONG>(found.bottom, y + 1);
    }
  if (box != nullptr) *box = n > 0 ? RECT(found + CPoint(rc.left, rc.top)) : RECT{};
  return n;
}

// The highlighter's yellow; pure red.
int YellowPixels(HWND wnd, const std::string& scratch) {
  return PixelsLike(wnd, scratch, [](const uint8_t* px) { return px[0] < 80 && px[1] > 200 && px[2] > 200; });
}
int RedPixels(HWND wnd, const std::string& scratch) {
  return PixelsLike(wnd, scratch, [](const uint8_t* px) { return px[0] < 60 && px[1] < 60 && px[2] > 200; });
}

// Saves with Ctrl+S and waits until the file was written anew; false when it was not.
bool SaveWithKeys(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA before = {}, now = {};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before)) return false;
  Key('S', VK_CONTROL);
  const bool saved = vltest::PumpUntil([&] {
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &now) &&
           (now.nFileSizeLow != before.nFileSizeLow || CompareFileTime(&now.ftLastWriteTime, &before.ftLastWriteTime) != 0);
  }, 10000);
  vltest::PumpFor(300);
  return saved;
}

// A fax document read in this process (with COM and an application of its own), as the
// viewer saved it; `opened` tells whether it could be read.
struct ReadBack {
  struct Com {
    Com() { ok = SUCCEEDED(CoInitialize(NULL)); }
    ~Com() {
      if (ok) CoUninitialize();
    }
    bool ok = false;
  } com;
  NotingApp app;
  CFaxDoc doc;
  bool opened = false;
  explicit ReadBack(const std::string& path) {
    doc.m_bAutoDelete = FALSE;
    opened = com.ok && doc.OnNewDocument() && doc.OnOpenDocument(path.c_str());
  }
};

TEST_F(ViewerApp, MarkupDrawnWithTheFramesMenusToolbarAndKeysIsSavedAndShownAgain) {
  {
    Viewer viewer("/s " + fax_);
    viewer.SetWanted("two pages.fax");
    HWND frame = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, frame);
    HWND view = GetDlgItem(frame, 0xE900), markupBar = GetDlgItem(frame, ID_VIEW_MARKUP);
    HWND status = GetDlgItem(frame, 0xE801);
    ASSERT_TRUE(vltest::PumpUntil([&] { return StatusPane(status, 1) == "Page 1 of 2"; }, 10000));
    SetForegroundWindow(frame);
    ASSERT_TRUE(vltest::PumpUntil([&] { return GetForegroundWindow() == frame; }));
    RECT rcView;
    GetClientRect(view, &rcView);
    const int cx = rcView.right;

    // The markup layer from the View menu; its toolbar appears.
    Key('V', VK_MENU);
    Key('M');
    ASSERT_TRUE(vltest::PumpUntil([&] { return IsWindowVisible(markupBar) != FALSE; }));
    // A rectangle from the Tools menu (pictured open).
    Key('T', VK_MENU);
    ASSERT_TRUE(vltest::PumpUntil([&] { return IsWindowVisible(FindWindowA("#32768", nullptr)) != FALSE; }));
    vltest::PumpFor(300);
    Shot(frame, "vlview-toolsmenu");
    Key('R');
    Drag(ClientPoint(view, cx / 4, 60), ClientPoint(view, cx / 2, 120));
    // A highlight from the markup toolbar.
    RECT button = ToolbarButton(markupBar, ID_TOOL_HIGHLIGHT);
    ASSERT_GT(button.right, button.left);
    Drag({(button.left + button.right) / 2, (button.top + button.bottom) / 2},
         {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    Drag(ClientPoint(view, cx / 4, 160), ClientPoint(view, cx * 3 / 4, 200));
    // A line drawn and taken away again with Delete: a new object is selected.
    Key('T', VK_MENU);
    Key('L');
    Drag(ClientPoint(view, cx / 4, 240), ClientPoint(view, cx / 2, 260));
    Key(VK_DELETE);
    EXPECT_TRUE(vltest::PumpUntil([&] { return YellowPixels(view, dir_->File("view.bmp")) > 100; }, 10000));
    vltest::PumpFor(300);
    Shot(frame, "vlview-markup");
    // Saved with Ctrl+S (the file is written anew); the viewer then closes without asking.
    EXPECT_TRUE(SaveWithKeys(fax_));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.Exited(10000)) << "the document was left unsaved";
  }
  // The document holds the two objects on its first page.
  {
    ReadBack saved(fax_);
    ASSERT_TRUE(saved.opened);
    CFaxDoc& doc = saved.doc;
    ASSERT_EQ(2, doc.GetPageCount());
    CFaxPage* page = doc.GetPage(0);
    ASSERT_EQ(2, page->GetObjectCount());
    EXPECT_TRUE(page->GetObject(0)->IsKindOf(RUNTIME_CLASS(CRectangleObject)));
    EXPECT_TRUE(page->GetObject(1)->IsKindOf(RUNTIME_CLASS(CHighlightObject)));
    EXPECT_EQ(0, doc.GetPage(1)->GetObjectCount());
  }
  // Opened again (the markup layer still on), the page shows them.
  Viewer again("/s " + fax_);
  again.SetWanted("two pages.fax");
  HWND frame = again.WaitForFrame(again.want_);
  ASSERT_NE(nullptr, frame);
  HWND view = GetDlgItem(frame, 0xE900);
  EXPECT_TRUE(vltest::PumpUntil([&] { return YellowPixels(view, dir_->File("view.bmp")) > 100; }, 10000));
  Shot(frame, "vlview-markup-again");
}

struct WindowSearch {
  DWORD pid;
  const std::string& title;
  const char* cls;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND h, LPARAM lp) {
  WindowSearch* f = (WindowSearch*)lp;
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  char text[256] = "", name[64] = "";
  GetWindowTextA(h, text, sizeof(text));
  GetClassNameA(h, name, sizeof(name));
  if (owner != f->pid || !IsWindowVisible(h) || std::string(text).compare(0, f->title.size(), f->title) != 0 ||
      (f->cls != nullptr && strcmp(name, f->cls) != 0))
    return TRUE;
  f->found = h;
  return FALSE;
}

// A visible top-level window of the process whose title starts with `title` and, when
// `cls` is given, of that class; null when none.
HWND ProcessWindow(DWORD pid, const std::string& title, const char* cls = nullptr) {
  WindowSearch search = {pid, title, cls, nullptr};
  EnumWindows(MatchWindow, (LPARAM)&search);
  return search.found;
}

HWND WaitForProcessWindow(DWORD pid, const std::string& title, const char* cls = nullptr, DWORD ms = 15000) {
  HWND found = nullptr;
  vltest::PumpUntil([&] { return (found = ProcessWindow(pid, title, cls)) != nullptr; }, ms);
  return found;
}

// Whether keys pressed now reach the window: it is the foreground window and the keyboard
// focus of its thread lies in it. A window is shown before its thread activates it and puts
// the focus in it; keys pressed in between go to the window that had the focus.
bool TakesKeys(HWND wnd) {
  GUITHREADINFO info = {sizeof(info)};
  return wnd != nullptr && GetForegroundWindow() == wnd &&
         GetGUIThreadInfo(GetWindowThreadProcessId(wnd, nullptr), &info) &&
         (info.hwndFocus == wnd || IsChild(wnd, info.hwndFocus));
}

// Waits until keys pressed reach the window (see TakesKeys).
bool WaitUntilTakesKeys(HWND wnd, DWORD ms = 15000) {
  return vltest::PumpUntil([&] { return TakesKeys(wnd); }, ms);
}

// The top-level windows of a thread that a window owns, directly or through another.
struct OwnedSearch {
  HWND owner;
  std::vector<HWND> found;
};
BOOL CALLBACK NoteOwned(HWND h, LPARAM lp) {
  OwnedSearch* s = (OwnedSearch*)lp;
  for (HWND o = GetWindow(h, GW_OWNER); o != nullptr; o = GetWindow(o, GW_OWNER))
    if (o == s->owner) {
      s->found.push_back(h);
      break;
    }
  return TRUE;
}
std::vector<HWND> OwnedWindows(HWND owner) {
  OwnedSearch search = {owner, {}};
  EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), NoteOwned, (LPARAM)&search);
  return search.found;
}

// A message box of a window's thread, once it shows.
HWND WaitForMessageBox(HWND owner) {
  HWND box = nullptr;
  vltest::PumpUntil([&] {
    for (HWND h : OwnedWindows(owner)) {
      char cls[16] = "";
      GetClassNameA(h, cls, sizeof(cls));
      if (IsWindowVisible(h) && strcmp(cls, "#32770") == 0 && GetDlgItem(h, 0xFFFF) != nullptr) box = h;
    }
    return box != nullptr;
  }, 15000);
  return box;
}

TEST_F(ViewerApp, PreviewWaitsForItsMessageBoxesWithAllItsWindows) {
  HWND owner = PreviewingProgram();
  ASSERT_NE(nullptr, owner);
  {
    Viewer viewer("/q " + fax_);
    viewer.SetWanted("two pages.fax");
    HWND frame = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, frame);
    vltest::PumpFor(500);
    // The frame's own windows (its bars' tool tips); one of them disabled beforehand.
    std::vector<HWND> windows = OwnedWindows(frame);
    ASSERT_GE(windows.size(), 2u);
    for (HWND h : windows) ASSERT_TRUE(IsWindowEnabled(h));
    HWND disabledBefore = windows.back();
    windows.pop_back();
    EnableWindow(disabledBefore, FALSE);

    // A document that cannot be opened, handed over by the shell's conversation: the box
    // telling so is up, and the whole preview waits for it.
    DdeClient client;
    ASSERT_EQ(std::vector<HWND>{frame}, client.Initiate(frame, "VLVIEW32", "system"));
    EXPECT_EQ(0x8000, client.Execute(frame, ("[open(\"" + dir_->File("missing.fax") + "\")]").c_str()));
    HWND box = WaitForMessageBox(frame);
    ASSERT_NE(nullptr, box);
    vltest::PumpFor(300);
    Shot(box, "vlview-preview-box");
    EXPECT_FALSE(IsWindowEnabled(frame));
    for (HWND h : windows) EXPECT_FALSE(IsWindowEnabled(h)) << h;

    // Enter answers it; the preview's windows are enabled again and the frame is active.
    SetForegroundWindow(box);
    ASSERT_TRUE(WaitUntilTakesKeys(box));
    Key(VK_RETURN);
    ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(box); }, 5000));
    EXPECT_TRUE(vltest::PumpUntil([&] { return IsWindowEnabled(frame) != FALSE; }, 5000));
    for (HWND h : windows) EXPECT_TRUE(IsWindowEnabled(h)) << h;
    EXPECT_FALSE(IsWindowEnabled(disabledBefore));
    EXPECT_TRUE(vltest::PumpUntil([&] { return GetForegroundWindow() == frame; }, 3000));
    EXPECT_FALSE(IsWindowEnabled(owner));  // still bound to the program that started it
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.Exited(10000));
  }
  DestroyWindow(owner);
}

// Characters typed on the keyboard into the window with the focus.
void Type(const std::string& text) {
  std::vector<INPUT> in;
  for (char c : text) {
    INPUT i = {};
    i.type = INPUT_KEYBOARD;
    i.ki.wScan = (WORD)(unsigned char)c;
    i.ki.dwFlags = KEYEVENTF_UNICODE;
    in.push_back(i);
    i.ki.dwFlags |= KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  Input(in);
}

// How far the progress bar is filled, in percent of its inside, as its picture shows it:
// the columns that show the bar's colour (the percentage is written over it).
int BarFill(HWND bar, const std::string& scratch) {
  const Picture pic(bar, scratch);
  if (pic.width < 3 || pic.height < 3) return -1;
  auto close = [](int a, int b) { return a - b < 12 && b - a < 12; };
  int filled = 0;
  for (int x = 1; x < pic.width - 1; ++x)
    for (int y = 1; y < pic.height - 1; ++y) {
      const uint8_t* px = pic.At(x, y);
      if (close(px[0], 0x60) && close(px[1], 0) && close(px[2], 0x60)) {
        ++filled;
        break;
      }
    }
  return filled * 100 / (pic.width - 2);
}

// The words of a text, in capitals: tesseract may set the spaces and line ends differently.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words(1);
  for (char c : text) {
    if (isalnum((unsigned char)c))
      words.back() += (char)toupper((unsigned char)c);
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// Whether `want` occurs in `words` in its order (other words may come between).
bool InOrder(const std::vector<std::string>& words, const std::vector<std::string>& want) {
  size_t next = 0;
  for (const std::string& w : words)
    if (next < want.size() && w == want[next]) ++next;
  return next == want.size();
}

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = viewtest::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A person's OCR: the viewer's recogniser takes a few seconds for each page (enough to
// watch the progress and to press Cancel while a page is being recognised).
class ViewerOcr : public ViewerApp {
 protected:
  void SetUp() override {
    ViewerApp::SetUp();
    ::SetEnvironmentVariableA("VL_LIMNGR_TESSERACT", VIEWAPP_TEST_SOURCE_DIR "/slowocr.sh");
    letter_ = dir_->File("letter.fax");
    viewtest::WriteFaxDocument(letter_, {viewtest::TextPage("QUICK BROWN FOX", 400, true),
                                         viewtest::TextPage("LAZY DOG SLEEPS", 400, true)},
                               {196, 196});
  }
  void TearDown() override {
    ::SetEnvironmentVariableA("VL_LIMNGR_TESSERACT", nullptr);
    ViewerApp::TearDown();
  }
  // The frame of a viewer that shows `title`, in the foreground once its first page is laid out.
  HWND Frame(Viewer& viewer, const std::string& title) {
    viewer.SetWanted(title);
    HWND frame = viewer.WaitForFrame(viewer.want_);
    if (frame == nullptr) return nullptr;
    HWND status = GetDlgItem(frame, 0xE801);
    vltest::PumpUntil([&] { return StatusPane(status, 1).rfind("Page 1 of", 0) == 0; }, 10000);
    SetForegroundWindow(frame);
    vltest::PumpUntil([&] { return GetForegroundWindow() == frame; });
    return frame;
  }
  // Whether a command of the File menu is enabled, as the open menu shows it: its text in
  // black rather than grey (another process's menu cannot be asked for its state). The
  // menu is opened with a click on its name in the menu bar, so that no item is highlighted;
  // its items, top to bottom, are matched with the program's menu resource. -1 when the
  // picture does not show the resource's items as they stand there.
  int FileMenuEnabled(HWND frame, UINT id) {
    HMODULE exe = LoadLibraryExA(ViewerExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // The frame's menu, resource 2.
    HMENU resource = exe != nullptr ? LoadMenuA(exe, MAKEINTRESOURCEA(2)) : nullptr;
    std::vector<UINT> ids;
    if (resource != nullptr) {
      HMENU file = GetSubMenu(resource, 0);
      for (int i = 0; i < GetMenuItemCount(file); ++i)
        if (!(GetMenuState(file, i, MF_BYPOSITION) & MF_SEPARATOR)) ids.push_back(GetMenuItemID(file, i));
      DestroyMenu(resource);
    }
    if (exe != nullptr) FreeLibrary(exe);

    POINT bar = ClientPoint(frame, 12, 0);
    bar.y -= GetSystemMetrics(SM_CYMENU) / 2;
    Drag(bar, bar);
    HWND menu = nullptr;
    vltest::PumpUntil([&] { return (menu = FindWindowA("#32768", nullptr)) != nullptr && IsWindowVisible(menu); });
    vltest::PumpFor(300);
    const Picture pic(menu, dir_->File("menu.bmp"));
    Shot(menu, "vlview-filemenu");
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    if (pic.width < 8) return -1;

    // Bands of rows that show something on the menu's background; the thin ones are
    // separators. An item is enabled when its band has black in it.
    const uint8_t* back = pic.At(pic.width / 2, 2);
    auto isBack = [&](const uint8_t* px) { return px[0] == back[0] && px[1] == back[1] && px[2] == back[2]; };
    std::vector<bool> enabled;
    int top = -1;
    bool black = false;
    for (int y = 2; y < pic.height - 2; ++y) {
      bool content = false;
      for (int x = 4; x < pic.width - 4; ++x) {
        const uint8_t* px = pic.At(x, y);
        if (isBack(px)) continue;
        content = true;
        if (px[0] < 70 && px[1] < 70 && px[2] < 70) black = true;
      }
      if (content && top < 0) top = y;
      if (!content && top >= 0) {
        if (y - top > 4) enabled.push_back(black);
        top = -1;
        black = false;
      }
    }
    if (enabled.size() != ids.size()) return -1;
    int answer = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == ID_APP_EXIT && !enabled[i]) return -1;  // always there to be chosen
      if (ids[i] == id) answer = enabled[i] ? 1 : 0;
    }
    return answer;
  }
  // OCR from the File menu with the keyboard; the text file named in the save dialog as a
  // person names it (typed, then Enter; Yes when asked to replace a file). The progress
  // dialog that comes up, or null.
  HWND OcrFromTheMenu(Viewer& viewer, HWND frame, const std::string& path, bool replace) {
    const DWORD pid = viewer.pi_.dwProcessId;
    Key('F', VK_MENU);
    Key('R');
    HWND save = WaitForProcessWindow(pid, "Save As", "#32770");
    if (save == nullptr || !WaitUntilTakesKeys(save)) return nullptr;
    vltest::PumpFor(300);
    Shot(save, "vlview-ocr-saveas");
    Type(path);
    Key(VK_RETURN);
    if (replace) {
      HWND ask = nullptr;
      vltest::PumpUntil([&] {
        ask = ProcessWindow(pid, "", "#32770");
        return ask != nullptr && ask != save && GetDlgItem(ask, IDYES) != nullptr;
      });
      if (ask == nullptr || !WaitUntilTakesKeys(ask)) return nullptr;
      Key('Y');
    }
    return WaitForProcessWindow(pid, "OCR Status", "#32770");
  }
  std::string letter_;
};

TEST_F(ViewerOcr, OcrFromTheFileMenuWritesThePagesTextInOrderWithItsProgress) {
  Viewer viewer("/s " + letter_);
  HWND frame = Frame(viewer, "letter.fax");
  ASSERT_NE(nullptr, frame);
  const std::string text = dir_->File("letter text.txt");
  HWND dialog = OcrFromTheMenu(viewer, frame, text, false);
  ASSERT_NE(nullptr, dialog);
  HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);

  // The display tells the page and fills its bar once for each page; the frame waits.
  struct Sample {
    std::string text;
    int fill;
  };
  std::vector<Sample> seen;
  bool frameDisabled = false, pictured = false;
  int handOff = -1;
  const std::string scratch = dir_->File("bar.bmp"), other = dir_->File("other.fax");
  WriteFax(other, 1);
  EXPECT_TRUE(vltest::PumpUntil([&] {
    const Sample now = {vltest::GetText(dialog, IDC_PROGRESS_TEXT), BarFill(bar, scratch)};
    if (!IsWindow(dialog)) return true;  // gone while it was looked at
    frameDisabled = frameDisabled || !IsWindowEnabled(frame);
    // The status window is made before the output file is asked for, so it stands empty
    // until the Save As dialog has ended and the first page begins: that is no progress yet.
    if (seen.empty() && now.text.empty()) return false;
    if (seen.empty() || seen.back().text != now.text || seen.back().fill != now.fill) seen.push_back(now);
    if (!pictured && now.fill >= 70) {
      Shot(frame, "vlview-ocr-progress");
      Shot(dialog, "vlview-ocr-status");
      pictured = true;
      // The main application's hand-off of another document waits: the pages being read
      // stay.
      DdeClient client;
      handOff = client.Execute(frame, ("open(" + other + ",)").c_str());
    }
    return false;
  }, 120000));
  EXPECT_TRUE(pictured);
  EXPECT_EQ(0, handOff);
  EXPECT_EQ(frame, viewer.WaitForFrame("letter.fax"));
  EXPECT_TRUE(frameDisabled);
  EXPECT_TRUE(vltest::PumpUntil([&] { return IsWindowEnabled(frame) != FALSE; }));
  const char* pages[] = {"Saving letter text, page 1 of 2", "Saving letter text, page 2 of 2"};
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(pages[p]);
    // The page's text comes up a moment before its bar starts again from nothing: the page's
    // own run is the last one in which the bar only rises. How many of its steps the samples
    // catch depends on the machine's load, so the run need only rise and reach the last phase.
    std::vector<int> fills;
    std::string all;
    for (const Sample& s : seen)
      if (s.text == pages[p]) {
        all += std::to_string(s.fill) + " ";
        if (!fills.empty() && s.fill < fills.back()) fills.clear();
        fills.push_back(s.fill);
      }
    ASSERT_GE(fills.size(), 2u) << "the bar did not advance: " << all;
    EXPECT_LT(fills.front(), fills.back()) << "the bar did not advance: " << all;
    EXPECT_GE(fills.back(), 67) << "the recognition's phases did not show";
  }
  EXPECT_EQ(pages[0], seen.front().text);

  ASSERT_TRUE(vltest::PumpUntil([&] { return Exists(text); }, 10000));
  const std::string got = FileText(text);
  EXPECT_TRUE(InOrder(Words(got), {"QUICK", "BROWN", "FOX", "LAZY", "DOG", "SLEEPS"})) << got;
  EXPECT_EQ(nullptr, ProcessWindow(viewer.pi_.dwProcessId, "", "#32770")) << "a message came up";
}

TEST_F(ViewerOcr, CancelInTheSaveDialogOrTheProgressEndsQuietlyAndKeepsTheOldFileWhole) {
  Viewer viewer("/s " + letter_);
  HWND frame = Frame(viewer, "letter.fax");
  ASSERT_NE(nullptr, frame);
  const std::string old = dir_->File("old text.txt");
  {
    FILE* f = fopen(old.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("an older file\r\n", f);
    fclose(f);
  }
  const struct {
    const char* name;
    bool mouse;     // Cancel clicked, else Escape pressed
    bool replace;   // the file is there before
  } cases[] = {{"old text.txt", true, true}, {"new text.txt", false, false}};
  // From the view's context menu (Shift+F10), the save dialog cancelled: nothing happens.
  Key(VK_F10, VK_SHIFT);
  ASSERT_TRUE(vltest::PumpUntil([&] { return IsWindowVisible(FindWindowA("#32768", nullptr)) != FALSE; }));
  Key('R');
  HWND save = WaitForProcessWindow(viewer.pi_.dwProcessId, "Save As", "#32770");
  ASSERT_NE(nullptr, save);
  ASSERT_TRUE(WaitUntilTakesKeys(save));
  Key(VK_ESCAPE);
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(save); }));
  EXPECT_TRUE(vltest::PumpUntil([&] { return ProcessWindow(viewer.pi_.dwProcessId, "OCR Status") == nullptr; }));
  EXPECT_TRUE(vltest::PumpUntil([&] { return IsWindowEnabled(frame) != FALSE; }));
  SetForegroundWindow(frame);
  vltest::PumpUntil([&] { return GetForegroundWindow() == frame; });

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_->File(c.name);
    HWND dialog = OcrFromTheMenu(viewer, frame, path, c.replace);
    ASSERT_NE(nullptr, dialog);
    // Cancelled while the first page is with the recogniser.
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    ASSERT_TRUE(vltest::PumpUntil([&] { return BarFill(bar, dir_->File("bar.bmp")) >= 70; }, 30000));
    if (c.mouse) {
      RECT rc;
      GetWindowRect(GetDlgItem(dialog, IDCANCEL), &rc);
      const POINT centre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      Drag(centre, centre);
    } else {
      EXPECT_EQ(dialog, GetForegroundWindow());
      Key(VK_ESCAPE);
    }
    EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(dialog); }, 3000)) << "the cancel waited for the recogniser";
    vltest::PumpFor(500);
    EXPECT_EQ(nullptr, ProcessWindow(viewer.pi_.dwProcessId, "", "#32770")) << "a message came up";
    EXPECT_TRUE(IsWindowEnabled(frame));
    if (c.replace)
      EXPECT_EQ("an older file\r\n", FileText(path));
    else
      EXPECT_FALSE(Exists(path));
    SetForegroundWindow(frame);
    vltest::PumpUntil([&] { return GetForegroundWindow() == frame; });
  }
}

// A copy of the viewer in a folder of its own, with the engine beside it when asked.
std::string ViewerCopy(vltest::ScratchDir& dir, const char* folder, bool engine) {
  const std::string program = dir.File(folder);
  CreateDirectoryA(program.c_str(), nullptr);
  const std::string exe = program + "\\VLVIEW32.exe", bin = ViewerExe().substr(0, ViewerExe().find_last_of('\\') + 1);
  CopyFileA(ViewerExe().c_str(), exe.c_str(), FALSE);
  if (engine) CopyFileA((bin + "LIMNGR32.dll").c_str(), (program + "\\LIMNGR32.DLL").c_str(), FALSE);
  return exe;
}

// A current folder that holds a copy of the engine, which must never be used.
std::string CurrentFolderWithTheEngine(vltest::ScratchDir& dir) {
  const std::string current = dir.File("current");
  CreateDirectoryA(current.c_str(), nullptr);
  const std::string bin = ViewerExe().substr(0, ViewerExe().find_last_of('\\') + 1);
  CopyFileA((bin + "LIMNGR32.dll").c_str(), (current + "\\LIMNGR32.DLL").c_str(), FALSE);
  return current;
}

TEST_F(ViewerOcr, TheOcrItemNeedsPagesAndTheEngineInTheProgramsOrTheSystemFolder) {
  const std::string current = CurrentFolderWithTheEngine(*dir_);
  const std::string alone = ViewerCopy(*dir_, "program", false);
  const struct {
    const char* what;
    std::string args, exe;
    const char* folder;
    const char* title;
    bool enabled;
  } cases[] = {
      {"no pages", "/s", ViewerExe(), nullptr, "Untitled", false},
      {"pages and the engine", "/s " + letter_, ViewerExe(), nullptr, "letter.fax", true},
      {"the engine only in the current folder", "/s " + letter_, alone, current.c_str(), "letter.fax", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Viewer viewer(c.args, c.exe, c.folder);
    HWND frame = Frame(viewer, c.title);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(c.enabled ? 1 : 0, FileMenuEnabled(frame, ID_FILE_OCR));
    if (!c.enabled) {
      // Its mnemonic does nothing either.
      Key('F', VK_MENU);
      Key('R');
      vltest::PumpFor(1000);
      EXPECT_EQ(nullptr, ProcessWindow(viewer.pi_.dwProcessId, "", "#32770"));
      Key(VK_ESCAPE);
      Key(VK_ESCAPE);
    }
  }
}

TEST_F(ViewerOcr, AnEngineGoneFromTheProgramsFolderIsReportedAndNothingIsWritten) {
  const std::string current = CurrentFolderWithTheEngine(*dir_);
  const std::string exe = ViewerCopy(*dir_, "program", true);
  Viewer viewer("/s " + letter_, exe, current.c_str());
  HWND frame = Frame(viewer, "letter.fax");
  ASSERT_NE(nullptr, frame);
  // Found when the menu was first shown; then taken away, the copy in the current folder stays.
  ASSERT_EQ(1, FileMenuEnabled(frame, ID_FILE_OCR));
  ASSERT_TRUE(DeleteFileA((dir_->File("program") + "\\LIMNGR32.DLL").c_str()));
  Key('F', VK_MENU);
  Key('R');
  HWND box = WaitForProcessWindow(viewer.pi_.dwProcessId, "", "#32770");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("Unable to initialize the OCR library.", vltest::GetText(box, 0xFFFF));
  ASSERT_TRUE(WaitUntilTakesKeys(box));
  vltest::PumpFor(300);
  Shot(box, "vlview-ocr-noengine");
  Key(VK_RETURN);
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(box); }));
  vltest::PumpFor(500);
  EXPECT_EQ(nullptr, ProcessWindow(viewer.pi_.dwProcessId, "", "#32770")) << "the command went on";
  EXPECT_TRUE(IsWindowEnabled(frame));
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir_->Path().string() + "\\*.txt").c_str(), &fd);
  EXPECT_EQ(INVALID_HANDLE_VALUE, h) << fd.cFileName;
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

// ------------------------------------------------------- markup between two viewer processes

// Where a named viewer opens (its saved place), with the markup layer shown.
void SetViewerPlace(const char* position) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (ViewerKey() + "\\Window").c_str(), &key));
  RegSetValueExA(key, "Position", 0, REG_SZ, (const BYTE*)position, (DWORD)strlen(position) + 1);
  RegCloseKey(key);
  ShowMarkupLayer();
}

// Fax documents opened in this process: `use` looks at them or changes them; with `save`
// they are written back.
void WithFaxDocs(const std::vector<std::string>& paths, bool save, const std::function<void(std::vector<CFaxDoc*>&)>& use) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
  {
    NotingApp app;
    std::vector<std::unique_ptr<CFaxDoc>> docs;
    std::vector<CFaxDoc*> open;
    for (const std::string& path : paths) {
      docs.emplace_back(new CFaxDoc);
      CFaxDoc* doc = docs.back().get();
      doc->m_bAutoDelete = FALSE;
      ASSERT_TRUE(doc->OnNewDocument());
      ASSERT_TRUE(doc->OnOpenDocument(path.c_str())) << path;
      doc->SetPathName(path.c_str(), FALSE);
      open.push_back(doc);
    }
    use(open);
    for (size_t i = 0; save && i < paths.size(); ++i) EXPECT_TRUE(open[i]->DoSave(paths[i].c_str(), TRUE));
  }
  CoUninitialize();
}

const COLORREF kBoxFill = RGB(128, 192, 255);

// One markup object of each kind with colours and a text of its own, in the page's top half.
void AddMarkupOfEveryKind(CFaxPage* page) {
  auto box = [](CAnnotationObject* o, int l, int t, int r, int b) {
    o->AddPoint(l, t);
    o->AddPoint(r, b);
    return o;
  };
  CAnnotationObject* rect = box(new CRectangleObject, 300, 400, 700, 600);
  rect->m_crLine = RGB(255, 0, 0);
  rect->SetLineWidth(4);
  rect->SetFillColor(kBoxFill);
  CAnnotationObject* oval = box(new CEllipseObject, 800, 420, 1200, 700);
  oval->m_crLine = RGB(255, 0, 255);
  oval->m_bNoFill = 1;
  CLineObject* arrow = static_cast<CLineObject*>(box(new CLineObject, 320, 800, 900, 900));
  arrow->m_crLine = arrow->m_crFill = RGB(0, 0, 255);
  arrow->SetLineWidth(2);
  arrow->m_bArrow = 1;
  CTextObject* text = static_cast<CTextObject*>(box(new CTextObject, 1000, 780, 1500, 950));
  text->SetText("Call back at 10");
  text->m_crText = RGB(0, 128, 0);
  LOGFONT font = {};
  font.lfHeight = -34;
  font.lfWeight = FW_BOLD;
  font.lfPitchAndFamily = 0x22;
  strcpy(font.lfFaceName, "Arial");
  text->SetFont(font);
  text->SetPointSize(12);
  CHighlightObject* marker = static_cast<CHighlightObject*>(box(new CHighlightObject, 340, 1000, 1500, 1080));
  marker->SetNoOutline(1);
  marker->m_bNoFill = 0;
  marker->SetHighlightMode(0);  // the colour on white paper, as the tool makes it
  marker->m_crHighlight = RGB(255, 160, 0);
  marker->SetFillColor(marker->m_crHighlight);
  BuildHighlightCarrier(marker);
  CRoundRectObject* round = static_cast<CRoundRectObject*>(box(new CRoundRectObject, 1250, 400, 1600, 650));
  round->m_crLine = RGB(0, 128, 128);
  round->SetLineWidth(3);
  CAnnotationObject* polygon = new CPolygonObject;
  polygon->AddPoint(1300, 700), polygon->AddPoint(1600, 1000), polygon->AddPoint(1250, 1000);
  polygon->m_crLine = RGB(128, 0, 128);
  polygon->SetFillColor(RGB(255, 255, 128));
  CAnnotationObject* freehand = new CFreehandObject;
  for (int i = 0; i < 5; ++i) freehand->AddPoint(400 + 60 * i, 1150 + (i % 2) * 80);
  freehand->m_crLine = RGB(128, 64, 0);
  freehand->SetLineWidth(2);
  // A picture of 40 x 20 red pels.
  viewtest::BmpLayout red;
  red.width = 40, red.height = 20;
  red.palette = {0x0000FF, 0x000000};
  const std::vector<uint8_t> bmp = viewtest::MakeBmp(red);
  CDib* dib = new CDib;
  dib->LoadPackedDib(bmp.data() + 14, bmp.size() - 14);
  CBitmapObject* picture = static_cast<CBitmapObject*>(box(new CBitmapObject, 1000, 1150, 1041, 1171));
  picture->SetImage(dib);
  for (CAnnotationObject* o : {rect, oval, static_cast<CAnnotationObject*>(arrow), static_cast<CAnnotationObject*>(text),
                               static_cast<CAnnotationObject*>(marker), static_cast<CAnnotationObject*>(round), polygon,
                               freehand, static_cast<CAnnotationObject*>(picture)})
    page->AddObject(o);
}
const int kMarkupKinds = 9;

CAnnotationObject* MarkupAt(CFaxPage* page, int i) { return static_cast<CAnnotationObject*>(page->GetObject(i)); }

// The rectangle round every point of the page's markup (right and bottom inclusive).
CRect MarkupBounds(CFaxPage* page) {
  CRect all(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int i = 0; i < page->GetObjectCount(); ++i) {
    const RECT b = MarkupAt(page, i)->GetBounds();
    all.left = std::min(all.left, b.left), all.top = std::min(all.top, b.top);
    all.right = std::max(all.right, b.right), all.bottom = std::max(all.bottom, b.bottom);
  }
  return all;
}

// The kind, colours, lines, text and font of two markup objects agree.
::testing::AssertionResult SameMarkup(CAnnotationObject* a, CAnnotationObject* b) {
  if (a->GetRuntimeClass() != b->GetRuntimeClass())
    return ::testing::AssertionFailure() << b->GetRuntimeClass()->m_lpszClassName << " for "
                                         << a->GetRuntimeClass()->m_lpszClassName;
  if (a->m_crLine != b->m_crLine || a->m_crFill != b->m_crFill || a->m_bNoFill != b->m_bNoFill ||
      a->m_bNoOutline != b->m_bNoOutline || a->m_wLineWidthX != b->m_wLineWidthX || a->m_wLineWidthY != b->m_wLineWidthY)
    return ::testing::AssertionFailure() << a->GetRuntimeClass()->m_lpszClassName << ": lines or fill differ";
  if (CTextObject* t = dynamic_cast<CTextObject*>(a)) {
    CTextObject* u = static_cast<CTextObject*>(b);
    if (t->GetText() != u->GetText() || t->m_crText != u->m_crText || t->m_nPointSize != u->m_nPointSize ||
        strcmp(t->m_font.lfFaceName, u->m_font.lfFaceName) != 0 || t->m_font.lfWeight != u->m_font.lfWeight ||
        t->m_font.lfHeight != u->m_font.lfHeight)
      return ::testing::AssertionFailure() << "text \"" << (LPCTSTR)u->GetText() << "\" or its font differs";
  }
  if (CHighlightObject* h = dynamic_cast<CHighlightObject*>(a)) {
    CHighlightObject* g = static_cast<CHighlightObject*>(b);
    if (h->m_crHighlight != g->m_crHighlight || h->m_wMode != g->m_wMode || g->GetCarrier() == nullptr)
      return ::testing::AssertionFailure() << "highlight differs";
  }
  if (CLineObject* l = dynamic_cast<CLineObject*>(a))
    if (l->m_bArrow != static_cast<CLineObject*>(b)->m_bArrow) return ::testing::AssertionFailure() << "arrow differs";
  if (CBitmapObject* m = dynamic_cast<CBitmapObject*>(a)) {
    CDib *i = m->GetImage(), *j = static_cast<CBitmapObject*>(b)->GetImage();
    if (j == nullptr || m->m_wSizing != static_cast<CBitmapObject*>(b)->m_wSizing ||
        i->GetWidth() * i->GetHeight() != j->GetWidth() * j->GetHeight())
      return ::testing::AssertionFailure() << "picture differs";
  }
  return ::testing::AssertionSuccess();
}

// The light blue of the rectangle's fill.
int BoxFillPixels(HWND wnd, const std::string& scratch) {
  return PixelsLike(wnd, scratch, [](const uint8_t* px) {
    return std::abs(px[0] - 255) < 30 && std::abs(px[1] - 192) < 30 && std::abs(px[2] - 128) < 30;
  });
}

// Brings a viewer's frame to the front, where the keys go.
void Activate(HWND frame) {
  SetForegroundWindow(frame);
  ASSERT_TRUE(WaitUntilTakesKeys(frame));
}

// Frames with the mouse every object in the visible part of the view's first page.
void SelectVisibleMarkup(HWND view) {
  RECT rc;
  GetClientRect(view, &rc);
  Drag(ClientPoint(view, 30, 30), ClientPoint(view, rc.right - 30, rc.bottom - 10));
}

// Two viewer processes side by side: the first (the main application's "DuvOzivA") on the
// document with markup of every kind, the second (a viewer of another name) on a document
// whose first page is fine and whose second is of normal resolution.
class TwoViewers : public ViewerApp {
 protected:
  void SetUp() override {
    ViewerApp::SetUp();
    WithFaxDocs({fax_}, true, [](std::vector<CFaxDoc*>& doc) { AddMarkupOfEveryKind(doc[0]->GetPage(0)); });
    target_ = dir_->File("target.fax");
    std::vector<viewtest::Page> pages(2, viewtest::Page(1728, 2200));
    pages[1] = viewtest::Page(1728, 1100);
    for (viewtest::Page& pg : pages)
      for (int y = 0; y < pg.height; y += 100) pg.Span(0, 1728, y);
    viewtest::WriteFaxDocument(target_, pages, {196, 98});
    SetViewerPlace("0 0 512 740 1");
    first_.reset(new Viewer("/s " + fax_));
    first_->SetWanted("two pages.fax");
    a_ = first_->WaitForFrame(first_->want_);
    ASSERT_NE(nullptr, a_);
    SetViewerPlace("512 0 1024 740 1");
    second_.reset(new Viewer("/class:VLSecondViewer " + target_));
    second_->SetWanted("target.fax");
    b_ = second_->WaitForFrame(second_->want_);
    ASSERT_NE(nullptr, b_);
    for (HWND f : {a_, b_})
      ASSERT_TRUE(vltest::PumpUntil([&] { return StatusPane(GetDlgItem(f, 0xE801), 1) == "Page 1 of 2"; }, 10000));
    format_ = RegisterClipboardFormatA("Fax Annotation");
    owner_ = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  }
  void TearDown() override {
    second_.reset();
    first_.reset();
    if (owner_ != nullptr) DestroyWindow(owner_);
    ViewerApp::TearDown();
  }
  HWND View(HWND frame) { return GetDlgItem(frame, 0xE900); }
  // Selects the first viewer's markup with the mouse and copies (Ctrl+C) or cuts it with
  // `key` and its modifier; the clipboard's block then comes from that process.
  std::vector<BYTE> TakeFromFirst(WORD key, WORD modifier) {
    Activate(a_);
    SelectVisibleMarkup(View(a_));
    EXPECT_TRUE(cliptest::PutClipboard(owner_, CF_TEXT, {'x', 0}));  // something else there before
    Key(key, modifier);
    std::vector<BYTE> block;
    vltest::PumpUntil([&] { return (block = cliptest::ClipboardBlock(nullptr, format_)).size() >= 4; }, 5000);
    return block;
  }
  std::string target_;
  std::unique_ptr<Viewer> first_, second_;
  HWND a_ = nullptr, b_ = nullptr;
  UINT format_ = 0;
  HWND owner_ = nullptr;  // this process's window for what it puts on the clipboard
};

TEST_F(TwoViewers, MarkupCopiedInOneViewerIsPastedInTheOtherAndSavedThere) {
  // Two instances, each answering only its own name: a hand-off reaches the one it names.
  EXPECT_NE(first_->pi_.dwProcessId, second_->pi_.dwProcessId);
  {
    DdeClient client;
    EXPECT_TRUE(client.Initiate(a_, "VLSecondViewer", "VLSecondViewer").empty());
    EXPECT_EQ(std::vector<HWND>{b_}, client.Initiate(b_, "VLSecondViewer", "VLSecondViewer"));
    EXPECT_TRUE(client.Initiate(b_, "DuvOzivA", "DuvOzivA").empty());
  }
  const std::vector<BYTE> block = TakeFromFirst('C', VK_CONTROL);
  ASSERT_GE(block.size(), 4u);
  EXPECT_EQ(kMarkupKinds, block[0] | block[1] << 8);  // every object of the page
  EXPECT_EQ(0, block[2] | block[3] << 8);  // from a page not turned
  // The block outlives the viewer that put it there.
  PostMessageA(a_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first_->Exited(10000));

  // Pasted with Ctrl+V on the second viewer's first page; then, with Shift+Insert, on its
  // second page (normal resolution) turned a quarter to the right.
  Activate(b_);
  Key('V', VK_CONTROL);
  EXPECT_TRUE(vltest::PumpUntil([&] { return BoxFillPixels(View(b_), dir_->File("view.bmp")) > 100; }, 10000));
  Shot(b_, "vlview-pasted");
  HWND status = GetDlgItem(b_, 0xE801);
  Key('V', VK_MENU);
  Key('R');
  Key(VK_NEXT, VK_CONTROL);
  // The last page cannot scroll to the top, so the first stays current until a click on
  // the second makes that one current.
  RECT rc;
  GetClientRect(View(b_), &rc);
  Drag(ClientPoint(View(b_), rc.right / 2, rc.bottom / 2), ClientPoint(View(b_), rc.right / 2, rc.bottom / 2));
  EXPECT_TRUE(vltest::PumpUntil([&] { return StatusPane(status, 1) == "Page 2 of 2"; }, 10000)) << StatusPane(status, 1);
  Key(VK_INSERT, VK_SHIFT);
  vltest::PumpFor(800);
  Shot(b_, "vlview-pasted-turned");
  EXPECT_TRUE(SaveWithKeys(target_));
  PostMessageA(b_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(second_->Exited(10000)) << "the pasted markup was left unsaved";

  // The file holds the first viewer's objects on both pages: the same kinds, colours and
  // texts, in the same order, placed as the first viewer showed them.
  WithFaxDocs({fax_, target_}, false, [&](std::vector<CFaxDoc*>& docs) {
      CFaxDoc &source = *docs[0], &target = *docs[1];
      CFaxPage* from = source.GetPage(0);
      const CRect group = MarkupBounds(from);
      for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        CFaxPage* to = target.GetPage(p);
        ASSERT_EQ(from->GetObjectCount(), to->GetObjectCount());
        const CRect pasted = MarkupBounds(to);
        for (int i = 0; i < from->GetObjectCount(); ++i) {
          SCOPED_TRACE(i);
          CAnnotationObject *a = MarkupAt(from, i), *b = MarkupAt(to, i);
          EXPECT_TRUE(SameMarkup(a, b));
          // Where the target's view shows a page point, from the pasted group's corner: on
          // the page turned right, page point (x, y) is shown at (H - 1 - y, x). The objects
          // stand there as they stood in the first viewer, and the same size in page pixels
          // on a page of the other resolution.
          auto shown = [&](POINT q) {
            return p == 0 ? CPoint(q.x - pasted.left, q.y - pasted.top) : CPoint(pasted.bottom - q.y, q.x - pasted.left);
          };
          if (a->IsKindOf(RUNTIME_CLASS(CRectangleObject))) {
            // A box's two corners are put in order once it is placed.
            const RECT d = b->GetBounds();
            CRect box(shown({d.left, d.top}), shown({d.right, d.bottom}));
            box.NormalizeRect();
            EXPECT_EQ(CRect(a->GetBounds()) - group.TopLeft(), box);
          } else {
            ASSERT_EQ(a->GetPointCount(), b->GetPointCount());
            for (int k = 0; k < a->GetPointCount(); ++k)
              EXPECT_EQ(CPoint(a->GetPoint(k).x - group.left, a->GetPoint(k).y - group.top), shown(b->GetPoint(k)))
                  << "point " << k;
          }
          EXPECT_EQ((a->m_nRotation + p) & 3, b->m_nRotation);
        }
      }
      // Each page's corner shown top left was the second viewer's visible top left: the
      // first page's (0, 0), the turned page's last row (its height 2200 in page pixels).
      EXPECT_EQ(CPoint(0, 0), MarkupBounds(target.GetPage(0)).TopLeft());
      EXPECT_EQ(0, MarkupBounds(target.GetPage(1)).left);
      EXPECT_EQ(2199, MarkupBounds(target.GetPage(1)).bottom);
  });

  // Opened again, the page shows them.
  Viewer again("/class:VLSecondViewer " + target_);
  again.SetWanted("target.fax");
  HWND frame = again.WaitForFrame(again.want_);
  ASSERT_NE(nullptr, frame);
  EXPECT_TRUE(vltest::PumpUntil([&] { return BoxFillPixels(View(frame), dir_->File("view.bmp")) > 100; }, 10000));
}

// The green of the text box's text.
int TextPixels(HWND wnd, const std::string& scratch, RECT* box) {
  return PixelsLike(wnd, scratch, [](const uint8_t* px) { return px[0] < 90 && px[1] > 90 && px[1] < 170 && px[2] < 90; },
                    box);
}

// A double click at a screen point, given at once so that it is one.
void DoubleClick(POINT at) {
  Input({MouseInput(at, 0)});
  Input({MouseInput(at, MOUSEEVENTF_LEFTDOWN), MouseInput(at, MOUSEEVENTF_LEFTUP), MouseInput(at, MOUSEEVENTF_LEFTDOWN),
         MouseInput(at, MOUSEEVENTF_LEFTUP)});
}

TEST_F(TwoViewers, MarkupCutInOneViewerLeavesItAndIsPastedInTheOther) {
  const std::string shot = dir_->File("view.bmp");
  // While another program holds the clipboard open, Cut cannot copy, so it removes nothing.
  Activate(a_);
  SelectVisibleMarkup(View(a_));
  ASSERT_TRUE(OpenClipboard(owner_));
  Key('X', VK_CONTROL);
  vltest::PumpFor(500);
  CloseClipboard();
  EXPECT_GT(BoxFillPixels(View(a_), shot), 100);
  // Cut with Shift+Delete in the first viewer: its page shows none of it any more, and Undo
  // (which takes back only typing in a text box) does not bring it back.
  std::vector<BYTE> block = TakeFromFirst(VK_DELETE, VK_SHIFT);
  ASSERT_GE(block.size(), 4u);
  EXPECT_EQ(kMarkupKinds, block[0] | block[1] << 8);
  EXPECT_TRUE(vltest::PumpUntil([&] { return BoxFillPixels(View(a_), shot) == 0; }, 10000));
  Key('Z', VK_CONTROL);
  vltest::PumpFor(500);
  EXPECT_EQ(0, BoxFillPixels(View(a_), shot));
  // Pasted in the second; cut there with Ctrl+X and pasted back with Shift+Insert.
  Activate(b_);
  Key('V', VK_CONTROL);
  EXPECT_TRUE(vltest::PumpUntil([&] { return BoxFillPixels(View(b_), shot) > 100; }, 10000));
  SelectVisibleMarkup(View(b_));
  Key('X', VK_CONTROL);
  EXPECT_TRUE(vltest::PumpUntil([&] { return BoxFillPixels(View(b_), shot) == 0; }, 10000));
  block = cliptest::ClipboardBlock(nullptr, format_);
  ASSERT_GE(block.size(), 4u);
  EXPECT_EQ(kMarkupKinds, block[0] | block[1] << 8);
  Activate(a_);
  Key(VK_INSERT, VK_SHIFT);
  EXPECT_TRUE(vltest::PumpUntil([&] { return BoxFillPixels(View(a_), shot) > 100; }, 10000));

  // In the text box (opened with a double click) Ctrl+X cuts the text and Ctrl+Z, the Undo
  // the text box has, brings it back.
  RECT text = {};
  ASSERT_GT(TextPixels(View(a_), shot, &text), 0);
  DoubleClick({(text.left + text.right) / 2, (text.top + text.bottom) / 2});
  HWND edit = nullptr;
  ASSERT_TRUE(vltest::PumpUntil([&] { return (edit = FindWindowExA(View(a_), nullptr, "Edit", nullptr)) != nullptr; }, 5000));
  EXPECT_EQ("Call back at 10", ControlText(edit));
  Key(VK_HOME);
  Key(VK_END, VK_SHIFT);
  Key('X', VK_CONTROL);
  EXPECT_TRUE(vltest::PumpUntil([&] { return ControlText(edit).empty(); }, 5000)) << ControlText(edit);
  Key('Z', VK_CONTROL);
  EXPECT_TRUE(vltest::PumpUntil([&] { return ControlText(edit) == "Call back at 10"; }, 5000)) << ControlText(edit);
  // The cut text, pasted in the second viewer, is a text box of its own there.
  Activate(b_);
  Key('V', VK_CONTROL);
  vltest::PumpFor(500);

  // Saved in both and closed: each file holds what its viewer showed.
  EXPECT_TRUE(SaveWithKeys(target_));
  Activate(a_);
  EXPECT_TRUE(SaveWithKeys(fax_));
  for (Viewer* v : {first_.get(), second_.get()}) {
    PostMessageA(v->frame_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(v->Exited(10000)) << "a document was left unsaved";
  }
  WithFaxDocs({fax_, target_}, false, [&](std::vector<CFaxDoc*>& docs) {
    CFaxPage *back = docs[0]->GetPage(0), *other = docs[1]->GetPage(0);
    ASSERT_EQ(kMarkupKinds, back->GetObjectCount());
    CTextObject* kept = dynamic_cast<CTextObject*>(MarkupAt(back, 3));
    ASSERT_NE(nullptr, kept);
    EXPECT_STREQ("Call back at 10", (LPCTSTR)kept->GetText());
    EXPECT_EQ(0, docs[1]->GetPage(1)->GetObjectCount());
    ASSERT_EQ(1, other->GetObjectCount());
    CTextObject* pasted = dynamic_cast<CTextObject*>(MarkupAt(other, 0));
    ASSERT_NE(nullptr, pasted);
    EXPECT_STREQ("Call back at 10", (LPCTSTR)pasted->GetText());
  });
}

TEST_F(ViewerApp, SpoiltMarkupFromAnotherProgramIsRefusedAndTheDocumentStaysAsItWas) {
  ShowMarkupLayer();
  Viewer viewer("/s " + fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vltest::PumpUntil([&] { return StatusPane(GetDlgItem(frame, 0xE801), 1) == "Page 1 of 2"; }, 10000));
  const std::vector<uint8_t> before = viewtest::ReadBytes(fax_);
  // A good block, as a viewer would put it there, to spoil.
  CObList one;
  CRectangleObject* box = new CRectangleObject;
  box->AddPoint(10, 20);
  box->AddPoint(300, 200);
  one.AddTail(box);
  HGLOBAL h = StoreMarkupClip(one, 0, TRUE);
  DeleteMarkupList(one);
  ASSERT_NE(nullptr, h);
  const BYTE* p = (const BYTE*)GlobalLock(h);
  const std::vector<BYTE> good(p, p + GlobalSize(h));
  GlobalUnlock(h);
  GlobalFree(h);

  HWND owner = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  const UINT format = RegisterClipboardFormatA("Fax Annotation");
  for (const cliptest::BadBlock& bad : cliptest::BadMarkupBlocks(good)) {
    SCOPED_TRACE(bad.what);
    ASSERT_TRUE(cliptest::PutClipboard(owner, format, bad.bytes));
    Activate(frame);
    Key('V', VK_CONTROL);
    HWND message = nullptr;
    ASSERT_TRUE(vltest::PumpUntil([&] { return (message = ProcessWindow(viewer.pi_.dwProcessId, "", "#32770")) != nullptr; }, 10000));
    EXPECT_EQ("Unexpected clipboard format.", vltest::GetText(message, 0xFFFF));
    SetForegroundWindow(message);
    ASSERT_TRUE(WaitUntilTakesKeys(message));
    Key(VK_RETURN);
    ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(message); }, 5000));
    ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(viewer.pi_.hProcess, 0)) << "the viewer ended";
  }
  DestroyWindow(owner);
  // Nothing was added: the viewer closes without asking, and the file is as it was.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(viewer.Exited(10000)) << "the document was changed";
  EXPECT_TRUE(before == viewtest::ReadBytes(fax_));
}

// A dialog with this caption, once it is the active window.
HWND WaitForDialog(const char* caption) {
  HWND dialog = nullptr;
  vltest::PumpUntil([&] {
    dialog = FindWindowA("#32770", caption);
    return dialog != nullptr && IsWindowVisible(dialog) && TakesKeys(dialog);
  }, 15000);
  return dialog;
}

// A viewer showing a document, in the foreground with the markup layer on.
HWND MarkupViewer(Viewer& viewer, const std::string& title) {
  viewer.SetWanted(title);
  HWND frame = viewer.WaitForFrame(viewer.want_);
  if (frame == nullptr) return nullptr;
  HWND status = GetDlgItem(frame, 0xE801);
  vltest::PumpUntil([&] { return StatusPane(status, 1).compare(0, 7, "Page 1 ") == 0; }, 10000);
  SetForegroundWindow(frame);
  vltest::PumpUntil([&] { return GetForegroundWindow() == frame; });
  if (!IsWindowVisible(GetDlgItem(frame, ID_VIEW_MARKUP))) {
    Key('V', VK_MENU);
    Key('M');
    vltest::PumpUntil([&] { return IsWindowVisible(GetDlgItem(frame, ID_VIEW_MARKUP)) != FALSE; });
  }
  return frame;
}

TEST_F(ViewerApp, APreviewThatCannotOpenItsDocumentSaysSoOverItsFrameAndEnds) {
  HWND owner = PreviewingProgram();
  ASSERT_NE(nullptr, owner);
  {
    Viewer viewer("/q " + dir_->File("missing.fax"));
    ASSERT_TRUE(viewer.started_);
    viewer.SetWanted("Fax Viewer");
    HWND box = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, box);
    EXPECT_NE(std::string::npos, vltest::GetText(box, 0xFFFF).find("missing.fax")) << vltest::GetText(box, 0xFFFF);
    // The box has an owner: the preview's frame, before it is the main window.
    HWND frame = GetWindow(box, GW_OWNER);
    ASSERT_NE(nullptr, frame);
    DWORD pid = 0;
    GetWindowThreadProcessId(frame, &pid);
    EXPECT_EQ(viewer.pi_.dwProcessId, pid);
    SetForegroundWindow(box);
    ASSERT_TRUE(WaitUntilTakesKeys(box));
    Key(VK_RETURN);
    EXPECT_TRUE(viewer.Exited(10000));
    EXPECT_TRUE(vltest::PumpUntil([&] { return IsWindowEnabled(owner) != FALSE; }, 5000));
  }
  DestroyWindow(owner);
}

// A fax with a damaged page file opens with the pages that can be read, and says which page
// is damaged: a page file cut short shows as far as it goes, an empty one not at all.
TEST_F(ViewerApp, AFaxWithADamagedPageFileShowsWhatItCanAndSaysWhichPageIsDamaged) {
  const struct {
    const char* name;
    int pages;
    int damaged;     // the page (from 1) whose file is cut
    int keptFifths;  // fifths of the file kept
    const char* said;
    const char* status;
  } cases[] = {
      {"cut.fax", 1, 1, 1, "Page 1 is damaged: only its first part could be read.", "Page 1 of 1"},
      {"empty second.fax", 2, 2, 0, "Page 2 is damaged and cannot be shown.", "Page 1 of 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fax = dir_->File(c.name);
    WriteFax(fax, c.pages);
    char page[8];
    snprintf(page, sizeof page, ".%03d", c.damaged);
    const std::string pageFile = fax.substr(0, fax.size() - 4) + page;
    HANDLE h = CreateFileA(pageFile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    const DWORD size = GetFileSize(h, nullptr);
    ASSERT_GT(size, 2000u);
    SetFilePointer(h, LONG(size / 5 * c.keptFifths), nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);

    Viewer viewer("/s " + fax);
    ASSERT_TRUE(viewer.started_);
    // The viewer's message box, whatever else of it shows by then.
    struct Find {
      DWORD pid;
      HWND box;
    } find = {viewer.pi_.dwProcessId, nullptr};
    vltest::PumpUntil([&] {
      EnumWindows([](HWND h, LPARAM lp) -> BOOL {
        Find* f = (Find*)lp;
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        char cls[16] = "";
        GetClassNameA(h, cls, sizeof cls);
        if (pid != f->pid || !IsWindowVisible(h) || strcmp(cls, "#32770") != 0 || GetDlgItem(h, 0xFFFF) == nullptr)
          return TRUE;
        f->box = h;
        return FALSE;
      }, (LPARAM)&find);
      return find.box != nullptr;
    }, 20000);
    HWND box = find.box;
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(c.said, vltest::GetText(box, 0xFFFF));
    vltest::PumpFor(300);  // (for the picture only)
    Shot(box, c.damaged == 1 ? "vlview-damaged-cut" : "vlview-damaged-empty");
    SetForegroundWindow(box);
    ASSERT_TRUE(WaitUntilTakesKeys(box));
    Key(VK_RETURN);
    viewer.SetWanted(c.name);
    HWND frame = viewer.WaitForFrame(viewer.want_);
    ASSERT_NE(nullptr, frame);
    HWND status = GetDlgItem(frame, 0xE801);
    EXPECT_TRUE(vltest::PumpUntil([&] { return StatusPane(status, 1) == c.status; }, 10000)) << StatusPane(status, 1);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.Exited(10000));
  }
}

TEST_F(ViewerApp, TheFontDialogChangesTheTextBeingTypedAndTheChoiceIsSaved) {
  {
    Viewer viewer("/s " + fax_);
    HWND frame = MarkupViewer(viewer, "two pages.fax");
    ASSERT_NE(nullptr, frame);
    HWND view = GetDlgItem(frame, 0xE900);
    // A text box from the Tools menu, typed into.
    Key('T', VK_MENU);
    Key('T');
    Drag(ClientPoint(view, 60, 60), ClientPoint(view, 60, 60));
    Type("Hello");
    // The Font command of the Edit menu, for the text just typed.
    Key('E', VK_MENU);
    Key('F');
    HWND font = WaitForDialog("Font");
    ASSERT_NE(nullptr, font);
    vltest::PumpFor(300);
    Shot(font, "vlview-font");
    Key('F', VK_MENU);
    Type("DejaVu Serif");
    Key('S', VK_MENU);
    Type("20");
    Key(VK_RETURN);
    ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(font); }, 5000));
    // Opened again for the same text, the dialog starts from its font; Escape keeps it.
    Key('E', VK_MENU);
    Key('F');
    font = WaitForDialog("Font");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("DejaVu Serif", ControlText(GetDlgItem(font, 0x470)));
    EXPECT_EQ("20", ControlText(GetDlgItem(font, 0x472)));
    Key(VK_ESCAPE);
    ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(font); }, 5000));
    ASSERT_TRUE(SaveWithKeys(fax_));
    vltest::PumpFor(300);
    Shot(frame, "vlview-font-applied");
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.Exited(10000));
  }
  {
    ReadBack saved(fax_);
    ASSERT_TRUE(saved.opened);
    CFaxDoc& doc = saved.doc;
    CFaxPage* page = doc.GetPage(0);
    ASSERT_EQ(1, page->GetObjectCount());
    CTextObject* text = DYNAMIC_DOWNCAST(CTextObject, page->GetObject(0));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(CString("Hello"), text->GetText());
    EXPECT_STREQ("DejaVu Serif", text->m_font.lfFaceName);
    EXPECT_EQ(20, text->m_nPointSize);
    EXPECT_EQ(-MulDiv(20, 204, 72), text->m_font.lfHeight);  // in pels of the page
  }
}

TEST_F(ViewerApp, InsertBitmapTakesAPictureChosenInTheFileDialog) {
  vltest::HostDir host("vlview-insert");
  ASSERT_EQ(0, vltest::RunHost(host, "convert -size 120x80 xc:red \"BMP3:" + host.U("red picture.bmp") + "\""));
  {
    Viewer viewer("/s " + fax_);
    HWND frame = MarkupViewer(viewer, "two pages.fax");
    ASSERT_NE(nullptr, frame);
    HWND view = GetDlgItem(frame, 0xE900);
    EXPECT_EQ(0, RedPixels(view, dir_->File("view.bmp")));
    Key('T', VK_MENU);
    Key('B');
    HWND open = WaitForDialog("Insert Bitmap");
    ASSERT_NE(nullptr, open);
    vltest::PumpFor(300);
    Shot(open, "vlview-insertbitmap");
    Key('N', VK_MENU);
    Type(host.W("red picture.bmp"));
    Key(VK_RETURN);
    ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(open); }, 5000));
    // The picture shows on the page at the view's top-left.
    EXPECT_TRUE(vltest::PumpUntil([&] { return RedPixels(view, dir_->File("view.bmp")) > 500; }, 10000));
    vltest::PumpFor(300);
    Shot(frame, "vlview-inserted");
    ASSERT_TRUE(SaveWithKeys(fax_));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.Exited(10000));
  }
  {
    ReadBack saved(fax_);
    ASSERT_TRUE(saved.opened);
    CFaxDoc& doc = saved.doc;
    ASSERT_EQ(1, doc.GetPage(0)->GetObjectCount());
    CBitmapObject* picture = DYNAMIC_DOWNCAST(CBitmapObject, doc.GetPage(0)->GetObject(0));
    ASSERT_NE(nullptr, picture);
    ASSERT_NE(nullptr, picture->GetImage());
    EXPECT_EQ(120, picture->GetImage()->GetWidth());
    EXPECT_EQ(80, picture->GetImage()->GetHeight());
  }
}

// Page 2 of the test's document gets a rectangle with a thick outline; saved in place.
void AddRectangleToSecondPage(const std::string& path, CRect box, int width) {
  ReadBack saved(path);
  ASSERT_TRUE(saved.opened);
  CFaxDoc& doc = saved.doc;
  CRectangleObject* rect = new CRectangleObject;
  rect->SetLineWidth(width);
  rect->AddPoint(box.left, box.top);
  rect->AddPoint(box.right, box.bottom);
  doc.GetPage(1)->AddObject(rect);
  ASSERT_TRUE(doc.DoSave(path.c_str(), TRUE));
}

TEST_F(ViewerApp, PrintThroughThePrintDialogPutsThePagesWithTheirMarkupOnPaper) {
  const std::string port = vltest::TestPrinterPort();
  ASSERT_FALSE(port.empty()) << "the tests' printer is not installed";
  const std::string portFile = "Z:" + port;
  AddRectangleToSecondPage(fax_, CRect(200, 620, 800, 880), 8);
  // What the printer makes of a page: its resolution, printable width and corner.
  HDC printer = CreateDCA(nullptr, vltest::TestPrinterName(), nullptr, nullptr);
  ASSERT_NE(nullptr, printer);
  const int dpi = GetDeviceCaps(printer, LOGPIXELSX), sheetW = GetDeviceCaps(printer, HORZRES);
  const int offX = GetDeviceCaps(printer, PHYSICALOFFSETX), offY = GetDeviceCaps(printer, PHYSICALOFFSETY);
  DeleteDC(printer);
  auto sx = [&](int x) { return offX + int((long long)sheetW * x / 1728); };
  auto sy = [&](int y) { return offY + int((long long)sheetW * MulDiv(y, 204, 196) / 1728); };

  Viewer viewer("/s " + fax_);
  HWND frame = MarkupViewer(viewer, "two pages.fax");
  ASSERT_NE(nullptr, frame);
  DeleteFileA(portFile.c_str());
  // Cancel prints nothing.
  Key('P', VK_CONTROL);
  HWND print = WaitForDialog("Print");
  ASSERT_NE(nullptr, print);
  Key(VK_ESCAPE);
  ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(print); }, 5000));
  vltest::PumpFor(1500);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(portFile.c_str()));

  // Printed from the File menu, on the tests' printer the dialog offers.
  Key('F', VK_MENU);
  Key('P');
  print = WaitForDialog("Print");
  ASSERT_NE(nullptr, print);
  vltest::PumpFor(300);
  Shot(print, "vlview-print");
  EXPECT_EQ(vltest::TestPrinterName(), ControlText(GetDlgItem(print, 0x473)));
  Key(VK_RETURN);
  ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(print); }, 5000));
  std::string ps;
  ASSERT_TRUE(vltest::PumpUntil([&] {
    ps = vltest::ReadHostFile(portFile);
    return ps.find("%%EOF") != std::string::npos;
  }, 20000));
  EXPECT_NE(std::string::npos, ps.find("two pages.fax"));  // the job's name
  vltest::HostDir host("vlview-print");
  ASSERT_EQ(0, vltest::RunHost(host, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r" + std::to_string(dpi) +
                                         " -sOutputFile=" + host.U("page%d.pbm") + " '" + port + "'"));
  vltest::Bitmap first, second, none;
  ASSERT_TRUE(vltest::ReadPbm(host.W("page1.pbm"), first));
  ASSERT_TRUE(vltest::ReadPbm(host.W("page2.pbm"), second));
  EXPECT_FALSE(vltest::ReadPbm(host.W("page3.pbm"), none));
  // Each page's band where the page has it.
  EXPECT_GT(first.Black(sx(200), sy(210), sx(1500), sy(250)), (sx(1500) - sx(200)) * (sy(250) - sy(210)) * 9 / 10);
  EXPECT_EQ(0, first.Black(sx(200), sy(510), sx(1500), sy(550)));
  EXPECT_GT(second.Black(sx(200), sy(510), sx(1500), sy(550)), (sx(1500) - sx(200)) * (sy(550) - sy(510)) * 9 / 10);
  // Page 2's rectangle: its outline (where page 1 has no ink), and inside it the page's rule
  // at row 700 whited out, while the rule shows beside it and on page 1.
  EXPECT_GT(second.Black(sx(300), sy(614), sx(700), sy(630)), (sx(700) - sx(300)) * 2);
  EXPECT_EQ(0, first.Black(sx(300), sy(614), sx(700), sy(630)));
  EXPECT_EQ(0, second.Black(sx(250), sy(690), sx(750), sy(710)));
  EXPECT_GT(second.Black(sx(900), sy(690), sx(1500), sy(710)), sx(1500) - sx(900));
  EXPECT_GT(first.Black(sx(250), sy(690), sx(750), sy(710)), sx(750) - sx(250));
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(viewer.Exited(10000));
}

TEST_F(ViewerApp, PrintModePrintsEveryPageWithItsMarkupAfterThePrintDialog) {
  const std::string port = vltest::TestPrinterPort();
  ASSERT_FALSE(port.empty()) << "the tests' printer is not installed";
  AddRectangleToSecondPage(fax_, CRect(200, 620, 800, 880), 8);
  const TestSheet sheet;
  ASSERT_GT(sheet.dpi, 0);
  DeleteFileA(("Z:" + port).c_str());
  ShowMarkupLayer();
  // The desktop shows its taskbar while the notification area holds an icon.
  HWND iconOwner = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  std::unique_ptr<vltest::NotificationIcon> icon(new vltest::NotificationIcon(iconOwner));
  ASSERT_TRUE(vltest::PumpUntil([&] { return icon->Shown(); }, 30000)) << "no taskbar";
  Viewer viewer("/p " + fax_);
  ASSERT_TRUE(viewer.started_);
  // The print dialog comes, over no window of the viewer's own, with a button of its own on
  // the taskbar (the one way back to it once another window covers it); OK prints.
  HWND print = nullptr;
  ASSERT_TRUE(vltest::PumpUntil([&] {
    print = FindWindowA("#32770", "Print");
    return print != nullptr && IsWindowVisible(print);
  }, 20000));
  EXPECT_TRUE(vltest::PumpUntil([&] { return vltest::TaskbarButton(print) != nullptr; }, 30000))
      << "the print dialog has no button on the taskbar";
  icon.reset();
  DestroyWindow(iconOwner);
  vltest::PumpFor(300);
  Shot(print, "vlview-printmode");
  PostMessageA(print, WM_COMMAND, IDOK, 0);
  const std::vector<vltest::Bitmap> sheets = PrintedSheets(port, sheet.dpi);
  EXPECT_TRUE(viewer.Exited(20000));
  ASSERT_EQ(2u, sheets.size());
  // Each page's band where the page has it, and page 2's rectangle: its outline, and the
  // page's rule at row 700 whited out inside it.
  EXPECT_GT(sheet.Band(sheets[0], 210, 250), sheet.BandArea(210, 250) * 9 / 10);
  EXPECT_GT(sheet.Band(sheets[1], 510, 550), sheet.BandArea(510, 550) * 9 / 10);
  EXPECT_GT(sheets[1].Black(sheet.X(300), sheet.Y(614), sheet.X(700), sheet.Y(630)), (sheet.X(700) - sheet.X(300)) * 2);
  EXPECT_EQ(0, sheets[1].Black(sheet.X(250), sheet.Y(690), sheet.X(750), sheet.Y(710)));
  EXPECT_EQ(0, sheets[0].Black(sheet.X(300), sheet.Y(614), sheet.X(700), sheet.Y(630)));
}

// The printer list of a print dialog of another process (the list that offers the printer
// named), and the index of that printer in it; null when no list offers it.
HWND PrinterList(HWND dialog, const std::string& printer, LRESULT* index = nullptr) {
  struct Find {
    const std::string& name;
    HWND combo;
    LRESULT index;
  } find = {printer, nullptr, CB_ERR};
  EnumChildWindows(dialog, [](HWND child, LPARAM lp) -> BOOL {
    Find* f = (Find*)lp;
    char cls[16] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (_stricmp(cls, "ComboBox") != 0 || !IsWindowVisible(child)) return TRUE;
    // The system carries the text of a list message to the other process and back.
    const LRESULT at = SendMessageA(child, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)f->name.c_str());
    if (at != CB_ERR) {
      f->combo = child;
      f->index = at;
      return FALSE;
    }
    return TRUE;
  }, (LPARAM)&find);
  if (index != nullptr) *index = find.index;
  return find.combo;
}

// The printer a print dialog of another process shows chosen.
std::string ChosenPrinter(HWND dialog) {
  HWND list = PrinterList(dialog, vltest::TestPrinterName());
  if (list == nullptr) return std::string();
  const LRESULT sel = SendMessageA(list, CB_GETCURSEL, 0, 0);
  // In the list's own (wide) characters: the system hands on the text as the list wrote it.
  WCHAR text[256] = L"";
  if (sel == CB_ERR || SendMessageW(list, CB_GETLBTEXTLEN, (WPARAM)sel, 0) >= 256 ||
      SendMessageW(list, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)text) == CB_ERR)
    return std::string();
  char narrow[512] = "";
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

// Chooses a printer by name in a print dialog of another process, as a choice from its
// printer list does; false when the list does not offer it.
bool ChoosePrinter(HWND dialog, const std::string& printer) {
  LRESULT index = CB_ERR;
  HWND list = PrinterList(dialog, printer, &index);
  if (list == nullptr) return false;
  SendMessageA(list, CB_SETCURSEL, (WPARAM)index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE), (LPARAM)list);
  return true;
}

// File > Print starts from the printer that Print Setup chose, and a printer chosen in the
// Print dialog is where the next Print starts.
TEST_F(ViewerApp, FilePrintStartsFromThePrinterThatPrintSetupChose) {
  const std::string port = vltest::TestPrinterPort();
  ASSERT_FALSE(port.empty()) << "the tests' printer is not installed";
  const TestSheet sheet;
  Viewer viewer("/s " + fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  auto dialog = [&](const char* title) {
    HWND d = nullptr;
    vltest::PumpUntil([&] { return (d = FindWindowA("#32770", title)) != nullptr && IsWindowVisible(d); }, 20000);
    return d;
  };
  auto ctrlP = [&] {
    SetForegroundWindow(frame);
    vltest::PumpUntil([&] { return GetForegroundWindow() == frame; }, 10000);
    Key('P', VK_CONTROL);
    return dialog("Print");
  };
  PostMessageA(frame, WM_COMMAND, 0xE106, 0);  // File > Print Setup...
  HWND setup = dialog("Print Setup");
  ASSERT_NE(nullptr, setup);
  ASSERT_TRUE(ChoosePrinter(setup, "Vellora Fax")) << "the fax printer is not offered";
  vltest::PumpFor(300);
  PostMessageA(setup, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(setup); }, 10000));

  HWND print = ctrlP();
  ASSERT_NE(nullptr, print);
  EXPECT_TRUE(vltest::PumpUntil([&] { return ChosenPrinter(print) == "Vellora Fax"; }, 10000)) << ChosenPrinter(print);
  vltest::PumpFor(300);  // (for the picture only)
  Shot(print, "vlview-print-after-setup");
  // The tests' printer chosen here prints the pages, and is where the next Print starts.
  DeleteFileA(("Z:" + port).c_str());
  ASSERT_TRUE(ChoosePrinter(print, vltest::TestPrinterName()));
  vltest::PumpFor(300);
  PostMessageA(print, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(2u, PrintedSheets(port, sheet.dpi).size());
  print = ctrlP();
  ASSERT_NE(nullptr, print);
  EXPECT_TRUE(vltest::PumpUntil([&] { return ChosenPrinter(print) == vltest::TestPrinterName(); }, 10000))
      << ChosenPrinter(print);
  PostMessageA(print, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vltest::PumpUntil([&] { return !IsWindow(print); }, 10000));
}

// The viewer's active window other than its frame, once there is one.
HWND WaitForOtherActive(HWND frame) {
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  HWND active = nullptr;
  vltest::PumpUntil([&] {
    active = GetForegroundWindow();
    DWORD of = 0;
    GetWindowThreadProcessId(active, &of);
    return active != nullptr && active != frame && of == pid && IsWindowVisible(active) && TakesKeys(active);
  }, 15000);
  return active != frame ? active : nullptr;
}

// The control id of the focus in a window's thread (of any process); 0 when none.
int FocusId(HWND wnd) {
  GUITHREADINFO info = {sizeof(info)};
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(wnd, nullptr), &info) || info.hwndFocus == nullptr) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

// The zoom box takes a zoom typed there with Enter and gives the view the focus; leaving
// the box for the pages without Enter, or with Esc, drops what was typed and shows the zoom
// in force again.
TEST_F(ViewerApp, TheZoomBoxTakesATypedZoomWithEnterOnly) {
  Viewer viewer("/s " + fax_);
  viewer.SetWanted("two pages.fax");
  HWND frame = viewer.WaitForFrame(viewer.want_);
  ASSERT_NE(nullptr, frame);
  HWND view = GetDlgItem(frame, 0xE900);
  HWND zoomEdit = FindWindowExA(GetDlgItem(GetDlgItem(frame, 0xE800), 104), nullptr, "Edit", nullptr);
  ASSERT_NE(nullptr, view);
  ASSERT_NE(nullptr, zoomEdit);
  ASSERT_TRUE(vltest::PumpUntil([&] { return ControlText(zoomEdit).find('%') != std::string::npos; }, 10000));
  auto focus = [&] {
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info) ? info.hwndFocus : nullptr;
  };
  const struct {
    const char* typed;
    std::function<void()> leave;
    const char* shown;  // the zoom box's text once the view has the focus
  } cases[] = {
      {"20", [] { Key(VK_RETURN); }, "20%"},
      {"75%", [] { Key(VK_RETURN); }, "75%"},
      {"33", [&] { vltest::ClickMiddle(view); }, "75%"},
      {"44", [] { Key(VK_ESCAPE); }, "75%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    vltest::ClickMiddle(zoomEdit);
    ASSERT_TRUE(vltest::PumpUntil([&] { return focus() == zoomEdit; }, 10000));
    // The box selects its whole text when it gets the focus; what is typed replaces it.
    SendMessageA(zoomEdit, EM_SETSEL, 0, -1);
    for (const char* t = c.typed; *t; ++t) {
      if (*t == '%') Key('5', VK_SHIFT);
      else Key((WORD)*t);
    }
    ASSERT_TRUE(vltest::PumpUntil([&] { return ControlText(zoomEdit) == c.typed; }, 10000)) << ControlText(zoomEdit);
    c.leave();
    EXPECT_TRUE(vltest::PumpUntil([&] { return focus() == view; }, 10000));
    EXPECT_TRUE(vltest::PumpUntil([&] { return ControlText(zoomEdit) == c.shown; }, 10000)) << ControlText(zoomEdit);
  }
  vltest::PumpFor(300);  // (for the picture only)
  Shot(frame, "vlview-zoomtyped");
}

TEST_F(ViewerApp, TheMenusDialogsOpenWithTheirMnemonicsAndEscapeClosesThem) {
  SetScanner(ViewerKey(), "Vellora Test Scanner");
  Viewer viewer("/s " + fax_);
  HWND frame = MarkupViewer(viewer, "two pages.fax");
  ASSERT_NE(nullptr, frame);
  const struct {
    WORD menu, item;
    const char* caption;
    const char* shot;
  } dialogs[] = {
      {'E', 'O', "Colors", "vlview-colors"},
      {'F', 'T', "Print Setup", "vlview-printsetup"},
      {'F', 'L', "Select Source", "vlview-selectsource"},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.caption);
    Key(d.menu, VK_MENU);
    Key(d.item);
    HWND dialog = WaitForOtherActive(frame);
    ASSERT_NE(nullptr, dialog);
    vltest::PumpFor(300);
    Shot(dialog, d.shot);
    EXPECT_EQ(d.caption, vltest::GetText(dialog));
    if (d.menu == 'E') {
      // The viewer's own Colors dialog: Tab goes round in reading order; each label's
      // mnemonic takes the focus to its field.
      EXPECT_EQ(1001, FocusId(dialog));
      for (int id : {1002, 1004, IDOK, IDCANCEL, 1001}) {
        Key(VK_TAB);
        EXPECT_EQ(id, FocusId(dialog));
      }
      const std::pair<WORD, int> mnemonics[] = {{'F', 1004}, {'L', 1002}, {'W', 1001}};
      for (const auto& m : mnemonics) {
        Key(m.first, VK_MENU);
        EXPECT_EQ(m.second, FocusId(dialog)) << char(m.first);
      }
    }
    Key(VK_ESCAPE);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000));
    EXPECT_TRUE(vltest::PumpUntil([&] { return GetForegroundWindow() == frame; }, 5000));
  }
  // Shift+F10 opens the view's context menu; Escape closes it.
  Key(VK_F10, VK_SHIFT);
  EXPECT_TRUE(vltest::PumpUntil([&] { return IsWindowVisible(FindWindowA("#32768", nullptr)) != FALSE; }, 5000));
  vltest::PumpFor(300);
  Shot(frame, "vlview-contextmenu");
  Key(VK_ESCAPE);
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindowVisible(FindWindowA("#32768", nullptr)); }, 5000));
}

TEST_F(ViewerApp, ScanFromTheFileMenuAddsThePageOfTheScannersWindow) {
  SetScanner(ViewerKey(), "Vellora Test Scanner");
  ::SetEnvironmentVariableA("VL_TESTSCAN_UI", "manual");  // the window waits for its Scan button
  Viewer viewer("/s " + fax_);
  ::SetEnvironmentVariableA("VL_TESTSCAN_UI", nullptr);
  HWND frame = MarkupViewer(viewer, "two pages.fax");
  ASSERT_NE(nullptr, frame);
  HWND status = GetDlgItem(frame, 0xE801);
  Key('F', VK_MENU);
  Key('C');
  HWND scanner = WaitForOtherActive(frame);
  ASSERT_NE(nullptr, scanner);
  EXPECT_EQ("Vellora Test Scanner", vltest::GetText(scanner));
  // The scanner's window has the viewer's attention: the frame is disabled once the source
  // reports its window up (the viewer's thread does it before it reads input again).
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindowEnabled(frame); }, 5000));
  vltest::PumpFor(300);
  Shot(scanner, "vlview-scanner");
  // Enter presses its default button, Scan; the page joins the document's end.
  Key(VK_RETURN);
  bool pictured = false;  // the conversion's progress display, pictured when it is seen
  EXPECT_TRUE(vltest::PumpUntil([&] {
    HWND progress = FindWindowA("#32770", "Converting");
    if (!pictured && progress != nullptr && IsWindowVisible(progress)) pictured = true, Shot(progress, "vlview-converting");
    return StatusPane(status, 1).find(" of 3") != std::string::npos;
  }, 15000)) << StatusPane(status, 1);
  EXPECT_TRUE(vltest::PumpUntil([&] { return IsWindowEnabled(frame) && GetForegroundWindow() == frame; }, 5000));
  EXPECT_FALSE(IsWindow(scanner) && IsWindowVisible(scanner));
}

TEST(ViewerProgram, EveryTextOfItsDialogsFits) {
  // The program's own templates and those of the libraries built into it.
  HMODULE program = LoadLibraryExA(ViewerExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, program);
  EXPECT_GE(vltest::CountDialogTemplates(program), 8);  // About, Zoom, Go To Page, Colors, Export, progress
  FreeLibrary(program);
  EXPECT_EQ("", vltest::TextMisfitReport(ViewerExe().c_str()));
}

}  // namespace
