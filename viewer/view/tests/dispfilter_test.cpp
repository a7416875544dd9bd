// Display filters: where a line's runs land in the bitmap for every rotation and both pixel
// formats, clipping to the bitmap, the OR merge, and the palette for reverse video.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dispfilter.h"

namespace {

// A filter with a W x H bitmap, ready for lines with `capacity` run entries.
std::unique_ptr<CDisplayFilter> MakeFilter(BOOL gray, int rotation, int w, int h, int capacity = 16) {
  std::unique_ptr<CDisplayFilter> f(NewDisplayFilter(gray, rotation));
  RECT r = {0, 0, w, h};
  EXPECT_TRUE(f->CreateBits(&r));
  f->BeginWrite(capacity);
  return f;
}

// Writes line y (height h) with the boundaries given (white first: runs 1, 3, ... black for
// mono; for gray, `levels` gives every run's level).
BOOL WriteRuns(CDisplayFilter& f, int y, int h, const std::vector<int>& p, const std::vector<int>& levels = {}) {
  for (size_t i = 0; i < p.size(); ++i) {
    f.m_pBoundary[i] = p[i];
    f.m_pValue[i] = levels.empty() ? int(i & 1) : (i < levels.size() ? levels[i] : 0);
  }
  f.m_nRunCount = int(p.size());
  f.m_nLine = y;
  f.m_nLineHeight = h;
  return f.WriteLine();
}

// The bitmap as text, one string per displayed row: '.' for 0, the value's digit otherwise.
std::vector<std::string> Picture(const CDisplayFilter& f) {
  std::vector<std::string> rows;
  for (int y = 0; y < f.BitmapHeight(); ++y) {
    std::string row;
    for (int x = 0; x < f.BitmapWidth(); ++x) {
      const int v = f.GetPixel(x, y);
      row += v ? char('0' + v) : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(DisplayFilter, RunsLandWhereTheRotationPutsThem) {
  // A 6 x 4 natural line set: line 1 (height 1) with black pels 1 and 2; displayed in each
  // rotation (the bitmap is the displayed size).
  struct Case {
    int rotation, w, h;
    std::vector<std::string> want;
  } cases[] = {
      {0, 6, 4, {"......", ".11...", "......", "......"}},
      {1, 4, 6, {"......"}},  // filled below: rotation 1 puts source column x on row x
      {2, 6, 4, {"......", "......", "...11.", "......"}},
      {3, 4, 6, {"......"}},
  };
  cases[1].want = {"....", "..1.", "..1.", "....", "....", "...."};
  cases[3].want = {"....", "....", "....", ".1..", ".1..", "...."};
  for (const Case& c : cases) {
    auto f = MakeFilter(FALSE, c.rotation, c.w, c.h);
    EXPECT_TRUE(WriteRuns(*f, 1, 1, {0, 1, 3, 6}));
    EXPECT_EQ(Picture(*f), c.want) << "rotation " << c.rotation;
  }
}

TEST(DisplayFilter, MonoRunsAreClippedAndMergedWithOr) {
  auto f = MakeFilter(FALSE, 0, 20, 4);
  // Starts left of the bitmap, ends beyond it; an empty run; a run within one byte.
  EXPECT_TRUE(WriteRuns(*f, 0, 1, {0, -5, 2, 7, 7, 18, 30}));
  EXPECT_TRUE(WriteRuns(*f, 1, 1, {0, 9, 11}));
  EXPECT_TRUE(WriteRuns(*f, 1, 1, {0, 3, 4}));  // merged into the same row
  EXPECT_EQ(Picture(*f), (std::vector<std::string>{"11................11", "...1.....11.........",
                                                   "....................", "...................."}));
  // Within one byte only the bits between the run's ends change.
  EXPECT_EQ(f->GetBits()[size_t(f->MemoryRow(1)) * f->GetStride()], 0x10);
}

TEST(DisplayFilter, LineHeightFillsRowsAndRowsStayInsideTheBitmap) {
  auto f = MakeFilter(FALSE, 0, 8, 5);
  EXPECT_TRUE(WriteRuns(*f, 1, 3, {0, 2, 4}));
  // A line reaching past the last row, and lines wholly outside, write nothing outside.
  EXPECT_TRUE(WriteRuns(*f, 4, 6, {0, 6, 8}));
  EXPECT_TRUE(WriteRuns(*f, 5, 1, {0, 0, 8}));
  EXPECT_TRUE(WriteRuns(*f, -3, 2, {0, 0, 8}));
  EXPECT_EQ(Picture(*f), (std::vector<std::string>{"........", "..11....", "..11....", "..11....", "......11"}));
  // Rotated by a quarter, a line past the bitmap's width is clamped as well.
  auto g = MakeFilter(FALSE, 1, 3, 4);
  EXPECT_TRUE(WriteRuns(*g, 2, 4, {0, 0, 2}));
  EXPECT_EQ(Picture(*g), (std::vector<std::string>{"1..", "1..", "...", "..."}));
}

TEST(DisplayFilter, ShortRecordsWriteNothing) {
  auto mono = MakeFilter(FALSE, 0, 8, 2);
  EXPECT_FALSE(WriteRuns(*mono, 0, 1, {0, 8}));
  auto gray = MakeFilter(TRUE, 0, 8, 2);
  EXPECT_FALSE(WriteRuns(*gray, 0, 1, {0}, {3}));
  EXPECT_TRUE(WriteRuns(*gray, 0, 1, {1, 4}, {2}));
  EXPECT_EQ(Picture(*gray)[0], ".222....");
}

TEST(DisplayFilter, GrayLevelsByNibbleAndAtMostTwoColumnsWhenTurned) {
  auto f = MakeFilter(TRUE, 0, 7, 2);
  EXPECT_TRUE(WriteRuns(*f, 0, 1, {0, 1, 2, 5, 7}, {0, 3, 1, 2}));
  EXPECT_EQ(Picture(*f)[0], ".311122");
  auto t = MakeFilter(TRUE, 3, 4, 3);
  EXPECT_TRUE(WriteRuns(*t, 0, 3, {0, 1}, {2}));
  EXPECT_EQ(Picture(*t), (std::vector<std::string>{"....", "....", "22.."}));
}

TEST(DisplayFilter, ColumnLevelsLandAsTheirRunsWouldInEveryRotation) {
  // One level a column, from an odd first column to beyond the bitmap's width, merged over
  // a line already drawn: the same picture as the runs of equal level, in each rotation (the
  // unrotated bitmap takes the levels as pixels, the others through runs).
  const BYTE level[] = {0, 0, 0, 2, 2, 0, 3, 1, 1, 2, 3, 3};
  for (int rotation = 0; rotation < 4; ++rotation) {
    const int w = (rotation & 1) ? 3 : 11, h = (rotation & 1) ? 11 : 3;
    auto byLevels = MakeFilter(TRUE, rotation, w, h), byRuns = MakeFilter(TRUE, rotation, w, h);
    for (CDisplayFilter* f : {byLevels.get(), byRuns.get()}) EXPECT_TRUE(WriteRuns(*f, 1, 1, {0, 4, 8}, {0, 1}));
    byLevels->m_nLine = 1;
    byLevels->m_nLineHeight = 1;
    EXPECT_TRUE(byLevels->WriteLevels(level, 3, 12));
    EXPECT_TRUE(WriteRuns(*byRuns, 1, 1, {3, 5, 6, 7, 9, 10, 12}, {2, 0, 3, 1, 2, 3}));
    EXPECT_EQ(Picture(*byLevels), Picture(*byRuns)) << "rotation " << rotation;
  }
  auto f = MakeFilter(TRUE, 0, 11, 3);
  f->m_nLine = 1;
  f->m_nLineHeight = 1;
  EXPECT_TRUE(f->WriteLevels(level, 3, 12));
  EXPECT_EQ(Picture(*f)[1], "...22.31123");
}

TEST(DisplayFilter, ReverseVideoChangesOnlyThePalette) {
  for (BOOL gray : {FALSE, TRUE}) {
    auto f = MakeFilter(gray, 0, 16, 2);
    EXPECT_TRUE(gray ? WriteRuns(*f, 0, 1, {0, 3, 16}, {0, 3}) : WriteRuns(*f, 0, 1, {0, 3, 16}));
    const std::vector<BYTE> before(f->GetBits(), f->GetBits() + f->GetImageSize());
    const int top = gray ? 3 : 1;
    EXPECT_EQ(f->GetPaletteColor(0), 0xFFFFFFu);
    EXPECT_EQ(f->GetPaletteColor(top), 0u);
    f->SetReverse(1);
    EXPECT_EQ(f->GetPaletteColor(0), 0u);
    EXPECT_EQ(f->GetPaletteColor(top), 0xFFFFFFu);
    if (gray) {
      EXPECT_EQ(f->GetPaletteColor(1), 0x808080u);
    }
    EXPECT_EQ(std::vector<BYTE>(f->GetBits(), f->GetBits() + f->GetImageSize()), before);
  }
}

TEST(DisplayFilter, LockingAndLineCount) {
  auto f = MakeFilter(FALSE, 1, 30, 7);
  EXPECT_EQ(f->GetStride(), 4);
  EXPECT_EQ(f->GetImageSize(), 28u);
  EXPECT_EQ(f->GetLineCount(), 30);  // turned: output lines are the bitmap's columns
  EXPECT_EQ(f->GetLockCount(), 1);
  EXPECT_EQ(f->UnlockBits(), 0);
  EXPECT_EQ(f->GetBits(), nullptr);
  EXPECT_FALSE(WriteRuns(*f, 0, 1, {0, 0, 4}));  // unlocked, nothing to paint on
  EXPECT_EQ(f->LockBits(), 1);
  EXPECT_EQ(f->LockBits(), 2);
  f->FreeBits();
  EXPECT_FALSE(f->HasBits());
  EXPECT_EQ(f->LockBits(), 0);
  RECT empty = {5, 5, 5, 9};
  EXPECT_FALSE(f->CreateBits(&empty));
}

}  // namespace
