// Start-up of VLMAIN32 as its own process: the window kind its command line names, one
// window of each kind at a time, also for copies started together, and the end of the
// program with its main window.
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "guitest.h"
#include "mainapp.h"
#include "mainenv.h"

namespace {

struct KindCount {
  CString property;
  std::vector<HWND> windows;
};

BOOL CALLBACK CountProc(HWND hwnd, LPARAM lp) {
  KindCount* c = reinterpret_cast<KindCount*>(lp);
  if (GetPropA(hwnd, c->property) != NULL) c->windows.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> WindowsOfKind(const char* kind) {
  KindCount c;
  c.property = KindPropertyName(kind);
  EnumWindows(CountProc, reinterpret_cast<LPARAM>(&c));
  return c.windows;
}

DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-startup");
    ASSERT_TRUE(vltest::WaitForDesktop());
    program_ = maintest::BinFolder() + "VLMAIN32.exe";
  }
  void TearDown() override { SetEnvironmentVariableA("VL_MAIN_STARTUP_PAUSE", NULL); }

  // Waits until a window of kind belonging to the program appears.
  HWND WaitForKind(const char* kind, const maintest::Program& p, DWORD ms = 20000) {
    HWND found = NULL;
    vltest::PumpUntil(
        [&] {
          for (HWND w : WindowsOfKind(kind))
            if (ProcessOf(w) == p.Id()) found = w;
          return found != NULL;
        },
        ms);
    return found;
  }

  // The windows of every kind and the state of each program, for a failed check.
  static std::string Picture(std::initializer_list<std::pair<const char*, const maintest::Program*>> programs) {
    std::string text = "\n";
    for (const char* kind : {kMainUIProperty, kInBoxUIProperty, kOutBoxUIProperty, kSendLogUIProperty}) {
      text += std::string(kind) + ":";
      for (HWND w : WindowsOfKind(kind))
        text += " process " + std::to_string(ProcessOf(w)) + (IsIconic(w) ? " (minimised)" : "");
      text += "\n";
    }
    for (const auto& p : programs)
      text += std::string(p.first) + " (process " + std::to_string(p.second->Id()) + "): " + p.second->State() + "\n";
    return text;
  }

  std::string program_;
};

TEST(WindowKind, ComesFromTheStartOfTheCommandLine) {
  const struct {
    const char* line;
    const char* kind;
  } cases[] = {
      {"", kMainUIProperty},          {"/inbox", kInBoxUIProperty},   {"/outbox", kOutBoxUIProperty},
      {"/sendlog", kSendLogUIProperty}, {"/auto", kAutoLoad},          {"/sendlogs please", kSendLogUIProperty},
      {"/Inbox", kMainUIProperty},    {" /inbox", kMainUIProperty},   {"/in", kMainUIProperty},
      {"/automatic", kAutoLoad},      {"-inbox", kMainUIProperty},
  };
  for (const auto& c : cases) EXPECT_STREQ(WindowKindFromCommandLine(c.line), c.kind) << '"' << c.line << '"';
  EXPECT_STREQ(WindowKindFromCommandLine(NULL), kMainUIProperty);
}

TEST_F(StartUp, SecondCopyBringsTheFirstForwardAndEnds) {
  maintest::Program first, second;
  ASSERT_TRUE(first.Start(program_));
  HWND main = WaitForKind(kMainUIProperty, first);
  ASSERT_NE(main, (HWND)NULL);
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(vltest::PumpUntil([&] { return IsIconic(main) != 0; }));

  ASSERT_TRUE(second.Start(program_));
  EXPECT_TRUE(second.WaitForEnd(20000));
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsIconic(main); }));
  EXPECT_EQ(WindowsOfKind(kMainUIProperty).size(), 1u);
  EXPECT_TRUE(first.Running());

  // Closing the main window ends the program.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.WaitForEnd(20000));
}

// Two copies started together: the search and the claim of the window are one step, so
// only one of them runs although both start before either window exists.
TEST_F(StartUp, OfTwoCopiesStartedTogetherOneRuns) {
  SetEnvironmentVariableA("VL_MAIN_STARTUP_PAUSE", "1500");
  maintest::Program a, b;
  ASSERT_TRUE(a.Start(program_));
  ASSERT_TRUE(b.Start(program_));
  ASSERT_TRUE(vltest::PumpUntil([&] { return !a.Running() || !b.Running(); }, 30000));
  vltest::PumpFor(500);
  EXPECT_EQ(WindowsOfKind(kMainUIProperty).size(), 1u);
  EXPECT_NE(a.Running(), b.Running());
}

TEST_F(StartUp, ListWindowKindsAndAutoOpenTheirOwnWindows) {
  maintest::Program main, inbox, inboxAgain, autoCopy, capital, sendlog;
  auto picture = [&] {
    return Picture({{"main", &main}, {"inbox", &inbox}, {"inbox again", &inboxAgain}, {"auto", &autoCopy},
                    {"/Inbox", &capital}, {"send log", &sendlog}});
  };
  ASSERT_TRUE(main.Start(program_));
  ASSERT_NE(WaitForKind(kMainUIProperty, main), (HWND)NULL) << picture();

  // While only a main window runs, "/inbox" opens an inbox as the new copy's main window.
  ASSERT_TRUE(inbox.Start(program_, "/inbox"));
  HWND inboxWnd = WaitForKind(kInBoxUIProperty, inbox);
  ASSERT_NE(inboxWnd, (HWND)NULL) << picture();
  EXPECT_EQ(vltest::GetText(inboxWnd).find("Inbox"), 0u) << vltest::GetText(inboxWnd);

  // A further "/inbox" brings that window forward and ends.
  ShowWindow(inboxWnd, SW_MINIMIZE);
  ASSERT_TRUE(inboxAgain.Start(program_, "/inbox"));
  EXPECT_TRUE(inboxAgain.WaitForEnd(20000)) << picture();
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsIconic(inboxWnd); })) << picture();
  EXPECT_EQ(WindowsOfKind(kInBoxUIProperty).size(), 1u) << picture();

  // "/auto" always opens a main window of its own.
  ASSERT_TRUE(autoCopy.Start(program_, "/auto"));
  EXPECT_NE(WaitForKind(kMainUIProperty, autoCopy), (HWND)NULL) << picture();
  EXPECT_EQ(WindowsOfKind(kMainUIProperty).size(), 2u) << picture();

  // "/Inbox" is no switch: it asks for the main window, which runs already.
  ASSERT_TRUE(capital.Start(program_, "/Inbox"));
  EXPECT_TRUE(capital.WaitForEnd(20000)) << picture();
  EXPECT_EQ(WindowsOfKind(kInBoxUIProperty).size(), 1u) << picture();

  // A line that merely begins with "/sendlog" opens the send log.
  ASSERT_TRUE(sendlog.Start(program_, "/sendlogfoo"));
  EXPECT_NE(WaitForKind(kSendLogUIProperty, sendlog), (HWND)NULL) << picture();

  // Closing a list window that is its program's main window ends that program.
  PostMessageA(inboxWnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(inbox.WaitForEnd(20000)) << picture();
}

}  // namespace
