// The host's locale data. The user's setting for dates is the LC_TIME category, resolved as POSIX
// does at every call, so that a changed setting takes effect at once; the process's global locale
// is never touched. Each thread keeps the locale it last loaded, with its day and month names and
// its era calendar, and reloads only when the setting has changed.
#include "service.h"

#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

extern "C" char** environ;

namespace {

// A setting longer than this names no installed locale; it means the C locale.
constexpr std::size_t longest_setting = 255;

locale_service::era_list era_list_of(locale_t names)
{
    const char* data = nl_langinfo_l(ERA, names);
    if (!data)
        return {"", 0};
#ifdef __GLIBC__
    // glibc keeps the entries one after another, each ending in a zero byte, and counts them apart
    // in a 32-bit word. It comes in a pointer whose other bits are not part of it (they are not
    // even zero for a locale loaded from a file).
    auto count =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, names)));
    return {data, static_cast<int>(count)};
#else
    return {data, -1};
#endif
}

locale_service::name name_of(locale_t names, nl_item item)
{
    const char* text = nl_langinfo_l(item, names);
    return {text, std::strlen(text)};
}

void read_names(locale_t names, locale_service::calendar_names* out)
{
    for (int abbreviated = 0; abbreviated < 2; ++abbreviated) {
        for (int day = 0; day < 7; ++day)
            out->days[abbreviated][day] = name_of(names, (abbreviated ? ABDAY_1 : DAY_1) + day);
        for (int month = 0; month < 12; ++month) {
            locale_service::name beside_day = name_of(names, (abbreviated ? ABMON_1 : MON_1) + month);
            out->months[abbreviated][1][month] = beside_day;
            out->months[abbreviated][0][month] = beside_day;
#ifdef __GLIBC__
            // glibc also has the stand-alone form, where a language's month names differ so.
            locale_service::name alone = name_of(names, (abbreviated ? _NL_ABALTMON_1 : ALTMON_1) + month);
            if (alone.size > 0)
                out->months[abbreviated][0][month] = alone;
#endif
        }
    }
}

// A locale as this thread loaded it, with its names and era calendar read from it then.
struct loaded_locale {
    locale_t locale = nullptr;
    locale_service::calendar_names names;
    locale_service::era_calendar calendar;

    void load(locale_t loaded)
    {
        if (locale)
            freelocale(locale);
        locale = loaded;
        if (locale) {
            read_names(locale, &names);
            locale_service::read_era_calendar(era_list_of(locale), &calendar);
        }
    }
    ~loaded_locale() { load(nullptr); }

    locale_service::locale_info info() const { return {&names, &calendar}; }
};

struct thread_locales {
    char setting[longest_setting + 1] = "";  // the setting last loaded; never empty once loaded
    loaded_locale user;                      // no locale where the setting names no installed one
    loaded_locale c;
};

thread_local thread_locales locales;

locale_service::locale_info c_locale()
{
    if (!locales.c.locale)
        locales.c.load(newlocale(LC_ALL_MASK, "C", nullptr));
    if (!locales.c.locale)
        return {nullptr, nullptr};
    return locales.c.info();
}

// The value in `entry` where it reads `name_is` (as "LANG=") and then the value, else null.
const char* value_of(const char* entry, const char* name_is)
{
    while (*name_is && *entry == *name_is) {
        ++entry;
        ++name_is;
    }
    return *name_is ? nullptr : entry;
}

// LC_ALL, else LC_TIME, else LANG, each only where it is not empty, else "C"; where a name is in
// the environment twice, its first value counts, as for getenv. One pass over the environment,
// where three getenv calls would walk it three times.
const char* setting()
{
    const char *lc_all = nullptr, *lc_time = nullptr, *lang = nullptr;
    for (char** entry = environ; entry && *entry; ++entry) {  // clearenv() leaves no environment at all
        const char* e = *entry;
        if (e[0] != 'L')
            continue;
        if (e[1] == 'C' && e[2] == '_') {
            if (!lc_all && (lc_all = value_of(e + 3, "ALL=")) && *lc_all)
                return lc_all;  // nothing can come before it
            if (!lc_time)
                lc_time = value_of(e + 3, "TIME=");
        } else if (!lang) {
            lang = value_of(e + 1, "ANG=");
        }
    }
    for (const char* value : {lc_all, lc_time, lang}) {
        if (value && *value)
            return value;
    }
    return "C";
}

locale_service::locale_info user_locale()
{
    const char* name = setting();
    std::size_t size = strnlen(name, longest_setting + 1);
    // A setting with a '/' names a file rather than a locale; the environment chooses no file.
    if (size > longest_setting || std::memchr(name, '/', size))
        return c_locale();
    if (std::strcmp(locales.setting, name) != 0) {
        locales.user.load(newlocale(LC_TIME_MASK, name, nullptr));
        std::memcpy(locales.setting, name, size + 1);
    }
    if (!locales.user.locale)
        return c_locale();
    return locales.user.info();
}

}  // namespace

locale_service::locale_info locale_service::find_locale(LCID id)
{
    switch (id) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
        return user_locale();
    case LOCALE_INVARIANT:
        return c_locale();
    default:
        return {nullptr, nullptr};
    }
}
