// The list of the mailbox manager: one row per mailbox with its name, number and type, icons
// by type, the pop-up menu of the list, and the flags that decide which commands apply to
// the selection.
#pragma once

#include <stdint.h>

#include "stdlistctrl.h"

class CMailboxStore;

// Image indexes of the list's image lists.
enum {
    MBX_IMAGE_DEFAULT = 0,
    MBX_IMAGE_VOICEFAX = 1,
    MBX_IMAGE_FAXONDEMAND = 2,
    MBX_IMAGE_DATA = 3,
};

// Columns of the list (also its sort columns).
enum {
    MBX_COLUMN_NAME = 0,
    MBX_COLUMN_NUMBER = 1,
    MBX_COLUMN_TYPE = 2,
    MBX_COLUMNS = 3,
};

// Views as the list reports them.
enum {
    MBX_VIEW_LARGE_ICONS = 0,
    MBX_VIEW_DETAILS = 1,
    MBX_VIEW_SMALL_ICONS = 2,
    MBX_VIEW_LIST = 3,
};

// Private values of the list and the manager window (HKEY_LOCAL_MACHINE, product key).
#define MBX_KEY_LIST "MailboxCfg\\MailboxList"
#define MBX_KEY_WIDTHS "MailboxCfg\\MailboxList\\Widths"
#define MBX_KEY_POSITION "MailboxCfg\\MainWindow\\Position"

class CManageMailboxItem : public CStdListCtrlItem
{
public:
    CManageMailboxItem(uint32_t number, int type, const CString& name);

    uint32_t GetNumber() const { return m_number; }
    // As the store's GetType gives it: 1 voice/fax, 2 fax-on-demand, 3 data, 4 the default
    // mailbox, 0 when it could not be read.
    int GetType() const { return m_type; }
    const CString& GetName() const { return m_name; }
    // Takes the type and name again, and the image that goes with the type.
    void Set(int type, const CString& name);

    const char* GetColumnText(UINT column) override;

    static int ImageOfType(int type);

private:
    uint32_t m_number;
    int m_type;
    CString m_name;
};

class CManageMailboxList : public CStdListCtrl
{
public:
    explicit CManageMailboxList(CMailboxStore& store);

    BOOL Initialize() override;
    BOOL PreProcessPopUpMenu(CMenu* menu) override;

    // Adds the row of a mailbox (type and name from the store) and sorts the list again.
    BOOL AddMailboxItem(uint32_t number);
    // Reads the type and name of the row's mailbox again and shows them.
    void RefreshItem(int index);
    // The row of a mailbox, -1 when it is not listed.
    int FindMailbox(uint32_t number);
    CManageMailboxItem* GetMailboxItem(int index) { return (CManageMailboxItem*)GetListItem(index); }
    // The first selected row, -1 for none.
    int GetSelection() { return GetNextItem(-1, LVNI_SELECTED); }

    // Works out the flags from the current selection.
    void UpdateCommandStates();
    BOOL IsOneSelected() const { return m_bOneSelected; }
    BOOL CanRemove() const { return m_bCanRemove; }
    BOOL CanSetDefault() const { return m_bCanSetDefault; }

    static int CALLBACK CompareMailboxItems(LPARAM item1, LPARAM item2, LPARAM sortValue);

protected:
    void SortNow();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CMailboxStore& m_store;
    BOOL m_bOneSelected;
    BOOL m_bCanRemove;
    BOOL m_bCanSetDefault;
};
