// Resource ids of the multi-column list box tests.
#pragma once

#define IDD_EXTHOST 500
#define IDM_EXTPOPUP 501
#define IDC_EXTLIST 1100
#define IDM_EXT_OPEN 40001
#define IDS_EXT_NAME 600
#define IDS_EXT_NUMBER 601
#define IDS_EXT_CITY 602
