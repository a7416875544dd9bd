// The phone-book dialog's five-column list.
#include "pblist.h"

#include "resource.h"
#include "vlpcfg.h"

namespace {

// Title strings by field identifier.
int g_titleIDs[CPhoneBookList::columnCount] = {IDS_COL_NAME, IDS_COL_COMPANY, IDS_COL_VOICE,
                                               IDS_COL_FAX, IDS_COL_COMMENTS};
// Widths in twentieths of the list font's average character width.
const int kDefaultWidths[CPhoneBookList::columnCount] = {464, 444, 396, 348, 772};

// Names the registry value of a column's width with two digits: column 0 gives "00", column 4
// gives "04". CreateList and OnDestroy must both use it, or stored widths would not be found
// again.
CString WidthName(int i)
{
    CString name;
    name.Format("%02i", i);
    return name;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPhoneBookList, CExtListBox)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPhoneBookList::CPhoneBookList() : m_Title(g_titleIDs, columnCount) {}

BOOL CPhoneBookList::CreateList(CWnd* parent, const RECT& rect, UINT id)
{
    // Style bit 0x1 reaches the inner list box as LBS_NOTIFY; extended selection lets the
    // user pick several rows (Shift, Ctrl, Select All).
    if (!Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL, rect, parent,
                id, WS_EX_CLIENTEDGE))
        return FALSE;
    SetRedraw(FALSE);
    SetTitleItem(&m_Title);
    int fields[columnCount] = {0, 1, 2, 3, 4};
    SetFieldOrder(fields, columnCount);
    int widths[columnCount];
    for (int i = 0; i < columnCount; ++i)
        widths[i] = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, PBUI_KEY_WIDTHS, WidthName(i),
                                                (unsigned long)kDefaultWidths[i]);
    SetFieldWidths(widths, columnCount);
    SetDisplay((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, PBUI_KEY_LIST, "TextFormat", 0));
    SetSortWord((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, PBUI_KEY_LIST, "Sort", 0));
    SetRedraw(TRUE);
    return TRUE;
}

// A column's sort key is not its index: voice (column 2) has key 4 and fax (column 3) key 3. The
// name column sorts by key 1 with last names first, otherwise by key 0.
void CPhoneBookList::SetDisplay(int textFormat)
{
    SetTextFormat(textFormat);
    int keys[columnCount] = {(textFormat & PBK_FORMAT_LAST_NAME_FIRST) ? 1 : 0, 2, 4, 3, 5};
    SetColumnSortOrder(keys, columnCount);
}

// With no sort order set, the word is 0: key 0, ascending.
int CPhoneBookList::GetSortWord()
{
    int key = 0;
    return GetSortOrder(&key, 1) > 0 ? key : 0;
}

// Drops anything above the low 16 bits, so a stored 0x18002 would become 0x8002, descending by key
// 2.
void CPhoneBookList::SetSortWord(int word)
{
    int key = word & 0xFFFF;
    SetSortOrder(&key, 1);
}

void CPhoneBookList::StoreSortAndFormat()
{
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, PBUI_KEY_LIST, "Sort", (unsigned long)GetSortWord());
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, PBUI_KEY_LIST, "TextFormat",
                           (unsigned long)GetTextFormat());
}

// A count of zero or an error gives an empty vector; the second resize cuts it to the rows really
// delivered.
std::vector<int> CPhoneBookList::GetSelection()
{
    std::vector<int> rows;
    int count = GetSelCount();
    if (count > 0) {
        rows.resize((size_t)count);
        int got = GetSelItems(count, rows.data());
        rows.resize(got > 0 ? (size_t)got : 0);
    }
    return rows;
}

// Index -1 in SetSel addresses all rows and clears them. The caret moves along so that keyboard
// selection continues from the chosen row.
void CPhoneBookList::SelectOnly(int index)
{
    GetListBox().SetSel(-1, FALSE);
    if (index >= 0) {
        SelectItem(index, TRUE);
        GetListBox().SetCaretIndex(index, FALSE);
    }
}

// The widths, sort word and format are read from the list and stored before the base class handles
// its destruction.
void CPhoneBookList::OnDestroy()
{
    int widths[columnCount];
    int n = GetFieldWidths(widths, columnCount);
    for (int i = 0; i < n && i < columnCount; ++i)
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, PBUI_KEY_WIDTHS, WidthName(i), (unsigned long)widths[i]);
    StoreSortAndFormat();
    CExtListBox::OnDestroy();
}
