// allocation_failures count | allocation_failures fail N: makes the process's first call of
// GetDateFormatA for the probe's request, and prints "ret|error|text". With "count" it first
// prints how many allocations the call made; with "fail N" the Nth of them (from 0) fails as it
// would when memory runs out. This program's malloc stands in for the C library's, which calls it
// too.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}

namespace {

bool counting = false;
long allocations = 0;
long failing = -1;

bool fails()
{
    if (!counting)
        return false;
    if (allocations++ != failing)
        return false;
    errno = ENOMEM;
    return true;
}

}  // namespace

extern "C" void* malloc(std::size_t size)
{
    return fails() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    return fails() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size)
{
    return fails() ? nullptr : __libc_realloc(block, size);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "fail") == 0) {
        failing = std::atol(argv[2]);
    } else if (argc != 2 || std::strcmp(argv[1], "count") != 0) {
        std::fprintf(stderr, "usage: allocation_failures count | allocation_failures fail N\n");
        return 2;
    }
    SYSTEMTIME date{};
    date.wYear = 1100;
    date.wMonth = 1;
    date.wDay = 1;
    char text[64] = {};
    counting = true;
    int ret = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &date, "ggyy", text, sizeof text);
    DWORD error = GetLastError();
    counting = false;
    if (failing < 0)
        std::printf("%ld\n", allocations);
    std::printf("%d|%u|%.64s\n", ret, static_cast<unsigned>(error), text);
    return 0;
}
