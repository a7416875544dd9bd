// The T.4 codec on its own: tables, exact bits, round trips, checked input and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "t4codec.h"
#include "t4pages.h"
#include "t4tables.h"
#include "t4tools.h"

using t4test::Canonical;
using t4test::Page;
using t4test::PageLines;
using t4test::RowToPositions;

namespace {

// Packs a bit string in transmission order (first bit leftmost) into bytes, first bit in
// bit 0 of the first byte.
std::vector<uint8_t> Pack(const std::string& bits) {
  std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] |= uint8_t(1u << (i % 8));
  return out;
}

std::string Unpack(const uint8_t* data, size_t size) {
  std::string s;
  for (size_t i = 0; i < size * 8; ++i) s += (data[i / 8] >> (i % 8)) & 1 ? '1' : '0';
  return s;
}

const std::string kEol = "000000000001";

// Zeros before an EOL that make it end on a byte boundary, after `bits` bits.
std::string FillTo(size_t bits) { return std::string(4 + ((8 - (bits + 4 + 12) % 8) % 8), '0'); }

std::vector<uint8_t> Encode(const std::vector<std::vector<int32_t>>& lines, int coding, int width,
                            int k) {
  CT4Encoder enc;
  enc.Begin(coding, width, k);
  for (const auto& l : lines)
    EXPECT_EQ(T4_LINE_OK, enc.WriteLine(l.data(), int(l.size()) - 1));
  enc.End();
  return std::vector<uint8_t>(enc.Data(), enc.Data() + enc.Size());
}

std::vector<std::vector<int32_t>> Decode(const std::vector<uint8_t>& data, int coding, int width,
                                         int* damaged = nullptr, int* empties = nullptr) {
  CT4Decoder dec;
  dec.Begin(data.data(), data.size(), coding, width);
  EXPECT_EQ(0, dec.FindFirstEol());
  std::vector<std::vector<int32_t>> lines;
  int empty = 0;
  for (int n, guard = 0; (n = dec.ReadLine()) >= 0 && guard < 100000; ++guard) {
    if (n == 0) {
      ++empty;
      continue;
    }
    lines.emplace_back(dec.Line(), dec.Line() + n + 1);
  }
  if (damaged) *damaged = dec.DamagedLines();
  if (empties) *empties = empty;
  return lines;
}

// Sum of 2^-len over a code set, and whether no code is a prefix of another.
double Kraft(const std::vector<std::string>& codes) {
  double sum = 0;
  for (const auto& c : codes) sum += std::ldexp(1.0, -int(c.size()));
  return sum;
}

bool PrefixFree(const std::vector<std::string>& codes) {
  for (size_t i = 0; i < codes.size(); ++i)
    for (size_t j = 0; j < codes.size(); ++j)
      if (i != j && codes[j].compare(0, codes[i].size(), codes[i]) == 0) return false;
  return true;
}

}  // namespace

TEST(T4Tables, CodeSetsArePrefixFreeAndCompleteButForTheEolPrefix) {
  for (int colour = 0; colour < 2; ++colour) {
    std::vector<std::string> codes;
    const auto* term = colour ? t4::kBlackTerminating : t4::kWhiteTerminating;
    const auto* make = colour ? t4::kBlackMakeUp : t4::kWhiteMakeUp;
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(i, term[i].value);
      codes.push_back(term[i].text);
    }
    for (int i = 0; i < 27; ++i) {
      EXPECT_EQ(64 * (i + 1), make[i].value);
      codes.push_back(make[i].text);
    }
    for (const auto& c : t4::kCommonMakeUp) codes.push_back(c.text);
    codes.push_back("00000000");  // EOL, fill and invalid patterns start here
    EXPECT_TRUE(PrefixFree(codes)) << "colour " << colour;
    EXPECT_DOUBLE_EQ(1.0, Kraft(codes)) << "colour " << colour;
  }
  std::vector<std::string> modes;
  for (const auto& m : t4::kModeCodes) modes.push_back(m.text);
  modes.push_back("0000001");  // extensions
  modes.push_back("0000000");  // EOL
  EXPECT_TRUE(PrefixFree(modes));
  EXPECT_DOUBLE_EQ(1.0, Kraft(modes));
}

TEST(T4Encoder, AllWhiteLineGivesTheExactBitsWithByteAlignedEols) {
  const std::vector<int32_t> white{0, 1728};
  const auto data = Encode({white}, T4_CODING_1D, 1728, 2);
  std::string expect = "0000" + kEol;
  std::string line = "010011011" /* 1728 */ "00110101" /* 0 */;
  expect += line + FillTo(expect.size() + line.size()) + kEol;
  for (int i = 0; i < 6; ++i) expect += "0000" + kEol;
  EXPECT_EQ(expect, Unpack(data.data(), data.size()));
  ASSERT_EQ(0u, expect.size() % 8);
  // The first EOL of a page is the two bytes 00 80.
  EXPECT_EQ(0x00, data[0]);
  EXPECT_EQ(0x80, data[1]);
}

TEST(T4Encoder, TwoDimensionalLineUnderAReferenceStartingBlackUsesB1AtPelZero) {
  // Line 0 starts black; line 1 is the same line, so every change is a V0 code, the first
  // one for b1 on pel 0 (the imaginary a0 stands before the first pel).
  const std::vector<int32_t> line{0, 0, 100, 1728};
  const auto data = Encode({line, line}, T4_CODING_2D, 1728, 4);
  std::string expect = "0000" + kEol;
  // Line 0 (one-dimensional): white run 0, black run 100 (64 + 36), white 1628 (1600 + 28).
  auto code = [](const t4::CodeText* t, int run) { return std::string(t[run].text); };
  const std::string l0 = "1" + code(t4::kWhiteTerminating, 0) + std::string(t4::kBlackMakeUp[0].text) +
       code(t4::kBlackTerminating, 36) + std::string(t4::kWhiteMakeUp[24].text) +
       code(t4::kWhiteTerminating, 1628 - 1600);
  expect += l0 + FillTo(expect.size() + l0.size()) + kEol;
  const std::string l1 = "0" "1" "1" "1";  // tag 2-D, V0 V0 V0
  expect += l1 + FillTo(expect.size() + l1.size()) + kEol;
  // The page ends as T.4 ends a two-dimensional page: every EOL of the return to control,
  // and the last line's, is followed by the tag bit 1.
  expect += "1";
  for (int i = 0; i < 6; ++i) expect += FillTo(expect.size()) + kEol + "1";
  expect += std::string((8 - expect.size() % 8) % 8, '0');
  EXPECT_EQ(expect, Unpack(data.data(), data.size()));
}

TEST(T4Encoder, EmptyRunsAnywhereInALineDecodeToThePelsTheLineShows) {
  // Each line with the pels it shows (canonical changes). A line with more changes than the
  // width has pels would overflow a decoder that keeps width + 1 of them.
  std::vector<int32_t> manyZeros{0};
  manyZeros.insert(manyZeros.end(), 20, 0);
  manyZeros.insert(manyZeros.end(), {5, 17});
  std::vector<int32_t> flicker{0};  // every change given three times
  for (int x = 1; x < 17; x += 2) flicker.insert(flicker.end(), {x, x, x});
  flicker.push_back(17);
  std::vector<int32_t> flickerPels{0};
  for (int x = 1; x < 17; x += 2) flickerPels.push_back(x);
  flickerPels.push_back(17);
  struct Case {
    std::vector<int32_t> line, pels;
  } cases[] = {
      {manyZeros, {0, 5, 17}},
      {{0, 0, 0, 0, 17}, {0, 0, 17}},               // starts black after empty runs
      {{0, 3, 3, 3, 3, 9, 17}, {0, 9, 17}},         // empty runs cancel in pairs
      {{0, 3, 3, 3, 9, 9, 17}, {0, 3, 17}},         // odd count: a real change
      {{0, 17, 17, 17}, {0, 17}},                   // empty runs at the end
      {{0, 0, 17, 17, 17, 17}, {0, 0, 17}},
      {{0, 4, 4, 4, 4}, {0, 17}},                   // short, completed with white
      {flicker, flickerPels},
  };
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    for (int k : {1, 2}) {
      std::vector<std::vector<int32_t>> lines;
      for (const auto& c : cases) lines.push_back(c.line);
      int damaged = -1;
      const auto back = Decode(Encode(lines, coding, 17, k), coding, 17, &damaged);
      EXPECT_EQ(0, damaged) << "coding " << coding << " k " << k;
      ASSERT_EQ(lines.size(), back.size());
      for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(cases[i].pels, Canonical(back[i].data(), int(back[i].size()) - 1, 17))
            << "coding " << coding << " k " << k << " line " << i;
    }
  }
}

TEST(T4Encoder, RefusesLinesPastTheWidthOrGoingBackAndWritesNothing) {
  struct Case {
    std::vector<int32_t> p;
    int count;
    int error;
  } cases[] = {
      {{0, 1729}, 1, T4_LINE_PAST_WIDTH},
      {{0, 100, 2000, 1728}, 3, T4_LINE_PAST_WIDTH},
      {{0, 100, 50, 1728}, 3, T4_LINE_DECREASING},
      {{0, -5, 1728}, 2, T4_LINE_DECREASING},
      {{5, 1728}, 1, T4_LINE_BAD_START},
      {{0, 1728}, -1, T4_LINE_BAD_START},
  };
  const std::vector<int32_t> good{0, 10, 20, 1728};
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    const auto ref = Encode({good, good}, coding, 1728, 2);
    for (const auto& c : cases) {
      CT4Encoder enc;
      enc.Begin(coding, 1728, 2);
      ASSERT_EQ(T4_LINE_OK, enc.WriteLine(good.data(), 3));
      EXPECT_EQ(c.error, enc.WriteLine(c.p.data(), c.count));
      ASSERT_EQ(T4_LINE_OK, enc.WriteLine(good.data(), 3));
      enc.End();
      EXPECT_EQ(ref, std::vector<uint8_t>(enc.Data(), enc.Data() + enc.Size()));
      EXPECT_EQ(2, enc.Lines());
    }
  }
}

TEST(T4Codec, RoundTripsEveryKindOfLineInBothCodingsAndResolutions) {
  struct Case {
    int coding, k, width;
    bool fine;
  } cases[] = {{T4_CODING_1D, 2, 1728, false}, {T4_CODING_1D, 4, 1728, true},
               {T4_CODING_2D, 2, 1728, false}, {T4_CODING_2D, 4, 1728, true},
               {T4_CODING_2D, 4, 2432, true},  {T4_CODING_1D, 2, 2432, false},
               {T4_CODING_2D, 1, 64, false}};
  for (const auto& c : cases) {
    std::vector<Page> pages{t4test::MakeEdgeCasePage(c.width, 200, 7),
                            t4test::MakeTextPage(c.width, 300, c.fine, 3),
                            t4test::MakePhotoPage(c.width, 40, c.fine, 6), t4test::MakeNoisePage(c.width, 40, 8),
                            t4test::MakeLineArtPage(c.width, 50, c.fine, 5)};
    for (const auto& pg : pages) {
      const auto lines = PageLines(pg);
      const auto data = Encode(lines, c.coding, c.width, c.k);
      int damaged = -1, empties = -1;
      const auto back = Decode(data, c.coding, c.width, &damaged, &empties);
      EXPECT_EQ(0, damaged);
      EXPECT_EQ(4, empties);  // the RTC's EOLs, up to the one that ends the page
      ASSERT_EQ(lines.size(), back.size()) << c.coding << " " << c.width;
      for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], back[i]) << "coding " << c.coding << " width " << c.width << " line " << i;
    }
  }
}

TEST(T4Codec, ShortLinesAreCompletedWithWhiteAndEmptyRunsInsideCancel) {
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    const auto data = Encode({{0, 100}, {0, 100, 200}, {0, 0}, {0, 300, 300, 1728}, {0, 0, 0, 50, 1728}},
                             coding, 1728, 2);
    const auto back = Decode(data, coding, 1728);
    ASSERT_EQ(5u, back.size());
    EXPECT_EQ((std::vector<int32_t>{0, 1728}), Canonical(back[0].data(), int(back[0].size()) - 1, 1728));
    EXPECT_EQ((std::vector<int32_t>{0, 100, 200, 1728}),
              Canonical(back[1].data(), int(back[1].size()) - 1, 1728));
    EXPECT_EQ((std::vector<int32_t>{0, 1728}), Canonical(back[2].data(), int(back[2].size()) - 1, 1728));
    EXPECT_EQ((std::vector<int32_t>{0, 1728}), Canonical(back[3].data(), int(back[3].size()) - 1, 1728));
    EXPECT_EQ((std::vector<int32_t>{0, 50, 1728}), Canonical(back[4].data(), int(back[4].size()) - 1, 1728));
  }
}

TEST(T4Decoder, LinesWhoseRunsStopShortOfTheWidthAreDamaged) {
  const std::string white1728 = "010011011" "00110101";
  // A white run of 7 (1111) whose first bit flipped reads as a run of 2 (0111): the line
  // is five pels short.
  const std::string w7 = "1111", w2 = "0111";
  const std::string b1 = t4::kBlackTerminating[1].text;
  const std::string w1720 = std::string(t4::kWhiteMakeUp[25].text) + t4::kWhiteTerminating[1720 - 1664].text;
  std::string rtc;
  for (int i = 0; i < 6; ++i) rtc += kEol;
  std::string rtc2D;
  for (int i = 0; i < 6; ++i) rtc2D += kEol + "1";
  struct Case {
    const char* what;
    std::string bits;
    int coding, width;
    int damaged;  // lines flagged
  } cases[] = {
      {"whole line", kEol + w7 + b1 + w1720 + kEol + rtc, T4_CODING_1D, 1728, 0},
      {"flipped bit", kEol + w2 + b1 + w1720 + kEol + rtc, T4_CODING_1D, 1728, 1},
      {"1-D line in 2-D data", kEol + "1" + w2 + b1 + w1720 + kEol + "1" + rtc2D, T4_CODING_2D, 1728, 1},
      {"1728 read at 2048", kEol + white1728 + kEol + white1728 + kEol + rtc, T4_CODING_1D, 2048, 2},
      {"2048 read at 1728", kEol + white1728 + b1 + w7 + kEol + rtc, T4_CODING_1D, 1728, 1},
  };
  for (const auto& c : cases) {
    const auto data = Pack(c.bits);
    CT4Decoder dec;
    dec.Begin(data.data(), data.size(), c.coding, c.width);
    ASSERT_EQ(0, dec.FindFirstEol()) << c.what;
    int lines = 0, flagged = 0;
    for (int n; (n = dec.ReadLine()) >= 0;) {
      if (n == 0) continue;
      ++lines;
      flagged += dec.LineDamaged();
    }
    EXPECT_EQ(c.damaged, flagged) << c.what;
    EXPECT_EQ(c.damaged, dec.DamagedLines()) << c.what;
    EXPECT_GT(lines, 0) << c.what;
  }
}

TEST(T4Decoder, EndsThePageAfterSixEolsInARowButNotAfterFewer) {
  // One line, then n EOLs without data, then another line.
  const std::string white = "010011011" "00110101";
  for (int gap : {4, 5}) {
    std::string bits = "0000" + kEol + white + kEol;
    for (int i = 0; i < gap; ++i) bits += kEol;
    bits += white + kEol;
    for (int i = 0; i < 6; ++i) bits += kEol;
    const auto back = Decode(Pack(bits), T4_CODING_1D, 1728);
    EXPECT_EQ(gap == 4 ? 2u : 1u, back.size()) << gap;
  }
}

TEST(T4Decoder, ReadsEolsThatAreNotByteAlignedAndExtendedMakeUpCodes) {
  // No fill at all; a 2432-pel line coded with the common make-up code 2368 + 64.
  std::string bits = kEol + "00110101" /* w0 */ + std::string(t4::kBlackMakeUp[0].text) +
                     t4::kBlackTerminating[0].text /* b64 */ + "000000011100" /* 2368 */ +
                     t4::kWhiteTerminating[0].text + kEol + kEol + kEol + kEol + kEol + kEol + kEol;
  const auto back = Decode(Pack(bits), T4_CODING_1D, 2432);
  ASSERT_EQ(1u, back.size());
  EXPECT_EQ((std::vector<int32_t>{0, 0, 64, 2432}), back[0]);
}

TEST(T4Decoder, FirstEolMustStartThePage) {
  CT4Decoder dec;
  const auto noEol = Pack("0111" "1000" "1011");
  dec.Begin(noEol.data(), noEol.size(), T4_CODING_1D, 1728);
  EXPECT_EQ(-1, dec.FindFirstEol());
  EXPECT_EQ(-1, dec.ReadLine());
  const auto late = Pack("0111" + kEol + "0111");
  dec.Begin(late.data(), late.size(), T4_CODING_1D, 1728);
  EXPECT_EQ(1, dec.FindFirstEol());
  dec.Begin(nullptr, 0, T4_CODING_2D, 1728);
  EXPECT_EQ(-1, dec.FindFirstEol());
}

TEST(T4Decoder, DamageStaysInItsLineAndTheRestOfThePageDecodes) {
  const Page pg = t4test::MakeTextPage(1728, 400, true, 11);
  const auto lines = PageLines(pg);
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    CT4Encoder enc;
    enc.Begin(coding, 1728, 4);
    size_t damageAt = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == 101) damageAt = enc.Size();
      enc.WriteLine(lines[i].data(), int(lines[i].size()) - 1);
    }
    enc.End();
    std::vector<uint8_t> data(enc.Data(), enc.Data() + enc.Size());
    // Garble a byte inside line 101 (before its EOL).
    data[damageAt + 1] ^= 0xFF;
    int damaged = 0;
    const auto back = Decode(data, coding, 1728, &damaged);
    ASSERT_GE(back.size(), lines.size() - 4);
    EXPECT_GE(damaged, 0);
    // In two-dimensional coding a damaged line spoils the lines coded against it, up to the
    // next one-dimensional line (line 104 with K = 4).
    const size_t from = coding == T4_CODING_1D ? 102 : 104;
    const size_t shift = back.size() - lines.size();  // lines split or lost by the damage
    for (size_t i = from + 2; i < lines.size(); ++i)
      ASSERT_EQ(Canonical(lines[i].data(), int(lines[i].size()) - 1, 1728),
                Canonical(back[i + shift].data(), int(back[i + shift].size()) - 1, 1728))
          << "coding " << coding << " line " << i;
  }
}

TEST(T4Decoder, GarbageTruncationAndBitFlipsNeverEscapeTheLine) {
  const Page pg = t4test::MakeEdgeCasePage(1728, 60, 5);
  const auto lines = PageLines(pg);
  t4test::Rng rng(99);
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    const auto clean = Encode(lines, coding, 1728, 2);
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> data = clean;
      switch (round % 4) {
        case 0:  // random flips
          for (int i = 0; i < 1 + round % 9; ++i) data[rng.Range(2, int(data.size()) - 1)] ^= uint8_t(1u << rng.Range(0, 7));
          break;
        case 1:  // truncated anywhere
          data.resize(size_t(rng.Range(2, int(data.size()))));
          break;
        case 2:  // garbage after the first EOL
          for (size_t i = 2; i < data.size(); ++i) data[i] = uint8_t(rng.Next());
          break;
        default:  // long zero stretches and all-ones stretches
          for (int i = rng.Range(2, int(data.size()) - 1), n = 0; n < 40 && i < int(data.size()); ++n, ++i)
            data[size_t(i)] = (round & 4) ? 0x00 : 0xFF;
          break;
      }
      CT4Decoder dec;
      dec.Begin(data.data(), data.size(), coding, 1728);
      if (dec.FindFirstEol() < 0) continue;
      int calls = 0;
      for (int n; (n = dec.ReadLine()) >= 0;) {
        ASSERT_LT(++calls, int(data.size() * 8) + 8) << "decoder does not advance";
        ASSERT_LE(n, 1729);
        const int32_t* p = dec.Line();
        ASSERT_EQ(0, p[0]);
        for (int k = 1; k <= n; ++k) {
          ASSERT_GE(p[k], p[k - 1]);
          ASSERT_LE(p[k], 1728);
        }
      }
      EXPECT_EQ(-1, dec.ReadLine());
    }
  }
}

// Every line the decoder delivers, damaged or not, keeps what its users rely on: element 0
// is 0, the changes lie in 0 ... width and never decrease, and there are at most width + 1.
::testing::AssertionResult KeepsTheLinePromise(const int32_t* p, int n, int width) {
  if (n < 0 || n > width + 1) return ::testing::AssertionFailure() << n << " changes";
  if (p[0] != 0) return ::testing::AssertionFailure() << "element 0 is " << p[0];
  for (int k = 1; k <= n; ++k)
    if (p[k] < p[k - 1] || p[k] > width)
      return ::testing::AssertionFailure() << "change " << k << " at " << p[k] << " after " << p[k - 1];
  return ::testing::AssertionSuccess();
}

TEST(T4Decoder, AVerticalCodeLeftOfAReferenceStartingBlackStaysOnTheLine) {
  // Line 0 starts black; line 1 begins with VL1, whose b1 is pel 0: the change would fall
  // on pel -1, before the line.
  std::string rtc2D;
  for (int i = 0; i < 6; ++i) rtc2D += kEol + "1";
  const std::string w0 = t4::kWhiteTerminating[0].text;
  struct Case {
    int width;
    std::string line0, line1;  // codes after the tag bits
    std::vector<int32_t> want;  // line 1 as delivered
  } cases[] = {
      // {0, 0, 10, 1728}; then VL1 V0 V0.
      {1728, w0 + t4::kBlackTerminating[10].text + t4::kWhiteMakeUp[25].text + t4::kWhiteTerminating[54].text,
       "010" "1" "1", {0, 0, 10, 1728}},
      // All black, one pel; then VL1 VL1 V0.
      {1, w0 + t4::kBlackTerminating[1].text, "010" "010" "1", {}},
  };
  for (const auto& c : cases) {
    const auto data = Pack(kEol + "1" + c.line0 + kEol + "0" + c.line1 + kEol + "1" + rtc2D);
    CT4Decoder dec;
    dec.Begin(data.data(), data.size(), T4_CODING_2D, c.width);
    ASSERT_EQ(0, dec.FindFirstEol());
    std::vector<std::vector<int32_t>> lines;
    for (int n; (n = dec.ReadLine()) >= 0;) {
      EXPECT_TRUE(KeepsTheLinePromise(dec.Line(), n, c.width)) << "width " << c.width << " line " << lines.size();
      if (n > 0) lines.emplace_back(dec.Line(), dec.Line() + n + 1);
    }
    ASSERT_EQ(2u, lines.size()) << c.width;
    if (!c.want.empty()) {
      EXPECT_EQ(c.want, lines[1]);
    }
  }
}

TEST(T4Decoder, TruncatedPageDeliversItsLastPartialLineThenEnds) {
  const auto data = Encode({{0, 100, 200, 1728}, {0, 300, 400, 1728}}, T4_CODING_1D, 1728, 2);
  // Cut inside the second line: after its first run.
  const std::vector<uint8_t> cut(data.begin(), data.begin() + 13);  // 2 + 9 bytes hold line 1; its first run of line 2 follows
  CT4Decoder dec;
  dec.Begin(cut.data(), cut.size(), T4_CODING_1D, 1728);
  ASSERT_EQ(0, dec.FindFirstEol());
  EXPECT_EQ(3, dec.ReadLine());
  EXPECT_GT(dec.ReadLine(), 0);
  EXPECT_TRUE(dec.LineDamaged());
  EXPECT_EQ(300, dec.Line()[1]);
  EXPECT_EQ(-1, dec.ReadLine());
  EXPECT_EQ(-1, dec.ReadLine());
}

// A stream handed over in windows of a few bytes, as a buffered file hands it.
struct ChoppedInput : CT4Input {
  const std::vector<uint8_t>& data;
  size_t at = 0;
  t4test::Rng rng;
  ChoppedInput(const std::vector<uint8_t>& d, uint32_t seed) : data(d), rng(seed) {}
  bool Fetch(const uint8_t** p, const uint8_t** end) override {
    if (at >= data.size()) return false;
    const size_t n = std::min(data.size() - at, size_t(rng.Range(1, 13)));
    *p = data.data() + at;
    *end = *p + n;
    at += n;
    return true;
  }
};

TEST(T4Decoder, StreamsInSmallWindowsAndResumesAfterHandingBytesBack) {
  const Page pg = t4test::Stack({t4test::MakeEdgeCasePage(1728, 40, 3), t4test::MakeTextPage(1728, 60, true, 4),
                                 t4test::MakeNoisePage(1728, 5, 6)});
  const auto lines = PageLines(pg);
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    const auto data = Encode(lines, coding, 1728, 4);
    ChoppedInput in(data, 17);
    CT4Decoder dec;
    dec.Begin(&in, coding, 1728);
    ASSERT_EQ(0, dec.FindFirstEol());
    std::vector<std::vector<int32_t>> back;
    for (int n, round = 0; (n = dec.ReadLine()) >= 0; ++round) {
      if (n > 0) back.emplace_back(dec.Line(), dec.Line() + n + 1);
      if (round % 3 == 0) {
        // A reading session ends: what the decoder took and did not decode goes back.
        const size_t given = dec.ReleaseInput();
        ASSERT_LE(given, in.at);
        in.at -= given;
      }
    }
    ASSERT_EQ(lines.size(), back.size()) << coding;
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], back[i]) << "coding " << coding << " line " << i;
  }
}

TEST(T4Codec, CountLinesIgnoresThePageEnd) {
  const auto data = Encode({{0, 1728}, {0, 5, 1728}, {0, 1728}}, T4_CODING_2D, 1728, 2);
  EXPECT_EQ(3, T4CountLines(data.data(), data.size(), T4_CODING_2D, 1728));
  EXPECT_EQ(0, T4CountLines(data.data(), 1, T4_CODING_2D, 1728));
}

TEST(T4Rows, RowsTurnIntoLinesAndBackForEveryWidthAndPattern) {
  t4test::Rng rng(5);
  for (int width : {1, 7, 8, 9, 63, 64, 65, 127, 130, 1728, 2048, 2431}) {
    for (int round = 0; round < 40; ++round) {
      Page pg(width, 1);
      switch (round % 4) {
        case 0: for (auto& b : pg.bits) b = uint8_t(rng.Next()); break;  // noise
        case 1: pg.Span(0, width, 0); break;                             // all black
        case 2: break;                                                   // all white
        default:
          for (int x = 0; x < width;) {
            const int r = rng.Range(1, 90);
            if (rng.Next() & 1) pg.Span(x, x + r, 0);
            x += r;
          }
      }
      // Bits past the width are junk the scan must not see.
      const int tail = width & 7;
      if (tail) pg.Row(0)[pg.stride - 1] |= uint8_t(0xFF >> tail);
      const auto want = RowToPositions(pg.Row(0), width);
      for (bool invert : {false, true}) {
        std::vector<uint8_t> row(pg.bits);
        if (invert)
          for (auto& b : row) b = uint8_t(~b);
        std::vector<int32_t> line(size_t(width) + 2);
        const int n = T4RowToLine(row.data(), width, invert, line.data());
        ASSERT_EQ(want, std::vector<int32_t>(line.begin(), line.begin() + n + 1))
            << "width " << width << " round " << round << " invert " << invert;
      }
      std::vector<uint8_t> filled(size_t(pg.stride), 0);
      T4FillRow(want.data(), int(want.size()) - 1, width, filled.data());
      for (int x = 0; x < width; ++x) ASSERT_EQ(pg.Get(x, 0), ((filled[x >> 3] >> (7 - (x & 7))) & 1) != 0) << width;
      if (tail) {
        EXPECT_EQ(0, filled.back() & (0xFF >> tail)) << "pels past the width are set";
      }
    }
  }
  // Runs past the width are cut; the bytes after the row are not touched.
  std::vector<uint8_t> guard(4, 0);
  const std::vector<int32_t> wide{0, 3, 40, 50, 90};
  T4FillRow(wide.data(), 4, 12, guard.data());
  EXPECT_EQ((std::vector<uint8_t>{0x1F, 0xF0, 0, 0}), guard);
  std::vector<int32_t> dense{0};  // a change at every pel, far past the width
  for (int x = 1; x <= 60; ++x) dense.push_back(x);
  guard.assign(4, 0);
  T4FillRow(dense.data(), 60, 12, guard.data());
  EXPECT_EQ((std::vector<uint8_t>{0x55, 0x50, 0, 0}), guard);

  // A damaged line stops short of the width: its last run, white or black, ends where it
  // says, and the rest of the row stays white (lines of many runs and of few alike).
  for (int count : {3, 4, 59, 60}) {
    std::vector<int32_t> line{0};
    for (int k = 1; k <= count; ++k) line.push_back(10 + 2 * k);
    std::vector<uint8_t> row(32, 0);
    T4FillRow(line.data(), count, 256, row.data());
    for (int x = 0; x < 256; ++x) {
      int runs = 0;  // changes at or before x
      while (runs < count && line[runs + 1] <= x) ++runs;
      const bool black = (runs & 1) && runs < count;
      ASSERT_EQ(black, ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0) << "count " << count << " pel " << x;
    }
  }
  // Changes out of order (no decoder delivers them) write nothing outside the row.
  std::vector<int32_t> wild{0};
  for (int k = 1; k <= 80; ++k) wild.push_back(k & 1 ? 100000 + k * 977 : -k * 31);
  std::vector<uint8_t> bounded(4 + 8, 0);
  T4FillRow(wild.data(), 80, 30, bounded.data());
  EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(bounded.begin() + 4, bounded.end()));
}
