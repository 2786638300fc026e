// What the host's own C library says about a date in a locale: the reference the answers of the
// date formatter are checked against.
#pragma once

#include "probe_request.h"

#include <locale.h>
#include <string>
#include <vector>

namespace test_support {

struct civil_date {
    int year;
    unsigned month, day;
};

// The probe's date, 1 January 1100.
inline constexpr civil_date probe_day{.year = PROBE_YEAR, .month = 1, .day = 1};

// "2020-5-1": for naming a date in a test's trace.
std::string to_string(civil_date date);

// One of the locales compiled for the tests (its LC_TIME category), as the host's C library has it.
class host_locale {
public:
    explicit host_locale(const std::string& name);
    ~host_locale();
    host_locale(const host_locale&) = delete;
    host_locale& operator=(const host_locale&) = delete;

    // strftime_l with `format` for `date`.
    std::string strftime(const std::string& format, civil_date date) const;
    bool has_era_calendar() const;
    // Whether an era holds `date` (era_rules.h).
    bool era_holds(civil_date date) const;
    // The locale's era entries, "direction:offset:start:end:name:format" each.
    std::vector<std::string> era_entries() const;

private:
    locale_t locale_;
};

// An era year as the stand-in writes it (era_rules.h).
std::string era_year_text(long year, int keep);

// strftime_l with `format` for `date` in the named locale (its LC_TIME category), looked up
// among the locales compiled for the tests.
std::string host_strftime(const std::string& locale_name, const std::string& format, civil_date date);

// The era name and two-digit era year the host gives for `date` ("%EC" and the last two digits
// of "%Ey"), as the probe's picture "ggyy" asks for them.
std::string host_era_and_year(const std::string& locale_name, civil_date date);

// What the probe's request, the era name and two-digit year of 1 January 1100 under the
// alternative calendar, answers in the named locale, as "ret|error|text" from a thread whose
// last error was 0: the host's era and era year, its Gregorian year where the locale has no era
// calendar, and ERROR_INVALID_PARAMETER where no era holds the date.
std::string probe_answer(const std::string& locale_name);

// The folder of the locales compiled for the tests, for LOCPATH.
std::string locale_dir();

}  // namespace test_support
