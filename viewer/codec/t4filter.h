// T.4 coding of fax pages: CFaxDataFilter codes modified Huffman (one-dimensional) data,
// CFax2DDataFilter modified READ (two-dimensional). Attached to a container positioned on a
// page's coded data, they turn the bytes into page lines and page lines into bytes.
//
// Coded bits are taken least significant first. Every EOL the coders write ends on a byte
// boundary with at least four fill zeros before it. A page is an EOL, the lines (each
// followed by its EOL; in two-dimensional coding preceded by its tag bit) and five EOLs.
// Readers end a page after six EOLs in a row, at the end of the data, or when the data ends
// in the middle of a line.
#pragma once

#include <stdint.h>

#include <vector>

#include "filter.h"

class CFaxDataFilter : public CDataFilter {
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
  // How a line decode ended.
  enum Result { resLine, resEmpty, resEnd };

  // Bit input.
  void Refill();
  void Consume(int n) {
    m_acc >>= n;
    m_nBits -= n;
  }
  // Skips to just after the next EOL; *pData tells whether anything but zeros came first.
  // FALSE at the end of the data.
  BOOL SkipToEol(BOOL* pData);
  // Counts the zeros up to the next one bit and consumes both; -1 at the end of the data.
  int ZerosToOne();
  // After eight zeros or more: an EOL (consumed), or invalid. FALSE at the end of the data.
  int ZeroRun();
  enum { zeroEol, zeroInvalid, zeroEnd };
  // How a run of a two-dimensional line's horizontal mode ended.
  enum { runOk, runEol, runInvalid, runEnd };
  // One-dimensional line into the line record.
  Result DecodeMH();
  // The data ended inside line j: a line when it was complete.
  Result EndOfData(int j, BOOL complete);
  // Finishes a damaged line: skips to the next EOL.
  Result Damaged(int j);

  // Bit output.
  void PutBits(uint32_t bits, int n);
  void PutEol();
  void FinishBits();
  // Writes the whole bytes of the pending bits.
  void FlushBits();
  // The line record as the colour changes it shows (white before pel 0), clipped to the
  // width, followed by three sentinels at the width. Returns the count of changes.
  int RecordToChanges(std::vector<int>& changes) const;
  void CodeMH(const std::vector<int>& changes, int n);

  int m_nCoding;
  int m_nEnd;     // end counter
  int m_nState;   // -1 after an EOL
  uint64_t m_acc;  // next bits, first in bit 0
  int m_nBits;
  BOOL m_bEof;
  uint64_t m_wacc;  // bits not yet written, first in bit 0
  int m_nWBits;
  int m_nDamaged;
  std::vector<int> m_changes;
};

class CFax2DDataFilter : public CFaxDataFilter {
  DECLARE_DYNCREATE(CFax2DDataFilter)
 public:
  CFax2DDataFilter();
  virtual ~CFax2DDataFilter();

  virtual CFile* Detach() override;
  virtual void Reset() override;
  virtual BOOL IsFormatSupported(CFormat* pFormat, UINT nFlags) override;
  virtual BOOL AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) override;
  virtual BOOL SeekLine(int line) override;
  virtual BOOL ReadLine() override;
  virtual BOOL WriteLine() override;

  int GetK() const { return m_nK; }

 protected:
  Result DecodeMR();
  // Makes the colour changes of the line just decoded the reference for the next line;
  // bMovesRight when the decoder saw every change right of the one before.
  void TakeReference(BOOL bMovesRight);

  // Changes at the width that end a reference line: b1 and b2 never look past them.
  enum { kRefEnd = 4 };

  int m_nK;
  std::vector<int> m_ref;  // changes of the reference line, then sentinels at the width
  int m_nRef;
  BOOL m_bHaveRef;
  BOOL m_bRunsMoveRight;  // the last two-dimensional line held no empty run
};
