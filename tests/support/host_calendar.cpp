/*
 * Answers what the C library gives for a date in a test locale, by handing a filled-in std::tm to
 * strftime_l and to the era functions. A host_locale owns one locale handle from construction to
 * destruction, and its formatting and era queries read through that handle. The free functions
 * build a temporary host_locale for each call, so they share no handle, though each construction
 * sets LOCPATH for the whole process.
 */
#include "host_calendar.h"

#include "era_rules.h"
#include "test_locales.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <stdexcept>

namespace test_support {

host_locale::host_locale(const std::string& name)
{
    // LOCPATH must be set before newlocale, which reads it to find the compiled locales; any
    // earlier value is replaced.
    setenv("LOCPATH", locale_dir().c_str(), 1);
    locale_ = newlocale(LC_TIME_MASK, name.c_str(), nullptr);
    if (!locale_)
        throw std::runtime_error("locale not installed: " + name);
}

host_locale::~host_locale()
{
    freelocale(locale_);
}

namespace {

std::tm tm_of(civil_date date)
{
    using namespace std::chrono;
    const year_month_day ymd{year{date.year}, month{date.month}, day{date.day}};
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so 1 January 1100 becomes tm_year -800 and
    // tm_mon 0.
    tm.tm_year = date.year - 1900;
    tm.tm_mon = static_cast<int>(date.month) - 1;
    tm.tm_mday = static_cast<int>(date.day);
    tm.tm_wday = static_cast<int>(weekday{sys_days{ymd}}.c_encoding());
    // Days since 1 January, which itself gives 0; 1 May 2020 gives 31 + 29 + 31 + 30 = 121.
    tm.tm_yday = static_cast<int>((sys_days{ymd} - sys_days{ymd.year() / January / 1}).count());
    return tm;
}

}  // namespace

std::string host_locale::strftime(const std::string& format, civil_date date) const
{
    const std::tm tm = tm_of(date);
    char text[512];
    // The size excludes the ending zero. It is 0 both for empty output and for text that does not
    // fit the buffer, so either case returns an empty string.
    std::size_t size = strftime_l(text, sizeof text, format.c_str(), &tm, locale_);
    return std::string(text, size);
}

bool host_locale::has_era_calendar() const
{
    return ::era_count(locale_) != 0;
}

bool host_locale::era_holds(civil_date date) const
{
    const std::tm tm = tm_of(date);
    return ::era_holds(locale_, &tm) != 0;
}

std::vector<std::string> host_locale::era_entries() const
{
    // glibc keeps its entries one after another, each ending in a zero byte.
    std::vector<std::string> entries;
    const char* p = nl_langinfo_l(ERA, locale_);
    for (std::uint32_t i = 0, count = ::era_count(locale_); i < count; ++i, p += std::strlen(p) + 1)
        entries.emplace_back(p);
    return entries;
}

std::string era_year_text(long year, int keep)
{
    char text[32];
    ::era_year_text(year, keep, text, sizeof text);
    return text;
}

std::string host_strftime(const std::string& locale_name, const std::string& format, civil_date date)
{
    return host_locale(locale_name).strftime(format, date);
}

std::string to_string(civil_date date)
{
    return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

std::string host_era_and_year(const std::string& locale_name, civil_date date)
{
    const host_locale host(locale_name);
    // std::stol throws if the "%Ey" text does not start with a number.
    return host.strftime("%EC", date) + era_year_text(std::stol(host.strftime("%Ey", date)), 2);
}

std::string probe_answer(const std::string& locale_name)
{
    const civil_date probe = probe_day;
    const host_locale host(locale_name);
    std::string text;
    if (!host.has_era_calendar()) {
        text = host.strftime("%y", probe);
    } else if (!host.era_holds(probe)) {
        return "0|87|";
    } else {
        text = host_era_and_year(locale_name, probe);
    }
    // The count includes an ending zero byte: without an era calendar the year 1100 gives "00",
    // hence "3|0|00".
    return std::to_string(text.size() + 1) + "|0|" + text;
}

std::string locale_dir()
{
    return TEST_LOCALE_DIR;
}

}  // namespace test_support
