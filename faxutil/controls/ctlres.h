// Resource numbers of the scheduling controls and the option dialogs of VLUTIL32.
#pragma once

#define IDD_COVER_OPTIONS 766           // "Opzioni frontespizio"
#define IDD_SCHEDULE 767                // "Proprietà pianificazione"
#define IDD_CONVERT_OPTIONS 2005        // "Converti opzioni file"
#define IDD_FAX_FILE_OPTIONS 2006       // "Opzioni del file fax"

// Schedule dialog
#define IDC_SCHED_NOW 5420
#define IDC_SCHED_AT 5421
#define IDC_SCHED_MANUAL 5422
#define IDC_SCHED_HOLD 5423
#define IDC_SCHED_DATE 3400
#define IDC_SCHED_TIME 5001
#define IDC_SCHED_LONG_DISTANCE 5416
#define IDC_SCHED_DIAL_AS_TYPED 5450
#define IDC_SCHED_POLL 1609

// Cover options dialog
#define IDC_COVER_CALLBACK 3300
#define IDC_COVER_SENDER 5429

// Conversion and fax file options dialogs
#define IDC_OPT_FILE 3600
#define IDC_OPT_SEND_AS 5025
#define IDC_OPT_PAGE_SIZE 4603
#define IDC_OPT_STANDARD 4803
#define IDC_OPT_FINE 4802
#define IDC_OPT_PORTRAIT 4502
#define IDC_OPT_LANDSCAPE 4501
#define IDC_OPT_ORIENT_ICON 4500
#define IDC_OPT_ALL_PAGES 4601
#define IDC_OPT_PAGE_RANGE 4602
#define IDC_OPT_FIRST_PAGE 3603
#define IDC_OPT_LAST_PAGE 5005
#define IDC_OPT_TO_LABEL 4600
#define IDC_OPT_PASSWORD_CHECK 1610
#define IDC_OPT_PASSWORD 1611

#define IDI_PORTRAIT 70
#define IDI_LANDSCAPE 71

#define IDS_FILES_SELECTED 8405         // "(%d file selezionati)"
#define IDS_SEND_AS_FAX 7600            // "Facsimile"
#define IDS_SEND_AS_DATA 7400           // "File di dati"
#define IDS_PAGE_LETTER 8201
#define IDS_PAGE_LEGAL 8200
#define IDS_PAGE_A4 7100
#define IDS_BAD_DATE 7950
#define IDS_BAD_TIME 7951
