// The host's locale data. The user's setting for dates is the LC_TIME category, resolved as POSIX
// does at every call, so that a changed setting takes effect at once; the process's global locale
// is never touched. Each thread keeps the locale it last loaded and reloads only when the setting
// has changed.
#include "service.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace {

// A setting longer than this names no installed locale; it means the C locale.
constexpr std::size_t longest_setting = 255;

struct loaded_setting {
    char name[longest_setting + 1] = "";
    bool loaded = false;
    locale_t locale = nullptr;  // null where the setting names no installed locale

    ~loaded_setting()
    {
        if (locale)
            freelocale(locale);
    }
};

thread_local loaded_setting user;

locale_t c_locale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

const char* setting()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

locale_t user_locale()
{
    const char* name = setting();
    std::size_t size = strnlen(name, longest_setting + 1);
    // A setting with a '/' names a file rather than a locale; the environment chooses no file.
    if (size > longest_setting || std::memchr(name, '/', size))
        return c_locale();
    if (!user.loaded || std::strcmp(user.name, name) != 0) {
        if (user.locale)
            freelocale(user.locale);
        user.locale = newlocale(LC_TIME_MASK, name, nullptr);
        std::memcpy(user.name, name, size + 1);
        user.loaded = true;
    }
    return user.locale ? user.locale : c_locale();
}

}  // namespace

locale_t locale_service::find_locale(LCID id)
{
    switch (id) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
        return user_locale();
    case LOCALE_INVARIANT:
        return c_locale();
    default:
        return nullptr;
    }
}

const char* locale_service::day_name(locale_t names, std::chrono::weekday day, bool abbreviated)
{
    int first = abbreviated ? ABDAY_1 : DAY_1;  // Sunday
    return nl_langinfo_l(first + static_cast<int>(day.c_encoding()), names);
}

const char* locale_service::month_name(locale_t names, std::chrono::month month, bool abbreviated,
                                       [[maybe_unused]] bool beside_day)
{
    int index = static_cast<int>(static_cast<unsigned>(month)) - 1;
#ifdef __GLIBC__
    if (!beside_day) {
        const char* alone = nl_langinfo_l((abbreviated ? _NL_ABALTMON_1 : ALTMON_1) + index, names);
        if (*alone)
            return alone;
    }
#endif
    return nl_langinfo_l((abbreviated ? ABMON_1 : MON_1) + index, names);
}

locale_service::era_list locale_service::era_list_of(locale_t names)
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
