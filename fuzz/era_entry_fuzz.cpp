// The era-entry reader and the era lookup with any bytes. An input reads:
//   byte 0       0: one entry, the rest of the input, with no zero after it;
//                1: entries each ending in a zero byte, counted apart (glibc's form);
//                2: entries separated by ';' in one zero-terminated text (POSIX's form)
//   bytes 1-4    the day to look up, days from 1970-01-01, little-endian and signed
//   the rest     the entries
#include "service.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace std::chrono;
using locale_service::era;

void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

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
    check(e.start_year.ok() &&
              (e.start_year == year_month_day{e.first}.year() || e.start_year == year_month_day{e.last}.year()),
          "the start year is neither end of the era");
    check(e.name >= begin && e.name_size <= static_cast<std::size_t>(end - e.name), "the name lies outside the entry");
    check(std::memchr(e.name, ':', e.name_size) == nullptr, "a ':' in the name");
    for (year y : {year_month_day{e.first}.year(), year_month_day{e.last}.year()}) {
        long away = static_cast<int>(y) - static_cast<int>(e.start_year);
        long span = away < 0 ? -away : away;
        check(locale_service::era_year(e, y) == e.offset + e.direction * span, "era year miscounted");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5 || data[0] > 2)
        return -1;
    const auto day_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[1]) | data[2] << 8 |
                                                     data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24);
    const sys_days day{days{day_count % 11'000'000}};  // within the years the reader allows
    // Exactly the bytes given, in a block of their own, so that reading past them is caught.
    std::vector<char> bytes(data + 5, data + size);

    era e;
    if (data[0] == 0) {
        if (locale_service::parse_era(bytes.data(), bytes.size(), &e))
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
    locale_service::read_era_calendar(list, &calendar);
    const locale_service::era_search result = locale_service::find_era(calendar, day, &e);
    if (result == locale_service::era_search::found) {
        check_era(e, bytes.data(), bytes.data() + bytes.size());
        check(e.first <= day && day <= e.last, "found an era that does not hold the day");
    }

    // The same search, one entry at a time: the first well-formed entry that holds the day.
    auto expected = locale_service::era_search::no_eras;
    const char* expected_name = nullptr;
    const char separator = data[0] == 1 ? '\0' : ';';
    const char* end = bytes.data() + (data[0] == 1 ? bytes.size() : bytes.size() - 1);
    for (const char* entry = bytes.data(); entry <= end && expected != locale_service::era_search::found;) {
        const char* stop = std::find(entry, end, separator);
        era one;
        if (locale_service::parse_era(entry, static_cast<std::size_t>(stop - entry), &one)) {
            bool holds = one.first <= day && day <= one.last;
            expected = holds ? locale_service::era_search::found : locale_service::era_search::outside;
            expected_name = one.name;
        }
        if (data[0] == 1 && stop + 1 >= end)
            break;
        entry = stop + 1;
    }
    check(result == expected, "the calendar and the list disagree on the era");
    check(result != locale_service::era_search::found || e.name == expected_name, "found another era than the first");
    return 0;
}
