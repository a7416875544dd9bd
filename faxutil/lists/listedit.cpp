// The polling list, fax-on-demand list and touch-tone map editors.
#include "listedit.h"

#include <afxwin.h>
#include <afxdlgs.h>

#include <vector>

#include "attach.h"
#include "bitmaplist.h"
#include "cextstr.h"
#include "dropopen.h"
#include "errexc.h"
#include "fapitask.h"
#include "fodlist.h"
#include "listsres.h"
#include "printjob.h"
#include "sendres.h"
#include "shellres.h"
#include "shellstate.h"
#include "stdfiledlg.h"
#include "stdmodaldlg.h"
#include "utilshell.h"
#include <cfgids.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#if __has_include("convdlg.h")
#include "convdlg.h"
// Without this symbol the document list keeps its Options button disabled, and KeyOptions of the
// touch-tone dialog does nothing.
#define VLLISTS_HAVE_OPTION_DIALOGS 1
#endif

namespace {

// Bits of an item's m_dwOptions, which travel to and from PollOptions of the polling task. A
// password bit counts for the bitmap only together with a non-empty m_strDescription. A kept
// document is shown checked and its options are locked.
enum { optionPassword = 0x1, optionKept = 0x2 };
// The fixed control numbers of the old-style common file dialog: edt1, lst1 and cmb1 of dlgs.h. A
// dialog template used with it must keep them.
enum { ctlFileName = 1152, ctlFileList = 1120, ctlFileTypes = 1136 };

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The folder comes back with a closing backslash, ready for a name to be appended. An unset folder
// stays empty, so a bare name put behind it stays bare.
CString Folder(int id)
{
    CString folder = GetConfigString(id, 0);
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder;
}

// A drive letter alone counts as a folder too: "c:a.fax" is left as it is by Absolute, and so is
// "..\a.fax".
bool HasFolder(const CString& path)
{
    return path.FindOneOf("\\/:") >= 0;
}

// A path as the lists keep it: absolute (a bare name lies in the folder of configuration
// string folderId) and lower-cased.
CString Absolute(CString path, int folderId)
{
    // With the folder "C:\Fax", "  Report.FAX" becomes "c:\fax\report.fax". An empty path stays
    // empty and is not turned into the bare folder, which callers rely on to recognise unused
    // records.
    path.TrimLeft();
    if (!path.IsEmpty() && !HasFolder(path))
        path = Folder(folderId) + path;
    path.MakeLower();
    return path;
}

// A stored path (OEM code page, at most length bytes) as the lists keep it.
CString FromStored(const char* oem, int length, int folderId)
{
    // The text is converted from OEM first, because the lower-casing in Absolute works on ANSI
    // characters.
    CAnsiString text(oem, length);
    text.OemToCharA();
    return Absolute(text, folderId);
}

// The opposite of FromStored for the code page. It converts a copy, so the path held by the item
// stays in ANSI.
CString ToOem(const CString& path)
{
    CAnsiString text(path);
    text.CharToOemA();
    return text;
}

bool IsFax(const CString& path)
{
    return CPathString(path).HasExtension("FAX") != 0;
}

// Tells a document from a path that names only a folder, such as "c:\fax\", which the touch-tone
// dialog must not take as a choice.
bool HasBaseName(const CString& path)
{
    return !CPathString(path).GetBaseName().IsEmpty();
}

// Gives the application one round of idle work. There may be no application object, in which case
// nothing happens.
void RunIdleOnce()
{
    if (CWinApp* app = AfxGetApp())
        app->OnIdle(0);
}

// Tells the user of an error unless it is a cancel.
void ReportFailure(HWND owner, CException* e)
{
    int number = CErrorException::ExceptionToError(e);
    if (number != 0)
        MessageBoxA(owner, CErrorException::GetErrorString((unsigned)number), LoadText(IDS_UTIL_ERROR_CAPTION),
                    MB_ICONEXCLAMATION | MB_OK);
}

// Documents that a failed save had made are removed again; the user's own documents are
// never touched.
void ReleaseConverted(CAttachmentList& items)
{
    // GetItem also moves the position on, so each item is visited once. Clearing m_bConverted
    // makes a second call harmless: a document is not released twice.
    POSITION pos = items.GetHeadPosition();
    while (pos != nullptr) {
        CAttachmentItem* item = items.GetItem(pos);
        if (item->m_bConverted) {
            item->ReleaseUse(0);
            item->m_bConverted = 0;
        }
    }
}

// Every item of the list converted in list order; false when one failed (the user was
// told, and what the conversions had made is gone).
bool ConvertAll(CAttachmentList& items, CJobStatusDialog* status, HWND owner)
{
    try {
        POSITION pos = items.GetHeadPosition();
        while (pos != nullptr)
            items.GetItem(pos)->Convert(status);
        return true;
    } catch (CException* e) {
        // The status dialog is up and its owner disabled: the message goes over the dialog.
        ReportFailure(status != nullptr && status->GetSafeHwnd() != nullptr ? status->GetSafeHwnd() : owner, e);
        e->Delete();
    }
    // Reached only after a failure. Items converted before the failing one are released here, so
    // callers can simply return.
    ReleaseConverted(items);
    return false;
}

// The job-status dialog over the owner while the documents are converted: it shows what is
// being converted and its Cancel ends a conversion that waits (a print that never comes
// back). The conversions tell nothing to a dialog without a window, so it is made at once.
class CConversionStatus : public CJobStatusDialog
{
public:
    explicit CConversionStatus(CWnd* owner) : CJobStatusDialog(IDD_SEND_STATUS, owner) { Create(); }
};

// Compares without regard to case, as Windows paths are. PollingList asks it in both directions to
// find the documents that were added and those that were dropped.
bool Contains(const CAttachmentList& list, const CString& path)
{
    POSITION pos = list.GetHeadPosition();
    while (pos != nullptr)
        if (list.GetItem(pos)->GetPath().CompareNoCase(path) == 0)
            return true;
    return false;
}

// The engine's polling task: its handle, or 0 when there is none.
int FindPollingTask()
{
    // Walks the scheduled queue by index until a read returns a negative result. Only the task
    // header is read, which is enough to see the event type. The first polling task found is the
    // answer.
    FAPI_TASK header = {};
    for (int n = 0; FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, n, &header, sizeof header) >= 0; ++n)
        if (header.EventType == FAPI_EVENT_POLLING)
            return header.TaskHandle;
    return 0;
}

// ------------------------------------------------------------------ document-list dialog

class CDocListDialog : public CStdFileDialog
{
public:
    CDocListDialog(UINT templateId, CAttachmentList& items, CWnd* owner);

    // Set by the Done button alone. RunDocumentList returns it in place of the result of DoModal,
    // so leaving the dialog another way counts as a cancel.
    int m_bDone;
    int m_bChanged;

protected:
    BOOL OnInitDialog() override;
    BOOL OnFileNameOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The library's resources serve every message of its windows.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        UTIL_MANAGE_STATE();
        return CStdFileDialog::WindowProc(message, wParam, lParam);
    }

    afx_msg void OnView();
    afx_msg void OnRemove();
    afx_msg void OnOptions();
    afx_msg void OnDone();
    afx_msg void OnNameButton();
    afx_msg void OnNameFocus();
    afx_msg void OnNameChange();
    afx_msg void OnFilesFocus();
    afx_msg void OnFilesSelChange();
    afx_msg void OnTypesFocus();
    afx_msg void OnDocListFocus();
    afx_msg void OnDocListSelChange();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    int AddToBox(CAttachmentItem* item);
    void DeselectDocuments();
    void DeselectFiles();
    void UpdateButtons();
    std::vector<int> SelectedDocuments();
    // The cast holds because AddToBox is the one place that puts entries into the list box, and it
    // adds attachment items.
    CAttachmentItem* Document(int index) { return static_cast<CAttachmentItem*>(m_List.GetItem(index)); }
    // The typed name as a full path in the dialog's current folder.
    CString TypedPath();
    void AddFile(const CString& path);

    // The editor's own list, changed directly while the dialog runs. After a cancel the editor
    // discards it and writes nothing.
    CAttachmentList& m_items;
    UINT m_nTemplate;
    // This string and the title are members because m_ofn keeps plain pointers to their text,
    // which must still be valid when DoModal runs.
    CString m_strFolder;
    CString m_strTitle;
    CBitmapListBox m_List;
    CFileOpenEdit m_Name;
};

BEGIN_MESSAGE_MAP(CDocListDialog, CStdFileDialog)
    ON_BN_CLICKED(IDC_DOCLIST_VIEW, OnView)
    ON_BN_CLICKED(IDC_DOCLIST_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_DOCLIST_OPTIONS, OnOptions)
    ON_BN_CLICKED(IDC_DOCLIST_DONE, OnDone)
    ON_EN_SETFOCUS(ctlFileName, OnNameFocus)
    ON_EN_CHANGE(ctlFileName, OnNameChange)
    ON_LBN_SETFOCUS(ctlFileList, OnFilesFocus)
    ON_LBN_SELCHANGE(ctlFileList, OnFilesSelChange)
    ON_CBN_SETFOCUS(ctlFileTypes, OnTypesFocus)
    ON_LBN_SETFOCUS(IDC_DOCLIST, OnDocListFocus)
    ON_LBN_SELCHANGE(IDC_DOCLIST, OnDocListSelChange)
    ON_LBN_DBLCLK(IDC_DOCLIST, OnOptions)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDocListDialog::CDocListDialog(UINT templateId, CAttachmentList& items, CWnd* owner)
    : CStdFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_SHOWHELP,
                     LoadText(IDS_LIST_FILTER), owner),
      m_bDone(0), m_bChanged(0), m_items(items), m_nTemplate(templateId),
      m_List(templateId == IDD_POLLING_LIST, 12)
{
    // The old-style dialog with the library's template: the standard controls and the list.
    m_ofn.Flags &= ~OFN_EXPLORER;
    SetTemplate(templateId, 0);
    m_strFolder = Folder(CFGSTR_DOCUMENT_DIR);
    m_ofn.lpstrInitialDir = m_strFolder;
    // The dialog takes its caption from the title, not from the template.
    m_strTitle = LoadText(templateId == IDD_POLLING_LIST ? IDS_POLLING_TITLE : IDS_FOD_TITLE);
    m_ofn.lpstrTitle = m_strTitle;
}

BOOL CDocListDialog::OnInitDialog()
{
    UTIL_MANAGE_STATE();
    BOOL result = CStdFileDialog::OnInitDialog();
    // The list box must be subclassed before the loop below, which adds the documents through
    // m_List.
    m_List.SubclassDlgItem(IDC_DOCLIST, this);
    m_Name.SubclassDlgItem(ctlFileName, this);
    POSITION pos = m_items.GetHeadPosition();
    while (pos != nullptr)
        AddToBox(m_items.GetItem(pos));
    // While the modal dialog is up, the polling editor gives the application idle time once a
    // second; OnTimer does the work. The fax-on-demand list runs without this timer.
    if (m_nTemplate == IDD_POLLING_LIST)
        SetTimer(1, 1000, nullptr);
    CenterWindow();
    UpdateButtons();
    return result;
}

int CDocListDialog::AddToBox(CAttachmentItem* item)
{
    // The bitmap is chosen before the item enters the box. A password bit with an empty password
    // does not show the document as protected.
    item->SetBitmapID(item->TestOption(optionPassword) && !item->m_strDescription.IsEmpty()
                          ? IDB_PROTECTED_DOCUMENT : 0);
    int index = m_List.AddItem(item);
    if (index >= 0 && item->TestOption(optionKept))
        m_List.SetChecked(index, TRUE);
    if (m_nTemplate == IDD_POLLING_LIST && index >= 0)
        m_List.SetItemHeight(index, 13);
    return index;
}

// With the current folder "c:\docs", both "a.fax" and "sub\a.fax" are put behind "c:\docs\".
// "\a.fax" and "d:\a.fax" go to GetFullPathNameA as typed, which completes them and resolves dots.
// Blank input returns an empty string.
CString CDocListDialog::TypedPath()
{
    CString text;
    GetDlgItemText(ctlFileName, text);
    text.TrimLeft();
    if (text.IsEmpty())
        return text;
    if (text.FindOneOf("\\/:") < 0 || (text.GetLength() > 1 && text[1] != ':' && text[0] != '\\')) {
        char current[MAX_PATH] = {};
        GetCurrentDirectoryA(sizeof current, current);
        CString folder = current;
        if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
            folder += '\\';
        if (text.FindOneOf(":") < 0 && text[0] != '\\')
            text = folder + text;
    }
    char full[MAX_PATH] = {};
    char* name = nullptr;
    if (GetFullPathNameA(text, sizeof full, full, &name) > 0)
        text = full;
    return text;
}

void CDocListDialog::AddFile(const CString& path)
{
    // Opened only to prove that the file exists and can be read. Write sharing is allowed, so that
    // a document another program holds open for writing can still be added.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Fetched at once, because later calls may overwrite the thread's last error.
        DWORD error = GetLastError();
        char* text = nullptr;
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, (LPSTR)&text, 0, nullptr);
        CString reason = text != nullptr ? text : "";
        if (text != nullptr)
            LocalFree(text);
        // System messages end in a line break, which would spoil the sentence it is inserted into.
        reason.TrimRight();
        CString upper = path;
        upper.MakeUpper();
        CString message;
        message.Format(LoadText(IDS_CANNOT_ADD), (const char*)upper, (const char*)reason);
        MessageBox(message, LoadText(IDS_UTIL_ERROR_CAPTION), MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    CloseHandle(h);
    CString lower = path;
    lower.MakeLower();
    CAttachmentItem* item = new CAttachmentItem(lower);
    m_items.Append(item);
    int index = AddToBox(item);
    m_bChanged = 1;
    // The new document becomes the only one selected, so that Options and Remove apply to it
    // straight away.
    DeselectDocuments();
    if (index >= 0)
        m_List.SetSel(index, TRUE);
    UpdateButtons();
}

BOOL CDocListDialog::OnFileNameOK()
{
    // OK adds the typed file instead of closing; the dialog itself handles wildcards.
    CString typed;
    GetDlgItemText(ctlFileName, typed);
    typed.TrimLeft();
    // A nonzero result keeps the file dialog open. Each way out of this method returns TRUE, so a
    // name accepted with OK never ends the dialog; OnDone does that.
    if (typed.IsEmpty() || typed.FindOneOf("*?") >= 0)
        return TRUE;
    CString path = GetPathName();
    if (path.IsEmpty())
        path = TypedPath();
    AddFile(path);
    // Emptying the edit raises its change notification, and UpdateButtons then disables OK until
    // something is typed again.
    SetDlgItemText(ctlFileName, "");
    GetDlgItem(ctlFileName)->SetFocus();
    return TRUE;
}

BOOL CDocListDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The file name edit's button.
    if (LOWORD(wParam) == ctlFileName && HIWORD(wParam) == 0 && (HWND)lParam == m_Name.m_hWnd) {
        // Real edit notifications have a nonzero code, so code 0 with the edit's own handle can be
        // told apart as a press of its button.
        OnNameButton();
        return TRUE;
    }
    return CStdFileDialog::OnCommand(wParam, lParam);
}

// The indexes come back in ascending order, which OnRemove depends on. GetSel is compared with 0
// because it returns a negative value on an error.
std::vector<int> CDocListDialog::SelectedDocuments()
{
    std::vector<int> selected;
    int count = m_List.GetCount();
    for (int i = 0; i < count; ++i)
        if (m_List.GetSel(i) > 0)
            selected.push_back(i);
    return selected;
}

void CDocListDialog::DeselectDocuments()
{
    // An empty box has no valid range: the last index would be -1.
    if (m_List.GetCount() > 0)
        m_List.SelItemRange(FALSE, 0, m_List.GetCount() - 1);
}

void CDocListDialog::DeselectFiles()
{
    CWnd* files = GetDlgItem(ctlFileList);
    if (files == nullptr)
        return;
    int count = (int)files->SendMessage(LB_GETCOUNT);
    if (count <= 0)
        return;
    // LB_SELITEMRANGE works on multiple-selection boxes only. In a single-selection box the
    // selection is cleared by setting the current item to -1.
    if (files->GetStyle() & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL))
        files->SendMessage(LB_SELITEMRANGE, FALSE, MAKELPARAM(0, count - 1));
    else
        files->SendMessage(LB_SETCURSEL, (WPARAM)-1);
}

// Works out the default button and the state of the other buttons afresh from the focus, the
// selection and the typed name. The handlers call it after each change, so none of them has to
// know the rules.
void CDocListDialog::UpdateButtons()
{
    CWnd* focus = GetFocus();
    int focusId = focus != nullptr && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
    // In a combo box the focus sits on an inner edit whose parent is the combo and whose
    // grandparent is this dialog. Without this step the file types box would not be recognised.
    if (focus != nullptr && focus->GetParent() != nullptr && focus->GetParent()->GetParent() == this)
        focusId = focus->GetParent()->GetDlgCtrlID();   // the edit of a combo box
    std::vector<int> selected = SelectedDocuments();
    CString typed;
    GetDlgItemText(ctlFileName, typed);
    typed.TrimLeft();

    // Default button: OK while the focus is on the file controls, Done elsewhere, kept on
    // the document buttons.
    if (focusId == ctlFileList || focusId == ctlFileName || focusId == ctlFileTypes)
        SendMessage(DM_SETDEFID, IDOK);
    else if (focusId != IDC_DOCLIST_VIEW && focusId != IDC_DOCLIST_REMOVE && focusId != IDC_DOCLIST_OPTIONS &&
             focusId != IDC_DOCLIST_DONE && focusId != IDC_DOCLIST_HELP)
        SendMessage(DM_SETDEFID, IDC_DOCLIST_DONE);

    GetDlgItem(IDOK)->EnableWindow(!typed.IsEmpty());

    // View needs one definite fax: either the single selected document, or the typed name when
    // nothing is selected. With two or more selected it is off.
    bool view = false;
    if (selected.size() == 1)
        view = IsFax(Document(selected[0])->GetPath());
    else if (selected.empty())
        view = !typed.IsEmpty() && typed.FindOneOf("*?") < 0 && IsFax(typed);
    // A button that has the focus is not disabled under the user. OnView therefore checks the path
    // again before it opens anything.
    if (focusId == IDC_DOCLIST_VIEW)
        view = true;
    GetDlgItem(IDC_DOCLIST_VIEW)->EnableWindow(view);

    // One unsuitable document in the selection is enough to switch Options off. Faxes are refused
    // in a multiple selection because they have a dialog of their own, while the others share the
    // conversion dialog.
    bool options = !selected.empty();
    for (int index : selected) {
        CAttachmentItem* item = Document(index);
        if (item->IsPrintedDocument() || item->TestOption(optionKept) || (selected.size() > 1 && IsFax(item->GetPath())))
            options = false;
    }
#if !defined(VLLISTS_HAVE_OPTION_DIALOGS)
    options = false;
#endif
    GetDlgItem(IDC_DOCLIST_OPTIONS)->EnableWindow(options);
    GetDlgItem(IDC_DOCLIST_REMOVE)->EnableWindow(!selected.empty());

    // A button disabled under the focus hands focus and default to Done.
    if (focus != nullptr && focus->GetParent() == this && !focus->IsWindowEnabled()) {
        // Takes the default look off the disabled button before Done becomes the default;
        // otherwise two buttons could appear as default.
        focus->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        SendMessage(DM_SETDEFID, IDC_DOCLIST_DONE);
        GotoDlgCtrl(GetDlgItem(IDC_DOCLIST_DONE));
    }
}

void CDocListDialog::OnNameFocus()
{
    // Default passes the notification on to the common dialog, which handles this control itself
    // and would not see it otherwise.
    Default();
    // Moving to the file controls drops the selection among the documents, and OnDocListFocus does
    // the reverse. The buttons thus have one target at a time.
    DeselectDocuments();
    UpdateButtons();
}

void CDocListDialog::OnNameChange()
{
    Default();
    // The text also changes when a file is picked in the list or set by this class. Only a change
    // made while the edit has the focus clears the file selection.
    if (GetFocus() == GetDlgItem(ctlFileName))
        DeselectFiles();
    UpdateButtons();
}

void CDocListDialog::OnFilesFocus()
{
    Default();
    DeselectDocuments();
    UpdateButtons();
}

void CDocListDialog::OnFilesSelChange()
{
    Default();
    UpdateButtons();
}

void CDocListDialog::OnTypesFocus()
{
    Default();
    DeselectDocuments();
    UpdateButtons();
}

void CDocListDialog::OnDocListFocus()
{
    DeselectFiles();
    UpdateButtons();
}

void CDocListDialog::OnDocListSelChange()
{
    UpdateButtons();
}

void CDocListDialog::OnView()
{
    std::vector<int> selected = SelectedDocuments();
    CString path;
    if (selected.size() == 1)
        path = Document(selected[0])->GetPath();
    else if (selected.empty())
        path = TypedPath();
    if (path.IsEmpty() || !IsFax(path))
        return;
    CWaitCursor wait;
    // As with WinExec, a result of 32 or less is an error number, shown in the message; anything
    // greater means the viewer was started.
    UINT result = UtilPreviewFax(path);
    if (result <= 32) {
        CString message;
        message.Format(LoadText(IDS_WINEXEC_FAILED), result);
        MessageBox(message);
    }
}

void CDocListDialog::OnRemove()
{
    std::vector<int> selected = SelectedDocuments();
    // Goes from the last index to the first, since deleting shifts what follows. With 1 and 3
    // selected, deleting 1 first would move the other document to index 2 and the wrong one would
    // go.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        CAttachmentItem* item = Document(*it);
        // The box gives up its pointer before the entry is deleted, and the item leaves the
        // editor's list last. The pointer was taken beforehand because Document can no longer find
        // it.
        m_List.SetItemDataPtr(*it, nullptr);
        m_List.DeleteString(*it);
        m_items.Remove(item);
        m_bChanged = 1;
    }
    UpdateButtons();
}

void CDocListDialog::OnOptions()
{
    // A double click in the document list arrives here as well, even while the button is disabled.
    if (!GetDlgItem(IDC_DOCLIST_OPTIONS)->IsWindowEnabled())
        return;
#if defined(VLLISTS_HAVE_OPTION_DIALOGS)
    std::vector<int> selected = SelectedDocuments();
    if (selected.empty())
        return;
    // A single fax gets the fax options; anything else is handled by the conversion dialog. A
    // mixed selection does not get here, because UpdateButtons disables Options for it.
    if (selected.size() == 1 && IsFax(Document(selected[0])->GetPath())) {
        CFaxFileOptionsDialog dialog(this, (int)m_nTemplate);
        dialog.FillFrom(*Document(selected[0]));
        if (dialog.DoModal() != IDOK)
            return;
        dialog.ApplyTo(*Document(selected[0]));
    } else {
        std::vector<CAttachmentItem*> items;
        for (int index : selected)
            items.push_back(Document(index));
        CConvertOptionsDialog dialog(this, (int)m_nTemplate);
        if (items.size() == 1) {
            dialog.FillFrom(*items[0]);
        } else {
            // Several documents share one dialog whose title shows their number. The items are
            // changed only after OK, so a cancel leaves them untouched.
            dialog.FillFrom(items.data(), (int)items.size());
            dialog.m_strTitle.Format(LoadText(IDS_SELECTED_COUNT), (int)items.size());
        }
        if (dialog.DoModal() != IDOK)
            return;
        for (CAttachmentItem* item : items)
            dialog.ApplyTo(*item);
    }
    // The password may have been set or removed in the dialog, so the bitmap is chosen again by
    // the same rule as in AddToBox.
    for (int index : selected) {
        CAttachmentItem* item = Document(index);
        item->SetBitmapID(item->TestOption(optionPassword) && !item->m_strDescription.IsEmpty()
                              ? IDB_PROTECTED_DOCUMENT : 0);
    }
    m_List.Invalidate();
    m_bChanged = 1;
    UpdateButtons();
#endif
}

void CDocListDialog::OnDone()
{
    m_bDone = 1;
    EndDialog(IDOK);
}

// Lets the user pick a file in a second dialog, then brings this dialog to the same file type and
// folder and leaves the name in the edit. The file is not added yet: that takes OK.
void CDocListDialog::OnNameButton()
{
    CStdFileDialog nested(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                          LoadText(IDS_LIST_FILTER), this);
    CString title = LoadText(IDS_SELECT_FILE_TITLE);
    nested.m_ofn.lpstrTitle = title;
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    nested.m_ofn.lpstrInitialDir = current;
    int type = (int)SendDlgItemMessage(ctlFileTypes, CB_GETCURSEL);
    // The filter index counts from 1 and the combo box from 0, so selection 0 gives filter 1.
    // Without a selection the first filter is used.
    nested.m_ofn.nFilterIndex = type >= 0 ? (DWORD)type + 1 : 1;
    if (nested.DoModal() != IDOK)
        return;
    CString chosen = nested.GetPathName();
    CPathString p(chosen);
    int chosenType = (int)nested.m_ofn.nFilterIndex - 1;
    if (chosenType >= 0) {
        SendDlgItemMessage(ctlFileTypes, CB_SETCURSEL, (WPARAM)chosenType);
        // CB_SETCURSEL sends no notification, so the change is announced by hand for the dialog to
        // refresh its file list.
        SendMessage(WM_COMMAND, MAKEWPARAM(ctlFileTypes, CBN_SELCHANGE), (LPARAM)GetDlgItem(ctlFileTypes)->m_hWnd);
    }
    const char* pattern = GetFilterString(0);
    CString folder = p.GetDirectory();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    SetDlgItemText(ctlFileName, folder + (pattern != nullptr ? pattern : "*.*"));
    // A folder with a pattern makes OK switch to that folder. OnFileNameOK recognises wildcards
    // and adds nothing, which is why the chosen name is set only afterwards.
    SendMessage(WM_COMMAND, IDOK, 0);
    SetDlgItemText(ctlFileName, p.GetFileName());
    m_Name.SetSel(0, -1);
    GetDlgItem(ctlFileName)->SetFocus();
}

// Timer 1 belongs to this class; others are passed on to the dialog underneath.
void CDocListDialog::OnTimer(UINT_PTR id)
{
    if (id == 1)
        RunIdleOnce();
    else
        Default();
}

void CDocListDialog::OnDestroy()
{
    KillTimer(1);
    // The editor owns the items: the list box lets go of them before it goes.
    for (int i = m_List.GetCount() - 1; i >= 0; --i)
        m_List.SetItemDataPtr(i, nullptr);
    // The box is emptied only after each entry has lost its pointer, so the items remain for the
    // editor to convert and save after the dialog has closed.
    m_List.ResetContent();
    CStdFileDialog::OnDestroy();
}

// Runs the dialog over the items; 1 after Done.
int RunDocumentList(UINT templateId, CAttachmentList& items, CWnd* owner)
{
    CDocListDialog dialog(templateId, items, owner);
    dialog.DoModal();
    return dialog.m_bDone;
}

// ------------------------------------------------------------------ touch-tone dialog

class CTouchToneDialog : public CStdModalDialog
{
public:
    CTouchToneDialog(CAttachmentItem** keys, CWnd* owner)
        : CStdModalDialog(IDD_TOUCH_TONES, owner), m_pKeys(keys) {}

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        UTIL_MANAGE_STATE();
        return CStdModalDialog::WindowProc(message, wParam, lParam);
    }
    void ShowKey(int key, const CString& path);
    void SetKey(int key, const CString& path);
    void PickFile(int key);
    void KeyOptions(int key);
    // The pointer is cleared together with the deletion, because the array belongs to TouchTones,
    // whose cleanup deletes what is still in it. A key without a document is fine.
    void Drop(int key)
    {
        delete m_pKeys[key];
        m_pKeys[key] = nullptr;
    }

    // The caller's array, one pointer for each key and null where none is assigned. The dialog
    // replaces items in place; the map file itself is written by TouchTones after OK.
    CAttachmentItem** m_pKeys;
    CDropOpenList m_Lists[FOD_TOUCH_TONE_KEYS];
};

BOOL CTouchToneDialog::OnInitDialog()
{
    CStdModalDialog::OnInitDialog();
    for (int key = 0; key < FOD_TOUCH_TONE_KEYS; ++key) {
        m_Lists[key].SubclassDlgItem(IDC_TT_LIST_FIRST + key, this);
        ShowKey(key, m_pKeys[key] != nullptr ? m_pKeys[key]->GetPath() : CString());
    }
    return TRUE;
}

// The list of a key: the fax documents of its document's folder with that document
// selected (or of the document folder with none), "[nessuno]" first.
void CTouchToneDialog::ShowKey(int key, const CString& path)
{
    CDropOpenList& list = m_Lists[key];
    CString folder = path.IsEmpty() ? Folder(CFGSTR_DOCUMENT_DIR) : CString(CPathString(path).GetDirectory());
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    list.SetPathName(path.IsEmpty() ? folder : path, "*.FAX");
    // Read before the "none" row goes in at index 0, which pushes the files down by one: a
    // document found at 2 is selected as 3. One that was not found (-1) falls back to row 0.
    int selected = list.GetCurSel();
    list.InsertString(0, LoadText(IDS_TT_NONE));
    list.SetItemData(0, 0);
    list.SetCurSel(path.IsEmpty() || selected < 0 ? 0 : selected + 1);
    GetDlgItem(IDC_TT_OPTIONS_FIRST + key)->EnableWindow(m_pKeys[key] != nullptr);
}

void CTouchToneDialog::SetKey(int key, const CString& path)
{
    // The old item is deleted before path is read, so path must not refer to a string inside that
    // item. Options set for the old document go with it, even if the same file is chosen again.
    Drop(key);
    if (!path.IsEmpty() && HasBaseName(path))
        m_pKeys[key] = new CAttachmentItem(Absolute(path, CFGSTR_DOCUMENT_DIR));
    GetDlgItem(IDC_TT_OPTIONS_FIRST + key)->EnableWindow(m_pKeys[key] != nullptr);
}

void CTouchToneDialog::PickFile(int key)
{
    CString filter = LoadText(IDS_LIST_FILTER);
    CString current;
    GetDlgItemText(IDC_TT_LIST_FIRST + key, current);
    // The "none" text is a label and not a file name. For an assigned key the full path of the
    // item is used in place of the shorter text on display.
    if (current == LoadText(IDS_TT_NONE))
        current.Empty();
    else if (m_pKeys[key] != nullptr)
        current = m_pKeys[key]->GetPath();
    CStdFileDialog dialog(TRUE, "FAX", current.IsEmpty() ? nullptr : (const char*)current,
                          OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, filter, this);
    CString title = LoadText(IDS_OPEN_FAX_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    CString folder = Folder(CFGSTR_DOCUMENT_DIR);
    if (current.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    CString chosen = dialog.GetPathName();
    chosen.MakeLower();
    // SetKey comes first, because ShowKey enables the Options button according to the item stored
    // for the key.
    SetKey(key, chosen);
    ShowKey(key, chosen);
}

void CTouchToneDialog::KeyOptions(int key)
{
    if (m_pKeys[key] == nullptr)
        return;
#if defined(VLLISTS_HAVE_OPTION_DIALOGS)
    CAttachmentItem& item = *m_pKeys[key];
    if (IsFax(item.GetPath())) {
        CFaxFileOptionsDialog dialog(this, IDD_TOUCH_TONES);
        dialog.FillFrom(item);
        if (dialog.DoModal() == IDOK)
            dialog.ApplyTo(item);
    } else {
        CConvertOptionsDialog dialog(this, IDD_TOUCH_TONES);
        dialog.FillFrom(item);
        if (dialog.DoModal() == IDOK)
            dialog.ApplyTo(item);
    }
#endif
}

BOOL CTouchToneDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (id >= IDC_TT_LIST_FIRST && id < IDC_TT_LIST_FIRST + FOD_TOUCH_TONE_KEYS) {
        int key = id - IDC_TT_LIST_FIRST;
        // Code 0 together with the list's own handle is the press of its open button, as opposed
        // to a change of the selection, which is handled below.
        if (code == 0 && lParam != 0 && (HWND)lParam == m_Lists[key].m_hWnd) {
            PickFile(key);
            return TRUE;
        }
        if (code == CBN_SELCHANGE) {
            int index = m_Lists[key].GetCurSel();
            CString path;
            // Row 0 is "none" and leaves the path empty, so SetKey removes the document from the
            // key.
            if (index > 0)
                path = m_Lists[key].GetPathName(index);
            SetKey(key, path);
            return TRUE;
        }
    }
    if (id >= IDC_TT_OPTIONS_FIRST && id < IDC_TT_OPTIONS_FIRST + FOD_TOUCH_TONE_KEYS && code == BN_CLICKED) {
        KeyOptions(id - IDC_TT_OPTIONS_FIRST);
        return TRUE;
    }
    return CStdModalDialog::OnCommand(wParam, lParam);
}

// ------------------------------------------------------------------ the editors

CWnd* OwnerWindow(HWND owner)
{
    // Without an owner the thread's active window serves as parent. There may be none either, so
    // callers check the result before asking for its handle.
    if (owner == nullptr)
        owner = GetActiveWindow();
    return owner != nullptr ? CWnd::FromHandle(owner) : nullptr;
}

// Loads the documents of the scheduled polling task, lets the user edit them, converts them and
// submits a new task. The old task and the documents no longer listed are let go only after the
// new one was accepted, so a failure before that leaves the old task in place. Returns 1 only when
// the new list is in force.
int PollingList(HWND owner)
{
    CWnd* parent = OwnerWindow(owner);
    int oldHandle = FindPollingTask();
    CAttachmentList items;
    CAttachmentList initial;
    if (oldHandle != 0) {
        CFAPI_Task task;
        if (task.Initialize(oldHandle) && task.GetRecord() != nullptr) {
            for (unsigned short i = 0; i < task.GetFilesCount(); ++i) {
                const FILEENTRY* entry = task.GetFileEntry(i);
                if (entry == nullptr)
                    break;
                CString path = FromStored(entry->Path, (int)sizeof entry->Path, CFGSTR_WORK_DIR);
                CAttachmentItem* item = new CAttachmentItem(path);
                // A password may fill its field without a closing NUL, so its length is bounded by
                // the field.
                item->m_strDescription = CString(entry->PollPassword, (int)strnlen(entry->PollPassword, sizeof entry->PollPassword));
                item->m_dwOptions = entry->PollOptions;
                item->m_dwPollValue = entry->PollByte;
                items.Append(item);
                // A separate copy records the list as it was, because the dialog and the
                // conversion change the items themselves. It is needed later to tell which
                // documents were added or dropped.
                CAttachmentItem* copy = new CAttachmentItem(*item);
                initial.Append(copy);
            }
        }
    }
    if (!RunDocumentList(IDD_POLLING_LIST, items, parent))
        return 0;

    CConversionStatus status(parent);
    HWND errorOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    if (!ConvertAll(items, &status, errorOwner)) {
        status.DestroyWindow();
        return 0;
    }
    CFAPI_PollingTask polling;
    bool ok = polling.Initialize() != 0;
    POSITION pos = items.GetHeadPosition();
    while (ok && pos != nullptr) {
        CAttachmentItem* item = items.GetItem(pos);
        FILEENTRY entry;
        // Zeroing gives short strings their NUL and leaves the fields not set below at 0.
        memset(&entry, 0, sizeof entry);
        CString oem = ToOem(item->GetPath());
        // The last byte of the path stays 0. The password may use its whole field instead, which
        // matches how it is read above.
        strncpy(entry.Path, oem, sizeof entry.Path - 1);
        strncpy(entry.PollPassword, item->m_strDescription, sizeof entry.PollPassword);
        entry.PollByte = (uint8_t)item->m_dwPollValue;
        entry.PollOptions = (uint16_t)item->m_dwOptions;
        ok = polling.GetTask().AddFileEntry(&entry) != 0;
    }
    // Every document of the new list is used once more, every one of the old list once less.
    // A document on both stays as it is: counted down first, one whose count was 0 would be
    // deleted while the new list still names it.
    std::vector<CAttachmentItem*> added, dropped;
    pos = items.GetHeadPosition();
    while (pos != nullptr) {
        CAttachmentItem* item = items.GetItem(pos);
        if (!Contains(initial, item->GetPath()))
            added.push_back(item);
    }
    pos = initial.GetHeadPosition();
    while (pos != nullptr) {
        CAttachmentItem* item = initial.GetItem(pos);
        if (!Contains(items, item->GetPath()))
            dropped.push_back(item);
    }
    if (ok) {
        // The new documents are counted before the task is submitted, so the engine does not get a
        // task whose documents are not yet counted as used.
        for (CAttachmentItem* item : added)
            item->AddUse(1);
        ok = polling.SubmitTask() >= 0;
        // Takes the counts back when the engine refuses the task. Converted documents are left out
        // because ReleaseConverted deals with them below.
        if (!ok)
            for (CAttachmentItem* item : added)
                if (!item->m_bConverted)
                    item->AddUse(-1);
    }
    // The status dialog is taken down before a message box is shown over the owner.
    status.DestroyWindow();
    if (!ok) {
        ReleaseConverted(items);
        MessageBoxA(errorOwner, CErrorException::GetErrorString(VLERR_ENGINE_TASK), LoadText(IDS_UTIL_ERROR_CAPTION),
                    MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    // The engine keeps one polling task: the one just submitted takes the old one's place.
    if (oldHandle != 0)
        FapiDeleteTask(oldHandle);
    // The dropped documents are released only now that the old task, which still named them, has
    // been deleted.
    for (CAttachmentItem* item : dropped)
        item->ReleaseUse(1);
    return 1;
}

int FaxOnDemandList(HWND owner, const char* listFile)
{
    if (listFile == nullptr || *listFile == 0)
        return 0;
    CWnd* parent = OwnerWindow(owner);
    CAttachmentList items;
    // The explicit limit replaces the default of 100. The file is rewritten whole from what is
    // read here, so records beyond a smaller limit would be lost on saving. Records without a path
    // are left out.
    for (const FOD_LIST_ENTRY& record : FodReadList(listFile, 0xFFFF)) {
        CString path = FromStored(record.Path, (int)sizeof record.Path, CFGSTR_DOCUMENT_DIR);
        if (!path.IsEmpty())
            items.Append(new CAttachmentItem(path));
    }
    if (!RunDocumentList(IDD_FOD_LIST, items, parent))
        return 0;
    CConversionStatus status(parent);
    HWND errorOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    if (!ConvertAll(items, &status, errorOwner)) {
        status.DestroyWindow();
        return 0;
    }
    status.DestroyWindow();
    std::vector<FOD_LIST_ENTRY> records;
    // Records follow the order of the list and carry the number 0; the documents in this kind of
    // file are told apart by position.
    POSITION pos = items.GetHeadPosition();
    while (pos != nullptr)
        records.push_back(FodMakeRecord(0, ToOem(items.GetItem(pos)->GetPath())));
    // The conversions are undone when the list cannot be written, since the old list, still in
    // place, does not name them.
    if (!FodWriteList(listFile, records)) {
        ReleaseConverted(items);
        MessageBoxA(errorOwner, CErrorException::GetErrorString(VLERR_HARD_IO), LoadText(IDS_UTIL_ERROR_CAPTION),
                    MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    return 1;
}

int TouchTones(HWND owner, const char* mapFile)
{
    if (mapFile == nullptr || *mapFile == 0)
        return 0;
    CWnd* parent = OwnerWindow(owner);
    CAttachmentItem* keys[FOD_TOUCH_TONE_KEYS] = {};
    // Deletes the items on each way out, including an exception. It holds the array and not the
    // items, so it sees what the dialog has put there. Being declared before the dialog, it
    // outlives it.
    struct Keys {
        CAttachmentItem** k;
        ~Keys()
        {
            for (int i = 0; i < FOD_TOUCH_TONE_KEYS; ++i)
                delete k[i];
        }
    } owned{keys};
    for (int key = 0; key < FOD_TOUCH_TONE_KEYS; ++key) {
        FOD_LIST_ENTRY record;
        // A missing file or a short one is no error: the keys it does not cover simply start
        // empty, so a new map can be made this way.
        if (!FodReadRecord(mapFile, key, record))
            continue;
        CString path = FromStored(record.Path, (int)sizeof record.Path, CFGSTR_DOCUMENT_DIR);
        if (!path.IsEmpty())
            keys[key] = new CAttachmentItem(path);
    }
    CTouchToneDialog dialog(keys, parent);
    if (dialog.DoModal() != IDOK)
        return 0;
    CConversionStatus status(parent);
    HWND errorOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    std::vector<FOD_LIST_ENTRY> records;
    CAttachmentList converted;
    bool ok = true;
    // Writes a record for each of the nine keys, because position is what identifies a key on
    // reading. Key index 2 is stored with number 3 at byte 520; a key without a document gets
    // number 0 and an empty path.
    for (int key = 0; key < FOD_TOUCH_TONE_KEYS && ok; ++key) {
        CAttachmentItem* item = keys[key];
        if (item == nullptr || !HasBaseName(item->GetPath())) {
            records.push_back(FodMakeRecord(0, ""));
            continue;
        }
        try {
            item->Convert(&status);
            records.push_back(FodMakeRecord((uint32_t)key + 1, ToOem(item->GetPath())));
        } catch (CException* e) {
            e->Delete();   // the conversion has told the user
            ok = false;
        }
    }
    status.DestroyWindow();
    // The map is written whole or not at all.
    if (ok && !FodWriteList(mapFile, records)) {
        MessageBoxA(errorOwner, CErrorException::GetErrorString(VLERR_HARD_IO), LoadText(IDS_UTIL_ERROR_CAPTION),
                    MB_ICONEXCLAMATION | MB_OK);
        ok = false;
    }
    // Only documents made by this run's conversions are released. The user's own files on the
    // other keys stay as they are.
    if (!ok) {
        for (int key = 0; key < FOD_TOUCH_TONE_KEYS; ++key)
            if (keys[key] != nullptr && keys[key]->m_bConverted)
                keys[key]->ReleaseUse(0);
        return 0;
    }
    return 1;
}

// Runs an editor inside the library's entry bracket; no exception leaves it.
template <typename F>
int Guarded(HWND owner, F editor)
{
    UTIL_MANAGE_STATE();
    CUtilityDllEntry entry(owner);
    // When the library cannot be entered, the editor is not run and the caller gets 0, the same as
    // for a cancel.
    if (!entry.IsEntered())
        return 0;
    int result = 0;
    try {
        result = editor();
    } catch (CException* e) {
        // A cancel thrown as an exception ends here without a message, since ReportFailure is
        // silent for error number 0.
        ReportFailure(owner, e);
        e->Delete();
        result = 0;
    }
    return result;
}

} // namespace

extern "C" int EditPollingList(HWND owner)
{
    int result = Guarded(owner, [&] { return PollingList(owner); });
    // Runs after the editor has left the entry bracket, whatever its result, so it follows a
    // cancel or a failure too.
    RunIdleOnce();
    return result;
}

extern "C" int EditFaxOnDemandList(HWND owner, const char* listFile)
{
    return Guarded(owner, [&] { return FaxOnDemandList(owner, listFile); });
}

extern "C" int EditFaxOnDemandTouchTones(HWND owner, const char* mapFile)
{
    return Guarded(owner, [&] { return TouchTones(owner, mapFile); });
}
