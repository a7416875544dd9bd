// Resource identifiers of the mailbox library VLMBOX32.
#pragma once

// Log-on and start-up messages.
#define IDS_SUPERVISOR_LOGON        129
#define IDS_MAILBOX_LOGON           130
#define IDS_NO_LINE_STEWARD         250
#define IDS_MAILBOX_CONFIG_ERROR    266
#define IDS_PASSWORD_ERROR          265
#define IDS_WRONG_PASSWORD          20005

// Why the configuration sheet could not save a mailbox (%lu: its number).
#define IDS_MAILBOX_NOT_SAVED           270
#define IDS_MAILBOX_NOT_SAVED_DISK_FULL 268
#define IDS_MAILBOX_NOT_SAVED_GONE      269

// Application title (caption of message boxes shown without one).
#define IDS_APP_TITLE               57344

// Mailbox types as shown to the user.
#define IDS_TYPE_VOICEFAX           109
#define IDS_TYPE_FAXONDEMAND        110
#define IDS_TYPE_DATA               111

// Mailbox manager.
#define IDS_MAILBOX_EXISTS          112
#define IDS_ADD_MAILBOX_ERROR       113
#define IDS_COLUMN_TYPE             114
#define IDS_COLUMN_NUMBER           115
#define IDS_COLUMN_NAME             116
#define IDS_REMOVE_MAILBOX_CAPTION  117
#define IDS_REMOVE_MAILBOX_CONFIRM  118
#define IDS_TIP_LARGE_ICONS         200
#define IDS_TIP_SMALL_ICONS         201
#define IDS_TIP_LIST                202
#define IDS_TIP_DETAILS             203

// Mailbox configuration sheet and its pages.
#define IDS_CFG_SHEET_TITLE         119
#define IDS_LOGO_FILTER             120
#define IDS_LOGO_OPEN_TITLE         121
#define IDS_ACTION_TAKE_MESSAGE     124
#define IDS_ACTION_RECEIVE_FAX      125
#define IDS_ACTION_HANG_UP          126
#define IDS_ACTION_INVALID          127
#define IDS_VOICE_NOTIFY_OPTIONS    128
#define IDS_DATA_PROGRAM_DATA       147
#define IDS_DATA_PROGRAM_VIDEO      148
#define IDS_DATA_PROGRAM_TDD        149
#define IDS_CFG_ERROR_CAPTION       154
#define IDS_ACTION_TRANSFER         159

// Greetings: the position and length shown as minutes and seconds, the questions, the file
// dialogs, the device names of the two device lists and the page's messages.
#define IDS_GREET_POSITION          122
#define IDS_GREET_LENGTH            123
#define IDS_GREET_DELETE_CONFIRM    150
#define IDS_GREET_DELETE_CAPTION    153
#define IDS_GREET_FILTER            227
#define IDS_GREET_OPEN_TITLE        228
#define IDS_GREET_CANNOT_PLAY_FILE  229
#define IDS_GREET_DISCARD_CONFIRM   231
#define IDS_GREET_DISCARD_CAPTION   232
#define IDS_GREET_CREATE_FAILED     233
#define IDS_GREET_UNTITLED          234
#define IDS_GREET_NEW_ENTRY         235
#define IDS_GREET_SAVE_TITLE        236
#define IDS_GREET_SAVE_FAILED       237
#define IDS_GREET_NOTHING_RECORDED  238
#define IDS_GREET_RECORD_FAILED     239
#define IDS_GREET_PLAY_FAILED       240
#define IDS_RECORD_DEV_HANDSET      241
#define IDS_RECORD_DEV_MODEM        242
#define IDS_RECORD_DEV_MULTIMEDIA   243
#define IDS_RECORD_DEV_LINE         244
#define IDS_PLAY_DEV_HANDSET        245
#define IDS_PLAY_DEV_MODEM          246
#define IDS_PLAY_DEV_MULTIMEDIA     247
#define IDS_PLAY_DEV_LINE           248
#define IDS_GREET_NOT_FOR_LINE      252
#define IDS_GREET_NO_MODEM_FORMAT   253
#define IDS_GREET_MODEM_REFUSES     254
#define IDS_GREET_NO_RECORD_DEVICE  255
#define IDS_GREET_RECORD_TIMER      256
#define IDS_GREET_INVALID_WAVE      257
#define IDS_GREET_PLAY_NO_MEMORY    258
#define IDS_GREET_NO_PLAY_DEVICE    259
#define IDS_GREET_PLAY_TIMER        260
#define IDS_GREET_RECORD_NO_MEMORY  261
#define IDS_GREET_ERROR_CAPTION     264

// Templates of the mailbox manager page, the add-mailbox dialog and the log-on dialog.
#define IDD_MANAGE_MAILBOXES        129
#define IDD_ADD_MAILBOX             130
#define IDD_LOGON                   163

// Icons: the manager window, and the list's images by mailbox type.
#define IDI_MAILBOX_MANAGER         102
#define IDI_MAILBOX_VOICEFAX        156
#define IDI_MAILBOX_FAXONDEMAND     157
#define IDI_MAILBOX_DATA            158
#define IDI_MAILBOX_DEFAULT         171

// Bitmaps of the view toolbar.
#define IDB_VIEW_LARGE_ICONS        142
#define IDB_VIEW_SMALL_ICONS        143
#define IDB_VIEW_LIST               144
#define IDB_VIEW_DETAILS            163

// Pop-up menu of the mailbox list and the manager's accelerators.
#define IDR_MAILBOX_POPUP           134
#define IDR_MANAGER_ACCEL           173

// Controls of the manager page.
#define IDC_MBX_LIST                1007
#define IDC_MBX_ADD                 1008
#define IDC_MBX_PROPERTIES          1009
#define IDC_MBX_REMOVE              1010
#define IDC_MBX_SET_DEFAULT         1011
#define IDC_MBX_TOOLBAR_PLACE       1065
#define IDC_MBX_VIEW_TOOLBAR        101
// Controls of the add-mailbox dialog.
#define IDC_ADD_TYPE                1013
#define IDC_ADD_NAME                1014
#define IDC_ADD_NUMBER              1015
// The password edit of the manager page and of the log-on dialog.
#define IDC_MBX_PASSWORD            1611

// Commands of the view toolbar (their tool tips are the strings of the same numbers).
#define ID_VIEW_TB_LARGE_ICONS      200
#define ID_VIEW_TB_SMALL_ICONS      201
#define ID_VIEW_TB_LIST             202
#define ID_VIEW_TB_DETAILS          203

// Commands of the pop-up menu and the accelerators.
#define ID_MBX_ADD                  32771
#define ID_MBX_SORT_NAME            32772
#define ID_MBX_SORT_NUMBER          32773
#define ID_MBX_SORT_TYPE            32774
#define ID_MBX_REMOVE               32775
#define ID_MBX_SORT_ASCENDING       32776
#define ID_MBX_SORT_DESCENDING      32777
#define ID_MBX_SET_DEFAULT          32778
#define ID_MBX_VIEW_LARGE_ICONS     32779
#define ID_MBX_VIEW_SMALL_ICONS     32780
#define ID_MBX_VIEW_LIST            32781
#define ID_MBX_PROPERTIES           32782
#define ID_MBX_VIEW_DETAILS         32783
#define ID_MBX_REMOVE_KEY           32808
