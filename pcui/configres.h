// Resource numbers of the configuration sheet and its answer, notification, user and fax
// pages, and of the printer choice of the notification page (config.rc).
#pragma once

// Pictures: the sheet's icon and the fax page's orientation pictures.
#define IDI_CONFIG_SHEET            128
// ShowOrientation on the fax page loads one of these two pictures, depending on whether the
// Landscape button is checked. Icons, dialogs and strings are numbered apart from each other, so a
// number has to be unique only within its own resource type.
#define IDI_PORTRAIT                129
#define IDI_LANDSCAPE               130

// The answer page.
#define IDD_ANSWER_PAGE             1017
#define IDC_ANS_AUTO_ANSWER         1022
#define IDC_ANS_RINGS               1064
// The fax page uses 1004 as well, for IDC_FAX_DELAY_SPIN. That works because a control is looked
// up through the window of its own page.
#define IDC_ANS_RINGS_SPIN          1004
#define IDC_ANS_TOLL_SAVER          1071
#define IDC_ANS_SCREEN_CALLS        1034
#define IDC_ANS_RING_POPUP          1088
#define IDC_ANS_RING_SOUND_ON       1089
#define IDC_ANS_RING_SOUND          1090
#define IDC_ANS_RING_TEST           1091
#define IDC_ANS_START_AT_LOGON      1200
// Label and group numbers start again at 1301 on each page: 1301 is the rings label here and the
// station label on the user page. A new control needs a number that is free within its own dialog.
#define IDC_ANS_RINGS_LABEL         1301
#define IDC_ANS_RING_GROUP          1302

// The notification page.
#define IDD_ANNOUNCE_PAGE           133
#define IDC_ANN_FLASH_TRAY          1056
#define IDC_ANN_FLASH_SCROLL_LOCK   1093
#define IDC_ANN_SOUND_ON            1021
#define IDC_ANN_SOUND               1007
#define IDC_ANN_SOUND_TEST          1069
#define IDC_ANN_REPEAT              1076
#define IDC_ANN_REPEAT_SPIN         1075
#define IDC_ANN_STATUS_POPUP        1092
#define IDC_ANN_AUTO_PRINT          1059
#define IDC_ANN_PRINTER             1008
#define IDC_ANN_GROUP               1012
#define IDC_ANN_REPEAT_LABEL        1301
#define IDC_ANN_MINUTES             1302

// The user page.
#define IDD_USER_PAGE               1018
#define IDC_USR_STATION_ID          1073
#define IDC_USR_FAX_NUMBER          1009
#define IDC_USR_AUTO_COVER          1046
#define IDC_USR_LOGO                1000
#define IDC_USR_SENDER              1094
#define IDC_USR_REPLY_NUMBER        1095
#define IDC_USR_SEND_HEADER         1047
#define IDC_USR_HEADER_STATION_ID   1048
#define IDC_USR_HEADER_DATE_TIME    1051
#define IDC_USR_HEADER_FAX_NUMBER   1049
#define IDC_USR_HEADER_PAGE_NUMBER  1050
#define IDC_USR_STATION_ID_LABEL    1301
#define IDC_USR_FAX_NUMBER_LABEL    1302
#define IDC_USR_COVER_GROUP         1303
#define IDC_USR_LOGO_LABEL          1304
#define IDC_USR_SENDER_LABEL        1305
#define IDC_USR_REPLY_LABEL         1306
#define IDC_USR_HEADER_GROUP        1307

// The fax page.
#define IDD_FAX_PAGE                1019
// DDX_Radio is given this first button of the group, so the stored resolution is 0 when Standard
// is chosen.
#define IDC_FAX_STANDARD            1061
#define IDC_FAX_FINE                1062
// First button of its group for DDX_Radio: Portrait is exchanged as 0.
#define IDC_FAX_PORTRAIT            1052
#define IDC_FAX_LANDSCAPE           1053
#define IDC_FAX_PICTURE             1057
#define IDC_FAX_2D                  1020
#define IDC_FAX_ECM                 1065
// Takes 0 to 8, so the edit field is limited to one digit.
#define IDC_FAX_RETRIES             1001
#define IDC_FAX_RETRIES_SPIN        1002
// Takes 1 to 60, so the edit field is limited to two digits.
#define IDC_FAX_DELAY               1003
#define IDC_FAX_DELAY_SPIN          1004
#define IDC_FAX_PAGE_SIZE           1058
#define IDC_FAX_USE_WIZARD          1011
#define IDC_FAX_RESOLUTION_GROUP    1301
#define IDC_FAX_ORIENTATION_GROUP   1302
#define IDC_FAX_RETRIES_LABEL       1303
#define IDC_FAX_DELAY_LABEL         1304
#define IDC_FAX_MINUTES             1305
#define IDC_FAX_PAGE_SIZE_LABEL     1306

// The printer choice (the controls are the class-extension library's print set-up dialog's).
#define IDD_PRINTER_CHOICE          2000

// Texts.
#define IDS_PAGE_LETTER             9
// The fax page adds letter, legal and A4 to its list in this order and stores the index of the
// entry, so legal is kept as 1 and A4 as 2. Changing the order of the list would change the
// meaning of stored values.
#define IDS_PAGE_LEGAL              10
#define IDS_PAGE_A4                 11
#define IDS_ERROR                   15
#define IDS_DOUBLE_BEEP             17
#define IDS_OPEN_WAVE_TITLE         19
#define IDS_WAVE_FILTER             20
#define IDS_NO_LINE_STEWARD         22
#define IDS_LOGO_FILTER             447
#define IDS_OPEN_LOGO_TITLE         448
#define IDS_NOTIFY_NEW_FAXES        467
#define IDS_CONFIGURATION_ERROR     472
