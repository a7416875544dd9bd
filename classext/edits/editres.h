// Resources of the file pickers and edit controls in VLCEXT32.
#pragma once

#define IDS_FILTER_NOT_PHONENUMBER 2  // characters a phone number never holds
#define IDS_FILTER_DIGITS 3           // the digits

#define IDB_DROPOPEN 50               // the image of the drop-open button
