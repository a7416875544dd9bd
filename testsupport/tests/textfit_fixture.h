/*
 * Numbers the text-fit dialog and its controls; the test expects exactly the _CUT ones reported,
 * and spells out 300 and 304 in a string.
 */
#pragma once
#define IDD_FIT_CASES        300
#define IDC_FIT_STATIC       301
#define IDC_FIT_WRAPPED_CUT  302
#define IDC_FIT_WRAPPED      303
#define IDC_FIT_NOWRAP_CUT   304
#define IDC_FIT_ELLIPSIS     305
#define IDC_FIT_CHECK_CUT    306
#define IDC_FIT_CHECK        307
#define IDC_FIT_RADIO_CUT    308
#define IDC_FIT_MULTILINE    309
#define IDC_FIT_BUTTON_CUT   310
#define IDC_FIT_BUTTON       311
#define IDC_FIT_GROUP_CUT    312
#define IDC_FIT_OWNERDRAW    313
#define IDC_FIT_EDIT         314
