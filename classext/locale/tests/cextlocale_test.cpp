// Regional settings read from a profile of the test's own and from the user's profile; the
// times and dates formatted and parsed with them; durations split for display.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "cextlocale.h"

namespace {

// A profile file with an [intl] section, removed at the end of the test.
class CIntlProfile
{
public:
    // GetTempFileNameA, called with 0, picks a unique name and creates the file, which is then
    // rewritten here. The path is a full one, as the profile functions would look for a bare name
    // in the Windows directory. The file has to be closed before a locale reads it, so that the
    // buffered text is on disk.
    explicit CIntlProfile(const std::vector<std::pair<std::string, std::string>>& keys)
    {
        char dir[MAX_PATH], path[MAX_PATH];
        ::GetTempPathA(MAX_PATH, dir);
        ::GetTempFileNameA(dir, "loc", 0, path);
        m_Path = path;
        FILE* file = fopen(path, "w");
        fputs("[intl]\n", file);
        for (const auto& key : keys)
            fprintf(file, "%s=%s\n", key.first.c_str(), key.second.c_str());
        fclose(file);
    }
    ~CIntlProfile() { ::DeleteFileA(m_Path.c_str()); }
    const char* Path() const { return m_Path.c_str(); }

private:
    std::string m_Path;
};

// The profile file is gone when this returns, which is fine because Initialize copies each setting
// into the locale. The language is passed explicitly so that the machine's own does not decide
// where the AM/PM marker goes; "ENU" matches "en" by its first two letters and puts it after the
// time.
CLocale MakeLocale(const std::vector<std::pair<std::string, std::string>>& keys,
                   const char* language = "ENU")
{
    CIntlProfile profile(keys);
    CLocale locale;
    EXPECT_EQ(1, locale.Initialize(profile.Path(), language));
    return locale;
}

// The tables below fill this by position, so the field order matters. taken is the number of
// characters consumed; -1 in another field means that it was not found. pm is 1 for PM and 0 for
// AM.
struct TimeResult
{
    int taken, hour, minute, second, pm;
};

TimeResult Parse(const CLocale& locale, const char* text)
{
    TimeResult r;
    r.taken = locale.ParseTime(text, &r.hour, &r.minute, &r.second, &r.pm);
    return r;
}

void ExpectTime(const TimeResult& expected, const TimeResult& actual)
{
    EXPECT_EQ(expected.taken, actual.taken);
    EXPECT_EQ(expected.hour, actual.hour);
    EXPECT_EQ(expected.minute, actual.minute);
    EXPECT_EQ(expected.second, actual.second);
    EXPECT_EQ(expected.pm, actual.pm);
}

TEST(CLocaleTest, DefaultsGiveTheUSForms)
{
    // With no keys under [intl], each setting falls back to the default that Initialize passes.
    CLocale locale = MakeLocale({});
    EXPECT_EQ(0, locale.Is24HourTime());
    EXPECT_EQ(0u, locale.GetDateOrder());
    EXPECT_EQ(1u, locale.GetTimeAMPMOrder());
    EXPECT_STREQ(":", locale.GetTimeSeparator());
    EXPECT_STREQ("/", locale.GetDateSeparator());
    EXPECT_STREQ(",", locale.GetNumSeparator());
    EXPECT_STREQ(".", locale.GetNumDecimal());
    EXPECT_STREQ("AM", locale.GetTimeAMString());
    EXPECT_STREQ("PM", locale.GetTimePMString());

    // FormatTime ignores the seconds, so -1 is as good as any value. Hour 0 is shown as 12 and,
    // being below 12, gets the AM text; hour 12 stays 12 and gets PM.
    EXPECT_STREQ("12:05 AM", locale.FormatTime(0, 5, -1));
    EXPECT_STREQ("9:30 AM", locale.FormatTime(9, 30, -1));
    EXPECT_STREQ("12:00 PM", locale.FormatTime(12, 0, -1));
    EXPECT_STREQ("1:00 PM", locale.FormatTime(13, 0, -1));
    EXPECT_STREQ("11:59 PM", locale.FormatTime(23, 59, -1));
    EXPECT_STREQ("3/7/99", locale.FormatDate(1999, 3, 7));
    EXPECT_STREQ("12/25/00", locale.FormatDate(2000, 12, 25));

    // Copies must carry the prepared format texts as well as the settings, since FormatTime and
    // FormatDate work from those.
    CLocale copy(locale), assigned;
    assigned = locale;
    EXPECT_STREQ("11:59 PM", copy.FormatTime(23, 59, -1));
    EXPECT_STREQ("3/7/99", assigned.FormatDate(1999, 3, 7));
}

TEST(CLocaleTest, ANewObjectIsEmptyUntilInitialized)
{
    CLocale locale;
    EXPECT_STREQ("", locale.GetTimeSeparator());
    EXPECT_STREQ("", locale.GetTimeAMString());
    // 0 stands for an order not yet chosen; Initialize replaces it, with 1 for "ENU" as the test
    // above shows.
    EXPECT_EQ(0u, locale.GetTimeAMPMOrder());
    EXPECT_EQ(0, locale.Is24HourTime());
}

// iDate alone sets the order of the date parts. sShortDate only decides, after lowercasing,
// whether month and day are padded: "M/dd/yy" gives 3/07/01, while "yy-mm-d" with iDate 2 gives
// 01-03-7. The year has two digits even for "yyyy".
TEST(CLocaleTest, SettingsShapeTheFormats)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> keys;
        // Tried first as a whole name, then by its first two letters, both without regard to case.
        // "JPN" is found through "jp" and "CHS" as a whole; "J" is too short for the second try.
        const char* language;
        const char* time;  // 7:05
        const char* time2; // 13:30
        const char* date;  // 7 March 2001
    } cases[] = {
        {{{"iTime", "1"}, {"iTLZero", "1"}}, "ENU", "07:05", "13:30", "3/7/01"},
        {{{"iTime", "1"}, {"sTime", "."}, {"iDate", "1"}, {"sDate", "."},
          {"sShortDate", "dd.MM.yyyy"}},
         "DEU", "7.05", "13.30", "07.03.01"},
        {{{"iDate", "2"}, {"sDate", "-"}, {"sShortDate", "yy-mm-d"}}, "ENU", "7:05 AM",
         "1:30 PM", "01-03-7"},
        {{{"s1159", "vorm."}, {"s2359", "nachm."}, {"sShortDate", "M/dd/yy"}}, "DEU",
         "7:05 vorm.", "1:30 nachm.", "3/07/01"},
        // The designator comes first for Japanese and Chinese.
        {{}, "JPN", "AM 7:05", "PM 1:30", "3/7/01"},
        {{}, "CHS", "AM 7:05", "PM 1:30", "3/7/01"},
        {{}, "cht", "AM 7:05", "PM 1:30", "3/7/01"},
        {{{"iTime", "1"}}, "JPN", "7:05", "13:30", "3/7/01"},
        // Only a whole-name or two-letter match counts; anything else keeps it after.
        {{}, "KOR", "7:05 AM", "1:30 PM", "3/7/01"},
        {{}, "FIN", "7:05 AM", "1:30 PM", "3/7/01"},
        {{}, "J", "7:05 AM", "1:30 PM", "3/7/01"},
        {{}, "", "7:05 AM", "1:30 PM", "3/7/01"},
        // A date order beyond the three known ones keeps month, day, year.
        {{{"iDate", "7"}}, "ENU", "7:05 AM", "1:30 PM", "3/7/01"},
    };
    for (const Case& c : cases) {
        CLocale locale = MakeLocale(c.keys, c.language);
        SCOPED_TRACE(c.time);
        EXPECT_STREQ(c.time, locale.FormatTime(7, 5, -1));
        EXPECT_STREQ(c.time2, locale.FormatTime(13, 30, -1));
        EXPECT_STREQ(c.date, locale.FormatDate(2001, 3, 7));
    }
}

TEST(CLocaleTest, PercentSignsInSettingsAreShownAsText)
{
    // Initialize doubles each percent sign of the separators, so "%s%n" enters the format as
    // "%%s%%n" and prints as it was. The designator is passed as an argument and needs no
    // doubling.
    CLocale locale = MakeLocale({{"sTime", "%s%n"}, {"sDate", "%d%%"}, {"s1159", "%s"}});
    EXPECT_STREQ("7%s%n05 %s", locale.FormatTime(7, 5, -1));
    EXPECT_STREQ("3%d%%7%d%%01", locale.FormatDate(2001, 3, 7));
    // Parsing compares with the separator as read, not with the doubled form, so the formatted
    // text is taken whole, all 10 characters.
    TimeResult r = Parse(locale, "7%s%n05 %s");
    EXPECT_EQ(10, r.taken);
    EXPECT_EQ(7, r.hour);
    EXPECT_EQ(5, r.minute);
    EXPECT_EQ(0, r.pm);
}

TEST(CLocaleTest, LongSettingsAreCutToTheReadBuffer)
{
    std::string longText(400, 'x');
    CLocale locale = MakeLocale({{"s2359", longText}, {"sShortDate", longText + "dd"}});
    // The buffer of 256 characters includes the terminating null, which leaves 255 for the text.
    EXPECT_EQ(255, locale.GetTimePMString().GetLength());
    // The "dd" beyond the buffer is not seen: the day keeps a single digit.
    EXPECT_STREQ("3/7/01", locale.FormatDate(2001, 3, 7));
    CAnsiString time = locale.FormatTime(13, 30, -1);
    // The 5 are the characters of "1:30 " before the designator.
    EXPECT_EQ(5 + 255, time.GetLength());
}

// Here any leading part of a designator counts, in either case: "p" is enough for PM and turns 1
// into 13. A longer word such as "pmx" is left unread, but the space before it is still taken,
// hence 6 for "12:15 pmx". In the endless run, digits stop adding up once the value reaches
// 1000000, which leaves seven nines.
TEST(CLocaleTest, ParseTimeAfterTheTime)
{
    CLocale twelve = MakeLocale({});
    CLocale twentyFour = MakeLocale({{"iTime", "1"}, {"s1159", " am "}, {"s2359", "pm"}});
    struct Case
    {
        const CLocale* locale;
        const char* text;
        TimeResult expected;
    } cases[] = {
        {&twelve, "1:30 p", {6, 13, 30, -1, 1}},
        {&twelve, "12 am", {5, 0, -1, -1, 0}},
        {&twelve, "  11:59:58 PM  ", {15, 23, 59, 58, 1}},
        {&twelve, "12:15 PM", {8, 12, 15, -1, 1}},
        {&twelve, "12:15 pmx", {6, 12, 15, -1, -1}},
        {&twelve, "1:30 a.m.", {5, 1, 30, -1, -1}},
        {&twelve, "3:", {2, 3, -1, -1, -1}},
        {&twelve, "", {0, -1, -1, -1, -1}},
        // A mark without an hour does not make one up.
        {&twelve, "pm", {2, -1, -1, -1, 1}},
        // Endless digits are taken without overflowing.
        {&twelve, "99999999999999999999:00", {23, 9999999, 0, -1, -1}},
        // On the 24-hour clock the (trimmed) designator is taken and changes nothing.
        {&twentyFour, "1:30 PM", {7, 1, 30, -1, -1}},
        {&twentyFour, "13:30 a ", {8, 13, 30, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectTime(c.expected, Parse(*c.locale, c.text));
    }
}

TEST(CLocaleTest, ParseTimeBeforeTheTime)
{
    // "JPN" selects the branch that looks for the designator first. ParseTime trims the
    // designators, so "PM12" is read without a space between. When the designator is not
    // recognized, the clock finds no digit at that point and nothing is taken.
    CLocale locale = MakeLocale({{"s1159", "AM "}, {"s2359", " PM"}}, "JPN");
    struct Case
    {
        const char* text;
        TimeResult expected;
    } cases[] = {
        {"PM 1:30", {7, 13, 30, -1, 1}},
        {" AM 12:05:09 ", {13, 0, 5, 9, 0}},
        {"PM12", {4, 12, -1, -1, 1}},
        {"9:15", {4, 9, 15, -1, -1}},
        // Case counts, and so does the whole designator.
        {"pm 1:30", {0, -1, -1, -1, -1}},
        {"P 1:30", {0, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectTime(c.expected, Parse(locale, c.text));
    }
}

// A lone number is the day, and two are day and month in the locale's order, so the year needs all
// three. Reading stops at the first text that is not the separator: "12-25-99" with "/" gives only
// day 12. A separator with no digits after it still counts as a part, so "12/" gives month 12 and
// day -1. Years come back as written, 99 or 2003.
TEST(CLocaleTest, ParseDateByOrder)
{
    CLocale mdy = MakeLocale({});
    CLocale dmy = MakeLocale({{"iDate", "1"}, {"sDate", ".."}});
    CLocale ymd = MakeLocale({{"iDate", "2"}, {"sDate", "-"}});
    struct Case
    {
        const CLocale* locale;
        const char* text;
        int taken, year, month, day;
    } cases[] = {
        {&mdy, "12/25/99 ", 9, 99, 12, 25},
        {&mdy, "7", 1, -1, -1, 7},
        {&mdy, "12/25", 5, -1, 12, 25},
        {&mdy, " 1/2/2003  x", 11, 2003, 1, 2},
        {&mdy, "12/", 3, -1, 12, -1},
        {&mdy, "12-25-99", 2, -1, -1, 12},
        {&mdy, "", 0, -1, -1, -1},
        {&dmy, "25..12..99", 10, 99, 12, 25},
        {&dmy, "25..12", 6, -1, 12, 25},
        {&dmy, "25.12", 2, -1, -1, 25},
        {&ymd, "99-12-25", 8, 99, 12, 25},
        {&ymd, "12-25", 5, -1, 12, 25},
        {&ymd, "1-2-3-4", 5, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from 0 shows that ParseDate really writes the -1 of a missing part.
        int year = 0, month = 0, day = 0;
        EXPECT_EQ(c.taken, c.locale->ParseDate(c.text, &year, &month, &day));
        EXPECT_EQ(c.year, year);
        EXPECT_EQ(c.month, month);
        EXPECT_EQ(c.day, day);
    }
}

TEST(CLocaleTest, ParseAcceptsNullPointers)
{
    CLocale locale = MakeLocale({});
    EXPECT_EQ(7, locale.ParseTime("1:30 pm", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(8, locale.ParseDate("12/25/99", nullptr, nullptr, nullptr));
    // The 5 must be overwritten: a null text is parsed like an empty one and still reports -1
    // through the pointers that are given.
    int hour = 5, day = 5;
    EXPECT_EQ(0, locale.ParseTime(nullptr, &hour, nullptr, nullptr, nullptr));
    EXPECT_EQ(-1, hour);
    EXPECT_EQ(0, locale.ParseDate(nullptr, nullptr, nullptr, &day));
    EXPECT_EQ(-1, day);
}

// The settings here depend on the machine, so no fixed text can be expected, only that parsing
// takes all of what formatting wrote. Hour 15 needs the PM mark to survive on a 12-hour clock, and
// day 28 cannot pass for a month.
TEST(CLocaleTest, TheUsersOwnSettingsReadBackWhatTheyWrite)
{
    CLocale locale;
    ASSERT_EQ(1, locale.Initialize());
    EXPECT_NE(0u, locale.GetTimeAMPMOrder());

    CAnsiString time = locale.FormatTime(15, 42, -1);
    TimeResult r = Parse(locale, time);
    EXPECT_EQ(time.GetLength(), r.taken) << (const char*)time;
    EXPECT_EQ(15, r.hour);
    EXPECT_EQ(42, r.minute);

    CAnsiString date = locale.FormatDate(2004, 11, 28);
    int year = 0, month = 0, day = 0;
    EXPECT_EQ(date.GetLength(), locale.ParseDate(date, &year, &month, &day)) << (const char*)date;
    // Only two digits of the year are written, so 2004 reads back as 4.
    EXPECT_EQ(4, year);
    EXPECT_EQ(11, month);
    EXPECT_EQ(28, day);
}

// From a remainder of 950 ms the second goes up and the tenths stay 0, so that a tenth of 10 never
// appears. Below that, 50 is added before dividing by 100: 949 gives 999 / 100 = 9, and 49 gives
// 0. The last case is the largest 32-bit value; its remainder of 295 gives 3 tenths, and the
// rounding does not overflow because it is applied after the division by 1000.
TEST(CDisplaySecondsTest, RoundsToTheNearestTenth)
{
    struct Case
    {
        unsigned long milliseconds;
        unsigned seconds, tenths;
    } cases[] = {
        {0, 0, 0},      {49, 0, 0},    {50, 0, 1},       {949, 0, 9},
        {950, 1, 0},    {1049, 1, 0},  {1949, 1, 9},     {1950, 2, 0},
        {59999, 60, 0}, {4294967295ul, 4294967, 3},
    };
    for (const Case& c : cases) {
        CDisplaySeconds split(c.milliseconds);
        EXPECT_EQ(c.seconds, split.GetSeconds()) << c.milliseconds;
        EXPECT_EQ(c.tenths, split.GetTenthsOfSeconds()) << c.milliseconds;
    }
}

} // namespace
