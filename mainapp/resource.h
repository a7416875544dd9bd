// Resource numbers of the main application VLMAIN32.
#pragma once

// Icons and bitmaps.
#define IDI_MAINAPP              50
#define IDB_BAR_SENDLOG_LARGE    123
#define IDB_BAR_CANCEL_LARGE     124
#define IDB_BAR_MAILBOX_LARGE    125
#define IDB_BAR_CONFIG_LARGE     126
#define IDB_BAR_RECEIVE_LARGE    127
#define IDB_BAR_SEND_LARGE       129
// The small pictures do not follow the large ones by a fixed step: sending goes from 129 to 130,
// but the send log from 123 to 134. Neither number can be computed from the other.
#define IDB_BAR_SEND_SMALL       130
#define IDB_BAR_RECEIVE_SMALL    131
#define IDB_BAR_CANCEL_SMALL     132
#define IDB_BAR_SENDLOG_SMALL    134
#define IDB_BAR_CONFIG_SMALL     135
#define IDB_BAR_MAILBOX_SMALL    136
#define IDB_BAR_PHONEBOOK_LARGE  139
#define IDB_BAR_PHONEBOOK_SMALL  140

// Keys of the phone panel (image buttons).
#define IDB_KEY_UP               150
#define IDB_KEY_DOWN             151
#define IDB_KEY_DIAL             152

// Dialogs and menus.
#define IDD_PHONE_PANEL          100
// Shares 100 with IDD_PHONE_PANEL. A resource is found by its type and number together, so a menu
// and a dialog may have the same one.
#define IDR_MAINMENU             100
#define IDD_MAIN_FRAME           122
#define IDD_LIST_WINDOW          123
#define IDD_ABOUT                1100
#define IDD_WAIT_DIAL            2031
#define IDD_WAIT_SPEAKER         2032
#define IDD_WAIT_PLAY_SPEAKER    2033
#define IDD_WAIT_RECEIVE         2041
#define IDD_WAIT_PLAY_HANDSET    2042
#define IDD_WAIT_PLAY_LINE       2043
#define IDD_PAGE_SPEEDDIAL       111
#define IDD_PAGE_PHONEBOOK       112

// Controls.
#define IDC_BUTTON_BAR           137
#define IDC_BAR_PLACEHOLDER      1024
#define IDC_ABOUT_TITLE          1112
#define IDC_ABOUT_VERSION        1113
#define IDC_ABOUT_LABEL          1115
#define IDC_ABOUT_IDENTITY       1116
#define IDC_ABOUT_OWNER          1117
#define IDC_ABOUT_ORGANIZATION   1118
#define IDC_ABOUT_OWNER_CAPTION  1119
#define IDC_ABOUT_ICON           1120
#define IDC_ABOUT_DATE           4403
#define IDC_WAIT_TEXT            2030
#define IDC_DIAL_COMBO           2200
#define IDC_TAB_PLACEHOLDER      2300
#define IDC_LIST_NOTE            2302
// First of a run that has room for eight controls: 2905 + 8 = 2913, where IDC_SPEED_LABEL_FIRST of
// phoneres.h begins.
#define IDC_SPEED_FIRST          2905
#define IDC_PHONEBOOK_LIST       2603

// Commands of the menu and the button bar.
#define ID_BAR_SENDLOG           130
// Equal to IDB_BAR_RECEIVE_SMALL by number alone; a command's value says nothing about its
// picture.
#define ID_BAR_CANCEL            131
#define ID_BAR_MAILBOX           132
#define ID_BAR_CONFIG            133
#define ID_BAR_RECEIVE           134
// The next value, 137, is IDC_BUTTON_BAR. WM_COMMAND carries control and command numbers in the
// same word, so a new command of the bar must not take it.
#define ID_BAR_SEND              136
#define ID_BAR_PHONEBOOK         141
// 32770 is 0x8002. MFC's convention puts a program's own commands from 0x8000 up, clear of the
// usual dialog control numbers.
#define ID_FILE_INBOX            32770
#define ID_SEND_FAX              32772
#define ID_FILE_EXIT             32777
#define ID_AUTO_ANSWER           32780
#define ID_CONFIG_MAILBOXES      32782
#define ID_MUSIC_ON_HOLD         32784
#define ID_SPEED_DIAL            32785
#define ID_HELP_TOPICS           32791
#define ID_APP_ABOUT_BOX         32792
#define ID_FILE_OUTBOX           40002
#define ID_FILE_SENDLOG          40003
#define ID_CONFIG_PROGRAM        40006
#define ID_VIEW_BUTTONBAR        40009
#define ID_MANUAL_RECEIVE        40010
#define ID_CANCEL_CALL           40011
#define ID_VIEW_LARGEICONS       40012
#define ID_FILE_PHONEBOOK        40047
#define ID_DIALING_PROPERTIES    40082
#define ID_CONFIG_NOTIFICATION   40090

// Strings.
#define IDS_TITLE_FORMAT         171
#define IDS_ABOUT_CAPTION        169
#define IDS_ERROR                320
#define IDS_NO_LINE_STEWARD      61944
#define IDS_NO_SEND_FAX          61954
#define IDS_NO_CONFIGURATION     61956
#define IDS_NO_MAILBOX_MANAGER   61957
#define IDS_NO_PHONEBOOK         61962
#define IDS_NO_CALL_TO_RECEIVE   61990
// 57344 is 0xE000, the number MFC reserves for the application title (AFX_IDS_APP_TITLE), so this
// string cannot be renumbered freely.
#define IDS_APP_SERVICE          57344
#define IDS_INBOX_TITLE          300
#define IDS_OUTBOX_TITLE         301
#define IDS_SENDLOG_TITLE        302

// The inbox window.
#define IDS_COL_TYPE             225
#define IDS_COL_DATE             226
#define IDS_SHOWN_OF             233
#define IDS_ALL_MAILBOXES        528
#define IDS_COL_USERID           61967
#define IDS_COL_LENGTH           61968
#define IDS_COL_NAME             61973
#define IDS_COL_NUMBER           61974
// Continues the bitmap numbers of phoneres.h, which end at 217; look in both headers before taking
// another.
#define IDB_MAILBOX_ITEM         218
