// The second process of the clipboard tests: it copies a phone book's entries and serves
// them until told to stop, or pastes what the clipboard holds into a phone book.
//
//   pbiopeer copy BOOK COPIED-EVENT DONE-EVENT   copy every entry; set COPIED-EVENT; serve the
//                                                clipboard until DONE-EVENT is set
//   pbiopeer paste BOOK                          paste into BOOK (saved); exit code: entries
#include <windows.h>

#include <string>

#include "pbiohost.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return -1;
    const std::string command = argv[1];
    CTestPhoneBookHost host;
    if (!host.Open(argv[2]))
        return -2;
    if (command == "copy" && argc >= 5) {
        host.SelectAll();
        host.Exchange().OnCopy();
        HANDLE copied = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
        HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
        if (copied == NULL || done == NULL)
            return -3;
        SetEvent(copied);
        // The other process's paste asks this window to render the data.
        const DWORD until = GetTickCount() + 60000;
        while (GetTickCount() < until) {
            if (MsgWaitForMultipleObjects(1, &done, FALSE, 500, QS_ALLINPUT) == WAIT_OBJECT_0)
                break;
            MSG msg;
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        return 0;
    }
    if (command == "paste") {
        host.Exchange().OnPaste();
        return (int)host.Entries().size();
    }
    return -1;
}
