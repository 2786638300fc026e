// The picture language of the date formatter:
//   d dd ddd dddd   day of month, two-digit day, abbreviated and full day-of-week name
//   M MM MMM MMMM   month, two-digit month, abbreviated and full month name
//   y yy yyyy       last digit, last two digits, full year
//   g gg            era name, nothing where the calendar names no era
//   'text'          text as it stands; '' inside or outside quotes is one quote
// Any other byte is copied. A run longer than its longest element is that element once, and yyy
// is the full year. The full year has four digits at least, an era year two. Month names take
// the form used beside a day number when the picture has one (d or dd), else the stand-alone form.
// An unterminated quote runs to the end.
#include "service.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using namespace std::chrono;
using namespace locale_service;

// "00" to "99".
constexpr auto two_digits = [] {
    struct table {
        char pairs[100][2];
    } t{};
    for (int i = 0; i < 100; ++i) {
        t.pairs[i][0] = static_cast<char>('0' + i / 10);
        t.pairs[i][1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

struct sink {
    std::span<char> out;
    std::uint64_t size = 0;  // of the whole rendering, which no picture in memory makes overflow this

    void put(char c)
    {
        if (size < out.size())
            out[size] = c;
        ++size;
    }
    void put(std::string_view text)
    {
        const std::size_t room = size < out.size() ? out.size() - static_cast<std::size_t>(size) : 0;
        if (const std::size_t fits = text.size() < room ? text.size() : room)
            std::memcpy(out.data() + size, text.data(), fits);
        size += text.size();
    }
    // A day or month number, 1 to 31, in two digits where `padded`.
    void put_small(unsigned value, bool padded)
    {
        if (value >= 10 || padded)
            put(two_digits.pairs[value][0]);
        put(two_digits.pairs[value][1]);
    }
    // |value| in at least `digits` digits, after a minus sign where it is negative.
    void put_number(long value, int digits)
    {
        if (digits == 4 && value >= 0 && value < 10000) {  // a year as most pictures write it
            const auto high = static_cast<unsigned>(value) / 100, low = static_cast<unsigned>(value) % 100;
            put(two_digits.pairs[high][0]);
            put(two_digits.pairs[high][1]);
            put(two_digits.pairs[low][0]);
            put(two_digits.pairs[low][1]);
            return;
        }
        put_digits(value, digits, false);
    }
    // The last `digits` digits of |value|, with leading zeros, after a minus sign where it is
    // negative.
    void put_last_digits(long value, int digits)
    {
        if (digits == 2 && value >= 0) {  // as "yy" writes most years
            put(two_digits.pairs[value % 100][0]);
            put(two_digits.pairs[value % 100][1]);
            return;
        }
        put_digits(value, digits, true);
    }

private:
    void put_digits(long value, int digits, bool cut)
    {
        char text[24];
        char* const end = text + sizeof text;
        char* p = end;
        unsigned long magnitude =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        for (; magnitude >= 100; magnitude /= 100) {
            p -= 2;
            p[0] = two_digits.pairs[magnitude % 100][0];
            p[1] = two_digits.pairs[magnitude % 100][1];
        }
        p -= 2;
        p[0] = two_digits.pairs[magnitude][0];
        p[1] = two_digits.pairs[magnitude][1];
        if (magnitude < 10)
            ++p;
        while (end - p < digits)
            *--p = '0';
        if (cut && end - p > digits)
            p = end - digits;
        if (value < 0)
            put('-');
        put(std::string_view(p, static_cast<std::size_t>(end - p)));
    }
};

// What each byte is to the reader: an element letter, a quote, the end, or text to copy.
enum class piece : unsigned char { text, day, month, year, era, quote, end };

constexpr std::array<piece, 256> pieces = [] {
    std::array<piece, 256> kinds{};
    kinds['d'] = piece::day;
    kinds['M'] = piece::month;
    kinds['y'] = piece::year;
    kinds['g'] = piece::era;
    kinds['\''] = piece::quote;
    kinds['\0'] = piece::end;
    return kinds;
}();

piece piece_at(const char* p)
{
    return pieces[static_cast<unsigned char>(*p)];
}

// The end of the run of the byte that starts at `p`.
const char* run_end(const char* p)
{
    const char* end = p + 1;
    while (*end == *p)
        ++end;
    return end;
}

// Past the quoted text that starts after an opening quote at p - 1, writing it to `s` where given.
const char* past_quoted(const char* p, sink* s)
{
    for (; *p; ++p) {
        if (*p == '\'') {
            if (p[1] != '\'')
                return p + 1;
            ++p;  // '' is one quote
        }
        if (s)
            s->put(*p);
    }
    return p;
}

// Whether the picture from `p` on, outside quotes, has a day number.
bool has_day_number(const char* p)
{
    while (*p) {
        if (*p == '\'') {
            p = p[1] == '\'' ? p + 2 : past_quoted(p + 1, nullptr);
        } else if (*p == 'd') {
            const char* end = run_end(p);
            if (end - p <= 2)
                return true;
            p = end;
        } else {
            ++p;
        }
    }
    return false;
}

}  // namespace

std::uint64_t locale_service::render_picture(const char* picture, locale_names& names, const calendar_date& when,
                                             std::span<char> out)
{
    const year_month_day& date = when.date;
    sink s{out};
    bool day_number_seen = false;
    for (const char* p = picture;;) {
        const piece kind = piece_at(p);
        if (kind == piece::text) {
            do
                s.put(*p);
            while (piece_at(++p) == piece::text);
            continue;
        }
        if (kind == piece::quote) {
            if (p[1] == '\'') {
                s.put('\'');
                p += 2;
            } else {
                p = past_quoted(p + 1, &s);
            }
            continue;
        }
        if (kind == piece::end)
            return s.size;

        const char* run = run_end(p);
        const auto size = run - p;
        p = run;
        const name_length length = size == 3 ? name_length::abbreviated : name_length::full;
        switch (kind) {
        case piece::day:
            if (size <= 2) {
                s.put_small(static_cast<unsigned>(date.day()), size == 2);
                day_number_seen = true;
            } else {
                s.put(names.get().day(weekday{sys_days{date}}, length));
            }
            break;
        case piece::month:
            if (size <= 2) {
                s.put_small(static_cast<unsigned>(date.month()), size == 2);
            } else {
                const bool beside_day = day_number_seen || has_day_number(p);
                s.put(names.get().month(date.month(), length, beside_day ? month_form::beside_day : month_form::alone));
            }
            break;
        case piece::year: {
            const long y = when.era ? when.era->year : static_cast<int>(date.year());
            if (size <= 2)
                s.put_last_digits(y, static_cast<int>(size));
            else
                s.put_number(y, when.era ? 2 : 4);
            break;
        }
        default:  // the era
            if (when.era)
                s.put(when.era->name);
            break;
        }
    }
}
