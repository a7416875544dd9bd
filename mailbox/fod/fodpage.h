// Fax-on-demand documents: the document list of a fax-on-demand mailbox (its list file of
// 260-byte records in the data folder, named after the mailbox number), the documents'
// numbers and send settings, their preparation into fax documents or BFT packages when the
// list is saved, previews through the fax viewer, and the general page of a fax-on-demand
// mailbox in the configuration sheet.
#pragma once

#include <afxdlgs.h>
#include <afxcmn.h>
#include <stdint.h>

#include <vector>

#include "bmbutton.h"
#include "cextstr.h"
#include "fodlists.h"
#include "stdlistctrl.h"
#include "viewbar.h"

class CMailboxStore;
class CJobStatusDialog;
struct CAttachmentTexts;

enum { FOD_MAX_DOCUMENTS = 100, FOD_LAST_AUTO_NUMBER = 9998, FOD_LAST_NUMBER = 9999 };

// The list file of a mailbox: the format ("%s%08lX.TTL") with the data folder and the number.
CString FodListFilePath(const char* format, const char* dataFolder, uint32_t mailbox);
// 1 to 9999 and held by none of the numbers.
bool FodIsDocumentNumberFree(const std::vector<uint32_t>& numbers, long number);
// 1 for an empty list; else, n being the last entry's number, the first free number from
// n + 1 up to 9998, then from 1 up to n - 1; 0 when none is free.
uint32_t FodNextDocumentNumber(const std::vector<uint32_t>& numbers);
// Starts the viewer of configuration string 10804 in preview mode on the document; the
// viewer's path and the document's are quoted. 0 when the process did not start.
int FodPreview(const char* document);
// The path of a document as its list record holds it: in the OEM code page, at most 254
// characters; a longer path gives the file's short name. false when even that does not fit
// (a cut path would name another file).
bool FodListedPath(const char* path, CAnsiString& oem);
// The progress lines and messages of the documents' preparation, in this library's words.
CAttachmentTexts FodPreparationTexts();
// A program, or a file the shell would run as one (by its extension).
bool FodIsProgramFile(const char* path);
// Asks the shell to open a document of the list with its own program, in the document's own
// folder, without the shell's error messages; a program is never run. 0 when refused or when
// it could not be opened.
int FodOpenDocument(const char* document, HWND parent);

// One document of a fax-on-demand list.
class CFaxOnDemandItem : public CStdSysFileListCtrlItem
{
public:
    enum { sendFax = 0, sendData = 1 };

    // A new document with the configured defaults; a ".FAX" file gives its page count,
    // coding formats and resolution, a ".BFT" file is sent as data.
    CFaxOnDemandItem(const char* path, uint32_t number);

    const char* GetColumnText(UINT column) override;
    const CString& GetPath() const { return m_strPath; }
    bool IsFax() const;
    bool IsPackage() const;

    // Turns the document into what the voice engine sends: a fax document (copied out for a
    // page range, converted or re-coded as needed) or a BFT package; the path then names it.
    // false when it failed (the user was told).
    bool Prepare(CJobStatusDialog* status);

    uint32_t m_nNumber;
    int m_nSendAs;
    int m_nFormats;
    int m_nPageSize;
    int m_nResolution;
    int m_nOrientation;
    int m_nPageCount;
    int m_nFirstPage;
    int m_nLastPage;
    CString m_strPassword;

private:
    CString m_strColumn;
};

// The documents of a list, in list order (owned).
class CFaxOnDemandDocuments
{
public:
    CFaxOnDemandDocuments() {}
    ~CFaxOnDemandDocuments() { Clear(); }

    // Reads the list file: records from the first until one cannot be read whole; a path
    // without folder lies in the document folder. A missing file gives an empty list.
    void Load(const char* listFile);
    // Refuses an empty path and a 101st document; number 0 takes the next free one.
    CFaxOnDemandItem* Add(const char* path, uint32_t number);
    std::vector<uint32_t> Numbers(const CFaxOnDemandItem* except = nullptr) const;
    // Prepares every document and writes the list file whole (a document that cannot be
    // prepared, or whose path does not fit a record, is left out); the old file stays as it
    // was when the write fails. The number of documents left out, or -1 when the file was not
    // written; the documents left out of a written file are added to leftOut.
    int Save(const char* listFile, CJobStatusDialog* status, std::vector<CFaxOnDemandItem*>* leftOut = nullptr);
    void Remove(CFaxOnDemandItem* item);
    void Clear();

    std::vector<CFaxOnDemandItem*> m_items;

private:
    CFaxOnDemandDocuments(const CFaxOnDemandDocuments&) = delete;
    CFaxOnDemandDocuments& operator=(const CFaxOnDemandDocuments&) = delete;
};

// The general page of a fax-on-demand mailbox: the file cabinet (the fax documents of the
// document folder) with its view toolbar, and the mailbox's document list.
class CMailboxCfgFaxGeneralPage : public CPropertyPage
{
public:
    explicit CMailboxCfgFaxGeneralPage(CMailboxStore& store);
    ~CMailboxCfgFaxGeneralPage() override;

    const CString& GetListFile() const { return m_strListFile; }
    const CFaxOnDemandDocuments& GetDocuments() const { return m_documents; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // While one of the page's own dialogs runs, the page takes no command: a press already
    // queued for one of its buttons reaches it inside the dialog's modal loop, and would run
    // the command again over the open dialog.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR RunModal(CDialog& dialog);

    afx_msg void OnAdd();
    afx_msg void OnBrowse();
    afx_msg void OnRemove();
    afx_msg void OnProperties();
    afx_msg void OnOptions();
    afx_msg void OnOpen();
    afx_msg void OnView();
    afx_msg void OnCabinetView(UINT id);
    afx_msg void OnCabinetSort(UINT id);
    afx_msg void OnCabinetSortDirection(UINT id);
    DECLARE_MESSAGE_MAP()

    void UpdateButtons();
    std::vector<int> Selected(CListCtrl& list);
    // The one selected entry of the document list, or null.
    int SelectedEntry();
    void AddDocument(const char* path);
    void Changed();
    void ShowLoadError(const char* path, BOOL withCaption);

    CMailboxStore& m_store;
    CString m_strListFile;
    CFaxOnDemandDocuments m_documents;
    CFileCabinetListCtrl m_Cabinet;
    CFaxOnDemandListCtrl m_List;
    CViewBar m_toolbar;
    CBMButton m_addButton;
    BOOL m_bSaved;
    int m_nModal;
};

// The page as the configuration sheet makes it.
CPropertyPage* MbxMakeFaxOnDemandGeneralPage(CMailboxStore& store);
