// vlpbhost: the host program behind the main window's "Phonebook" (configuration string
// 10803). Started with no command line, it runs the phone-book dialog as a browser and
// editor of the phone books.
#include <windows.h>

#include "vlpbui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return LoadPhoneBook(nullptr, nullptr) == -1 ? 1 : 0;
}
