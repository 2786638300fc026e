// Threads that call at once, each through its own picture, in a process whose store of locales
// starts empty: every call answers as the host's formatter does.
#include "date_format_fixture.h"

#include <latch>
#include <thread>
#include <vector>

namespace test_support {
namespace {

TEST_F(DateFormat, ThreadsCallingAtOnceGetTheAnswersOfOne)
{
    use_setting("ja_JP.UTF-8");
    const civil_date date = probe_day;
    const struct request {
        LCID locale;
        DWORD flags;
        const char* picture;
        std::string expected;
    } requests[] = {
        {LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, "ggyy", host_era_and_year("ja_JP.UTF-8", date)},
        {LOCALE_USER_DEFAULT, 0, "dddd, MMMM d, yyyy", host_strftime("ja_JP.UTF-8", "%A, %B %-d, %04Y", date)},
        {LOCALE_USER_DEFAULT, 0, "ddd MMM", host_strftime("ja_JP.UTF-8", "%a %Ob", date)},
        {LOCALE_SYSTEM_DEFAULT, 0, "dd/MM/yyyy", host_strftime("ja_JP.UTF-8", "%d/%m/%04Y", date)},
        {LOCALE_INVARIANT, 0, "dddd, MMMM d, yyyy", host_strftime("C", "%A, %B %-d, %04Y", date)},
        {LOCALE_INVARIANT, DATE_USE_ALT_CALENDAR, "ggyy", host_strftime("C", "%y", date)},
    };
    constexpr int threads_per_request = 4, calls = 200;
    std::latch start(std::size(requests) * threads_per_request);
    std::vector<std::thread> threads;
    std::vector<int> wrong(std::size(requests) * threads_per_request);
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        threads.emplace_back([&, i] {
            const request& r = requests[i % std::size(requests)];
            const SYSTEMTIME st = date_of(date);
            start.arrive_and_wait();
            for (int call = 0; call < calls; ++call)
                wrong[i] += !(format(r.locale, r.flags, &st, r.picture) == success(r.expected));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < wrong.size(); ++i)
        EXPECT_EQ(wrong[i], 0) << "thread " << i << ", picture " << requests[i % std::size(requests)].picture;
}

// Threads that meet one new setting at once, setting after setting, as the store grows past its
// first blocks: each setting is added once while the others look it up.
TEST_F(DateFormat, ThreadsMeetingNewSettingsAtOnceGetTheAnswersOfOne)
{
    const std::string era = host_era_and_year("ja_JP.UTF-8", probe_day);
    constexpr int settings = 40, threads_per_setting = 6;
    for (int setting = 0; setting < settings; ++setting) {
        // Set while no other thread runs: the environment is the process's.
        use_setting("ja_JP.UTF-8@threads" + std::to_string(setting));
        std::latch start(threads_per_setting);
        std::vector<std::thread> threads;
        int wrong[threads_per_setting] = {};
        for (int i = 0; i < threads_per_setting; ++i) {
            threads.emplace_back([&, i] {
                const SYSTEMTIME st = probe_date();
                start.arrive_and_wait();
                wrong[i] = !(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, PROBE_PICTURE) == success(era));
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (int i = 0; i < threads_per_setting; ++i)
            EXPECT_EQ(wrong[i], 0) << "setting " << setting << ", thread " << i;
    }
}

}  // namespace
}  // namespace test_support
