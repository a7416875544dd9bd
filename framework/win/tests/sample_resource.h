// Resource numbers shared by the sample DLL, the sample program and the test executable:
// the same numbers hold different resources in each, so a test sees which module answered.
#pragma once
#define IDD_SAMPLE 100
#define IDC_SAMPLE_TEXT 1001
#define IDS_SAMPLE 1000
#define IDS_SAMPLE_TITLE 0xE000
// Property sheet of the sample DLL (the test program has pages with the same numbers).
#define IDD_SAMPLE_PAGE1 110
#define IDD_SAMPLE_PAGE2 111
#define IDC_SAMPLE_NAME 1002
#define IDC_SAMPLE_COUNT 1003
#define IDC_SAMPLE_FLAG 1004
#define IDS_SAMPLE_SHEET 1001
#define IDS_SAMPLE_PAGE2 1002
