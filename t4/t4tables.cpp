// Code tables of T.4 one- and two-dimensional coding.
#include "t4tables.h"

#include <cstring>

namespace t4 {

// Rows must stay in order of run length: Builder uses the row's position as the run and doesn't
// read `value` here. Runs 0 ... 63 end with one of these codes, so a run of exactly 64 still needs
// the code for 0 after its make-up code.
const CodeText kWhiteTerminating[64] = {
    {0, "00110101"},  {1, "000111"},    {2, "0111"},      {3, "1000"},
    {4, "1011"},      {5, "1100"},      {6, "1110"},      {7, "1111"},
    {8, "10011"},     {9, "10100"},     {10, "00111"},    {11, "01000"},
    {12, "001000"},   {13, "000011"},   {14, "110100"},   {15, "110101"},
    {16, "101010"},   {17, "101011"},   {18, "0100111"},  {19, "0001100"},
    {20, "0001000"},  {21, "0010111"},  {22, "0000011"},  {23, "0000100"},
    {24, "0101000"},  {25, "0101011"},  {26, "0010011"},  {27, "0100100"},
    {28, "0011000"},  {29, "00000010"}, {30, "00000011"}, {31, "00011010"},
    {32, "00011011"}, {33, "00010010"}, {34, "00010011"}, {35, "00010100"},
    {36, "00010101"}, {37, "00010110"}, {38, "00010111"}, {39, "00101000"},
    {40, "00101001"}, {41, "00101010"}, {42, "00101011"}, {43, "00101100"},
    {44, "00101101"}, {45, "00000100"}, {46, "00000101"}, {47, "00001010"},
    {48, "00001011"}, {49, "01010010"}, {50, "01010011"}, {51, "01010100"},
    {52, "01010101"}, {53, "00100100"}, {54, "00100101"}, {55, "01011000"},
    {56, "01011001"}, {57, "01011010"}, {58, "01011011"}, {59, "01001010"},
    {60, "01001011"}, {61, "00110010"}, {62, "00110011"}, {63, "00110100"},
};

// Row i holds run 64 * (i + 1), and Builder files its code under index i + 1, so a row out of
// order would give the encoder's run codes a wrong length while the decoding entries still took
// `value`.
const CodeText kWhiteMakeUp[27] = {
    {64, "11011"},       {128, "10010"},      {192, "010111"},     {256, "0110111"},
    {320, "00110110"},   {384, "00110111"},   {448, "01100100"},   {512, "01100101"},
    {576, "01101000"},   {640, "01100111"},   {704, "011001100"},  {768, "011001101"},
    {832, "011010010"},  {896, "011010011"},  {960, "011010100"},  {1024, "011010101"},
    {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"},
    {1344, "011011010"}, {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"},
    {1600, "010011010"}, {1664, "011000"},    {1728, "010011011"},
};

// Black codes differ from the white ones for the same run, so a decoder must know the colour
// before it looks up a code. Row order matters as in the white table.
const CodeText kBlackTerminating[64] = {
    {0, "0000110111"},    {1, "010"},           {2, "11"},            {3, "10"},
    {4, "011"},           {5, "0011"},          {6, "0010"},          {7, "00011"},
    {8, "000101"},        {9, "000100"},        {10, "0000100"},      {11, "0000101"},
    {12, "0000111"},      {13, "00000100"},     {14, "00000111"},     {15, "000011000"},
    {16, "0000010111"},   {17, "0000011000"},   {18, "0000001000"},   {19, "00001100111"},
    {20, "00001101000"},  {21, "00001101100"},  {22, "00000110111"},  {23, "00000101000"},
    {24, "00000010111"},  {25, "00000011000"},  {26, "000011001010"}, {27, "000011001011"},
    {28, "000011001100"}, {29, "000011001101"}, {30, "000001101000"}, {31, "000001101001"},
    {32, "000001101010"}, {33, "000001101011"}, {34, "000011010010"}, {35, "000011010011"},
    {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"}, {39, "000011010111"},
    {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"},
    {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"},
    {48, "000001100100"}, {49, "000001100101"}, {50, "000001010010"}, {51, "000001010011"},
    {52, "000000100100"}, {53, "000000110111"}, {54, "000000111000"}, {55, "000000100111"},
    {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"}, {59, "000000101011"},
    {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"},
};

const CodeText kBlackMakeUp[27] = {
    {64, "0000001111"},     {128, "000011001000"},  {192, "000011001001"},
    {256, "000001011011"},  {320, "000000110011"},  {384, "000000110100"},
    {448, "000000110101"},  {512, "0000001101100"}, {576, "0000001101101"},
    {640, "0000001001010"}, {704, "0000001001011"}, {768, "0000001001100"},
    {832, "0000001001101"}, {896, "0000001110010"}, {960, "0000001110011"},
    {1024, "0000001110100"}, {1088, "0000001110101"}, {1152, "0000001110110"},
    {1216, "0000001110111"}, {1280, "0000001010010"}, {1344, "0000001010011"},
    {1408, "0000001010100"}, {1472, "0000001010101"}, {1536, "0000001011010"},
    {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"},
};

// These codes serve both colours. Row i goes to make-up index 28 + i, which continues the 27
// colour-specific rows: 1792 / 64 = 28 and 2560 / 64 = 40.
const CodeText kCommonMakeUp[13] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},
    {1984, "000000010010"}, {2048, "000000010011"}, {2112, "000000010100"},
    {2176, "000000010101"}, {2240, "000000010110"}, {2304, "000000010111"},
    {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};

// `modeCode` is indexed by row but the decoding entries carry `value`, so the two agree only while
// the rows stand in order of mode value.
const CodeText kModeCodes[kModeCount] = {
    {kModePass, "0001"},      {kModeHorizontal, "001"}, {kModeV0, "1"},
    {kModeVR1, "011"},        {kModeVR2, "000011"},     {kModeVR3, "0000011"},
    {kModeVL1, "010"},        {kModeVL2, "000010"},     {kModeVL3, "0000010"},
};

// The first character lands in bit 0, matching bit stores that keep the next bit of the stream
// lowest. "0111" becomes bits 14 (binary 1110) with length 4. An empty text gives length 0.
Code CodeFromText(const char* text) {
  Code c{0, 0};
  for (const char* p = text; *p; ++p) {
    if (*p == '1') c.bits |= 1u << c.len;
    ++c.len;
  }
  return c;
}

namespace {

// Fills every table entry whose low `code.len` bits are the code.
void Place(Entry* table, int tableBits, const Code& code, uint16_t value, uint8_t kind) {
  // The bits above the code are free, so stepping by 2^len visits each of their combinations. In
  // the seven-bit mode table "011" has bits 6 and length 3, which fills 6, 14, 22 ... 126, 16
  // entries. The code must not be longer than `tableBits`.
  const uint32_t step = 1u << code.len;
  for (uint32_t i = code.bits; i < (1u << tableBits); i += step)
    table[i] = Entry{value, code.len, kind};
}

void FillZeros(Entry* table, int tableBits, int zeros) {
  // Index whose first `zeros` bits are all zero: EOL, fill or invalid. Placed first so that
  // real codes (which never start with that many zeros) are not overwritten.
  const uint32_t step = 1u << zeros;
  // With eight zeros this fills 0, 256, 512 and so on. The length covers just those zeros; an EOL
  // has at least eleven before its one, so the rest must be found in the bits that follow.
  for (uint32_t i = 0; i < (1u << tableBits); i += step)
    table[i] = Entry{0, static_cast<uint8_t>(zeros), kEntryZeros};
}

// The second code sits above the first, so the first goes out first. White 100 is 64 "11011" (27,
// length 5) and 36 "00010101" (168, length 8): 27 | 168 << 5 = 5403, length 13. The longest pair,
// a 13-bit black make-up and a 12-bit terminating code, takes 25 bits.
Code Join(const Code& first, const Code& second) {
  return Code{first.bits | (second.bits << first.len),
              static_cast<uint8_t>(first.len + second.len)};
}

// Builds all tables in its constructor. The order counts: the full run tables must be complete
// before the short and pair tables are derived from them, and the mode entries and offsets before
// the mode pairs.
struct Builder {
  Tables t;
  Builder() {
    // Indexes that no code claims keep this entry, so a bit pattern outside the code set is
    // recognised as invalid.
    for (auto& e : t.white) e = Entry{0, 1, kEntryInvalid};
    for (auto& e : t.black) e = Entry{0, 1, kEntryInvalid};
    for (auto& e : t.mode) e = Entry{0, 1, kEntryInvalid};
    FillZeros(t.white, kWhiteBits, 8);
    FillZeros(t.black, kBlackBits, 8);

    Code term[2][64];
    Code makeUp[2][41];  // index run / 64, 1 ... 40
    for (int i = 0; i < 64; ++i) {
      term[0][i] = CodeFromText(kWhiteTerminating[i].text);
      term[1][i] = CodeFromText(kBlackTerminating[i].text);
      Place(t.white, kWhiteBits, term[0][i], static_cast<uint16_t>(i), kEntryTerminating);
      Place(t.black, kBlackBits, term[1][i], static_cast<uint16_t>(i), kEntryTerminating);
    }
    for (int i = 0; i < 27; ++i) {
      makeUp[0][i + 1] = CodeFromText(kWhiteMakeUp[i].text);
      makeUp[1][i + 1] = CodeFromText(kBlackMakeUp[i].text);
      Place(t.white, kWhiteBits, makeUp[0][i + 1], static_cast<uint16_t>(kWhiteMakeUp[i].value),
            kEntryMakeUp);
      Place(t.black, kBlackBits, makeUp[1][i + 1], static_cast<uint16_t>(kBlackMakeUp[i].value),
            kEntryMakeUp);
    }
    for (int i = 0; i < 13; ++i) {
      const Code c = CodeFromText(kCommonMakeUp[i].text);
      makeUp[0][28 + i] = makeUp[1][28 + i] = c;
      Place(t.white, kWhiteBits, c, static_cast<uint16_t>(kCommonMakeUp[i].value), kEntryMakeUp);
      Place(t.black, kBlackBits, c, static_cast<uint16_t>(kCommonMakeUp[i].value), kEntryMakeUp);
    }
    t.makeUp2560 = makeUp[0][40];

    for (int colour = 0; colour < 2; ++colour) {
      for (int r = 0; r <= kMaxTableRun; ++r) {
        // Index 0 of `makeUp` is not set, which is harmless because runs below 64 take the
        // terminating code alone. `kMaxTableRun` may not exceed 2623 (40 * 64 + 63), or r / 64
        // would pass the last make-up index.
        t.runCode[colour][r] = r < 64 ? term[colour][r] : Join(makeUp[colour][r / 64], term[colour][r % 64]);
      }
    }

    for (int colour = 0; colour < 2; ++colour) {
      const Entry* full = colour ? t.black : t.white;
      for (uint32_t i = 0; i < (1u << kShortBits); ++i) {
        const Entry& e = full[i];
        // Index i has zeros in the bits above `kShortBits`. An entry is valid for whatever really
        // follows only if its code lies wholly within the short index; the others become
        // `kEntryLong` with length 0, so nothing is taken by mistake.
        const bool fits = (e.kind == kEntryTerminating || e.kind == kEntryMakeUp) && e.len <= kShortBits;
        t.shortRun[colour][i] = fits ? e : Entry{0, 0, kEntryLong};
      }
    }

    for (int colour = 0; colour < 2; ++colour) {
      const Entry* first = colour ? t.black : t.white;
      // Colours alternate after a terminating code, so the second run is looked up in the other
      // colour's table.
      const Entry* second = colour ? t.white : t.black;
      for (uint32_t i = 0; i < (1u << kPairBits); ++i) {
        Pair& pr = t.pair[colour][i];
        pr = Pair{0, 0, 0, 0};
        const Entry& a = first[i];
        if (a.kind != kEntryTerminating || a.len > kPairBits) continue;
        // The last field counts the runs held: 0 when the index starts with no terminating code
        // that fits, 1 when what follows is a make-up code or doesn't fit, 2 for both. The length
        // covers just the runs counted.
        pr = Pair{static_cast<uint8_t>(a.value), 0, a.len, 1};
        const Entry& b = second[i >> a.len];
        // The shift brings zeros in at the top, and the length test rejects a code that would
        // reach into them. White 2 "0111" and black 3 "10" give low bits 14 | 1 << 4 = 30 and a
        // pair of 2 and 3 with length 6.
        if (b.kind != kEntryTerminating || a.len + b.len > kPairBits) continue;
        pr = Pair{static_cast<uint8_t>(a.value), static_cast<uint8_t>(b.value),
                  static_cast<uint8_t>(a.len + b.len), 2};
      }
    }

    // Mode table: seven bits; 0000001 starts the extension codes, 0000000 EOL or invalid.
    for (int m = 0; m < kModeCount; ++m) {
      t.modeCode[m] = CodeFromText(kModeCodes[m].text);
      Place(t.mode, kModeBits, t.modeCode[m], static_cast<uint16_t>(kModeCodes[m].value), kEntryMode);
    }
    for (uint32_t i = 0; i < (1u << kModeBits); ++i) {
      // Indexed by mode value: right shifts are positive, left shifts negative, and pass,
      // horizontal and V0 have 0. A 0 therefore doesn't prove V0; the entry's kind and value must
      // tell.
      static const int8_t kOffset[kModeCount] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
      t.modeOffset[i] = t.mode[i].kind == kEntryMode ? kOffset[t.mode[i].value] : 0;
    }
    Place(t.mode, kModeBits, CodeFromText("0000001"), 0, kEntryExtension);
    Place(t.mode, kModeBits, CodeFromText("0000000"), 0, kEntryZeros);
    for (uint32_t i = 0; i < (1u << kModePairBits); ++i) {
      auto vertical = [&](uint32_t bits, int room) {
        const Entry& e = t.mode[bits & ((1u << kModeBits) - 1)];
        // `room` is the number of real bits left in the index, so a code completed by shifted-in
        // zeros is refused. The value test leaves out pass and horizontal, which aren't a single
        // change at an offset.
        return e.kind == kEntryMode && e.value >= kModeV0 && e.len <= room ? &e : nullptr;
      };
      ModePair& mp = t.modePair[i];
      // Stays all zero unless two vertical codes fit; real codes have a length of at least 1, so a
      // first length of 0 means no pair. V0 "1" then VR1 "011" give low bits 1 | 6 << 1 = 13 and
      // offsets 0 and 1, lengths 1 and 3.
      mp = ModePair{0, 0, 0, 0};
      const Entry* a = vertical(i, kModePairBits);
      if (!a) continue;
      const Entry* b = vertical(i >> a->len, kModePairBits - a->len);
      if (!b) continue;
      mp = ModePair{t.modeOffset[i & ((1u << kModeBits) - 1)], t.modeOffset[(i >> a->len) & ((1u << kModeBits) - 1)],
                    a->len, b->len};
    }
  }
};

}  // namespace

const Tables& GetTables() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // C++ guarantees that concurrent first calls construct it once.
  static const Builder builder;
  return builder.t;
}

}  // namespace t4
