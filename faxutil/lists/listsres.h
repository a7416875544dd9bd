// Resource numbers of the polling and fax-on-demand list editors of VLUTIL32.
#pragma once

#define IDD_FOD_LIST 2003        // document list of a fax-on-demand list file
#define IDD_TOUCH_TONES 2004     // the nine keys of a touch-tone map
#define IDD_POLLING_LIST 2008    // documents handed out when this machine is polled

#define IDB_PROTECTED_DOCUMENT 52

#define IDC_DOCLIST 3600
#define IDC_DOCLIST_VIEW 5200
#define IDC_DOCLIST_REMOVE 4801
#define IDC_DOCLIST_OPTIONS 1608
#define IDC_DOCLIST_DONE 4900
#define IDC_DOCLIST_HELP 57670
#define IDC_DOCLIST_LABEL 3601

#define IDC_TT_LIST_FIRST 5006   // 5006 ... 5014: key 1 ... 9
#define IDC_TT_OPTIONS_FIRST 5015 // 5015 ... 5023
#define IDC_TT_LABEL_FIRST 5030  // 5030 ... 5038

#define IDS_CANNOT_ADD 7301
#define IDS_LIST_FILTER 7604
#define IDS_POLLING_TITLE 7960
#define IDS_FOD_TITLE 7961
#define IDS_TT_NONE 7607
#define IDS_SELECTED_COUNT 8405
#define IDS_OPEN_FAX_TITLE 8505
#define IDS_SELECT_FILE_TITLE 8904
#define IDS_WINEXEC_FAILED 9300
