// Day and month names, as the locale's data gives them, in its code set.
#include "service.h"

#include <langinfo.h>

void locale_service::calendar_names::read(locale_t locale)
{
    for (int length = 0; length < 2; ++length) {
        const bool full = length == static_cast<int>(name_length::full);
        for (int day = 0; day < 7; ++day)
            days_[length][day] = nl_langinfo_l((full ? DAY_1 : ABDAY_1) + day, locale);
        for (int month = 0; month < 12; ++month) {
            std::string_view beside_day = nl_langinfo_l((full ? MON_1 : ABMON_1) + month, locale);
            std::string_view alone = beside_day;
#ifdef __GLIBC__
            // glibc also has the stand-alone form, where a language's month names differ so.
            std::string_view alt = nl_langinfo_l((full ? ALTMON_1 : _NL_ABALTMON_1) + month, locale);
            if (!alt.empty())
                alone = alt;
#endif
            months_[length][static_cast<int>(month_form::beside_day)][month] = beside_day;
            months_[length][static_cast<int>(month_form::alone)][month] = alone;
        }
    }
}

const locale_service::calendar_names& locale_service::locale_names::read_now()
{
    const store_guard guard;
    if (!ready.load(std::memory_order_relaxed)) {
        names.read(locale);
        ready.store(true, std::memory_order_release);
    }
    return names;
}
