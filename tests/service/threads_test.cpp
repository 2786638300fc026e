// Threads that call at once, each through its own picture, in a process whose store of locales
// starts empty: every call answers as the host's formatter does. A thread that waits for another's
// load sleeps.
#include "date_format_fixture.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The settings the threads meet, and how often the C library was asked to load each.
constexpr int settings_met = 40;
constexpr char setting_met[] = "ja_JP.UTF-8@threads";
std::atomic<int> loads_of_setting[settings_met];

}  // namespace

// newlocale as the C library's, counting the loads of the settings above.
extern "C" locale_t newlocale(int mask, const char* name, locale_t base)
{
    static const auto real = reinterpret_cast<locale_t (*)(int, const char*, locale_t)>(dlsym(RTLD_NEXT, "newlocale"));
    if (name && std::strncmp(name, setting_met, sizeof setting_met - 1) == 0) {
        const int setting = std::atoi(name + sizeof setting_met - 1);
        if (setting >= 0 && setting < settings_met)
            ++loads_of_setting[setting];
    }
    return real(mask, name, base);
}

namespace test_support {
namespace {

// Runs body(i) for each i below `count`, each on a thread of its own, all at once once every
// thread has started, and joins them.
template <class Body> void at_once(int count, Body body)
{
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            body(i);
        });
    }
    for (std::thread& t : threads)
        t.join();
}

// The tests of threads calling at once, which the thread workflow repeats.
class Threads : public DateFormat {};

TEST_F(Threads, CallingAtOnceGetTheAnswersOfOne)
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
    std::vector<int> wrong(std::size(requests) * threads_per_request);
    const SYSTEMTIME st = date_of(date);
    at_once(static_cast<int>(wrong.size()), [&](int i) {
        const request& r = requests[static_cast<std::size_t>(i) % std::size(requests)];
        for (int call = 0; call < calls; ++call)
            wrong[static_cast<std::size_t>(i)] += !(format(r.locale, r.flags, &st, r.picture) == success(r.expected));
    });
    for (std::size_t i = 0; i < wrong.size(); ++i)
        EXPECT_EQ(wrong[i], 0) << "thread " << i << ", picture " << requests[i % std::size(requests)].picture;
}

// Threads that meet one new setting at once, setting after setting, as the store grows past its
// first blocks: each setting is loaded once, by one of them, while the others look it up.
TEST_F(Threads, MeetingNewSettingsAtOnceGetTheAnswersOfOne)
{
    const std::string era = host_era_and_year("ja_JP.UTF-8", probe_day);
    constexpr int threads_per_setting = 8;
    for (int setting = 0; setting < settings_met; ++setting) {
        // Set while no other thread runs: the environment is the process's.
        use_setting(setting_met + std::to_string(setting));
        int wrong[threads_per_setting] = {};
        const SYSTEMTIME st = probe_date();
        at_once(threads_per_setting, [&](int i) {
            wrong[i] = !(format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, PROBE_PICTURE) == success(era));
        });
        for (int i = 0; i < threads_per_setting; ++i)
            EXPECT_EQ(wrong[i], 0) << "setting " << setting << ", thread " << i;
        EXPECT_EQ(loads_of_setting[setting], 1) << "setting " << setting;
    }
}

// The processor time the calling thread has used, in seconds.
double thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Whether the thread `tid` of this process sleeps in the kernel, where `in` is its wait channel
// or, where the kernel shows none, anywhere.
bool sleeping(pid_t tid, const std::string& in = "")
{
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream stat_file(task + "/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    const std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos || after_name + 2 >= stat.size() || stat[after_name + 2] != 'S')
        return false;
    std::string channel;
    std::getline(std::ifstream(task + "/wchan"), channel);
    return in.empty() || channel.empty() || channel == "0" || channel == in;
}

// Waits, up to 30 s, until `ready` says so.
template <class Ready> bool until(Ready ready)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One thread loads a locale whose LC_TIME is a FIFO no one writes yet, as on a slow file system;
// another that asks for a locale meanwhile waits without using the processor until, a second
// after it fell asleep, the FIFO is written.
TEST_F(DateFormat, AThreadWaitingForAnothersLoadSleeps)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / ("slow-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "ja_JP.UTF-8");
    const fs::path fifo = folder / "ja_JP.UTF-8" / "LC_TIME";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("LOCPATH", folder.c_str(), 1);
    use_setting("ja_JP.UTF-8");

    const SYSTEMTIME st = probe_date();
    std::atomic<pid_t> loader{0}, asker{0};
    std::thread loading([&] {
        loader = gettid();
        format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, PROBE_PICTURE);
    });
    // The C library opens the FIFO and waits there for a writer.
    EXPECT_TRUE(until([&] { return loader && sleeping(loader, "wait_for_partner"); }))
        << "the loading thread never waited on the FIFO";
    double waited = 0, used = 0;
    std::thread waiting([&] {
        const auto start = std::chrono::steady_clock::now();
        const double before = thread_seconds();
        asker = gettid();
        format(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, &st, PROBE_PICTURE);
        used = thread_seconds() - before;
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    EXPECT_TRUE(until([&] { return asker && sleeping(asker); })) << "the asking thread never slept";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    {
        // The C library may give up on the FIFO once it opens, before this has written it all.
        std::signal(SIGPIPE, SIG_IGN);
        std::ifstream real(fs::path(locale_dir()) / "ja_JP.UTF-8" / "LC_TIME", std::ios::binary);
        std::ofstream(fifo, std::ios::binary) << real.rdbuf();
    }
    loading.join();
    waiting.join();
    fs::remove_all(folder);
    EXPECT_GE(waited, 1.0) << "the asking thread did not wait for the load";
    EXPECT_LT(used, waited / 10) << "the asking thread used the processor for " << used << " s of " << waited;
}

}  // namespace
}  // namespace test_support
