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

#include <cstdint>

namespace {

using namespace std::chrono;
using namespace locale_service;

struct sink {
    std::span<char> out;
    std::size_t size = 0;

    void put(char c)
    {
        if (size < out.size())
            out[size] = c;
        ++size;
    }
    void put(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size() && size + i < out.size(); ++i)
            out[size + i] = text[i];
        size = text.size() > SIZE_MAX - size ? SIZE_MAX : size + text.size();
    }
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
        put(std::string_view(p, static_cast<std::size_t>(text + sizeof text - p)));
    }
};

bool is_element(char c)
{
    return c == 'd' || c == 'M' || c == 'y' || c == 'g';
}

// The end of the run of `*p` that starts at `p`.
const char* run_end(const char* p)
{
    const char* end = p;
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

std::size_t locale_service::render_picture(const char* picture, locale_t names, const calendar_date& when,
                                           std::span<char> out)
{
    const year_month_day& date = when.date;
    sink s{out};
    enum { unknown, no, yes } beside_day = unknown;  // found out when a month name needs it
    for (const char* p = picture; *p;) {
        if (*p == '\'') {
            if (p[1] == '\'') {
                s.put('\'');
                p += 2;
            } else {
                p = past_quoted(p + 1, &s);
            }
            continue;
        }
        if (!is_element(*p)) {
            s.put(*p++);
            continue;
        }
        const char* end = run_end(p);
        const auto size = end - p;
        const name_length length = size == 3 ? name_length::abbreviated : name_length::full;
        switch (*p) {
        case 'd':
            if (size <= 2) {
                s.put_number(static_cast<unsigned>(date.day()), static_cast<int>(size));
                beside_day = yes;
            } else {
                s.put(day_name(names, weekday{sys_days{date}}, length));
            }
            break;
        case 'M':
            if (size <= 2) {
                s.put_number(static_cast<unsigned>(date.month()), static_cast<int>(size));
            } else {
                if (beside_day == unknown)
                    beside_day = has_day_number(end) ? yes : no;  // none came before: is one still to come?
                s.put(month_name(names, date.month(), length,
                                 beside_day == yes ? month_form::beside_day : month_form::alone));
            }
            break;
        case 'y': {
            const long y = when.era ? when.era->year : static_cast<int>(date.year());
            if (size <= 2)
                s.put_number(y, static_cast<int>(size), true);
            else
                s.put_number(y, when.era ? 2 : 4);
            break;
        }
        case 'g':
            if (when.era)
                s.put(when.era->name);
            break;
        }
        p = end;
    }
    return s.size;
}
