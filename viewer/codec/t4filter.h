// T.4 coding of fax pages: CFaxDataFilter codes modified Huffman (one-dimensional) data,
// CFax2DDataFilter modified READ (two-dimensional). Attached to a container positioned on a
// page's coded data, they turn the bytes into page lines and page lines into bytes.
//
// The coding itself is the T.4 codec shared with the fax utility library (linked
// statically); these classes hold the viewer's page rules over it. A page is an EOL, the
// lines (each followed by its EOL; in two-dimensional coding preceded by its tag bit) and
// five EOLs. Readers end a page after six EOLs in a row, at the end of the data, or when the
// data ends in the middle of a line (that line is dropped).
#pragma once

#include <stdint.h>

#include <vector>

#include "filter.h"
#include "t4codec.h"

class CFaxDataFilter : public CDataFilter, protected CT4Input {
  DECLARE_DYNCREATE(CFaxDataFilter)
 public:
  enum { bufferSize = 4096, closingEols = 5, endOfPage = 6 };

  CFaxDataFilter();
  virtual ~CFaxDataFilter();

  virtual CFile* Detach() override;
  virtual void Reset() override;
  virtual BOOL IsFormatSupported(CFormat* pFormat, UINT nFlags) override;
  virtual BOOL AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) override;
  virtual void EndRead() override;
  // Writes every whole byte of the coded bits; at most seven bits stay pending.
  virtual void EndWrite() override;
  virtual BOOL IsEndOfData() override;
  virtual BOOL SeekLine(int line) override;
  virtual BOOL ReadLine() override;
  virtual BOOL WriteLine() override;

  // Lines of the page whose coding was damaged (delivered as far as they decoded).
  int GetDamagedLines() const { return m_nDamaged; }

 protected:
  // The decoder's bytes: the filter's buffer, refilled from the attached file.
  virtual bool Fetch(const uint8_t** data, const uint8_t** end) override;
  // What the line just decoded (count changes) is to the page: TRUE when it is a line, now
  // in the line record; else the end counter has moved on.
  BOOL TakeLine(int count);
  // The line record as the colour changes it shows (white before pel 0), clipped to the
  // width, followed by three sentinels at the width. Returns the count of changes.
  int RecordToChanges(std::vector<int>& changes) const;
  // Codes the line record as the next line of the page.
  BOOL CodeRecord();
  // Writes the whole bytes the encoder holds to the attached file.
  void WriteCoded();

  int m_nCoding;
  int m_nEnd;    // end counter
  int m_nState;  // -1 after an EOL
  int m_nDamaged;
  CT4Decoder m_decoder;
  CT4Encoder m_encoder;
  std::vector<int> m_changes;
};

class CFax2DDataFilter : public CFaxDataFilter {
  DECLARE_DYNCREATE(CFax2DDataFilter)
 public:
  CFax2DDataFilter();
  virtual ~CFax2DDataFilter();

  virtual CFile* Detach() override;
  virtual BOOL IsFormatSupported(CFormat* pFormat, UINT nFlags) override;
  virtual BOOL AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) override;
  virtual BOOL SeekLine(int line) override;
  virtual BOOL ReadLine() override;

  int GetK() const { return m_nK; }

 protected:
  int m_nK;
};
