// Resource ids of the phone-book dialog's printing, About box, text files and clipboard.
#pragma once

// Dialog templates.
#define IDD_PBK_PRINT 132        // the print dialog with the record-kind choice
#define IDD_PBK_PRINTING 1046    // "Printing..." status
#define IDD_PBK_ABOUT 1057

// Controls of the print dialog (the print range buttons are the system dialog's own ids).
#define IDC_PBK_PRINT_ALL 1056
#define IDC_PBK_PRINT_SELECTION 1057
#define IDC_PBK_PRINT_BOTH 1059
#define IDC_PBK_PRINT_ENTRIES 1060
#define IDC_PBK_PRINT_GROUPS 1061
#define IDC_PBK_KIND_GROUP 1062

// Controls of the status dialog.
#define IDC_PBK_PROGRESS 1044
#define IDC_PBK_PRINTER 1045

// Controls of the About box.
#define IDC_PBK_ABOUT_NAME 1048
#define IDC_PBK_ABOUT_VERSION 1049
#define IDC_PBK_ABOUT_DATE 1050
#define IDC_PBK_ABOUT_OWNER 1053
#define IDC_PBK_ABOUT_COMPANY 1054
#define IDC_PBK_ABOUT_LABEL 1055
#define IDC_PBK_ABOUT_CODE 1056
#define IDC_PBK_ABOUT_ICON 1047

// The phone-book dialog's icon (the library's own resources), shown in the About box.
#define IDI_PBK_ICON 133

// Strings.
#define IDS_PBK_DOCUMENT 36          // "Phonebook - "
#define IDS_PBK_NONE 37              // "(none)"
#define IDS_PBK_PROGRESS 38          // "Phonebook records (%d of %d) to"
#define IDS_PBK_PRINTER_ON 39        // "%s on %s"
#define IDS_PBK_CANT_PRINT 40        // "Can't print:  %s"
#define IDS_PBK_FAX 41               // "Fax #"
#define IDS_PBK_VOICE 42             // "Voice #"
#define IDS_PBK_COMMENTS 43          // "Comments"
#define IDS_PBK_GROUP_NAME 44        // "Group Name"
#define IDS_PBK_GROUP_MEMBERS 45     // "Group Members"
#define IDS_PBK_IMPORT 46            // "Import"
#define IDS_PBK_TEXT_FILTER 47       // "Text (*.txt)|*.txt|DOS/ASCII Text (*.txt)|*.txt|"
#define IDS_PBK_DUPLICATES 48        // the overwrite question
#define IDS_PBK_CANT_IMPORT 49       // "%s\nCan't import:  %s"
#define IDS_PBK_EXPORT 50            // "Export"
#define IDS_PBK_CANT_EXPORT 51       // "%s\nCan't export:  %s"
#define IDS_PBK_CANT_PASTE 52        // "Can't paste: %s"
#define IDS_PBK_ABOUT_TITLE 53       // "About %s %s"
#define IDS_PBK_ABOUT_NAME 54        // "%s %s"
#define IDS_PBK_TEXT_EXTENSION 55    // "TXT"
#define IDS_PBK_APP_TITLE 57344      // "Phonebook", the library's title

// The texts of the shared error numbers as this library shows them after "Can't import:",
// "Can't export:", "Can't paste:" and "Can't print:": the error number plus this base (the
// library's strings 1 to 61 are its own labels, so the numbers themselves cannot be used).
#define IDS_PBK_ERROR_BASE 7000
