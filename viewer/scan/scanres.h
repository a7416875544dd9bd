// Resource numbers of the scanner commands' texts.
#pragma once

#define IDS_SCAN_INIT_FAILED 160
#define IDS_SCAN_NO_ACCESS 161
#define IDS_SCAN_BAD_RESOLUTION 162
