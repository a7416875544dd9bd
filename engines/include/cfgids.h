// Identifiers of the configuration store: the numbered options (CFG_..., 100-1509), the
// numbered strings (CFGSTR_..., 10000-11209) and the private registry subkeys of the
// components (CFGKEY_...), with the value each identifier answers while it was never set.
//
// Options are 32-bit numbers (GetConfigOption/SetConfigOption); strings are ANSI texts
// (GetConfigString/SetConfigString). The product texts have their own ids (PROD_..., in
// prodids.h) and are read through GetProductString.
//
// The tables at the end are what the store answers for identifiers never set; every
// program reads the same defaults through them. This header is portable C++ (no Windows
// headers) so that the tables can be checked in every build tree.
#pragma once

#include <stddef.h>
#include <stdint.h>

// ---------------------------------------------------------------------------------------
// Ranges
// ---------------------------------------------------------------------------------------
#define CFG_FIRST_OPTION      100
#define CFG_LAST_OPTION       1509
#define CFGSTR_FIRST_STRING   10000
#define CFGSTR_LAST_STRING    11209

// Longest text, in characters without the terminator, that the store keeps for a numbered
// or private string. Longer texts are refused; a longer stored value reads as the default.
#define CFG_MAX_TEXT_LENGTH   4095

// ---------------------------------------------------------------------------------------
// Options (numbers). "bool" options are 0 or 1; readers treat any nonzero value as on.
// ---------------------------------------------------------------------------------------

// Answering
#define CFG_AUTO_ANSWER                  100  // bool: answer incoming calls automatically
#define CFG_RINGS_TO_ANSWER              101  // count 1-8: rings before answering
#define CFG_TOLL_SAVER                   102  // bool: two more rings when nothing new waits (voice)
#define CFG_SCREEN_CALLS                 103  // bool: screen incoming calls (voice)

// Ringing and announcements of new items
#define CFG_RING_POPUP                   200  // bool: start the ring program (CFGSTR_RING_POPUP_PROGRAM) on a ring
#define CFG_RING_SOUND_ON                201  // bool: play CFGSTR_RING_SOUND on a ring
#define CFG_FAX_STATUS_POPUP             202  // bool: show the line steward's status window while a fax is sent or received
#define CFG_FLASH_TRAY_ICON              203  // bool: blink the tray icon while new items wait
#define CFG_FLASH_SCROLL_LOCK            204  // bool: blink the Scroll Lock light while new items wait
#define CFG_NEW_ITEM_SOUND_ON            205  // bool: play CFGSTR_NEW_ITEM_SOUND while new items wait
#define CFG_NEW_ITEM_SOUND_REPEAT        206  // minutes 1-10: repeat interval of the new-item sound (at least 10 s)
#define CFG_AUTO_PRINT_RECEIVED          207  // bool: print received faxes automatically (printer CFGSTR_AUTO_PRINT_PRINTER)

// Header line of sent faxes
#define CFG_SEND_HEADER                  300  // bool: stamp a header line on sent pages
#define CFG_HEADER_STATION_ID            301  // bool: the header shows the station id
#define CFG_HEADER_DATE_TIME             302  // bool: the header shows date and time
#define CFG_HEADER_FAX_NUMBER            303  // bool: the header shows the fax number
#define CFG_HEADER_PAGE_NUMBER           304  // bool: the header shows the page number

// Fax sending
#define CFG_FAX_2D_CODING                400  // bool: send with two-dimensional coding
#define CFG_FAX_ECM                      401  // bool: error correction mode
#define CFG_SEND_RETRIES                 402  // count 0-8: retries of a failed send
#define CFG_RETRY_DELAY                  403  // minutes 1-60: delay between retries
#define CFG_USE_SEND_WIZARD              407  // bool: new faxes are prepared in the send wizard instead of the send-fax dialog
#define CFG_DIAL_AS_TYPED                411  // bool: dial numbers exactly as typed, ignoring the dialling location

// Modem
#define CFG_COM_PORT                     500  // number n: the fax printer's port "COMn:" during document conversion
#define CFG_SEND_SPEED                   501  // speed code: v 0-5 = (v+1) x 2400 bps; 0xFFFFFFFF (-1) = as fast as possible
#define CFG_RECEIVE_SPEED                502  // speed code as CFG_SEND_SPEED
#define CFG_SPEAKER_MODE                 503  // 0 off, 1 on until connected, 2 on
#define CFG_SPEAKER_VOLUME               504  // 0-2: speaker volume
#define CFG_MODEM_PROFILE_VALUE          505  // silence detection level: 0 disabled, 1 low, 2 medium, 3 high

// Phone book
#define CFG_PHONEBOOK_SORT_ORDER         800  // sort key (low byte: 0 first name, 1 last name, ...) | 0x8000 descending

// Mailboxes
#define CFG_MAILBOX_PASSWORDS           1000  // bool: the suite's programs ask for mailbox passwords
#define CFG_SUPERVISOR_PASSWORD_ON      1001  // bool: the supervisor (all mailboxes) asks for CFGSTR_SUPERVISOR_PASSWORD

// Cover page
#define CFG_AUTO_COVER_PAGE             1100  // bool: send a cover page automatically

// Pages of new fax items
#define CFG_PAGE_SIZE                   1200  // 0 Letter, 1 Legal, 2 A4
#define CFG_RESOLUTION                  1201  // 0 standard, 1 fine
#define CFG_ORIENTATION                 1202  // 0 portrait, 1 landscape

// Program features
#define CFG_VOICE_FEATURES              1300  // 0 fax only; 1 voice with the compact phone panel; other values voice with the full panel
#define CFG_HIDE_ABOUT                  1301  // bool: remove the About command (and the separator before it) from Help menus
#define CFG_WORK_OFFLINE                1407  // bool: work offline (scheduled faxes wait)
#define CFG_START_AT_LOGON              1500  // bool: the line steward stays when started at log-on ("/autoload")

// Distinctive ring and caller ID
#define CFG_RING_SERVICES               1501  // bool: use distinctive-ring and caller-ID services
#define CFG_DISTINCTIVE_RING_ON_ANSWER  1502  // bool: detect distinctive ring patterns on answering
#define CFG_RING_PATTERN1_ROUTE         1503  // routing index of ring pattern 1: 0 ignore the call, 1 receive a fax, 3 voice mailbox
#define CFG_RING_PATTERN2_ROUTE         1504  // routing index of ring pattern 2 (as pattern 1)
#define CFG_RING_PATTERN3_ROUTE         1505  // routing index of ring pattern 3 (as pattern 1)
#define CFG_CALLER_ID                   1506  // bool: caller ID on
#define CFG_RING_PATTERN1_USED          1507  // bool, derived: ring pattern 1 has a nonzero routing value
#define CFG_RING_PATTERN2_USED          1508  // bool, derived: ring pattern 2 has a nonzero routing value
#define CFG_RING_PATTERN3_USED          1509  // bool, derived: ring pattern 3 has a nonzero routing value

// ---------------------------------------------------------------------------------------
// Strings (ANSI texts). Folders end in a backslash.
// ---------------------------------------------------------------------------------------
#define CFGSTR_PROGRAM_DIR             10000  // folder: the suite's program folder (start-at-log-on command)
#define CFGSTR_AUTO_PRINT_PRINTER      10100  // "device,driver,port" of the printer for automatic printing; empty = default printer
#define CFGSTR_NEW_ITEM_SOUND          10109  // path of the new-item wave file, at most 256; empty = double beep
#define CFGSTR_RING_SOUND              10110  // path of the ring wave file, at most 256; empty = double beep
#define CFGSTR_STATION_ID              10200  // fax station id, at most 20
#define CFGSTR_FAX_NUMBER              10201  // own fax number, at most 20
#define CFGSTR_COVER_LOGO              10202  // path of the cover-page logo; empty = none
#define CFGSTR_SENDER_NAME             10203  // sender's name, at most 60
#define CFGSTR_REPLY_NUMBER            10204  // reply telephone number, at most 40
#define CFGSTR_MODEM_NAME              10305  // name of the chosen telephony line device (modem)
#define CFGSTR_MODEM_INIT              10306  // modem initialisation string, at most 40
#define CFGSTR_FAX_DRIVER              10307  // fax-driver text of the modem profile, 31 (2nd char fax class, 3rd flow control)
#define CFGSTR_VOICE_DRIVER            10308  // voice-driver text of the modem profile, 31 (first two chars the voice driver code)
#define CFGSTR_DATA_DIR                10400  // folder: data (mailbox database, cover sheets, logos, phone books)
#define CFGSTR_RECEIVE_DIR             10401  // folder: received items
#define CFGSTR_WORK_DIR                10402  // folder: job files, converted, cover and header documents, scans
#define CFGSTR_DOCUMENT_DIR            10403  // folder: the user's fax documents (file cabinet, attachments)
#define CFGSTR_PROMPT_DIR              10404  // folder: voice prompts ("Prmpt000.wav", ...)
#define CFGSTR_DEFAULT_COVER           10700  // cover-sheet file loaded into every new transaction; empty = none
#define CFGSTR_LINESTEWARD_COMMAND     10800  // command line that starts the line steward
#define CFGSTR_CONFIG_PROGRAM          10801  // path of the configuration host program
#define CFGSTR_MAILBOX_PROGRAM         10802  // path of the mailbox host program
#define CFGSTR_PHONEBOOK_PROGRAM       10803  // path of the phone-book host program
#define CFGSTR_VIEWER_PROGRAM          10804  // path of the fax viewer
#define CFGSTR_RING_POPUP_PROGRAM      10805  // path of the program started on a ring
#define CFGSTR_DEFAULT_PHONEBOOK       10900  // full path of the default phone book; empty = none
#define CFGSTR_SUPERVISOR_PASSWORD     11000  // supervisor password, stored scrambled
#define CFGSTR_FAX_PRINTER             11100  // the fax printer's name
#define CFGSTR_FAX_PRINTER_DRIVER      11101  // the fax printer's driver name
#define CFGSTR_SEND_FAX_PROGRAM        11102  // path of the send-a-fax host program
#define CFGSTR_DISTINCTIVE_RING_INIT   11205  // modem command that enables distinctive ring, at most 40
#define CFGSTR_CALLER_ID_INIT          11206  // modem command that enables caller ID, at most 40
#define CFGSTR_RING_RESPONSE1          11207  // modem response that marks ring pattern 1, at most 40
#define CFGSTR_RING_RESPONSE2          11208  // modem response that marks ring pattern 2, at most 40
#define CFGSTR_RING_RESPONSE3          11209  // modem response that marks ring pattern 3, at most 40

// ---------------------------------------------------------------------------------------
// Private registry subkeys (GetPrivateConfig.../SetPrivateConfig...): relative to the product
// registry path under HKEY_LOCAL_MACHINE; the first part names the component, deeper parts
// follow with a backslash (for example "Phone\MainWindow\Position").
// ---------------------------------------------------------------------------------------
#define CFGKEY_PHONE          "Phone"        // main application
#define CFGKEY_PHONEBOOKUI    "PhoneBookUI"  // phone-book dialog; also the main application's panel settings
#define CFGKEY_MAILBOXCFG     "MailboxCfg"   // mailbox library
#define CFGKEY_LINESTEWARD    "LineSteward"  // line steward
#define CFGKEY_CONFIGUI       "ConfigUI"     // configuration library
#define CFGKEY_UTILITY        "Utility"      // fax utility library: window values
#define CFGKEY_UTILITYCFG     "UtilityCfg"   // fax utility library: help file path
#define CFGKEY_FAXVIEWER      "Fax Viewer"   // fax viewer: help file path

// ---------------------------------------------------------------------------------------
// Defaults
// ---------------------------------------------------------------------------------------

// Kinds of values, for readers that show or check them.
enum CfgValueKind : uint8_t {
    CFG_KIND_BOOL = 1,     // option 0/1
    CFG_KIND_NUMBER,       // option: count, minutes, level, port number
    CFG_KIND_CHOICE,       // option: index or code from a fixed list
    CFG_KIND_TEXT,         // string: free text
    CFG_KIND_PATH,         // string: path of a file
    CFG_KIND_FOLDER,       // string: path of a folder, ending in a backslash
    CFG_KIND_PROGRAM,      // string: path of a program, started without arguments
    CFG_KIND_COMMAND,      // string: command line
};

// How the default text of a string is formed.
enum CfgDefaultRule : uint8_t {
    CFG_DEFAULT_AS_IS = 0,       // the text as written
    CFG_DEFAULT_IN_PROGRAM_DIR,  // the program folder (the store's own folder) + the text
};

struct CFG_OPTION_DEFAULT {
    int id;
    uint32_t value;
    CfgValueKind kind;
    const char* name;
};

struct CFG_STRING_DEFAULT {
    int id;
    const char* text;
    CfgValueKind kind;
    CfgDefaultRule rule;
    const char* name;
};

#define CFG_OPTION_ROW(id, value, kind) {id, value, kind, #id}
#define CFG_STRING_ROW(id, text, kind, rule) {id, text, kind, rule, #id}

// Sorted by id (checked below).
inline constexpr CFG_OPTION_DEFAULT g_cfgOptionDefaults[] = {
    CFG_OPTION_ROW(CFG_AUTO_ANSWER,                1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RINGS_TO_ANSWER,            4, CFG_KIND_NUMBER),
    CFG_OPTION_ROW(CFG_TOLL_SAVER,                 0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_SCREEN_CALLS,               0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RING_POPUP,                 0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RING_SOUND_ON,              1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_FAX_STATUS_POPUP,           1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_FLASH_TRAY_ICON,            1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_FLASH_SCROLL_LOCK,          0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_NEW_ITEM_SOUND_ON,          0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_NEW_ITEM_SOUND_REPEAT,      5, CFG_KIND_NUMBER),
    CFG_OPTION_ROW(CFG_AUTO_PRINT_RECEIVED,        0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_SEND_HEADER,                1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_HEADER_STATION_ID,          1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_HEADER_DATE_TIME,           1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_HEADER_FAX_NUMBER,          1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_HEADER_PAGE_NUMBER,         1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_FAX_2D_CODING,              1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_FAX_ECM,                    1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_SEND_RETRIES,               3, CFG_KIND_NUMBER),
    CFG_OPTION_ROW(CFG_RETRY_DELAY,                5, CFG_KIND_NUMBER),
    CFG_OPTION_ROW(CFG_USE_SEND_WIZARD,            0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_DIAL_AS_TYPED,              0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_COM_PORT,                   1, CFG_KIND_NUMBER),
    CFG_OPTION_ROW(CFG_SEND_SPEED,        0xFFFFFFFFu, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_RECEIVE_SPEED,     0xFFFFFFFFu, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_SPEAKER_MODE,               1, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_SPEAKER_VOLUME,             1, CFG_KIND_NUMBER),
    CFG_OPTION_ROW(CFG_MODEM_PROFILE_VALUE,        2, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_PHONEBOOK_SORT_ORDER,       1, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_MAILBOX_PASSWORDS,          1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_SUPERVISOR_PASSWORD_ON,     0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_AUTO_COVER_PAGE,            0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_PAGE_SIZE,                  0, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_RESOLUTION,                 1, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_ORIENTATION,                0, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_VOICE_FEATURES,             2, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_HIDE_ABOUT,                 0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_WORK_OFFLINE,               0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_START_AT_LOGON,             1, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RING_SERVICES,              0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_DISTINCTIVE_RING_ON_ANSWER, 0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RING_PATTERN1_ROUTE,        0, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_RING_PATTERN2_ROUTE,        0, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_RING_PATTERN3_ROUTE,        0, CFG_KIND_CHOICE),
    CFG_OPTION_ROW(CFG_CALLER_ID,                  0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RING_PATTERN1_USED,         0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RING_PATTERN2_USED,         0, CFG_KIND_BOOL),
    CFG_OPTION_ROW(CFG_RING_PATTERN3_USED,         0, CFG_KIND_BOOL),
};

// Sorted by id (checked below). The suite's own programs sit in the program folder; the
// host programs outside the suite are not installed with it and start out empty.
inline constexpr CFG_STRING_DEFAULT g_cfgStringDefaults[] = {
    CFG_STRING_ROW(CFGSTR_PROGRAM_DIR,         "",             CFG_KIND_FOLDER,  CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_AUTO_PRINT_PRINTER,  "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_NEW_ITEM_SOUND,      "",             CFG_KIND_PATH,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_RING_SOUND,          "",             CFG_KIND_PATH,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_STATION_ID,          "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_FAX_NUMBER,          "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_COVER_LOGO,          "",             CFG_KIND_PATH,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_SENDER_NAME,         "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_REPLY_NUMBER,        "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_MODEM_NAME,          "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_MODEM_INIT,          "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_FAX_DRIVER,          "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_VOICE_DRIVER,        "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_DATA_DIR,            "Data\\",       CFG_KIND_FOLDER,  CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_RECEIVE_DIR,         "Received\\",   CFG_KIND_FOLDER,  CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_WORK_DIR,            "Work\\",       CFG_KIND_FOLDER,  CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_DOCUMENT_DIR,        "Documents\\",  CFG_KIND_FOLDER,  CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_PROMPT_DIR,          "Prompts\\",    CFG_KIND_FOLDER,  CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_DEFAULT_COVER,       "",             CFG_KIND_PATH,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_LINESTEWARD_COMMAND, "VLSTWD32.exe", CFG_KIND_COMMAND, CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_CONFIG_PROGRAM,      "",             CFG_KIND_PROGRAM, CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_MAILBOX_PROGRAM,     "",             CFG_KIND_PROGRAM, CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_PHONEBOOK_PROGRAM,   "",             CFG_KIND_PROGRAM, CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_VIEWER_PROGRAM,      "VLVIEW32.exe", CFG_KIND_PROGRAM, CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_RING_POPUP_PROGRAM,  "VLMAIN32.exe", CFG_KIND_PROGRAM, CFG_DEFAULT_IN_PROGRAM_DIR),
    CFG_STRING_ROW(CFGSTR_DEFAULT_PHONEBOOK,   "",             CFG_KIND_PATH,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_SUPERVISOR_PASSWORD, "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_FAX_PRINTER,         "Vellora Fax",  CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_FAX_PRINTER_DRIVER,  "Vellora Fax Driver", CFG_KIND_TEXT, CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_SEND_FAX_PROGRAM,    "",             CFG_KIND_PROGRAM, CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_DISTINCTIVE_RING_INIT, "",           CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_CALLER_ID_INIT,      "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_RING_RESPONSE1,      "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_RING_RESPONSE2,      "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
    CFG_STRING_ROW(CFGSTR_RING_RESPONSE3,      "",             CFG_KIND_TEXT,    CFG_DEFAULT_AS_IS),
};

#undef CFG_OPTION_ROW
#undef CFG_STRING_ROW

inline constexpr bool CfgIsOptionId(int id) { return id >= CFG_FIRST_OPTION && id <= CFG_LAST_OPTION; }
inline constexpr bool CfgIsStringId(int id) { return id >= CFGSTR_FIRST_STRING && id <= CFGSTR_LAST_STRING; }

// The row of option id, or null for an option no component reads (it answers 0).
inline constexpr const CFG_OPTION_DEFAULT* CfgFindOption(int id)
{
    for (const auto& row : g_cfgOptionDefaults)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The row of string id, or null for a string no component reads (it answers "").
inline constexpr const CFG_STRING_DEFAULT* CfgFindString(int id)
{
    for (const auto& row : g_cfgStringDefaults)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The default number of option id: the table's value, 0 for other ids.
inline constexpr uint32_t CfgOptionDefault(int id)
{
    const CFG_OPTION_DEFAULT* row = CfgFindOption(id);
    return row ? row->value : 0;
}

namespace cfgids_detail {
template <typename Row, size_t N>
constexpr bool SortedWithin(const Row (&rows)[N], int first, int last)
{
    for (size_t i = 0; i < N; ++i) {
        if (rows[i].id < first || rows[i].id > last)
            return false;
        if (i > 0 && rows[i - 1].id >= rows[i].id)
            return false;
    }
    return true;
}
}  // namespace cfgids_detail

static_assert(cfgids_detail::SortedWithin(g_cfgOptionDefaults, CFG_FIRST_OPTION, CFG_LAST_OPTION),
              "option defaults: ids unique, ascending and in the option range");
static_assert(cfgids_detail::SortedWithin(g_cfgStringDefaults, CFGSTR_FIRST_STRING, CFGSTR_LAST_STRING),
              "string defaults: ids unique, ascending and in the string range");
