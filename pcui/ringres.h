// Resource numbers of the distinctive ring and caller ID dialog and of the ring response
// dialog (ring.rc).
#pragma once

// The distinctive ring and caller ID dialog.
#define IDD_DISTINCTIVE_RING        139
#define IDC_RING_SERVICES           3319
#define IDC_RING_ON_ANSWER          3320
#define IDC_RING_INIT               3321
#define IDC_RING_PATTERN1           3323
#define IDC_RING_PATTERN2           3322
#define IDC_RING_PATTERN3           3324
#define IDC_RING_RESPONSES          3318
#define IDC_RING_CALLER_ID          3317
#define IDC_RING_CALLER_ID_INIT     1257
#define IDC_RING_GROUP              3330
#define IDC_RING_INIT_LABEL         3331
#define IDC_RING_PATTERN1_LABEL     3332
#define IDC_RING_PATTERN2_LABEL     3333
#define IDC_RING_PATTERN3_LABEL     3334
#define IDC_RING_CALLER_ID_GROUP    3335
#define IDC_RING_CALLER_ID_LABEL    3336

// The ring response dialog.
#define IDD_RING_RESPONSES          230
#define IDC_RESPONSE1               1016
#define IDC_RESPONSE2               1017
#define IDC_RESPONSE3               1018
#define IDC_RESPONSE_TEXT           1019
#define IDC_RESPONSE1_LABEL         1020
#define IDC_RESPONSE2_LABEL         1021
#define IDC_RESPONSE3_LABEL         1022

// Texts.
#define IDS_RING_NO_CONNECTION      520
