// Reading era entries and lists in both of their forms.
#include "service.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace locale_service {
namespace {

using namespace std::chrono;

// Hands one entry to parse_era. The tests look at the era it fills in where the result is true,
// and at nothing but the result where it is false.
bool parses(const std::string& entry, era* out)
{
    return parse_era(entry, out);
}

// A list's era calendar, freed when it goes.
struct calendar_of {
    // Released by the destructor. Copying is deleted because a copy would pass the same calendar
    // to free_era_calendar a second time.
    era_calendar calendar;

    // Reading counts as successful even for a list without one well-formed entry; that case shows
    // later, as no_eras from the search. A failed read is recorded against the running test but
    // does not stop it.
    explicit calendar_of(era_list list) { EXPECT_TRUE(read_era_calendar(list, &calendar)); }
    ~calendar_of() { free_era_calendar(&calendar); }
    calendar_of(const calendar_of&) = delete;
    calendar_of& operator=(const calendar_of&) = delete;

    era_search find(year_month_day day, era_date* out) const { return find_era(calendar, day, out); }
};

// Both forms of a list of entries.
struct both_forms {
    // For the entries a and b, the first string holds a, zero, b, zero and goes with a count of 2,
    // while the second holds "a;b" and goes with a count of -1, which marks the form that ends at
    // its terminating zero.
    std::string glibc, posix;
    int count = 0;

    explicit both_forms(const std::vector<std::string>& entries)
    {
        for (const auto& entry : entries) {
            glibc += entry + '\0';
            posix += (posix.empty() ? "" : ";") + entry;
        }
        count = static_cast<int>(entries.size());
    }
    // The lists point into this object's strings, so the object must stay alive and unchanged for
    // as long as a list is in use.
    std::vector<era_list> lists() const { return {{glibc.c_str(), count}, {posix.c_str(), -1}}; }
};

TEST(EraEntry, ReadsWellFormedEntries)
{
    // The days that stand for an open end: "-*" reaches back to the first day of the earliest year
    // chrono can hold, "+*" forward to the last day of the latest.
    const sys_days open_back{year::min() / January / 1};
    const sys_days open_forward{year::max() / December / 31};
    // The expected first and last are in calendar order, whichever way round the entry writes
    // them, while start_year stays the year of the written start. The Down row writes 1899 and
    // then 1200: first lies in 1200, last in 1899, and start_year is 1899. The era format after
    // the name is not kept for comparison, and may itself contain colons.
    struct {
        std::string entry;
        int direction;
        long offset;
        int start_year;
        sys_days first, last;
        std::string name;
    } cases[] = {
        {"+:1:0001/01/01:1872/12/31:西暦:%EC%Ey年", 1, 1, 1, sys_days{year{1} / 1 / 1}, sys_days{year{1872} / 12 / 31},
         "西暦"},
        {"+:2:2020/01/01:+*:R:%EC%Ey", 1, 2, 2020, sys_days{year{2020} / 1 / 1}, open_forward, "R"},
        // Negative years count back from 1 BC, which is year 0.
        {"+:1:-0001/12/31:-*:BC:%EC%Ey", 1, 1, 0, open_back, sys_days{year{0} / 12 / 31}, "BC"},
        {"+:1:-543/01/01:+*:BE:%EC %Ey", 1, 1, -542, sys_days{year{-542} / 1 / 1}, open_forward, "BE"},
        // An end before the start: the era runs backward from its start.
        {"-:800:1899/12/31:1200/01/01:Down:", -1, 800, 1899, sys_days{year{1200} / 1 / 1},
         sys_days{year{1899} / 12 / 31}, "Down"},
        {"+:-5:2000/02/29:2000/02/29::%EC:with:colons", 1, -5, 2000, sys_days{year{2000} / 2 / 29},
         sys_days{year{2000} / 2 / 29}, ""},
        {"+:999999999:32767/12/31:+*:Max:", 1, 999999999, 32767, sys_days{year{32767} / 12 / 31}, open_forward, "Max"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        era e{};
        // Stops at an entry that is refused, since the fields compared below would mean nothing.
        ASSERT_TRUE(parses(c.entry, &e));
        EXPECT_EQ(e.direction, c.direction);
        EXPECT_EQ(e.offset, c.offset);
        EXPECT_EQ(static_cast<int>(e.start_year), c.start_year);
        EXPECT_EQ(e.first, c.first);
        EXPECT_EQ(e.last, c.last);
        EXPECT_EQ(e.name, c.name);
    }
}

TEST(EraEntry, SkipsMalformedEntries)
{
    // Most rows spoil one part of a good entry. Month or day 257 would wrap to 1 in a byte and
    // pass as valid, so the range has to be checked before the value is narrowed. Year 0000 is
    // refused because the notation goes from -0001 straight to 0001, and 32768 is one past the
    // last year chrono holds. An offset of ten digits fails where the test above accepts nine.
    const char* cases[] = {
        "",
        "*:1:2000/01/01:+*:N:F",
        "+1:2000/01/01:+*:N:F",
        "+:x:2000/01/01:+*:N:F",
        "+::2000/01/01:+*:N:F",
        "+:1234567890:2000/01/01:+*:N:F",
        "+:1:2000/13/01:+*:N:F",
        "+:1:2000/00/01:+*:N:F",
        "+:1:2000/257/01:+*:N:F",
        "+:1:2000/02/30:+*:N:F",
        "+:1:2000/01/257:+*:N:F",
        "+:1:0000/01/01:+*:N:F",
        "+:1:32768/01/01:+*:N:F",
        "+:1:-32768/01/01:+*:N:F",
        "+:1:2000/1:+*:N:F",
        "+:1:2000//01//01:+*:N:F",
        "+:1:2000/01/01x:+*:N:F",
        "+:1:+2000/01/01:+*:N:F",
        "+:1:2000/01/01:+:N:F",
        "+:1:2000/01/01:*:N:F",
        "+:1:2000/01/01:-:N:F",
        "+:1:2000/01/01:2001/02/30:N:F",
        "+:1:2000/01/01",
        "+:1:2000/01/01:+*",
        "+:1:2000/01/01:+*:N",
        " +:1:2000/01/01:+*:N:F",
    };
    for (const char* entry : cases) {
        SCOPED_TRACE(entry);
        era e{};
        EXPECT_FALSE(parses(entry, &e));
    }
}

TEST(EraList, FindsTheFirstEntryThatHoldsTheDayInEitherForm)
{
    // The malformed first entry must be skipped without ending the list. Hidden lies wholly within
    // B, which comes earlier, so it must not be found.
    const std::vector<std::string> entries = {
        "bad entry",
        "+:2:2000/01/01:+*:A:F",
        "+:1:1900/01/01:1949/12/31:B:F",
        "+:1:1920/01/01:1929/12/31:Hidden:F",
        "-:50:1849/12/31:1800/01/01:C:F",
    };
    const both_forms forms(entries);
    // The era year is the offset moved by the distance from the start year: A gives 2 + (30000 -
    // 2000) = 28002 and B gives 1 + (1925 - 1900) = 26, where Hidden would have given 6. C starts
    // at 50 in 1849 and is down to 1 in 1800. The days outside fall into the gaps between eras or
    // before the earliest.
    struct {
        year_month_day day;
        era_search result;
        const char* name;
        long year;
    } cases[] = {
        // clang-format off
        {year{2000} / 1 / 1, era_search::found, "A", 2},
        {year{30000} / 1 / 1, era_search::found, "A", 28002},
        {year{1925} / 6 / 1, era_search::found, "B", 26},
        {year{1949} / 12 / 31, era_search::found, "B", 50},
        {year{1849} / 1 / 1, era_search::found, "C", 50},
        {year{1800} / 1 / 1, era_search::found, "C", 1},
        {year{1999} / 12 / 31, era_search::outside, nullptr},
        {year{1850} / 1 / 1, era_search::outside, nullptr},
        {year{1} / 1 / 1, era_search::outside, nullptr},
        // clang-format on
    };
    for (const era_list& list : forms.lists()) {
        const calendar_of calendar(list);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(list.count) + " " + std::to_string(static_cast<int>(c.day.year())));
            era_date e{};
            EXPECT_EQ(calendar.find(c.day, &e), c.result);
            // Rows without a name expect no era, so there is no name or year to compare.
            if (c.name) {
                EXPECT_EQ(e.name, c.name);
                EXPECT_EQ(e.year, c.year);
            }
        }
    }
}

TEST(EraList, ReadsEveryEntryHoweverLongTheList)
{
    // One era a year from 1000 on, then one that holds every day.
    std::vector<std::string> entries;
    // With the entry added after the loop, the list holds 301 entries.
    const int years = 300;
    for (int i = 0; i < years; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "+:1:%d/01/01:%d/12/31:E%d:F", 1000 + i, 1000 + i, i);
        entries.push_back(entry);
    }
    // It comes last, so the years 1000 to 1299 still find their own era first. That 999 and 2500
    // find this one shows that reading got to the end of the list.
    entries.push_back("+:1:0001/01/01:+*:All:F");
    const both_forms forms(entries);
    auto yearly = [](int i) { return std::string("E").append(std::to_string(i)); };
    const std::pair<int, std::string> cases[] = {
        {1000, yearly(0)}, {1000 + years - 1, yearly(years - 1)}, {999, "All"}, {2500, "All"}};
    for (const era_list& list : forms.lists()) {
        const calendar_of calendar(list);
        // Checked apart from the searches, which sample just a few of the entries.
        EXPECT_EQ(calendar.calendar.count, entries.size());
        for (const auto& [y, name] : cases) {
            SCOPED_TRACE(std::to_string(list.count) + " " + std::to_string(y));
            era_date e{};
            ASSERT_EQ(calendar.find(year{y} / 6 / 1, &e), era_search::found);
            EXPECT_EQ(e.name, name);
        }
    }
}

TEST(EraList, EndsAtItsCountOrAtAnEmptyEntry)
{
    const std::string late = "+:1:2000/01/01:+*:Late:F";
    const std::string early = "+:1:0001/01/01:+*:Early:F";
    // A count larger than the list, as a damaged locale file may hold, stops at the empty entry.
    const std::string glibc = late + '\0' + '\0' + early + '\0';
    // Two separators in a row make the empty entry of this form.
    const std::string posix = late + ";;" + early;
    struct {
        era_list list;
        std::size_t count;
    } cases[] = {
        {{glibc.c_str(), 1}, 1},
        {{glibc.c_str(), 3}, 1},
        {{glibc.c_str(), 0x7fffffff}, 1},
        {{posix.c_str(), -1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.count);
        const calendar_of calendar(c.list);
        EXPECT_EQ(calendar.calendar.count, c.count);
        era_date e{};
        // 1990 lies before Late begins and within Early, so "outside" proves that Early was not
        // read. It also differs from no_eras, since Late is a well-formed entry.
        EXPECT_EQ(calendar.find(year{1990} / 1 / 1, &e), era_search::outside);
    }
}

TEST(EraList, WithoutAWellFormedEntryThereIsNoEraCalendar)
{
    // The second entry has the right shape but names 30 February, so it counts as malformed as
    // well.
    const std::string two_bad = std::string("bad") + '\0' + "+:1:2000/02/30:+*:N:F" + '\0';
    // Its good entry would hold the day searched for below. With a count of 1 it must stay unread,
    // leaving no era calendar at all.
    const std::string bad_then_good = std::string("bad") + '\0' + "+:1:0001/01/01:+*:N:F" + '\0';
    const era_list cases[] = {
        {"", 0},
        {"", -1},
        {two_bad.c_str(), 2},
        {"bad;+:1:2000/02/30:+*:N:F;", -1},
        // Entries past the count are not read.
        {bad_then_good.c_str(), 1},
    };
    for (const era_list& list : cases) {
        const calendar_of calendar(list);
        era_date e{};
        // no_eras is a different answer from outside: the first means there is no era calendar,
        // the second that there is one but it does not hold the day.
        EXPECT_EQ(calendar.find(year{2020} / 1 / 1, &e), era_search::no_eras);
        EXPECT_EQ(calendar.calendar.eras, nullptr);
    }
}

}  // namespace
}  // namespace locale_service
