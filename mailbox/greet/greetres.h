// Resource identifiers of the greeting recorder: the controls every greeting page template
// carries, the handset prompts and the pictures of the record, stop and play buttons.
#pragma once

// Controls of a greeting page (the same ids on every template that derives from it)
#define IDC_GREET_PLAY_GREETING     1028
#define IDC_GREET_LIST              1029
#define IDC_GREET_NEW               1030
#define IDC_GREET_SAVE_AS           1031
#define IDC_GREET_DELETE            1032
#define IDC_GREET_RECORD_DEVICE     1033
#define IDC_GREET_PLAY_DEVICE       1034
#define IDC_GREET_POSITION          1035
#define IDC_GREET_LENGTH            1036
#define IDC_GREET_TRACKBAR          1037
#define IDC_GREET_PLAY              1038
#define IDC_GREET_STOP              1039
#define IDC_GREET_RECORD            1040

// Handset prompts: lift the handset to listen, or to record
#define IDD_HANDSET_PLAY_PROMPT     300
#define IDD_HANDSET_RECORD_PROMPT   350
#define IDC_HANDSET_PROMPT_TEXT     1001
#define IDI_HANDSET_PROMPT          390

// Pictures of the record, stop and play buttons
#define IDB_GREET_RECORD            151
#define IDB_GREET_STOP              152
#define IDB_GREET_PLAY              153
