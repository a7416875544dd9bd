// Conversations: the client side's transactions and the server side's default handlers.
#include "cextdde.h"

#include <cstring>
#include <dde.h>

namespace {

// An item name's string handle for the length of one transaction.
class CItemHandle
{
public:
    explicit CItemHandle(const char* item)
    {
        CDdeNode* node = CDdeNode::GetDdeNode();
        m_hsz = (node != nullptr && item != nullptr) ? node->CreateStringHandle(item) : 0;
    }
    ~CItemHandle()
    {
        CDdeNode* node = CDdeNode::GetDdeNode();
        if (node != nullptr && m_hsz != 0)
            node->FreeStringHandle(m_hsz);
    }
    operator HSZ() const { return m_hsz; }

private:
    HSZ m_hsz;
};

} // namespace

CDdeLink::CDdeLink(int autoDelete) : m_hConv(0), m_hszTopic(0), m_hszService(0), m_bAutoDelete(autoDelete) {}

CDdeLink::~CDdeLink()
{
    // Not the virtual call: a derived class has gone by now, and its own destructor is the
    // place for what it adds.
    CDdeLink::Disconnect();
}

void CDdeLink::Release()
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    if (node != nullptr) {
        node->FreeStringHandle(m_hszTopic);
        node->FreeStringHandle(m_hszService);
        if (m_hConv != 0)
            node->RemoveLink(m_hConv);
    }
    m_hConv = 0;
    m_hszTopic = 0;
    m_hszService = 0;
}

void CDdeLink::OnDisconnect(int)
{
    Release();
    if (m_bAutoDelete)
        delete this;
}

void CDdeLink::OnXactComplete(HSZ, HSZ, HDDEDATA, DWORD, DWORD) {}

HDDEDATA CDdeLink::OnRequest(UINT, HSZ, HSZ)
{
    return 0;
}

HDDEDATA CDdeLink::OnAdvReq(UINT, HSZ, HSZ, UINT)
{
    return 0;
}

UINT CDdeLink::OnAdvData(UINT, HSZ, HSZ, HDDEDATA)
{
    return 0;
}

int CDdeLink::OnAdvStart(UINT, HSZ, HSZ)
{
    return 0;
}

void CDdeLink::OnAdvStop(HSZ, HSZ) {}

UINT CDdeLink::OnPoke(HSZ, HSZ, HDDEDATA)
{
    return 0;
}

UINT CDdeLink::OnExecute(HSZ, HDDEDATA)
{
    return 0;
}

int CDdeLink::Connect(const char* service, const char* topic, CONVCONTEXT* context)
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    if (node == nullptr || IsConnected())
        return 0;
    HSZ hszService = service != nullptr ? node->CreateStringHandle(service) : 0;
    HSZ hszTopic = topic != nullptr ? node->CreateStringHandle(topic) : 0;
    HCONV conv = DdeConnect(node->GetInstID(), hszService, hszTopic, context);
    if (conv == 0) {
        node->FreeStringHandle(hszService);
        node->FreeStringHandle(hszTopic);
        return 0;
    }
    m_hConv = conv;
    m_hszService = hszService;
    m_hszTopic = hszTopic;
    node->AddLink(conv, this);
    return 1;
}

void CDdeLink::Create(HCONV conversation, HSZ topic, HSZ service, int)
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    if (node == nullptr)
        return;
    m_hConv = conversation;
    m_hszTopic = topic;
    m_hszService = service;
    node->KeepStringHandle(topic);
    node->KeepStringHandle(service);
    node->AddLink(conversation, this);
}

int CDdeLink::Disconnect()
{
    if (!IsConnected())
        return 1;
    int result = DdeDisconnect(m_hConv);
    Release();
    return result;
}

HDDEDATA CDdeLink::ClientTransaction(const void* data, DWORD length, HSZ item, UINT format, UINT type,
                                     DWORD timeout, DWORD* result)
{
    if (!IsConnected())
        return 0;
    DWORD dummy = 0;
    HDDEDATA reply = DdeClientTransaction((LPBYTE)data, length, m_hConv, item, format, type, timeout,
                                          result != nullptr ? result : &dummy);
    if (type == XTYP_REQUEST && timeout != TIMEOUT_ASYNC && reply != 0)
        DispatchStrayAcks(timeout);
    return reply;
}

// Some DDE implementations (Wine among them) post a positive WM_DDE_ACK after the
// WM_DDE_DATA that answers a request. Left in the queue, the next synchronous transaction
// would take it for its own reply. A message sent to the partner's window returns only once
// the partner is back in its message loop, so whatever it posted for the request is queued
// by then; handed to DDEML's conversation window, the stray is dropped. Where no such
// message comes, nothing is found.
void CDdeLink::DispatchStrayAcks(DWORD timeout)
{
    CONVINFO info = {};
    info.cb = sizeof info;
    if (!DdeQueryConvInfo(m_hConv, QID_SYNC, &info) || info.hwnd == nullptr || info.hwndPartner == nullptr)
        return;
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(info.hwndPartner, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeout, &answer);
    MSG msg;
    while (PeekMessageA(&msg, info.hwnd, WM_DDE_ACK, WM_DDE_ACK, PM_REMOVE))
        DispatchMessageA(&msg);
}

HDDEDATA CDdeLink::Request(const char* item, UINT format, DWORD timeout, DWORD* result)
{
    CItemHandle hsz(item);
    return ClientTransaction(nullptr, 0, hsz, format, XTYP_REQUEST, timeout, result);
}

// The text, its terminator included, as a CF_TEXT data handle that DDEML takes over.
static HDDEDATA TextHandle(const char* text, HSZ item)
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    if (node == nullptr || text == nullptr)
        return 0;
    return DdeCreateDataHandle(node->GetInstID(), (LPBYTE)text, (DWORD)strlen(text) + 1, 0, item, CF_TEXT, 0);
}

int CDdeLink::Execute(const char* command, DWORD timeout, DWORD* result)
{
    if (!IsConnected())
        return 0;
    HDDEDATA data = TextHandle(command, 0);
    if (data == 0)
        return 0;
    return ClientTransaction((const void*)data, (DWORD)-1, 0, CF_TEXT, XTYP_EXECUTE, timeout, result) != 0;
}

int CDdeLink::Poke(const char* item, const char* text, DWORD timeout, DWORD* result)
{
    if (!IsConnected())
        return 0;
    CItemHandle hsz(item);
    HDDEDATA data = TextHandle(text, hsz);
    if (data == 0)
        return 0;
    return ClientTransaction((const void*)data, (DWORD)-1, hsz, CF_TEXT, XTYP_POKE, timeout, result) != 0;
}

int CDdeLink::AdvStart(const char* item, UINT transactionFlags, UINT format, DWORD timeout, DWORD* result)
{
    CItemHandle hsz(item);
    return ClientTransaction(nullptr, 0, hsz, format, XTYP_ADVSTART | transactionFlags, timeout, result) != 0;
}

void CDdeLink::AdvStop(const char* item, DWORD timeout, DWORD* result)
{
    CItemHandle hsz(item);
    ClientTransaction(nullptr, 0, hsz, CF_TEXT, XTYP_ADVSTOP, timeout, result);
}

int CDdeLink::AbandonTransaction(DWORD transactionId)
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    return node != nullptr ? DdeAbandonTransaction(node->GetInstID(), m_hConv, transactionId) : 0;
}

int CDdeLink::PostAdvise(HSZ item)
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    return node != nullptr ? node->PostAdvise(m_hszTopic, item) : 0;
}

int CDdeLink::EnableCallback(UINT command)
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    return node != nullptr && m_hConv != 0 ? DdeEnableCallback(node->GetInstID(), m_hConv, command) : 0;
}

UINT CDdeLink::QueryConvInfo(DWORD transactionId, CONVINFO* info)
{
    if (info == nullptr || m_hConv == 0)
        return 0;
    info->cb = sizeof(CONVINFO);
    return DdeQueryConvInfo(m_hConv, transactionId, info);
}

int CDdeLink::SetUserHandle(DWORD transactionId, DWORD_PTR value)
{
    return m_hConv != 0 ? DdeSetUserHandle(m_hConv, transactionId, value) : 0;
}
