// CTime and CTimeSpan: a point in time in seconds since 1970 (UTC) and a signed duration.
#pragma once

#include "afxstr.h"
#include <time.h>

// Keeps a moment, and the signed difference between two moments, as 64-bit counts of seconds, so
// comparison and arithmetic are plain integer operations. Subtracting one CTime from another gives
// a CTimeSpan, and adding or subtracting a CTimeSpan moves a CTime, which reads the span's count
// directly as its friend. The count carries no time zone: local time or UTC matters only when it
// is converted to or from calendar fields or text.
class CArchive;

class AFX_API CTimeSpan {
 public:
  CTimeSpan() : m_timeSpan(0) {}
  CTimeSpan(time_t time) : m_timeSpan((int64_t)time) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

  // Integer division rounds toward zero, so a negative span gives negative parts: -90000 seconds
  // is -1 day here, and GetHours then gives -25 + 24 = -1.
  LONG GetDays() const { return (LONG)(m_timeSpan / (24 * 3600)); }
  LONG GetTotalHours() const { return (LONG)(m_timeSpan / 3600); }
  // Whole hours less those already counted as days; minutes and seconds work the same way. For
  // 93784 seconds: 26 - 24 = 2 hours, 1563 - 1560 = 3 minutes, 93784 - 93780 = 4 seconds.
  int GetHours() const { return (int)(GetTotalHours() - GetDays() * 24); }
  LONG GetTotalMinutes() const { return (LONG)(m_timeSpan / 60); }
  int GetMinutes() const { return (int)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONG GetTotalSeconds() const { return (LONG)m_timeSpan; }
  int GetSeconds() const { return (int)(GetTotalSeconds() - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return (time_t)m_timeSpan; }

  CTimeSpan operator-(CTimeSpan timeSpan) const { return CTimeSpan((time_t)(m_timeSpan - timeSpan.m_timeSpan)); }
  CTimeSpan operator+(CTimeSpan timeSpan) const { return CTimeSpan((time_t)(m_timeSpan + timeSpan.m_timeSpan)); }
  const CTimeSpan& operator+=(CTimeSpan timeSpan) { m_timeSpan += timeSpan.m_timeSpan; return *this; }
  const CTimeSpan& operator-=(CTimeSpan timeSpan) { m_timeSpan -= timeSpan.m_timeSpan; return *this; }
  bool operator==(CTimeSpan t) const { return m_timeSpan == t.m_timeSpan; }
  bool operator!=(CTimeSpan t) const { return m_timeSpan != t.m_timeSpan; }
  bool operator<(CTimeSpan t) const { return m_timeSpan < t.m_timeSpan; }
  bool operator>(CTimeSpan t) const { return m_timeSpan > t.m_timeSpan; }
  bool operator<=(CTimeSpan t) const { return m_timeSpan <= t.m_timeSpan; }
  bool operator>=(CTimeSpan t) const { return m_timeSpan >= t.m_timeSpan; }

  // %D days, %H hours (0-23), %M minutes, %S seconds, %% percent.
  CString Format(LPCTSTR pFormat) const;
  CString Format(UINT nFormatID) const;

 private:
  // 64 bits wide even where time_t is narrower.
  int64_t m_timeSpan;
  friend class CTime;
};

class AFX_API CTime {
 public:
  // afxtypes.h removes the windows.h macro of this name, which would otherwise rewrite the
  // declaration.
  static CTime PASCAL GetCurrentTime();

  // A default time equals the start of 1970 UTC, so it cannot be told from a real time of 0.
  CTime() : m_time(0) {}
  CTime(time_t time) : m_time((int64_t)time) {}
  // Local time; nDST < 0 lets the run-time library decide whether daylight saving applies.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
  CTime(const SYSTEMTIME& sysTime, int nDST = -1);
  CTime(const FILETIME& fileTime, int nDST = -1);

  const CTime& operator=(time_t t) { m_time = (int64_t)t; return *this; }

  // NULL when the time cannot be represented; the result is the caller's *ptm.
  struct tm* GetGmtTm(struct tm* ptm) const;
  struct tm* GetLocalTm(struct tm* ptm) const;
  BOOL GetAsSystemTime(SYSTEMTIME& timeDest) const;

  time_t GetTime() const { return (time_t)m_time; }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  // Negative when the argument is the later time.
  CTimeSpan operator-(CTime time) const { return CTimeSpan((time_t)(m_time - time.m_time)); }
  CTime operator-(CTimeSpan timeSpan) const { return CTime((time_t)(m_time - timeSpan.m_timeSpan)); }
  // Moves by exact seconds, not calendar days: a day is 86400 seconds, so the local hour can
  // differ after crossing a daylight saving change.
  CTime operator+(CTimeSpan timeSpan) const { return CTime((time_t)(m_time + timeSpan.m_timeSpan)); }
  const CTime& operator+=(CTimeSpan timeSpan) { m_time += timeSpan.m_timeSpan; return *this; }
  const CTime& operator-=(CTimeSpan timeSpan) { m_time -= timeSpan.m_timeSpan; return *this; }
  bool operator==(CTime t) const { return m_time == t.m_time; }
  bool operator!=(CTime t) const { return m_time != t.m_time; }
  bool operator<(CTime t) const { return m_time < t.m_time; }
  bool operator>(CTime t) const { return m_time > t.m_time; }
  bool operator<=(CTime t) const { return m_time <= t.m_time; }
  bool operator>=(CTime t) const { return m_time >= t.m_time; }

  // strftime formats, in local time and in UTC.
  CString Format(LPCTSTR pFormat) const;
  CString FormatGmt(LPCTSTR pFormat) const;
  CString Format(UINT nFormatID) const;
  CString FormatGmt(UINT nFormatID) const;

 private:
  int64_t m_time;
};

// Stored as a 32-bit count of seconds, as the framework's archives have always held them.
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, CTime time);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, CTime& rtime);
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan timeSpan);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& rtimeSpan);
