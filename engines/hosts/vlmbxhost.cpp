// vlmbxhost: the host program behind the main window's and the line steward's "Mailboxes"
// (configuration string 10802). Started with no command line, it runs the mailbox library's
// manager, which asks for the supervisor password first when one is set.
#include <windows.h>

#include "vlmbox.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return ManageMailboxes("Mailbox Manager", nullptr) == IDOK ? 0 : 1;
}
