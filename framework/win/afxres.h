// Resource and command numbers of the framework: the standard command ids, the framework's
// own string and dialog numbers (in VLFRAME's resources) and the dialog-control ids shared
// by every module. Plain #defines only, so resource scripts can include it.
#pragma once

#ifndef _AFXRES_H_
#define _AFXRES_H_

// Standard commands (menu items and buttons the framework knows).
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_PAGE_SETUP 0xE105
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE16 0xE11F
#define ID_EDIT_CLEAR 0xE120
#define ID_EDIT_CLEAR_ALL 0xE121
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_FIND 0xE124
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_REPEAT 0xE128
#define ID_EDIT_REPLACE 0xE129
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B
#define ID_EDIT_REDO 0xE12C
#define ID_WINDOW_NEW 0xE130
#define ID_WINDOW_ARRANGE 0xE131
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_WINDOW_TILE_VERT 0xE134
#define ID_WINDOW_SPLIT 0xE135
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
// The buttons of a property sheet and wizard (their command ids in the sheet).
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define ID_NEXT_PANE 0xE150
#define ID_PREV_PANE 0xE151
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801
#define ID_SEPARATOR 0
#define ID_INDICATOR_EXT 0xE700
#define ID_INDICATOR_CAPS 0xE701
#define ID_INDICATOR_NUM 0xE702
#define ID_INDICATOR_SCRL 0xE703

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Framework strings.
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDS_IDLEMESSAGE 0xE001
#define AFX_IDS_HELPMODEMESSAGE 0xE002

// Framework prompts (message boxes). The framework looks every prompt up by its number
// through the resource chain of the module whose window shows it: the module's own
// resources, then its extension libraries, and only then VLFRAME's built-in English. A
// module written in another language carries these numbers in its own string table.
#define AFX_IDP_INVALID_FILENAME 0xF100
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF101
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF102
#define AFX_IDP_ASK_TO_SAVE 0xF103
#define AFX_IDP_FAILED_TO_CREATE_DOC 0xF104
#define AFX_IDP_FILE_TOO_LARGE 0xF105
#define AFX_IDP_FAILED_TO_START_PRINT 0xF106
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF107
#define AFX_IDP_INTERNAL_FAILURE 0xF108
#define AFX_IDP_COMMAND_FAILURE 0xF109
#define AFX_IDP_FAILED_MEMORY_ALLOC 0xF10A
#define AFX_IDP_WAIT_GAVE_UP 0xF10B  // a wait ran out of time (CPumpingWait::ReportGaveUp)
#define AFX_IDP_WAIT_FAILED 0xF10C   // a wait failed
// Validation prompts of the dialog data exchange; %1 and %2 stand for the limits.
#define AFX_IDP_PARSE_INT 0xF110           // "Please enter an integer."
#define AFX_IDP_PARSE_REAL 0xF111          // "Please enter a number."
#define AFX_IDP_PARSE_INT_RANGE 0xF112     // "Please enter an integer between %1 and %2."
#define AFX_IDP_PARSE_REAL_RANGE 0xF113    // "Please enter a number between %1 and %2."
#define AFX_IDP_PARSE_STRING_SIZE 0xF114   // "Please enter no more than %1 characters."
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115  // "Please select a button."
#define AFX_IDP_PARSE_BYTE 0xF116          // "Please enter an integer between 0 and 255."
#define AFX_IDP_PARSE_UINT 0xF117          // "Please enter a positive integer."
#define AFX_IDP_FAILED_INVALID_FORMAT 0xF120
#define AFX_IDP_FAILED_INVALID_PATH 0xF121
#define AFX_IDP_FAILED_DISK_FULL 0xF122
#define AFX_IDP_FAILED_ACCESS_READ 0xF123
#define AFX_IDP_FAILED_ACCESS_WRITE 0xF124
#define AFX_IDP_FAILED_IO_ERROR_READ 0xF125
#define AFX_IDP_FAILED_IO_ERROR_WRITE 0xF126
// The texts of file and archive exceptions: the first number plus the exception's cause
// (CFileException::none .. endOfFile, CArchiveException::none .. badSchema); %1 is the file.
#define AFX_IDP_FILE_EXCEPTION_FIRST 0xF0E0
#define AFX_IDP_ARCHIVE_EXCEPTION_FIRST 0xF0F0

// File dialog titles and filters, document names, printing.
#define AFX_IDS_OPENFILE 0xF000
#define AFX_IDS_SAVEFILE 0xF001
#define AFX_IDS_ALLFILTER 0xF002
#define AFX_IDS_UNTITLED 0xF003
#define AFX_IDS_SAVEFILECOPY 0xF004
#define AFX_IDS_PRINTONPORT 0xF040
#define AFX_IDS_PRINTPAGENUM 0xF043
#define AFX_IDS_PRINTDEFAULTEXT 0xF044
#define AFX_IDS_PRINTDEFAULT 0xF045
// The prompts of the standard indicators and of the standard commands' tool tips.
#define AFX_IDS_SCSIZE 0xEF00

// The framework's printing dialog (while pages print, with Cancel) and its controls.
#define AFX_IDD_PRINTDLG 30721
#define AFX_IDC_PRINT_DOCNAME 30724
#define AFX_IDC_PRINT_PRINTERNAME 30725
#define AFX_IDC_PRINT_PORTNAME 30726
#define AFX_IDC_PRINT_PAGENUM 30727

// Window ids. Control bars take ids from AFX_IDW_CONTROLBAR_FIRST; the toolbar and the status
// bar share their ids with the commands that show and hide them.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF

#endif
