// Era calendars as the host's locale data describes them. An entry reads
// "direction:offset:start_date:end_date:era_name:era_format", dates as yyyy/mm/dd, where a
// negative year counts back from 1 BC (-1 is 1 BC) and end_date may be "+*" or "-*", open-ended
// forward or backward. An entry that does not read so is skipped as a whole. A locale's entries
// are read once, into a table that each search then walks.
#include "service.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace std::chrono;

// Reads an entry from `p` up to `end`.
struct cursor {
    const char* p;
    const char* end;

    bool take(char c)
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }
    bool take(char c1, char c2)
    {
        if (end - p < 2 || p[0] != c1 || p[1] != c2)
            return false;
        p += 2;
        return true;
    }
    // At most nine digits, so that the offset and the years fit any long.
    bool take_number(bool signed_, long* out)
    {
        const bool negative = signed_ && take('-');
        const char* const first = p;
        unsigned long value = 0;
        for (unsigned digit; p != end && (digit = static_cast<unsigned char>(*p) - '0') < 10; ++p)
            value = value * 10 + digit;
        *out = negative ? -static_cast<long>(value) : static_cast<long>(value);
        return p != first && p - first <= 9;
    }
    bool take_date(sys_days* out, year* out_year)
    {
        long y, m, d;
        if (!take_number(true, &y) || !take('/') || !take_number(false, &m) || !take('/') || !take_number(false, &d))
            return false;
        // No year 0 in this notation: -1 is 1 BC, which is year 0 counted the astronomers' way.
        if (y == 0 || y < -32767 || y > 32767 || m > 12 || d > 31)
            return false;
        const year_month_day date{year{static_cast<int>(y < 0 ? y + 1 : y)}, month{static_cast<unsigned>(m)},
                                  day{static_cast<unsigned>(d)}};
        if (!date.ok())
            return false;
        *out = sys_days{date};
        *out_year = date.year();
        return true;
    }
    // The text up to the next ':', which it takes too.
    bool take_field(std::string_view* out)
    {
        const char* first = p;
        while (p != end && *p != ':')
            ++p;
        *out = std::string_view(first, static_cast<std::size_t>(p - first));
        return take(':');
    }
};

}  // namespace

bool locale_service::parse_era(std::string_view entry, era* out)
{
    cursor c{entry.data(), entry.data() + entry.size()};
    era e{};
    if (c.take('+'))
        e.direction = 1;
    else if (c.take('-'))
        e.direction = -1;
    else
        return false;

    sys_days start, end;
    year end_year;
    if (!c.take(':') || !c.take_number(true, &e.offset) || !c.take(':') || !c.take_date(&start, &e.start_year) ||
        !c.take(':'))
        return false;
    if (c.take('+', '*')) {
        e.first = start;
        e.last = sys_days{year::max() / December / 31};
    } else if (c.take('-', '*')) {
        e.first = sys_days{year::min() / January / 1};
        e.last = start;
    } else if (c.take_date(&end, &end_year)) {
        e.first = start < end ? start : end;
        e.last = start < end ? end : start;
    } else {
        return false;
    }
    if (!c.take(':'))
        return false;

    if (!c.take_field(&e.name))  // the format follows; what it says is not used here
        return false;
    *out = e;
    return true;
}

long locale_service::era_year(const era& e, year y)
{
    long away = static_cast<int>(y) - static_cast<int>(e.start_year);
    return e.offset + e.direction * (away < 0 ? -away : away);
}

namespace {

// Walks a list's entries in order, up to its count or its first empty entry: localedef writes
// none, so an empty one is past the list's end, wherever a damaged count says it ends.
struct entry_walk {
    locale_service::era_list rest;

    bool next(std::string_view* entry)
    {
        if (rest.count == 0)
            return false;
        const char* p = rest.data;
        const std::size_t size = rest.count > 0 ? std::strlen(p) : std::strcspn(p, ";");
        if (size == 0)
            return false;
        if (rest.count > 0)
            rest = {p + size + 1, rest.count - 1};
        else
            rest = {p[size] ? p + size + 1 : p + size, -1};
        *entry = std::string_view(p, size);
        return true;
    }
};

}  // namespace

bool locale_service::read_era_calendar(era_list list, era_calendar* out)
{
    *out = {nullptr, 0};
    std::size_t entries = 0;
    std::string_view entry;
    for (entry_walk walk{list}; walk.next(&entry);)
        ++entries;
    if (entries == 0)
        return true;
    auto* eras = static_cast<era*>(std::malloc(entries * sizeof(era)));
    if (!eras)
        return false;
    std::size_t count = 0;
    for (entry_walk walk{list}; walk.next(&entry);)
        count += parse_era(entry, &eras[count]);
    if (count == 0) {
        std::free(eras);
        eras = nullptr;
    }
    *out = {eras, count};
    return true;
}

void locale_service::free_era_calendar(era_calendar* calendar)
{
    std::free(calendar->eras);
    *calendar = {nullptr, 0};
}

locale_service::era_search locale_service::find_era(const era_calendar& calendar, year_month_day date, era_date* out)
{
    if (calendar.count == 0)
        return era_search::no_eras;
    const sys_days day{date};
    for (const era& e : std::span(calendar.eras, calendar.count)) {
        if (e.first <= day && day <= e.last) {
            *out = {e.name, era_year(e, date.year())};
            return era_search::found;
        }
    }
    return era_search::outside;
}
