// Texts of received-item records: fixed fields, file names, the date order and the length
// column.
#include <gtest/gtest.h>
#include <string.h>

#include "msgentry.h"

namespace {

TEST(ItemText, LengthTextsOfDataVoiceAndFax) {
  struct Size { uint32_t size; const char* text; int unit; };
  // The unit is chosen from the raw size before rounding, so 0xFFFFF, one byte short of a Meg,
  // still reads 1024 K. Halves round up: 1536 / 1024 = 1.5 gives 2 K. The largest size must give
  // 4096 Meg, which adding half a unit in 32 bits would wrap to 0.
  const Size sizes[] = {
      {0, "0 bytes", 0},          {1023, "1023 bytes", 0}, {1024, "1 K", 1},       {1536, "2 K", 1},
      {0xFFFFF, "1024 K", 1},     {0x100000, "1 Meg", 2},  {1572864, "2 Meg", 2}, {0xFFFFFFFFu, "4096 Meg", 2},
  };
  for (const Size& s : sizes) {
    int unit = -1;
    EXPECT_EQ(items::SizeText(s.size, "%lu bytes", "%lu K", "%lu Meg", &unit), s.text) << s.size;
    EXPECT_EQ(unit, s.unit) << s.size;
  }
  // A long unit text is cut to 18 characters.
  EXPECT_EQ(items::SizeText(5, "%lu bytes and some more", "", "", nullptr), "5 bytes and some m");

  struct Voice { unsigned seconds; const char* sep; const char* text; };
  // Hours appear from 3600 seconds on, and then the hours and minutes have two digits: 3725 = 1 *
  // 3600 + 2 * 60 + 5. Below that the minutes carry no leading zero.
  const Voice voices[] = {
      {3725, ":", "01:02:05"}, {65, ":", "1:05"}, {0, ":", "0:00"}, {3599, ":", "59:59"},
      {3600, ".", "01.00.00"}, {65535, ":", "18:12:15"},
  };
  for (const Voice& v : voices) EXPECT_EQ(items::VoiceLengthText(v.seconds, v.sep), v.text) << v.seconds;

  EXPECT_EQ(items::PageCountText(1, "Page", "Pages"), "1 Page");
  // Zero takes the singular word here; the plural starts at 2 or more.
  EXPECT_EQ(items::PageCountText(0, "Page", "Pages"), "0 Page");
  EXPECT_EQ(items::PageCountText(3, "Page", "Pages"), "3 Pages");
}

TEST(ItemText, FieldsAndFileNames) {
  FAPI_MESSAGE_ENTRY e;
  // Blanks stand for unused field space, so the untouched number field must read as empty.
  memset(&e, ' ', sizeof e);
  memcpy(e.Name, "  Ada Smith", 11);
  memcpy(e.UserId, "ID", 2);
  e.UserId[2] = 0;  // NUL ends a field early
  e.UserId[3] = 'x';
  EXPECT_EQ(items::NameText(e), "Ada Smith");
  EXPECT_EQ(items::NumberText(e), "");
  EXPECT_EQ(items::UserIdText(e), "ID");

  struct Name { const char* stored; uint8_t kind; const char* path; };
  // Without an extension of its own a name gets one by kind, and kind 10 leaves a bare dot. Folder
  // parts are dropped before the check for devices, which ignores case and extension. COM10 passes
  // because only one-digit ports are device names.
  const Name names[] = {
      {"IN000001", 0, "C:\\R\\IN000001.FAX"}, {"IN12    ", 6, "C:\\R\\IN12.FAX"},
      {"A\\B.WAV ", 8, "C:\\R\\B.WAV"},       {"DATA\0\0\0\0", 7, "C:\\R\\DATA.BFT"},
      {"CALL    ", 9, "C:\\R\\CALL.WAV"},     {"ODD     ", 10, "C:\\R\\ODD."},
      // Names that name no file of the store: devices, wildcards, nothing.
      {"CON     ", 8, ""},                     {"..\\nul  ", 0, ""},
      {"com9.wav", 8, ""},                     {"LPT1\0\0\0\0", 0, ""},
      {"CLOCK$  ", 0, ""},                     {"IN*     ", 0, ""},
      {"..\\..   ", 0, ""},                     {"COM10   ", 0, "C:\\R\\COM10.FAX"},
  };
  for (const Name& n : names) {
    // Copies exactly eight bytes without a terminator, so a stored name in the table must be
    // padded to that length.
    memcpy(e.BaseName, n.stored, 8);
    e.Kind = n.kind;
    EXPECT_EQ(items::ItemFilePath("C:\\R\\", e), n.path) << n.stored;
  }
  items::SetBaseName(e, "RECV002");
  EXPECT_EQ(0, memcmp(e.BaseName, "RECV002\0", 8));
  // A name longer than the field is cut at eight characters, which leaves no room for a NUL.
  items::SetBaseName(e, "LONGERNAME");
  EXPECT_EQ(0, memcmp(e.BaseName, "LONGERNA", 8));
}

TEST(ItemText, StampOrderIsUnsignedFromTheYear) {
  FAPI_MESSAGE_ENTRY a{}, b{};
  a.Year = 200;  // 2180 sorts after 2001 although it would be negative as a signed byte
  // The later month must not outweigh the smaller year.
  b.Year = 21;
  b.Month = 12;
  EXPECT_GT(items::CompareStamp(a, b), 0);
  a = b;
  b.Second = 1;
  EXPECT_LT(items::CompareStamp(a, b), 0);
  EXPECT_EQ(items::CompareStamp(a, a), 0);
}

}  // namespace
