// The mailbox configuration sheet: the property pages of one mailbox, chosen by its type.
// Constructing the sheet loads the mailbox into the store's edit record; every page copies
// its fields from there and, on OK or Apply, writes the whole record back.
#pragma once

#include <afxdlgs.h>

#include <stdint.h>

class CMailboxStore;

// A page of the sheet, made over the store whose edit record holds the mailbox.
typedef CPropertyPage* (*MBX_CFG_PAGE_FACTORY)(CMailboxStore& store);

// The general page of a fax-on-demand mailbox (its document list) comes with the fax-on-demand
// documents, which register its factory here when they are linked in. Until one is
// registered, the sheet of a fax-on-demand mailbox shows its greeting page alone.
void MbxSetFaxOnDemandGeneralPage(MBX_CFG_PAGE_FACTORY factory);

class CMailboxCfgSheet : public CPropertySheet
{
public:
    // The mailbox of the library's store.
    CMailboxCfgSheet(uint32_t mailbox, CWnd* parent, UINT selectPage = 0);
    // The mailbox of the given store.
    CMailboxCfgSheet(CMailboxStore& store, uint32_t mailbox, CWnd* parent, UINT selectPage = 0);
    ~CMailboxCfgSheet() override;

    uint32_t GetMailbox() const { return m_mailbox; }
    // The type that chose the pages, as the store gives it (4: the default mailbox).
    int GetMailboxType() const { return m_type; }

    // IDCANCEL without showing anything when the mailbox's type has no pages.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

private:
    void AddPages();

    CMailboxStore& m_store;
    uint32_t m_mailbox;
    int m_type;
    CPtrArray m_ownPages;
};
