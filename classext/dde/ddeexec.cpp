// CDdeExecServer: one client at a time, execute strings split into command and arguments.
#include "cextdde.h"

CDdeExecServer::CDdeExecServer() : CDdeTopic(), CDdeLink(0) {}

CDdeExecServer::~CDdeExecServer()
{
    Disconnect();
    SetTopicName(nullptr);
}

int CDdeExecServer::OnConnect(HSZ, HSZ, CONVCONTEXT*, int)
{
    return !IsConnected();
}

void CDdeExecServer::OnConnectConfirm(HCONV conversation, HSZ topic, HSZ service, int)
{
    if (IsConnected()) {
        // Two clients were accepted before either was confirmed: the later one goes.
        DdeDisconnect(conversation);
        return;
    }
    Create(conversation, topic, service, 0);
}

void CDdeExecServer::ParseExecute(const CString& whole, CString& command, CStringArray& arguments)
{
    arguments.RemoveAll();
    CString text = whole;
    int open = text.Find('(');
    if (open < 0) {
        command = text;
        return;
    }
    command = text.Left(open);
    int rest = open;
    while (rest < text.GetLength() && text[rest] == '(')
        ++rest;
    text = text.Mid(rest);
    int close = text.Find(')');
    if (close >= 0)
        text = text.Left(close);
    while (!text.IsEmpty()) {
        int comma = text.Find(',');
        if (comma < 0) {
            arguments.Add(text);
            break;
        }
        arguments.Add(text.Left(comma));
        text = text.Mid(comma + 1);
    }
}

UINT CDdeExecServer::OnExecute(HSZ, HDDEDATA data)
{
    CString command;
    CStringArray arguments;
    {
        // The handle stays DDEML's: the wrapper lets go of it before it is destroyed.
        CDdeData wrapped(data);
        CString text = wrapped;
        wrapped.Detach();
        ParseExecute(text, command, arguments);
    }
    return OnExecute(command, arguments) ? DDE_FACK : 0;
}

int CDdeExecServer::OnExecute(const CString&, const CStringArray&)
{
    return 0;
}
