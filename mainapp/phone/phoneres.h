// Resource numbers of the phone panel and its display (phone.rc).
#pragma once

// Display lines and their frame.
#define IDC_LCD_FRAME            2201
// The four display lines take the numbers 2202 to 2205, and CLcdDisplay::Attach subclasses them
// one by one. It fails as a whole if the panel's dialog lacks one of them.
#define IDC_LCD_TIMER            2202
#define IDC_LCD_STATUS           2203
#define IDC_LCD_DATETIME         2204
#define IDC_LCD_NUMBER           2205

// Panel controls.
#define IDC_PANEL_INBOX          2301
#define IDC_PANEL_OUTBOX         1600
// The order is that of the keypad's rows, not of the digits: 0 is the eleventh key, so its control
// is 1407 + 10 = 1417.
#define IDC_KEY_FIRST            1407  // 1407-1418: 1-9, *, 0, #
#define IDC_KEY_LAST             1418
#define IDC_PANEL_CLEAR          1042
#define IDC_PANEL_DIAL           1406
#define IDC_PANEL_FLASH          1604
#define IDC_PANEL_MUTE           2312
#define IDC_PANEL_HOLD           1801
#define IDC_PANEL_SPEAKER        2924
#define IDC_NUMBER_LABEL         2925
#define IDC_KEYPAD_FRAME         2926
#define IDC_SPEAKER_LABEL        2927
#define IDC_LINE_FRAME           2928
#define IDC_MICROPHONE_LABEL     2929
#define IDC_LEVELS_FRAME         2930
#define IDC_SPEAKER_LEVEL        1000
#define IDC_MICROPHONE_LEVEL     1001
#define IDC_FULL_BOTTOM          1028
#define IDC_COMPACT_BOTTOM       1029
#define IDC_SPEED_LABEL_FIRST    2913  // 2913-2920
#define IDC_PHONEBOOK_FILES      1038

// Bitmaps.
#define IDB_CLEAR                167
#define IDB_KEY_FIRST            200   // 200-211, as the keypad's controls
#define IDB_LINE_UP              213
#define IDB_HANGUP               214
#define IDB_LINE_DOWN            215
#define IDB_INBOX                216
#define IDB_INBOX_BLINK          217

// Texts of the panel.
#define IDS_PICK_UP_HANDSET      176
#define IDS_DRIVER_NOT_READY     177
#define IDS_LINE_BUSY            178
#define IDS_NO_DIAL_TONE         179
#define IDS_UNRECOVERABLE        180
#define IDS_NOT_INITIALIZED      321
#define IDS_NO_PHONEBOOK_FILE    324
#define IDS_SPEAKER              357
#define IDS_HANGUP               358
// Same value as IDC_PANEL_CLEAR. Strings and controls are looked up separately, so the two do not
// clash.
#define IDS_CLEAR_TIP            1042
#define IDS_PAGE_SPEEDDIAL       61931
#define IDS_PAGE_PHONEBOOK       61932
#define IDS_NO_TAB               61933
#define IDS_MENU_MUSIC_ON_HOLD   61964
#define IDS_PHONEBOOK_FILTER     61972

// Texts of the display.
#define IDS_LCD_CALL_TIMER       192
#define IDS_LCD_COUNTS           193
// CLcdDateTime fills this format with three strings in a fixed order: weekday, date, time. A
// changed text must keep three string fields in that order.
#define IDS_LCD_DATETIME         208
// The weekday is found by adding tm_wday, which is 0 for Sunday: Wednesday is 209 + 3 = 212. The
// seven names must stay consecutive.
#define IDS_LCD_SUNDAY           209   // 209-215: Sun-Sat
#define IDS_LCD_DIALING          802
#define IDS_LCD_IDLE             848
