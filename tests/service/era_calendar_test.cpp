// Reading era entries and lists in both of their forms.
#include "service.h"

#include <gtest/gtest.h>

namespace locale_service {
namespace {

using namespace std::chrono;

bool parses(const std::string& entry, era* out)
{
    return parse_era(entry.data(), entry.size(), out);
}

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
    const std::string entries[] = {
        "bad entry",
        "+:2:2000/01/01:+*:A:F",
        "+:1:1900/01/01:1949/12/31:B:F",
        "+:1:1920/01/01:1929/12/31:Hidden:F",
        "+:1:1800/01/01:1849/12/31:C:F",
    };
    std::string glibc_form, posix_form;
    for (const auto& entry : entries) {
        glibc_form += entry + '\0';
        posix_form += (posix_form.empty() ? "" : ";") + entry;
    }
    const era_list lists[] = {{glibc_form.c_str(), 5}, {posix_form.c_str(), -1}};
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
    for (const era_list& list : lists) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(list.count) + " " + std::to_string(static_cast<int>(c.day.year())));
            era e{};
            EXPECT_EQ(find_era(list, sys_days{c.day}, &e), c.result);
            if (c.name) {
                EXPECT_EQ(std::string(e.name, e.name_size), c.name);
            }
        }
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
        EXPECT_EQ(find_era(list, sys_days{year{2020} / 1 / 1}, &e), era_search::no_eras);
    }
}

}  // namespace
}  // namespace locale_service
