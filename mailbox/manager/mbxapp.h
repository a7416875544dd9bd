// The application object of the mailbox library: its help file, the help base added to the
// help contexts of its windows, and its title (the caption of message boxes shown without
// one).
#pragma once

#include <stdwinapp.h>

#define MBX_HELP_BASE 0x200000u

class CMailboxApp : public CStdWinApp
{
public:
    CMailboxApp();
    BOOL InitInstance() override;
};
