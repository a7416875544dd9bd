// Resource ids of the printer installer.
#pragma once

// Numbers two message-box captions and then the message texts, 102 to 121 without gaps or
// duplicates, so a new text takes 122.
#define IDS_UNINSTALL_CAPTION        102
#define IDS_INSTALL_CAPTION          103
#define IDS_NO_ADMIN_INSTALL         104
#define IDS_NO_ADMIN_UNINSTALL       105
#define IDS_UNKNOWN_SYSTEM           106
#define IDS_OLD_NT                   107
#define IDS_OLD_WIN95                108
#define IDS_COPY_FAILED              109
#define IDS_MONITOR_FAILED           110
#define IDS_NT_DRIVER_FAILED         111
#define IDS_ALLOCATION_ERROR         112
#define IDS_NT_PRINTER_FAILED        113
#define IDS_WIN9X_DRIVER_FAILED      114
#define IDS_WIN9X_PRINTER_FAILED     115
// Hooking (action 1) and chaining (action 0) keep separate ids, though the tests expect the same
// open and read texts from both.
#define IDS_HOOK_OPEN_FAILED         116
#define IDS_HOOK_READ_FAILED         117
#define IDS_WAIT_TIMEOUT             118
#define IDS_CHAIN_OPEN_FAILED        119
#define IDS_CHAIN_READ_FAILED        120
#define IDS_CHAIN_RUN_FAILED         121
