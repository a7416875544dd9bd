/*
 * Turns the fixed-width fields of a received-item record into trimmed text, a file path and column
 * texts. BaseName cuts and checks the stored name, and its empty result for a refused name passes
 * through ItemFilePath, so callers must test for an empty path.
 */
#include "msgentry.h"

#include <stdio.h>
#include <string.h>

#include "cextstr.h"

namespace items {

const char* KindExtension(uint8_t kind) {
  if (IsFaxKind(kind)) return "FAX";
  if (kind == FAPI_KIND_DATA) return "BFT";
  if (kind == FAPI_KIND_VOICE || kind == FAPI_KIND_CALL) return "WAV";
  return "";
}

std::string FieldText(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n]) ++n;
  size_t first = 0;
  while (first < n && field[first] == ' ') ++first;
  while (n > first && field[n - 1] == ' ') --n;
  return std::string(field + first, n - first);
}

std::string BaseName(const FAPI_MESSAGE_ENTRY& e) {
  std::string name = FieldText(e.BaseName, sizeof e.BaseName);
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // The folder part goes first: cutting "..\A.B" at its first dot before that would leave nothing,
  // whereas this order gives "A".
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  // The name comes from another process: one that would reach a device, or that a file name
  // cannot hold, names no file of the store.
  for (char c : name)
    if ((unsigned char)c < 0x20 || strchr("*?\"<>|", c)) return std::string();
  if (CPathString::IsDeviceName(name.c_str())) return std::string();
  return name;
}

void SetBaseName(FAPI_MESSAGE_ENTRY& e, const std::string& base) {
  // A name that fills the field has no NUL after it, so it must be read back with the field's
  // width, as FieldText does.
  memset(e.BaseName, 0, sizeof e.BaseName);
  memcpy(e.BaseName, base.data(), base.size() < sizeof e.BaseName ? base.size() : sizeof e.BaseName);
}

std::string ItemFilePath(const std::string& folder, const FAPI_MESSAGE_ENTRY& e) {
  const std::string base = BaseName(e);
  if (base.empty()) return std::string();
  std::string path = folder + base + ".";
  return path + KindExtension(e.Kind);
}

int CompareStamp(const FAPI_MESSAGE_ENTRY& a, const FAPI_MESSAGE_ENTRY& b) {
  // Relies on the six stamp bytes lying side by side with the most significant, the year, first.
  return memcmp(&a.Year, &b.Year, 6);
}

std::string SizeText(uint32_t size, const char* bytesFormat, const char* kFormat, const char* megFormat,
                     int* unit) {
  char text[64];
  int u;
  unsigned long value;
  const char* format;
  if (size < 1024) {
    u = unitBytes, value = size, format = bytesFormat;
  } else if (size > 0xFFFFF) {
    // Adding half a megabyte rounds to nearest: 1572864 gives 2. The sum is made in 64 bits
    // because sizes close to 4 GB would wrap in 32.
    u = unitMeg, value = (unsigned long)((uint64_t(size) + 0x80000) >> 20), format = megFormat;
  } else {
    // 1536 gives 2, and the largest size handled here, 1048575, gives 1024.
    u = unitK, value = (size + 512) >> 10, format = kFormat;
  }
  snprintf(text, sizeof text, format, value);
  if (unit) *unit = u;
  std::string s = text;
  if (s.size() > 18) s.resize(18);
  return s;
}

std::string VoiceLengthText(unsigned seconds, const std::string& separator) {
  char text[64];
  const char* sep = separator.c_str();
  // 3725 seconds with ":" give "01:02:05", and 65 seconds give "1:05".
  if (seconds >= 3600)
    snprintf(text, sizeof text, "%02u%s%02u%s%02u", seconds / 3600, sep, seconds / 60 % 60, sep, seconds % 60);
  else
    snprintf(text, sizeof text, "%u%s%02u", seconds / 60, sep, seconds % 60);
  return text;
}

std::string PageCountText(unsigned count, const std::string& page, const std::string& pages) {
  return std::to_string(count) + " " + (count > 1 ? pages : page);
}

}  // namespace items
