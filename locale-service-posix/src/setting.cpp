// The user's setting for dates, the LC_TIME category, resolved as POSIX does and read afresh at
// every call, so that a changed environment takes effect at once: one pass over the environment
// for the four variables that choose the locale. The process's global locale is never touched.
#include "service.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// The value of `variable` in `entry` ("NAME=value"), or null where the entry is another's. The
// comparison stops at the first byte that differs, which the entry's zero does at the latest.
const char* value_in(const char* entry, std::string_view variable)
{
    const auto [in_variable, in_entry] = std::mismatch(variable.begin(), variable.end(), entry);
    return in_variable == variable.end() ? in_entry : nullptr;
}

// Whether the variables found so far decide the name: no later entry can change it.
bool name_decided(const char* lc_all, const char* lc_time, const char* lang)
{
    return lc_all && (*lc_all || (lc_time && (*lc_time || lang)));
}

}  // namespace

locale_service::user_setting locale_service::read_user_setting()
{
    // As getenv does, the first entry of each name counts.
    const char* lc_all = nullptr;
    const char* lc_time = nullptr;
    const char* lang = nullptr;
    const char* locpath = nullptr;
    // clearenv() leaves no environment at all.
    for (char** entry = environ; entry && *entry && !(locpath && name_decided(lc_all, lc_time, lang)); ++entry) {
        const char* e = *entry;
        if (e[0] != 'L')
            continue;
        if (e[1] == 'C') {
            if (!lc_all && (lc_all = value_in(e + 2, "_ALL=")))
                continue;
            if (!lc_time)
                lc_time = value_in(e + 2, "_TIME=");
        } else if (e[1] == 'A') {
            if (!lang)
                lang = value_in(e + 2, "NG=");
        } else if (e[1] == 'O') {
            if (!locpath)
                locpath = value_in(e + 2, "CPATH=");
        }
    }
    const char* name = lc_all && *lc_all ? lc_all : lc_time && *lc_time ? lc_time : lang && *lang ? lang : "C";
    return {name, locpath ? locpath : ""};
}

bool locale_service::names_one_locale(const char* name, std::size_t* size)
{
    *size = strnlen(name, longest_name + 1);
    return *size <= longest_name && !std::memchr(name, ';', *size);
}
