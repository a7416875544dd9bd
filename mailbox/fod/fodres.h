// Resource numbers of the fax-on-demand documents of VLMBOX32. The strings sit in blocks of
// their own: the library's other string tables hold the blocks of the lower numbers, and the
// linker takes one table per block.
#pragma once

#define IDD_MBXCFG_FAX_GENERAL 136
#define IDD_DOC_NUMBER 167

#define IDC_FOD_CABINET 1058
#define IDC_FOD_VIEW 5200
#define IDC_FOD_ADD 3100
#define IDC_FOD_LIST 5434
#define IDC_FOD_BROWSE 5408
#define IDC_FOD_REMOVE 4801
#define IDC_FOD_PROPERTIES 5409
#define IDC_FOD_OPTIONS 1608
#define IDC_FOD_TOOLBAR_PLACE 1065
#define IDC_FOD_CABINET_LABEL 1059
#define IDC_FOD_LIST_LABEL 5435
#define IDC_DOCNUM_CURRENT 1071
#define IDC_DOCNUM_NEW 1072

#define IDS_FOD_LIST_FILE 2401        // "%s%08lX.TTL"
#define IDS_FOD_COL_NAME 2402
#define IDS_FOD_COL_SIZE 2403
#define IDS_FOD_COL_NUMBER 2404
#define IDS_FOD_COL_SEND_AS 2405
#define IDS_FOD_CAB_NAME 2406
#define IDS_FOD_CAB_SIZE 2407
#define IDS_FOD_CAB_TYPE 2408
#define IDS_FOD_FAX 2409
#define IDS_FOD_DATA_FILE 2410
#define IDS_FOD_SIZE_K 2411
#define IDS_FOD_ONE_PAGE 2412
#define IDS_FOD_PAGES 2413
#define IDS_FOD_NUMBER_TAKEN 2414
#define IDS_FOD_ERROR_CAPTION 2415
#define IDS_FOD_CANNOT_LOAD 2416
#define IDS_FOD_LOAD_CAPTION 2417
#define IDS_FOD_FILTER 2418
#define IDS_FOD_ATTACH_TITLE 2419
