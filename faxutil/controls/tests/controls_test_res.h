// The host dialog of the time and date edit tests.
#pragma once
#define IDD_SPINHOST 100
#define IDC_HOST_TIME 101
#define IDC_HOST_DATE 102
#define IDC_HOST_OTHER 103
