// vlsendfax: the host program behind the main window's "Send a Fax" (configuration string
// 11102). Started with no command line, it asks the fax utility library for a new fax as a
// program that sends one would: the send prompt shows the send-fax dialog (or the send
// wizard, as configured), and a fax the user sends is submitted there.
#include <windows.h>

#include "transact.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // No printed document comes with it: the user adds the cover page and the files.
    PFAXTRANSACTION t = TransSendPrompt(nullptr, NULL, nullptr, nullptr, 1);
    // A transaction handed back was meant for a file only; a host without a document has
    // nothing to put in it.
    if (t != nullptr)
        TransDelete(t);
    return 0;
}
