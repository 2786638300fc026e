// The built program under locale settings and locale folders that are unusable or hostile: it
// still prints its three lines and nothing else, and exits with 0.
#include "host_calendar.h"
#include "process.h"

#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using test_support::locale_dir;

namespace {

const std::string c_answer = "error: 0\nret: 3\n00\n";

std::string ja_answer()
{
    return "error: 0\nret: 9\n" + test_support::host_era_and_year("ja_JP.UTF-8", {1100, 1, 1}) + "\n";
}

// Whether the host's C library itself loads `name` with LOCPATH as given (nullptr: unset).
bool host_loads(const std::string& name, const char* locpath)
{
    std::string saved = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    bool had = std::getenv("LOCPATH") != nullptr;
    locpath ? setenv("LOCPATH", locpath, 1) : unsetenv("LOCPATH");
    locale_t loaded = newlocale(LC_TIME_MASK, name.c_str(), nullptr);
    if (loaded)
        freelocale(loaded);
    had ? setenv("LOCPATH", saved.c_str(), 1) : unsetenv("LOCPATH");
    return loaded != nullptr;
}

// Locale folders that cannot serve ja_JP.UTF-8 each in its own way, made afresh for each run.
class LocaleFolders {
public:
    LocaleFolders() : root_(fs::path(testing::TempDir()) / ("hostile-" + std::to_string(getpid())))
    {
        fs::remove_all(root_);
        const fs::path real = fs::path(locale_dir()) / "ja_JP.UTF-8" / "LC_TIME";
        fs::create_directories(root_ / "empty");
        fs::create_directories(root_ / "unreadable" / "ja_JP.UTF-8");
        fs::copy_file(real, root_ / "unreadable" / "ja_JP.UTF-8" / "LC_TIME");
        fs::permissions(root_ / "unreadable", fs::perms::none);
        fs::create_directories(root_ / "directory" / "ja_JP.UTF-8" / "LC_TIME");
        fs::create_directories(root_ / "garbage" / "ja_JP.UTF-8");
        std::ofstream(root_ / "garbage" / "ja_JP.UTF-8" / "LC_TIME") << "not a compiled locale\n";
        fs::create_directories(root_ / "truncated" / "ja_JP.UTF-8");
        fs::copy_file(real, root_ / "truncated" / "ja_JP.UTF-8" / "LC_TIME");
        fs::resize_file(root_ / "truncated" / "ja_JP.UTF-8" / "LC_TIME", fs::file_size(real) / 2);
        fs::create_directories(root_ / "miscounted" / "ja_JP.UTF-8");
        fs::copy_file(real, root_ / "miscounted" / "ja_JP.UTF-8" / "LC_TIME");
        count_eras_past_the_file(root_ / "miscounted" / "ja_JP.UTF-8" / "LC_TIME");
    }
    ~LocaleFolders()
    {
        fs::permissions(root_ / "unreadable", fs::perms::owner_all);
        fs::remove_all(root_);
    }
    std::string operator/(const char* name) const { return (root_ / name).string(); }

private:
    // A compiled category is a magic word, a count of items, each item's offset and then the
    // items; the era count is a 32-bit word among them.
    static void count_eras_past_the_file(const fs::path& lc_time)
    {
        std::fstream file(lc_time, std::ios::in | std::ios::out | std::ios::binary);
        std::uint32_t header[2];
        file.read(reinterpret_cast<char*>(header), sizeof header);
        const std::uint32_t item = _NL_ITEM_INDEX(_NL_TIME_ERA_NUM_ENTRIES);
        ASSERT_LT(item, header[1]);
        std::uint32_t offset;
        file.seekg(static_cast<std::streamoff>(sizeof header + item * sizeof offset));
        file.read(reinterpret_cast<char*>(&offset), sizeof offset);
        const std::uint32_t count = 0x7fffffff;
        file.seekp(offset);
        file.write(reinterpret_cast<const char*>(&count), sizeof count);
        ASSERT_TRUE(file.good());
    }

    fs::path root_;
};

TEST(HostileSettings, FallBackToTheCLocaleAndStillPrintThreeLines)
{
    const LocaleFolders folders;
    const std::string tests = "LOCPATH=" + locale_dir();
    const std::string huge(64 * 1024, 'a');
    const std::string huge_ja = "ja_JP.UTF-8" + std::string(64 * 1024, '@');
    struct {
        const char* what;
        std::vector<std::string> environment;
        std::string out;
    } cases[] = {
        {"all empty", {tests, "LC_ALL=", "LC_TIME=", "LANG="}, c_answer},
        {"64 KiB LC_ALL", {tests, "LC_ALL=" + huge}, c_answer},
        {"64 KiB LC_TIME", {tests, "LC_TIME=" + huge}, c_answer},
        {"64 KiB LANG", {tests, "LANG=" + huge}, c_answer},
        {"64 KiB that begins with a locale", {tests, "LC_ALL=" + huge_ja}, c_answer},
        {"64 KiB LC_ALL over a usable LC_TIME", {tests, "LC_ALL=" + huge, "LC_TIME=ja_JP.UTF-8"}, c_answer},
        {"a leading slash", {tests, "LC_ALL=/ja_JP.UTF-8"}, c_answer},
        {"an absolute path", {tests, "LC_ALL=" + locale_dir() + "/ja_JP.UTF-8"}, c_answer},
        {"a relative path", {tests, "LC_TIME=locales/ja_JP.UTF-8"}, c_answer},
        {"a trailing slash", {tests, "LANG=ja_JP.UTF-8/"}, c_answer},
        {"..", {tests, "LC_ALL=.."}, c_answer},
        {"../", {tests, "LC_ALL=../locales/ja_JP.UTF-8"}, c_answer},
        {"/../", {tests, "LC_ALL=ja_JP.UTF-8/../ja_JP.UTF-8"}, c_answer},
        {"..name", {tests, "LC_ALL=..ja_JP.UTF-8"}, c_answer},
        {"a list of categories", {tests, "LC_ALL=LC_TIME=ja_JP.UTF-8;"}, c_answer},
        {"a list of categories in LC_TIME", {tests, "LC_TIME=LC_CTYPE=C;LC_TIME=ja_JP.UTF-8"}, c_answer},
        {"a ';'", {tests, "LANG=ja_JP.UTF-8;"}, c_answer},
        {"an '='", {tests, "LC_ALL==ja_JP.UTF-8"}, c_answer},
        {"a byte past ASCII", {tests, "LC_ALL=ja_JP.UTF-8\xff"}, c_answer},
        {"UTF-8 text", {tests, "LC_TIME=\xe6\x97\xa5\xe6\x9c\xac"}, c_answer},
        {"control bytes", {tests, "LANG=ja_JP\x01\x1b[2J.UTF-8"}, c_answer},
        {"a lone continuation byte", {tests, "LC_ALL=\x80"}, c_answer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::run_result result = test_support::run(ERA_PROBE, {.environment = c.environment});
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(test_support::describe_status(result.status), "exited with 0");
    }

    // A usable setting with a locale folder that cannot serve it: the C locale, unless the host
    // finds the locale elsewhere (a folder mode does not stop root, say).
    const std::string empty = folders / "empty", missing = folders / "missing", unreadable = folders / "unreadable",
                      directory = folders / "directory", garbage = folders / "garbage",
                      truncated = folders / "truncated";
    const char* const locpaths[] = {
        "", empty.c_str(), missing.c_str(), unreadable.c_str(), directory.c_str(), garbage.c_str(), truncated.c_str()};
    for (const char* locpath : locpaths) {
        SCOPED_TRACE(std::string("LOCPATH=") + locpath);
        test_support::run_result result =
            test_support::run(ERA_PROBE, {.environment = {std::string("LOCPATH=") + locpath, "LC_ALL=ja_JP.UTF-8"}});
        EXPECT_EQ(result.out, host_loads("ja_JP.UTF-8", locpath) ? ja_answer() : c_answer);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(test_support::describe_status(result.status), "exited with 0");
    }

    // An era count larger than the era entries the file holds: the entries end where they do.
    const std::string miscounted = "LOCPATH=" + folders / "miscounted";
    test_support::run_result result = test_support::run(ERA_PROBE, {.environment = {miscounted, "LC_ALL=ja_JP.UTF-8"}});
    EXPECT_EQ(result.out, ja_answer());
    EXPECT_EQ(test_support::describe_status(result.status), "exited with 0");
}

}  // namespace
