// Fax-on-demand documents and the general page of a fax-on-demand mailbox.
#include "fodpage.h"

#include <afxwin.h>
#include <commctrl.h>

#include <algorithm>

#include "attach.h"
#include "cextstr.h"
#include "cfgpath.h"
#include "faxfile.h"
#include "fodlist.h"
#include "fodres.h"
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

CString Folder(int id)
{
    CString folder = GetConfigString(id, 0);
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder;
}

bool HasExt(const CString& path, const char* ext)
{
    return CPathString(path).HasExtension(ext) != 0;
}

// The progress window of a save: the fax utility library's "preparing the fax" dialog.
const UINT kProgressTemplate = 1503;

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

// ------------------------------------------------------------------ documents

CFaxOnDemandItem::CFaxOnDemandItem(const char* path, uint32_t number)
    : CStdSysFileListCtrlItem(path), m_nNumber(number), m_nSendAs(sendFax), m_nPageCount(0), m_nFirstPage(0),
      m_nLastPage(0)
{
    m_nFormats = 1 | (GetConfigOption(CFG_FAX_2D_CODING, 0) ? 2 : 0);
    m_nPageSize = (int)GetConfigOption(CFG_PAGE_SIZE, 0);
    m_nResolution = (int)GetConfigOption(CFG_RESOLUTION, 0);
    m_nOrientation = (int)GetConfigOption(CFG_ORIENTATION, 0);
    if (IsFax()) {
        CFaxFile fax;
        if (fax.Open(m_strPath, 0)) {
            m_nPageCount = fax.GetPageCount();
            m_nFormats = fax.GetFormats();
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

bool CFaxOnDemandItem::Prepare(CJobStatusDialog* status)
{
    // The fax utility library's conversion does what a document needs: a fax document with
    // one-dimensional coding is sent as it is (a page range is copied out), another is
    // re-coded, a bitmap is converted, any other file printed to the fax printer, a file
    // sent as data packed into a BFT package. What it makes has the send path's use count.
    CAttachmentItem item(m_strPath);
    item.SetKind(IsPackage() ? CAttachmentItem::kindData : IsFax() ? CAttachmentItem::kindFax : m_nSendAs);
    item.m_nFormats = m_nFormats;
    item.m_nPageSize = m_nPageSize;
    item.m_nResolution = m_nResolution;
    item.m_nOrientation = m_nOrientation;
    item.m_nFirstPage = m_nFirstPage;
    item.m_nLastPage = m_nLastPage;
    try {
        item.Convert(status);
    } catch (CException* e) {
        e->Delete();   // the conversion has told the user
        return false;
    }
    if (item.m_bConverted) {
        if (m_nFirstPage > 0 && m_nLastPage >= m_nFirstPage && IsFax())
            m_nPageCount = m_nLastPage - m_nFirstPage + 1;
        m_nFirstPage = m_nLastPage = 0;
        m_strPath = item.GetPath();
        if (IsFax())
            m_nFormats |= 1;
    }
    return true;
}

void CFaxOnDemandDocuments::Load(const char* listFile)
{
    Clear();
    CString folder = Folder(CFGSTR_DOCUMENT_DIR);
    for (const FOD_LIST_ENTRY& record : FodReadList(listFile, 0xFFFF)) {
        CAnsiString path = FodRecordPath(record);
        path.OemToCharA();
        if (!path.IsEmpty() && path.FindOneOf("\\/:") < 0)
            path = folder + path;
        Add(path, record.DocumentNumber);
    }
}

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

std::vector<uint32_t> CFaxOnDemandDocuments::Numbers(const CFaxOnDemandItem* except) const
{
    std::vector<uint32_t> numbers;
    for (const CFaxOnDemandItem* item : m_items)
        if (item != except)
            numbers.push_back(item->m_nNumber);
    return numbers;
}

int CFaxOnDemandDocuments::Save(const char* listFile, CJobStatusDialog* status)
{
    std::vector<FOD_LIST_ENTRY> records;
    int failed = 0;
    for (CFaxOnDemandItem* item : m_items) {
        if (!item->Prepare(status)) {
            ++failed;
            continue;
        }
        CAnsiString oem(item->GetPath());
        oem.CharToOemA();
        records.push_back(FodMakeRecord(item->m_nNumber, oem));
    }
    return FodWriteList(listFile, records) ? failed : -1;
}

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
        return FALSE;
    }
    void OnOK() override
    {
        CString text;
        GetDlgItemText(IDC_DOCNUM_NEW, text);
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
    ON_BN_CLICKED(IDC_FOD_ADD, OnAdd)
    ON_BN_CLICKED(IDC_FOD_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_FOD_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_FOD_PROPERTIES, OnProperties)
    ON_BN_CLICKED(IDC_FOD_VIEW, OnView)
END_MESSAGE_MAP()

CMailboxCfgFaxGeneralPage::CMailboxCfgFaxGeneralPage(CMailboxStore& store)
    : CPropertyPage(IDD_MBXCFG_FAX_GENERAL), m_store(store), m_bSaved(FALSE), m_nModal(0)
{
    m_strListFile = FodListFilePath(LoadText(IDS_FOD_LIST_FILE), MbxDataFolder(), m_store.GetEditNumber());
}

CMailboxCfgFaxGeneralPage::~CMailboxCfgFaxGeneralPage() {}

BOOL CMailboxCfgFaxGeneralPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_Cabinet.SubclassDlgItem(IDC_FOD_CABINET, this);
    m_List.SubclassDlgItem(IDC_FOD_LIST, this);
    m_Cabinet.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_Cabinet.InsertColumn(0, LoadText(IDS_FOD_CAB_NAME), LVCFMT_LEFT, 100);
    m_Cabinet.InsertColumn(1, LoadText(IDS_FOD_CAB_SIZE), LVCFMT_LEFT, 70);
    m_List.InsertColumn(0, LoadText(IDS_FOD_COL_NAME), LVCFMT_LEFT, 80);
    m_List.InsertColumn(1, LoadText(IDS_FOD_COL_SIZE), LVCFMT_LEFT, 60);
    m_List.InsertColumn(2, LoadText(IDS_FOD_COL_NUMBER), LVCFMT_LEFT, 50);
    m_List.InsertColumn(3, LoadText(IDS_FOD_COL_SEND_AS), LVCFMT_LEFT, 80);

    // The file cabinet: the fax documents of the document folder with their page counts.
    CString folder = Folder(CFGSTR_DOCUMENT_DIR);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(folder + "*.FAX", &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            CString path = folder + found.cFileName;
            CPathString p(path);
            unsigned pages = 0;
            CString page;
            while (pages < 999) {
                page.Format("%s%s.%03u", (const char*)p.GetDirectory(), (const char*)p.GetBaseName(), pages + 1);
                if (GetFileAttributesA(page) == INVALID_FILE_ATTRIBUTES)
                    break;
                ++pages;
            }
            CString size;
            if (pages == 1)
                size = LoadText(IDS_FOD_ONE_PAGE);
            else
                size.Format(LoadText(IDS_FOD_PAGES), (unsigned long)pages);
            int row = m_Cabinet.InsertItem(m_Cabinet.GetItemCount(), p.GetBaseName());
            m_Cabinet.SetItemText(row, 1, size);
            m_Cabinet.SetItemData(row, (DWORD_PTR)m_cabinetPaths.Add(path));
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    m_documents.Load(m_strListFile);
    FillList();
    GetDlgItem(IDC_FOD_OPTIONS)->EnableWindow(FALSE);
    UpdateButtons();
    return TRUE;
}

void CMailboxCfgFaxGeneralPage::FillList()
{
    m_List.DeleteAllItems();
    std::stable_sort(m_documents.m_items.begin(), m_documents.m_items.end(),
                     [](const CFaxOnDemandItem* a, const CFaxOnDemandItem* b) { return a->m_nNumber < b->m_nNumber; });
    for (CFaxOnDemandItem* item : m_documents.m_items) {
        int row = m_List.InsertItem(m_List.GetItemCount(), item->GetColumnText(0));
        for (int column = 1; column < 4; ++column)
            m_List.SetItemText(row, column, item->GetColumnText(column));
        m_List.SetItemData(row, (DWORD_PTR)item);
    }
}

CFaxOnDemandItem* CMailboxCfgFaxGeneralPage::ListItem(int index)
{
    return reinterpret_cast<CFaxOnDemandItem*>(m_List.GetItemData(index));
}

std::vector<int> CMailboxCfgFaxGeneralPage::Selected(CListCtrl& list)
{
    std::vector<int> rows;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

void CMailboxCfgFaxGeneralPage::UpdateButtons()
{
    size_t cabinet = Selected(m_Cabinet).size();
    size_t list = Selected(m_List).size();
    GetDlgItem(IDC_FOD_ADD)->EnableWindow(cabinet > 0);
    GetDlgItem(IDC_FOD_VIEW)->EnableWindow(cabinet == 1);
    GetDlgItem(IDC_FOD_REMOVE)->EnableWindow(list > 0);
    GetDlgItem(IDC_FOD_PROPERTIES)->EnableWindow(list == 1);
}

BOOL CMailboxCfgFaxGeneralPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom == IDC_FOD_CABINET || header->idFrom == IDC_FOD_LIST) {
        if (header->code == LVN_ITEMCHANGED)
            UpdateButtons();
        else if (header->code == NM_DBLCLK && header->idFrom == IDC_FOD_CABINET)
            OnView();
        else if (header->code == NM_DBLCLK && header->idFrom == IDC_FOD_LIST)
            OnProperties();
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CMailboxCfgFaxGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_nModal > 0)
        return TRUE;
    return CPropertyPage::OnCommand(wParam, lParam);
}

INT_PTR CMailboxCfgFaxGeneralPage::RunModal(CDialog& dialog)
{
    ++m_nModal;
    INT_PTR result = dialog.DoModal();
    --m_nModal;
    return result;
}

void CMailboxCfgFaxGeneralPage::AddDocument(const char* path)
{
    if (m_documents.Add(path, 0) != nullptr) {
        FillList();
        m_bSaved = FALSE;
        SetModified(TRUE);
    }
}

void CMailboxCfgFaxGeneralPage::OnAdd()
{
    for (int row : Selected(m_Cabinet))
        AddDocument(m_cabinetPaths[(INT_PTR)m_Cabinet.GetItemData(row)]);
    UpdateButtons();
}

void CMailboxCfgFaxGeneralPage::OnBrowse()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       LoadText(IDS_FOD_FILTER), this);
    std::vector<char> names(2048, 0);
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = (DWORD)names.size();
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
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        CFaxOnDemandItem* item = ListItem(*it);
        m_List.DeleteItem(*it);
        m_documents.Remove(item);
    }
    m_bSaved = FALSE;
    SetModified(TRUE);
    UpdateButtons();
}

void CMailboxCfgFaxGeneralPage::OnProperties()
{
    std::vector<int> rows = Selected(m_List);
    if (rows.size() != 1)
        return;
    CFaxOnDemandItem* item = ListItem(rows[0]);
    CDocNumberDlg dialog(item->m_nNumber, m_documents.Numbers(item), this);
    if (RunModal(dialog) != IDOK || dialog.m_nNumber == item->m_nNumber)
        return;
    item->m_nNumber = dialog.m_nNumber;
    FillList();
    m_bSaved = FALSE;
    SetModified(TRUE);
    UpdateButtons();
}

void CMailboxCfgFaxGeneralPage::OnView()
{
    std::vector<int> rows = Selected(m_Cabinet);
    if (rows.size() != 1)
        return;
    CString path = m_cabinetPaths[(INT_PTR)m_Cabinet.GetItemData(rows[0])];
    if (!FodPreview(path)) {
        CString message;
        message.Format(LoadText(IDS_FOD_CANNOT_LOAD), (const char*)GetConfigString(CFGSTR_VIEWER_PROGRAM, 0));
        AfxMessageBox(message);
    }
}

BOOL CMailboxCfgFaxGeneralPage::OnApply()
{
    if (!m_bSaved) {
        m_store.SetEditFaxOnDemandListSet(1);
        m_store.SetEditFaxOnDemandListFile(m_strListFile);
        if (!m_store.SaveEdited(3))
            return FALSE;
        CJobStatusDialog status(kProgressTemplate, this);
        m_documents.Save(m_strListFile, &status);
        status.DestroyWindow();
        FillList();
        m_bSaved = TRUE;
    }
    return CPropertyPage::OnApply();
}

void CMailboxCfgFaxGeneralPage::OnOK()
{
    CPropertyPage::OnOK();
}

CPropertyPage* MbxMakeFaxOnDemandGeneralPage(CMailboxStore& store)
{
    return new CMailboxCfgFaxGeneralPage(store);
}
