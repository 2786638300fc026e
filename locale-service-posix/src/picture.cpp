// The picture language of the date formatter:
//   d dd ddd dddd   day of month, two-digit day, abbreviated and full day-of-week name
//   M MM MMM MMMM   month, two-digit month, abbreviated and full month name
//   y yy yyyy       last digit, last two digits, full year
//   g gg            era name, nothing where the calendar names no era
//   'text'          text as it stands; '' inside or outside quotes is one quote
// Any other byte is copied. A run longer than its longest element is that element once, and yyy
// is the full year. The full year has four digits at least, an era year two. Month names take
// the form used beside a day number when the picture has one (d or dd), else the stand-alone form.
#include "service.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using namespace std::chrono;

struct sink {
    char* out;
    std::size_t capacity;
    std::size_t size = 0;

    void put(const char* text, std::size_t n)
    {
        if (size < capacity)
            std::memcpy(out + size, text, n < capacity - size ? n : capacity - size);
        size = n > SIZE_MAX - size ? SIZE_MAX : size + n;
    }
    void put(const locale_service::name& n) { put(n.text, n.size); }

    // |value| with at least `digits` digits, or only its last `digits` digits where `last` is set.
    void put_number(long value, int digits, bool last = false)
    {
        char text[24];
        char* p = text + sizeof text;
        unsigned long magnitude =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        int written = 0;
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
            ++written;
        } while ((magnitude != 0 && !(last && written == digits)) || written < digits);
        if (value < 0)
            *--p = '-';
        put(p, static_cast<std::size_t>(text + sizeof text - p));
    }
};

// One piece of a picture: a run of one element letter, or text to copy as it stands.
struct piece {
    char letter;  // 'd', 'M', 'y', 'g', or 0 for text
    std::size_t size;
    const char* text;
};

// What each byte is to the reader. Text runs to the next byte of a higher kind: unquoted, any
// element letter ends it; quoted, only the quote.
enum : unsigned char { text_byte, element_byte, quote_byte, end_byte };

constexpr std::array<unsigned char, 256> byte_kinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (unsigned char c : {'d', 'M', 'y', 'g'})
        kinds[c] = element_byte;
    kinds['\''] = quote_byte;
    kinds['\0'] = end_byte;
    return kinds;
}();

unsigned char kind_of(char c)
{
    return byte_kinds[static_cast<unsigned char>(c)];
}

struct reader {
    const char* p;
    bool quoted = false;

    bool next(piece* out)
    {
        for (;;) {
            const unsigned char kind = kind_of(*p);
            if (kind == end_byte)
                return false;
            if (kind == quote_byte) {
                if (p[1] == '\'') {
                    *out = {0, 1, p};
                    p += 2;
                    return true;
                }
                quoted = !quoted;
                ++p;
                continue;
            }
            const char* start = p;
            if (kind == element_byte && !quoted) {
                while (*p == *start)
                    ++p;
                *out = {*start, static_cast<std::size_t>(p - start), start};
                return true;
            }
            const unsigned char ends_text = quoted ? quote_byte : element_byte;
            while (kind_of(*p) < ends_text)
                ++p;
            *out = {0, static_cast<std::size_t>(p - start), start};
            return true;
        }
    }
};

// Whether what is left for `r` to read has a day number.
bool has_day_number(reader r)
{
    for (piece e; r.next(&e);)
        if (e.letter == 'd' && e.size <= 2)
            return true;
    return false;
}

}  // namespace

std::size_t locale_service::render_picture(const char* picture, const calendar_names& names, const calendar_date& when,
                                           char* out, std::size_t capacity)
{
    const year_month_day& date = when.date;
    sink s{out, capacity};
    reader r{picture};
    int beside_day = -1;  // whether the picture has a day number, found out when a month name needs it
    for (piece e; r.next(&e);) {
        switch (e.letter) {
        case 'd':
            if (e.size <= 2) {
                s.put_number(static_cast<long>(static_cast<unsigned>(date.day())), static_cast<int>(e.size));
                beside_day = 1;
            } else {
                s.put(names.days[e.size == 3][weekday{sys_days{date}}.c_encoding()]);
            }
            break;
        case 'M':
            if (e.size <= 2) {
                s.put_number(static_cast<long>(static_cast<unsigned>(date.month())), static_cast<int>(e.size));
            } else {
                if (beside_day < 0)
                    beside_day = has_day_number(r);  // none came before: is one still to come?
                s.put(names.months[e.size == 3][beside_day][static_cast<unsigned>(date.month()) - 1]);
            }
            break;
        case 'y': {
            long y = when.in_era ? era_year(*when.in_era, date.year()) : static_cast<int>(date.year());
            if (e.size <= 2)
                s.put_number(y, static_cast<int>(e.size), true);
            else
                s.put_number(y, when.in_era ? 2 : 4);
            break;
        }
        case 'g':
            if (when.in_era)
                s.put(when.in_era->name, when.in_era->name_size);
            break;
        default:
            s.put(e.text, e.size);
        }
    }
    return s.size;
}
