// Resources of the configuration tests.
#pragma once

#define IDD_CFGTEST_HOST    9001
#define IDC_CFGTEST_COMBO   6002
#define IDD_CFGTEST_ACTIONS 9002
#define IDD_CFGTEST_DEVICES 9003
#define IDC_CFGTEST_DEVICES 9004
