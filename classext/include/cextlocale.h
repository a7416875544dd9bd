// Times, dates and numbers in the user's regional settings: CLocale reads the [intl] section of
// the Windows profile and formats and parses times and dates with it; CDisplaySeconds splits a
// duration in milliseconds into whole seconds and tenths for display.
#pragma once

#include "cextver.h"
#include "cextstr.h"

class CEXT_API CLocale
{
public:
    // Every text empty and every number 0 until Initialize fills the object.
    CLocale();

    // Reads the settings from WIN.INI and the position of the AM/PM marker from the user's
    // language, then builds the time and date formats. Always 1.
    int Initialize();
    // The same from another profile file (null: WIN.INI) and another abbreviated language
    // name such as "ENU" or "JPN" (null: the user's), for settings that are not the user's.
    int Initialize(const char* profilePath, const char* languageName);

    // hour 0-23; seconds are not shown (callers pass -1).
    CAnsiString FormatTime(int hour, int minute, int seconds) const;
    // The date in the user's order and separator, the year in two digits.
    CAnsiString FormatDate(int year, int month, int day) const;

    // Each returns the number of characters taken, trailing spaces included; a part or mark
    // not found is -1. Every output pointer may be null.
    int ParseTime(const char* text, int* hour, int* minute, int* second, int* pm) const;
    int ParseDate(const char* text, int* year, int* month, int* day) const;

    CAnsiString GetTimeSeparator() const { return m_TimeSeparator; }
    CAnsiString GetDateSeparator() const { return m_DateSeparator; }
    CAnsiString GetNumSeparator() const { return m_ThousandSeparator; }
    CAnsiString GetNumDecimal() const { return m_DecimalSeparator; }
    CAnsiString GetTimeAMString() const { return m_AMString; }
    CAnsiString GetTimePMString() const { return m_PMString; }
    // 0 month-day-year, 1 day-month-year, 2 year-month-day.
    unsigned GetDateOrder() const { return m_DateOrder; }
    // 1: the AM/PM marker after the time, 2: before it.
    unsigned GetTimeAMPMOrder() const { return m_AMPMOrder; }
    int Is24HourTime() const { return m_24HourTime; }

    enum { ampmAfter = 1, ampmBefore = 2 };
    enum { orderMDY = 0, orderDMY = 1, orderYMD = 2 };

private:
    int m_24HourTime;
    int m_HourLeadingZero;
    CAnsiString m_AMString;
    CAnsiString m_PMString;
    CAnsiString m_TimeSeparator;
    unsigned m_DateOrder;
    CAnsiString m_DateSeparator;
    CAnsiString m_ShortDate;
    CAnsiString m_LongDate;
    int m_Digits;
    int m_DecimalLeadingZero;
    CAnsiString m_DecimalSeparator;
    CAnsiString m_ThousandSeparator;
    unsigned m_AMPMOrder;
    CAnsiString m_TimeFormat;
    CAnsiString m_DateFormat;
};

class CEXT_API CDisplaySeconds
{
public:
    explicit CDisplaySeconds(unsigned long milliseconds);

    unsigned GetSeconds() const { return m_Seconds; }
    unsigned GetTenthsOfSeconds() const { return m_Tenths; }

private:
    unsigned long m_Milliseconds;
    unsigned m_Seconds;
    unsigned m_Tenths;
};
