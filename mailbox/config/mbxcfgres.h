// Resource identifiers of the mailbox configuration sheet, its pages and the notification
// option dialogs (templates, controls and the mailbox type bitmaps).
#pragma once

// Templates
#define IDD_MBXCFG_VOICE_GENERAL    131
#define IDD_MBXCFG_GREETING         132
#define IDD_MBXCFG_NOTIFY           133
#define IDD_FAX_NOTIFY_OPTIONS      134
#define IDD_MBXCFG_DATA_GENERAL     140
#define IDD_VOICE_NOTIFY_GREETING   141
#define IDD_MBXCFG_VOICE_GREETING   142
#define IDD_PAGER_NOTIFY_OPTIONS    160

// Bitmaps of the mailbox combo box, one per mailbox type
#define IDB_MBXCOMBO_VOICE          175
#define IDB_MBXCOMBO_DATA           176
#define IDB_MBXCOMBO_FAX_ON_DEMAND  178

// Voice/fax general page
#define IDC_CFG_NAME                1014
#define IDC_CFG_DETECT_FAX          1018
#define IDC_CFG_MAX_LENGTH          1019
#define IDC_CFG_MAX_LENGTH_SPIN     1020
#define IDC_CFG_DISCARD_SHORT       1021
#define IDC_CFG_MIN_LENGTH          1022
#define IDC_CFG_MIN_LENGTH_SPIN     1023
#define IDC_CFG_REPORT_GROUP        1024
#define IDC_CFG_REMOTE_ONLY         1025
#define IDC_CFG_REPORT_TIME         1026
#define IDC_CFG_REPORT_SENDER       1027
#define IDC_CFG_LOG_CALLS           1028
#define IDC_CFG_PASSWORD            1611

// Data general page
#define IDC_CFG_DATA_PROGRAM        1074

// Notification page
#define IDC_CFG_FAX_ENABLED         1042
#define IDC_CFG_FAX_NUMBER          1043
#define IDC_CFG_FAX_OPTIONS         1044
#define IDC_CFG_VOICE_ENABLED       1045
#define IDC_CFG_VOICE_NUMBER        1046
#define IDC_CFG_VOICE_OPTIONS       1047
#define IDC_CFG_PAGER_ENABLED       1048
#define IDC_CFG_PAGER_NUMBER        1049
#define IDC_CFG_PAGER_OPTIONS       1050

// Fax notification options
#define IDC_FAXOPT_FAIL             1034
#define IDC_FAXOPT_FORWARD          1045
#define IDC_FAXOPT_LOGO             1047
#define IDC_FAXOPT_SENDER           1048
#define IDC_FAXOPT_SUBJECT          1049
#define IDC_FAXOPT_RETRIES          1050
#define IDC_FAXOPT_RETRIES_SPIN     1051

// Pager notification options
#define IDC_PAGEROPT_FAIL           1034

// "Acción predeterminada" of the voice/fax greeting page
#define IDC_CFG_AFTER_GREETING      1041
#define IDC_CFG_TRANSFER_MAILBOX    6002

// Voice notification options (the greeting page of their sheet)
#define IDC_VOICEOPT_RETRIES        1050
#define IDC_VOICEOPT_RETRIES_SPIN   1051
