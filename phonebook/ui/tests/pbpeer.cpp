// A second process for the tests, talking to them through its exit code:
//   pbpeer bump        increments the shared phone-book counter, exits 0;
//   pbpeer changed N   exits with PhoneBookHasChanged's answer for a caller that saw N;
//   pbpeer count       exits with the counter's value.
//   pbpeer add PATH FIRST LAST FAX
//                      adds one contact to the phone book at PATH as a window does (read,
//                      add, save, bump the counter), exits 0 when it was saved;
//   pbpeer addmany PATH PREFIX N READY GO
//                      opens the phone book and holds it as a window does, sets the event
//                      READY, waits for the event GO, then adds N contacts PREFIX 1 ...
//                      PREFIX N, saving after each; exits 0 when every save did.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include <phonebook.h>

#include "vlpbui.h"

namespace {

CPhoneEntryItem* NewEntry(const char* first, const char* last, const char* fax)
{
    CPhoneEntryItem* entry = new CPhoneEntryItem;
    entry->SetFirstName(first);
    entry->SetLastName(last);
    entry->SetFaxNumber(fax);
    return entry;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "bump") == 0) {
        PhoneBookHasChanged();
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "changed") == 0) {
        long seen = strtol(argv[2], NULL, 10);
        return PhoneBookHasChanged(&seen);
    }
    if (argc >= 2 && strcmp(argv[1], "count") == 0) {
        long seen = LONG_MIN;
        PhoneBookHasChanged(&seen);
        return (int)seen;
    }
    if (argc >= 6 && strcmp(argv[1], "add") == 0) {
        CPhoneFile book;
        if (!book.Open(argv[2]))
            return 2;
        book.AddRecord(NewEntry(argv[3], argv[4], argv[5]));
        if (!book.Save(NULL))
            return 3;
        PhoneBookHasChanged();
        return 0;
    }
    if (argc >= 7 && strcmp(argv[1], "addmany") == 0) {
        CPhoneFile book;
        if (!book.Open(argv[2]))
            return 2;
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[5]);
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[6]);
        if (ready == NULL || go == NULL)
            return 4;
        SetEvent(ready);
        WaitForSingleObject(go, INFINITE);
        CloseHandle(ready);
        CloseHandle(go);
        const int count = atoi(argv[4]);
        for (int i = 1; i <= count; ++i) {
            char last[16];
            snprintf(last, sizeof last, "%d", i);
            book.AddRecord(NewEntry(argv[3], last, "555"));
            if (!book.Save(NULL))
                return 3;
        }
        return 0;
    }
    return 255;
}
