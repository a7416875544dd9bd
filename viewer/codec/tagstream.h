// A stream over the suite's tagged file format: a 16-byte header ("PGIM", header size,
// version), then fields of tag, size and data, whose data may hold fields in turn. While a
// field is open, positions, lengths and seeks are relative to the innermost open field.
#pragma once

#include <vector>

#include "filter.h"

class CTaggedStream : public CFilter {
  DECLARE_DYNAMIC(CTaggedStream)
 public:
  enum { headerSize = 16, headerVersion = 1 };

  CTaggedStream();
  virtual ~CTaggedStream();

  // Writing (modeCreate) writes the header; reading checks it. 0 leaves the file where it was.
  virtual BOOL Attach(CFile* pFile, UINT nFlags, BOOL bAutoDelete) override;
  // Ascends every open field, so that every changed size is written back.
  virtual CFile* Detach() override;

  // Reads the next field header and enters the field. A field that claims more bytes than
  // its parent (or the file) holds is entered with the bytes that are there.
  BOOL DescendField(DWORD* pTag, DWORD* pSize);
  BOOL CreateField(DWORD tag, DWORD size = 0);
  // Leaves the innermost field (writing its size back when writing changed it) and moves
  // past it. Returns whether a field is still open.
  BOOL AscendField();
  int GetDepth() const { return (int)m_fields.size(); }
  // Whether a field entered since the stream was attached claimed more bytes than its parent
  // (or the file) holds: the file was cut short.
  BOOL IsCut() const { return m_bCut; }
  DWORD GetFieldTag() const { return m_fields.empty() ? 0 : m_fields.back().tag; }

  virtual DWORD GetPosition() const override;
  virtual LONG Seek(LONG lOff, UINT nFrom) override;
  virtual void SetLength(DWORD dwNewLen) override;
  virtual DWORD GetLength() const override;
  virtual UINT Read(void* lpBuf, UINT nCount) override;
  virtual void Write(const void* lpBuf, UINT nCount) override;

 private:
  struct Field {
    DWORD tag;
    DWORD size;
    DWORD dataPos;  // absolute
    DWORD openedSize;
    BOOL grown;     // written to: its size belongs in the file
  };
  // End of the innermost field, or of the file.
  DWORD LimitEnd() const;

  DWORD m_dwBase;
  BOOL m_bCut;
  std::vector<Field> m_fields;  // innermost last
};
