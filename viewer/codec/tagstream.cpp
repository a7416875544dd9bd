/*
 * Reads and writes nested tagged fields through an attached file, keeping the open ones on a stack
 * whose last entry is the innermost. DescendField and CreateField push an entry, Read, Write and
 * Seek work against the last one, and AscendField pops it and passes growth on to the field around
 * it. A size that changes is kept in memory until its field is left, so fields must be closed from
 * the inside out, as Detach does, for the stored sizes to match the data.
 */
#include "tagstream.h"

#include "lebytes.h"

#include <string.h>

IMPLEMENT_DYNAMIC(CTaggedStream, CFilter)

namespace {
using lebytes::U32;
using lebytes::Put32;
}  // namespace

CTaggedStream::CTaggedStream() : m_dwBase(0), m_bCut(FALSE) {}
// MFC exceptions are caught by pointer and must be deleted, and none of them may leave a
// destructor.
CTaggedStream::~CTaggedStream() {
  try {
    Abort();
  } catch (CException* e) {
    e->Delete();
  }
}

BOOL CTaggedStream::Attach(CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  m_fields.clear();
  m_bCut = FALSE;
  const DWORD b = pFile->GetPosition();
  DWORD hdr = 0;
  if (nFlags & CFile::modeCreate) {
    BYTE h[headerSize] = {'P', 'G', 'I', 'M', headerSize, 0, headerVersion, 0};
    pFile->Write(h, sizeof h);
    hdr = headerSize;
  } else {
    BYTE h[headerSize];
    if (pFile->Read(h, sizeof h) != sizeof h || memcmp(h, "PGIM", 4) != 0) {
      pFile->Seek((LONG)b, CFile::begin);
      return FALSE;
    }
    // The size is little-endian and is counted from b, so a longer header is skipped whole: with b
    // = 100 and a stated 24, the first field header is read at 124.
    hdr = WORD(h[4] | h[5] << 8);
    if (hdr < 8 || (uint64_t)b + hdr > pFile->GetLength()) {
      pFile->Seek((LONG)b, CFile::begin);
      return FALSE;
    }
    pFile->Seek((LONG)(b + hdr), CFile::begin);
  }
  if (pFile->GetPosition() - b != hdr) {
    pFile->Seek((LONG)b, CFile::begin);
    return FALSE;
  }
  // The file is attached only once its header has passed, so a refused file is not taken over.
  CFilter::Attach(pFile, nFlags, bAutoDelete);
  m_dwBase = pFile->GetPosition();
  return TRUE;
}

CFile* CTaggedStream::Detach() {
  if (m_pFile != NULL) {
    while (!m_fields.empty()) AscendField();
  }
  m_fields.clear();
  return CFilter::Detach();
}

DWORD CTaggedStream::LimitEnd() const {
  if (!m_fields.empty()) return m_fields.back().dataPos + m_fields.back().size;
  return m_pFile->GetLength();
}

BOOL CTaggedStream::DescendField(DWORD* pTag, DWORD* pSize) {
  if (m_pFile == NULL) return FALSE;
  DWORD pos;
  try {
    pos = m_pFile->GetPosition();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  const DWORD end = LimitEnd();
  if (pos < m_dwBase || (uint64_t)pos + 8 > end) return FALSE;
  BYTE h[8];
  if (m_pFile->Read(h, 8) != 8) return FALSE;
  const DWORD tag = U32(h);
  DWORD size = U32(h + 4);
  // Bounded by what holds it: a stated size past the end cannot move a walk backwards or
  // past the data that is there.
  const DWORD room = end - (pos + 8);
  // If the parent's data starts at 24 and holds 20 bytes, end is 44; a child header at 24 leaves
  // room for 12, so a stated 50 becomes 12.
  if (size > room) {
    size = room;
    m_bCut = TRUE;
  }
  m_fields.push_back(Field{tag, size, pos + 8, size, FALSE});
  if (pTag) *pTag = tag;
  if (pSize) *pSize = size;
  return TRUE;
}

BOOL CTaggedStream::CreateField(DWORD tag, DWORD size) {
  BYTE h[8];
  Put32(h, tag);
  Put32(h + 4, size);
  const DWORD pos = Attached()->GetPosition();
  m_pFile->Write(h, 8);
  // The 8 header bytes alone may outgrow the parent. The declared size reaches the parent only in
  // AscendField.
  if (!m_fields.empty() && pos + 8 > m_fields.back().dataPos + m_fields.back().size) {
    m_fields.back().size = pos + 8 - m_fields.back().dataPos;
    m_fields.back().grown = TRUE;
  }
  // A new field's header is in the file: its size is written back when it changes.
  m_fields.push_back(Field{tag, size, pos + 8, size, TRUE});
  return TRUE;
}

BOOL CTaggedStream::AscendField() {
  if (m_fields.empty()) return FALSE;
  const Field f = m_fields.back();
  m_fields.pop_back();
  CFile* file = Attached();
  // The size field is the 4 bytes just before the data. A field created at 16 with size 0 has its
  // data at 24; after 10 bytes are written, 10 is stored at 20 and the file moves on to 34.
  if (f.grown && f.size != f.openedSize) {
    BYTE s[4];
    Put32(s, f.size);
    file->Seek((LONG)(f.dataPos - 4), CFile::begin);
    file->Write(s, 4);
  }
  file->Seek((LONG)(f.dataPos + f.size), CFile::begin);
  if (!m_fields.empty()) {
    Field& outer = m_fields.back();
    const DWORD end = f.dataPos + f.size;
    if (f.grown && end > outer.dataPos + outer.size) {
      outer.size = end - outer.dataPos;
      outer.grown = TRUE;
    }
  }
  return !m_fields.empty();
}

DWORD CTaggedStream::GetPosition() const {
  const DWORD pos = Attached()->GetPosition();
  if (m_fields.empty()) return pos;
  return pos - m_fields.back().dataPos;
}

DWORD CTaggedStream::GetLength() const {
  if (!m_fields.empty()) return m_fields.back().size;
  return Attached()->GetLength();
}

void CTaggedStream::SetLength(DWORD dwNewLen) {
  if (!m_fields.empty()) {
    // Only the entry changes here: the file keeps its length, and AscendField stores the new size.
    m_fields.back().size = dwNewLen;
    m_fields.back().grown = TRUE;
    return;
  }
  Attached()->SetLength(dwNewLen);
}

LONG CTaggedStream::Seek(LONG lOff, UINT nFrom) {
  CFile* file = Attached();
  int64_t start, target;
  if (!m_fields.empty()) {
    const Field& f = m_fields.back();
    start = f.dataPos;
    if (nFrom == CFile::begin)
      target = (int64_t)f.dataPos + lOff;
    else if (nFrom == CFile::end)
      target = (int64_t)f.dataPos + f.size + lOff;
    else
      target = (int64_t)file->GetPosition() + lOff;
  } else {
    start = m_dwBase;
    if (nFrom == CFile::begin)
      target = lOff;
    else if (nFrom == CFile::end)
      target = (int64_t)file->GetLength() + lOff;
    else
      target = (int64_t)file->GetPosition() + lOff;
  }
  // Only the lower bound is held, so a seek may pass the field's end, where Read returns 0 and
  // Write grows the field. With no field open offsets are absolute, yet with a base of 16 Seek(0,
  // begin) lands on 16.
  if (target < start) target = start;
  file->Seek((LONG)target, CFile::begin);
  return (LONG)(m_fields.empty() ? target : target - start);
}

UINT CTaggedStream::Read(void* lpBuf, UINT nCount) {
  CFile* file = Attached();
  if (!m_fields.empty()) {
    const DWORD pos = file->GetPosition();
    const Field& f = m_fields.back();
    const uint64_t end = (uint64_t)f.dataPos + f.size;
    if (pos >= end) return 0;
    if ((uint64_t)nCount > end - pos) nCount = (UINT)(end - pos);
  }
  return file->Read(lpBuf, nCount);
}

void CTaggedStream::Write(const void* lpBuf, UINT nCount) {
  CFile* file = Attached();
  file->Write(lpBuf, nCount);
  if (!m_fields.empty()) {
    Field& f = m_fields.back();
    const DWORD pos = file->GetPosition();
    // Overwriting inside the field leaves its size alone. With size 10, writing 5 bytes at offset
    // 8 ends at 13, which becomes the size.
    if (pos > f.dataPos + f.size) {
      f.size = pos - f.dataPos;
      f.grown = TRUE;
    }
  }
}
