// Era calendars as glibc's localedef compiled them. Each entry is a record of eight 32-bit words
// (the direction '+' or '-', the offset, the start and the end date as year since 1900, month
// from 0 and day), then the era's name and format, each ending in a zero byte, padding to a
// multiple of four bytes from the record's start, and the two in wide characters. An open end
// is all INT32_MAX or all INT32_MIN. The dates are compared as numbers, whether or not they are
// calendar dates, and an era holds the days from either of its dates to the other; the
// arithmetic of era years wraps at 32 bits. That is how glibc's own strftime reads them.
#include "service.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace std::chrono;
using locale_service::era;
using locale_service::era_day;

struct record {
    std::uint32_t direction;
    std::int32_t offset;
    era_day start, end;
};
static_assert(sizeof(record) == 32);

// Reads the record at `p` into `out` and returns the one after it.
const char* read_record(const char* p, era* out)
{
    const char* const start = p;
    record r;
    std::memcpy(&r, p, sizeof r);
    p += sizeof r;
    const std::size_t name_size = std::strlen(p);
    out->name = std::string_view(p, name_size);
    p += name_size + 1;
    p += std::strlen(p) + 1;  // the format, which is not used here
    p += 3 - ((p - start + 3) & 3);
    for (int wide = 0; wide < 2; ++wide) {
        wchar_t c;
        do {
            std::memcpy(&c, p, sizeof c);
            p += sizeof c;
        } while (c != L'\0');
    }
    const bool forward = r.start <= r.end;
    out->low = forward ? r.start : r.end;
    out->high = forward ? r.end : r.start;
    out->start_year = r.start[0];
    out->offset = r.offset;
    out->step = (r.direction == '+' ? 1 : -1) * (forward ? 1 : -1);
    return p;
}

// How many entries the text holds before `count` or its first empty entry: localedef writes no
// empty entry, so one is past the list's end, wherever a damaged count says it ends.
std::uint32_t entries_in(const char* text, std::uint32_t count)
{
    std::uint32_t entries = 0;
    for (; entries < count && *text; ++entries)
        text += std::strlen(text) + 1;
    return entries;
}

}  // namespace

bool locale_service::read_era_calendar(era_data data, std::span<era> room, era_calendar* out)
{
    *out = {nullptr, 0};
    const std::uint32_t count = entries_in(data.text, data.count);
    if (count == 0)
        return true;
    auto* eras = count <= room.size() ? room.data() : static_cast<era*>(std::malloc(count * sizeof(era)));
    if (!eras)
        return false;
    const char* p = data.records;
    for (std::uint32_t i = 0; i < count; ++i)
        p = read_record(p, &eras[i]);
    *out = {eras, count};
    return true;
}

void locale_service::free_era_calendar(era_calendar* calendar, std::span<era> room)
{
    if (calendar->eras != room.data())
        std::free(calendar->eras);
    *calendar = {nullptr, 0};
}

locale_service::era_search locale_service::find_era(const era_calendar& calendar, year_month_day date, era_date* out)
{
    if (calendar.count == 0)
        return era_search::no_eras;
    const era_day day{static_cast<int>(date.year()) - 1900, static_cast<std::int32_t>(unsigned{date.month()}) - 1,
                      static_cast<std::int32_t>(unsigned{date.day()})};
    for (const era& e : std::span(calendar.eras, calendar.count)) {
        if (e.low <= day && day <= e.high) {
            const auto away = static_cast<std::uint32_t>(day[0]) - static_cast<std::uint32_t>(e.start_year);
            const auto year = static_cast<std::uint32_t>(e.offset) + away * static_cast<std::uint32_t>(e.step);
            *out = {e.name, static_cast<std::int32_t>(year)};
            return era_search::found;
        }
    }
    return era_search::outside;
}
