// call_cost PAIR SIDE COUNT LAYOUT SETTING: makes COUNT warm calls of one side of a pair inside
// measured_calls, for callgrind to count (bench/run), in an environment it lays out itself, so
// that nothing the program is started with (valgrind's own variables) changes it: LC_ALL=SETTING
// and the LOCPATH it was started with, alone (clean), or with 48 other variables before both
// (names-last) or between them (locpath-first). Compiled apart from the library, without
// whole-program optimization, as a program that links the library is. A pair is a request to
// GetDateFormatA and the same work done with glibc; the sides:
//   stand-in   GetDateFormatA(LOCALE_USER_DEFAULT, ...)
//   host       the setting resolved with getenv (LC_ALL, else LC_TIME, else LANG) and LOCPATH,
//              both checked to be the ones whose locale_t is at hand, then strftime_l
//   strftime   strftime_l alone, with the locale_t at hand
//   nothing    an empty function, whose cost bench/run takes off the others
#include "probe_request.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <string>
#include <unistd.h>

namespace {

struct pair {
    const char* name;
    DWORD flags;
    const char* picture;
    const char* format;
};

const pair pairs[] = {
    {"probe", DATE_USE_ALT_CALENDAR, "ggyy", "%EC%Ey"},
    {"long", 0, "dddd, MMMM d, yyyy", "%A, %B %e, %Y"},
    {"numeric", 0, "dd/MM/yyyy", "%d/%m/%Y"},
};

const pair* chosen;
SYSTEMTIME date;
std::tm probe_tm;
char text[64];
char held_setting[256];
char held_locpath[256];
locale_t held;

const char* const names[] = {"LC_ALL", "LC_TIME", "LANG"};

const char* setting()
{
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "C";
}

const char* locpath()
{
    const char* value = std::getenv("LOCPATH");
    return value ? value : "";
}

// Called through a pointer the compiler cannot see through, as a program that links the library
// calls it: nothing is specialized for the constant arguments.
int(WINAPI* volatile get_date_format)(LCID, DWORD, const SYSTEMTIME*, LPCSTR, LPSTR, int) = GetDateFormatA;

[[gnu::noinline]] int stand_in()
{
    return get_date_format(LOCALE_USER_DEFAULT, chosen->flags, &date, chosen->picture, text, sizeof text);
}

[[gnu::noinline]] int host()
{
    if (std::strcmp(setting(), held_setting) != 0 || std::strcmp(locpath(), held_locpath) != 0)
        return 0;
    return static_cast<int>(strftime_l(text, sizeof text, chosen->format, &probe_tm, held));
}

[[gnu::noinline]] int bare_strftime()
{
    return static_cast<int>(strftime_l(text, sizeof text, chosen->format, &probe_tm, held));
}

[[gnu::noinline]] int nothing()
{
    asm volatile("");
    return 1;
}

[[gnu::noinline]] int measured_calls(int (*call)(), long count)
{
    int all = 1;
    for (long i = 0; i < count; ++i)
        all &= call() > 0;
    return all;
}

}  // namespace

// The environment of the calls, as LAYOUT orders it; false for a layout there is not.
bool lay_out(const char* layout, const char* setting)
{
    static std::string entries[50];
    static char* environment[51];
    const char* locpath = std::getenv("LOCPATH");
    if (!locpath)
        return false;
    std::string others[48];
    for (int i = 0; i < 48; ++i)
        others[i] = "VARIABLE_" + std::to_string(i + 1) + "=the value of variable " + std::to_string(i + 1);
    const std::string locpath_entry = std::string("LOCPATH=") + locpath,
                      setting_entry = std::string("LC_ALL=") + setting;
    int n = 0;
    if (std::strcmp(layout, "clean") == 0) {
        entries[n++] = locpath_entry;
    } else if (std::strcmp(layout, "names-last") == 0) {
        for (const std::string& other : others)
            entries[n++] = other;
        entries[n++] = locpath_entry;
    } else if (std::strcmp(layout, "locpath-first") == 0) {
        entries[n++] = locpath_entry;
        for (const std::string& other : others)
            entries[n++] = other;
    } else {
        return false;
    }
    entries[n++] = setting_entry;
    for (int i = 0; i < n; ++i)
        environment[i] = entries[i].data();
    environment[n] = nullptr;
    environ = environment;
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 6 || !lay_out(argv[4], argv[5])) {
        std::fprintf(stderr, "usage: LOCPATH=... call_cost probe|long|numeric stand-in|host|strftime|nothing COUNT "
                             "clean|names-last|locpath-first SETTING\n");
        return 2;
    }
    for (const pair& p : pairs)
        if (std::strcmp(p.name, argv[1]) == 0)
            chosen = &p;
    const struct {
        const char* name;
        int (*call)();
    } sides[] = {{"stand-in", stand_in}, {"host", host}, {"strftime", bare_strftime}, {"nothing", nothing}};
    int (*call)() = nullptr;
    for (const auto& side : sides)
        if (std::strcmp(side.name, argv[2]) == 0)
            call = side.call;
    const long count = std::atol(argv[3]);
    if (!chosen || !call || count <= 0) {
        std::fprintf(stderr, "call_cost: unknown pair or side, or no count\n");
        return 2;
    }

    date = probe_date();
    probe_tm.tm_year = PROBE_YEAR - 1900;
    probe_tm.tm_mday = 1;
    probe_tm.tm_wday = 1;  // a Monday
    std::snprintf(held_setting, sizeof held_setting, "%s", setting());
    std::snprintf(held_locpath, sizeof held_locpath, "%s", locpath());
    held = newlocale(LC_TIME_MASK, held_setting, nullptr);
    if (!held || call() <= 0) {  // the first call loads what the others find
        std::fprintf(stderr, "call_cost: %s %s failed in this locale\n", argv[1], argv[2]);
        return 1;
    }
    if (!measured_calls(call, count)) {
        std::fprintf(stderr, "call_cost: a call failed\n");
        return 1;
    }
    std::printf("%s\n", text);
    return 0;
}
