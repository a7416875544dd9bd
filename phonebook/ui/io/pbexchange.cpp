// The phone-book dialog's exchange commands: text files, clipboard, printing, About.
#include "pbexchange.h"

#include <afxdlgs.h>

#include <cextstr.h>
#include <errexc.h>
#include <stdfiledlg.h>
#include <stdprint.h>

#include "pbabout.h"
#include "pbclipblock.h"
#include "pbiores.h"
#include "pbmerge.h"
#include "pbprint.h"

namespace {

// The process's printer choice, kept from one Print command to the next.
CPrintSetup g_printSetup;

CString LoadText(UINT id)
{
    return CResString(id);
}

// Fills a string resource that holds one or two %s. The const char* parameters make callers'
// CStrings convert before they reach Format's variable arguments. With second left out, the
// resource must use a single %s, since NULL is passed in its place.
CString Formatted(UINT id, const char* first, const char* second = NULL)
{
    CString text;
    text.Format(LoadText(id), first, second);
    return text;
}

// The text of the error an exception stands for, as this library words it.
CString ErrorText(CException* e)
{
    const int number = CErrorException::ExceptionToError(e);
    CString text = LoadText(IDS_PBK_ERROR_BASE + number);
    // A number without a text of its own still gives a message: 1234 becomes "Error 1234".
    if (text.IsEmpty())
        text.Format("Error %d", number);
    return text;
}

// An exception that stands for error 0 counts as a cancellation. The catch blocks of the commands
// test this to end without a message box.
int IsCancellation(CException* e)
{
    return CErrorException::ExceptionToError(e) == 0;
}

// Entries of a row list (CPhoneRecordItem*), in order.
void KeepEntries(const CPtrArray& records, CPtrArray& entries)
{
    // The result is replaced, not appended to. It holds the same pointers as records and owns none
    // of them.
    entries.RemoveAll();
    for (int i = 0; i < records.GetSize(); ++i) {
        CPhoneRecordItem* record = static_cast<CPhoneRecordItem*>(records[i]);
        if (record != NULL && record->IsEntry())
            entries.Add(record);
    }
}

// The first line of a comment: up to the first CR or LF.
CString FirstLine(const CString& text)
{
    // FindOneOf gives -1 when there is no break, and the whole text is kept. "Call\r\nback" gives
    // "Call"; a text that begins with a break gives an empty line.
    const int end = text.FindOneOf("\r\n");
    return end < 0 ? text : text.Left(end);
}

// The entries of an import: the file's code page converted, the question asked of the user.
class CDialogTextImport : public CPhoneTextImport
{
public:
    CDialogTextImport(CWnd* host, BOOL oem) : m_pHost(host), m_bOem(oem) {}

protected:
    void ConvertLine(CString& line) override
    {
        if (m_bOem && !line.IsEmpty()) {
            // Converted in place, with the length given explicitly at each step, so the conversion
            // does not depend on a terminator.
            char* text = line.GetBuffer(line.GetLength());
            ::OemToCharBuff(text, text, (DWORD)line.GetLength());
            line.ReleaseBuffer(line.GetLength());
        }
    }
    CPhoneEntryBatch::Answer AskReplace() override
    {
        CString caption;
        m_pHost->GetWindowText(caption);
        const int answer = m_pHost->MessageBox(LoadText(IDS_PBK_DUPLICATES), caption,
                                               MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel leaves by an exception rather than an answer, so it unwinds through Run to the
        // catch in ImportFile.
        if (answer == IDCANCEL)
            ThrowNullException();
        return answer == IDYES ? CPhoneEntryBatch::answerReplace : CPhoneEntryBatch::answerKeep;
    }

private:
    // Borrowed for the question's parent and caption; it must stay alive while the import runs.
    CWnd* m_pHost;
    BOOL m_bOem;
};

}  // namespace

// Registering the same name gives the same format number in every program of the session, which is
// how phone-book modules recognize each other's blocks.
CPhoneBookExchange::CPhoneBookExchange(IPhoneBookHost& host)
    : m_host(host), m_nClipFormat(::RegisterClipboardFormat(PBK_CLIPBOARD_FORMAT_NAME)), m_pKeptBlock(NULL),
      m_nKeptSize(0)
{
}

// The host must still be usable here, because its window is asked for. Rendering happens only
// while that window exists and owns the clipboard; if another program has taken the clipboard
// over, the block is simply freed. Freeing comes last because rendering copies from the block.
CPhoneBookExchange::~CPhoneBookExchange()
{
    if (m_pKeptBlock != NULL) {
        CWnd* wnd = m_host.GetHostWnd();
        HWND hwnd = wnd != NULL ? wnd->GetSafeHwnd() : NULL;
        if (hwnd != NULL && ::IsWindow(hwnd) && ::GetClipboardOwner() == hwnd)
            OnRenderAllFormats();
        FreeKeptBlock();
    }
}

CPrintSetup& CPhoneBookExchange::GetProcessPrintSetup()
{
    // A reference to the one shared object: a change made through it is seen by the next Print
    // command.
    return g_printSetup;
}

// ---------------------------------------------------------------- enabling

BOOL CPhoneBookExchange::CanCopy()
{
    // Groups do not count: with two groups and no entry selected, the list of entries is empty and
    // the answer is FALSE.
    CPtrArray records, entries;
    m_host.GetListRecords(records, TRUE);
    KeepEntries(records, entries);
    return entries.GetSize() > 0;
}

BOOL CPhoneBookExchange::CanExport()
{
    // Export takes the same selected entries as Copy, so one rule serves both.
    return CanCopy();
}

BOOL CPhoneBookExchange::CanPaste()
{
    // This asks without opening the clipboard, and a format that is announced but not yet rendered
    // counts as available.
    return ::IsClipboardFormatAvailable(m_nClipFormat);
}

// ---------------------------------------------------------------- clipboard

void CPhoneBookExchange::FreeKeptBlock()
{
    // The block comes from malloc in CPhoneClipBlock::Build, so free is its match. Clearing the
    // pointer makes a second call harmless and tells the render methods that there is nothing to
    // give.
    free(m_pKeptBlock);
    m_pKeptBlock = NULL;
    m_nKeptSize = 0;
}

// Places the plain text at once and only announces the private format, whose block stays in
// m_pKeptBlock until OnRenderFormat is asked for it. The clipboard is opened only when there is an
// entry to copy, so a selection of groups alone leaves its contents untouched.
BOOL CPhoneBookExchange::CopyEntries(CPtrArray& entries)
{
    CPtrArray records;
    m_host.GetListRecords(records, TRUE);
    KeepEntries(records, entries);
    if (entries.GetSize() == 0)
        return FALSE;
    // A real window is needed as owner: the later requests to render the announced format are sent
    // to it.
    HWND owner = m_host.GetHostWnd()->GetSafeHwnd();
    if (!::OpenClipboard(owner))
        return FALSE;
    // Emptying tells the previous owner (perhaps this window) to let its data go.
    ::EmptyClipboard();
    // Emptying may already have freed the block through OnDestroyClipboard; a second call does
    // nothing. Any older block must be gone before m_pKeptBlock is set below, or it would leak.
    FreeKeptBlock();

    CStringArray lines;
    CString text;
    const CString fax = LoadText(IDS_PBK_FAX), voice = LoadText(IDS_PBK_VOICE),
                  comments = LoadText(IDS_PBK_COMMENTS);
    BOOL placed = FALSE;
    try {
        for (int i = 0; i < entries.GetSize(); ++i) {
            CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(entries[i]);
            lines.Add(CPhoneRecordLine::Build(*entry));
            text += CPhoneClipBlock::BuildText(*entry, fax, voice, comments);
        }
        uint32_t size = 0;
        // The block is built before anything is placed, so a shortage of memory here means that
        // neither format is offered.
        unsigned char* block = CPhoneClipBlock::Build(lines, size);
        HGLOBAL global = block != NULL ? ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (SIZE_T)text.GetLength() + 1)
                                       : NULL;
        if (global != NULL) {
            memcpy(::GlobalLock(global), (const char*)text, (size_t)text.GetLength() + 1);
            ::GlobalUnlock(global);
            // After a successful call the memory belongs to the system and must not be freed here;
            // only a refused handle is still ours.
            if (::SetClipboardData(CF_TEXT, global) == NULL) {
                ::GlobalFree(global);
            } else {
                // The private block is rendered when someone asks for it.
                m_pKeptBlock = block;
                m_nKeptSize = size;
                // Ownership has passed to m_pKeptBlock, so the free below sees NULL and does
                // nothing. When the text could not be placed, that free releases the block.
                block = NULL;
                ::SetClipboardData(m_nClipFormat, NULL);
                placed = TRUE;
            }
        }
        free(block);
    } catch (CException* e) {
        // No message is shown; the caller learns of the failure only from the FALSE result.
        e->Delete();
    }
    if (!placed)
        ::EmptyClipboard();
    ::CloseClipboard();
    // The list must not name entries that never reached the clipboard, since OnCut removes what it
    // finds there.
    if (!placed)
        entries.RemoveAll();
    return placed;
}

void CPhoneBookExchange::OnCopy()
{
    CPtrArray entries;
    CopyEntries(entries);
}

void CPhoneBookExchange::OnCut()
{
    if (!m_host.HasSelection())
        return;
    CPtrArray copied;
    // Only what reached the clipboard is taken from the phone book: nothing when the copy
    // failed, and never the selected groups, which the clipboard does not carry.
    if (!CopyEntries(copied))
        return;
    // Equal counts mean that every selected record was an entry, and the host can delete the
    // selection as a whole. With two entries and one group selected, 3 differs from 2, and only
    // the two copied entries are removed one by one below.
    CPtrArray selected;
    m_host.GetListRecords(selected, TRUE);
    if (selected.GetSize() == copied.GetSize()) {
        m_host.DeleteSelectedRecords();
        return;
    }
    // The order matters: take the records out of the file, refill the list so that no row points
    // to them, then destroy them, and save last.
    CPhoneFile* file = m_host.GetPhoneFile();
    for (int i = 0; i < copied.GetSize(); ++i)
        file->RemoveRecord(static_cast<CPhoneRecordItem*>(copied[i]));
    // The list lets go of the removed records before they are destroyed.
    m_host.RefillList();
    for (int i = 0; i < copied.GetSize(); ++i)
        delete static_cast<CPhoneRecordItem*>(copied[i]);
    m_host.SavePhoneBook();
    m_host.BumpChangeCounter();
}

// Answers a request for the announced format. The program that asks already holds the clipboard
// open, so it must not be opened here; OnRenderAllFormats opens it itself before calling this.
void CPhoneBookExchange::OnRenderFormat(UINT format)
{
    if (format != m_nClipFormat || m_pKeptBlock == NULL)
        return;
    // The clipboard takes over global memory, so it gets a copy. The kept block stays until
    // FreeKeptBlock.
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, m_nKeptSize);
    if (global == NULL)
        return;
    memcpy(::GlobalLock(global), m_pKeptBlock, m_nKeptSize);
    ::GlobalUnlock(global);
    if (::SetClipboardData(m_nClipFormat, global) == NULL)
        ::GlobalFree(global);
}

// Called when the owner window is going away with formats still unrendered, and from the
// destructor. Without it the announced private format would vanish with the program, leaving only
// the plain text.
void CPhoneBookExchange::OnRenderAllFormats()
{
    HWND owner = m_host.GetHostWnd()->GetSafeHwnd();
    if (m_pKeptBlock == NULL || !::OpenClipboard(owner))
        return;
    // Only while the announced format is still ours and not yet rendered.
    if (::GetClipboardOwner() == owner)
        OnRenderFormat(m_nClipFormat);
    ::CloseClipboard();
}

void CPhoneBookExchange::OnDestroyClipboard()
{
    // The clipboard has been emptied, so nobody can ask for the block any more.
    FreeKeptBlock();
}

void CPhoneBookExchange::OnPaste()
{
    if (!::IsClipboardFormatAvailable(m_nClipFormat))
        return;
    CWnd* host = m_host.GetHostWnd();
    if (!::OpenClipboard(host->GetSafeHwnd()))
        return;
    // If the format was only announced, this call makes the system ask the owner to render it.
    // That may be this same window, with OnRenderFormat running before the call returns. The
    // handle stays the clipboard's and is not freed here.
    HGLOBAL global = ::GetClipboardData(m_nClipFormat);
    const void* data = global != NULL ? ::GlobalLock(global) : NULL;
    if (data == NULL) {
        ::CloseClipboard();
        return;
    }
    CStringArray lines;
    // GlobalSize may be larger than the size asked for at allocation. Parse takes it only as the
    // upper limit for its checks, so spare bytes at the end do no harm. A failed parse is reported
    // further down, once the clipboard is closed.
    const int parsed = CPhoneClipBlock::Parse(data, ::GlobalSize(global), lines);
    ::GlobalUnlock(global);
    // The lines are this program's own now: the clipboard is not held through the question.
    ::CloseClipboard();

    // Declared outside the try so that the catch can still reach the entries.
    CPhoneEntryBatch batch;
    try {
        if (!parsed)
            ThrowErrorException(VLERR_INVALID_FORMAT);
        for (int i = 0; i < lines.GetSize(); ++i)
            batch.Add(CPhoneRecordLine::NewEntry(lines[i]));
        CPhoneBuffer* book = m_host.GetPhoneFile()->GetBuffer();
        if (book == NULL)
            ThrowErrorException(VLERR_INSUFFICIENT_MEMORY);
        // This value goes to the merge when no duplicate is found, and the user is not asked.
        CPhoneEntryBatch::Answer answer = CPhoneEntryBatch::answerNone;
        if (batch.HasDuplicateIn(book->GetRecordList())) {
            CString caption;
            host->GetWindowText(caption);
            answer = host->MessageBox(LoadText(IDS_PBK_DUPLICATES), caption, MB_YESNO | MB_ICONQUESTION) == IDYES
                         ? CPhoneEntryBatch::answerReplace
                         : CPhoneEntryBatch::answerKeep;
        }
        batch.MergeInto(*book, answer);
    } catch (CException* e) {
        batch.DeleteAll();
        if (!IsCancellation(e))
            AfxMessageBox(Formatted(IDS_PBK_CANT_PASTE, ErrorText(e)), MB_ICONEXCLAMATION);
        e->Delete();
    }
    SaveAndRefresh();
}

// ---------------------------------------------------------------- text files

void CPhoneBookExchange::SaveAndRefresh()
{
    // The list lets go of records that a merge replaced before anything can draw it.
    m_host.RefillList();
    // Saving may go through the save dialog and give the phone file another path. The old path is
    // copied beforehand, and a difference afterwards fills the list again.
    const CString before = m_host.GetPhoneFile()->GetPathName();
    m_host.SavePhoneBook();
    if (m_host.GetPhoneFile()->GetPathName() != before)
        m_host.RefillList();
    m_host.BumpChangeCounter();
}

void CPhoneBookExchange::OnImport()
{
    const CString filter = LoadText(IDS_PBK_TEXT_FILTER), title = LoadText(IDS_PBK_IMPORT);
    CStdFileDialog dialog(TRUE, NULL, NULL, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, m_host.GetHostWnd());
    // The dialog keeps only the pointer, so title must live until DoModal has returned.
    dialog.m_ofn.lpstrTitle = title;
    m_host.GetPhoneFile()->GotoDirectory();
    if (dialog.DoModal() != IDOK)
        return;
    // Filter indexes count from 1; the second filter is the OEM form.
    ImportFile(dialog.GetPathName(), dialog.m_ofn.nFilterIndex == 2);
}

void CPhoneBookExchange::ImportFile(const char* path, BOOL oem)
{
    CWaitCursor wait;
    try {
        // Obtained inside the try, so that a missing buffer is reported by the same message as a
        // file that cannot be read.
        CPhoneBuffer* book = m_host.GetPhoneFile()->GetBuffer();
        if (book == NULL)
            ThrowErrorException(VLERR_INSUFFICIENT_MEMORY);
        // A device is no text file, and reading one (the console) would wait for ever.
        if (CPathString::IsDeviceName(path))
            ThrowErrorException(VLERR_ACCESS_DENIED);
        CStdioFile file;
        CFileException error;
        // Open reports a failure by its result and fills error, which is then thrown to reach the
        // common catch. Other programs may read the file meanwhile but not write to it.
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText, &error))
            ThrowErrorException(&error);
        CDialogTextImport import(m_host.GetHostWnd(), oem);
        import.Run(file, *book);
    } catch (CException* e) {
        if (!IsCancellation(e))
            AfxMessageBox(Formatted(IDS_PBK_CANT_IMPORT, path, ErrorText(e)), MB_ICONEXCLAMATION);
        // The exception is deleted last because ErrorText still reads it.
        e->Delete();
    }
    SaveAndRefresh();
}

void CPhoneBookExchange::OnExport()
{
    const CString filter = LoadText(IDS_PBK_TEXT_FILTER), title = LoadText(IDS_PBK_EXPORT),
                  extension = LoadText(IDS_PBK_TEXT_EXTENSION);
    // The extension is added to a name typed without one, and the dialog asks before an existing
    // file is chosen.
    CStdFileDialog dialog(FALSE, extension, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                          m_host.GetHostWnd());
    dialog.m_ofn.lpstrTitle = title;
    // Plain text is the first choice; the OEM form is chosen on purpose.
    dialog.m_ofn.nFilterIndex = 1;
    m_host.GetPhoneFile()->GotoDirectory();
    if (dialog.DoModal() != IDOK)
        return;
    ExportFile(dialog.GetPathName(), dialog.m_ofn.nFilterIndex == 2);
}

BOOL CPhoneBookExchange::ExportFile(const char* path, BOOL oem)
{
    CWaitCursor wait;
    CPtrArray records, entries;
    m_host.GetListRecords(records, TRUE);
    KeepEntries(records, entries);
    // The export is written beside the file it replaces and takes its place only once it is
    // whole, so that a failed export leaves the file that was there.
    CPhoneFileBeside beside(path);
    // Declared after beside, so it is destroyed first: the file is closed before beside goes.
    CStdioFile file;
    BOOL written = FALSE;
    try {
        CFileException error;
        // An empty name means there is no place to write beside the target; it is reported as
        // access denied before anything is opened.
        if (beside.GetName().IsEmpty())
            AfxThrowFileException(CFileException::accessDenied, -1, path);
        // Binary, with the line breaks written out: a break inside a comment stays CR LF inside
        // its quoted field instead of gaining a second CR.
        if (!file.Open(beside.GetName(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary,
                       &error))
            ThrowErrorException(&error);
        for (int i = 0; i < entries.GetSize(); ++i) {
            CString line = CPhoneRecordLine::Build(*static_cast<CPhoneEntryItem*>(entries[i]));
            if (oem && !line.IsEmpty()) {
                char* text = line.GetBuffer(line.GetLength());
                ::CharToOemBuff(text, text, (DWORD)line.GetLength());
                line.ReleaseBuffer(line.GetLength());
            }
            file.WriteString(line + "\r\n");
        }
        file.Close();   // checked: bytes the volume could not take fail the export here
        // Replace has to follow Close, because the new file was opened for exclusive use. Only
        // after it succeeds does written become TRUE.
        if (!beside.Replace())
            AfxThrowFileException(CFileException::accessDenied, (LONG)::GetLastError(), path);
        written = TRUE;
    } catch (CException* e) {
        if (!IsCancellation(e))
            AfxMessageBox(Formatted(IDS_PBK_CANT_EXPORT, path, ErrorText(e)), MB_ICONEXCLAMATION);
        e->Delete();
        file.Abort();   // the new file goes with beside; the old one stays
    }
    return written;
}

// ---------------------------------------------------------------- printing

void CPhoneBookExchange::OnPrint()
{
    // The Selection choice is preset when rows are selected and disabled otherwise, and page
    // ranges are disabled. PD_USEDEVMODECOPIES leaves multiple copies to the printer driver, so
    // the printing code makes one pass.
    const unsigned long flags = (m_host.HasSelection() ? PD_SELECTION : PD_NOSELECTION) | PD_USEDEVMODECOPIES |
                                PD_NOPAGENUMS;
    CPhoneBookPrintDialog dialog(flags);
    dialog.LoadPrintSetup(g_printSetup);
    if (dialog.DoModal() == IDOK) {
        // Repaints what the print dialog covered before printing keeps this thread busy.
        m_host.GetHostWnd()->UpdateWindow();
        PrintRecords(dialog.GetPrinterDC(), dialog.PrintSelection(), dialog.GetRecordKind(),
                     Formatted(IDS_PBK_PRINTER_ON, dialog.GetDeviceName(), dialog.GetPortName()));
    }
    // The choice stays for the next Print, also after Cancel.
    dialog.SavePrintSetup(g_printSetup);
}

namespace {

// A kind other than entries or groups matches every record.
int MatchesKind(CPhoneRecordItem* record, int kind)
{
    if (kind == CPhoneBookPrintDialog::kindEntries)
        return record->IsEntry();
    if (kind == CPhoneBookPrintDialog::kindGroups)
        return record->IsGroup();
    return 1;
}

// Prints one record: an entry with its own fields, a group with the names of its members. Only an
// empty company is left out; the fax, voice and comments lines appear even when they have no
// value.
void PrintRecord(CPhoneBookPrintJob& job, CPhoneFile& file, CPhoneRecordItem* record, int format)
{
    // An empty line separates records, but none is printed while the current line is 0.
    if (job.GetCurrentLine() != 0)
        job.PrintLine(NULL);
    const CString comments = LoadText(IDS_PBK_COMMENTS) + ": " + FirstLine(record->GetComments());
    if (record->IsEntry()) {
        CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(record);
        job.PrintLine(entry->GetName(format));
        if (!entry->GetCompany().IsEmpty())
            job.PrintLine(entry->GetCompany());
        job.PrintLine(LoadText(IDS_PBK_FAX) + ": " + entry->GetFaxNumber());
        job.PrintLine(LoadText(IDS_PBK_VOICE) + ": " + entry->GetVoiceNumber());
        job.PrintLine(comments);
        return;
    }
    CPhoneGroupItem* group = static_cast<CPhoneGroupItem*>(record);
    job.PrintLine(LoadText(IDS_PBK_GROUP_NAME) + ": " + group->GetName());
    job.PrintLine(LoadText(IDS_PBK_GROUP_MEMBERS) + ": ");
    // Members are found by walking the whole phone book, so they come in the file's order, and are
    // printed whether or not their own rows are selected. An ID in the group that matches no entry
    // prints nothing.
    POSITION position = file.GetStartPosition();
    while (position != NULL) {
        CPhoneRecordItem* member = file.GetNextRecord(position);
        if (member->IsEntry() && group->ContainsRecordID(member->GetRecordID()))
            job.PrintLine(CString("     ") + static_cast<CPhoneEntryItem*>(member)->GetName(format));
    }
    job.PrintLine(comments);
}

}  // namespace

void CPhoneBookExchange::PrintRecords(HDC dc, BOOL selectedOnly, int kind, const char* printerText)
{
    CPhoneFile* file = m_host.GetPhoneFile();
    const CString document =
        LoadText(IDS_PBK_DOCUMENT) + (file->IsValidFile() ? file->GetFileName() : LoadText(IDS_PBK_NONE));
    CPtrArray rows;
    m_host.GetListRecords(rows, selectedOnly);
    // Counted in a pass of its own, because the total is shown before the first record is printed.
    // The rows entry, group, entry give 2 when only entries are wanted.
    int count = 0;
    for (int i = 0; i < rows.GetSize(); ++i)
        count += MatchesKind(static_cast<CPhoneRecordItem*>(rows[i]), kind) ? 1 : 0;

    CString progress;
    progress.Format(LoadText(IDS_PBK_PROGRESS), 1, count);
    CJobStatusDialog status(IDD_PBK_PRINTING, m_host.GetHostWnd());
    status.ShowStatusText(IDC_PBK_PROGRESS, progress);
    status.ShowStatusText(IDC_PBK_PRINTER, printerText);
    {
        // The inner block ends the job's life before the status window is destroyed, since the job
        // holds that window's handle.
        CPhoneBookPrintJob job(dc, status.GetSafeHwnd());
        try {
            job.StartDocument(document);
            const int format = m_host.GetTextFormat();
            int printed = 0;
            for (int i = 0; i < rows.GetSize(); ++i) {
                progress.Format(LoadText(IDS_PBK_PROGRESS), printed + 1, count);
                status.ShowStatusText(IDC_PBK_PROGRESS, progress);
                job.CheckCancelled();
                CPhoneRecordItem* record = static_cast<CPhoneRecordItem*>(rows[i]);
                if (!MatchesKind(record, kind))
                    continue;
                PrintRecord(job, *file, record, format);
                ++printed;
            }
            job.EndDocument();
        } catch (CException* e) {
            // Any exception from the loop or from EndDocument abandons the document first; a
            // message follows only if the exception stands for a real error.
            job.AbortDocument();
            if (!IsCancellation(e))
                AfxMessageBox(Formatted(IDS_PBK_CANT_PRINT, ErrorText(e)), MB_ICONEXCLAMATION);
            e->Delete();
        }
    }
    status.DestroyWindow();
}

// ---------------------------------------------------------------- About

void CPhoneBookExchange::OnAbout()
{
    // The host window is the parent, so it is disabled while the box is open.
    CPhoneBookAboutDialog dialog(m_host.GetHostWnd());
    dialog.DoModal();
}
