// Era calendars as the host's locale data describes them. An entry reads
// "direction:offset:start_date:end_date:era_name:era_format", dates as yyyy/mm/dd, where a
// negative year counts back from 1 BC (-1 is 1 BC) and end_date may be "+*" or "-*", open-ended
// forward or backward. An entry that does not read so is skipped as a whole. A locale's entries
// are read once, when it is loaded, into a table that each search then walks.
#include "service.h"

#include <cstring>

namespace {

using namespace std::chrono;

struct cursor {
    const char* p;
    const char* end;

    bool at(char c) const { return p < end && *p == c; }
    bool take(char c)
    {
        if (!at(c))
            return false;
        ++p;
        return true;
    }
};

// At most nine digits, so that no sum of these overflows.
bool take_number(cursor& c, bool signed_, long* out)
{
    bool negative = signed_ && c.take('-');
    long value = 0;
    int digits = 0;
    for (; c.p < c.end && *c.p >= '0' && *c.p <= '9'; ++c.p, ++digits) {
        if (digits == 9)
            return false;
        value = value * 10 + (*c.p - '0');
    }
    *out = negative ? -value : value;
    return digits > 0;
}

bool take_date(cursor& c, sys_days* out, year* out_year)
{
    long y, m, d;
    if (!take_number(c, true, &y) || !c.take('/') || !take_number(c, false, &m) || !c.take('/') ||
        !take_number(c, false, &d))
        return false;
    // No year 0 in this notation: -1 is 1 BC, which is year 0 counted the astronomers' way.
    if (y == 0 || y < -32767 || y > 32767 || m > 12 || d > 31)
        return false;
    year_month_day date{year{static_cast<int>(y < 0 ? y + 1 : y)}, month{static_cast<unsigned>(m)},
                        day{static_cast<unsigned>(d)}};
    if (!date.ok())
        return false;
    *out = sys_days{date};
    *out_year = date.year();
    return true;
}

}  // namespace

bool locale_service::parse_era(const char* entry, std::size_t size, era* out)
{
    cursor c{entry, entry + size};
    era e{};
    if (c.take('+'))
        e.direction = 1;
    else if (c.take('-'))
        e.direction = -1;
    else
        return false;

    sys_days start, end;
    year end_year;
    if (!c.take(':') || !take_number(c, true, &e.offset) || !c.take(':') || !take_date(c, &start, &e.start_year) ||
        !c.take(':'))
        return false;
    if (c.take('+')) {
        if (!c.take('*'))
            return false;
        e.first = start;
        e.last = sys_days{year::max() / December / 31};
    } else if (c.at('-') && c.p + 1 < c.end && c.p[1] == '*') {
        c.p += 2;
        e.first = sys_days{year::min() / January / 1};
        e.last = start;
    } else {
        if (!take_date(c, &end, &end_year))
            return false;
        e.first = start < end ? start : end;
        e.last = start < end ? end : start;
    }
    if (!c.take(':'))
        return false;

    e.name = c.p;
    while (c.p < c.end && *c.p != ':')
        ++c.p;
    e.name_size = static_cast<std::size_t>(c.p - e.name);
    if (!c.take(':'))  // the format follows; what it says is not used here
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

// Walks a list's entries in order; `rest` is the part not yet walked, itself a list.
struct entry_walk {
    locale_service::era_list rest;

    bool next(const char** entry, std::size_t* size)
    {
        const char* p = rest.data;
        if (rest.count == 0)
            return false;
        if (rest.count > 0) {
            *size = std::strlen(p);
            rest = {p + *size + 1, rest.count - 1};
        } else {
            *size = std::strcspn(p, ";");
            rest = p[*size] ? locale_service::era_list{p + *size + 1, -1} : locale_service::era_list{"", 0};
        }
        *entry = p;
        return true;
    }
};

}  // namespace

void locale_service::read_era_calendar(era_list list, era_calendar* out)
{
    entry_walk walk{list};
    const char* entry;
    std::size_t size;
    out->count = 0;
    while (out->count < era_calendar::capacity && walk.next(&entry, &size)) {
        if (parse_era(entry, size, &out->eras[out->count]))
            ++out->count;
    }
    out->rest = walk.rest;
}

locale_service::era_search locale_service::find_era(const era_calendar& calendar, sys_days day, era* out)
{
    for (int i = 0; i < calendar.count; ++i) {
        if (calendar.eras[i].first <= day && day <= calendar.eras[i].last) {
            *out = calendar.eras[i];
            return era_search::found;
        }
    }
    bool any = calendar.count > 0;
    entry_walk walk{calendar.rest};
    const char* entry;
    std::size_t size;
    while (walk.next(&entry, &size)) {
        era e;
        if (!parse_era(entry, size, &e))
            continue;
        any = true;
        if (e.first <= day && day <= e.last) {
            *out = e;
            return era_search::found;
        }
    }
    return any ? era_search::outside : era_search::no_eras;
}
