// A small window that shows a phone book to the exchange commands as the phone-book dialog
// does: its "list" is the phone file's records in record-ID order, with a selection of rows.
// Shared by the window tests and their second process.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

#include "pbexchange.h"

// Backs the exchange object with a phone file and plain vectors in place of a real list control.
// m_rows and m_selected point at records held by m_file, so RefillList has to run after a change
// to the book to keep both in step. Commands call back through the IPhoneBookHost overrides, some
// of which count their calls for a test to check, while WindowProc hands clipboard messages to the
// exchange.
class CTestPhoneBookHost : public CWnd, public IPhoneBookHost
{
public:
    CTestPhoneBookHost() : m_exchange(*this)
    {
        const char* wndClass = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW));
        CreateEx(0, wndClass, "Test Phonebook", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200, NULL, NULL);
    }
    ~CTestPhoneBookHost() override
    {
        // Destroying the window here, while m_exchange still exists and WindowProc is still this
        // class's, lets the exchange answer the clipboard messages Windows sends to an owner that
        // goes away.
        if (m_hWnd != NULL)
            DestroyWindow();
    }

    // Opens (or creates) the phone book at path as the shown one.
    bool Open(const std::string& path)
    {
        // Loading into a separate file first means that a failed New or Open leaves the shown book
        // and its rows as they were.
        CPhoneFile fresh;
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? !fresh.New(path.c_str())
                                                                        : !fresh.Open(path.c_str()))
            return false;
        m_file.Copy(fresh);
        RefillList();
        return true;
    }

    CPhoneEntryItem* AddEntry(const char* first, const char* last, const char* fax = "", const char* comments = "")
    {
        CPhoneEntryItem* entry = new CPhoneEntryItem;
        entry->SetFirstName(first);
        entry->SetLastName(last);
        entry->SetFaxNumber(fax);
        entry->SetComments(comments);
        m_file.AddRecord(entry);
        RefillList();
        return entry;
    }
    CPhoneGroupItem* AddGroup(const char* name, const std::vector<CPhoneRecordItem*>& members)
    {
        CPhoneGroupItem* group = new CPhoneGroupItem;
        group->SetName(name);
        // A group stores record IDs, not pointers, so its members must be in the book before this
        // call.
        for (CPhoneRecordItem* member : members)
            group->AppendMember(member->GetRecordID());
        m_file.AddRecord(group);
        RefillList();
        return group;
    }

    // Selects the rows of these records (none: no selection).
    void Select(const std::vector<CPhoneRecordItem*>& records) { m_selected = records; }
    void SelectAll() { m_selected = m_rows; }

    // The entries of the phone book, "first last/fax" in record-ID order.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> texts;
        for (CPhoneRecordItem* record : m_rows)
            if (record->IsEntry())
                texts.push_back(std::string(static_cast<CPhoneEntryItem*>(record)->GetName(0)) + "/" +
                                std::string(static_cast<CPhoneEntryItem*>(record)->GetFaxNumber()));
        return texts;
    }

    // IPhoneBookHost
    CWnd* GetHostWnd() override { return this; }
    CPhoneFile* GetPhoneFile() override { return &m_file; }
    void GetListRecords(CPtrArray& records, BOOL selectedOnly) override
    {
        records.RemoveAll();
        for (CPhoneRecordItem* record : selectedOnly ? m_selected : m_rows)
            records.Add(record);
    }
    BOOL HasSelection() override { return !m_selected.empty(); }
    int GetTextFormat() override { return m_nTextFormat; }
    BOOL SavePhoneBook() override
    {
        ++m_nSaves;
        return m_file.IsValidFile() && m_file.Save(NULL);
    }
    void DeleteSelectedRecords() override
    {
        ++m_nDeletes;
        // RefillList cuts m_selected down, so the loops need their own copy. The order matters:
        // records leave the file, then the row and selection lists, and are freed last, so neither
        // list keeps a dangling pointer.
        std::vector<CPhoneRecordItem*> doomed = m_selected;
        for (CPhoneRecordItem* record : doomed)
            m_file.RemoveRecord(record);
        RefillList();
        for (CPhoneRecordItem* record : doomed)
            delete record;
        m_file.Save(NULL);
        BumpChangeCounter();
    }
    void RefillList() override
    {
        ++m_nRefills;
        m_rows.clear();
        // The counter is wider than an ID: an unsigned short would wrap from 65535 to 0 and never
        // end the loop. ID 0 is not looked up.
        for (unsigned id = 1; id < 0x10000; ++id)
            if (CPhoneRecordItem* record = m_file.GetRecord((unsigned short)id))
                m_rows.push_back(record);
        // The selection keeps only the rows still shown.
        std::vector<CPhoneRecordItem*> kept;
        // Pointers are compared but not followed, so a record no longer in the file drops out
        // without being read.
        for (CPhoneRecordItem* record : m_selected)
            for (CPhoneRecordItem* row : m_rows)
                if (row == record)
                    kept.push_back(record);
        m_selected = kept;
    }
    void BumpChangeCounter() override { ++m_nBumps; }

    CPhoneBookExchange& Exchange() { return m_exchange; }

    CPhoneFile m_file;
    std::vector<CPhoneRecordItem*> m_rows;
    std::vector<CPhoneRecordItem*> m_selected;
    int m_nTextFormat = 0;
    int m_nSaves = 0, m_nDeletes = 0, m_nRefills = 0, m_nBumps = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // With delayed rendering a format is offered without its data; Windows asks for the data
        // here, with the format number in wParam.
        case WM_RENDERFORMAT: m_exchange.OnRenderFormat((UINT)wParam); return 0;
        case WM_RENDERALLFORMATS: m_exchange.OnRenderAllFormats(); return 0;
        case WM_DESTROYCLIPBOARD: m_exchange.OnDestroyClipboard(); return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    CPhoneBookExchange m_exchange;
};
