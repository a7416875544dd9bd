// Resources of the framework's test executable.
#pragma once
#include "sample_resource.h"

#define IDD_DDX 200
#define IDC_NAME 2001
#define IDC_COUNT 2002
#define IDC_RATIO 2003
#define IDC_OPTION 2004
#define IDC_RADIO1 2005
#define IDC_RADIO2 2006
#define IDC_RADIO3 2007
#define IDC_LIST 2008
#define IDC_COMBO 2009
#define IDC_AFTER 2010

#define IDD_MODELESS 201
#define IDD_OWNERDRAW 202
#define IDC_OWNERBTN 2101
#define IDC_OWNERLIST 2102

#define IDS_TEST_FORMAT 3000
#define IDS_TEST_PROMPT 3001

#define IDR_TESTMENU 300
#define ID_TEST_OPEN 40101
#define ID_TEST_SAVE 40102
#define ID_TEST_EXIT 40103
#define ID_TEST_SMALL 40111
#define ID_TEST_MEDIUM 40112
#define ID_TEST_LARGE 40113

#define IDD_PROP_NAME 210
#define IDD_PROP_FLAG 211
#define IDD_PROP_THIRD 212
#define IDC_THROW 2201
#define IDC_CLOSE_CHANGES 2202
#define IDS_PROP_FLAG 3002
#define IDD_PROP_TOOLBAR 213
#define IDC_TOOLBAR_MARK 2203
#define IDC_VIEW_TOOLBAR 2204
#define ID_VIEW_FIRST 200

// Pages for the keyboard interface of sheets: edits and check boxes with mnemonics.
#define IDD_KEYS_FIRST 214
#define IDD_KEYS_SECOND 215
#define IDC_KEYS_NAME 2301
#define IDC_KEYS_LOUD 2302
#define IDC_KEYS_REMIND 2303
#define IDC_KEYS_CODE 2304

// The document/view tests: one template resource (string, menu, toolbar, bitmap).
#define IDR_MEMO 310
#define ID_MEMO_MARK 40201
#define ID_MEMO_COUNT 40202
#define IDS_MEMO_PAGE 3010
