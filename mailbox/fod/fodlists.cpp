// The file cabinet and the document list of the fax-on-demand page.
#include "fodlists.h"

#include "cextstr.h"
#include "fodpage.h"
#include "fodres.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

// Value names for the stored column widths, indexed by column number; the larger list has four
// columns, so a fifth needs a name here as well.
const char* const kWidthNames[] = {"00", "01", "02", "03"};
const int kDefaultWidth = 100;
enum { kCabinetColumns = 3, kListColumns = 4 };

CString Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CString PagesText(unsigned pages)
{
    CString s;
    if (pages == 1)
        s = Text(IDS_FOD_ONE_PAGE);
    else
        s.Format(Text(IDS_FOD_PAGES), (unsigned long)pages);
    return s;
}

// The width of a column as stored under the key.
int StoredWidth(const char* key, int column)
{
    return (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, kWidthNames[column], kDefaultWidth);
}

// Keeps the widths as the user saw them, in the details view only.
void SaveWidths(CStdListCtrl& list, const char* key, int count)
{
    // Other views leave the stored widths alone, so closing the page in an icon view keeps those
    // saved from the details view.
    if (list.GetView() != FOD_VIEW_DETAILS)
        return;
    for (int c = 0; c < count; ++c)
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, kWidthNames[c], (unsigned long)list.GetColumnWidth(c));
}

void EnableItem(CMenu* menu, UINT id, BOOL enable)
{
    menu->EnableMenuItem(id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

} // namespace

// ------------------------------------------------------------------ file cabinet

unsigned CFileCabinetItem::CountPageFiles(const char* path)
{
    // The file on the path itself is not counted. With base name OFFER, page files .001 and .002
    // present and .003 missing, the loop stops at the third probe and returns 2; a later .004 is
    // not seen.
    CPathString p(path);
    CString folder = p.GetDirectory(), base = p.GetBaseName(), format = Text(IDS_FOD_PAGE_FILE), page;
    unsigned pages = 0;
    while (pages < 999) {
        page.Format(format, (const char*)folder, (const char*)base, pages + 1);
        if (::GetFileAttributesA(page) == INVALID_FILE_ATTRIBUTES)
            break;
        ++pages;
    }
    return pages;
}

// The pages are counted once, here; page files added later do not change the row until a new item
// is built.
CFileCabinetItem::CFileCabinetItem(const char* path) : CStdSysFileListCtrlItem(path), m_nPages(CountPageFiles(path)) {}

// The pointer returned leads into m_strColumn, which the next call on the same item overwrites, so
// a caller has to use or copy the text first. Columns past the third give an empty text.
const char* CFileCabinetItem::GetColumnText(UINT column)
{
    switch (column) {
    case 0: m_strColumn = CPathString(m_strPath).GetBaseName(); break;
    case 1: m_strColumn = PagesText(m_nPages); break;
    case 2: m_strColumn = m_strType; break;
    default: m_strColumn.Empty(); break;
    }
    return m_strColumn;
}

BEGIN_MESSAGE_MAP(CFileCabinetListCtrl, CStdSysFileListCtrl)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CFileCabinetListCtrl::Initialize()
{
    CStdSysFileListCtrl::Initialize();
    static const UINT titles[kCabinetColumns] = {IDS_FOD_CAB_NAME, IDS_FOD_CAB_SIZE, IDS_FOD_CAB_TYPE};
    for (int c = 0; c < kCabinetColumns; ++c)
        AddColumn(Text(titles[c]), StoredWidth(FOD_KEY_CABINET_WIDTHS, c));
    CString folder = GetConfigString(CFGSTR_DOCUMENT_DIR, 0);
    // The folder is joined by plain concatenation below, for the pattern and for each found name,
    // so it has to end in a backslash.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "*.FAX", &found);
    if (search != INVALID_HANDLE_VALUE) {
        // The first match is already in found when the loop starts, hence the test at the end;
        // folders whose names end in .FAX are skipped.
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                CStdListCtrl::AddItem(new CFileCabinetItem(folder + found.cFileName));
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    SetCompareFunction(&CFileCabinetListCtrl::Compare);
    SetPopUpMenu(IDR_FOD_CABINET_POPUP);
    // Column 0 and the details view are the defaults; OnDestroy writes the same two values back.
    SetSortColumn((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, FOD_KEY_CABINET, "Sort", 0));
    SetView((long)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, FOD_KEY_CABINET, "View", FOD_VIEW_DETAILS));
    return TRUE;
}

// sortValue carries the column in its low word and the direction in its high word, where nonzero
// means ascending.
int CALLBACK CFileCabinetListCtrl::Compare(LPARAM item1, LPARAM item2, LPARAM sortValue)
{
    CFileCabinetItem* a = (CFileCabinetItem*)item1;
    CFileCabinetItem* b = (CFileCabinetItem*)item2;
    // A missing item sorts first in both directions, as this return comes before the sign is
    // turned.
    if (a == NULL || b == NULL)
        return a == b ? 0 : (a == NULL ? -1 : 1);
    int result;
    // Page counts are compared as numbers: as texts, 10 would come before 2.
    if (LOWORD((DWORD)sortValue) == 1)
        result = a->GetPageCount() < b->GetPageCount() ? -1 : a->GetPageCount() > b->GetPageCount() ? 1 : 0;
    else
        result = CStdListCtrl::CompareCallback(item1, item2, StdListSortValue(LOWORD((DWORD)sortValue), TRUE));
    // The shared callback above is asked with TRUE whatever the direction, which is applied once,
    // here: a result of -1 stays -1 ascending and becomes 1 descending.
    return HIWORD((DWORD)sortValue) != 0 ? result : -result;
}

BOOL CFileCabinetListCtrl::PreProcessPopUpMenu(CMenu* menu)
{
    int selected = SelectedCount();
    menu->SetDefaultItem(ID_FOD_VIEW_FAX);
    EnableItem(menu, ID_FOD_VIEW_FAX, selected == 1);
    EnableItem(menu, ID_FOD_ADD_TO_LIST, selected > 0);
    UINT view;
    switch (GetView()) {
    case FOD_VIEW_LARGE_ICONS: view = ID_FOD_VIEW_LARGE_ICONS; break;
    case FOD_VIEW_SMALL_ICONS: view = ID_FOD_VIEW_SMALL_ICONS; break;
    case FOD_VIEW_LIST: view = ID_FOD_VIEW_LIST; break;
    default: view = ID_FOD_VIEW_DETAILS; break;
    }
    menu->CheckMenuRadioItem(ID_FOD_VIEW_LARGE_ICONS, ID_FOD_VIEW_DETAILS, view, MF_BYCOMMAND);
    // The command ids follow the column order, so column 1 checks ID_FOD_SORT_NAME + 1. A column
    // number outside the cabinet's three leaves the marks as they are.
    if (m_nSortColumn >= 0 && m_nSortColumn < kCabinetColumns)
        menu->CheckMenuRadioItem(ID_FOD_SORT_NAME, ID_FOD_SORT_TYPE, ID_FOD_SORT_NAME + m_nSortColumn, MF_BYCOMMAND);
    // The direction in force is checked and grayed, so only the change to the other one can be
    // chosen.
    UINT inForce = m_bSortAscending ? ID_FOD_SORT_ASCENDING : ID_FOD_SORT_DESCENDING;
    UINT other = m_bSortAscending ? ID_FOD_SORT_DESCENDING : ID_FOD_SORT_ASCENDING;
    menu->CheckMenuItem(inForce, MF_BYCOMMAND | MF_CHECKED);
    menu->EnableMenuItem(inForce, MF_BYCOMMAND | MF_GRAYED);
    menu->CheckMenuItem(other, MF_BYCOMMAND | MF_UNCHECKED);
    menu->EnableMenuItem(other, MF_BYCOMMAND | MF_ENABLED);
    return TRUE;
}

// The window still exists while WM_DESTROY is handled, so view and widths are read before the base
// class gets the message. A negative sort column is stored as 0.
void CFileCabinetListCtrl::OnDestroy()
{
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, FOD_KEY_CABINET, "Sort", (unsigned long)(m_nSortColumn < 0 ? 0 : m_nSortColumn));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, FOD_KEY_CABINET, "View", (unsigned long)GetView());
    SaveWidths(*this, FOD_KEY_CABINET_WIDTHS, kCabinetColumns);
    CStdSysFileListCtrl::OnDestroy();
}

// ------------------------------------------------------------------ document list

CFaxOnDemandRow::CFaxOnDemandRow(CFaxOnDemandItem* document) : m_pDocument(document) {}

const char* CFaxOnDemandRow::GetColumnText(UINT column)
{
    return m_pDocument->GetColumnText(column);
}

int CFaxOnDemandRow::GetImageIndex()
{
    return m_pDocument->GetImageIndex();
}

BEGIN_MESSAGE_MAP(CFaxOnDemandListCtrl, CStdSysFileListCtrl)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CFaxOnDemandListCtrl::Initialize()
{
    CStdSysFileListCtrl::Initialize();
    static const UINT titles[kListColumns] = {IDS_FOD_COL_NAME, IDS_FOD_COL_SIZE, IDS_FOD_COL_NUMBER,
                                              IDS_FOD_COL_SEND_AS};
    for (int c = 0; c < kListColumns; ++c)
        AddColumn(Text(titles[c]), StoredWidth(FOD_KEY_LIST_WIDTHS, c));
    SetCompareFunction(&CFaxOnDemandListCtrl::Compare);
    m_nSortColumn = 2;
    SetPopUpMenu(IDR_FOD_LIST_POPUP);
    return TRUE;
}

// AddItem's outcome is read from the row count. When it has not grown, the row object is deleted
// here and FALSE returned; the document stays with the caller, who must then drop it.
BOOL CFaxOnDemandListCtrl::AddDocument(CFaxOnDemandItem* document)
{
    CFaxOnDemandRow* row = new CFaxOnDemandRow(document);
    const int before = GetItemCount();
    CStdListCtrl::AddItem(row);
    if (GetItemCount() == before) {
        delete row;
        return FALSE;
    }
    return TRUE;
}

CFaxOnDemandItem* CFaxOnDemandListCtrl::GetDocument(int row)
{
    CFaxOnDemandRow* item = (CFaxOnDemandRow*)GetListItem(row);
    return item ? item->GetDocument() : NULL;
}

void CFaxOnDemandListCtrl::Refresh(int row)
{
    CFaxOnDemandItem* document = GetDocument(row);
    if (document == NULL)
        return;
    for (int c = 0; c < kListColumns; ++c)
        SetItemText(row, c, document->GetColumnText((UINT)c));
}

void CFaxOnDemandListCtrl::SortByNumber()
{
    m_nSortColumn = 2;
    m_bSortAscending = TRUE;
    Sort();
}

// The sort value is ignored altogether, so this callback gives ascending order whatever direction
// is asked for.
int CALLBACK CFaxOnDemandListCtrl::Compare(LPARAM item1, LPARAM item2, LPARAM)
{
    // Entries compare by document number, whatever column was clicked.
    CFaxOnDemandRow* a = (CFaxOnDemandRow*)item1;
    CFaxOnDemandRow* b = (CFaxOnDemandRow*)item2;
    if (a == NULL || b == NULL)
        return a == b ? 0 : (a == NULL ? -1 : 1);
    // Compared rather than subtracted: the numbers are unsigned, and 1 - 2 would wrap to a large
    // value.
    uint32_t x = a->GetDocument()->m_nNumber, y = b->GetDocument()->m_nNumber;
    return x < y ? -1 : x > y ? 1 : 0;
}

BOOL CFaxOnDemandListCtrl::PreProcessPopUpMenu(CMenu* menu)
{
    BOOL one = IsOneSelected();
    menu->SetDefaultItem(ID_FOD_OPEN);
    EnableItem(menu, ID_FOD_REMOVE, IsAnySelected());
    EnableItem(menu, ID_FOD_PROPERTIES, one);
    EnableItem(menu, ID_FOD_OPTIONS, one);
    EnableItem(menu, ID_FOD_OPEN, one);
    return TRUE;
}

void CFaxOnDemandListCtrl::OnDestroy()
{
    SaveWidths(*this, FOD_KEY_LIST_WIDTHS, kListColumns);
    CStdSysFileListCtrl::OnDestroy();
}
