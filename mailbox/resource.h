// Resource identifiers of the mailbox library VLMBOX32.
#pragma once

#define IDS_SUPERVISOR_LOGON        129
#define IDS_MAILBOX_LOGON           130
#define IDS_NO_LINE_STEWARD         250
#define IDS_MAILBOX_CONFIG_ERROR    266
