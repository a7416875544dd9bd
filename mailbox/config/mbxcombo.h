// A combo box of mailboxes: one owner-drawn entry per mailbox with the bitmap of its type and
// a text of its name and number.
#pragma once

#include <stdint.h>

#include "bitmaplist.h"

class CMailboxStore;

// Text formats of the entries (the combo box's text format).
enum {
    MBXCOMBO_NAME_FIRST = 0,    // "name  (number)"
    MBXCOMBO_NUMBER_FIRST = 1,  // "number  (name)"
};

class CMailboxComboEntry : public CBitmapListItem
{
public:
    // type as the store reports it: 1 voice/fax, 2 fax-on-demand, 3 data, 4 the default.
    CMailboxComboEntry(uint32_t number, const CString& name, int type);

    uint32_t GetNumber() const { return m_number; }
    const CString& GetName() const { return m_name; }
    int GetType() const { return m_type; }

    CString GetItemText(int format) override;

    // The bitmap of a mailbox type; 0 (none) for a value that is no mailbox type.
    static WORD BitmapForType(int type);

private:
    uint32_t m_number;
    CString m_name;
    int m_type;
};

class CMailboxCombo : public CBitmapComboBox
{
public:
    // Sorted by number with sortByNumber, else by the entries' texts without regard to case
    // (the control needs CBS_SORT for either).
    explicit CMailboxCombo(BOOL sortByNumber = FALSE);

    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Adds an entry; its index, or -1 when it could not be added.
    int AddMailbox(uint32_t number, const CString& name, int type);
    // An entry for every mailbox of the store, with its cached name and its type.
    void Fill(CMailboxStore& store);
    // Removes and frees every entry.
    void RemoveAll();

    // Selects the mailbox's entry; its index, or -1 (no selection) when it is not listed.
    int SelectMailbox(uint32_t number);
    int FindMailbox(uint32_t number);
    // The number of an entry (of the selection for an index below 0); 0 when there is none.
    uint32_t GetMailbox(int index = -1);
    CMailboxComboEntry* GetEntry(int index) { return static_cast<CMailboxComboEntry*>(GetItem(index)); }

    int CompareItem(LPCOMPAREITEMSTRUCT cis) override;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_sortByNumber;
};
