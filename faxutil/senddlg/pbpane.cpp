/*
 * Runs the phone-book pane of the send-fax dialog: it loads a book, shows and edits its records,
 * turns them into recipients and exchanges contacts through the clipboard. m_PhoneFile holds the
 * records and m_PaneList holds pointers to them, so a change to one must be matched in the other,
 * by a single row or by PaneLoadList. Edits follow one path: change the file, call PaneSave, then
 * PaneChanged to announce it. The list box does its own clipboard work and passes its other menu
 * commands to the dialog. The contact and group dialogs write to their record only after OK has
 * passed the checks; storing it is left to the caller.
 */
#include "advfax.h"

#include <afxdlgs.h>

#include <vector>

#include "errexc.h"
#include "senddlgres.h"
#include "sendtext.h"
#include "shellstate.h"
#include "utilshell.h"
#include "vlpbui.h"
#if SENDDLG_HAVE_CLIPBLOCK
#include "pbclipblock.h"
#endif
#include <cfgids.h>
#include <vlpcfg.h>

// ---------------------------------------------------------------- the change counter

// The counter belongs to the phone-book dialog library, shared by every process.
BOOL SendPhoneBookHasChanged(long* stamp)
{
    return PhoneBookHasChanged(stamp) != 0;
}

void SendPhoneBookChanged()
{
    PhoneBookHasChanged();
}

// ---------------------------------------------------------------- pane of the send-fax dialog

void CAdvancedFax::PaneLoadList()
{
    // Without a window nothing is done, and the remembered selection stays for a later call.
    if (!m_PaneList.GetSafeHwnd())
        return;
    m_PaneList.SetRedraw(FALSE);
    m_PaneList.ResetContent();
    // Order and text format are read again on each load and set while the list is still empty,
    // before the first record goes in.
    m_PaneList.SetSortOrder((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "PhoneBookUI\\List", "Sort", 0));
    m_PaneList.SetTextFormat((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "PhoneBookUI\\List", "TextFormat", 0));
    POSITION pos = m_PhoneFile.GetStartPosition();
    while (pos) {
        CPhoneRecordItem* record = m_PhoneFile.GetNextRecord(pos);
        if (record != nullptr)
            m_PaneList.AddItem(record);
    }
    // The selection comes back by record number, since a reload may have replaced the record
    // objects and moved the rows. The caret goes to the first row found again.
    int caret = -1;
    for (int i = 0; i < m_PaneList.GetCount(); ++i) {
        void* dummy;
        if (m_Remembered.Lookup(m_PaneList.GetRecord(i)->GetRecordID(), dummy)) {
            m_PaneList.SetSel(i, TRUE);
            if (caret < 0)
                caret = i;
        }
    }
    if (caret >= 0)
        m_PaneList.SetCaretIndex(caret, FALSE);
    m_PaneList.SetRedraw(TRUE);
    m_PaneList.Invalidate();
    // The remembered numbers serve one load only; left in place they would select rows again at
    // the next one.
    m_Remembered.RemoveAll();
    PaneUpdateButtons();
}

// A list box sends no selection message when code changes the selection, so methods that do so
// call this themselves.
void CAdvancedFax::PaneUpdateButtons()
{
    if (!m_PaneList.GetSafeHwnd())
        return;
    int selected = m_PaneList.GetSelCount();
    GetDlgItem(IDC_PB_PROPERTIES)->EnableWindow(selected == 1);
    GetDlgItem(IDC_PB_DELETE)->EnableWindow(selected >= 1);
}

void CAdvancedFax::OnPaneSelChange()
{
    PaneUpdateButtons();
}

void CAdvancedFax::OnPaneDblClk()
{
    PaneSendTo();
}

void CAdvancedFax::PaneOpen(const char* path, BOOL report)
{
    // The book is opened in a local object first, so a failure leaves the current book and the
    // list as they were.
    CPhoneFile other;
    if (path == nullptr || *path == 0 || !other.Open(path)) {
        if (report)
            MessageBox(UtilLoadString(IDS_SD_PB_CANNOT_OPEN), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_PhoneFile.Copy(other);
    m_PaneFiles.SetPathName(m_PhoneFile.GetPathName(), "*.PBK");
    m_PhoneFile.SetDefault();
    // The rows were built from the previous content of m_PhoneFile, so the list has to be rebuilt
    // after the copy.
    PaneLoadList();
}

void CAdvancedFax::OnPaneFiles()
{
    CPathString current = m_PhoneFile.GetPathName();
    CFileDialog dialog(TRUE, "PBK", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, UtilLoadString(IDS_SD_PB_FILTER), this);
    CString folder = current.GetDirectory();
    // The structure keeps only the pointer, so the folder string must stay alive until DoModal
    // returns.
    dialog.m_ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : (LPCSTR)folder;
    if (dialog.DoModal() == IDOK)
        PaneOpen(dialog.GetPathName(), TRUE);
}

void CAdvancedFax::OnPaneFileChange()
{
    int index = m_PaneFiles.GetCurSel();
    if (index < 0)
        return;
    CPathString path = m_PaneFiles.GetPathName(index);
    if (path.GetFileName().IsEmpty())
        return;
    // Choosing from the box fails silently: the pane goes on showing the book it had.
    PaneOpen(path, FALSE);
}

// Reads the book again from disk and keeps the selection across it. PaneLoadList at the end uses
// up the record numbers collected here.
void CAdvancedFax::PaneReload()
{
    m_Remembered.RemoveAll();
    for (int i = 0; i < m_PaneList.GetCount(); ++i)
        if (m_PaneList.GetSel(i) > 0)
            m_Remembered.SetAt(m_PaneList.GetRecord(i)->GetRecordID(), nullptr);
    CPhoneFile other;
    if (other.Open(m_PhoneFile.GetPathName())) {
        m_PhoneFile.Copy(other);
        m_PaneFiles.SetPathName(m_PhoneFile.GetPathName(), "*.PBK");
    } else {
        // The current book no longer opens, so the box is filled from the data folder and its
        // first book is tried. A folder "C:\Data" gives the pattern "C:\Data\*.PBK".
        CString data = GetConfigString(CFGSTR_DATA_DIR, 0);
        if (!data.IsEmpty() && data.Right(1) != "\\")
            data += "\\";
        m_PaneFiles.SetPathName(data + "*.PBK", "*.PBK");
        if (m_PaneFiles.GetCount() > 0)
            m_PaneFiles.SetCurSel(0);
        CPhoneFile first;
        if (m_PaneFiles.GetCount() > 0 && first.Open(m_PaneFiles.GetPathName(0)))
            m_PhoneFile.Copy(first);
    }
    // The box's selection has the last word: if that book opens, it replaces what was loaded above
    // and becomes the default. If it does not, the content loaded so far stays.
    int index = m_PaneFiles.GetCurSel();
    if (index >= 0) {
        CPathString path = m_PaneFiles.GetPathName(index);
        CPhoneFile chosen;
        if (!path.GetFileName().IsEmpty() && chosen.Open(path)) {
            m_PhoneFile.Copy(chosen);
            m_PhoneFile.SetDefault();
        }
    }
    PaneLoadList();
}

// The silent flag drops only the message; the result still tells the caller whether the save
// worked.
int CAdvancedFax::PaneSave(BOOL silent)
{
    if (m_PhoneFile.Save(nullptr))
        return 1;
    if (!silent)
        MessageBox(UtilLoadString(IDS_SD_PB_CANNOT_SAVE), UtilLoadString(IDS_SD_PB_ERROR), MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CAdvancedFax::PaneChanged()
{
    SendPhoneBookChanged();
}

// Adds the selected records to the recipients. The recipient selection and the edit fields are
// cleared first, and m_nRowState is 2 while this code changes the recipient list.
void CAdvancedFax::PaneSendTo()
{
    int state = m_nRowState;
    m_nRowState = 2;
    m_RecipientList.SelectOne(-1);
    m_nRowState = state;
    FillEdits(nullptr);
    // Walks upwards and inserts each recipient at row 0, which keeps the pane's order: with rows 2
    // and 5 selected, 5 goes in first and 2 then lands above it.
    for (int i = m_PaneList.GetCount() - 1; i >= 0; --i) {
        if (m_PaneList.GetSel(i) <= 0)
            continue;
        CPhoneRecordItem* record = m_PaneList.GetRecord(i);
        CRecipientItem* item = nullptr;
        if (record->IsEntry()) {
            // A contact is passed as a copy, so the book's own record is not handed to the
            // transaction.
            CPhoneEntryItem copy;
            copy.Copy(static_cast<CPhoneEntryItem*>(record));
            item = m_pTransaction->m_Recipients.Add(&copy, nullptr);
        } else {
            // A group knows its members by record number, which has a meaning only together with
            // the book, so the book goes along.
            item = m_pTransaction->m_Recipients.AddToNewBuffer(record, &m_PhoneFile);
        }
        if (item != nullptr) {
            m_nRowState = 2;
            int row = m_RecipientList.AddRecipient(item, TRUE, 0);
            m_RecipientList.EnsureVisible(row, FALSE);
            m_nRowState = 0;
        }
    }
    EnableRemove();
}

// Stores a new contact or group in the pane's phone book. A record the book does not take (no
// book is open, or every record number is in use, which leaves the record unnumbered) is
// discarded and the user told, whatever a later save would say. True when it was taken.
static bool PaneStoreNewRecord(CPhoneFile& file, CPhoneRecordItem* record, CWnd* owner)
{
    CPhoneRecordItem* added = nullptr;
    // AddRecord can refuse by an exception or by a null result; both end in the same branch. After
    // true the book owns the record, after false it has been deleted and the caller must not touch
    // it.
    try {
        added = file.AddRecord(record);
    } catch (CException* e) {
        e->Delete();
        added = nullptr;
    }
    if (added != nullptr)
        return true;
    delete record;   // not stored: still ours
    owner->MessageBox(UtilLoadString(IDS_SD_PB_CANNOT_SAVE), UtilLoadString(IDS_SD_PB_ERROR), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Starts a contact from what is typed in the recipient fields, with the name split by the rules of
// the current language. The contact belongs to this method until PaneStoreNewRecord takes it.
void CAdvancedFax::PaneAddContact()
{
    CPhoneEntryItem* contact = new CPhoneEntryItem;
    CString fax, name, company, first, last;
    GetDlgItemText(IDC_FAX_NUMBER, fax);
    GetDlgItemText(IDC_NAME, name);
    GetDlgItemText(IDC_COMPANY, company);
    SendSplitName(name, UtilGetLanguageType(), first, last);
    contact->SetFaxNumber(fax);
    contact->SetFirstName(first);
    contact->SetLastName(last);
    contact->SetCompany(company);
    CSendContactDialog dialog(1, contact, &m_PhoneFile, this);
    if (dialog.DoModal() != IDOK) {
        delete contact;
        return;
    }
    if (!PaneStoreNewRecord(m_PhoneFile, contact, this))
        return;
    // A failed save is reported but does not undo the addition: the contact stays in the loaded
    // book and gets its row.
    PaneSave(FALSE);
    m_PaneList.AddItem(contact);
    PaneChanged();
    PaneUpdateButtons();
}

// Takes the same steps as PaneAddContact. The row is added last, when the dialog has filled in the
// group and the book has accepted it.
void CAdvancedFax::PaneNewGroup()
{
    CPhoneGroupItem* group = new CPhoneGroupItem;
    CSendGroupDialog dialog(1, group, &m_PhoneFile, this);
    if (dialog.DoModal() != IDOK) {
        delete group;
        return;
    }
    if (!PaneStoreNewRecord(m_PhoneFile, group, this))
        return;
    PaneSave(FALSE);
    m_PaneList.AddItem(group);
    PaneChanged();
    PaneUpdateButtons();
}

// Works on the first selected row. The dialog edits the record in place and only on OK, so Cancel
// leaves nothing to undo.
void CAdvancedFax::PaneProperties()
{
    int index = -1;
    for (int i = 0; i < m_PaneList.GetCount() && index < 0; ++i)
        if (m_PaneList.GetSel(i) > 0)
            index = i;
    if (index < 0)
        return;
    CPhoneRecordItem* record = m_PaneList.GetRecord(index);
    INT_PTR r;
    if (record->IsEntry()) {
        CSendContactDialog dialog(0, static_cast<CPhoneEntryItem*>(record), &m_PhoneFile, this);
        r = dialog.DoModal();
    } else {
        CSendGroupDialog dialog(0, static_cast<CPhoneGroupItem*>(record), &m_PhoneFile, this);
        r = dialog.DoModal();
    }
    if (r != IDOK)
        return;
    m_PhoneFile.EditRecord(record);
    PaneSave(FALSE);
    PaneChanged();
    // The row keeps the same record pointer, so a repaint is enough and no reload is needed.
    m_PaneList.Invalidate();
}

// Cut passes FALSE to skip the question.
void CAdvancedFax::PaneDelete(BOOL ask)
{
    if (m_PaneList.GetSelCount() <= 0)
        return;
    if (ask && MessageBox(UtilLoadString(IDS_SD_ASK_DELETE), UtilLoadString(IDS_SD_DELETE_CAPTION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Runs from the end because each deletion moves the later rows up: with rows 1 and 3 selected,
    // removing 3 first leaves 1 at its index.
    for (int i = m_PaneList.GetCount() - 1; i >= 0; --i) {
        if (m_PaneList.GetSel(i) <= 0)
            continue;
        CPhoneRecordItem* record = m_PaneList.GetRecord(i);
        // The book and the list both give up the pointer before the record is deleted.
        m_PhoneFile.RemoveRecord(record);
        m_PaneList.DeleteItem(i);
        delete record;
    }
    // A failed save is shown: the records are gone from the list but not from the file.
    PaneSave(FALSE);
    PaneChanged();
    PaneUpdateButtons();
}

// ---------------------------------------------------------------- the pane's list box

BEGIN_MESSAGE_MAP(CPhoneBookListBox, CDataListBox)
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_RENDERFORMAT, OnRenderFormat)
    ON_MESSAGE(WM_RENDERALLFORMATS, OnRenderAllFormats)
    ON_MESSAGE(WM_DESTROYCLIPBOARD, OnDestroyClipboard)
    ON_WM_DESTROY()
    ON_COMMAND_EX(ID_PB_SELECT_ALL, OnListCommand)
    ON_COMMAND_EX(ID_PB_CUT, OnListCommand)
    ON_COMMAND_EX(ID_PB_COPY, OnListCommand)
    ON_COMMAND_EX(ID_PB_PASTE, OnListCommand)
END_MESSAGE_MAP()

CPhoneBookListBox::CPhoneBookListBox() : m_hAccel(NULL), m_pPending(nullptr), m_nPendingSize(0)
{
    // Registering the same name yields the same format number in every process, so contacts can be
    // pasted into another running instance.
    m_nFormat = RegisterClipboardFormatA("VELLORA PHONEBOOK CLIPBOARD FORMAT");
}

CPhoneBookListBox::~CPhoneBookListBox()
{
    FreePending();
}

CAdvancedFax* CPhoneBookListBox::Owner() const
{
    // The cast is not checked: this list box must be a direct child of a CAdvancedFax.
    return static_cast<CAdvancedFax*>(GetParent());
}

BOOL CPhoneBookListBox::PreTranslateMessage(MSG* pMsg)
{
    if (m_hAccel == NULL)
        m_hAccel = LoadAcceleratorsA(UtilInstance(), MAKEINTRESOURCEA(IDR_PHONEBOOK_KEYS));
    // Only keys meant for the list itself are translated; the shortcuts keep their normal meaning
    // in the dialog's edit fields.
    if (m_hAccel != NULL && pMsg->hwnd == m_hWnd && TranslateAcceleratorA(m_hWnd, m_hAccel, pMsg))
        return TRUE;
    return CDataListBox::PreTranslateMessage(pMsg);
}

BOOL CPhoneBookListBox::OnListCommand(UINT id)
{
    switch (id) {
    case ID_PB_SELECT_ALL: SelectAll(); break;
    case ID_PB_CUT: Cut(); break;
    case ID_PB_COPY: Copy(); break;
    case ID_PB_PASTE: Paste(); break;
    }
    // TRUE tells the command routing that the command is done. ShowMenu also calls this method
    // directly.
    return TRUE;
}

void CPhoneBookListBox::SelectAll()
{
    // The range includes both ends, hence the count less one.
    if (GetCount() > 0)
        SelItemRange(TRUE, 0, GetCount() - 1);
    Owner()->PaneUpdateButtons();
}

BOOL CPhoneBookListBox::CanPaste() const
{
    return IsClipboardFormatAvailable(m_nFormat);
}

// Calling this with nothing pending does no harm, since free accepts a null pointer.
void CPhoneBookListBox::FreePending()
{
    free(m_pPending);
    m_pPending = nullptr;
    m_nPendingSize = 0;
}

// Puts the selected contacts on the clipboard in two forms, plain text for other programs and a
// private block for Paste; groups are left out. The result is 1 only when the copy went through,
// and Cut depends on that.
int CPhoneBookListBox::Copy()
{
#if !SENDDLG_HAVE_CLIPBLOCK
    return 0;
#else
    std::vector<CPhoneEntryItem*> contacts;
    for (int i = 0; i < GetCount(); ++i)
        if (GetSel(i) > 0 && GetRecord(i)->IsEntry())
            contacts.push_back(static_cast<CPhoneEntryItem*>(GetRecord(i)));
    // With no contact selected the clipboard is not even opened, so its earlier content survives.
    if (contacts.empty() || !::OpenClipboard(m_hWnd))
        return 0;
    // Makes this window the clipboard owner. If it already was, the OnDestroyClipboard handler
    // runs during this call and frees the old block, so the new one must be stored only
    // afterwards.
    EmptyClipboard();
    CStringArray lines;
    CString text;
    CString faxLabel = UtilLoadString(IDS_SD_FAX_LABEL), voiceLabel = UtilLoadString(IDS_SD_VOICE_LABEL),
            commentsLabel = UtilLoadString(IDS_SD_COMMENTS_LABEL);
    for (CPhoneEntryItem* e : contacts) {
        lines.Add(CPhoneRecordLine::Build(*e));
        text += CPhoneClipBlock::BuildText(*e, faxLabel, voiceLabel, commentsLabel);
    }
    uint32_t size = 0;
    unsigned char* block = CPhoneClipBlock::Build(lines, size);
    if (block == nullptr) {
        CloseClipboard();   // out of memory: the clipboard is left empty
        return 0;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (SIZE_T)text.GetLength() + 1);
    if (h != NULL) {
        memcpy(GlobalLock(h), (LPCSTR)text, (size_t)text.GetLength() + 1);
        GlobalUnlock(h);
        // Once the clipboard accepts the memory it belongs to the system; it is freed here only
        // when refused. Missing text does not stop the private format.
        if (!SetClipboardData(CF_TEXT, h))
            GlobalFree(h);
    }
    FreePending();
    m_pPending = block;
    m_nPendingSize = size;
    // A null handle only promises the data. The block waits in m_pPending until a program asks for
    // the format or the window goes away.
    SetClipboardData(m_nFormat, NULL);
    CloseClipboard();
    return 1;
#endif
}

// Delivers the promised block. The clipboard must already be open, and the block is kept, so a
// later call can deliver it again.
void CPhoneBookListBox::RenderPending()
{
    if (m_pPending == nullptr)
        return;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, m_nPendingSize);
    if (h == NULL)
        return;
    memcpy(GlobalLock(h), m_pPending, m_nPendingSize);
    GlobalUnlock(h);
    if (!SetClipboardData(m_nFormat, h))
        GlobalFree(h);
}

LRESULT CPhoneBookListBox::OnRenderFormat(WPARAM format, LPARAM)
{
    // The program asking for the data has the clipboard open at this point, so it is not opened
    // here.
    if ((UINT)format == m_nFormat)
        RenderPending();
    return 0;
}

LRESULT CPhoneBookListBox::OnRenderAllFormats(WPARAM, LPARAM)
{
    if (m_pPending != nullptr && ::OpenClipboard(m_hWnd)) {
        // Ownership is tested only after opening, because another window may have taken the
        // clipboard in the meantime.
        if (GetClipboardOwner() == m_hWnd)
            RenderPending();
        CloseClipboard();
    }
    return 0;
}

LRESULT CPhoneBookListBox::OnDestroyClipboard(WPARAM, LPARAM)
{
    // The clipboard was emptied, so the promise is void and the block is no longer needed.
    FreePending();
    return 0;
}

void CPhoneBookListBox::OnDestroy()
{
    // The promise can be kept only while the window exists; delivering the data now lets the
    // contacts be pasted after the dialog has closed.
    if (m_pPending != nullptr && ::GetClipboardOwner() == m_hWnd && ::OpenClipboard(m_hWnd)) {
        RenderPending();
        CloseClipboard();
    }
    FreePending();
    CDataListBox::OnDestroy();
}

void CPhoneBookListBox::Cut()
{
    // Nothing is deleted when the copy did not succeed.
    if (Copy())
        Owner()->PaneDelete(FALSE);
}

// Turns the clipboard block into new contacts, asks at most once about names already in the book,
// then adds the contacts one by one. The list is rebuilt once at the end instead of row by row.
void CPhoneBookListBox::Paste()
{
#if SENDDLG_HAVE_CLIPBLOCK
    if (!CanPaste() || !::OpenClipboard(m_hWnd))
        return;
    CStringArray lines;
    HANDLE h = GetClipboardData(m_nFormat);
    if (h != NULL) {
        const void* data = GlobalLock(h);
        // GlobalSize may be larger than what was written, so the size is an upper limit for the
        // parser. The handle stays the clipboard's and is not freed here.
        SIZE_T size = GlobalSize(h);
        if (data != nullptr)
            CPhoneClipBlock::Parse(data, size, lines);
        GlobalUnlock(h);
    }
    CAdvancedFax* owner = Owner();
    CPhoneFile& file = owner->GetPhoneFile();
    // Holds the contacts that are still ours. A slot is set to null as soon as the book takes its
    // contact or the contact is deleted.
    std::vector<CPhoneEntryItem*> incoming;
    for (int i = 0; i < lines.GetSize(); ++i) {
        incoming.push_back(CPhoneRecordLine::NewEntry(lines[i]));
    }
    // Compares the same item text as the duplicate check in the contact dialog. Groups are passed
    // over, so a group of the same name is no clash.
    auto findSame = [&file](CPhoneEntryItem* e) -> CPhoneRecordItem* {
        CString text = e->GetItemText(1);
        POSITION pos = file.GetStartPosition();
        while (pos) {
            CPhoneRecordItem* r = file.GetNextRecord(pos);
            if (r != nullptr && r->IsEntry() && r->GetItemText(1) == text)
                return r;
        }
        return nullptr;
    };
    // Stays 0 when no name clashes, and then everything is simply added. Otherwise one answer
    // covers the whole paste: Yes replaces the existing contacts, No skips the clashing ones and
    // still adds the rest.
    int answer = 0;
    for (CPhoneEntryItem* e : incoming) {
        if (findSame(e) != nullptr) {
            answer = ::MessageBoxA(owner->m_hWnd, UtilLoadString(IDS_SD_ASK_OVERWRITE), UtilLoadString(IDS_SD_SEND_TITLE), MB_YESNO | MB_ICONQUESTION);
            break;
        }
    }
    size_t next = 0;
    unsigned error = 0;
    BOOL failed = FALSE;
    for (; next < incoming.size(); ++next) {
        CPhoneEntryItem* e = incoming[next];
        CPhoneRecordItem* same = answer ? findSame(e) : nullptr;
        if (same != nullptr && answer != IDYES) {
            delete e;
            incoming[next] = nullptr;
            continue;
        }
        // The new contact goes in first; the one it replaces goes only once it is in, so a
        // failed insertion loses nothing.
        CPhoneRecordItem* added = nullptr;
        try {
            added = file.AddRecord(e);
        } catch (CException* x) {
            // Only this exception type carries an error number. Any other refusal leaves it at 0,
            // and the message with the reason is not shown.
            if (CErrorException* ee = dynamic_cast<CErrorException*>(x))
                error = ee->m_nError;
            x->Delete();
        }
        if (added == nullptr) {
            failed = TRUE;
            break;
        }
        incoming[next] = nullptr;
        // The old contact was looked up before the insertion, so it cannot be the one just added.
        if (same != nullptr) {
            file.RemoveRecord(same);
            delete same;
        }
    }
    // Contacts added before the failure stay and are saved. If the third of five is refused, next
    // is 2: slots 0 and 1 are in the book, and 2 to 4 are deleted here.
    if (failed) {
        // Closed before the message box, so other programs can use the clipboard while it waits
        // for an answer.
        CloseClipboard();
        for (size_t i = next; i < incoming.size(); ++i)
            delete incoming[i];
        if (error != 0) {
            CString message;
            message.Format(UtilLoadString(IDS_SD_PASTE_FAILED), (LPCSTR)CErrorException::GetErrorString(error));
            ::MessageBoxA(owner->m_hWnd, message, nullptr, MB_OK | MB_ICONEXCLAMATION);
        }
        owner->PaneSave(FALSE);
        owner->PaneLoadList();
        owner->PaneChanged();
        return;
    }
    owner->PaneSave(FALSE);
    owner->PaneLoadList();
    owner->PaneChanged();
    CloseClipboard();
#endif
}

// An existing selection is kept wherever the click lands, and the menu applies to it. With nothing
// selected, the record under the pointer is selected first; if there is none, the menu opens with
// outside set.
void CPhoneBookListBox::OnRButtonDown(UINT flags, CPoint point)
{
    BOOL outside = TRUE;
    int hit = (int)LOWORD(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
    // The high word is nonzero when the point is outside the client area. The comparison with the
    // count covers an empty list.
    BOOL onRecord = HIWORD(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y))) == 0 && hit < GetCount();
    if (GetSelCount() > 0) {
        outside = FALSE;
    } else if (onRecord) {
        SetSel(hit, TRUE);
        Owner()->PaneUpdateButtons();
        outside = FALSE;
    }
    (void)flags;
    ShowMenu(point, outside);
}

void CPhoneBookListBox::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x != -1 || point.y != -1)
        return;   // the right button's menu is already shown
    CRect rc(0, 0, 0, 0);
    int caret = GetCaretIndex();
    // With no caret row the rectangle stays zero and the menu opens at (8, 0).
    if (caret >= 0 && caret < GetCount())
        GetItemRect(caret, &rc);
    ShowMenu(CPoint(rc.left + 8, rc.bottom), GetSelCount() == 0);
}

// Takes the point in client coordinates. The menu is loaded for each call, so its items always
// start from the resource and are then set by the rules below.
void CPhoneBookListBox::ShowMenu(CPoint point, BOOL outside)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_SEND_MENUS))
        return;
    HMENU popup = ::GetSubMenu(menu.GetSafeHmenu(), 3);
    BOOL anyContact = FALSE, selectedContact = FALSE;
    for (int i = 0; i < GetCount(); ++i) {
        if (GetRecord(i)->IsEntry()) {
            anyContact = TRUE;
            if (GetSel(i) > 0)
                selectedContact = TRUE;
        }
    }
    int selected = GetSelCount();
    // A new group needs at least one contact in the book to choose from. Cut and Copy need a
    // selected contact, because Copy skips groups.
    struct { UINT id; BOOL on; } rules[] = {
        {IDC_PB_ADD, TRUE},
        {IDC_PB_NEW_GROUP, anyContact},
        {IDC_PB_PROPERTIES, selected == 1 && !outside},
        {IDC_PB_DELETE, !outside},
        {IDC_PB_SEND_TO, selected > 0},
        {ID_PB_CUT, selectedContact && !outside},
        {ID_PB_COPY, selectedContact && !outside},
        {ID_PB_PASTE, CanPaste()},
        {ID_PB_SELECT_ALL, GetCount() > 0},
    };
    for (auto& r : rules)
        ::EnableMenuItem(popup, r.id, MF_BYCOMMAND | (r.on ? MF_ENABLED : MF_GRAYED));
    CPoint screen = point;
    ClientToScreen(&screen);
    // With TPM_RETURNCMD the choice comes back as the result and no command message is sent; 0
    // means the menu was dismissed.
    UINT command = ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, NULL);
    if (command == 0)
        return;
    if (command == ID_PB_SELECT_ALL || command == ID_PB_CUT || command == ID_PB_COPY || command == ID_PB_PASTE)
        OnListCommand(command);
    else
        GetParent()->SendMessage(WM_COMMAND, command, 0);
}

// ---------------------------------------------------------------- contact dialog

BEGIN_MESSAGE_MAP(CSendContactDialog, CDialog)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

CSendContactDialog::CSendContactDialog(int isNew, CPhoneEntryItem* contact, CPhoneFile* file, CWnd* parent)
    : CDialog(IDD_SEND_CONTACT, parent), m_bNew(isNew), m_pContact(contact), m_pFile(file)
{
}

// The lengths checked here match the limits set in OnInitDialog and must change together with
// them. Comments have no limit.
void CSendContactDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CT_FIRST, m_strFirstName);
    DDV_MaxChars(pDX, m_strFirstName, 25);
    DDX_Text(pDX, IDC_CT_LAST, m_strLastName);
    DDV_MaxChars(pDX, m_strLastName, 30);
    DDX_Text(pDX, IDC_CT_COMPANY, m_strCompany);
    DDV_MaxChars(pDX, m_strCompany, 30);
    DDX_Text(pDX, IDC_CT_VOICE, m_strVoice);
    DDV_MaxChars(pDX, m_strVoice, 30);
    DDX_Text(pDX, IDC_CT_FAX, m_strFax);
    DDV_MaxChars(pDX, m_strFax, 30);
    DDX_Text(pDX, IDC_CT_COMMENTS, m_strComments);
}

BOOL CSendContactDialog::OnInitDialog()
{
    // The fields are loaded before the base class call, because that call copies them into the
    // controls.
    m_strFirstName = m_pContact->GetFirstName();
    m_strLastName = m_pContact->GetLastName();
    m_strCompany = m_pContact->GetCompany();
    m_strFax = m_pContact->GetFaxNumber();
    m_strVoice = m_pContact->GetVoiceNumber();
    m_strComments = m_pContact->GetComments();
    CDialog::OnInitDialog();
    CenterWindow(CWnd::GetDesktopWindow());
    m_FaxEdit.SubclassDlgItem(IDC_CT_FAX, this);
    m_FaxEdit.SetFilter(FILTER_PHONENUMBER);
    m_CommentsEdit.SubclassDlgItem(IDC_CT_COMMENTS, this);
    // An edit control's limit stops typing but not text set by the program, so the length check on
    // OK is still needed.
    static const struct { UINT id; int limit; } limits[] = {
        {IDC_CT_FIRST, 25}, {IDC_CT_LAST, 30}, {IDC_CT_COMPANY, 30}, {IDC_CT_VOICE, 30}, {IDC_CT_FAX, 30}};
    for (auto& l : limits)
        ((CEdit*)GetDlgItem(l.id))->SetLimitText(l.limit);
    SetWindowText(UtilLoadString(m_bNew ? IDS_SD_NEW_CONTACT : IDS_SD_CONTACT_PROPS));
    return TRUE;
}

void CSendContactDialog::OnOK()
{
    // A failed check has already shown its message and set the focus.
    if (!UpdateData(TRUE))
        return;
    // A scratch contact builds the display name and the comparison text by the class's own rules,
    // while the real record stays untouched until everything has passed.
    CPhoneEntryItem probe;
    probe.SetFirstName(m_strFirstName);
    probe.SetLastName(m_strLastName);
    probe.SetCompany(m_strCompany);
    probe.SetFaxNumber(m_strFax);
    probe.SetVoiceNumber(m_strVoice);
    probe.SetComments(m_strComments);
    UINT refusal = 0;
    if (probe.GetName(0).IsEmpty()) {
        refusal = IDS_SD_NEED_NAME;
    } else if (m_pFile != nullptr) {
        CString text = probe.GetItemText(1);
        POSITION pos = m_pFile->GetStartPosition();
        while (pos && !refusal) {
            CPhoneRecordItem* r = m_pFile->GetNextRecord(pos);
            // The contact must not clash with itself: it is left out by pointer and, when editing,
            // by record number too. A new contact has not been added to the book yet, so its
            // number is not compared.
            if (r != nullptr && r->IsEntry() && r != m_pContact && (m_bNew || r->GetRecordID() != m_pContact->GetRecordID()) &&
                r->GetItemText(1) == text)
                refusal = IDS_SD_DUPLICATE_NAME;
        }
    }
    if (refusal) {
        MessageBox(UtilLoadString(refusal), UtilLoadString(IDS_SD_PB_ERROR), MB_OK | MB_ICONEXCLAMATION);
        GetDlgItem(IDC_CT_FIRST)->SetFocus();
        return;
    }
    m_pContact->SetFirstName(m_strFirstName);
    m_pContact->SetLastName(m_strLastName);
    m_pContact->SetCompany(m_strCompany);
    m_pContact->SetFaxNumber(m_strFax);
    m_pContact->SetVoiceNumber(m_strVoice);
    m_pContact->SetComments(m_strComments);
    // Only a new contact gets polling switched off; an edited one keeps its settings.
    if (m_bNew) {
        m_pContact->SetPolling(0);
        m_pContact->SetPollingPassword("");
        m_pContact->SetUsePollingPasswordFlag(0);
    }
    EndDialog(IDOK);
}

void CSendContactDialog::OnHelpButton()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0x20000 + (m_bNew ? 1037 : 1035), HELP_CONTEXT);
}

// ---------------------------------------------------------------- group dialog

BEGIN_MESSAGE_MAP(CSendGroupDialog, CDialog)
    ON_BN_CLICKED(IDC_GR_ADD, OnAdd)
    ON_BN_CLICKED(IDC_REMOVE, OnRemove)
    ON_LBN_DBLCLK(IDC_GR_ENTRIES, OnAdd)
    ON_LBN_SELCHANGE(IDC_GR_ENTRIES, OnSelChange)
    ON_LBN_SELCHANGE(IDC_GR_MEMBERS, OnSelChange)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

CSendGroupDialog::CSendGroupDialog(int isNew, CPhoneGroupItem* group, CPhoneFile* file, CWnd* parent)
    : CDialog(IDD_SEND_GROUP, parent), m_bNew(isNew), m_pGroup(group), m_pFile(file)
{
}

void CSendGroupDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GR_NAME, m_strName);
    DDX_Text(pDX, IDC_GR_COMMENTS, m_strComments);
}

BOOL CSendGroupDialog::OnInitDialog()
{
    // A new group starts with empty fields; as in the contact dialog, they must be filled before
    // the base class call.
    if (!m_bNew) {
        m_strName = m_pGroup->GetName();
        m_strComments = m_pGroup->GetComments();
    }
    CDialog::OnInitDialog();
    CenterWindow(CWnd::GetDesktopWindow());
    SetWindowText(UtilLoadString(m_bNew ? IDS_SD_NEW_GROUP : IDS_SD_GROUP_PROPS));
    m_Entries.SubclassDlgItem(IDC_GR_ENTRIES, this);
    m_Members.SubclassDlgItem(IDC_GR_MEMBERS, this);
    m_CommentsEdit.SubclassDlgItem(IDC_GR_COMMENTS, this);
    // Shares the book's contacts out between the two lists. Groups are skipped, so a group cannot
    // be made a member of another. The lists hold pointers only; the records remain the book's.
    POSITION pos = m_pFile ? m_pFile->GetStartPosition() : nullptr;
    while (pos) {
        CPhoneRecordItem* r = m_pFile->GetNextRecord(pos);
        if (r == nullptr || !r->IsEntry())
            continue;
        CPhoneEntryItem* e = static_cast<CPhoneEntryItem*>(r);
        if (!m_bNew && m_pGroup->ContainsRecordID(e->GetRecordID())) {
            m_Members.AddItem(e);
        } else {
            int index = m_Entries.AddItem(e);
            // A contact without a fax number is shown but cannot be added. One that is already a
            // member stays in the member list, enabled.
            if (e->GetFaxNumber().IsEmpty())
                m_Entries.SetDisabled(index, TRUE);
        }
    }
    GetDlgItem(IDC_GR_ADD)->EnableWindow(FALSE);
    GetDlgItem(IDC_REMOVE)->EnableWindow(FALSE);
    return TRUE;
}

// Add needs at least one selected row that is not disabled; for Remove any selected member will
// do.
void CSendGroupDialog::UpdateButtons()
{
    BOOL add = FALSE;
    for (int i = 0; i < m_Entries.GetCount() && !add; ++i)
        if (m_Entries.GetSel(i) > 0 && !m_Entries.GetDisabled(i))
            add = TRUE;
    GetDlgItem(IDC_GR_ADD)->EnableWindow(add);
    GetDlgItem(IDC_REMOVE)->EnableWindow(m_Members.GetSelCount() > 0);
}

void CSendGroupDialog::OnSelChange()
{
    UpdateButtons();
}

// Moves the selected contacts between the lists without touching the group, so Cancel has nothing
// to restore. The walk is backwards because each deletion shifts the later rows. Disabled rows are
// held back only on the way into the members.
void CSendGroupDialog::Move(CDataListBox& from, CDataListBox& to, BOOL toEntries)
{
    for (int i = from.GetCount() - 1; i >= 0; --i) {
        if (from.GetSel(i) <= 0 || (!toEntries && from.GetDisabled(i)))
            continue;
        CPhoneEntryItem* e = static_cast<CPhoneEntryItem*>(from.GetItem(i));
        from.SetDisabled(i, FALSE);
        from.DeleteItem(i);
        int index = to.AddItem(e);
        // A member without a fax number becomes disabled once it is back among the entries, just
        // as OnInitDialog would show it.
        if (toEntries && e->GetFaxNumber().IsEmpty())
            to.SetDisabled(index, TRUE);
    }
    UpdateButtons();
}

void CSendGroupDialog::OnAdd()
{
    Move(m_Entries, m_Members, FALSE);
}

void CSendGroupDialog::OnRemove()
{
    Move(m_Members, m_Entries, TRUE);
}

void CSendGroupDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // As in the contact dialog, a scratch object supplies the comparison text. Only groups are
    // compared, so a group may share its name with a contact.
    CPhoneGroupItem probe;
    probe.SetName(m_strName);
    UINT refusal = 0;
    CString text = probe.GetItemText(1);
    if (m_strName.IsEmpty()) {
        refusal = IDS_SD_NEED_NAME;
    } else if (m_pFile != nullptr) {
        POSITION pos = m_pFile->GetStartPosition();
        while (pos && !refusal) {
            CPhoneRecordItem* r = m_pFile->GetNextRecord(pos);
            if (r != nullptr && r->IsGroup() && r != m_pGroup && r->GetItemText(1) == text)
                refusal = IDS_SD_DUPLICATE_NAME;
        }
    }
    if (refusal) {
        MessageBox(UtilLoadString(refusal), UtilLoadString(IDS_SD_PB_ERROR), MB_OK | MB_ICONEXCLAMATION);
        GetDlgItem(IDC_GR_NAME)->SetFocus();
        return;
    }
    // Members are stored as record numbers, in the order of the member list.
    std::vector<unsigned short> ids;
    for (int i = 0; i < m_Members.GetCount(); ++i)
        ids.push_back(static_cast<CPhoneEntryItem*>(m_Members.GetItem(i))->GetRecordID());
    m_pGroup->SetName(m_strName);
    m_pGroup->SetComments(m_strComments);
    // Replaces the whole membership, so contacts moved out of the list drop out of the group. An
    // empty list is passed as a null pointer with count 0.
    m_pGroup->SetMembers(ids.empty() ? nullptr : ids.data(), (int)ids.size());
    EndDialog(IDOK);
}

void CSendGroupDialog::OnHelpButton()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0x20000 + (m_bNew ? 1038 : 1036), HELP_CONTEXT);
}
