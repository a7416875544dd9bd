// Printing the phone book as plain lines of text: the print dialog with the choice of record
// kinds, and the line printer that lays the lines out on pages.
#pragma once

#include <afxwin.h>
#include <afxdlgs.h>

#include <printjob.h>
#include <stdprint.h>

// The standard print dialog on the library's template, with "Entries and Groups", "Entries
// Only" and "Groups Only".
class CPhoneBookPrintDialog : public CStdPrintDialog
{
public:
    enum { kindAll = 0, kindEntries = 1, kindGroups = 2 };

    explicit CPhoneBookPrintDialog(unsigned long flags);

    // The record kind chosen with OK (kindAll before).
    int GetRecordKind() const { return m_nRecordKind; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nRecordKind;
};

// Lines of text on a printer: each line below the last, a new page when the page is full.
// The geometry (half-inch margins, the line height of the device context's font) comes from
// the device context once. Failures of the spooler are thrown as print errors; a job that the
// user cancelled in its status window is thrown as the null exception.
class CPhoneBookPrintJob : public CPrintJob
{
public:
    // Takes the printer device context (deleted with the job); the job window is asked for
    // a cancel while pages spool.
    CPhoneBookPrintJob(HDC dc, HWND jobWnd);
    ~CPhoneBookPrintJob();

    void StartDocument(const char* name);
    // Prints one line (an empty line for null) at the next place.
    void PrintLine(const char* text);
    void EndDocument();
    void AbortDocument();
    // Throws the null exception when the user cancelled in the job window.
    void CheckCancelled();

    int GetLinesPerPage() const { return m_nLinesPerPage; }
    int GetCurrentLine() const { return m_nLine; }
    int GetPagesStarted() const { return m_nPages; }

private:
    CPhoneBookPrintJob(const CPhoneBookPrintJob&) = delete;
    CPhoneBookPrintJob& operator=(const CPhoneBookPrintJob&) = delete;

    bool m_bStarted;
    int m_nLeftMargin;
    int m_nTopMargin;
    int m_nPages;
    int m_nLine;
    int m_nLinesPerPage;
    int m_nLineHeight;
    HDC m_hDC;
};
