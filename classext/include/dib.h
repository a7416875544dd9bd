// Device-independent bitmaps in memory: the description (CDibInfo), the description with its
// pixels (CDib), printing in bands (CPrinterDib) and pictures whose colours are mapped to the
// current system colours before they become device-dependent bitmaps (CColorMappedDIB).
//
// Every DIB here is bottom-up: the first row of the pixel buffer is the bottom row of the
// picture. Colour tables are in the DIB's own order: blue, green, red, reserved.
#pragma once

#include <afxwin.h>

#include "cextver.h"
#include "dibformat.h"

static_assert(sizeof(BITMAPINFOHEADER) == sizeof(DIBHEADER), "same header layout");

class CEXT_API CDibInfo
{
public:
  CDibInfo();
  ~CDibInfo();

  // Copies a description: the header (its size field becomes 40) and, when given, the colour
  // table; without colours the table is zero. Throws the framework's memory exception when
  // the block cannot be allocated and CErrorException 23 for a header whose colour count or
  // sizes are impossible.
  void Create(const BITMAPINFO* info);
  void Create(const BITMAPINFOHEADER* header, const RGBQUAD* colours);
  // A new uncompressed description with a zeroed colour table (2, 16 or 256 entries for 1, 4
  // or 8 bits) and the image size filled in.
  void Create(int width, int height, int depth);
  void Destroy();

  int GetWidth() const { return m_pInfo->bmiHeader.biWidth; }
  int GetHeight() const { return m_pInfo->bmiHeader.biHeight; }
  int GetDepth() const { return m_pInfo->bmiHeader.biBitCount; }
  UINT GetNumColors() const { return GetNumColors(&m_pInfo->bmiHeader); }
  UINT GetColorSize() const { return GetColorSize(&m_pInfo->bmiHeader); }
  UINT GetInfoSize() const { return sizeof(BITMAPINFOHEADER) + GetColorSize(); }
  RGBQUAD* GetColors() const { return m_pInfo->bmiColors; }
  unsigned long GetRowSize() const;
  unsigned long GetImageSize() const;

  BITMAPINFO* GetInfo() const { return m_pInfo; }
  BITMAPINFOHEADER* GetHeader() const { return m_pInfo ? &m_pInfo->bmiHeader : NULL; }
  BOOL IsEmpty() const { return m_pInfo == NULL; }

protected:
  static UINT GetNumColors(const BITMAPINFOHEADER* header);
  static UINT GetColorSize(const BITMAPINFOHEADER* header);

  BITMAPINFO* m_pInfo;  // 40-byte header followed by the colour table; NULL when empty

private:
  CDibInfo(const CDibInfo&) = delete;
  CDibInfo& operator=(const CDibInfo&) = delete;
};

class CEXT_API CDib : public CDibInfo
{
public:
  CDib();
  ~CDib();

  // Copies the description and, when given, image-size bytes of pixels (the image size of
  // the new description, whatever the header's own image-size field says). Throws
  // CErrorException 3 when the pixel buffer cannot be allocated; the object is then empty.
  void Create(const BITMAPINFO* info, const char* bits);
  void Create(const BITMAPINFOHEADER* header, const RGBQUAD* colours, const char* bits);
  // A new uncompressed picture (as CDibInfo::Create) with zeroed colours and pixels.
  void Create(int width, int height, int depth);
  void Destroy();

  // A packed DIB from outside (clipboard, resources, other processes): header, colour table
  // and pixels, all sizes checked against `size` before anything is read. Top-down pictures
  // are turned bottom-up. Throws CErrorException 23 for data that is not a valid DIB.
  void CreateFromPacked(const void* data, size_t size);
  // BMP files. Loading checks the file as CreateFromPacked does (CErrorException 23, or a
  // file error). Saving writes a temporary file beside the target and replaces the target
  // only when every byte was written, so a failed save leaves the old file as it was.
  void LoadBmpFile(LPCTSTR path);
  void SaveBmpFile(LPCTSTR path) const;

  char* GetBits() const { return m_pBits; }

  char* m_pBits;  // the pixel rows (calloc/free); NULL when empty
};

class CEXT_API CPrinterDib : public CDib
{
public:
  CPrinterDib();
  ~CPrinterDib();

  // Prints the rows from band.top up to band.bottom at x = 0 over the full width, one
  // logical unit per pel, in pieces that stay below 2^31 bytes each.
  void PrintBand(CDC* dc, CRect band) const;
};

class CEXT_API CColorMappedDIB
{
public:
  CColorMappedDIB();
  ~CColorMappedDIB();

  BOOL Create(UINT resourceId);
  BOOL Create(const char* resourceName);
  BOOL Create(CBitmap* bitmap);

  BOOL MapColors(COLOR_MAP* map, int count);
  BOOL MapColorsDisabled(COLOR_MAP* map, int count, COLORREF disabled);
  void Draw(CDC* dc, const CRect& rect);
  BOOL ConvertToDDB(CDC* dc, CBitmap* bitmap);
  void Destroy();

  CDib& GetImage() { return m_Image; }
  UINT GetSavedColorCount() const { return m_nColors; }

protected:
  BOOL CopyColorTable();
  BOOL MapTable(COLOR_MAP* map, int count, bool disabled, COLORREF disabledColor);

  CDib m_Image;
  HGLOBAL m_hSavedColors;
  UINT m_nColors;

private:
  CColorMappedDIB(const CColorMappedDIB&) = delete;
  CColorMappedDIB& operator=(const CColorMappedDIB&) = delete;
};
