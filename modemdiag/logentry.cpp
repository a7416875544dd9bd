/*
 * Converts log records between memory and two streams, and raw traffic bytes into readable text.
 * Save writes a header and the text to the data stream, then the record's offset to the index
 * stream; ReadLogRecord goes the other way, from index entry to offset to Load. Numbers are stored
 * low byte first. Reading moves the position of both streams and Save writes at the current one,
 * so an append after a read has to seek to the end first.
 */
#include "logentry.h"

#include <time.h>

#include "report.h"

const IID IID_ILogEntry = {0x3A7F2C91, 0x5D4E, 0x4B08, {0x9E, 0x63, 0x21, 0xC8, 0xF0, 0xB4, 0xD5, 0x7A}};

namespace {

// Indexed by the byte itself, so the order is fixed: byte 13 gives CR.
const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                       "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

void PutUint32(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (BYTE)(v >> (8 * i));
}
// The top byte is widened first because shifting it as an int could run into the sign bit.
uint32_t GetUint32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

}  // namespace

LPCTSTR SourceLabel(BYTE source) {
  switch (source) {
    case 0:
      return "Vellora";
    case 1:
      return "1";
    case 2:
      return "2";
    case 3:
      return "3";
    case kSourceLineMedic:
      return "Line Med.";
    default:
      return "";
  }
}

// The length is tested before a piece is added, so the result can pass kMaxLogText a little: 499
// characters plus "<SOH>" make 504. Save cuts the excess.
CString TrafficText(const BYTE* bytes, size_t count) {
  CString text;
  char piece[8];
  for (size_t i = 0; i < count && (UINT)text.GetLength() < kMaxLogText; i++) {
    const BYTE b = bytes[i];
    if (b < 0x20) {
      wsprintfA(piece, "<%s>", kControlNames[b]);
    } else if (b < 0x7F) {
      piece[0] = (char)b;
      piece[1] = '\0';
    } else {
      wsprintfA(piece, "<%x>", b);
    }
    text += piece;
  }
  return text;
}

// The count starts at 1 for the creator, so an entry on the stack is not deleted as long as each
// Release is paired with an AddRef.
CLogEntry::CLogEntry() : m_time(0), m_source(0), m_cRef(1) {}

CLogEntry::CLogEntry(LPCTSTR lpszText, int nLength, BYTE source)
    : m_strText(lpszText, nLength), m_time((uint32_t)::time(NULL)), m_source(source), m_cRef(1) {}

CLogEntry::~CLogEntry() {}

STDMETHODIMP CLogEntry::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == NULL) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ILogEntry)) {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  *ppv = NULL;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CLogEntry::AddRef() { return (ULONG)::InterlockedIncrement(&m_cRef); }

STDMETHODIMP_(ULONG) CLogEntry::Release() {
  const LONG n = ::InterlockedDecrement(&m_cRef);
  if (n == 0) delete this;
  // Returns the local copy because the object may be gone by now.
  return (ULONG)n;
}

HRESULT CLogEntry::GetText(LPSTR buffer, UINT size) {
  strncpy(buffer, m_strText, size % 65536);
  return S_OK;
}

// The pointer leads into the object and is good only while the object lives; GetTimeValue gives a
// copy.
HRESULT CLogEntry::GetTime(const uint32_t** ppTime) {
  *ppTime = &m_time;
  return S_OK;
}

BYTE CLogEntry::GetSource() { return m_source; }

HRESULT CLogEntry::GetTimeValue(uint32_t* pTime) {
  *pTime = m_time;
  return S_OK;
}

// Failure is 1, which SUCCEEDED accepts, so callers must compare with S_OK. The members are set
// only after everything was read, so a failed load leaves the entry as it was.
HRESULT CLogEntry::Load(IStream* pData) {
  BYTE header[kLogHeaderSize];
  ULONG got = 0;
  if (FAILED(pData->Read(header, kLogHeaderSize, &got)) || got != kLogHeaderSize) return 1;
  const uint32_t length = GetUint32(header + 12);
  // A record never holds more than kMaxLogText bytes: one claiming more is damaged.
  if (length > kMaxLogText) return 1;
  char text[kMaxLogText];
  got = 0;
  if (length > 0 && (FAILED(pData->Read(text, length, &got)) || got != length)) return 1;
  m_strText = CString(text, (int)length);
  m_time = GetUint32(header);
  m_source = header[8];
  return S_OK;
}

HRESULT CLogEntry::Save(IStream* pData, IStream* pIndex) {
  ULARGE_INTEGER position;
  LARGE_INTEGER zero = {};
  // Seeking by 0 moves nothing and only asks where the record will start.
  HRESULT hr = pData->Seek(zero, STREAM_SEEK_CUR, &position);
  if (FAILED(hr)) return hr;
  const UINT length = (UINT)m_strText.GetLength() < kMaxLogText ? (UINT)m_strText.GetLength() : kMaxLogText;
  BYTE header[kLogHeaderSize] = {};
  PutUint32(header, m_time);
  header[8] = m_source;
  PutUint32(header + 12, length);
  BYTE offset[8];
  for (int i = 0; i < 8; i++) offset[i] = (BYTE)(position.QuadPart >> (8 * i));
  // The index entry comes last, so a record whose write failed gets none. A first record with 20
  // characters takes 36 bytes, so the second one's entry holds 36.
  if (FAILED(hr = WriteWhole(pData, header, kLogHeaderSize)) ||
      FAILED(hr = WriteWhole(pData, (LPCTSTR)m_strText, length)) || FAILED(hr = WriteWhole(pIndex, offset, 8)))
    return hr;
  return S_OK;
}

HRESULT ReadLogRecord(IStream* pData, IStream* pIndex, UINT index, CLogEntry& entry) {
  if (pData == NULL || pIndex == NULL) return E_NOINTERFACE;
  LARGE_INTEGER at;
  // Entries are 8 bytes each, so record 3 has its offset at byte 24.
  at.QuadPart = (LONGLONG)index * 8;
  BYTE offset[8];
  ULONG got = 0;
  if (FAILED(pIndex->Seek(at, STREAM_SEEK_SET, NULL)) || FAILED(pIndex->Read(offset, 8, &got)) || got != 8)
    return E_NOINTERFACE;
  ULONGLONG value = 0;
  for (int i = 7; i >= 0; i--) value = (value << 8) | offset[i];
  // An offset past the data (or one no signed seek can take) points at no record.
  STATSTG stat = {};
  // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed here.
  if (FAILED(pData->Stat(&stat, STATFLAG_NONAME)) || value >= stat.cbSize.QuadPart) return E_NOINTERFACE;
  at.QuadPart = (LONGLONG)value;
  if (FAILED(pData->Seek(at, STREAM_SEEK_SET, NULL))) return E_NOINTERFACE;
  return entry.Load(pData);
}
