// The phone-book dialog: construction, the window, its layout and placement, the list and
// the commands on records and phone-book files.
#include "pbdialog.h"

#include <stdio.h>

#include <algorithm>

#include <errexc.h>
#include <stdfiledlg.h>

#include "cfgids.h"
#include "pbcontact.h"
#include "prodids.h"
#include "resource.h"
#include "vlpcfg.h"

namespace {

// The timer's id, which OnTimer compares to tell this timer from others; the period below is in
// milliseconds, so the change counter is looked at about once a second.
const UINT_PTR kReloadTimer = 1000;
const UINT kReloadPeriod = 1000;
// Size of the whole window, not of its client area, when no usable placement is stored. Layout
// works from the client area, which is smaller.
const int kDefaultWidth = 700;
const int kDefaultHeight = 350;
const int kMargin = 12;
const char kPropertyPrefix[] = "PhoneBookUIProperty";
const char kPattern[] = "*.PBK";

// An id without a string resource gives an empty string, so callers need no failure path.
CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// MF_BYCOMMAND also searches the sub-menus, so callers can pass the top menu whatever pop-up holds
// the command.
void EnableItem(HMENU menu, UINT id, BOOL enable)
{
    ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// Of two exclusive commands, the one in force is checked and greyed, the other enabled.
void CheckInForce(HMENU menu, UINT id, BOOL inForce)
{
    ::CheckMenuItem(menu, id, MF_BYCOMMAND | (inForce ? MF_CHECKED : MF_UNCHECKED));
    EnableItem(menu, id, !inForce);
}

// The menu, or sub-menu at any depth, that holds the command; null when none does.
HMENU MenuHolding(HMENU menu, UINT id, int* position = NULL)
{
    // A bad menu handle gives -1 here, so the loop is skipped and the result is null.
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            // The position is passed down as well: it counts within the menu that is returned, not
            // within the one the search began with.
            if (HMENU found = MenuHolding(sub, id, position))
                return found;
        } else if (::GetMenuItemID(menu, i) == id) {
            // Written only on a match, so the caller's initial value survives a search that finds
            // nothing.
            if (position != NULL)
                *position = i;
            return menu;
        }
    }
    return NULL;
}

}  // namespace

// Buttons and menu commands share handlers. The range entries need consecutive ids, since
// OnSortKey and OnInitMenu count through them. About is a range of one id because OnExchange takes
// the id as its argument. IDC_PB_CHOOSER stands here twice: as a plain command it asks for a file,
// as CBN_SELCHANGE it opens the entry picked in the list.
BEGIN_MESSAGE_MAP(CPhoneBookDialog, CDialog)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_INITMENU()
    ON_MESSAGE(WM_PB_FILL_CONTACT, OnFillContact)
    ON_MESSAGE(WM_PB_STORE_CONTACT, OnStoreContact)
    ON_MESSAGE(WM_PB_FILL_GROUP, OnFillGroup)
    ON_MESSAGE(WM_PB_STORE_GROUP, OnStoreGroup)
    ON_MESSAGE(WM_RENDERFORMAT, OnRenderFormat)
    ON_MESSAGE(WM_RENDERALLFORMATS, OnRenderAllFormats)
    ON_MESSAGE(WM_DESTROYCLIPBOARD, OnDestroyClipboard)
    ON_COMMAND(ID_CONTACT_NEW, OnNewContact)
    ON_COMMAND(IDC_PB_NEW, OnNewContact)
    ON_COMMAND(ID_GROUP_NEW, OnNewGroup)
    ON_COMMAND(ID_RECORD_PROPERTIES, OnProperties)
    ON_COMMAND(IDC_PB_PROPERTIES, OnProperties)
    ON_COMMAND(ID_RECORD_DELETE, OnDeleteRecords)
    ON_COMMAND(IDC_PB_DELETE, OnDeleteRecords)
    ON_COMMAND(ID_RECORD_DELETE_KEY, OnDeleteRecords)
    ON_COMMAND(ID_EDIT_SELECT_ALL_PB, OnSelectAll)
    ON_COMMAND_RANGE(ID_VIEW_FIRST_LAST, ID_VIEW_LAST_FIRST, OnDisplay)
    ON_COMMAND_RANGE(ID_SORT_NAME, ID_SORT_COMMENTS, OnSortKey)
    ON_COMMAND_RANGE(ID_SORT_ASCENDING, ID_SORT_DESCENDING, OnSortDirection)
    ON_COMMAND(ID_FILE_OPEN_PB, OnFileOpen)
    ON_COMMAND(IDC_PB_CHOOSER, OnFileOpen)
    ON_COMMAND(ID_FILE_NEW_PB, OnFileNew)
    ON_COMMAND(ID_FILE_SAVE_AS_PB, OnFileSaveAs)
    ON_COMMAND(ID_FILE_DELETE_PB, OnFileDelete)
    ON_COMMAND_RANGE(ID_FILE_IMPORT_PB, ID_EDIT_PASTE_PB, OnExchange)
    ON_COMMAND_RANGE(ID_HELP_ABOUT_PB, ID_HELP_ABOUT_PB, OnExchange)
    ON_COMMAND(ID_HELP_TOPICS_PB, OnHelpTopics)
    ON_CBN_SELCHANGE(IDC_PB_CHOOSER, OnChooserChange)
    ON_LBN_SELCHANGE(IDC_PB_LIST, OnListSelChange)
    ON_LBN_DBLCLK(IDC_PB_LIST, OnListDblClk)
END_MESSAGE_MAP()

// ---- Construction and the window ----------------------------------------------------------

CPhoneBookDialog::CPhoneBookDialog(PHONE_BOOK_SELECTION_DATA* selection, CWnd* parent)
    : CDialog(IDD_PHONEBOOK, parent), m_pSelection(selection), m_pPhoneFile(NULL),
      m_Chooser(FALSE, ".PBK", TRUE), m_hSmallIcon(NULL), m_hLargeIcon(NULL), m_nTimer(0),
      m_nLastCount(0), m_Exchange(*this), m_bPropertySet(FALSE), m_nHoldReload(0), m_pChild(NULL)
{
    // The MFC allocator throws a CException pointer, the standard one std::bad_alloc. Either way
    // m_pPhoneFile stays null and construction goes on; OnInitDialog then reports the failure and
    // ends the dialog.
    try {
        m_pPhoneFile = new CPhoneFile;
    } catch (CException* e) {
        e->Delete();
    } catch (std::bad_alloc&) {
    }
    if (IsPicker()) {
        // In picker mode the caller gets the record set through the selection data and keeps it
        // after the dialog has gone, so neither DestroyWindow nor the destructor deletes it.
        m_pSelection->phoneFile = m_pPhoneFile;
        m_strTitle = Text(IDS_TITLE_PICK);
        m_nIDHelp = HID_PHONEBOOK_PICK;
    } else {
        m_strTitle = Text(IDS_TITLE_BROWSE);
        m_nIDHelp = HID_PHONEBOOK_BROWSE;
    }
    m_Accelerator.SetAcceleratorTable(AfxGetResourceHandle(), IDR_PHONEBOOK_ACCEL);
    // LR_SHARED leaves both icons to the system: they must not be passed to DestroyIcon.
    m_hSmallIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_PHONEBOOK),
                                       IMAGE_ICON, 16, 16, LR_SHARED);
    // Zero sizes together with LR_DEFAULTSIZE ask for the system's standard icon size.
    m_hLargeIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_PHONEBOOK),
                                       IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    // Only a phone book that did open is made the default; after a failure the dialog still comes
    // up, with whatever the record set then holds.
    if (m_pPhoneFile != NULL && m_pPhoneFile->OpenDefault())
        m_pPhoneFile->SetDefault();
}

CPhoneBookDialog::~CPhoneBookDialog()
{
    // Usually DestroyWindow has already deleted the record set and nulled the pointer, which makes
    // this delete do nothing. It matters for a dialog that was constructed but never shown.
    if (!IsPicker())
        delete m_pPhoneFile;
}

int CPhoneBookDialog::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes the creation of the window fail.
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    if (m_hLargeIcon != NULL)
        SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hLargeIcon);
    return 0;
}

BOOL CPhoneBookDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Only a browsing window is marked with the property; a picker belongs to its caller's work
    // and carries no mark.
    if (!IsPicker())
        SetInstanceProperty();
    if (m_pPhoneFile == NULL) {
        Message(IDS_CANNOT_CREATE, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
        // EndDialog is allowed during initialization: the dialog closes before its message loop
        // starts and DoModal returns IDCANCEL. DestroyWindow still runs, so it has to cope with
        // controls that were never attached.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (m_hSmallIcon != NULL)
        SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)m_hSmallIcon);
    SetWindowText(m_strTitle);

    // From here on the members stand for the template's controls. Layout and UpdateButtons use
    // them, so this must come before either is called.
    m_OK.SubclassDlgItem(IDOK, this);
    m_Cancel.SubclassDlgItem(IDCANCEL, this);
    m_New.SubclassDlgItem(IDC_PB_NEW, this);
    m_Properties.SubclassDlgItem(IDC_PB_PROPERTIES, this);
    m_Delete.SubclassDlgItem(IDC_PB_DELETE, this);
    m_Label.SubclassDlgItem(IDC_PB_LABEL, this);
    m_Chooser.SubclassDlgItem(IDC_PB_CHOOSER, this);
    m_Chooser.SetPathName(m_pPhoneFile->GetPathName(), kPattern);

    // The list takes the placeholder's rectangle and its place in the tab order, after the
    // chooser and its button.
    CRect rect(0, 0, 0, 0);
    // The placeholder only marks a position in the dialog template. GetWindowRect gives screen
    // coordinates, while CreateList is given the rectangle relative to this dialog.
    if (CWnd* place = GetDlgItem(IDC_PB_PLACEHOLDER)) {
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        place->ShowWindow(SW_HIDE);
    }
    if (!m_List.CreateList(this, rect, IDC_PB_LIST)) {
        // The result -1 is the one DoModal also gives when a dialog cannot be created, so the
        // caller can tell it from a cancel.
        EndDialog(-1);
        return TRUE;
    }
    // The chooser's button is used only if it has a window; otherwise the list follows the chooser
    // itself. The casts bring two different control classes to one pointer type.
    CWnd* before = m_Chooser.GetButton().GetSafeHwnd() != NULL ? (CWnd*)&m_Chooser.GetButton()
                                                                : (CWnd*)&m_Chooser;
    m_List.SetWindowPos(before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_List.SetPopUpMenu(IDR_LIST_MENU);
    FillList();

    if (!IsPicker()) {
        // Without a selection to hand back there is nothing to confirm: OK is hidden and Cancel
        // reads as the close button. OnOK can still be reached with the Enter key.
        m_OK.ShowWindow(SW_HIDE);
        m_Cancel.SetWindowText(Text(IDS_CLOSE));
    }
    // The window gets its final size first, then the controls are arranged in it. The explicit
    // Layout is needed because no WM_SIZE arrives when the restored size equals the present one.
    RestorePlacement();
    Layout();
    UpdateButtons();
    // The phone book was read just now: only later changes make the timer read it again (a
    // needless first reload would drop all but the first of the rows the user selects).
    PhoneBookHasChanged(&m_nLastCount);
    m_nTimer = SetTimer(kReloadTimer, kReloadPeriod, NULL);
    m_List.SetFocus();
    // FALSE tells the dialog manager that the focus has been set; TRUE would move it to the first
    // control in the tab order.
    return FALSE;
}

BOOL CPhoneBookDialog::PreTranslateMessage(MSG* pMsg)
{
    // Only keys of this window: a dialog it owns (contact, group, file dialog) passes its
    // messages up through its owner as well.
    if (m_hWnd != NULL && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) &&
        m_Accelerator.TranslateDialogAccelerator(m_hWnd, pMsg))
        return TRUE;
    // Keys that the accelerator table does not take go on to the normal dialog handling, such as
    // Tab, Enter and Escape.
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CPhoneBookDialog::DestroyWindow()
{
    CWaitCursor wait;
    // The timer stops first: a tick that came later would reload into a record set that is about
    // to go.
    if (m_nTimer != 0 && m_hWnd != NULL) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    // The placement can be read only while the window exists, hence here and not in the
    // destructor.
    if (m_hWnd != NULL)
        StorePlacement();
    // The rows point into the record set: they go before it.
    if (m_List.GetSafeHwnd() != NULL)
        m_List.ResetContent();
    // Nulling the pointer keeps the destructor from deleting the set a second time, and FillList,
    // RefillList and SaveQuietly test for it.
    if (!IsPicker()) {
        delete m_pPhoneFile;
        m_pPhoneFile = NULL;
    }
    return CDialog::DestroyWindow();
}

void CPhoneBookDialog::OnDestroy()
{
    // The window handle is still valid during WM_DESTROY, and this is where the property has to
    // go: its memory block is not freed by the system along with the window.
    RemoveInstanceProperty();
    CDialog::OnDestroy();
}

// Hangs a named property on the window whose value is a global block holding the same name as
// text. Once SetProp succeeds the block belongs to the property and RemoveInstanceProperty frees
// it; on failure it is freed at once.
void CPhoneBookDialog::SetInstanceProperty()
{
    m_strProperty = CString(kPropertyPrefix) + GetProductString(PROD_IDENTITY_CODE);
    // A property that is already there was not set by this call. m_bPropertySet stays as it is, so
    // a block of another owner is not freed here.
    if (::GetPropA(m_hWnd, m_strProperty) != NULL)
        return;
    // One more than the length, so that the terminating zero is copied too.
    int size = m_strProperty.GetLength() + 1;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size);
    if (block == NULL)
        return;
    if (void* p = ::GlobalLock(block)) {
        memcpy(p, (LPCTSTR)m_strProperty, (size_t)size);
        ::GlobalUnlock(block);
    }
    if (::SetPropA(m_hWnd, m_strProperty, block))
        m_bPropertySet = TRUE;
    else
        ::GlobalFree(block);
}

void CPhoneBookDialog::RemoveInstanceProperty()
{
    if (!m_bPropertySet)
        return;
    // RemoveProp hands the block back without freeing it; from then on it is ours to free.
    if (HANDLE block = ::RemovePropA(m_hWnd, m_strProperty))
        ::GlobalFree(block);
    // Makes a second call do nothing.
    m_bPropertySet = FALSE;
}

// ---- Layout and placement -----------------------------------------------------------------

void CPhoneBookDialog::Layout()
{
    // WM_SIZE can arrive while the dialog is still being created, before OnInitDialog has made the
    // list.
    if (m_List.GetSafeHwnd() == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    CRect chooser;
    m_Chooser.GetWindowRect(&chooser);
    ScreenToClient(&chooser);
    CRect button;
    m_Cancel.GetWindowRect(&button);
    // The Cancel button gives the height for the whole row; the buttons keep the sizes they have
    // in the template.
    const int h = button.Height();

    // The three margins are above the list, between list and buttons, and below the buttons. With
    // H 350, chooser bottom 40 and button height 23 the list starts at 52 and is 350 - 40 - 23 -
    // 36 = 251 high. It ends at 303, 12 above the buttons at 315. The limits at 0 keep a very
    // small window from giving negative sizes.
    m_List.MoveWindow(kMargin, (int)chooser.bottom + kMargin, std::max(0, W - 2 * kMargin),
                      std::max(0, H - (int)chooser.bottom - h - 3 * kMargin));

    const int top = std::max(0, H - h - kMargin);
    int x = W;
    // Order from right to left. The hidden OK button of a browsing window is left out, so that it
    // leaves no gap in the row.
    CButton* row[] = {&m_Cancel, IsPicker() ? &m_OK : NULL, &m_Delete, &m_Properties, &m_New};
    for (CButton* b : row) {
        if (b == NULL || b->GetSafeHwnd() == NULL)
            continue;
        CRect r;
        b->GetWindowRect(&r);
        // Each button ends one margin left of the one before. With W 700 and buttons 75 wide the
        // first stands at 613, the next at 526.
        x -= kMargin + r.Width();
        b->SetWindowPos(NULL, std::max(0, x), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The frame reaches past the client area on all sides, for W 700 from -10 to 705, so its edges
    // stay out of sight. It goes to the bottom of the z-order to lie behind the other controls.
    if (CWnd* frame = GetDlgItem(IDC_PB_FRAME))
        frame->SetWindowPos(&wndBottom, -10, -5, W + 15, H + 10, SWP_NOACTIVATE);
    m_Chooser.Invalidate();
    m_List.Invalidate();
}

void CPhoneBookDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A minimized window reports an empty client area; laying out for it would squeeze the list to
    // nothing.
    if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED)
        Layout();
}

void CPhoneBookDialog::RestorePlacement()
{
    // An empty string is the default, so a placement that was never stored leads to the standard
    // size below.
    CString stored = GetPrivateConfigString(HKEY_LOCAL_MACHINE, PBUI_KEY_PLACEMENT, "00", "");
    int v[10];
    // All ten numbers must be read. A shorter or damaged text is ignored as a whole, so that no
    // element of v is used without a value.
    if (!stored.IsEmpty() &&
        sscanf(stored, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
               &v[6], &v[7], &v[8], &v[9]) == 10) {
        WINDOWPLACEMENT wp;
        memset(&wp, 0, sizeof wp);
        // SetWindowPlacement fails unless the length is filled in.
        wp.length = sizeof wp;
        wp.showCmd = (UINT)v[0];
        wp.flags = (UINT)v[1];
        wp.ptMinPosition.x = v[2];
        wp.ptMinPosition.y = v[3];
        wp.ptMaxPosition.x = v[4];
        wp.ptMaxPosition.y = v[5];
        // The stored order is left, right, top, bottom, not the order of a RECT. StorePlacement
        // writes the same order; the two must change together.
        wp.rcNormalPosition.left = v[6];
        wp.rcNormalPosition.right = v[7];
        wp.rcNormalPosition.top = v[8];
        wp.rcNormalPosition.bottom = v[9];
        // A dialog that closed minimized opens in its normal place: a modal window that
        // starts as an icon would leave its caller waiting on nothing visible.
        if (wp.showCmd != SW_SHOWMAXIMIZED)
            wp.showCmd = SW_SHOWNORMAL;
        if (wp.showCmd == SW_SHOWMAXIMIZED)
            ShowWindow(SW_SHOWMAXIMIZED);
        SetWindowPlacement(&wp);
        return;
    }
    // SWP_NOMOVE ignores the zero position; CenterWindow then places the window by its new size.
    SetWindowPos(NULL, 0, 0, kDefaultWidth, kDefaultHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
}

void CPhoneBookDialog::StorePlacement()
{
    WINDOWPLACEMENT wp;
    memset(&wp, 0, sizeof wp);
    wp.length = sizeof wp;
    if (!GetWindowPlacement(&wp))
        return;
    CString text;
    // The normal rectangle is stored along with the show state, so a window closed while maximized
    // still knows the size to return to.
    text.Format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", (int)wp.showCmd, (int)wp.flags,
                (int)wp.ptMinPosition.x, (int)wp.ptMinPosition.y, (int)wp.ptMaxPosition.x,
                (int)wp.ptMaxPosition.y, (int)wp.rcNormalPosition.left,
                (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.top,
                (int)wp.rcNormalPosition.bottom);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, PBUI_KEY_PLACEMENT, "00", text);
}

// ---- The list -----------------------------------------------------------------------------

void CPhoneBookDialog::FillList()
{
    // Painting is off while the rows change, which avoids flicker and a repaint for each row.
    // SetRedraw(TRUE) does not paint by itself, hence the Invalidate after it.
    m_List.SetRedraw(FALSE);
    m_List.ResetContent();
    if (m_pPhoneFile != NULL) {
        POSITION pos = m_pPhoneFile->GetStartPosition();
        // GetNextRecord moves the position on. A null record is skipped without ending the loop;
        // only a null position ends it.
        while (pos != NULL)
            if (CPhoneRecordItem* record = m_pPhoneFile->GetNextRecord(pos))
                m_List.AddItem(record);
    }
    m_List.SetRedraw(TRUE);
    m_List.Invalidate();
}

void CPhoneBookDialog::RefillList()
{
    if (m_pPhoneFile == NULL)
        return;
    m_pPhoneFile->SetDefault();
    m_Chooser.SetPathName(m_pPhoneFile->GetPathName(), kPattern);
    CPhoneRecordItem* first = FirstSelectedRecord();
    const int rememberedID = first != NULL ? first->GetRecordID() : -1;
    FillList();
    // The row is looked for by record ID because its index may differ after the refill. With
    // nothing selected the ID is -1 and no row is selected.
    if (rememberedID >= 0)
        for (int i = 0; i < m_List.GetCount(); ++i) {
            CPhoneRecordItem* record = m_List.GetRecord(i);
            if (record != NULL && record->GetRecordID() == rememberedID) {
                m_List.SelectItem(i, TRUE);
                // The caret follows the selection, so that the arrow keys go on from this row.
                m_List.GetListBox().SetCaretIndex(i, FALSE);
                break;
            }
        }
    UpdateButtons();
}

void CPhoneBookDialog::UpdateButtons()
{
    if (m_List.GetSafeHwnd() == NULL)
        return;
    // Properties works on exactly one record. Delete needs only some row in the list, because with
    // nothing selected it offers to delete them all.
    m_Properties.EnableWindow(m_List.GetSelCount() == 1);
    m_Delete.EnableWindow(m_List.GetCount() > 0);
}

CPhoneRecordItem* CPhoneBookDialog::FirstSelectedRecord()
{
    if (m_List.GetSafeHwnd() == NULL)
        return NULL;
    // A negative index means that no row is selected.
    int index = m_List.GetSelItem(0);
    return index >= 0 ? m_List.GetRecord(index) : NULL;
}

// Collects the records in row order, dropping what the array held before. The array gets the same
// pointers the rows hold, so they are good only until the records are deleted or replaced.
void CPhoneBookDialog::GetListRecords(CPtrArray& records, BOOL selectedOnly)
{
    records.RemoveAll();
    for (int i = 0; i < m_List.GetCount(); ++i)
        if (!selectedOnly || m_List.IsSelected(i))
            if (CPhoneRecordItem* record = m_List.GetRecord(i))
                records.Add(record);
}

BOOL CPhoneBookDialog::HasSelection() { return m_List.GetSelCount() > 0; }

void CPhoneBookDialog::OnListSelChange() { UpdateButtons(); }

void CPhoneBookDialog::OnListDblClk() { OnProperties(); }

void CPhoneBookDialog::OnSelectAll()
{
    // An index of -1 addresses all rows of a multiple-selection list box. A selection made by code
    // sends no LBN_SELCHANGE, so the buttons are updated by hand below.
    if (m_List.GetCount() > 0)
        m_List.GetListBox().SetSel(-1, TRUE);
    UpdateButtons();
}

// ---- Change counter and reloading ---------------------------------------------------------

void CPhoneBookDialog::BumpChangeCounter() { PhoneBookHasChanged(); }

void CPhoneBookDialog::OnTimer(UINT_PTR id)
{
    // Timers other than the reload timer go to the base class.
    if (id != kReloadTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // The counter is looked at again once the window that holds records has closed.
    if (m_nHoldReload > 0)
        return;
    if (PhoneBookHasChanged(&m_nLastCount))
        Reopen();
}

void CPhoneBookDialog::OnChooserChange()
{
    if (m_nHoldReload > 0)
        return;
    // Opening may show a message box, which keeps dispatching messages, the reload timer's among
    // them. The hold covers that time; the test above also turns away a selection change that
    // arrives during it.
    CHoldReload hold(*this);
    CPathString path = m_Chooser.GetPathName(-1);
    CString name;
    m_Chooser.GetWindowText(name);   // as the chooser shows it
    if (!path.GetFileName().IsEmpty())
        OpenChosen(path, name, TRUE);
}

BOOL CPhoneBookDialog::OpenChosen(const CString& path, const CString& name, BOOL sayWhy)
{
    // The file is read into a separate object first, so a failed open leaves the current records
    // and the list as they were.
    CPhoneFile fresh;
    if (!fresh.Open(path)) {
        // The dialog goes on showing and editing the phone book it holds, under its own name.
        m_Chooser.SetPathName(m_pPhoneFile->GetPathName(), kPattern);
        if (sayWhy && fresh.GetLastError() == VLERR_INVALID_FORMAT) {
            CString text;
            text.Format(Text(IDS_NOT_A_PHONEBOOK), (LPCTSTR)name);
            CString caption = Text(IDS_PB_ERROR);
            MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
        } else {
            Message(IDS_CANNOT_OPEN, 0, MB_OK | MB_ICONEXCLAMATION);
        }
        return FALSE;
    }
    m_pPhoneFile->Copy(fresh);
    RefillList();
    if (m_pPhoneFile->IsDamaged()) {
        // A damaged phone book is shown all the same, with the records that could be read. They
        // are counted here by walking the set, to tell the user how many there are; null results
        // are not counted.
        int records = 0;
        for (POSITION pos = m_pPhoneFile->GetStartPosition(); pos != NULL;)
            if (m_pPhoneFile->GetNextRecord(pos) != NULL)
                ++records;
        CString text;
        text.Format(Text(IDS_PHONEBOOK_DAMAGED), (LPCTSTR)name, records);
        CString caption = Text(IDS_PB_ERROR);
        MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
    }
    return TRUE;
}

// The silent variant of OpenChosen, for the timer: it reads the file the chooser shows and on
// failure keeps the present records without a message, since the user asked for nothing.
BOOL CPhoneBookDialog::Reopen()
{
    CPathString path = m_Chooser.GetPathName(-1);
    if (path.GetFileName().IsEmpty())
        return FALSE;
    CPhoneFile fresh;
    if (!fresh.Open(path))
        return FALSE;
    m_pPhoneFile->Copy(fresh);
    RefillList();
    return TRUE;
}

// ---- Messages -----------------------------------------------------------------------------

int CPhoneBookDialog::Message(UINT textID, UINT captionID, UINT type)
{
    CString caption = captionID != 0 ? Text(captionID) : CString();
    // The questions about what the user is doing belong to the window the user works in:
    // this dialog, or the contact or group dialog on top of it.
    CWnd* owner = m_pChild != NULL && m_pChild->GetSafeHwnd() != NULL ? m_pChild : this;
    // With captionID 0 the caption is passed as null, and MFC then shows the application's name.
    // The local caption keeps the other case's text alive during the call.
    return owner->MessageBox(Text(textID), captionID != 0 ? (LPCTSTR)caption : NULL, type);
}

// The help context was picked in the constructor and differs between picking and browsing.
void CPhoneBookDialog::OnHelpTopics() { WinHelp(m_nIDHelp, HELP_CONTEXT); }

// ---- Display and sorting ------------------------------------------------------------------

int CPhoneBookDialog::FirstNameFirstKey() const
{
    // The sort field that stands for the name: 1 while the last name is displayed first, otherwise
    // 0. OnSortKey uses it so that sorting by name follows the display.
    return (m_List.GetTextFormat() & PBK_FORMAT_LAST_NAME_FIRST) ? 1 : 0;
}

void CPhoneBookDialog::OnDisplay(UINT id)
{
    const int format = id == ID_VIEW_LAST_FIRST ? PBK_FORMAT_LAST_NAME_FIRST : 0;
    m_List.SetDisplay(format);
    int word = m_List.GetSortWord();
    // Changing the display also turns the sorting to the name in the new form, while the bits
    // outside the field mask, the direction among them, are kept. Sorted by field 3, a change to
    // last name first gives field 1.
    word = (word & ~PBK_SORT_FIELD_MASK) | (format ? 1 : 0);
    m_List.SetSortWord(word);
    m_List.StoreSortAndFormat();
    BumpChangeCounter();
}

void CPhoneBookDialog::OnSortKey(UINT id)
{
    // Indexed by the command's distance from ID_SORT_NAME: the third command sorts by field 4 and
    // the fourth by field 3. The switch in OnInitMenu turns these numbers back into commands, so
    // both must agree.
    static const int keys[] = {0, 2, 4, 3, 5};
    int key = keys[id - ID_SORT_NAME];
    if (key == 0)
        key = FirstNameFirstKey();
    m_List.SetSortWord(key);
    m_List.StoreSortAndFormat();
}

void CPhoneBookDialog::OnSortDirection(UINT id)
{
    int word = m_List.GetSortWord();
    if (id == ID_SORT_DESCENDING)
        word |= PBK_SORT_DESCENDING;
    else
        word &= ~PBK_SORT_DESCENDING;
    m_List.SetSortWord(word);
    m_List.StoreSortAndFormat();
    BumpChangeCounter();
}

// ---- Menu state ---------------------------------------------------------------------------

void CPhoneBookDialog::OnInitMenu(CMenu* menu)
{
    CDialog::OnInitMenu(menu);
    HMENU h = menu != NULL ? menu->m_hMenu : NULL;
    if (h == NULL || m_List.GetSafeHwnd() == NULL)
        return;
    const int rows = m_List.GetCount();
    const int selected = m_List.GetSelCount();
    // A group is made of entries, so New Group needs at least one; a list that holds only groups
    // does not count. The loop stops at the first entry.
    BOOL anyEntry = FALSE;
    for (int i = 0; i < rows && !anyEntry; ++i)
        if (CPhoneRecordItem* record = m_List.GetRecord(i))
            anyEntry = record->IsEntry();

    // The default mark belongs to a single menu, so it is set on the pop-up that holds the command
    // rather than on the menu passed in.
    if (HMENU holder = MenuHolding(h, ID_RECORD_PROPERTIES))
        ::SetMenuDefaultItem(holder, ID_RECORD_PROPERTIES, FALSE);
    EnableItem(h, ID_RECORD_PROPERTIES, selected == 1);
    EnableItem(h, ID_RECORD_DELETE, rows > 0);
    EnableItem(h, ID_EDIT_SELECT_ALL_PB, rows > 0);
    EnableItem(h, ID_GROUP_NEW, anyEntry);
    EnableItem(h, ID_FILE_EXPORT_PB, m_Exchange.CanExport());
    EnableItem(h, ID_EDIT_CUT_PB, m_Exchange.CanCopy());
    EnableItem(h, ID_EDIT_COPY_PB, m_Exchange.CanCopy());
    EnableItem(h, ID_EDIT_PASTE_PB, m_Exchange.CanPaste());

    const BOOL lastFirst = (m_List.GetTextFormat() & PBK_FORMAT_LAST_NAME_FIRST) != 0;
    CheckInForce(h, ID_VIEW_FIRST_LAST, !lastFirst);
    CheckInForce(h, ID_VIEW_LAST_FIRST, lastFirst);
    const int word = m_List.GetSortWord();
    const BOOL descending = (word & PBK_SORT_DESCENDING) != 0;
    CheckInForce(h, ID_SORT_ASCENDING, !descending);
    CheckInForce(h, ID_SORT_DESCENDING, descending);
    // Fields 0 and 1 both mean sorting by name, in its two forms, so they have no case and keep
    // this value.
    UINT sortCommand = ID_SORT_NAME;
    switch (word & PBK_SORT_FIELD_MASK) {
    case 2: sortCommand = ID_SORT_COMPANY; break;
    case 3: sortCommand = ID_SORT_FAX; break;
    case 4: sortCommand = ID_SORT_VOICE; break;
    case 5: sortCommand = ID_SORT_COMMENTS; break;
    }
    for (UINT id = ID_SORT_NAME; id <= ID_SORT_COMMENTS; ++id)
        CheckInForce(h, id, id == sortCommand);

    // Runs each time a menu opens. Once About is deleted the search finds nothing, so no second
    // separator is removed later.
    if (GetConfigOption(CFG_HIDE_ABOUT, 0) != 0) {
        int position = -1;
        if (HMENU help = MenuHolding(h, ID_HELP_ABOUT_PB, &position)) {
            ::DeleteMenu(help, ID_HELP_ABOUT_PB, MF_BYCOMMAND);
            // The separator above About would be left at the end of the menu. With About at
            // position 2 it is at 1, an index that deleting About does not shift.
            if (position > 0 && (::GetMenuState(help, position - 1, MF_BYPOSITION) & MF_SEPARATOR))
                ::DeleteMenu(help, position - 1, MF_BYPOSITION);
        }
    }
}

// ---- Records ------------------------------------------------------------------------------

void CPhoneBookDialog::OnNewContact()
{
    RunContactDialog(CContactDialog::modeNew);
}

void CPhoneBookDialog::OnNewGroup()
{
    RunGroupDialog(CGroupDialog::modeNew);
}

void CPhoneBookDialog::OnProperties()
{
    // The first selected record decides which dialog opens.
    CPhoneRecordItem* record = FirstSelectedRecord();
    if (record == NULL)
        return;
    if (record->IsEntry())
        RunContactDialog(CContactDialog::modeEdit);
    else
        RunGroupDialog(CGroupDialog::modeEdit);
}

void CPhoneBookDialog::RunContactDialog(int mode)
{
    CHoldReload hold(*this);
    CContactDialog dialog(mode, this);
    CWnd* previous = m_pChild;
    // Set before DoModal, because the dialog sends its fill message while it is starting and
    // ChildFromParam must already know it. The former value is put back afterwards, before the
    // local dialog object is gone.
    m_pChild = &dialog;
    INT_PTR result = dialog.DoModal();
    m_pChild = previous;
    if (result == IDOK)
        UpdateButtons();
}

void CPhoneBookDialog::RunGroupDialog(int mode)
{
    CHoldReload hold(*this);
    CGroupDialog dialog(mode, this);
    CWnd* previous = m_pChild;
    m_pChild = &dialog;
    dialog.DoModal();
    m_pChild = previous;
    UpdateButtons();
}

// The parameter is only compared with the stored pointer and never used as one itself.
CWnd* CPhoneBookDialog::ChildFromParam(LPARAM dialog) const
{
    // Only the dialog this window opened: a message with another value (from another
    // process, say) names nothing.
    return m_pChild != NULL && (LPARAM)m_pChild == dialog && m_pChild->GetSafeHwnd() != NULL
               ? m_pChild
               : NULL;
}

void CPhoneBookDialog::OnDeleteRecords()
{
    // Taken before the question is asked: the row numbers gathered below stay right only if no
    // reload changes the list while the message box is open.
    CHoldReload hold(*this);
    if (m_List.GetCount() == 0)
        return;
    std::vector<int> rows = m_List.GetSelection();
    // An empty selection means the whole phone book, with a question of its own.
    if (rows.empty()) {
        if (Message(IDS_DELETE_ALL, IDS_DELETE_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        for (int i = 0; i < m_List.GetCount(); ++i)
            rows.push_back(i);
    } else if (Message(IDS_DELETE_SELECTED, IDS_DELETE_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        return;
    }
    DeleteRows(rows);
}

// Deletes without asking, for callers that have settled this themselves. It takes no hold of its
// own either.
void CPhoneBookDialog::DeleteSelectedRecords()
{
    std::vector<int> rows = m_List.GetSelection();
    if (!rows.empty())
        DeleteRows(rows);
}

void CPhoneBookDialog::DeleteRows(const std::vector<int>& rows)
{
    m_List.SetRedraw(FALSE);
    // From the last row to the first, so that a deletion does not shift the rows still to come:
    // with rows 1 and 3, taking 3 first leaves 1 in place. This relies on ascending row numbers.
    for (size_t n = rows.size(); n-- > 0;) {
        CPhoneRecordItem* record = m_List.GetRecord(rows[n]);
        if (record == NULL)
            continue;
        // The record leaves the set and the list before it is deleted, so neither is left pointing
        // at freed memory.
        m_pPhoneFile->RemoveRecord(record);
        m_List.DeleteItem(rows[n]);
        delete record;
    }
    m_List.SetRedraw(TRUE);
    m_List.Invalidate();
    BOOL cancelled = FALSE;
    // A user who cancels the file dialog gets no error message, and the rows stay out of the list.
    if (!SaveQuietly(&cancelled) && !cancelled) {
        // The phone book on disk still holds the records: show it as it is.
        Message(IDS_SAVE_FAILED, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
        CPhoneFile fresh;
        if (fresh.Open(m_pPhoneFile->GetPathName())) {
            m_pPhoneFile->Copy(fresh);
            RefillList();
        }
    }
    BumpChangeCounter();
    UpdateButtons();
}

// ---- Phone-book files ---------------------------------------------------------------------

BOOL CPhoneBookDialog::AskPath(BOOL open, UINT titleID, DWORD flags, CString& path)
{
    CString filter = Text(IDS_PBK_FILTER);
    CStdFileDialog dialog(open, "PBK", NULL, flags, filter, this);
    // The file dialog's structure keeps bare pointers to the title and the folder, so both strings
    // are declared to live until DoModal returns.
    CString title;
    if (titleID != 0) {
        title = Text(titleID);
        dialog.m_ofn.lpstrTitle = title;
    }
    // The current phone book's folder; the data folder while the phone book has no file.
    m_pPhoneFile->GotoDirectory();
    CString folder = CPathString(m_pPhoneFile->GetPathName()).GetDirectory();
    if (folder.IsEmpty())
        folder = GetConfigString(CFGSTR_DATA_DIR, 0);
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.GetPathName();
    // A confirmed but empty path counts as a cancel.
    return !path.IsEmpty();
}

void CPhoneBookDialog::OnFileOpen()
{
    CHoldReload hold(*this);
    CString path;
    if (!AskPath(TRUE, 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, path))
        return;
    // The user picked this file in the dialog, so a failure gets the general message and not the
    // one about the format.
    OpenChosen(path, CPathString(path).GetFileName(), FALSE);
}

void CPhoneBookDialog::OnFileNew()
{
    CHoldReload hold(*this);
    CString path;
    if (!AskPath(FALSE, IDS_NEW_TITLE, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, path))
        return;
    // The new file is made in a separate object; if that fails, the phone book on display is
    // untouched.
    CPhoneFile fresh;
    if (!fresh.New(path)) {
        Message(IDS_CANNOT_CREATE_FILE, 0, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pPhoneFile->Copy(fresh);
    m_pPhoneFile->Save(path);
    RefillList();
    BumpChangeCounter();
}

// Saves without reporting a failure; that is left to the caller. The flag tells a user's cancel
// from a real failure, as both return FALSE. A phone book without a valid file asks for a path
// first.
BOOL CPhoneBookDialog::SaveQuietly(BOOL* cancelled)
{
    if (cancelled != NULL)
        *cancelled = FALSE;
    if (m_pPhoneFile == NULL)
        return FALSE;
    if (m_pPhoneFile->IsValidFile()) {
        CWaitCursor wait;
        const BOOL saved = m_pPhoneFile->Save(NULL) != 0;
        // Another window had saved the phone book meanwhile and its changes joined this one's:
        // the list shows the phone book as it is now.
        if (saved && m_pPhoneFile->TookOtherChanges())
            RefillList();
        return saved;
    }
    CString path;
    if (!AskPath(FALSE, 0, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, path)) {
        if (cancelled != NULL)
            *cancelled = TRUE;
        return FALSE;
    }
    // Shown only after the path dialog has closed, so that the user does not choose a file under
    // the hourglass.
    CWaitCursor wait;
    if (!m_pPhoneFile->Save(path))
        return FALSE;
    // The phone book has a file now: the chooser shows it and it becomes the default.
    RefillList();
    return TRUE;
}

BOOL CPhoneBookDialog::SavePhoneBook()
{
    CHoldReload hold(*this);
    BOOL cancelled = FALSE;
    if (SaveQuietly(&cancelled)) {
        // Tells the other phone-book windows, whose timers watch the counter, to read the file
        // again.
        BumpChangeCounter();
        return TRUE;
    }
    if (!cancelled)
        Message(IDS_CANNOT_SAVE_FILE, 0, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CPhoneBookDialog::OnFileSaveAs()
{
    CHoldReload hold(*this);
    CString path;
    if (!AskPath(FALSE, 0, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, path))
        return;
    BOOL saved;
    {
        // The inner block ends the wait cursor before the message box for a failure can appear.
        CWaitCursor wait;
        saved = m_pPhoneFile->Save(path);
    }
    if (!saved) {
        Message(IDS_CANNOT_SAVE_FILE, 0, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The chooser follows the phone book to its new name, so that a reload reads that file.
    RefillList();
    BumpChangeCounter();
}

void CPhoneBookDialog::OnFileDelete()
{
    CHoldReload hold(*this);
    if (MessageBox(Text(IDS_REMOVE_FILE), m_strTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // The rows point at records that closing the phone book gives up, so they go first.
    m_List.ResetContent();
    m_pPhoneFile->Close(1);
    BumpChangeCounter();
    m_Chooser.SetPathName(GetConfigString(CFGSTR_DATA_DIR, 0), kPattern);
    // Setting the selection by code sends no CBN_SELCHANGE, so OnChooserChange does not run and
    // the first phone book has to be opened explicitly below.
    m_Chooser.SetCurSel(0);
    m_pPhoneFile->Open(m_Chooser.GetPathName(0));
    RefillList();
}

// ---- Picker and closing -------------------------------------------------------------------

void CPhoneBookDialog::OnOK()
{
    if (!IsPicker()) {
        // The OK button is hidden: Enter in the list opens the selected row, as the
        // default item of its menu does.
        if (m_List.GetSelCount() == 1)
            OnProperties();
        return;
    }
    // CDialog::OnOK only asks the modal loop to end. The list and the records still exist for the
    // rest of this method, until DestroyWindow empties the list.
    std::vector<int> rows = m_List.GetSelection();
    CDialog::OnOK();
    m_pSelection->count = (uint32_t)rows.size();
    // Set before the early returns, so the caller finds null and not an old pointer when nothing
    // is selected or memory runs out.
    m_pSelection->records = NULL;
    if (rows.empty())
        return;
    CPhoneRecordItem** records = NULL;
    try {
        records = new CPhoneRecordItem*[rows.size()];
    } catch (CException* e) {
        e->Delete();
    } catch (std::bad_alloc&) {
    }
    if (records == NULL)
        return;
    for (size_t i = 0; i < rows.size(); ++i) {
        CPhoneRecordItem* row = m_List.GetRecord(rows[i]);
        // The records are looked up in the phone file, which outlives the picker, by the ID of
        // each row. A row without a record leaves a null in its place, so the array keeps one
        // element for each selected row.
        records[i] = row != NULL ? m_pPhoneFile->GetRecord(row->GetRecordID()) : NULL;
    }
    // The array now belongs to the selection data; the records in it stay with the phone file.
    m_pSelection->records = records;
}

void CPhoneBookDialog::OnCancel() { CDialog::OnCancel(); }

// ---- Exchange -----------------------------------------------------------------------------

void CPhoneBookDialog::OnExchange(UINT id)
{
    CHoldReload hold(*this);
    switch (id) {
    case ID_FILE_IMPORT_PB: m_Exchange.OnImport(); break;
    case ID_FILE_EXPORT_PB:
        // OnInitMenu greys the command by the same test, but only when a menu opens. Testing again
        // covers a command that arrives in another way or after things have changed.
        if (m_Exchange.CanExport())
            m_Exchange.OnExport();
        break;
    case ID_FILE_PRINT_PB: m_Exchange.OnPrint(); break;
    case ID_EDIT_CUT_PB:
        if (m_Exchange.CanCopy())
            m_Exchange.OnCut();
        break;
    case ID_EDIT_COPY_PB:
        if (m_Exchange.CanCopy())
            m_Exchange.OnCopy();
        break;
    case ID_EDIT_PASTE_PB:
        if (m_Exchange.CanPaste())
            m_Exchange.OnPaste();
        break;
    case ID_HELP_ABOUT_PB: m_Exchange.OnAbout(); break;
    }
    // Importing, cutting and pasting can change the rows, so the buttons are brought up to date
    // after whichever command ran.
    UpdateButtons();
}

// Sent when a program asks for a format that was promised on the clipboard without its data. Zero
// says the message was handled.
LRESULT CPhoneBookDialog::OnRenderFormat(WPARAM format, LPARAM)
{
    m_Exchange.OnRenderFormat((UINT)format);
    return 0;
}

LRESULT CPhoneBookDialog::OnRenderAllFormats(WPARAM, LPARAM)
{
    // The system sends this while the clipboard's owner window is being destroyed. By then
    // DestroyWindow has emptied the list and, when browsing, deleted the phone file.
    m_Exchange.OnRenderAllFormats();
    return 0;
}

LRESULT CPhoneBookDialog::OnDestroyClipboard(WPARAM, LPARAM)
{
    // The clipboard has been emptied, so data kept for later rendering is no longer wanted.
    m_Exchange.OnDestroyClipboard();
    return 0;
}
