// CDdeData: a DDE data handle of the node's instance.
#include "cextdde.h"

#include <cstring>

// Zero stands for both no node and a node without an instance, and Create takes either as failure.
static DWORD NodeInstance()
{
    CDdeNode* node = CDdeNode::GetDdeNode();
    return node != nullptr ? node->GetInstID() : 0;
}

int CDdeData::Create(const void* source, DWORD length, DWORD offset, HSZ item, UINT format, UINT flags)
{
    // Whatever handle was held is freed first, so a failed Create leaves the object empty rather
    // than with its old data.
    Delete();
    DWORD instance = NodeInstance();
    if (instance == 0)
        return 0;
    m_hData = DdeCreateDataHandle(instance, (LPBYTE)source, length, offset, item, format, flags);
    return m_hData != 0;
}

int CDdeData::Create(const char* text, HSZ item, UINT format, UINT flags)
{
    if (text == nullptr)
        return 0;
    // The terminating NUL is counted as data: "close" makes a handle of 6 bytes.
    return Create(text, (DWORD)strlen(text) + 1, 0, item, format, flags);
}

int CDdeData::AddData(const void* source, DWORD length, DWORD offset)
{
    if (!IsDataHandle())
        return 0;
    HDDEDATA h = DdeAddData(m_hData, (LPBYTE)source, length, offset);
    if (h == 0)
        return 0;
    // DDEML may hand back a different handle, and the old one is then no longer valid. On failure
    // above, the old handle is kept.
    m_hData = h;
    return 1;
}

BYTE* CDdeData::AccessData(DWORD* size)
{
    if (!IsDataHandle()) {
        if (size != nullptr)
            *size = 0;
        return nullptr;
    }
    return DdeAccessData(m_hData, size);
}

int CDdeData::UnaccessData()
{
    return IsDataHandle() ? DdeUnaccessData(m_hData) : 0;
}

DWORD CDdeData::GetData(void* buffer, DWORD maximum, DWORD offset) const
{
    if (!IsDataHandle() || buffer == nullptr)
        return 0;
    return DdeGetData(m_hData, (LPBYTE)buffer, maximum, offset);
}

DWORD CDdeData::GetSize() const
{
    // With a null buffer DdeGetData copies nothing and returns the size of the data.
    return IsDataHandle() ? DdeGetData(m_hData, nullptr, 0, 0) : 0;
}

int CDdeData::Delete()
{
    int result = 0;
    if (IsDataHandle())
        result = DdeFreeDataHandle(m_hData);
    m_hData = 0;
    return result;
}

CDdeData::operator CString() const
{
    CString text;
    DWORD size = GetSize();
    if (size == 0)
        return text;
    // The handle's data need not hold a NUL at all: read no more than it has.
    char* buffer = text.GetBuffer((int)size);
    DWORD got = GetData(buffer, size, 0);
    // The length is bounded by the bytes copied: "abcde" stored without a NUL gives 5, while "ab"
    // with its NUL gives 2.
    text.ReleaseBuffer((int)strnlen(buffer, got));
    return text;
}

CDdeData& CDdeData::operator=(const char* text)
{
    // Create returns before its own Delete when the text is null, so this call is what empties the
    // object then.
    Delete();
    Create(text, 0, CF_TEXT, HDATA_APPOWNED);
    return *this;
}
