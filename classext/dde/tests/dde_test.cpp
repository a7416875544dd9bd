// DDE conversations between this process and the peer program (tests/ddepeer.cpp), each
// with its own DDEML instance, held through the classes on both sides.
#include "cextdde.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kService[] = "VLDDEPEER";
const char kTopic[] = "VLDDEPEER";
const DWORD kTimeout = 5000;

std::string PeerPath()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path = exe;
    return path.substr(0, path.find_last_of('\\') + 1) + "ddepeer.exe";
}

// Runs DDEML's messages of this thread for a while, or until the process ends.
void Pump(DWORD ms, HANDLE process = nullptr)
{
    DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        DWORD now = GetTickCount();
        if ((LONG)(end - now) <= 0)
            return;
        DWORD r = MsgWaitForMultipleObjects(process != nullptr ? 1 : 0, &process, FALSE, end - now, QS_ALLINPUT);
        if (process != nullptr && r == WAIT_OBJECT_0)
            return;
    }
}

PROCESS_INFORMATION Start(const std::string& arguments)
{
    std::string line = "\"" + PeerPath() + "\" " + arguments;
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        pi.hProcess = nullptr;
    return pi;
}

// A node of this process for each test, and the peer serving kService/kTopic.
class DdePeer : public ::testing::Test
{
protected:
    void StartServer(const char* extra = "")
    {
        ASSERT_EQ(node.Initialize(APPCLASS_STANDARD), (UINT)DMLERR_NO_ERROR);
        char name[64];
        wsprintfA(name, "vldde-ready-%lu", GetCurrentProcessId());
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, name);
        peer = Start(std::string("server ") + kService + " " + kTopic + " " + name + " " + extra);
        ASSERT_NE(peer.hProcess, nullptr) << PeerPath();
        HANDLE both[2] = {ready, peer.hProcess};
        DWORD r = WaitForMultipleObjects(2, both, FALSE, 30000);
        CloseHandle(ready);
        ASSERT_EQ(r, WAIT_OBJECT_0) << "the peer did not start serving";
    }

    void TearDown() override
    {
        if (peer.hProcess != nullptr) {
            CDdeLink quit;
            if (quit.Connect(kService, kTopic))
                quit.Execute("quit", kTimeout);
            quit.Disconnect();
            Pump(10000, peer.hProcess);
            if (WaitForSingleObject(peer.hProcess, 0) != WAIT_OBJECT_0) {
                TerminateProcess(peer.hProcess, 9);
                ADD_FAILURE() << "the peer did not end on quit";
            }
            CloseHandle(peer.hProcess);
            CloseHandle(peer.hThread);
        }
        node.Uninitialize();
    }

    // What the server made of the last execute string.
    CString Last(CDdeLink& link)
    {
        CDdeData reply(link.Request("last", CF_TEXT, kTimeout));
        return reply;
    }

    CDdeNode node;
    PROCESS_INFORMATION peer = {};
};

TEST_F(DdePeer, ExecuteStringsAreSplitIntoCommandAndArguments)
{
    StartServer();
    CDdeLink link;
    ASSERT_TRUE(link.Connect(kService, kTopic));
    struct Case {
        const char* text;
        const char* parse;
    } cases[] = {
        {"open(C:\\FAX\\A.FAX)", "open[C:\\FAX\\A.FAX]"},
        {"close", "close"},
        {"cmd(a,,b)", "cmd[a][][b]"},
        {"cmd(a,b", "cmd[a][b]"},
        {"cmd(", "cmd"},
        {"cmd()", "cmd"},
        {"cmd((a)", "cmd[a]"},
        {"cmd(,a)", "cmd[][a]"},
        {"cmd(a,b,)", "cmd[a][b]"},
        {"cmd(a)tail(b)", "cmd[a]"},
        // Nothing is trimmed or unquoted.
        {"open(\"C:\\My Faxes\\a.fax\", 2)", "open[\"C:\\My Faxes\\a.fax\"][ 2]"},
        {" print ( \"x,y\" )", " print [ \"x][y\" ]"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(link.Execute(c.text, kTimeout)) << c.text;
        EXPECT_STREQ((const char*)Last(link), c.parse) << c.text;
    }
    // A command the server's handler turns down is reported as not processed.
    DWORD result = 0;
    EXPECT_FALSE(link.Execute("refuse(1)", kTimeout, &result));
    EXPECT_STREQ((const char*)Last(link), "refuse[1]");
}

TEST_F(DdePeer, PokedTextComesBackOnRequestAndUnknownItemsGiveNothing)
{
    StartServer();
    CDdeLink link;
    ASSERT_TRUE(link.Connect(kService, kTopic));
    EXPECT_TRUE(link.IsConnected());
    std::string long_text(3000, 'x');
    long_text += "\xE8nd";
    for (const char* text : {"first value", "", long_text.c_str()}) {
        EXPECT_TRUE(link.Poke("value", text, kTimeout)) << text;
        CDdeData back(link.Request("value", CF_TEXT, kTimeout));
        EXPECT_TRUE(back.IsDataHandle());
        EXPECT_EQ(std::string((const char*)(CString)back), text);
    }
    // Bytes poked without a terminator come back as they are, and no further.
    DWORD result = 0;
    HSZ item = node.CreateStringHandle("value");
    HDDEDATA h = link.ClientTransaction("raw", 3, item, CF_TEXT, XTYP_POKE, kTimeout, &result);
    node.FreeStringHandle(item);
    EXPECT_NE(h, (HDDEDATA)0);
    CDdeData raw(link.Request("value", CF_TEXT, kTimeout));
    EXPECT_STREQ((const char*)(CString)raw, "raw");

    CDdeData none(link.Request("nothing", CF_TEXT, kTimeout));
    EXPECT_FALSE(none.IsDataHandle());
    EXPECT_NE(node.GetLastError(), (UINT)DMLERR_NO_ERROR);
}

TEST_F(DdePeer, SecondClientIsRefusedUntilTheFirstHasGone)
{
    StartServer();
    CDdeLink first, second;
    ASSERT_TRUE(first.Connect(kService, kTopic));
    EXPECT_FALSE(second.Connect(kService, kTopic));
    EXPECT_FALSE(second.IsConnected());
    EXPECT_EQ(second.Disconnect(), 1) << "an unconnected link has nothing to end";

    EXPECT_TRUE(first.Disconnect());
    EXPECT_FALSE(first.IsConnected());
    // The server hears of the end by a posted message: a new client gets in once it has.
    bool connected = false;
    for (DWORD end = GetTickCount() + 10000; !connected && (LONG)(end - GetTickCount()) > 0;) {
        connected = second.Connect(kService, kTopic) != 0;
        if (!connected)
            Pump(50);
    }
    ASSERT_TRUE(connected);
    EXPECT_TRUE(second.Execute("close", kTimeout));
    EXPECT_STREQ((const char*)Last(second), "close");
}

TEST_F(DdePeer, OnlyTheServersOwnServiceAndTopicsAreAnswered)
{
    // With DDEML's own service filter off, the server is left to check the service itself.
    StartServer("nofilter");
    CDdeLink link;
    EXPECT_FALSE(link.Connect("VLDDEOTHER", kTopic));
    EXPECT_FALSE(link.Connect(kService, "NoSuchTopic"));
    EXPECT_FALSE(link.IsConnected());
    ASSERT_TRUE(link.Connect(kService, kTopic));
    EXPECT_TRUE(link.Execute("close", kTimeout));
}

// This process serves; the peer is the client.
class CRecordingServer : public CDdeExecServer
{
public:
    int OnExecute(const CString& command, const CStringArray& arguments) override
    {
        std::string text = (const char*)command;
        for (int i = 0; i < arguments.GetSize(); ++i)
            text += "[" + std::string((const char*)arguments[i]) + "]";
        m_seen.push_back(text);
        return 1;
    }
    std::vector<std::string> m_seen;
};

// A topic whose conversations are links that delete themselves when the client ends them.
class CAutoTopic : public CDdeTopic
{
public:
    struct CCountedLink : CDdeLink {
        explicit CCountedLink(int* gone) : CDdeLink(1), m_gone(gone) {}
        ~CCountedLink() override { ++*m_gone; }
        int* m_gone;
    };
    int OnConnect(HSZ, HSZ, CONVCONTEXT*, int) override { return 1; }
    void OnConnectConfirm(HCONV conversation, HSZ topic, HSZ service, int) override
    {
        m_last = conversation;
        (new CCountedLink(&m_gone))->Create(conversation, topic, service);
    }
    int m_gone = 0;
    HCONV m_last = 0;
};

int RunClient(const std::string& arguments)
{
    PROCESS_INFORMATION pi = Start("client " + arguments);
    if (pi.hProcess == nullptr)
        return -1;
    Pump(30000, pi.hProcess);
    DWORD code = (DWORD)-2;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // The client's end of the conversation is a posted message.
    Pump(300);
    return (int)code;
}

TEST(DdeServer, PeerClientExecutesOnThisProcess)
{
    CDdeNode node;
    EXPECT_STREQ((const char*)node.GetServiceName(), "");
    ASSERT_EQ(node.Initialize(APPCLASS_STANDARD), (UINT)DMLERR_NO_ERROR);
    EXPECT_EQ(CDdeNode::GetDdeNode(), &node);
    EXPECT_STREQ((const char*)node.GetServiceName(), "");
    ASSERT_TRUE(node.SetServiceName("VLDDEHOST"));
    EXPECT_STREQ((const char*)node.GetServiceName(), "VLDDEHOST");
    CRecordingServer server;
    server.SetTopicName("Host Topic");
    EXPECT_STREQ((const char*)server.GetTopicName(), "Host Topic");

    CAutoTopic automatic;
    automatic.SetTopicName("Auto");

    EXPECT_EQ(RunClient("VLDDEHOST \"Host Topic\" open(C:\\FAX\\A.FAX) close cmd(a,,b"), 3);
    EXPECT_EQ(server.m_seen, (std::vector<std::string>{"open[C:\\FAX\\A.FAX]", "close", "cmd[a][][b]"}));
    EXPECT_FALSE(server.IsConnected()) << "the client's end reaches the server's link";

    // A link that the client leaves is let go of and, made so, deletes itself; the plain
    // link does not take executes.
    EXPECT_EQ(RunClient("VLDDEHOST Auto close"), 0);
    EXPECT_EQ(automatic.m_gone, 1);
    EXPECT_NE(automatic.m_last, (HCONV)0);
    EXPECT_EQ(CDdeNode::FindLink(automatic.m_last), nullptr);
    EXPECT_EQ(RunClient("VLDDEHOST Other close"), 100) << "an unregistered topic is refused";

    EXPECT_EQ(node.Uninitialize(), 1);
    EXPECT_EQ(CDdeNode::GetDdeNode(), nullptr);
    EXPECT_EQ(node.Uninitialize(), 1);
}

TEST(DdeNodeDecisions, OnlyItsOwnServiceAndRegisteredTopicsAreAccepted)
{
    // The node's own check, as a server with DDEML's service filter off relies on it.
    struct CAccepting : CDdeTopic {
        int OnConnect(HSZ, HSZ, CONVCONTEXT*, int) override { return 1; }
    };
    CDdeNode node;
    ASSERT_EQ(node.Initialize(APPCLASS_STANDARD), (UINT)DMLERR_NO_ERROR);
    CAccepting topic;
    topic.SetTopicName("Files");
    HSZ files = node.CreateStringHandle("Files");
    HSZ other = node.CreateStringHandle("Elsewhere");
    HSZ own = node.CreateStringHandle("VLDDEOWN");
    EXPECT_EQ(node.OnConnect(files, own, nullptr, 0), 0) << "no service registered yet";
    ASSERT_TRUE(node.SetServiceName("VLDDEOWN"));
    struct Case {
        HSZ topic, service;
        int accepted;
    } cases[] = {
        {files, own, 1}, {files, 0, 1}, {files, other, 0}, {other, own, 0}, {0, own, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(node.OnConnect(c.topic, c.service, nullptr, 0), c.accepted);
    EXPECT_EQ(node.OnWildConnect(CF_TEXT, 0, 0, nullptr, 0), (HDDEDATA)0);
    topic.SetTopicName(nullptr);
    EXPECT_EQ(node.OnConnect(files, own, nullptr, 0), 0) << "a topic without its name is gone";
    for (HSZ h : {files, other, own})
        node.FreeStringHandle(h);
}

TEST(DdeData, TextAndBytesOfAHandle)
{
    CDdeNode node;
    ASSERT_EQ(node.Initialize(APPCMD_CLIENTONLY), (UINT)DMLERR_NO_ERROR);
    CDdeData text;
    text = "Vellora \xE8 qui";
    ASSERT_TRUE(text.IsDataHandle());
    EXPECT_EQ(text.GetSize(), 14u);
    EXPECT_STREQ((const char*)(CString)text, "Vellora \xE8 qui");

    // A handle whose bytes hold no NUL reads as those bytes, never past them, even where
    // the memory after them is not zero: handles of a little more data are made and freed
    // first, so that the new one's block holds their letters beyond its own five bytes.
    for (int length = 6; length <= 40; ++length) {
        std::string filler(length, 'Z');
        CDdeData dirty;
        ASSERT_TRUE(dirty.Create(filler.c_str(), length, 0, 0, CF_TEXT, 0));
    }
    CDdeData bytes;
    ASSERT_TRUE(bytes.Create("abcde", 5, 0, 0, CF_TEXT, 0));
    EXPECT_STREQ((const char*)(CString)bytes, "abcde");
    ASSERT_TRUE(bytes.AddData("fg", 2, 5));
    EXPECT_EQ(bytes.GetSize(), 7u);
    char buffer[8] = {};
    EXPECT_EQ(bytes.GetData(buffer, 3, 2), 3u);
    EXPECT_STREQ(buffer, "cde");
    DWORD size = 0;
    BYTE* p = bytes.AccessData(&size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(p[6], 'g');
    EXPECT_TRUE(bytes.UnaccessData());

    // 0 and 1 are not handles: nothing is done with them.
    for (ULONG_PTR value : {0, 1}) {
        CDdeData none((HDDEDATA)value);
        EXPECT_FALSE(none.IsDataHandle());
        EXPECT_EQ(none.GetSize(), 0u);
        EXPECT_EQ(none.GetData(buffer, sizeof buffer, 0), 0u);
        EXPECT_STREQ((const char*)(CString)none, "");
        EXPECT_EQ(none.Delete(), 0);
    }
}

} // namespace
