// Fax-on-demand documents and the general page of a fax-on-demand mailbox.
#include "fodpage.h"
#include "libviewbar.h"

#include <afxwin.h>
#include <shellapi.h>
#include <commctrl.h>

#include <algorithm>

#include "attach.h"
#include "cextstr.h"
#include "cfgpath.h"
#include "errexc.h"
#include "faxfile.h"
#include "fodlist.h"
#include "fodoptions.h"
#include "fodres.h"
#include "resource.h"
#include "mbxstore.h"
#include "printjob.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Appends a backslash where one is lacking, so that a file name can follow directly: C:\DOCS
// becomes C:\DOCS\. An empty setting stays empty.
CString Folder(int id)
{
    CString folder = GetConfigString(id, 0);
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder;
}

// A failure message: the format (what could not be done) with the path, its "%%s" filled
// with the error's text.
CString FailureText(UINT formatId, const CString& path, int error)
{
    CString format, text;
    format.Format(LoadText(formatId), (const char*)path);
    text.Format(format, (const char*)CErrorException::GetErrorString((unsigned)error));
    return text;
}

bool HasExt(const CString& path, const char* ext)
{
    return CPathString(path).HasExtension(ext) != 0;
}

} // namespace

// ------------------------------------------------------------------ list file and numbers

CString FodListFilePath(const char* format, const char* dataFolder, uint32_t mailbox)
{
    CString path;
    path.Format(format, dataFolder, (unsigned long)mailbox);
    return path;
}

bool FodIsDocumentNumberFree(const std::vector<uint32_t>& numbers, long number)
{
    if (number < 1 || number > FOD_LAST_NUMBER)
        return false;
    return std::find(numbers.begin(), numbers.end(), (uint32_t)number) == numbers.end();
}

// Counts on from the last entry's number, not from the highest: 1, 7, 3 gives 4. Past
// FOD_LAST_AUTO_NUMBER the search starts again at 1 and ends before the last number, since those
// above it have been tried. 0 means that no number is free.
uint32_t FodNextDocumentNumber(const std::vector<uint32_t>& numbers)
{
    if (numbers.empty())
        return 1;
    long last = (long)numbers.back();
    for (long n = last + 1; n <= FOD_LAST_AUTO_NUMBER; ++n)
        if (FodIsDocumentNumberFree(numbers, n))
            return (uint32_t)n;
    for (long n = 1; n < last && n <= FOD_LAST_AUTO_NUMBER; ++n)
        if (FodIsDocumentNumberFree(numbers, n))
            return (uint32_t)n;
    return 0;
}

// Starts the configured viewer with the document and returns 1 as soon as the process exists,
// without waiting for it. 0 stands for no viewer set, a null document or a failed start.
int FodPreview(const char* document)
{
    CString viewer = GetConfigString(CFGSTR_VIEWER_PROGRAM, 0);
    viewer.TrimLeft();
    viewer.TrimRight();
    if (viewer.IsEmpty() || document == nullptr)
        return 0;
    // Both paths quoted: a blank in either cannot make another program or document of it.
    CString line = "\"" + viewer + "\" /q \"" + CString(document) + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    CWaitCursor wait;
    // CreateProcess takes the command line as a non-const buffer, hence GetBuffer, which
    // ReleaseBuffer ends on both paths.
    if (!CreateProcessA(viewer, line.GetBuffer(line.GetLength() + 1), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &si, &pi)) {
        line.ReleaseBuffer();
        return 0;
    }
    line.ReleaseBuffer();
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 1;
}

// The test goes by the extension alone, not by the file's content. A null path is treated as an
// empty one.
bool FodIsProgramFile(const char* path)
{
    static const char* const kPrograms[] = {"EXE", "COM", "BAT", "CMD", "PIF", "SCR", "LNK", "URL", "VBS", "VBE",
                                            "JS",  "JSE", "WSF", "WSH", "MSI", "MSP", "CPL", "HTA", "REG", "INF",
                                            "SCF", "PS1", "APPLICATION", "GADGET", "MSC", "JAR"};
    CPathString p(path ? path : "");
    for (const char* ext : kPrograms)
        if (p.HasExtension(ext))
            return true;
    return false;
}

// The open verb would run a program or script rather than show it, so the listed extensions are
// turned away with 0, like an empty or null path.
int FodOpenDocument(const char* document, HWND parent)
{
    if (document == nullptr || *document == 0 || FodIsProgramFile(document))
        return 0;
    CPathString p(document);
    CString folder = p.GetDirectory();
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    // Keeps the shell from showing its own error, as the caller shows a message when 0 comes back.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = parent;
    info.lpVerb = "open";
    info.lpFile = document;
    info.lpDirectory = folder.IsEmpty() ? nullptr : (const char*)folder;
    info.nShow = SW_SHOWDEFAULT;
    CWaitCursor wait;
    return ::ShellExecuteExA(&info) ? 1 : 0;
}

// ------------------------------------------------------------------ documents

CFaxOnDemandItem::CFaxOnDemandItem(const char* path, uint32_t number)
    : CStdSysFileListCtrlItem(path), m_nNumber(number), m_nSendAs(sendFax), m_nPageCount(0), m_nFirstPage(0),
      m_nLastPage(0)
{
    // Defaults from the configuration: m_nFormats is 1, or 3 with CFG_FAX_2D_CODING set. A fax
    // document that opens replaces formats and resolution with its own; one that does not open
    // keeps these values and a page count of 0.
    m_nFormats = 1 | (GetConfigOption(CFG_FAX_2D_CODING, 0) ? 2 : 0);
    m_nPageSize = (int)GetConfigOption(CFG_PAGE_SIZE, 0);
    m_nResolution = (int)GetConfigOption(CFG_RESOLUTION, 0);
    m_nOrientation = (int)GetConfigOption(CFG_ORIENTATION, 0);
    if (IsFax()) {
        CFaxFile fax;
        if (fax.Open(m_strPath, 0)) {
            m_nPageCount = fax.GetPageCount();
            m_nFormats = fax.GetFormats();
            // Reduces the vertical resolution to the dialogs' 0 (standard) and 1 (fine): 98 gives
            // 97 / 100 = 0 and 196 gives 195 / 100 = 1.
            m_nResolution = (int)((fax.GetResolution().cy - 1) / 100);
            fax.Close();
        }
    } else if (IsPackage()) {
        m_nSendAs = sendData;
    }
}

bool CFaxOnDemandItem::IsFax() const
{
    return HasExt(m_strPath, "FAX");
}

bool CFaxOnDemandItem::IsPackage() const
{
    return HasExt(m_strPath, "BFT");
}

const char* CFaxOnDemandItem::GetColumnText(UINT column)
{
    m_strColumn.Empty();
    switch (column) {
    case 0:
        m_strColumn = CPathString(m_strPath).GetBaseName();
        break;
    case 1:
        if (IsFax() && m_nSendAs == sendFax) {
            if (m_nPageCount == 1)
                m_strColumn = LoadText(IDS_FOD_ONE_PAGE);
            else
                m_strColumn.Format(LoadText(IDS_FOD_PAGES), (unsigned long)m_nPageCount);
        } else {
            WIN32_FILE_ATTRIBUTE_DATA data = {};
            unsigned long kb = 0;
            // Rounds down, but shows at least 1 for a file that is found: 500 bytes give 1, 5000
            // give 4. A file whose attributes cannot be read shows 0.
            if (GetFileAttributesExA(m_strPath, GetFileExInfoStandard, &data))
                kb = data.nFileSizeLow < 1024 ? 1 : data.nFileSizeLow / 1024;
            m_strColumn.Format(LoadText(IDS_FOD_SIZE_K), kb);
        }
        break;
    case 2:
        m_strColumn.Format("%u", m_nNumber);
        break;
    case 3:
        m_strColumn = LoadText(m_nSendAs == sendFax ? IDS_FOD_FAX : IDS_FOD_DATA_FILE);
        break;
    }
    return m_strColumn;
}

// Puts the document into the form in which it is sent, replacing its path and page data when a new
// file was made. On false the document's fields are untouched; Save then leaves the entry out of
// the list.
bool CFaxOnDemandItem::Prepare(CJobStatusDialog* status)
{
    // The fax utility library's conversion does what a document needs: a fax document with
    // one-dimensional coding is sent as it is (a page range is copied out), another is
    // re-coded, a bitmap is converted, any other file printed to the fax printer, a file
    // sent as data packed into a BFT package. What it makes has the send path's use count.
    CAttachmentItem item(m_strPath);
    // The extension overrules the user's choice; for other files m_nSendAs is passed on directly,
    // so its values have to agree with the kinds of CAttachmentItem.
    item.SetKind(IsPackage() ? CAttachmentItem::kindData : IsFax() ? CAttachmentItem::kindFax : m_nSendAs);
    item.m_nFormats = m_nFormats;
    item.m_nPageSize = m_nPageSize;
    item.m_nResolution = m_nResolution;
    item.m_nOrientation = m_nOrientation;
    item.m_nFirstPage = m_nFirstPage;
    item.m_nLastPage = m_nLastPage;
    const CAttachmentTexts texts = FodPreparationTexts();
    try {
        item.Convert(status, &texts);
    } catch (CException* e) {
        e->Delete();   // the conversion has told the user
        return false;
    }
    if (item.m_bConverted) {
        // The new file holds just the chosen pages. If a range of 3 to 5 stayed set, the next
        // Prepare would look for pages 3 to 5 in a file of three.
        m_nFirstPage = m_nLastPage = 0;
        // Has to come before the IsFax calls below, which judge by the extension of the path: a
        // bitmap turned into a fax document counts as fax only from here on.
        m_strPath = item.GetPath();
        // What the new document holds, as read back from it: a copied range's length, the
        // pages a bitmap or a printed document became.
        m_nPageCount = IsFax() ? item.GetPageCount() : 0;
        if (IsFax()) {
            m_nFormats = item.GetFormats() | 1;
            m_nResolution = item.GetResolution();
        }
    }
    return true;
}

CAttachmentTexts FodPreparationTexts()
{
    CAttachmentTexts texts;
    texts.converting = LoadText(IDS_FOD_CONVERTING);
    texts.convertingPage = LoadText(IDS_FOD_CONVERTING_PAGE);
    texts.copying = LoadText(IDS_FOD_COPYING);
    texts.cannotAccess = LoadText(IDS_FOD_CANNOT_ACCESS);
    texts.cannotConvert = LoadText(IDS_FOD_CANNOT_CONVERT);
    texts.cannotCopy = LoadText(IDS_FOD_CANNOT_COPY);
    texts.cannotCreate = LoadText(IDS_FOD_CANNOT_CREATE);
    texts.errorCaption = LoadText(IDS_FOD_PREPARE_CAPTION);
    texts.cancelled = LoadText(IDS_FOD_CONVERSION_CANCELLED);
    texts.notPrinted = LoadText(IDS_FOD_NOT_PRINTED);
    texts.noPages = LoadText(IDS_FOD_NO_PAGES_PRINTED);
    return texts;
}

// Gives the path in the OEM character set, in which the list file stores it, and returns false
// when it does not fit FOD_PATH_MAX even as a short name. The caller must not use oem then.
bool FodListedPath(const char* path, CAnsiString& oem)
{
    oem = path ? path : "";
    oem.CharToOemA();
    if (oem.GetLength() <= FOD_PATH_MAX)
        return true;
    // The same file by its short name, when the file system gives it one that fits.
    char shortPath[MAX_PATH + 1] = {};
    DWORD n = ::GetShortPathNameA(path, shortPath, sizeof shortPath);
    // 0 is a failure, for instance a file that does not exist; a value not below the buffer size
    // is the size needed, with nothing usable in the buffer.
    if (n == 0 || n >= sizeof shortPath)
        return false;
    oem = shortPath;
    oem.CharToOemA();
    return oem.GetLength() <= FOD_PATH_MAX;
}

// Replaces the documents with those of the list file, in file order. The former objects are
// deleted, so no row may still point to them.
void CFaxOnDemandDocuments::Load(const char* listFile)
{
    Clear();
    CString folder = Folder(CFGSTR_DOCUMENT_DIR);
    for (const FOD_LIST_ENTRY& record : FodReadList(listFile, 0xFFFF)) {
        CAnsiString path = FodRecordPath(record);
        path.OemToCharA();
        // A bare name such as OFFER.FAX belongs to the document folder; a path with a backslash,
        // slash or colon is taken as it stands.
        if (!path.IsEmpty() && path.FindOneOf("\\/:") < 0)
            path = folder + path;
        Add(path, record.DocumentNumber);
    }
}

// The list owns the new item; the pointer returned is for use until Remove or Clear. Null means an
// empty path or a full list. A number of 0 asks for the next free one, other numbers are taken as
// given.
CFaxOnDemandItem* CFaxOnDemandDocuments::Add(const char* path, uint32_t number)
{
    if (path == nullptr || *path == 0 || m_items.size() >= FOD_MAX_DOCUMENTS)
        return nullptr;
    if (number == 0)
        number = FodNextDocumentNumber(Numbers());
    CFaxOnDemandItem* item = new CFaxOnDemandItem(path, number);
    m_items.push_back(item);
    return item;
}

// Keeps the list order, on which FodNextDocumentNumber relies for the last number. With except, an
// entry's own number is left out, so that it does not count as taken when it is edited.
std::vector<uint32_t> CFaxOnDemandDocuments::Numbers(const CFaxOnDemandItem* except) const
{
    std::vector<uint32_t> numbers;
    for (const CFaxOnDemandItem* item : m_items)
        if (item != except)
            numbers.push_back(item->m_nNumber);
    return numbers;
}

// Prepares each document in turn and writes the records of those that succeeded. Returns -1 when
// the file could not be written, otherwise the number of entries left out; leftOut is filled only
// in the second case. Prepared documents keep their new paths either way, so a second Save starts
// from these.
int CFaxOnDemandDocuments::Save(const char* listFile, CJobStatusDialog* status,
                                std::vector<CFaxOnDemandItem*>* leftOut)
{
    std::vector<FOD_LIST_ENTRY> records;
    std::vector<CFaxOnDemandItem*> omitted;
    for (CFaxOnDemandItem* item : m_items) {
        if (!item->Prepare(status)) {
            omitted.push_back(item);
            continue;
        }
        CAnsiString oem;
        if (!FodListedPath(item->GetPath(), oem)) {
            // A cut path would name another file, or none: the entry is left out and the
            // user told.
            ::MessageBoxA(status ? status->GetSafeHwnd() : nullptr,
                          FailureText(IDS_FOD_CANNOT_ACCESS, item->GetPath(), VLERR_BAD_PATH),
                          LoadText(IDS_FOD_PREPARE_CAPTION), MB_ICONEXCLAMATION | MB_OK);
            omitted.push_back(item);
            continue;
        }
        records.push_back(FodMakeRecord(item->m_nNumber, oem));
    }
    if (!FodWriteList(listFile, records))
        return -1;
    if (leftOut != nullptr)
        leftOut->insert(leftOut->end(), omitted.begin(), omitted.end());
    return (int)omitted.size();
}

// Compares pointers only, so a pointer that is not in the list is ignored. The object is deleted
// here, and rows that show it have to be gone first.
void CFaxOnDemandDocuments::Remove(CFaxOnDemandItem* item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end()) {
        delete *it;
        m_items.erase(it);
    }
}

void CFaxOnDemandDocuments::Clear()
{
    for (CFaxOnDemandItem* item : m_items)
        delete item;
    m_items.clear();
}

// ------------------------------------------------------------------ number dialog

namespace {

// Edits one document number. others holds the numbers of the remaining entries, without the edited
// one, so OK on the unchanged number is accepted; the caller reads m_nNumber after IDOK.
class CDocNumberDlg : public CDialog
{
public:
    CDocNumberDlg(uint32_t number, std::vector<uint32_t> others, CWnd* parent)
        : CDialog(IDD_DOC_NUMBER, parent), m_nNumber(number), m_others(std::move(others)) {}

    uint32_t m_nNumber;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CString text;
        text.Format("%lu", (unsigned long)m_nNumber);
        SetDlgItemText(IDC_DOCNUM_CURRENT, text);
        SetDlgItemText(IDC_DOCNUM_NEW, text);
        CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_DOCNUM_NEW));
        edit->LimitText(4);
        edit->SetSel(0, -1);
        edit->SetFocus();
        CenterWindow();
        // FALSE tells the dialog manager that the focus has been set; TRUE would move it to the
        // first control.
        return FALSE;
    }
    void OnOK() override
    {
        CString text;
        GetDlgItemText(IDC_DOCNUM_NEW, text);
        // Empty or non-numeric input becomes 0, which the test below refuses like a taken number;
        // the dialog then stays open.
        long value = strtol(text, nullptr, 10);
        if (!FodIsDocumentNumberFree(m_others, value)) {
            MessageBox(LoadText(IDS_FOD_NUMBER_TAKEN), LoadText(IDS_FOD_ERROR_CAPTION), MB_ICONEXCLAMATION | MB_OK);
            CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_DOCNUM_NEW));
            edit->SetSel(0, -1);
            edit->SetFocus();
            return;
        }
        m_nNumber = (uint32_t)value;
        CDialog::OnOK();
    }

    std::vector<uint32_t> m_others;
};

} // namespace

// ------------------------------------------------------------------ the page

BEGIN_MESSAGE_MAP(CMailboxCfgFaxGeneralPage, CPropertyPage)
    ON_COMMAND(IDC_FOD_ADD, OnAdd)
    ON_COMMAND(ID_FOD_ADD_TO_LIST, OnAdd)
    ON_COMMAND(IDC_FOD_BROWSE, OnBrowse)
    ON_COMMAND(ID_FOD_BROWSE, OnBrowse)
    ON_COMMAND(IDC_FOD_REMOVE, OnRemove)
    ON_COMMAND(ID_FOD_REMOVE, OnRemove)
    ON_COMMAND(ID_FOD_REMOVE_KEY, OnRemove)
    ON_COMMAND(IDC_FOD_PROPERTIES, OnProperties)
    ON_COMMAND(ID_FOD_PROPERTIES, OnProperties)
    ON_COMMAND(IDC_FOD_OPTIONS, OnOptions)
    ON_COMMAND(ID_FOD_OPTIONS, OnOptions)
    ON_COMMAND(ID_FOD_OPEN, OnOpen)
    ON_COMMAND(IDC_FOD_VIEW, OnView)
    ON_COMMAND(ID_FOD_VIEW_FAX, OnView)
    ON_COMMAND_RANGE(ID_VIEW_TB_LARGE_ICONS, ID_VIEW_TB_DETAILS, OnCabinetView)
    ON_COMMAND_RANGE(ID_FOD_VIEW_LARGE_ICONS, ID_FOD_VIEW_DETAILS, OnCabinetView)
    ON_COMMAND_RANGE(ID_FOD_SORT_NAME, ID_FOD_SORT_TYPE, OnCabinetSort)
    ON_COMMAND_RANGE(ID_FOD_SORT_ASCENDING, ID_FOD_SORT_DESCENDING, OnCabinetSortDirection)
END_MESSAGE_MAP()

CMailboxCfgFaxGeneralPage::CMailboxCfgFaxGeneralPage(CMailboxStore& store)
    : CPropertyPage(IDD_MBXCFG_FAX_GENERAL), m_store(store), m_bSaved(FALSE), m_nModal(0)
{
    m_strListFile = FodListFilePath(LoadText(IDS_FOD_LIST_FILE), MbxDataFolder(), m_store.GetEditNumber());
}

CMailboxCfgFaxGeneralPage::~CMailboxCfgFaxGeneralPage() {}

// The order matters: each list is subclassed before Initialize adds its columns, the documents are
// loaded before rows are made for them, and the buttons are set last, when both lists are filled.
BOOL CMailboxCfgFaxGeneralPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CreateLibraryViewBar(m_toolbar, this, IDC_FOD_TOOLBAR_PLACE, IDC_FOD_VIEW_TOOLBAR);
    m_addButton.SubclassDlgItem(IDC_FOD_ADD, IDB_FOD_ADD_TO_LIST, this);
    m_Cabinet.SubclassDlgItem(IDC_FOD_CABINET, this);
    m_Cabinet.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_Cabinet.Initialize();
    // The view last chosen with the toolbar or the menu; for large icons only the button of
    // the view the cabinet came up in is checked.
    long state = (long)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, FOD_KEY_LIST, "ListCtrlState", 0);
    if (state >= FOD_VIEW_DETAILS && state <= FOD_VIEW_LIST)
        m_Cabinet.SetView(state);
    m_toolbar.CheckView(m_Cabinet.GetView());

    m_List.SubclassDlgItem(IDC_FOD_LIST, this);
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_List.Initialize();
    m_documents.Load(m_strListFile);
    for (CFaxOnDemandItem* item : m_documents.m_items)
        m_List.AddDocument(item);
    m_List.SortByNumber();
    UpdateButtons();
    return TRUE;
}

// Returns the row numbers in ascending order, as they stood at the call; adding, deleting or
// sorting rows makes them stale.
std::vector<int> CMailboxCfgFaxGeneralPage::Selected(CListCtrl& list)
{
    std::vector<int> rows;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

int CMailboxCfgFaxGeneralPage::SelectedEntry()
{
    return m_List.IsOneSelected() ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CMailboxCfgFaxGeneralPage::UpdateButtons()
{
    int cabinet = m_Cabinet.SelectedCount();
    GetDlgItem(IDC_FOD_ADD)->EnableWindow(cabinet > 0);
    GetDlgItem(IDC_FOD_VIEW)->EnableWindow(cabinet == 1);
    GetDlgItem(IDC_FOD_REMOVE)->EnableWindow(m_List.IsAnySelected());
    GetDlgItem(IDC_FOD_PROPERTIES)->EnableWindow(m_List.IsOneSelected());
    GetDlgItem(IDC_FOD_OPTIONS)->EnableWindow(m_List.IsOneSelected());
}

BOOL CMailboxCfgFaxGeneralPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (m_toolbar.AnswerToolTip(header, result))
        return TRUE;
    if (header->idFrom == IDC_FOD_CABINET || header->idFrom == IDC_FOD_LIST) {
        if (header->code == LVN_ITEMCHANGED)
            UpdateButtons();
        else if (header->code == NM_DBLCLK && header->idFrom == IDC_FOD_CABINET)
            OnView();
        else if (header->code == NM_DBLCLK && header->idFrom == IDC_FOD_LIST)
            OnOpen();
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CMailboxCfgFaxGeneralPage::PreTranslateMessage(MSG* pMsg)
{
    // Enter in a list runs its menu's default command (View in the cabinet, Open in the
    // document list) instead of the sheet's OK.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && ::GetKeyState(VK_CONTROL) >= 0 &&
        ::GetKeyState(VK_MENU) >= 0 && m_nModal == 0) {
        if (pMsg->hwnd == m_Cabinet.GetSafeHwnd()) {
            OnView();
            return TRUE;
        }
        if (pMsg->hwnd == m_List.GetSafeHwnd()) {
            OnOpen();
            return TRUE;
        }
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// While a dialog of the page is open, commands are swallowed with TRUE, so that no second dialog
// opens and no entry is removed that the open one refers to.
BOOL CMailboxCfgFaxGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_nModal > 0)
        return TRUE;
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Counts instead of setting a flag, so nested calls keep the page blocked until the outermost
// dialog has closed.
INT_PTR CMailboxCfgFaxGeneralPage::RunModal(CDialog& dialog)
{
    ++m_nModal;
    INT_PTR result = dialog.DoModal();
    --m_nModal;
    return result;
}

// Both are needed: m_bSaved makes OnApply write again, SetModified makes the sheet offer Apply.
void CMailboxCfgFaxGeneralPage::Changed()
{
    m_bSaved = FALSE;
    SetModified(TRUE);
}

// Adds document and row together or not at all: without a row the new document is taken out again,
// so the saved list holds nothing the page does not show.
void CMailboxCfgFaxGeneralPage::AddDocument(const char* path)
{
    CFaxOnDemandItem* item = m_documents.Add(path, 0);
    if (item == nullptr)
        return;
    if (!m_List.AddDocument(item)) {
        m_documents.Remove(item);
        return;
    }
    m_List.SortByNumber();
    Changed();
}

void CMailboxCfgFaxGeneralPage::OnAdd()
{
    // The paths are copied first, so the loop that adds does not depend on the cabinet's rows or
    // selection.
    std::vector<CString> paths;
    for (int row : Selected(m_Cabinet))
        if (CFileCabinetItem* item = m_Cabinet.GetCabinetItem(row))
            paths.push_back(item->GetName());
    for (const CString& path : paths)
        AddDocument(path);
    UpdateButtons();
}

void CMailboxCfgFaxGeneralPage::OnBrowse()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       LoadText(IDS_FOD_FILTER), this);
    dialog.SetTemplate(0, IDD_FOD_ATTACH_FILES);
    // Receives the names of the chosen files; names, title and folder are used by the dialog
    // through raw pointers and have to outlive it.
    std::vector<char> names(2048, 0);
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = (DWORD)names.size();
    dialog.m_ofn.nFilterIndex = 1;
    CString title = LoadText(IDS_FOD_ATTACH_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    CString folder = Folder(CFGSTR_DOCUMENT_DIR);
    dialog.m_ofn.lpstrInitialDir = folder;
    if (RunModal(dialog) != IDOK)
        return;
    POSITION pos = dialog.GetStartPosition();
    while (pos != nullptr)
        AddDocument(dialog.GetNextPathName(pos));
    UpdateButtons();
}

void CMailboxCfgFaxGeneralPage::OnRemove()
{
    std::vector<int> rows = Selected(m_List);
    // From the last row up, so that the numbers still to come stay valid: with rows 1 and 3
    // chosen, deleting 1 first would turn 3 into 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // The document is fetched while the row still exists, and the row goes before the document
        // it points to is deleted.
        CFaxOnDemandItem* item = m_List.GetDocument(*it);
        m_List.DeleteItem(*it);
        m_documents.Remove(item);
        UpdateButtons();
    }
    if (!rows.empty())
        Changed();
}

void CMailboxCfgFaxGeneralPage::OnProperties()
{
    int row = SelectedEntry();
    CFaxOnDemandItem* item = row >= 0 ? m_List.GetDocument(row) : nullptr;
    if (item == nullptr)
        return;
    CDocNumberDlg dialog(item->m_nNumber, m_documents.Numbers(item), this);
    if (RunModal(dialog) != IDOK || dialog.m_nNumber == item->m_nNumber)
        return;
    item->m_nNumber = dialog.m_nNumber;
    // Refreshed before sorting, as row need no longer be this entry's row afterwards.
    m_List.Refresh(row);
    m_List.SortByNumber();
    Changed();
    UpdateButtons();
}

void CMailboxCfgFaxGeneralPage::OnOptions()
{
    int row = SelectedEntry();
    CFaxOnDemandItem* item = row >= 0 ? m_List.GetDocument(row) : nullptr;
    if (item == nullptr)
        return;
    if (item->IsFax()) {
        CFaxFileOptionsDlg dialog(*item, this);
        if (RunModal(dialog) != IDOK)
            return;
    } else {
        CConvertOptionsDlg dialog(*item, this);
        if (RunModal(dialog) != IDOK)
            return;
    }
    m_List.Refresh(row);
    Changed();
}

void CMailboxCfgFaxGeneralPage::ShowLoadError(const char* path, BOOL withCaption)
{
    CString message;
    message.Format(LoadText(IDS_FOD_CANNOT_LOAD), path);
    if (withCaption)
        MessageBox(message, LoadText(IDS_FOD_LOAD_CAPTION), MB_ICONEXCLAMATION | MB_OK);
    else
        AfxMessageBox(message, MB_OK);
}

void CMailboxCfgFaxGeneralPage::OnOpen()
{
    int row = SelectedEntry();
    CFaxOnDemandItem* item = row >= 0 ? m_List.GetDocument(row) : nullptr;
    if (item == nullptr)
        return;
    const CString& path = item->GetPath();
    // A fax document goes to the viewer; a package is not opened at all.
    if (item->IsFax()) {
        // The message names the viewer program, since it is the viewer that failed to start.
        if (!FodPreview(path))
            ShowLoadError(GetConfigString(CFGSTR_VIEWER_PROGRAM, 0), TRUE);
        return;
    }
    if (item->IsPackage())
        return;
    if (!FodOpenDocument(path, m_hWnd))
        ShowLoadError(path, TRUE);
}

void CMailboxCfgFaxGeneralPage::OnView()
{
    std::vector<int> rows = Selected(m_Cabinet);
    if (rows.size() != 1)
        return;
    CFileCabinetItem* item = m_Cabinet.GetCabinetItem(rows[0]);
    if (item != nullptr && !FodPreview(item->GetName()))
        ShowLoadError(GetConfigString(CFGSTR_VIEWER_PROGRAM, 0), FALSE);
}

void CMailboxCfgFaxGeneralPage::OnCabinetView(UINT id)
{
    long view = m_toolbar.ViewOfCommand(id);
    // Toolbar and menu send different command ids; a negative result means that the id is not the
    // toolbar's and the menu ids are tried.
    if (view < 0) {
        switch (id) {
        case ID_FOD_VIEW_LARGE_ICONS: view = FOD_VIEW_LARGE_ICONS; break;
        case ID_FOD_VIEW_SMALL_ICONS: view = FOD_VIEW_SMALL_ICONS; break;
        case ID_FOD_VIEW_LIST: view = FOD_VIEW_LIST; break;
        default: view = FOD_VIEW_DETAILS; break;
        }
    }
    m_Cabinet.SetView(view);
    m_toolbar.CheckView(view);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, FOD_KEY_LIST, "ListCtrlState", (unsigned long)view);
}

void CMailboxCfgFaxGeneralPage::OnCabinetSort(UINT id)
{
    m_Cabinet.SetSortColumn((int)(id - ID_FOD_SORT_NAME));
}

void CMailboxCfgFaxGeneralPage::OnCabinetSortDirection(UINT id)
{
    m_Cabinet.SetSortAscending(id == ID_FOD_SORT_ASCENDING);
}

// Saves in two steps, the mailbox record first and the list file after it, and returns FALSE from
// either to keep the sheet open. m_bSaved is set only when both succeeded, so a repeated Apply
// without changes skips the work.
BOOL CMailboxCfgFaxGeneralPage::OnApply()
{
    if (!m_bSaved) {
        m_store.SetEditFaxOnDemandListSet(1);
        m_store.SetEditFaxOnDemandListFile(m_strListFile);
        if (!m_store.SaveEdited(3)) {
            // The database is busy (another program holds it), its disk full or the mailbox
            // gone: the sheet stays, so that OK can try again, and the user learns why
            // nothing happened.
            MessageBox(m_store.GetSaveFailureText(), LoadText(IDS_FOD_ERROR_CAPTION), MB_ICONEXCLAMATION | MB_OK);
            return FALSE;
        }
        // The progress window disables the whole sheet, not only this page: its OK, Apply and
        // Cancel must not run while the preparation pumps messages.
        CWnd* sheet = GetParent();
        CJobStatusDialog status(IDD_FOD_PREPARING, sheet != nullptr ? sheet : this);
        status.Create();
        std::vector<CFaxOnDemandItem*> leftOut;
        // On a failed write leftOut stays empty, so the loop below removes no rows and the page
        // keeps its entries for the next try.
        int failed = m_documents.Save(m_strListFile, &status, &leftOut);
        // Closed before a message can follow, since the window keeps the sheet disabled.
        status.DestroyWindow();
        // The page shows what the list file holds: a document that could not be prepared (a
        // print the user cancelled, a file gone) is not in it.
        for (int row = m_List.GetItemCount() - 1; row >= 0; --row) {
            // Walked backwards, so that deleting a row does not shift those still to be visited.
            CFaxOnDemandItem* item = m_List.GetDocument(row);
            if (std::find(leftOut.begin(), leftOut.end(), item) == leftOut.end())
                continue;
            m_List.DeleteItem(row);
            m_documents.Remove(item);
        }
        if (!leftOut.empty())
            UpdateButtons();
        // The paths and page counts of prepared documents are new.
        for (int row = 0; row < m_List.GetItemCount(); ++row)
            m_List.Refresh(row);
        if (failed < 0) {
            // The old list file is as it was; the page stays, so that OK can try again.
            MessageBox(FailureText(IDS_FOD_CANNOT_CREATE, m_strListFile, VLERR_HARD_IO), LoadText(IDS_FOD_ERROR_CAPTION),
                       MB_ICONEXCLAMATION | MB_OK);
            return FALSE;
        }
        m_bSaved = TRUE;
    }
    return CPropertyPage::OnApply();
}

// The page is created with new and not kept here, so the caller has to see to its deletion.
CPropertyPage* MbxMakeFaxOnDemandGeneralPage(CMailboxStore& store)
{
    return new CMailboxCfgFaxGeneralPage(store);
}
