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
    host_locale locale;
};
static_assert(sizeof stored_locale::name == longest_name + 1, "a key holds the longest name and its zero");

// Entries below `used` are complete and never change again, but for their names, read once when
// first needed. Adding an entry or a block, or reading names, takes store_lock (lock_store).
struct block {
    stored_locale entries[block_size];
    std::atomic<int> used{0};
    std::atomic<block*> next{nullptr};
};

constinit block first_block;

// Constant-initialized and never destroyed, so that it serves at any moment of the process's life.
pthread_mutex_t store_lock = PTHREAD_MUTEX_INITIALIZER;

// Whether another thread may be running: glibc says so once a process starts its second.
bool one_thread()
{
#ifdef __GLIBC__
    return __libc_single_threaded;
#else
    return false;
#endif
}

// Takes store_lock where another thread could want it, as glibc's own stdio does: a process of
// one thread has nobody to keep out. Says whether it took it, for unlock_store.
bool lock_store()
{
    if (one_thread())
        return false;
    pthread_mutex_lock(&store_lock);
    return true;
}

void unlock_store(bool locked)
{
    if (locked)
        pthread_mutex_unlock(&store_lock);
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

era_data era_data_of(locale_t names)
{
#ifdef __GLIBC__
    // The count is the 32-bit word of the union nl_langinfo_l hands back as a pointer: its first
    // four bytes, whatever the byte order. The records end where the next item's data begins.
    const char* count_item = nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, names);
    std::uint32_t count;
    static_assert(sizeof count_item >= sizeof count);
    std::memcpy(&count, &count_item, sizeof count);
    const char* records = nl_langinfo_l(_NL_TIME_ERA_ENTRIES, names);
    const char* next = nl_langinfo_l(_NL_WABDAY_1, names);
    const auto size = next > records ? static_cast<std::size_t>(next - records) : 0;
    return {std::string_view(records, size), count};
#else
    // Other C libraries keep no compiled era entries to read.
    (void)names;
    return {{}, 0};
#endif
}

// Loads the locale `name` names, as newlocale finds it under the LOCPATH of this call; the C
// locale where the C library says it is not there (`found` false). glibc says so too where memory
// ran out while it read the locale's files, and cannot be told from it.
DWORD load(const char* name, host_locale* out, bool* found)
{
    errno = 0;
    locale_t names = newlocale(LC_TIME_MASK, name, nullptr);
    *found = names != nullptr;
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

void unload(host_locale* locale)
{
    free_era_calendar(&locale->calendar, locale->era_room);
    freelocale(locale->locale);
    locale->locale = nullptr;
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

// Whether `loaded`, the locale `setting` names, came from the folders of the setting's LOCPATH.
// newlocale reads LOCPATH itself as it begins, so LOCPATH as it is now says nothing of another
// thread's change and change back while it loaded; but glibc keeps the files it has loaded, and
// a second lookup of the name, with LOCPATH the key's before and after it, finds the same data
// only where the first came from the same folders. A process of one thread needs no second look.
bool loaded_under(const user_setting& setting, locale_t loaded, bool found)
{
    if (one_thread())
        return true;
    if (std::strcmp(read_user_setting().locpath, setting.locpath) != 0)
        return false;
    locale_t again = newlocale(LC_TIME_MASK, setting.name, nullptr);
    const bool same = (again ? found && nl_langinfo_l(ABDAY_1, again) == nl_langinfo_l(ABDAY_1, loaded) : !found) &&
                      std::strcmp(read_user_setting().locpath, setting.locpath) == 0;
    if (again)
        freelocale(again);
    return same;
}

// The locale `loaded`, moved out of the store's entry into memory of its own, for one call.
host_locale* for_this_call_alone(host_locale* loaded, DWORD* error)
{
    void* room = std::malloc(sizeof(host_locale));
    if (!room) {
        unload(loaded);
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    auto* alone = new (room) host_locale{};
    alone->locale = loaded->locale;
    alone->calendar = loaded->calendar;
    if (loaded->calendar.eras == loaded->era_room) {
        std::memcpy(alone->era_room, loaded->era_room, sizeof alone->era_room);
        alone->calendar.eras = alone->era_room;
    }
    alone->one_call = true;
    loaded->locale = nullptr;
    loaded->calendar = {nullptr, 0, false};
    return alone;
}

// Loads the locale for `setting` into the store, under store_lock. Where another thread changed
// LOCPATH meanwhile, what was loaded may come from either folder, and serves this call alone
// rather than stand for the life of the process under the wrong key.
host_locale* store_new(const user_setting& setting, std::size_t name_size, DWORD* error)
{
    block* b = block_with_room();
    if (!b) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    const int used = b->used.load(std::memory_order_relaxed);
    stored_locale& entry = b->entries[used];
    bool found;
    *error = load(setting.name, &entry.locale, &found);
    if (*error != ERROR_SUCCESS)
        return nullptr;
    if (!loaded_under(setting, entry.locale.locale, found))
        return for_this_call_alone(&entry.locale, error);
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
[[gnu::noinline]] host_locale* load_setting(user_setting setting, DWORD* error)
{
    // The C locale, as setlocale finds it for these, without a key too long for the store.
    std::size_t name_size;
    if (!names_one_locale(setting.name, &name_size)) {
        setting.name = "C";
        name_size = 1;
        if (host_locale* found = stored_for(setting))
            return found;
    }
    const bool locked = lock_store();
    host_locale* found = stored_for(setting);
    if (!found)
        found = store_new(setting, name_size, error);
    unlock_store(locked);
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
    return load_setting(setting, error);
}

void locale_service::release_locale(host_locale* locale)
{
    if (!locale->one_call)
        return;
    unload(locale);
    locale->~host_locale();
    std::free(locale);
}

const calendar_names& locale_service::names_of(host_locale& locale)
{
    if (locale.names_read.load(std::memory_order_acquire))
        return locale.names;
    const bool locked = lock_store();
    if (!locale.names_read.load(std::memory_order_relaxed)) {
        locale.names.read(locale.locale);
        locale.names_read.store(true, std::memory_order_release);
    }
    unlock_store(locked);
    return locale.names;
}
