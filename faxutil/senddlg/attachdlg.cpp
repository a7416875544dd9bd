/*
 * Runs a customised file dialog that stays open while the user collects attachments, each kept
 * both as a row of a list view and as a CAttachmentItem in m_List. Names typed or picked in the
 * dialog go through AttachText, while dropped files and scanned pages go straight to AttachFile,
 * where the paths meet. A row's item data points at its CAttachmentItem, so rows and m_List have
 * to change together. Button and menu states are recomputed from the selection after a change, and
 * Finish stores the result that DoModal hands back. Opening an item and removing selected rows are
 * free functions that depend on their arguments, not on this dialog.
 */
#include "attachdlg.h"

#include <dlgs.h>
#include <shellapi.h>

#include "convdlg.h"
#include "senddlgres.h"
#include "sendtext.h"
#include "shellstate.h"
#include "utilshell.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

// Used for both the allocation and nMaxFile, so the system can't write past the end of the buffer.
const DWORD kNameBufferSize = 32768;
// In milliseconds: 10 * 60 * 1000 = 600000, ten minutes. It is shared by all instances and changed
// through SetScanTimeLimit.
DWORD g_scanTimeLimit = 10 * 60 * 1000;
BOOL g_twainFound = FALSE;

const char kAdvancedFaxKey[] = "Utility\\AdvancedFax";

BOOL IsFolder(const char* path)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would pass as a folder.
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

CString WithBackslash(const CString& folder)
{
    // An empty folder stays empty; adding a backslash would turn a relative name into one at the
    // root of the drive.
    if (folder.IsEmpty() || folder.Right(1) == "\\")
        return folder;
    return folder + "\\";
}

CString UpperExtension(const CString& path)
{
    // The dot is looked for in the file name alone, so "C:\a.b\readme" gives an empty extension
    // and not "B\README". With several dots the last one counts: "x.tar.gz" gives "GZ".
    CString name = SendNameOf(path);
    int dot = name.ReverseFind('.');
    if (dot < 0)
        return CString();
    CString ext = name.Mid(dot + 1);
    ext.MakeUpper();
    return ext;
}

// The list view of the file dialog's folder view.
HWND FolderListView(HWND fileDialog)
{
    // lst2 is the container of the folder view and the real list view is its child. The container
    // itself is the fallback when no such child exists yet, so callers get NULL only when lst2 is
    // absent.
    HWND view = GetDlgItem(fileDialog, lst2);
    if (view == NULL)
        return NULL;
    HWND list = FindWindowExA(view, NULL, WC_LISTVIEWA, NULL);
    return list ? list : view;
}

}  // namespace

// ---------------------------------------------------------------- the subclassed controls

LRESULT CAttachButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The system's dialog sets the caption of its default button again while it runs. Any new text
    // that contains the original caption is swapped for the attach caption here; other texts pass
    // unchanged.
    if (message == WM_SETTEXT && lParam != 0) {
        const char* text = (const char*)lParam;
        // With m_bFirst set, the caption is captured just before its first change. OnInitDone
        // clears the flag and fills m_strSaved itself.
        if (m_bFirst) {
            m_bFirst = 0;
            char old[128] = {};
            ::GetWindowTextA(m_hWnd, old, sizeof old);
            m_strSaved = old;
        }
        // An empty saved caption has to be ruled out first, because strstr finds an empty string
        // in every text.
        if (!m_strSaved.IsEmpty() && strstr(text, m_strSaved) != nullptr) {
            CString attach = UtilLoadString(IDS_SD_ATTACH_BUTTON);
            return CButton::WindowProc(message, wParam, (LPARAM)(LPCSTR)attach);
        }
    }
    return CButton::WindowProc(message, wParam, lParam);
}

LRESULT CAttachNameEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A key typed in the name field drops the selection in the folder view, so selected files and
    // typed text don't stand side by side.
    if (message == WM_KEYDOWN || message == WM_CHAR) {
        // GA_ROOT climbs to the top window, which reaches the file dialog even when the edit sits
        // inside a combo box.
        HWND list = FolderListView(::GetParent(m_hWnd) == NULL ? NULL : ::GetAncestor(m_hWnd, GA_ROOT));
        if (list != NULL && ::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0) > 0) {
            // Item -1 addresses all rows. With state left at 0 and only LVIS_SELECTED in the mask,
            // the message clears the selection and leaves other states, such as focus, alone.
            LVITEMA lv = {};
            lv.stateMask = LVIS_SELECTED;
            ::SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&lv);
        }
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CAttachmentDialog, CFileDialog)
    ON_BN_CLICKED(IDC_ATTACH_OK, OnAttachOK)
    ON_BN_CLICKED(IDC_ATTACH_HELP, OnHelpButton)
    ON_BN_CLICKED(IDC_OPTIONS, OnOptions)
    ON_BN_CLICKED(IDC_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_SCAN, OnScan)
    ON_COMMAND(IDC_ADD_FILE, OnAddCommand)
    ON_COMMAND(ID_OPEN_ITEM, OnOpenItem)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_ATTACH_LIST, OnItemChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_ATTACH_LIST, OnListDblClk)
    ON_NOTIFY(LVN_KEYDOWN, IDC_ATTACH_LIST, OnListKeyDown)
    ON_MESSAGE(WM_FILELIST_DROPPED, OnDropped)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAttachmentDialog::CAttachmentDialog(const char* filter, CWnd* parent)
    : CFileDialog(TRUE, NULL, NULL, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, parent),
      m_bSendAsData(0), m_strDefaultExt("FAX"), m_strFilterText(filter ? filter : ""), m_nResult(0),
      m_pNames(new char[kNameBufferSize])
{
    // m_ofn keeps only a pointer to the title, so the text lives in a member that lasts as long as
    // the dialog object.
    m_strTitle = UtilLoadString(IDS_SD_ATTACH_TITLE);
    m_ofn.lpstrTitle = m_strTitle;
    m_ofn.hInstance = UtilInstance();
    SetTemplate(0, IDD_ATTACH_CHILD);
    m_ofn.hInstance = UtilInstance();
    // The selection is read from the dialog itself; the system's buffer only needs to hold
    // whatever it writes, so it is large.
    memset(m_pNames, 0, kNameBufferSize);
    m_ofn.lpstrFile = m_pNames;
    m_ofn.nMaxFile = kNameBufferSize;
    // Read once per dialog object; AttachFile copies these three values into each new item as its
    // starting options.
    m_nPageSize = (int)GetConfigOption(CFG_PAGE_SIZE, 0);
    m_nResolution = (int)GetConfigOption(CFG_RESOLUTION, 0);
    m_nOrientation = (int)GetConfigOption(CFG_ORIENTATION, 0);
}

CAttachmentDialog::~CAttachmentDialog()
{
    delete[] m_pNames;
}

void CAttachmentDialog::SetScanTimeLimit(DWORD ms)
{
    g_scanTimeLimit = ms;
}

// Finish records its result in m_nResult, which takes precedence over the base class's answer.
// Zero means Finish never ran, and then anything but IDOK counts as IDCANCEL.
INT_PTR CAttachmentDialog::DoModal()
{
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    m_strPreviousFolder = previous;
    CString documents = GetConfigString(CFGSTR_DOCUMENT_DIR, 0);
    // m_ofn borrows the characters of the local string, which stays alive until the modal call
    // below has returned.
    m_ofn.lpstrInitialDir = documents.IsEmpty() ? nullptr : (LPCSTR)documents;
    m_nResult = 0;
    INT_PTR r = CFileDialog::DoModal();
    // The dialog changes the process's current folder while it runs; the caller gets its
    // own back.
    SetCurrentDirectoryA(m_strPreviousFolder);
    if (m_nResult != 0)
        return m_nResult;
    return r == IDOK ? IDOK : IDCANCEL;
}

BOOL CAttachmentDialog::IsTwainInstalled()
{
    // Only a positive answer is remembered. After a negative one the folders are looked up again
    // at the next call.
    if (g_twainFound)
        return TRUE;
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    static const char* const names[] = {"TWAIN", "TWAIN32", "TWAIN_32"};
    for (const char* name : names) {
        // The test is whether a folder of one of these names exists in the Windows folder; no
        // driver is loaded or asked.
        if (IsFolder(WithBackslash(windows) + name)) {
            g_twainFound = TRUE;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CAttachmentDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    static const UINT titles[] = {IDS_SD_COL_NAME, IDS_SD_COL_SIZE, IDS_SD_COL_TYPE, IDS_SD_COL_SENDAS};
    m_ListCtrl.Create(IDC_ATTACH_LIST, this, 4, titles);
    m_ListCtrl.DragAcceptFiles(TRUE);
    m_ListCtrl.SetContextMenu(IDR_SEND_MENUS, 4, this);
    BOOL twain = IsTwainInstalled();
    m_ListCtrl.EnableMenuCommand(IDC_SCAN, twain);
    m_ListCtrl.EnableMenuCommand(ID_OPEN_ITEM, FALSE);
    m_ListCtrl.EnableMenuCommand(IDC_OPTIONS, FALSE);
    m_ListCtrl.EnableMenuCommand(IDC_REMOVE, FALSE);
    m_ListCtrl.SetDefaultMenuCommand(ID_OPEN_ITEM);
    m_strCurrentFolder = GetConfigString(CFGSTR_DOCUMENT_DIR, 0);
    SetCurrentDirectoryA(m_strCurrentFolder);
    // Shows the attachments already in the list, such as those of an earlier visit. They only need
    // rows, so m_List is not changed here.
    POSITION pos = m_List.GetHeadPosition();
    while (pos) {
        CAttachmentItem* item = m_List.GetItem(pos);
        const CString& path = item->GetPath();
        // A printed document gets an empty folder. Folder and name are given to the control before
        // the row is added, the same order as in AttachFile.
        m_ListCtrl.SetCurrentFolder(item->IsPrintedDocument() ? CString() : SendFolderOf(path));
        m_ListCtrl.SetCurrentFileName(item->GetItemText(0));
        int row = m_ListCtrl.AddAttachment(item, TRUE);
        if (row >= 0)
            m_ListCtrl.SetSendAs(row, item);
    }
    if (m_ListCtrl.GetItemCount() > 0)
        m_ListCtrl.SelectOne(0);
    GetDlgItem(IDC_SCAN)->EnableWindow(twain);
    UpdateButtons();
    return TRUE;
}

void CAttachmentDialog::OnInitDone()
{
    // This object is the child pane; the system's file dialog with its standard buttons and fields
    // is the parent window.
    CWnd* frame = GetParent();
    if (frame == nullptr)
        return;
    frame->CenterWindow(CWnd::GetDesktopWindow());
    if (CWnd* ok = frame->GetDlgItem(IDOK)) {
        // The button is subclassed and its old caption saved before the new caption is set, so
        // that later resets by the system can be recognised.
        m_AttachButton.SubclassWindow(ok->m_hWnd);
        m_AttachButton.m_bFirst = 0;
        char old[128] = {};
        ::GetWindowTextA(ok->m_hWnd, old, sizeof old);
        m_AttachButton.m_strSaved = old;
        ok->SetWindowText(UtilLoadString(IDS_SD_ATTACH_BUTTON));
    }
    if (CWnd* cancel = frame->GetDlgItem(IDCANCEL)) {
        // Cancel is hidden rather than destroyed, and loses its tab stop so that the keyboard
        // can't land on it.
        cancel->ShowWindow(SW_HIDE);
        cancel->ModifyStyle(WS_TABSTOP, 0);
    }
    if (CWnd* lookIn = frame->GetDlgItem(stc4))
        lookIn->SetWindowText(UtilLoadString(IDS_SD_LOOK_IN));
    // Depending on the dialog's layout the name field is the plain edit edt1 or sits in the combo
    // cmb13, so both are tried.
    HWND name = ::GetDlgItem(frame->m_hWnd, edt1);
    if (name == NULL) {
        HWND combo = ::GetDlgItem(frame->m_hWnd, cmb13);
        name = combo ? ::FindWindowExA(combo, NULL, "Edit", NULL) : NULL;
        if (name == NULL)
            name = combo;
    }
    if (name != NULL)
        m_NameEdit.SubclassWindow(name);
    GetDlgItem(IDC_SCAN)->EnableWindow(IsTwainInstalled());
}

// Takes the extension for names typed without one from the chosen file type. With
// "Fax|*.fax;*.bft|All|*.*||", index 0 reads part 1, cuts it at the semicolon to "*.fax" and gives
// "fax". Index 1 reads part 3, "*.*", and gives an empty extension, so nothing is added to typed
// names.
void CAttachmentDialog::OnTypeChange()
{
    CWnd* frame = GetParent();
    int index = frame ? (int)frame->SendDlgItemMessage(cmb1, CB_GETCURSEL, 0, 0) : -1;
    // nFilterIndex counts from 1 while the combo counts from 0.
    if (index < 0)
        index = (int)m_ofn.nFilterIndex - 1;
    // The n-th pattern of "text|pattern|text|pattern||".
    CString rest = m_strFilterText;
    CString pattern;
    // Texts and patterns alternate, so the pattern of type n is part 2n+1. Once the text runs out,
    // the remaining parts are empty.
    for (int i = 0; i <= 2 * index + 1; ++i) {
        int bar = rest.Find('|');
        CString part = bar < 0 ? rest : rest.Left(bar);
        rest = bar < 0 ? CString() : rest.Mid(bar + 1);
        if (i == 2 * index + 1)
            pattern = part;
    }
    int semicolon = pattern.Find(';');
    if (semicolon >= 0)
        pattern = pattern.Left(semicolon);
    int dot = pattern.ReverseFind('.');
    CString ext = dot < 0 ? CString() : pattern.Mid(dot + 1);
    m_strDefaultExt = (ext == "*" || pattern == "*") ? CString() : ext;
}

// Reads the name field directly from the parent window, trying edt1 and then cmb13; without either
// the text is empty and AttachText has no names to work on.
CString CAttachmentDialog::CurrentFileText() const
{
    CWnd* frame = GetParent();
    if (frame == nullptr)
        return CString();
    HWND box = ::GetDlgItem(frame->m_hWnd, edt1);
    if (box == NULL)
        box = ::GetDlgItem(frame->m_hWnd, cmb13);
    if (box == NULL)
        return CString();
    int n = ::GetWindowTextLengthA(box);
    CString text;
    ::GetWindowTextA(box, text.GetBuffer(n + 1), n + 1);
    text.ReleaseBuffer();
    return text;
}

BOOL CAttachmentDialog::OnFileNameOK()
{
    AttachText(CurrentFileText());
    return TRUE;   // the dialog stays open
}

void CAttachmentDialog::OnAddCommand()
{
    AttachText(CurrentFileText());
}

// Splits the text into names, completes each to a full path and attaches every file it matches. A
// name that matches none gets its own message, and the loop goes on with the next one.
void CAttachmentDialog::AttachText(const char* text)
{
    CStringArray names;
    SendSplitFileNames(text, names);
    CString folder = m_hWnd ? GetFolderPath() : CString();
    // GetFolderPath needs a live window and may give nothing, for instance in a virtual folder;
    // the folder noted in OnInitDialog then stands in.
    if (folder.IsEmpty())
        folder = m_strCurrentFolder;
    for (int i = 0; i < names.GetSize(); ++i) {
        CString name = names[i];
        // With the default extension FAX and the folder C:\in, "a" becomes "C:\in\a.FAX" and "*"
        // becomes "C:\in\*.FAX". A name that already has a dot is left as typed.
        if (SendNameOf(name).Find('.') < 0 && !m_strDefaultExt.IsEmpty())
            name += "." + m_strDefaultExt;
        if (name.Find(':') < 0) {
            if (!name.IsEmpty() && name[0] == '\\')
                name = folder.Left(2) + name;
            else
                name = WithBackslash(folder) + name;
        }
        // Names with wildcards skip the full-path step and go to the search as they are.
        BOOL wild = name.FindOneOf("*?") >= 0;
        if (!wild) {
            char full[MAX_PATH * 4] = {};
            if (GetFullPathNameA(name, sizeof full, full, nullptr) > 0)
                name = full;
        }
        WIN32_FIND_DATAA fd;
        // A plain name goes through the search too: this proves that it exists, tells files from
        // folders and supplies the name as stored on disk.
        HANDLE find = FindFirstFileA(name, &fd);
        int attached = 0;
        if (find != INVALID_HANDLE_VALUE) {
            CString base = WithBackslash(SendFolderOf(name));
            do {
                // In a do loop, continue jumps to the condition, so the search still advances past
                // a folder, and a plain name that is a folder ends the loop with nothing attached.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                AttachFile(base + fd.cFileName);
                ++attached;
            } while (wild && FindNextFileA(find, &fd));
            FindClose(find);
        }
        // The count covers files only, so a pattern that matches nothing but folders is reported
        // as not found as well. The message shows the name as the user typed it.
        if (attached == 0) {
            CString message;
            message.Format(UtilLoadString(IDS_SD_NOT_FOUND), (LPCSTR)names[i]);
            ::MessageBoxA(m_hWnd ? GetParent()->m_hWnd : NULL, message, UtilLoadString(IDS_SD_ATTACH_TITLE), MB_OK | MB_ICONEXCLAMATION);
        }
    }
    UpdateButtons();
}

void CAttachmentDialog::AttachFile(const char* path)
{
    m_bSendAsData = 0;
    CAttachmentItem* item = new CAttachmentItem;
    item->m_nPageSize = m_nPageSize;
    item->m_nResolution = m_nResolution;
    item->m_nOrientation = m_nOrientation;
    item->SetKind(m_bSendAsData ? CAttachmentItem::kindData : CAttachmentItem::kindFax);
    // Has to be read before the item is appended; the first attachment is the one that gets
    // selected.
    BOOL wasEmpty = m_List.IsEmpty();
    // With a list window, folder and name go to the control before the row is added. Without one,
    // the path is set on the item directly, so attaching also works before the window exists.
    if (m_ListCtrl.GetSafeHwnd()) {
        m_ListCtrl.SetCurrentFolder(SendFolderOf(path));
        m_ListCtrl.SetCurrentFileName(SendNameOf(path));
        int row = m_ListCtrl.AddAttachment(item, TRUE);
        if (row >= 0)
            m_ListCtrl.SetSendAs(row, item);
        m_List.Append(item);
        if (wasEmpty)
            m_ListCtrl.SelectOne(0);
    } else {
        item->SetPath(path);
        m_List.Append(item);
    }
    m_List.SetModified(1);
}

LRESULT CAttachmentDialog::OnDropped(WPARAM, LPARAM path)
{
    // A path that doesn't exist and a dropped folder are ignored without a message.
    if (path != 0 && GetFileAttributesA((const char*)path) != INVALID_FILE_ATTRIBUTES && !IsFolder((const char*)path))
        AttachFile((const char*)path);
    UpdateButtons();
    return 0;
}

CAttachmentItem* CAttachmentDialog::SelectedItem() const
{
    // Gives an item only when exactly one row is selected; none or several give null, which
    // callers have to check.
    if (m_ListCtrl.CountSelected() != 1)
        return nullptr;
    return reinterpret_cast<CAttachmentItem*>(m_ListCtrl.GetItemData(m_ListCtrl.NextSelected(-1)));
}

void CAttachmentDialog::UpdateButtons()
{
    // AttachText can end here while no list window exists.
    if (!m_ListCtrl.GetSafeHwnd())
        return;
    int selected = m_ListCtrl.CountSelected();
    CAttachmentItem* one = SelectedItem();
    // Options and Open need a single item that isn't a printed document, while Remove takes any
    // selection. With two rows selected, Remove is on and the other two are off.
    BOOL single = selected == 1 && one != nullptr && !one->IsPrintedDocument();
    struct { UINT id; BOOL on; } rules[] = {{IDC_OPTIONS, single}, {IDC_REMOVE, selected > 0}};
    for (auto& r : rules) {
        CWnd* button = GetDlgItem(r.id);
        if (button == nullptr)
            continue;
        // The focus moves away before the button is disabled, since a disabled window that holds
        // the focus leaves the keyboard without a target.
        if (!r.on && ::GetFocus() == button->m_hWnd)
            GetDlgItem(IDC_ATTACH_OK)->SetFocus();
        button->EnableWindow(r.on);
        m_ListCtrl.EnableMenuCommand(r.id, r.on);
    }
    m_ListCtrl.EnableMenuCommand(ID_OPEN_ITEM, single);
}

void CAttachmentDialog::OnItemChanged(NMHDR*, LRESULT* result)
{
    // Selecting another row can send several notifications, for the row losing and the row gaining
    // the selection. UpdateButtons works from the list's current state, so repeated calls give the
    // same result.
    UpdateButtons();
    *result = 0;
}

void CAttachmentDialog::OnListDblClk(NMHDR*, LRESULT* result)
{
    OnOpenItem();
    *result = 0;
}

void CAttachmentDialog::OnListKeyDown(NMHDR* hdr, LRESULT* result)
{
    if (reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey == VK_DELETE)
        RemoveSelected(TRUE);
    *result = 0;
}

// A FAX file goes to the fax preview, a BFT file is not opened at all, and anything else is opened
// by the program registered for its type.
void SendOpenAttachment(CWnd* owner, CAttachmentItem* item)
{
    if (item == nullptr || item->IsPrintedDocument())
        return;
    const CString& path = item->GetPath();
    CString ext = UpperExtension(path);
    if (ext == "FAX") {
        HCURSOR cursor = SetCursor(LoadCursor(NULL, IDC_WAIT));
        UINT r = UtilPreviewFax(path);
        SetCursor(cursor);
        // Follows the WinExec convention, where values up to 32 are error codes; the code is shown
        // in the message.
        if (r <= 32) {
            CString message;
            message.Format(UtilLoadString(IDS_SD_WINEXEC_FAILED), r);
            ::MessageBoxA(owner->GetSafeHwnd(), message, UtilLoadString(IDS_SD_ATTACH_TITLE), MB_OK | MB_ICONEXCLAMATION);
        }
    } else if (ext != "BFT") {
        CString folder = SendFolderOf(path);
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof info;
        // SEE_MASK_FLAG_NO_UI keeps the system from showing its own error box, and the result
        // isn't examined, so a file without a registered program simply doesn't open.
        info.fMask = SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
        info.hwnd = owner->GetSafeHwnd();
        info.lpVerb = "open";
        info.lpFile = path;
        info.lpDirectory = folder;
        info.nShow = SW_SHOWDEFAULT;
        ShellExecuteExA(&info);
    }
}

void CAttachmentDialog::OnOpenItem()
{
    SendOpenAttachment(this, SelectedItem());
}

void CAttachmentDialog::OnOptions()
{
    CAttachmentItem* item = SelectedItem();
    if (item == nullptr || item->IsPrintedDocument())
        return;
    int row = m_ListCtrl.NextSelected(-1);
    if (UpperExtension(item->GetPath()) == "FAX") {
        CFaxFileOptionsDialog dialog(this, 0);
        dialog.FillFrom(*item);
        if (dialog.DoModal() != IDOK)
            return;
        dialog.ApplyTo(*item);
        // The range counts both ends: pages 2 to 5 give 5 - 2 + 1 = 4. A last page of 0 means no
        // range was set, and the whole page count is used.
        int pages = item->m_nLastPage > 0 ? item->m_nLastPage - item->m_nFirstPage + 1 : item->GetPageCount();
        CString text;
        if (item->m_nLastPage > 0)
            text.Format(UtilLoadString(IDS_SD_PAGES), pages);
        else
            text = CFileListCtrl::PagesText(pages);
        m_ListCtrl.SetItemText(row, 1, text);
        m_List.SetModified(1);
    } else {
        // Other file types get the conversion options, and their row is refreshed through
        // SetSendAs. Cancelling either dialog leaves item and list unmodified.
        CConvertOptionsDialog dialog(this, 0);
        dialog.FillFrom(*item);
        if (dialog.DoModal() != IDOK)
            return;
        dialog.ApplyTo(*item);
        m_ListCtrl.SetSendAs(row, item);
        m_List.SetModified(1);
    }
}

void SendRemoveSelectedAttachments(CFileListCtrl& rows, CAttachmentList& list)
{
    // Goes from the bottom up, because deleting a row shifts those below it: with rows 1 and 3
    // selected, 3 goes first and 1 keeps its index.
    for (int row = rows.GetItemCount() - 1; row >= 0; --row) {
        if (!(rows.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        // The pointer is fetched while the row still exists; after DeleteRow this index would
        // belong to another row or to none.
        CAttachmentItem* item = reinterpret_cast<CAttachmentItem*>(rows.GetItemData(row));
        rows.DeleteRow(row);
        list.Remove(item);
    }
}

void CAttachmentDialog::RemoveSelected(BOOL fromKey)
{
    int first = m_ListCtrl.NextSelected(-1);
    if (first < 0)
        return;
    SendRemoveSelectedAttachments(m_ListCtrl, m_List);
    m_List.SetModified(1);
    int count = m_ListCtrl.GetItemCount();
    if (count > 0) {
        // After the Delete key the selection stays in place: removing row 2 of 5 selects the new
        // row 2, removing the last row 4 selects row 3. After the button, the topmost visible row
        // is selected.
        int select = fromKey ? (first < count ? first : count - 1) : m_ListCtrl.GetTopIndex();
        m_ListCtrl.SelectOne(select);
    }
    if (fromKey)
        m_ListCtrl.SetFocus();
    UpdateButtons();
    // UpdateButtons may have moved the focus off Remove while nothing was selected. It returns
    // there if the button is enabled, so the user can press it again.
    if (!fromKey) {
        CWnd* remove = GetDlgItem(IDC_REMOVE);
        if (remove->IsWindowEnabled())
            remove->SetFocus();
    }
}

void CAttachmentDialog::OnRemove()
{
    RemoveSelected(FALSE);
}

// Starts the configured viewer in scan mode with a fresh file name, waits for it to end and
// attaches the file if it has content.
void CAttachmentDialog::OnScan()
{
    CString target = UtilMakeUniqueName(GetConfigString(CFGSTR_WORK_DIR, 0), "SCAN0000", "FAX");
    if (target.IsEmpty())
        return;
    CString program, rest;
    UtilSplitCommandLine(GetConfigString(CFGSTR_VIEWER_PROGRAM, 0), program, rest);
    // The program path is quoted because CreateProcessA gets no separate application name and
    // would otherwise split a path at its spaces.
    CString line = "\"" + program + "\"";
    if (!rest.IsEmpty())
        line += " " + rest;
    line += " /scanandexit " + target;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    CString buffer = line;
    if (program.IsEmpty() ||
        !CreateProcessA(NULL, buffer.GetBuffer(buffer.GetLength() + 1), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        DeleteFileA(target);
        return;
    }
    buffer.ReleaseBuffer();
    // Wait for the viewer, repainting but taking no input; a quit request ends the wait and
    // is put back for the program's own loop; a scan that takes too long is given up.
    DWORD start = GetTickCount();
    BOOL quit = FALSE, timedOut = FALSE;
    WPARAM quitCode = 0;
    for (;;) {
        // The unsigned difference stays right when the tick counter wraps around to zero during
        // the wait.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= g_scanTimeLimit) {
            timedOut = TRUE;
            break;
        }
        // Each round waits only for the time that is left. The call also returns when messages
        // arrive, which are handled below before the process is waited for again.
        DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, g_scanTimeLimit - elapsed, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            break;
        if (r == WAIT_TIMEOUT) {
            timedOut = TRUE;
            break;
        }
        MSG msg;
        // Mouse, keyboard and other messages are removed and dropped. WM_PAINT has to be
        // dispatched, because it keeps coming back until the window has painted.
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = TRUE;
                quitCode = msg.wParam;
            } else if (msg.message == WM_PAINT) {
                DispatchMessageA(&msg);
            }
        }
        if (quit)
            break;
    }
    // Closing the handles doesn't end the viewer; after a timeout or a quit request it can go on
    // running.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (quit) {
        PostQuitMessage((int)quitCode);
        return;
    }
    if (timedOut) {
        ::MessageBoxA(m_hWnd, UtilLoadString(IDS_SD_SCAN_TIMEOUT), m_strTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // The viewer's exit code isn't consulted: a file size above zero is what counts as a
    // successful scan. Both halves of the size are tested, so a multiple of 4 GB isn't taken for
    // empty.
    if (GetFileAttributesExA(target, GetFileExInfoStandard, &data) && (data.nFileSizeLow || data.nFileSizeHigh)) {
        AttachFile(target);
        UpdateButtons();
    } else {
        DeleteFileA(target);   // the empty name holder: nothing was scanned
    }
}

void CAttachmentDialog::Finish(int result)
{
    // The view style, such as icons or details, has to be read before EndDialog, while the folder
    // view still exists.
    HWND list = FolderListView(GetParent()->m_hWnd);
    if (list != NULL)
        SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kAdvancedFaxKey, "Attachment State",
                               (unsigned long)(::GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK));
    // Set before the dialog ends, since DoModal reads it afterwards. EndDialog goes to the parent,
    // because this window is only the child pane.
    m_nResult = result;
    ::EndDialog(GetParent()->m_hWnd, result);
}

void CAttachmentDialog::OnAttachOK()
{
    Finish(IDOK);
}

void CAttachmentDialog::OnAttachCancel()
{
    Finish(IDCANCEL);
}

void CAttachmentDialog::OnOK()
{
    // Enter in the list or on a button of the child: the buttons' own commands handle it.
}

void CAttachmentDialog::OnCancel()
{
    Finish(IDCANCEL);
}

void CAttachmentDialog::OnHelpButton()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0x20000 + IDD_ATTACH_CHILD, HELP_CONTEXT);
}

void CAttachmentDialog::OnDestroy()
{
    // Both controls belong to the system's dialog, so their original window procedures are
    // restored before the C++ members that subclassed them go away. Either may be unattached if
    // OnInitDone didn't find its control.
    if (m_AttachButton.m_hWnd)
        m_AttachButton.UnsubclassWindow();
    if (m_NameEdit.m_hWnd)
        m_NameEdit.UnsubclassWindow();
    CFileDialog::OnDestroy();
}
