/* Resource ids of the printer driver's user-interface library. */
#ifndef VL_DRVUI_RESOURCE_H
#define VL_DRVUI_RESOURCE_H

/* The test expects 101 both as the added page's DlgTemplateID and as its option's lParam, so a new
   number here has to be matched there. */
#define IDD_DEVMODE          101
#define IDI_PORTRAIT         102
#define IDI_LANDSCAPE        103
#define IDB_LEGAL            203
#define IDB_A4               205
#define IDB_LETTER           207

/* Control ids are looked up inside a dialog, so code and dialog template must agree on them. */
#define IDC_RESOLUTION       1000
#define IDC_PORTRAIT         1002
#define IDC_LANDSCAPE        1003
#define IDC_LETTER           1011
#define IDC_LEGAL            1012
#define IDC_A4               1013
#define IDC_PAPER_GROUP      1020
#define IDC_ORIENT_GROUP     1021
#define IDC_RESOLUTION_LABEL 1022
#define IDC_LETTER_SIZE      1023
#define IDC_LEGAL_SIZE       1024
#define IDC_A4_SIZE          1025
#define IDC_PORTRAIT_ICON    1026
#define IDC_LANDSCAPE_ICON   1027

#define IDS_TAB_NAME         2000
#define IDS_STANDARD         2001
#define IDS_FINE             2002

#endif
