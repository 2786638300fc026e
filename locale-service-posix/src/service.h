// What the stand-in's files share. Nothing here is part of the platform's interface.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>

namespace locale_service {

// Thread error state (last_error.cpp): records `code` as the thread's last error and returns 0,
// the value every failing call returns.
int fail(DWORD code);

// The host locale (user_locale.cpp).

struct era_calendar;

// A name from the locale's data, with its size.
struct name {
    const char* text;
    std::size_t size;
};

// A locale's names of days and months, read when the locale was loaded.
struct calendar_names {
    name days[2][7];        // [abbreviated][Sunday is 0]
    name months[2][2][12];  // [abbreviated][beside a day number, not stand-alone][January is 0]
};

struct locale_info {
    const calendar_names* names;   // null where the identifier stands for no locale
    const era_calendar* calendar;  // read when the locale was loaded
};

// The locale an identifier stands for. The user's and the system's default both mean the host's
// LC_TIME setting as it is at this call.
locale_info find_locale(LCID id);

// The era calendar (era_calendar.cpp).

// A locale's era entries: `count` zero-terminated entries one after another, or, where `count`
// is negative, one zero-terminated text of entries separated by ';'.
struct era_list {
    const char* data;
    int count;
};

struct era {
    int direction;  // +1: the era year grows moving away from the start date; -1: it shrinks
    long offset;    // the era year at the start date
    std::chrono::year start_year;
    std::chrono::sys_days first, last;  // the days the era holds, both included
    const char* name;                   // not zero-terminated
    std::size_t name_size;
};

// Reads one entry, "direction:offset:start:end:name:format". False where it is malformed.
bool parse_era(const char* entry, std::size_t size, era* out);

long era_year(const era& e, std::chrono::year year);

// A locale's era calendar, read once: its well-formed entries in the list's order, as many as
// fit, and the part of the list that did not fit, which is read at each search.
struct era_calendar {
    static constexpr int capacity = 32;
    era eras[capacity];
    int count;
    era_list rest;
};

void read_era_calendar(era_list list, era_calendar* out);

enum class era_search { found, outside, no_eras };

// The first well-formed entry that holds `day`; `outside` where none does, `no_eras` where the
// calendar has no well-formed entry, so that the locale has no era calendar at all.
era_search find_era(const era_calendar& calendar, std::chrono::sys_days day, era* out);

// The picture language (picture.cpp).

struct calendar_date {
    std::chrono::year_month_day date;
    const era* in_era;  // null: the Gregorian calendar, which has no era name
};

// Renders `picture` for `when` with `names`, writes at most `capacity` bytes of it to `out` and
// returns the size of the whole rendering.
std::size_t render_picture(const char* picture, const calendar_names& names, const calendar_date& when, char* out,
                           std::size_t capacity);

}  // namespace locale_service
