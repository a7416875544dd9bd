// The DDEML instance of the process, its dispatch of every transaction to the topic and
// conversation objects, and the two maps.
#include "cextdde.h"

#include <afxwin.h>

// Set by Initialize and cleared by Uninitialize; the callback and the link and topic classes reach
// the instance through it, so the node initialized last is the one they use.
CDdeNode* CDdeNode::m_pDdeNode = nullptr;

int CMapHszToPtr::Lookup(HSZ key, CDdeTopic*& value) const
{
    void* found = nullptr;
    int ok = CMapPtrToPtr::Lookup((void*)key, found);
    // A miss sets the pointer to null, so FindTopic can ignore the return value and hand the
    // pointer on.
    value = ok ? (CDdeTopic*)found : nullptr;
    return ok;
}

void CMapHszToPtr::GetNextAssoc(POSITION& position, HSZ& key, CDdeTopic*& value) const
{
    void* k = nullptr;
    void* v = nullptr;
    CMapPtrToPtr::GetNextAssoc(position, k, v);
    key = (HSZ)k;
    value = (CDdeTopic*)v;
}

int CMapConvToPtr::Lookup(HCONV key, CDdeLink*& value) const
{
    void* found = nullptr;
    int ok = CMapPtrToPtr::Lookup((void*)key, found);
    value = ok ? (CDdeLink*)found : nullptr;
    return ok;
}

void CMapConvToPtr::GetNextAssoc(POSITION& position, HCONV& key, CDdeLink*& value) const
{
    void* k = nullptr;
    void* v = nullptr;
    CMapPtrToPtr::GetNextAssoc(position, k, v);
    key = (HCONV)k;
    value = (CDdeLink*)v;
}

namespace {

// The one callback of the process. No exception leaves it: DDEML would unwind through
// its own frames.
HDDEDATA CALLBACK DdeDispatch(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                              HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2)
{
    // Initialize sets the pointer before it calls DDEML, so transactions arriving during that call
    // already find their node.
    CDdeNode* node = CDdeNode::GetDdeNode();
    if (node == nullptr)
        return 0;
    try {
        // These transactions come before a link exists for the conversation and go to the node.
        // XTYP_CONNECT_CONFIRM is the point where a topic may create the link that the second
        // switch looks up.
        switch (type) {
        case XTYP_REGISTER:
            node->OnRegister(hsz1, hsz2);
            return 0;
        case XTYP_UNREGISTER:
            node->OnUnregister(hsz1, hsz2);
            return 0;
        case XTYP_CONNECT:
            return (HDDEDATA)(ULONG_PTR)(node->OnConnect(hsz1, hsz2, (CONVCONTEXT*)data1, (int)data2) ? 1 : 0);
        case XTYP_WILDCONNECT:
            return node->OnWildConnect(format, hsz1, hsz2, (CONVCONTEXT*)data1, (int)data2);
        case XTYP_CONNECT_CONFIRM:
            node->OnConnectConfirm(conv, hsz1, hsz2, (int)data2);
            return 0;
        default:
            break;
        }

        // The link is found by its conversation handle, as entered by AddLink. A conversation
        // without a link gets 0, which DDEML reads as refused or not processed.
        CDdeLink* link = CDdeNode::FindLink(conv);
        if (link == nullptr)
            return 0;
        switch (type) {
        case XTYP_DISCONNECT:
            // A link made with auto-delete destroys itself in this call, so it must not be touched
            // afterwards.
            link->OnDisconnect((int)data2);
            return 0;
        case XTYP_REQUEST:
            return link->OnRequest(format, hsz1, hsz2);
        case XTYP_ADVREQ:
            // The low word of data1 is the number of advise requests still to come for the same
            // topic, item and format.
            return link->OnAdvReq(format, hsz1, hsz2, (UINT)(data1 & 0xFFFF));
        case XTYP_ADVSTART:
            return (HDDEDATA)(ULONG_PTR)(link->OnAdvStart(format, hsz1, hsz2) ? 1 : 0);
        case XTYP_ADVSTOP:
            link->OnAdvStop(hsz1, hsz2);
            return 0;
        case XTYP_ADVDATA:
            return (HDDEDATA)(ULONG_PTR)link->OnAdvData(format, hsz1, hsz2, data);
        case XTYP_POKE:
            return (HDDEDATA)(ULONG_PTR)link->OnPoke(hsz1, hsz2, data);
        case XTYP_EXECUTE:
            // The handler's flags become the reply: DDE_FACK reports the command as processed, 0
            // as not processed.
            return (HDDEDATA)(ULONG_PTR)link->OnExecute(hsz1, data);
        case XTYP_XACT_COMPLETE:
            link->OnXactComplete(hsz1, hsz2, data, (DWORD)data1, (DWORD)data2);
            return 0;
        default:
            return 0;
        }
    } catch (CException* e) {
        e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
        // MFC throws its exceptions as pointers, and the handler that ends one has to delete it.
        e->Delete();
    } catch (...) {
    }
    // Reached after an exception: the partner sees the transaction as refused or not processed.
    return 0;
}

} // namespace

CDdeNode::CDdeNode() : m_dwInstance(0), m_pfnCallback(nullptr), m_hszService(0) {}

CDdeNode::~CDdeNode()
{
    Uninitialize();
}

void CDdeNode::OnRegister(HSZ, HSZ) {}

void CDdeNode::OnUnregister(HSZ, HSZ) {}

// DDEML already filters connections by the registered service name, but only while the
// name is registered and filtering is on: the node checks for itself that a named service
// is its own.
static bool IsOwnService(HSZ own, HSZ service)
{
    // Without a registered name of its own the node refuses every service. With one, it accepts
    // that name or a service of 0, the wildcard; DdeCmpStringHandles returns 0 for equal names and
    // ignores case.
    return own != 0 && (service == 0 || DdeCmpStringHandles(own, service) == 0);
}

int CDdeNode::OnConnect(HSZ topic, HSZ service, CONVCONTEXT* context, int sameInstance)
{
    if (!IsOwnService(m_hszService, service))
        return 0;
    // A topic handle of 0 or one not in the map finds nothing and the connection is refused;
    // otherwise the topic object decides.
    CDdeTopic* object = FindTopic(topic);
    return object != nullptr ? object->OnConnect(topic, service, context, sameInstance) : 0;
}

HDDEDATA CDdeNode::OnWildConnect(UINT format, HSZ topic, HSZ service, CONVCONTEXT* context, int sameInstance)
{
    if (!IsOwnService(m_hszService, service))
        return 0;
    // A wildcard topic of 0 finds no object, so such a request is answered with no conversations;
    // only a named topic reaches its object.
    CDdeTopic* object = FindTopic(topic);
    return object != nullptr ? object->OnWildConnect(format, topic, service, context, sameInstance) : 0;
}

void CDdeNode::OnConnectConfirm(HCONV conversation, HSZ topic, HSZ service, int sameInstance)
{
    // The service is not compared again, since DDEML confirms only a connection that OnConnect or
    // OnWildConnect has accepted.
    CDdeTopic* object = FindTopic(topic);
    if (object != nullptr)
        object->OnConnectConfirm(conversation, topic, service, sameInstance);
}

UINT CDdeNode::Initialize(DWORD commandFlags, DWORD reserved)
{
    m_pDdeNode = this;
    m_pfnCallback = (PFNCALLBACK)DdeDispatch;
    // DDEML reads this value as well as writing it: 0 asks for a new instance, while an existing
    // id changes the filter flags of that instance. The copy keeps m_dwInstance unchanged if the
    // call fails.
    DWORD instance = m_dwInstance;
    UINT result = DdeInitializeA(&instance, m_pfnCallback, commandFlags, reserved);
    if (result == DMLERR_NO_ERROR)
        m_dwInstance = instance;
    else if (m_dwInstance == 0)
        m_pfnCallback = nullptr;
    return result;
}

int CDdeNode::Uninitialize()
{
    // The name has to go first, because unregistering it and freeing its handle both need the
    // instance.
    SetServiceName(nullptr);
    int result = 1;
    if (m_dwInstance != 0) {
        result = DdeUninitialize(m_dwInstance);
        m_dwInstance = 0;
    }
    m_pfnCallback = nullptr;
    // Another node may have been initialized since, and its pointer must stay. A second
    // Uninitialize finds nothing left to do and returns 1.
    if (m_pDdeNode == this)
        m_pDdeNode = nullptr;
    return result;
}

int CDdeNode::SetServiceName(const char* name)
{
    // The old name is given up before the new one is tried, so a failure below leaves the node
    // with no service name, and IsOwnService then refuses every connection.
    if (m_hszService != 0) {
        if (m_dwInstance != 0) {
            DdeNameService(m_dwInstance, m_hszService, 0, DNS_UNREGISTER);
            DdeFreeStringHandle(m_dwInstance, m_hszService);
        }
        m_hszService = 0;
    }
    if (name == nullptr)
        return 1;
    if (m_dwInstance == 0)
        return 0;
    m_hszService = CreateStringHandle(name);
    if (m_hszService == 0)
        return 0;
    if (DdeNameService(m_dwInstance, m_hszService, 0, DNS_REGISTER) == 0) {
        // Dropping the handle keeps the rule that a nonzero m_hszService is a registered name.
        DdeFreeStringHandle(m_dwInstance, m_hszService);
        m_hszService = 0;
        return 0;
    }
    return 1;
}

CString CDdeNode::GetServiceName() const
{
    // Zeroed, so that without a name the result is an empty string. A name longer than 127
    // characters is cut to fit the terminator.
    char buffer[128] = {};
    if (m_hszService != 0)
        QueryString(m_hszService, buffer, sizeof buffer);
    return CString(buffer);
}

CDdeLink* CDdeNode::FindLink(HCONV conversation)
{
    CDdeLink* link = nullptr;
    // Conversation 0 is never looked up; the callback passes it for transactions that belong to no
    // conversation.
    if (m_pDdeNode != nullptr && conversation != 0)
        m_pDdeNode->m_links.Lookup(conversation, link);
    return link;
}

CDdeTopic* CDdeNode::FindTopic(HSZ topic) const
{
    CDdeTopic* object = nullptr;
    // The map compares handle values, not text. That works because DDEML gives the same handle for
    // the same string within an instance.
    if (topic != 0)
        m_topics.Lookup(topic, object);
    return object;
}

int CDdeNode::EnableCallback(UINT command)
{
    return DdeEnableCallback(m_dwInstance, 0, command);
}

UINT CDdeNode::GetLastError() const
{
    return DdeGetLastError(m_dwInstance);
}

HSZ CDdeNode::CreateStringHandle(const char* text, int codePage) const
{
    // Returns 0 without an instance. Each handle returned holds one reference, which the caller
    // gives back with FreeStringHandle.
    return m_dwInstance != 0 ? DdeCreateStringHandleA(m_dwInstance, text, codePage) : 0;
}

int CDdeNode::FreeStringHandle(HSZ handle) const
{
    // A handle of 0 is ignored, so CDdeLink::Release can pass its members without checking them.
    return handle != 0 && m_dwInstance != 0 ? DdeFreeStringHandle(m_dwInstance, handle) : 0;
}

int CDdeNode::KeepStringHandle(HSZ handle) const
{
    // String handles given to a callback last only until it returns. CDdeLink::Create calls this
    // to hold its topic and service for the life of the conversation, and Release frees them.
    return handle != 0 && m_dwInstance != 0 ? DdeKeepStringHandle(m_dwInstance, handle) : 0;
}

DWORD CDdeNode::QueryString(HSZ handle, char* buffer, DWORD maximum, int codePage) const
{
    return m_dwInstance != 0 ? DdeQueryStringA(m_dwInstance, handle, buffer, maximum, codePage) : 0;
}

int CDdeNode::PostAdvise(HSZ topic, HSZ item) const
{
    return DdePostAdvise(m_dwInstance, topic, item);
}

HDDEDATA CDdeNode::NameService(HSZ name, HSZ reserved, UINT command) const
{
    return DdeNameService(m_dwInstance, name, reserved, command);
}

// ---------------------------------------------------------------------------------------

CDdeTopic::CDdeTopic() : m_hszTopic(0) {}

CDdeTopic::~CDdeTopic()
{
    // The map holds a plain pointer to this object, so the entry has to go before the object does.
    SetTopicName(nullptr);
}

int CDdeTopic::OnConnect(HSZ, HSZ, CONVCONTEXT*, int)
{
    // Refuses by default: a topic takes clients only if its class overrides this.
    return 0;
}

HDDEDATA CDdeTopic::OnWildConnect(UINT, HSZ, HSZ, CONVCONTEXT*, int)
{
    return 0;
}

void CDdeTopic::OnConnectConfirm(HCONV, HSZ, HSZ, int) {}

int CDdeTopic::SetTopicName(const char* name)
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    if (m_hszTopic != 0) {
        if (node != nullptr) {
            // The handle is the map's key, so the entry is removed before the handle is freed.
            node->RemoveTopic(m_hszTopic);
            node->FreeStringHandle(m_hszTopic);
        }
        m_hszTopic = 0;
    }
    if (name != nullptr && node != nullptr) {
        m_hszTopic = node->CreateStringHandle(name);
        // Only a nonzero handle is entered, since FindTopic never looks up 0. From here on,
        // connections to this topic name reach the object.
        if (m_hszTopic != 0)
            node->AddTopic(m_hszTopic, this);
    }
    return 1;
}

CString CDdeTopic::GetTopicName() const
{
    char buffer[128] = {};
    CDdeNode* node = CDdeNode::GetDdeNode();
    if (m_hszTopic != 0 && node != nullptr)
        node->QueryString(m_hszTopic, buffer, sizeof buffer);
    return CString(buffer);
}
