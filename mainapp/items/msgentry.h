// The received-item record FAPI_MESSAGE_ENTRY as the suite reads it: its fixed text fields,
// the file name of the item, the order of its date stamp and the texts of its length column.
// Portable: no window or engine call.
#pragma once

#include <stdint.h>

#include <string>

#include "fapirec.h"

namespace items {

// Kinds of an entry.
inline bool IsFaxKind(uint8_t kind) { return kind <= 6; }
// "FAX", "BFT", "WAV" (voice messages and calls), or "" for any other kind.
const char* KindExtension(uint8_t kind);

// A fixed, blank-padded field as a string: cut at the first NUL, trailing and leading blanks
// removed.
std::string FieldText(const char* field, size_t width);
inline std::string NameText(const FAPI_MESSAGE_ENTRY& e) { return FieldText(e.Name, sizeof e.Name); }
inline std::string NumberText(const FAPI_MESSAGE_ENTRY& e) { return FieldText(e.Number, sizeof e.Number); }
inline std::string UserIdText(const FAPI_MESSAGE_ENTRY& e) { return FieldText(e.UserId, sizeof e.UserId); }
// The base name of the item's file: 8 characters, blanks trimmed, any folder and extension
// part removed; empty when it names a device (CON, NUL ...) or holds a character that no
// file name has.
std::string BaseName(const FAPI_MESSAGE_ENTRY& e);
// Stores a base name of up to 8 characters, NUL-terminated when shorter.
void SetBaseName(FAPI_MESSAGE_ENTRY& e, const std::string& base);
// folder (ending in a backslash) + base name + "." + extension of the kind; empty when the
// base name is.
std::string ItemFilePath(const std::string& folder, const FAPI_MESSAGE_ENTRY& e);

// Entries are the same item when entry id and kind agree.
inline bool SameItem(const FAPI_MESSAGE_ENTRY& a, const FAPI_MESSAGE_ENTRY& b) {
  return a.EntryId == b.EntryId && a.Kind == b.Kind;
}
// Date and time order of the six stamp bytes, unsigned from the year on: <0, 0, >0.
int CompareStamp(const FAPI_MESSAGE_ENTRY& a, const FAPI_MESSAGE_ENTRY& b);
// Neither seen nor printed.
inline bool IsNew(const FAPI_MESSAGE_ENTRY& e) { return (e.Flags & (FAPI_MSG_SEEN | FAPI_MSG_PRINTED)) == 0; }

// Size of a data package: below 1024 bytesFormat ("%lu bytes", unit 0), above 0xFFFFF
// megFormat with the size rounded to megabytes (unit 2), else kFormat with the size rounded
// to kilobytes (unit 1). Each format takes one unsigned long. The text is cut to 18
// characters.
enum SizeUnit { unitBytes = 0, unitK = 1, unitMeg = 2 };
std::string SizeText(uint32_t size, const char* bytesFormat, const char* kFormat, const char* megFormat,
                     int* unit);
// A voice length: "hh<sep>mm<sep>ss" from an hour on, else "m<sep>ss".
std::string VoiceLengthText(unsigned seconds, const std::string& separator);
// A page count: the count, a blank and pages when above 1, else page.
std::string PageCountText(unsigned count, const std::string& page, const std::string& pages);

}  // namespace items
