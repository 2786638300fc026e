// What the stand-in's files share. Nothing here is part of the platform's interface. Data flows
// one way: the arguments (get_date_format.cpp), the setting (setting.cpp), the locale it names
// (locale_store.cpp), the era that holds the date (era_calendar.cpp), the picture (picture.cpp)
// with the locale's names (names.cpp), and the buffer.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <span>
#include <string_view>

namespace locale_service {

// Thread error state (last_error.cpp): records `code` as the thread's last error and returns 0,
// the value every failing call returns.
int fail(DWORD code);

// The user's setting for dates (setting.cpp): LC_ALL, else LC_TIME, else LANG, each only where it
// is not empty, as the environment holds them at this call; else "C".
const char* user_setting();

// Whether `setting` may name an installed locale. One with '/' names a file, one with ';' or '='
// is a list of categories, and one over 255 bytes names nothing installed: they mean C.
bool names_a_locale(const char* setting);

// The era calendar (era_calendar.cpp).

struct era {
    int direction;  // +1: the era year grows moving away from the start date; -1: it shrinks
    long offset;    // the era year at the start date
    std::chrono::year start_year;
    std::chrono::sys_days first, last;  // the days the era holds, both included
    std::string_view name;
};

// Reads one entry, "direction:offset:start:end:name:format". False where it is malformed.
bool parse_era(std::string_view entry, era* out);

// The era year of `e` in the Gregorian year `year`.
long era_year(const era& e, std::chrono::year year);

// A locale's era entries as its data holds them: `count` zero-terminated entries one after
// another, or, where `count` is negative, one zero-terminated text of entries separated by ';'.
struct era_list {
    const char* data;
    int count;
};

// A locale's well-formed era entries, in the list's order.
struct era_calendar {
    era* eras;  // from malloc, null where there are none
    std::size_t count;
};

// Reads every well-formed entry of `list`; an empty entry ends it. False where the table could
// not be allocated.
bool read_era_calendar(era_list list, era_calendar* out);
void free_era_calendar(era_calendar* calendar);

// A date as an era calendar counts it.
struct era_date {
    std::string_view name;
    long year;
};

enum class era_search { found, outside, no_eras };

// The first era that holds `date`; `outside` where none does, `no_eras` where the calendar has
// no era at all, so that the locale has no era calendar.
era_search find_era(const era_calendar& calendar, std::chrono::year_month_day date, era_date* out);

// Day and month names (names.cpp).

enum class name_length { abbreviated, full };
// The form of a month name: the one used beside a day number, or the one that stands alone.
enum class month_form { beside_day, alone };

class calendar_names {
public:
    std::string_view day(std::chrono::weekday day, name_length length) const
    {
        return days_[static_cast<int>(length)][day.c_encoding()];
    }
    std::string_view month(std::chrono::month month, name_length length, month_form form) const
    {
        return months_[static_cast<int>(length)][static_cast<int>(form)][static_cast<unsigned>(month) - 1];
    }

    // Reads them from the locale's data, in its code set.
    void read(locale_t names);

private:
    std::string_view days_[2][7];
    std::string_view months_[2][2][12];
};

// The host's locales (locale_store.cpp).

struct host_locale {
    locale_t locale = nullptr;
    era_calendar calendar = {nullptr, 0};
    bool call_owns = false;               // loaded for one call, where the process has loaded too many to keep it
    std::atomic<bool> names_read{false};  // read when a picture first needs them
    calendar_names names;
};

// The locale `id` stands for, or 0 and the error code in `error`. The user's and the system's
// default both mean the setting at this call. Pass what it gives to release_locale.
host_locale* find_locale(LCID id, DWORD* error);
void release_locale(host_locale* locale);

// The locale's day and month names, read from it the first time they are asked for.
const calendar_names& names_of(host_locale& locale);

// The picture language (picture.cpp).

struct calendar_date {
    std::chrono::year_month_day date;
    const era_date* era;  // null: the Gregorian calendar, which names no era
};

// Renders `picture` for `when` with the names of `locale`, writes at most out.size() bytes of it
// and returns the size of the whole rendering.
std::uint64_t render_picture(const char* picture, host_locale& locale, const calendar_date& when, std::span<char> out);

}  // namespace locale_service
