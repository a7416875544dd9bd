// The exported functions: the dialog's entry and the change counter shared by every process
// that loads the library.
#include <afxwin.h>

#include "pbdialog.h"
#include "vlpbui.h"

// One counter for all processes: a shared, writable section of 4 bytes. It only grows.
static volatile LONG PhoneBookChangeCount __attribute__((section(".shr"), shared)) = 0;

extern "C" int LoadPhoneBook(PHONE_BOOK_SELECTION_DATA* selection, CWnd* parent)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CPhoneBookDialog dialog(selection, parent);
    return (int)dialog.DoModal();
}

int PhoneBookHasChanged(long* lastSeen)
{
    LONG now = PhoneBookChangeCount;
    if (lastSeen == NULL || *lastSeen == now)
        return 0;
    *lastSeen = now;
    return 1;
}

void PhoneBookHasChanged()
{
    ::InterlockedIncrement(&PhoneBookChangeCount);
}
