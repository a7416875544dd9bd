// Resource and command numbers of the fax viewer VLVIEW32.
#pragma once

// The document template: menu, accelerators, icon and document strings; the main toolbar's bitmap.
#define IDR_MAINFRAME 2
#define IDB_MAINBAR_SMALL 2
#define IDB_MARKUPBAR_SMALL 108
#define IDB_MAINBAR_LARGE 141
#define IDB_MARKUPBAR_LARGE 142
#define IDC_BUSY 120

#include "dlgres.h"  // the About box's caption and title
#include "storeres.h"  // the document's texts
#define IDS_OLE_INIT_FAILED 128

#define IDD_ABOUTBOX 1100
#define IDC_ABOUT_TITLE 1112
#define IDC_ABOUT_VERSION 1113
#define IDC_ABOUT_DATE 4403
#define IDC_ABOUT_LABEL 1115
#define IDC_ABOUT_IDENTITY 1116
#define IDC_ABOUT_OWNER 1117
#define IDC_ABOUT_ORGANIZATION 1118
#define IDC_ABOUT_ICON 1119

#define IDC_ZOOMBOX 104

// The commands of the document, the view and the frame.
#include "viewcmds.h"
