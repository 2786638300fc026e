// GetDateFormatA against the host's own formatter: arguments, flags, buffer, dates, the picture
// language, era calendars and the user's setting.
#include "date_format_fixture.h"
#include "service.h"
#include "test_locales.h"

#include <algorithm>
#include <ctime>

namespace test_support {
namespace {

// Month and day both have one digit, so padded and unpadded elements give different texts: "d"
// gives 1 where "dd" gives 01. A two-digit day would hide a mix-up of the two.
const civil_date may_day{.year = 2020, .month = 5, .day = 1};

// Each row is one call that must either succeed, leaving the last error alone, or fail with its
// exact code. Rows with two faults at once fix the order of the checks: a capacity of -1 beats the
// undefined flag 0x100, and that flag beats the unsupported locale 0x0411. Reordering checks in
// the service changes which code such a row gets.
TEST_F(DateFormat, ChecksItsArgumentsAndFlags)
{
    SYSTEMTIME date = date_of(may_day);
    char buffer[64];
    struct {
        const char* what;
        LCID locale;
        DWORD flags;
        // Null is a case of its own, not an empty picture: the flags are then judged by other
        // rules. DATE_SHORTDATE gives ERROR_INVALID_FLAGS beside a picture but
        // ERROR_INVALID_PARAMETER without one.
        const char* picture;
        // Passed to the call as it stands, apart from the real size of the buffer, so that a row
        // can claim -1 or ask for the size with 0.
        int capacity;
        char* out;
        DWORD error;  // 0: succeeds
    } cases[] = {
        {"plain", LOCALE_USER_DEFAULT, 0, "yyyy", 64, buffer, 0},
        {"system default", LOCALE_SYSTEM_DEFAULT, 0, "yyyy", 64, buffer, 0},
        {"invariant", LOCALE_INVARIANT, 0, "yyyy", 64, buffer, 0},
        {"Japanese", 0x0411, 0, "yyyy", 64, buffer, ERROR_INVALID_PARAMETER},
        {"neutral", 0, 0, "yyyy", 64, buffer, ERROR_INVALID_PARAMETER},
        {"negative capacity", LOCALE_USER_DEFAULT, 0, "yyyy", -1, buffer, ERROR_INVALID_PARAMETER},
        {"no buffer", LOCALE_USER_DEFAULT, 0, "yyyy", 64, nullptr, ERROR_INVALID_PARAMETER},
        {"size query without a buffer", LOCALE_USER_DEFAULT, 0, "yyyy", 0, nullptr, 0},
        {"alternative calendar", LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, "yyyy", 64, buffer, 0},
        {"no user override", LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, "yyyy", 64, buffer, 0},
        {"ANSI code page", LOCALE_USER_DEFAULT, LOCALE_USE_CP_ACP, "yyyy", 64, buffer, 0},
        {"all accepted flags", LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP,
         "yyyy", 64, buffer, 0},
        {"short date with a picture", LOCALE_USER_DEFAULT, DATE_SHORTDATE, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"long date with a picture", LOCALE_USER_DEFAULT, DATE_LONGDATE, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"year-month with a picture", LOCALE_USER_DEFAULT, DATE_YEARMONTH, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"month-day with a picture", LOCALE_USER_DEFAULT, DATE_MONTHDAY, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"reading marks with a picture", LOCALE_USER_DEFAULT, DATE_LTRREADING, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"auto layout with a picture", LOCALE_USER_DEFAULT, DATE_AUTOLAYOUT, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"undefined bit", LOCALE_USER_DEFAULT, 0x100, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"undefined high bit", LOCALE_USER_DEFAULT, 0x20000000, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"flags are checked before the locale", 0x0411, 0x100, "yyyy", 64, buffer, ERROR_INVALID_FLAGS},
        {"the buffer is checked first", LOCALE_USER_DEFAULT, 0x100, "yyyy", -1, buffer, ERROR_INVALID_PARAMETER},
        // Without a picture the flags choose one of the locale's formats, which this host lacks.
        {"no picture", LOCALE_USER_DEFAULT, 0, nullptr, 64, buffer, ERROR_INVALID_PARAMETER},
        {"short date", LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, 64, buffer, ERROR_INVALID_PARAMETER},
        {"long date with reading marks", LOCALE_USER_DEFAULT, DATE_LONGDATE | DATE_RTLREADING, nullptr, 64, buffer,
         ERROR_INVALID_PARAMETER},
        {"short and long date", LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, nullptr, 64, buffer,
         ERROR_INVALID_FLAGS},
        {"year-month and month-day", LOCALE_USER_DEFAULT, DATE_YEARMONTH | DATE_MONTHDAY, nullptr, 64, buffer,
         ERROR_INVALID_FLAGS},
        {"both reading orders", LOCALE_USER_DEFAULT, DATE_LTRREADING | DATE_RTLREADING, nullptr, 64, buffer,
         ERROR_INVALID_FLAGS},
        {"auto layout and a reading order", LOCALE_USER_DEFAULT, DATE_AUTOLAYOUT | DATE_LTRREADING, nullptr, 64, buffer,
         ERROR_INVALID_FLAGS},
        {"undefined bit without a picture", LOCALE_USER_DEFAULT, DATE_SHORTDATE | 0x100, nullptr, 64, buffer,
         ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last error outlives a call, so it is set afresh for each row. Otherwise a success
        // after a failing row would show that row's code and look as if it had set one.
        SetLastError(preset_error);
        int ret = GetDateFormatA(c.locale, c.flags, &date, c.picture, c.out, c.capacity);
        if (c.error) {
            EXPECT_EQ(ret, 0);
            EXPECT_EQ(GetLastError(), c.error);
        } else {
            // "yyyy" gives 2020, four bytes, and the count includes the terminating zero: 4 + 1 =
            // 5. The size query gives the same 5 though it has no buffer to write to.
            EXPECT_EQ(ret, 5);
            EXPECT_EQ(GetLastError(), preset_error);
        }
    }
}

// Tries capacities around the exact size of one text, with guard bytes on both sides of the area
// handed over. The return value, the error and the untouched guards are checked together, since a
// call can report the right size and still write too far.
TEST_F(DateFormat, WritesNothingPastTheCapacity)
{
    // The fixture starts each test in the C locale, where "gg" is empty. A Japanese setting makes
    // the text hold an era name of multibyte characters.
    use_setting("ja_JP.UTF-8");
    SYSTEMTIME date = probe_date();
    const std::string text = host_era_and_year("ja_JP.UTF-8", probe_day);
    const int needed = static_cast<int>(text.size()) + 1;
    constexpr char guard = '\x5a';
    // The values are the size query, room for the zero alone, one byte short, an exact fit, one
    // byte spare and plenty. For a text of 8 bytes needed is 9, and the middle three are 8, 9 and
    // 10.
    for (int capacity : {0, 1, needed - 1, needed, needed + 1, 63}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        char buffer[80];
        std::fill(std::begin(buffer), std::end(buffer), guard);
        // Eight guard bytes lie before the output. The largest capacity, 63, ends at byte 8 + 63 =
        // 71 of 80, which leaves nine behind it, so a stray write on either side lands inside the
        // array and is seen.
        char* out = buffer + 8;
        SetLastError(preset_error);
        int ret = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &date, "ggyy", out, capacity);
        DWORD error = GetLastError();
        if (capacity == 0 || capacity >= needed) {
            EXPECT_EQ(ret, needed);
            EXPECT_EQ(error, preset_error);
        } else {
            EXPECT_EQ(ret, 0);
            EXPECT_EQ(error, ERROR_INSUFFICIENT_BUFFER);
        }
        if (capacity >= needed) {
            // The string is built from a length, not up to the first zero, so the terminating zero
            // is itself compared: text + '\0' has exactly needed bytes.
            EXPECT_EQ(std::string(out, static_cast<std::size_t>(needed)), text + '\0');
        }
        for (char* p = buffer; p < std::end(buffer); ++p) {
            // Bytes within the capacity are skipped, so a call that fails for want of room may
            // leave part of the text there. With capacity 0 nothing is skipped and all 80 bytes
            // must still be guards. The offset in the message is negative for a byte before the
            // output.
            if (p < out || p >= out + capacity) {
                ASSERT_EQ(*p, guard) << "byte " << (p - out) << " written";
            }
        }
    }
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &date, "ggyy", nullptr, 0), needed);
}

// An empty text still has its terminating zero, so the call returns 1. That keeps 0 free to mean
// failure alone, for a real buffer and for the size query.
TEST_F(DateFormat, AnEmptyResultIsASuccess)
{
    EXPECT_EQ(format(0, may_day, ""), success(""));
    EXPECT_EQ(format(0, may_day, "gg"), success(""));
    SYSTEMTIME date = date_of(may_day);
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &date, "", nullptr, 0), 1);
}

TEST_F(DateFormat, TakesProlepticGregorianDatesFromYear1To30827)
{
    struct {
        // The initialisers below follow the order of SYSTEMTIME: year, month, day of the week,
        // day, then the time. The third number is therefore the weekday and the fourth the day of
        // the month.
        SYSTEMTIME date;
        bool valid;
    } cases[] = {
        {{1, 1, 0, 1, 0, 0, 0, 0}, true},
        {{1100, 1, 0, 1, 0, 0, 0, 0}, true},
        {{1600, 2, 0, 29, 0, 0, 0, 0}, true},
        {{2000, 2, 0, 29, 0, 0, 0, 0}, true},
        {{30827, 12, 0, 31, 0, 0, 0, 0}, true},
        {{0, 1, 0, 1, 0, 0, 0, 0}, false},
        {{30828, 1, 0, 1, 0, 0, 0, 0}, false},
        {{2020, 0, 0, 1, 0, 0, 0, 0}, false},
        {{2020, 13, 0, 1, 0, 0, 0, 0}, false},
        {{2020, 257, 0, 1, 0, 0, 0, 0}, false},  // would wrap to 1 in a byte
        {{2020, 1, 0, 0, 0, 0, 0, 0}, false},
        {{2020, 1, 0, 32, 0, 0, 0, 0}, false},
        {{2020, 1, 0, 257, 0, 0, 0, 0}, false},
        {{2020, 4, 0, 31, 0, 0, 0, 0}, false},
        {{1900, 2, 0, 29, 0, 0, 0, 0}, false},
        {{2100, 2, 0, 29, 0, 0, 0, 0}, false},
        // The time and the day of the week are not read: the day's name comes from the date.
        {{2020, 5, 3, 1, 25, 61, 61, 1000}, true},
        {{2020, 5, 0xFFFF, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, true},
    };
    for (const auto& c : cases) {
        const SYSTEMTIME& d = c.date;
        SCOPED_TRACE(std::to_string(d.wYear) + "-" + std::to_string(d.wMonth) + "-" + std::to_string(d.wDay));
        // The structure goes in as it stands, so out-of-range fields reach the service unchanged.
        // The weekday's name is in the picture to show where it comes from: 1 May 2020 was a
        // Friday, and the row that claims weekday 3 must still say Friday.
        answer a = format(LOCALE_USER_DEFAULT, 0, &d, "dddd yyyy-MM-dd");
        if (c.valid) {
            EXPECT_EQ(a, success(host_strftime("C", "%A %04Y-%m-%d", {d.wYear, d.wMonth, d.wDay})));
        } else {
            EXPECT_EQ(a, failure(ERROR_INVALID_PARAMETER));
        }
    }
}

TEST_F(DateFormat, NoDateMeansTheLocalDate)
{
    // Gives today's date in the local zone, or in UTC when asked, laid out as the picture used
    // below. struct tm counts years from 1900 and months from 0, hence the two additions.
    auto local_date = [](bool utc) {
        std::time_t now = std::time(nullptr);
        std::tm t;
        utc ? gmtime_r(&now, &t) : localtime_r(&now, &t);
        return host_strftime("C", "%A %04Y-%m-%d",
                             {t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1), static_cast<unsigned>(t.tm_mday)});
    };
    // Fourteen hours ahead of UTC and twelve behind: at any moment one of them is on another
    // date than UTC.
    bool any_differs_from_utc = false;
    // POSIX writes offsets with the sign reversed: <+14>-14 is a zone named +14 that is 14 hours
    // ahead of UTC. At 05:00 UTC only the second zone is on another date, at 15:00 only the first.
    for (const char* zone : {"<+14>-14", "<-12>+12"}) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        // localtime_r need not read TZ again by itself, so the new zone is put in force before the
        // expected date is worked out.
        tzset();
        std::string before = local_date(false);
        answer a = format(LOCALE_USER_DEFAULT, 0, nullptr, "dddd yyyy-MM-dd");
        std::string after = local_date(false);
        // Midnight may pass between the samples and the call, so the date taken before it and the
        // one taken after it are both accepted.
        EXPECT_TRUE(a == success(before) || a == success(after)) << testing::PrintToString(a);
        any_differs_from_utc |= before != local_date(true);
    }
    // Without this the test would prove nothing on a run where local and UTC dates agree: a
    // service that used UTC would pass too.
    EXPECT_TRUE(any_differs_from_utc);
}

TEST_F(DateFormat, RendersEachPictureElementAsTheHostDoes)
{
    // The years test padding and width: year 5 must come out as 0005, while 10000 and 30827 must
    // keep all five digits, as "yyyy" sets a minimum and not a limit.
    const civil_date dates[] = {may_day, {5, 3, 9}, {2019, 12, 31}, {9999, 12, 31}, {10000, 1, 1}, {30827, 12, 31}};
    for (const char* locale : {"C", "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.EUC-JP", "xx_LATE.UTF-8"}) {
        use_setting(locale);
        for (civil_date date : dates) {
            auto host = [&](const char* f) { return host_strftime(locale, f, date); };
            // Built anew for each locale and date, because the expected texts come from the host.
            // Runs longer than the longest element act like it: "ddddddd" as "dddd", "yyyyy" as
            // "yyyy". Only an unquoted day number changes the month's form, so "dddd" and a quoted
            // d leave it stand-alone. On 1 May, "d''M" gives 1'5, and the lone quote ending "dd'"
            // adds nothing.
            const std::pair<const char*, std::string> cases[] = {
                {"d", host("%-d")},
                {"dd", host("%d")},
                {"ddd", host("%a")},
                {"dddd", host("%A")},
                {"ddddddd", host("%A")},
                {"M", host("%-m")},
                {"MM", host("%m")},
                // Month names beside a day number take that form, else the stand-alone one.
                {"MMM", host("%Ob")},
                {"MMMM", host("%OB")},
                {"MMMMMM", host("%OB")},
                {"d MMMM", host("%-d %B")},
                {"MMM dd", host("%b %d")},
                {"dddd, MMMM", host("%A, %OB")},
                {"'d' MMMM", host("d %OB")},
                {"y", host("%y").substr(1)},
                {"yy", host("%y")},
                {"yyy", host("%04Y")},
                {"yyyy", host("%04Y")},
                {"yyyyy", host("%04Y")},
                {"g", ""},
                {"gg", ""},
                {"ggyy", host("%y")},
                // Quoted text, the doubled quote, and bytes that are no element.
                {"'dMyg'", "dMyg"},
                {"''", "'"},
                {"'it''s' d", host("it's %-d")},
                {"d''M", host("%-d'%-m")},
                {"'unterminated dd", "unterminated dd"},
                {"dd'", host("%d")},
                {"D m Y G, 2-", "D m Y G, 2-"},
                {"年 yy-MM-dd", host("年 %y-%m-%d")},
            };
            for (const auto& [picture, expected] : cases) {
                SCOPED_TRACE(std::string(locale) + " " + to_string(date) + " " + picture);
                EXPECT_EQ(format(0, date, picture), success(expected));
            }
        }
    }
}

TEST_F(DateFormat, NamesTheEraAndEraYearTheHostGives)
{
    // The three outcomes with the alternative calendar: an era covers the date, the locale has
    // eras but none covers it, or the locale has no eras at all. The second is an error, while the
    // third falls back to the Gregorian year.
    enum calendar { era, outside, gregorian };
    struct {
        const char* locale;
        civil_date date;
        calendar kind;
    } cases[] = {
        // clang-format off
        {"ja_JP.UTF-8", {1, 1, 1}, era},
        {"ja_JP.UTF-8", {1100, 1, 1}, era},
        {"ja_JP.UTF-8", {1872, 12, 31}, era},
        {"ja_JP.UTF-8", {1873, 1, 1}, era},
        {"ja_JP.UTF-8", {1912, 7, 29}, era},
        {"ja_JP.UTF-8", {1912, 7, 30}, era},
        {"ja_JP.UTF-8", {1926, 12, 24}, era},
        {"ja_JP.UTF-8", {1926, 12, 25}, era},
        {"ja_JP.UTF-8", {1989, 1, 7}, era},
        {"ja_JP.UTF-8", {1989, 1, 8}, era},
        {"ja_JP.UTF-8", {2019, 4, 30}, era},
        {"ja_JP.UTF-8", {2019, 5, 1}, era},
        {"ja_JP.UTF-8", {2020, 1, 1}, era},
        {"ja_JP.UTF-8", {30827, 12, 31}, era},
        {"ja_JP.EUC-JP", {1100, 1, 1}, era},
        {"ja_JP.EUC-JP", {1989, 1, 8}, era},
        {"zh_TW.UTF-8", {1, 1, 1}, era},
        {"zh_TW.UTF-8", {1911, 12, 31}, era},
        {"zh_TW.UTF-8", {1912, 1, 1}, era},
        {"zh_TW.UTF-8", {1912, 12, 31}, era},
        {"zh_TW.UTF-8", {1913, 1, 1}, era},
        {"th_TH.UTF-8", {1, 1, 1}, era},
        {"th_TH.UTF-8", {2026, 12, 20}, era},
        {"xx_LATE.UTF-8", {1, 1, 1}, outside},
        {"xx_LATE.UTF-8", {1100, 1, 1}, outside},
        {"xx_LATE.UTF-8", {1199, 12, 31}, outside},
        {"xx_LATE.UTF-8", {1200, 1, 1}, era},
        {"xx_LATE.UTF-8", {1899, 12, 31}, era},
        {"xx_LATE.UTF-8", {1900, 1, 1}, outside},
        {"xx_LATE.UTF-8", {1989, 1, 7}, outside},
        {"xx_LATE.UTF-8", {1989, 1, 8}, era},
        {"xx_LATE.UTF-8", {1989, 12, 31}, era},
        {"xx_LATE.UTF-8", {1990, 1, 1}, era},
        {"xx_LATE.UTF-8", {30827, 12, 31}, era},
        {"en_US.UTF-8", {1100, 1, 1}, gregorian},
        {"C", {2020, 1, 1}, gregorian},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + to_string(c.date));
        use_setting(c.locale);
        // The bars keep the fields apart, so an empty era name shows as an empty field and cannot
        // be mistaken for a missing element.
        answer a = format(DATE_USE_ALT_CALENDAR, c.date, "gg|yy|y|yyyy|g");
        auto host = [&](const char* f) { return host_strftime(c.locale, f, c.date); };
        switch (c.kind) {
        case era: {
            std::string y = host("%Ey");
            // Needs a year of at least two characters, since a shorter one would make the unsigned
            // subtraction wrap. From 2569, "yy" takes 69, "y" takes 9 and "yyyy" keeps the whole
            // number.
            std::string last_two = y.substr(y.size() - 2);
            EXPECT_EQ(a,
                      success(host("%EC") + "|" + last_two + "|" + last_two.substr(1) + "|" + y + "|" + host("%EC")));
            break;
        }
        case outside:
            EXPECT_EQ(a, failure(ERROR_INVALID_PARAMETER));
            break;
        case gregorian:
            // Both era fields are empty, so the text begins and ends with a bar: 2020 in the C
            // locale gives |20|0|2020|.
            EXPECT_EQ(a, success(host("|%y|") + host("%y").substr(1) + host("|%04Y|")));
            break;
        }
        // Without the flag, every locale uses the Gregorian calendar, which names no era.
        EXPECT_EQ(format(0, c.date, "gg|yy|yyyy"), success(host("|%y|%04Y")));
    }
}

// The room a stored locale keeps for its eras holds those of every locale of the host's that the
// tests compile: xx_ODD, with more, reads them into a table of their own.
TEST(EraRoom, HoldsTheErasOfTheHostsLocales)
{
    std::size_t most = 0;
    for (const std::string name : test_locales) {
        // The xx_ locales stay out of the maximum. Counting xx_ODD would make the two checks below
        // contradict each other.
        if (!name.starts_with("xx_"))
            most = std::max(most, host_locale(name).era_entries().size());
    }
    // An exact fit is enough. This fails if a host locale gains more eras than the room holds,
    // which tells a maintainer to raise the constant.
    EXPECT_LE(most, locale_service::eras_in_place);
    // Must stay strictly greater: if the room grew to hold the eras of xx_ODD, that locale would
    // no longer reach the path with a separate table.
    EXPECT_GT(host_locale("xx_ODD.UTF-8").era_entries().size(), locale_service::eras_in_place);
}

// The rows run in order within one process, and the order matters: a working locale comes back
// after an invariant call, a missing locale and malformed settings, so an answer kept from an
// earlier row would show.
TEST_F(DateFormat, FollowsTheUsersSettingAtEveryCall)
{
    const civil_date date{.year = 2020, .month = 1, .day = 1};
    const std::string reiwa = host_strftime("ja_JP.UTF-8", "%EC", date);
    const std::string late = host_strftime("xx_LATE.UTF-8", "%EC", date);
    SYSTEMTIME st = date_of(date);
    struct {
        const char* lc_all;
        LCID locale;
        std::string era;
    } cases[] = {
        {"ja_JP.UTF-8", LOCALE_USER_DEFAULT, reiwa},
        {"xx_LATE.UTF-8", LOCALE_USER_DEFAULT, late},
        {"xx_LATE.UTF-8", LOCALE_SYSTEM_DEFAULT, late},
        {"xx_LATE.UTF-8", LOCALE_INVARIANT, ""},
        {"ja_JP.UTF-8", LOCALE_SYSTEM_DEFAULT, reiwa},
        {"xx_NOT_INSTALLED.UTF-8", LOCALE_USER_DEFAULT, ""},
        {"ja_JP.UTF-8", LOCALE_USER_DEFAULT, reiwa},
        {"", LOCALE_USER_DEFAULT, ""},
        // A list of categories, as setlocale(LC_ALL, NULL) writes it, names no one locale.
        {"LC_TIME=ja_JP.UTF-8;", LOCALE_USER_DEFAULT, ""},
        {"LC_CTYPE=C;LC_TIME=ja_JP.UTF-8", LOCALE_USER_DEFAULT, ""},
        {"ja_JP.UTF-8;", LOCALE_USER_DEFAULT, ""},
        {"ja_JP.UTF-8=", LOCALE_USER_DEFAULT, ""},
        {"ja_JP.UTF-8", LOCALE_USER_DEFAULT, reiwa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lc_all) + " " + std::to_string(c.locale));
        use_setting(c.lc_all);
        // A setting that names no usable locale is no error: the call succeeds with an empty era
        // name and returns 1.
        EXPECT_EQ(format(c.locale, DATE_USE_ALT_CALENDAR, &st, "gg"), success(c.era));
    }
    // No environment at all, as clearenv() leaves it, means the C locale.
    ASSERT_EQ(clearenv(), 0);
    EXPECT_EQ(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, "gg"), success(""));
    // clearenv() removed LOCPATH along with the rest, and use_setting does not restore it. Without
    // this line the Japanese locale at the end of the test would not be looked for in the tests'
    // directory.
    setenv("LOCPATH", locale_dir().c_str(), 1);
    // A setting too long to name any installed locale means the C locale.
    use_setting(std::string(300, 'a'));
    EXPECT_EQ(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, "gg"), success(""));
    use_setting("ja_JP.UTF-8");
    EXPECT_EQ(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, "gg"), success(reiwa));
}

TEST_F(DateFormat, AnswersRightlyAfterAHundredSettingsOfOneLocale)
{
    // glibc loads a locale whatever its modifier names: settings without end for one locale.
    const SYSTEMTIME st = probe_date();
    const std::string era = host_era_and_year("ja_JP.UTF-8", probe_day);
    for (int i = 0; i < 100; ++i) {
        // Each pass is a new setting string with the same right answer, so whatever is kept for
        // each setting has to cope with a hundred of them.
        use_setting("ja_JP.UTF-8@setting" + std::to_string(i));
        ASSERT_EQ(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, "ggyy"), success(era)) << i;
    }
    use_setting("xx_NOT_INSTALLED.UTF-8");
    // With no era "gg" adds nothing, and "yy" is the last two digits of the probe's Gregorian
    // year, 00.
    EXPECT_EQ(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, "ggyy"), success("00"));
    // The first of the hundred again, after 99 others and a failed lookup: it must answer as it
    // did at first, whether or not anything was still kept for it.
    use_setting("ja_JP.UTF-8@setting0");
    EXPECT_EQ(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, "ggyy"), success(era));
}

}  // namespace
}  // namespace test_support
