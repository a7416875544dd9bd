// The bitmap classes under Wine: descriptions, pixel buffers, BMP files, resources, colour
// mapping, device-dependent bitmaps and printing in bands.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string.h>

#include <string>
#include <vector>

#include "dib.h"
#include "errexc.h"
#include "ui_test_res.h"

namespace {

std::string TempPath(const char* name)
{
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  // GetTempPathA ends the folder with a backslash, so the name can follow directly.
  return std::string(dir) + name;
}

// Runs the action and turns its outcome into a number: the error number of a CErrorException, -1
// for another MFC exception, 0 if nothing was thrown. Lambdas without captures fit the function
// pointer, so their data travels through arg. MFC exceptions arrive as pointers and are released
// with Delete.
int ErrorOf(void (*action)(void*), void* arg)
{
  try
  {
    action(arg);
  }
  catch (CErrorException* e)
  {
    const int number = e->m_nError;
    e->Delete();
    return number;
  }
  catch (CException* e)
  {
    e->Delete();
    return -1;
  }
  return 0;
}

BITMAPINFOHEADER Header(int width, int height, int bits, DWORD used = 0)
{
  BITMAPINFOHEADER h;
  memset(&h, 0, sizeof h);
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)bits;
  h.biClrUsed = used;
  return h;
}

// Covers counts taken from the depth and from biClrUsed, and the rounding of rows. A 1-bit row of
// 1728 pels fills exactly 54 units of 32 bits, or 216 bytes; 3 pels of 24 bits are 9 bytes, padded
// to 12.
TEST(CDibInfo, CountsAndSizes)
{
  CDibInfo info;
  BITMAPINFOHEADER h = Header(1728, 10, 1);
  h.biSize = 124;  // copied from a larger header: the copy says 40
  info.Create(&h, NULL);
  EXPECT_EQ(info.GetHeader()->biSize, 40u);
  EXPECT_EQ(info.GetNumColors(), 2u);
  EXPECT_EQ(info.GetColorSize(), 8u);
  EXPECT_EQ(info.GetInfoSize(), 48u);
  EXPECT_EQ(info.GetRowSize(), 216ul);
  info.Destroy();
  EXPECT_TRUE(info.IsEmpty());

  BITMAPINFOHEADER h24 = Header(3, 2, 24);
  info.Create(&h24, NULL);
  EXPECT_EQ(info.GetNumColors(), 0u);
  EXPECT_EQ(info.GetInfoSize(), 40u);
  EXPECT_EQ(info.GetRowSize(), 12ul);
  info.Destroy();

  // With biClrUsed set to 5 the table has five entries, not the 16 the depth allows.
  BITMAPINFOHEADER h4 = Header(5, 5, 4, 5);
  const RGBQUAD colours[5] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}, {13, 14, 15, 0}};
  info.Create(&h4, colours);
  EXPECT_EQ(info.GetNumColors(), 5u);
  EXPECT_EQ(0, memcmp(info.GetColors(), colours, sizeof colours));
  info.Destroy();

  info.Create(100, 50, 8);
  // A row of 100 pels at 8 bits needs no padding, so 50 rows give 5000 bytes.
  EXPECT_EQ(info.GetHeader()->biSizeImage, 5000u);
  EXPECT_EQ(info.GetImageSize(), 5000ul);
  EXPECT_EQ(info.GetNumColors(), 256u);
  for (UINT i = 0; i < 256; ++i)
    EXPECT_EQ(*(DWORD*)&info.GetColors()[i], 0u);
}

TEST(CDibInfo, ImpossibleHeadersAreRefusedBeforeAllocating)
{
  struct Case { BITMAPINFOHEADER h; };
  // Two colour counts above 256, a picture whose row size alone exceeds 32 bits, and a negative
  // width; each must end in error 23, invalid format.
  const BITMAPINFOHEADER bad[] = {Header(8, 8, 8, 0xFFFFFFFFu), Header(8, 8, 8, 300),
                                  Header(0x7FFFFFFF, 0x7FFFFFFF, 32), Header(-8, 8, 8)};
  for (const BITMAPINFOHEADER& h : bad)
  {
    CDib dib;
    BITMAPINFOHEADER copy = h;
    EXPECT_EQ(ErrorOf([](void* p) {
                CDib d;
                d.Create((BITMAPINFOHEADER*)p, NULL, NULL);
              }, &copy),
              23);
    EXPECT_TRUE(dib.IsEmpty());
  }
}

TEST(CDib, PixelsAreCopiedByTheDescriptionsImageSize)
{
  BITMAPINFOHEADER h = Header(3, 2, 24);
  h.biSizeImage = 1;  // a wrong image size in the header is not trusted
  // Two rows of three 3-byte pels, each padded from 9 to 12 bytes, which makes 24.
  const char bits[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
  CDib dib;
  dib.Create(&h, NULL, bits);
  ASSERT_NE(dib.m_pBits, nullptr);
  EXPECT_EQ(dib.GetImageSize(), 24ul);
  EXPECT_EQ(0, memcmp(dib.m_pBits, bits, 24));
  dib.Destroy();
  EXPECT_EQ(dib.m_pBits, nullptr);
  EXPECT_TRUE(dib.IsEmpty());
}

// Saves and reloads a picture, then damages the file, then makes a save fail, checking in the end
// that the good file still loads with the same pixels.
TEST(CDib, BmpFilesRoundTripAndAFailedSaveKeepsTheOldFile)
{
  CDib dib;
  // Nine pels of 4 bits are 36 bits, so a row takes 8 bytes and the five rows 40. The odd width
  // brings padding into the comparison.
  dib.Create(9, 5, 4);
  for (int i = 0; i < 16; ++i)
    dib.GetColors()[i] = RGBQUAD{(BYTE)(i * 16), (BYTE)(255 - i), (BYTE)(i * 3), 0};
  for (unsigned long i = 0; i < dib.GetImageSize(); ++i)
    dib.m_pBits[i] = (char)(i * 37);
  const std::string path = TempPath("vl_cdib_roundtrip.bmp");
  dib.SaveBmpFile(path.c_str());

  CDib back;
  back.LoadBmpFile(path.c_str());
  EXPECT_EQ(back.GetWidth(), 9);
  EXPECT_EQ(back.GetHeight(), 5);
  EXPECT_EQ(back.GetDepth(), 4);
  EXPECT_EQ(0, memcmp(back.GetColors(), dib.GetColors(), 64));
  EXPECT_EQ(0, memcmp(back.m_pBits, dib.m_pBits, dib.GetImageSize()));

  // A damaged file is refused with "invalid file format"; a folder as the target of a save
  // fails, and the old file stays as it was.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  // The file header takes 14 bytes and the picture header 40, so a cut at byte 60 leaves 6 of the
  // 64 colour table bytes.
  SetFilePointer(f, 60, NULL, FILE_BEGIN);
  SetEndOfFile(f);
  CloseHandle(f);
  std::string p = path;
  EXPECT_EQ(ErrorOf([](void* s) {
              CDib d;
              d.LoadBmpFile(((std::string*)s)->c_str());
            }, &p),
            23);

  // Puts a good file back in place of the damaged one, so that the reload further down has
  // something to compare.
  dib.SaveBmpFile(path.c_str());
  const std::string dir = TempPath("vl_cdib_dir");
  CreateDirectoryA(dir.c_str(), NULL);
  std::string target = dir + "\\sub\\x.bmp";  // no such folder
  struct Save { CDib* dib; std::string* path; } save{&dib, &target};
  // The temporary file can't be created in a missing folder, so the save throws. Asking for more
  // than 0 rules out both a silent success and the -1 of a foreign exception.
  EXPECT_GT(ErrorOf([](void* s) {
              Save* sv = (Save*)s;
              sv->dib->SaveBmpFile(sv->path->c_str());
            }, &save),
            0);
  back.Destroy();
  back.LoadBmpFile(path.c_str());
  EXPECT_EQ(0, memcmp(back.m_pBits, dib.m_pBits, dib.GetImageSize()));
  DeleteFileA(path.c_str());
  RemoveDirectoryA(dir.c_str());
}

TEST(CDib, PackedDibsFromOutsideAreChecked)
{
  // The smallest 1-bit picture: a 40-byte header, two colours of 4 bytes and one row padded to 4
  // bytes.
  std::vector<char> block(40 + 8 + 4);
  BITMAPINFOHEADER h = Header(1, 1, 1);
  memcpy(block.data(), &h, 40);
  // Bytes 44 to 46 are blue, green and red of the second colour, and byte 48 begins the pixels,
  // its highest bit being the leftmost pel.
  block[44] = (char)0xFF;
  block[45] = (char)0xFF;
  block[46] = (char)0xFF;
  block[48] = (char)0x80;
  CDib dib;
  dib.CreateFromPacked(block.data(), block.size());
  EXPECT_EQ(dib.GetWidth(), 1);
  EXPECT_EQ((BYTE)dib.m_pBits[0], 0x80);
  EXPECT_EQ(dib.GetColors()[1].rgbRed, 0xFF);

  struct Packed { const char* data; size_t size; };
  // Tries each shorter length from 0 to 51, so the cut falls in the size field, the header, the
  // colours and the pixels in turn; all must give error 23.
  for (size_t n = 0; n < block.size(); ++n)
  {
    Packed p{block.data(), n};
    EXPECT_EQ(ErrorOf([](void* a) {
                CDib d;
                d.CreateFromPacked(((Packed*)a)->data, ((Packed*)a)->size);
              }, &p),
              23)
        << n;
  }
}

// ---- colour-mapped pictures ----

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGrey = RGB(192, 192, 192),
               kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

COLORREF EntryColour(CColorMappedDIB& dib, int i)
{
  const RGBQUAD& q = dib.GetImage().GetColors()[i];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The same picture arrives by two routes, as a resource checked in place and as a file that is
// parsed and copied, and must come out with equal colours and pixels.
TEST(CColorMappedDIB, AResourceMatchesItsSourceFile)
{
  CColorMappedDIB mapped;
  ASSERT_TRUE(mapped.Create((UINT)IDB_PICTURE4));
  CDib file;
  file.LoadBmpFile(VLCEXT_TEST_RES_DIR "\\picture4.bmp");
  CDib& image = mapped.GetImage();
  EXPECT_EQ(image.GetWidth(), 16);
  EXPECT_EQ(image.GetHeight(), 12);
  EXPECT_EQ(image.GetDepth(), 4);
  // Five and not 16, because the count comes from the header's biClrUsed.
  EXPECT_EQ(mapped.GetSavedColorCount(), 5u);
  ASSERT_EQ(image.GetImageSize(), file.GetImageSize());
  EXPECT_EQ(0, memcmp(image.m_pBits, file.m_pBits, file.GetImageSize()));
  EXPECT_EQ(0, memcmp(image.GetColors(), file.GetColors(), 5 * 4));

  CColorMappedDIB byName;
  EXPECT_TRUE(byName.Create(MAKEINTRESOURCEA(IDB_PICTURE4)));
  // A failed load also drops the picture loaded just before, since Create empties the object
  // first.
  EXPECT_FALSE(byName.Create((UINT)4242));  // no such resource
  EXPECT_TRUE(byName.GetImage().IsEmpty());
}

TEST(CColorMappedDIB, MappingStartsFromTheColoursAsLoaded)
{
  CColorMappedDIB dib;
  ASSERT_TRUE(dib.Create((UINT)IDB_PICTURE4));
  COLOR_MAP first[] = {{kBlack, kBlue}, {kGrey, RGB(1, 2, 3)}};
  ASSERT_TRUE(dib.MapColors(first, 2));
  EXPECT_EQ(EntryColour(dib, 0), kBlue);
  EXPECT_EQ(EntryColour(dib, 2), RGB(1, 2, 3));
  EXPECT_EQ(EntryColour(dib, 3), kRed);

  // Black is matched again by its colour as loaded, not by the blue it became.
  COLOR_MAP second[] = {{kBlack, kWhite}};
  ASSERT_TRUE(dib.MapColors(second, 1));
  EXPECT_EQ(EntryColour(dib, 0), kWhite);
  // The grey that the first call replaced is back, although this call does not mention it.
  EXPECT_EQ(EntryColour(dib, 2), kGrey);
  EXPECT_EQ(EntryColour(dib, 4), kBlue);

  COLOR_MAP face[] = {{kGrey, RGB(10, 20, 30)}};
  ASSERT_TRUE(dib.MapColorsDisabled(face, 1, RGB(128, 128, 128)));
  EXPECT_EQ(EntryColour(dib, 2), RGB(10, 20, 30));
  for (int i : {0, 1, 3, 4})
    EXPECT_EQ(EntryColour(dib, i), RGB(128, 128, 128)) << i;
  // With no map at all, nothing matches and the whole table takes the disabled colour.
  ASSERT_TRUE(dib.MapColorsDisabled(NULL, 0, kRed));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(EntryColour(dib, i), kRed) << i;

  CColorMappedDIB empty;
  EXPECT_FALSE(empty.MapColors(first, 2));
  EXPECT_FALSE(empty.MapColorsDisabled(first, 2, kRed));
}

// Refused pictures must leave the object empty. The saved colour count matters here because it is
// set before the table is checked and has to be reset afterwards.
TEST(CColorMappedDIB, PicturesWithoutColourTableAreRefused)
{
  CColorMappedDIB dib;
  EXPECT_FALSE(dib.Create((UINT)IDB_PICTURE24));
  EXPECT_TRUE(dib.GetImage().IsEmpty());
  EXPECT_EQ(dib.GetSavedColorCount(), 0u);

  CBitmap deep;
  // One plane of 16 bits is deeper than any depth with a colour table, so the bitmap is refused
  // before its pixels are read.
  ASSERT_TRUE(deep.Attach(CreateBitmap(4, 4, 1, 16, NULL)));
  EXPECT_FALSE(dib.Create(&deep));
  CBitmap none;
  EXPECT_FALSE(dib.Create(&none));
  EXPECT_FALSE(dib.Create((CBitmap*)NULL));
}

TEST(CColorMappedDIB, DeviceBitmapsConvertBothWays)
{
  // A 1-bit device bitmap: the top-left pel set (white), the rest black.
  const BYTE rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};  // rows of 16 bits
  CBitmap mono;
  ASSERT_TRUE(mono.Attach(CreateBitmap(4, 4, 1, 1, rows)));
  CColorMappedDIB dib;
  ASSERT_TRUE(dib.Create(&mono));
  EXPECT_EQ(dib.GetImage().GetDepth(), 1);
  EXPECT_EQ(dib.GetSavedColorCount(), 2u);

  HDC screen = GetDC(NULL);
  CDC dc;
  dc.Attach(screen);
  CBitmap ddb;
  EXPECT_TRUE(dib.ConvertToDDB(&dc, &ddb));
  ASSERT_NE(ddb.GetSafeHandle(), nullptr);
  // A bitmap object that already holds a bitmap is left as it is.
  HGDIOBJ held = ddb.GetSafeHandle();
  EXPECT_FALSE(dib.ConvertToDDB(&dc, &ddb));
  EXPECT_EQ(ddb.GetSafeHandle(), held);

  // Draw ignores the rectangle's size: the whole picture lands at its top-left corner.
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, 20, 20);
  CBitmap* old = memory.SelectObject(&canvas);
  memory.FillSolidRect(0, 0, 20, 20, kBlue);
  COLOR_MAP toRed[] = {{kWhite, kRed}};
  // Changes the white entry only, so the single set pel turns red and the others stay black.
  dib.MapColors(toRed, 1);
  dib.Draw(&memory, CRect(5, 5, 6, 6));
  EXPECT_EQ(memory.GetPixel(5, 5), kRed);
  EXPECT_EQ(memory.GetPixel(8, 8), kBlack);
  // The picture is 4 pels wide and high, so drawn at 5 it ends at 8, and the pel at 9 still shows
  // the background.
  EXPECT_EQ(memory.GetPixel(9, 9), kBlue);
  // The canvas is destroyed before the memory context, and GDI can't delete a bitmap that is still
  // selected.
  memory.SelectObject(old);
  // A context from GetDC has to be released and not deleted; detaching it keeps the CDC destructor
  // from deleting it.
  dc.Detach();
  ReleaseDC(NULL, screen);
}

// ---- printing in bands ----

class PrintBandTest : public ::testing::Test
{
protected:
  // Paints each row in a colour of its own, so a test can tell from one pel which picture row
  // landed there.
  void SetUp() override
  {
    // 4 x 6, 8 bits: row r (from the top) has colour index r + 1.
    dib.Create(4, 6, 8);
    for (int i = 0; i < 8; ++i)
      dib.GetColors()[i] = RGBQUAD{(BYTE)(i * 30), (BYTE)(i * 20), (BYTE)(i * 10), 0};
    // The buffer is bottom-up: the top row is stored last, at 5 times the row size, and the bottom
    // row at offset 0.
    for (int top = 0; top < 6; ++top)
      memset(dib.m_pBits + (5 - top) * dib.GetRowSize(), top + 1, 4);
    screen = GetDC(NULL);
    memory.CreateCompatibleDC(CDC::FromHandle(screen));
    canvas.CreateCompatibleBitmap(CDC::FromHandle(screen), 10, 10);
    old = memory.SelectObject(&canvas);
    // No row colour equals this background, as their parts are multiples of 10, so untouched pels
    // can be recognised.
    memory.FillSolidRect(0, 0, 10, 10, RGB(1, 1, 1));
  }
  void TearDown() override
  {
    memory.SelectObject(old);
    ReleaseDC(NULL, screen);
  }
  // Index top + 1 gives red 10, green 20 and blue 30 times that number; the table in SetUp lists
  // them in the order blue, green, red.
  COLORREF RowColour(int top) const { return RGB((top + 1) * 10, (top + 1) * 20, (top + 1) * 30); }

  CPrinterDib dib;
  HDC screen = NULL;
  CDC memory;
  CBitmap canvas;
  CBitmap* old = NULL;
};

TEST_F(PrintBandTest, RowsOfTheBandLandAtTheirOwnPlace)
{
  // Rows 2 and 3 are copied from (6 - 2 - 2) * 4 = 8 bytes into the buffer; rows 1 and 4 beside
  // them must stay background.
  dib.PrintBand(&memory, CRect(0, 2, 4, 4));
  EXPECT_EQ(memory.GetPixel(0, 1), RGB(1, 1, 1));
  EXPECT_EQ(memory.GetPixel(0, 2), RowColour(2));
  EXPECT_EQ(memory.GetPixel(3, 3), RowColour(3));
  EXPECT_EQ(memory.GetPixel(0, 4), RGB(1, 1, 1));
}

TEST_F(PrintBandTest, ABandBelowThePictureStopsAtItsLastRow)
{
  // The bottom is cut from 9 to 6, which leaves the last two rows, stored at the start of the
  // buffer.
  dib.PrintBand(&memory, CRect(0, 4, 4, 9));
  EXPECT_EQ(memory.GetPixel(0, 4), RowColour(4));
  EXPECT_EQ(memory.GetPixel(0, 5), RowColour(5));
  EXPECT_EQ(memory.GetPixel(0, 6), RGB(1, 1, 1));
}

TEST_F(PrintBandTest, EmptyBandsPrintNothing)
{
  dib.PrintBand(&memory, CRect(0, 3, 4, 3));
  // A bottom above the top gives a negative row count, so the loops are not entered; the next band
  // has rows but no width.
  dib.PrintBand(&memory, CRect(0, 4, 4, 2));
  dib.PrintBand(&memory, CRect(2, 0, 2, 6));
  for (int y = 0; y < 7; ++y)
    EXPECT_EQ(memory.GetPixel(0, y), RGB(1, 1, 1)) << y;
}

TEST_F(PrintBandTest, ABandAboveThePictureStartsAtItsFirstRow)
{
  // The top is raised from -3 to 0, so two rows print at their own place and are not moved down by
  // three.
  dib.PrintBand(&memory, CRect(0, -3, 4, 2));
  EXPECT_EQ(memory.GetPixel(0, 0), RowColour(0));
  EXPECT_EQ(memory.GetPixel(0, 1), RowColour(1));
  EXPECT_EQ(memory.GetPixel(0, 2), RGB(1, 1, 1));
}

}  // namespace
