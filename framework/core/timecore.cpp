// CTime and CTimeSpan.
#include "afx.h"

#include <string.h>

namespace {

// Fills the caller's struct through the reentrant library call, whose argument order differs
// between the platforms. False means the time could not be converted.
bool ToLocal(int64_t t, struct tm* ptm) {
  time_t tt = (time_t)t;
#if AFX_WINDOWS_TREE
  return localtime_s(ptm, &tt) == 0;
#else
  return localtime_r(&tt, ptm) != NULL;
#endif
}

bool ToGmt(int64_t t, struct tm* ptm) {
  time_t tt = (time_t)t;
#if AFX_WINDOWS_TREE
  return gmtime_s(ptm, &tt) == 0;
#else
  return gmtime_r(&tt, ptm) != NULL;
#endif
}

// Local calendar fields to seconds since 1970. mktime wants months from 0 and years from 1900, so
// 2024-02 goes in as 124 and 1; it also carries over fields that are out of range. A negative nDST
// lets the library decide whether daylight time applies. Failure gives -1.
int64_t FromLocal(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm atm;
  memset(&atm, 0, sizeof(atm));
  atm.tm_sec = nSec;
  atm.tm_min = nMin;
  atm.tm_hour = nHour;
  atm.tm_mday = nDay;
  atm.tm_mon = nMonth - 1;
  atm.tm_year = nYear - 1900;
  atm.tm_isdst = nDST;
  time_t t = mktime(&atm);
  return t == (time_t)-1 ? -1 : (int64_t)t;
}

// strftime returns 0 when the text does not fit, so the buffer grows fourfold from 128 up to 32768
// characters. A format that never yields text ends as an empty string.
CString FormatTm(LPCTSTR pFormat, const struct tm* ptm) {
  if (pFormat == NULL || *pFormat == '\0' || ptm == NULL) return CString();
  CString out;
  for (size_t size = 128; size <= 65536; size *= 4) {
    LPTSTR buf = out.GetBuffer((int)size);
    size_t n = strftime(buf, size, pFormat, ptm);
    if (n != 0 || size >= 65536) {
      out.ReleaseBuffer((int)n);
      return out;
    }
    out.ReleaseBuffer(0);
  }
  return out;
}

}  // namespace

// Each part is widened before multiplying, so large day counts do not overflow an int. For 1 day
// 10:15:00 this gives 34 hours, 2055 minutes, 123300 seconds.
CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan((int64_t)nSecs + 60 * ((int64_t)nMins + 60 * ((int64_t)nHours + 24 * (int64_t)lDays))) {}

CString CTimeSpan::Format(LPCTSTR pFormat) const {
  CString out;
  if (pFormat == NULL) return out;
  for (LPCTSTR p = pFormat; *p; ++p) {
    // A percent sign at the very end is copied as it is; the check also keeps the ++p below from
    // stepping onto the terminator.
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    CString piece;
    switch (*++p) {
      case '%': piece = "%"; break;
      case 'D': piece.Format("%ld", (long)GetDays()); break;
      case 'H': piece.Format("%02d", GetHours()); break;
      case 'M': piece.Format("%02d", GetMinutes()); break;
      case 'S': piece.Format("%02d", GetSeconds()); break;
      // An unknown letter stays in the output together with its percent sign.
      default: piece = CString('%') + *p; break;
    }
    out += piece;
  }
  return out;
}

CString CTimeSpan::Format(UINT nFormatID) const {
  CString strFormat;
  strFormat.LoadString(nFormatID);
  return Format(strFormat);
}

CTime PASCAL CTime::GetCurrentTime() { return CTime(::time(NULL)); }

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : m_time(FromLocal(nYear, nMonth, nDay, nHour, nMin, nSec, nDST)) {}

CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : m_time(FromLocal((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11,
                       (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST)) {}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : m_time(FromLocal(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)) {}

// The value is already UTC, so nDST has no effect; fractions of a second are dropped.
CTime::CTime(const FILETIME& ft, int nDST) {
  // 100-ns intervals since 1601 (UTC; the framework's files hold UTC file times).
  (void)nDST;
  uint64_t v = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  m_time = (int64_t)(v / 10000000u) - 11644473600LL;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  if (ptm == NULL || !ToGmt(m_time, ptm)) return NULL;
  return ptm;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  if (ptm == NULL || !ToLocal(m_time, ptm)) return NULL;
  return ptm;
}

// st is left untouched on failure. Both structures count weekdays from 0 for Sunday, so only year
// and month need shifting.
BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!ToLocal(m_time, &t)) return FALSE;
  st.wYear = (WORD)(t.tm_year + 1900);
  st.wMonth = (WORD)(t.tm_mon + 1);
  st.wDayOfWeek = (WORD)t.tm_wday;
  st.wDay = (WORD)t.tm_mday;
  st.wHour = (WORD)t.tm_hour;
  st.wMinute = (WORD)t.tm_min;
  st.wSecond = (WORD)t.tm_sec;
  st.wMilliseconds = 0;
  return TRUE;
}

// Each getter converts the stored time afresh and gives 0 if that fails.
#define CTIME_FIELD(name, expr)               \
  int CTime::name() const {                   \
    struct tm t;                              \
    return ToLocal(m_time, &t) ? (expr) : 0;  \
  }
CTIME_FIELD(GetYear, t.tm_year + 1900)
CTIME_FIELD(GetMonth, t.tm_mon + 1)
CTIME_FIELD(GetDay, t.tm_mday)
CTIME_FIELD(GetHour, t.tm_hour)
CTIME_FIELD(GetMinute, t.tm_min)
CTIME_FIELD(GetSecond, t.tm_sec)
CTIME_FIELD(GetDayOfWeek, t.tm_wday + 1)
#undef CTIME_FIELD

CString CTime::Format(LPCTSTR pFormat) const {
  struct tm t;
  return ToLocal(m_time, &t) ? FormatTm(pFormat, &t) : CString();
}

CString CTime::FormatGmt(LPCTSTR pFormat) const {
  struct tm t;
  return ToGmt(m_time, &t) ? FormatTm(pFormat, &t) : CString();
}

CString CTime::Format(UINT nFormatID) const {
  CString strFormat;
  strFormat.LoadString(nFormatID);
  return Format(strFormat);
}

CString CTime::FormatGmt(UINT nFormatID) const {
  CString strFormat;
  strFormat.LoadString(nFormatID);
  return FormatGmt(strFormat);
}

// Only the low 32 bits are stored. Loading widens them without sign, so with a 64-bit time_t the
// range runs from 1970 into 2106.
CArchive& AFXAPI operator<<(CArchive& ar, CTime time) { return ar << (DWORD)(uint32_t)time.GetTime(); }

CArchive& AFXAPI operator>>(CArchive& ar, CTime& rtime) {
  DWORD dw;
  ar >> dw;
  rtime = CTime((time_t)dw);
  return ar;
}

// Spans travel as signed values, so -1 second survives the round trip.
CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan timeSpan) { return ar << (LONG)timeSpan.GetTimeSpan(); }

CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& rtimeSpan) {
  LONG l;
  ar >> l;
  rtimeSpan = CTimeSpan((time_t)l);
  return ar;
}
