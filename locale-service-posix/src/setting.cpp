// The user's setting for dates, the LC_TIME category, resolved as POSIX does and read afresh at
// every call, so that a changed environment takes effect at once. The process's global locale is
// never touched.
#include "service.h"

#include <cstdlib>

namespace {

// A setting longer than this names no installed locale.
constexpr std::size_t longest_setting = 255;

// The variable's value where it is set and not empty, else null.
const char* value_of(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

const char* locale_service::user_setting()
{
    const char* setting = value_of("LC_ALL");
    if (!setting)
        setting = value_of("LC_TIME");
    if (!setting)
        setting = value_of("LANG");
    return setting ? setting : "C";
}

// newlocale would read a name with '/' as a file and one with ';' or '=' as a list of categories
// ("LC_TIME=ja_JP.UTF-8;..."), which setlocale refuses as a setting: the environment chooses no
// file, and a setting names one locale.
bool locale_service::names_a_locale(const char* setting)
{
    std::size_t size = 0;
    for (; setting[size]; ++size) {
        char c = setting[size];
        if (size == longest_setting || c == '/' || c == ';' || c == '=')
            return false;
    }
    return true;
}
