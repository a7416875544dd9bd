// Resource ids of the phone-book dialog library VLPBUI32.
#pragma once

// Strings
#define IDS_COL_NAME            1
// The five column titles follow the order of the list's columns; pblist.cpp puts them into its
// title table in that order.
#define IDS_COL_COMPANY         2
#define IDS_COL_VOICE           3
#define IDS_COL_FAX             4
#define IDS_COL_COMMENTS        5
#define IDS_TITLE_BROWSE        6
#define IDS_TITLE_PICK          7
// Asked when rows are selected; with nothing selected, IDS_DELETE_ALL is asked instead.
#define IDS_DELETE_SELECTED     11
#define IDS_DELETE_CAPTION      12
// Shown for a duplicate group name as well as for a duplicate contact.
#define IDS_CONTACT_EXISTS      18
#define IDS_NAME_REQUIRED       19
#define IDS_SAVE_FAILED         20
#define IDS_NEW_CONTACT         21
#define IDS_CONTACT_PROPERTIES  22
#define IDS_NEW_GROUP           23
#define IDS_GROUP_PROPERTIES    24
#define IDS_CLOSE               25
#define IDS_PB_ERROR            26
#define IDS_CANNOT_CREATE       27
#define IDS_DELETE_ALL          28
#define IDS_PBK_FILTER          29
#define IDS_CANNOT_OPEN         30
#define IDS_CANNOT_SAVE_FILE    32
#define IDS_NEW_TITLE           33
#define IDS_CANNOT_CREATE_FILE  34
#define IDS_REMOVE_FILE         35
// A format text that takes the phone book's name.
#define IDS_NOT_A_PHONEBOOK     56
// A format text that takes the name and then the number of records that could be read; a
// translation must keep both in this order.
#define IDS_PHONEBOOK_DAMAGED   57

// Templates, menus, accelerators
#define IDD_PHONEBOOK           129
// Shares 129 with the dialog template: resources of different types have separate numbering, so
// this does not collide.
#define IDR_PHONEBOOK_ACCEL     129
#define IDD_CONTACT             130
#define IDR_PHONEBOOK_MENU      130
#define IDD_GROUP               131
#define IDR_LIST_MENU           134
#define IDI_PHONEBOOK           133

// Controls of the phone-book dialog
#define IDC_PB_PROPERTIES       4
#define IDC_PB_NEW              1013
#define IDC_PB_DELETE           1015
#define IDC_PB_CHOOSER          1018
#define IDC_PB_PLACEHOLDER      1028
#define IDC_PB_LABEL            1029
#define IDC_PB_LIST             1031
#define IDC_PB_FRAME            1043

// Controls of the contact dialog
#define IDC_FIRST_NAME          1000
// OnStoreContact returns IDC_FIRST_NAME to point at the name, so that id must stay different from
// 0 (stored) and -1 (failed).
#define IDC_LAST_NAME           1001
#define IDC_COMPANY             1002
#define IDC_FAX_NUMBER          1003
#define IDC_VOICE_NUMBER        1004
#define IDC_COMMENTS            1005

// Controls of the group dialog
#define IDC_GROUP_NAME          1019
#define IDC_GROUP_ENTRIES       1020
#define IDC_GROUP_MEMBERS       1021
#define IDC_GROUP_COMMENTS      1030
#define IDC_GROUP_ADD           3
// The same number as IDC_PB_PROPERTIES, which works because the two controls sit in different
// dialogs.
#define IDC_GROUP_REMOVE        4

// Commands
#define ID_CONTACT_NEW          32771
#define ID_RECORD_PROPERTIES    32772
#define ID_RECORD_DELETE        32773
#define ID_GROUP_NEW            32774
#define ID_VIEW_FIRST_LAST      32775
#define ID_VIEW_LAST_FIRST      32776
#define ID_SORT_NAME            32777
// The sort commands run consecutively in column order, name to comments. This is not the order of
// the sort keys, where fax comes before voice.
#define ID_SORT_COMPANY         32778
#define ID_SORT_VOICE           32779
#define ID_SORT_FAX             32780
#define ID_SORT_COMMENTS        32781
#define ID_SORT_ASCENDING       32782
#define ID_SORT_DESCENDING      32783
#define ID_RECORD_DELETE_KEY    32784
#define ID_FILE_OPEN_PB         32785
#define ID_FILE_NEW_PB          32786
#define ID_FILE_SAVE_AS_PB      32787
#define ID_FILE_DELETE_PB       32788
#define ID_FILE_IMPORT_PB       32789
#define ID_FILE_EXPORT_PB       32790
#define ID_FILE_PRINT_PB        32791
#define ID_EDIT_CUT_PB          32792
#define ID_EDIT_COPY_PB         32793
#define ID_EDIT_PASTE_PB        32794
#define ID_EDIT_SELECT_ALL_PB   32795
#define ID_HELP_ABOUT_PB        32796
// This is MFC's own ID_HELP (0xE146), outside the run of the other commands.
#define ID_HELP_TOPICS_PB       57670

// Help ids
#define HID_PHONEBOOK_BROWSE    1032
#define HID_PHONEBOOK_PICK      1033
#define HID_CONTACT_EDIT        1034
#define HID_CONTACT_NEW         1035
#define HID_GROUP_EDIT          1036
#define HID_GROUP_NEW           1037
