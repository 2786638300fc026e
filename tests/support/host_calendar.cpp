#include "host_calendar.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <locale.h>
#include <stdexcept>

namespace test_support {

std::string host_strftime(const std::string& locale_name, const std::string& format, civil_date date)
{
    setenv("LOCPATH", locale_dir().c_str(), 1);
    locale_t loc = newlocale(LC_TIME_MASK, locale_name.c_str(), nullptr);
    if (!loc)
        throw std::runtime_error("locale not installed: " + locale_name);
    using namespace std::chrono;
    year_month_day ymd{year{date.year}, month{date.month}, day{date.day}};
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = static_cast<int>(date.month) - 1;
    tm.tm_mday = static_cast<int>(date.day);
    tm.tm_wday = static_cast<int>(weekday{sys_days{ymd}}.c_encoding());
    tm.tm_yday = (sys_days{ymd} - sys_days{ymd.year() / January / 1}).count();
    char text[512];
    std::size_t size = strftime_l(text, sizeof text, format.c_str(), &tm, loc);
    freelocale(loc);
    return std::string(text, size);
}

std::string to_string(civil_date date)
{
    return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

std::string host_era_and_year(const std::string& locale_name, civil_date date)
{
    std::string year = host_strftime(locale_name, "%Ey", date);
    return host_strftime(locale_name, "%EC", date) + year.substr(year.size() < 2 ? 0 : year.size() - 2);
}

std::string locale_dir()
{
    return TEST_LOCALE_DIR;
}

}  // namespace test_support
