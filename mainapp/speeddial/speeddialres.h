// Resource numbers of the speed-dial dialog (VLMAIN32).
#pragma once

#define IDD_SPEED_DIAL           109
#define IDC_SPEED_BUTTON         2921
#define IDC_SPEED_NAME           2922
#define IDC_SPEED_NUMBER         2923
#define IDC_SPEED_BOOK_FILE      1038
#define IDC_SPEED_BOOK_LIST      2603
#define IDC_SPEED_ASSIGN         2904
#define IDC_SPEED_HELP           57670
#define IDS_SPEED_PLACEHOLDER    416   // 416 "[Speed Dial Button 1]" ... 423
#define IDS_SPEED_NO_PHONEBOOK   324
#define IDS_SPEED_BOOK_FILTER    61972
