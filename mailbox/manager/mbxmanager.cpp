// The mailbox manager sheet and its page.
#include "mbxmanager.h"
#include "libviewbar.h"

#include "addmbxdlg.h"
#include "config/mbxcfgsheet.h"
#include "mbxlib.h"
#include "mbxstore.h"
#include "resource.h"
#include "vlpcfg.h"

namespace {

// Runs a one-page sheet over the mailbox list. Commands from buttons, menu, accelerators and mouse
// end in the same page handlers; those that need a selection check the list's flags again, change
// the store, then bring rows and buttons up to date. The first change that succeeds turns Cancel
// into Close, and from then on the sheet routes Escape and the close box to OK, so the page's OnOK
// runs either way. The sheet also marks its window with a named property and keeps its position in
// the private configuration, finishing with both before the window is gone.
const char kPropertyPrefix[] = "MailboxUIProperty";

// A stored position: a 32-bit value (a window left of or above the screen has a negative
// one). False when none is stored: the value then reads as whichever default is asked for.
bool StoredCoordinate(const char* name, int& value)
{
    // With nothing stored the two reads give 0 and 1 and differ; a stored value, say 25, comes
    // back as 25 twice.
    unsigned long a = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_POSITION, name, 0);
    unsigned long b = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_POSITION, name, 1);
    if (a != b)
        return false;
    // 4294967286 becomes -10, undoing the cast in SaveWindowPosition.
    value = (int)(int32_t)(uint32_t)a;
    return true;
}

}  // namespace

// ---- Page ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CManageMailboxPage, CPropertyPage)
    ON_COMMAND(IDC_MBX_ADD, OnAdd)
    ON_COMMAND(ID_MBX_ADD, OnAdd)
    ON_COMMAND(IDC_MBX_PROPERTIES, OnProperties)
    ON_COMMAND(ID_MBX_PROPERTIES, OnProperties)
    ON_COMMAND(IDC_MBX_REMOVE, OnRemove)
    ON_COMMAND(ID_MBX_REMOVE, OnRemove)
    ON_COMMAND(ID_MBX_REMOVE_KEY, OnRemove)
    ON_COMMAND(IDC_MBX_SET_DEFAULT, OnSetDefault)
    ON_COMMAND(ID_MBX_SET_DEFAULT, OnSetDefault)
    ON_COMMAND_RANGE(ID_MBX_SORT_NAME, ID_MBX_SORT_TYPE, OnSortColumn)
    ON_COMMAND_RANGE(ID_MBX_SORT_ASCENDING, ID_MBX_SORT_DESCENDING, OnSortDirection)
    ON_COMMAND_RANGE(ID_MBX_VIEW_LARGE_ICONS, ID_MBX_VIEW_LIST, OnView)
    ON_COMMAND_RANGE(ID_MBX_VIEW_DETAILS, ID_MBX_VIEW_DETAILS, OnView)
    ON_COMMAND_RANGE(ID_VIEW_TB_LARGE_ICONS, ID_VIEW_TB_DETAILS, OnView)
    ON_NOTIFY(NM_DBLCLK, IDC_MBX_LIST, OnListDoubleClick)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MBX_LIST, OnListItemChanged)
END_MESSAGE_MAP()

CManageMailboxPage::CManageMailboxPage(CMailboxStore& store)
    : CPropertyPage(IDD_MANAGE_MAILBOXES), m_store(store), m_list(store),
      m_nSortColumn(MBX_COLUMN_NUMBER), m_nView(MBX_VIEW_DETAILS)
{
}

BOOL CManageMailboxPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_accelerator.SetAcceleratorTable(MbxResourceModule(), IDR_MANAGER_ACCEL);
    CreateLibraryViewBar(m_toolbar, this, IDC_MBX_TOOLBAR_PLACE, IDC_MBX_VIEW_TOOLBAR);

    m_nSortColumn = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_LIST, "Sort", MBX_COLUMN_NUMBER);
    m_nView = (long)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_LIST, "View", MBX_VIEW_DETAILS);
    m_toolbar.CheckView(m_nView);

    // The list must be attached to its control before Initialize, which adds images, columns and
    // rows through the window.
    m_list.SubclassDlgItem(IDC_MBX_LIST, this);
    m_list.Initialize();
    m_list.SetSortColumn(m_nSortColumn);
    m_list.SetView(m_nView);

    m_password.Attach(IDC_MBX_PASSWORD, this);
    // A set password shows as its placeholder, which OK leaves as it was unless the user
    // typed another.
    m_supervisorPassword = GetConfigString(CFGSTR_SUPERVISOR_PASSWORD, 0);
    m_supervisorPassword.Decrypt(1);
    const int length = m_supervisorPassword.GetLength();
    // Only the length is needed, so the decrypted characters are overwritten in place before the
    // buffer is released as an empty string.
    SecureZeroMemory(m_supervisorPassword.GetBuffer(length), length);
    m_supervisorPassword.ReleaseBuffer(0);
    m_password.ShowStored(length);

    UpdateButtons();
    return TRUE;
}

BOOL CManageMailboxPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The tool tip of a view button is the library's string of the button's command.
    if (m_toolbar.AnswerToolTip((NMHDR*)lParam, pResult))
        return TRUE;
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL CManageMailboxPage::PreTranslateMessage(MSG* pMsg)
{
    // Accelerators go first, so a key translated here does not reach the Enter test or the
    // dialog's own key handling.
    if (m_accelerator.TranslateDialogAccelerator(m_hWnd, pMsg))
        return TRUE;
    // Enter in the list runs its default action, Properties, instead of the sheet's OK.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_list.GetSafeHwnd() != NULL &&
        pMsg->hwnd == m_list.GetSafeHwnd() && ::GetKeyState(VK_CONTROL) >= 0 &&
        ::GetKeyState(VK_MENU) >= 0) {
        OnProperties();
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CManageMailboxPage::UpdateButtons()
{
    m_list.UpdateCommandStates();
    const struct { int id; BOOL enable; } buttons[] = {
        {IDC_MBX_PROPERTIES, m_list.IsOneSelected()},
        {IDC_MBX_REMOVE, m_list.CanRemove()},
        {IDC_MBX_SET_DEFAULT, m_list.CanSetDefault()},
    };
    for (const auto& b : buttons)
        if (CWnd* button = GetDlgItem(b.id))
            button->EnableWindow(b.enable);
}

// The mailboxes in the engine's database changed: there is nothing left to cancel.
void CManageMailboxPage::MailboxesChanged()
{
    UpdateButtons();
    CancelToClose();
}

void CManageMailboxPage::OnAdd()
{
    CAddMailboxDlg dlg(m_store, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The row reads its type and name from the store, so the dialog must have added the mailbox
    // there before ending with IDOK.
    m_list.AddMailboxItem(dlg.GetNumber());
    MailboxesChanged();
}

void CManageMailboxPage::OnProperties()
{
    // A double click, Enter or an accelerator comes here without passing a disabled button, so the
    // selection is checked again.
    m_list.UpdateCommandStates();
    if (!m_list.IsOneSelected())
        return;
    int index = m_list.GetSelection();
    CManageMailboxItem* item = m_list.GetMailboxItem(index);
    if (item == NULL)
        return;
    CMailboxCfgSheet sheet(item->GetNumber(), this, 0);
    if (sheet.DoModal() != IDOK)
        return;
    m_list.RefreshItem(index);
    MailboxesChanged();
}

void CManageMailboxPage::OnRemove()
{
    m_list.UpdateCommandStates();
    if (!m_list.CanRemove())
        return;
    if (MessageBox(MbxLoadText(IDS_REMOVE_MAILBOX_CONFIRM), MbxLoadText(IDS_REMOVE_MAILBOX_CAPTION),
                   MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    BOOL removed = FALSE;
    // Backwards, because DeleteItem moves the later rows up: removing row 2 turns row 3 into row
    // 2, which a forward loop would step over.
    for (int i = m_list.GetItemCount() - 1; i >= 0; --i) {
        CManageMailboxItem* item = m_list.GetMailboxItem(i);
        if (item == NULL || !m_list.IsSelected(i))
            continue;
        // A mailbox the engine refuses to delete stays listed; the others go on.
        if (m_store.DeleteMailbox(item->GetNumber())) {
            m_list.DeleteItem(i);
            removed = TRUE;
        }
    }
    UpdateButtons();
    // If every deletion was refused, nothing changed and Cancel stays as it was.
    if (removed)
        CancelToClose();
}

void CManageMailboxPage::OnSetDefault()
{
    m_list.UpdateCommandStates();
    if (!m_list.CanSetDefault())
        return;
    CManageMailboxItem* item = m_list.GetMailboxItem(m_list.GetSelection());
    if (item == NULL)
        return;
    uint32_t number = item->GetNumber();
    // The former default mailbox as listed (its type reads 4).
    int former = -1;
    // Searched before SetDefault, by the types the items still hold; this is how the row that has
    // to lose its default mark is known afterwards.
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        CManageMailboxItem* other = m_list.GetMailboxItem(i);
        if (other != NULL && other->GetType() == MAILBOX_TYPE_DEFAULT)
            former = i;
    }
    BOOL done = m_store.SetDefault(number) != 0;
    // Both rows are read again even when SetDefault fails, so the list shows what the store
    // reports and not what was asked for.
    if (former >= 0)
        m_list.RefreshItem(former);
    int index = m_list.FindMailbox(number);
    if (index >= 0)
        m_list.RefreshItem(index);
    UpdateButtons();
    if (done)
        CancelToClose();
}

void CManageMailboxPage::OnSortColumn(UINT id)
{
    // The sort commands must be numbered in column order: name gives 0, number 1, type 2.
    m_list.SetSortColumn((int)(id - ID_MBX_SORT_NAME));
}

void CManageMailboxPage::OnSortDirection(UINT id)
{
    m_list.SetSortAscending(id == ID_MBX_SORT_ASCENDING);
}

void CManageMailboxPage::OnView(UINT id)
{
    long view;
    // Menu and toolbar commands for one view share a case; the toolbar is then marked from the
    // same value, so a choice in the menu shows there too.
    switch (id) {
    case ID_MBX_VIEW_LARGE_ICONS:
    case ID_VIEW_TB_LARGE_ICONS: view = MBX_VIEW_LARGE_ICONS; break;
    case ID_MBX_VIEW_SMALL_ICONS:
    case ID_VIEW_TB_SMALL_ICONS: view = MBX_VIEW_SMALL_ICONS; break;
    case ID_MBX_VIEW_LIST:
    case ID_VIEW_TB_LIST: view = MBX_VIEW_LIST; break;
    default: view = MBX_VIEW_DETAILS; break;
    }
    m_list.SetView(view);
    m_toolbar.CheckView(view);
}

void CManageMailboxPage::OnListDoubleClick(NMHDR*, LRESULT* result)
{
    OnProperties();
    *result = 0;
}

void CManageMailboxPage::OnListItemChanged(NMHDR*, LRESULT* result)
{
    // This notification comes per row, so moving the selection can run it several times; each run
    // recounts from the list.
    UpdateButtons();
    *result = 0;
}

void CManageMailboxPage::OnOK()
{
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_LIST, "Sort", (unsigned long)m_list.GetSortColumn());
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_LIST, "View", (unsigned long)m_list.GetView());
    CString typed;
    // An untouched placeholder does not count as typed text, so the stored password is not
    // overwritten with it.
    if (m_password.GetTyped(typed)) {
        CCryptString scrambled(typed);
        // Stored encrypted, the form OnInitDialog expects to decrypt; UpdateConfig follows the
        // write.
        scrambled.Encrypt();
        SetConfigString(CFGSTR_SUPERVISOR_PASSWORD, scrambled, 0);
        UpdateConfig();
    }
    CPropertyPage::OnOK();
}

// ---- Sheet --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMailboxSheet, CPropertySheet)
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

// Once a change reached the engine's database the Cancel button is disabled and OK reads
// Close: Escape and the close box then close as that button does, keeping what it keeps
// (the supervisor password, the sort order and the view).
HWND CMailboxSheet::CloseButton() const
{
    if (m_hWnd == NULL)
        return NULL;
    HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    HWND close = ::GetDlgItem(m_hWnd, IDOK);
    if (cancel != NULL && !::IsWindowEnabled(cancel) && close != NULL && ::IsWindowEnabled(close))
        return close;
    return NULL;
}

// Escape arrives as IDCANCEL; once Cancel is disabled it is replaced by a click on OK, which runs
// the page's OnOK.
BOOL CMailboxSheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDCANCEL)
        if (HWND close = CloseButton())
            return CPropertySheet::OnCommand(MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)close);
    return CPropertySheet::OnCommand(wParam, lParam);
}

void CMailboxSheet::OnClose()
{
    if (HWND close = CloseButton()) {
        CPropertySheet::OnCommand(MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)close);
        return;
    }
    // Default passes the original message on, so before any change the sheet closes as a cancel.
    Default();
}

void CMailboxSheet::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of the command itself, so 0xF063 must be masked to match
    // SC_CLOSE, 0xF060.
    if ((nID & 0xFFF0) == SC_CLOSE)
        if (HWND close = CloseButton()) {
            CPropertySheet::OnCommand(MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)close);
            return;
        }
    Default();
}

CMailboxSheet::CMailboxSheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_pPage(NULL), m_bPropertySet(FALSE)
{
    // The sheet owns the page: AddPage does not take it over, and the destructor deletes it.
    m_pPage = new CManageMailboxPage(MbxLibraryStore());
    AddPage(m_pPage);
    // What the page changes is written by OK alone.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

CMailboxSheet::~CMailboxSheet() { delete m_pPage; }

BOOL CMailboxSheet::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    SetInstanceProperty();
    HICON icon = (HICON)::LoadImageA(MbxResourceModule(), MAKEINTRESOURCE(IDI_MAILBOX_MANAGER),
                                     IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    if (icon != NULL)
        SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
    RestoreWindowPosition();
    return result;
}

// A property already there is left alone and m_bPropertySet stays FALSE, so that
// RemoveInstanceProperty frees only a block this object set.
void CMailboxSheet::SetInstanceProperty()
{
    m_strProperty = CString(kPropertyPrefix) + GetProductString(PROD_IDENTITY_CODE);
    if (GetProp(m_strProperty) != NULL)
        return;
    // The extra byte holds the terminating zero: the 17-character prefix with a 2-character code
    // takes 20 bytes.
    int size = m_strProperty.GetLength() + 1;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)size);
    if (block == NULL)
        return;
    if (void* p = ::GlobalLock(block)) {
        memcpy(p, (LPCTSTR)m_strProperty, (size_t)size);
        ::GlobalUnlock(block);
    }
    if (SetProp(m_strProperty, block))
        m_bPropertySet = TRUE;
    else
        ::GlobalFree(block);
}

// Windows does not free the memory behind a property, so the block taken off the window is freed
// here; clearing the flag makes a second call do nothing.
void CMailboxSheet::RemoveInstanceProperty()
{
    if (!m_bPropertySet)
        return;
    HANDLE block = RemoveProp(m_strProperty);
    if (block != NULL)
        ::GlobalFree(block);
    m_bPropertySet = FALSE;
}

void CMailboxSheet::RestoreWindowPosition()
{
    // Without a saved place the window stays where it opened (centred on its owner).
    int x = 0, y = 0;
    if (!StoredCoordinate("XOrigin", x) || !StoredCoordinate("YOrigin", y))
        return;
    CRect window;
    GetWindowRect(&window);
    // The caption strip at the saved place must be on the screen somewhere.
    CRect strip(x, y, x + window.Width(), y + ::GetSystemMetrics(SM_CYCAPTION));
    CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    CRect common;
    // For a window 400 wide, x = -390 leaves 10 pixels in view and is restored; x = -400 leaves
    // none, and the window stays put.
    if (!common.IntersectRect(&strip, &screen))
        return;
    SetWindowPos(NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMailboxSheet::SaveWindowPosition()
{
    // The length must be set before the call. rcNormalPosition is the restored place, so a
    // minimized window does not save its minimized one.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(&placement))
        return;
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_POSITION, "XOrigin",
                           (unsigned long)(uint32_t)placement.rcNormalPosition.left);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, MBX_KEY_POSITION, "YOrigin",
                           (unsigned long)(uint32_t)placement.rcNormalPosition.top);
}

void CMailboxSheet::OnDestroy()
{
    // Both steps need the window handle, so they come before the base handler.
    SaveWindowPosition();
    RemoveInstanceProperty();
    CPropertySheet::OnDestroy();
}
