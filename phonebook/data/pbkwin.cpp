// The Windows half of VLPEXT32: the library's entry, the group label from its own string
// table, drawing of the list columns and the default phone book in the configuration store.
#include "phonebook.h"
#include "pbkio.h"
#include "pbkres.h"

#include <vlpcfg.h>

namespace {
HINSTANCE s_instance = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        s_instance = instance;
    return TRUE;
}

CString CPhoneGroupItem::GetGroupLabel()
{
    // Read from this library's own table: string 1 of the module that happens to be current
    // (the dialog library's, the program's) is another text.
    char label[32] = "";
    if (::LoadStringA(s_instance, IDS_GROUP_LABEL, label, sizeof label) <= 0)
        label[0] = '\0';
    return CString(label);
}

std::wstring CPhoneGroupItem::GetGroupLabelW()
{
    // The label's own characters: the ANSI code page of the machine may have none of them.
    const WCHAR* text = nullptr;
    const int length = ::LoadStringW(s_instance, IDS_GROUP_LABEL, (LPWSTR)&text, 0);
    return length > 0 && text != nullptr ? std::wstring(text, (size_t)(length > 31 ? 31 : length)) : std::wstring();
}

std::wstring CPhoneGroupItem::GetItemTextW(int)
{
    if (m_strName.IsEmpty())
        return std::wstring();
    std::wstring name((size_t)m_strName.GetLength(), L'\0');
    const int n = ::MultiByteToWideChar(CP_ACP, 0, m_strName, m_strName.GetLength(), &name[0], (int)name.size());
    name.resize(n > 0 ? (size_t)n : 0);
    return name + L"  " + GetGroupLabelW();
}

void CPhoneEntryItem::OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int column, int format)
{
    CRect cell(rect);
    DrawText(dc, offset, &cell, GetColumnText(column, format));
}

void CPhoneGroupItem::OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int column, int format)
{
    CRect cell(rect);
    if (column == 1)
        DrawText(dc, offset, &cell, GetGroupLabelW());
    else
        DrawText(dc, offset, &cell, GetColumnText(column, format));
}

int CPhoneFile::SetDefault()
{
    ::SetConfigString(CFGSTR_DEFAULT_PHONEBOOK, m_strPath, 0);
    return 1;
}

int CPhoneFile::OpenDefault()
{
    CString path = ::GetConfigString(CFGSTR_DEFAULT_PHONEBOOK, 0);
    return Open(path);
}

int PbkCompareSortTexts(const char* a, const char* b) { return ::lstrcmpA(a, b); }
