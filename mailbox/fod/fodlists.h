// The two lists of the fax-on-demand page: the file cabinet (the fax documents of the document
// folder) and the mailbox's document list. Both keep their column widths (and the cabinet its
// sort and view) under the library's private configuration and open their pop-up menus on a
// right click, the menu key or Shift+F10.
#pragma once

#include <stdint.h>

#include "stdlistctrl.h"

class CFaxOnDemandItem;

// Private values of the lists (HKEY_LOCAL_MACHINE, product key).
#define FOD_KEY_CABINET "MailboxCfg\\FileCabList"
#define FOD_KEY_CABINET_WIDTHS "MailboxCfg\\FileCabList\\Widths"
#define FOD_KEY_LIST "MailboxCfg\\FAXOnDemandList"
#define FOD_KEY_LIST_WIDTHS "MailboxCfg\\FAXOnDemandList\\Widths"

// Views as the lists report them.
enum { FOD_VIEW_LARGE_ICONS = 0, FOD_VIEW_DETAILS = 1, FOD_VIEW_SMALL_ICONS = 2, FOD_VIEW_LIST = 3 };

// A fax document of the document folder: its page count is the number of its page files.
class CFileCabinetItem : public CStdSysFileListCtrlItem
{
public:
    explicit CFileCabinetItem(const char* path);
    const char* GetColumnText(UINT column) override;
    unsigned GetPageCount() const { return m_nPages; }

    // Page files "<folder><base name>.001", .002, ... that exist, up to the first missing one
    // (at most 999).
    static unsigned CountPageFiles(const char* path);

private:
    unsigned m_nPages;
    CString m_strColumn;
};

class CFileCabinetListCtrl : public CStdSysFileListCtrl
{
public:
    // Columns, images, the fax documents of the folder, the menu, sort and view as stored.
    BOOL Initialize() override;
    BOOL PreProcessPopUpMenu(CMenu* menu) override;
    CFileCabinetItem* GetCabinetItem(int row) { return (CFileCabinetItem*)GetListItem(row); }
    int SelectedCount() { return (int)GetSelectedCount(); }

    static int CALLBACK Compare(LPARAM item1, LPARAM item2, LPARAM sortValue);

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// A row of the document list: the page's document, which the page owns.
class CFaxOnDemandRow : public CStdListCtrlItem
{
public:
    explicit CFaxOnDemandRow(CFaxOnDemandItem* document);
    const char* GetColumnText(UINT column) override;
    int GetImageIndex() override;
    CFaxOnDemandItem* GetDocument() const { return m_pDocument; }

private:
    CFaxOnDemandItem* m_pDocument;
};

class CFaxOnDemandListCtrl : public CStdSysFileListCtrl
{
public:
    // Columns, images and the menu; the rows come from the page.
    BOOL Initialize() override;
    BOOL PreProcessPopUpMenu(CMenu* menu) override;
    BOOL AddDocument(CFaxOnDemandItem* document);
    CFaxOnDemandItem* GetDocument(int row);
    // Shows the row's texts again.
    void Refresh(int row);
    // Rows in the order of their document numbers.
    void SortByNumber();
    // The flags of the commands: an entry is selected; exactly one is.
    BOOL IsAnySelected() { return GetSelectedCount() > 0; }
    BOOL IsOneSelected() { return GetSelectedCount() == 1; }

    static int CALLBACK Compare(LPARAM item1, LPARAM item2, LPARAM sortValue);

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
