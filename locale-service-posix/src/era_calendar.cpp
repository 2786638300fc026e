// Era calendars as the host's locale data describes them. An entry reads
// "direction:offset:start_date:end_date:era_name:era_format", dates as yyyy/mm/dd, where a
// negative year counts back from 1 BC (-1 is 1 BC) and end_date may be "+*" or "-*", open-ended
// forward or backward. An entry that does not read so is skipped as a whole.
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

locale_service::era_search locale_service::find_era(era_list list, sys_days day, era* out)
{
    bool any = false;
    const char* p = list.data;
    for (int taken = 0;; ++taken) {
        const char* entry = p;
        if (list.count >= 0) {
            if (taken == list.count)
                break;
            p += std::strlen(p) + 1;
        } else {
            if (taken > 0 && p[-1] == '\0')
                break;
            p += std::strcspn(p, ";") + 1;
        }
        era e;
        if (!parse_era(entry, static_cast<std::size_t>(p - 1 - entry), &e))
            continue;
        any = true;
        if (e.first <= day && day <= e.last) {
            *out = e;
            return era_search::found;
        }
    }
    return any ? era_search::outside : era_search::no_eras;
}
