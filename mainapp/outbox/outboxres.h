// Resource numbers of the outbox and the send log (VLMAIN32).
#pragma once

// These numbers tie the code to the resource templates, so a value changed here must change in the
// resource script too. Dialogs, icons, menus and strings are looked up by type, so equal numbers
// clash just within one type.
#define IDD_OUTBOX               1506
#define IDD_SENDLOG              1505
#define IDD_PRINT_STATUS         115
#define IDI_OUTBOX               120
#define IDI_SENDLOG              119
#define IDR_OUTBOX_POPUP         148
#define IDR_SENDLOG_POPUP        149
#define IDR_OUTBOX_ACCEL         186
#define IDR_SENDLOG_ACCEL        185
#define IDR_OUTBOX_MENU          22000
#define IDR_SENDLOG_MENU         22001

// Controls of both windows.
#define IDC_TASK_PLACEHOLDER     1022
#define IDC_TASK_FRAME           1037
// The list is not part of the dialog template: the window creates it at run time with this ID, on
// the spot of the placeholder control.
#define IDC_TASK_LIST            1900
#define IDC_TASK_PROPERTIES      1029
#define IDC_TASK_RESEND          2619
#define IDC_TASK_DELETE          1401
#define IDC_TASK_CLOSE           1300
#define IDC_PRINT_STATUS_TEXT    1616
#define IDC_PRINT_STATUS_DEVICE  1621

// Commands shared by both windows.
#define ID_TASK_REFRESH          40007
#define ID_TASK_HELP             40093
#define ID_TASK_CLOSE            40085

// Outbox commands.
#define ID_OUTBOX_PROPERTIES     40060
// Properties and Delete have two IDs apiece, and the outbox handles both the same way; enabling or
// graying one must be done for its twin too.
#define ID_OUTBOX_PROPERTIES2    40083
#define ID_OUTBOX_DELETE         40062
#define ID_OUTBOX_DELETE2        40084
#define ID_OUTBOX_HOLD           40063
#define ID_OUTBOX_SEND_NOW       40127
#define ID_OUTBOX_OFFLINE        40124
// First of a block of consecutive IDs, one for each outbox column: 40112 to 40116 for columns 0 to
// 4. ID_OUTBOX_ASCENDING follows at 40117, so a sixth column would collide with it.
#define ID_OUTBOX_SORT_FIRST     40112
#define ID_OUTBOX_ASCENDING      40117
#define ID_OUTBOX_DESCENDING     40118
// Shares 40091 with ID_SENDLOG_RESEND2, as the two DELETE2 commands share 40084. The receiving
// window's message map decides the meaning, so these IDs must not be handled in a place common to
// both windows.
#define ID_OUTBOX_EXIT           40091
#define ID_OUTBOX_ABOUT          40092

// Send-log commands.
#define ID_SENDLOG_RESEND        40064
#define ID_SENDLOG_RESEND2       40091
#define ID_SENDLOG_PRINT         40065
// Equals MFC's standard ID_FILE_PRINT.
#define ID_SENDLOG_PRINT2        57607
#define ID_SENDLOG_DELETE        40066
#define ID_SENDLOG_DELETE2       40084
#define ID_SENDLOG_VIEW          40067
#define ID_SENDLOG_VIEW2         40094
#define ID_SENDLOG_PRINTLOG      40068
#define ID_SENDLOG_PRINTLOG2     40096
#define ID_SENDLOG_ASCENDING     40080
#define ID_SENDLOG_DESCENDING    40081
#define ID_SENDLOG_ABOUT         40098
// Unlike the outbox's block, these numbers do not rise in the order listed, so adding an index to
// the first ID does not give the next command.
#define ID_SENDLOG_SORT_RECIPIENT 40075
#define ID_SENDLOG_SORT_NUMBER   40073
#define ID_SENDLOG_SORT_DATE     40076
#define ID_SENDLOG_SORT_USERID   40074
#define ID_SENDLOG_SORT_STATUS   40072
#define ID_SENDLOG_SORT_PAGES    40077
#define ID_SENDLOG_SORT_DURATION 40078
#define ID_SENDLOG_SORT_SPEED    40079

// Strings.
#define IDS_TASK_DATE            226
// A printf format that receives two integers, the rows shown and the total; a translation must
// keep both in that order.
#define IDS_TASK_SHOWN_OF        233
#define IDS_TASK_QUEUE_UNREADABLE 61992
#define IDS_TASK_PAGES           228
#define IDS_TASK_USERID          224
#define IDS_TASK_DURATION        227
#define IDS_TASK_MANUAL_DIAL     20000
#define IDS_TASK_GROUP           20001
// ResultText loads these strings by literal number, so the block cannot be moved by changing this
// value alone.
#define IDS_RESULT_FIRST         256   // 256 "Sent" ... 270
#define IDS_RESULT_FAILED        269
#define IDS_OUTBOX_RECIPIENT     61953
#define IDS_OUTBOX_FAX_NUMBER    61916
#define IDS_TASK_STATUS          61893
#define IDS_OUTBOX_CAPTION       61909
#define IDS_OUTBOX_DELETE_SEL    61910
#define IDS_OUTBOX_DELETE_ALL    61911
#define IDS_OUTBOX_COVERSHEET    61915
#define IDS_OUTBOX_MULTIPLE      61917
#define IDS_OUTBOX_POLL_ONLY     61918
#define IDS_OUTBOX_READY         61919
#define IDS_OUTBOX_TRY           61920
#define IDS_OUTBOX_SENDING       61921
#define IDS_OUTBOX_PROCESSING    61922
#define IDS_OUTBOX_ON_HOLD       61923
#define IDS_OUTBOX_FAILED        61924
// A format that receives the result text as a string, whereas IDS_OUTBOX_TRY and
// IDS_OUTBOX_RETRY_LIMIT receive the attempts count as an integer.
#define IDS_OUTBOX_FAILED_WITH   61963
#define IDS_OUTBOX_RETRY_LIMIT   9512
#define IDS_OUTBOX_CANT_EDIT_SENDING 61927
#define IDS_OUTBOX_NOT_OURS      61930
#define IDS_OUTBOX_QUEUE_BUSY    61991
#define IDS_SENDLOG_CAPTION      61908
#define IDS_SENDLOG_RECIPIENT    61895
#define IDS_SENDLOG_NUMBER       61974
#define IDS_SENDLOG_SPEED        61896
#define IDS_SENDLOG_G3           806
#define IDS_SENDLOG_ECM2D        887
#define IDS_SENDLOG_ECM          888
#define IDS_SENDLOG_2D           889
#define IDS_PRINT_JOB_PREFIX     446
#define IDS_PRINT_JOB_MORE       447
#define IDS_PRINT_ON_PORT        448
#define IDS_PRINT_PAGE_STATUS    449
#define IDS_PRINT_CANT           452
#define IDS_VIEWER_FAILED        238
#define IDS_ERROR_CAPTION        320
#define IDS_SENDLOG_NO_FILE      61948
#define IDS_SENDLOG_INVALID_ITEM 61950
#define IDS_SENDLOG_DATA_FILE    61952
#define IDS_SENDLOG_RECORDS      61912
#define IDS_SENDLOG_ON_PORT      61913
#define IDS_SENDLOG_CANT_PRINT   61914
