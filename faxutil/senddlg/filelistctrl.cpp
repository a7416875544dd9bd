/*
 * Fills and runs a list view whose rows stand for attachments or recipients, each row keeping a
 * pointer to its item as row data. Create must come first: it binds the object to the dialog's
 * control and sets up the image lists and the column count that the later row calls rely on.
 * Attachment rows are built from the stored folder and file name, so both are set before each
 * AddAttachment, while recipient rows read their texts back from the item. Menu commands and
 * dropped files do not end here but go to the owner window.
 */
#include "filelistctrl.h"

#include <shellapi.h>

#include "attach.h"
#include "recipients.h"
#include "senddlgres.h"
#include "shellstate.h"

BEGIN_MESSAGE_MAP(CFileListCtrl, CListCtrl)
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

CFileListCtrl::CFileListCtrl()
    : m_nRow(0), m_nColumns(0), m_nPopup(0), m_bMenu(0), m_pMenuOwner(nullptr)
{
}

CFileListCtrl::~CFileListCtrl() = default;

BOOL CFileListCtrl::Create(UINT id, CWnd* parent, int columns, const UINT* titles)
{
    // A missing control ends the call before image lists or columns are touched.
    if (!SubclassDlgItem(id, parent))
        return FALSE;
    // AddIcon fills both lists in step, so one image index serves the large and the small view.
    m_LargeImages.Create(32, 32, ILC_MASK | ILC_COLOR24, 100, 4);
    m_SmallImages.Create(16, 16, ILC_MASK | ILC_COLOR24, 100, 4);
    SetImageList(&m_LargeImages, LVSIL_NORMAL);
    SetImageList(&m_SmallImages, LVSIL_SMALL);
    // Clicking a header does not sort the list.
    ModifyStyle(0, LVS_NOSORTHEADER);
    m_nColumns = columns;
    CRect rc;
    GetClientRect(&rc);
    for (int i = 0; i < columns; ++i) {
        CString title = UtilLoadString(titles[i]).Left(100);
        // The division drops the remainder: three columns in a client area 400 pixels wide get 133
        // each, and one pixel stays free.
        InsertColumn(i, title, LVCFMT_LEFT, columns ? rc.Width() / columns : 50, i);
    }
    m_nRow = GetItemCount();
    return TRUE;
}

CString CFileListCtrl::PagesText(int pages)
{
    CString s;
    s.Format(UtilLoadString(pages <= 1 ? IDS_SD_ONE_PAGE : IDS_SD_PAGES), pages);
    return s;
}

namespace {

// The big icon stands in for a missing small one, which keeps the indexes of the two lists equal.
// The image lists take copies, so the caller still owns the icons.
int AddIcon(CImageList& large, CImageList& small, HICON big, HICON little)
{
    int index = large.Add(big);
    small.Add(little ? little : big);
    return index;
}

// Gives the extension with its dot, or an empty string. A dot before the last backslash belongs to
// a folder: in "C:\my.docs\letter" the dot is at 5 and the backslash at 10, so there is no
// extension.
CString LowerExtension(const CString& path)
{
    int dot = path.ReverseFind('.');
    int slash = path.ReverseFind('\\');
    if (dot < 0 || dot < slash)
        return CString();
    CString ext = path.Mid(dot);
    ext.MakeLower();
    return ext;
}

}  // namespace

// The row stores the item pointer itself, so the item must outlive the row. Returns -1 when the
// row cannot be inserted.
int CFileListCtrl::AddAttachment(CAttachmentItem* item, BOOL withIcon)
{
    CString path;
    BOOL exists = FALSE;
    SHFILEINFOA info = {};
    if (!m_strFolder.IsEmpty() && !m_strFileName.IsEmpty()) {
        path = m_strFolder;
        if (path.Right(1) != "\\")
            path += "\\";
        path += m_strFileName;
        DWORD attributes = GetFileAttributesA(path);
        // A folder of that name does not count as the file; the item then keeps its path and gets
        // the texts for a missing file.
        exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (exists) {
            SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_DISPLAYNAME);
            item->SetPath(path);
        }
    }
    int image = -1;
    if (withIcon) {
        if (item->IsPrintedDocument()) {
            HICON icon = (HICON)LoadImageA(UtilInstance(), MAKEINTRESOURCEA(IDI_PRINT_JOB), IMAGE_ICON, 32, 32, 0);
            HICON small = (HICON)LoadImageA(UtilInstance(), MAKEINTRESOURCEA(IDI_PRINT_JOB), IMAGE_ICON, 16, 16, 0);
            image = AddIcon(m_LargeImages, m_SmallImages, icon, small);
        } else {
            SHFILEINFOA big = {}, little = {};
            if (exists) {
                SHGetFileInfoA(path, 0, &big, sizeof big, SHGFI_ICON | SHGFI_LARGEICON);
                SHGetFileInfoA(path, 0, &little, sizeof little, SHGFI_ICON | SHGFI_SMALLICON);
            }
            if (big.hIcon) {
                image = AddIcon(m_LargeImages, m_SmallImages, big.hIcon, little.hIcon);
                // The shell hands these icons over to the caller, and the lists already have their
                // copies.
                DestroyIcon(big.hIcon);
                if (little.hIcon)
                    DestroyIcon(little.hIcon);
            } else {
                // LoadIcon returns a shared system icon, which must not be destroyed.
                image = AddIcon(m_LargeImages, m_SmallImages, LoadIcon(NULL, IDI_APPLICATION), NULL);
            }
        }
    }
    CString name, size, type, sendAs;
    CString ext = LowerExtension(exists ? path : item->GetPath());
    if (exists) {
        name = m_strFileName;
        int dot = name.ReverseFind('.');
        // A dot in first place is not an extension, so ".profile" keeps its whole name.
        if (dot > 0)
            name = name.Left(dot);
        if (ext == ".fax") {
            size = PagesText(item->GetPageCount());
        } else {
            WIN32_FILE_ATTRIBUTE_DATA data = {};
            GetFileAttributesExA(path, GetFileExInfoStandard, &data);
            // The high half counts units of 4 GB: high 1 and low 0 give 4294967296 bytes, shown as
            // 4194304 KB. The division rounds down, so 2047 bytes show as 1, and the minimum below
            // makes an empty file 1 as well.
            ULONGLONG bytes = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
            ULONGLONG kb = bytes / 1024;
            if (kb < 1)
                kb = 1;
            size.Format(UtilLoadString(IDS_SD_KILOBYTES), (int)kb);
        }
        type = info.szTypeName;
    } else {
        name = item->GetItemText(0);
        if (item->GetPageCount() > 0)
            size = PagesText(item->GetPageCount());
        type = UtilLoadString(item->IsPrintedDocument() ? IDS_SD_PRINT_JOB : IDS_SD_NO_FILE);
    }
    // An existing file of another type leaves this column empty; SetSendAs can fill it later.
    if (ext == ".fax" || !exists)
        sendAs = UtilLoadString(IDS_SD_FACSIMILE);
    else if (ext == ".bft")
        sendAs = UtilLoadString(IDS_SD_DATA_FILE);
    int row = GetItemCount();
    LVITEMA lv = {};
    lv.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
    lv.iItem = row;
    lv.pszText = (LPSTR)(LPCSTR)name;
    lv.iImage = image;
    lv.lParam = (LPARAM)item;
    // The index that comes back is used for the other columns, because a list with a sorting style
    // may put the row elsewhere.
    row = InsertItem(&lv);
    if (row < 0)
        return -1;
    SetItemText(row, 1, size);
    SetItemText(row, 2, type);
    SetItemText(row, 3, sendAs);
    if (m_nColumns > 4)
        SetItemText(row, 4, m_strFolder);
    m_nRow = GetItemCount();
    return row;
}

void CFileListCtrl::SetSendAs(int row, const CAttachmentItem* item)
{
    SetItemText(row, 3, UtilLoadString(item->GetKind() == CAttachmentItem::kindData ? IDS_SD_DATA_FILE : IDS_SD_FACSIMILE));
}

int CFileListCtrl::AddRecipient(CRecipientItem* item, BOOL withIcon, int index)
{
    int image = -1;
    if (withIcon) {
        HICON icon = (HICON)LoadImageA(UtilInstance(), MAKEINTRESOURCEA(IDI_RECIPIENT), IMAGE_ICON, 32, 32, 0);
        HICON small = (HICON)LoadImageA(UtilInstance(), MAKEINTRESOURCEA(IDI_RECIPIENT), IMAGE_ICON, 16, 16, 0);
        if (icon)
            image = AddIcon(m_LargeImages, m_SmallImages, icon, small);
    }
    LVITEMA lv = {};
    lv.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
    lv.iItem = index < 0 ? GetItemCount() : index;
    lv.pszText = (LPSTR) "";
    lv.iImage = image;
    lv.lParam = (LPARAM)item;
    int row = InsertItem(&lv);
    if (row < 0)
        return -1;
    // The row goes in with an empty text and its item as data; RefreshRecipient then finds the
    // item through that data, so the insertion has to come first.
    RefreshRecipient(row);
    m_nRow = GetItemCount();
    return row;
}

// Rebuilds the texts from the item's current record. Without a record the texts are cleared, and a
// group shows its name with a mark but no company or fax number.
void CFileListCtrl::RefreshRecipient(int row)
{
    CRecipientItem* item = reinterpret_cast<CRecipientItem*>(GetItemData(row));
    CPhoneRecordItem* record = item ? item->GetRecord() : nullptr;
    CString name, company, fax;
    if (record != nullptr && record->IsEntry()) {
        CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(record);
        name = entry->GetName(0);
        company = entry->GetCompany();
        fax = entry->GetFaxNumber();
    } else if (record != nullptr) {
        name = static_cast<CPhoneGroupItem*>(record)->GetName() + " " + UtilLoadString(IDS_SD_GROUP_MARK);
    }
    SetItemText(row, 0, name);
    if (m_nColumns > 1)
        SetItemText(row, 1, company);
    if (m_nColumns > 2)
        SetItemText(row, 2, fax);
}

BOOL CFileListCtrl::DeleteRow(int row)
{
    BOOL ok = DeleteItem(row);
    m_nRow = GetItemCount();
    return ok;
}

// An index out of range, such as -1, only clears the selection. Each search starts after the row
// just cleared, so clearing does not disturb the walk.
void CFileListCtrl::SelectOne(int row)
{
    for (int i = NextSelected(-1); i >= 0; i = NextSelected(i))
        SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0 && row < GetItemCount()) {
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EnsureVisible(row, FALSE);
    }
}

void CFileListCtrl::SetContextMenu(UINT menuID, int popup, CWnd* owner)
{
    // A CMenu holds one handle at a time, so the earlier menu goes before another is loaded.
    if (m_Menu.GetSafeHmenu())
        m_Menu.DestroyMenu();
    m_bMenu = m_Menu.LoadMenu(menuID) ? 1 : 0;
    m_nPopup = popup;
    m_pMenuOwner = owner;
}

void CFileListCtrl::EnableMenuCommand(UINT id, BOOL enable)
{
    if (m_bMenu)
        ::EnableMenuItem(::GetSubMenu(m_Menu.GetSafeHmenu(), m_nPopup), id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

BOOL CFileListCtrl::IsMenuCommandEnabled(UINT id)
{
    if (!m_bMenu)
        return FALSE;
    UINT state = ::GetMenuState(::GetSubMenu(m_Menu.GetSafeHmenu(), m_nPopup), id, MF_BYCOMMAND);
    // GetMenuState gives -1 for an id the popup lacks; that counts as disabled.
    return state != (UINT)-1 && !(state & (MF_GRAYED | MF_DISABLED));
}

void CFileListCtrl::SetDefaultMenuCommand(UINT id)
{
    if (m_bMenu)
        ::SetMenuDefaultItem(::GetSubMenu(m_Menu.GetSafeHmenu(), m_nPopup), id, FALSE);
}

void CFileListCtrl::ShowMenu(CPoint screen)
{
    if (!m_bMenu)
        return;
    CWnd* owner = m_pMenuOwner ? m_pMenuOwner : AfxGetMainWnd();
    if (owner == nullptr)
        owner = GetParent();
    ::TrackPopupMenu(::GetSubMenu(m_Menu.GetSafeHmenu(), m_nPopup), TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y,
                     0, owner->GetSafeHwnd(), NULL);
}

void CFileListCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    // The base class goes first so that the list view can update its selection before the menu
    // opens.
    CListCtrl::OnRButtonDown(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowMenu(screen);
}

void CFileListCtrl::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x != -1 || point.y != -1)
        return;   // the right button's menu is already shown
    CRect rc(0, 0, 0, 0);
    // Without a focused row the rectangle stays zero and the menu opens at (8, 0) of the client
    // area.
    int row = GetNextItem(-1, LVNI_FOCUSED);
    if (row >= 0)
        GetItemRect(row, &rc, LVIR_LABEL);
    CPoint screen(rc.left + 8, rc.bottom);
    ClientToScreen(&screen);
    ShowMenu(screen);
}

void CFileListCtrl::OnDropFiles(HDROP drop)
{
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, NULL, 0);
    CWnd* owner = m_pMenuOwner ? m_pMenuOwner : GetParent();
    for (UINT i = 0; i < count; ++i) {
        UINT n = DragQueryFileA(drop, i, NULL, 0);
        CString path;
        // The length from the query leaves out the terminator, hence the extra character.
        DragQueryFileA(drop, i, path.GetBuffer(n + 1), n + 1);
        path.ReleaseBuffer();
        if (owner)
            owner->SendMessage(WM_FILELIST_DROPPED, 0, (LPARAM)(LPCSTR)path);
    }
    // Frees the drop's memory, so it comes after the last name has been read.
    DragFinish(drop);
}
