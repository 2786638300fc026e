// The era reader and the era lookup with any compiled era entries. An input reads:
//   bytes 0-3    the day to look up, days from 1970-01-01, little-endian and signed
//   bytes 4-7    the era count the locale claims, little-endian
//   byte 8       how many bytes to cut from the end of the laid-out entries
//   the rest     entries, each 32 bytes of record words (direction, offset, start and end
//                dates), then its name and its format, each up to a zero byte or the input's end
// The entries are laid out as era_calendar.cpp reads them, then cut short, in a block of their
// exact size: the era reader must read nothing outside it, and find no era where the count
// claims more records than lie whole in the block.
#include "fuzz_check.h"
#include "service.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;
using locale_service::era;
using locale_service::era_day;

using fuzz::check;

std::uint32_t word(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct entry {
    std::uint8_t words[32];
    std::string name, format;

    std::int32_t at(int i) const
    {
        std::int32_t w;
        std::memcpy(&w, words + 4 * i, sizeof w);
        return w;
    }
    era_day start() const { return {at(2), at(3), at(4)}; }
    era_day end() const { return {at(5), at(6), at(7)}; }
};

// The text from `at` up to a zero byte or the input's end, moving `at` past it.
std::string take_text(const std::uint8_t* data, std::size_t size, std::size_t* at)
{
    const auto* stop = static_cast<const std::uint8_t*>(std::memchr(data + *at, 0, size - *at));
    const std::size_t length = stop ? static_cast<std::size_t>(stop - (data + *at)) : size - *at;
    std::string text(reinterpret_cast<const char*>(data + *at), length);
    *at += length + (stop ? 1 : 0);
    return text;
}

// A text in 32-bit characters, as localedef writes the wide forms.
void put_wide(std::vector<char>& block, const std::string& text)
{
    for (char c : text + '\0') {
        const std::uint32_t w = static_cast<unsigned char>(c);
        const char* bytes = reinterpret_cast<const char*>(&w);
        block.insert(block.end(), bytes, bytes + sizeof w);
    }
}

// Where an era written from `e` holds `day`, counted as glibc counts it.
bool holds(const entry& e, const era_day& day)
{
    return (e.start() <= day && day <= e.end()) || (e.end() <= day && day <= e.start());
}

// The era year of `day` in the era written from `e`: its offset in the start year, one more for
// each year after it where the era runs forward from its start ('+', start before end), one less
// where it runs the other way, in 32-bit arithmetic.
std::int32_t era_year(const entry& e, const era_day& day)
{
    const bool forward = e.start() <= e.end();
    const bool up = (static_cast<std::uint32_t>(e.at(0)) == '+') == forward;
    const std::uint32_t away = static_cast<std::uint32_t>(day[0]) - static_cast<std::uint32_t>(e.start()[0]);
    const std::uint32_t offset = static_cast<std::uint32_t>(e.at(1));
    return static_cast<std::int32_t>(up ? offset + away : offset - away);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return -1;
    const auto day_count = static_cast<std::int32_t>(word(data));
    const year_month_day date{sys_days{days{day_count % 11'000'000}}};  // years -30000 to 30000
    const std::uint32_t claimed = word(data + 4);
    const std::size_t cut = data[8];

    std::vector<entry> entries;
    for (std::size_t at = 9; at + 32 <= size;) {
        entry e;
        std::memcpy(e.words, data + at, 32);
        at += 32;
        e.name = take_text(data, size, &at);
        e.format = take_text(data, size, &at);
        entries.push_back(e);
    }

    std::vector<char> laid_out;
    std::vector<std::size_t> ends;  // where each record ends in laid_out
    for (const entry& e : entries) {
        const std::size_t start = laid_out.size();
        laid_out.insert(laid_out.end(), e.words, e.words + 32);
        laid_out.insert(laid_out.end(), e.name.begin(), e.name.end());
        laid_out.push_back('\0');
        laid_out.insert(laid_out.end(), e.format.begin(), e.format.end());
        laid_out.push_back('\0');
        laid_out.resize(laid_out.size() + 3 - ((laid_out.size() - start + 3) & 3));
        put_wide(laid_out, e.name);
        put_wide(laid_out, e.format);
        ends.push_back(laid_out.size());
    }
    laid_out.resize(laid_out.size() - std::min(cut, laid_out.size()));
    // In an allocation of its own size, so that a read past it is a finding.
    const std::unique_ptr<char[]> block(new char[laid_out.size()]);
    if (!laid_out.empty())
        std::memcpy(block.get(), laid_out.data(), laid_out.size());

    // Room for a few eras, so that longer lists take the other way.
    era room[2];
    locale_service::era_calendar calendar;
    check(locale_service::read_era_calendar({std::string_view(block.get(), laid_out.size()), claimed}, room, &calendar),
          "could not read the calendar");
    const bool whole = claimed != 0 && claimed <= entries.size() && ends[claimed - 1] <= laid_out.size();
    const std::size_t expected_count = whole ? claimed : 0;
    check(calendar.count == expected_count, "read another number of eras than the records hold");
    check(calendar.defined == (claimed != 0), "an era calendar where the count says none, or none where it says one");
    for (std::size_t i = 0; i < calendar.count; ++i) {
        const era& e = calendar.eras[i];
        check(e.name == entries[i].name, "an era's name is not its entry's");
        check(e.low <= e.high, "an era ends before it begins");
        check(e.step == 1 || e.step == -1, "an era year steps by other than one");
    }

    locale_service::era_date found{};
    const auto result = locale_service::find_era(calendar, date, &found);
    const era_day day{static_cast<int>(date.year()) - 1900, static_cast<std::int32_t>(unsigned{date.month()}) - 1,
                      static_cast<std::int32_t>(unsigned{date.day()})};
    std::size_t first = 0;
    while (first < calendar.count && !holds(entries[first], day))
        ++first;
    if (claimed == 0) {
        check(result == locale_service::era_search::no_calendar, "an era in a calendar without eras");
    } else if (first == calendar.count) {
        check(result == locale_service::era_search::outside, "an era found where no readable entry holds the day");
    } else {
        check(result == locale_service::era_search::found, "no era found where an entry holds the day");
        check(found.name.data() == calendar.eras[first].name.data(), "found another era than the first");
        check(found.name == entries[first].name, "the era's name is not its entry's");
        check(found.year == era_year(entries[first], day), "the era year is not the one its record's words give");
    }
    locale_service::free_era_calendar(&calendar, room);
    return 0;
}
