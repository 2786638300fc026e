// Reading era entries and lists in both of their forms.
#include "service.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace locale_service {
namespace {

using namespace std::chrono;

bool parses(const std::string& entry, era* out)
{
    return parse_era(entry.data(), entry.size(), out);
}

era_calendar calendar_of(era_list list)
{
    era_calendar calendar;
    read_era_calendar(list, &calendar);
    return calendar;
}

// Both forms of a list of entries.
struct both_forms {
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
    std::vector<era_list> lists() const { return {{glibc.c_str(), count}, {posix.c_str(), -1}}; }
};

TEST(EraEntry, ReadsWellFormedEntries)
{
    const sys_days open_back{year::min() / January / 1};
    const sys_days open_forward{year::max() / December / 31};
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
        ASSERT_TRUE(parses(c.entry, &e));
        EXPECT_EQ(e.direction, c.direction);
        EXPECT_EQ(e.offset, c.offset);
        EXPECT_EQ(static_cast<int>(e.start_year), c.start_year);
        EXPECT_EQ(e.first, c.first);
        EXPECT_EQ(e.last, c.last);
        EXPECT_EQ(std::string(e.name, e.name_size), c.name);
    }
}

TEST(EraEntry, SkipsMalformedEntries)
{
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
    const std::vector<std::string> entries = {
        "bad entry",
        "+:2:2000/01/01:+*:A:F",
        "+:1:1900/01/01:1949/12/31:B:F",
        "+:1:1920/01/01:1929/12/31:Hidden:F",
        "+:1:1800/01/01:1849/12/31:C:F",
    };
    const both_forms forms(entries);
    struct {
        year_month_day day;
        era_search result;
        const char* name;
    } cases[] = {
        // clang-format off
        {year{2000} / 1 / 1, era_search::found, "A"},
        {year{30000} / 1 / 1, era_search::found, "A"},
        {year{1925} / 6 / 1, era_search::found, "B"},
        {year{1949} / 12 / 31, era_search::found, "B"},
        {year{1800} / 1 / 1, era_search::found, "C"},
        {year{1999} / 12 / 31, era_search::outside, nullptr},
        {year{1850} / 1 / 1, era_search::outside, nullptr},
        {year{1} / 1 / 1, era_search::outside, nullptr},
        // clang-format on
    };
    for (const era_list& list : forms.lists()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(list.count) + " " + std::to_string(static_cast<int>(c.day.year())));
            era e{};
            EXPECT_EQ(find_era(calendar_of(list), sys_days{c.day}, &e), c.result);
            if (c.name) {
                EXPECT_EQ(std::string(e.name, e.name_size), c.name);
            }
        }
    }
}

TEST(EraList, FindsTheFirstEraHoldingTheDayHoweverLongTheList)
{
    // One era a year from 1000 on, well past what is read ahead, then one that holds every day.
    std::vector<std::string> entries;
    const int years = era_calendar::capacity + 8;
    for (int i = 0; i < years; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "+:1:%d/01/01:%d/12/31:E%d:F", 1000 + i, 1000 + i, i);
        entries.push_back(entry);
        if (i == era_calendar::capacity - 1)
            entries.push_back("malformed");
    }
    entries.push_back("+:1:0001/01/01:+*:All:F");
    const both_forms forms(entries);
    auto yearly = [](int i) { return std::string("E").append(std::to_string(i)); };
    const std::pair<int, std::string> cases[] = {
        {1000, yearly(0)},
        {1000 + era_calendar::capacity - 1, yearly(era_calendar::capacity - 1)},
        {1000 + era_calendar::capacity, yearly(era_calendar::capacity)},
        {1000 + years - 1, yearly(years - 1)},
        {999, "All"},
        {2500, "All"},
    };
    for (const era_list& list : forms.lists()) {
        for (const auto& [y, name] : cases) {
            SCOPED_TRACE(std::to_string(list.count) + " " + std::to_string(y));
            era e{};
            ASSERT_EQ(find_era(calendar_of(list), sys_days{year{y} / 6 / 1}, &e), era_search::found);
            EXPECT_EQ(std::string(e.name, e.name_size), name);
        }
    }
    entries.pop_back();
    const both_forms bounded(entries);
    for (const era_list& list : bounded.lists()) {
        era e{};
        EXPECT_EQ(find_era(calendar_of(list), sys_days{year{2500} / 6 / 1}, &e), era_search::outside);
    }
}

TEST(EraList, WithoutAWellFormedEntryThereIsNoEraCalendar)
{
    const std::string two_bad = std::string("bad") + '\0' + "+:1:2000/02/30:+*:N:F" + '\0';
    const era_list cases[] = {
        {"", 0},
        {"", -1},
        {two_bad.c_str(), 2},
        {"bad;+:1:2000/02/30:+*:N:F;", -1},
        // Entries past the count are not read.
        {two_bad.c_str(), 1},
    };
    for (const era_list& list : cases) {
        era e{};
        EXPECT_EQ(find_era(calendar_of(list), sys_days{year{2020} / 1 / 1}, &e), era_search::no_eras);
    }
}

}  // namespace
}  // namespace locale_service
