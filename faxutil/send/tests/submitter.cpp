// Submits one fax from a process of its own, as a send dialog's process does once the user
// pressed Send: a cover page for one recipient, rendered through the fax printer. The
// submission starts when the named event is set, so that a test can start several at the
// same moment.
//
//   vlsend_submitter FAX-NUMBER START-EVENT
//
// Exit code 0 when a task was queued, 1 when the submission failed, 2 for a bad command line.
//
// With --hold it is another program printing onto the printer instead: it starts a print job
// into the output file, sets the ready event, and ends the job once the release event is set.
//
//   vlsend_submitter --hold PRINTER OUTPUT READY-EVENT RELEASE-EVENT
//
// With --convert it converts one attachment outside any submission, as the list editor and
// the mailbox do, once the start event is set, and writes the converted file's path into the
// result file. Exit code 0 when it was converted, 1 when the conversion failed.
//
//   vlsend_submitter --convert FILE RESULT START-EVENT
//
// With --noprint it is a document's program that opens the document and never prints it: it
// reads the file and ends, at once or once the hold event is set.
//
//   vlsend_submitter --noprint FILE [HOLD-EVENT]
//
// With --lockqueue it is another program that holds the engine's scheduled-queue lock: it
// takes the lock, sets the ready event, and lets go once the release event is set.
//
//   vlsend_submitter --lockqueue READY-EVENT RELEASE-EVENT
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>

#include "attach.h"
#include "transact.h"
#include <vlfapi32.h>

namespace {

// Tells the test that what this program holds is held (the event READY), then holds it until
// the test sets the event RELEASE, or for limitMs at the most.
void HoldUntilReleased(const char* ready, const char* release, DWORD limitMs)
{
    HANDLE readyEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE releaseEvent = OpenEventA(SYNCHRONIZE, FALSE, release);
    if (readyEvent) {
        SetEvent(readyEvent);
        CloseHandle(readyEvent);
    }
    if (releaseEvent) {
        WaitForSingleObject(releaseEvent, limitMs);
        CloseHandle(releaseEvent);
    }
}

int Hold(const char* printer, const char* output, const char* ready, const char* release)
{
    HDC dc = CreateDCA("WINSPOOL", printer, NULL, NULL);
    if (dc == NULL)
        return 2;
    DOCINFOA info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = "Altro programma";
    info.lpszOutput = output;
    const int started = StartDocA(dc, &info) > 0 && StartPage(dc) > 0;
    HoldUntilReleased(ready, release, 120000);
    if (started) {
        EndPage(dc);
        EndDoc(dc);
    }
    DeleteDC(dc);
    return started ? 0 : 1;
}

// Tells the test that this program is ready (one count of the semaphore NAME + "Ready"), then
// waits for the start event NAME, so that the test starts every program at one moment.
bool WaitForStart(const char* startEvent)
{
    HANDLE start = OpenEventA(SYNCHRONIZE, FALSE, startEvent);
    if (start == NULL)
        return false;
    HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, (std::string(startEvent) + "Ready").c_str());
    if (ready != NULL) {
        ReleaseSemaphore(ready, 1, NULL);
        CloseHandle(ready);
    }
    WaitForSingleObject(start, 60000);
    CloseHandle(start);
    return true;
}

int Convert(const char* file, const char* result, const char* startEvent)
{
    if (!WaitForStart(startEvent))
        return 2;
    CAttachmentItem item(file);
    try {
        item.Convert(nullptr);
    } catch (CException* e) {
        e->Delete();
        return 1;
    }
    std::ofstream(result, std::ios::binary) << (const char*)item.GetPath();
    return 0;
}

int OpenWithoutPrinting(const char* file, const char* holdEvent)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return 1;
    if (holdEvent != nullptr) {
        HANDLE hold = OpenEventA(SYNCHRONIZE, FALSE, holdEvent);
        if (hold != NULL) {
            WaitForSingleObject(hold, 600000);
            CloseHandle(hold);
        }
    }
    return 0;
}

int HoldQueueLock(const char* ready, const char* release)
{
    uint32_t count = 0;
    if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count) < 0)
        return 1;
    HoldUntilReleased(ready, release, 600000);
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "--lockqueue") == 0)
        return HoldQueueLock(argv[2], argv[3]);
    if (argc >= 3 && strcmp(argv[1], "--noprint") == 0)
        return OpenWithoutPrinting(argv[2], argc >= 4 ? argv[3] : nullptr);
    if (argc >= 6 && strcmp(argv[1], "--hold") == 0)
        return Hold(argv[2], argv[3], argv[4], argv[5]);
    if (argc >= 5 && strcmp(argv[1], "--convert") == 0)
        return Convert(argv[2], argv[3], argv[4]);
    if (argc < 3)
        return 2;
    PFAXTRANSACTION t = TransCreate();
    if (t == nullptr || !TransAddRecipient(t, argv[1]))
        return 2;
    TransSetOption(t, 1, 1);   // cover page
    TransSetString(t, 103, "Ufficio prove");
    TransSetString(t, 104, argv[1]);
    TransSetString(t, 101, "Due invii nello stesso momento");
    if (!WaitForStart(argv[2]))
        return 2;
    return TransSubmitTask(t, NULL) >= 0 ? 0 : 1;
}
