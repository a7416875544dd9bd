// The DDE node of VLMAIN32, seen from another program: the service is the application
// title, the phone panel's execute topic is named like it, takes one conversation at a time
// and answers every execute request as not processed; other topics are refused.
#include <gtest/gtest.h>

#include <windows.h>
#include <ddeml.h>

#include <string>

#include "guitest.h"
#include "mainapp.h"
#include "mainenv.h"

namespace {

const char kService[] = "Vellora Main Application";

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return 0; }

// A DDEML client instance of this test program.
class Client {
 public:
  Client() { DdeInitializeA(&inst_, ClientCallback, APPCMD_CLIENTONLY, 0); }
  ~Client() {
    if (inst_) DdeUninitialize(inst_);
  }
  HCONV Connect(const char* service, const char* topic) {
    HSZ s = DdeCreateStringHandleA(inst_, service, CP_WINANSI);
    HSZ t = DdeCreateStringHandleA(inst_, topic, CP_WINANSI);
    HCONV c = DdeConnect(inst_, s, t, NULL);
    DdeFreeStringHandle(inst_, s);
    DdeFreeStringHandle(inst_, t);
    return c;
  }
  // The execute's result: true when the server acknowledged it; *error the DDEML error.
  bool Execute(HCONV conv, const char* command, UINT* error) {
    DWORD result = 0;
    HDDEDATA r = DdeClientTransaction((LPBYTE)command, DWORD(strlen(command) + 1), conv, 0, 0, XTYP_EXECUTE, 10000,
                                      &result);
    *error = DdeGetLastError(inst_);
    return r != 0;
  }
  DWORD Id() const { return inst_; }

 private:
  DWORD inst_ = 0;
};

TEST(MainDde, PanelTopicTakesOneConversationAndProcessesNoCommand) {
  maintest::ResetConfig();
  vltest::UseOwnEngineRoot("vlmain-dde");
  ASSERT_TRUE(vltest::WaitForDesktop());
  maintest::Program program;
  Client client;
  ASSERT_NE(client.Id(), 0u);
  ASSERT_TRUE(program.Start(maintest::BinFolder() + "VLMAIN32.exe"));
  HWND main = NULL;
  ASSERT_TRUE(vltest::PumpUntil([&] { return (main = FindWindowOfKind(kMainUIProperty)) != NULL; }, 20000));

  HCONV first = NULL;
  ASSERT_TRUE(vltest::PumpUntil([&] { return (first = client.Connect(kService, kService)) != NULL; }, 10000))
      << "the service and its topic answer";
  EXPECT_EQ(client.Connect(kService, kService), (HCONV)NULL) << "one conversation at a time";
  EXPECT_EQ(client.Connect(kService, "System"), (HCONV)NULL) << "no other topic";
  EXPECT_EQ(client.Connect("Vellora Other", kService), (HCONV)NULL);

  UINT error = 0;
  EXPECT_FALSE(client.Execute(first, "[Dial(5551234)]", &error));
  EXPECT_EQ(error, (UINT)DMLERR_NOTPROCESSED);
  EXPECT_FALSE(client.Execute(first, "", &error)) << "an empty request is no command either";
  EXPECT_EQ(error, (UINT)DMLERR_NOTPROCESSED);

  // Once the first conversation ends, the next client is taken.
  ASSERT_TRUE(DdeDisconnect(first));
  HCONV second = NULL;
  EXPECT_TRUE(vltest::PumpUntil([&] { return (second = client.Connect(kService, kService)) != NULL; }, 10000));
  EXPECT_TRUE(program.Running());

  // The program ends with its window, conversation open or not, and its service goes with it.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.WaitForEnd(20000));
  if (second) DdeDisconnect(second);
  EXPECT_EQ(client.Connect(kService, kService), (HCONV)NULL);
}

}  // namespace
