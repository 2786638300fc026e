// GetDateFormatA's arguments and buffer. Checks run in this order, and the first that fails
// names the error: buffer and capacity, flags, locale, picture, date, calendar, size.
#include "service.h"

#include <bit>
#include <climits>
#include <ctime>

namespace {

using namespace std::chrono;
using namespace locale_service;

constexpr DWORD with_picture = DATE_USE_ALT_CALENDAR | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
constexpr DWORD formats = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH | DATE_MONTHDAY;
constexpr DWORD reading_marks = DATE_LTRREADING | DATE_RTLREADING | DATE_AUTOLAYOUT;

bool flags_valid(DWORD flags, bool has_picture)
{
    if (has_picture)
        return (flags & ~with_picture) == 0;
    return (flags & ~(with_picture | formats | reading_marks)) == 0 && std::popcount(flags & formats) <= 1 &&
           std::popcount(flags & reading_marks) <= 1;
}

// The years the platform's SYSTEMTIME allows, from year 1 on, where the platform is reported to
// refuse dates before 1601. Time fields and the day of the week are not read.
bool read_date(const SYSTEMTIME* date, year_month_day* out)
{
    if (!date) {
        std::time_t now = std::time(nullptr);
        std::tm local;
        if (!localtime_r(&now, &local))
            return false;
        *out = year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
               day{static_cast<unsigned>(local.tm_mday)};
        return out->ok();
    }
    // month and day keep only values up to 255, so larger ones must not reach them.
    if (date->wYear < 1 || date->wYear > 30827 || date->wMonth > 12 || date->wDay > 31)
        return false;
    *out = year{date->wYear} / month{date->wMonth} / day{date->wDay};
    return out->ok();
}

// The call once the locale is at hand; `out` is empty for a size query.
int format(loaded_locale& locale, DWORD flags, const SYSTEMTIME* lpDate, LPCSTR picture, std::span<char> out)
{
    // The locale's own formats, chosen by the flags, are the one thing this host does not answer.
    if (!picture)
        return fail(ERROR_INVALID_PARAMETER);
    calendar_date when{};
    if (!read_date(lpDate, &when.date))
        return fail(ERROR_INVALID_PARAMETER);

    era_date in_era;
    if (flags & DATE_USE_ALT_CALENDAR) {
        switch (find_era(locale.calendar, when.date, &in_era)) {
        case era_search::found:
            when.era = &in_era;
            break;
        case era_search::outside:  // the date lies before, after or between the calendar's eras
            return fail(ERROR_INVALID_PARAMETER);
        case era_search::no_calendar:
            break;
        }
    }

    const std::uint64_t text = render_picture(picture, locale.names, when, out);
    // The count includes the terminating zero, and must be an int.
    if (text >= INT_MAX || (!out.empty() && text >= out.size()))
        return fail(ERROR_INSUFFICIENT_BUFFER);
    if (!out.empty())
        out[text] = '\0';
    return static_cast<int>(text) + 1;
}

}  // namespace

extern "C" int WINAPI GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat,
                                     LPSTR lpDateStr, int cchDate)
{
    if (cchDate < 0 || (cchDate > 0 && !lpDateStr))
        return fail(ERROR_INVALID_PARAMETER);
    if (!flags_valid(dwFlags, lpFormat != nullptr))
        return fail(ERROR_INVALID_FLAGS);
    DWORD error;
    loaded_locale* locale = find_locale(Locale, &error);
    if (!locale)
        return fail(error);
    return format(*locale, dwFlags, lpDate, lpFormat, std::span<char>(lpDateStr, static_cast<std::size_t>(cchDate)));
}
