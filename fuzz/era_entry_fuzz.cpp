// The era reader and the era lookup with any compiled era entries. An input reads:
//   bytes 0-3    the day to look up, days from 1970-01-01, little-endian and signed
//   bytes 4-7    the era count the locale claims, little-endian
//   the rest     entries, each 32 bytes of record words (direction, offset, start and end
//                dates) and then its name, up to a zero byte or the input's end
// The entries are laid out as localedef lays them out, in a block of their exact size, beside
// the entries' text, which ends with an empty entry as it does in a locale's data.
#include "fuzz_check.h"
#include "service.h"

#include <cstdint>
#include <cstring>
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
    std::string name;
};

void put_wide(std::vector<char>& block, const std::string& text)
{
    for (char c : text + '\0') {
        const wchar_t w = static_cast<unsigned char>(c);
        const char* bytes = reinterpret_cast<const char*>(&w);
        block.insert(block.end(), bytes, bytes + sizeof w);
    }
}

// Where an era written from `e` holds `day`, counted as glibc counts it.
bool holds(const entry& e, const era_day& day)
{
    era_day start, end;
    std::memcpy(start.data(), e.words + 8, sizeof start);
    std::memcpy(end.data(), e.words + 20, sizeof end);
    return (start <= day && day <= end) || (end <= day && day <= start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return -1;
    const auto day_count = static_cast<std::int32_t>(word(data));
    const year_month_day date{sys_days{days{day_count % 11'000'000}}};  // years -30000 to 30000
    const std::uint32_t claimed = word(data + 4);

    std::vector<entry> entries;
    for (std::size_t at = 8; at + 32 <= size;) {
        entry e;
        std::memcpy(e.words, data + at, 32);
        at += 32;
        const auto* stop = static_cast<const std::uint8_t*>(std::memchr(data + at, 0, size - at));
        const std::size_t length = stop ? static_cast<std::size_t>(stop - (data + at)) : size - at;
        e.name.assign(reinterpret_cast<const char*>(data + at), length);
        at += length + (stop ? 1 : 0);
        entries.push_back(e);
    }

    std::vector<char> block, text;
    for (const entry& e : entries) {
        const std::size_t start = block.size();
        block.insert(block.end(), e.words, e.words + 32);
        block.insert(block.end(), e.name.begin(), e.name.end());
        block.push_back('\0');
        block.push_back('\0');  // no format
        block.resize(block.size() + 3 - ((block.size() - start + 3) & 3));
        put_wide(block, e.name);
        put_wide(block, "");
        text.insert(text.end(), {'e', '\0'});
    }
    text.push_back('\0');
    block.shrink_to_fit();

    // Room for a few eras, so that longer lists take the other way.
    era room[2];
    locale_service::era_calendar calendar;
    check(locale_service::read_era_calendar({text.data(), block.data(), claimed}, room, &calendar),
          "could not read the calendar");
    const std::size_t expected_count = claimed < entries.size() ? claimed : entries.size();
    check(calendar.count == expected_count, "read another number of eras than the list holds");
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
    if (calendar.count == 0) {
        check(result == locale_service::era_search::no_eras, "an era in a calendar without eras");
    } else if (first == calendar.count) {
        check(result == locale_service::era_search::outside, "an era found where no entry holds the day");
    } else {
        check(result == locale_service::era_search::found, "no era found where an entry holds the day");
        check(found.name.data() == calendar.eras[first].name.data(), "found another era than the first");
    }
    locale_service::free_era_calendar(&calendar, room);
    return 0;
}
