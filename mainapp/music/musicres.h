// Resource numbers of the music-on-hold sheet (VLMAIN32).
#pragma once

// Numbers by which the code finds the sheet's dialogs, controls, strings, menu and accelerators; a
// number changed here must change in the resources too.
#define IDD_MUSIC_CONTROL        1504
#define IDD_MUSIC_PLAYLIST       105
#define IDC_MUSIC_ENABLED        2611
#define IDC_MUSIC_LINE_IN        2311
#define IDC_MUSIC_MULTIMEDIA     2308
#define IDC_MUSIC_CONTINUE       2901
#define IDC_MUSIC_RESTART        2902
#define IDC_MUSIC_TOOLBAR_SITE   1024
#define IDC_MUSIC_LIST           1027
#define IDC_MUSIC_VIEWBAR        137
#define IDC_MUSIC_UP             1025
#define IDC_MUSIC_DOWN           1026
#define IDC_MUSIC_ADD            1102
#define IDC_MUSIC_REMOVE         2803
#define IDC_MUSIC_TEST           3000
#define IDC_MUSIC_VOLUME         3201
#define IDS_MUSIC_CAPTION        167
#define IDS_MUSIC_NAME           517
#define IDS_MUSIC_LENGTH         518
#define IDS_MUSIC_TYPE           519
#define IDS_MUSIC_WAVE           513
#define IDS_MUSIC_MIDI           514
#define IDS_MUSIC_CD             515
#define IDS_MUSIC_FILTER         415
#define IDS_MUSIC_ATTACH         424
#define IDS_MUSIC_BUSY           425
#define IDS_MUSIC_ADD_ERROR      426
#define IDS_MUSIC_NOT_ADDED      427
// The view bar's buttons and bitmaps; their tool tips are strings 142 to 145.
#define ID_MUSIC_TB_LARGEICONS   142
#define ID_MUSIC_TB_SMALLICONS   143
#define ID_MUSIC_TB_LIST         144
#define ID_MUSIC_TB_REPORT       145
#define IDR_MUSIC_POPUP          140
#define IDR_MUSIC_ACCEL          163
// Commands of the pop-up menu, handled in CPlayListPage::OnCommand. UpdateMenu grays the four that
// depend on the selection and leaves ID_MUSIC_ADDFILES alone.
#define ID_MUSIC_MOVEUP          40020
#define ID_MUSIC_MOVEDOWN        40021
#define ID_MUSIC_ADDFILES        40022
#define ID_MUSIC_DELETE          40023
#define ID_MUSIC_TESTITEMS       40024
// The view commands do not follow the list's view numbers: the report comes last here but is view
// 1, so kViewItems maps them.
#define ID_MUSIC_LARGEICONS      40095
#define ID_MUSIC_SMALLICONS      40096
#define ID_MUSIC_LISTVIEW        40097
#define ID_MUSIC_REPORT          40098
// The accelerator's own command for deleting; OnCommand treats it like ID_MUSIC_DELETE.
#define ID_MUSIC_DELETEKEY       40121
