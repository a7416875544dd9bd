// Code tables of ITU-T T.4 Group 3 fax coding, in the form the codec uses them.
//
// Bit order of the coded data: the first bit of a code is the least significant bit of a
// byte. So every code here is held "reversed": bit 0 of `bits` is the first bit sent.
#pragma once

#include <cstdint>

namespace t4 {

// One code as it is sent: `len` bits, the first of them in bit 0 of `bits`.
struct Code {
  uint32_t bits;
  uint8_t len;
};

// A code as listed in T.4 (first bit leftmost) and the run length or mode it stands for.
struct CodeText {
  int value;
  const char* text;
};

// The lists as T.4 gives them; the tables below are built from these, and the tests check
// them (prefix-free, complete apart from the EOL/fill prefix).
extern const CodeText kWhiteTerminating[64];
extern const CodeText kWhiteMakeUp[27];    // 64 ... 1728
extern const CodeText kBlackTerminating[64];
extern const CodeText kBlackMakeUp[27];    // 64 ... 1728
extern const CodeText kCommonMakeUp[13];   // 1792 ... 2560, both colours

// Two-dimensional mode codes.
enum Mode : uint8_t {
  kModePass = 0,
  kModeHorizontal,
  kModeV0,
  kModeVR1, kModeVR2, kModeVR3,
  kModeVL1, kModeVL2, kModeVL3,
  kModeCount
};
extern const CodeText kModeCodes[kModeCount];

// Parses a code text ("0011") into the sent form.
Code CodeFromText(const char* text);

// Kinds of a decoding table entry.
enum EntryKind : uint8_t {
  kEntryTerminating = 0,  // value: run length 0..63, ends the run
  kEntryMakeUp,           // value: run length to add, run goes on
  kEntryZeros,            // eight or more zeros: EOL, fill or an invalid pattern
  kEntryInvalid,          // no code starts with these bits
  // two-dimensional table only
  kEntryMode,             // value: a Mode
  kEntryExtension,        // 0000001xxx: extension codes
  // short tables only
  kEntryLong,             // a code longer than the short table: look in the full one
};

struct Entry {
  uint16_t value;
  uint8_t len;
  uint8_t kind;
};

// Decoding tables, indexed by the next bits of the stream (first bit in bit 0).
constexpr int kWhiteBits = 12;
constexpr int kBlackBits = 13;
constexpr int kModeBits = 7;
// The short tables hold every code of up to this many bits (all but the longest make-up
// codes and the rarest black runs): small enough to stay in the first-level cache, where the
// full tables, hit at random by the bits after each code, do not.
constexpr int kShortBits = 9;

// Encoding: the whole code of a run 0 ... kMaxTableRun of one colour (make-up code and
// terminating code joined, make-up first).
constexpr int kMaxTableRun = 2560 + 63;

// Two terminating codes in a row, of one colour and then the other, read with one look-up
// (the short runs of halftones and dithered pictures): the pair's runs and its length in
// bits, `count` 2. Where the next bits begin one terminating code of the colour only, within
// the entry's bits, the entry holds that code: `count` 1, run2 0. Else `count` is 0.
struct Pair {
  uint8_t run1, run2, len, count;
};
constexpr int kPairBits = 10;

// Two vertical mode codes in a row (most of the codes of halftones), read with one look-up:
// a1 - b1 and the length of each; len2 is 0 where the next bits do not begin two of them.
// Twelve bits hold a VL3 or VR3 code and a code of up to five bits after it (16 KB).
struct ModePair {
  int8_t offset1, offset2;
  uint8_t len1, len2;
};
constexpr int kModePairBits = 12;

struct Tables {
  Entry white[1 << kWhiteBits];
  Entry black[1 << kBlackBits];
  Entry mode[1 << kModeBits];
  int8_t modeOffset[1 << kModeBits];  // a1 - b1 of the vertical mode these bits begin with
  ModePair modePair[1 << kModePairBits];
  Entry shortRun[2][1 << kShortBits];  // [0] white, [1] black
  Pair pair[2][1 << kPairBits];        // [0] white then black, [1] black then white
  Code runCode[2][kMaxTableRun + 1];  // [0] white, [1] black
  Code makeUp2560;                    // repeated for runs longer than the table
  Code modeCode[kModeCount];
};

// The tables, built once on first use.
const Tables& GetTables();

}  // namespace t4
