// Resource numbers of the modem page, its checking and refusal dialogs and the advanced
// modem dialog (modem.rc).
#pragma once

// The modem page.
#define IDD_MODEM_PAGE              1014
// Control numbers have to differ only within one dialog, and the dialogs here do share some: 1006
// is the send speed on this page but software flow control in the advanced dialog. A number
// therefore means something only together with the window it is looked up in.
#define IDC_MODEM_STATUS            1013
#define IDC_MODEM_LIST              1096
#define IDC_MODEM_ADVANCED          1101
// Both speed lists hold the stored option in reverse. An option v from 0 to 5 stands for (v+1) x
// 2400 bps and is entry 6 - v, so 5 (14400) is entry 1 and 0 (2400) is entry 6; -1 is entry 0.
#define IDC_MODEM_SEND_SPEED        1006
#define IDC_MODEM_RECEIVE_SPEED     1007
#define IDC_MODEM_SPEAKER           1008
#define IDC_MODEM_VOLUME            1009
#define IDC_MODEM_LOCATION          1011
#define IDC_MODEM_DIALING           1100
#define IDC_MODEM_DIAL_AS_TYPED     1202
#define IDC_MODEM_LIST_LABEL        1300
#define IDC_MODEM_SEND_LABEL        1301
#define IDC_MODEM_RECEIVE_LABEL     1302
#define IDC_MODEM_SPEAKER_LABEL     1303
#define IDC_MODEM_VOLUME_LABEL      1304
#define IDC_MODEM_VOLUME_LOW        1305
#define IDC_MODEM_VOLUME_HIGH       1306
#define IDC_MODEM_LOCATION_LABEL    1307
#define IDI_MODEM_STATUS            134

// The checking dialog and the reinstall dialog.
#define IDD_MODEM_CHECKING          136
#define IDC_CHECKING_PROGRESS       1000
#define IDC_CHECKING_TEXT           1001
#define IDD_MODEM_REINSTALL         138
#define IDC_REINSTALL_TEXT1         1001
#define IDC_REINSTALL_TEXT2         1002

// The advanced modem dialog: with the voice controls, and without them.
#define IDD_ADVANCED_MODEM          129
#define IDD_ADVANCED_MODEM_FAX      2046
#define IDC_ADV_RESET               1000
#define IDC_ADV_FAX_CLASS           1004
#define IDC_ADV_VOICE_DRIVER        1005
#define IDC_ADV_FLOW_SOFTWARE       1006
#define IDC_ADV_FLOW_HARDWARE       1007
#define IDC_ADV_SILENCE             1008
#define IDC_ADV_INIT                1010
// This button's dialog lives in ringdlg.cpp, which registers its opener with CAdvancedModemDialog
// through a static object.
#define IDC_ADV_DISTINCTIVE_RING    1205
#define IDC_ADV_FAX_LABEL           1011
#define IDC_ADV_VOICE_LABEL         1012
#define IDC_ADV_FLOW_GROUP          1013
#define IDC_ADV_SILENCE_GROUP       1014
#define IDC_ADV_SILENCE_LABEL       1015
#define IDC_ADV_INIT_LABEL          1016

// Texts.
#define IDS_SPEAKER_OFF             6
#define IDS_SPEAKER_UNTIL_CONNECT   7
#define IDS_SPEAKER_ON              8
// String numbers are shared with resource.h, which holds 12 to 14, 16, 472 and 473, so check both
// headers before adding one.
#define IDS_MODEM_NOT_ACTIVATED     18
#define IDS_ADVANCED_NOT_SAVED      23
#define IDS_NO_DIALING_PROPERTIES   446
#define IDS_SPEED_ASAP              449
#define IDS_PROBE_FAILED            450
#define IDS_RESET_FAILED            461
#define IDS_FAX_CLASS_INVALID       469
#define IDS_MODEM_ERROR             471
// resource.h names the same string IDS_CONFIG_ERROR, so the two numbers must change together.
#define IDS_MODEM_CONFIG_ERROR      472  // the library's "configuration error" caption
#define IDS_VOICE_UNKNOWN           490
#define IDS_ENGINE_CONFIG_NOT_SAVED 484
#define IDS_ENGINE_CONFIG_DISK_FULL 485
#define IDS_CLASS1                  452
#define IDS_CLASS1_0                480
#define IDS_CLASS2                  453
#define IDS_CLASS2_0                462
// The voice driver numbers follow neither the order of the names nor an unbroken run, so a text
// cannot be found by adding a list index to the first number.
#define IDS_VOICE_NONE              454
#define IDS_VOICE_CIRRUS            470
#define IDS_VOICE_ESS               478
#define IDS_VOICE_LUCENT            475
#define IDS_VOICE_MOTOROLA          477
#define IDS_VOICE_MOTOROLA_SP       476
#define IDS_VOICE_PCTEL             456
#define IDS_VOICE_PCTEL_SP          481
#define IDS_VOICE_ROCKWELL          455
#define IDS_VOICE_ROCKWELL_ADPCM    483
#define IDS_VOICE_ROCKWELL_SP       474
#define IDS_VOICE_ST                479
#define IDS_VOICE_TI                463
#define IDS_VOICE_TOPIC             482
#define IDS_SILENCE_OFF             457
#define IDS_SILENCE_LOW             458
#define IDS_SILENCE_MEDIUM          459
#define IDS_SILENCE_HIGH            460
