// Page image transfer: copying and recoding between formats, with the line doubling and
// dropping between resolutions, the cut or padded lines, and the palette polarity.
#include <gtest/gtest.h>

#include <memory>

#include "transfer.h"
#include "storetest.h"

using namespace viewtest;
using storetest::MarkedPage;

namespace {

// The source format comes first here, while TransferImage takes the target pair ahead of the
// source pair. Exceptions pass through to the caller, which the cancel and missing-filter checks
// rely on.
std::vector<uint8_t> Transfer(const std::vector<uint8_t>& data, CFormat* from, CFormat* to,
                              CTransferProgress* progress = nullptr) {
  MemInput in(data);
  CMemFile out;
  TransferImage(&out, to, &in.file, from, progress);
  return FileBytes(out);
}

// Records the last position reported and can cancel after a set number of polls. A negative
// cancelAfter never cancels and, because && stops early, leaves calls at 0. With cancelAfter = n
// the first n polls answer no and the next one answers yes.
struct Progress : CTransferProgress {
  int cancelAfter = -1;
  int calls = 0;
  int last = -1;
  BOOL IsCancelled() override { return cancelAfter >= 0 && calls++ >= cancelAfter; }
  int GetStepRange() override { return 1000; }
  void SetStepPos(int pos) override { last = pos; }
};

}  // namespace

TEST(Transfer, ResolutionChangeDropsOrDoublesLines) {
  for (int coding : {1, 2}) {
    SCOPED_TRACE(coding);
    const Page fine = MarkedPage(1728, 6);
    std::unique_ptr<CFormat> fineFmt(NewFaxFormat(coding, 1728, 196));
    std::unique_ptr<CFormat> stdFmt(NewFaxFormat(coding, 1728, 98));
    // Halving the vertical resolution keeps the even rows: output rows 0, 1, 2 are source rows 0,
    // 2, 4. Each marked row's run starts at column 4 * y, so a wrong row choice shows up within
    // the 40 columns compared.
    const Page down = DecodePage(Transfer(EncodePage(fine, coding, 196), fineFmt.get(), stdFmt.get()), coding, 1728, 98);
    ASSERT_EQ(down.height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 40; ++x) EXPECT_EQ(down.Get(x, y), fine.Get(x, 2 * y)) << x << "," << y;

    const Page std_ = MarkedPage(1728, 3);
    const Page up = DecodePage(Transfer(EncodePage(std_, coding, 98), stdFmt.get(), fineFmt.get()), coding, 1728, 196);
    ASSERT_EQ(up.height, 6);
    // The integer division maps output rows 0 to 5 onto source rows 0, 0, 1, 1, 2, 2.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 40; ++x) EXPECT_EQ(up.Get(x, y), std_.Get(x, y / 2)) << x << "," << y;
  }
}

TEST(Transfer, SourceHeightLimitsTheLinesCopied) {
  // The data holds five rows but the source format declares two, and the declared height wins. The
  // codings differ, so the lines are really recoded.
  std::unique_ptr<CFormat> from(NewFaxFormat(1, 1728, 196, 2));
  std::unique_ptr<CFormat> to(NewFaxFormat(2, 1728, 196));
  const Page got = DecodePage(Transfer(EncodePage(MarkedPage(1728, 5), 1, 196), from.get(), to.get()), 2, 1728, 196);
  EXPECT_EQ(got.height, 2);
}

TEST(Transfer, NarrowLinesArePaddedInTheFirstRunsColourAndWideLinesCut) {
  Page narrow(100, 2);
  narrow.Span(10, 20, 0);
  narrow.Span(90, 100, 1);  // ends black: the padding is still white
  std::unique_ptr<CFormat> n(NewFaxFormat(1, 100, 196));
  std::unique_ptr<CFormat> w(NewFaxFormat(1, 200, 196));
  const Page padded = DecodePage(Transfer(EncodePage(narrow, 1, 196), n.get(), w.get()), 1, 200, 196);
  ASSERT_EQ(padded.height, 2);
  // The x < 100 test comes first so that narrow is not read beyond its width; columns 100 to 199
  // must be white.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 200; ++x) EXPECT_EQ(padded.Get(x, y), x < 100 && narrow.Get(x, y)) << x << "," << y;

  Page wide(200, 1);
  wide.Span(80, 150, 0);
  // The black run from 80 to 150 crosses the cut at 100, so columns 80 to 99 stay black.
  const Page cut = DecodePage(Transfer(EncodePage(wide, 1, 196), w.get(), n.get()), 1, 100, 196);
  ASSERT_EQ(cut.height, 1);
  for (int x = 0; x < 100; ++x) EXPECT_EQ(cut.Get(x, 0), x >= 80) << x;
}

TEST(Transfer, OppositePaletteInvertsAndEqualFormatsCopyBytes) {
  const Page pg = CornerPage(1728);
  const std::vector<uint8_t> data = EncodePage(pg, 2, 196);
  std::unique_ptr<CFormat> a(NewFaxFormat(2, 1728, 196));
  std::unique_ptr<CFormat> b(NewFaxFormat(2, 1728, 196));
  // Two separate objects with equal settings count as the same format, so pointer identity does
  // not matter.
  EXPECT_FALSE(TransferRecodes(a.get(), b.get()));
  EXPECT_EQ(Transfer(data, a.get(), b.get()), data);
  // Bytes that no coder would read are copied all the same.
  const std::vector<uint8_t> junk(10000, 0x5A);
  EXPECT_EQ(Transfer(junk, a.get(), b.get()), junk);

  b->SetPaletteEntry(0, 0x000000);
  b->SetPaletteEntry(1, 0xFFFFFF);
  EXPECT_TRUE(TransferRecodes(b.get(), a.get()));
  // DecodePage is given no palette, so the swapped entries show up as every pixel flipped.
  const Page inv = DecodePage(Transfer(data, a.get(), b.get()), 2, 1728, 196);
  ASSERT_EQ(inv.height, pg.height);
  for (int y = 0; y < pg.height; ++y)
    for (int x = 0; x < 1728; ++x) ASSERT_NE(inv.Get(x, y), pg.Get(x, y)) << x << "," << y;
}

TEST(Transfer, FaxToBitmapAndBackKeepsThePage) {
  const Page pg = CornerPage(1728);
  std::unique_ptr<CFormat> fax(NewFaxFormat(1, 1728, 196));
  CBitmapFormat bmp;
  bmp.SetResolution(204, 196);
  bmp.SetSize(1728, pg.height);
  bmp.SetBitsPerPixel(1);
  const std::vector<uint8_t> rows = Transfer(EncodePage(pg, 1, 196), fax.get(), &bmp);
  // One bit per pixel gives 1728 / 8 = 216 bytes a row, with no header before the rows.
  EXPECT_EQ(rows.size(), size_t(1728 / 8 * pg.height));
  EXPECT_TRUE(SamePage(pg, DecodePage(Transfer(rows, &bmp, fax.get()), 1, 1728, 196)));
}

TEST(Transfer, MissingFilterAndCancelThrow) {
  CFaxT6Format t6;
  std::unique_ptr<CFormat> fax(NewFaxFormat(1, 1728, 196));
  const std::vector<uint8_t> data = EncodePage(MarkedPage(1728, 4), 1, 196);
  try {
    Transfer(data, fax.get(), &t6);
    FAIL() << "no exception";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, 5);
    e->Delete();
  }

  std::unique_ptr<CFormat> other(NewFaxFormat(2, 1728, 196));
  Progress done;
  Transfer(data, fax.get(), other.get(), &done);
  EXPECT_EQ(done.last, 1000);
  Progress copy;
  // The same format on both sides takes the byte copy path, which must also report the full range
  // at its end.
  Transfer(data, fax.get(), fax.get(), &copy);
  EXPECT_EQ(copy.last, 1000);

  Progress cancel;
  // The first poll passes and the second cancels, so the transfer must poll at least twice for
  // this four-row page.
  cancel.cancelAfter = 1;
  // MFC throws a pointer that the catcher must delete, so the inner handler frees it and throws an
  // int for EXPECT_THROW to match.
  EXPECT_THROW(
      {
        try {
          Transfer(data, fax.get(), other.get(), &cancel);
        } catch (CUserException* e) {
          e->Delete();
          throw 1;
        }
      },
      int);
}
