// Resource ids of the button and status control tests.
#pragma once

#define IDB_SHAPE 310
#define IDB_BLOCK 311
#define IDB_MISSING 399

#define IDD_BUTTONHOST 410

#define IDC_BMBUTTON 1100
#define IDC_BMBUTTON2 1101
#define IDC_TEXTBUTTON 1102
#define IDC_PLAINBUTTON 1103
#define IDC_STATUSBOX 1104
