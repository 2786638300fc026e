// The host's locales, loaded once for each setting and each LOCPATH and kept for the life of the
// process, as the host's C library keeps the locale data it has loaded: every thread reads the
// store without a lock, and nothing in it is ever freed, so that a call works at any moment, from
// atexit handlers and thread-exit destructors too. The store grows a block at a time; the first
// is part of the program's image.
#include "service.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <new>
#include <sched.h>

namespace {

using namespace locale_service;

constexpr int block_size = 16;

struct stored_locale {
    char name[longest_name + 1] = {};
    const char* locpath = nullptr;  // shared by every entry loaded under the same LOCPATH
    host_locale locale;
};
static_assert(sizeof stored_locale::name == longest_name + 1, "a key holds the longest name and its zero");

// Entries below `used` are complete and never change again, but for their names, read once when
// first needed. Adding an entry or a block, or reading names, takes `adding`.
struct block {
    stored_locale entries[block_size];
    std::atomic<int> used{0};
    std::atomic<block*> next{nullptr};
};

constinit block first_block;

// Held only while a locale is loaded or its names read, which few calls ever do: a thread that
// finds it held gives way until it is free. Not a pthread mutex: its two functions would cost
// every run two symbol bindings, some 1,500 instructions, for a lock no run contends for.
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

// Copies the text `from` and its zero to `to`. A loop of its own, not memcpy: one C library
// function fewer for a run to bind.
void copy_text(char* to, const char* from)
{
    while ((*to++ = *from++) != '\0') {
    }
}

// Inlined, as a call's first step.
[[gnu::always_inline]] inline host_locale* stored_for(const user_setting& setting)
{
    for (block* b = &first_block; b; b = b->next.load(std::memory_order_acquire)) {
        const int used = b->used.load(std::memory_order_acquire);
        for (int i = 0; i < used; ++i) {
            const stored_locale& entry = b->entries[i];
            if (std::strcmp(entry.name, setting.name) == 0 && std::strcmp(entry.locpath, setting.locpath) == 0)
                return &b->entries[i].locale;
        }
        if (used < block_size)
            return nullptr;
    }
    return nullptr;
}

// A copy of `locpath` that lives as long as the store: one already there, or a new one. Null
// where it could not be allocated.
const char* kept(const char* locpath)
{
    if (!*locpath)
        return "";
    for (const block* b = &first_block; b; b = b->next.load(std::memory_order_relaxed)) {
        for (int i = 0; i < b->used.load(std::memory_order_relaxed); ++i) {
            if (std::strcmp(b->entries[i].locpath, locpath) == 0)
                return b->entries[i].locpath;
        }
    }
    char* copy = static_cast<char*>(std::malloc(std::strlen(locpath) + 1));
    if (copy)
        copy_text(copy, locpath);
    return copy;
}

era_data era_data_of(locale_t names)
{
#ifdef __GLIBC__
    // The count is a 32-bit word, in a pointer whose other bits are not part of it (they are not
    // even zero for a locale loaded from a file).
    const auto count = reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, names));
    return {nl_langinfo_l(ERA, names), nl_langinfo_l(_NL_TIME_ERA_ENTRIES, names), static_cast<std::uint32_t>(count)};
#else
    // Other C libraries keep no compiled era entries to read.
    (void)names;
    return {"", nullptr, 0};
#endif
}

// Loads the locale `name` names, as newlocale finds it under the LOCPATH of this call; the C
// locale where the C library says it is not there. glibc says so too where memory ran out while
// it read the locale's files, and cannot be told from it.
DWORD load(const char* name, host_locale* out)
{
    errno = 0;
    locale_t names = newlocale(LC_TIME_MASK, name, nullptr);
    if (!names) {
        if (errno == ENOMEM)
            return ERROR_NOT_ENOUGH_MEMORY;
        names = newlocale(LC_TIME_MASK, "C", nullptr);  // the C library's own, never allocated
        if (!names)
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!read_era_calendar(era_data_of(names), out->era_room, &out->calendar)) {
        freelocale(names);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    out->locale = names;
    return ERROR_SUCCESS;
}

// The block with room for one more entry: the last one, or a new one after it. Null where a new
// one could not be allocated.
block* block_with_room()
{
    block* b = &first_block;
    while (block* next = b->next.load(std::memory_order_relaxed))
        b = next;
    if (b->used.load(std::memory_order_relaxed) < block_size)
        return b;
    void* room = std::malloc(sizeof(block));
    if (!room)
        return nullptr;
    block* added = new (room) block{};
    b->next.store(added, std::memory_order_release);
    return added;
}

host_locale* add(const user_setting& setting, DWORD* error)
{
    host_locale* found = stored_for(setting);
    if (found)
        return found;
    block* b = block_with_room();
    if (!b) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    const int used = b->used.load(std::memory_order_relaxed);
    stored_locale& entry = b->entries[used];
    *error = load(setting.name, &entry.locale);
    if (*error != ERROR_SUCCESS)
        return nullptr;
    entry.locpath = kept(setting.locpath);
    if (!entry.locpath) {
        free_era_calendar(&entry.locale.calendar, entry.locale.era_room);
        freelocale(entry.locale.locale);
        entry.locale.locale = nullptr;
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    copy_text(entry.name, setting.name);
    b->used.store(used + 1, std::memory_order_release);
    return &entry.locale;
}

// The locale for a setting that is not in the store by its own name.
[[gnu::noinline]] host_locale* find_unstored(user_setting setting, DWORD* error)
{
    // The C locale, as setlocale finds it for these, without a key too long for the store.
    if (!names_one_locale(setting.name)) {
        setting.name = "C";
        if (host_locale* found = stored_for(setting))
            return found;
    }
    adding.lock();
    host_locale* found = add(setting, error);
    adding.unlock();
    return found;
}

}  // namespace

host_locale* locale_service::find_locale(LCID id, DWORD* error)
{
    user_setting setting;
    switch (id) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
        setting = read_user_setting();
        break;
    case LOCALE_INVARIANT:
        setting = {"C", ""};
        break;
    default:
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    if (host_locale* found = stored_for(setting))
        return found;
    return find_unstored(setting, error);
}

const calendar_names* locale_service::names_if_read(const host_locale& locale)
{
    return locale.names_read.load(std::memory_order_acquire) ? &locale.names : nullptr;
}

const calendar_names& locale_service::names_of(host_locale& locale)
{
    if (const calendar_names* names = names_if_read(locale))
        return *names;
    adding.lock();
    if (!locale.names_read.load(std::memory_order_relaxed)) {
        locale.names.read(locale.locale);
        locale.names_read.store(true, std::memory_order_release);
    }
    adding.unlock();
    return locale.names;
}
