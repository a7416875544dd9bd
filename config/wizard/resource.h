// Resource numbers of the settings wizard VLSettings.
#pragma once

#define IDB_WIZARD                  130

// Pages.
#define IDD_MODEM_SETTINGS          102
// OnWizardNext of the modem page chooses between this page and the next one: it returns the query
// page unless the user declined the query.
#define IDD_MODEM_QUERY             132
#define IDD_SELECT_MODEM            133
// Answer page for a fax-only modem; page 136 takes its place otherwise.
// CSettingDlg::RouteByFaxOnly picks one of the two, and ApplyPages stores just that one.
#define IDD_ANSWER_SETTINGS         134
#define IDD_ANSWER_SETTINGS2        136
#define IDD_FAX_SETTINGS            137
// A modal dialog that CExitSetupDialog opens over the wizard, not a page handed to AddPage.
#define IDD_EXIT_SETUP              138

#define IDC_WIZARD_PICTURE          1000
#define IDC_MODEM_LIST              1001
#define IDC_DO_NOT_QUERY            1002
#define IDC_QUERY_PROGRESS          1004
#define IDC_CHOSEN_MODEM            1007
#define IDC_AUTO_ANSWER             1020
#define IDC_SCREEN_CALLS            1022
#define IDC_TOLL_SAVER              1023
#define IDC_STATION_ID              1025
#define IDC_FAX_NUMBER              1026
#define IDC_MANUFACTURERS           1029
#define IDC_MODELS                  1030
#define IDC_RESULTS                 1031
#define IDC_RINGS                   1033
#define IDC_RINGS_SPIN              1035
#define IDC_RETRY                   1041
#define IDC_TEXT1                   1051
#define IDC_TEXT2                   1052
#define IDC_TEXT3                   1053
#define IDC_TEXT4                   1054
#define IDC_TEXT5                   1055

// Result lines of the modem query.
#define IDS_QUERY_FAILED            3
#define IDS_CLASS_1                 4
#define IDS_CLASS_2                 5
#define IDS_CLASS_20                6
#define IDS_CLASS_1_2               7
#define IDS_CLASS_1_20              8
#define IDS_CLASS_1_2_20            9
#define IDS_CLASS_2_20              10
// Send speeds run from here to 16 and receive speeds from 17 to 22. The tests expect 13 and 21,
// for example, which have no name here, so give those numbers to no other text.
#define IDS_SEND_14400              11
#define IDS_RECEIVE_14400           17
#define IDS_VOICE_ROCKWELL          23
#define IDS_VOICE_TI                24
#define IDS_VOICE_PCTEL             25
#define IDS_VOICE_CIRRUS            26
#define IDS_VOICE_LUCENT            27
#define IDS_SPEAKERPHONE            28
#define IDS_FAILED_LINE1            29
#define IDS_FAILED_LINE2            30
#define IDS_FAILED_LINE3            31
#define IDS_FAILED_LINE4            32
#define IDS_BLANK_LINE              33
#define IDS_FINISH                  34
#define IDS_VOICE_MOTOROLA          51
#define IDS_VOICE_ROCKWELL_SP       52
#define IDS_VOICE_ESS_SP            53
#define IDS_VOICE_ST                54
#define IDS_VOICE_MOTOROLA_SP       55
#define IDS_CLASS_10                56
#define IDS_VOICE_TOPIC_SP          57
#define IDS_VOICE_ROCKWELL_ADPCM    58

// The wizard's own buttons.
#define IDS_BUTTON_BACK             60
#define IDS_BUTTON_NEXT             61
#define IDS_BUTTON_CANCEL           62
