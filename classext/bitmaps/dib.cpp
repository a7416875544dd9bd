// Device-independent bitmaps in memory, printing in bands and colour-mapped pictures.
#include "dib.h"

#include "errexc.h"

#include <new>
#include <stdlib.h>
#include <string.h>

namespace {

// Error numbers of the suite's error list.
const int kErrInsufficientMemory = 3;
const int kErrInvalidFormat = 23;
const int kErrFile = 10;
const int kErrAccess = 14;
const int kErrDiskFull = 21;

// Viewing one struct as the other works only while DIBHEADER has the same field layout as
// BITMAPINFOHEADER.
const DIBHEADER& AsDib(const BITMAPINFOHEADER* header)
{
  return *reinterpret_cast<const DIBHEADER*>(header);
}

// The module this code lives in: its bitmap resources are searched first.
HMODULE OwnModule()
{
  HMODULE module = NULL;
  // The function's own address tells Windows which module to look for. The unchanged-refcount flag
  // means no FreeLibrary is owed. If the call fails, module stays NULL and the resource search
  // skips it.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}

}  // namespace

// ---- CDibInfo ----

CDibInfo::CDibInfo() : m_pInfo(NULL) {}

CDibInfo::~CDibInfo() { Destroy(); }

UINT CDibInfo::GetNumColors(const BITMAPINFOHEADER* header) { return DibNumColors(AsDib(header)); }

UINT CDibInfo::GetColorSize(const BITMAPINFOHEADER* header) { return GetNumColors(header) * 4; }

// Valid only after a successful Create, since the description is read without a check. Create has
// already refused widths whose row size would overflow the 32-bit arithmetic used here.
unsigned long CDibInfo::GetRowSize() const
{
  return DibRowSize(m_pInfo->bmiHeader.biWidth, m_pInfo->bmiHeader.biBitCount);
}

unsigned long CDibInfo::GetImageSize() const
{
  return GetRowSize() * (unsigned long)m_pInfo->bmiHeader.biHeight;
}

void CDibInfo::Create(const BITMAPINFO* info)
{
  Create(&info->bmiHeader, info->bmiColors);
}

// Copies the header and colour table into one block, the table directly behind the header as GDI
// expects. The old description is freed first, so the arguments must not point into this object.
// After a throw the object is empty.
void CDibInfo::Create(const BITMAPINFOHEADER* header, const RGBQUAD* colours)
{
  // Headers reach this point from files, the clipboard and other processes: a colour count
  // above 256 or a row that overflows would make the table or the pixel buffer shorter than
  // the header says, so such headers are refused before anything is allocated.
  Destroy();
  const UINT count = GetNumColors(header);
  uint32_t imageSize = 0;
  const int64_t height = header->biHeight < 0 ? -(int64_t)header->biHeight : header->biHeight;
  if (count > DIB_MAX_COLORS || header->biWidth < 0 ||
      !DibImageSizeChecked(header->biWidth, height, header->biBitCount, &imageSize))
    ThrowErrorException(kErrInvalidFormat);

  // The table follows the count, not the depth: a 4-bit picture with biClrUsed 5 takes 40 + 5 * 4
  // = 60 bytes, one with biClrUsed 0 takes 40 + 16 * 4 = 104.
  const size_t size = sizeof(BITMAPINFOHEADER) + (size_t)count * 4;
  BYTE* block = new (std::nothrow) BYTE[size];
  if (!block)
    AfxThrowMemoryException();
  memset(block, 0, size);
  memcpy(block, header, sizeof(BITMAPINFOHEADER));
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(block);
  // The source may start with a longer header, of which only the first 40 bytes were copied. GDI
  // finds the colour table through biSize, so it has to name the size stored here.
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (colours && count)
    memcpy(block + sizeof(BITMAPINFOHEADER), colours, (size_t)count * 4);
  m_pInfo = info;
}

void CDibInfo::Create(int width, int height, int depth)
{
  BITMAPINFOHEADER header;
  memset(&header, 0, sizeof header);
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = (WORD)depth;
  header.biCompression = BI_RGB;
  Create(&header, NULL);
  // The size can be filled in only now, because GetImageSize reads the description that Create has
  // just stored.
  m_pInfo->bmiHeader.biSizeImage = GetImageSize();
}

void CDibInfo::Destroy()
{
  delete[] reinterpret_cast<BYTE*>(m_pInfo);
  m_pInfo = NULL;
}

// ---- CDib ----

CDib::CDib() : m_pBits(NULL) {}

// Only the pixels are freed here; the base class destructor then frees the description.
CDib::~CDib()
{
  free(m_pBits);
  m_pBits = NULL;
}

void CDib::Create(const BITMAPINFO* info, const char* bits)
{
  Create(&info->bmiHeader, info->bmiColors, bits);
}

// Replaces the picture with copies of the header, colours and pixels. The old picture goes first,
// so no argument may point into this object. The number of bytes read from bits comes from the
// dimensions, not from biSizeImage; with NULL bits the pixels stay zero.
void CDib::Create(const BITMAPINFOHEADER* header, const RGBQUAD* colours, const char* bits)
{
  Destroy();
  CDibInfo::Create(header, colours);
  // A zero-row picture still gets a buffer, so that an existing description always has one.
  const unsigned long size = GetImageSize();
  m_pBits = static_cast<char*>(calloc(size ? size : 1, 1));
  if (!m_pBits)
  {
    // Without a pixel buffer the description has to go too, or the object would look filled while
    // m_pBits is NULL.
    CDibInfo::Destroy();
    ThrowErrorException(kErrInsufficientMemory);
  }
  if (bits && size)
    memcpy(m_pBits, bits, size);
}

void CDib::Create(int width, int height, int depth)
{
  // The description is built in a separate object because Create destroys this object's own
  // description before it reads the header it was given.
  CDibInfo description;
  description.Create(width, height, depth);
  Create(description.GetHeader(), NULL, NULL);
}

void CDib::Destroy()
{
  free(m_pBits);
  m_pBits = NULL;
  CDibInfo::Destroy();
}

// Parsing yields a checked, bottom-up copy with a positive height, so top-down pictures and those
// with other header kinds end up in the one form the rest of the class works with.
void CDib::CreateFromPacked(const void* data, size_t size)
{
  DibImage image;
  if (DibParsePacked(data, size, &image) != DIB_OK)
    ThrowErrorException(kErrInvalidFormat);
  Create(reinterpret_cast<const BITMAPINFOHEADER*>(&image.header),
         image.colors.empty() ? NULL : reinterpret_cast<const RGBQUAD*>(image.colors.data()),
         reinterpret_cast<const char*>(image.bits.data()));
}

void CDib::LoadBmpFile(LPCTSTR path)
{
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE)
    ThrowErrorException(GetLastError() == ERROR_FILE_NOT_FOUND ? 11 : kErrAccess);
  LARGE_INTEGER length;
  // The extra 0x10000 bytes leave room for headers, colour table and gaps beside the largest
  // picture. Longer files are refused before memory is taken for them.
  if (!GetFileSizeEx(file, &length) || length.QuadPart > (LONGLONG)DIB_MAX_IMAGE_SIZE + 0x10000)
  {
    CloseHandle(file);
    ThrowErrorException(kErrInvalidFormat);
  }
  const DWORD size = (DWORD)length.QuadPart;
  char* data = static_cast<char*>(malloc(size ? size : 1));
  if (!data)
  {
    CloseHandle(file);
    ThrowErrorException(kErrInsufficientMemory);
  }
  DWORD read = 0;
  const BOOL ok = ReadFile(file, data, size, &read, NULL) && read == size;
  CloseHandle(file);
  DibImage image;
  // The parser copies what it needs into image, so the raw buffer can be freed before the outcome
  // is looked at. That keeps the throws below from leaking it.
  const DibError error = ok ? DibParseBmpFile(data, size, &image) : DIB_ERR_TRUNCATED;
  free(data);
  // A failed or short read is reported as a file error, ahead of the format error. An empty file
  // reads without trouble and is then refused by the parser as invalid format.
  if (!ok)
    ThrowErrorException(kErrFile);
  if (error != DIB_OK)
    ThrowErrorException(kErrInvalidFormat);
  Create(reinterpret_cast<const BITMAPINFOHEADER*>(&image.header),
         image.colors.empty() ? NULL : reinterpret_cast<const RGBQUAD*>(image.colors.data()),
         reinterpret_cast<const char*>(image.bits.data()));
}

// Builds the whole file in memory, writes it under a temporary name and then renames it over the
// target. An existing file is therefore replaced only by a complete one.
void CDib::SaveBmpFile(LPCTSTR path) const
{
  if (!m_pInfo || !m_pBits)
    ThrowErrorException(kErrInvalidFormat);
  const std::vector<uint8_t> file =
      DibBuildBmpFile(AsDib(&m_pInfo->bmiHeader), m_pInfo->bmiColors, m_pBits);

  CString temp(path);
  // The suffix keeps the temporary file in the target's own folder, so the final move is a rename
  // and not a copy between volumes.
  temp += _T(".tmp~");
  HANDLE out = CreateFile(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (out == INVALID_HANDLE_VALUE)
    ThrowErrorException(kErrAccess);
  DWORD written = 0;
  // A short write counts as failure even if WriteFile succeeds. The flush comes before the rename
  // so that the new contents are on disk before the old file is given up.
  const BOOL ok = WriteFile(out, file.data(), (DWORD)file.size(), &written, NULL) &&
                  written == file.size() && FlushFileBuffers(out);
  CloseHandle(out);
  if (!ok || !MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
  {
    DeleteFile(temp);
    // With ok set, only the rename can have failed, so the target was not accessible; otherwise
    // writing failed, which is reported as a full disk.
    ThrowErrorException(ok ? kErrAccess : kErrDiskFull);
  }
}

// ---- CPrinterDib ----

CPrinterDib::CPrinterDib() {}

CPrinterDib::~CPrinterDib() {}

// Prints the rows band.top up to but not including band.bottom, one picture row per device row, at
// the same vertical position they have in the picture. The band comes by value, so clipping it
// does not touch the caller's rectangle.
void CPrinterDib::PrintBand(CDC* dc, CRect band) const
{
  const long height = GetHeight();
  if (band.bottom > height)
    band.bottom = height;
  // Rows above the picture do not exist: reading them would run off the pixel buffer.
  if (band.top < 0)
    band.top = 0;
  const unsigned long rowSize = GetRowSize();

  // Each piece handed to the driver stays below 2^31 bytes.
  long chunk = band.bottom - band.top;
  // Halves the piece until it fits: with 4096-byte rows, 1000000 rows are 4096000000 bytes, so the
  // piece becomes 500000 rows of 2048000000 bytes. One row that is still too large gives 0 and
  // prints nothing; rounding 1 up again would loop for ever.
  while (chunk > 0 && (unsigned long long)chunk * rowSize >= 0x80000000ull)
    chunk = chunk == 1 ? 0 : (chunk + 1) / 2;

  while (chunk > 0)
  {
    // Ends the loop once band.top has reached the bottom. The left and right edges only decide
    // whether the band is empty.
    if (band.left >= band.right || band.top >= band.bottom)
      break;
    // The last piece may be shorter: 5 rows in pieces of 3 print as 3 and then 2.
    if (chunk > band.bottom - band.top)
      chunk = band.bottom - band.top;

    CDib piece;
    BITMAPINFOHEADER header = m_pInfo->bmiHeader;
    // The piece is described as a picture of its own with just chunk rows. The copied biSizeImage
    // would still be that of the whole picture; 0 is allowed for uncompressed data.
    header.biHeight = chunk;
    header.biSizeImage = 0;
    // The buffer is bottom-up: the band's rows begin (height - top - chunk) rows in.
    const char* rows = m_pBits + (size_t)(height - band.top - chunk) * rowSize;
    piece.Create(&header, m_pInfo->bmiColors, rows);
    ::StretchDIBits(dc->GetSafeHdc(), 0, band.top, GetWidth(), chunk, 0, 0, GetWidth(), chunk,
                    piece.m_pBits, piece.GetInfo(), DIB_RGB_COLORS, SRCCOPY);
    band.top += chunk;
  }
}

// ---- CColorMappedDIB ----

CColorMappedDIB::CColorMappedDIB() : m_hSavedColors(NULL), m_nColors(0) {}

CColorMappedDIB::~CColorMappedDIB() { Destroy(); }

// Returns to the empty state, with no saved colours, a zero count and no picture. Both loading
// paths begin with it and also use it to undo a half-finished load.
void CColorMappedDIB::Destroy()
{
  if (m_hSavedColors)
    GlobalFree(m_hSavedColors);
  m_hSavedColors = NULL;
  m_nColors = 0;
  m_Image.Destroy();
}

BOOL CColorMappedDIB::Create(UINT resourceId)
{
  return Create(MAKEINTRESOURCEA(LOWORD(resourceId)));
}

BOOL CColorMappedDIB::Create(const char* resourceName)
{
  Destroy();
  HMODULE modules[2] = {OwnModule(), AfxGetResourceHandle()};
  HRSRC found = NULL;
  HMODULE module = NULL;
  for (HMODULE candidate : modules)
  {
    // A NULL module would make FindResourceA search the program's executable, so it is skipped.
    // The module that matched is kept, because loading and sizing the resource need the same one.
    if (candidate && (found = FindResourceA(candidate, resourceName, (LPCSTR)RT_BITMAP)) != NULL)
    {
      module = candidate;
      break;
    }
  }
  if (!found)
    return FALSE;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : NULL;
  if (!data)
    return FALSE;
  // The resource is a packed DIB; its sizes are checked against the resource's own size.
  DibLayout layout;
  if (DibCheckPacked(data, SizeofResource(module, found), &layout) != DIB_OK)
    return FALSE;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  // Create copies out of the resource memory, which belongs to the module and is not freed here.
  // The rows are taken as they lie, which is why the check above accepts bottom-up pictures only.
  m_Image.Create(reinterpret_cast<const BITMAPINFOHEADER*>(bytes),
                 reinterpret_cast<const RGBQUAD*>(bytes + layout.colorOffset),
                 reinterpret_cast<const char*>(bytes + layout.bitsOffset));
  if (!CopyColorTable())
  {
    Destroy();
    return FALSE;
  }
  return TRUE;
}

// Reads a device bitmap of at most 8 bits per pel into a picture with a colour table. Refused
// input returns FALSE, while a failure inside m_Image.Create still arrives as an exception.
BOOL CColorMappedDIB::Create(CBitmap* bitmap)
{
  Destroy();
  if (!bitmap || !bitmap->GetSafeHandle())
    return FALSE;
  BITMAP bm;
  if (!::GetObject(bitmap->GetSafeHandle(), sizeof bm, &bm))
    return FALSE;
  const int depth = DibDepthForBitmap(bm.bmPlanes, bm.bmBitsPixel);
  if (depth == 0)
    return FALSE;

  // BITMAPINFO itself declares a single colour, so this block puts room for 256 behind the header
  // for GetDIBits to fill.
  struct
  {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } block;
  memset(&block, 0, sizeof block);
  block.header.biSize = sizeof(BITMAPINFOHEADER);
  block.header.biWidth = bm.bmWidth;
  block.header.biHeight = bm.bmHeight;
  block.header.biPlanes = 1;
  block.header.biBitCount = (WORD)depth;
  block.header.biCompression = BI_RGB;

  HDC screen = ::GetDC(NULL);
  if (!screen)
    return FALSE;
  // The first GetDIBits call has no buffer and only completes the header, including the image
  // size; the second fetches pixels and colours.
  HBITMAP handle = (HBITMAP)bitmap->GetSafeHandle();
  ::GetDIBits(screen, handle, 0, bm.bmHeight, NULL, reinterpret_cast<BITMAPINFO*>(&block),
              DIB_RGB_COLORS);
  // GetDIBits may fill in a used-colour count; it never exceeds the table it filled.
  if (block.header.biClrUsed > (1u << depth))
    block.header.biClrUsed = 0;
  uint32_t imageSize = block.header.biSizeImage;
  uint32_t computed = 0;
  if (!DibImageSizeChecked(bm.bmWidth, bm.bmHeight, depth, &computed))
  {
    ::ReleaseDC(NULL, screen);
    return FALSE;
  }
  // The buffer takes the larger of the reported and the computed size, since m_Image.Create later
  // reads the computed number of bytes from it.
  if (imageSize < computed)
    imageSize = computed;
  char* bits = static_cast<char*>(calloc(imageSize ? imageSize : 1, 1));
  if (!bits)
  {
    ::ReleaseDC(NULL, screen);
    return FALSE;
  }
  ::GetDIBits(screen, handle, 0, bm.bmHeight, bits, reinterpret_cast<BITMAPINFO*>(&block),
              DIB_RGB_COLORS);
  ::ReleaseDC(NULL, screen);
  block.header.biCompression = BI_RGB;
  // Create reports failure by throwing, so the buffer is freed here before the exception goes on
  // to the caller.
  try
  {
    m_Image.Create(&block.header, block.colors, bits);
  }
  catch (...)
  {
    free(bits);
    throw;
  }
  free(bits);
  if (!CopyColorTable())
  {
    Destroy();
    return FALSE;
  }
  return TRUE;
}

// Keeps a copy of the colours as loaded, from which MapTable starts anew on each call. It expects
// no earlier handle in m_hSavedColors, or that memory would leak. On FALSE the object may be half
// set up, and both callers then call Destroy.
BOOL CColorMappedDIB::CopyColorTable()
{
  if (m_Image.IsEmpty())
    return FALSE;
  const UINT count = m_Image.GetNumColors();
  m_nColors = count;
  // Pictures of 16 bits and more normally have no table, so there is nothing to map and loading
  // fails.
  if (count == 0 || count > 256)
    return FALSE;
  m_hSavedColors = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * 4);
  if (!m_hSavedColors)
    return FALSE;
  void* saved = GlobalLock(m_hSavedColors);
  if (!saved)
    return FALSE;
  memcpy(saved, m_Image.GetColors(), count * 4);
  GlobalUnlock(m_hSavedColors);
  return TRUE;
}

// Rewrites only the picture's colour table; the pixels are indexes into it and stay as they are.
// FALSE means that no picture is loaded or the saved colours can't be locked.
BOOL CColorMappedDIB::MapTable(COLOR_MAP* map, int count, bool disabled, COLORREF disabledColor)
{
  if (m_Image.IsEmpty() || !m_hSavedColors)
    return FALSE;
  const BYTE* saved = static_cast<const BYTE*>(GlobalLock(m_hSavedColors));
  if (!saved)
    return FALSE;
  DibMapColorTable(reinterpret_cast<uint8_t*>(m_Image.GetColors()), saved, m_nColors, map, count,
                   disabled, disabledColor);
  GlobalUnlock(m_hSavedColors);
  return TRUE;
}

BOOL CColorMappedDIB::MapColors(COLOR_MAP* map, int count)
{
  return MapTable(map, count, false, 0);
}

// Table entries that no map entry matches take the disabled colour, whereas MapColors leaves them
// as loaded.
BOOL CColorMappedDIB::MapColorsDisabled(COLOR_MAP* map, int count, COLORREF disabled)
{
  return MapTable(map, count, true, disabled);
}

// Only the rectangle's left and top are used; the picture is drawn there at its own size.
void CColorMappedDIB::Draw(CDC* dc, const CRect& rect)
{
  if (!dc || !dc->GetSafeHdc() || m_Image.IsEmpty())
    return;
  const int width = m_Image.GetWidth(), height = m_Image.GetHeight();
  ::StretchDIBits(dc->GetSafeHdc(), rect.left, rect.top, width, height, 0, 0, width, height,
                  m_Image.m_pBits, m_Image.GetInfo(), DIB_RGB_COLORS, SRCCOPY);
}

// The bitmap object must be empty on entry, because it receives the newly created device bitmap.
BOOL CColorMappedDIB::ConvertToDDB(CDC* dc, CBitmap* bitmap)
{
  if (m_Image.IsEmpty() || !m_Image.m_pBits || !bitmap || bitmap->GetSafeHandle() || !dc ||
      !dc->GetSafeHdc())
    return FALSE;
  const int width = m_Image.GetWidth(), height = m_Image.GetHeight();
  if (!bitmap->CreateCompatibleBitmap(dc, width, height))
    return FALSE;
  const int rows = ::SetDIBits(dc->GetSafeHdc(), (HBITMAP)bitmap->GetSafeHandle(), 0, height,
                               m_Image.m_pBits, m_Image.GetInfo(), DIB_RGB_COLORS);
  // SetDIBits returns the number of rows it copied, so anything but the full height is a failure.
  return rows == height;
}
