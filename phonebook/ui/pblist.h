// The phone-book dialog's list: five columns (name, company, voice number, fax number,
// comments) drawn by the records themselves, with the column widths, the sort word and the
// text format kept in the library's private registry values.
#pragma once

#include <extlistbox.h>
#include <phonebook.h>

#include <vector>

#define PBUI_KEY_LIST "PhoneBookUI\\List"
#define PBUI_KEY_WIDTHS "PhoneBookUI\\List\\Widths"

class CPhoneBookList : public CExtListBox
{
public:
    enum { columnCount = 5 };

    CPhoneBookList();

    // Creates the list (its inner list box notifies and takes extended selections) and
    // gives it the stored widths, sort word and text format.
    BOOL CreateList(CWnd* parent, const RECT& rect, UINT id);

    // Name order of the rows: 0 first name first, PBK_FORMAT_LAST_NAME_FIRST. The column
    // sort keys follow it.
    void SetDisplay(int textFormat);
    // Sort word: bits 0-2 the key, 0x100 / 0x200 groups first / last, 0x8000 descending.
    int GetSortWord();
    void SetSortWord(int word);
    void StoreSortAndFormat();

    CPhoneRecordItem* GetRecord(int index) { return static_cast<CPhoneRecordItem*>(GetItem(index)); }
    // The selected rows' indexes in list order.
    std::vector<int> GetSelection();
    // Selects exactly the row of index (none for -1).
    void SelectOnly(int index);

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CExtListTitle m_Title;
};
