// Era calendars as glibc's localedef compiles them (locale/programs/ld-time.c) and glibc's own
// strftime reads them (time/era.c, _nl_init_era_entries). The count is a 32-bit word; the records
// lie one after another, each eight 32-bit words (the direction '+' or '-', the offset, the start
// and the end date as year since 1900, month from 0 and day), then the era's name and format, each
// ending in a zero byte, padding to a multiple of four bytes from the record's start, and the two
// again in 32-bit wide characters. An open end is all INT32_MAX or all INT32_MIN. The dates are
// compared as numbers, whether or not they are calendar dates, and an era holds the days from
// either of its dates to the other; the arithmetic of era years wraps at 32 bits.
//
// Nothing is read outside the records' data. Where the count claims more records than the data
// holds, the locale still has an era calendar, but none of its eras can be read: no era holds any
// date, as in glibc, which cannot allocate a table of so many.
#include "service.h"

#include <cstdlib>
#include <cstring>
#include <langinfo.h>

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

// The least a record takes: its words, an empty name and format with their padding, and an
// empty wide name and format.
constexpr std::size_t smallest_record = sizeof(record) + 4 + 2 * sizeof(std::uint32_t);

// The text from `at` up to its zero byte, moving `at` past that zero; false where no zero ends it
// within `data`.
bool take_text(std::string_view data, std::size_t* at, std::string_view* text)
{
    const std::size_t zero = data.find('\0', *at);
    if (zero == std::string_view::npos)
        return false;
    *text = data.substr(*at, zero - *at);
    *at = zero + 1;
    return true;
}

// Moves `at` past a text of 32-bit characters and its zero word; false where none ends it within
// `data`.
bool skip_wide_text(std::string_view data, std::size_t* at)
{
    for (std::uint32_t c = 1; c != 0; *at += sizeof c) {
        if (data.size() - *at < sizeof c)
            return false;
        std::memcpy(&c, data.data() + *at, sizeof c);
    }
    return true;
}

// Reads the record at `at` in `data` into `out`, moving `at` to the record after it; false where
// it does not lie whole within `data`.
bool read_record(std::string_view data, std::size_t* at, era* out)
{
    const std::size_t start = *at;
    record r;
    if (data.size() - start < sizeof r)
        return false;
    std::memcpy(&r, data.data() + start, sizeof r);
    *at += sizeof r;
    std::string_view format;
    if (!take_text(data, at, &out->name) || !take_text(data, at, &format))
        return false;
    *at += 3 - ((*at - start + 3) & 3);
    if (*at > data.size() || !skip_wide_text(data, at) || !skip_wide_text(data, at))
        return false;
    const bool forward = r.start <= r.end;
    out->low = forward ? r.start : r.end;
    out->high = forward ? r.end : r.start;
    out->start_year = r.start[0];
    out->offset = r.offset;
    out->step = (r.direction == '+' ? 1 : -1) * (forward ? 1 : -1);
    return true;
}

}  // namespace

locale_service::era_data locale_service::era_data_of(locale_t locale)
{
#ifdef __GLIBC__
    // The count is the 32-bit word of the union nl_langinfo_l hands back as a pointer: its first
    // four bytes, whatever the byte order. The records end where the next item's data begins.
    const char* count_item = nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, locale);
    std::uint32_t count;
    static_assert(sizeof count_item >= sizeof count);
    std::memcpy(&count, &count_item, sizeof count);
    const char* records = nl_langinfo_l(_NL_TIME_ERA_ENTRIES, locale);
    const char* next = nl_langinfo_l(_NL_WABDAY_1, locale);
    const auto size = next > records ? static_cast<std::size_t>(next - records) : 0;
    return {std::string_view(records, size), count};
#else
    // Other C libraries keep no compiled era entries to read.
    (void)locale;
    return {{}, 0};
#endif
}

bool locale_service::read_era_calendar(era_data data, std::span<era> room, era_calendar* out)
{
    *out = {nullptr, 0, data.count != 0};
    if (data.count == 0 || data.count > data.records.size() / smallest_record)
        return true;
    auto* eras = data.count <= room.size() ? room.data() : static_cast<era*>(std::malloc(data.count * sizeof(era)));
    if (!eras)
        return false;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < data.count; ++i) {
        if (!read_record(data.records, &at, &eras[i])) {
            if (eras != room.data())
                std::free(eras);
            return true;
        }
    }
    *out = {eras, data.count, true};
    return true;
}

void locale_service::free_era_calendar(era_calendar* calendar, std::span<era> room)
{
    if (calendar->eras != room.data())
        std::free(calendar->eras);
    *calendar = {nullptr, 0, false};
}

locale_service::era_search locale_service::find_era(const era_calendar& calendar, year_month_day date, era_date* out)
{
    if (!calendar.defined)
        return era_search::no_calendar;
    const era_day day{static_cast<int>(date.year()) - 1900, static_cast<std::int32_t>(unsigned{date.month()}) - 1,
                      static_cast<std::int32_t>(unsigned{date.day()})};
    for (const era& e : std::span(calendar.eras, calendar.count)) {
        // Most eras are ruled out by their years alone.
        if (day[0] < e.low[0] || day[0] > e.high[0])
            continue;
        if (e.low <= day && day <= e.high) {
            const auto away = static_cast<std::uint32_t>(day[0]) - static_cast<std::uint32_t>(e.start_year);
            const auto year = static_cast<std::uint32_t>(e.offset) + away * static_cast<std::uint32_t>(e.step);
            *out = {e.name, static_cast<std::int32_t>(year)};
            return era_search::found;
        }
    }
    return era_search::outside;
}
