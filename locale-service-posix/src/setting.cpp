// The user's setting for dates, the LC_TIME category, resolved as POSIX does and read afresh at
// every call, so that a changed environment takes effect at once: one pass over the environment
// for the four variables that choose the locale. The process's global locale is never touched.
#include "service.h"

#include <cstring>
#include <unistd.h>

namespace {

// The value of `variable` in `entry` ("NAME=value"), or null where the entry is another's.
const char* value_in(const char* entry, std::string_view variable)
{
    return std::strncmp(entry, variable.data(), variable.size()) == 0 ? entry + variable.size() : nullptr;
}

}  // namespace

locale_service::user_setting locale_service::read_user_setting()
{
    // As getenv does, the first entry of each name counts.
    const char* lc_all = nullptr;
    const char* lc_time = nullptr;
    const char* lang = nullptr;
    const char* locpath = nullptr;
    if (environ) {  // clearenv() leaves none
        for (char** entry = environ; *entry; ++entry) {
            const char* e = *entry;
            if (e[0] != 'L')
                continue;
            const char* value;
            if (e[1] == 'C') {
                if (!lc_all && (value = value_in(e + 2, "_ALL=")))
                    lc_all = value;
                else if (!lc_time && (value = value_in(e + 2, "_TIME=")))
                    lc_time = value;
            } else if (e[1] == 'A') {
                if (!lang && (value = value_in(e + 2, "NG=")))
                    lang = value;
            } else if (e[1] == 'O') {
                if (!locpath && (value = value_in(e + 2, "CPATH=")))
                    locpath = value;
            }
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
