// Resource numbers of the test scanner's window.
#pragma once

#define IDD_TESTSCAN 100
#define IDC_TESTSCAN_SCAN 101
#define IDC_TESTSCAN_TEXT 102
