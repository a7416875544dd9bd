// Page image formats: what a data filter reads or writes (size, resolution, palette and, for
// bitmaps, the pixel layout). The class of a fax format names the page's coding.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CFormat : public CObject {
  DECLARE_DYNCREATE(CFormat)
 public:
  CFormat();
  virtual ~CFormat();

  // A new object of the same class with the same values; throws CMemoryException when the
  // class cannot create one.
  virtual CFormat* Clone() const;
  virtual void SetResolution(int x, int y);
  virtual void SetSize(int width, int height);
  // New entries are white.
  virtual void SetPaletteSize(int n);
  // Grows the palette to index + 1 when needed.
  virtual void SetPaletteEntry(int index, COLORREF colour);

  int GetXResolution() const { return m_nXRes; }
  int GetYResolution() const { return m_nYRes; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetPaletteSize() const { return (int)m_palette.GetSize(); }
  COLORREF GetPaletteEntry(int index) const { return m_palette[index]; }

  // Rows drawn per stored line: horizontal over vertical resolution. 0 when the resolutions
  // cannot describe a page (a value of 0 or below, or a vertical one above the horizontal).
  int GetLineHeight() const;

 protected:
  // Copies this object's values into a clone of the same class.
  virtual void CopyTo(CFormat* other) const;

  int m_nXRes;
  int m_nYRes;
  int m_nWidth;
  int m_nHeight;
  CDWordArray m_palette;  // COLORREF 0x00BBGGRR
};

class CFaxFormat : public CFormat {
  DECLARE_DYNCREATE(CFaxFormat)
};

// T.4 one-dimensional (modified Huffman).
class CFax1DFormat : public CFaxFormat {
  DECLARE_DYNCREATE(CFax1DFormat)
};

// T.4 two-dimensional (modified READ).
class CFax2DFormat : public CFaxFormat {
  DECLARE_DYNCREATE(CFax2DFormat)
};

// T.6: known to the document container, read and written by no data filter.
class CFaxT6Format : public CFaxFormat {
  DECLARE_DYNCREATE(CFaxT6Format)
};

class CBitmapFormat : public CFormat {
  DECLARE_DYNCREATE(CBitmapFormat)
 public:
  CBitmapFormat();
  virtual void SetBitsPerPixel(int bits);
  virtual void SetPlanes(int planes);
  virtual void SetEncoded(int encoded);
  // Rows stored top row first (a bitmap file with a negative height).
  void SetTopDown(BOOL topDown) { m_bTopDown = topDown; }
  BOOL GetTopDown() const { return m_bTopDown; }
  int GetBitsPerPixel() const { return m_nBitsPerPixel; }
  int GetPlanes() const { return m_nPlanes; }
  int GetEncoded() const { return m_nEncoded; }

 protected:
  virtual void CopyTo(CFormat* other) const override;
  int m_nBitsPerPixel;
  int m_nPlanes;
  int m_nEncoded;
  BOOL m_bTopDown;
};

// A PCX page: run-length encoded, black then white, bytes per line kept with the layout.
class CPcxFormat : public CBitmapFormat {
  DECLARE_DYNCREATE(CPcxFormat)
 public:
  CPcxFormat();
  virtual void SetSize(int width, int height) override;
  virtual void SetBitsPerPixel(int bits) override;
  virtual void SetPlanes(int planes) override;
  // Stores the value as it is (a file's header may give its own).
  virtual void SetBytesPerLine(int bytes);
  int GetBytesPerLine() const { return m_nBytesPerLine; }

 protected:
  virtual void CopyTo(CFormat* other) const override;
  void ComputeBytesPerLine();
  int m_nBytesPerLine;
};
