// allocation_failures count | fail N | report: makes the process's first call of GetDateFormatA
// for the probe's request and prints
//   ret|error|text|newlocale|live|kept
// where newlocale is what the C library's newlocale said at its last failure in the call (ok,
// ENOMEM or another errno name, or "own" where an allocation of the stand-in's own failed), live
// how many locale objects the call made and did not free, and kept how many blocks the stand-in
// allocated itself, outside newlocale, and did not free. With "count" it first prints how many
// allocations the call made; with "fail N" the Nth of them (from 0) fails as it would when
// memory runs out. This program's malloc, free and newlocale stand in for the C library's, which
// calls the malloc and free too.
#include <windows.h>

#include "probe_request.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <locale.h>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {

bool counting = false;
long allocations = 0;
long failing = -1;
int inside_newlocale = 0;
const char* said = "ok";
long live = 0;
// The blocks the stand-in allocated itself during the call and has not freed.
void* own_blocks[64];
int own_count = 0;

locale_t (*real_newlocale)(int, const char*, locale_t);
void (*real_freelocale)(locale_t);
locale_t c_locale;  // the C library's own, which newlocale hands out without making one

bool fails()
{
    if (!counting)
        return false;
    if (allocations++ != failing)
        return false;
    if (!inside_newlocale)
        said = "own";
    errno = ENOMEM;
    return true;
}

}  // namespace

extern "C" void* malloc(std::size_t size)
{
    if (fails())
        return nullptr;
    void* block = __libc_malloc(size);
    if (block && counting && !inside_newlocale && own_count < 64)
        own_blocks[own_count++] = block;
    return block;
}

extern "C" void free(void* block)
{
    for (int i = 0; i < own_count; ++i) {
        if (own_blocks[i] == block) {
            own_blocks[i] = own_blocks[--own_count];
            break;
        }
    }
    __libc_free(block);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    return fails() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size)
{
    return fails() ? nullptr : __libc_realloc(block, size);
}

extern "C" locale_t newlocale(int mask, const char* name, locale_t base)
{
    ++inside_newlocale;
    locale_t made = real_newlocale(mask, name, base);
    const int error = errno;
    --inside_newlocale;
    if (!made)
        said = error == ENOMEM ? "ENOMEM" : strerrorname_np(error) ? strerrorname_np(error) : "no errno";
    else if (made != c_locale)
        ++live;
    errno = error;
    return made;
}

extern "C" void freelocale(locale_t locale)
{
    if (locale != c_locale)
        --live;
    real_freelocale(locale);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "fail") == 0) {
        failing = std::atol(argv[2]);
    } else if (argc != 2 || (std::strcmp(argv[1], "count") != 0 && std::strcmp(argv[1], "report") != 0)) {
        std::fprintf(stderr,
                     "usage: allocation_failures count | allocation_failures fail N | allocation_failures report\n");
        return 2;
    }
    real_newlocale = reinterpret_cast<decltype(real_newlocale)>(dlsym(RTLD_NEXT, "newlocale"));
    real_freelocale = reinterpret_cast<decltype(real_freelocale)>(dlsym(RTLD_NEXT, "freelocale"));
    c_locale = real_newlocale(LC_TIME_MASK, "C", nullptr);
    char text[64] = {};
    counting = true;
    int ret = probe_call(text);
    DWORD error = GetLastError();
    counting = false;
    if (std::strcmp(argv[1], "count") == 0)
        std::printf("%ld\n", allocations);
    std::printf("%d|%u|%.64s|%s|%ld|%d\n", ret, static_cast<unsigned>(error), text, said, live, own_count);
    return 0;
}
