// Resource numbers of the program configuration library VLPCUI32.
#pragma once

// The play-list player.
#define IDD_PLAYLIST            110
#define IDC_PLAY_PROGRESS       1077
#define IDC_PLAY_DURATION       1079
#define IDC_PLAY_POSITION       1080
#define IDC_PLAY_LABEL          1081
#define IDC_PLAY_NAME           1082

#define IDS_PLAY_TRACK          12
#define IDS_PLAY_FILE           13
#define IDS_NO_TIMER            14
#define IDS_PLAY_FAILED         16
#define IDS_CONFIG_ERROR        472
#define IDS_PLAY_ERROR          473
