// CDib: a packed device-independent bitmap (information header, colour table, pixel rows,
// bottom row first) in one block, with a rotation in clockwise quarter turns and, in the
// Windows trees, a GDI palette made on first request.
#pragma once

#include <afx.h>

#include <vector>

#if AFX_WINDOWS_TREE
#  include <afxwin.h>
#endif

class CDib : public CObject {
  DECLARE_SERIAL(CDib)
 public:
  enum { infoHeaderSize = 40, storePiece = 32768 };

  CDib();
  virtual ~CDib();

  // Version byte 0, rotation (16 bits), size (32 bits), the block in pieces.
  virtual void Serialize(CArchive& ar) override;

  // Reads a .bmp file. Throws CArchiveException (endOfFile for a file that is not a bitmap,
  // badIndex for a layout this class does not hold) or CFileException; the image is then
  // empty.
  void LoadFile(LPCTSTR lpszPath);
  // Copies a packed DIB of `size` bytes (header, colour table, rows).
  void LoadPackedDib(const void* pData, size_t size);
#if AFX_WINDOWS_TREE
  void LoadPackedDib(HGLOBAL hDib);
  // A device bitmap's pixels through GDI, with the palette given (or the default one) on
  // the DC given (or the screen's). Throws CResourceException when GDI gives nothing.
  void LoadDdb(CBitmap* pBitmap, CDC* pDC, CPalette* pPalette);
  CPalette* GetPalette();
  void RebuildPalette();
#endif
  void Empty();

  // The palette's colours: the colour table, then black and white when the table lacks them.
  // Empty for images without a table.
  std::vector<COLORREF> GetPaletteColours() const;

  // Turns the pixels to the absolute rotation r (0 to 3). Depths other than 1, 4, 8 and 24
  // bits are not turned: FALSE, and nothing changes.
  BOOL Rotate(int rotation);
  int GetRotation() const { return m_wRotation; }

  BOOL IsEmpty() const { return m_pBlock == NULL; }
  DWORD GetSize() const { return m_dwSize; }
  const BYTE* GetBlock() const { return m_pBlock; }
  int GetHeaderSize() const;
  int GetWidth() const;
  int GetHeight() const;
  int GetBitsPerPixel() const;
  int GetStride() const;
  DWORD GetImageSize() const;
  int GetColourCount() const;
  int GetColourTableSize() const { return GetColourCount() * 4; }
  BYTE* GetBits() const;
  COLORREF GetColour(int index) const;
  // Rewrites width, height and image size; the block size follows the image size.
  void SetSize(int width, int height);

  int m_nRefs;  // markup objects sharing the image

 protected:
  // Checks a packed DIB's layout against its size: 0 when it is one this class holds.
  static int CheckBlock(const BYTE* p, size_t size);
  void TakeBlock(BYTE* p, DWORD size);
  void MakePalette();

  WORD m_wRotation;
  DWORD m_dwSize;
  BYTE* m_pBlock;
#if AFX_WINDOWS_TREE
  CPalette m_palette;
#endif
};
