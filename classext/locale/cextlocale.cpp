// The regional settings of times, dates and numbers, and the formatting and parsing of times
// and dates with them.
#include "cextlocale.h"

#include <windows.h>

#include <string.h>

namespace {

const char kSection[] = "intl";
// Settings are read with a buffer of this many characters; a longer value is cut.
const int kSettingChars = 256;
// Digit runs are read up to this value; more digits are taken but no longer counted, so a
// long run gives a large number instead of overflowing.
const int kNumberLimit = 1000000;

class CProfileReader
{
public:
    explicit CProfileReader(const char* path) : m_Path(path) {}

    CAnsiString String(const char* key, const char* fallback) const
    {
        char buffer[kSettingChars];
        buffer[0] = '\0';
        if (m_Path)
            ::GetPrivateProfileStringA(kSection, key, fallback, buffer, kSettingChars, m_Path);
        else
            ::GetProfileStringA(kSection, key, fallback, buffer, kSettingChars);
        buffer[kSettingChars - 1] = '\0';
        return CAnsiString(buffer);
    }

    UINT Number(const char* key, int fallback) const
    {
        return m_Path ? ::GetPrivateProfileIntA(kSection, key, fallback, m_Path)
                      : ::GetProfileIntA(kSection, key, fallback);
    }

private:
    const char* m_Path;
};

// Compares the first count letters (all of both texts when count is -1) without regard to
// ASCII case: language names are ASCII, and the user's own case rules (a Turkish dotless i)
// must not decide the match.
bool SameLetters(const char* a, const char* b, int count)
{
    for (int i = 0; count < 0 || i < count; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (char)(y - 'A' + 'a');
        if (x != y)
            return false;
        if (!x)
            return true;
    }
    return true;
}

// The position of the AM/PM marker for an abbreviated language name: the designator comes
// first for Japanese and Chinese, after the time for every other language or no match.
unsigned AMPMOrderForLanguage(const char* name)
{
    static const char* const kLanguages[] = {
        "en", "da", "nl", "fi", "fr", "de", "it", "jp", "kr", "kor",
        "es", "no", "pt", "chs", "cht", "th", "sv",
    };
    const char* match = nullptr;
    for (const char* language : kLanguages)
        if (SameLetters(language, name, -1)) {
            match = language;
            break;
        }
    if (!match && strlen(name) >= 2)
        for (const char* language : kLanguages)
            if (SameLetters(language, name, 2)) {
                match = language;
                break;
            }
    if (match && (strcmp(match, "jp") == 0 || strcmp(match, "chs") == 0 ||
                  strcmp(match, "cht") == 0))
        return CLocale::ampmBefore;
    return CLocale::ampmAfter;
}

// A setting put into a format text as it stands: a '%' in it must not start a conversion.
CAnsiString Literal(const CAnsiString& text)
{
    CAnsiString result(text);
    result.Replace("%", "%%");
    return result;
}

const char* SkipSpaces(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

// The number the digits at p make, or -1 when p holds no digit; p moves past the digits.
int ReadNumber(const char*& p)
{
    if (*p < '0' || *p > '9')
        return -1;
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < kNumberLimit)
            value = value * 10 + (*p - '0');
    return value;
}

// Whether p begins with the whole of text; an empty text never matches.
bool Follows(const char* p, const CAnsiString& text)
{
    int length = text.GetLength();
    return length > 0 && strncmp(p, text, length) == 0;
}

CAnsiString Trimmed(const CAnsiString& text)
{
    CAnsiString result(text);
    result.TrimSpaces();
    return result;
}

// Reads hour, minute and second ("h", "h:m" or "h:m:s" with the given separator).
const char* ReadClock(const char* p, const CAnsiString& separator, int& hour, int& minute,
                      int& second)
{
    hour = ReadNumber(p);
    if (Follows(p, separator)) {
        p += separator.GetLength();
        minute = ReadNumber(p);
        if (Follows(p, separator)) {
            p += separator.GetLength();
            second = ReadNumber(p);
        }
    }
    return p;
}

} // namespace

CLocale::CLocale()
    : m_24HourTime(0), m_HourLeadingZero(0), m_DateOrder(0), m_Digits(0),
      m_DecimalLeadingZero(0), m_AMPMOrder(0)
{
}

int CLocale::Initialize()
{
    return Initialize(nullptr, nullptr);
}

int CLocale::Initialize(const char* profilePath, const char* languageName)
{
    CProfileReader profile(profilePath);
    m_24HourTime = (int)profile.Number("iTime", 0);
    m_HourLeadingZero = (int)profile.Number("iTLZero", 0);
    m_AMString = profile.String("s1159", "AM");
    m_PMString = profile.String("s2359", "PM");
    m_TimeSeparator = profile.String("sTime", ":");
    m_DateOrder = profile.Number("iDate", 0);
    m_DateSeparator = profile.String("sDate", "/");
    m_ShortDate = profile.String("sShortDate", "m/d/yy");
    m_ShortDate.MakeLower();
    m_LongDate = profile.String("sLongDate", "dddd, mmmm d, yyyy");
    m_LongDate.MakeLower();
    m_Digits = (int)profile.Number("iDigits", 2);
    m_DecimalLeadingZero = (int)profile.Number("iLzero", 1);
    m_DecimalSeparator = profile.String("sDecimal", ".");
    m_ThousandSeparator = profile.String("sThousand", ",");

    char language[16] = "";
    if (languageName)
        lstrcpynA(language, languageName, sizeof(language));
    else if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, language,
                               sizeof(language)))
        language[0] = '\0';
    m_AMPMOrder = AMPMOrderForLanguage(language);

    m_TimeFormat = m_HourLeadingZero ? "%02d" : "%d";
    m_TimeFormat += Literal(m_TimeSeparator);
    m_TimeFormat += "%02d";
    if (!m_24HourTime) {
        if (m_AMPMOrder == ampmBefore)
            m_TimeFormat = CAnsiString("%s ") + m_TimeFormat;
        else
            m_TimeFormat += " %s";
    }

    CAnsiString month = m_ShortDate.Find("mm") >= 0 ? "%02d" : "%d";
    CAnsiString day = m_ShortDate.Find("dd") >= 0 ? "%02d" : "%d";
    CAnsiString separator = Literal(m_DateSeparator);
    if (m_DateOrder == orderDMY)
        m_DateFormat = day + separator + month;
    else
        m_DateFormat = month + separator + day;
    if (m_DateOrder == orderYMD)
        m_DateFormat = CAnsiString("%02d") + separator + m_DateFormat;
    else
        m_DateFormat += separator + "%02d";
    return 1;
}

CAnsiString CLocale::FormatTime(int hour, int minute, int /*seconds*/) const
{
    CAnsiString text;
    if (m_24HourTime) {
        text.Format(m_TimeFormat, hour, minute);
        return text;
    }
    int shown = hour >= 13 ? hour - 12 : (hour == 0 ? 12 : hour);
    const char* designator = hour < 12 ? (const char*)m_AMString : (const char*)m_PMString;
    if (m_AMPMOrder == ampmBefore)
        text.Format(m_TimeFormat, designator, shown, minute);
    else
        text.Format(m_TimeFormat, shown, minute, designator);
    return text;
}

CAnsiString CLocale::FormatDate(int year, int month, int day) const
{
    // Two digits whatever the century; a year before 0 still gives 0-99.
    int shortYear = (year % 100 + 100) % 100;
    CAnsiString text;
    if (m_DateOrder == orderDMY)
        text.Format(m_DateFormat, day, month, shortYear);
    else if (m_DateOrder == orderYMD)
        text.Format(m_DateFormat, shortYear, month, day);
    else
        text.Format(m_DateFormat, month, day, shortYear);
    return text;
}

int CLocale::ParseTime(const char* text, int* hourOut, int* minuteOut, int* secondOut,
                       int* pmOut) const
{
    int hour = -1, minute = -1, second = -1, pm = -1;
    if (!text)
        text = "";
    const char* p = SkipSpaces(text);
    const CAnsiString amText = Trimmed(m_AMString), pmText = Trimmed(m_PMString);
    bool isPM = false, isAM = false;

    if (m_AMPMOrder == ampmBefore) {
        if (Follows(p, pmText)) {
            isPM = true;
            p += pmText.GetLength();
        } else if (Follows(p, amText)) {
            isAM = true;
            p += amText.GetLength();
        }
        p = SkipSpaces(p);
        p = ReadClock(p, m_TimeSeparator, hour, minute, second);
    } else {
        p = ReadClock(p, m_TimeSeparator, hour, minute, second);
        p = SkipSpaces(p);
        const char* end = strchr(p, ' ');
        int length = end ? (int)(end - p) : (int)strlen(p);
        if (length > 0) {
            CAnsiString word(p, length);
            word.MakeUpper();
            CAnsiString pmUpper = pmText.GetUpper(), amUpper = amText.GetUpper();
            if (length <= pmUpper.GetLength() && pmUpper.Left(length) == word)
                isPM = true;
            else if (length <= amUpper.GetLength() && amUpper.Left(length) == word)
                isAM = true;
            if (isPM || isAM)
                p += length;
        }
    }

    // A mark turns a 12-hour value into 0-23; on the 24-hour clock it changes nothing.
    if (!m_24HourTime) {
        if (isPM) {
            if (hour >= 0 && hour < 12)
                hour += 12;
            pm = 1;
        } else if (isAM) {
            if (hour == 12)
                hour = 0;
            pm = 0;
        }
    }

    p = SkipSpaces(p);
    if (hourOut)
        *hourOut = hour;
    if (minuteOut)
        *minuteOut = minute;
    if (secondOut)
        *secondOut = second;
    if (pmOut)
        *pmOut = pm;
    return (int)(p - text);
}

int CLocale::ParseDate(const char* text, int* yearOut, int* monthOut, int* dayOut) const
{
    if (!text)
        text = "";
    const char* p = SkipSpaces(text);
    int numbers[3] = {-1, -1, -1};
    int count = 0;
    numbers[count++] = ReadNumber(p);
    while (count < 3 && Follows(p, m_DateSeparator)) {
        p += m_DateSeparator.GetLength();
        numbers[count++] = ReadNumber(p);
    }
    const int a = numbers[0], b = numbers[1], c = numbers[2];

    int year = -1, month = -1, day = -1;
    if (count == 1) {
        day = a;
    } else if (count == 2) {
        month = m_DateOrder == orderDMY ? b : a;
        day = m_DateOrder == orderDMY ? a : b;
    } else if (m_DateOrder == orderDMY) {
        year = c, month = b, day = a;
    } else if (m_DateOrder == orderYMD) {
        year = a, month = b, day = c;
    } else {
        year = c, month = a, day = b;
    }

    p = SkipSpaces(p);
    if (yearOut)
        *yearOut = year;
    if (monthOut)
        *monthOut = month;
    if (dayOut)
        *dayOut = day;
    return (int)(p - text);
}

CDisplaySeconds::CDisplaySeconds(unsigned long milliseconds)
    : m_Milliseconds(milliseconds), m_Seconds((unsigned)(milliseconds / 1000)), m_Tenths(0)
{
    unsigned remainder = (unsigned)(milliseconds % 1000);
    if (remainder >= 950)
        ++m_Seconds;
    else
        m_Tenths = (remainder + 50) / 100;
}
