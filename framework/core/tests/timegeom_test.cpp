/*
 * Checks date, time-span and geometry values against fixed results, then stores both groups
 * through an archive and compares raw bytes. The storing archive lives in an inner scope because
 * its destructor flushes to the memory file, which must happen before the bytes are read.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <time.h>

#include "testutil.h"

namespace {

TEST(TimeTest, FieldsFormatAndArithmetic) {
  CTime t(2024, 2, 29, 13, 45, 30);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  EXPECT_EQ(t.GetHour(), 13);
  EXPECT_EQ(t.GetMinute(), 45);
  EXPECT_EQ(t.GetSecond(), 30);
  // Days of the week count from 1 for Sunday.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
  EXPECT_STREQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-02-29 13:45:30");
  // One day leads to 1 March 13:45:30, since 2024 is a leap year; 10:15 more gives 2 March
  // 00:00:30.
  CTime later = t + CTimeSpan(1, 10, 15, 0);
  EXPECT_STREQ(later.Format("%d/%m %H:%M"), "02/03 00:00");
  CTimeSpan span = later - t;
  EXPECT_EQ(span.GetDays(), 1);
  EXPECT_EQ(span.GetHours(), 10);
  EXPECT_EQ(span.GetTotalMinutes(), 34 * 60 + 15);
  EXPECT_STREQ(span.Format("%D days %H:%M:%S %%"), "1 days 10:15:00 %");
  EXPECT_TRUE(later > t);
  // DOS packing counts years from 1980 and halves the seconds, so 44 is 2024 and 15 is 30 seconds.
  EXPECT_EQ(CTime((WORD)((44 << 9) | (2 << 5) | 29), (WORD)((13 << 11) | (45 << 5) | 15)), t);
  EXPECT_STREQ(CTime((time_t)0).FormatGmt("%Y%m%d%H%M%S"), "19700101000000");
  time_t now = time(NULL);
  CTime cur = CTime::GetCurrentTime();
  // The clock is read twice, so a small difference is allowed.
  EXPECT_LE(cur.GetTime() - now, 2);
  SYSTEMTIME st;
  ASSERT_TRUE(t.GetAsSystemTime(st));
  EXPECT_EQ(CTime(st), t);
}

TEST(TimeTest, StoredAsThirtyTwoBits) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << CTime((time_t)0x12345678) << CTimeSpan((time_t)-1);
  }
  EXPECT_EQ(Bytes(file), Hex("78563412 FFFFFFFF"));
  // Writing left the file position at the end.
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CTime t;
  CTimeSpan s;
  ar >> t >> s;
  EXPECT_EQ(t.GetTime(), (time_t)0x12345678);
  EXPECT_EQ(s.GetTotalSeconds(), -1);
}

TEST(GeometryTest, PointSizeRectArithmetic) {
  CPoint p(10, 20);
  CSize s(3, 4);
  EXPECT_EQ(p + s, CPoint(13, 24));
  EXPECT_EQ(p - CPoint(4, 5), CSize(6, 15));
  EXPECT_EQ(-p, CPoint(-10, -20));
  p += CPoint(1, 1);
  EXPECT_EQ(p, CPoint(11, 21));

  CRect r(0, 0, 100, 50);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.Size(), CSize(100, 50));
  EXPECT_EQ(r.CenterPoint(), CPoint(50, 25));
  EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
  EXPECT_FALSE(r.PtInRect(CPoint(100, 10)));  // right and bottom edges are outside
  CRect moved = r + CPoint(10, 10);
  EXPECT_EQ(moved, CRect(10, 10, 110, 60));
  CRect inter;
  EXPECT_TRUE(inter.IntersectRect(&r, &moved));
  EXPECT_EQ(inter, CRect(10, 10, 100, 50));
  // Disjoint rectangles also reset the target to all zeros.
  EXPECT_FALSE(inter.IntersectRect(&r, CRect(200, 200, 300, 300)));
  EXPECT_TRUE(inter.IsRectNull());
  EXPECT_EQ(r | moved, CRect(0, 0, 110, 60));
  EXPECT_EQ(r & moved, CRect(10, 10, 100, 50));
  CRect g = r;
  g.InflateRect(2, 3);
  EXPECT_EQ(g, CRect(-2, -3, 102, 53));
  g.DeflateRect(2, 3);
  EXPECT_EQ(g, r);
  CRect n(10, 10, 0, 0);
  EXPECT_TRUE(n.IsRectEmpty());
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(0, 0, 10, 10));
  CRect sub;
  // Subtraction trims only when the second rectangle spans the first completely in one direction,
  // here the height, leaving the left strip.
  EXPECT_TRUE(sub.SubtractRect(CRect(0, 0, 10, 10), CRect(5, -1, 11, 11)));
  EXPECT_EQ(sub, CRect(0, 0, 5, 10));
  EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
  EXPECT_EQ(r.BottomRight(), CPoint(100, 50));
  // BottomRight gives a reference into the rectangle, so assigning to it moves the corner.
  r.BottomRight() = CPoint(7, 8);
  EXPECT_EQ(r, CRect(0, 0, 7, 8));
}

TEST(GeometryTest, StoredAsThirtyTwoBitCoordinates) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << CPoint(1, -1) << CSize(2, 3) << CRect(4, 5, 6, 7);
  }
  EXPECT_EQ(Bytes(file), Hex("01000000 FFFFFFFF 02000000 03000000 04000000 05000000 06000000 07000000"));
}

}  // namespace
