// The mailbox manager's list.
#include "mbxlist.h"

#include <vector>

#include "mbxlib.h"
#include "mbxstore.h"
#include "resource.h"
#include "vlpcfg.h"

namespace {

// Fills the list from the store and keeps in each row's item a copy of the mailbox's type and
// name, so a change in the store shows only after AddMailboxItem or RefreshItem reads it.
// Initialize sets up images, pop-up menu and columns before the rows, then installs the comparison
// and the saved sort column. The command flags are a snapshot of the selection, so
// UpdateCommandStates has to run before they are read. Column widths are loaded at the start and
// written back when the window is destroyed.
const int kDefaultWidth = 100;
const char* const kWidthNames[MBX_COLUMNS] = {"00", "01", "02"};

// Icons of the image lists, in image order.
const UINT kIcons[] = {IDI_MAILBOX_DEFAULT, IDI_MAILBOX_VOICEFAX, IDI_MAILBOX_FAXONDEMAND,
                       IDI_MAILBOX_DATA};

// Voice/fax and default mailboxes first, then fax-on-demand, then data.
int TypeRank(int type)
{
    // A type that could not be read (0) also takes the default branch and ranks with voice/fax.
    switch (type) {
    case MAILBOX_TYPE_FAX_ON_DEMAND: return 1;
    case MAILBOX_TYPE_DATA: return 2;
    default: return 0;
    }
}

// The sub-menu of menu that holds the command id, or NULL.
CMenu* SubMenuWith(CMenu* menu, UINT id)
{
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CMenu* sub = menu->GetSubMenu((int)i);
        // GetMenuState gives -1 for an id the menu does not hold, so any other value, even 0 for a
        // plain enabled item, means found.
        if (sub != NULL && sub->GetMenuState(id, MF_BYCOMMAND) != (UINT)-1)
            return sub;
    }
    return NULL;
}

void EnableItem(CMenu* menu, UINT id, BOOL enable)
{
    menu->EnableMenuItem(id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

// ---- Item ---------------------------------------------------------------------------------

CManageMailboxItem::CManageMailboxItem(uint32_t number, int type, const CString& name)
    : m_number(number), m_type(type), m_name(name)
{
    m_nImageIndex = ImageOfType(type);
}

void CManageMailboxItem::Set(int type, const CString& name)
{
    m_type = type;
    m_name = name;
    m_nImageIndex = ImageOfType(type);
}

// The results are positions in kIcons, so that array and the MBX_IMAGE values must keep the same
// order.
int CManageMailboxItem::ImageOfType(int type)
{
    switch (type) {
    case MAILBOX_TYPE_DEFAULT: return MBX_IMAGE_DEFAULT;
    case MAILBOX_TYPE_FAX_ON_DEMAND: return MBX_IMAGE_FAXONDEMAND;
    case MAILBOX_TYPE_DATA: return MBX_IMAGE_DATA;
    default: return MBX_IMAGE_VOICEFAX;
    }
}

const char* CManageMailboxItem::GetColumnText(UINT column)
{
    // One buffer for every item: the text need only last until the next call.
    static CString text;
    switch (column) {
    case MBX_COLUMN_NAME:
        text = m_name;
        break;
    case MBX_COLUMN_NUMBER:
        text.Format("%lu", (unsigned long)m_number);
        break;
    case MBX_COLUMN_TYPE:
        // The default mailbox (4) and an unread type (0) both show the voice/fax text; only the
        // icon tells the default one apart.
        text = MbxLoadText(m_type == MAILBOX_TYPE_FAX_ON_DEMAND ? IDS_TYPE_FAXONDEMAND
                    : m_type == MAILBOX_TYPE_DATA       ? IDS_TYPE_DATA
                                                        : IDS_TYPE_VOICEFAX);
        break;
    default:
        text.Empty();
        break;
    }
    return text;
}

// ---- List ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CManageMailboxList, CStdListCtrl)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CManageMailboxList::CManageMailboxList(CMailboxStore& store)
    : m_store(store), m_bOneSelected(FALSE), m_bCanRemove(FALSE), m_bCanSetDefault(FALSE)
{
}

BOOL CManageMailboxList::Initialize()
{
    // The same icon resources at both sizes.
    HINSTANCE module = MbxResourceModule();
    // Index 0 is the large list and 1 the small one, the values of LVSIL_NORMAL and LVSIL_SMALL.
    const int sizes[2] = {32, 16};
    for (int which = 0; which < 2; ++which) {
        HICON icons[4];
        for (int i = 0; i < 4; ++i)
            icons[i] = (HICON)::LoadImageA(module, MAKEINTRESOURCE(kIcons[i]), IMAGE_ICON,
                                           sizes[which], sizes[which], LR_DEFAULTCOLOR);
        SetImageList(which, icons, 4);
        // LoadImage without LR_SHARED makes icons the caller must destroy; a failed load leaves
        // NULL, which is skipped.
        for (HICON icon : icons)
            if (icon != NULL)
                ::DestroyIcon(icon);
    }
    SetPopUpMenu(IDR_MAILBOX_POPUP);

    const UINT headings[MBX_COLUMNS] = {IDS_COLUMN_NAME, IDS_COLUMN_NUMBER, IDS_COLUMN_TYPE};
    for (int c = 0; c < MBX_COLUMNS; ++c) {
        int width = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_WIDTHS,
                                                kWidthNames[c], kDefaultWidth);
        AddColumn(MbxLoadText(headings[c]), width);
    }

    int count = m_store.GetCount();
    if (count > 0) {
        // The zero fill matters: a slot GetNumbers leaves unfilled stays 0 and is skipped below,
        // so 3 numbers for a count of 4 add 3 rows.
        std::vector<uint32_t> numbers((size_t)count, 0);
        m_store.GetNumbers(numbers.data(), count);
        for (uint32_t number : numbers)
            if (number != 0)
                AddMailboxItem(number);
    }
    UpdateCommandStates();
    SetCompareFunction(CompareMailboxItems);
    SetSortColumn((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_LIST, "Sort",
                                               MBX_COLUMN_NUMBER));
    return TRUE;
}

BOOL CManageMailboxList::AddMailboxItem(uint32_t number)
{
    int type = m_store.GetType(number);
    CManageMailboxItem* item = new CManageMailboxItem(number, type, m_store.GetName(number));
    BOOL added = AddItem(item);
    // The new row may land anywhere after this, so a caller that needs its index must ask
    // FindMailbox.
    SortNow();
    return added;
}

// The list is not sorted here, so a row whose new name or type belongs elsewhere waits for the
// next sort.
void CManageMailboxList::RefreshItem(int index)
{
    CManageMailboxItem* item = GetMailboxItem(index);
    if (item == NULL)
        return;
    item->Set(m_store.GetType(item->GetNumber()), m_store.GetName(item->GetNumber()));
    LVITEM row = {};
    row.mask = LVIF_IMAGE;
    row.iItem = index;
    row.iImage = item->GetImageIndex();
    CListCtrl::SetItem(&row);
    row.lParam = (LPARAM)item;
    SetItem(&row);
}

int CManageMailboxList::FindMailbox(uint32_t number)
{
    for (int i = 0; i < GetItemCount(); ++i) {
        CManageMailboxItem* item = GetMailboxItem(i);
        if (item != NULL && item->GetNumber() == number)
            return i;
    }
    return -1;
}

void CManageMailboxList::UpdateCommandStates()
{
    int selected = 0;
    BOOL defaultSelected = FALSE;
    CManageMailboxItem* only = NULL;
    // The pointer only ends as the last selected item, so it is meaningful just when the count is
    // 1.
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) {
        CManageMailboxItem* item = GetMailboxItem(i);
        ++selected;
        only = item;
        if (item != NULL && item->GetType() == MAILBOX_TYPE_DEFAULT)
            defaultSelected = TRUE;
    }
    // Three rows with the default among them leave all three flags FALSE. One plain voice/fax row
    // (type 1) makes all three TRUE. One fax-on-demand or data row can be opened and removed but
    // not made the default.
    m_bOneSelected = selected == 1;
    m_bCanRemove = selected >= 1 && !defaultSelected;
    m_bCanSetDefault = selected == 1 && only != NULL && only->GetType() == MAILBOX_TYPE_VOICE;
}

void CManageMailboxList::SortNow()
{
    if (m_pfnCompare != NULL && m_nSortColumn >= 0)
        SortItems(m_pfnCompare, (DWORD_PTR)StdListSortValue(m_nSortColumn, m_bSortAscending));
}

// sortValue carries the column in its low word and the direction in its high word, nonzero for
// ascending.
int CALLBACK CManageMailboxList::CompareMailboxItems(LPARAM item1, LPARAM item2, LPARAM sortValue)
{
    const CManageMailboxItem* a = (const CManageMailboxItem*)item1;
    const CManageMailboxItem* b = (const CManageMailboxItem*)item2;
    if (a == NULL || b == NULL)
        return 0;
    int result = 0;
    switch (LOWORD(sortValue)) {
    case MBX_COLUMN_NAME:
        result = lstrcmpiA(a->GetName(), b->GetName());
        break;
    case MBX_COLUMN_NUMBER:
        // Compared rather than subtracted: the numbers are unsigned 32-bit, and 3000000000 - 1
        // would not fit a positive int.
        result = a->GetNumber() < b->GetNumber() ? -1 : a->GetNumber() > b->GetNumber() ? 1 : 0;
        break;
    case MBX_COLUMN_TYPE:
        result = TypeRank(a->GetType()) - TypeRank(b->GetType());
        break;
    default:
        break;
    }
    // Numbers 12 and 7 give 1 ascending and -1 descending; equal keys give 0 either way.
    return HIWORD(sortValue) != 0 ? result : -result;
}

BOOL CManageMailboxList::PreProcessPopUpMenu(CMenu* menu)
{
    UpdateCommandStates();
    menu->SetDefaultItem(ID_MBX_PROPERTIES);
    EnableItem(menu, ID_MBX_PROPERTIES, m_bOneSelected);
    EnableItem(menu, ID_MBX_REMOVE, m_bCanRemove);
    EnableItem(menu, ID_MBX_SET_DEFAULT, m_bCanSetDefault);

    if (CMenu* views = SubMenuWith(menu, ID_MBX_VIEW_LARGE_ICONS)) {
        UINT current;
        switch (GetView()) {
        case MBX_VIEW_LARGE_ICONS: current = ID_MBX_VIEW_LARGE_ICONS; break;
        case MBX_VIEW_SMALL_ICONS: current = ID_MBX_VIEW_SMALL_ICONS; break;
        case MBX_VIEW_LIST: current = ID_MBX_VIEW_LIST; break;
        default: current = ID_MBX_VIEW_DETAILS; break;
        }
        views->CheckMenuRadioItem(ID_MBX_VIEW_LARGE_ICONS, ID_MBX_VIEW_DETAILS, current, MF_BYCOMMAND);
    }
    if (CMenu* order = SubMenuWith(menu, ID_MBX_SORT_NAME)) {
        const UINT columns[MBX_COLUMNS] = {ID_MBX_SORT_NAME, ID_MBX_SORT_NUMBER, ID_MBX_SORT_TYPE};
        // m_nSortColumn can come from the stored configuration, so it is checked before it indexes
        // the array; out of range, no column is marked.
        if (m_nSortColumn >= 0 && m_nSortColumn < MBX_COLUMNS)
            order->CheckMenuRadioItem(ID_MBX_SORT_NAME, ID_MBX_SORT_TYPE, columns[m_nSortColumn],
                                      MF_BYCOMMAND);
        // The direction in force is ticked and greyed, leaving only the opposite one to choose;
        // both are set each time so that neither keeps an earlier state.
        UINT inForce = m_bSortAscending ? ID_MBX_SORT_ASCENDING : ID_MBX_SORT_DESCENDING;
        UINT other = m_bSortAscending ? ID_MBX_SORT_DESCENDING : ID_MBX_SORT_ASCENDING;
        order->CheckMenuItem(inForce, MF_BYCOMMAND | MF_CHECKED);
        order->EnableMenuItem(inForce, MF_BYCOMMAND | MF_GRAYED);
        order->CheckMenuItem(other, MF_BYCOMMAND | MF_UNCHECKED);
        order->EnableMenuItem(other, MF_BYCOMMAND | MF_ENABLED);
    }
    return TRUE;
}

void CManageMailboxList::OnDestroy()
{
    // Widths are kept only as the user saw them in the details view.
    if (GetView() == MBX_VIEW_DETAILS)
        for (int c = 0; c < MBX_COLUMNS && c < m_nColumns; ++c)
            SetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_WIDTHS, kWidthNames[c],
                                   (unsigned long)GetColumnWidth(c));
    // The base handler runs last, once the widths have been read from the columns.
    CStdListCtrl::OnDestroy();
}
