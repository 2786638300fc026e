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
#include <pthread.h>
#ifdef __GLIBC__
#include <sys/single_threaded.h>
#endif

namespace {

using namespace locale_service;

constexpr int block_size = 16;

struct stored_locale {
    char name[longest_name + 1] = {};
    const char* locpath = nullptr;  // shared by every entry loaded under the same LOCPATH
    loaded_locale locale;
};

// Entries below `used` are complete and never change again, but for their names, read once when
// first needed. Adding an entry or a block, or reading names, takes store_lock (store_guard).
struct block {
    stored_locale entries[block_size];
    std::atomic<int> used{0};
    std::atomic<block*> next{nullptr};
};

constinit block first_block;

// Constant-initialized and never destroyed, so that it serves at any moment of the process's life.
pthread_mutex_t store_lock = PTHREAD_MUTEX_INITIALIZER;

// Inlined, as a call's first step.
[[gnu::always_inline]] inline loaded_locale* stored_for(const user_setting& setting)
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

// The store's copy of `locpath`, shared by every entry loaded under it: one already there, or a
// new one. Null where it could not be allocated.
const char* shared_locpath(const char* locpath)
{
    if (!*locpath)
        return "";
    for (const block* b = &first_block; b; b = b->next.load(std::memory_order_relaxed)) {
        for (int i = 0; i < b->used.load(std::memory_order_relaxed); ++i) {
            if (std::strcmp(b->entries[i].locpath, locpath) == 0)
                return b->entries[i].locpath;
        }
    }
    return strdup(locpath);
}

// Loads the locale `name` names, as newlocale finds it under the LOCPATH of this call; the C
// locale where the C library says it is not there. glibc says so too where memory ran out while
// it read the locale's files, and cannot be told from it.
DWORD load(const char* name, loaded_locale* out)
{
    errno = 0;
    locale_t locale = newlocale(LC_TIME_MASK, name, nullptr);
    if (!locale) {
        if (errno == ENOMEM)
            return ERROR_NOT_ENOUGH_MEMORY;
        locale = newlocale(LC_TIME_MASK, "C", nullptr);  // the C library's own, never allocated
        if (!locale)
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!read_era_calendar(era_data_of(locale), out->era_room, &out->calendar)) {
        freelocale(locale);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    out->names.locale = locale;
    return ERROR_SUCCESS;
}

void unload(loaded_locale* locale)
{
    free_era_calendar(&locale->calendar, locale->era_room);
    freelocale(locale->names.locale);
    locale->names.locale = nullptr;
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

// Loads the locale for `setting` into the store, under store_lock: a block with room, the
// locale, the shared LOCPATH copy, the name, then the entry published.
loaded_locale* store_new(const user_setting& setting, std::size_t name_size, DWORD* error)
{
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
    entry.locpath = shared_locpath(setting.locpath);
    if (!entry.locpath) {
        unload(&entry.locale);
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    std::memcpy(entry.name, setting.name, name_size + 1);
    b->used.store(used + 1, std::memory_order_release);
    return &entry.locale;
}

// The locale for a setting that is not in the store by its own name.
[[gnu::noinline]] loaded_locale* load_setting(user_setting setting, DWORD* error)
{
    // The C locale, as setlocale finds it for these, without a key too long for the store.
    std::size_t name_size;
    if (!names_one_locale(setting.name, &name_size)) {
        setting.name = "C";
        name_size = 1;
        if (loaded_locale* found = stored_for(setting))
            return found;
    }
    const store_guard guard;
    if (loaded_locale* found = stored_for(setting))
        return found;
    return store_new(setting, name_size, error);
}

}  // namespace

loaded_locale* locale_service::find_locale(LCID id, DWORD* error)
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
    if (loaded_locale* found = stored_for(setting))
        return found;
    return load_setting(setting, error);
}

locale_service::store_guard::store_guard()
#ifdef __GLIBC__
    // glibc says once a process starts its second thread; a process of one thread has nobody to
    // keep out, as glibc's own stdio does.
    : locked_(!__libc_single_threaded)
#else
    : locked_(true)
#endif
{
    if (locked_)
        pthread_mutex_lock(&store_lock);
}

locale_service::store_guard::~store_guard()
{
    if (locked_)
        pthread_mutex_unlock(&store_lock);
}
