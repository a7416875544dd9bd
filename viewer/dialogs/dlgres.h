// Resource numbers of the viewer's dialogs, colour names and zoom text.
#pragma once

// Dialog templates.
#define IDD_GOTO_PAGE 105
#define IDD_ZOOM 106
#define IDD_COLORS 110
#define IDD_OCR_STATUS 112
#define IDD_FILE_EXPORT 113
#define IDD_PRINTING 114
#define IDD_MERGING_MARKUP 117
#define IDD_CONVERTING 122

// Controls.
#define IDC_ZOOM_TEXT 104
#define IDC_GOTO_PAGE 1000
#define IDC_COLORS_WIDTH 1001
#define IDC_COLORS_LINE 1002
#define IDC_COLORS_FILL 1004
#define IDC_PROGRESS_TEXT 1005
#define IDC_PROGRESS_BAR 1007
#define IDC_EXPORT_ALL 1027
#define IDC_EXPORT_SELECTED 1028
#define IDC_EXPORT_CURRENT 1029
#define IDC_EXPORT_FROM 1030
#define IDC_EXPORT_FIRST 1031
#define IDC_EXPORT_LAST 1032

// Colour names (80 to 95 in the order of the colour list), "(none)", "(custom)".
#define IDS_COLOR_BLACK 80
#define IDS_COLOR_WHITE 95
#define IDS_COLOR_NONE 96
#define IDS_COLOR_CUSTOM 97
// The zoom text's percent sign.
#define IDS_ZOOM_PERCENT 98
// The About box's caption and title (the program's name joins the product's).
#define IDS_APP_VERSION_CAPTION 99
#define IDS_APP_VERSION_TITLE 100
// The progress texts of saving recognised text and of merging markup.
#define IDS_OCR_SAVING 1025
#define IDS_MERGING_PAGE 1026
