// Single pages as Windows bitmap (.bmp) and PC Paintbrush (.pcx) files, two colours only.
// The file filters parse or write the header and position on the pixel rows; the data
// filters turn rows into page lines and back.
#pragma once

#include "filter.h"

// What the two single-page containers share.
class CImageFileFilter : public CFileFilter {
  DECLARE_DYNAMIC(CImageFileFilter)
 public:
  CImageFileFilter();
  virtual ~CImageFileFilter();

  virtual CFile* Detach() override;
  virtual BOOL HasCapability(int code) override;
  virtual int GetPageCount() override;
  virtual int GetFormatCount() override;
  virtual CFormat* GetFormat(int index) override;
  virtual BOOL OpenPage(int page, UINT nFlags, CFileException* pError) override;
  virtual void ClosePage() override;
  virtual BOOL BeginPageData(int format, UINT nFlags, CFileException* pError) override;

  DWORD GetDataOffset() const { return m_dwDataOffset; }

 protected:
  virtual CBitmapFormat* PageFormat() = 0;
  virtual DWORD WriteDataOffset() = 0;
  // Writes the header at the start of the file.
  virtual void WriteHeader() = 0;

  DWORD m_dwDataOffset;
  BOOL m_bHeaderChanged;
};

class CBmpFileFilter : public CImageFileFilter {
  DECLARE_DYNCREATE(CBmpFileFilter)
 public:
  virtual BOOL AttachFile(CFile* pFile, LPCTSTR lpszName, UINT nFlags, BOOL bAutoDelete) override;

 protected:
  virtual LPCTSTR FilterText() const override;
  virtual CBitmapFormat* PageFormat() override { return &m_format; }
  virtual DWORD WriteDataOffset() override;
  virtual void WriteHeader() override;
  BOOL ReadHeader(CFile* pFile);

  CBitmapFormat m_format;
};

class CPcxFileFilter : public CImageFileFilter {
  DECLARE_DYNCREATE(CPcxFileFilter)
 public:
  virtual BOOL AttachFile(CFile* pFile, LPCTSTR lpszName, UINT nFlags, BOOL bAutoDelete) override;

  // Bytes per row as the PCX writer stores them: always even.
  static int WrittenBytesPerLine(int width) { return ((width + 15) / 16) * 2; }

 protected:
  virtual LPCTSTR FilterText() const override;
  virtual CBitmapFormat* PageFormat() override { return &m_format; }
  virtual DWORD WriteDataOffset() override { return 128; }
  virtual void WriteHeader() override;
  BOOL ReadHeader(CFile* pFile);

  CPcxFormat m_format;
};

class CBmpDataFilter : public CDataFilter {
  DECLARE_DYNCREATE(CBmpDataFilter)
 public:
  CBmpDataFilter();
  virtual ~CBmpDataFilter();

  virtual BOOL IsFormatSupported(CFormat* pFormat, UINT nFlags) override;
  virtual BOOL AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) override;
  virtual void BeginRead() override;
  virtual void EndRead() override;
  virtual void BeginWrite(int capacity) override;
  virtual void EndWrite() override;
  virtual BOOL SeekLine(int line) override;
  virtual BOOL IsEndOfData() override;
  virtual int GetLineCount() override;
  virtual BOOL ReadLine() override;
  virtual BOOL WriteLine() override;

  int GetStride() const { return m_nStride; }
  BYTE GetWhiteByte() const { return m_nWhite; }

 protected:
  virtual int StrideOf(CBitmapFormat* pFormat, UINT nFlags);
  virtual UINT ReadRowBytes(BYTE* pBuf, UINT n);
  virtual void WriteRowBytes(const BYTE* pBuf, UINT n);
  void FreeRow();

  BYTE* m_pRow;
  int m_nRowRead;
  int m_nRowFill;
  int m_nStride;
  int m_nPixelBytes;
  BYTE m_nWhite;
  BOOL m_bTopDown;
  int m_nHeight;
};

class CPcxDataFilter : public CBmpDataFilter {
  DECLARE_DYNCREATE(CPcxDataFilter)
 public:
  CPcxDataFilter();

  virtual void Reset() override;
  virtual BOOL IsFormatSupported(CFormat* pFormat, UINT nFlags) override;
  virtual BOOL SeekLine(int line) override;

 protected:
  virtual int StrideOf(CBitmapFormat* pFormat, UINT nFlags) override;
  virtual UINT ReadRowBytes(BYTE* pBuf, UINT n) override;
  virtual void WriteRowBytes(const BYTE* pBuf, UINT n) override;

  int m_nValue;   // byte being repeated, -1 at reset
  int m_nRepeat;  // repeats left
};
