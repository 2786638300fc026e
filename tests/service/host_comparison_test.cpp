// GetDateFormatA against the host's own strftime_l over generated cases: C and every test locale, the
// days at both ends of every era entry and either side of them, the ends of the calendar, leap
// days and a fixed pseudo-random sample of days, each through pictures that use every element.
#include "date_format_fixture.h"
#include "test_locales.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string_view>

namespace test_support {
namespace {

using namespace std::chrono;

constexpr civil_date first_day{1, 1, 1}, last_day{30827, 12, 31};

civil_date civil(sys_days d)
{
    year_month_day ymd{d};
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

sys_days days_of(civil_date d)
{
    return sys_days{year{d.year} / month{d.month} / day{d.day}};
}

// The days at and beside the start and end dates written in an entry,
// "direction:offset:start:end:...", where a negative year counts back from 1 BC and an open end
// ("+*", "-*") is no date. Where a date is not a calendar date (30 February, day 0), the days
// either side of where it would be.
std::vector<sys_days> entry_days(const std::string& entry)
{
    std::vector<sys_days> found;
    std::size_t field = entry.find(':', entry.find(':') + 1) + 1;
    for (int i = 0; i < 2; ++i, field = entry.find(':', field) + 1) {
        int y;
        unsigned m, d;
        if (std::sscanf(entry.c_str() + field, "%d/%u/%u", &y, &m, &d) != 3 || y < -32766 || y > 32767 || m < 1 ||
            m > 12)
            continue;
        const year_month_day date = year{y < 0 ? y + 1 : y} / month{m} / day{d};
        if (date.ok()) {
            found.insert(found.end(), {sys_days{date} - days{1}, sys_days{date}, sys_days{date} + days{1}});
        } else {
            const sys_days last{date.year() / date.month() / std::chrono::last};
            found.insert(found.end(), {sys_days{date.year() / date.month() / 1}, last, last + days{1}});
        }
    }
    return found;
}

std::vector<civil_date> dates_to_compare(const host_locale& host)
{
    std::vector<sys_days> days;
    for (const std::string& entry : host.era_entries()) {
        const std::vector<sys_days> ends = entry_days(entry);
        days.insert(days.end(), ends.begin(), ends.end());
    }
    days.insert(days.end(), {days_of(first_day), days_of(first_day) + std::chrono::days{1},
                             days_of(last_day) - std::chrono::days{1}, days_of(last_day)});
    for (int y : {4, 400, 1600, 2000, 2024, 9996})
        days.push_back(sys_days{year{y} / February / 29});
    for (int y : {1900, 2100})  // no leap day
        days.insert(days.end(), {sys_days{year{y} / February / 28}, sys_days{year{y} / March / 1}});
    std::mt19937_64 random(20261220);
    const sys_days sample_from = days_of(first_day), sample_to = sys_days{year{9999} / December / 31};
    const auto span = static_cast<std::uint64_t>((sample_to - sample_from).count() + 1);
    for (int i = 0; i < 400; ++i)
        days.push_back(sample_from + std::chrono::days{static_cast<long>(random() % span)});

    std::vector<civil_date> dates;
    for (sys_days d : days) {
        if (d >= days_of(first_day) && d <= days_of(last_day))
            dates.push_back(civil(d));
    }
    return dates;
}

// One element of a picture and what the host writes for it: in an era calendar, in the Gregorian
// one, and (month names) where the picture has no day number. `keep` > 0 keeps only the host
// text's last `keep` bytes.
struct piece {
    const char* picture;
    const char* in_era;
    const char* gregorian;
    int keep = 0;
    const char* alone = nullptr;
    bool day_number = false;
};

// clang-format off
const piece g{"g", "%EC", ""}, gg{"gg", "%EC", ""};
const piece y{"y", "%Ey", "%y", 1}, yy{"yy", "%Ey", "%y", 2}, yyyy{"yyyy", "%Ey", "%04Y"};
const piece d{"d", "%-d", "%-d", 0, nullptr, true}, dd{"dd", "%d", "%d", 0, nullptr, true};
const piece ddd{"ddd", "%a", "%a"}, dddd{"dddd", "%A", "%A"};
const piece M{"M", "%-m", "%-m"}, MM{"MM", "%m", "%m"};
const piece MMM{"MMM", "%b", "%b", 0, "%Ob"}, MMMM{"MMMM", "%B", "%B", 0, "%OB"};
const piece space{" ", " ", " "}, comma{", ", ", ", ", "}, slash{"/", "/", "/"};
const piece quoted{"'Date: '", "Date: ", "Date: "}, doubled{"''", "'", "'"};
const piece quoted_with_doubled{"' o''clock'", " o'clock", " o'clock"};
// clang-format on

const std::vector<std::vector<piece>> pictures = {
    {gg, yy},
    {g, space, yyyy, slash, y},
    {dddd, comma, MMMM, space, d, comma, yyyy},
    {ddd, space, dd, space, MMM, space, M, slash, MM},
    {MMMM, space, MMM, space, yy},
    {quoted, gg, doubled, dd, doubled, MM, quoted_with_doubled},
};

std::string picture_of(const std::vector<piece>& pieces)
{
    std::string text;
    for (const piece& p : pieces)
        text += p.picture;
    return text;
}

class HostComparison : public DateFormat {
protected:
    static constexpr int most_mismatches_shown = 25;
    long compared = 0, mismatches = 0;

    // What the host writes for `pieces` at `date`, and whether it found an era for the date:
    // where it finds none, its %EC falls back to the century.
    std::string host_text(const host_locale& host, const std::vector<piece>& pieces, civil_date date, bool in_era)
    {
        bool beside_day = std::any_of(pieces.begin(), pieces.end(), [](const piece& p) { return p.day_number; });
        std::string text;
        for (const piece& p : pieces) {
            const char* format = !beside_day && p.alone ? p.alone : in_era ? p.in_era : p.gregorian;
            std::string part = host.strftime(format, date);
            if (in_era && std::string_view(format) == "%Ey")
                part = era_year_text(std::stol(part), p.keep);
            else if (p.keep > 0 && part.size() > static_cast<std::size_t>(p.keep))
                part.erase(0, part.size() - static_cast<std::size_t>(p.keep));
            text += part;
        }
        return text;
    }

    void compare(const std::string& locale, civil_date date, DWORD flags, const std::string& picture,
                 const answer& host)
    {
        ++compared;
        answer ours = format(flags, date, picture.c_str());
        if (ours == host || ++mismatches > most_mismatches_shown)
            return;
        ADD_FAILURE() << locale << ", " << to_string(date) << ", flags " << flags << ", picture "
                      << testing::PrintToString(picture) << ": the stand-in gives " << testing::PrintToString(ours)
                      << ", the host " << testing::PrintToString(host);
    }
};

TEST_F(HostComparison, AnswersAsTheHostsFormatterDoes)
{
    std::vector<const char*> locales{"C"};
    locales.insert(locales.end(), std::begin(test_locales), std::end(test_locales));
    for (const char* locale : locales) {
        host_locale host(locale);
        use_setting(locale);
        const bool has_eras = host.has_era_calendar();
        for (civil_date date : dates_to_compare(host)) {
            const bool in_era = host.era_holds(date);
            for (const auto& pieces : pictures) {
                const std::string picture = picture_of(pieces);
                compare(locale, date, 0, picture, success(host_text(host, pieces, date, false)));
                compare(locale, date, DATE_USE_ALT_CALENDAR, picture,
                        !has_eras ? success(host_text(host, pieces, date, false))
                        : in_era  ? success(host_text(host, pieces, date, true))
                                  : failure(ERROR_INVALID_PARAMETER));
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared << " cases";
    RecordProperty("cases", static_cast<int>(compared));
}

}  // namespace
}  // namespace test_support
