// The T.4 data filters: coding and decoding pages, the page's EOL structure, line seeking
// and damaged data.
#include <gtest/gtest.h>

#include "viewtest.h"

using namespace viewtest;

namespace {

// EOLs of coded data in bit order (first bit: bit 0 of the first byte): the bit offset just
// after each EOL.
std::vector<size_t> EolEnds(const std::vector<uint8_t>& data) {
  std::vector<size_t> ends;
  int zeros = 0;
  for (size_t bit = 0; bit < data.size() * 8; ++bit) {
    if ((data[bit / 8] >> (bit % 8)) & 1) {
      if (zeros >= 11) ends.push_back(bit + 1);
      zeros = 0;
    } else {
      ++zeros;
    }
  }
  return ends;
}

int BitAt(const std::vector<uint8_t>& data, size_t bit) { return (data[bit / 8] >> (bit % 8)) & 1; }

// Reads every line of coded data; the lines' rows.
struct Reader {
  MemInput in;
  std::unique_ptr<CFormat> format;
  std::unique_ptr<CDataFilter> d;
  Reader(const std::vector<uint8_t>& data, int coding, int width, int yres = 196)
      : in(data), format(NewFaxFormat(coding, width, yres)), d(NewCoder(coding)) {
    EXPECT_TRUE(d->AttachData(format.get(), &in.file, CFile::modeRead, FALSE));
    d->BeginRead();
  }
  ~Reader() { d->Detach(); }
  std::vector<int> Line() const { return std::vector<int>(d->m_pBoundary, d->m_pBoundary + d->m_nRunCount); }
};

std::vector<uint8_t> Eols(int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), {0x00, 0x80});
  return out;
}

}  // namespace

TEST(T4Filter, PagesRoundTripInBothCodingsAndWidths) {
  for (int coding : {1, 2})
    for (int width : {1728, 2048, 2432, 1})
      for (int yres : {98, 196}) {
        SCOPED_TRACE(::testing::Message() << "coding " << coding << " width " << width << " yres " << yres);
        Page pg = width == 1 ? Page(1, 3) : CornerPage(width);
        if (width == 1) pg.Set(0, 1);
        const std::vector<uint8_t> data = EncodePage(pg, coding, yres);
        EXPECT_TRUE(SamePage(pg, DecodePage(data, coding, width, yres)));
      }
  // A page like a real one, with many short runs.
  const Page text = t4test::MakeTextPage(1728, 400, true, 7);
  for (int coding : {1, 2}) EXPECT_TRUE(SamePage(text, DecodePage(EncodePage(text, coding, 196), coding, 1728, 196)));
}

TEST(T4Filter, AllWhiteLineIsMakeUpTerminatingAndEol) {
  Page pg(1728, 1);
  const std::vector<uint8_t> data = EncodePage(pg, 1, 196);
  // EOL; white make-up 1728 (010011011), white 0 (00110101), fill to the byte boundary and
  // EOL; five EOLs.
  const std::vector<uint8_t> want = {0x00, 0x80, 0xB2, 0x59, 0x01, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80,
                                     0x00, 0x80, 0x00, 0x80, 0x00, 0x80};
  EXPECT_EQ(want, data);
}

TEST(T4Filter, PageIsEolLinesAndFiveEolsEachEndingOnAByte) {
  for (int coding : {1, 2}) {
    const Page pg = CornerPage(1728);
    const std::vector<uint8_t> data = EncodePage(pg, coding, 98);
    const std::vector<size_t> ends = EolEnds(data);
    ASSERT_EQ(size_t(1 + pg.height + 5), ends.size());
    for (size_t e : ends) EXPECT_EQ(0u, e % 8) << "EOL ending at bit " << e;
    EXPECT_EQ(data.size() * 8, ends.back());
    if (coding == 2) {
      // Standard resolution: K = 2, so lines 0, 2, 4 ... are one-dimensional; the tag bit
      // follows the EOL before each line.
      for (int line = 0; line < pg.height; ++line) EXPECT_EQ(line % 2 == 0, BitAt(data, ends[line]) == 1) << line;
      const std::vector<size_t> fine = EolEnds(EncodePage(pg, 2, 196));
      const std::vector<uint8_t> fineData = EncodePage(pg, 2, 196);
      for (int line = 0; line < pg.height; ++line) EXPECT_EQ(line % 4 == 0, BitAt(fineData, fine[line]) == 1) << line;
    }
    Reader r(data, coding, 1728, 98);
    for (int i = 0; i < pg.height; ++i) EXPECT_TRUE(r.d->ReadLine());
    EXPECT_FALSE(r.d->ReadLine());
    EXPECT_TRUE(r.d->IsEndOfData());
  }
}

TEST(T4Filter, FourEmptyEolsBetweenLinesKeepThePageFiveEndIt) {
  Page one(1728, 1);
  one.Span(100, 200, 0);
  const std::vector<uint8_t> line = EncodePage(one, 1, 196);
  // The line with its EOLs, without the five EOLs of the page's end.
  const std::vector<uint8_t> body(line.begin() + 2, line.end() - 10);
  for (int gap : {4, 5}) {
    std::vector<uint8_t> data = Eols(1);
    data.insert(data.end(), body.begin(), body.end());
    const std::vector<uint8_t> eols = Eols(gap);
    data.insert(data.end(), eols.begin(), eols.end());
    data.insert(data.end(), body.begin(), body.end());
    const std::vector<uint8_t> end = Eols(5);
    data.insert(data.end(), end.begin(), end.end());
    Reader r(data, 1, 1728);
    int lines = 0;
    while (r.d->ReadLine()) ++lines;
    EXPECT_EQ(gap == 4 ? 2 : 1, lines) << gap;
  }
}

TEST(T4Filter, NoisyLinesStayLinesAndDoNotEndThePage) {
  Page one(1728, 1);
  one.Span(10, 20, 0);
  for (int coding : {1, 2}) {
    const std::vector<uint8_t> line = EncodePage(one, coding, 196);
    // The line with its tag bit (two-dimensional) and EOL.
    const std::vector<uint8_t> body(line.begin() + 2, line.end() - 10);
    // Noise: eight zeros and a one (no code starts so), then an EOL; two-dimensional data
    // puts the tag bit of a one-dimensional line first.
    const std::vector<uint8_t> noise =
        coding == 1 ? std::vector<uint8_t>{0x00, 0x01, 0x00, 0x80} : std::vector<uint8_t>{0x01, 0x02, 0x00, 0x80};
    std::vector<uint8_t> data = Eols(1);
    auto add = [&](const std::vector<uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); };
    add(body);
    for (int i = 0; i < 6; ++i) add(noise);
    add(body);
    add(Eols(6));
    Reader r(data, coding, 1728);
    std::vector<std::vector<int>> lines;
    while (r.d->ReadLine()) lines.push_back(r.Line());
    ASSERT_EQ(8u, lines.size()) << "coding " << coding;
    EXPECT_EQ((std::vector<int>{0, 10, 20, 1728}), lines.front());
    EXPECT_EQ((std::vector<int>{0, 10, 20, 1728}), lines.back());
    EXPECT_EQ((std::vector<int>{0, 1728}), lines[1]);  // damaged: white
    EXPECT_EQ(6, static_cast<CFaxDataFilter*>(r.d.get())->GetDamagedLines());
  }
}

TEST(T4Filter, SeekLineForwardsBackwardsAndPastTheEnd) {
  const Page pg = t4test::MakeTextPage(1728, 300, false, 3);
  for (int coding : {1, 2}) {
    SCOPED_TRACE(coding);
    const std::vector<uint8_t> data = EncodePage(pg, coding, 98);
    Reader r(data, coding, 1728, 98);
    std::vector<std::vector<int>> all;
    while (r.d->ReadLine()) all.push_back(r.Line());
    ASSERT_EQ(size_t(pg.height), all.size());
    for (int line : {150, 3, 0, 299, 299, 42, 43}) {
      ASSERT_TRUE(r.d->SeekLine(line)) << line;
      ASSERT_TRUE(r.d->ReadLine());
      EXPECT_EQ(line, r.d->m_nLine);
      EXPECT_EQ(all[size_t(line)], r.Line()) << line;
    }
    // Past the last line: no line there, and the page has ended.
    EXPECT_FALSE(r.d->SeekLine(1000));
    EXPECT_TRUE(r.d->IsEndOfData());
    EXPECT_FALSE(r.d->ReadLine());
    ASSERT_TRUE(r.d->SeekLine(5));
    ASSERT_TRUE(r.d->ReadLine());
    EXPECT_EQ(all[5], r.Line());
  }
}

TEST(T4Filter, SeekingSkipsLinesWhoseEolsAreNotByteAligned) {
  // One-dimensional data of another coder: EOLs straight after the codes, no fill.
  // Line: white 1728 (make-up 010011011, terminating 00110101) then EOL, three times.
  std::vector<int> bits;
  auto put = [&](const char* s) {
    for (; *s; ++s) bits.push_back(*s - '0');
  };
  put("000000000001");
  for (int i = 0; i < 3; ++i) {
    put("0100110110011010");
    put("1");  // 00110101 needs its last bit; written whole below
    bits.pop_back();
    put("1");
    put("000000000001");
  }
  for (int i = 0; i < 5; ++i) put("000000000001");
  std::vector<uint8_t> data((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) data[i / 8] |= uint8_t(1 << (i % 8));
  Reader r(data, 1, 1728);
  int n = 0;
  while (r.d->ReadLine()) {
    EXPECT_EQ((std::vector<int>{0, 1728}), r.Line());
    ++n;
  }
  EXPECT_EQ(3, n);
  ASSERT_TRUE(r.d->SeekLine(2));
  ASSERT_TRUE(r.d->ReadLine());
  EXPECT_EQ(2, r.d->m_nLine);
  EXPECT_FALSE(r.d->ReadLine());
}

TEST(T4Filter, DataEndingInsideALineEndsThePage) {
  const Page pg = CornerPage(1728);
  for (int coding : {1, 2}) {
    const std::vector<uint8_t> data = EncodePage(pg, coding, 196);
    // Cut inside a line, the line is dropped; cut in the EOL after the last line, the last
    // line is whole and read (coders that end pages without EOLs end them so).
    const struct {
      size_t cut;
      int most;
    } cases[] = {{0, 0}, {1, 0}, {3, 0}, {data.size() / 2, pg.height - 1}, {data.size() - 11, pg.height}};
    for (const auto& c : cases) {
      const std::vector<uint8_t> part(data.begin(), data.begin() + long(c.cut));
      Reader r(part, coding, 1728);
      int n = 0;
      while (r.d->ReadLine()) ++n;
      EXPECT_LE(n, c.most) << c.cut;
      if (c.most == pg.height) {
        EXPECT_EQ(pg.height, n);
      }
      EXPECT_TRUE(r.d->IsEndOfData());
    }
  }
}

TEST(T4Filter, FormatsAreTakenByExactClassOnly) {
  CFaxDataFilter mh;
  CFax2DDataFilter mr;
  CFax1DFormat f1;
  CFax2DFormat f2;
  CFaxT6Format t6;
  CFaxFormat plain;
  EXPECT_TRUE(mh.IsFormatSupported(&f1, 0));
  EXPECT_FALSE(mh.IsFormatSupported(&f2, 0));
  EXPECT_TRUE(mr.IsFormatSupported(&f2, 0));
  EXPECT_FALSE(mr.IsFormatSupported(&f1, 0));
  for (CDataFilter* d : {static_cast<CDataFilter*>(&mh), static_cast<CDataFilter*>(&mr)}) {
    EXPECT_FALSE(d->IsFormatSupported(&t6, 0));
    EXPECT_FALSE(d->IsFormatSupported(&plain, 0));
  }
  f1.SetPaletteSize(4);
  EXPECT_FALSE(mh.IsFormatSupported(&f1, 0));
}

TEST(T4Filter, TwoDimensionalKFollowsTheLineHeight) {
  CMemFile mem;
  for (int yres : {196, 98, 51}) {
    CFax2DFormat f;
    f.SetResolution(204, yres);
    CFax2DDataFilter d;
    ASSERT_TRUE(d.AttachData(&f, &mem, CFile::modeRead, FALSE));
    EXPECT_EQ(yres == 196 ? 4 : yres == 98 ? 2 : 1, d.GetK()) << yres;
    d.Detach();
  }
}

// A two-dimensional line is coded against the line before it as it was decoded, not as the
// caller left the line record: a reader that reuses the record's values between lines still
// gets the page.
TEST(T4Filter, TwoDimensionalReferenceIsTheDecodedLine) {
  const Page pg = t4test::Stack({CornerPage(1728), t4test::MakeTextPage(1728, 120, true, 9),
                                 t4test::MakeHalftonePage(1728, 40, true, 10)});
  for (int yres : {98, 196}) {
    Reader r(EncodePage(pg, 2, yres), 2, 1728, yres);
    Page back(1728, 0);
    while (r.d->ReadLine()) {
      back.bits.resize(back.bits.size() + size_t(back.stride));
      ++back.height;
      // Decoded runs alternate white and black from white.
      for (int i = 1; i + 1 < r.d->m_nRunCount; i += 2) back.Span(r.d->m_pBoundary[i], r.d->m_pBoundary[i + 1], back.height - 1);
      for (int i = 0; i < r.d->m_nRunCapacity; ++i) r.d->m_pValue[i] = 0;
    }
    EXPECT_TRUE(SamePage(pg, back)) << yres;
  }
}

// Damaged two-dimensional data (single bits flipped, the data cut anywhere) decodes without
// a read outside the reference line or the record: every line delivered keeps its changes in
// order within the width, and the lines before the damage are the page's own.
TEST(T4Filter, DamagedTwoDimensionalDataKeepsEveryLineInBounds) {
  const Page pg = t4test::Stack({CornerPage(1728), t4test::MakeHalftonePage(1728, 24, true, 3),
                                 t4test::MakeTextPage(1728, 40, true, 4), t4test::MakeNoisePage(1728, 6, 5)});
  const std::vector<uint8_t> data = EncodePage(pg, 2, 196);
  const std::vector<size_t> eols = EolEnds(data);  // the page's first EOL, then one per row
  t4test::Rng rng(77);
  for (int trial = 0; trial < 120; ++trial) {
    std::vector<uint8_t> bad = data;
    const size_t at = 2 + rng.Next() % (bad.size() - 2);
    if (trial % 4 == 3)
      bad.resize(at);
    else
      bad[at] ^= uint8_t(1 << (rng.Next() % 8));
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " byte " << at);
    // Rows whose coding and EOL lie wholly before the damaged byte.
    int intact = 0;
    while (intact < pg.height && eols[size_t(intact) + 1] <= 8 * at) ++intact;
    Reader r(bad, 2, 1728);
    std::vector<uint8_t> row(size_t(pg.stride));
    int y = 0;
    while (r.d->ReadLine()) {
      const int n = r.d->m_nRunCount;
      ASSERT_GE(n, 2);
      ASSERT_LE(n, r.d->m_nRunCapacity);
      for (int i = 1; i < n; ++i) {
        ASSERT_LE(r.d->m_pBoundary[i - 1], r.d->m_pBoundary[i]);
        ASSERT_LE(r.d->m_pBoundary[i], 1728);
      }
      if (y < intact) {
        RecordToRow(*r.d, 1728, row.data());
        ASSERT_EQ(0, std::memcmp(row.data(), pg.Row(y), row.size())) << "row " << y;
      }
      ++y;
    }
    EXPECT_GE(y, intact);
  }
}

// The line record need not alternate: any value other than 0 is black, runs may be empty or
// repeat a colour, run past the width or stop short of it (white to the end), and a run that
// goes back ends the line. Both coders write the pels the record shows.
TEST(T4Filter, RecordsOfAnyShapeCodeThePelsTheyShow) {
  const int w = 64;
  const struct {
    const char* what;
    std::vector<int> b, v;
  } cases[] = {
      {"alternating", {0, 5, 9, 64}, {0, 1, 0}},
      {"starts black", {0, 0, 7, 64}, {0, 1, 0}},
      {"all black", {0, 0, 64}, {0, 1}},
      {"ends black", {0, 60, 64}, {0, 1}},
      {"empty runs inside", {0, 5, 5, 9, 9, 20, 64}, {0, 1, 0, 1, 0, 1}},
      {"a colour repeated", {0, 4, 8, 12, 64}, {0, 1, 1, 0}},
      {"other values", {0, 4, 8, 12, 64}, {0, 2, 0, 7}},
      {"starts black by value", {0, 10, 64}, {1, 0}},
      {"past the width", {0, 30, 100}, {0, 1}},
      {"short of the width", {0, 10, 20}, {0, 1}},
      {"short, white last", {0, 10, 20, 30}, {0, 1, 0}},
      {"goes back", {0, 10, 20, 15, 40}, {0, 1, 0, 1}},
      {"negative start", {-5, 10, 64}, {1, 0}},
  };
  for (int coding : {1, 2}) {
    std::unique_ptr<CFormat> f(NewFaxFormat(coding, w, 196));
    std::unique_ptr<CDataFilter> d(NewCoder(coding));
    CMemFile mem;
    ASSERT_TRUE(d->AttachData(f.get(), &mem, CFile::modeCreate | CFile::modeReadWrite, FALSE));
    d->BeginWrite(16);
    Page want(w, 0);
    for (const auto& c : cases) {
      // What the record shows: runs painted in order until one goes back, cut at the width.
      want.bits.resize(want.bits.size() + size_t(want.stride));
      ++want.height;
      for (size_t i = 0; i + 1 < c.b.size(); ++i) {
        if (c.b[i + 1] < c.b[i]) break;
        if (c.v[i]) want.Span(std::max(c.b[i], 0), std::min(c.b[i + 1], w), want.height - 1);
      }
      for (size_t i = 0; i < c.b.size(); ++i) {
        d->m_pBoundary[i] = c.b[i];
        d->m_pValue[i] = i < c.v.size() ? c.v[i] : 0;
      }
      d->m_nRunCount = int(c.b.size());
      ASSERT_TRUE(d->WriteLine()) << c.what;
    }
    d->Detach();
    const Page back = DecodePage(FileBytes(mem), coding, w, 196);
    ASSERT_EQ(want.height, back.height);
    for (int y = 0; y < want.height; ++y)
      EXPECT_TRUE(SamePage(t4test::Rows(want, y, 1), t4test::Rows(back, y, 1))) << "coding " << coding << ": " << cases[y].what;
  }
}

// A page view reads a page in slices, each a reading session of its own: every session goes
// on where the one before stopped, to the bit, in both codings.
TEST(T4Filter, ReadingSessionsGoOnWhereTheLastOneStopped) {
  const Page pg = t4test::Stack({CornerPage(1728), t4test::MakeTextPage(1728, 60, true, 5),
                                 t4test::MakeHalftonePage(1728, 30, true, 6)});
  for (int coding : {1, 2}) {
    const std::vector<uint8_t> data = EncodePage(pg, coding, 196);
    std::vector<std::vector<int>> whole, sliced;
    {
      Reader r(data, coding, 1728);
      while (r.d->ReadLine()) whole.push_back(r.Line());
    }
    ASSERT_EQ(size_t(pg.height), whole.size());
    Reader r(data, coding, 1728);
    for (int slice = 1;; slice = slice % 7 + 1) {
      bool more = true;
      for (int i = 0; i < slice && (more = r.d->ReadLine() != FALSE); ++i) sliced.push_back(r.Line());
      r.d->EndRead();
      if (!more) break;
      r.d->BeginRead();
    }
    EXPECT_EQ(whole, sliced) << "coding " << coding;
  }
}
