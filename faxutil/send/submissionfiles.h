// The engine's scheduled queue as submissions read it, and the files submissions make in the
// work folder: the names queued tasks hold, new job file names, and the clean-up of what a
// submission that was ended part-way left.
#pragma once

#include <afxwin.h>
#include <stddef.h>
#include <stdint.h>

#include <set>
#include <string>

#include <vlfapi32.h>

// The engine's scheduled-queue lock, tried every 100 ms until it is had, always released.
// While another program holds it the wait keeps this thread's windows painted and the job
// window's Cancel working; a cancel there, or the program asked to end, ends the wait with a
// cancel (error 0: the caller's submission ends silently). Count: the number of tasks the
// queue held when the lock was had.
class CQueueLock
{
public:
    explicit CQueueLock(HWND jobWnd = QueueJobWindow());
    ~CQueueLock();
    uint32_t Count() const { return m_count; }

    CQueueLock(const CQueueLock&) = delete;
    CQueueLock& operator=(const CQueueLock&) = delete;

    // The job window of the submission on this thread (its status window), which the queue's
    // waits use while it is set; null outside a submission.
    static HWND QueueJobWindow();
    class CJobWindow
    {
    public:
        explicit CJobWindow(HWND wnd);
        ~CJobWindow();
        CJobWindow(const CJobWindow&) = delete;
        CJobWindow& operator=(const CJobWindow&) = delete;

    private:
        HWND m_previous;
    };

private:
    uint32_t m_count = 0;
    bool m_held = false;
};

// The work folder, with its closing backslash (empty when none is set).
CString SendWorkFolder();
// A folder path with its closing backslash.
CString FolderOf(const char* folder);
// A fixed text field of a task record, up to its first zero.
CString FixedText(const char* field, size_t size);
CString Trimmed(CString s);

// The job file names (upper case) that the tasks of the engine's queue name; false when the
// queue could not be read whole.
bool QueuedJobNames(std::set<std::string>& names);
// Whether a task of the queue names this job file; a queue that cannot be read counts as
// naming it, so that nothing a task may need is deleted.
bool JobFileNamedByATask(const CString& path);
// Whether a work-folder file name is of the form a submission gives its own files
// (QX000003.SCH, CV000012.FAX, PG000007.FAX).
bool IsSubmissionFileName(const char* name);
// Makes a new empty file under this name, so that no other process takes the name: made, the
// name is taken already (try another), or the folder refuses any name.
enum NewFileResult { newFileMade, newFileTaken, newFileRefused };
NewFileResult MakeNewFile(const CString& path);

// Removes what submissions that were ended part-way left in the work folder (see the .cpp).
void RemoveSubmissionLeftovers();
