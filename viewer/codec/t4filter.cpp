#include "t4filter.h"

#include <string.h>

IMPLEMENT_DYNCREATE(CFaxDataFilter, CDataFilter)
IMPLEMENT_DYNCREATE(CFax2DDataFilter, CFaxDataFilter)

static_assert(sizeof(int) == sizeof(int32_t), "the line record holds 32-bit positions");

// ---------------------------------------------------------------------------- CFaxDataFilter

CFaxDataFilter::CFaxDataFilter() : m_nCoding(T4_CODING_1D), m_nEnd(0), m_nState(-1), m_nDamaged(0) {
  m_nBufferSize = bufferSize;
}

CFaxDataFilter::~CFaxDataFilter() {}

void CFaxDataFilter::Reset() {
  CDataFilter::Reset();
  // The decoder starts afresh on the data: no bits held, no line before.
  if (m_nWidth > 0) m_decoder.Begin(this, m_nCoding, m_nWidth);
  m_nEnd = 0;
  m_nState = -1;
  m_nDamaged = 0;
}

BOOL CFaxDataFilter::IsFormatSupported(CFormat* pFormat, UINT) {
  return pFormat != NULL && pFormat->GetRuntimeClass() == RUNTIME_CLASS(CFax1DFormat) &&
         pFormat->GetPaletteSize() == 2;
}

BOOL CFaxDataFilter::AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  if (!CDataFilter::AttachData(pFormat, pFile, nFlags, bAutoDelete)) return FALSE;
  if (nFlags & CFile::modeCreate) {
    // The page's first EOL.
    m_encoder.Begin(m_nCoding, m_nWidth, 1);
    BeginWrite(0);
    EndWrite();
  }
  return TRUE;
}

CFile* CFaxDataFilter::Detach() {
  if (m_pFile != NULL && IsWriting()) {
    // The page's closing EOLs (without tag bits) and the last partial byte.
    m_encoder.End(closingEols, false);
    WriteCoded();
  }
  return CDataFilter::Detach();
}

void CFaxDataFilter::EndWrite() {
  m_encoder.FlushBytes();
  WriteCoded();
  CDataFilter::EndWrite();
}

void CFaxDataFilter::EndRead() {
  // The bytes the decoder took and has not decoded go back to the file, so that the next
  // reading session goes on where this one stopped.
  const size_t back = m_decoder.ReleaseInput();
  m_nBufRead = m_nBufFill = 0;
  CDataFilter::EndRead();
  if (back > 0 && m_pFile != NULL) Seek(-(LONG)back, CFile::current);
}

BOOL CFaxDataFilter::IsEndOfData() { return m_nEnd > 5; }

bool CFaxDataFilter::Fetch(const uint8_t** data, const uint8_t** end) {
  if (m_pBuffer == NULL || IsWriting() || FillBuffer() <= 0) return false;
  *data = m_pBuffer;
  *end = m_pBuffer + m_nBufFill;
  m_nBufRead = m_nBufFill;  // all of it is the decoder's now
  return true;
}

BOOL CFaxDataFilter::TakeLine(int count) {
  m_nState = -1;
  const int w = m_nWidth;
  const int32_t* line = m_decoder.Line();
  if (!m_decoder.LineHadCodes()) {
    // An EOL alone; at the end of the data, the page's end.
    m_nEnd = m_decoder.LineHitEnd() ? endOfPage : m_nEnd + 1;
    return FALSE;
  }
  if (m_decoder.LineHitEnd() && (m_decoder.LineDamaged() || count < 1 || line[count] < w)) {
    // The data ends inside the line: it is dropped. (Coders that close no page with EOLs
    // end its data with the last line: a line that reached the width is whole.)
    m_nEnd = endOfPage;
    return FALSE;
  }
  if (m_decoder.LineDamaged()) ++m_nDamaged;
  if (count == 0) {
    // A damaged line stays a line, white: the page keeps its height, and its end is still
    // six EOLs in a row, never noise.
    m_pBoundary[0] = 0;
    m_pBoundary[1] = w;
    m_nRunCount = 2;
  } else {
    const int n = count + 1 <= m_nRunCapacity ? count + 1 : m_nRunCapacity;
    memcpy(m_pBoundary, line, size_t(n) * sizeof(int));
    m_nRunCount = n;
  }
  ++m_nLine;
  m_nEnd = 1;
  return TRUE;
}

BOOL CFaxDataFilter::ReadLine() {
  if (m_nEnd >= endOfPage || m_pBoundary == NULL || m_nRunCapacity < 2) return FALSE;
  while (m_nEnd < endOfPage)
    if (TakeLine(m_decoder.DecodeLine(false))) return TRUE;
  m_nRunCount = 0;
  return FALSE;
}

BOOL CFaxDataFilter::SeekLine(int line) {
  if (line < 0) return FALSE;
  if (line - 1 == m_nLine) return m_nEnd < endOfPage;
  if (line - 1 < m_nLine) {
    Reset();
    Seek((LONG)m_dwDataStart, CFile::begin);
  }
  // Lines are skipped by their EOLs, without decoding: what lies between two EOLs is a line
  // when it holds anything but zeros, else it counts towards the end of the page.
  while (m_nLine < line - 1 && m_nEnd < endOfPage) {
    bool data = false;
    if (!m_decoder.SkipToEol(&data)) {
      m_nEnd = endOfPage;
      break;
    }
    if (data) {
      ++m_nLine;
      m_nEnd = 1;
    } else {
      ++m_nEnd;
    }
  }
  m_nState = -1;
  return m_nEnd < endOfPage && m_nLine == line - 1;
}

void CFaxDataFilter::WriteCoded() {
  if (m_encoder.Size() > 0 && m_pFile != NULL) Write(m_encoder.Data(), UINT(m_encoder.Size()));
  m_encoder.Clear();
}

int CFaxDataFilter::RecordToChanges(std::vector<int>& changes) const {
  const int w = m_nWidth, count = m_nRunCount;
  if ((int)changes.size() < count + 4) changes.resize(size_t(count) + 4);
  int* const c = changes.data();
  const int* const b = m_pBoundary;
  const int* const v = m_pValue;
  // As a rule the record is the line's changes already: runs white and black by turns from
  // white, each ending right of where it starts (the first may be empty: a line that starts
  // black). Then the run starts are the changes, and the end of a last black run.
  if (count >= 2 && b[0] == 0) {
    int other = (v[0] != 0) | (b[1] < 0);
    for (int i = 1; i + 1 < count; ++i) other |= ((v[i] != 0) ^ (i & 1)) | (b[i + 1] <= b[i]);
    if (!other) {
      int m = (count & 1) ? count - 1 : count - 2;
      memcpy(c, b + 1, size_t(m) * sizeof(int));
      while (m > 0 && c[m - 1] >= w) --m;
      c[m] = c[m + 1] = c[m + 2] = w;
      return m;
    }
  }
  int n = 0, colour = 0, end = 0;
  // Runs until one goes back; each run whose colour differs from the one before changes the
  // colour at its start. A change where the last one was cancels it (an empty run), and the
  // width ends the changes.
  int s = b[0];
  for (int i = 0; i + 1 < count; ++i) {
    const int e = b[i + 1];
    if (e < s) break;
    const int colourI = v[i] != 0;
    if (colourI != colour) {
      const int x = s < 0 ? 0 : s;
      if (x < w) {
        if (n > 0 && c[n - 1] == x)
          --n;
        else
          c[n++] = x;
      }
      colour = colourI;
    }
    end = e < 0 ? 0 : e > w ? w : e;
    s = e;
  }
  if (colour == 1 && end < w) {
    if (n > 0 && c[n - 1] == end)
      --n;
    else
      c[n++] = end;
  }
  c[n] = c[n + 1] = c[n + 2] = w;
  return n;
}

BOOL CFaxDataFilter::CodeRecord() {
  if (m_nRunCount < 2 || m_pBoundary == NULL || m_pValue == NULL) return FALSE;
  const int n = RecordToChanges(m_changes);
  m_encoder.WriteChanges(m_changes.data(), n);
  if (m_encoder.Size() >= size_t(bufferSize)) WriteCoded();
  ++m_nLine;
  return TRUE;
}

BOOL CFaxDataFilter::WriteLine() { return CodeRecord(); }

// -------------------------------------------------------------------------- CFax2DDataFilter

CFax2DDataFilter::CFax2DDataFilter() : m_nK(4) { m_nCoding = T4_CODING_2D; }

CFax2DDataFilter::~CFax2DDataFilter() {}

BOOL CFax2DDataFilter::IsFormatSupported(CFormat* pFormat, UINT) {
  return pFormat != NULL && pFormat->GetRuntimeClass() == RUNTIME_CLASS(CFax2DFormat) &&
         pFormat->GetPaletteSize() == 2;
}

BOOL CFax2DDataFilter::AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  if (!CFaxDataFilter::AttachData(pFormat, pFile, nFlags, bAutoDelete)) return FALSE;
  m_nK = 4 / m_nLineHeight;
  if (m_nK < 1) m_nK = 1;
  m_encoder.SetK(m_nK);
  return TRUE;
}

CFile* CFax2DDataFilter::Detach() {
  m_nK = 4;
  return CFaxDataFilter::Detach();
}

BOOL CFax2DDataFilter::ReadLine() {
  if (m_nEnd >= endOfPage || m_pBoundary == NULL || m_nRunCapacity < 2) return FALSE;
  if (m_nLine == -1 && m_nEnd == 0) {
    // The page's first EOL, when it has one, precedes the first tag bit.
    if (m_decoder.SkipLeadingEol() < 0) {
      m_nEnd = endOfPage;
      m_nRunCount = 0;
      return FALSE;
    }
    m_nEnd = 1;
  }
  while (m_nEnd < endOfPage) {
    const int tag = m_decoder.ReadBit();
    if (tag < 0) {
      m_nEnd = endOfPage;
      break;
    }
    if (TakeLine(m_decoder.DecodeLine(tag == 0))) return TRUE;
  }
  m_nRunCount = 0;
  return FALSE;
}

BOOL CFax2DDataFilter::SeekLine(int line) {
  if (line < 0) return FALSE;
  return CDataFilter::SeekLine(line);
}
