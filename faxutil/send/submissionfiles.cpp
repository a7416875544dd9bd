// The engine's scheduled queue as submissions read it, and the files submissions make in the
// work folder.
#include "submissionfiles.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "afxwait.h"
#include "cextstr.h"
#include "errexc.h"
#include "printjob.h"
#include "transact.h"
#include "utilshell.h"
#include <cfgids.h>
#include <fapirec.h>
#include <vlpcfg.h>

namespace {
thread_local HWND t_queueJobWindow = NULL;
}

HWND CQueueLock::QueueJobWindow()
{
    return t_queueJobWindow;
}

CQueueLock::CJobWindow::CJobWindow(HWND wnd) : m_previous(t_queueJobWindow)
{
    t_queueJobWindow = wnd;
}

CQueueLock::CJobWindow::~CJobWindow()
{
    t_queueJobWindow = m_previous;
}

CQueueLock::CQueueLock(HWND jobWnd)
{
    auto tryLock = [this] {
        return FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &m_count) < 0 ? CPumpingWait::pollAgain : CPumpingWait::pollDone;
    };
    if (tryLock() == CPumpingWait::pollDone) {
        m_held = true;
        return;
    }
    CPumpingWait wait(jobWnd);
    if (jobWnd != NULL)
        wait.SetCancelCheck([jobWnd] { return IsWindow(jobWnd) && SendMessageA(jobWnd, g_nJobStatusIsCancelledMsg, 0, 0) != 0; });
    m_held = wait.WaitUntil(tryLock) == CPumpingWait::done;
    if (!m_held)
        ThrowErrorException(0);   // cancelled, or the program ends
}

CQueueLock::~CQueueLock()
{
    if (m_held)
        FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &m_count);
}

CString FolderOf(const char* folder)
{
    CString dir = folder ? folder : "";
    if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '\\' && dir[dir.GetLength() - 1] != '/')
        dir += '\\';
    return dir;
}

CString SendWorkFolder()
{
    return FolderOf(GetConfigString(CFGSTR_WORK_DIR, 0));
}

CString FixedText(const char* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n] != 0)
        ++n;
    return CString(field, (int)n);
}

CString Trimmed(CString s)
{
    s.TrimLeft();
    s.TrimRight();
    return s;
}

namespace {

// Reads every task record of the engine's queue under the queue lock, handing each to visit
// (with the buffer it was read into, zero beyond the record); false when the queue could not
// be read whole. The count comes back 0 for a queue file that cannot be loaded, so a queue
// counts as read whole only when a read past its end finds no record: an unreadable queue is
// never taken for an empty one.
template <class Visit>
bool ReadQueuedTasks(Visit visit)
{
    const int32_t queue = FAPI_QUEUE_SCHEDULED;
    CQueueLock lock;
    const uint32_t count = lock.Count();
    std::vector<uint8_t> buffer(0x10000);
    bool whole = true;
    for (uint32_t i = 0; i < count; ++i) {
        std::fill(buffer.begin(), buffer.end(), 0);
        if (FapiQueueRead(0, queue, FAPI_BY_INDEX, (int32_t)i, buffer.data(), (uint32_t)buffer.size()) < 0) {
            whole = false;
            break;
        }
        visit(*reinterpret_cast<const FAPI_TASK*>(buffer.data()), buffer);
    }
    if (whole && FapiQueueRead(0, queue, FAPI_BY_INDEX, (int32_t)count, buffer.data(), (uint32_t)buffer.size()) !=
                     FAPI_ERR_NOT_FOUND)
        whole = false;
    return whole;
}

}  // namespace

bool QueuedJobNames(std::set<std::string>& names)
{
    // Every task the queue holds counts, whatever its handle (a damaged or foreign record
    // may carry any).
    return ReadQueuedTasks([&](const FAPI_TASK& task, const std::vector<uint8_t>&) {
        CString name = FixedText(task.UserFile, sizeof task.UserFile);
        name.MakeUpper();
        if (!name.IsEmpty())
            names.insert((const char*)name);
    });
}

bool JobFileNamedByATask(const CString& path)
{
    std::set<std::string> names;
    try {
        if (!QueuedJobNames(names))
            return true;
    } catch (CException* e) {
        e->Delete();   // the wait for the queue was given up: the file may be named
        return true;
    }
    CString name = CPathString(path).GetFileName();
    name.MakeUpper();
    return names.count((const char*)name) != 0;
}

namespace {

// The names (upper case) of the work-folder files that the tasks of the engine's queue name,
// in whatever state: their job files, cover documents, header documents and documents; false
// when the queue could not be read whole (a queue file that cannot be loaded counts as
// unreadable, not as empty).
bool QueuedFileNames(std::set<std::string>& names)
{
    auto add = [&names](CString name) {
        name = Trimmed(name);
        name.MakeUpper();
        if (!name.IsEmpty())
            names.insert((const char*)name);
    };
    return ReadQueuedTasks([&](const FAPI_TASK& header, const std::vector<uint8_t>& buffer) {
        const FAPI_TASK* task = &header;
        add(FixedText(task->UserFile, sizeof task->UserFile));
        const size_t size = std::min<size_t>(task->TotalSize, buffer.size());
        const size_t phoneSize = task->PhoneEntrySize ? task->PhoneEntrySize : sizeof(PHONEENTRY);
        const size_t fileSize = task->FileEntrySize ? task->FileEntrySize : sizeof(FILEENTRY);
        for (size_t n = 0; n < task->PhoneNumbersCount; ++n) {
            const size_t at = task->HeaderSize + phoneSize * n;
            if (phoneSize < offsetof(PHONEENTRY, CoverFile) + sizeof(PHONEENTRY::CoverFile) ||
                at + offsetof(PHONEENTRY, CoverFile) + sizeof(PHONEENTRY::CoverFile) > size)
                break;
            const PHONEENTRY* e = reinterpret_cast<const PHONEENTRY*>(buffer.data() + at);
            const CString cover = Trimmed(FixedText(e->CoverFile, sizeof e->CoverFile));
            if (!cover.IsEmpty())
                add(CPathString(cover).GetBaseName() + ".FAX");
        }
        const size_t filesAt = task->HeaderSize + phoneSize * task->PhoneNumbersCount;
        for (size_t n = 0; n < task->FilesCount; ++n) {
            const size_t at = filesAt + fileSize * n;
            if (at + sizeof(FILEENTRY::Path) > size)
                break;
            const FILEENTRY* f = reinterpret_cast<const FILEENTRY*>(buffer.data() + at);
            add(CPathString(FixedText(f->Path, sizeof f->Path)).GetFileName());
            if (fileSize >= sizeof(FILEENTRY::Path) + sizeof(FILEENTRY::HeaderFile) &&
                at + sizeof(FILEENTRY::Path) + sizeof(FILEENTRY::HeaderFile) <= size)
                add(FixedText(f->HeaderFile, sizeof f->HeaderFile));
        }
    });
}

// Whether a work-folder file name is one a submission makes of this kind: the prefix's
// letters, then digits to eight characters in all, then the extension (CV000012.FAX,
// QX000003.SCH).
bool IsSubmissionName(const char* name, const char* letters, const char* extension)
{
    const size_t n = strlen(letters);
    if (strlen(name) != 8 + 1 + strlen(extension) || _strnicmp(name, letters, n) != 0 || name[8] != '.' ||
        _stricmp(name + 9, extension) != 0)
        return false;
    for (size_t i = n; i < 8; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

// The files a submission makes in the work folder: job files, cover documents, header
// documents. No other file is ever named so (conversion targets step aside, see
// IsSubmissionFileName), so the clean-up below removes only what a submission made.
const struct
{
    const char* letters;
    const char* extension;
} kSubmissionKinds[] = {{"QX", "SCH"}, {"CV", "FAX"}, {"PG", "FAX"}};

}  // namespace

bool IsSubmissionFileName(const char* name)
{
    for (const auto& kind : kSubmissionKinds)
        if (IsSubmissionName(name, kind.letters, kind.extension))
            return true;
    return false;
}

// Removes what submissions that were ended part-way (the process killed) left in the work
// folder: job files, cover documents and header documents (by the name forms only a
// submission gives) that no task of the queue names (the log's finished entries own no files:
// a name is free again once its task is gone, as the outbox has it). The caller holds the fax
// printer's turn, which every submission holds from before it makes its first file until its
// task is queued, so no such file is being made;
// a file another process still has open stays all the same, and nothing goes when a queue
// cannot be read whole.
void RemoveSubmissionLeftovers()
{
    const CString folder = SendWorkFolder();
    if (folder.IsEmpty())
        return;
    std::set<std::string> named;
    if (!QueuedFileNames(named))
        return;
    for (const auto& kind : kSubmissionKinds) {
        std::vector<CString> found;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(folder + kind.letters + "*." + kind.extension, &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
                continue;
            if (!IsSubmissionName(fd.cFileName, kind.letters, kind.extension))
                continue;
            CString name = fd.cFileName;
            name.MakeUpper();
            if (!named.count((const char*)name))
                found.push_back(folder + fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        for (const CString& path : found) {
            HANDLE open = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
            if (open == INVALID_HANDLE_VALUE)
                continue;   // open elsewhere, or gone already
            CloseHandle(open);
            DeleteFileA(path);
        }
    }
}

// A new job file name in the work folder, taken by creating the file empty (so two processes
// never get the same one), and never a name that a queued task still names: a task whose job
// file went missing keeps its name, so no other task can take it over. No name (an empty
// path) while the queue cannot be read whole: which names its tasks hold is not known then.
CString CFaxTransaction::NewJobFileName()
{
    std::set<std::string> named;
    if (!QueuedJobNames(named))
        return CString();
    const CString folder = SendWorkFolder();
    for (DWORD i = 0;; ++i) {
        CString candidate = UtilUniqueCandidate(folder, "QX000000", "SCH", i);
        if (candidate.IsEmpty())
            return candidate;
        CString name = CPathString(candidate).GetFileName();
        name.MakeUpper();
        if (named.count((const char*)name))
            continue;
        const NewFileResult made = MakeNewFile(candidate);
        if (made == newFileMade)
            return candidate;
        if (made == newFileRefused)
            return CString();   // the folder cannot be written: no name will do
    }
}

NewFileResult MakeNewFile(const CString& path)
{
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return newFileMade;
    }
    // Taken already (a file or a folder of that name); any other failure holds for every name.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
        (error == ERROR_ACCESS_DENIED && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES))
        return newFileTaken;
    return newFileRefused;
}
