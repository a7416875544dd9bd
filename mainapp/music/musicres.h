// Resource numbers of the music-on-hold sheet (VLMAIN32).
#pragma once

#define IDD_MUSIC_CONTROL        1504
#define IDD_MUSIC_PLAYLIST       105
#define IDC_MUSIC_ENABLED        2611
#define IDC_MUSIC_LINE_IN        2311
#define IDC_MUSIC_MULTIMEDIA     2308
#define IDC_MUSIC_CONTINUE       2901
#define IDC_MUSIC_RESTART        2902
#define IDC_MUSIC_LIST           1024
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
