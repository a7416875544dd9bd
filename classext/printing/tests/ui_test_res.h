// Resource ids of the class-extension window tests.
#pragma once

#define IDB_PICTURE4 300
#define IDB_PICTURE24 301
#define IDB_ITEM 302
#define IDB_ITEM2 303
#define IDB_TALL 304

#define IDD_JOBSTATUS 400
#define IDD_PRINTSETUP 401
#define IDD_LISTHOST 402

#define IDC_STATUS 1616
#define IDC_LIST 1000
#define IDC_COMBO 1001
