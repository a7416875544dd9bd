// Resource numbers shared by the sample DLL, the sample program and the test executable:
// the same numbers hold different resources in each, so a test sees which module answered.
#pragma once
#define IDD_SAMPLE 100
#define IDC_SAMPLE_TEXT 1001
#define IDS_SAMPLE 1000
#define IDS_SAMPLE_TITLE 0xE000
