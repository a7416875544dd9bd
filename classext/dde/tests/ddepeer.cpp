// The other process of the DDE tests.
//
//   ddepeer server SERVICE TOPIC READY-EVENT [nofilter]
//     serves TOPIC under SERVICE with a CDdeExecServer until it executes "quit". Each
//     execute is kept as its parse, which the item "last" returns; the item "value" returns
//     what was last poked to it. "nofilter" turns DDEML's service filter off, so that the
//     server itself must refuse other services. READY-EVENT is set once it serves.
//   ddepeer client SERVICE TOPIC COMMAND...
//     connects, executes every COMMAND in turn and exits with the number that succeeded,
//     or 100 when it could not connect.
#include "cextdde.h"

#include <cstdio>
#include <cstring>

namespace {

// "command" then each argument in brackets, so an empty argument shows as "[]".
CString Describe(const CString& command, const CStringArray& arguments)
{
    CString out = command;
    for (int i = 0; i < arguments.GetSize(); ++i)
        out += "[" + arguments[i] + "]";
    return out;
}

class CPeerServer : public CDdeExecServer
{
public:
    int OnExecute(const CString& command, const CStringArray& arguments) override
    {
        m_last = Describe(command, arguments);
        if (command == "quit")
            PostQuitMessage(0);
        return command != "refuse";
    }

    HDDEDATA OnRequest(UINT format, HSZ, HSZ item) override
    {
        if (format != CF_TEXT)
            return 0;
        CDdeNode* node = CDdeNode::GetDdeNode();
        char name[64] = {};
        node->QueryString(item, name, sizeof name);
        const CString* text = nullptr;
        if (strcmp(name, "last") == 0)
            text = &m_last;
        else if (strcmp(name, "value") == 0)
            text = &m_value;
        if (text == nullptr)
            return 0;
        CDdeData data;
        if (!data.Create((const char*)*text, item, CF_TEXT, 0))
            return 0;
        return data.Detach();
    }

    UINT OnPoke(HSZ, HSZ, HDDEDATA data) override
    {
        CDdeData wrapped(data);
        m_value = (CString)wrapped;
        wrapped.Detach();
        return DDE_FACK;
    }

private:
    CString m_last;
    CString m_value;
};

int Serve(const char* service, const char* topic, const char* readyEvent, bool noFilter)
{
    CDdeNode node;
    if (node.Initialize(APPCLASS_STANDARD) != DMLERR_NO_ERROR || !node.SetServiceName(service))
        return 2;
    if (noFilter)
        node.NameService(0, 0, DNS_FILTEROFF);
    CPeerServer server;
    server.SetTopicName(topic);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyEvent);
    if (ready != nullptr) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

int Execute(const char* service, const char* topic, int count, char** commands)
{
    CDdeNode node;
    if (node.Initialize(APPCMD_CLIENTONLY) != DMLERR_NO_ERROR)
        return 101;
    CDdeLink link;
    if (!link.Connect(service, topic))
        return 100;
    int done = 0;
    for (int i = 0; i < count; ++i)
        done += link.Execute(commands[i], 5000) ? 1 : 0;
    link.Disconnect();
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && strcmp(argv[1], "server") == 0)
        return Serve(argv[2], argv[3], argv[4], argc >= 6 && strcmp(argv[5], "nofilter") == 0);
    if (argc >= 4 && strcmp(argv[1], "client") == 0)
        return Execute(argv[2], argv[3], argc - 4, argv + 4);
    fprintf(stderr, "usage: ddepeer server SERVICE TOPIC EVENT [nofilter] | client SERVICE TOPIC COMMAND...\n");
    return 1;
}
