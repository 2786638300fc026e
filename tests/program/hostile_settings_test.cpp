// The probe's request under settings and locale folders that are odd, unusable or hostile, each in
// a fresh process: the stand-in answers what the yardstick answers, a C program doing the same job
// with setlocale(LC_TIME, "") and strftime, and the program prints its three lines and nothing else.
#include "host_calendar.h"
#include "process.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <langinfo.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using test_support::locale_dir;

namespace {

// Locale folders made afresh for each run: ja_JP.UTF-8 whole but for an LC_TIME that cannot serve
// it in one way or another, and locales under names that only a folder can give them.
class LocaleFolders {
public:
    LocaleFolders() : root_(fs::path(testing::TempDir()) / ("hostile-" + std::to_string(getpid())))
    {
        fs::remove_all(root_);
        fs::create_directories(root_ / "empty");
        for (const char* broken : {"missing", "directory", "garbage", "truncated", "unreadable", "miscounted",
                                   "miscounted-unsigned", "text-zeroed", "next-before-records"}) {
            fs::create_directories(root_ / broken);
            fs::copy(real_, root_ / broken / "ja_JP.UTF-8", fs::copy_options::recursive);
        }
        fs::create_directories(root_ / "trailed-miscounted");
        fs::copy(fs::path(locale_dir()) / "xx_TRAILED.UTF-8", root_ / "trailed-miscounted" / "xx_TRAILED.UTF-8",
                 fs::copy_options::recursive);
        fs::remove(lc_time("missing"));
        fs::remove(lc_time("directory"));
        fs::create_directory(lc_time("directory"));
        std::ofstream(lc_time("garbage")) << "not a compiled locale\n";
        fs::resize_file(lc_time("truncated"), fs::file_size(lc_time("truncated")) / 2);
        fs::permissions(lc_time("unreadable"), fs::perms::none);
        std::uint32_t claimed = 0x7fffffff;
        patch(lc_time("miscounted"), _NL_TIME_ERA_NUM_ENTRIES, &claimed, sizeof claimed);
        patch(root_ / "trailed-miscounted" / "xx_TRAILED.UTF-8" / "LC_TIME", _NL_TIME_ERA_NUM_ENTRIES, &claimed,
              sizeof claimed);
        patch(lc_time("next-before-records"), _NL_TIME_ERA_NUM_ENTRIES, &claimed, sizeof claimed);
        point(lc_time("next-before-records"), _NL_WABDAY_1, _NL_TIME_ERA_NUM_ENTRIES);
        claimed = 0xffffffff;
        patch(lc_time("miscounted-unsigned"), _NL_TIME_ERA_NUM_ENTRIES, &claimed, sizeof claimed);
        patch(lc_time("text-zeroed"), ERA, "", 1);
        fs::create_directories(root_ / "named");
        fs::copy(real_, root_ / "named" / "x=ja", fs::copy_options::recursive);
        fs::copy(real_, root_ / "named" / longest_name(), fs::copy_options::recursive);
    }
    ~LocaleFolders() { fs::remove_all(root_); }
    std::string operator/(const char* name) const { return (root_ / name).string(); }

    // A name as long as a locale name may be, and a folder's name too.
    static std::string longest_name()
    {
        std::string name = "ja_JP.UTF-8@";
        return name.append(255 - name.size(), 'n');
    }

private:
    fs::path lc_time(const char* folder) const { return root_ / folder / "ja_JP.UTF-8" / "LC_TIME"; }

    // A compiled category is a magic word, a count of items, each item's offset and then the
    // items: where in `file` the offset of `item` is kept.
    static std::streamoff index_of(std::fstream& file, nl_item item)
    {
        std::uint32_t header[2];
        file.read(reinterpret_cast<char*>(header), sizeof header);
        const std::uint32_t index = _NL_ITEM_INDEX(item);
        EXPECT_LT(index, header[1]);
        return static_cast<std::streamoff>(sizeof header + index * sizeof(std::uint32_t));
    }

    // Writes `size` bytes at the start of `item`'s data.
    static void patch(const fs::path& file_name, nl_item item, const void* bytes, std::size_t size)
    {
        std::fstream file(file_name, std::ios::in | std::ios::out | std::ios::binary);
        std::uint32_t offset;
        file.seekg(index_of(file, item));
        file.read(reinterpret_cast<char*>(&offset), sizeof offset);
        file.seekp(offset);
        file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        ASSERT_TRUE(file.good());
    }

    // Makes the index put `item`'s data where `at`'s is.
    static void point(const fs::path& file_name, nl_item item, nl_item at)
    {
        std::fstream file(file_name, std::ios::in | std::ios::out | std::ios::binary);
        std::uint32_t offset;
        file.seekg(index_of(file, at));
        file.read(reinterpret_cast<char*>(&offset), sizeof offset);
        file.seekg(0);
        const std::streamoff kept_at = index_of(file, item);
        file.seekp(kept_at);
        file.write(reinterpret_cast<const char*>(&offset), sizeof offset);
        ASSERT_TRUE(file.good());
    }

    const fs::path real_ = fs::path(locale_dir()) / "ja_JP.UTF-8";
    fs::path root_;
};

struct script {
    const char* what;
    std::vector<std::string> environment;
    std::vector<std::string> steps = {"call"};
    std::string expected = {};  // the lines both must print, where the case says
};

// Runs the script with the stand-in and with the yardstick, which must print the same.
void expect_as_the_yardstick(const script& s)
{
    SCOPED_TRACE(s.what);
    const test_support::run_options options{.args = s.steps, .environment = s.environment};
    const test_support::run_result ours = test_support::run(PROBE_SCRIPT, options);
    const test_support::run_result host = test_support::run(YARDSTICK_SCRIPT, options);
    ASSERT_EQ(test_support::describe_status(host.status), "exited with 0") << host.err;
    EXPECT_EQ(ours.out, host.out);
    if (!s.expected.empty()) {
        EXPECT_EQ(ours.out, s.expected);
    }
    EXPECT_EQ(ours.err, "");
    EXPECT_EQ(test_support::describe_status(ours.status), "exited with 0");
}

TEST(HostileSettings, NameWhatSetlocaleFindsForThem)
{
    const LocaleFolders folders;
    const std::string tests = "LOCPATH=" + locale_dir();
    const std::string named = "LOCPATH=" + folders / "named" + ":" + locale_dir();
    const std::string huge(64 * 1024, 'a');
    const std::string too_long = LocaleFolders::longest_name() + "n";
    const script scripts[] = {
        {"all empty", {tests, "LC_ALL=", "LC_TIME=", "LANG="}},
        {"an empty LC_TIME over LANG", {tests, "LC_TIME=", "LANG=ja_JP.UTF-8"}, {"call", "LANG=zh_TW.UTF-8", "call"}},
        {"empty LC_ALL and LC_TIME over LANG", {tests, "LC_ALL=", "LC_TIME=", "LANG=zh_TW.UTF-8"}},
        {"64 KiB LC_ALL", {tests, "LC_ALL=" + huge}},
        {"64 KiB LC_TIME", {tests, "LC_TIME=" + huge}},
        {"64 KiB LANG", {tests, "LANG=" + huge}},
        {"64 KiB that begins with a locale", {tests, "LC_ALL=ja_JP.UTF-8" + huge}},
        {"64 KiB LC_ALL over a usable LC_TIME", {tests, "LC_ALL=" + huge, "LC_TIME=ja_JP.UTF-8"}},
        {"a leading slash", {tests, "LC_ALL=/ja_JP.UTF-8"}},
        {"an absolute path", {tests, "LC_ALL=" + locale_dir() + "/ja_JP.UTF-8"}},
        {"an absolute path through ..", {tests, "LC_ALL=" + locale_dir() + "/../locales/ja_JP.UTF-8"}},
        {"an absolute path ending in ..", {tests, "LC_ALL=" + locale_dir() + "/ja_JP.UTF-8/.."}},
        {"a relative path", {tests, "LC_TIME=locales/ja_JP.UTF-8"}},
        {"a trailing slash", {tests, "LANG=ja_JP.UTF-8/"}},
        {"..", {tests, "LC_ALL=.."}},
        {"../", {tests, "LC_ALL=../locales/ja_JP.UTF-8"}},
        {"/../", {tests, "LC_ALL=ja_JP.UTF-8/../ja_JP.UTF-8"}},
        {"..name", {tests, "LC_ALL=..ja_JP.UTF-8"}},
        {"a list of categories", {tests, "LC_ALL=LC_TIME=ja_JP.UTF-8;"}},
        {"a list of categories in LC_TIME", {tests, "LC_TIME=LC_CTYPE=C;LC_TIME=ja_JP.UTF-8"}},
        {"a ';'", {tests, "LANG=ja_JP.UTF-8;"}},
        {"an '=' first", {tests, "LC_ALL==ja_JP.UTF-8"}},
        {"a category's name and '='", {tests, "LC_ALL=LC_TIME=ja_JP.UTF-8"}},
        {"a folder named with '='", {named, "LC_ALL=x=ja"}},
        {"255 bytes, a folder's name", {named, "LC_ALL=" + LocaleFolders::longest_name()}},
        {"256 bytes, twice", {named, "LC_ALL=" + too_long}, {"call", "call"}},
        {"a byte past ASCII", {tests, "LC_ALL=ja_JP.UTF-8\xff"}},
        {"UTF-8 text", {tests, "LC_TIME=\xe6\x97\xa5\xe6\x9c\xac"}},
        {"control bytes", {tests, "LANG=ja_JP\x01\x1b[2J.UTF-8"}},
        {"a newline", {tests, "LANG=ja_JP.UTF-8\n"}},
        {"a lone continuation byte", {tests, "LC_ALL=\x80"}},
        {"LANG changed under an empty LC_ALL",
         {tests, "LC_ALL=", "LANG=ja_JP.UTF-8"},
         {"call", "LANG=zh_TW.UTF-8", "call"}},
        {"LANG unset under an empty LC_ALL", {tests, "LC_ALL=", "LANG=ja_JP.UTF-8"}, {"call", "-LANG", "call"}},
        {"LANG twice, the first counts", {tests, "LANG=ja_JP.UTF-8", "LANG=zh_TW.UTF-8"}},
        {"LC_ALL twice, the first empty", {tests, "LC_ALL=", "LC_ALL=zh_TW.UTF-8", "LANG=ja_JP.UTF-8"}},
        {"LC_TIME twice", {tests, "LC_TIME=zh_TW.UTF-8", "LC_TIME=ja_JP.UTF-8"}},
    };
    for (const script& s : scripts)
        expect_as_the_yardstick(s);
}

TEST(HostileSettings, FollowLocpathAtEveryCall)
{
    const LocaleFolders folders;
    const std::string empty = "LOCPATH=" + folders / "empty", tests = "LOCPATH=" + locale_dir();
    const script scripts[] = {
        {"a folder without the locale, then one with it", {empty, "LC_ALL=ja_JP.UTF-8"}, {"call", tests, "call"}},
        {"a folder with the locale, then one without it", {tests, "LC_ALL=ja_JP.UTF-8"}, {"call", empty, "call"}},
        {"unset, then set", {"LC_ALL=zh_TW.UTF-8"}, {"call", tests, "call", "-LOCPATH", "call"}},
        {"a setting first met under a second folder, then under the first",
         {empty, "LC_ALL=ja_JP.UTF-8"},
         {"call", tests, "LC_ALL=zh_TW.UTF-8", "call", empty, "call"}},
        {"LOCPATHX beside LOCPATH",
         {"LOCPATHX=" + folders / "empty", tests, "LC_ALL=ja_JP.UTF-8"},
         {"call", empty, "call"}},
        {"the program's own LOCPATH entry rewritten in place",
         {"LC_ALL=ja_JP.UTF-8"},
         {"own:" + empty, "call", "own:" + tests, "call", "own:" + empty, "call"}},
        {"LOCPATH twice, the first counts", {empty, tests, "LC_ALL=ja_JP.UTF-8"}},
    };
    for (const script& s : scripts)
        expect_as_the_yardstick(s);
}

// Where the C library says the locale is not there, whatever the reason, the answer is the C
// locale's, as for every program of the host: never a lack of memory.
TEST(HostileSettings, LocaleFilesThatCannotServe)
{
    const LocaleFolders folders;
    const auto in = [&](const char* folder, const char* setting = "LC_ALL=ja_JP.UTF-8") {
        return std::vector<std::string>{"LOCPATH=" + folders / folder, setting};
    };
    const std::vector<std::string> tests = {"LOCPATH=" + locale_dir(), "LC_ALL=ja_JP.UTF-8"};
    const std::string no_era = "error: 87\nret: 0\n\n";
    const script scripts[] = {
        {"empty", in("empty")},
        {"missing", in("missing")},
        {"directory", in("directory")},
        {"garbage", in("garbage")},
        {"truncated", in("truncated")},
        {"unreadable", in("unreadable")},
        // Damaged era data: counts past the records the file holds (no era then holds the date,
        // for the reason era_calendar.cpp gives), one where the era's text is followed
        // by every string localedef writes beside it, and records whole beside an empty text,
        // which glibc's strftime never reads.
        {"miscounted", in("miscounted"), {"call"}, no_era},
        {"miscounted-unsigned", in("miscounted-unsigned"), {"call"}, no_era},
        // Miscounted, in a file whose index puts the next item's data before the records.
        {"next-before-records", in("next-before-records"), {"call"}, no_era},
        {"text-zeroed", in("text-zeroed"), {"call"}, "error: 0\nret: 9\n\u897f\u66a600\n"},
        {"trailed-miscounted", in("trailed-miscounted", "LC_ALL=xx_TRAILED.UTF-8"), {"call"}, no_era},
        // The same, with an unreadable page mapped right after the file: nothing may read past it.
        {"trailed-miscounted, an unreadable page after the file",
         in("trailed-miscounted", "LC_ALL=xx_TRAILED.UTF-8"),
         {"guard-next-mapping", "call", "guard-held"},
         no_era + "guarded\n"},
        {"no descriptor left at one call", tests, {"fds-used-up", "call", "fds-freed", "call"}},
        {"no descriptor left, then another name of the same locale",
         {"LOCPATH=" + locale_dir(), "LC_ALL=ja_JP.UTF-8@a"},
         {"fds-used-up", "call", "fds-freed", "errno-enomem", "LC_ALL=ja_JP.UTF-8@b", "call"}},
        // glibc fails a second lookup of files it could not open without setting errno: here the
        // same folder twice, which the stand-in has not looked in by that LOCPATH.
        {"no descriptor left, then the same folder twice, errno left at ENOMEM",
         tests,
         {"fds-used-up", "call", "fds-freed", "errno-enomem", "LOCPATH=" + locale_dir() + ":" + locale_dir(), "call"}},
        {"errno left at ENOMEM", tests, {"errno-enomem", "call"}},
        {"errno left at ENOMEM, no such locale",
         {"LOCPATH=" + locale_dir(), "LC_ALL=xx_NOT_INSTALLED.UTF-8"},
         {"errno-enomem", "call"}},
    };
    for (const script& s : scripts)
        expect_as_the_yardstick(s);
}

}  // namespace
