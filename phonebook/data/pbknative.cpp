// The native build's item contract and group label (no list controls and no resources here).
#include "phonebook.h"
#include "pbkio.h"

#include <string.h>

void CDataListItem::OnDrawItem(CDC*, const CPoint&, const CRect&, int, int) {}

// Both sort texts are made anew for each comparison and compared byte by byte.
int CDataListItem::OnSortItem(CDataListItem* other, int sortKey, int format)
{
    const CString mine = GetSortText(sortKey, format);
    const CString theirs = other->GetSortText(sortKey, format);
    const int result = strcmp(mine, theirs);
    // The comparison itself runs ascending; only its sign is turned for a descending list.
    return (sortKey & PBK_SORT_DESCENDING) ? -result : result;
}

CString CDataListItem::GetItemText(int) { return CString(); }

CString CDataListItem::GetSortText(int, int format) { return GetItemText(format); }

CString CPhoneGroupItem::GetGroupLabel() { return CString("（组）"); }

std::wstring CPhoneGroupItem::GetGroupLabelW() { return L"\uFF08\u7EC4\uFF09"; }

std::wstring CPhoneGroupItem::GetItemTextW(int)
{
    // A group without a name gives an empty text, not the label alone.
    if (m_strName.IsEmpty())
        return std::wstring();
    std::wstring text;
    // Each byte becomes one wide character; the cast through unsigned char keeps byte 0xE9 at
    // U+00E9 instead of a sign-extended value.
    for (const char* p = m_strName; *p != '\0'; ++p)
        text.push_back((wchar_t)(unsigned char)*p);
    return text + L"  " + GetGroupLabelW();
}

void CPhoneEntryItem::OnDrawItem(CDC*, const CPoint&, const CRect&, int, int) {}

void CPhoneGroupItem::OnDrawItem(CDC*, const CPoint&, const CRect&, int, int) {}

// CompareHeads in the record code relies on this being plain byte order.
int PbkCompareSortTexts(const char* a, const char* b) { return strcmp(a, b); }
