// Resource numbers of the send dialogs of VLUTIL32: the attachments dialog, the send-fax
// dialog with its phone-book pane, and the send wizard.
#pragma once

// Templates.
#define IDD_DATAFILE_CHILD 744          // below the wizard's add-file dialog
#define IDD_WIZ_RECIPIENTS 753
#define IDD_WIZ_COVER 754
#define IDD_WIZ_ATTACH 755
#define IDD_WIZ_SCHEDULE 756
#define IDD_ATTACH_CHILD 9514           // below the attachments file dialog
#define IDD_ADVANCED_FAX 9515
#define IDD_SEND_CONTACT 9522
#define IDD_SEND_GROUP 9528

// Menus, accelerators, pictures.
#define IDR_SEND_MENUS 739              // pop-ups: 2 wizard attachments, 3 phone-book list, 4 attachments
#define IDR_PHONEBOOK_KEYS 769
#define IDI_SEND_NEW 722
#define IDI_PRINT_JOB 723
#define IDI_SEND_EDIT 746
#define IDI_RECIPIENT 765
#define IDB_WIZ_RECIPIENTS 5441
#define IDB_WIZ_COVER 761
#define IDB_WIZ_ATTACH 762
#define IDB_WIZ_SCHEDULE 763
#define IDB_PHONEBOOK_BUTTON 770
#define IDB_ADD_RECIPIENT 745

// Commands and controls.
#define IDC_FAX_NUMBER 1603
#define IDC_OPTIONS 1608
#define IDC_COVER_CHECK 3305
#define IDC_LOGO 4201
#define IDC_MEMO 4300
#define IDC_PREVIEW 4606
#define IDC_REMOVE 4801
#define IDC_SAVE_TO_FILE 4900
#define IDC_SUBJECT 4922
#define IDC_COMPANY 5002
#define IDC_NAME 5003
#define IDC_LAST_NAME 5004
#define IDC_ADD_FILE 5408
#define IDC_SEND_AS_DATA 5416
#define IDC_DATA_GROUP 1119
#define IDC_RADIO_NOW 5420
#define IDC_RADIO_AT 5421
#define IDC_RADIO_MANUAL 5422
#define IDC_RADIO_HOLD 5423
#define IDC_NEW_RECIPIENT 5426
#define IDC_SENDER 5429
#define IDC_FIRST_NAME 5432
#define IDC_ATTACH_LIST 5434
#define IDC_OPEN_FILE 5435
#define IDC_RECIPIENT_LIST 5436
#define IDC_ADVANCED 5438
#define IDC_PANE_TOGGLE 5448
#define IDC_ATTACH_OK 5451
#define IDC_ATTACH_HELP 5452
#define IDC_ATTACHMENTS 9500
#define IDC_SCHEDULE 9501
#define IDC_PB_ADD 9503
#define IDC_PB_FILES 9504
#define IDC_PB_LIST 9505
#define IDC_PB_PROPERTIES 9506
#define IDC_PB_DELETE 9507
#define IDC_SMALL_MARK 9510
#define IDC_LARGE_MARK 9511
#define IDC_SCAN 9513
#define IDC_PB_NEW_GROUP 9533
#define IDC_PB_SEND_TO 9537
#define IDC_DATE 3400
#define IDC_TIME 5001
#define IDC_HELP_BUTTON 57670
#define ID_OPEN_ITEM 771
#define ID_PB_CUT 510
#define ID_PB_COPY 511
#define ID_PB_PASTE 512
#define ID_PB_SELECT_ALL 514

// Contact and group dialogs of the pane.
#define IDC_CT_FIRST 9516
#define IDC_CT_LAST 9517
#define IDC_CT_COMPANY 9518
#define IDC_CT_VOICE 9519
#define IDC_CT_FAX 9520
#define IDC_CT_COMMENTS 9521
#define IDC_GR_NAME 9529
#define IDC_GR_ENTRIES 9530
#define IDC_GR_MEMBERS 9531
#define IDC_GR_COMMENTS 9532
#define IDC_GR_ADD 3100

// Strings.
#define IDS_SD_PREVIEW_NAME 8609
#define IDS_SD_COVER_STATUS 7700        // held by the send path's table
#define IDS_SD_ERROR 20016              // held by the library shell's table
#define IDS_SD_WINEXEC_FAILED 9300
#define IDS_SD_EDIT_TITLE 9301
#define IDS_SD_FINISH_SEND 9305
#define IDS_SD_FINISH_END 9306
#define IDS_SD_ADVANCED 9308
#define IDS_SD_DATA_FILE 9309
#define IDS_SD_FACSIMILE 9310
#define IDS_SD_ONE_PAGE 9311
#define IDS_SD_KILOBYTES 9312
#define IDS_SD_PRINT_JOB 9313
#define IDS_SD_NO_FILE 9314
#define IDS_SD_PANE_SHOW 9315
#define IDS_SD_PANE_HIDE 9316
#define IDS_SD_LOOK_IN 9317
#define IDS_SD_FAX_LABEL 9530
#define IDS_SD_VOICE_LABEL 9531
#define IDS_SD_COMMENTS_LABEL 9532
#define IDS_SD_ASK_OVERWRITE 9533
#define IDS_SD_PASTE_FAILED 9534
#define IDS_SD_ATTACH_FILTER 9535
#define IDS_SD_NOT_FOUND 9536
#define IDS_SD_ASK_DELETE 9537
#define IDS_SD_DELETE_CAPTION 9538
#define IDS_SD_ATTACH_BUTTON 9539
#define IDS_SD_PB_ERROR 9523
#define IDS_SD_NEW_CONTACT 9524
#define IDS_SD_CONTACT_PROPS 9525
#define IDS_SD_NEED_NAME 9526
#define IDS_SD_DUPLICATE_NAME 9527
#define IDS_SD_NEW_GROUP 9528
#define IDS_SD_GROUP_PROPS 9529
#define IDS_SD_ATTACH_TITLE 7103
#define IDS_SD_SEND_TITLE 7501
#define IDS_SD_COL_SIZE 7502
#define IDS_SD_COL_TYPE 7503
#define IDS_SD_COL_SENDAS 7504
#define IDS_SD_FAX_FILTER 7602
#define IDS_SD_ADD_FILTER 7604
#define IDS_SD_COL_FAX 7605
#define IDS_SD_COL_NAME 7609
// The logo filter of both send dialogs: string 6003 (a string in 8192-8207 beside the two
// other tables of that block makes the linker crash).
#define IDS_SD_LOGO_FILTER 6003
#define IDS_SD_MANUAL_ONE 8314
#define IDS_SD_NOTHING_TO_SEND 8403
#define IDS_SD_NO_RECIPIENT 8404
#define IDS_SD_LOGO_TITLE 8502
#define IDS_SD_PB_CANNOT_OPEN 8503
#define IDS_SD_PB_FILTER 8601
#define IDS_SD_MEMO_TOO_LONG 8608
#define IDS_SD_PB_CANNOT_SAVE 8901
#define IDS_SD_SELECT_FILES 8904
#define IDS_SD_SAVE_TITLE 8906
#define IDS_SD_GROUP_MARK 20001
#define IDS_SD_PAGES 20017
#define IDS_SD_COL_COMPANY 20018
#define IDS_SD_WIZ_LOGO_FILTER 6003
#define IDS_SD_WIZ_LOGO_TITLE 6004
#define IDS_SD_NAME_TOO_LONG 9540
#define IDS_SD_SCAN_TIMEOUT 9541
