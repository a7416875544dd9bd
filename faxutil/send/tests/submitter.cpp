// Submits one fax from a process of its own, as a send dialog's process does once the user
// pressed Send: a cover page for one recipient, rendered through the fax printer. The
// submission starts when the named event is set, so that a test can start several at the
// same moment.
//
//   vlsend_submitter FAX-NUMBER START-EVENT
//
// Exit code 0 when a task was queued, 1 when the submission failed, 2 for a bad command line.
#include <windows.h>

#include <stdlib.h>

#include "transact.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    PFAXTRANSACTION t = TransCreate();
    if (t == nullptr || !TransAddRecipient(t, argv[1]))
        return 2;
    TransSetOption(t, 1, 1);   // cover page
    TransSetString(t, 103, "Ufficio prove");
    TransSetString(t, 104, argv[1]);
    TransSetString(t, 101, "Due invii nello stesso momento");
    HANDLE start = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (start == NULL)
        return 2;
    WaitForSingleObject(start, 60000);
    CloseHandle(start);
    return TransSubmitTask(t, NULL) >= 0 ? 0 : 1;
}
