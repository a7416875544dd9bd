// The phone-book dialog's exchange commands: Import and Export of delimited text files,
// Cut, Copy and Paste through the clipboard (the private phone-book format with plain text
// beside it), Print and About. The dialog owns one CPhoneBookExchange and forwards the
// commands, their enabling and the clipboard messages to it; the exchange reaches the
// dialog's list and phone file only through IPhoneBookHost.
#pragma once

#include <afxwin.h>
#include <phonebook.h>

class CPrintSetup;

// What the exchange needs of the window that shows the phone book.
class IPhoneBookHost
{
public:
    virtual ~IPhoneBookHost() {}
    // Clipboard owner and parent of the messages; its title is the caption of the questions.
    virtual CWnd* GetHostWnd() = 0;
    // The phone book shown.
    virtual CPhoneFile* GetPhoneFile() = 0;
    // The records of the list (CPhoneRecordItem*), in list order; only the selected rows when
    // selectedOnly is nonzero.
    virtual void GetListRecords(CPtrArray& records, BOOL selectedOnly) = 0;
    virtual BOOL HasSelection() = 0;
    // The name order of the list, used for the printed names.
    virtual int GetTextFormat() = 0;
    // Saves to the phone file's own path when its record set is valid, else asks with the
    // save dialog; shows its own message on failure. Nonzero when saved.
    virtual BOOL SavePhoneBook() = 0;
    // The Delete command on the selected rows, without asking.
    virtual void DeleteSelectedRecords() = 0;
    virtual void RefillList() = 0;
    virtual void BumpChangeCounter() = 0;
};

class CPhoneBookExchange
{
public:
    explicit CPhoneBookExchange(IPhoneBookHost& host);
    // Renders a still-kept clipboard block once more, then frees it.
    ~CPhoneBookExchange();

    void OnImport();
    void OnExport();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnPrint();
    void OnAbout();

    BOOL CanExport();
    BOOL CanCopy();
    BOOL CanPaste();

    // WM_RENDERFORMAT, WM_RENDERALLFORMATS and WM_DESTROYCLIPBOARD of the host window.
    void OnRenderFormat(UINT format);
    void OnRenderAllFormats();
    void OnDestroyClipboard();

    // The registered private clipboard format.
    UINT GetClipboardFormat() const { return m_nClipFormat; }

    // The steps after the file dialogs: import the text file at path (read in the OEM code
    // page with oem), export the selected entries to it. Export answers nonzero when the
    // file was written; on failure it shows why and leaves no file behind.
    void ImportFile(const char* path, BOOL oem);
    BOOL ExportFile(const char* path, BOOL oem);
    // The steps after the print dialog: prints the list's rows (the selected ones with
    // selectedOnly) of the record kind on the printer device context, which it deletes.
    void PrintRecords(HDC dc, BOOL selectedOnly, int kind, const char* printerText);

    // The print setup shared by every Print command of the process.
    static CPrintSetup& GetProcessPrintSetup();

private:
    CPhoneBookExchange(const CPhoneBookExchange&) = delete;
    CPhoneBookExchange& operator=(const CPhoneBookExchange&) = delete;

    // Copies the selected entries to the clipboard; fills entries with what was copied
    // (empty when nothing reached the clipboard). Nonzero on success.
    BOOL CopyEntries(CPtrArray& entries);
    void FreeKeptBlock();
    void SaveAndRefresh();

    IPhoneBookHost& m_host;
    UINT m_nClipFormat;
    // The last copied private block (heap memory) and its size in bytes.
    unsigned char* m_pKeptBlock;
    unsigned m_nKeptSize;
};
