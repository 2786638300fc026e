// Day and month names, as the locale's data gives them, in its code set.
#include "service.h"

#include <langinfo.h>

namespace {

std::string_view item(locale_t names, nl_item which)
{
    return nl_langinfo_l(which, names);
}

}  // namespace

std::string_view locale_service::day_name(locale_t names, std::chrono::weekday day, name_length length)
{
    return item(names, (length == name_length::full ? DAY_1 : ABDAY_1) + static_cast<int>(day.c_encoding()));
}

std::string_view locale_service::month_name(locale_t names, std::chrono::month month, name_length length,
                                            month_form form)
{
    const int index = static_cast<int>(static_cast<unsigned>(month)) - 1;
#ifdef __GLIBC__
    // glibc also has the stand-alone form, where a language's month names differ so.
    if (form == month_form::alone) {
        std::string_view alone = item(names, (length == name_length::full ? ALTMON_1 : _NL_ABALTMON_1) + index);
        if (!alone.empty())
            return alone;
    }
#else
    (void)form;
#endif
    return item(names, (length == name_length::full ? MON_1 : ABMON_1) + index);
}
