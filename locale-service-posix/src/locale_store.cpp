// The host's locales, loaded once for each setting and kept for the life of the process, as the
// host's C library keeps the locale data it has loaded: every thread reads the same store without
// a lock, and nothing in it is ever freed, so that a call works at any moment, from atexit
// handlers and thread-exit destructors too. Where the store is full, a call loads a locale of its
// own and frees it again.
#include "service.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <new>
#include <sched.h>

namespace {

using namespace locale_service;

constexpr int store_capacity = 48;

struct stored_locale {
    char setting[256] = {};  // a setting that names_a_locale, or "C"
    host_locale locale;
};

// Entries below `stored` are complete and never change again, but for their names, read once
// when first needed; adding an entry or reading names takes `adding`.
constinit stored_locale store[store_capacity];
constinit std::atomic<int> stored{0};

// Held only while a locale is loaded or its names read, which few calls ever do: a thread that
// finds it held gives way until it is free.
class {
public:
    void lock()
    {
        while (held_.test_and_set(std::memory_order_acquire))
            sched_yield();
    }
    void unlock() { held_.clear(std::memory_order_release); }

private:
    std::atomic_flag held_ = ATOMIC_FLAG_INIT;
} constinit adding;

// The first `count` entries' locale for `setting`, if it is among them.
host_locale* stored_for(const char* setting, int count)
{
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(store[i].setting, setting) == 0)
            return &store[i].locale;
    }
    return nullptr;
}

era_list era_list_of(locale_t names)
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
    return {data, static_cast<int>(count & INT32_MAX)};
#else
    return {data, -1};
#endif
}

// Whether a failure to load the locale `setting` names may be for lack of memory. glibc says a
// locale is not installed (ENOENT) where memory ran out while it read a category's file, and from
// then on fails for that file without saying why: where another category of the locale loads, or
// where the process cannot have as much memory as loading a locale takes, memory is what failed.
bool short_of_memory(const char* setting)
{
    if (errno == ENOMEM)
        return true;
    if (locale_t ctype = newlocale(LC_CTYPE_MASK, setting, nullptr)) {
        freelocale(ctype);
        return true;
    }
    constexpr std::size_t loading_takes = std::size_t{256} * 1024;
    void* room = std::malloc(loading_takes);
    std::free(room);
    return !room;
}

// Loads the locale `setting` names, or the C locale where it names none that is installed.
DWORD load(const char* setting, host_locale* out)
{
    locale_t names = newlocale(LC_TIME_MASK, setting, nullptr);
    if (!names) {
        if (short_of_memory(setting))
            return ERROR_NOT_ENOUGH_MEMORY;
        names = newlocale(LC_TIME_MASK, "C", nullptr);
        if (!names)
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!read_era_calendar(era_list_of(names), &out->calendar)) {
        freelocale(names);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    out->locale = names;
    return ERROR_SUCCESS;
}

// A locale for one call, where the store is full.
host_locale* load_for_the_call(const char* setting, DWORD* error)
{
    void* room = std::malloc(sizeof(host_locale));
    if (!room) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    auto* own = new (room) host_locale{};
    *error = load(setting, own);
    if (*error != ERROR_SUCCESS) {
        std::free(own);
        return nullptr;
    }
    own->call_owns = true;
    return own;
}

host_locale* add(const char* setting, DWORD* error)
{
    adding.lock();
    const int count = stored.load(std::memory_order_relaxed);
    host_locale* found = stored_for(setting, count);
    if (!found && count < store_capacity) {
        stored_locale& entry = store[count];
        *error = load(setting, &entry.locale);
        if (*error == ERROR_SUCCESS) {
            std::memcpy(entry.setting, setting, std::strlen(setting) + 1);
            stored.store(count + 1, std::memory_order_release);
            found = &entry.locale;
        }
    }
    adding.unlock();
    if (found || count < store_capacity)
        return found;
    return load_for_the_call(setting, error);
}

}  // namespace

host_locale* locale_service::find_locale(LCID id, DWORD* error)
{
    const char* setting;
    switch (id) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
        setting = user_setting();
        break;
    case LOCALE_INVARIANT:
        setting = "C";
        break;
    default:
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    const int count = stored.load(std::memory_order_acquire);
    if (host_locale* found = stored_for(setting, count))
        return found;
    if (!names_a_locale(setting)) {
        setting = "C";
        if (host_locale* found = stored_for(setting, count))
            return found;
    }
    return add(setting, error);
}

void locale_service::release_locale(host_locale* locale)
{
    if (!locale->call_owns)
        return;
    free_era_calendar(&locale->calendar);
    freelocale(locale->locale);
    std::free(locale);
}

const calendar_names& locale_service::names_of(host_locale& locale)
{
    if (!locale.names_read.load(std::memory_order_acquire)) {
        adding.lock();
        if (!locale.names_read.load(std::memory_order_relaxed)) {
            locale.names.read(locale.locale);
            locale.names_read.store(true, std::memory_order_release);
        }
        adding.unlock();
    }
    return locale.names;
}
