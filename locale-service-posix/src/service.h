// What the stand-in's files share. Nothing here is part of the platform's interface. Data flows
// one way: the arguments (get_date_format.cpp), the setting (setting.cpp), the locale it names
// (locale_store.cpp) with its era calendar (era_calendar.cpp) and names (names.cpp), the era that
// holds the date, the picture (picture.cpp), and the buffer.
#pragma once

#include <windows.h>

#include <array>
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

// The user's setting (setting.cpp).

// The longest locale name glibc looks up; a longer one names nothing installed.
inline constexpr std::size_t longest_name = 255;

// What chooses the locale for dates, as the environment holds it at this call: the name (LC_ALL,
// else LC_TIME, else LANG, each only where it is not empty, else "C") and the folders searched
// first (LOCPATH, "" where it is unset or empty).
struct user_setting {
    const char* name;
    const char* locpath;
};
user_setting read_user_setting();

// Whether newlocale reads `name` as setlocale does: one name of one locale, no longer than
// longest_name, whose size it then gives. newlocale takes a name with ';' for a list of
// categories.
bool names_one_locale(const char* name, std::size_t* size);

// The era calendar (era_calendar.cpp).

// A locale's compiled era entries: the bytes that hold the records, and the count of records
// the locale claims.
struct era_data {
    std::string_view records;
    std::uint32_t count;
};
era_data era_data_of(locale_t locale);

// A day as glibc compares them: the year since 1900, the month from 0 and the day of the month,
// each any number, in that order.
using era_day = std::array<std::int32_t, 3>;

struct era {
    era_day low, high;        // the days the era holds, both included, whichever was written first
    std::int32_t start_year;  // of the start date, since 1900
    std::int32_t offset;      // the era year in the start year
    std::int32_t step;        // what the era year grows by in each year after the start year
    std::string_view name;
};

// A locale's eras, in the order of its entries.
struct era_calendar {
    era* eras;  // in the room it was read into, or from malloc; null where there are none
    std::size_t count;
    bool defined;  // the locale has an era calendar, even where none of its eras could be read
};

// Reads the eras of `data` into `room` where they fit, else into a table from malloc; none where
// the records the count claims do not lie whole within the data. False where the table could not
// be allocated.
bool read_era_calendar(era_data data, std::span<era> room, era_calendar* out);
void free_era_calendar(era_calendar* calendar, std::span<era> room);

// A date as an era calendar counts it.
struct era_date {
    std::string_view name;
    long year;
};

enum class era_search { found, outside, no_calendar };

// The first era that holds `date`; `outside` where none does, `no_calendar` where the locale has
// no era calendar.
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
    void read(locale_t locale);

private:
    std::string_view days_[2][7];
    std::string_view months_[2][2][12];
};

// A locale's day and month names, read from `locale` the first time a picture asks for them.
struct locale_names {
    locale_t locale = nullptr;
    std::atomic<bool> ready{false};
    calendar_names names;

    const calendar_names& get() { return ready.load(std::memory_order_acquire) ? names : read_now(); }
    const calendar_names& read_now();
};

// The host's locales (locale_store.cpp).

// Holds the stand-in's one lock, which guards what the store adds and the names it reads, for
// its scope, where another thread could want it.
class store_guard {
public:
    store_guard();
    ~store_guard();
    store_guard(const store_guard&) = delete;
    store_guard& operator=(const store_guard&) = delete;

private:
    bool locked_;
};

// Eras a locale keeps in place, without a table from malloc: as many as any locale of the host
// has (ja_JP), so that a run from the locale archive binds no malloc.
inline constexpr std::size_t eras_in_place = 11;

struct loaded_locale {
    locale_names names;
    era_calendar calendar = {nullptr, 0, false};
    era era_room[eras_in_place] = {};
};

// The locale `id` stands for, or null and the error code in `error`. The user's and the system's
// default both mean the setting at this call.
loaded_locale* find_locale(LCID id, DWORD* error);

// The picture language (picture.cpp).

struct calendar_date {
    std::chrono::year_month_day date;
    const era_date* era;  // null: the Gregorian calendar, which names no era
};

// Renders `picture` for `when`, with `names` where it has a day or month name, writes at most
// out.size() bytes of it and returns the size of the whole rendering.
std::uint64_t render_picture(const char* picture, locale_names& names, const calendar_date& when, std::span<char> out);

}  // namespace locale_service
