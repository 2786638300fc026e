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

// The first entry from `entry` on that starts with L, as the four variables do, or the end.
char** starting_with_l(char** entry)
{
    while (*entry && (*entry)[0] != 'L')
        ++entry;
    return entry;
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
    for (char** entry = environ ? starting_with_l(environ) : nullptr; entry && *entry;
         entry = starting_with_l(entry + 1)) {
        const char* e = *entry;
        // Only an entry that sets one of the four can end the scan.
        if (e[1] == 'C') {
            if (lc_all || !(lc_all = value_in(e + 2, "_ALL="))) {
                if (lc_time || !(lc_time = value_in(e + 2, "_TIME=")))
                    continue;
            }
        } else if (e[1] == 'A') {
            if (lang || !(lang = value_in(e + 2, "NG=")))
                continue;
        } else if (e[1] == 'O') {
            if (locpath || !(locpath = value_in(e + 2, "CPATH=")))
                continue;
        } else {
            continue;
        }
        if (locpath && name_decided(lc_all, lc_time, lang))
            break;
    }
    const char* name = lc_all && *lc_all ? lc_all : lc_time && *lc_time ? lc_time : lang && *lang ? lang : "C";
    return {name, locpath ? locpath : ""};
}

bool locale_service::names_one_locale(const char* name, std::size_t* size)
{
    // memchr stops at the first zero, as strnlen would.
    const void* end = std::memchr(name, '\0', longest_name + 1);
    if (!end)
        return false;
    *size = static_cast<std::size_t>(static_cast<const char*>(end) - name);
    return !std::memchr(name, ';', *size);
}
