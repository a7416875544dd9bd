// The application object of the phone-book dialog library: its help file and the help base
// added to the help contexts of its windows.
#pragma once

#include <stdwinapp.h>

#define PBUI_HELP_BASE 0x800000u

class CPhoneBookApp : public CStdWinApp
{
public:
    CPhoneBookApp();
    BOOL InitInstance() override;
};
