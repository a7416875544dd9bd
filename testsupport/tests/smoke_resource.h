/*
 * Numbers the smoke test's two dialogs and the first one's controls.
 */
#pragma once
#define IDD_SMOKE      100
#define IDC_NAME       101
#define IDC_COPY       102
#define IDC_ECHO       103
#define IDC_CHOICE     104
#define IDC_WARN       105
#define IDC_OPTION     106
#define IDD_TIMED      200
