// An object layer over DDEML. One CDdeNode per process owns the DDEML instance, the
// registered service name, the topics by string handle and the conversations by handle;
// CDdeTopic objects name the topics a client may reach; CDdeLink objects are conversations,
// client side (connect, request, execute, poke, advise) or server side (virtual handlers);
// CDdeData wraps a data handle; CDdeExecServer is a topic with one server conversation that
// splits each execute string into a command and its arguments.
//
// Every string handle is made in DDEML's ANSI code page (CP_WINANSI). DDEML calls back on
// the thread that initialised the node, from its message loop; all objects live there.
#pragma once

#include "cextver.h"
#include <afx.h>
#include <afxcoll.h>
#include <windows.h>
#include <ddeml.h>

class CDdeTopic;
class CDdeLink;

// Topic string handle -> CDdeTopic*.
class CEXT_API CMapHszToPtr : public CMapPtrToPtr
{
public:
    CMapHszToPtr() : CMapPtrToPtr(10) {}
    int Lookup(HSZ key, CDdeTopic*& value) const;
    void SetAt(HSZ key, CDdeTopic* value) { CMapPtrToPtr::SetAt((void*)key, value); }
    int RemoveKey(HSZ key) { return CMapPtrToPtr::RemoveKey((void*)key); }
    void GetNextAssoc(POSITION& position, HSZ& key, CDdeTopic*& value) const;
    CDdeTopic*& operator[](HSZ key) { return (CDdeTopic*&)CMapPtrToPtr::operator[]((void*)key); }
};

// Conversation handle -> CDdeLink*.
class CEXT_API CMapConvToPtr : public CMapPtrToPtr
{
public:
    CMapConvToPtr() : CMapPtrToPtr(10) {}
    int Lookup(HCONV key, CDdeLink*& value) const;
    void SetAt(HCONV key, CDdeLink* value) { CMapPtrToPtr::SetAt((void*)key, value); }
    int RemoveKey(HCONV key) { return CMapPtrToPtr::RemoveKey((void*)key); }
    void GetNextAssoc(POSITION& position, HCONV& key, CDdeLink*& value) const;
    CDdeLink*& operator[](HCONV key) { return (CDdeLink*&)CMapPtrToPtr::operator[]((void*)key); }
};

// A DDE data handle. Values 0 and 1 are not handles (1 is a transaction's "true" result):
// every operation on them does nothing and returns 0.
class CEXT_API CDdeData
{
public:
    CDdeData(HDDEDATA handle = 0) : m_hData(handle) {}
    ~CDdeData() { Delete(); }

    // A handle of the node's instance holding length bytes of source at offset.
    int Create(const void* source, DWORD length, DWORD offset, HSZ item, UINT format, UINT flags);
    // The text with its terminator.
    int Create(const char* text, HSZ item, UINT format, UINT flags);
    int AddData(const void* source, DWORD length, DWORD offset);
    BYTE* AccessData(DWORD* size);
    int UnaccessData();
    // Copies at most maximum bytes from offset; the number of bytes copied.
    DWORD GetData(void* buffer, DWORD maximum, DWORD offset) const;
    DWORD GetSize() const;
    void Attach(HDDEDATA handle) { Delete(); m_hData = handle; }
    HDDEDATA Detach() { HDDEDATA h = m_hData; m_hData = 0; return h; }
    int IsDataHandle() const { return (ULONG_PTR)m_hData > 1; }
    // Frees a data handle; the member is 0 afterwards.
    int Delete();

    operator HDDEDATA() const { return m_hData; }
    operator int() const { return m_hData != 0; }
    // The data as text up to its first NUL, never past the end of the handle's data.
    operator CString() const;
    // A new CF_TEXT handle of the text, owned by the application (HDATA_APPOWNED).
    CDdeData& operator=(const char* text);

    HDDEDATA m_hData;

private:
    CDdeData(const CDdeData&) = delete;
    CDdeData& operator=(const CDdeData&) = delete;
};

class CEXT_API CDdeNode
{
public:
    CDdeNode();
    virtual void OnRegister(HSZ service, HSZ instanceService);
    virtual void OnUnregister(HSZ service, HSZ instanceService);
    // Passed to the topic named by the topic handle; an unknown topic, or a service that is
    // not this node's, is refused.
    virtual int OnConnect(HSZ topic, HSZ service, CONVCONTEXT* context, int sameInstance);
    virtual HDDEDATA OnWildConnect(UINT format, HSZ topic, HSZ service, CONVCONTEXT* context, int sameInstance);
    virtual void OnConnectConfirm(HCONV conversation, HSZ topic, HSZ service, int sameInstance);
    virtual ~CDdeNode();

    UINT Initialize(DWORD commandFlags, DWORD reserved = 0);
    int Uninitialize();
    int SetServiceName(const char* name);
    CString GetServiceName() const;

    static CDdeNode* GetDdeNode() { return m_pDdeNode; }
    static CDdeLink* FindLink(HCONV conversation);

    void AddLink(HCONV conversation, CDdeLink* link) { m_links.SetAt(conversation, link); }
    void RemoveLink(HCONV conversation) { m_links.RemoveKey(conversation); }
    CDdeTopic* FindTopic(HSZ topic) const;
    void AddTopic(HSZ topic, CDdeTopic* object) { m_topics.SetAt(topic, object); }
    void RemoveTopic(HSZ topic) { m_topics.RemoveKey(topic); }

    int EnableCallback(UINT command);
    UINT GetLastError() const;
    HSZ CreateStringHandle(const char* text, int codePage = CP_WINANSI) const;
    int FreeStringHandle(HSZ handle) const;
    int KeepStringHandle(HSZ handle) const;
    DWORD QueryString(HSZ handle, char* buffer, DWORD maximum, int codePage = CP_WINANSI) const;
    int PostAdvise(HSZ topic, HSZ item) const;
    HDDEDATA NameService(HSZ name, HSZ reserved, UINT command) const;
    DWORD GetInstID() const { return m_dwInstance; }

    static CDdeNode* m_pDdeNode;

protected:
    DWORD m_dwInstance;
    CMapHszToPtr m_topics;
    CMapConvToPtr m_links;
    PFNCALLBACK m_pfnCallback;
    HSZ m_hszService;

private:
    CDdeNode(const CDdeNode&) = delete;
    CDdeNode& operator=(const CDdeNode&) = delete;
};

class CEXT_API CDdeTopic
{
public:
    CDdeTopic();
    virtual int OnConnect(HSZ topic, HSZ service, CONVCONTEXT* context, int sameInstance);
    virtual HDDEDATA OnWildConnect(UINT format, HSZ topic, HSZ service, CONVCONTEXT* context, int sameInstance);
    virtual void OnConnectConfirm(HCONV conversation, HSZ topic, HSZ service, int sameInstance);
    virtual ~CDdeTopic();

    int SetTopicName(const char* name);
    CString GetTopicName() const;

protected:
    HSZ m_hszTopic;

private:
    CDdeTopic(const CDdeTopic&) = delete;
    CDdeTopic& operator=(const CDdeTopic&) = delete;
};

class CEXT_API CDdeLink
{
public:
    explicit CDdeLink(int autoDelete = 0);
    // The partner ended the conversation: the link lets go of it, and deletes itself when
    // it was made to.
    virtual void OnDisconnect(int sameInstance);
    virtual void OnXactComplete(HSZ topic, HSZ item, HDDEDATA data, DWORD transactionId, DWORD status);
    virtual HDDEDATA OnRequest(UINT format, HSZ topic, HSZ item);
    virtual HDDEDATA OnAdvReq(UINT format, HSZ topic, HSZ item, UINT count);
    virtual UINT OnAdvData(UINT format, HSZ topic, HSZ item, HDDEDATA data);
    virtual int OnAdvStart(UINT format, HSZ topic, HSZ item);
    virtual void OnAdvStop(HSZ topic, HSZ item);
    virtual UINT OnPoke(HSZ topic, HSZ item, HDDEDATA data);
    virtual UINT OnExecute(HSZ topic, HDDEDATA data);
    virtual ~CDdeLink();
    virtual int Disconnect();

    int Connect(const char* service, const char* topic, CONVCONTEXT* context = nullptr);
    void Create(HCONV conversation, HSZ topic, HSZ service, int unused = 0);
    int IsConnected() const { return m_hConv != 0; }
    HCONV GetConversation() const { return m_hConv; }

    HDDEDATA ClientTransaction(const void* data, DWORD length, HSZ item, UINT format, UINT type,
                               DWORD timeout, DWORD* result);
    HDDEDATA Request(const char* item, UINT format, DWORD timeout, DWORD* result = nullptr);
    int Execute(const char* command, DWORD timeout, DWORD* result = nullptr);
    int Poke(const char* item, const char* text, DWORD timeout, DWORD* result = nullptr);
    int AdvStart(const char* item, UINT transactionFlags, UINT format, DWORD timeout, DWORD* result = nullptr);
    void AdvStop(const char* item, DWORD timeout, DWORD* result = nullptr);

    int AbandonTransaction(DWORD transactionId);
    int PostAdvise(HSZ item);
    int EnableCallback(UINT command);
    UINT QueryConvInfo(DWORD transactionId, CONVINFO* info);
    int SetUserHandle(DWORD transactionId, DWORD_PTR value);

protected:
    // Lets go of the conversation: string handles freed, map entry removed, members cleared.
    void Release();
    void DispatchStrayAcks(DWORD timeout);

    HCONV m_hConv;
    HSZ m_hszTopic;
    HSZ m_hszService;
    int m_bAutoDelete;

private:
    CDdeLink(const CDdeLink&) = delete;
    CDdeLink& operator=(const CDdeLink&) = delete;
};

// A topic served by one conversation at a time. Each execute string "command(a,b,...)" is
// split into the command and its arguments, with nothing trimmed or unquoted, and handed to
// OnExecute(command, arguments).
class CEXT_API CDdeExecServer : public CDdeTopic, public CDdeLink
{
public:
    CDdeExecServer();
    ~CDdeExecServer() override;

    int OnConnect(HSZ topic, HSZ service, CONVCONTEXT* context, int sameInstance) override;
    void OnConnectConfirm(HCONV conversation, HSZ topic, HSZ service, int sameInstance) override;
    UINT OnExecute(HSZ topic, HDDEDATA data) override;
    virtual int OnExecute(const CString& command, const CStringArray& arguments);

    // The parse of one execute string, as OnExecute(topic, data) does it.
    static void ParseExecute(const CString& text, CString& command, CStringArray& arguments);
};
