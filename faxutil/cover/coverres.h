// Resource numbers of the cover page and header line texts.
#pragma once

#define IDS_COVER_LOGO_FAILED 7304    // "%s\n...: %s": the logo path and the error text
#define IDS_COVER_CALLBACK 7310
#define IDS_COVER_CC 7311
#define IDS_COVER_COMPANY 7312
#define IDS_COVER_DATE_FORMAT 7313    // month, day, year, weekday in four passes
#define IDS_COVER_DATE 7314
#define IDS_COVER_FAX_NUMBER 7315
#define IDS_COVER_FROM 7316
#define IDS_COVER_MEMO 7317
#define IDS_COVER_PAGES 7318
#define IDS_COVER_SUBJECT 7320
#define IDS_COVER_TIME 7322
#define IDS_COVER_TO 7323
#define IDS_HEADER_DATE_TIME 7800     // month and time, then day, then year
#define IDS_HEADER_FAX_NUMBER 7801
#define IDS_HEADER_STATION 7802
#define IDS_HEADER_PAGE 7803
#define IDS_COVER_WEEKDAY_FIRST 8206  // Sunday ... Saturday
#define IDS_COVER_MONTH_FIRST 8213    // January ... December
#define IDS_COVER_ERROR_CAPTION 20016 // the library's error caption
