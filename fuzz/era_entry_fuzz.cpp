// The era-entry reader and the era lookup with any bytes. An input reads:
//   byte 0       0: one entry, the rest of the input, with no zero after it;
//                1: entries each ending in a zero byte, counted apart (glibc's form);
//                2: entries separated by ';' in one zero-terminated text (POSIX's form)
//   bytes 1-4    the day to look up, days from 1970-01-01, little-endian and signed
//   the rest     the entries
#include "fuzz_check.h"
#include "service.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

using namespace std::chrono;
using locale_service::era;

using fuzz::check;

bool real_day(sys_days d)
{
    year_month_day date{d};
    return date.ok() && date.year() >= year::min() && date.year() <= year::max();
}

// What every era the reader yields must be, read from the entry bytes [begin, end).
void check_era(const era& e, const char* begin, const char* end)
{
    check(e.direction == 1 || e.direction == -1, "direction neither +1 nor -1");
    check(e.offset > -1'000'000'000 && e.offset < 1'000'000'000, "offset out of range");
    check(real_day(e.first) && real_day(e.last), "a day that is no date");
    check(e.first <= e.last, "the era ends before it begins");
    const year first_year = year_month_day{e.first}.year(), last_year = year_month_day{e.last}.year();
    check(e.start_year.ok() && (e.start_year == first_year || e.start_year == last_year),
          "the start year is neither end of the era");
    check(e.name.data() >= begin && e.name.size() <= static_cast<std::size_t>(end - e.name.data()),
          "the name lies outside the entry");
    check(e.name.find(':') == std::string_view::npos, "a ':' in the name");
    // The era year is the offset at the start year and moves one step in the era's direction
    // with each year away from it.
    check(locale_service::era_year(e, e.start_year) == e.offset, "the start year is not the offset");
    for (year y : {first_year, first_year + years{1}, last_year - years{1}, last_year}) {
        if (y == e.start_year || y < first_year || y > last_year)
            continue;
        const year nearer = y < e.start_year ? y + years{1} : y - years{1};
        check(locale_service::era_year(e, y) - locale_service::era_year(e, nearer) == e.direction,
              "a year away from the start is not one step in the era's direction");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5 || data[0] > 2)
        return -1;
    const auto day_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[1]) | data[2] << 8 |
                                                     data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24);
    const year_month_day day{sys_days{days{day_count % 11'000'000}}};  // within the years the reader allows
    // Exactly the bytes given, in a block of their own, so that reading past them is caught.
    std::vector<char> bytes(data + 5, data + size);

    era e;
    if (data[0] == 0) {
        if (locale_service::parse_era(std::string_view(bytes.data(), bytes.size()), &e))
            check_era(e, bytes.data(), bytes.data() + bytes.size());
        return 0;
    }

    locale_service::era_list list{};
    if (data[0] == 1) {
        if (bytes.empty() || bytes.back() != '\0')
            bytes.push_back('\0');
        list = {bytes.data(), static_cast<int>(std::count(bytes.begin(), bytes.end(), '\0'))};
    } else {
        bytes.erase(std::find(bytes.begin(), bytes.end(), '\0'), bytes.end());
        bytes.push_back('\0');
        list = {bytes.data(), -1};
    }
    locale_service::era_calendar calendar;
    check(locale_service::read_era_calendar(list, &calendar), "could not read the calendar");
    for (const era& read : std::span(calendar.eras, calendar.count))
        check_era(read, bytes.data(), bytes.data() + bytes.size());
    locale_service::era_date found{};
    const locale_service::era_search result = locale_service::find_era(calendar, day, &found);
    locale_service::free_era_calendar(&calendar);

    // The same search, one entry at a time up to the first empty one: the first well-formed entry
    // that holds the day.
    auto expected = locale_service::era_search::no_eras;
    era first{};
    const char separator = data[0] == 1 ? '\0' : ';';
    const char* end = bytes.data() + (data[0] == 1 ? bytes.size() : bytes.size() - 1);
    for (const char* entry = bytes.data(); entry < end && *entry != separator;) {
        const char* stop = std::find(entry, end, separator);
        era one;
        if (locale_service::parse_era(std::string_view(entry, static_cast<std::size_t>(stop - entry)), &one)) {
            const bool holds = one.first <= sys_days{day} && sys_days{day} <= one.last;
            expected = holds ? locale_service::era_search::found : locale_service::era_search::outside;
            first = one;
            if (holds)
                break;
        }
        if (stop == end)
            break;
        entry = stop + 1;
    }
    check(result == expected, "the calendar and the list disagree on the era");
    if (result == locale_service::era_search::found) {
        check(found.name.data() == first.name.data() && found.name.size() == first.name.size(),
              "found another era than the first");
        check(found.year == locale_service::era_year(first, day.year()), "the era year is not the era's");
    }
    return 0;
}
