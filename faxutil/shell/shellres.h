// Resource numbers of the library shell's texts.
#pragma once

#define IDS_UTIL_IN_USE 7410        // the library is busy with another operation
#define IDS_UTIL_ERROR_CAPTION 20016
