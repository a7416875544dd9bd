#include "t4filter.h"

#include <stdlib.h>
#include <string.h>

#include "t4tables.h"

IMPLEMENT_DYNCREATE(CFaxDataFilter, CDataFilter)
IMPLEMENT_DYNCREATE(CFax2DDataFilter, CFaxDataFilter)

namespace {

// Built before any coder runs, so the hot loops read them without a guard.
const t4::Tables& gTables = t4::GetTables();
inline const t4::Tables& T() { return gTables; }

// The code of "0000001111", the two-dimensional coding's extension into uncompressed mode,
// as it is sent (first bit in bit 0).
constexpr uint32_t kExtension2D = 0x3C0;
// A run longer than any line: data that only repeats make-up codes.
constexpr int kMaxRun = 1 << 20;
// The longest run code (black, 13 bits): a decode step wants this many bits at hand.
constexpr int kCodeBits = t4::kBlackBits;

}  // namespace

// While a line decodes, the bit reader lives in locals (acc, nbits, p, end), which the
// compiler keeps in registers: the line record's stores could otherwise alias the members
// and force a reload after each change. The members are brought up to date before anything
// else reads them, and read back after.
#define T4F_LOAD()                        \
  do {                                    \
    acc = m_acc;                          \
    nbits = m_nBits;                      \
    p = m_pBuffer + m_nBufRead;           \
    end = m_pBuffer + m_nBufFill;         \
  } while (0)
// Bits above nbits may hold later bytes of the stream; the members never do.
#define T4F_SAVE()                                                           \
  do {                                                                       \
    m_acc = nbits >= 64 ? acc : acc & ((uint64_t(1) << nbits) - 1);          \
    m_nBits = nbits;                                                         \
    m_nBufRead = int(p - m_pBuffer);                                         \
  } while (0)
// At least `need` bits at hand, except at the end of the data: eight bytes straight from the
// buffer while it holds them (little-endian load: the stream's first bit is bit 0), else the
// buffer is refilled through the file.
#define T4F_NEED(need)                                \
  do {                                                \
    if (nbits < (need)) {                             \
      if (end - p >= 8) {                             \
        uint64_t v_;                                  \
        memcpy(&v_, p, 8);                            \
        acc |= v_ << nbits;                           \
        const int take_ = (63 - nbits) >> 3;          \
        p += take_;                                   \
        nbits += 8 * take_;                           \
      } else {                                        \
        T4F_SAVE();                                   \
        Refill();                                     \
        T4F_LOAD();                                   \
      }                                               \
    }                                                 \
  } while (0)

// ---------------------------------------------------------------------------- CFaxDataFilter

CFaxDataFilter::CFaxDataFilter()
    : m_nCoding(1), m_nEnd(0), m_nState(-1), m_acc(0), m_nBits(0), m_bEof(FALSE), m_wacc(0),
      m_nWBits(0), m_nDamaged(0) {
  m_nBufferSize = bufferSize;
}

CFaxDataFilter::~CFaxDataFilter() {}

void CFaxDataFilter::Reset() {
  CDataFilter::Reset();
  m_acc = 0;
  m_nBits = 0;
  m_bEof = FALSE;
  m_wacc = 0;
  m_nWBits = 0;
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
    BeginWrite(0);
    PutEol();
    EndWrite();
  }
  return TRUE;
}

CFile* CFaxDataFilter::Detach() {
  if (m_pFile != NULL && IsWriting()) {
    BeginWrite(0);
    for (int i = 0; i < closingEols; ++i) PutEol();
    FinishBits();
    EndWrite();
  }
  return CDataFilter::Detach();
}

void CFaxDataFilter::EndWrite() {
  FlushBits();
  CDataFilter::EndWrite();
}

void CFaxDataFilter::EndRead() {
  // Whole bytes already taken into the bit store go back to the file with the buffer's.
  const int whole = m_nBits / 8;
  m_nBits -= 8 * whole;
  m_acc = m_nBits ? (m_acc & ((uint64_t(1) << m_nBits) - 1)) : 0;
  CDataFilter::EndRead();
  if (whole > 0 && m_pFile != NULL) Seek(-whole, CFile::current);
  m_bEof = FALSE;
}

BOOL CFaxDataFilter::IsEndOfData() { return m_nEnd > 5; }

// ----- bit input

void CFaxDataFilter::Refill() {
  // Eight bytes at a time while the buffer holds them (the stream's first bit is the low bit
  // of its first byte, so a little-endian load keeps the order), then byte by byte.
  if (m_nBits <= 56 && m_nBufFill - m_nBufRead >= 8) {
    uint64_t v;
    memcpy(&v, m_pBuffer + m_nBufRead, 8);
    const int take = (64 - m_nBits) >> 3;
    m_acc |= v << m_nBits;
    m_nBits += 8 * take;
    m_nBufRead += take;
    if (m_nBits < 64) m_acc &= (uint64_t(1) << m_nBits) - 1;
    return;
  }
  while (m_nBits <= 56) {
    if (m_nBufRead >= m_nBufFill) {
      if (m_bEof || FillBuffer() <= 0) {
        m_bEof = TRUE;
        return;
      }
    }
    m_acc |= uint64_t(m_pBuffer[m_nBufRead++]) << m_nBits;
    m_nBits += 8;
  }
}

int CFaxDataFilter::ZerosToOne() {
  int zeros = 0;
  for (;;) {
    Refill();
    if (m_nBits == 0) return -1;
    if (m_acc == 0) {
      zeros += m_nBits;
      m_nBits = 0;
      continue;
    }
    const int tz = __builtin_ctzll(m_acc);
    if (tz + 1 >= 64) {
      m_acc = 0;
      m_nBits = 0;
    } else {
      Consume(tz + 1);
    }
    return zeros + tz;
  }
}

int CFaxDataFilter::ZeroRun() {
  const int zeros = ZerosToOne();
  return zeros < 0 ? zeroEnd : zeros >= 11 ? zeroEol : zeroInvalid;
}

BOOL CFaxDataFilter::SkipToEol(BOOL* pData) {
  *pData = FALSE;
  for (;;) {
    const int zeros = ZerosToOne();
    if (zeros < 0) return FALSE;
    if (zeros >= 11) return TRUE;
    *pData = TRUE;
  }
}

CFaxDataFilter::Result CFaxDataFilter::Damaged(int j) {
  ++m_nDamaged;
  BOOL data;
  if (!SkipToEol(&data)) return resEnd;
  m_nState = -1;
  // A damaged line stays a line: the page keeps its height, and its end is still six EOLs
  // in a row, never noise.
  if (j <= 1 && m_nRunCapacity >= 2) {
    m_pBoundary[1] = m_nWidth;
    j = 2;
  }
  m_nRunCount = j;
  return resLine;
}

CFaxDataFilter::Result CFaxDataFilter::EndOfData(int j, BOOL complete) {
  // Coders that close no page with EOLs end its data with the last line: a line that
  // reached the width is whole.
  if (!complete || j <= 1) return resEnd;
  m_nRunCount = j;
  m_nState = -1;
  return resLine;
}

// While a line is coded, the bit writer lives in locals too (wacc, wbits, q, qend): the
// buffer's byte stores could otherwise alias every member.
#define T4F_WLOAD()                                            \
  do {                                                         \
    wacc = m_wacc;                                             \
    wbits = m_nWBits;                                          \
    q = m_pBuffer == NULL ? NULL : m_pBuffer + m_nBufFill;     \
    qend = m_pBuffer == NULL ? NULL : m_pBuffer + m_nBufferSize; \
  } while (0)
#define T4F_WSAVE()                                            \
  do {                                                         \
    m_wacc = wacc;                                             \
    m_nWBits = wbits;                                          \
    if (m_pBuffer != NULL) m_nBufFill = int(q - m_pBuffer);    \
  } while (0)
// Adds a code; four whole bytes go straight into the buffer when it has room for them, else
// through the buffered byte output (which writes a full buffer to the file).
#define T4F_PUT(BITS, LEN)                                     \
  do {                                                         \
    wacc |= uint64_t(BITS) << wbits;                           \
    wbits += (LEN);                                            \
    if (wbits >= 32) {                                         \
      if (qend - q >= 4) {                                     \
        const uint32_t out_ = uint32_t(wacc);                  \
        memcpy(q, &out_, 4);                                   \
        q += 4;                                                \
        wacc >>= 32;                                           \
        wbits -= 32;                                           \
      } else {                                                 \
        T4F_WSAVE();                                           \
        FlushBits();                                           \
        T4F_WLOAD();                                           \
      }                                                        \
    }                                                          \
  } while (0)
// The code of a run: runs longer than a line of the common widths take the longest make-up
// code as often as needed, as T.4 codes them.
#define T4F_RUNCODE(COLOUR, RUN)                               \
  do {                                                         \
    int run_ = (RUN);                                          \
    while (run_ > t4::kMaxTableRun) {                          \
      T4F_PUT(t.makeUp2560.bits, t.makeUp2560.len);            \
      run_ -= 2560;                                            \
    }                                                          \
    const t4::Code& code_ = t.runCode[COLOUR][run_];           \
    T4F_PUT(code_.bits, code_.len);                            \
  } while (0)

// One run of DecodeMH in the colour of TABLE: its make-up codes, then its terminating code
// stores the change and the other colour's run follows. Anything else goes to the rest of
// the decode with the run's colour.
#define T4F_RUN(TABLE, BITS, COLOUR, SELF, OTHER)                 \
  do {                                                            \
    T4F_NEED(kCodeBits);                                          \
    const t4::Entry e_ = TABLE[acc & ((1u << (BITS)) - 1)];       \
    if (e_.kind == t4::kEntryTerminating && e_.len <= nbits) {    \
      acc >>= e_.len;                                             \
      nbits -= e_.len;                                            \
      code = TRUE;                                                \
      pos += run + e_.value;                                      \
      run = 0;                                                    \
      if (pos > w) {                                              \
        pos = w;                                                  \
        bad = TRUE;                                               \
      }                                                           \
      if (j < cap) boundary[j++] = pos;                           \
      goto OTHER;                                                 \
    }                                                             \
    if (e_.kind == t4::kEntryMakeUp && e_.len <= nbits) {         \
      acc >>= e_.len;                                             \
      nbits -= e_.len;                                            \
      code = TRUE;                                                \
      run += e_.value;                                            \
      if (run > kMaxRun) {                                        \
        T4F_SAVE();                                               \
        return Damaged(j);                                        \
      }                                                           \
      goto SELF;                                                  \
    }                                                             \
    colour = COLOUR;                                              \
    goto rest;                                                    \
  } while (0)

CFaxDataFilter::Result CFaxDataFilter::DecodeMH() {
  const t4::Tables& t = T();
  const t4::Entry* const white = t.white;
  const t4::Entry* const black = t.black;
  int* const boundary = m_pBoundary;
  const int cap = m_nRunCapacity, w = m_nWidth;
  boundary[0] = 0;
  int j = 1, colour = 0, pos = 0, run = 0;
  BOOL code = FALSE, bad = FALSE;
  uint64_t acc;
  int nbits;
  const BYTE* p;
  const BYTE* end;
  T4F_LOAD();
whiteRun:
  T4F_RUN(white, t4::kWhiteBits, 0, whiteRun, blackRun);
blackRun:
  T4F_RUN(black, t4::kBlackBits, 1, blackRun, whiteRun);
rest:
  // EOL, fill, an invalid code or the end of the data.
  T4F_SAVE();
  const t4::Entry e = colour ? black[m_acc & ((1u << t4::kBlackBits) - 1)]
                             : white[m_acc & ((1u << t4::kWhiteBits) - 1)];
  if (e.kind == t4::kEntryZeros) {
    const int z = ZeroRun();
    if (z == zeroEnd) return EndOfData(j, code && pos >= w);
    if (z == zeroInvalid) return Damaged(j);
    m_nState = -1;
    if (!code) {
      m_nRunCount = 1;
      return resEmpty;
    }
    if (bad || j <= 1) ++m_nDamaged;
    if (j <= 1) {
      boundary[1] = w;
      j = 2;
    }
    m_nRunCount = j;
    return resLine;
  }
  if (e.len > m_nBits) return EndOfData(j, code && pos >= w);  // the data ends inside a code
  return Damaged(j);
}

BOOL CFaxDataFilter::ReadLine() {
  if (m_nEnd >= endOfPage || m_pBoundary == NULL || m_nRunCapacity < 2) return FALSE;
  while (m_nEnd < endOfPage) {
    m_nState = -1;
    const Result r = DecodeMH();
    if (r == resEnd) break;
    if (r == resLine) {
      ++m_nLine;
      m_nEnd = 1;
      return TRUE;
    }
    ++m_nEnd;
  }
  m_nEnd = endOfPage;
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
    BOOL data;
    if (!SkipToEol(&data)) {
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

// ----- bit output

void CFaxDataFilter::PutBits(uint32_t bits, int n) {
  m_wacc |= uint64_t(bits) << m_nWBits;
  m_nWBits += n;
  if (m_nWBits < 32) return;
  // Four whole bytes at a time straight into the buffer when it has room.
  if (m_pBuffer != NULL && m_nBufFill + 4 <= m_nBufferSize) {
    const uint32_t out = uint32_t(m_wacc);
    memcpy(m_pBuffer + m_nBufFill, &out, 4);
    m_nBufFill += 4;
    m_wacc >>= 32;
    m_nWBits -= 32;
    return;
  }
  while (m_nWBits >= 8) {
    PutByte(BYTE(m_wacc));
    m_wacc >>= 8;
    m_nWBits -= 8;
  }
}

void CFaxDataFilter::PutEol() {
  const int f = (-m_nWBits) & 7;
  PutBits(uint32_t(1) << (f + 15), f + 16);
}

void CFaxDataFilter::FlushBits() {
  while (m_nWBits >= 8) {
    PutByte(BYTE(m_wacc));
    m_wacc >>= 8;
    m_nWBits -= 8;
  }
}

void CFaxDataFilter::FinishBits() {
  FlushBits();
  if (m_nWBits > 0) PutByte(BYTE(m_wacc));
  m_wacc = 0;
  m_nWBits = 0;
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

void CFaxDataFilter::CodeMH(const std::vector<int>& changes, int n) {
  const t4::Tables& t = T();
  const int* const c = changes.data();
  uint64_t wacc;
  int wbits;
  BYTE* q;
  BYTE* qend;
  T4F_WLOAD();
  int prev = 0, k = 0;
  // White and black runs by turns.
  for (; k + 1 < n; k += 2) {
    T4F_RUNCODE(0, c[k] - prev);
    T4F_RUNCODE(1, c[k + 1] - c[k]);
    prev = c[k + 1];
  }
  int colour = 0;
  if (k < n) {
    T4F_RUNCODE(0, c[k] - prev);
    prev = c[k];
    colour = 1;
  }
  T4F_RUNCODE(colour, m_nWidth - prev);
  T4F_WSAVE();
}

BOOL CFaxDataFilter::WriteLine() {
  if (m_nRunCount < 2 || m_pBoundary == NULL || m_pValue == NULL) return FALSE;
  const int n = RecordToChanges(m_changes);
  CodeMH(m_changes, n);
  PutEol();
  ++m_nLine;
  return TRUE;
}

// -------------------------------------------------------------------------- CFax2DDataFilter

namespace {

// The index k of b1 on the reference line (its changes, then at least three at the width)
// for a0 and the colour of a0, as T.4 finds it: b1 is the first change right of a0 to the
// opposite colour (a0 starts before the first pel); b2 follows it.
inline void FindB(const int* r, int a0, int colour, int& k) {
  // a0 never moves left, and k only ever passed one change right of the last a0 (to find
  // b1's colour): one step back is enough. The reference ends with changes at the width,
  // and a0 is left of the width, so the scan stops there at the latest.
  if (k > 0) --k;
  while (r[k] <= a0) ++k;
  if ((k & 1) != colour) ++k;
}

}  // namespace

CFax2DDataFilter::CFax2DDataFilter() : m_nK(4), m_nRef(0), m_bHaveRef(FALSE), m_bRunsMoveRight(FALSE) { m_nCoding = 2; }

CFax2DDataFilter::~CFax2DDataFilter() {}

void CFax2DDataFilter::Reset() {
  CFaxDataFilter::Reset();
  m_nRef = 0;
  m_bHaveRef = FALSE;
  m_ref.assign(kRefEnd, m_nWidth);
}

BOOL CFax2DDataFilter::IsFormatSupported(CFormat* pFormat, UINT) {
  return pFormat != NULL && pFormat->GetRuntimeClass() == RUNTIME_CLASS(CFax2DFormat) &&
         pFormat->GetPaletteSize() == 2;
}

BOOL CFax2DDataFilter::AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  if (!CFaxDataFilter::AttachData(pFormat, pFile, nFlags, bAutoDelete)) return FALSE;
  m_nK = 4 / m_nLineHeight;
  if (m_nK < 1) m_nK = 1;
  m_ref.assign(kRefEnd, m_nWidth);
  return TRUE;
}

CFile* CFax2DDataFilter::Detach() {
  m_ref.clear();
  m_nRef = 0;
  m_bHaveRef = FALSE;
  m_nK = 4;
  return CFaxDataFilter::Detach();
}

void CFax2DDataFilter::TakeReference(BOOL bMovesRight) {
  // The line's changes as they were decoded: its runs alternate white and black from white,
  // whatever the line record's values hold by now. The width ends them.
  const int w = m_nWidth;
  const int* const b = m_pBoundary + 1;
  int n = m_nRunCount - 1;
  while (n > 0 && b[n - 1] >= w) --n;
  if ((int)m_ref.size() < n + kRefEnd) m_ref.resize(size_t(n) + kRefEnd);
  int* const c = m_ref.data();
  // Decoded changes never move left; when they move right at every step (as a rule), the
  // line is its own reference.
  if (!bMovesRight) {
    int same = 0;
    for (int i = 0; i + 1 < n; ++i) same |= b[i] >= b[i + 1];
    bMovesRight = !same;
  }
  int m = 0;
  if (bMovesRight) {
    if (n > 0) memcpy(c, b, size_t(n) * sizeof(int));
    m = n;
  } else {
    // Empty runs: the two changes around each cancel.
    for (int i = 0; i < n; ++i) {
      if (m > 0 && c[m - 1] >= b[i])
        --m;
      else
        c[m++] = b[i];
    }
  }
  for (int i = 0; i < kRefEnd; ++i) c[m + i] = w;
  m_nRef = m;
  m_bHaveRef = TRUE;
}

BOOL CFax2DDataFilter::WriteLine() {
  if (m_nRunCount < 2 || m_pBoundary == NULL || m_pValue == NULL) return FALSE;
  const int n = RecordToChanges(m_changes);
  const t4::Tables& t = T();
  if ((m_nLine + 1) % m_nK == 0 || !m_bHaveRef) {
    PutBits(1, 1);
    CodeMH(m_changes, n);
  } else {
    PutBits(0, 1);
    const int* c = m_changes.data();
    const int* r = m_ref.data();
    const int w = m_nWidth;
    uint64_t wacc;
    int wbits;
    BYTE* q;
    BYTE* qend;
    T4F_WLOAD();
    int a0 = -1, colour = 0, j = 0, k = 0;
    for (;;) {
      FindB(r, a0, colour, k);
      const int b1 = r[k], b2 = r[k + 1];
      const int a1 = c[j];
      if (b2 < a1) {
        T4F_PUT(t.modeCode[t4::kModePass].bits, t.modeCode[t4::kModePass].len);
        a0 = b2;
      } else if (abs(a1 - b1) <= 3) {
        const int d = a1 - b1;
        const int m = d == 0 ? t4::kModeV0 : d > 0 ? t4::kModeVR1 + d - 1 : t4::kModeVL1 - d - 1;
        T4F_PUT(t.modeCode[m].bits, t.modeCode[m].len);
        a0 = a1;
        colour ^= 1;
        ++j;
      } else {
        const int a2 = c[j + 1];
        T4F_PUT(t.modeCode[t4::kModeHorizontal].bits, t.modeCode[t4::kModeHorizontal].len);
        T4F_RUNCODE(colour, a1 - (a0 < 0 ? 0 : a0));
        T4F_RUNCODE(colour ^ 1, a2 - a1);
        a0 = a2;
        j += 2;
      }
      if (a0 >= w) break;
    }
    T4F_WSAVE();
  }
  PutEol();
  m_ref.swap(m_changes);
  m_nRef = n;
  m_bHaveRef = TRUE;
  ++m_nLine;
  return TRUE;
}

CFaxDataFilter::Result CFax2DDataFilter::DecodeMR() {
  // a1 - b1 of the vertical modes, by mode.
  static const int kOffset[t4::kModeCount] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
  const t4::Tables& t = T();
  const int* r = m_ref.data();
  const int w = m_nWidth, cap = m_nRunCapacity;
  int* const boundary = m_pBoundary;
  boundary[0] = 0;
  int j = 1, a0 = -1, colour = 0, k = 0;
  BOOL code = FALSE, empty = FALSE;
  m_bRunsMoveRight = FALSE;
  uint64_t acc;
  int nbits;
  const BYTE* p;
  const BYTE* end;
  T4F_LOAD();
  // One run of a horizontal mode code: runOk with its length, else how it ended (the
  // members up to date then).
  auto decodeRun = [&](int c, int* pRun) __attribute__((always_inline)) -> int {
    const t4::Entry* const table = c ? t.black : t.white;
    const uint32_t mask = c ? (1u << t4::kBlackBits) - 1 : (1u << t4::kWhiteBits) - 1;
    int total = 0;
    for (;;) {
      T4F_NEED(kCodeBits);
      const t4::Entry e = table[acc & mask];
      if (e.len > nbits || e.kind > t4::kEntryMakeUp) {
        T4F_SAVE();
        if (e.kind == t4::kEntryZeros) {
          const int z = ZeroRun();
          return z == zeroEol ? runEol : z == zeroEnd ? runEnd : runInvalid;
        }
        return e.len > nbits ? runEnd : runInvalid;
      }
      acc >>= e.len;
      nbits -= e.len;
      total += e.value;
      if (e.kind == t4::kEntryTerminating) {
        *pRun = total;
        return runOk;
      }
      if (total > kMaxRun) {
        T4F_SAVE();
        return runInvalid;
      }
    }
  };
  for (;;) {
    T4F_NEED(kCodeBits);
    const t4::Entry e = t.mode[acc & ((1u << t4::kModeBits) - 1)];
    if (e.kind == t4::kEntryMode && e.len <= nbits && a0 < w) {
      acc >>= e.len;
      nbits -= e.len;
      code = TRUE;
      // k is b1's index for a0 and its colour: each mode moves it on as T.4 finds b1 anew.
      const int b1 = r[k];
      if (e.value >= t4::kModeV0) {
        const int d = kOffset[e.value];
        const int a1 = b1 + d;
        // Changes move right (a0 + 1 ... the width).
        if (unsigned(a1 - a0 - 1) >= unsigned(w - a0)) {
          T4F_SAVE();
          return Damaged(j);
        }
        if (j < cap) boundary[j++] = a1;
        a0 = a1;
        colour ^= 1;
        // b1 of the other colour: the next change (V0); for VL the change before b1 when it
        // lies right of a1; for VR the first of the other colour right of a1.
        if (d < 0 && k > 0 && r[k - 1] > a1) {
          --k;
        } else {
          ++k;
          if (d > 0 && a1 < w)
            while (r[k] <= a1) k += 2;
        }
      } else if (e.value == t4::kModePass) {
        a0 = r[k + 1];
        k += 2;
      } else {
        const int start = a0 < 0 ? 0 : a0;
        int r1 = 0, r2 = 0;
        int res = decodeRun(colour, &r1);
        if (res == runOk) res = decodeRun(colour ^ 1, &r2);
        if (res == runEnd) return EndOfData(j, FALSE);
        if (res != runOk) return Damaged(j);
        const int a1 = start + r1, a2 = a1 + r2;
        if (a2 > w) {
          T4F_SAVE();
          return Damaged(j);
        }
        if (j < cap) boundary[j++] = a1;
        if (j < cap) boundary[j++] = a2;
        // An empty run: its two changes cancel in the reference.
        if (r2 == 0 || (j > 3 && a1 == boundary[j - 3])) empty = TRUE;
        a0 = a2;
        if (a0 < w) FindB(r, a0, colour, k);
      }
      continue;
    }
    T4F_SAVE();
    if (m_nBits == 0) return EndOfData(j, a0 >= w);
    if (e.kind == t4::kEntryZeros) {
      const int z = ZeroRun();
      if (z == zeroEnd) return EndOfData(j, a0 >= w);
      if (z == zeroInvalid) return Damaged(j);
      m_nState = -1;
      if (!code) {
        m_nRunCount = 1;
        return resEmpty;
      }
      if (j <= 1) return Damaged(j);
      m_nRunCount = j;
      m_bRunsMoveRight = !empty;
      return resLine;
    }
    if (e.kind == t4::kEntryExtension) {
      if (m_nBits >= 10 && (m_acc & 0x3FF) == kExtension2D) {
        Consume(10);  // uncompressed mode is not supported; its switch is passed over
        code = TRUE;
        T4F_LOAD();
        continue;
      }
      return Damaged(j);
    }
    if (e.len > m_nBits) return EndOfData(j, a0 >= w);
    // An invalid code, or codes after a complete line: damage, not more of the line.
    return Damaged(j);
  }
}

BOOL CFax2DDataFilter::ReadLine() {
  if (m_nEnd >= endOfPage || m_pBoundary == NULL || m_nRunCapacity < 2) return FALSE;
  if (m_nLine == -1 && m_nEnd == 0) {
    // The page's first EOL, when it has one, precedes the first tag bit.
    Refill();
    if (m_nBits >= 12 && (m_acc & 0x7FF) == 0) {
      if (ZeroRun() != zeroEol) {
        m_nEnd = endOfPage;
        return FALSE;
      }
    }
    m_nEnd = 1;
  }
  while (m_nEnd < endOfPage) {
    Refill();
    if (m_nBits == 0) break;
    const int tag = int(m_acc & 1);
    Consume(1);
    m_nState = -1;
    const Result r = tag ? DecodeMH() : DecodeMR();
    if (r == resEnd) break;
    if (r == resLine) {
      ++m_nLine;
      m_nEnd = 1;
      TakeReference(!tag && m_bRunsMoveRight);
      return TRUE;
    }
    ++m_nEnd;
  }
  m_nEnd = endOfPage;
  m_nRunCount = 0;
  return FALSE;
}

BOOL CFax2DDataFilter::SeekLine(int line) {
  if (line < 0) return FALSE;
  return CDataFilter::SeekLine(line);
}
