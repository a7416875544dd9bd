// Fax-on-demand list files and touch-tone maps: plain sequences of 260-byte records without
// header, record i at byte 260 * i: a little-endian 32-bit number (the document number a
// caller keys in, or the key of a touch-tone map) and a 256-byte path in the OEM code page,
// at most 254 characters, zero-filled.
//
// A list is always written whole into a new file beside the old one, which it then replaces:
// a failed write leaves the old list as it was.
#pragma once

#include <afx.h>
#include <stdint.h>
#include <vector>

#include "utilver.h"

#pragma pack(push, 1)
struct FOD_LIST_ENTRY {
    uint32_t DocumentNumber;
    char Path[256];
};
#pragma pack(pop)
static_assert(sizeof(FOD_LIST_ENTRY) == 260, "FOD_LIST_ENTRY is 260 bytes");

enum { FOD_RECORD_SIZE = 260, FOD_PATH_MAX = 254, FOD_MAX_ENTRIES = 100, FOD_TOUCH_TONE_KEYS = 9 };

// A zeroed record with the number and the path cut to 254 characters.
UTIL_API FOD_LIST_ENTRY FodMakeRecord(uint32_t number, const char* path);
// The path of a record, up to its first NUL within the 256 bytes.
UTIL_API CString FodRecordPath(const FOD_LIST_ENTRY& record);
// Record index of the file; false when the file is missing or the record is not there whole.
UTIL_API bool FodReadRecord(const char* file, int index, FOD_LIST_ENTRY& record);
// Records from the first until one cannot be read whole, at most limit of them.
UTIL_API std::vector<FOD_LIST_ENTRY> FodReadList(const char* file, size_t limit = FOD_MAX_ENTRIES);
// Writes every record into a new file beside, checked, and then puts it in the file's
// place. false when anything failed; the file is then as it was.
UTIL_API bool FodWriteList(const char* file, const std::vector<FOD_LIST_ENTRY>& records);
