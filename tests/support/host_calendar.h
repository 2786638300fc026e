// What the host's own C library says about a date in a locale: the reference the answers of the
// date formatter are checked against.
#pragma once

#include <string>

namespace test_support {

struct civil_date {
    int year;
    unsigned month, day;
};

// "2020-5-1": for naming a date in a test's trace.
std::string to_string(civil_date date);

// strftime_l with `format` for `date` in the named locale (its LC_TIME category), looked up
// among the locales compiled for the tests.
std::string host_strftime(const std::string& locale_name, const std::string& format, civil_date date);

// The era name and two-digit era year the host gives for `date` ("%EC" and the last two digits
// of "%Ey"), as the probe's picture "ggyy" asks for them.
std::string host_era_and_year(const std::string& locale_name, civil_date date);

// The folder of the locales compiled for the tests, for LOCPATH.
std::string locale_dir();

}  // namespace test_support
