// Transactions: job files, the engine's task record, submission as one task per recipient,
// retrieval of queued tasks, and the exported function interface.
#include "transact.h"

#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "coverdoc.h"
#include "errexc.h"
#include "faxfile.h"
#include "printerturn.h"
#include "printjob.h"
#include "sendres.h"
#include "submissionfiles.h"
#include "shellres.h"
#include "shellstate.h"
#include "surrogatewnd.h"
#include "utilshell.h"
#include <cfgids.h>
#include <fapirec.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

namespace {

// Null until TransSetSendDialog is called. Prompt then deletes the transaction as if the user had
// cancelled, and TransEditPrompt returns null.
TRANS_SEND_DIALOG g_sendDialog = nullptr;

// The result of the load is ignored, so a string that is missing from the resources comes back as
// an empty text.
CString TransText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Stores the low byte first, whatever the machine's byte order: 2024 is 0x07E8 and becomes E8 07.
// Bits above the sixteenth are dropped.
void Put16(uint8_t* p, unsigned v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// The chain stops at the first step that fails, and the caller gets 0. With size 0 nothing is
// written and data may be null; such an empty field serves as a flag whose presence is its value.
int WriteField(CTaggedFile& file, uint32_t tag, const void* data, unsigned size)
{
    return file.CreateField(tag, size) && (size == 0 || file.Write(data, size) == size) && file.AscendField();
}

// A fixed text field: padded with zeros, not terminated when it fills the field.
void CopyFixed(char* field, size_t size, const char* text)
{
    // The clearing is what a null text leaves behind: a field of zeros rather than old bytes.
    // strncpy alone would not run in that case.
    memset(field, 0, size);
    if (text != nullptr)
        strncpy(field, text, size);
}

// Takes over the exception: the number is read first because the object is gone after Delete, and
// the caller must not rethrow it.
int ErrorOf(CException* e)
{
    int n = CErrorException::ExceptionToError(e);
    e->Delete();
    return n;
}

CTime TimeFromTask(const FAPI_TASK& task)
{
    // WriteAndSubmit masks the page total with 0x7FFF, so the bit that takes a year off here is
    // clear in the tasks it submits.
    unsigned year = FapiDateYear(task.SendDate);
    if (task.PageTotalAndLock & 0x8000)
        --year;
    int month = (int)FapiDateMonth(task.SendDate), day = (int)FapiDateDay(task.SendDate);
    // A month or day out of range gives the current time instead of a date made from bad parts.
    // Hour and minute are wrapped rather than refused, so an hour of 25 becomes 1.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return CTime::GetCurrentTime();
    return CTime((int)year, month, day, (int)(FapiTimeHour(task.SendTime) % 24),
                 (int)(FapiTimeMinute(task.SendTime) % 60), 0);
}

// The job-status dialog shown while a task record is built.
class CBuildStatus
{
public:
    explicit CBuildStatus(CWnd* parent) : m_dialog(IDD_SEND_STATUS, parent)
    {
        // The result is not checked here. The other methods test the window handle, so a
        // submission goes on without a status display when the window could not be made.
        m_dialog.Create();
    }
    ~CBuildStatus()
    {
        if (m_dialog.GetSafeHwnd())
            m_dialog.DestroyWindow();
    }
    // Null when there is no window. BuildTask accepts that and skips its progress texts.
    CJobStatusDialog* Dialog() { return m_dialog.GetSafeHwnd() ? &m_dialog : nullptr; }
    HWND Window() const { return m_dialog.GetSafeHwnd(); }
    void Show(UINT id, int a, int b)
    {
        if (!m_dialog.GetSafeHwnd())
            return;
        CString s;
        s.Format(TransText(id), a, b);
        m_dialog.ShowStatusText(IDC_SEND_STATUS_TEXT, s);
    }

private:
    CJobStatusDialog m_dialog;
};

// The surrogate owner of a prompt or a submission: made over the owner window when the
// surrogate-owner mode is on, and destroyed with this object on every path.
class CSurrogateOwner
{
public:
    // Outside the surrogate-owner mode m_pWnd stays null, and Owner hands back the window it was
    // given.
    explicit CSurrogateOwner(HWND owner)
    {
        if (UtilIsSurrogateOwnerMode())
            m_pWnd = new CSurrogateWnd(owner ? CWnd::FromHandle(owner) : nullptr);
    }
    ~CSurrogateOwner()
    {
        if (m_pWnd != nullptr) {
            // The window may be gone before this object is, so only a live handle is destroyed;
            // the C++ object is deleted either way.
            if (m_pWnd->GetSafeHwnd())
                m_pWnd->DestroyWindow();
            delete m_pWnd;
        }
    }
    // The window that owns the dialogs: the surrogate when there is one, else the owner.
    HWND Owner(HWND owner) const { return m_pWnd && m_pWnd->GetSafeHwnd() ? m_pWnd->GetSafeHwnd() : owner; }

    // The destructor deletes m_pWnd, so a copy would delete the same window object a second time.
    CSurrogateOwner(const CSurrogateOwner&) = delete;
    CSurrogateOwner& operator=(const CSurrogateOwner&) = delete;

private:
    CSurrogateWnd* m_pWnd = nullptr;
};

// A queue that cannot be read whole (a cut queue file) takes no task: which job file names its
// tasks hold is not known. Said as such, before anything is made.
void RefuseUnreadableQueue(CWnd* parent)
{
    // The names are not used here; only whether the queue could be read counts.
    std::set<std::string> names;
    if (QueuedJobNames(names))
        return;
    MessageBoxA(parent ? parent->GetSafeHwnd() : NULL, TransText(IDS_CANNOT_SCHEDULE) + "\n" + TransText(IDS_QUEUE_UNREADABLE),
                TransText(IDS_UTIL_ERROR_CAPTION), MB_ICONWARNING | MB_OK);
    // Error number 0 ends the submission without a second message, since RunSubmission shows a box
    // only for a nonzero number.
    ThrowErrorException(0);   // told
}

// Ends a submission that did not get the fax printer's turn: silently after the user's cancel
// or when the program ends, with a message when the turn could not be had at all.
void RequireTurn(const CFaxPrinterTurn& turn, HWND owner)
{
    if (turn.Held())
        return;
    if (!turn.Cancelled())
        MessageBoxA(owner, TransText(IDS_CANNOT_SCHEDULE) + "\n" + TransText(IDS_PRINTER_TURN_REFUSED),
                    TransText(IDS_UTIL_ERROR_CAPTION), MB_ICONWARNING | MB_OK);
    ThrowErrorException(0);   // told, or nothing to tell
}

// What a submission holds from before it makes its first file until its task is queued: its
// status window (also while it waits, with a Cancel), the queue's waits on that window, and
// the fax printer's turn. Once the turn is had, a queue that cannot be read is refused and
// leftovers of a submission that was ended part-way go.
struct CSubmissionHold
{
    // If one of these steps throws, the members already built are destroyed again, so the window
    // and the turn are given back. The leftovers go last because the turn must be held before
    // files of an earlier submission can be taken for abandoned.
    explicit CSubmissionHold(CWnd* parent)
        : status(parent), queueWait(status.Window()), turn(status.Window())
    {
        RequireTurn(turn, parent ? parent->GetSafeHwnd() : NULL);
        RefuseUnreadableQueue(parent);
        RemoveSubmissionLeftovers();
    }
    // The order of these members matters: they are built from top to bottom, and the two below
    // take the window of this one. They are destroyed in reverse, so the turn is given back before
    // the window closes.
    CBuildStatus status;
    CQueueLock::CJobWindow queueWait;
    CFaxPrinterTurn turn;
};

// Packs the buffer key into the upper 16 bits and the record id into the lower ones: key 2 and id
// 5 give 0x00020005. Submit stores these values in m_Queued to recognise recipients it has already
// served, so the id has to fit in 16 bits for the keys to stay distinct.
uint32_t EntryKey(uint16_t bufferKey, const CPhoneEntryItem* entry)
{
    return (uint32_t)bufferKey << 16 | entry->GetRecordID();
}

}  // namespace

// ---------------------------------------------------------------- CFaxTransaction

CFaxTransaction::CFaxTransaction()
    : m_nTaskHandle(-1), m_bModified(0), m_wPageTotal(0), m_nPollingMode(0), m_bManualDial(0),
      m_bHold(0), m_bCoverCreated(0), m_dwTaskSize(0), m_pTask(nullptr),
      m_SendTime(CTime::GetCurrentTime()), m_bReserved(0), m_bFileOnly(0), m_bHeader(0),
      m_bPrintedDocument(0), m_bCoverOnly(0), m_bCover(0), m_bLongDistance(0), m_bDialAsTyped(0)
{
    m_bUseWizard = GetConfigOption(CFG_USE_SEND_WIZARD, 0) ? 1 : 0;
    CString cover = GetConfigString(CFGSTR_DEFAULT_COVER, 0);
    // A default cover that cannot be loaded is reset, so that no half-read data stays behind.
    if (!cover.IsEmpty() && !m_CoverData.Load(cover))
        m_CoverData.Reset();
}

CFaxTransaction::~CFaxTransaction()
{
    if (m_bFileOnly)
        FaxUpdateStatus(0);
    FreeTask();
}

// May be called at any time, also twice, because deleting null does nothing and the pointer is
// cleared. The pointer and the size change together, as IsOnHold checks both.
void CFaxTransaction::FreeTask()
{
    delete[] m_pTask;
    m_pTask = nullptr;
    m_dwTaskSize = 0;
}

// Setting the mode it already has does not count as a change. That matters because Submit queues
// an unmodified retrieved task again from its existing record instead of rebuilding it.
void CFaxTransaction::SetPollingMode(int mode)
{
    if (mode != m_nPollingMode)
        m_bModified = 1;
    m_nPollingMode = (uint8_t)mode;
}

// True when the whole transaction is set to manual dialing or when at least one recipient is; the
// search ends at the first such entry.
int CFaxTransaction::NeedsManualDial() const
{
    if (m_bManualDial)
        return 1;
    CRecipientList::EntryPos pos;
    while (CPhoneEntryItem* p = m_Recipients.GetNextEntry(pos))
        if (p->IsManualDial())
            return 1;
    return 0;
}

// While a whole task record is in memory its status decides; m_bHold answers only when there is
// none.
int CFaxTransaction::IsOnHold() const
{
    if (m_pTask != nullptr && m_dwTaskSize >= sizeof(FAPI_TASK))
        return reinterpret_cast<const FAPI_TASK*>(m_pTask)->Status == FAPI_TASK_ON_HOLD;
    return m_bHold;
}

// Submit relies on this to choose between resending a retrieved task as it stands and building a
// new record. A change counts whether it was made here, in the attachments, in the recipients or
// in the cover data.
int CFaxTransaction::IsModified() const
{
    return m_bModified || m_Attachments.IsModified() || m_Recipients.IsModified() || m_CoverData.IsChanged();
}

// The title is stored as the item's path for now: GetOutputPath derives a file name from it, and
// BuildTask later replaces it with that file's path. A negative resolution keeps the item's own
// default, and any other nonzero value becomes 1.
CAttachmentItem* CFaxTransaction::AddPrintedDocument(const char* title, int resolution)
{
    CAttachmentItem* item = new CAttachmentItem(title, 1);
    if (resolution >= 0)
        item->m_nResolution = resolution ? 1 : 0;
    m_Attachments.Append(item);
    m_bPrintedDocument = 1;
    return item;
}

CAttachmentItem* CFaxTransaction::FindPrintedDocument() const
{
    POSITION pos = m_Attachments.GetHeadPosition();
    while (pos != nullptr) {
        CAttachmentItem* item = m_Attachments.GetItem(pos);
        if (item->IsPrintedDocument())
            return item;
    }
    return nullptr;
}

// The path is worked out on the first call and then kept, so later calls agree on one name even
// after the file exists. m_bFileOnly has to be set before that first call, since it picks the
// document folder instead of the work folder. Without a printed document the result is empty.
const CString& CFaxTransaction::GetOutputPath()
{
    if (m_strOutputPath.IsEmpty()) {
        CAttachmentItem* item = FindPrintedDocument();
        if (item != nullptr) {
            CString folder = m_bFileOnly ? FolderOf(GetConfigString(CFGSTR_DOCUMENT_DIR, 0)) : SendWorkFolder();
            m_strOutputPath = OutputNameFromTitle(item->GetPath(), folder);
        }
    }
    return m_strOutputPath;
}

// Turns a print job title into a free path. "Editor - C:\docs\report.txt" loses everything up to
// the last " - ", then the drive and folders, which leaves "report.txt" and gives "report.txt.FAX"
// in the folder. The caller gets an empty string when no name fits.
CString CFaxTransaction::OutputNameFromTitle(const char* titleText, const char* folderText)
{
    CString folder = folderText ? folderText : "";
    const char* title = titleText ? titleText : "";
    const char* begin = title;
    // A title such as "<memo>" gives "memo": the opening bracket is skipped here, and the closing
    // one ends the run of allowed characters below.
    if (*begin == '<')
        ++begin;
    while (*begin == ' ')
        ++begin;
    const char* p = begin;
    for (const char* sep = strstr(p, " - "); sep != nullptr; sep = strstr(p, " - ")) {
        p = sep + 3;
        while (*p == ' ')
            ++p;
    }
    // Each separator moves the start of the name past it. The scan ends at the first dot or space,
    // so separators after that point no longer move it.
    for (const char* q = p; *q; ++q) {
        if (*q == '\\' || *q == '/' || *q == ':')
            p = q + 1;
        else if (*q == '.' || *q == ' ')
            break;
    }
    while (*p == ' ')
        ++p;
    // When the cutting left nothing, as with "Editor - ", the whole title is used again.
    if (*p == 0)
        p = begin;
    // strchr also finds the terminating zero of its list, so the loop below tests for the end of
    // the text before it asks. Bytes above 127 are kept so that letters of the local code page
    // survive.
    auto allowed = [](unsigned char c) {
        return c > 127 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               strchr(" #-~_^$!%&{}()@'`+,;=[].", c) != nullptr;
    };
    const char* end = p;
    while (*end && allowed((unsigned char)*end))
        ++end;
    CString name(p, (int)(end - p));
    // Strips enclosing pairs one after another, so "(untitled)" becomes "untitled". A bare "()"
    // becomes empty and takes the fallback name below.
    while (name.GetLength() >= 2 && name[0] == '(' && name[name.GetLength() - 1] == ')')
        name = name.Mid(1, name.GetLength() - 2);
    name = name.Left(259);
    if (name.IsEmpty())
        name = "CAP00000";
    // A path longer than the system allows is no name at all.
    for (DWORD i = 0; i <= 99999999; ++i) {
        // The first round tries the plain name; later rounds add 1, 2, 3 and so on until a path is
        // free.
        CString candidate = name;
        if (i > 0) {
            CString number;
            number.Format("%lu", (unsigned long)i);
            // Names of nine or more characters are shortened so that the whole path stays
            // within MAX_PATH - 1 characters.
            int limit = name.GetLength() < 9 ? 8 : MAX_PATH - 1 - folder.GetLength() - 4;
            // The number replaces the end of the name when both do not fit. "document" has 8
            // characters and a limit of 8, so it becomes "documen1" and later "docume10", while
            // "memo" simply becomes "memo1".
            int keep = name.GetLength();
            if (keep > limit - number.GetLength())
                keep = limit - number.GetLength();
            if (keep < 0)
                keep = 0;
            candidate = name.Left(keep) + number;
        }
        CString path = folder + candidate + ".FAX";
        // In the first round an overlong path only moves on to the numbered names, which are cut
        // to fit. If a numbered one is still too long the folder itself takes up too much room,
        // and further numbers would not help.
        if (path.GetLength() >= MAX_PATH) {
            if (i > 0)
                return CString();   // no shorter name is left: refused
            continue;
        }
        // No file is created here; the name counts as free when no attributes can be read for it.
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            return path;
    }
    return CString();
}

// ---------------------------------------------------------------- job file

int CFaxTransaction::WriteJobFile(const char* path)
{
    CTaggedFile file;
    if (!file.Open(path, 1))
        return 0;
    // This field stays open as the container of all the others, which are written inside it.
    // ReadJobFile refuses a file that does not begin with it.
    int ok = file.CreateField(tagJob, 0);
    // Six 16-bit values from year to second. ReadJobFile skips this field and the hold flag,
    // because Retrieve takes the time and the hold state from the engine's task record.
    uint8_t time[12];
    Put16(time + 0, (unsigned)m_SendTime.GetYear());
    Put16(time + 2, (unsigned)m_SendTime.GetMonth());
    Put16(time + 4, (unsigned)m_SendTime.GetDay());
    Put16(time + 6, (unsigned)m_SendTime.GetHour());
    Put16(time + 8, (unsigned)m_SendTime.GetMinute());
    Put16(time + 10, (unsigned)m_SendTime.GetSecond());
    ok = ok && WriteField(file, tagSendTime, time, 12);
    ok = ok && WriteField(file, tagPolling, &m_nPollingMode, 1);
    // An empty list writes no field at all; the reader then keeps the empty list it started with.
    if (ok && !m_Attachments.IsEmpty())
        ok = file.CreateField(tagAttachments, 0) && m_Attachments.Write(file) && file.AscendField();
    if (ok && !m_Recipients.IsEmpty())
        ok = file.CreateField(tagRecipients, 0) && m_Recipients.Write(file) && file.AscendField();
    // Written without a terminating zero, so the reader takes the length from the field size.
    if (ok && !m_strCoverPath.IsEmpty())
        ok = WriteField(file, tagCoverPath, (const char*)m_strCoverPath, (unsigned)m_strCoverPath.GetLength());
    if (ok && m_bCover)
        ok = file.CreateField(tagCoverData, 0) && m_CoverData.WriteFields(file) && file.AscendField();
    // These options carry no data. A field is present when the option is on and absent when it is
    // off, which is why the reader starts from zero for each of them.
    const struct { int set; uint32_t tag; } flags[] = {
        {m_bCoverOnly, tagCoverOnly}, {m_bReserved, tagReserved}, {m_bManualDial, tagManualDial},
        {m_bHeader, tagHeader},       {m_bHold, tagHold},         {m_bLongDistance, tagLongDistance},
        {m_bDialAsTyped, tagDialAsTyped},
    };
    for (const auto& f : flags)
        if (ok && f.set)
            ok = WriteField(file, f.tag, nullptr, 0);
    // Close stands first so that the file is closed even after a failed write; the other order
    // would skip it. An incomplete file is then removed, which needs it closed.
    ok = file.Close() && ok;
    if (!ok)
        CTaggedFile::Remove(path);
    return ok;
}

// Returns 1 when the file was taken over and 0 otherwise, with the reason in error if the caller
// passed one. On failure the members keep the values they had before the call.
int CFaxTransaction::ReadJobFile(const char* path, int* error)
{
    // Everything is read aside and taken over only when the whole file is sound, so that a
    // damaged job file leaves nothing of itself in the transaction.
    int dummy = 0;
    int& why = error ? *error : dummy;
    why = VLERR_NONE;
    CTaggedFile file;
    uint32_t tag, size;
    if (!file.Open(path, 0)) {
        why = VLERR_ACCESS_DENIED;
        return 0;
    }
    if (!file.DescendField(&tag, &size) || tag != tagJob) {
        why = VLERR_INVALID_FORMAT;
        return 0;
    }
    struct
    {
        // These defaults stand for fields that are missing from the file.
        uint8_t polling = 0;
        CString coverPath;
        int cover = 0, coverSeen = 0, coverOnly = 0, reserved = 0, manualDial = 0, header = 0, longDistance = 0, dialAsTyped = 0;
    } read;
    CAttachmentList attachments;
    CRecipientList recipients;
    CCoverSheetData cover;
    bool sound = true;
    while (sound && file.DescendField(&tag, &size)) {
        switch (tag) {
        case tagPolling:
            // A mode above pollAndSend is unknown to this code and makes the whole file unsound.
            sound = size >= 1 && file.Read(&read.polling, 1) == 1 && read.polling <= pollAndSend;
            break;
        case tagAttachments:
            sound = attachments.Read(file) != 0;
            break;
        case tagRecipients:
            sound = recipients.Read(file) != 0;
            break;
        case tagCoverPath:
            // A path the engine's file entry cannot hold is no path of ours.
            if (size >= MAX_PATH) {
                sound = false;
            } else if (size > 0) {
                char* p = read.coverPath.GetBuffer((int)size);
                const unsigned got = file.Read(p, size);
                // Ends the string at the bytes really read; a short read then fails the comparison
                // below.
                read.coverPath.ReleaseBuffer((int)got);
                sound = got == size;
            }
            break;
        case tagCoverData:
            // coverSeen is kept apart from the result of ReadFields: the first says that cover
            // data was in the file, the second becomes m_bCover.
            read.coverSeen = 1;
            read.cover = cover.ReadFields(file);
            break;
        case tagCoverOnly: read.coverOnly = 1; break;
        case tagReserved: read.reserved = 1; break;
        case tagManualDial: read.manualDial = 1; break;
        case tagHeader: read.header = 1; break;
        case tagLongDistance: read.longDistance = 1; break;
        case tagDialAsTyped: read.dialAsTyped = 1; break;
        // Unknown tags are passed over, so an additional field does not make a file unreadable.
        default: break;
        }
        // Leaves the field even when its content was not read or was refused. The error is tested
        // as well, because a reader such as the one for cover data does not report through sound.
        if (!file.AscendField() || file.GetLastError() == CTaggedFile::errInvalidFormat)
            sound = false;
    }
    // DescendField ends the loop both at the regular end and on damage; the error code tells the
    // two apart.
    if (!sound || file.GetLastError() == CTaggedFile::errInvalidFormat) {
        why = VLERR_INVALID_FORMAT;
        return 0;
    }
    m_nPollingMode = read.polling;
    m_strCoverPath = read.coverPath;
    m_bCover = read.cover;
    // Without cover data in the file the transaction keeps what it has, such as the default cover
    // loaded by the constructor.
    if (read.coverSeen)
        m_CoverData.CopyFrom(&cover);
    m_bCoverOnly = read.coverOnly;
    m_bReserved = read.reserved;
    m_bManualDial = read.manualDial;
    m_bHeader = read.header;
    m_bLongDistance = read.longDistance;
    m_bDialAsTyped = read.dialAsTyped;
    m_Attachments.RemoveAll();
    // The items move from one list to the other and are not copied, so the local list has nothing
    // left to release when it goes out of scope.
    while (!attachments.IsEmpty())
        m_Attachments.Append(static_cast<CAttachmentItem*>(attachments.RemoveHead()));
    m_Recipients.CopyFrom(recipients);
    // The transaction now matches its file. Submit can then take the short way for a retrieved
    // task that the user leaves unchanged.
    m_Attachments.SetModified(0);
    m_Recipients.SetModified(0);
    m_CoverData.SetChanged(0);
    return 1;
}

// ---------------------------------------------------------------- the task record

int CFaxTransaction::ReadTaskRecord(int handle)
{
    // The first call fetches just the four bytes that hold the record's total size, and the second
    // call below fetches the record into a buffer of that size.
    uint32_t size = 0;
    if (FapiRetrieveTask(handle, &size, 4) < 0)
        ThrowErrorException(VLERR_ENGINE_TASK);
    // A size below the fixed header could not be read as a task, and 65535 bytes is the same upper
    // limit BuildTask keeps. The check comes before FreeTask, so a refusal leaves the record
    // already held.
    if (size < sizeof(FAPI_TASK) || size > 0xFFFF)
        ThrowErrorException(VLERR_INSUFFICIENT_MEMORY);
    FreeTask();
    m_pTask = new uint8_t[size]();
    m_dwTaskSize = size;
    if (FapiRetrieveTask(handle, m_pTask, size) < 0)
        ThrowErrorException(VLERR_ENGINE_TASK);
    return 1;
}

// Builds the record in memory as the fixed header, then one PHONEENTRY per recipient, then one
// FILEENTRY per attachment. On the way it converts attachments and prints cover and header pages.
// Nothing is queued here: WriteAndSubmit fills in the time, type and status. With single set, one
// entry is made for one recipient; statusDialog may be null.
int CFaxTransaction::BuildTask(CJobStatusDialog* statusDialog, int single)
{
    // The conversions, the cover pages and the header pages print through the fax printer:
    // another process's submission or print finishes first.
    CFaxPrinterTurn turn(statusDialog ? statusDialog->GetSafeHwnd() : NULL);
    RequireTurn(turn, statusDialog ? statusDialog->GetSafeHwnd() : NULL);
    // Attachments into sendable pages.
    POSITION pos = m_Attachments.GetHeadPosition();
    while (pos != nullptr) {
        // GetItem moves pos to the next item, so the current position is kept for RemoveAt below.
        POSITION at = pos;
        CAttachmentItem* item = m_Attachments.GetItem(pos);
        if (item->IsPrintedDocument()) {
            item->SetPath(GetOutputPath());
        } else {
            try {
                item->Convert(statusDialog);
            } catch (CException*) {
                // Tells Prompt that the failure came from an attachment, so that it shows the
                // dialog again instead of giving up the fax.
                m_bAttachmentFailed = 1;
                throw;
            }
        }
        // A fax file without pages adds nothing to send and leaves the list. Another transaction
        // can share the item, so it is deleted only when the last use is gone.
        if (item->GetPageCount() == 0 && item->GetKind() == CAttachmentItem::kindFax) {
            m_Attachments.RemoveAt(at);
            if (--item->m_nUseCount <= 0)
                delete item;
        }
    }
    // Files and pages are counted after the conversions, since those set the page counts and empty
    // items have been dropped.
    const int files = m_Attachments.GetCount();
    m_wPageTotal = (uint16_t)m_Attachments.GetPageTotal();
    int recipients = single ? 1 : m_Recipients.CountEntries();
    // There is nothing to send and nothing to poll for. Error 0 ends the submission without a
    // message.
    if (files == 0 && !m_bCover && m_nPollingMode != pollOnly)
        ThrowErrorException(0);
    if (m_bCover) {
        m_strCoverPath = UtilMakeUniqueName(SendWorkFolder(), "CV000000", "FAX");
        if (m_strCoverPath.IsEmpty())
            ThrowErrorException(VLERR_ACCESS_DENIED);
        // Marks the cover as made here, which allows RemoveMadeDocuments to delete it after a
        // failure.
        m_bCoverCreated = 1;
    }
    CRecipientItem* manualEntry = nullptr;
    // Manual dialing needs no recipient, but the record still gets one phone entry. A blank one is
    // put in the list for the build and taken out again afterwards, so the user's list stays
    // empty.
    if (m_bManualDial && m_Recipients.CountEntries() == 0) {
        CPhoneEntryItem empty;
        manualEntry = m_Recipients.Add(&empty, nullptr);
        recipients = 1;
    }
    // The sum of the three parts described above. The limit is 65535 bytes, and the blank entry is
    // removed first when it is exceeded.
    const uint32_t size = (uint32_t)(sizeof(FAPI_TASK) + sizeof(PHONEENTRY) * recipients + sizeof(FILEENTRY) * files);
    if (size > 0xFFFF) {
        if (manualEntry)
            m_Recipients.Remove(manualEntry);
        ThrowErrorException(VLERR_INSUFFICIENT_MEMORY);
    }
    FreeTask();
    m_pTask = new uint8_t[size]();
    m_dwTaskSize = size;
    FAPI_TASK* task = reinterpret_cast<FAPI_TASK*>(m_pTask);
    task->TotalSize = size;
    task->HeaderSize = sizeof(FAPI_TASK);
    task->PhoneNumbersCount = (uint16_t)recipients;
    task->FilesCount = (uint16_t)files;
    task->ResultCode = FAPI_RESULT_NOT_TRIED;
    // Retrieve looks for this value to decide whether a task has a job file it can read.
    task->UserID = 1;
    // The entry sizes are stored in the record so that a reader can step through the arrays
    // without assuming its own structure sizes.
    task->PhoneEntrySize = sizeof(PHONEENTRY);
    task->FileEntrySize = sizeof(FILEENTRY);

    CAttachmentItem* first = m_Attachments.IsEmpty() ? nullptr : static_cast<CAttachmentItem*>(m_Attachments.GetHead());
    CCoverPageDoc cover;
    if (m_bCover) {
        // The count passed to the cover covers the attachments only, without the cover page
        // itself.
        m_CoverData.SetPageCount(m_wPageTotal);
        if (statusDialog) {
            CString s;
            s.Format(TransText(IDS_STATUS_COVER), 1, recipients);
            statusDialog->ShowStatusText(IDC_SEND_STATUS_TEXT, s);
        }
        if (statusDialog)
            cover.SetJobWnd(statusDialog->GetSafeHwnd());
        // The cover takes its formats and resolution from the first attachment; without one its
        // own defaults stay.
        if (first != nullptr) {
            cover.m_wFormats = (WORD)first->GetFormats();
            cover.m_wResolution = (WORD)first->GetResolution();
        }
        // Opens one cover document for the whole task. The loop below adds one page per recipient,
        // and End closes it after the last.
        cover.Begin(m_strCoverPath, m_CoverData, m_bHeader, m_SendTime);
    }
    PHONEENTRY* entry = reinterpret_cast<PHONEENTRY*>(m_pTask + sizeof(FAPI_TASK));
    CRecipientList::EntryPos ep;
    int number = 0;
    while (CPhoneEntryItem* p = m_Recipients.GetNextEntry(ep)) {
        // The buffer has room for exactly this many entries; a longer list must not write past
        // them.
        if (number >= recipients)
            break;
        ++number;
        CopyFixed(entry->FaxNumber, sizeof entry->FaxNumber, p->GetFaxNumber());
        CopyFixed(entry->FirstName, sizeof entry->FirstName, p->GetFirstName());
        CopyFixed(entry->LastName, sizeof entry->LastName, p->GetLastName());
        // Only pollByRecipient looks at the person's own setting. pollNone clears the mark for
        // everyone, and the remaining modes set it for everyone.
        switch (m_nPollingMode) {
        case pollByRecipient: entry->Poll = p->GetPolling() ? 1 : 0; break;
        case pollNone: entry->Poll = 0; break;
        default: entry->Poll = 1; break;
        }
        CopyFixed(entry->PollPassword, sizeof entry->PollPassword, p->GetPollingPassword());
        // Bit 1 stands for the use of the polling password, 2 for long distance and 4 for dialing
        // as typed; a password together with dialing as typed gives 5.
        entry->Flags = (uint16_t)((p->GetUsePollingPasswordFlag() ? 1 : 0) | (m_bLongDistance ? 2 : 0) |
                                  (m_bDialAsTyped ? 4 : 0));
        if (m_bCover) {
            if (statusDialog) {
                CString s;
                s.Format(TransText(IDS_STATUS_COVER), number, recipients);
                statusDialog->ShowStatusText(IDC_SEND_STATUS_TEXT, s);
            }
            // Each recipient gets a copy, so that names filled in here do not end up in the user's
            // own cover data.
            CCoverSheetData page;
            page.CopyFrom(&m_CoverData);
            // A name the user typed on the cover stands when the task is built for the whole list.
            // In a task built for one recipient out of several, that person's name and company
            // replace it.
            if (single || *page.GetRecipientName() == 0)
                page.SetRecipientName(p->GetName(0));
            if (single || *page.GetRecipientCompany() == 0)
                page.SetRecipientCompany(p->GetCompany());
            page.SetRecipientFaxNumber(p->GetFaxNumber());
            cover.AddPage(number, page);
            CString name;
            // The base name with the recipient's number as extension, so the second page of
            // CV000000.FAX is CV000000.002. Retrieve reverses this by taking the base name and
            // adding .FAX.
            name.Format("%s.%03d", (const char*)CPathString(m_strCoverPath).GetBaseName(), number);
            CopyFixed(entry->CoverFile, sizeof entry->CoverFile, name);
            p->SetCoversheet(name);
        }
        ++entry;
    }
    if (m_bCover) {
        cover.End();
        CFaxFile::SetUseCount(m_strCoverPath, 0);
    }
    if (manualEntry)
        m_Recipients.Remove(manualEntry);

    if (m_bHeader) {
        int k = 1;
        // The total printed in the headers counts one cover page, since each recipient receives
        // just one.
        const int total = m_wPageTotal + (m_bCover ? 1 : 0);
        pos = m_Attachments.GetHeadPosition();
        while (pos != nullptr) {
            CAttachmentItem* item = m_Attachments.GetItem(pos);
            // An item without pages gets no header document, and its HeaderFile field stays empty.
            if (item->GetPageCount() < 1)
                continue;
            item->m_strHeaderPath = UtilMakeUniqueName(SendWorkFolder(), "PG000000", "FAX");
            if (item->m_strHeaderPath.IsEmpty())
                ThrowErrorException(VLERR_ACCESS_DENIED);
            CFaxHeaderDoc header;
            header.m_wFormats = (WORD)item->GetFormats();
            header.m_wResolution = (WORD)item->GetResolution();
            if (statusDialog)
                header.SetJobWnd(statusDialog->GetSafeHwnd());
            header.Begin(item->m_strHeaderPath, total, m_SendTime);
            // k is not reset between attachments, so the numbering runs through the whole fax.
            for (int j = 1; j <= item->GetPageCount(); ++j, ++k) {
                if (statusDialog) {
                    CString s;
                    s.Format(TransText(IDS_STATUS_HEADER), k, (int)m_wPageTotal);
                    statusDialog->ShowStatusText(IDC_SEND_STATUS_TEXT, s);
                }
                // With a cover the first attachment page is page 2. Attachments of 2 and 3 pages
                // give k from 1 to 5 and headers for pages 2 to 6 of 6.
                header.AddPage(k + (m_bCover ? 1 : 0));
            }
            header.End();
            // RemoveMadeDocuments deletes a header document whose count is still zero.
            CFaxFile::SetUseCount(item->m_strHeaderPath, 0);
        }
    }
    FILEENTRY* file = reinterpret_cast<FILEENTRY*>(m_pTask + sizeof(FAPI_TASK) + sizeof(PHONEENTRY) * recipients);
    pos = m_Attachments.GetHeadPosition();
    while (pos != nullptr) {
        CAttachmentItem* item = m_Attachments.GetItem(pos);
        // The document is stored with its full path, but its header document by file name alone.
        CopyFixed(file->Path, sizeof file->Path, item->GetPath());
        if (!item->m_strHeaderPath.IsEmpty())
            CopyFixed(file->HeaderFile, sizeof file->HeaderFile, CPathString(item->m_strHeaderPath).GetFileName());
        ++file;
    }
    return 1;
}

// Needs the record that BuildTask or ReadTaskRecord left in m_pTask. The job file is written first
// because the task names it, and the old task is deleted last, so a refused submission leaves the
// old one queued. Returns the engine's result and frees the record.
int CFaxTransaction::WriteAndSubmit()
{
    // The path is stored before anything is written, so that the handlers in Submit can delete the
    // file if a later step throws.
    m_strJobPath = NewJobFileName();
    if (m_strJobPath.IsEmpty() || !WriteJobFile(m_strJobPath))
        ThrowErrorException(VLERR_FILE);
    FAPI_TASK* task = reinterpret_cast<FAPI_TASK*>(m_pTask);
    // Poll-only wins over manual dialing when both are set.
    task->EventType = m_nPollingMode == pollOnly ? FAPI_EVENT_POLL_ONLY
                      : m_bManualDial ? FAPI_EVENT_SEND_MANUAL_DIAL : FAPI_EVENT_SEND;
    task->SendTime = FapiMakeTime((unsigned)m_SendTime.GetHour(), (unsigned)m_SendTime.GetMinute());
    task->SendDate = m_SendTime.GetYear() < 1980 ? 0
                     : FapiMakeDate((unsigned)m_SendTime.GetYear(), (unsigned)m_SendTime.GetMonth(),
                                    (unsigned)m_SendTime.GetDay());
    // The first entry loses its number, even if one was copied into it while the record was built.
    if (m_bManualDial && task->PhoneNumbersCount > 0)
        reinterpret_cast<PHONEENTRY*>(m_pTask + sizeof(FAPI_TASK))->FaxNumber[0] = 0;
    // A resubmitted task starts afresh: it has not been tried yet.
    task->Status = m_bHold ? FAPI_TASK_ON_HOLD : FAPI_TASK_READY;
    task->ResultCode = FAPI_RESULT_NOT_TRIED;
    task->AttemptsCount = 0;
    // Counts the cover as one page, so 3 pages and a cover give 4. The top bit has to stay clear
    // because TimeFromTask takes a year off when it is set.
    task->PageTotalAndLock = (uint16_t)((m_wPageTotal + (m_bCover ? 1 : 0)) & 0x7FFF);
    // Only the file name is stored; Retrieve puts the work folder in front of it again.
    CopyFixed(task->UserFile, sizeof task->UserFile, CPathString(m_strJobPath).GetFileName());
    int result = FapiSubmitTask(task);
    if (result < 0)
        ThrowErrorException(VLERR_ENGINE_TASK);   // refused: nothing was queued
    if (m_nTaskHandle >= 0) {
        // The old task and its job file go once the new one is queued; the file stays while
        // the old task does, or while another task names it.
        const int deleted = FapiDeleteTask(m_nTaskHandle) >= 0;
        if (deleted && !m_strRetrievedJobPath.IsEmpty() && m_strRetrievedJobPath.CompareNoCase(m_strJobPath) != 0 &&
            !JobFileNamedByATask(m_strRetrievedJobPath))
            DeleteFileA(m_strRetrievedJobPath);
        m_strRetrievedJobPath.Empty();
        // Without this reset the next recipient's task in the same Submit would try to delete the
        // old task once more.
        m_nTaskHandle = -1;
    }
    // The task is already queued at this point, so a missing program brings a warning and not a
    // failure.
    if (!LoadLineSteward(NULL, NULL))
        MessageBoxA(NULL, TransText(IDS_STEWARD_MISSING), TransText(IDS_STEWARD_CAPTION), MB_ICONWARNING | MB_OK);
    FreeTask();
    return result;
}

// Cleans up after a failed Submit. It goes by the paths still held in the members, so Submit must
// empty those of a task once that task is queued.
void CFaxTransaction::RemoveMadeDocuments()
{
    if (!m_strJobPath.IsEmpty())
        DeleteFileA(m_strJobPath);
    m_strJobPath.Empty();
    // A cover path that came from a retrieved task was not made here, and that document stays.
    if (m_bCoverCreated && !m_strCoverPath.IsEmpty())
        CFaxFile::Remove(m_strCoverPath);
    m_bCoverCreated = 0;
    POSITION pos = m_Attachments.GetHeadPosition();
    while (pos != nullptr) {
        CAttachmentItem* item = m_Attachments.GetItem(pos);
        if (!item->m_strHeaderPath.IsEmpty()) {
            CFaxFile header;
            if (header.Open(item->m_strHeaderPath, 0)) {
                // The count is read and the file closed before the removal, as an open file could
                // not be deleted reliably.
                int unused = header.GetUseCount() == 0;
                header.Close();
                if (unused)
                    CFaxFile::Remove(item->m_strHeaderPath);
            } else {
                // A file that does not open as a fax document has no count to ask for, so it is
                // deleted directly.
                DeleteFileA(item->m_strHeaderPath);
            }
            item->m_strHeaderPath.Empty();
        }
    }
}

// An unmodified retrieved task is queued again from its old record. Otherwise a record is built,
// once for a single recipient or none, and once per recipient for a longer list. Each failure is
// passed on as an exception after the cleanup, and RunSubmission turns it into a message.
int CFaxTransaction::Submit(CWnd* parent)
{
    // After Retrieve this still names the old task's job file, and the handlers below delete
    // whatever it names. The old path lives on in m_strRetrievedJobPath.
    m_strJobPath.Empty();
    // Prompt may call again after a failed attachment, so each attempt starts with a clear flag.
    m_bAttachmentFailed = 0;
    if (!IsModified() && m_nTaskHandle >= 0) {
        // The engine's record is reused as it is, so nothing is converted or printed on this path.
        ReadTaskRecord(m_nTaskHandle);
        if (m_bManualDial && MessageBoxA(parent ? parent->GetSafeHwnd() : NULL, TransText(IDS_MANUAL_DIAL_TEXT),
                                         TransText(IDS_MANUAL_DIAL_CAPTION), MB_ICONWARNING | MB_OKCANCEL) != IDOK)
            ThrowErrorException(0);
        try {
            CSubmissionHold hold(parent);
            return WriteAndSubmit();
        } catch (CException*) {
            // Only the new job file goes. The cover and attachments belong to the old task, which
            // is still in the queue.
            if (!m_strJobPath.IsEmpty())
                DeleteFileA(m_strJobPath);
            throw;
        }
    }
    // Counts the tasks queued by this call. If the second of two recipients fails it is 1, and the
    // handler leaves the conversions alone because the first task uses those files.
    int queued = 0;
    try {
        CSubmissionHold hold(parent);
        CBuildStatus& status = hold.status;
        int result = 0;
        if (m_Recipients.CountEntries() > 1) {
            CRecipientList saved;
            // m_Recipients is cut down to one entry per task below, so the full list is kept here.
            // The collected pointers refer to this copy, which has to stay unchanged while the
            // loop runs.
            saved.CopyFrom(m_Recipients);
            std::vector<std::pair<uint32_t, CPhoneEntryItem*>> collected;
            CRecipientList::EntryPos ep;
            while (CPhoneEntryItem* p = saved.GetNextEntry(ep))
                collected.insert(collected.begin(), {EntryKey(ep.key, p), p});
            try {
                for (const auto& c : collected) {
                    if (m_Queued.count(c.first))
                        continue;   // queued by an earlier attempt of this transaction
                    m_Recipients.RemoveAll();
                    m_Recipients.Add(c.second, nullptr);
                    BuildTask(status.Dialog(), 1);
                    result = WriteAndSubmit();
                    // Recorded only after the task is queued, so a recipient whose submission
                    // failed is tried again on the next attempt.
                    m_Queued.insert(c.first);
                    ++queued;
                    // That job file is the queued task's now: a later recipient's failure
                    // leaves it.
                    m_strJobPath.Empty();
                    // Each task has its own cover document and header documents.
                    m_bCoverCreated = 0;
                    m_strCoverPath.Empty();
                    POSITION pos = m_Attachments.GetHeadPosition();
                    while (pos != nullptr)
                        m_Attachments.GetItem(pos)->m_strHeaderPath.Empty();
                }
            } catch (CException*) {
                // Puts the full list back, so that the dialog Prompt may show again has all
                // recipients in it.
                m_Recipients.RemoveAll();
                m_Recipients.CopyFrom(saved);
                throw;
            }
            m_Recipients.RemoveAll();
            m_Recipients.CopyFrom(saved);
            // The value of the last task queued in this call, which belongs to an entry near the
            // front of the list because of the reversed order.
            return result;
        }
        BuildTask(status.Dialog(), 0);
        // Asked after the build but before anything is queued. A cancel throws 0, so the handler
        // below removes the documents without a message.
        if (m_bManualDial && MessageBoxA(parent ? parent->GetSafeHwnd() : NULL, TransText(IDS_MANUAL_DIAL_TEXT),
                                         TransText(IDS_MANUAL_DIAL_CAPTION), MB_ICONWARNING | MB_OKCANCEL) != IDOK)
            ThrowErrorException(0);
        return WriteAndSubmit();
    } catch (CException*) {
        FreeTask();
        RemoveMadeDocuments();
        // Converted attachments go only while no task was queued with them: the items are
        // then as the user attached them.
        if (queued == 0) {
            POSITION pos = m_Attachments.GetHeadPosition();
            while (pos != nullptr)
                m_Attachments.GetItem(pos)->UndoConversion();
        }
        throw;
    }
}

// ---------------------------------------------------------------- retrieval

int CFaxTransaction::Retrieve(int handle)
{
    // The record's header is read first, because it tells whether a job file exists. A job file
    // gives back the editable fax; without one the attachments and recipients are pieced together
    // from the full record.
    FAPI_TASK header = {};
    int readHeader;
    try {
        // The lock is held for this one read only and is released at the end of the block.
        CQueueLock lock;
        readHeader = FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &header, sizeof header) >= 0;
    } catch (CException* e) {
        e->Delete();   // the program ends
        return 0;
    }
    if (readHeader && header.UserID == 1) {
        CString name = FixedText(header.UserFile, sizeof header.UserFile);
        m_SendTime = TimeFromTask(header);
        m_bHold = header.Status == FAPI_TASK_ON_HOLD;
        CString path = SendWorkFolder() + name;
        if (!name.IsEmpty() && ReadJobFile(path)) {
            // Both paths name the same file. Submit clears the first, while WriteAndSubmit uses
            // the second to delete the old file once the new task is queued.
            m_strJobPath = path;
            m_strRetrievedJobPath = path;
            m_bModified = 0;
            m_nTaskHandle = handle;
            return 1;
        }
        // A job file that is there but damaged is refused, so that nothing of it is sent
        // again; only a task whose job file is gone is rebuilt from its record.
        if (!name.IsEmpty() && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            return 0;
    }
    try {
        ReadTaskRecord(handle);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    const FAPI_TASK* task = reinterpret_cast<const FAPI_TASK*>(m_pTask);
    m_SendTime = TimeFromTask(*task);
    // A task without files can only consist of a cover. It is marked as modified, so Submit
    // rebuilds it instead of resending its record.
    if (task->FilesCount == 0) {
        m_bCover = m_bCoverOnly = m_bModified = 1;
    }
    // The steps come from the record itself; a size of zero means the structures known here.
    const uint32_t phoneSize = task->PhoneEntrySize ? task->PhoneEntrySize : sizeof(PHONEENTRY);
    const uint32_t fileSize = task->FileEntrySize ? task->FileEntrySize : sizeof(FILEENTRY);
    const uint32_t filesAt = task->HeaderSize + phoneSize * task->PhoneNumbersCount;
    for (unsigned i = 0; i < task->FilesCount; ++i) {
        uint32_t at = filesAt + fileSize * i;
        // An entry that reaches past the end of the record ends the list, and the attachments read
        // so far are kept.
        if (at + 272 > m_dwTaskSize)
            break;
        const FILEENTRY* f = reinterpret_cast<const FILEENTRY*>(m_pTask + at);
        CString path = FixedText(f->Path, sizeof f->Path);
        // A bare file name refers to the work folder. A backslash, slash or colon marks a path
        // that is used as it stands.
        if (path.Find('\\') < 0 && path.Find('/') < 0 && path.Find(':') < 0)
            path = SendWorkFolder() + path;
        m_Attachments.Append(new CAttachmentItem(path));
        if (!Trimmed(FixedText(f->HeaderFile, sizeof f->HeaderFile)).IsEmpty())
            m_bHeader = 1;
    }
    m_Attachments.SetModified(0);
    for (unsigned i = 0; i < task->PhoneNumbersCount; ++i) {
        uint32_t at = task->HeaderSize + phoneSize * i;
        if (at + 100 > m_dwTaskSize)
            break;
        const PHONEENTRY* e = reinterpret_cast<const PHONEENTRY*>(m_pTask + at);
        CPhoneEntryItem p;
        p.SetFirstName(FixedText(e->FirstName, sizeof e->FirstName));
        p.SetLastName(FixedText(e->LastName, sizeof e->LastName));
        p.SetFaxNumber(FixedText(e->FaxNumber, sizeof e->FaxNumber));
        CString coverFile = Trimmed(FixedText(e->CoverFile, sizeof e->CoverFile));
        p.SetCoversheet(coverFile);
        p.SetPolling(e->Poll != 0);
        // The password and the flags are read only when an entry is at least 120 bytes long and
        // lies wholly inside the record.
        if (phoneSize > 119 && at + 120 <= m_dwTaskSize) {
            p.SetPollingPassword(FixedText(e->PollPassword, sizeof e->PollPassword));
            p.SetUsePollingPasswordFlag(e->Flags & 1);
        }
        m_Recipients.Add(&p, nullptr);
        // CV000000.002 leads back to CV000000.FAX. The recipients of a task share one cover
        // document, so it does not matter which entry sets the path last.
        if (!coverFile.IsEmpty()) {
            m_bCover = 1;
            m_strCoverPath = SendWorkFolder() + CPathString(coverFile).GetBaseName() + ".FAX";
        }
    }
    m_Recipients.SetModified(0);
    if (m_bCover) {
        // The editable cover data is looked for under the same base name in the data folder. If it
        // cannot be loaded the data is cleared, so that the default cover from the constructor is
        // not taken for this task's.
        CString cvr = FolderOf(GetConfigString(CFGSTR_DATA_DIR, 0)) + CPathString(m_strCoverPath).GetBaseName() + ".CVR";
        if (!m_CoverData.Load(cvr)) {
            m_CoverData.Clear();
        }
    }
    // The mark of each recipient was read above, so polling by recipient reproduces the others
    // whatever mode the task was made with.
    m_nPollingMode = task->EventType == FAPI_EVENT_POLL_ONLY ? pollOnly : pollByRecipient;
    m_bManualDial = m_Recipients.CountEntries() == 0;
    m_bHold = task->Status == FAPI_TASK_ON_HOLD;
    m_nTaskHandle = handle;
    return 1;
}

// ---------------------------------------------------------------- exports

void TransSetSendDialog(TRANS_SEND_DIALOG dialog)
{
    g_sendDialog = dialog;
}

// Exceptions stop here and become null, so that none crosses the exported interface. The caller
// owns the object and ends it with TransDelete or TransSubmitTask.
PFAXTRANSACTION TransCreate()
{
    UTIL_MANAGE_STATE();
    try {
        return new CFaxTransaction;
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    } catch (std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// Completes the handshake the transaction answers, if any: the conversion that waits for
// this print job goes on.
void ReleaseHandshake(PFAXTRANSACTION transaction)
{
    // The handle is cleared after the answer, so the waiting side is answered once even though
    // both TransSubmitTask and TransDelete call this. It must run before the delete, because the
    // output path comes from the transaction.
    if (transaction != nullptr && transaction->m_hPrintToFile != NULL) {
        UtilReleasePrintToFile(transaction->m_hPrintToFile, transaction->GetOutputPath());
        transaction->m_hPrintToFile = NULL;
    }
}

// The submission of TransSubmitTask, without freeing the transaction.
int RunSubmission(PFAXTRANSACTION transaction, HWND window)
{
    if (!EnterUtilityDll(window))
        return TRANS_SUBMIT_FAILED;
    if (window == NULL)
        window = GetActiveWindow();
    HCURSOR cursor = SetCursor(LoadCursor(NULL, IDC_WAIT));
    // The current directory is saved here and put back at the end, so the calling program finds it
    // unchanged whatever the submission did.
    char directory[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof directory, directory);
    int result;
    {
        // The inner block makes the surrogate window go away before ExitUtilityDll is called.
        CSurrogateOwner surrogate(window);
        HWND owner = surrogate.Owner(window);
        CWnd* parent = owner ? CWnd::FromHandle(owner) : nullptr;
        try {
            result = transaction->Submit(parent);
        } catch (CException* e) {
            // 0 means that the user has been told or has cancelled. The result is a failure all
            // the same, but no box appears.
            int error = ErrorOf(e);
            if (error != 0) {
                CString text = TransText(IDS_CANNOT_SCHEDULE) + "\n" + CErrorException::GetErrorString((unsigned)error);
                MessageBoxA(owner, text, TransText(IDS_UTIL_ERROR_CAPTION), MB_ICONWARNING | MB_OK);
            }
            result = TRANS_SUBMIT_FAILED;
        }
    }
    SetCursor(cursor);
    SetCurrentDirectoryA(directory);
    ExitUtilityDll();
    return result;
}

}  // namespace

// Returns null so that a caller can clear its own pointer in the same statement. A null
// transaction is accepted.
PFAXTRANSACTION TransDelete(PFAXTRANSACTION transaction)
{
    UTIL_MANAGE_STATE();
    ReleaseHandshake(transaction);
    delete transaction;
    return nullptr;
}

// Takes over the transaction and frees it on success and on failure alike, so the caller must not
// use the pointer afterwards. A file-only transaction queues nothing and returns 0.
int TransSubmitTask(PFAXTRANSACTION transaction, HWND window)
{
    UTIL_MANAGE_STATE();
    ReleaseHandshake(transaction);
    if (transaction == nullptr)
        return TRANS_SUBMIT_FAILED;
    if (transaction->m_bFileOnly) {
        FaxUpdateStatus(0);
        delete transaction;
        return 0;
    }
    const int result = RunSubmission(transaction, window);
    delete transaction;
    return result;
}

// The caller owns the result. Null means that the task could not be read or that its job file was
// refused.
PFAXTRANSACTION TransRetrieveTask(int handle)
{
    UTIL_MANAGE_STATE();
    PFAXTRANSACTION t = TransCreate();
    if (t == nullptr)
        return nullptr;
    if (!t->Retrieve(handle)) {
        delete t;
        return nullptr;
    }
    return t;
}

namespace {

// Looks for a colon followed by a slash or backslash, from the second character on. "C:\out.fax"
// is a path to save to, while "LPT1:" and "FILE:" are not.
bool IsSavePath(const char* port)
{
    if (port == nullptr || *port == 0)
        return false;
    for (const char* p = port + 1; *p; ++p)
        if (p[0] == ':' && (p[1] == '\\' || p[1] == '/'))
            return true;
    return false;
}

// A transaction is returned when the caller still has a document to print into its output path.
// After the dialog, null means that the fax was cancelled or already submitted and the transaction
// is deleted, including one the caller passed in.
PFAXTRANSACTION Prompt(PFAXTRANSACTION given, HWND window, const char* title, const char* port,
                       int resolution, bool memo)
{
    if (!EnterUtilityDll(window))
        return nullptr;
    char directory[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof directory, directory);
    PFAXTRANSACTION t = given ? given : TransCreate();
    PFAXTRANSACTION result = nullptr;
    if (t != nullptr) {
        // A memo has no printed document, so it does not look for a waiting print-to-file window.
        HWND handshake = memo ? NULL : UtilFindPrintToFileWindow();
        CString target = UtilTakePrintToFile(handshake);
        if (IsSavePath(port)) {
            t->SetOutputPath(port);
            t->m_bFileOnly = 1;
            result = t;
        } else if (handshake != NULL && !target.IsEmpty()) {
            t->SetOutputPath(target);
            t->m_bFileOnly = 1;
            // Kept until TransSubmitTask or TransDelete, when the document has been printed and
            // the waiting side can be answered.
            t->m_hPrintToFile = handshake;
            result = t;
        } else {
            if (title != nullptr)
                t->AddPrintedDocument(title, resolution);
            // Must come before the first GetOutputPath below, which chooses its folder by this
            // flag. The comparison ignores case.
            t->m_bFileOnly = port != nullptr && _strnicmp(port, "FILE", 4) == 0;
            HWND parent = window ? window : GetActiveWindow();
            int wizard = memo ? 0 : t->m_bUseWizard;
            // An attachment that could not be converted brings the dialog back, with the
            // fax as the user left it, once the failure was told.
            for (;;) {
                int sent = 0;
                if (g_sendDialog != nullptr) {
                    // The dialogs' surrogate owner lives as long as they do.
                    CSurrogateOwner surrogate(parent);
                    sent = g_sendDialog(t, surrogate.Owner(parent), wizard, 0);
                }
                if (!sent) {
                    delete t;   // cancelled, or no dialog to ask with
                    break;
                }
                // A path exists when there is a printed document. Its pages are not there yet, so
                // the submission is left to the caller.
                if (!t->GetOutputPath().IsEmpty()) {
                    result = t;
                    break;
                }
                if (t->m_bFileOnly) {
                    // TransSubmitTask deletes the transaction, so it must not be touched after
                    // this call.
                    TransSubmitTask(t, parent);
                    break;
                }
                const int submitted = RunSubmission(t, parent);
                // Only a failed attachment keeps the transaction alive and goes round again.
                // Success and all other failures end here.
                if (submitted != TRANS_SUBMIT_FAILED || !t->m_bAttachmentFailed) {
                    delete t;
                    break;
                }
            }
        }
    }
    SetCurrentDirectoryA(directory);
    ExitUtilityDll();
    return result;
}

}  // namespace

PFAXTRANSACTION TransSendPrompt(PFAXTRANSACTION transaction, HWND window, const char* title,
                                const char* port, int resolution)
{
    UTIL_MANAGE_STATE();
    return Prompt(transaction, window, title, port, resolution, false);
}

PFAXTRANSACTION TransMemoPrompt(PFAXTRANSACTION transaction, HWND window, const char* title,
                                const char* port, int resolution)
{
    UTIL_MANAGE_STATE();
    return Prompt(transaction, window, title, port, resolution, true);
}

// The transaction stays the caller's in either case; null only says that nothing was accepted.
PFAXTRANSACTION TransEditPrompt(PFAXTRANSACTION transaction, HWND window)
{
    UTIL_MANAGE_STATE();
    if (transaction == nullptr || !EnterUtilityDll(window))
        return nullptr;
    int ok = g_sendDialog != nullptr && g_sendDialog(transaction, window ? window : GetActiveWindow(), 0, 1);
    ExitUtilityDll();
    // An accepted edit makes Submit rebuild the record instead of sending the old one again.
    if (ok)
        transaction->m_bModified = 1;
    return ok ? transaction : nullptr;
}

// Overrides for this transaction the setting the constructor read from the configuration. The
// transaction must not be null.
int EnableFaxWizard(PFAXTRANSACTION transaction, int on)
{
    transaction->m_bUseWizard = on ? 1 : 0;
    return 1;
}

// Returns the full length of the path even when the buffer took less, so a caller can notice the
// cut: with size 5 and a path of 20 characters the buffer gets 4 and a zero, and the result is 20.
// A null buffer just asks for the length.
short TransJobFileName(PFAXTRANSACTION transaction, char* buffer, unsigned short size)
{
    UTIL_MANAGE_STATE();
    if (transaction == nullptr)
        return 0;
    const CString& path = transaction->GetOutputPath();
    if (buffer != nullptr && size > 0) {
        unsigned n = (unsigned)path.GetLength() < (unsigned)size - 1 ? (unsigned)path.GetLength() : (unsigned)size - 1;
        memcpy(buffer, (const char*)path, n);
        buffer[n] = 0;
    }
    return (short)path.GetLength();
}

int TransJobFileOnly(PFAXTRANSACTION transaction)
{
    return transaction ? transaction->m_bFileOnly : 0;
}

// The three numbers are accepted but have no effect. The file is not converted until BuildTask
// runs.
int TransAttachFile(PFAXTRANSACTION transaction, const char* path, DWORD, DWORD, DWORD)
{
    UTIL_MANAGE_STATE();
    if (transaction == nullptr || path == nullptr)
        return 0;
    try {
        transaction->m_Attachments.Append(new CAttachmentItem(path));
        return 1;
    } catch (CException* e) {
        e->Delete();
        return 0;
    } catch (std::bad_alloc&) {
        return 0;
    }
}

int TransAttachList(PFAXTRANSACTION transaction, PFAXTRANSACTION other)
{
    if (transaction == nullptr || other == nullptr)
        return 0;
    POSITION pos = other->m_Attachments.GetHeadPosition();
    // The items themselves are added and not copies, so both transactions refer to the same
    // objects. This is why BuildTask lowers a use count before it deletes one.
    while (pos != nullptr)
        transaction->m_Attachments.Append(other->m_Attachments.GetItem(pos), 1);
    return transaction->m_Attachments.GetCount();
}

int TransCopyRecipientList(PFAXTRANSACTION transaction, PFAXTRANSACTION other)
{
    if (transaction == nullptr || other == nullptr)
        return 0;
    transaction->m_Recipients.CopyFrom(other->m_Recipients);
    return 1;
}

// Takes over the cover data and whether a cover is sent; the cover-only option is left as it was.
int TransCopyCoverSheet(PFAXTRANSACTION transaction, PFAXTRANSACTION other)
{
    if (transaction == nullptr || other == nullptr)
        return 0;
    transaction->m_CoverData.CopyFrom(&other->m_CoverData);
    transaction->m_bCover = other->m_bCover;
    return 1;
}

// The entry gets a number and no name, so a cover page made for it has no name to fill in from
// here.
int TransAddRecipient(PFAXTRANSACTION transaction, const char* faxNumber)
{
    UTIL_MANAGE_STATE();
    if (transaction == nullptr)
        return 0;
    CPhoneEntryItem p;
    p.SetFaxNumber(faxNumber);
    return transaction->m_Recipients.Add(&p, nullptr) != nullptr;
}

// Id 1 is the cover, 2 is cover only and 3 is the header line. Any nonzero value is stored as 1,
// and an unknown id changes nothing and returns 0.
int TransSetOption(PFAXTRANSACTION transaction, unsigned short id, unsigned short value)
{
    if (transaction == nullptr)
        return 0;
    switch (id) {
    case 1: transaction->m_bCover = value != 0; return 1;
    case 2: transaction->m_bCoverOnly = value != 0; return 1;
    case 3: transaction->m_bHeader = value != 0; return 1;
    default: return 0;
    }
}

// Uses the same ids as TransSetOption. A result of 0 can mean off, an unknown id or a null
// transaction.
short TransGetOption(PFAXTRANSACTION transaction, unsigned short id)
{
    if (transaction == nullptr)
        return 0;
    switch (id) {
    case 1: return (short)transaction->m_bCover;
    case 2: return (short)transaction->m_bCoverOnly;
    case 3: return (short)transaction->m_bHeader;
    default: return 0;
    }
}

int TransSetString(PFAXTRANSACTION transaction, unsigned short id, const char* text)
{
    UTIL_MANAGE_STATE();
    if (transaction == nullptr)
        return 0;
    CCoverSheetData& d = transaction->m_CoverData;
    switch (id) {
    case 100: {
        // Loaded aside first, so that a cover file that cannot be read leaves the current data
        // untouched.
        CCoverSheetData scratch;
        if (text == nullptr || !scratch.Load(text))
            return 0;
        d.CopyFrom(&scratch);
        return 1;
    }
    case 101: d.SetMemo(text); return 1;
    case 102: d.SetLogoPath(text); return 1;
    case 103: d.SetSender(text); return 1;
    case 104: d.SetSubject(text); return 1;
    case 105: d.SetCallbackNumber(text); return 1;
    default: return 0;
    }
}

// Only the cover file path and the memo can be read back; other ids give an empty string.
CGlobalString TransGetString(PFAXTRANSACTION transaction, unsigned short id)
{
    if (transaction == nullptr)
        return CGlobalString();
    if (id == 100)
        return CGlobalString(transaction->m_CoverData.GetCoverFilePath());
    if (id == 101)
        return CGlobalString(transaction->m_CoverData.GetMemo());
    return CGlobalString();
}

// Lists the attachments one per call, with *index counting from 1. The caller raises it itself;
// this function sets it to 0 with the last item. With two attachments, index 1 returns the first
// and stays 1, and index 2 returns the second and becomes 0. The transaction must not be null, and
// coverName needs room for the whole name.
CGlobalString TransGetFilePaths(PFAXTRANSACTION transaction, int* index, char* coverName)
{
    CGlobalString result;
    if (coverName != nullptr) {
        coverName[0] = 0;
        if (!transaction->m_strCoverPath.IsEmpty()) {
            CString name = CPathString(transaction->m_strCoverPath).GetBaseName() + ".FAX";
            strcpy(coverName, name);
        }
    }
    if (index == nullptr || *index <= 0)
        return result;
    POSITION pos = transaction->m_Attachments.FindIndex(*index - 1);
    // An index beyond the end also becomes 0, with an empty result, so a caller's loop ends when
    // there are no attachments.
    if (pos == nullptr) {
        *index = 0;
        return result;
    }
    CAttachmentItem* item = static_cast<CAttachmentItem*>(transaction->m_Attachments.GetAt(pos));
    result = (const char*)item->GetPath();
    if (pos == transaction->m_Attachments.GetTailPosition())
        *index = 0;
    return result;
}
