// GetDateFormatA with any date, flags, picture and capacity, in any of the test locales. An input
// reads:
//   byte 0        the locale setting, an index into `settings`
//   byte 1        bit 0: no date, bit 1: no picture, bit 2: no buffer,
//                 bits 3-4: the locale identifier (user, system, invariant, bytes 6-9)
//   bytes 2-5     the flags, little-endian
//   bytes 6-9     a locale identifier, little-endian
//   bytes 10-25   the date's 16 bytes
//   bytes 26-27   the capacity, a little-endian signed 16-bit count
//   the rest      the picture, up to its first zero
#include "fuzz_check.h"
#include "test_locales.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// C, every test locale, and two settings that name none: the seeds choose by this order.
const std::vector<const char*> settings = [] {
    std::vector<const char*> all{"C"};
    all.insert(all.end(), std::begin(test_locales), std::end(test_locales));
    all.insert(all.end(), {"xx_NOT_INSTALLED.UTF-8", ""});
    return all;
}();

constexpr DWORD preset_error = 0xC0FFEE;
constexpr std::size_t guard_size = 16;
constexpr char guard = '\x5a';

void check(bool holds, const char* what, int ret = 0, DWORD error = 0)
{
    char detail[64];
    std::snprintf(detail, sizeof detail, " (ret %d, error %u)", ret, static_cast<unsigned>(error));
    fuzz::check(holds, what, detail);
}

DWORD little_endian(const std::uint8_t* p, int bytes)
{
    DWORD value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

struct request {
    LCID locale;
    DWORD flags;
    const SYSTEMTIME* date;
    const char* picture;
};

struct outcome {
    int ret;
    DWORD error;
    std::string written;  // the bytes inside the capacity, as the call left them
};

// One call with `capacity` bytes between guards, which must stay as they were.
outcome call(const request& r, int capacity, bool with_buffer)
{
    std::size_t inside = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    std::vector<char> buffer(inside + 2 * guard_size, guard);
    char* out = with_buffer ? buffer.data() + guard_size : nullptr;
    SetLastError(preset_error);
    int ret = GetDateFormatA(r.locale, r.flags, r.date, r.picture, out, capacity);
    DWORD error = GetLastError();
    for (std::size_t i = 0; i < guard_size; ++i) {
        check(buffer[i] == guard, "wrote before the buffer", ret, error);
        check(buffer[guard_size + inside + i] == guard, "wrote past the capacity", ret, error);
    }
    return {ret, error, std::string(buffer.data() + guard_size, inside)};
}

void check_answer(const outcome& o, int capacity)
{
    if (o.ret == 0) {
        check(o.error == ERROR_INVALID_PARAMETER || o.error == ERROR_INSUFFICIENT_BUFFER ||
                  o.error == ERROR_INVALID_FLAGS,
              "failed with an unexpected error", o.ret, o.error);
        return;
    }
    check(o.ret > 0, "returned a negative count", o.ret, o.error);
    check(o.error == preset_error, "a success changed the last error", o.ret, o.error);
    if (capacity > 0) {
        check(o.ret <= capacity, "counted more than the capacity", o.ret, o.error);
        auto text = static_cast<std::size_t>(o.ret - 1);
        check(o.written[text] == '\0', "no zero at the last counted byte", o.ret, o.error);
        check(o.written.find('\0') == text, "a zero before the last counted byte", o.ret, o.error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LOCPATH", TEST_LOCALE_DIR, 1);
    unsetenv("LC_TIME");
    unsetenv("LANG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 28)
        return -1;
    setenv("LC_ALL", settings[data[0] % settings.size()], 1);
    const std::uint8_t choice = data[1];
    const LCID identifiers[] = {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, LOCALE_INVARIANT,
                                little_endian(data + 6, 4)};
    SYSTEMTIME date;
    std::memcpy(&date, data + 10, sizeof date);
    // The picture in a block of its own size, so that reading past its zero is caught.
    std::vector<char> picture(data + 28, data + size);
    picture.push_back('\0');
    const request r{identifiers[choice >> 3 & 3], little_endian(data + 2, 4), choice & 1 ? nullptr : &date,
                    choice & 2 ? nullptr : picture.data()};
    const int capacity = static_cast<std::int16_t>(little_endian(data + 26, 2));
    const bool with_buffer = !(choice & 4);

    const outcome given = call(r, capacity, with_buffer);
    check_answer(given, capacity);

    // A size query, then a call with exactly the size it gave and one with a byte less.
    const outcome query = call(r, 0, false);
    check_answer(query, 0);
    if (query.ret > 0 && r.date) {  // without a date the day may change between calls
        const outcome exact = call(r, query.ret, true);
        check(exact.ret == query.ret, "a call with the size a query gave returned another", exact.ret, exact.error);
        check_answer(exact, query.ret);
        if (query.ret > 1) {
            const outcome short_by_one = call(r, query.ret - 1, true);
            check(short_by_one.ret == 0 && short_by_one.error == ERROR_INSUFFICIENT_BUFFER,
                  "a buffer a byte too small did not fail as too small", short_by_one.ret, short_by_one.error);
            check(exact.written.compare(0, short_by_one.written.size(), short_by_one.written) == 0,
                  "a buffer too small holds other than the start of the text", 0, 0);
        }
    }
    // Where the buffer itself is sound, the given call answers as the query foretold.
    if (r.date && capacity >= 0 && (capacity == 0 || with_buffer)) {
        if (query.ret == 0)
            check(given.ret == 0 && given.error == query.error, "the call and its size query fail apart", given.ret,
                  given.error);
        else if (capacity > 0)
            check(capacity >= query.ret ? given.ret == query.ret : given.error == ERROR_INSUFFICIENT_BUFFER,
                  "the given capacity and the size query disagree", given.ret, given.error);
    }
    return 0;
}
