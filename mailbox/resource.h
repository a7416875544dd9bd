// Resource identifiers of the mailbox library VLMBOX32.
#pragma once

// Log-on and start-up messages.
#define IDS_SUPERVISOR_LOGON        129
#define IDS_MAILBOX_LOGON           130
#define IDS_NO_LINE_STEWARD         250
#define IDS_MAILBOX_CONFIG_ERROR    266
#define IDS_PASSWORD_ERROR          265
#define IDS_WRONG_PASSWORD          20005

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
